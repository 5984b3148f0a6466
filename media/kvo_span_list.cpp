// Span lists: pooled nodes and the merge rules that keep every row sorted and disjoint.
#include "media/kvo_span_list.h"

#include <algorithm>

#include "app/core/field_bytes.h"

KVO_Span_List::KVO_Span_List(int32_t width, int32_t rows) {
  // One node per started 32 pixels of each row: 640 by 480 gives 20 * 480 = 9600. The raw
  // arguments are used, before the minimum of 16 is applied below.
  const int32_t first_block = rows > 0 && width > 0 ? rows * ((width + 31) / 32) : 0;
  // A list made with no rows would otherwise get empty further blocks and never a node.
  nodes_per_block_ = std::max(16 * rows, 16);
  rows_ = std::max(rows, 16);
  width_ = std::max(width, 16);
  if (first_block > 0) {
    add_block(first_block);
    current_block_ = 0;
    bump_ = blocks_[0].get();
    bump_end_ = bump_ + first_block;
  }
  first_.assign(rows_, nullptr);
  last_.assign(rows_, nullptr);
  leftmost_.assign(rows_, 0);
  rightmost_.assign(rows_, 0);
  count_.assign(rows_, 0);
  bx0_ = 0;
  by0_ = 0;
  // The bounds are inclusive on all four sides, as are the spans' own start and end.
  bx1_ = width_ - 1;
  by1_ = rows_ - 1;
}

KVO_Span_List::~KVO_Span_List() = default;

void KVO_Span_List::add_block(int32_t nodes) {
  blocks_.push_back(std::make_unique<KVO_Span_Node[]>(nodes));
  block_sizes_.push_back(nodes);
  total_nodes_ += nodes;
  // free_nodes_ counts the untouched nodes of the blocks together with those on the free list.
  free_nodes_ += nodes;
}

KVO_Span_Node* KVO_Span_List::allocate_slow() {
  // The current block is used up: the next one, or a new one when every node is taken.
  if (current_block_ + 1 < block_count() && free_nodes_ > 0) {
    // Blocks after the current one are left over from before a reset, which keeps them all and
    // starts again at block 0. They are used up before more memory is taken.
    ++current_block_;
  } else {
    add_block(nodes_per_block_);
    current_block_ = block_count() - 1;
  }
  bump_ = blocks_[size_t(current_block_)].get();
  bump_end_ = bump_ + block_sizes_[size_t(current_block_)];
  --free_nodes_;
  KVO_Span_Node* node = bump_++;
  // A block used before a reset still holds old links, so they are cleared here.
  node->next = nullptr;
  node->previous = nullptr;
  return node;
}

void KVO_Span_List::free_node(KVO_Span_Node* node) {
  // The free list reuses next, so a caller walking a row must read next before freeing the node.
  node->next = free_list_;
  node->previous = nullptr;
  free_list_ = node;
  ++free_nodes_;
}

void KVO_Span_List::reset() {
  // All nodes are handed out afresh from block 0. Keeping the free list as well would give the
  // same node out twice.
  free_list_ = nullptr;
  current_block_ = blocks_.empty() ? -1 : 0;
  bump_ = blocks_.empty() ? nullptr : blocks_[0].get();
  bump_end_ = blocks_.empty() ? nullptr : bump_ + block_sizes_[0];
  free_nodes_ = total_nodes_;
  // Rows outside the range that ever held a node are empty already.
  if (touched_first_ <= touched_last_) {
    const size_t a = size_t(touched_first_), n = size_t(touched_last_ - touched_first_ + 1);
    std::fill_n(first_.begin() + a, n, nullptr);
    std::fill_n(last_.begin() + a, n, nullptr);
    std::fill_n(leftmost_.begin() + a, n, 0);
    std::fill_n(rightmost_.begin() + a, n, 0);
    std::fill_n(count_.begin() + a, n, 0);
  }
  // First above last means that no row is touched; the min and max in insert then work without a
  // special case.
  touched_first_ = rows_;
  touched_last_ = -1;
}

