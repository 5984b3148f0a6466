// The produce action (type 102): trains one object in a building. It charges the player
// unless the production queue has paid already, reserves population room, accumulates
// training time at the building's work rate and, when the prototype's training time is
// reached, makes the object on a free spot next to the building and sends it to the gather
// point. The base byte is_sub_action is the prepaid flag; the base timer the retry timer.
//
// Saved record, after the base record: prototype id (2), progress (float), request tag (4).
#pragma once

#include "units/actions/vorsk_action.h"

class VORSK_Action_Produce : public KVO_Action {
 public:
  // pay 0: the cost was paid before (prepaid); else the action pays on start.
  VORSK_Action_Produce(KVO_Static_Object* building, int16_t prototype_id, int32_t request_tag, int32_t pay);
  VORSK_Action_Produce(KVO_Byte_Reader& in, KVO_Static_Object* building);
  ~VORSK_Action_Produce() override;

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override;
  int stop() override;
  void set_state(uint8_t s) override;
  void get_progress(int16_t& prototype_id, int16_t& percent) const;

  bool prepaid() const { return is_sub_action != 0; }

  int16_t prototype_id = -1;
  float progress = 0;        // training seconds accumulated
  int32_t request_tag = -1;

 private:
  // Done with notice 505 and the refund of what was paid; with reserved the counts and the
  // population reserved on start are undone too.
  void fail(bool reserved);
  void undo_reservation();
  bool place();
  void send_to_gather_point(KVO_Static_Object* made);
  int16_t training_time() const;
};
