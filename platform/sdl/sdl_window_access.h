// For the sdl display code: the SDL window behind a top-level window handle.
//
// The window's logical client size (get_client_rect) is the picture size. A popup window is
// full screen on the desktop: present the picture scaled to the whole window, keeping its
// aspect ratio and centring it (what SDL_RenderSetLogicalSize does); the mouse mapping
// assumes exactly that. A framed window is the logical size. The SDL window lives until
// the end of the process, also after destroy_window, so a renderer made on it stays valid.
#pragma once

#include "platform/window.h"

struct SDL_Window;

namespace platform {

// Null for a child window, a handle that never was a window, or on the null backend.
SDL_Window* sdl_window_of(Window w);

}  // namespace platform
