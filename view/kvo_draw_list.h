// The draw list: everything a map-view frame draws above the terrain (sprites, particles,
// markers, boxes, lines), as pooled 80-byte records sorted into screen-row buckets and
// layers 0 to 40. Comparing a frame's list with the previous one tells which screen spans
// changed; the records of the last drawn frame also answer picking.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class KVO_Shape;
class KVO_Span_List;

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

  bool same_as(const KVO_Draw_Record& o) const;
};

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
  // primitives by kind); matched records (kind 255) add none.
  static void add_record_spans(const KVO_Draw_Record& r, KVO_Span_List& spans);

 private:
  KVO_Draw_Record* new_record();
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
