// The group mover: orientation rules, turning, the arrival test, its record, and walks on
// maps drawn in characters with the three levels of planning.
#include <gtest/gtest.h>

#include <cmath>

#include "app/core/record_io.h"
#include "testing/ascii_path_map.h"
#include "units/groups/kvo_group_mover.h"
#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_game_world.h"

using testing_support::Ascii_Path_Map;

// This mover is given no world, map or searches, so the checks rest on the arguments and its own
// fields alone.
TEST(Group_Mover, OrientationTurnAndArrival) {
  KVO_Group_Mover g;
  EXPECT_TRUE(g.test_flag(1)) << "placement pending";
  // The two axes must be nearly perpendicular: their dot product is 0.04 here and passes, while
  // 0.1 on the next line is refused.
  EXPECT_TRUE(g.set_orientation({1, 0, 0}, {0.04f, 1, 0}, true));
  EXPECT_FALSE(g.set_orientation({1, 0, 0}, {0.1f, 1, 0}, true));
  EXPECT_FALSE(g.set_turn_radius(0, 1));
  EXPECT_FALSE(g.set_turn_radius(1, 0));
  ASSERT_TRUE(g.set_turn_radius(2, 2));
  EXPECT_FLOAT_EQ(g.get_turn_rate(), 1.0f);
  // A period of zero gives the largest finite float as its rate, not an infinity.
  g.set_turn_period(0);
  EXPECT_EQ(g.get_turn_period_rate(), 3.4028235e38f);
  // A heading 90 degrees away at turn rate 1 and a step of 0.1 s turns by 0.1.
  const float a = g.signed_angle_to({0, 0, 1}, {1, 0, 0}, 0.1f, 1);
  EXPECT_FLOAT_EQ(std::fabs(a), 0.1f);
  // With a last argument of 0 the turn rate sets no limit, and the whole quarter circle, pi / 2,
  // comes back.
  EXPECT_FLOAT_EQ(std::fabs(g.signed_angle_to({0, 0, 1}, {1, 0, 0}, 0.1f, 0)), 1.5707964f);
  // The point to reach is at 1. A step from 0 to 0.5 falls short and gives 0; one from 0 to 1.05
  // passes it and gives 1.
  EXPECT_EQ(KVO_Group_Mover::arrival_test({1, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}), 0);
  EXPECT_EQ(KVO_Group_Mover::arrival_test({1, 0, 0}, {0, 0, 0}, {1.05f, 0, 0}), 1);
  EXPECT_EQ(KVO_Group_Mover::arrival_test({1, 0, 0}, {0.99f, 0, 0}, {1.04f, 0, 0}), 2) << "a step below 0.1";
  EXPECT_EQ(g.get_current_path(), nullptr);
  EXPECT_FALSE(g.is_on_last_waypoint());
  g.commit_movement();
  EXPECT_FALSE(g.test_flag(0));
  EXPECT_FALSE(g.test_flag(1));
}

TEST(Group_Mover, RecordRoundTrip) {
  KVO_Game_World world;
  // Only the world is given, so saving and loading must manage with a null map, tree cache and
  // polygon set.
  KVO_Group_Mover g({&world, nullptr, nullptr, nullptr});
  g.set_position(3, 4, 1);
  g.set_turn_radius(2, 3);
  g.max_speed = 1.5f;
  KVO_Path* p = world.new_path();
  p->append_waypoint({3, 1, 4});
  p->append_waypoint({9, 1, 4});
  g.get_move_order()->follow_path_to_target(p, 0.5f, -1);
  g.get_move_order()->kind = 2;
  KVO_Memory_Writer w;
  g.save(w);
  // 224 bytes in all: 164 before the order count, 4 for the count itself and 56 after it.
  EXPECT_EQ(w.bytes.size(), 48u + 48 + 12 * 4 + 20 + 4 + 44 + 12);
  // The second mover shares the first one's world, where the path with the saved id still exists.
  KVO_Group_Mover h({&world, nullptr, nullptr, nullptr});
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  ASSERT_TRUE(h.load(r));
  KVO_Memory_Writer again;
  h.save(again);
  // Comparing the bytes of a second save covers the stored fields at once; a field that save
  // leaves out would not show here.
  EXPECT_EQ(again.bytes, w.bytes);
  EXPECT_EQ(h.get_move_order()->path_id, p->id);
  std::vector<uint8_t> bad = w.bytes;
  // Offset 164 is the count's first byte. 0xFF there claims far more orders than the 56 bytes
  // behind it can hold, and load must refuse the record.
  bad[48 + 48 + 48 + 20] = 0xFF;  // order count
  KVO_Memory_Reader rb(bad.data(), bad.size());
  KVO_Group_Mover x({&world, nullptr, nullptr, nullptr});
  EXPECT_FALSE(x.load(rb));
}

