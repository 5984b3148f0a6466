// The gather action's cycle and its arithmetic, and the generate-resource action.
//
// A used-up resource dies: its hit points are cleared, so its own update takes it through
// dying to its dead form or off the map; left alive it would stay drawn with nothing in it.
#include "units/actions/kvo_action_gather.h"

#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"
#include "units/actions/vorsk_action.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_player.h"

namespace {

// Runs a worker's gathering cycle as a state machine, and a simpler producer that makes a resource
// in place. In the gather action, update() decides when a state ends, while set_state() does the
// work of entering one: it pushes the walk, changes the sprite or asks the unit AI, and may go
// straight on to another state. The resource is held in target and the drop site in target2, and
// update() checks both before using them. A negative timer is a delay that counts up to zero. The
// load itself sits on the owner, in resource_amount, until deliver() credits it to the player.
constexpr int32_t FIELD_CLASS = 7;
constexpr int16_t FIELD_PROTOTYPE = 50;
KVO_Sprite* standing_of(const KVO_Static_Object* o) { return o && o->master ? o->master->get_standing_sprite() : nullptr; }
bool is_computer(const KVO_Static_Object* o) { return o && o->owner && o->owner->is_computer_player(); }
float step_seconds(const KVO_Action& a) {
  KVO_Game_World* w = a.world();
  return w ? w->get_step_seconds() : 0;
}
float owner_work_rate(const KVO_Static_Object* o) {
  auto* am = o ? dynamic_cast<const KVO_Master_Action_Object*>(o->master) : nullptr;
  return am ? am->work_rate : 0;
}

}  // namespace

// ---- construction and record ---------------------------------------------------------------------

KVO_Action_Gather::KVO_Action_Gather(KVO_Static_Object* o, KVO_Task* t, KVO_Static_Object* target_object)
    : KVO_Action(o) {
  type = ACTION_GATHER;
  task = t;
  take_target(target_object);
}

KVO_Action_Gather::KVO_Action_Gather(KVO_Static_Object* o, KVO_Task* t, float x, float y, float z) : KVO_Action(o) {
  type = ACTION_GATHER;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

// The fields must be read in the order and widths that save() writes. has_worked is not in the
// record, so it is derived from the loaded state.
KVO_Action_Gather::KVO_Action_Gather(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = ACTION_GATHER;
  target_class = in.i32();
  load_moves = in.u8();
  moves_done = in.u8();
  move_interval = in.f32();
  move_clock = in.f32();
  spot_x = in.u8();
  spot_y = in.u8();
  rebuild_x = in.f32();
  rebuild_y = in.f32();
  has_worked = (state == STATE_WORK2 || state == STATE_RETURN) ? 1 : 0;
}

void KVO_Action_Gather::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(target_class);
  out.u8(load_moves);
  out.u8(moves_done);
  out.f32(move_interval);
  out.f32(move_clock);
  out.u8(spot_x);
  out.u8(spot_y);
  out.f32(rebuild_x);
  out.f32(rebuild_y);
}

// Starts from a plan of one spot and no rebuild place, so nothing carries over from an earlier
// field. With a null object the target point is left to the caller.
void KVO_Action_Gather::take_target(KVO_Static_Object* o) {
  set_target(o);
  target_class = o && o->master ? o->master->unit_class : -1;
  load_moves = 1;
  rebuild_x = rebuild_y = -1.0f;
  if (!o) return;
  target_x = o->x;
  target_y = o->y;
  target_z = o->z;
  // The place is copied because the rebuild happens after the field object has been let go.
  if (o->master && o->master->id == 50) {
    rebuild_x = o->x;
    rebuild_y = o->y;
  }
  // A field load is split over four spots, each worked for a quarter of the filling time. With
  // capacity 10, multiplier 2 and a rate of 0.5, that is 2 * 10 / 0.5 * 0.25 = 10 seconds a spot.
  // A rate of zero gives interval 0 rather than a division by zero.
  if (target_class == FIELD_CLASS && task) {
    load_moves = 4;
    const float rate = owner_work_rate(owner) * task->work_value_1;
    move_interval = rate > 0 ? yield_multiplier() * capacity() / rate * 0.25f : 0;
    move_clock = 0;
  }
}

