// The draw list's pool, buckets, layers, comparison and scroll shift.
#include "view/kvo_draw_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "app/core/field_bytes.h"
#include "media/kvo_span_list.h"

// Pools the records of a frame, files each by screen row and then threads the same records by
// layer. The clip and layer window must be set before recording, because they decide what is let
// in. make_layer_lists has to follow the recording and precede find_record or layer_head, which
// read its chains. The state returned here is shared by every list, and recording reads its
// requests and counts into it. reset hands the whole pool back at once, so record pointers kept
// across it go stale.
KVO_Draw_List_Globals& draw_list_globals() {
  static KVO_Draw_List_Globals g;
  return g;
}

// The compared fields, frame pointer through occlusion mask shape, lie back to back with no
// padding between them, so they compare as one block (same_as, in the header).
static_assert(std::is_standard_layout_v<KVO_Draw_Record>);
#define SIZE_OF(field) sizeof(KVO_Draw_Record::field)
// The sum equals the distance only when there is no padding. A field added between these two must
// join the sum and keep the block a multiple of 8 bytes, which same_as asserts.
static_assert(offsetof(KVO_Draw_Record, mask_frame) - offsetof(KVO_Draw_Record, frame) ==
              SIZE_OF(frame) + SIZE_OF(layer) + SIZE_OF(x) + SIZE_OF(y) + SIZE_OF(flags) + SIZE_OF(shape_data) +
                  SIZE_OF(table) + SIZE_OF(player_color) + SIZE_OF(kind) + SIZE_OF(point_count) + SIZE_OF(spare) +
                  SIZE_OF(p) + SIZE_OF(more) + SIZE_OF(outline_color) + SIZE_OF(flash_color) + SIZE_OF(mask_shape));
#undef SIZE_OF

// The third argument, the record size, is ignored. Both row limits are inclusive and the first may
// be negative: rows -2 to 5 make 8 buckets, and row -2 uses bucket 0. A last row below the first
// still leaves one bucket.
KVO_Draw_List::KVO_Draw_List(int32_t first_block, int32_t per_block, int32_t, int32_t first_row, int32_t last_row,
                             int32_t last_layer)
    : per_block_(std::max(per_block, 1)),
      last_layer_(std::clamp(last_layer, 0, MAX_LAYER)),
      first_row_(first_row),
      last_row_(std::max(first_row, last_row)) {
  // The member starts at MAX_LAYER. Left there, a list with fewer layers would accept higher ones,
  // and make_layer_lists would clamp them into its last layer.
  last_accepted_ = last_layer_;
  rows_.assign(size_t(last_row_ - first_row_ + 1), nullptr);
  row_tails_.assign(rows_.size(), nullptr);
  layer_heads_.assign(size_t(last_layer_ + 1), nullptr);
  layer_tails_.assign(size_t(last_layer_ + 1), nullptr);
  occludable_.reserve(100);
  add_block(std::max(first_block, 1));
}

KVO_Draw_List::~KVO_Draw_List() = default;

// Each block is its own allocation, so growing blocks_ moves no record and the pointers in the
// chains stay valid.
void KVO_Draw_List::add_block(int32_t records) {
  blocks_.push_back(std::make_unique<KVO_Draw_Record[]>(size_t(records)));
  block_sizes_.push_back(records);
  total_ += records;
  free_ += records;
}

// For primitives, which set just some of the fields; record_frame claims directly and writes every
// field itself.
KVO_Draw_Record* KVO_Draw_List::new_record() {
  KVO_Draw_Record* r = claim_record();
  new (r) KVO_Draw_Record();   // every field zero, so unused fields compare equal; built in place
  return r;
}

