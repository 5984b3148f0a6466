// Obstruction queries: the map border, touching, the margin, the listed-only flag, passing
// players, capacity, hit recording, and a cross-check of random segments and points
// against Shapely in a second process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "testing/test_world.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "world/kvo_obstruction_index.h"

namespace {

using testing_support::Test_World;
using testing_support::Test_Index_Object;

struct Query_Fixture {
  Query_Fixture() : host(60, 40) {
    index.setup(&host);
    index.fill_terrain_classes();
  }
  // Ids of what a segment (or point) query collects, in order.
  std::vector<int32_t> collect(float x0, float y0, float x1, float y1, int32_t flags = 0, int32_t capacity = 64,
                               int32_t player = no_passing_player, std::vector<int32_t> listed = {},
                               bool* full = nullptr) {
    std::vector<KVO_Obstruction_Entry*> out(std::max(capacity, 1));
    int32_t n = -1;
    const bool f = index.collect(x0, y0, x1, y1, flags, n, out.data(), capacity, player, listed.data(),
                                 static_cast<int32_t>(listed.size()));
    if (full) *full = f;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < n; ++i) ids.push_back(out[i]->id);
    last = std::vector<KVO_Obstruction_Entry*>(out.begin(), out.begin() + n);
    return ids;
  }
  bool obstructed(float x0, float y0, float x1, float y1, int32_t flags = 0, int32_t player = no_passing_player,
                  std::vector<int32_t> listed = {}) {
    return index.is_obstructed(x0, y0, x1, y1, flags, player, listed.data(), static_cast<int32_t>(listed.size()));
  }
  Test_Index_Object& add(int32_t id, float x, float y, float rx, float ry, uint8_t type = 3, uint8_t cls = 1) {
    objects.push_back(std::make_unique<Test_Index_Object>(id, x, y, rx, ry, type, cls));
    index.place_object(objects.back().get());
    return *objects.back();
  }
  Test_World host;
  KVO_Obstruction_Index index;
  std::vector<std::unique_ptr<Test_Index_Object>> objects;
  std::vector<KVO_Obstruction_Entry*> last;
};

TEST(Obstruction_Query, SegmentsLeavingTheMapMeetItsBorder) {
  Query_Fixture f;
  f.add(1, 58.0f, 20.0f, 0.5f, 0.5f);
  EXPECT_TRUE(f.obstructed(50.0f, 30.0f, 60.1f, 30.0f));
  const auto ids = f.collect(50.0f, 20.0f, 60.1f, 20.0f);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(f.last[0]->temporary, border_marker);
  EXPECT_EQ(ids[0], border_entry_id_base + (60 << 8) + 20);  // a one-tile square at column = width
  EXPECT_EQ(f.last[0]->geometry[0], 60.0f);
  EXPECT_EQ(f.last[0]->geometry[2], 61.0f);
  EXPECT_EQ(ids[1], 1);
  // The map's own box does not leave it.
  EXPECT_FALSE(f.obstructed(0.0f, 0.0f, 60.0f, 40.0f));
  EXPECT_TRUE(f.collect(0.0f, 0.0f, 60.0f, 0.0f).empty());
  // Left and top, in that order, for a segment leaving across a corner.
  ASSERT_EQ(f.collect(2.0f, 2.0f, -1.0f, -2.0f).size(), 2u);
  const KVO_Obstruction_Entry* left = f.last[0];
  EXPECT_EQ(f.last[1]->temporary, border_marker);
  EXPECT_NE(f.last[1], left);
  ASSERT_EQ(f.collect(2.0f, 2.0f, -1.0f, 3.0f).size(), 1u);
  EXPECT_EQ(f.last[0], left);
}

