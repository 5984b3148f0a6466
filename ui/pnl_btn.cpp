// Buttons: states, presses by mouse and key, the action codes, and drawing.
#include "ui/pnl_btn.h"

#include <cstring>

#include "ui/panel_system.h"
#include "ui/render_area.h"

using namespace ui;

// Runs a button with up to nine states, each with its own picture, text, colours and pair of
// values. Setters fill those slots and mostly ask for a redraw; draw() then paints the slot that
// current_state picks. Mouse and key presses set down and report code 2, and their release goes
// through fire_action, which moves the state on before it reads the values to report. Right clicks
// run the same course with codes 4 to 6. The down flag is the pressed look and, for a radio
// button, also the lasting mark of being selected, which is why several paths spare it.
pnl_btn::pnl_btn() {
  kind = PANEL_BUTTON;
  // -1 marks a state without a picture: draw() skips negative frames, and is_inside_picture then
  // accepts the whole clip rectangle.
  state_frames.fill(-1);
  text_colours.fill(make_rgb(255, 255, 255));
  focus_colours.fill(make_rgb(255, 255, 0));
}

pnl_btn::~pnl_btn() = default;

int pnl_btn::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h, int type,
                   Sound_Ref sound, int mode, int value) {
  draw_type = type;
  click_sound = sound;
  notify_mode = mode;
  if (!panel::setup(area, parent_panel, px, py, w, h, 0)) return 0;
  // The same value goes into all nine slots, so a later set_state_count or set_radio_group finds
  // it in each state until set_state_value tells them apart.
  for (int i = 0; i < 9; ++i) {
    state_values[i] = value;
    state_values2[i] = 0;
  }
  return 1;
}

void pnl_btn::set_rect(int px, int py, int w, int h) { panel::set_rect(px, py, w, h); }

void pnl_btn::set_draw_type(int type) {
  draw_type = type;
  set_redraw(1);
}

void pnl_btn::set_bevel_style(int style) {
  bevel_style = style;
  set_redraw(1);
}

void pnl_btn::set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5,
                             uint8_t c6) {
  bevel_style = style;
  bevel_colours = {c1, c2, c3, c4, c5, c6};
  set_redraw(1);
}

void pnl_btn::set_picture(KVO_Shape* shape, int frame, int xo, int yo, int rect_hit, int centre) {
  // Compared before the slots are overwritten, so setting the same picture again costs no redraw.
  bool changed = state_pictures[0] != shape || state_frames[0] != frame;
  state_pictures[0] = shape;
  state_frames[0] = int16_t(frame);
  picture_x = xo;
  picture_y = yo;
  rect_hit_test = rect_hit;
  centre_picture = centre;
  if (changed) set_redraw(1);
}

void pnl_btn::set_state_picture(int state, KVO_Shape* shape, int frame) {
  if (state < 0 || state > 8) return;
  bool changed = state_pictures[state] != shape || state_frames[state] != frame;
  state_pictures[state] = shape;
  state_frames[state] = int16_t(frame);
  if (changed) set_redraw(1);
}

void pnl_btn::set_text_info(const char* text, Font_Ref f, int fw, int fh, int tx, int ty) {
  set_text(0, text);
  font = f;
  font_width = fw;
  font_height = fh;
  text_x = tx;
  text_y = ty;
  set_redraw(1);
}

void pnl_btn::set_font(Font_Ref f, int fw, int fh) {
  font = f;
  font_width = fw;
  font_height = fh;
  set_redraw(1);
}

void pnl_btn::set_text_color(int state, Rgb c, Rgb s) {
  if (state < 0 || state > 8) return;
  text_colours[state] = c;
  shadow_colours[state] = s;
  set_redraw(1);
}

void pnl_btn::set_text_color2(int state, Rgb c, Rgb s) {
  if (state < 0 || state > 8) return;
  focus_colours[state] = c;
  focus_shadow_colours[state] = s;
  set_redraw(1);
}

