// The game setup screen: construction, the player rows, the settings panel, the checks,
// the start and leaving.
#include "screens/vorsk_screen_mp_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/core/chat_log.h"
#include "app/core/kvo_game_info.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lobby.h"
#include "media/kvo_shape.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "app/vorsk_game_start.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_select_scenario.h"
#include "screens/vorsk_tech_help_screen.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

using namespace mp_setup;

namespace {

// Indexed by colour number less one: colours run from 1 to 8, so colour 3 takes entry 2, 0x00FF00.
// A colour must be brought into that range before it is used here, as show_row_colour does.
constexpr ui::Rgb COLOUR_TEXT[8] = {0xFF0000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xDFDFDF, 0x0182FF};
// Entry 0 is null because build_rows gives the first state its text by id 9648. State k stands for
// the stored team k + 1, so the button that reads "1" means team 2 and "?" means team 6.
const char* const TEAM_TEXT[6] = {nullptr, "1", "2", "3", "4", "?"};

// The zeroed buffer makes the result an empty string when there is no game. Callers build file
// names and prefixes from it and have to cope with empty text.
std::string text_of(VORSK_Game* g, int id) {
  char buf[512] = {};
  if (g) g->copy_string(id, buf, sizeof buf);
  return buf;
}

// A script line is the localized prefix followed by the script's name; script_part takes the same
// prefix off again, so the two must stay in step. Otherwise a negative text id means that the line
// carries its own literal text.
std::string line_text(VORSK_Game* g, const Line& l) {
  if (l.text_id == SCRIPT_PREFIX_ID) return text_of(g, l.text_id) + l.text;
  return l.text_id < 0 ? l.text : text_of(g, l.text_id);
}

}  // namespace

// The computer-player scripts of the AI folder, without their ".ai".
std::vector<std::string> find_ai_scripts(VORSK_Game* g) {
  std::vector<std::string> names;
  const char* folder = g && g->prog_info ? g->prog_info->folder(program_info::AI_FOLDER) : "ai\\";
  for (const platform::File_Info& f : platform::list_directory(std::string(folder ? folder : "") + "*.ai")) {
    // The length test drops a file named just ".ai", which would give an empty name, and keeps the
    // subtraction in the next step from going below zero.
    if (f.is_directory || f.name.size() <= 3) continue;
    names.push_back(f.name.substr(0, f.name.size() - 3));
  }
  return names;
}

VORSK_Game* VORSK_Screen_MP_Setup::game() const { return the_vorsk_game(); }

// Builds the screen in a fixed order: state, chat log, controls, then the values for either a
// session or a game alone. A failed build sets `error` and stops, so whoever creates the screen
// has to test `error` before making it current.
VORSK_Screen_MP_Setup::VORSK_Screen_MP_Setup() : screen_panel("MP Setup Screen") {
  VORSK_Game* g = game();
  // Comes before the controls are filled because it sets pending_colour and the slot defaults,
  // which updateSummary reads further down.
  reset_setup();
  if (the_chat_log) {
    the_chat_log->clear();
    for (int p = 1; p <= 8; ++p) the_chat_log->set_recipient(p, 1);
  }
  if (!build()) {
    error = 1;
    return;
  }
  // A file half received in an earlier session goes; the host's files are taken again.
  if (KVO_Comm_Handler* h = comm(); h && h->file_transfer()) {
    h->file_transfer()->remove_unfinished_received_file();
    h->set_accept_files(true);
  }
  // A session ends the construction inside this branch: the scenario positions and script names
  // below belong to a game alone.
  if (multiplayer()) {
    // The others' choices reach the rows directly; the host starts out not ready.
    comm()->host_record.setup_event = [this](int code, int slot, std::int32_t value) {
      apply_player_choice(code, slot, value);
    };
    updateSummary();
    if (is_host()) publish_readiness(false);
    return;
  }
  updateSummary();
  take_scenario_positions();
  // Computer rows whose slot names a script take its line; a script that is gone is forgotten.
  for (int i = 1; g && i < ROWS; ++i) {
    if (!g->slot_names[i][0]) continue;
    // The line is put together just as line_text writes it, because the list is searched by text
    // and a script line has to match in full.
    const std::string line = text_of(g, SCRIPT_PREFIX_ID) + g->slot_names[i];
    const int at = rows[size_t(i)].name_list->find_line_by_text(line.c_str());
    if (at > 0) rows[size_t(i)].name_list->set_current_line(at);
    else g->slot_names[i][0] = 0;
  }
  // The lists may have moved to script lines since updateSummary ran, and the name labels take
  // their text from the lists' current lines, so the rows are shown once more.
  fillPlayers();
}

VORSK_Screen_MP_Setup::~VORSK_Screen_MP_Setup() {
  for (const char* n : {"Select Scenario Screen", "Kick Dialog", "SessionCancelledOKDialog", "IPDialog", "OKDialog",
                        "YesNoDialog"})
    ui::destroy_panel(n);
  // The callback captured this screen, so it is cleared before the rows it would write to are
  // deleted.
  if (KVO_Comm_Handler* h = comm()) h->host_record.setup_event = nullptr;
  // The screen owns its controls and deletes them one by one. Members left null need no test,
  // since deleting a null pointer does nothing.
  for (Row& r : rows) {
    delete r.name_list;
    delete r.name_label;
    delete r.civ_list;
    delete r.civ_label;
    delete r.colour_button;
    delete r.colour_label;
    delete r.team_button;
    delete r.team_label;
    delete r.speed_label;
    delete r.version_label;
    delete r.transfer_bar;
  }
  for (Setting& s : settings_controls) {
    delete s.label;
    delete s.list;
    delete s.box;
  }
  for (pnl_txt* h : headers) delete h;
  delete title;
  delete computer_heading;
  delete rollover_label;
  delete panel_title;
  delete reset_button;
  delete start_button;
  delete cancel_button;
  delete quit_box;
  delete tech_tree_button;
  delete button_shape;
  delete speed_header;
  delete chat_heading;
  delete chat_bar;
  delete chat_text;
  delete chat_entry;
  delete ready_box;
  delete ready_label;
  delete address_button;
}

// ---- construction ---------------------------------------------------------------------------

bool VORSK_Screen_MP_Setup::build() {
  VORSK_Game* g = game();
  // The steps below return false at the first control that cannot be made, leaving the later ones
  // uncreated; the constructor turns that into `error`.
  if (!setup(g ? g->main_render_area() : nullptr, "scr3", 50053)) return false;
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  setup_shadow_area(0);
  set_design_size(800, 600);
  // Read before build_rows, which offers these names in the rows' name lists through
  // fill_name_list.
  scripts = find_ai_scripts(g);

  const bool multi = multiplayer();
  if (!create_label_by_id(this, &title, multi ? 9678 : 9226, 70, 20, 400, 40, 1, 1, 1, 0)) return false;
  const int header_ids[4] = {9680, 9681, 9646, 9647};
  const int header_x[4] = {35, 235, 320, 395};
  const int header_y[4] = {56, 54, 54, 54};
  for (int i = 0; i < 4; ++i) {
    // The last two headers stand over the narrow colour and team columns, so they get 100 units of
    // width in place of 160. The team header, headers[3], is hidden later for a game type without
    // teams.
    const int w = i >= 2 ? 100 : 160;
    if (!create_label_by_id(this, &headers[size_t(i)], header_ids[i], header_x[i], header_y[i], w, 30, 0, 0, 1, 0))
      return false;
    if (i >= 2) headers[size_t(i)]->set_alignment(0, 2);
  }
  if (multi && !create_label_by_id(this, &speed_header, 9793, 180, 54, 160, 30, 0, 0, 1, 0)) return false;
  // Above the first computer row, clear of its name.
  if (!create_label_by_id(this, &computer_heading, 9688, 35, 108, 160, 26, 0, 0, 1, 0)) return false;
  // A session's rows can hold people anywhere, so the heading stays hidden there. In a game alone
  // fillPlayers shows it when more than one player takes part.
  if (multi) computer_heading->set_active(0);
  if (!create_label(this, &rollover_label, "", 390, 500, 393, 94, 11, 0, 0, 1)) return false;
  // The label has to exist before the settings lists are filled, because set_line_help_ids hands
  // it to them for the help of single lines.
  set_rollover_text_panel(rollover_label);
  if (!build_rows() || !build_settings()) return false;

  if (!create_button_by_id(this, &start_button, 9710, -1, 37, 550, 164, 37, 0, 0, 0)) return false;
  const int cancel_x = multi && !is_host() ? 126 : 216;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, cancel_x, 550, 164, 37, 0, 0, 0)) return false;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  add_rollover(start_button, 30207, -1);
  add_rollover(cancel_button, 30002, -1);
  if (!create_button(this, &tech_tree_button, "", "", 275, 498, 37, 37, 0, 0, 0)) return false;
  button_shape = new KVO_Shape("btnmain.shp", 52064);
  if (button_shape->is_loaded()) {
    tech_tree_button->set_draw_type(7);
    tech_tree_button->set_state_picture(0, button_shape, 16);
  } else {
    // A missing picture does not fail the screen: the button stays without one. The pointer is
    // cleared so that the destructor does not delete the shape a second time.
    delete button_shape;
    button_shape = nullptr;
  }
  add_rollover(tech_tree_button, 30214, -1);
  if (!create_button_by_id(this, &quit_box, 1002, -1, 0, 0, 0, 0, 0, 0, 0)) return false;
  quit_box->set_positioning(9, 4, 4, 4, 4, 17, 17, 17, 17, nullptr, nullptr, nullptr, nullptr);
  // The button was created with zero size and takes its place from the positioning rule, which is
  // applied here for the screen's present size.
  quit_box->handle_size(get_width(), get_height());

  if (multi) {
    // Must run before the two arrays below are filled, since they copy the pointers as they stand
    // at that moment.
    if (!build_session_controls()) return false;
    panel* host_ring[3] = {chat_entry, start_button, cancel_button};
    // A joiner's ring has the ready box where the host's has the start button.
    panel* client_ring[3] = {chat_entry, ready_box, cancel_button};
    set_tab_order(is_host() ? host_ring : client_ring, 3);
    set_focused_child(chat_entry);
    return true;
  }
  panel* ring[2] = {start_button, cancel_button};
  set_tab_order(ring, 2);
  set_focused_child(start_button);
  return true;
}

