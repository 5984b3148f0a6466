// The game layer's picture button: a button drawn from two frames of a shape, a normal and
// a pressed one, with a selected look that keeps the pressed frame up. It belongs with the
// in-game interface; the Main Menu is its first user, so the least of it lives here until
// that interface exists.
#pragma once

#include "ui/pnl_btn.h"

class tpnl_btn : public pnl_btn {
 public:
  tpnl_btn(KVO_Draw_Area* area, panel* parent, int sound, int font, KVO_Shape* shape);
  void draw() override;
  void set_frame(int frame) { normal_frame = frame; set_redraw(1); }
  void set_pressed_frame(int frame) { pressed_frame = frame; set_redraw(1); }
  void use_pressed_frame(int flag) { show_pressed = flag; }
  void set_selected(int flag) { set_inverted_look(flag); }

  KVO_Shape* picture = nullptr;
  int normal_frame = 0;
  int pressed_frame = 0;
  int show_pressed = 1;
};
