// The finders over the map's real obstruction index give what they give over the drawn
// maps of the other tests.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testing/ascii_path_map.h"
#include "testing/test_world.h"
#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_index_path_host.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_obstruction_index.h"

using testing_support::Ascii_Path_Map;
using testing_support::Layout;

namespace {

// The drawn map's terrain in a real world, and its ground index.
struct Indexed {
  // Rows must not be empty and should share one length, since the width comes from the first row
  // alone. The host is handed the addresses of world and index in the initializer list, but the
  // index gets its content only in the body, so no search may run before the constructor ends.
  explicit Indexed(const std::vector<std::string>& rows)
      : world(int32_t(rows[0].size()), int32_t(rows.size())), host(&world, &index, nullptr) {
    std::vector<std::string> digits = rows;
    for (auto& r : digits) std::replace(r.begin(), r.end(), '#', '2');
    world.paint(digits);
    // The index is set up after the painting, so it reads the finished terrain, and the terrain
    // classes are filled into an index already set up. An ASSERT cannot stand in a constructor
    // because it returns, so a failure here is recorded and the test runs on.
    EXPECT_TRUE(index.setup(&world));
    EXPECT_TRUE(index.fill_terrain_classes());
  }
  // The order of these members matters: the host points at the two above it, so it is built last
  // and destroyed first.
  testing_support::Test_World world;
  KVO_Obstruction_Index index;
  KVO_Index_Path_Host host;
};

}  // namespace

TEST(Index_Path_Host, TileSearchesAgreeWithTheDrawnMaps) {
  uint32_t seed = 40;
  for (Layout layout : {Layout::random, Layout::maze, Layout::islands}) {
    Ascii_Path_Map drawn(testing_support::make_layout(layout, 64, 30, ++seed));
    // The cleared bit lies outside the 0x7F compared below, so leaving it set would show up only
    // in the searches, as walls the real world lacks.
    for (auto& w : drawn.words) w &= ~0x4000u;  // terrain only: buildings need objects
    std::vector<std::string> rows;
    for (int32_t y = 0; y < drawn.height; ++y) {
      rows.emplace_back();
      for (int32_t x = 0; x < drawn.width; ++x) rows.back() += drawn.at(x, y);
    }
    Indexed real(rows);
    // Tiles are compared before any search, so a wrong map stops the test at its first differing
    // tile instead of surfacing as a puzzling path. The literal 64 has to match the size given to
    // make_layout.
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x)
        ASSERT_EQ(real.host.tile_words(0)[y * 64 + x] & 0x7F, drawn.words[size_t(y) * 64 + x] & 0x7F) << x << "," << y;
    KVO_Path_Finder a, b;
    a.set_map(0, 0, &drawn);
    b.set_map(0, 0, &real.host);
    // The layout's own seed is used again here, 41, 42 and 43 in turn, so a failing pair of tiles
    // comes back on the next run.
    std::mt19937 rng(seed);
    for (int k = 0; k < 8; ++k) {
      // Neither end is checked for being open, so a walled-in start or goal is compared too: both
      // finders must then give the same result code.
      const int32_t sx = int32_t(rng() % 64), sy = int32_t(rng() % 64), gx = int32_t(rng() % 64), gy = int32_t(rng() % 64);
      KVO_Path_Unit u = testing_support::land_unit(sx + 0.5f, sy + 0.5f);
      KVO_Path pa, pb;
      float ca = 0, cb = 0;
      EXPECT_EQ(a.search(sx, sy, gx, gy, &u, 0, -1, &ca, -1, -1, &pa, 0),
                b.search(sx, sy, gx, gy, &u, 0, -1, &cb, -1, -1, &pb, 0));
      // Costs and waypoints are compared exactly, with no tolerance, as both finders should do the
      // same sums in the same order. The counts must match before the loop, which reads pb by pa's
      // length.
      EXPECT_EQ(ca, cb);
      ASSERT_EQ(pa.get_count(), pb.get_count());
      for (int32_t i = 0; i < pa.get_count(); ++i) {
        EXPECT_EQ(pa.get_waypoint(i).x, pb.get_waypoint(i).x);
        EXPECT_EQ(pa.get_waypoint(i).y, pb.get_waypoint(i).y);
      }
    }
  }
}

