// The restore form of the setup screen: the rows and settings of a multiplayer saved game,
// locked, its checks and the start of the saved game on every machine.
#include "screens/vorsk_screen_mp_setup_restore.h"

#include <algorithm>
#include <cstdio>

#include "app/core/chat_log.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"
#include "screens/mp_setup_rules.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_pic.h"
#include "ui/pnl_txt.h"

using namespace mp_setup;

namespace {

constexpr ui::Rgb GREEN = 0x00FF00, RED = 0x0000FF, YELLOW = 0x00FFFF;

// The kinds of a saved entry: a human, a human who resigned, a computer player, and a
// computer player that resigned or whose slot nobody held.
enum Saved_Kind { SAVED_HUMAN = 1, SAVED_RESIGNED = 2, SAVED_COMPUTER = 3, SAVED_COMPUTER_GONE = 4 };

// Rows of these kinds show their saved civilization, colour and team like a computer's.
bool computer_kind(int kind) { return kind == SAVED_COMPUTER || kind == SAVED_COMPUTER_GONE; }
// The communications state a saved player who is not at a machine takes: a computer plays
// on; one who resigned or left stays in the game without a machine (3), and nobody may
// take the slot. An awaited human (kind 1) keeps an open slot until he claims it.
constexpr int STATE_WITHOUT_MACHINE = 3;
int absent_state(int kind) {
  if (kind == SAVED_COMPUTER) return STATE_COMPUTER;
  if (kind == SAVED_RESIGNED || kind == SAVED_COMPUTER_GONE) return STATE_WITHOUT_MACHINE;
  return STATE_OPEN;
}

void set_label_font(pnl_txt* label, int number) {
  int average = 0, height = 0;
  ui::Font_Ref font = ui::host::get_font(number, &average, &height);
  if (font == label->fonts[0]) return;
  ui::Font_Ref fonts[4] = {font, font, font, font};
  label->set_fonts(fonts, average, height);
}

std::string text_of(VORSK_Game* g, int id) {
  char buf[512] = {};
  if (g) g->copy_string(id, buf, sizeof buf);
  return buf;
}

}  // namespace

VORSK_Screen_MP_Setup_Restore::VORSK_Screen_MP_Setup_Restore(const char* file) {
  if (error) return;
  for (int i = 0; i < ROWS; ++i) {
    const int y = row_top(true, i);
    if (!create_picture(this, &hourglasses[size_t(i)], "hourglas.slp", 53001, 198, y + 2, 20, 20, 0, 0, 0, 0, 0)) {
      error = 1;
      return;
    }
    hourglasses[size_t(i)]->set_active(0);
    rows[size_t(i)].name_label->set_text("");
  }
  if (VORSK_Game* g = the_vorsk_game()) g->set_restoring_mp_save(1);
  if (file && *file && !load_save_header(file)) error = 1;
}

VORSK_Screen_MP_Setup_Restore::~VORSK_Screen_MP_Setup_Restore() {
  for (pnl_pic* p : hourglasses) delete p;
}

const MP_Save_Player* VORSK_Screen_MP_Setup_Restore::saved_entry(int row) const {
  KVO_Comm_Handler* h = comm();
  if (!header_loaded || !h) return nullptr;
  const int c = h->map_restore_player(row + 1);
  return c >= 0 && c < 10 ? &header.players[size_t(c)] : nullptr;
}

