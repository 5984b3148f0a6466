// Shapes: multi-frame pictures stored as rows of run-length commands (".SLP" files and 'slp '
// resources), kept whole in memory and drawn straight from that image by the span renderer.
//
// File layout (little-endian): version (4 chars), frame count (int32), comment (24 chars),
// then 32-byte frame headers: command-offset table, outline table, two unused words, width,
// height, hot spot x, hot spot y. Per row: outline entry (left and right margins, uint16;
// left bit 15 = empty row) and the offset of the row's first command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/field_bytes.h"
#include "media/span_renderer.h"

class KVO_Draw_Area;
class KVO_Draw_List;
class KVO_Shape;

// What a shape draw needs of its destination: the row table, the active span list and the
// number of rows the destination has.
struct KVO_Shape_Target {
  uint8_t* const* rows = nullptr;
  const KVO_Span_List* spans = nullptr;
  int32_t row_count = 0;
};

// A one-frame shape built in memory; the command bytes are written afterwards through
// KVO_Shape::data() at the offsets given here.
struct KVO_Frame_Description {
  int32_t width = 0;
  int32_t height = 0;
  int32_t hot_spot_x = 0;
  int32_t hot_spot_y = 0;
  int32_t command_size = 0;
  const uint16_t* outline = nullptr;           // height pairs (left, right)
  const uint32_t* command_offsets = nullptr;   // height offsets into the shape data
};

// The shape-draw context, set by callers before drawing.
constexpr uint32_t SHAPE_DRAW_PATTERN = 1;
constexpr uint32_t SHAPE_DRAW_MIRRORED = 2;
constexpr uint32_t SHAPE_DRAW_SPARSE = 4;
constexpr uint32_t SHAPE_DRAW_CHECKER = 8;  // colour index in bits 4 to 11
extern uint32_t shape_draw_flags;
extern int32_t shape_draw_deferred;
extern KVO_Draw_List* shape_draw_list;
extern int32_t shape_draw_row;
extern int32_t shape_draw_layer;
extern int32_t shape_draw_object_id;

// Records a deferred frame in the map view's draw list. Until the map view's draw list
// exists this is a hook it installs; null records nothing.
using Shape_Deferred_Sink = void (*)(KVO_Draw_List* list, const uint8_t* shape_data,
                                     const uint8_t* frame_header, int32_t row, int32_t left_x,
                                     int32_t top_y, uint32_t flags, const uint8_t* table,
                                     int32_t color, int32_t layer, int32_t object_id,
                                     KVO_Shape* shape, int32_t frame);
extern Shape_Deferred_Sink shape_draw_list_add;

// Pixel kinds of shape_pixel_kind.
enum : int32_t {
  SHAPE_PIXEL_UNREADABLE = 0,  // outside the frame, or bad data
  SHAPE_PIXEL_OUTSIDE = 1,     // outside the row's drawn range
  SHAPE_PIXEL_CLEAR = 2,       // transparent, or not drawn in this orientation
  SHAPE_PIXEL_DRAWN = 3,
  SHAPE_PIXEL_SHADOW = 4,
};

int32_t shape_pixel_kind(const uint8_t* shape_data, const uint8_t* frame_header, int32_t column,
                         int32_t row, bool mirrored, bool outline_counts);

// Checks a whole shape image: headers and tables inside it, every row's commands valid,
// inside the data, within the row's margins and ended. Drawing trusts checked images.
bool shape_data_is_valid(const uint8_t* data, size_t size);

class KVO_Shape {
 public:
  // resource_id < 0: a loose file (its last three characters become "SLP"); else the 'slp '
  // resource of that id in the open archives.
  KVO_Shape(const char* file_name, int32_t resource_id);
  explicit KVO_Shape(const KVO_Frame_Description& description);
  // A shape from an image already in memory (copied; checked like a file).
  KVO_Shape(const uint8_t* bytes, size_t size);
  ~KVO_Shape();
  KVO_Shape(const KVO_Shape&) = delete;
  KVO_Shape& operator=(const KVO_Shape&) = delete;

  bool is_loaded() const { return loaded_; }
  int32_t frame_count() const { return frame_count_; }
  const uint8_t* data() const { return data_; }
  // Writing through the image drops the decoded runs, which would no longer match it.
  uint8_t* data() {
    if (runs_allowed_) drop_frame_runs();
    return data_;
  }
  uint32_t data_size() const { return data_size_; }
  const uint8_t* frame_header(int32_t frame) const { return frame_headers_ + 32 * frame; }