// Makes the controls for all ROWS rows whatever the number of players; fillPlayers then shows
// those in use. Most columns have a control and a label at nearly the same spot, and the fill
// methods activate one or the other according to whether the value can be changed.
bool VORSK_Screen_MP_Setup::build_rows() {
  VORSK_Game* g = game();
  const bool multi = g && g->is_multiplayer();
  for (int i = 0; i < ROWS; ++i) {
    Row& r = rows[size_t(i)];
    const int y = row_top(multi, i);
    if (!create_drop_down(this, &r.name_list, 32, y, 138, 24, 100, 11)) return false;
    if (!create_drop_down(this, &r.civ_list, 241, y, 125, 24, 100, 11)) return false;
    if (!create_button(this, &r.colour_button, "", "", 367, y, 30, 24, 11, 0, 0)) return false;
    if (!create_label(this, &r.colour_label, "", 362, y, 40, 24, 11, 1, 1, 0)) return false;
    if (!create_button(this, &r.team_button, "", "", 457, y, 30, 24, 11, 0, 0)) return false;
    if (!create_label(this, &r.team_label, "", 452, y, 40, 24, 11, 1, 1, 0)) return false;
    if (!create_label(this, &r.name_label, "", 53, y, 139, 24, 11, 0, 1, 0)) return false;
    if (!create_label(this, &r.civ_label, "", 262, y, 100, 24, 11, 0, 1, 0)) return false;
    add_rollover(r.name_list, 30201, -1);
    add_rollover(r.civ_list, 30202, -1);
    add_rollover(r.colour_button, 30212, -1);
    add_rollover(r.team_button, 30211, -1);

    fill_name_list(i);
    r.civ_list->clear_lines();
    // Sorting is on just while the named civilizations go in. It is switched off before the random
    // line is appended, which keeps that line at the end and out of the alphabet.
    r.civ_list->set_sorted(1);
    const int civs = g ? g->civilization_count_minus_one : 0;
    // Civilization t has text 10230 + t and line id t, so civilization 5 reads text 10235. Without
    // a game the count is 0 and the list offers the random line alone.
    for (int t = 1; t <= civs; ++t) r.civ_list->append_line_by_id(10230 + t, t);
    r.civ_list->set_sorted(0);
    r.civ_list->append_line_by_id(10230, RANDOM_CIVILIZATION);

    // State k is given the value k + 1. Other methods rely on this when they turn a state into a
    // team: state 2 is team 3, and team 3 is shown with state 2.
    r.team_button->set_state_count(6);
    for (int k = 0; k < 6; ++k) {
      if (k == 0) r.team_button->set_text_by_id(0, 9648);
      else r.team_button->set_text(k, TEAM_TEXT[k]);
      r.team_button->set_state_value(k, k + 1, 0);
    }
    initial_colours[size_t(i)] = std::uint8_t(i + 1);
  }
  // Needs the colour buttons of all rows, so it waits until the loop has made them.
  fill_colour_buttons();
  return true;
}

void VORSK_Screen_MP_Setup::fill_name_list(int row) {
  VORSK_Game* g = game();
  pnl_drop* list = rows[size_t(row)].name_list;
  std::string profile;
  if (g && g->game_info && g->game_info->get_profile()) profile = g->game_info->get_profile()->name;
  list->clear_lines();
  for (const Line& l : name_list_lines(g && g->is_multiplayer(), row, profile, scripts))
    list->append_line(line_text(g, l).c_str(), l.id);
  list->set_current_line(0);
}

// Makes the label and either a check box or a list, leaving the other pointer of the Setting as it
// was. Later code tells the two kinds apart by testing `list` and `box`, so a setting must not be
// given both.
bool VORSK_Screen_MP_Setup::make_setting(int index, int label_id, int y, int rollover, int label_x, int label_w,
                                         int control_x, bool box, int box_y) {
  Setting& s = settings_controls[size_t(index)];
  if (!create_label_by_id(this, &s.label, label_id, label_x, y, label_w, 24, 11, 0, 1, 0)) return false;
  s.label->set_alignment(0, 2);
  if (box) {
    if (!create_check_box(this, &s.box, control_x, box_y, 24, 28, 0, 0)) return false;
    add_rollover(s.box, rollover, -1);
  } else {
    if (!create_drop_down(this, &s.list, control_x, y, 168, 24, index == MAP ? 340 : 100, 11)) return false;
    add_rollover(s.list, rollover, -1);
  }
  return true;
}

bool VORSK_Screen_MP_Setup::build_settings() {
  VORSK_Game* g = game();
  const bool multi = g && g->is_multiplayer();
  // Both layouts meet again at B = 287: 200 + 87 in a session, 229 + 58 alone. Alone, the
  // opponents line stands at 200 and pushes resources to 229 and population to 258. A session puts
  // resources at 200, population at 229 and the speed line at 258.
  const int t = multi ? 200 : 229;
  const int B = multi ? t + 87 : t + 58;
  if (!create_label_by_id(this, &panel_title, 9682, 508, 21, 168, 30, 11, 1, 1, 0)) return false;
  if (!create_button_by_id(this, &reset_button, 9824, -1, 676, 23, 100, 26, 11, 0, 0)) return false;
  add_rollover(reset_button, 30279, -1);
  struct Row_Def {
    int index, label, y, rollover;
  } lists[] = {{GAME_TYPE, 13510, 55, 30273},   {MAP_STYLE, 13560, 84, 30280},  {MAP, 13511, 113, 30251},
               {MAP_SIZE, 13512, 142, 30250},   {DIFFICULTY, 13513, 171, 30269}, {OPPONENTS, 13541, 200, 30208},
               {RESOURCES, 13514, t, 30258},     {POPULATION, 13516, t + 29, 30271}, {VISIBILITY, 13522, B, 30260},
               {AGE, 13515, B + 29, 30257},      {VICTORY, 13518, B + 58, 30252}, {TIME, 13519, B + 87, 30267},
               {SCORE, 13520, B + 87, 30268}};
  for (const Row_Def& r : lists)
    if (!make_setting(r.index, r.label, r.y, r.rollover)) return false;
  if (!make_setting(ALLIES, 13521, 389, 30259, 490, 120, 613, true, 387)) return false;
  if (!make_setting(TEAMS_LOCKED, 13523, 389, 30276, 638, 99, 740, true, 387)) return false;
  if (!make_setting(NO_CIV_BONUSES, 13524, 418, 30263, 490, 120, 613, true, 416)) return false;
  // In a session the speed lock takes the place at 418, so this box moves down to 447; alone it
  // stands at 418 itself.
  if (!make_setting(RECORD_GAME, 13542, multi ? 447 : 418, 30278, 638, 99, 740, true, multi ? 445 : 416)) return false;
  // These three exist in a session alone. Code that also runs for a single player must test their
  // pointers first, as read_choice and show_setting do.
  if (multi) {
    if (!make_setting(SPEED, 13517, t + 58, 30275)) return false;
    if (!make_setting(SPEED_LOCKED, 13525, 418, 30277, 638, 99, 740, true, 416)) return false;
    if (!make_setting(CHEATS, 13526, 447, 30264, 490, 120, 613, true, 445)) return false;
  }
  // Time and score share one place at B + 87. Both start hidden, and update_settings_controls
  // shows the one that the victory kind asks for.
  show_setting(TIME, false);
  show_setting(SCORE, false);
  // A scenario game shows its scenario where the map's choices stand otherwise.
  if (!create_label(this, &scenario_text, "", 510, 84, 271, 48, 11, 0, 1, 1)) return false;
  scenario_text->set_active(0);
  add_rollover(scenario_text, 30274, -1);
  pnl_drop* style = settings_controls[MAP_STYLE].list;
  style->clear_lines();
  style->append_line_by_id(13561, 0);
  style->append_line_by_id(13543, 1);
  const char* folder = g && g->prog_info ? g->prog_info->folder(program_info::RANDOM_FOLDER) : "random\\";
  // Style 2 is offered just when the folder holds at least one script, so its line may be missing
  // from the list. Searches for it must allow for -1.
  if (!platform::list_directory(std::string(folder ? folder : "") + "*.rms").empty()) style->append_line_by_id(13562, 2);
  style->set_current_line(0);
  return true;
}

// ---- lists ----------------------------------------------------------------------------------

void VORSK_Screen_MP_Setup::fill_list(pnl_drop* list, const std::vector<Line>& lines, int chosen_id) {
  // Replaces the lines and selects by id, not by position, since the same choice can stand
  // elsewhere in the new list. An id that is not offered falls back to the first line; this
  // changes the control and not the stored setting.
  VORSK_Game* g = game();
  list->clear_lines();
  for (const Line& l : lines) list->append_line(line_text(g, l).c_str(), l.id);
  const int at = list->find_line_by_id(chosen_id);
  list->set_current_line(at >= 0 ? at : 0);
}

