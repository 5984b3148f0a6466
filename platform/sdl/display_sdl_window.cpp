// Finds the SDL window of a window handle through the window layer.
#include "platform/sdl/display_sdl_window.h"

#include "platform/sdl/sdl_window_access.h"

namespace platform::display_backend {

SDL_Window* sdl_display_window(Display_Window window) { return sdl_window_of(window); }

}  // namespace platform::display_backend
