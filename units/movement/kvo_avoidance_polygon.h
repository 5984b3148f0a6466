// Convex obstacle polygons of the obstruction avoidance, in float tile coordinates (x to
// the right, y up): hull merging by gift wrapping, point-in-polygon, segment crossings,
// rectangle and polygon overlap, and axis casts to obstacle edges. Tolerances are absolute.
#pragma once

#include <cstdint>
#include <vector>

struct KVO_Point2 {
  float x = 0, y = 0;
};

// An obstacle the polygon holds: its box (grown by the unit's radius) and the object id or
// tile key it stands for.
struct KVO_Obstacle_Record {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  int32_t id = -1;
};

// True and the point when the segments p1-p2 and p3-p4 meet (parameters within 1e-7 of
// the ends count).
bool segment_intersection(KVO_Point2 p1, KVO_Point2 p2, KVO_Point2 p3, KVO_Point2 p4, KVO_Point2* out);

// Axis directions of the casts: 0 toward -y, 1 toward +y, 2 toward -x, 3 toward +x.
// Edge tags of a rectangle hit: 0 its max y edge, 1 max x, 2 min y, 3 min x.
class KVO_Avoidance_Polygon {
 public:
  void set_rectangle(KVO_Point2 min_corner, KVO_Point2 max_corner);
  // 0 apart, 1 overlapping with no rectangle corner inside, 2 some corners inside, 3 all.
  // corner_flags[k]: 0 inside, 1 not; corners (min, min), (max, min), (max, max), (min, max).
  int classify_rectangle(KVO_Point2 min_corner, KVO_Point2 max_corner, int corner_flags[4]) const;
  bool overlaps_polygon(const KVO_Avoidance_Polygon& other) const;
  bool add_obstacle_record(const KVO_Obstacle_Record& record, bool unique);
  void merge_points(const KVO_Point2* points, int32_t n);
  bool contains_point(float x, float y) const;
  // The crossing nearest to `from`; edge k runs from corner k - 1 to k, the closing edge is 0.
  bool first_edge_crossing(bool count_start, KVO_Point2 from, KVO_Point2 to, KVO_Point2* out_point,
                           int32_t* out_edge) const;
  void resize(int32_t n);
  bool cast_to_rect_edge(int direction, KVO_Point2 point, int32_t own_rect, KVO_Point2* out_point, int32_t* out_rect,
                         int32_t* out_tag) const;
  bool cast_to_outline(int direction, KVO_Point2 point, KVO_Point2* out_point, int32_t* out_edge) const;

  int32_t count() const { return static_cast<int32_t>(points.size()); }

  std::vector<KVO_Point2> points;   // hull order
  std::vector<int32_t> entries;     // per corner: -1, or the escape route entering there
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  std::vector<KVO_Obstacle_Record> obstacles;
};
