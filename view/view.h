// The map view: the engine's map panel. It shows one player's part of the isometric map
// (terrain with fog of war, black unexplored edges, blended transitions and lit slopes, and
// the objects standing on the visible tiles), keeps the drawn terrain in a ring buffer so
// that scrolling redraws only the uncovered strips, compares each frame's draw list with
// the previous one so that only changed spans reach the screen, and answers what lies under
// a screen point. Terrain drawing is in view_terrain.cpp, picking and drags in view_pick.cpp.
//
// Coordinates: tile (column, row); map pixels (the tile's stored screen position: x grows
// with column + row, y with row - column, raised by elevation); view pixels = map pixels
// minus the origin, placed on the draw area at the panel's clip corner.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/panel.h"
#include "view/kvo_draw_list.h"
#include "view/view_dirty_groups.h"
#include "view/view_dirty_rects.h"
#include "view/view_terrain_tables.h"
#include "world/kvo_tile_lists.h"

class KVO_Game_World;
class KVO_Hotkey_Table;
class KVO_Map;
class KVO_Player;
class KVO_Master_Static_Object;
class KVO_Shape;
class KVO_Span_List;
class KVO_Color_Table;
class KVO_Static_Object;
struct KVO_Tile;
struct KVO_Tile_Sprite;

// The view origin, published for the draw list's users.
extern int32_t view_origin_x, view_origin_y;
// Frames drawn, and tiles drawn in the current frame.
extern uint32_t view_frame_counter, view_drawn_tiles;

// One entry of the pick table.
struct View_Pick_Entry {
  int32_t object_id = 0;
  int16_t quality = 0;    // 1 best .. 4 worst
  int16_t priority = 0;
  int16_t x = 0, y = 0;
};
constexpr int32_t VIEW_PICK_TABLE_SIZE = 64;
extern std::array<View_Pick_Entry, VIEW_PICK_TABLE_SIZE> view_pick_table;

// Result of a terrain pick.
struct View_Pick_Result {
  float x = 0, y = 0;        // map position in tiles
  int16_t screen_x = 0, screen_y = 0;
  KVO_Static_Object* object = nullptr;
  KVO_Tile* tile = nullptr;
};

// The game services the view reads (interface and game modes, the brush); tests set them.
struct View_Game_State {
  int32_t game_mode = 4;          // 7 = scenario editor
  int32_t interface_mode = 0;
  int32_t interface_sub_value = 0;
  int32_t brush_size = 1;
  // The editor's values: the terrain painted (mode 9) and the elevation set (mode 10);
  // 65535 paints nothing.
  int32_t edit_value_1 = 65535, edit_value_2 = 65535;
  int32_t graphics_detail = 3;    // 0 to 3
  int32_t grid_spacing = 0;       // the editor's grid
  bool mouse_known = false;       // the mouse position below is valid
  int32_t mouse_x = 0, mouse_y = 0;
  bool game_cursor = false;       // the game draws its own cursor
  int32_t cursor = 0;             // the cursor hover tracking chose last
  // What the main view reads of the game: the pause, the mouse style (2 selects with the
  // left button and orders with the right, 1 does both with the left), a game alone, the
  // force-order option, the held master and variant, "NOSCROLLPAUSE" on the command line,
  // the average frame time, the marker sprites and the last target under the cursor.
  bool paused = false;
  bool scroll_paused = false;     // the game held while the view scrolls; input goes on
  int32_t mouse_style = 2;
  bool single_player = true;
  bool force_order = false;
  int16_t held_master = -1, held_variant = 0;
  bool no_scroll_pause = false;
  int32_t average_frame_ms = 0;
  int32_t move_marker_sprite = -1, waypoint_marker_sprite = -1;
  int32_t last_target_id = -1;
  uint32_t last_target_time = 0;
  int32_t last_target_x = 0, last_target_y = 0;
  bool target_seen = false;       // the hover step found a target for the selection last time
  bool in_front = true;           // the game window is the foreground window
  const KVO_Hotkey_Table* hotkeys = nullptr;   // the game's keys (group 2 scrolls the map)
  int32_t error_sounds = 0;       // refusals heard (sound entry 3)
  int32_t last_message = 0;       // the last player message shown (3067, 3068)
  int32_t confirm_sounds = 0;     // gather points set from the mini-map (sound entry 26)
  // The gather-point flag the Game Screen keeps in the world's tile sprites (none without
  // a screen); the views move, show and hide it.
  KVO_Tile_Sprite* gather_flag = nullptr;
};
View_Game_State& view_game_state();
// What the map views tell the player: a refusal (game sound entry 3) and a message by text
// id to the player whose view it is (the application shows it only to the local player).
void view_error_sound(KVO_Game_World* world);
void view_player_message(KVO_Game_World* world, const KVO_Player* player, int32_t string_id);