// Splits at the first line feed, so "Save", a line feed and "As" become two lines; any further
// line feed stays in the second. Both strings are cleared before text is read, so text must not be
// a pointer that get_text returned for this state.
void pnl_btn::set_text(int state, const char* text) {
  if (state < 0 || state > 8) return;
  text1[state].clear();
  text2[state].clear();
  if (text && *text) {
    const char* lf = std::strchr(text, '\n');
    if (lf) {
      text1[state].assign(text, lf);
      text2[state] = lf + 1;
    } else {
      text1[state] = text;
    }
  }
  set_redraw(1);
}

void pnl_btn::set_text2(int state, const char* first, const char* second) {
  if (state < 0 || state > 8) return;
  text1[state] = first ? first : "";
  // A second line needs a first one; without it the second is dropped.
  text2[state] = (!text1[state].empty() && second) ? second : "";
  set_redraw(1);
}

void pnl_btn::set_text_by_id(int state, int id) {
  char buf[256];
  host::copy_string(id, buf, sizeof buf);
  set_text(state, buf);
}

void pnl_btn::set_text2_by_id(int state, int id1, int id2) {
  char a[256], b[256];
  host::copy_string(id1, a, sizeof a);
  host::copy_string(id2, b, sizeof b);
  set_text2(state, a, b);
}

// Clamps to the nine slots, so 12 becomes 8 and -1 becomes 0; state_count isn't consulted here.
// Thanks to the clamp the other methods can index the arrays with current_state unchecked.
void pnl_btn::set_state(int state) {
  current_state = int16_t(state < 0 ? 0 : state > 8 ? 8 : state);
  set_redraw(1);
}

// Looks through the first state_count slots and takes the lowest match; a value that isn't found
// leaves the state as it was.
void pnl_btn::set_state_by_value(int value) {
  for (int i = 0; i < state_count && i < 9; ++i)
    if (state_values[i] == value) {
      set_state(i);
      return;
    }
}

void pnl_btn::set_state_value(int state, int v1, int v2) {
  if (state < 0 || state > 8) return;
  state_values[state] = v1;
  state_values2[state] = v2;
}

void pnl_btn::set_state_count(int count) {
  state_count = int16_t(count < 1 ? 1 : count > 9 ? 9 : count);
  button_kind = KIND_MULTI;
}

// Copies the pointer list into this button alone, so each button of a group needs its own call,
// and the listed buttons must still exist whenever a selection is made through it. The button
// starts unselected; a negative count gives an empty group.
void pnl_btn::set_radio_group(pnl_btn** buttons, int count) {
  button_kind = KIND_RADIO;
  down = 0;
  set_state(0);
  radio_group.assign(buttons, buttons + (count > 0 ? count : 0));
}

// Clears the whole group first and marks this button last, since the list may contain this button
// too.
void pnl_btn::select_in_group() {
  for (pnl_btn* b : radio_group) {
    if (!b) continue;
    b->down = 0;
    b->set_state(0);
  }
  down = 1;
  set_state(1);
}

// A negative state asks for the current one. The pointers lead into the button's own strings, so
// they hold until that text is next changed. The result tells whether there is a first line.
bool pnl_btn::get_text(int state, const char** first, const char** second) {
  if (state < 0) state = current_state;
  if (state > 8) return false;
  if (first) *first = text1[state].c_str();
  if (second) *second = text2[state].c_str();
  return !text1[state].empty();
}

void pnl_btn::get_text_color(int state, Rgb* c, Rgb* s) {
  if (state < 0) state = current_state;
  if (state > 8) return;
  if (c) *c = text_colours[state];
  if (s) *s = shadow_colours[state];
}

void pnl_btn::set_disabled(int flag) {
  flag = flag ? 1 : 0;
  if (flag == disabled) return;
  disabled = flag;
  set_redraw(1);
  if (!flag) {
    mouse_actions = 1;
  } else {
    // Disabling in mid-press gives up the mouse and forgets the held key, so the coming key-up is
    // no longer taken for a click. A radio button keeps down, as that shows its selection.
    release_mouse();
    pressing_key = 0;
    if (button_kind != KIND_RADIO) down = 0;
    mouse_actions = 0;
  }
}

