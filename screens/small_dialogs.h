// Small dialogs of the Main Menu: the PlayerName Dialog (new, rename and remove a player
// profile) and the About Dialog.
#pragma once

#include "ui/dialog_panel.h"

class pnl_btn;
class pnl_edit;
class pnl_txt;
class KVO_Shape;
class VORSK_Screen_Main_Menu;

// The pop-up look (screen information name and id) of the screen a dialog opens over; ""
// and -1 when it has none.
const char* popup_name(panel* opener);
int popup_id(panel* opener);

class PlayerNameDialog : public dialog_panel {
 public:
  enum Mode { REMOVE = 0, CREATE = 1, RENAME = 2 };
  PlayerNameDialog(panel* opener, int title_id, int mode, int follow_up);
  ~PlayerNameDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  // The profile to remove; the question then names it.
  void set_profile_index(int index);

  int mode = CREATE;
  int follow_up = -1;
  int profile_index = -1;
  int title_id = -1;
  pnl_txt* title = nullptr;
  pnl_txt* label = nullptr;
  pnl_edit* edit = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* cancel_button = nullptr;

 private:
  void finish(bool accepted);
};

class AboutDialog : public dialog_panel {
 public:
  explicit AboutDialog(panel* opener);
  ~AboutDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  pnl_txt* frame = nullptr;
  pnl_txt* backdrop = nullptr;
  pnl_txt* heading = nullptr;
  pnl_txt* version = nullptr;
  pnl_txt* body = nullptr;
  pnl_btn* logos[2] = {};
  KVO_Shape* logo_shapes[2] = {};
  pnl_btn* ok_button = nullptr;
};

// Open the dialogs over a screen (the Main Menu); false when the dialog could not be made.
bool open_player_name_dialog(panel_ez* opener, int title_id, int mode, int follow_up, int profile_index);
bool open_about_dialog(panel_ez* opener);
