// What a map-view frame changes: the draw lists matched record by record, the terrain brought
// back where only ground records changed, and the changed spans copied to the screen.
//
// The screen and the terrain buffer hold, after every frame, what a full redraw gives. A frame
// therefore touches only the pixels that can differ from the last one: the dirty rectangles
// (tiles that look different, the strips a scroll uncovered), the pixels of every ground
// record that has no equal in the other frame (old and new place), and those of every such
// record above the ground.
#include <algorithm>
#include <climits>
#include <cstring>

#include "media/kvo_draw_area.h"
#include "media/kvo_span_list.h"
#include "media/span_renderer.h"
#include "view/view.h"

namespace {

// Marks the records of one row bucket that the other frame holds unchanged and in the same
// order: each current record looks for an equal previous one past the last match, so two
// records that swapped their drawing order do not both match.
void match_bucket(KVO_Draw_Record* current, KVO_Draw_Record* previous) {
  for (KVO_Draw_Record* p = previous; p; p = p->next_in_row) p->spare_match = 0;
  KVO_Draw_Record* cursor = previous;
  for (KVO_Draw_Record* r = current; r; r = r->next_in_row) {
    r->spare_match = 0;
    for (KVO_Draw_Record* p = cursor; p; p = p->next_in_row)
      // Most records differ already in their frame or place: those are told apart here,
      // without the call and the block compare.
      if (r->frame == p->frame && r->x == p->x && r->y == p->y && r->same_as(*p)) {
        p->spare_match = r->spare_match = 1;
        cursor = p->next_in_row;
        break;
      }
  }
}

// Drops empty rectangles and puts two together wherever their bounding box holds no more
// pixels than the two do: a tile is then drawn once for both. Inside any rectangle the
// terrain is drawn whole, so a larger one still gives what a full redraw gives.
void merge_rects(std::vector<view::Rect>& rects) {
  auto area = [](const view::Rect& r) { return int64_t(r.x1 - r.x0 + 1) * int64_t(r.y1 - r.y0 + 1); };
  auto drop = [&](size_t i) {
    rects[i] = rects.back();
    rects.pop_back();
  };
  for (size_t i = 0; i < rects.size();)
    if (rects[i].x0 > rects[i].x1 || rects[i].y0 > rects[i].y1) drop(i);
    else ++i;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const view::Rect& a = rects[i];
        const view::Rect& b = rects[j];
        const view::Rect u{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
        if (area(u) > area(a) + area(b)) continue;
        rects[i] = u;
        drop(j);
        merged = true;
        --j;
      }
  }
}

// Adds the spans of `from` inside the rectangle to `to`.
void add_spans_inside(KVO_Span_List& to, const KVO_Span_List& from, const view::Rect& r) {
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (const KVO_Span_Node* n = from.first_node(y); n && n->start <= r.x1; n = n->next)
      if (n->end >= r.x0) to.add_span(std::max(n->start, r.x0), std::min(n->end, r.x1), y);
}

// Inside the rectangle `to` becomes what `from` holds there.
void replace_spans(KVO_Span_List& to, const KVO_Span_List& from, const view::Rect& r) {
  for (int32_t y = r.y0; y <= r.y1; ++y) to.remove_span(r.x0, r.x1, y);
  add_spans_inside(to, from, r);
}

// Copies a rectangle (inside both) between two rings of one size and origin.
void copy_rect(const View_Terrain_Buffer& from, View_Terrain_Buffer& to, const view::Rect& r) {
  uint8_t* const* src = from.rows();
  uint8_t* const* dst = to.rows();
  for (int32_t y = r.y0; y <= r.y1; ++y) std::memcpy(dst[y] + r.x0, src[y] + r.x0, size_t(r.x1 - r.x0 + 1));
}

// The smallest rectangle holding every pixel a record draws.
view::Rect record_bounds(const KVO_Draw_Record& r) {
  if (r.kind == 0) {
    if (!r.frame) return {0, 0, -1, -1};
    return {r.x, r.y, r.x + load_le_i32(r.frame + 16) - 1, r.y + load_le_i32(r.frame + 20) - 1};
  }
  struct Bounds {
    view::Rect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    void add_span(int32_t a, int32_t c, int32_t row) {
      b = {std::min({b.x0, a, c}), std::min(b.y0, row), std::max({b.x1, a, c}), std::max(b.y1, row)};
    }
    void add_shape_frame(const uint8_t*, const uint8_t*, int32_t, int32_t, bool) {}
  } bounds;
  KVO_Draw_List::add_record_spans(r, bounds);
  return bounds.b;
}

}  // namespace