// ---- small answers -------------------------------------------------------------------------------

float KVO_Action_Gather::yield_multiplier() const {
  if (!task || task->resource_multiplier < 0 || !owner || !owner->owner) return 1.0f;
  const float l = owner->owner->attribute(task->resource_multiplier);
  // The result is above zero in every case, which exchange() relies on when it divides by it.
  return l > 0 ? l : 1.0f;
}

float KVO_Action_Gather::capacity() const { return owner && owner->master ? float(owner->master->carry_capacity) : 0; }

bool KVO_Action_Gather::carries() const { return owner && owner->resource_amount > 0; }

bool KVO_Action_Gather::is_drop_site(KVO_Static_Object* o) const {
  auto* am = owner ? dynamic_cast<const KVO_Master_Action_Object*>(owner->master) : nullptr;
  if (!o || !o->master || !am || o->owner != owner->owner) return false;
  return o->master->id == am->drop_site_1 || o->master->id == am->drop_site_2;
}

KVO_Static_Object* KVO_Action_Gather::nearest_drop_site() const {
  auto* am = owner ? dynamic_cast<const KVO_Master_Action_Object*>(owner->master) : nullptr;
  if (!am || !owner->owner || !owner->owner->objects) return nullptr;
  // One the worker can walk to first; failing that, the nearest at all.
  const KVO_Object_List& list = *owner->owner->objects;
  if (KVO_Static_Object* o = list.find_nearest_reachable(am->drop_site_1, am->drop_site_2, owner->x, owner->y, 1,
                                                         KVO_Static_Object::STATE_ALIVE, owner))
    return o;
  return list.find_nearest_reachable(am->drop_site_1, am->drop_site_2, owner->x, owner->y, 1,
                                     KVO_Static_Object::STATE_ALIVE, nullptr);
}

KVO_Sprite* KVO_Action_Gather::walk_graphic() const {
  // The carrying sprite is used only while the load is of this task's resource; a load of another
  // type walks with the plain moving sprite.
  if (task && task->carrying_sprite && carries() && owner->resource_type == task->resource_type)
    return task->carrying_sprite;
  return task ? task->moving_sprite : nullptr;
}

// The overflow is measured in multiplied units, so it is divided by l before it is given back to
// the resource. With g 4, l 2, capacity 10 and 5 carried, the sum is 13, which is 3 too many: the
// target loses 4 - 3 / 2 = 2.5 and the worker gains 8 - 3 = 5, ending exactly full.
KVO_Action_Gather::Exchange KVO_Action_Gather::exchange(float g, float l, float o, float carried) {
  const float m = g * l + carried;
  if (m > o) return {g - (m - o) / l, g * l - (m - o)};
  return {g, g * l};
}

// ---- the operations ------------------------------------------------------------------------------

void KVO_Action_Gather::first_in_stack(int fresh) {
  if (!owner) return;
  // This comes before the carries() test below, so that test sees the owner's resource after the
  // switch to the task's type.
  if (task && task->resource_type != owner->resource_type) owner->set_resource(task->resource_type, 0);
  if (target && target_class == FIELD_CLASS && target->hold_count > 1) {
    set_target(nullptr);
    set_state(STATE_MOVE);
    return;
  }
  if (!fresh || !target) {
    set_state(STATE_SEARCH);
    return;
  }
  // An order on a drop site while loaded means deliver first. The site moves to target2, and the
  // point of -1 later tells update() that there is no resource place to go back to.
  if (is_drop_site(target) && carries()) {
    set_target2(target);
    set_target(nullptr);
    target_x = target_y = target_z = -1.0f;
    set_state(STATE_RETURN);
    return;
  }
  set_state(STATE_GOTO);
}

