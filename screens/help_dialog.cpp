// The Help Dialog.
#include "screens/help_dialog.h"

#include "screens/small_dialogs.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"

// Shows a help text in a popup beside a point of its opener and closes it again. Opening destroys
// any earlier popup, notes the current panel's name and constructs the dialog, which wraps the
// text, derives its height from the lines and only then asks for a position. OK or a press outside
// the box closes it, making the noted panel current again.
HelpDialog::Place HelpDialog::place_for(int x, int y, int ox, int oy, int ow, int oh, int height) {
  Place p{};
  if (x + WIDTH + 15 <= ox + ow) p.x = x + 5 - ox;
  else if (x - WIDTH - 5 < ox + 10) p.x = ow / 2 - WIDTH / 2;
  else p.x = x - WIDTH - 5 - ox;
  // Above the point if it fits, else below, else centred, relative to the opener's top. With
  // height 155 and an opener 600 high at 0, y 300 gives 135, while y 100 gives 110.
  if (y - height - 10 >= oy) p.y = y - height - 10 - oy;
  else if (y + height + 10 <= oy + oh) p.y = y + 10 - oy;
  else p.y = oh / 2 - height / 2;
  // Centring a box larger than its opener gives a negative offset, which is raised to 0.
  if (p.x < 0) p.x = 0;
  if (p.y < 0) p.y = 0;
  return p;
}

HelpDialog::HelpDialog(panel* opener, const char* back_to, const char* text, int, int px, int py)
    : dialog_panel(NAME), return_screen(back_to ? back_to : "") {
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, WIDTH, 400, popup_name(opener), popup_id(opener), 1))
    return;
  if (!create_label(this, &label, text ? text : "", 10, 10, 330, 390, 11, 0, 0, 1)) return;
  // The height follows the wrapped text: its lines and one more, and the OK row.
  int line_height = 0;
  ui::host::get_font(11, nullptr, &line_height);
  // The label must already exist at its final width for this count. A last visible line of 4 at 16
  // pixels gives 96, and a box 151 high.
  const int h = (label->get_last_visible_line() + 2) * (line_height > 0 ? line_height : 16);
  // The edges are inclusive, hence the + 1 below; without an opener the area is exactly the size
  // of the box.
  const ui::Rect o = opener ? opener->rect : ui::Rect{0, 0, WIDTH - 1, h + 54};
  const Place at = place_for(px, py, o.left, o.top, o.right - o.left + 1, o.bottom - o.top + 1, h + 55);
  set_fixed_position(at.x, at.y, WIDTH, h + 55);
  label->set_fixed_position(10, 10, 330, h);
  if (!create_button_by_id(this, &ok_button, 4001, -1, 110, h + 20, 120, 25, 11, 0, 0)) return;
  ok_button->set_fixed_position(110, h + 20, 120, 25);
  ok_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  set_focused_child(ok_button);
}

HelpDialog::~HelpDialog() {
  delete label;
  delete ok_button;
}

void HelpDialog::close() {
  // The name is a member of this dialog, so it is used before the dialog is destroyed.
  if (!return_screen.empty()) the_panel_system.set_current_panel(return_screen.c_str(), 0);
  ui::destroy_panel(NAME);
}

intptr_t HelpDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from == ok_button && code == 1) {
    close();
    return 1;
  }
  return dialog_panel::action(from, code, v1, v2);
}

int HelpDialog::handle_mouse_down(int button, int x, int y, int control, int shift) {
  if (!is_inside(x, y)) {
    ui::Dispatch_Guard guard;
    close();
    return 1;
  }
  return dialog_panel::handle_mouse_down(button, x, y, control, shift);
}

bool open_help_dialog(panel* owner, const char* text, int keyword_id, int x, int y) {
  if (!owner || !text || !*text) return false;
  ui::destroy_panel(HelpDialog::NAME);
  // Read after the old popup is destroyed, so that the new one does not return to it.
  panel* current = the_panel_system.get_current_panel();
  const char* back = current && current->get_name() ? current->get_name() : "";
  auto* d = new HelpDialog(owner, back, text, keyword_id, x, y);
  if (d->error) {
    delete d;
    return false;
  }
  return true;
}
