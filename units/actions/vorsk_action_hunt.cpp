// Hunting: the walk and the kill, herding own livestock, taking food, the way home and the
// delivery, and the waits for a transport.
#include "units/actions/vorsk_action_hunt.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "objects/kvo_action_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

namespace {
// Runs a food gatherer as a state machine: set_state does a state's entry step, and update polls
// that state and picks the next one through change. The usual round is GOTO, ATTACK while the prey
// lives, GOTO again to the carcass, WORK, WORK2 until the load is full or the prey empty, then
// RETURN and back to the same prey or a new one. target holds the prey, target2 the drop site, and
// target_x, y, z the last place to walk to, with -1 for none. Walks and attacks are sub-actions
// whose results update reads.
constexpr int32_t LIVESTOCK_CLASS = 1;
constexpr int32_t PREY_ENDS_SEARCH = 10;
// Gives null for a null object and for a master of another type; the drop site helpers take null
// as having no drop site.
const KVO_Master_Action_Object* action_master_of(const KVO_Static_Object* o) {
  return o ? dynamic_cast<const KVO_Master_Action_Object*>(o->master) : nullptr;
}
}  // namespace

// ---- construction and record ---------------------------------------------------------------------

VORSK_Action_Hunt::VORSK_Action_Hunt(KVO_Static_Object* h, KVO_Task* t, KVO_Static_Object* prey) : KVO_Action(h) {
  type = VORSK_ACTION_HUNT;
  task = t;
  set_target(prey);
  // Only prey that is not yet dead gives its place and class here. For a carcass prey_class stays
  // -1, and enter_goto fills in the place.
  if (prey && prey->state < KVO_Static_Object::STATE_DEAD) {
    target_x = prey->x;
    target_y = prey->y;
    target_z = prey->z;
    prey_class = class_of(prey);
  }
}

// With no target, first_in_stack starts this action in SEARCH, so the point is not walked to at
// once.
VORSK_Action_Hunt::VORSK_Action_Hunt(KVO_Static_Object* h, KVO_Task* t, float x, float y, float z) : KVO_Action(h) {
  type = VORSK_ACTION_HUNT;
  task = t;
  target_x = x;
  target_y = y;
  target_z = z;
}

// The reads must keep the order and widths that save writes: 4 + 4 + 2 + 4 + 4 + 4 = 22 bytes
// after the base record. A field added to one must be added to the other at the same position.
VORSK_Action_Hunt::VORSK_Action_Hunt(KVO_Byte_Reader& in, KVO_Static_Object* o) : KVO_Action(in, o) {
  type = VORSK_ACTION_HUNT;
  prey_class = in.i32();
  herding = in.i32();
  herd_step = in.i16();
  prey_last_x = in.f32();
  prey_last_y = in.f32();
  herd_drop_site_id = in.i32();
}

void VORSK_Action_Hunt::save(KVO_Byte_Writer& out) {
  KVO_Action::save(out);
  out.i32(prey_class);
  out.i32(herding);
  out.i16(herd_step);
  out.f32(prey_last_x);
  out.f32(prey_last_y);
  out.i32(herd_drop_site_id);
}

// ---- names and log lines ---------------------------------------------------------------------------

const char* VORSK_Action_Hunt::name_of(uint8_t s) {
  switch (s) {
    case STATE_DONE: return "DONE";
    case STATE_WAIT: return "WAIT";
    case STATE_SEARCH: return "SEARCH";
    case STATE_GOTO: return "GOTO";
    case STATE_WORK: return "WORK";
    case STATE_WORK2: return "WORK2";
    case STATE_RETURN: return "RETURN";
    case STATE_DELAY: return "DELAY";
    case STATE_MOVE: return "MOVE";
    case STATE_ATTACK: return "ATTACK";
    case STATE_FAILED: return "FAILED";
    case STATE_MOVE_NO_SEARCH: return "MOVENOSEARCH";
    case VORSK_STATE_GET_TRANSPORT: return "GET_TRANSPORT";
    case VORSK_STATE_ENTER_TRANSPORT: return "ENTER_TRANSPORT";
    case VORSK_STATE_RIDE_TRANSPORT: return "RIDE_TRANSPORT";
    case VORSK_STATE_GET_RETURN_TRANSPORT: return "GET_RETURN_TRANSPORT";
    case VORSK_STATE_ENTER_RETURN_TRANSPORT: return "ENTER_RETURN_TRANSPORT";
    case VORSK_STATE_RIDE_RETURN_TRANSPORT: return "RIDE_RETURN_TRANSPORT";
    default: return "Unknown";
  }
}

