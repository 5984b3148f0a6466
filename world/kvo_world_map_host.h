// The map host record filled from the world: what the indexes, zone maps, visibility maps
// and location lists read of the world's map, players and objects.
#pragma once

#include "world/kvo_map_host.h"

class KVO_Game_World;
class KVO_Map;

class KVO_World_Map_Host : public KVO_Map_Host {
 public:
  // The map is the world's unless one is given (a map the world does not hold yet).
  explicit KVO_World_Map_Host(KVO_Game_World* world, KVO_Map* map = nullptr) : world(world), own_map(map) {}

  int32_t map_width() const override;
  int32_t map_height() const override;
  int32_t tile_terrain(int32_t x, int32_t y) const override;
  void set_tile_links(int32_t anchor_x, int32_t anchor_y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void clear_tile_links(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
  void ground_screen_position(float x, float y, int32_t& sx, int32_t& sy) const override;
  uint8_t* tile_fog(int32_t x, int32_t y) override;
  bool tile_link_area(int32_t x, int32_t y, int32_t& root_x, int32_t& root_y, int32_t& x0, int32_t& y0, int32_t& x1,
                      int32_t& y1) const override;
  int32_t local_player() const override;
  bool object_tile(int32_t id, int32_t& x, int32_t& y) const override;
  void listed_objects_on_tile(int32_t x, int32_t y,
                              const std::function<void(int32_t id, int32_t kind)>& visit) const override;
  // The players: shared vision, their tile lists and the tile notices of computer players.
  bool shares_vision(int32_t viewer, int32_t player) const override;
  uint32_t vision_players(int32_t player) const override;
  KVO_Tile_List* explored_tiles(int32_t player) override;
  KVO_Tile_List* changed_tiles(int32_t player) override;
  void notify_tile_seen(int32_t player, int32_t x, int32_t y) override;

 private:
  KVO_Map* map() const;
  KVO_Game_World* world;
  KVO_Map* own_map;
};
