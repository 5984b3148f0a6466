// Shape objects: loading and checking shape images, frame queries, pixel kinds, frame span
// tables, and drawing a frame through the span renderer (or recording it for later).
#include "media/kvo_shape.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/core/field_bytes.h"
#include "app/core/resource_file.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/media_host.h"
#include "media/shape_commands.h"
#include "platform/files.h"

// Keeps shape images in memory, checks them and answers size, hit and drawing queries on their
// frames. The constructors that take a file, a resource or raw bytes pass through take_data, which
// validates the image before the frame headers are used; the one that takes a frame description
// lays out a one-frame image itself. Every draw call ends in draw_frame, which obeys the
// shape_draw globals below and hands the frame to the span renderer, or to record_frame when
// drawing is deferred. Span tables and frame runs are built on first request and cached per frame.
uint32_t shape_draw_flags = 0;
// Non-zero makes draw_frame record the call instead of drawing it.
int32_t shape_draw_deferred = 0;
KVO_Draw_List* shape_draw_list = nullptr;
int32_t shape_draw_row = 0;
int32_t shape_draw_layer = 0;
int32_t shape_draw_object_id = 0;
Shape_Deferred_Sink shape_draw_list_add = nullptr;

namespace {

constexpr uint32_t SHAPE_HEADER_SIZE = 32;
constexpr uint32_t FRAME_HEADER_SIZE = 32;
// Margins are 16-bit, so no frame is wider or taller than this.
constexpr int32_t SHAPE_MAX_SIDE = 0x7FFF;
// Bounds the hot spot so that sums such as width - hot_x - 1 stay far from 32-bit overflow.
constexpr int32_t SHAPE_MAX_HOT_SPOT = 1 << 20;

// The parts of a frame header used here. Both table offsets count from the start of the whole
// image, not from the frame header.
struct Frame_Fields {
  uint32_t command_table;
  uint32_t outline_table;
  int32_t width;
  int32_t height;
  int32_t hot_x;
  int32_t hot_y;
};

// Reads without any check, so h must point at a full 32-byte frame header. Bytes 8 to 15 are
// passed over.
Frame_Fields frame_fields(const uint8_t* h) {
  return {load_le32(h), load_le32(h + 4), load_le_i32(h + 16), load_le_i32(h + 20), load_le_i32(h + 24),
          load_le_i32(h + 28)};
}

// Checks one row's commands: every byte inside the image, columns within the margins, and
// an end-of-row command at the end.
bool row_is_valid(const uint8_t* data, size_t size, uint32_t offset, int32_t left, int32_t limit) {
  if (offset >= size) return false;
  const uint8_t* p = data + offset;
  const uint8_t* end = data + size;
  // With width 10, left margin 2 and right margin 3, col starts at 2 and limit is 7, so the
  // commands may cover at most 5 columns. A row that ends sooner is accepted too.
  int32_t col = left;
  while (p < end) {
    Shape_Command c;
    p = decode_shape_command(p, end, c);
    if (c.op == Shape_Op::invalid) return false;
    if (c.op == Shape_Op::end_of_row) return true;
    // Compares with the bytes that remain rather than forming a pointer past the end of the image.
    if (c.data_bytes > end - c.data) return false;
    if (shape_op_has_columns(c.op)) {
      col += c.count;
      if (col > limit) return false;
    }
  }
  // The data ran out before an end-of-row command, which readers of the row rely on to stop.
  return false;
}

}  // namespace

