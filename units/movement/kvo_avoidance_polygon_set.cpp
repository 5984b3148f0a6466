// The avoidance search: the detour round one obstacle, the polygons of the window, escape
// from a start inside an obstacle, and the corner search with smoothing.
#include "units/movement/kvo_avoidance_polygon_set.h"

#include <algorithm>
#include <cmath>

#include "units/movement/kvo_path.h"

namespace {
// Finds a way round nearby obstacles: find_avoidance_path can try one side step round a single
// hit, then turns the blocked tiles and objects of a window into hulls and searches their corners
// best first. prepare fills the ignore list beforehand, and that list stays in force for later
// searches until prepare runs again. Host segment queries share one hit buffer, so results must be
// read before the next query. Polygons are addressed by index, and merging or window growth makes
// earlier indices stale, so the search drops its nodes whenever the window grows.
constexpr float EPS = 1e-7f;
float dist(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }
// Packs the column above an eight-bit row, so y must stay below 256 or it would run into x: (3, 5)
// gives 0xFC000305. The set top bits make the key negative, which keeps it apart from non-negative
// object ids in the same lists.
int32_t tile_key(int32_t x, int32_t y) { return static_cast<int32_t>(0xFC000000u | uint32_t(x) << 8 | uint32_t(y)); }
}  // namespace

// Unit vectors 22.5 degrees apart, the axes first, then the diagonals, then those between. The
// order matters: escape_routes stops at four routes, so earlier directions win.
const std::array<KVO_Point2, 16> KVO_Avoidance_Polygon_Set::ESCAPE_DIRECTIONS = {{
    {0, 1}, {1, 0}, {0, -1}, {-1, 0},
    {0.7071068f, 0.7071068f}, {0.7071068f, -0.7071068f}, {-0.7071068f, -0.7071068f}, {-0.7071068f, 0.7071068f},
    {0.3826834f, 0.9238795f}, {0.9238795f, 0.3826834f}, {0.9238795f, -0.3826834f}, {0.3826834f, -0.9238795f},
    {-0.3826834f, -0.9238795f}, {-0.9238795f, -0.3826834f}, {-0.9238795f, 0.3826834f}, {-0.3826834f, 0.9238795f},
}};

void KVO_Avoidance_Polygon_Set::prepare(uint8_t mode, const int32_t* ids, int32_t count, uint32_t terrain_mask) {
  ignore.clear();
  // An empty or null list turns ignoring off whatever mode is asked for.
  ignore_mode = ids && count > 0 ? mode : 0;
  if (!ignore_mode) return;
  ignore.assign(ids, ids + count);
  // A unit standing on a tile centre with a one-tile footprint leaves its tile out too.
  for (int32_t i = 0; i < count; ++i) {
    KVO_Path_Target t;
    if (!host->get_target(ids[i], t) || t.radius_x != 0.5f || t.radius_y != 0.5f) continue;
    // Only a footprint that covers exactly one tile qualifies: radii of 0.5 centred on (7.5, 3.5)
    // fill tile (7, 3) and no other.
    if (t.x - std::floor(t.x) != 0.5f || t.y - std::floor(t.y) != 0.5f) continue;
    const int32_t x = static_cast<int32_t>(t.x), y = static_cast<int32_t>(t.y);
    if (x < 0 || y < 0 || x >= host->map_width() || y >= host->map_height()) continue;
    if (host->tile_words(0)[static_cast<size_t>(y) * host->map_width() + x] & terrain_mask & 0xFF)
      ignore.push_back(tile_key(x, y));
  }
}

bool KVO_Avoidance_Polygon_Set::is_ignored(int32_t id) const {
  return ignore_mode && std::find(ignore.begin(), ignore.end(), id) != ignore.end();
}
bool KVO_Avoidance_Polygon_Set::is_extra(int32_t id) const {
  return extra && std::find(extra, extra + extra_count, id) != extra + extra_count;
}

