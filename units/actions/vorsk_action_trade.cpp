// Trade: the round between partner and home, the goods and the income by distance.
#include "units/actions/vorsk_action_trade.h"

#include <cmath>

#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
// Runs a unit back and forth between another player's object, held as target, and one of its own
// drop sites, held as target2, and pays its player for the distance. Orders and update pick a
// state; set_state does the entry work, pushing a walk onto the sub-stack or going straight on to
// a further state, and update then reads the walk's result. The partner's point is kept apart from
// target, so the trip home can still be paid once the partner is gone. Goods in hand are the
// condition for the pay, and their amount also picks the graphic.
constexpr int16_t GOODS = 3;
const KVO_Master_Action_Object* trader_master(const KVO_Static_Object* o) {
  return o ? dynamic_cast<const KVO_Master_Action_Object*>(o->master) : nullptr;
}
float speed_of(const KVO_Static_Object* o) {
  auto* m = o ? dynamic_cast<const KVO_Master_Animated_Object*>(o->master) : nullptr;
  return m ? m->speed : 0;
}
}  // namespace

// ---- construction and record ---------------------------------------------------------------------

VORSK_Action_Trade::VORSK_Action_Trade(KVO_Static_Object* u, KVO_Task* t, KVO_Static_Object* o) : KVO_Action(u) {
  type = VORSK_ACTION_TRADE;
  task = t;
  target_x = target_y = target_z = -1.0f;
  if (!o || o->state != KVO_Static_Object::STATE_ALIVE) return;
  // An object of the unit's own player becomes the home and any other living one the partner, so a
  // fresh action starts by going home or by going out.
  if (o->owner == u->owner) {
    set_target2(o);
  } else {
    set_target(o);
    target_x = o->x;
    target_y = o->y;
    target_z = o->z;
  }
}

VORSK_Action_Trade::VORSK_Action_Trade(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_TRADE;
  reserved_byte = in.u8();
  reserved_value = in.i32();
  last_income = in.f32();
  partner_x = in.f32();
  partner_y = in.f32();
}

// The goods are not kept when the unit gives up trading.
VORSK_Action_Trade::~VORSK_Action_Trade() {
  if (owner) owner->set_resource(-1, 0);
}

// The fields follow the base record in the order the reading constructor takes them; changing one
// side alone shifts the values after it.
void VORSK_Action_Trade::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.u8(reserved_byte);
  out.i32(reserved_value);
  out.f32(last_income);
  out.f32(partner_x);
  out.f32(partner_y);
}

// ---- income ----------------------------------------------------------------------------------------

float VORSK_Action_Trade::gap(float partner, float home, float home_radius, float unit_radius) {
  // With the partner at 50, the home at 20 and half-sizes 2 and 0.5 the gap is 30 - 4 - 1 = 25.
  const float g = std::fabs(partner - home) - 2 * home_radius - 2 * unit_radius;
  return g < 0 ? 0.0f : g;
}

float VORSK_Action_Trade::income(float dx, float dy, int32_t width, float rate, float speed) {
  if (speed <= 0 || rate <= 0 || width <= 0) return 0;
  float d = std::sqrt(dx * dx + dy * dy);
  if (d < 0.1f) d = 0.1f;
  // Pay grows faster than distance: with width 100, rate 1 and speed 1, d = 5 gives 5 x 0.35 x 2 =
  // 3.5, while d = 50 gives 50 x 0.8 x 2 = 80. Dividing by speed makes a faster unit earn less per
  // trip.
  return d * (d / float(width) + 0.3f) * rate * 2 / speed;
}

// ---- small answers ---------------------------------------------------------------------------------

bool VORSK_Action_Trade::is_home_kind(KVO_Static_Object* o) const {
  const KVO_Master_Action_Object* am = trader_master(owner);
  return o && am && o->owner == owner->owner && am->drop_site_1 >= 0 && prototype_of(o) == am->drop_site_1;
}

bool VORSK_Action_Trade::partner_foreign() const { return target && target->owner != owner->owner; }

KVO_Sprite* VORSK_Action_Trade::carry_graphic(int32_t offset) const {
  if (!task || !task->carrying_sprite || owner->resource_amount <= 0) return nullptr;
  if (prototype_of(owner) == COLOURED_TRADER) return colour_variant(*this, task->carrying_sprite, offset);
  return task->carrying_sprite;
}

KVO_Sprite* VORSK_Action_Trade::moving_graphic() const {
  KVO_Sprite* g = carry_graphic(-1);
  return g ? g : (task ? task->moving_sprite : nullptr);
}

KVO_Sprite* VORSK_Action_Trade::idle_graphic() const {
  KVO_Sprite* g = carry_graphic(0);
  return g ? g : standing_graphic_of(owner);
}

