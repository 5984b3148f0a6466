// What the draw system asks of its window: client size and screen position, moving it, and
// asking for a repaint.
#pragma once

#include <cstdint>

#include "platform/display.h"

bool draw_window_client_size(platform::Display_Window window, std::int32_t& width, std::int32_t& height);
void draw_window_client_origin(platform::Display_Window window, std::int32_t& x, std::int32_t& y);
void draw_window_set_rect(platform::Display_Window window, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height);
void draw_window_invalidate(platform::Display_Window window);
