// Leaving a Gaia object inside the host and changing back.
#include "units/actions/vorsk_action_leave_and_change.h"

#include "app/vorsk_unit_pairs.h"
#include "objects/kvo_static_object.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_more.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Leaves a new object of player 0 inside the target and then turns the owner into the unit paired
// with it, supplying the target test and the final step to the shared pair change.
VORSK_Action_Leave_And_Change::VORSK_Action_Leave_And_Change(KVO_Static_Object* u, KVO_Task* t,
                                                             KVO_Static_Object* target_object)
    : VORSK_Action_Pair_Change(u, t, target_object, VORSK_ACTION_LEAVE_AND_CHANGE) {}

VORSK_Action_Leave_And_Change::VORSK_Action_Leave_And_Change(KVO_Byte_Reader& in, KVO_Static_Object* o)
    : VORSK_Action_Pair_Change(in, o, VORSK_ACTION_LEAVE_AND_CHANGE) {}

bool VORSK_Action_Leave_And_Change::right_kind(const KVO_Static_Object* o) const {
  return prototype_of(o) == HOST_PROTOTYPE;
}

void VORSK_Action_Leave_And_Change::change_at_target() {
  // The new object is made at the owner's place and put into the target only while that is alive.
  // If this is skipped or fails, the owner still changes.
  KVO_Game_World* w = world();
  KVO_Player* gaia = w ? w->get_player(0) : nullptr;
  if (gaia && target->state == KVO_Static_Object::STATE_ALIVE)
    if (KVO_Static_Object* left = gaia->make_object(LEFT_PROTOTYPE, owner->x, owner->y, owner->z, 0))
      left->enter_object(target, 0);
  become(unconvert_unit_id(prototype_of(owner)));
}
