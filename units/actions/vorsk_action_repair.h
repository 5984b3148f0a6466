// Repair (type 106): a worker walks to a building or machine of its own player, an ally or
// Gaia, faces it and restores hit points every world step, paid where the target asks for it.
// A mobile target is called to a meeting point; a worker more than a little beyond reach
// waits and rechecks every second. Repairers count on the main building while they work.
//
// Saved record, after the base record: order mark (1), counted (4). Read in load.
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Repair : public KVO_Action {
 public:
  VORSK_Action_Repair(KVO_Static_Object* worker, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Repair(KVO_Static_Object* worker, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Repair(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Repair() override;

  void load(KVO_Byte_Reader& in, KVO_Static_Object* owner) override;
  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_target(KVO_Static_Object* object) override;
  void set_state(uint8_t s) override;

  // One step's repair: step x rate x work value with the crowd factor of n builders.
  static float repair_amount(float step, float rate, float work_value, int32_t builders);
  // How far the worker is beyond working reach (footprint distance less 2); it works within
  // 0.1 of it.
  static constexpr float REACH = 2.0f, SLACK = 0.1f;

  uint8_t order_mark = 0;
  int32_t counted = 0;

 private:
  void take_target(KVO_Static_Object* object);
  void arrange_meeting_point();
  void uncount();
  float beyond_reach() const;
  KVO_Sprite* variant(KVO_Sprite* graphic);
  void repair_step();
};
