// The passability tree: block labelling, reachability against the map's components, the
// route it writes, and incremental updates against a rebuild.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "testing/ascii_path_map.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path.h"

using testing_support::Ascii_Path_Map;
using testing_support::Layout;
using Tree = KVO_Passability_Tree;

namespace {
const std::vector<float> LAND{1, 0, 0};

// Every cell's sides and leaf and split bits (the search marks are clear between searches).
void expect_same_cells(const Tree& a, const Tree& b) {
  // The loop bounds come from a alone, so both trees must be built for maps of the same size. At
  // each level the grid is walked in full, which catches a coarse cell left stale above correct
  // tiles.
  for (int k = 0; k < Tree::LEVELS; ++k)
    for (int32_t r = 0; r < a.rows(k); ++r)
      for (int32_t c = 0; c < a.columns(k); ++c) {
        // An ASSERT in a void helper returns from the helper only: the first differing cell ends
        // the comparison, but the calling test runs on.
        ASSERT_EQ(a.cell(k, c, r).edges, b.cell(k, c, r).edges) << k << " " << c << "," << r;
        ASSERT_EQ(a.cell(k, c, r).flags, b.cell(k, c, r).flags) << k << " " << c << "," << r;
      }
}
}  // namespace

TEST(Passability_Tree, BlocksAndLeaves) {
  std::vector<std::string> rows(16, std::string(16, '.'));
  // The wall fills tile column 12 for rows 0 to 7, the full height of the block, so x 8 to 11 and
  // x 13 to 15 are joined only through other blocks.
  for (int y = 0; y < 8; ++y) rows[static_cast<size_t>(y)][12] = '#';  // cuts block (1, 0) in two
  Ascii_Path_Map m(rows);
  Tree t(&m, LAND);
  // Arguments are level, column, row. A level 3 cell spans 8 by 8 tiles, so this one covers tiles
  // 0 to 7 both ways.
  EXPECT_TRUE(t.cell(3, 0, 0).flags & Tree::LEAF);
  EXPECT_FALSE(t.cell(3, 0, 0).flags & Tree::SPLIT);
  // The block sits in the map's top left corner, so only its right and lower sides have neighbours
  // to open onto.
  EXPECT_EQ(t.cell(3, 0, 0).edges, Tree::SIDE_RIGHT | Tree::SIDE_DOWN);
  EXPECT_TRUE(t.cell(3, 1, 0).flags & Tree::SPLIT);
  EXPECT_FALSE(t.cell(3, 1, 0).flags & Tree::LEAF);
  int leaves = 0;
  // These four level 2 cells, 4 by 4 tiles each, are the children of block (1, 0). The two at
  // column 2 cover x 8 to 11 and are fully open, hence at least two leaves; the wall runs through
  // the two at column 3, which may or may not count.
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 2; c < 4; ++c) leaves += (t.cell(2, c, r).flags & Tree::LEAF) != 0;
  EXPECT_GE(leaves, 2);
  // A map edge that is not a multiple of 8: tiles past it are outside.
  Ascii_Path_Map odd(std::vector<std::string>(10, std::string(13, '.')));
  Tree o(&odd, LAND);
  // 13 columns round up to 16, the next multiple of 8.
  EXPECT_EQ(o.columns(0), 16);
  EXPECT_EQ(o.cell(0, 14, 3).flags & Tree::OUTSIDE, Tree::OUTSIDE);
  // Level 1 column 7 covers x 14 and 15, both past the last map column 12.
  EXPECT_EQ(o.cell(1, 7, 0).flags & Tree::OUTSIDE, Tree::OUTSIDE);
  EXPECT_FALSE(o.cell(0, 12, 9).edges & Tree::SIDE_RIGHT);
}

