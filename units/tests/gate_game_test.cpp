// The default world's gate in a game: a worker builds it from the build page's list, it
// stands between its two posts in the obstruction index, opens for its owner's soldier and
// shuts behind it, and keeps an enemy's out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "scenario/vorsk_trigger_system.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {

constexpr int16_t GATE = 487, GATE_OPEN = 488, GATE_POST = 932, SOLDIER = 74, HOME = 109;

class Gate_Game : public game_test::Default_Game_Test {
 protected:
  // Player 2 is a computer player, whose units the host may order.
  void SetUp() override { start(true); }
  // A worker of player 1 builds the gate on a free site by the home building, with room
  // for both posts and to walk across; its site in gx, gy.
  VORSK_Building_Object* build_gate(float& gx, float& gy) {
    std::vector<KVO_Static_Object*> homes = of(1, HOME);
    std::vector<KVO_Static_Object*> workers = of(1, 83);
    for (KVO_Static_Object* o : of(1, 293)) workers.push_back(o);
    EXPECT_EQ(homes.size(), 1u);
    EXPECT_FALSE(workers.empty());
    KVO_Master_Static_Object* gate_master = player(1).get_master(GATE);
    KVO_Master_Static_Object* post_master = player(1).get_master(GATE_POST);
    if (homes.size() != 1 || workers.empty() || !gate_master || !post_master) return nullptr;
    bool free = false;
    auto place_free = [&](KVO_Master_Static_Object* m, float x, float y, int explored = 1) {
      Placement_Query q;
      q.player = &player(1);
      q.x = x, q.y = y;
      q.must_be_explored = explored, q.check_elevation = 1, q.use_clearance = 1, q.check_flat_objects = 1, q.check_objects = 1;
      return m->check_placement(q) == PLACE_FREE;
    };
    for (int r = 6; r < 14 && !free; ++r)
      for (int d = -r; d <= r && !free; ++d) {
        const float x = std::trunc(homes[0]->x) + float(d) + 0.5f, y = std::trunc(homes[0]->y) + float(r) + 0.5f;
        bool ok = place_free(gate_master, x, y) && place_free(post_master, x - 2, y) && place_free(post_master, x + 2, y);
        for (float dy : {-3.0f, -2.0f, -1.0f, 1.0f, 2.0f, 3.0f}) ok = ok && place_free(post_master, x, y + dy, 0);
        if (ok) free = true, gx = x, gy = y;
      }
    EXPECT_TRUE(free);
    if (!free) return nullptr;
    const int32_t builder[] = {workers[0]->id};
    auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
    if (!game_cmd || !game_cmd->send_build_ids(1, builder, 1, GATE, gx, gy, 0)) return nullptr;
    g->steps(2);
    std::vector<KVO_Static_Object*> gates = of(1, GATE);
    EXPECT_EQ(gates.size(), 1u) << "the gate was placed";
    auto* gate = gates.size() == 1 ? dynamic_cast<VORSK_Building_Object*>(gates[0]) : nullptr;
    if (!gate) return nullptr;
    for (int i = 0; i < 3000 && gate->state == KVO_Static_Object::STATE_BUILDING; ++i) g->steps(1);
    EXPECT_EQ(gate->state, KVO_Static_Object::STATE_ALIVE) << "the gate was built";
    return gate;
  }
};

