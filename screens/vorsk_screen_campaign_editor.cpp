// The Campaign Editor Screen: its controls, the two lists, loading and saving a campaign.
#include "screens/vorsk_screen_campaign_editor.h"

#include <cstring>
#include <vector>

#include "app/core/program_info.h"
#include "app/core/win32_file.h"
#include "app/vorsk_game.h"
#include "platform/files.h"
#include "scenario/kvo_campaign.h"
#include "screens/plain_screen.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {

// Edits a campaign as an ordered choice of scenarios: list_a offers the scenarios on disk, list_b
// holds the campaign's, and moving a line takes it out of one list and puts it in the other. The
// constructor fills the lists, load replaces their contents from a campaign file, and save writes
// list_b out as a new one. Changes to the lists set changed, which makes action ask before another
// campaign is loaded or the screen is left. The answer comes back later through action under the
// dialog's name, with the campaign to load waiting in pending.
VORSK_Game* game() { return the_vorsk_game(); }

// The names of a folder's files matching the patterns, without their 4-character extension.
std::vector<std::string> stems(const std::string& folder, std::initializer_list<const char*> patterns) {
  // The entries keep their extension, and the callers cut the last 4 characters. Names of 4
  // characters or fewer are skipped, so that cut leaves at least one.
  std::vector<std::string> out;
  for (const char* pattern : patterns)
    for (const platform::File_Info& f : platform::list_directory(folder + pattern))
      if (!f.is_directory && f.name.size() > 4) out.push_back(f.name);
  return out;
}

constexpr int NAME_LENGTH = 80;

}  // namespace

// Only a failed setup sets error. The lists are filled last, when the controls they write to
// exist.
VORSK_Screen_Campaign_Editor::VORSK_Screen_Campaign_Editor() : screen_panel(NAME) {
  campaign_folder = plain_screen::folder(program_info::CAMPAIGN_FOLDER, "campaign\\");
  scenario_folder = plain_screen::folder(program_info::SCENARIO_FOLDER, "scenario\\");
  if (!plain_screen::setup(*this, 800, 600)) {
    error = 1;
    return;
  }
  if (!create_label_by_id(this, &title, 11200, 100, 8, 600, 30, 1, 1, 1, 0)) return;
  if (!create_label_by_id(this, &campaign_caption, 11201, 40, 50, 300, 20, 4, 0, 1, 0)) return;
  if (!create_drop_down(this, &campaigns, 40, 72, 310, 24, 200, 11)) return;
  if (!create_label_by_id(this, &name_caption, 11202, 450, 50, 300, 20, 4, 0, 1, 0)) return;
  if (!create_edit(this, &name_box, "", NAME_LENGTH, 0, 450, 72, 310, 24, 11, 0, 0, 0)) return;
  if (!create_label_by_id(this, &list_a_caption, 11203, 40, 112, 290, 20, 4, 0, 1, 0)) return;
  if (!create_list(this, &list_a, 40, 134, 270, 380, 11)) return;
  if (!attach_scroll_bar(this, &bar_a, list_a, 20)) return;
  if (!create_label_by_id(this, &list_b_caption, 11204, 470, 112, 290, 20, 4, 0, 1, 0)) return;
  if (!create_list(this, &list_b, 470, 134, 270, 380, 11)) return;
  if (!attach_scroll_bar(this, &bar_b, list_b, 20)) return;
  if (!create_button_by_id(this, &add_button, 11205, -1, 340, 180, 110, 32, 0, 0, 0)) return;
  if (!create_button_by_id(this, &remove_button, 11206, -1, 340, 230, 110, 32, 0, 0, 0)) return;
  if (!create_button_by_id(this, &up_button, 11207, -1, 340, 330, 110, 32, 0, 0, 0)) return;
  if (!create_button_by_id(this, &down_button, 11208, -1, 340, 380, 110, 32, 0, 0, 0)) return;
  if (!create_button_by_id(this, &save_button, 11210, -1, 108, 548, 140, 40, 0, 0, 0)) return;
  if (!create_button_by_id(this, &close_button, 11224, -1, 330, 548, 140, 40, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 561, 548, 140, 40, 0, 0, 0)) return;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  // The campaigns and the offered scenarios are sorted. list_b is not, because its order is the
  // order of the scenarios in the campaign.
  campaigns->set_sorted(1);
  list_a->set_sorted(1);
  list_b->clear_lines();
  panel* ring[] = {campaigns, name_box, list_a, add_button, remove_button, list_b, up_button, down_button,
                   save_button, close_button, cancel_button};
  set_tab_order(ring, int(std::size(ring)));
  fill_campaigns();
  fill_scenarios();
  set_focused_child(name_box);
}

