// A sprite: the shared definition of one animated picture of the game world, with its
// facets and mirroring, parts, anchors, frame sounds, bounds and hit tests. Read from a
// text line (when world data is compiled) or from its binary record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "media/kvo_sprite_world.h"

class KVO_Shape;
class KVO_Draw_Area;
class KVO_Attachment_Node;

// Bytes in and out of the binary form: read gives the bytes it could (missing bytes read
// as 0 and make ok() false); write appends.
class KVO_Byte_Reader {
 public:
  virtual ~KVO_Byte_Reader() = default;
  virtual uint32_t read(void* buffer, uint32_t count) = 0;   // bytes actually read
  bool ok() const { return ok_; }
  uint8_t u8();
  int16_t i16();
  uint16_t u16() { return uint16_t(i16()); }
  int32_t i32();
  float f32();
  void bytes(void* out, uint32_t count);
  // Marks the record damaged (a count out of bounds): the reader reads on, but ok() is
  // false and the stream's read-failure flag is set, so the load fails as a whole.
  virtual void fail() { ok_ = false; }

 protected:
  bool ok_ = true;
};
class KVO_Byte_Writer {
 public:
  virtual ~KVO_Byte_Writer() = default;
  virtual void write(const void* data, uint32_t count) = 0;
  void u8(uint8_t v) { write(&v, 1); }
  void i16(int16_t v);
  void i32(int32_t v);
  void f32(float v);
};
// A reader over bytes in memory (tests, fuzzing) and a writer into a vector.
class KVO_Memory_Reader : public KVO_Byte_Reader {
 public:
  KVO_Memory_Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t read(void* buffer, uint32_t count) override;
  size_t position() const { return pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
class KVO_Memory_Writer : public KVO_Byte_Writer {
 public:
  void write(const void* data, uint32_t count) override;
  std::vector<uint8_t> bytes;
};
// The compressed stream of the open file (the world data file, a saved game).
class KVO_Stream_Reader : public KVO_Byte_Reader {
 public:
  explicit KVO_Stream_Reader(int handle) : handle_(handle) {}
  uint32_t read(void* buffer, uint32_t count) override;
  void fail() override;

 private:
  int handle_;
};
class KVO_Stream_Writer : public KVO_Byte_Writer {
 public:
  explicit KVO_Stream_Writer(int handle) : handle_(handle) {}
  void write(const void* data, uint32_t count) override;

 private:
  int handle_;
};

// Whitespace-separated fields of a text file, read the way the C scanning functions read
// them (%s, %d, %hd, %f).
class KVO_Text_Scanner {
 public:
  explicit KVO_Text_Scanner(std::string_view text) : text_(text) {}
  bool word(std::string& out);
  bool integer(int32_t& out);
  bool short_integer(int16_t& out);
  bool real(float& out);
  // %u: a whole number taken modulo 2^32.
  bool unsigned_integer(uint32_t& out);
  // A word of at most max_length characters; a longer word is refused (and consumed), so a
  // name never spills past its fixed field into the next value.
  bool word(std::string& out, size_t max_length);
  bool at_end();
  // 1-based line of the next character, for error reports.
  int line() const;
  // Skips the rest of the current line (after a line that could not be read).
  void skip_line();
  // The last field that could not be read: its line (0: none since the last clear) and what
  // was wrong with it, such as "field 7 ('x') is not a whole number".
  int failure_line() const { return failure_line_; }
  const std::string& failure() const { return failure_; }
  void clear_failure() {
    failure_line_ = 0;
    failure_.clear();
  }

 private:
  void skip_blanks();
  // Notes the field at `at` as unreadable: `problem` follows its place and text.
  void note_failure(size_t at, const std::string& problem);
  std::string_view text_;
  size_t pos_ = 0;
  int failure_line_ = 0;
  std::string failure_;
};

struct KVO_Sprite_Part {
  int16_t sprite_number = -1;   // -1: the sprite itself
  KVO_Sprite* sprite = nullptr;
  int16_t x_offset = 0, y_offset = 0;
  int16_t facet_filter = -1;    // -1: every facet
};

struct KVO_Facet_Sound {
  std::array<KVO_Sound*, 3> sounds{};
  std::array<int16_t, 3> frames{{-1, -1, -1}};
};

class KVO_Sprite {
 public:
  enum : uint8_t { FLAG_ANIMATED = 1, FLAG_RANDOM_FACET = 2, FLAG_RANDOM_FRAME = 4, FLAG_PLAY_ONCE = 8 };
  static constexpr uint32_t RECORD_SIZE = 94;
  static constexpr uint32_t IDLE_RELEASE_MS = 180000;

  explicit KVO_Sprite(int16_t slot);   // empty
  KVO_Sprite(KVO_Text_Scanner& text, int16_t slot, KVO_Sound* const* sounds, int32_t sound_count);
  KVO_Sprite(KVO_Byte_Reader& in, KVO_Sound* const* sounds, int32_t sound_count, KVO_Color_Table* const* tables,
             int32_t table_count);
  ~KVO_Sprite();
  KVO_Sprite(const KVO_Sprite&) = delete;
  KVO_Sprite& operator=(const KVO_Sprite&) = delete;

  void resolve_parts(KVO_Sprite* const* table, int32_t count);
  void save(KVO_Byte_Writer& out) const;

  void draw(int32_t facet, int32_t frame, int32_t raised_x, int32_t raised_y, int32_t ground_x, int32_t ground_y,
            KVO_Color_Table* colour_table, KVO_Draw_Area* area, int32_t min_layer, int32_t top_layer_only);
  void draw_top_layer(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area);
  void draw_lower_layers(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table,
                         KVO_Draw_Area* area, int32_t excluded_layer);
  void draw_part(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area,
                 int32_t min_layer);
  // The frame's index in the shape, and whether it is drawn mirrored.
  bool get_frame_index(int32_t facet, int32_t frame, int32_t& frame_index) const {
    const int N = facet_count, F = frames_per_facet, M = mirror_start, Q = N / 4, H = N / 2;
    if (M && N == 2) {
      frame_index = frame;
      return facet != 0;
    }
    if (!M) {
      frame_index = facet * F + frame;
      return false;
    }
    if (facet >= Q && facet <= M) {
      frame_index = (facet - Q) * F + frame;
      return false;
    }
    int m = H - facet;
    if (facet > H) m += N;
    frame_index = (m - Q) * F + frame;
    return true;
  }
  int get_frame_bounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, int32_t frame_index);
  int get_bounds(int16_t& left, int16_t& top, int16_t& right, int16_t& bottom, int32_t facet, int32_t frame);
  bool hit_test(int32_t x, int32_t y, int32_t facet, int32_t frame);
  bool hit_test_part(int32_t x, int32_t y, int32_t facet, int32_t frame);
  void play_frame_sounds(int32_t from, int32_t to, int32_t facet, KVO_Sprite_Owner* source, int32_t pan,
                         int32_t volume);
  int32_t get_lowest_layer() const;
  bool has_low_layer_part() const;
  KVO_Attachment_Node* make_node(KVO_Sprite_Owner* owner, int32_t facet);
  void release_idle_shape(uint32_t now);

  bool box_is_set() const { return (box[0] || box[2]) && (box[1] || box[3]); }
  bool ensure_shape();
  KVO_Shape* get_shape() const { return shape; }

  // Fields, in the order of the design.
  std::string file_name;           // at most 24 characters
  int32_t shape_resource_id = 0;
  uint8_t shape_loadable = 0;
  KVO_Color_Table* const* colour_tables = nullptr;
  int32_t colour_table_count = 0;
  KVO_Shape* shape = nullptr;
  uint32_t last_check_time = 0;
  uint32_t idle_time = 0;
  uint8_t spare_a = 0;
  uint8_t layer = 0;
  int16_t colour_table_index = 0;
  uint8_t hit_test_mode = 0;
  std::array<int16_t, 4> box{};    // left, top, right, bottom
  int16_t part_count = 0;
  std::vector<KVO_Sprite_Part> parts;
  KVO_Sound* sound = nullptr;
  uint8_t has_facet_sounds = 0;
  std::vector<KVO_Facet_Sound> facet_sounds;
  std::string name;                // at most 24 characters
  int16_t frames_per_facet = 0;
  int16_t facet_count = 0;
  float reference_speed = 0;
  float frame_duration = 0;
  float replay_delay = 0;
  uint8_t flags = 0;
  int16_t id = 0;
  uint8_t mirror_start = 0;
  uint8_t spare_b = 0;

 private:
  int32_t part_facet(const KVO_Sprite* part, int32_t facet) const;
  void draw_piece(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area,
                  int32_t min_layer);
};