// ---- the operations --------------------------------------------------------------------------------

void VORSK_Action_Trade::first_in_stack(int fresh) {
  if (!fresh) set_state(STATE_SEARCH);
  else set_state(target ? STATE_GOTO : target2 ? STATE_RETURN : STATE_WAIT);
}

int VORSK_Action_Trade::stop() {
  set_state(STATE_WAIT);
  return 1;
}

int VORSK_Action_Trade::move_to(KVO_Static_Object* o, float x, float y, float z) {
  if (is_home_kind(o)) {
    // A unit already on its way to this home keeps its walk; entering RETURN again would clear the
    // sub-stack and start the walk over.
    if (!(o == target2 && state == STATE_RETURN)) {
      set_target2(o);
      set_state(STATE_RETURN);
    }
    return 1;
  }
  target_x = x;
  target_y = y;
  target_z = z;
  set_target(nullptr);
  set_state(STATE_MOVE);
  return 1;
}

int VORSK_Action_Trade::work(KVO_Static_Object* o, float x, float y, float z) {
  if (!o || o->state != KVO_Static_Object::STATE_ALIVE) return move_to(nullptr, x, y, z);
  // Repeating the order for the current partner leaves the outward trip as it is; on the way home
  // the same order turns the unit round to GOTO.
  if (o == target && (state == STATE_GOTO || state == STATE_WORK || state == STATE_WORK2)) return 1;
  if (is_home_kind(o)) {
    set_target2(o);
    set_state(STATE_RETURN);
    return 1;
  }
  set_target(o);
  set_state(STATE_GOTO);
  return 1;
}

void VORSK_Action_Trade::set_state(uint8_t s) {
  state = s;
  // The old state's sub-actions go before the new state can push its own walk, so no earlier walk
  // outlives its state.
  if (sub_stack) sub_stack->clear();
  switch (s) {
    case STATE_WAIT:
      owner->set_sprite(idle_graphic());
      set_target(nullptr);
      set_target2(nullptr);
      target_x = target_y = target_z = -1.0f;
      break;
    case STATE_SEARCH:
      notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_TRADE, 0, 0);
      owner->set_sprite(idle_graphic());
      break;
    case STATE_GOTO:
      if (!target) return set_state(STATE_RETURN);
      if (!push_move_to_target(*this, task ? task->work_range : 0, moving_graphic(), 0)) set_state(STATE_FAILED);
      break;
    case STATE_WORK:
      if (partner_foreign()) {
        owner->set_sprite(moving_graphic());
      } else {
        set_target(nullptr);
        set_state(STATE_RETURN);
      }
      break;
    case STATE_RETURN: enter_return(); break;
    case STATE_MOVE:
      if (!push_move_to_point(*this, 0, moving_graphic(), 0)) set_state(STATE_FAILED);
      break;
    case STATE_TAKE_GOODS:
      if (target) {
        // Noted now, so that value and income can still be worked out after target is dropped.
        partner_x = target->x;
        partner_y = target->y;
      }
      if (task) play_task_sound(*this, task->working_sound);
      // An amount above 0 has to be in hand before RETURN is entered: it selects the carrying
      // graphic for the walk, and enter_return values goods above 0 only. The 1 is replaced there
      // once the home gives an estimate.
      owner->set_resource(GOODS, 1.0f);
      set_state(STATE_RETURN);
      break;
    case STATE_DELIVER: deliver(); break;
    default: break;
  }
}

void VORSK_Action_Trade::enter_return() {
  const KVO_Master_Action_Object* am = trader_master(owner);
  // A home already set is kept while it is still the unit's own and of the right kind; otherwise
  // the nearest one is looked up.
  if (!(target2 && target2->owner == owner->owner && is_home_kind(target2))) {
    KVO_Static_Object* home = nullptr;
    if (am && am->drop_site_1 >= 0) home = nearest_own_of(*this, am->drop_site_1, am->drop_site_2, class_of(owner) != 45);
    set_target2(home);
  }
  if (!target2) {
    notify_owner(NOTICE_NO_DROP_SITE, ACTIVITY_TRADE, 0, 0);
    return set_state(STATE_FAILED);
  }
  if (!push_move_to_object(*this, target2, 0, moving_graphic(), 0)) return set_state(STATE_FAILED);
  if ((partner_x == -1.0f || partner_y == -1.0f) && target) {
    partner_x = target->x;
    partner_y = target->y;
  }
  if (partner_x != -1.0f && partner_y != -1.0f) {
    if (owner->resource_amount > 0) {
      const float rate = am ? am->work_rate : 0, speed = speed_of(owner);
      // The goods carry the home's estimate of their worth; a home that gives none keeps the
      // goods as they are, and a speed or work rate of 0 carries nothing of worth.
      if (rate <= 0 || speed <= 0) {
        owner->set_resource(GOODS, 0.0f);
      } else {
        const float value = target2->get_distance_to_footprint(partner_x, partner_y, rate, speed);
        if (std::isfinite(value) && value > 0) owner->set_resource(GOODS, value);
      }
    }
  } else {
    // Without a partner point there is no distance to pay for, so the goods are dropped.
    owner->set_resource(-1, 0);
  }
}

