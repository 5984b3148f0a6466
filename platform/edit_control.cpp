// Edit controls: text, caret, selection, undo and clipboard for a child window.
#include "platform/edit_control.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace platform {
namespace {

// Keeps the text and editing state of the edit controls in one table keyed by window id, and turns
// window messages into changes of that state. Typing, deleting, cutting and pasting go through
// replace_selection, which saves the undo step, edits the text and notifies the parent; arrow keys
// and the mouse go through move_caret. Positions are byte offsets from 0 to the text size, and the
// selection is the range between anchor and caret in either order. Drawing reads the same state
// and also sets the horizontal scroll that mouse hits are measured with.
struct Edit_State {
  std::string text;
  int anchor = 0, caret = 0;     // selection from anchor to caret (bytes)
  std::string undo_text;
  int undo_caret = 0;
  bool can_undo = false;
  // Not owned: nothing here frees it, so it must outlive its use by the control. While null, a
  // byte counts as 8 pixels wide.
  Font* font = nullptr;
  bool multi_line = false;
  int limit = 0;
  int control_id = 1;
  int scroll_x = 0;               // pixels the single line is scrolled left
  bool focused = false;
  // Start of the blink cycle. Edits, caret moves and gaining focus reset it, so the caret shows at
  // once after them.
  Millis caret_time = 0;
};

std::map<std::uint32_t, std::unique_ptr<Edit_State>>& states() {
  static std::map<std::uint32_t, std::unique_ptr<Edit_State>> s;
  return s;
}

// Null for a window that is no edit control, is still being created, or has had its WM_DESTROY.
Edit_State* state_of(Window w) {
  auto it = states().find(w.id);
  return it == states().end() ? nullptr : it->second.get();
}

// The anchor may lie behind the caret: anchor 7 and caret 3 give 3 and 7. Equal ends mean nothing
// is selected.
int sel_min(const Edit_State& s) { return std::min(s.anchor, s.caret); }
int sel_max(const Edit_State& s) { return std::max(s.anchor, s.caret); }

int text_width(const Edit_State& s, std::string_view t) { return s.font ? s.font->text_width(t) : int(t.size()) * 8; }

void notify(Window w, Edit_State& s, std::uint16_t code) {
  Window parent = get_parent(w);
  if (parent) send_message(parent, WM_COMMAND, make_wparam(s.control_id, code), static_cast<Lparam>(w.id));
}

// Holds a single step, so each call overwrites the last one. It has to run before the text is
// altered.
void keep_undo(Edit_State& s) {
  s.undo_text = s.text;
  s.undo_caret = s.caret;
  s.can_undo = true;
}

void changed(Window w, Edit_State& s) {
  s.caret_time = time_ms();
  notify(w, s, EN_UPDATE);
  notify(w, s, EN_CHANGE);
}

// Replaces the selection with `insert`, within the limit; false when nothing fits.
bool replace_selection(Window w, Edit_State& s, const std::string& insert) {
  const int a = sel_min(s), b = sel_max(s);
  std::string piece = insert;
  if (s.limit > 0) {
    // The selected bytes count as free, since they are about to go: limit 10, 9 bytes of text and
    // 3 selected leave room for 4, so "abcdef" is cut to "abcd".
    const int room = s.limit - (int(s.text.size()) - (b - a));
    // A deletion (empty piece) passes even when the text is already over a limit that was lowered
    // later.
    if (room <= 0 && !piece.empty()) return false;
    if (int(piece.size()) > room) piece.resize(size_t(std::max(room, 0)));
  }
  // With nothing to insert or remove, the undo step stays as it was and the parent hears nothing.
  if (piece.empty() && a == b) return false;
  keep_undo(s);
  s.text.replace(size_t(a), size_t(b - a), piece);
  s.anchor = s.caret = a + int(piece.size());
  changed(w, s);
  return true;
}

// In "ab\ncd" position 4 gives 3, the byte after the line break; line_end gives the index of the
// break itself (2 for the first line) or the text size.
int line_start(const Edit_State& s, int pos) {
  while (pos > 0 && s.text[size_t(pos - 1)] != '\n') --pos;
  return pos;
}
int line_end(const Edit_State& s, int pos) {
  while (pos < int(s.text.size()) && s.text[size_t(pos)] != '\n') ++pos;
  return pos;
}

void move_caret(Edit_State& s, int pos, bool extend) {
  // Clamping here lets callers pass caret - 1 or caret + 1 without checking the ends of the text.
  pos = std::clamp(pos, 0, int(s.text.size()));
  s.caret = pos;
  if (!extend) s.anchor = pos;
  s.caret_time = time_ms();
}

// The byte position under x (control coordinates) on the line that starts at `start`.
int position_at(const Edit_State& s, int start, int x) {
  const int end = line_end(s, start);
  int best = start;
  for (int i = start; i <= end; ++i) {
    // Measures the whole prefix from the line start for each candidate. With no font and no
    // scroll, x = 20 passes the widths 0, 8 and 16 and stops at 24, giving start + 2.
    int w = text_width(s, std::string_view(s.text).substr(size_t(start), size_t(i - start))) - s.scroll_x;
    if (w <= x) best = i;
    else break;
  }
  return best;
}

void copy_selection(const Edit_State& s) {
  // An empty selection leaves the clipboard as it is.
  if (sel_min(s) == sel_max(s)) return;
  set_clipboard_text(s.text.substr(size_t(sel_min(s)), size_t(sel_max(s) - sel_min(s))));
}

}  // namespace

