// The move action: when to search, the hand-over to the unit's move-order set-up, and the
// movement update step by step until arrival or failure.
#include "units/actions/kvo_action_move.h"

#include <cmath>

#include "media/kvo_sprite.h"
#include "objects/kvo_moving_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_task_list.h"

namespace {
const KVO_Master_Moving_Object* moving_master(const KVO_Static_Object* o) {
  return o ? dynamic_cast<const KVO_Master_Moving_Object*>(o->master) : nullptr;
}
KVO_Sprite* standing_of(const KVO_Master_Static_Object* m) { return m ? m->get_standing_sprite() : nullptr; }
// Prototypes that are not of the moving kind have no walking sprite and give null, which
// choose_graphic relies on for its fallback.
KVO_Sprite* walking_of(const KVO_Master_Static_Object* m) {
  auto* mm = dynamic_cast<const KVO_Master_Moving_Object*>(m);
  return mm ? mm->walking_sprite : nullptr;
}
KVO_Sprite* attack_of(const KVO_Master_Static_Object* m) {
  auto* cm = dynamic_cast<const KVO_Master_Combat_Object*>(m);
  return cm ? cm->attack_sprite : nullptr;
}
}  // namespace

KVO_Action_Move::KVO_Action_Move(KVO_Static_Object* o, float x, float y, float z, float r, KVO_Sprite* g)
    : KVO_Action(o), range(r) {
  type = ACTION_MOVE;
  target_x = x;
  target_y = y;
  target_z = z;
  choose_graphic(g);
}

KVO_Action_Move::KVO_Action_Move(KVO_Static_Object* o, KVO_Static_Object* t, float r, KVO_Sprite* g)
    : KVO_Action(o), range(r) {
  type = ACTION_MOVE;
  set_target(t);
  if (t) {
    target_x = t->x;
    target_y = t->y;
    target_z = t->z;
  }
  choose_graphic(g);
}

KVO_Action_Move::KVO_Action_Move(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = ACTION_MOVE;
  range = in.f32();
}

// Removing the action by any route stops the movement it had set up, so the next action does not
// inherit it.
KVO_Action_Move::~KVO_Action_Move() {
  if (owner) owner->reset_movement();
}

void KVO_Action_Move::choose_graphic(KVO_Sprite* given) {
  const KVO_Master_Static_Object* m = owner ? owner->master : nullptr;
  graphic = given ? given : walking_of(m) ? walking_of(m) : standing_of(m);
}

void KVO_Action_Move::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.f32(range);
}

// The argument is ignored: a resumed move searches for its way again. A move to a point counts as
// far away here, so its arrival is judged in search, where the range applies.
void KVO_Action_Move::first_in_stack(int) {
  const float d = target ? owner->distance_to_object(target) : OBJECT_FAR;
  if (d <= 0.01f) set_state(STATE_DONE);
  else if (owner->get_max_speed() == 0) set_state(STATE_FAILED);
  else set_state(STATE_SEARCH);
}

void KVO_Action_Move::set_state(uint8_t s) {
  state = s;
  switch (s) {
    case STATE_DONE:
    case STATE_FAILED:
    case STATE_INVALIDATED:
      // A sub-action leaves the sprite alone, so that the action it belongs to decides what is
      // shown.
      if (!is_sub_action && owner) owner->set_sprite(standing_of(owner->master));
      break;
    case STATE_GOTO:
      if (owner && graphic) owner->set_sprite(graphic);
      // Movement begins in the same step as the search. The state is already STATE_GOTO, so this
      // call reaches go and does not search again.
      update();
      break;
    default: break;
  }
}