// The caller's buffer must hold the longest name and its end mark: ENTER_RETURN_TRANSPORT is 22
// characters, so 23 bytes.
void VORSK_Action_Hunt::get_state_name(char* buffer) {
  const char* n = name_of(state);
  std::memcpy(buffer, n, std::strlen(n) + 1);
}

// Logs before set_state runs, so that the line shows the state being left. Entry steps call this
// too, so one change can log a chain, such as GOTO followed at once by ATTACK.
void VORSK_Action_Hunt::change(uint8_t s, const char* why) {
  if (owner) {
    if (why) owner->log("ACT_HUNT: In state %d, calling set_state %s because %s.", int(state), name_of(s), why);
    else owner->log("ACT_HUNT: In state %d, calling set_state %s.", int(state), name_of(s));
  }
  set_state(s);
}

// The common end of a round: a computer player's hunter finishes the action, any other keeps it
// and stands in WAIT for an order.
void VORSK_Action_Hunt::end_or_wait() { change(owner_is_computer(*this) ? STATE_DONE : STATE_WAIT); }

// ---- small answers ---------------------------------------------------------------------------------

bool VORSK_Action_Hunt::carries() const { return owner && owner->resource_amount > 0; }

bool VORSK_Action_Hunt::is_own_drop_site(KVO_Static_Object* o, bool main_building_counts) const {
  const KVO_Master_Action_Object* am = action_master_of(owner);
  if (!o || !am || o->owner != owner->owner) return false;
  // The id >= 0 test keeps an unset drop site of -1 from matching an object whose prototype is
  // also -1.
  auto listed = [&](int32_t id) { return id >= 0 && (id == am->drop_site_1 || id == am->drop_site_2); };
  if (listed(prototype_of(o))) return true;
  // With main_building_counts, an object also passes when the object it is counted under is a
  // listed drop site. move_to and first_in_stack allow this; work does not.
  return main_building_counts && listed(prototype_of(counted_object_of(o)));
}

bool VORSK_Action_Hunt::own_livestock(const KVO_Static_Object* p) const {
  return p && class_of(p) == LIVESTOCK_CLASS && p->owner == owner->owner && p->state <= KVO_Static_Object::STATE_ALIVE;
}

// True only for a computer player that has at least one unit of class 59 or 17, and only when the
// point lies in another zone than the hunter. For other players it is false, so their hunters try
// to walk.
bool VORSK_Action_Hunt::needs_transport(float x, float y) const {
  KVO_Player* p = owner->owner;
  if (!p || !p->is_computer_player()) return false;
  if (p->class_counts[59] <= 0 && p->class_counts[17] <= 0) return false;
  return owner->get_zone(x, y) != owner->get_current_zone();
}

KVO_Sprite* VORSK_Action_Hunt::carry_graphic() const {
  // The load must be of the task's own resource type; otherwise null makes the callers fall back
  // to the plain moving or standing graphic.
  if (!task || !task->carrying_sprite || task->resource_type < 0 || task->resource_type != owner->resource_type ||
      !carries())
    return nullptr;
  return task->carrying_sprite;
}

KVO_Sprite* VORSK_Action_Hunt::move_graphic() const {
  KVO_Sprite* g = carry_graphic();
  if (!g) g = task ? task->moving_sprite : nullptr;
  return uses_colour_variants(owner, false) ? colour_variant(*this, g) : g;
}

KVO_Sprite* VORSK_Action_Hunt::idle_graphic() const {
  if (KVO_Sprite* g = carry_graphic()) return uses_colour_variants(owner, false) ? colour_variant(*this, g) : g;
  return standing_graphic_of(owner);
}

KVO_Static_Object* VORSK_Action_Hunt::nearest_drop_site(bool reachable_only) {
  const KVO_Master_Action_Object* am = action_master_of(owner);
  if (!am || am->drop_site_1 < 0) return nullptr;
  KVO_Static_Object* site = nearest_own_of(*this, am->drop_site_1, am->drop_site_2, true);
  // Falls back to a site that cannot be reached only if the caller allows it. RETURN does, so that
  // it still has somewhere to head for; the search notice does not.
  if (!site && !reachable_only) site = nearest_own_of(*this, am->drop_site_1, am->drop_site_2, false);
  return site;
}

