// Firing once: the approach, the run-up and the single shot.
#include "units/actions/vorsk_action_fire_once.h"

#include "objects/kvo_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_master_animated_object.h"

namespace {
// Sends the owner at its target in two walks, first to within APPROACH and then with the running
// graphic down to range 0, and fires one missile on arrival. set_state does the work of entering a
// state, the shot included, while update watches the pushed walk and chooses the next state.
// Without a target the action starts in, or falls back to, STATE_FAILED.
KVO_Sprite* running_graphic_of(const KVO_Static_Object* o) {
  auto* m = o ? dynamic_cast<const KVO_Master_Moving_Object*>(o->master) : nullptr;
  return m && m->running_sprite ? m->running_sprite : walking_graphic_of(o);
}
}  // namespace

VORSK_Action_Fire_Once::VORSK_Action_Fire_Once(KVO_Static_Object* u, KVO_Static_Object* t) : KVO_Action(u) {
  type = VORSK_ACTION_FIRE_ONCE;
  set_target(t);
}

VORSK_Action_Fire_Once::VORSK_Action_Fire_Once(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_FIRE_ONCE;
}

void VORSK_Action_Fire_Once::first_in_stack(int) { set_state(target ? STATE_GOTO : STATE_FAILED); }

void VORSK_Action_Fire_Once::set_state(uint8_t s) {
  state = s;
  if (sub_stack) sub_stack->clear();
  if (s == STATE_GOTO || s == STATE_RUN_UP) {
    const bool ok = s == STATE_GOTO ? push_move_to_target(*this, APPROACH, walking_graphic_of(owner), 0)
                                    : push_move_to_target(*this, 0, running_graphic_of(owner), 0);
    if (!ok) set_state(STATE_FAILED);
  } else if (s == STATE_WORK && target) {
    if (auto* unit = dynamic_cast<KVO_Combat_Object*>(owner)) unit->fire_missile_at_object(target, owner);
    // The state is already STATE_DONE when the shot has been fired, so the next update returns
    // ACTION_DONE and no second missile follows.
    state = STATE_DONE;
    owner->queue_act_on_target(target, target->x, target->y, target->z, 0);
  }
}

uint8_t VORSK_Action_Fire_Once::update() {
  if (!owner) return ACTION_FAILED;
  action_prologue(*this);
  switch (state) {
    case STATE_GOTO:
    case STATE_RUN_UP:
      // A negative timer is the pause after a failed walk. From -0.5 with steps of 0.2 it runs
      // -0.3, -0.1, 0.1, and the third step enters the same state again, which pushes a new walk.
      if (timer < 0) {
        timer += action_step_seconds(*this);
        if (timer > 0) {
          timer = 0;
          set_state(target ? state : uint8_t(STATE_FAILED));
        }
      } else {
        const uint8_t r = walk_result(*this);
        if (r == ACTION_DONE) set_state(state == STATE_GOTO ? uint8_t(STATE_RUN_UP) : uint8_t(STATE_WORK));
        else if (r == ACTION_FAILED || r == ACTION_TARGET_LOST) timer = -0.5f;
        else if (r == ACTION_SUB_TARGET_LOST) {
          set_target(nullptr);
          set_state(STATE_FAILED);
        }
      }
      return ACTION_RUNNING;
    case STATE_DONE: return ACTION_DONE;
    case STATE_FAILED: return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}
