// The dirty region's group bitmap.
#include "view/view_dirty_groups.h"

#include <algorithm>
#include <bit>

void View_Dirty_Groups::reset(int32_t width, int32_t rows) {
  width = std::max(width, 0);
  rows = std::max(rows, 0);
  const int32_t words = (width + 255) / 256;
  if (width != width_ || rows != rows_) {
    width_ = width, rows_ = rows, words_ = words;
    bits_.assign(size_t(rows) * size_t(words), 0);
  } else if (first_ <= last_) {
    std::fill(bits_.begin() + size_t(first_) * size_t(words_), bits_.begin() + size_t(last_ + 1) * size_t(words_), 0);
  }
  first_ = rows_;
  last_ = -1;
}

void View_Dirty_Groups::add_span(int32_t a, int32_t b, int32_t row) {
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

bool View_Dirty_Groups::marked(int32_t x, int32_t row) const {
  if (row < 0 || row >= rows_ || x < 0 || x >= width_) return false;
  const int32_t g = x >> 2;
  return (bits_[size_t(row) * size_t(words_) + size_t(g >> 6)] >> (g & 63)) & 1;
}

void View_Dirty_Groups::to_spans(KVO_Span_List& out) const {
  for (int32_t row = first_; row <= last_; ++row) {
    const uint64_t* w = bits_.data() + size_t(row) * size_t(words_);
    // Runs of set groups, found word by word; a run may go on into the next word.
    int32_t start = -1;
    auto emit = [&](int32_t g0, int32_t g1) { out.add_span(g0 * 4, std::min(g1 * 4 + 3, width_ - 1), row); };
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
          emit(start, k * 64 + at - 1);
          start = -1;
        }
      }
    }
    if (start >= 0) emit(start, words_ * 64 - 1);
  }
}
