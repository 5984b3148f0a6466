// A computer player's town in games of the default world: its attack group turns on what
// the enemy puts up inside the town when it is worth more than what it attacks, its workers
// drive off an enemy builder while it has no army, its idle soldiers gather, and a garrison
// leaves its building once no enemy is in reach.
#include "ai/tests/computer_player_fixture.h"

namespace {

constexpr int16_t SOLDIER = 74, ARCHER = 4, WORKER = 83, HOUSE = 70, BARRACKS = 12;
constexpr uint8_t UNGARRISON = 111, SET_OBJECT_VALUE = 109;
constexpr int16_t TRADER = 1495;

class Tactical_Town : public Computer_Player {
 protected:
  KVO_Static_Object* town() { return ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1); }
  // An enemy building put up in the town and seen there.
  KVO_Static_Object* enemy_building(int16_t master, float x, float y) {
    KVO_Static_Object* o = make(1, master, x, y);
    if (o) player(2).notify_tile_seen(int32_t(o->x), int32_t(o->y));
    return o;
  }
  // A game of the computer player 2 against player 1, its town of radius 20.
  KVO_Static_Object* begin() {
    start(2, {2});
    g->steps(1);
    ai(2).tactical_ai.set_strategic_number(74, 20);
    return town();
  }
};

// An attack group in the town going for an enemy house (250) turns on an enemy barracks
// (500) put up beside it; one going for a barracks keeps it when a house goes up, and one
// going for a house keeps it when another house (no more than 250) goes up.
TEST_F(Tactical_Town, AnAttackGroupTurnsOnTheWorthierEnemyBuildingInTown) {
  start(2, {2});
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(229, 1);
  t.set_strategic_number(74, 20);
  // One attack group of two wanted, so the set-up keeps the test's.
  t.set_strategic_number(42, 0), t.set_strategic_number(36, 1), t.set_strategic_number(16, 2);
  KVO_Static_Object* home = town();
  ASSERT_TRUE(home);
  struct Case {
    const char* what;
    int16_t attacked, put_up;
    bool turns;
  };
  const Case cases[] = {
      {"a house, then a barracks", HOUSE, BARRACKS, true},
      {"a barracks, then a house", BARRACKS, HOUSE, false},
      {"a house, then another", HOUSE, HOUSE, false},
  };
  float dy = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.delete_groups_of_type(-1);
    // The second nearer the group than the first, either side of it.
    KVO_Static_Object* first = enemy_building(c.attacked, home->x + 9, home->y + dy);
    ASSERT_TRUE(first);
    std::vector<int32_t> archers;
    for (int i = 0; i < 2; ++i) {
      KVO_Static_Object* a = make(2, ARCHER, home->x + 5, home->y + dy + float(i));
      ASSERT_TRUE(a);
      archers.push_back(a->id);
    }
    g->steps(2);   // settled in the player's lists
    AI_Unit_Group* gr = t.create_group(1);
    gr->type = AI_Unit_Group::LAND_ATTACK, gr->launch_size = 2, gr->tasked = 1;
    for (int32_t a : archers) gr->add_unit(a, g->world.time);
    gr->target_id = first->id, gr->target_master_id = first->master->id, gr->action = AI_Unit_Group::ATTACK;
    KVO_Static_Object* second = enemy_building(c.put_up, home->x + 3, home->y + dy);
    ASSERT_TRUE(second);
    const int32_t group_id = gr->id;

    bool turned = false;
    for (int i = 0; i < 100 && !turned; ++i) {
      g->steps(1);
      const AI_Unit_Group* now = t.find_group(group_id, -1, -1, -1);
      turned = now && now->target_id == second->id;
    }
    EXPECT_EQ(turned, c.turns);
    first->kill(), second->kill();
    dy -= 10;
  }
}