Window create_edit_control(const Edit_Control_Desc& desc) {
  Window_Desc wd;
  wd.class_name = "edit";
  wd.style = Window_Style::child;
  wd.rect = desc.rect;
  wd.parent = desc.parent;
  wd.proc = edit_control_proc;
  wd.visible = desc.visible;
  auto st = std::make_unique<Edit_State>();
  st->multi_line = desc.multi_line;
  st->control_id = desc.control_id;
  Window w = create_window(wd);
  if (!w) return w;
  // The key is known only once the window exists, so messages sent during create_window find no
  // state and take the default handling.
  states()[w.id] = std::move(st);
  return w;
}

bool is_edit_control(Window w) { return state_of(w) != nullptr; }

Lresult edit_control_proc(Window w, std::uint32_t message, Wparam wparam, Lparam lparam) {
  Edit_State* sp = state_of(w);
  if (!sp) return def_window_proc(w, message, wparam, lparam);
  Edit_State& s = *sp;
  switch (message) {
    case WM_DESTROY: {
      auto node = states().extract(w.id);   // keeps the state alive until this call returns
      (void)node;
      return 0;
    }
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lparam);
      s.text = t ? t : "";
      if (s.limit > 0 && int(s.text.size()) > s.limit) s.text.resize(size_t(s.limit));
      s.anchor = s.caret = 0;
      s.scroll_x = 0;
      // The saved step belongs to the text just replaced. Setting text sends EN_UPDATE alone,
      // without the EN_CHANGE that edits send.
      s.can_undo = false;
      notify(w, s, EN_UPDATE);
      return 1;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lparam);
      const size_t size = size_t(wparam);
      if (!buf || size == 0) return 0;
      // The size includes the closing zero: "hello" into 4 bytes stores "hel" and returns 3.
      const size_t n = std::min(size - 1, s.text.size());
      std::memcpy(buf, s.text.data(), n);
      buf[n] = 0;
      return Lresult(n);
    }
    case WM_GETTEXTLENGTH: return Lresult(s.text.size());
    case WM_SETFONT: s.font = reinterpret_cast<Font*>(wparam); return 0;
    // Text already in the control is not shortened; the limit applies to later inserts and
    // WM_SETTEXT.
    case EM_LIMITTEXT: s.limit = int(wparam); return 0;
    case EM_GETSEL: {
      const int a = sel_min(s), b = sel_max(s);
      if (wparam) *reinterpret_cast<int*>(wparam) = a;
      if (lparam) *reinterpret_cast<int*>(lparam) = b;
      // Packs 16 bits of each end, so 3 to 7 gives 0x00070003. Positions above 65535 come whole
      // only through the pointers.
      return Lresult((a & 0xFFFF) | ((b & 0xFFFF) << 16));
    }
    case EM_SETSEL: {
      int a = static_cast<int>(static_cast<std::intptr_t>(wparam));
      int b = static_cast<int>(lparam);
      const int n = int(s.text.size());
      // A negative start drops the selection and leaves the caret at its upper end.
      if (a < 0) {
        s.anchor = s.caret = sel_max(s);
        return 0;
      }
      if (b < 0 || b > n) b = n;
      s.anchor = std::min(a, n);
      s.caret = b;
      return 0;
    }
    case EM_UNDO: {
      if (!s.can_undo) return 0;
      // Swapping rather than copying makes a second undo bring the undone edit back.
      std::swap(s.text, s.undo_text);
      std::swap(s.caret, s.undo_caret);
      s.caret = std::min(s.caret, int(s.text.size()));
      s.anchor = s.caret;
      changed(w, s);
      return 1;
    }
    case WM_COPY: copy_selection(s); return 0;
    case WM_CUT:
      copy_selection(s);
      replace_selection(w, s, "");
      return 0;
    case WM_CLEAR: replace_selection(w, s, ""); return 0;
    case WM_PASTE: {
      std::string clip;
      if (!get_clipboard_text(clip)) return 0;
      // Line breaks are dropped for a single line: "ab\r\ncd" is pasted as "abcd".
      if (!s.multi_line) clip.erase(std::remove_if(clip.begin(), clip.end(), [](char c) { return c == '\r' || c == '\n'; }), clip.end());
      replace_selection(w, s, clip);
      return 0;
    }
    case WM_CHAR: {
      const unsigned char c = static_cast<unsigned char>(wparam);
      if (c == 8) {
        // Without a selection, the byte before the caret becomes one and is then deleted. At
        // position 0 the selection stays empty and nothing happens.
        if (sel_min(s) == sel_max(s) && s.caret > 0) s.anchor = s.caret - 1;
        replace_selection(w, s, "");
        return 0;
      }
      if (c == '\r') {
        // A lone '\n' is stored, the character line_start and line_end look for.
        if (s.multi_line) replace_selection(w, s, "\n");
        return 0;
      }
      if (c < 32 && c != '\t') return 0;
      if (c == '\t') return 0;
      replace_selection(w, s, std::string(1, char(c)));
      return 0;
    }
    case WM_KEYDOWN: {
      const bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL);
      const int vk = int(wparam);
      switch (vk) {
        case VK_LEFT:
          // A plain arrow collapses a selection to its edge on that side instead of stepping from
          // the caret.
          if (!shift && sel_min(s) != sel_max(s)) move_caret(s, sel_min(s), false);
          else move_caret(s, s.caret - 1, shift);
          return 0;
        case VK_RIGHT:
          if (!shift && sel_min(s) != sel_max(s)) move_caret(s, sel_max(s), false);
          else move_caret(s, s.caret + 1, shift);
          return 0;
        case VK_HOME: move_caret(s, ctrl ? 0 : line_start(s, s.caret), shift); return 0;
        case VK_END: move_caret(s, ctrl ? int(s.text.size()) : line_end(s, s.caret), shift); return 0;
        case VK_UP:
        case VK_DOWN:
          if (s.multi_line) {
            const int start = line_start(s, s.caret);
            const int column = s.caret - start;
            int target;
            if (vk == VK_UP) {
              if (start == 0) return 0;
              const int prev = line_start(s, start - 1);
              // The column is kept but cut to the line's end. In "abcd\nxy\nefgh" the caret at 11
              // has column 3; the line above starts at 5 and ends at 7, so the target is 7.
              target = std::min(prev + column, start - 1);
            } else {
              const int end = line_end(s, s.caret);
              if (end >= int(s.text.size())) return 0;
              target = std::min(end + 1 + column, line_end(s, end + 1));
            }
            move_caret(s, target, shift);
          }
          return 0;
        case VK_DELETE:
          if (shift) {
            copy_selection(s);
            replace_selection(w, s, "");
            return 0;
          }
          // The anchor goes after the caret here, which replace_selection accepts because it
          // orders the two ends itself.
          if (sel_min(s) == sel_max(s) && s.caret < int(s.text.size())) s.anchor = s.caret + 1;
          replace_selection(w, s, "");
          return 0;
        case VK_INSERT:
          if (shift) edit_control_proc(w, WM_PASTE, 0, 0);
          else if (ctrl) copy_selection(s);
          return 0;
        default: break;
      }
      if (ctrl) {
        switch (vk) {
          case 'A': s.anchor = 0; s.caret = int(s.text.size()); return 0;
          case 'C': copy_selection(s); return 0;
          // Calls this procedure directly, so a replacement procedure does not see the command as
          // a message.
          case 'X': edit_control_proc(w, WM_CUT, 0, 0); return 0;
          case 'V': edit_control_proc(w, WM_PASTE, 0, 0); return 0;
          case 'Z': edit_control_proc(w, EM_UNDO, 0, 0); return 0;
          default: break;
        }
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
      if (message == WM_MOUSEMOVE && !(wparam & MK_LBUTTON)) return 0;
      // Sign-extends the 16-bit halves: dragging left of or above the control gives negative
      // coordinates, 0xFFFF being -1.
      const int mx = static_cast<std::int16_t>(low_word(static_cast<std::uintptr_t>(lparam)));
      const int my = static_cast<std::int16_t>(high_word(static_cast<std::uintptr_t>(lparam)));
      int start = 0;
      if (s.multi_line && s.font) {
        const int lh = std::max(1, s.font->metrics().height);
        // Skips one line per row: height 16 and y = 40 give row 2, the third line. Above the text
        // the first line is used, below it the last.
        for (int row = my / lh; row > 0 && start < int(s.text.size()); --row) {
          const int e = line_end(s, start);
          if (e >= int(s.text.size())) break;
          start = e + 1;
        }
      }
      move_caret(s, position_at(s, start, mx), message == WM_MOUSEMOVE || (wparam & MK_SHIFT));
      if (message == WM_LBUTTONDOWN && get_focus() != w) set_focus(w);
      return 0;
    }
    case WM_SETFOCUS:
      s.focused = true;
      s.caret_time = time_ms();
      return 0;
    case WM_KILLFOCUS: s.focused = false; return 0;
    default: return def_window_proc(w, message, wparam, lparam);
  }
}

