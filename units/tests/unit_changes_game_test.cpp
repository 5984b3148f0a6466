// Units that change form, charge and retrain, and scouts sent exploring, on a random-map game
// of the default world: orders go through command records that the world's command step
// executes, a computer player's units choose their targets through their unit AI, and the
// world's own update runs them. The default data has no machine that transforms or deploys
// and no unit that charges, so those prototypes are made from the default soldier here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "comm/kvo_command.h"
#include "comm/kvo_command_records.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_object_list.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/vorsk_master_combat_object.h"

namespace {

constexpr int16_t ARCHER = 4, SOLDIER = 74, WORKER_A = 83, WORKER_B = 293, COMMAND_CENTRE = 109;
constexpr int32_t GRASS = 0;

class Unit_Changes_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(true); }
  KVO_Map& map() { return *g->world.map; }
  // Per unit prototype: the completed count against a recount of the player's listed units
  // of it, and the count with those in training at least that; no count below zero.
  static void expect_counts_match(KVO_Player& p, const char* when) {
    SCOPED_TRACE(when);
    std::vector<int32_t> listed(KVO_Player::PROTOTYPE_COUNTS, 0);
    for (KVO_Object_List* list : {p.objects.get(), p.sleeping_objects.get(), p.doppleganger_objects.get()})
      if (list)
        for (KVO_Static_Object* o : list->listed())
          if (o->master && o->master->type_code == 70) ++listed[size_t(p.counting_key(o->master->id))];
    for (int32_t id = 0; id < KVO_Player::PROTOTYPE_COUNTS; ++id) {
      EXPECT_GE(p.object_counts[size_t(id)], 0) << "prototype " << id;
      EXPECT_GE(p.built_counts[size_t(id)], 0) << "prototype " << id;
      const KVO_Master_Static_Object* m = p.get_master(id);
      if (!m || m->type_code != 70 || p.counting_key(id) != id) continue;
      EXPECT_GE(p.object_counts[size_t(id)], listed[size_t(id)]) << "prototype " << id;
      EXPECT_EQ(p.built_counts[size_t(id)], listed[size_t(id)]) << "prototype " << id;
    }
  }
  VORSK_Master_Combat_Object* master(int n, int16_t id) {
    return dynamic_cast<VORSK_Master_Combat_Object*>(player(n).get_master(id));
  }
  KVO_Static_Object* centre_of(int n) {
    std::vector<KVO_Static_Object*> v = of(n, COMMAND_CENTRE);
    return v.empty() ? nullptr : v[0];
  }
  // The middle of the bare grass tile nearest to a point at the given distance from an
  // object's centre.
  std::optional<std::pair<float, float>> ground_at(const KVO_Static_Object* o, float distance) {
    std::optional<std::pair<float, float>> best;
    float best_err = 1e9f;
    for (int32_t ty = 1; ty + 1 < map().height; ++ty)
      for (int32_t tx = 1; tx + 1 < map().width; ++tx) {
        KVO_Tile* t = map().get_tile(tx, ty);
        if (!t || t->object_count != 0 || map().get_terrain(tx, ty) != GRASS) continue;
        const float x = float(tx) + 0.5f, y = float(ty) + 0.5f;
        const float err = std::fabs(std::hypot(x - o->x, y - o->y) - distance);
        if (err < best_err) best_err = err, best = std::make_pair(x, y);
      }
    return best;
  }
  KVO_Static_Object* make_near(int n, int16_t id, const KVO_Static_Object* o, float distance) {
    auto at = ground_at(o, distance);
    return at ? player(n).make_object(id, at->first, at->second, 0) : nullptr;
  }
  // Player 2's soldier made a machine of the class (36 packs, 34 deploys) that turns into the
  // archer after its training time, with the given reach; one is made that far from player
  // 1's command centre and the game runs until it has changed form through the action of
  // the given type. Null when it did not.
  KVO_Static_Object* changing_machine(int16_t unit_class, float reach, float distance, int16_t seconds,
                                      int32_t action) {
    VORSK_Master_Combat_Object* m = master(2, SOLDIER);
    KVO_Static_Object* cc = centre_of(1);
    if (!m || !cc || !master(2, ARCHER)) return nullptr;
    m->unit_class = unit_class;
    m->value_e = ARCHER;   // the form it changes into
    m->work_time = seconds;
    if (reach > 0) m->max_range = reach;
    m->line_of_sight = 10;
    KVO_Static_Object* machine = make_near(2, SOLDIER, cc, distance);
    bool through = false;
    const bool changed = machine && until([&] {
      through = through || top_type(machine) == action;
      return machine->master->id != SOLDIER;
    }, 600);
    EXPECT_TRUE(through) << "through its action " << action;
    return changed && through ? machine : nullptr;
  }
};

