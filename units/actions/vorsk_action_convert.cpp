// The conversion: its start checks, its walk, the timed roll and the change of hands.
#include "units/actions/vorsk_action_convert.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "units/actions/vorsk_master_values.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {

// Runs one unit's conversion of another object as a state machine driven by update(). An order
// passes the start checks and walks to the target in GOTO, turns to it in WORK, and counts time in
// WORK2 until the interval timer runs out and roll() decides; elapsed keeps the total time worked
// across rolls. Before a state is stepped, keep_track() may drop a target that slipped out of
// sight and send the unit to where it was last seen. set_state() does the entry work of a state,
// so states are changed through it.
bool one_of(int32_t v, std::initializer_list<int32_t> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Unit classes that only the advanced converters may take.
bool needs_advanced(int32_t c) {
  return (c >= 9 && c <= 18) || (c >= 32 && c <= 40) || one_of(c, {43, 45, 48, 53, 57, 59});
}

// These classes take their time limits and chance from owner attributes 180 to 182 in roll(), and
// without attribute 28 they must be converted from a range of 0.5.
bool attribute_classes(int32_t c) { return c == 9 || c == 10 || c == 18; }

int16_t base_of(const KVO_Static_Object* o) { return o && o->master ? o->master->base_id : int16_t(-1); }

}  // namespace

// ---- construction and record ---------------------------------------------------------------------

