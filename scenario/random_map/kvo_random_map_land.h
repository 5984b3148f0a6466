// Lands and connections: the land module paints the map's base terrain and grows each land
// from a square seed to its tile count, apart from other lands and inside its area with a
// fuzzy edge; the connection module joins points by the cheapest paths over the terrain,
// widens them and replaces terrains along them, then lays beaches where land meets water.
#pragma once

#include <array>
#include <cstdint>

#include "scenario/random_map/kvo_random_map_module.h"

inline constexpr int32_t RANDOM_MAP_SET_SIZE = 99;
inline constexpr int32_t RANDOM_MAP_TERRAINS = 99;

struct Random_Map_Land_Info {
  int32_t tiles = 0;
  int32_t terrain = 0;
  int32_t x = -1, y = -1;
  int32_t base_size = 3;
  int32_t spacing = 0;
  uint8_t zone = 0;   // lands of one zone grow as one
  int32_t clumping = 8;
  int32_t area_left = 0, area_top = 0, area_right = 0, area_bottom = 0;
  uint8_t fuzz = 20;
};

struct Random_Map_Land_Set {
  std::array<Random_Map_Land_Info, RANDOM_MAP_SET_SIZE> lands{};
  int32_t land_count = 0;
  uint8_t base_terrain = 0;
  int32_t area_left = 0, area_top = 0, area_right = 0, area_bottom = 0;
  uint8_t fuzz = 20;
};

struct Random_Map_Point {
  int32_t x = 0, y = 0;
};

struct Random_Map_Connection_Info {
  std::array<Random_Map_Point, RANDOM_MAP_SET_SIZE> points{};
  int32_t point_count = 0;
  std::array<int32_t, RANDOM_MAP_TERRAINS> width{}, variation{}, replacement{};
  std::array<float, RANDOM_MAP_TERRAINS> cost{};
  Random_Map_Connection_Info() {
    width.fill(1);
    variation.fill(0);
    replacement.fill(-1);
    cost.fill(1.0f);
  }
};

struct Random_Map_Connection_Set {
  std::array<Random_Map_Connection_Info, RANDOM_MAP_SET_SIZE> connections{};
  int32_t connection_count = 0;
};

class KVO_Random_Map_Land : public KVO_RANDOM_MAP_MODULE {
 public:
  // Work grid marks: free and closed to every land; any other value is a land's zone.
  static constexpr uint8_t FREE = 254, REJECTED = 255;
  KVO_Random_Map_Land(KVO_Map* map, KVO_RANDOM_MAP_MODULE* parent, const Random_Map_Land_Set& set);
  bool module() override;
  int32_t neighbour_score(int32_t land, int32_t c, int32_t r);
  int32_t edge_rejection(int32_t land, int32_t c, int32_t r) const;

  Random_Map_Land_Set set;
};

class KVO_Random_Map_Connections : public KVO_RANDOM_MAP_MODULE {
 public:
  KVO_Random_Map_Connections(KVO_Map* map, KVO_RANDOM_MAP_MODULE* parent, const Random_Map_Connection_Set& set);
  bool module() override;
  void connect(const Random_Map_Connection_Info& info, const Random_Map_Point& from, const Random_Map_Point& to);

  Random_Map_Connection_Set set;
};

// Where land meets water 1, 4, 22 or 23: beach terrains become 37, every other land 2.
void random_map_beach_pass(KVO_RANDOM_MAP_MODULE& module);
// Paints the terrain of a rectangle without terrain objects (clamped to the map).
void random_map_paint_rect(KVO_RANDOM_MAP_MODULE& module, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain);
