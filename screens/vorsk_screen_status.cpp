// The Main Error Screen and the Status Screen.
#include "screens/vorsk_screen_status.h"

#include <cstdio>
#include <cstring>

#include "app/vorsk_game.h"
#include "screens/text_format.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"

// Builds two screens that show one message, and turns the game's settings into lines for the
// second. The Main Error Screen closes the game's window from its OK button or quit box. The
// Status Screen puts its text in one label and can add a column of summary labels:
// make_summary_lines creates them when first wanted, and fill_summary fills them from
// build_status_summary. That function gets its texts through a callback, so it touches neither
// labels nor screens.
pnl_btn* make_quit_box(panel_ez* screen) {
  pnl_btn* box = nullptr;
  if (!screen->create_button_by_id(screen, &box, 1002, -1, 0, 0, 0, 0, 0, 0, 0)) return nullptr;
  box->set_positioning(9, 4, 4, 4, 4, 17, 17, 17, 17, nullptr, nullptr, nullptr, nullptr);
  box->handle_size(screen->get_width(), screen->get_height());
  return box;
}

// ---- Main Error Screen ---------------------------------------------------------------------

VORSK_Screen_Main_Error::VORSK_Screen_Main_Error() : screen_panel("Main Error Screen") {
  VORSK_Game* game = the_vorsk_game();
  if (!setup(game ? game->main_render_area() : nullptr, "scr1", 50051)) {
    error = 1;
    return;
  }
  // The control places below are written for a 640 x 480 screen.
  set_design_size(640, 480);
  if (!create_label(this, &message, "", 40, 40, 560, 400, 4, 1, 1, 1)) return;
  if (!create_button_by_id(this, &ok_button, 4001, -1, 200, 440, 240, 30, 0, 0, 0)) return;
  quit_box = make_quit_box(this);
  if (quit_box) set_focused_child(ok_button);
}

VORSK_Screen_Main_Error::~VORSK_Screen_Main_Error() {
  delete message;
  delete ok_button;
  delete quit_box;
}

void VORSK_Screen_Main_Error::set_message_id(int id) {
  // The label is missing when the constructor stopped early.
  if (message) message->set_text_by_id(id);
}

