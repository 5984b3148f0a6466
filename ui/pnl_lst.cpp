// Lists: selection modes, drag with automatic scrolling, jump by letter, notifications.
#include "ui/pnl_lst.h"

#include <cctype>

#include "ui/render_area.h"

using namespace ui;

// The margins set here fit together: line_margin 1 is what set_bevel gives style 1, and line_at_y
// and the highlight bar both measure with bevel_margin and line_margin, so change them together.
pnl_lst::pnl_lst() {
  kind = PANEL_LIST;
  mouse_actions = 1;
  drag_threshold = 0;
  bevel_style = 1;
  bevel_margin = 1;
  line_margin = 1;
}

// A nonzero get_line_enabled value bars the line, and so does a text that is empty or a single
// space, which makes such lines spacers. The mouse handlers ask this before they select;
// set_selection itself does not, so keys and letters can land on a barred line.
bool pnl_lst::selectable(int line) const {
  if (line < 0 || line >= line_count || get_line_enabled(line) != 0) return false;
  const std::string& t = lines[size_t(line)]->text;
  return !t.empty() && t != " ";
}

int pnl_lst::line_at_y(int py) const {
  const int P = line_margin ? line_pitch + 2 * line_margin - 1 : line_pitch;
  if (P <= 0) return -1;
  return (py - bevel_margin - y - line_margin) / P + top_line;
}

// Modes: 1 goes to the given line, 2 and 3 step down and up, 4 and 5 page down and up, 6 and 7 go
// to the first and last line. The line argument counts in mode 1 alone. The view is scrolled where
// needed, and the parent hears action 1 if the current line really changed.
int pnl_lst::set_selection(int mode, int line, int update_sb) {
  const int before = current_line;
  const int count = line_count;
  int top = top_line, last = last_visible_line;
  int cur = current_line;
  switch (mode) {
    case 1:
      cur = line < 0 ? 0 : line > count - 1 ? count - 1 : line;
      current_line = int16_t(cur);
      if (cur < top) scroll(1, cur, update_sb);
      else if (cur > last) scroll(0, cur - last, update_sb);
      else if (update_sb) update_layout(1);
      break;
    case 2:
      if (cur < top || cur > last) cur = last;
      if (cur < last) {
        current_line = int16_t(cur + 1);
      } else if (cur < count - 1) {
        current_line = int16_t(cur + 1);
        scroll(2, 0, update_sb);
      } else {
        current_line = int16_t(cur);
      }
      break;
    case 3:
      if (cur < top || cur > last) cur = top;
      if (cur > top) {
        current_line = int16_t(cur - 1);
      } else if (cur > 0) {
        current_line = int16_t(cur - 1);
        scroll(3, 0, update_sb);
      } else {
        current_line = int16_t(cur);
      }
      break;
    case 4:
      if (cur < top || cur > last) cur = last;
      // Page down first moves to the bottom of the view and turns the page only when already
      // there. The new line is read from last_visible_line after the scroll, because the local
      // copy holds the old page.
      if (cur == last) {
        scroll(4, 0, update_sb);
        current_line = last_visible_line;
      } else {
        current_line = int16_t(last);
      }
      break;
    case 5:
      if (cur < top || cur > last) cur = top;
      if (cur == top) {
        scroll(5, 0, update_sb);
        current_line = top_line;
      } else {
        current_line = int16_t(top);
      }
      break;
    case 6:
      scroll(6, 0, update_sb);
      current_line = top_line;
      break;
    case 7:
      scroll(7, 0, update_sb);
      current_line = int16_t(count - 1);
      break;
    default: break;
  }
  set_redraw(1);
  // The range test keeps an empty list from reporting a line that does not exist.
  if (current_line != before && parent && current_line >= 0 && current_line < line_count)
    action(this, 1, current_line, 0);
  return current_line;
}

void pnl_lst::set_bevel(int style, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, uint8_t c5, uint8_t c6) {
  // The margin leaves room for the highlight bar's border, which is one, two or three colour pairs
  // deep depending on the style.
  line_margin = (style == 3 || style == 6) ? 2 : (style == 4 || style == 7) ? 3 : 1;
  pnl_txt::set_bevel(style, c1, c2, c3, c4, c5, c6);
  if (bevel_margin == 0) {
    bevel_margin = 1;
    update_layout(1);
  }
}

void pnl_lst::set_focus(int flag) {
  panel::set_focus(flag);
  // Gaining focus reports the current line again, even though it has not changed, so the parent
  // can catch up with this list.
  if (focus && parent && current_line >= 0 && current_line < line_count) action(this, 1, current_line, 0);
}

