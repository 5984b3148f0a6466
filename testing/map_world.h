// A small world for the map's tests and its text dump. The world has a game map, terrains
// numbered like the default world's (0 grass, 1 water, 2 shore, 4 shallows, 5 forest floor
// with trees at 400 per mille), Gaia and player 1 with the same prototypes, and objects
// that stand in their tile's object list.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_map.h"

namespace testing_support {

// While it lives, prototypes make objects that stand in the list of the tile under them (on
// their owner's world's map) and leave it when deleted; the objects left are deleted with it.
class Tile_Object_Factory {
 public:
  Tile_Object_Factory();
  ~Tile_Object_Factory();
  Tile_Object_Factory(const Tile_Object_Factory&) = delete;
  Tile_Object_Factory& operator=(const Tile_Object_Factory&) = delete;
  // Every object made that is not deleted yet.
  std::set<KVO_Static_Object*> live;

 private:
  KVO_Object_Factory previous;
};

class Map_World {
 public:
  // Prototype ids of the fixture.
  static constexpr int16_t TREE = 349, ORE = 102, NOVA = 103, FOOD = 59, HOUSE = 70, ROCK = 20;
  // Terrain restriction rows: 0 dry land only, 1 anything.
  static constexpr int16_t LAND = 0, ANYWHERE = 1;

  Map_World(int32_t width, int32_t height);
  ~Map_World();
  Map_World(const Map_World&) = delete;
  Map_World& operator=(const Map_World&) = delete;

  // A prototype of the id for Gaia and player 1 (type code, half size, restriction row).
  KVO_Master_Static_Object* add_master(int16_t id, uint8_t type_code, float radius, int16_t restriction);
  // The objects of a prototype id on tile (x, y), or on the whole map with x < 0.
  int32_t count(int16_t id, int32_t x = -1, int32_t y = -1) const;
  int32_t count_alive(int16_t id, int32_t x, int32_t y) const;
  KVO_Static_Object* make(KVO_Player* player, int16_t id, float x, float y);

  Tile_Object_Factory objects;
  KVO_Game_World world;
  VORSK_Map* map;
  KVO_Player* gaia;
  KVO_Player* player;
  // Every object made that is not deleted yet.
  std::set<KVO_Static_Object*>& live = objects.live;
};

// One character per tile and row: terrain as 0-9, a-z, A-S (by number), then elevation as
// 0-8, with a header line for each block.
std::string map_dump(const KVO_Map& map);
// Compares the text with the golden file (SKARN_UPDATE_GOLDEN=1 rewrites it); the empty
// string when they match, else where they first differ.
std::string compare_golden(const std::string& path, const std::string& text);

}  // namespace testing_support