void KVO_Span_List::set_bounds(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (y0 < 0) y0 = 0;
  // A rectangle wholly outside the list leaves the old bounds in force rather than making them
  // empty: on a width of 640, columns 700..800 change nothing. Spans already stored are not cut to
  // new bounds.
  if (y1 < 0 || y0 >= rows_ || x1 < 0) return;
  if (x0 < 0) x0 = 0;
  if (x0 < width_) {
    bx0_ = x0;
    by0_ = y0;
    bx1_ = std::min(x1, width_ - 1);
    by1_ = std::min(y1, rows_ - 1);
  }
}

void KVO_Span_List::unlink_node(KVO_Span_Node* n, int32_t row) {
  if (n->previous) n->previous->next = n->next; else first_[row] = n->next;
  if (n->next) n->next->previous = n->previous; else last_[row] = n->previous;
  // Both neighbours are joined before this, because freeing overwrites the links. leftmost_ and
  // rightmost_ are not updated here, so callers run refresh_row_ends afterwards.
  free_node(n);
  --count_[row];
}

bool KVO_Span_List::refresh_row_ends(int32_t row) {
  if (!first_[row]) {
    leftmost_[row] = rightmost_[row] = 0;
    return false;
  }
  leftmost_[row] = first_[row]->start;
  rightmost_[row] = last_[row]->end;
  return true;
}

void KVO_Span_List::clear_row(int32_t row) {
  for (KVO_Span_Node* n = first_[row]; n;) {
    KVO_Span_Node* next = n->next;
    free_node(n);
    n = next;
  }
  first_[row] = last_[row] = nullptr;
  leftmost_[row] = rightmost_[row] = 0;
  count_[row] = 0;
}

// The list's state while spans go in, held in locals: stores to the nodes and the row
// tables could otherwise alias the members, which would then be read again after each one.
struct KVO_Span_List::Edit {
  KVO_Span_List& list;
  // These point into the list's row tables, so row changes take effect at once; the tables must
  // not be resized while an Edit is in use.
  KVO_Span_Node** first;
  KVO_Span_Node** last;
  int32_t* left;
  int32_t* right;
  int32_t* count;
  KVO_Span_Node* free_list;
  KVO_Span_Node* bump;
  KVO_Span_Node* bump_end;
  int32_t free_nodes, touched_first, touched_last;

  explicit Edit(KVO_Span_List& l)
      : list(l), first(l.first_.data()), last(l.last_.data()), left(l.leftmost_.data()),
        right(l.rightmost_.data()), count(l.count_.data()), free_list(l.free_list_), bump(l.bump_),
        bump_end(l.bump_end_), free_nodes(l.free_nodes_), touched_first(l.touched_first_),
        touched_last(l.touched_last_) {}
  // Writes back the pool state and the touched range. Until it runs, the members are out of date,
  // so no other method that allocates or frees nodes may run on the list.
  void done() {
    list.free_list_ = free_list;
    list.bump_ = bump;
    list.bump_end_ = bump_end;
    list.free_nodes_ = free_nodes;
    list.touched_first_ = touched_first;
    list.touched_last_ = touched_last;
  }
  KVO_Span_Node* take() {
    KVO_Span_Node* node;
    if (free_list) {
      node = free_list;
      free_list = node->next;
    } else if (bump != bump_end) {
      node = bump++;
    } else {
      // allocate_slow works on the members, so the locals are stored first and read again
      // afterwards. It has already lowered free_nodes_, which is why this branch returns before
      // the decrement below.
      done();
      node = list.allocate_slow();
      free_list = list.free_list_, bump = list.bump_, bump_end = list.bump_end_, free_nodes = list.free_nodes_;
      return node;
    }
    --free_nodes;
    node->next = nullptr;
    node->previous = nullptr;
    return node;
  }
  void give(KVO_Span_Node* node) {
    node->next = free_list;
    node->previous = nullptr;
    free_list = node;
    ++free_nodes;
  }
};

