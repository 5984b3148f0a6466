// The geometry under obstruction avoidance.
#include "units/movement/kvo_avoidance_polygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
// Holds an outline as a closed ring of corners with its bounding box, plus a separate list of
// obstacle rectangles, and answers containment, crossing, overlap and axis cast queries.
// segment_intersection underlies first_edge_crossing, which classify_rectangle and
// overlaps_polygon use last, after the cheaper bounds and corner tests. Those two trust the stored
// bounds, which set_rectangle and merge_points refresh but resize does not. cast_to_rect_edge
// reads only the obstacles and cast_to_outline only the corners.
constexpr float EPS = 1e-7f;
bool same_point(KVO_Point2 a, KVO_Point2 b) { return std::fabs(a.x - b.x) < EPS && std::fabs(a.y - b.y) < EPS; }
float distance2(KVO_Point2 a, KVO_Point2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

// A monotone stand-in for the angle of (dx, dy) in degrees, 0 to 360.
float pseudo_angle(float dx, float dy) {
  // Each quadrant spans 90 but is not linear inside: (1, 1) gives 45, (-1, 0) gives 180, (0, -1)
  // gives 270, while (1, 2) gives 60 where the true angle is about 63. Use the result only to
  // order directions.
  const float s = std::fabs(dx) + std::fabs(dy);
  float q = s == 0 ? 0 : dy / s;
  if (dx < 0)
    q = 2 - q;
  else if (dy < 0)
    q = q + 4;
  return q * 90;
}
}  // namespace

// Solves for the fractions t and u along the two segments; both must lie in 0 to 1, with a little
// slack so that touching ends count. For (0,0)-(4,0) and (1,-1)-(1,3), e is 16 and t and u are
// 0.25, giving (1,0). Parallel segments report no hit, even when they overlap.
bool segment_intersection(KVO_Point2 p1, KVO_Point2 p2, KVO_Point2 p3, KVO_Point2 p4, KVO_Point2* out) {
  const float e = (p4.y - p3.y) * (p2.x - p1.x) - (p4.x - p3.x) * (p2.y - p1.y);
  if (std::fabs(e) < EPS) return false;
  const float t = ((p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x)) / e;
  const float u = ((p2.x - p1.x) * (p1.y - p3.y) - (p2.y - p1.y) * (p1.x - p3.x)) / e;
  if (t < -EPS || t > 1.0000001f || u < -EPS || u > 1.0000001f) return false;
  if (out) *out = {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
  return true;
}

// Reserves at least 16 more corners when it must grow, and keeps entries the same length as
// points, with -1 in new slots.
void KVO_Avoidance_Polygon::resize(int32_t n) {
  if (n > static_cast<int32_t>(points.capacity())) {
    points.reserve(points.capacity() + 16 > static_cast<size_t>(n) ? points.capacity() + 16 : static_cast<size_t>(n));
    entries.reserve(points.capacity());
  }
  points.resize(static_cast<size_t>(n));
  entries.resize(static_cast<size_t>(n), -1);
}

// The corners run clockwise from the top right, the same start and direction that merge_points
// produces.
void KVO_Avoidance_Polygon::set_rectangle(KVO_Point2 lo, KVO_Point2 hi) {
  points = {{hi.x, hi.y}, {hi.x, lo.y}, {lo.x, lo.y}, {lo.x, hi.y}};
  entries.assign(4, -1);
  min_x = lo.x, min_y = lo.y, max_x = hi.x, max_y = hi.y;
}

bool KVO_Avoidance_Polygon::contains_point(float x, float y) const {
  const size_t n = points.size();
  if (n == 0) return false;
  bool inside = false;
  for (size_t i = 0, prev = n - 1; i < n; prev = i++) {
    const KVO_Point2 a = points[i], b = points[prev];
    // Counts the edges crossed by a ray towards larger x; an odd count means inside. The half-open
    // y test counts a shared corner once and skips level edges, which would divide by zero below.
    // For a rectangle 0 to 4 by 0 to 2, x = 0 is inside and x = 4 outside.
    if ((a.y > y) != (b.y > y)) {
      const float cx = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
      if (cx > x) inside = !inside;
    }
  }
  return inside;
}

bool KVO_Avoidance_Polygon::first_edge_crossing(bool count_start, KVO_Point2 from, KVO_Point2 to,
                                                KVO_Point2* out_point, int32_t* out_edge) const {
  const int32_t n = count();
  bool found = false;
  float best = FLT_MAX;
  for (int32_t k = 1; k <= n && n >= 2; ++k) {
    const KVO_Point2 a = points[static_cast<size_t>(k - 1)], b = points[static_cast<size_t>(k % n)];
    KVO_Point2 p;
    if (!segment_intersection(from, to, a, b, &p)) continue;
    // Lets a segment that starts on the outline find the next crossing instead of its own start.
    if (!count_start && same_point(p, from)) continue;
    const float d = distance2(p, from);
    if (d < best) {
      best = d;
      found = true;
      if (out_point) *out_point = p;
      // An edge is numbered by the corner it ends at, so the closing edge from the last corner to
      // the first is 0.
      if (out_edge) *out_edge = k % n;
    }
  }
  return found;
}

int KVO_Avoidance_Polygon::classify_rectangle(KVO_Point2 lo, KVO_Point2 hi, int flags[4]) const {
  for (int k = 0; k < 4; ++k) flags[k] = 1;
  if (lo.x > max_x || lo.y > max_y || hi.x < min_x || hi.y < min_y) return 0;
  const KVO_Point2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  int inside = 0;
  for (int k = 0; k < 4; ++k)
    if (contains_point(corners[k].x, corners[k].y)) flags[k] = 0, ++inside;
  if (inside == 4) return 3;
  if (inside > 0) return 2;
  for (const KVO_Point2& p : points)
    if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) return 1;
  // Catches shapes that cross with no corner in each other, such as a rectangle 0 to 10 by 4 to 6
  // over an outline 4 to 6 by 0 to 10.
  for (int k = 0; k < 4; ++k)
    if (first_edge_crossing(true, corners[k], corners[(k + 1) % 4], nullptr, nullptr)) return 1;
  return 0;
}

