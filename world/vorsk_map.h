// The game's map. The game's own map rules (map types, cliffs, water and shore) come with
// the map editing and random maps; until then it is the engine's map made by the game's world.
#pragma once

#include "world/kvo_map.h"

class VORSK_Map : public KVO_Map {
 public:
  using KVO_Map::KVO_Map;
};
