// Deployment: the walk into range, the transformation that keeps the action, the attack order.
#include "units/actions/vorsk_action_deploy.h"

#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "units/actions/vorsk_action_transform.h"
#include "units/actions/vorsk_master_values.h"
#include "units/unit_ai/unit_ai_module.h"
#include "objects/kvo_action_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Walks a unit into the attack range of its next form, changes its prototype there and then orders
// an attack on the target. The constructor takes that range from the next master, so the unit
// walks only as far as the new form needs. MOVE hands over to WORK, where work_step() lets
// VORSK_Action_Transform do the timed change and then leaves the action in DONE. Without a target
// it deploys near the point and gives no attack order.
VORSK_Action_Deploy::VORSK_Action_Deploy(KVO_Static_Object* u, KVO_Static_Object* t, float x, float y, int32_t value)
    : KVO_Action(u) {
  type = VORSK_ACTION_DEPLOY;
  request_value = value;
  set_target(t);
  target_x = x;
  target_y = y;
  target_z = 0;
  KVO_Master_Static_Object* next = VORSK_Action_Transform::next_master(*this);
  attack_range = next ? master_max_range(next) : 0;
}

VORSK_Action_Deploy::VORSK_Action_Deploy(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_DEPLOY;
  request_value = in.i32();
  transform_state = in.u8();
  attack_range = in.f32();
  timer = in.f32();
}

VORSK_Action_Deploy::~VORSK_Action_Deploy() {
  if (world_torn_down(*this)) return;
  VORSK_Action_Transform::restore_graphic(*this, transform_state);
  notify_owner(506, ACTIVITY_CHANGE, 0, 0);
}

void VORSK_Action_Deploy::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(request_value);
  out.u8(transform_state);
  out.f32(attack_range);
  out.f32(timer);
}

float VORSK_Action_Deploy::get_progress() const {
  if (state == STATE_DONE) return 100.0f;
  const float t = master_training_time(owner ? owner->master : nullptr);
  // A training time of 0 would divide by zero, so it reads as 0 percent; 15 of 60 seconds worked
  // gives 25.
  return t > 0 ? timer * 100 / t : 0.0f;
}

void VORSK_Action_Deploy::first_in_stack(int fresh) {
  // Only a fresh start begins the walk; an action that resumes keeps its state.
  if (fresh == 1) set_state(STATE_MOVE);
}

int VORSK_Action_Deploy::stop() {
  set_state(STATE_DONE);
  return 1;
}

void VORSK_Action_Deploy::set_state(uint8_t s) {
  state = s;
  if (s == STATE_MOVE) {
    if (sub_stack) sub_stack->clear();
    KVO_Sprite* walking = walking_graphic_of(owner);
    const bool ok = target ? push_move_to_object(*this, target, attack_range, walking, 0)
                           : push_move_to_point(*this, attack_range, walking, 0);
    if (!ok) set_state(STATE_FAILED);
  } else if (s == STATE_WORK) {
    if (sub_stack) sub_stack->clear();
    VORSK_Action_Transform::begin(*this, transform_state);
  }
}

bool VORSK_Action_Deploy::in_range() const {
  if (target) return owner->distance_to_object(target) <= attack_range;
  return owner->distance_to_point(target_x, target_y) <= attack_range;
}

uint8_t VORSK_Action_Deploy::work_step() {
  if (!VORSK_Action_Transform::advance(*this)) return ACTION_RUNNING;
  state = STATE_DONE;
  if (KVO_Master_Static_Object* next = VORSK_Action_Transform::next_master(*this)) {
    // The action stays on the unit through the change of prototype.
    auto* unit = dynamic_cast<KVO_Action_Object*>(owner);
    KVO_Action_List* list = unit ? unit->get_actions() : nullptr;
    // Off the list, this action can't be touched by what change_master() does to it; it goes back
    // without a start, as first_in_stack(1) would begin the walk again.
    KVO_Action* self = list && list->get_current_action() == this ? list->take_top() : nullptr;
    owner->change_master(next);
    if (self) list->push_without_start(self);
    transform_state = VORSK_Action_Transform::TRANSFORMED;
  }
  if (target) {
    // The attack is ordered after the change so that get_max_range() is asked of the new form.
    if (UnitAIModule* ai = owner->get_unit_ai())
      ai->order(player_of(owner), 600, target->id, player_of(target), target->x, target->y, target->z,
                owner->get_max_range(), 1, 0, 0);
  }
  return ACTION_DONE;
}

uint8_t VORSK_Action_Deploy::update() {
  // The target is checked first on each update, before in_range() or work_step() uses it; one that
  // is gone or past state 2 is dropped and the action goes on with the point.
  if (target_id == -1 || !world() || !world()->get_object(target_id) || (target && target->state > 2))
    if (target || target_id != -1) set_target(nullptr);
  switch (state) {
    case STATE_MOVE: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE) {
        set_state(STATE_WORK);
      } else if (r == ACTION_RUNNING || r == ACTION_FAILED) {
        // A failed walk still deploys if there is no target, or if the target is within range.
        // While the walk is still running, being in range is enough to stop it early.
        if (target ? in_range() : (r == ACTION_FAILED || in_range())) set_state(STATE_WORK);
        else if (r == ACTION_FAILED) set_state(STATE_FAILED);
      } else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK: return work_step();
    case STATE_DONE: return ACTION_DONE;
    case STATE_FAILED: return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}