int pnl_lst::key_down_action(int key, intptr_t, int, int, int) {
  // Return is taken as handled even when there is no valid line to report.
  if (key == VK_RETURN) {
    if (parent && current_line >= 0 && current_line < line_count) action(this, 3, current_line, 0);
    return 1;
  }
  int mode;
  switch (key) {
    case VK_PRIOR: mode = 5; break;
    case VK_NEXT: mode = 4; break;
    case VK_END: mode = 7; break;
    case VK_HOME: mode = 6; break;
    case VK_UP: mode = 3; break;
    case VK_DOWN: mode = 2; break;
    default: return 0;
  }
  const int before = current_line;
  set_selection(mode, 0, 1);
  // set_selection has already sent action 1 by now; this second report, action 2 with a last
  // argument of 2, marks a move made by key.
  if (current_line != before && parent) action(this, 2, current_line, 2);
  return 1;
}

int pnl_lst::char_action(int character, intptr_t) {
  const int c = std::toupper(character & 0xFF);
  auto starts = [&](int i) {
    const std::string& t = lines[size_t(i)]->text;
    return !t.empty() && std::toupper(static_cast<unsigned char>(t[0])) == c;
  };
  int found = -1;
  // The search starts after the current line and then wraps to the top, stopping short of the
  // current line. In Apple, Bear, Avocado with Apple current, "a" goes to Avocado and a second "a"
  // returns to Apple. If no other line matches, the result is 0.
  for (int i = current_line + 1; i < line_count; ++i)
    if (starts(i)) {
      found = i;
      break;
    }
  if (found < 0 && current_line > 0)
    for (int i = 0; i < current_line && i < line_count; ++i)
      if (starts(i)) {
        found = i;
        break;
      }
  if (found < 0) return 0;
  // A jump to a new letter outside the view scrolls straight to the found line. When the current
  // line already starts with that letter, set_selection alone decides how far to scroll.
  if ((found < top_line || found > last_visible_line) && !(current_line >= 0 && current_line < line_count && starts(current_line)))
    scroll(1, found, 1);
  set_selection(1, found, 1);
  if (parent) action(this, 2, current_line, 2);
  return 1;
}

int pnl_lst::mouse_left_down_action(int, int py, int, int) {
  // Capture keeps the drag coming here after the pointer leaves the list, which the automatic
  // scrolling depends on. mouse_left_up_action releases it.
  capture_mouse();
  int line = line_at_y(py);
  if (selectable(line)) set_selection(1, line, 1);
  return 1;
}

int pnl_lst::mouse_left_move_action(int px, int py, int, int) {
  const uint32_t now = host::now_ms();
  if (py < y) {
    scrolling_down = 0;
    if (!scrolling_up) {
      scrolling_up = 1;
      // Setting the time one whole interval back makes the next handle_idle scroll at once. This
      // happens only on entering the zone, so further mouse moves do not upset the pace.
      last_auto_scroll = now - uint32_t(auto_scroll_interval);
    }
  } else if (py >= y + height) {
    scrolling_up = 0;
    if (!scrolling_down) {
      scrolling_down = 1;
      last_auto_scroll = now - uint32_t(auto_scroll_interval);
    }
  } else {
    scrolling_up = scrolling_down = 0;
    int line = line_at_y(py);
    if (selectable(line)) set_selection(1, line, 1);
  }
  track_pointer(px, py);
  update_description();
  return 1;
}

int pnl_lst::mouse_left_up_action(int, int, int, int) {
  release_mouse();
  scrolling_up = scrolling_down = 0;
  // Letting go reports action 2 with a last argument of 1 for the current line, wherever the
  // pointer is by then.
  if (parent && current_line >= 0 && current_line < line_count) action(this, 2, current_line, 1);
  return 1;
}

int pnl_lst::mouse_left_dbl_click_action(int, int py, int, int) {
  int line = line_at_y(py);
  if (!selectable(line)) return 0;
  set_selection(1, line, 1);
  // The current line is compared again because set_selection may have reported to the parent in
  // between.
  if (line == current_line && parent && current_line >= 0 && current_line < line_count)
    action(this, 3, current_line, 0);
  return 1;
}

int pnl_lst::mouse_move_action(int px, int py, int, int) {
  track_pointer(px, py);
  if (!hover_selection || !is_inside(px, py)) return 0;
  int line = line_at_y(py);
  // Hovering selects among the visible lines only; a line beyond them would make set_selection
  // scroll under the pointer.
  if (selectable(line) && line >= top_line && line <= last_visible_line) set_selection(1, line, 1);
  update_description();
  return 1;
}

