// Retraining: to the command centre, inside, and the new prototype.
#include "units/actions/vorsk_action_retrain.h"

#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Sends a unit into its player's command centre and changes it to another prototype. The usual
// path is search, walk, then work, where the unit waits for room, enters and changes. set_state
// does the entry work of each state and may call itself, so one call can end in a later state than
// the one asked for; update moves on from there by the walk's result. A target gone from the world
// leads back to the search, unless the action is already waiting.
VORSK_Action_Retrain::VORSK_Action_Retrain(KVO_Static_Object* u, int32_t index) : KVO_Action(u) {
  type = VORSK_ACTION_RETRAIN;
  new_prototype_index = index;
  target_x = target_y = target_z = -1.0f;
  set_standing_order(owner, ORDER_CHANGE, ACTIVITY_CHANGE);
}

VORSK_Action_Retrain::VORSK_Action_Retrain(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_RETRAIN;
  new_prototype_index = in.i32();
}

VORSK_Action_Retrain::~VORSK_Action_Retrain() {
  if (!world_torn_down(*this)) notify_owner(506, ACTIVITY_CHANGE, 0, 0);
}

void VORSK_Action_Retrain::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(new_prototype_index);
}

// Looked up anew at each use, so the index is tested both before the walk and just before the
// change. With 300 entries, 299 is the last index accepted.
KVO_Master_Static_Object* VORSK_Action_Retrain::new_master() const {
  KVO_Player* p = owner ? owner->owner : nullptr;
  if (!p || new_prototype_index < 0 || new_prototype_index >= int32_t(p->masters.size())) return nullptr;
  return p->masters[size_t(new_prototype_index)].get();
}

void VORSK_Action_Retrain::first_in_stack(int fresh) {
  if (!new_master()) return set_state(STATE_FAILED);
  // Only a fresh order with a target walks straight to it; a resumed one searches again.
  set_state(fresh == 1 && target ? STATE_GOTO : STATE_SEARCH);
}

void VORSK_Action_Retrain::set_state(uint8_t s) {
  state = s;
  // Drops the walk left from the previous state before a new one is pushed.
  if (sub_stack) sub_stack->clear();
  switch (s) {
    case STATE_SEARCH: {
      KVO_Player* p = owner->owner;
      set_target(p && p->objects ? p->objects->find_nearest(PROTOTYPE_COMMAND_CENTRE, owner->x, owner->y, 1, 2,
                                                            nullptr, -1)
                                 : nullptr);
      set_state(target ? STATE_GOTO : STATE_WAIT);
      break;
    }
    case STATE_GOTO:
      if (!push_move_to_target(*this, 0, nullptr, 0)) set_state(STATE_FAILED);
      break;
    // Entered when the walk loses its target: the unit heads for a point instead of an object, and
    // update searches again once that walk ends.
    case STATE_MOVE:
      if (!push_move_to_point(*this, 0, nullptr, 0)) set_state(STATE_FAILED);
      break;
    case STATE_DONE:
    case STATE_FAILED: owner->set_sprite(standing_graphic_of(owner)); break;
    case STATE_WAIT:
      owner->set_sprite(standing_graphic_of(owner));
      set_target(nullptr);
      set_target2(nullptr);
      target_x = target_y = target_z = -1.0f;
      break;
    default: break;
  }
}

uint8_t VORSK_Action_Retrain::update() {
  if (!owner) return ACTION_FAILED;
  KVO_Game_World* w = world();
  // Checked by id before the switch uses the target pointer. The switch then acts on the new state
  // in the same update.
  if (target_id != -1 && (!w || !w->get_object(target_id))) {
    set_target(nullptr);
    if (state != STATE_WAIT) set_state(STATE_SEARCH);
  }
  switch (state) {
    case STATE_GOTO: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE) set_state(STATE_WORK);
      else if (r == ACTION_FAILED) set_state(STATE_SEARCH);
      else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_MOVE: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE || r == ACTION_FAILED || r == ACTION_SUB_TARGET_LOST) set_state(STATE_SEARCH);
      else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK: {
      if (!target) {
        set_state(STATE_SEARCH);
        return ACTION_RUNNING;
      }
      KVO_Master_Static_Object* next = new_master();
      if (!next) {
        set_state(STATE_FAILED);
        return ACTION_RUNNING;
      }
      // A full centre is not a failure: the action stays in STATE_WORK and tries again at the next
      // update.
      if (!target->has_room_for(owner)) return ACTION_RUNNING;
      if (auto* unit = dynamic_cast<VORSK_Combat_Object*>(owner)) unit->release_countdown = STAY;
      owner->enter_object(target, 0);
      set_state(STATE_DONE);
      // This clears the unit's actions, this one with them: nothing of it is used afterwards.
      owner->change_master(next);
      return ACTION_DONE;
    }
    case STATE_DONE: return ACTION_DONE;
    case STATE_FAILED:
      // The failure is returned once; later updates find STATE_WAIT and return ACTION_RUNNING.
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}
