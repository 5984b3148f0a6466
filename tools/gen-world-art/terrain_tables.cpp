// The terrain tables. Every pixel of a tile shape's box is traced to the surface point it
// shows (as the tile pictures are), so a region "near the north-west side" or a projection
// of the flat diamond means the same pixels in the pictures and in the tables.
#include "tools/gen-world-art/terrain_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "view/view_terrain_tables.h"

namespace world_art {

namespace {

constexpr int SLOPES = 17;
constexpr int DIAMOND_ROWS = 49;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The flat diamond: row widths 1, 5, .. 97, .. 5, 1, pixel numbers row by row.
struct Diamond {
  std::array<int, DIAMOND_ROWS> width{}, left{}, first{};
  // Byte offset of each pixel from the first command byte of row 0 of a flat frame with
  // one copy command per row.
  std::array<int, DIAMOND_ROWS> row_offset{};
  int pixels = 0;
  Diamond() {
    int offset = 0;
    for (int r = 0; r < DIAMOND_ROWS; ++r) {
      width[r] = 1 + 4 * std::min(r, DIAMOND_ROWS - 1 - r);
      left[r] = 48 - (width[r] - 1) / 2;
      first[r] = pixels;
      pixels += width[r];
      row_offset[r] = offset + (width[r] < 64 ? 1 : 2);
      offset += (width[r] < 64 ? 1 : 2) + width[r] + 1;
    }
  }
  // The diamond pixel nearest to flat screen point (x, y).
  void nearest(double x, double y, int& row, int& k) const {
    row = std::clamp(static_cast<int>(std::lround(y)), 0, DIAMOND_ROWS - 1);
    k = std::clamp(static_cast<int>(std::lround(x)) - left[row], 0, width[row] - 1);
  }
  int number(int row, int k) const { return first[row] + k; }
  int offset(int row, int k) const { return row_offset[row] + k; }
};

// Where a surface point lies on the flat picture.
void flat_point(double fx, double fy, double& x, double& y) {
  x = (fx + fy) * 48;
  y = (fy - fx + 1) * 24;
}
void flat_surface(int row, int k, const Diamond& d, double& fx, double& fy) {
  const double x = d.left[row] + k, y = row;
  fy = std::clamp((x / 48 + y / 24 - 1) / 2, 0.0, 1.0);
  fx = std::clamp((x / 48 - y / 24 + 1) / 2, 0.0, 1.0);
}

// One slope shape's box: per row the covered columns left..right (one gapless run; gaps
// take the surface point of the pixel before) and each pixel's surface point.
struct Slope_Box {
  int rows = 0;
  std::vector<int> left, right;
  std::vector<std::vector<std::pair<double, double>>> point;
  int count(int r) const { return right[r] < left[r] ? 0 : right[r] - left[r] + 1; }
};

Slope_Box trace_box(int shape, const Tile_Metrics& m, const Diamond& d) {
  Slope_Box b;
  b.rows = tile_box_height(shape, m) + 1;
  b.left.assign(b.rows, 0);
  b.right.assign(b.rows, -1);
  b.point.resize(b.rows);
  for (int r = 0; r < b.rows; ++r) {
    if (shape == 0) {
      b.left[r] = d.left[r];
      b.right[r] = d.left[r] + d.width[r] - 1;
      for (int k = 0; k < d.width[r]; ++k) {
        double fx, fy;
        flat_surface(r, k, d, fx, fy);
        b.point[r].emplace_back(fx, fy);
      }
      continue;
    }
    int lo = -1, hi = -1;
    for (int px = 0; px <= m.width; ++px) {
      double fx, fy;
      if (!surface_point(shape, m, px, r, fx, fy)) continue;
      if (lo < 0) lo = px;
      hi = px;
    }
    if (lo < 0) continue;
    b.left[r] = lo;
    b.right[r] = hi;
    std::pair<double, double> last{0.5, 0.5};
    for (int px = lo; px <= hi; ++px) {
      double fx, fy;
      if (surface_point(shape, m, px, r, fx, fy)) last = {fx, fy};
      b.point[r].push_back(last);
    }
  }
  return b;
}

// Distance of a surface point from each neighbour, in the edge-mask bit order
// 0x80 NW, 0x40 NE, 0x20 SE, 0x10 SW, 0x08 N, 0x04 E, 0x02 S, 0x01 W (sides by their
// distance, corners by the larger distance to their two sides).
std::array<double, 8> neighbour_distances(double fx, double fy) {
  const double nw = fy, ne = 1 - fx, se = 1 - fy, sw = fx;
  return {std::max(sw, nw), std::max(sw, se), std::max(ne, se), std::max(ne, nw), sw, se, ne, nw};
}

// Span shape of the pixels of the box that `inside` accepts; empty when none.
template <class Inside>
std::vector<uint8_t> span_shape(const Slope_Box& b, Inside inside) {
  std::vector<uint8_t> out;
  for (int r = 0; r < b.rows; ++r) {
    int start = -1;
    for (int i = 0; i <= b.count(r); ++i) {
      const bool in = i < b.count(r) && inside(b.point[r][i].first, b.point[r][i].second);
      if (in && start < 0) start = i;
      if (!in && start >= 0) {
        out.push_back(static_cast<uint8_t>(r));
        out.push_back(static_cast<uint8_t>(b.left[r] + start));
        out.push_back(static_cast<uint8_t>(b.left[r] + i - 1));
        start = -1;
      }
    }
  }
  if (out.empty()) return out;
  out.insert(out.end(), {255, 0, 0});
  return out;
}

bool near_missing(unsigned mask, double fx, double fy, double band) {
  const auto dist = neighbour_distances(fx, fy);
  for (int bit = 0; bit < 8; ++bit)
    if ((mask & (1u << bit)) && dist[bit] < band) return true;
  return false;
}

// TILEEDGE (two regions per edge shape) or BLKEDGE (one).
std::vector<uint8_t> edge_file(const std::vector<Slope_Box>& boxes, bool black) {
  const int per = black ? 1 : 2;
  std::vector<uint8_t> out(4 * SLOPES + SLOPES * VIEW_EDGE_SHAPES * per * 4, 0);
  const auto masks = view_canonical_edge_masks();
  for (int s = 0; s < SLOPES; ++s) {
    const size_t table = 4 * SLOPES + static_cast<size_t>(s) * VIEW_EDGE_SHAPES * per * 4;
    set32(out, 4 * s, static_cast<uint32_t>(table));
    for (int e = 0; e < VIEW_EDGE_SHAPES; ++e) {
      const unsigned mask = masks[e];
      std::vector<std::vector<uint8_t>> regions;
      if (black) {
        regions.push_back(span_shape(boxes[s], [&](double fx, double fy) { return near_missing(mask, fx, fy, 0.16); }));
      } else {
        regions.push_back(span_shape(boxes[s], [&](double fx, double fy) { return !near_missing(mask, fx, fy, 0.3); }));
        regions.push_back(span_shape(boxes[s], [&](double fx, double fy) { return near_missing(mask, fx, fy, 0.3); }));
      }
      for (int k = 0; k < per; ++k) {
        if (regions[k].empty()) continue;
        set32(out, table + 4 * (e * per + k), static_cast<uint32_t>(out.size()));
        out.insert(out.end(), regions[k].begin(), regions[k].end());
      }
    }
  }
  return out;
}

void entry(std::vector<uint8_t>& file, const std::vector<uint8_t>& body) {
  put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
}

int row_command_size(int n) { return n == 0 ? 1 : (n < 64 ? 1 : 2) + n + 1; }

std::vector<uint8_t> template_entry(const Slope_Box& b, int width) {
  std::vector<uint8_t> body;
  int commands = 0;
  for (int r = 0; r < b.rows; ++r) commands += row_command_size(b.count(r));
  const uint32_t outline = 28, offsets = outline + 4 * b.rows;
  for (uint32_t v : {uint32_t(width), uint32_t(b.rows), 0u, 0u, uint32_t(commands), outline, offsets}) put32(body, v);
  for (int r = 0; r < b.rows; ++r) {
    if (b.count(r) == 0) {
      put16(body, 0x8000);
      put16(body, 0);
    } else {
      put16(body, static_cast<uint32_t>(b.left[r]));
      put16(body, static_cast<uint32_t>(width - 1 - b.right[r]));
    }
  }
  int at = 64 + 8 * b.rows;
  for (int r = 0; r < b.rows; ++r) {
    put32(body, static_cast<uint32_t>(at));
    at += row_command_size(b.count(r));
  }
  return body;
}

std::vector<uint8_t> filter_entry(const Slope_Box& b, const Diamond& d) {
  std::vector<uint8_t> body(4, 0);
  for (int r = 0; r < b.rows; ++r) {
    body.push_back(static_cast<uint8_t>(b.count(r)));
    for (int i = 0; i < b.count(r); ++i) {
      double x, y;
      flat_point(b.point[r][i].first, b.point[r][i].second, x, y);
      int ar, ak;
      d.nearest(x, y, ar, ak);
      // Bilinear samples of the four flat pixels around the point, merged where the
      // diamond's border makes two of them one.
      const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
      const double ax = x - x0, ay = y - y0;
      std::vector<std::pair<int, int>> samples;  // (offset, weight)
      int given = 0;
      for (int j = 0; j < 4; ++j) {
        const int sx = x0 + (j & 1), sy = y0 + (j >> 1);
        const double w = ((j & 1) ? ax : 1 - ax) * ((j >> 1) ? ay : 1 - ay);
        int weight = j == 3 ? 256 - given : static_cast<int>(std::lround(w * 256));
        given += weight;
        if (weight <= 0) continue;
        int sr, sk;
        d.nearest(sx, sy, sr, sk);
        const int off = d.offset(sr, sk);
        auto found = std::find_if(samples.begin(), samples.end(), [&](auto& p) { return p.first == off; });
        if (found != samples.end()) found->second += weight;
        else samples.emplace_back(off, weight);
      }
      put16(body, static_cast<uint32_t>(samples.size()) | static_cast<uint32_t>(d.number(ar, ak)) << 4);
      for (auto [off, weight] : samples) {
        const uint32_t v = static_cast<uint32_t>(weight) | static_cast<uint32_t>(off) << 9;
        body.push_back(static_cast<uint8_t>(v));
        body.push_back(static_cast<uint8_t>(v >> 8));
        body.push_back(static_cast<uint8_t>(v >> 16));
      }
    }
  }
  return body;
}

// The light level (row of the palette remap tables, 4 neutral) of a slope's surface point.
int remap_level(int shape, const Tile_Metrics& m, double fx, double fy) {
  return std::clamp(4 + static_cast<int>(std::lround(surface_light(shape, m, fx, fy) * 1.5)), 0, 8);
}

std::vector<uint8_t> low_quality_entry(int shape, const Slope_Box& b, const Diamond& d, const Tile_Metrics& m) {
  std::vector<uint8_t> body(4, 0);
  for (int r = 0; r < b.rows; ++r) {
    put32(body, static_cast<uint32_t>(b.count(r)));
    for (int i = 0; i < b.count(r); ++i) {
      const auto [fx, fy] = b.point[r][i];
      double x, y;
      flat_point(fx, fy, x, y);
      int sr, sk;
      d.nearest(x, y, sr, sk);
      put16(body, static_cast<uint32_t>(d.offset(sr, sk)));
      body.push_back(static_cast<uint8_t>(remap_level(shape, m, fx, fy)));
    }
  }
  return body;
}

// Light value 8 is neutral (colour table 4); each two values are one table.
std::vector<uint8_t> light_map(int value, const Diamond& d) {
  static constexpr double THRESHOLD[4] = {0.125, 0.625, 0.875, 0.375};
  std::vector<uint8_t> body;
  const double t = value / 2.0;
  for (int r = 0; r < DIAMOND_ROWS; ++r)
    for (int k = 0; k < d.width[r]; ++k) {
      const int whole = static_cast<int>(std::floor(t));
      const int table = whole + ((t - whole) > THRESHOLD[(r & 1) * 2 + (k & 1)] ? 1 : 0);
      body.push_back(static_cast<uint8_t>(std::clamp(table, 0, 8)));
    }
  return body;
}

// Pattern masks: 0-3 the base light of each slope family (its average shading), the rest
// shade or light a band along one side or corner (mask K: neighbour K mod 8 of the edge
// bit order, odd K raise, even K lower) and are ignored elsewhere.
std::vector<uint8_t> pattern_mask(int index, const Diamond& d, const Tile_Metrics& m) {
  static const std::vector<int> FAMILY[4] = {{3, 11, 5, 6, 16}, {4, 12, 7, 8, 15}, {1, 9, 2, 10}, {13, 14}};
  std::vector<uint8_t> body;
  int base = 8;
  if (index < 4) {
    double sum = 0;
    for (int s : FAMILY[index]) sum += surface_light(s, m, 0.5, 0.5);
    base = std::clamp(8 + static_cast<int>(std::lround(2 * sum / FAMILY[index].size())), 0, 17);
  }
  for (int r = 0; r < DIAMOND_ROWS; ++r)
    for (int k = 0; k < d.width[r]; ++k) {
      if (index < 4) {
        body.push_back(static_cast<uint8_t>(base << 2));
        continue;
      }
      double fx, fy;
      flat_surface(r, k, d, fx, fy);
      const double dist = neighbour_distances(fx, fy)[index % 8];
      const double band = 0.3;
      if (dist >= band) {
        body.push_back(1);
        continue;
      }
      const int strength = static_cast<int>(std::lround(3 * (1 - dist / band)));
      const bool raise = index % 2 == 1;
      const int v = std::clamp(raise ? 8 + strength : 8 - strength, 0, 17);
      body.push_back(static_cast<uint8_t>(v << 2 | (raise ? 2 : 0)));
    }
  return body;
}

// Blend modes: mode m blends over a band whose width grows with m; modes with alpha data
// fade across it, the others cut it with a wavy edge. Tiles 0-15 are the four sides in
// four variants (the wave differs), 16-19 the corners, 20-30 unions of sides.
constexpr bool MODE_HAS_ALPHA[VIEW_BLEND_MODES] = {false, true, true, false, true, true, false, true, true, false, true};

double blend_band(int mode) { return 0.14 + 0.025 * mode; }

// How much of the tile's own pixel shows at a surface point for blend tile t (0 neighbour
// .. 1 own).
double blend_own(int mode, int t, double fx, double fy) {
  const double nw = fy, ne = 1 - fx, se = 1 - fy, sw = fx;
  const double side_dist[4] = {nw, ne, se, sw};
  const double band = blend_band(mode);
  const double soft = MODE_HAS_ALPHA[mode] ? band * 0.6 : 0.0;
  auto own = [&](double dist, double wave) {
    const double edge = band + wave;
    if (soft <= 0) return dist < edge ? 0.0 : 1.0;
    return std::clamp((dist - (edge - soft)) / (2 * soft), 0.0, 1.0);
  };
  if (t < 16) {
    const int group = t / 4, variant = t % 4;
    const double along = group % 2 == 0 ? fx : fy;
    const double wave = 0.05 * std::sin(6.2831853 * (variant + 1) * along + variant * 1.7);
    // Groups SE, NE, SW, NW as slots of side_dist.
    static const int SLOT[4] = {2, 1, 3, 0};
    return own(side_dist[SLOT[group]], wave);
  }
  if (t < 20) {
    // 16 E, 17 S, 18 N, 19 W
    static const int A[4] = {1, 3, 1, 3}, B[4] = {2, 2, 0, 0};
    const int c = t - 16;
    return own(std::max(side_dist[A[c]], side_dist[B[c]]), 0.0);
  }
  // Unions of sides: bits NW 1, NE 2, SE 4, SW 8.
  static const int SIDES[11] = {2 | 8, 1 | 4, 1 | 8, 1 | 2, 4 | 8, 2 | 4, 2 | 4 | 8, 1 | 4 | 8, 1 | 2 | 8, 1 | 2 | 4,
                                1 | 2 | 4 | 8};
  double result = 1.0;
  for (int side = 0; side < 4; ++side)
    if (SIDES[t - 20] & (1 << side)) result = std::min(result, own(side_dist[side], 0.0));
  return result;
}

std::vector<uint8_t> blend_file(const Diamond& d) {
  std::vector<uint8_t> out;
  put32(out, VIEW_BLEND_MODES);
  put32(out, VIEW_BLEND_TILES);
  for (int mode = 0; mode < VIEW_BLEND_MODES; ++mode) {
    put32(out, static_cast<uint32_t>(d.pixels));
    for (int t = 0; t < VIEW_BLEND_TILES; ++t) out.push_back(MODE_HAS_ALPHA[mode] ? 1 : 0);
    std::vector<std::vector<uint8_t>> alpha(VIEW_BLEND_TILES);
    for (int r = 0; r < DIAMOND_ROWS; ++r)
      for (int k = 0; k < d.width[r]; ++k) {
        double fx, fy;
        flat_surface(r, k, d, fx, fy);
        uint32_t set = 0;
        for (int t = 0; t < VIEW_BLEND_TILES; ++t) {
          const double own = blend_own(mode, t, fx, fy);
          if (own < 1.0) set |= 1u << t;
          alpha[t].push_back(static_cast<uint8_t>(std::lround(own * 128)));
        }
        put32(out, set);
      }
    if (MODE_HAS_ALPHA[mode])
      for (int t = 0; t < VIEW_BLEND_TILES; ++t) out.insert(out.end(), alpha[t].begin(), alpha[t].end());
  }
  return out;
}

std::vector<uint8_t> colour_tables(const platform::Palette_Entries& palette) {
  std::vector<uint8_t> out(static_cast<size_t>(COLOR_TABLES) * 32768);
  std::vector<int> candidates;
  for (int i = 0; i < 256; ++i)
    if (!colour_entry_reserved(i)) candidates.push_back(i);
  for (int t = 0; t < COLOR_TABLES; ++t) {
    const int scale = COLOR_TABLE_SCALE[t];
    for (int c = 0; c < 32768; ++c) {
      const int r = std::min(255, ((c >> 10 & 31) * 8 + 4) * scale / 64);
      const int g = std::min(255, ((c >> 5 & 31) * 8 + 4) * scale / 64);
      const int b = std::min(255, ((c & 31) * 8 + 4) * scale / 64);
      int best = candidates[0], best_d = 1 << 30;
      for (int i : candidates) {
        const int dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        const int dist = dr * dr + dg * dg + db * db;
        if (dist < best_d) best_d = dist, best = i;
      }
      out[static_cast<size_t>(t) * 32768 + c] = static_cast<uint8_t>(best);
    }
  }
  return out;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace

bool colour_entry_reserved(int index) { return index <= 9 || (index >= 16 && index <= 31) || (index >= 246 && index <= 254); }

bool write_terrain_tables(const std::string& folder, const platform::Palette_Entries& palette, const Tile_Metrics& m,
                          std::string& error) {
  if (m.width != 96 || m.height != 48) {
    error = "the terrain tables are drawn for tiles of 96 x 48";
    return false;
  }
  const Diamond d;
  std::vector<Slope_Box> boxes;
  for (int s = 0; s < SLOPES; ++s) boxes.push_back(trace_box(s, m, d));
  std::vector<uint8_t> templates, filters, low, lights, patterns;
  for (int s = 0; s < SLOPES; ++s) {
    entry(templates, template_entry(boxes[s], m.width + 1));
    entry(filters, filter_entry(boxes[s], d));
    entry(low, low_quality_entry(s, boxes[s], d, m));
  }
  for (int l = 0; l < VIEW_LIGHT_MAPS; ++l) entry(lights, light_map(l, d));
  for (int p = 0; p < VIEW_PATTERN_MASKS; ++p) entry(patterns, pattern_mask(p, d, m));
  const std::string dir = folder + "/";
  return write_file(dir + "TILEEDGE.DAT", edge_file(boxes, false), error) &&
         write_file(dir + "BLKEDGE.DAT", edge_file(boxes, true), error) &&
         write_file(dir + "VIEW_ICM.DAT", colour_tables(palette), error) &&
         write_file(dir + "STEMPLET.DAT", templates, error) && write_file(dir + "FilterMaps.dat", filters, error) &&
         write_file(dir + "LightMaps.dat", lights, error) && write_file(dir + "PatternMasks.dat", patterns, error) &&
         write_file(dir + "blendmodes.dat", blend_file(d), error) && write_file(dir + "LoqMaps.dat", low, error);
}

}  // namespace world_art
