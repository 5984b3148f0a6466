// Draw-area operations on locked pixels and by memory: span copies, the overlapping scroll
// move, points, lines, rectangles, bevels, colour-table remaps, span lines, the 8-bit bitmap
// snapshot and the blend tables with the blended copy.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/core/bitmap_file.h"
#include "media/kvo_color_table.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/mix_table_file.h"
#include "media/span_renderer.h"
#include "platform/files.h"

using namespace platform;

namespace {

// Bytes up to a 4-byte boundary of the destination, then words, then bytes.
void copy_aligned(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  while (n && (reinterpret_cast<std::uintptr_t>(d) & 3)) *d++ = *s++, --n;
  // The destination is on a 4-byte boundary here, but the source may not be, so each word goes
  // through memcpy rather than a pointer cast. A run of 11 bytes to an address ending in 2 goes as
  // 2 single bytes, 2 words and 1 last byte.
  while (n >= 4) {
    std::memcpy(d, s, 4);
    d += 4, s += 4, n -= 4;
  }
  while (n--) *d++ = *s++;
}

}  // namespace

// Copies only the columns named by the span lists. Spans are counted from src.x0, not from the
// area's left edge, while row_spans is indexed by the absolute source row. With src.x0 = 10, x =
// 100 and a span 2..5, source columns 12..15 land on destination columns 102..105.
void KVO_Draw_Area::span_copy(KVO_Draw_Area* dest, std::int32_t x, std::int32_t y, const Draw_Rect& src,
                              KVO_Span_Node* const* row_spans) {
  if (!dest || !row_spans || !rows || !pixels) return;
  // The source corners are inclusive, and a rectangle that is reversed or reaches outside this
  // area is refused whole instead of being cut.
  if (src.x0 < 0 || src.x0 > src.x1 || src.x1 >= width || src.y0 < 0 || src.y0 > src.y1 || src.y1 >= height) return;
  if (x < 0 || x >= dest->width || y < 0 || y >= dest->height) return;
  if (!dest->lock("PtrSpanCopy", 1)) return;
  // The rectangle may hang over the bottom or right of the destination: rows stop at its height,
  // and the span ends are cut below.
  for (std::int32_t r = src.y0, dy = y; r <= src.y1 && dy < dest->height; ++r, ++dy) {
    const std::uint8_t* srow = rows[r];
    std::uint8_t* drow = dest->rows[dy];
    for (const KVO_Span_Node* s = row_spans[r]; s; s = s->next) {
      // Spans never reach past either area's row.
      std::int32_t a = s->start, b = s->end;
      a = std::max({a, 0, -src.x0});
      // b is an offset, so each limit is the last valid column minus that side's starting column.
      // For a destination 104 wide and x = 100, the last offset is 3.
      b = std::min({b, width - 1 - src.x0, dest->width - 1 - x});
      if (a > b) continue;
      copy_aligned(drow + x + a, srow + src.x0 + a, static_cast<std::size_t>(b - a + 1));
    }
  }
}

// Moves a block inside this one area, where source and destination may overlap. Only the top-left
// of dst and its last row are used; the size comes from src. The rectangles are relative to the
// origin ox, oy.
void KVO_Draw_Area::overlay_copy(const Draw_Rect& src, const Draw_Rect& dst, std::int32_t dx, std::int32_t dy,
                                 std::int32_t ox, std::int32_t oy) {
  if (dx == 0 && dy == 0) return;
  if (!lock("OverlayMemCopy", 1)) return;
  // The inclusive width is rounded up to whole words: columns 0..4 are 5 pixels, (4 - 0 + 4) / 4 =
  // 2 words, so 8 bytes move. Up to 3 pixels right of the block are carried along.
  const std::int32_t words = (src.x1 - src.x0 + 4) / 4;
  const std::int32_t rows_n = src.y1 - src.y0 + 1;
  const std::int32_t table_rows = static_cast<std::int32_t>(row_table.size());
  // Whole words are moved, never past the end of a row's memory.
  auto move_row = [&](std::int32_t sr, std::int32_t dr) {
    // Rows are checked against row_table itself, which is indexed directly here, so a row outside
    // it is skipped and the other rows still move.
    if (sr < 0 || dr < 0 || sr >= table_rows || dr >= table_rows) return;
    const std::int32_t sx = ox + src.x0, dxp = ox + dst.x0;
    std::int32_t n = words * 4;
    n = std::min({n, pitch - sx, pitch - dxp});
    if (sx < 0 || dxp < 0 || n <= 0) return;
    // memmove is needed because a purely horizontal move has source and destination in the same
    // row.
    std::memmove(row_table[dr] + dxp, row_table[sr] + sx, static_cast<std::size_t>(n));
  };
  // The row order decides whether an overlapping move reads rows before they are overwritten.
  // Moving rows 0..9 down to 2..11 has to start with the last row, since starting at the top would
  // overwrite row 2 before it was read; a move upwards needs the opposite order.
  if (dy < 0) {
    for (std::int32_t i = 0; i < rows_n; ++i) move_row(oy + src.y1 - i, oy + dst.y1 - i);
  } else {
    for (std::int32_t i = 0; i < rows_n; ++i) move_row(oy + src.y0 + i, oy + dst.y0 + i);
  }
  unlock("OverlayMemCopy");
}

