// The Campaign Selection Screen.
#include "screens/vorsk_screen_campaign_selection.h"

#include <string>
#include <vector>

#include "app/core/kvo_game_info.h"
#include "app/vorsk_game.h"
#include "scenario/kvo_campaign.h"
#include "screens/campaign_start.h"
#include "screens/plain_screen.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {

// Lets the player pick one of the players' own campaigns, a scenario in it and a difficulty, and
// starts that scenario. The selected campaign is kept in game_info: choosing a line selects it
// there, and fill_scenarios() then reads the names of whatever is selected, so the selection must
// come before the refill. The line ids in both lists are positions in game_info's lists, not line
// numbers. The flag filled keeps action() from handling events until the lists have their
// contents.
VORSK_Game* game() { return the_vorsk_game(); }

// The difficulty list's lines, top to bottom: the value each stands for and its text.
constexpr int DIFFICULTY_VALUES[3] = {3, 2, 1};
// Paired with DIFFICULTY_VALUES by index: the top line is value 3 with text 11219. The values
// serve as line ids, which chosen_difficulty() reads back.
constexpr int DIFFICULTY_TEXTS[3] = {11219, 11218, 11217};

}  // namespace

VORSK_Screen_Campaign_Selection::VORSK_Screen_Campaign_Selection() : screen_panel(NAME) {
  VORSK_Game* g = game();
  // Comes before fill_campaigns(), which lists the names as they stand after the scan.
  if (g) g->scan_campaign_files();
  if (!plain_screen::setup(*this, 640, 480)) {
    error = 1;
    return;
  }
  if (!create_label_by_id(this, &title, 11213, 20, 7, 600, 30, 1, 1, 1, 0)) return;
  if (!create_list(this, &campaign_list, 70, 70, 500, 130, 11)) return;
  if (!attach_scroll_bar(this, &campaign_bar, campaign_list, 20)) return;
  if (!create_label_by_id(this, &campaign_caption, 11214, 72, 50, 200, 20, 4, 0, 1, 0)) return;
  if (!create_list(this, &scenario_list, 70, 230, 500, 130, 11)) return;
  if (!attach_scroll_bar(this, &scenario_bar, scenario_list, 20)) return;
  if (!create_label_by_id(this, &scenario_caption, 9726, 72, 210, 200, 20, 4, 0, 1, 0)) return;
  if (!create_label_by_id(this, &difficulty_caption, 11215, 65, 370, 200, 20, 4, 0, 1, 0)) return;
  if (!create_drop_down(this, &difficulty, 70, 390, 130, 24, 100, 11)) return;
  difficulty->clear_lines();
  for (int i = 0; i < 3; ++i) difficulty->append_line_by_id(DIFFICULTY_TEXTS[i], DIFFICULTY_VALUES[i]);
  int d = 3;
  // A restored difficulty wins; if there is none, the game's present one is taken. Without
  // game_info d stays 3.
  if (g && g->game_info && !g->game_info->restore_difficulty(d)) d = g->get_difficulty();
  d = campaign_start::difficulty_in_range(d);
  difficulty->set_selection_by_id(d);
  // Stores the value after it was brought into range, so it matches the line selected above.
  if (g && g->game_info) g->game_info->store_difficulty(d);
  if (!create_button_by_id(this, &ok_button, 4001, -1, 170, 440, 140, 30, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 330, 440, 140, 30, 0, 0, 0)) return;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  if (!plain_screen::create_quit_box(*this, &quit_box)) return;
  panel* ring[] = {campaign_list, scenario_list, difficulty, ok_button, cancel_button};
  set_tab_order(ring, 5);
  set_focused_child(ok_button);
  // The campaigns go first, because filling them also selects the campaign whose scenarios are
  // listed next.
  fill_campaigns();
  fill_scenarios();
  set_focused_child(campaign_list);
  // Set last: until then action() passes events on to panel_ez, so nothing the lists report while
  // being filled can start a scenario.
  filled = true;
}

// Each scroll bar is deleted before the list it is attached to. Controls never created are null
// and do no harm.
VORSK_Screen_Campaign_Selection::~VORSK_Screen_Campaign_Selection() {
  for (panel* p : std::initializer_list<panel*>{title, campaign_caption, scenario_caption, difficulty_caption,
                                                campaign_bar, campaign_list, scenario_bar, scenario_list, difficulty,
                                                ok_button, cancel_button, quit_box})
    delete p;
}