int pnl_lst::mouse_wheel_action(unsigned, uintptr_t wparam, intptr_t) {
  // The high word of wparam is a signed wheel delta, so 0xFF88 reads as -120. Its sign alone
  // matters: one message gives one scroll step, and the selection is not set here.
  int delta = int16_t((wparam >> 16) & 0xFFFF);
  if (delta < 0) scroll(2, 0, 1);
  else if (delta > 0) scroll(3, 0, 1);
  else return 0;
  return 1;
}

void pnl_lst::track_pointer(int px, int py) {
  const int line = is_inside(px, py) ? line_at_y(py) : -1;
  pointer_line = line >= 0 && line >= top_line && line <= last_visible_line && line < line_count ? line : -1;
}

void pnl_lst::update_description() {
  if (!description_panel) return;
  // The line under the pointer speaks, even one that cannot be chosen; a line without help
  // leaves what is shown.
  const int help = get_line_data(pointer_line >= 0 ? pointer_line : current_line);
  // A help id of zero or less means the line has no help.
  if (help <= 0) return;
  description_panel->set_tagged_text_by_id(help, 0, 0);
  if (!description_panel->get_active()) description_panel->set_active(1);
}

int pnl_lst::handle_idle() {
  panel::handle_idle();
  const uint32_t now = host::now_ms();
  // The unsigned difference stays right when the millisecond clock wraps.
  if ((scrolling_up || scrolling_down) && now - last_auto_scroll >= uint32_t(auto_scroll_interval)) {
    last_auto_scroll = now;
    if (scrolling_up) {
      // The selection is first brought to the edge of the view, because a step from the middle
      // would move inside the view without scrolling. The step that follows then goes one line
      // past the edge, and stays put at the end of the list.
      if (current_line != top_line) set_selection(1, top_line, 1);
      set_selection(3, 0, 1);
    } else {
      if (current_line != last_visible_line) set_selection(1, last_visible_line, 1);
      set_selection(2, 0, 1);
    }
  }
  return 0;
}

void pnl_lst::draw() {
  // Cleared before the early return, so a hidden or clipped panel does not keep asking to be
  // drawn.
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active) return;
  draw_background();
  begin_draw(0);
  {
    // The text context ends with this block, before the frame is drawn and draw_highlight_bar
    // locks the area.
    Text_Context dc(render_area, "pnl_lst::draw");
    if (dc.ok()) {
      dc.set_clip(has_clip_region ? &clip_region : nullptr);
      dc.select_font(fonts[0]);
      const bool lit = focus || pressed;
      for (int line = top_line; line <= last_visible_line && line < line_count; ++line)
        if (line >= 0) draw_line(dc, line - top_line, line, lit && line == current_line);
    }
  }
  draw_frame();
  draw_highlight_bar();
  end_draw();
}

void pnl_lst::draw_highlight_bar() {
  if (!highlight_bar || current_line < top_line || current_line > last_visible_line || current_line < 0) return;
  Rect lr;
  {
    Text_Context dc(render_area, "pnl_lst::draw_highlight_bar");
    if (!dc.ok()) return;
    dc.select_font(fonts[0]);
    // This context only measures the line and is closed again before the area is locked.
    get_line_rect(dc, current_line - top_line, current_line, &lr, nullptr, false);
  }
  // The bar spans the inside of the bevel and grows the line's box by line_margin above and below.
  // With x 10, width 200 and bevel_margin 1 it runs from 11 to 208, both included.
  const Rect r{x + bevel_margin, lr.top - line_margin, x + width - bevel_margin - 1, lr.bottom + line_margin};
  if (!area_lock(render_area, "pnl_lst::draw_highlight_bar")) return;
  const auto& c = bevel_colours;
  switch (bevel_style) {
    case 0:
    case 1: area_draw_rect(render_area, r, 255); break;
    case 2: area_draw_bevel1(render_area, r, c[0], c[5]); break;
    case 3: area_draw_bevel2(render_area, r, c[0], c[1], c[4], c[5]); break;
    case 4: area_draw_bevel3(render_area, r, c[0], c[1], c[2], c[3], c[4], c[5]); break;
    // Styles 5 to 7 are 2 to 4 with the colours in reverse order.
    case 5: area_draw_bevel1(render_area, r, c[5], c[0]); break;
    case 6: area_draw_bevel2(render_area, r, c[5], c[4], c[1], c[0]); break;
    case 7: area_draw_bevel3(render_area, r, c[5], c[4], c[3], c[2], c[1], c[0]); break;
    default: break;
  }
  area_unlock(render_area);
}
