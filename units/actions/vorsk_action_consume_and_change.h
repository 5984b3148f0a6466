// Consume and change (type 132): the unit walks to an object of unit class 28, removes it and
// turns into its paired prototype. The walking half is shared with Leave and change (type
// 136), which does the pairing the other way.
//
// Saved record: the base record only.
#pragma once

#include "units/actions/kvo_action.h"

// The walk to an object of the right kind, then the change at it.
class VORSK_Action_Pair_Change : public KVO_Action {
 public:
  VORSK_Action_Pair_Change(KVO_Static_Object* unit, KVO_Task* task, KVO_Static_Object* target, int16_t action_type);
  VORSK_Action_Pair_Change(KVO_Byte_Reader& in, KVO_Static_Object* owner, int16_t action_type);
  ~VORSK_Action_Pair_Change() override;

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override { return move_to(object, x, y, z); }
  void set_state(uint8_t s) override;

 protected:
  virtual bool right_kind(const KVO_Static_Object* object) const = 0;
  // What a wrong kind of object answers to an order.
  virtual int wrong_kind_answer() const = 0;
  // The change at the target; it clears the unit's actions, this one with them.
  virtual void change_at_target() = 0;
  // Makes the unit the player's prototype of that id.
  void become(int32_t prototype_id);
};

class VORSK_Action_Consume_And_Change : public VORSK_Action_Pair_Change {
 public:
  static constexpr int16_t CONSUMED_CLASS = 28;
  VORSK_Action_Consume_And_Change(KVO_Static_Object* unit, KVO_Task* task, KVO_Static_Object* target);
  VORSK_Action_Consume_And_Change(KVO_Byte_Reader& in, KVO_Static_Object* owner);

 protected:
  bool right_kind(const KVO_Static_Object* object) const override;
  int wrong_kind_answer() const override { return 1; }
  void change_at_target() override;
};
