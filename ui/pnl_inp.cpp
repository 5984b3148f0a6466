// Input fields: filters by kind, editing, paste, caret mapping over wrapped lines, blink.
#include "ui/pnl_inp.h"

#include <cstring>

#include "ui/render_area.h"

using namespace ui;

// Edits text that the text panel wraps into lines. The caret is held in two forms, as caret_index
// into `text` and as current_line with caret_column, and the two must agree. Moving keys change
// line and column and then call caret_from_line; edits go through after_edit, which wraps the new
// text and calls line_from_caret. Both conversions add up line lengths and end by scrolling the
// caret into view. Typed characters pass char_action and accepts before insert_char, and
// handle_idle makes the caret blink.
pnl_inp::pnl_inp() {
  kind = PANEL_INPUT;
  mouse_actions = 1;
  bevel_style = 1;
  horizontal_alignment = 5;
  caret_blink_time = host::caret_blink_time();
  caret_shown = 1;
}

int pnl_inp::setup(KVO_Draw_Area* area, panel* parent_panel, int px, int py, int w, int h, Font_Ref font,
                   int avg, int lh, const char* picture, int bg_mode, uint8_t bg_colour, int bevel_type,
                   uint8_t bevel_c, uint8_t caret_c, int max_len, Sound_Ref err, const char* initial,
                   int input_k) {
  // A multi-line field passes 0 as the limit to the base class; the real one is kept in max_length
  // and enforced by insert_char and paste_clipboard.
  if (!setup_one_font(area, parent_panel, px, py, w, h, font, avg, lh, picture, bg_mode, bg_colour, bevel_type,
                      bevel_c, input_k == KIND_MULTI_LINE ? 0 : max_len, nullptr))
    return 0;
  caret_colour = caret_c;
  input_kind = input_k;
  if (focus) {
    caret_shown = 1;
    last_blink_time = host::now_ms();
  }
  error_sound = max_len ? err : nullptr;
  if (input_k == KIND_MULTI_LINE) {
    vertical_alignment = 3;
    horizontal_alignment = 1;
    word_wrap = 1;
  } else {
    vertical_alignment = 0;
    horizontal_alignment = 5;
  }
  // Must be set before set_input_text, which derives its capacity from it.
  max_length = int16_t(max_len);
  set_input_text(initial);
  const int keep_current = current_line;
  const int keep_top = top_line;
  set_text(text.c_str());
  current_line = int16_t(keep_current > line_count - 1 ? line_count - 1 : keep_current);
  scroll(1, keep_top, 1);
  set_redraw(1);
  return 1;
}

void pnl_inp::set_input_text(const char* t) {
  text = t ? t : "";
  // The field holds at most 2 x maximum length bytes, as its two buffers did.
  const size_t capacity = size_t(max_length > 0 ? 2 * max_length : 0);
  if (max_length > 0 && text.size() > capacity) text.resize(capacity);
  text_length = int16_t(text.size());
  caret_index = 0;
  current_line = 0;
  caret_column = 0;
  // A single-line field starts with the caret behind the text, a multi-line one at its beginning.
  if (input_kind != KIND_MULTI_LINE && !text.empty()) {
    caret_index = text_length;
    caret_column = text_length;
  }
  set_text(text.c_str());
  current_line = int16_t(line_count ? 0 : -1);
  if (top_line > line_count - 1) top_line = int16_t(line_count - 1);
  scroll(1, top_line, 1);
  set_redraw(1);
}

void pnl_inp::refuse() {
  if (error_sound) host::play_sound(error_sound);
  else host::message_beep();
}

// Judges the character against the text as it stands, not against the caret: a minus needs an
// empty text, so it cannot be put in front of an existing "5".
bool pnl_inp::accepts(int c) const {
  const bool digit = c >= '0' && c <= '9';
  const text_line* l = line_at(current_line);
  const std::string cur = l ? l->text : std::string();
  switch (input_kind) {
    case KIND_DECIMAL:
      return digit || (c == '-' && text.empty()) || (c == '.' && text.find('.') == std::string::npos);
    case KIND_INTEGER: return digit || (c == '-' && text.empty());
    case KIND_UNSIGNED: return digit;
    case KIND_FILE:
    case KIND_FILE_BASE:
      if (std::strchr("\\:/\"*?<>|", c)) return false;
      if (c == '.') return input_kind == KIND_FILE && text.find('.') == std::string::npos;
      return true;
    case KIND_PATH:
      if (std::strchr("/\"*?<>|", c)) return false;
      // Accepted only while the text is one character long, as when typing "C:".
      if (c == ':') return text.size() == 1;
      return true;
    // At most two digits, with a third only for a 0 after "10", which makes 100 the largest value.
    case KIND_PERCENT: return (digit && cur.size() < 2) || (c == '0' && cur == "10");
    default: return true;
  }
}

