// The game actions beyond building, training and research, in the game stack's factories.
#include "units/actions/vorsk_action_list.h"

#include "objects/kvo_static_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_add_population_room.h"
#include "units/actions/vorsk_action_art.h"
#include "units/actions/vorsk_action_capture.h"
#include "units/actions/vorsk_action_consume_and_change.h"
#include "units/actions/vorsk_action_convert.h"
#include "units/actions/vorsk_action_deploy.h"
#include "units/actions/vorsk_action_detect_players.h"
#include "units/actions/vorsk_action_expedition.h"
#include "units/actions/vorsk_action_fire_once.h"
#include "units/actions/vorsk_action_heal.h"
#include "units/actions/vorsk_action_herd.h"
#include "units/actions/vorsk_action_hunt.h"
#include "units/actions/vorsk_action_leave_and_change.h"
#include "units/actions/vorsk_action_repair.h"
#include "units/actions/vorsk_action_retrain.h"
#include "units/actions/vorsk_action_reveal_to_all.h"
#include "units/actions/vorsk_action_trade.h"
#include "units/actions/vorsk_action_transform.h"
#include "units/actions/vorsk_action_upkeep.h"
#include "world/kvo_task_list.h"

namespace {
// The actions the unit commands make directly, not from a task.
KVO_Action* make_direct(int16_t type, KVO_Static_Object* unit, KVO_Static_Object* target, float x, float y,
                        int32_t value) {
  // Here, as for an unknown type, null means that no action was made, so the caller has to test
  // the result.
  if (!unit) return nullptr;
  switch (type) {
    case VORSK_ACTION_TRANSFORM: return new VORSK_Action_Transform(unit, value);
    // The target goes in as it is, null included, together with the point; of these types only
    // fire once refuses to be made without a target.
    case VORSK_ACTION_DEPLOY: return new VORSK_Action_Deploy(unit, target, x, y, value);
    case VORSK_ACTION_FIRE_ONCE: return target ? new VORSK_Action_Fire_Once(unit, target) : nullptr;
    case VORSK_ACTION_RETRAIN: return new VORSK_Action_Retrain(unit, value);
    case VORSK_ACTION_ADD_POPULATION_ROOM: return new VORSK_Action_Add_Population_Room(unit, value);
    default: return nullptr;
  }
}
// Known to the units from the start: this file is linked with the game stack it serves.
const bool direct_maker_set = (VORSK_Combat_Object::direct_action_maker() = make_direct, true);
}  // namespace

KVO_Action* vorsk_more_action_for_load(KVO_Byte_Reader& in, int16_t type, KVO_Static_Object* o) {
  // Each constructor reads its own record from the reader, so a type must map to the class that
  // saved it, or all data after it would be read out of step. The default case must not read
  // anything, because the caller then passes the same reader to the engine's factory.
  switch (type) {
    case VORSK_ACTION_CONVERT: return new VORSK_Action_Convert(in, o);
    case VORSK_ACTION_HEAL: return new VORSK_Action_Heal(in, o);
    case VORSK_ACTION_REPAIR: return new VORSK_Action_Repair(in, o);
    case VORSK_ACTION_ART: return new VORSK_Action_Art(in, o);
    case VORSK_ACTION_DETECT_PLAYERS: return new VORSK_Action_Detect_Players(in, o);
    case VORSK_ACTION_HUNT: return new VORSK_Action_Hunt(in, o);
    case VORSK_ACTION_TRADE: return new VORSK_Action_Trade(in, o);
    case VORSK_ACTION_REVEAL_TO_ALL: return new VORSK_Action_Reveal_To_All(in, o);
    case VORSK_ACTION_UPKEEP: return new VORSK_Action_Upkeep(in, o);
    case VORSK_ACTION_ADD_POPULATION_ROOM: return new VORSK_Action_Add_Population_Room(in, o);
    // Transform, fire once and retrain are not made from tasks below, only by make_direct, but
    // they still need a case here because a saved stack can hold them.
    case VORSK_ACTION_TRANSFORM: return new VORSK_Action_Transform(in, o);
    case VORSK_ACTION_DEPLOY: return new VORSK_Action_Deploy(in, o);
    case VORSK_ACTION_EXPEDITION: return new VORSK_Action_Expedition(in, o);
    case VORSK_ACTION_CONSUME_AND_CHANGE: return new VORSK_Action_Consume_And_Change(in, o);
    case VORSK_ACTION_FIRE_ONCE: return new VORSK_Action_Fire_Once(in, o);
    case VORSK_ACTION_RETRAIN: return new VORSK_Action_Retrain(in, o);
    case VORSK_ACTION_CAPTURE: return new VORSK_Action_Capture(in, o);
    case VORSK_ACTION_LEAVE_AND_CHANGE: return new VORSK_Action_Leave_And_Change(in, o);
    case VORSK_ACTION_HERD: return new VORSK_Action_Herd(in, o);
    default: return nullptr;
  }
}

