// Taking a unit into another object (type 3): a building to garrison or a transport to
// board, the two meeting when the other can move; and a carrier setting down everything
// inside it near a point (type 12).
// Saved records: enter: the base record (its search-again byte 1 when the target must come
// to the meeting point), then the retries left (4); unload: the base record.
#pragma once

#include "units/actions/kvo_action.h"

class KVO_Action_Enter : public KVO_Action {
 public:
  KVO_Action_Enter(KVO_Static_Object* owner, KVO_Task* task, KVO_Static_Object* target);
  KVO_Action_Enter(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;

  // Where the two meet (into target_x, target_y); true when the target must come as well.
  bool meeting_point();
  // The entry itself: a worker hands over its load, a badly damaged building refuses.
  bool try_entry();

  int32_t retry_left = 1;

 private:
  void refused_messages();
  // Whether the last meeting point asked the target to come too. An enter action never
  // searches again itself, so its saved search-again byte holds this: a loaded game asks
  // the target to come as the game that saved it would (older saves hold 0, not asked).
  bool target_must_come() const { return search_again_mode == 1; }
  void set_target_must_come(bool yes) { search_again_mode = yes ? 1 : 0; }
};

class KVO_Action_Unload : public KVO_Action {
 public:
  KVO_Action_Unload(KVO_Static_Object* owner, KVO_Task* task, float x, float y, float z);
  KVO_Action_Unload(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;
  virtual bool has_unload_tile();

 private:
  bool contained_can_stand_near() const;
  void tell_player(int32_t code);
};