void KVO_Draw_Area::put_pixel(std::int32_t x, std::int32_t y, std::uint8_t color) {
  // The clip corners are inclusive. Nothing locks here: without pixels the call does nothing, so
  // the caller must hold the lock.
  if (!pixels || x < clip_x0 || x > clip_x1 || y < clip_y0 || y > clip_y1) return;
  rows[y][x] = color;
}

void KVO_Draw_Area::draw_hline(std::int32_t x, std::int32_t y, std::int32_t length, std::uint8_t color) {
  if (!pixels || y < clip_y0 || y > clip_y1) return;
  // Both ends are cut to the clip and the length is worked out again. With x = -3, length 10 and a
  // clip starting at 0, a = 0 and b = 6, so 7 pixels are set. A zero or negative length gives a >
  // b and draws nothing, which the bevels rely on for small rectangles.
  const std::int32_t a = std::max(x, clip_x0), b = std::min(x + length - 1, clip_x1);
  if (a > b) return;
  std::memset(rows[y] + a, color, static_cast<std::size_t>(b - a + 1));
}

void KVO_Draw_Area::draw_vline(std::int32_t x, std::int32_t y, std::int32_t length, std::uint8_t color) {
  if (!pixels || x < clip_x0 || x > clip_x1) return;
  // A length of zero or less leaves b below a, so the loop does not run.
  const std::int32_t a = std::max(y, clip_y0), b = std::min(y + length - 1, clip_y1);
  for (std::int32_t r = a; r <= b; ++r) rows[r][x] = color;
}

void KVO_Draw_Area::fill_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t color) {
  if (!pixels) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // A rectangle wholly outside the clip must leave here, because the cut below would give it a
  // negative width, which turns into a huge size for memset.
  if (x1 < clip_x0 || x0 > clip_x1 || y1 < clip_y0 || y0 > clip_y1) return;
  x0 = std::max(x0, clip_x0), x1 = std::min(x1, clip_x1), y0 = std::max(y0, clip_y0), y1 = std::min(y1, clip_y1);
  for (std::int32_t r = y0; r <= y1; ++r) std::memset(rows[r] + x0, color, static_cast<std::size_t>(x1 - x0 + 1));
}

// Outlines the inclusive rectangle; the corners are written twice in the same colour. Lock and
// clip checks are left to the two line methods.
void KVO_Draw_Area::draw_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t color) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  draw_hline(x0, y0, x1 - x0 + 1, color);
  draw_hline(x0, y1, x1 - x0 + 1, color);
  draw_vline(x0, y0, y1 - y0 + 1, color);
  draw_vline(x1, y0, y1 - y0 + 1, color);
}

