// Frame drawing, lines and the outline pass against the plain reference decoder, over
// random frames with every command, random span lists, mirroring, patterns and colours.
#include "media/span_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "app/core/field_bytes.h"
#include "media/kvo_shape.h"
#include "media/kvo_span_list.h"
#include "media/tests/shape_test_support.h"

namespace {

using shape_test::Frame;
using shape_test::Px;

// An 8-bit surface with guard bytes around every row and guard rows above and below, so
// that any write outside the picture shows.
class Canvas {
 public:
  static constexpr int GUARD = 16;
  static constexpr uint8_t GUARD_BYTE = 0xEE;
  Canvas(int w, int h) : w_(w), h_(h), pitch_((w + 2 * GUARD + 3) & ~3) {
    mem_.assign(static_cast<size_t>(pitch_) * (h + 2) + 64, GUARD_BYTE);
    uintptr_t base = reinterpret_cast<uintptr_t>(mem_.data());
    offset_ = static_cast<size_t>((4 - (base & 3)) & 3);
    for (int y = 0; y < h; ++y) {
      rows_.push_back(row_base(y) + GUARD);
      for (int x = 0; x < w; ++x) rows_[y][x] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
    }
  }
  uint8_t* const* rows() const { return rows_.data(); }
  uint8_t at(int x, int y) const { return rows_[y][x]; }
  uint8_t& at(int x, int y) { return rows_[y][x]; }
  int width() const { return w_; }
  int height() const { return h_; }
  bool guards_intact() const {
    for (int y = -1; y <= h_; ++y) {
      const uint8_t* b = row_base(y);
      for (int x = 0; x < pitch_; ++x) {
        const bool inside = y >= 0 && y < h_ && x >= GUARD && x < GUARD + w_;
        if (!inside && b[x] != GUARD_BYTE) return false;
      }
    }
    return true;
  }
  std::vector<uint8_t> pixels() const {
    std::vector<uint8_t> out;
    for (int y = 0; y < h_; ++y) out.insert(out.end(), rows_[y], rows_[y] + w_);
    return out;
  }

 private:
  uint8_t* row_base(int y) const {
    return const_cast<uint8_t*>(mem_.data()) + offset_ + static_cast<size_t>(pitch_) * (y + 1);
  }
  int w_, h_, pitch_;
  size_t offset_ = 0;
  std::vector<uint8_t> mem_;
  std::vector<uint8_t*> rows_;
};

bool in_spans(const KVO_Span_List& l, int x, int y) {
  for (const KVO_Span_Node* n = l.first_node(y); n; n = n->next)
    if (x >= n->start && x <= n->end) return true;
  return false;
}

struct Pattern {
  uint32_t and_masks[4];
  uint32_t or_values[4];
};

// The renderer's state for one draw: pattern, player colours, shadow table, outline colours
// and draw mode.
void set_state(const Pattern& pat, int32_t c1, int32_t c2, const uint8_t* table, int32_t outline1, int32_t outline2,
               int32_t mode1, int32_t mode2) {
  span_set_stipple_masks_from(reinterpret_cast<const uint32_t*>(&pat));
  span_set_player_colors(c1, c2);
  span_set_translation_table(table);
  span_set_extra_colors(outline1, outline2);
  span_set_draw_mode(mode1, mode2);
}

uint8_t byte_of(uint32_t w, int k) { return static_cast<uint8_t>(w >> (8 * k)); }

// The reference drawing of one frame: per frame pixel, where it lands and what it becomes.
void reference_draw(Canvas& c, const KVO_Span_List& spans, const Frame& f, int left, int top,
                    bool mirrored, bool patterned, const Pattern& pat, uint8_t color1,
                    uint8_t color2, const uint8_t* table, int draw_mode, uint8_t oc1, uint8_t oc2,
                    int clip_x0, int clip_y0, int clip_x1, int clip_y1) {
  if (left > clip_x1 || left + f.width - 1 < clip_x0) return;
  for (int r = 0; r < f.height; ++r) {
    const int y = top + r;
    if (y < clip_y0 || y > clip_y1) continue;
    const auto px = shape_test::reference_row(f, r, mirrored, color1, color2);
    const uint32_t m = patterned ? pat.and_masks[y & 3] : 0xFFFFFFFFu;
    const uint32_t o = patterned ? pat.or_values[y & 3] : 0;
    for (int col = 0; col < f.width; ++col) {
      const int x = mirrored ? left + f.width - 1 - col : left + col;
      if (x < 0 || x >= c.width() || !in_spans(spans, x, y)) continue;
      const int k = x & 3;
      uint8_t u;
      switch (px[col].kind) {
        case Px::none: continue;
        case Px::value: u = px[col].value; break;
        case Px::shadow: u = table[c.at(x, y)]; break;
        case Px::outline1:
          if (!(draw_mode & 1)) continue;
          u = oc1;
          break;
        case Px::outline2:
          if (!(draw_mode & 2)) continue;
          u = oc2;
          break;
        default: continue;
      }
      c.at(x, y) = (u & byte_of(m, k)) | byte_of(o, k);
    }
  }
}

void random_spans(std::mt19937& g, KVO_Span_List& l, int w, int h) {
  const int mode = g() % 4;
  for (int y = 0; y < h; ++y) {
    if (mode == 0) {
      l.add_span(0, w - 1, y);  // one node per row: the unclipped path
    } else if (mode == 1) {
      if (g() % 6) l.add_span(static_cast<int>(g() % 10), w - 1 - static_cast<int>(g() % 10), y);
    } else {
      const int n = static_cast<int>(g() % 6);
      for (int i = 0; i < n; ++i) {
        const int a = static_cast<int>(g() % w);
        l.add_span(a, a + static_cast<int>(g() % (mode == 2 ? 8 : 30)), y);
      }
    }
  }
}

TEST(Span_Renderer, random_frames_match_the_reference) {
  std::mt19937 g(42);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>((i * 5 + 3) & 0xFF);
  const Pattern patterns[] = {
      {{0x00FF00FF, 0xFF00FF00, 0x00FF00FF, 0xFF00FF00}, {0, 0, 0, 0}},
      {{0x00FFFFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFFFF00FF}, {0, 0, 0, 0}},
      {{0xFF00FF00, 0x00FF00FF, 0xFF00FF00, 0x00FF00FF},
       {0x9 * 0x00010001u, 0x9 * 0x01000100u, 0x9 * 0x00010001u, 0x9 * 0x01000100u}},
      {{0x0F0F0F0F, 0xF0F0F0F0, 0x3C3C3C3C, 0xFFFFFFFF}, {0x01020304, 0x40302010, 0, 0x80808080}},
  };
  int drawn_trials = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const int W = 40 + static_cast<int>(g() % 60), H = 20 + static_cast<int>(g() % 30);
    Frame f = shape_test::random_frame(g, trial % 5 == 0 ? 200 : 50, 30);
    const auto data = shape_test::build_shape({f});
    ASSERT_TRUE(shape_data_is_valid(data.data(), data.size()));
    KVO_Span_List spans(W, H);
    random_spans(g, spans, W, H);
    Canvas got(W, H), want(W, H);
    const int left = static_cast<int>(g() % (W + f.width)) - f.width;
    const int top = static_cast<int>(g() % (H + f.height)) - f.height;
    const bool mirrored = g() % 2;
    const bool patterned = g() % 3 == 0;
    const Pattern& pat = patterns[g() % 4];
    const uint8_t c1 = static_cast<uint8_t>(0x10 * (g() % 16)), c2 = static_cast<uint8_t>(0x10 * (g() % 16));
    const int mode = static_cast<int>(g() % 4);
    const int clip_x0 = static_cast<int>(g() % 8), clip_y0 = static_cast<int>(g() % 5);
    const int clip_x1 = W - 1 - static_cast<int>(g() % 8), clip_y1 = H - 1 - static_cast<int>(g() % 5);

    span_set_target(got.rows(), spans.first_nodes(), spans.last_nodes(), clip_x0, clip_y0, clip_x1, clip_y1);
    set_state(pat, c1, c2, table, 0xC1, 0xC2, mode & 1, mode & 2);
    span_draw_shape_frame(data.data(), left, top, f.width, f.height, load_le32(&data[32]), load_le32(&data[36]),
                          (patterned ? SPAN_FLAG_PATTERN : 0) | (mirrored ? SPAN_FLAG_MIRRORED : 0));
    reference_draw(want, spans, f, left, top, mirrored, patterned, pat, c1, c2, table, mode, 0xC1,
                   0xC2, clip_x0, clip_y0, clip_x1, clip_y1);
    ASSERT_TRUE(got.guards_intact()) << "trial " << trial;
    ASSERT_EQ(got.pixels(), want.pixels()) << "trial " << trial << " mirrored " << mirrored
                                           << " patterned " << patterned << " left " << left
                                           << " top " << top << " w " << f.width;
    if (got.pixels() != Canvas(W, H).pixels()) ++drawn_trials;
  }
  EXPECT_GT(drawn_trials, 300);  // the cases really draw
}