intptr_t VORSK_Screen_Main_Error::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // The null test matters because quit_box may be null when it could not be made: a call without a
  // sender would otherwise match it.
  if (code == 1 && from && (from == ok_button || from == quit_box)) {
    if (the_game) the_game->close_window();
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// ---- Status Screen -------------------------------------------------------------------------

VORSK_Screen_Status::VORSK_Screen_Status(const char* n, const char* text, const char*, int, int summary, int start)
    : screen_panel(n) {
  VORSK_Game* game = the_vorsk_game();
  // The start flag only picks the background: "scrstart" with 50063, or "scr_stms" with 50085.
  if (!setup(game ? game->main_render_area() : nullptr, start ? "scrstart" : "scr_stms", start ? 50063 : 50085)) {
    error = 1;
    return;
  }
  set_text_style(0);
  set_design_size(640, 480);
  if (summary) {
    // Beside a summary the message is 460 wide instead of 560; set_text uses the same two widths.
    if (!create_label(this, &message, text, 40, 40, 460, 400, 4, 1, 1, 1)) return;
    if (make_summary_lines()) fill_summary();
  } else {
    create_label(this, &message, text, 40, 40, 560, 400, 4, 1, 1, 1);
  }
}

VORSK_Screen_Status::VORSK_Screen_Status(const char* n, int text_id, const char*, int, int, int start)
    : screen_panel(n) {
  VORSK_Game* game = the_vorsk_game();
  if (!setup(game ? game->main_render_area() : nullptr, start ? "scrstart" : "scr_stms", start ? 50063 : 50085)) {
    error = 1;
    return;
  }
  set_design_size(640, 480);
  // The summary argument is ignored in this form; a later set_text can still add one.
  create_label_by_id(this, &message, text_id, 40, 40, 560, 400, 4, 1, 1, 1);
}

VORSK_Screen_Status::~VORSK_Screen_Status() {
  delete message;
  for (pnl_txt*& t : summary_lines) {
    delete t;
    t = nullptr;
  }
}

bool VORSK_Screen_Status::make_summary_lines() {
  for (int i = 0; i < SUMMARY_LINES; ++i) {
    // Rows already made are kept, so a second call only adds what is missing. On a failure the
    // rows made so far stay, and fill_summary stops at the first missing one.
    if (summary_lines[size_t(i)]) continue;
    // Rows are 20 apart from 83 down: row 3 sits at 83 + 60 = 143.
    if (!create_label(this, &summary_lines[size_t(i)], "", 420, 83 + 20 * i, 220, 20, 11, 0, 0, 0)) return false;
  }
  return true;
}

void VORSK_Screen_Status::set_text(const char* text, int summary) {
  if (message) message->set_text(text ? text : "");
  if (summary) {
    position_scaled(message, 40, 40, 460, 400);
    if (!make_summary_lines()) return;
    for (pnl_txt* t : summary_lines) t->set_active(1);
    fill_summary();
  } else {
    position_scaled(message, 40, 40, 560, 400);
    // The rows are hidden, not deleted, so a later summary can use them again.
    for (pnl_txt* t : summary_lines)
      if (t) t->set_active(0);
  }
}

void VORSK_Screen_Status::set_message_id(int id) {
  char text[512] = {};
  copy_string(id, text, sizeof text);
  // Passing 0 also hides a summary that was showing.
  set_text(text, 0);
}

void VORSK_Screen_Status::fill_summary() {
  // Hiding the rows first keeps lines of an earlier, longer summary from staying on show.
  for (pnl_txt* t : summary_lines)
    if (t) t->set_active(0);
  VORSK_Game* game = the_vorsk_game();
  if (!game) return;
  const Status_Summary s = build_status_summary(*game, [game](int id) {
    char buf[512] = {};
    game->copy_string(id, buf, sizeof buf);
    return std::string(buf);
  });
  for (size_t i = 0; i < s.lines.size(); ++i) {
    // For a scenario game first_line is 3, so the first text goes to row 3 and rows 0 to 2 stay
    // hidden.
    const size_t row = size_t(s.first_line) + i;
    if (row >= summary_lines.size() || !summary_lines[row]) break;
    summary_lines[row]->set_text(s.lines[i].c_str());
    summary_lines[row]->set_active(1);
  }
}

int VORSK_Screen_Status::handle_user_command(uintptr_t wparam, intptr_t lparam) {
  // The communications handler's answers go on to the screen that waits for them: the Main
  // Menu under this one.
  if (panel* menu = the_panel_system.find_panel("Main Menu")) return menu->handle_user_command(wparam, lparam);
  return 0;
}

// ---- the summary ---------------------------------------------------------------------------

int map_type_text_id(int t) {
  // Ids follow the types only within a run, so each run has its own base: 26 gives 10888 + 1 =
  // 10889. Types 31 and 32 are crossed, giving 10894 and 10893. A type in no run, such as 34,
  // falls through to -1.
  if (t >= 9 && t <= 14) return 10875 + (t - 9);
  if (t == 15) return 10902;
  if (t >= 16 && t <= 20) return 10881 + (t - 16);
  if (t == 21) return 10903;
  if (t == 22 || t == 23) return 10886 + (t - 22);
  if (t == 24) return 10904;
  if (t == 25 || t == 26) return 10888 + (t - 25);
  if (t == 27) return 10905;
  if (t >= 28 && t <= 30) return 10890 + (t - 28);
  if (t == 31) return 10894;
  if (t == 32) return 10893;
  if (t == 33) return 10895;
  if (t == 35) return 10897;
  if (t == 36) return 10898;
  if (t == 37) return 10901;
  if (t >= 38 && t <= 49) return 13544 + (t - 38);
  return -1;
}

Status_Summary build_status_summary(VORSK_Game& g, const std::function<std::string(int)>& text) {
  Status_Summary s;
  const bool scenario = g.is_scenario_game() != 0;
  const bool multi = g.is_multiplayer() != 0;
  const VORSK_Game_Settings& st = g.settings();
  // At most 13 lines follow, so even from row 3 they fit the screen's 20 rows.
  s.first_line = scenario ? 3 : 1;
  auto line = [&](int format_id, const std::string& value) { s.lines.push_back(format_text(text(format_id), value.c_str())); };
  auto yes_no = [&](int format_id, bool on) { line(format_id, text(on ? 4003 : 4004)); };
  // A scenario game gets no lines for map size and map type.
  if (!scenario) {
    line(9690, text(10611 + st.map_size));
    const int id = map_type_text_id(st.map_type);
    // -1 means the type has no text id, so the map script's own name is shown.
    line(9654, id >= 0 ? text(id) : std::string(st.map_script_name.data()));
  }
  if (st.game_type == 0 || st.game_type == 2) {
    int vid;
    switch (st.victory_kind) {
      case 1: vid = 4321; break;
      case 11: vid = 4333; break;
      case 9: vid = 4332; break;
      // Kinds without a case of their own read 4327 in a scenario game and 4332 otherwise.
      default: vid = scenario ? 4327 : 4332; break;
    }
    line(9660, text(vid));
    if (st.victory_kind == 7 || st.victory_kind == 8) {
      // Kind 7 shows a tenth of the stored amount, 9000 as 900; kind 8 shows it unchanged.
      const int amount = st.victory_kind == 7 ? st.victory_amount / 10 : st.victory_amount;
      s.lines.push_back(format_text_number(text(9662), text(st.victory_kind == 7 ? 4329 : 4330).c_str(), amount));
    }
  }
  const int level = st.starting_tech_level;
  // Levels 0 and 1 have ids outside the run; from 2 on the id is 4199 + level, so level 2 gives
  // 4201.
  line(9700, text(level == 0 ? 4327 : level == 1 ? 4206 : 4199 + level));
  const int res = st.starting_resources;
  line(9701, text(res == 0 ? 4327 : 9701 + res));
  // Stored the other way round: the line says yes when separate_allies is 0.
  yes_no(9705, st.separate_allies == 0);
  yes_no(9656, st.map_visibility != 0);
  yes_no(9708, st.no_civ_bonuses != 0);
  if (multi) yes_no(9659, g.get_cheats_enabled() != 0);
  s.lines.push_back(format_number(text(9712), int(st.population_limit)));
  if (multi) {
    const float speed = g.get_mp_game_speed();
    // Exact comparison works here because 1.0 and 1.5 have exact float values; other speeds share
    // 13103.
    const int sid = speed == 1.0f ? 13101 : speed == 1.5f ? 13102 : 13103;
    line(g.get_speed_locked() ? 9795 : 9796, text(sid));
    yes_no(9797, g.get_teams_locked() != 0);
  }
  return s;
}
