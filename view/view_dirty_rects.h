// The part of the screen a map-view frame copies again, gathered as rectangles: the boxes of
// the records that changed, the tiles drawn again and the strips a scroll uncovered. Marking
// a rectangle costs nothing per row; the rows become a span list in one sweep at the end,
// band by band between the rectangles' top and bottom edges.
#pragma once

#include <cstdint>
#include <vector>

class KVO_Span_List;

class View_Dirty_Rects {
 public:
  struct Rect {
    int32_t x0, y0, x1, y1;   // inclusive
  };
  // Empties the region and sizes it to width x rows pixels.
  void reset(int32_t width, int32_t rows);
  // Adds a rectangle, cut to the region; an empty one adds nothing.
  void add(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  bool empty() const { return rects_.empty(); }
  // Adds the region to a span list whose bounds hold it: in each row the rectangles' columns
  // widened to whole 4-pixel groups, each gap of at most closed_gap pixels between two of
  // them filled in.
  void to_spans(KVO_Span_List& out, int32_t closed_gap);

 private:
  int32_t width_ = 0, rows_ = 0;
  std::vector<Rect> rects_;
  // The sweep's working lists, kept to spare allocations.
  std::vector<int32_t> ends_;
  std::vector<Rect> active_;
  std::vector<std::pair<int32_t, int32_t>> runs_;
};
