// The SDL window behind a window handle, for the display's presenter.
#pragma once

#include <SDL.h>

#include "platform/display.h"

namespace platform::display_backend {
SDL_Window* sdl_display_window(Display_Window window);
}
