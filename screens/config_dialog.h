// The in-game settings ("Config Dialog"): game speed, music and sound volumes, scroll
// speed, detail, screen size and four switches. The sliders act while they move; the rest
// is applied by OK, and Cancel puts back what the sliders changed.
#pragma once

#include <array>

#include "ui/dialog_panel.h"

class pnl_btn;
class pnl_scbr_vertical;
class pnl_txt;

class ConfigDialog : public dialog_panel {
 public:
  explicit ConfigDialog(panel* opener);
  ~ConfigDialog() override;
  intptr_t action(panel* from, int code, intptr_t value1, intptr_t value2) override;

  std::array<pnl_txt*, 32> labels{};
  std::array<pnl_btn*, 3> speed_radios{}, detail_radios{}, size_radios{};
  std::array<pnl_btn*, 4> switches{};   // taunts, one-click garrisoning, mouse style, stance colours
  pnl_scbr_vertical* music_slider = nullptr;
  pnl_scbr_vertical* sound_slider = nullptr;
  pnl_scbr_vertical* scroll_slider = nullptr;
  pnl_btn* options_button = nullptr;
  pnl_btn* ok_button = nullptr;
  pnl_btn* cancel_button = nullptr;
  // At opening, and the sliders' positions now.
  float speed_at_open = 1.0f;
  int music_at_open = 99, sound_at_open = 99, scroll_at_open = 0;
  int music_position = 99, sound_position = 99;
  bool was_paused = false;

 private:
  bool build();
  bool label(int id, int x, int y, int w, int h, int font = 11, bool wrap = false);
  void resume();
  void close();
  void apply();
};
