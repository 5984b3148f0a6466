// A world of real moving objects for the movement tests and benchmarks: a map drawn from
// ASCII rows ('.' land, '#' water that land units cannot enter), Gaia and two players with
// one walking prototype each, and a step that runs every unit's movement update and object
// update the way a move action's Goto state does.
// Also the path registry as a saved game carries it.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/record_io.h"
#include "objects/kvo_moving_object.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_world_path_host.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"

namespace testing_support {

// A running world's map (not yet sized) whose terrains are all loaded, with one terrain
// restriction row that lets land units on every terrain but water's.
inline KVO_Map* make_land_map(KVO_Game_World& world, float dt) {
  world.map = std::make_unique<KVO_Map>(&world);
  KVO_Map* map = world.map.get();
  map->terrain_count = KVO_Terrain_Entry::TABLE_SIZE;
  for (auto& t : map->terrains) t.loaded = 1;
  std::vector<float> land(KVO_Terrain_Entry::TABLE_SIZE, 1.0f);
  // Every terrain of the water class: the index's mask is per class, not per terrain.
  for (int32_t t : {1, 15, 16, 22, 23}) land[size_t(t)] = 0;
  world.restriction_factors = {land};
  world.world_state = KVO_Game_World::STATE_RUNNING;
  world.step_seconds = dt;
  return map;
}

class Moving_World {
 public:
  static constexpr int16_t WALKER = 10;
  static constexpr int32_t WATER = 1;

  // Rows by y; every row as long as the first.
  Moving_World(const std::vector<std::string>& rows, float dt) : rows(rows) {
    const int32_t w = int32_t(rows.at(0).size()), h = int32_t(rows.size());
    map = make_land_map(world, dt);
    for (int16_t n = 0; n < 3; ++n) {
      auto p = std::make_unique<KVO_Player>(&world, n);
      p->attributes.assign(200, 0.0f);
      p->masters.resize(WALKER + 1);
      auto m = std::make_unique<KVO_Master_Moving_Object>();
      m->id = m->base_id = WALKER;
      m->hit_points = 10;
      m->speed = 1.0f;
      m->x_radius = m->y_radius = 0.2f;
      m->height = 1;
      m->terrain_restriction = 0;
      m->obstruction_kind = 3;
      m->obstruction_class = 1;
      walkers.push_back(m.get());
      p->masters[WALKER] = std::move(m);
      world.players.push_back(std::move(p));
    }
    map->new_map(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (rows[size_t(y)][size_t(x)] == '#') map->get_tile(x, y)->terrain = uint8_t(WATER);
    map->ground_index->fill_terrain_classes();
  }

  bool blocked(int32_t x, int32_t y) const {
    return y < 0 || x < 0 || y >= int32_t(rows.size()) || x >= int32_t(rows[0].size()) ||
           rows[size_t(y)][size_t(x)] == '#';
  }

  KVO_Moving_Object* make_unit(int32_t player, float x, float y) {
    auto* u = new KVO_Moving_Object(walkers[size_t(player)], world.players[size_t(player)].get(), x, y, 0, 1);
    units.push_back(u);
    return u;
  }

  // Sends the unit to the point within the range, as a move action does.
  static bool order(KVO_Moving_Object* u, float x, float y, float range) {
    return u->setup_move_order(nullptr, x, y, 0, range, 0, 0, -1);
  }

  // One world step: the clock, then each unit still under way moves; results[i] keeps the
  // last answer of unit i (0 moving, 1 failed, 2 done).
  void step() {
    world.time += uint32_t(std::lround(world.step_seconds * 1000));
    ++world.step;
    results.resize(units.size(), 0);
    for (size_t i = 0; i < units.size(); ++i) {
      KVO_Moving_Object* u = units[i];
      if (results[i] == 0) results[i] = u->move_order ? u->update_movement() : 1;
      u->update();
    }
  }

  // Per-step state in one number: positions and check values, in unit order.
  double checksum() const {
    double s = 0;
    for (KVO_Moving_Object* u : units) s += double(u->position.x) * 3 + double(u->position.y) * 7 + u->get_check_value();
    return s;
  }

  std::vector<std::string> rows;
  KVO_Game_World world;
  KVO_Map* map = nullptr;
  std::vector<KVO_Master_Moving_Object*> walkers;
  std::vector<KVO_Moving_Object*> units;  // owned by their players' lists
  std::vector<int> results;
};

// A map of the size with a wall of water along column wall_x, open only at rows gap_y0
// to gap_y1 (none when gap_y1 < gap_y0), and a water border.
inline std::vector<std::string> wall_rows(int32_t w, int32_t h, int32_t wall_x, int32_t wall_y0, int32_t wall_y1,
                                          int32_t gap_y0 = 1, int32_t gap_y1 = 0) {
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1 ||
          (x == wall_x && y >= wall_y0 && y <= wall_y1 && !(y >= gap_y0 && y <= gap_y1)))
        rows[size_t(y)][size_t(x)] = '#';
  return rows;
}

// The world's path registry as a saved game carries it: per path its id, its reference
// count and its record; and back into a world (its next path id is the caller's).
inline std::vector<std::vector<uint8_t>> save_path_registry(KVO_Game_World& w) {
  std::vector<std::vector<uint8_t>> out;
  for (KVO_Path* p = w.path_head->next; p != w.path_head; p = p->next) {
    KVO_Memory_Writer b;
    b.i32(p->id);
    b.i32(p->ref_count);
    p->save(b);
    out.push_back(b.bytes);
  }
  return out;
}
inline bool load_path_registry(KVO_Game_World& w, const std::vector<std::vector<uint8_t>>& paths) {
  for (const std::vector<uint8_t>& bytes : paths) {
    KVO_Memory_Reader in(bytes.data(), bytes.size());
    w.next_path_id = in.i32();
    const int32_t refs = in.i32();
    KVO_Path* p = w.new_path();
    if (!p || !p->load(in)) return false;
    p->ref_count = refs;
  }
  return true;
}

}  // namespace testing_support
