// The selectable list: a text panel with a current line moved by mouse, keys and letters.
#pragma once

#include "ui/pnl_txt.h"

class pnl_lst : public pnl_txt {
 public:
  pnl_lst();
  ~pnl_lst() override = default;

  void draw() override;
  int handle_idle() override;
  int mouse_wheel_action(unsigned message, uintptr_t wparam, intptr_t lparam) override;
  int mouse_move_action(int x, int y, int control, int shift) override;
  int mouse_left_down_action(int x, int y, int control, int shift) override;
  int mouse_left_move_action(int x, int y, int control, int shift) override;
  int mouse_left_up_action(int x, int y, int control, int shift) override;
  int mouse_left_dbl_click_action(int x, int y, int control, int shift) override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  int char_action(int character, intptr_t lparam) override;
  void set_focus(int flag) override;
  void set_bevel(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6) override;

  int set_selection(int mode, int line, int update_scroll_bar);
  bool select_line_by_id(int id) { return pnl_txt::select_line_by_id(id) >= 0; }
  void set_hover_select(int flag) { hover_selection = flag; }
  void set_highlight_bar(int flag) { highlight_bar = flag; set_redraw(1); }
  int get_highlight_bar() const { return highlight_bar; }
  // The panel that shows the help id (line data) of the line under the pointer.
  void set_description_panel(pnl_txt* p) { description_panel = p; }
  int line_at_y(int py) const;
  // The shown line under the pointer when it last moved over the list, or -1.
  int get_pointer_line() const { return pointer_line; }
  bool selectable(int line) const;

  int32_t hover_selection = 0;
  uint32_t last_auto_scroll = 0;
  int32_t auto_scroll_interval = 50;
  int32_t scrolling_up = 0;
  int32_t scrolling_down = 0;
  int32_t highlight_bar = 1;
  pnl_txt* description_panel = nullptr;
  int32_t pointer_line = -1;

 protected:
  void track_pointer(int px, int py);
  void update_description();
  void draw_highlight_bar();
};
