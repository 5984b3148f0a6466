// The Select Scenario Screen.
#include "screens/vorsk_screen_select_scenario.h"

#include <string>

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "platform/files.h"
#include "platform/text_compare.h"
#include "screens/plain_screen.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {

// Offers the scenarios whose names come from a run of text ids and whose files are installed, and
// passes the chosen name on. The constructor runs fill_list and then after_fill, which picks a
// line and sets tabs and focus; handle_idle does the same if that has not happened yet. The choice
// goes into the game's settings first; then the setup screen is told through its action, or
// without one the scenario is started here. The setup screen also gets this screen's idle calls
// and user commands.
VORSK_Game* game() { return the_vorsk_game(); }

// The text ids that name the game's own scenarios: one set alone, another in a session.
constexpr int SINGLE_PLAYER_IDS = 2520, SESSION_IDS = 2530, ID_COUNT = 10;

}  // namespace

VORSK_Screen_Select_Scenario::VORSK_Screen_Select_Scenario() : screen_panel(NAME) {
  VORSK_Game* g = game();
  // Null when no setup screen exists; action then takes the Main Menu's way for both OK and
  // Cancel.
  setup_screen = the_panel_system.find_panel("MP Setup Screen");
  if (!plain_screen::setup(*this, 640, 480)) {
    error = 1;
    return;
  }
  // No game counts as playing alone, the same test as in fill_list. The list is then 290 high
  // instead of 348.
  const bool alone = !g || g->is_single_player();
  if (!create_label_by_id(this, &title, 9722, 20, 10, 600, 30, 1, 1, 1, 0)) return;
  if (!create_label_by_id(this, &caption, 9726, 70, 50, 300, 20, 4, 0, 1, 0)) return;
  if (!create_list(this, &list, 70, 70, 500, alone ? 290 : 348, 11)) return;
  if (!attach_scroll_bar(this, &bar, list, 20)) return;
  if (!create_button_by_id(this, &ok_button, 4001, -1, 170, 440, 140, 30, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 330, 440, 140, 30, 0, 0, 0)) return;
  add_rollover(ok_button, 30001, -1);
  add_rollover(cancel_button, 30002, -1);
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  if (!plain_screen::create_quit_box(*this, &quit_box)) return;
  fill_list();
  // Until this is set, action hands its calls to the base class.
  filled = true;
  after_fill();
}

VORSK_Screen_Select_Scenario::~VORSK_Screen_Select_Scenario() {
  for (panel* p : std::initializer_list<panel*>{title, caption, bar, list, ok_button, cancel_button, quit_box}) delete p;
}

void VORSK_Screen_Select_Scenario::fill_list() {
  list->clear_lines();
  VORSK_Game* g = game();
  // Alone the ids run from 2520 to 2529, in a session from 2530 to 2539.
  const int first = !g || g->is_single_player() ? SINGLE_PLAYER_IDS : SESSION_IDS;
  const std::string folder = plain_screen::folder(program_info::SCENARIO_FOLDER, "scenario\\");
  for (int id = first; id < first + ID_COUNT; ++id) {
    char name[256] = {};
    copy_string(id, name, sizeof name);
    // An id without text is a gap in the run, not its end: the loop goes on to the next.
    if (!*name) continue;
    // Each form that is installed is offered: a scenario in both forms shows twice.
    for (const char* ext : {".scn", ".scx"})
      if (platform::file_exists(folder + name + ext)) list->append_line(name, id);
  }
}

