// Edit boxes over the platform edit control: subclassing, filters, focus and Tab, drawing.
#include "ui/pnl_edit.h"

#include <cstring>

#include "platform/edit_control.h"
#include "platform/input.h"
#include "ui/panel_system.h"
#include "ui/render_area.h"
#include "ui/text_code_page.h"

using namespace ui;

// Runs a platform edit control behind a panel. The control's messages go through subclass_proc,
// which filters characters with limit_text and hands most of the rest to normal_processing, where
// selection changes trigger a redraw. The member `text` is only a copy of the control's content,
// brought up to date by read_back. Focus decides the drawing: with focus, draw() shows the window
// and renders the control into the box; without it, the window is hidden and the copy is drawn.
// The two static flags are shared by all edit boxes.
int pnl_edit::tab_move = 0;
int pnl_edit::skip_next_character = 0;

pnl_edit::pnl_edit() {
  kind = PANEL_EDIT;
  mouse_actions = 1;
}

pnl_edit::~pnl_edit() {
  // While the panel system is exiting the window is left alone.
  if (edit_window && !panel_system_exiting) {
    // The keyboard focus goes back to the game window first; otherwise it would rest on a window
    // about to be destroyed.
    if (platform::get_focus() == edit_window && host::game_window()) platform::set_focus(host::game_window());
    platform::show_window(edit_window, platform::Show::hide);
    platform::destroy_window(edit_window);
    edit_window = {};
  }
}

// `hidden` starts at 1, so this stays false after setup until draw() runs with the focus and shows
// the window.
bool pnl_edit::window_shown() const { return edit_window && !hidden; }

int pnl_edit::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h, Font_Ref f,
                    int max_len, const char* initial, int input_k, int select_all) {
  input_kind = input_k;
  font = f;
  select_all_on_focus = select_all;
  // The size counts the end mark: a max_len of 20 gives 21. Zero or less is kept as it is and
  // means no limit, because the length checks test for buffer_size > 0.
  buffer_size = int16_t(max_len > 0 ? max_len + 1 : max_len);
  if (!panel::setup(area, parent_panel, px, py, w, h, 255)) return 0;
  // The control is a child window, so an area without a window cannot hold one and setup fails.
  if (!area || !area_has_window(area)) return 0;
  platform::Edit_Control_Desc d;
  d.parent = area_window(area);
  // A first placement only; set_rect at the end of setup moves the window by the bevel margin.
  d.rect = platform::Rect{px + 1, py + 1, px + 1 + (w - 2), py + 1 + (h - 2)};
  d.multi_line = input_k == 7;
  d.control_id = 1;
  d.visible = false;
  edit_window = platform::create_edit_control(d);
  if (!edit_window) return 0;
  // The handler captures `this`, so the box must stay at the same address for as long as the
  // window lives.
  platform::set_window_proc(edit_window, [this](platform::Window win, uint32_t m, platform::Wparam wp,
                                                platform::Lparam lp) { return subclass_proc(win, m, wp, lp); });
  text.clear();
  // Must come after the window is created and buffer_size is set, since set_text does nothing to
  // the text without a window and cuts by that size.
  if (initial && *initial) set_text(initial);
  has_brush = 1;
  text_colour = edit_text_colour = make_rgb(255, 255, 255);
  shadow_colour = 0;
  edit_background_colour = 0;
  if (font) host::send_message(edit_window, platform::WM_SETFONT, reinterpret_cast<uintptr_t>(font), 0);
  draw_flags = input_k == 7 ? Text_Context::DT_WORDBREAK : Text_Context::DT_SINGLELINE;
  // Run again now that the window and input_kind are known: it places the control and works out
  // text_rect.
  set_rect(x, y, width, height);
  return 1;
}

// Without an edit window the text is left as it was and only a redraw is asked for. Null counts as
// empty text.
void pnl_edit::set_text(const char* t) {
  if (edit_window) {
    text = t ? t : "";
    if (buffer_size > 0 && int(text.size()) > buffer_size - 1) text.resize(size_t(buffer_size - 1));
    text_length = int(text.size());
    platform::set_edit_text(edit_window, text);
    selection_length = 0;
  }
  set_redraw(1);
}

