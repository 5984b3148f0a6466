// The two one-message screens: the Main Error Screen, whose OK ends the program, and the
// Status Screen shown while something slow happens, optionally with a summary of the game
// settings being started.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/screen_panel.h"

class panel_ez;
class pnl_btn;
class pnl_txt;
class VORSK_Game;

// The quit box of the one-message screens: a 17 x 17 button 4 pixels from the top and right
// edges; null when it cannot be made.
pnl_btn* make_quit_box(panel_ez* screen);

class VORSK_Screen_Main_Error : public screen_panel {
 public:
  VORSK_Screen_Main_Error();
  ~VORSK_Screen_Main_Error() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int key_down_action(int, intptr_t, int, int, int) override { return 0; }
  void set_message_id(int text_id);

  pnl_txt* message = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* quit_box = nullptr;
};

class VORSK_Screen_Status : public screen_panel {
 public:
  static constexpr int SUMMARY_LINES = 20;
  VORSK_Screen_Status(const char* name, const char* text, const char* info_name, int info_id, int summary,
                      int start);
  VORSK_Screen_Status(const char* name, int text_id, const char* info_name, int info_id, int summary,
                      int start);
  ~VORSK_Screen_Status() override;

  int handle_user_command(uintptr_t wparam, intptr_t lparam) override;
  int key_down_action(int, intptr_t, int, int, int) override { return 0; }
  void set_text(const char* text, int summary);
  void set_message_id(int text_id);
  void fill_summary();

  pnl_txt* message = nullptr;
  std::array<pnl_txt*, SUMMARY_LINES> summary_lines{};

 private:
  bool make_summary_lines();
};

// The summary lines of a game's settings, in order, as the Status Screen shows them (the
// texts of format ids filled with the values). Lines before `first_line` stay empty.
struct Status_Summary {
  int first_line = 1;
  std::vector<std::string> lines;
};
// `text` gives the text of a string id.
Status_Summary build_status_summary(VORSK_Game& game, const std::function<std::string(int)>& text);
// The string id of a map type's name; -1 for a type whose name is the map script's.
int map_type_text_id(int map_type);
