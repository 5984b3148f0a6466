// The static object: setup, resting, states, shields, placing and the ground altitude,
// sight, removal into the pools, and the unit log.
#include <cstdio>

#include "media/kvo_object_sprite_list.h"
#include "object_world.h"
#include "world/kvo_visible_map.h"

using namespace object_test;

namespace {

class Static_Object : public Object_World {};

// A tree's prototype has no hit points, so it goes into the active list; the house has 100 and
// starts in the resting list. Both are complete on creation: state 2, owner's colour, and an id
// the world can look up.
TEST_F(Static_Object, WithoutHitPointsAwakeWithThemResting) {
  KVO_Static_Object* tree = make(0, TREE, 3.5f, 3.5f);
  KVO_Static_Object* house = make(1, HOUSE, 5.5f, 5.5f);
  ASSERT_TRUE(tree && house);
  EXPECT_EQ(tree->asleep, 0);
  EXPECT_EQ(player(0).objects->get_count(), 1);
  EXPECT_EQ(house->asleep, 1);
  EXPECT_EQ(player(1).sleeping_objects->get_count(), 1);
  EXPECT_EQ(player(1).objects->get_count(), 0);
  EXPECT_EQ(world->get_object(house->id), house);
  EXPECT_GT(house->id, 0);
  EXPECT_EQ(house->state, 2);
  EXPECT_FLOAT_EQ(house->hit_points, 100);
  EXPECT_EQ(house->colour, player(1).get_color_id());
  // A recycling prototype's objects take negative ids.
  KVO_Static_Object* r = make(1, RECYCLED, 2, 2);
  // The sign of the id tells the two kinds apart, and the world's lookup has to accept both.
  EXPECT_LT(r->id, 0);
  EXPECT_EQ(world->get_object(r->id), r);
}

TEST_F(Static_Object, StatesMoveForwardOnly) {
  KVO_Static_Object* house = make(1, HOUSE, 5.5f, 5.5f);
  house->set_state(1);
  EXPECT_EQ(house->state, 2) << "a lower state is refused";
  // Drops the calls recorded while the house was made, so the two counted below come from the
  // change of state alone.
  sight.clear();
  house->set_state(3);
  EXPECT_EQ(house->state, 3);
  // Order matters to the reader of this log: first the whole circle is hidden, then the one tile
  // (5, 5) under the house is revealed as a rectangle.
  ASSERT_EQ(sight.size(), 2u);
  EXPECT_FALSE(sight[0].reveal);
  EXPECT_TRUE(sight[0].circle) << "the sight circle is hidden";
  EXPECT_TRUE(sight[1].reveal);
  EXPECT_FALSE(sight[1].circle) << "the footprint stays revealed";
  EXPECT_EQ(sight[1].a, 5);
  EXPECT_EQ(sight[1].c, 5);
  // Nothing is pending because waking is done on the spot, as the active list's count shows.
  EXPECT_EQ(house->asleep_pending, 0);
  EXPECT_EQ(house->asleep, 0) << "a dying object wakes";
  EXPECT_EQ(player(1).objects->get_count(), 1);
  house->set_state(7);
  house->set_state(0);
  EXPECT_EQ(house->state, 0) << "back to 0 is the one way back";
}

// The full path of a death, one step per update: 0.5 hit points gives state 3 with the dying
// sprite, then 7 with a corpse left behind, then 8, then the answer 1. Only this last answer asks
// for removal; the ones before return 0.
TEST_F(Static_Object, BelowOneHitPointDiesDecaysAndGoes) {
  KVO_Static_Object* house = make(1, HOUSE, 5.5f, 5.5f);
  master(1, HOUSE).dying_sprite = world->sprites[1].get();
  house->set_asleep(0);
  EXPECT_EQ(house->update(), 0);
  house->hit_points = 0.5f;
  EXPECT_EQ(house->update(), 0);
  EXPECT_EQ(house->state, 3);
  EXPECT_EQ(house->sprite, world->sprites[1].get());
  // Taken over both lists, so the corpse is counted whichever of them it joins.
  const int32_t before = player(1).objects->get_count() + player(1).sleeping_objects->get_count();
  EXPECT_EQ(house->update(), 0);
  EXPECT_EQ(house->state, 7) << "no resources and no decay stage";
  EXPECT_EQ(player(1).objects->get_count() + player(1).sleeping_objects->get_count(), before + 1)
      << "the corpse was made";
  EXPECT_EQ(house->update(), 0);
  EXPECT_EQ(house->state, 8);
  EXPECT_EQ(house->update(), 1) << "removal is asked";
}

// With a decay of 2 the amount goes 3, 1, 0, the last step stopping at 0 where plain subtraction
// gives -1. The state moves on to 7 only in a later update that finds nothing left, hence three
// updates.
TEST_F(Static_Object, RemainsKeepTheirResourceUntilItDecays) {
  KVO_Static_Object* house = make(1, HOUSE, 5.5f, 5.5f);
  master(1, HOUSE).resource_decay = 2;
  house->set_resource(0, 3);
  // Enters the remains state directly, without the dying stage and its sprite.
  house->set_state(5);
  house->update();
  EXPECT_EQ(house->state, 5);
  EXPECT_FLOAT_EQ(house->resource_amount, 1);
  house->update();
  EXPECT_FLOAT_EQ(house->resource_amount, 0);
  house->update();
  EXPECT_EQ(house->state, 7);
}

TEST_F(Static_Object, ShieldsChargeByStepsUpToTheMaximum) {
  struct Case {
    float start, max, after_one_second;
  };
  // The step grows with the shield already held: 2 at 50, 4 at 150, 16 at 3999 and 20 from 4000,
  // so the pair 3999 and 4000 pins a boundary. The last case would pass 100 and stops at the
  // maximum.
  const Case cases[] = {{150, 5000, 154}, {3999, 5000, 4015}, {50, 5000, 52}, {4000, 5000, 4020}, {99, 100, 100}};
  master(1, HOUSE).flags |= 1u << 6;   // charges anywhere
  player(1).attributes[25] = 1;        // one step per second
  for (const Case& c : cases) {
    // The prototype's hit points are also the shield's ceiling. Set before the house is made, so
    // that it starts out with the same maximum.
    master(1, HOUSE).hit_points = int16_t(c.max);
    KVO_Static_Object* o = make(1, HOUSE, 5.5f, 5.5f);
    o->shield = c.start;
    o->set_asleep(0);
    o->update();
    EXPECT_FLOAT_EQ(o->shield, c.after_one_second) << c.start;
    // Puts the finished house on its way out, so it does not stay alive beside the next one on the
    // same tile.
    o->kill();
  }
}

TEST_F(Static_Object, ShieldsDecayWithoutCharge) {
  KVO_Static_Object* o = make(1, HOUSE, 5.5f, 5.5f);
  // Drains 3 a second, and a step is set to one second below, so 5 falls to 2 and then stops at 0
  // instead of going to -1. Unlike in the charging test, flag bit 6 is not set.
  player(1).attributes[26] = 3;
  o->shield = 5;
  o->shield_clock = 0.5f;
  world->step_seconds = 1.0f;
  o->update();
  EXPECT_FLOAT_EQ(o->shield, 2);
  o->update();
  EXPECT_FLOAT_EQ(o->shield, 0) << "not below 0";
}

TEST_F(Static_Object, PositionsAreClampedToTheMap) {
  KVO_Static_Object* o = make(0, TREE, 1, 1);
  o->set_position(-3, 5.5f, 0);
  EXPECT_FLOAT_EQ(o->x, 0);
  EXPECT_FLOAT_EQ(o->y, 5.5f);
  EXPECT_EQ(o->tile, world->map->get_tile(0, 5));
  // The map is 16 tiles wide, so 16 itself is already outside. Stopping a thousandth short keeps
  // the whole part at 15, which still has a tile.
  o->set_position(16, 16, 0);
  EXPECT_FLOAT_EQ(o->x, 16 - 0.001f);
  EXPECT_EQ(o->tile, world->map->get_tile(15, 15));
  // A move has to sign off from the old tile as well as sign on at the new one, or the object
  // would be counted twice.
  EXPECT_EQ(world->map->get_tile(0, 5)->object_count, 0);
  EXPECT_EQ(world->map->get_tile(15, 15)->object_count, 1);
}

TEST_F(Static_Object, MovesWithinATileKeepItsSight) {
  KVO_Static_Object* o = make(1, HOUSE, 5.2f, 5.2f);
  sight.clear();
  // Both points lie in tile (5, 5). Sight goes by tile, so no calls are made.
  o->set_position(5.8f, 5.8f, 0);
  EXPECT_TRUE(sight.empty());
  o->set_position(7.5f, 5.5f, 0);
  ASSERT_EQ(sight.size(), 2u);
  EXPECT_FALSE(sight[0].reveal);
  EXPECT_EQ(sight[0].a, 5);
  EXPECT_TRUE(sight[1].reveal);
  EXPECT_EQ(sight[1].a, 7);
  // For a circle this value is the sight radius, 4 for a house; for a rectangle it is a tile
  // coordinate.
  EXPECT_EQ(sight[1].c, 4);
}

// Without hooks, sight goes to the players' own visible maps over the map's unified cells.
TEST_F(Static_Object, SightWithoutHooksReachesThePlayersVisibleMaps) {
  KVO_Object_Host& h = kvo_object_host();
  // With the hooks cleared, sight has to go through the game's own path. All of them must go: a
  // hook left in place would answer instead of the visible maps.
  h.reveal_circle = h.hide_circle = nullptr;
  h.reveal_rect = h.hide_rect = nullptr;
  h.get_visibility = nullptr;
  h.visibility_cell = nullptr;
  ASSERT_TRUE(world->map->visibility) << "the map makes its unified cells with its grid";
  // Needed before the house is made, since its first reveal is written into these maps.
  world->recreate_visible_maps();
  ASSERT_TRUE(player(1).visible_map && player(2).visible_map);
  KVO_Static_Object* o = make(1, HOUSE, 5.5f, 5.5f);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->get_visibility_for(&player(1)), 15);
  EXPECT_EQ(player(1).visible_map->get_visibility(8, 5), 15) << "sight 4 reaches three tiles away";
  EXPECT_EQ(player(1).visible_map->get_visibility(14, 14), 0);
  EXPECT_EQ(o->get_visibility_for(&player(2)), 0) << "another player sees nothing of it";
  // The old tile is now six tiles away on both axes, beyond the radius of 4, so it drops from seen
  // (15) to explored (128). A tile never seen would stay 0.
  o->set_position(11.5f, 11.5f, 0);
  EXPECT_EQ(player(1).visible_map->get_visibility(5, 5), 128) << "left behind: explored only";
  EXPECT_EQ(player(1).visible_map->get_visibility(9, 11), 15);
  EXPECT_EQ(player(1).visible_map->get_visibility(14, 14), 15);
}