// Fills the map list for one style and selects the chosen map. Script maps and built-in maps are
// found again by different means, so the two cases are kept apart.
void VORSK_Screen_MP_Setup::fill_map_list(int style, int chosen_id, bool from_style_change) {
  VORSK_Game* g = game();
  pnl_drop* list = settings_controls[MAP].list;
  list->clear_lines();
  if (style == 2) {
    const char* folder = g && g->prog_info ? g->prog_info->folder(program_info::RANDOM_FOLDER) : "random\\";
    // All script maps share line id 52. Their names are what tells them apart, so the current one
    // is searched by text and read_choice carries the map's text along with its id.
    for (const platform::File_Info& f : platform::list_directory(std::string(folder ? folder : "") + "*.rms"))
      if (!f.is_directory && f.name.size() > 4) list->append_line(f.name.substr(0, f.name.size() - 4).c_str(), 52);
    const int at = g ? list->find_line_by_text(g->get_map_script_name()) : -1;
    list->set_current_line(at > 0 ? at : 0);
    set_map_help_ids();
    return;
  }
  const std::vector<Line> lines = map_lines(style, g ? g->get_game_type() : 0, from_style_change);
  // The named maps are sorted; the random kinds go first, in their own order.
  list->set_sorted(1);
  // The lines with ids 28, 53 and 55 are held back while the list sorts itself, then put in with
  // sorting off.
  std::vector<Line> front;
  for (const Line& l : lines) {
    if (l.id == 28 || l.id == 53 || l.id == 55) front.push_back(l);
    else list->append_line(line_text(g, l).c_str(), l.id);
  }
  list->set_sorted(0);
  // Inserting at index k keeps the held lines in the order map_lines gave them: the first goes to
  // 0, the second to 1, ahead of the sorted names.
  for (size_t k = 0; k < front.size(); ++k) list->insert_line(int(k), line_text(g, front[k]).c_str(), front[k].id);
  const int at = list->find_line_by_id(chosen_id);
  list->set_current_line(at >= 0 ? at : 0);
  set_map_help_ids();
}

// Sets the help text line by line from the line ids, so it has to run again whenever a list has
// been refilled. Lines without a help text get -1.
void VORSK_Screen_MP_Setup::set_line_help_ids(int index, Help_List kind) {
  pnl_drop* list = settings_controls[size_t(index)].list;
  if (!list) return;
  for (int i = 0; i < list->get_line_count(); ++i) {
    const int help = line_help_id(kind, list->get_line_id(i));
    list->set_line_help(i, help > 0 ? help : -1);
  }
  list->set_rollover_text_panel(rollover_label);
}

void VORSK_Screen_MP_Setup::set_map_help_ids() { set_line_help_ids(MAP, Help_List::map); }
void VORSK_Screen_MP_Setup::set_game_type_help_ids() { set_line_help_ids(GAME_TYPE, Help_List::game_type); }
void VORSK_Screen_MP_Setup::set_victory_help_ids() { set_line_help_ids(VICTORY, Help_List::victory); }

// Tests each pointer because a setting has either a list or a box, and some have neither in a game
// alone. That lets callers loop over all setting indexes without asking which exist.
void VORSK_Screen_MP_Setup::show_setting(int index, bool shown) {
  Setting& s = settings_controls[size_t(index)];
  if (s.label) s.label->set_active(shown);
  if (s.list) s.list->set_active(shown);
  if (s.box) s.box->set_active(shown);
}

// Carries the game's settings into the controls, the opposite way to store_settings. It writes
// back to the game in a few places, where a stored value has no line to show it or a game alone
// has no control for it.
void VORSK_Screen_MP_Setup::fill_settings_controls() {
  VORSK_Game* g = game();
  if (!g) return;
  const Settings_Choice c = choice_from_settings(*g);
  // A game type without a line reads as the first and becomes it.
  if (g->get_game_type() != game_type_of_line(c.game_type_line) && c.game_type_line == 0) g->set_game_type(0);
  fill_list(settings_controls[GAME_TYPE].list, game_type_lines(), c.game_type_line);
  set_game_type_help_ids();
  // Remembers the last accepted game type. When the choice of a scenario is given up, action uses
  // it to put the list back.
  game_type_id = c.game_type_line;
  fill_list(settings_controls[OPPONENTS].list, opponent_lines(), std::clamp(g->get_number_players(), 2, 8));
  show_setting(ALLIES, !g->is_scenario_game());
  const int style = map_style_of_type(c.map_id);
  // A style that is not in the list gives -1, which max turns into the first line. This can happen
  // for style 2 when no scripts were found.
  settings_controls[MAP_STYLE].list->set_current_line(std::max(0, settings_controls[MAP_STYLE].list->find_line_by_id(style)));
  fill_map_list(style, c.map_id, false);
  // Brings the stored map type into line with the id just shown. Script maps are left out, since
  // their id alone does not say which script is meant.
  if (g->get_map_type() != c.map_id && style != 2) g->set_map_type(c.map_id);
  fill_list(settings_controls[MAP_SIZE].list, {{10611, 0, {}}, {10612, 1, {}}, {10613, 2, {}}, {10614, 3, {}},
                                               {10615, 4, {}}, {10616, 5, {}}},
            c.map_size);
  fill_list(settings_controls[DIFFICULTY].list, difficulty_lines(), c.difficulty);
  fill_list(settings_controls[RESOURCES].list, resource_lines(), c.resources);
  fill_list(settings_controls[AGE].list, age_lines(), c.age);
  fill_list(settings_controls[VISIBILITY].list, visibility_lines(), c.visibility);
  fill_list(settings_controls[POPULATION].list, population_lines(), c.population);
  fill_list(settings_controls[VICTORY].list, victory_lines(g->is_multiplayer(), g->is_scenario_game(), c.victory),
            c.victory);
  set_victory_help_ids();
  fill_list(settings_controls[TIME].list, time_lines(), c.time);
  fill_list(settings_controls[SCORE].list, score_lines(), c.score);
  // A game alone has no speed lock box, so a lock left in the settings could not be taken off here
  // by the player.
  if (!g->is_multiplayer()) g->unlock_speed();
  // The speed list, its lock and the cheats box are made together in build_settings, so one test
  // of the list covers all three.
  if (Setting& speed = settings_controls[SPEED]; speed.list) {
    fill_list(speed.list, speed_lines(), c.speed_line);
    settings_controls[SPEED_LOCKED].box->set_state(c.speed_locked ? 1 : 0);
    settings_controls[CHEATS].box->set_state(c.cheats ? 1 : 0);
  }
  settings_controls[ALLIES].box->set_state(c.allies_together ? 1 : 0);
  settings_controls[TEAMS_LOCKED].box->set_state(c.teams_locked ? 1 : 0);
  settings_controls[NO_CIV_BONUSES].box->set_state(c.no_civ_bonuses ? 1 : 0);
  settings_controls[RECORD_GAME].box->set_state(g->get_record_game() ? 1 : 0);
}

Settings_Choice VORSK_Screen_MP_Setup::read_choice() {
  Settings_Choice c;
  VORSK_Game* g = game();
  // Starts from the stored settings, so that what has no control on this screen, such as speed and
  // cheats in a game alone, goes back unchanged when the choice is stored.
  if (g) c = choice_from_settings(*g);
  // Expects the list to exist. The speed setting is therefore read below under its own test.
  auto id = [&](int index) { return settings_controls[size_t(index)].list->get_current_line_id(); };
  c.game_type_line = id(GAME_TYPE);
  c.map_id = id(MAP);
  const char* map_text = settings_controls[MAP].list->get_current_text();
  c.map_text = map_text ? map_text : "";
  c.map_size = id(MAP_SIZE);
  c.difficulty = id(DIFFICULTY);
  c.resources = id(RESOURCES);
  c.age = id(AGE);
  c.population = id(POPULATION);
  c.victory = id(VICTORY);
  c.time = id(TIME);
  c.score = id(SCORE);
  c.visibility = id(VISIBILITY);
  c.allies_together = settings_controls[ALLIES].box->get_state() != 0;
  c.teams_locked = settings_controls[TEAMS_LOCKED].box->get_state() != 0;
  c.no_civ_bonuses = settings_controls[NO_CIV_BONUSES].box->get_state() != 0;
  if (settings_controls[SPEED].list) {
    c.speed_line = id(SPEED);
    c.speed_locked = settings_controls[SPEED_LOCKED].box->get_state() != 0;
    c.cheats = settings_controls[CHEATS].box->get_state() != 0;
  }
  return c;
}

void VORSK_Screen_MP_Setup::store_settings() {
  // Reads all controls and stores them together. Controls must show their final state before this
  // is called, because a stale box or list would overwrite the game's setting.
  if (VORSK_Game* g = game()) store_choice(*g, read_choice(), g->is_multiplayer() != 0);
}

