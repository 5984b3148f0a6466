// The edit box: an edit control (a child window of the game window) takes the keys while
// the box has the focus; without focus the box draws its text itself with a shadow.
#pragma once

#include <array>
#include <string>

#include "ui/panel.h"

class pnl_edit : public panel {
 public:
  pnl_edit();
  ~pnl_edit() override;

  using panel::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, ui::Font_Ref font,
            int max_length, const char* text, int input_kind, int select_all_on_focus);

  void set_rect(int x, int y, int width, int height) override;
  void set_active(int flag) override;
  void set_redraw(int level) override;
  void draw() override;
  intptr_t handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override {
    return panel::handle_mouse_down(button, x, y, control, shift);
  }
  void set_focus(int flag) override;
  void restore_window_focus() override;
  void validate() override {}

  void set_text(const char* text);
  const char* get_text();
  char* get_text_trimmed(char* buffer, int size);
  // The most characters the box takes (the text is emptied).
  int set_max_length(int size);
  void set_text_color(ui::Rgb colour, ui::Rgb shadow);
  void set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6);
  void set_ime_settings(int enabled, int open, int keep_open) {
    ime_enabled = enabled;
    ime_open = open;
    keep_ime_open = keep_open;
  }
  // The edit window's input method state; 0 when the field does not use the input method.
  int is_ime_open() const;
  ui::Window_Ref get_edit_window() const { return edit_window; }
  bool is_hidden() const { return hidden != 0; }
  // The character filter of the edit window's characters.
  bool limit_text(int character);

  ui::Window_Ref edit_window{};
  int16_t buffer_size = 0;
  std::string text;
  int32_t text_length = 0;
  int32_t hidden = 1;
  int32_t has_brush = 0;
  ui::Rgb text_colour = 0, shadow_colour = 0;
  ui::Rgb edit_text_colour = 0, edit_background_colour = 0;
  int32_t input_kind = 0;
  ui::Font_Ref font = nullptr;
  ui::Rect text_rect{};
  uint32_t draw_flags = 0;
  int32_t select_all_on_focus = 0;
  int32_t selection_length = 0;
  int32_t bevel_style = 1;
  std::array<uint8_t, 6> bevel_colours{};
  int32_t bevel_margin = 0;
  int32_t ime_enabled = 0, ime_open = 0, keep_ime_open = 0;

  // Shared by every edit box.
  static int tab_move;
  static int skip_next_character;

 private:
  intptr_t subclass_proc(ui::Window_Ref w, unsigned message, uintptr_t wparam, intptr_t lparam);
  intptr_t normal_processing(ui::Window_Ref w, unsigned message, uintptr_t wparam, intptr_t lparam);
  void read_back();
  bool window_shown() const;
};
