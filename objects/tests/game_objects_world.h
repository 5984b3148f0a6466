// A game-layer world for the tests of the game's units and buildings: the player test world
// with a barracks (construction time 30, 300 hit points, 2 x 2 tiles) that trains two unit
// kinds, a tower that shoots volleys, a transport, and production actions that the test
// finishes by hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "objects/vorsk_notices.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_master_animated_object.h"
#include "world/tests/player_test_world.h"

namespace game_objects_test {

// Builds a small two-player world in which production is replaced by an action the test controls.
// SetUp fills every civilization with the prototypes below before the players are made, then swaps
// the global make_produce hook for one that creates Test_Produce; TearDown puts the hook back.
// Tests create objects through building() and unit(), reach the running production through
// production(), and end it by setting its finished flag.
enum : int16_t {
  BARRACKS = 12, SOLDIER = 74, ARCHER = 75, TOWER = 18, ARROW = 54, TRANSPORT = 53, RIDER = 76, FREE_HALL = 13
};

// A unit prototype whose placement answer the test decides per point.
class Placing_Unit_Master : public VORSK_Master_Combat_Object {
 public:
  // Declaring the copy constructor suppresses the implicit default one, which add_prototypes
  // needs.
  Placing_Unit_Master() = default;
  Placing_Unit_Master(const Placing_Unit_Master&) = default;
  // Without a rule each point answers 0. A test that sets a rule returns its own code for chosen
  // coordinates.
  int32_t check_placement(const Placement_Query& q) override { return rule ? rule(q.x, q.y) : 0; }
  // The copy takes the rule along, so a rule set before cloning also governs the clone.
  KVO_Master_Static_Object* clone() const override { return new Placing_Unit_Master(*this); }
  std::function<int32_t(float, float)> rule;
};

// A production action that is done when the test says so.
class Test_Produce : public KVO_Action {
 public:
  Test_Produce(KVO_Static_Object* owner, int16_t id) : KVO_Action(owner), prototype_id(id) { type = 102; }
  // The work_time of the trained unit plays no part here: the action runs on through any number of
  // updates and ends at the first one after finished is set.
  uint8_t update() override { return finished ? ACTION_DONE : ACTION_RUNNING; }
  int16_t prototype_id;
  bool finished = false;
  // Shared by all buildings and players, and it outlives a single test, so SetUp sets it back to
  // 0.
  static inline int made = 0;
};

class Game_Objects : public player_test::World {
 protected:
  void SetUp() override {
    World::SetUp();
    world->map->setup_tile_lists();
    // This comes before make_players, so the prototypes are already in the civilizations when the
    // players are created.
    for (auto& civ : world->civilizations) add_prototypes(*civ);
    make_players(2);
    world->world_state = KVO_Game_World::STATE_RUNNING;
    world->step_seconds = 1.0f;
    for (int n = 1; n <= 2; ++n)
      for (int r = 0; r < 4; ++r) player(n).attributes[size_t(r)] = 1000;
    // The notices are global, so those of an earlier test would otherwise still be there.
    vorsk_notices().clear();
    // The copy must be taken before make_produce is replaced below; taken later, it would hold the
    // test's hook and TearDown would leave that in place for other tests.
    hooks = vorsk_building_actions();
    vorsk_building_actions().make_produce = [](VORSK_Building_Object* b, int16_t id, int32_t, int32_t) -> KVO_Action* {
      ++Test_Produce::made;
      return new Test_Produce(b, id);
    };
    Test_Produce::made = 0;
  }
  void TearDown() override {
    vorsk_building_actions() = hooks;
    World::TearDown();
  }

