// Seams of the game layer for screens and subsystems still to come (see the header).
#include "app/front_end_seams.h"

#include <cstring>

#include "app/vorsk_game.h"
#include "comm/kvo_comm_recorder.h"
#include "ui/panel_system.h"
#include "world/kvo_game_world.h"
#include "screens/vorsk_screen_campaign_editor.h"
#include "screens/vorsk_screen_campaign_map.h"
#include "screens/vorsk_screen_campaign_selection.h"
#include "screens/vorsk_screen_credits.h"
#include "screens/vorsk_screen_select_scenario.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_options.h"
#include "screens/vorsk_screen_scenario_editor_open.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/vorsk_screen_mp_setup.h"

namespace front_seam {

// The setup, load, multiplayer, hotkey, credits, campaign, scenario choice and scenario
// editor Open screens; a name of none of them gives none.
panel* build_screen(VORSK_Game&, const char* name) {
  if (name && std::strcmp(name, "MP Setup Screen") == 0) {
    auto* setup = new VORSK_Screen_MP_Setup();
    if (!setup->error) return setup;
    delete setup;
  }
  if (name && std::strcmp(name, "Load Saved Game Screen") == 0) {
    auto* load = new VORSK_Screen_Load_Game();
    if (!load->error) return load;
    delete load;
  }
  if (name && std::strcmp(name, "Multiplayer Save Game Screen") == 0) {
    auto* save = new VORSK_Screen_MP_Save_Game(nullptr, 0);
    if (!save->error) return save;
    delete save;
  }
  if (name && std::strcmp(name, "Multiplayer Wait Screen") == 0) {
    auto* wait = new VORSK_Screen_MP_Wait();
    if (!wait->error) return wait;
    delete wait;
  }
  // The hotkey editor: over the Game Screen when a game runs (from its Config Dialog), else
  // over the Main Menu.
  if (name && std::strcmp(name, VORSK_Screen_Options::NAME) == 0) {
    auto* options = the_panel_system.find_panel("Game Screen") ? new VORSK_Screen_Options(1)
                                                                : new VORSK_Screen_Options();
    if (!options->error) return options;
    delete options;
  }
  if (name && std::strcmp(name, scr_cred::NAME) == 0) {
    auto* credits = new scr_cred();
    if (!credits->error) return credits;
    delete credits;
  }
  if (name && std::strcmp(name, VORSK_Screen_Campaign_Editor::NAME) == 0) {
    auto* editor = new VORSK_Screen_Campaign_Editor();
    if (!editor->error) return editor;
    delete editor;
  }
  if (name && std::strcmp(name, VORSK_Screen_Campaign_Selection::NAME) == 0) {
    auto* selection = new VORSK_Screen_Campaign_Selection();
    if (!selection->error) return selection;
    delete selection;
  }
  if (name && std::strcmp(name, VORSK_Screen_Campaign_Map::NAME) == 0) {
    auto* map = new VORSK_Screen_Campaign_Map();
    if (!map->error) return map;
    delete map;
  }
  if (name && std::strcmp(name, VORSK_Screen_Campaign_Missions::NAME) == 0) {
    auto* missions = new VORSK_Screen_Campaign_Missions(0);
    if (!missions->error) return missions;
    delete missions;
  }
  if (name && std::strcmp(name, VORSK_Screen_Select_Scenario::NAME) == 0) {
    auto* select = new VORSK_Screen_Select_Scenario();
    if (!select->error) return select;
    delete select;
  }
  if (name && std::strcmp(name, VORSK_Screen_Scenario_Editor_Open::NAME) == 0) {
    auto* open = new VORSK_Screen_Scenario_Editor_Open();
    if (!open->error) return open;
    delete open;
  }
  if (name && std::strcmp(name, "Load Multiplayer Saved Game Screen") == 0) {
    auto* load = new VORSK_Screen_Load_MP_Saved_Game();
    if (!load->error) return load;
    delete load;
  }
  return nullptr;
}

int start_address_launch(VORSK_Game& game, int host) { return game.launch_by_address(host); }
int start_lobby_launch(VORSK_Game& game) { return game.launch_from_lobby(); }

void end_session(VORSK_Game& game) { game.end_comm_session(); }
// The world a game leaves is emptied (its players, objects and map's lists go); the world
// data stays for the next game.
void reset_world(VORSK_Game& game) {
  // A recording is closed whole before the world it records goes.
  if (the_comm_recorder) the_comm_recorder->close();
  if (game.world) game.world->reset();
}

}  // namespace front_seam