// One band of a scroll's screen move: source and destination rectangles (inclusive).
struct View_Strip {
  int32_t sx0, sy0, sx1, sy1;
  int32_t dx0, dy0, dx1, dy1;
};
// The bands that move the rectangle (x0, y0)-(x1, y1) by (-dx, -dy): |d| thick across the
// axis that needs fewer of them, the first at the side the content moves toward, so that
// no band overwrites pixels a later one still reads; one band when source and destination
// do not overlap.
void plan_strips(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t dx, int32_t dy, std::vector<View_Strip>& out);

// The gate that fits the walls round a tile: for a class-8 master 487, 490, 665 or 673, the
// variant of the direction (columns, rows, the two diagonals) along which the most tiles
// nearby hold a gate or a wall, and the master itself on a tie or for any other master.
int16_t wall_variant_at(KVO_Map& map, int16_t master_id, int16_t unit_class, int32_t column, int32_t row);
// The master the engine's preview draws for the one being placed: master 12 shows as master
// 1232 when the player has one (without it, as itself, so the preview never goes blank).
int16_t previewed_master_id(const KVO_Player& player, int16_t master_id);

// A flash slot: active, object id, start time, duration, highlight bits.
struct View_Flash {
  int32_t active = 0, object_id = 0, start = 0, duration = 0, bits = 0;
};

// The ring-addressed terrain buffer: one long line of pixels, a row pitch of its width and
// a spare row after the last, so that moving its origin by whole pixels moves every row.
class View_Terrain_Buffer {
 public:
  void resize(int32_t width, int32_t height);
  // Moves the ring origin by (dx, dy) pixels: row r then starts where r + dy's column dx did.
  void move_origin(int32_t dx, int32_t dy);
  void reset_origin();
  void clear(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  uint8_t* const* rows() const { return rows_.data(); }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t origin_x() const { return ox_; }
  int32_t origin_y() const { return oy_; }

 private:
  void build_rows();
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t*> rows_;
  int32_t width_ = 0, height_ = 0, ox_ = 0, oy_ = 0;
};

class view : public panel, public KVO_Tile_Picture_Source {
 public:
  view();
  ~view() override;

  // ---- panel operations ----
  void set_rect(int x, int y, int width, int height) override;
  void set_redraw(int level) override;
  // A panel above the view went away from the rectangle (screen pixels): the next frame
  // draws the map there again.
  void area_uncovered(const ui::Rect& r) override;
  void draw() override;
  void set_focus(int flag) override;
  // The hover object's id and help value (string id -1 when none is set); false outside.
  bool get_help_info(int x, int y, int* id, int* value, int* flag, int* string_id, char* text, int text_size) override;

