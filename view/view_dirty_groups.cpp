// The dirty region's group bitmap.
#include "view/view_dirty_groups.h"

#include <algorithm>

void View_Dirty_Groups::reset(int32_t width, int32_t rows) {
  width = std::max(width, 0);
  rows = std::max(rows, 0);
  // A word holds 64 groups of 4 pixels, so 256 columns, rounded up: a width of 640 takes 3 words.
  const int32_t words = (width + 255) / 256;
  if (width != width_ || rows != rows_) {
    width_ = width, rows_ = rows, words_ = words;
    bits_.assign(size_t(rows) * size_t(words), 0);
  } else if (first_ <= last_) {
    // Every mark lies in rows first_ to last_, so zeroing those empties the bitmap.
    std::fill(bits_.begin() + size_t(first_) * size_t(words_), bits_.begin() + size_t(last_ + 1) * size_t(words_), 0);
  }
  // An inverted range means no row is marked; the first mark's min and max then set both ends.
  first_ = rows_;
  last_ = -1;
}

bool View_Dirty_Groups::marked(int32_t x, int32_t row) const {
  if (row < 0 || row >= rows_ || x < 0 || x >= width_) return false;
  const int32_t g = x >> 2;
  return (bits_[size_t(row) * size_t(words_) + size_t(g >> 6)] >> (g & 63)) & 1;
}

void View_Dirty_Groups::to_spans(KVO_Span_List& out, int32_t closed_gap) const {
  // Gaps between runs are whole groups, so rounding down loses nothing: 7 closes one group, 128
  // closes 32.
  const int32_t gap_groups = std::max(closed_gap, 0) / 4;
  for (int32_t row = first_; row <= last_; ++row) {
    // A run is held back until the next one shows whether the gap between them closes.
    int32_t held0 = -1, held1 = -1;
    // The last group may pass the right edge: at width 10, group 2 ends at 9, not 11.
    auto put = [&](int32_t g0, int32_t g1) { out.add_span(g0 * 4, std::min(g1 * 4 + 3, width_ - 1), row); };
    row_runs(row, [&](int32_t g0, int32_t g1) {
      if (held0 >= 0 && g0 - held1 - 1 <= gap_groups) {
        held1 = g1;
        return;
      }
      if (held0 >= 0) put(held0, held1);
      held0 = g0, held1 = g1;
    });
    if (held0 >= 0) put(held0, held1);
  }
}
