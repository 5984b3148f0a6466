// The game's own mouse pointer: a multi-frame cursor shape drawn with save-behind, into the
// back buffer with every paint (draw) or straight onto the primary surface between paints
// while the map view's game area is active (poll). Frames are pre-rendered into 64 x 64
// cells with a colour key, so drawing is one save blit and one keyed fast blit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"

class KVO_Draw_Area;
class KVO_Draw_System;
class KVO_Shape;

class mouseptr;
extern mouseptr* mouse_pointer;

// The communications handler's message service, run by the poll at most every 50 ms. The
// communications subsystem installs it; null services nothing.
extern void (*mouse_pointer_comm_service)();

class mouseptr {
 public:
  static constexpr int32_t MAX_CELLS = 19;
  static constexpr int32_t CELL_SIZE = 64;

  explicit mouseptr(int32_t direct);
  ~mouseptr();
  mouseptr(const mouseptr&) = delete;
  mouseptr& operator=(const mouseptr&) = delete;

  int setup(int32_t enabled, KVO_Draw_Area* target, const char* shape_name, int32_t resource_id,
            int32_t cell_count);
  int LoadCursors(const char* shape_name, int32_t resource_id, int32_t reload);

  void set_cursor_frame(int32_t index);
  void set_game_area_frame(int32_t index);
  void set_game_area(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void set_game_area_valid(int32_t flag) { game_area_valid = flag; }
  void set_game_cursor(int32_t flag) { game_cursor = flag; }
  int32_t get_game_cursor() const { return game_cursor; }
  int32_t is_game_cursor_shown() const { return game_area_valid && game_cursor; }

  void draw(int32_t force);
  int poll();
  void erase();
  void show();
  void hide();
  void center();
  int release_surfaces();
  int acquire_surfaces(KVO_Draw_Area* target);

  // State, read by the application and by tests.
  int32_t enabled = 0;
  KVO_Draw_Area* target = nullptr;
  std::unique_ptr<KVO_Draw_Area> save_area;
  KVO_Draw_Area* primary_area = nullptr;
  int32_t frame_count = 0;
  int32_t cell_count = 0;
  std::unique_ptr<KVO_Draw_Area> cells[MAX_CELLS];
  std::unique_ptr<KVO_Shape> shape;
  int32_t direct = 0;
  int32_t cell_width = CELL_SIZE, cell_height = CELL_SIZE;
  int32_t normal_size[2] = {0, 0};
  int32_t game_size[2] = {0, 0};
  int32_t x = 0, y = 0;
  int32_t last_x = -32767, last_y = -32767;
  int32_t normal_frame = 0, game_frame = 0;
  int32_t frame = 0, last_frame = 0;
  // hot spot y, hot spot x, height - hot spot y, width - hot spot x
  int32_t normal_hot[4] = {0, 0, 0, 0};
  int32_t game_hot[4] = {0, 0, 0, 0};
  int32_t drawn = 0;
  platform::Display_Rect saved{};
  platform::Display_Rect rect{};
  platform::Display_Rect source{};
  platform::Display_Rect save{};
  platform::Display_Rect backdrop{};
  int32_t game_area[4] = {0, 0, 0, 0};
  platform::Display_Surface* last_surface = nullptr;
  platform::Display_Surface* target_surface = nullptr;
  platform::Display_Surface* primary_surface = nullptr;
  int32_t shown = 0;
  int32_t stepped = 0;
  int32_t suspended = 0;
  int32_t ready = 0;
  int32_t game_area_valid = 0;
  int32_t game_cursor = 0;
  int32_t visible = 0;
  platform::Millis last_draw_time = 0;
  platform::Display_Result last_error = 0;
  std::string shape_name;
  int32_t shape_id = -1;
  platform::Millis last_comm_poll = 0;
  int32_t comm_poll = 1;

 private:
  int create_areas();
  int update_position();
  void refresh_frames();
  bool frame_metrics(int32_t index, int32_t size[2], int32_t hot[4]) const;
  bool draw_frame_at(KVO_Draw_Area* area, const char* tag);
  bool blit_cell(platform::Display_Surface* surface);
  void invalidate(const platform::Display_Rect& r);
  KVO_Draw_System* draw_system() const;
  void refresh_surfaces();
};
