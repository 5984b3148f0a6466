// Transformation (type 124): the unit works for its prototype's training time and then
// becomes its prototype's linked prototype. Changing the prototype clears the unit's actions,
// this one with it. An interrupted transformation gives the unit its standing graphic back.
//
// Saved record, after the base record: request value (4), transform state (1), the timer
// again (float).
#pragma once

#include "units/actions/kvo_action.h"

class KVO_Master_Static_Object;

class VORSK_Action_Transform : public KVO_Action {
 public:
  enum : uint8_t { NOT_STARTED = 0, TRANSFORMING = 1, TRANSFORMED = 2 };

  VORSK_Action_Transform(KVO_Static_Object* unit, int32_t value);
  VORSK_Action_Transform(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Transform() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  void set_state(uint8_t s) override;

  // ---- the steps Deploy shares ----
  // Entering the work: the transform graphic, the timer from 0.
  static void begin(KVO_Action& action, uint8_t& transform_state);
  // One step of work; true once the training time is reached.
  static bool advance(KVO_Action& action);
  // The player's prototype the unit becomes, none without a linked prototype the player has.
  static KVO_Master_Static_Object* next_master(const KVO_Action& action);
  // After an interruption a living unit takes its standing graphic again.
  static void restore_graphic(KVO_Action& action, uint8_t transform_state);

  int32_t request_value = 0;
  uint8_t transform_state = NOT_STARTED;
};