// Copies the control's text and selection into the members. Text can get into the control without
// passing limit_text, for example by a paste, so the limit is enforced here too: with buffer_size
// 21, a text of 30 bytes is cut to 20 and written back.
void pnl_edit::read_back() {
  if (!edit_window) return;
  std::string t = platform::get_edit_text(edit_window);
  if (buffer_size > 0 && int(t.size()) > buffer_size - 1) {
    t.resize(size_t(buffer_size - 1));
    platform::set_edit_text(edit_window, t);
    // Equal start and end select nothing and put the caret behind the last kept character.
    platform::send_message(edit_window, platform::EM_SETSEL, t.size(), platform::Lparam(t.size()));
    host::message_beep();
  }
  text = t;
  text_length = int(text.size());
  int a = 0, b = 0;
  platform::get_edit_selection(edit_window, a, b);
  // Zero means a bare caret; limit_text relies on this to know whether typing replaces something.
  selection_length = b - a;
}

// The pointer refers to the member string, so it is good only until the text next changes.
const char* pnl_edit::get_text() {
  read_back();
  return text.c_str();
}

char* pnl_edit::get_text_trimmed(char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  read_back();
  // Filling with zeros supplies the end mark, as at most size - 1 bytes are copied below. For "
  // ab " and a size of 3, start is 2, last becomes 4 and "ab" fits exactly.
  std::memset(buffer, 0, size_t(size));
  std::string_view s(text);
  size_t start = 0;
  while (start < s.size() && is_space_char(s, start)) start += size_t(char_bytes(s, start));
  size_t end = s.size();
  // Walk forward to find the last non-space character, so double-byte spaces count.
  size_t last = start;
  for (size_t i = start; i < s.size(); i += size_t(char_bytes(s, i)))
    if (!is_space_char(s, i)) last = i + size_t(char_bytes(s, i));
  end = last;
  std::string_view t = s.substr(start, end > start ? end - start : 0);
  size_t n = t.size() < size_t(size - 1) ? t.size() : size_t(size - 1);
  std::memcpy(buffer, t.data(), n);
  return buffer;
}

int pnl_edit::set_max_length(int size) {
  if (size <= 0) return 0;
  // As at setup: room for `size` characters and the end mark.
  buffer_size = int16_t(size + 1);
  text.clear();
  text_length = 0;
  return 1;
}

void pnl_edit::set_text_color(Rgb c, Rgb s) {
  text_colour = c;
  shadow_colour = s;
  set_redraw(1);
}

void pnl_edit::set_bevel_info(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6) {
  bevel_style = style;
  bevel_colours = {c1, c2, c3, c4, c5, c6};
  // The margin equals the depth of the bevel draw() paints: 1 for styles 1, 2 and 5, 2 for 3 and
  // 6, 3 for 4 and 7. It must be set before set_rect, which insets the control by it.
  if (style < 1 || style > 7) bevel_margin = 0;
  else if (style == 3 || style == 6) bevel_margin = 2;
  else if (style == 4 || style == 7) bevel_margin = 3;
  else bevel_margin = 1;
  set_rect(x, y, width, height);
  set_redraw(1);
}

void pnl_edit::set_rect(int px, int py, int w, int h) {
  panel::set_rect(px, py, w, h);
  const int m = bevel_margin;
  if (edit_window) {
    // The window stays inside the bevel so it does not cover it. With width 100 and margin 1 it
    // starts at px + 1 and is 97 wide.
    platform::set_window_rect(edit_window, platform::Rect{px + m, py + m, px + m + (w - 2 * m - 1), py + m + (h - 2 * m - 1)});
  }
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  // This rectangle serves the text drawn without focus; the control has its own placement above.
  if (input_kind == 7) text_rect = {L + m + 1, T + m, R - m - 16 - 1, B - m};
  else text_rect = {L + m + 8, T + m, R - m, B - m};
}

void pnl_edit::set_active(int flag) {
  panel::set_active(flag);
  // Deactivating hides the window at once. Activating does not show it again: draw() does that
  // when the box has the focus.
  if (!active && edit_window) {
    platform::show_window(edit_window, platform::Show::hide);
    hidden = 1;
  }
}

void pnl_edit::set_redraw(int level) {
  // The base class gets 1 whatever the level; a level of 0 only keeps the edit window from being
  // invalidated.
  panel::set_redraw(1);
  if (active && level && window_shown()) platform::invalidate_rect(edit_window, nullptr, true);
}

int pnl_edit::is_ime_open() const {
  return edit_window && ime_enabled && platform::get_input_method_open(edit_window) ? 1 : 0;
}

