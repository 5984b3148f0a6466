// The path finders' host record filled from the real world: the obstruction indexes and
// terrain of its map, the objects standing on its tiles, gates, targets, allies, the clock,
// and the players' path-search budgets; with the one binding of the program's searches
// (tile search, avoidance, passability trees) to the world's current map.
#pragma once

#include <cstdint>
#include <memory>

#include "units/movement/kvo_index_path_host.h"

class KVO_Avoidance_Polygon_Set;
class KVO_Game_World;
class KVO_Passability_Tree_Cache;
class KVO_Player;

class KVO_World_Path_Host : public KVO_Index_Path_Host {
 public:
  explicit KVO_World_Path_Host(KVO_Game_World* world);

  bool tile_has_standing_object(int32_t x, int32_t y, uint8_t layer, const int32_t* ignore,
                                int32_t ignore_count) const override;
  int32_t tile_object_count(int32_t x, int32_t y) const override;
  int32_t find_object_on_tile(int32_t player, int32_t unit_class, int32_t x, int32_t y) const override;
  bool is_ally(int32_t player, int32_t other) const override;
  bool gate_lets_through(int32_t x, int32_t y, int32_t player) const override;
  bool get_target(int32_t id, KVO_Path_Target& out) const override;
  int32_t world_time() const override;
  void tile_objects(int32_t x, int32_t y, int32_t player, std::vector<KVO_Path_Tile_Object>& out) const override;
  bool may_search_path(int32_t player, int32_t waited) override;
  void count_path_search(int32_t player) override;

 private:
  KVO_Player* budget_player(int32_t player);
  KVO_Game_World* world;
  uint32_t counted_step = 0xFFFFFFFFu;
};

// What the movement code searches with, bound to one world's current map.
struct KVO_World_Movement {
  KVO_Game_World* world = nullptr;
  std::unique_ptr<KVO_World_Path_Host> host;
  std::unique_ptr<KVO_Avoidance_Polygon_Set> avoidance;  // the ground index's
  // The air index's view and polygon set, for units of the air layer.
  std::unique_ptr<KVO_World_Path_Host> air_host;
  std::unique_ptr<KVO_Avoidance_Polygon_Set> air_avoidance;
  KVO_World_Path_Host* host_for(uint8_t layer) const { return layer == 1 && air_host ? air_host.get() : host.get(); }
  KVO_Avoidance_Polygon_Set* avoidance_for(uint8_t layer) const {
    return layer == 1 && air_avoidance ? air_avoidance.get() : avoidance.get();
  }
  KVO_Passability_Tree_Cache* trees = nullptr;  // the world's
  const void* bound_map = nullptr;              // the map and structure set it was bound to
  uint32_t bound_structures = 0;
};

// The movement searches of the world: bound on first use and again whenever the world or
// its map changes (which also binds the program's tile search). Null without a map.
KVO_World_Movement* world_movement(KVO_Game_World* world);
// Drops the binding to a world that ends (the program's tile search keeps no host of it).
void world_movement_release(KVO_Game_World* world);
