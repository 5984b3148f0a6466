// Retraining (type 134): the unit walks into its player's nearest command centre, stays
// inside for 5 seconds and becomes the player's prototype at a given index. The index comes
// from a player's command, so one outside the player's table or naming no prototype ends the
// action Failed instead of changing the unit.
//
// Saved record, after the base record: new prototype index (4).
#pragma once

#include "units/actions/kvo_action.h"

class KVO_Master_Static_Object;

class VORSK_Action_Retrain : public KVO_Action {
 public:
  // Seconds the command centre keeps the unit inside.
  static constexpr int32_t STAY = 5;

  VORSK_Action_Retrain(KVO_Static_Object* unit, int32_t prototype_index);
  VORSK_Action_Retrain(KVO_Byte_Reader& in, KVO_Static_Object* owner);
  ~VORSK_Action_Retrain() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  void set_state(uint8_t s) override;
  // The prototype the unit becomes: none for an index outside the player's table or an empty
  // entry.
  KVO_Master_Static_Object* new_master() const;

  int32_t new_prototype_index = -1;
};
