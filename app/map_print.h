// The full-map print: the whole map rendered through the main view piece by piece into one
// 8-bit bitmap "Screenshots\MAP%03d.BMP" at a quarter of its size, one step per idle call,
// with its progress in a status dialog. The world, the view and the dialog are reached
// through a host so that the steps do not depend on them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/bitmap_file.h"
#include "platform/display.h"

class KVO_Draw_Area;
class win32_file;

class Map_Print_Host {
 public:
  virtual ~Map_Print_Host() = default;
  // False when there is no map to print.
  virtual bool map_size(std::int32_t& tile_width, std::int32_t& tile_height, std::int32_t& map_width,
                        std::int32_t& map_height) = 0;
  virtual bool view_size(std::int32_t& width, std::int32_t& height) = 0;
  virtual void save_view_position() = 0;
  virtual void restore_view_position() = 0;
  // Moves the main view so that its top-left pixel is full-size pixel (x, y) of the print
  // (x from the map's left edge, y from the top of the top margin), redraws it and gives its
  // draw area; none when it cannot draw.
  virtual KVO_Draw_Area* draw_view_at(std::int32_t x, std::int32_t y) = 0;
  // The status dialog: a text by string id, a text of its own, the progress in percent.
  virtual void show_text_id(std::int32_t id) = 0;
  virtual void show_text(const std::string& text) = 0;
  virtual void show_progress(std::int32_t percent) = 0;
  virtual void set_windows_cursor(int on) = 0;
  // The print ended: the view is back; without deletion the game screen comes back.
  virtual void finished(bool deleted) = 0;
  virtual const platform::Palette_Entries& screen_palette() = 0;
};

// What shows the print's progress: its two status lines (0 and 1).
class Map_Print_Status {
 public:
  virtual ~Map_Print_Status() = default;
  virtual void set_status_line(int line, const std::string& text) = 0;
};

class Map_Print {
 public:
  enum Step { IDLE = 0, STARTING = 1, CREATE = 2, CLEAR = 3, RENDER = 4, LOGOS = 5, FINISH = 6, FAILED = 9 };
  static constexpr std::int32_t TEXT_STARTING = 20613, TEXT_NO_SPACE = 20616, TEXT_CANNOT_WRITE = 20617;
  static constexpr std::int32_t MARGIN_X = 64, MARGIN_Y = 32, SCALE = 4, PIXEL_OFFSET = BMP8_PIXEL_OFFSET;
  static constexpr std::int32_t CLEAR_PIECE = 128 * 1024;

  Map_Print();
  ~Map_Print();

  void run(Map_Print_Host& host);
  int begin(Map_Print_Host& host);
  int clear_file(Map_Print_Host& host);
  int render(Map_Print_Host& host);
  int draw_logo();
  int end(Map_Print_Host& host, int delete_file);
  int cancel(Map_Print_Host& host);
  int fail(Map_Print_Host& host, std::int32_t text_id);

  int step = IDLE;
  int cancel_requested = 0;
  int paused_game = 0;   // the print paused the game, and its end resumes it
  std::int32_t width = 0, height = 0;        // picture, in pixels
  std::int32_t extent_x = 0, extent_y = 0;   // the full-size area the views cover
  std::int32_t step_x = 0, step_y = 0;       // view steps
  std::int32_t pieces = 0, pieces_done = 0;
  std::string file_name;

 private:
  std::unique_ptr<win32_file> file_;
  std::vector<std::uint8_t> clear_buffer_;
  std::int64_t clear_left_ = 0, clear_offset_ = 0;
};

// The one print of the process; the game layer's print dialog starts it (step 1) and asks
// for its cancellation.
Map_Print& the_map_print();

// The lowest number from 0 to 999 that no "<folder>\<prefix>NNN.BMP" uses; -1 when all do.
// digits_only: only names whose three characters after the prefix are digits count;
// otherwise a name that gives no number from 0 to 999 marks number 0.
std::int32_t lowest_free_picture_number(const char* folder, const char* prefix, bool digits_only);
