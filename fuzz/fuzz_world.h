// The small world the object and unit fuzz targets read into: a 16 x 16 map, a few empty
// sprites, and players 0 .. n-1 with zeroed attributes, the prototypes the target gives
// them, and their object lists.
#pragma once

#include <functional>
#include <memory>

#include "media/kvo_sprite.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

inline std::unique_ptr<KVO_Game_World> fuzz_small_world(int16_t players, size_t master_slots,
                                                         const std::function<void(KVO_Player&)>& add_masters) {
  auto w = std::make_unique<KVO_Game_World>();
  w->map = std::make_unique<KVO_Map>(w.get());
  w->map->new_map(16, 16);
  w->map->setup_tile_lists();
  w->world_state = KVO_Game_World::STATE_RUNNING;
  w->step_seconds = 0.5f;
  for (int16_t i = 0; i < 4; ++i) w->sprites.push_back(std::make_unique<KVO_Sprite>(i));
  for (int16_t n = 0; n < players; ++n) {
    auto p = std::make_unique<KVO_Player>(w.get(), n);
    p->attributes.assign(200, 0.0f);
    p->masters.resize(master_slots);
    add_masters(*p);
    p->make_lists();
    w->players.push_back(std::move(p));
  }
  return w;
}
