// Two small game-layer panels: the percent bar of the waiting screens, and the clock or
// countdown line, ten of which the Game Screen keeps for the game time, a scenario's time
// limit and the players' countdowns.
#pragma once

#include <cstdint>
#include <string>

#include "ui/panel.h"

class KVO_Game_World;
class KVO_Player;

class tpnl_per : public panel {
 public:
  tpnl_per(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, uint8_t colour);
  ~tpnl_per() override;
  void draw() override;
  void set_percent(int percent);
  int get_percent() const { return percent; }

  int32_t percent = 0;
  int32_t full_width = 0;
};

class tpnl_tim : public panel {
 public:
  enum { KIND_CLOCK = 1, KIND_COUNTDOWN = 2 };

  tpnl_tim(KVO_Draw_Area* area, panel* parent);
  ~tpnl_tim() override;

  void set_rect(int x, int y, int width, int height) override;
  void draw() override;
  int handle_idle() override;

  void start();
  void set_mode(int mode, int player_number);
  int get_mode() const { return mode; }
  int get_player_number() const;
  // The mode's value in whole seconds (0 for mode 0).
  int current_value() const;
  // The value a kind shows: countdowns move in steps of 5 seconds.
  static int shown_value(int kind, int value) { return kind == KIND_COUNTDOWN ? (value + 4) / 5 * 5 : value; }
  // The clock's text: hours, minutes and seconds, the speed text and, alone, the level.
  static std::string clock_text(int seconds, float speed, bool single_player, int difficulty);
  // The countdown's text: the mode's string with the shown value / 10.
  static std::string countdown_text(int mode, int shown);
  std::string text() const;

  ui::Font_Ref font = nullptr;
  ui::Rgb text_colour = 0xffffff, shadow_colour = 0;
  int32_t mode = 0;
  KVO_Player* shown_player = nullptr;
  KVO_Game_World* world = nullptr;
  uint32_t start_time = 0;
  int32_t kind = KIND_COUNTDOWN;
  int32_t value = 0, last_value = -1;
  int32_t rendered_value = -1, rendered_mode = -1, rendered_kind = -1;
  int32_t draw_count = 0;
};