void pnl_edit::set_focus(int flag) {
  const int had = focus;
  // A field that keeps its state takes it back the next time it has the focus.
  if (had && !flag && edit_window && ime_enabled && keep_ime_open) ime_open = is_ime_open();
  // The steps below test `focus` as the base class left it, not the `flag` asked for, and `had`
  // keeps the value from before the call.
  panel::set_focus(flag);
  if (edit_window) {
    if (focus) {
      if (platform::get_focus() != edit_window) platform::set_focus(edit_window);
      platform::set_input_method_open(edit_window, ime_enabled && ime_open);
      host::set_text_input(true);
    } else if (platform::get_focus() == edit_window && host::game_window()) {
      // Done only if this control still holds the platform focus; otherwise a box that has already
      // taken it would lose it again.
      platform::set_focus(host::game_window());
    }
  }
  if (had && !focus) {
    // limit_text reads the control before a character goes in, so the copy can lag behind the last
    // key. It is refreshed here because draw() paints the copy from now on.
    read_back();
    set_redraw(1);
  }
  if (!had && focus && select_all_on_focus && edit_window)
    platform::send_message(edit_window, platform::EM_SETSEL, 0, -1);
  // During a Tab move the window is still inside its own key handler, so hiding it is left to
  // subclass_proc after handle_key_down returns.
  if (!tab_move && window_shown() && !focus) {
    platform::show_window(edit_window, platform::Show::hide);
    hidden = 1;
  }
  if (focus) {
    // The flag is shared by the boxes, so a skip left pending elsewhere must not swallow the first
    // character typed here.
    skip_next_character = 0;
    // Code 3 reports focus and code 4 no focus. They are sent on each call, even if the state did
    // not change.
    action(this, 3, 0, 0);
  } else {
    action(this, 4, 0, 0);
  }
}

void pnl_edit::restore_window_focus() {
  if (edit_window && focus && platform::get_focus() != edit_window) platform::set_focus(edit_window);
}

void pnl_edit::draw() {
  redraw_level = 0;
  if (!clip_non_empty || !render_area) return;
  begin_draw(0);
  if (has_brush && active && focus) {
    area_fill(render_area, clip_rect, area_nearest_colour(render_area, edit_background_colour));
  } else if (parent) {
    // Without focus the box has no background of its own, so the parent paints what lies behind
    // it. In the second case a parent that is already drawing its children is not asked again.
    if (bevel_style >= 2 && bevel_style <= 7) parent->redraw_rect(clip_rect);
    else if (!parent->drawing_children) parent->draw_rect(clip_rect);
    area_set_clip(render_area, clip_rect);
  } else {
    area_fill(render_area, clip_rect, colour);
  }
  if (bevel_style >= 1 && bevel_style <= 7 && area_lock(render_area, "pnl_edit::draw")) {
    const Rect r = rect;
    const auto& c = bevel_colours;
    // Styles 5 to 7 use the same routines as 2 to 4 with the colours in reverse order, which turns
    // a raised look into a sunken one or the other way round.
    switch (bevel_style) {
      case 1: area_draw_rect(render_area, r, c[0]); break;
      case 2: area_draw_bevel1(render_area, r, c[5], c[0]); break;
      case 3: area_draw_bevel2(render_area, r, c[5], c[4], c[1], c[0]); break;
      case 4: area_draw_bevel3(render_area, r, c[5], c[4], c[3], c[2], c[1], c[0]); break;
      case 5: area_draw_bevel1(render_area, r, c[0], c[5]); break;
      case 6: area_draw_bevel2(render_area, r, c[0], c[1], c[4], c[5]); break;
      case 7: area_draw_bevel3(render_area, r, c[0], c[1], c[2], c[3], c[4], c[5]); break;
      default: break;
    }
    area_unlock(render_area);
  }
  if (edit_window && active) {
    if (!focus) {
      if (window_shown()) {
        platform::show_window(edit_window, platform::Show::hide);
        hidden = 1;
      }
      Text_Context dc(render_area, "pnl_edit::draw");
      if (dc.ok()) {
        dc.set_clip(has_clip_region ? &clip_region : nullptr);
        dc.select_font(font);
        // The shadow lies one pixel left and one down. It is drawn first so that the text covers
        // it.
        Rect shadow{text_rect.left - 1, text_rect.top + 1, text_rect.right - 1, text_rect.bottom + 1};
        // Vertical centring works only together with the single-line flag, so wrapped text does
        // not get it.
        unsigned flags = draw_flags | (draw_flags & Text_Context::DT_SINGLELINE ? Text_Context::DT_VCENTER : 0);
        dc.draw_text(text, shadow, flags, shadow_colour);
        dc.draw_text(text, text_rect, flags, text_colour);
      }
    } else {
      // The window is shown here and not in set_focus, so messages reach the filtering part of
      // subclass_proc only after the first draw with focus.
      if (hidden) {
        platform::show_window(edit_window, platform::Show::show);
        platform::invalidate_rect(edit_window, nullptr, true);
        hidden = 0;
      }
      // The edit control has no pixels of its own: it is drawn here, into the box.
      Text_Context tc(render_area, "pnl_edit::draw");
      if (auto* dc = static_cast<platform::Device_Context*>(tc.native())) {
        tc.set_clip(has_clip_region ? &clip_region : nullptr);
        auto to_ref = [](Rgb c) { return platform::rgb(uint8_t(rgb_red(c)), uint8_t(rgb_green(c)), uint8_t(rgb_blue(c))); };
        platform::draw_edit_control(edit_window, *dc, 0, 0, to_ref(edit_text_colour), to_ref(edit_background_colour),
                                    false);
      }
    }
  }
  end_draw();
}

