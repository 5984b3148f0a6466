// The mini-map: the whole map as a diamond inside a rectangular panel, its shape read from a
// mask picture (every pixel of value 255 belongs to the map). Each mask row shows one map
// diagonal (the tiles with x - y = width - 1 - d); diagonals that no row samples are drawn
// on the row of the sampled diagonal before them. The terrain lives in an off-screen image
// redrawn only where the player's visibility changed; objects, blips and the main view's
// frame are drawn over it on the screen in every frame. KVO_Diamond_Map_View and
// VORSK_Diamond_Map_View add the mouse and the game's colours.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/panel.h"

class KVO_Draw_Area;
class KVO_Game_World;
class KVO_Map;
class KVO_Player;
class KVO_Static_Object;
class view;
struct KVO_Tile;

// One mask row that holds part of the diamond: the diagonal it shows and its pixel run.
struct Diam_Map_Span {
  int16_t diagonal = 0;
  int16_t x = 0, width = 0;
};

// One map diagonal as the rows draw it.
struct Diam_Map_Diagonal {
  int16_t row = 0;
  uint8_t assigned = 0;
  int16_t tiles = 0;             // v: the tiles on the diagonal
  float tiles_per_pixel = 0;     // B = v / t, t the row's width
  float start_offset = 0;        // 0 when a tile is at least a pixel wide, else B / 2
  int16_t first_x = 0, first_y = 0;
  int16_t pixel_width = 0;       // ceiling(t / v)
  float pixels_per_tile = 0;     // t / v
  int16_t tiles_truncated = 0;   // t / (t / v), truncated
  float draw_pixels_per_tile = 0;
};

class diam_map : public panel {
 public:
  diam_map();
  ~diam_map() override;

  // ---- panel operations ----
  void set_redraw(int level) override;
  void draw() override;
  int handle_size(int width, int height) override;
  bool is_inside(int x, int y) override;

  // ---- the mini-map's own ----
  virtual void draw_tile(int x, int y, int frame_flag, uint8_t colour);
  virtual void draw_selected_area();
  virtual void draw_objects();
  virtual void draw_object(KVO_Static_Object* object, uint8_t colour1, uint8_t colour2);
  virtual void draw_blip(int x, int y, uint8_t colour, int kind, KVO_Static_Object* object);
  virtual void draw_view_frame();

  // An image area handed in is shared (not owned); without one the panel makes its own.
  using panel::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, uint8_t colour,
            KVO_Draw_Area* image_area);
  // Reads the mask from a 'bina' resource (or, failing that, a file); 0 when it has no data.
  int load_mask(const char* name, int resource_id, int flag);
  void set_world(KVO_Game_World* world);
  void set_player(KVO_Player* player);
  void set_main_view(view* main) { main_view = main; }
  // 1 when the screen point lies on a map tile.
  int point_to_tile(int x, int y, int* tile_x, int* tile_y, KVO_Tile** tile);
  // Where tile (x, y) is drawn on the screen: its first pixel and width; false when it is
  // not drawn (no diagonal, or a tile that shares its pixel with the one before it).
  bool tile_to_pixel(int tile_x, int tile_y, int& px, int& py, int& pixel_width) const;
  // The tile's pixel even when the tile shares it (blips and frames).
  bool tile_point(int tile_x, int tile_y, int& px, int& py) const;

  int start_view_drag(int x, int y);
  int drag_view(int x, int y);
  void end_view_drag();

  // Test and screen access.
  const std::vector<Diam_Map_Span>& spans() const { return spans_; }
  const std::vector<Diam_Map_Diagonal>& diagonals() const { return diagonals_; }
  KVO_Draw_Area* image() const { return image_; }
  int first_mask_row() const { return first_row_; }

  KVO_Game_World* world = nullptr;
  KVO_Player* player = nullptr;
  KVO_Map* map = nullptr;
  int32_t full_redraw_wanted = 1;
  view* main_view = nullptr;
  int32_t last_press_x = 0, last_press_y = 0;
  int16_t widest_span = 0;
  int16_t map_width = 0, map_height = 0, diagonal_count = 0;
  float diagonals_per_row = 0, average_pixels_per_tile = 0, rows_per_diagonal = 0;
  int16_t rows_per_tile = 1, average_pixel_width = 1;
  int16_t frame_tile_x = -1, frame_tile_y = -1;
  int32_t frame_left = 0, frame_top = 0, frame_right = 0, frame_bottom = 0;
  uint8_t frame_colour = 255;
  int32_t draw_phase = 0;   // 1 Gaia, 2 players, 3 selection, 4 own under attack, 100 game extra
  int32_t view_dragging = 0;

 protected:
  void clear_image();
  void ensure_image_area();
  // The screen area's pixel, clipped to the panel (under the area's lock).
  void screen_pixel(int x, int y, uint8_t colour);
  // Visibility of the player at a tile: 15 visible, 128 explored, 0 unexplored.
  int tile_visibility(int tile_x, int tile_y) const;
  bool tile_explored(int tile_x, int tile_y) const;
  void copy_image_to_screen();
  // The terrain colour of a tile by its slope (the game layer reads a third colour).
  virtual uint8_t terrain_colour(const KVO_Tile& tile) const;
  // The colour objects drawn as terrain (cliffs, forests) give the tile; 0 for none.
  virtual uint8_t terrain_object_colour(int tile_x, int tile_y) const;
  int panel_x() const { return rect.left; }
  int panel_y() const { return rect.top; }

  KVO_Draw_Area* image_ = nullptr;
  std::unique_ptr<KVO_Draw_Area> owned_image_;
  KVO_Draw_Area* shared_image_ = nullptr;
  std::vector<Diam_Map_Span> spans_;
  std::vector<Diam_Map_Diagonal> diagonals_;
  int16_t first_row_ = 0;

 private:
  void build_diagonals();
};
