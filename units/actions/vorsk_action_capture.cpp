// Capture: picking up, carrying home, handing over and letting go.
#include "units/actions/vorsk_action_capture.h"

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "units/movement/kvo_unloading.h"
#include "world/kvo_player.h"

// Walks a unit to its target, takes the target inside, carries it to a command centre of the
// unit's player and changes its owner there. target is the object to pick up and target2 the
// centre to return to; the load on the unit, kind CAPTIVE_KIND, tells the methods that a captive
// is aboard. The path is STATE_GOTO, STATE_WORK to turn, STATE_WORK2 to pick up, STATE_RETURN and
// then hand_over(). update() advances it, and set_state() starts each walk and falls back to
// another state when a walk cannot start.
VORSK_Action_Capture::VORSK_Action_Capture(KVO_Static_Object* u, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(u) {
  type = VORSK_ACTION_CAPTURE;
  task = t;
  set_target(target_object);
}

VORSK_Action_Capture::VORSK_Action_Capture(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_CAPTURE;
}

bool VORSK_Action_Capture::carries_captive() const {
  return owner->resource_type == CAPTIVE_KIND && owner->resource_amount > 0;
}

bool VORSK_Action_Capture::is_own_centre(KVO_Static_Object* o) const {
  // An object that is only part of a command centre counts too, through its main object.
  return o && o->owner == owner->owner &&
         (prototype_of(o) == PROTOTYPE_COMMAND_CENTRE || prototype_of(counted_object_of(o)) == PROTOTYPE_COMMAND_CENTRE);
}

// Ends the action with notice 505. Setting STATE_FAILED directly ends it without the notice.
void VORSK_Action_Capture::fail() {
  notify_owner(505, ACTIVITY_CHANGE, 0, 0);
  set_state(STATE_FAILED);
}

void VORSK_Action_Capture::release_captive() {
  if (owner->resource_type == CAPTIVE_KIND) {
    // Taken before unloading, because the list no longer leads to the captive once it is outside.
    KVO_Static_Object* captive = owner->contained.empty() ? nullptr : owner->contained.front();
    const int32_t inside = owner->get_contained_count();
    if (inside == 0 || unload_contents(owner, -1) > 0) {
      // Only the first object carried is sent home, and only if it really got out. Its own
      // player's nearest command centre is preferred, then the nearest building of class 18; with
      // neither it stays where it was set down.
      if (captive && !captive->container && captive->owner && captive->owner->objects) {
        KVO_Object_List& theirs = *captive->owner->objects;
        KVO_Static_Object* home = theirs.find_nearest(PROTOTYPE_COMMAND_CENTRE, captive->x, captive->y, 1, 2, nullptr, -1);
        if (!home) home = theirs.find_nearest_of_class(18, captive->x, captive->y, 1, 2, nullptr);
        if (home) {
          captive->set_command_flag(1);
          captive->act_on_target(home, home->x, home->y, home->z);
        }
      }
    } else {
      // Nowhere to set them down: what is inside leaves and dies.
      while (!owner->contained.empty()) {
        KVO_Static_Object* o = owner->contained.front();
        o->leave_container();
        // Makes sure the list gets shorter on each pass; if the same object stayed in front, the
        // loop would not end.
        if (!owner->contained.empty() && owner->contained.front() == o) owner->remove_contained(o);
        o->kill();
      }
    }
  }
  // Outside the captive test, so a load of another kind is dropped as well when a new capture
  // begins.
  owner->set_resource(-1, 0);
}

// The captive changes owner only after it has been set down; the pointer is taken first because
// unloading empties the list.
void VORSK_Action_Capture::hand_over() {
  KVO_Static_Object* captive = owner->contained.empty() ? nullptr : owner->contained.front();
  if (unload_contents(owner, -1) > 0 && captive && owner->owner) captive->change_owner(owner->owner);
  set_target(nullptr);
  owner->set_resource(-1, 0);
  notify_owner(506, ACTIVITY_CHANGE, 0, 0);
  set_state(STATE_DONE);
}

void VORSK_Action_Capture::first_in_stack(int fresh) {
  // An action that is not fresh keeps the state and load it already has.
  if (fresh != 1) return;
  if (!target) return set_state(STATE_FAILED);
  set_standing_order(owner, ORDER_CHANGE, ACTIVITY_CHANGE);
  // A capture order on the unit's own centre while carrying means delivery. With another target
  // the old captive is let go before the new walk starts.
  if (is_own_centre(target) && carries_captive()) {
    set_target2(target);
    set_target(nullptr);
    set_state(STATE_RETURN);
    return;
  }
  release_captive();
  set_state(STATE_GOTO);
}

// The load is not touched, so a captive stays inside after a stop; the next fresh capture order
// delivers or releases it.
int VORSK_Action_Capture::stop() {
  notify_owner(505, ACTIVITY_CHANGE, 0, 0);
  set_state(STATE_DONE);
  return 1;
}

int VORSK_Action_Capture::move_to(KVO_Static_Object* o, float x, float y, float z) {
  if (is_own_centre(o) && carries_captive()) {
    set_target2(o);
    set_state(STATE_RETURN);
    return 1;
  }
  target_x = x;
  target_y = y;
  target_z = z;
  set_target(nullptr);
  set_state(STATE_MOVE);
  return 1;
}

int VORSK_Action_Capture::work(KVO_Static_Object* o, float, float, float) {
  if (!o) return 0;
  if (o == target && (state == STATE_GOTO || state == STATE_WORK || state == STATE_WORK2)) return 1;
  if (o == target2 && state == STATE_RETURN) return 1;
  if (is_own_centre(o) && carries_captive()) {
    set_target2(o);
    set_state(STATE_RETURN);
    return 1;
  }
  // The order is not taken up, and the current state goes on unchanged.
  return 0;
}

void VORSK_Action_Capture::set_state(uint8_t s) {
  state = s;
  if (sub_stack) sub_stack->clear();
  switch (s) {
    case STATE_DONE:
    case STATE_FAILED:
    case STATE_INVALIDATED: owner->set_sprite(standing_graphic_of(owner)); break;
    case STATE_WAIT:
      // Waiting makes sense only with a captive aboard; without one the action fails.
      if (!carries_captive()) return set_state(STATE_FAILED);
      owner->set_sprite(standing_graphic_of(owner));
      break;
    case STATE_GOTO:
      if (!push_move_to_target(*this, REACH, walking_graphic_of(owner), 0)) fail();
      break;
    case STATE_WORK: owner->set_sprite(walking_graphic_of(owner)); break;
    case STATE_WORK2: owner->set_sprite(attack_graphic_of(owner)); break;
    case STATE_RETURN:
      set_target(nullptr);
      if (carries_captive()) {
        // A centre that was given by an order is kept; the search runs only when target2 is empty.
        if (!target2) set_target2(nearest_own_of(*this, PROTOTYPE_COMMAND_CENTRE, -1, true));
        if (target2 && push_move_to_object(*this, target2, REACH, walking_graphic_of(owner), 0)) {
          timer = 0;
          break;
        }
      }
      set_state(STATE_WAIT);
      break;
    case STATE_MOVE:
      if (!push_move_to_point(*this, REACH, walking_graphic_of(owner), 0)) set_state(STATE_WAIT);
      break;
    default: break;
  }
}

uint8_t VORSK_Action_Capture::update() {
  if (!owner) return ACTION_FAILED;
  action_prologue(*this);
  // Another unit has taken the target first. Dropping it makes the pick-up states below fail.
  if (target && target->container && target->container != owner) set_target(nullptr);
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_FAILED: return ACTION_FAILED;
    case STATE_GOTO: {
      if (!target) return fail(), ACTION_RUNNING;
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE) set_state(STATE_WORK);
      else if (r >= ACTION_FAILED) fail();
      return ACTION_RUNNING;
    }
    case STATE_WORK:
      if (!target) fail();
      else if (owner_turns_to(*this, target)) set_state(STATE_WORK2);
      return ACTION_RUNNING;
    case STATE_WORK2:
      if (!target) {
        fail();
      } else if (target->container) {
        // The pick-up is seen to its end before the walk home.
        KVO_Sprite* g = owner->sprite;
        const bool playing = g && (g->flags & KVO_Sprite::FLAG_ANIMATED) && owner->attached_sprites &&
                             !owner->attached_sprites->is_finished(g);
        if (!playing) set_state(STATE_RETURN);
      } else if (target->enter_object(owner, 0)) {
        // The load must be set before STATE_RETURN is entered, since carries_captive() reads it
        // there. If entering is refused, the next update tries again.
        owner->set_resource(CAPTIVE_KIND, 1.0f);
      }
      return ACTION_RUNNING;
    case STATE_RETURN: {
      if (!target2) {
        // The centre is gone, so entering the state again looks for another one, or ends in
        // STATE_WAIT if there is none.
        notify_owner(505, ACTIVITY_CHANGE, 0, 0);
        set_state(STATE_RETURN);
        return ACTION_RUNNING;
      }
      if (timer > 0) {
        timer -= action_step_seconds(*this);
        if (timer <= 0) set_state(STATE_RETURN);
        return ACTION_RUNNING;
      }
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE) {
        hand_over();
      } else if (r >= ACTION_FAILED) {
        // A failed walk home is tried again after three seconds, six updates at steps of 0.5, and
        // the captive stays aboard meanwhile.
        timer = 3.0f;
        owner_stops_motion(*this);
      }
      return ACTION_RUNNING;
    }
    case STATE_MOVE: {
      const uint8_t r = walk_result(*this);
      // Arrival ends the action in the same way as a walk that broke off.
      if (r != ACTION_RUNNING) fail();
      return ACTION_RUNNING;
    }
    default: return ACTION_RUNNING;
  }
}