// Expects a <= b, both already cut to the bounds, and a valid row. Besides being sorted, the spans
// of a row keep at least one free pixel between them: 10..20 and 21..30 are stored as 10..30. The
// cases run from an empty row through inside, right end and left end to wholly left, and each
// keeps left, right and count in step with the nodes.
[[gnu::always_inline]] inline void KVO_Span_List::insert(Edit& e, int32_t a, int32_t b, int32_t row) {
  KVO_Span_Node*& first = e.first[row];
  KVO_Span_Node*& last = e.last[row];
  int32_t& left = e.left[row];
  int32_t& right = e.right[row];
  int32_t& count = e.count[row];

  // Absorbs the nodes after `keep` that start at or before b + 1; keep's end becomes the
  // larger of b and the ends it took.
  auto absorb_following = [&](KVO_Span_Node* keep) {
    int32_t end = std::max(keep->end, b);
    KVO_Span_Node* n = keep->next;
    while (n && n->start <= b + 1) {
      KVO_Span_Node* next = n->next;
      // A node that ends at or past b is the last one that can be taken, as its successor starts
      // at least two pixels after its end. Adding 18..26 to 10..20, 25..30, 40..50 takes 25..30
      // and stops, leaving 10..30 and 40..50.
      const bool reaches = n->end >= b;
      end = std::max(end, n->end);
      e.give(n);
      --count;
      n = next;
      if (reaches) break;
    }
    keep->next = n;
    if (n) {
      n->previous = keep;
    } else {
      // Everything after keep was taken, so it is now the last node and the row's right end may
      // have moved.
      last = keep;
      right = end;
    }
    keep->end = end;
  };

  if (!first) {  // empty row
    e.touched_first = std::min(e.touched_first, row);
    e.touched_last = std::max(e.touched_last, row);
    KVO_Span_Node* n = e.take();
    n->start = a;
    n->end = b;
    first = last = n;
    left = a;
    right = b;
    count = 1;
    return;
  }
  if (a > left && b < right) {  // inside the row's extent
    // The scan stops at the first node that a overlaps or touches. It cannot run off the row,
    // because the last node ends at right, which is beyond b.
    KVO_Span_Node* n = first;
    while (n->end < a - 1) n = n->next;
    // Not even touching, so the span gets its own node: 25..30 goes between 10..20 and 40..50.
    if (b + 1 < n->start) {
      KVO_Span_Node* m = e.take();
      m->start = a;
      m->end = b;
      m->next = n;
      m->previous = n->previous;
      n->previous->next = m;  // n is not first: a > leftmost puts a node before it
      n->previous = m;
      ++count;
      return;
    }
    // Moving the start left cannot meet the previous node, which the scan found to end before a -
    // 1.
    if (a < n->start) n->start = a;
    if (n->end >= b) return;
    absorb_following(n);
    return;
  }
  if (a > left) {  // reaches the right end
    if (a <= right + 1) {
      right = b;
      // Drops nodes from the right while the one before still reaches a. Adding 35..70 to 10..20,
      // 30..40, 50..60 frees 50..60 and leaves 30..40 as last, which then grows to 30..70. If the
      // previous node falls short, last takes a as its start and the loop ends.
      while (a < last->start) {
        KVO_Span_Node* prev = last->previous;
        if (prev->end >= a - 1) {
          e.give(last);
          --count;
          prev->next = nullptr;
          last = prev;
        } else {
          last->start = a;
        }
      }
      last->end = b;
    } else {
      KVO_Span_Node* m = e.take();
      m->start = a;
      m->end = b;
      m->previous = last;
      last->next = m;
      last = m;
      right = b;
      ++count;
    }
    return;
  }
  // Touching counts here too: 5..9 joins a row that starts at 10.
  if (b >= left - 1) {  // reaches the left end
    if (b < right) {
      left = a;
      first->start = a;
      if (first->end < b) absorb_following(first);
    } else {
      // The span covers the whole row, so the first node is kept for it and the others are freed.
      for (KVO_Span_Node* n = first->next; n;) {
        KVO_Span_Node* next = n->next;
        e.give(n);
        n = next;
      }
      first->next = nullptr;
      first->start = a;
      first->end = b;
      last = first;
      left = a;
      right = b;
      count = 1;
    }
    return;
  }
  // wholly left of the row
  KVO_Span_Node* m = e.take();
  m->start = a;
  m->end = b;
  m->next = first;
  first->previous = m;
  first = m;
  left = a;
  // last and right stay as they are, since the row already had nodes to the right.
  ++count;
}