// update() has no case for STATE_WAIT, so the action keeps running but does nothing until a new
// order changes its state.
int KVO_Action_Gather::stop() {
  set_state(STATE_WAIT);
  return 1;
}

int KVO_Action_Gather::move_to(KVO_Static_Object* o, float x, float y, float z) {
  if (o && is_drop_site(o) && carries()) {
    // A repeated order to the same site leaves the walk alone; entering the state again would
    // clear the sub-action and start it over.
    if (!(o == target2 && state == STATE_RETURN)) {
      set_target2(o);
      set_state(STATE_RETURN);
    }
    return 1;
  }
  // For anything but a usable drop site only the point counts, and arriving there does not start a
  // search.
  set_target(nullptr);
  target_x = x;
  target_y = y;
  target_z = z;
  set_state(STATE_MOVE_NO_SEARCH);
  return 1;
}

int KVO_Action_Gather::work(KVO_Static_Object* o, float x, float y, float z) {
  // A new order forgets earlier work, so a later wait for a target does not lead to a field
  // rebuild.
  has_worked = 0;
  if (!o) {
    target_x = x;
    target_y = y;
    target_z = z;
    set_state(STATE_MOVE_NO_SEARCH);
    return 1;
  }
  // Repeating the current target keeps the spot count and clock, which take_target() would set up
  // afresh.
  if (o == target && (state == STATE_GOTO || state == STATE_WORK || state == STATE_WORK2 || state == STATE_MOVE ||
                      state == STATE_MOVE_NO_SEARCH))
    return 1;
  if (is_drop_site(o) && carries()) {
    set_target2(o);
    set_state(STATE_RETURN);
    return 1;
  }
  // This has to precede STATE_GOTO, whose entry reads the target and the number of spots.
  take_target(o);
  set_target2(nullptr);
  set_state(STATE_GOTO);
  return 1;
}

// A computer player that has transports waits for one when the way to the resource or the drop
// site leads into another pathing zone: its workers cannot walk there.
bool KVO_Action_Gather::must_cross_to(const KVO_Static_Object* o) const {
  KVO_Player* p = owner ? owner->owner : nullptr;
  if (!o || !p || !p->is_computer_player() || (p->class_counts[59] <= 0 && p->class_counts[17] <= 0)) return false;
  // Objects of classes 23 to 25 never cause a wait, whichever zone they are in.
  if (o->master && o->master->unit_class >= 23 && o->master->unit_class <= 25) return false;
  return owner->get_zone(o->x, o->y) != owner->get_current_zone();
}

void KVO_Action_Gather::goto_target() {
  if (!target) {
    set_state(STATE_FAILED);
    return;
  }
  target_x = target->x;
  target_y = target->y;
  target_z = target->z;
  if (must_cross_to(target)) {
    set_state(STATE_WAIT_TRANSPORT);
    return;
  }
  float gx = target->x, gy = target->y;
  bool to_object = load_moves == 1 || kvo_object_host().instant_work;
  if (!to_object && target->master) {
    // A new spot of the field, other than the last one.
    const float rx = target->master->x_radius, ry = target->master->y_radius;
    // Spots are compared as whole map units. For a field at x 20 with radius 1.5, a random value
    // of 0 gives 18.5, which is spot 18, and 32767 gives 21.5, which is spot 21. A difference on
    // either axis is enough. After ten tries the last point is taken even if it repeats the old
    // spot.
    for (int i = 0; i < 10; ++i) {
      gx = target->x - rx + float(skarn_rand()) * 2 * rx / 32767;
      gy = target->y - ry + float(skarn_rand()) * 2 * ry / 32767;
      if (uint8_t(gx) != spot_x || uint8_t(gy) != spot_y) break;
    }
    spot_x = uint8_t(gx);
    spot_y = uint8_t(gy);
  }
  const float range = task ? task->work_range : 0;
  auto* move = to_object ? new KVO_Action_Move(owner, target, range, walk_graphic())
                         : new KVO_Action_Move(owner, gx, gy, target->z, range, walk_graphic());
  push_sub_action(move, 0);
}