uint8_t KVO_Action_Move::update() {
  KVO_Game_World* w = world();
  if ((target && target->state >= 7) || (target_id != -1 && (!w || !w->get_object(target_id)))) {
    set_target(nullptr);
    // A sub-action reports only through its result; the owner is notified only for a move that
    // stands on its own.
    if (is_sub_action) return ACTION_SUB_TARGET_LOST;
    notify_owner(507, 610, target_id, 0);
    return ACTION_TARGET_LOST;
  }
  if (target2_id != -1 && (!w || !w->get_object(target2_id))) set_target2(nullptr);
  switch (state) {
    case STATE_DONE:
      if (!is_sub_action) notify_owner(506, 610, 0, 0);
      // search and go only set the state, so arrival or failure is reported by the following
      // update.
      return ACTION_DONE;
    case STATE_SEARCH: search(); return ACTION_RUNNING;
    case STATE_GOTO: go(); return ACTION_RUNNING;
    case STATE_FAILED:
      if (!is_sub_action) notify_owner(505, 610, 0, 0);
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}

void KVO_Action_Move::search() {
  const float d = target ? owner->distance_to_object(target) : owner->distance_to_point(target_x, target_y);
  UnitAIModule* ai = owner->get_unit_ai();
  const bool route = ai && ai->get_current_order() == ORDER_WAYPOINTS;
  // Being in range ends the move early, but not on a waypoint route, nor for an owner without a
  // unit AI; those go on to the move-order set-up.
  if (d <= range && ai && !route) {
    set_state(STATE_DONE);
    return;
  }
  // Records where the target stands now; go measures the target's drift from this point.
  if (target) {
    target_x = target->x;
    target_y = target->y;
    target_z = target->z;
  }
  int patrol = 0, back_and_forth = 0;
  int32_t start = -1;
  if (route) {
    patrol = 1;
    if (ai->has_waypoint_path()) {
      // The index and the direction flag must be read before the path is cleared. Without a path,
      // start stays at -1.
      start = ai->waypoint_index;
      back_and_forth = ai->waypoint_path_is_back_and_forth();
      ai->clear_waypoint_path();
    } else {
      const float dx = target_x - owner->x, dy = target_y - owner->y;
      // A route without a path goes back and forth only when its leg is at least 3 tiles: (3, 0)
      // does, (2, 2), at about 2.83, does not.
      back_and_forth = std::sqrt(dx * dx + dy * dy) >= 3.0f ? 1 : 0;
    }
  }
  auto* mover = dynamic_cast<KVO_Moving_Object*>(owner);
  // An owner that is not a moving object fails here instead of being dereferenced.
  const bool made =
      mover && mover->setup_move_order(target, target_x, target_y, target_z, range, patrol, back_and_forth, start);
  set_state(made ? STATE_GOTO : STATE_FAILED);
}

void KVO_Action_Move::go() {
  if (target) {
    const float dx = target->x - target_x, dy = target->y - target_y;
    // A target may drift half a tile on each axis before a new search; exactly 0.5 is still
    // accepted. Mode 0 notifies the owner and searches, mode 1 searches silently, and other modes
    // keep to the old destination.
    if (dx < -0.5f || dx > 0.5f || dy < -0.5f || dy > 0.5f) {
      if (search_again_mode == 0) {
        notify_owner(508, 0, 0, 0);
        set_state(STATE_SEARCH);
        return;
      }
      if (search_again_mode == 1) {
        set_state(STATE_SEARCH);
        return;
      }
    }
  }
  // Answers other than 1 and 2 leave the state alone, so movement continues at the next update.
  const int r = owner->update_movement();
  if (r == 1) set_state(STATE_FAILED);
  else if (r == 2) set_state(STATE_DONE);
}

// Must run while the owner still has its old prototype, because the graphic is recognised by
// comparing it with that prototype's sprites. The same role is then taken from the new one; a
// graphic that matches nothing stays.
void KVO_Action_Move::on_task_changed(KVO_Master_Static_Object* m, KVO_Task* old_task, KVO_Task* new_task) {
  if (!graphic || !owner) return;
  const KVO_Master_Static_Object* old_master = owner->master;
  if (graphic == standing_of(old_master)) graphic = standing_of(m);
  else if (graphic == walking_of(old_master)) graphic = walking_of(m);
  else if (graphic == attack_of(old_master)) graphic = attack_of(m);
  else if (old_task && new_task) {
    if (graphic == old_task->moving_sprite) graphic = new_task->moving_sprite;
    else if (graphic == old_task->working_sprite) graphic = new_task->working_sprite;
    else if (graphic == old_task->third_sprite) graphic = new_task->third_sprite;
  }
  (void)moving_master;
}
