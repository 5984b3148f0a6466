// Terrain clumps (forests, lakes, patches) grown over a base terrain like small lands, and
// cliffs laid as random walks over 3 x 3-tile cells of even ground.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scenario/random_map/kvo_random_map_land.h"

inline constexpr int32_t RANDOM_MAP_MAX_CLUMPS = 999;

struct Random_Map_Terrain_Info {
  int32_t tiles = 0;
  int32_t terrain = 0;
  int32_t clumps = 1;
  int32_t spacing = 0;
  int32_t base_terrain = 0;
  int32_t clumping = 20;
  int32_t avoid_mode = 0;   // 0 none, 1 avoid the points, 2 also one clump per player zone
  int32_t min_elevation = 0, max_elevation = 255;
  int32_t avoid_occupied = 0;
};

struct Random_Map_Terrain_Set {
  std::array<Random_Map_Terrain_Info, RANDOM_MAP_SET_SIZE> entries{};
  int32_t entry_count = 0;
  std::array<Random_Map_Avoid_Point, RANDOM_MAP_SET_SIZE> avoid{};
  int32_t avoid_count = 0;
};

struct Random_Map_Cliff_Point {
  int32_t x = 0, y = 0, radius = 0;
};

struct Random_Map_Cliff_Set {
  int32_t min_count = 3, max_count = 9, min_length = 5, max_length = 9, turn_chance = 36;
  int32_t terrain_distance = 2, cliff_distance = 2;
  std::array<Random_Map_Cliff_Point, RANDOM_MAP_SET_SIZE> avoid{};
  int32_t avoid_count = 0;
};

class KVO_Random_Map_Terrain : public KVO_RANDOM_MAP_MODULE {
 public:
  KVO_Random_Map_Terrain(KVO_Map* map, KVO_RANDOM_MAP_MODULE* parent, const Random_Map_Terrain_Set& set);
  bool module() override;
  void paint_entry(const Random_Map_Terrain_Info& entry);
  int32_t placement_check(const Random_Map_Terrain_Info& entry, int32_t c, int32_t r);

  Random_Map_Terrain_Set set;
  std::vector<uint8_t> avoid_grid;   // the avoid values, kept apart from the work grid
};

class KVO_Random_Map_Cliffs : public KVO_RANDOM_MAP_MODULE {
 public:
  KVO_Random_Map_Cliffs(KVO_Map* map, KVO_RANDOM_MAP_MODULE* parent, const Random_Map_Cliff_Set& set);
  bool module() override;

  Random_Map_Cliff_Set set;
  // The cells of every cliff laid, walk by walk (tests read them).
  std::vector<std::vector<std::pair<int32_t, int32_t>>> walks;
};