int VORSK_Screen_MP_Setup_Restore::load_save_header(const std::string& file) {
  VORSK_Game* g = the_vorsk_game();
  KVO_Comm_Handler* h = comm();
  KVO_MP_Saved_Games* saves = h ? h->saved_game_list() : nullptr;
  if (!g || !saves) return 0;
  header.clear();
  saves->rebuild_list();
  if (!saves->read_header(header, file) || !header.valid) return 0;
  const int me = header.local_player;
  if (me < 1 || me > 8) return 0;
  const MP_Save_Player& mine = header.players[size_t(me)];
  if (!mine.name.empty()) h->set_my_player_name(mine.name);
  h->set_restore_player_number(me);
  // The save numbers of the restored game go on from the save's.
  h->set_save_number(header.save_checksum);
  header_loaded = true;
  // Every row's values are the saved ones, in the settings as well.
  int players = 2;
  for (int row = 0; row < ROWS; ++row) {
    const MP_Save_Player* e = saved_entry(row);
    if (!e || !e->used) continue;
    players = std::max(players, row + 1);
    g->settings().set_slot_color(row, e->color);
    g->settings().set_slot_civilization(row, e->civilization);
    g->set_team(row, e->team);
  }
  g->set_number_players(players);
  pending_colour = mine.color;
  pending_civilization = mine.civilization;
  pending_team = mine.team;
  g->set_map_type(header.settings[4]);
  for (Row& r : rows) r.name_label->set_text("");
  apply_setting_locks();
  fillPlayers();
  // The host holds the saved computers' slots and those of players who resigned or left,
  // and closes those the saved game had not.
  if (h->host)
    for (int row = 0; row < ROWS; ++row) {
      const MP_Save_Player* e = saved_entry(row);
      const int slot = row + 1;
      if (slot == h->get_my_player_number() || h->is_player_present(slot)) continue;
      if (!e || !e->used) h->set_player_state(slot, STATE_CLOSED);
      else if (absent_state(e->kind) != STATE_OPEN) h->set_player_state(slot, absent_state(e->kind));
    }
  if (h->host) g->send_game_options();
  set_redraw(1);
  return 1;
}

void VORSK_Screen_MP_Setup_Restore::apply_setting_locks() {
  VORSK_Game* g = the_vorsk_game();
  if (!g || !header_loaded) return;
  const auto& s = header.settings;
  // The settings block: death match, terminate the commander, random map, size, type,
  // victory and amount, age, resources, difficulty, separate allies, visibility, no
  // civilization bonuses, cheats, (speed), population, speed bits, speed locked, teams locked.
  g->set_game_type(header.scenario_game ? 3 : s[0] ? 2 : s[1] ? 1 : 0);
  g->settings().set_map_size(s[3]);
  g->settings().set_map_type(s[4]);
  g->settings().set_victory(s[5], s[6]);
  g->settings().set_starting_tech_level(s[7]);
  g->settings().set_starting_resources(s[8]);
  g->set_difficulty(s[9]);
  g->settings().set_separate_allies(s[10]);
  g->settings().set_reveal_map(s[11]);
  g->settings().set_no_civ_bonuses(s[12]);
  g->set_cheats_enabled(s[13]);
  g->settings().set_population_cap(s[15]);
  // The speed is the saved one's line: the float in the file is never used as it stands.
  g->set_mp_game_speed(speed_of_line(saved_speed_line(s[16])));
  g->set_speed_locked(s[17]);
  g->set_teams_locked(s[18]);
  fill_settings_controls();
  for (Setting& c : settings_controls) {
    if (c.list) c.list->set_locked(1);
    if (c.box) set_box_locked(c.box, true);
  }
  reset_button->set_disabled(1);
}

void VORSK_Screen_MP_Setup_Restore::update_settings_controls(int lock) {
  VORSK_Screen_MP_Setup::update_settings_controls(lock);
  if (!header_loaded) return;
  for (Setting& c : settings_controls) {
    if (c.list) c.list->set_locked(1);
    if (c.box) set_box_locked(c.box, true);
  }
  reset_button->set_disabled(1);
  // Readiness decides whether the host may still open and close the saved players' slots.
  fillPlayers();
}