// An enemy worker building in the town draws two of the workers while the player has at
// most one soldier; with two soldiers the workers leave it to them.
TEST_F(Tactical_Town, WorkersDriveOffAnEnemyBuilderOnlyWithoutAnArmy) {
  struct Case {
    const char* what;
    int soldiers;
    bool workers_go;
  };
  const Case cases[] = {{"one soldier", 1, true}, {"two soldiers", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Static_Object* home = begin();
    ASSERT_TRUE(home);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    for (int i = 0; i < c.soldiers; ++i) ASSERT_TRUE(make(2, SOLDIER, home->x - 8, home->y - 8 + float(i)));
    KVO_Static_Object* builder = make(1, WORKER, home->x + 6, home->y + 3);
    ASSERT_TRUE(builder);
    // The free house site nearest a point beside the worker.
    KVO_Master_Static_Object* house = player(1).get_master(HOUSE);
    ASSERT_TRUE(house);
    float sx = 0, sy = 0;
    bool free = false;
    for (int r = 0; r < 6 && !free; ++r)
      for (int dy = -r; dy <= r && !free; ++dy)
        for (int dx = -r; dx <= r && !free; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          Placement_Query q;
          q.player = &player(1), q.x = std::trunc(home->x) + 7.5f + float(dx), q.y = std::trunc(home->y) + 5.5f + float(dy);
          q.check_elevation = 1, q.use_clearance = 1, q.check_flat_objects = 1, q.check_objects = 1;
          if (house->check_placement(q) == PLACE_FREE) free = true, sx = q.x, sy = q.y;
        }
    ASSERT_TRUE(free);
    player(1).send_build_one(builder, HOUSE, sx, sy);
    // The soldiers may kill the builder: it is looked up by its id each step.
    const int32_t builder_id = builder->id;
    int32_t sent = 0;
    for (int i = 0; i < 300 && sent == 0; ++i) {
      g->steps(1);
      for (const Unit_AI_Order& o : unit_ai_orders())
        sent += o.order == 600 && o.target == builder_id && o.priority == 50 && t.civilians.has(o.unit);
      handler->sent.clear();
      KVO_Static_Object* b = g->world.get_object(builder_id);
      if (!b) break;
      player(2).notify_tile_seen(int32_t(b->x), int32_t(b->y));
    }
    if (c.workers_go) {
      EXPECT_EQ(sent, 2) << "two workers";
    } else {
      EXPECT_EQ(sent, 0);
    }
  }
}

// With sn 232 set, the idle soldiers away from the gather point walk to it, once a minute,
// but not while the town is under attack.
TEST_F(Tactical_Town, IdleSoldiersGatherUnlessTheTownIsUnderAttack) {
  struct Case {
    const char* what;
    int32_t under_attack;
    bool gathered;
  };
  const Case cases[] = {{"a quiet town", 0, true}, {"a town under attack", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Static_Object* home = begin();
    ASSERT_TRUE(home);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(42, 0), t.set_strategic_number(36, 0);   // no groups to take them
    ASSERT_GT(t.gather_point[0] + t.gather_point[2], 0.0f) << "the command centre's place";
    KVO_Static_Object* s = make(2, SOLDIER, home->x + 15, home->y + 15);
    ASSERT_TRUE(s);
    if (c.under_attack) {
      // A raider sent against a worker of the town by a command record.
      KVO_Static_Object* victim = g->world.get_object(t.civilians.ids[0]);
      KVO_Static_Object* raider = victim ? make(1, SOLDIER, victim->x + 2, victim->y) : nullptr;
      ASSERT_TRUE(raider);
      g->world.command->send_order_units(1, &raider->id, 1, victim->id, victim->x, victim->y, 0);
      for (int i = 0; i < 300 && !t.town_under_attack; ++i) g->steps(1);
      ASSERT_EQ(t.town_under_attack, 1);
    }
    // Gathering only from now: once done it waits a minute.
    t.set_strategic_number(232, 1);
    handler->sent.clear();
    bool walked = false;
    for (int i = 0; i < 20 && !walked; ++i) {
      if (c.under_attack) {
        ASSERT_EQ(t.town_under_attack, 1) << "still under attack";
      }
      g->steps(1);
      for (const Unit_AI_Order& o : unit_ai_orders()) walked = walked || (o.unit == s->id && o.order == 710 && o.priority == 1);
      handler->sent.clear();
    }
    EXPECT_EQ(walked, c.gathered);
  }
}

// A worker sheltering in the command centre stays in while an enemy worker stands in the
// town within the centre's reach, and is let out once it has gone.
TEST_F(Tactical_Town, AGarrisonStaysWhileAnEnemyWorkerIsInReach) {
  KVO_Static_Object* home = begin();
  ASSERT_TRUE(home);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  KVO_Static_Object* inside = g->world.get_object(t.civilians.ids.back());
  ASSERT_TRUE(inside && inside->enter_object(home, 0));
  ASSERT_EQ(home->get_contained_count(), 1);
  KVO_Static_Object* enemy = make(1, WORKER, home->x + home->master->x_radius + 1.5f, home->y);
  ASSERT_TRUE(enemy);
  auto released = [&] {
    int32_t n = 0;
    for (const auto& r : sent_of(UNGARRISON)) n += i32_at(r, 20) == home->id;
    handler->sent.clear();
    return n;
  };
  for (int i = 0; i < 60; ++i) {
    player(2).notify_tile_seen(int32_t(enemy->x), int32_t(enemy->y));
    g->steps(1);
  }
  ASSERT_TRUE(ai(2).information_ai.town_civilians.has(enemy->id));
  EXPECT_EQ(released(), 0) << "an enemy in reach";
  enemy->kill();
  int32_t n = 0;
  for (int i = 0; i < 60 && n == 0; ++i) {
    g->steps(1);
    n = released();
  }
  EXPECT_GT(n, 0) << "let out";
}

// A trade boat (a prototype the test adds: the default world has none) carrying a resource
// the player is short of switches to the first of ore, carbon and food it has enough of.
TEST_F(Tactical_Town, ATradeBoatSwitchesToAResourceThePlayerHasEnoughOf) {
  KVO_Static_Object* home = begin();
  ASSERT_TRUE(home);
  add_prototype(TRADER, ARCHER, 12, 2);   // flag 2: a boat
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  KVO_Static_Object* boat = make(2, TRADER, home->x + 6, home->y);
  ASSERT_TRUE(boat);
  g->steps(2);
  ASSERT_TRUE(t.class12_boats.has(boat->id));
  t.set_strategic_number(216, 100);
  struct Case {
    const char* what;
    int16_t carried;
    std::array<float, 4> stock;
    int32_t chosen;   // -1: no change
  };
  const Case cases[] = {
      {"short of nova, ore enough", 3, {500, 500, 500, 0}, 2},
      {"short of ore, carbon next", 2, {500, 500, 0, 0}, 1},
      {"enough of what it carries", 3, {0, 0, 0, 500}, -1},
      {"short of everything", 3, {0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boat->resource_type = c.carried;
    for (int16_t r = 0; r < 4; ++r) player(2).set_attribute(r, c.stock[size_t(r)]);
    handler->sent.clear();
    g->steps(1);
    int32_t chosen = -1;
    for (const auto& r : sent_of(SET_OBJECT_VALUE))
      if (i32_at(r, 8) == boat->id) chosen = i32_at(r, 4);
    EXPECT_EQ(chosen, c.chosen);
    g->steps(2);   // the command carried out before the next case sets the boat anew
  }
}

}  // namespace
