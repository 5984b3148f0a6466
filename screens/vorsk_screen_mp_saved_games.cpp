// The Load Multiplayer Saved Game Screen, the Multiplayer Save Game Screen and the
// Multiplayer Wait Screen.
#include "screens/vorsk_screen_mp_saved_games.h"

#include <cstring>

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_start.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_mp_saved_games.h"
#include "platform/files.h"
#include "platform/text_compare.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_status.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {

VORSK_Game* game() { return the_vorsk_game(); }

// The buffer starts zeroed, so without a game the result is an empty string and callers need no
// test of their own.
std::string text_of(int id) {
  char buf[512] = {};
  if (VORSK_Game* g = game()) g->copy_string(id, buf, sizeof buf);
  return buf;
}

// Falls back to the relative "savegame\\" when there is no game, no program info or an empty
// folder name. The trailing backslash matters: file names and search patterns are joined straight
// onto the result.
std::string mp_save_folder() {
  VORSK_Game* g = game();
  const char* f = g && g->prog_info ? g->prog_info->folder(program_info::SAVEGAME_MULTI_FOLDER) : nullptr;
  return f && *f ? f : "savegame\\";
}

// The header's settings block starts at offset 3580, one 32-bit field each.
enum Setting { DEATH_MATCH = 0, TERMINATE = 1, RANDOM_MAP = 2, MAP_SIZE = 3, MAP_TYPE = 4 };

int details_map_type_text(int t) {
  if (t == 34) return 10896;
  return t >= 9 && t <= 37 ? map_type_text_id(t) : -1;
}

bool is_listed(const MP_Save_Header& h) { return h.valid && h.named; }

}  // namespace

std::vector<std::string> mp_save_details(const MP_Save_Header& h, bool readable,
                                         const std::function<std::string(int)>& text) {
  if (!readable || !is_listed(h)) return {text(9813)};
  std::vector<std::string> out;
  out.push_back(format_text(text(9802), h.game_name.c_str()));
  out.push_back(format_text(text(9803), h.name_time.c_str()));
  out.push_back(format_text(text(9804), h.local_name.c_str()));
  const auto& s = h.settings;
  // The first match wins: a scenario game with the death match setting on is named by 9806, not
  // 9809. When nothing matches, kind stays -1 and the label 9805 stands alone.
  int kind = -1;
  if (s[DEATH_MATCH]) kind = 9806;
  else if (s[TERMINATE]) kind = 9808;
  else if (h.scenario_game) kind = 9809;
  else if (s[RANDOM_MAP]) kind = 9807;
  out.push_back(text(9805) + (kind >= 0 ? text(kind) : std::string()));
  if (h.scenario_game) {
    out.push_back(format_text(text(12120), h.scenario_name.c_str()));
  } else {
    const int size = s[MAP_SIZE];
    // Sizes 0 to 5 map onto consecutive strings, so size 3 reads 10614. Any other size leaves the
    // text empty instead of reading an unrelated string.
    const std::string size_text = size >= 0 && size <= 5 ? text(10611 + size) : std::string();
    if (s[RANDOM_MAP]) {
      const int id = details_map_type_text(s[MAP_TYPE]);
      out.push_back(text(9810) + (id >= 0 ? text(id) : std::string("???")) + ", " + size_text);
    } else {
      out.push_back(format_text(text(9811), size_text.c_str()));
    }
  }
  out.emplace_back();
  // The other players, in two lines of at most five entries; the second only when it has one.
  for (int first : {0, 5}) {
    std::string names;
    // The passes cover entries 0 to 4 and 5 to 8. A skipped entry still uses up its place, so a
    // line may hold fewer than five names.
    for (int i = first; i < first + 5 && i < 9; ++i) {
      const MP_Save_Player& p = h.players[size_t(i)];
      // The local player is left out by comparing game player numbers, not places in the array;
      // that name already has its own line above.
      if (!p.used || p.game_player == h.local_game_player) continue;
      if (!names.empty()) names += ", ";
      names += p.name;
    }
    // The first line is added even with no names, so the label 9812 still shows when there was no
    // other player.
    if (first == 0 || !names.empty()) out.push_back(text(9812) + names);
  }
  return out;
}

// ---- Load Multiplayer Saved Game Screen ----------------------------------------------------

