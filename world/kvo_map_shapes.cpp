// Tile shapes from elevations, the tiles' places on the screen, and elevation rectangles:
// passes over the map's tiles that every load, new map and elevation change runs.
#include <algorithm>
#include <array>
#include <cstdint>

#include "world/kvo_map.h"
#include "world/kvo_tile_lists.h"

uint8_t KVO_Map::get_tile_shape(int32_t x, int32_t y) {
  KVO_Tile* t = get_tile(x, y);
  if (!t) return 0;
  const int g = t->elevation;
  // The eight neighbours' elevations are read once (one off the map counts as level): every
  // load shapes every tile, and a neighbour was looked up again for each test below.
  int e[3][3];
  if (x > 0 && y > 0 && x + 1 < width && y + 1 < height) {
    for (int32_t dy = 0; dy < 3; ++dy) {
      const KVO_Tile* row = rows[size_t(y - 1 + dy)] + (x - 1);
      e[dy][0] = row[0].elevation;
      e[dy][1] = row[1].elevation;
      e[dy][2] = row[2].elevation;
    }
  } else {
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t nx = x + dx, ny = y + dy;
        const bool on = nx >= 0 && ny >= 0 && nx < width && ny < height;
        e[dy + 1][dx + 1] = on ? int(rows[size_t(ny)][nx].elevation) : g;
      }
  }
  auto hi = [&](int32_t dx, int32_t dy) { return e[dy + 1][dx + 1] == g + 1; };
  auto lo = [&](int32_t dx, int32_t dy) { return e[dy + 1][dx + 1] == g - 1; };
  const bool ul = hi(0, -1), ur = hi(1, 0), dr = hi(0, 1), dl = hi(-1, 0);
  if (ul && ur) return 14;
  if (dl && dr) return 13;
  if (ul && dl) return 16;
  if (ur && dr) return 15;
  if (ul) return 6;
  if (ur) return 8;
  if (dl) return 5;
  if (dr) return 7;
  if (hi(1, -1)) return (lo(-1, 0) && lo(0, 1)) ? 2 : 10;      // north
  if (hi(-1, 1)) return (lo(0, -1) && lo(1, 0)) ? 1 : 9;       // south
  if (hi(-1, -1)) return (lo(1, 0) && lo(0, 1)) ? 3 : 11;      // west
  if (hi(1, 1)) return (lo(0, -1) && lo(-1, 0)) ? 4 : 12;      // east
  return 0;
}

void KVO_Map::compute_shape(int32_t x, int32_t y) { rows[size_t(y)][x].shape_type = get_tile_shape(x, y); }

namespace {
// The shapes get_tile_shape gives an inner tile, by which neighbours stand one level higher
// and which one lower: bits 0-3 the edge neighbours one higher, (0,-1), (1,0), (0,1) and
// (-1,0); bits 4-7 the corners one higher, (1,-1), (-1,1), (-1,-1) and (1,1); bits 8-11 the
// edge neighbours one lower, in the edge order.
constexpr std::array<uint8_t, 4096> inner_shapes = [] {
  std::array<uint8_t, 4096> t{};
  for (unsigned i = 0; i < t.size(); ++i) {
    const bool ul = i & 1u, ur = i & 2u, dr = i & 4u, dl = i & 8u;
    const bool north = i & 16u, south = i & 32u, west = i & 64u, east = i & 128u;
    const bool lo_u = i & 256u, lo_r = i & 512u, lo_d = i & 1024u, lo_l = i & 2048u;
    uint8_t r = 0;
    if (ul && ur) r = 14;
    else if (dl && dr) r = 13;
    else if (ul && dl) r = 16;
    else if (ur && dr) r = 15;
    else if (ul) r = 6;
    else if (ur) r = 8;
    else if (dl) r = 5;
    else if (dr) r = 7;
    else if (north) r = lo_l && lo_d ? 2 : 10;
    else if (south) r = lo_u && lo_r ? 1 : 9;
    else if (west) r = lo_r && lo_d ? 3 : 11;
    else if (east) r = lo_u && lo_l ? 4 : 12;
    t[i] = r;
  }
  return t;
}();

// 1 when a equals b, else 0, by arithmetic: a whole map is shaped on every load.
constexpr unsigned same(unsigned a, unsigned b) {
  const unsigned d = a ^ b;
  return ((d | (0u - d)) >> 31) ^ 1u;
}
}  // namespace