TEST(Passability_Tree, SearchResults) {
  Ascii_Path_Map m({
      "................",
      "................",
      "..........###...",
      "..........#.#...",
      "..........###...",
      "................",
      ".#..............",
      "................",
  });
  Tree t(&m, LAND);
  KVO_Path p;
  EXPECT_EQ(t.find_path(&p, 0.5f, 0.5f, 16.5f, 0.5f, 0, 0, 0, 0, nullptr), 0) << "goal outside";
  // A blocked tile inside an open block starts from the block's region.
  EXPECT_EQ(t.find_path(&p, 1.5f, 6.5f, 3.5f, 0.5f, 0, 0, 0, 0, nullptr), 1);
  std::vector<std::string> walled(16, std::string(16, '.'));
  for (size_t y = 8; y < 16; ++y) walled[y].replace(0, 8, "########");
  Ascii_Path_Map w(walled);
  Tree tw(&w, LAND);
  // The start lies in a block that is solid throughout, so there is no open region to begin from.
  // The path object was just used by a successful search, and the zero count below shows that none
  // of that route remains.
  EXPECT_EQ(tw.find_path(&p, 1.5f, 9.5f, 3.5f, 0.5f, 0, 0, 0, 0, nullptr), 3) << "a closed start";
  EXPECT_EQ(p.get_count(), 0);
  ASSERT_EQ(t.find_path(&p, 0.5f, 7.5f, 15.5f, 0.5f, 0, 0, 0, 0, nullptr), 1);
  ASSERT_GE(p.get_count(), 2);
  EXPECT_FLOAT_EQ(p.get_waypoint(0).x, 0.5f);
  EXPECT_FLOAT_EQ(p.get_waypoint(p.get_count() - 1).x, 15.5f);
  EXPECT_FLOAT_EQ(p.get_waypoint(p.get_count() - 1).y, 0.5f);
  // A goal in a closed pocket with range 0 still ends beside it.
  const uint8_t r = t.find_path(&p, 0.5f, 0.5f, 11.5f, 3.5f, 0, 0, 0, 0, nullptr);
  // The goal tile is open but ringed by walls at x 10 to 12 and y 2 to 4. Both results are
  // accepted because the tree may report a goal as reached when the tiles do not connect.
  EXPECT_TRUE(r == 1 || r == 2) << int(r);
  ASSERT_GE(p.get_count(), 2);
  const KVO_Waypoint end = p.get_waypoint(p.get_count() - 1);
  EXPECT_TRUE(m.open(int(end.x), int(end.y)));
  // The marks are cleared after every search: the cells equal a fresh tree's.
  Tree fresh(&m, LAND);
  expect_same_cells(t, fresh);
}

class Passability_Tree_Maps : public testing::TestWithParam<int32_t> {};

TEST_P(Passability_Tree_Maps, NoFalseNegatives) {
  const int32_t side = GetParam();
  // The seed advances once per map actually built, so maps differ from each other yet repeat from
  // run to run.
  uint32_t seed = 5 + uint32_t(side);
  int false_positives = 0, agreed = 0;
  {
    for (Layout layout : {Layout::random, Layout::rooms, Layout::maze, Layout::islands})
      for (int percent : {0, 15, 30, 45}) {
        // The largest maps take two densities: the sanitizer build pays for every cell.
        if (side == 255 && (percent == 0 || percent == 30)) continue;
        Ascii_Path_Map m(testing_support::make_layout(layout, side, percent, ++seed));
        std::vector<int32_t> sizes;
        const auto label = testing_support::components(m, sizes);
        Tree t(&m, LAND);
        std::mt19937 rng(seed);
        for (int k = 0; k < 12; ++k) {
          int32_t sx, sy, gx, gy;
          // Draws again until the tile is open, so the map must hold at least one open tile.
          do sx = int32_t(rng() % side), sy = int32_t(rng() % side);
          while (!m.open(sx, sy));
          do gx = int32_t(rng() % side), gy = int32_t(rng() % side);
          while (!m.open(gx, gy));
          KVO_Path p;
          const uint8_t r = t.find_path(&p, sx + 0.5f, sy + 0.5f, gx + 0.5f, gy + 0.5f, 0, 0, 0, 0, nullptr);
          const bool same = label[size_t(sy) * side + sx] == label[size_t(gy) * side + gx];
          // The check runs one way: connected tiles must give 1, unless the tree holds the start
          // tile closed. A 1 for unconnected tiles is only counted.
          if (same && !t.is_closed_tile(sx, sy)) {
            EXPECT_EQ(r, 1) << side << " " << int(layout) << " " << percent << ": " << sx << "," << sy << " -> "
                            << gx << "," << gy;
          }
          if (r == 1 && !same) ++false_positives;
          if ((r == 1) == same) ++agreed;
        }
      }
  }
  // Side 255 runs 4 layouts, 2 densities and 12 searches, 96 in all, so at most 15 may disagree
  // with the components; the smaller sides run 192.
  EXPECT_GT(agreed, 80);
  RecordProperty("false_positives", false_positives);
}

// 255 is not a multiple of 8, so that size also covers blocks partly outside the map.
INSTANTIATE_TEST_SUITE_P(Sides, Passability_Tree_Maps, testing::Values(64, 128, 255));

