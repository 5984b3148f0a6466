// The attack action (type 9): a combat unit attacks a target object or a point. It closes in
// with a move sub-action, turns to the target, waits for its reload, plays its attack graphic
// and strikes at the graphic's release frame (a melee hit, or a missile), follows a moving
// target, chases a lost one as its stance allows, and ends on allies, dead or garrisoned
// targets.
// Saved record: the base record, then max range, min range (floats), projectile id (2),
// release frame (2), strike pending, own target, position tries (1 each), the graphic ids
// of the move, attack and idle graphics (2 each, -1 none), last x, y, z (floats).
#pragma once

#include "units/actions/kvo_action.h"

class KVO_Action_Attack : public KVO_Action {
 public:
  KVO_Action_Attack(KVO_Static_Object* owner, KVO_Static_Object* target, KVO_Sprite* move_graphic,
                    KVO_Sprite* attack_graphic, KVO_Sprite* idle_graphic, float max_range, float min_range,
                    int16_t projectile_id, int16_t release_frame);
  KVO_Action_Attack(KVO_Static_Object* owner, float x, float y, float z, KVO_Sprite* move_graphic,
                    KVO_Sprite* attack_graphic, KVO_Sprite* idle_graphic, float max_range, float min_range,
                    int16_t projectile_id, int16_t release_frame);
  KVO_Action_Attack(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void on_task_changed(KVO_Master_Static_Object* new_master, KVO_Task* old_task, KVO_Task* new_task) override;
  void set_target(KVO_Static_Object* object) override;
  void set_state(uint8_t s) override;

  // 0 none, 1 in range, 2 too far or refused; out_found: 1 in range, 0 too close, 2 too far,
  // -1 when the check ended before measuring.
  int range_check(int& out_found);
  bool is_melee() const;

  KVO_Sprite* move_graphic = nullptr;
  KVO_Sprite* attack_graphic = nullptr;
  KVO_Sprite* idle_graphic = nullptr;
  float max_range = 0;
  float min_range = 0;
  int16_t projectile_id = -1;
  int16_t release_frame = 0;
  uint8_t strike_pending = 0;
  uint8_t own_target = 0;
  uint8_t position_tries = 0;
  float last_x = -1, last_y = -1, last_z = -1;

 private:
  void init(KVO_Sprite* move, KVO_Sprite* attack, KVO_Sprite* idle, float max_r, float min_r, int16_t projectile,
            int16_t release);
  uint8_t strike();
  bool target_visible(KVO_Static_Object* t, bool strict);
  bool can_chase();
  void fail_with_notice(int32_t code);
};
