// A formation's saved record read from arbitrary bytes: it loads only within the bounds a
// formation can hold, and a record that loads writes back the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/core/record_io.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_game_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KVO_Game_World* world = new KVO_Game_World();
  KVO_Memory_Reader r(data, size);
  KVO_Formation f(world, true);
  if (!f.load(r)) return 0;
  if (f.member_count > KVO_Formation::MAX_MEMBERS) std::abort();
  KVO_Memory_Writer w;
  f.save(w);
  if (w.bytes.size() != r.position() || std::memcmp(w.bytes.data(), data, w.bytes.size()) != 0) std::abort();
  return 0;
}