TEST_F(Static_Object, GroundAltitudeOnSlopes) {
  KVO_Static_Object* o = make(0, TREE, 1, 1);
  KVO_Tile* t = world->map->get_tile(4, 4);
  t->elevation = 2;
  t->shape_type = 11;
  // The slope adds 0.5 to the elevation of 2 at offset (0.25, 0.25) but nothing at (0.75, 0.5).
  // The call returns the altitude it also stores in z.
  EXPECT_FLOAT_EQ(o->set_position(4.25f, 4.25f, 0), 2.5f);
  EXPECT_FLOAT_EQ(o->z, 2.5f);
  EXPECT_FLOAT_EQ(o->set_position(4.75f, 4.5f, 0), 2.0f);
}

TEST_F(Static_Object, GroundPointsAgreeWithTheMapOnEveryShape) {
  // The map's own ground projection, written apart from the objects, is the oracle.
  KVO_Static_Object* o = make(0, TREE, 1, 1);
  // The points lie on both sides of each diagonal, with one near the middle, so each part of a
  // folded tile is likely to be hit.
  const float points[][2] = {{0.1f, 0.2f}, {0.7f, 0.2f}, {0.3f, 0.9f}, {0.8f, 0.85f}, {0.5f, 0.45f}};
  for (uint8_t shape = 0; shape <= 17; ++shape) {
    KVO_Tile* t = world->map->get_tile(6, 6);
    // The map's tile origin already carries the elevation; the objects' offsets carry it
    // themselves, so the two meet on level ground.
    t->elevation = 0;
    t->shape_type = shape;
    // The map keeps screen positions per tile, so they have to be computed again after the shape
    // changes and before either side is compared.
    world->map->update_screen_positions(6, 6, 6, 6);
    for (const auto& p : points) {
      o->set_position(6 + p[0], 6 + p[1], 0);
      int32_t sx = 0, sy = 0;
      world->map->get_ground_screen_position(6 + p[0], 6 + p[1], sx, sy, 0);
      // The object's ground point is an offset from its tile's screen origin, while the map gives
      // an absolute position; adding the origin makes them comparable.
      EXPECT_EQ(t->screen_x + o->ground_x, sx) << int(shape);
      EXPECT_EQ(t->screen_y + o->ground_y, sy) << int(shape) << " at " << p[0] << ", " << p[1];
    }
  }
}

