// The part of the screen a map-view frame copies again, gathered per row as a bitmap of
// 4-pixel groups. Every span of that region is widened to whole groups anyway, so the bitmap
// holds it exactly; marking a span costs a few word operations however many spans the row
// already has, and the rows become a span list in one pass at the end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "media/kvo_span_list.h"

class View_Dirty_Groups {
 public:
  // Empties the region and sizes it to width x rows pixels.
  void reset(int32_t width, int32_t rows);
  // Columns a to b of a row, widened to whole groups and cut to the region.
  void add_span(int32_t a, int32_t b, int32_t row) {
    if (row < 0 || row >= rows_) return;
    if (a > b) std::swap(a, b);
    // Widened first: a group that starts inside the region counts even from a pixel past it.
    a = std::max(a & ~3, 0);
    b = std::min(b | 3, width_ - 1);
    if (a > b) return;
    const int32_t g0 = a >> 2, g1 = b >> 2;
    uint64_t* w = bits_.data() + size_t(row) * size_t(words_);
    const int32_t k0 = g0 >> 6, k1 = g1 >> 6;
    const uint64_t low = ~0ull << (g0 & 63), high = ~0ull >> (63 - (g1 & 63));
    if (k0 == k1) {
      w[k0] |= low & high;
    } else {
      w[k0] |= low;
      for (int32_t k = k0 + 1; k < k1; ++k) w[k] = ~0ull;
      w[k1] |= high;
    }
    first_ = std::min(first_, row);
    last_ = std::max(last_, row);
  }
  void add_shape_frame(const uint8_t* shape_data, const uint8_t* frame_header, int32_t x, int32_t y,
                       bool mirrored) {
    shape_frame_row_spans(shape_data, frame_header, x, y, mirrored,
                          [this](int32_t a, int32_t b, int32_t row) { add_span(a, b, row); });
  }
  bool marked(int32_t x, int32_t row) const;
  // Appends the region to an empty span list whose bounds hold it, each gap of at most
  // closed_gap pixels between two spans of a row filled in (0: the list that adding every
  // span would have made).
  void to_spans(KVO_Span_List& out, int32_t closed_gap) const;

 private:
  int32_t width_ = 0, rows_ = 0, words_ = 0;   // words_: 64-bit words per row
  int32_t first_ = 0, last_ = -1;              // the rows marked since the reset
  std::vector<uint64_t> bits_;
};