// Keeps the index beside the handle, so that reload_sounds can fetch the sound again after
// release_sounds has dropped it. An index of -1 means no sound.
void pnl_btn::set_sound(int index) {
  sound_index = index;
  click_sound = index == -1 ? nullptr : host::get_sound(index);
}

void pnl_btn::release_sounds() {
  click_sound = nullptr;
  panel::release_sounds();
}

int pnl_btn::reload_sounds() {
  if (sound_index != -1) click_sound = host::get_sound(sound_index);
  return 1;
}

// Drops a press without going through fire_action, so no click is reported. A selected radio
// button stays down here; reset_press clears that mark too.
void pnl_btn::cancel_press() {
  release_mouse();
  pressing_key = 0;
  if (button_kind != KIND_RADIO && down) {
    down = 0;
    set_redraw(1);
  }
}

void pnl_btn::reset_press() {
  release_mouse();
  pressing_key = 0;
  if (down) {
    down = 0;
    set_redraw(1);
  }
}

// Unhooks parent for the time of the draw, so draw() asks nobody to paint behind the button; the
// caller has to see to the background.
void pnl_btn::draw_alone() {
  panel* saved = parent;
  parent = nullptr;
  redraw_level = 1;
  draw();
  parent = saved;
}

void pnl_btn::play_click() {
  if (click_sound) host::play_sound(click_sound);
}

// --- mouse ---

bool pnl_btn::is_inside_picture(int px, int py) {
  if (!ui::point_in_rect(px, py, clip_rect)) return false;
  if (rect_hit_test) return true;
  KVO_Shape* shape = state_pictures[current_state];
  int frame = state_frames[current_state];
  // With no picture to test against, the rectangle decides.
  if (!shape || frame < 0) return true;
  int l, t, r, b;
  int ox = picture_x, oy = picture_y;
  if (centre_picture && shape_frame_bounds(shape, frame, &l, &t, &r, &b)) {
    // Centres the frame's bounds: with width 40 and bounds 3 to 22, 20 - 10 - 3 gives 7, so the
    // first column lands on 7 + 3 = 10 and ten pixels remain on either side. draw() does the same
    // sum, so the hit test follows the unpressed picture.
    ox = width / 2 - (r - l + 1) / 2 - l;
    oy = height / 2 - (b - t + 1) / 2 - t;
  }
  return shape_pixel_opaque(shape, frame, px - (x + ox), py - (y + oy));
}

int pnl_btn::handle_mouse_down(int button, int px, int py, int control, int shift) {
  if (!active || pressed || !is_inside_picture(px, py)) return 0;
  return panel::handle_mouse_down(button, px, py, control, shift);
}

int pnl_btn::mouse_left_down_action(int, int, int, int) {
  if (disabled) return 0;
  play_click();
  capture_mouse();
  down = 1;
  set_redraw(1);
  action(this, 2, state_values[current_state], state_values2[current_state]);
  return 1;
}

int pnl_btn::mouse_left_move_action(int px, int py, int, int) {
  int inside = ui::point_in_rect(px, py, clip_rect) ? 1 : 0;
  // down remembers on which side the pointer last was, so each crossing of the edge is reported
  // once: code 2 on the way in, 3 on the way out.
  if (inside != down) {
    down = inside;
    set_redraw(1);
    action(this, inside ? 2 : 3, state_values[current_state], state_values2[current_state]);
  }
  return 1;
}

int pnl_btn::mouse_left_up_action(int, int, int, int shift) {
  release_mouse();
  // down is 0 here if the pointer was dragged off. The move handler has then already sent code 3,
  // and no click follows.
  if (down) {
    if (button_kind != KIND_RADIO) down = 0;
    set_redraw(1);
    // The paint message goes out before the click is reported, so the new look can show before a
    // listener starts its work.
    if (render_area && area_has_window(render_area)) host::send_message(area_window(render_area), WM_PAINT, 0, 0);
    fire_action(shift);
  } else if (button_kind == KIND_RADIO && current_state == 1) {
    // Dragging off a selected radio button cleared down; a release outside gives it back, as its
    // state is still 1.
    down = 1;
    set_redraw(1);
  }
  return 1;
}

