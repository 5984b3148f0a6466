// The steps of the full-map print.
#include "app/map_print.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/core/win32_file.h"
#include "media/kvo_draw_area.h"
#include "platform/files.h"

// The names are read once to fill a table of used numbers, and the table is then searched from 0
// up, so gaps are filled first: with MAP000.BMP and MAP002.BMP present the answer is 1.
std::int32_t lowest_free_picture_number(const char* folder, const char* prefix, bool digits_only) {
  bool used[1000] = {};
  const std::size_t n = std::strlen(prefix);
  for (const platform::File_Info& f : platform::list_directory(std::string(folder) + "\\" + prefix + "*.BMP")) {
    const std::string& name = f.name;
    if (name.size() < n + 3) {
      if (!digits_only) used[0] = true;
      continue;
    }
    const char a = name[n], b = name[n + 1], c = name[n + 2];
    const bool digits = std::isdigit(static_cast<unsigned char>(a)) && std::isdigit(static_cast<unsigned char>(b)) &&
                        std::isdigit(static_cast<unsigned char>(c));
    if (digits_only && !digits) continue;
    // The range check matters only for names let through without digits_only; three real digits
    // always give 0 to 999, such as 042 giving 42.
    const int number = (a - '0') * 100 + (b - '0') * 10 + (c - '0');
    used[(number >= 0 && number <= 999) ? number : 0] = true;
  }
  for (int i = 0; i < 1000; ++i)
    if (!used[i]) return i;
  return -1;
}

Map_Print& the_map_print() {
  static Map_Print print;
  return print;
}

// Constructor and destructor are defined here because the header only forward-declares win32_file,
// and the unique_ptr needs the complete type to delete it.
Map_Print::Map_Print() = default;
Map_Print::~Map_Print() = default;

// Each call does at most one step. A requested cancellation is looked at before the step, so it
// also ends a print that stands at FAILED.
void Map_Print::run(Map_Print_Host& host) {
  if (step == IDLE) return;
  if (cancel_requested) {
    cancel(host);
    return;
  }
  switch (step) {
    case STARTING:
      host.show_text_id(TEXT_STARTING);
      step = CREATE;
      break;
    case CREATE: begin(host); break;
    case CLEAR: clear_file(host); break;
    case RENDER: render(host); break;
    case LOGOS:
      for (int i = 0; i < 4; ++i) draw_logo();
      step = FINISH;
      break;
    case FINISH: end(host, 0); break;
    default: break;  // FAILED: the text stays until the dialog is closed
  }
}

// Works out the sizes, creates the file and writes its header. Every check that can refuse the
// print comes before the file is created, except the header write itself.
int Map_Print::begin(Map_Print_Host& host) {
  std::int32_t tw = 0, th = 0, mw = 0, mh = 0, vw = 0, vh = 0;
  if (!host.map_size(tw, th, mw, mh) || !host.view_size(vw, vh) || vw <= 0 || vh <= 0)
    return fail(host, TEXT_CANNOT_WRITE);
  host.save_view_position();
  const std::int64_t x = static_cast<std::int64_t>(tw / 2) * mw + 1;
  const std::int64_t y = static_cast<std::int64_t>(th) * mh;
  const std::int64_t top = static_cast<std::int64_t>(th) * 8 + 200;
  // A quarter of the extent, rounded up, plus 64 columns of margin on both sides, rounded up to a
  // multiple of 4: x = 481 gives 121, then 249, then 252.
  width = static_cast<std::int32_t>(((x + 3) / 4 + 131) & ~3LL);
  height = static_cast<std::int32_t>((top + 2 * y + 3) / 4 + 64);
  extent_x = static_cast<std::int32_t>(x);
  extent_y = static_cast<std::int32_t>(top + 2 * y);
  // Neighbouring views overlap, by about a fifth across and half down. The minimum of 1 keeps the
  // divisions by the steps valid for tiny views.
  step_x = std::max(1, vw * 8 / 10);
  step_y = std::max(1, vh / 2);
  if (!is_directory("Screenshots") && !create_directory("Screenshots")) return fail(host, TEXT_CANNOT_WRITE);
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) + PIXEL_OFFSET;
  // The file positions are passed to seek as 32-bit signed values, so the whole file must stay
  // within that range.
  if (width <= 0 || height <= 0 || bytes > 0x7FFFFFFFu) return fail(host, TEXT_CANNOT_WRITE);
  if (!has_free_disk_space("Screenshots", bytes)) return fail(host, TEXT_NO_SPACE);
  const std::int32_t number = lowest_free_picture_number("Screenshots", "MAP", true);
  if (number < 0) return fail(host, TEXT_CANNOT_WRITE);
  char name[64];
  std::snprintf(name, sizeof name, "Screenshots\\MAP%03d.BMP", number);
  file_name = name;
  file_ = std::make_unique<win32_file>();
  // The width is a multiple of 4, so the rows need no padding and the file is exactly bytes.
  const std::vector<std::uint8_t> head = bmp8_header(width, height, host.screen_palette());
  if (!file_->create(file_name) || !file_->write(head.data(), PIXEL_OFFSET)) {
    file_->close();
    return fail(host, TEXT_CANNOT_WRITE);
  }
  pieces_done = 0;
  pieces = ((extent_x + step_x - 1) / step_x) * ((extent_y + step_y - 1) / step_y);
  clear_left_ = static_cast<std::int64_t>(bytes) - PIXEL_OFFSET;
  clear_offset_ = PIXEL_OFFSET;
  step = CLEAR;
  host.show_text(file_name);
  host.set_windows_cursor(1);
  return 1;
}

