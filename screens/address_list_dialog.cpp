// The Address List Dialog and the recent games.
#include "screens/address_list_dialog.h"

#include <cstdio>
#include <string>

#include "app/core/registry_key.h"
#include "app/vorsk_game.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"

namespace {

// Keeps the recent games in numbered registry values and runs the dialog that offers them. The
// constructor reads the slots, lists the used ones under their slot numbers and fills the address
// box; action turns a list line back into its slot's address by that number. Whatever way a join
// is asked for, it takes the text in the box, which join hands to the main menu after closing the
// dialog. The dialog itself only reads the slots: remember and write are left to other code.
std::string value_name(const char* kind, int i) {
  char b[32];
  std::snprintf(b, sizeof b, "RecentGame%s%d", kind, i);
  return b;
}

}  // namespace

void Recent_Games::read(registry_key& registry) {
  for (int i = SLOTS - 1; i >= 0; --i) {
    Slot& s = slots[size_t(i)];
    // The temporary from value_name lives until the end of the full expression, so its c_str()
    // holds for the call. The name is copied into n before the second read, after which the first
    // pointer is only tested for null.
    const char* name = registry.read_string(1, value_name("Name", i).c_str());
    const std::string n = name ? std::string(name).substr(0, MAX_TEXT) : std::string();
    const char* addr = registry.read_string(1, value_name("Addr", i).c_str());
    s.used = name && addr;
    s.name = s.used ? n : std::string();
    s.address = s.used ? std::string(addr).substr(0, MAX_TEXT) : std::string();
  }
}

// Unused slots are skipped, not cleared, so values already stored under their numbers stay as they
// are.
void Recent_Games::write(registry_key& registry) const {
  for (int i = 0; i < SLOTS; ++i) {
    const Slot& s = slots[size_t(i)];
    if (!s.used) continue;
    registry.write_string(1, value_name("Name", i).c_str(), s.name.c_str(), int(s.name.size()));
    registry.write_string(1, value_name("Addr", i).c_str(), s.address.c_str(), int(s.address.size()));
  }
}

void Recent_Games::remember(const std::string& session_name, const std::string& address) {
  // The shift below runs upward from slot 0, so each slot is copied down before it is overwritten.
  // When slot 9 is still unused nothing moves and the new game simply fills it.
  Slot& newest = slots[SLOTS - 1];
  if (newest.used && newest.address != address)
    for (int i = 0; i < SLOTS - 1; ++i)
      if (slots[size_t(i) + 1].used) slots[size_t(i)] = slots[size_t(i) + 1];
  newest.used = true;
  newest.name = session_name.substr(0, MAX_TEXT);
  newest.address = address.substr(0, MAX_TEXT);
}

// Any step that fails ends the constructor early, leaving the later controls null.
AddressListDialog::AddressListDialog(panel* from) : dialog_panel("Address List Dialog"), opener(from) {
  auto* ez = dynamic_cast<panel_ez*>(from);
  if (!setup(from ? from->get_render_area() : nullptr, from, 405, 279, ez ? ez->get_popup_info_name() : "",
             ez ? ez->get_popup_info_id() : -1, 1))
    return;
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  if (!create_label_by_id(this, &title, 9841, 5, 5, 390, 30, 1, 1, 0, 0)) return;
  if (!create_label_by_id(this, &list_caption, 9842, 5, 40, 200, 25, 11, 0, 0, 0)) return;
  if (!create_list(this, &list, 10, 60, 385, 115, 10)) return;
  if (!attach_scroll_bar(this, &scroll_bar, list, 20)) return;
  if (!create_label_by_id(this, &address_caption, 9843, 5, 182, 390, 25, 11, 0, 0, 0)) return;
  if (!create_edit(this, &address, "", 254, 0, 10, 200, 385, 25, 11, 0, 0, 0)) return;
  if (!create_button_by_id(this, &ok_button, 4001, -1, 53, 235, 144, 30, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 207, 235, 144, 30, 0, 0, 0)) return;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  list->clear_lines();
  VORSK_Game* g = the_vorsk_game();
  if (g && g->registry) recent.read(*g->registry);
  // Counting down puts the newest game on the top line. The line id is the slot number, not the
  // line's position, so unused slots can be left out without upsetting the lookup in action.
  for (int i = Recent_Games::SLOTS - 1; i >= 0; --i) {
    const Recent_Games::Slot& s = recent.slots[size_t(i)];
    if (s.used) list->append_line((s.name + " - " + s.address).c_str(), i);
  }
  if (recent.slots[Recent_Games::SLOTS - 1].used) address->set_text(recent.slots[Recent_Games::SLOTS - 1].address.c_str());
  // The last address stands selected: Enter joins it again, and an address typed replaces it.
  address->select_all_on_focus = 1;
  set_focused_child(address);
  panel* ring[] = {address, ok_button, cancel_button};
  set_tab_order(ring, 3);
}

// The dialog deletes its own controls, the scroll bar before the list it is attached to. Controls
// that were never created are null, which delete ignores.
AddressListDialog::~AddressListDialog() {
  delete title;
  delete list_caption;
  delete scroll_bar;
  delete list;
  delete address_caption;
  delete address;
  delete ok_button;
  delete cancel_button;
}

void AddressListDialog::join() {
  // The text and the opener are taken into locals first, because nothing of this object may be
  // relied on once the panel is destroyed. An opener that is not the main menu only sees the
  // dialog close.
  const std::string typed = address->get_text() ? address->get_text() : "";
  auto* menu = dynamic_cast<VORSK_Screen_Main_Menu*>(opener);
  ui::destroy_panel("Address List Dialog");
  if (menu) menu->join_by_address(typed);
}

// The sender is tested for null before each compare, since a control that was never created is
// null too and would match. After join or destroy_panel the function returns at once without
// touching a member.
intptr_t AddressListDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from && from == list && code == 1) {
    // The id is checked against the slot range before it is used as an index, so a negative id
    // leaves the address box as it was.
    const int id = list->get_current_line_id();
    if (id >= 0 && id < Recent_Games::SLOTS && recent.slots[size_t(id)].used)
      address->set_text(recent.slots[size_t(id)].address.c_str());
    return 1;
  }
  if (from && ((from == ok_button && code == 1) || (from == address && code == 0) || (from == list && code == 3))) {
    join();
    return 1;
  }
  if (from && ((from == cancel_button && code == 1) || (from == address && code == 1))) {
    ui::destroy_panel("Address List Dialog");
    return 1;
  }
  return dialog_panel::action(from, code, v1, v2);
}
