// The avoidance geometry: the worked hull, the edge rules, and random cases against Shapely.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "units/movement/kvo_avoidance_polygon.h"

using Polygon = KVO_Avoidance_Polygon;

// Corners are compared with exact equality and in a fixed sequence, so this pins the hull's order
// as well as its shape.
TEST(Avoidance_Polygon, MergingIntoASquareGivesTheHexagon) {
  Polygon p;
  p.set_rectangle({0, 0}, {2, 2});
  const KVO_Point2 add[] = {{3, 1}, {3, 3}, {1, 3}};
  p.merge_points(add, 3);
  // The order starts at the largest x, ties going to the larger y, and runs down that side first.
  // The square's corner (2, 2) is missing because it now lies inside the hull.
  const std::vector<std::pair<float, float>> want = {{3, 3}, {3, 1}, {2, 0}, {0, 0}, {0, 2}, {1, 3}};
  // This must be an ASSERT: the loop below indexes points up to 5, and a shorter hull would be
  // read past its end.
  ASSERT_EQ(p.count(), 6);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(p.points[i].x, want[i].first) << i;
    EXPECT_EQ(p.points[i].y, want[i].second) << i;
  }
  // The bounds cover old and new points alike: 0 comes from the square, 3 from the merged points.
  EXPECT_EQ(p.min_x, 0);
  EXPECT_EQ(p.max_y, 3);
  // A point on an existing corner changes nothing; one on an edge drops out.
  const KVO_Point2 same[] = {{3, 3}, {3, 2}};
  p.merge_points(same, 2);
  EXPECT_EQ(p.count(), 6);
  // A point given twice is one corner.
  Polygon t;
  const KVO_Point2 twice[] = {{0, 0}, {2, 2}, {2, 2}, {2, 0}};
  t.merge_points(twice, 4);
  EXPECT_EQ(t.count(), 3);
}

TEST(Avoidance_Polygon, EdgeRules) {
  Polygon sq;
  sq.set_rectangle({0, 0}, {2, 2});
  EXPECT_TRUE(sq.contains_point(1, 1));
  EXPECT_FALSE(sq.contains_point(3, 1));
  // A ray through a corner's height counts the half-open edges once.
  Polygon diamond;
  // Corners (0, 1) and (2, 1) both lie at the height tested. From (1, 1) a ray meets one of them;
  // counting both of its edges, or neither, would give an even number and call the centre outside.
  const KVO_Point2 d[] = {{0, 1}, {1, 2}, {2, 1}, {1, 0}};
  diamond.merge_points(d, 4);
  EXPECT_TRUE(diamond.contains_point(1, 1));
  EXPECT_FALSE(diamond.contains_point(-1, 1));
  EXPECT_FALSE(Polygon().contains_point(0, 0));
  // Touching ends meet.
  KVO_Point2 at;
  EXPECT_TRUE(segment_intersection({0, 0}, {1, 1}, {1, 1}, {2, 0}, &at));
  EXPECT_FLOAT_EQ(at.x, 1);
  EXPECT_FALSE(segment_intersection({0, 0}, {1, 0}, {0, 1}, {1, 1}, nullptr)) << "parallel";
  // First crossing from outside, and the start itself left out unless asked.
  int32_t edge = -1;
  // The four directions tried here fix the edge numbers: 0 is y = 2, 1 is x = 2, 2 is y = 0 and 3
  // is x = 0.
  ASSERT_TRUE(sq.first_edge_crossing(false, {-1, 1}, {3, 1}, &at, &edge));
  EXPECT_FLOAT_EQ(at.x, 0);
  EXPECT_EQ(edge, 3);
  ASSERT_TRUE(sq.first_edge_crossing(false, {0, 1}, {3, 1}, &at, &edge));
  EXPECT_FLOAT_EQ(at.x, 2);
  EXPECT_EQ(edge, 1);
  ASSERT_TRUE(sq.first_edge_crossing(false, {1, -1}, {1, 3}, &at, &edge));
  EXPECT_EQ(edge, 2);
  ASSERT_TRUE(sq.first_edge_crossing(false, {1, 3}, {1, -1}, &at, &edge));
  EXPECT_EQ(edge, 0) << "the closing edge";
  // Rectangle classes.
  int flags[4];
  // The result is 0 for apart, 3 for all four corners inside, 2 for only some of them, and 1 for
  // an overlap with no rectangle corner inside.
  EXPECT_EQ(sq.classify_rectangle({3, 3}, {4, 4}, flags), 0);
  EXPECT_EQ(sq.classify_rectangle({0.5f, 0.5f}, {1, 1}, flags), 3);
  EXPECT_EQ(sq.classify_rectangle({1, 1}, {3, 3}, flags), 2);
  EXPECT_EQ(flags[0], 0);
  // Of the rectangle's corners only (1, 1) is in the square, so slot 2 stands for the minimum
  // corner and slot 0 for the maximum one.
  EXPECT_EQ(flags[2], 1);
  EXPECT_EQ(sq.classify_rectangle({-1, 0.5f}, {3, 1.5f}, flags), 1) << "crossing, no corner inside";
  EXPECT_EQ(sq.classify_rectangle({-1, -1}, {3, 3}, flags), 1) << "holding the polygon";
  Polygon other;
  other.set_rectangle({1.5f, 1.5f}, {5, 5});
  EXPECT_TRUE(sq.overlaps_polygon(other));
  // The y ranges still overlap; the gap from x = 2 to 2.5 alone keeps the two apart.
  other.set_rectangle({2.5f, 0}, {5, 5});
  EXPECT_FALSE(sq.overlaps_polygon(other));
  // Obstacle lists refuse a repeated id when asked.
  EXPECT_TRUE(sq.add_obstacle_record({0, 0, 1, 1, 7}, true));
  EXPECT_FALSE(sq.add_obstacle_record({0, 0, 1, 1, 7}, true));
  EXPECT_TRUE(sq.add_obstacle_record({0, 0, 1, 1, 7}, false));
}