void view::match_records(bool was_valid) {
  matched_ = false;
  unmatched_above_.clear();
  unmatched_ground_.clear();
  changed_boxes_.clear();
  box_ids_.clear();
  if (!was_valid || !previous_list) return;
  matched_ = true;
  auto area = [](const Rect& r) { return int64_t(r.x1 - r.x0 + 1) * int64_t(r.y1 - r.y0 + 1); };
  // One matching for every layer: a record can only equal one of its own layer.
  for (int32_t row = current_list->first_row(); row <= current_list->last_row(); ++row) {
    KVO_Draw_Record* now = current_list->row_head(row);
    KVO_Draw_Record* before = previous_list->row_head(row);
    if (!now && !before) continue;
    match_bucket(now, before);
    const size_t from = changed_boxes_.size();
    auto changed = [&](const KVO_Draw_Record* r, bool old) {
      if (r->layer <= 5) {
        unmatched_ground_.push_back(r);
        return;
      }
      if (r->kind != 0) {
        unmatched_above_.push_back(r);
        return;
      }
      // A sprite that moved a little sorts in the same row: its old and new boxes become
      // one where that covers no more than the two.
      const Rect b = record_bounds(*r);
      if (old)
        for (size_t i = from; i < changed_boxes_.size(); ++i) {
          Rect& c = changed_boxes_[i];
          const Rect u{std::min(b.x0, c.x0), std::min(b.y0, c.y0), std::max(b.x1, c.x1), std::max(b.y1, c.y1)};
          if (box_ids_[i] == r->object_id && area(u) <= area(b) + area(c)) {
            c = u;
            return;
          }
        }
      changed_boxes_.push_back(b);
      box_ids_.push_back(r->object_id);
    };
    for (KVO_Draw_Record* r = now; r; r = r->next_in_row)
      if (!r->spare_match) changed(r, false);
    for (KVO_Draw_Record* p = before; p; p = p->next_in_row)
      if (!p->spare_match) changed(p, true);
  }
}

void view::prepare_dirty_terrain(bool full) {
  const int32_t w = get_width(), h = get_height();
  ground_rects_.clear();
  if (full) {
    dirty_rects.assign(1, Rect{0, 0, w - 1, h - 1});
    terrain_buffer.clear(0, 0, w - 1, h - 1);
    return;
  }
  for (Rect& r : dirty_rects) r = {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, w - 1), std::min(r.y1, h - 1)};
  merge_rects(dirty_rects);
  // Where a ground record changed, the terrain under it (old and new place) comes back bare
  // and every ground record is drawn on it again there. The rectangles are cleared after,
  // since their terrain is drawn again whole.
  for (const KVO_Draw_Record* r : unmatched_ground_) {
    Rect b = record_bounds(*r);
    b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w - 1), std::min(b.y1, h - 1)};
    ground_rects_.push_back(b);
  }
  merge_rects(ground_rects_);
  for (const Rect& r : ground_rects_) copy_rect(bare_terrain, terrain_buffer, r);
  for (const Rect& r : dirty_rects) terrain_buffer.clear(r.x0, r.y0, r.x1, r.y1);
}

void view::finish_dirty_terrain(bool full) {
  if (!full) {
    // The kept spans take what was drawn again; the frame's spans take the kept ones where
    // the bare terrain came back.
    for (const Rect& r : dirty_rects) {
      // Inside a strip the scroll uncovered the kept spans are empty (the shift dropped what
      // left the view), so the new ones are only added.
      const bool uncovered = std::any_of(scroll_strips_.begin(), scroll_strips_.end(), [&](const Rect& s) {
        return s.x0 <= r.x0 && r.x1 <= s.x1 && s.y0 <= r.y0 && r.y1 <= s.y1;
      });
      if (uncovered) {
        add_spans_inside(*kept_visible_, *visible_spans, r);
        add_spans_inside(*kept_fogged_, *fogged_spans, r);
      } else {
        replace_spans(*kept_visible_, *visible_spans, r);
        replace_spans(*kept_fogged_, *fogged_spans, r);
      }
    }
  }
  for (const Rect& r : dirty_rects) copy_rect(terrain_buffer, bare_terrain, r);
}