// Measures to the target's box, not its centre, and gives 0 anywhere inside. With centre x 10 and
// radius 1, a point at x 13 is 2 away along x. target_box must have been filled by get_target
// first.
float KVO_Avoidance_Polygon_Set::target_distance(float x, float y) const {
  const float dx = std::max(0.0f, std::fabs(target_box.x - x) - target_box.radius_x);
  const float dy = std::max(0.0f, std::fabs(target_box.y - y) - target_box.radius_y);
  return std::sqrt(dx * dx + dy * dy);
}

// The capacity is cut to the size of the hit buffer, so the host is never offered more room than
// there is. The member margin applies, which is 0 except while a search runs.
int32_t KVO_Avoidance_Polygon_Set::query(float x0, float y0, float x1, float y1, int32_t capacity) {
  const int32_t n = host->segment_obstructions(x0, y0, x1, y1, margin, mask, ignore.data(),
                                               ignore_mode ? int32_t(ignore.size()) : 0, player, extra, extra_count,
                                               hits.data(), std::min(capacity, QUERY_CAPACITY));
  max_hits = std::max(max_hits, n);
  return n;
}

// One slot is enough, since only the presence of a hit matters; hits[0] is overwritten all the
// same.
bool KVO_Avoidance_Polygon_Set::segment_blocked(float x0, float y0, float x1, float y1) {
  return query(x0, y0, x1, y1, 1) > 0;
}

// Tries the straight line, then a single bend on either side of one obstacle, without building
// polygons. On failure it leaves the path as it was.
bool KVO_Avoidance_Polygon_Set::try_detour(float sx, float sy, float tx, float ty, float r, int32_t tid,
                                           KVO_Path* path) {
  const int32_t n = query(sx, sy, tx, ty, 64);
  const auto write = [&](std::initializer_list<KVO_Point2> pts) {
    path->clear();
    for (const KVO_Point2& p : pts) path->append_waypoint({p.x, 0, p.y});
    return true;
  };
  if (n == 0 || (n == 1 && hits[0].id == tid && tid != -1)) return write({{sx, sy}, {tx, ty}});
  KVO_Path_Hit hit;
  // Two hits are accepted only without a target, and only when exactly one has an id; the detour
  // goes round that one. The hit is copied because the queries below reuse the buffer.
  if (n == 1) hit = hits[0];
  else if (n == 2 && tid == -1 && (hits[0].id == -1) != (hits[1].id == -1)) hit = hits[0].id == -1 ? hits[1] : hits[0];
  else return false;
  const float cx = (hit.min_x + hit.max_x) * 0.5f, cy = (hit.min_y + hit.max_y) * 0.5f;
  const float w = (hit.max_x - hit.min_x) * 0.5f;
  const float len = dist(sx, sy, tx, ty);
  // Start and goal on one spot would divide by zero below.
  if (len < EPS) return false;
  const float dx = (sx - tx) / len, dy = (sy - ty) / len;  // goal to start
  // With sign +1 this points to the right of the travel direction: from (0, 0) to (10, 0) it is
  // (0, -1), so the right side is tried first.
  const float nx = -dy, ny = dx;
  // The distance from the centre of a square box to its corner once grown by r: half width 0.5 and
  // r 0.2 give 0.7 * 1.4142 = 0.99.
  const float l = (w + r) * 1.4142135f;
  for (float sign : {1.0f, -1.0f}) {
    const float px = cx + sign * l * nx, py = cy + sign * l * ny;
    if (!in_margin(px, py)) continue;
    if (query(sx, sy, px, py, 64) != 0) continue;
    const int32_t m = query(px, py, tx, ty, 64);
    // The first leg must meet nothing, while the second may end in the target; hits[0] here
    // belongs to the second leg.
    if (m == 0 || (m == 1 && tid != -1 && hits[0].id == tid)) return write({{sx, sy}, {px, py}, {tx, ty}});
  }
  return false;
}

