// The tile search on maps drawn in characters, and against a plain Dijkstra on seeded maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "testing/ascii_path_map.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"

using testing_support::Ascii_Path_Map;
using testing_support::land_unit;
using testing_support::Layout;

namespace {

// Replaces the global search effort for one scope and puts the old value back in the destructor,
// so an ASSERT that returns early cannot leave a changed effort to the tests that follow. An
// effort of -1 turns the proportional limit off.
struct Effort_Guard {
  explicit Effort_Guard(int32_t e) : saved(path_search_effort) { path_search_effort = e; }
  ~Effort_Guard() { path_search_effort = saved; }
  int32_t saved;
};

// One row of the table test: a drawn map, start cell sx, sy, goal cell gx, gy, and what the search
// should return and write for them.
struct Case {
  const char* name;
  std::vector<std::string> map;
  int32_t sx, sy, gx, gy;
  int32_t target;  // -1 none; else a target of radius 0.5 on the goal tile
  int expected_result;
  int expected_points;  // -1: not checked
  float expected_cost;  // < 0: not checked
};

// Copies the waypoints out by pointer and count, so that a test can loop over them or compare
// sizes after the path has been reused.
std::vector<KVO_Waypoint> points_of(const KVO_Path& p) {
  return {p.data(), p.data() + p.get_count()};
}

}  // namespace

// Entry n is n diagonal steps of 16 times the square root of two, rounded once at the end: ten
// steps are 226.27, so 226, not ten times 23. The octile distance counts 16 for a straight tile
// and 23 for a diagonal one, so 3 across and 1 down is 2 * 16 + 23 = 55.
TEST(Path_Finder, StepCostsAndOctile) {
  const auto& t = KVO_Path_Finder::step_costs();
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 23);
  EXPECT_EQ(t[2], 45);
  EXPECT_EQ(t[3], 68);
  EXPECT_EQ(t[4], 91);
  EXPECT_EQ(t[5], 113);
  EXPECT_EQ(t[10], 226);
  EXPECT_EQ(t[255], 5770);
  EXPECT_EQ(KVO_Path_Finder::octile(0, 0, 3, 1), 2 * 16 + 23);
}

