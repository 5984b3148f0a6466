// The random map script compiler of both layers, as far as map generation needs it until
// the script language exists: it keeps the script's name and resource and paints one fixed,
// readable layout through the map's editing operations, drawing only from the shared
// generator. Grass all over, a lake of water and shallows with its shore, two forest belts,
// two low hills, and clusters of trees, ore, nova and food on a regular grid, so that every
// spot of dry land has each of them within 12 tiles.
#pragma once

#include <cstdint>
#include <string>

class KVO_Map;
class KVO_Game_World;

class KVO_Random_Map_Script {
 public:
  // Prototypes and terrains of the default world the layout uses.
  static constexpr int32_t TREE = 349, ORE = 102, NOVA = 103, FOOD = 59;
  static constexpr int32_t GRASS = 0, WATER = 1, SHALLOWS = 4, FOREST = 5;
  // Cluster grid: one cluster of each kind per cell of this many tiles.
  static constexpr int32_t CELL = 12;

  // The script file name, or (with a resource id other than -1) the built-in script's name.
  KVO_Random_Map_Script(const char* script, int32_t resource);
  virtual ~KVO_Random_Map_Script() = default;
  // Builds the map over its current grid; 1 on success, 0 without a grid.
  virtual int generate(KVO_Map& map, KVO_Game_World* world);

  std::string script;
  int32_t resource = -1;
};

class VORSK_Random_Map_Script : public KVO_Random_Map_Script {
 public:
  using KVO_Random_Map_Script::KVO_Random_Map_Script;
};