// A computer player's packed machine (class 36) that sees an enemy building beyond its reach
// starts its transformation instead of walking, and after its training time it is its linked
// prototype.
TEST_F(Unit_Changes_Game, AComputerPlayersPackedMachineTransformsWhenItSeesAnEnemyBeyondItsReach) {
  KVO_Static_Object* machine = changing_machine(36, 0, 7.0f, 3, VORSK_ACTION_TRANSFORM);
  ASSERT_NE(machine, nullptr);
  EXPECT_EQ(machine->master->id, ARCHER);
  EXPECT_EQ(machine->state, KVO_Static_Object::STATE_ALIVE);
}

// A computer player's machine that deploys (class 34) with an enemy building in its reach
// walks into the reach of the form it deploys into, changes into it and fights.
TEST_F(Unit_Changes_Game, AComputerPlayersMachineDeploysAgainstABuildingInReachAndFights) {
  KVO_Static_Object* machine = changing_machine(34, 8, 6.5f, 2, VORSK_ACTION_DEPLOY);
  ASSERT_NE(machine, nullptr);
  KVO_Static_Object* cc = centre_of(1);
  const float gap = std::hypot(machine->x - cc->x, machine->y - cc->y) - cc->master->x_radius;
  EXPECT_LE(gap, master(2, ARCHER)->max_range + 1.0f) << "within the reach of its new form";
  // Its new form fights player 1: its unit AI was given the attack, and it strikes home.
  KVO_Static_Object* struck = nullptr;
  float before = 0;
  ASSERT_TRUE(until([&] {
    KVO_Action* a = top(machine);
    struck = a && a->get_type() == ACTION_ATTACK ? a->target : nullptr;
    if (struck) before = struck->hit_points;
    return struck && struck->owner == &player(1);
  }, 50)) << "it attacks";
  EXPECT_TRUE(until([&] { return !struck || struck->hit_points < before || struck->state > KVO_Static_Object::STATE_ALIVE; }, 300))
      << "and hits";
}

// A unit that charges (reaction mode 3), ordered onto an enemy building two tiles or more
// beyond its own footprint, runs up and strikes once instead of taking up the ordinary attack;
// ordered again from close by, it attacks as usual.
TEST_F(Unit_Changes_Game, AChargerOrderedOntoAFarEnemyChargesItAndFromCloseByAttacks) {
  VORSK_Master_Combat_Object* m = master(1, SOLDIER);
  ASSERT_NE(m, nullptr);
  m->mode_k = 3;
  KVO_Static_Object* cc = centre_of(2);
  ASSERT_NE(cc, nullptr);
  const float whole = cc->hit_points;
  KVO_Static_Object* charger = make_near(1, SOLDIER, cc, cc->master->x_radius + 5.0f);
  ASSERT_NE(charger, nullptr);
  g->steps(1);
  KVO_Static_Object* units[] = {charger};
  ASSERT_TRUE(cmd().send_order(units, 1, cc, cc->x, cc->y));
  ASSERT_TRUE(until([&] { return top_type(charger) == VORSK_ACTION_FIRE_ONCE; }, 5)) << "the charge";
  EXPECT_TRUE(until([&] { return cc->hit_points < whole; }, 300)) << "it struck";
  // Now close by: the ordinary attack.
  ASSERT_TRUE(until([&] { return top_type(charger) != VORSK_ACTION_FIRE_ONCE; }, 300));
  const float gap = std::hypot(charger->x - cc->x, charger->y - cc->y) - cc->master->x_radius - m->x_radius;
  ASSERT_LT(gap, 2.0f);
  ASSERT_TRUE(cmd().send_order(units, 1, cc, cc->x, cc->y));
  EXPECT_TRUE(until([&] { return top_type(charger) == ACTION_ATTACK; }, 5)) << "from close by";
}

