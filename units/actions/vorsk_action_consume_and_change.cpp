// The walk to the object that a unit changes at, and consuming it.
#include "units/actions/vorsk_action_consume_and_change.h"

#include "app/vorsk_unit_pairs.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

// Walks a unit to an object of the right kind and turns the unit into another one there. The base
// class runs the walk, its retries and the states, while the derived class supplies right_kind()
// and change_at_target(). The way is STATE_GOTO, then STATE_WORK, where the change also removes
// the action itself, so nothing may follow it but a constant return.
VORSK_Action_Pair_Change::VORSK_Action_Pair_Change(KVO_Static_Object* u, KVO_Task* t, KVO_Static_Object* target_object,
                                                   int16_t action_type)
    : KVO_Action(u) {
  type = action_type;
  task = t;
  set_target(target_object);
  set_standing_order(owner, ORDER_CHANGE, ACTIVITY_CHANGE);
}

VORSK_Action_Pair_Change::VORSK_Action_Pair_Change(KVO_Byte_Reader& in, KVO_Static_Object* o, int16_t action_type)
    : KVO_Action(in, o) {
  type = action_type;
  set_standing_order(owner, ORDER_CHANGE, ACTIVITY_CHANGE);
}

VORSK_Action_Pair_Change::~VORSK_Action_Pair_Change() {
  // Sent however the action ends, except while the world is being taken down.
  if (!world_torn_down(*this)) notify_owner(506, ACTIVITY_CHANGE, 0, 0);
}

// The argument is ignored: an action read from a record starts its walk afresh as well.
void VORSK_Action_Pair_Change::first_in_stack(int) { set_state(STATE_GOTO); }

// The action stays in place: in STATE_WAIT update() just keeps returning ACTION_RUNNING.
int VORSK_Action_Pair_Change::stop() {
  set_state(STATE_WAIT);
  return 1;
}

int VORSK_Action_Pair_Change::move_to(KVO_Static_Object* o, float, float, float) {
  if (!right_kind(o)) {
    set_state(STATE_FAILED);
    return wrong_kind_answer();
  }
  set_target(o);
  set_state(STATE_GOTO);
  return 1;
}

void VORSK_Action_Pair_Change::set_state(uint8_t s) {
  state = s;
  // STATE_GOTO is the only state with entry steps. Entering it again replaces the old walk, which
  // is how a retry works.
  if (s != STATE_GOTO) return;
  if (sub_stack) sub_stack->clear();
  if (!right_kind(target) || !push_move_to_target(*this, 0, task ? task->moving_sprite : nullptr, 0))
    set_state(STATE_FAILED);
}

void VORSK_Action_Pair_Change::become(int32_t id) {
  KVO_Master_Static_Object* m = owner->owner ? owner->owner->get_master(id) : nullptr;
  // If the player has no master for this id, the unit stays what it is.
  if (m) owner->change_master(m);
}

uint8_t VORSK_Action_Pair_Change::update() {
  if (!owner) return ACTION_FAILED;
  action_prologue(*this);
  switch (state) {
    case STATE_GOTO:
      if (!right_kind(target)) {
        set_state(STATE_FAILED);
      } else if (timer < 0) {
        timer += action_step_seconds(*this);
        if (timer > 0) {
          timer = 0;
          set_state(STATE_GOTO);
        }
      } else {
        const uint8_t r = walk_result(*this);
        if (r == ACTION_DONE) set_state(STATE_WORK);
        else if (r == ACTION_FAILED || r == ACTION_TARGET_LOST) timer = -0.5f;
        else if (r == ACTION_SUB_TARGET_LOST) {
          set_target(nullptr);
          set_state(STATE_FAILED);
        }
      }
      return ACTION_RUNNING;
    case STATE_WORK:
      if (!target) {
        set_state(STATE_FAILED);
        return ACTION_RUNNING;
      }
      // The unit's actions are cleared, this one with them: nothing of it is used afterwards.
      change_at_target();
      return ACTION_DONE;
    case STATE_DONE: return ACTION_DONE;
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_TRADE, 0, 0);
      // Moving on to STATE_WAIT makes the failure reported once, not on every update.
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}

VORSK_Action_Consume_And_Change::VORSK_Action_Consume_And_Change(KVO_Static_Object* u, KVO_Task* t,
                                                                 KVO_Static_Object* target_object)
    : VORSK_Action_Pair_Change(u, t, target_object, VORSK_ACTION_CONSUME_AND_CHANGE) {}

VORSK_Action_Consume_And_Change::VORSK_Action_Consume_And_Change(KVO_Byte_Reader& in, KVO_Static_Object* o)
    : VORSK_Action_Pair_Change(in, o, VORSK_ACTION_CONSUME_AND_CHANGE) {}

bool VORSK_Action_Consume_And_Change::right_kind(const KVO_Static_Object* o) const {
  // The class alone decides; whose object it is plays no part.
  return class_of(o) == CONSUMED_CLASS;
}

void VORSK_Action_Consume_And_Change::change_at_target() {
  KVO_Static_Object* eaten = target;
  set_target(nullptr);
  eaten->kill();
  // Must come before become(), which clears the unit's actions and with them this one. The target
  // was copied to a local for a similar reason: set_target() empties the member before the kill.
  raise_game_event(*this, GAME_EVENT_CONSUMED, owner->id);
  become(convert_unit_id(prototype_of(owner)));
}