intptr_t pnl_edit::handle_message(Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  // An edit control reports a change of its text as WM_COMMAND, with the notice in the high word
  // of wparam and its window in lparam. The control's pixels come from draw(), so the panel has to
  // be marked as well.
  if (edit_window && active && clip_non_empty && window_shown() && message == WM_COMMAND &&
      platform::Window{uint32_t(lparam)} == edit_window && ((wparam >> 16) & 0xFFFF) == platform::EN_UPDATE) {
    platform::invalidate_rect(edit_window, nullptr, true);
    panel::set_redraw(1);
  }
  return panel::handle_message(window, message, wparam, lparam);
}

bool pnl_edit::limit_text(int character) {
  const unsigned char c = static_cast<unsigned char>(character);
  // The second byte of a refused double-byte character arrives as a character of its own and must
  // be dropped with the first.
  if (skip_next_character) {
    skip_next_character = 0;
    return false;
  }
  if (c == '\t') return false;
  if (c == '\r') return input_kind == 7;
  // Backspace passes before the length test, or a full box could not be shortened with it.
  if (c == 8) return true;
  read_back();
  // With a selection the typed character replaces text, so the length is not tested.
  if (selection_length == 0 && buffer_size > 0) {
    if (text_length >= buffer_size - 1) {
      host::message_beep();
      return false;
    }
    // A lead byte needs room for two. With buffer_size 21 and 19 bytes of text one byte is free: a
    // plain character fits, a double-byte one is refused.
    if (text_length >= buffer_size - 2 && is_lead_byte(c)) {
      skip_next_character = 1;
      host::message_beep();
      return false;
    }
  }
  const bool digit = c >= '0' && c <= '9';
  bool ok = true;
  switch (input_kind) {
    case 1:
    case 2:
    case 3:
      // Kinds 1 and 2 take a minus only as the first character, kind 1 also a single point, and
      // kind 3 nothing but digits.
      ok = digit || (c == '-' && text.empty() && input_kind != 3) ||
           (c == '.' && input_kind == 1 && text.find('.') == std::string::npos);
      break;
    case 4:
    case 5:
      if (std::strchr("\\:/\"*?<>|", c)) ok = false;
      else if (c == '.') ok = input_kind == 4 && text.find('.') == std::string::npos;
      break;
    case 6:
      // A colon is accepted only as the second character, as in "C:".
      if (std::strchr("/\"*?<>|", c)) ok = false;
      else if (c == ':') ok = text.size() == 1;
      break;
    // Two digits at most, and a third only if it is a 0 after "10", so the value cannot pass 100:
    // "99" takes no further digit.
    case 8: ok = (digit && text.size() < 2) || (c == '0' && text == "10"); break;
    default: break;
  }
  if (!ok) host::message_beep();
  return ok;
}

