// The Load Saved Game Screen and the Save Game Screen.
#include "screens/vorsk_screen_load_game.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "platform/files.h"
#include "platform/text_compare.h"
#include "app/vorsk_game_start.h"
#include "screens/scr_sed.h"
#include "screens/achievement_stats.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_status.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "world/vorsk_world.h"

namespace stored_games {

// The menu must exist before the named screen goes, so that there is a panel to make current. If a
// new menu reports an error, the function returns early, closing the window instead of switching,
// and the named screen is left standing.
void back_to_main_menu(const char* screen_name) {
  VORSK_Game* g = the_vorsk_game();
  if (g) g->set_wait_cursor();
  if (!the_panel_system.find_panel("Main Menu")) {
    auto* menu = new VORSK_Screen_Main_Menu();
    if (menu->error) {
      delete menu;
      if (g) g->close_window();
      return;
    }
  }
  the_panel_system.set_current_panel("Main Menu", 0);
  ui::destroy_panel(screen_name);
}

// Each extension must be four characters with its dot, because four characters are cut off the
// end: "alpha.gam" gives "alpha". The size test also drops a file called just ".gam", which would
// leave an empty name.
std::vector<std::pair<std::string, int>> list(const std::string& folder,
                                              const std::vector<std::pair<std::string, int>>& extensions) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& [ext, id] : extensions)
    for (const platform::File_Info& f : platform::list_directory(folder + "*" + ext))
      if (!f.is_directory && f.name.size() > 4) out.push_back({f.name.substr(0, f.name.size() - 4), id});
  // The stable sort keeps names that compare equal in the order of the extensions passed in. With
  // ".gam" before ".gax", the line of the ".gam" file comes first.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return platform::compare_no_case(a.first, b.first) < 0; });
  return out;
}

// The result is a bare file name, so callers put the folder in front themselves. Falling back to
// ".gam" does not mean that file exists; a caller that needs to know must look.
std::string load_file(const std::string& folder, const std::string& name) {
  return platform::file_exists(folder + name + ".gax") ? name + ".gax" : name + ".gam";
}

void remove(const std::string& folder, const std::string& name, const char* ext1, const char* ext2) {
  for (const char* ext : {ext1, ext2}) {
    const std::string path = folder + name + ext;
    if (platform::file_exists(path)) platform::remove_file(path);
  }
}

// "my game.1" passes, while "a..b", "c:game" and the empty string are refused. Two dots are
// refused anywhere in the name, not just as a whole path part.
bool is_plain_name(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast matters where char is signed: byte 0xE9 would compare as -23, fall below 32 and be
    // refused as a control character. As unsigned it is 233, so accented letters pass.
    return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32 || c == 127;
  });
}

// A working folder of 100 characters gives min(80, 146) = 80, one of 200 gives 46, and one of 250
// gives -4, raised to 0. The length is made signed before the subtraction, since an unsigned
// result would wrap to a huge number.
int max_name_length(size_t working_folder_length) {
  const long limit = 246 - long(working_folder_length);
  return int(std::max(0L, std::min(80L, limit)));
}

}  // namespace stored_games

namespace {

VORSK_Game* game() { return the_vorsk_game(); }

// The fallback serves when there is no game, no program info, or a null or empty folder. Callers
// join file names straight onto the result, so a fallback has to end with its separator.
std::string folder_of(program_info::Folder f, const char* fallback) {
  VORSK_Game* g = game();
  const char* folder = g && g->prog_info ? g->prog_info->folder(f) : nullptr;
  return folder && *folder ? folder : fallback;
}

// The buffer starts zeroed, so without a game the result is an empty string. Longer texts have to
// fit in the 512 bytes given to copy_string.
std::string text_of(int id) {
  char buf[512] = {};
  if (VORSK_Game* g = game()) g->copy_string(id, buf, sizeof buf);
  return buf;
}

}  // namespace

// ---- the common screen ------------------------------------------------------------------------

