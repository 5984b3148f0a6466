// The message box and the list choice dialog.
#include "ui/message_dialog.h"

#include <cstring>
#include <string>

#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {

// Captions of the five button sets: OK; OK, Cancel; Yes, No; the two-choice pair; Yes, No,
// Cancel.
constexpr int SET_TEXTS[5][3] = {
    {4001, -1, -1}, {4001, 4002, -1}, {4003, 4004, -1}, {4005, 4007, -1}, {4003, 4004, 4002}};

}  // namespace

// The busy state of the application ends while a question waits, so it can be answered.
std::function<void()>& message_dialog_idle_hook() {
  // Built on the first call and handed out by reference, so a hook is installed by assigning to
  // the result. Until then it is empty.
  static std::function<void()> hook;
  return hook;
}

MessageDialog::MessageDialog(const char* n) : dialog_panel(n) {}

// Runs before the base destructor, so the children are gone by the time modality and focus are
// handed back. Pointers left null by a setup that stopped halfway are harmless to delete.
MessageDialog::~MessageDialog() {
  delete text;
  for (pnl_btn*& b : buttons) {
    delete b;
    b = nullptr;
  }
}

// Must agree with the entries of SET_TEXTS that are not -1, since setup uses this count to index
// that table.
int MessageDialog::button_count(int t) {
  if (t < 0 || t > 4) return 0;
  return t == 0 ? 1 : t == 4 ? 3 : 2;
}

// A position past the end of an existing set also gives -1, for example type 1 with index 2.
int MessageDialog::button_text_id(int t, int i) {
  if (t < 0 || t > 4 || i < 0 || i > 2) return -1;
  return SET_TEXTS[t][i];
}

// The spare width is split into count + 1 equal gaps. Two buttons of 100 in a width of 300 leave
// 100 spare and a gap of 33, so they start at 33 and 166, and the rounding remainder widens the
// right margin to 34. Buttons that do not fit get no gap and stand edge to edge from 0.
int MessageDialog::button_x(int dialog_width, int count, int bw, int i) {
  const int spare = dialog_width - count * bw;
  const int gap = spare > 0 ? spare / (count + 1) : 0;
  return gap + i * (bw + gap);
}

int MessageDialog::setup(panel* opener, const char* info_name, int info_id, int w, int h, int t,
                         const char* message, int bw, int bh, int centre, int inherit) {
  // From here on the dialog is modal and holds its parent's focus. The destructor gives both back,
  // so a dialog whose later steps return 0 must still be deleted.
  if (!dialog_panel::setup(opener ? opener->get_render_area() : nullptr, opener, w, h, info_name, info_id, 1))
    return 0;
  // An opener that is not a panel_ez has no text colours to pass on, and the dialog then keeps its
  // own.
  if (inherit && opener) {
    if (auto* ez = dynamic_cast<panel_ez*>(opener)) {
      ui::Rgb c = 0, s = 0;
      ez->get_text_colors(&c, &s);
      set_text_colors(c, s);
      set_text_style(ez->get_text_style());
    }
  }
  type = uint8_t(t);
  // The dialog's own pixels: its design size is its size.
  if (!create_label(this, &text, message ? message : "", 3, 3, w - 3, h - bh - 6, 11, centre, centre, 1))
    return 0;
  // Stops a set that does not exist before SET_TEXTS is indexed with it below.
  if (t < 0 || t > 4) return 0;
  const int n = button_count(t);
  for (int i = 0; i < n; ++i) {
    if (!create_button(this, &buttons[size_t(i)], "", "", button_x(w, n, bw, i), button_y(h, bh), bw, bh, 0, 0, 0))
      return 0;
  }
  for (int i = 0; i < n; ++i) buttons[size_t(i)]->set_text_by_id(0, SET_TEXTS[t][i]);
  // Escape presses the last button, which is the Cancel or No of the sets that have one. A lone OK
  // button gets no hotkey here.
  if (t >= 1) buttons[size_t(n - 1)]->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  // Slots past n are null, so the count passed along must be n and not 3.
  panel* ring[3] = {buttons[0], buttons[1], buttons[2]};
  set_tab_order(ring, n);
  set_focused_child(buttons[0]);
  return 1;
}

