// The Full Map Print Status Dialog.
#include "screens/print_status_dialog.h"

#include "app/vorsk_game.h"
#include "screens/small_dialogs.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"

// Builds the small dialog that reports on a running map print and lets the user stop it. The print
// writes through set_status_line, while the Cancel button reaches cancel by way of action.
// Cancelling only raises a request flag on the map print and then removes the dialog.
FullMapPrintStatusDialog::FullMapPrintStatusDialog(panel* opener) : dialog_panel(NAME) {
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 367, 164, popup_name(opener), popup_id(opener), 1))
    return;
  if (!create_label_by_id(this, &title, 20610, 5, 10, 357, 30, 1, 1, 0, 0)) return;
  if (!create_label(this, &lines[0], "", 35, 56, 270, 22, 11, 1, 0, 0)) return;
  if (!create_label(this, &lines[1], "", 35, 86, 270, 22, 11, 1, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 112, 120, 144, 30, 0, 0, 0)) return;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  set_focused_child(cancel_button);
}

FullMapPrintStatusDialog::~FullMapPrintStatusDialog() {
  // Clears the game's pointer only if it still refers to this dialog, so a newer one stays
  // registered.
  if (VORSK_Game* g = the_vorsk_game(); g && g->print_status == this) g->print_status = nullptr;
  delete cancel_button;
  delete lines[1];
  delete lines[0];
  delete title;
}

void FullMapPrintStatusDialog::set_status_line(int line, const std::string& text) {
  // Ignores lines other than 0 and 1, and labels that a failed set-up never created.
  if (line < 0 || line > 1 || !lines[line]) return;
  lines[line]->set_text(text.c_str());
  lines[line]->set_redraw(1);
}

void FullMapPrintStatusDialog::cancel() {
  // A user's own pause ends too: the print gives the game back running, whatever the kind.
  if (VORSK_Game* g = the_vorsk_game()) g->set_pause(0, 0);
  the_map_print().cancel_requested = 1;
  the_panel_system.set_current_panel("Game Screen", 0);
  // Destroying the dialog comes last, since nothing of it may be used afterwards.
  ui::destroy_panel(NAME);
}

intptr_t FullMapPrintStatusDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from && from == cancel_button && code == 1) {
    cancel();
    return 1;
  }
  return dialog_panel::action(from, code, v1, v2);
}
