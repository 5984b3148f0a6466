// Upkeep of a worked building (type 121): while any action holds the building its resource
// stays topped up at 1000; after a while it marks its ground (terrain 8). Once nobody holds
// it, the rest of the timer runs down, the ground is marked again (terrain 7) and then the
// building expires.
//
// Saved record: the base record only.
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Upkeep : public KVO_Action {
 public:
  enum : uint8_t { STATE_WORKED = 100, STATE_WORN = 101, STATE_LEFT = 102, STATE_LEFT_MARKED = 103 };
  static constexpr float TOPPED_UP = 1000.0f;
  static constexpr int16_t WORN_TERRAIN = 8, LEFT_TERRAIN = 7;

  VORSK_Action_Upkeep(KVO_Static_Object* building, KVO_Task* task);
  VORSK_Action_Upkeep(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;

 private:
  void paint(int16_t terrain);
};
