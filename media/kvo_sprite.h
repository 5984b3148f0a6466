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

#include "app/core/record_io.h"
#include "media/kvo_sprite_world.h"

// Holds what the showings of one picture have in common, while position, start time and lifetime
// stay with users that point to it, such as tile sprites. A caller picks a facet and a frame, and
// get_frame_index turns the pair into a stored picture and a mirror flag. Parts name other sprites
// by number and are linked in a second step, because the constructors are given sounds and colour
// tables but no sprite table. The shape pointer starts null, so get_shape can return null.
class KVO_Shape;
class KVO_Draw_Area;
class KVO_Attachment_Node;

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
  // Parts and tile sprites refer to a sprite by its address, so a copy would be a second sprite
  // that none of them knows.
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
    // With mirroring on, only facets Q to M have stored frames, beginning at block 0; the others
    // borrow the block of facet H - facet, wrapped around N. For 8 facets of 10 frames and M = 6,
    // facet 7 gives m = 4 - 7 + 8 = 5, so its frame 3 is picture (5 - 2) * 10 + 3 = 33, mirrored.
    const int N = facet_count, F = frames_per_facet, M = mirror_start, Q = N / 4, H = N / 2;
    // Two facets cannot be split into quarters (Q would be 0), so both share the one stored block
    // and facet 1 is its mirror image.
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

  // Asks only for one nonzero value on each axis: {0, 0, 20, 10} counts as set, {5, 0, 9, 0} does
  // not, since top and bottom are both 0.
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
  // In seconds; a tile sprite turns 0.25 into a frame time of 250 ms.
  float frame_duration = 0;
  float replay_delay = 0;
  uint8_t flags = 0;
  // Saved tile sprites store this value and look it up again as a sprite number, so it has to
  // match the sprite's place in the world's table.
  int16_t id = 0;
  // 0 turns mirroring off; otherwise the last facet that has frames of its own in the shape.
  uint8_t mirror_start = 0;
  uint8_t spare_b = 0;

 private:
  int32_t part_facet(const KVO_Sprite* part, int32_t facet) const;
  void draw_piece(int32_t facet, int32_t frame, int32_t x, int32_t y, KVO_Color_Table* table, KVO_Draw_Area* area,
                  int32_t min_layer);
};
