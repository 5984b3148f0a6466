// The avoidance search: its result codes, the detour round one obstacle, escapes, and
// random scenes whose paths must stay clear of the obstacles.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testing/ascii_path_map.h"
#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"

using testing_support::Ascii_Path_Map;
using Set = KVO_Avoidance_Polygon_Set;

namespace {
const uint32_t LAND = terrain_class_of(0);  // the land row {1, 0, 0}
std::vector<std::string> open_map(int side) { return std::vector<std::string>(size_t(side), std::string(size_t(side), '.')); }
}  // namespace

TEST(Avoidance, ResultCodes) {
  Ascii_Path_Map m(open_map(20));
  Set s(&m);
  KVO_Path p;
  EXPECT_EQ(s.find_avoidance_path(5, 5, 0.3f, 5.5f, 5.2f, -1, 0.5f, LAND, &p, false, 1, nullptr, 0, 0), 0)
      << "within radius + range";
  EXPECT_EQ(p.get_count(), 0);
  EXPECT_EQ(s.find_avoidance_path(0.1f, 5, 0.3f, 8, 5, -1, 0, LAND, &p, false, 1, nullptr, 0, 0), 4) << "start off the margin";
  EXPECT_EQ(s.find_avoidance_path(5, 5, 0.3f, 8, 5, -1, 0, LAND, nullptr, false, 1, nullptr, 0, 0), 4) << "no path";
  EXPECT_EQ(s.find_avoidance_path(5, 5, 0.3f, 8, 5, -1, 0, LAND, &p, false, 1, nullptr, 0, 0), 1) << "a free line";
  EXPECT_EQ(p.get_count(), 2);
}

TEST(Avoidance, DetourRoundOneSmallObject) {
  Ascii_Path_Map m(open_map(20));
  m.add_object(8, 5, {50, 3, 2, 1.0f, 0, 8.5f, 5.5f, 0.4f, 0.4f});
  Set s(&m);
  KVO_Path p;
  ASSERT_EQ(s.find_avoidance_path(4.5f, 5.5f, 0.3f, 12.5f, 5.5f, -1, 0, LAND, &p, false, 1, nullptr, 0, 0), 1);
  ASSERT_EQ(p.get_count(), 3);
  // Offset (half its width + radius) x 1.4142135 from its centre, the + n side first.
  const float l = (0.4f + 0.3f) * 1.4142135f;
  EXPECT_FLOAT_EQ(p.get_waypoint(1).x, 8.5f);
  EXPECT_FLOAT_EQ(p.get_waypoint(1).y, 5.5f - l);
  // Mode 1 is the detour alone: a wall gives 3 without a search.
  Ascii_Path_Map wall(open_map(20));
  for (int y = 4; y < 7; ++y) wall.set(8, y, 'B');
  Set w(&wall);
  EXPECT_EQ(w.find_avoidance_path(4.5f, 5.5f, 0.3f, 12.5f, 5.5f, -1, 0, LAND, &p, false, 1, nullptr, 0, 1), 3);
  EXPECT_EQ(p.get_count(), 0);
  EXPECT_EQ(w.get_nodes_taken(), 0);
  // The full search goes round the wall.
  const int r = w.find_avoidance_path(4.5f, 5.5f, 0.3f, 12.5f, 5.5f, -1, 0, LAND, &p, false, 1, nullptr, 0, 0);
  EXPECT_EQ(r, 1);
  EXPECT_LT(w.get_nodes_taken(), Set::ITERATION_LIMIT);
}

TEST(Avoidance, StartInsideAnObstacleLeavesIt) {
  Ascii_Path_Map m(open_map(20));
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) m.set(x, y, 'B');
  Set s(&m);
  KVO_Path p;
  // Within two radii of the building's side: an escape point lies outside it.
  const int r = s.find_avoidance_path(4.2f, 6, 0.3f, 12.5f, 6.5f, -1, 0, LAND, &p, false, 1, nullptr, 0, 2);
  EXPECT_TRUE(r == 1 || r == 2) << r;
  ASSERT_GE(p.get_count(), 2);
  EXPECT_FLOAT_EQ(p.get_waypoint(0).x, 4.2f);
  // Deeper inside, every escape point stands in the building too.
  EXPECT_EQ(s.find_avoidance_path(5.9f, 6, 0.3f, 12.5f, 6.5f, -1, 0, LAND, &p, false, 1, nullptr, 0, 2), 3);
  EXPECT_EQ(p.get_count(), 0);
}