TEST(Avoidance_Polygon, AxisCasts) {
  Polygon p;
  p.set_rectangle({0, 0}, {10, 10});
  p.add_obstacle_record({2, 2, 4, 4, 1}, false);
  p.add_obstacle_record({2, 6, 4, 8, 2}, false);
  KVO_Point2 at;
  int32_t rect = -1, tag = -1;
  // Directions 0 and 1 run to lower and higher y, 2 and 3 to lower and higher x. The tag names the
  // side hit, numbered like the square's edges above: 0 is the maximum y side.
  ASSERT_TRUE(p.cast_to_rect_edge(0, {3, 5}, -1, &at, &rect, &tag));
  EXPECT_EQ(rect, 0);
  EXPECT_FLOAT_EQ(at.y, 4);
  EXPECT_EQ(tag, 0);
  ASSERT_TRUE(p.cast_to_rect_edge(1, {3, 5}, -1, &at, &rect, &tag));
  EXPECT_EQ(rect, 1);
  EXPECT_FLOAT_EQ(at.y, 6);
  EXPECT_EQ(tag, 2);
  // From inside a rectangle the cast meets its own far edge.
  ASSERT_TRUE(p.cast_to_rect_edge(2, {3, 3}, 0, &at, &rect, &tag));
  EXPECT_FLOAT_EQ(at.x, 2);
  EXPECT_EQ(tag, 3);
  // Both rectangles end at x = 4, so nothing lies ahead; the outline cast below, from the same
  // point, still reaches x = 10.
  EXPECT_FALSE(p.cast_to_rect_edge(3, {5, 5}, -1, &at, &rect, &tag));
  int32_t edge = -1;
  ASSERT_TRUE(p.cast_to_outline(3, {5, 5}, &at, &edge));
  EXPECT_FLOAT_EQ(at.x, 10);
  ASSERT_TRUE(p.cast_to_outline(0, {5, 5}, &at, &edge));
  EXPECT_FLOAT_EQ(at.y, 0);
}

TEST(Avoidance_Polygon, RandomCasesAgreeWithShapely) {
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/geometry.txt";
  std::ofstream out(path);
  // Nine significant digits bring a float back exactly, so the script judges the same coordinates
  // the polygon used.
  out.precision(9);
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> coord(-5, 5);
  std::uniform_int_distribution<int> grid(-4, 4);
  for (int c = 0; c < 300; ++c) {
    Polygon p;
    std::vector<KVO_Point2> pts;
    const int n = 3 + int(rng() % 10);
    // Half the cases on a coarse grid, where ties and collinear points are common.
    for (int i = 0; i < n; ++i)
      pts.push_back(c % 2 ? KVO_Point2{coord(rng), coord(rng)} : KVO_Point2{float(grid(rng)), float(grid(rng))});
    if (c % 3 == 0) {
      p.set_rectangle({-1, -1}, {1, 1});
      pts.insert(pts.begin(), {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}});
      // The rectangle's corners are already in the polygon, so only the n points after them are
      // merged; the list written out needs all of them.
      p.merge_points(pts.data() + 4, n);
    } else {
      p.merge_points(pts.data(), n);
    }
    // An H line holds the input points, then the hull after the bar. The Q and R lines that follow
    // refer to this hull.
    out << "H " << pts.size();
    for (const auto& q : pts) out << " " << q.x << " " << q.y;
    out << " | " << p.count();
    for (const auto& q : p.points) out << " " << q.x << " " << q.y;
    out << "\n";
    for (int k = 0; k < 10; ++k) {
      const float x = coord(rng), y = coord(rng);
      out << "Q " << x << " " << y << " " << p.contains_point(x, y) << "\n";
      float x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
      // The rectangle is passed as minimum then maximum corner, so the random ends are sorted
      // first.
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      int flags[4];
      out << "R " << x0 << " " << y0 << " " << x1 << " " << y1 << " " << p.classify_rectangle({x0, y0}, {x1, y1}, flags)
          << "\n";
    }
    const KVO_Point2 a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)}, s{coord(rng), coord(rng)},
        e{coord(rng), coord(rng)};
    out << "S " << a.x << " " << a.y << " " << b.x << " " << b.y << " " << s.x << " " << s.y << " " << e.x << " "
        << e.y << " " << segment_intersection(a, b, s, e, nullptr) << "\n";
  }
  // Closing flushes the buffer; without it the script could read a file that lacks its last lines.
  out.close();
  std::string report;
  const int rc = testing_support::run_python_oracle("units/tests/oracles/hull_shapely.py", path, dir.str(), report);
  EXPECT_EQ(rc, 0) << report;
}