TEST(Obstruction_Query, BoxesWithNoExtentAcrossABorderPutItsEntryAtTheCorner) {
  Query_Fixture f;
  struct Case {
    float x0, y0, x1, y1;
    int column, row;
  } cases[] = {
      {-0.5f, 5.0f, -0.5f, 10.0f, 0, 5},    // vertical, left of the map
      {7.0f, -2.5f, 12.0f, -2.5f, 7, -2},   // horizontal, above it
      {61.5f, 3.0f, 61.5f, 9.0f, 61, 3},    // vertical, right of it
      {4.0f, 41.0f, 9.0f, 41.0f, 4, 41},    // horizontal, below it
  };
  for (const Case& c : cases) {
    const auto ids = f.collect(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(ids.size(), 1u) << c.x0;
    for (float g : f.last[0]->geometry) EXPECT_TRUE(std::isfinite(g));
    EXPECT_EQ(f.last[0]->geometry[0], static_cast<float>(c.column)) << c.x0;
    EXPECT_EQ(f.last[0]->geometry[1], static_cast<float>(c.row)) << c.x0;
  }
}

TEST(Obstruction_Query, TouchingCountsAndBoxesDecidePointQueries) {
  Query_Fixture f;
  f.add(1, 10.0f, 10.0f, 1.0f, 1.0f);  // 9..11
  f.add(2, 14.0f, 10.0f, 1.0f, 1.0f);  // 13..15
  f.add(3, 30.0f, 30.0f, 2.0f, 2.0f, 5, 2);  // box 28..32: its top edge lies on a cell boundary
  // Between the two without touching either box.
  EXPECT_TRUE(f.collect(12.0f, 5.0f, 12.0f, 15.0f).empty());
  EXPECT_FALSE(f.obstructed(12.0f, 5.0f, 12.0f, 15.0f));
  // Only the corner (11, 11) of the first.
  EXPECT_EQ(f.collect(12.0f, 10.0f, 10.0f, 12.0f), std::vector<int32_t>({1}));
  EXPECT_TRUE(f.obstructed(12.0f, 10.0f, 10.0f, 12.0f));
  // Ending inside a rectangle without crossing an edge.
  EXPECT_EQ(f.collect(12.0f, 5.0f, 10.0f, 10.0f), std::vector<int32_t>({1}));
  EXPECT_EQ(f.collect(10.2f, 10.2f, 10.8f, 10.8f), std::vector<int32_t>({1}));
  // A point in a circle's box but outside the circle.
  EXPECT_EQ(f.collect(31.8f, 31.8f, 0, 0, query_point), std::vector<int32_t>({3}));
  EXPECT_TRUE(f.obstructed(31.8f, 31.8f, 0, 0, query_point));
  EXPECT_FALSE(f.obstructed(32.1f, 31.8f, 0, 0, query_point));
  // Segments treat circles as their box; this one only touches it, along the boundary
  // between two rows of cells.
  EXPECT_EQ(f.collect(27.0f, 32.0f, 33.0f, 32.0f), std::vector<int32_t>({3}));
}

TEST(Obstruction_Query, TheMarginGrowsEveryEntry) {
  Query_Fixture f;
  f.add(1, 20.0f, 20.0f, 1.0f, 1.0f);  // 19..21
  struct Case {
    float gap;
    bool meets;
  } cases[] = {{0.4f, true}, {0.6f, false}};
  for (const Case& c : cases) {
    f.index.set_margin(1, 0.5f);
    EXPECT_EQ(!f.collect(21.0f + c.gap, 10.0f, 21.0f + c.gap, 30.0f).empty(), c.meets) << c.gap;
    EXPECT_EQ(f.obstructed(21.0f + c.gap, 10.0f, 21.0f + c.gap, 30.0f), c.meets) << c.gap;
    float m = 0;
    EXPECT_EQ(f.index.get_margin(m), 1);
    EXPECT_EQ(m, 0.5f);
    f.index.set_margin(0, 0.5f);
    EXPECT_TRUE(f.collect(21.0f + c.gap, 10.0f, 21.0f + c.gap, 30.0f).empty());
    EXPECT_EQ(f.index.get_margin(m), 0);
    EXPECT_EQ(m, 0.0f);
  }
  // Grown past the map's edge, the query meets the border.
  f.index.set_margin(1, 0.5f);
  EXPECT_TRUE(f.obstructed(59.8f, 5.0f, 59.8f, 6.0f));
  f.index.set_margin(0, 0);
}

TEST(Obstruction_Query, ListedOnlyIgnoresMovingUnitsThatAreNotListed) {
  Query_Fixture f;
  auto& walker = f.add(5, 10.0f, 10.0f, 0.5f, 0.5f, 5, 2);
  f.add(6, 12.0f, 10.0f, 0.5f, 0.5f, 5, 2);
  f.index.set_object_flags(&walker, entry_moving);
  EXPECT_EQ(f.collect(8.0f, 10.0f, 14.0f, 10.0f), std::vector<int32_t>({5, 6}));
  EXPECT_EQ(f.collect(8.0f, 10.0f, 14.0f, 10.0f, query_listed_only), std::vector<int32_t>({6}));
  EXPECT_EQ(f.collect(8.0f, 10.0f, 14.0f, 10.0f, query_listed_only, 64, no_passing_player, {9, 5}),
            std::vector<int32_t>({5, 6}));
  EXPECT_FALSE(f.obstructed(8.0f, 10.0f, 11.0f, 10.0f, query_listed_only));
  EXPECT_TRUE(f.obstructed(8.0f, 10.0f, 11.0f, 10.0f, query_listed_only, no_passing_player, {5}));
  // The ignore list hides an id from every query.
  const int32_t ignore[] = {6};
  f.index.set_ignore_list(1, ignore, 1);
  EXPECT_EQ(f.collect(8.0f, 10.0f, 14.0f, 10.0f), std::vector<int32_t>({5}));
  f.index.set_ignore_list(1, ignore, 0);  // a count of 0 turns it off
  EXPECT_EQ(f.collect(8.0f, 10.0f, 14.0f, 10.0f).size(), 2u);
}

TEST(Obstruction_Query, AnAlliedGateLetsItsPlayerThrough) {
  Query_Fixture f;
  auto& gate = f.add(8, 20.0f, 20.0f, 1.0f, 1.0f, 2, 5);
  gate.passable_for = 1u << 3;
  EXPECT_FALSE(f.obstructed(15.0f, 20.0f, 25.0f, 20.0f, 0, 3));
  EXPECT_TRUE(f.collect(15.0f, 20.0f, 25.0f, 20.0f, 0, 64, 3).empty());
  EXPECT_TRUE(f.obstructed(15.0f, 20.0f, 25.0f, 20.0f, 0, 4));
  EXPECT_TRUE(f.obstructed(15.0f, 20.0f, 25.0f, 20.0f, 0, no_passing_player));
}

TEST(Obstruction_Query, CapacityStopsTheSearchAndRecordingKeepsCrossings) {
  Query_Fixture f;
  f.add(1, 10.0f, 10.0f, 1.0f, 1.0f);
  f.add(2, 20.0f, 10.0f, 1.0f, 1.0f);
  bool full = false;
  EXPECT_EQ(f.collect(5.0f, 10.0f, 25.0f, 10.0f, 0, 1, no_passing_player, {}, &full).size(), 1u);
  EXPECT_TRUE(full);
  EXPECT_EQ(f.collect(5.0f, 10.0f, 25.0f, 10.0f, 0, 2, no_passing_player, {}, &full).size(), 2u);
  EXPECT_TRUE(full);
  EXPECT_EQ(f.collect(5.0f, 10.0f, 25.0f, 10.0f, 0, 3, no_passing_player, {}, &full).size(), 2u);
  EXPECT_FALSE(full);

  KVO_Obstruction_Hit hits[25];
  int32_t hit_count = -1;
  f.index.set_hit_buffer(hits, &hit_count, 25);
  f.collect(5.0f, 10.5f, 15.0f, 10.5f, query_record);
  ASSERT_EQ(hit_count, 2);  // entry and exit edge of the one rectangle
  EXPECT_EQ(hits[0].id, 1);
  EXPECT_EQ(hits[1].id, 1);
  std::vector<float> xs{hits[0].x, hits[1].x};
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, std::vector<float>({9.0f, 11.0f}));
  EXPECT_EQ(hits[0].y, 10.5f);
  // Without the flag nothing is recorded; is_obstructed stops at its first crossing.
  f.collect(5.0f, 10.5f, 25.0f, 10.5f);
  EXPECT_EQ(hit_count, 2);
  f.obstructed(5.0f, 10.5f, 25.0f, 10.5f, query_record);
  EXPECT_EQ(hit_count, 1);
  // A full hit buffer drops further crossings.
  f.index.set_hit_buffer(hits, &hit_count, 3);
  EXPECT_EQ(f.collect(5.0f, 10.5f, 25.0f, 10.5f, query_record).size(), 2u);
  EXPECT_EQ(hit_count, 3);
  f.index.set_hit_buffer(nullptr, nullptr, 0);
}

