// Capture (type 135): the unit picks an object up (carries it inside itself), takes it to its
// player's command centre and hands it over there. Re-tasked while carrying, it lets the
// captive go, and the captive heads for its own player's command centre.
//
// Saved record: the base record only.
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Capture : public KVO_Action {
 public:
  // A carried captive is a load of this kind, amount 1.
  static constexpr int16_t CAPTIVE_KIND = 57;
  static constexpr float REACH = 0.2f;

  VORSK_Action_Capture(KVO_Static_Object* unit, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Capture(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;

 private:
  bool carries_captive() const;
  bool is_own_centre(KVO_Static_Object* object) const;
  void fail();
  void release_captive();
  void hand_over();
};
