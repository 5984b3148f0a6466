// The draw system's window questions, answered by the window layer.
#include "media/draw_window.h"

using namespace platform;

// Passes each request to the window layer and unpacks its rectangle or point into plain integers;
// width and height are written even when the false result reports an empty client area.
bool draw_window_client_size(Display_Window window, std::int32_t& width, std::int32_t& height) {
  const Rect r = get_client_rect(window);
  width = r.width();
  height = r.height();
  return !r.empty();
}

void draw_window_client_origin(Display_Window window, std::int32_t& x, std::int32_t& y) {
  const Point p = client_to_screen(window, Point{0, 0});
  x = p.x;
  y = p.y;
}

void draw_window_set_rect(Display_Window window, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height) {
  // Rect takes edges, not sizes: x 10 with width 640 gives a right edge of 650.
  set_window_rect(window, Rect{x, y, x + width, y + height});
}

void draw_window_invalidate(Display_Window window) { invalidate_rect(window, nullptr, false); }