// The cursor moves through the blocks in order. With blocks of 2 and 3 records, the third claim
// finds index 2 used up in block 0 and takes record 0 of block 1. Past the last block a new one is
// appended, exactly where the cursor already points.
KVO_Draw_Record* KVO_Draw_List::claim_record() {
  while (cursor_block_ < int32_t(blocks_.size()) && cursor_index_ >= block_sizes_[size_t(cursor_block_)]) {
    ++cursor_block_;
    cursor_index_ = 0;
  }
  if (cursor_block_ >= int32_t(blocks_.size())) {
    add_block(per_block_);
    cursor_index_ = 0;
  }
  KVO_Draw_Record* r = &blocks_[size_t(cursor_block_)][size_t(cursor_index_++)];
  --free_;
  return r;
}

// Frees no memory: the blocks stay, and old contents remain in the records until they are claimed
// again.
void KVO_Draw_List::reset() {
  std::fill(rows_.begin(), rows_.end(), nullptr);
  std::fill(row_tails_.begin(), row_tails_.end(), nullptr);
  std::fill(layer_heads_.begin(), layer_heads_.end(), nullptr);
  std::fill(layer_tails_.begin(), layer_tails_.end(), nullptr);
  free_ = total_;
  cursor_block_ = cursor_index_ = 0;
  occludable_.clear();
  ++resets_;
}

// The edges are inclusive and apply to shapes; add_primitive does not test them.
void KVO_Draw_List::set_clip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  clip_left_ = left;
  clip_top_ = top;
  clip_right_ = right;
  clip_bottom_ = bottom;
}

// A window wholly above the list accepts nothing: 50 to 60 with last layer 40 becomes 50 to 40.
void KVO_Draw_List::set_layer_window(int32_t first, int32_t last) {
  if (first > last) std::swap(first, last);
  first_accepted_ = std::max(first, 0);
  last_accepted_ = std::min(last, last_layer_);
}

[[gnu::always_inline]] inline KVO_Draw_Record* KVO_Draw_List::record_frame(
    const uint8_t* shape_data, const uint8_t* h, int32_t row, int32_t x, int32_t y, uint32_t flags,
    const uint8_t* table, int32_t player_color, int32_t layer, int32_t object_id, KVO_Shape* mask_shape,
    int32_t mask_frame, KVO_Shape* shape, int32_t shape_frame) {
  KVO_Draw_List_Globals& g = draw_list_globals();
  const int16_t* box = g.pending_box;
  // The box is taken and cleared before any test can refuse the shape; otherwise a refused shape
  // would leave its box to the next one recorded.
  g.pending_box = nullptr;
  if (!h || layer < first_accepted_ || layer > last_accepted_) return nullptr;
  // Counted before the clip and row tests, so objects outside the clip count too. Moving this
  // below them would change the counter.
  if (object_id > 0 && g.walking && layer > 5 && !(g.current_tile_set & g.explored_mask)) ++g.unseen_objects;
  const int32_t w = static_cast<int32_t>(load_le32(h + 16)), ht = static_cast<int32_t>(load_le32(h + 20));
  // At x = 10 a frame 20 wide covers pixels 10 to 29, hence the - 1.
  if (x > clip_right_ || x + w - 1 < clip_left_ || y > clip_bottom_ || y + ht - 1 < clip_top_) return nullptr;
  if (row < first_row_ || row > last_row_) return nullptr;
  KVO_Draw_Record* r = claim_record();
  const size_t b = size_t(row - first_row_);
  // Shapes join at the tail, so a bucket keeps them in recording order.
  if (row_tails_[b]) row_tails_[b]->next_in_row = r;
  else rows_[b] = r;
  row_tails_[b] = r;
  // The header holds the hot spot relative to the frame's corner: x = 100 with offset 12 gives
  // 112.
  const int32_t hx = x + static_cast<int32_t>(load_le32(h + 24)), hy = y + static_cast<int32_t>(load_le32(h + 28));
  // Every field is written here, the unused ones 0, so that records compare equal field by
  // field; a recycled record is not cleared first.
  r->next_in_row = nullptr;
  r->next_in_layer = nullptr;
  r->object_id = object_id;
  r->frame = h;
  r->layer = layer;
  r->x = x;
  r->y = y;
  r->flags = flags;
  r->shape_data = shape_data;
  r->table = table;
  r->player_color = player_color;
  r->kind = 0;
  r->point_count = 0;
  r->spare = 0;
  // A pending box is relative to the hot spot: with hx = 112, a left of -8 is stored as 104.
  // Without one the box is the whole frame, its last pixel included.
  if (box)
    r->p = {int16_t(hx + box[0]), int16_t(hy + box[1]), int16_t(hx + box[2]), int16_t(hy + box[3]), int16_t(hx),
            int16_t(hy), 0, 0};
  else
    r->p = {int16_t(x), int16_t(y), int16_t(x + w - 1), int16_t(y + ht - 1), int16_t(hx), int16_t(hy), 0, 0};
  r->more = {};
  r->outline_color = 0;
  // The colour is among the compared fields, so an object that starts or stops flashing no longer
  // matches its earlier record.
  r->flash_color = g.flash_time && object_id >= 0 && g.flash_time(object_id) > 0 ? 243 : 0;
  r->mask_shape = g.occluder_request ? mask_shape : nullptr;
  r->mask_frame = g.occluder_request ? mask_frame : 0;
  r->shape = shape;
  r->shape_frame = shape_frame;
  r->spare_match = 0;
  if (g.outline_request) {
    r->outline_color = g.outline_color;
    if (occludable_.size() == occludable_.capacity()) occludable_.reserve(occludable_.size() + 100);
    occludable_.push_back(r);
  }
  return r;
}

