// The game unit's commands: the target commands that build the game's actions, the game's
// task rules (transforming and deploying machines, computer players' range test, the charge,
// the order a worker remembers), the unit orders of the game's commands, the unit-AI orders
// of the game's actions, the action progress the panels show, the three unit-class tests,
// and the choice of the unit AI by object class.
#include "objects/vorsk_combat_object.h"

#include <algorithm>

#include "objects/vorsk_combat_values.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_produce.h"
#include "units/actions/vorsk_action_research.h"
#include "units/unit_ai/unit_ai_module.h"
#include "units/unit_ai/vorsk_unit_ai.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

using values::object_class;
using values::one_of;

namespace {

// The machines that change form (34 deploys, 36 transforms) and whether one is doing so.
bool changes_form(const KVO_Static_Object* o) { return one_of(object_class(o), {34, 36}); }
bool changing_form(KVO_Static_Object* o) {
  const int32_t t = o->get_top_action_type();
  return t == VORSK_ACTION_TRANSFORM || t == VORSK_ACTION_DEPLOY;
}

// The repair form of a prototype: its flag byte, which also picks a worker's fighting form.
int32_t repair_form(const KVO_Master_Static_Object* m) { return m ? m->value_c : 0; }

// The first task of the prototype's list of the action type (and, unless -2, target class).
KVO_Task* first_task(const KVO_Master_Static_Object* m, int16_t type, int32_t target_class = -2) {
  const auto* am = dynamic_cast<const KVO_Master_Action_Object*>(m);
  if (!am || !am->task_list) return nullptr;
  for (const auto& t : am->task_list->tasks)
    if (t->action_type == type && (target_class == -2 || t->target_class == target_class)) return t.get();
  return nullptr;
}

// A directly made action of the type, or null.
KVO_Action* make_direct_action(VORSK_Combat_Object& unit, int16_t type, KVO_Static_Object* target, float x, float y,
                               int32_t value) {
  VORSK_Combat_Object::Direct_Action_Maker maker = VORSK_Combat_Object::direct_action_maker();
  return maker ? maker(type, &unit, target, x, y, value) : nullptr;
}

// A directly made action given to the unit in place of its stack.
void start_direct_action(VORSK_Combat_Object& unit, int16_t type, KVO_Static_Object* target, float x, float y,
                         int32_t value) {
  if (KVO_Action* a = make_direct_action(unit, type, target, x, y, value)) unit.set_action(a);
}

KVO_Static_Object* object_of(VORSK_Combat_Object& unit, int32_t id) {
  KVO_Game_World* w = unit.world();
  return w ? w->get_object(id) : nullptr;
}

// The common shape of the target commands.
int target_command(VORSK_Combat_Object& unit, int32_t target_id, int force, int16_t type, int32_t task_id) {
  KVO_Static_Object* target = object_of(unit, target_id);
  if (!target) return 0;
  KVO_Action_List& actions = *unit.actions;
  KVO_Action* top = actions.get_current_action();
  if (!force && top && top->target == target && top->get_type() == type) return 1;
  if (top && top->get_type() == type) {
    top->work(target, target->x, target->y, target->z);
    return 1;
  }
  KVO_Task* t = unit.find_task(target, target->x, target->y, target->z, task_id);
  if (!t) return 0;
  // The action is of the command's type: the task found when it is one, else the
  // prototype's task of that type.
  if (t->action_type != type) t = first_task(unit.master, type);
  KVO_Action* a = t ? actions.create_action_for_task(t, target, target->x, target->y, target->z, 0) : nullptr;
  if (!a) return 0;
  actions.clear();
  unit.set_action(a);
  return 1;
}

// The order a unit order gives its unit AI, with the target.
void announce_order(VORSK_Combat_Object& unit, int32_t order, int32_t activity, KVO_Static_Object* target) {
  UnitAIModule* ai = unit.get_unit_ai();
  if (!ai) return;
  ai->set_current_order(order, 1);
  ai->set_current_action(activity);
  if (target) ai->set_target(target->id, object_class(target), target->x, target->y, target->z);
  ai->flush_notices();
}

// A unit order's task on the target: the running action takes it, else a new one is made.
// The type of the action, 0 when none.
int32_t run_order_task(VORSK_Combat_Object& unit, KVO_Task* task, KVO_Static_Object* target) {
  if (!task) return 0;
  KVO_Action_List& actions = *unit.actions;
  if (actions.get_current_task() == task && actions.work(target, target->x, target->y, target->z)) {
    KVO_Action* top = actions.get_current_action();
    return top ? top->get_type() : 0;
  }
  KVO_Action* a = actions.create_action_for_task(task, target, target->x, target->y, target->z, 0);
  if (!a) return 0;
  const int32_t type = a->get_type();
  unit.set_action(a);
  return type;
}

}  // namespace

