// The map: the world's grid of square tiles seen in isometric projection, with terrain,
// elevation 0..8 and slope shapes, the per-tile drawing state, the objects standing on each
// tile, the links that tie a large footprint to its anchor tile, and the terrain and border
// tables. Records: the 49,640-byte world data file block, the saved-game record and the
// scenario record. The editing operations (terrain painting with terrain objects, elevation
// and terrain smoothing, lines and the clipboard) are in kvo_map_editing.cpp; tile shapes,
// the tiles' screen places and elevation rectangles in kvo_map_shapes.cpp.
//
// Everything but the terrain and border tables and the geometry is rebuilt by each new grid.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/kvo_sprite_world.h"
#include "world/kvo_terrain_table.h"
#include "world/world_tables.h"

class KVO_Game_World;
class KVO_Player;
class KVO_Static_Object;
class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Shape;
class KVO_Tile_List_Pools;
class KVO_Tile_Picture_Cache;
class KVO_Tile_Picture_Source;
class KVO_Random_Map;
class KVO_World_Map_Host;
class KVO_Zone_Map_List;
class KVO_Unified_Visibility_Map;
class KVO_Visible_Object_Lists;
class KVO_Obstruction_Index;
class KVO_Air_Obstruction_Index;

// The argument record of set_terrain_rect.
struct KVO_Terrain_Rect_Request {
  KVO_Player* placer = nullptr;   // whose prototypes make the terrain objects, or none
  KVO_Game_World* world = nullptr;
  int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint8_t terrain = 0;
  uint8_t set_flag = 0;      // write the terrain
  uint8_t delete_flag = 0;   // replaced terrain objects are deleted at once rather than killed
};

// One object of the clipboard: where it stands relative to the copied rectangle's corner.
struct KVO_Clipboard_Object {
  int32_t prototype_id = 0;   // pasting uses the low 16 bits
  int32_t owner = 0;
  float angle = 0;            // radians; 0 for prototypes of type codes below 31
  float x = 0, y = 0;
};

// A copied rectangle of terrain, elevation and objects (rows from the top).
struct KVO_Map_Clipboard {
  int32_t width = 0, height = 0;
  std::vector<KVO_Clipboard_Object> objects;
  std::vector<uint8_t> terrain, elevation;
};

// One tile. The slope shape and elevation are the sprite list's view of the tile (base).
struct KVO_Tile : KVO_Sprite_Tile {
  int16_t screen_x = 0;
  int16_t screen_y = 0;
  uint8_t terrain = 0;
  uint8_t drawn_visibility = 0;   // 15 visible, 128 fogged, 0 unexplored; 204 forces a redraw
  uint8_t drawn_edge_in_sight = 255;
  uint8_t drawn_visibility_copy = 0;
  uint8_t view_flags = 0;
  uint8_t flags = 0;              // bit 0 blend; bits 5-6 link state (0 none, 1 member, 2 anchor)
  uint8_t link_data = 0;          // member: dy high nibble, dx low nibble; anchor: shape number
  uint8_t object_count = 0;       // at most 250
  uint8_t drawn_edge_out_of_sight = 255;
  uint8_t deleting_guard = 0;
  KVO_Shape* picture = nullptr;   // cached blended picture
  KVO_Static_Object** objects = nullptr;   // the tile object list, object_count long
  std::array<uint8_t, 3> coverage{};        // bit p-1: player p covers the tile
};

// A footprint shape of linked tiles, and its visibility sample points.
struct KVO_Link_Shape {
  uint32_t packed = 0;   // four signed bytes, lowest first: left, top, right, bottom extents
  std::vector<std::pair<int32_t, int32_t>> samples;
  int32_t sample_capacity = 0;
};

class KVO_Map {
 public:
  static constexpr int32_t DATA_RECORD_SIZE = 49640;
  static constexpr int32_t TERRAIN_OFFSET = 140;
  static constexpr int32_t BORDER_OFFSET = 25880;
  static constexpr int32_t MAX_ELEVATION = 8;