KVO_Draw_Record* KVO_Draw_List::add_shape(const uint8_t* shape_data, const uint8_t* h, int32_t row, int32_t x,
                                          int32_t y, uint32_t flags, const uint8_t* table, int32_t player_color,
                                          int32_t layer, int32_t object_id, KVO_Shape* mask_shape, int32_t mask_frame,
                                          KVO_Shape* shape, int32_t shape_frame) {
  return record_frame(shape_data, h, row, x, y, flags, table, player_color, layer, object_id, mask_shape, mask_frame,
                      shape, shape_frame);
}

// A null list records nothing, and a refused shape goes unreported.
void KVO_Draw_List::record_shape(KVO_Draw_List* list, const uint8_t* shape_data, const uint8_t* frame_header,
                                 int32_t row, int32_t left, int32_t top, uint32_t flags, const uint8_t* table,
                                 int32_t color, int32_t layer, int32_t object_id, KVO_Shape* shape, int32_t frame) {
  if (list)
    list->record_frame(shape_data, frame_header, row, left, top, flags, table, color, layer, object_id, shape, frame,
                       shape, frame);
}

// Primitives go to the front of their bucket: after shapes A and B, primitive P gives P, A, B, and
// a later shape C still follows B. The tail therefore changes only when the bucket was empty.
// point_count and more stay 0 here; kinds 6 to 8 need them filled in through the returned record,
// which is null when the layer or row is refused.
KVO_Draw_Record* KVO_Draw_List::add_primitive(int32_t kind, int32_t row, int32_t p0, int32_t p1, int32_t p2,
                                              int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7,
                                              int32_t layer, int32_t color, int32_t object_id) {
  if (layer < first_accepted_ || layer > last_accepted_ || row < first_row_ || row > last_row_) return nullptr;
  KVO_Draw_Record* r = new_record();
  const size_t b = size_t(row - first_row_);
  r->next_in_row = rows_[b];
  rows_[b] = r;
  if (!row_tails_[b]) row_tails_[b] = r;
  r->object_id = object_id;
  r->layer = layer;
  r->flags = uint32_t(color);
  r->kind = uint8_t(kind);
  r->p = {int16_t(p0), int16_t(p1), int16_t(p2), int16_t(p3), int16_t(p4), int16_t(p5), int16_t(p6), int16_t(p7)};
  return r;
}

