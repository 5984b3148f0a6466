// The small world the object and unit fuzz targets read into: a 16 x 16 map, a few empty
// sprites, and players 0 .. n-1 with zeroed attributes, the prototypes the target gives
// them, and their object lists; and the unit world and stack round trip of the action
// stack targets.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

#include "media/kvo_sprite.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"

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

// A unit of player 1 (prototype 1 of the given master kind, its tasks of the given action
// types) beside an enemy of player 2: what the action stack loaders read a stack for.
template <class Master>
struct Fuzz_Unit_World {
  KVO_Task_List tasks;
  std::unique_ptr<KVO_Game_World> w;
  KVO_Static_Object* unit = nullptr;
  Fuzz_Unit_World(std::initializer_list<int16_t> task_kinds, int16_t carry_capacity) {
    int16_t k = 0;
    for (int16_t kind : task_kinds) tasks.create_task(1, k++)->action_type = kind;
    w = fuzz_small_world(3, 10, [&](KVO_Player& p) {
      auto m = std::make_unique<Master>();
      m->id = 1;
      m->hit_points = 30;
      m->speed = 1;
      m->carry_capacity = carry_capacity;
      m->task_list = &tasks;
      p.masters[1] = std::move(m);
    });
    unit = w->players[1]->masters[1]->make_object(w->players[1].get(), 3.5f, 3.5f, 0);
    w->players[2]->masters[1]->make_object(w->players[2].get(), 6.5f, 6.5f, 0);
  }
};

// A stack that loads from the bytes resolves its targets, is saved again and is cleared
// (each action restarted as it surfaces).
template <class List>
int fuzz_action_stack(KVO_Static_Object* unit, const uint8_t* data, size_t size) {
  if (!unit) return 0;
  List list(unit);
  KVO_Memory_Reader in(data, size);
  if (list.load(in)) {
    list.resolve_pointers();
    KVO_Memory_Writer out;
    list.save(out);
    list.clear();
  }
  return 0;
}
