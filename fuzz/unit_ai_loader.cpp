// A unit AI's record read from arbitrary bytes: a record that loads is saved again and
// stepped once.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/core/record_io.h"
#include "fuzz/fuzz_world.h"
#include "objects/kvo_static_object.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto w = fuzz_small_world(2, 4, [](KVO_Player& p) {
    auto m = std::make_unique<KVO_Master_Animated_Object>();
    m->id = 1;
    m->hit_points = 30;
    p.masters[1] = std::move(m);
  });
  KVO_Static_Object* unit = w->players[1]->masters[1]->make_object(w->players[1].get(), 3.5f, 3.5f, 0);
  if (!unit) return 0;
  UnitAIModule ai(unit, 10);
  KVO_Memory_Reader in(data, size);
  if (ai.load(in) && in.ok()) {
    KVO_Memory_Writer out;
    ai.save(out);
    ai.update(100);
  }
  return 0;
}
