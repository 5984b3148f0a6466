// The expedition's entry steps and operations over the player's route table.
#include "units/actions/vorsk_action_expedition.h"

#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_player.h"

namespace {
// Sends a trading unit to the map's edge, takes it off the map for the length of a route and
// brings it back with the reward asked of its player. The cycle is GOTO, WORK, BACK, RETURN,
// UNLOAD and GOTO again, with the point it left from kept in the target coordinates meanwhile. The
// timer has two uses: above 0 it counts down the trip, below 0 it is a pause before a walk is
// tried again. While away() holds, orders are accepted but change nothing.
const KVO_Master_Action_Object* unit_master(const KVO_Static_Object* o) {
  return o ? dynamic_cast<const KVO_Master_Action_Object*>(o->master) : nullptr;
}
}  // namespace

VORSK_Action_Expedition::VORSK_Action_Expedition(KVO_Static_Object* u, KVO_Task* t, float x, float y, float z)
    : KVO_Action(u) {
  type = VORSK_ACTION_EXPEDITION;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

VORSK_Action_Expedition::VORSK_Action_Expedition(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_EXPEDITION;
  fixed_route = in.i32();
  picked_route = in.i32();
}

void VORSK_Action_Expedition::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(fixed_route);
  out.i32(picked_route);
}

bool VORSK_Action_Expedition::is_home_kind(KVO_Static_Object* o) const {
  const KVO_Master_Action_Object* am = unit_master(owner);
  // The test for 0 or more keeps an unset drop site from matching a prototype.
  return o && am && o->owner == owner->owner && am->drop_site_1 >= 0 && prototype_of(o) == am->drop_site_1;
}

KVO_Sprite* VORSK_Action_Expedition::shown_graphic(bool walking) const {
  // The amount is truncated, so a load of 0.9 still shows the unit as empty.
  if (task && task->carrying_sprite && task->resource_type == owner->resource_type &&
      std::trunc(owner->resource_amount) > 0)
    return task->carrying_sprite;
  return walking ? (task ? task->moving_sprite : nullptr) : standing_graphic_of(owner);
}

void VORSK_Action_Expedition::first_in_stack(int fresh) {
  // A unit with some other load starts with empty cargo, as the states below know just these two
  // kinds.
  if (owner->resource_type != CARGO && owner->resource_type != GOODS) owner->set_resource(CARGO, 0);
  if (!fresh) set_state(STATE_SEARCH);
  else set_state(target2 ? STATE_RETURN : STATE_WAIT);
}

bool VORSK_Action_Expedition::away() const { return state == STATE_WORK && owner && !owner->tile; }

int VORSK_Action_Expedition::stop() {
  if (!away()) set_state(STATE_WAIT);
  return 1;
}