VORSK_Screen_Stored_Games::VORSK_Screen_Stored_Games(const char* name, int title_id, bool with_name_box)
    : screen_panel(name) {
  VORSK_Game* g = game();
  // The opener pauses a single-player game first; what counts is the state before that.
  was_paused = g && g->auto_paused_state != 0;
  // Of the failures in this constructor, this is the one that sets error. The later ones just
  // return and leave the remaining controls null, which is why derived constructors also test
  // cancel_button, the last control created.
  if (!setup(g ? g->main_render_area() : nullptr, "scr2", 50052)) {
    error = 1;
    return;
  }
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  setup_shadow_area(0);
  set_design_size(800, 600);
  if (!create_label_by_id(this, &title, title_id, 100, 8, 600, 30, 1, 1, 1, 0)) return;
  // A screen gets either the name box or the caption, and the other pointer stays null. Code
  // shared by both kinds of screen has to test the pointer before using it.
  if (with_name_box) {
    if (!create_edit(this, &name_box, "", 80, 0, 104, 70, 600, 23, 11, 0, 0, 0)) return;
    add_rollover(name_box, 30320, -1);
  } else if (!create_label_by_id(this, &caption, 9474, 100, 58, 600, 50, 4, 1, 1, 0)) {
    // Two lines high, round the heading's place: the details of a saved game take two.
    return;
  }
  if (!create_list(this, &list, 100, 110, 600, 420, 11)) return;
  if (!attach_scroll_bar(this, &scroll_bar, list, 20)) return;
  if (!create_button_by_id(this, &ok_button, 4001, -1, 108, 548, 140, 40, 0, 0, 0)) return;
  if (!create_button_by_id(this, &delete_button, 9417, -1, 330, 548, 140, 40, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 561, 548, 140, 40, 0, 0, 0)) return;
  add_rollover(ok_button, 30001, -1);
  add_rollover(cancel_button, 30002, -1);
  delete_button->set_hotkey(ui::VK_DELETE, 0, 0, 0);
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  // The name box, where there is one, comes first in the tab order, before the list and the
  // buttons.
  if (name_box) {
    panel* ring[5] = {name_box, list, ok_button, delete_button, cancel_button};
    set_tab_order(ring, 5);
  } else {
    panel* ring[4] = {list, ok_button, delete_button, cancel_button};
    set_tab_order(ring, 4);
  }
}

// The delete question is a panel of its own and is closed by name, so it cannot outlive the screen
// that would answer it. Deleting the controls works after a half-finished construction too, since
// the pointers start null.
VORSK_Screen_Stored_Games::~VORSK_Screen_Stored_Games() {
  ui::destroy_panel("Cancel Dialog");
  delete title;
  delete caption;
  delete name_box;
  delete scroll_bar;
  delete list;
  delete ok_button;
  delete delete_button;
  delete cancel_button;
}

// The opener shows the wait cursor, which holds every mouse and key input back: the screen is
// up now.
int VORSK_Screen_Stored_Games::handle_idle() {
  VORSK_Game* g = game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  return screen_panel::handle_idle();
}

// Dialogs are recognised by panel name and controls by pointer. Each dialog branch returns
// straight after its work, because from and its name belong to a dialog that has just been
// destroyed. It uses name_box without a test, so it suits screens built with one.
bool VORSK_Screen_Stored_Games::answer_save_screen(panel* from, int code, const char* first_ext,
                                                   const char* second_ext, const std::function<void()>& save) {
  const char* n = from ? from->get_name() : nullptr;
  if (n && std::strcmp(n, "Cancel Dialog") == 0) {
    ui::destroy_panel("Cancel Dialog");
    // Code 0 is Yes. The selection is tested again because the answer comes in a later call than
    // the question.
    if (code == 0 && selected_name()) {
      stored_games::remove(folder, selected_name(), first_ext, second_ext);
      after_delete();
      // Read after after_delete() has moved the selection, so the box takes the line that is
      // current now, or is emptied when the list has run out.
      const char* now = selected_name();
      name_box->set_text(now ? now : "");
      if (list->get_line_count() == 0) delete_button->set_disabled(1);
    }
    return true;
  }
  if (n && std::strcmp(n, "OKDialog") == 0) {
    ui::destroy_panel("OKDialog");
    set_focused_child(name_box);
    return true;
  }
  if (n && std::strcmp(n, "YesNoDialog") == 0) {
    ui::destroy_panel("YesNoDialog");
    // The question is already gone when save() runs, so a message that save() opens does not meet
    // it on the screen.
    if (code == 0) save();
    else set_focused_child(name_box);
    return true;
  }
  if (from == delete_button && code == 1) {
    ask_delete();
    return true;
  }
  if (from == list && code == 1) {
    if (const char* t = selected_name()) name_box->set_text(t);
    return true;
  }
  return false;
}

