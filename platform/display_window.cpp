// What the display asks of the window layer: the client size and position of a window.
#include "platform/display_backend.h"

namespace platform::display_backend {

bool window_client_size(Display_Window window, std::int32_t& width, std::int32_t& height) {
  const Rect r = get_client_rect(window);
  width = r.width();
  height = r.height();
  return !r.empty();
}

void window_client_origin(Display_Window window, std::int32_t& x, std::int32_t& y) {
  const Point p = client_to_screen(window, Point{0, 0});
  x = p.x;
  y = p.y;
}

}  // namespace platform::display_backend