VORSK_Combat_Object::Direct_Action_Maker& VORSK_Combat_Object::direct_action_maker() {
  static Direct_Action_Maker maker = nullptr;
  return maker;
}

int VORSK_Combat_Object::command_hunt(int32_t target_id, int force) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (target && target->container) return 0;
  return target_command(*this, target_id, force, VORSK_ACTION_HUNT, -1);
}

int VORSK_Combat_Object::command_convert(int32_t target_id, int force) {
  return target_command(*this, target_id, force, VORSK_ACTION_CONVERT, -1);
}

int VORSK_Combat_Object::command_heal(KVO_Static_Object* target, int force) {
  return target ? target_command(*this, target->id, force, VORSK_ACTION_HEAL, -1) : 0;
}

int VORSK_Combat_Object::command_repair(int32_t target_id, int force) {
  KVO_Game_World* w = world();
  if (!w || !w->get_object(target_id)) return 0;
  const int32_t form = repair_form(master);
  const int16_t repairer = form == 1 ? 156 : form == 2 ? 222 : -1;
  if (repairer >= 0 && owner)
    if (KVO_Master_Static_Object* m = owner->get_master(repairer)) change_master(m);
  return target_command(*this, target_id, force, VORSK_ACTION_REPAIR, VORSK_ACTION_REPAIR);
}

int VORSK_Combat_Object::command_build(int32_t target_id, int force) {
  return target_command(*this, target_id, force, VORSK_ACTION_BUILD, -1);
}

int VORSK_Combat_Object::command_trade(int32_t target_id, int force) {
  return target_command(*this, target_id, force, VORSK_ACTION_TRADE, -1);
}

int VORSK_Combat_Object::command_herd(int32_t target_id, int force) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (target && target->container) return 0;
  return target_command(*this, target_id, force, VORSK_ACTION_HERD, -1);
}

// ---- the machines' commands ------------------------------------------------------------------

int VORSK_Combat_Object::command_attack(int32_t target_id, int force) {
  if (changes_form(this)) {
    if (changing_form(this)) return 0;
    if (!actions->get_current_action()) {
      KVO_Game_World* w = world();
      KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
      if (!target) return 0;
      if (object_class(this) == 36) {
        do_task(target, target->x, target->y, target->z, 1, 0, -1);
        return 1;
      }
      bool too_close = false;
      if (owner && owner->is_computer_player() && is_in_range(target, too_close)) {
        start_direct_action(*this, VORSK_ACTION_DEPLOY, target, x, y, -1);
        return 0;
      }
    }
  }
  return KVO_Combat_Object::command_attack(target_id, force);
}

int VORSK_Combat_Object::command_move(float px, float py, float pz, float range, int force, int use_move_sprite) {
  if (changes_form(this)) {
    if (changing_form(this)) return 0;
    if (object_class(this) == 36) {
      start_direct_action(*this, VORSK_ACTION_TRANSFORM, nullptr, -1, -1, -1);
      return 0;
    }
  }
  return KVO_Combat_Object::command_move(px, py, pz, range, force, use_move_sprite);
}

int VORSK_Combat_Object::command_approach_object(int32_t target_id, int force) {
  if (changes_form(this)) {
    if (changing_form(this)) return 0;
    if (object_class(this) == 36) {
      start_direct_action(*this, VORSK_ACTION_TRANSFORM, nullptr, -1, -1, -1);
      return 0;
    }
  }
  return KVO_Combat_Object::command_approach_object(target_id, force);
}

