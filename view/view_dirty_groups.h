// The part of the screen a map-view frame copies again, gathered per row as a bitmap of
// 4-pixel groups. Every span of that region is widened to whole groups anyway, so the bitmap
// holds it exactly; marking a span costs a few word operations however many spans the row
// already has, and the rows become a span list in one pass at the end.
#pragma once

#include <algorithm>
#include <bit>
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
    mark_groups(bits_.data() + size_t(row) * size_t(words_), a >> 2, b >> 2);
    first_ = std::min(first_, row);
    last_ = std::max(last_, row);
  }
  // A shape frame's rows, each from its outline's left to its right edge (as
  // shape_frame_row_spans gives them), widened to whole groups.
  void add_shape_frame(const uint8_t* shape_data, const uint8_t* frame_header, int32_t x, int32_t y,
                       bool mirrored) {
    const uint8_t* outline = shape_data + static_cast<uint32_t>(load_le_i32(frame_header + 4));
    const int32_t width = load_le_i32(frame_header + 16), height = load_le_i32(frame_header + 20);
    const int32_t i0 = std::max(0, -y), i1 = std::min(height, rows_ - y);
    if (i0 >= i1) return;
    bool any = false;
    uint64_t* w = bits_.data() + size_t(y + i0) * size_t(words_);
    for (int32_t i = i0; i < i1; ++i, w += words_) {
      const int32_t left = load_le_i16(outline + 4 * i), right = load_le_i16(outline + 4 * i + 2);
      if (left < 0) continue;
      int32_t a = mirrored ? x + right : x + left, b = mirrored ? x + width - 1 - left : x + width - 1 - right;
      if (a > b) std::swap(a, b);
      a = std::max(a & ~3, 0);
      b = std::min(b | 3, width_ - 1);
      if (a > b) continue;
      mark_groups(w, a >> 2, b >> 2);
      any = true;
    }
    if (any) {
      first_ = std::min(first_, y + i0);
      last_ = std::max(last_, y + i1 - 1);
    }
  }
  bool marked(int32_t x, int32_t row) const;
  // Appends the region to an empty span list whose bounds hold it, each gap of at most
  // closed_gap pixels between two spans of a row filled in (0: the list that adding every
  // span would have made).
  void to_spans(KVO_Span_List& out, int32_t closed_gap) const;

 private:
  // Calls f(g0, g1) for every run of marked groups of one row, left to right.
  template <class F>
  void row_runs(int32_t row, F f) const {
    const uint64_t* w = bits_.data() + size_t(row) * size_t(words_);
    // Runs found word by word; a run may go on into the next word.
    int32_t start = -1;
    for (int32_t k = 0; k < words_; ++k) {
      const uint64_t x = w[k];
      int32_t at = 0;
      while (at < 64) {
        if (start < 0) {
          const uint64_t rest = x >> at;
          if (!rest) break;
          at += std::countr_zero(rest);
          start = k * 64 + at;
        } else {
          const uint64_t rest = ~x >> at;
          if (!rest) break;
          at += std::countr_zero(rest);
          f(start, k * 64 + at - 1);
          start = -1;
        }
      }
    }
    if (start >= 0) f(start, words_ * 64 - 1);
  }
  static void mark_groups(uint64_t* w, int32_t g0, int32_t g1) {
    const int32_t k0 = g0 >> 6, k1 = g1 >> 6;
    const uint64_t low = ~0ull << (g0 & 63), high = ~0ull >> (63 - (g1 & 63));
    if (k0 == k1) {
      w[k0] |= low & high;
    } else {
      w[k0] |= low;
      for (int32_t k = k0 + 1; k < k1; ++k) w[k] = ~0ull;
      w[k1] |= high;
    }
  }
  int32_t width_ = 0, rows_ = 0, words_ = 0;   // words_: 64-bit words per row
  int32_t first_ = 0, last_ = -1;              // the rows marked since the reset
  std::vector<uint64_t> bits_;
};