VORSK_Screen_Load_MP_Saved_Game::VORSK_Screen_Load_MP_Saved_Game() : screen_panel("Load Multiplayer Saved Game Screen") {
  VORSK_Game* g = game();
  if (g && g->game_mode == 2) g->scan_campaign_files();
  if (!setup(g ? g->main_render_area() : nullptr, "scr2", 50052)) {
    error = 1;
    return;
  }
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  setup_shadow_area(0);
  set_design_size(800, 600);
  if (!create_label_by_id(this, &title, 9471, 100, 8, 600, 30, 1, 1, 1, 0)) return;
  if (!create_label_by_id(this, &heading, 9474, 100, 65, 600, 20, 4, 1, 1, 0)) return;
  if (!create_label_by_id(this, &details_heading, 13110, 100, 380, 600, 20, 4, 1, 1, 0)) return;
  if (!create_list(this, &list, 100, 85, 600, 290, 11)) return;
  if (!attach_scroll_bar(this, &scroll_bar, list, 20)) return;
  add_rollover(scroll_bar, 30320, -1);
  if (!create_list(this, &details, 100, 400, 600, 140, 11)) return;
  details->set_highlight_bar(0);
  if (!create_button_by_id(this, &ok_button, 4001, -1, 108, 548, 140, 40, 0, 0, 0)) return;
  if (!create_button_by_id(this, &delete_button, 9417, -1, 330, 548, 140, 40, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 561, 548, 140, 40, 0, 0, 0)) return;
  add_rollover(ok_button, 30001, -1);
  add_rollover(cancel_button, 30002, -1);
  delete_button->set_hotkey(ui::VK_DELETE, 0, 0, 0);
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  // The folder must be set before fill_list, which reads the saves from it, and after every widget
  // exists, since fill_list also sets the details and both buttons.
  folder = mp_save_folder();
  fill_list();
  const char* last = g ? g->get_saved_game_name() : "";
  // Puts the selection on the game's current saved-game name. The whole line must match apart from
  // case; without a match the first line chosen by fill_list stays.
  for (int i = 0; last && *last && i < list->get_line_count(); ++i) {
    const char* t = list->get_line_text(i);
    if (t && platform::equal_no_case(t, last)) {
      list->set_selection(1, i, 1);
      break;
    }
  }
  set_focused_child(list);
  panel* ring[4] = {list, ok_button, delete_button, cancel_button};
  set_tab_order(ring, 4);
}

VORSK_Screen_Load_MP_Saved_Game::~VORSK_Screen_Load_MP_Saved_Game() {
  // The delete question reports back to this screen by that name, so it must not outlive it.
  ui::destroy_panel("Cancel Dialog");
  delete title;
  delete heading;
  delete details_heading;
  delete scroll_bar;
  delete list;
  delete details;
  delete ok_button;
  delete delete_button;
  delete cancel_button;
}

// Rebuilds the list and the two vectors behind it together, because line ids are places in those
// vectors. Two saves and one recording get the ids 0, 1 and RECORDING_LINE. RECORDING_LINE must
// stay above any possible number of saves, or selected_file would take a recording for a save.
void VORSK_Screen_Load_MP_Saved_Game::fill_list() {
  list->clear_lines();
  files.clear();
  KVO_MP_Saved_Games saves(folder);
  // Newest first: the store lists its saves oldest first.
  for (int i = saves.count() - 1; i >= 0; --i) {
    MP_Save_Header h;
    const std::string name = saves.get_file_name(i);
    if (!saves.read_header(h, name) || !is_listed(h)) continue;
    // The id is the place in files, not i: saves skipped above leave no gap. With three saves and
    // the middle one unreadable, the ids are 0 and 1.
    list->append_line(name.c_str(), int(files.size()));
    files.push_back(name);
  }
  // Then every recorded game the player has: OK watches it.
  recordings.clear();
  VORSK_Game* g = game();
  const char* single = g && g->prog_info ? g->prog_info->folder(program_info::SAVEGAME_FOLDER) : nullptr;
  // The multiplayer folder goes with kind 4 and the single-player folder with kind 3. The id that
  // comes back with each name is kept in the recording and later handed to load_saved_game.
  for (const auto& [where, kind] : {std::pair<std::string, int>{folder, 4}, {single && *single ? single : "savegame\\", 3}})
    for (const auto& [name, id] : stored_games::list(where, {{".mgx", kind}})) {
      list->append_line((name + ".mgx").c_str(), RECORDING_LINE + int(recordings.size()));
      recordings.push_back({where, name + ".mgx", id});
    }
  const bool any = list->get_line_count() > 0;
  // With nothing listed no line is current, and OK and Delete are disabled since they would have
  // nothing to act on.
  list->set_current_line(any ? 0 : -1);
  ok_button->set_disabled(any ? 0 : 1);
  delete_button->set_disabled(any ? 0 : 1);
  if (!files.empty()) show_save_details(files.front());
  else if (any) show_recording_details();
  else details->clear_lines();
  set_redraw(1);
}

