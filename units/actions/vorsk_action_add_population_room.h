// Adding population room (type 123): the unit pays 50 of resource 1 and, after working the
// player's room time (attribute 62) at its work rate, raises its player's population room
// (attribute 4) by 5. Stopped or removed while working, it gives the 50 back.
//
// Saved record, after the base record: request value (4; -1 from a task).
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Add_Population_Room : public KVO_Action {
 public:
  static constexpr int16_t PAID_RESOURCE = 1, ROOM = 4;
  static constexpr float PRICE = 50.0f, ROOM_ADDED = 5.0f;
  static constexpr int32_t ROOM_SOUND = 19;

  VORSK_Action_Add_Population_Room(KVO_Static_Object* unit, int32_t value);
  VORSK_Action_Add_Population_Room(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Add_Population_Room() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  void set_state(uint8_t s) override;
  float get_progress() const;

  int32_t request_value = -1;

 private:
  void refund();
  float rate() const;
};