VORSK_Action_Convert::VORSK_Action_Convert(KVO_Static_Object* c, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(c) {
  type = VORSK_ACTION_CONVERT;
  task = t;
  set_target(target_object);
  if (target_object) {
    target_x = last_seen_x = target_object->x;
    target_y = last_seen_y = target_object->y;
    target_z = target_object->z;
  }
}

VORSK_Action_Convert::VORSK_Action_Convert(KVO_Static_Object* c, KVO_Task* t, float x, float y, float z)
    : KVO_Action(c) {
  type = VORSK_ACTION_CONVERT;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

VORSK_Action_Convert::VORSK_Action_Convert(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_CONVERT;
  // These fields are read in the exact order save() writes them; a change in one must be made in
  // the other, or the fields after it read the wrong bytes.
  own_target = in.u8();
  range = in.f32();
  elapsed = in.f32();
  flag_a = in.u8();
  flag_b = in.u8();
  reserved = in.i32();
  last_seen_x = in.f32();
  last_seen_y = in.f32();
  lost_target_id = in.i32();
}

void VORSK_Action_Convert::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.u8(own_target);
  out.f32(range);
  out.f32(elapsed);
  out.u8(flag_a);
  out.u8(flag_b);
  out.i32(reserved);
  out.f32(last_seen_x);
  out.f32(last_seen_y);
  out.i32(lost_target_id);
}

// ---- the roll by itself ----------------------------------------------------------------------------

float VORSK_Action_Convert::resistance(bool machine, uint8_t kind_byte, int32_t unit_class, float attribute_77) {
  // The result is a multiplier for the roll, not a percentage: a machine of class 47 with
  // attribute 77 at 0 gives 3 + 8 = 11, a target with none of these traits 0.
  float f = (machine || kind_byte == 2 || kind_byte == 10 || kind_byte == 11) ? 3.0f : 0.0f;
  if (unit_class == 47) f += 8.0f;
  if (attribute_77 != 0) f += attribute_77;
  return f;
}

int32_t VORSK_Action_Convert::resisted_roll(int32_t roll, float f) {
  // Low rolls succeed, so scaling one up makes the target harder: 20 at resistance 3 becomes 60
  // and misses a chance of 30. Zero must leave the roll as it is, since multiplying by it would
  // turn it into 0.
  return f > 0 ? int32_t(std::trunc(float(roll) * f)) : roll;
}

int32_t VORSK_Action_Convert::chance_at(float t, float lower, float upper, int32_t chance) {
  // The lower limit is tested first, so it wins if the limits cross. With limits 4 and 10 and a
  // chance of 30, 3.9 seconds gives -1000, 4 gives 30 and 10 gives 1000.
  if (t < lower) return -1000;
  if (t >= upper) return 1000;
  return chance;
}

float VORSK_Action_Convert::population_of(const KVO_Static_Object* o) {
  float sum = 0;
  if (o && o->master)
    for (const auto& s : o->master->storage)
      if (s.attribute >= 0 && s.mode == 1) sum += s.amount;
  return sum;
}

// ---- small answers ---------------------------------------------------------------------------------

float VORSK_Action_Convert::power() const {
  return owner && owner->resource_type == POWER_KIND ? owner->resource_amount : 0.0f;
}

bool VORSK_Action_Convert::advanced_converter() const {
  return one_of(base_of(owner), {89, 115, 125, 134, 136, 140}) ||
         one_of(prototype_of(owner), {1077, 1080, 1082, 1084, 1085});
}

void VORSK_Action_Convert::refuse(int32_t event, int32_t value) {
  // A computer's unit goes on to the ordered point after a refusal, while another player's unit
  // stops as failed.
  set_state(owner_is_computer(*this) ? STATE_MOVE : STATE_FAILED);
  raise_game_event(*this, event, value);
}

// ---- the operations --------------------------------------------------------------------------------

bool VORSK_Action_Convert::start_checks() {
  if (one_of(base_of(owner), {52, 180, 183, 204, 232, 239}) || one_of(prototype_of(owner), {1075, 1076}) ||
      class_of(owner) == 51) {
    set_state(STATE_FAILED);
    return false;
  }
  if (!target) return true;
  range = owner_attribute(*this, 5);
  own_target = player_of(target) == player_of(owner) ? 1 : 0;
  const int32_t c = class_of(target), id = prototype_of(target);
  // The first test that fails decides the event, so the order of these lines settles which reason
  // is reported.
  if (owner_attribute(*this, 67) <= 0) return refuse(153), false;
  if (one_of(c, {1, 2, 3, 4, 5, 44, 46, 51}) || id == 4 || id == 977) return refuse(157), false;
  if (one_of(c, {6, 8, 26}) || one_of(id, {109, 276, 82, 104, 199, 50})) return refuse(156), false;
  if ((target->type_code == 70 || target->type_code == 80) && master_regenerates(target->master))
    return refuse(158, 2), false;
  if (c == 50) {
    if (!advanced_converter()) return refuse(159), false;
    if (owner_attribute(*this, 27) <= 0) return refuse(155), false;
  }
  if (needs_advanced(c)) {
    if (!advanced_converter()) return refuse(159), false;
    if (owner_attribute(*this, 87) <= 0) return refuse(154), false;
    if (attribute_classes(c) && owner_attribute(*this, 28) <= 0) range = 0.5f;
  }
  if (power() < POWER_NEEDED) {
    set_state(STATE_FAILED);
    raise_game_event(*this, 152, 0);
    return false;
  }
  return true;
}

void VORSK_Action_Convert::first_in_stack(int fresh) {
  if (!start_checks()) return;
  set_state(fresh == 1 && target ? STATE_GOTO : STATE_SEARCH);
}

int VORSK_Action_Convert::work(KVO_Static_Object* o, float x, float y, float z) {
  if (!o) return 0;
  // A repeated order on the same target must not restart the work, or the interval timer would
  // start over with each order.
  if (o == target && (state == STATE_GOTO || state == STATE_WORK || state == STATE_WORK2)) return 1;
  set_target(o);
  target_x = x;
  target_y = y;
  target_z = z;
  last_seen_x = o->x;
  last_seen_y = o->y;
  lost_target_id = -1;
  first_in_stack(1);
  return 1;
}

void VORSK_Action_Convert::mark_victim() {
  KVO_Player* victim = target ? target->owner : nullptr;
  if (victim && victim->player_number != 0 && owner) victim->make_object(112, owner->x, owner->y, owner->z, 0);
}

void VORSK_Action_Convert::set_state(uint8_t s) {
  state = s;
  if (sub_stack) sub_stack->clear();
  KVO_Sprite* move_graphic = task ? task->moving_sprite : nullptr;
  switch (s) {
    case STATE_DONE:
    case STATE_FAILED:
    case STATE_INVALIDATED:
      if (owner) {
        owner->set_sprite(standing_graphic_of(owner));
        owner->clear_path();
      }
      break;
    case STATE_WAIT:
      if (owner) owner->set_sprite(standing_graphic_of(owner));
      break;
    case STATE_SEARCH:
      notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_CONVERT, 0, 0);
      if (owner) owner->set_sprite(standing_graphic_of(owner));
      break;
    case STATE_GOTO:
      if (!push_move_to_target(*this, range, move_graphic, 2)) set_state(STATE_FAILED);
      break;
    case STATE_WORK:
      if (owner) owner->set_sprite(move_graphic);
      break;
    case STATE_WORK2:
      if (owner) owner->set_sprite(attack_graphic_of(owner));
      if (task) play_task_sound(*this, task->working_sound);
      mark_victim();
      // Each entry starts a fresh interval, while elapsed is only raised from its initial -1 to 0.
      // Going back to GOTO after a missed roll therefore keeps the seconds already worked, which
      // the limits in roll() depend on.
      timer = master_conversion_interval(owner ? owner->master : nullptr);
      if (elapsed < 0) elapsed = 0;
      break;
    case STATE_MOVE:
      if (!push_move_to_point(*this, range, move_graphic, 0)) set_state(STATE_FAILED);
      break;
    default:
      break;
  }
}

