// An action stack read from arbitrary bytes for a unit of a small world: a stack that loads
// resolves its targets, is saved again, and is cleared (each action restarted as it
// surfaces); the world then goes with everything in it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_world.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_master_animated_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz_Unit_World<KVO_Master_Combat_Object> s({7, 5, 5}, 0);
  return fuzz_action_stack<KVO_Action_List>(s.unit, data, size);
}
