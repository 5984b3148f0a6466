// Scroll bars: layout of arrows, track and thumb; position and thumb arithmetic; the
// press-and-hold repeat (first step at once, then after 250 ms every 100 ms); drawing.
#include "ui/pnl_scbr.h"

#include "ui/render_area.h"

using namespace ui;

namespace {
// Splits a bar into two arrows, a thumb and the track on either side of it, and turns mouse
// presses, holds and drags on those parts into scroll codes. A press runs the first step at once
// and arms the repeat that handle_idle continues; moves either pause and resume that repeat or
// drag the thumb. With a target panel, scroll just forwards the code and expects the target to
// report back through set_range. Without one, it clamps and stores the position itself and
// announces it through action. Any change of thumb start must be followed by thumb_layout, because
// hit tests and drawing read the part rectangles.
bool zero_size(const Rect& r) { return r.right - r.left == 0 || r.bottom - r.top == 0; }
}  // namespace

pnl_scbr::pnl_scbr() {
  kind = PANEL_SCROLL_BAR;
  drag_threshold = 0;
  for (auto& p : parts) p = Rect{0, 0, 0, 0};
}

int pnl_scbr::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h, int thumb,
                    panel* target_panel, int r, int orient) {
  // set_rect reads orientation to place the parts, so it is stored before the base setup runs.
  orientation = orient;
  thumb_length = thumb;
  target = target_panel;
  range = r;
  return panel::setup(area, parent_panel, px, py, w, h, 0);
}

void pnl_scbr::set_rect(int px, int py, int w, int h) {
  panel::set_rect(px, py, w, h);
  const int X = x, Y = y, W = width, H = height;
  if (orientation == 0) {
    parts[0] = {X + 2, Y + 2, X + W - 3, Y + W - 3};
    parts[1] = {X + 2, Y + H - W + 2, X + W - 3, Y + H - 3};
    // The thumb limits make it touch the arrows exactly. For a bar at Y 0, 20 wide and 200 high,
    // the first arrow ends at row 17 and the thumb starts at 18; at its maximum of 166 the thumb
    // ends at 181, one row above the second arrow at 182.
    v_thumb_min = Y + W - 2;
    v_thumb_max = Y + H - 2 * W + 6;
    v_thumb_start = v_thumb_min;
  } else {
    parts[0] = {X + 2, Y + 2, X + H - 3, Y + H - 5};
    parts[1] = {X + W - H + 2, Y + 2, X + W - 3, Y + H - 5};
    h_thumb_min = X + H - 2;
    h_thumb_max = X + W - 2 * H + 6;
    h_thumb_start = h_thumb_min;
  }
  thumb_layout();
}

void pnl_scbr::thumb_layout() {
  if (orientation == 0) {
    // The drawn thumb is as long as the bar is thick, less 4 pixels; thumb_length plays no part
    // here. At either end of the travel, the track on that side becomes an empty rectangle whose
    // end lies before its start.
    const int t = v_thumb_start, S = width;
    const int l = x + 2, r = x + width - 3;
    parts[2] = {l, t, r, t + S - 5};
    parts[3] = {l, parts[0].bottom + 1, r, t - 1};
    parts[4] = {l, t + S - 4, r, parts[1].top - 1};
  } else {
    const int t = h_thumb_start, S = height;
    const int top = y + 2, bottom = y + height - 5;
    parts[2] = {t, top, t + S - 5, bottom};
    parts[3] = {parts[0].right + 1, top, t - 1, bottom};
    parts[4] = {t + S - 4, top, parts[1].left - 1, bottom};
  }
}

void pnl_scbr_slider::set_rect(int px, int py, int w, int h) {
  pnl_scbr::set_rect(px, py, w, h);
  const int X = x, W = width, H = height;
  // Both arrows shrink to a single column, which zero_size reports as empty, so draw_parts skips
  // them and the thumb can travel almost the whole width.
  parts[0].left = parts[0].right = X;
  parts[1].left = parts[1].right = X + W - 1;
  h_thumb_min = h_thumb_start = X + 1;
  h_thumb_max = X + W - H + 1;
  thumb_layout();
}