void VORSK_Action_Convert::tell_target() {
  if (!target || !owner) return;
  target->notify(owner->id, target->id, 500, owner->id, int32_t(target->hit_points),
                 target->master ? target->master->hit_points : 0);
}

void VORSK_Action_Convert::keep_track() {
  const bool working = state == STATE_WORK || state == STATE_WORK2;
  KVO_Game_World* w = world();
  const float sight = owner && owner->master ? owner->master->line_of_sight : 0;
  if (!target) {
    // Only a unit that isn't working looks for its lost target, and it takes it up again once the
    // target is alive and within line of sight.
    if (working || lost_target_id == -1 || !w) return;
    KVO_Static_Object* lost = w->get_object(lost_target_id);
    if (lost && lost->state == KVO_Static_Object::STATE_ALIVE && owner->distance_to_point(lost->x, lost->y) <= sight)
      work(lost, lost->x, lost->y, lost->z);
    return;
  }
  bool seen = false;
  if (owner->get_unit_ai() && object_visibility(owner->owner, int32_t(target->x), int32_t(target->y)) == 15) {
    last_seen_x = target->x;
    last_seen_y = target->y;
    seen = true;
  }
  if (owner->distance_to_object(target) <= range || seen) return;
  const float dx = target->x - last_seen_x, dy = target->y - last_seen_y;
  // The target is given up only when it has moved further than the line of sight from the last
  // seen point: with a sight of 9, from (10, 10) to (16, 18) is 10, so it is lost.
  if (std::sqrt(dx * dx + dy * dy) > sight) {
    target_x = last_seen_x;
    target_y = last_seen_y;
    // The id must be saved before set_target(nullptr), as it is read through target and is what
    // later brings the unit back to it.
    lost_target_id = target->id;
    set_target(nullptr);
    set_state(STATE_MOVE);
  }
}

void VORSK_Action_Convert::roll() {
  int32_t r = skarn_rand() * 100 / skarn_rand_max;
  KVO_Player* victim = target->owner;
  const KVO_Master_Static_Object* tm = target->master;
  const float f = resistance(tm && (tm->flags & 2), tm ? tm->kind_byte : 0, class_of(target),
                             player_attribute(victim, 77));
  r = resisted_roll(r, f);
  float min_time, max_time;
  int32_t chance;
  if (attribute_classes(class_of(target))) {
    min_time = owner_attribute(*this, 180);
    max_time = owner_attribute(*this, 181);
    chance = int32_t(std::trunc(owner_attribute(*this, 182)));
  } else {
    min_time = task ? task->work_value_1 : 0;
    max_time = task ? task->work_value_2 : 0;
    chance = master_conversion_chance(owner->master);
  }
  // Each limit adds an attribute of the converter's side, one of the victim's player and the base
  // time, so with 0, 2 and 4 no roll succeeds before 6 seconds.
  const float lower = owner_attribute(*this, 176) + player_attribute(victim, 178) + min_time;
  const float upper = owner_attribute(*this, 177) + player_attribute(victim, 179) + max_time;
  if (r <= chance_at(elapsed, lower, upper, chance)) {
    convert();
    set_state(STATE_SEARCH);
  }
  set_state(STATE_GOTO);
}