void VORSK_Action_Trade::deliver() {
  if (owner->resource_amount > 0 && target2) {
    if ((partner_x == -1.0f || partner_y == -1.0f) && target) {
      partner_x = target->x;
      partner_y = target->y;
    }
    if (partner_x != -1.0f && partner_y != -1.0f) {
      const KVO_Master_Static_Object* hm = target2->master;
      const KVO_Master_Static_Object* um = owner->master;
      const float dx = gap(partner_x, target2->x, hm ? hm->x_radius : 0, um ? um->x_radius : 0);
      const float dy = gap(partner_y, target2->y, hm ? hm->y_radius : 0, um ? um->y_radius : 0);
      const KVO_Master_Action_Object* am = trader_master(owner);
      // The pay is worked out afresh from the two gaps; the amount carried does not enter into it
      // and just has to be above 0.
      last_income = income(dx, dy, map_width(*this), am ? am->work_rate : 0, speed_of(owner));
      if (KVO_Player* p = owner->owner) {
        p->add_attribute(3, last_income, 1);
        p->add_attribute(101, last_income, 0);
      }
    }
  }
  owner->set_resource(-1, 0);
}

bool VORSK_Action_Trade::retrying() {
  if (timer >= 0) return false;
  // The timer counts up from -0.5: with steps of 0.2 it goes to -0.3, -0.1 and 0.1, so at the
  // third step it is put to 0 and the caller enters a state again.
  timer += action_step_seconds(*this);
  if (timer > 0) {
    timer = 0;
    return false;
  }
  return true;
}

uint8_t VORSK_Action_Trade::update() {
  if (!owner) return ACTION_FAILED;
  action_prologue(*this);
  // Tested before the states, because an object that now belongs to the unit's own player is no
  // partner. The id is read first, since target is cleared before the notice goes out.
  if (target && target->owner == owner->owner) {
    const int32_t id = target->id;
    set_target(nullptr);
    set_target2(nullptr);
    set_state(STATE_DONE);
    if (!is_sub_action) notify_owner(507, ACTIVITY_TRADE, id, 0);
    return ACTION_TARGET_LOST;
  }
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_GOTO:
      if (timer < 0) {
        if (!retrying()) set_state(target ? STATE_GOTO : STATE_RETURN);
      } else {
        const uint8_t r = walk_result(*this);
        if (r == ACTION_DONE) set_state(STATE_WORK);
        else if (r == ACTION_FAILED || r == ACTION_TARGET_LOST) timer = -0.5f;
        else if (r == ACTION_SUB_TARGET_LOST) {
          set_target(nullptr);
          set_state(STATE_RETURN);
        }
      }
      return ACTION_RUNNING;
    case STATE_WORK:
      if (!target) set_state(STATE_RETURN);
      else if (owner_turns_to(*this, target)) set_state(STATE_TAKE_GOODS);
      return ACTION_RUNNING;
    case STATE_RETURN:
      if (timer < 0) {
        if (!retrying()) set_state(STATE_RETURN);
      } else {
        const uint8_t r = walk_result(*this);
        // Arriving with no home enters RETURN again, which looks for one.
        if (r == ACTION_DONE) set_state(target2 ? uint8_t(STATE_DELIVER) : uint8_t(STATE_RETURN));
        else if (r >= ACTION_FAILED) timer = -0.5f;
      }
      return ACTION_RUNNING;
    case STATE_MOVE:
      if (timer < 0) {
        // move_to has cleared target, so after a failed walk to a point the pause ends in waiting.
        if (!retrying()) set_state(target ? STATE_GOTO : STATE_WAIT);
      } else {
        const uint8_t r = walk_result(*this);
        if (r == ACTION_DONE || r == ACTION_SUB_TARGET_LOST) set_state(STATE_WAIT);
        else if (r == ACTION_FAILED || r == ACTION_TARGET_LOST) timer = -0.5f;
      }
      return ACTION_RUNNING;
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_TRADE, 0, 0);
      // WAIT clears both targets and falls to the default case below, so the failure is reported
      // once.
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    // The pay was made when the state was entered; this step sends the unit out again, or lets it
    // wait without a partner.
    case STATE_DELIVER: set_state(target ? STATE_GOTO : STATE_WAIT); return ACTION_RUNNING;
    default: return ACTION_RUNNING;
  }
}
