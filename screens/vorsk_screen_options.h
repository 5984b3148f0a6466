// The hotkey editor ("Options"): the hotkey groups, the chosen group's commands with their
// keys, and buttons to assign a key, to restore one command's default or all of them, and to
// leave. It edits the application's hotkey table, read from the profile's file when the
// screen opens and written back when it goes. Opened from the Main Menu's settings page over
// the whole area, or from the in-game Config Dialog as an 800 x 600 modal panel.
#pragma once

#include <cstdint>
#include <string>

#include "ui/screen_panel.h"

class VORSK_Hotkey_Table;
class pnl_btn;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

class VORSK_Screen_Options : public screen_panel {
 public:
  static constexpr const char* NAME = "Options";
  enum Button { QUIT = 0, RESTORE_ONE = 1, BACK = 2, ASSIGN = 3, RESTORE_ALL = 4 };

  // From the Main Menu.
  VORSK_Screen_Options();
  // From the game (mode 1): centred over the render area, modal.
  explicit VORSK_Screen_Options(int mode);
  ~VORSK_Screen_Options() override;

  void fill_actions(int group);
  // Gives the selected command this key; the one that held it is left without one.
  void assign_key(int key, bool ctrl, bool alt, bool shift);
  // The text a command's key shows: its combination's name, "???" without a key.
  static std::string key_text(const VORSK_Hotkey_Table& table, int group, int entry);

  void draw() override;
  int handle_idle() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_key_down(int key, intptr_t lparam, int alt, int control, int shift) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int mouse_wheel_action(unsigned message, uintptr_t wparam, intptr_t lparam) override;

  int mode = 0;
  int group = 0;
  int capturing = 0;
  int caret_on = 0;
  uint32_t caret_time = 0;
  uint32_t blink_ms = 530;
  VORSK_Hotkey_Table* table = nullptr;
  bool saved = false;

  pnl_txt* title = nullptr;
  pnl_btn* quit_box = nullptr;
  pnl_txt* group_caption = nullptr;
  pnl_lst* groups = nullptr;
  pnl_scbr* groups_bar = nullptr;
  pnl_txt* action_caption = nullptr;
  pnl_lst* actions = nullptr;
  pnl_scbr* actions_bar = nullptr;
  pnl_txt* warning = nullptr;
  pnl_btn* buttons[5] = {};   // by Button value; 0 unused (the quit box)
  pnl_txt* rollover = nullptr;

 private:
  bool build();
  void selected(int* group_out, int* entry_out) const;
  void stop_capture();
  void refuse();
  void leave();
};