TEST(Obstruction_Query, TerrainEntriesObstructOnlyBetweenAddAndRemove) {
  Query_Fixture f;
  f.host.set_terrain(10, 10, 1);
  f.index.fill_terrain_classes();
  EXPECT_FALSE(f.obstructed(8.0f, 10.5f, 12.0f, 10.5f));
  f.index.add_terrain_entries(8.0f, 10.5f, 12.0f, 10.5f, 4);
  EXPECT_TRUE(f.obstructed(8.0f, 10.5f, 12.0f, 10.5f));
  EXPECT_EQ(f.collect(8.0f, 10.5f, 12.0f, 10.5f), std::vector<int32_t>({terrain_entry_id_base + (10 << 8) + 10}));
  f.index.remove_terrain_entries();
  EXPECT_FALSE(f.obstructed(8.0f, 10.5f, 12.0f, 10.5f));
}

// Random entries and queries on a 64 x 64 map; Shapely decides which entries each query
// meets, touching counted. Two thirds of the coordinates lie on grids so that touching
// and collinear cases, also on the quadtree's cell boundaries, really occur.
TEST(Obstruction_Query, RandomSegmentsAndPointsAgreeWithShapely) {
  Test_World host(64, 64);
  KVO_Obstruction_Index index;
  index.setup(&host);
  uint32_t seed = 20261231;
  auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  // Mode 0: any float; 1: sixteenths of a tile; 2: halves, so that edges meet on the
  // quadtree's cell boundaries.
  auto coord = [&](int mode, float lo, float hi) {
    const float u = (rnd() & 0xFFFF) / 65536.0f;
    float v = lo + u * (hi - lo);
    if (mode == 1) v = std::round(v * 16.0f) / 16.0f;
    if (mode == 2) v = std::round(v * 2.0f) / 2.0f;
    return v;
  };
  std::vector<std::unique_ptr<Test_Index_Object>> objects;
  for (int i = 0; i < 120; ++i) {
    const int grid = i % 3;
    const float rx = std::max(coord(grid, 0.0f, 3.0f), 0.0625f), ry = std::max(coord(grid, 0.0f, 3.0f), 0.0625f);
    const uint8_t type = i % 3 == 0 ? 5 : 3;
    objects.push_back(std::make_unique<Test_Index_Object>(i + 1, coord(grid, 3.0f, 61.0f), coord(grid, 3.0f, 61.0f),
                                                          rx, type == 5 ? rx : ry, type, 1));
    ASSERT_TRUE(index.place_object(objects.back().get()));
  }
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/queries.txt";
  std::ofstream out(path);
  out.precision(9);
  for (const auto& o : objects) {
    const KVO_Obstruction_Entry* e = o->main_entry;
    out << "E " << e->id << ' ' << e->box(0) << ' ' << e->box(1) << ' ' << e->box(2) << ' ' << e->box(3) << '\n';
  }
  std::vector<KVO_Obstruction_Entry*> found(256);
  int obstructed_mismatch = 0;
  for (int q = 0; q < 10000; ++q) {
    const int grid = q % 3;
    const bool point = q % 10 == 9;
    const float margin = q % 7 == 3 ? coord(grid, 0.0f, 1.0f) : 0.0f;
    const float x0 = coord(grid, 1.0f, 63.0f), y0 = coord(grid, 1.0f, 63.0f);
    const float len = coord(grid, 0.0f, 12.0f);
    float x1 = std::clamp(x0 + coord(grid, -len, len), 1.0f, 63.0f);
    float y1 = std::clamp(y0 + coord(grid, -len, len), 1.0f, 63.0f);
    if (q % 13 == 5) x1 = x0;  // axis-parallel segments
    if (q % 17 == 6) y1 = y0;
    index.set_margin(margin > 0 ? 1 : 0, margin);
    const int32_t flags = point ? query_point : 0;
    int32_t n = 0;
    index.collect(x0, y0, x1, y1, flags, n, found.data(), 256, no_passing_player, nullptr, 0);
    std::set<int32_t> ids;
    bool border = false;
    for (int32_t i = 0; i < n; ++i) {
      if (found[i]->temporary == border_marker)
        border = true;
      else
        ids.insert(found[i]->id);
    }
    if (index.is_obstructed(x0, y0, x1, y1, flags, no_passing_player, nullptr, 0) != (border || !ids.empty()))
      ++obstructed_mismatch;
    out << (point ? "P " : "S ") << margin << ' ' << x0 << ' ' << y0 << ' ' << x1 << ' ' << y1;
    for (int32_t id : ids) out << ' ' << id;
    out << '\n';
  }
  index.set_margin(0, 0);
  out.close();
  EXPECT_EQ(obstructed_mismatch, 0);
  std::string text;
  const int rc = testing_support::run_python_oracle("world/tests/oracles/obstruction_shapely.py", path, dir.str(), text);
  EXPECT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("agree 10000"), std::string::npos) << text;
}

}  // namespace
