// Repair: the meeting point of a mobile target, the walk, the wait beyond reach, and the
// paid repair step with the builder count.
#include "units/actions/vorsk_action_repair.h"

#include <cmath>

#include "objects/kvo_action_object.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_heal.h"
#include "units/actions/vorsk_action_more.h"
#include "units/actions/vorsk_master_values.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
constexpr uint32_t MACHINE_FLAG = 2;
// Tests one bit of the prototype's flags: flags 6 contain it (6 & 2 is 2), flags 5 do not (5 & 2
// is 0).
bool is_machine(const KVO_Static_Object* o) { return o && o->master && (o->master->flags & MACHINE_FLAG); }
uint8_t order_counter(KVO_Static_Object* o) {
  auto* ao = dynamic_cast<KVO_Action_Object*>(o);
  return ao ? ao->order_count : 0;
}
}  // namespace

VORSK_Action_Repair::VORSK_Action_Repair(KVO_Static_Object* w, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(w) {
  type = VORSK_ACTION_REPAIR;
  task = t;
  take_target(target_object);
}

VORSK_Action_Repair::VORSK_Action_Repair(KVO_Static_Object* w, KVO_Task* t, float x, float y, float z)
    : KVO_Action(w) {
  type = VORSK_ACTION_REPAIR;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

VORSK_Action_Repair::VORSK_Action_Repair(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(o) {
  // Only the owner goes to the base constructor; load then reads the base record followed by this
  // class's own fields, in the order save writes them.
  load(in, o);
}

// An action deleted in the middle of its work must give back its place in the target's worker
// count, or the remaining workers would be reckoned with one too many.
VORSK_Action_Repair::~VORSK_Action_Repair() { uncount(); }

void VORSK_Action_Repair::load(KVO_Byte_Reader& in, KVO_Static_Object* o) {
  KVO_Action::load(in, o);
  type = VORSK_ACTION_REPAIR;
  order_mark = in.u8();
  counted = in.i32();
}

void VORSK_Action_Repair::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.u8(order_mark);
  out.i32(counted);
}

// ---- counts and targets ----------------------------------------------------------------------------

void VORSK_Action_Repair::uncount() {
  // The flag makes repeated calls harmless: one count is taken off for each one added.
  if (!counted) return;
  counted = 0;
  KVO_Game_World* w = world();
  // The target may have left the world since it was counted, so the pointer is only compared with
  // what its id finds and is used only when both agree.
  if (target && w && w->get_object(target_id) == target) change_worker_count(counted_object_of(target), -1);
}

void VORSK_Action_Repair::set_target(KVO_Static_Object* o) {
  // Must run before the base class replaces the target, because uncount needs the old target and
  // its id. Setting the same target again keeps the count.
  if (o != target) uncount();
  KVO_Action::set_target(o);
}

void VORSK_Action_Repair::take_target(KVO_Static_Object* o) {
  set_target(o);
  if (!o) return;
  target_x = o->x;
  target_y = o->y;
  target_z = o->z;
  // Comes last because it may replace the target's position, copied just above, with a point
  // between the two.
  arrange_meeting_point();
}

void VORSK_Action_Repair::arrange_meeting_point() {
  // For a target that is not a machine the walk simply goes to the target's own position.
  if (!is_machine(target) || !owner || !owner->owner || !owner->owner->objects) return;
  for (KVO_Static_Object* o : owner->owner->objects->listed()) {
    // Looks among the player's own objects for another one of prototype 156 that acts on the same
    // target and is not waiting. The first one found settles the point, and the target then gets
    // no second move order.
    if (!o || o == owner || prototype_of(o) != 156 || o->get_action_target() != target) continue;
    if (o->get_action_state() == STATE_WAIT) continue;
    // Another repair machine already holds it: meet it where it is heading.
    if (target->get_action_state() == STATE_MOVE) {
      target_x = target->get_action_target_x();
      target_y = target->get_action_target_y();
    } else {
      target_x = target->x;
      target_y = target->y;
    }
    return;
  }
  // The tile halfway along the line between the worker's tile and the target's.
  auto* mover = dynamic_cast<KVO_Moving_Object*>(owner);
  if (!mover) return;
  // Whole tiles are averaged and rounded down: a worker at (10.7, 4.2) and a target at (17.3, 9.9)
  // give (10+17)/2 = 13 and (4+9)/2 = 6, so they meet at the tile's centre, (13.5, 6.5).
  const int32_t tx = (int32_t(owner->x) + int32_t(target->x)) / 2, ty = (int32_t(owner->y) + int32_t(target->y)) / 2;
  if (!mover->is_tile_usable(tx, ty)) return;
  target_x = float(tx) + 0.5f;
  target_y = float(ty) + 0.5f;
  target->command_move(target_x, target_y, target->z, 0, 1, 0);
  // Read after the move order, so the mark includes that order; STATE_DELAY compares it to see
  // whether the target has had other orders since.
  order_mark = order_counter(target);
}

float VORSK_Action_Repair::beyond_reach() const {
  // Zero or less means within reach, and so does a missing target; callers allow SLACK on top.
  return target ? owner->distance_to_object(target) - REACH : 0.0f;
}

float VORSK_Action_Repair::repair_amount(float step, float rate, float value, int32_t n) {
  return step * rate * value * VORSK_Action_Heal::crowd_factor(n);
}

KVO_Sprite* VORSK_Action_Repair::variant(KVO_Sprite* g) {
  return uses_colour_variants(owner, true) ? colour_variant(*this, g) : g;
}

// ---- the operations --------------------------------------------------------------------------------

void VORSK_Action_Repair::first_in_stack(int fresh) { set_state(fresh == 1 && target ? STATE_GOTO : STATE_SEARCH); }

int VORSK_Action_Repair::stop() {
  // Stopping does not end the action: it drops the walk and the worker count, keeps the target and
  // stays on the stack, waiting for the next order.
  set_state(STATE_WAIT);
  return 1;
}

int VORSK_Action_Repair::move_to(KVO_Static_Object*, float x, float y, float z) {
  target_x = x;
  target_y = y;
  target_z = z;
  set_target(nullptr);
  set_state(STATE_MOVE);
  return 1;
}

int VORSK_Action_Repair::work(KVO_Static_Object* o, float x, float y, float z) {
  if (!o) return move_to(nullptr, x, y, z);
  // A repeated order for the same target must not restart a walk or a turn that is already under
  // way.
  if (o == target && (state == STATE_GOTO || state == STATE_WORK)) return 1;
  take_target(o);
  set_state(STATE_GOTO);
  return 1;
}

void VORSK_Action_Repair::set_state(uint8_t s) {
  // Each change of state first gives up the worker count and, below, any walk in progress. So only
  // STATE_WORK2 holds a count, and no state inherits the move of the one before.
  uncount();
  state = s;
  if (sub_stack) sub_stack->clear();
  KVO_Sprite* move_graphic = variant(task ? task->moving_sprite : nullptr);
  switch (s) {
    case STATE_DONE:
      set_target(nullptr);
      // As a sub-action it ends silently; its parent learns the result from update.
      if (!is_sub_action) notify_owner(506, ACTIVITY_REPAIR, 0, 0);
      owner->set_sprite(standing_graphic_of(owner));
      break;
    case STATE_WAIT: owner->set_sprite(standing_graphic_of(owner)); break;
    case STATE_SEARCH:
      notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_REPAIR, 0, 0);
      owner->set_sprite(standing_graphic_of(owner));
      break;
    case STATE_GOTO:
      // The nested call leaves STATE_FAILED in place, and the next update reports it.
      if (!push_move_to_target(*this, master_max_range(owner->master), move_graphic, 0)) set_state(STATE_FAILED);
      break;
    case STATE_WORK:
      if (target) {
        // Fixes the position against which repair_step checks for movement; without it a target
        // met halfway would seem to have moved at once.
        target_x = target->x;
        target_y = target->y;
        target_z = target->z;
      }
      owner->set_sprite(move_graphic);
      break;
    case STATE_WORK2:
      owner->set_sprite(variant(task ? task->working_sprite : nullptr));
      if (task) play_task_sound(*this, task->working_sound);
      if (!counted && target) {
        // The count sits on the object counted_object_of names, which need not be the target
        // itself; uncount and repair_step go through the same function, so the three agree.
        change_worker_count(counted_object_of(target), 1);
        counted = 1;
      }
      break;
    case STATE_DELAY:
      owner->set_sprite(standing_graphic_of(owner));
      timer = 1.0f;
      // The machine is called over to the worker only while its order counter still matches the
      // mark, so an order given to it in the meantime is not overridden.
      if (is_machine(target) && order_counter(target) == order_mark)
        target->command_move(owner->x, owner->y, owner->z, 0, 1, 0);
      break;
    case STATE_MOVE:
      if (!push_move_to_point(*this, 0, move_graphic, 0)) set_state(STATE_FAILED);
      break;
    default: break;
  }
}

void VORSK_Action_Repair::repair_step() {
  // A target that moved is not repaired in this step: beyond the slack the worker walks after it,
  // otherwise the new position is stored and work resumes with the next update.
  if (target->x != target_x || target->y != target_y) {
    if (beyond_reach() > SLACK) {
      set_state(STATE_GOTO);
      return;
    }
    target_x = target->x;
    target_y = target->y;
    target_z = target->z;
    return;
  }
  KVO_Static_Object* main = counted_object_of(target);
  // The amount is step times rate times the task's value times the crowd factor: 0.5 s, rate 1 and
  // value 2 give 1 point before the crowd factor. Without a task it is 0. The worker count already
  // includes this worker, added on entering STATE_WORK2.
  const float a = repair_amount(action_step_seconds(*this), master_work_rate(owner), task ? task->work_value_1 : 0,
                                worker_count_of(main ? main : target));
  auto* unit = dynamic_cast<VORSK_Combat_Object*>(target);
  int r;
  const int32_t c = class_of(target);
  // Combat objects are repaired at the owner's cost: type 80 by the full amount, type 70 and
  // classes 34 and 36 by a quarter, so 2 points become 0.5. Everything else gains hit points
  // without payment.
  if (unit && target->type_code == 80) r = unit->repair_paid(a, owner->owner, 1);
  else if (unit && (target->type_code == 70 || c == 34 || c == 36)) r = unit->repair_paid(a * 0.25f, owner->owner, 1);
  else r = target->add_hit_points(a) ? 1 : 0;
  // 1 ends the repair and 2 means that it could not be paid; any other answer carries on with the
  // next update.
  if (r == 1) {
    set_state(STATE_DONE);
  } else if (r == 2) {
    // Copied before the notice goes out, so the event does not depend on the target still being
    // set afterwards.
    const int32_t id = target->id;
    notify_owner(507, ACTIVITY_REPAIR, 0, 0);
    raise_game_event(*this, GAME_EVENT_REPAIR_UNPAID, id);
    set_state(STATE_WAIT);
  }
}

uint8_t VORSK_Action_Repair::update() {
  if (!owner) return ACTION_FAILED;
  KVO_Game_World* w = world();
  // The id is looked up before the target pointer is used, since the object may be gone. The base
  // set_target is called directly and the flag cleared by hand, because there is no object left to
  // take a count from.
  if (target_id != -1 && (!w || !w->get_object(target_id))) {
    KVO_Action::set_target(nullptr);
    counted = 0;
    // The switch below sees the new state, so the action reports done in this same update.
    set_state(STATE_DONE);
  } else if (target && (target->state != KVO_Static_Object::STATE_ALIVE || target->hit_points < 0.5f ||
                        (!owner_allied_with(*this, target) && player_of(target) != 0))) {
    // Here the object still exists, so the overriding set_target can take the worker off its
    // count. Objects of player 0 may be repaired without an alliance.
    set_target(nullptr);
    set_state(STATE_DONE);
  }
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_GOTO: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE || r == ACTION_FAILED) {
        // A failed walk is treated like a finished one, because only the distance counts: a worker
        // blocked close by starts work, one too far away waits for the target.
        set_state(beyond_reach() > SLACK ? STATE_DELAY : STATE_WORK);
      } else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_DONE);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK:
      if (target && owner_turns_to(*this, target)) set_state(STATE_WORK2);
      return ACTION_RUNNING;
    case STATE_WORK2:
      if (target) repair_step();
      return ACTION_RUNNING;
    case STATE_DELAY:
      timer -= action_step_seconds(*this);
      if (timer <= 0) {
        // Still too far away: the wait is renewed a second at a time, without a new order to the
        // target.
        if (beyond_reach() > SLACK) timer = 1.0f;
        else set_state(STATE_WORK);
      }
      return ACTION_RUNNING;
    case STATE_MOVE: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE || r == ACTION_FAILED || r == ACTION_SUB_TARGET_LOST) {
        set_state(STATE_DONE);
      } else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        // Entering the same state again clears the old walk and pushes a new one to the stored
        // point, now without a target.
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_REPAIR, 0, 0);
      // The failure is answered once; if the action is kept, it waits and later updates answer
      // running.
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    // Waiting and searching do nothing here; a new order through work or move_to leads out of
    // them.
    default: return ACTION_RUNNING;
  }
}
