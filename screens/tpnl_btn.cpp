// The picture button.
#include "screens/tpnl_btn.h"

tpnl_btn::tpnl_btn(KVO_Draw_Area* area, panel* par, int sound, int, KVO_Shape* shape) : picture(shape) {
  if (!pnl_btn::setup(area, par, 0, 0, 1, 1, 7, ui::host::get_sound(sound), 1, 0)) error = 1;
  centre_picture = 0;
}

void tpnl_btn::draw() {
  // The base draws the frame after the stored one while the button looks pressed.
  const int saved_down = down;
  if (!show_pressed) down = 0;
  const bool pressed_look = down || inverted_look;
  const int frame = pressed_look ? pressed_frame : normal_frame;
  state_pictures[size_t(current_state)] = picture;
  state_frames[size_t(current_state)] = int16_t(pressed_look ? frame - 1 : frame);
  pnl_btn::draw();
  down = saved_down;
}
