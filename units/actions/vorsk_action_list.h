// The game layer's action stack: the engine stack with two factories that know the game's
// action types, by saved type code and by a task of the unit's prototype. The game combat
// object makes it for its units; every other stack is an engine stack.
//
// The factories handle the enter and unload actions and the build, produce and research
// actions here; the other game actions register in vorsk_more_action_for_load and
// vorsk_more_action_for_task (vorsk_action_list_more.cpp); every type neither knows goes to
// the engine's factories.
#pragma once

#include "units/actions/kvo_action_list.h"

class VORSK_Action_List : public KVO_Action_List {
 public:
  explicit VORSK_Action_List(KVO_Static_Object* owner) : KVO_Action_List(owner) {}

  KVO_Action* create_action_for_load(KVO_Byte_Reader& in, int16_t type) override;
  KVO_Action* create_action_for_task(KVO_Task* task, KVO_Static_Object* target, float x, float y, float z,
                                     int32_t flag) override;
};

// The further game actions: each answers null for a type it does not make.
KVO_Action* vorsk_more_action_for_load(KVO_Byte_Reader& in, int16_t type, KVO_Static_Object* owner);
KVO_Action* vorsk_more_action_for_task(KVO_Task* task, KVO_Static_Object* owner, KVO_Static_Object* target, float x,
                                       float y, float z);