TEST_F(Gate_Game, AWorkerBuildsAGateThatLetsItsOwnersSoldierThroughAndNotAnEnemys) {
  auto* me = dynamic_cast<VORSK_Player*>(&player(1));
  ASSERT_NE(me, nullptr);
  // The build page offers the gate, not its open form or its posts.
  std::vector<VORSK_Cost_Entry> offered;
  me->list_masters_made_by(118, offered);
  auto offers = [&](int16_t id) {
    return std::any_of(offered.begin(), offered.end(), [&](const VORSK_Cost_Entry& e) { return e.index == id; });
  };
  EXPECT_TRUE(offers(GATE));
  EXPECT_FALSE(offers(GATE_OPEN));
  EXPECT_FALSE(offers(GATE_POST));
  ASSERT_TRUE(me->is_master_enabled(GATE));

  float gx = 0, gy = 0;
  VORSK_Building_Object* gate = build_gate(gx, gy);
  ASSERT_NE(gate, nullptr);
  ASSERT_EQ(gate->state, KVO_Static_Object::STATE_ALIVE) << "the gate was built";
  ASSERT_EQ(me->gates.size(), 1u);
  KVO_Master_Static_Object* gate_master = player(1).get_master(GATE);
  // Its posts stand at its ends, and the closed gate stands in the ground index.
  for (int k = 0; k < 2; ++k) {
    KVO_Static_Object* post = object(gate->get_part_id(k));
    ASSERT_NE(post, nullptr) << "post " << k;
    EXPECT_EQ(post->master->id, GATE_POST);
    EXPECT_FLOAT_EQ(std::fabs(post->x - gx), 2.0f);
    EXPECT_FLOAT_EQ(post->y, gy);
  }
  ASSERT_EQ(gate->master->id, GATE);
  ASSERT_NE(gate->main_entry, nullptr);
  g->steps(10);
  EXPECT_EQ(gate->master->id, GATE) << "nobody in the gateway: it stays closed";

  // The owner's soldier walks straight through the gateway: the gate opens while the soldier
  // stands in it, out of the obstruction indexes, and shuts behind it, back in them.
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, gx, gy - 3, 0));
  g->steps(2);
  std::vector<KVO_Static_Object*> mine = of(1, SOLDIER);
  ASSERT_EQ(mine.size(), 1u);
  KVO_Static_Object* soldier = mine[0];
  ASSERT_TRUE(cmd().send_move(mine.data(), 1, nullptr, gx, gy + 3));
  auto in_gateway = [&](const KVO_Static_Object* o) {
    return std::fabs(o->x - gx) < gate_master->x_radius && std::fabs(o->y - gy) < gate_master->y_radius;
  };
  bool mine_through = false, opened = false, open_out_of_index = true;
  for (int step = 0; step < 800 && std::hypot(soldier->x - gx, soldier->y - (gy + 3)) > 0.5f; ++step) {
    g->steps(1);
    mine_through |= in_gateway(soldier);
    if (gate->master->id == GATE_OPEN) {
      opened = true;
      open_out_of_index = open_out_of_index && gate->main_entry == nullptr;
    }
  }
  EXPECT_LE(std::hypot(soldier->x - gx, soldier->y - (gy + 3)), 0.5f) << "the soldier got across";
  EXPECT_TRUE(mine_through) << "through the gateway, not round the posts";
  EXPECT_TRUE(opened) << "the gate opened for its owner's soldier";
  EXPECT_TRUE(open_out_of_index) << "an open gate stands in no obstruction index";
  for (int i = 0; i < 80 && gate->master->id != GATE; ++i) g->steps(1);
  EXPECT_EQ(gate->master->id, GATE) << "the gate shut once the soldier had left it";
  EXPECT_NE(gate->main_entry, nullptr) << "and stands in the index again";
  EXPECT_GT(soldier->hit_points, 0.0f);

  // An enemy's soldier sent the same way never sets foot in the gateway, and the gate stays
  // shut. It stands there already; only its move is ordered.
  ASSERT_NE(player(2).make_object(SOLDIER, gx + 0.5f, gy - 4, 0, 1), nullptr);
  g->steps(2);
  std::vector<KVO_Static_Object*> theirs = of(2, SOLDIER);
  ASSERT_EQ(theirs.size(), 1u);
  const int32_t enemy_id = theirs[0]->id;
  ASSERT_TRUE(cmd().send_move(theirs.data(), 1, nullptr, gx + 0.5f, gy + 3));
  // Followed by id: the owner's soldier near the gate may cut it down on the way.
  float last_x = theirs[0]->x, last_y = theirs[0]->y;
  bool theirs_in = false, opened_for_enemy = false;
  for (int step = 0; step < 400; ++step) {
    g->steps(1);
    if (KVO_Static_Object* enemy = object(enemy_id); enemy && enemy->state <= KVO_Static_Object::STATE_ALIVE) {
      theirs_in |= in_gateway(enemy);
      last_x = enemy->x, last_y = enemy->y;
    }
    opened_for_enemy |= gate->master->id != GATE;
  }
  EXPECT_FALSE(theirs_in) << "the gate is shut to the enemy";
  EXPECT_FALSE(opened_for_enemy);
  EXPECT_GT(std::hypot(last_x - (gx + 0.5f), last_y - (gy - 4)), 2.0f) << "the enemy was on its way";
}

