// Screen switching of the game layer: the Blank Screen, the menus, the status screen and
// the error screen, and leaving a game. Every switch that cannot build the screen it
// needs falls back to the Main Menu; when that cannot be built either, the program closes.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_music_player.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_notices.h"
#include "screens/scr_sed.h"
#include "screens/vorsk_screen_campaign_map.h"
#include "screens/vorsk_screen_campaign_selection.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/tpnl_inv.h"
#include "screens/vorsk_screen_status.h"
#include "screens/vote_dialog.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "ui/screen_panel.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// Moves the program between its full screens by building, showing and destroying panels that are
// known by name. The larger switches first make the Blank Screen current, clear away old panels,
// build the new screen, test its error field and only then show it. game_screen is a raw pointer
// to the Game Screen panel and is cleared wherever that panel is destroyed. editor_return_name
// marks a test game started from the scenario editor and steers leave_game back there. The world's
// notices reach the screens through receivers that look up the current game, view or screen at
// each call.
KVO_Draw_Area* VORSK_Game::main_render_area() const { return draw_system ? draw_system->back_buffer : nullptr; }

namespace {

// The world a game leaves is emptied (its players, objects and map's lists go); the world
// data stays for the next game. A recording is closed whole before the world it records goes.
void reset_world(VORSK_Game& game) {
  if (the_comm_recorder) the_comm_recorder->close();
  if (game.world) game.world->reset();
}

// destroy_dialogs goes through this list by name, so a dialog missing from it stays open when a
// game is left or restarted.
const char* const DIALOGS[] = {
    "Full Map Print Dialog", "Full Map Print Status Dialog", "OKDialog", "YesNoDialog", "RestartDialog",
    "QuitGameDialog", "CloseProgramDialog", "QuitAndLoadDialog", "ResignDialog", "Quit Dialog", "New Dialog",
    "Open Dialog", "Load Dialog", "NewSaveDialog", "OpenSaveDialog", "QuitSaveDialog", "RestartReplayDialog",
    "SessionCancelledOKDialog", "Cancel Dialog", "Help Dialog", "About Dialog", "Send Quick Message Dialog",
    "Mission Dialog", "Send Message Dialog", "Vote System Dialog", "Diplomacy Dialog", "Menu Dialog",
    "Objective Dialog", "Object List Dialog", "Save Game Screen", "Load Saved Game Screen",
    "Load Multiplayer Saved Game Screen", "End Screen", "Aftermath Screen", "Achievements Screen",
    "Multiplayer Wait Screen", "Multiplayer Disconnect Screen", "Multiplayer Save Game Screen",
    "One Button Tech Tree Screen"};

}  // namespace

// With 0 the Game Screen stays, and callers such as restart_game remove it themselves; otherwise
// it goes too, and game_screen is cleared so that it does not dangle.
void VORSK_Game::destroy_dialogs(int with_game_screen) {
  for (const char* n : DIALOGS) ui::destroy_panel(n);
  if (with_game_screen) {
    ui::destroy_panel("Game Screen");
    ui::destroy_panel("Combat Comparison Run Screen");
    game_screen = nullptr;
  }
}

// Returns 1 once a menu is showing. A 0 means that even the Main Menu could not be built: the
// Blank Screen is then still current, the game mode is unchanged, and the caller has to act, which
// the callers in this file do by closing the window.
int VORSK_Game::go_to_menu(int kind) {
  // Comes first so that the screen on show is not one of those destroyed next.
  the_panel_system.set_current_panel("Blank Screen", 0);
  destroy_dialogs(1);
  for (const char* n : {"Scenario Editor Menu", "Scenario Editor Open", "Save Game Screen", "Scenario Editor Screen"})
    ui::destroy_panel(n);
  set_menu_window_size();

  // Kinds 2 to 4 go back into a campaign: its map, its missions or the list of campaigns.
  const bool missions = kind == 4 || (kind == 2 && campaign_step == 3);
  // Kinds 4 and 3 fix the screen by themselves, while kind 2 depends on campaign_step: 3 gives the
  // missions, 1 the map, and another value, such as the 4 that start_play sets, the list of
  // campaigns.
  const bool map = kind == 3 || (kind == 2 && campaign_step == 1);
  panel* screen = nullptr;
  if (kind < 2 || kind > 4) {
    // A Main Menu left over from an earlier switch gives way to the new one.
    ui::destroy_panel("Main Menu");
    auto* menu = new VORSK_Screen_Main_Menu();
    // The constructor reports failure through this field, so a half-built menu has to be deleted
    // here before anything shows it.
    if (menu->error) {
      delete menu;
      return 0;
    }
    screen = menu;
  } else {
    if (missions) screen = ui::build_panel<VORSK_Screen_Campaign_Missions>(0);
    else if (map) screen = ui::build_panel<VORSK_Screen_Campaign_Map>();
    else screen = ui::build_panel<VORSK_Screen_Campaign_Selection>();
    // Recurses one level at most, because kind 1 takes the Main Menu branch above.
    if (!screen) return go_to_menu(1);   // that screen could not be set up
  }
  the_panel_system.set_current_panel(screen->get_name(), 0);
  set_game_mode(2);
  // The flag is cleared before the dialog is tried, so the warning is not repeated on the next
  // visit to a menu.
  if (low_memory_warning) {
    low_memory_warning = false;
    if (auto* ez = dynamic_cast<panel_ez*>(screen)) ez->popup_ok_dialog_by_id(2015, nullptr, 400, 190, 0);
  }
  // The flag keeps a return to the menu from starting the tune again. Without a music player it
  // stays false.
  if (music_player && !menu_music_started) {
    menu_music_started = true;
    music_player->play_file("open.mid", 0, 0);
  }
  return 1;
}

