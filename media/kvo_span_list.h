// A region of a drawing surface as, per row, a sorted list of disjoint, non-touching spans.
// Draw areas clip with one; the map view builds them as dirty regions every frame. Nodes are
// pooled and recycled so that refilling a list allocates nothing once the pool is big enough.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/field_bytes.h"

// The largest column and row offsets a span table's entries use. The default, the most
// the record bytes can hold, is right for any table.
struct KVO_Span_Table_Extent {
  uint8_t right = 255;
  uint8_t bottom = 254;
};
// Found once from a table's records, so that tables away from the bounds skip the cutting.
KVO_Span_Table_Extent span_table_extent(const uint8_t* table);

// One span of one row: next and previous in the row, start and end x (inclusive).
struct KVO_Span_Node {
  KVO_Span_Node* next;
  KVO_Span_Node* previous;
  int32_t start;
  int32_t end;
};

class KVO_Span_List {
 public:
  KVO_Span_List(int32_t width, int32_t rows);
  ~KVO_Span_List();
  KVO_Span_List(const KVO_Span_List&) = delete;
  KVO_Span_List& operator=(const KVO_Span_List&) = delete;

  void reset();
  void set_bounds(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  void add_span(int32_t x0, int32_t x1, int32_t row);
  void remove_span(int32_t x0, int32_t x1, int32_t row);

  // The frame header is a 32-byte shape frame header; its outline table offset counts from
  // shape_data. Each row's covered columns are added widened to whole 4-pixel groups.
  void add_shape_frame(const uint8_t* shape_data, const uint8_t* frame_header, int32_t x,
                       int32_t y, bool mirrored);
  void add_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // Records of 3 unsigned bytes (row, start, end offsets) ended by a row offset of 255.
  void add_span_table(const uint8_t* table, int32_t x, int32_t y) { add_span_table(table, x, y, {}); }
  // The same with the table's extent known (span_table_extent of this table).
  void add_span_table(const uint8_t* table, int32_t x, int32_t y, KVO_Span_Table_Extent extent);
  void remove_span_table(const uint8_t* table, int32_t x, int32_t y);
  void set_union(const KVO_Span_List& a, const KVO_Span_List& b);
  // Moves the region by (-dx, -dy), as a scroll moves what the screen shows: row r takes
  // row r + dy, each span moves dx to the left; what leaves the bounds is dropped.
  void shift(int32_t dx, int32_t dy);

  // The renderer walks rows from these tables directly (forward from the first node,
  // mirrored from the last).
  KVO_Span_Node* const* first_nodes() const { return first_.data(); }
  KVO_Span_Node* const* last_nodes() const { return last_.data(); }
  KVO_Span_Node* first_node(int32_t row) const { return first_[row]; }
  KVO_Span_Node* last_node(int32_t row) const { return last_[row]; }
  int32_t leftmost(int32_t row) const { return leftmost_[row]; }
  int32_t rightmost(int32_t row) const { return rightmost_[row]; }
  int32_t span_count(int32_t row) const { return count_[row]; }
  // No row outside touched_first_row() .. touched_last_row() holds a span (empty: first > last).
  int32_t touched_first_row() const { return touched_first_; }
  int32_t touched_last_row() const { return touched_last_; }

  int32_t rows() const { return rows_; }
  int32_t width() const { return width_; }
  int32_t bound_x0() const { return bx0_; }
  int32_t bound_y0() const { return by0_; }
  int32_t bound_x1() const { return bx1_; }
  int32_t bound_y1() const { return by1_; }

  // Pool figures, for tests and statistics.
  int32_t total_nodes() const { return total_nodes_; }
  int32_t free_nodes() const { return free_nodes_; }
  int32_t block_count() const { return static_cast<int32_t>(blocks_.size()); }

 private:
  // Most nodes come off the free list or the current block; the rest (a new block) from
  // allocate_slow.
  KVO_Span_Node* allocate_node() {
    KVO_Span_Node* node;
    if (free_list_) {
      node = free_list_;
      free_list_ = node->next;
    } else if (bump_ != bump_end_) {
      node = bump_++;
    } else {
      return allocate_slow();
    }
    --free_nodes_;
    node->next = nullptr;
    node->previous = nullptr;
    return node;
  }
  KVO_Span_Node* allocate_slow();
  struct Edit;
  // Adds [a, b] (a <= b, inside the bounds) to a row within the bounds.
  static void insert(Edit& e, int32_t a, int32_t b, int32_t row);
  void free_node(KVO_Span_Node* node);
  void add_block(int32_t nodes);
  void clear_row(int32_t row);
  // Takes a node out of its row and gives it back to the pool.
  void unlink_node(KVO_Span_Node* n, int32_t row);
  // Sets a row's leftmost and rightmost from its nodes; false when the row is empty.
  bool refresh_row_ends(int32_t row);
  void add_widened(int32_t s, int32_t e, int32_t row) { add_span(s & ~3, e | 3, row); }

  // Node pool.
  std::vector<std::unique_ptr<KVO_Span_Node[]>> blocks_;
  std::vector<int32_t> block_sizes_;
  KVO_Span_Node* free_list_ = nullptr;
  int32_t current_block_ = -1;
  // The untaken nodes of the current block.
  KVO_Span_Node* bump_ = nullptr;
  KVO_Span_Node* bump_end_ = nullptr;
  int32_t total_nodes_ = 0;
  int32_t free_nodes_ = 0;
  int32_t nodes_per_block_ = 0;

  // Per-row entries.
  std::vector<KVO_Span_Node*> first_;
  std::vector<KVO_Span_Node*> last_;
  std::vector<int32_t> leftmost_;
  std::vector<int32_t> rightmost_;
  std::vector<int32_t> count_;

  int32_t rows_ = 0;
  int32_t width_ = 0;
  // The rows that held a node since the last reset.
  int32_t touched_first_ = 0, touched_last_ = -1;
  int32_t bx0_ = 0, bx1_ = 0, by0_ = 0, by1_ = 0;
};

// The walk of a span line: calls run(start, end, row) for each horizontal run of the line
// from (x0, y0) to (x1, y1), start <= end. Shared by the span list and the draw area's lines.
template <class Run>
void span_line_walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Run&& run) {
  if (x0 == x1) {
    if (y0 > y1) std::swap(y0, y1);
    for (int32_t y = y0; y <= y1; ++y) run(x0, x0, y);
    return;
  }
  if (y0 == y1) {
    if (x0 > x1) std::swap(x0, x1);
    run(x0, x1, y0);
    return;
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int32_t dx = x1 - x0 + 1;
  const int32_t dy = (y1 > y0 ? y1 - y0 : y0 - y1) + 1;
  const int32_t step = y1 > y0 ? 1 : -1;
  int32_t sum = 0;
  int32_t x = x0, y = y0;
  if (dx < dy) {
    for (;;) {
      run(x, x, y);
      if (y == y1) break;
      sum += dx;
      if (sum >= dy) {
        ++x;
        sum -= dy;
      }
      y += step;
    }
  } else {
    int32_t run_start = x0;
    for (; x < x1; ++x) {
      sum += dy;
      if (sum >= dx) {
        run(run_start, x, y);
        run_start = x + 1;
        sum -= dx;
        y += step;
      }
    }
    run(run_start, x1, y);
  }
}

// The covered columns of each row of a shape frame drawn with its top-left corner at (x, y):
// calls run(first, last, row) from the frame's outline table (its offset counts from
// shape_data), skipping rows without pixels.
template <class Run>
void shape_frame_row_spans(const uint8_t* shape_data, const uint8_t* frame_header, int32_t x, int32_t y,
                           bool mirrored, Run&& run) {
  const uint8_t* outline = shape_data + static_cast<uint32_t>(load_le_i32(frame_header + 4));
  const int32_t width = load_le_i32(frame_header + 16);
  const int32_t height = load_le_i32(frame_header + 20);
  for (int32_t i = 0; i < height; ++i) {
    const int32_t left = load_le_i16(outline + 4 * i);
    const int32_t right = load_le_i16(outline + 4 * i + 2);
    if (left < 0) continue;
    if (mirrored)
      run(x + right, x + width - 1 - left, y + i);
    else
      run(x + left, x + width - 1 - right, y + i);
  }
}
