// Land growth, connections and the beach pass.
#include "scenario/random_map/kvo_random_map_land.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/kvo_map.h"

// Lays the map's ground: lands grow outwards from base squares, and connections later cut paths
// between points through whatever terrain is there. Both use the shared work grid, but
// differently: for lands it holds the zone that owns a tile, for connections the direction marks
// of the path search. Each module therefore clears the node lists first and leaves the map
// smoothed. Painting takes inclusive corners and clips them, so a rectangle wholly off the map
// paints nothing.
void random_map_paint_rect(KVO_RANDOM_MAP_MODULE& m, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m.width_1);
  y1 = std::min(y1, m.height_1);
  for (int32_t r = y0; r <= y1; ++r)
    for (int32_t c = x0; c <= x1; ++c) m.tile(c, r).terrain = uint8_t(terrain);
}

// Works in place without the change spreading: a tile turned to 2 or 37 is not in the water set,
// so it cannot make its neighbour wet. Water touching only at a corner counts.
void random_map_beach_pass(KVO_RANDOM_MAP_MODULE& m) {
  auto water = [](int32_t t) { return t == 1 || t == 4 || t == 22 || t == 23; };
  for (int32_t r = 0; r < m.height; ++r)
    for (int32_t c = 0; c < m.width; ++c) {
      const int32_t t = m.tile(c, r).terrain;
      if (water(t) || t == 2) continue;
      bool wet = false;
      for (int32_t dr = -1; dr <= 1 && !wet; ++dr)
        for (int32_t dc = -1; dc <= 1 && !wet; ++dc)
          if ((dr || dc) && m.on_map(c + dc, r + dr) && water(m.tile(c + dc, r + dr).terrain)) wet = true;
      if (!wet) continue;
      const bool beach = (t >= 32 && t <= 35) || t == 37 || t == 47;
      m.tile(c, r).terrain = uint8_t(beach ? 37 : 2);
    }
}

// ---- lands ----

KVO_Random_Map_Land::KVO_Random_Map_Land(KVO_Map* m, KVO_RANDOM_MAP_MODULE* p, const Random_Map_Land_Set& s)
    : KVO_RANDOM_MAP_MODULE(m, p, false), set(s) {
  priority = 1.0f;
}

// Gives 0 when the tile is taken or another zone lies within the land's spacing, otherwise the
// number of own-zone tiles in the surrounding 5 by 5. Lands sharing a zone do not repel each other
// and support each other's growth.
int32_t KVO_Random_Map_Land::neighbour_score(int32_t i, int32_t c, int32_t r) {
  if (work(c, r) != FREE) return 0;
  const Random_Map_Land_Info& land = set.lands[size_t(i)];
  const int32_t D = land.spacing;
  // Starting the half-width at f trims the upper corners: spacing 6 gives 3 (3.999996 cut down),
  // so the top rows reach 3, 4 and 5 columns before the full 6. The minimum of 2 keeps the 5 by 5
  // count whole.
  const int32_t f = std::max(2, int32_t(float(D) * 0.666666f));
  const int32_t first = std::min(r - D, r - 2), last = std::max(r + 2, r + D);
  int32_t half = f, n = 0;
  for (int32_t y = first; y <= last; ++y) {
    if (y >= 0 && y < height)
      for (int32_t x = std::max(0, c - half); x <= std::min(width_1, c + half); ++x) {
        const uint8_t v = work(x, y);
        if (v == land.zone) {
          if (std::abs(x - c) <= 2 && std::abs(y - r) <= 2) ++n;
        } else if (v < FREE && std::abs(x - c) <= D && std::abs(y - r) <= D) {
          return 0;
        }
      }
    // The window is a diamond-cornered box: it widens past the rows f away from the tile.
    if (y < r - f || y > r + f) ++half;
  }
  return n;
}

