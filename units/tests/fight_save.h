// Saving a fight world midway and loading it into a fresh one, as a saved game does: the
// players' object lists, each unit's mind, the path registry, the clock and the generator.
#pragma once

#include <map>
#include <vector>

#include "fight_world.h"
#include "testing/moving_world.h"
#include "units/movement/kvo_path.h"

namespace fight_test {

struct Saved_Fight {
  std::vector<std::vector<uint8_t>> lists;   // per player, the active list's record
  std::map<int32_t, std::vector<uint8_t>> minds;   // unit id: its unit AI's record
  uint32_t random = 0, time = 0, step = 0;
  int32_t id_cursor = 0, negative_id_cursor = 0;   // the world's, saved with it
  std::vector<std::vector<uint8_t>> paths;         // the path registry: id, references, record
  int32_t next_path_id = 0;
  std::vector<std::vector<float>> attributes;      // per player: resources and statistics
};

inline Saved_Fight save_fight(Fight_World& fw) {
  Saved_Fight s;
  for (auto& p : fw.world.players) {
    KVO_Memory_Writer out;
    p->objects->save(out);
    s.lists.push_back(out.bytes);
    for (KVO_Static_Object* o : p->objects->listed())
      if (UnitAIModule* ai = o->get_unit_ai()) {
        KVO_Memory_Writer m;
        ai->save(m);
        s.minds[o->id] = m.bytes;
      }
  }
  for (auto& p : fw.world.players) s.attributes.push_back(p->attributes);
  s.random = skarn_rand_state();
  s.time = fw.world.time;
  s.step = fw.world.step;
  s.paths = testing_support::save_path_registry(fw.world);
  s.next_path_id = fw.world.next_path_id;
  s.id_cursor = fw.world.id_cursor;
  s.negative_id_cursor = fw.world.negative_id_cursor;
  return s;
}

// Into a fresh world: the lists, then the pointers, then each unit's mind (the game's units
// carry theirs in their own record).
inline void load_fight(Fight_World& fw, const Saved_Fight& s) {
  fw.world.world_state = KVO_Game_World::STATE_SETTING_UP;
  ASSERT_TRUE(testing_support::load_path_registry(fw.world, s.paths));
  fw.world.next_path_id = s.next_path_id;
  for (size_t n = 0; n < s.lists.size(); ++n) {
    KVO_Player* p = fw.world.players[n].get();
    p->objects->delete_all();
    kvo_loading_player = p;
    KVO_Memory_Reader in(s.lists[n].data(), s.lists[n].size());
    ASSERT_TRUE(p->objects->load(in, &fw.world)) << "player " << n;
    kvo_loading_player = nullptr;
  }
  for (auto& p : fw.world.players) p->objects->rebuild_after_load();
  for (const auto& [id, bytes] : s.minds) {
    KVO_Static_Object* o = fw.world.get_object(id);
    ASSERT_NE(o, nullptr) << id;
    auto* ai = new UnitAIModule(o, 10);
    KVO_Memory_Reader in(bytes.data(), bytes.size());
    ASSERT_TRUE(ai->load(in));
    delete o->unit_ai;
    o->unit_ai = ai;
  }
  for (size_t n = 0; n < s.attributes.size() && n < fw.world.players.size(); ++n)
    fw.world.players[n]->attributes = s.attributes[n];
  skarn_set_rand_state(s.random);
  fw.world.time = s.time;
  fw.world.step = s.step;
  fw.world.id_cursor = s.id_cursor;
  fw.world.negative_id_cursor = s.negative_id_cursor;
  fw.world.world_state = KVO_Game_World::STATE_RUNNING;
}

}  // namespace fight_test