void KVO_Action_Gather::walk_to_point() {
  push_sub_action(new KVO_Action_Move(owner, target_x, target_y, target_z, task ? task->work_range : 0,
                                      walk_graphic()),
                  0);
}

void KVO_Action_Gather::set_state(uint8_t s) {
  // A drop site that has left the world (a foundation given up, say) is no longer held.
  if (target2 && get_target2() != target2) set_target2(nullptr);
  // A change of state drops the old walk. The two boarding states are the exception, because they
  // run the enter sub-action that is already on the stack.
  if (s != STATE_BOARD && s != STATE_BOARD_HOME && sub_stack) sub_stack->clear();
  state = s;
  switch (s) {
    case STATE_DONE: case STATE_FAILED: case STATE_INVALIDATED:
      timer = 0;
      if (KVO_Sprite* g = standing_of(owner)) owner->set_sprite(g);
      break;
    case STATE_WAIT:
      timer = 0;
      if (KVO_Sprite* g = standing_of(owner)) owner->set_sprite(g);
      set_target(nullptr);
      set_target2(nullptr);
      target_x = target_y = target_z = -1.0f;
      break;
    case STATE_SEARCH:
    case STATE_WAIT_TARGET: {
      // The search is told where to start from: the drop site in use, else the nearest one. It
      // gets 0 if the worker's kind has a drop site but none was found, and -1 if it has none at
      // all.
      int32_t from = target2 ? target2->id : -1;
      if (!target2) {
        auto* am = dynamic_cast<const KVO_Master_Action_Object*>(owner->master);
        if (am && am->drop_site_1 >= 0) {
          KVO_Static_Object* d = nearest_drop_site();
          from = d ? d->id : 0;
        }
      }
      notify_owner(514, ACTIVITY_GATHER, target_class, from);
      // STATE_SEARCH asks again after ten seconds, while STATE_WAIT_TARGET gives up after one.
      timer = s == STATE_SEARCH ? -10.0f : -1.0f;
      break;
    }
    case STATE_GOTO:
      timer = 0;
      goto_target();
      break;
    case STATE_WORK:
      // Another player's field is taken over while it still holds something; an empty one ends the
      // action instead.
      if (target && target_class == FIELD_CLASS && target->owner != owner->owner) {
        if (target->resource_amount > 0) target->change_owner(owner->owner);
        else state = STATE_DONE;
      }
      timer = 0;
      if (task && task->working_sprite) owner->set_sprite(task->working_sprite);
      break;
    case STATE_WORK2:
      has_worked = 1;
      timer = 0;
      if (task && task->resource_type != owner->resource_type) owner->set_resource(task->resource_type, 0);
      if (task && task->working_sprite) owner->set_sprite(task->working_sprite);
      break;
    case STATE_RETURN:
      // The next load starts again from the first spot of the field.
      moves_done = 0;
      if (carries()) {
        if (!target2) set_target2(nearest_drop_site());
        // With no drop site the load stays on the worker. The failure is reported and ended by the
        // next update().
        if (!target2) {
          notify_owner(515, ACTIVITY_GATHER, 0, 0);
          set_state(STATE_FAILED);
          return;
        }
        if (must_cross_to(target2)) {
          set_state(STATE_WAIT_TRANSPORT_HOME);
          return;
        }
        push_sub_action(new KVO_Action_Move(owner, target2, task ? task->work_range : 0, walk_graphic()), 0);
      } else if (target && target->resource_amount <= 0 && !may_work_empty()) {
        set_target(nullptr);
        set_state(STATE_SEARCH);
      }
      break;
    case STATE_MOVE: case STATE_MOVE_NO_SEARCH: case STATE_REBUILD:
      timer = 0;
      walk_to_point();
      break;
    case STATE_WAIT_TRANSPORT: case STATE_WAIT_TRANSPORT_HOME:
      if (KVO_Sprite* g = standing_of(owner)) owner->set_sprite(g);
      break;
    default: break;
  }
}

