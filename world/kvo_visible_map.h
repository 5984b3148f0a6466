// Fog of war: each player's visible map (one byte per tile: 255 unexplored, 0 explored and
// unseen, 1..249 seen by that many sight sources), the one unified map of 32-bit words that
// every reader asks (bit n: player n sees the tile; bit 16 + n: player n has explored it),
// the circle sight tables and the players' tile lists.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Map_Host;

// A growable list of (x, y) tile pairs.
class KVO_Tile_List {
 public:
  static constexpr int32_t initial_capacity = 512;
  struct Tile {
    int32_t x, y;
  };
  KVO_Tile_List();
  void add(int32_t x, int32_t y);
  // Empties the list; with the shrink flag set it also gives back a grown array.
  void clear();
  void get_items(const Tile*& items, int32_t& count) const {
    items = tiles.data();
    count = this->count;
  }
  int32_t take_added_count();
  int32_t get_count() const { return count; }
  int32_t get_capacity() const { return static_cast<int32_t>(tiles.size()); }
  void set_shrink_on_clear() { shrink_on_clear = true; }
  const Tile& operator[](int32_t i) const { return tiles[i]; }

 private:
  std::vector<Tile> tiles;  // size() is the capacity
  int32_t count = 0;
  int32_t added = 0;
  bool shrink_on_clear = false;
};

// One row of a sight table: dy and the inclusive dx span; a row with dy 999 ends the table.
struct KVO_Sight_Row {
  int32_t dy, first, last;
};
inline constexpr int32_t sight_table_end = 999;
inline constexpr int32_t max_sight_radius = 20;

// The row pointers of the current unified map (null at or beyond its height).
extern std::array<uint32_t*, 256> visibility_rows;

class KVO_Unified_Visibility_Map {
 public:
  // Sizes above 256 a side are cut to 256, the most the row table holds.
  KVO_Unified_Visibility_Map(int32_t width, int32_t height);
  ~KVO_Unified_Visibility_Map();
  KVO_Unified_Visibility_Map(const KVO_Unified_Visibility_Map&) = delete;
  KVO_Unified_Visibility_Map& operator=(const KVO_Unified_Visibility_Map&) = delete;

  // Takes a record of this or another size; false (and the map unchanged) when damaged.
  bool read(KVO_Byte_Reader& in);
  // The same in two steps, for a reader that takes the whole of a larger record before it
  // changes anything: read_record, then assign.
  struct Record {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> words;
  };
  static bool read_record(KVO_Byte_Reader& in, Record& record);
  void assign(Record&& record);
  void write(KVO_Byte_Writer& out) const;
  // While on, every reveal, hide and explore does nothing.
  static void set_suspended(bool on);
  static bool is_suspended();

  int32_t get_width() const { return width; }
  int32_t get_height() const { return height; }
  uint32_t get_word(int32_t x, int32_t y) const { return words[static_cast<size_t>(y) * width + x]; }
  uint32_t& word(int32_t x, int32_t y) { return words[static_cast<size_t>(y) * width + x]; }

 private:
  void publish_rows();
  int32_t width = 0, height = 0;
  std::vector<uint32_t> words;
};

class KVO_Visible_Map {
 public:
  static constexpr uint8_t unexplored = 255;
  static constexpr uint8_t most_sources = 249;

  // Sized as the unified map; every tile unexplored.
  KVO_Visible_Map(KVO_Map_Host* host, KVO_Unified_Visibility_Map* unified, int32_t player);
  // Reads the saved record; null when damaged or not the unified map's size.
  static std::unique_ptr<KVO_Visible_Map> read(KVO_Byte_Reader& in, KVO_Map_Host* host,
                                               KVO_Unified_Visibility_Map* unified);
  void write(KVO_Byte_Writer& out) const;

  // 15 when the player (or one whose vision it shares) sees the tile, 128 when explored, else 0.
  int32_t get_visibility(int32_t x, int32_t y) const;
  // Sight around tile (x, y); radii above 20 use the radius-20 table. Give the number of
  // newly explored tiles. The display flag is set for the local player's map only.
  int32_t reveal_circle(int32_t x, int32_t y, int32_t radius, bool even, bool display, int32_t source_id = -1,
                        int32_t source_data = 0);
  void hide_circle(int32_t x, int32_t y, int32_t radius, bool even, bool display, int32_t source_id = -1,
                   int32_t source_data = 0);
  // Inclusive rectangles clipped to the map.
  int32_t reveal_rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool display);
  void hide_rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool display);
  int32_t explore_rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool display);
  void set_all(uint8_t value);
  void explore_all();
  float get_explored_fraction() const;
  // The odd table serves sight around one tile, the even one sight around the point between
  // four tiles. The radius is clamped to 0..20.
  static std::span<const KVO_Sight_Row> get_sight_table(int32_t radius, bool even);

  uint8_t get_byte(int32_t x, int32_t y) const { return bytes[static_cast<size_t>(y) * width + x]; }
  int32_t get_explored_count() const { return explored_count; }
  int32_t get_player() const { return player; }
  int32_t get_width() const { return width; }
  int32_t get_height() const { return height; }

 private:
  KVO_Visible_Map() = default;
  void set_player(int32_t p);
  bool clip(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
  // A newly explored tile: counts, lists and the explored bit.
  void note_explored(int32_t x, int32_t y, bool shared);
  // One tile of a reveal; links are followed for circles only.
  int32_t reveal_tile(int32_t x, int32_t y, bool display, bool circle, bool shared);
  void hide_tile(int32_t x, int32_t y, bool display);
  bool shared_with_local() const;

  KVO_Map_Host* host = nullptr;
  KVO_Unified_Visibility_Map* unified = nullptr;
  int32_t player = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
  int32_t explored_count = 0;
  int32_t cell_count = 0;
  uint32_t visible_bit = 0, visible_clear = ~0u, explored_bit = 0, explored_clear = ~0u;
};
