// Terrain tiles: each pixel of a tile picture is traced back to the point of the sloped
// surface it shows; the ground's texture is a function of the map position with a period
// of two tiles, so the four variants of the 2 x 2 pattern join without seams, and slopes
// are lit by their facing.
#include "tools/gen-world-art/terrain.h"

#include <algorithm>
#include <cmath>

namespace world_art {

int tile_box_height(int shape, const Tile_Metrics& m) {
  switch (shape) {
    case 1: case 5: case 7: case 9: case 13: return m.step;
    case 2: case 6: case 8: case 10: case 14: return m.height + m.step;
    default: return m.height;
  }
}

int tile_base(int shape) {
  switch (shape) {
    case 2: case 6: case 8: case 10: case 14: case 15: case 16: return 1;
    default: return 0;
  }
}

double tile_surface_height(int shape, double fx, double fy) {
  const double s = fx + fy, d = fx - fy;
  switch (shape) {
    case 1: return s >= 1 ? 1 - fx : fy;
    case 2: return s >= 1 ? 1 - fy : fx;
    case 3: return std::min(1 - fx, 1 - fy);
    case 4: return std::min(fx, fy);
    case 5: return 1 - fx;
    case 6: return 1 - fy;
    case 7: return fy;
    case 8: return fx;
    case 9: return fx < fy ? fy - fx : 0;
    case 10: return std::max(d, 0.0);
    case 11: return s >= 1 ? 0 : 1 - s;
    case 12: return s > 1 ? s - 1 : 0;
    case 13: return s >= 1 ? fy : 1 - fx;
    case 14: return s >= 1 ? fx : 1 - fy;
    case 15: return std::max(fx, fy);
    case 16: return std::max(1 - fx, 1 - fy);
    default: return 0;
  }
}

namespace {

struct Ground {
  // Map position in tiles within the 2 x 2 pattern (period 2) and the screen offset of
  // the point in the flat projection, for screen-space marks.
  double u, w;
};

// Smooth value noise of period two tiles, cells per tile n.
double noise(double u, double w, int n, int seed) {
  const int period = 2 * n;
  const double x = u * n, y = w * n;
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double tx = x - ix, ty = y - iy;
  auto at = [&](int i, int j) {
    return hash_unit(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const double b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return a + (b - a) * sy;
}

// Marks scattered n x n per tile (jittered, periodic): calls mark(dsx, dsy, h) with the
// pixel's screen offset from each nearby mark and the mark's own hash; the first mark that
// answers a colour wins.
template <typename F>
int marks(double u, double w, int n, int seed, const Tile_Metrics& m, F mark) {
  const int period = 2 * n;
  const int iu = static_cast<int>(std::floor(u * n)), iw = static_cast<int>(std::floor(w * n));
  for (int j = iw - 1; j <= iw + 1; ++j)
    for (int i = iu - 1; i <= iu + 1; ++i) {
      const int hi = ((i % period) + period) % period, hj = ((j % period) + period) % period;
      const uint32_t h = hash3(hi, hj, seed);
      const double su = (i + (h & 255) / 256.0) / n, sw = (j + ((h >> 8) & 255) / 256.0) / n;
      const double du = u - su, dw = w - sw;
      const double dsx = (du + dw) * m.width / 2, dsy = (dw - du) * m.height / 2;
      const int c = mark(dsx, dsy, h >> 16);
      if (c >= 0) return c;
    }
  return -1;
}

int ramp(int first, int count, double position) {
  return first + std::clamp(static_cast<int>(std::lround(position)), 0, count - 1);
}

// The colour of ground of this kind at a point; light is the slope's lighting in ramp steps.
int ground_colour(const std::string& kind, const Ground& g, double light, const Tile_Metrics& m) {
  const double n1 = noise(g.u, g.w, 3, 11), n2 = noise(g.u, g.w, 8, 12);
  if (kind == "grass") {
    const int tuft = marks(g.u, g.w, 6, 21, m, [&](double dx, double dy, uint32_t h) {
      if ((h & 3) == 0 || std::fabs(dx) > 0.5) return -1;
      const double tall = 2 + (h >> 2) % 3;
      if (dy < -tall || dy > 0.5) return -1;
      return ramp(pal::LEAF, 12, 7 + light + (dy < -tall + 1.5 ? 3 : -3));
    });
    if (tuft >= 0) return tuft;
    return ramp(pal::LEAF, 12, 5.5 + light + (n1 - 0.5) * 3 + (n2 - 0.5) * 1.6);
  }
  if (kind == "water" || kind == "shallows") {
    const bool shallow = kind == "shallows";
    if (shallow && n1 + (n2 - 0.5) * 0.4 > 0.62)  // sand showing through
      return ramp(pal::EARTH, 16, 12 + light + (n2 - 0.5) * 2);
    const int ripple = marks(g.u, g.w, 4, 31, m, [&](double dx, double dy, uint32_t h) {
      const double half = 2 + (h % 4);
      if (std::fabs(dx) > half || dy < -0.5 || dy > 1.5) return -1;
      if (dy > 0.5) return ramp(pal::WATER, 9, (shallow ? 4 : 2) + light);
      return shallow ? static_cast<int>(pal::LIGHT_GREY + 2) : ramp(pal::WATER, 9, 6.5 + light);
    });
    if (ripple >= 0) return ripple;
    return ramp(pal::WATER, 9, (shallow ? 5.5 : 2.8) + light + (n1 - 0.5) * 2 + (n2 - 0.5));
  }
  if (kind == "shore") {
    const double wet = n1 + (n2 - 0.5) * 0.5;
    if (wet > 0.68) {  // a tide pool with a bright rim
      if (wet < 0.72) return pal::LIGHT_GREY + 3;
      return ramp(pal::WATER, 9, 6 + light + (n2 - 0.5));
    }
    const int foam = marks(g.u, g.w, 5, 41, m, [&](double dx, double dy, uint32_t h) {
      if ((h & 1) || std::fabs(dx) > 2.5 || std::fabs(dy) > 0.5) return -1;
      return ramp(pal::EARTH, 16, 8 + light);
    });
    if (foam >= 0) return foam;
    return ramp(pal::EARTH, 16, (wet > 0.5 ? 10.5 : 13) + light + (n2 - 0.5) * 1.5);
  }
  if (kind == "forest") {
    const int leaf = marks(g.u, g.w, 9, 51, m, [&](double dx, double dy, uint32_t h) {
      if (std::fabs(dx) > 1.0 || std::fabs(dy) > 0.5) return -1;
      switch (h % 3) {
        case 0: return ramp(pal::LEAF, 12, 2 + light);
        case 1: return ramp(pal::EARTH, 16, 7 + light);
        default: return ramp(pal::LEAF, 12, 4 + light);
      }
    });
    if (leaf >= 0) return leaf;
    if (n1 > 0.6) return ramp(pal::LEAF, 12, 2.5 + light + (n2 - 0.5) * 2);  // moss
    return ramp(pal::EARTH, 16, 3.5 + light + (n1 - 0.5) * 2 + (n2 - 0.5) * 1.5);
  }
  if (kind == "sand") {
    const double band = std::sin((g.u * 3 + g.w * 1.5 + n1) * 3.14159265358979 * 2);
    return ramp(pal::EARTH, 16, 12.5 + light + band * 0.8 + (n2 - 0.5));
  }
  // dirt: packed earth with pebbles
  const int pebble = marks(g.u, g.w, 7, 61, m, [&](double dx, double dy, uint32_t h) {
    if ((h & 1) || dx * dx / 2.5 + dy * dy > 1.2) return -1;
    return ramp(pal::STONE, 16, (dy < 0 ? 11 : 6) + light);
  });
  if (pebble >= 0) return pebble;
  return ramp(pal::EARTH, 16, 8 + light + (n1 - 0.5) * 2.5 + (n2 - 0.5));
}

}  // namespace

bool is_terrain_kind(const std::string& kind) {
  for (const char* k : {"grass", "water", "shallows", "shore", "forest", "sand", "dirt"})
    if (kind == k) return true;
  return false;
}

bool surface_point(int shape, const Tile_Metrics& m, int px, int py, double& fx, double& fy) {
  const double hw = m.width / 2.0, hh = m.height / 2.0;
  const int b = tile_base(shape);
  const double s = px / hw;
  const double reach = std::min(s, 2 - s);
  if (reach < 0) return false;
  auto screen_y = [&](double d) {
    const double x = (s - d) / 2, y = (s + d) / 2;
    return (y - x + 1) * hh + (b - tile_surface_height(shape, x, y)) * m.step;
  };
  const double top = screen_y(-reach), bottom = screen_y(reach);
  if (py < 0 || py > tile_box_height(shape, m) || py < static_cast<int>(std::ceil(top - 1e-9)) ||
      py > bottom + 1e-9)
    return false;
  // The nearest surface point shown at this row: the largest d whose point is not below the
  // row (the surface's screen y never falls as d grows).
  double lo = -reach, hi = reach;
  for (int it = 0; it < 30; ++it) {
    const double mid = (lo + hi) / 2;
    (screen_y(mid) <= py + 1e-9 ? lo : hi) = mid;
  }
  fx = std::clamp((s - lo) / 2, 0.0, 1.0);
  fy = std::clamp((s + lo) / 2, 0.0, 1.0);
  return true;
}

Vec surface_normal(int shape, const Tile_Metrics& m, double fx, double fy) {
  // One elevation step in tile side units: the step's screen height over the projection's
  // vertical scale, against the tile side.
  const double rise = (m.step / 0.86602540378443865) / (m.width / 1.4142135623730951);
  const double e = 1e-3;
  const double dhx = (tile_surface_height(shape, std::min(fx + e, 1.0), fy) -
                      tile_surface_height(shape, std::max(fx - e, 0.0), fy)) /
                     (std::min(fx + e, 1.0) - std::max(fx - e, 0.0));
  const double dhy = (tile_surface_height(shape, fx, std::min(fy + e, 1.0)) -
                      tile_surface_height(shape, fx, std::max(fy - e, 0.0))) /
                     (std::min(fy + e, 1.0) - std::max(fy - e, 0.0));
  return normalise({-dhx * rise, -dhy * rise, 1});
}

double surface_light(int shape, const Tile_Metrics& m, double fx, double fy) {
  const Vec light = light_direction();
  return (dot(surface_normal(shape, m, fx, fy), light) - light.z) * 5.5;
}

std::vector<Scene::Picture> terrain_frames(const std::string& kind, const Tile_Metrics& m) {
  std::vector<Scene::Picture> frames;
  for (int shape = 0; shape < 17; ++shape) {
    const int box = tile_box_height(shape, m);
    for (int variant = 0; variant < 4; ++variant) {
      Scene::Picture p;
      p.width = m.width + 1;
      p.height = box + 1;
      p.px.assign(static_cast<size_t>(p.width) * p.height, pal::CLEAR);
      for (int px = 0; px <= m.width; ++px)
        for (int py = 0; py <= box; ++py) {
          double fx = 0, fy = 0;
          if (!surface_point(shape, m, px, py, fx, fy)) continue;
          const Ground g{(variant % 2) + fx, (variant / 2) + fy};
          p.px[static_cast<size_t>(py) * p.width + px] =
              static_cast<uint8_t>(ground_colour(kind, g, surface_light(shape, m, fx, fy), m));
        }
      frames.push_back(std::move(p));
    }
  }
  return frames;
}

}  // namespace world_art