int VORSK_Combat_Object::command_enter(int32_t target_id, int sub_action) {
  if (UnitAIModule* ai = get_unit_ai()) ai->order_count = 0;
  return KVO_Combat_Object::command_enter(target_id, sub_action);
}

bool VORSK_Combat_Object::move_to(KVO_Static_Object* target, float px, float py, float pz) {
  remembered_level = 0;   // the unit forgets an order it was to resume
  if (UnitAIModule* ai = get_unit_ai()) ai->order_count = 0;
  return KVO_Combat_Object::move_to(target, px, py, pz);
}

// ---- the game's task rules -------------------------------------------------------------------

void VORSK_Combat_Object::do_task(KVO_Static_Object* target, float px, float py, float pz, int queue, int32_t value,
                                  int32_t task_id) {
  const int32_t c = object_class(this);
  if (changes_form(this) && changing_form(this)) return;
  const bool computer = owner && owner->is_computer_player();
  if (!target) {
    if (c == 36 && computer) {
      start_direct_action(*this, VORSK_ACTION_TRANSFORM, nullptr, -1, -1, -1);
      return;
    }
  } else if (computer && target->owner && !owner->is_ally(target->owner->player_number)) {
    bool too_close = false;
    const bool in_range = is_in_range(target, too_close);
    if (c == 36 && !in_range) {
      start_direct_action(*this, VORSK_ACTION_TRANSFORM, nullptr, -1, -1, -1);
      return;
    }
    if (c == 34 && in_range) {
      start_direct_action(*this, VORSK_ACTION_DEPLOY, target, x, y, -1);
      return;
    }
    if (too_close) {
      notify(id, id, 510, target->id, -1, -1);
      return;
    }
  }
  if (target && values::reaction_mode(game_master()) == 3 && target->state < STATE_DYING && target->owner &&
      owner && target->owner != owner && !owner->is_ally(target->owner->player_number) &&
      object_class(target) != 21 && master && target->master) {
    // A charge starts from at least two tiles between the two footprints.
    const float gap = distance_to_point(target->x, target->y) - master->x_radius - target->master->x_radius;
    if (gap >= 2.0f) {
      if (KVO_Action* charge = make_direct_action(*this, VORSK_ACTION_FIRE_ONCE, target, target->x, target->y, -1)) {
        actions->clear();
        push_action(charge);
        // The unit AI learns that the unit attacks: left idle, its own search would replace
        // the charge with a plain attack before the unit got there.
        notify_unit_ai(ACTION_ATTACK, target, target->x, target->y, target->z);
        return;
      }
    }
  }
  const bool goes_home = target && c == 58 && target->owner && owner && owner->is_ally(target->owner->player_number) &&
                         (one_of(object_class(target), {9, 10}) || one_of(values::prototype_id(target), {109, 82}));
  if (goes_home) remember_order(1);
  else remembered_level = 0;
  KVO_Combat_Object::do_task(target, px, py, pz, queue, value, task_id);
}

void VORSK_Combat_Object::notify_unit_ai(int32_t action_type, KVO_Static_Object* target, float px, float py,
                                         float pz) {
  int32_t order = -1, activity = -1;
  if (one_of(action_type, {132, 135, 136})) {
    order = ORDER_CHANGE;
    activity = ACTIVITY_CHANGE;
  } else if (action_type == VORSK_ACTION_HERD) {
    order = ORDER_HERD;
    activity = ACTIVITY_HERD;
  } else {
    KVO_Combat_Object::notify_unit_ai(action_type, target, px, py, pz);
    return;
  }
  UnitAIModule* ai = get_unit_ai();
  if (!ai) return;
  ai->set_current_order(order, 1);
  ai->set_current_action(activity);
  const int32_t tid = target ? target->id : -1;
  const int32_t tclass = target ? object_class(target) : -1;
  const float tx = target ? target->x : px, ty = target ? target->y : py, tz = target ? target->z : pz;
  // Twice, as the game does: the target it had moves aside as the previous one.
  ai->set_target(tid, tclass, tx, ty, tz);
  ai->set_target(tid, tclass, tx, ty, tz);
  ai->add_task_record(order, activity, x, z, y, tid, tx, ty, tz);
  ai->flush_notices();
}

