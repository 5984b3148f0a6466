// Obstruction queries: is a segment, box or point obstructed, and which entries does it
// meet. The query geometry and state live in the index, so queries must not nest.
#include <algorithm>

#include "objects/kvo_static_object.h"
#include "world/kvo_obstruction_index.h"

namespace {

// Answers obstruction queries against a grid of buckets at several levels of coarseness. A query
// starts in begin_query, which stores the segment, its box, the margin and the filters in the
// index; walk_buckets then hands each non-empty bucket under the grown box to a visitor. Entries
// pass a cheap filter first and only then the exact segment tests. is_obstructed stops at the
// first obstruction, while collect gathers entries until the output is full. Areas beyond the map
// edge obstruct too, and collect reports them through reusable border entries.
int32_t clamp_trunc(float v, int32_t lo, int32_t hi) {
  // The negated comparison is also true for NaN, so NaN ends up at lo and never reaches the cast.
  if (!(v >= static_cast<float>(lo))) return lo;
  if (v >= static_cast<float>(hi)) return hi;
  return static_cast<int32_t>(v);
}

// Gives the low cell of a range, with a value exactly on a boundary going to the cell before it:
// 8.0 becomes 7.999999 and yields 7, while 8.5 yields 8. The subtraction is done in double because
// a float near 100 cannot hold a step of a millionth.
int32_t clamp_low(float v, int32_t hi) {
  const double d = static_cast<double>(v) - 0.000001;
  if (!(d >= 0)) return 0;
  if (d >= hi) return hi;
  return static_cast<int32_t>(d);
}

bool inside(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

}  // namespace

// Tells on which side of the line from point 0 to point 1 point 2 lies, as 1 or -1. Collinear
// points are told apart as well, so that a product of two results tests a whole segment. On the
// line from (0,0) to (4,0), the point (-1,0) gives -1, (2,0) gives 0 and (6,0) gives 1.
int obstruction_orientation(double x0, double y0, double x1, double y1, double x2, double y2) {
  // Products of floats are exact in double.
  const double d1x = x1 - x0, d1y = y1 - y0, d2x = x2 - x0, d2y = y2 - y0;
  const double a = d1x * d2y, b = d1y * d2x;
  if (a > b) return 1;
  if (a < b) return -1;
  if (d1x * d2x < 0 || d1y * d2y < 0) return -1;
  if (d2x * d2x + d2y * d2y > d1x * d1x + d1y * d1y) return 1;
  return 0;
}

// Keeps the caller's pointer rather than a copy, so the array must outlive the queries that use
// it. A null or empty list switches the filter off.
void KVO_Obstruction_Index::set_ignore_list(uint8_t on, const int32_t* ids, int32_t count) {
  ignore_on = on && ids && count > 0;
  ignore_ids = ignore_on ? ids : nullptr;
  ignore_count = ignore_on ? count : 0;
}

// Both the buffer and the counter stay the caller's and are written during later queries. The
// counter is reset by begin_query, and only if that query records.
void KVO_Obstruction_Index::set_hit_buffer(KVO_Obstruction_Hit* hits, int32_t* count, int32_t capacity) {
  hit_buffer = hits;
  hit_count = count;
  hit_capacity = capacity;
}

void KVO_Obstruction_Index::set_margin(uint8_t on, float m) {
  margin_on = on != 0;
  margin = m;
}

uint8_t KVO_Obstruction_Index::get_margin(float& m) const {
  m = margin_on ? margin : 0;
  return margin_on ? 1 : 0;
}

// Sets up all state the later steps read and returns true if the grown box leaves the map. A box
// that ends exactly on the map edge is still inside. Point queries ignore x1 and y1.
bool KVO_Obstruction_Index::begin_query(float x0, float y0, float x1, float y1, int32_t flags, int32_t player) {
  passing_player = player;
  listed_only = (flags & query_listed_only) != 0;
  recording = (flags & query_record) && hit_buffer && hit_count && hit_capacity > 0;
  if (recording) *hit_count = 0;
  sx = x0, sy = y0;
  if (flags & query_point) {
    ex = x0, ey = y0;
  } else {
    ex = x1, ey = y1;
  }
  // The plain box is kept beside the grown one: passes_filter widens the entries instead, so the
  // margin must not already be in this box.
  qx0 = std::min(sx, ex), qx1 = std::max(sx, ex);
  qy0 = std::min(sy, ey), qy1 = std::max(sy, ey);
  query_margin = margin_on ? margin : 0;
  gx0 = qx0 - query_margin, gy0 = qy0 - query_margin;
  gx1 = qx1 + query_margin, gy1 = qy1 + query_margin;
  return gx0 < 0 || gy0 < 0 || gx1 > width_f || gy1 > height_f;
}

template <typename Visit>
bool KVO_Obstruction_Index::walk_buckets(Visit visit) {
  if (buckets.empty()) return false;
  // The low corner is taken as entries take their high one (less a millionth), so that an
  // entry whose edge the box only touches on a cell boundary is still visited.
  const int32_t X0 = clamp_low(gx0, width), X1 = clamp_trunc(gx1, 0, width);
  const int32_t Y0 = clamp_low(gy0, height), Y1 = clamp_trunc(gy1, 0, height);
  // The first loop visits a single cell per level up to L, so it relies on level_of picking a
  // level where one cell holds the whole box.
  const int32_t L = level_of(X0, Y0, X1, Y1);
  // The cell of each coarser level that holds the box's corner...
  for (int32_t k = L; k >= 0; --k) {
    const int32_t b = bucket_of(k, X0, Y0);
    if (!buckets[b].entries.empty() && visit(b)) return true;
  }
  // ...then every finer cell under the box, row by row.
  for (int32_t k = L + 1; k < level_count; ++k) {
    const Level& l = levels[k];
    for (int32_t cy = Y0 >> l.shift; cy <= Y1 >> l.shift; ++cy)
      for (int32_t cx = X0 >> l.shift; cx <= X1 >> l.shift; ++cx) {
        // A level stores its cells row by row with 2^k cells in a row: at k = 3, the cell in
        // column 5 of row 2 is l.first + 21.
        const int32_t b = l.first + cy * (1 << k) + cx;
        if (!buckets[b].entries.empty() && visit(b)) return true;
      }
  }
  return false;
}

// Runs the cheap rejections before any exact test. The listed ids restrict moving entries only, so
// entries that do not move pass that step, while a null list rejects every moving one.
bool KVO_Obstruction_Index::passes_filter(const KVO_Obstruction_Entry* e, const int32_t* listed,
                                          int32_t listed_count) const {
  if (!(e->flags & entry_active)) return false;
  if (listed_only && (e->flags & entry_moving)) {
    if (!listed || std::find(listed, listed + std::max(listed_count, 0), e->id) == listed + std::max(listed_count, 0))
      return false;
  }
  const float m = query_margin;
  // Strict comparisons let boxes that merely touch pass. With a margin of 0.5, an entry ending at
  // x = 5 still passes for a query starting at x = 5.5.
  if (qx0 > e->box(2) + m || qx1 < e->box(0) - m || qy0 > e->box(3) + m || qy1 < e->box(1) - m) return false;
  if (ignore_on && std::find(ignore_ids, ignore_ids + ignore_count, e->id) != ignore_ids + ignore_count) return false;
  if (passing_player != no_passing_player && e->object && e->object->is_passable_for(passing_player)) return false;
  return true;
}

// Two segments meet if the ends of each lie on different sides of the other, or on it. The
// collinear results make this hold on one line too: for (0,0)-(4,0), the segment (5,0)-(7,0) gives
// 1 * 1 and misses, while (-1,0)-(6,0) gives -1 * 1 and meets.
bool KVO_Obstruction_Index::segment_crosses(float ax, float ay, float bx, float by, KVO_Obstruction_Entry* entry) {
  const bool cross =
      obstruction_orientation(sx, sy, ex, ey, ax, ay) * obstruction_orientation(sx, sy, ex, ey, bx, by) <= 0 &&
      obstruction_orientation(ax, ay, bx, by, ex, ey) * obstruction_orientation(ax, ay, bx, by, sx, sy) <= 0;
  if (cross && recording) {
    const double den = (static_cast<double>(ex) - sx) * (static_cast<double>(by) - ay) -
                       (static_cast<double>(ey) - sy) * (static_cast<double>(bx) - ax);
    float px, py;
    if (den != 0) {
      // t is the fraction of the way along the query segment. From (0,0) to (4,0) against
      // (2,-1)-(2,1), den is 8 and t is 4 / 8, so the hit is at (2,0).
      const double t = ((static_cast<double>(sy) - ay) * (static_cast<double>(bx) - ax) -
                        (static_cast<double>(sx) - ax) * (static_cast<double>(by) - ay)) /
                       den;
      px = static_cast<float>(sx + t * (static_cast<double>(ex) - sx));
      py = static_cast<float>(sy + t * (static_cast<double>(ey) - sy));
    } else {
      // Collinear overlap: the first end point that lies on both segments.
      const float cand[4][2] = {{sx, sy}, {ax, ay}, {bx, by}, {ex, ey}};
      px = sx, py = sy;
      for (const auto& c : cand)
        if (inside(c[0], c[1], std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)) &&
            inside(c[0], c[1], qx0, qy0, qx1, qy1)) {
          px = c[0], py = c[1];
          break;
        }
    }
    add_hit(entry, px, py);
  }
  return cross;
}