// The retraining order (125): the worker walks into its command centre, stays five seconds and
// comes out as the prototype the order names.
TEST_F(Unit_Changes_Game, ARetrainingOrderTurnsAWorkerIntoASoldierInsideTheCommandCentre) {
  std::vector<KVO_Static_Object*> workers = of(1, WORKER_A);
  for (KVO_Static_Object* w : of(1, WORKER_B)) workers.push_back(w);
  ASSERT_FALSE(workers.empty());
  KVO_Static_Object* worker = workers[0];
  Command_Record_Writer w(16, VORSK_CMD_ACTION_134);
  w.u8(1, 1);
  w.u8(2, 1);
  w.i32(4, SOLDIER);
  w.ids(12, &worker->id, 1);
  ASSERT_TRUE(cmd().submit(w.bytes(), 1));
  ASSERT_TRUE(until([&] { return top_type(worker) == VORSK_ACTION_RETRAIN; }, 5));
  ASSERT_TRUE(until([&] { return worker->master->id == SOLDIER; }, 600)) << "retrained";
  EXPECT_NE(worker->container, nullptr) << "inside the command centre";
  int inside = 0;
  while (worker->container && inside < 200) g->steps(1), ++inside;
  EXPECT_GE(inside, 40) << "about five seconds";
  EXPECT_LE(inside, 70);
  EXPECT_EQ(worker->container, nullptr) << "and out again";
  EXPECT_EQ(worker->state, KVO_Static_Object::STATE_ALIVE);
}

// The explore order (104) sends a soldier towards the point's tile, and it walks there.
TEST_F(Unit_Changes_Game, AnExploreOrderSendsASoldierTowardsThePoint) {
  KVO_Static_Object* cc = centre_of(1);
  ASSERT_NE(cc, nullptr);
  KVO_Static_Object* scout = make_near(1, SOLDIER, cc, 4.0f);
  ASSERT_NE(scout, nullptr);
  const float tx = std::clamp(scout->x + (scout->x < map().width / 2.0f ? 12.7f : -12.3f), 1.0f, map().width - 1.0f);
  const float ty = scout->y;
  Command_Record_Writer w(16, VORSK_CMD_MOVE_OBJECTS);
  w.u8(1, 1);
  w.u8(2, 1);
  w.f32(4, tx);
  w.f32(8, ty);
  w.ids(12, &scout->id, 1);
  ASSERT_TRUE(cmd().submit(w.bytes(), 1));
  ASSERT_TRUE(until([&] { return top_type(scout) == ACTION_EXPLORE; }, 5));
  EXPECT_FLOAT_EQ(top(scout)->target_x, std::trunc(tx)) << "the whole tile";
  const float start = std::hypot(scout->x - std::trunc(tx), scout->y - std::trunc(ty));
  EXPECT_TRUE(until([&] { return std::hypot(scout->x - std::trunc(tx), scout->y - std::trunc(ty)) < start - 6.0f; }, 200))
      << "it walks there";
}