// ---- the unit orders of the game's commands --------------------------------------------------

int VORSK_Combat_Object::order_repair(int32_t target_id) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (!target || target == this || !master) return 0;
  if (!one_of(master->id, {13, 156, 222})) {
    const int16_t repairer = repair_form(master) == 1 ? 156 : 222;
    if (KVO_Master_Static_Object* m = owner ? owner->get_master(repairer) : nullptr) change_master(m);
    if (!one_of(master->id, {156, 222})) return 0;
  }
  const int32_t result = run_order_task(*this, first_task(master, VORSK_ACTION_REPAIR, -1), target);
  const bool repairing = result == VORSK_ACTION_REPAIR;
  announce_order(*this, repairing ? 718 : -1, repairing ? ACTIVITY_REPAIR : -1, target);
  return result;
}

int VORSK_Combat_Object::order_convert(int32_t target_id) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (!target || target == this || object_class(this) != 50) return 0;
  const int32_t result = run_order_task(*this, first_task(master, VORSK_ACTION_CONVERT), target);
  const bool converting = result == VORSK_ACTION_CONVERT;
  announce_order(*this, converting ? 704 : -1, converting ? ACTIVITY_CONVERT : -1, target);
  return result;
}

int VORSK_Combat_Object::order_task_135(int32_t target_id, int32_t mode) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (!target || target == this || mode != 2) return 0;
  KVO_Task* task = first_task(master, VORSK_ACTION_CAPTURE, 58);
  if (!task) return 0;
  KVO_Action* top = actions->get_current_action();
  const bool kept = top && top->get_type() == VORSK_ACTION_CAPTURE && top->task == task &&
                    actions->work(target, target->x, target->y, target->z);
  int32_t result = kept ? VORSK_ACTION_CAPTURE : 0;
  if (!kept)
    if (KVO_Action* a = actions->create_action_for_task(task, target, target->x, target->y, target->z, 0)) {
      result = a->get_type();
      set_action(a);
    }
  announce_order(*this, -1, -1, target);
  return result;
}

void VORSK_Combat_Object::start_type_134(int32_t value) {
  KVO_Action* a = make_direct_action(*this, VORSK_ACTION_RETRAIN, nullptr, -1, -1, value);
  if (!a) return;   // the stack stays as it was
  actions->clear();
  push_action(a);
}

// ---- what the panels and the rules ask ---------------------------------------------------------

int VORSK_Combat_Object::get_action_progress(int16_t& out_type, int16_t& out_value1, int16_t& out_value2,
                                             uint8_t& out_flag) {
  out_value1 = -1;
  out_value2 = 0;
  out_flag = 0;
  KVO_Action* top = actions ? actions->get_current_action() : nullptr;
  out_type = top ? top->get_type() : 0;
  switch (out_type) {
    case VORSK_ACTION_PRODUCE:
      if (auto* p = dynamic_cast<VORSK_Action_Produce*>(top)) p->get_progress(out_value1, out_value2);
      return 1;
    case VORSK_ACTION_RESEARCH:
      if (auto* r = dynamic_cast<VORSK_Action_Research*>(top)) r->get_progress(out_value1, out_value2);
      return 1;
    case VORSK_ACTION_ADD_POPULATION_ROOM: case VORSK_ACTION_TRANSFORM: case VORSK_ACTION_DEPLOY:
      // Their progress comes with those actions.
      return 1;
    default:
      return 0;
  }
}

bool VORSK_Combat_Object::is_listed_gather_target(int32_t prototype_id) {
  return one_of(prototype_id, {45, 50, 199});
}

bool VORSK_Combat_Object::keeps_resource_when_killed_by(int32_t attacker_class) {
  return one_of(object_class(this), {1, 4, 5}) ? attacker_class == 58 : true;
}

bool VORSK_Combat_Object::seeks_drop_site() { return !one_of(object_class(this), {12, 14}); }

void VORSK_Combat_Object::create_unit_ai() {
  delete unit_ai;
  unit_ai = vorsk_make_unit_ai(this);
}