bool KVO_Obstruction_Index::segment_crosses_entry(KVO_Obstruction_Entry* e) {
  return segment_crosses(e->geometry[0], e->geometry[1], e->geometry[2], e->geometry[3], e);
}

namespace {
struct Grown_Box {
  float x0, y0, x1, y1;
};
Grown_Box grown(const KVO_Obstruction_Entry* e, float m) {
  return {e->box(0) - m, e->box(1) - m, e->box(2) + m, e->box(3) + m};
}
}  // namespace

// Stops at the first edge crossed, which is enough for a yes or no answer. The end point test
// catches a segment that lies wholly inside and crosses no edge.
bool KVO_Obstruction_Index::segment_blocked_by_rect(KVO_Obstruction_Entry* e) {
  const Grown_Box r = grown(e, query_margin);
  if (segment_crosses(r.x0, r.y0, r.x1, r.y0, e) || segment_crosses(r.x1, r.y0, r.x1, r.y1, e) ||
      segment_crosses(r.x1, r.y1, r.x0, r.y1, e) || segment_crosses(r.x0, r.y1, r.x0, r.y0, e))
    return true;
  return inside(sx, sy, r.x0, r.y0, r.x1, r.y1) || inside(ex, ey, r.x0, r.y0, r.x1, r.y1);
}

