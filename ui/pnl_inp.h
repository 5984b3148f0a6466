// The game-drawn input field: one line (or word-wrapped lines for the multi-line kind)
// with a blinking caret, editing keys, paste, a maximum length and per-kind filters.
#pragma once

#include <string>

#include "ui/pnl_txt.h"

class pnl_inp : public pnl_txt {
 public:
  enum { KIND_DECIMAL = 1, KIND_INTEGER = 2, KIND_UNSIGNED = 3, KIND_FILE = 4, KIND_FILE_BASE = 5,
         KIND_PATH = 6, KIND_MULTI_LINE = 7, KIND_PERCENT = 8 };
  pnl_inp();
  ~pnl_inp() override = default;

  using pnl_txt::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, ui::Font_Ref font,
            int average_width, int line_height, const char* picture, int background_mode,
            uint8_t background_colour, int bevel_type, uint8_t bevel_colour, uint8_t caret_colour,
            int max_length, ui::Sound_Ref error_sound, const char* text, int input_kind);

  void draw() override;
  int handle_idle() override;
  int key_down_action(int key, intptr_t lparam, int alt, int control, int shift) override;
  int char_action(int character, intptr_t lparam) override;
  void set_focus(int flag) override;
  void set_text_lines(const char* const*, int) override {}
  virtual void set_input_text(const char* text);

  int insert_char(int c);
  int delete_char();
  int paste_clipboard();
  void line_from_caret();
  void caret_from_line();
  bool accepts(int c) const;
  const char* get_input_text() const { return text.c_str(); }

  uint8_t caret_colour = 0;
  uint32_t caret_blink_time = 530;
  uint32_t last_blink_time = 0;
  int32_t caret_shown = 1;
  ui::Sound_Ref error_sound = nullptr;
  int32_t input_kind = 0;
  // The field's text; edits build the new text and swap it in whole.
  std::string text;
  int16_t text_length = 0;
  int16_t max_length = 0;
  int16_t caret_index = 0;

 private:
  void refuse();
  void after_edit(std::string next, int caret);
  int line_length(int line);
  void follow_caret();
};