  // ---- the view's own slots ----
  virtual int is_object_always_visible(KVO_Static_Object* object);
  virtual int pick_score(KVO_Static_Object* object, int quality, bool& hovered);
  virtual int mouse_drag_start(int kind, int x, int y, int modifier1, int modifier2);
  virtual int mouse_drag_move(int x, int y);
  virtual int mouse_drag_end();
  virtual int drag_area_action(int x0, int y0, int x1, int y1, int phase);
  virtual void draw_mode_21_overlay() {}
  // What the hover step asks first while the player has a selection: the object it would
  // act on under the point; then the object pick. A plain view has neither.
  virtual KVO_Static_Object* hover_target(int, int) { return nullptr; }
  virtual bool hover_pick(int, int, int32_t&) { return false; }
  virtual KVO_Draw_Area* get_draw_area();
  // The engine's default preview: the gate variant that fits the walls under the cursor,
  // then the ghost, tinted by the placement test. The game layer draws its own.
  virtual void draw_placement_preview();
  // The colour of a ghost's outline by its placement test.
  static int32_t preview_outline_colour(bool placeable);
  // A see-through or tinted picture of the master's standing frame at a map point, as an
  // object standing there would be drawn: in the given colours (the player's when null) and
  // facet. An outline colour above 0 draws its footprint in that colour and lets the ghost
  // show in it behind occluders.
  void draw_ghost(KVO_Master_Static_Object& m, float x, float y, int32_t frame, uint32_t flags, int32_t facet = 0,
                  KVO_Color_Table* colours = nullptr, int32_t outline_colour = 0);
  // The object being moved on this view (carried in interface mode 8); none here.
  virtual KVO_Static_Object* moved_object() const { return nullptr; }
  virtual int pick_objects_at(int x, int y, int first_layer, int last_layer, int margin, int worst_quality,
                              int skip_negative);
  virtual int objects_in_rect(int x0, int y0, int x1, int y1, int first_layer, int last_layer, int player,
                              int minimum_level);

  // ---- set-up ----
  int setup_view(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, uint8_t colour,
                 int census, const char* name);
  void set_map(KVO_Game_World* world);
  void set_player(KVO_Player* player);
  bool load_edge_tables();
  bool load_terrain_tables();
  void free_terrain_tables();
  // Where the nine tables are read ("DATA\" unless set before set-up).
  std::string table_folder = "DATA\\";

  // ---- drawing ----
  void draw_view(int function, KVO_Draw_Area* area);
  void update_origin();
  int tile_to_screen(int column, int row, int& x, int& y, int surface) const;
  void get_visible_tile_counts(int& columns, int& rows) const;
  void flash_object(int32_t object_id, int32_t duration, int32_t bits, int32_t replace);
  void update_flashes();
  void set_marked_area(int c0, int r0, int c1, int r1);
  int get_marked_area(int& c0, int& r0, int& c1, int& r1, int order) const;
  void mark_area_at_cursor();
  void set_full_map_mode(int on);
  void release_full_map_buffer();
  // Animated overlays: shapes the view plays at map pixel points above the terrain, looping
  // (mode 1) or once (mode 2; when one ends, every overlay goes after that frame).
  struct Overlay {
    KVO_Shape* shape = nullptr;
    int32_t frame = 0;
    int32_t map_x = 0, map_y = 0;
    int32_t layer = 0;
    int32_t mode = 1;
    bool started = false;
    uint32_t start = 0;
    int32_t frame_ms = 100;
    const uint8_t* table = nullptr;
  };
  void add_overlay(const Overlay& overlay) { overlays.push_back(overlay); }
  void clear_markers() { overlays.clear(); }
  std::vector<Overlay> overlays;
  bool is_object_drawn(int32_t object_id, bool flagged_too) const;

  // ---- terrain (view_terrain.cpp) ----
  int edge_shape(int column, int row, int map_width, int map_height, uint32_t mask, int off_map_hidden) const;
  // Both edge shapes of a tile in one look at its neighbours: the fog edge (when asked for,
  // else 0) and the black edge.
  void edge_shapes(int column, int row, bool fog, uint8_t& fog_edge, uint8_t& black_edge) const;
  int tile_frame(int terrain, int slope, int column, int row) const;
  int draw_terrain_tile(KVO_Tile* tile, int terrain, int x, int y, int column, int row, int state, int visible_part,
                        int fogged_part);
  void draw_tile_frame(int x, int y, KVO_Shape* shape, int frame, int state, int flags, int visible_part,
                       int fogged_part);
  // The state a tile draws in (15 visible, 128 fogged, 0 unexplored).
  int tile_state(int column, int row) const;

