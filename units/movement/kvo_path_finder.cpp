// The tile search: cells x * 255 + y, directions 0..7 with back-step exclusion, a 1-based
// heap with a sentinel, visit generations that spare clearing the visit map, and a budget
// proportional to the straight distance.
#include "units/movement/kvo_path_finder.h"

#include <algorithm>
#include <cmath>

#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path.h"

// Searches the tile grid for a route with A* and wraps that search with quicker answers from the
// passability tree and the avoidance polygons. A host has to be bound through set_map first. A
// search leaves its trail in the visit, cost and heap buffers, and build_path walks that trail
// backwards, so it must run before another search reuses them. The finder handed out by
// path_finder is shared, which means one search at a time. Even a failed search can give a path,
// to the cell nearest the goal.
int32_t path_search_effort = 2500;

namespace {
constexpr uint32_t OBSTRUCTED = 0x4000;
// Lies below any f the search makes, so the climb in push stops at slot 0 without testing for the
// root.
constexpr int32_t SENTINEL_F = -2000000000;
// A tile word packs terrain bits in 0 to 7, the kind in 8 to 13, the obstruction flag in 14 and
// the owner from 16 up. 0x00034500 reads as kind 5, obstructed, owner 3.
constexpr int32_t kind_of(uint32_t word) { return static_cast<int32_t>((word >> 8) & 0x3F); }
constexpr int32_t owner_of(uint32_t word) { return static_cast<int32_t>(word >> 16); }
}  // namespace

// The gap between two boxes, 0 when they touch or overlap. Centres 5 apart on one axis with radii
// 1 and 2 leave 2.
float footprint_distance(const KVO_Path_Unit& unit, const KVO_Path_Target& target) {
  const float dx = std::max(0.0f, std::fabs(target.x - unit.x) - unit.radius_x - target.radius_x);
  const float dy = std::max(0.0f, std::fabs(target.y - unit.y) - unit.radius_y - target.radius_y);
  return std::sqrt(dx * dx + dy * dy);
}

// Cost of n diagonal steps, where a straight step is 16. The total is rounded, not each step: 1
// gives 23 but 10 gives 226.
const std::array<int32_t, 256>& KVO_Path_Finder::step_costs() {
  static const std::array<int32_t, 256> table = [] {
    std::array<int32_t, 256> t{};
    const float root2 = 1.4142f;
    for (int n = 0; n < 256; ++n) t[n] = static_cast<int32_t>(static_cast<float>(n) * root2 * 16.0f + 0.5f);
    return t;
  }();
  return table;
}

// Diagonal steps cover the shorter axis and straight ones the rest: from (0,0) to (5,3) it is 16 *
// 2 + 68 = 100.
int32_t KVO_Path_Finder::octile(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int32_t dx = std::abs(ax - bx), dy = std::abs(ay - by);
  return 16 * std::abs(dx - dy) + step_costs()[static_cast<size_t>(std::min(dx, dy))];
}

// A visit byte of 0xFF has generation bits 248, above the highest generation of 240, so it reads
// as unvisited. The heap has one slot extra because slot 0 holds the sentinel.
KVO_Path_Finder::KVO_Path_Finder()
    : visit(CELLS, 0xFF), cost(CELLS, -1), open(static_cast<size_t>(HEAP_ROOM) + 1) {
  open[0] = {0, 0, SENTINEL_F};
}

KVO_Path_Finder& path_finder() {
  static KVO_Path_Finder finder;
  return finder;
}

void KVO_Path_Finder::set_map(int32_t w, int32_t h, KVO_Path_Host* new_host) {
  host = new_host;
  // A host's own map size overrides the arguments, and both are clamped to what the fixed buffers
  // can index.
  width = host ? host->map_width() : w;
  height = host ? host->map_height() : h;
  width = std::clamp(width, 0, SIDE);
  height = std::clamp(height, 0, SIDE);
  // The last generation: the next search clears the visit map before it reads any cell, and
  // reads a cell's cost only once this search has reached it, so neither is cleared here
  // (every loaded game binds the searches anew).
  open_count = expanded_count = collected_count = 0;
  generation = 240;
}

// A new entry rises above entries of equal f; a full heap refuses it.
bool KVO_Path_Finder::push(int32_t x, int32_t y, int32_t f) {
  if (open_count >= heap_room) {
    // Search reads this flag after each expansion and stops there.
    heap_full = true;
    return false;
  }
  int32_t i = ++open_count;
  while (open[static_cast<size_t>(i >> 1)].f >= f) {
    open[static_cast<size_t>(i)] = open[static_cast<size_t>(i >> 1)];
    i >>= 1;
  }
  open[static_cast<size_t>(i)] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), f};
  return true;
}

