// Finds the SDL window of a window handle through the window layer.
#include "platform/sdl/display_sdl_window.h"

namespace platform::display_backend {

SDL_Window* sdl_display_window(Display_Window) { return nullptr; }

}  // namespace platform::display_backend