// Three kinds of answer: the id of the site in use or the nearest reachable one, 0 if the hunter
// has a drop site kind but none is reachable, and -1 if it has no such kind.
int32_t VORSK_Action_Hunt::search_drop_site_id() {
  if (target2) return target2->id;
  const KVO_Master_Action_Object* am = action_master_of(owner);
  if (!am || am->drop_site_1 < 0) return -1;
  KVO_Static_Object* site = nearest_drop_site(true);
  return site ? site->id : 0;
}

// ---- the operations --------------------------------------------------------------------------------

void VORSK_Action_Hunt::set_target(KVO_Static_Object* o) {
  // A new target starts with no drive under way. herd_drop_site_id is kept, so the next animal is
  // driven to the same site while that still exists.
  KVO_Action::set_target(o);
  herding = 0;
  herd_step = 0;
  prey_last_x = prey_last_y = -1.0f;
}

void VORSK_Action_Hunt::first_in_stack(int fresh) {
  if (!owner) return;
  // This must come before the carries() test below: a load of another kind is reset to 0 here, so
  // it cannot start a trip home.
  if (task && task->resource_type != owner->resource_type) owner->set_resource(task->resource_type, 0);
  uint8_t next = STATE_SEARCH;
  if (fresh == 1 && target) {
    // An action begun on a drop site while loaded is a delivery, so the object moves from target
    // to target2 and the point is cleared.
    if (is_own_drop_site(target, true) && carries()) {
      set_target2(target);
      set_target(nullptr);
      target_x = target_y = target_z = -1.0f;
      next = STATE_RETURN;
    } else {
      next = STATE_GOTO;
    }
  }
  owner->log("ACT_HUNT: In function first_in_stack(), calling set_state %s.", name_of(next));
  set_state(next);
}

int VORSK_Action_Hunt::stop() {
  const uint8_t next = owner_is_computer(*this) ? STATE_DONE : STATE_WAIT;
  owner->log("ACT_HUNT: In stop(), calling set_state %s.", name_of(next));
  set_state(next);
  return 1;
}

int VORSK_Action_Hunt::move_to(KVO_Static_Object* o, float x, float y, float z) {
  if (o && is_own_drop_site(o, true) && carries()) {
    // A repeated order to the site already being walked to changes nothing, so the walk is not
    // started afresh.
    if (o == target2 && state == STATE_RETURN) return 1;
    set_target(nullptr);
    // Clearing the point matters after the delivery: next_prey walks back to a point that is set,
    // and with -1 it ends or waits instead.
    target_x = target_y = target_z = -1.0f;
    set_target2(o);
    owner->log("ACT_HUNT: In move_to(), calling set_state RETURN.");
    set_state(STATE_RETURN);
    return 1;
  }
  target_x = x;
  target_y = y;
  target_z = z;
  set_target(nullptr);
  owner->log("ACT_HUNT: In move_to(), calling set_state MOVENOSEARCH.");
  set_state(STATE_MOVE_NO_SEARCH);
  return 1;
}

int VORSK_Action_Hunt::work(KVO_Static_Object* o, float x, float y, float z) {
  // Work on bare ground is a plain walk that ends without a search.
  if (!o) {
    target_x = x;
    target_y = y;
    target_z = z;
    set_target(nullptr);
    owner->log("ACT_HUNT: In work(), calling set_state MOVENOSEARCH.");
    set_state(STATE_MOVE_NO_SEARCH);
    return 1;
  }
  if (is_own_drop_site(o, false) && carries()) {
    set_target(nullptr);
    target_x = target_y = target_z = -1.0f;
    timer = 0;
    set_target2(o);
    owner->log("ACT_HUNT: In work(), calling set_state RETURN.");
    set_state(STATE_RETURN);
    return 1;
  }
  set_target(o);
  // The old drop site is forgotten, so the next RETURN picks the one nearest to the hunter at that
  // time.
  set_target2(nullptr);
  owner->log("ACT_HUNT: In work(), calling set_state GOTO.");
  set_state(STATE_GOTO);
  return 1;
}

// ---- entry steps -----------------------------------------------------------------------------------