// Reuses a Status Screen that is already there and otherwise builds one; start_flag matters only
// when it is built, and the two unnamed numbers are ignored. Returns 0 when the screen cannot be
// built.
int VORSK_Game::show_status_text(const char* text, int, int, int player_lines, int start_flag) {
  if (auto* status = dynamic_cast<VORSK_Screen_Status*>(the_panel_system.find_panel("Status Screen"))) {
    status->set_text(text, player_lines);
    // start_game and load_saved_game go straight on to loading after this call, so the window is
    // updated here rather than left for later.
    update_window();
  } else {
    auto* s = new VORSK_Screen_Status("Status Screen", text, "scr2", 50052, player_lines, start_flag);
    if (s->error) {
      delete s;
      return 0;
    }
  }
  return the_panel_system.set_current_panel("Status Screen", 0);
}

int VORSK_Game::show_status_screen(int text_id, int a, int b, int player_lines, int start_flag) {
  char text[257] = {};
  copy_string(text_id, text, sizeof text);
  return show_status_text(text, a, b, player_lines, start_flag);
}

void VORSK_Game::restore_previous_screen() {
  the_panel_system.restore_previous_panel(1);
}

// Returns 1 in both cases, so the result does not tell whether the error was shown or the window
// was closed.
int VORSK_Game::show_main_error(int text_id) {
  auto* screen = new VORSK_Screen_Main_Error();
  if (screen->error) {
    delete screen;
    close_window();
    return 1;
  }
  screen->set_message_id(text_id);
  the_panel_system.set_current_panel("Main Error Screen", 0);
  return 1;
}

void VORSK_Game::leave_game() {
  end_comm_session();
  // With mode 0 get_main_view and get_diamond_map return null, so notices raised while the world
  // is emptied find no view to draw in.
  set_game_mode(0);
  // setup_new_game prefers a slot name over a random one for computer players, so names left here
  // would carry over into the next game.
  for (int i = 0; i < 8; ++i) slot_names[i][0] = 0;
  reset_world(*this);
  // A test game from the editor goes back to the editor, on the copy it played.
  if (editor_return_name[0] && is_single_player() && !is_campaign_game()) {
    destroy_dialogs(0);
    game_screen = nullptr;
    ui::destroy_panel("Game Screen");
    // The name is copied out and then cleared before the editor starts, so a later game does not
    // lead back to the editor by mistake.
    const std::string file = std::string(editor_return_name) + ".scx";
    editor_return_name[0] = 0;
    if (start_scenario_editor(file.c_str(), 0, 1)) return;
    // A failed start_scenario_editor has already tried the menu itself; a Main Menu that exists is
    // therefore kept, and only a missing one is tried again.
    if (!the_panel_system.find_panel("Main Menu") && !go_to_menu(1)) close_window();
    return;
  }
  if (go_to_menu(1)) {
    destroy_dialogs(0);
    game_screen = nullptr;
    ui::destroy_panel("Game Screen");
    editor_return_name[0] = 0;
  } else {
    close_window();
  }
}

