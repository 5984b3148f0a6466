// The map's markers: the ring that closes on a move's destination, the waypoint stake with
// its bobbing gem, and the waving flag of a gather point. They are drawn in fixed colours
// rather than player colour: the map shows them as tile sprites, which carry no owner.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/gen-world-art/markers.h"

namespace world_art {

namespace {

constexpr double PI = 3.14159265358979323846;

// A ring lying on the ground, made of short capsules round the circle.
void ground_ring(Scene& scene, double radius, double tube, const Material& m) {
  constexpr int SEGMENTS = 20;
  for (int k = 0; k < SEGMENTS; ++k) {
    const double a0 = 2 * PI * k / SEGMENTS, a1 = 2 * PI * (k + 1) / SEGMENTS;
    scene.capsule({std::cos(a0) * radius, std::sin(a0) * radius, tube},
                  {std::cos(a1) * radius, std::sin(a1) * radius, tube}, tube, m);
  }
}

// Frames 0..frames-1 of the move marker close in on the point: a gold ring with four light
// chevrons pointing at the middle.
void move_marker(int frame, int frames, Scene& scene) {
  const double radius = 16.0 - 10.0 * frame / std::max(1, frames);
  ground_ring(scene, radius, 1.7, mat::nova());
  const Material light{pal::LIGHT_GREY, 6, 0.5, 0};
  for (int k = 0; k < 4; ++k) {
    const double a = PI / 4 + PI / 2 * k;
    const Vec out{std::cos(a), std::sin(a), 0}, side{-std::sin(a), std::cos(a), 0};
    const Vec tip = out * (radius + 3) + Vec{0, 0, 1.4};
    scene.capsule(tip, tip + out * 5 + side * 4, 1.3, light);
    scene.capsule(tip, tip + out * 5 - side * 4, 1.3, light);
  }
}

// The waypoint marker stands up where the move marker lies flat: a stake on a small stone
// disc with a blue gem over it that bobs and turns a quarter round the frames (a quarter
// turn brings the gem back to its first look).
void waypoint_marker(int frame, int frames, Scene& scene) {
  scene.prism(Placement::at({0, 0, 0}), 10, 5.5, 5.0, 1.5, mat::stone());
  scene.capsule({0, 0, 1}, {0, 0, 15}, 1.2, mat::wood());
  const double t = double(frame) / std::max(1, frames);
  const double c = 22 + 2.0 * std::sin(2 * PI * t), turn = PI / 2 * t;
  const double h = 6.5, s3 = 1 / std::sqrt(3.0);
  std::vector<std::pair<Vec, double>> planes;
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      for (int sz : {-1, 1}) {
        const Vec n{sx * std::cos(turn) - sy * std::sin(turn), sx * std::sin(turn) + sy * std::cos(turn), double(sz)};
        planes.push_back({n * s3, (h + sz * c) * s3});
      }
  scene.convex(planes, {pal::WATER + 2, 7, 0.9, 0});
}

// A red pennant on a pole, waving: strips of cloth along the screen's right, each pushed
// across by a wave that travels out from the pole one quarter turn per frame.
void gather_flag(int frame, int frames, Scene& scene) {
  scene.prism(Placement::at({0, 0, 0}), 8, 4.5, 3.5, 2.5, mat::stone());
  scene.capsule({0, 0, 1}, {0, 0, 46}, 1.3, mat::dark_wood());
  scene.sphere({0, 0, 47.5}, 2.2, {pal::GOLD, 1, 0, 0});
  const Vec along = normalise(Vec{1, 1, 0}), across = normalise(Vec{-1, 1, 0});
  const Material red{48 + 3, 13, 0.1, 0};   // a fixed red ramp of the palette
  constexpr int STRIPS = 9;
  for (int k = 0; k < STRIPS; ++k) {
    const double out = 2.4 + 2.5 * k;
    const double phase = 0.8 * k - 2 * PI * frame / std::max(1, frames);
    Placement p;
    p.f = along, p.r = across, p.u = {0, 0, 1};
    p.origin = along * out + across * (0.35 * k * std::sin(phase)) + Vec{0, 0, 37.0 - 0.25 * k};
    scene.box(p, {1.35, 0.8, 7.5 - 0.35 * k}, red);
  }
}

}  // namespace

bool is_marker_subject(const std::string& s) {
  return s == "move_marker" || s == "waypoint_marker" || s == "gather_flag";
}

void marker(const std::string& subject, int frame, int frames, Scene& scene) {
  if (subject == "move_marker") move_marker(frame, frames, scene);
  else if (subject == "waypoint_marker") waypoint_marker(frame, frames, scene);
  else gather_flag(frame, frames, scene);
}

}  // namespace world_art
