// The Scenario Editor Open screen: the scenario folder's scenarios, one line per file, to
// open in the Scenario Editor Screen or delete.
#pragma once

#include <string>

#include "ui/screen_panel.h"

class pnl_btn;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

class VORSK_Screen_Scenario_Editor_Open : public screen_panel {
 public:
  static constexpr const char* NAME = "Scenario Editor Open";
  // Line ids: the extension the line's file has.
  enum Line_Kind { SCN = 0, SCX = 1 };
  VORSK_Screen_Scenario_Editor_Open();
  ~VORSK_Screen_Scenario_Editor_Open() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  void fill_list();
  void open_current();
  void delete_current();

  pnl_txt* title = nullptr;
  pnl_txt* caption = nullptr;
  pnl_lst* list = nullptr;
  pnl_scbr* bar = nullptr;
  pnl_btn* open_button = nullptr;
  pnl_btn* delete_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  std::string folder;

 private:
  void update_buttons();
};

// Builds the screen and makes it current: false (nothing changed) when it cannot be built.
bool open_scenario_editor_open_screen();