int MessageDialog::handle_idle() {
  // Calling an empty std::function throws, hence the test first.
  if (message_dialog_idle_hook()) message_dialog_idle_hook()();
  return panel::handle_idle();
}

// The opener gets the button's position as the action code, so Yes, No, Cancel arrive as 0, 1 and
// 2. Nothing of the dialog is touched after that call, which matters if the opener deletes it in
// its handler. Without a parent the press goes on to panel_ez.
intptr_t MessageDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (parent && code == 1 && from) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] && from == buttons[i]) {
        parent->action(this, int(i), 0, 0);
        return 1;
      }
    }
  }
  return panel_ez::action(from, code, v1, v2);
}

// Lines are appended while the characters this call appended plus the next line stay
// below size - 2. Unlike a bound on this call's characters alone, the buffer's own length
// counts too, so a buffer that already holds text is never overrun.
int MessageDialog::get_text(char* buffer, int size) {
  // The buffer must hold a terminated string on entry, even an empty one, because the text is
  // added behind it. The result is 1 even when lines were left out.
  if (!text || !buffer || size <= 0) return 0;
  size_t used = std::strlen(buffer);
  int appended = 0;
  for (int i = 0; i < text->get_line_count(); ++i) {
    const char* line = text->get_line_text(i);
    const int len = line ? int(std::strlen(line)) : 0;
    // With size 20 and an empty buffer, a first line of 10 characters brings appended to 11. A
    // second line of 7 then makes 18, which is not below 18, and is dropped whole.
    if (appended + len >= size - 2) break;
    // The 2 stands for the newline and the terminator. With 10 characters already in a buffer of
    // 20, a line of 9 would need 21 and is refused here, though the check above lets it through.
    if (used + size_t(len) + 2 > size_t(size)) break;
    std::memcpy(buffer + used, line ? line : "", size_t(len));
    used += size_t(len);
    buffer[used++] = '\n';
    buffer[used] = 0;
    appended += len + 1;
  }
  return 1;
}

// ---- the list choice dialog -----------------------------------------------------------------

ListChoiceDialog::ListChoiceDialog(const char* n) : dialog_panel(n) {}

// selected_text is not freed, as the dialog merely keeps the pointer the list gave it.
ListChoiceDialog::~ListChoiceDialog() {
  delete caption;
  delete list;
  delete scroll_bar;
  delete ok_button;
  delete cancel_button;
}

int ListChoiceDialog::setup(panel* opener, const char* info_name, int info_id, int w, int h, int cx, int cy,
                            int cw, int ch, const char* caption_text, int lx, int ly, int lw, int lh,
                            const char* const* lines, int line_count, int preselected, int ok_x, int cancel_x,
                            int by, int bw, int bh) {
  if (!dialog_panel::setup(opener ? opener->get_render_area() : nullptr, opener, w, h, info_name, info_id, 1))
    return 0;
  // A null or empty caption is no failure: no label is made and the member stays null.
  if (caption_text && *caption_text && !create_label(this, &caption, caption_text, cx, cy, cw, ch, 4, 1, 1, 1))
    return 0;
  if (!create_list(this, &list, lx, ly, lw, lh, 11)) return 0;
  if (!attach_scroll_bar(this, &scroll_bar, list, 20)) return 0;
  if (lines) list->set_text_lines(lines, line_count);
  // Gives get_selected_line a value before the user has chosen anything.
  selected_line = int16_t(preselected);
  list->set_selection(1, preselected, 1);
  if (!create_button_by_id(this, &ok_button, 4001, -1, ok_x, by, bw, bh, 0, 0, 0)) return 0;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, cancel_x, by, bw, bh, 0, 0, 0)) return 0;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  set_focused_child(list);
  return 1;
}

intptr_t ListChoiceDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from && ((from == ok_button && code == 1) || (from == list && code == 3))) {
    // The choice is stored before the parent is called, so its handler can already ask for the
    // line and text.
    selected_line = int16_t(list->get_current_line());
    selected_text = list->get_current_text();
    if (parent) parent->action(this, 1, 0, 0);
    return 1;
  }
  // Cancel leaves selected_line as it was, by default the preselected line, so the parent must go
  // by the code, 2 here against 1 for a choice.
  if (from && from == cancel_button && code == 1) {
    if (parent) parent->action(this, 2, 0, 0);
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}