void KVO_Span_List::add_span(int32_t a, int32_t b, int32_t row) {
  if (row < by0_ || row > by1_) return;
  if (a > b) std::swap(a, b);
  if (b < bx0_ || a > bx1_) return;
  Edit e(*this);
  insert(e, std::max(a, bx0_), std::min(b, bx1_), row);
  e.done();
}

void KVO_Span_List::remove_span(int32_t x0, int32_t x1, int32_t row) {
  if (row < by0_ || row > by1_) return;
  if (x0 > x1) std::swap(x0, x1);
  if (x1 < bx0_ || x0 > bx1_) return;
  x0 = std::max(x0, bx0_);
  x1 = std::min(x1, bx1_);
  if (!first_[row]) return;
  if (x1 < leftmost_[row] || x0 > rightmost_[row]) return;
  // Besides saving the walk, this frees all of the row's nodes in one go when the cut covers its
  // whole extent.
  if (x0 <= leftmost_[row] && x1 >= rightmost_[row]) {
    clear_row(row);
    return;
  }
  KVO_Span_Node* n = first_[row];
  while (n && n->end < x0) n = n->next;
  while (n && n->start <= x1) {
    KVO_Span_Node* next = n->next;
    if (n->start < x0 && n->end > x1) {  // strictly inside one node: split it
      // Taking 20..30 out of 10..50 leaves 10..19 in n and puts 31..50 in the new node. Since
      // spans are disjoint, no other node can be affected and the loop ends.
      KVO_Span_Node* m = allocate_node();
      m->start = x1 + 1;
      m->end = n->end;
      m->next = n->next;
      m->previous = n;
      if (n->next) n->next->previous = m; else last_[row] = m;
      n->next = m;
      n->end = x0 - 1;
      ++count_[row];
      break;
    }
    if (n->start < x0) {
      n->end = x0 - 1;
    } else if (n->end > x1) {
      n->start = x1 + 1;
    } else {
      unlink_node(n, row);
    }
    n = next;
  }
  // Cuts and unlinked nodes can change either end of the row, so both are taken again from the
  // nodes.
  refresh_row_ends(row);
}

void KVO_Span_List::add_shape_frame(const uint8_t* shape_data, const uint8_t* frame_header,
                                    int32_t x, int32_t y, bool mirrored) {
  shape_frame_row_spans(shape_data, frame_header, x, y, mirrored, [this](int32_t a, int32_t b, int32_t row) {
    if (row >= by0_ && row <= by1_) add_widened(a, b, row);
  });
}

void KVO_Span_List::add_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  span_line_walk(x0, y0, x1, y1, [this](int32_t s, int32_t e, int32_t row) {
    add_widened(s, e, row);
  });
}

// Entries are three bytes, a row and two columns in either order, and a row byte of 255 ends the
// table. The entries 2, 5, 9 and 3, 12, 4 give right 12 and bottom 3; a table with no entries
// gives 0 and 0.
KVO_Span_Table_Extent span_table_extent(const uint8_t* table) {
  KVO_Span_Table_Extent e{0, 0};
  for (const uint8_t* r = table; r[0] != 255; r += 3) {
    e.right = std::max({e.right, r[1], r[2]});
    e.bottom = std::max(e.bottom, r[0]);
  }
  return e;
}