// Shows, hides and locks the controls to suit the chosen game type, victory kind and role in the
// session. The steps go from general to special: all are shown, the game type and victory hide
// some, the session locks them, and a lobby preset has the last word. A nonzero `lock` locks the
// settings even for a host that is not ready.
void VORSK_Screen_MP_Setup::update_settings_controls(int lock) {
  VORSK_Game* g = game();
  if (!g) return;
  // The type is read from the list and not from the game, because action calls this method before
  // the new choice has been stored.
  const int line = settings_controls[GAME_TYPE].list->get_current_line_id();
  if (multiplayer()) {
    KVO_Comm_Handler* h = comm();
    // While a file moves nobody is ready and the settings wait: only the notice shows.
    if (h->is_sending_file() || h->is_receiving_file()) {
      drop_readiness();
      file_transfer_seen = transfer_since_summary = true;
      if (scenario_text) {
        scenario_text->set_text(text_of(g, 9787).c_str());
        scenario_text->set_active(1);
      }
      for (int i = 0; i < SETTING_COUNT; ++i) show_setting(i, false);
      reset_button->set_active(0);
      set_redraw(1);
      // Nothing below runs during a transfer, so the locks and rows stay as they are until a later
      // call finds the transfer over.
      return;
    }
    // Brings back what a transfer had hidden. The rules below then hide again whatever does not
    // suit the game type.
    for (int i = 0; i < SETTING_COUNT; ++i) show_setting(i, true);
  }
  show_setting(AGE, true);
  show_setting(TEAMS_LOCKED, true);
  for (int i : {MAP_STYLE, MAP, MAP_SIZE, OPPONENTS}) show_setting(i, line != 3);
  if (scenario_text) {
    scenario_text->set_text(line == 3 && g->get_scenario_name() ? g->get_scenario_name() : "");
    scenario_text->set_active(line == 3);
  }
  show_setting(RESOURCES, line != 2);
  pnl_drop* victory = settings_controls[VICTORY].list;
  int shown_kind = victory->get_current_line_id();
  // In a session, Commander Hunt and Hold the Hill offer only the standard victory and 11.
  const bool two_victories = multiplayer() && (line == 1 || line == 4);
  if (two_victories) {
    if (shown_kind != 0 && shown_kind != 11) {
      shown_kind = 0;
      g->settings().set_victory(0, 1);
    }
    fill_list(victory, {{4332, 0, {}}, {4333, 11, {}}}, shown_kind);
  } else {
    fill_list(victory, victory_lines(g->is_multiplayer(), g->is_scenario_game(), shown_kind), shown_kind);
  }
  set_victory_help_ids();
  const bool no_victory = !two_victories && (line == 1 || line == 4 || line == 5 || line == 6);
  // Read again after the refill, because the list may have fallen back to another line than the
  // one held before.
  const int kind = victory->get_current_line_id();
  show_setting(VICTORY, !no_victory);
  show_setting(TIME, !no_victory && kind == 7);
  show_setting(SCORE, !no_victory && kind == 8);
  show_setting(ALLIES, !g->is_scenario_game());
  // With this victory kind the teams are kept unlocked: the box is hidden, cleared, and the game's
  // own setting cleared with it, so a later store_settings does not bring the lock back.
  if (kind == 11) {
    show_setting(TEAMS_LOCKED, false);
    settings_controls[TEAMS_LOCKED].box->set_state(0);
    g->unlock_teams();
  }
  if (line == 6) show_setting(AGE, false);
  if (line == 5) {
    show_setting(TEAMS_LOCKED, false);
    headers[3]->set_active(0);
    for (Row& r : rows) {
      r.team_button->set_active(0);
      r.team_label->set_active(0);
    }
    // fillPlayers and name_chosen read this flag, so later refreshes of the rows keep the team
    // buttons hidden.
    teams_allowed = 0;
  } else {
    headers[3]->set_active(1);
    teams_allowed = 1;
    // Alone, the slots take the scenario's players again before the rows are drawn, since
    // fillPlayers shows what the slots hold.
    if (!multiplayer()) take_scenario_positions();
    fillPlayers();
  }
  update_reset_button();
  if (multiplayer()) {
    // A client sees the host's settings; the host changes them until it is ready.
    const bool locked = lock || !is_host() || ready;
    for (Setting& s : settings_controls) {
      if (s.list) s.list->set_locked(locked ? 1 : 0);
      if (s.box) set_box_locked(s.box, locked);
    }
    // Locked again for everyone in a session, because the loop above has just unlocked it for a
    // host that is not ready.
    set_box_locked(settings_controls[NO_CIV_BONUSES].box, true);
    reset_button->set_disabled(ready ? 1 : 0);
    tech_tree_button->set_disabled(ready ? 1 : 0);
    // In a session this line shares its place at 200 with the resources, so it is hidden after the
    // rule above that may have shown it.
    show_setting(OPPONENTS, false);
  }
  // Comes after all the rules above, since it overrides both the choices and the locks they set;
  // done earlier, its locks would be lifted again.
  apply_setting_locks();
  set_redraw(1);
}

void VORSK_Screen_MP_Setup::set_box_locked(pnl_btn* box, bool locked) {
  box->set_disabled(locked ? 1 : 0);
  // A box without its control-shape pictures is drawn as text all the time.
  if (!box->state_pictures[0]) return;
  // The texts are given once, on the first call: state 0 reads as blank and state 1 as an X when
  // the box is drawn as text.
  if (box->text1[0].empty()) {
    box->set_text(0, " ");
    box->set_text(1, "X");
  }
  box->set_draw_type(locked ? 3 : 6);
}

// Succeeds just for a session launched from a lobby that supplied data. On false `out` may be
// unfilled, so callers must test the result before they read the preset.
bool VORSK_Screen_MP_Setup::lobby_preset(QrnPresetData* out) const {
  KVO_Comm_Handler* h = comm();
  if (!h || !multiplayer() || !h->is_lobby_launch()) return false;
  KVO_Comm_Lobby* lobby = h->get_lobby();
  return lobby && lobby->get_preset_data(out);
}

void VORSK_Screen_MP_Setup::update_reset_button() {
  QrnPresetData preset;
  // The order matters: the preset is examined after lobby_preset has reported success. A single
  // fixed setting is enough to take the reset button away, as a reset would work against it.
  const bool fixed = lobby_preset(&preset) && preset_locks(preset).any();
  reset_button->set_active(is_host() && !fixed);
}

// Puts the lobby's preset on the controls and locks them. A negative value leaves a setting free.
// It runs at each full refresh of the settings, so it has to give the same result when repeated.
void VORSK_Screen_MP_Setup::apply_setting_locks() {
  VORSK_Game* g = game();
  QrnPresetData preset;
  if (!g || !lobby_preset(&preset)) return;
  const Preset_Locks l = preset_locks(preset);
  auto lock_list = [&](int index, int id) {
    pnl_drop* list = settings_controls[size_t(index)].list;
    if (!list || id < 0) return;
    // An id the list does not offer selects the first line, and the list is locked there all the
    // same.
    const int at = list->find_line_by_id(id);
    list->set_current_line(at >= 0 ? at : 0);
    list->set_locked(1);
  };
  auto lock_box = [&](int index, int state) {
    pnl_btn* box = settings_controls[size_t(index)].box;
    if (!box || state < 0) return;
    box->set_state(state);
    set_box_locked(box, true);
  };
  if (!l.maps.empty()) {
    pnl_drop* list = settings_controls[MAP].list;
    const int previous = list->get_current_line_id();
    const char* previous_text = list->get_current_text();
    // The text is copied before clear_lines, since the pointer belongs to the line that is about
    // to go.
    const std::string kept = previous_text ? previous_text : "";
    list->clear_lines();
    for (const Line& m : l.maps) list->append_line(line_text(g, m).c_str(), m.id);
    // The former map stays chosen if the preset still offers it. Scripts are compared by name
    // because they all have id 52; other maps are compared by id.
    const int at = previous == 52 ? list->find_line_by_text(kept.c_str()) : list->find_line_by_id(previous);
    list->set_current_line(at >= 0 ? at : 0);
    if (l.map_list_locked) list->set_locked(1);
    set_map_help_ids();
    // The style follows from the map now selected. It is locked even where the map list stays
    // open, because a change of style would refill that list from map_lines.
    lock_list(MAP_STYLE, map_style_of_type(list->get_current_line_id()));
  }
  lock_list(MAP_SIZE, l.map_size);
  lock_list(DIFFICULTY, l.difficulty);
  lock_list(RESOURCES, l.resources);
  lock_list(SPEED, l.speed_line);
  lock_list(AGE, l.age);
  lock_list(VISIBILITY, l.visibility);
  // The preset's victory may be missing from a shortened list, so the list is refilled with it
  // before it is locked. Time and score are then shown by the preset's kind, whatever was decided
  // earlier.
  if (l.victory >= 0) {
    if (pnl_drop* list = settings_controls[VICTORY].list; list->find_line_by_id(l.victory) < 0)
      fill_list(list, victory_lines(g->is_multiplayer(), g->is_scenario_game(), l.victory), l.victory);
    set_victory_help_ids();
    lock_list(VICTORY, l.victory);
    show_setting(TIME, l.victory == 7);
    show_setting(SCORE, l.victory == 8);
  }
  lock_list(TIME, l.time);
  lock_list(SCORE, l.score);
  lock_box(ALLIES, l.allies);
  lock_box(TEAMS_LOCKED, l.teams_locked);
  lock_box(SPEED_LOCKED, l.speed_locked);
  lock_box(RECORD_GAME, l.record_game);
  lock_box(CHEATS, l.cheats);
  const int me = local_row();
  if (me >= 0 && l.colour >= 0) {
    Row& r = rows[size_t(me)];
    // Both the button and the stored colour are compared, and session_choice is called just when
    // one differs. Without the test each refresh would make the same choice again.
    if (r.colour_button->get_state_value() != l.colour || g->settings().get_slot_color(me) != l.colour) {
      r.colour_button->set_state_by_value(l.colour);
      session_choice(me, 1);
    }
    r.colour_button->set_disabled(1);
  }
  if (me >= 0 && l.team >= 0) {
    Row& r = rows[size_t(me)];
    // The button counts from 0 and teams from 1, so a preset team 3 is state 2.
    if (r.team_button->get_state() + 1 != l.team || g->get_team(me) != l.team) {
      r.team_button->set_state(l.team - 1);
      session_choice(me, 2);
    }
    r.team_button->set_disabled(1);
  }
  if (l.no_team_bonuses) g->settings().set_no_team_bonuses(1);
  if (l.seed) g->random_map_seed = l.seed;
  // The host's settings are what the locked controls show.
  if (is_host()) {
    if (l.record_game >= 0) g->set_record_game(l.record_game);
    // store_settings reads the controls, so it has to wait until the preset has been put on all of
    // them. A joiner stores nothing here.
    if (l.any()) store_settings();
  }
}

void VORSK_Screen_MP_Setup::reset_settings() {
  VORSK_Game* g = game();
  if (!g) return;
  teams_allowed = 1;
  // The qualified name calls the free function in mp_setup; unqualified, the call would find this
  // method and recurse.
  mp_setup::reset_settings(*g);
  update_settings_controls(0);
  fill_settings_controls();
  updateSummary();
}

// ---- the rows -------------------------------------------------------------------------------