  // ---- picking (view_pick.cpp) ----
  int pick(int function, int minimum_level, int x, int y, View_Pick_Result& result);
  bool screen_to_tile(int x, int y, int& column, int& row) const;
  int object_at(int x, int y, int first_layer, int last_layer, int32_t& object_id) const;
  bool select_in_rect(int minimum_level, int x0, int y0, int x1, int y1);
  // A drag puts the cursor back where it was pressed (and takes that as its last point).
  void cursor_to_press_point();

  // ---- the tile picture cache's source ----
  KVO_Shape* make_picture(int32_t shape) override;
  int32_t scroll_x() override { return origin_x; }
  int32_t scroll_y() override { return origin_y; }
  int32_t view_width() override { return get_width(); }
  int32_t view_height() override { return get_height(); }

  // ---- state, read by tests and the main view ----
  int32_t origin_x = 0, origin_y = 0;
  KVO_Game_World* world = nullptr;
  KVO_Player* player = nullptr;
  KVO_Map* map = nullptr;
  int16_t tile_width = 0, tile_height = 0, half_width = 0, half_height = 0, elevation_step = 0;
  int16_t visible_columns = 0, visible_rows = 0;
  int16_t centre_screen_x = 0, centre_screen_y = 0, centre_offset_x = 0, centre_offset_y = 0;
  int16_t centre_column = 0, centre_row = 0;
  int16_t walk_start_x = 0, walk_start_y = 0, walk_start_column = 0, walk_start_row = 0;
  float last_view_x = -9999.0f, last_view_y = -9999.0f;
  uint8_t minimum_pick_level = 0;
  uint8_t terrain_buffer_valid = 0;
  int32_t census = 0;
  int32_t marked_c0 = -1, marked_r0 = -1, marked_c1 = -1, marked_r1 = -1;
  int32_t drag_kind = 0, last_drag_x = 0, last_drag_y = 0, press_x = 0, press_y = 0, drag_column = 0, drag_row = 0;
  int32_t hover_valid = 0, hover_object_id = int32_t(0x80000000), hover_help = 0;
  std::vector<View_Flash> flashes;
  int32_t active_flashes = 0;
  int32_t full_map_mode = 0;
  View_Terrain_Tables tables;
  View_Terrain_Buffer terrain_buffer;
  // The same terrain without the ground records drawn on it, in the same ring: where only
  // ground records changed, the terrain is copied back from here instead of drawn again.
  View_Terrain_Buffer bare_terrain;
  std::unique_ptr<KVO_Span_List> visible_spans, fogged_spans, dirty_spans;
  std::unique_ptr<KVO_Draw_List> previous_list, current_list;
  // Dirty rectangles of the terrain this frame (view pixels, inclusive): the scroll strips
  // and the boxes of tiles and ground records that changed.
  struct Rect {
    int32_t x0, y0, x1, y1;
  };
  std::vector<Rect> dirty_rects;
  // What panels above the view uncovered since the last frame (view pixels, inclusive).
  std::vector<Rect> uncovered_;
  // The uncovered rectangles, and on a scroll the places the screen move carried the
  // pixels of the panels above the view to, become dirty.
  void mark_uncovered();
  // The scroll's screen move, band by band: planned on the area, offset by the clip corner
  // taken when it was planned.
  std::vector<View_Strip> strips;
  size_t next_strip = 0;
  bool strip_copy_pending = false;
  int32_t strip_clip_x = 0, strip_clip_y = 0;
  void start_strip_copy(KVO_Draw_Area* area, int32_t dx, int32_t dy);
  // Copies the next band (all of them when forced); false once nothing is pending.
  bool continue_strip_copy(bool forced);
  // Moves the kept screen by (-dx, -dy) in one copy when the view's rows allow it.
  bool move_whole_rows(KVO_Draw_Area* area, int32_t dx, int32_t dy);