void view::draw_ground_records(bool full) {
  uint8_t* const* rows = terrain_buffer.rows();
  if (full || !matched_) {
    draw_records(0, 5, rows, *visible_spans, 0);
    draw_records(0, 5, rows, *fogged_spans, SPAN_FLAG_PATTERN);
    return;
  }
  // Inside the ground boxes the bare terrain came back: every ground record is drawn again
  // there, and nowhere else outside the rectangles drawn again (whose spans the frame's lists
  // hold). A changed record lies wholly inside the boxes, so it goes through the kept spans as
  // they stand; an unchanged one gets the kept spans only where its box meets them, which
  // costs far less than taking them over the whole boxes.
  if (!ground_rects_.empty())
    for (int layer = 0; layer <= 5; ++layer)
      for (const KVO_Draw_Record* r = current_list->layer_head(layer); r; r = r->next_in_layer) {
        if (!r->spare_match) continue;
        const Rect b = record_bounds(*r);
        for (const Rect& g : ground_rects_) {
          const Rect m{std::max(b.x0, g.x0), std::max(b.y0, g.y0), std::min(b.x1, g.x1), std::min(b.y1, g.y1)};
          if (m.x0 > m.x1 || m.y0 > m.y1) continue;
          add_spans_inside(*visible_spans, *kept_visible_, m);
          add_spans_inside(*fogged_spans, *kept_fogged_, m);
        }
      }
  draw_records(0, 5, rows, *visible_spans, 0, kept_visible_.get());
  draw_records(0, 5, rows, *fogged_spans, SPAN_FLAG_PATTERN, kept_fogged_.get());
}

void view::compose_frame(int32_t screen_x, int32_t screen_y, bool everything) {
  const int32_t w = get_width(), h = get_height();
  KVO_Span_List& dirty = *dirty_spans;
  dirty.reset();
  dirty.set_bounds(0, 0, w - 1, h - 1);
  if (everything) {
    for (int32_t r = 0; r < h; ++r) dirty.add_span(0, w - 1, r);
  } else {
    // Rectangles: the tiles drawn again, the ground brought back, and the boxes of the
    // sprites above the ground that have no equal in the other frame (matched before the
    // terrain was drawn). Other changed records above the ground mark their own pixels.
    View_Dirty_Rects& region = dirty_region_;
    region.reset(w, h);
    for (const Rect& r : dirty_rects) region.add(r.x0, r.y0, r.x1, r.y1);
    for (const Rect& r : ground_rects_) region.add(r.x0, r.y0, r.x1, r.y1);
    View_Dirty_Groups& groups = dirty_groups_;
    groups.reset(w, h);
    for (const Rect& b : changed_boxes_) region.add(b.x0, b.y0, b.x1, b.y1);
    for (const KVO_Draw_Record* r : unmatched_above_) KVO_Draw_List::add_record_spans(*r, groups);
    // Walking many short spans in every row of every record drawn costs more than copying
    // and drawing over the narrow gaps between them.
    groups.to_spans(dirty, 128);
    region.to_spans(dirty, 128);
  }
  // The terrain buffer to the screen through the dirty spans, then what stands above it.
  KVO_Draw_Area* area = target_area_;
  if (area && area->rows && area->lock("view::draw_view", 1)) {
    area_rows_.resize(size_t(h));
    const int32_t rows_avail = std::min(h, area->height - screen_y);
    for (int32_t r = 0; r < h; ++r)
      area_rows_[size_t(r)] = r < rows_avail ? area->rows[screen_y + r] + screen_x : nullptr;
    uint8_t* const* src = terrain_buffer.rows();
    const int32_t cols = std::min(w, area->width - screen_x);
    const int32_t r1 = std::min(rows_avail - 1, dirty.touched_last_row());
    for (int32_t r = std::max(dirty.touched_first_row(), 0); r <= r1; ++r)
      for (const KVO_Span_Node* n = dirty.first_node(r); n; n = n->next) {
        const int32_t a = std::max(n->start, 0), b = std::min(n->end, cols - 1);
        if (a <= b) std::memcpy(area_rows_[size_t(r)] + a, src[r] + a, size_t(b - a + 1));
      }
    if (rows_avail == h && cols == w && dirty.touched_first_row() <= dirty.touched_last_row())
      draw_records(6, KVO_Draw_List::MAX_LAYER, area_rows_.data(), dirty, 0);
    area->unlock("view::draw_view");
  }
  std::swap(previous_list, current_list);
}