std::string get_edit_text(Window w) {
  Edit_State* s = state_of(w);
  return s ? s->text : std::string();
}

void set_edit_text(Window w, const std::string& text) {
  // Goes through the window's procedure, so the limit, the caret reset and EN_UPDATE apply as for
  // any WM_SETTEXT.
  send_message(w, WM_SETTEXT, 0, reinterpret_cast<Lparam>(text.c_str()));
}

void get_edit_selection(Window w, int& start, int& end) {
  // Zeroed first, so both have a value when the window does not answer the message.
  start = end = 0;
  send_message(w, EM_GETSEL, reinterpret_cast<Wparam>(&start), reinterpret_cast<Lparam>(&end));
}

void draw_edit_control(Window w, Device_Context& dc, int ox, int oy, Color_Ref text, Color_Ref background,
                       bool opaque_background) {
  Edit_State* sp = state_of(w);
  if (!sp) return;
  Edit_State& s = *sp;
  const Rect r = get_window_rect(w);
  const int left = ox + r.left, top = oy + r.top;
  const int width = r.right - r.left;
  const int lh = s.font ? std::max(1, s.font->metrics().height) : 12;
  // A shared_ptr without an owner: the dc can drop it without deleting the font, which the control
  // only borrows.
  if (s.font) dc.select_font(std::shared_ptr<Font>(std::shared_ptr<Font>(), s.font));
  if (opaque_background) dc.fill_rect(Display_Rect{left, top, r.right + ox, r.bottom + oy}, Brush{false, background});
  // Keep the caret inside a single line by scrolling it.
  if (!s.multi_line) {
    const int cx = text_width(s, std::string_view(s.text).substr(0, size_t(s.caret)));
    // Scrolls just enough to leave the caret 2 pixels inside the right edge: width 100 and caret
    // at 130 give a scroll of 32 and show it at 98.
    if (cx - s.scroll_x > width - 2) s.scroll_x = cx - (width - 2);
    if (cx - s.scroll_x < 0) s.scroll_x = cx;
  } else {
    s.scroll_x = 0;
  }
  dc.set_bk_mode(BK_TRANSPARENT);
  Region clip(left, top, r.right + ox, r.bottom + oy);
  dc.select_clip_region(&clip);
  const int a = sel_min(s), b = sel_max(s);
  int line_top = top;
  int start = 0;
  for (;;) {
    const int end = line_end(s, start);
    const std::string_view line = std::string_view(s.text).substr(size_t(start), size_t(end - start));
    int x = left - s.scroll_x;
    // Bytes are drawn one by one so that selected ones can get their own background and swapped
    // colours.
    for (int i = start; i < end; ++i) {
      const std::string_view ch = std::string_view(s.text).substr(size_t(i), 1);
      const int cw = text_width(s, ch);
      const bool selected = i >= a && i < b;
      if (selected) {
        dc.fill_rect(Display_Rect{x, line_top, x + cw, line_top + lh}, Brush{false, text});
        dc.set_text_color(background);
      } else {
        dc.set_text_color(text);
      }
      dc.text_out(x, line_top, ch);
      x += cw;
    }
    // The position of a line break counts as the end of the line before it, so the caret falls on
    // one line only.
    const bool caret_here = s.caret >= start && s.caret <= end;
    // Even phases show the caret: with a blink time of 500 it is on for 0 to 499 ms and off for
    // 500 to 999.
    const bool blink_on = ((time_ms() - s.caret_time) / get_caret_blink_time()) % 2 == 0;
    if (caret_here && s.focused && blink_on) {
      const int cx = left - s.scroll_x + text_width(s, line.substr(0, size_t(s.caret - start)));
      dc.fill_rect(Display_Rect{cx, line_top, cx + 1, line_top + lh}, Brush{false, text});
    }
    // Tested after drawing, so empty text and the empty line after a final break still get their
    // caret.
    if (end >= int(s.text.size())) break;
    start = end + 1;
    line_top += lh;
  }
  dc.select_clip_region(nullptr);
  dc.select_font(nullptr);
}

}  // namespace platform