  // Data file form: the 49,640-byte record; with the flag a random map controller record
  // follows (read by slot 1). ok() tells whether the record was whole.
  KVO_Map(KVO_Byte_Reader& in, const Sound_Table& sounds, KVO_Game_World* world, int flag);
  // Text form: the border and terrain text files and the tile sizes.
  KVO_Map(const char* border_file, const char* terrain_file, int16_t tile_width, int16_t tile_height,
          int16_t elevation_step, const Sound_Table& sounds, KVO_Game_World* world);
  // An empty map with the engine's default tile size (tests and tools).
  explicit KVO_Map(KVO_Game_World* world);
  virtual ~KVO_Map();
  KVO_Map(const KVO_Map&) = delete;
  KVO_Map& operator=(const KVO_Map&) = delete;

  // ---- virtual slots, in order (editing in kvo_map_editing.cpp) ----
  virtual int read_random_map_controller(KVO_Byte_Reader& in);
  // The controller from its four text files (names 14 to 17 of the world list).
  virtual int create_random_map_controller_text(const char* list_file, const char* land_file, const char* terrain_file,
                                                const char* object_file);
  virtual void paint_terrain_square(int32_t x, int32_t y, int32_t radius, int32_t terrain);
  virtual void paint_terrain_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush, int32_t terrain);
  virtual void set_elevation_square(int32_t x, int32_t y, int32_t radius, int32_t elevation);
  virtual void paint_elevation_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush,
                                    int32_t elevation);
  // The engine has no cliffs.
  virtual bool place_cliff(int32_t, int32_t, int32_t, int32_t) { return false; }
  virtual void place_cliff_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int32_t flag);
  // Pastes centred on (x, y) and widens the rectangle to cover what was pasted.
  virtual void paste_clipboard(int32_t x, int32_t y, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
  virtual void paste_clipboard_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // A map from a random map script (the engine's own seed rule); 1 on success.
  virtual int generate_random_map(int32_t width, int32_t height, const char* script, int32_t, int32_t);
  // A map through the random map controller's definition of the map type; 0 when the type
  // has none.
  virtual int generate_map(KVO_Game_World* world, int32_t width, int32_t height, int32_t map_type, int32_t player_count);
  virtual void write_data(KVO_Byte_Writer& out, const Sound_Table& sounds);
  // The random map controller's record, which follows the map's in the world data file.
  void write_random_map_controller(KVO_Byte_Writer& out) const;
  virtual void set_default_tile_size();

  bool ok() const { return ok_; }

  // ---- grid ----
  void new_map(int32_t width, int32_t height);
  void new_map_filled(KVO_Player* player, KVO_Game_World* world, int32_t terrain, int32_t width, int32_t height);
  void reset_tiles(uint8_t terrain, uint8_t elevation);
  void reset_view_state();
  KVO_Tile** get_tile_rows() { return rows.data(); }
  KVO_Tile* get_tile(int32_t x, int32_t y) {
    return (x < 0 || y < 0 || x >= width || y >= height) ? nullptr : &rows[size_t(y)][x];
  }
  int32_t get_terrain(int32_t x, int32_t y);
  void set_elevation_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t elevation, int32_t delta,
                          int set_flag);
  uint8_t get_tile_shape(int32_t x, int32_t y);
  void update_screen_positions();
  void update_screen_positions(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void invalidate_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t value);
  void set_all_visible(uint8_t value) { all_visible = value; }
  void set_fog(uint8_t value) { fog = value; }

  // ---- screen maths ----
  void get_screen_position(int32_t& sx, int32_t& sy, float x, float y, float z, int32_t origin_x,
                           int32_t origin_y);
  bool get_ground_screen_position(float x, float y, int32_t& sx, int32_t& sy, int relative);
  void get_tile_point_from_screen(int32_t px, int32_t py, KVO_Tile* tile, float& dx, float& dy);

  // ---- footprint links ----
  void set_tile_links(int32_t ax, int32_t ay, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void clear_tile_links(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Follows member links to the anchor; the number of steps taken, -1 when broken.
  int32_t follow_tile_links(int32_t x, int32_t y, int32_t& out_x, int32_t& out_y);
  bool get_link_rect(int32_t x, int32_t y, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1);
  int32_t register_link_shape(int32_t ax, int32_t ay, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // ---- records ----
  void write_state(KVO_Byte_Writer& out);
  bool read_state(KVO_Byte_Reader& in);
  // The width and height that open the map's record; false (the reader failed) when they
  // are not a map's.
  static bool read_state_size(KVO_Byte_Reader& in, int32_t& width, int32_t& height);
  void write_scenario_tiles(KVO_Byte_Writer& out);
  bool read_scenario_tiles(KVO_Byte_Reader& in);

  // ---- terrain and border tables (kvo_map_terrain.cpp) ----
  bool read_terrain_text(const char* file, const Sound_Table& sounds);
  bool read_border_text(const char* file, const Sound_Table& sounds);
  bool read_terrain_objects_text(const char* file);
  void load_terrain_shapes(const Sound_Table& sounds);
  void load_border_shapes(const Sound_Table& sounds);
  // The text readers' error of the last failed read: file and line.
  const std::string& last_text_error() const { return text_error; }

  // ---- tile object lists and the picture cache (kvo_tile_lists.cpp) ----
  void setup_tile_lists();
  void free_tile_lists();
  void add_tile_object(KVO_Tile* tile, KVO_Static_Object* object);
  void remove_tile_object(KVO_Tile* tile, KVO_Static_Object* object);
  void delete_tile_object(KVO_Tile* tile, int32_t place);
  KVO_Static_Object* find_nearest_tile_object(KVO_Tile* tile, int32_t master_id, float x, float y, int state_flag,
                                              uint8_t state, KVO_Static_Object* zone_object);
  KVO_Static_Object* find_tile_object_by_class(KVO_Tile* tile, int32_t unit_class);
  void setup_tile_picture_cache(KVO_Tile_Picture_Source* source);
  void clear_tile_picture_cache();
  void free_tile_picture_cache();
  KVO_Shape* get_tile_picture(KVO_Tile* tile);
  void release_tile_picture(KVO_Tile* tile);

  // ---- map editing (kvo_map_editing.cpp) ----
  // One tile; objects of prototype ids low..high are never removed (callers pass 0, 0).
  void set_tile_terrain(KVO_Game_World* world, int32_t x, int32_t y, int32_t terrain, int32_t low, int32_t high);
  void set_terrain_rect(const KVO_Terrain_Rect_Request& request);
  void clear_unfit_objects(KVO_Game_World* world, int32_t y, int32_t x, int32_t old_terrain, int delete_flag,
                           int32_t low, int32_t high);
  void place_terrain_objects(KVO_Player* player, KVO_Game_World* world, int32_t y, int32_t x);
  void replace_terrain_objects(KVO_Player* placer, KVO_Game_World* world, int32_t y, int32_t x, int32_t old_terrain,
                               int delete_flag, int32_t low = -1, int32_t high = -1);
  void update_blend_flag(int32_t x, int32_t y);
  void smooth_elevation(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t limit);
  // True when a tile was painted.
  bool smooth_terrain(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain);
  bool copy_to_clipboard(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool get_clipboard_size(int32_t& w, int32_t& h) const;
  bool rotate_clipboard(int32_t direction);
  bool flip_clipboard(int32_t axis);
  const KVO_Map_Clipboard* get_clipboard() const { return clipboard.get(); }
  KVO_Map_Clipboard* get_clipboard() { return clipboard.get(); }
  // Puts a changed tile into player 1's changed-tile list, unless the world is generating.
  void mark_changed_tile(int32_t x, int32_t y);
  // The terrain number a tile counts as for its table entry (through the replacement).
  int32_t terrain_through_replacement(int32_t terrain) const;

  // ---- geometry ----
  int32_t width = 0, height = 0;
  int32_t pixel_width = 0, pixel_height = 0;
  int16_t tile_width = 64, tile_height = 32, tile_half_width = 32, tile_half_height = 16;
  int16_t elevation_step = 16;
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0, max_x_1 = 1, max_y_1 = 1;
  int16_t terrain_count = 0, border_count = 0;
  uint8_t all_visible = 0;
  uint8_t fog = 1;
  // Picture width, height and vertical offset per tile shape; rows 17 and 18 half-width.
  std::array<std::array<int16_t, 3>, 19> tile_sizes{};
  std::array<KVO_Terrain_Entry, KVO_Terrain_Entry::TABLE_SIZE> terrains{};
  std::array<KVO_Border_Entry, KVO_Border_Entry::TABLE_SIZE> borders{};

  // ---- the grid and what is rebuilt with it ----
  std::vector<KVO_Tile> tiles;
  std::vector<KVO_Tile*> rows;    // height + 1 entries; the last points to row 0
  std::vector<KVO_Link_Shape> link_shapes;
  std::unique_ptr<KVO_Tile_List_Pools> tile_lists;
  std::unique_ptr<KVO_Tile_Picture_Cache> picture_cache;
  KVO_Game_World* world = nullptr;
  std::unique_ptr<KVO_Random_Map> random_map;   // the random map controller
  std::unique_ptr<KVO_Map_Clipboard> clipboard;

  // The map's own structures over the grid, made anew by every new grid; the host record
  // they read the map and world through lives as long as the map. Both indexes are the
  // process-wide ones while they live.
  std::unique_ptr<KVO_World_Map_Host> structure_host;
  std::unique_ptr<KVO_Zone_Map_List> zone_maps;
  std::unique_ptr<KVO_Unified_Visibility_Map> visibility;
  std::unique_ptr<KVO_Visible_Object_Lists> visible_objects;
  std::unique_ptr<KVO_Obstruction_Index> ground_index;
  // The number of the structure set (unique in the run), so holders can tell a new one.
  uint32_t structures_made = 0;
  std::unique_ptr<KVO_Air_Obstruction_Index> air_index;

 protected:
  // The seed of a generation: the application object's setting, or a draw from the shared
  // sequence when it is -1; stored as the last map seed, logged, and the generator seeded.
  int32_t take_map_seed();
  // Applies op at the start, at n = trunc(distance) steps along the line and at the end
  // when the steps did not reach it; the start is clamped to 0, the end to the last tile.
  void along_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::function<void(int32_t, int32_t)>& op);
  // Orders the corners and clips them to the map; false when wholly outside.
  bool clamp_rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
  // Sets the controller up for the map type, runs it and cleans up; the game map's
  // controller is the game's own.
  virtual int run_random_map_controller(KVO_Game_World* world, int32_t map_type, int32_t player_count);
  // Releases the pictures and recomputes the blend flags of the rectangle grown by one, and
  // invalidates it.
  void refresh_terrain_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Grows the rectangle by `by` on every side, within the map.
  void grow_rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t by) const;
  // Whether tile (x, y) is a one-tile valley (pass 0: two opposite edge neighbours higher)
  // or a saddle (pass 1) when higher(nx, ny) tells which neighbours count as higher; a
  // neighbour outside the map never does.
  bool is_valley_or_saddle(int32_t x, int32_t y, int pass, const std::function<bool(int32_t, int32_t)>& higher);

 private:
  void make_structures();
  void free_structures();
  void make_default_tile_sizes();
  void compute_shape(int32_t x, int32_t y);
  // new_map without placing the tiles, for readers that place them once their elevations are in.
  void make_grid(int32_t width, int32_t height);
  void place_tile(KVO_Tile& t, int32_t x, int32_t y) const;   // its screen position
  // What compute_shape and update_screen_positions give, on every tile.
  void shape_and_place_all_tiles();
  bool ok_ = true;
  std::string text_error;
};