TEST(Index_Path_Host, AvoidanceThroughTheIndexStaysClear) {
  std::mt19937 rng(8);
  int written = 0;
  for (int scene = 0; scene < 300; ++scene) {
    std::vector<std::string> rows(24, std::string(24, '.'));
    for (int k = 0, n = 1 + int(rng() % 10); k < n; ++k) {
      // Corners fall on 4 to 17 and sides are 1 to 3 long, so the last blocked tile is at most 17
      // + 3 - 1 = 19. That keeps the writes inside the 24 rows and leaves a free border of four
      // tiles. Blocks may overlap.
      const int x0 = 4 + int(rng() % 14), y0 = 4 + int(rng() % 14), w = 1 + int(rng() % 3), h = 1 + int(rng() % 3);
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) rows[size_t(y)][size_t(x)] = '#';
    }
    Indexed real(rows);
    std::uniform_real_distribution<float> c(3, 20);
    float sx, sy, gx, gy;
    // An open tile is enough here. A point 0.1 from a block passes, though it may lie inside the
    // block's grown polygon, which is why both ends are tested against the polygons later.
    do sx = c(rng), sy = c(rng);
    while (rows[size_t(sy)][size_t(sx)] != '.');
    do gx = c(rng), gy = c(rng);
    while (rows[size_t(gy)][size_t(gx)] != '.' || std::hypot(gx - sx, gy - sy) > 10);
    const uint32_t land = terrain_class_of(0);
    KVO_Avoidance_Polygon_Set s(&real.host);
    KVO_Path p;
    const int r = s.find_avoidance_path(sx, sy, 0.3f, gx, gy, -1, 0, land, &p, false, 1, nullptr, 0, 0);
    SCOPED_TRACE(testing::Message() << "scene " << scene << " result " << r);
    // Checked before the result is looked at, so a query that finds no path must clean up as well.
    EXPECT_EQ(real.index.get_terrain_entry_count(), 0) << "the query's terrain entries are gone";
    if (r != 1 && r != 2) continue;
    ++written;
    bool start_inside = false;
    bool goal_inside = false;
    for (const auto& poly : s.get_polygons()) {
      start_inside = start_inside || poly.contains_point(sx, sy);
      goal_inside = goal_inside || poly.contains_point(gx, gy);
    }
    // The legs that leave a start or enter a goal inside a grown obstacle are exempt.
    const int32_t last_leg = p.get_count() - 1 - (goal_inside && r == 1 ? 1 : 0);
    KVO_Path_Hit hit;
    // Leg i runs from waypoint i - 1 to i. With four waypoints the legs are 1 to 3; a start inside
    // a polygon drops leg 1, and a goal inside drops leg 3, but only for result 1.
    for (int32_t i = start_inside ? 2 : 1; i <= last_leg; ++i) {
      const KVO_Waypoint a = p.get_waypoint(i - 1), b = p.get_waypoint(i);
      // The legs are tested with 0.15, half the 0.3 given to the query, which leaves slack for a
      // leg that runs along a grown edge.
      EXPECT_EQ(real.host.segment_obstructions(a.x, a.y, b.x, b.y, 0.15f, land, nullptr, 0, 1, nullptr, 0, &hit, 1), 0)
          << "leg " << i << " of " << p.get_count() << ": " << a.x << "," << a.y << " -> " << b.x << "," << b.y << " hit " << hit.id << " " << hit.min_x << "," << hit.min_y << " " << hit.max_x << "," << hit.max_y;
    }
  }
  // Scenes with other results are skipped, so without this floor the test could pass having
  // checked hardly a path.
  EXPECT_GT(written, 200);
}
