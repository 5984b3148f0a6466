// The off-map expedition (type 131): a unit walks to the map's edge, leaves the map for a trip
// on one of its player's twenty routes and comes back with goods (kind 3) or nothing. Its
// entry steps and operations are here; it has no update of its own: nothing advances its walks
// or its trip, so it stays where its entry steps put it until it is ordered anew.
//
// Saved record, after the base record: fixed route (4, -1 none), picked route (4).
#pragma once

#include "units/actions/kvo_action.h"

class VORSK_Action_Expedition : public KVO_Action {
 public:
  enum : uint8_t { STATE_BACK = 100, STATE_UNLOAD = 101 };
  // Carried kinds: trade goods going out, and what comes back.
  static constexpr int16_t CARGO = 9, GOODS = 3;

  VORSK_Action_Expedition(KVO_Static_Object* unit, KVO_Task* task, float x, float y, float z);
  VORSK_Action_Expedition(KVO_Byte_Reader& in, KVO_Static_Object* owner);

  void save(KVO_Byte_Writer& out) override;
  void first_in_stack(int fresh) override;
  uint8_t update() override { return ACTION_RUNNING; }
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;
  void set_fixed_route(int32_t route) { fixed_route = route; }

  int32_t fixed_route = -1;
  int32_t picked_route = -1;

 private:
  bool is_home_kind(KVO_Static_Object* object) const;
  KVO_Sprite* shown_graphic(bool walking) const;
  void leave_map();
};