// Writes zeros one piece per call until the file has its full size, so that render can seek to any
// row. An empty buffer marks the first call of a print.
int Map_Print::clear_file(Map_Print_Host& host) {
  if (clear_buffer_.empty()) {
    clear_buffer_.assign(CLEAR_PIECE, 0);
    host.show_progress(0);
  }
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(CLEAR_PIECE, clear_left_));
  if (n > 0) {
    if (!file_ || !file_->seek(static_cast<std::int32_t>(clear_offset_)) || !file_->write(clear_buffer_.data(), n))
      return fail(host, TEXT_CANNOT_WRITE);
    clear_offset_ += n;
    clear_left_ -= n;
  }
  const std::int64_t total = static_cast<std::int64_t>(width) * height + PIXEL_OFFSET;
  host.show_progress(static_cast<std::int32_t>(clear_offset_ * 100 / total));
  if (clear_left_ <= 0) {
    clear_buffer_.clear();
    clear_buffer_.shrink_to_fit();
    step = RENDER;
  }
  return 1;
}

// Handles one view per call, left to right and then down. A view that cannot be drawn or locked
// still counts as done and leaves its pixels as they were.
int Map_Print::render(Map_Print_Host& host) {
  const std::int32_t across = (extent_x + step_x - 1) / step_x;
  if (pieces_done >= pieces) {
    step = LOGOS;
    return 1;
  }
  const std::int32_t vx = (pieces_done % across) * step_x, vy = (pieces_done / across) * step_y;
  KVO_Draw_Area* area = host.draw_view_at(vx, vy);
  if (area && area->lock("BIG PRINT SCREEN", 1)) {
    std::vector<std::uint8_t> row;
    // Starts at the first view row whose full-size position is a multiple of 4, so overlapping
    // views sample the same grid: vy = 270 gives j = 2, position 272 and picture row 32 + 68 =
    // 100.
    for (std::int32_t j = (SCALE - vy % SCALE) % SCALE; j < area->height; j += SCALE) {
      const std::int32_t fy = vy + j;
      if (fy >= extent_y) break;
      const std::int32_t v = MARGIN_Y + fy / SCALE;
      if (v >= height) break;
      // The run of picture columns this view row gives, from its first multiple of 4.
      const std::int32_t i0 = (SCALE - vx % SCALE) % SCALE;
      const std::int32_t u0 = MARGIN_X + (vx + i0) / SCALE;
      row.clear();
      for (std::int32_t i = i0; i < area->width && vx + i < extent_x; i += SCALE) {
        if (u0 + static_cast<std::int32_t>(row.size()) >= width) break;
        row.push_back(area->rows[j][i]);
      }
      if (row.empty()) continue;
      // The bitmap stores its bottom row first, so picture row 0 is the last one in the file.
      const std::int64_t offset = PIXEL_OFFSET + static_cast<std::int64_t>(height - 1 - v) * width + u0;
      if (!file_->seek(static_cast<std::int32_t>(offset)) ||
          !file_->write(row.data(), static_cast<std::int32_t>(row.size()))) {
        // The area must be unlocked on this early return too.
        area->unlock("BIG PRINT SCREEN");
        return fail(host, TEXT_CANNOT_WRITE);
      }
    }
    area->unlock("BIG PRINT SCREEN");
  }
  ++pieces_done;
  host.show_progress(static_cast<std::int32_t>(static_cast<std::int64_t>(pieces_done) * 100 / std::max(1, pieces)));
  if (pieces_done >= pieces) step = LOGOS;
  return 1;
}

// The logo pictures are named but not drawn.
int Map_Print::draw_logo() { return 0; }

// Cleans up after success, cancellation and failure alike. The step goes back to IDLE before the
// host is called, so a run or cancel made from those calls does nothing.
int Map_Print::end(Map_Print_Host& host, int delete_file) {
  clear_buffer_.clear();
  if (file_) {
    if (delete_file) file_->remove();
    else file_->close();
    file_.reset();
  }
  cancel_requested = 0;
  const bool was_running = step != IDLE;
  step = IDLE;
  if (was_running) {
    host.restore_view_position();
    host.set_windows_cursor(0);
  }
  host.finished(delete_file != 0);
  paused_game = 0;
  return 1;
}

int Map_Print::cancel(Map_Print_Host& host) {
  if (step == IDLE) return 0;
  return end(host, 1);
}

// Leaves the file and the view as they are; end takes care of both later. The 0 lets callers
// return this result directly.
int Map_Print::fail(Map_Print_Host& host, std::int32_t text_id) {
  step = FAILED;
  host.show_text_id(text_id);
  return 0;
}