// The last entry sinks from the root past every smaller child, the left one on a tie.
void KVO_Path_Finder::pop() {
  // Needs at least one entry. When it was the only one, the loop is skipped and the copy left in
  // slot 1 lies beyond open_count.
  const Open_Entry last = open[static_cast<size_t>(open_count--)];
  int32_t i = 1;
  while (2 * i <= open_count) {
    int32_t c = 2 * i;
    if (c + 1 <= open_count && open[static_cast<size_t>(c + 1)].f < open[static_cast<size_t>(c)].f) ++c;
    // Strictly less, so the sinking entry also goes below children of equal f.
    if (last.f < open[static_cast<size_t>(c)].f) break;
    open[static_cast<size_t>(i)] = open[static_cast<size_t>(c)];
    i = c;
  }
  open[static_cast<size_t>(i)] = last;
}

bool KVO_Path_Finder::has_extra_terrains() const {
  return std::any_of(extra_passable.begin(), extra_passable.end(), [](int32_t t) { return t != -1; });
}

// Whether the step from c to m by direction n may be taken (steps 5 to 11 of a neighbour).
bool KVO_Path_Finder::cell_passable(int32_t cx, int32_t cy, int32_t mx, int32_t my, int n, bool in_goal,
                                    bool has_target, const KVO_Path_Unit& unit, int32_t pass_player,
                                    int32_t pass_class) {
  // Even directions are the diagonal ones, odd ones are straight; the step cost in search relies
  // on the same numbering.
  const bool diagonal = (n & 1) == 0;
  // The two cells that touch both c and m on a diagonal step.
  const int32_t ax = mx, ay = cy, bx = cx, by = my;
  // Tile words run row by row, whereas visit and cost are indexed x first, so the two index forms
  // must not be swapped.
  const auto word = [&](int32_t x, int32_t y) { return words[static_cast<size_t>(y) * width + x]; };
  bool blocked = false;
  // Layer 1 skips the terrain and obstruction bits and is stopped by objects alone.
  if (unit.movement_layer != 1) {
    const uint32_t wm = word(mx, my);
    bool terrain_bad = (wm & terrain_block) != 0;
    // A diagonal step needs both corner cells clear as well, so a unit does not cut across a
    // blocked corner.
    if (diagonal) terrain_bad = terrain_bad || (word(ax, ay) & terrain_block) || (word(bx, by) & terrain_block);
    if (terrain_bad) {
      if (!extra_terrains) return false;
      // The exemption looks only at m's terrain, even when a corner cell caused the refusal.
      const int32_t t = host->tile_terrain(mx, my);
      if (std::find(extra_passable.begin(), extra_passable.end(), t) == extra_passable.end()) return false;
    }
    if (wm & obstruction_block) {
      if (kind_of(wm) == 5) {
        // Kind 5 opens only to the owner's allies, and only when the host also lets the player
        // through on that tile.
        blocked = !(host->is_ally(unit.player, owner_of(wm)) && host->gate_lets_through(mx, my, unit.player));
      } else {
        // A target usually obstructs its own cells, so obstruction inside the goal area is ignored
        // when there is a target; otherwise the search could not step onto it.
        blocked = !(in_goal && has_target);
      }
    }
    // Corner cells get neither the kind 5 nor the goal exemption.
    if (!blocked && diagonal && ((word(ax, ay) & obstruction_block) || (word(bx, by) & obstruction_block)))
      blocked = true;
  }
  if (!blocked) {
    const int32_t* ids = ignore.data();
    blocked = host->tile_has_standing_object(mx, my, unit.movement_layer, ids, ignore_count) ||
              (diagonal && (host->tile_has_standing_object(ax, ay, unit.movement_layer, ids, ignore_count) ||
                            host->tile_has_standing_object(bx, by, unit.movement_layer, ids, ignore_count)));
  }
  if (!blocked) return true;
  // With extra terrains, a blocked cell that holds no object is let through.
  if (extra_terrains && host->tile_object_count(mx, my) == 0) return true;
  if (pass_class == -1) return false;
  // Pass-through: every object-holding tile around m must hold one of the passable class.
  for (int32_t y = std::max(0, my - 1); y <= std::min(height - 1, my + 1); ++y)
    for (int32_t x = std::max(0, mx - 1); x <= std::min(width - 1, mx + 1); ++x)
      if (host->tile_object_count(x, y) > 0 && host->find_object_on_tile(pass_player, pass_class, x, y) == -1)
        return false;
  return true;
}