int pnl_btn::mouse_left_dbl_click_action(int, int, int, int) {
  return int(action(this, 7, state_values[current_state], state_values2[current_state]));
}

// The right button mirrors the left with codes 5, 6 and 4 in place of 2, 3 and 1, and does nothing
// until right_clicks_enabled is set.
int pnl_btn::mouse_right_down_action(int, int, int, int) {
  if (disabled || !right_clicks_enabled) return 0;
  play_click();
  capture_mouse();
  down = 1;
  set_redraw(1);
  action(this, 5, state_values[current_state], state_values2[current_state]);
  return 1;
}

int pnl_btn::mouse_right_move_action(int px, int py, int, int) {
  if (disabled || !right_clicks_enabled) return 0;
  int inside = ui::point_in_rect(px, py, clip_rect) ? 1 : 0;
  if (inside != down) {
    down = inside;
    set_redraw(1);
    action(this, inside ? 5 : 6, state_values[current_state], state_values2[current_state]);
  }
  return 1;
}

int pnl_btn::mouse_right_up_action(int, int, int, int shift) {
  if (disabled || !right_clicks_enabled) return 0;
  release_mouse();
  if (down) {
    if (button_kind != KIND_RADIO) down = 0;
    set_redraw(1);
    if (render_area && area_has_window(render_area)) host::send_message(area_window(render_area), WM_PAINT, 0, 0);
    fire_right_action(shift);
  } else if (button_kind == KIND_RADIO && current_state == 1) {
    down = 1;
    set_redraw(1);
  }
  return 1;
}

// Picks the pair that a click reports. The shift values win if shift is held and either of them is
// nonzero. Left clicks pass radio_rule, so a radio button reports slot 0 although select_in_group
// has just put it in state 1; right clicks use the current state's slot.
void pnl_btn::click_values(int shift, bool radio_rule, intptr_t* v1, intptr_t* v2) {
  if (shift && (shift_values[0] || shift_values[1])) {
    *v1 = shift_values[0];
    *v2 = shift_values[1];
  } else if (radio_rule && button_kind == KIND_RADIO) {
    *v1 = state_values[0];
    *v2 = state_values2[0];
  } else {
    *v1 = state_values[current_state];
    *v2 = state_values2[current_state];
  }
}

// The state moves first and the values are read after: with state_count 3, a click in state 2
// wraps to 0 and reports slot 0. Code 3 goes out in either notify mode. Code 1 follows in mode 1;
// otherwise the window gets WM_COMMAND, unless both values are zero.
void pnl_btn::fire_action(int shift) {
  if (button_kind == KIND_MULTI) set_state(current_state + 1 >= state_count ? 0 : current_state + 1);
  else if (button_kind == KIND_RADIO) select_in_group();
  intptr_t v1, v2;
  click_values(shift, true, &v1, &v2);
  action(this, 3, v1, v2);
  if (notify_mode == 1) {
    action(this, 1, v1, v2);
  } else if ((v1 || v2) && render_area && area_has_window(render_area)) {
    host::send_message(area_window(render_area), WM_COMMAND, uintptr_t(v1), v2);
  }
}

// Steps a multi-state button backwards, from state 0 to state_count - 1, so it undoes a left
// click.
void pnl_btn::fire_right_action(int shift) {
  if (button_kind == KIND_MULTI) set_state(current_state == 0 ? state_count - 1 : current_state - 1);
  else if (button_kind == KIND_RADIO) select_in_group();
  intptr_t v1, v2;
  click_values(shift, false, &v1, &v2);
  action(this, 6, v1, v2);
  if (notify_mode == 1) {
    action(this, 4, v1, v2);
  } else if ((state_values[current_state] || state_values2[current_state]) && render_area &&
             area_has_window(render_area)) {
    host::send_message(area_window(render_area), WM_COMMAND, uintptr_t(v1), v2);
  }
}

// --- keys ---

void pnl_btn::press_by_key(int key) {
  play_click();
  // Remembered so that the matching key-up can finish the press and a repeated key-down can't
  // start another.
  pressing_key = key;
  down = 1;
  set_redraw(1);
  action(this, 2, state_values[current_state], state_values2[current_state]);
}