// Returns the polygon that now holds the rectangle. The index is good only until the next call,
// because merging moves polygons between slots.
int32_t KVO_Avoidance_Polygon_Set::add_obstacle_rect(float x0, float y0, float x1, float y1) {
  int32_t holder = -1;
  for (size_t i = 0; i < polygons.size() && holder < 0; ++i) {
    int flags[4];
    const int c = polygons[i].classify_rectangle({x0, y0}, {x1, y1}, flags);
    if (c == 3) return static_cast<int32_t>(i);
    if (c == 0) continue;
    const KVO_Point2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    KVO_Point2 outside[4];
    int32_t n = 0;
    // Only corners outside the hull can widen it. When the two cross with no corner inside, all
    // four are merged.
    for (int k = 0; k < 4; ++k)
      if (flags[k]) outside[n++] = corners[k];
    polygons[i].merge_points(outside, n);
    holder = static_cast<int32_t>(i);
  }
  if (holder < 0) {
    polygons.emplace_back();
    polygons.back().set_rectangle({x0, y0}, {x1, y1});
    return static_cast<int32_t>(polygons.size() - 1);
  }
  // The grown polygon swallows every polygon it now overlaps.
  for (bool merged = true; merged;) {
    // Each merge widens the hull and may bring it into contact with polygons already passed over,
    // so the scan restarts until a full round finds none.
    merged = false;
    for (size_t i = 0; i < polygons.size(); ++i) {
      if (static_cast<int32_t>(i) == holder || !polygons[size_t(holder)].overlaps_polygon(polygons[i])) continue;
      KVO_Avoidance_Polygon& h = polygons[size_t(holder)];
      h.merge_points(polygons[i].points.data(), polygons[i].count());
      h.obstacles.insert(h.obstacles.end(), polygons[i].obstacles.begin(), polygons[i].obstacles.end());
      const size_t last = polygons.size() - 1;
      if (i != last) polygons[i] = std::move(polygons[last]);
      // The holder may itself be the polygon moved into the gap: with five polygons, holder 4 and
      // i 1, slot 4 moves to 1 and holder becomes 1.
      if (static_cast<size_t>(holder) == last) holder = static_cast<int32_t>(i);
      polygons.pop_back();
      merged = true;
      break;
    }
  }
  return holder;
}

void KVO_Avoidance_Polygon_Set::add_object_obstacles(int32_t x, int32_t y, int32_t polygon) {
  host->tile_objects(x, y, player, tile_scratch);
  for (const KVO_Path_Tile_Object& o : tile_scratch) {
    if (o.height <= 0 || o.passable) continue;
    // Extra objects count even when they are moving or ignored.
    if (!is_extra(o.id) && (is_ignored(o.id) || o.moving)) continue;
    const KVO_Obstacle_Record r{o.x - o.radius_x - radius, o.y - o.radius_y - radius, o.x + o.radius_x + radius,
                                o.y + o.radius_y + radius, o.id};
    // An object wider than a tile, or one on an open tile, puts its own rectangle into the hulls.
    // A smaller one on a blocked tile is only recorded in that tile's polygon.
    const int32_t p = (o.radius_x > 0.5f || polygon < 0) ? add_obstacle_rect(r.min_x, r.min_y, r.max_x, r.max_y)
                                                        : polygon;
    if (p >= 0 && p < static_cast<int32_t>(polygons.size())) polygons[size_t(p)].add_obstacle_record(r, true);
  }
}

void KVO_Avoidance_Polygon_Set::add_tile_obstacle(int32_t x, int32_t y, int32_t polygon) {
  const uint32_t w = host->tile_words(0)[static_cast<size_t>(y) * host->map_width() + x];
  // An obstructed tile is recorded as a terrain tile is, so that the casts of the escape
  // routes see a building whose object is not listed on the tile.
  const bool blocked = (w & 0xFF & ~mask) || ((w & 0x4000) && ((w >> 8) & 0x3F) != 5);
  if (blocked && !is_ignored(tile_key(x, y)) && polygon >= 0)
    polygons[size_t(polygon)].add_obstacle_record({x - radius, y - radius, x + 1 + radius, y + 1 + radius, tile_key(x, y)},
                                                  true);
  add_object_obstacles(x, y, polygon);
}

