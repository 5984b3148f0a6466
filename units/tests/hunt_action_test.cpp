// Hunting: taking food up to the capacity, the carcass's last bit, the gain attribute, herding
// own livestock to the drop site, the prey class that ends the search, and a whole hunt.
#include <gtest/gtest.h>

#include "game_action_world.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_hunt.h"

using namespace game_action_test;

namespace {
enum : int16_t { HUNTER = 50, DEER = 51, SHEEP = 52, FOOD_SITE = 68 };

// The world of the hunting tests. The hunter carries at most 10 and delivers to FOOD_SITE; the
// deer cannot move, has 5 hit points and holds 100 of resource 0, the same resource the task
// gathers. The sheep can walk, which herding needs.
struct Hunt_World {
  Game_Action_World w;
  KVO_Task* hunt = nullptr;
  explicit Hunt_World(int32_t side = 32) : w(side) {
    w.unit(HUNTER, 58, [](VORSK_Master_Combat_Object& m) {
      m.carry_capacity = 10;
      m.drop_site_1 = FOOD_SITE;
      m.attacks = {{4, 20}};
    });
    w.unit(DEER, 11, [](VORSK_Master_Combat_Object& m) {
      m.hit_points = 5;
      m.speed = 0;
      m.storage[0] = {0, 100.0f, 0};
    });
    w.unit(SHEEP, 1, [](VORSK_Master_Combat_Object& m) { m.speed = 1.0f; });
    w.building(FOOD_SITE, 3);
    hunt = w.task(HUNTER, VORSK_ACTION_HUNT);
    hunt->resource_type = 0;
    hunt->work_value_1 = 1.0f;
    hunt->work_range = 0.3f;
  }
};
}  // namespace

TEST(HuntAction, TakingFoodFillsToCapacityAndEmptiesTheCarcass) {
  struct Case {
    const char* what;
    float a, m, load, prey;
    float taken, gained, left, final_load;
    bool full;
  } cases[] = {
      {"0.05 below capacity", 0.2f, 1, 9.95f, 50, 0.05f, 0.05f, 49.95f, 10.0f, true},
      {"a carcass with 0.04", 0.04f, 1, 2.0f, 0.04f, 0.04f, 0.05f, 0.0f, 2.05f, false},
      {"the gain attribute doubles", 0.2f, 2, 0.0f, 50, 0.2f, 0.4f, 49.8f, 0.4f, false},
      {"doubled into the last room", 0.2f, 2, 9.8f, 50, 0.1f, 0.2f, 49.9f, 10.0f, true},
  };
  for (const Case& c : cases) {
    // The step takes the least of its amount, what the carcass holds and what still fits. The
    // multiplier raises what is gained, not what is taken: with 0.2 of room and a factor of 2,
    // only 0.1 leaves the carcass. The last 0.04 of a carcass counts as 0.05 gained, so a load of
    // 2 becomes 2.05.
    const auto t = VORSK_Action_Hunt::take_food(c.a, c.m, 10.0f, c.load, c.prey);
    EXPECT_NEAR(t.taken, c.taken, 1e-4f) << c.what;
    EXPECT_NEAR(t.gained, c.gained, 1e-4f) << c.what;
    EXPECT_NEAR(t.prey_left, c.left, 1e-4f) << c.what;
    EXPECT_NEAR(t.load, c.final_load, 1e-4f) << c.what;
    EXPECT_EQ(t.full, c.full) << c.what;
  }
  // On a hunter: 9.95 carried and a step of 0.2 takes 0.05 and returns with exactly 10.
  Hunt_World hw;
  // The work rate of 2 makes a step worth 0.2, more than the 0.05 of room left, so the capacity is
  // what limits it.
  hw.w.each_master(HUNTER, [](VORSK_Master_Combat_Object& m) { m.work_rate = 2.0f; });
  VORSK_Combat_Object* hunter = hw.w.make(1, HUNTER, 10.5f, 10.5f);
  VORSK_Combat_Object* carcass = hw.w.make(0, DEER, 10.9f, 10.5f);
  carcass->resource_type = 0;
  carcass->resource_amount = 50;
  carcass->hit_points = 0;
  // The carcass is set up by hand, with no hit points and in the remains state, so the hunter can
  // take food without a kill first.
  carcass->state = KVO_Static_Object::STATE_REMAINS;
  hw.w.make(1, FOOD_SITE, 20.5f, 10.5f);
  auto* a = hw.w.start(hunter, new VORSK_Action_Hunt(hunter, hw.hunt, carcass));
  hunter->set_resource(0, 9.95f);
  a->set_state(KVO_Action::STATE_WORK2);
  a->update();
  EXPECT_FLOAT_EQ(hunter->resource_amount, 10.0f);
  EXPECT_NEAR(carcass->resource_amount, 49.95f, 1e-4f);
  // Reaching the capacity sends the hunter home in the same update, though plenty of food is left.
  EXPECT_EQ(a->state, KVO_Action::STATE_RETURN);
}