// Common end of the edits. The caret is given as an index into the new text, and line and column
// are worked out from it once the text is wrapped again.
void pnl_inp::after_edit(std::string next, int caret) {
  text = std::move(next);
  text_length = int16_t(text.size());
  caret_index = int16_t(caret);
  const int keep_current = current_line;
  const int keep_top = top_line;
  set_text(text.c_str());
  // Wrapping can leave fewer lines, so the saved positions are limited: a top line of 4 becomes 3
  // when only four lines remain.
  current_line = int16_t(keep_current > line_count - 1 ? line_count - 1 : keep_current);
  top_line = int16_t(keep_top > line_count - 1 ? line_count - 1 : keep_top);
  scroll(1, top_line, 1);
  set_redraw(1);
  line_from_caret();
  // Restarting the blink keeps the caret visible while the user types.
  caret_shown = 1;
  last_blink_time = host::now_ms();
}

int pnl_inp::insert_char(int c) {
  // A limit of 0 refuses every character. The 0 returned also ends the repeat loop in char_action.
  if (text_length >= max_length) {
    refuse();
    return 0;
  }
  std::string next = text.substr(0, size_t(caret_index));
  next += char(c);
  next += text.substr(size_t(caret_index));
  after_edit(std::move(next), caret_index + 1);
  return 1;
}

// Deletes the character after the caret and treats "\r\n" as one. In "a\r\nb" a caret at 1 or at 2
// removes both bytes and ends at 1 in "ab".
int pnl_inp::delete_char() {
  if (caret_index >= text_length) return 0;
  size_t at = size_t(caret_index), n = 1;
  int caret = caret_index;
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
    n = 2;
  } else if (text[at] == '\n' && at > 0 && text[at - 1] == '\r') {
    --at;
    n = 2;
    --caret;
  }
  std::string next = text.substr(0, at) + text.substr(at + n);
  after_edit(std::move(next), caret);
  return 1;
}

int pnl_inp::paste_clipboard() {
  std::string clip;
  if (!host::clipboard_text(clip)) return 0;
  if (clip.size() > 4095) clip.resize(4095);
  // A clip that is too long is refused whole, not cut to fit, and the text stays unchanged.
  if (text_length + int(clip.size()) >= max_length) {
    refuse();
    return 0;
  }
  std::string next = text.substr(0, size_t(caret_index)) + clip + text.substr(size_t(caret_index));
  after_edit(std::move(next), caret_index + int(clip.size()));
  return 1;
}

int pnl_inp::line_length(int line) { return int(std::strlen(get_line_text(line))); }

// Scrolls one line at a time until the caret line is visible. The second test in each loop ends it
// at the first or last line, where further scrolling could not help.
void pnl_inp::follow_caret() {
  while (current_line < top_line && top_line > 0) scroll(3, 0, 1);
  while (current_line > last_visible_line && last_visible_line < line_count - 1) scroll(2, 0, 1);
}

void pnl_inp::line_from_caret() {
  current_line = 0;
  caret_column = 0;
  int sum = 0;
  while (current_line < line_count - 1) {
    const int L = line_length(current_line);
    if (caret_index < sum + L) break;
    sum += L;
    ++current_line;
  }
  caret_column = int16_t(caret_index - sum);
  // A caret behind a line break is moved in front of it, first over '\n' and then over '\r', in
  // both index and column.
  if (caret_column > 0 && caret_index > 0 && text[size_t(caret_index - 1)] == '\n') {
    --caret_column;
    --caret_index;
  }
  if (caret_column > 0 && caret_index > 0 && text[size_t(caret_index - 1)] == '\r') {
    --caret_column;
    --caret_index;
  }
  follow_caret();
}

void pnl_inp::caret_from_line() {
  int sum = 0;
  for (int i = 0; i < current_line; ++i) sum += line_length(i);
  caret_index = int16_t(sum + caret_column);
  // Line lengths include the break, so a column at the full length, as End sets it, lies behind
  // the break and is brought back in front of it.
  if (caret_column > 0 && caret_index > 0 && caret_index <= text_length && text[size_t(caret_index - 1)] == '\n') {
    --caret_column;
    --caret_index;
  }
  if (caret_column > 0 && caret_index > 0 && caret_index <= text_length && text[size_t(caret_index - 1)] == '\r') {
    --caret_column;
    --caret_index;
  }
  follow_caret();
}

