// The engine's two action factories: by saved type code, and by the action type of a task.
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"

KVO_Action* KVO_Action_List::create_action_for_load(KVO_Byte_Reader& in, int16_t t) {
  return engine_action_for_load(in, t);
}
KVO_Action* KVO_Action_List::engine_action_for_load(KVO_Byte_Reader&, int16_t) { return nullptr; }
KVO_Action* KVO_Action_List::create_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y,
                                                    float z, int32_t) {
  return engine_action_for_task(task, target, x, y, z);
}
KVO_Action* KVO_Action_List::engine_action_for_task(KVO_Task*, KVO_Static_Object*, float, float, float) {
  return nullptr;
}
