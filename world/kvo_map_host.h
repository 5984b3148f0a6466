// What the map's own structures (the obstruction indexes, zone maps, visibility maps and
// visible-object lists) read of the map, its world and the players: one small record the
// world fills, so those structures stay testable on a bare grid.
#pragma once

#include <cstdint>
#include <functional>

class KVO_Tile_List;

class KVO_Map_Host {
 public:
  virtual ~KVO_Map_Host() = default;

  // The map: size in tiles and the terrain number of a tile (x, y on the map).
  virtual int32_t map_width() const = 0;
  virtual int32_t map_height() const = 0;
  virtual int32_t tile_terrain(int32_t x, int32_t y) const = 0;

  // Footprint links of a building's tiles to its anchor tile (inclusive rectangle).
  virtual void set_tile_links(int32_t anchor_x, int32_t anchor_y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    (void)anchor_x, (void)anchor_y, (void)x0, (void)y0, (void)x1, (void)y1;
  }
  virtual void clear_tile_links(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { (void)x0, (void)y0, (void)x1, (void)y1; }
  // Screen position of a map point on the ground, without the view origin.
  virtual void ground_screen_position(float x, float y, int32_t& sx, int32_t& sy) const {
    sx = static_cast<int32_t>(x), sy = static_cast<int32_t>(y);
  }

  // The fog byte the terrain renderer draws from, or null when the map has none.
  virtual uint8_t* tile_fog(int32_t x, int32_t y) { return (void)x, (void)y, nullptr; }
  // When the tile belongs to a linked footprint: its root tile and the inclusive rectangle
  // of the linked area.
  virtual bool tile_link_area(int32_t x, int32_t y, int32_t& root_x, int32_t& root_y, int32_t& x0, int32_t& y0,
                              int32_t& x1, int32_t& y1) const {
    (void)x, (void)y, (void)root_x, (void)root_y, (void)x0, (void)y0, (void)x1, (void)y1;
    return false;
  }

  // Players. The local player (-1 when none); whether the viewer shares the player's vision;
  // the players whose sight counts for the player (bit n for player n, the player's own bit
  // included).
  virtual int32_t local_player() const { return -1; }
  virtual bool shares_vision(int32_t viewer, int32_t player) const { return (void)viewer, (void)player, false; }
  virtual uint32_t vision_players(int32_t player) const { return player >= 0 && player < 16 ? 1u << player : 0; }
  // The player's explored-tiles and changed-tiles lists (null when the player has none).
  virtual KVO_Tile_List* explored_tiles(int32_t player) { return (void)player, nullptr; }
  virtual KVO_Tile_List* changed_tiles(int32_t player) { return (void)player, nullptr; }
  // A newly seen tile, for computer players; others ignore it.
  virtual void notify_tile_seen(int32_t player, int32_t x, int32_t y) { (void)player, (void)x, (void)y; }

  // Objects. The tile an object stands on (false when the world has no such object), and
  // the objects on a tile whose prototype asks to be listed, with their list kind.
  virtual bool object_tile(int32_t id, int32_t& x, int32_t& y) const { return (void)id, (void)x, (void)y, false; }
  virtual void listed_objects_on_tile(int32_t x, int32_t y,
                                      const std::function<void(int32_t id, int32_t kind)>& visit) const {
    (void)x, (void)y, (void)visit;
  }
};