void VORSK_Action_Hunt::set_state(uint8_t s) {
  // The state is stored before the entry step because that step may call change and end in another
  // state. Nothing after the switch may touch state, or it would undo that nested change.
  state = s;
  // Leaving a state drops its walk or attack. The two ENTER states are the exception: they are
  // reached because an enter sub-action is already on the stack, and clearing it would stop the
  // boarding.
  if (s != VORSK_STATE_ENTER_TRANSPORT && s != VORSK_STATE_ENTER_RETURN_TRANSPORT && sub_stack) sub_stack->clear();
  switch (s) {
    case STATE_DONE:
    case STATE_FAILED:
    case STATE_INVALIDATED:
      timer = 0;
      owner->set_sprite(idle_graphic());
      break;
    case STATE_WAIT:
      owner->set_sprite(idle_graphic());
      set_target(nullptr);
      set_target2(nullptr);
      target_x = target_y = target_z = -1.0f;
      timer = 0;
      break;
    case STATE_SEARCH:
      // Prey class 10 gets no search at all: the hunter ends or waits at once.
      if (prey_class == PREY_ENDS_SEARCH) {
        end_or_wait();
        break;
      }
      // SEARCH does not look for prey itself. It tells the owner that it wants work and stays here
      // until an order such as work changes the state; the timer of -10 spaces the repeats in
      // update.
      notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_HUNT, prey_class, search_drop_site_id());
      owner->set_sprite(idle_graphic());
      timer = -10.0f;
      break;
    case STATE_GOTO: enter_goto(); break;
    case STATE_WORK: enter_work(); break;
    case STATE_WORK2:
      timer = 0;
      if (task && task->resource_type != owner->resource_type) owner->set_resource(task->resource_type, 0);
      owner->set_sprite(task ? task->third_sprite : nullptr);
      if (task) play_task_sound(*this, task->working_sound);
      break;
    case STATE_RETURN: enter_return(); break;
    case STATE_DELAY:
      herd_step = 0;
      if (target) {
        // The prey's place is noted so that update can tell, when the one-second timer runs out,
        // whether the animal has moved.
        prey_last_x = target->x;
        prey_last_y = target->y;
        owner_turns_to(*this, target);
      }
      owner->set_sprite(task ? task->working_sprite : nullptr);
      timer = -1.0f;
      break;
    case STATE_MOVE:
    case STATE_MOVE_NO_SEARCH:
      timer = 0;
      if (!push_move_to_point(*this, task ? task->work_range : 0, move_graphic(), 1))
        change(STATE_FAILED, "I CAN'T MAKE A MOVE ACTION");
      break;
    case STATE_ATTACK: {
      timer = 0;
      KVO_Action* attack = make_attack_on(*this, target, move_graphic());
      if (attack) attack->search_again_mode = 1;
      push_sub_action(attack, 0);
      if (!attack) change(STATE_FAILED, "I CAN'T MAKE AN ATTACK ACTION");
      break;
    }
    case VORSK_STATE_GET_TRANSPORT:
    case VORSK_STATE_GET_RETURN_TRANSPORT: owner->set_sprite(idle_graphic()); break;
    default: break;
  }
}

void VORSK_Action_Hunt::enter_goto() {
  timer = 0;
  if (!target) return change(STATE_FAILED, "I HAVE NO TARGET");
  if (is_inside(target)) return change(STATE_FAILED, "we're INSIDE AN OBJECT");
  // The place is copied while the target exists, so that MOVE can still go there if the target is
  // lost on the way.
  target_x = target->x;
  target_y = target->y;
  target_z = target->z;
  if (needs_transport(target->x, target->y)) return change(VORSK_STATE_GET_TRANSPORT);
  const bool livestock = own_livestock(target);
  // Living prey that is not the hunter's own livestock is attacked from here, so what remains
  // below is a walk to a carcass or to an own animal.
  if (target->state <= KVO_Static_Object::STATE_ALIVE && !livestock) return change(STATE_ATTACK);
  // The 1.5 for livestock matches the distance at which DELAY counts the hunter as still beside
  // the animal.
  const float range = livestock ? 1.5f : (task ? task->work_range : 0);
  if (!push_move_to_target(*this, range, move_graphic(), 1)) change(STATE_FAILED, "I CAN'T MAKE A MOVE ACTION");
}

void VORSK_Action_Hunt::enter_work() {
  if (target && class_of(target) == LIVESTOCK_CLASS) {
    if (own_livestock(target)) return herd();
    if (target->state <= KVO_Static_Object::STATE_ALIVE) return change(STATE_ATTACK);
    // The spare 0.1 keeps a hunter that stopped just at its work range from being sent back to
    // GOTO over and over.
    if (owner->distance_to_object(target) > (task ? task->work_range : 0) + 0.1f) return change(STATE_GOTO);
  }
  timer = 0;
  owner->set_sprite(move_graphic());
}

