// Shapes drawn into a real draw area through its active span list, compared pixel by pixel
// with the plain reference decoder, forward and mirrored, with player colours and shadows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "media/kvo_draw_area.h"
#include "media/kvo_shape.h"
#include "media/tests/draw_fixture.h"
#include "media/tests/shape_test_support.h"

namespace {

using shape_test::Px;

class Shape_In_Area : public Draw_Fixture {};

TEST_F(Shape_In_Area, frames_match_the_reference) {
  constexpr int W = 96, H = 64;
  KVO_Draw_Area area("shape test", 0);
  ASSERT_EQ(area.init(system.get(), W, H, 0, 0), 1);
  ASSERT_TRUE(area.get_surface());
  // A clip region with holes: the area's spans are replaced by ours.
  KVO_Span_List spans(W, H);
  std::mt19937 g(77);
  for (int y = 0; y < H; ++y) {
    if (y % 7 == 3) continue;
    spans.add_span(0, 30 + y % 5, y);
    spans.add_span(40, W - 1 - y % 3, y);
  }
  area.active_spans = &spans;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  span_set_draw_mode(0, 0);
  std::vector<uint8_t> want(W * H);
  for (int trial = 0; trial < 150; ++trial) {
    shape_test::Frame f = shape_test::random_frame(g, 60, 40, false);
    const auto bytes = shape_test::build_shape({f});
    KVO_Shape s(bytes.data(), bytes.size());
    ASSERT_TRUE(s.is_loaded());
    const int x = static_cast<int>(g() % (W + 40)) - 20, y = static_cast<int>(g() % (H + 40)) - 20;
    const bool mirrored = g() % 2;
    const uint8_t color = static_cast<uint8_t>(16 * (1 + g() % 8));
    ASSERT_TRUE(area.lock("test"));
    for (int r = 0; r < H; ++r)
      for (int c = 0; c < W; ++c) want[r * W + c] = area.rows[r][c] = static_cast<uint8_t>((r * 3 + c) & 0xFF);
    span_set_player_color(color);
    const bool ok = mirrored ? s.draw_mirrored(&area, x, y, 0, table) : s.draw(&area, x, y, 0, table);
    ASSERT_TRUE(ok);
    // Reference: the hot spot on (x, y) unmirrored, the mirrored frame's left edge at
    // x + hot x - width.
    const int left = mirrored ? x + f.hot_x - f.width : x - f.hot_x;
    const int top = y - f.hot_y;
    if (!(left > spans.bound_x1() || left + f.width - 1 < 0)) {
      for (int r = 0; r < f.height; ++r) {
        const int dy = top + r;
        if (dy < 0 || dy >= H) continue;
        const auto px = shape_test::reference_row(f, r, mirrored, color, color);
        for (int c = 0; c < f.width; ++c) {
          const int dx = mirrored ? left + f.width - 1 - c : left + c;
          bool inside = false;
          for (const KVO_Span_Node* n = spans.first_node(dy); n; n = n->next) inside |= dx >= n->start && dx <= n->end;
          if (!inside) continue;
          if (px[c].kind == Px::value) want[dy * W + dx] = px[c].value;
          if (px[c].kind == Px::shadow) want[dy * W + dx] = table[want[dy * W + dx]];
        }
      }
    }
    std::vector<uint8_t> got(W * H);
    for (int r = 0; r < H; ++r)
      for (int c = 0; c < W; ++c) got[r * W + c] = area.rows[r][c];
    area.unlock("test");
    ASSERT_EQ(got, want) << "trial " << trial << " mirrored " << mirrored << " at " << x << "," << y;
  }
  span_set_player_color(0);
  area.active_spans = area.own_spans.get();
}

}  // namespace
