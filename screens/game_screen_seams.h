// What the Game Screen and its panels ask of parts that are still to come, in one place:
// the application's state they read, the world's update, the interface state the map views
// keep until the game object holds it, and the children the screen owns whose classes do
// not exist yet (the debug tool panel, the recorded-game controls), which stand in as plain
// hidden panels. When those parts land, their classes replace the stand-ins here.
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

namespace game_seam {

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
// The world's sprite of the gather-point flag (named "flag"), -1 when it has none.
int32_t gather_flag_sprite(KVO_Game_World* world);
// The production queue of a building as the object panel shows it: masters and counts in
// queue order, empty when the object has none.
struct Queue_Entry {
  int16_t master = -1;
  int16_t count = 0;
};
extern std::function<std::vector<Queue_Entry>(KVO_Static_Object* object)> production_queue;

// ---- stand-in children ----
// An empty hidden child (the debug tool panel, the recorded-game controls).
class Hidden_Stand_In : public panel {
 public:
  int setup_hidden(KVO_Draw_Area* area, panel* parent);
  void draw() override { redraw_level = 0; }
};

}  // namespace game_seam