// Returns a percentage chance of refusal that rises by the fuzz for each tile outside the area;
// 100 or more becomes 101, a certain refusal. Fuzz 0 means no limit at all.
int32_t KVO_Random_Map_Land::edge_rejection(int32_t i, int32_t c, int32_t r) const {
  const Random_Map_Land_Info& land = set.lands[size_t(i)];
  const int32_t F = land.fuzz;
  if (F == 0) return 0;
  const int32_t L = land.area_left, T = land.area_top, R = land.area_right, B = land.area_bottom;
  const int32_t g = (R - L) / 4;
  const int32_t mL = std::min(L, g);
  const int32_t mR = R < width - g ? g : width - R;
  const int32_t dx = std::max(L - c, c - R);
  // Positive near or beyond a side, where the top and bottom limits move inwards to round the
  // corners. For columns 20 to 60 of 100 and rows 20 to 50, tile (25, 22) has hx 5, so dy is 20 -
  // 22 + 5 = 3; fuzz 20 then gives 60.
  const int32_t hx = std::max(L + mL - c, c - R + mR);
  int32_t dy;
  if (hx > 0) {
    const int32_t h = std::min(hx, (B - T) / 3);
    dy = std::max(T - r + h, r - B + h);
  } else {
    dy = std::max(T - r, r - B);
  }
  const int64_t q = int64_t(F) * (int64_t(std::max(dx, 0)) + std::max(dy, 0));
  return q >= 100 ? 101 : int32_t(q);
}