void VORSK_Screen_MP_Setup::fill_colour_buttons() {
  // A scenario offers the colours of its players (alone: of its human players) only.
  std::vector<int> colours;
  VORSK_Game* g = game();
  if (g && g->is_scenario_game() && scenario_info)
    for (int j = 0; j < 8; ++j)
      if (scenario_info->get_player_active(j) && (multiplayer() || scenario_info->get_player_is_human(j)))
        colours.push_back(j + 1);
  // No scenario, or one without a suitable player, offers all eight colours, so colours[0] below
  // is there in any case.
  if (colours.empty())
    for (int k = 1; k <= 8; ++k) colours.push_back(k);
  for (Row& r : rows) {
    // The value is read before the states are rebuilt, because a state's position does not name
    // its colour. With players 0, 1 and 3 offered the colours are 1, 2 and 4, and state 2 carries
    // colour 4. A colour no longer offered gives way to the first one.
    const int value = r.colour_button->get_state_value();
    r.colour_button->set_state_count(int(colours.size()));
    for (size_t k = 0; k < colours.size(); ++k) {
      char text[4];
      std::snprintf(text, sizeof text, "%d", colours[k]);
      r.colour_button->set_text(int(k), text);
      r.colour_button->set_state_value(int(k), colours[k], 0);
      r.colour_button->set_text_color(int(k), COLOUR_TEXT[colours[k] - 1], 0);
    }
    const bool offered = std::find(colours.begin(), colours.end(), value) != colours.end();
    r.colour_button->set_state_by_value(offered ? value : colours[0]);
  }
}

void VORSK_Screen_MP_Setup::show_row_colour(int row) {
  VORSK_Game* g = game();
  if (!g) return;
  Row& r = rows[size_t(row)];
  int colour = g->settings().get_slot_color(row);
  // The local player's own choice is shown ahead of the stored colour while one is pending; 0
  // means that none is.
  if (row == local_row() && pending_colour) colour = pending_colour;
  // Keeps the index into COLOUR_TEXT within the table, whatever the settings hold.
  if (colour < 1 || colour > 8) colour = 1;
  r.colour_button->set_state_by_value(colour);
  char text[4];
  std::snprintf(text, sizeof text, "%d", colour);
  r.colour_label->set_text(text);
  r.colour_label->set_text_color(COLOUR_TEXT[colour - 1], 0);
}

void VORSK_Screen_MP_Setup::show_row_team(int row) {
  VORSK_Game* g = game();
  if (!g) return;
  int team = g->get_team(row);
  if (row == local_row() && pending_team) team = pending_team;
  // A value from HOST_MARK upwards is a team with the mark added; the mark comes off before the
  // range test, which would otherwise turn the team into 1.
  if (team >= HOST_MARK) team -= HOST_MARK;
  if (team < 1 || team > 6) team = 1;
  Row& r = rows[size_t(row)];
  r.team_button->set_state(team - 1);
  const char* first = nullptr;
  const char* second = nullptr;
  // The label borrows the button's text so that both read the same. Team 3 selects state 2, whose
  // text is "2".
  r.team_button->get_text(team - 1, &first, &second);
  r.team_label->set_text(first ? first : "");
}

void VORSK_Screen_MP_Setup::show_row_civ(int row) {
  VORSK_Game* g = game();
  if (!g) return;
  Row& r = rows[size_t(row)];
  int civ = g->settings().get_slot_civilization(row);
  if (row == local_row() && pending_civilization) civ = pending_civilization;
  // RANDOM_CIVILIZATION is left out of the subtraction, which would change it into some other
  // number and lose the random choice.
  if (civ >= HOST_MARK && civ != RANDOM_CIVILIZATION) civ -= HOST_MARK;
  // In mode 2 the list keeps its current line, so a refresh does not move the selection. The label
  // below then takes whatever line is current.
  if (r.civ_list->get_mode() != 2) {
    const int at = r.civ_list->find_line_by_id(civ);
    r.civ_list->set_current_line(at >= 0 ? at : r.civ_list->find_line_by_id(RANDOM_CIVILIZATION));
  }
  const char* text = r.civ_list->get_current_text();
  r.civ_label->set_text(text ? text : "");
}

// Draws the rows from the game's slots. A session hands over to fill_session_rows; a game alone
// shows the rows below the player count and hides the rest. It changes no slot itself, so settings
// have to be written before it is called.
void VORSK_Screen_MP_Setup::fillPlayers() {
  VORSK_Game* g = game();
  if (!g) return;
  if (multiplayer()) {
    fill_colour_buttons();
    fill_session_rows();
    return;
  }
  const int players = std::clamp(g->get_number_players(), 1, ROWS);
  for (int i = 0; i < ROWS; ++i) {
    Row& r = rows[size_t(i)];
    if (i >= players) {
      for (panel* p : std::initializer_list<panel*>{r.name_list, r.name_label, r.civ_list, r.civ_label, r.colour_button,
                                                    r.colour_label, r.team_button, r.team_label})
        p->set_active(0);
      continue;
    }
    // Just the first row can be the human, and then only while its list says so; all other rows in
    // use count as computers.
    const int kind = i == 0 && r.name_list->get_current_line_id() == STATE_HUMAN ? STATE_HUMAN : STATE_COMPUTER;
    const bool local = i == 0 && kind == STATE_HUMAN;
    show_row_colour(i);
    r.colour_button->set_active(0);
    r.colour_label->set_active(0);
    if (local) {
      r.colour_button->set_active(1);
      r.colour_button->set_disabled(0);
    }
    show_row_team(i);
    r.team_button->set_active(teams_allowed);
    r.team_button->set_disabled(0);
    r.team_label->set_active(0);
    const int lines = r.name_list->get_line_count();
    // A list is shown when there is something to choose: more than two lines in the first row,
    // more than one elsewhere. Otherwise the label shows the single name.
    const bool choice = i == 0 ? lines > 2 : lines > 1;
    r.name_list->set_active(choice);
    const char* name = r.name_list->get_current_text();
    r.name_label->set_text(name ? name : "");
    r.name_label->set_active(!choice);
    show_row_civ(i);
    r.civ_list->set_active(1);
    r.civ_label->set_active(0);
  }
  computer_heading->set_active(players > 1);
  fill_colour_buttons();
  // fill_colour_buttons moves a button to the first offered colour when its own is not offered, so
  // the slots' colours are shown again after it.
  for (int i = 0; i < players; ++i) show_row_colour(i);
  set_redraw(1);
}

// Gives the slots the scenario's active players and sets the state of all players for a game
// alone. It overwrites civilizations and colours, so it belongs after load_scenario_info and
// before the rows are drawn.
void VORSK_Screen_MP_Setup::take_scenario_positions() {
  VORSK_Game* g = game();
  if (!g) return;
  std::vector<int> active;
  int human = -1;
  if (g->is_scenario_game() && scenario_info)
    for (int j = 0; j <= 8 && int(active.size()) < ROWS; ++j)
      if (scenario_info->get_player_active(j)) {
        // `human` is a position in `active` and not a player number, because the swap below works
        // on positions.
        if (human < 0 && scenario_info->get_player_is_human(j)) human = int(active.size());
        active.push_back(j);
      }
  if (!active.empty()) {
    // The scenario's players in order, its first human played here.
    if (human > 0) std::swap(active[0], active[size_t(human)]);
    // With players 0, 1 and 3 active and 1 the first human, the order becomes 1, 0, 3. Slot 0 then
    // plays position 1 in colour 2, slot 1 position 0 in colour 1, and slot 2 position 3 in colour
    // 4.
    for (size_t k = 0; k < active.size(); ++k) {
      g->settings().set_slot_player_index(int(k), active[k]);
      g->settings().set_slot_civilization(int(k), scenario_info->get_player_civilization(active[k]));
      g->settings().set_slot_color(int(k), active[k] + 1);
    }
    g->set_number_players(int(active.size()));
    // A colour picked earlier must not cover the scenario's: show_row_colour would show it in
    // place of the stored one.
    pending_colour = 0;
  } else {
    // Starts at 1 so that the first slot keeps the colour the player chose.
    for (int i = 1; i < ROWS; ++i) g->settings().set_slot_color(i, i + 1);
  }
  Game_Start_Services& s = game_start_services();
  // Player states are numbered from 1 while rows count from 0, so row i is player i + 1. A
  // computer row chosen otherwise must have its state set again after this call.
  s.set_player_state(1, STATE_HUMAN);
  for (int p = 2; p <= 8; ++p) s.set_player_state(p, STATE_COMPUTER);
  s.set_player_state(9, STATE_OPEN);
}

void VORSK_Screen_MP_Setup::name_chosen(int row) {
  VORSK_Game* g = game();
  if (!g) return;
  Row& r = rows[size_t(row)];
  const int id = r.name_list->get_current_line_id();
  game_start_services().set_player_state(row + 1, id);
  const bool shown = id == STATE_HUMAN || id == STATE_COMPUTER;
  r.civ_list->set_active(shown);
  r.team_button->set_active(shown && teams_allowed);
  r.colour_button->set_active(shown && row == 0);
  const std::string part = script_part(row);
  if (id == STATE_HUMAN || id == STATE_COMPUTER) {
    // A plain name has no script part, so the slot's script name becomes empty and an earlier
    // script is forgotten. snprintf cuts a long name to the array and ends it with a zero.
    std::snprintf(g->slot_names[row], sizeof g->slot_names[row], "%s", part.c_str());
  }
  fillPlayers();
}

std::string VORSK_Screen_MP_Setup::script_part(int row) {
  const char* text = rows[size_t(row)].name_list->get_current_text();
  const std::string prefix = text_of(game(), SCRIPT_PREFIX_ID);
  const std::string t = text ? text : "";
  // Compares at the start of the text alone. With a prefix "P " the line "P abc" gives "abc", and
  // "abc" gives nothing. An empty prefix would match any line, so it gives nothing either.
  if (prefix.empty() || t.rfind(prefix, 0) != 0) return {};
  return t.substr(prefix.size());
}

// ---- summary, set-up and profile --------------------------------------------------------------

void VORSK_Screen_MP_Setup::updateSummary() {
  // Brings game, scenario and controls back into agreement after a change. In a game alone the
  // slots first take plain defaults, so nothing of a former scenario stays, and the scenario's own
  // values are then laid over them.
  VORSK_Game* g = game();
  if (!g) return;
  if (multiplayer()) {
    check_map_script();
    session_summary();
    return;
  }
  for (int i = 0; i < ROWS; ++i) {
    initial_colours[size_t(i)] = std::uint8_t(i + 1);
    g->settings().set_slot_color(i, i + 1);
    g->settings().set_slot_player_index(i, i);
    g->set_team(i, 1);
  }
  // The player's own colour stays what the player chose.
  if (pending_colour) g->settings().set_slot_color(0, pending_colour);
  // The order is needed: the positions come from the loaded scenario, the rows show the positions,
  // and the settings are adapted once they have been filled.
  load_scenario_info();
  take_scenario_positions();
  fillPlayers();
  fill_settings_controls();
  update_settings_controls(0);
}

