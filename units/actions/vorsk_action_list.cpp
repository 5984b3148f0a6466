// The game stack's two factories.
#include "units/actions/vorsk_action_list.h"

#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_enter.h"
#include "units/actions/vorsk_action.h"
#include "world/kvo_task_list.h"

KVO_Action* VORSK_Action_List::create_action_for_load(KVO_Byte_Reader& in, int16_t t) {
  switch (t) {
    case ACTION_ENTER: return new KVO_Action_Enter(in, owner);
    case ACTION_UNLOAD: return new KVO_Action_Unload(in, owner);
    default: break;
  }
  if (KVO_Action* a = vorsk_more_action_for_load(in, t, owner)) return a;
  return engine_action_for_load(in, t);
}

KVO_Action* VORSK_Action_List::create_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y,
                                                      float z, int32_t) {
  if (!task || !owner) return nullptr;
  switch (task->action_type) {
    case ACTION_ENTER: return target ? new KVO_Action_Enter(owner, task, target) : nullptr;
    case ACTION_UNLOAD: return new KVO_Action_Unload(owner, task, x, y, z);
    default: break;
  }
  if (KVO_Action* a = vorsk_more_action_for_task(task, owner, target, x, y, z)) return a;
  return engine_action_for_task(task, target, x, y, z);
}
