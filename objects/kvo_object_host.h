// What the objects read of the game and ask of the map's own structures, in one small host
// record: the game's settings that objects follow (game mode, frame style, the unit log),
// and the hooks to the obstruction indexes, the players' visibility and the zone maps. The
// world and the application fill it; every hook may be empty, which makes its call do
// nothing (and the visibility read 15, visible), so objects work on a bare world in tests.
#pragma once

#include <cstdint>
#include <functional>

class KVO_Static_Object;
class KVO_Player;
class KVO_Sound;

struct KVO_Object_Host {
  // ---- game settings (whole run; the application keeps them current) ----
  int32_t game_mode = 0;          // 7 while the scenario editor runs
  uint8_t frame_style = 2;        // 0 simple, 1 corner ticks, 2 and 3 box (3 frames everything)
  int32_t frame_switch = 0;       // 1: corner-tick frames only
  uint8_t unit_log = 0;           // the unit log writes while on
  int32_t unit_filter = -1;       // only this object id, -1 every object
  uint8_t generating_map = 0;     // set while a map is generated: no creation sounds
  uint8_t object_sounds = 1;      // object creation and completion sounds
  uint8_t debug_ids = 0, debug_formations = 0;
  uint8_t view_draws_objects = 1;
  int32_t view_height = 0;        // pixels of the main view; 0: the display's width
  uint8_t visibility_mode = 0;    // the world's; ghosts are made in modes 0 and 3
  int32_t instant_work = 0;       // work steps take 1000 or the whole remaining amount

  // ---- the obstruction index of the object's movement layer (0 ground, 1 air) ----
  std::function<void(KVO_Static_Object* object, int layer, int mark)> update_obstruction;
  std::function<void(KVO_Static_Object* object, int layer)> remove_obstruction;

  // ---- the players' visible maps ----
  std::function<void(KVO_Player* p, int32_t x, int32_t y, int32_t radius, int32_t variant, bool local, int32_t id)>
      reveal_circle, hide_circle;
  std::function<void(KVO_Player* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool local, int32_t id)>
      reveal_rect, hide_rect;
  // 15 visible, 128 explored only, 0 unexplored.
  std::function<int32_t(KVO_Player* p, int32_t x, int32_t y)> get_visibility;
  // The unified visibility cell of a tile: bit n of the low half while player n sees it, bit
  // n of the high half once explored. Null outside the map or without cells.
  std::function<uint32_t*(int32_t x, int32_t y)> visibility_cell;
  // The tile's shield-coverage and detection masks, bit p-1 for player p.
  std::function<uint32_t(int32_t x, int32_t y)> coverage_mask, detection_mask, owner_mark_mask;

  // ---- zone maps: the zone of a tile for a passability row, cached by index ----
  std::function<int32_t(int16_t restriction, int32_t& index, int32_t x, int32_t y)> get_zone;

  // ---- sounds and the pointer ----
  std::function<void(KVO_Sound* sound, int32_t pan, int32_t volume, int32_t colour)> play_sound;
  std::function<void()> poll_pointer;
  // The unit log's open, write and close, for tests (empty: the file through the path map).
  std::function<void(const char* line)> unit_log_line;
};

// Inline, as objects ask it for every object they draw.
inline KVO_Object_Host& kvo_object_host() {
  static KVO_Object_Host host;
  return host;
}

// The calls objects make: the hook when the host has one, else the world map's structures.
void object_update_obstruction(KVO_Static_Object* o, int layer);
void object_remove_obstruction(KVO_Static_Object* o, int layer);
uint32_t* object_visibility_cell(int32_t x, int32_t y);
// Sight goes to the player's own visible map unless a hook takes it; a player without one sees
// everything (15).
void object_sight_circle(KVO_Player* p, bool reveal, int32_t x, int32_t y, int32_t radius, int32_t variant,
                         bool local, int32_t id);
void object_sight_rect(KVO_Player* p, bool reveal, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool local,
                       int32_t id);
int32_t object_visibility(KVO_Player* p, int32_t x, int32_t y);
int32_t object_zone(KVO_Static_Object* o, int32_t x, int32_t y);

class KVO_Color_Table;

// The renderer state an object sets around its drawing and resets afterwards: the object
// the picking buffer records, the ground line for depth, and the two effect switches.
struct KVO_Object_Draw_State {
  int32_t object_id = -1;
  int32_t ground_line = 0;
  uint8_t colour_remap = 0;
  KVO_Color_Table* colour_table = nullptr;
  uint8_t second_effect = 0;
};
KVO_Object_Draw_State& object_draw_state();
