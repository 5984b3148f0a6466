// The off-map expedition (type 131): a unit walks to the map's edge, leaves the map for a trip
// on one of its player's twenty routes and comes back with goods (kind 3) or nothing. Its
// update drives it round: the walk to the edge, the trip away (its timer counts the trip's
// seconds down), the walk home, the unloading, where it takes on a full load of trade goods
// (kind 9), and back to the edge it left from.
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
  uint8_t update() override;
  int stop() override;
  int move_to(KVO_Static_Object* object, float x, float y, float z) override;
  int work(KVO_Static_Object* object, float x, float y, float z) override;
  void set_state(uint8_t s) override;
  void set_fixed_route(int32_t route) { fixed_route = route; }

  int32_t fixed_route = -1;
  int32_t picked_route = -1;

 private:
  bool is_home_kind(KVO_Static_Object* object) const;
  // Off the map on its trip: orders wait until it is back.
  bool away() const;
  // A walk's step; a failed or lost walk is tried again after half a second, entering again.
  uint8_t walk(uint8_t arrived, uint8_t again);
  void take_on_cargo();
  KVO_Sprite* shown_graphic(bool walking) const;
  void leave_map();
};
