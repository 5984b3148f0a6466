// Free-standing sprite instances at map positions: pooled 100 at a time, hung in the
// sprite chain of the tile under them, animated by the world clock (or the wall clock)
// and expired by a 60-slot timing wheel stepped once per second of world time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/kvo_sprite.h"

struct KVO_Tile_Sprite {
  int32_t screen_x = 0, screen_y = 0;
  uint32_t start_time = 0;
  int32_t facet = 0;
  int32_t rounds = 0;
  int32_t frame_time = 0;
  int32_t wheel_slot = -1;
  float x = 0, y = 0, z = 0;
  KVO_Sprite* sprite = nullptr;
  KVO_Sprite_Tile* tile = nullptr;
  KVO_Tile_Sprite* next = nullptr;
  KVO_Tile_Sprite* prev = nullptr;
  KVO_Tile_Sprite* wheel_next = nullptr;
  KVO_Tile_Sprite* tile_next = nullptr;
  KVO_Tile_Sprite* tile_prev = nullptr;
  uint8_t flags = 0;
};

class KVO_Tile_Sprite_List {
 public:
  enum : uint8_t { LOOP = 0x01, SHOW_UNSEEN = 0x02, IN_USE = 0x04, SPAWN_SOUND = 0x08, HIDDEN = 0x10,
                   REAL_TIME = 0x20, KEEP_HEIGHT = 0x40 };
  static constexpr int BLOCK_SIZE = 100;
  static constexpr int WHEEL_SLOTS = 60;

  explicit KVO_Tile_Sprite_List(KVO_Sprite_World* world);
  ~KVO_Tile_Sprite_List();
  KVO_Tile_Sprite_List(const KVO_Tile_Sprite_List&) = delete;
  KVO_Tile_Sprite_List& operator=(const KVO_Tile_Sprite_List&) = delete;

  KVO_Tile_Sprite* add_sprite(KVO_Sprite* sprite, float x, float y, float z, int32_t facet, uint8_t flags,
                              int32_t lifetime);
  KVO_Tile_Sprite* add_sprite_by_index(int32_t number, float x, float y, float z, int32_t facet, uint8_t flags,
                                       int32_t lifetime);
  void remove_sprite(KVO_Tile_Sprite* s);
  void set_position(KVO_Tile_Sprite* s, float x, float y, float z);
  void set_sprite_visible(KVO_Tile_Sprite* s, int visible);
  void draw_tile(KVO_Tile_Sprite* first, int32_t tile_x, int32_t tile_y, KVO_Draw_Area* area, int32_t visibility);
  void update();
  void clear();
  void save(KVO_Byte_Writer& out) const;
  // False when the record could not be read whole (nothing after the damage is added).
  bool load(KVO_Byte_Reader& in);

  // The ground height (in height units, without the tile's elevation) and the step flag
  // of a point inside a tile of the given shape type.
  static float slope_height(int32_t shape_type, float fx, float fy, int32_t* step);

  int32_t get_current_slot() const { return current_slot; }
  void set_current_slot(int32_t slot) { current_slot = slot; }
  KVO_Tile_Sprite* active_head() const { return active; }
  size_t block_count() const { return blocks.size(); }
  int32_t active_count() const;

 private:
  void place(KVO_Tile_Sprite* s);
  void play_spawn_sound(KVO_Tile_Sprite* s);
  void unlink_wheel(KVO_Tile_Sprite* s);
  // Passes wheel steps (of the given number still due) that change nothing but the clock:
  // whole turns in which no instance runs out (when asked to look at the rounds) or a run
  // of empty slots. The steps passed; 0 when the next step has work.
  uint32_t skip_quiet_steps(uint32_t steps, bool look_at_rounds);
  uint32_t clock_now() const;

  std::vector<std::unique_ptr<std::array<KVO_Tile_Sprite, BLOCK_SIZE>>> blocks;
  KVO_Tile_Sprite* free_list = nullptr;
  KVO_Tile_Sprite* active = nullptr;
  std::array<KVO_Tile_Sprite*, WHEEL_SLOTS> wheel{};
  int32_t current_slot = 0;
  KVO_Sprite_World* world = nullptr;
  uint32_t last_tick = 0;
  int32_t random_counter = 0;
};
