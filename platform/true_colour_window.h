// What a skinned top-level window needs beyond the game's windows: no frame, a place on the
// desktop of its own, an icon, and 32-bit pixels copied straight to it. On the headless
// backend the window keeps its place and the pixels copied to it, so tests can look at them.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <vector>

namespace platform {

// Drops the window's frame and caption and places its client area at (x, y) of the desktop;
// later calls move it. False on a child window or a handle that is no window.
bool make_borderless_at(Window w, int x, int y);
// The desktop place of the client area's top-left corner, as last placed.
Point window_position(Window w);
// Copies a 32-bit picture (blue, green, red, unused; `stride` bytes a row, top-down) to the
// window's client area with its top-left corner at `at`, and shows it.
bool copy_true_colour(Window w, const std::uint8_t* pixels, int width, int height, int stride, Point at);

// Shapes the window to the union of the rectangles (client coordinates): outside them it is
// neither drawn nor reached by the pointer. False where the display cannot shape windows.
bool shape_window(Window w, const std::vector<Rect>& rects);

// The icon the desktop shows for the window: 32-bit blue, green, red, alpha, top-down.
bool set_window_icon(Window w, const std::uint8_t* pixels, int width, int height, int stride);

// Bits per pixel of the desktop skinned windows show on. The game's pictures see an 8-bit
// desktop whatever the real one is; skinned windows are shown in true colour, 32, unless a
// test set the desktop's mode (display_simulation), whose depth is then answered.
int true_colour_desktop_depth();

// Headless backend: what was copied to the window so far, as blue, green, red, unused rows of
// `width` pixels (black where nothing was copied); empty on the other backend.
struct Presented_Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
Presented_Picture presented_true_colour(Window w);

namespace detail {
// The SDL side (sdl/sdl_true_colour.cpp).
bool sdl_make_borderless_at(Window w, int x, int y);
bool sdl_copy_true_colour(Window w, const std::uint8_t* pixels, int width, int height, int stride, Point at);
bool sdl_shape_window(Window w, const std::vector<Rect>& rects);
// The pointer's place in the window as the display server has it now.
bool sdl_pointer_in_window(Window w, Point& p);
bool sdl_set_window_icon(Window w, const std::uint8_t* pixels, int width, int height, int stride);
}  // namespace detail

}  // namespace platform
