// Resources and loads: trees of several kinds and their stump, ore and nova that shrink in
// stages, berry bushes, the cliff pieces, and what workers carry home.
#include <algorithm>
#include <cmath>

#include "tools/gen-world-art/statics.h"

namespace world_art {

namespace {

// Builds the map's natural objects and the goods that workers carry. resource() picks the builder
// by subject and reads the frame either as a stage of depletion (ore, nova, berries) or as a
// variant (trees, cliffs). Irregular shapes come from hash_unit() with fixed seeds and not from a
// random generator, so a given frame comes out the same each time. basket() and carried_load()
// serve the people instead: they take a figure's placement or joints and its scale, and share
// rock() and crystal() with the resources.
constexpr double PI = 3.14159265358979323846;

void rock(Scene& scene, Vec centre, double size, int seed, const Material& m) {
  Placement p = Placement::at(centre).turned(hash_unit(seed, 1, 3) * PI);
  p = p.tipped((hash_unit(seed, 2, 3) - 0.5) * 0.8, {}).rolled((hash_unit(seed, 3, 3) - 0.5) * 0.8, {});
  scene.box(p, {size * (0.8 + 0.4 * hash_unit(seed, 4, 3)), size * (0.7 + 0.3 * hash_unit(seed, 5, 3)), size * 0.6}, m);
}

void crystal(Scene& scene, Vec base, double height, double radius, double lean, double turn) {
  Placement p = Placement::at(base).turned(turn).tipped(lean, {});
  // The shaft takes three quarters of the height and the point the rest. The point starts at the
  // shaft's upper radius, 0.9 of the lower one, so that no step shows, and is moved along the
  // tilted axis to stay in line.
  scene.prism(p, 6, radius, radius * 0.9, height * 0.75, mat::nova());
  scene.prism(p.moved({0, 0, height * 0.75}), 6, radius * 0.9, 0.01, height * 0.25, mat::nova());
}

void oak(Scene& scene, int seed, double scale) {
  scene.capsule({0, 0, 0}, {0, 0, 42 * scale}, 3.6 * scale, mat::dark_wood());
  scene.capsule({0, 0, 30 * scale}, {8 * scale, -5 * scale, 44 * scale}, 2.0 * scale, mat::dark_wood());
  // Clump 0 sits on the trunk's axis and 10 higher as the crown's top; the other six form a ring
  // round it.
  for (int k = 0; k < 7; ++k) {
    const double a = 2 * PI * k / 7 + hash_unit(seed, k, 1);
    const double d = k == 0 ? 0 : 10 * scale;
    const Vec c{std::cos(a) * d, std::sin(a) * d, (52 + 9 * hash_unit(seed, k, 2) + (k == 0 ? 10 : 0)) * scale};
    const double r = (12 + 4 * hash_unit(seed, k, 4)) * scale;
    scene.ellipsoid(c, {r, r, r * 0.85}, {}, mat::leaf());
  }
}

void pine(Scene& scene, double scale) {
  scene.capsule({0, 0, 0}, {0, 0, 70 * scale}, 2.8 * scale, mat::dark_wood());
  // Each tier is base height, radius and height. They overlap, the first ending at 44 while the
  // second begins at 32, so the trunk doesn't show between them.
  const double tiers[3][3] = {{14, 18, 30}, {32, 14, 26}, {50, 10, 24}};
  for (const auto& t : tiers)
    scene.prism(Placement::at({0, 0, t[0] * scale}), 9, t[1] * scale, 0.5, t[2] * scale, mat::dark_leaf());
}

void birch(Scene& scene, int seed, double scale) {
  scene.capsule({0, 0, 0}, {0, 0, 56 * scale}, 2.4 * scale, {pal::LIGHT_GREY, 6, 0, 1});
  for (int k = 0; k < 5; ++k) {
    const double a = 2 * PI * k / 5 + hash_unit(seed, k, 5);
    const Vec c{std::cos(a) * 6 * scale, std::sin(a) * 6 * scale, (50 + 12 * hash_unit(seed, k, 6)) * scale};
    scene.ellipsoid(c, {8 * scale, 8 * scale, 13 * scale}, {}, {pal::LEAF + 4, 8, 0, 0});
  }
}

void poplar(Scene& scene, double scale) {
  scene.capsule({0, 0, 0}, {0, 0, 30 * scale}, 3.0 * scale, mat::dark_wood());
  // The crown spans heights 24 to 92 and so hides the end of the trunk at 30.
  scene.ellipsoid({0, 0, 58 * scale}, {11 * scale, 11 * scale, 34 * scale}, {}, {pal::LEAF + 2, 9, 0, 0});
}

// The sides a cliff piece's frame joins, as the map's cliff table gives them: toward +x,
// +y, -x, -y (the map's columns and rows); +1 keeps the high ground on the side's left,
// -1 on its right, 0 is open.
constexpr int CLIFF_SIDES[24][4] = {
    {-1, 1, 0, 0},  {0, 1, 0, 1},   {0, 1, 0, 1},   {1, 0, 0, 1},   {1, 0, 1, 0},   {1, 0, 1, 0},
    {0, 0, 1, -1},  {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, -1, 0}, {-1, 0, -1, 0}, {-1, 0, -1, 0},
    {1, -1, 0, 0},  {-1, 0, 0, -1}, {0, 0, -1, 1},  {0, 1, 1, 0},   {1, 0, 0, 0},   {0, 0, 1, 0},
    {0, 1, 0, 0},   {0, 0, 0, 1},   {-1, 0, 0, 0},  {0, 0, -1, 0},  {0, -1, 0, 0},  {0, 0, 0, -1},
};
constexpr double CLIFF_TILE = 67.882250993908561;   // a tile's side in ground units

// A broken rock wall from the piece's point to the edge of its 3 x 3 cell on every joined
// side, stepped down toward the low ground; frames of one shape differ by their sides, and
// the two frames of a straight piece by the scatter of their rocks.
void cliff(Scene& scene, int frame) {
  const Vec dirs[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  const int* sides = CLIFF_SIDES[frame % 24];
  for (int d = 0; d < 4; ++d) {
    if (!sides[d]) continue;
    const Vec along = dirs[d];
    // For a side toward +x with the value 1 this is +y; with -1 it is -y.
    const Vec low = Vec{-along.y, along.x, 0} * double(sides[d]);   // toward the low ground
    const int rocks = 7;
    for (int k = 0; k < rocks; ++k) {
      // 1.5 tiles lead from the middle of the 3 x 3 cell to its edge. The seven blocks are about
      // 14.5 apart and at least 18 long, so the wall has no gaps.
      const double t = (k + 0.5) / rocks * 1.5 * CLIFF_TILE;
      // k stays below 13 and 13 * d + k below 97, so no two rocks of any side or frame share a
      // seed. This is what makes frames 1 and 2, which join the same sides, look different.
      const int seed = 97 * frame + 13 * d + k;
      const Vec at = along * t + low * ((hash_unit(seed, 1, 11) - 0.5) * 10);
      const double h = 34 + 14 * hash_unit(seed, 2, 11);
      Placement p = Placement::at(at).turned(std::atan2(along.y, along.x) + (hash_unit(seed, 3, 11) - 0.5) * 0.5);
      scene.box(p.moved({0, 0, h * 0.5}), {9 + 4 * hash_unit(seed, 4, 11), 11, h * 0.5}, mat::stone());
      // The scree at the foot of the face.
      rock(scene, at + low * 16 + Vec{0, 0, 3}, 6 + 3 * hash_unit(seed, 5, 11), seed, mat::stone());
    }
    // The top edge of the high ground behind the face.
    scene.box(Placement::at(along * (0.75 * CLIFF_TILE) - low * 14).turned(std::atan2(along.y, along.x)).moved({0, 0, 22}),
              {0.78 * CLIFF_TILE, 10, 22}, mat::earth());
  }
  scene.sphere({0, 0, 30}, 14, mat::stone());   // the joint at the piece's point
}

}  // namespace

// resource() draws a berry bush for any subject it has no branch for, so a name added here needs a
// branch there.
bool is_resource_subject(const std::string& s) {
  return s == "tree" || s == "stump" || s == "ore_mine" || s == "nova_crystal" || s == "berry_bush" ||
         s == "cliff";
}

std::vector<std::string> resource_roles(const std::string&) { return {"stand"}; }

void resource(const std::string& subject, const std::string&, int frame, int frames, Scene& scene) {
  // Stages run from full (frame 0) to a last remnant.
  const double left = 1.0 - static_cast<double>(frame) / (frames + 1);
  if (subject == "tree") {
    // Here the frame chooses the kind of tree. Oak and birch also take it as a seed, so frames 0
    // and 4 are different oaks, while pines and poplars repeat exactly.
    switch (frame % 4) {
      case 0: oak(scene, frame, 1.0); break;
      case 1: pine(scene, 1.0); break;
      case 2: birch(scene, frame, 1.0); break;
      default: poplar(scene, 1.0); break;
    }
  } else if (subject == "cliff") {
    cliff(scene, frame);
  } else if (subject == "stump") {
    scene.prism(Placement::at({0, 0, 0}), 10, 4.8, 4.2, 5.5, mat::wood());
    for (int k = 0; k < 3; ++k) {
      const double a = 2 * PI * k / 3 + 0.4;
      scene.capsule({std::cos(a) * 3, std::sin(a) * 3, 1.5}, {std::cos(a) * 8, std::sin(a) * 8, 0.2}, 1.3,
                    mat::dark_wood());
    }
  } else if (subject == "ore_mine") {
    const int rocks = std::max(2, static_cast<int>(std::lround(11 * left)));
    for (int k = 0; k < rocks; ++k) {
      // Rocks wind outward in a spiral, with distances 3, 9.6 and so on. Place and seed depend on
      // k alone, so a later stage loses the outermost rocks and the others stay where they were.
      const double a = 2.4 * k, d = 3 + 2.2 * std::sqrt(k) * 3;
      const Vec c{std::cos(a) * d, std::sin(a) * d, 3.0 + (k == 0 ? 5 : 0)};
      rock(scene, c, 5.5 + 3 * hash_unit(k, 9, 9), k, mat::stone());
      scene.sphere(c + Vec{0.5, 1.5, 3.5}, 1.8, {pal::EARTH + 9, 7, 0.9, 0});  // ore showing
    }
  } else if (subject == "nova_crystal") {
    rock(scene, {0, 0, 2}, 9, 3, mat::stone());
    const int count = std::max(2, static_cast<int>(std::lround(7 * left)));
    for (int k = 0; k < count; ++k) {
      // Unlike the ore, the crystals are spaced anew round the circle for each count, and they
      // also get shorter: the middle one drops from 26 to 18.2 when left is 0.4.
      const double a = 2 * PI * k / count + 0.3;
      const double d = k == 0 ? 0 : 6;
      crystal(scene, {std::cos(a) * d, std::sin(a) * d, 4}, (k == 0 ? 26 : 15) * (0.5 + 0.5 * left), 3.2,
              k == 0 ? 0 : 0.35, a);
    }
  } else {  // berry bush
    for (int k = 0; k < 6; ++k) {
      const double a = 2 * PI * k / 6;
      const Vec c{std::cos(a) * 6, std::sin(a) * 6, 8 + 2 * hash_unit(k, 1, 7)};
      scene.ellipsoid(c, {8, 8, 7}, {}, mat::leaf());
    }
    scene.ellipsoid({0, 0, 12}, {8, 8, 8}, {}, mat::leaf());
    const int berries = std::max(2, static_cast<int>(std::lround(16 * left)));
    for (int k = 0; k < berries; ++k) {
      const double a = 2.4 * k, z = 6 + 9 * hash_unit(k, 2, 7);
      // Keeps the berries near the surface of the leaves: 12.5 from the axis at height 11, drawing
      // in to 10.5 at height 6. The leaves are the same at all stages.
      const double d = 12.5 - std::fabs(z - 11) * 0.4;
      scene.sphere({std::cos(a) * d, std::sin(a) * d, z}, 1.6, {pal::RED, 1, 0, 0});
    }
  }
}

void basket(Scene& scene, const Placement& at, double s, Load contents) {
  scene.prism(at, 8, 4.0 * s, 5.2 * s, 5.5 * s, {pal::EARTH + 5, 9, 0, 1});
  const Vec top = at.point({0, 0, 5.5 * s});
  for (int k = 0; k < 5; ++k) {
    const double a = 2 * PI * k / 5;
    // The ring of five is laid out in the basket's own axes, so the contents tilt with it. Loads
    // without a case below leave the basket empty.
    const Vec c = top + at.dir({std::cos(a) * 2.2 * s, std::sin(a) * 2.2 * s, 0.8 * s});
    switch (contents) {
      case Load::food: scene.sphere(c, 1.6 * s, {pal::RED, 1, 0, 0}); break;
      case Load::ore: rock(scene, c, 1.8 * s, k, mat::stone()); break;
      case Load::nova: crystal(scene, c - at.u * (1.0 * s), 5 * s, 1.2 * s, 0.3, a); break;
      default: break;
    }
  }
}

void carried_load(Scene& scene, const Figure_Joints& j, double s, Load load) {
  const Placement& t = j.torso;
  const Vec shoulder = j.head + t.u * (-4.5 * s) + t.r * (4.5 * s);
  switch (load) {
    case Load::wood:
      for (int k = 0; k < 3; ++k) {
        // Two logs lie side by side, 3.4 apart, and the third rests above the gap at 1.7 across
        // and 3.2 up; with a radius of 1.8 they just touch.
        const Vec c = shoulder + t.u * ((2.5 + (k == 2 ? 3.2 : 0)) * s) + t.r * ((k == 1 ? 3.4 : k == 2 ? 1.7 : 0) * s);
        scene.capsule(c - t.f * (11 * s), c + t.f * (11 * s), 1.8 * s, mat::wood());
      }
      break;
    case Load::meat:
      scene.ellipsoid(shoulder + t.u * (3 * s), {7 * s, 3.2 * s, 3 * s}, t, {pal::RED, 1, 0, 0});
      scene.capsule(shoulder + t.u * (3 * s) - t.f * (6 * s), shoulder + t.u * (3 * s) - t.f * (10 * s), 1.2 * s,
                    mat::flat(pal::LIGHT_GREY + 3));
      break;
    case Load::ore: {
      const Vec back = j.head + t.f * (-6.5 * s) + t.u * (-9 * s);
      scene.ellipsoid(back, {3.5 * s, 5.5 * s, 6.5 * s}, t, mat::cloth());
      for (int k = 0; k < 3; ++k) rock(scene, back + t.u * (6 * s) + t.r * ((k - 1) * 2.5 * s), 2.0 * s, k, mat::stone());
      break;
    }
    default: {
      Placement at = t;
      // Midway between the hands, a little lower and further forward. The axes are still the
      // torso's, so the basket leans with the body.
      at.origin = (j.left_hand + j.right_hand) * 0.5 + t.u * (-2.5 * s) + t.f * (1.5 * s);
      basket(scene, at, s, load);
      break;
    }
  }
}

}  // namespace world_art
