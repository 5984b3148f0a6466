// The ring-addressed terrain buffer against a plain picture moved by copying: after any
// sequence of origin moves, every pixel that stayed on screen still shows what it showed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "view/view.h"

namespace {

TEST(View_Terrain_Buffer, moving_the_origin_keeps_what_stays_on_screen) {
  const int w = 40, h = 24;
  View_Terrain_Buffer ring;
  ring.resize(w, h);
  std::vector<int> plain(size_t(w * h));   // the oracle: -1 unknown
  std::mt19937 rng(5);
  int stamp = 1;
  auto paint = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const uint8_t v = uint8_t(1 + (stamp++ % 250));
        ring.rows()[y][x] = v;
        plain[size_t(y * w + x)] = v;
      }
  };
  paint(0, 0, w - 1, h - 1);
  int wraps = 0;
  for (int step = 0; step < 400; ++step) {
    const int dx = int(rng() % 31) - 15, dy = int(rng() % 17) - 8;
    const int before = ring.origin_x();
    ring.move_origin(dx, dy);
    wraps += std::abs(ring.origin_x() - before) > w / 2;
    std::vector<int> moved(size_t(w * h), -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h) moved[size_t(y * w + x)] = plain[size_t((y + dy) * w + x + dx)];
    plain = moved;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (plain[size_t(y * w + x)] < 0) continue;
        ASSERT_EQ(ring.rows()[y][x], plain[size_t(y * w + x)]) << "step " << step << " at " << x << ", " << y;
      }
    // The uncovered strips are drawn anew, as the view does.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (plain[size_t(y * w + x)] < 0) paint(x, y, x, y);
  }
  EXPECT_GT(wraps, 10);
}

}  // namespace