TEST(HuntAction, OwnLivestockIsHerdedToTheDropSite) {
  struct Case {
    float distance;   // between the footprints of the animal and the drop site
    uint8_t state;
    bool walks;
  } cases[] = {
      {2.9f, KVO_Action::STATE_ATTACK, false},   // near enough: killed at once
      {31.0f, KVO_Action::STATE_ATTACK, false},  // too far: attacked where it stands
      {10.0f, KVO_Action::STATE_DELAY, true},    // walked there with its idle neighbours
  };
  for (const Case& c : cases) {
    // The farthest case puts the sheep at x = 35.7, outside the usual 32 tiles, hence the larger
    // map.
    Hunt_World hw(48);
    Game_Action_World& w = hw.w;
    VORSK_Combat_Object* site = w.make(1, FOOD_SITE, 3.5f, 3.5f);
    // From footprints to centres: the site's half-width of 1.0 and the sheep's 0.2 are added, so a
    // gap of 10 puts the sheep at 14.7.
    const float x = 3.5f + 1.0f + 0.2f + c.distance;
    VORSK_Combat_Object* sheep = w.make(1, SHEEP, x, 3.5f);
    std::vector<VORSK_Combat_Object*> flock;
    // Twenty neighbours, in four rows of five half a tile apart, are more than the limit allows,
    // so that the limit shows.
    if (c.walks)
      for (int i = 0; i < 20; ++i) flock.push_back(w.make(1, SHEEP, x + float(i % 5) * 0.5f, 4.5f + float(i / 5) * 0.5f));
    VORSK_Combat_Object* hunter = w.make(1, HUNTER, x - 1.0f, 5.5f);
    auto* a = w.start(hunter, new VORSK_Action_Hunt(hunter, hw.hunt, sheep));
    // Entering this state is what makes the choice between killing and herding, so the action is
    // already in another state when the call returns.
    a->set_state(KVO_Action::STATE_WORK);
    EXPECT_EQ(a->state, c.state) << c.distance;
    EXPECT_EQ(sheep->has_actions() != 0, c.walks) << c.distance;
    if (c.walks) {
      int walking = 0;
      for (VORSK_Combat_Object* s : flock) walking += s->has_actions() ? 1 : 0;
      // The hunted sheep takes one of the places, which leaves one fewer than the limit for the
      // flock.
      EXPECT_EQ(walking, VORSK_Action_Hunt::HERD_LIMIT - 1) << "at most 16 animals with the first";
      EXPECT_EQ(a->herd_drop_site_id, site->id);
    }
  }
}

TEST(HuntAction, PreyClassTenEndsTheSearch) {
  for (bool computer : {false, true}) {
    Hunt_World hw;
    hw.w.player(1).computer_player = computer ? 1 : 0;
    VORSK_Combat_Object* hunter = hw.w.make(1, HUNTER, 10.5f, 10.5f);
    auto* a = hw.w.start(hunter, new VORSK_Action_Hunt(hunter, hw.hunt, 12.5f, 10.5f, 0));
    // Starting the action may already have sent this notice, so the count is taken here and only
    // later ones matter.
    const int asked = count_of_notice(hunter, 514);
    // Class 10 stops the search for either kind of player: a computer's hunter is done, a human's
    // waits for orders.
    a->prey_class = 10;
    a->set_state(KVO_Action::STATE_SEARCH);
    EXPECT_EQ(a->state, computer ? KVO_Action::STATE_DONE : KVO_Action::STATE_WAIT);
    EXPECT_EQ(count_of_notice(hunter, 514), asked) << "the unit AI is not asked";
    // The same action, given another class, searches again and asks the unit AI exactly once.
    a->prey_class = 11;
    a->set_state(KVO_Action::STATE_SEARCH);
    EXPECT_EQ(a->state, KVO_Action::STATE_SEARCH);
    EXPECT_EQ(count_of_notice(hunter, 514), asked + 1);
  }
}

