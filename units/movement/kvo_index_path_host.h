// The path finders' host record over the map's obstruction indexes: tile words, terrain
// classes and segment queries come from the indexes, terrain from the map. What concerns
// objects, players and the clock is left to the world's own host, which derives from it;
// here a tile holds no objects and nobody is an ally but the player itself.
#pragma once

#include <vector>

#include "units/movement/kvo_path_host.h"

class KVO_Map_Host;
class KVO_Obstruction_Index;
struct KVO_Obstruction_Entry;

class KVO_Index_Path_Host : public KVO_Path_Host {
 public:
  KVO_Index_Path_Host(KVO_Map_Host* map, KVO_Obstruction_Index* ground, KVO_Obstruction_Index* air)
      : map(map), ground(ground), air(air) {}

  // Makes this host the air index's view: its segment queries ask the air index, which
  // holds only flying units, and every tile is open (flyers cross any terrain and the
  // footprints of what stands on the ground).
  void view_air_layer() { air_view = air != nullptr; }
  bool is_air_view() const { return air_view; }

  int32_t map_width() const override;
  int32_t map_height() const override;
  const uint32_t* tile_words(uint8_t layer) const override;
  uint32_t terrain_class_mask(const std::vector<float>& restriction) const override;
  int32_t tile_terrain(int32_t x, int32_t y) const override;
  bool tile_has_standing_object(int32_t, int32_t, uint8_t, const int32_t*, int32_t) const override { return false; }
  int32_t tile_object_count(int32_t, int32_t) const override { return 0; }
  int32_t find_object_on_tile(int32_t, int32_t, int32_t, int32_t) const override { return -1; }
  bool is_ally(int32_t player, int32_t other) const override { return player == other; }
  bool gate_lets_through(int32_t, int32_t, int32_t) const override { return false; }
  bool get_target(int32_t, KVO_Path_Target&) const override { return false; }
  int32_t world_time() const override { return 0; }
  // Terrain the mask shuts out counts through the index's temporary terrain entries; moving
  // objects count only when listed.
  int32_t segment_obstructions(float x0, float y0, float x1, float y1, float margin, uint32_t terrain_mask,
                               const int32_t* ignore, int32_t ignore_count, int32_t player, const int32_t* extra,
                               int32_t extra_count, KVO_Path_Hit* out, int32_t capacity) const override;
  void tile_objects(int32_t, int32_t, int32_t, std::vector<KVO_Path_Tile_Object>& out) const override { out.clear(); }

 protected:
  KVO_Map_Host* map;
  KVO_Obstruction_Index* ground;
  KVO_Obstruction_Index* air;
  bool air_view = false;
  mutable std::vector<KVO_Obstruction_Entry*> entries;
  mutable std::vector<uint32_t> open_words;  // the air layer's tiles: the air index keeps no grid
};
