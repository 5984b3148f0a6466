// The attack action: the range check, closing in and chasing by stance, the reload, the
// strike at the graphic's release frame, and the ends on lost, allied or garrisoned targets.
#include "units/actions/kvo_action_attack.h"

#include <cmath>

#include "media/kvo_object_sprite_list.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
// Runs an attack as a state machine. The constructors or work choose a target or a point,
// set_state starts a state by pushing a move or setting a sprite, and update drives it onward. A
// strike passes through the work state, which waits for range, facing and reload, to the second
// work state, where strike waits for the release frame and fires. range_check and set_state call
// each other, so the state can change inside either one, and callers must look at it again before
// going on.
const KVO_Master_Combat_Object* combat_master_of(const KVO_Static_Object* o) {
  return o ? dynamic_cast<const KVO_Master_Combat_Object*>(o->master) : nullptr;
}
const KVO_Master_Moving_Object* moving_master_of(const KVO_Master_Static_Object* m) {
  return dynamic_cast<const KVO_Master_Moving_Object*>(m);
}
// A missing object or owner gives -1, which matches none of the player numbers tested below.
int32_t player_of(const KVO_Static_Object* o) { return (o && o->owner) ? o->owner->player_number : -1; }
int32_t class_of(const KVO_Static_Object* o) { return (o && o->master) ? o->master->unit_class : -1; }
// Objects of a prototype with a non-zero draw kind stay shown in the fog.
bool shown_in_fog(const KVO_Static_Object* o) { return o && o->master && o->master->draw_kind != 0; }
}  // namespace

KVO_Action_Attack::KVO_Action_Attack(KVO_Static_Object* o, KVO_Static_Object* t, KVO_Sprite* move,
                                     KVO_Sprite* attack, KVO_Sprite* idle, float max_r, float min_r,
                                     int16_t projectile, int16_t release)
    : KVO_Action(o) {
  // Set before the target is taken, because the hold is counted under this type.
  type = ACTION_ATTACK;
  const KVO_Master_Combat_Object* cm = combat_master_of(o);
  // A blast hits a whole building: a part's attacker aims at the main building.
  if (t && cm && cm->blast_radius > 0 && t->type_code == 80 && t->host) t = t->host;
  if (auto* c = dynamic_cast<KVO_Combat_Object*>(o)) c->shots_fired = 0;
  KVO_Action::set_target(t);
  last_x = t ? t->x : -1.0f;
  last_y = t ? t->y : -1.0f;
  last_z = t ? t->z : -1.0f;
  // Minus one stands for no position checked yet. range_check compares the target with this point,
  // so a target elsewhere on the map counts as moved at first and gets its distance measured.
  target_x = target_y = target_z = -1.0f;
  position_tries = 0;
  // Remembers that the attack was aimed at the player's own object from the start; the ally test
  // in update lets such a target of class 1 stay under attack.
  own_target = (t && o && t->owner == o->owner) ? 1 : 0;
  init(move, attack, idle, max_r, min_r, projectile, release);
}

KVO_Action_Attack::KVO_Action_Attack(KVO_Static_Object* o, float x, float y, float z, KVO_Sprite* move,
                                     KVO_Sprite* attack, KVO_Sprite* idle, float max_r, float min_r,
                                     int16_t projectile, int16_t release)
    : KVO_Action(o) {
  type = ACTION_ATTACK;
  target_x = x;
  target_y = y;
  target_z = z;
  last_x = last_y = last_z = -1.0f;
  // Each walk takes one off, and at zero an attack without a target goes to the wait state after
  // its strike. From 2, a first walk leaves 1 and strikes repeat; a second walk leaves 0, and the
  // next strike is the last.
  position_tries = 2;
  own_target = 0;
  init(move, attack, idle, max_r, min_r, projectile, release);
}

