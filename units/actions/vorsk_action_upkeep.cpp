// Upkeep: topping up, the worn ground and the expiry of a building left alone.
#include "units/actions/vorsk_action_upkeep.h"

#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_player.h"

// Keeps a building supplied while hold_count says it is in use and lets it expire once it is not.
// One timer serves both phases: it runs down during use, and what is left of it runs on after the
// building is left. A new holder puts the building back to WORKED with a full timer.
VORSK_Action_Upkeep::VORSK_Action_Upkeep(KVO_Static_Object* b, KVO_Task* t) : KVO_Action(b) {
  type = VORSK_ACTION_UPKEEP;
  task = t;
}

VORSK_Action_Upkeep::VORSK_Action_Upkeep(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_UPKEEP;
}

void VORSK_Action_Upkeep::first_in_stack(int) {
  set_state(STATE_WORKED);
  if (owner->selected) {
    if (owner->owner) owner->owner->unselect_object(owner);
    // Cleared here as well, which covers a building that has no player.
    owner->selected = 0;
  }
}

void VORSK_Action_Upkeep::set_state(uint8_t s) {
  state = s;
  // The timer is not reset when the building is left: it runs on from where it was.
  if (s == STATE_WORKED) timer = owner_attribute(*this, 36);
}

void VORSK_Action_Upkeep::paint(int16_t terrain) {
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(owner)) b->set_footprint_terrain(terrain);
}

uint8_t VORSK_Action_Upkeep::update() {
  if (!owner) return ACTION_FAILED;
  const float dt = action_step_seconds(*this);
  switch (state) {
    case STATE_WORKED:
    case STATE_WORN:
      if (owner->hold_count == 0) {
        set_state(STATE_LEFT);
        return ACTION_RUNNING;
      }
      owner->resource_amount = TOPPED_UP;
      if (state == STATE_WORKED) {
        timer -= dt;
        if (timer <= 0) {
          paint(WORN_TERRAIN);
          set_state(STATE_WORN);
        }
      }
      return ACTION_RUNNING;
    case STATE_LEFT:
    case STATE_LEFT_MARKED:
      if (owner->hold_count != 0) {
        set_state(STATE_WORKED);
        return ACTION_RUNNING;
      }
      // With 60 on the timer, 20 seconds of use leave 40 for this phase; a building already worn
      // has none left and is marked at once.
      timer -= dt;
      if (timer > 0) return ACTION_RUNNING;
      if (state == STATE_LEFT) {
        paint(LEFT_TERRAIN);
        set_state(STATE_LEFT_MARKED);
      } else {
        // The timer is already at 0 or below, so expiry follows one step after the marking.
        owner->clear_hit_points();
        set_state(STATE_DONE);
      }
      return ACTION_RUNNING;
    case STATE_DONE: return ACTION_DONE;
    default: return ACTION_RUNNING;
  }
}
