// The resource panel: the local player's four stocks and population as numbers over the
// icons of the Game Screen's backdrop, polled from the idle pass and repainted only when
// one changed, with a blinking warning icon over a resource whose shortage holds up a
// building, and a help text per number.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ui/panel.h"

class KVO_Player;
class KVO_Shape;

class tpnl_inv : public panel {
 public:
  static constexpr int SLOTS = 5;
  static constexpr int INDICATORS = 7;
  // The player's attributes: the cached six are resources 0-3, the population and the free
  // housing room; the cap is read when drawing.
  static constexpr int POPULATION = 11, HOUSING = 4, CAP = 32;

  tpnl_inv(KVO_Draw_Area* area, panel* parent, int font, KVO_Player* player);
  ~tpnl_inv() override;

  void draw() override;
  int handle_idle() override;
  bool get_help_message(char*, int*, int, int) override { return false; }
  bool get_help_info(int x, int y, int* number1, int* number2, int* flag, int* string_id, char* text,
                     int text_size) override;

  void set_text_colors(ui::Rgb colour, ui::Rgb shadow);
  void set_player(KVO_Player* player);
  void set_indicator(int index, int on);
  int get_any_indicator() const { return any_indicator; }

  // The text of a slot from six cached values and the cap.
  static std::string slot_text(int slot, const std::array<float, 6>& values, float cap);
  // The right edge of a slot's number and the rows' y offset, by the parent's width.
  static int slot_column(int parent_width, int slot);
  static int y_offset(int parent_width);

  KVO_Shape* resource_icons = nullptr;
  KVO_Player* player = nullptr;
  std::array<float, 6> cached{};
  uint32_t last_poll = 0;
  uint32_t poll_interval = 500;
  ui::Font_Ref font = nullptr;
  ui::Rgb text_colour = 0xffffff, shadow_colour = 0;
  std::array<uint8_t, INDICATORS> indicators{};
  uint32_t blink_time = 0;
  uint8_t any_indicator = 0;
  uint8_t blink_phase = 0;
  std::array<ui::Rect, SLOTS> hit_rects{};
  KVO_Shape* warning_icon = nullptr;

 private:
  void copy_values();
  void repaint();
};

// The one resource panel of the running Game Screen (null when none).
extern tpnl_inv* the_resource_panel;