// Segment tests treat circles as their bounding squares.
bool KVO_Obstruction_Index::segment_blocked_by_circle(KVO_Obstruction_Entry* e) { return segment_blocked_by_rect(e); }

// Differs from segment_blocked_by_rect in what it records. A segment through a corner meets two
// edges and can record that point twice, and one wholly inside returns true without recording a
// hit.
bool KVO_Obstruction_Index::segment_meets_rect(KVO_Obstruction_Entry* e) {
  const Grown_Box r = grown(e, query_margin);
  // Every edge is tested, so that each crossing is recorded.
  bool any = segment_crosses(r.x0, r.y0, r.x1, r.y0, e);
  any |= segment_crosses(r.x1, r.y0, r.x1, r.y1, e);
  any |= segment_crosses(r.x1, r.y1, r.x0, r.y1, e);
  any |= segment_crosses(r.x0, r.y1, r.x0, r.y0, e);
  if (any) return true;
  return inside(sx, sy, r.x0, r.y0, r.x1, r.y1) || inside(ex, ey, r.x0, r.y0, r.x1, r.y1);
}

bool KVO_Obstruction_Index::segment_meets_circle(KVO_Obstruction_Entry* e) { return segment_meets_rect(e); }

// Once the buffer is full further hits are dropped, but segment_crosses still reports the
// crossing, so the entry is collected all the same.
bool KVO_Obstruction_Index::add_hit(KVO_Obstruction_Entry* e, float x, float y) {
  if (!hit_buffer || !hit_count || *hit_count >= hit_capacity) return false;
  hit_buffer[*hit_count] = {e, e->id, x, y};
  ++*hit_count;
  return true;
}

bool KVO_Obstruction_Index::collect_in_bucket(int32_t bucket, int32_t, int32_t& count, KVO_Obstruction_Entry** out,
                                              int32_t capacity, const int32_t* listed, int32_t listed_count) {
  if (count >= capacity) return false;
  for (KVO_Obstruction_Entry* e : buckets[bucket].entries) {
    if (!passes_filter(e, listed, listed_count)) continue;
    bool hit;
    // Only shape types 2, 3 and 5 have a segment test; entries of other types are left out here,
    // though a point query collects them by their box.
    if (e->shape_type == 2 || e->shape_type == 3)
      hit = segment_meets_rect(e);
    else if (e->shape_type == 5)
      hit = segment_meets_circle(e);
    else
      continue;
    if (!hit) continue;
    out[count++] = e;
    if (count >= capacity) break;
  }
  return true;
}

// A point needs no exact test: passes_filter has already placed it within the entry's grown box.
bool KVO_Obstruction_Index::collect_point_in_bucket(int32_t bucket, int32_t, int32_t& count,
                                                    KVO_Obstruction_Entry** out, int32_t capacity,
                                                    const int32_t* listed, int32_t listed_count) {
  if (count >= capacity) return false;
  for (KVO_Obstruction_Entry* e : buckets[bucket].entries) {
    if (!passes_filter(e, listed, listed_count)) continue;
    out[count++] = e;
    if (count >= capacity) break;
  }
  return true;
}

