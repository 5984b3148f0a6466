// Buildings: each finished on its footprint diamond, its foundation and rising stages with
// scaffolding, and its rubble. Sizes are in ground units; a tile's side is 96 / sqrt 2.
#include <algorithm>
#include <cmath>

#include "tools/gen-world-art/statics.h"

namespace world_art {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TILE = 67.882250993908561;

Placement at_height(double x, double y, double z) {
  Placement p;
  p.origin = {x, y, z};
  return p;
}

// A roof rising from a rectangle of half sizes hx, hy to a ridge along x (ridge half
// length hx - hy) at the given height: a hipped roof.
void hip_roof(Scene& scene, const Placement& at, double hx, double hy, double h, const Material& m) {
  std::vector<std::pair<Vec, double>> planes;
  auto add = [&](Vec n_local, Vec point_local) {
    const Vec n = at.dir(normalise(n_local));
    planes.push_back({n, dot(n, at.point(point_local))});
  };
  add({0, 0, -1}, {0, 0, 0});
  add({h, 0, hy}, {hx, 0, 0});
  add({-h, 0, hy}, {-hx, 0, 0});
  add({0, h, hy}, {0, hy, 0});
  add({0, -h, hy}, {0, -hy, 0});
  scene.convex(planes, m);
}

void flag(Scene& scene, Vec foot, double height, double phase) {
  scene.capsule(foot, foot + Vec{0, 0, height}, 1.0, mat::dark_wood());
  Placement banner = at_height(foot.x + 0.5, foot.y + 7, foot.z + height - 6);
  banner = banner.turned(0.15 * std::sin(phase));
  scene.box(banner, {0.6, 7, 5}, mat::player());
}

void footprint_pad(Scene& scene, double half, const Material& m) {
  // The trodden ground of the footprint: a thin diamond on the map (a square in ground
  // units), casting no shadow.
  scene.box(at_height(0, 0, 0.5), {half, half, 0.5}, m, false);
}

double footprint_half(const std::string& s) {
  if (s == "centre" || s == "barracks") return 1.5 * TILE;
  if (s == "gate_post") return 0.5 * TILE;
  return TILE;  // two by two
}

// The gate stands three tiles along x and one across; its posts stand beyond its ends.
constexpr double GATE_HX = 1.5 * TILE, GATE_HY = 0.5 * TILE;

// One door leaf hinged at x = hinge, closed along x towards the middle or swung open along y.
void gate_leaf(Scene& scene, double hinge, bool open) {
  const double side = hinge < 0 ? 1 : -1, half = GATE_HX / 2 - 1;
  Placement leaf = open ? at_height(hinge + side * 4, side * (half + 2), 20).turned(3.14159265358979 / 2)
                        : at_height(hinge + side * half, 0, 20);
  scene.box(leaf, {half, 3.5, 20}, mat::planks());
  for (double z : {8.0, 32.0}) scene.box(leaf.moved({0, 0, z - 20}), {half, 4, 1.6}, mat::metal());
}

// The building's own solids; cut marks an unfinished stage (solids end at that height).
void structure(const std::string& s, Scene& scene, double phase) {
  if (s == "centre") {
    scene.box(at_height(0, 0, 17), {74, 74, 17}, mat::blocks());
    scene.box(at_height(0, 0, 48), {66, 66, 14}, mat::planks());
    hip_roof(scene, at_height(0, 0, 62), 74, 74, 36, mat::player());
    // A corner tower with a conical cap, and the door.
    scene.prism(at_height(60, 60, 0), 10, 17, 15, 84, mat::blocks());
    scene.prism(at_height(60, 60, 84), 10, 20, 0.5, 26, mat::player());
    scene.box(at_height(-74, 0, 12), {1.5, 12, 12}, mat::dark_wood());
    flag(scene, {60, 60, 110}, 20, phase);
  } else if (s == "house") {
    scene.box(at_height(0, 0, 4), {44, 36, 4}, mat::stone());
    scene.box(at_height(0, 0, 19), {41, 33, 11}, mat::planks());
    scene.gable(at_height(0, 0, 30), 46, 38, 24, mat::player());
    scene.box(at_height(22, -16, 44), {4, 4, 10}, mat::stone());  // chimney
    scene.box(at_height(-4, 33.5, 9), {6, 1.2, 9}, mat::dark_wood());
  } else if (s == "barracks") {
    scene.box(at_height(0, 0, 20), {82, 48, 20}, mat::blocks());
    scene.gable(at_height(0, 0, 40), 88, 54, 30, mat::thatch());
    scene.box(at_height(-20, 48.5, 13), {10, 1.5, 13}, mat::dark_wood());
    for (int k = 0; k < 2; ++k) flag(scene, {-60 + 120.0 * k, 62, 0}, 62, phase + k);
    // A weapon rack before the wall.
    scene.capsule({30, 60, 14}, {60, 60, 14}, 1.2, mat::dark_wood());
    for (int k = 0; k < 4; ++k) scene.capsule({33 + 8.0 * k, 62, 0}, {33 + 8.0 * k, 58, 22}, 0.9, mat::metal());
  } else if (s == "drop_food") {
    scene.prism(at_height(10, 8, 0), 12, 26, 24, 34, mat::planks());
    scene.prism(at_height(10, 8, 34), 12, 30, 0.5, 26, mat::thatch());
    scene.box(at_height(-28, -18, 8), {14, 12, 8}, mat::planks());
    flag(scene, {-40, 36, 0}, 48, phase);
    for (int k = 0; k < 3; ++k) scene.ellipsoid({-30.0 + 9 * k, 34, 5}, {5, 4, 5}, {}, mat::cloth());  // sacks
  } else if (s == "drop_carbon") {
    for (double x : {-36.0, 36.0})
      for (double y : {-30.0, 30.0}) scene.capsule({x, y, 0}, {x, y, 32}, 2.2, mat::dark_wood());
    scene.gable(at_height(0, 0, 32), 42, 36, 18, mat::planks());
    for (int k = 0; k < 6; ++k) {
      const double z = 3.5 + 6.5 * (k / 3), y = -18.0 + 12 * (k % 3) + (k / 3) * 6;
      if (k / 3 && (k % 3) == 2) continue;
      scene.capsule({-28, y, z}, {28, y, z}, 3.3, mat::wood());
    }
    flag(scene, {40, 44, 0}, 48, phase);
  } else if (s == "drop_ore") {
    scene.box(at_height(-10, -10, 14), {30, 28, 14}, mat::blocks());
    scene.gable(at_height(-10, -10, 28), 34, 32, 18, mat::planks());
    for (int k = 0; k < 5; ++k)
      scene.box(at_height(28.0 + 5 * (k % 2), 24.0 - 9 * k, 3).turned(0.5 * k), {5, 4, 3}, mat::stone());
    // A cart with its wheels.
    scene.box(at_height(30, -36, 12), {12, 7, 4}, mat::planks());
    for (int side : {-1, 1})
      scene.ellipsoid({30, -36 + side * 8.0, 7}, {6, 1.2, 6}, at_height(0, 0, 0), mat::dark_wood());
    flag(scene, {-44, 40, 0}, 48, phase);
  } else if (s == "drop_nova") {
    scene.box(at_height(-4, -6, 22), {40, 38, 22}, mat::blocks());
    hip_roof(scene, at_height(-4, -6, 44), 44, 42, 26, mat::player());
    // The store's sign: a great crystal on the roof, and crystals stacked at the door.
    scene.prism(at_height(-4, -6, 64), 6, 5, 4.5, 18, mat::nova());
    scene.prism(at_height(-4, -6, 82), 6, 4.5, 0.2, 9, mat::nova());
    for (int k = 0; k < 4; ++k) {
      Placement c = at_height(44.0 + 5 * (k % 2), 24.0 - 11 * k, 0).turned(k).tipped(0.2 * (k % 2 ? 1 : -1), {});
      scene.prism(c, 6, 3.5, 3, 12 + 3 * (k % 2), mat::nova());
      scene.prism(c.moved({0, 0, 12.0 + 3 * (k % 2)}), 6, 3, 0.2, 5, mat::nova());
    }
  } else if (s == "market") {
    // An open hall on a stone floor: posts under a striped canopy, goods of every resource
    // on the counters, and a tall pole with the owner's banner.
    scene.box(at_height(0, 0, 3), {50, 44, 3}, mat::stone());
    for (double x : {-42.0, 42.0})
      for (double y : {-36.0, 36.0}) scene.capsule({x, y, 6}, {x, y, 40}, 2.0, mat::dark_wood());
    hip_roof(scene, at_height(0, 0, 42), 52, 46, 28, mat::player());
    // The canopy's valance, striped in the owner's colour and plain cloth, on every side.
    for (int k = 0; k < 5; ++k) {
      const Material& m = k % 2 ? mat::cloth() : mat::player();
      scene.box(at_height(-41.6 + 20.8 * k, 46.5, 38), {10.4, 1, 4}, m);
      scene.box(at_height(-41.6 + 20.8 * k, -46.5, 38), {10.4, 1, 4}, m);
      scene.box(at_height(52.5, -36.8 + 18.4 * k, 38), {1, 9.2, 4}, m);
      scene.box(at_height(-52.5, -36.8 + 18.4 * k, 38), {1, 9.2, 4}, m);
    }
    scene.box(at_height(-18, 0, 13), {6, 30, 7}, mat::planks());  // the counters
    scene.box(at_height(22, 0, 13), {6, 30, 7}, mat::planks());
    for (int k = 0; k < 3; ++k) scene.ellipsoid({-18, -20.0 + 14 * k, 24}, {5, 4, 4}, {}, mat::cloth());
    scene.capsule({22, -24, 22}, {22, -8, 22}, 3.0, mat::wood());
    scene.box(at_height(22, 10, 22).turned(0.4), {4, 3, 2.5}, mat::stone());
    scene.prism(at_height(22, 24, 20), 6, 3.5, 0.2, 12, mat::nova());
    flag(scene, {48, 42, 0}, 62, phase);
  } else if (s == "gate" || s == "gate_open") {
    // A stone sill between the posts, a lintel beam overhead and the two leaves.
    scene.box(at_height(0, 0, 1.5), {GATE_HX, GATE_HY * 0.7, 1.5}, mat::stone());
    scene.box(at_height(0, 0, 46), {GATE_HX + 4, 5, 3}, mat::dark_wood());
    for (double hinge : {-GATE_HX, GATE_HX}) gate_leaf(scene, hinge, s == "gate_open");
    flag(scene, {0, 0, 49}, 14, phase);
  } else if (s == "gate_post") {
    scene.box(at_height(0, 0, 26), {22, 22, 26}, mat::blocks());
    scene.prism(at_height(0, 0, 52), 4, 24, 2, 16, mat::player());
  } else {  // storehouse: the common store
    scene.box(at_height(0, 0, 15), {38, 32, 15}, mat::planks());
    scene.gable(at_height(0, 0, 30), 42, 36, 20, mat::player());
    scene.box(at_height(-38.5, 0, 10), {1.2, 10, 10}, mat::dark_wood());
    for (int k = 0; k < 3; ++k) scene.ellipsoid({-50.0, -20.0 + 10 * k, 5}, {5, 4, 5}, {}, mat::cloth());
  }
}

double structure_height(const std::string& s) {
  if (s == "centre") return 130;
  if (s == "gate" || s == "gate_open" || s == "gate_post") return 68;
  if (s == "barracks" || s == "market") return 70;
  return 55;
}

void scaffold(Scene& scene, double half, double height) {
  const double h = half * 0.8;
  for (double x : {-h, h})
    for (double y : {-h, h}) scene.capsule({x, y, 0}, {x, y, height}, 1.4, mat::wood());
  for (double z = 10; z < height; z += 14) {
    scene.capsule({-h, h, z}, {h, h, z}, 1.0, mat::wood());
    scene.capsule({-h, -h, z}, {-h, h, z}, 1.0, mat::wood());
  }
}

}  // namespace