TEST(Path_Finder, Table) {
  // A search that returns 0 still writes a path to the best cell it reached, and its cost is then
  // the octile distance left from there. With both corners blocked the path is the start alone and
  // 23 remains; before the closed tile B it stops one tile short and 16 remains. In the last row
  // one straight step, one diagonal and one turn make 16 + 23 + 1 = 40.
  const std::vector<Case> cases = {
      {"start meets goal", {"...", "...", "..."}, 1, 1, 1, 1, -1, 1, 1, 0},
      {"one free diagonal", {"..", ".."}, 0, 0, 1, 1, -1, 1, 2, 23},
      {"corner cells forbid the diagonal", {".#", ".."}, 0, 0, 1, 1, -1, 1, 3, -1},
      {"both corners blocked: never reached", {".#", "#."}, 0, 0, 1, 1, -1, 0, 1, 23},
      {"obstructed goal without target", {"....B"}, 0, 0, 4, 0, -1, 0, 2, 16},
      {"obstructed goal with target", {"....B"}, 0, 0, 4, 0, 77, 1, 2, -1},
      {"allied gate passes", {"###", "..G..", "###"}, 0, 1, 4, 1, -1, 1, 2, -1},
      {"enemy gate blocks", {"#####", "..g..", "#####"}, 0, 1, 4, 1, -1, 0, 2, -1},
      {"water blocks a land unit", {"..~..", "..~..", "..~.."}, 0, 1, 4, 1, -1, 0, -1, -1},
      {"a turn costs one", {"...", "...", "..."}, 0, 0, 2, 1, -1, 1, 3, 16 + 23 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows = c.map;
    // Pads short rows with closed cells to the length of the second row, so "###" above "..G.."
    // becomes "#####". The remainder keeps the index valid for a map of one row, which is measured
    // against itself.
    for (auto& r : rows) r.resize(std::max<size_t>(r.size(), rows[1 % rows.size()].size()), '#');
    Ascii_Path_Map m(rows);
    // The target stands on the goal tile's centre. With its id the search may end beside the
    // closed tile and count as arrived; the same map without a target returns 0.
    if (c.target != -1) m.add_target({c.target, c.gx + 0.5f, c.gy + 0.5f, 0.5f, 0.5f});
    KVO_Path_Finder f;
    f.set_map(0, 0, &m);
    KVO_Path_Unit u = land_unit(c.sx + 0.5f, c.sy + 0.5f);
    KVO_Path path;
    float cost = -1;
    const uint8_t r = f.search(c.sx, c.sy, c.gx, c.gy, &u, 0, c.target, &cost, -1, -1, &path, 0);
    EXPECT_EQ(r, c.expected_result);
    if (c.expected_points >= 0) {
      EXPECT_EQ(path.get_count(), c.expected_points);
    }
    if (c.expected_cost >= 0) {
      EXPECT_FLOAT_EQ(cost, c.expected_cost);
    }
    // Found or not, the path begins at the centre of the start cell, even when start and goal are
    // the same. The ASSERT has to come first, because the next lines read waypoint 0.
    ASSERT_GE(path.get_count(), 1);
    EXPECT_FLOAT_EQ(path.get_waypoint(0).x, c.sx + 0.5f);
    EXPECT_FLOAT_EQ(path.get_waypoint(0).y, c.sy + 0.5f);
  }
}

// The wall closes columns 0 to 3 of the middle row, so the way from the top left to the bottom
// left must go round its open end and has turns in it. The waypoints take their height from the
// unit, and the path's creation time comes from the map's clock.
TEST(Path_Finder, WaypointsSitAtTurnsOnCellCentres) {
  Ascii_Path_Map m({"......", "####..", "......"});
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  KVO_Path_Unit u = land_unit(0.5f, 0.5f);
  u.z = 2.5f;
  m.time = 4321;
  KVO_Path path;
  ASSERT_EQ(f.search(0, 0, 0, 2, &u, 0, -1, nullptr, -1, -1, &path, 0), 1);
  EXPECT_EQ(path.created, 4321);
  for (const KVO_Waypoint& p : points_of(path)) {
    EXPECT_FLOAT_EQ(p.x - std::floor(p.x), 0.5f);
    EXPECT_FLOAT_EQ(p.y - std::floor(p.y), 0.5f);
    EXPECT_FLOAT_EQ(p.z, 2.5f);
  }
  EXPECT_FLOAT_EQ(path.get_waypoint(path.get_count() - 1).x, 0.5f);
  EXPECT_FLOAT_EQ(path.get_waypoint(path.get_count() - 1).y, 2.5f);
}

TEST(Path_Finder, RefusedInputs) {
  Ascii_Path_Map m({"....", "...."});
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  KVO_Path_Unit u = land_unit(0.5f, 0.5f);
  KVO_Path path;
  // A leftover waypoint and a cost of 5 show that a refused search empties the path and zeroes the
  // cost, so a caller does not go on with the results of an earlier search.
  path.append_waypoint({9, 9, 9});
  float cost = 5;
  EXPECT_EQ(f.search(0, 0, 3, 1, nullptr, 0, -1, &cost, -1, -1, &path, 0), 0) << "no unit";
  EXPECT_EQ(path.get_count(), 0);
  EXPECT_EQ(cost, 0);
  EXPECT_EQ(f.search(0, 0, 4, 1, &u, 0, -1, &cost, -1, -1, &path, 0), 0) << "goal beyond the map";
  EXPECT_EQ(f.search(-1, 0, 3, 1, &u, 0, -1, &cost, -1, -1, &path, 0), 0);
  // Zero speed is refused before searching, except for prototype 42. The speed and prototype are
  // set back afterwards, so that the range check is tested with an ordinary unit.
  u.max_speed = 0;
  EXPECT_EQ(f.search(0, 0, 3, 1, &u, 0, -1, &cost, -1, -1, &path, 0), 0) << "a unit that cannot move";
  u.prototype_id = 42;
  EXPECT_EQ(f.search(0, 0, 3, 1, &u, 0, -1, &cost, -1, -1, &path, 0), 1) << "prototype 42 searches anyway";
  u.max_speed = 1;
  u.prototype_id = -1;
  // The goal is 3 across and 1 down, about 3.16 tiles away and so inside the range of 3.5. The
  // search succeeds without a waypoint, which means that a result of 1 can come with an empty
  // path.
  EXPECT_EQ(f.search(0, 0, 3, 1, &u, 3.5f, -1, &cost, -1, -1, &path, 0), 1) << "within range";
  EXPECT_EQ(path.get_count(), 0);
}

// The goal cell is closed, so it can't be entered itself. The last argument decides whether a cell
// within the range counts as arrival: with 0 the range of 1 doesn't help, with 1 a neighbouring
// cell ends the search successfully.
TEST(Path_Finder, RangeCountsCellsNearTheGoal) {
  Ascii_Path_Map m({".........", "........#"});
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  KVO_Path_Unit u = land_unit(0.5f, 0.5f);
  KVO_Path path;
  EXPECT_EQ(f.search(0, 0, 8, 1, &u, 1.0f, -1, nullptr, -1, -1, &path, 0), 0) << "goal cell closed, no range";
  EXPECT_EQ(f.search(0, 0, 8, 1, &u, 1.0f, -1, nullptr, -1, -1, &path, 1), 1);
  const KVO_Waypoint end = path.get_waypoint(path.get_count() - 1);
  // Taking off 0.5 turns the waypoint from a cell centre back into cell numbers, in which the goal
  // is 8, 1.
  EXPECT_LE(std::hypot(end.x - 0.5f - 8, end.y - 0.5f - 1), 1.0f);
}

TEST(Path_Finder, ExtraPassableTerrains) {
  Ascii_Path_Map m({"..~..", "..~..", "..~.."});
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  KVO_Path_Unit u = land_unit(0.5f, 1.5f);
  // Terrain 1 in a slot opens the water column to this land unit, and -1 empties the slot again.
  // Both searches pass null for cost and path, which is allowed when just the answer is wanted.
  f.extra_passable[0] = 1;
  EXPECT_EQ(f.search(0, 1, 4, 1, &u, 0, -1, nullptr, -1, -1, nullptr, 0), 1);
  f.extra_passable[0] = -1;
  EXPECT_EQ(f.search(0, 1, 4, 1, &u, 0, -1, nullptr, -1, -1, nullptr, 0), 0);
}

TEST(Path_Finder, StandingObjectsAndThePassClass) {
  // A wall of units of class 7 across a corridor.
  Ascii_Path_Map m({"#######", ".......", "#######"});
  // The corridor is one tile high, so the object with id 31 on its middle tile leaves no way
  // round. It is of class 7 and belongs to player 2, the pair that the later searches name or
  // miss.
  for (int32_t id : {31}) m.add_object(3, 1, {id, 7, 2, 1.0f, 0});
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  KVO_Path_Unit u = land_unit(0.5f, 1.5f);
  KVO_Path path;
  EXPECT_EQ(f.search(0, 1, 6, 1, &u, 0, -1, nullptr, -1, -1, &path, 0), 0) << "blocked by a unit";
  // The list starts with a 5 in it to show that collecting replaces what the vector held instead
  // of adding to it.
  std::vector<int32_t> ids{5};
  f.get_collected_ids(ids);
  EXPECT_TRUE(ids.empty()) << "nothing collected";
  EXPECT_EQ(f.search(0, 1, 6, 1, &u, 0, -1, nullptr, 2, 7, &path, 0), 1) << "class 7 of player 2 may be passed";
  f.get_collected_ids(ids);
  EXPECT_EQ(ids, std::vector<int32_t>{31});
  EXPECT_EQ(f.search(0, 1, 6, 1, &u, 0, -1, nullptr, 3, 7, &path, 0), 0) << "owned by another player";
  // A companion is passed by its id, with no player or class given to the search.
  u.companions = {31};
  EXPECT_EQ(f.search(0, 1, 6, 1, &u, 0, -1, nullptr, -1, -1, &path, 0), 1) << "a companion is walked through";
}

TEST(Path_Finder, ComputerBudgetAndTheCap) {
  // The goal sits in a closed box: every search spends its whole budget.
  std::vector<std::string> rows(60, std::string(60, '.'));
  // Draws the four sides of a box of 5 by 5 tiles in one pass. Its inside stays open, so the goal
  // at 30, 30 is a free cell that can't be reached.
  for (int i = 28; i <= 32; ++i) rows[28][i] = rows[32][i] = rows[i][28] = rows[i][32] = '#';
  Ascii_Path_Map m(rows);
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  KVO_Path_Unit u = land_unit(20.5f, 30.5f);
  KVO_Path path;
  // Start and goal are ten tiles apart, and the player's bound is 10 * effort / 100 plus one: 251,
  // 501 and 751 cells. The extra one is the cell at which the limit is noticed. The computer
  // player's bound stays at 251 whatever the global effort is.
  for (int32_t effort : {2500, 5000, 7500}) {
    Effort_Guard e(effort);
    u.computer_player = true;
    EXPECT_EQ(f.search(20, 30, 30, 30, &u, 0, -1, nullptr, -1, -1, &path, 0), 0);
    EXPECT_LE(f.get_expanded_count(), 251) << effort;
    EXPECT_GE(f.get_expanded_count(), 200) << effort;
    u.computer_player = false;
    f.search(20, 30, 30, 30, &u, 0, -1, nullptr, -1, -1, &path, 0);
    EXPECT_LE(f.get_expanded_count(), 10 * effort / 100 + 1) << effort;
  }
  // A computer's allowance set for its searches holds for them alone.
  u.computer_player = true;
  // An allowance of 15 over ten tiles gives 150 cells, and the count stops at 151.
  f.computer_effort = 15;
  f.search(20, 30, 30, 30, &u, 0, -1, nullptr, -1, -1, &path, 0);
  EXPECT_EQ(f.get_expanded_count(), 151);
  u.computer_player = false;
  f.search(20, 30, 30, 30, &u, 0, -1, nullptr, -1, -1, &path, 0);
  EXPECT_EQ(f.get_expanded_count(), 251) << "the player's own allowance";
  // The same finder goes on to the wide map, so its allowance is set back first.
  f.computer_effort = KVO_Path_Finder::COMPUTER_EFFORT;
  // Without the proportional limit only the cap holds, for computer players too.
  std::vector<std::string> big(255, std::string(255, '.'));
  for (int i = 100; i <= 104; ++i) big[100][i] = big[104][i] = big[i][100] = big[i][104] = '#';
  Ascii_Path_Map wide(big);
  f.set_map(0, 0, &wide);
  Effort_Guard e(-1);
  u.computer_player = true;
  EXPECT_EQ(f.search(10, 10, 102, 102, &u, 0, -1, nullptr, -1, -1, &path, 0), 0);
  EXPECT_EQ(f.get_expanded_count(), KVO_Path_Finder::EXPANSION_CAP + 1);
}

TEST(Path_Finder, VisitMapRefillsEvery32ndSearch) {
  Ascii_Path_Map m(std::vector<std::string>(20, std::string(20, '.')));
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  KVO_Path_Unit u = land_unit(1.5f, 1.5f);
  KVO_Path first, path;
  f.search(1, 1, 17, 12, &u, 0, -1, nullptr, -1, -1, &first, 0);
  EXPECT_EQ(f.get_refill_count(), 1);
  EXPECT_EQ(f.get_generation(), 0);
  // Generations 0, 8, ..., 240: the refill search and 30 more, then the 32nd refills again.
  for (int i = 2; i <= 32; ++i) {
    f.search(1, 1, 17, 12, &u, 0, -1, nullptr, -1, -1, &path, 0);
    EXPECT_EQ(f.get_refill_count(), i < 32 ? 1 : 2) << i;
    ASSERT_EQ(points_of(path).size(), points_of(first).size());
  }
  EXPECT_EQ(f.get_generation(), 0);
}

TEST(Path_Finder, AFullOpenListEndsTheSearchAtTheBestCell) {
  Ascii_Path_Map m(std::vector<std::string>(40, std::string(40, '.')));
  KVO_Path_Finder f;
  f.set_map(0, 0, &m);
  // Room for six entries is far too little for an open map of 40 by 40, so the open list fills
  // early. The search then gives up with 0 but still hands over the path to its best cell, and the
  // cost is the estimate from that cell to the goal, not the cost walked.
  f.set_heap_room(6);
  KVO_Path_Unit u = land_unit(0.5f, 0.5f);
  KVO_Path path;
  float cost = 0;
  EXPECT_EQ(f.search(0, 0, 39, 39, &u, 0, -1, &cost, -1, -1, &path, 0), 0);
  EXPECT_TRUE(f.heap_was_full());
  ASSERT_GE(path.get_count(), 2);
  const KVO_Waypoint end = path.get_waypoint(path.get_count() - 1);
  EXPECT_FLOAT_EQ(cost, static_cast<float>(KVO_Path_Finder::octile(int(end.x), int(end.y), 39, 39)));
}

// ---- against the plain Dijkstra ----------------------------------------------------------

namespace {

// Every leg is straight or an exact diagonal, through open cells, past open corners.
void expect_walkable(const Ascii_Path_Map& m, const KVO_Path& path) {
  for (int32_t i = 1; i < path.get_count(); ++i) {
    const KVO_Waypoint a = path.get_waypoint(i - 1), b = path.get_waypoint(i);
    int32_t x = static_cast<int32_t>(a.x), y = static_cast<int32_t>(a.y);
    const int32_t bx = static_cast<int32_t>(b.x), by = static_cast<int32_t>(b.y);
    const int32_t dx = (bx > x) - (bx < x), dy = (by > y) - (by < y);
    // The walk below repeats one fixed step, so it meets the leg's end only on a straight or exact
    // diagonal leg. From 0, 0 to 3, 1 it would go through 1, 1 and 2, 2 and miss the end, hence
    // the check before the loop.
    ASSERT_TRUE(bx == x || by == y || std::abs(bx - x) == std::abs(by - y)) << "leg " << i;
    while (x != bx || y != by) {
      // Checked before x and y move on, since the two side cells are counted from the cell being
      // left.
      if (dx && dy) {
        ASSERT_TRUE(m.open(x + dx, y) && m.open(x, y + dy)) << "corner cut at " << x << "," << y;
      }
      x += dx, y += dy;
      ASSERT_TRUE(m.open(x, y)) << "closed cell " << x << "," << y;
    }
  }
}

}  // namespace

// One map side per test, so the sides run side by side.
class Path_Finder_Maps : public testing::TestWithParam<int32_t> {};

TEST_P(Path_Finder_Maps, AgreeWithDijkstra) {
  Effort_Guard e(-1);
  KVO_Path_Finder f;
  int checked_reachable = 0, checked_unreachable = 0;
  const int32_t side = GetParam();
  // Each map takes the next seed, and the same number then seeds the choice of its start and goal
  // cells, so a failing map and its pairs come back on the next run.
  uint32_t seed = 11 + uint32_t(side);
  {
    for (Layout layout : {Layout::random, Layout::rooms, Layout::maze, Layout::islands})
      for (int percent : {0, 15, 30, 45}) {
        // The largest maps take two densities: the sanitizer build pays for every cell.
        if (side == 255 && (percent == 0 || percent == 30)) continue;
        Ascii_Path_Map m(testing_support::make_layout(layout, side, percent, ++seed));
        std::vector<int32_t> sizes;
        const std::vector<int32_t> label = testing_support::components(m, sizes);
        f.set_map(0, 0, &m);
        std::srand(seed);
        const int pairs = side == 255 ? 4 : 6;
        for (int k = 0; k < pairs; ++k) {
          int32_t sx, sy, gx, gy;
          do sx = std::rand() % side, sy = std::rand() % side;
          while (!m.open(sx, sy));
          do gx = std::rand() % side, gy = std::rand() % side;
          while (!m.open(gx, gy));
          SCOPED_TRACE(testing::Message() << "side " << side << " layout " << int(layout) << " blocked " << percent
                                          << "% from " << sx << "," << sy << " to " << gx << "," << gy);
          KVO_Path_Unit u = land_unit(sx + 0.5f, sy + 0.5f);
          KVO_Path path;
          float cost = 0;
          const uint8_t r = f.search(sx, sy, gx, gy, &u, 0, -1, &cost, -1, -1, &path, 0);
          const int32_t comp = label[static_cast<size_t>(sy) * side + sx];
          const bool same = comp == label[static_cast<size_t>(gy) * side + gx];
          // A component with fewer cells than the cap can be searched to its end, so there the
          // answer must be exact. In a larger one the cap may stop the search first, and a 0
          // proves nothing; a 1 still has to mean that both cells are connected.
          const bool small = sizes[static_cast<size_t>(comp)] < KVO_Path_Finder::EXPANSION_CAP;
          if (r == 1) {
            EXPECT_TRUE(same);
          }
          if (small) {
            EXPECT_EQ(r == 1, same);
          }
          ASSERT_GE(path.get_count(), 1);
          EXPECT_FLOAT_EQ(path.get_waypoint(0).x, sx + 0.5f);
          EXPECT_FLOAT_EQ(path.get_waypoint(0).y, sy + 0.5f);
          expect_walkable(m, path);
          const KVO_Waypoint end = path.get_waypoint(path.get_count() - 1);
          const int32_t ex = static_cast<int32_t>(end.x), ey = static_cast<int32_t>(end.y);
          if (r == 1) {
            EXPECT_EQ(ex, gx);
            EXPECT_EQ(ey, gy);
            const auto oracle = testing_support::plain_dijkstra(m, sx, sy, gx, gy);
            // The oracle's cost is just a lower bound here, because the search also charges for
            // turns.
            EXPECT_GE(cost, static_cast<float>(oracle.cost[static_cast<size_t>(gy) * side + gx]));
            ++checked_reachable;
          } else if (small) {
            // The end is a reached cell nearest the goal by octile distance.
            int32_t nearest = 1 << 30;
            for (int32_t y = 0; y < side; ++y)
              for (int32_t x = 0; x < side; ++x)
                if (label[static_cast<size_t>(y) * side + x] == comp)
                  nearest = std::min(nearest, KVO_Path_Finder::octile(x, y, gx, gy));
            // Distances are compared instead of cells, since several reached cells can be equally
            // near the goal.
            EXPECT_EQ(KVO_Path_Finder::octile(ex, ey, gx, gy), nearest);
            EXPECT_FLOAT_EQ(cost, static_cast<float>(nearest));
            ++checked_unreachable;
          }
        }
      }
  }
  // Guards against a test that passes without testing: both the reached and the unreached branch
  // must have run often enough on these random maps.
  EXPECT_GT(checked_reachable, 10);
  EXPECT_GT(checked_unreachable, 2);
}

INSTANTIATE_TEST_SUITE_P(Sides, Path_Finder_Maps, testing::Values(64, 128, 255));