// Question dialogs that are still open go first, as their answers are handled by this screen. Each
// scroll bar is deleted before its list.
VORSK_Screen_Campaign_Editor::~VORSK_Screen_Campaign_Editor() {
  ui::destroy_panel("Load Dialog");
  ui::destroy_panel("Cancel Dialog");
  for (panel* p : std::initializer_list<panel*>{title, campaign_caption, name_caption, list_a_caption, list_b_caption,
                                                campaigns, name_box, bar_a, list_a, bar_b, list_b, add_button,
                                                remove_button, up_button, down_button, save_button, close_button,
                                                cancel_button})
    delete p;
}

int VORSK_Screen_Campaign_Editor::handle_idle() {
  // The opener shows the wait cursor, which holds input back: the screen is up now.
  VORSK_Game* g = game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  return screen_panel::handle_idle();
}

// The players' own campaigns: the game's (cam1.cpx, xcam2.cpn) are neither shown nor overwritten.
void VORSK_Screen_Campaign_Editor::fill_campaigns() {
  campaigns->clear_lines();
  for (const std::string& file : stems(campaign_folder, {"*.cpn", "*.cpx"})) {
    // The 4 goes with a name that still has its extension; check_name passes 0 for a bare one.
    if (is_built_in_campaign(file, 4)) continue;
    campaigns->append_line(file.substr(0, file.size() - 4).c_str(), 0);
  }
}

// Offers all scenarios again, including those now in list_b, so a caller that keeps lines there
// has to take them out of list_a.
void VORSK_Screen_Campaign_Editor::fill_scenarios() {
  list_a->clear_lines();
  for (const std::string& file : stems(scenario_folder, {"*.scn", "*.scx"}))
    list_a->append_line(file.substr(0, file.size() - 4).c_str(), 0);
  // Line -1 means no selection, used when the list is empty.
  list_a->set_current_line(list_a->get_line_count() > 0 ? 0 : -1);
}

std::string VORSK_Screen_Campaign_Editor::typed_name() {
  const char* t = name_box->get_text();
  return t ? t : "";
}

// An empty name is refused silently, the name of one of the game's own campaigns with a message.
bool VORSK_Screen_Campaign_Editor::check_name(const std::string& name) {
  if (name.empty()) return false;
  if (is_built_in_campaign(name, 0)) {
    popup_ok_dialog_by_id(11223, nullptr, 450, 100, 1);
    return false;
  }
  return true;
}

// Gives false for a missing file, but also after the lists have been reset, when a scenario isn't
// found. The caller then has to put the lists right, as load does.
bool VORSK_Screen_Campaign_Editor::load_file(const std::string& file) {
  if (!platform::file_exists(campaign_folder + file)) return false;
  KVO_Campaign c(campaign_folder, file);
  fill_scenarios();
  list_b->clear_lines();
  const std::vector<std::string> names = c.get_scenario_names();
  // Only a campaign whose every scenario is here can be edited: the others could not be
  // written into it again.
  for (const std::string& n : names)
    if (list_a->find_line_by_text(n.c_str()) < 0) return false;
  // Runs only after all names were found, so a refused campaign moves no line. The names are
  // appended in the campaign's order.
  for (const std::string& n : names) {
    list_b->append_line(n.c_str(), 0);
    list_a->delete_line(list_a->find_line_by_text(n.c_str()));
  }
  list_a->set_current_line(list_a->get_line_count() > 0 ? 0 : -1);
  list_b->set_current_line(list_b->get_line_count() > 0 ? 0 : -1);
  return true;
}

// Tries the .cpx file first and the .cpn one only if that fails. The lists then match a file or a
// fresh start, so changed is cleared either way.
void VORSK_Screen_Campaign_Editor::load(const std::string& name) {
  if (!check_name(name)) return;
  if (!load_file(name + ".cpx") && !load_file(name + ".cpn")) {
    // Nothing loaded: every scenario is offered again, none is left out of both lists.
    list_b->clear_lines();
    fill_scenarios();
  }
  changed = false;
  set_redraw(1);
}

// Returns true only when the campaign was written; action relies on that to stay on the screen
// after a refusal.
bool VORSK_Screen_Campaign_Editor::save() {
  const std::string name = typed_name();
  if (!check_name(name)) return false;
  VORSK_Game* g = game();
  if (g) g->set_wait_cursor();
  // The arrow comes back before the message, because the wait cursor holds back the input needed
  // to close it.
  auto refuse = [&](int text) {
    if (g) g->set_arrow_cursor();
    popup_ok_dialog_by_id(text, nullptr, 450, 100, 1);
    return false;
  };
  // The name becomes a file of the campaign folder, and only that.
  if (name[0] == ' ' || !is_plain_file_name(name + ".cpx") || !stored_games::is_plain_name(name)) return refuse(11212);
  // A campaign needs at least one scenario.
  if (list_b->get_line_count() == 0) return refuse(11211);
  std::vector<std::string> files, shown;
  for (int i = 0; i < list_b->get_line_count(); ++i) {
    const std::string line = list_b->get_line_text(i) ? list_b->get_line_text(i) : "";
    shown.push_back(line);
    // The list holds bare names, so the extension is found again here. A scenario present as both
    // .scx and .scn is taken as .scx, and .scn is assumed when there is no .scx.
    files.push_back(line + (platform::file_exists(scenario_folder + line + ".scx") ? ".scx" : ".scn"));
  }
  // Constructing the object with these arguments writes the file; problem tells whether it worked.
  KVO_Campaign made(campaign_folder, name + ".cpx", name, files, shown, scenario_folder);
  // A campaign that could not be written is said so, and its changes stay unsaved.
  if (!made.problem().empty()) return refuse(11225);
  // The new file may add a name to the drop-down list, and the game scans its campaign files again
  // for the same reason.
  fill_campaigns();
  if (g) {
    g->scan_campaign_files();
    g->set_arrow_cursor();
  }
  changed = false;
  return true;
}