// Reads the folder member, so a derived constructor must set that first. Old lines are cleared,
// which means lines from a second folder have to be appended after this call. An empty list gets
// current line -1.
void VORSK_Screen_Stored_Games::fill(const std::vector<std::pair<std::string, int>>& extensions) {
  list->clear_lines();
  for (const auto& [name, id] : stored_games::list(folder, extensions)) list->append_line(name.c_str(), id);
  list->set_current_line(list->get_line_count() > 0 ? 0 : -1);
}

// Null stands for an empty list or no current line, and callers use that as their test for having
// something to act on.
const char* VORSK_Screen_Stored_Games::selected_name() {
  if (list->get_line_count() == 0 || list->get_current_line() < 0) return nullptr;
  return list->get_current_text();
}

// This just puts the question. The answer reaches action() later as a message from the panel named
// "Cancel Dialog", where code 0 deletes.
void VORSK_Screen_Stored_Games::ask_delete() {
  const char* name = selected_name();
  if (!name) return;
  const std::string question = format_text(text_of(9418), name);
  popup_yes_no_dialog(question.c_str(), "Cancel Dialog", 450, 100);
}

// Works on the current line, so it must run before anything else moves the selection. The first
// line is chosen only when the list is left with lines but no current one.
void VORSK_Screen_Stored_Games::after_delete() {
  list->delete_line(list->get_current_line());
  if (list->get_line_count() > 0 && list->get_current_line() < 0) list->set_current_line(0);
  if (scroll_bar) scroll_bar->set_redraw(1);
  set_redraw(1);
}

bool VORSK_Screen_Stored_Games::back_to_game(const char* game_screen) {
  VORSK_Game* g = game();
  if (!the_panel_system.find_panel(game_screen)) return false;
  // The pause is lifted for a single-player game that was running before the screen opened. A game
  // the player had paused earlier stays paused.
  if (g && g->is_single_player() && !was_paused) g->set_pause(0, 0);
  the_panel_system.set_current_panel(game_screen, 0);
  // This destroys the screen the method belongs to, so nothing of the object is used afterwards.
  // Callers must likewise return at once when they get true.
  ui::destroy_panel(get_name());
  return true;
}

// ---- Load Saved Game Screen -------------------------------------------------------------------

namespace {

// What the list knows of a saved game's file, kept while the file stays as it was read.
struct Summary_Entry {
  uint64_t size = 0;
  platform::File_Time write_time = 0;
  // An empty value is remembered as well: it records that the file did not read, so a damaged file
  // is not read whole again at every look.
  std::optional<VORSK_World::Saved_Game_Summary> summary;
};

// The file's summary, read again only when its size or time of writing changed: the list is
// drawn and looked at often, and reading a file whole each time would slow it. Nothing when
// the file is gone or damaged.
std::optional<VORSK_World::Saved_Game_Summary> saved_game_summary(const std::string& path) {
  static std::map<std::string, Summary_Entry> known;
  const auto info = platform::file_info(path);
  if (!info) {
    // Dropping the entry keeps a stale summary from being matched against a file that later
    // appears under the same path.
    known.erase(path);
    return std::nullopt;
  }
  auto it = known.find(path);
  if (it == known.end() || it->second.size != info->size || it->second.write_time != info->write_time)
    it = known.insert_or_assign(path, Summary_Entry{info->size, info->write_time, VORSK_World::peek_saved_game(path)})
             .first;
  return it->second.summary;
}

// A 120 by 120 map gives "120 x 120". When the map type has a text, that text goes in front and
// the size moves into brackets.
std::string map_text(const VORSK_World::Saved_Game_Summary& s) {
  const std::string size = std::to_string(s.map_width) + " x " + std::to_string(s.map_height);
  const int type = map_type_text_id(s.map_type);
  return type >= 0 ? text_of(type) + " (" + size + ")" : size;
}

}  // namespace

