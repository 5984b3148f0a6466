// Leave and change (type 136): the unit walks to an object of prototype 104, leaves a new Gaia
// object of prototype 285 inside it and turns back into its paired prototype.
//
// Saved record: the base record only.
#pragma once

#include "units/actions/vorsk_action_consume_and_change.h"

class VORSK_Action_Leave_And_Change : public VORSK_Action_Pair_Change {
 public:
  static constexpr int16_t HOST_PROTOTYPE = 104, LEFT_PROTOTYPE = 285;
  VORSK_Action_Leave_And_Change(KVO_Static_Object* unit, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Leave_And_Change(KVO_Byte_Reader& in, KVO_Static_Object* owner);

 protected:
  bool right_kind(const KVO_Static_Object* object) const override;
  int wrong_kind_answer() const override { return 0; }
  void change_at_target() override;
};
