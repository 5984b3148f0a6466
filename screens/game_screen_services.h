// What the Game Screen and its panels read of the application and the world, in one place:
// the application's state, the world's update, the objects' production and combat values, and
// the interface state handed to the map views.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/panel.h"

class KVO_Game_World;
class KVO_Shape;
class text_table;
class KVO_Player;
class KVO_Static_Object;

namespace game_services {

// ---- the application ----
int game_mode();                    // 0 without an application
bool single_player();
bool multiplayer();
bool scenario_game();
int rollover_text_setting();        // 1 on, 0 off
// The average world-update time of the last timing period (bucket 1 over the updates
// counted; a count of 0 taken as 1).
uint32_t average_update_ms();
KVO_Player* local_player();
KVO_Game_World* world();

// ---- the archives, as the Game Screen reads them (tests refuse single resources) ----
extern std::function<KVO_Shape*(const char* name, int id)> load_shape;
extern std::function<text_table*(const char* name, uint32_t id)> load_table;
// Whether the screen information ('bina' resource id) can be read.
extern std::function<bool(uint32_t id)> screen_info_present;

// ---- the world ----
// One world update: its result (1 the game is over; any other value, play goes on) and the
// world time it advanced.
int world_update(KVO_Game_World* world, uint32_t* step);
// The player's primary selection (null when nothing is selected).
KVO_Static_Object* primary_selection(KVO_Player* player);
int selection_count(KVO_Player* player);

// ---- the map views ----
// The application's game mode, pause, game kind, detail level and interface mode handed to
// the views before they take input or draw; an interface mode the views carried out and
// reset goes back to the application.
void sync_view_state();
// The world's sprite of the gather-point flag, -1 when it has none.
int32_t gather_flag_sprite(KVO_Game_World* world);

// ---- what the object panel reads of game objects ----
// What a building is doing: its production (kind 'f' training, 'g' research, '{', '|', '}'
// the building's other actions; 0 nothing) with the id and percent, its training queue (each
// master as often as it is queued, in order) and why the queue waits (-1 it does not, 4
// housing, 32 the population cap); and, while it is built, its construction percent. A unit
// answers only its actions '|' and '}'.
struct Production {
  int kind = 0;
  int id = -1;
  int percent = 0;
  std::vector<int16_t> queue;
  int waiting_reason = -1;
  int construction_percent = 100;
};
extern std::function<Production(KVO_Static_Object* building)> production_of;
// An object's combat values, each with its base (the prototype's shown value), and the
// extra shots a building fires; false when the object has none.
struct Combat_Values {
  int attack = 0, base_attack = 0;
  int armour = 0, base_armour = 0;
  int pierce = 0, base_pierce = 0;
  float range = 0, base_range = 0;
  int extra_shots = 0;
};
extern std::function<bool(KVO_Static_Object* object, Combat_Values& out)> combat_values;
// The yes/no tests the object panel shows as status icons: 1 in a formation, 2 (with its
// argument) the two-state flag of walls and gates is on, 3 the unit AI holds a stance other
// than the default, 4 a resource object is used up.
extern std::function<bool(KVO_Static_Object* object, int test, int argument)> status_test;
// The trade value of a market for the player (100 when there is none to compare with).
int trade_value(KVO_Player* player, KVO_Static_Object* market);


}  // namespace game_services