KVO_Action* vorsk_more_action_for_task(KVO_Task* task, KVO_Static_Object* o, KVO_Static_Object* target, float x,
                                       float y, float z) {
  // The game stack checks both before it calls; the test here covers other callers, since task is
  // dereferenced in the next step.
  if (!task || !o) return nullptr;
  switch (task->action_type) {
    case VORSK_ACTION_CONVERT:
      // The target decides the constructor: with one the action starts on the object, without one
      // it starts from the point x, y, z. Heal, repair, art, hunt and herd follow the same
      // pattern.
      return target ? new VORSK_Action_Convert(o, task, target) : new VORSK_Action_Convert(o, task, x, y, z);
    case VORSK_ACTION_HEAL:
      return target ? new VORSK_Action_Heal(o, task, target) : new VORSK_Action_Heal(o, task, x, y, z);
    case VORSK_ACTION_REPAIR:
      return target ? new VORSK_Action_Repair(o, task, target) : new VORSK_Action_Repair(o, task, x, y, z);
    case VORSK_ACTION_ART:
      return target ? new VORSK_Action_Art(o, task, target) : new VORSK_Action_Art(o, task, x, y, z);
    // Target and point are dropped here; the action gets just its owner and task. Upkeep is made
    // the same way.
    case VORSK_ACTION_DETECT_PLAYERS: return new VORSK_Action_Detect_Players(o, task);
    case VORSK_ACTION_HUNT:
      return target ? new VORSK_Action_Hunt(o, task, target) : new VORSK_Action_Hunt(o, task, x, y, z);
    // The target is passed without a test and the point is dropped, so the trade action itself has
    // to cope with a null target. The same holds for consume and change, capture, and leave and
    // change.
    case VORSK_ACTION_TRADE: return new VORSK_Action_Trade(o, task, target);
    case VORSK_ACTION_REVEAL_TO_ALL: {
      auto* a = new VORSK_Action_Reveal_To_All(o);
      // This constructor takes no task, so the link is set by hand before the action is handed
      // out. Population room and deploy need the same extra step.
      a->task = task;
      return a;
    }
    case VORSK_ACTION_UPKEEP: return new VORSK_Action_Upkeep(o, task);
    case VORSK_ACTION_ADD_POPULATION_ROOM: {
      // The direct maker passes a value from the command here; a task brings none, so -1 takes its
      // place.
      auto* a = new VORSK_Action_Add_Population_Room(o, -1);
      a->task = task;
      return a;
    }
    case VORSK_ACTION_DEPLOY: {
      // Deploy gets both the target, which may be null, and the point, but not z; -1 again stands
      // where a direct command would pass its value.
      auto* a = new VORSK_Action_Deploy(o, target, x, y, -1);
      a->task = task;
      return a;
    }
    // An expedition starts from the point alone, so a target given with the task is ignored.
    case VORSK_ACTION_EXPEDITION: return new VORSK_Action_Expedition(o, task, x, y, z);
    case VORSK_ACTION_CONSUME_AND_CHANGE: return new VORSK_Action_Consume_And_Change(o, task, target);
    case VORSK_ACTION_CAPTURE: return new VORSK_Action_Capture(o, task, target);
    case VORSK_ACTION_LEAVE_AND_CHANGE: return new VORSK_Action_Leave_And_Change(o, task, target);
    case VORSK_ACTION_HERD:
      return target ? new VORSK_Action_Herd(o, task, target) : new VORSK_Action_Herd(o, task, x, y, z);
    // Null sends the game stack on to the engine's factory, so an action type missing from this
    // switch is not an error here.
    default: return nullptr;
  }
}
