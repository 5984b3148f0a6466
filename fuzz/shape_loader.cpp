// Shape images from outside: a damaged one must be refused, and an accepted one must draw,
// answer pixel kinds and build span tables without touching memory outside its picture.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/kvo_shape.h"
#include "media/kvo_span_list.h"
#include "media/span_renderer.h"

// Loads the input as a shape and, if it is accepted, sends up to eight frames through drawing,
// span building and pixel queries. The canvas is 96 x 64 pixels inside a guard border filled with
// 0xEE, and the draw calls see it through row pointers and a span list. The last loop checks that
// the border still holds its fill, so a write that strays into it with another value aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KVO_Shape shape(data, size);
  if (!shape.is_loaded()) return 0;
  constexpr int W = 96, H = 64, GUARD = 8;
  constexpr int PITCH = W + 2 * GUARD;
  std::vector<uint32_t> mem(PITCH * (H + 2) / 4, 0xEEEEEEEE);
  uint8_t* base = reinterpret_cast<uint8_t*>(mem.data());
  std::vector<uint8_t*> rows;
  // One guard row lies above and eight guard bytes to the left: row 0 starts at byte 112 + 8 =
  // 120.
  for (int y = 0; y < H; ++y) rows.push_back(base + PITCH * (y + 1) + GUARD);
  KVO_Span_List spans(W, H);
  for (int y = 0; y < H; ++y) {
    // The two spans cover 0 to 45 and 50 to 95, so each row has a four pixel hole that drawing
    // must clip around.
    spans.add_span(0, W / 2 - 3, y);
    spans.add_span(W / 2 + 2, W - 1, y);
  }
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i ^ 0x5A);
  span_set_translation_table(table);
  span_set_player_color(0x10);
  span_set_draw_mode(1, 1);
  span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  const KVO_Shape_Target target{rows.data(), &spans, H};
  const int frames = shape.frame_count() < 8 ? shape.frame_count() : 8;
  for (int f = 0; f < frames; ++f) {
    int w, h;
    shape.get_frame_size(f, w, h);
    for (int pos = 0; pos < 3; ++pos) {
      // Positions are (-20, -10), (20, 15) and (60, 40): the first starts off the top left corner,
      // the others inside.
      const int x = pos * 40 - 20, y = pos * 25 - 10;
      shape_draw_flags = pos == 1 ? SHAPE_DRAW_PATTERN : 0;
      shape.draw(target, x, y, f, nullptr);
      shape.draw_mirrored(target, x, y, f, nullptr);
    }
    shape_draw_flags = 0;
    const KVO_Frame_Span_Table* st = shape.get_frame_spans(f);
    if (st) {
      span_set_second_area(st, 10, 5);
      const uint8_t* fh = shape.frame_header(f);
      // The header's first two words are put together low byte first; the cast keeps the top
      // byte's shift out of the sign bit.
      const uint32_t cmd = fh[0] | (fh[1] << 8) | (fh[2] << 16) | (static_cast<uint32_t>(fh[3]) << 24);
      const uint32_t out = fh[4] | (fh[5] << 8) | (fh[6] << 16) | (static_cast<uint32_t>(fh[7]) << 24);
      span_draw_shape_frame_in_area(shape.data(), 8, 4, w, h, cmd, out, 0);
      span_draw_shape_frame_in_area(shape.data(), 8, 4, w, h, cmd, out, SPAN_FLAG_MIRRORED);
    }
    spans.add_shape_frame(shape.data(), shape.frame_header(f), -5, 3, f & 1);
    for (int r = 0; r < h && r < 16; ++r)
      for (int c = 0; c < w && c < 16; ++c) shape_pixel_kind(shape.data(), shape.frame_header(f), c, r, c & 1, r & 1);
  }
  // The mode outlives this call, so it is put back for the next input.
  span_set_draw_mode(0, 0);
  // Nothing outside the picture may have been written.
  for (int y = 0; y < H + 2; ++y)
    for (int x = 0; x < PITCH; ++x) {
      const bool inside = y >= 1 && y <= H && x >= GUARD && x < GUARD + W;
      if (!inside && base[PITCH * y + x] != 0xEE) std::abort();
    }
  return 0;
}