// Reached through WORK each time the hunter catches up with an own animal. An animal 40 away on
// the first pass is killed on the spot; one 20 away is sent off and followed through DELAY, GOTO
// and WORK until it is within 3 of the site or stops.
void VORSK_Action_Hunt::herd() {
  KVO_Game_World* w = world();
  KVO_Static_Object* site = herd_drop_site_id != -1 && w ? w->get_object(herd_drop_site_id) : nullptr;
  if (!site && owner->owner && owner->owner->objects)
    site = owner->owner->objects->find_nearest_reachable(PROTOTYPE_COMMAND_CENTRE, PROTOTYPE_FOOD_SITE, target->x,
                                                         target->y, 1, 2, target);
  if (!site) return change(STATE_ATTACK);
  herd_drop_site_id = site->id;
  const float d = target->distance_to_object(site);
  // Tested before herding, as otherwise a drive that has arrived would go on waiting in DELAY.
  if (d <= 3.0f) return change(STATE_ATTACK);
  // Later passes leave here, so the limit of 30 and the gathering apply only to the start of a
  // drive.
  if (herding) return change(STATE_DELAY);
  if (d >= 30.0f) return change(STATE_ATTACK);
  if (animal_is_idle(target)) target->move_to(site, site->x, site->y, site->z);
  herding = 1;
  gather_herd(target, site);
  change(STATE_DELAY);
}

// Spreads from animal to animal: each one added has its own 7 by 7 tiles searched in turn. With
// animals at x 10, 13 and 16 in one row, the third is out of reach of the first but is found from
// the second.
void VORSK_Action_Hunt::gather_herd(KVO_Static_Object* first, KVO_Static_Object* site) {
  KVO_Game_World* w = world();
  if (!w || !w->map) return;
  std::vector<KVO_Static_Object*> herd{first};
  // The list grows inside this loop, so it is walked by index; push_back can move the storage and
  // would break iterators and references. The limit of 16 includes the first animal.
  for (size_t i = 0; i < herd.size() && herd.size() < size_t(HERD_LIMIT); ++i) {
    const int32_t cx = int32_t(herd[i]->x), cy = int32_t(herd[i]->y);
    for (int32_t ty = cy - 3; ty <= cy + 3; ++ty)
      for (int32_t tx = cx - 3; tx <= cx + 3; ++tx) {
        if (tx < 0 || ty < 0 || tx >= w->map->width || ty >= w->map->height) continue;
        if (object_visibility(owner->owner, tx, ty) != 15) continue;
        KVO_Tile* tile = w->map->get_tile(tx, ty);
        for (int32_t k = 0; tile && k < tile->object_count && herd.size() < size_t(HERD_LIMIT); ++k) {
          KVO_Static_Object* o = tile->objects[k];
          if (!own_livestock(o) || !animal_is_idle(o)) continue;
          bool listed = false;
          for (KVO_Static_Object* h : herd) listed = listed || h == o;
          if (listed) continue;
          herd.push_back(o);
          o->move_to(site, site->x, site->y, site->z);
        }
      }
  }
}

void VORSK_Action_Hunt::enter_return() {
  if (!carries()) {
    // A target that still has food is kept through the search; an empty one is dropped.
    if (target && target->resource_amount <= 0) set_target(nullptr);
    return change(STATE_SEARCH);
  }
  // A site already chosen, by an order or an earlier try, is kept. The prey stays in target
  // meanwhile, so that update_return can go back to it.
  if (!target2) set_target2(nearest_drop_site(false));
  if (target2 && needs_transport(target2->x, target2->y)) return change(VORSK_STATE_GET_RETURN_TRANSPORT);
  if (target2) {
    if (!push_move_to_object(*this, target2, task ? task->work_range : 0, move_graphic(), 1))
      change(STATE_FAILED, "I CAN'T MAKE A MOVE ACTION");
    return;
  }
  notify_owner(NOTICE_NO_DROP_SITE, ACTIVITY_HUNT, 0, 0);
  end_or_wait();
}

// ---- taking food and bringing it home --------------------------------------------------------------