int pnl_btn::handle_key_down(int key, intptr_t lparam, int alt, int control, int shift) {
  // Alt and control must match exactly. Shift may also be held beyond the hotkey's own setting
  // when shift values exist, since the click then reports those.
  if (active && !disabled && alt == hotkey_alt && control == hotkey_control && hotkey && hotkey == key &&
      !pressing_key && (shift == hotkey_shift || (shift && (shift_values[0] || shift_values[1])))) {
    if (tab_stop && !focus && parent) parent->set_focused_child(this);
    press_by_key(key);
    return 1;
  }
  return panel::handle_key_down(key, lparam, alt, control, shift);
}

int pnl_btn::key_down_action(int key, intptr_t, int alt, int control, int) {
  if (pressing_key) return 0;
  if ((key == VK_RETURN || key == VK_SPACE) && !alt && !control && !disabled) {
    press_by_key(key);
    return 1;
  }
  // The arrow keys walk the tab order. They count as handled even with no neighbour to go to or
  // with a modifier held.
  if (key == VK_UP || key == VK_DOWN) {
    if (!alt && !control && tab_stop && parent) {
      panel* next = key == VK_UP ? tab_previous : tab_next;
      if (next) parent->set_focused_child(next);
    }
    return 1;
  }
  return 0;
}

intptr_t pnl_btn::handle_message(Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  // Finishes a keyboard press when its key comes up. WM_SYSKEYUP is needed for hotkeys with Alt,
  // as Windows reports a key released under Alt that way.
  if ((message == WM_KEYUP || message == WM_SYSKEYUP) && pressing_key && int(wparam) == pressing_key &&
      (pressing_key == hotkey || !hotkey || pressing_key == VK_RETURN || pressing_key == VK_SPACE)) {
    pressing_key = 0;
    if (button_kind != KIND_RADIO) down = 0;
    set_redraw(1);
    if (render_area && area_has_window(render_area)) host::send_message(area_window(render_area), WM_PAINT, 0, 0);
    // Shift is read at the release, so its position then, not at the press, picks the values.
    fire_action(host::key_is_down(VK_SHIFT) ? 1 : 0);
    return 1;
  }
  return panel::handle_message(window, message, wparam, lparam);
}

// --- drawing ---