// The scenario of the settings is chosen again (else the first); an empty list leaves only Cancel.
void VORSK_Screen_Select_Scenario::after_fill() {
  VORSK_Game* g = game();
  const std::string wanted = g && g->get_scenario_name() ? g->get_scenario_name() : "";
  int line = 0;
  // The first match wins, so of a name shown twice its upper line is taken. Without a match the
  // line stays 0.
  for (int i = 0; i < list->get_line_count(); ++i)
    if (!wanted.empty() && list->get_line_text(i) && platform::compare_no_case(list->get_line_text(i), wanted) == 0) {
      line = i;
      break;
    }
  if (list->get_line_count() > 0) list->set_selection(1, line, 1);
  selected = list->get_selected_line();
  panel* ring[] = {list, ok_button, cancel_button};
  set_tab_order(ring, 3);
  if (!get_focused_child()) set_focused_child(ok_button);
  set_focused_child(list);
  ok_button->set_disabled(selected < 0 ? 1 : 0);
  // With nothing selected OK is disabled, so the focus moves on from the list to Cancel.
  if (selected < 0) set_focused_child(cancel_button);
}

intptr_t VORSK_Screen_Select_Scenario::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = game();
  // Below this line the sender and the game are known to exist, so they are used without further
  // tests.
  if (!filled || !from || !g) return panel_ez::action(from, code, v1, v2);
  if ((from == ok_button && code == 1) || (from == list && code == 3)) {
    if (list->get_selected_line() < 0) return 1;
    set_focused_child(list);
    const char* chosen = list->get_current_text();
    std::string name = chosen ? chosen : "";
    // The settings and the start both get the name cut to 128 characters; one of 130 loses its
    // last two.
    if (name.size() > 128) name.resize(128);
    g->set_scenario_name(name.c_str());
    // The pointer is compared with a fresh search by name before it is used, because the setup
    // screen may have gone since it was stored. The call carries only code 1: the setup screen has
    // to read the name from the settings, which is why that was set first.
    if (setup_screen && the_panel_system.find_panel("MP Setup Screen") == setup_screen) {
      setup_screen->action(this, 1, 0, 0);
      return 1;
    }
    if (g->is_single_player()) g->set_game_type(3);
    g->unlock_teams();
    if (g->start_scenario(name.c_str(), 0)) {
      ui::destroy_panel(NAME);
    } else {
      // After a failed start this screen is made current again and the Status Screen removed
      // before the message goes up, leaving the player free to choose another.
      the_panel_system.set_current_panel(NAME, 0);
      ui::destroy_panel("Status Screen");
      popup_ok_dialog_by_id(2405, nullptr, 450, 100, 1);
    }
    return 1;
  }
  if (from == cancel_button && code == 1) {
    set_focused_child(list);
    if (setup_screen && the_panel_system.find_panel("MP Setup Screen") == setup_screen) {
      setup_screen->action(this, 2, 0, 0);
      return 1;
    }
    stored_games::back_to_main_menu(NAME);
    return 1;
  }
  if (from == quit_box && code == 1) {
    g->close_window();
    return 1;
  }
  if (from == list && code == 1) {
    // Keeps the member in step with the list after a change of line.
    selected = list->get_selected_line();
    panel* ring[] = {list, ok_button, cancel_button};
    set_tab_order(ring, 3);
    if (!get_focused_child()) set_focused_child(ok_button);
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

int VORSK_Screen_Select_Scenario::handle_idle() {
  if (!filled) {
    fill_list();
    filled = true;
    after_fill();
  }
  VORSK_Game* g = game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  // The setup screen beneath goes on with its network and countdown work.
  if (setup_screen) {
    // The search runs once after the screen gains focus, not at each idle call. If the setup
    // screen has gone, the pointer becomes null here, before the idle call below could use it.
    if (look_setup_up) {
      setup_screen = the_panel_system.find_panel("MP Setup Screen");
      look_setup_up = false;
    }
    if (setup_screen) setup_screen->handle_idle();
  }
  return panel::handle_idle();
}

int VORSK_Screen_Select_Scenario::handle_user_command(uintptr_t wparam, intptr_t lparam) {
  // The setup screen answers first, and a result other than 0 ends the matter.
  if (setup_screen && the_panel_system.find_panel("MP Setup Screen") == setup_screen)
    if (const int r = setup_screen->handle_user_command(wparam, lparam)) return r;
  return 0;
}

void VORSK_Screen_Select_Scenario::set_focus(int flag) {
  if (flag) look_setup_up = true;
  screen_panel::set_focus(flag);
}