// Returns true when the game runs again. Otherwise the player is left at the Main Menu with a
// message, or the window closes if either of those fails.
bool VORSK_Game::restart_game() {
  the_panel_system.set_current_panel("Blank Screen", 0);
  ui::destroy_panel("Status Screen");
  destroy_dialogs(0);
  game_screen = nullptr;
  ui::destroy_panel("Game Screen");
  ui::destroy_panel("Combat Comparison Run Screen");
  set_game_mode(0);
  reset_world(*this);
  // Puts back the slot states that setup_new_game saved at the last start. Slots count from 1 and
  // the array from 0, so slot 3 takes saved_slot_states[2].
  if (comm_handler)
    for (int slot = 1; slot <= 8; ++slot) comm_handler->set_player_state(slot, saved_slot_states[slot - 1]);
  int started = 0;
  if (get_loaded_from_save()) {
    // A copy is needed because load_saved_game writes restart_name again.
    const std::string name = restart_name;
    // restart_name has no extension, so the forms are tried in order until one loads: fort becomes
    // fort.gax, fort.gam, then fort.mgx as kind 3 and as kind 4. An empty name tries none and ends
    // in the failure path.
    const std::pair<const char*, int> forms[] = {{".gax", 0}, {".gam", 0}, {".mgx", 3}, {".mgx", 4}};
    for (const auto& [extension, kind] : forms)
      if (!started && !name.empty()) started = load_saved_game((name + extension).c_str(), kind);
  } else {
    // The same random map again: its seed of the last start, for this start only.
    const bool random_map = !is_scenario_game() && !is_campaign_game();
    // The player's own choice is put back whether or not the start succeeds. With random_map_seed
    // at -1 and a last seed of 500, the start uses 500 and the field then returns to -1.
    const int requested = random_map_seed;
    if (random_map && last_random_map_seed >= 0) random_map_seed = last_random_map_seed;
    // The argument 1 goes directly into play, without the start video.
    started = start_game(1);
    random_map_seed = requested;
  }
  if (started) return true;
  auto* menu = go_to_menu(1) ? dynamic_cast<panel_ez*>(the_panel_system.find_panel("Main Menu")) : nullptr;
  if (!menu || !menu->popup_ok_dialog_by_id(2401, nullptr, 450, 100, 1)) close_window();
  return false;
}

// On failure this goes to the Main Menu itself, or closes the window, before it returns 0, so a
// caller must expect the menu to be there already.
int VORSK_Game::start_scenario_editor(const char* file, int flag_a, int flag_b) {
  set_wait_cursor();
  ai_setup_request = 0;
  the_panel_system.set_current_panel("Blank Screen", 0);
  set_game_window_size();
  // An earlier editor goes first, since the new one is shown and found under the same name.
  ui::destroy_panel(scr_sed::NAME);
  ui::destroy_panel("Main Menu");
  auto* editor = new scr_sed(file, flag_a, flag_b);
  if (editor->error) {
    delete editor;
    ui::destroy_panel("Status Screen");
    set_game_mode(0);
    set_arrow_cursor();
    if (!go_to_menu(0)) close_window();
    return 0;
  }
  // The music stops only once the editor is built; after a failure it plays on into the menu.
  if (music_player) music_player->stop();
  the_panel_system.set_current_panel(scr_sed::NAME, 0);
  for (const char* n : {"Scenario Editor Open", "Scenario Editor Menu", "Status Screen"}) ui::destroy_panel(n);
  set_arrow_cursor();
  return 1;
}

int VORSK_Game::test_scenario(const char* name) {
  // Copied before the editor is destroyed below, in case name points into it.
  const std::string stem = name ? name : "";
  // Must be set before start_scenario, which keeps the editor's difficulty when this name is
  // present; leave_game later uses it to find the way back.
  std::snprintf(editor_return_name, sizeof editor_return_name, "%s", stem.c_str());
  ui::destroy_panel(scr_sed::NAME);
  set_game_mode(0);
  // Takes the bare stem because start_scenario tries .scx and then .scn by itself, whereas the
  // editor below needs the full file name.
  if (start_scenario(stem.c_str(), 1)) return 1;
  // The copy did not start: the editor again on it, else the menus.
  editor_return_name[0] = 0;
  if (!start_scenario_editor((stem + ".scx").c_str(), 0, 0) && !go_to_menu(1)) close_window();
  return 0;
}

// Returns null outside modes 4 to 7, and in those modes when the matching screen is missing, so
// callers have to test the result. Mode 7 without an editor falls through to the last line and
// gives null there.
KVO_Main_View* VORSK_Game::get_main_view() {
  if (game_mode == 7)
    if (scr_sed* editor = the_scenario_editor()) return editor->map_view;
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
  return screen && game_mode >= 4 && game_mode <= 6 ? screen->map_view : nullptr;
}