void VORSK_Action_Convert::convert() {
  KVO_Player* victim = target->owner;
  KVO_Player* winner = owner->owner;
  raise_game_event(*this, GAME_EVENT_CONVERTED, player_of(target), target->id, int32_t(std::trunc(elapsed * 100)));
  const float population = population_of(target);
  if (victim) {
    victim->add_attribute(154, 1.0f);
    // The victim's attribute 98 loses the target's population and stops at 0: 3 less 5 gives 0.
    const float left = victim->attribute(98) - population;
    victim->set_attribute(int16_t(98), left < 0 ? 0.0f : left);
  }
  // With attribute 192 above 0 the victim's object loses its hit points instead of changing hands;
  // the winner's two attributes still go up.
  if (victim && victim->attribute(192) > 0) target->clear_hit_points();
  else if (winner) target->change_owner(winner);
  if (winner) {
    winner->add_attribute(41, 1.0f);
    winner->add_attribute(170, population);
  }
  owner->set_resource(POWER_KIND, 0);
}

uint8_t VORSK_Action_Convert::update() {
  if (!owner) return ACTION_FAILED;
  if (action_prologue(*this)) {
    set_state(STATE_SEARCH);
    return ACTION_RUNNING;
  }
  if (target && owner_allied_with(*this, target)) {
    // An alliance made during the walk or the work ends the action, and the load of power is lost
    // as well unless the target player's attribute 193 is above 0.
    if ((state == STATE_GOTO || state == STATE_WORK || state == STATE_WORK2) &&
        player_attribute(target->owner, 193) <= 0)
      owner->set_resource(POWER_KIND, 0);
    set_state(STATE_DONE);
    notify_owner(507, ACTIVITY_CONVERT, 0, 0);
    return ACTION_TARGET_LOST;
  }
  if (target && (target->state != KVO_Static_Object::STATE_ALIVE || is_inside(target))) {
    set_target(nullptr);
    set_state(STATE_SEARCH);
    return ACTION_RUNNING;
  }
  const uint8_t before = state;
  keep_track();
  // If keep_track() changed the state, its entry work has just been done and the new state is
  // first stepped at the next update.
  if (state != before) return ACTION_RUNNING;
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_GOTO: {
      // A walk that failed still leads to WORK if the unit ended within range of the target; only
      // beyond it does the action fail.
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE) set_state(STATE_WORK);
      else if (r == ACTION_FAILED) set_state(target && owner->distance_to_object(target) > range ? STATE_FAILED : STATE_WORK);
      else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK:
      if (!target) {
        set_state(STATE_SEARCH);
      } else if (owner_turns_to(*this, target)) {
        // Elapsed is above 0 when the unit returns after a missed roll, so the start event isn't
        // raised again for the next interval.
        const bool first = elapsed <= 0;
        set_state(STATE_WORK2);
        if (first) {
          raise_game_event(*this, GAME_EVENT_CONVERSION_STARTED, player_of(target), target->id, owner->id);
          tell_target();
        }
      }
      return ACTION_RUNNING;
    case STATE_WORK2: {
      if (!target) {
        set_state(STATE_SEARCH);
        return ACTION_RUNNING;
      }
      tell_target();
      const float step = action_step_seconds(*this);
      // The whole conversion adds up in elapsed, while timer runs down a single interval; only
      // when timer reaches 0 is there a roll.
      elapsed += step;
      timer -= step;
      if (timer > 0) return ACTION_RUNNING;
      mark_victim();
      roll();
      return ACTION_RUNNING;
    }
    case STATE_MOVE: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE || r == ACTION_SUB_TARGET_LOST) set_state(STATE_SEARCH);
      else if (r == ACTION_FAILED) set_state(STATE_FAILED);
      else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_CONVERT, 0, 0);
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}
