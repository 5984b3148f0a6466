// The draw list: everything a map-view frame draws above the terrain (sprites, particles,
// markers, boxes, lines), as pooled 80-byte records sorted into screen-row buckets and
// layers 0 to 40. Comparing a frame's list with the previous one tells which screen spans
// changed; the records of the last drawn frame also answer picking.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "media/kvo_span_list.h"

class KVO_Shape;

struct KVO_Draw_Record {
  KVO_Draw_Record* next_in_row = nullptr;
  KVO_Draw_Record* next_in_layer = nullptr;
  int32_t object_id = -1;
  // From here on the fields take part in the frame comparison.
  const uint8_t* frame = nullptr;        // the shape's 32-byte frame header; null for primitives
  int32_t layer = 0;
  int32_t x = 0, y = 0;                  // top-left of the frame in view pixels
  uint32_t flags = 0;                    // shapes: draw flags; primitives: the colour
  const uint8_t* shape_data = nullptr;
  const uint8_t* table = nullptr;
  int32_t player_color = 0;
  uint8_t kind = 0;                      // 0 shape, 1-9 primitives, 255 matched
  uint8_t point_count = 0;
  uint16_t spare = 0;
  std::array<int16_t, 8> p{};            // shapes: box, hot spot x, y, 0, 0
  std::array<int16_t, 8> more{};         // kinds 6 to 8: further points
  int32_t outline_color = 0, flash_color = 0;
  KVO_Shape* mask_shape = nullptr;
  int32_t mask_frame = 0;
  KVO_Shape* shape = nullptr;            // for pixel tests (not compared)
  int32_t shape_frame = 0;
  uint8_t spare_match = 0;               // the frame comparison's mark (not compared)

  // Compared fields equal. Inline, as matching a frame compares every record kept.
  bool same_as(const KVO_Draw_Record& o) const;
};

inline bool KVO_Draw_Record::same_as(const KVO_Draw_Record& o) const {
  // Frame pointer through occlusion mask shape is one block with no padding: it compares as
  // 8-byte words. Most records compared differ in their frame, layer or x, the first two
  // words, so those decide alone; the rest fold together with no branch per word.
  constexpr size_t from = offsetof(KVO_Draw_Record, frame), to = offsetof(KVO_Draw_Record, mask_frame);
  static_assert((to - from) % 8 == 0 && to - from >= 16);
  const char* a = reinterpret_cast<const char*>(this) + from;
  const char* b = reinterpret_cast<const char*>(&o) + from;
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  if ((word(a) ^ word(b)) | (word(a + 8) ^ word(b + 8))) return false;
  // The mask frame compares by its low 16 bits only.
  uint64_t differ = uint64_t(uint32_t(mask_frame ^ o.mask_frame) & 0xFFFF);
  for (size_t i = 16; i < to - from; i += 8) differ |= word(a + i) ^ word(b + i);
  return differ == 0;
}

// What drawing the records needs and what records are counted against (set by the view).
struct KVO_Draw_List_Globals {
  uint8_t outline_request = 0;
  int32_t outline_color = 0;
  uint8_t occluder_request = 0;
  const int16_t* pending_box = nullptr;  // left, top, right, bottom around the hot spot
  bool walking = false;
  uint32_t explored_mask = 0;
  uint32_t current_tile_set = 0;         // the visibility set of the tile being walked
  // The world's damage flash time of an object (0 none); null: no flashes.
  int32_t (*flash_time)(int32_t object_id) = nullptr;
  // Things recorded where the viewing player has not explored (the synchronisation check
  // reads both counters).
  uint32_t unseen_objects = 0;
  uint32_t unseen_terrain = 0;
};
KVO_Draw_List_Globals& draw_list_globals();

class KVO_Draw_List {
 public:
  static constexpr int32_t MAX_LAYER = 40;
  static constexpr int32_t RECORD_SIZE = 80;

  KVO_Draw_List(int32_t first_block, int32_t per_block, int32_t record_size, int32_t first_row, int32_t last_row,
                int32_t last_layer);
  ~KVO_Draw_List();
  KVO_Draw_List(const KVO_Draw_List&) = delete;
  KVO_Draw_List& operator=(const KVO_Draw_List&) = delete;

