// Scroll bars: the plain bar that drives a target panel or keeps its own position, the
// stand-alone vertical bar and the slider.
#pragma once

#include <array>

#include "ui/panel.h"

// Declares a scroll bar that either drives a target panel or keeps its own position, plus two
// stand-alone variants built on the same layout and mouse handling. The mouse actions set the
// pressed part and the repeat state, handle_idle steps from them, and draw shows them. Layout
// state is kept separately for each orientation, and orientation selects which set is in use.
class KVO_Shape;

class pnl_scbr : public panel {
 public:
  pnl_scbr();
  ~pnl_scbr() override = default;

  using panel::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, int thumb_length,
            panel* target, int range, int orientation);
  void set_rect(int x, int y, int width, int height) override;
  void draw() override;
  int handle_idle() override;
  int mouse_left_down_action(int x, int y, int control, int shift) override;
  int mouse_left_move_action(int x, int y, int control, int shift) override;
  int mouse_left_up_action(int x, int y, int control, int shift) override;

  void set_shape(KVO_Shape* shape, int background_frame, int first_arrow_frame, int second_arrow_frame,
                 int thumb_frame);
  void set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6);
  // Stores the range before the position, because the thumb place is worked out from both.
  void set_range(int range, int position);
  void set_position(int position);
  void scroll(int action_code, int value);
  void draw_no_background();
  int get_position() const { return position; }
  int get_range() const { return range; }
  void set_steps(int line, int page) {
    line_step = line;
    page_step = page;
  }

  // Borrowed; the bar does not delete it. When null, the bar clamps and stores positions itself.
  panel* target = nullptr;
  // The number of positions, so valid ones run from 0 to range - 1.
  int32_t range = 0;
  // Used without a target; at 0 the arrows do nothing then.
  int32_t line_step = 0;
  int32_t page_step = 0;
  int32_t position = 0;
  KVO_Shape* shape = nullptr;
  int32_t background_frame = -1;
  int32_t first_arrow_frame = -1, second_arrow_frame = -1, thumb_frame = -1;
  // Affects how positions map to thumb places, not the drawn size of the thumb.
  int32_t thumb_length = 0;
  int32_t v_thumb_start = 0, v_thumb_min = 0, v_thumb_max = 0, v_grab = 0;
  int32_t h_thumb_start = 0, h_thumb_min = 0, h_thumb_max = 0, h_grab = 0;
  // 0 for none, otherwise the index in parts plus one: 3 is the thumb, 4 and 5 the track before
  // and after it.
  uint8_t pressed_part = 0;
  // Set while the pointer is over the pressed arrow or track; it drops when the pointer leaves,
  // though pressed_part stays.
  int32_t held = 0;
  int32_t last_x = 0, last_y = 0;
  // 0 idle, 1 waiting for first_delay, 2 repeating at repeat_interval.
  uint8_t repeat_state = 0;
  uint32_t last_step_time = 0;
  int32_t repeat_interval = 100;
  int32_t first_delay = 250;
  // first arrow, second arrow, thumb, track before, track after
  std::array<ui::Rect, 5> parts{};
  int32_t orientation = 0;
  int32_t bevel_style = 1;
  std::array<uint8_t, 6> bevel_colours{};

 protected:
  void thumb_layout();
  int thumb_to_position() const;
  void draw_parts();
  void draw_part_picture(int frame, bool pressed_look, const ui::Rect& r);
  void draw_part(bool is_button, bool pressed_look, const ui::Rect& r);
  void step_part(int part);
};

class pnl_scbr_vertical : public pnl_scbr {
 public:
  using pnl_scbr::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, int thumb_length,
            int range, int line_step, int page_step);
};

// A horizontal bar without a target, whose arrows are collapsed to one column.
class pnl_scbr_slider : public pnl_scbr {
 public:
  using pnl_scbr::setup;
  int setup(KVO_Draw_Area* area, panel* parent, int x, int y, int width, int height, int thumb_length,
            int range, int line_step, int page_step);
  void set_rect(int x, int y, int width, int height) override;
};