bool KVO_Random_Map_Land::module() {
  clear_node_lists();
  std::fill(grids->work.begin(), grids->work.end(), FREE);
  random_map_paint_rect(*this, 0, 0, width_1, height_1, set.base_terrain);
  const int32_t count = std::clamp(set.land_count, 0, RANDOM_MAP_SET_SIZE);
  std::vector<Random_Map_Tile_Node> frontier(static_cast<size_t>(count));
  std::vector<int64_t> grown(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    Random_Map_Land_Info& land = set.lands[size_t(i)];
    reset_head(frontier[size_t(i)]);
    const int32_t x0 = std::max(0, land.x - land.base_size), x1 = std::min(width_1, land.x + land.base_size);
    const int32_t y0 = std::max(0, land.y - land.base_size), y1 = std::min(height_1, land.y + land.base_size);
    if (x0 > x1 || y0 > y1) continue;
    // The base square counts towards the land's tiles: size 3 away from the edges is already 49. A
    // land whose square is wholly off the map was skipped above and never grows, as its frontier
    // stays empty.
    grown[size_t(i)] = int64_t(x1 - x0 + 1) * (y1 - y0 + 1);
    random_map_paint_rect(*this, x0, y0, x1, y1, land.terrain);
    for (int32_t r = y0; r <= y1; ++r)
      for (int32_t c = x0; c <= x1; ++c) work(c, r) = land.zone;
    for (int32_t r = y0; r <= y1; ++r) {
      if (x0 - 1 >= 0) insert_sorted(frontier[size_t(i)], x0 - 1, r, i, 0);
      if (x1 + 1 < width) insert_sorted(frontier[size_t(i)], x1 + 1, r, i, 0);
    }
    for (int32_t c = x0; c <= x1; ++c) {
      if (y0 - 1 >= 0) insert_sorted(frontier[size_t(i)], c, y0 - 1, i, 0);
      if (y1 + 1 < height) insert_sorted(frontier[size_t(i)], c, y1 + 1, i, 0);
    }
  }
  static constexpr int32_t NC[4] = {-1, 1, 0, 0}, NR[4] = {0, 0, -1, 1};   // left, right, above, below
  for (bool popped = true; popped;) {
    popped = false;
    // Each land takes at most one tile per round, so no land claims all the space before the
    // others start.
    for (int32_t i = 0; i < count; ++i) {
      Random_Map_Land_Info& land = set.lands[size_t(i)];
      int32_t c, r, v;
      if (grown[size_t(i)] >= land.tiles || !pop_front(frontier[size_t(i)], c, r, v)) continue;
      popped = true;
      const int32_t q = edge_rejection(i, c, r);
      if (q > 0 && (q >= 101 || rm_percent() < q)) {
        // A refused tile is no longer FREE, so no other land can claim it either.
        work(c, r) = REJECTED;
        continue;
      }
      const int32_t n = neighbour_score(i, c, r);
      // A tile dropped here for its score stays FREE and can be queued again when a neighbour is
      // claimed.
      if (work(c, r) != FREE || n == 0) continue;
      tile(c, r).terrain = uint8_t(land.terrain);
      work(c, r) = land.zone;
      for (int k = 0; k < 4; ++k) {
        const int32_t nc = c + NC[k], nr = r + NR[k];
        if (!on_map(nc, nr) || work(nc, nr) != FREE) continue;
        // Clumping sets how much close own tiles count: 5 of them at clumping 8 take 40 off the
        // key, against the random percentage.
        const float key = float(rm_percent() - n * land.clumping + 250);
        insert_sorted(frontier[size_t(i)], nc, nr, i, key);
      }
      ++grown[size_t(i)];
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    const Random_Map_Land_Info& land = set.lands[size_t(i)];
    int32_t c, r, v;
    while (pop_front(frontier[size_t(i)], c, r, v)) {
      auto ours = [&](int32_t x, int32_t y) { return on_map(x, y) && work(x, y) == land.zone; };
      // Closes one-tile gaps left between two opposite tiles of the land. Work is not updated, so
      // a filled tile cannot help to fill the next.
      if ((ours(c - 1, r) && ours(c + 1, r)) || (ours(c, r - 1) && ours(c, r + 1))) tile(c, r).terrain = uint8_t(land.terrain);
    }
    detach(frontier[size_t(i)]);
  }
  map->smooth_terrain(0, 0, width_1, height_1, set.base_terrain);
  return true;
}

// ---- connections ----

KVO_Random_Map_Connections::KVO_Random_Map_Connections(KVO_Map* m, KVO_RANDOM_MAP_MODULE* p,
                                                       const Random_Map_Connection_Set& s)
    : KVO_RANDOM_MAP_MODULE(m, p, false), set(s) {
  priority = 2.1f;
}

void KVO_Random_Map_Connections::connect(const Random_Map_Connection_Info& info, const Random_Map_Point& from,
                                         const Random_Map_Point& to) {
  int32_t gc = to.x, gr = to.y;
  if (!on_map(from.x, from.y) || !on_map(gc, gr)) return;
  find_path(from.x, from.y, gc, gr, info.cost.data());
  std::vector<std::pair<int32_t, int32_t>> collected;
  int32_t c = gc, r = gr;
  for (;;) {
    // Follows the search marks back from the goal. A mark outside 4 to 11 ends the walk, and each
    // tile left behind is set to 255, so the walk cannot circle.
    const uint8_t mark = work(c, r);
    int32_t nc = c, nr = r;
    switch (mark) {
      case 6: ++nr; break;
      case 7: --nr; break;
      case 4: ++nc; break;
      case 5: --nc; break;
      case 8: ++nc, ++nr; break;
      case 9: ++nc, --nr; break;
      case 10: --nc, ++nr; break;
      case 11: --nc, --nr; break;
      default: nc = -1; break;
    }
    if (nc < 0 || !on_map(nc, nr)) break;
    work(c, r) = 255;
    c = nc;
    r = nr;
    const int32_t t = tile(c, r).terrain;
    const int32_t tt = t < RANDOM_MAP_TERRAINS ? t : 0;
    // Each side of the box is drawn separately: width 3 with variation 1 reaches 2 tiles plus a
    // draw from 2.
    const int32_t w = info.width[size_t(tt)] - info.variation[size_t(tt)];
    const int32_t v = 2 * info.variation[size_t(tt)];
    const int32_t x0 = c - w - rm_draw(v), y0 = r - w - rm_draw(v);
    const int32_t x1 = c + w + rm_draw(v), y1 = r + w + rm_draw(v);
    for (int32_t y = std::max(0, y0); y <= std::min(height_1, y1); ++y)
      for (int32_t x = std::max(0, x0); x <= std::min(width_1, x1); ++x) collected.emplace_back(x, y);
  }
  // Replacing waits until the walk is over, because the box sizes are read from the terrain under
  // the path and must not see its own changes.
  for (const auto& [x, y] : collected) {
    const int32_t t = tile(x, y).terrain;
    if (t < RANDOM_MAP_TERRAINS && info.replacement[size_t(t)] >= 0) tile(x, y).terrain = uint8_t(info.replacement[size_t(t)]);
  }
}

bool KVO_Random_Map_Connections::module() {
  clear_node_lists();
  const int32_t count = std::clamp(set.connection_count, 0, RANDOM_MAP_SET_SIZE);
  for (int32_t n = 0; n < count; ++n) {
    const Random_Map_Connection_Info& info = set.connections[size_t(n)];
    const int32_t points = std::clamp(info.point_count, 0, RANDOM_MAP_SET_SIZE);
    // Every pair is joined once, so 4 points make 6 paths, each laid over the terrain the earlier
    // ones changed.
    for (int32_t j = 0; j < points; ++j)
      for (int32_t k = j + 1; k < points; ++k) connect(info, info.points[size_t(j)], info.points[size_t(k)]);
  }
  map->smooth_terrain(0, 0, width_1, height_1, 1);
  // Runs after smoothing so that the shores follow the final water edge.
  random_map_beach_pass(*this);
  return true;
}
