// The part of the screen a map-view frame copies again, gathered per row as a bitmap of
// 4-pixel groups. Every span of that region is widened to whole groups anyway, so the bitmap
// holds it exactly; marking a span costs a few word operations however many spans the row
// already has, and the rows become a span list in one pass at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "media/kvo_span_list.h"

class View_Dirty_Groups {
 public:
  // Empties the region and sizes it to width x rows pixels.
  void reset(int32_t width, int32_t rows);
  // Columns a to b of a row, widened to whole groups and cut to the region.
  void add_span(int32_t a, int32_t b, int32_t row);
  void add_shape_frame(const uint8_t* shape_data, const uint8_t* frame_header, int32_t x, int32_t y,
                       bool mirrored) {
    shape_frame_row_spans(shape_data, frame_header, x, y, mirrored,
                          [this](int32_t a, int32_t b, int32_t row) { add_span(a, b, row); });
  }
  bool marked(int32_t x, int32_t row) const;
  // Appends the region to an empty span list whose bounds hold it: the same list that
  // adding every span to it would have made.
  void to_spans(KVO_Span_List& out) const;

 private:
  int32_t width_ = 0, rows_ = 0, words_ = 0;   // words_: 64-bit words per row
  int32_t first_ = 0, last_ = -1;              // the rows marked since the reset
  std::vector<uint64_t> bits_;
};