// A true result can still come with no routes, so callers must look at out as well. With a radius
// of 0 the escape points coincide with p, so a point inside a rectangle then gives false.
bool KVO_Avoidance_Polygon_Set::escape_routes(const KVO_Avoidance_Polygon& poly, KVO_Point2 p,
                                              std::vector<Route>& out) const {
  out.clear();
  const auto strictly_in_rect = [&](float x, float y) {
    return std::any_of(poly.obstacles.begin(), poly.obstacles.end(), [&](const KVO_Obstacle_Record& o) {
      return x > o.min_x && x < o.max_x && y > o.min_y && y < o.max_y;
    });
  };
  // From inside an obstacle rectangle the way out starts at one of the 16 escape points.
  std::vector<KVO_Point2> from;
  const bool in_rect = strictly_in_rect(p.x, p.y);
  if (in_rect) {
    for (const KVO_Point2& v : ESCAPE_DIRECTIONS) {
      const KVO_Point2 c{p.x + 2 * radius * v.x, p.y + 2 * radius * v.y};
      if (!strictly_in_rect(c.x, c.y)) from.push_back(c);
    }
    if (from.empty()) return false;
  } else {
    from.push_back(p);
  }
  for (const KVO_Point2& c : from) {
    if (!poly.contains_point(c.x, c.y)) {
      // Already outside: the route crosses the outline on its way from the point.
      KVO_Point2 at;
      int32_t edge = -1;
      if (!poly.first_edge_crossing(true, p, c, &at, &edge)) continue;
      // mid and exit are the same point here, which tells the caller that no extra leg is needed.
      out.push_back({c, in_rect, c, edge});
    } else {
      // Straight out along an axis, unless an obstacle rectangle stands in the way.
      for (int dir = 0; dir < 4 && out.size() < 4; ++dir) {
        KVO_Point2 exit, hit;
        int32_t edge, rect, tag;
        if (!poly.cast_to_outline(dir, c, &exit, &edge)) continue;
        if (poly.cast_to_rect_edge(dir, c, -1, &hit, &rect, &tag) &&
            std::fabs(dir < 2 ? hit.y - c.y : hit.x - c.x) < std::fabs(dir < 2 ? exit.y - c.y : exit.x - c.x))
          continue;
        // Puts the exit just past the outline: a cast toward -y that meets an edge at y 4 gives
        // 3.999, one toward +y gives 4.001.
        const float nudge = 0.001f * (dir == 0 || dir == 2 ? -1.0f : 1.0f);
        if (dir < 2) exit.y += nudge;
        else exit.x += nudge;
        out.push_back({c, in_rect, exit, edge});
      }
    }
    if (out.size() >= 4) break;
  }
  return true;
}

int32_t KVO_Avoidance_Polygon_Set::polygon_at(float x, float y) const {
  for (size_t i = 0; i < polygons.size(); ++i)
    if (polygons[i].contains_point(x, y)) return static_cast<int32_t>(i);
  return -1;
}

// Bounds are inclusive and must lie on the map, as tile words are read unchecked. Neighbouring
// blocked tiles of a row become one rectangle, which saves a merge per tile; objects on open tiles
// are picked up with polygon -1.
void KVO_Avoidance_Polygon_Set::build_polygons(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t w = host->map_width();
  const uint32_t* words = host->tile_words(0);
  const auto blocked = [&](int32_t x, int32_t y) {
    const uint32_t v = words[static_cast<size_t>(y) * w + x];
    return (v & 0xFF & ~mask) != 0 || ((v & 0x4000) && ((v >> 8) & 0x3F) != 5);
  };
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1;) {
      if (!blocked(x, y)) {
        add_tile_obstacle(x, y, -1);
        ++x;
        continue;
      }
      int32_t end = x;
      while (end + 1 <= x1 && blocked(end + 1, y)) ++end;
      // Tiles 3 to 5 of row 7 with radius 0.5 give the rectangle (2.5, 6.5) to (6.5, 8.5).
      add_obstacle_rect(x - radius, y - radius, end + 1 + radius, y + 1 + radius);
      // Merging moves polygons about: the run's polygon is the one holding its tiles.
      for (int32_t t = x; t <= end; ++t) add_tile_obstacle(t, y, polygon_at(t + 0.5f, y + 0.5f));
      x = end + 1;
    }
}