bool VORSK_Screen_MP_Setup_Restore::fill_saved_name_list(int row, const MP_Save_Player& e, bool present) {
  KVO_Comm_Handler* h = comm();
  VORSK_Game* g = the_vorsk_game();
  // Only the host, before it is ready, chooses for another saved human or computer.
  if (!h || !g || !h->host || ready || row == local_row() || !e.used ||
      (e.kind != SAVED_HUMAN && e.kind != SAVED_COMPUTER))
    return false;
  pnl_drop* list = rows[size_t(row)].name_list;
  list->clear_lines();
  if (present) {
    list->append_line(h->name[size_t(row + 1)].c_str(), STATE_HUMAN);
    list->append_line(text_of(g, 9684).c_str(), STATE_CLOSED);
  } else if (e.kind == SAVED_HUMAN) {
    // Closed keeps the awaited human out; his name opens the slot for him again.
    list->append_line(text_of(g, 9684).c_str(), STATE_CLOSED);
    list->append_line(e.name.c_str(), STATE_OPEN);
  } else {
    list->append_line(e.name.c_str(), STATE_COMPUTER);
  }
  const int state = present ? STATE_HUMAN : e.kind == SAVED_COMPUTER ? STATE_COMPUTER : h->get_player_state(row + 1);
  const int at = list->find_line_by_id(state);
  list->set_current_line(at >= 0 ? at : 0);
  list->set_active(1);
  return true;
}

void VORSK_Screen_MP_Setup_Restore::fillPlayers() {
  KVO_Comm_Handler* h = comm();
  VORSK_Game* g = the_vorsk_game();
  if (!header_loaded || !h || !g) {
    VORSK_Screen_MP_Setup::fillPlayers();
    return;
  }
  const int players = std::clamp(g->get_number_players(), 1, ROWS);
  for (int i = 0; i < ROWS; ++i) {
    Row& r = rows[size_t(i)];
    pnl_pic* glass = hourglasses[size_t(i)];
    const MP_Save_Player* e = saved_entry(i);
    // Nothing in a restored game's rows is chosen: every list and button goes.
    for (panel* p : std::initializer_list<panel*>{r.name_list, r.civ_list, r.colour_button, r.team_button})
      p->set_active(0);
    // The speed and version labels exist only when the screen was built for a session.
    if (i >= players || !e) {
      for (panel* p : std::initializer_list<panel*>{r.name_label, r.civ_label, r.colour_label, r.team_label,
                                                    r.speed_label, r.version_label, glass})
        if (p) p->set_active(0);
      continue;
    }
    const int state = h->get_player_state(i + 1);
    const bool present = state == STATE_HUMAN || state == 5;
    const bool used = e->used != 0;
    const bool computer = used && computer_kind(e->kind);
    const bool awaited = used && !present && e->kind == SAVED_HUMAN;
    const bool row_ready = h->readiness[size_t(i + 1)][0] != 0;
    glass->set_active(awaited);
    if (r.version_label) {
      r.version_label->set_text(present ? g->get_slot_version_text(i) : "");
      r.version_label->set_active(present);
    }
    const bool shown = present || computer;
    // Colour, team and civilization: the saved ones, as labels.
    if (used) {
      g->settings().set_slot_color(i, e->color);
      show_row_colour(i);
    }
    r.colour_label->set_active(shown);
    char text[16];
    const int team = used ? e->team : 1;
    if (team <= 1) {
      r.team_label->set_text("-");
    } else {
      std::snprintf(text, sizeof text, "%d", team - 1);
      r.team_label->set_text(text);
    }
    r.team_button->set_state(std::clamp(team, 1, 6) - 1);
    r.team_label->set_active(shown && teams_allowed);
    r.civ_label->set_text(text_of(g, 10230 + (used ? e->civilization : 1)).c_str());
    r.civ_label->set_active(shown);
    // The name: the saved one; an empty entry is an open row.
    ui::Rgb name_colour = GREEN;
    std::string name = used ? e->name : text_of(g, 9684);
    if (present) name_colour = row_ready ? GREEN : RED;
    else if (awaited) name_colour = YELLOW;
    r.name_label->set_text(name.c_str());
    r.name_label->set_text_color(name_colour, 0);
    // A player who resigned or left is named in the small font.
    const bool gone = used && !present && (e->kind == SAVED_RESIGNED || e->kind == SAVED_COMPUTER_GONE);
    set_label_font(r.name_label, gone ? 8 : 11);
    r.name_label->set_active(used && fill_saved_name_list(i, *e, present) ? 0 : 1);
  }
  set_redraw(1);
}

