// The in-game chat dialog ("Send Message Dialog"), modal over the Game Screen: who the
// local player's lines go to (presets or a box per player), whose taunts are muted, the chat
// history, the taunt list, and an input that sends lines while the dialog stays open.
#pragma once

#include <array>
#include <string>

#include "ui/dialog_panel.h"

class KVO_Shape;
class pnl_btn;
class pnl_edit;
class pnl_lst;
class pnl_scbr;
class pnl_txt;

class SendMessageDialog : public dialog_panel {
 public:
  static constexpr int HISTORY_LIMIT = 100;   // lines the history keeps while chat comes in
  enum Preset { ALLIES, ENEMIES, EVERYONE, CHOSEN };

  explicit SendMessageDialog(panel* opener);
  ~SendMessageDialog() override;

  // Whether the history covers the player rows: kept between openings within one game.
  static int& enlarged_choice();
  static void forget_enlarged() { enlarged_choice() = 0; }
  // The input method's open state the dialog's input had when it last closed.
  static int& saved_ime_open();

  // A new line of the chat log (its index in the ring) reached the open dialog.
  void add_chat_line(int line);
  void layout_history();
  void fill_taunt_list();
  void apply_recipients();

  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  void draw() override;

  struct Row {
    pnl_txt* name = nullptr;
    pnl_txt* civilization = nullptr;
    pnl_btn* recipient = nullptr;   // none for the local player and absent machines
    pnl_btn* mute = nullptr;
    int slot = 0;
    int player = 0;
  };

  KVO_Shape* colour_bars = nullptr;
  KVO_Shape* mute_picture = nullptr;
  pnl_txt* title = nullptr;
  std::array<pnl_btn*, 4> presets{};
  std::array<Row, 8> rows{};
  int row_count = 0;
  int row_start = 0;
  pnl_txt* history = nullptr;
  pnl_scbr* history_bar = nullptr;
  int history_top = 0, history_height = 0;
  int enlarged = 0;
  pnl_btn* toggle = nullptr;
  pnl_txt* message_label = nullptr;
  pnl_edit* input = nullptr;
  std::array<pnl_btn*, 2> taunt_kinds{};   // all taunts, the chat taunts
  pnl_lst* taunts = nullptr;
  pnl_scbr* taunts_bar = nullptr;
  pnl_btn* send_button = nullptr;
  pnl_btn* close_button = nullptr;
  bool was_paused = false;   // the game was paused before the opener paused it

 private:
  bool build(panel* opener);
  void choose_recipients(int preset);
  void send_typed_line();
  void close();
};