  void set_clip(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void set_layer_window(int32_t first, int32_t last);
  int32_t window_first() const { return first_accepted_; }
  int32_t window_last() const { return last_accepted_; }

  KVO_Draw_Record* add_shape(const uint8_t* shape_data, const uint8_t* frame_header, int32_t row, int32_t x,
                             int32_t y, uint32_t flags, const uint8_t* table, int32_t player_color, int32_t layer,
                             int32_t object_id, KVO_Shape* mask_shape, int32_t mask_frame,
                             KVO_Shape* shape = nullptr, int32_t shape_frame = 0);
  // A shape frame recorded as the objects record themselves (the frame is also the record's
  // occlusion mask and pixel test): add_shape reached in one call from the shape's drawing.
  static void record_shape(KVO_Draw_List* list, const uint8_t* shape_data, const uint8_t* frame_header, int32_t row,
                           int32_t left, int32_t top, uint32_t flags, const uint8_t* table, int32_t color,
                           int32_t layer, int32_t object_id, KVO_Shape* shape, int32_t frame);
  KVO_Draw_Record* add_primitive(int32_t kind, int32_t row, int32_t p0, int32_t p1, int32_t p2, int32_t p3,
                                 int32_t p4, int32_t p5, int32_t p6, int32_t p7, int32_t layer, int32_t color,
                                 int32_t object_id);
  const KVO_Draw_Record* find_record(int32_t object_id, int32_t first_layer, int32_t last_layer, int32_t kind) const;
  void shift(int32_t dx, int32_t dy);
  void reset();
  // Builds the layer lists from the row buckets (layer by layer, row by row, bucket order).
  void make_layer_lists();

  const KVO_Draw_Record* layer_head(int32_t layer) const {
    return layer >= 0 && layer <= last_layer_ ? layer_heads_[size_t(layer)] : nullptr;
  }
  KVO_Draw_Record* row_head(int32_t row) const {
    return row >= first_row_ && row <= last_row_ ? rows_[size_t(row - first_row_)] : nullptr;
  }
  int32_t first_row() const { return first_row_; }
  int32_t last_row() const { return last_row_; }
  int32_t record_count() const { return total_ - free_; }
  int32_t total_records() const { return total_; }
  int32_t block_count() const { return static_cast<int32_t>(blocks_.size()); }
  const std::vector<KVO_Draw_Record*>& occludables() const { return occludable_; }
  uint32_t reset_count() const { return resets_; }

  // The screen spans a record covers (shapes: frame rows widened to 4-pixel groups;
  // primitives by kind); matched records (kind 255) add none. Spans is a span list or
  // anything with its add_span and add_shape_frame.
  template <class Spans>
  static void add_record_spans(const KVO_Draw_Record& r, Spans& spans);

 private:
  // add_shape's body, kept inline in both of its callers.
  KVO_Draw_Record* record_frame(const uint8_t* shape_data, const uint8_t* frame_header, int32_t row, int32_t x,
                                int32_t y, uint32_t flags, const uint8_t* table, int32_t player_color, int32_t layer,
                                int32_t object_id, KVO_Shape* mask_shape, int32_t mask_frame, KVO_Shape* shape,
                                int32_t shape_frame);
  KVO_Draw_Record* new_record();
  KVO_Draw_Record* claim_record();   // the next free record as it was left
  void add_block(int32_t records);

  std::vector<std::unique_ptr<KVO_Draw_Record[]>> blocks_;
  std::vector<int32_t> block_sizes_;
  int32_t per_block_ = 0;
  int32_t total_ = 0, free_ = 0;
  int32_t cursor_block_ = 0, cursor_index_ = 0;
  uint32_t resets_ = 0;
  int32_t clip_left_ = 0, clip_right_ = -1, clip_top_ = 0, clip_bottom_ = -1;
  int32_t last_layer_ = MAX_LAYER;
  int32_t first_accepted_ = 0, last_accepted_ = MAX_LAYER;
  int32_t first_row_ = 0, last_row_ = 0;
  std::vector<KVO_Draw_Record*> rows_;
  std::vector<KVO_Draw_Record*> row_tails_;
  std::vector<KVO_Draw_Record*> layer_heads_, layer_tails_;
  std::vector<KVO_Draw_Record*> occludable_;
};

template <class Spans>
void KVO_Draw_List::add_record_spans(const KVO_Draw_Record& r, Spans& s) {
  auto rows = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int32_t y = y0; y <= y1; ++y) s.add_span(x0 & ~3, x1 | 3, y);
  };
  auto line = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    span_line_walk(x0, y0, x1, y1, [&](int32_t a, int32_t b, int32_t y) { s.add_span(a & ~3, b | 3, y); });
  };
  const auto& p = r.p;
  switch (r.kind) {
    case 0:
      if (r.frame && r.shape_data) s.add_shape_frame(r.shape_data, r.frame, r.x, r.y, (r.flags & 2) != 0);
      break;
    case 1:
      for (int i = 0; i < 4; ++i)
        line(p[size_t(2 * i)], p[size_t(2 * i + 1)], p[size_t((2 * i + 2) % 8)], p[size_t((2 * i + 3) % 8)]);
      break;
    case 2:
    case 3:
    case 9:
      rows(p[0], p[1], p[2], p[3]);
      break;
    case 4:
      rows(p[0], p[1], p[2], p[1]);
      rows(p[0], p[3], p[2], p[3]);
      rows(p[0], p[1], p[0], p[3]);
      rows(p[2], p[1], p[2], p[3]);
      break;
    case 5:
      line(p[0], p[1], p[2], p[3]);
      break;
    case 6: {
      std::array<int16_t, 16> pts{};
      std::copy(p.begin(), p.end(), pts.begin());
      std::copy(r.more.begin(), r.more.end(), pts.begin() + 8);
      for (int i = 0; i < 8; ++i)
        line(pts[size_t(2 * i)], pts[size_t(2 * i + 1)], pts[size_t((2 * i + 2) % 16)], pts[size_t((2 * i + 3) % 16)]);
      break;
    }
    case 7:
    case 8: {
      const int n = std::min<int>(r.point_count, 7);
      for (int i = 0; i < n; ++i) line(p[size_t(i)], r.more[size_t(i)], p[size_t(i + 1)], r.more[size_t(i + 1)]);
      if (r.kind == 8) line(p[size_t(n)], r.more[size_t(n)], p[0], r.more[0]);
      break;
    }
    default:
      break;
  }
}
