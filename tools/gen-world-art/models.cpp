// The subjects of the art table and their actions: people, riders, animals, boats and the
// arrow; buildings and resources live in buildings.cpp and nature.cpp.
#include "tools/gen-world-art/models.h"

#include <algorithm>
#include <cmath>

#include "tools/gen-world-art/markers.h"
#include "tools/gen-world-art/statics.h"
#include "tools/gen-world-art/people.h"

namespace world_art {

namespace {

// Turns a request (subject, role, facet, frame) into posed solids in a Scene. build_frame() looks
// up the subject's class, makes a placement that faces the facet and hands over to person(),
// rider(), deer(), boat() or cart(), to the building, resource or marker builders, or draws the
// arrow itself. The animators here reduce frame and frames to a phase p, derive joint angles and
// offsets from it and add solids; they share no state, so frames can be built in any order.
// human() returns the joints that hand-held things are placed by. known_shape() belongs before
// build_frame(), which rejects nothing itself.
constexpr double PI = 3.14159265358979323846;

// The phase counts turns, not radians: wave(0.25) is 1, wave(0.75) is -1, and wave(p + 0.25) is
// the cosine of the same cycle. A motion built on it closes when p wraps round.
double wave(double phase) { return std::sin(2 * PI * phase); }
// Starts and stops with zero speed: 0.25 gives 0.156, 0.5 gives 0.5. Values outside 0..1 are
// clamped, so callers may pass p / 0.45 and let the motion rest at its end.
double ease(double t) { return t <= 0 ? 0 : t >= 1 ? 1 : t * t * (3 - 2 * t); }
// 0..1 over [a, b] of the phase.
double span(double p, double a, double b) { return std::clamp((p - a) / (b - a), 0.0, 1.0); }

// The raider is left out because it is drawn mounted: build_frame() sends a unit that is neither
// listed here nor a deer, boat or cart to rider(). A new person on foot therefore needs an entry
// here as well as in unit_subjects().
bool is_person(const std::string& s) {
  return s == "worker" || s == "worker_f" || s == "soldier" || s == "archer" || s == "guard";
}

// The plain worker has no branch and keeps the default Outfit. person() also uses the scale set
// here for tools, loads and offsets, so they grow and shrink with the body.
Outfit outfit_of(const std::string& subject) {
  Outfit o;
  if (subject == "worker_f") {
    o.dress = true;
    o.headgear = Headgear::long_hair;
    o.scale = 0.95;
  } else if (subject == "soldier") {
    o.headgear = Headgear::helmet;
    o.plume = true;
    o.scale = 1.04;
  } else if (subject == "archer") {
    o.headgear = Headgear::hood;
  } else if (subject == "guard") {
    o.headgear = Headgear::horned;
    o.cloak = true;
    o.scale = 1.14;
  }
  return o;
}

// The legs swing in opposition and each arm swings against the leg of its own side. A knee bends
// while its thigh swings forward and is straight on the way back: at p = 0 the left hip is at 0
// and rising, so knee_l is 0.75 and knee_r is 0; at p = 0.25 the left hip is at its full 0.55 and
// both knees are straight. The bob uses the absolute value, which gives two dips a cycle, one per
// stride, at the moments when the legs are furthest apart.
Pose walking(double p) {
  Pose q;
  q.hip_l = 0.55 * wave(p);
  q.hip_r = -q.hip_l;
  q.knee_l = std::max(0.0, 0.75 * wave(p + 0.25));
  q.knee_r = std::max(0.0, 0.75 * wave(p + 0.75));
  q.arm_l = -0.45 * wave(p);
  q.arm_r = 0.45 * wave(p);
  q.bob = -0.9 * std::fabs(wave(p));
  return q;
}

Pose standing(double p) {
  Pose q;
  q.bob = 0.3 * wave(p);
  q.arm_l = 0.1 + 0.04 * wave(p);
  q.arm_r = 0.1 - 0.04 * wave(p);
  return q;
}

// Each kind stands its own way, so that their outlines tell them apart.
void stance(const std::string& subject, Pose& q) {
  // Fields not set here, such as the bob, keep the sway that standing() gave them. The guard has
  // no branch, so it stands in the unchanged standing pose.
  if (subject == "worker") {  // the axe over the right shoulder
    q.arm_r = 0.9;
    q.elbow_r = 1.9;
    q.spread_r = 0.35;
  } else if (subject == "soldier") {  // feet apart, the shield before the body
    q.leg_spread = 0.22;
    q.arm_l = 0.9;
    q.elbow_l = 0.5;
    q.spread_l = 0.1;
    q.arm_r = 0.35;
    q.spread_r = 0.45;
  } else if (subject == "archer") {  // the bow held out
    q.arm_l = 1.0;
    q.spread_l = 0.55;
    q.elbow_l = 0.1;
    q.leg_spread = 0.12;
  } else if (subject == "worker_f") {  // hands on the hips
    q.spread_l = q.spread_r = 0.9;
    q.arm_l = q.arm_r = -0.3;
    q.elbow_l = q.elbow_r = 1.6;
  }
}

// A blow: the arm rises behind the head until 0.4, strikes to its lowest at 0.5 (the
// release frame) and comes back.
double blow(double p, double rest, double top, double low) {
  // The three pieces meet at their ends, top at 0.4, low at 0.5 and rest again at 1, so the arm
  // never jumps, not even when the cycle repeats. With rest 0.6 and top 2.8, p = 0.2 gives 0.6 +
  // 2.2 * ease(0.5) = 1.7. The strike takes a tenth of the cycle against four tenths for the rise,
  // which makes it read as a blow.
  if (p < 0.4) return rest + (top - rest) * ease(p / 0.4);
  if (p < 0.5) return top + (low - top) * ease((p - 0.4) / 0.1);
  return low + (rest - low) * ease((p - 0.5) / 0.5);
}

void hold(Scene& scene, const Figure_Joints& j, Tool t, double s, double length = 15) {
  tool(scene, j.right_hand, j.right_forearm, length, 0.15, t, s);
}

// The person's own weapon in the idle, walking and dying pictures.
void arm_for_rest(Scene& scene, const std::string& subject, const Figure_Joints& j, const Outfit& o) {
  const double s = o.scale;
  if (subject == "soldier") {
    hold(scene, j, Tool::sword, s, 14);
    shield(scene, j, s, o.muted);
  } else if (subject == "archer") {
    bow(scene, j.left_hand, normalise(j.torso.u + j.torso.r * -0.6), j.torso.f, 0.5, s * 1.25);
    quiver(scene, j, s);
  } else if (subject == "guard") {
    tool(scene, j.right_hand, normalise(j.right_forearm + j.torso.u * 1.6), 26, 0.3, Tool::great_axe, s);
  }
}

// The roles are a chain of branches: attack, dying, work, foraging and hunting each finish the
// pose, draw and return, and what remains falls through to standing, walking and carrying at the
// end. Except in dying, joints that a branch doesn't set keep their value from the standing pose.
void person(const std::string& subject, const std::string& role, const Placement& at, int frame, int frames,
            Scene& scene) {
  // For 8 frames p runs 0, 0.125 and so on to 0.875. It stops short of 1 because that would repeat
  // frame 0 and make a loop stutter.
  const double p = static_cast<double>(frame) / std::max(1, frames);
  Outfit o = outfit_of(subject);
  const double s = o.scale;
  Pose q = standing(p);
  if (role == "stand") stance(subject, q);
  Placement body = at;
  // This matches a prefix, so every carrying role gets the walking legs; the arms are adjusted
  // near the end, once the load is known.
  if (role == "walk" || role.rfind("carry", 0) == 0) q = walking(p);
  if (role == "attack" && subject == "archer") {
    // Draw until the release frame at the middle, loose, then nock the next arrow.
    const double draw = p < 0.5 ? ease(p / 0.45) : 0.0;
    q.arm_l = 1.5;
    q.spread_l = 0.05;
    q.elbow_l = 0;
    q.arm_r = 1.45;
    q.spread_r = -0.25;
    q.elbow_r = 0.3 + 1.9 * draw;
    q.hip_l = 0.25;
    q.hip_r = -0.2;
    Figure_Joints j = human(scene, body, q, o);
    // The string is pulled back by 1 + 8 * draw, and the arrow's nock below uses the same
    // expression. Change both together, or the arrow leaves the string. The draw is complete at p
    // = 0.45, so the archer holds it briefly before the release.
    bow(scene, j.left_hand, j.torso.u, j.torso.f, 1.0 + 8.0 * draw, s);
    quiver(scene, j, s);
    if (p < 0.5) {
      const Vec nock = j.left_hand - j.torso.f * ((1.0 + 8.0 * draw) * s);
      arrow_solid(scene, nock, j.torso.f, 13 * s);
    } else if (p < 0.5 + 1.0 / frames) {
      // The window is 1 / frames wide, so it holds a single frame: with 8 frames that is frame 4
      // (p = 0.5), while frame 5 (p = 0.625) already has no arrow.
      arrow_solid(scene, j.left_hand + j.torso.f * (14 * s), j.torso.f, 13 * s);  // just loosed
    }
    return;
  }
  if (role == "attack") {
    const bool great = subject == "guard";
    q.arm_r = blow(p, 0.6, 2.8, great ? 0.9 : 1.2);
    q.elbow_r = 0.5 * (1 - span(p, 0.35, 0.5)) + 0.1;
    // The body leans in from p = 0.3, furthest at 0.5 together with the lowest point of the blow,
    // and is upright again at 0.7.
    q.lean = 0.28 * std::sin(PI * span(p, 0.3, 0.7));
    q.hip_l = 0.35;
    q.hip_r = -0.25;
    q.knee_r = 0.3;
    if (great) {
      // Both hands go with the great axe, so the left arm copies the right one and is turned
      // inward. This must come after arm_r and elbow_r are set.
      q.arm_l = q.arm_r;
      q.spread_l = -0.35;
      q.elbow_l = q.elbow_r;
    } else if (subject != "soldier") {
      q.arm_l = 0.5;
    } else {
      q.arm_l = 0.9;
      q.spread_l = 0.3;
      q.elbow_l = 0.9;
    }
    Figure_Joints j = human(scene, body, q, o);
    if (subject == "soldier") {
      hold(scene, j, Tool::sword, s, 14);
      shield(scene, j, s, false);
    } else if (great) {
      tool(scene, j.right_hand, j.right_forearm, 26, 0.3, Tool::great_axe, s);
    } else {
      hold(scene, j, Tool::axe, s, 12);  // a worker defends itself with its hatchet
    }
    return;
  }
  if (role == "die" || role == "corpse") {
    // The fall ends at p = 0.85, so later frames show the body at rest. A corpse is the same fall
    // at t = 1, which lets the last dying picture pass into the corpse without a jump.
    const double t = role == "corpse" ? 1.0 : ease(span(p, 0.0, 0.85));
    const double angle = -1.42 * t;
    // Starting from an empty Pose drops the sway of standing(), which depends on p; without this a
    // corpse would differ from frame to frame.
    q = Pose{};
    // The knees give way during the fall: both the crouch and the knee bend are zero at t = 0 and
    // back to zero at t = 1, when the body lies stretched out.
    q.crouch = 5 * std::sin(PI * std::min(1.0, t * 1.4)) * (1 - t);
    q.knee_l = q.knee_r = 0.9 * std::sin(PI * t);
    q.arm_l = q.arm_r = 0.3 + 2.2 * t;
    q.spread_l = q.spread_r = 0.2 + 0.6 * t;
    o.muted = role == "corpse";
    // The lift grows with the tilt, so that the thickness of the lying body doesn't end up below
    // the ground. At t = 1 it is 5.2 * 0.989 / 1.42, about 3.6 times the scale.
    body = at.tipped(angle, {-3 * s, 0, 0}).moved({0, 0, 5.2 * s * std::sin(-angle) / 1.42});
    Figure_Joints j = human(scene, body, q, o);
    if (role == "die") {
      if (subject == "soldier") shield(scene, j, s, false);
      if (subject == "archer") bow(scene, j.left_hand, j.torso.u, j.torso.f, 0.5, s);
    }
    return;
  }
  if (role == "chop" || role == "mine" || role == "build" || role == "repair") {
    const bool mine = role == "mine", chop = role == "chop";
    q.arm_r = blow(p, 0.7, chop ? 2.9 : mine ? 3.0 : 2.2, chop ? 1.0 : mine ? 0.75 : 0.6);
    q.elbow_r = 0.3;
    q.arm_l = chop || mine ? q.arm_r : 0.9;
    q.spread_l = chop || mine ? -0.4 : 0.1;
    q.elbow_l = 0.3;
    // Six tenths of the lean stay throughout and the rest comes with the blow: a miner leans 0.24
    // outside p = 0.3..0.7 and 0.4 at p = 0.5.
    q.lean = (mine ? 0.4 : chop ? 0.2 : 0.5) * (0.6 + 0.4 * std::sin(PI * span(p, 0.3, 0.7)));
    q.crouch = role == "build" || role == "repair" ? 6 : 1.5;
    // Knees and hips follow from the crouch, so that a lower body also has bent legs: a crouch of
    // 6 bends the knees by 0.54, one of 1.5 by 0.135.
    q.knee_l = q.knee_r = q.crouch * 0.09;
    q.hip_l = 0.3 + q.crouch * 0.04;
    q.hip_r = -0.1;
    Figure_Joints j = human(scene, body, q, o);
    hold(scene, j, chop ? Tool::axe : mine ? Tool::pick : Tool::hammer, s, chop || mine ? 15 : 11);
    if (role == "build" || role == "repair") {  // the plank being fixed
      // Placed from the figure's ground placement and not from its joints, so the plank lies still
      // while the body moves.
      Placement plank = at.moved({13 * s, 0, 1.2 * s});
      scene.box(plank, {2.5 * s, 8 * s, 1.2 * s}, mat::planks());
    }
    return;
  }
  if (role == "forage") {
    q.crouch = 5;
    q.lean = 0.65;
    q.knee_l = q.knee_r = 0.5;
    q.hip_l = 0.5;
    q.hip_r = 0.2;
    q.arm_r = 1.0 + 0.5 * wave(p);
    q.arm_l = 1.0 - 0.5 * wave(p);
    q.elbow_l = q.elbow_r = 0.1;
    human(scene, body, q, o);
    // The basket too hangs on the ground placement; the arms reach down in turn, one at 1.5 while
    // the other is at 0.5.
    basket(scene, at.moved({4 * s, -10 * s, 0}), s, Load::food);
    return;
  }
  if (role == "hunt") {
    // Wind back, throw at the middle frame, the spear flies off, a new one is taken up.
    q.arm_r = p < 0.5 ? 1.5 + 1.3 * ease(p / 0.45) : 1.4;
    q.elbow_r = p < 0.5 ? 0.6 : 0.1;
    q.arm_l = 1.2;
    q.lean = p < 0.5 ? -0.1 : 0.25;
    q.hip_l = 0.4;
    q.hip_r = -0.3;
    Figure_Joints j = human(scene, body, q, o);
    const Vec aim = normalise(j.torso.f + j.torso.u * 0.25);
    if (p < 0.5 || p > 0.8) {
      tool(scene, j.right_hand, p < 0.5 ? normalise(aim + j.torso.u * 0.3) : aim, 24, 0.4, Tool::spear, s);
    } else {
      // Runs 0..1 while the spear is in the air, carrying it from 8 to 48 scaled units past the
      // hand along the aim. Beyond p = 0.8 the first branch puts a spear back in the hand.
      const double flight = (p - 0.5) / 0.3;
      tool(scene, j.right_hand + aim * ((8 + 40 * flight) * s), aim, 24, 0.4, Tool::spear, s);
    }
    return;
  }
  // Standing, walking and carrying.
  const bool carry = role.rfind("carry_", 0) == 0;
  Load load = Load::none;
  if (carry) {
    // Skips the six characters of "carry_". Carbon is shown as wood, and any name not listed
    // becomes nova, so a new load needs its own case here.
    const std::string what = role.substr(6);
    load = what == "carbon" ? Load::wood : what == "ore" ? Load::ore : what == "food" ? Load::food
         : what == "meat" ? Load::meat : Load::nova;
    // Wood and meat lie on the shoulder: the right arm goes up to steady them and the left keeps
    // its walking swing. For the other loads both arms are held forward and still, since a basket
    // is placed midway between the hands.
    if (load == Load::wood || load == Load::meat) {
      q.arm_r = 2.6;
      q.elbow_r = 0.9;
      q.spread_r = 0.1;
    } else {
      q.arm_l = q.arm_r = 0.8;
      q.elbow_l = q.elbow_r = 0.7;
      q.spread_l = q.spread_r = 0.05;
    }
  }
  Figure_Joints j = human(scene, body, q, o);
  if (carry) {
    carried_load(scene, j, s, load);
    return;
  }
  arm_for_rest(scene, subject, j, o);
  if (subject == "worker" || subject == "worker_f") {
    if (role == "stand" && subject == "worker") hold(scene, j, Tool::axe, s, 15);
    if (role == "stand" && subject == "worker_f") basket(scene, at.moved({-3 * s, 9 * s, 0}), s * 1.2, Load::food);
  }
}

// Four legs with a trot (diagonal pairs together); the animal's body lies along forward.
void legs(Scene& scene, const Placement& body, double length, double hip_z, double half_length, double half_width,
          double phase, double stride, const Material& m, double r) {
  // Legs 0 and 1 are the front pair, 2 and 3 the rear pair, and even ones have negative y. Legs 0
  // and 3 are thus diagonal and share a phase; the other two run half a cycle behind.
  for (int k = 0; k < 4; ++k) {
    const double x = k < 2 ? half_length : -half_length;
    const double y = (k % 2 ? 1 : -1) * half_width;
    const double ph = (k == 0 || k == 3) ? phase : phase + 0.5;
    const double a = stride * wave(ph);
    const double bend = std::max(0.0, stride * 1.2 * wave(ph + 0.25));
    const Vec hip{x, y, hip_z};
    const Vec knee = hip + Vec{std::sin(a), 0, -std::cos(a)} * (length * 0.5);
    // Front and rear legs fold in opposite directions below the knee. With stride 0 all angles
    // vanish and the foot is exactly length below hip_z, so callers pass a length equal to their
    // resting hip height, such as 16 and 16 for the deer.
    const double b = k < 2 ? a - bend : a + bend;
    const Vec foot = knee + Vec{std::sin(b), 0, -std::cos(b)} * (length * 0.5);
    scene.capsule(body.point(hip), body.point(knee), r * 1.25, m);
    scene.capsule(body.point(knee), body.point(foot), r, m);
  }
}

void deer(const std::string& role, const Placement& at, int frame, int frames, Scene& scene) {
  const double p = static_cast<double>(frame) / std::max(1, frames);
  const Material hide{pal::EARTH + 3, 10, 0.05, 0};
  Placement body = at;
  double stride = role == "walk" ? 0.55 : 0.0;
  double head_down = role == "stand" ? 0.5 + 0.5 * wave(p) : 0.0;  // grazing
  if (role == "die" || role == "corpse" || role == "carcass") {
    const double t = role == "die" ? ease(span(p, 0, 0.8)) : 1.0;
    // Corpse and carcass take the final state of the fall, and with the stride at 0 nothing
    // depends on p any more, so their frames are all alike.
    body = at.rolled(1.45 * t, {0, 4, 0}).moved({0, 0, 5 * t});
    stride = 0;
    head_down = 0.3 * t;
  }
  const double lift = role == "walk" ? 1.2 * std::fabs(wave(p)) : 0.0;
  const double hip_z = 16 + lift;
  scene.ellipsoid(body.point({0, 0, hip_z + 4}), {12, 5, 6}, body, hide);
  scene.ellipsoid(body.point({-11, 0, hip_z + 6}), {2.2, 2.5, 2.2}, body, mat::flat(pal::LIGHT_GREY + 2));  // tail
  const Vec neck{9, 0, hip_z + 7};
  // Grazing swings the head between 10 above the neck's base (head_down 0) and 6 below it
  // (head_down 1): from height 33 down to 17 when the deer stands.
  const Vec head = neck + Vec{5 + 2 * head_down, 0, 10 - 16 * head_down};
  scene.capsule(body.point(neck), body.point(head), 2.8, hide);
  Placement skull = body.moved(head).tipped(0.6 + head_down, {});
  scene.ellipsoid(skull.point({2.2, 0, 0}), {4.6, 2.4, 2.4}, skull, hide);
  for (int side : {-1, 1}) {  // antlers
    const Vec base = head + Vec{0, side * 1.5, 2};
    const Vec tip = base + Vec{-2, side * 4.0, 8};
    scene.capsule(body.point(base), body.point(tip), 0.6, mat::flat(pal::LIGHT_GREY));
    scene.capsule(body.point(base + (tip - base) * 0.5), body.point(base + (tip - base) * 0.5 + Vec{3, side * 1.0, 3}), 0.5,
                  mat::flat(pal::LIGHT_GREY));
  }
  if (role == "carcass") {  // butchered: the flank opened
    scene.ellipsoid(body.point({1, 4.5, hip_z + 4}), {7, 1.5, 4}, body, mat::flat(pal::RED));
  }
  legs(scene, body, 16, hip_z, 8, 3, p, stride, hide, 1.2);
}

void boat(const std::string& role, const Placement& at, int frame, int frames, Scene& scene) {
  const double p = static_cast<double>(frame) / std::max(1, frames);
  Placement hull = at.rolled(0.05 * wave(p), {0, 0, 0});
  double sink = 0;
  if (role == "sink" || role == "wreck") {
    const double t = role == "wreck" ? 1.0 : ease(p * 1.1);
    hull = at.tipped(-0.35 * t, {14, 0, 0}).rolled(0.25 * t, {});
    sink = 20 * t;
  }
  hull = hull.moved({0, 0, -sink});
  // The hull: a box narrowed to a bow and a stern, its bottom sloping up at both ends;
  // cut at the waterline.
  std::vector<std::pair<Vec, double>> planes;
  auto plane = [&](Vec local_n, double d_local) {
    // Moves a plane from the hull's own axes into the scene: the normal turns with the hull and
    // the distance grows by the origin's share along that normal. The distance must already belong
    // to the unit normal, which is why the slanted planes divide by their normal's length.
    const Vec n = hull.dir(normalise(local_n));
    planes.push_back({n, d_local + dot(n, hull.origin)});
  };
  plane({0, 1, 0}, 12);
  plane({0, -1, 0}, 12);
  plane({0, 0, 1}, 11);
  // Before scaling this is x + 0.9y = 32: the two bow planes meet at x = 32 on the centre line and
  // reach the sides, y = 12, at x = 21.2. The stern planes close at x = -30 in the same way.
  plane({1, 0.9, 0}, 32 / std::sqrt(1 + 0.81));
  plane({1, -0.9, 0}, 32 / std::sqrt(1 + 0.81));
  plane({-1, 0.6, 0}, 30 / std::sqrt(1.36));
  plane({-1, -0.6, 0}, 30 / std::sqrt(1.36));
  // The bottom is z = 0.35x - 6 towards the bow and its mirror image towards the stern: 6 below
  // the origin amidships and 5.2 above it at x = 32.
  plane({0.35, 0, -1}, 6 / std::sqrt(1.1225));
  plane({-0.35, 0, -1}, 6 / std::sqrt(1.1225));
  // Added without plane() so that it stays level at height 0 however the hull rolls or tips; a
  // sinking hull is cut off there.
  planes.push_back({{0, 0, -1}, 0});  // the waterline
  scene.convex(planes, mat::planks());
  if (role != "wreck") {
    // The deck inside the gunwale, the mast and a square sail on two yards.
    scene.box(hull.moved({-3, 0, 10.2}), {20, 8.5, 1.0}, mat::dark_wood());
    scene.capsule(hull.point({-2, 0, 10}), hull.point({-2, 0, 62}), 1.4, mat::dark_wood());
    Placement sail = hull.moved({1.5, 0, 40});
    scene.box(sail, {1.2, 17, 15}, mat::player());
    scene.capsule(hull.point({0, -18, 56}), hull.point({0, 18, 56}), 0.9, mat::dark_wood());
    scene.capsule(hull.point({0, -18, 24}), hull.point({0, 18, 24}), 0.9, mat::dark_wood());
  } else {
    scene.capsule(hull.point({-2, 0, 10}), hull.point({-2, 0, 20}), 1.4, mat::dark_wood());
  }
  if (role == "move") {  // the bow wave and the wake
    for (int k = 0; k < 5; ++k) {
      // Five patches sit 14 apart and drift back two places over the cycle, wrapping from the
      // stern to the bow. As the shift is a whole number of places, the pattern at p = 1 equals
      // that at p = 0. For k = 4 and p = 0.5 the remainder is 0, which puts the patch at x = 30.
      const double x = 30 - ((k + p * 2) - std::floor((k + p * 2) / 5) * 5) * 14;
      for (int side : {-1, 1}) {
        // Uses at and not hull, so the foam doesn't rock with the boat. The two rows spread
        // astern, from 13 off the centre at x = 30 to 27 at x = -26.
        Placement foam = at.moved({x, side * (13 + (30 - x) * 0.25), 0.3});
        scene.ellipsoid(foam.origin, {3.5, 1.2, 0.3}, foam.turned(side * 0.3), mat::flat(pal::LIGHT_GREY + 2));
      }
    }
  }
}

void rider(const std::string& role, const Placement& at, int frame, int frames, Scene& scene) {
  const double p = static_cast<double>(frame) / std::max(1, frames);
  const Material coat{pal::EARTH, 8, 0.05, 0};
  Placement horse = at;
  double stride = role == "walk" ? 0.6 : role == "attack" ? 0.25 : 0.0;
  if (role == "die" || role == "corpse") {
    const double t = role == "die" ? ease(span(p, 0, 0.8)) : 1.0;
    horse = at.rolled(1.4 * t, {0, 6, 0}).moved({0, 0, 7 * t});
    stride = 0;
  }
  const double lift = role == "walk" ? 1.5 * std::fabs(wave(p)) : 0.0;
  const double hip_z = 20 + lift;
  const bool muted = role == "corpse";
  scene.ellipsoid(horse.point({0, 0, hip_z + 6}), {16, 6.5, 7.5}, horse, coat);
  const Vec neck{12, 0, hip_z + 9}, head{19, 0, hip_z + 20};
  scene.capsule(horse.point(neck), horse.point(head), 4.0, coat);
  Placement skull = horse.moved(head).tipped(1.2, {});
  scene.ellipsoid(skull.point({3.5, 0, 0}), {6.5, 2.8, 3.2}, skull, coat);
  scene.capsule(horse.point(neck + Vec{-1, 0, 4}), horse.point(head + Vec{-2, 0, 3}), 1.6, mat::hair());  // mane
  scene.capsule(horse.point({-15, 0, hip_z + 8}), horse.point({-19, 0, hip_z - 6}), 1.8, mat::hair());   // tail
  Placement blanket = horse.moved({-1, 0, hip_z + 11.5});
  scene.box(blanket, {6.5, 7.4, 2.2}, muted ? mat::cloth() : mat::player());
  legs(scene, horse, 20, hip_z, 11, 3.6, p, stride, coat, 1.6);
  // The rider, seated with the legs round the horse, a lance in the right hand.
  Pose q;
  q.hip_l = q.hip_r = 1.3;
  q.knee_l = q.knee_r = 1.6;
  q.arm_r = role == "attack" ? 1.0 + 0.5 * std::sin(PI * span(p, 0.3, 0.6)) : 0.9;
  q.elbow_r = role == "attack" ? 0.6 * (1 - std::sin(PI * span(p, 0.3, 0.6))) : 0.7;
  q.arm_l = 0.8;
  q.elbow_l = 0.8;
  q.lean = role == "attack" ? 0.35 * std::sin(PI * span(p, 0.3, 0.7)) : 0.05;
  Outfit o;
  o.headgear = Headgear::helmet;
  o.muted = muted;
  if (role == "die" || role == "corpse") q.lean = -0.4;
  // The seat hangs on the horse's placement and hip height, so the rider rises with each step and
  // goes down with the horse when it falls.
  Placement seat = horse.moved({-2, 0, hip_z + 11 - 21});
  Figure_Joints j = human(scene, seat, q, o);
  const Vec aim = role == "attack" ? normalise(j.torso.f + j.torso.u * -0.1) : normalise(j.torso.f + j.torso.u * 1.2);
  // The lance slides forward along its aim by up to 6, at p = 0.475, between the peak of the arm
  // (0.45) and that of the lean (0.5).
  const double thrust = role == "attack" ? 6 * std::sin(PI * span(p, 0.35, 0.6)) : 0;
  tool(scene, j.right_hand + aim * thrust, aim, 38, 0.35, Tool::spear, 1.0);
}

// A two-wheeled trade cart drawn by an ox, its boards in the player's colour; loaded, a
// canopy in the player's colour covers sacks and a crate. The wheels turn as it goes.
void wheel(Scene& scene, const Placement& wagon, Vec hub, double radius, double turn, double side, bool muted) {
  const Vec axle = wagon.r * side;
  const Vec spin_f = wagon.f * std::cos(turn) + wagon.u * std::sin(turn);
  const Vec spin_u = wagon.u * std::cos(turn) - wagon.f * std::sin(turn);
  Placement disc;
  // Set back by half the disc's thickness of 1.8, so that the wheel is centred on its hub. side is
  // 1 or -1 and turns the axle outward, which puts the spokes on the visible face.
  disc.origin = wagon.point(hub) - axle * 0.9;
  disc.f = spin_f;
  disc.r = spin_u;
  disc.u = axle;
  scene.prism(disc, 10, radius, radius, 1.8, muted ? mat::cloth() : mat::dark_wood());
  const Vec face = wagon.point(hub) + axle * 1.2;
  // Each capsule crosses the whole wheel, so four of them make eight spokes, 45 degrees apart.
  for (int k = 0; k < 4; ++k) {  // the spokes, on the outer face
    const double a = turn + k * PI / 4;
    const Vec d = wagon.f * std::cos(a) + wagon.u * std::sin(a);
    scene.capsule(face - d * (radius * 0.85), face + d * (radius * 0.85), 0.7, mat::wood());
  }
  scene.sphere(face, 1.6, mat::metal());
}

void cart(const std::string& role, const Placement& at, int frame, int frames, Scene& scene) {
  const double p = static_cast<double>(frame) / std::max(1, frames);
  const bool moving = role == "walk" || role == "carry_goods";
  const bool loaded = role == "carry_goods";
  const bool muted = role == "corpse";
  double fall = 0;
  if (role == "die" || role == "corpse") fall = role == "die" ? ease(span(p, 0, 0.8)) : 1.0;
  // The cart behind, the ox before it along forward.
  Placement body = at.moved({-9, 0, 0});
  Placement wagon = body.rolled(1.25 * fall, {0, 10, 0});
  const double radius = 8.5;
  // A quarter turn moves the spokes by two places onto one another, so the loop closes without a
  // visible jump. Another angle should be a multiple of an eighth turn.
  const double turn = moving ? p * PI / 2 : 0.2;  // a quarter turn over the walk
  for (double side : {-1.0, 1.0}) wheel(scene, wagon, {0, side * 10, radius}, radius, turn, side, muted);
  // The bed with low side boards, the front board and the shafts to the ox.
  const Placement bed = wagon.moved({0, 0, radius + 2.5});
  scene.box(bed, {13, 8.5, 1.2}, mat::planks());
  for (double side : {-1.0, 1.0})
    scene.box(bed.moved({0, side * 8.2, 3.2}), {13, 0.8, 2.4}, muted ? mat::cloth() : mat::player());
  scene.box(bed.moved({-12.5, 0, 3}), {0.8, 8, 2.2}, mat::wood());
  scene.box(bed.moved({12.5, 0, 3}), {0.8, 8, 2.2}, mat::wood());
  if (loaded) {  // the goods: a crate and two sacks under the canopy
    scene.box(bed.moved({-6, 2, 4.5}), {4.5, 4, 3.5}, mat::planks());
    scene.ellipsoid(bed.point({2, -3.5, 4.5}), {4.5, 3.5, 3.6}, bed, mat::cloth());
    scene.ellipsoid(bed.point({6.5, 3.2, 4}), {3.8, 3.2, 3.2}, bed, mat::cloth());
  }
  if (loaded) scene.gable(bed.moved({-1, 0, 4}), 11, 8.6, 9, mat::player());
  // While dying this is passed at p = 0.4, where ease() reaches one half; from then on, and for
  // the corpse, only the cart is drawn. Ox, shafts, yoke and legs must stay below this line.
  if (fall > 0.5) return;  // the ox has broken free of an overturned cart
  const Placement ox = at.moved({16, 0, 0}).tipped(0.4 * fall, {});
  for (double side : {-1.0, 1.0})
    scene.capsule(bed.point({12, side * 4.5, 0.5}), ox.point({2, side * 4.5, 14}), 0.8, mat::wood());
  const Material hide{pal::EARTH + 1, 9, 0.05, 0};
  const double lift = moving ? 0.8 * std::fabs(wave(p)) : 0.0;
  const double hip_z = 12 + lift;
  scene.ellipsoid(ox.point({0, 0, hip_z + 5}), {10.5, 5.2, 5.8}, ox, hide);
  const Vec neck{8, 0, hip_z + 7}, head{13, 0, hip_z + 6};
  scene.capsule(ox.point(neck), ox.point(head), 3.6, hide);
  Placement skull = ox.moved(head).tipped(1.0, {});
  scene.ellipsoid(skull.point({2.5, 0, 0}), {4.2, 2.8, 2.8}, skull, hide);
  for (double side : {-1.0, 1.0})
    scene.capsule(ox.point(head + Vec{0, side * 2, 2.5}), ox.point(head + Vec{1.5, side * 5.5, 5}), 0.7,
                  mat::flat(pal::LIGHT_GREY + 3));
  scene.box(ox.moved({7, 0, hip_z + 10.5}), {1.2, 6, 1.0}, mat::wood());  // the yoke
  legs(scene, ox, 12, hip_z, 7, 3, p, moving ? 0.45 : 0.0, hide, 1.4);
}

}  // namespace

// With mirroring, 8 facets give 2, 3, 4, 5, 6 and 16 give 4 to 12. Two facets need their own case,
// since the range would come out as 0 to 1 and save nothing. A count below 1 still yields facet 0.
std::vector<int> stored_facets(int facets, bool mirrored) {
  std::vector<int> out;
  if (mirrored && facets > 1) {
    if (facets == 2) return {0};
    for (int f = facets / 4; f <= facets / 4 + facets / 2; ++f) out.push_back(f);
  } else {
    for (int f = 0; f < std::max(1, facets); ++f) out.push_back(f);
  }
  return out;
}

std::vector<std::string> unit_subjects() {
  return {"worker", "worker_f", "soldier", "archer", "guard", "raider", "boat", "deer", "cart"};
}

std::vector<std::string> unit_roles(const std::string& subject) {
  if (subject == "boat") return {"stand", "move", "sink", "wreck"};
  if (subject == "deer") return {"stand", "walk", "die", "corpse", "carcass"};
  if (subject == "cart") return {"stand", "walk", "die", "corpse", "carry_goods"};
  std::vector<std::string> roles{"stand", "walk", "attack", "die", "corpse"};
  if (subject == "worker" || subject == "worker_f")
    for (const char* r : {"build", "repair", "hunt", "chop", "mine", "forage", "carry_carbon", "carry_ore",
                          "carry_food", "carry_meat", "carry_nova"})
      roles.push_back(r);
  return roles;
}

// The first match wins, and an empty result means that the subject is unknown; known_shape()
// relies on that.
std::string subject_class(const std::string& subject) {
  for (const std::string& u : unit_subjects())
    if (u == subject) return "unit";
  for (const std::string& b : building_subjects())
    if (b == subject) return "building";
  if (subject == "arrow") return "missile";
  if (subject == "arrow_shadow") return "shadow";
  if (is_resource_subject(subject)) return "resource";
  if (is_marker_subject(subject)) return "marker";
  return "";
}

// Checks subject, role and counts in this order and reports the first problem; error is left
// untouched when the request is good.
bool known_shape(const Shape_Request& r, std::string& error) {
  const std::string cls = subject_class(r.subject);
  if (cls.empty()) {
    error = "unknown subject '" + r.subject + "'";
    return false;
  }
  std::vector<std::string> roles;
  if (cls == "unit") roles = unit_roles(r.subject);
  else if (cls == "building") roles = building_roles(r.subject);
  else if (cls == "resource") roles = resource_roles(r.subject);
  else if (cls == "marker") roles = {"stand"};
  else roles = {"fly"};
  if (std::find(roles.begin(), roles.end(), r.role) == roles.end()) {
    error = "'" + r.subject + "' has no role '" + r.role + "'";
    return false;
  }
  if (r.frames < 1 || r.facets < 1) {
    error = "'" + r.subject + " " + r.role + "' needs at least one facet and one frame";
    return false;
  }
  return true;
}

void build_frame(const Shape_Request& r, int facet, int frame, Scene& scene, Scene::Options& options) {
  const std::string cls = subject_class(r.subject);
  // Shapes with fewer than 8 facets are still faced in steps of an eighth. Buildings, resources
  // and markers don't receive this placement at all.
  const Placement at = facing(facet, std::max(8, r.facets));
  // Clears whatever the caller's options held from an earlier frame, since the branches below set
  // just some of the fields.
  options = Scene::Options{};
  if (cls == "unit") {
    options.outline = r.role != "corpse" && r.role != "carcass" && r.role != "wreck";
    if (is_person(r.subject)) person(r.subject, r.role, at, frame, r.frames, scene);
    else if (r.subject == "deer") deer(r.role, at, frame, r.frames, scene);
    else if (r.subject == "boat") boat(r.role, at, frame, r.frames, scene);
    else if (r.subject == "cart") cart(r.role, at, frame, r.frames, scene);
    else rider(r.role, at, frame, r.frames, scene);
  } else if (cls == "building") {
    building(r.subject, r.role, frame, r.frames, scene);
  } else if (cls == "resource") {
    resource(r.subject, r.role, frame, r.frames, scene);
  } else if (cls == "marker") {
    marker(r.subject, frame, r.frames, scene);
  } else {
    // The arrow in flight, pointing along its facet and a little up; its shadow is the
    // same arrow flattened onto the ground.
    const Vec dir = normalise(at.f + Vec{0, 0, 0.12});
    // The arrow is 14 long and starts 8 behind the origin, so it reaches 6 ahead of it. The
    // shadow's arrow is raised by 2.5, because its upward tilt puts the tail about 0.95 below the
    // origin.
    const Vec tail = Vec{0, 0, cls == "shadow" ? 2.5 : 0} - dir * 8;
    arrow_solid(scene, tail, dir, 14);
    // The flying arrow casts no shadow of its own; arrow_shadow supplies it as a separate subject.
    options.shadow = cls == "shadow";
    options.shadow_only = cls == "shadow";
  }
}

}  // namespace world_art
