// Firing once (type 133): the unit walks within 2 tiles of an object, runs up to it, fires at
// it once and then acts on where it stands.
//
// Saved record: the base record only.
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Fire_Once : public KVO_Action {
 public:
  enum : uint8_t { STATE_RUN_UP = 100 };
  static constexpr float APPROACH = 2.0f;

  VORSK_Action_Fire_Once(KVO_Static_Object* unit, KVO_Static_Object* target);
  VORSK_Action_Fire_Once(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;
};
