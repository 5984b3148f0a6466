// Deployment (type 125): the unit walks into the range of the form it will take, transforms
// as a Transform does (keeping this action through the change of prototype) and then has its
// unit AI attack the target.
//
// Saved record, after the base record: request value (4), transform state (1), attack range
// (float), the timer again (float).
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Deploy : public KVO_Action {
 public:
  VORSK_Action_Deploy(KVO_Static_Object* unit, KVO_Static_Object* target, float x, float y, int32_t value);
  VORSK_Action_Deploy(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Deploy() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  void set_state(uint8_t s) override;
  // Percent of the training time worked, 100 once done.
  float get_progress() const;

  int32_t request_value = 0;
  uint8_t transform_state = 0;
  float attack_range = 0;

 private:
  bool in_range() const;
  uint8_t work_step();
};
