// Healing: the walk, the facing and the healing step with the healer count.
#include "units/actions/vorsk_action_heal.h"

#include <cmath>

#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_task_list.h"

// Drives a healer through a walk, a turn towards the target and repeated healing steps, and asks
// for new work through a notice when a target is finished or gone. set_state pushes walks and sets
// graphics, and update reads the results and moves on from STATE_GOTO to STATE_WORK and
// STATE_WORK2. Targets have to be changed through set_target, because it also keeps the healer
// count that heal_step reads for the crowd factor.
VORSK_Action_Heal::VORSK_Action_Heal(KVO_Static_Object* h, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(h) {
  type = VORSK_ACTION_HEAL;
  task = t;
  set_target(target_object);
  if (target_object) {
    target_x = target_object->x;
    target_y = target_object->y;
    target_z = target_object->z;
  }
}

VORSK_Action_Heal::VORSK_Action_Heal(KVO_Static_Object* h, KVO_Task* t, float x, float y, float z) : KVO_Action(h) {
  type = VORSK_ACTION_HEAL;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

VORSK_Action_Heal::VORSK_Action_Heal(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_HEAL;
}

// A loaded target is not counted again: the counts are saved with the objects.
VORSK_Action_Heal::~VORSK_Action_Heal() { set_target(nullptr); }

void VORSK_Action_Heal::set_target(KVO_Static_Object* o) {
  if (o == target) return;
  KVO_Game_World* w = world();
  // The old target is uncounted before the base call replaces it, and only if the world still
  // finds the same object under its id, so a pointer to a removed object is not used. The early
  // return above keeps a repeated target from being counted twice.
  if (target && w && w->get_object(target_id) == target) change_healer_count(target, -1);
  KVO_Action::set_target(o);
  if (o) change_healer_count(o, 1);
}

float VORSK_Action_Heal::heal_amount(float step, float rate, float value, int32_t n, float attribute_89) {
  // With step 0.1, rate 2, value 5 and three healers this gives 0.1 x 2 x 5 x 2 = 2 points, and an
  // attribute of 1.5 raises it to 3. An attribute of 0 or less leaves the amount as it is.
  float h = step * rate * value * crowd_factor(n);
  if (attribute_89 > 0) h *= attribute_89;
  return h;
}

float VORSK_Action_Heal::goto_range() const {
  const float r = owner_attribute(*this, 90);
  return r > 0 ? r : 0.1f;
}

void VORSK_Action_Heal::first_in_stack(int) { set_state(target ? STATE_GOTO : STATE_SEARCH); }

int VORSK_Action_Heal::work(KVO_Static_Object* o, float x, float y, float z) {
  if (!o) return 0;
  // A repeated order on the current target is accepted without restarting the walk or the healing.
  if (o == target && (state == STATE_GOTO || state == STATE_WORK || state == STATE_WORK2)) return 1;
  set_target(o);
  target_x = x;
  target_y = y;
  target_z = z;
  first_in_stack(1);
  return 1;
}

void VORSK_Action_Heal::set_state(uint8_t s) {
  state = s;
  if (sub_stack) sub_stack->clear();
  KVO_Sprite* move_graphic = task ? task->moving_sprite : nullptr;
  switch (s) {
    case STATE_WAIT: owner->set_sprite(standing_graphic_of(owner)); break;
    case STATE_SEARCH:
      notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_HEAL, 0, 0);
      owner->set_sprite(standing_graphic_of(owner));
      break;
    case STATE_GOTO:
      if (!push_move_to_target(*this, goto_range(), move_graphic, 0)) set_state(STATE_FAILED);
      break;
    case STATE_WORK:
      if (target) {
        // The position is remembered here so that heal_step can tell whether the target has moved
        // since.
        target_x = target->x;
        target_y = target->y;
        target_z = target->z;
      }
      owner->set_sprite(move_graphic);
      break;
    case STATE_WORK2:
      owner->set_sprite(task ? task->working_sprite : nullptr);
      if (task) play_task_sound(*this, task->working_sound);
      break;
    case STATE_MOVE:
      if (!push_move_to_point(*this, 0, move_graphic, 0)) set_state(STATE_FAILED);
      break;
    default: break;
  }
}

void VORSK_Action_Heal::heal_step() {
  if (target->x != target_x || target->y != target_y) {
    const float d = owner->distance_to_object(target);
    // A target that moved is still healed while it is within the walking range or within 0.5,
    // whichever is larger. With a range of 0.1, a target 0.4 away is only faced anew, while one
    // 0.6 away sends the healer to STATE_SEARCH.
    if (d > goto_range() && d > 0.5f) {
      set_state(STATE_SEARCH);
      return;
    }
    target_x = target->x;
    target_y = target->y;
    target_z = target->z;
    owner_turns_to(*this, target);
  }
  const float h = heal_amount(action_step_seconds(*this), master_work_rate(owner), task ? task->work_value_1 : 0,
                              healer_count_of(target), owner_attribute(*this, 89));
  auto* unit = dynamic_cast<VORSK_Combat_Object*>(target);
  // A result of 1 ends the work on this target and 2 puts the healer in STATE_WAIT with a notice;
  // other results let the healing go on at the next update.
  const int r = unit ? unit->add_hit_points_paid(h) : (target->add_hit_points(h) ? 1 : 0);
  if (r == 1) {
    set_state(STATE_SEARCH);
  } else if (r == 2) {
    notify_owner(507, ACTIVITY_HEAL, 0, 0);
    set_state(STATE_WAIT);
  }
}

uint8_t VORSK_Action_Heal::update() {
  if (!owner) return ACTION_FAILED;
  if (action_prologue(*this)) {
    set_state(STATE_SEARCH);
    return ACTION_RUNNING;
  }
  // Less than half a hit point counts as dead. Clearing the target also takes this healer off its
  // count.
  if (target && (target->state != KVO_Static_Object::STATE_ALIVE || target->hit_points < 0.5f)) {
    set_target(nullptr);
    set_state(STATE_SEARCH);
    return ACTION_RUNNING;
  }
  // Tested during the work too, so healing ends when the target's player is no longer an ally.
  if (target && !owner_allied_with(*this, target)) {
    set_state(STATE_DONE);
    notify_owner(507, ACTIVITY_HEAL, 0, 0);
    return ACTION_TARGET_LOST;
  }
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_GOTO:
    case STATE_MOVE: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE) set_state(state == STATE_GOTO ? STATE_WORK : STATE_SEARCH);
      else if (r == ACTION_FAILED) set_state(STATE_FAILED);
      else if (r == ACTION_SUB_TARGET_LOST && state == STATE_MOVE) set_state(STATE_SEARCH);
      else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
        set_target(nullptr);
        // With the target gone the healer walks to a point instead, and arriving there leads to
        // STATE_SEARCH.
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK:
      if (!target) set_state(STATE_SEARCH);
      else if (owner_turns_to(*this, target)) set_state(STATE_WORK2);
      return ACTION_RUNNING;
    case STATE_WORK2:
      if (!target) set_state(STATE_SEARCH);
      else heal_step();
      return ACTION_RUNNING;
    case STATE_FAILED:
      // STATE_FAILED lasts for one update: the failure is reported once and the healer then waits.
      notify_owner(505, ACTIVITY_HEAL, 0, 0);
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}
