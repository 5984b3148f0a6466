// The push button, also check box, radio button and multi-state button.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/panel.h"

// Declares a button whose look and reported values sit in parallel arrays of nine slots, indexed
// by current_state. button_kind decides what a click does to that index: nothing, a selection
// within radio_group, or a step through state_count states. The setters fill the arrays, the
// overridden panel handlers turn input into presses, and the protected helpers carry a press
// through to the reported codes.
class KVO_Shape;

class pnl_btn : public panel {
 public:
  enum { KIND_NORMAL = 1, KIND_RADIO = 2, KIND_MULTI = 3 };
  pnl_btn();
  ~pnl_btn() override;

  using panel::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, int draw_type,
            ui::Sound_Ref click_sound, int notify_mode, int value);

  void set_rect(int x, int y, int width, int height) override;
  void draw() override;
  intptr_t handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam,
                          intptr_t lparam) override;
  int handle_key_down(int key, intptr_t lparam, int alt, int control, int shift) override;
  int handle_mouse_down(int button, int x, int y, int control, int shift) override;
  int mouse_left_down_action(int x, int y, int control, int shift) override;
  int mouse_left_move_action(int x, int y, int control, int shift) override;
  int mouse_left_up_action(int x, int y, int control, int shift) override;
  int mouse_left_dbl_click_action(int x, int y, int control, int shift) override;
  int mouse_right_down_action(int x, int y, int control, int shift) override;
  int mouse_right_move_action(int x, int y, int control, int shift) override;
  int mouse_right_up_action(int x, int y, int control, int shift) override;
  int mouse_right_dbl_click_action(int, int, int, int) override { return 0; }
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  // Enter and Space already act as key-downs in key_down_action, so characters are left alone.
  int char_action(int, intptr_t) override { return 0; }
  void release_sounds() override;
  int reload_sounds() override;
  virtual void set_state(int state);
  virtual bool is_inside_picture(int x, int y);

  void set_draw_type(int type);
  void set_bevel_style(int style);
  void set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6);
  void set_picture(KVO_Shape* shape, int frame, int x_offset, int y_offset, int rect_hit_test,
                   int centre);
  void set_state_picture(int state, KVO_Shape* shape, int frame);
  void set_text_info(const char* text, ui::Font_Ref font, int font_width, int font_height, int text_x,
                     int text_y);
  void set_font(ui::Font_Ref font, int font_width, int font_height);
  void set_text_color(int state, ui::Rgb colour, ui::Rgb shadow);
  void set_text_color2(int state, ui::Rgb colour, ui::Rgb shadow);
  void set_text(int state, const char* text);
  void set_text2(int state, const char* first, const char* second);
  void set_text_by_id(int state, int string_id);
  void set_text2_by_id(int state, int id1, int id2);
  void set_state_by_value(int value);
  void set_state_value(int state, int value, int value2);
  void set_state_count(int count);
  void set_radio_group(pnl_btn** buttons, int count);
  void select_in_group();
  int get_state() const { return current_state; }
  int get_state_value() const { return state_values[current_state]; }
  int get_state_value2() const { return state_values2[current_state]; }
  bool get_text(int state, const char** first, const char** second);
  void get_text_color(int state, ui::Rgb* colour, ui::Rgb* shadow);
  void set_disabled(int flag);
  int get_disabled() const { return disabled; }
  void set_sound(int index);
  // Leaves sound_index untouched, so a later reload_sounds goes by that index and not by this
  // handle.
  void set_sound_ptr(ui::Sound_Ref sound) { click_sound = sound; }
  void cancel_press();
  void reset_press();
  void draw_alone();
  void set_hotkey(int key, int shift, int control, int alt) {
    hotkey = key;
    hotkey_shift = shift;
    hotkey_control = control;
    hotkey_alt = alt;
  }
  void set_shift_values(int v1, int v2) {
    shift_values[0] = v1;
    shift_values[1] = v2;
  }
  void set_inverted_look(int flag) { inverted_look = flag; set_redraw(1); }
  void set_notify_mode(int mode) { notify_mode = mode; }
  int is_down() const { return down; }

  std::array<int32_t, 9> state_values{};
  std::array<int32_t, 9> state_values2{};
  // Reported in place of the state's values when shift is held; both zero means there are none.
  std::array<int32_t, 2> shift_values{};
  int32_t button_kind = KIND_NORMAL;
  // 1 draws nothing; 2, 7 and 8 show a picture; 3 and 5 text with a bevel; 6 and 9 a picture with
  // a bevel; 4 and 10 all three.
  int32_t draw_type = 1;
  // 1 reports a finished click through action(); any other value sends WM_COMMAND to the area's
  // window instead, with the two values as its parameters.
  int32_t notify_mode = 1;
  ui::Sound_Ref click_sound = nullptr;
  std::array<KVO_Shape*, 9> state_pictures{};
  std::array<int16_t, 9> state_frames;
  int32_t centre_picture = 1;
  int32_t picture_x = 0, picture_y = 0;
  int32_t rect_hit_test = 1;
  // Draws the button as pressed without touching down, so input handling doesn't notice it.
  int32_t inverted_look = 0;
  std::array<std::string, 9> text1;   // empty: none
  std::array<std::string, 9> text2;
  int32_t text_x = -1, text_y = -1;
  ui::Font_Ref font = nullptr;
  int32_t font_width = 0, font_height = 0;
  int16_t state_count = 1;
  int16_t current_state = 0;
  // Must be 0 or 1, as the move handlers compare it with a hit result of 0 or 1. For a radio
  // button it outlasts the press.
  int32_t down = 0;
  std::vector<pnl_btn*> radio_group;
  std::array<ui::Rgb, 9> text_colours;
  std::array<ui::Rgb, 9> shadow_colours{};
  std::array<ui::Rgb, 9> focus_colours;
  std::array<ui::Rgb, 9> focus_shadow_colours{};
  // 2 adds the shadow behind normal text; focused text draws its own shadow whatever this says.
  int32_t text_shadow_style = 2;
  // hotkey 0 switches the hotkey off. The modifiers are tested for equality with the arguments of
  // handle_key_down, so they must use the same values.
  int32_t hotkey = 0, hotkey_shift = 0, hotkey_control = 0, hotkey_alt = 0;
  int32_t bevel_style = 1;
  std::array<uint8_t, 6> bevel_colours{};
  // Key that holds the button down, 0 for none. While it is set, further key-downs start no press.
  int32_t pressing_key = 0;
  int32_t disabled = 0;
  // -1 for no index; reload_sounds then leaves click_sound as it is.
  int32_t sound_index = -1;
  uint8_t right_clicks_enabled = 0;

 protected:
  void play_click();
  void press_by_key(int key);
  void fire_action(int shift);
  void fire_right_action(int shift);
  void click_values(int shift, bool radio_rule, intptr_t* v1, intptr_t* v2);
  bool shows_pressed() const { return down || inverted_look; }
};