// A joiner plays a custom map only with the host's very script: it asks the host for one it
// lacks, and is not ready while its own copy is missing or differs.
void VORSK_Screen_MP_Setup::check_map_script() {
  VORSK_Game* g = game();
  KVO_Comm_Handler* h = comm();
  if (!g || !h || is_host()) return;
  const std::string name = g->get_map_script_name();
  // Without a script map there is nothing to compare, and a request begun for an earlier choice is
  // ended.
  if (g->is_scenario_game() || g->get_map_type() != 52 || name.empty()) {
    h->stop_script_request();
    return;
  }
  const std::uint32_t mine = checksum_map_script(name);
  // The host's checksum travels in the settings. An equal one means that this machine has the same
  // script, so no request is needed.
  if (mine == g->settings().getFileChecksum()) {
    h->stop_script_request();
    return;
  }
  // Kept because `ready` is cleared next. The message about a differing script goes just to a
  // player who was ready, so repeated refreshes do not show it again.
  const bool was_ready = ready;
  if (ready) {
    ready = false;
    if (ready_box) ready_box->set_state(0);
    publish_readiness(false);
    test_ready_done = false;  // the test switch ticks again, as the player would
  }
  // A checksum of 0 is taken as having no such script, and it is requested. A differing copy is
  // not replaced: the request is stopped and the player stays not ready.
  if (mine == 0) {
    h->start_script_request();
  } else {
    h->stop_script_request();
    if (was_ready) popup_ok_dialog(format_text(text_of(g, 20620), name.c_str()).c_str(), nullptr, 450, 100, 1);
  }
}

void VORSK_Screen_MP_Setup::load_scenario_info(bool again) {
  VORSK_Game* g = game();
  if (!g) return;
  const std::string name = g->is_scenario_game() && g->get_scenario_name() ? g->get_scenario_name() : "";
  // The loaded scenario is kept while the name stays the same. A failed load leaves scenario_info
  // empty and so is tried again next time; `again` forces a new reading.
  if (!again && scenario_info && name == loaded_scenario_name) return;
  scenario_info.reset();
  loaded_scenario_name = name;
  loaded_scenario_file.clear();
  // Defaults for no scenario or one that cannot be read: eight players and all eight positions.
  scenario_player_count = 8;
  exact_count = false;
  position_ids = {0, 1, 2, 3, 4, 5, 6, 7};
  if (name.empty()) return;
  // The ".scx" file wins when both endings exist. reset takes over the object that load_scenario
  // returns, and the full file name is kept for the one that loaded.
  for (const char* ending : {".scx", ".scn"}) {
    scenario_info.reset(g->load_scenario((name + ending).c_str(), 0));
    if (!scenario_info) continue;
    loaded_scenario_file = name + ending;
    break;
  }
  if (!scenario_info) return;
  exact_count = scenario_info->has_player_conditions();
  // Every active player counts; a session offers each of them, a game alone its humans.
  scenario_player_count = 0;
  position_ids.clear();
  const bool multi = multiplayer();
  for (int j = 0; j <= 8; ++j) {
    if (!scenario_info->get_player_active(j)) continue;
    ++scenario_player_count;
    // The count takes in players up to 8, while a position must also lie below ROWS, so the count
    // can be larger than the number of positions. Alone, computer players raise the count without
    // offering a position.
    if (j < ROWS && (multi || scenario_info->get_player_is_human(j))) position_ids.push_back(j);
  }
}

void VORSK_Screen_MP_Setup::apply_profile_setup() {
  VORSK_Game* g = game();
  if (!g || !g->game_info) return;
  if (multiplayer()) {
    // Without a profile these are a new profile's settings.
    KVO_MP_Options o;
    g->game_info->apply_multiplayer_options(o);
    // The record replaces the settings as a whole, so it goes in first; the values kept beside it
    // follow, with the difficulty brought into 0 to 4.
    g->settings().set_game_options(o.record);
    g->set_difficulty(std::clamp(int(o.difficulty), 0, 4));
    g->set_speed_locked(o.speed_locked);
    g->set_teams_locked(o.teams_locked);
    return;
  }
  KVO_SP_Options o;
  // Without stored options the game keeps its present settings.
  if (!g->game_info->apply_game_options(o)) return;
  g->settings().set_game_options(o.record);
  g->set_number_players(std::clamp(int(o.number_of_players), 2, 8));
  g->set_difficulty(std::clamp(int(o.difficulty), 0, 4));
  for (int i = 0; i < ROWS; ++i) g->set_team(i, std::clamp(int(o.teams[size_t(i)]), 1, 6));
  g->set_teams_locked(o.teams_locked);
  // Written after the record, which would otherwise overwrite it. A colour outside 1 to 8 is
  // ignored and the record's own stays.
  if (o.color_slot0 >= 1 && o.color_slot0 <= 8) g->settings().set_slot_color(0, o.color_slot0);
}

void VORSK_Screen_MP_Setup::store_setup_in_profile() {
  VORSK_Game* g = game();
  if (!g || !g->game_info) return;
  if (multiplayer()) {
    // A session's settings are the host's: a joiner keeps its own profile's.
    if (!is_host()) return;
    KVO_MP_Options o;
    o.record = g->settings();
    o.difficulty = g->get_difficulty();
    o.teams_locked = std::uint8_t(g->get_teams_locked());
    o.speed_locked = std::uint8_t(g->get_speed_locked());
    g->game_info->store_multiplayer_options(o);
    return;
  }
  // take_scenario_positions has put the scenario's players and colours into the slots; storing
  // them would replace the player's own setup in the profile.
  if (g->is_scenario_game()) return;
  KVO_SP_Options o;
  o.record = g->settings();
  o.number_of_players = g->get_number_players();
  o.difficulty = g->get_difficulty();
  for (int i = 0; i < ROWS; ++i) o.teams[size_t(i)] = std::uint8_t(g->get_team(i));
  o.teams_locked = std::uint8_t(g->get_teams_locked());
  o.color_slot0 = g->settings().get_slot_color(0);
  g->game_info->store_game_options(o);
}

// Sets the screen's state and the game's setup to their starting values before any control exists.
// It must therefore work on the game and the communications handler alone.
void VORSK_Screen_MP_Setup::reset_setup() {
  VORSK_Game* g = game();
  teams_allowed = 1;
  start_deferred = false;
  theme_stream = theme_civilization = -1;
  left = false;
  ready = readiness_published = options_changed = false;
  pending_civilization = pending_team = 0;
  pending_checksum = published_checksum = 0;
  countdown_start = 0;
  last_second = idle_calls = 0;
  if (!g) return;
  g->set_record_game(0);
  if (multiplayer()) {
    KVO_Comm_Handler* h = comm();
    g->set_loaded_from_save(0);
    // The host starts from its profile's multiplayer setup; a joiner shows the host's.
    if (h->host) apply_profile_setup();
    g->settings().set_setup_value_a(1);
    g->settings().set_setup_value_b(1);
    // Set after the profile, so a session starts with four players whatever the profile holds. The
    // host closes players 5 to 8 to match.
    g->set_number_players(4);
    if (h->host)
      for (int p = 5; p <= 8; ++p) h->set_player_state(p, STATE_CLOSED);
    g->set_fog_of_war(1);
    g->set_cheats_enabled(0);
    g->settings().set_no_team_bonuses(0);
    g->settings().set_setup_value_d(1);
    g->set_restoring_mp_save(0);
    g->settings().set_setup_value_f(0);
    g->set_setup_value_g(0);
    g->set_game_type(0);
    skarn_srand(platform::time_ms());
    // Also after the profile: its colours, civilizations and teams for single slots are replaced
    // by fresh defaults.
    for (int i = 0; i < ROWS; ++i) {
      initial_colours[size_t(i)] = std::uint8_t(i + 1);
      g->settings().set_slot_civilization(i, RANDOM_CIVILIZATION);
      g->settings().set_slot_player_index(i, i);
      g->set_slot_version(i, LOCAL_VERSION_CODE);
      g->settings().set_slot_color(i, i + 1);
      g->set_team(i, 1);
      g->settings().set_slot_name_choice(i, 0);
      g->slot_names[i][0] = 0;
    }
    pending_colour = 0;
    if (h->host) {
      g->send_game_options();
      // The options have just been sent, so nothing is left to send for them.
      options_changed = false;
    }
    return;
  }
  skarn_srand(platform::time_ms());
  apply_profile_setup();
  // Taken from the profile before updateSummary sets the slots to colours 1 to 8; updateSummary
  // then puts it back on the first slot.
  pending_colour = g->settings().get_slot_color(0);
  if (pending_colour < 1 || pending_colour > 8) pending_colour = 1;
  g->set_loaded_from_save(0);
  g->settings().set_setup_value_a(1);
  g->settings().set_setup_value_b(1);
  g->set_fog_of_war(1);
  g->set_cheats_enabled(1);
  g->settings().set_no_team_bonuses(0);
  g->settings().set_setup_value_d(1);
  g->settings().set_setup_value_f(0);
  g->set_setup_value_g(0);
  if (g->is_scenario_game()) g->settings().set_victory(0, 0);
}

// ---- checks and the start ---------------------------------------------------------------------

