// The mini-map made interactive: pressing moves the main view there (dragging keeps moving
// it), clicking orders the selection to the clicked tile's centre, and the pending move and
// order modes take their point from the mini-map. Mouse style 2 drags with the left button
// and orders with the right; style 1 swaps them.
#pragma once

#include "view/diam_map.h"

class KVO_Diamond_Map_View : public diam_map {
 public:
  KVO_Diamond_Map_View();

  void draw() override;
  int handle_mouse_down(int button, int x, int y, int ctrl, int shift) override;
  int mouse_left_down_action(int x, int y, int ctrl, int shift) override;
  int mouse_left_move_action(int x, int y, int, int) override { return drag_action(x, y); }
  int mouse_left_up_action(int x, int y, int ctrl, int shift) override { return handle_left_up(x, y, ctrl, shift); }
  int mouse_right_down_action(int x, int y, int ctrl, int shift) override;
  int mouse_right_move_action(int x, int y, int, int) override { return drag_action(x, y); }
  int mouse_right_up_action(int x, int y, int ctrl, int shift) override { return handle_right_up(x, y, ctrl, shift); }

  virtual int handle_left_up(int x, int y, int ctrl, int shift);
  virtual int handle_right_up(int x, int y, int ctrl, int shift);
  // Each takes a screen point; 1 when a command was sent.
  virtual int order_to_tile(int x, int y);
  virtual int move_mode_to_tile(int x, int y);
  virtual int order_mode_to_tile(int x, int y);

 protected:
  static bool playing();          // game modes 4 to 7
  static bool capturing_mode();   // game modes 4, 6 and 7
  // The tile centre under a screen point; false off the diamond.
  bool tile_centre(int x, int y, float& cx, float& cy);
  void reset_interface_mode();

 private:
  int drag_action(int x, int y);
};
