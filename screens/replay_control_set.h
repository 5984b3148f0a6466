// The recorded-game controls as the Game Screen shows them: the buttons, labels and player
// list, children of the screen, placed for the screen's width and shown only while a
// recording plays back. The set itself is an empty panel whose active state says whether the
// controls are shown; it owns the controls and their picture set "RECOBUTT.SLP".
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "screens/replay_controls.h"
#include "ui/panel.h"

class KVO_Comm_Recorder;
class KVO_Shape;
class VORSK_Screen_Game;
class pnl_drop;
class pnl_txt;
class tpnl_btn;

class Replay_Control_Set : public panel {
 public:
  Replay_Control_Set() = default;
  ~Replay_Control_Set() override;
  // Made after the command area, in the order of the controls' table.
  int setup_controls(KVO_Draw_Area* area, VORSK_Screen_Game* screen, KVO_Comm_Recorder& recorder,
                     replay_controls::Game game);
  void draw() override { redraw_level = 0; }

  // Shows (placed for the width, their states taken from the recorder) or hides the controls.
  void place(bool show, int screen_width);
  // A control's action; false when it came from none of them.
  bool handle(panel* from, int code);
  bool restart_shown() const;
  // The pause button while the game is paused, else the recorder's speed.
  void show_speed();

  panel* control(replay_controls::Control c) const { return controls[size_t(c)]; }
  tpnl_btn* button(replay_controls::Control c) const;
  pnl_drop* players() const { return player_list; }
  replay_controls::Controls* logic() const { return buttons_logic.get(); }

 private:
  void show_states();
  void fill_players();

  VORSK_Screen_Game* screen = nullptr;
  KVO_Comm_Recorder* rec = nullptr;
  KVO_Shape* pictures = nullptr;
  std::function<bool()> paused;
  std::unique_ptr<replay_controls::Controls> buttons_logic;
  std::array<panel*, replay_controls::CONTROL_COUNT> controls{};
  pnl_drop* player_list = nullptr;
};
