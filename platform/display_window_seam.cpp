// What the display asks of the window layer: the client size and position of a window.
#include "platform/backend.h"
#include "platform/display_backend.h"

namespace platform::display_backend {

bool window_client_size(Display_Window, std::int32_t& width, std::int32_t& height) {
  width = height = 0;
  return false;
}

void window_client_origin(Display_Window, std::int32_t& x, std::int32_t& y) { x = y = 0; }

}  // namespace platform::display_backend
