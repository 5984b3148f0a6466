// The game layer's button: drawn on a face frame of a shape shared by a group of buttons,
// with the state's picture inset on the face, a small count in the corner, stippling when
// disabled or greyed, and a face frame that follows the pointer and the button's down
// state. Look 100 switches it back to the standard button's drawing.
#pragma once

#include <cstdint>
#include <string>

#include "ui/pnl_btn.h"

class KVO_Color_Table;
class KVO_Player;

// The colours a player's pictures are drawn in: the shown (stance) colours when set, else
// the player's own; none without a player.
const KVO_Color_Table* player_colour_table(const KVO_Player* player);

// While it lives, pictures' player-colour pixels take the player's colour; the colour before
// comes back after. Without colours nothing changes.
class Player_Colour_Scope {
 public:
  explicit Player_Colour_Scope(const KVO_Color_Table* colours);
  // A colour base of its own (16 times the colour number plus 16).
  explicit Player_Colour_Scope(int base);
  ~Player_Colour_Scope();
  Player_Colour_Scope(const Player_Colour_Scope&) = delete;
  Player_Colour_Scope& operator=(const Player_Colour_Scope&) = delete;
  bool active() const { return set; }

 private:
  bool set = false;
  int before = 0;
};

class tpnl_btn : public pnl_btn {
 public:
  static constexpr int STANDARD_LOOK = 100;

  // sound: the application's sound index; font: the application's font number.
  tpnl_btn(KVO_Draw_Area* area, panel* parent, int sound, int font, int font_width, int font_height,
           KVO_Shape* face);
  ~tpnl_btn() override;

  void draw() override;
  int handle_idle() override { return 0; }   // no press-and-hold repeat
  bool is_inside(int x, int y) override;
  void set_focus(int flag) override;
  bool is_inside_picture(int x, int y) override;

  void set_frame(int frame);
  void show_frame(int frame);
  void set_pressed_frame(int frame);
  void use_pressed_frame() { pressed_frame_on = 1; }
  void set_down(int on);
  void set_style(int style);
  void set_count(int count, int trend);
  void yield_to_mini_map() { yields_to_mini_map = 1; }
  void ignore_mini_map() { yields_to_mini_map = 0; }
  void set_rollover_text_by_id(int string_id);
  void set_rollover_text(const char* text);
  void set_second_text(const char* text);
  // The Main Menu's selected page: the radio look of the standard button.
  void set_selected(int flag) { set_inverted_look(flag); }

  int get_face_frame() const { return face_frame; }
  int get_normal_frame() const { return normal_frame; }
  int get_pressed_frame() const { return pressed_frame; }
  int get_style() const { return style; }
  int get_count() const { return count; }
  const std::string& get_rollover_text() const { return rollover_text; }
  const std::string& get_second_text() const { return second_text; }

  uint8_t look = 0;
  KVO_Shape* face_shape = nullptr;              // not owned
  const uint8_t* translation_table = nullptr;   // not owned
  int32_t face_frame = 0;
  std::string rollover_text;   // at most 255 characters
  std::string second_text;     // at most 511 characters
  int32_t shown = 0;
  int32_t greyed = 0;
  uint8_t yields_to_mini_map = 0;
  int32_t style = 0;
  int32_t count = 0;
  int32_t trend = 0;
  int32_t normal_frame = -1;
  int32_t pressed_frame = -1;
  int32_t rest_down = 0;   // the face at rest is the pressed frame
  int32_t pressed_frame_on = 0;

  // Where a parent screen keeps its mini-map, for buttons that yield to it (null: none).
  using Mini_Map_Finder = panel* (*)(panel* parent);
  static Mini_Map_Finder mini_map_finder;

 private:
  void redraw();
  void draw_behind();
};