// Does nothing without a selected, non-empty line. The text is copied before its line is deleted.
void VORSK_Screen_Campaign_Editor::move_between(pnl_lst* from, pnl_lst* to) {
  const int line = from->get_selected_line();
  const char* t = line >= 0 ? from->get_line_text(line) : nullptr;
  if (!t || !*t) return;
  const std::string text = t;
  to->append_line(text.c_str(), 0);
  // The line is looked up by its text because a sorted list may not have put it at the end.
  to->set_current_line(to->find_line_by_text(text.c_str()));
  from->delete_line(line);
  from->set_current_line(from->get_line_count() == 0 ? -1 : line < from->get_line_count() ? line : line - 1);
  changed = true;
  set_redraw(1);
}

void VORSK_Screen_Campaign_Editor::move_within(int step) {
  const int line = list_b->get_selected_line();
  const int to = line + step;
  if (line < 0 || to < 0 || to >= list_b->get_line_count()) return;
  const std::string text = list_b->get_line_text(line) ? list_b->get_line_text(line) : "";
  // The target counts in the list after the deletion. Moving A down in A, B, C leaves B, C, and
  // inserting at 1 gives B, A, C.
  list_b->delete_line(line);
  list_b->insert_line_at(to, text.c_str(), 0);
  list_b->set_current_line(to);
  changed = true;
  set_redraw(1);
}

void VORSK_Screen_Campaign_Editor::leave() { stored_games::back_to_main_menu(NAME); }

intptr_t VORSK_Screen_Campaign_Editor::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  const char* n = from ? from->get_name() : nullptr;
  // The two questions: Yes (0) saves first, No (1) goes on without, Cancel (2) stays.
  if (n && (std::strcmp(n, "Load Dialog") == 0 || std::strcmp(n, "Cancel Dialog") == 0)) {
    // Worked out before the dialog is destroyed, since n is that panel's own name.
    const bool loading = std::strcmp(n, "Load Dialog") == 0;
    ui::destroy_panel(n);
    if (code == 2) return 1;
    // If the save is refused, the load or the exit is dropped too and the changes stay on the
    // screen.
    if (code == 0 && !save()) return 1;
    if (loading) {
      name_box->set_text(pending.c_str());
      load(pending);
    } else {
      leave();
    }
    return 1;
  }
  // Code 1 is a button press; code 3 from a list does the same as the button that moves its lines.
  if (code == 1 && from == add_button) move_between(list_a, list_b);
  else if (code == 1 && from == remove_button) move_between(list_b, list_a);
  else if (code == 3 && from == list_a) move_between(list_a, list_b);
  else if (code == 3 && from == list_b) move_between(list_b, list_a);
  else if (code == 1 && from == up_button) move_within(-1);
  else if (code == 1 && from == down_button) move_within(1);
  else if (code == 1 && from == save_button) save();
  else if (code == 1 && from == cancel_button) leave();
  else if ((code == 1 && from == close_button) || (code == 0 && from == campaigns)) {
    const bool loading = from == campaigns;
    if (loading) {
      const char* chosen = campaigns->get_current_text();
      // Kept in a member because the answer to the question arrives in a later call, which needs
      // the name again.
      pending = chosen ? chosen : "";
    }
    // Changes that leave list_b empty are not asked about, as save would refuse an empty campaign.
    if (changed && list_b->get_line_count() > 0) {
      const std::string name = typed_name();
      // The name is checked before the question, which shows it and whose Yes would save under it.
      if (!check_name(name)) return 1;
      char format[512] = {};
      copy_string(11209, format, sizeof format);
      popup_yes_no_cancel_dialog(format_text(format, name.c_str()).c_str(), loading ? "Load Dialog" : "Cancel Dialog",
                                 450, 100);
      return 1;
    }
    if (loading) {
      name_box->set_text(pending.c_str());
      load(pending);
    } else {
      leave();
    }
  } else {
    return panel_ez::action(from, code, v1, v2);
  }
  return 1;
}
