// The dirty region's group bitmap against a span list given the same widened spans: the
// list it gives must be node for node the one adding them all would have built, with the
// gaps it is asked to close filled in.
#include "view/view_dirty_groups.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "testing/span_rows.h"

namespace {

Spans close_gaps(const Spans& spans, int gap) {
  Spans out;
  for (auto s : spans)
    if (!out.empty() && s.first - out.back().second - 1 <= gap) out.back().second = s.second;
    else out.push_back(s);
  return out;
}

TEST(View_Dirty_Groups, give_the_list_that_adding_the_widened_spans_builds) {
  std::mt19937 rng(77);
  // Widths across the 256-pixel words, one not a multiple of 4; reused with fewer rows to
  // check that a reset empties what was marked.
  for (int width : {1024, 801, 300, 256, 1280})
    for (int rows : {40, 23}) {
      View_Dirty_Groups groups;
      KVO_Span_List want(width, rows), got(width, rows);
      for (int round = 0; round < 6; ++round) {
        groups.reset(width, rows);
        want.reset();
        want.set_bounds(0, 0, width - 1, rows - 1);
        got.reset();
        got.set_bounds(0, 0, width - 1, rows - 1);
        const int spans = round == 0 ? 0 : int(rng() % 400);
        for (int i = 0; i < spans; ++i) {
          const int row = int(rng() % unsigned(rows + 4)) - 2;
          const int a = int(rng() % unsigned(width + 80)) - 40;
          const int b = a + (rng() % 4 == 0 ? int(rng() % unsigned(width)) : int(rng() % 20));
          groups.add_span(i % 2 ? a : b, i % 2 ? b : a, row);
          want.add_span(a & ~3, b | 3, row);
        }
        if (round == 5)   // a whole row, as a full redraw gives
          for (int row = 0; row < rows; ++row) groups.add_span(0, width - 1, row), want.add_span(0, width - 1, row);
        const int gap = round % 2 ? 0 : 128;
        groups.to_spans(got, gap);
        for (int row = 0; row < rows; ++row) {
          ASSERT_EQ(row_spans(got, row), close_gaps(row_spans(want, row), gap))
              << width << " wide, round " << round << ", row " << row;
          for (int x = 0; x < width; x += 3) {
            bool in = false;
            for (auto [s, e] : row_spans(want, row)) in = in || (x >= s && x <= e);
            ASSERT_EQ(groups.marked(x, row), in) << x << ", " << row;
          }
        }
      }
    }
}

// A shape frame's rows, marked at once, against the span list adding them: frames cut by
// every edge of the region, mirrored or not, with empty rows.
TEST(View_Dirty_Groups, mark_a_shape_frames_rows_as_the_span_list_adds_them) {
  constexpr int W = 300, ROWS = 60, FW = 45, FH = 30;
  std::mt19937 rng(5);
  std::vector<uint8_t> data(32 + 4 * FH);
  uint8_t* header = data.data();
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) data[at + size_t(k)] = uint8_t(v >> (8 * k));
  };
  put32(4, 32);
  put32(16, FW);
  put32(20, FH);
  for (int i = 0; i < FH; ++i) {
    const bool empty = i % 7 == 3;
    const uint16_t left = empty ? 0x8000 : uint16_t(rng() % 20), right = empty ? 0 : uint16_t(rng() % 20);
    data[32 + 4 * size_t(i)] = uint8_t(left), data[33 + 4 * size_t(i)] = uint8_t(left >> 8);
    data[34 + 4 * size_t(i)] = uint8_t(right), data[35 + 4 * size_t(i)] = uint8_t(right >> 8);
  }
  const std::pair<int, int> places[] = {{-20, -12}, {100, -FH}, {3, 0},  {W - 20, 20},
                                        {-FW, 10},  {140, 45},  {50, ROWS}, {-3, ROWS - 1}};
  for (auto [x, y] : places)
    for (bool mirrored : {false, true}) {
      View_Dirty_Groups groups;
      groups.reset(W, ROWS);
      KVO_Span_List want(W, ROWS), got(W, ROWS);
      want.set_bounds(0, 0, W - 1, ROWS - 1);
      got.set_bounds(0, 0, W - 1, ROWS - 1);
      groups.add_shape_frame(data.data(), header, x, y, mirrored);
      want.add_shape_frame(data.data(), header, x, y, mirrored);
      groups.to_spans(got, 0);
      for (int row = 0; row < ROWS; ++row)
        ASSERT_EQ(row_spans(got, row), row_spans(want, row)) << x << ", " << y << (mirrored ? " mirrored" : "") << ", row " << row;
      // What was marked is emptied by the next reset, rows cut off at the edges included.
      groups.reset(W, ROWS);
      KVO_Span_List none(W, ROWS);
      none.set_bounds(0, 0, W - 1, ROWS - 1);
      groups.to_spans(none, 0);
      for (int row = 0; row < ROWS; ++row) ASSERT_TRUE(row_spans(none, row).empty()) << "row " << row;
    }
}

}  // namespace
