// The jointed human figure and the things people hold.
#pragma once

#include "tools/gen-world-art/scene.h"

namespace world_art {

// Joint angles in radians; limbs hang straight down at 0 and swing forward for positive
// angles. Heights are in ground units (the figure stands about 44 high).
struct Pose {
  double hip_l = 0, hip_r = 0;
  double knee_l = 0, knee_r = 0;
  double arm_l = 0.1, arm_r = 0.1;
  double spread_l = 0.12, spread_r = 0.12;
  double elbow_l = 0.2, elbow_r = 0.2;
  double lean = 0;
  double crouch = 0;
  double bob = 0;
  double leg_spread = 0.05;  // legs out to the sides
};

enum class Headgear { hair, long_hair, helmet, horned, hood };
enum class Tool { sword, axe, great_axe, pick, hammer, spear };

struct Outfit {
  double scale = 1.0;
  Headgear headgear = Headgear::hair;
  bool dress = false;
  bool cloak = false;
  bool plume = false;  // a crest on the helmet
  bool muted = false;  // a corpse: dyed cloth and skin turn dull
};

struct Figure_Joints {
  Placement torso;
  Vec head, left_hand, right_hand;
  Vec left_forearm, right_forearm;  // unit directions, elbow to hand
};

Figure_Joints human(Scene& scene, const Placement& body, const Pose& pose, const Outfit& outfit);
void tool(Scene& scene, Vec hand, Vec dir, double length, double grip, Tool kind, double scale);
void shield(Scene& scene, const Figure_Joints& joints, double scale, bool muted);
// A bow held at grip with its limbs along up, bellying toward forward; draw pulls the
// string back.
void bow(Scene& scene, Vec grip, Vec up, Vec forward, double draw, double scale);
void arrow_solid(Scene& scene, Vec tail, Vec dir, double length);
void quiver(Scene& scene, const Figure_Joints& joints, double scale);

}  // namespace world_art