bool KVO_Avoidance_Polygon::overlaps_polygon(const KVO_Avoidance_Polygon& o) const {
  if (min_x > o.max_x || o.min_x > max_x || min_y > o.max_y || o.min_y > max_y) return false;
  for (const KVO_Point2& p : points)
    if (o.contains_point(p.x, p.y)) return true;
  for (const KVO_Point2& p : o.points)
    if (contains_point(p.x, p.y)) return true;
  const int32_t n = count();
  for (int32_t k = 0; k < n; ++k)
    if (o.first_edge_crossing(true, points[static_cast<size_t>(k)], points[static_cast<size_t>((k + 1) % n)], nullptr,
                              nullptr))
      return true;
  return false;
}

// The id is compared only when unique is set; a repeat is then refused and the earlier record
// stays as it was.
bool KVO_Avoidance_Polygon::add_obstacle_record(const KVO_Obstacle_Record& r, bool unique) {
  if (unique && std::any_of(obstacles.begin(), obstacles.end(), [&](const auto& o) { return o.id == r.id; }))
    return false;
  if (obstacles.capacity() == 0) obstacles.reserve(8);
  if (obstacles.size() == obstacles.capacity()) obstacles.reserve(obstacles.capacity() + 16);
  obstacles.push_back(r);
  return true;
}

// Gift wrapping from the top corner, clockwise; points on a hull edge drop out.
void KVO_Avoidance_Polygon::merge_points(const KVO_Point2* add, int32_t n) {
  // New points that coincide with a corner, or with an earlier new point, add nothing: a
  // repeated point would otherwise come back as a zero-length edge.
  std::vector<KVO_Point2> cand = points;
  for (int32_t i = 0; i < n; ++i)
    if (std::none_of(cand.begin(), cand.end(), [&](KVO_Point2 p) { return same_point(p, add[i]); }))
      cand.push_back(add[i]);
  if (cand.empty()) return;
  // The highest corner, rightmost on a tie, is certain to lie on the hull, so the wrap can start
  // there.
  size_t top = 0;
  for (size_t i = 1; i < cand.size(); ++i)
    if (cand[i].y > cand[top].y || (cand[i].y == cand[top].y && cand[i].x > cand[top].x)) top = i;
  const KVO_Point2 first = cand[top];
  cand[top] = cand.back();
  cand.pop_back();
  std::vector<KVO_Point2> hull{first};
  min_x = max_x = first.x, min_y = max_y = first.y;
  float offset = 0;
  KVO_Point2 cur = first;
  while (!cand.empty()) {
    // The offset turns angles so that going straight on reads 360, the maximum, and the largest
    // value is the slightest clockwise turn. After an edge heading 270 the offset is 90: heading
    // 180 reads 270, and heading 315 wraps to 45.
    const auto relative = [&](KVO_Point2 p) {
      float a = pseudo_angle(p.x - cur.x, p.y - cur.y) + offset;
      if (a > 360) a -= 360;
      return a;
    };
    size_t best = 0;
    float best_angle = -1, best_d = -1;
    for (size_t i = 0; i < cand.size(); ++i) {
      const float a = relative(cand[i]), d = distance2(cand[i], cur);
      if (a > best_angle || (a == best_angle && d > best_d)) best = i, best_angle = a, best_d = d;
    }
    // From the second hull corner on, the start competes as well, and the hull closes when it
    // beats every remaining candidate.
    if (hull.size() >= 2) {
      const float a = relative(first), d = distance2(first, cur);
      if (a > best_angle || (a == best_angle && d > best_d)) break;
    }
    cur = cand[best];
    offset = 360 - pseudo_angle(cur.x - hull.back().x, cur.y - hull.back().y);
    hull.push_back(cur);
    min_x = std::min(min_x, cur.x), max_x = std::max(max_x, cur.x);
    min_y = std::min(min_y, cur.y), max_y = std::max(max_y, cur.y);
    cand[best] = cand.back();
    cand.pop_back();
  }
  points = std::move(hull);
  // The corners are renumbered, so the old entries no longer match and are reset.
  entries.assign(points.size(), -1);
}