int pnl_inp::key_down_action(int key, intptr_t, int, int control, int shift) {
  // Shared by the moving keys, which set line and column first; the index must follow before the
  // next edit uses it.
  auto set_caret = [&] {
    caret_from_line();
    set_redraw(1);
  };
  const int last_line = line_count - 1;
  switch (key) {
    case VK_LEFT:
      if (!line_count) return 1;
      if (caret_column > 0) --caret_column;
      else if (current_line > 0) {
        --current_line;
        caret_column = int16_t(line_length(current_line));
      }
      set_caret();
      return 1;
    case VK_RIGHT:
      if (caret_column < line_length(current_line)) ++caret_column;
      else if (current_line < last_line) {
        ++current_line;
        caret_column = 0;
      }
      set_caret();
      return 1;
    case VK_UP:
      if (current_line > 0) {
        --current_line;
        // The column is cut to a shorter line and not remembered: from column 8 onto a line of 3
        // it becomes 3 and stays 3 on the way back.
        if (caret_column > line_length(current_line)) caret_column = int16_t(line_length(current_line));
        set_caret();
      }
      return 1;
    case VK_DOWN:
      if (current_line < last_line) {
        ++current_line;
        if (caret_column > line_length(current_line)) caret_column = int16_t(line_length(current_line));
        set_caret();
      }
      return 1;
    case VK_HOME:
      if (control) {
        if (current_line == 0 && caret_column == 0) return 1;
        current_line = 0;
      } else if (caret_column == 0) {
        return 1;
      }
      caret_column = 0;
      set_caret();
      return 1;
    case VK_END:
      if (control) {
        if (current_line == last_line && caret_column == line_length(last_line)) return 1;
        current_line = int16_t(last_line);
      } else if (caret_column == line_length(current_line)) {
        return 1;
      }
      caret_column = int16_t(line_length(current_line));
      set_caret();
      return 1;
    case VK_PRIOR:
      if (current_line > 0) {
        // The first press goes to the top visible line; only from there does the key scroll.
        if (current_line == top_line) {
          scroll(5, 0, 1);
        }
        current_line = top_line;
        if (caret_column > line_length(current_line)) caret_column = int16_t(line_length(current_line));
        set_caret();
      }
      return 1;
    case VK_NEXT:
      if (current_line < last_line) {
        // Mirrors the key above: to the last visible line first, then scrolling.
        if (current_line == last_visible_line) scroll(4, 0, 1);
        current_line = last_visible_line;
        if (caret_column > line_length(current_line)) caret_column = int16_t(line_length(current_line));
        set_caret();
      }
      return 1;
    case VK_BACK:
      if (caret_index > 0) {
        // Stepping back and deleting forwards lets delete_char handle "\r\n"; at index 0 nothing
        // happens.
        --caret_index;
        delete_char();
      }
      return 1;
    case VK_DELETE: delete_char(); return 1;
    case VK_RETURN:
      if (input_kind == KIND_MULTI_LINE) insert_char('\n');
      else action(this, 0, 0, 0);
      return 1;
    case VK_ESCAPE: action(this, 1, 0, 0); return 1;
    case VK_INSERT:
      if (shift) paste_clipboard();
      return 1;
    case 'V':
      // A plain V is reported as not handled here; its letter is inserted by char_action.
      if (!control) return 0;
      paste_clipboard();
      return 1;
    default: return 0;
  }
}

int pnl_inp::char_action(int c, intptr_t lparam) {
  c &= 0xFF;
  // Control codes are taken without being inserted. Backspace, Enter and Escape have already acted
  // as keys, and Ctrl+V also arrives here, as 22.
  if (c < 27 || c == 27) return 1;
  // The low word of lparam is the repeat count of a held key.
  int repeat = int(lparam & 0xFFFF);
  if (repeat == 0) repeat = 1;
  for (int i = 0; i < repeat; ++i) {
    // Tested again on each repeat because the text has grown; stopping at the first refusal gives
    // one error sound, not one for each repeat.
    if (!accepts(c)) {
      refuse();
      break;
    }
    if (!insert_char(c)) break;
  }
  return 1;
}

void pnl_inp::set_focus(int flag) {
  const int had = focus;
  panel::set_focus(flag);
  // Only a newly gained focus restarts the blink; setting it again leaves the rhythm alone.
  if (focus && !had) {
    caret_shown = 1;
    last_blink_time = host::now_ms();
  }
}

int pnl_inp::handle_idle() {
  const uint32_t now = host::now_ms();
  if (focus && now - last_blink_time >= caret_blink_time) {
    caret_shown = !caret_shown;
    set_redraw(1);
    last_blink_time = now;
  }
  return panel::handle_idle();
}

void pnl_inp::draw() {
  pnl_txt::draw();
  if (!render_area || !clip_non_empty || !active || !focus || !caret_shown) return;
  // The row passed to get_line_rect counts from top_line, so the caret line must be among the
  // visible ones. A current_line of -1 means there are no lines.
  if (current_line < top_line || current_line > last_visible_line || current_line < 0) return;
  begin_draw(0);
  Rect lr;
  int C = 0;
  {
    // The context lives only in this block, so it is released before the area is locked for the
    // caret.
    Text_Context dc(render_area, "pnl_inp::draw");
    if (!dc.ok()) {
      // Needed on this early way out too, to match begin_draw.
      end_draw();
      return;
    }
    dc.select_font(fonts[0]);
    get_line_rect(dc, current_line - top_line, current_line, &lr, &C, false);
  }
  const int cx = lr.left + C;
  if (cx < rect.right && area_lock(render_area, "pnl_inp::draw")) {
    // Two lines side by side make the caret two pixels wide.
    area_draw_vline(render_area, cx, lr.top, lr.bottom, caret_colour);
    area_draw_vline(render_area, cx + 1, lr.top, lr.bottom, caret_colour);
    area_unlock(render_area);
  }
  end_draw();
}