// Draws a sloped line as one horizontal run per row, from top to bottom. Straight lines go to the
// simpler methods first, with their lower coordinate as the start, because those accept only a
// start and a positive length.
void KVO_Draw_Area::draw_line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t color) {
  if (!pixels) return;
  if (x0 == x1) {
    draw_vline(x0, std::min(y0, y1), std::abs(y1 - y0) + 1, color);
    return;
  }
  if (y0 == y1) {
    draw_hline(std::min(x0, x1), y0, std::abs(x1 - x0) + 1, color);
    return;
  }
  // The slope is taken from the end points after they are moved into the clip rectangle, not from
  // the points passed in.
  x0 = std::clamp(x0, clip_x0, clip_x1), x1 = std::clamp(x1, clip_x0, clip_x1);
  y0 = std::clamp(y0, clip_y0, clip_y1), y1 = std::clamp(y1, clip_y0, clip_y1);
  // The loop only goes downwards, so both coordinates are swapped together to keep the end points
  // paired.
  if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
  const std::int32_t w = std::abs(x1 - x0) + 1, n = y1 - y0 + 1;
  const float per_row = static_cast<float>(w) / static_cast<float>(n);
  // A line from (0,0) to (9,4) has w = 10 and n = 5, so each row gets a run of 2 and the starts
  // are 0, 2, 4, 6, 8. On steep lines the rounded value can be 0, and the minimum of 1 keeps a
  // pixel in each row.
  const std::int32_t run = std::max(1, static_cast<std::int32_t>(per_row + 0.5f));
  const float step = x1 > x0 ? per_row : -per_row;
  float s = 0.0f;
  for (std::int32_t y = y0; y <= y1; ++y, s += step) {
    const std::int32_t start = x0 + static_cast<std::int32_t>(s);
    if (x1 > x0) draw_hline(start, y, run, color);
    else draw_hline(start - run + 1, y, run, color);
  }
}

// The top and right edges get light, the bottom and left edges dark. The order settles the shared
// corner: the bottom line is drawn after the right one and takes the pixel at (x1, y1). The top
// line starts at x0 + 1, leaving the top-left corner dark.
void KVO_Draw_Area::draw_bevel1(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t light,
                                std::uint8_t dark) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const std::int32_t w = x1 - x0, h = y1 - y0;
  // A single point draws nothing, in this and the other bevels.
  if (w == 0 && h == 0) return;
  draw_hline(x0 + 1, y0, w, light);
  draw_vline(x1, y0 + 1, h, light);
  draw_hline(x0, y1, w + 1, dark);
  draw_vline(x0, y0, h, dark);
}

// Pairs the edges differently from draw_bevel1: top and left share one colour, bottom and right
// the other. The top-right corner belongs to first, the bottom-left to second.
void KVO_Draw_Area::draw_bevel1_left(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                     std::uint8_t first, std::uint8_t second) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const std::int32_t w = x1 - x0, h = y1 - y0;
  if (w == 0 && h == 0) return;
  draw_hline(x0 + 1, y0, w, first);
  draw_vline(x0, y0, h, first);
  draw_hline(x0, y1, w + 1, second);
  draw_vline(x1, y0 + 1, h, second);
}

// Two nested one-pixel rings. c1 and c4 form the outer ring, c2 and c3 the inner, the first of
// each pair on top and right, the second on bottom and left. The lengths shrink with the inset so
// that no line runs into its neighbour's pixels.
void KVO_Draw_Area::draw_bevel2(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                                std::uint8_t c2, std::uint8_t c3, std::uint8_t c4) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const std::int32_t w = x1 - x0, h = y1 - y0;
  if (w == 0 && h == 0) return;
  draw_hline(x0 + 1, y0, w, c1);
  draw_vline(x1, y0 + 1, h - 1, c1);
  draw_hline(x0 + 2, y0 + 1, w - 2, c2);
  draw_vline(x1 - 1, y0 + 2, h - 3, c2);
  draw_hline(x0, y1, w + 1, c4);
  draw_vline(x0, y0, h, c4);
  draw_hline(x0 + 1, y1 - 1, w - 1, c3);
  draw_vline(x0 + 1, y0 + 1, h - 2, c3);
}

void KVO_Draw_Area::draw_bevel2b(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                                 std::uint8_t c2, std::uint8_t, std::uint8_t c4) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const std::int32_t w = x1 - x0, h = y1 - y0;
  if (w == 0 && h == 0) return;
  draw_hline(x0 + 1, y0, w, c1);
  draw_vline(x1, y0 + 1, h - 1, c1);
  // Without an inner bottom or left line, the inner top starts one column earlier than in
  // draw_bevel2 and the inner right runs one row lower, filling the corners those lines would have
  // taken.
  draw_hline(x0 + 1, y0 + 1, w - 1, c2);
  draw_vline(x1 - 1, y0 + 2, h - 2, c2);
  draw_hline(x0, y1, w + 1, c4);
  draw_vline(x0, y0, h, c4);
}