// A gate that changed hands keeps its old prototype as its own copy. When its new owner's
// soldier walks through, it opens and shuts as its kind's forms, each a fresh copy of its
// own, never the new owner's shared prototypes.
TEST_F(Gate_Game, AGateThatChangedHandsOpensAndShutsAsItsOwnCopies) {
  float gx = 0, gy = 0;
  VORSK_Building_Object* gate = build_gate(gx, gy);
  ASSERT_NE(gate, nullptr);
  ASSERT_EQ(gate->state, KVO_Static_Object::STATE_ALIVE);
  ASSERT_FALSE(gate->get_has_private_master());
  // A scenario's trigger hands the gate to player 2.
  auto* w = dynamic_cast<VORSK_World*>(&g->world);
  ASSERT_TRUE(w && w->trigger_system);
  VORSK_Trigger& t = w->trigger_system->add_trigger();
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(18);
  ASSERT_TRUE(e.add_object(gate->id, &g->world));
  ASSERT_TRUE(e.set_field(8, 2));
  for (int i = 0; i < 40 && gate->owner != &player(2); ++i) g->steps(1);
  ASSERT_EQ(gate->owner, &player(2)) << "the trigger handed the gate over";
  ASSERT_TRUE(gate->get_has_private_master());
  ASSERT_EQ(gate->master->id, GATE);

  ASSERT_NE(player(2).make_object(SOLDIER, gx, gy - 3, 0, 1), nullptr);
  g->steps(2);
  std::vector<KVO_Static_Object*> theirs = of(2, SOLDIER);
  ASSERT_EQ(theirs.size(), 1u);
  KVO_Static_Object* soldier = theirs[0];
  ASSERT_TRUE(cmd().send_move(theirs.data(), 1, nullptr, gx, gy + 3));
  bool opened = false, own_copy_open = true;
  for (int step = 0; step < 800 && std::hypot(soldier->x - gx, soldier->y - (gy + 3)) > 0.5f; ++step) {
    g->steps(1);
    if (gate->master->id == GATE_OPEN) {
      opened = true;
      own_copy_open = own_copy_open && gate->get_has_private_master() &&
                      gate->master != player(2).get_master(GATE_OPEN) && gate->master != player(0).get_master(GATE_OPEN);
    }
  }
  EXPECT_LE(std::hypot(soldier->x - gx, soldier->y - (gy + 3)), 0.5f) << "the soldier got across";
  EXPECT_TRUE(opened) << "the gate opened for its new owner's soldier";
  EXPECT_TRUE(own_copy_open) << "open, it is a copy of its own";
  for (int i = 0; i < 80 && gate->master->id != GATE; ++i) g->steps(1);
  EXPECT_EQ(gate->master->id, GATE) << "the gate shut once the soldier had left it";
  EXPECT_TRUE(gate->get_has_private_master());
  EXPECT_NE(gate->master, player(2).get_master(GATE));
  EXPECT_NE(gate->master, player(0).get_master(GATE));
  EXPECT_NE(gate->main_entry, nullptr) << "shut, it stands in the index again";
  EXPECT_GT(soldier->hit_points, 0.0f);
}

}  // namespace