bool KVO_Avoidance_Polygon_Set::grow_window() {
  const int32_t nx0 = std::max(0, window[0] - 2), ny0 = std::max(0, window[1] - 2);
  const int32_t nx1 = std::min(host->map_width() - 1, window[2] + 2), ny1 = std::min(host->map_height() - 1, window[3] + 2);
  // On a large map {4, 4, 10, 10} grows to {2, 2, 12, 12}, and 10 * 10 = 100 passes; the next step
  // gives 14 * 14 = 196 and is refused. A refusal leaves window and polygons untouched.
  if ((nx1 - nx0) * (ny1 - ny0) > MAX_WINDOW_TILES) return false;
  window = {nx0, ny0, nx1, ny1};
  polygons.clear();
  build_polygons(nx0, ny0, nx1, ny1);
  ++growths;
  return true;
}

// Returns the new node's index, or -1 if the place was already reached at the same or lower cost.
// Corners are matched by polygon and corner number, other points by position. Nodes are only
// appended, so parent indices stay valid. A node added with open false is closed from the start
// and serves only as a link in the path.
int32_t KVO_Avoidance_Polygon_Set::add_node(float x, float y, int32_t parent, int32_t polygon, int32_t corner,
                                            bool open) {
  const float g = parent < 0 ? 0 : nodes[size_t(parent)].g + dist(nodes[size_t(parent)].x, nodes[size_t(parent)].y, x, y);
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node& o = nodes[i];
    const bool same = corner >= 0 ? (o.polygon == polygon && o.corner == corner)
                                  : (o.corner < 0 && std::fabs(o.x - x) < EPS && std::fabs(o.y - y) < EPS);
    if (!same) continue;
    if (g >= o.g) return -1;
    // The dearer node may still be in open_list; the main loop drops it there because it is
    // closed.
    o.closed = true;
  }
  Node n{x, y, parent, g, dist(x, y, gx, gy), 0, polygon, corner, !open};
  n.f = n.g + n.h;
  nodes.push_back(n);
  const int32_t id = static_cast<int32_t>(nodes.size() - 1);
  if (open) {
    auto at = std::upper_bound(open_list.begin(), open_list.end(), n.f,
                               [&](float f, int32_t k) { return f < nodes[size_t(k)].f; });
    open_list.insert(at, id);
  }
  return id;
}

// Each node drops its parent while the line to its grandparent is clear: for S-A-B-G, G is tested
// against A and, if that is clear, against S. The first blocked line ends the attempt for that
// node, and the walk goes on from the parent it is left with.
void KVO_Avoidance_Polygon_Set::smooth_and_emit_path(int32_t last, KVO_Path* path) {
  for (int32_t n = last; n >= 0; n = nodes[size_t(n)].parent) {
    Node& node = nodes[size_t(n)];
    while (node.parent >= 0 && nodes[size_t(node.parent)].parent >= 0) {
      const Node& gp = nodes[size_t(nodes[size_t(node.parent)].parent)];
      if (segment_blocked(node.x, node.y, gp.x, gp.y)) break;
      node.parent = nodes[size_t(node.parent)].parent;
    }
  }
  // The walk runs from end to start, hence insertion at the front; callers clear the path
  // beforehand.
  for (int32_t n = last; n >= 0; n = nodes[size_t(n)].parent)
    path->insert_first_waypoint({nodes[size_t(n)].x, 0, nodes[size_t(n)].y});
}