void KVO_Draw_List::make_layer_lists() {
  std::fill(layer_heads_.begin(), layer_heads_.end(), nullptr);
  std::fill(layer_tails_.begin(), layer_tails_.end(), nullptr);
  for (KVO_Draw_Record* head : rows_)
    for (KVO_Draw_Record* r = head; r; r = r->next_in_row) {
      const size_t l = size_t(std::clamp(r->layer, 0, last_layer_));
      // A link left from an earlier build would otherwise carry this list on into old records.
      r->next_in_layer = nullptr;
      if (layer_tails_[l]) layer_tails_[l]->next_in_layer = r;
      else layer_heads_[l] = r;
      layer_tails_[l] = r;
    }
}

// Searches from the lowest layer up and returns the first match, in row order within a layer. The
// limits may come reversed or reach past the list.
const KVO_Draw_Record* KVO_Draw_List::find_record(int32_t id, int32_t first, int32_t last, int32_t kind) const {
  if (first > last) std::swap(first, last);
  if (last < 0 || first > last_layer_) return nullptr;
  first = std::max(first, 0);
  last = std::min(last, last_layer_);
  for (int32_t l = first; l <= last; ++l)
    for (const KVO_Draw_Record* r = layer_heads_[size_t(l)]; r; r = r->next_in_layer)
      if (r->object_id == id && r->kind == kind) return r;
  return nullptr;
}

// Moves the contents by (-dx, -dy), one bucket per pixel: with dy = 2, a record in bucket 5 at y =
// 40 goes to bucket 3 at y = 38. Chains pushed past either end leave the buckets but return to the
// pool only at reset. The layer lists are not rebuilt here.
void KVO_Draw_List::shift(int32_t dx, int32_t dy) {
  const int32_t n = int32_t(rows_.size());
  if (dy > 0) {
    // Ascending, because each bucket reads a higher one that must not be overwritten yet; a
    // negative dy needs the reverse order.
    for (int32_t i = 0; i < n; ++i) {
      rows_[size_t(i)] = i + dy < n ? rows_[size_t(i + dy)] : nullptr;
      row_tails_[size_t(i)] = i + dy < n ? row_tails_[size_t(i + dy)] : nullptr;
    }
  } else if (dy < 0) {
    for (int32_t i = n - 1; i >= 0; --i) {
      rows_[size_t(i)] = i + dy >= 0 ? rows_[size_t(i + dy)] : nullptr;
      row_tails_[size_t(i)] = i + dy >= 0 ? row_tails_[size_t(i + dy)] : nullptr;
    }
  }
  auto mx = [&](int16_t& v) { v = int16_t(v - dx); };
  auto my = [&](int16_t& v) { v = int16_t(v - dy); };
  for (KVO_Draw_Record* head : rows_)
    for (KVO_Draw_Record* r = head; r; r = r->next_in_row) {
      switch (r->kind) {
        case 0:
          r->x -= dx;
          r->y -= dy;
          // Box and hot spot move too, so an object that stayed matches the next frame.
          mx(r->p[0]), my(r->p[1]), mx(r->p[2]), my(r->p[3]), mx(r->p[4]), my(r->p[5]);
          break;
        case 1:
        case 6:
          // These kinds store alternating x and y, and kind 6 continues the pairs in more.
          for (int i = 0; i < 8; i += 2) mx(r->p[size_t(i)]), my(r->p[size_t(i + 1)]);
          if (r->kind == 6)
            for (int i = 0; i < 8; i += 2) mx(r->more[size_t(i)]), my(r->more[size_t(i + 1)]);
          break;
        case 2:
        case 9:
          mx(r->p[0]), mx(r->p[2]), mx(r->p[4]), mx(r->p[6]), my(r->p[1]), my(r->p[3]);
          break;
        case 7:
        case 8:
          // Here p holds the x values and more the y values of the same points.
          for (auto& v : r->p) mx(v);
          for (auto& v : r->more) my(v);
          break;
        default:
          mx(r->p[0]), my(r->p[1]), mx(r->p[2]), my(r->p[3]);
          break;
      }
    }
}
