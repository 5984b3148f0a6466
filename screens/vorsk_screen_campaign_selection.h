// The Campaign Selection Screen: the players' own campaigns, the scenarios the profile has
// reached in the chosen one, a difficulty, and the start of the chosen scenario.
#pragma once

#include "ui/screen_panel.h"

class pnl_btn;
class pnl_drop;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

class VORSK_Screen_Campaign_Selection : public screen_panel {
 public:
  static constexpr const char* NAME = "Campaign Selection Screen";
  VORSK_Screen_Campaign_Selection();
  ~VORSK_Screen_Campaign_Selection() override;

  int handle_idle() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  void fill_campaigns();
  void fill_scenarios();
  void start_scenario();
  // The difficulty chosen in the list: 3, 2 or 1.
  int chosen_difficulty();

  pnl_txt* title = nullptr;
  pnl_txt* campaign_caption = nullptr;
  pnl_txt* scenario_caption = nullptr;
  pnl_txt* difficulty_caption = nullptr;
  pnl_lst* campaign_list = nullptr;
  pnl_scbr* campaign_bar = nullptr;
  pnl_lst* scenario_list = nullptr;
  pnl_scbr* scenario_bar = nullptr;
  pnl_drop* difficulty = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  pnl_btn* quit_box = nullptr;
  bool filled = false;
};
