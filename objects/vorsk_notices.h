// The one place where the game's units and buildings leave what they tell the in-game
// interface and the computer players: game events (messages and sounds), object flashes and
// mini-map blips, seen objects for a computer player's information lists, and construction
// plan notices. Each call goes on to its receiver where one exists and is kept in a bounded
// record that the interface, the computer players and the tests read.
// Lifetime: the whole run; the world clears it when a game starts or is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

class KVO_Game_World;
class KVO_Player;
class KVO_Static_Object;

struct VORSK_Notice {
  enum Kind : uint8_t {
    GAME_EVENT,          // event, player, values a, b, c (VORSK_Game::notify)
    FLASH_OBJECT,        // object id, duration ms, mode, colour
    SIGNAL_OBJECT,       // object id, flag (mini-map blip)
    INFORMATION_OBJECT,  // a computer player saw an object: player, object id
    PLAN_FINISHED,       // player, building id, plan id
    PLAN_LOST,           // notice 6: player, x, y (whole tiles), plan id
    REDRAW_VIEWS,        // the whole map view, and the mini-map too when a is 1
    REFRESH_SELECTION,   // the Game Screen shows the local player's selected object again
    MARKER_STATUS,       // the Game Screen's status line: player marked the recorded game
    SHOW_INSTRUCTION,    // a scenario text in an instruction panel: a panel, b seconds
    CLEAR_INSTRUCTION,   // an instruction panel emptied: a panel
    COMMAND_PANEL,       // the command panel rebuilt for the game's command-panel mode a
  };
  Kind kind = GAME_EVENT;
  int32_t event = 0;   // the game event number (GAME_EVENT only)
  int32_t player = -1;
  int32_t a = 0, b = 0, c = 0;
};

class VORSK_Notice_Recorder {
 public:
  // The oldest entries go first beyond this many.
  static constexpr size_t LIMIT = 4096;

  void add(const VORSK_Notice& n);
  void clear() { entries.clear(); }
  // How many recorded entries match (kind, and the event for game events; -1 any).
  int32_t count(VORSK_Notice::Kind kind, int32_t event = -1) const;
  const VORSK_Notice* last(VORSK_Notice::Kind kind, int32_t event = -1) const;

  std::deque<VORSK_Notice> entries;
};

VORSK_Notice_Recorder& vorsk_notices();

// Where signals and flashes go on from the record: the game object fills these with its
// views (the objects cannot see them); empty, they are only recorded.
struct VORSK_Notice_Receivers {
  void (*signal_object)(KVO_Static_Object* object, int32_t flag) = nullptr;
  void (*flash_object)(int32_t object_id, int32_t duration_ms, int32_t mode, int32_t colour) = nullptr;
  void (*redraw_views)(int32_t with_mini_map) = nullptr;
  void (*refresh_selection)() = nullptr;
  void (*marker_status)(int32_t player) = nullptr;
  void (*show_instruction)(const char* text, const char* sound, int32_t seconds, int32_t panel) = nullptr;
  void (*clear_instruction)(int32_t panel) = nullptr;
  void (*rebuild_command_panel)() = nullptr;
  // The resource panel's warning flag: 0 while no panel exists.
  int32_t (*resource_panel_flag)() = nullptr;
};
VORSK_Notice_Receivers& vorsk_notice_receivers();

// The game's event entry: recorded, then handed to the game object when the world has one.
void vorsk_game_event(KVO_Game_World* world, int32_t event, int32_t player, int32_t a = 0, int32_t b = 0,
                      int32_t c = 0);
void vorsk_flash_object(int32_t object_id, int32_t duration_ms, int32_t mode, int32_t colour);
void vorsk_signal_object(KVO_Static_Object* object, int32_t flag);
// What the player sees changed as a whole (the map shown or fogged): the views redraw all.
void vorsk_redraw_views(int32_t with_mini_map);
// What the command executors ask of the Game Screen: the selected object shown again (once
// per command step), and the status message that a player marked the recorded game.
void vorsk_refresh_selection();
void vorsk_marker_status(int32_t player);
// A scenario's texts over the map: one of the Game Screen's three instruction panels (any
// other number is panel 0) shows a text for some seconds (0 or less: until cleared), or is
// emptied. Nothing is shown while no Game Screen exists.
void vorsk_show_instruction(const char* text, const char* sound, int32_t seconds, int32_t panel);
void vorsk_clear_instruction(int32_t panel);
// The game's command-panel mode changed: the Game Screen builds its command buttons again.
void vorsk_rebuild_command_panel(int32_t mode);
// Whether the resource panel warns of a shortage; 0 while it does not exist.
int32_t vorsk_resource_panel_flag();
void vorsk_information_add_object(KVO_Player* player, KVO_Static_Object* object);
void vorsk_plan_finished(KVO_Player* player, int32_t building_id, int32_t plan_id);
void vorsk_plan_lost(KVO_Player* player, float x, float y, int32_t plan_id);