 private:
  KVO_Draw_Area* strip_area_ = nullptr;
  void update_tile_metrics();
  void create_terrain_buffer();
  void scroll_reuse(int32_t old_origin_x, int32_t old_origin_y);
  void terrain_pass(int32_t screen_x, int32_t screen_y);
  void record_tile_objects(KVO_Tile* tile, int column, int row, int x, int y, int state);
  // The frame's changes (view_frame.cpp): the records without an equal in the other frame,
  // the terrain cleared or brought back before the changed tiles are drawn, the kept spans
  // brought up to date after, and the copy to the screen.
  void match_records(bool was_valid);
  void prepare_dirty_terrain(bool full);
  void finish_dirty_terrain(bool full);
  void compose_frame(int32_t screen_x, int32_t screen_y, bool everything);
  // Records of the given layers through the spans; with changed_spans, the records the last
  // frame had no equal of go through those instead.
  void draw_records(int first_layer, int last_layer, uint8_t* const* rows, const KVO_Span_List& spans,
                    uint32_t extra_flags, const KVO_Span_List* changed_spans = nullptr);
  // The ground records into the terrain buffer, after the terrain was drawn or brought back.
  void draw_ground_records(bool full);
  bool compose_tile(KVO_Tile* tile, int terrain, int column, int row);
  bool blend_tile(int terrain, int column, int row, KVO_Shape* target);
  bool project_tile(KVO_Tile* tile, int column, int row, KVO_Shape* source, int source_frame, KVO_Shape* target);
  uint32_t now() const;
  void track_hover();
  void record_overlays();

  // The visible and fogged terrain spans of the whole view as a full redraw would make them,
  // kept from frame to frame (moved with a scroll): where only the bare terrain comes back,
  // they are not built again.
  std::unique_ptr<KVO_Span_List> kept_visible_, kept_fogged_;
  int32_t scroll_dx_ = 0, scroll_dy_ = 0;
  // The strips this frame's scroll uncovered: the kept spans hold nothing there yet.
  std::vector<Rect> scroll_strips_;
  // This frame's and the last frame's records without an equal in the other: on the ground,
  // and above it the sprites' boxes (with their object ids) and the other records.
  std::vector<const KVO_Draw_Record*> unmatched_above_, unmatched_ground_;
  std::vector<Rect> changed_boxes_;
  std::vector<int32_t> box_ids_;
  // The visibility state and edges of each tile of the walk as last worked out, and the
  // visibility words they came from: a tile whose rows of words (its own and its neighbours')
  // did not change keeps them.
  struct Looks {
    const KVO_Map* map = nullptr;
    const KVO_Player* player = nullptr;
    const void* visibility = nullptr;
    uint32_t seen = 0, explored = 0;
    int32_t fog = -1, all_visible = -1;
    int32_t start_column = 0, start_row = 0, walk_rows = 0, per_row = 0;
    int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;   // the words kept, inclusive
    std::vector<uint32_t> words;
    std::vector<uint8_t> row_changed;            // per kept row, this frame
    std::vector<uint32_t> slots;                 // per walk slot: known bits, state, edges
  } looks_;
  // Compares the kept words with the map's; false when every look must be worked out again.
  bool check_looks(int32_t walk_rows, int32_t per_row);   // the whole steps this frame's scroll moved
  Rect current_clip_{0, 0, -1, -1};   // the dirty rectangle a tile is being drawn in
  // The frame's changed part of the screen, gathered before it becomes the dirty span list:
  // rectangles, and the pixels of changed records that are not sprites.
  View_Dirty_Rects dirty_region_;
  View_Dirty_Groups dirty_groups_;
  // The boxes of the ground records without an equal in the other frame (old and new
  // place), where the bare terrain comes back and the ground records are drawn again.
  std::vector<Rect> ground_rects_;
  bool matched_ = false;   // this frame's records were matched against the last frame's

  KVO_Draw_Area* full_map_area_ = nullptr;
  std::unique_ptr<KVO_Draw_Area> full_map_owned_;
  KVO_Draw_Area* target_area_ = nullptr;
  uint8_t* const* target_rows_ = nullptr;
  std::vector<uint8_t*> area_rows_;
};
