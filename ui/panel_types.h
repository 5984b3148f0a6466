// Small value types and window-message numbers shared by the panel classes.
#pragma once

#include <cstdint>

namespace ui {

// Inclusive rectangle, as the panels keep their rectangles and clip rectangles.
struct Rect {
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  bool operator==(const Rect&) const = default;
};

inline bool point_in_rect(int x, int y, const Rect& r) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
inline bool rects_touch(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// 0x00BBGGRR, the colour form of the text functions.
using Rgb = uint32_t;
constexpr Rgb make_rgb(int r, int g, int b) {
  return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16);
}
constexpr int rgb_red(Rgb c) { return int(c & 255); }
constexpr int rgb_green(Rgb c) { return int((c >> 8) & 255); }
constexpr int rgb_blue(Rgb c) { return int((c >> 16) & 255); }

}  // namespace ui
