// The combat unit's point commands that hand the unit to an action of its own: exploring
// toward a point, and a carrier setting down what it holds.
#include "objects/kvo_combat_object.h"

#include "units/actions/kvo_action_enter.h"
#include "units/actions/kvo_action_explore.h"
#include "units/actions/kvo_action_list.h"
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
  if (KVO_Action* top = actions->get_current_action(); top && top->get_type() == ACTION_UNLOAD) {
    top->move_to(nullptr, px, py, pz);
    return 1;
  }
  actions->clear();
  set_action(new KVO_Action_Unload(this, task_of_type(master, ACTION_UNLOAD), px, py, pz));
  return 1;
}

// At the carrier's own position, wherever the caller thought it stood.
int KVO_Combat_Object::command_unload(float, float, float) { return command_unload_at(x, y, z); }