int pnl_scbr_vertical::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h,
                             int thumb, int r, int line, int page) {
  // The null target makes the bar keep its own position, so scroll needs the line and page steps
  // set here.
  if (!pnl_scbr::setup(area, parent_panel, px, py, w, h, thumb, nullptr, r, 0)) return 0;
  set_steps(line, page);
  return 1;
}

int pnl_scbr_slider::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h,
                           int thumb, int r, int line, int page) {
  if (!pnl_scbr::setup(area, parent_panel, px, py, w, h, thumb, nullptr, r, 1)) return 0;
  set_steps(line, page);
  return 1;
}

void pnl_scbr::set_shape(KVO_Shape* s, int bg, int first, int second, int thumb) {
  shape = s;
  background_frame = bg;
  first_arrow_frame = first;
  second_arrow_frame = second;
  thumb_frame = thumb;
  set_redraw(1);
}

void pnl_scbr::set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5,
                              uint8_t c6) {
  bevel_style = style;
  bevel_colours = {c1, c2, c3, c4, c5, c6};
  set_redraw(1);
}

void pnl_scbr::set_range(int r, int p) {
  range = r;
  set_position(p);
}

void pnl_scbr::set_position(int p) {
  position = p;
  const int R = range, L = thumb_length;
  // A range of zero or less leaves the thumb where it is. Otherwise half of thumb_length stretches
  // the scale and the result is clamped: with limits 20 and 100, length 20 and range 10, position
  // 5 gives 20 + 90 * 5 / 10 = 65, and position 9 reaches 100.
  if (R > 0) {
    if (orientation == 0) {
      const int m = v_thumb_min, M = v_thumb_max;
      int t = (p == R - 1) ? M : m + ((M + L / 2 - m) * p) / R;
      v_thumb_start = t < m ? m : t > M ? M : t;
    } else {
      const int m = h_thumb_min, M = h_thumb_max;
      int t = m + ((M + L / 2 - m) * p) / R;
      h_thumb_start = t < m ? m : t > M ? M : t;
    }
  }
  thumb_layout();
  set_redraw(1);
}

int pnl_scbr::thumb_to_position() const {
  const int m = orientation == 0 ? v_thumb_min : h_thumb_min;
  const int M = orientation == 0 ? v_thumb_max : h_thumb_max;
  const int t = orientation == 0 ? v_thumb_start : h_thumb_start;
  // Uses the plain travel without the half thumb length, so it is not an exact inverse of
  // set_position. With limits 20 and 100 and range 10, a start of 65 gives 450 / 80 = 5, but
  // position 8 is placed at 92 and reads back as 9. Equal limits give 0 and avoid a division by
  // zero.
  int p = (M == m) ? 0 : ((t - m) * range) / (M - m);
  if (p > range - 1) p = range - 1;
  if (p < 0) p = 0;
  return p;
}

void pnl_scbr::scroll(int code, int value) {
  if (target) {
    // The position is left alone here; a text panel, for instance, moves its top line and then
    // calls set_range on this bar.
    target->action(this, code, value, 0);
    return;
  }
  int n;
  switch (code) {
    case 0: n = position - line_step; break;
    case 1: n = position + line_step; break;
    case 2: n = position - page_step; break;
    case 3: n = position + page_step; break;
    case 4: n = value; break;
    default: return;
  }
  // The upper clamp comes first, so an empty range gives -1 and then ends at 0.
  if (n > range - 1) n = range - 1;
  if (n < 0) n = 0;
  if (n == position) return;
  set_position(n);
  action(this, 4, n, 0);
}

void pnl_scbr::step_part(int part) {
  switch (part) {
    case 1: scroll(0, 0); break;
    case 2: scroll(1, 0); break;
    case 4: scroll(2, 0); break;
    case 5: scroll(3, 0); break;
    default: break;
  }
}