// ---- the step ------------------------------------------------------------------------------------

void KVO_Action_Gather::next_target_rule() {
  const int16_t mid = owner && owner->master ? owner->master->id : -1;
  // These workers ask once and then fall back to rebuilding or waiting, where the others keep on
  // searching.
  if ((mid == 13 && target_class == FIELD_CLASS) || mid == 214 || mid == 259) set_state(STATE_WAIT_TARGET);
  else set_state(STATE_SEARCH);
}

bool KVO_Action_Gather::may_work_empty() const {
  return target && target->master && owner && owner->is_listed_gather_target(target->master->id);
}

void KVO_Action_Gather::release_used_up() {
  // The state test leaves alone a resource that is already past state 2, and the empty-work test
  // keeps listed targets alive at zero. Types from 30 up are left as they are.
  if (!target || target->resource_amount > 0 || may_work_empty() || target->state > 2 || !target->master ||
      target->master->type_code >= 30)
    return;
  target->clear_hit_points();
}

void KVO_Action_Gather::end_quietly(bool failed) {
  // A computer player's action finishes, whereas any other player's worker keeps the action and
  // stands idle in it.
  if (is_computer(owner)) set_state(failed ? STATE_FAILED : STATE_DONE);
  else set_state(STATE_WAIT);
}

// The caller must have checked that target is not null.
void KVO_Action_Gather::work_step() {
  if (load_moves > 1 && !kvo_object_host().instant_work) {
    move_clock += step_seconds(*this);
    // With four spots the worker moves on three times, at counts 0, 1 and 2, and then stays on the
    // last spot until it is full or the field is empty. The move goes through STATE_GOTO, so the
    // worker walks and turns again before it works.
    if (move_clock >= move_interval && moves_done + 1 < load_moves) {
      ++moves_done;
      move_clock = 0;
      set_state(STATE_GOTO);
      return;
    }
  }
  const float rate = owner_work_rate(owner) * (task ? task->work_value_1 : 0);
  float g = kvo_object_host().instant_work ? target->resource_amount : step_seconds(*this) * rate;
  // The step may not take more than the resource holds, or its amount would fall below zero.
  g = std::min(g, target->resource_amount);
  const float l = yield_multiplier(), o = capacity();
  const Exchange e = exchange(g, l, o, owner->resource_amount);
  target->resource_amount -= e.taken;
  owner->resource_amount += e.gained;
  // A remainder under 0.1 goes to the worker at once, so the resource reaches exactly 0 and counts
  // as used up. With 0.05 left, the worker gains 0.06.
  if (target->resource_amount > 0 && target->resource_amount < 0.1f) {
    owner->resource_amount += target->resource_amount + 0.01f;
    target->resource_amount = 0;
  }
  const float missing = o - owner->resource_amount;
  // The same is done for the last bit of room: a worker at 9.95 of 10 is set to 10 and the
  // resource loses 0.05.
  if (missing > 0 && missing < 0.1f && target->resource_amount >= missing) {
    owner->resource_amount = o;
    target->resource_amount -= missing;
  }
  release_used_up();
  if (!(o - owner->resource_amount > 0.1f && (target->resource_amount > 0 || may_work_empty())))
    set_state(STATE_RETURN);
}