  bool get_frame_size(int32_t frame, int32_t& width, int32_t& height) const;
  bool get_frame_bounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                        int32_t frame) const;
  int32_t frame_hot_spot_x(int32_t frame) const;
  int32_t frame_hot_spot_y(int32_t frame) const;
  bool hit_test(int32_t x, int32_t y, int32_t frame, bool mirrored, bool outline_counts,
                bool from_hot_spot) const;

  bool draw(const KVO_Shape_Target& target, int32_t x, int32_t y, int32_t frame,
            const uint8_t* translation_table);
  bool draw_mirrored(const KVO_Shape_Target& target, int32_t x, int32_t y, int32_t frame,
                     const uint8_t* translation_table);
  // Either orientation in one call; while shapes are recorded this goes straight to the sink.
  [[gnu::always_inline]] bool draw(const KVO_Shape_Target& target, int32_t x, int32_t y, int32_t frame,
                                   const uint8_t* translation_table, bool mirrored) {
    if (shape_draw_deferred) return record_frame(x, y, frame, translation_table, mirrored);
    return draw_frame(target, x, y, frame, translation_table, mirrored);
  }
  bool draw(KVO_Draw_Area* area, int32_t x, int32_t y, int32_t frame, const uint8_t* translation_table);
  bool draw_mirrored(KVO_Draw_Area* area, int32_t x, int32_t y, int32_t frame,
                     const uint8_t* translation_table);

  const KVO_Frame_Span_Table* get_frame_spans(int32_t frame);
  // The frame decoded into runs (built on first use); null for a frame that does not exist
  // or an image written through data().
  const Span_Frame_Runs* get_frame_runs(int32_t frame, bool mirrored);
  // Draws go through the decoded runs where they can: the same pixels, but a clipped draw
  // touches only the columns it keeps, where the commands are read from each row's start.
  // For large pictures drawn again in narrow strips; the runs cost memory for each frame.
  void set_draw_from_runs(bool on) { draw_from_runs_ = on; }

 private:
  bool valid_frame(int32_t frame) const { return loaded_ && frame >= 0 && frame < frame_count_; }
  bool draw_frame(const KVO_Shape_Target& target, int32_t x, int32_t y, int32_t frame,
                  const uint8_t* translation_table, bool mirrored);
  // The deferred draw: the frame goes to the sink as a record. Inline, as every object on
  // the screen records itself this way each frame.
  [[gnu::always_inline]] bool record_frame(int32_t x, int32_t y, int32_t frame, const uint8_t* translation_table,
                                           bool mirrored) {
    if (!valid_frame(frame)) return false;
    if (!shape_draw_list_add) return true;
    const uint8_t* h = frame_header(frame);
    const int32_t width = load_le_i32(h + 16), hot_x = load_le_i32(h + 24), hot_y = load_le_i32(h + 28);
    // Mirrored, the hot spot column is mirrored too: it lands one pixel left of x.
    const int32_t left = mirrored ? x + hot_x - width : x - hot_x;
    const uint32_t flags = mirrored ? shape_draw_flags | SHAPE_DRAW_MIRRORED : shape_draw_flags;
    shape_draw_list_add(shape_draw_list, data_, h, shape_draw_row, left, y - hot_y, flags, translation_table,
                        span_get_current_color(), shape_draw_layer, shape_draw_object_id, this, frame);
    return true;
  }
  void build_frame_spans(int32_t frame);
  void push_span(int32_t start, int32_t end);
  void drop_frame_runs();
  std::vector<std::unique_ptr<Span_Frame_Runs>> frame_runs_[2];
  bool runs_allowed_ = true;
  bool draw_from_runs_ = false;
  void take_data(uint8_t* data, uint32_t size, int32_t ownership);

  int32_t ownership_ = -1;  // 1 owned, 0 inside a mapped archive, -1 none
  uint32_t data_size_ = 0;
  std::vector<std::unique_ptr<KVO_Frame_Span_Table>> frame_spans_;
  std::unique_ptr<uint8_t[]> owned_;
  std::shared_ptr<const void> mapping_hold_;  // keeps a mapped archive's bytes while drawn
  uint8_t* data_ = nullptr;
  const uint8_t* frame_headers_ = nullptr;
  bool loaded_ = false;
  int32_t frame_count_ = 0;
  KVO_Frame_Span_Table* building_ = nullptr;
};