// Returns 1 when the goal is reached or already in range, the latter with an empty path and zero
// cost. Otherwise it returns 0, and if the search ran, path leads to the nearest cell found and
// out_cost is the estimate still left from there. A path that cannot be built is cleared and also
// gives 0.
uint8_t KVO_Path_Finder::search(int32_t sx, int32_t sy, int32_t gx, int32_t gy, const KVO_Path_Unit* unit,
                                float range, int32_t target_id, float* out_cost, int32_t pass_player,
                                int32_t pass_class, KVO_Path* path, uint8_t use_range) {
  const auto give_up = [&](uint8_t result) {
    if (out_cost) *out_cost = 0;
    if (path) path->clear();
    return result;
  };
  expanded_count = 0;
  heap_full = false;
  if (!unit || !host) return give_up(0);
  if (sx < 0 || sy < 0 || gx < 0 || gy < 0 || sx >= width || sy >= height || gx >= width || gy >= height)
    return give_up(0);

  // The goal area: the goal cell, or a target's footprint.
  KVO_Path_Target target;
  // An id the host cannot resolve counts as no target, and the search heads for the given cell.
  const bool has_target = target_id != -1 && host->get_target(target_id, target);
  goal_x0 = goal_x1 = gx;
  goal_y0 = goal_y1 = gy;
  if (has_target) {
    if (footprint_distance(*unit, target) <= range) return give_up(1);
    // The target's centre replaces the caller's goal, so the estimates below aim at it.
    gx = static_cast<int32_t>(target.x);
    gy = static_cast<int32_t>(target.y);
    goal_x0 = static_cast<int32_t>(target.x - target.radius_x);
    // The 0.01 keeps the far edge out of the next cell: centre 10 with radius 1 covers cells 9 and
    // 10, not 11.
    goal_x1 = static_cast<int32_t>(target.x + target.radius_x - 0.01f);
    goal_y0 = static_cast<int32_t>(target.y - target.radius_y);
    goal_y1 = static_cast<int32_t>(target.y + target.radius_y - 0.01f);
  } else if (range > 1) {
    const float d = std::sqrt(static_cast<float>((gx - sx) * (gx - sx) + (gy - sy) * (gy - sy)));
    if (d < range) return give_up(1);
  }
  // Comes after the range tests, so a unit that cannot move still succeeds when it is already
  // close enough.
  if (unit->max_speed == 0 && unit->prototype_id != 42) return give_up(0);

  words = host->tile_words(unit->movement_layer == 1 ? 1 : 0);
  // The host's mask lists classes the unit may enter; inverted and cut to 8 bits it lists those
  // that block. A mask of 0x05 becomes 0xFA.
  terrain_block = ~host->terrain_class_mask(unit->restriction) & 0xFF;
  obstruction_block = terrain_block | OBSTRUCTED;
  extra_terrains = has_extra_terrains();

  ignore_count = 0;
  const auto add_ignored = [&](int32_t id) {
    // Ids past the limit are dropped silently. The unit and its target go in first, so companions
    // are the ones lost.
    if (ignore_count < MAX_IGNORED) ignore[static_cast<size_t>(ignore_count++)] = id;
  };
  add_ignored(unit->id);
  if (has_target) add_ignored(target_id);
  for (int32_t id : unit->companions)
    if (id != unit->id) add_ignored(id);
  collected_count = 0;

  // Generations step by 8 to leave the low three bits free for the entry direction. The values 0
  // to 240 serve 31 searches, after which the visit map is refilled, so old marks can't pass for
  // new ones.
  if (generation < 240) {
    generation = static_cast<uint8_t>(generation + 8);
  } else {
    generation = 0;
    std::fill(visit.begin(), visit.end(), 0xFF);
    ++refill_count;
  }
  const auto cell = [](int32_t x, int32_t y) { return static_cast<size_t>(x * SIDE + y); };
  const auto in_goal_area = [&](int32_t x, int32_t y) {
    return (x == gx && y == gy) || (x >= goal_x0 && x <= goal_x1 && y >= goal_y0 && y <= goal_y1);
  };

  open_count = 0;
  // The cost array holds f, the way so far plus the estimate, not the way alone. The start gets no
  // visit mark, so later code recognises it by position.
  cost[cell(sx, sy)] = octile(sx, sy, gx, gy);
  push(sx, sy, cost[cell(sx, sy)]);
  int32_t best_x = sx, best_y = sy, best_h = octile(sx, sy, gx, gy);

  const float straight = std::sqrt(static_cast<float>((gx - sx) * (gx - sx) + (gy - sy) * (gy - sy)));
  // Effort is in hundredths of an expansion per tile of straight distance: 10 tiles at 2500 allow
  // 250. Units of computer players use computer_effort as a plain multiplier.
  const int32_t budget = unit->computer_player ? static_cast<int32_t>(straight) * computer_effort
                                               : static_cast<int32_t>(straight) * path_search_effort / 100;

  // An effort of -1 lifts the budget, but EXPANSION_CAP still applies.
  while (open_count > 0 && (path_search_effort == -1 || expanded_count <= budget) && expanded_count <= EXPANSION_CAP) {
    const int32_t cx = open[1].x, cy = open[1].y;
    const int32_t h = octile(cx, cy, gx, gy);
    const float dist = std::sqrt(static_cast<float>((cx - gx) * (cx - gx) + (cy - gy) * (cy - gy)));
    bool reached;
    // Range widens the goal only when there is no target; with one, a cell must be near its centre
    // or inside the goal rectangle.
    if (has_target)
      reached = dist < 1;
    else if (use_range)
      reached = dist - range < 1e-7f;
    else
      reached = dist < 1;
    if (reached || (cx >= goal_x0 && cx <= goal_x1 && cy >= goal_y0 && cy <= goal_y1)) {
      if (path && !build_path(cx, cy, sx, sy, *unit, pass_player, pass_class, path)) return give_up(0);
      if (out_cost) *out_cost = static_cast<float>(cost[cell(cx, cy)]);
      return 1;
    }
    // Remembers the cell closest to the goal for the case where the search fails; on a tie the
    // earlier one stays.
    if (h < best_h) best_x = cx, best_y = cy, best_h = h;
    pop();

    const bool is_start = cx == sx && cy == sy;
    const int entered = is_start ? -1 : visit[cell(cx, cy)] & 7;
    const uint8_t excluded = is_start ? 0 : BACK_MASK[entered];
    // An improved cell is pushed again and its older heap entry stays, so this takes the latest
    // cost from the array instead of the entry's f.
    const int32_t fc = cost[cell(cx, cy)];
    for (int n = 0; n < 8; ++n) {
      if (excluded >> n & 1) continue;
      const int32_t mx = cx + DX[n], my = cy + DY[n];
      if (mx < 0 || my < 0 || mx >= width || my >= height || (mx == sx && my == sy)) continue;
      // Subtracting h from fc leaves the way so far. From (0,0) towards (5,3), with fc and h both
      // 100, a diagonal step gives 0 + 23 + octile(4,2) = 23 + 77 = 100.
      const int32_t f_new = fc - h + ((n & 1) ? 16 : 23) + octile(mx, my, gx, gy);
      const size_t mi = cell(mx, my);
      const bool seen = (visit[mi] & 0xF8) == generation;
      if (seen && cost[mi] <= f_new) continue;
      const bool in_goal = in_goal_area(mx, my);
      if (!cell_passable(cx, cy, mx, my, n, in_goal, has_target, *unit, pass_player, pass_class)) continue;
      // A change of direction costs 1 more, so straighter routes win between otherwise equal ones.
      // The first step from the start also pays it, since entered is -1 there.
      const int32_t f_m = in_goal ? 0 : f_new + (n != entered ? 1 : 0);
      if (!seen || f_m < cost[mi]) {
        cost[mi] = f_m;
        // Must be stored before the goal test below, because build_path reads the direction of m
        // first.
        visit[mi] = static_cast<uint8_t>(generation | n);
        if (!push(mx, my, f_m)) break;
      }
      // A goal cell ends the search as soon as it is stepped on, without waiting its turn in the
      // heap. Its stored cost is 0, so the cost of the cell before it is reported.
      if (in_goal) {
        if (path && !build_path(mx, my, sx, sy, *unit, pass_player, pass_class, path)) return give_up(0);
        if (out_cost) *out_cost = static_cast<float>(fc);
        return 1;
      }
    }
    ++expanded_count;
    // A full open list ends the search as a spent budget does.
    if (heap_full) break;
  }
  if (path && !build_path(best_x, best_y, sx, sy, *unit, pass_player, pass_class, path)) return give_up(0);
  if (out_cost) *out_cost = static_cast<float>(best_h);
  return 0;
}