// An id outside 1 to 3, as when no line is current, counts as 3.
int VORSK_Screen_Campaign_Selection::chosen_difficulty() {
  const int id = difficulty->get_current_line_id();
  return id >= 1 && id <= 3 ? id : 3;
}

// The players' own campaigns only; the game's own are played from the campaign map.
void VORSK_Screen_Campaign_Selection::fill_campaigns() {
  // Cleared before the check for game_info, so without one the list is left empty and not out of
  // date.
  campaign_list->clear_lines();
  VORSK_Game* g = game();
  KVO_Game_Info* info = g ? g->game_info : nullptr;
  if (!info) return;
  int current = -1;
  const std::vector<std::string> names = info->get_campaign_names(&current);
  // Sorting and the left-out built-in campaigns make line numbers differ from list positions, so
  // each line carries its position as id. For the names "cam1", "Beta", "Alpha" the lines are
  // Alpha with id 2 and Beta with id 1.
  campaign_list->set_sorted(1);
  for (size_t i = 0; i < names.size(); ++i)
    if (!is_built_in_campaign(names[i], 0)) campaign_list->append_line(names[i].c_str(), int(i));
  // The current campaign has no line when it is a built-in one. The first line is taken then, or
  // -1 if the list is empty.
  const int line = campaign_list->find_line_by_id(current);
  campaign_list->set_current_line(line >= 0 ? line : campaign_list->get_line_count() > 0 ? 0 : -1);
  // The line shown may not be the campaign that was current, so the choice is written back for
  // fill_scenarios() to use.
  if (campaign_list->get_selected_line() >= 0) info->select_campaign(campaign_list->get_current_line_id());
}

// Lists the scenarios of the campaign selected in game_info, in their own order. The id of each
// line is the position start_scenario() passes on. With no campaign line selected the list stays
// empty.
void VORSK_Screen_Campaign_Selection::fill_scenarios() {
  scenario_list->clear_lines();
  VORSK_Game* g = game();
  KVO_Game_Info* info = g ? g->game_info : nullptr;
  if (!info || campaign_list->get_selected_line() < 0) return;
  int current = -1;
  const std::vector<std::string> names = info->get_scenario_names(&current);
  for (size_t i = 0; i < names.size(); ++i) scenario_list->append_line(names[i].c_str(), int(i));
  if (scenario_list->get_line_count() == 0) return;
  const int line = scenario_list->find_line_by_id(current);
  // Falls back to the first line if the current scenario is not listed; the return above ensures
  // there is one.
  scenario_list->set_current_line(line >= 0 ? line : 0);
  // The furthest scenario reached is the one offered.
  scenario_list->set_selection(7, 0, 1);
}

int VORSK_Screen_Campaign_Selection::handle_idle() {
  if (!filled) {
    fill_campaigns();
    fill_scenarios();
    filled = true;
  }
  VORSK_Game* g = game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  return screen_panel::handle_idle();
}

void VORSK_Screen_Campaign_Selection::start_scenario() {
  VORSK_Game* g = game();
  KVO_Game_Info* info = g ? g->game_info : nullptr;
  // An empty scenario list has no selected line, so OK does nothing then.
  if (!g || !info || scenario_list->get_selected_line() < 0) return;
  // A scenario not yet open to the profile is refused: its current one is started.
  info->set_scenario_position(scenario_list->get_current_line_id(), false);
  // Position and difficulty have to be in place before start_from() starts the game.
  campaign_start::apply_settings(*g, chosen_difficulty());
  campaign_start::start_from(*this, NAME, 2401);
}

intptr_t VORSK_Screen_Campaign_Selection::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (filled && from) {
    // Code 3 from the scenario list does the same as the OK button.
    if ((from == ok_button && code == 1) || (from == scenario_list && code == 3)) {
      start_scenario();
      return 1;
    }
    if (from == cancel_button && code == 1) {
      stored_games::back_to_main_menu(NAME);
      return 1;
    }
    if (from == quit_box && code == 1) {
      if (VORSK_Game* g = game()) g->close_window();
      return 1;
    }
    if (from == campaign_list && code == 1) {
      VORSK_Game* g = game();
      // Must precede fill_scenarios(), which would otherwise list the scenarios of the campaign
      // selected before.
      if (g && g->game_info) g->game_info->select_campaign(campaign_list->get_current_line_id());
      fill_scenarios();
      return 1;
    }
  }
  return panel_ez::action(from, code, v1, v2);
}
