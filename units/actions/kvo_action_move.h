// The move action (type 1): brings its unit within a range of a point or of a target object.
// It decides when a path search is needed, hands the destination to the unit's move-order
// set-up and drives the movement update each step until it arrives or fails.
// Saved record: the base record, then the range (float).
#pragma once

#include "units/actions/kvo_action.h"

class KVO_Action_Move : public KVO_Action {
 public:
  // The walking graphic defaults to the prototype's walking graphic, else its standing one.
  KVO_Action_Move(KVO_Static_Object* owner, float x, float y, float z, float range, KVO_Sprite* graphic);
  KVO_Action_Move(KVO_Static_Object* owner, KVO_Static_Object* target, float range, KVO_Sprite* graphic);
  KVO_Action_Move(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~KVO_Action_Move() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void on_task_changed(KVO_Master_Static_Object* new_master, KVO_Task* old_task, KVO_Task* new_task) override;
  void set_state(uint8_t s) override;

  float range = 0;   // tiles

 private:
  void choose_graphic(KVO_Sprite* given);
  void search();
  void go();
};