void KVO_Action_Gather::deliver() {
  KVO_Player* p = owner->owner;
  if (p) {
    // The task can name another attribute to credit than the resource carried; a negative value
    // means it does not.
    const int16_t kind = task && task->resource_value_3 >= 0 ? task->resource_value_3 : owner->resource_type;
    if (kind >= 0) {
      p->add_attribute(kind, owner->resource_amount, 1);
      // A computer player counts each gatherer's deliveries: a gatherer that never completes
      // its quota is never moved to a resource the town is short of.
      const int32_t told = kind == 15 || kind == 16 || kind == 17 ? 0 : kind;
      // The amount told to the AI is cut to a whole number, so 9.9 is reported as 9, while the
      // player is credited in full.
      notify_ai_gathered(p, owner->id, told, int32_t(owner->resource_amount));
    }
  }
  // The load is cleared even if there was no player or resource type to credit, which lets the
  // cycle go on.
  owner->resource_amount = 0;
}

uint8_t KVO_Action_Gather::update() {
  if (!owner) return ACTION_FAILED;
  if (target2 && get_target2() != target2) set_target2(nullptr);
  if (target && get_target() != target) set_target(nullptr);
  if (target && target->state > 2) {
    // Losing the target this way also cancels its rebuild place, so rebuild_field() will return
    // null.
    if (target->master && target->master->id == 50) rebuild_x = -1.0f;
    set_target(nullptr);
  }
  const float dt = step_seconds(*this);
  auto run_sub = [this]() -> uint8_t {
    // An empty sub-stack counts as arrived, so a state with no walk to run moves on at once.
    return sub_stack && sub_stack->has_actions() ? sub_stack->update() : uint8_t(ACTION_DONE);
  };
  switch (state) {
    case STATE_DONE: return ACTION_DONE;
    case STATE_SEARCH:
      timer += dt;
      if (timer > 0) set_state(STATE_SEARCH);
      break;
    case STATE_GOTO:
      if (!target) {
        if (carries()) set_state(STATE_RETURN);
        else next_target_rule();
        break;
      }
      if (timer >= 0) {
        const uint8_t r = run_sub();
        if (r == ACTION_DONE) {
          set_state(STATE_WORK);
        } else if (r == ACTION_FAILED) {
          // When no way is found a computer player's action fails at once. Other workers pause for
          // three seconds, then try a field again at a new spot, or for a single-spot target walk
          // to its point and search from there.
          if (is_computer(owner)) {
            set_state(STATE_FAILED);
          } else {
            if (sub_stack) sub_stack->clear();
            timer = -3.0f;
          }
        } else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
          set_target(nullptr);
          set_state(STATE_MOVE);
        }
      } else {
        timer += dt;
        if (timer >= 0) set_state(load_moves > 1 ? STATE_GOTO : STATE_MOVE);
      }
      break;
    case STATE_WORK:
      if (!target) {
        next_target_rule();
        break;
      }
      // Objects of these two prototypes are not worked while in state 0; the worker looks for
      // another target.
      if (target->master && (target->master->id == 50 || target->master->id == 199) && target->state == 0) {
        set_state(STATE_SEARCH);
      } else if (target_class == FIELD_CLASS && target->hold_count > 1) {
        set_state(STATE_WAIT_TARGET);
      } else if (auto* mover = dynamic_cast<KVO_Moving_Object*>(owner); mover && !mover->turn_towards(target)) {
        // Work starts only once the worker faces what it gathers; it turns one facet at a time.
      } else if (target->resource_amount > 0 || may_work_empty()) {
        move_clock = 0;
        set_state(STATE_WORK2);
      } else {
        // The release needs the target, so it must come before the pointer is cleared.
        release_used_up();
        set_target(nullptr);
        if (carries()) set_state(STATE_RETURN);
        else next_target_rule();
      }
      break;
    case STATE_WORK2:
      if (!target) {
        if (carries()) set_state(STATE_RETURN);
        else next_target_rule();
        break;
      }
      work_step();
      break;
    case STATE_RETURN: {
      if (!carries()) {
        if (target) set_state(STATE_GOTO);
        else next_target_rule();
        break;
      }
      if (timer < 0) {
        timer += dt;
        // Entering the state again pushes a new walk, since the old one was cleared or has ended.
        if (timer >= 0) set_state(STATE_RETURN);
        break;
      }
      const uint8_t r = run_sub();
      if (r == ACTION_RUNNING) break;
      if (r != ACTION_DONE || !target2) {
        if (sub_stack) sub_stack->clear();
        timer = -3.0f;
        break;
      }
      if (owner->distance_to_object(target2) > 1.0f) {
        // Arrived but not at the drop site: try again in 3 seconds.
        timer = -3.0f;
        break;
      }
      deliver();
      KVO_Static_Object* site = target2;
      if (target) {
        // Clearing the site makes the next return choose the nearest one from wherever the worker
        // then stands.
        set_target2(nullptr);
        set_state(STATE_GOTO);
        break;
      }
      if (UnitAIModule* ai = owner->get_unit_ai()) {
        // The resource is gone, so a similar one is sought near the drop site. The class comes
        // from the AI's current target, then its previous one, then this action's own.
        int32_t c = ai->target_class != -1 ? ai->target_class : ai->previous_target_class;
        if (c == -1) c = target_class;
        const int32_t kind = ai->gather_kind_of(c);
        if (kind != -1) {
          const int32_t next = ai->find_target_nearby(kind, site ? site->id : -1, -1, nullptr);
          if (KVO_Static_Object* o = ai->get_object(next)) {
            work(o, o->x, o->y, o->z);
            break;
          }
        }
      }
      // The point is -1 when the order was just to deliver, and then the action ends instead of
      // searching.
      if (target_x == -1.0f || target_y == -1.0f) end_quietly(false);
      else next_target_rule();
      break;
    }
    case STATE_MOVE: case STATE_MOVE_NO_SEARCH: case STATE_REBUILD: {
      const uint8_t r = run_sub();
      if (r == ACTION_DONE && state == STATE_REBUILD) {
        if (KVO_Static_Object* field = rebuild_field()) {
          work(field, field->x, field->y, field->z);
          break;
        }
        // The event is raised only if there was a place to rebuild and the rebuild did not happen.
        if (rebuild_x >= 0 && rebuild_y >= 0) raise_game_event(*this, 127, owner->id);
        end_quietly(false);
      } else if (r == ACTION_DONE || r == ACTION_FAILED) {
        if (state == STATE_MOVE) set_state(STATE_SEARCH);
        else end_quietly(r == ACTION_FAILED);
      } else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        // Entering the same state again pushes a fresh walk to the stored point.
        set_state(state);
      }
      break;
    }
    case STATE_FAILED:
      notify_owner(505, ACTIVITY_GATHER, 0, 0);
      // This leaves STATE_FAILED, so the failure is notified once and not on each step.
      end_quietly(false);
      return ACTION_FAILED;
    case STATE_WAIT_TARGET:
      timer += dt;
      if (timer > 0) set_state(has_worked ? uint8_t(STATE_REBUILD) : uint8_t(STATE_WAIT));
      break;
    case STATE_WAIT_TRANSPORT:
    case STATE_WAIT_TRANSPORT_HOME:
      // The wait ends when an enter sub-action appears on the stack, which this action does not
      // push itself.
      if (has_sub_action_of_type(ACTION_ENTER)) set_state(state == STATE_WAIT_TRANSPORT ? STATE_BOARD : STATE_BOARD_HOME);
      // Set down where it may walk to its goal (its ride ended on the shore, not in the
      // water it was judged from), it walks on rather than wait for a boat it no longer needs.
      else if (!must_cross_to(state == STATE_WAIT_TRANSPORT ? target : target2))
        set_state(state == STATE_WAIT_TRANSPORT ? STATE_GOTO : STATE_RETURN);
      break;
    case STATE_BOARD:
    case STATE_BOARD_HOME: {
      const uint8_t r = run_sub();
      // Boarding counts only if the worker really is inside a container; any other ending goes
      // back to waiting.
      if (r == ACTION_DONE && owner->container) set_state(state == STATE_BOARD ? STATE_RIDE : STATE_RIDE_HOME);
      else if (r != ACTION_RUNNING) set_state(state == STATE_BOARD ? STATE_WAIT_TRANSPORT : STATE_WAIT_TRANSPORT_HOME);
      break;
    }
    case STATE_RIDE:
    case STATE_RIDE_HOME:
      if (!owner->container) set_state(state == STATE_RIDE ? STATE_GOTO : STATE_RETURN);
      break;
    default: break;
  }
  return ACTION_RUNNING;
}