int VORSK_Screen_MP_Setup_Restore::check_launch(int lock) {
  KVO_Comm_Handler* h = comm();
  if (!header_loaded || !h) return VORSK_Screen_MP_Setup::check_launch(lock);
  if (the_chat_log)
    for (int p = 1; p <= 8; ++p) the_chat_log->set_recipient(p, 1);
  if (!h->host) return 0;
  if (!h->all_players_ready()) {
    popup_ok_dialog_by_id(9665, nullptr, 450, 100, 1);
    return 0;
  }
  std::vector<int> absent, present;
  int humans = 0;
  for (int row = 0; row < ROWS; ++row) {
    const MP_Save_Player* e = saved_entry(row);
    const bool here = h->is_player_present(row + 1);
    humans += here ? 1 : 0;
    if (!e || !e->used) continue;
    if (here) present.push_back(e->team);
    else if (e->kind == SAVED_HUMAN) absent.push_back(e->team);
  }
  if (const int id = check_restore_teams(absent, present)) {
    popup_ok_dialog_by_id(id, nullptr, 450, 100, 1);
    return 0;
  }
  if (humans < 2) {
    popup_ok_dialog_by_id(9670, nullptr, 450, 100, 1);
    return 0;
  }
  ui::destroy_panel("Status Screen");
  return launch_or_count_down(lock);
}

int VORSK_Screen_MP_Setup_Restore::start_saved_game() {
  VORSK_Game* g = the_vorsk_game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h) return 0;
  stop_civ_theme();
  if (the_chat_log) the_chat_log->set_window(g->main_window);
  const std::string file = h->session_header.file_name;
  if (g->start_saved_game(file.c_str())) return 1;
  if (the_panel_system.find_panel("MP Setup Screen")) {
    the_panel_system.set_current_panel("MP Setup Screen", 0);
    popup_ok_dialog_by_id(2401, nullptr, 450, 100, 1);
  }
  return 0;
}

int VORSK_Screen_MP_Setup_Restore::launch_game() {
  VORSK_Game* g = the_vorsk_game();
  KVO_Comm_Handler* h = comm();
  if (!header_loaded || !g || !h) return VORSK_Screen_MP_Setup::launch_game();
  if (options_changed) {
    g->send_game_options();
    options_changed = false;
  }
  // The saved players who are not here stay in the game: the computer players as
  // computers, everyone else without a machine.
  for (int row = 0; row < ROWS; ++row) {
    const MP_Save_Player* e = saved_entry(row);
    if (!e || !e->used || h->is_player_present(row + 1)) continue;
    h->set_player_state(row + 1, e->kind == SAVED_COMPUTER ? STATE_COMPUTER : STATE_WITHOUT_MACHINE);
  }
  h->start_game();
  return start_saved_game();
}

int VORSK_Screen_MP_Setup_Restore::handle_user_command(uintptr_t code, intptr_t value) {
  KVO_Comm_Handler* h = comm();
  // A joiner that came without the saved game shows it once the host's copy is installed.
  if (!header_loaded && h && !h->host && !left && int(code) == KVO_WM_COMM_FILE_DONE && h->session_header.valid &&
      !h->session_header.file_name.empty() && !load_save_header(h->session_header.file_name))
    popup_ok_dialog_by_id(2401, nullptr, 450, 100, 1);
  if (!header_loaded || !h || left) return VORSK_Screen_MP_Setup::handle_user_command(code, value);
  switch (reaction_of(unsigned(code))) {
    case Reaction::launch:
      if (!h->host) start_saved_game();
      return 1;
    case Reaction::update_players:
    case Reaction::update_params:
      // The rows are the saved ones: nothing a peer sends changes them.
      fillPlayers();
      return 1;
    default:
      return VORSK_Screen_MP_Setup::handle_user_command(code, value);
  }
}
