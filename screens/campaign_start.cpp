// Starting a campaign scenario (see the header).
#include "screens/campaign_start.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/core/kvo_game_info.h"
#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "scenario/kvo_scenario.h"
#include "app/vorsk_game_start.h"
#include "ui/panel_ez.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"

namespace campaign_start {

// Turns the campaign's current scenario into a running game. start_from calls
// start_current_scenario, which loads the scenario, gives its active players the setup slots, sets
// the communications states and asks the start services to begin; the Result then decides whether
// the calling screen goes away or shows a message. start_current_scenario does not call
// apply_settings, so settings and difficulty are the caller's to apply first.
int difficulty_in_range(int d) { return d == 0 ? 1 : d >= 1 && d <= 3 ? d : 3; }

void apply_settings(VORSK_Game& g, int difficulty) {
  VORSK_Game_Settings& s = g.settings();
  g.set_loaded_from_save(0);
  s.set_victory(0, 0);
  g.set_difficulty(difficulty);
  if (g.game_info) g.game_info->store_difficulty(difficulty);
  g.set_game_type(4);
  g.set_setup_value_g(0);
  s.set_setup_value_a(1);
  s.set_setup_value_b(1);
  s.set_reveal_map(0);
  g.set_fog_of_war(1);
  g.set_cheats_enabled(1);
  s.set_separate_allies(0);
  s.set_no_team_bonuses(0);
  s.set_setup_value_d(1);
  s.set_no_civ_bonuses(0);
  s.set_starting_resources(0);
  s.set_starting_tech_level(0);
  s.set_setup_value_f(0);
  s.set_population_cap(75);
}

Result start_current_scenario(VORSK_Game& g) {
  std::unique_ptr<KVO_Scenario> info(g.load_scenario(nullptr, 1));
  if (!info) return UNREADABLE;
  // Each active scenario player (Gaia's slot aside) takes the next setup slot, in its own colour.
  std::vector<std::pair<int, int>> slots;   // scenario player, colour
  // An index into slots, not a scenario player number. With players 1, 2 and 3 active and only 3
  // human it becomes 2, and the swap below gives the order 3, 2, 1; each pair moves whole, so
  // colours stay with their players.
  int human = -1;
  for (int j = 0; j <= 8 && j < KVO_Scenario::SLOTS; ++j) {
    if (!info->get_player_active(j) || slots.size() >= 8) continue;
    if (human < 0 && info->get_player_is_human(j)) human = int(slots.size());
    slots.push_back({j, j + 1});
  }
  // Leaves before any setup slot, team or player count has been changed.
  if (slots.empty()) return UNREADABLE;
  // The local player plays the scenario's first human player.
  if (human > 0) std::swap(slots[0], slots[size_t(human)]);
  VORSK_Game_Settings& s = g.settings();
  for (size_t k = 0; k < slots.size(); ++k) {
    s.set_slot_player_index(int(k), slots[k].first);
    s.set_slot_color(int(k), slots[k].second);
    g.set_team(int(k), 1);
  }
  const int players = int(slots.size());
  g.set_number_players(players);
  Game_Start_Services& services = game_start_services();
  // States count from 1 while slots count from 0, so state p belongs to slots[p - 1]. With three
  // players, 1 is human, 2 and 3 are computers, and 4 to 9 are cleared.
  for (int p = 1; p <= 9; ++p)
    services.set_player_state(p, p == 1 ? game_start::SLOT_HUMAN : p <= players ? game_start::SLOT_COMPUTER : 0);
  return services.start_game(g) == Game_Start_Services::STARTED ? STARTED : FAILED;
}

void start_from(panel_ez& screen, const char* name, int failed_text) {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return;
  switch (start_current_scenario(*g)) {
    case STARTED: ui::destroy_panel(name); break;
    case UNREADABLE: screen.popup_ok_dialog_by_id(2405, nullptr, 450, 100, 1); break;
    case FAILED:
      the_panel_system.set_current_panel(name, 0);
      ui::destroy_panel("Status Screen");
      screen.popup_ok_dialog_by_id(failed_text, nullptr, 450, 100, 1);
      break;
  }
}

}  // namespace campaign_start