int pnl_scbr::mouse_left_down_action(int px, int py, int, int) {
  // The mouse is captured even when no part is hit; mouse_left_up_action releases it.
  capture_mouse();
  if (point_in_rect(px, py, parts[0])) {
    pressed_part = 1;
    held = 1;
    scroll(0, 0);
  } else if (point_in_rect(px, py, parts[1])) {
    pressed_part = 2;
    held = 1;
    scroll(1, 0);
  } else if (point_in_rect(px, py, parts[2])) {
    pressed_part = 3;
    // Remembers how far into the thumb it was gripped, so that a drag past an end resumes only
    // when the pointer is back at that point.
    if (orientation == 0) v_grab = py - v_thumb_start;
    else h_grab = px - h_thumb_start;
  } else if (point_in_rect(px, py, parts[3])) {
    pressed_part = 4;
    held = 1;
    scroll(2, 0);
  } else if (point_in_rect(px, py, parts[4])) {
    pressed_part = 5;
    held = 1;
    scroll(3, 0);
  } else {
    pressed_part = 0;
    return 0;
  }
  if (target && target->tab_stop && target->parent) target->parent->set_focused_child(target);
  last_x = px;
  last_y = py;
  repeat_state = 1;
  last_step_time = host::now_ms();
  set_redraw(1);
  return 0;
}

int pnl_scbr::handle_idle() {
  const uint32_t now = host::now_ms();
  if (repeat_state == 1 && now - last_step_time >= uint32_t(first_delay)) {
    repeat_state = 2;
    // Backdating the time lets the next test pass in this same call. A press at 1000 ms repeats at
    // 1250, then at 1350, if idle calls arrive on time.
    last_step_time = now - uint32_t(repeat_interval);
  }
  if (repeat_state == 2 && held && now - last_step_time >= uint32_t(repeat_interval)) {
    last_step_time = now;
    if (pressed_part == 1 || pressed_part == 2) {
      step_part(pressed_part);
    } else if (pressed_part == 4 || pressed_part == 5) {
      // The track shrinks as the thumb approaches the pointer. Once the thumb covers the pointer,
      // the repeat stops, so paging does not run past it. Arrows do not move and need no such
      // test.
      if (point_in_rect(last_x, last_y, parts[pressed_part == 4 ? 3 : 4])) {
        step_part(pressed_part);
      } else {
        held = 0;
        repeat_state = 0;
        set_redraw(1);
      }
    }
  }
  return 0;
}

int pnl_scbr::mouse_left_move_action(int px, int py, int, int) {
  if (pressed_part == 1 || pressed_part == 2 || pressed_part == 4 || pressed_part == 5) {
    const Rect& r = parts[pressed_part == 1 ? 0 : pressed_part == 2 ? 1 : pressed_part == 4 ? 3 : 4];
    if (point_in_rect(px, py, r)) {
      // Coming back onto the pressed part steps at once and goes straight to the short repeat
      // interval, without the first delay.
      if (!held) {
        held = 1;
        repeat_state = 2;
        last_step_time = host::now_ms();
        step_part(pressed_part);
        set_redraw(1);
      }
    } else if (held) {
      held = 0;
      repeat_state = 0;
      set_redraw(1);
    }
  } else if (pressed_part == 3) {
    const bool vertical = orientation == 0;
    // A reference to the parameter, so the correction further down also reaches last_x or last_y.
    int& pointer = vertical ? py : px;
    const int last = vertical ? last_y : last_x;
    int& start = vertical ? v_thumb_start : h_thumb_start;
    const int m = vertical ? v_thumb_min : h_thumb_min;
    const int M = vertical ? v_thumb_max : h_thumb_max;
    const int grab = vertical ? v_grab : h_grab;
    const int d = pointer - last;
    bool move = d != 0;
    // At an end of the travel the thumb waits until the pointer has returned to the grip point;
    // otherwise it would leave the end too early.
    if (start == m && d > 0 && pointer < start + grab) move = false;
    if (start == M && d < 0 && pointer >= start + grab) move = false;
    if (move) {
      start += d;
      if (start < m) start = m;
      if (start > M) start = M;
      thumb_layout();
      set_redraw(1);
      const int p = thumb_to_position();
      const int remembered = start;
      scroll(4, p);
      // scroll may snap the thumb to the place of the new position. Moving the remembered pointer
      // by the same amount keeps the grip: if the start snaps from 60 to 65, the next event at the
      // same pointer gives a difference of -5 and returns the thumb to 60.
      pointer += start - remembered;
    }
  }
  if (pressed_part) {
    last_x = px;
    last_y = py;
  }
  return 0;
}

int pnl_scbr::mouse_left_up_action(int, int, int, int) {
  if (parent) action(this, 5, position, 0);
  release_mouse();
  pressed_part = 0;
  repeat_state = 0;
  held = 0;
  set_redraw(1);
  return 0;
}

