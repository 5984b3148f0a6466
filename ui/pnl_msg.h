// The message panel: one short outlined message at a time, hidden after a display time,
// with a sound, a scenario voice, and a queue shared with two linked panels while a voice
// speaks. The text is drawn into an image buffer of the panel's size and copied with
// colour 1 transparent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/panel.h"

class KVO_Shape;

struct pnl_msg_waiting {
  uint32_t time = 0;
  int32_t kind = 0;
  std::string text;
  std::string voice;
  int32_t sound = -1;
  int32_t display_time = 0;
  ui::Font_Ref font = nullptr;
  int32_t font_width = 0, font_height = 0;
  uint8_t colour = 0, outline = 0;
};

class pnl_msg : public panel {
 public:
  pnl_msg(ui::Font_Ref font, int font_width, int font_height);
  ~pnl_msg() override;

  void set_rect(int x, int y, int width, int height) override;
  void draw() override;
  int handle_idle() override;
  void get_rect(ui::Rect* out) override;
  int handle_mouse_down(int, int, int, int, int) override { return 0; }
  int handle_mouse_move(int, int, int, int) override { return 0; }
  int handle_mouse_up(int, int, int, int, int) override { return 0; }
  virtual void set_font(ui::Font_Ref font, int width, int height);

  void show_message(int kind, const char* text, uint8_t colour, uint8_t outline, ui::Font_Ref font, int font_width,
                    int font_height, int display_time, const char* voice, int sound);
  void show_picture_message(int kind, const char* text, ui::Rgb text_rgb, ui::Rgb outline_rgb, ui::Font_Ref font,
                            int font_width, int font_height, KVO_Shape* picture1, int frame1, KVO_Shape* picture2,
                            int frame2);
  int clear_message();
  // The shown text in another palette colour (its display time runs on).
  void set_colour(uint8_t colour);
  void show_next_queued();
  void set_text_layout(int horizontal, int vertical, int wrap) {
    horizontal_alignment = horizontal;
    vertical_alignment = vertical;
    word_wrap = wrap;
  }
  uint32_t get_show_time() const { return show_time; }
  void set_show_time(uint32_t t) { show_time = t; }
  void link(pnl_msg* a, pnl_msg* b) {
    linked1 = a;
    linked2 = b;
  }
  bool speaking() const { return voice != -1; }
  const char* get_text() const { return text.c_str(); }
  int get_shown() const { return shown; }
  size_t queue_size() const;

  int32_t message_kind = 0;
  std::string text;
  int32_t shown = 0;
  uint32_t show_time = 0;
  int32_t display_time = 10000;
  ui::Font_Ref font = nullptr;
  int32_t font_width = 0, font_height = 0;
  uint8_t colour = 0, outline_colour = 0;
  int32_t text_message = 1;
  ui::Rgb text_rgb = 0, outline_rgb = 0;
  int32_t horizontal_alignment = 2;
  int32_t vertical_alignment = 0;
  int32_t word_wrap = 0;
  std::unique_ptr<KVO_Draw_Area> buffer;
  ui::Rect image_rect{}, text_rect{}, screen_rect{};
  int32_t buffer_width = -1, buffer_height = -1;
  int32_t rendered = 0;
  KVO_Shape* picture1 = nullptr;
  KVO_Shape* picture2 = nullptr;
  int32_t frame1 = 0, frame2 = 0;
  int32_t voice = -1;
  uint32_t voice_check_time = 0;
  pnl_msg* linked1 = nullptr;
  pnl_msg* linked2 = nullptr;
  std::string last_voice;

 private:
  std::vector<pnl_msg_waiting> queue;   // oldest first
  void hide();
  bool any_speaking() const;
  int render_to_image_buffer();
  ui::Rect text_block(int cx, int cy) const;
  int draw_pictures(KVO_Draw_Area* target, int left, int top);
  void layout_and_draw(KVO_Draw_Area* target, int ox, int oy, bool measure_only);
  unsigned format_flags(int text_width) const;
  void start_voice(const std::string& name);
};