// Gives nullptr for no selection and also for a recording's line. The pointer leads into files, so
// it is good only until the next fill_list.
const std::string* VORSK_Screen_Load_MP_Saved_Game::selected_file() const {
  if (list->get_line_count() == 0 || list->get_current_line() < 0) return nullptr;
  const int id = list->get_current_line_id();
  return id >= 0 && id < int(files.size()) ? &files[size_t(id)] : nullptr;
}

const VORSK_Screen_Load_MP_Saved_Game::Recording* VORSK_Screen_Load_MP_Saved_Game::selected_recording() const {
  if (list->get_line_count() == 0 || list->get_current_line() < 0) return nullptr;
  // A save's id is below RECORDING_LINE and so turns negative here, which gives nullptr;
  // RECORDING_LINE + 2 gives the third recording.
  const int at = list->get_current_line_id() - RECORDING_LINE;
  return at >= 0 && at < int(recordings.size()) ? &recordings[size_t(at)] : nullptr;
}

void VORSK_Screen_Load_MP_Saved_Game::show_recording_details() {
  details->clear_lines();
  details->append_line(text_of(9798).c_str());
  details->set_redraw(1);
}

void VORSK_Screen_Load_MP_Saved_Game::watch_selected() {
  VORSK_Game* g = game();
  const Recording* r = selected_recording();
  if (!g || !r) return;
  // Copied because r points into this screen's recordings, and the screen may be gone by the time
  // the load returns.
  const Recording chosen = *r;
  const int started = game_start_services().load_saved_game(*g, chosen.file.c_str(), chosen.kind);
  // NOT_AVAILABLE is tested before the plain non-zero test so that it cannot count as a start.
  // After a failed load the screen may already be gone, so this is only compared with the panel
  // now under that name before anything more is done.
  if (started == Game_Start_Services::NOT_AVAILABLE) {
    popup_ok_dialog_by_id(2412, nullptr, 450, 100, 1);
  } else if (started) {
    ui::destroy_panel("Load Multiplayer Saved Game Screen");
  } else if (the_panel_system.find_panel("Load Multiplayer Saved Game Screen") == this) {
    the_panel_system.set_current_panel("Load Multiplayer Saved Game Screen", 0);
    popup_ok_dialog_by_id(9473, nullptr, 450, 100, 1);
  }
}

void VORSK_Screen_Load_MP_Saved_Game::show_save_details(const std::string& file) {
  details->clear_lines();
  KVO_MP_Saved_Games saves(folder);
  MP_Save_Header h;
  const bool readable = saves.read_header(h, file) != 0;
  for (const std::string& line : mp_save_details(h, readable, text_of)) details->append_line(line.c_str());
  details->set_redraw(1);
}

void VORSK_Screen_Load_MP_Saved_Game::host_selected() {
  VORSK_Game* g = game();
  const std::string* file = selected_file();
  if (!g || !file) return;
  const std::string chosen = *file;   // this screen goes once the Main Menu hosts
  const int r = mp_screen_services().host_restored_game(*g, chosen.c_str());
  // Without a Main Menu to host it the game stays listed; otherwise the Main Menu has
  // taken over, with the restored session or its refusal.
  if (r == Mp_Screen_Services::NOT_AVAILABLE) popup_ok_dialog_by_id(2401, nullptr, 450, 100, 1);
  else ui::destroy_panel("Load Multiplayer Saved Game Screen");
}