// A player's per-prototype counts follow a unit that changes prototype: a worker sent to
// gather food and carbon, then retrained into a soldier, counts as the soldier it became, in
// a saved game read back too, and its death leaves no count below zero.
TEST_F(Unit_Changes_Game, PrototypeCountsFollowARetrainedWorkerThroughASaveAndItsDeath) {
  std::vector<KVO_Static_Object*> workers = of(1, WORKER_A);
  for (KVO_Static_Object* w : of(1, WORKER_B)) workers.push_back(w);
  ASSERT_FALSE(workers.empty());
  KVO_Static_Object* worker = workers[0];
  const int32_t id = worker->id;
  for (int16_t resource : {int16_t(59), int16_t(349)}) {   // a bush, a tree
    KVO_Static_Object* nearest = nullptr;
    for (KVO_Object_List* list : {player(0).objects.get(), player(0).sleeping_objects.get()})
      for (KVO_Static_Object* o : list->listed())
        if (o->master && o->master->id == resource &&
            (!nearest || std::hypot(o->x - worker->x, o->y - worker->y) <
                             std::hypot(nearest->x - worker->x, nearest->y - worker->y)))
          nearest = o;
    ASSERT_NE(nearest, nullptr);
    KVO_Static_Object* sent[] = {worker};
    ASSERT_TRUE(cmd().send_order(sent, 1, nearest, nearest->x, nearest->y));
    g->steps(30);
    expect_counts_match(player(1), "gathering");
  }
  Command_Record_Writer w(16, VORSK_CMD_ACTION_134);
  w.u8(1, 1);
  w.u8(2, 1);
  w.i32(4, SOLDIER);
  w.ids(12, &id, 1);
  ASSERT_TRUE(cmd().submit(w.bytes(), 1));
  ASSERT_TRUE(until([&] { return worker->master->id == SOLDIER; }, 600)) << "retrained";
  expect_counts_match(player(1), "retrained");

  ASSERT_TRUE(g->world.save_game("counts.gax", 0));
  {
    testing_support::Default_Game r(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(r.loaded);
    ASSERT_TRUE(r.world.load_game("counts.gax", 0));
    ASSERT_NE(r.world.get_player(1), nullptr);
    expect_counts_match(*r.world.get_player(1), "loaded");
  }

  auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
  ASSERT_NE(game_cmd, nullptr);
  ASSERT_TRUE(game_cmd->send_delete(worker));
  ASSERT_TRUE(until([&] { return object(id) == nullptr; }, 600)) << "the soldier is gone";
  expect_counts_match(player(1), "gone");
}

}  // namespace

namespace {

// A computer player's gathering worker its player orders to attack takes on its group's
// fighting worker's prototype, and its counts go with it: they match a recount while it
// fights and after it falls.
TEST_F(Unit_Changes_Game, AComputerPlayersWorkerSentToFightCountsAsItsNewPrototypeUntilItFalls) {
  constexpr int16_t FOOD_WORKER_A = 592;
  std::vector<KVO_Static_Object*> workers = of(2, WORKER_A);
  ASSERT_FALSE(workers.empty());
  KVO_Static_Object* worker = workers[0];
  const int32_t id = worker->id;
  KVO_Static_Object* bush = nullptr;
  for (KVO_Object_List* list : {player(0).objects.get(), player(0).sleeping_objects.get()})
    for (KVO_Static_Object* o : list->listed())
      if (o->master && o->master->id == 59 &&
          (!bush || std::hypot(o->x - worker->x, o->y - worker->y) < std::hypot(bush->x - worker->x, bush->y - worker->y)))
        bush = o;
  ASSERT_NE(bush, nullptr);
  dynamic_cast<KVO_Action_Object*>(worker)->do_task(bush, bush->x, bush->y, 0);
  ASSERT_EQ(worker->master->id, FOOD_WORKER_A) << "a worker at a bush gathers food";
  KVO_Static_Object* enemy = make_near(1, SOLDIER, worker, 1.5f);
  ASSERT_NE(enemy, nullptr);
  cmd().queue_unit_ai_order(2, 2, id, 600, enemy->id, 1, enemy->x, enemy->y, 0, 0, 1, 0, 0);
  cmd().flush_unit_ai_orders();
  ASSERT_TRUE(until([&] { return worker->master->id == WORKER_A; }, 20)) << "it became the fighting worker";
  expect_counts_match(player(2), "fighting");
  ASSERT_TRUE(until([&] { return object(id) == nullptr; }, 3000)) << "it fell";
  expect_counts_match(player(2), "fallen");
  expect_counts_match(player(1), "fallen");
}

}  // namespace