TEST_F(Static_Object, RecyclingObjectsAreParkedAndReused) {
  KVO_Static_Object* r = make(1, RECYCLED, 2.5f, 2.5f);
  const int32_t id = r->id;
  r->kill();
  r->update();
  r->update();   // 7 -> 8
  // The answer is 2 here where an ordinary object gives 1: removal then parks the object instead
  // of destroying it.
  ASSERT_EQ(r->update(), 2);
  r->remove_from_world();
  EXPECT_EQ(world->pooled_count(10), 1u);
  // A parked object must hold on to neither prototype nor owner, nor be found by id or counted on
  // its tile, though it keeps the id for its next life.
  EXPECT_EQ(r->master, nullptr);
  EXPECT_EQ(r->owner, nullptr);
  EXPECT_EQ(world->get_object(id), nullptr);
  EXPECT_EQ(world->map->get_tile(2, 2)->object_count, 0);
  // Player 2 receives the object player 1 gave up, so the pool is shared among players.
  KVO_Static_Object* again = make(2, RECYCLED, 4.5f, 4.5f);
  EXPECT_EQ(again, r) << "the parked object is reused";
  EXPECT_EQ(again->id, id) << "and keeps its id";
  EXPECT_EQ(again->owner, &player(2));
  EXPECT_EQ(again->state, 2);
  EXPECT_EQ(world->get_object(id), again);
}

