// A game unit's action stack read from arbitrary bytes: the game stack's factory reads the
// game's actions (conversion, hunting, trade, transformations, monuments ...) besides the
// engine's; a stack that loads resolves its targets, is saved again and is cleared (each action
// restarted as it surfaces); the world then goes with everything in it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_world.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "units/actions/vorsk_action_list.h"
#include "world/kvo_game_world.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_master_combat_object.h"

namespace {
struct Small_World {
  KVO_Task_List tasks;
  std::unique_ptr<KVO_Game_World> w;
  KVO_Static_Object* unit = nullptr;
  Small_World() {
    const int16_t kinds[] = {104, 110, 111, 106};
    for (int16_t k = 0; k < 4; ++k) tasks.create_task(1, k)->action_type = kinds[k];
    w = fuzz_small_world(3, 10, [this](KVO_Player& p) {
      auto m = std::make_unique<VORSK_Master_Combat_Object>();
      m->id = 1;
      m->hit_points = 30;
      m->speed = 1;
      m->carry_capacity = 10;
      m->task_list = &tasks;
      p.masters[1] = std::move(m);
    });
    unit = w->players[1]->masters[1]->make_object(w->players[1].get(), 3.5f, 3.5f, 0);
    w->players[2]->masters[1]->make_object(w->players[2].get(), 6.5f, 6.5f, 0);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Small_World s;
  if (!s.unit) return 0;
  VORSK_Action_List list(s.unit);
  KVO_Memory_Reader in(data, size);
  if (list.load(in)) {
    list.resolve_pointers();
    KVO_Memory_Writer out;
    list.save(out);
    list.clear();
  }
  return 0;
}
