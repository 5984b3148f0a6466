// The engine's two action factories: by saved type code, and by the action type of a task.
#include "app/core/record_io.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_attack.h"
#include "units/actions/kvo_action_enter.h"
#include "units/actions/kvo_action_explore.h"
#include "units/actions/kvo_action_gather.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_missile.h"
#include "units/actions/kvo_action_move.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_task_list.h"

// Builds actions in two ways: from a saved record by its type code, and from a task by its action
// type. Each create function passes straight to its engine counterpart, which holds the switch.
// Every action gets this list's owner. Both switches return nullptr for a code they do not list,
// and the task one also does so for some missing inputs, so a caller has to be ready for null.
KVO_Action* KVO_Action_List::create_action_for_load(KVO_Byte_Reader& in, int16_t t) {
  return engine_action_for_load(in, t);
}

// The chosen constructor reads its own fields from the shared reader, so the type code has to
// match the record that follows. For an unlisted code nothing is read, and the reader stays where
// it was.
KVO_Action* KVO_Action_List::engine_action_for_load(KVO_Byte_Reader& in, int16_t t) {
  switch (t) {
    case ACTION_MOVE: return new KVO_Action_Move(in, owner);
    case ACTION_EXPLORE: return new ActionExplore(in, owner);
    case ACTION_GATHER: return new KVO_Action_Gather(in, owner);
    case ACTION_ENTER: return new KVO_Action_Enter(in, owner);
    case ACTION_UNLOAD: return new KVO_Action_Unload(in, owner);
    case ACTION_GENERATE_RESOURCE: return new KVO_Action_Generate_Resource(in, owner);
    case ACTION_WANDER: return new KVO_Action_Wander(in, owner);
    case ACTION_ORDER_TARGET: return new KVO_Action_Order_Target(in, owner);
    case ACTION_MISSILE: return new KVO_Action_Missile(in, owner);
    case ACTION_ATTACK: return new KVO_Action_Attack(in, owner);
    default: return nullptr;
  }
}

KVO_Action* KVO_Action_List::create_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y,
                                                    float z, int32_t) {
  return engine_action_for_task(task, target, x, y, z);
}

KVO_Action* KVO_Action_List::engine_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y,
                                                    float z) {
  if (!task || !owner) return nullptr;
  switch (task->action_type) {
    // The unit AI is told of the target before the action exists. An order on bare ground passes
    // id -1 with the point instead of an object's id and position.
    case 7: {
      if (UnitAIModule* ai = owner->get_unit_ai()) {
        ai->set_current_action(600);
        if (target) ai->set_target_object(target->id, target->x, target->y, target->z);
        else ai->set_target_object(-1, x, y, z);
      }
      // A master that is not a combat one yields no minimum range, missile -1 and release 0, so
      // the attack is still built.
      auto* cm = dynamic_cast<KVO_Master_Combat_Object*>(owner->master);
      const float min_range = cm ? cm->min_range : 0;
      const int16_t missile = cm ? cm->missile_id : int16_t(-1);
      const int16_t release = cm ? cm->value_r : int16_t(0);
      KVO_Action_Attack* a =
          target ? new KVO_Action_Attack(owner, target, task->moving_sprite, task->working_sprite, nullptr,
                                         task->work_range, min_range, missile, release)
                 : new KVO_Action_Attack(owner, x, y, z, task->moving_sprite, task->working_sprite, nullptr,
                                         task->work_range, min_range, missile, release);
      // Neither attack constructor takes the task itself, only values from it, so it is attached
      // here.
      a->task = task;
      return a;
    }
    case ACTION_EXPLORE: return new ActionExplore(owner, task, x, y, z);
    case ACTION_GATHER: return target ? new KVO_Action_Gather(owner, task, target) : new KVO_Action_Gather(owner, task, x, y, z);
    case ACTION_GENERATE_RESOURCE: return new KVO_Action_Generate_Resource(owner, task);
    case ACTION_WANDER: return new KVO_Action_Wander(owner, task, x, y, z);
    // This action has no form for a bare point, so without a target no action is made.
    case ACTION_ORDER_TARGET: return target ? new KVO_Action_Order_Target(owner, target) : nullptr;
    default: return nullptr;
  }
}
