// Skinned windows on either backend: the place is kept here; the headless backend also keeps
// the pixels copied to each window.
#include "platform/true_colour_window.h"

#include "platform/backend.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/window_core.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace platform {
namespace {

struct Skinned {
  Point place;
  Presented_Picture picture;
};

std::map<std::uint32_t, Skinned>& skinned() {
  static std::map<std::uint32_t, Skinned> windows;
  return windows;
}

bool top_level(Window w) { return is_window(w) && !get_parent(w); }

}  // namespace

bool make_borderless_at(Window w, int x, int y) {
  if (!top_level(w)) return false;
  if (current_backend() == Backend::sdl && !detail::sdl_make_borderless_at(w, x, y)) return false;
  const auto known = skinned().find(w.id);
  const Point old = known == skinned().end() ? Point{x, y} : known->second.place;
  skinned()[w.id].place = {x, y};
  // As a window system does, a window moved under the pointer that it holds hears where the
  // pointer now is in it; a drag at a steady pace would else see the same place twice.
  if (old != Point{x, y} && get_capture() == w) {
    if (current_backend() == Backend::sdl) {
      Point p;
      if (detail::sdl_pointer_in_window(w, p))
        post_message(w, WM_MOUSEMOVE, detail::mouse_key_flags(), make_lparam(p.x, p.y));
    } else {
      // Headless, the pointer stays where it is on the desktop: its place in the window
      // shifts, and that place is reported as a move.
      const Point p = get_cursor_pos();
      set_cursor_pos(p.x - (x - old.x), p.y - (y - old.y));
    }
  }
  return true;
}

Point window_position(Window w) {
  const auto it = skinned().find(w.id);
  return it == skinned().end() ? Point{} : it->second.place;
}

bool copy_true_colour(Window w, const std::uint8_t* pixels, int width, int height, int stride, Point at) {
  if (!top_level(w) || !pixels) return false;
  if (current_backend() == Backend::sdl) return detail::sdl_copy_true_colour(w, pixels, width, height, stride, at);
  const Rect client = get_client_rect(w);
  Presented_Picture& shown = skinned()[w.id].picture;
  if (shown.width != client.width() || shown.height != client.height()) {
    shown.width = client.width(), shown.height = client.height();
    shown.pixels.assign(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height) * 4, 0);
  }
  const int left = std::max(0, at.x), top = std::max(0, at.y);
  const int right = std::min(at.x + width, shown.width), bottom = std::min(at.y + height, shown.height);
  for (int y = top; y < bottom; ++y)
    if (right > left)
      std::memcpy(&shown.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) +
                                 static_cast<std::size_t>(left)) * 4],
                  pixels + static_cast<std::ptrdiff_t>(y - at.y) * stride + (left - at.x) * 4,
                  static_cast<std::size_t>(right - left) * 4);
  return true;
}

bool shape_window(Window w, const std::vector<Rect>& rects) {
  if (!top_level(w)) return false;
  return current_backend() == Backend::sdl ? detail::sdl_shape_window(w, rects) : true;
}

bool set_window_icon(Window w, const std::uint8_t* pixels, int width, int height, int stride) {
  if (!top_level(w) || !pixels || width <= 0 || height <= 0) return false;
  return current_backend() == Backend::sdl ? detail::sdl_set_window_icon(w, pixels, width, height, stride) : true;
}

int true_colour_desktop_depth() {
  return display_simulation::desktop_mode_set() ? desktop_mode().bits_per_pixel : 32;
}

Presented_Picture presented_true_colour(Window w) {
  const auto it = skinned().find(w.id);
  return it == skinned().end() ? Presented_Picture{} : it->second.picture;
}

}  // namespace platform