TEST(HuntAction, AHuntBringsFoodHome) {
  Hunt_World hw;
  VORSK_Combat_Object* hunter = hw.w.make(1, HUNTER, 10.5f, 10.5f);
  // The deer stands four tiles to one side of the hunter and the drop site four to the other, so
  // the food must be carried back past the start.
  VORSK_Combat_Object* deer = hw.w.make(0, DEER, 14.5f, 10.5f);
  deer->set_resource(0, 100.0f);
  hw.w.make(1, FOOD_SITE, 6.5f, 10.5f);
  hunter->get_unit_ai()->set_stance(STANCE_AGGRESSIVE);   // free to chase its prey
  hw.w.start(hunter, new VORSK_Action_Hunt(hunter, hw.hunt, deer));
  // The loop stops at the first delivery, before a second load can add to the total; 600 steps are
  // the limit if none comes.
  for (int i = 0; i < 600 && hw.w.player(1).attribute(0) < 10; ++i) hw.w.step();
  // The deer holds 100, so the 10 comes from the hunter's capacity and not from an empty carcass.
  EXPECT_FLOAT_EQ(hw.w.player(1).attribute(0), 10.0f) << "one full load delivered";
  EXPECT_GT(deer->state, KVO_Static_Object::STATE_ALIVE);
}

// A computer's hunter whose prey stands across water waits for a transport; set down on the
// prey's land by other means (its order given again while aboard, say), it walks on and hunts
// rather than waiting for a transport it no longer needs.
TEST(HuntAction, AComputersHunterOnItsPreysLandHuntsWithoutTransport) {
  Hunt_World hw;
  // Water down the whole of column 16 cuts the map in two, with the hunter on one side and the
  // deer on the other.
  for (int32_t y = 0; y < 32; ++y) hw.w.world->map->get_tile(16, y)->terrain = 1;
  // The tiles were written directly, so the terrain classes in the index have to be filled again
  // before zones are asked for.
  hw.w.world->map->ground_index->fill_terrain_classes();
  hw.w.player(1).computer_player = 1;
  // Only the count is set and no boat is made, so none can come and the hunter is still waiting
  // when it is moved.
  hw.w.player(1).class_counts[59] = 1;  // a transport to ask for
  VORSK_Combat_Object* hunter = hw.w.make(1, HUNTER, 10.5f, 10.5f);
  VORSK_Combat_Object* deer = hw.w.make(0, DEER, 24.5f, 10.5f);
  deer->set_resource(0, 100.0f);
  ASSERT_NE(hunter->get_zone(deer->x, deer->y), hunter->get_current_zone()) << "no water between them";
  hunter->get_unit_ai()->set_stance(STANCE_AGGRESSIVE);
  auto* a = hw.w.start(hunter, new VORSK_Action_Hunt(hunter, hw.hunt, deer));
  for (int i = 0; i < 20; ++i) hw.w.step();
  ASSERT_EQ(a->state, VORSK_STATE_GET_TRANSPORT);
  // This puts the hunter past the water, four tiles from the deer. Its action is left alone, so it
  // must notice by itself that it can now walk.
  hunter->set_position(20.5f, 10.5f, hunter->z);
  for (int i = 0; i < 600 && deer->state <= KVO_Static_Object::STATE_ALIVE; ++i) hw.w.step();
  EXPECT_GT(deer->state, KVO_Static_Object::STATE_ALIVE) << "the hunter still waits, in state " << int(a->state);
}
