// The dirty region's rectangles and their sweep into spans.
#include "view/view_dirty_rects.h"

#include <algorithm>

#include "media/kvo_span_list.h"

void View_Dirty_Rects::reset(int32_t width, int32_t rows) {
  width_ = std::max(width, 0);
  rows_ = std::max(rows, 0);
  rects_.clear();
}

void View_Dirty_Rects::add(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // Widened first: a group that starts inside the region counts even from a pixel past it.
  x0 = std::max(x0 & ~3, 0);
  x1 = std::min(x1 | 3, width_ - 1);
  y0 = std::max(y0, 0);
  y1 = std::min(y1, rows_ - 1);
  if (x0 > x1 || y0 > y1) return;
  rects_.push_back({x0, y0, x1, y1});
}

void View_Dirty_Rects::to_spans(KVO_Span_List& out, int32_t closed_gap) {
  if (rects_.empty()) return;
  const int32_t gap = std::max(closed_gap, 0);
  // Every row between two edges (a top, or the row after a bottom) meets the same
  // rectangles, so it gets the same spans. The rectangles go in by their tops; the rows after
  // their bottoms, sorted apart, say when they leave.
  std::sort(rects_.begin(), rects_.end(), [](const Rect& a, const Rect& b) { return a.y0 < b.y0; });
  ends_.clear();
  for (const Rect& r : rects_) ends_.push_back(r.y1 + 1);
  std::sort(ends_.begin(), ends_.end());
  active_.clear();   // kept in order of the left edge
  size_t next = 0, next_end = 0;
  int32_t top = rects_[0].y0;
  while (next < rects_.size() || !active_.empty()) {
    for (; next < rects_.size() && rects_[next].y0 == top; ++next) {
      const Rect& r = rects_[next];
      active_.insert(std::upper_bound(active_.begin(), active_.end(), r,
                                      [](const Rect& a, const Rect& b) { return a.x0 < b.x0; }),
                     r);
    }
    for (; next_end < ends_.size() && ends_[next_end] <= top; ++next_end) {}
    // The band runs to the next top or the next row after a bottom, whichever comes first.
    int32_t bottom = next_end < ends_.size() ? ends_[next_end] - 1 : rows_ - 1;
    if (next < rects_.size()) bottom = std::min(bottom, rects_[next].y0 - 1);
    if (!active_.empty()) {
      runs_.clear();
      for (const Rect& r : active_) {
        if (!runs_.empty() && r.x0 - runs_.back().second - 1 <= gap) runs_.back().second = std::max(runs_.back().second, r.x1);
        else runs_.push_back({r.x0, r.x1});
      }
      for (int32_t y = top; y <= bottom; ++y)
        for (const auto& [a, b] : runs_) out.add_span(a, b, y);
    }
    top = bottom + 1;
    active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const Rect& r) { return r.y1 < top; }), active_.end());
    if (active_.empty() && next < rects_.size()) top = rects_[next].y0;
  }
}