// Terrain tile pictures: every row one copy command (short, two-byte and over 255 pixels
// long) then the row's end, a few rows with a second command, through spans of many nodes
// as a frame's fog regions give them, with patterns and clips, against the reference.
TEST(Span_Renderer, tile_pictures_match_the_reference) {
  std::mt19937 g(4711);
  const Pattern patterns[] = {
      {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0, 0, 0, 0}},
      {{0x00FF00FF, 0xFF00FF00, 0x00FF00FF, 0xFF00FF00}, {0, 0, 0, 0}},
      {{0x0F0F0F0F, 0xF0F0F0F0, 0x3C3C3C3C, 0xFFFFFFFF}, {0x01020304, 0x40302010, 0, 0x80808080}},
  };
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  int drawn_trials = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const bool wide = trial % 10 == 0;
    Frame f;
    f.width = wide ? 300 + static_cast<int>(g() % 40) : 1 + static_cast<int>(g() % 100);
    f.height = 1 + static_cast<int>(g() % 49);
    for (int r = 0; r < f.height; ++r) {
      if (g() % 15 == 0) {
        f.left.push_back(0x8000);
        f.right.push_back(0);
        f.commands.push_back({0x0F});
        continue;
      }
      const int lm = static_cast<int>(g() % static_cast<unsigned>(f.width / 2 + 1));
      const int n = std::max(1, f.width - lm - static_cast<int>(g() % static_cast<unsigned>((f.width - lm) / 2 + 1)));
      // A few rows end on one shadow pixel after the copy: the general path.
      const bool second = n > 1 && g() % 8 == 0;
      const int copied = second ? n - 1 : n;
      std::vector<uint8_t> c;
      if (copied < 64 && g() % 2) {
        c.push_back(static_cast<uint8_t>(copied << 2));
      } else {
        c.push_back(static_cast<uint8_t>(2 | (copied >> 8) << 4));
        c.push_back(static_cast<uint8_t>(copied & 0xFF));
      }
      for (int k = 0; k < copied; ++k) c.push_back(static_cast<uint8_t>(1 + g() % 250));
      if (second) c.push_back(0x1B);
      c.push_back(0x0F);
      f.left.push_back(static_cast<uint16_t>(lm));
      f.right.push_back(static_cast<uint16_t>(f.width - lm - n));
      f.commands.push_back(c);
    }
    const auto data = shape_test::build_shape({f});
    ASSERT_TRUE(shape_data_is_valid(data.data(), data.size())) << "trial " << trial;
    const int W = wide ? 360 : 40 + static_cast<int>(g() % 80), H = 20 + static_cast<int>(g() % 40);
    KVO_Span_List spans(W, H);
    random_spans(g, spans, W, H);
    Canvas got(W, H), want(W, H);
    const int left = static_cast<int>(g() % static_cast<unsigned>(W + f.width)) - f.width;
    const int top = static_cast<int>(g() % static_cast<unsigned>(H + f.height)) - f.height;
    const bool patterned = g() % 2;
    const Pattern& pat = patterns[g() % 3];
    const int clip_x0 = static_cast<int>(g() % 8), clip_y0 = static_cast<int>(g() % 5);
    const int clip_x1 = W - 1 - static_cast<int>(g() % 8), clip_y1 = H - 1 - static_cast<int>(g() % 5);
    span_set_target(got.rows(), spans.first_nodes(), spans.last_nodes(), clip_x0, clip_y0, clip_x1, clip_y1);
    set_state(pat, 0, 0, table, 0, 0, 0, 0);
    span_draw_shape_frame(data.data(), left, top, f.width, f.height, load_le32(&data[32]), load_le32(&data[36]),
                          patterned ? SPAN_FLAG_PATTERN : 0);
    reference_draw(want, spans, f, left, top, false, patterned, pat, 0, 0, table, 0, 0, 0, clip_x0, clip_y0,
                   clip_x1, clip_y1);
    ASSERT_TRUE(got.guards_intact()) << "trial " << trial;
    ASSERT_EQ(got.pixels(), want.pixels()) << "trial " << trial << " patterned " << patterned << " left " << left
                                           << " top " << top << " w " << f.width;
    if (got.pixels() != Canvas(W, H).pixels()) ++drawn_trials;
  }
  EXPECT_GT(drawn_trials, 150);  // the cases really draw
}