  static void add_prototypes(KVO_Civilization& civ) {
    // Stores a finished prototype under its id and hands ownership to the civilization. The raw
    // pointer is read before the move because the move empties m. The caller's pointer is null
    // afterwards too, so its fields have to be set before the call; id, base_id, enable_key,
    // available and selection_level are overwritten here.
    auto put = [&](std::unique_ptr<KVO_Master_Static_Object> m, int16_t id) {
      m->id = m->base_id = m->enable_key = id;
      m->available = 1;
      m->selection_level = 4;
      auto* raw = m.get();
      civ.prototypes[size_t(id)] = std::move(m);
      return raw;
    };
    auto barracks = std::make_unique<player_test::Test_Building_Master>();
    barracks->unit_class = 3;
    barracks->hit_points = 300;
    barracks->work_time = 30;
    // The radius is half the width, so 1.0 each way gives the 2 x 2 tiles.
    barracks->x_radius = barracks->y_radius = 1.0f;
    barracks->garrison_capacity = 10;
    player_test::cost(*barracks, 0, 0, 100);
    player_test::cost(*barracks, 1, 1, 50);
    put(std::move(barracks), BARRACKS);
    auto hall = std::make_unique<player_test::Test_Building_Master>();
    hall->unit_class = 3;
    hall->hit_points = 200;
    hall->work_time = 0;   // no construction time
    hall->x_radius = hall->y_radius = 1.0f;
    put(std::move(hall), FREE_HALL);
    // The two kinds differ only in id and price, 50 against 30, so a test can tell from the amount
    // charged which one was paid for.
    for (int16_t id : {SOLDIER, ARCHER}) {
      auto u = std::make_unique<Placing_Unit_Master>();
      u->unit_class = 6;
      u->hit_points = 40;
      u->work_time = 10;
      u->maker = BARRACKS;
      u->x_radius = u->y_radius = 0.2f;
      u->storage[0] = {4, -1.0f, 2};   // one of the population room
      player_test::cost(*u, 0, 0, id == SOLDIER ? 50 : 30);
      put(std::move(u), id);
    }
    auto arrow = std::make_unique<KVO_Master_Missile_Object>();
    arrow->unit_class = 3;
    arrow->hit_points = 1;
    put(std::move(arrow), ARROW);
    auto tower = std::make_unique<player_test::Test_Unit_Master>();
    tower->unit_class = 52;
    tower->hit_points = 100;
    tower->missile_id = ARROW;
    tower->max_range = 7;
    tower->reload_time = 2;
    tower->start_value = 5;     // projectiles per volley
    tower->unit_value_e = 3;    // volley size
    tower->unit_value_i = -1;   // no secondary projectile
    tower->unit_value_j = -1;
    tower->attacks = {{3, 5}};
    put(std::move(tower), TOWER);
    auto transport = std::make_unique<player_test::Test_Unit_Master>();
    transport->unit_class = 53;
    transport->hit_points = 60;
    transport->x_radius = 1.0f;
    transport->y_radius = 0.5f;
    transport->garrison_capacity = 20;
    put(std::move(transport), TRANSPORT);
    auto rider = std::make_unique<player_test::Test_Unit_Master>();
    rider->unit_class = 12;
    rider->hit_points = 20;
    rider->x_radius = rider->y_radius = 0.2f;
    rider->flag_l = 1;   // regenerates
    put(std::move(rider), RIDER);
  }

  // Returns null when the prototype's object is not a building, as the cast is checked at run
  // time.
  VORSK_Building_Object* building(int n = 1, int16_t id = BARRACKS, float x = 10, float y = 10) {
    return dynamic_cast<VORSK_Building_Object*>(make(n, id, x, y));
  }
  VORSK_Combat_Object* unit(int n, int16_t id, float x, float y) {
    return dynamic_cast<VORSK_Combat_Object*>(make(n, id, x, y));
  }
  VORSK_Building_Object* finished_building(int n = 1) {
    VORSK_Building_Object* b = building(n);
    // 1000 is far above the barracks' work_time of 30, so one call is meant to cover the whole
    // construction.
    b->add_construction_progress(1000);
    return b;
  }
  float food(int n = 1) { return player(n).attributes[0]; }
  Placing_Unit_Master& unit_master(int n, int16_t id) {
    // The cast is unchecked: only SOLDIER and ARCHER are stored as Placing_Unit_Master, and any
    // other id would be undefined behaviour.
    return *static_cast<Placing_Unit_Master*>(player(n).get_master(id));
  }
  Test_Produce* production(VORSK_Building_Object* b) {
    // Gives null when nothing is being produced or the current action is of another kind. The
    // building must already have a production stack, which is not tested here.
    return dynamic_cast<Test_Produce*>(b->production_stack->get_current_action());
  }

  VORSK_Building_Actions hooks;
};

}  // namespace game_objects_test
