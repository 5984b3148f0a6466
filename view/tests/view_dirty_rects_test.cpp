// The dirty region's rectangles swept into spans, against a per-pixel model: each rectangle's
// pixels widened to whole 4-pixel groups and cut to the region, then in each row every gap of
// at most the asked width between two covered runs filled in.
#include "view/view_dirty_rects.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "media/kvo_span_list.h"
#include "testing/span_rows.h"

namespace {

struct Model {
  int width, rows;
  std::vector<uint8_t> covered;
  Model(int w, int h) : width(w), rows(h), covered(size_t(w) * size_t(h), 0) {}
  void add(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = std::max(y0, 0); y <= std::min(y1, rows - 1); ++y)
      for (int x = x0 & ~3; x <= (x1 | 3); ++x)
        if (x >= 0 && x < width) covered[size_t(y) * size_t(width) + size_t(x)] = 1;
  }
  Spans row(int y, int gap) const {
    Spans out;
    for (int x = 0; x < width; ++x) {
      if (!covered[size_t(y) * size_t(width) + size_t(x)]) continue;
      if (!out.empty() && x - out.back().second - 1 <= gap) out.back().second = x;
      else out.push_back({x, x});
    }
    return out;
  }
};

TEST(View_Dirty_Rects, sweep_into_the_spans_a_per_pixel_model_gives) {
  std::mt19937 rng(2027);
  // Widths across and off whole groups; few rectangles, many, nested, touching, off the edges.
  for (int width : {1024, 801, 300, 97})
    for (int round = 0; round < 12; ++round) {
      const int rows = 30 + round * 7;
      View_Dirty_Rects region;
      region.reset(width, rows);
      Model model(width, rows);
      const int count = round == 0 ? 0 : round == 1 ? 1 : int(rng() % 60);
      for (int i = 0; i < count; ++i) {
        const int x0 = int(rng() % unsigned(width + 60)) - 30, y0 = int(rng() % unsigned(rows + 20)) - 10;
        int x1 = x0 + int(rng() % (rng() % 5 == 0 ? unsigned(width) : 40u)), y1 = y0 + int(rng() % 25);
        if (i % 9 == 4) x1 = x0 - 5, y1 = y0;              // given right to left
        if (i % 11 == 7) x1 = x0 - 50, y1 = y0 - 3;        // both corners swapped
        region.add(x0, y0, x1, y1);
        model.add(x0, y0, x1, y1);
      }
      for (int gap : {0, 5, 128}) {
        KVO_Span_List got(width, rows);
        got.set_bounds(0, 0, width - 1, rows - 1);
        region.to_spans(got, gap);
        for (int y = 0; y < rows; ++y)
          ASSERT_EQ(row_spans(got, y), model.row(y, gap))
              << width << " wide, round " << round << ", gap " << gap << ", row " << y;
      }
      // A reset empties the region.
      region.reset(width, rows);
      EXPECT_TRUE(region.empty());
      KVO_Span_List none(width, rows);
      none.set_bounds(0, 0, width - 1, rows - 1);
      region.to_spans(none, 128);
      for (int y = 0; y < rows; ++y) ASSERT_TRUE(row_spans(none, y).empty()) << "row " << y;
    }
}

}  // namespace
