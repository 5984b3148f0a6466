// Herding: the load rule, claiming animals around, taking food and bringing it home.
#include "units/actions/vorsk_action_herd.h"

#include <cmath>

#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
// Runs the herder's round: walk to the target, turn to it, claim it for the owner's player, take
// food until the load is full, carry it to a drop site and go back. target holds the source of the
// food and target2 the drop site, while the load itself lives on the owner as resource_type and
// resource_amount. set_state starts the walks and sets graphics and timers, and update picks the
// next state from the results. STATE_SEARCH finds nothing by itself; it sends a notice at
// intervals and waits to be given work.
constexpr int32_t ANIMAL_CLASS = 1;
// The salvage store slot of each carried kind 0 to 3.
constexpr int32_t STORE_SLOT[4] = {4, 1, 0, 3};
}  // namespace

VORSK_Action_Herd::VORSK_Action_Herd(KVO_Static_Object* h, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(h) {
  type = VORSK_ACTION_HERD;
  task = t;
  // A target_x of -1 means that no point is stored; update_return tests for it before it sends the
  // herder back to a point.
  target_x = target_y = target_z = -1.0f;
  set_target(target_object);
  set_standing_order(owner, ORDER_HERD, ACTIVITY_HERD);
}

VORSK_Action_Herd::VORSK_Action_Herd(KVO_Static_Object* h, KVO_Task* t, float x, float y, float z) : KVO_Action(h) {
  type = VORSK_ACTION_HERD;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
  set_standing_order(owner, ORDER_HERD, ACTIVITY_HERD);
}

VORSK_Action_Herd::VORSK_Action_Herd(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_HERD;
  set_standing_order(owner, ORDER_HERD, ACTIVITY_HERD);
}

VORSK_Action_Herd::~VORSK_Action_Herd() {
  // While the world is being torn down, or without an owner, neither the load nor the notice may
  // be handled, since both go through the owner.
  if (world_torn_down(*this) || !owner) return;
  load_rule(true);
  notify_owner(506, ACTIVITY_HERD, 0, 0);
}

// ---- small answers ---------------------------------------------------------------------------------

bool VORSK_Action_Herd::carries() const { return owner->resource_amount > 0; }

bool VORSK_Action_Herd::endless(const KVO_Static_Object* o) const {
  const int32_t id = prototype_of(o);
  // These prototypes stay valid targets with nothing left in them, so the checks for an empty
  // target let them pass.
  return id == 45 || id == 50 || id == 199;
}

void VORSK_Action_Herd::load_rule(bool leaving) {
  // A load survives a change of work only if the target gives the same kind, or is salvage with at
  // least 1 of that kind in store. Carried kind 2, for example, looks at slot 0 and kind 0 at slot
  // 4. When the action is leaving, no target is considered and the load is dropped, except for
  // CAPTIVE_KIND, which is left alone in both cases.
  if (!carries() || owner->resource_type == CAPTIVE_KIND) return;
  const int16_t kind = owner->resource_type;
  bool keep = false;
  if (!leaving && target) {
    if (target->resource_type == kind) keep = true;
    auto* held = dynamic_cast<VORSK_Combat_Object*>(target);
    // The range test on kind has to come before the table lookup, because STORE_SLOT has entries
    // for 0 to 3 only and an empty load is marked with kind -1.
    if (held && target->resource_type == SALVAGE_KIND && kind >= 0 && kind < 4 &&
        held->salvage[size_t(STORE_SLOT[kind])] >= 1)
      keep = true;
  }
  if (!keep) owner->set_resource(-1, 0);
}

bool VORSK_Action_Herd::is_own_drop_site(KVO_Static_Object* o) const {
  // The answer depends on the kind being carried, so callers pair it with carries().
  return o && o->owner == owner->owner && takes_carried_kind(int16_t(prototype_of(o)), owner->resource_type);
}

KVO_Sprite* VORSK_Action_Herd::carry_graphic() const {
  // Null means that there is no special carrying graphic to show; moving_graphic and idle_graphic
  // then fall back to the walking and standing ones.
  if (class_of(owner) != 58 || !carries()) return nullptr;
  KVO_Game_World* w = world();
  if (!w) return nullptr;
  return table_entry(w->sprites, prototype_of(owner) == 592 ? CARRY_GRAPHIC_592 : CARRY_GRAPHIC);
}

KVO_Sprite* VORSK_Action_Herd::moving_graphic() const {
  if (class_of(owner) == 58 && carries()) {
    KVO_Sprite* g = carry_graphic();
    return g ? g : walking_graphic_of(owner);
  }
  return task && task->moving_sprite ? task->moving_sprite : walking_graphic_of(owner);
}

KVO_Sprite* VORSK_Action_Herd::idle_graphic() const {
  KVO_Sprite* g = carry_graphic();
  return g ? g : standing_graphic_of(owner);
}

KVO_Static_Object* VORSK_Action_Herd::nearest_drop_site() {
  return nearest_own_of(*this, PROTOTYPE_COMMAND_CENTRE, drop_site_for_kind(owner->resource_type), true);
}

// A computer player's action finishes, so that its next update returns ACTION_DONE, while another
// player's unit stays in the action and waits for orders.
void VORSK_Action_Herd::end_or_wait() { set_state(owner_is_computer(*this) ? STATE_DONE : STATE_WAIT); }

VORSK_Action_Herd::Exchange VORSK_Action_Herd::exchange(float a, float m, float capacity, float load) {
  // Both the gain and the capacity are scaled by m, so the surplus is divided by m again to find
  // what stays in the target. With a 4, m 1.5, capacity 10 and load 12, k is 15 and j is 18: the
  // surplus of 3 leaves 2 taken and 3 gained, and the load ends at exactly 15. m must not be 0;
  // take_food sees to that.
  const float k = m * capacity, j = a * m + load;
  if (j > k) return {a - (j - k) / m, a * m - (j - k)};
  return {a, a * m};
}

// ---- the operations --------------------------------------------------------------------------------

void VORSK_Action_Herd::first_in_stack(int fresh) {
  load_rule(false);
  if (fresh == 1 && target) {
    if (is_own_drop_site(target) && carries()) {
      set_target2(target);
      set_target(nullptr);
      set_state(STATE_RETURN);
    } else {
      set_state(STATE_GOTO);
    }
    return;
  }
  set_state(STATE_SEARCH);
}

int VORSK_Action_Herd::stop() {
  set_state(STATE_WAIT);
  return 1;
}

int VORSK_Action_Herd::move_to(KVO_Static_Object* o, float x, float y, float z) {
  if (o && is_own_drop_site(o) && carries()) {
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
  // This state differs from STATE_MOVE only at the end of the walk: the herder goes through
  // end_or_wait instead of looking for work.
  set_state(STATE_MOVE_NO_SEARCH);
  return 1;
}

int VORSK_Action_Herd::work(KVO_Static_Object* o, float x, float y, float z) {
  if (!o) {
    target_x = x;
    target_y = y;
    target_z = z;
    set_state(STATE_MOVE_NO_SEARCH);
    return 1;
  }
  // Repeating the order for the target already being worked changes nothing, so the walk or the
  // work is not restarted.
  if (o == target && (state == STATE_GOTO || state == STATE_WORK || state == STATE_WORK2)) return 1;
  if (is_own_drop_site(o) && carries()) {
    timer = 0;
    set_target(nullptr);
    set_target2(o);
    set_state(STATE_RETURN);
    return 1;
  }
  set_target(o);
  set_target2(nullptr);
  // The load rule compares the load with the target, so the new target has to be set first.
  load_rule(false);
  set_state(STATE_GOTO);
  return 1;
}

void VORSK_Action_Herd::set_state(uint8_t s) {
  state = s;
  // The walk of the previous state is removed before a new one can be pushed below.
  if (sub_stack) sub_stack->clear();
  const float range = task ? task->work_range : 0;
  switch (s) {
    case STATE_DONE:
    case STATE_FAILED:
    case STATE_INVALIDATED:
      timer = 0;
      owner->set_sprite(idle_graphic());
      break;
    case STATE_WAIT:
      timer = 0;
      owner->set_sprite(idle_graphic());
      set_target(nullptr);
      set_target2(nullptr);
      target_x = target_y = target_z = -1.0f;
      break;
    case STATE_SEARCH:
      // Counts up to 0 in STATE_SEARCH, so the first notice goes out after about ten seconds and
      // not on entry.
      timer = -10.0f;
      owner->set_sprite(idle_graphic());
      break;
    case STATE_GOTO:
      timer = 0;
      // A target that is missing, inside something or out of reach for the walk turns this entry
      // into STATE_FAILED.
      if (!target || is_inside(target) || !push_move_to_target(*this, range, moving_graphic(), 0)) set_state(STATE_FAILED);
      break;
    case STATE_WORK:
      timer = 0;
      owner->set_sprite(moving_graphic());
      break;
    case STATE_WORK2:
      timer = 0;
      // take_food adds to the current load and gives the sum the target's kind, so a load that
      // does not fit the target has to be dropped before the work starts.
      load_rule(false);
      owner->set_sprite(task ? task->working_sprite : nullptr);
      if (task) play_task_sound(*this, task->working_sound);
      break;
    case STATE_RETURN:
      if (carries()) {
        // Looked up on each entry, including the one that update_return makes after an interrupted
        // walk, so a site that is gone gets replaced. Without a site the herder keeps its load and
        // waits.
        set_target2(nearest_drop_site());
        if (!target2) {
          notify_owner(NOTICE_NO_DROP_SITE, ACTIVITY_HERD, 0, 0);
          return set_state(STATE_WAIT);
        }
        if (!push_move_to_object(*this, target2, range, moving_graphic(), 0)) set_state(STATE_WAIT);
      } else {
        // With nothing to deliver, a used-up target is forgotten before the search, while one that
        // still has food stays set.
        if (target && target->resource_amount <= 0 && !endless(target)) set_target(nullptr);
        set_state(STATE_SEARCH);
      }
      break;
    case STATE_MOVE:
    case STATE_MOVE_NO_SEARCH:
      timer = 0;
      push_move_to_point(*this, range, moving_graphic(), 0);
      break;
    case STATE_CLAIM: timer = 2.0f; break;
    default: break;
  }
}

// ---- claiming, taking and delivering ---------------------------------------------------------------

bool VORSK_Action_Herd::guarded(KVO_Static_Object* animal) const {
  KVO_Game_World* w = world();
  KVO_Player* keeper = animal->owner;
  if (!w || !w->map || !keeper || keeper->player_number == 0) return false;
  // The square around the animal is as wide as the herder's own line of sight, clipped to the map.
  // With a sight of 3 and an animal at 1, 10 it covers x 0 to 4 and y 7 to 13. One living object
  // of the keeper with type code 70 that is not an animal, on a tile the keeper has at visibility
  // 15, is enough to guard it. Animals without an owner, or of player 0, are not guarded.
  const int32_t r = int32_t(owner->master ? owner->master->line_of_sight : 0);
  const int32_t cx = int32_t(animal->x), cy = int32_t(animal->y);
  for (int32_t ty = std::max(0, cy - r); ty <= std::min(w->map->height - 1, cy + r); ++ty)
    for (int32_t tx = std::max(0, cx - r); tx <= std::min(w->map->width - 1, cx + r); ++tx) {
      if (object_visibility(keeper, tx, ty) != 15) continue;
      KVO_Tile* tile = w->map->get_tile(tx, ty);
      for (int32_t k = 0; tile && k < tile->object_count; ++k) {
        KVO_Static_Object* o = tile->objects[k];
        if (o && o->owner == keeper && o->type_code == 70 && class_of(o) != ANIMAL_CLASS &&
            o->state == KVO_Static_Object::STATE_ALIVE)
          return true;
      }
    }
  return false;
}

void VORSK_Action_Herd::claim_animals() {
  KVO_Game_World* w = world();
  KVO_Player* mine = owner->owner;
  if (!w || !w->map || !mine) return;
  const int32_t r = int32_t(owner->master ? owner->master->line_of_sight : 0);
  const int32_t cx = int32_t(owner->x), cy = int32_t(owner->y);
  // Animals are collected first and change owner after the scan, so no tile's object list is being
  // walked while change_owner runs.
  std::vector<KVO_Static_Object*> found;
  for (int32_t ty = std::max(0, cy - r); ty <= std::min(w->map->height - 1, cy + r); ++ty)
    for (int32_t tx = std::max(0, cx - r); tx <= std::min(w->map->width - 1, cx + r); ++tx) {
      if (object_visibility(mine, tx, ty) != 15) continue;
      KVO_Tile* tile = w->map->get_tile(tx, ty);
      for (int32_t k = 0; tile && k < tile->object_count; ++k) {
        KVO_Static_Object* o = tile->objects[k];
        if (o && class_of(o) == ANIMAL_CLASS && o->owner != mine && o->state == KVO_Static_Object::STATE_ALIVE)
          found.push_back(o);
      }
    }
  for (KVO_Static_Object* animal : found) {
    if (guarded(animal)) continue;
    animal->change_owner(mine);
    // The owner is read again because the change may not have taken effect. Only a computer
    // player's animals are then sent to a drop site.
    if (animal->owner != mine || !mine->is_computer_player()) continue;
    // A site found for one animal stays in target2 and serves the following ones.
    if (!target2) set_target2(nearest_drop_site());
    if (target2) animal->move_to(target2, target2->x, target2->y, target2->z);
  }
}

void VORSK_Action_Herd::take_food() {
  // A step of 0.1 at rate 2 with work value 5 takes 1 unit. Without a task the work value is 0 and
  // nothing is taken, unless instant work is on, which takes the whole units at once.
  float a = instant_work_on() ? std::trunc(target->resource_amount)
                              : action_step_seconds(*this) * master_work_rate(owner) * (task ? task->work_value_1 : 0);
  if (a > target->resource_amount) a = target->resource_amount;
  float m = 1.0f;
  if (task && task->resource_multiplier >= 0) m = owner_attribute(*this, task->resource_multiplier);
  // A factor of 0 or less counts as 1, since exchange divides by it.
  if (m <= 0) m = 1.0f;
  const float capacity = owner->master ? float(owner->master->carry_capacity) : 0;
  const Exchange e = exchange(a, m, capacity, owner->resource_amount);
  // The target loses the unscaled amount while the load grows by the scaled one, so the two differ
  // whenever m is not 1.
  target->resource_amount -= e.taken;
  const float load = owner->resource_amount + e.gained;
  owner->set_resource(target->resource_type, load);
  if (target->resource_amount <= 0) target->clear_hit_points();
  const bool more = target->resource_amount > 0 || endless(target);
  // Within half a unit of the scaled capacity counts as full. With capacity 10 and m 1.5 the limit
  // is 15, so a load of 14.6 goes home and 14.4 keeps the herder working, provided the target has
  // more to give.
  if (!(std::fabs(load - m * capacity) >= 0.5f && more)) set_state(STATE_RETURN);
}

void VORSK_Action_Herd::update_return() {
  const Return_Step step = return_walk_step(*this, timer, target2);
  if (step == Return_Step::busy) return;
  // An interrupted walk enters the state again, which chooses a drop site and pushes a new walk.
  if (step != Return_Step::arrived) return set_state(STATE_RETURN);
  if (task) play_task_sound(*this, task->finishing_sound);
  // The player is credited in whole units, so a load of 14.6 counts as 15.
  const float load = std::round(owner->resource_amount);
  if (owner->owner && owner->resource_type >= 0) {
    owner->owner->add_attribute(owner->resource_type, load, 1);
    notify_ai_gathered(owner->owner, owner->id, owner->resource_type, int32_t(load));
  }
  // The load is cleared only after the credit, because the kind is still needed for it.
  owner->set_resource(-1, 0);
  if (target) {
    set_target2(nullptr);
    set_state(STATE_GOTO);
  } else if (target_x != -1.0f && task && task->search_again) {
    set_state(STATE_MOVE);
  } else {
    end_or_wait();
  }
}

uint8_t VORSK_Action_Herd::update() {
  if (!owner) return ACTION_FAILED;
  action_prologue(*this);
  // A target that is inside something can't be worked on, so it is dropped before the states look
  // at it.
  if (target && is_inside(target)) set_target(nullptr);
  const bool needs_target = state == STATE_WORK || state == STATE_WORK2 || state == STATE_CLAIM;
  // STATE_WORK and STATE_WORK2 use the target without testing it, so this check has to stay ahead
  // of the switch. A herder with a load delivers it first.
  if (needs_target && !target) {
    set_state(carries() ? STATE_RETURN : STATE_SEARCH);
    return ACTION_RUNNING;
  }
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_SEARCH:
      if (timer < 0) {
        timer += action_step_seconds(*this);
        if (timer > 0) {
          // Setting the timer back repeats the notice about every ten seconds for as long as the
          // search lasts.
          timer = -10.0f;
          notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_HERD, task ? task->target_class : 0, 0);
        }
      }
      return ACTION_RUNNING;
    case STATE_GOTO: {
      // Another player's target is given up when it is away from the stored position and on a tile
      // the owner's player does not have at visibility 15. A target of the owner's own player is
      // followed without this test.
      if (target && target->owner != owner->owner && (target->x != target_x || target->y != target_y) &&
          object_visibility(owner->owner, int32_t(target->x), int32_t(target->y)) != 15) {
        set_target(nullptr);
        set_state(STATE_GOTO);
        return ACTION_RUNNING;
      }
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE) set_state(STATE_WORK);
      else if (r == ACTION_FAILED) set_state(owner_is_computer(*this) ? STATE_FAILED : STATE_SEARCH);
      else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
        set_target(nullptr);
        set_state(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_WORK:
      if (owner_turns_to(*this, target)) {
        // The target may have been emptied during the walk, so it is checked again before
        // claiming.
        if (target->resource_amount <= 0 && !endless(target)) {
          set_target(nullptr);
          set_state(STATE_SEARCH);
        } else {
          set_state(STATE_CLAIM);
        }
      }
      return ACTION_RUNNING;
    case STATE_CLAIM:
      claim_animals();
      // Claiming can fail, for instance on a guarded animal. The state then stays as it is and the
      // next update tries again.
      if (target && target->owner == owner->owner) set_state(STATE_WORK2);
      return ACTION_RUNNING;
    case STATE_WORK2:
      // Ownership can change during the work, and the target then has to be claimed anew before
      // more food is taken.
      if (target->owner != owner->owner) set_state(STATE_CLAIM);
      else if (std::fabs(target->x - owner->x) > 1.0f + (target->master ? target->master->x_radius : 0) +
                                                       (owner->master ? owner->master->x_radius : 0) ||
               std::fabs(target->y - owner->y) > 1.0f + (target->master ? target->master->y_radius : 0) +
                                                       (owner->master ? owner->master->y_radius : 0))
        set_state(STATE_GOTO);
      else
        take_food();
      return ACTION_RUNNING;
    case STATE_RETURN: update_return(); return ACTION_RUNNING;
    case STATE_MOVE:
    case STATE_MOVE_NO_SEARCH: {
      const uint8_t r = walk_result(*this);
      if (r == ACTION_DONE || r == ACTION_SUB_TARGET_LOST) {
        if (state == STATE_MOVE) set_state(STATE_SEARCH);
        else end_or_wait();
      } else if (r == ACTION_FAILED) {
        set_state(owner_is_computer(*this) ? STATE_FAILED : STATE_SEARCH);
      } else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        // Entering the same state again pushes a new walk to the point.
        set_state(state);
      }
      return ACTION_RUNNING;
    }
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_HERD, 0, 0);
      // This moves on to STATE_DONE or STATE_WAIT, so the failure is reported once and not at each
      // update.
      end_or_wait();
      return ACTION_FAILED;
    default: return ACTION_RUNNING;
  }
}
