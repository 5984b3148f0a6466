// A tiny orthographic ray caster for the world's art: objects are built from ellipsoids,
// capsules and convex solids in a ground frame whose unit is one pixel along the ground,
// seen from the south at the map's 2:1 projection, lit from the upper left, and turned
// into an indexed picture with shaded palette ramps, ground shadow pixels and an outline
// ring.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace world_art {

struct Vec {
  double x = 0, y = 0, z = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec a) { return std::sqrt(dot(a, a)); }
inline Vec normalise(Vec a) {
  const double l = length(a);
  return l > 0 ? a * (1.0 / l) : Vec{0, 0, 1};
}

// Palette indices of data-src/palette/palette.txt that the art draws with.
namespace pal {
constexpr int CLEAR = 0;
constexpr int SHADOW = 1;   // marks shadow pixels; the encoder stores them as shadow runs
constexpr int OUTLINE = 2;  // marks the outline seen behind buildings (outline kind 1)
constexpr int PLAYER = 16;  // 16..31: the player-colour range, dark to light
constexpr int GREY = 160;   // 160..176 dark to mid grey
constexpr int WATER = 177;  // 177..185 deep to light water
constexpr int LIGHT_GREY = 186;  // 186..191
constexpr int EARTH = 192;  // 192..207 dark loam to sand
constexpr int STONE = 208;  // 208..223 grey-brown stone
constexpr int LEAF = 224;   // 224..235 deep forest to light grass
constexpr int NOVA = 240;   // 240..245 amber to glowing gold
constexpr int GOLD = 10;
constexpr int HIGHLIGHT = 13;
constexpr int RED = 14;
constexpr int WHITE = 255;
}  // namespace pal

// A palette ramp the shading walks along (first index, entry count); count 1 is flat.
struct Material {
  int first = pal::GREY;
  int count = 17;
  double shine = 0;    // strength of a highlight toward white near the mirror direction
  int pattern = 0;     // 0 plain, 1 planks, 2 stone blocks, 3 thatch streaks
};

namespace mat {
Material player();
Material skin();
Material hair();
Material cloth();   // undyed cloth and leather
Material wood();
Material dark_wood();
Material metal();
Material stone();
Material blocks();  // dressed stone walls
Material planks();
Material thatch();
Material leaf();
Material dark_leaf();
Material earth();
Material nova();
Material flat(int index);
}  // namespace mat

// A rigid placement: origin and three orthonormal axes (forward, right, up) in the ground
// frame.
struct Placement {
  Vec origin{};
  Vec f{1, 0, 0}, r{0, 1, 0}, u{0, 0, 1};
  Vec point(Vec local) const { return origin + f * local.x + r * local.y + u * local.z; }
  Vec dir(Vec local) const { return f * local.x + r * local.y + u * local.z; }
  // This placement followed by a turn of the local frame about its own right axis (a
  // positive angle tips the up axis forward) around a local pivot.
  Placement tipped(double angle, Vec pivot) const;
  // Turned about the local forward axis around a local pivot (a positive angle rolls the
  // up axis toward the right).
  Placement rolled(double angle, Vec pivot) const;
  // Turned about the up axis by angle (radians, forward toward right).
  Placement turned(double angle) const;
  // Standing upright, unturned, at a point.
  static Placement at(Vec origin) {
    Placement p;
    p.origin = origin;
    return p;
  }
  Placement moved(Vec local) const;
};

// A placement facing the given map direction: facet k of n looks along the angle
// 2 pi (k + n / 8) / n from the map's x axis toward its y axis, so that facet 0 of eight
// faces screen right and the facets go round clockwise on screen.
Placement facing(int facet, int facets);

class Scene {
 public:
  void ellipsoid(Vec centre, Vec radii, const Placement& axes, const Material& m);
  void sphere(Vec centre, double radius, const Material& m) { ellipsoid(centre, {radius, radius, radius}, {}, m); }
  void capsule(Vec a, Vec b, double radius, const Material& m);
  // A convex solid given by planes n . p <= d (n of unit length).
  void convex(std::vector<std::pair<Vec, double>> planes, const Material& m, bool casts_shadow = true);
  // A box of half sizes h on a placement (its origin is the box centre).
  void box(const Placement& at, Vec half, const Material& m, bool casts_shadow = true);
  // A prism of sides faces around the placement's up axis, from height 0 to height, with
  // the two radii at the bottom and the top (a top radius of 0 makes a pyramid or cone).
  void prism(const Placement& at, int sides, double bottom_radius, double top_radius, double height,
             const Material& m);
  // A gable roof along the placement's forward axis: half length, half width, ridge height.
  void gable(const Placement& at, double half_length, double half_width, double height, const Material& m);
  // Every solid added from now on is cut at this height (a building under construction).
  void set_cut(double height) { cut_ = height; }

  struct Picture {
    int width = 0, height = 0;
    int hot_x = 0, hot_y = 0;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
  };
  struct Options {
    bool shadow = true;
    bool outline = false;      // a ring of outline pixels around the solid pixels
    bool shadow_only = false;  // keep only the shadow (a missile's ground shadow)
  };
  // The picture, cropped to what was drawn, with the hot spot at the ground origin.
  Picture render(const Options& options) const;

 private:
  struct Solid {
    int kind = 0;  // 0 ellipsoid, 1 capsule, 2 convex
    Vec a, b;      // ellipsoid centre; capsule ends
    double radius = 0;
    Placement axes;  // ellipsoid axes
    Vec radii;
    std::vector<std::pair<Vec, double>> planes;
    Material material;
    bool casts_shadow = true;
    Vec bound_centre;
    double bound_radius = 0;
  };
  // Distance along the ray to the first hit (the ray starts well in front of everything),
  // or a negative value; the outward normal in normal.
  static double hit(const Solid& s, Vec origin, Vec dir, Vec& normal);
  void add(Solid s);

  std::vector<Solid> solids_;
  double cut_ = 1e9;
};

// Screen position (x right, y down) of a ground-frame point relative to the ground origin.
inline void project(Vec p, double& sx, double& sy) {
  sx = (p.x + p.y) * 0.70710678118654752;
  sy = (p.y - p.x) * 0.35355339059327376 - p.z * 0.86602540378443865;
}

// The light: from the upper left of the screen and above.
Vec light_direction();

// The index a material shows at a lit point.
int shade(const Material& m, Vec normal, Vec point);

// Deterministic hashing for texture and scatter (no global generator).
uint32_t hash3(int32_t a, int32_t b, int32_t c);
double hash_unit(int32_t a, int32_t b, int32_t c);  // 0..1

}  // namespace world_art
