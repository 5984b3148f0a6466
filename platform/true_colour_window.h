// What a skinned top-level window needs beyond the game's windows: no frame, a place on the
// desktop of its own, and 32-bit pixels copied straight to it.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <vector>

namespace platform {

// Drops the window's frame and caption and places its client area at (x, y) of the desktop.
// False on a window no screen shows (a child, or the headless backend).
bool make_borderless_at(Window w, int x, int y);
// Copies a rectangle of a 32-bit picture (blue, green, red, unused; `stride` bytes a row,
// top-down) to the same place of the window's client area and shows it. False without a
// screen.
bool copy_true_colour(Window w, const std::uint8_t* pixels, int width, int height, int stride, const Rect& area);

// Shapes the window to the union of the rectangles (client coordinates): outside them it is
// neither drawn nor reached by the pointer. False where the display cannot shape windows.
bool shape_window(Window w, const std::vector<Rect>& rects);

}  // namespace platform