// Walks from the end to the start by undoing each entry direction, and keeps a cell only where the
// direction changes. Moves (0,0), (1,0), (2,0), (3,1) leave waypoints at the centres of (0,0),
// (2,0) and (3,1).
bool KVO_Path_Finder::build_path(int32_t ex, int32_t ey, int32_t sx, int32_t sy, const KVO_Path_Unit& unit,
                                 int32_t pass_player, int32_t pass_class, KVO_Path* path) {
  path->clear();
  path->created = host->world_time();
  const auto centre = [&](int32_t x, int32_t y) {
    return KVO_Waypoint{static_cast<float>(x) + 0.5f, unit.z, static_cast<float>(y) + 0.5f};
  };
  int32_t x = ex, y = ey, previous = -1;
  // Cells of the current generation lead back to the start; the walk is bounded anyway.
  for (int32_t steps = 0; !(x == sx && y == sy) && steps < CELLS; ++steps) {
    const int d = visit[static_cast<size_t>(x * SIDE + y)] & 7;
    if (d != previous && !path->insert_first_waypoint(centre(x, y))) {
      path->clear();
      return false;
    }
    previous = d;
    // With pass-through on, notes matching objects in the 3 by 3 block round each cell, so the
    // caller can learn what the route goes through. A neighbour may be noted several times.
    if (pass_class != -1) {
      // Shifts the block inwards at the edges: at x 99 on a map 100 wide it covers columns 97 to
      // 99.
      const int32_t x0 = std::clamp(x - 1, 0, std::max(0, width - 3));
      const int32_t y0 = std::clamp(y - 1, 0, std::max(0, height - 3));
      for (int32_t ty = y0; ty < y0 + 3 && ty < height; ++ty)
        for (int32_t tx = x0; tx < x0 + 3 && tx < width; ++tx) {
          const int32_t id = host->find_object_on_tile(pass_player, pass_class, tx, ty);
          if (id != -1 && collected_count < MAX_COLLECTED) collected[static_cast<size_t>(collected_count++)] = id;
        }
    }
    x -= DX[d];
    y -= DY[d];
  }
  // The start is added last and unconditionally, so a path that goes nowhere still has one
  // waypoint.
  if (!path->insert_first_waypoint(centre(sx, sy))) {
    path->clear();
    return false;
  }
  return true;
}