std::string stored_game_details(const std::string& folder, const std::string& name, bool recorded) {
  const std::string file = recorded ? name + ".mgx" : stored_games::load_file(folder, name);
  const auto info = platform::file_info(folder + file);
  if (!info) return {};
  std::optional<VORSK_World::Saved_Game_Summary> summary;
  if (!recorded) {
    summary = saved_game_summary(folder + file);
    // A file that exists but gives no summary gets the damaged text alone, without a date, map or
    // game time.
    if (!summary) return text_of(9476);
  }
  const std::time_t t = std::time_t(platform::unix_from_file_time(info->write_time));
  std::tm local{};
  char when[32] = {};
  // If the time cannot be converted, the buffer stays empty and the line is built without a date.
  // A four-digit year makes 16 characters, well within the 32.
  if (localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
  std::string line = format_text(text_of(recorded ? 9477 : 9475), when);
  // Recordings leave the summary empty and keep one line. For a saved game, the line break puts
  // map and game time on the caption's second line.
  if (summary) {
    line += "\n" + format_text(text_of(9478), map_text(*summary).c_str());
    line += ", " + format_text(text_of(9479), achievements::format_game_time(summary->time).c_str());
  }
  return line;
}

// Recordings are not examined and count as undamaged. A saved game whose file has vanished since
// the list was filled also gives true, because there is no summary for it either.
bool VORSK_Screen_Load_Game::damaged_line(int line) {
  const char* name = list->get_line_text(line);
  return name && list->get_line_id(line) == SAVED_GAME &&
         !saved_game_summary(folder + stored_games::load_file(folder, name));
}

void VORSK_Screen_Load_Game::show_details() {
  details_line = list->get_current_line();
  details_count = list->get_line_count();
  const char* name = selected_name();
  if (!name) {
    caption->set_text(text_of(9474).c_str());
    return;
  }
  const int kind = list->get_current_line_id();
  const bool recorded = kind == RECORDED_GAME || kind == RECORDED_MULTIPLAYER_GAME;
  caption->set_text(
      stored_game_details(kind == RECORDED_MULTIPLAYER_GAME ? multi_folder : folder, name, recorded).c_str());
  // Set in both directions, so moving from a damaged game to a good one turns OK on again.
  ok_button->set_disabled(!recorded && damaged_line(details_line) ? 1 : 0);
}

// The caption is kept up by comparing the list with what was last shown. The remembered line
// starts at -2 and the count at -1, which match no real list, so the first idle call fills the
// caption.
int VORSK_Screen_Load_Game::handle_idle() {
  if (list && caption && (list->get_current_line() != details_line || list->get_line_count() != details_count))
    show_details();
  return VORSK_Screen_Stored_Games::handle_idle();
}

VORSK_Screen_Load_Game::VORSK_Screen_Load_Game() : VORSK_Screen_Stored_Games("Load Saved Game Screen", 9471, false) {
  // A null cancel_button means the base constructor stopped part way without setting error, so
  // error is set here for whoever opened the screen.
  if (error || !cancel_button) {
    error = 1;
    return;
  }
  folder = folder_of(program_info::SAVEGAME_FOLDER, "savegame\\");
  fill({{".gam", SAVED_GAME}, {".gax", SAVED_GAME}, {".mgx", RECORDED_GAME}});
  // Every recording the player has is watched from here, those of multiplayer games too.
  multi_folder = folder_of(program_info::SAVEGAME_MULTI_FOLDER, "savegame\\multi\\");
  // Appended after fill(), which clears the list. These recordings form their own sorted block
  // below the others, and their line id later selects multi_folder.
  for (const auto& [name, id] : stored_games::list(multi_folder, {{".mgx", RECORDED_MULTIPLAYER_GAME}}))
    list->append_line(name.c_str(), id);
  // fill() leaves no current line when the first folder is empty, yet recordings of multiplayer
  // games may have been added since.
  if (list->get_line_count() > 0 && list->get_current_line() < 0) list->set_current_line(0);
  // A saved game that does not read whole is listed greyed: it can be deleted, not loaded.
  for (int i = 0; i < list->get_line_count(); ++i)
    if (damaged_line(i))
      list->set_line_colors(i, ui::make_rgb(128, 128, 128), 0, ui::make_rgb(160, 160, 160), 0);
  if (list->get_line_count() == 0) {
    ok_button->set_disabled(1);
    delete_button->set_disabled(1);
  }
  VORSK_Game* g = game();
  const char* last = g ? g->get_saved_game_name() : "";
  // The game's last saved name is preselected without regard to case. The first match wins when a
  // name is listed twice, and a null or empty name skips the loop.
  for (int i = 0; last && *last && i < list->get_line_count(); ++i) {
    const char* t = list->get_line_text(i);
    if (t && platform::equal_no_case(t, last)) {
      list->set_selection(1, i, 1);
      break;
    }
  }
  set_focused_child(list);
}

void VORSK_Screen_Load_Game::load_selected() {
  VORSK_Game* g = game();
  const char* name = selected_name();
  if (!g || !name) return;
  const int line = list->get_current_line_id();
  const bool recorded = line == RECORDED_GAME || line == RECORDED_MULTIPLAYER_GAME;
  // Checked here as well as on the OK button, because code 3 from the list reaches this method
  // without passing through the button.
  if (!recorded && damaged_line(list->get_current_line())) {
    popup_ok_dialog_by_id(9476, nullptr, 450, 100, 1);
    return;
  }
  const std::string file = recorded ? std::string(name) + ".mgx" : stored_games::load_file(folder, name);
  // The last argument tells the service what it is given: 0 for a saved game, 3 for a recorded
  // game, 4 for a recorded multiplayer game. The file is passed without its folder.
  const int r = game_start_services().load_saved_game(*g, file.c_str(),
                                                      line == RECORDED_MULTIPLAYER_GAME ? 4 : recorded ? 3 : 0);
  // For a result of 0, the failure message needs this screen to be the one still registered under
  // its name, since the load attempt may have taken it down.
  if (r == Game_Start_Services::NOT_AVAILABLE) popup_ok_dialog_by_id(2412, nullptr, 450, 100, 1);
  else if (r == 0 && the_panel_system.find_panel("Load Saved Game Screen") == this)
    popup_ok_dialog_by_id(9473, nullptr, 450, 100, 1);
}

intptr_t VORSK_Screen_Load_Game::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  const char* n = from ? from->get_name() : nullptr;
  if (n && std::strcmp(n, "Cancel Dialog") == 0) {
    ui::destroy_panel("Cancel Dialog");
    if (code == 0 && selected_name()) {
      // The kind is read before after_delete(), which moves the current line. It picks both the
      // folder and the pair of extensions to remove.
      const int line = list->get_current_line_id();
      const bool recorded = line == RECORDED_GAME || line == RECORDED_MULTIPLAYER_GAME;
      stored_games::remove(line == RECORDED_MULTIPLAYER_GAME ? multi_folder : folder, selected_name(),
                           recorded ? ".mgl" : ".gam", recorded ? ".mgx" : ".gax");
      after_delete();
      if (list->get_line_count() == 0) {
        ok_button->set_disabled(1);
        delete_button->set_disabled(1);
      }
    }
    return 1;
  }
  if (from == delete_button && code == 1) {
    ask_delete();
    return 1;
  }
  if ((from == ok_button && code == 1) || (from == list && code == 3)) {
    load_selected();
    return 1;
  }
  if (from == cancel_button && code == 1) {
    // True means this screen has already been destroyed, so the method leaves at once. Otherwise
    // no game lies beneath, and the way out is the Main Menu.
    if (back_to_game("Game Screen")) return 1;
    stored_games::back_to_main_menu("Load Saved Game Screen");
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// Command 6091 brings up a message; every command, known or not, is answered with 1.
int VORSK_Screen_Load_Game::handle_user_command(uintptr_t wparam, intptr_t) {
  if (wparam == 6091) popup_ok_dialog_by_id(9015, nullptr, 450, 100, 1);
  return 1;
}

// ---- Save Game Screen -------------------------------------------------------------------------

VORSK_Screen_Save_Game::VORSK_Screen_Save_Game(int k, const char* name, int choice)
    : VORSK_Screen_Stored_Games("Save Game Screen", k == 0 ? 9411 : 9412, true), kind(k), after_save(choice) {
  if (error || !cancel_button) {
    error = 1;
    return;
  }
  VORSK_Game* g = game();
  // A null name falls back to the game's last saved name for kind 0. The scenario kinds start with
  // an empty box instead.
  if (!name && kind == 0 && g) name = g->get_saved_game_name();
  name_box->set_max_length(stored_games::max_name_length(platform::current_directory().size()));
  name_box->set_text(name ? name : "");
  // The proposed name is selected: what the player types replaces it.
  name_box->select_all_on_focus = 1;
  // Kinds 1 and 2 share the scenario folder and differ only in how save() writes the file.
  if (kind == 0) {
    folder = folder_of(program_info::SAVEGAME_FOLDER, "savegame\\");
    fill({{".gam", 0}, {".gax", 0}});
  } else {
    folder = folder_of(program_info::SCENARIO_FOLDER, "scenario\\");
    fill({{".scn", 0}, {".scx", 0}});
  }
  if (list->get_line_count() == 0) delete_button->set_disabled(1);
  set_focused_child(name_box);
}

VORSK_Screen_Save_Game::~VORSK_Screen_Save_Game() { ui::destroy_panel("YesNoDialog"); }

// The checks run in order: an empty name, a name that is not plain, then a file already there.
// Just the last can still lead to a save, after the player answers Yes.
void VORSK_Screen_Save_Game::try_save() {
  char typed[261] = {};
  name_box->get_text_trimmed(typed, sizeof typed);
  const std::string name = typed;
  if (name.empty()) {
    popup_ok_dialog_by_id(kind == 0 ? 9414 : 9415, nullptr, 450, 100, 1);
    return;
  }
  // The name becomes a file of the folder, so it may not lead anywhere else.
  if (!stored_games::is_plain_name(name)) {
    popup_ok_dialog_by_id(9419, nullptr, 450, 100, 1);
    return;
  }
  const std::string file = name + (kind == 0 ? ".gax" : ".scx");
  if (platform::file_exists(folder + file)) {
    // The question is answered in a later call of action(), so the file it concerns is kept in a
    // member until then.
    pending_file = file;
    popup_yes_no_dialog_by_id(9416, "YesNoDialog", 450, 100);
    return;
  }
  save(file);
}

// Takes a bare file name with its extension and dispatches on kind. By now the name has been
// checked and any overwrite confirmed.
void VORSK_Screen_Save_Game::save(const std::string& file) {
  VORSK_Game* g = game();
  if (!g) return;
  if (kind == 2) {
    // Without its editor there is nothing to save.
    if (scr_sed* editor = the_scenario_editor()) editor->save_under(file, after_save, this);
    else popup_ok_dialog_by_id(2403, nullptr, 450, 100, 1);
    return;
  }
  if (kind == 1) {
    if (!g->save_scenario(file.c_str())) popup_ok_dialog_by_id(2403, nullptr, 450, 100, 1);
    return;
  }
  const int r = game_start_services().save_game(*g, file.c_str());
  if (r == Game_Start_Services::NOT_AVAILABLE) popup_ok_dialog_by_id(2412, nullptr, 450, 100, 1);
  else if (r == 0) popup_ok_dialog_by_id(2402, nullptr, 450, 100, 1);
}

intptr_t VORSK_Screen_Save_Game::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // The dialogs and the list are answered first. The lambda runs only on Yes to the overwrite
  // question, so pending_file has been set by try_save() by then.
  if (answer_save_screen(from, code, kind == 0 ? ".gam" : ".scn", kind == 0 ? ".gax" : ".scx",
                         [this] { save(pending_file); }))
    return 1;
  // The name box sends code 0 to accept and code 1 to cancel, which makes it act like the OK and
  // Cancel buttons.
  if ((from == ok_button && code == 1) || (from == name_box && code == 0) || (from == list && code == 3)) {
    try_save();
    return 1;
  }
  if ((from == cancel_button && code == 1) || (from == name_box && code == 1)) {
    if (!back_to_game(kind == 2 ? "Scenario Editor Screen" : "Game Screen")) {
      // Not over a game: back to the menus, as leaving a game does.
      if (VORSK_Game* g = game()) {
        // The screen destroys itself here, so what follows relies on the local g and on no member.
        // If the menu cannot be reached, the window is closed.
        ui::destroy_panel("Save Game Screen");
        if (!g->go_to_menu(1)) g->close_window();
      }
    }
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}