VORSK_Action_Hunt::Take VORSK_Action_Hunt::take_food(float a, float m, float capacity, float load, float prey) {
  Take t;
  const float room = capacity - load;
  float gain;
  // Cuts the step to the room left, where m must be above 0 for the division. With a = 5, m = 2,
  // capacity 10 and load 6, the room is 4, so a becomes 5 - 6 / 2 = 2 and the gain 4.
  if (m * a > room) {
    a -= (m * a - room) / m;
    gain = room;
  } else {
    gain = m * a;
  }
  float left = prey - a;
  // Avoids leaving a crumb that would need another trip. From prey holding 3.05, a step of 3 at m
  // = 1 leaves 0.05, so all 3.05 is taken and the gain is 3 + 0.05 + 0.01 = 3.06. The rest is
  // added without m.
  if (left < 0.1f) {
    gain += left + 0.01f;
    a = prey;
    left = 0;
  }
  load += gain;
  const float d = std::fabs(load - capacity);
  // A load of 9.95 out of 10 is filled with 0.05 more, taken one for one without m, provided the
  // prey still has that much.
  if (load < capacity && d < 0.1f && left >= d) {
    a += d;
    left -= d;
    gain += d;
    load = capacity;
  }
  t.taken = a;
  t.gained = gain;
  t.prey_left = left;
  t.load = load;
  t.full = std::fabs(load - capacity) < 0.1f;
  return t;
}

void VORSK_Action_Hunt::take_step() {
  if (!target) return change(carries() ? STATE_RETURN : STATE_SEARCH);
  // The amount is seconds times work rate times the task's value, so without a task it is 0. The
  // instant mode offers the whole prey, which take_food then cuts to the free room.
  float a = instant_work_on() ? target->resource_amount
                              : action_step_seconds(*this) * master_work_rate(owner) * (task ? task->work_value_1 : 0);
  if (a > target->resource_amount) a = target->resource_amount;
  float m = 1.0f;
  // An attribute of 0 or less is ignored and m stays 1, which keeps take_food from dividing by
  // zero.
  if (task && task->resource_multiplier >= 0 && owner_attribute(*this, task->resource_multiplier) > 0)
    m = owner_attribute(*this, task->resource_multiplier);
  const float capacity = owner->master ? float(owner->master->carry_capacity) : 0;
  const Take t = take_food(a, m, capacity, owner->resource_amount, target->resource_amount);
  target->resource_amount = t.prey_left;
  owner->change_resource(t.gained, 1, 0);
  if (t.load == capacity) owner->resource_amount = capacity;   // topped up exactly
  // An emptied prey sends the hunter home even with a part load.
  if (t.full || t.prey_left <= 0) change(STATE_RETURN);
}

void VORSK_Action_Hunt::deliver() {
  if (task) play_task_sound(*this, task->finishing_sound);
  KVO_Player* p = owner->owner;
  // The task may name another resource to credit than the one carried; a value below 0 means the
  // carried type is used.
  const int16_t kind = task && task->resource_value_3 >= 0 ? task->resource_value_3 : owner->resource_type;
  if (p && kind >= 0) {
    p->add_attribute(kind, owner->resource_amount, 1);
    // The AI is told a whole number: a load of 9.7 is reported as 9. Both calls must come before
    // the load is cleared below.
    notify_ai_gathered(p, owner->id, kind, int32_t(owner->resource_amount));
  }
  owner->set_resource(-1, 0);
}

void VORSK_Action_Hunt::next_prey() {
  int32_t c = prey_class;
  if (UnitAIModule* ai = owner->get_unit_ai()) {
    // The class comes from the AI's current target, then its previous one, then the prey this
    // action began with.
    c = ai->get_target_class() != -1 ? ai->get_target_class()
        : ai->get_previous_target_class() != -1 ? ai->get_previous_target_class()
                                                : prey_class;
    const int32_t kind = ai->get_gather_kind(c);
    if (kind != -1) {
      // target2 is still the site just delivered to, and its id is passed to the search; this is
      // why update_return does not clear it before coming here.
      const int32_t id = ai->find_target_nearby(kind, target2 ? target2->id : -1, kind == 0 ? 2 : -1, nullptr);
      if (id != -1) {
        KVO_Game_World* w = world();
        if (KVO_Static_Object* o = w ? w->get_object(id) : nullptr) work(o, o->x, o->y, o->z);
        return;
      }
    }
  }
  if (owner_is_computer(*this) && c != 0) return change(STATE_DONE);
  // The point is normally where the last prey was, so the hunter walks back there and searches
  // again.
  if (target_x != -1.0f || target_y != -1.0f) return change(STATE_MOVE);
  end_or_wait();
}

