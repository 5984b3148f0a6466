// The object spatial index: a tile grid of obstruction words beside a quadtree of
// obstruction entries (object rectangles and circles, temporary terrain and border squares),
// with the segment, box and point queries movement, path finding and placement ask.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class KVO_Map_Host;
class KVO_Static_Object;
struct KVO_Obstruction_Entry;

// Tile word: the shared layout that path finding, the computer players and the command
// code read directly, one 32-bit word per tile, row by row.
//   bits 0-6   terrain class of the tile: 1, 2 or 4
//   bit  7     a terrain entry exists for this tile (only between a caller's
//              add_terrain_entries and remove_terrain_entries)
//   bits 8-13  obstruction class of the tile-bound object whose footprint covers the tile
//   bit  14    the tile is covered by a tile-bound footprint
//   bit  15    the covering object's obstruction class is 5 (a gate: allies may pass)
//   bits 16-31 player number of the covering object's owner
// Bits 8-31 are 0 on a tile no footprint covers.
namespace tile_word {
inline constexpr uint32_t terrain_class_mask = 0x7F;
inline constexpr uint32_t terrain_entry = 0x80;
inline constexpr uint32_t class_mask = 0x3F00;
inline constexpr int class_shift = 8;
inline constexpr uint32_t covered = 0x4000;
inline constexpr uint32_t class_5 = 0x8000;
inline constexpr int owner_shift = 16;
}  // namespace tile_word

// Terrain class (1, 2 or 4) of a terrain number; 4 for numbers outside the table.
uint8_t terrain_class_of(int32_t terrain);

// What the index reads of an object: its prototype's footprint and obstruction data, its
// place and its owner's number.
struct KVO_Index_Footprint {
  int32_t id = -1;
  float x = 0, y = 0;          // position in tiles
  float radius_x = 0, radius_y = 0;
  uint8_t obstruction_type = 0;  // 0 none, 1 tiles only, 2/3 rectangle, 5 circle, 10 linked building
  uint8_t obstruction_class = 0;
  uint8_t movement_layer = 0;  // 1 = air
  int32_t player = 0;
};
// An object without a prototype has no obstruction type.
KVO_Index_Footprint index_footprint(const KVO_Static_Object* object);

// One obstruction entry; every entry belongs to its index's pool.
struct KVO_Obstruction_Entry {
  int32_t kind = 2;         // 3 for an entry of obstruction type 2, else 2
  uint8_t shape_type = 0;   // 2 or 3 rectangle, 5 circle
  uint8_t refile = 0;       // 1: moved inside an extra-entry edit, refile at commit
  uint8_t flags = 0;        // bit 0 active; bits 4-7 object state (0x10 moving)
  uint8_t temporary = 0;    // 0xED on border entries
  KVO_Static_Object* object = nullptr;
  KVO_Obstruction_Entry* next = nullptr;
  int32_t bucket = -1;
  int32_t position = -1;
  int32_t id = 0;
  std::array<uint8_t, 4> selectors{0, 1, 2, 3};  // geometry slots of min x, min y, max x, max y
  // Rectangle: min x, min y, max x, max y. Circle: centre x, centre y, radius, radius
  // squared, then its box min x, min y, max x, max y.
  std::array<float, 8> geometry{};

  float box(int i) const { return geometry[selectors[i] & 7]; }
};

inline constexpr uint8_t entry_active = 0x01;
inline constexpr uint8_t entry_moving = 0x10;
inline constexpr uint8_t border_marker = 0xED;
inline constexpr int32_t terrain_entry_id_base = 252 << 24;
inline constexpr int32_t border_entry_id_base = (252 << 24) + (255 << 16);

// Entries handed out from blocks and taken back through a free list, never one by one
// from the general allocator.
class KVO_Obstruction_Entry_Pool {
 public:
  KVO_Obstruction_Entry_Pool(int32_t first_block, int32_t growth);
  KVO_Obstruction_Entry* allocate();
  void release(KVO_Obstruction_Entry* entry);
  void reserve(int32_t block_capacity);
  int32_t get_total() const { return total; }
  int32_t get_available() const { return available; }
  int32_t get_growth() const { return growth; }
  int32_t get_block_count() const { return static_cast<int32_t>(blocks.size()); }

 private:
  void add_block(int32_t size);
  std::vector<std::unique_ptr<KVO_Obstruction_Entry[]>> blocks;
  std::vector<int32_t> block_sizes;
  int32_t block_capacity = 8;
  KVO_Obstruction_Entry* free_list = nullptr;
  int32_t current_block = -1;
  int32_t next_free = 0;
  int32_t total = 0;
  int32_t available = 0;
  int32_t growth = 0;
};

// A crossing recorded by a segment query.
struct KVO_Obstruction_Hit {
  KVO_Obstruction_Entry* entry = nullptr;
  int32_t id = 0;
  float x = 0, y = 0;
};

// The orientation test of the segment queries: 1 when (x2, y2) lies left of the directed
// line (x0, y0)-(x1, y1), -1 right; for collinear points -1 behind the start, 1 beyond the
// end, else 0.
int obstruction_orientation(double x0, double y0, double x1, double y1, double x2, double y2);

