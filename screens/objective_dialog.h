// The scenario's objectives and its two further texts on three tabs, modal over the Game
// Screen ("Objective Dialog"); opened by the objectives button and when a scenario starts.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_panel.h"

class KVO_Shape;
class pnl_btn;
class pnl_scbr;
class pnl_txt;

class ObjectiveDialog : public dialog_panel {
 public:
  // What the dialog shows: the scenario's texts of kinds 0 (instructions), 1 and 5, and the
  // trigger system's objectives in display order (text, done). `has_triggers` false: the
  // game has no trigger system, so tab 0 shows the instructions.
  struct Texts {
    std::string instructions, second, third;
    bool has_triggers = false;
    std::vector<std::pair<std::string, bool>> objectives;
  };
  // Where the texts come from; by default the running game's scenario. Tests replace it.
  static std::function<Texts()>& texts_source();

  // flag 1: the start of a scenario (tab 0 shows the instructions, not the objectives).
  ObjectiveDialog(panel* opener, int flag);
  ~ObjectiveDialog() override;

  void show_tab(int tab, int flag);
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;
  intptr_t handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) override;

  KVO_Shape* tab_shape = nullptr;
  pnl_txt* title = nullptr;
  pnl_txt* text = nullptr;
  pnl_scbr* scroll_bar = nullptr;
  std::array<pnl_btn*, 3> tabs{};
  pnl_btn* ok_button = nullptr;
  int close_confirmation = 0;   // set while the close-program question is up
  bool was_paused = false;      // the game was paused before the opener paused it
  Texts texts;

 private:
  void resume();
};

// When a scenario played alone starts (not an editor's test game, not a loaded one) and has
// instructions: pauses the game and opens the dialog at the instructions over the screen.
// True when it opened.
bool open_start_objectives(panel* game_screen);
