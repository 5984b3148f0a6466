// People, animals and boats: a jointed figure posed per frame of each action, dressed and
// armed by kind.
#include "tools/gen-world-art/people.h"

#include <algorithm>
#include <cmath>

namespace world_art {

namespace {


// A limb direction in the body frame: swung forward by a (radians from hanging straight
// down) and out to the side by spread.
Vec limb(double a, double spread, double side) {
  // side is 1 or -1, so the vector already has length one. a = 0 without spread gives {0, 0, -1},
  // and a = pi/2 gives {1, 0, 0}.
  return normalise({std::sin(a) * std::cos(spread), side * std::sin(spread), -std::cos(a) * std::cos(spread)});
}

}  // namespace

// Legs hang in the body frame, while torso, head and arms use a copy of it tipped by the lean, so
// leaning leaves the feet in place. The joints come back in the ground frame, as shield and quiver
// need them.
Figure_Joints human(Scene& scene, const Placement& body, const Pose& p, const Outfit& o) {
  Figure_Joints j;
  const double s = o.scale;
  // Crouch and bob move the hips alone, so the pose has to bend the legs to match: a crouch of 4
  // on straight legs 21.5 long puts the ankles about 4.5 below the ground.
  const double hip_z = (21.0 - p.crouch + p.bob) * s;
  const Material tunic = o.muted ? mat::cloth() : mat::player();
  const Material skin = o.muted ? mat::flat(pal::STONE + 6) : mat::skin();
  const Material legs = mat::cloth();
  // Legs.
  for (int side : {-1, 1}) {
    const double hip = side < 0 ? p.hip_l : p.hip_r;
    const double knee = side < 0 ? p.knee_l : p.knee_r;
    const Vec h{0, side * 3.2 * s, hip_z};
    const Vec k = h + limb(hip, p.leg_spread, side) * (11 * s);
    // A positive knee angle comes off the thigh's swing and folds the shin backward: hip 0.5 with
    // knee 0.5 leaves the shin hanging down.
    const Vec a = k + limb(hip - knee, p.leg_spread * 0.4, side) * (10.5 * s);
    scene.capsule(body.point(h), body.point(k), 2.4 * s, legs);
    scene.capsule(body.point(k), body.point(a), 2.0 * s, legs);
    scene.ellipsoid(body.point(a + Vec{1.6 * s, 0, 0.6 * s}), {3.0 * s, 1.8 * s, 1.3 * s}, body, mat::dark_wood());
  }
  // Torso, leaning forward about the hips.
  const Placement torso = body.tipped(p.lean, {0, 0, hip_z});
  j.torso = torso;
  if (o.dress) {
    // Starting 12 below the hips and standing 13 high, the skirt overlaps the torso by 1. It
    // follows the torso, so a forward lean swings its hem back.
    Placement skirt = torso.moved({0, 0, hip_z - 12 * s});
    scene.prism(skirt, 10, 11 * s, 5.5 * s, 13 * s, tunic);
  }
  scene.ellipsoid(torso.point({0, 0, hip_z + 7 * s}), {4.6 * s, 6.2 * s, 8.6 * s}, torso, tunic);
  scene.ellipsoid(torso.point({0, 0, hip_z + 0.5 * s}), {4.8 * s, 6.0 * s, 1.6 * s}, torso, mat::dark_wood());
  if (o.cloak)
    scene.ellipsoid(torso.point({-4.2 * s, 0, hip_z + 5 * s}), {1.6 * s, 7.0 * s, 11 * s}, torso, tunic);
  // Head.
  const Vec head{0.6 * s, 0, hip_z + 19 * s};
  // The head's centre, from which quiver measures. At scale 1 with no crouch, bob or lean it is 40
  // up, and the radius of 4.1 puts the crown at 44.1.
  j.head = torso.point(head);
  scene.capsule(torso.point({0, 0, hip_z + 14 * s}), torso.point(head), 1.8 * s, skin);
  scene.sphere(torso.point(head), 4.1 * s, skin);
  switch (o.headgear) {
    case Headgear::hair:
      scene.ellipsoid(torso.point(head + Vec{-1.0 * s, 0, 1.6 * s}), {4.0 * s, 4.3 * s, 3.3 * s}, torso, mat::hair());
      break;
    case Headgear::long_hair:
      scene.ellipsoid(torso.point(head + Vec{-1.6 * s, 0, 0.4 * s}), {4.0 * s, 4.5 * s, 5.0 * s}, torso, mat::hair());
      break;
    case Headgear::helmet:
      scene.ellipsoid(torso.point(head + Vec{-0.3 * s, 0, 1.4 * s}), {4.6 * s, 4.6 * s, 3.8 * s}, torso, mat::metal());
      scene.capsule(torso.point(head + Vec{4.2 * s, 0, 1.5 * s}), torso.point(head + Vec{4.6 * s, 0, -1.5 * s}),
                    0.7 * s, mat::metal());
      if (o.plume)
        scene.ellipsoid(torso.point(head + Vec{-1.5 * s, 0, 7.5 * s}), {5.5 * s, 1.3 * s, 3.2 * s}, torso, tunic);
      break;
    case Headgear::horned:
      scene.ellipsoid(torso.point(head + Vec{-0.3 * s, 0, 1.4 * s}), {4.7 * s, 4.7 * s, 3.9 * s}, torso, mat::metal());
      for (int side : {-1, 1})
        scene.capsule(torso.point(head + Vec{0, side * 4.2 * s, 2.5 * s}),
                      torso.point(head + Vec{1.0 * s, side * 7.5 * s, 7.0 * s}), 1.0 * s,
                      mat::flat(pal::LIGHT_GREY + 1));
      break;
    case Headgear::hood:
      scene.ellipsoid(torso.point(head + Vec{-0.8 * s, 0, 0.8 * s}), {4.8 * s, 4.9 * s, 4.8 * s}, torso, tunic);
      break;
  }
  // Arms.
  for (int side : {-1, 1}) {
    const double swing = side < 0 ? p.arm_l : p.arm_r;
    const double spread = side < 0 ? p.spread_l : p.spread_r;
    const double elbow = side < 0 ? p.elbow_l : p.elbow_r;
    // Shoulders sit in the torso frame, so arm angles count from the torso's own down, not the
    // ground's.
    const Vec sh{0, side * 6.4 * s, hip_z + 13 * s};
    const Vec el = sh + limb(swing, spread, side) * (8.5 * s);
    // The elbow adds to the swing, the opposite sense to the knee, so a positive value brings the
    // forearm forward: swing 0.1 with elbow 0.2 puts it at 0.3.
    const Vec ha = el + limb(swing + elbow, spread * 0.5, side) * (8 * s);
    scene.capsule(torso.point(sh), torso.point(el), 2.0 * s, tunic);
    scene.capsule(torso.point(el), torso.point(ha), 1.7 * s, skin);
    scene.sphere(torso.point(ha), 2.0 * s, skin);
    (side < 0 ? j.left_hand : j.right_hand) = torso.point(ha);
    (side < 0 ? j.left_forearm : j.right_forearm) = torso.dir(normalise(ha - el));
  }
  return j;
}

// A tool held in a hand: a haft along dir from the hand (grip at the given fraction of the
// length), and its head.
void tool(Scene& scene, Vec hand, Vec dir, double length, double grip, Tool kind, double s) {
  // dir must have unit length, as it is not normalised here. At scale 1 a length of 20 gripped at
  // 0.3 reaches 6 behind the hand and 14 ahead.
  const Vec a = hand - dir * (length * grip * s), b = hand + dir * (length * (1 - grip) * s);
  switch (kind) {
    case Tool::sword:
      // The sword takes no account of grip: its handle is fixed around the hand, and length counts
      // from the hand to the end of the blade.
      scene.capsule(hand - dir * (2.5 * s), hand + dir * (1.5 * s), 0.9 * s, mat::dark_wood());
      scene.capsule(hand + dir * (1.5 * s), hand + dir * (length * s), 1.0 * s, mat::metal());
      break;
    case Tool::axe:
    case Tool::great_axe: {
      const double r = kind == Tool::great_axe ? 1.3 : 0.9;
      scene.capsule(a, b, r * s, mat::wood());
      // Two cross products give a direction square to the haft in the upright plane that holds it:
      // a haft along {1, 0, 0} gets side {0, -1, 0} and blade {0, 0, -1}, edge down. A vertical
      // haft has no single such plane, so dir should not be vertical.
      const Vec side = normalise(cross(dir, {0, 0, 1}));
      const Vec blade = normalise(cross(dir, side));
      const double w = kind == Tool::great_axe ? 5.5 : 3.5;
      scene.capsule(b - dir * (2 * s), b - dir * (2 * s) + blade * (w * s), (kind == Tool::great_axe ? 2.6 : 1.8) * s,
                    mat::metal());
      break;
    }
    case Tool::pick: {
      scene.capsule(a, b, 0.9 * s, mat::wood());
      const Vec side = normalise(cross(dir, {0, 0, 1}));
      const Vec across = normalise(cross(dir, side));
      scene.capsule(b - across * (4.5 * s), b + across * (4.5 * s), 1.1 * s, mat::metal());
      break;
    }
    case Tool::hammer:
      scene.capsule(a, b, 0.9 * s, mat::wood());
      scene.capsule(b - normalise(cross(dir, {0, 0, 1})) * (2.2 * s), b + normalise(cross(dir, {0, 0, 1})) * (2.2 * s),
                    1.9 * s, mat::metal());
      break;
    case Tool::spear:
      scene.capsule(a, b, 0.8 * s, mat::wood());
      scene.capsule(b, b + dir * (4 * s), 1.1 * s, mat::metal());
      break;
  }
}

void shield(Scene& scene, const Figure_Joints& j, double s, bool muted) {
  const Placement& t = j.torso;
  // The offsets follow the torso's axes, so the shield turns and leans with the torso, not with
  // the forearm.
  const Vec centre = j.left_hand + t.r * (-1.2 * s) + t.f * (1.0 * s);
  Placement face = t;
  face.origin = centre;
  scene.ellipsoid(centre, {1.3 * s, 9.0 * s, 10.0 * s}, face, muted ? mat::wood() : mat::player());
  scene.sphere(centre + t.r * (-1.2 * s), 1.6 * s, mat::metal());
}

void bow(Scene& scene, Vec grip, Vec up, Vec forward, double draw, double s) {
  // Five staves bent forward at the grip, and the string pulled back by draw.
  Vec prev{};
  for (int k = -3; k <= 3; ++k) {
    const double t = k / 3.0;
    // The bulge is 2.6 at the middle, about 2.3 at t = 1/3 and 0 at the tips, so the outer staves
    // end where the string is tied.
    const Vec p = grip + up * (t * 11 * s) + forward * ((1 - t * t) * 2.6 * s);
    if (k > -3) scene.capsule(prev, p, 0.8 * s, mat::dark_wood());
    prev = p;
  }
  const Vec top = grip + up * (11 * s), bottom = grip - up * (11 * s);
  const Vec nock = grip - forward * (draw * s);
  scene.capsule(top, nock, 0.3 * s, mat::flat(pal::LIGHT_GREY + 3));
  scene.capsule(nock, bottom, 0.3 * s, mat::flat(pal::LIGHT_GREY + 3));
}

void arrow_solid(Scene& scene, Vec tail, Vec dir, double length) {
  // Thicknesses and the head are in ground units with no scale, and the head extends beyond
  // length.
  const Vec head = tail + dir * length;
  scene.capsule(tail, head, 0.55, mat::wood());
  scene.capsule(head, head + dir * 2.2, 1.0, mat::metal());
  scene.capsule(tail, tail + dir * 2.5, 1.0, mat::flat(pal::LIGHT_GREY + 4));
}

void quiver(Scene& scene, const Figure_Joints& j, double s) {
  const Placement& t = j.torso;
  // 16 below the head is 3 above the hips. s must be the scale given to human, or the quiver no
  // longer fits the back.
  const Vec base = j.head + t.f * (-9.0 * s) + t.r * (2.5 * s) + t.u * (-16 * s);
  scene.capsule(base, base + t.u * (11 * s) + t.r * (-2.5 * s), 2.1 * s, mat::dark_wood());
}

}  // namespace world_art
