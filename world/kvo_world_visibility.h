// What the players' visible maps read of the world: the one unified visibility map of the
// game's map and a host record that answers for the map and the players (their shared
// vision, tile lists and tile notices). The world makes it with the first visible map of a
// game and drops it when it is reset.
#pragma once

#include <memory>

#include "world/kvo_map_host.h"
#include "world/kvo_visible_map.h"

class KVO_Game_World;

class KVO_World_Map_Host : public KVO_Map_Host {
 public:
  explicit KVO_World_Map_Host(KVO_Game_World& w) : world(w) {}
  int32_t map_width() const override;
  int32_t map_height() const override;
  int32_t tile_terrain(int32_t x, int32_t y) const override;
  int32_t local_player() const override;
  bool shares_vision(int32_t viewer, int32_t player) const override;
  uint32_t vision_players(int32_t player) const override;
  KVO_Tile_List* explored_tiles(int32_t player) override;
  KVO_Tile_List* changed_tiles(int32_t player) override;
  void notify_tile_seen(int32_t player, int32_t x, int32_t y) override;

 private:
  KVO_Game_World& world;
};

struct KVO_World_Visibility {
  explicit KVO_World_Visibility(KVO_Game_World& w);
  KVO_World_Map_Host host;
  std::unique_ptr<KVO_Unified_Visibility_Map> unified;
};

// The world's visibility record, made for its map when there is none; none without a map.
KVO_World_Visibility* world_visibility(KVO_Game_World& w);