// The used-up field is laid again where it was, from a rebuild paid ahead or at its cost, when
// the ground there is free.
KVO_Static_Object* KVO_Action_Gather::rebuild_field() {
  auto* p = owner ? dynamic_cast<VORSK_Player*>(owner->owner) : nullptr;
  KVO_Master_Static_Object* m = p && rebuild_x >= 0 && rebuild_y >= 0 ? p->get_master(FIELD_PROTOTYPE) : nullptr;
  if (!m) return nullptr;
  Placement_Query q;
  q.player = p, q.x = rebuild_x, q.y = rebuild_y, q.check_objects = 1, q.check_flat_objects = 1;
  if (m->check_placement(q) != PLACE_FREE) return nullptr;
  // The ground is checked before this line, so a blocked place costs nothing. The cost is charged
  // only when no prepaid rebuild is available.
  if (!p->take_prepaid_rebuild() && !p->pay_cost(FIELD_PROTOTYPE, 1.0f, false)) return nullptr;
  return p->make_object(FIELD_PROTOTYPE, rebuild_x, rebuild_y, 0, 0);
}

// ---- generate resource ---------------------------------------------------------------------------

KVO_Action_Generate_Resource::KVO_Action_Generate_Resource(KVO_Static_Object* o, KVO_Task* t) : KVO_Action(o) {
  type = ACTION_GENERATE_RESOURCE;
  task = t;
}