void KVO_Action_Attack::init(KVO_Sprite* move, KVO_Sprite* attack, KVO_Sprite* idle, float max_r, float min_r,
                             int16_t projectile, int16_t release) {
  const KVO_Master_Static_Object* m = owner ? owner->master : nullptr;
  const KVO_Master_Moving_Object* mm = moving_master_of(m);
  const KVO_Master_Combat_Object* cm = combat_master_of(owner);
  // A graphic passed in wins, then the prototype's running sprite, then its walking one.
  move_graphic = move ? move : (mm && mm->running_sprite) ? mm->running_sprite : mm ? mm->walking_sprite : nullptr;
  attack_graphic = attack ? attack : cm ? cm->attack_sprite : nullptr;
  idle_graphic = idle ? idle : m ? m->get_standing_sprite() : nullptr;
  // Zero asks for the prototype's own maximum: 0 with a prototype range of 7 gives 7. The minimum
  // has no such fallback, so 0 stays 0.
  max_range = max_r != 0 ? max_r : cm ? cm->max_range : 0;
  min_range = min_r;
  projectile_id = projectile;
  release_frame = release;
  strike_pending = 0;
}

KVO_Action_Attack::KVO_Action_Attack(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = ACTION_ATTACK;
  // The base constructor has read its record by now. These fields follow in the order save writes
  // them, so the two must change together.
  max_range = in.f32();
  min_range = in.f32();
  projectile_id = in.i16();
  release_frame = in.i16();
  strike_pending = in.u8();
  own_target = in.u8();
  position_tries = in.u8();
  // An id without a sprite leaves null here and does not fail the load, unlike the base's graphic;
  // set_state tests the attack and idle graphics before it uses them.
  move_graphic = sprite_by_id(in.i16());
  attack_graphic = sprite_by_id(in.i16());
  idle_graphic = sprite_by_id(in.i16());
  last_x = in.f32();
  last_y = in.f32();
  last_z = in.f32();
}

void KVO_Action_Attack::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.f32(max_range);
  out.f32(min_range);
  out.i16(projectile_id);
  out.i16(release_frame);
  out.u8(strike_pending);
  out.u8(own_target);
  out.u8(position_tries);
  for (KVO_Sprite* s : {move_graphic, attack_graphic, idle_graphic}) out.i16(s ? s->id : int16_t(-1));
  out.f32(last_x);
  out.f32(last_y);
  out.f32(last_z);
}

// An owner whose prototype is no combat prototype also counts as melee and gets the wider reach in
// range_check.
bool KVO_Action_Attack::is_melee() const {
  const KVO_Master_Combat_Object* cm = combat_master_of(owner);
  return !cm || cm->max_range <= 0.1f;
}

// Chasing takes speed, a unit AI and that AI's consent for the current target_id. The owner itself
// must not be null.
bool KVO_Action_Attack::can_chase() {
  UnitAIModule* ai = owner->get_unit_ai();
  return owner->get_max_speed() > 0 && ai && ai->is_free_to_act(target_id);
}

// A sub-action sends no notice; whoever runs it learns of the failure from the result of update.
void KVO_Action_Attack::fail_with_notice(int32_t code) {
  if (!is_sub_action) notify_owner(code, 600, 0, 0);
}

// Visible to the owner's player: the loose rule of the range check (anything but 0, and 128
// for a prototype not shown in the fog), or the strict rule of the update (15, or 128 for
// one shown in the fog).
bool KVO_Action_Attack::target_visible(KVO_Static_Object* t, bool strict) {
  if (!t || !owner || !owner->owner) return false;
  const int32_t v = t->get_visibility_for(owner->owner);
  if (strict) return v == 15 || (v == 128 && shown_in_fog(t));
  return !(v == 0 || (v == 128 && !shown_in_fog(t)));
}

void KVO_Action_Attack::set_target(KVO_Static_Object* o) {
  // The shot count belongs to one target: it restarts on a change and survives setting the same
  // target again.
  if (o != target)
    if (auto* c = dynamic_cast<KVO_Combat_Object*>(owner)) c->shots_fired = 0;
  KVO_Action::set_target(o);
}

