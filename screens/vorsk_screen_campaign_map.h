// The game's own campaigns: the Campaign Game Screen (a picture map with a button a
// campaign), the Game Mission Dialog (the chosen campaign's missions reached so far, and a
// difficulty) and the Scenario Difficulty Dialog asked at a profile's first mission.
#pragma once

#include <array>
#include <vector>

#include "screens/campaign_positions.h"
#include "ui/dialog_panel.h"
#include "ui/screen_panel.h"

class pnl_btn;
class pnl_drop;
class pnl_txt;
class tpnl_btn;

class VORSK_Screen_Campaign_Map : public screen_panel {
 public:
  static constexpr const char* NAME = "Campaign Game Screen";
  VORSK_Screen_Campaign_Map();
  ~VORSK_Screen_Campaign_Map() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_idle() override;

  std::vector<campaign_positions::Place> places;
  std::array<int, 8> campaign_index{-1, -1, -1, -1, -1, -1, -1, -1};   // in the player file's list
  std::array<tpnl_btn*, 8> buttons{};
  std::array<pnl_txt*, 8> captions{};
  pnl_txt* title = nullptr;
  pnl_txt* rollover_box = nullptr;
  pnl_btn* back_button = nullptr;
  pnl_btn* quit_box = nullptr;

 private:
  void create_campaign_buttons();
};

class VORSK_Screen_Campaign_Missions : public screen_panel {
 public:
  static constexpr const char* NAME = "Game Mission Dialog";
  explicit VORSK_Screen_Campaign_Missions(int mode);
  ~VORSK_Screen_Campaign_Missions() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_idle() override;
  void start_mission();
  // The difficulty chosen (3 without a list).
  int chosen_difficulty();

  std::vector<campaign_positions::Place> places;
  std::vector<tpnl_btn*> buttons;
  std::vector<pnl_txt*> captions;
  pnl_txt* title = nullptr;
  pnl_txt* last_text = nullptr;
  pnl_txt* difficulty_caption = nullptr;
  pnl_drop* difficulty = nullptr;
  pnl_btn* back_button = nullptr;
  pnl_btn* quit_box = nullptr;

 private:
  void create_mission_buttons();
};

class VORSK_Scenario_Difficulty_Dialog : public dialog_panel {
 public:
  static constexpr const char* NAME = "Scenario Difficulty Dialog";
  VORSK_Scenario_Difficulty_Dialog(panel* opener, int difficulty);
  ~VORSK_Scenario_Difficulty_Dialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  pnl_txt* title = nullptr;
  std::array<pnl_btn*, 3> radios{};   // 3, 2, 1 from the top
  std::array<pnl_txt*, 3> texts{};
  pnl_txt* note = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  panel* opener = nullptr;
};