KVO_Action_Generate_Resource::KVO_Action_Generate_Resource(KVO_Byte_Reader& in, KVO_Static_Object* o)
    : KVO_Action(in, o) {
  type = ACTION_GENERATE_RESOURCE;
  quota = in.f32();
}

void KVO_Action_Generate_Resource::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.f32(quota);
}

void KVO_Action_Generate_Resource::first_in_stack(int) {
  set_state(STATE_WORK);
  if (task && owner && task->resource_type >= 0 && task->resource_type != owner->resource_type)
    owner->set_resource(task->resource_type, 0);
}

void KVO_Action_Generate_Resource::set_state(uint8_t s) {
  state = s;
  if (s == STATE_WORK && owner && owner->owner) {
    // Tasks for resource 16 take their limit from player attribute 36, all others from 88. The
    // timer starts at the full quota and is what remains of it.
    const float q = owner->owner->attribute(task && task->resource_type == 16 ? 36 : 88);
    timer = quota = q;
  }
}

uint8_t KVO_Action_Generate_Resource::update() {
  if (state == STATE_DONE) return ACTION_DONE;
  if (state != STATE_WORK || !owner) return ACTION_RUNNING;
  // A quota of zero or less means production without a limit.
  if (timer > 0 || !(quota > 0)) {
    const float amount = step_seconds(*this) * owner_work_rate(owner) * (task ? task->work_value_1 : 0);
    const float before = owner->resource_amount;
    // The "to player" flag is the task's second flag.
    if (task && task->second_flag && owner->owner) owner->owner->add_attribute(task->resource_type, amount, 1);
    else owner->resource_amount += amount;
    // Only what stays on the unit uses up the quota; amounts credited to the player leave the
    // timer as it was. With quota 120 and 1 unit a step, production stops after 120 steps.
    timer -= owner->resource_amount - before;
  }
  // The unit dies only when its quota is spent and its stock has been emptied, so what it made can
  // still be collected.
  if (!(timer > 0) && quota > 0 && !(owner->resource_amount > 0)) owner->clear_hit_points();
  return ACTION_RUNNING;
}