// Returns 1 only when the owner is in range, faces the target and has reloaded. out_found tells
// the distance apart: 0 too close, 1 in range, 2 too far, -1 not measured. Failing a test may also
// set a new state, which replaces the caller's state and sub-actions.
int KVO_Action_Attack::range_check(int& out_found) {
  out_found = -1;
  UnitAIModule* ai = owner->get_unit_ai();
  // Melee gets half a unit of slack: with a maximum of 0, a target at 0.4 is in range and one at
  // 0.6 is too far.
  const float extra = is_melee() ? 0.5f : 0.0f;
  float px = target_x, py = target_y;
  if (!target) {
    // Without an aimed point the last known target position serves; if that is missing too, there
    // is nothing to measure and the attack fails.
    if (px == -1.0f) {
      px = last_x;
      py = last_y;
    }
    if (px == -1.0f) {
      set_state(STATE_FAILED);
      return 0;
    }
    const float p = owner->distance_to_point(px, py);
    if (p < min_range) {
      out_found = 0;
      notify_owner(510, -1, -1, -1);
      // A unit able to chase keeps its state here and can be checked again as the distance
      // changes; one that cannot fails at once.
      if (!can_chase()) set_state(STATE_FAILED);
      return 0;
    }
    if (p > max_range + extra) {
      out_found = 2;
      notify_owner(509, 0, 0, 0);
      set_state(can_chase() ? STATE_GOTO : STATE_FAILED);
      return 0;
    }
  } else {
    // Objects of player 0 skip the sight test. Another player's unseen target ends the attack,
    // except for an aggressive unit that can chase, which heads for the last known position.
    if (player_of(target) != 0 && !target_visible(target, false)) {
      if (ai && ai->stance == STANCE_AGGRESSIVE && can_chase()) set_state(STATE_GOTO2);
      else set_state(STATE_FAILED);
      return 0;
    }
    // The distance is measured again only after the target leaves the spot where it last passed.
    // If it passed at x 10, then 10.4 skips the measurement and 10.6 repeats it.
    const bool unmoved = std::fabs(target->x - target_x) <= 0.5f && std::fabs(target->y - target_y) <= 0.5f &&
                         std::fabs(target->z - target_z) <= 0.5f;
    if (!unmoved) {
      const float d2 = owner->distance_to_object(target);
      if (d2 < min_range) {
        out_found = 0;
        notify_owner(510, -1, -1, -1);
        if (!can_chase()) set_state(STATE_FAILED);
        return 0;
      }
      if (d2 > max_range + extra) {
        out_found = 2;
        notify_owner(509, 0, 0, 0);
        // The leash runs from home to the target, not to the owner. With a maximum range of 5 it
        // is 10 long, so a target 6 and 8 away from home on the two axes is exactly at the limit
        // and is given up.
        const float hx = ai ? target->x - ai->home_x : 0, hy = ai ? target->y - ai->home_y : 0;
        // The leash keeps a defender to targets it picks itself; one its player named is chased.
        const bool named = ai && ai->current_order == ORDER_ATTACK && ai->current_priority >= PLAYER_ORDER_PRIORITY;
        if (ai && ai->stance == STANCE_DEFEND && !named && std::sqrt(hx * hx + hy * hy) >= max_range + 5.0f)
          set_state(STATE_FAILED);
        else set_state(can_chase() ? STATE_GOTO : STATE_FAILED);
        return 0;
      }
      // Stored only after both range tests pass, so a target that failed one is not taken for
      // unmoved on that account.
      target_x = target->x;
      target_y = target->y;
      target_z = target->z;
    }
    px = target->x;
    py = target->y;
  }
  // Set before facing and reload are looked at, so 1 with a return of 0 means in range but not
  // ready. first_in_stack relies on this to let a unit that cannot chase start work.
  out_found = 1;
  auto* mover = dynamic_cast<KVO_Moving_Object*>(owner);
  const bool facing = !mover || (target ? mover->turn_towards(target) : mover->turn_towards_point(px, py));
  if (!facing) return 0;
  return owner->is_reloaded() ? 1 : 0;
}