void pnl_scbr::draw() {
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active) return;
  if (parent) parent->redraw_rect(clip_rect);
  draw_parts();
}

void pnl_scbr::draw_no_background() {
  if (!render_area || !clip_non_empty || !active) return;
  draw_parts();
}

void pnl_scbr::draw_parts() {
  begin_draw(0);
  if (area_lock(render_area, "pnl_scbr::draw")) {
    if (shape && background_frame != -1) shape_draw(render_area, shape, background_frame, x, y);
    draw_part(false, true, rect);
    for (int i = 0; i < 2; ++i) {
      if (zero_size(parts[i])) continue;
      const bool down_look = pressed_part == i + 1 && held;
      draw_part_picture(i == 0 ? first_arrow_frame : second_arrow_frame, down_look, parts[i]);
      draw_part(true, down_look, parts[i]);
    }
    draw_part_picture(thumb_frame, false, parts[2]);
    draw_part(true, false, parts[2]);
    area_unlock(render_area);
  }
  end_draw();
}

void pnl_scbr::draw_part_picture(int frame, bool down_look, const Rect& r) {
  if (shape && frame != -1) {
    // The pressed picture is the frame directly after the normal one, so arrow shapes need their
    // frames in pairs.
    if (down_look) ++frame;
    int l, t, rr, b;
    if (!shape_frame_bounds(shape, frame, &l, &t, &rr, &b)) return;
    area_set_clip(render_area, r);
    // Centres the frame's visible bounds, not its origin. In a part from 10 to 29, bounds from -5
    // to 4 give 10 + 10 - 5 + 5 = 20, so the pixels cover 15 to 24.
    int px = r.left + (r.right - r.left + 1) / 2 - (rr - l + 1) / 2 - l;
    int py = r.top + (r.bottom - r.top + 1) / 2 - (b - t + 1) / 2 - t;
    if (down_look) {
      ++px;
      --py;
    }
    shape_draw(render_area, shape, frame, px, py);
    area_set_clip(render_area, clip_rect);
  } else if (parent) {
    // The lock is given up while the parent redraws, since panels lock the area for their own
    // drawing, and is then taken again for the remaining parts. The clip is restored for the same
    // reason.
    area_unlock(render_area);
    parent->redraw_rect(r);
    area_lock(render_area, "pnl_scbr::draw");
    area_set_clip(render_area, clip_rect);
  }
}

void pnl_scbr::draw_part(bool is_button, bool down_look, const Rect& r) {
  if (zero_size(r)) return;
  const auto& c = bevel_colours;
  switch (bevel_style) {
    case 1:
      if (is_button) {
        if (down_look) {
          area_draw_rect(render_area, {r.left + 1, r.top + 1, r.right, r.bottom}, 255);
        } else {
          // Raised look: light top row and left column, dark right column and bottom row.
          area_draw_hline(render_area, r.left, r.right - 1, r.top, 255);
          area_draw_vline(render_area, r.left, r.top, r.bottom - 1, 255);
          area_draw_vline(render_area, r.right, r.top, r.bottom, 0);
          area_draw_hline(render_area, r.left, r.right, r.bottom, 0);
        }
      } else {
        area_draw_rect(render_area, {r.left, r.top, r.right - 1, r.bottom}, down_look ? 255 : 0);
      }
      break;
    case 2:
      // The pressed look passes the same colours in reverse order, which swaps the lit and shaded
      // edges. is_button matters to style 1 alone.
      if (down_look) area_draw_bevel1(render_area, r, c[5], c[0]);
      else area_draw_bevel1(render_area, r, c[0], c[5]);
      break;
    case 3:
      if (down_look) area_draw_bevel2(render_area, r, c[5], c[4], c[1], c[0]);
      else area_draw_bevel2(render_area, r, c[0], c[1], c[4], c[5]);
      break;
    case 4:
      if (down_look) area_draw_bevel3(render_area, r, c[5], c[4], c[3], c[2], c[1], c[0]);
      else area_draw_bevel3(render_area, r, c[0], c[1], c[2], c[3], c[4], c[5]);
      break;
    default: break;
  }
}