// A tile row drawn whole takes its pattern once per row: every row width across the move
// sizes (under 16, up to 32, up to 64, longer), at each of the four column lanes, with one
// span holding the row or reaching past it, against the reference decoder.
TEST(Span_Renderer, whole_tile_rows_of_every_width_and_lane_match_the_reference) {
  const Pattern patterns[] = {
      {{0x00FF00FF, 0xFF00FF00, 0x00FF00FF, 0xFF00FF00}, {0, 0, 0, 0}},
      {{0x0F0F0F0F, 0xF0F0F0F0, 0x3C3C3C3C, 0x0FF00FF0}, {0x01020304, 0x40302010, 0x0A0B0C0D, 0x80808080}},
  };
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  constexpr int W = 180, H = 8;
  for (int n = 1; n <= 150; ++n)
    for (int lane = 0; lane < 4; ++lane)
      for (int kind = 0; kind < 3; ++kind) {
        // Four rows, one per row phase, each one copy command of n pixels.
        Frame f;
        f.width = n;
        f.height = 4;
        for (int r = 0; r < 4; ++r) {
          std::vector<uint8_t> c;
          if (n < 64 && r % 2) {
            c.push_back(static_cast<uint8_t>(n << 2));
          } else {
            c.push_back(static_cast<uint8_t>(2 | (n >> 8) << 4));
            c.push_back(static_cast<uint8_t>(n & 0xFF));
          }
          for (int k = 0; k < n; ++k) c.push_back(static_cast<uint8_t>(1 + (k * 37 + r * 11 + n) % 250));
          c.push_back(0x0F);
          f.left.push_back(0);
          f.right.push_back(0);
          f.commands.push_back(c);
        }
        const auto data = shape_test::build_shape({f});
        ASSERT_TRUE(shape_data_is_valid(data.data(), data.size()));
        const int left = 8 + lane, top = 2;
        KVO_Span_List spans(W, H);
        for (int y = 0; y < H; ++y) spans.add_span(kind == 2 ? 0 : left, kind == 2 ? W - 1 : left + n - 1, y);
        Canvas got(W, H), want(W, H);
        const bool patterned = kind != 0;
        const Pattern& pat = patterns[n % 2];
        span_set_target(got.rows(), spans.first_nodes(), spans.last_nodes(), 0, 0, W - 1, H - 1);
        set_state(pat, 0, 0, table, 0, 0, 0, 0);
        span_draw_shape_frame(data.data(), left, top, f.width, f.height, load_le32(&data[32]), load_le32(&data[36]),
                              patterned ? SPAN_FLAG_PATTERN : 0);
        reference_draw(want, spans, f, left, top, false, patterned, pat, 0, 0, table, 0, 0, 0, 0, 0, W - 1, H - 1);
        ASSERT_TRUE(got.guards_intact()) << "n " << n << " lane " << lane << " kind " << kind;
        ASSERT_EQ(got.pixels(), want.pixels()) << "n " << n << " lane " << lane << " kind " << kind;
      }
}

}  // namespace

namespace {

// A one-frame shape image from explicit rows; all rows share the margins given.
struct Built {
  Frame f;
  std::vector<uint8_t> data;
};

Built one_frame(int width, std::vector<std::vector<uint8_t>> rows, uint16_t left = 0, uint16_t right = 0) {
  Built b;
  b.f.width = width;
  b.f.height = static_cast<int>(rows.size());
  for (auto& r : rows) {
    b.f.left.push_back(left);
    b.f.right.push_back(right);
    b.f.commands.push_back(r);
  }
  b.data = shape_test::build_shape({b.f});
  return b;
}

struct Target {
  Canvas canvas;
  KVO_Span_List spans;
  Target(int w, int h, bool full = true) : canvas(w, h), spans(w, h) {
    if (full)
      for (int y = 0; y < h; ++y) spans.add_span(0, w - 1, y);
    clear();
  }
  void clear() {
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) canvas.at(x, y) = 1;
  }
  void aim(int x0, int y0, int x1, int y1) {
    span_set_target(canvas.rows(), spans.first_nodes(), spans.last_nodes(), x0, y0, x1, y1);
  }
  void draw(const Built& b, int left, int top, uint32_t flags) {
    span_draw_shape_frame(b.data.data(), left, top, b.f.width, b.f.height, load_le32(&b.data[32]),
                          load_le32(&b.data[36]), flags);
  }
  std::vector<int> row(int y, int x0, int x1) const {
    std::vector<int> out;
    for (int x = x0; x <= x1; ++x) out.push_back(canvas.at(x, y));
    return out;
  }
};

void plain_state() {
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  span_set_player_color(0);
  span_set_draw_mode(0, 0);
}

TEST(Span_Frame, rows_above_the_clip_are_left_out) {
  plain_state();
  // Row i fills with colour 10 + i.
  std::vector<std::vector<uint8_t>> rows;
  for (int i = 0; i < 8; ++i) rows.push_back({0x47, static_cast<uint8_t>(10 + i), 0x0F});
  const Built b = one_frame(4, rows);
  Target t(16, 16);
  t.aim(0, 0, 15, 15);
  t.draw(b, 0, -3, 0);
  EXPECT_EQ(t.canvas.at(0, 0), 13);
  EXPECT_EQ(t.canvas.at(0, 4), 17);
  EXPECT_EQ(t.canvas.at(0, 5), 1);
  t.clear();
  t.aim(0, 5, 15, 15);
  t.draw(b, 0, 2, 0);
  EXPECT_EQ(t.canvas.at(0, 4), 1);
  EXPECT_EQ(t.canvas.at(0, 5), 13);
}

