// The Scenario Editor Open screen.
#include "screens/vorsk_screen_scenario_editor_open.h"

#include <cstdio>
#include <cstring>

#include "app/vorsk_game.h"
#include "platform/files.h"
#include "screens/plain_screen.h"
#include "screens/scr_sed.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {
// Lists the scenario folder's files and opens or deletes the chosen one. The constructor builds
// the controls and ends with fill_list, which stores a file's kind as its line id; extension_of
// turns that id back into an extension when the file is deleted. Clicks arrive in action: opening
// goes through open_current, while a deletion first raises a yes/no question whose answer comes
// back to action under the dialog's name. update_buttons runs after a fill and after a deletion,
// so Open and Delete are off when no line has text.
const char* extension_of(int kind) { return kind == VORSK_Screen_Scenario_Editor_Open::SCX ? ".scx" : ".scn"; }

// A file that opens for reading; a vanished or unreadable one does not.
bool readable(const std::string& path) {
  std::FILE* f = platform::open_file(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}
}  // namespace

VORSK_Screen_Scenario_Editor_Open::VORSK_Screen_Scenario_Editor_Open() : screen_panel(NAME) {
  folder = plain_screen::folder(program_info::SCENARIO_FOLDER, "scenario\\");
  if (!plain_screen::setup(*this, 640, 480)) {
    // open_scenario_editor_open_screen reads this flag and then deletes the screen instead of
    // making it current.
    error = 1;
    return;
  }
  if (!create_label_by_id(this, &title, 9421, 20, 7, 600, 30, 1, 1, 0, 0)) return;
  if (!create_label_by_id(this, &caption, 9424, 70, 50, 300, 20, 4, 0, 0, 0)) return;
  if (!create_list(this, &list, 70, 70, 500, 348, 11)) return;
  if (!attach_scroll_bar(this, &bar, list, 20)) return;
  if (!create_button_by_id(this, &open_button, 4001, -1, 90, 440, 140, 30, 0, 0, 0)) return;
  if (!create_button_by_id(this, &delete_button, 9417, -1, 250, 440, 140, 30, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 410, 440, 140, 30, 0, 0, 0)) return;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  delete_button->set_hotkey(ui::VK_DELETE, 0, 0, 0);
  // Comes after the list and both buttons exist: fill_list ends in update_buttons, which uses them
  // without a null test.
  fill_list();
  set_focused_child(list);
  panel* ring[] = {list, open_button, delete_button, cancel_button};
  set_tab_order(ring, 4);
}

VORSK_Screen_Scenario_Editor_Open::~VORSK_Screen_Scenario_Editor_Open() {
  // A delete question still open goes with the screen, since its answer is meant for this screen's
  // action.
  ui::destroy_panel("Cancel Dialog");
  for (panel* p : std::initializer_list<panel*>{title, bar, list, open_button, delete_button, cancel_button}) delete p;
  delete caption;
}

void VORSK_Screen_Scenario_Editor_Open::update_buttons() {
  const char* t = list->get_current_text();
  const int off = !t || !*t ? 1 : 0;
  open_button->set_disabled(off);
  delete_button->set_disabled(off);
}

// Each file is a line of its own: a name stored in both forms shows twice, and each line
// knows its own file by its extension.
void VORSK_Screen_Scenario_Editor_Open::fill_list() {
  list->clear_lines();
  list->set_sorted(1);
  for (const auto& [name, kind] : stored_games::list(folder, {{".scn", SCN}, {".scx", SCX}}))
    list->append_line(name.c_str(), kind);
  // An empty list gets -1, no current line; update_buttons then finds no text and disables Open
  // and Delete.
  list->set_current_line(list->get_line_count() > 0 ? 0 : -1);
  update_buttons();
}

void VORSK_Screen_Scenario_Editor_Open::open_current() {
  const char* t = list->get_current_text();
  if (!t || !*t) return;
  const std::string name = t;
  std::string file;
  for (const char* ext : {".scx", ".scn"})
    if (file.empty() && readable(folder + name + ext)) file = name + ext;
  // Neither form opens for reading, for instance because the file went after the list was filled:
  // a message is shown and the screen stays.
  if (file.empty()) {
    popup_ok_dialog_by_id(9423, nullptr, 450, 100, 1);
    return;
  }
  // The editor gets the name with its extension but without the folder.
  if (VORSK_Game* g = the_vorsk_game()) g->start_scenario_editor(file.c_str(), 0, 0);
}

void VORSK_Screen_Scenario_Editor_Open::delete_current() {
  const int line = list->get_current_line();
  const char* t = list->get_current_text();
  if (!t || !*t) return;
  // Only the line's own file goes: the other form of the name is another scenario.
  platform::remove_file(folder + t + extension_of(list->get_line_id(line)));
  list->delete_line(line);
  // When lines remain but none is current, the first takes over; with none left, update_buttons
  // turns both buttons off.
  if (list->get_line_count() > 0 && list->get_current_line() < 0) list->set_current_line(0);
  update_buttons();
  set_redraw(1);
}

intptr_t VORSK_Screen_Scenario_Editor_Open::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  const char* n = from ? from->get_name() : nullptr;
  // The answer is known by the dialog's name, as no pointer to the dialog is kept. Code 0 deletes
  // the current line; other codes just close the question.
  if (n && std::strcmp(n, "Cancel Dialog") == 0) {
    ui::destroy_panel("Cancel Dialog");
    if (code == 0) delete_current();
    return 1;
  }
  if (from == delete_button && code == 1) {
    const char* t = list->get_current_text();
    if (t && *t) {
      char format[256] = {};
      copy_string(9418, format, sizeof format);
      popup_yes_no_dialog(format_text(format, t).c_str(), "Cancel Dialog", 450, 100);
    }
    return 1;
  }
  if ((from == list && code == 3) || (from == open_button && code == 1)) {
    if (list->get_line_count() > 0) open_current();
    return 1;
  }
  if (from == cancel_button && code == 1) {
    // With an editor screen still there, Cancel returns to it, otherwise to the Main Menu. The
    // editor becomes current before this screen is destroyed, and no member is touched afterwards.
    if (the_panel_system.find_panel(scr_sed::NAME)) {
      the_panel_system.set_current_panel(scr_sed::NAME, 0);
      ui::destroy_panel(NAME);
    } else {
      stored_games::back_to_main_menu(NAME);
    }
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

bool open_scenario_editor_open_screen() {
  auto* screen = new VORSK_Screen_Scenario_Editor_Open();
  if (screen->error) {
    delete screen;
    return false;
  }
  return the_panel_system.set_current_panel(VORSK_Screen_Scenario_Editor_Open::NAME, 0) != 0;
}