bool KVO_Obstruction_Index::bucket_obstructs(int32_t bucket, int32_t, const int32_t* listed, int32_t listed_count,
                                             uint8_t box_only) {
  for (KVO_Obstruction_Entry* e : buckets[bucket].entries) {
    if (!passes_filter(e, listed, listed_count)) continue;
    if (box_only) return true;
    if ((e->shape_type == 2 || e->shape_type == 3) && segment_blocked_by_rect(e)) return true;
    if (e->shape_type == 5 && segment_blocked_by_circle(e)) return true;
  }
  return false;
}

bool KVO_Obstruction_Index::is_obstructed(float x0, float y0, float x1, float y1, int32_t flags, int32_t player,
                                          const int32_t* listed, int32_t listed_count) {
  if (!set_up) return false;
  // Leaving the map counts as obstructed, so no bucket is walked in that case.
  if (begin_query(x0, y0, x1, y1, flags, player)) return true;
  const uint8_t box_only = (flags & query_point) ? 1 : 0;
  return walk_buckets([&](int32_t b) { return bucket_obstructs(b, flags, listed, listed_count, box_only); });
}

// The result says whether the output filled up, not whether anything was found; callers read count
// for that. Border entries are added before the buckets are walked and so take the first slots.
bool KVO_Obstruction_Index::collect(float x0, float y0, float x1, float y1, int32_t flags, int32_t& count,
                                    KVO_Obstruction_Entry** out, int32_t capacity, int32_t player,
                                    const int32_t* listed, int32_t listed_count) {
  count = 0;
  if (!set_up || !out) return false;
  if (begin_query(x0, y0, x1, y1, flags, player)) {
    add_border_entries(gx0, gy0, gx1, gy1, count, out, capacity);
    if (count >= capacity) return true;
  }
  const bool point = (flags & query_point) != 0;
  return walk_buckets([&](int32_t b) {
    if (point)
      collect_point_in_bucket(b, flags, count, out, capacity, listed, listed_count);
    else
      collect_in_bucket(b, flags, count, out, capacity, listed, listed_count);
    return count >= capacity;
  });
}

// Handles the sides in the order low x, low y, high x, high y, and stops once out is full. For a
// box from (-2,1) to (6,5), side 0 has t = 2 / 8 and its entry is placed at (0,2).
void KVO_Obstruction_Index::add_border_entries(float x0, float y0, float x1, float y1, int32_t& count,
                                               KVO_Obstruction_Entry** out, int32_t capacity) {
  const float dx = x1 - x0, dy = y1 - y0;
  // Each side's crossing point of the box's diagonal; a box with no extent across that side
  // has none, and its corner on that side stands in.
  auto put = [&](int side, float px, float py) {
    if (count >= capacity) return false;
    out[count++] = make_border_entry(border_entries[side], px, py);
    return count >= capacity;
  };
  auto at = [&](int side, float t) { return put(side, x0 + t * dx, y0 + t * dy); };
  if (x0 < 0 && (dx != 0 ? at(0, -x0 / dx) : put(0, x0, y0))) return;
  if (y0 < 0 && (dy != 0 ? at(1, -y0 / dy) : put(1, x0, y0))) return;
  if (x1 > width_f && (dx != 0 ? at(2, (width_f - x0) / dx) : put(2, x1, y0))) return;
  if (y1 > height_f) {
    if (dy != 0)
      at(3, (height_f - y0) / dy);
    else
      put(3, x0, y1);
  }
}

// Rewrites the given entry in place as a unit square at the truncated point. The same entry serves
// its side in every query, so a pointer collected earlier shows new contents after the next query
// that crosses that side.
KVO_Obstruction_Entry* KVO_Obstruction_Index::make_border_entry(KVO_Obstruction_Entry* e, float x, float y) {
  if (!e) return nullptr;
  const int32_t column = clamp_trunc(x, -1000000, 1000000), row = clamp_trunc(y, -1000000, 1000000);
  const float c = static_cast<float>(column), r = static_cast<float>(row);
  e->geometry = {c, r, c + 1, r + 1, 0, 0, 0, 0};
  // Ids carry column and row in one byte each.
  e->id = border_entry_id_base + ((column & 0xFF) << 8) + (row & 0xFF);
  e->flags = entry_active;
  e->object = nullptr;
  e->next = nullptr;
  e->refile = 0;
  e->temporary = border_marker;
  e->shape_type = 3;
  e->kind = 2;
  e->selectors = {0, 1, 2, 3};
  return e;
}