TEST(Avoidance, AGoalInsideAPolygonIsEnteredThroughARoute) {
  // Two buildings whose grown hulls merge over the gap between them; the goal is in the gap.
  Ascii_Path_Map m(open_map(20));
  for (int y = 5; y < 9; ++y) m.set(8, y, 'B'), m.set(10, y, 'B');
  m.set(9, 5, 'B');
  Set s(&m);
  KVO_Path p;
  const int r = s.find_avoidance_path(9.5f, 12.5f, 0.3f, 9.5f, 7.5f, -1, 0, LAND, &p, false, 1, nullptr, 0, 2);
  EXPECT_EQ(r, 1);
  ASSERT_GE(p.get_count(), 2);
  EXPECT_FLOAT_EQ(p.get_waypoint(p.get_count() - 1).x, 9.5f);
  EXPECT_FLOAT_EQ(p.get_waypoint(p.get_count() - 1).y, 7.5f);
  bool inside = false;
  for (const auto& poly : s.get_polygons()) inside = inside || poly.contains_point(9.5f, 7.5f);
  EXPECT_TRUE(inside) << "the gap lies inside the merged hull";
}

TEST(Avoidance, BestNodeAtTheStartGivesNothing) {
  // The goal is shut in; nothing comes nearer to it than the start, which stands by the wall.
  Ascii_Path_Map m(open_map(20));
  for (int i = 6; i <= 12; ++i) m.set(i, 6, 'B'), m.set(i, 12, 'B'), m.set(6, i, 'B'), m.set(12, i, 'B');
  Set s(&m);
  KVO_Path p;
  const int r = s.find_avoidance_path(9.5f, 5.4f, 0.3f, 9.5f, 9.5f, -1, 0, LAND, &p, false, 1, nullptr, 0, 2);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(p.get_count(), 0);
}

TEST(Avoidance, RandomScenesStayClear) {
  std::mt19937 rng(3);
  int written = 0;
  for (int scene = 0; scene < 600; ++scene) {
    Ascii_Path_Map m(open_map(24));
    const int rects = 1 + int(rng() % 12);
    for (int k = 0; k < rects; ++k) {
      const int x0 = 4 + int(rng() % 14), y0 = 4 + int(rng() % 14), w = 1 + int(rng() % 3), h = 1 + int(rng() % 3);
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) m.set(x, y, 'B');
    }
    std::uniform_real_distribution<float> c(3, 20);
    float sx, sy, gx, gy;
    do sx = c(rng), sy = c(rng);
    while (!m.open(int(sx), int(sy)));
    do gx = c(rng), gy = c(rng);
    while (!m.open(int(gx), int(gy)) || std::hypot(gx - sx, gy - sy) > 10);
    const float radius = 0.2f + 0.1f * float(rng() % 4);
    Set s(&m);
    KVO_Path p;
    const int r = s.find_avoidance_path(sx, sy, radius, gx, gy, -1, 0, LAND, &p, false, 1, nullptr, 0, 0);
    SCOPED_TRACE(testing::Message() << "scene " << scene << ": " << sx << "," << sy << " -> " << gx << "," << gy
                                    << " radius " << radius << " result " << r);
    EXPECT_LE(s.get_nodes_taken(), Set::ITERATION_LIMIT);
    EXPECT_LE(s.get_growths(), Set::MAX_GROWTHS);
    EXPECT_LE(s.get_max_hits(), Set::QUERY_CAPACITY);
    if (r == 3 || r == 0) {
      EXPECT_EQ(p.get_count(), 0);
      continue;
    }
    // The polygons are apart after merging, and each holds its obstacles.
    const auto& polys = s.get_polygons();
    for (size_t i = 0; i < polys.size(); ++i) {
      for (size_t j = i + 1; j < polys.size(); ++j) EXPECT_FALSE(polys[i].overlaps_polygon(polys[j])) << i << " " << j;
      for (const auto& o : polys[i].obstacles) {
        int flags[4];
        EXPECT_EQ(polys[i].classify_rectangle({o.min_x + 1e-3f, o.min_y + 1e-3f}, {o.max_x - 1e-3f, o.max_y - 1e-3f}, flags), 3)
            << "polygon " << i << " obstacle " << o.id;
      }
    }
    ASSERT_TRUE(r == 1 || r == 2);
    ++written;
    ASSERT_GE(p.get_count(), 2);
    KVO_Path_Hit hit;
    // The leg that leaves a start inside a grown obstacle is exempt.
    bool start_inside = false;
    bool goal_inside = false;
    for (const auto& poly : s.get_polygons()) {
      start_inside = start_inside || poly.contains_point(sx, sy);
      goal_inside = goal_inside || poly.contains_point(gx, gy);
    }
    // So is the leg that enters a goal inside one.
    const int32_t last_leg = p.get_count() - 1 - (goal_inside && r == 1 ? 1 : 0);
    for (int32_t i = start_inside ? 2 : 1; i <= last_leg; ++i) {
      const KVO_Waypoint a = p.get_waypoint(i - 1), b = p.get_waypoint(i);
      EXPECT_EQ(m.segment_obstructions(a.x, a.y, b.x, b.y, radius * 0.5f, LAND, nullptr, 0, 1, nullptr, 0, &hit, 1), 0)
          << "leg " << i << " of " << p.get_count() << ": " << a.x << "," << a.y << " -> " << b.x << "," << b.y
          << " meets " << hit.id << " " << hit.min_x << "," << hit.min_y;
    }
    const KVO_Waypoint end = p.get_waypoint(p.get_count() - 1);
    if (r == 1) EXPECT_LE(std::hypot(end.x - gx, end.y - gy), radius + 0.01f);
    else EXPECT_LT(std::hypot(end.x - gx, end.y - gy), std::hypot(sx - gx, sy - gy));
  }
  EXPECT_GT(written, 400);
}

