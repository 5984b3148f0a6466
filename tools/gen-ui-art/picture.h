// The generators' 8-bit picture: palette indices with 0 transparent, a few drawing
// primitives, written as a PGM whose grey value is the index.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ui_art {

// Palette indices (data-src/palette/palette.txt).
constexpr int CLEAR = 0;
constexpr int OUTLINE = 161;
constexpr int DARK = 168;
constexpr int MID = 176;
constexpr int LIGHT = 186;
constexpr int WHITE = 255;
constexpr int GOLD = 10;
constexpr int HIGHLIGHT = 13;
constexpr int STONE = 200;
constexpr int STONE_LIGHT = 206;

struct Picture {
  int w, h;
  // Rows run top to bottom, so pixel (x, y) sits at y * w + x. Values must stay within 0..255, as
  // write() emits one byte for each.
  std::vector<int> px;
  Picture(int width, int height) : w(width), h(height), px(size_t(width * height), CLEAR) {}
  // Drops points outside the picture, so the shapes built on it may overlap the edges.
  void set(int x, int y, int c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y * w + x)] = c;
  }
  void rect(int x0, int y0, int x1, int y1, int c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, c);
  }
  // The side loop runs last and settles the shared corners: bottom-left ends as top_left,
  // top-right as bottom_right.
  void frame(int x0, int y0, int x1, int y1, int top_left, int bottom_right) {
    for (int x = x0; x <= x1; ++x) {
      set(x, y0, top_left);
      set(x, y1, bottom_right);
    }
    for (int y = y0; y <= y1; ++y) {
      set(x0, y, top_left);
      set(x1, y, bottom_right);
    }
  }
  // Distance is measured from pixel centres, hence the 0.5: centre (8, 8) is the exact middle of a
  // 16 x 16 picture.
  void disc(double cx, double cy, double r, int c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) set(x, y, c);
  }
  // A filled triangle pointing up (dir 0), down (1), left (2) or right (3), inside a box.
  void arrow(int x0, int y0, int size, int dir, int c) {
    for (int i = 0; i < size; ++i) {
      // Half-width grows from 0 to size / 2; the divisor stays at least 1 for size 1.
      const int half = (i * (size / 2)) / (size - 1 > 0 ? size - 1 : 1);
      for (int j = -half; j <= half; ++j) {
        const int mid = size / 2;
        switch (dir) {
          // Two steps share a row, the wider one covering the other: size 12 fills rows y0 + 3 to
          // y0 + 8.
          case 0: set(x0 + mid + j, y0 + (size / 4) + i / 2, c); break;
          case 1: set(x0 + mid + j, y0 + size - 1 - (size / 4) - i / 2, c); break;
          case 2: set(x0 + (size / 4) + i / 2, y0 + mid + j, c); break;
          default: set(x0 + size - 1 - (size / 4) - i / 2, y0 + mid + j, c); break;
        }
      }
    }
  }
  bool write(const std::string& path) const {
    // Binary mode matters: GOLD is byte 10, a newline that text mode could expand.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P5\n%d %d\n255\n", w, h);
    for (int v : px) std::fputc(v, f);
    // Closing flushes buffered bytes, so a late write error can surface here.
    return std::fclose(f) == 0;
  }
};

}  // namespace ui_art