void pnl_btn::draw() {
  // redraw_level is cleared even when nothing is drawn, so a hidden or empty button doesn't stay
  // marked for redraw.
  if (!render_area || !clip_non_empty || !active || draw_type == 1) {
    redraw_level = 0;
    return;
  }
  const bool pressed_look = shows_pressed();
  // Type 5 fills its own background and type 7 leaves what is there. The others have the parent
  // paint behind them, or the previous picture or text would show through.
  if (draw_type == 5) {
    area_fill(render_area, clip_rect, colour);
  } else if (draw_type != 7 && parent) {
    if (bevel_style >= 2 && bevel_style <= 4) parent->redraw_rect(clip_rect);
    else if (!parent->drawing_children) parent->draw_rect(clip_rect);
  }
  begin_draw(0);
  // The pressed look moves picture and text one pixel right and one up; type 7 stays in place.
  const int shift_x = (pressed_look && draw_type != 7) ? 1 : 0;
  const int shift_y = (pressed_look && draw_type != 7) ? -1 : 0;
  const bool has_picture = draw_type == 2 || draw_type == 4 || draw_type == 6 || draw_type == 7 ||
                           draw_type == 8 || draw_type == 9 || draw_type == 10;
  const bool has_text = draw_type == 3 || draw_type == 4 || draw_type == 5 || draw_type == 10;
  const bool has_bevel = draw_type == 3 || draw_type == 4 || draw_type == 5 || draw_type == 6 ||
                         draw_type == 9 || draw_type == 10;
  if (has_picture) {
    KVO_Shape* shape = state_pictures[current_state];
    int frame = state_frames[current_state];
    if (shape && frame >= 0) {
      // These types need the pressed picture in the frame right after the normal one. Types 8, 9
      // and 10 keep their frame and show the press by the shift.
      if (pressed_look && (draw_type == 2 || draw_type == 4 || draw_type == 6 || draw_type == 7)) ++frame;
      if (area_lock(render_area, "pnl_btn::draw")) {
        int l, t, r, b;
        if (centre_picture && shape_frame_bounds(shape, frame, &l, &t, &r, &b)) {
          // Centring overwrites picture_x and picture_y, so offsets given to set_picture don't
          // outlast it.
          picture_x = width / 2 - (r - l + 1) / 2 - l;
          picture_y = height / 2 - (b - t + 1) / 2 - t;
        }
        shape_draw(render_area, shape, frame, x + picture_x + shift_x, y + picture_y + shift_y, false,
                   disabled != 0);
        area_unlock(render_area);
      }
    }
  }
  if (has_text) {
    int s = current_state;
    // A state without a first line borrows the one of state 0; the second line has no such
    // fallback.
    const std::string& first = !text1[s].empty() ? text1[s] : text1[0];
    const std::string& second = text2[s];
    if (!first.empty()) {
      Text_Context dc(render_area, "pnl_btn::draw");
      if (dc.ok()) {
        dc.set_clip(has_clip_region ? &clip_region : nullptr);
        dc.select_font(font);
        int fh = font_height ? font_height : dc.font_height();
        // text_x and text_y name the middle of the text, not its corner; a negative value means
        // the middle of the button.
        int ax = x + (text_x >= 0 ? text_x : width / 2) + shift_x;
        int ay = y + (text_y >= 0 ? text_y : height / 2) + shift_y;
        auto out = [&](const std::string& line, int top) {
          int lx = ax - dc.width(line) / 2;
          // Tested before focus, so a disabled button shows neither focus colours nor a shadow.
          if (disabled) {
            dc.text_out(lx, top, line, text_colours[s]);
          } else if (focus) {
            dc.text_out(lx - 1, top + 1, line, focus_shadow_colours[s]);
            dc.text_out(lx, top, line, focus_colours[s]);
          } else {
            if (text_shadow_style == 2) dc.text_out(lx - 1, top + 1, line, shadow_colours[s]);
            dc.text_out(lx, top, line, text_colours[s]);
          }
        };
        // ay is the vertical middle: with ay 50 and a font height of 12, a single line starts at
        // 44, and two lines start at 38 and 50.
        if (second.empty()) {
          out(first, ay - fh / 2);
        } else {
          out(first, ay - fh);
          out(second, ay);
        }
      }
    }
  }
  if (has_bevel && area_lock(render_area, "pnl_btn::draw2")) {
    const auto& c = bevel_colours;
    Rect r = rect;
    if (disabled) {
      area_draw_rect(render_area, r, c[5]);
      area_draw_rect(render_area, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, c[0]);
    } else if (pressed_look) {
      switch (bevel_style) {
        case 1: area_draw_rect(render_area, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 255); break;
        // Styles 2 to 4 pass the colours in the reverse of their released order, which turns the
        // edge inside out.
        case 2: area_draw_bevel1(render_area, r, c[5], c[0]); break;
        case 3: area_draw_bevel2(render_area, r, c[5], c[4], c[1], c[0]); break;
        case 4: area_draw_bevel3(render_area, r, c[5], c[4], c[3], c[2], c[1], c[0]); break;
        default: break;
      }
    } else {
      switch (bevel_style) {
        case 1:
          // The frame drawn below stops one pixel short at the right and bottom, leaving room for
          // these two lines.
          area_draw_vline(render_area, r.right, r.top, r.bottom, 0);
          area_draw_hline(render_area, r.left, r.right, r.bottom, 0);
          area_draw_rect(render_area, {r.left, r.top, r.right - 1, r.bottom - 1}, 255);
          break;
        case 2: area_draw_bevel1(render_area, r, c[0], c[5]); break;
        case 3: area_draw_bevel2(render_area, r, c[0], c[1], c[4], c[5]); break;
        case 4: area_draw_bevel3(render_area, r, c[0], c[1], c[2], c[3], c[4], c[5]); break;
        default: break;
      }
    }
    area_unlock(render_area);
  }
  end_draw();
}
