// The in-game Menu Dialog.
#include "screens/menu_dialog.h"

#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "platform/text_compare.h"
#include "screens/config_dialog.h"
#include "screens/small_dialogs.h"
#include "screens/vorsk_screen_achievements.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

// The new screen is checked for an error before it is made current, so a failed screen is deleted
// here and the panel system still shows whatever was current. After success this function keeps no
// pointer: the screen is found by its name. Only the multiplayer screen receives leave, and only
// the single-player one receives was_paused.
bool open_save_game_screen(bool multiplayer, bool was_paused, bool leave) {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return false;
  if (multiplayer) {
    // A game saved before (or restored) proposes its own name again. The header keeps the
    // file name; the screen adds the extension itself, so it is not proposed twice.
    std::string proposed;
    // A name is proposed only from a valid session header; without one the string stays empty and
    // the screen is given a null name.
    if (g->comm_handler && g->comm_handler->session_header.valid) {
      proposed = g->comm_handler->session_header.file_name;
      // The size test keeps substr in range and leaves a bare ".msx" alone, so stripping cannot
      // produce an empty name. "Duel.MSX" becomes "Duel".
      if (proposed.size() > 4 && (platform::equal_no_case(proposed.substr(proposed.size() - 4), ".msx") ||
                                  platform::equal_no_case(proposed.substr(proposed.size() - 4), ".mgs")))
        proposed.resize(proposed.size() - 4);
    }
    auto* save = new VORSK_Screen_MP_Save_Game(proposed.empty() ? nullptr : proposed.c_str(), leave ? 1 : 0);
    if (save->error) {
      delete save;
      return false;
    }
    the_panel_system.set_current_panel("Multiplayer Save Game Screen", 0);
    return true;
  }
  auto* save = new VORSK_Screen_Save_Game(0, nullptr, 0);
  if (save->error) {
    delete save;
    return false;
  }
  save->was_paused = was_paused;
  the_panel_system.set_current_panel("Save Game Screen", 0);
  return true;
}

// The table is in display order, and each shown row takes the next y. A single-player game without
// a recording shows values 4, 1, 3, 11, 5, 10, 6 at tops 26, 66, 99, 132, 165, 198, 238. The
// values are what action() switches on, so the two must change together.
std::vector<MenuDialog::Button> MenuDialog::layout(const Conditions& c) {
  const bool mp = c.multiplayer, sp = !c.multiplayer;
  const bool achievements = mp && (c.game_over || !c.playing || c.replaying);
  const struct {
    int text, value;
    bool shown;
  } table[] = {{9273, 4, true},
               {9280, 12, mp && c.playing},
               {9271, 7, achievements},
               {9272, 1, sp || c.playing},
               {9288, 13, mp && c.playing},
               {9276, 3, sp},
               {9279, 11, sp},
               {9289, 14, c.recording},
               {9274, 5, true},
               {9209, 10, true},
               {9275, 6, true}};
  // A multiplayer game the local player is out of shows fewer buttons, so its column starts lower;
  // each optional extra button then lifts the start by 17, about half a row.
  int y = mp && !c.playing ? 78 : 26;
  if (achievements) y -= 17;
  if (c.recording) y -= 17;
  std::vector<Button> out;
  for (const auto& t : table) {
    if (!t.shown) continue;
    // The gap is 40 after the first button and before the last one (value 6), and 33 elsewhere.
    if (!out.empty()) y += out.size() == 1 || t.value == 6 ? 40 : 33;
    out.push_back({t.text, t.value, y});
  }
  return out;
}

MenuDialog::Conditions MenuDialog::current_conditions() {
  Conditions c;
  VORSK_Game* g = the_vorsk_game();
  if (!g) return c;
  c.multiplayer = g->is_multiplayer();
  // Without a current player, playing keeps its default of true.
  if (const KVO_Player* p = g->get_player()) c.playing = p->game_status == STATUS_PLAYING;
  c.game_over = g->world && g->world->is_game_over() != 0;
  c.recording = the_comm_recorder && the_comm_recorder->recording > 0;
  c.replaying = the_comm_recorder && the_comm_recorder->replaying > 0;
  return c;
}