void VORSK_Action_Hunt::update_return() {
  const Return_Step step = return_walk_step(*this, timer, target2);
  if (step == Return_Step::busy) return;
  // Forgetting the site makes the RETURN below choose again; for the other results the same site
  // is tried once more.
  if (step == Return_Step::retry) set_target2(nullptr);
  if (step != Return_Step::arrived) return change(STATE_RETURN);
  deliver();
  if (target) {
    // The prey is still there, so go back to it, and let the next full load choose its drop site
    // anew.
    set_target2(nullptr);
    return change(STATE_GOTO);
  }
  next_prey();
}

// ---- the update ------------------------------------------------------------------------------------

KVO_Static_Object* VORSK_Action_Hunt::remains_of(KVO_Static_Object* prey) const {
  KVO_Game_World* w = world();
  const int16_t dead = prey->master ? prey->master->dead_id : int16_t(-1);
  if (!w || !w->map || dead < 0) return nullptr;
  KVO_Tile* tile = w->map->get_tile(int32_t(prey->x), int32_t(prey->y));
  for (int32_t k = 0; tile && k < tile->object_count; ++k) {
    KVO_Static_Object* o = tile->objects[k];
    // The place must match exactly, so that another carcass of the same prototype on the same tile
    // is not taken for this one.
    if (o && o != prey && prototype_of(o) == dead && o->x == prey->x && o->y == prey->y && o->state < 7) return o;
  }
  return nullptr;
}

void VORSK_Action_Hunt::follow_remains() {
  // A prey whose remains are a new object (its carcass) is followed to them.
  if (!target || target->state < KVO_Static_Object::STATE_DEAD) return;
  KVO_Static_Object* remains = remains_of(target);
  if (!remains) return;
  // Class and place are put back after set_target so that later searches still ask for the living
  // prey's class, not the carcass's. The drive fields stay reset, since a carcass is not herded.
  const int32_t kept_class = prey_class;
  const float px = target_x, py = target_y, pz = target_z;
  set_target(remains);
  prey_class = kept_class;
  target_x = px, target_y = py, target_z = pz;
  // The attack was aimed at the old object; GOTO drops it and walks to the carcass.
  if (state == STATE_ATTACK) change(STATE_GOTO);
}

