// The explore, wander and order-target actions.
#include "units/actions/kvo_action_explore.h"

#include <algorithm>

#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {

// Sends a unit out to explore, lets one wander over the map, or turns a target into a guard order.
// Exploring moves to a point, then reports and idles until work() gives the next one. Wandering
// picks a random point, and while one move runs it swaps between two timed states that differ in
// the sprite shown. The order action passes its order to the unit AI as soon as it starts and is
// then done. In the first two, set_state() prepares a state and update() drives the move on the
// sub-stack.
KVO_Sprite* standing_of(KVO_Static_Object* o) { return o && o->master ? o->master->standing_sprite : nullptr; }
// A missing sprite leaves the one now shown in place.
void show(KVO_Static_Object* o, KVO_Sprite* s) {
  if (o && s) o->set_sprite(s);
}
float step_seconds(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return w ? w->get_step_seconds() : 0;
}

}  // namespace

// ---- explore -------------------------------------------------------------------------------------

ActionExplore::ActionExplore(KVO_Static_Object* o, KVO_Task* t, float x, float y, float z) : KVO_Action(o) {
  type = ACTION_EXPLORE;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
  if (owner) owner->log_event("ActionExplore created, targetPosition=(%f, %f, %f).", x, y, z);
}

ActionExplore::ActionExplore(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) { type = ACTION_EXPLORE; }

// An x of exactly -1 means no point was given, the same value that STATE_WAIT writes back.
void ActionExplore::first_in_stack(int) { set_state(target_x == -1.0f ? STATE_SEARCH : STATE_MOVE); }

// A negative x or y is not refused: it sends the action to STATE_SEARCH, which asks for a new
// point through its notice.
int ActionExplore::work(KVO_Static_Object*, float x, float y, float z) {
  if (x >= 0 && y >= 0) {
    target_x = x;
    target_y = y;
    target_z = z;
    set_state(STATE_MOVE);
  } else {
    set_state(STATE_SEARCH);
  }
  return 1;
}

void ActionExplore::set_state(uint8_t s) {
  if (sub_stack) sub_stack->clear();
  state = s;
  switch (s) {
    case STATE_WAIT:
      show(owner, standing_of(owner));
      set_target(nullptr);
      set_target2(nullptr);
      // Clearing the point as well as the targets keeps an old destination from being used again
      // by a later start.
      target_x = target_y = target_z = -1.0f;
      break;
    case STATE_SEARCH:
      // Sent once on entering the state. update() does nothing more here, so the unit stands until
      // work() is called.
      notify_owner(514, ACTIVITY_EXPLORE, 0, 0);
      show(owner, standing_of(owner));
      break;
    case STATE_DONE: case STATE_FAILED: case STATE_INVALIDATED:
      show(owner, standing_of(owner));
      break;
    case STATE_MOVE: {
      // The task's moving sprite comes first, then the walking sprite of the unit's master.
      KVO_Sprite* g = task && task->moving_sprite ? task->moving_sprite : nullptr;
      if (auto* mm = owner ? dynamic_cast<KVO_Master_Moving_Object*>(owner->master) : nullptr; !g && mm)
        g = mm->walking_sprite;
      auto* move = new KVO_Action_Move(owner, target_x, target_y, target_z, 0, g);
      push_sub_action(move, 0);
      break;
    }
    default: break;
  }
}