TEST(Span_Frame, whole_frames_are_rejected_by_the_clip_columns_only) {
  plain_state();
  const Built b = one_frame(4, {{0x47, 9, 0x0F}});
  Target t(16, 4);
  t.aim(6, 0, 15, 3);
  t.draw(b, 2, 0, 0);  // columns 2..5 end just left of clip x0
  EXPECT_EQ(t.row(0, 0, 7), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
  t.draw(b, 3, 0, 0);  // overlaps x0 by one: the spans alone limit the pixels
  EXPECT_EQ(t.row(0, 0, 7), (std::vector<int>{1, 1, 1, 9, 9, 9, 9, 1}));
}

TEST(Span_Frame, a_run_over_two_spans_draws_each_part_once) {
  plain_state();
  std::vector<uint8_t> cmd = {0x15};  // skip 5
  cmd.push_back(10 << 2);
  for (int i = 0; i < 10; ++i) cmd.push_back(static_cast<uint8_t>(50 + i));
  cmd.push_back(0x0F);
  const Built b = one_frame(15, {cmd});
  Target t(32, 1, false);
  t.spans.add_span(0, 7, 0);
  t.spans.add_span(9, 20, 0);
  t.aim(0, 0, 31, 0);
  t.draw(b, 0, 0, 0);
  EXPECT_EQ(t.row(0, 4, 15), (std::vector<int>{1, 50, 51, 52, 1, 54, 55, 56, 57, 58, 59, 1}));
  t.clear();
  t.draw(b, 0, 0, SPAN_FLAG_MIRRORED);  // frame column c lands on 14 - c
  EXPECT_EQ(t.row(0, 0, 10), (std::vector<int>{59, 58, 57, 56, 55, 54, 53, 52, 1, 50, 1}));
}

TEST(Span_Frame, mirrored_column_zero_lands_at_the_right_edge) {
  plain_state();
  const std::vector<uint8_t> cmd = {0x17, 9, 0x4D /* skip 19 */, 0x0F};
  const Built b = one_frame(20, {cmd});
  Target t(32, 1);
  t.aim(0, 0, 31, 0);
  t.draw(b, 5, 0, SPAN_FLAG_MIRRORED);
  EXPECT_EQ(t.canvas.at(24, 0), 9);
  EXPECT_EQ(t.canvas.at(23, 0), 1);
  EXPECT_EQ(t.canvas.at(5, 0), 1);
}

TEST(Span_Frame, default_pattern_on_a_fill) {
  plain_state();
  const Built b = one_frame(4, {{0x47, 7, 0x0F}, {0x47, 7, 0x0F}});
  Target t(8, 2);
  t.aim(0, 0, 7, 1);
  t.draw(b, 4, 0, SPAN_FLAG_PATTERN);
  EXPECT_EQ(t.row(0, 4, 7), (std::vector<int>{7, 0, 7, 0}));
  EXPECT_EQ(t.row(1, 4, 7), (std::vector<int>{0, 7, 0, 7}));
  // A copied row 10, 11, 12, 13 with the pattern on an even row keeps 10 and 12.
  const Built c = one_frame(4, {{4 << 2, 10, 11, 12, 13, 0x0F}});
  t.draw(c, 0, 0, SPAN_FLAG_PATTERN);
  EXPECT_EQ(t.row(0, 0, 3), (std::vector<int>{10, 0, 12, 0}));
  // Without the pattern flag the pattern words do nothing, whatever they hold.
  span_set_stipple_masks(0, 0x55555555, 0, 0x55555555);
  t.draw(c, 0, 1, 0);
  EXPECT_EQ(t.row(1, 0, 3), (std::vector<int>{10, 11, 12, 13}));
  plain_state();
}

TEST(Span_Frame, player_colour_and_outline_modes) {
  plain_state();
  span_set_player_color(0x20);
  const Built b = one_frame(8, {{0x16, 3, 0x3E, 0x1A, 5, 0x5E, 2, 0x4E, 0x6E, 0x6E, 0x0F}});
  Target t(8, 1);
  t.aim(0, 0, 7, 0);
  span_set_player_colors(0x20, 0x40);
  span_set_extra_colors(0xA1, 0xA2);
  t.draw(b, 0, 0, 0);
  EXPECT_EQ(t.row(0, 0, 7), (std::vector<int>{0x23, 0x45, 1, 1, 1, 1, 1, 1}));
  span_set_draw_mode(0, 1);
  t.draw(b, 0, 0, 0);
  EXPECT_EQ(t.row(0, 0, 7), (std::vector<int>{0x23, 0x45, 1, 1, 1, 0xA2, 0xA2, 1}));
  span_set_draw_mode(1, 1);
  t.draw(b, 0, 0, 0);
  EXPECT_EQ(t.row(0, 0, 7), (std::vector<int>{0x23, 0x45, 0xA1, 0xA1, 0xA1, 0xA2, 0xA2, 1}));
  // Every row starts again on the first player colour; the state keeps the last row's.
  EXPECT_EQ(span_get_current_color(), 0x40);
  plain_state();
}

// An orientation marker holds back the very next command: when that is a colour switch,
// the switch happens only in the marked orientation, and the fill after it is drawn in both
// (in the colour that is current there). Clipped and unclipped rows alike.
TEST(Span_Frame, a_marker_before_a_colour_switch_holds_back_the_switch) {
  plain_state();
  span_set_player_colors(0x20, 0x40);
  // Row 0: unmirrored only, switch to the second colour; a player fill of 1 over 4 columns.
  // Row 1: switch to the second colour; mirrored only, back to the first; the same fill.
  const Built b = one_frame(4, {{0x0E, 0x3E, 0x4A, 1, 0x0F}, {0x3E, 0x1E, 0x2E, 0x4A, 1, 0x0F}});
  for (bool split : {false, true}) {
    Target t(8, 2, !split);
    if (split) {
      for (int y = 0; y < 2; ++y) t.spans.add_span(0, 1, y), t.spans.add_span(3, 7, y);
    }
    t.aim(0, 0, 7, 1);
    // Column 2 lies between the two spans of the split rows.
    auto want = [&](int v) { return std::vector<int>{v, v, split ? 1 : v, v}; };
    t.draw(b, 0, 0, 0);
    EXPECT_EQ(t.row(0, 0, 3), want(0x41)) << split;
    EXPECT_EQ(t.row(1, 0, 3), want(0x41)) << split;
    t.clear();
    t.draw(b, 0, 0, SPAN_FLAG_MIRRORED);
    EXPECT_EQ(t.row(0, 0, 3), want(0x21)) << split;
    EXPECT_EQ(t.row(1, 0, 3), want(0x21)) << split;
  }
  plain_state();
}

TEST(Span_Frame, a_shadow_across_spans_translates_each_pixel_once) {
  plain_state();
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i + 1);
  span_set_translation_table(table);
  // Shadow from column 4 to 14, after a shadow of column 0..1 left of the spans.
  const Built b = one_frame(15, {{0x2B, 0x09, 0xBB, 0x0F}});
  Target t(32, 1, false);
  t.spans.add_span(8, 12, 0);
  t.spans.add_span(14, 30, 0);
  t.aim(0, 0, 31, 0);
  t.draw(b, 0, 0, 0);
  EXPECT_EQ(t.row(0, 0, 16), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 2, 1, 1}));
  t.draw(b, 0, 0, 0);  // drawn twice: the table applies twice
  EXPECT_EQ(t.canvas.at(10, 0), 3);
}