bool KVO_Avoidance_Polygon::cast_to_rect_edge(int direction, KVO_Point2 p, int32_t own_rect, KVO_Point2* out_point,
                                              int32_t* out_rect, int32_t* out_tag) const {
  const bool along_y = direction < 2;
  const bool negative = direction == 0 || direction == 2;
  const float pa = along_y ? p.y : p.x;  // coordinate along the cast
  const float pc = along_y ? p.x : p.y;  // across it
  float best = FLT_MAX;
  bool found = false;
  for (size_t i = 0; i < obstacles.size(); ++i) {
    const KVO_Obstacle_Record& r = obstacles[i];
    const float lo_c = along_y ? r.min_x : r.min_y, hi_c = along_y ? r.max_x : r.max_y;
    if (pc < lo_c || pc > hi_c) continue;
    const float lo = along_y ? r.min_y : r.min_x, hi = along_y ? r.max_y : r.max_x;
    // The rectangle that p belongs to must not return the edge p stands on. Casting to smaller y
    // from 5, an own rectangle spanning 2 to 5 gives 2, while another one spanning 1 to 5 gives 5
    // at distance 0.
    const bool own = static_cast<int32_t>(i) == own_rect;
    float hit;
    int32_t tag;
    // Tags: the max edge of the cast axis is 0 (y) or 1 (x), the min edge 2 (y) or 3 (x).
    const int32_t max_tag = along_y ? 0 : 1, min_tag = along_y ? 2 : 3;
    if (negative) {
      if (own ? hi < pa : hi <= pa) hit = hi, tag = max_tag;
      else if (lo <= pa && pa <= hi) hit = lo, tag = min_tag;
      else continue;
    } else {
      if (own ? lo > pa : lo >= pa) hit = lo, tag = min_tag;
      else if (lo <= pa && pa <= hi) hit = hi, tag = max_tag;
      else continue;
    }
    const float d = std::fabs(hit - pa);
    if (d < best) {
      best = d;
      found = true;
      if (out_point) *out_point = along_y ? KVO_Point2{p.x, hit} : KVO_Point2{hit, p.y};
      // This is the index in obstacles, not the record's id.
      if (out_rect) *out_rect = static_cast<int32_t>(i);
      if (out_tag) *out_tag = tag;
    }
  }
  return found;
}

bool KVO_Avoidance_Polygon::cast_to_outline(int direction, KVO_Point2 p, KVO_Point2* out_point,
                                            int32_t* out_edge) const {
  const bool along_y = direction < 2;
  const bool negative = direction == 0 || direction == 2;
  const float pa = along_y ? p.y : p.x, pc = along_y ? p.x : p.y;
  const int32_t n = count();
  float best = FLT_MAX;
  bool found = false;
  for (int32_t k = 1; k <= n && n >= 2; ++k) {
    const KVO_Point2 a = points[static_cast<size_t>(k - 1)], b = points[static_cast<size_t>(k % n)];
    const float ac = along_y ? a.x : a.y, bc = along_y ? b.x : b.y;
    const float aa = along_y ? a.y : a.x, ba = along_y ? b.y : b.x;
    if (pc < std::min(ac, bc) || pc > std::max(ac, bc)) continue;
    float hit;
    if (std::fabs(bc - ac) < EPS) {
      // An edge along the cast: its nearer end, clamped to the point.
      hit = std::fabs(aa - pa) < std::fabs(ba - pa) ? aa : ba;
      if (negative ? hit > pa : hit < pa) hit = pa;
    } else {
      // Interpolates along the edge: for (0,0)-(4,2) and a cast along y at x = 1, the hit is y =
      // 0.5.
      hit = aa + (ba - aa) * (pc - ac) / (bc - ac);
    }
    if (negative ? hit > pa : hit < pa) continue;
    const float d = std::fabs(hit - pa);
    if (d < best) {
      best = d;
      found = true;
      if (out_point) *out_point = along_y ? KVO_Point2{p.x, hit} : KVO_Point2{hit, p.y};
      if (out_edge) *out_edge = k % n;
    }
  }
  return found;
}