std::vector<Slot> VORSK_Screen_MP_Setup::slots() {
  // Takes a snapshot of the slots in use for the checks and the start. Changes to it reach the
  // game just where resolve_start_slots writes them back.
  VORSK_Game* g = game();
  std::vector<Slot> out;
  if (!g) return out;
  const int players = std::clamp(g->get_number_players(), 1, ROWS);
  for (int i = 0; i < players; ++i) {
    Slot s;
    if (multiplayer()) {
      // A session's rows are its players: present humans, computers, open and closed rows.
      const int state = comm()->get_player_state(i + 1);
      // State 5, a person who is present, is treated as STATE_HUMAN, so later code has one value
      // to test.
      s.state = state == 5 ? STATE_HUMAN : state;
    } else {
      s.state = i == 0 && rows[0].name_list->get_current_line_id() == STATE_HUMAN ? STATE_HUMAN : STATE_COMPUTER;
    }
    s.colour = g->settings().get_slot_color(i);
    s.civilization = g->settings().get_slot_civilization(i);
    s.team = g->get_team(i);
    out.push_back(s);
  }
  return out;
}

// Checks a game alone and starts it if nothing stands in the way; a session goes its own way.
// Returns nonzero only when a start went through, and a refusal shows its reason in a dialog.
int VORSK_Screen_MP_Setup::check_launch(int lock) {
  VORSK_Game* g = game();
  if (!g) return 0;
  if (multiplayer()) return session_check_launch(lock);
  if (the_chat_log)
    for (int p = 1; p <= 8; ++p) the_chat_log->set_recipient(p, 1);
  // The controls are stored before the checks, so that what is checked and started is what the
  // screen shows.
  store_settings();
  // The scenario is read again: its file may have gone or changed since it was chosen.
  scenario_info.reset();
  if (g->is_scenario_game()) load_scenario_info();
  if (g->is_scenario_game() && !scenario_info) {
    popup_ok_dialog_by_id(9666, nullptr, 450, 100, 1);
    return 0;
  }
  std::vector<std::string> parts;
  const int players = std::clamp(g->get_number_players(), 1, ROWS);
  for (int i = 0; i < players; ++i) parts.push_back(script_part(i));
  // A result other than 0 is the id of the text that says why the script names are refused.
  if (const int refusal = check_script_names(parts)) {
    popup_ok_dialog_by_id(refusal, nullptr, 450, 100, 1);
    return 0;
  }
  return launch_game();
}

// Replaces random choices by definite ones just before the start. Teams are resolved in `s` and
// copied to the game, but a civilization goes to the settings alone, so `s` still holds the random
// value afterwards.
void VORSK_Screen_MP_Setup::resolve_start_slots(std::vector<Slot>& s, bool resolve_map) {
  VORSK_Game* g = game();
  if (!g) return;
  const Random rand = [] { return skarn_rand(); };
  resolve_random_teams(s, rand);
  const int civs = g->civilization_count_minus_one;
  bool computer = false;
  for (size_t i = 0; i < s.size(); ++i) {
    g->set_team(int(i), s[i].team);
    computer |= s[i].state == STATE_COMPUTER;
    const bool taking_part = s[i].state == STATE_HUMAN || s[i].state == STATE_COMPUTER;
    // The test for at least one civilization keeps the remainder from dividing by zero. The result
    // lies in 1 to civs: with 18 civilizations and a random number 40 it is 1 + 4 = 5. Open and
    // closed slots are passed over.
    if (taking_part && s[i].civilization == RANDOM_CIVILIZATION && civs >= 1)
      g->settings().set_slot_civilization(int(i), 1 + skarn_rand() % civs);
  }
  // Comes after the loop, since the choice of a map depends on whether a computer takes part.
  // Scenarios pass false because they bring their own map.
  if (resolve_map) g->set_map_type(resolve_random_map_type(g->get_map_type(), computer, rand));
}

int VORSK_Screen_MP_Setup::launch_game() {
  VORSK_Game* g = game();
  if (!g) return 0;
  if (multiplayer()) return session_launch();
  // What the start resolves (random civilizations, teams and maps) is put back when no game
  // starts, so that a refused start loses none of the player's choices.
  const VORSK_Game_Settings before = g->settings();
  // Teams are set through the game and not through the settings record, so they are saved and put
  // back separately.
  std::array<int, ROWS> teams_before{};
  for (int i = 0; i < ROWS; ++i) teams_before[size_t(i)] = g->get_team(i);

  if (g->is_scenario_game() && g->settings().separate_allies) randomize_scenario_positions();
  // Read after the positions may have been shuffled, so that the snapshot matches what will be
  // started.
  std::vector<Slot> s = slots();
  resolve_start_slots(s, !g->is_scenario_game());
  Game_Start_Services& services = game_start_services();
  for (int p = int(s.size()) + 1; p <= 8; ++p) services.set_player_state(p, STATE_OPEN);
  ui::destroy_panel("Status Screen");
  const int result = services.start_game(*g);
  if (result == Game_Start_Services::STARTED) return 1;
  g->settings() = before;
  for (int i = 0; i < ROWS; ++i) g->set_team(i, teams_before[size_t(i)]);
  take_scenario_positions();
  // take_scenario_positions has just set all states to their defaults, so the real ones are
  // written after it.
  for (size_t i = 0; i < s.size(); ++i) services.set_player_state(int(i) + 1, s[i].state);
  // Without the screen in the panel system there is nothing to return to, and the refusal is
  // reported by the result alone.
  if (!the_panel_system.find_panel("MP Setup Screen")) return 0;
  the_panel_system.set_current_panel("MP Setup Screen", 0);
  g->set_arrow_cursor();
  popup_ok_dialog_by_id(result == Game_Start_Services::NOT_AVAILABLE ? 2411 : 2401, nullptr, 450, 100, 1);
  return 0;
}

// Plays the theme of the first slot's civilization. The open stream is kept with the civilization
// it belongs to, so a repeated call plays it again without opening the file anew.
void VORSK_Screen_MP_Setup::play_civ_theme() {
  VORSK_Game* g = game();
  if (!g || !g->stream_manager) return;
  const int civ = g->settings().get_slot_civilization(0);
  if (theme_civilization == civ && theme_stream >= 0) {
    if (!g->stream_manager->is_playing(theme_stream)) g->stream_manager->play(theme_stream);
    return;
  }
  // The former stream is closed before its handle is overwritten; otherwise it could no longer be
  // stopped.
  stop_civ_theme();
  char name[64];
  if (civ == RANDOM_CIVILIZATION) std::snprintf(name, sizeof name, "stream\\random.mp3");
  else std::snprintf(name, sizeof name, "stream\\civ%d.mp3", civ);
  theme_stream = g->stream_manager->open_stream(name, 8, 0, 0);
  // A negative handle means that the stream did not open. theme_stream then stays negative, which
  // start_pressed takes as having no theme to wait for.
  if (theme_stream >= 0) {
    theme_civilization = civ;
    g->stream_manager->play(theme_stream);
  }
}

void VORSK_Screen_MP_Setup::stop_civ_theme() {
  VORSK_Game* g = game();
  if (g && g->stream_manager && theme_stream >= 0) {
    g->stream_manager->stop(theme_stream);
    g->stream_manager->close_stream(theme_stream);
  }
  // Both go back to -1, so the next play opens a stream even for the same civilization.
  theme_stream = theme_civilization = -1;
}

// Works in two passes in a game alone with sound. The first starts the theme, sets start_deferred
// and returns; handle_idle calls again once the theme has ended, and the flag then leads straight
// to the checks. Without a theme playing, or in a session, one pass does it all.
void VORSK_Screen_MP_Setup::start_pressed() {
  VORSK_Game* g = game();
  if (!g) return;
  if (!multiplayer() && !start_deferred && (g->stream_manager || g->sound_driver) && g->sound_driver &&
      g->sound_driver->get_volume() >= -8999) {
    play_civ_theme();
    if (theme_stream >= 0 && g->stream_manager->is_playing(theme_stream)) {
      start_deferred = true;
      start_button->set_disabled(1);
      return;
    }
  }
  store_setup_in_profile();
  start_deferred = false;
  // The screen is looked up again before the button is touched, since a launch can have taken it
  // away. After a refusal the button works again, in a session only while the host is ready.
  if (!check_launch(1) && the_panel_system.find_panel("MP Setup Screen") == this && is_host())
    start_button->set_disabled(multiplayer() && !ready ? 1 : 0);
}

void VORSK_Screen_MP_Setup::open_tech_tree() {
  VORSK_Game* g = game();
  // The help screen needs the world data; if it cannot be loaded the button does nothing.
  if (!g || !g->load_world_data()) return;
  const int me = std::max(0, local_row());
  int civ = rows[size_t(me)].civ_list->get_current_line_id();
  // The random choice has no page of its own, so the first civilization is opened for it.
  if (civ == RANDOM_CIVILIZATION || civ < 1) civ = 1;
  auto* screen = new VorskTechHelpScreen(this, nullptr, civ);
  if (screen->error) {
    delete screen;
    return;
  }
  the_panel_system.set_current_panel(VorskTechHelpScreen::NAME, 0);
}

// Leaves the setup. After a start from a lobby or with an IP launch option there is no Main Menu
// to return to, so the program closes or shows an error; otherwise the Main Menu takes over.
// `flag` asks for the error text at once, without a dialog.
int VORSK_Screen_MP_Setup::cancelScreen(int flag) {
  VORSK_Game* g = game();
  if (g && multiplayer()) {
    KVO_Comm_Handler* h = comm();
    const bool launched = h->is_lobby_launch() || g->has_command_line_option("HOST_IP_LAUNCH") ||
                          g->has_command_line_option("CLIENT_IP_LAUNCH");
    if (launched) {
      if (flag) {
        g->show_main_error(2410);
        ui::destroy_panel("MP Setup Screen");
        return 0;
      }
      // `left` keeps a joiner from being told twice. The dialog is used when this screen is in
      // front; otherwise the main error stands in for it.
      if (!h->host && !left) {
        left = true;
        if (the_panel_system.get_current_panel() == this) {
          popup_ok_dialog_by_id(9674, "SessionCancelledOKDialog", 450, 100, 1);
          return 1;
        }
        g->show_main_error(2410);
        ui::destroy_panel("MP Setup Screen");
        return 1;
      }
      g->close_window();
      return 0;
    }
    g->set_wait_cursor();
    h->unlink_to_level(5);
  } else if (g) {
    g->set_wait_cursor();
  }
  auto* menu = new VORSK_Screen_Main_Menu();
  // The menu is made while this screen still exists. If it fails there is no screen to go to, and
  // the window is closed.
  if (menu->error) {
    delete menu;
    if (g) g->close_window();
    return 0;
  }
  the_panel_system.set_current_panel("Main Menu", 0);
  ui::destroy_panel("MP Setup Screen");
  return 0;
}