TEST(Passability_Tree, IncrementalUpdatesEqualARebuild) {
  Ascii_Path_Map m(testing_support::make_layout(Layout::random, 100, 15, 99));
  // This one tree lives through all the steps, so an error in any update stays and can surface in
  // a later comparison.
  Tree t(&m, LAND);
  std::mt19937 rng(4);
  struct Building {
    int32_t x0, y0, x1, y1;
  };
  std::vector<Building> standing;
  for (int step = 0; step < 1000; ++step) {
    if (!standing.empty() && rng() % 3 == 0) {
      const size_t i = rng() % standing.size();
      const Building b = standing[i];
      standing.erase(standing.begin() + static_cast<long>(i));
      for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x) m.words[size_t(y) * 100 + x] &= ~0x4000u;
      // The map words must change before this call, which takes inclusive corners.
      t.update_rect(b.x0, b.y0, b.x1, b.y1);
    } else {
      const int32_t s = 1 + int32_t(rng() % 4);
      // Braces evaluate left to right, which fixes the order of the two draws. With s = 4 the
      // origin is at most 95 and the far corner 98, inside the map.
      Building b{int32_t(rng() % (100 - s)), int32_t(rng() % (100 - s)), 0, 0};
      b.x1 = b.x0 + s - 1, b.y1 = b.y0 + s - 1;
      for (int32_t y = b.y0; y <= b.y1; ++y)
        for (int32_t x = b.x0; x <= b.x1; ++x) m.words[size_t(y) * 100 + x] |= 0x4000u;
      standing.push_back(b);
      t.update_rect(b.x0, b.y0, b.x1, b.y1);
    }
    if (step % 100 == 99) {
      Tree rebuilt(&m, LAND);
      expect_same_cells(t, rebuilt);
    }
  }
}

TEST(Passability_Tree_Cache, SharedTreesAndTheChangeCallback) {
  Ascii_Path_Map m(std::vector<std::string>(16, std::string(16, '.')));
  KVO_Passability_Tree_Cache cache(&m);
  Tree* land = cache.add_tree({1, 0, 0});
  EXPECT_EQ(cache.add_tree({1, 0, 0}), land) << "equal rows share a tree";
  Tree* amphibious = cache.add_tree({1, 1, 0});
  EXPECT_NE(amphibious, land);
  EXPECT_EQ(cache.find_tree({1, 0}), nullptr) << "another length";
  EXPECT_EQ(cache.size(), 2u);
  // A wall across the map, reported through the index's callback.
  for (int32_t y = 0; y < 16; ++y) m.words[size_t(y) * 16 + 8] |= 0x4000u;
  // The map is already walled here, yet the search below still gets through: a tree answers from
  // its own cells until it is told of a change.
  KVO_Passability_Tree_Cache::map_changed(nullptr, 8, 0, 8, 15);
  KVO_Path p;
  EXPECT_EQ(land->find_path(&p, 0.5f, 0.5f, 15.5f, 0.5f, 0, 0, 0, 0, nullptr), 1) << "no data: nothing changed";
  // One call with the cache as data refreshes both trees, and each then reports 2, a route that
  // stops short of the goal.
  KVO_Passability_Tree_Cache::map_changed(&cache, 8, 0, 8, 15);
  EXPECT_EQ(land->find_path(&p, 0.5f, 0.5f, 15.5f, 0.5f, 0, 0, 0, 0, nullptr), 2);
  EXPECT_EQ(amphibious->find_path(&p, 0.5f, 0.5f, 15.5f, 0.5f, 0, 0, 0, 0, nullptr), 2);
  cache.clear();
  EXPECT_EQ(cache.find_tree({1, 0, 0}), nullptr);
}

TEST(Passability_Tree, ReachablePointStandsNextToAnEnclosedGoal) {
  std::vector<std::string> rows(16, std::string(16, '.'));
  // A 7 by 7 solid square centred on the goal tile (11, 7), with a single open column left at x
  // 15.
  for (int y = 4; y <= 10; ++y)
    for (int x = 8; x <= 14; ++x) rows[size_t(y)][size_t(x)] = '#';
  Ascii_Path_Map m(rows);
  Tree t(&m, LAND);
  float x = -1, y = -1;
  // ASSERT rather than EXPECT, since the checks below read the x and y written by this call.
  ASSERT_TRUE(t.find_reachable_point(2.5f, 7.5f, 11.5f, 7.5f, x, y));
  EXPECT_TRUE(m.open(int32_t(x), int32_t(y))) << x << "," << y;
  // The nearest open tiles round the pond lie four tiles from its middle.
  EXPECT_LE(std::hypot(x - 11.5f, y - 7.5f), 4.0f + 1e-4f) << x << "," << y;
  // A start without an open side gives no route and no point.
  std::vector<std::string> shut(16, std::string(16, '#'));
  Ascii_Path_Map closed(shut);
  Tree c(&closed, LAND);
  EXPECT_FALSE(c.find_reachable_point(2.5f, 2.5f, 11.5f, 7.5f, x, y));
}