TEST(Span_Frame, empty_rows_and_rows_without_spans_stay_untouched) {
  plain_state();
  Built b = one_frame(4, {{0x47, 9, 0x0F}, {0x47, 9, 0x0F}, {0x47, 9, 0x0F}});
  b.f.left[1] = 0x8000;
  b.data = shape_test::build_shape({b.f});
  Target t(4, 3, false);
  t.spans.add_span(0, 3, 0);
  t.spans.add_span(0, 3, 1);
  t.aim(0, 0, 3, 2);
  t.draw(b, 0, 0, 0);
  EXPECT_EQ(t.row(0, 0, 3), (std::vector<int>{9, 9, 9, 9}));
  EXPECT_EQ(t.row(1, 0, 3), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(t.row(2, 0, 3), (std::vector<int>{1, 1, 1, 1}));
}

TEST(Span_Frame, setters) {
  span_set_player_color(0x45);
  EXPECT_EQ(span_state.current_color, 0x45454545u);
  EXPECT_EQ(span_state.player_color1, 0x45454545u);
  EXPECT_EQ(span_state.player_color2, 0x45454545u);
  EXPECT_EQ(span_get_current_color(), 0x45);
  span_set_draw_mode(0, 7);
  EXPECT_EQ(span_state.draw_mode, 2u);
  span_set_draw_mode(-1, 0);
  EXPECT_EQ(span_state.draw_mode, 1u);
  span_set_stipple_masks(1, 2, 3, 4);
  EXPECT_EQ(span_state.and_masks[2], 1u);
  EXPECT_EQ(span_state.and_masks[3], 3u);
  EXPECT_EQ(span_state.or_values[0], 2u);
  EXPECT_EQ(span_state.or_values[1], 4u);
  plain_state();
}

struct Hline_Case {
  const char* name;
  std::vector<std::pair<int, int>> spans;
  int clip_x1;
  int x0, x1;
  std::vector<int> drawn;  // columns that get the colour
};

class Span_Hline : public ::testing::TestWithParam<Hline_Case> {};

TEST_P(Span_Hline, draws_inside_spans_and_clip) {
  const Hline_Case& c = GetParam();
  Target t(40, 2, false);
  for (auto [a, b] : c.spans) t.spans.add_span(a, b, 1);
  t.aim(0, 0, c.clip_x1, 1);
  span_set_stipple_masks(0, 0, 0, 0);  // a line is never patterned
  span_state.pattern_flag = 128;
  span_draw_hline(c.x0, c.x1, 1, 0x33);
  std::vector<int> drawn;
  for (int x = 0; x < 40; ++x)
    if (t.canvas.at(x, 1) == 0x33) drawn.push_back(x);
  EXPECT_EQ(drawn, c.drawn);
  EXPECT_TRUE(t.canvas.guards_intact());
  plain_state();
}

std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Hline_Case hline_cases[] = {
    {"whole_row_reversed", {{0, 39}}, 39, 30, 10, range(10, 30)},
    {"cut_by_clip", {{0, 39}}, 20, 30, 10, range(10, 20)},
    {"over_two_spans", {{0, 5}, {8, 12}}, 39, 3, 10, join(range(3, 5), range(8, 10))},
    {"no_spans", {}, 39, 0, 39, {}},
    {"in_a_gap", {{0, 5}, {8, 12}}, 39, 6, 7, {}},
    {"left_of_clip", {{0, 39}}, 39, -10, -1, {}},
    {"negative_start", {{0, 39}}, 39, -5, 5, range(0, 5)},
};

INSTANTIATE_TEST_SUITE_P(Cases, Span_Hline, ::testing::ValuesIn(hline_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Span_Hline, rows_outside_the_clip_are_untouched) {
  Target t(8, 4);
  t.aim(0, 1, 7, 2);
  span_draw_hline(0, 7, 0, 5);
  span_draw_hline(0, 7, 3, 5);
  for (int y : {0, 3}) EXPECT_EQ(t.row(y, 0, 7), std::vector<int>(8, 1));
}

// The outline pass against a reference: outline pixels of the frame drawn only where the
// occluder's covered columns lie.
TEST(Span_Outline, random_frames_match_the_reference) {
  std::mt19937 g(7);
  int drawn_trials = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int W = 64, H = 40;
    Frame occ = shape_test::random_frame(g, 50, 30, false);
    Frame f = shape_test::random_frame(g, 40, 30);
    const auto data = shape_test::build_shape({f});
    KVO_Span_List spans(W, H);
    Canvas got(W, H), want(W, H);
    const int ox = static_cast<int>(g() % 60) - 20, oy = static_cast<int>(g() % 40) - 15;
    const int left = static_cast<int>(g() % 60) - 20, top = static_cast<int>(g() % 40) - 15;
    const bool mirrored = g() % 2;
    const int mode = 1 + static_cast<int>(g() % 3);
    const int cx0 = static_cast<int>(g() % 6), cx1 = W - 1 - static_cast<int>(g() % 6);
    const int cy0 = static_cast<int>(g() % 4), cy1 = H - 1 - static_cast<int>(g() % 4);
    const KVO_Frame_Span_Table occ_table = shape_test::reference_spans(occ);
    const KVO_Frame_Span_Table* table = &occ_table;
    span_set_target(got.rows(), spans.first_nodes(), spans.last_nodes(), cx0, cy0, cx1, cy1);
    span_set_extra_colors(0xD1, 0xD2);
    span_set_draw_mode(mode & 1, mode & 2);
    span_set_second_area(table, ox, oy);
    span_draw_shape_frame_in_area(data.data(), left, top, f.width, f.height, load_le32(&data[32]),
                                  load_le32(&data[36]), mirrored ? SPAN_FLAG_MIRRORED : 0);
    // Reference: occluder coverage from the reference decoder (unmirrored, drawn pixels).
    if (!(left > cx1 || left + f.width - 1 < cx0)) {
      for (int r = 0; r < f.height; ++r) {
        const int y = top + r;
        if (y < cy0 || y > cy1 || y < oy || y >= oy + occ.height) continue;
        const auto orow = shape_test::reference_row(occ, y - oy, false, 0, 0);
        const auto px = shape_test::reference_row(f, r, mirrored, 0, 0);
        for (int col = 0; col < f.width; ++col) {
          const int x = mirrored ? left + f.width - 1 - col : left + col;
          if (x < cx0 || x > cx1) continue;
          const int oc = x - ox;
          if (oc < 0 || oc >= occ.width) continue;
          const bool covered = orow[oc].kind == Px::value || orow[oc].kind == Px::shadow ||
                                 orow[oc].kind == Px::gap;
          if (!covered) continue;
          if (px[col].kind == Px::outline1 && (mode & 1)) want.at(x, y) = 0xD1;
          if (px[col].kind == Px::outline2 && (mode & 2)) want.at(x, y) = 0xD2;
        }
      }
    }
    ASSERT_TRUE(got.guards_intact()) << trial;
    ASSERT_EQ(got.pixels(), want.pixels()) << "trial " << trial << " mirrored " << mirrored;
    if (got.pixels() != Canvas(W, H).pixels()) ++drawn_trials;
  }
  EXPECT_GT(drawn_trials, 30);
  span_set_draw_mode(0, 0);
}

// Every command kind at every short length and a few long ones, placed at each alignment,
// drawn through a whole span (the unclipped rows), cut by a span edge at a range of
// positions, and over a gap between two spans, both orientations: against the reference.
TEST(Span_Frame, each_command_length_and_cut_matches_the_reference) {
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  std::mt19937 g(5);
  std::vector<int> lengths;
  for (int n = 1; n <= 40; ++n) lengths.push_back(n);
  for (int n : {63, 64, 65, 255, 300}) lengths.push_back(n);
  auto command = [&](int kind, int n) {
    std::vector<uint8_t> c;
    auto bytes = [&](int k, int mask) {
      for (int i = 0; i < k; ++i) c.push_back(static_cast<uint8_t>(g() & mask));
    };
    auto counted = [&](uint8_t low) {
      if (n < 16) {
        c.push_back(static_cast<uint8_t>(low | (n << 4)));
      } else {
        c.push_back(low);
        c.push_back(static_cast<uint8_t>(n));
      }
    };
    switch (kind) {
      case 0:  // copy, short or long form by length
        if (n < 64) {
          c.push_back(static_cast<uint8_t>(n << 2));
        } else {
          c.push_back(static_cast<uint8_t>(0x02 | ((n >> 8) << 4)));
          c.push_back(static_cast<uint8_t>(n & 0xFF));
        }
        bytes(n, 0xFF);
        break;
      case 1: counted(0x06); bytes(n, 0x0F); break;       // player copy
      case 2: counted(0x07); bytes(1, 0xFF); break;       // fill
      case 3: counted(0x0A); bytes(1, 0x0F); break;       // player fill
      case 4: counted(0x0B); break;                       // shadow
      case 5: c.push_back(0x7E); c.push_back(static_cast<uint8_t>(n)); break;  // outline 2
      case 6:  // alternate copy of (n + 1) / 2 pixels
        c.push_back(0x8E);
        c.push_back(static_cast<uint8_t>((n + 1) / 2));
        bytes((n + 1) / 2, 0xFF);
        break;
    }
    return c;
  };
  int compared = 0;
  for (int kind = 0; kind < 7; ++kind)
    for (int n : lengths) {
      if (n > 255 && kind != 0) continue;
      const int cols = kind == 6 ? ((n + 1) / 2) * 2 - 1 : n;
      for (int lead : {0, 1, 2, 3, 5}) {
        std::vector<uint8_t> row;
        if (lead) row.push_back(static_cast<uint8_t>((lead << 2) | 1));
        row.push_back(0x3E);  // the second player colour from here on
        const auto c = command(kind, n);
        row.insert(row.end(), c.begin(), c.end());
        row.push_back(0x0F);
        const Built b = one_frame(lead + cols + 2, {row}, 0, 2);
        const int W = cols + 24;
        // Span layouts: the whole row; an edge inside the run; a gap inside the run.
        const int cut = 4 + static_cast<int>(g() % static_cast<unsigned>(cols + 1));
        const std::vector<std::vector<std::pair<int, int>>> layouts = {
            {{0, W - 1}}, {{0, cut}}, {{cut, W - 1}}, {{0, cut}, {cut + 3, W - 1}}};
        for (const auto& layout : layouts)
          for (bool mirrored : {false, true})
            for (bool patterned : {false, true}) {
              Canvas got(W, 1), want(W, 1);
              KVO_Span_List spans(W, 1);
              for (auto [s0, s1] : layout) spans.add_span(s0, s1, 0);
              const Pattern pat{{0x0F0F0F0F, 0xF0F0F0F0, 0x3C3C3C3C, 0xFFFFFFFF}, {0x01020304, 0, 0, 0}};
              span_set_target(got.rows(), spans.first_nodes(), spans.last_nodes(), 0, 0, W - 1, 0);
              set_state(pat, 0x30, 0x50, table, 0xC1, 0xC2, 1, 1);
              const int left = 1 + static_cast<int>(g() % 8);
              span_draw_shape_frame(b.data.data(), left, 0, b.f.width, 1, load_le32(&b.data[32]),
                                    load_le32(&b.data[36]),
                                    (patterned ? SPAN_FLAG_PATTERN : 0) | (mirrored ? SPAN_FLAG_MIRRORED : 0));
              reference_draw(want, spans, b.f, left, 0, mirrored, patterned, pat, 0x30, 0x50, table, 3,
                             0xC1, 0xC2, 0, 0, W - 1, 0);
              ASSERT_TRUE(got.guards_intact());
              ASSERT_EQ(got.pixels(), want.pixels()) << "kind " << kind << " n " << n << " lead " << lead
                                                     << " cut " << cut << " spans " << layout.size()
                                                     << " mirrored " << mirrored << " patterned " << patterned;
              ++compared;
            }
      }
    }
  EXPECT_GT(compared, 7000);
  span_set_draw_mode(0, 0);
  plain_state();
}

// Colour words that are not one byte in all four lanes (set straight into the state) keep
// the lane-by-lane drawing of the general loop.
TEST(Span_Frame, colour_words_with_mixed_lanes_use_their_lanes) {
  plain_state();
  const Built b = one_frame(8, {{0x86, 1, 2, 3, 4, 5, 6, 7, 8, 0x0F}});
  Target t(8, 1);
  t.aim(0, 0, 7, 0);
  span_state.player_color1 = 0x40302010;
  t.draw(b, 0, 0, 0);
  EXPECT_EQ(t.row(0, 0, 7), (std::vector<int>{0x11, 0x22, 0x33, 0x44, 0x15, 0x26, 0x37, 0x48}));
  plain_state();
}

}  // namespace