bool shape_data_is_valid(const uint8_t* data, size_t size) {
  if (!data || size < SHAPE_HEADER_SIZE || size > 0x7FFFFFFF) return false;
  const int32_t frames = load_le_i32(data + 4);
  // The subtraction cannot wrap, as size was checked against the header first. A 96-byte image
  // leaves 64 bytes, room for two frame headers; zero frames are accepted.
  if (frames < 0 || static_cast<uint64_t>(frames) * FRAME_HEADER_SIZE > size - SHAPE_HEADER_SIZE)
    return false;
  for (int32_t f = 0; f < frames; ++f) {
    const Frame_Fields ff = frame_fields(data + SHAPE_HEADER_SIZE + FRAME_HEADER_SIZE * f);
    if (ff.width < 0 || ff.width > SHAPE_MAX_SIDE || ff.height < 0 || ff.height > SHAPE_MAX_SIDE)
      return false;
    if (ff.hot_x < -SHAPE_MAX_HOT_SPOT || ff.hot_x > SHAPE_MAX_HOT_SPOT ||
        ff.hot_y < -SHAPE_MAX_HOT_SPOT || ff.hot_y > SHAPE_MAX_HOT_SPOT)
      return false;
    const uint64_t table_bytes = 4ull * static_cast<uint64_t>(ff.height);
    // table_bytes is 64-bit, so the sums are as well: offset 0xFFFFFFFC plus 8 is refused here,
    // where a 32-bit sum would wrap to 4 and pass.
    if (ff.outline_table + table_bytes > size || ff.command_table + table_bytes > size) return false;
    for (int32_t r = 0; r < ff.height; ++r) {
      const uint32_t left = load_le16(data + ff.outline_table + 4 * r);
      const uint32_t right = load_le16(data + ff.outline_table + 4 * r + 2);
      if (left & 0x8000) continue;  // empty row: nothing reads its commands
      // Margins that overlap would put the row's limit to the left of its first column.
      if (static_cast<int32_t>(left + right) > ff.width) return false;
      if (!row_is_valid(data, size, load_le32(data + ff.command_table + 4 * r),
                        static_cast<int32_t>(left), ff.width - static_cast<int32_t>(right)))
        return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Resource archives.

namespace {

constexpr uint32_t RESOURCE_TYPE_SLP = 0x736C7020;  // 'slp '

const uint8_t* archive_shape_data(int32_t id, int32_t& owned, uint32_t& size) {
  int owned_flag = -1;
  int32_t bytes = 0;
  const uint8_t* data = get_resource_data(RESOURCE_TYPE_SLP, static_cast<uint32_t>(id), owned_flag, bytes);
  owned = owned_flag;
  // A null result or a length that is not positive gives size 0, which shape_data_is_valid
  // refuses.
  size = data && bytes > 0 ? static_cast<uint32_t>(bytes) : 0;
  return data;
}

void archive_release(const uint8_t* data, uint32_t size) {
  release_mapped_resource(data, static_cast<int32_t>(size));
}

}  // namespace

// ---------------------------------------------------------------------------------------

namespace {

// Whether the display runs in a window (shapes are then looked up under "WINDOW\" first).
bool display_windowed() { return media::host_display_windowed(); }

// Replaces the last three characters without looking for a dot: "tree.shp" becomes "tree.SLP", and
// a name shorter than three characters becomes just "SLP".
std::string with_slp_ending(const std::string& name) {
  const size_t keep = name.size() >= 3 ? name.size() - 3 : 0;
  return name.substr(0, keep) + "SLP";
}

}  // namespace

// Takes over data according to ownership: 0 is a mapped resource to be given back, 1 a block that
// owned_ already holds. The frame fields are set and loaded_ turns true only after the whole image
// has passed.
void KVO_Shape::take_data(uint8_t* data, uint32_t size, int32_t ownership) {
  data_ = data;
  data_size_ = size;
  ownership_ = ownership;
  if (!shape_data_is_valid(data_, data_size_)) {
    // A damaged shape is refused whole: nothing of it is ever drawn.
    if (ownership_ == 0) archive_release(data_, data_size_);
    owned_.reset();
    data_ = nullptr;
    data_size_ = 0;
    // Together with the null data_, this keeps the destructor from releasing the mapping a second
    // time.
    ownership_ = -1;
    return;
  }
  frame_headers_ = data_ + SHAPE_HEADER_SIZE;
  frame_count_ = load_le_i32(data_ + 4);
  loaded_ = true;
}

// A negative resource_id selects the file; otherwise file_name is not used at all.
KVO_Shape::KVO_Shape(const char* file_name, int32_t resource_id) {
  if (resource_id < 0) {
    const std::string name = file_name ? file_name : "";
    std::string path;
    if (display_windowed()) {
      const std::string windowed = "WINDOW\\" + with_slp_ending(name);
      if (platform::file_exists(windowed)) path = windowed;
    }
    // Reached with an empty path when the display is not windowed or the windowed file does not
    // exist.
    if (path.empty()) path = with_slp_ending(name);
    auto bytes = platform::read_whole_file(path);
    if (!bytes || bytes->size() > 0x7FFFFFFF) return;
    // An empty file still gets a one-byte block, so take_data receives a real pointer and refuses
    // the image by its size.
    owned_ = std::make_unique<uint8_t[]>(bytes->size() ? bytes->size() : 1);
    if (!bytes->empty()) std::memcpy(owned_.get(), bytes->data(), bytes->size());
    take_data(owned_.get(), static_cast<uint32_t>(bytes->size()), 1);
    return;
  }
  int32_t owned = -1;
  uint32_t size = 0;
  const uint8_t* bytes = archive_shape_data(resource_id, owned, size);
  ownership_ = owned;
  if (!bytes) return;
  if (owned == 0) {
    mapping_hold_ = hold_mapped_resource(bytes);
    take_data(const_cast<uint8_t*>(bytes), size, 0);
    // take_data has already released refused data, so the hold on it is given up as well.
    if (!loaded_) mapping_hold_.reset();
  } else {
    // A copy read from an archive on demand: kept in our own block.
    owned_ = std::make_unique<uint8_t[]>(size ? size : 1);
    std::memcpy(owned_.get(), bytes, size);
    // Only after the copy, since bytes points into the block being freed.
    free_resource_data(const_cast<uint8_t*>(bytes));
    take_data(owned_.get(), size, 1);
  }
}

// Copies the bytes, so the caller keeps its own buffer and may free it at once.
KVO_Shape::KVO_Shape(const uint8_t* bytes, size_t size) {
  if (!bytes || size > 0x7FFFFFFF) return;
  owned_ = std::make_unique<uint8_t[]>(size ? size : 1);
  if (size) std::memcpy(owned_.get(), bytes, size);
  take_data(owned_.get(), static_cast<uint32_t>(size), 1);
}

// Lays out one frame as file header, frame header, outline table, command offset table and command
// space. With height 10 and 200 command bytes the size is 64 + 80 + 200 = 344: outlines start at
// 64, offsets at 104 and commands at 144.
KVO_Shape::KVO_Shape(const KVO_Frame_Description& d) {
  const int32_t h = std::max(d.height, 0);
  const uint32_t size = 64 + 8 * static_cast<uint32_t>(h) + static_cast<uint32_t>(std::max(d.command_size, 0));
  owned_ = std::make_unique<uint8_t[]>(size);
  uint8_t* p = owned_.get();
  std::memset(p, 0, size);
  std::memcpy(p, "2.0N", 4);
  store_le32(p + 4, 1);
  // Exactly 24 characters, filling the header up to byte 32 with no terminating zero.
  std::memcpy(p + 8, "Dynamically GeneratedSLP", 24);
  store_le32(p + 32, 64 + 4 * static_cast<uint32_t>(h));
  store_le32(p + 36, 64);
  store_le32(p + 48, static_cast<uint32_t>(d.width));
  store_le32(p + 52, static_cast<uint32_t>(d.height));
  store_le32(p + 56, static_cast<uint32_t>(d.hot_spot_x));
  store_le32(p + 60, static_cast<uint32_t>(d.hot_spot_y));
  for (int32_t r = 0; r < h; ++r) {
    // Without an outline each row is marked empty, so its command offset is not followed.
    const uint16_t left = d.outline ? d.outline[2 * r] : 0x8000;
    const uint16_t right = d.outline ? d.outline[2 * r + 1] : 0;
    p[64 + 4 * r] = static_cast<uint8_t>(left);
    p[65 + 4 * r] = static_cast<uint8_t>(left >> 8);
    p[66 + 4 * r] = static_cast<uint8_t>(right);
    p[67 + 4 * r] = static_cast<uint8_t>(right >> 8);
    // Offsets are stored as given and must therefore count from the start of the image, not from
    // the command space.
    store_le32(p + 64 + 4 * h + 4 * r, d.command_offsets ? d.command_offsets[r] : 0);
  }
  // The commands are written by the builder's caller afterwards, so this image is trusted
  // as it stands.
  ownership_ = 1;
  data_ = p;
  data_size_ = size;
  frame_headers_ = p + SHAPE_HEADER_SIZE;
  frame_count_ = 1;
  loaded_ = true;
}

KVO_Shape::~KVO_Shape() {
  // Only mapped data is given back by hand; owned_ frees its own block. Members are destroyed
  // after this body, so mapping_hold_ still exists during the release.
  if (ownership_ == 0 && data_) archive_release(data_, data_size_);
}

bool KVO_Shape::get_frame_size(int32_t frame, int32_t& width, int32_t& height) const {
  // Cleared first, so a bad frame number yields 0 by 0 rather than the caller's old values.
  width = height = 0;
  if (!valid_frame(frame)) return false;
  const Frame_Fields ff = frame_fields(frame_header(frame));
  width = ff.width;
  height = ff.height;
  return true;
}

bool KVO_Shape::get_frame_bounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom,
                                 int32_t frame) const {
  left = top = right = bottom = 0;
  if (!valid_frame(frame)) return false;
  const Frame_Fields ff = frame_fields(frame_header(frame));
  left = -ff.hot_x;
  top = -ff.hot_y;
  // Edges are inclusive and relative to the hot spot: width 40 with hot_x 15 gives -15 to 24,
  // which is 40 columns.
  right = ff.width - ff.hot_x - 1;
  bottom = ff.height - ff.hot_y - 1;
  return true;
}

int32_t KVO_Shape::frame_hot_spot_x(int32_t frame) const {
  // An invalid frame also gives 0, so the result alone does not tell it from a real hot spot at 0.
  return valid_frame(frame) ? frame_fields(frame_header(frame)).hot_x : 0;
}

int32_t KVO_Shape::frame_hot_spot_y(int32_t frame) const {
  return valid_frame(frame) ? frame_fields(frame_header(frame)).hot_y : 0;
}

// Walks the row's commands from the left margin until one covers the column. Column and row are
// those of the stored frame; mirrored does not flip them, it only decides which markers take
// effect.
int32_t shape_pixel_kind(const uint8_t* shape_data, const uint8_t* frame_header, int32_t column,
                         int32_t row, bool mirrored, bool outline_counts) {
  if (!shape_data || !frame_header || column < 0 || row < 0) return SHAPE_PIXEL_UNREADABLE;
  const Frame_Fields ff = frame_fields(frame_header);
  if (column >= ff.width || row >= ff.height) return SHAPE_PIXEL_UNREADABLE;
  const uint8_t* outline = shape_data + ff.outline_table + 4 * row;
  const uint32_t left = load_le16(outline);
  const int32_t right = static_cast<int32_t>(load_le16(outline + 2));
  // With width 20, left 3 and right 2, columns 3 to 17 go on to the commands and the rest are
  // outside.
  if ((left & 0x8000) || column < static_cast<int32_t>(left) || column >= ff.width - right)
    return SHAPE_PIXEL_OUTSIDE;
  const uint8_t* p = shape_data + load_le32(shape_data + ff.command_table + 4 * row);
  int32_t col = static_cast<int32_t>(left);
  // What the next drawing command would yield. A marker that applies turns it to clear, and it
  // goes back to drawn after a command with columns, so one marker affects one command.
  int32_t pending = SHAPE_PIXEL_DRAWN;
  for (;;) {
    Shape_Command c;
    p = decode_shape_command(p, p + 2, c);
    switch (c.op) {
      case Shape_Op::end_of_row:
        return SHAPE_PIXEL_OUTSIDE;
      case Shape_Op::invalid:
        return SHAPE_PIXEL_UNREADABLE;
      // A marker holds back the very next command, whatever it is (as in drawing): one
      // held back itself marks nothing.
      case Shape_Op::unmirrored_only:
        pending = (mirrored && pending == SHAPE_PIXEL_DRAWN) ? SHAPE_PIXEL_CLEAR : SHAPE_PIXEL_DRAWN;
        continue;
      case Shape_Op::mirrored_only:
        pending = (!mirrored && pending == SHAPE_PIXEL_DRAWN) ? SHAPE_PIXEL_CLEAR : SHAPE_PIXEL_DRAWN;
        continue;
      case Shape_Op::player_color1:
      case Shape_Op::player_color2:
        pending = SHAPE_PIXEL_DRAWN;  // the colour switch took the marker
        continue;
      default:
        break;
    }
    // Half-open range: col 3 with count 5 covers columns 3 to 7. Markers and colour switches
    // continue before this point and so do not move col.
    if (column >= col && column < col + c.count) {
      switch (c.op) {
        case Shape_Op::skip: return SHAPE_PIXEL_CLEAR;
        case Shape_Op::shadow: return SHAPE_PIXEL_SHADOW;
        case Shape_Op::outline1:
        case Shape_Op::outline2: return outline_counts ? pending : SHAPE_PIXEL_CLEAR;
        default: return pending;
      }
    }
    col += c.count;
    pending = SHAPE_PIXEL_DRAWN;
    // Counts that overrun the width end the walk here instead of letting it read on.
    if (col > ff.width) return SHAPE_PIXEL_UNREADABLE;
  }
}

// Only a drawn pixel is a hit; shadow, skipped and outside pixels are not. Without from_hot_spot,
// x and y are taken directly as column and row of the frame.
bool KVO_Shape::hit_test(int32_t x, int32_t y, int32_t frame, bool mirrored, bool outline_counts,
                         bool from_hot_spot) const {
  if (!valid_frame(frame)) return false;
  const uint8_t* h = frame_header(frame);
  int32_t column = x, row = y;
  if (from_hot_spot) {
    const Frame_Fields ff = frame_fields(h);
    column = mirrored ? ff.hot_x - x : ff.hot_x + x;
    row = ff.hot_y + y;
  }
  return shape_pixel_kind(data_, h, column, row, mirrored, outline_counts) == SHAPE_PIXEL_DRAWN;
}

bool KVO_Shape::draw_frame(const KVO_Shape_Target& target, int32_t x, int32_t y, int32_t frame,
                           const uint8_t* table, bool mirrored) {
  // Comes before the frame check and ignores target, so a deferred call needs no usable target.
  if (shape_draw_deferred) return record_frame(x, y, frame, table, mirrored);
  if (!valid_frame(frame)) return false;
  const uint8_t* h = frame_header(frame);
  const Frame_Fields ff = frame_fields(h);
  // Mirrored, the hot spot column is mirrored too: it lands one pixel left of x.
  const int32_t left = mirrored ? x + ff.hot_x - ff.width : x - ff.hot_x;
  const int32_t top = y - ff.hot_y;
  // With nothing to draw on, a valid frame still returns true: the result tells that the frame
  // exists, not that pixels were written.
  if (!target.rows || !target.spans) return true;
  bool restore = false;
  if (shape_draw_flags & SHAPE_DRAW_SPARSE) {
    span_set_stipple_masks(0x00FFFFFF, 0, 0xFFFF00FF, 0);
    restore = true;
  }
  if (shape_draw_flags & SHAPE_DRAW_CHECKER) {
    // Bits 4 to 11 of the flags hold one byte, which the products copy into the bytes each mask
    // clears: 0x21 gives 0x00210021 and 0x21002100. Coming second, these masks replace the sparse
    // ones if both flags are set.
    const uint32_t k = (shape_draw_flags >> 4) & 0xFF;
    span_set_stipple_masks(0xFF00FF00, k * 0x00010001u, 0x00FF00FF, k * 0x01000100u);
    restore = true;
  }
  const KVO_Span_List& spans = *target.spans;
  // The last row is inclusive and taken from the smaller table: 480 target rows with 400 span rows
  // give 399.
  span_set_target(target.rows, spans.first_nodes(), spans.last_nodes(), 0, 0, spans.bound_x1(),
                  std::min(target.row_count, spans.rows()) - 1);
  if (table) span_set_translation_table(table);
  const uint32_t flags = mirrored ? (shape_draw_flags & SHAPE_DRAW_PATTERN) + SPAN_FLAG_MIRRORED
                                  : shape_draw_flags & 3;
  const Span_Frame_Runs* runs = draw_from_runs_ ? get_frame_runs(frame, mirrored) : nullptr;
  // Falls back to decoding the commands directly when there are no runs or the run renderer
  // declines the frame.
  if (!runs || !span_draw_frame_runs(*runs, left, top, flags))
    span_draw_shape_frame(data_, left, top, ff.width, ff.height, ff.command_table, ff.outline_table,
                          flags);
  // The masks belong to the renderer, not to this call; left as they are, they would carry over
  // into later frames.
  if (restore) span_set_stipple_masks(0x00FF00FF, 0, 0xFF00FF00, 0);
  return true;
}

bool KVO_Shape::draw(const KVO_Shape_Target& target, int32_t x, int32_t y, int32_t frame,
                     const uint8_t* table) {
  return draw_frame(target, x, y, frame, table, false);
}

bool KVO_Shape::draw_mirrored(const KVO_Shape_Target& target, int32_t x, int32_t y, int32_t frame,
                              const uint8_t* table) {
  return draw_frame(target, x, y, frame, table, true);
}

// The area must be locked: its row table is drawn through.
bool KVO_Shape::draw(KVO_Draw_Area* area, int32_t x, int32_t y, int32_t frame, const uint8_t* table) {
  KVO_Shape_Target t;
  if (area) t = {area->rows, area->active_spans, area->height};
  return draw_frame(t, x, y, frame, table, false);
}

bool KVO_Shape::draw_mirrored(KVO_Draw_Area* area, int32_t x, int32_t y, int32_t frame,
                              const uint8_t* table) {
  KVO_Shape_Target t;
  if (area) t = {area->rows, area->active_spans, area->height};
  return draw_frame(t, x, y, frame, table, true);
}

// Works only while build_frame_spans has building_ set. Both ends are inclusive, and -1, -1 is the
// separator between rows.
void KVO_Shape::push_span(int32_t start, int32_t end) { building_->items.emplace_back(start, end); }

// Turns each row's commands into spans of covered columns, joining neighbours. The frame must be
// valid and frame_spans_ already sized, as get_frame_spans sees to.
void KVO_Shape::build_frame_spans(int32_t frame) {
  const Frame_Fields ff = frame_fields(frame_header(frame));
  auto table = std::make_unique<KVO_Frame_Span_Table>();
  building_ = table.get();
  table->width = ff.width;
  table->height = ff.height;
  // Only a guess to save reallocations: 50 rows of width 250 reserve 50 * 3 * 4 = 600 entries, and
  // the excess is trimmed at the end.
  table->items.reserve(static_cast<size_t>(ff.height) * (ff.width / 100 + 1) * 4);
  table->row_index.resize(static_cast<size_t>(ff.height) + 1);
  for (int32_t r = 0; r < ff.height; ++r) {
    // The index points at the separator, so a row's spans start one entry later and run up to the
    // next separator. An empty row has the separator alone.
    table->row_index[r] = static_cast<int32_t>(table->items.size());
    push_span(-1, -1);
    const uint8_t* outline = data_ + ff.outline_table + 4 * r;
    const uint32_t left = load_le16(outline);
    if (left & 0x8000) continue;
    const int32_t limit = ff.width - static_cast<int32_t>(load_le16(outline + 2)) - 1;
    const uint8_t* p = data_ + load_le32(data_ + ff.command_table + 4 * r);
    int32_t col = static_cast<int32_t>(left);
    int32_t open_start = -1, open_len = 0;
    bool after_mirrored_only = false;
    // Adds the open span, if there is one, and resets it. A covering run of 5 from column 3
    // followed by one of 4 becomes the single span 3 to 11.
    auto close = [&] {
      if (open_start >= 0 && open_len > 0) push_span(open_start, open_start + open_len - 1);
      open_start = -1;
      open_len = 0;
    };
    while (col <= limit) {
      Shape_Command c;
      p = decode_shape_command(p, p + 2, c);
      if (c.op == Shape_Op::invalid) break;
      if (c.op == Shape_Op::end_of_row) break;
      // Mirrored only holds back the very next command, whatever it is (as in drawing).
      const bool held_back = after_mirrored_only;
      after_mirrored_only = c.op == Shape_Op::mirrored_only && !held_back;
      if (!shape_op_has_columns(c.op)) continue;  // the markers, colour switches
      const bool covers = shape_op_covers(c.op) && !held_back;
      if (covers) {
        if (open_start < 0) open_start = col;
        open_len += c.count;
      } else {
        // A skipped or held-back stretch breaks the span, yet col still moves past it below.
        close();
      }
      col += c.count;
    }
    close();
  }
  // One index more than there are rows, so the last row has an end too. Two rows, the first with
  // one span and the second empty, give the indices 0, 2 and 3.
  table->row_index[ff.height] = static_cast<int32_t>(table->items.size());
  push_span(-1, -1);
  table->items.shrink_to_fit();
  table->item_count = static_cast<int32_t>(table->items.size());
  building_ = nullptr;
  frame_spans_[frame] = std::move(table);
}

// Builds a frame's table on first request. The vector is sized once for all frames and holds
// pointers, so building another frame does not move a table already handed out.
const KVO_Frame_Span_Table* KVO_Shape::get_frame_spans(int32_t frame) {
  if (!valid_frame(frame)) return nullptr;
  if (frame_spans_.empty()) frame_spans_.resize(frame_count_);
  if (!frame_spans_[frame]) build_frame_spans(frame);
  return frame_spans_[frame].get();
}

// Destroys the cached runs and stops new ones from being built, so pointers from get_frame_runs
// end here and draw_frame goes back to the commands.
void KVO_Shape::drop_frame_runs() {
  runs_allowed_ = false;
  frame_runs_[0].clear();
  frame_runs_[1].clear();
}

const Span_Frame_Runs* KVO_Shape::get_frame_runs(int32_t frame, bool mirrored) {
  if (!runs_allowed_ || !valid_frame(frame)) return nullptr;
  // Runs are built for one direction, so plain and mirrored frames have separate caches.
  auto& cache = frame_runs_[mirrored ? 1 : 0];
  if (cache.empty()) cache.resize(static_cast<size_t>(frame_count_));
  auto& runs = cache[static_cast<size_t>(frame)];
  if (!runs) {
    runs = std::make_unique<Span_Frame_Runs>();
    span_build_frame_runs(data_, frame_header(frame), mirrored, *runs);
  }
  return runs.get();
}
