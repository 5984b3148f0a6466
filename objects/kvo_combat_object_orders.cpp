// The combat unit's commands that hand the unit to an action of its own: gathering from a
// resource, entering a building or a transport, exploring toward a point, and a carrier
// setting down what it holds.
#include "objects/kvo_combat_object.h"

#include "units/actions/kvo_action_enter.h"
#include "units/actions/kvo_action_explore.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_task_list.h"

namespace {
// The prototype's first task of the action type (its graphics); none is fine.
KVO_Task* task_of_type(const KVO_Master_Static_Object* m, int16_t type) {
  const auto* am = dynamic_cast<const KVO_Master_Action_Object*>(m);
  if (!am || !am->task_list) return nullptr;
  for (const auto& t : am->task_list->tasks)
    if (t->action_type == type) return t.get();
  return nullptr;
}
}  // namespace

int KVO_Combat_Object::command_gather(int32_t target_id, int force) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (!target || !actions) return 0;
  if (KVO_Action* top = actions->get_current_action(); top && top->get_type() == ACTION_GATHER) {
    if (top->target != target || force) top->work(target, target->x, target->y, target->z);
    return 1;
  }
  KVO_Task* t = find_task(target, target->x, target->y, target->z, ACTION_GATHER);
  if (!t || t->action_type != ACTION_GATHER) return 0;
  KVO_Action* a = actions->create_action_for_task(t, target, target->x, target->y, target->z, 0);
  if (!a) return 0;
  set_action(a);
  return 1;
}

int KVO_Combat_Object::command_enter(int32_t target_id, int force) {
  KVO_Game_World* w = world();
  KVO_Static_Object* target = w ? w->get_object(target_id) : nullptr;
  if (!target || !actions) return 0;
  KVO_Action* top = actions->get_current_action();
  if (top && top->get_type() == ACTION_ENTER) {
    if (top->target == target && !force) return 1;
    if (top->work(target, target->x, target->y, target->z)) return 1;
  }
  KVO_Task* t = find_task(target, target->x, target->y, target->z, ACTION_ENTER);
  if (!t || t->action_type != ACTION_ENTER) return 0;
  KVO_Action* a = actions->create_action_for_task(t, target, target->x, target->y, target->z, 0);
  if (!a) return 0;
  // A job that boards a transport on the way keeps going once the ride is over.
  const bool keeps_job = (master && master->unit_class == 1 && actions->has_action_of_type(107)) ||
                         actions->has_action_of_type(ACTION_GATHER) || actions->has_action_of_type(110) ||
                         actions->has_action_of_type(101);
  if (keeps_job && top) {
    top->push_sub_action(a, 1);
    return 1;
  }
  notify_unit_ai(ACTION_ENTER, target, target->x, target->y, target->z);
  set_action(a);
  return 1;
}

int KVO_Combat_Object::command_explore(float px, float py, int force) {
  if (!actions) return 0;
  if (KVO_Action* top = actions->get_current_action(); top && top->get_type() == ACTION_EXPLORE) {
    if (force) top->work(nullptr, px, py, z);
    return 1;
  }
  actions->clear();
  set_action(new ActionExplore(this, task_of_type(master, ACTION_EXPLORE), px, py, z));
  return 1;
}

int KVO_Combat_Object::command_unload_at(float px, float py, float pz) {
  if (!actions) return 0;
  KVO_Action* top = actions->get_current_action();
  if (!top || top->get_type() != ACTION_UNLOAD) {
    actions->clear();
    set_action(new KVO_Action_Unload(this, task_of_type(master, ACTION_UNLOAD), px, py, pz));
    top = actions->get_current_action();
  }
  // The point goes in with the carrier itself as the object: that is the walk that ends in
  // setting everything down (a bare move to the point only waits there).
  if (top && top->get_type() == ACTION_UNLOAD) top->work(this, px, py, pz);
  return 1;
}

// At the carrier's own position, wherever the caller thought it stood.
int KVO_Combat_Object::command_unload(float, float, float) { return command_unload_at(x, y, z); }