namespace {

// The state a frame draw leaves behind, which later draws and deferred records read.
struct Left_State {
  uint32_t current, mask, value, patterned, flag;
  bool operator==(const Left_State&) const = default;
};
Left_State left_state() {
  return {span_state.current_color, span_state.row_mask, span_state.row_value, span_state.patterned_color,
          span_state.pattern_flag};
}
void scramble_state() {
  span_state.current_color = 0x77777777u;
  span_state.row_mask = 0x12345678u;
  span_state.row_value = 0x9ABCDEF0u;
  span_state.patterned_color = 0x0F0F0F0Fu;
  span_state.pattern_flag = 5;
}

// Frames decoded once into runs draw what their commands draw and leave the same state,
// over random frames with every command, random spans and clips, mirroring and patterns.
TEST(Span_Frame_Runs, runs_draw_what_the_commands_draw) {
  std::mt19937 g(77);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>((i * 7 + 1) & 0xFF);
  const Pattern patterns[] = {
      {{0x00FF00FF, 0xFF00FF00, 0x00FF00FF, 0xFF00FF00}, {0, 0, 0, 0}},
      {{0x0F0F0F0F, 0xF0F0F0F0, 0x3C3C3C3C, 0xFFFFFFFF}, {0x01020304, 0x40302010, 0, 0x80808080}},
  };
  int drawn = 0, colour_two = 0;
  for (int trial = 0; trial < 800; ++trial) {
    const int W = 40 + static_cast<int>(g() % 60), H = 20 + static_cast<int>(g() % 30);
    const Frame f = shape_test::random_frame(g, trial % 5 == 0 ? 200 : 50, 30);
    const auto data = shape_test::build_shape({f});
    KVO_Span_List spans(W, H);
    random_spans(g, spans, W, H);
    Canvas by_commands(W, H), by_runs(W, H);
    const int left = static_cast<int>(g() % (W + f.width)) - f.width;
    const int top = static_cast<int>(g() % (H + f.height)) - f.height;
    const bool mirrored = g() % 2;
    const uint32_t flags = (g() % 3 == 0 ? SPAN_FLAG_PATTERN : 0) | (mirrored ? SPAN_FLAG_MIRRORED : 0);
    const uint8_t c1 = static_cast<uint8_t>(0x10 * (g() % 16)), c2 = static_cast<uint8_t>(0x10 * (g() % 16 + 1) & 0xF0);
    const int clip_x0 = static_cast<int>(g() % 8), clip_y0 = static_cast<int>(g() % 5);
    const int clip_x1 = W - 1 - static_cast<int>(g() % 8), clip_y1 = H - 1 - static_cast<int>(g() % 5);
    Span_Frame_Runs runs;
    span_build_frame_runs(data.data(), &data[32], mirrored, runs);
    span_set_stipple_masks_from(reinterpret_cast<const uint32_t*>(&patterns[g() % 2]));
    span_set_player_colors(c1, c2);
    span_set_translation_table(table);
    span_set_extra_colors(0xC1, 0xC2);
    span_set_draw_mode(0, 0);

    scramble_state();
    span_set_target(by_commands.rows(), spans.first_nodes(), spans.last_nodes(), clip_x0, clip_y0, clip_x1, clip_y1);
    span_draw_shape_frame(data.data(), left, top, f.width, f.height, load_le32(&data[32]), load_le32(&data[36]), flags);
    const Left_State want = left_state();
    scramble_state();
    span_set_target(by_runs.rows(), spans.first_nodes(), spans.last_nodes(), clip_x0, clip_y0, clip_x1, clip_y1);
    ASSERT_TRUE(span_draw_frame_runs(runs, left, top, flags));
    ASSERT_TRUE(by_runs.guards_intact()) << "trial " << trial;
    ASSERT_EQ(by_runs.pixels(), by_commands.pixels()) << "trial " << trial << " flags " << flags << " left " << left
                                                      << " top " << top << " w " << f.width;
    ASSERT_EQ(left_state(), want) << "trial " << trial;
    if (by_runs.pixels() != Canvas(W, H).pixels()) ++drawn;
    if (c1 != c2 && want.current == c2 * 0x01010101u) ++colour_two;
  }
  EXPECT_GT(drawn, 400);       // the cases really draw
  EXPECT_GT(colour_two, 20);   // and rows end on the second colour
  plain_state();
}

// A row ends on the colour its commands reach before the first one past its last span: a
// switch after a fill is taken only when the spans reach the fill's last column.
TEST(Span_Frame_Runs, the_colour_a_row_ends_on_follows_its_spans) {
  plain_state();
  span_set_player_colors(0x20, 0x40);
  // Fill 2 columns, switch to the second colour, player fill 2 columns.
  const Built b = one_frame(4, {{0x27, 9, 0x3E, 0x2A, 1, 0x0F}});
  struct Case {
    int span_start, span_end;
    uint32_t flags;
    int colour;
  };
  // Mirrored, the first fill covers columns 3 and 2.
  const uint32_t M = SPAN_FLAG_MIRRORED;
  for (const Case& c : {Case{0, 0, 0, 0x20}, Case{0, 1, 0, 0x40}, Case{0, 3, 0, 0x40}, Case{2, 3, M, 0x40},
                        Case{3, 3, M, 0x20}, Case{0, 3, M, 0x40}}) {
    Span_Frame_Runs runs;
    span_build_frame_runs(b.data.data(), &b.data[32], c.flags != 0, runs);
    for (bool by_runs : {false, true}) {
      Target t(4, 1, false);
      t.spans.add_span(c.span_start, c.span_end, 0);
      t.aim(0, 0, 3, 0);
      if (by_runs) ASSERT_TRUE(span_draw_frame_runs(runs, 0, 0, c.flags));
      else t.draw(b, 0, 0, c.flags);
      EXPECT_EQ(span_get_current_color(), c.colour)
          << c.span_start << ".." << c.span_end << " flags " << c.flags << " runs " << by_runs;
    }
  }
  plain_state();
}

// Spans of one width (1 to 40 columns, by trial) or of mixed widths, with gaps between them,
// from a random offset; some rows have none.
void spans_of_width(std::mt19937& g, KVO_Span_List& l, int w, int h, int width) {
  for (int y = 0; y < h; ++y) {
    if (g() % 10 == 0) continue;
    for (int x = static_cast<int>(g() % 45) - 40; x < w;) {
      const int n = width > 0 ? width : 1 + static_cast<int>(g() % 40);
      if (x + n > 0) l.add_span(std::max(x, 0), std::min(x + n - 1, w - 1), y);
      x += n + 1 + static_cast<int>(g() % 5);
    }
  }
}

// Sprite-like frames (rows of short runs of every kind, wider than one block, cut by clear
// columns, shadows and outline pixels) drawn from runs through spans of every width, cut at
// every edge of the clip: the same pixels as the commands and the plain reference, the same
// state left, nothing written outside the picture.
TEST(Span_Frame_Runs, rows_drawn_in_blocks_match_the_commands_for_spans_of_every_width) {
  std::mt19937 g(2027);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>((i * 5 + 3) & 0xFF);
  const Pattern patterns[] = {
      {{0x00FF00FF, 0xFF00FF00, 0x00FF00FF, 0xFF00FF00}, {0, 0, 0, 0}},
      {{0x0F0F0F0F, 0xF0F0F0F0, 0x3C3C3C3C, 0xFFFFFFFF}, {0x01020304, 0x40302010, 0, 0x80808080}},
      {{0xFF00FFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFFFFFF00}, {0x00110000, 0x00002200, 0x33000000, 0x00000044}},
  };
  int drawn = 0, wide_pieces = 0;
  for (int trial = 0; trial < 1600; ++trial) {
    const int span_width = trial % 41;  // 0: mixed widths
    shape_test::Frame f = shape_test::random_frame(g, 90, 24);
    if (f.width < 16) f = shape_test::random_frame(g, 90, 24);
    const auto data = shape_test::build_shape({f});
    ASSERT_TRUE(shape_data_is_valid(data.data(), data.size())) << "trial " << trial;
    const int W = f.width + 8 + static_cast<int>(g() % 40), H = f.height + 4 + static_cast<int>(g() % 8);
    KVO_Span_List spans(W, H);
    spans_of_width(g, spans, W, H, span_width);
    // Mostly inside, often across one edge of the picture or of the clip.
    const int edge = static_cast<int>(g() % 6);
    int left = static_cast<int>(g() % static_cast<unsigned>(W - f.width + 1));
    int top = static_cast<int>(g() % static_cast<unsigned>(H - f.height + 1));
    if (edge == 1) left = -static_cast<int>(g() % static_cast<unsigned>(f.width));
    if (edge == 2) left = W - 1 - static_cast<int>(g() % static_cast<unsigned>(f.width));
    if (edge == 3) top = -static_cast<int>(g() % static_cast<unsigned>(f.height));
    if (edge == 4) top = H - 1 - static_cast<int>(g() % static_cast<unsigned>(f.height));
    const bool inset = g() % 2;
    const int clip_x0 = inset ? static_cast<int>(g() % 20) : 0, clip_y0 = inset ? static_cast<int>(g() % 6) : 0;
    const int clip_x1 = W - 1 - (inset ? static_cast<int>(g() % 20) : 0);
    const int clip_y1 = H - 1 - (inset ? static_cast<int>(g() % 6) : 0);
    const bool mirrored = g() % 2, patterned = g() % 3 == 0;
    const uint32_t flags = (patterned ? SPAN_FLAG_PATTERN : 0) | (mirrored ? SPAN_FLAG_MIRRORED : 0);
    const Pattern& pat = patterns[g() % 3];
    const uint8_t c1 = static_cast<uint8_t>(0x10 * (g() % 16)), c2 = static_cast<uint8_t>(0x10 * (g() % 16));
    Span_Frame_Runs runs;
    span_build_frame_runs(data.data(), &data[32], mirrored, runs);
    set_state(pat, c1, c2, table, 0xC1, 0xC2, 0, 0);

    Canvas by_commands(W, H), by_runs(W, H), by_reference(W, H);
    scramble_state();
    span_set_target(by_commands.rows(), spans.first_nodes(), spans.last_nodes(), clip_x0, clip_y0, clip_x1, clip_y1);
    span_draw_shape_frame(data.data(), left, top, f.width, f.height, load_le32(&data[32]), load_le32(&data[36]), flags);
    const Left_State want = left_state();
    scramble_state();
    span_set_target(by_runs.rows(), spans.first_nodes(), spans.last_nodes(), clip_x0, clip_y0, clip_x1, clip_y1);
    ASSERT_TRUE(span_draw_frame_runs(runs, left, top, flags));
    reference_draw(by_reference, spans, f, left, top, mirrored, patterned, pat, c1, c2, table, 0, 0, 0, clip_x0,
                   clip_y0, clip_x1, clip_y1);
    ASSERT_TRUE(by_runs.guards_intact()) << "trial " << trial;
    ASSERT_EQ(by_runs.pixels(), by_commands.pixels()) << "trial " << trial << " flags " << flags << " left " << left
                                                      << " top " << top << " w " << f.width << " spans " << span_width;
    ASSERT_EQ(by_runs.pixels(), by_reference.pixels()) << "trial " << trial;
    ASSERT_EQ(left_state(), want) << "trial " << trial;
    if (by_runs.pixels() != Canvas(W, H).pixels()) ++drawn;
    // Pieces of a row of 16 columns or more inside one span: drawn by whole blocks.
    for (int r = 0; r < f.height; ++r) {
      const int y = top + r;
      const auto& d = runs.dense[size_t(r)];
      if (y < clip_y0 || y > clip_y1 || d.x1 - d.x0 < 15) continue;
      for (const KVO_Span_Node* n = spans.first_node(y); n; n = n->next)
        if (std::min(n->end, left + d.x1) - std::max(n->start, left + d.x0) >= 15) ++wide_pieces;
    }
  }
  EXPECT_GT(drawn, 1200);        // the cases really draw
  EXPECT_GT(wide_pieces, 3000);  // and much of it in whole blocks
  plain_state();
}

// Drawn from runs, a frame reads and writes no pixel outside the spans, not even to put back
// what was there: every row's one span is its own allocation, so the address sanitizer
// catches any touch beside it (the pattern needs rows on 4-byte boundaries, so patterned
// spans start on one).
TEST(Span_Frame_Runs, nothing_outside_the_spans_is_touched) {
  std::mt19937 g(99);
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  const Pattern pat{{0x0F0F0F0F, 0xF0F0F0F0, 0x3C3C3C3C, 0xFFFFFFFF}, {0x01020304, 0x40302010, 0, 0x80808080}};
  int drawn = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const shape_test::Frame f = shape_test::random_frame(g, 70, 16);
    const auto data = shape_test::build_shape({f});
    const int W = f.width + 20, H = f.height;
    const bool mirrored = g() % 2, patterned = g() % 2;
    const uint32_t flags = (patterned ? SPAN_FLAG_PATTERN : 0) | (mirrored ? SPAN_FLAG_MIRRORED : 0);
    KVO_Span_List spans(W, H);
    Canvas want(W, H);
    const Canvas blank(W, H);
    std::vector<std::unique_ptr<uint8_t[]>> pieces(static_cast<size_t>(H));
    std::vector<uint8_t*> rows(size_t(H), nullptr);
    for (int y = 0; y < H; ++y) {
      int s = static_cast<int>(g() % static_cast<unsigned>(W));
      if (patterned) s &= ~3;
      const int e = std::min(W - 1, s + static_cast<int>(g() % 41));
      spans.add_span(s, e, y);
      pieces[size_t(y)] = std::make_unique<uint8_t[]>(size_t(e - s + 1));
      for (int x = s; x <= e; ++x) pieces[size_t(y)][size_t(x - s)] = want.at(x, y);
      rows[size_t(y)] = pieces[size_t(y)].get() - s;
    }
    const int left = static_cast<int>(g() % 21) - 10;
    const uint8_t c1 = static_cast<uint8_t>(0x10 * (g() % 16)), c2 = static_cast<uint8_t>(0x10 * (g() % 16));
    Span_Frame_Runs runs;
    span_build_frame_runs(data.data(), &data[32], mirrored, runs);
    span_set_stipple_masks_from(reinterpret_cast<const uint32_t*>(&pat));
    span_set_player_colors(c1, c2);
    span_set_translation_table(table);
    span_set_draw_mode(0, 0);
    span_set_target(want.rows(), spans.first_nodes(), spans.last_nodes(), 0, 0, W - 1, H - 1);
    span_draw_shape_frame(data.data(), left, 0, f.width, f.height, load_le32(&data[32]), load_le32(&data[36]), flags);
    span_set_target(rows.data(), spans.first_nodes(), spans.last_nodes(), 0, 0, W - 1, H - 1);
    ASSERT_TRUE(span_draw_frame_runs(runs, left, 0, flags));
    for (int y = 0; y < H; ++y)
      for (const KVO_Span_Node* n = spans.first_node(y); n; n = n->next)
        for (int x = n->start; x <= n->end; ++x) {
          ASSERT_EQ(rows[size_t(y)][x], want.at(x, y)) << "trial " << trial << " x " << x << " y " << y;
          if (rows[size_t(y)][x] != blank.at(x, y)) ++drawn;
        }
  }
  EXPECT_GT(drawn, 4000);
  plain_state();
}