namespace {

// A world, a map, the searches, and a leader for a mover.
struct Scene {
  // The tree cache and the polygon set take the map's address, and members are built in the order
  // they are declared, so map has to stay declared before both. The path finder is no member: it
  // works on the map it was last given, so each new Scene points it at its own.
  explicit Scene(const std::vector<std::string>& rows) : map(rows), trees(&map), avoidance(&map) {
    world.world_state = KVO_Game_World::STATE_RUNNING;
    trees.add_tree({1, 0, 0});
    path_finder().set_map(0, 0, &map);
    leader = testing_support::land_unit(0, 0);
    leader.radius_x = leader.radius_y = 0.3f;
  }
  // These are pointers into the Scene, so it must outlive its mover; the tests declare the Scene
  // first.
  KVO_Movement_Services services() { return {&world, &map, &trees, &avoidance}; }
  KVO_Game_World world;
  Ascii_Path_Map map;
  KVO_Passability_Tree_Cache trees;
  KVO_Avoidance_Polygon_Set avoidance;
  KVO_Path_Unit leader;
};

// Sends the mover from a to b and steps it; answers the steps taken (or -1).
int walk(Scene& s, KVO_Group_Mover& g, float ax, float ay, float bx, float by, float dt, int limit,
         std::vector<KVO_Vector3>* trail = nullptr) {
  g.set_position(ax, ay, 0);
  g.max_speed = 1.0f;
  g.set_turn_radius(0.5f, 1.0f);
  g.leader = &s.leader;
  KVO_Path* p = s.world.new_path();
  // Waypoints hold the height in the middle and the map's y last, while set_position and
  // get_position have the map's y second.
  p->append_waypoint({ax, 0, ay});
  p->append_waypoint({bx, 0, by});
  g.get_move_order()->follow_path_to_target(p, 0.5f, -1);
  g.get_move_order()->kind = 2;
  for (int step = 1; step <= limit; ++step) {
    s.world.step_seconds = dt;
    // The clock runs in milliseconds and the step in seconds, so a dt of 0.05 adds 50.
    s.world.time += uint32_t(dt * 1000);
    const KVO_Vector3 before = g.get_position();
    // No other line here moves the leader, so it is set on the mover's place before each steering.
    s.leader.x = before.x, s.leader.y = before.y;
    g.update_steering(1);
    g.commit_movement();
    const KVO_Vector3 after = g.get_position();
    if (trail) trail->push_back(after);
    // Never above its speed; placing it on a waypoint it would pass adds at most one step.
    EXPECT_LE(g.get_forward_speed(), g.max_speed);
    EXPECT_LE(std::hypot(after.x - before.x, after.y - before.y), 2 * g.max_speed * dt + 1e-4f) << step;
    // Arrival needs both: the path is used up and the mover has come to rest.
    if (g.get_move_order()->get_last_path() == nullptr && !g.is_moving()) return step;
  }
  return -1;
}

}  // namespace

TEST(Group_Mover, WalksFortyTilesRoundAWall) {
  std::vector<std::string> rows(50, std::string(60, '.'));
  // The wall fills column 30 from row 5 to row 44, so the only ways past it are the five open rows
  // at the top and at the bottom.
  for (int y = 5; y < 45; ++y) rows[size_t(y)][30] = '#';
  for (float dt : {0.05f, 0.2f}) {
    SCOPED_TRACE(dt);
    Scene s(rows);
    KVO_Group_Mover g(s.services());
    std::vector<KVO_Vector3> trail;
    // The way round: about 2 x 21 tiles of detour beside 40 tiles of straight line.
    const float length = 2 * std::hypot(20.0f, 20.0f) + 2;
    // Half as many steps again as the way needs at speed 1, plus 20. The length is about 58.6,
    // which gives 1777 steps at 0.05 s and 459 at 0.2 s.
    const int bound = int(1.5f * (length / 1.0f / dt)) + 20;
    const int steps = walk(s, g, 10.5f, 25.5f, 50.5f, 25.5f, dt, bound, &trail);
    ASSERT_GT(steps, 0) << "did not arrive within " << bound << " steps";
    const KVO_Vector3 end = g.get_position();
    EXPECT_LE(std::hypot(end.x - 50.5f, end.y - 25.5f), 0.5f + 1.0f);
    int blocked_run = 0;
    for (const KVO_Vector3& p : trail) {
      // One sample inside a closed tile is let pass, as when a corner is clipped; two in a row
      // fail.
      blocked_run = s.map.open(int(p.x), int(p.y)) ? 0 : blocked_run + 1;
      EXPECT_LT(blocked_run, 2) << p.x << "," << p.y;
    }
  }
}

TEST(Group_Mover, PassesEndAfterTwenty) {
  Scene s(std::vector<std::string>(20, std::string(20, '.')));
  KVO_Group_Mover g(s.services());
  g.leader = &s.leader;
  g.set_position(5.5f, 5.5f, 0);
  g.max_speed = 1;
  KVO_Path* p = s.world.new_path();
  // All 40 waypoints lie where the mover already stands, so each is reached without a step, and
  // only the limit on passes can end the update before the path does.
  for (int i = 0; i < 40; ++i) p->append_waypoint({5.5f, 0, 5.5f});
  g.get_move_order()->follow_path(p);
  s.world.step_seconds = 0.1f;
  g.update_steering(0);
  // The counter ends one above the limit, because the pass that breaks it is counted too.
  EXPECT_EQ(g.get_passes(), KVO_Group_Mover::MAX_PASSES + 1);
  EXPECT_LT(g.get_move_order()->waypoint_index, 40);
}

TEST(Group_Mover, TwoRunsWalkTheSameSteps) {
  std::vector<std::string> rows(40, std::string(40, '.'));
  for (int y = 3; y < 30; ++y) rows[size_t(y)][20] = '#';
  for (int x = 5; x < 15; ++x) rows[20][size_t(x)] = 'B';
  std::vector<KVO_Vector3> first, second;
  for (auto* trail : {&first, &second}) {
    // Each run gets a fresh world, map and searches, so nothing cached by the first can steer the
    // second.
    Scene s(rows);
    KVO_Group_Mover g(s.services());
    ASSERT_GT(walk(s, g, 8.5f, 10.5f, 30.5f, 25.5f, 0.1f, 2000, trail), 0);
  }
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // The floats are compared exactly, without a tolerance: the same input must give the same walk
    // to the last bit.
    ASSERT_EQ(first[i].x, second[i].x) << "step " << i;
    ASSERT_EQ(first[i].y, second[i].y) << "step " << i;
  }
}
