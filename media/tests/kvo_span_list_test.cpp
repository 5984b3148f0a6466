// Span lists against a plain per-pixel model of each row, plus the merge and split cases.
#include "media/kvo_span_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testing/span_rows.h"

namespace {

// Checks every invariant the renderer relies on: order, gaps, links, per-row figures, pool.
void check_invariants(const KVO_Span_List& list) {
  int used = 0;
  for (int row = 0; row < list.rows(); ++row) {
    const KVO_Span_Node* prev = nullptr;
    int count = 0;
    for (const KVO_Span_Node* n = list.first_node(row); n; n = n->next) {
      ASSERT_LE(n->start, n->end) << "row " << row;
      ASSERT_EQ(n->previous, prev) << "row " << row;
      if (prev) {
        ASSERT_GT(n->start, prev->end + 1) << "row " << row;
      }
      ASSERT_GE(n->start, list.bound_x0());
      ASSERT_LE(n->end, list.bound_x1());
      prev = n;
      ++count;
    }
    ASSERT_EQ(list.last_node(row), prev) << "row " << row;
    ASSERT_EQ(list.span_count(row), count) << "row " << row;
    // A reset clears only the touched rows.
    if (row < list.touched_first_row() || row > list.touched_last_row()) {
      ASSERT_EQ(count, 0) << "row " << row << " holds spans outside the touched rows";
    }
    if (prev) {
      ASSERT_EQ(list.leftmost(row), list.first_node(row)->start);
      ASSERT_EQ(list.rightmost(row), prev->end);
    }
    used += count;
  }
  ASSERT_EQ(list.total_nodes() - list.free_nodes(), used);
}

struct Op {
  char kind;  // 'a' add, 'r' remove
  int x0, x1;
};

struct Merge_Case {
  const char* name;
  std::vector<Op> ops;
  Spans expect;
};

class Span_Merge : public ::testing::TestWithParam<Merge_Case> {};

TEST_P(Span_Merge, gives_the_expected_row) {
  KVO_Span_List list(200, 4);
  for (const Op& op : GetParam().ops) {
    if (op.kind == 'a') {
      list.add_span(op.x0, op.x1, 1);
    } else {
      list.remove_span(op.x0, op.x1, 1);
    }
    check_invariants(list);
  }
  EXPECT_EQ(row_spans(list, 1), GetParam().expect);
  EXPECT_TRUE(row_spans(list, 0).empty());
  EXPECT_TRUE(row_spans(list, 2).empty());
}

const Merge_Case merge_cases[] = {
    {"touching_merges", {{'a', 10, 19}, {'a', 20, 29}}, {{10, 29}}},
    {"gap_of_one_keeps_two", {{'a', 10, 19}, {'a', 21, 29}}, {{10, 19}, {21, 29}}},
    {"reversed_ends", {{'a', 19, 10}}, {{10, 19}}},
    {"empty_row", {{'a', 5, 5}}, {{5, 5}}},
    // inside the extent
    {"inside_insert", {{'a', 0, 5}, {'a', 50, 60}, {'a', 20, 30}}, {{0, 5}, {20, 30}, {50, 60}}},
    {"inside_extend_left", {{'a', 0, 5}, {'a', 20, 30}, {'a', 50, 60}, {'a', 15, 25}},
     {{0, 5}, {15, 30}, {50, 60}}},
    {"inside_contained", {{'a', 0, 5}, {'a', 20, 30}, {'a', 50, 60}, {'a', 22, 28}},
     {{0, 5}, {20, 30}, {50, 60}}},
    {"inside_absorbs_gaps",
     {{'a', 0, 5}, {'a', 10, 12}, {'a', 15, 17}, {'a', 20, 22}, {'a', 50, 60}, {'a', 8, 30}},
     {{0, 5}, {8, 30}, {50, 60}}},
    {"inside_absorbs_to_node_end",
     {{'a', 0, 5}, {'a', 10, 12}, {'a', 15, 40}, {'a', 50, 60}, {'a', 11, 20}},
     {{0, 5}, {10, 40}, {50, 60}}},
    {"inside_touching_both", {{'a', 0, 5}, {'a', 12, 20}, {'a', 6, 11}}, {{0, 20}}},
    {"inside_absorbs_last", {{'a', 0, 5}, {'a', 10, 12}, {'a', 14, 20}, {'a', 11, 19}},
     {{0, 5}, {10, 20}}},
    // reaching the right end
    {"append", {{'a', 0, 5}, {'a', 10, 12}}, {{0, 5}, {10, 12}}},
    {"extend_last", {{'a', 0, 5}, {'a', 10, 12}, {'a', 11, 30}}, {{0, 5}, {10, 30}}},
    {"extend_last_left", {{'a', 0, 5}, {'a', 10, 12}, {'a', 8, 30}}, {{0, 5}, {8, 30}}},
    {"right_swallows_several",
     {{'a', 0, 5}, {'a', 10, 12}, {'a', 15, 17}, {'a', 20, 22}, {'a', 7, 40}}, {{0, 5}, {7, 40}}},
    {"right_merges_into_prev", {{'a', 0, 5}, {'a', 10, 12}, {'a', 20, 22}, {'a', 6, 40}}, {{0, 40}}},
    {"append_touching", {{'a', 0, 5}, {'a', 6, 9}}, {{0, 9}}},
    // reaching the left end
    {"prepend", {{'a', 10, 12}, {'a', 0, 5}}, {{0, 5}, {10, 12}}},
    {"prepend_touching", {{'a', 10, 12}, {'a', 0, 9}}, {{0, 12}}},
    {"left_absorbs", {{'a', 10, 12}, {'a', 15, 17}, {'a', 30, 40}, {'a', 0, 16}}, {{0, 17}, {30, 40}}},
    {"left_absorbs_up_to_gap", {{'a', 10, 12}, {'a', 15, 17}, {'a', 30, 40}, {'a', 0, 20}},
     {{0, 20}, {30, 40}}},
    {"left_inside_first", {{'a', 10, 20}, {'a', 30, 40}, {'a', 5, 15}}, {{5, 20}, {30, 40}}},
    {"left_collapses_row", {{'a', 10, 12}, {'a', 15, 17}, {'a', 30, 40}, {'a', 0, 40}}, {{0, 40}}},
    {"left_collapses_beyond", {{'a', 10, 12}, {'a', 30, 40}, {'a', 10, 90}}, {{10, 90}}},
    {"left_same_start", {{'a', 10, 12}, {'a', 30, 40}, {'a', 10, 31}}, {{10, 40}}},
    // removal
    {"remove_split", {{'a', 10, 29}, {'r', 15, 16}}, {{10, 14}, {17, 29}}},
    {"remove_all", {{'a', 10, 29}, {'a', 40, 50}, {'r', 0, 60}}, {}},
    {"remove_exact_extent", {{'a', 10, 29}, {'a', 40, 50}, {'r', 10, 50}}, {}},
    {"remove_left_of_row", {{'a', 10, 29}, {'r', 0, 9}}, {{10, 29}}},
    {"remove_right_of_row", {{'a', 10, 29}, {'r', 30, 90}}, {{10, 29}}},
    {"remove_in_gap", {{'a', 10, 19}, {'a', 30, 39}, {'r', 21, 28}}, {{10, 19}, {30, 39}}},
    {"remove_overlaps",
     {{'a', 10, 19}, {'a', 25, 27}, {'a', 30, 39}, {'r', 15, 33}}, {{10, 14}, {34, 39}}},
    {"remove_first_whole", {{'a', 10, 19}, {'a', 30, 39}, {'r', 5, 25}}, {{30, 39}}},
    {"remove_last_whole", {{'a', 10, 19}, {'a', 30, 39}, {'r', 25, 45}}, {{10, 19}}},
    {"remove_reversed", {{'a', 10, 29}, {'r', 16, 15}}, {{10, 14}, {17, 29}}},
    {"remove_then_add", {{'a', 10, 29}, {'r', 15, 16}, {'a', 15, 15}}, {{10, 15}, {17, 29}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Span_Merge, ::testing::ValuesIn(merge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Span_List, bounds_cut_and_reject) {
  KVO_Span_List list(100, 20);
  list.set_bounds(10, 2, 50, 8);
  list.add_span(0, 5, 3);     // left of the columns
  list.add_span(60, 70, 3);   // right of them
  list.add_span(0, 100, 1);   // above the rows
  list.add_span(0, 100, 9);   // below them
  for (int r = 0; r < 20; ++r) EXPECT_TRUE(row_spans(list, r).empty()) << r;
  list.add_span(0, 100, 2);
  EXPECT_EQ(row_spans(list, 2), (Spans{{10, 50}}));
  list.remove_span(0, 12, 2);
  EXPECT_EQ(row_spans(list, 2), (Spans{{13, 50}}));
}

TEST(Span_List, set_bounds_rules) {
  KVO_Span_List list(100, 20);
  EXPECT_EQ(list.bound_x1(), 99);
  EXPECT_EQ(list.bound_y1(), 19);
  list.set_bounds(50, 30, -5, -3);  // corners swapped, y0 < 0, clamped to the list
  EXPECT_EQ(list.bound_x0(), 0);
  EXPECT_EQ(list.bound_y0(), 0);
  EXPECT_EQ(list.bound_x1(), 50);
  EXPECT_EQ(list.bound_y1(), 19);
  list.set_bounds(0, 25, 10, 30);  // y0 beyond the rows: unchanged
  EXPECT_EQ(list.bound_x1(), 50);
  list.set_bounds(-10, 0, -1, 5);  // x1 < 0: unchanged
  EXPECT_EQ(list.bound_y1(), 19);
  list.set_bounds(100, 0, 200, 5);  // x0 at the width: unchanged
  EXPECT_EQ(list.bound_x0(), 0);
  list.set_bounds(5, 1, 500, 500);
  EXPECT_EQ(list.bound_x0(), 5);
  EXPECT_EQ(list.bound_y0(), 1);
  EXPECT_EQ(list.bound_x1(), 99);
  EXPECT_EQ(list.bound_y1(), 19);
}

TEST(Span_List, small_sizes_are_raised_to_16) {
  KVO_Span_List list(3, 2);
  EXPECT_EQ(list.rows(), 16);
  EXPECT_EQ(list.width(), 16);
  list.add_span(0, 15, 15);
  EXPECT_EQ(row_spans(list, 15), (Spans{{0, 15}}));
  KVO_Span_List none(0, 0);
  none.add_span(1, 2, 3);  // no first block: a further block is made on demand
  EXPECT_EQ(row_spans(none, 3), (Spans{{1, 2}}));
}

TEST(Span_List, merging_returns_nodes_and_reset_reuses_them) {
  KVO_Span_List list(64, 16);  // first block: 16 x 2 nodes
  const int total = list.total_nodes();
  EXPECT_EQ(total, 32);
  for (int x = 0; x < 60; x += 4) list.add_span(x, x + 1, 0);
  EXPECT_EQ(list.span_count(0), 15);
  list.add_span(0, 63, 0);
  EXPECT_EQ(list.span_count(0), 1);
  EXPECT_EQ(list.free_nodes(), total - 1);
  // Filling past the first block adds one further block; after reset the same filling
  // allocates nothing more.
  for (int pass = 0; pass < 3; ++pass) {
    list.reset();
    EXPECT_EQ(list.free_nodes(), list.total_nodes());
    for (int r = 0; r < 16; ++r)
      for (int x = 0; x < 60; x += 4) list.add_span(x, x + 1, r);
    check_invariants(list);
    EXPECT_EQ(list.block_count(), 2 + (16 * 15 - 32 - 1) / 256) << pass;
  }
}

std::vector<uint8_t> frame_with_outline(int width, const std::vector<std::pair<int, int>>& rows) {
  // Shape data with one frame header at 32 and its outline table at 64.
  std::vector<uint8_t> data(64 + 4 * rows.size(), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(32 + 4, 64);
  put32(32 + 16, width);
  put32(32 + 20, static_cast<uint32_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    data[64 + 4 * i] = rows[i].first & 0xFF;
    data[64 + 4 * i + 1] = (rows[i].first >> 8) & 0xFF;
    data[64 + 4 * i + 2] = rows[i].second & 0xFF;
    data[64 + 4 * i + 3] = (rows[i].second >> 8) & 0xFF;
  }
  return data;
}

TEST(Span_List, shape_frame_widens_to_groups_also_for_negative_x) {
  KVO_Span_List list(100, 20);
  auto data = frame_with_outline(8, {{0, 0}});
  list.add_shape_frame(data.data(), data.data() + 32, -3, 0, false);
  EXPECT_EQ(row_spans(list, 0), (Spans{{0, 7}}));

  list.reset();
  list.set_bounds(-100, 0, 99, 19);  // x0 below 0 becomes 0 anyway
  EXPECT_EQ(list.bound_x0(), 0);
  // x = -7: (-7) & ~3 = -8, so the group starting at -8 is included, cut to 0.
  auto data2 = frame_with_outline(20, {{2, 3}, {0x8000, 0}, {5, 1}});
  list.add_shape_frame(data2.data(), data2.data() + 32, 21, 5, false);
  EXPECT_EQ(row_spans(list, 5), (Spans{{20, 39}}));  // 23 & ~3 = 20 .. 37 | 3 = 39
  EXPECT_TRUE(row_spans(list, 6).empty());           // empty row marker
  EXPECT_EQ(row_spans(list, 7), (Spans{{24, 39}}));  // 26 & ~3 .. 39 | 3
  list.reset();
  list.add_shape_frame(data2.data(), data2.data() + 32, 21, 5, true);
  EXPECT_EQ(row_spans(list, 5), (Spans{{24, 39}}));  // 24 .. 38 | 3
  EXPECT_EQ(row_spans(list, 7), (Spans{{20, 35}}));  // 22 & ~3 .. 35 | 3
  list.reset();
  list.add_shape_frame(data2.data(), data2.data() + 32, -30, 18, false);  // rows 18..20
  EXPECT_TRUE(row_spans(list, 18).empty());  // -28 & ~3 .. -10 | 3 = -9: left of the bounds
  EXPECT_TRUE(row_spans(list, 19).empty());
}

TEST(Span_List, negative_x_widening_rounds_down) {
  KVO_Span_List list(100, 20);
  // Spans at negative x widen toward minus infinity: -5 & ~3 = -8 and -5 | 3 = -5.
  auto data = frame_with_outline(6, {{0, 0}});
  list.add_shape_frame(data.data(), data.data() + 32, -9, 0, false);  // -9 .. -4
  EXPECT_EQ(row_spans(list, 0), (Spans{}));  // -12 .. -1
  list.add_shape_frame(data.data(), data.data() + 32, -5, 1, false);  // -5 .. 0
  EXPECT_EQ(row_spans(list, 1), (Spans{{0, 3}}));
}

TEST(Span_List, line_runs_are_widened) {
  KVO_Span_List list(100, 20);
  list.add_line(1, 1, 1, 3);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(row_spans(list, r), (Spans{{0, 3}})) << r;
  list.reset();
  list.add_line(2, 5, 30, 6);  // two runs
  EXPECT_EQ(row_spans(list, 5), (Spans{{0, 19}}));
  EXPECT_EQ(row_spans(list, 6), (Spans{{16, 31}}));
}

TEST(Span_List, line_walk_matches_the_rule) {
  struct Run { int s, e, y; };
  auto walk = [](int x0, int y0, int x1, int y1) {
    std::vector<Run> out;
    span_line_walk(x0, y0, x1, y1, [&](int s, int e, int y) { out.push_back({s, e, y}); });
    return out;
  };
  // Steep line: one pixel per row, x advancing when the sum reaches dy.
  auto steep = walk(0, 0, 1, 3);  // dx 2, dy 4
  ASSERT_EQ(steep.size(), 4u);
  EXPECT_EQ(steep[0].s, 0); EXPECT_EQ(steep[1].s, 0); EXPECT_EQ(steep[2].s, 1);
  EXPECT_EQ(steep[3].s, 1); EXPECT_EQ(steep[3].y, 3);
  // Flat line drawn right to left upwards: ordered so that x0 < x1, y steps -1.
  auto flat = walk(9, 0, 0, 1);  // becomes (0,1) -> (9,0), dx 10, dy 2
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[0].s, 0); EXPECT_EQ(flat[0].e, 4); EXPECT_EQ(flat[0].y, 1);
  EXPECT_EQ(flat[1].s, 5); EXPECT_EQ(flat[1].e, 9); EXPECT_EQ(flat[1].y, 0);
  // Every pixel of a line is covered exactly once and the runs are contiguous.
  auto diag = walk(0, 0, 6, 6);
  ASSERT_EQ(diag.size(), 7u);
  for (int i = 0; i < 7; ++i) { EXPECT_EQ(diag[i].s, i); EXPECT_EQ(diag[i].e, i); }
}

TEST(Span_List, span_tables) {
  KVO_Span_List list(100, 20);
  const uint8_t table[] = {0, 2, 5, 1, 0, 9, 1, 12, 14, 255};
  list.add_span_table(table, 10, 3);
  EXPECT_EQ(row_spans(list, 3), (Spans{{12, 15}}));
  EXPECT_EQ(row_spans(list, 4), (Spans{{10, 19}, {22, 24}}));
  list.add_span(0, 40, 3);
  const uint8_t hole[] = {0, 5, 6, 255};
  list.remove_span_table(hole, 10, 3);
  EXPECT_EQ(row_spans(list, 3), (Spans{{0, 14}, {17, 40}}));
}

TEST(Span_List, union_widens_and_needs_equal_sizes) {
  KVO_Span_List a(100, 20), b(100, 20), u(100, 20), other(90, 20);
  a.add_span(5, 6, 0);
  b.add_span(9, 9, 0);
  b.add_span(50, 50, 3);
  u.add_span(70, 80, 10);
  u.set_union(a, b);
  EXPECT_EQ(row_spans(u, 0), (Spans{{4, 11}}));
  EXPECT_EQ(row_spans(u, 3), (Spans{{48, 51}}));
  EXPECT_TRUE(row_spans(u, 10).empty());
  u.set_union(a, other);
  EXPECT_TRUE(row_spans(u, 0).empty());
}

// Random adds and removes against a per-pixel model, with the invariants checked every step.
TEST(Span_List, random_operations_match_a_pixel_model) {
  std::mt19937 gen(1234);
  for (int round = 0; round < 40; ++round) {
    const int width = 40 + round * 3;
    KVO_Span_List list(width, 16);
    const int bx0 = round % 5, bx1 = width - 1 - (round % 7);
    list.set_bounds(bx0, 0, bx1, 15);
    std::vector<std::vector<bool>> model(16, std::vector<bool>(width, false));
    for (int step = 0; step < 300; ++step) {
      const int row = gen() % 16;
      int x0 = static_cast<int>(gen() % (width + 20)) - 10;
      int len = gen() % 4 == 0 ? static_cast<int>(gen() % width) : static_cast<int>(gen() % 8);
      int x1 = x0 + len;
      if (gen() % 2) std::swap(x0, x1);
      const bool add = gen() % 3 != 0;
      if (add) list.add_span(x0, x1, row); else list.remove_span(x0, x1, row);
      const int lo = std::max(std::min(x0, x1), bx0), hi = std::min(std::max(x0, x1), bx1);
      for (int x = lo; x <= hi; ++x) model[row][x] = add;
      if (step % 97 == 0) { list.reset(); for (auto& r : model) r.assign(width, false); }
      check_invariants(list);
      std::vector<bool> got(width, false);
      for (auto [s, e] : row_spans(list, row))
        for (int x = s; x <= e; ++x) got[x] = true;
      ASSERT_EQ(got, model[row]) << "round " << round << " step " << step;
    }
  }
}

using Pixel_Model = std::vector<std::vector<bool>>;

// Sets or clears in the model the pixels a span table gives at (x, y), cut to the list's bounds.
void model_span_table(Pixel_Model& model, const std::vector<uint8_t>& table, int x, int y, const KVO_Span_List& list,
                      bool add) {
  for (size_t i = 0; table[i] != 255; i += 3) {
    const int row = y + table[i];
    if (row < list.bound_y0() || row > list.bound_y1()) continue;
    const int lo = std::max(x + std::min(table[i + 1], table[i + 2]), list.bound_x0());
    const int hi = std::min(x + std::max(table[i + 1], table[i + 2]), list.bound_x1());
    for (int px = lo; px <= hi; ++px) model[size_t(row)][size_t(px)] = add;
  }
}

// The first row whose spans differ from the model's pixels, or -1.
int first_row_off_the_model(const KVO_Span_List& list, const Pixel_Model& model) {
  for (size_t row = 0; row < model.size(); ++row) {
    std::vector<bool> got(model[row].size(), false);
    for (auto [a, b] : row_spans(list, int(row)))
      for (int px = a; px <= b; ++px) got[size_t(px)] = true;
    if (got != model[row]) return int(row);
  }
  return -1;
}

// Span tables as the terrain uses them, added and removed at random places, some reaching
// past the bounds, some with entries whose ends come in the wrong order: against the pixel
// model, on lists small enough that a table runs out of pooled nodes halfway.
TEST(Span_List, span_tables_match_a_pixel_model) {
  std::mt19937 gen(99);
  int grown = 0, inside = 0;
  for (int round = 0; round < 40; ++round) {
    // The last rounds' lists are wide and tall enough that a whole table fits inside them.
    const bool wide = round >= 30;
    const int width = wide ? 560 + round : 48 + round * 5, rows = wide ? 300 : 16 + round % 9;
    KVO_Span_List list(width, rows);
    std::vector<std::vector<bool>> model(size_t(rows), std::vector<bool>(size_t(width), false));
    for (int step = 0; step < 120; ++step) {
      if (step % 40 == 0) {
        // New bounds on an empty list: the invariants hold spans inside the bounds.
        list.reset();
        for (auto& r : model) r.assign(size_t(width), false);
        const int x0 = int(gen() % 6), y0 = int(gen() % 3);
        list.set_bounds(x0, y0, width - 1 - int(gen() % 6), rows - 1 - int(gen() % 3));
      }
      std::vector<uint8_t> table;
      const int entries = 1 + int(gen() % 30);
      for (int i = 0; i < entries; ++i) {
        const uint8_t row = uint8_t(gen() % uint32_t(rows + 4)), a = uint8_t(gen() % 60),
                      b = uint8_t(gen() % 4 == 0 ? gen() % 60 : a + gen() % 12);
        table.insert(table.end(), {row, a, b});
      }
      table.push_back(255);
      const int x = int(gen() % uint32_t(width + 20)) - 30, y = int(gen() % uint32_t(rows)) - 4;
      inside += x >= list.bound_x0() && x + 255 <= list.bound_x1() && y >= list.bound_y0() && y + 254 <= list.bound_y1();
      const bool add = gen() % 3 != 0;
      if (add) list.add_span_table(table.data(), x, y); else list.remove_span_table(table.data(), x, y);
      model_span_table(model, table, x, y, list, add);
      check_invariants(list);
      ASSERT_EQ(first_row_off_the_model(list, model), -1) << "round " << round << " step " << step;
    }
    grown += list.block_count() > 1;
  }
  EXPECT_GT(grown, 10) << "the tables should outgrow the first block of nodes";
  EXPECT_GT(inside, 50) << "some tables should lie wholly inside the bounds";
}

// A table's extent is its largest column and row offset, whichever end of an entry holds it;
// an empty table has none.
TEST(Span_List, span_table_extent_is_the_largest_offsets) {
  struct Case {
    std::vector<uint8_t> table;
    int right, bottom;
  };
  const Case cases[] = {
      {{255}, 0, 0},
      {{0, 0, 0, 255}, 0, 0},
      {{3, 5, 9, 1, 2, 4, 255}, 9, 3},
      {{0, 40, 7, 2, 1, 3, 255}, 40, 2},        // ends in the wrong order
      {{254, 255, 255, 0, 0, 1, 255}, 255, 254},  // the most the bytes hold
  };
  for (const Case& c : cases) {
    const KVO_Span_Table_Extent e = span_table_extent(c.table.data());
    EXPECT_EQ(e.right, c.right);
    EXPECT_EQ(e.bottom, c.bottom);
  }
  const KVO_Span_Table_Extent widest{};
  EXPECT_EQ(widest.right, 255);
  EXPECT_EQ(widest.bottom, 254);
}

// Tables added with their extent, placed so that they often end just inside, on or just past
// a bound: against the pixel model, so that a table cut too little or too much shows.
TEST(Span_List, span_tables_with_their_extent_match_a_pixel_model) {
  std::mt19937 gen(314);
  int fits = 0, crosses = 0;
  for (int round = 0; round < 30; ++round) {
    const int width = 120 + round * 7, rows = 60 + round % 11;
    KVO_Span_List list(width, rows);
    std::vector<std::vector<bool>> model(size_t(rows), std::vector<bool>(size_t(width), false));
    const int bx0 = int(gen() % 8), by0 = int(gen() % 5), bx1 = width - 1 - int(gen() % 8), by1 = rows - 1 - int(gen() % 5);
    list.set_bounds(bx0, by0, bx1, by1);
    for (int step = 0; step < 80; ++step) {
      std::vector<uint8_t> table;
      const int entries = 1 + int(gen() % 20);
      for (int i = 0; i < entries; ++i) {
        const uint8_t row = uint8_t(gen() % 30), a = uint8_t(gen() % 50),
                      b = uint8_t(gen() % 4 == 0 ? gen() % 50 : a + gen() % 10);
        table.insert(table.end(), {row, a, b});
      }
      table.push_back(255);
      const KVO_Span_Table_Extent ext = span_table_extent(table.data());
      // Near each bound, a pixel or two either side of it.
      const int jitter_x = int(gen() % 5) - 2, jitter_y = int(gen() % 5) - 2;
      int x = int(gen() % uint32_t(width)) - 10, y = int(gen() % uint32_t(rows)) - 5;
      switch (gen() % 5) {
        case 0: x = bx1 - ext.right + jitter_x; break;
        case 1: y = by1 - ext.bottom + jitter_y; break;
        case 2: x = bx0 + jitter_x; break;
        case 3: y = by0 + jitter_y; break;
        default: break;
      }
      const bool fit = x >= bx0 && x + ext.right <= bx1 && y >= by0 && y + ext.bottom <= by1;
      fits += fit;
      crosses += !fit;
      list.add_span_table(table.data(), x, y, ext);
      model_span_table(model, table, x, y, list, true);
      check_invariants(list);
      ASSERT_EQ(first_row_off_the_model(list, model), -1) << "round " << round << " step " << step;
      if (step % 20 == 19) {
        list.reset();
        for (auto& r : model) r.assign(size_t(width), false);
      }
    }
  }
  EXPECT_GT(fits, 300) << "many tables should fit inside the bounds";
  EXPECT_GT(crosses, 300) << "many tables should cross a bound";
}

// A shift moves every pixel by (-dx, -dy) and drops what leaves the bounds, by a model of
// pixels; a list shifted again and again keeps its invariants and its pool.
TEST(Span_List, shift_moves_the_region_as_a_scroll_does) {
  std::mt19937 gen(77);
  constexpr int W = 90, R = 40;
  for (int round = 0; round < 60; ++round) {
    KVO_Span_List list(W, R);
    const int bx0 = round % 3 == 0 ? 0 : int(gen() % 9), bx1 = W - 1 - (round % 2 ? int(gen() % 9) : 0);
    list.set_bounds(bx0, 0, bx1, R - 1);
    std::vector<std::vector<bool>> model(R, std::vector<bool>(W, false));
    for (int step = 0; step < 12; ++step) {
      for (int k = 0; k < 30; ++k) {
        const int row = int(gen() % R), x0 = int(gen() % W), x1 = std::min(W - 1, x0 + int(gen() % 20));
        const bool add = gen() % 4 != 0;
        add ? list.add_span(x0, x1, row) : list.remove_span(x0, x1, row);
        for (int x = std::max(x0, bx0); x <= std::min(x1, bx1); ++x) model[size_t(row)][size_t(x)] = add;
      }
      // Whole steps as the view takes them, now and then past the edge.
      const int dx = (int(gen() % 9) - 4) * (gen() % 6 == 0 ? 30 : 8), dy = (int(gen() % 9) - 4) * (gen() % 6 == 0 ? 12 : 3);
      list.shift(dx, dy);
      std::vector<std::vector<bool>> moved(R, std::vector<bool>(W, false));
      for (int row = 0; row < R; ++row)
        for (int x = bx0; x <= bx1; ++x) {
          const int sr = row + dy, sx = x + dx;
          moved[size_t(row)][size_t(x)] = sr >= 0 && sr < R && sx >= 0 && sx < W && model[size_t(sr)][size_t(sx)];
        }
      model = moved;
      check_invariants(list);
      for (int row = 0; row < R; ++row) {
        std::vector<bool> got(W, false);
        for (auto [s, e] : row_spans(list, row))
          for (int x = s; x <= e; ++x) got[size_t(x)] = true;
        ASSERT_EQ(got, model[size_t(row)]) << "round " << round << " step " << step << " row " << row << " after ("
                                           << dx << ", " << dy << ")";
      }
    }
  }
}

}  // namespace