TEST(Span_Frame_Runs, outline_pixels_and_the_other_orientation_are_left_to_the_commands) {
  plain_state();
  const Built b = one_frame(4, {{0x47, 9, 0x0F}});
  Span_Frame_Runs runs;
  span_build_frame_runs(b.data.data(), &b.data[32], false, runs);
  Target t(4, 1);
  t.aim(0, 0, 3, 0);
  span_set_draw_mode(1, 0);
  EXPECT_FALSE(span_draw_frame_runs(runs, 0, 0, 0));
  span_set_draw_mode(0, 0);
  EXPECT_FALSE(span_draw_frame_runs(runs, 0, 0, SPAN_FLAG_MIRRORED));
  EXPECT_EQ(t.row(0, 0, 3), (std::vector<int>{1, 1, 1, 1}));
  span_set_player_colors(0x20, 0x40);
  span_state.player_color2 = 0x01020304u;  // a colour of more than one byte
  EXPECT_FALSE(span_draw_frame_runs(runs, 0, 0, 0));
  span_set_player_colors(0x20, 0x40);
  EXPECT_TRUE(span_draw_frame_runs(runs, 0, 0, 0));
  EXPECT_EQ(t.row(0, 0, 3), (std::vector<int>{9, 9, 9, 9}));
  plain_state();
}

}  // namespace