// Ids were gathered from the end of the route backwards, so reading them in reverse lists those
// near the start first. Only the first occurrence in that order is kept.
void KVO_Path_Finder::get_collected_ids(std::vector<int32_t>& out) const {
  out.clear();
  for (int32_t i = collected_count - 1; i >= 0; --i) {
    const int32_t id = collected[static_cast<size_t>(i)];
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
}

// Plans through the avoidance polygons instead of the grid. Returns 0 with an empty path when the
// target is already in range, 4 for unusable input, and otherwise the polygon set's own code. The
// ignore_count parameter hides the member that search uses.
int KVO_Path_Finder::find_path(KVO_Avoidance_Polygon_Set* avoidance, float sx, float sy, float gx, float gy,
                               float unit_radius, float range, int32_t target_id, const int32_t* ignore_ids,
                               int32_t ignore_count, const int32_t* extra_ids, int32_t extra_count, KVO_Path* path,
                               const std::vector<float>& terrain_row, bool keep_window, int32_t player) {
  KVO_Path_Target target;
  if (host && target_id != -1 && host->get_target(target_id, target)) {
    const float dx = std::max(0.0f, std::fabs(target.x - sx) - target.radius_x);
    const float dy = std::max(0.0f, std::fabs(target.y - sy) - target.radius_y);
    // The target counts as a box and the unit as a circle, so the radius comes off after the
    // distance is taken.
    if (std::sqrt(dx * dx + dy * dy) - unit_radius <= range) {
      if (path) path->clear();
      return 0;
    }
  }
  if (!path) return 4;
  path->clear();
  if ((ignore_count > 0 && !ignore_ids) || (extra_count > 0 && !extra_ids) || !host || !avoidance) return 4;
  const auto inside = [&](float x, float y) {
    return x >= 0 && y >= 0 && x < static_cast<float>(width) && y < static_cast<float>(height);
  };
  if (!inside(sx, sy) || !inside(gx, gy)) return 4;
  path->created = host->world_time();
  const uint32_t mask = host->terrain_class_mask(terrain_row);
  // The polygon set has to be prepared with these ignored ids and this mask before it is asked for
  // a path.
  avoidance->prepare(1, ignore_ids, ignore_count, mask);
  return avoidance->find_avoidance_path(sx, sy, unit_radius, gx, gy, target_id, range, mask, path, keep_window, player,
                                        extra_ids, extra_count, 0);
}

// Answers whether the unit can get there and how far it is, without returning a path. The tree can
// only veto; the polygons are tried next for short trips, and if they find nothing the grid search
// decides.
int KVO_Path_Finder::find_unit_path(const KVO_Path_Unit& unit, int32_t target_id, float sx, float sy, float gx,
                                    float gy, float range, float* out_length, int32_t pass_player,
                                    int32_t pass_class, KVO_Passability_Tree* tree, uint8_t use_range,
                                    KVO_Avoidance_Polygon_Set* avoidance, bool keep_window) {
  const auto inside = [&](float x, float y) {
    return x >= 0 && y >= 0 && x < static_cast<float>(width) && y < static_cast<float>(height);
  };
  if (!host || !inside(sx, sy) || !inside(gx, gy)) return 0;
  KVO_Path_Target target;
  const bool has_target = target_id != -1 && host->get_target(target_id, target);
  if (tree) {
    KVO_Path scratch;
    const uint8_t r = tree->find_path(&scratch, sx, sy, gx, gy, unit.radius_x + (has_target ? target.radius_x : 0),
                                      range, 0, 0, nullptr);
    if (r != 0 && r != 1) return 0;
  }
  if (avoidance && std::sqrt((gx - sx) * (gx - sx) + (gy - sy) * (gy - sy)) <= 10.0f) {
    // The second id is counted only when the target was found.
    const int32_t ignore[2] = {unit.id, target_id};
    KVO_Path scratch;
    const int r = find_path(avoidance, sx, sy, gx, gy, unit.radius_x, range, has_target ? target_id : -1, ignore,
                            has_target ? 2 : 1, nullptr, 0, &scratch, unit.restriction, keep_window, unit.player);
    if (r == 0 || r == 1) {
      scratch.compute_length();
      if (out_length) *out_length = scratch.length;
      return 1;
    }
  }
  // A copy placed at the requested start, so the footprint gap is measured from there and not from
  // where the unit stands.
  KVO_Path_Unit at = unit;
  at.x = sx, at.y = sy;
  const float d = has_target ? footprint_distance(at, target)
                             : std::sqrt((gx - sx) * (gx - sx) + (gy - sy) * (gy - sy));
  if (d < 1) return 0;
  return search(static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(gx),
                static_cast<int32_t>(gy), &unit, range, target_id, out_length, pass_player, pass_class, nullptr,
                use_range);
}

// Uses the tree when one is given and the grid search otherwise. The grid branch reports success
// and cost but leaves path untouched.
int KVO_Path_Finder::find_path_between(const KVO_Path_Unit& unit, float* out_length, float sx, float sy, float gx,
                                       float gy, float range, int32_t pass_player, int32_t pass_class,
                                       KVO_Path* path, KVO_Passability_Tree* tree, int32_t target_id,
                                       int32_t avoid_count, const int32_t* avoid_rects) {
  const auto inside = [&](float x, float y) {
    return x >= 0 && y >= 0 && x < static_cast<float>(width) && y < static_cast<float>(height);
  };
  if (!host || !inside(sx, sy) || !inside(gx, gy)) return 0;
  KVO_Path_Target target;
  const bool has_target = target_id != -1 && host->get_target(target_id, target);
  if (!tree)
    return search(static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(gx),
                  static_cast<int32_t>(gy), &unit, range, has_target ? target_id : -1, out_length, pass_player,
                  pass_class, nullptr, 1);
  KVO_Path scratch;
  // The tree needs somewhere to write even when the caller wants only the length.
  KVO_Path* into = path ? path : &scratch;
  const uint8_t r = tree->find_path(into, sx, sy, gx, gy, unit.radius_x + (has_target ? target.radius_x : 0), range,
                                    0, avoid_count, avoid_rects);
  // Runs whatever the result, so out_length is set even when the tree reports failure.
  into->compute_length();
  if (out_length) *out_length = into->length;
  return r == 0 || r == 1 ? 1 : 0;
}
