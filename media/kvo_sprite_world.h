// What the sprites need from the objects, the world, the map and the sounds, behind small
// interfaces the world and object classes implement: the sprite code only draws, times and
// counts; the owners decide where a sprite stands and how loud it is.
#pragma once

#include <cstdint>
#include <functional>

class KVO_Sound;
class KVO_Color_Table;
class KVO_Sprite;
struct KVO_Tile_Sprite;

// An object that carries sprites (an object of the world).
class KVO_Sprite_Owner {
 public:
  virtual ~KVO_Sprite_Owner() = default;
  // Pan and volume of a sound at the object; false when it cannot be heard.
  virtual bool get_sound_pan_volume(int32_t& pan, int32_t& volume) = 0;
  virtual int32_t get_player_color() = 0;
  virtual void invalidate_map_area() = 0;
  // Terrain index of the tile the object stands on, and its master's class.
  virtual int32_t get_terrain() = 0;
  virtual int32_t get_master_class() = 0;
  virtual int32_t get_player_number() = 0;
};

// A map tile as the tile sprite list uses it.
struct KVO_Sprite_Tile {
  uint8_t shape_type = 0;   // slope form, 0 to 16
  uint8_t elevation = 0;    // whole height units
  KVO_Tile_Sprite* sprite_chain = nullptr;
  uint8_t sprite_count = 0;
};

// The world as the tile sprite list and the attachment nodes see it.
class KVO_Sprite_World {
 public:
  virtual ~KVO_Sprite_World() = default;
  virtual uint32_t world_time() = 0;           // milliseconds of game time
  virtual int32_t step_random() = 0;           // 0 to 32767, drawn once per world step
  virtual int32_t map_width() = 0;             // tiles
  virtual int32_t map_height() = 0;
  virtual KVO_Sprite_Tile* tile(int32_t col, int32_t row) = 0;
  virtual int32_t tile_unit_w() = 0;           // screen units per tile unit (half a diamond)
  virtual int32_t tile_unit_h() = 0;
  virtual float view_x() = 0;                  // view centre, tiles
  virtual float view_y() = 0;
  virtual float sound_scale() = 0;
  virtual int32_t display_width() = 0;         // pixels
  virtual int32_t viewing_player() = 0;
  virtual KVO_Sprite* sprite(int32_t number) = 0;   // null outside the table or an empty slot
};

// Services installed by the application and the sound subsystem. Every hook may be empty.
struct KVO_Sprite_Services {
  // Plays a world sound (play mode 2) at pan and volume, with a selection key (-1: none).
  std::function<void(KVO_Sound* sound, int32_t pan, int32_t volume, int32_t colour_key)> play_sound;
  std::function<int32_t(const KVO_Sound* sound)> sound_number;
  // Plain functions, not std::function: both run for every sprite drawn.
  int32_t (*player_color)(const KVO_Color_Table* table) = nullptr;
  std::function<void(int32_t bucket, uint32_t ms)> add_timing;
  // The map view's draw list: its current clickable box (null: none).
  void (*set_draw_list_box)(const int16_t* box) = nullptr;
  // The program's shared 0..32767 generator, for attachment start frames.
  std::function<int32_t()> random;
  // The millisecond clock.
  std::function<uint32_t()> clock;
};
KVO_Sprite_Services default_sprite_services();
// Inline, as every sprite drawn asks it.
inline KVO_Sprite_Services& kvo_sprite_services() {
  static KVO_Sprite_Services s = default_sprite_services();
  return s;
}

// Float to int as a cast would do it for sensible values; saved games and world data can
// hold any bit pattern, so out-of-range values are clamped and NaN gives 0.
inline int32_t sprite_float_to_int(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483520;
  if (v <= -2147483520.0f) return -2147483520;
  return int32_t(v);
}