uint8_t VORSK_Action_Hunt::update() {
  if (!owner) return ACTION_FAILED;
  // Done before the state is handled, so that the code below already sees the carcass as the
  // target.
  follow_remains();
  action_prologue(*this);
  const float dt = action_step_seconds(*this);
  switch (state) {
    case STATE_DONE:
      if (!owner_is_computer(*this)) change(STATE_WAIT);
      return ACTION_DONE;
    case STATE_SEARCH:
      if (timer < 0) {
        timer += dt;
        if (timer > 0) {
          timer = -10.0f;
          notify_owner(NOTICE_LOOKING_FOR_WORK, ACTIVITY_HUNT, prey_class, search_drop_site_id());
        }
      }
      return ACTION_RUNNING;
    case STATE_GOTO:
      // The timer's sign splits this state: 0 or more means walking, below 0 means pausing after a
      // failed walk. Only hunters of non-computer players pause, for 3 seconds; a computer
      // player's fail at once.
      if (timer >= 0) {
        const uint8_t r = walk_result(*this);
        if (r == ACTION_DONE) change(STATE_WORK);
        else if (r == ACTION_FAILED) {
          if (owner_is_computer(*this)) change(STATE_FAILED);
          else {
            timer = -3.0f;
            owner_stops_motion(*this);
          }
        } else if (r == ACTION_TARGET_LOST || r == ACTION_SUB_TARGET_LOST) {
          set_target(nullptr);
          change(STATE_MOVE);
        }
      } else {
        timer += dt;
        if (timer > 0) {
          timer = 0;
          // After the pause the hunter goes to the prey's last known place and searches there,
          // except for class 10, which has no search and so tries the prey again.
          change(prey_class == PREY_ENDS_SEARCH ? STATE_GOTO : STATE_MOVE);
        }
      }
      return ACTION_RUNNING;
    case STATE_WORK:
      if (!target) change(STATE_SEARCH);
      else if (owner_turns_to(*this, target)) {
        if (target->resource_amount > 0) change(STATE_WORK2);
        else {
          set_target(nullptr);
          change(STATE_SEARCH);
        }
      }
      return ACTION_RUNNING;
    case STATE_WORK2: take_step(); return ACTION_RUNNING;
    case STATE_RETURN: update_return(); return ACTION_RUNNING;
    case STATE_DELAY:
      if (!target) {
        change(STATE_SEARCH);
      } else if (animal_is_idle(target)) {
        change(STATE_ATTACK);
      } else {
        timer += dt;
        if (timer < 0) return ACTION_RUNNING;
        if (target->x == prey_last_x && target->y == prey_last_y) {
          change(STATE_ATTACK);
        } else if (owner->distance_to_object(target) <= 1.5f) {
          // Still beside a moving animal: note its new place and wait another second. If it has
          // drawn away, GOTO catches up and leads back to herd.
          prey_last_x = target->x;
          prey_last_y = target->y;
          owner_turns_to(*this, target);
          timer = -1.0f;
        } else {
          change(STATE_GOTO);
        }
      }
      return ACTION_RUNNING;
    case STATE_MOVE:
    case STATE_MOVE_NO_SEARCH: {
      const uint8_t r = walk_result(*this);
      // Read before any change below, which would overwrite state.
      const bool plain = state == STATE_MOVE;
      if (r == ACTION_DONE || r == ACTION_SUB_TARGET_LOST) {
        if (plain) change(STATE_SEARCH);
        else end_or_wait();
      } else if (r == ACTION_FAILED) {
        if (owner_is_computer(*this)) change(STATE_FAILED);
        else change(plain ? STATE_SEARCH : STATE_WAIT);
      } else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        // Enters the same state again, which starts a new walk to the stored point without the
        // lost target.
        change(state);
      }
      return ACTION_RUNNING;
    }
    case STATE_ATTACK: {
      const uint8_t r = walk_result(*this);
      // A kill leads through GOTO, which now finds the prey dead and walks to the carcass.
      if (r == ACTION_DONE || r == ACTION_SUB_TARGET_LOST) change(target ? STATE_GOTO : STATE_SEARCH);
      else if (r == ACTION_FAILED) change(STATE_SEARCH);
      else if (r == ACTION_TARGET_LOST) {
        set_target(nullptr);
        change(STATE_MOVE);
      }
      return ACTION_RUNNING;
    }
    case STATE_FAILED: notify_owner(505, ACTIVITY_HUNT, 0, 0); return ACTION_FAILED;
    case VORSK_STATE_GET_TRANSPORT:
    case VORSK_STATE_GET_RETURN_TRANSPORT:
      // Nothing in this class starts the boarding; the hunter waits until an enter sub-action has
      // been put on its stack.
      if (has_sub_action_of_type(ACTION_ENTER)) {
        change(state == VORSK_STATE_GET_TRANSPORT ? VORSK_STATE_ENTER_TRANSPORT : VORSK_STATE_ENTER_RETURN_TRANSPORT);
      } else if (KVO_Static_Object* t = state == VORSK_STATE_GET_TRANSPORT ? target : target2;
                 t && !is_inside(owner) && !needs_transport(t->x, t->y)) {
        // Set down on the prey's or drop site's land (the order may have been given again
        // while aboard, so the ride was never followed): walk there instead of waiting.
        change(state == VORSK_STATE_GET_TRANSPORT ? STATE_GOTO : STATE_RETURN);
      }
      return ACTION_RUNNING;
    case VORSK_STATE_ENTER_TRANSPORT:
    case VORSK_STATE_ENTER_RETURN_TRANSPORT: {
      const bool going = state == VORSK_STATE_ENTER_TRANSPORT;
      const uint8_t ride = going ? VORSK_STATE_RIDE_TRANSPORT : VORSK_STATE_RIDE_RETURN_TRANSPORT;
      // Being aboard is checked before the walk's result, so a boarding that has succeeded is not
      // taken for a failed walk.
      if (is_inside(owner)) return change(ride), ACTION_RUNNING;
      const uint8_t r = walk_result(*this);
      if (r >= ACTION_FAILED) change(going ? VORSK_STATE_GET_TRANSPORT : VORSK_STATE_GET_RETURN_TRANSPORT);
      return ACTION_RUNNING;
    }
    case VORSK_STATE_RIDE_TRANSPORT:
      // Once set down, GOTO compares the zones again and asks for another transport if the prey is
      // still out of reach.
      if (!is_inside(owner)) change(STATE_GOTO);
      return ACTION_RUNNING;
    case VORSK_STATE_RIDE_RETURN_TRANSPORT:
      if (!is_inside(owner)) change(STATE_RETURN);
      return ACTION_RUNNING;
    default: return ACTION_RUNNING;
  }
}