// ---- input ------------------------------------------------------------------------------------

int VORSK_Screen_MP_Setup::handle_idle() {
  VORSK_Game* g = game();
  // Ends the wait begun by start_pressed as soon as the theme no longer plays, which includes
  // having no stream at all, so a deferred start cannot hang on a missing theme.
  if (start_deferred && g && !(g->stream_manager && theme_stream >= 0 && g->stream_manager->is_playing(theme_stream)))
    start_pressed();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  if (multiplayer()) session_idle();
  return panel::handle_idle();
}

// The communications events concern a multiplayer setup only.
int VORSK_Screen_MP_Setup::handle_user_command(uintptr_t code, intptr_t value) {
  return multiplayer() ? session_event(unsigned(code), std::int32_t(value)) : 0;
}

int VORSK_Screen_MP_Setup::key_down_action(int, intptr_t, int, int, int) { return 0; }

// Sorts the events by sender: buttons common to both kinds of game first, then the scenario
// screen's answer, the session's dialogs and rows, and last the settings. Buttons report with code
// 1, lists with code 0. The order matters, because the session part returns before the rows for a
// game alone are reached.
intptr_t VORSK_Screen_MP_Setup::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = game();
  if (!g || !from || left) return panel_ez::action(from, code, v1, v2);
  if (code == 1 && from == start_button) {
    start_pressed();
    return 1;
  }
  if (code == 1 && from == tech_tree_button) {
    open_tech_tree();
    return 1;
  }
  const bool multi = multiplayer();
  // The host's leaving ends the others' setup.
  auto tell_leaving = [&] {
    if (multi && is_host()) comm()->send_start_notice();
  };
  if (code == 1 && from == cancel_button) {
    // The setup is stored before the slots and the session are taken apart, while it still holds
    // what the player chose.
    store_setup_in_profile();
    stop_civ_theme();
    for (int i = 0; i < ROWS; ++i) g->slot_names[i][0] = 0;
    tell_leaving();
    const int r = cancelScreen(0);
    left = true;
    // cancelScreen also returns 0 after leaving, so 0 is turned into 1 to mark the press as
    // handled.
    return r ? r : 1;
  }
  if (code == 1 && from == quit_box) {
    store_setup_in_profile();
    stop_civ_theme();
    tell_leaving();
    g->close_window();
    return 1;
  }
  if (const char* n = from->get_name(); n && std::strcmp(n, "Select Scenario Screen") == 0) {
    the_panel_system.set_current_panel("MP Setup Screen", 0);
    ui::destroy_panel(n);
    pnl_drop* types = settings_controls[GAME_TYPE].list;
    if (code == 1) {
      // Set here and not when the list moved to the scenario line, so that the earlier type is
      // known until a scenario has really been chosen.
      game_type_id = 3;
      store_settings();
      // The host's own refresh reads the scenario, offers it and gives the slots its players.
      updateSummary();
      if (!multi) {
        take_scenario_positions();
        fillPlayers();
      }
    } else {
      // The choice was given up while the list already stood on the scenario line, so it returns
      // to the last accepted type.
      types->set_current_line(std::max(0, types->find_line_by_id(game_type_id)));
      update_settings_controls(0);
    }
    g->set_arrow_cursor();
    return 1;
  }
  if (multi) {
    const char* n = from->get_name();
    if (n && std::strcmp(n, "SessionCancelledOKDialog") == 0) {
      ui::destroy_panel(n);
      g->close_window();
      return 1;
    }
    if (n && std::strcmp(n, "IPDialog") == 0) {
      ui::destroy_panel(n);
      fillPlayers();
      return 1;
    }
    if (n && std::strcmp(n, "Kick Dialog") == 0) {
      ui::destroy_panel(n);
      // kick_row is -1 when no question is open, which this test turns away.
      if (kick_row >= 0 && kick_row < ROWS) {
        Row& r = rows[size_t(kick_row)];
        if (code == 0) {
          const int id = r.name_list->get_current_line_id();
          comm()->Kick(kick_row + 1);
          comm()->set_player_state(kick_row + 1, id);
        } else {
          r.name_list->set_current_line(0);
        }
      }
      kick_row = -1;
      fillPlayers();
      return 1;
    }
    if (from == ready_box && code == 1) {
      ready_clicked();
      return 1;
    }
    if (from == chat_entry && code == 0) {
      send_chat_entry();
      return 1;
    }
    if (from == address_button && code == 1) {
      show_ip_addresses();
      return 1;
    }
    for (int i = 0; i < ROWS; ++i) {
      Row& r = rows[size_t(i)];
      if (from == r.name_list && code == 0 && is_host()) {
        const int id = r.name_list->get_current_line_id();
        // A present player is not replaced at once: the row is remembered and the host is asked.
        // The list keeps the new line meanwhile, since the answer reads it from there.
        if (comm()->is_player_present(i + 1) && r.name_list->get_current_line() != 0) {
          kick_row = i;
          const std::string question = format_text(text_of(g, 9672), comm()->name[size_t(i + 1)].c_str());
          popup_yes_no_dialog(question.c_str(), "Kick Dialog", 450, 100);
          return 1;
        }
        comm()->set_player_state(i + 1, id);
        const std::string part = script_part(i);
        if (id == STATE_COMPUTER) std::snprintf(g->slot_names[i], sizeof g->slot_names[i], "%s", part.c_str());
        fillPlayers();
        return 1;
      }
      // The second argument names the kind of choice: 0 for the civilization, 1 for the colour, 2
      // for the team.
      if (from == r.civ_list && code == 0) return session_choice(i, 0), 1;
      if (from == r.colour_button && code == 1) return session_choice(i, 1), 1;
      if (from == r.team_button && code == 1) return session_choice(i, 2), 1;
    }
    // Only the host changes the settings; a client's controls are locked, and anything
    // that still reaches here from them is not taken.
    if (!is_host()) return panel_ez::action(from, code, v1, v2);
  }
  if (code == 1 && from == reset_button) {
    reset_settings();
    return 1;
  }
  for (int i = 0; i < ROWS; ++i) {
    Row& r = rows[size_t(i)];
    // From here on the rows belong to a game alone, since the session part above has already
    // returned for all of these controls.
    if (from == r.name_list && code == 0) {
      name_chosen(i);
      return 1;
    }
    if (from == r.civ_list && code == 0) {
      g->settings().set_slot_civilization(i, r.civ_list->get_current_line_id());
      show_row_civ(i);
      return 1;
    }
    if (from == r.colour_button && code == 1) {
      g->settings().set_slot_color(i, r.colour_button->get_state_value());
      // Kept besides the slot, because updateSummary resets all slot colours and restores the
      // first from this value.
      if (i == 0) pending_colour = r.colour_button->get_state_value();
      show_row_colour(i);
      return 1;
    }
    if (from == r.team_button && code == 1) {
      g->set_team(i, r.team_button->get_state() + 1);
      show_row_team(i);
      return 1;
    }
  }
  if (code == 0) {
    const auto is = [&](int index) { return from == settings_controls[size_t(index)].list; };
    if (is(GAME_TYPE)) {
      // The controls are adapted to the new type before anything is stored, so that store_settings
      // reads lists that suit it.
      update_settings_controls(0);
      const int line = settings_controls[GAME_TYPE].list->get_current_line_id();
      if (line == 3) {
        g->set_wait_cursor();
        // Nothing is stored yet for a scenario: the type is taken over when the scenario screen
        // reports back with code 1.
        if (ui::build_panel<VORSK_Screen_Select_Scenario>()) {
          the_panel_system.set_current_panel(VORSK_Screen_Select_Scenario::NAME, 0);
          return 1;
        }
        // The scenario choice could not be made: the list keeps its line.
        g->set_arrow_cursor();
        settings_controls[GAME_TYPE].list->set_current_line(
            std::max(0, settings_controls[GAME_TYPE].list->find_line_by_id(game_type_id)));
        update_settings_controls(0);
        return 1;
      }
      game_type_id = line;
      store_settings();
      updateSummary();
      return 1;
    }
    if (is(MAP_STYLE)) {
      const int style = settings_controls[MAP_STYLE].list->get_current_line_id();
      // The new style starts on map 38 for style 1 and on 11 otherwise. For style 2 the id plays
      // no part, as scripts are searched by name.
      fill_map_list(style, style == 1 ? 38 : 11, true);
      store_settings();
      update_settings_controls(0);
      return 1;
    }
    if (is(OPPONENTS)) {
      g->set_number_players(settings_controls[OPPONENTS].list->get_current_line_id());
      updateSummary();
      return 1;
    }
    if (is(VICTORY) || is(VISIBILITY)) {
      // Adapting comes first, as it can clear the team lock or change which lines are offered;
      // storing then picks up the result.
      update_settings_controls(0);
      store_settings();
      return 1;
    }
    for (int i : {MAP, MAP_SIZE, DIFFICULTY, RESOURCES, POPULATION, SPEED, AGE, TIME, SCORE})
      if (is(i)) {
        store_settings();
        return 1;
      }
  }
  if (code == 1) {
    if (from == settings_controls[RECORD_GAME].box) {
      g->set_record_game(settings_controls[RECORD_GAME].box->get_state());
      // The host's choice records the game on every machine: their boxes show it at once.
      if (KVO_Comm_Handler* h = comm(); h && h->host && g->is_multiplayer()) g->send_game_options();
      return 1;
    }
    for (int i : {ALLIES, NO_CIV_BONUSES, TEAMS_LOCKED, SPEED_LOCKED, CHEATS})
      if (from && from == settings_controls[size_t(i)].box) {
        store_settings();
        return 1;
      }
  }
  return panel_ez::action(from, code, v1, v2);
}
