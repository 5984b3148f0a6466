// The Campaign Editor Screen: the scenarios of the scenario folder (list A) are put into a
// campaign (list B), ordered and saved as a campaign file under the typed name; the
// drop-down reopens the players' own campaigns.
#pragma once

#include <string>

#include "ui/screen_panel.h"

class pnl_btn;
class pnl_drop;
class pnl_edit;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

class VORSK_Screen_Campaign_Editor : public screen_panel {
 public:
  static constexpr const char* NAME = "Campaign Editor Screen";
  VORSK_Screen_Campaign_Editor();
  ~VORSK_Screen_Campaign_Editor() override;

  int handle_idle() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  void fill_campaigns();
  void fill_scenarios();
  // The typed name may name a campaign: false (after saying why, for the game's own names)
  // when not.
  bool check_name(const std::string& name);
  void load(const std::string& name);
  // False when the campaign was not written (the player was told why).
  bool save();
  void move_between(pnl_lst* from, pnl_lst* to);
  void move_within(int step);
  void leave();
  std::string typed_name();

  pnl_txt* title = nullptr;
  pnl_txt* campaign_caption = nullptr;
  pnl_txt* name_caption = nullptr;
  pnl_txt* list_a_caption = nullptr;
  pnl_txt* list_b_caption = nullptr;
  pnl_drop* campaigns = nullptr;
  pnl_edit* name_box = nullptr;
  pnl_lst* list_a = nullptr;
  pnl_scbr* bar_a = nullptr;
  pnl_lst* list_b = nullptr;
  pnl_scbr* bar_b = nullptr;
  pnl_btn* add_button = nullptr;
  pnl_btn* remove_button = nullptr;
  pnl_btn* up_button = nullptr;
  pnl_btn* down_button = nullptr;
  pnl_btn* save_button = nullptr;
  pnl_btn* close_button = nullptr;    // leaves, asking first about unsaved changes
  pnl_btn* cancel_button = nullptr;   // leaves at once
  bool changed = false;

 private:
  bool load_file(const std::string& file);
  // The campaign chosen in the drop-down while the Load Dialog asks.
  std::string pending;
  std::string campaign_folder, scenario_folder;
};