std::vector<std::string> building_subjects() {
  return {"centre",    "house",       "barracks", "storehouse", "drop_food", "drop_carbon",
          "drop_ore",  "drop_nova",   "market",   "gate",       "gate_post"};
}

std::vector<std::string> building_roles(const std::string& s) {
  if (s == "gate") return {"finished", "open", "build", "rubble"};
  return {"finished", "build", "rubble"};
}

void building(const std::string& s, const std::string& role, int frame, int frames, Scene& scene) {
  const double half = footprint_half(s);
  if (s == "gate") scene.box(at_height(0, 0, 0.5), {GATE_HX * 0.9, GATE_HY * 0.8, 0.5}, mat::earth(), false);
  else footprint_pad(scene, half * 0.8, mat::earth());
  if (role == "finished" || role == "open") {
    structure(role == "open" ? "gate_open" : s, scene, 0);
    return;
  }
  if (role == "rubble") {
    scene.set_cut(7);
    structure(s, scene, 0);
    scene.set_cut(1e9);
    for (int k = 0; k < 14; ++k) {
      const double a = 2.4 * k, d = half * 0.25 + half * 0.5 * hash_unit(k, 1, 11);
      Placement p = at_height(std::cos(a) * d, std::sin(a) * d, 3).turned(a).tipped(hash_unit(k, 2, 11) - 0.5, {});
      if (k % 3 == 0) scene.box(p, {14, 1.8, 1.8}, mat::dark_wood());
      else scene.box(p, {4 + 3 * hash_unit(k, 3, 11), 4, 3}, mat::stone());
    }
    return;
  }
  // Building: frame 0 is the foundation (the pad with corner stakes and a rope line), the
  // later frames rise to just below the finished height.
  const double h = half * 0.85;
  for (double x : {-h, h})
    for (double y : {-h, h}) scene.capsule({x, y, 0}, {x, y, 8}, 1.3, mat::wood());
  for (int k = 0; k < 4; ++k) {
    const double a0 = PI / 2 * k, a1 = PI / 2 * (k + 1);
    const Vec c0{std::cos(a0) - std::sin(a0), std::sin(a0) + std::cos(a0), 0};
    const Vec c1{std::cos(a1) - std::sin(a1), std::sin(a1) + std::cos(a1), 0};
    scene.capsule(c0 * h + Vec{0, 0, 6.5}, c1 * h + Vec{0, 0, 6.5}, 0.35, mat::flat(pal::LIGHT_GREY + 1));
  }
  if (frame == 0 || frames < 2) {
    for (int k = 0; k < 6; ++k)
      scene.box(at_height(-half * 0.5 + 9.0 * k, -half * 0.6, 2).turned(0.3 * k), {4, 3, 2}, mat::stone());
    return;
  }
  const double rise = static_cast<double>(frame) / frames;
  scene.set_cut(structure_height(s) * rise * 0.9);
  structure(s, scene, 0);
  scene.set_cut(1e9);
  scaffold(scene, half, std::min(structure_height(s), structure_height(s) * rise + 10));
}

}  // namespace world_art
