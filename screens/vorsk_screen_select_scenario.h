// The Select Scenario Screen: the game's own scenarios that are installed, by the names its
// text table gives them. Over the setup screen it reports the choice back (code 1, or 2 for
// Cancel) and keeps that screen running; from the Main Menu it starts the scenario itself.
#pragma once

#include "ui/screen_panel.h"

class pnl_btn;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

class VORSK_Screen_Select_Scenario : public screen_panel {
 public:
  static constexpr const char* NAME = "Select Scenario Screen";
  VORSK_Screen_Select_Scenario();
  ~VORSK_Screen_Select_Scenario() override;

  void fill_list();
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_idle() override;
  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  void set_focus(int flag) override;

  pnl_txt* title = nullptr;
  pnl_txt* caption = nullptr;
  pnl_lst* list = nullptr;
  pnl_scbr* bar = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  pnl_btn* quit_box = nullptr;
  panel* setup_screen = nullptr;   // the setup screen beneath, when opened from it
  bool filled = false;
  int selected = -1;

 private:
  void after_fill();
  bool look_setup_up = false;
};
