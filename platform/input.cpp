// Key state, the cursor and the system times, on top of the window core.
#include "platform/input.h"

#include "platform/window_core.h"

#include <algorithm>

namespace platform {

using namespace detail;

namespace {
// Answers key and cursor queries from the state kept in the window core, and passes cursor changes
// on to the window backend. Keys have two tables there, one for the message being handled and one
// for the latest input, and both are reported in the same 16-bit form. Cursor calls update the
// core's copy as well as the backend, so the position and shape can still be answered when there
// is no main window.
std::int16_t state_value(std::uint8_t s) {
  return static_cast<std::int16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}
}  // namespace

std::int16_t get_key_state(int vk) { return vk > 0 && vk < 256 ? state_value(core().key_state[vk]) : 0; }

std::int16_t get_async_key_state(int vk) {
  if (vk <= 0 || vk >= 256) return 0;
  // Takes in waiting input first, so that a loop polling this function sees keys change.
  pump_events();
  return state_value(core().async_state[vk]);
}

Point get_cursor_pos() {
  Core& c = core();
  Point p;
  if (Window m = main_window(); m && window_backend().live_cursor(m, p)) {
    // Clipping holds the reported position inside the clip rectangle, as it holds the pointer.
    if (c.clipped) {
      // The right and bottom edges are exclusive: a clip from 0 to 640 allows 0 to 639. The inner
      // max keeps the upper bound from falling below the lower one for an empty rectangle, which
      // std::clamp does not allow.
      p.x = std::clamp(p.x, c.clip.left, std::max(c.clip.left, c.clip.right - 1));
      p.y = std::clamp(p.y, c.clip.top, std::max(c.clip.top, c.clip.bottom - 1));
    }
    c.cursor = p;
  }
  return c.cursor;
}

bool set_cursor_pos(int x, int y) {
  Window m = main_window();
  Raw_Event e;
  e.kind = Raw_Event::Kind::mouse_move;
  e.window = m;
  e.x = x;
  e.y = y;
  if (m && window_backend().warp_cursor(m, x, y)) {
    core().cursor = Point{x, y};  // the backend reports the move itself
    return true;
  }
  // With no real pointer to warp, the move is fed in as if it were mouse input.
  process_raw_event(e);
  return true;
}

bool clip_cursor(const Rect* rect) {
  Core& c = core();
  c.clipped = rect != nullptr;
  if (rect) {
    c.clip = *rect;
    c.cursor.x = std::clamp(c.cursor.x, c.clip.left, std::max(c.clip.left, c.clip.right - 1));
    c.cursor.y = std::clamp(c.cursor.y, c.clip.top, std::max(c.clip.top, c.clip.bottom - 1));
  }
  if (Window m = main_window()) window_backend().clip_cursor(m, rect);
  return true;
}

bool get_clip_cursor(Rect* rect) {
  const Core& c = core();
  if (rect) *rect = c.clipped ? c.clip : Rect{};
  return c.clipped;
}

int show_cursor(bool show) {
  Core& c = core();
  // The backend is told only when the counter crosses between 0 and -1. Two hides therefore need
  // two shows: 0, -1, -2, -1, 0 calls it on the first and last step.
  const bool was = c.show_count >= 0;
  c.show_count += show ? 1 : -1;
  const bool now = c.show_count >= 0;
  if (was != now) window_backend().show_cursor(now);
  return c.show_count;
}

Cursor set_cursor(Cursor cursor) {
  Core& c = core();
  const Cursor old = c.cursor_shape;
  c.cursor_shape = cursor;
  if (old != cursor) window_backend().set_cursor_shape(cursor);
  return old;
}

Cursor get_cursor() { return core().cursor_shape; }

bool get_input_method_open(Window w) {
  const Window_Rec* r = find_rec(w);
  return r && r->input_method_open;
}

bool set_input_method_open(Window w, bool open) {
  Window_Rec* r = find_rec(w);
  if (!r) return false;
  r->input_method_open = open;
  return true;
}

Millis get_double_click_time() { return 500; }
Millis get_caret_blink_time() { return 530; }

}  // namespace platform