// Extends draw_bevel2 by a third ring. From outside to inside the pairs are c1 with c6, c2 with
// c5, and c3 with c4.
void KVO_Draw_Area::draw_bevel3(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                                std::uint8_t c2, std::uint8_t c3, std::uint8_t c4, std::uint8_t c5, std::uint8_t c6) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const std::int32_t w = x1 - x0, h = y1 - y0;
  if (w == 0 && h == 0) return;
  draw_hline(x0 + 1, y0, w, c1);
  draw_vline(x1, y0 + 1, h - 1, c1);
  draw_hline(x0 + 2, y0 + 1, w - 2, c2);
  draw_vline(x1 - 1, y0 + 2, h - 3, c2);
  draw_hline(x0 + 3, y0 + 2, w - 4, c3);
  draw_vline(x1 - 2, y0 + 3, h - 5, c3);
  draw_hline(x0, y1, w + 1, c6);
  draw_vline(x0, y0, h, c6);
  draw_hline(x0 + 1, y1 - 1, w - 1, c5);
  draw_vline(x0 + 1, y0 + 1, h - 2, c5);
  draw_hline(x0 + 2, y1 - 2, w - 3, c4);
  draw_vline(x0 + 2, y0 + 2, h - 4, c4);
}

void KVO_Draw_Area::draw_bevel3b(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                                 std::uint8_t c2, std::uint8_t c3, std::uint8_t, std::uint8_t c5, std::uint8_t c6) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  const std::int32_t w = x1 - x0, h = y1 - y0;
  if (w == 0 && h == 0) return;
  draw_hline(x0 + 1, y0, w, c1);
  draw_vline(x1, y0 + 1, h - 1, c1);
  draw_hline(x0 + 2, y0 + 1, w - 2, c2);
  draw_vline(x1 - 1, y0 + 2, h - 3, c2);
  // The innermost ring has only its top and right sides here, so c3 also covers the corner pixels
  // that c4 takes in draw_bevel3.
  draw_hline(x0 + 2, y0 + 2, w - 3, c3);
  draw_vline(x1 - 2, y0 + 3, h - 4, c3);
  draw_hline(x0, y1, w + 1, c6);
  draw_vline(x0, y0, h, c6);
  draw_hline(x0 + 1, y1 - 1, w - 1, c5);
  draw_vline(x0 + 1, y0 + 1, h - 2, c5);
}

void KVO_Draw_Area::remap_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  if (!pixels || !color_table || !color_table->remap()) return;
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, clip_x0), x1 = std::min(x1, clip_x1), y0 = std::max(y0, clip_y0), y1 = std::min(y1, clip_y1);
  const std::uint8_t* map = color_table->remap();
  // Each pixel is replaced by its table entry in place, so a second call over the same rectangle
  // maps the already mapped values again. A rectangle outside the clip leaves the loops empty.
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x) rows[y][x] = map[rows[y][x]];
}

int KVO_Draw_Area::take_snapshot(const char* file_name) {
  if (!file_name || !*file_name) return 0;
  // The picture is stored as wide as its rows: the width widened to a multiple of 4, the
  // added columns index 0.
  const std::int32_t r = static_cast<std::int32_t>(bmp8_row_bytes(width));
  Palette_Entries pal{};
  get_palette(pal.data());
  if (!lock("take_snapshot", 1)) return 0;
  // The pixels are copied out so that the lock is held only for the copy, not while the file is
  // built and written.
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(r) * static_cast<std::size_t>(std::max(height, 0)), 0);
  for (std::int32_t y = 0; y < height; ++y) std::memcpy(&padded[static_cast<std::size_t>(y) * r], rows[y], width);
  unlock("take_snapshot");
  const std::vector<std::uint8_t> b = bmp8_file(r, height, padded.data(), r, pal);
  std::FILE* f = open_file(file_name, "wb");
  if (!f) return 0;
  const bool wrote = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // Buffered data may only reach the disk at fclose, so its result counts as part of the write. A
  // partly written file is removed.
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed) {
    remove_file(file_name);
    return 0;
  }
  return 1;
}