void KVO_Action_Attack::first_in_stack(int fresh) {
  if (!owner->get_unit_ai() || owner->container) {
    set_state(STATE_FAILED);
    return;
  }
  if (fresh)
    if (auto* c = dynamic_cast<KVO_Combat_Object*>(owner)) c->shots_fired = 0;
  int found = -1;
  const int answer = range_check(found);
  if (answer == 2) set_state(STATE_FAILED);
  // A leash or a target that cannot be reached ends the attack before any chase.
  if (state == STATE_FAILED) return;
  // A unit that can chase starts with a walk even when it is in range; update turns the walk into
  // work once the distance allows.
  if (can_chase()) set_state(STATE_GOTO);
  else if (answer == 0 && found != 1) set_state(STATE_FAILED);
  else set_state(STATE_WORK);
}

void KVO_Action_Attack::set_state(uint8_t s) {
  // The old state's move is dropped first, so it cannot go on under the new state. Some cases
  // below set a further state, so on return the state may differ from s: a goto with no
  // destination ends as done.
  if (sub_stack) sub_stack->clear();
  state = s;
  switch (s) {
    case STATE_DONE:
    case STATE_FAILED:
    case STATE_INVALIDATED:
      if (idle_graphic) owner->set_sprite(idle_graphic);
      break;
    case STATE_WAIT: position_tries = 0; break;
    case STATE_GOTO:
    case STATE_GOTO2:
    case STATE_MOVE: {
      if (position_tries > 0) --position_tries;
      KVO_Action_Move* move = nullptr;
      // GOTO2 and MOVE both head for the last known position, the first stopping within max_range
      // and the second going to the spot itself. GOTO prefers the live target, then the aimed
      // point, then the last known position.
      if (s == STATE_GOTO2) {
        if (last_x != -1.0f) move = new KVO_Action_Move(owner, last_x, last_y, last_z, max_range, move_graphic);
      } else if (s == STATE_MOVE) {
        if (last_x != -1.0f) move = new KVO_Action_Move(owner, last_x, last_y, last_z, 0, move_graphic);
      } else if (target) {
        move = new KVO_Action_Move(owner, target, max_range, move_graphic);
      } else if (target_x != -1.0f) {
        move = new KVO_Action_Move(owner, target_x, target_y, target_z, max_range, move_graphic);
      } else if (last_x != -1.0f) {
        move = new KVO_Action_Move(owner, last_x, last_y, last_z, max_range, move_graphic);
      }
      if (!move) {
        fail_with_notice(505);
        set_state(STATE_DONE);
        break;
      }
      move->search_again_mode = search_again_mode;
      push_sub_action(move, 0);
      timer = 0;
      break;
    }
    case STATE_WORK: {
      if (!target && target_x == -1.0f && last_x == -1.0f) {
        if (!is_sub_action) notify_owner(506, 600, 0, 0);
        set_state(STATE_DONE);
        break;
      }
      if (target) position_tries = 0;
      int found = -1;
      const int answer = range_check(found);
      // range_check may have set a chase or a failure; going on would overwrite it and drop the
      // move just pushed.
      if (state != STATE_WORK) break;
      if (answer == 1) {
        // The reload starts with the swing and not with the shot, so the frames before the release
        // count towards it.
        if (auto* c = dynamic_cast<KVO_Combat_Object*>(owner)) c->start_reload();
        set_state(STATE_WORK2);
      } else if (answer == 2) {
        set_state(STATE_FAILED);
      } else {
        // While the unit turns or reloads, one without a projectile shows its attack graphic and
        // one with a projectile its idle graphic.
        KVO_Sprite* g = projectile_id == -1 ? attack_graphic : idle_graphic;
        if (g) owner->set_sprite(g);
      }
      break;
    }
    case STATE_WORK2:
      if (attack_graphic) owner->set_sprite(attack_graphic);
      // Allows one shot for this swing; strike clears it when the shot is due.
      strike_pending = 1;
      break;
    default: break;
  }
}

int KVO_Action_Attack::stop() {
  set_state(STATE_DONE);
  return 1;
}