int KVO_Avoidance_Polygon_Set::find_avoidance_path(float sx, float sy, float r, float goal_x, float goal_y,
                                                   int32_t target_id, float rng, uint32_t terrain_mask,
                                                   KVO_Path* path, bool keep_window, int32_t who,
                                                   const int32_t* extra_ids, int32_t n_extra, int mode) {
  if (!keep_window) reset_window();
  if (!path) return 4;
  width = static_cast<float>(host->map_width());
  height = static_cast<float>(host->map_height());
  radius = r, range = rng, gx = goal_x, gy = goal_y, mask = terrain_mask, player = who;
  extra = extra_ids, extra_count = n_extra;
  nodes_taken = growths = max_hits = 0;
  // in_margin reads radius and the map size, so those must be set first. Results 4 and 0 return
  // before the path is touched, so an old path survives them.
  if (!in_margin(sx, sy) || !in_margin(gx, gy)) return 4;
  target = target_id;
  has_target = target_id != -1 && host->get_target(target_id, target_box);
  const float d = has_target ? target_distance(sx, sy) : dist(sx, sy, gx, gy);
  // Range is counted beyond the unit's own radius: with radius 0.5 and range 1, a start 1.4 from
  // the target's box is already there.
  if (d * d <= (radius + range) * (radius + range)) return 0;
  path->clear();
  // Queries get half the radius while hulls are grown by the whole of it, which leaves slack for a
  // leg that follows a hull edge.
  margin = radius > 0 ? radius * 0.5f : 0;
  // Each return from here on must go through this, or the margin would carry over into later
  // queries. Polygons and window are kept for keep_window and the getters.
  const auto done = [&](int result) {
    margin = 0;
    nodes.clear();
    open_list.clear();
    return result;
  };
  if (mode == 0 || mode == 1) {
    if (try_detour(sx, sy, gx, gy, radius, has_target ? target : -1, path)) return done(1);
    if (mode == 1) return done(3);
  }
  // A negative window means nothing is there to reuse. From (5.3, 8.9) to (9.1, 8.2) the new one
  // spans columns 3 to 11 and rows 6 to 10, if the map reaches that far.
  if (!keep_window || window[0] < 0) {
    window = {std::max(0, int32_t(std::floor(std::min(sx, gx))) - 2), std::max(0, int32_t(std::floor(std::min(sy, gy))) - 2),
              std::min(host->map_width() - 1, int32_t(std::floor(std::max(sx, gx))) + 2),
              std::min(host->map_height() - 1, int32_t(std::floor(std::max(sy, gy))) + 2)};
    polygons.clear();
    build_polygons(window[0], window[1], window[2], window[3]);
  }
  if (!has_target) {
    // A zero-length query asks what stands on the goal. If the host knows the object, coming
    // within range of its box is enough from here on.
    const int32_t n = query(gx, gy, gx, gy, QUERY_CAPACITY);
    for (int32_t i = 0; i < n; ++i)
      if (hits[size_t(i)].id != -1 && host->get_target(hits[size_t(i)].id, target_box)) {
        target = hits[size_t(i)].id, has_target = true;
        break;
      }
  }
  const auto in_range = [&](float x, float y) {
    if (has_target) return target_distance(x, y) - radius <= range + 0.0001f;
    return (radius + range) * (radius + range) + 0.0001f >= (x - gx) * (x - gx) + (y - gy) * (y - gy);
  };

  int32_t found = -1, best = -1;
  // A pass starts afresh because growth rebuilds the polygons that nodes refer to by index. Two
  // growths are allowed, so there are at most three passes.
  for (int pass = 0; found < 0; ++pass) {
    nodes.clear();
    open_list.clear();
    const int32_t start = add_node(sx, sy, -1, -1, -1, true);
    // Only a node nearer the goal than the start can become best, so -1 later means no progress.
    float best_h = nodes[size_t(start)].h;
    best = -1;
    // A start inside a polygon leaves it first along one of its escape routes.
    for (size_t p = 0; p < polygons.size(); ++p) {
      if (!polygons[p].contains_point(sx, sy)) continue;
      std::vector<Route> routes;
      if (!escape_routes(polygons[p], {sx, sy}, routes)) return done(3);
      // The start stays as root of the chain but is not expanded; only the route exits are open.
      open_list.clear();
      int taken = 0;
      for (const Route& r : routes) {
        const bool via_mid = r.has_mid && (r.mid.x != r.exit.x || r.mid.y != r.exit.y);
        const int32_t mid = via_mid ? add_node(r.mid.x, r.mid.y, start, -1, -1, false) : start;
        if (mid >= 0 && add_node(r.exit.x, r.exit.y, mid, -1, -1, true) >= 0) ++taken;
      }
      if (taken == 0) return done(3);
      break;
    }
    // A goal inside a polygon is entered through routes whose outer ends become corners.
    goal_routes.clear();
    for (size_t p = 0; p < polygons.size(); ++p) {
      KVO_Avoidance_Polygon& poly = polygons[p];
      if (!poly.contains_point(gx, gy)) continue;
      std::vector<Route> routes;
      if (!escape_routes(poly, {gx, gy}, routes)) break;
      std::sort(routes.begin(), routes.end(), [&](const Route& a, const Route& b) {
        // The closing edge lies after the last corner, so it sorts as count, and corner ea - 1 is
        // then where the edge begins.
        const int32_t ea = a.edge == 0 ? poly.count() : a.edge, eb = b.edge == 0 ? poly.count() : b.edge;
        if (ea != eb) return ea < eb;
        const KVO_Point2 before = poly.points[size_t(ea - 1)];
        return (a.exit.x - before.x) * (a.exit.x - before.x) + (a.exit.y - before.y) * (a.exit.y - before.y) <
               (b.exit.x - before.x) * (b.exit.x - before.x) + (b.exit.y - before.y) * (b.exit.y - before.y);
      });
      // From the last place back, so the earlier places stay where they are.
      for (size_t k = routes.size(); k-- > 0;) {
        const Route& r = routes[k];
        const size_t at = size_t(r.edge == 0 ? poly.count() : r.edge);
        poly.points.insert(poly.points.begin() + long(at), r.exit);
        // points and entries are parallel, so both take the insertion at the same place. The entry
        // is the index the route is about to get in goal_routes.
        poly.entries.insert(poly.entries.begin() + long(at), int32_t(goal_routes.size()));
        goal_routes.push_back(r);
      }
      break;
    }

    bool grow = false;
    // nodes_taken is not reset between passes, so the limit covers the whole search, including
    // work done before a growth.
    while (!open_list.empty() && nodes_taken < ITERATION_LIMIT) {
      const int32_t id = open_list.front();
      open_list.erase(open_list.begin());
      if (nodes[size_t(id)].closed) continue;
      nodes[size_t(id)].closed = true;
      ++nodes_taken;
      // A copy, because add_node may reallocate nodes while n is still in use.
      const Node n = nodes[size_t(id)];
      bool outside = false;
      // The whole chain is checked, since a node inside the usable map may have been reached
      // through a point outside it.
      for (int32_t a = id; a >= 0; a = nodes[size_t(a)].parent) outside = outside || !in_margin(nodes[size_t(a)].x, nodes[size_t(a)].y);
      if (outside) continue;
      // Obstacles beyond the window are not in the polygons, so nodes near its border cannot be
      // judged: columns 3 to 11 with radius 0.5 allow x from 3.5 to 11.5. A side clamped to the
      // map edge does not trigger this, as the margin test above has already dropped such nodes.
      if (n.x < window[0] + radius || n.x > window[2] + 1 - radius || n.y < window[1] + radius ||
          n.y > window[3] + 1 - radius) {
        grow = true;
        break;
      }
      if (in_range(n.x, n.y)) {
        found = id;
        break;
      }
      if (n.h < best_h) best_h = n.h, best = id;
      // The nearest polygon edge on the way to the goal.
      int32_t crossed = -1, edge = -1;
      float nearest = 1e30f;
      KVO_Point2 at{};
      for (size_t p = 0; p < polygons.size(); ++p) {
        KVO_Point2 q;
        int32_t e;
        if (!polygons[p].first_edge_crossing(n.corner < 0, {n.x, n.y}, {gx, gy}, &q, &e)) continue;
        const float dd = (q.x - n.x) * (q.x - n.x) + (q.y - n.y) * (q.y - n.y);
        if (dd < nearest) nearest = dd, crossed = int32_t(p), edge = e, at = q;
      }
      if (crossed < 0) {
        // No hull in the way is not enough; the host has the last word on the line.
        if (!segment_blocked(n.x, n.y, gx, gy)) {
          found = add_node(gx, gy, id, -1, -1, false);
          if (found < 0) found = id;
          break;
        }
        const int32_t entry = n.corner >= 0 ? polygons[size_t(n.polygon)].entries[size_t(n.corner)] : -1;
        // This corner is the outer end of a goal route, so the path goes in along that route,
        // through mid if it has one.
        if (entry >= 0) {
          const Route& r = goal_routes[size_t(entry)];
          const bool via_mid = r.has_mid && (r.mid.x != r.exit.x || r.mid.y != r.exit.y);
          const int32_t mid = via_mid ? add_node(r.mid.x, r.mid.y, id, -1, -1, false) : id;
          found = add_node(gx, gy, mid >= 0 ? mid : id, -1, -1, false);
          if (found < 0) found = id;
          break;
        }
        continue;
      }
      // The chains that produced this corner already went round its polygon, so there is nothing
      // to add.
      if (crossed == n.polygon && n.corner >= 0) continue;
      const KVO_Avoidance_Polygon& k = polygons[size_t(crossed)];
      const int32_t cross = add_node(at.x, at.y, id, -1, -1, false);
      if (cross < 0) continue;
      const int32_t count = k.count();
      const int32_t half = count / 2;
      // Edge e runs from corner e - 1 to e: one chain goes forward from e, one back from e - 1.
      // A corner already reached more cheaply carries the chain on from where it stands.
      const auto chain = [&](int32_t from, int32_t corner) {
        const int32_t a = add_node(k.points[size_t(corner)].x, k.points[size_t(corner)].y, from, crossed, corner, true);
        if (a >= 0) return a;
        for (size_t i = 0; i < nodes.size(); ++i)
          if (nodes[i].polygon == crossed && nodes[i].corner == corner) return static_cast<int32_t>(i);
        return from;
      };
      int32_t fwd = cross, back = cross;
      // Half the corners each way: with 6 corners and edge 2, forward takes 2, 3, 4 and back takes
      // 1, 0, 5. Adding count keeps the back index from going negative at edge 0.
      for (int32_t i = 0; i < half; ++i) {
        fwd = chain(fwd, (edge + i) % count);
        back = chain(back, ((edge - 1 - i) % count + count) % count);
      }
      if (count % 2) {
        // An odd count leaves one corner opposite the crossed edge: 5 corners and edge 1 leave
        // corner 3, reached from the cheaper chain.
        const int32_t c = (edge + half) % count;
        chain(nodes[size_t(fwd)].g <= nodes[size_t(back)].g ? fwd : back, c);
      }
    }
    if (!grow || growths >= MAX_GROWTHS || !grow_window()) break;
  }

  if (found >= 0) {
    path->clear();
    smooth_and_emit_path(found, path);
    return done(1);
  }
  if (best < 0) {
    path->clear();
    return done(3);
  }
  path->clear();
  smooth_and_emit_path(best, path);
  const KVO_Waypoint last = path->get_waypoint(path->get_count() - 1);
  // A partial path must end nearer the goal than the start in a straight line; an equal distance
  // counts as no gain.
  if ((std::fabs(last.x - sx) < EPS && std::fabs(last.y - sy) < EPS) || dist(last.x, last.y, gx, gy) >= dist(sx, sy, gx, gy)) {
    path->clear();
    return done(3);
  }
  return done(2);
}
