// A small world for the map's own structures (indexes, zone maps, visibility, location
// lists): a real world and map of the given size seen through the host record the world
// fills, plus what the players do not keep yet (their tile lists, shared vision, the
// computer players' notices), recorded here. And the test object: a world object with a
// prototype and an owner of its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_world_map_host.h"

namespace testing_support {

// An object with its own prototype (footprint and obstruction data) and owner.
class Test_Index_Object : public KVO_Static_Object {
 public:
  Test_Index_Object(int32_t object_id, float x, float y, float rx, float ry, uint8_t type, uint8_t obstruction_class = 1,
                    int32_t player = 1, uint8_t layer = 0)
      : prototype(std::make_unique<KVO_Master_Static_Object>()),
        player_object(std::make_unique<KVO_Player>(nullptr, static_cast<int16_t>(player))) {
    prototype->x_radius = rx, prototype->y_radius = ry;
    prototype->obstruction_kind = type, prototype->obstruction_class = obstruction_class;
    prototype->movement_layer = layer;
    id = object_id, master = prototype.get(), owner = player_object.get();
    this->x = x, this->y = y;
  }
  // The prototype and player go before the object's own destructor runs.
  ~Test_Index_Object() override { owner = nullptr, master = nullptr; }
  int32_t is_passable_for(int32_t player) override { return passable_for >> player & 1; }
  std::unique_ptr<KVO_Master_Static_Object> prototype;
  std::unique_ptr<KVO_Player> player_object;
  uint32_t passable_for = 0;  // bit n: lets player n through
};

class Test_World : public KVO_World_Map_Host {
 public:
  Test_World(int32_t w, int32_t h, int32_t terrain = 0) : KVO_World_Map_Host(&world) {
    world.map = std::make_unique<KVO_Map>(&world);
    world.map->new_map(w, h);
    for (KVO_Tile& t : world.map->tiles) t.terrain = static_cast<uint8_t>(terrain);
  }
  KVO_Map& map() { return *world.map; }
  void set_terrain(int32_t x, int32_t y, int32_t t) { map().get_tile(x, y)->terrain = static_cast<uint8_t>(t); }
  // Rows of characters: '.' terrain 0, '~' terrain 1, digits their terrain.
  void paint(const std::vector<std::string>& rows) {
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) {
        const char c = rows[y][x];
        set_terrain(static_cast<int32_t>(x), static_cast<int32_t>(y), c == '~' ? 1 : c == '.' ? 0 : c - '0');
      }
  }
  uint8_t get_fog(int32_t x, int32_t y) { return map().get_tile(x, y)->drawn_visibility; }

  // The object joins the world's object table and the list of its tile; the caller keeps it
  // alive as long as the world.
  void add_object(Test_Index_Object* o) {
    world.add_object(o);
    map().add_tile_object(map().get_tile(static_cast<int32_t>(o->x), static_cast<int32_t>(o->y)), o);
  }
  void remove_object(Test_Index_Object* o) {
    map().remove_tile_object(map().get_tile(static_cast<int32_t>(o->x), static_cast<int32_t>(o->y)), o);
    world.remove_object(o->id);
  }

  // What the players will keep.
  std::map<int32_t, uint32_t> shared;  // viewer -> players whose vision it shares
  bool shares_vision(int32_t viewer, int32_t player) const override {
    auto it = shared.find(viewer);
    return it != shared.end() && (it->second >> player & 1);
  }
  uint32_t vision_players(int32_t player) const override {
    auto it = shared.find(player);
    return (1u << player) | (it != shared.end() ? it->second : 0);
  }
  KVO_Tile_List explored[16], changed[16];
  KVO_Tile_List* explored_tiles(int32_t p) override { return p >= 0 && p < 16 ? &explored[p] : nullptr; }
  KVO_Tile_List* changed_tiles(int32_t p) override { return p >= 0 && p < 16 ? &changed[p] : nullptr; }
  int32_t notices = 0;
  void notify_tile_seen(int32_t, int32_t, int32_t) override { ++notices; }

  KVO_Game_World world;
};

}  // namespace testing_support