// Follows the same mode rules as get_main_view, so both views come from the same screen.
KVO_Diamond_Map_View* VORSK_Game::get_diamond_map() {
  if (game_mode == 7)
    if (scr_sed* editor = the_scenario_editor()) return editor->mini_map;
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
  return screen && game_mode >= 4 && game_mode <= 6 ? screen->mini_map : nullptr;
}

// What the game's objects signal and flash goes to the views of the game they belong to.
void vorsk_game_notice_receivers() {
  // The receivers capture nothing and look up the game at each call, so they remain usable when a
  // screen is replaced, and a notice without a matching view or screen is dropped.
  vorsk_notice_receivers().signal_object = [](KVO_Static_Object* o, int32_t flag) {
    // The object's own world names the game; the global one serves only when the object, its owner
    // or that owner's world is null.
    basegame* g = o && o->owner && o->owner->world ? o->owner->world->game_object : the_vorsk_game();
    if (auto* d = g ? dynamic_cast<VORSK_Diamond_Map_View*>(g->get_diamond_map()) : nullptr) d->signal_object(o, flag);
  };
  vorsk_notice_receivers().flash_object = [](int32_t id, int32_t duration, int32_t mode, int32_t colour) {
    if (VORSK_Game* g = the_vorsk_game())
      if (KVO_Main_View* v = g->get_main_view()) v->flash_object(id, duration, mode, colour);
  };
  vorsk_notice_receivers().refresh_selection = [] {
    VORSK_Game* g = the_vorsk_game();
    if (auto* screen = g ? dynamic_cast<VORSK_Screen_Game*>(g->game_screen) : nullptr) screen->update_selected_object();
  };
  vorsk_notice_receivers().marker_status = [](int32_t player) {
    VORSK_Game* g = the_vorsk_game();
    auto* screen = g ? dynamic_cast<VORSK_Screen_Game*>(g->game_screen) : nullptr;
    if (!screen) return;
    // The name the session knows the player by, else the world's.
    std::string who;
    // valid has to pass before the player number is used as an index into the session's names.
    if (g->comm_handler && g->comm_handler->valid(player)) who = g->comm_handler->name[size_t(player)];
    if (who.empty() && g->world)
      if (KVO_Player* p = g->world->get_player(player)) who = p->name;
    screen->show_status_message(1, who.c_str(), 1);
  };
  vorsk_notice_receivers().show_instruction = [](const char* text, const char* sound, int32_t seconds, int32_t panel) {
    VORSK_Game* g = the_vorsk_game();
    if (auto* screen = g ? dynamic_cast<VORSK_Screen_Game*>(g->game_screen) : nullptr)
      screen->show_trigger_message(text, 243, seconds, panel, sound);
  };
  vorsk_notice_receivers().clear_instruction = [](int32_t panel) {
    VORSK_Game* g = the_vorsk_game();
    if (auto* screen = g ? dynamic_cast<VORSK_Screen_Game*>(g->game_screen) : nullptr)
      screen->clear_trigger_message(panel);
  };
  vorsk_notice_receivers().rebuild_command_panel = [] {
    VORSK_Game* g = the_vorsk_game();
    if (auto* screen = g ? dynamic_cast<VORSK_Screen_Game*>(g->game_screen) : nullptr) screen->rebuild_command_panel();
  };
  vorsk_notice_receivers().resource_panel_flag = [] { return the_resource_panel ? the_resource_panel->get_any_indicator() : 0; };
  vorsk_notice_receivers().redraw_views = [](int32_t with_mini_map) {
    VORSK_Game* g = the_vorsk_game();
    if (KVO_Main_View* v = g ? g->get_main_view() : nullptr) v->set_redraw(2);
    // The condition groups as g and with_mini_map together, so a zero flag leaves the mini map
    // alone while the main view is still redrawn.
    if (KVO_Diamond_Map_View* d = g && with_mini_map ? g->get_diamond_map() : nullptr) d->set_redraw(2);
  };
}

// The old screen is destroyed and its pointer cleared before the new one is built, so a failure
// leaves game_screen null and the mode unchanged; start_play then empties the world and goes back
// to the previous screen.
int VORSK_Game::open_game_screen() {
  ui::destroy_panel("Game Screen");
  game_screen = nullptr;
  auto* screen = new VORSK_Screen_Game();
  if (screen->error) {
    delete screen;
    return 0;
  }
  game_screen = screen;
  set_game_mode(4);
  the_panel_system.set_current_panel("Game Screen", 0);
  // The handler opens the Vote System Dialog over this screen when a session stalls.
  if (comm_handler) attach_vote_dialog(*comm_handler);
  return 1;
}