void KVO_Span_List::add_span_table(const uint8_t* table, int32_t x, int32_t y, KVO_Span_Table_Extent extent) {
  // The tables give each tile's region, so this runs for every row of every tile drawn: the
  // insertion is inlined here rather than called per row.
  Edit e(*this);
  const int32_t x0 = bx0_, x1 = bx1_, y0 = by0_, y1 = by1_;
  // The extent must be that of this very table, as span_table_extent gives it. With one too small,
  // the loop below would pass insert uncut columns and rows beyond the row tables.
  if (x >= x0 && x + extent.right <= x1 && y >= y0 && y + extent.bottom <= y1) {
    // Every entry (bytes from the table's corner) lies inside the bounds: nothing to cut.
    for (const uint8_t* r = table; r[0] != 255; r += 3) {
      int32_t a = x + r[1], b = x + r[2];
      if (a > b) std::swap(a, b);
      insert(e, a, b, y + r[0]);
    }
    e.done();
    return;
  }
  for (const uint8_t* r = table; r[0] != 255; r += 3) {
    const int32_t row = y + r[0];
    if (row < y0 || row > y1) continue;
    int32_t a = x + r[1], b = x + r[2];
    if (a > b) std::swap(a, b);
    if (b < x0 || a > x1) continue;
    insert(e, std::max(a, x0), std::min(b, x1), row);
  }
  e.done();
}

void KVO_Span_List::remove_span_table(const uint8_t* table, int32_t x, int32_t y) {
  for (const uint8_t* r = table; r[0] != 255; r += 3)
    remove_span(x + r[1], x + r[2], y + r[0]);
}

void KVO_Span_List::set_union(const KVO_Span_List& a, const KVO_Span_List& b) {
  // Runs before the size check, so lists of different sizes leave this one empty. It also means
  // that neither a nor b may be this list, whose spans are gone by the time they are read.
  reset();
  if (a.rows_ != rows_ || b.rows_ != rows_ || a.width_ != width_ || b.width_ != width_) return;
  for (int32_t row = 0; row < rows_; ++row) {
    for (const KVO_Span_Node* n = a.first_[row]; n; n = n->next) add_widened(n->start, n->end, row);
    for (const KVO_Span_Node* n = b.first_[row]; n; n = n->next) add_widened(n->start, n->end, row);
  }
}

// Positive values move the content left and up: with dx 20 and dy 3, a span starting at 100 in row
// 10 ends up starting at 80 in row 7.
void KVO_Span_List::shift(int32_t dx, int32_t dy) {
  if (touched_first_ > touched_last_) return;
  if (dy >= rows_ || -dy >= rows_) {
    for (int32_t row = touched_first_; row <= touched_last_; ++row) clear_row(row);
    touched_first_ = rows_;
    touched_last_ = -1;
    return;
  }
  // Rows that leave give their nodes back; the rest turn round with the row tables.
  for (int32_t row = touched_first_; row <= touched_last_; ++row)
    if (row - dy < 0 || row - dy >= rows_) clear_row(row);
  // Turning wraps rows round to the other end, which is why the leaving rows were emptied first.
  // With 16 rows and dy 3, row 3 becomes row 0, and the emptied rows 0..2 become 13..15.
  auto turn = [&](auto& v) {
    if (dy > 0) std::rotate(v.begin(), v.begin() + dy, v.end());
    else if (dy < 0) std::rotate(v.begin(), v.end() + dy, v.end());
  };
  // All five tables must turn alike, or a row's cached ends and count would belong to other nodes.
  turn(first_), turn(last_), turn(leftmost_), turn(rightmost_), turn(count_);
  const int32_t top = std::max(touched_first_ - dy, 0), bottom = std::min(touched_last_ - dy, rows_ - 1);
  touched_first_ = rows_;
  touched_last_ = -1;
  for (int32_t row = top; row <= bottom; ++row) {
    if (!first_[row]) continue;
    if (row < by0_ || row > by1_) {
      clear_row(row);
      continue;
    }
    if (dx != 0) {
      for (KVO_Span_Node* n = first_[row]; n;) {
        KVO_Span_Node* next = n->next;
        // With bounds up to 639 and dx -20, 600..639 becomes 620..639. A node at 630..639 would
        // get start 650 and end 639, and is removed.
        n->start = std::max(n->start - dx, bx0_);
        n->end = std::min(n->end - dx, bx1_);
        if (n->start > n->end) {
          unlink_node(n, row);
        }
        n = next;
      }
      // A row emptied by the cutting stays out of the new touched range.
      if (!refresh_row_ends(row)) continue;
    }
    touched_first_ = std::min(touched_first_, row);
    // Rows are visited in rising order, so the latest one is also the highest.
    touched_last_ = row;
  }
}
