// A bare map for the map's own structures: a terrain grid, fog bytes, per-player tile
// lists, linked footprints and a few objects, with everything they report recorded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "world/kvo_map_host.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_visible_map.h"

namespace testing_support {

class Grid_Map_Host : public KVO_Map_Host {
 public:
  // In the initialiser the bracketed name terrain is the parameter, which fills every tile. Fog
  // starts at 0 everywhere.
  Grid_Map_Host(int32_t w, int32_t h, int32_t terrain = 0)
      : width(w), height(h), terrain(static_cast<size_t>(w) * h, terrain), fog(static_cast<size_t>(w) * h, 0) {}

  int32_t map_width() const override { return width; }
  int32_t map_height() const override { return height; }
  // Tiles lie row by row, so on a map 5 wide tile (2, 1) is element 1 * 5 + 2 = 7. The coordinates
  // are not checked here or in the other grid accessors: callers stay within the map.
  int32_t tile_terrain(int32_t x, int32_t y) const override { return terrain[static_cast<size_t>(y) * width + x]; }
  void set_terrain(int32_t x, int32_t y, int32_t t) { terrain[static_cast<size_t>(y) * width + x] = t; }
  // Rows of characters: '.' terrain 0, '~' terrain 1, digits their terrain.
  void paint(const std::vector<std::string>& rows_) {
    // Rows may cover less than the map, and the tiles they leave out keep their terrain. They must
    // not reach past its edges.
    for (size_t y = 0; y < rows_.size(); ++y)
      for (size_t x = 0; x < rows_[y].size(); ++x) {
        const char c = rows_[y][x];
        set_terrain(static_cast<int32_t>(x), static_cast<int32_t>(y), c == '~' ? 1 : c == '.' ? 0 : c - '0');
      }
  }

  struct Links {
    int32_t anchor_x, anchor_y, x0, y0, x1, y1;
  };
  // Setting and clearing links is only recorded, in call order, for a test to read. Neither call
  // changes what tile_link_area answers, which comes from add_linked_area alone.
  void set_tile_links(int32_t ax, int32_t ay, int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
    links_set.push_back({ax, ay, x0, y0, x1, y1});
  }
  void clear_tile_links(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override {
    // A clear has no anchor, so -1 stands in both anchor fields.
    links_cleared.push_back({-1, -1, x0, y0, x1, y1});
  }
  std::vector<Links> links_set, links_cleared;

  // The pointer leads into the fog vector itself, so what is written through it shows in get_fog.
  // It holds only while the vector is not resized.
  uint8_t* tile_fog(int32_t x, int32_t y) override { return &fog[static_cast<size_t>(y) * width + x]; }
  uint8_t get_fog(int32_t x, int32_t y) const { return fog[static_cast<size_t>(y) * width + x]; }

  // A linked footprint: every tile of the rectangle leads to its root.
  void add_linked_area(int32_t rx, int32_t ry, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    areas.push_back({rx, ry, x0, y0, x1, y1});
  }
  bool tile_link_area(int32_t x, int32_t y, int32_t& rx, int32_t& ry, int32_t& x0, int32_t& y0, int32_t& x1,
                      int32_t& y1) const override {
    // Both corners belong to the rectangle. Where areas overlap the one added first answers, and
    // with no match the output arguments stay untouched.
    for (const Links& a : areas)
      if (x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1) {
        rx = a.anchor_x, ry = a.anchor_y, x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1;
        return true;
      }
    return false;
  }

  int32_t local = -1;
  std::map<int32_t, uint32_t> shared;  // viewer -> players whose vision it shares
  int32_t local_player() const override { return local; }
  bool shares_vision(int32_t viewer, int32_t player) const override {
    auto it = shared.find(viewer);
    // The shift binds tighter than the mask: a value of 6 (bits 1 and 2) gives true for players 1
    // and 2. A viewer without an entry shares with nobody, itself included.
    return it != shared.end() && (it->second >> player & 1);
  }
  uint32_t vision_players(int32_t player) const override {
    auto it = shared.find(player);
    // Unlike shares_vision, this set always holds the player itself: player 1 with a shared value
    // of 4 gives 2 | 4 = 6.
    return (1u << player) | (it != shared.end() ? it->second : 0);
  }
  KVO_Tile_List explored[16], changed[16];
  // Only players 0 to 15 have lists; any other number, negative ones included, gets null.
  KVO_Tile_List* explored_tiles(int32_t p) override { return p >= 0 && p < 16 ? &explored[p] : nullptr; }
  KVO_Tile_List* changed_tiles(int32_t p) override { return p >= 0 && p < 16 ? &changed[p] : nullptr; }
  int32_t notices = 0;
  void notify_tile_seen(int32_t, int32_t, int32_t) override { ++notices; }

  struct Object {
    int32_t x, y, kind;  // kind < 0: not listed
  };
  std::map<int32_t, Object> objects;
  // Objects with a negative kind are found here as well; the kind only keeps them out of
  // listed_objects_on_tile.
  bool object_tile(int32_t id, int32_t& x, int32_t& y) const override {
    auto it = objects.find(id);
    if (it == objects.end()) return false;
    x = it->second.x, y = it->second.y;
    return true;
  }
  void listed_objects_on_tile(int32_t x, int32_t y,
                              const std::function<void(int32_t, int32_t)>& visit) const override {
    // The map is walked by ascending id, so the visits come in the same order whatever order the
    // objects were added in. The visitor must not erase the object it is given, since the loop
    // still stands on it.
    for (const auto& [id, o] : objects)
      if (o.x == x && o.y == y && o.kind >= 0) visit(id, o.kind);
  }

  int32_t width, height;
  std::vector<int32_t> terrain;
  std::vector<uint8_t> fog;
  std::vector<Links> areas;
};

// An object for the indexes with its footprint set directly.
class Test_Index_Object : public KVO_Index_Object {
 public:
  Test_Index_Object(int32_t id, float x, float y, float rx, float ry, uint8_t type, uint8_t obstruction_class = 1,
                    int32_t player = 1, uint8_t layer = 0) {
    f.id = id, f.x = x, f.y = y, f.radius_x = rx, f.radius_y = ry;
    f.obstruction_type = type, f.obstruction_class = obstruction_class, f.player = player, f.movement_layer = layer;
  }
  KVO_Index_Footprint index_footprint() const override { return f; }
  // Gives 1 or 0 from the player's bit: a passable_for of 6 lets players 1 and 2 through. The
  // player must be 0 to 31 for the shift to be defined.
  int32_t is_passable_for(int32_t player) const override { return passable_for >> player & 1; }
  KVO_Index_Footprint f;
  uint32_t passable_for = 0;  // bit n: lets player n through
};

}  // namespace testing_support