MenuDialog::MenuDialog(panel* opener) : dialog_panel("Menu Dialog") {
  VORSK_Game* g = the_vorsk_game();
  // The opener pauses a single-player game first; what counts is the state before that.
  was_paused = g && g->auto_paused_state != 0;
  const std::vector<Button> shown = layout(current_conditions());
  // Nothing has been created yet when setup fails, so the buttons stay null and the destructor has
  // nothing to free.
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 316, 326, "dlg_men", 50015, 1)) return;
  if (opener) set_fixed_position(opener->get_width() / 2 - 140, opener->get_height() / 2 - 163, 316, 326);
  std::vector<panel*> ring;
  for (size_t i = 0; i < shown.size() && i < buttons.size(); ++i) {
    // The last argument becomes the state value that action() reads back. On failure the buttons
    // already made stay in the array, and the destructor deletes them.
    if (!create_button_by_id(this, &buttons[i], shown[i].text_id, -1, 38, shown[i].y, 220, 30, 0, 0, shown[i].value))
      return;
    ring.push_back(buttons[i]);
  }
  if (ring.empty()) return;
  // layout() ends with value 6 under every condition, so the last button in the ring is the one
  // that returns to the game; it gets Escape and the first focus.
  auto* back = static_cast<pnl_btn*>(ring.back());
  back->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  set_tab_order(ring.data(), int(ring.size()));
  set_focused_child(back);
  set_bevel_look(0);
}

MenuDialog::~MenuDialog() {
  for (pnl_btn*& b : buttons) {
    delete b;
    b = nullptr;
  }
}

// Unpauses only a single-player game that was running before the menu opened; a pause the player
// had set earlier survives the menu.
void MenuDialog::resume() {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->is_single_player() && !was_paused) g->set_pause(0, 0);
}

void MenuDialog::close_to_game() {
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel("Menu Dialog");
}

// owner is copied before close_to_game() destroys the dialog. The question goes on the Game Screen
// when there is one, else on the old opener; if neither is a panel_ez, nothing is asked.
void MenuDialog::ask_over_game(int text_id, const char* name) {
  panel* opener = owner;
  close_to_game();
  if (auto* over = dynamic_cast<panel_ez*>(the_panel_system.find_panel("Game Screen"))) opener = over;
  if (auto* ez = dynamic_cast<panel_ez*>(opener)) ez->popup_yes_no_dialog_by_id(text_id, name, 450, 100);
}

intptr_t MenuDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  auto* b = dynamic_cast<pnl_btn*>(from);
  VORSK_Game* g = the_vorsk_game();
  if (code != 1 || !b || !g) return panel_ez::action(from, code, v1, v2);
  // Of these branches only 14 and 6 call resume(); the others leave the pause as it stands.
  switch (b->get_state_value()) {
    case 4: ask_over_game(3101, "QuitGameDialog"); return 1;
    case 12: ask_over_game(3103, "ResignDialog"); return 1;
    case 3: ask_over_game(3100, "QuitAndLoadDialog"); return 1;
    case 11: {
      // While a recording plays with its controls up, Restart starts the recording again.
      auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
      if (screen && screen->is_replay_restart_shown()) ask_over_game(12100, "RestartReplayDlg");
      else ask_over_game(3102, "RestartDialog");
      return 1;
    }
    case 5:
    case 10: {
      panel* opener = owner;
      // The button belongs to the dialog, so its value is read before the dialog is closed.
      const bool about = b->get_state_value() == 10;
      close_to_game();
      if (auto* over = dynamic_cast<panel_ez*>(the_panel_system.find_panel("Game Screen"))) opener = over;
      if (about) open_about_dialog(dynamic_cast<panel_ez*>(opener));
      else if (auto* config = new ConfigDialog(opener); config->error) ui::destroy_panel("Config Dialog");
      return 1;
    }
    case 7:
      show_menu_achievements(*g);
      return 1;
    // The menu is destroyed only once the save screen exists; if that fails, the menu stays up and
    // can be used again.
    case 1:
    case 13:
      // Save and Leave leaves the game once every machine has saved it.
      if (open_save_game_screen(g->is_multiplayer(), was_paused, b->get_state_value() == 13))
        ui::destroy_panel("Menu Dialog");
      return 1;
    case 14:
      resume();
      close_to_game();
      if (g->world && g->world->command) g->world->command->send_recording_marker();
      return 1;
    case 6: resume(); close_to_game(); return 1;
    default: return panel_ez::action(from, code, v1, v2);
  }
}