// Without a draw system there is no palette to blend, so the tables are zeros of the full size, 20
// * 65536 = 1310720 bytes, and mix_copy can still index them.
void KVO_Draw_Area::build_mix_tables() {
  if (!system) {
    mix_tables.assign(static_cast<std::size_t>(MIX_LEVELS) * 256 * 256, 0);
    return;
  }
  // The leading :: picks the free function; the plain name would find this method.
  mix_tables = ::build_mix_tables(system->palette);
}

int KVO_Draw_Area::load_mix_tables(const char* file_name) {
  mix_tables.clear();
  // The name is kept even if reading fails. mix_copy then finds empty tables with a known file,
  // builds them and writes that file.
  mix_file = file_name ? file_name : "";
  std::vector<std::uint8_t> tables;
  if (!read_mix_table_file(mix_file, tables)) return 0;
  mix_tables = std::move(tables);
  return 1;
}

// Blends a and b into work through a lookup table, then copies work to this area at x, y. The
// caller's rectangle r is cut in place, so it may come back smaller.
void KVO_Draw_Area::mix_copy(std::int32_t x, std::int32_t y, Draw_Rect& r, KVO_Draw_Area* a, KVO_Draw_Area* b,
                             KVO_Draw_Area* work, std::int32_t percent) {
  if (!a || !b || !work) return;
  if (mix_tables.empty()) {
    if (mix_file.empty()) {
      // With neither tables nor a file name, the picture from a is copied unblended.
      a->copy_to(this, x, y, &r, 1);
      return;
    }
    build_mix_tables();
    write_mix_table_file(mix_file, mix_tables);
  }
  // Cutting the source moves the target by the same amount: r.x0 = -3 with x = 20 becomes r.x0 = 0
  // with x = 23. A negative target cuts the source the other way round further down.
  if (r.x0 < 0) x -= r.x0, r.x0 = 0;
  if (r.y0 < 0) y -= r.y0, r.y0 = 0;
  r.x1 = std::min(r.x1, width - 1);
  r.y1 = std::min(r.y1, height - 1);
  if (x < 0) r.x0 -= x, x = 0;
  if (y < 0) r.y0 -= y, y = 0;
  r.x1 = std::min(r.x1, r.x0 + (width - 1 - x));
  r.y1 = std::min(r.y1, r.y0 + (height - 1 - y));
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
  // The three areas must hold the whole rectangle at the same coordinates.
  for (KVO_Draw_Area* area : {a, b, work})
    if (r.x1 >= area->width || r.y1 >= area->height) return;
  // Each level covers 5 percent: 0..4 gives level 0, 50 gives level 10, and 95 and above all give
  // level 19.
  const std::int32_t level = std::clamp(percent / 5, 0, MIX_LEVELS - 1);
  std::uint8_t* pa = a->lock("mix_copy", 1);
  // Each lock is tried only if the one before succeeded, and the pointers record which locks must
  // be released below.
  std::uint8_t* pb = pa ? b->lock("mix_copy", 1) : nullptr;
  std::uint8_t* pw = pb ? work->lock("mix_copy", 1) : nullptr;
  if (pa && pb && pw) {
    const std::uint8_t* table = mix_tables.data() + static_cast<std::size_t>(level) * 256 * 256;
    for (std::int32_t yy = r.y0; yy <= r.y1; ++yy)
      for (std::int32_t xx = r.x0; xx <= r.x1; ++xx)
        work->rows[yy][xx] = table[a->rows[yy][xx] * 256 + b->rows[yy][xx]];
  }
  if (pa) a->unlock("mix_copy");
  if (pb) b->unlock("mix_copy");
  if (pw) work->unlock("mix_copy");
  // The copy waits until work is unlocked, since a surface cannot be blitted while it is locked.
  if (pa && pb && pw) work->copy_to(this, x, y, &r, 1);
}

void KVO_Draw_Area::draw_span_line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                   std::uint8_t color) {
  span_line_walk(x0, y0, x1, y1,
                 [color](std::int32_t s, std::int32_t e, std::int32_t row) { span_draw_hline(s, e, row, color); });
}
