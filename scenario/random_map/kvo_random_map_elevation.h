// Hills as stacked layers: each layer grows clumps of one height over the tiles of the layer
// below on one terrain, away from the avoid points; the map smooths the slopes after each.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "scenario/random_map/kvo_random_map_land.h"

struct Random_Map_Elevation_Info {
  int32_t tiles = 0;
  int32_t height = 1;
  int32_t clumps = 1;
  int32_t spacing = 2;
  int32_t base_elevation = 0;
  int32_t terrain = 0;
};

struct Random_Map_Elevation_Set {
  std::array<Random_Map_Elevation_Info, RANDOM_MAP_SET_SIZE> layers{};
  int32_t layer_count = 0;
  std::array<Random_Map_Avoid_Point, RANDOM_MAP_SET_SIZE> avoid{};
  int32_t avoid_count = 0;
};

class KVO_Random_Map_Elevation : public KVO_RANDOM_MAP_MODULE {
 public:
  KVO_Random_Map_Elevation(KVO_Map* map, KVO_RANDOM_MAP_MODULE* parent, const Random_Map_Elevation_Set& set);
  bool module() override;
  void grow_layer(const Random_Map_Elevation_Info& layer);
  bool square_test(const Random_Map_Elevation_Info& layer, int32_t c, int32_t r);

  Random_Map_Elevation_Set set;
};