TEST_F(Static_Object, StorageIsCountedWhileAlive) {
  // Each entry holds a resource, an amount and a mode. Mode 2 counts for the player while the
  // object lives, mode 1 stays counted after its death, and mode 0 becomes the object's own
  // resource, here 80 of type 1.
  master(1, HOUSE).storage[0] = {4, 5, 2};
  master(1, HOUSE).storage[1] = {7, 3, 1};
  master(1, HOUSE).storage[2] = {1, 80, 0};
  KVO_Static_Object* o = make(1, HOUSE, 5.5f, 5.5f);
  EXPECT_FLOAT_EQ(player(1).attributes[4], 5);
  EXPECT_FLOAT_EQ(player(1).attributes[7], 3);
  EXPECT_EQ(o->resource_type, 1);
  EXPECT_FLOAT_EQ(o->resource_amount, 80);
  o->set_state(3);
  EXPECT_FLOAT_EQ(player(1).attributes[4], 0) << "the living storage goes with its life";
  EXPECT_FLOAT_EQ(player(1).attributes[7], 3);
}

// Waking and resting are not symmetric: the hold moves the house to the active list at once, while
// letting go only marks it. Until the next update, asleep says 1 although the active list still
// holds it, so code must not pick the list by that flag alone.
TEST_F(Static_Object, HoldingWakesAndReleasingRests) {
  KVO_Static_Object* o = make(1, HOUSE, 5.5f, 5.5f);
  o->increment_hold_count();
  EXPECT_EQ(o->asleep, 0);
  EXPECT_EQ(player(1).objects->get_count(), 1);
  o->decrement_hold_count();
  EXPECT_EQ(o->asleep, 1);
  EXPECT_EQ(o->asleep_pending, 1) << "the move waits for the next update";
  EXPECT_EQ(player(1).objects->get_count(), 1);
  o->update();
  EXPECT_EQ(player(1).objects->get_count(), 0);
  EXPECT_EQ(player(1).sleeping_objects->get_count(), 1);
}

TEST_F(Static_Object, ContainedObjectsFollowTheirContainer) {
  KVO_Static_Object* house = make(1, HOUSE, 5.5f, 5.5f);
  KVO_Static_Object* a = make(1, ANIMAL, 3.5f, 3.5f);
  // Room for one: a fills it, and b is then refused with 0.
  master(1, HOUSE).garrison_capacity = 1;
  EXPECT_EQ(a->enter_object(house, 0), 1);
  EXPECT_EQ(a->container, house);
  // A contained object stands on no tile, so code that reads the tile has to allow for null.
  EXPECT_EQ(a->tile, nullptr);
  EXPECT_EQ(house->get_contained_count(), 1);
  KVO_Static_Object* b = make(1, ANIMAL, 3.5f, 3.5f);
  EXPECT_EQ(b->enter_object(house, 0), 0) << "no room";
  house->set_state(3);
  // Nothing is pushed to the contents when the house dies; the animal notices its container's
  // state in its own update.
  a->update();
  EXPECT_EQ(a->state, 5) << "a dying container takes its contents along (an animal has no dying sprite)";
}

TEST_F(Static_Object, TheUnitLogWritesItsLines) {
  std::vector<std::string> lines;
  kvo_object_host().unit_log_line = [&](const char* l) { lines.emplace_back(l); };
  KVO_Static_Object* o = make(1, HOUSE, 5.5f, 5.5f);
  o->log("moving to %d", 7);
  EXPECT_TRUE(lines.empty()) << "off by default";
  kvo_object_host().unit_log = 1;
  // The world's time is what appears as U= in each line.
  world->time = 1234;
  o->log("moving to %d", 7);
  ASSERT_EQ(lines.size(), 1u);
  char want[100];
  // The id is padded to five places, and the log adds the line break itself.
  std::snprintf(want, sizeof want, "UNIT #%5d (U=1234): moving to 7\n", int(o->id));
  EXPECT_EQ(lines[0], want);
  // A filter set to another id silences this object even with the log switched on.
  kvo_object_host().unit_filter = o->id + 1;
  o->log("filtered");
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