uint8_t ActionExplore::update() {
  if (owner) owner->log_event("ActionExplore::update: state=%d.", state);
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_MOVE: {
      // An empty sub-stack counts as a failed move, which leads to STATE_SEARCH just as arriving
      // does.
      const uint8_t r = sub_stack && sub_stack->has_actions() ? sub_stack->update() : uint8_t(ACTION_FAILED);
      if (r == ACTION_DONE || r == ACTION_FAILED || r == ACTION_SUB_TARGET_LOST) {
        set_state(STATE_SEARCH);
      } else if (r == ACTION_TARGET_LOST) {
        if (owner) owner->log_event("  My target was invalidated, issuing move to target position.");
        // The point is kept when the target is lost, so the new move heads for the same place.
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_FAILED: {
      if (owner) owner->log_event("  Sending ActionFailed notify to my UnitAI.");
      UnitAIModule* ai = owner ? owner->get_unit_ai() : nullptr;
      notify_owner(505, ai ? ai->current_activity : -1, 0, 0);
      // The state changes after the notice but the call still returns failure, so the failure is
      // reported once and a later update finds the action waiting.
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    }
    default: return ACTION_RUNNING;
  }
}

// ---- wander --------------------------------------------------------------------------------------

KVO_Action_Wander::KVO_Action_Wander(KVO_Static_Object* o, KVO_Task* t, float x, float y, float z) : KVO_Action(o) {
  type = ACTION_WANDER;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

KVO_Action_Wander::KVO_Action_Wander(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = ACTION_WANDER;
}

void KVO_Action_Wander::first_in_stack(int fresh) {
  // A fresh start lifts the unit to height 9 over the spot where it stands. When fresh is 0 its
  // height is left alone.
  if (fresh && owner) owner->set_position(owner->x, owner->y, 9.0f);
  set_state(STATE_SEARCH);
}

void KVO_Action_Wander::set_state(uint8_t s) {
  state = s;
  // These two states return early and keep the sub-stack: the swap between them changes the sprite
  // and the timer while the same move goes on.
  if (s == STATE_GOTO || s == STATE_WORK) {
    // Lasts from 5 to 15 seconds in whole numbers. A roll of 16000 gives 160000 / 32767 = 4, so 9
    // seconds.
    timer = float(5 + skarn_rand() * 10 / 32767);
    KVO_Sprite* g = task ? (s == STATE_GOTO ? task->moving_sprite : task->working_sprite) : nullptr;
    show(owner, g ? g : standing_of(owner));
    return;
  }
  if (sub_stack) sub_stack->clear();
}

uint8_t KVO_Action_Wander::update() {
  if (timer > 0) timer -= step_seconds(*this);
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_SEARCH: {
      KVO_Game_World* w = world();
      const int32_t mw = w && w->map ? w->map->width : 0, mh = w && w->map ? w->map->height : 0;
      // Scales the roll to the map size: on a map 120 wide, a roll of 16000 gives 1920000 / 32767
      // = 58.
      int32_t x = skarn_rand() * mw / 32767;
      int32_t y = skarn_rand() * mh / 32767;
      // Keeps the point off column and row 0 and inside the far edge. The inner max keeps the
      // upper bound from falling below the lower one when there is no map, which std::clamp does
      // not allow.
      x = std::clamp(x, 1, std::max(mw - 1, 1));
      y = std::clamp(y, 1, std::max(mh - 1, 1));
      auto* move = new KVO_Action_Move(owner, float(x), float(y), owner ? owner->z : 0, task ? task->work_range : 0,
                                       owner ? owner->sprite : nullptr);
      // Pushed before the change to STATE_GOTO, which leaves the sub-stack alone. STATE_SEARCH had
      // already cleared the previous move.
      push_sub_action(move, 0);
      target_x = float(x);
      target_y = float(y);
      set_state(STATE_GOTO);
      break;
    }
    case STATE_GOTO: {
      // The swap does not interrupt the trip: the move is still updated in this same call, and its
      // end then overrides the new state with STATE_SEARCH.
      if (!(timer > 0)) set_state(STATE_WORK);
      const uint8_t r = sub_stack && sub_stack->has_actions() ? sub_stack->update() : uint8_t(ACTION_DONE);
      if (r == ACTION_DONE || r == ACTION_FAILED) set_state(STATE_SEARCH);
      break;
    }
    case STATE_WORK: {
      if (!(timer > 0)) set_state(STATE_GOTO);
      const uint8_t r = sub_stack && sub_stack->has_actions() ? sub_stack->update() : uint8_t(ACTION_DONE);
      if (r == ACTION_DONE) set_state(STATE_SEARCH);
      break;
    }
    default: break;
  }
  return ACTION_RUNNING;
}

// ---- order target --------------------------------------------------------------------------------

KVO_Action_Order_Target::KVO_Action_Order_Target(KVO_Static_Object* o, KVO_Static_Object* t) : KVO_Action(o) {
  type = ACTION_ORDER_TARGET;
  set_target(t);
}

KVO_Action_Order_Target::KVO_Action_Order_Target(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = ACTION_ORDER_TARGET;
}

// Gives the unit AI an order to guard the target at its present position. Without an AI or a
// target, or when not fresh, no order is given, and the action is still done at once. A missing
// player is passed as -1.
void KVO_Action_Order_Target::first_in_stack(int fresh) {
  UnitAIModule* ai = owner ? owner->get_unit_ai() : nullptr;
  if (fresh && ai && target) {
    const int32_t issuer = owner->owner ? owner->owner->player_number : -1;
    const int32_t target_player = target->owner ? target->owner->player_number : -1;
    ai->order(issuer, ORDER_GUARD, target->id, target_player, target->x, target->y, target->z, 2.0f, 0, 0, 100);
  }
  set_state(STATE_DONE);
}
