// A player's object list read from arbitrary bytes into a small world (static, animated,
// ghost and moving objects, the game's units and buildings): a record that loads is placed,
// its movers run their movement update, it is stepped twice and saved again; the world then
// goes with everything in it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/core/record_io.h"
#include "fuzz/fuzz_world.h"
#include "objects/kvo_moving_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_master_combat_object.h"

namespace {
std::unique_ptr<KVO_Game_World> small_world() {
  return fuzz_small_world(3, 250, [](KVO_Player& p) {
    auto plain = std::make_unique<KVO_Master_Static_Object>();
    plain->id = 1;
    plain->hit_points = 100;
    plain->line_of_sight = 3;
    plain->x_radius = plain->y_radius = 0.5f;
    plain->height = 1;
    plain->ghost_mode = 1;
    p.masters[1] = std::move(plain);
    auto animated = std::make_unique<KVO_Master_Animated_Object>();
    animated->id = 2;
    animated->hit_points = 20;
    p.masters[2] = std::move(animated);
    auto walker = std::make_unique<KVO_Master_Moving_Object>();
    walker->id = 3;
    walker->hit_points = 10;
    walker->speed = 1.0f;
    walker->x_radius = walker->y_radius = 0.2f;
    walker->height = 1;
    p.masters[3] = std::move(walker);
    auto ghost = std::make_unique<KVO_Master_Doppleganger_Object>();
    ghost->id = 243;
    ghost->hit_points = 1;
    ghost->recycle_flag = 1;
    p.masters[243] = std::move(ghost);
    // The game's unit and building, so their records (types 70 and 80) load too.
    auto unit = std::make_unique<VORSK_Master_Combat_Object>();
    unit->id = 4;
    unit->unit_class = 6;
    unit->hit_points = 30;
    unit->x_radius = unit->y_radius = 0.2f;
    unit->height = 1;
    p.masters[4] = std::move(unit);
    auto building = std::make_unique<VORSK_Master_Building_Object>();
    building->id = 5;
    building->unit_class = 3;
    building->hit_points = 300;
    building->work_time = 10;
    building->x_radius = building->y_radius = 1.0f;
    building->height = 2;
    p.masters[5] = std::move(building);
  });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<KVO_Game_World> w = small_world();
  KVO_Memory_Reader in(data, size);
  KVO_Object_List& list = *w->players[1]->objects;
  if (list.load(in, w.get())) {
    for (auto& p : w->players)
      for (KVO_Object_List* l : {p->objects.get(), p->sleeping_objects.get(), p->doppleganger_objects.get()})
        l->rebuild_after_load();
    // A loaded moving object also runs its movement update on whatever orders it read.
    for (int32_t i = 0; i < list.get_count(); ++i)
      if (auto* m = dynamic_cast<KVO_Moving_Object*>(list.at(i))) m->update_movement();
    list.update();
    list.update();
    KVO_Memory_Writer out;
    list.save(out);
  }
  return 0;
}