int VORSK_Action_Expedition::move_to(KVO_Static_Object* o, float x, float y, float z) {
  if (away()) return 1;
  if (is_home_kind(o)) {
    // A repeated order home leaves a walk in progress alone.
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
  const float w = float(map_width(*this)), h = float(map_height(*this));
  // Points within 2 tiles of the border start an expedition, others are a plain move: on a map 100
  // wide, x 50 is inland, while x 2 and x 98 count as edge.
  const bool inland = 2 < x && x < w - 2 && 2 < y && y < h - 2;
  set_state(inland ? STATE_MOVE : STATE_GOTO);
  return 1;
}

int VORSK_Action_Expedition::work(KVO_Static_Object* o, float x, float y, float z) {
  if (away()) return 1;
  if (!o) {
    target_x = x;
    target_y = y;
    target_z = z;
    set_state(STATE_MOVE);
    return 1;
  }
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

void VORSK_Action_Expedition::leave_map() {
  auto* p = dynamic_cast<VORSK_Player*>(owner->owner);
  if (fixed_route < 0) {
    picked_route = p ? p->choose_expedition_destination(owner) : -1;
    // With no player the route is -1 as well, so p is valid past this line.
    if (picked_route < 0) return set_state(STATE_SEARCH);
    const float u = float(skarn_rand()) / float(skarn_rand_max);
    // A drawn route lasts up to a tenth longer than its table time: 60 seconds with u at 0.5 gives
    // 63. A fixed route takes its time exactly.
    timer = float(p->get_expedition_duration(picked_route)) * (1 + 0.1f * u);
  } else {
    timer = p ? float(p->get_expedition_duration(fixed_route)) : 0;
  }
  // The position must be stored before the unit leaves the map; BACK puts it down there, and
  // UNLOAD heads for it on the next trip.
  target_x = owner->x;
  target_y = owner->y;
  target_z = owner->z;
  owner->remove_from_map();
}

void VORSK_Action_Expedition::set_state(uint8_t s) {
  state = s;
  if (sub_stack) sub_stack->clear();
  switch (s) {
    case STATE_WAIT:
      owner->set_sprite(shown_graphic(false));
      set_target(nullptr);
      set_target2(nullptr);
      target_x = target_y = target_z = -1.0f;
      break;
    case STATE_SEARCH:
      notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_TRADE, 0, 0);
      owner->set_sprite(shown_graphic(false));
      break;
    case STATE_GOTO:
      // A fixed route needs at least 1 of cargo, so an empty unit goes home to load first.
      if (fixed_route >= 0 && !(owner->resource_type == CARGO && owner->resource_amount >= 1))
        return set_state(STATE_RETURN);
      owner->set_sprite(shown_graphic(true));
      if (!push_move_to_point(*this, 0, shown_graphic(true), 0)) set_state(STATE_FAILED);
      break;
    case STATE_WORK:
      // Goods already aboard must be delivered before another trip.
      if (owner->resource_type == GOODS) return set_state(STATE_RETURN);
      owner->set_sprite(shown_graphic(true));
      leave_map();
      break;
    case STATE_RETURN: {
      // A second target that was never set, or no longer counts as home, is replaced by the
      // nearest drop site.
      if (!is_home_kind(target2)) {
        const KVO_Master_Action_Object* am = unit_master(owner);
        set_target2(am && am->drop_site_1 >= 0 ? nearest_own_of(*this, am->drop_site_1, am->drop_site_2, true)
                                               : nullptr);
      }
      if (!target2) {
        notify_owner(NOTICE_NO_DROP_SITE, ACTIVITY_TRADE, 0, 0);
        return set_state(STATE_WAIT);
      }
      push_move_to_object(*this, target2, 0, shown_graphic(true), 0);
      break;
    }
    case STATE_MOVE:
      if (!push_move_to_point(*this, 0, shown_graphic(true), 0)) set_state(STATE_FAILED);
      break;
    case STATE_BACK: {
      auto* p = dynamic_cast<VORSK_Player*>(owner->owner);
      if (p) {
        // A drawn route pays for the goods carried as a given one does.
        if (fixed_route < 0) p->mark_expedition_returned(picked_route);
        // The reward is settled before RETURN starts, since RETURN picks the graphic from the load
        // the unit has by then.
        p->set_expedition_reward(fixed_route < 0 ? picked_route : fixed_route, owner);
      }
      owner->set_position(target_x, target_y, target_z);
      set_state(STATE_RETURN);
      break;
    }
    case STATE_UNLOAD:
      if (owner->resource_type == GOODS) {
        if (owner->owner) owner->owner->add_attribute(GOODS, owner->resource_amount, 1);
        owner->resource_amount = 0;
      }
      owner->resource_type = CARGO;
      break;
    default: break;
  }
}

// A full load of trade goods for the next trip: the prototype's carrying capacity, at least one.
void VORSK_Action_Expedition::take_on_cargo() {
  const int16_t capacity = owner->master ? owner->master->carry_capacity : 0;
  // A prototype with no capacity still loads 1, which is the least that lets GOTO use a fixed
  // route.
  owner->set_resource(CARGO, float(std::max<int16_t>(1, capacity)));
}

uint8_t VORSK_Action_Expedition::walk(uint8_t arrived, uint8_t again) {
  // A negative timer is a pause after a failed walk: with steps of 0.2 seconds, -0.5 goes to -0.3,
  // -0.1 and 0.1, and the third step starts the walk again.
  if (timer < 0) {
    timer += action_step_seconds(*this);
    if (timer > 0) {
      timer = 0;
      set_state(again);
    }
    return ACTION_RUNNING;
  }
  const uint8_t r = walk_result(*this);
  if (r == ACTION_DONE) set_state(arrived);
  else if (r >= ACTION_FAILED) timer = -0.5f;
  return ACTION_RUNNING;
}

uint8_t VORSK_Action_Expedition::update() {
  if (!owner) return ACTION_FAILED;
  // A loaded game puts every unit on the map, this one too while its trip lasts: away again.
  if (state == STATE_WORK && owner->tile && timer > 0) owner->remove_from_map();
  if (away()) {
    // The trip: its seconds count down while the unit is off the map.
    timer -= action_step_seconds(*this);
    if (timer <= 0) {
      timer = 0;
      set_state(STATE_BACK);
    }
    return ACTION_RUNNING;
  }
  action_prologue(*this);
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_GOTO: return walk(STATE_WORK, STATE_GOTO);
    // Without a home to reach, arriving enters RETURN again, which looks for another.
    case STATE_RETURN: return walk(target2 ? uint8_t(STATE_UNLOAD) : uint8_t(STATE_RETURN), STATE_RETURN);
    case STATE_MOVE: return walk(STATE_WAIT, STATE_MOVE);
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_TRADE, 0, 0);
      set_state(STATE_WAIT);
      return ACTION_FAILED;
    case STATE_UNLOAD: {
      take_on_cargo();
      // Back to the edge it left from; without one it waits at home.
      const bool edge = target_x >= 0 && target_y >= 0;
      set_state(edge ? STATE_GOTO : STATE_WAIT);
      return ACTION_RUNNING;
    }
    default: return ACTION_RUNNING;
  }
}