intptr_t pnl_edit::normal_processing(Window_Ref w, unsigned message, uintptr_t wparam, intptr_t lparam) {
  int a0 = 0, b0 = 0, a1 = 0, b1 = 0;
  // The selection is compared before and after because moving the caret changes no text and sends
  // no update notice, yet the box must be redrawn. EM_GETSEL only asks for the selection and needs
  // no comparison.
  if (message != platform::EM_GETSEL) platform::get_edit_selection(w, a0, b0);
  intptr_t r = platform::edit_control_proc(w, message, wparam, lparam);
  if (message != platform::EM_GETSEL) {
    platform::get_edit_selection(w, a1, b1);
    if (a0 != a1 || b0 != b1) {
      platform::invalidate_rect(w, nullptr, true);
      panel::set_redraw(1);
      host::update_window(area_window(render_area));
    }
  }
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) {
    if (panel* cur = the_panel_system.get_current_panel()) {
      int mx, my;
      decode_mouse_params(wparam, lparam, &mx, &my, nullptr, nullptr);
      // The control receives the click instead of the game window, so it is passed on to the
      // current panel. Adding x and y turns window positions into panel ones: 5,6 in a box at
      // 100,50 becomes 105,56.
      cur->handle_message(area_window(render_area), message, wparam, make_lparam(mx + x, my + y));
    }
  }
  if (message == platform::WM_PASTE) read_back();
  return r;
}

intptr_t pnl_edit::subclass_proc(Window_Ref w, unsigned message, uintptr_t wparam, intptr_t lparam) {
  // While the box is inactive, clipped away or hidden the control works plainly, with no filter
  // and no calls to the parent.
  if (!(active && clip_non_empty && window_shown())) return platform::edit_control_proc(w, message, wparam, lparam);
  const int alt = host::key_is_down(VK_MENU) ? 1 : 0;
  const int control = host::key_is_down(VK_CONTROL) ? 1 : 0;
  const int shift = host::key_is_down(VK_SHIFT) ? 1 : 0;
  switch (message) {
    case WM_PAINT:
      // Uses the base version on purpose: the override would invalidate the edit window again, and
      // each paint would cause the next.
      panel::set_redraw(1);
      return platform::edit_control_proc(w, message, wparam, lparam);
    case 0x0014:   // erase background: the box paints it
      return 1;
    case WM_KEYDOWN: {
      const int key = int(wparam);
      if (!parent) {
        if (key == VK_ESCAPE) {
          platform::send_message(w, platform::EM_UNDO, 0, 0);
          return 0;
        }
        return normal_processing(w, message, wparam, lparam);
      }
      // The parent sees the key first; a nonzero answer ends the handling, so the box does not act
      // on it.
      if (parent->handle_message(w, message, wparam, lparam)) return 0;
      if (key == VK_TAB) {
        // Raised only around the focus change, so that set_focus leaves the window shown while
        // this handler runs. The hiding it skipped follows below.
        tab_move = 1;
        handle_key_down(VK_TAB, lparam, alt, control, shift);
        tab_move = 0;
        if (!focus && window_shown()) {
          platform::show_window(edit_window, platform::Show::hide);
          hidden = 1;
        }
        return 0;
      }
      if (key == VK_RETURN) {
        action(this, 0, 0, 0);
        return 0;
      }
      if (key == VK_ESCAPE) {
        // The receiver of action can claim Escape by returning nonzero; otherwise the last edit is
        // undone.
        if (!action(this, 1, 0, 0)) platform::send_message(w, platform::EM_UNDO, 0, 0);
        return 0;
      }
      return normal_processing(w, message, wparam, lparam);
    }
    case WM_KEYUP:
      // The press has already been used to move the focus, so the release is swallowed.
      if (int(wparam) == VK_TAB) return 0;
      return normal_processing(w, message, wparam, lparam);
    case WM_CHAR:
      if (!limit_text(int(wparam))) return 0;
      return normal_processing(w, message, wparam, lparam);
    case WM_SYSKEYDOWN:
      if (host::game_window()) {
        // System keys belong to the game window: it gets the focus and a posted copy of the
        // message, and the control does not see the key.
        platform::set_focus(host::game_window());
        platform::post_message(host::game_window(), message, wparam, lparam);
      }
      return 0;
    case WM_MOUSEMOVE: {
      if (parent) {
        int mx, my, c, s;
        decode_mouse_params(wparam, lparam, &mx, &my, &c, &s);
        // The parent would get no mouse moves while the pointer is over the child window, so they
        // are passed on in panel positions.
        parent->handle_mouse_move(x + mx, y + my, c, s);
      }
      return normal_processing(w, message, wparam, lparam);
    }
    default: return normal_processing(w, message, wparam, lparam);
  }
}
