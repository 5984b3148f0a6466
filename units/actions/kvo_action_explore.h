// Three small engine actions that hand their work to a move sub-action or to the unit AI:
// the scout's explore action (type 4), which asks its unit AI for each next point; the
// ambient creature's wander (type 10) from one random map point to the next; and the
// order-target action (type 13), which passes its target to the unit AI as a guard order.
// Each saves only the base record.
#pragma once

#include "units/actions/kvo_action.h"

class ActionExplore : public KVO_Action {
 public:
  ActionExplore(KVO_Static_Object* owner, KVO_Task* task, float x, float y, float z);
  ActionExplore(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override { return 0; }
  // How the unit AI hands the scout its next point; a negative point means "ask again".
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;
};

class KVO_Action_Wander : public KVO_Action {
 public:
  KVO_Action_Wander(KVO_Static_Object* owner, KVO_Task* task, float x, float y, float z);
  KVO_Action_Wander(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override { return 0; }
  void set_state(uint8_t s) override;
};

class KVO_Action_Order_Target : public KVO_Action {
 public:
  KVO_Action_Order_Target(KVO_Static_Object* owner, KVO_Static_Object* target);
  KVO_Action_Order_Target(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void first_in_stack(int fresh) override;
};