// Query flags.
inline constexpr int32_t query_record = 0x10;
inline constexpr int32_t query_point = 0x20;
inline constexpr int32_t query_listed_only = 0x40;
inline constexpr int32_t no_passing_player = -2;

class KVO_Obstruction_Index {
 public:
  static constexpr int max_levels = 8;
  static constexpr int debug_list_count = 8;
  static constexpr int debug_list_room = 1024;  // records per list; at most room - 1 are kept
  static constexpr int extra_edit_slots = 16;
  static constexpr int max_map_side = 256;      // entry ids carry column and row in 8 bits

  struct Bucket {
    std::vector<KVO_Obstruction_Entry*> entries;  // grows by 16
  };
  struct Level {
    int32_t level = -1;
    int32_t shift = -1;  // log2 of the cell side
    int32_t side = 0;
    int32_t first = -1;  // first bucket of the level
  };
  struct Debug_Line {
    int32_t x0, y0, x1, y1;
  };
  struct Debug_List {
    std::vector<Debug_Line> lines;
    std::vector<int32_t> colours;
  };
  struct Extra_Edit {
    KVO_Static_Object* owner = nullptr;  // null: the slot is free
    std::vector<KVO_Obstruction_Entry*> entries;
  };
  using Change_Callback = void (*)(void* data, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  KVO_Obstruction_Index();
  virtual ~KVO_Obstruction_Index();
  KVO_Obstruction_Index(const KVO_Obstruction_Index&) = delete;
  KVO_Obstruction_Index& operator=(const KVO_Obstruction_Index&) = delete;

  // False for a map side outside 1..256, which the entry ids cannot carry.
  virtual bool setup(KVO_Map_Host* host);
  virtual bool shutdown();
  // Objects outlive an index that a new map replaces: they let go of its entries, whose
  // pool goes with it.
  void detach_objects();
  virtual bool fill_terrain_classes();
  virtual void remove_terrain_entries();
  virtual void add_terrain_entry(int32_t column, int32_t row);
  virtual bool add_terrain_entries(float x0, float y0, float x1, float y1, int32_t terrain_mask);
  // OR of the terrain classes of terrains 0..31 (as many as the row holds) valued above 0.
  virtual uint32_t get_terrain_mask(std::span<const float> restriction) const;
  virtual bool mark_tiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t obstruction_class, int32_t player,
                          KVO_Static_Object* object);
  virtual bool clear_tiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, KVO_Static_Object* object);
  virtual bool place_object(KVO_Static_Object* object);
  virtual bool remove_object(KVO_Static_Object* object);
  virtual void set_object_flags(KVO_Static_Object* object, uint8_t nibble);
  virtual bool begin_extra_edit(KVO_Static_Object* object, Extra_Edit** slot);
  virtual bool mark_extra_changed(Extra_Edit* slot, int32_t first, int32_t count);
  virtual bool remove_extra_range(Extra_Edit* slot, int32_t first, int32_t count);
  virtual bool remove_extra_entries(KVO_Static_Object* object);
  virtual void clear_extra_edit(Extra_Edit* slot);
  virtual bool commit_extra_edit(Extra_Edit* slot);

  // Queries. collect answers true when the output filled up (the search stopped early).
  virtual bool collect(float x0, float y0, float x1, float y1, int32_t flags, int32_t& count,
                       KVO_Obstruction_Entry** out, int32_t capacity, int32_t passing_player,
                       const int32_t* listed, int32_t listed_count);
  virtual bool is_obstructed(float x0, float y0, float x1, float y1, int32_t flags, int32_t passing_player,
                             const int32_t* listed, int32_t listed_count);
  virtual void set_ignore_list(uint8_t on, const int32_t* ids, int32_t count);
  virtual void set_hit_buffer(KVO_Obstruction_Hit* hits, int32_t* hit_count, int32_t capacity);
  virtual void set_margin(uint8_t on, float margin);
  virtual uint8_t get_margin(float& margin) const;

  virtual void remove_entry(KVO_Obstruction_Entry* entry);
  virtual uint32_t get_tile_checksum() const;
  virtual uint32_t get_entry_checksum() const;
  virtual void add_debug_line(float x0, float y0, float x1, float y1, int32_t colour, int32_t list);
  virtual void add_debug_screen_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t list);
  virtual void clear_debug_lines(int32_t list);
  virtual void set_change_callback(Change_Callback function, void* data);
  virtual void reset();

  // Query internals, run on the current query's geometry and state.
  virtual bool collect_in_bucket(int32_t bucket, int32_t flags, int32_t& count, KVO_Obstruction_Entry** out,
                                 int32_t capacity, const int32_t* listed, int32_t listed_count);
  virtual bool segment_crosses(float ax, float ay, float bx, float by, KVO_Obstruction_Entry* entry);
  virtual bool segment_crosses_entry(KVO_Obstruction_Entry* entry);
  virtual bool segment_meets_rect(KVO_Obstruction_Entry* entry);
  virtual bool segment_meets_circle(KVO_Obstruction_Entry* entry);
  virtual bool add_hit(KVO_Obstruction_Entry* entry, float x, float y);
  virtual bool collect_point_in_bucket(int32_t bucket, int32_t flags, int32_t& count, KVO_Obstruction_Entry** out,
                                       int32_t capacity, const int32_t* listed, int32_t listed_count);
  virtual bool bucket_obstructs(int32_t bucket, int32_t flags, const int32_t* listed, int32_t listed_count,
                                uint8_t box_only);
  virtual bool segment_blocked_by_rect(KVO_Obstruction_Entry* entry);
  virtual bool segment_blocked_by_circle(KVO_Obstruction_Entry* entry);
  virtual void add_border_entries(float x0, float y0, float x1, float y1, int32_t& count,
                                  KVO_Obstruction_Entry** out, int32_t capacity);
  KVO_Obstruction_Entry* make_border_entry(KVO_Obstruction_Entry* entry, float x, float y);

  // Read access for the path finder, the views, the tests and the benchmarks.
  bool is_set_up() const { return set_up; }
  int32_t get_width() const { return width; }
  int32_t get_height() const { return height; }
  uint32_t* const* tile_rows() { return rows.data(); }  // tile_rows()[y][x]
  uint32_t get_tile_word(int32_t x, int32_t y) const { return tiles[static_cast<size_t>(y) * width + x]; }
  int32_t get_root_side() const { return root_side; }
  int32_t get_level_count() const { return level_count; }
  int32_t get_bucket_total() const { return static_cast<int32_t>(buckets.size()); }
  const Level& get_level(int i) const { return levels[i]; }
  const Bucket& get_bucket(int32_t i) const { return buckets[i]; }
  int32_t get_terrain_entry_count() const { return terrain_entry_count; }
  KVO_Obstruction_Entry_Pool* entry_pool() { return pool.get(); }
  const Debug_List& get_debug_list(int32_t list) const { return debug_lists[list]; }
  // The level of an integer box: the deepest at which both corners share a cell (0 when none).
  int32_t level_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
  int32_t bucket_of(int32_t level, int32_t x, int32_t y) const;

 protected:
  // Files the entry in the bucket of its integer box (clamped to the map), moving it out of
  // its old bucket by a swap with that bucket's last entry.
  void file_entry(KVO_Obstruction_Entry* entry, float x0, float y0, float x1, float y1);
  void unfile_entry(KVO_Obstruction_Entry* entry);
  // Steps 4 to 8 of filing an object's main entry, shared with the air index.
  bool file_main_entry(KVO_Static_Object* object, const KVO_Index_Footprint& f, int type);
  // Sets the query geometry and state; answers whether the grown box leaves the map.
  bool begin_query(float x0, float y0, float x1, float y1, int32_t flags, int32_t passing_player);
  bool passes_filter(const KVO_Obstruction_Entry* entry, const int32_t* listed, int32_t listed_count) const;
  // Visits the buckets of the current query's grown box in walk order until visit answers true.
  template <typename Visit>
  bool walk_buckets(Visit visit);
  bool setup_common(KVO_Map_Host* host, bool with_tiles);
  void shutdown_common();

  bool set_up = false;
  KVO_Map_Host* host = nullptr;
  int32_t width = 0, height = 0;
  float width_f = 0, height_f = 0;
  std::vector<uint32_t> tiles;
  std::vector<uint32_t*> rows;
  int32_t terrain_entry_count = 0;
  std::array<Debug_List, debug_list_count> debug_lists;
  int32_t root_side = 0;
  int32_t level_count = 0;
  std::vector<Bucket> buckets;
  std::array<int32_t, 32> level_by_span{};
  std::array<Level, max_levels> levels{};
  std::unique_ptr<KVO_Obstruction_Entry_Pool> pool;
  std::array<Extra_Edit, extra_edit_slots> edits;

  // Query state.
  bool ignore_on = false;
  const int32_t* ignore_ids = nullptr;
  int32_t ignore_count = 0;
  KVO_Obstruction_Hit* hit_buffer = nullptr;
  int32_t* hit_count = nullptr;
  int32_t hit_capacity = 0;
  bool recording = false;
  bool listed_only = false;
  bool margin_on = false;
  float margin = 0;
  int32_t passing_player = no_passing_player;
  // Query geometry: segment start and end, the query box, and the box grown by the margin.
  float sx = 0, sy = 0, ex = 0, ey = 0;
  float qx0 = 0, qy0 = 0, qx1 = 0, qy1 = 0;
  float gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  float query_margin = 0;

  Change_Callback change_callback = nullptr;
  void* callback_data = nullptr;
  KVO_Obstruction_Entry* terrain_entries = nullptr;
  std::array<KVO_Obstruction_Entry*, 4> border_entries{};  // left, top, right, bottom
};

// The indexes of the current map, published by the map for the life of its grid.
extern KVO_Obstruction_Index* ground_obstruction_index;
extern KVO_Obstruction_Index* air_obstruction_index;
