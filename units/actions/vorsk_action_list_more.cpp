// The game actions beyond building, training and research, in the game stack's factories.
#include "units/actions/vorsk_action_list.h"

KVO_Action* vorsk_more_action_for_load(KVO_Byte_Reader&, int16_t, KVO_Static_Object*) { return nullptr; }

KVO_Action* vorsk_more_action_for_task(KVO_Task*, KVO_Static_Object*, KVO_Static_Object*, float, float, float) {
  return nullptr;
}