void KVO_Map::shape_and_place_all_tiles() {
  // Every load shapes and places every tile: the inner ones by table, the edges (whose
  // missing neighbours count as level) in full. A tile's place takes its own shape. The
  // table is read through its pointer: bits stays below its size by construction, and a
  // checked index costs a test per tile in checked builds.
  const uint8_t* const shape_table = inner_shapes.data();
  for (int32_t y = 0; y < height; ++y) {
    KVO_Tile* row = rows[size_t(y)];
    if (y == 0 || y + 1 == height || width < 3) {
      for (int32_t x = 0; x < width; ++x) {
        row[x].shape_type = get_tile_shape(x, y);
        place_tile(row[x], x, y);
      }
      continue;
    }
    const KVO_Tile* up = rows[size_t(y - 1)];
    const KVO_Tile* down = rows[size_t(y + 1)];
    row[0].shape_type = get_tile_shape(0, y);
    place_tile(row[0], 0, y);
    for (int32_t x = 1; x + 1 < width; ++x) {
      const unsigned g = row[x].elevation, higher = g + 1, lower = g - 1;
      const unsigned u = up[x].elevation, r = row[x + 1].elevation, d = down[x].elevation, l = row[x - 1].elevation;
      const unsigned bits = same(u, higher) | same(r, higher) << 1 | same(d, higher) << 2 | same(l, higher) << 3 |
                            same(up[x + 1].elevation, higher) << 4 | same(down[x - 1].elevation, higher) << 5 |
                            same(up[x - 1].elevation, higher) << 6 | same(down[x + 1].elevation, higher) << 7 |
                            same(u, lower) << 8 | same(r, lower) << 9 | same(d, lower) << 10 | same(l, lower) << 11;
      row[x].shape_type = shape_table[bits];
      place_tile(row[x], x, y);
    }
    row[width - 1].shape_type = get_tile_shape(width - 1, y);
    place_tile(row[width - 1], width - 1, y);
  }
}

namespace {
// Shapes 2, 6, 8, 10, 14, 15 and 16 stand a step higher on the screen; looked up, as every
// load places every tile.
constexpr std::array<uint8_t, 256> raised_shapes = [] {
  std::array<uint8_t, 256> r{};
  for (int s : {2, 6, 8, 10, 14, 15, 16}) r[size_t(s)] = 1;
  return r;
}();
}  // namespace

void KVO_Map::place_tile(KVO_Tile& t, int32_t x, int32_t y) const {
  t.screen_x = int16_t((x + y) * tile_half_width);
  // A shape is a byte, the table 256 long: read through its pointer, without a checked index.
  t.screen_y =
      int16_t((y - x) * tile_half_height - (t.elevation + raised_shapes.data()[t.shape_type]) * elevation_step);
}

bool KVO_Map::clamp_rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (x1 < 0 || y1 < 0 || x0 >= width || y0 >= height) return false;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width - 1);
  y1 = std::min(y1, height - 1);
  return true;
}

void KVO_Map::update_screen_positions() {
  if (width > 0 && height > 0) update_screen_positions(0, 0, width - 1, height - 1);
}

void KVO_Map::update_screen_positions(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  for (int32_t y = y0; y <= y1; ++y) {
    KVO_Tile* row = rows[size_t(y)];
    for (int32_t x = x0; x <= x1; ++x) place_tile(row[x], x, y);
  }
}

void KVO_Map::invalidate_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      rows[size_t(y)][x].drawn_visibility = 204;
      rows[size_t(y)][x].view_flags = value;
    }
}

void KVO_Map::set_elevation_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t elevation, int32_t delta,
                                 int set_flag) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  if (set_flag) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        KVO_Tile& t = rows[size_t(y)][x];
        int32_t e = delta ? std::clamp(int32_t(t.elevation) + delta, 0, MAX_ELEVATION)
                          : std::clamp(elevation, 0, MAX_ELEVATION);
        if (e != t.elevation) {
          t.elevation = uint8_t(e);
          release_tile_picture(&t);
        }
      }
  }
  x0 = std::max(x0 - 1, 0);
  y0 = std::max(y0 - 1, 0);
  x1 = std::min(x1 + 1, width - 1);
  y1 = std::min(y1 + 1, height - 1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      KVO_Tile& t = rows[size_t(y)][x];
      release_tile_picture(&t);
      compute_shape(x, y);
      // The objects on the tile take the new ground height when the objects arrive
      // (their set_position); the changed-tile lists arrive with the players.
    }
  update_screen_positions(x0, y0, x1, y1);
  invalidate_rect(x0, y0, x1, y1, 0);
}