// Popups are told apart by panel name and the screen's own widgets by pointer. "Cancel Dialog" is
// the name given to the delete question, not something the Cancel button opens.
intptr_t VORSK_Screen_Load_MP_Saved_Game::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  const char* n = from ? from->get_name() : nullptr;
  if (n && std::strcmp(n, "Cancel Dialog") == 0) {
    ui::destroy_panel("Cancel Dialog");
    // Code 0 is the yes answer; any other code only closes the question. What to delete is looked
    // up from the selection at this moment, not remembered from when the question was asked.
    if (code == 0) {
      if (const std::string* file = selected_file()) {
        KVO_MP_Saved_Games saves(folder);
        saves.delete_file(*file);
        // The refill comes after the delete because it clears files, which the file pointer leads
        // into.
        fill_list();
      } else if (const Recording* r = selected_recording()) {
        // Cutting four characters takes off ".mgx", so "duel.mgx" is passed as "duel" along with
        // both extensions.
        stored_games::remove(r->folder, r->file.substr(0, r->file.size() - 4), ".mgl", ".mgx");
        fill_list();
      }
    }
    return 1;
  }
  if (n && std::strcmp(n, "OKDialog") == 0) {
    ui::destroy_panel("OKDialog");
    return 1;
  }
  if (from == list && code == 1) {
    if (const std::string* file = selected_file()) show_save_details(*file);
    else if (selected_recording()) show_recording_details();
    return 1;
  }
  // Code 3 from the list does the same as pressing OK, while code 1 above only refreshes the
  // details.
  if ((from == ok_button && code == 1) || (from == list && code == 3)) {
    if (selected_recording()) watch_selected();
    else host_selected();
    return 1;
  }
  if (from == delete_button && code == 1) {
    const Recording* r = selected_recording();
    // With nothing selected the pointer is null and no question is asked. Otherwise the deletion
    // waits for the answer, which arrives at the top of this method.
    if (const std::string* file = r ? &r->file : selected_file())
      popup_yes_no_dialog(format_text(text_of(9418), file->c_str()).c_str(), "Cancel Dialog", 450, 100);
    return 1;
  }
  if (from == cancel_button && code == 1) {
    stored_games::back_to_main_menu("Load Multiplayer Saved Game Screen");
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// ---- Multiplayer Save Game Screen ------------------------------------------------------------

VORSK_Screen_MP_Save_Game::VORSK_Screen_MP_Save_Game(const char* proposed, int leave_after)
    : VORSK_Screen_Stored_Games("Multiplayer Save Game Screen", 9411, true), leave(leave_after) {
  // The base class creates the widgets; a missing cancel_button counts as a failed setup, and
  // nothing below may touch the widgets then.
  if (error || !cancel_button) {
    error = 1;
    return;
  }
  VORSK_Game* g = game();
  // Only a null proposal gets the default name; an empty one leaves the box empty.
  std::string name = proposed ? proposed : "";
  if (!proposed && g) name = mp_screen_services().make_save_name(*g, nullptr, false);
  add_rollover(scroll_bar, 30321, -1);
  name_box->set_max_length(stored_games::max_name_length(platform::current_directory().size()));
  name_box->set_text(name.c_str());
  // The proposed name is selected: what the player types replaces it.
  name_box->select_all_on_focus = 1;
  fill_save_list();
  if (list->get_line_count() == 0 || list->get_current_line() < 0) delete_button->set_disabled(1);
  set_focused_child(name_box);
}

VORSK_Screen_MP_Save_Game::~VORSK_Screen_MP_Save_Game() { ui::destroy_panel("YesNoDialog"); }

void VORSK_Screen_MP_Save_Game::fill_save_list() {
  VORSK_Game* g = game();
  list->clear_lines();
  list->set_sorted(1);
  // try_save looks for an existing file in this same folder, so the list must have been filled
  // before a save is tried.
  folder = g && g->get_autosave_flag() ? "c:\\" : mp_save_folder();
  KVO_MP_Saved_Games saves(folder);
  for (const char* ext : {".mgs", ".msx"})
    for (const platform::File_Info& f : platform::list_directory(folder + "*" + ext)) {
      MP_Save_Header h;
      // A name must be longer than its four-character extension, so a file called just ".msx" is
      // passed over instead of giving an empty line.
      if (f.is_directory || f.name.size() <= 4 || !saves.read_header(h, f.name) || !h.named) continue;
      list->append_line(f.name.substr(0, f.name.size() - 4).c_str());
    }
  list->set_current_line(list->get_line_count() > 0 ? 0 : -1);
  set_redraw(1);
}

// The Game Screen is made current before this one is destroyed. Callers here touch no member
// afterwards and simply return.
void VORSK_Screen_MP_Save_Game::return_to_game() {
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel("Multiplayer Save Game Screen");
}

void VORSK_Screen_MP_Save_Game::try_save() {
  char typed[261] = {};
  // The name is trimmed first, so one made only of spaces counts as empty.
  name_box->get_text_trimmed(typed, sizeof typed);
  entered_name = typed;
  if (entered_name.empty()) {
    popup_ok_dialog_by_id(9414, nullptr, 450, 100, 1);
    return;
  }
  // Every machine saves under this name in its own folder: it may lead nowhere else.
  if (!stored_games::is_plain_name(entered_name)) {
    popup_ok_dialog_by_id(9419, nullptr, 450, 100, 1);
    return;
  }
  // Kept in a member because save() may run only later, from the yes answer to the overwrite
  // question. New saves take ".msx" even when the picked line came from an ".mgs" file.
  pending_file = entered_name + ".msx";
  if (platform::file_exists(folder + pending_file)) {
    popup_yes_no_dialog_by_id(9416, "YesNoDialog", 450, 100);
    return;
  }
  save();
}

// Relies on pending_file having been set by try_save. On a result of zero or below the message
// shows and the screen stays open, so the player can try again.
void VORSK_Screen_MP_Save_Game::save() {
  VORSK_Game* g = game();
  if (!g) return;
  const int r = mp_screen_services().send_save_command(*g, pending_file.c_str(), leave);
  if (r <= 0) {
    popup_ok_dialog_by_id(2402, nullptr, 450, 100, 1);
    return;
  }
  return_to_game();
}

intptr_t VORSK_Screen_MP_Save_Game::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // Answers to this screen's popups are offered to the shared handler first; it is given save() to
  // run, which skips the checks try_save has already made.
  if (answer_save_screen(from, code, ".mgs", ".msx", [this] { save(); })) return 1;
  if ((from == ok_button && code == 1) || (from == name_box && code == 0) || (from == list && code == 3)) {
    try_save();
    return 1;
  }
  // Code 1 from the name box leaves like Cancel, while its code 0 above saves like OK.
  if ((from == cancel_button && code == 1) || (from == name_box && code == 1)) {
    return_to_game();
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// ---- Multiplayer Wait Screen -----------------------------------------------------------------

VORSK_Screen_MP_Wait::VORSK_Screen_MP_Wait() : screen_panel("Multiplayer Wait Screen") {
  VORSK_Game* g = game();
  if (!setup(g ? g->main_render_area() : nullptr, "scr2", 50052)) {
    error = 1;
    return;
  }
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  set_design_size(640, 480);
  if (!create_label(this, &message, "", 40, 40, 560, 400, 4, 1, 1, 1)) return;
  quit_box = make_quit_box(this);
  if (!quit_box) error = 1;
}

VORSK_Screen_MP_Wait::~VORSK_Screen_MP_Wait() {
  delete message;
  delete quit_box;
}

void VORSK_Screen_MP_Wait::set_message(const char* text) {
  if (message) message->set_text(text ? text : "");
}

void VORSK_Screen_MP_Wait::set_message_id(int id) {
  if (message) message->set_text_by_id(id);
}

intptr_t VORSK_Screen_MP_Wait::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // The test for a null from matters: without it, a null sender would equal a missing quit_box and
  // close the window.
  if (from && from == quit_box && code == 1) {
    if (the_game) the_game->close_window();
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// ---- what the multiplayer screens ask of the session ----
namespace {
Mp_Screen_Services default_services;
Mp_Screen_Services* installed = nullptr;
}  // namespace

// The Main Menu beneath the load screen hosts the restored game.
int Mp_Screen_Services::host_restored_game(VORSK_Game&, const char* file) {
  // The cast gives null both when no such panel is open and when it is of another type; either way
  // the caller hears NOT_AVAILABLE and keeps its screen.
  auto* menu = dynamic_cast<VORSK_Screen_Main_Menu*>(the_panel_system.find_panel("Main Menu"));
  if (!menu || !file) return NOT_AVAILABLE;
  return menu->host_restored_game(file) ? DONE : FAILED;
}
int Mp_Screen_Services::send_save_command(VORSK_Game& game, const char* file, int leave) {
  // Leaving after the save asks every player first (the vote dialog).
  if (!game.comm_handler || !file) return NOT_AVAILABLE;
  // Any non-zero leave is sent as 1.
  return game.comm_handler->send_save_command(file, leave ? 1 : 0) ? DONE : FAILED;
}
int Mp_Screen_Services::end_game_for_local_player(VORSK_Game& game) {
  handle_game_over(game);
  return DONE;
}

// A null or empty name is replaced by string 9953. The name then points into the local buffer,
// which lasts until the result has been built as a string of its own.
std::string Mp_Screen_Services::make_save_name(VORSK_Game& game, const char* name, bool with_extension) {
  char fallback[512] = {};
  if (!name || !*name) {
    game.copy_string(9953, fallback, sizeof fallback);
    name = fallback;
  }
  return format_save_name(name, with_extension);
}

Mp_Screen_Services& mp_screen_services() { return installed ? *installed : default_services; }
// The pointer is kept, not owned, so the object must outlive its use here. Installing nullptr
// brings the default services back.
void install_mp_screen_services(Mp_Screen_Services* s) { installed = s; }
