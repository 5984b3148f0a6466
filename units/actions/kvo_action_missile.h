// The missile action (type 8): flies a missile object from its launcher to its target or aim
// point. It aims once at launch (accuracy, error, lead), flies each step in the prototype's
// flight mode along a straight line or an arc, hits what it passes by the hit mode, and ends
// the missile on the ground with area damage when nothing stopped it.
// Saved record: the base record, then direction x, y, z, climb speed, climb acceleration,
// distance left (floats).
#pragma once

#include <memory>
#include <vector>

#include "units/actions/kvo_action.h"

class KVO_Missile_Object;

class KVO_Action_Missile : public KVO_Action {
 public:
  KVO_Action_Missile(KVO_Static_Object* missile, KVO_Static_Object* launcher, KVO_Static_Object* target, float x,
                     float y, float z);
  KVO_Action_Missile(KVO_Byte_Reader& in, KVO_Static_Object* missile);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;

  float dir_x = 0, dir_y = 0, dir_z = 0;
  float climb_speed = 0;
  float climb_accel = 0;
  float distance_left = 0;
  uint8_t hit_mode = 0;
  std::vector<int32_t> last_hits;   // ids touched during the previous step

 private:
  KVO_Missile_Object* missile() const;
  void aim();
  void launch();
  void set_pitch_facet(float horizontal, float vertical);
  void hit(KVO_Static_Object* object, float factor);
  void area_damage();
  void handle_hits(const std::vector<KVO_Static_Object*>& hits, std::vector<int32_t>& touched);
};
