// A game unit's action stack read from arbitrary bytes: the game stack's factory reads the
// game's actions (conversion, hunting, trade, transformations, monuments ...) besides the
// engine's; a stack that loads resolves its targets, is saved again and is cleared (each action
// restarted as it surfaces); the world then goes with everything in it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_world.h"
#include "units/actions/vorsk_action_list.h"
#include "world/vorsk_master_combat_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_Unit_World<VORSK_Master_Combat_Object> s({104, 110, 111, 106}, 10);
  return fuzz_action_stack<VORSK_Action_List>(s.unit, data, size);
}
