// The pools of tile object lists (size classes of 2, 4, 12 and 250 references) and the
// tile picture cache. Owned by the map and rebuilt with every new grid.
#pragma once

#include <cstdint>

class KVO_Shape;
class KVO_Static_Object;
struct KVO_Tile;

class KVO_Tile_List_Pools {
 public:
  explicit KVO_Tile_List_Pools(int32_t tile_count);
  ~KVO_Tile_List_Pools();
  // To be completed by the tile list code.
};

// What the map view supplies the cache: a blank picture template per tile shape and the
// screen window it shows.
class KVO_Tile_Picture_Source {
 public:
  virtual ~KVO_Tile_Picture_Source() = default;
};

class KVO_Tile_Picture_Cache {
 public:
  ~KVO_Tile_Picture_Cache();
};
