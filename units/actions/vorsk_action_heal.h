// Healing (type 105): a healer walks to a living allied unit, faces it and restores its hit
// points every world step at the healer's rate; several healers on one target each work
// faster. The healer is counted on its target while the target is set.
//
// Saved record: the base record only.
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Heal : public KVO_Action {
 public:
  VORSK_Action_Heal(KVO_Static_Object* healer, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Heal(KVO_Static_Object* healer, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Heal(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Heal() override;

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override { return 0; }
  int move_to(KVO_Static_Object*, float, float, float) override { return 0; }
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_target(KVO_Static_Object* object) override;
  void set_state(uint8_t s) override;

  // Each of n workers on one target works 1 + 0.5 (n - 1) times its single rate.
  static float crowd_factor(int32_t n) { return n > 1 ? 1.0f + 0.5f * float(n - 1) : 1.0f; }
  // One step's healing: step x rate x work value, the crowd factor, then the player's
  // healing factor (attribute 89) when above 0.
  static float heal_amount(float step, float rate, float work_value, int32_t healers, float attribute_89);

 private:
  float goto_range() const;
  void heal_step();
};