int KVO_Action_Attack::work(KVO_Static_Object* o, float, float, float) {
  if (!o) return 0;
  const KVO_Master_Combat_Object* cm = combat_master_of(owner);
  if (cm && cm->blast_radius > 0 && o->type_code == 80 && o->host) o = o->host;
  // Repeating the order for the same target is accepted without a restart, which would otherwise
  // drop the current walk or swing.
  if (o == target && (state == STATE_GOTO || state == STATE_GOTO2 || state == STATE_WORK ||
                      state == STATE_WORK2 || state == STATE_MOVE))
    return 1;
  UnitAIModule* ai = owner->get_unit_ai();
  // An owner that cannot move or is not free to act takes only a target already within reach: with
  // a melee range of 0, one at 0.5 is accepted and one at 0.7 refused.
  if (owner->get_max_speed() == 0 || !ai || !ai->is_free_to_act(o->id)) {
    const float limit = is_melee() ? max_range + 0.5f : max_range;
    if (owner->distance_to_object(o) > limit) return 0;
  }
  position_tries = 0;
  set_target(o);
  last_x = o->x;
  last_y = o->y;
  last_z = o->z;
  set_state(STATE_GOTO);
  return 1;
}

uint8_t KVO_Action_Attack::strike() {
  auto* c = dynamic_cast<KVO_Combat_Object*>(owner);
  if (strike_pending) {
    // A computer player's unit of class 34 fires without waiting for a frame, and its attack ends
    // with that shot.
    const bool at_once = class_of(owner) == 34 && owner->owner && owner->owner->is_computer_player();
    if (!at_once) {
      int32_t fire_frame = -1;
      if (projectile_id != -1) fire_frame = release_frame;
      else if (!(owner->master && owner->master->id == 1239) && owner->sprite)
        fire_frame = owner->sprite->frames_per_facet / 2;
      if (fire_frame >= 0 && owner->get_sprite_frame() < fire_frame) return ACTION_RUNNING;
    }
    if (c) {
      if (target) c->fire_missile_at_object(target, owner);
      else c->fire_missile_at_position(target_x, target_y, target_z, owner);
    }
    strike_pending = 0;
    return at_once ? ACTION_DONE : ACTION_RUNNING;
  }
  if (owner->is_reloaded()) {
    if (!target && position_tries == 0) {
      set_state(STATE_WAIT);
      return ACTION_RUNNING;
    }
    // The reload restarts before the work state repeats the range check. If that check sets a
    // chase or a failure, no new swing begins.
    if (c) c->start_reload();
    set_state(STATE_WORK);
    if (state == STATE_FAILED || state == STATE_GOTO || state == STATE_GOTO2) return ACTION_RUNNING;
    set_state(STATE_WORK2);
    // Entering the second work state has set strike_pending, so this call takes the first branch
    // and cannot recurse again.
    return strike();
  }
  KVO_Sprite* s = owner->sprite;
  // A play-once graphic is left to finish before the state changes; other graphics do not delay
  // it.
  if (s && (s->flags & KVO_Sprite::FLAG_PLAY_ONCE) && owner->attached_sprites &&
      !owner->attached_sprites->is_finished(s))
    return ACTION_RUNNING;
  set_state(!target && position_tries == 0 ? STATE_WAIT : STATE_WORK);
  return ACTION_RUNNING;
}

