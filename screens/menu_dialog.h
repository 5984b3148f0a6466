// The in-game menu ("Menu Dialog"): one column of buttons chosen by the kind of game and
// the local player's state (quit, resign, achievements, save, load, restart, marker,
// options, about, back), each closing the menu on its way.
#pragma once

#include <array>
#include <vector>

#include "ui/dialog_panel.h"

class pnl_btn;

// Opens the save screen of a game alone, or of the multiplayer session, over the game;
// false when it could not be made. was_paused: the game's pause before the opener paused it;
// leave: a multiplayer game is left once it is saved.
bool open_save_game_screen(bool multiplayer, bool was_paused, bool leave = false);

class MenuDialog : public dialog_panel {
 public:
  // What decides the buttons.
  struct Conditions {
    bool multiplayer = false;
    bool playing = true;      // the current player has neither won nor lost
    bool game_over = false;
    bool recording = false;
    bool replaying = false;
  };
  struct Button {
    int text_id, value, y;
  };
  // The buttons shown, top to bottom, with their values and tops.
  static std::vector<Button> layout(const Conditions& c);
  // The conditions of the running game.
  static Conditions current_conditions();

  explicit MenuDialog(panel* opener);
  ~MenuDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  std::array<pnl_btn*, 11> buttons{};
  bool was_paused = false;   // the game was paused before the menu paused it

 private:
  void close_to_game();
  void resume();
  void ask_over_game(int text_id, const char* name);
};
