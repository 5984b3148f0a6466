// The game stack's two factories.
#include "units/actions/vorsk_action_list.h"

#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action_enter.h"
#include "objects/vorsk_building_object.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_build.h"
#include "units/actions/vorsk_action_produce.h"
#include "units/actions/vorsk_action_research.h"
#include "world/kvo_task_list.h"

// Makes the actions for a stack's owner in two ways, from a saved record or from a task, and hooks
// production and research into buildings. Each factory tries its own switch first, then the
// matching vorsk_more function, then the engine's, and returns the first action made. The hook
// object at the end is set up during static initialisation, so no call from a stack is needed to
// fill the hooks.
KVO_Action* VORSK_Action_List::create_action_for_load(KVO_Byte_Reader& in, int16_t t) {
  switch (t) {
    case ACTION_ENTER: return new KVO_Action_Enter(in, owner);
    case ACTION_UNLOAD: return new KVO_Action_Unload(in, owner);
    case VORSK_ACTION_BUILD: return new VORSK_Action_Build(in, owner);
    case VORSK_ACTION_PRODUCE: return new VORSK_Action_Produce(in, owner);
    case VORSK_ACTION_RESEARCH: return new VORSK_Action_Research(in, owner);
    default: break;
  }
  // The further factory leaves the reader untouched for a type it does not know, so the engine's
  // factory still starts at the beginning of the record.
  if (KVO_Action* a = vorsk_more_action_for_load(in, t, owner)) return a;
  return engine_action_for_load(in, t);
}

KVO_Action* VORSK_Action_List::create_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y,
                                                      float z, int32_t) {
  if (!task || !owner) return nullptr;
  switch (task->action_type) {
    // Without a target the answer is null at once; neither the further factory nor the engine's is
    // asked.
    case ACTION_ENTER: return target ? new KVO_Action_Enter(owner, task, target) : nullptr;
    case ACTION_UNLOAD: return new KVO_Action_Unload(owner, task, x, y, z);
    case VORSK_ACTION_BUILD:
      return target ? new VORSK_Action_Build(owner, task, target) : new VORSK_Action_Build(owner, task, x, y, z);
    default: break;
  }
  if (KVO_Action* a = vorsk_more_action_for_task(task, owner, target, x, y, z)) return a;
  return engine_action_for_task(task, target, x, y, z);
}

// Buildings make their production and research actions, and read their progress, through
// these hooks; they are filled once this stack exists in the program.
namespace {
struct Building_Action_Hooks {
  Building_Action_Hooks() {
    VORSK_Building_Actions& h = vorsk_building_actions();
    h.make_produce = [](VORSK_Building_Object* b, int16_t id, int32_t tag, int32_t pay) -> KVO_Action* {
      return new VORSK_Action_Produce(b, id, tag, pay);
    };
    h.make_research = [](VORSK_Building_Object* b, int16_t id, int32_t tag) -> KVO_Action* {
      return new VORSK_Action_Research(b, id, tag);
    };
    h.production_progress = [](KVO_Action* a, int16_t& id, int16_t& percent) {
      // An action of another class, or null, fails the cast and leaves id and percent as the
      // caller set them, so the caller needs its own starting values.
      if (auto* p = dynamic_cast<VORSK_Action_Produce*>(a)) p->get_progress(id, percent);
    };
    h.research_progress = [](KVO_Action* a, int16_t& id, int16_t& percent) {
      if (auto* r = dynamic_cast<VORSK_Action_Research*>(a)) r->get_progress(id, percent);
    };
  }
} building_action_hooks;
}  // namespace