// Target checks come before the state is run: lost, moved or hidden, allied, then inside a
// container. Each may end the attack or redirect it, so the states below can rely on a target that
// passed them.
uint8_t KVO_Action_Attack::update() {
  KVO_Game_World* w = world();
  timer += w ? w->get_step_seconds() : 0;
  if (target && target_id == -1) target = nullptr;
  if (target2 && target2_id == -1) target2 = nullptr;
  UnitAIModule* ai = owner->get_unit_ai();
  const int32_t mine = player_of(owner);
  if (target_id != -1) {
    KVO_Static_Object* found = w ? w->get_object(target_id) : nullptr;
    // The lookup result is tested before the target is read, because the pointer to an object gone
    // from the world may no longer be valid.
    bool lost = !target || !found || target->is_concealed_from(mine);
    // State 3 or more loses the target, except that an owner of class 36 may go on with one of
    // class 31 in states 3 to 5.
    if (!lost && target->state >= 3) {
      const bool carcass = class_of(target) == 31 && target->state <= 5 && class_of(owner) == 36;
      lost = !carcass;
    }
    if (lost) {
      // Clears the pointer before player_of below would read an object that is gone.
      if (!found) set_target(nullptr);
      if (ai && !(player_of(target) == 0 && class_of(owner) == 58)) ai->clear_target();
      set_target(nullptr);
      target_x = target_y = target_z = -1.0f;
      const bool human = owner->owner && mine != 0 && !owner->owner->is_computer_player();
      // An aggressive, mobile unit of a human player that has an order walks on to the last known
      // position; other units end the attack here.
      if (human && ai && ai->get_current_order() != -1 && ai->stance == STANCE_AGGRESSIVE &&
          owner->get_max_speed() > 0 && class_of(owner) != 58) {
        set_state(STATE_GOTO2);
        return ACTION_SUB_TARGET_LOST;
      }
      if (!is_sub_action) notify_owner(506, 600, 0, 0);
      set_state(STATE_DONE);
      return ACTION_SUB_TARGET_LOST;
    }
    if (target->x != last_x || target->y != last_y) {
      last_x = target->x;
      last_y = target->y;
      last_z = target->z;
      // Once the target is in plain sight again, a walk to a remembered position becomes a chase
      // of the object itself.
      if (target_visible(target, true)) {
        if (state == STATE_GOTO2 || state == STATE_MOVE) {
          set_state(STATE_GOTO);
          return ACTION_RUNNING;
        }
      } else if (state == STATE_GOTO || state == STATE_GOTO2) {
        // Units of player 0 and units without an AI or an order do not search for a hidden target;
        // they fail at once.
        if (mine == 0 || !ai || ai->get_current_order() == -1) {
          set_target(nullptr);
          set_state(STATE_FAILED);
          fail_with_notice(505);
          return ACTION_FAILED;
        }
        // Already on the way to where it was last seen: the walk goes on. Returning here
        // would leave the move unstepped while the unit coasts on its last speed, straight
        // over water and walls, for as long as the hidden target keeps moving.
        if (state != STATE_GOTO2) {
          set_state(STATE_GOTO2);
          return ACTION_RUNNING;
        }
      }
    }
  }
  if (target2_id != -1 && (!w || !w->get_object(target2_id))) set_target2(nullptr);
  if (target && mine != 0 && owner->owner && owner->owner->is_ally(player_of(target)) &&
      !(class_of(target) == 1 && own_target)) {
    const int32_t lost_id = target_id;
    set_state(STATE_DONE);
    if (!is_sub_action) notify_owner(507, 600, lost_id, 0);
    return ACTION_DONE;
  }
  if (target && target->container) {
    const bool human = owner->owner && mine != 0 && !owner->owner->is_computer_player();
    // A human player's unit goes on to the target's last known position if it has an order or no
    // AI. Otherwise the attack ends as target lost.
    if (human && (!ai || ai->get_current_order() != -1)) {
      set_target(nullptr);
      target_x = target_y = target_z = -1.0f;
      if (ai) ai->clear_target();
      set_state(STATE_GOTO2);
      return ACTION_RUNNING;
    }
    const int32_t lost_id = target_id;
    set_state(STATE_DONE);
    if (!is_sub_action) notify_owner(507, 600, lost_id, 0);
    return ACTION_TARGET_LOST;
  }
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_WAIT: {
      // The last swing plays to its end before an attack with no target left reports that it is
      // over.
      if (owner->sprite && owner->attached_sprites && owner->attached_sprites->is_finished(owner->sprite)) {
        set_target(nullptr);
        if (!is_sub_action) notify_owner(506, 600, 0, 0);
        set_state(STATE_DONE);
        return is_sub_action ? ACTION_SUB_TARGET_LOST : ACTION_DONE;
      }
      return ACTION_RUNNING;
    }
    case STATE_GOTO:
    case STATE_GOTO2:
    case STATE_MOVE: {
      const uint8_t r = sub_stack->update();
      switch (r) {
        case ACTION_RUNNING:
          // A ranged unit stops walking as soon as it is in range. With a maximum of 0 this test
          // is skipped, and the move itself has to finish.
          if (target && max_range > 0.0000001f && owner->distance_to_object(target) <= max_range) set_state(STATE_WORK);
          return ACTION_RUNNING;
        case ACTION_DONE:
          // Reaching the end of a plain chase leads straight to work; after a walk to a remembered
          // position the target must first be visible.
          if (state == STATE_GOTO) {
            set_state(STATE_WORK);
            return ACTION_RUNNING;
          }
          if (!target) {
            if (!is_sub_action) notify_owner(506, 600, 0, 0);
            set_state(STATE_DONE);
            return ACTION_DONE;
          }
          if (target_visible(target, false)) {
            set_state(STATE_WORK);
            return ACTION_RUNNING;
          }
          // GOTO2 stopped up to max_range short of the spot, so a human player's unit with a range
          // of 1 or more goes the rest of the way before giving up.
          if (state == STATE_GOTO2 && mine != 0 && owner->owner && !owner->owner->is_computer_player() &&
              max_range >= 1.0f) {
            set_state(STATE_MOVE);
            return ACTION_RUNNING;
          }
          set_target(nullptr);
          set_state(STATE_FAILED);
          fail_with_notice(505);
          return ACTION_FAILED;
        case ACTION_FAILED:
          set_state(STATE_FAILED);
          fail_with_notice(505);
          return ACTION_FAILED;
        case ACTION_TARGET_LOST: {
          const int32_t lost_id = target_id;
          set_state(STATE_INVALIDATED);
          if (!is_sub_action) notify_owner(507, 600, lost_id, 0);
          return ACTION_TARGET_LOST;
        }
        default: return ACTION_RUNNING;
      }
    }
    case STATE_WORK: {
      int found = -1;
      const int answer = range_check(found);
      if (state != STATE_WORK) return ACTION_RUNNING;
      if (answer == 2) {
        set_state(STATE_FAILED);
      } else if (answer == 1) {
        if (auto* c = dynamic_cast<KVO_Combat_Object*>(owner)) c->start_reload();
        set_state(STATE_WORK2);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK2: return strike();
    // set_state sends no notice on failure, so a failure set by range_check or first_in_stack is
    // reported here at the next update.
    case STATE_FAILED:
      fail_with_notice(505);
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}

// Reads the old prototype from the owner, so it must run before the owner's master is replaced by
// m. A graphic that matches neither the old task nor the old prototype was chosen specially and
// stays.
void KVO_Action_Attack::on_task_changed(KVO_Master_Static_Object* m, KVO_Task* old_task, KVO_Task* new_task) {
  const KVO_Master_Static_Object* old_master = owner ? owner->master : nullptr;
  const KVO_Master_Moving_Object* om = moving_master_of(old_master);
  const KVO_Master_Moving_Object* nm = moving_master_of(m);
  const auto* oc = dynamic_cast<const KVO_Master_Combat_Object*>(old_master);
  const auto* nc = dynamic_cast<const KVO_Master_Combat_Object*>(m);
  if (old_task && new_task && move_graphic == old_task->moving_sprite) move_graphic = new_task->moving_sprite;
  else if (om && nm && move_graphic == om->walking_sprite) move_graphic = nm->walking_sprite;
  // The test for null keeps a missing attack graphic from matching a task that has no working
  // sprite. Task sprites are tried before the prototype's attack sprite, so each is replaced by
  // its counterpart in the same role.
  if (old_task && new_task && attack_graphic && attack_graphic == old_task->working_sprite)
    attack_graphic = new_task->working_sprite;
  else if (old_task && new_task && attack_graphic && attack_graphic == old_task->third_sprite)
    attack_graphic = new_task->third_sprite;
  else if (oc && nc && attack_graphic == oc->attack_sprite) attack_graphic = nc->attack_sprite;
  // The idle graphic follows the same order, with the prototype's standing sprite as the last
  // resort.
  if (old_task && new_task && idle_graphic && idle_graphic == old_task->working_sprite)
    idle_graphic = new_task->working_sprite;
  else if (old_task && new_task && idle_graphic && idle_graphic == old_task->third_sprite)
    idle_graphic = new_task->third_sprite;
  else if (old_master && m && idle_graphic == old_master->get_standing_sprite()) idle_graphic = m->get_standing_sprite();
}