TEST(Avoidance, TheFindersEntryChecksItsArguments) {
  Ascii_Path_Map m(open_map(20));
  m.add_target({9, 12.5f, 5.5f, 0.5f, 0.5f});
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  Set s(&m);
  KVO_Path p;
  const std::vector<float> land{1, 0, 0};
  const int32_t ids[] = {1};
  EXPECT_EQ(f.find_path(&s, 4.5f, 5.5f, 12.5f, 5.5f, 0.3f, 0, -1, ids, 1, nullptr, 0, nullptr, land, false, 1), 4);
  EXPECT_EQ(f.find_path(&s, 4.5f, 5.5f, 12.5f, 5.5f, 0.3f, 0, -1, nullptr, 1, nullptr, 0, &p, land, false, 1), 4);
  EXPECT_EQ(f.find_path(&s, 4.5f, 5.5f, 12.5f, 5.5f, 0.3f, 0, -1, ids, 1, nullptr, 2, &p, land, false, 1), 4);
  EXPECT_EQ(f.find_path(&s, 4.5f, 5.5f, 20.5f, 5.5f, 0.3f, 0, -1, ids, 1, nullptr, 0, &p, land, false, 1), 4);
  EXPECT_EQ(f.find_path(&s, 11.5f, 5.5f, 12.5f, 5.5f, 0.3f, 0.5f, 9, ids, 1, nullptr, 0, &p, land, false, 1), 0)
      << "the target within range of the start";
  m.time = 77;
  EXPECT_EQ(f.find_path(&s, 4.5f, 5.5f, 10.5f, 5.5f, 0.3f, 0, -1, ids, 1, nullptr, 0, &p, land, false, 1), 1);
  EXPECT_EQ(p.created, 77);
  // The unit's path test takes the avoidance route within 10 tiles.
  KVO_Path_Unit u = testing_support::land_unit(4.5f, 5.5f);
  float length = 0;
  EXPECT_EQ(f.find_unit_path(u, -1, 4.5f, 5.5f, 10.5f, 5.5f, 0, &length, -1, -1, nullptr, 0, &s), 1);
  EXPECT_FLOAT_EQ(length, 6);
}
