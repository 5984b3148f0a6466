// The PlayerName and About dialogs.
#include "screens/small_dialogs.h"

#include <cstdio>
#include <cstring>

#include "app/core/kvo_game_info.h"
#include "app/vorsk_game.h"
#include "platform/desktop_open.h"
#include "platform/window.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"

// Implements two modal dialogs, one that creates, renames or removes a player profile and one that
// shows program information. Each constructor builds its controls step by step and returns at the
// first failure; the open functions then check the error flag and delete the dialog if it is set.
// A dialog that opened stays until action() handles a closing event and destroys it by its panel
// name. Profile changes go to the game info object first, and finish() then refreshes the Main
// Menu.
const char* popup_name(panel* opener) {
  auto* ez = dynamic_cast<panel_ez*>(opener);
  return ez ? ez->get_popup_info_name() : "";
}
// dynamic_cast yields null both for a null opener and for a panel that is not a panel_ez, so the
// two cases share the -1 result.
int popup_id(panel* opener) {
  auto* ez = dynamic_cast<panel_ez*>(opener);
  return ez ? ez->get_popup_info_id() : -1;
}

namespace {

// Null when no such panel exists or it has another type; finish() tests for that.
VORSK_Screen_Main_Menu* main_menu() {
  return dynamic_cast<VORSK_Screen_Main_Menu*>(the_panel_system.find_panel("Main Menu"));
}

}  // namespace

// ---- PlayerName Dialog ------------------------------------------------------------------------

PlayerNameDialog::PlayerNameDialog(panel* opener, int title_text, int m, int follow)
    : dialog_panel("PlayerName Dialog"), mode(m), follow_up(follow), title_id(title_text) {
  // Each early return leaves the remaining control pointers null, which the destructor can delete
  // without harm.
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 367, 164, popup_name(opener), popup_id(opener), 1)) return;
  if (!create_label_by_id(this, &title, title_id, 5, 10, 357, 40, 1, 1, 0, 1)) return;
  if (mode == REMOVE) {
    if (!create_label_by_id(this, &label, 20663, 35, 70, 297, 22, 11, 1, 1, 0)) return;
  } else {
    if (!create_label_by_id(this, &label, 20664, 65, 70, 60, 22, 11, 0, 1, 0)) return;
    const char* current = "";
    VORSK_Game* g = the_vorsk_game();
    const KVO_Player_Profile* p = g && g->game_info ? g->game_info->get_profile() : nullptr;
    // Only RENAME starts with the current name; CREATE opens with an empty input.
    if (mode == RENAME && p) current = p->name.c_str();
    int line_height = 0;
    ui::host::get_font(11, nullptr, &line_height);
    // The input is as tall as its font plus 6, so a line height of 14 gives 20. If no height was
    // reported, 22 is used, the same as the label.
    if (!create_edit(this, &edit, current, 15, 0, 125, 70, 160, line_height > 0 ? line_height + 6 : 22, 11, 0, 0, 0))
      return;
  }
  if (!create_button_by_id(this, &ok_button, 4001, -1, 35, 120, 144, 30, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 189, 120, 144, 30, 0, 0, 0)) return;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  // REMOVE has no input, so its tab order holds just the two buttons and the focus starts on OK.
  if (edit) {
    panel* ring[] = {edit, ok_button, cancel_button};
    set_tab_order(ring, 3);
    set_focused_child(edit);
  } else {
    panel* ring[] = {ok_button, cancel_button};
    set_tab_order(ring, 2);
    set_focused_child(ok_button);
  }
}

// The index is stored in every mode, but only REMOVE rewrites the title. It counts within the list
// from get_profile_names(); an index outside that list leaves the title as the constructor set it.
void PlayerNameDialog::set_profile_index(int index) {
  profile_index = index;
  VORSK_Game* g = the_vorsk_game();
  if (mode != REMOVE || !title || !g || !g->game_info) return;
  int current = -1;
  const std::vector<std::string> names = g->game_info->get_profile_names(&current);
  if (index < 0 || index >= int(names.size())) return;
  char question[256] = {};
  copy_string(title_id, question, sizeof question);
  title->set_text(format_text(question, names[size_t(index)].c_str()).c_str());
}

PlayerNameDialog::~PlayerNameDialog() {
  delete title;
  delete label;
  delete edit;
  delete ok_button;
  delete cancel_button;
}

void PlayerNameDialog::finish(bool accepted) {
  VORSK_Screen_Main_Menu* menu = main_menu();
  // Taken into a local because mode and follow_up belong to the dialog, which is destroyed before
  // the page is selected. An accepted CREATE with follow_up 3 opens page 3; a cancelled one gives
  // -1 and stays on the current page.
  const int follow = accepted && mode == CREATE ? follow_up : -1;
  if (menu && (accepted || mode == REMOVE)) menu->fill_profile_list();
  the_panel_system.set_current_panel("Main Menu", 0);
  // Nothing after this call may touch a member, and action() likewise returns right after
  // finish().
  ui::destroy_panel("PlayerName Dialog");
  if (menu && follow != -1) menu->select_page(follow);
}

intptr_t PlayerNameDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = the_vorsk_game();
  KVO_Game_Info* info = g ? g->game_info : nullptr;
  // edit is null in REMOVE mode, so it is tested before the comparison; a null sender would
  // otherwise count as OK or Cancel.
  const bool ok = (from == ok_button && code == 1) || (edit && from == edit && code == 0);
  const bool cancel = (from == cancel_button && code == 1) || (edit && from == edit && code == 1);
  if (ok) {
    if (mode == REMOVE) {
      // With no profile chosen nothing is deleted, but the dialog still closes as accepted.
      if (info && profile_index != -1) {
        info->delete_profile(profile_index);
        g->reset_hotkeys();
        g->apply_profile_settings();
      }
    } else {
      char name[50] = {};
      if (edit) edit->get_text_trimmed(name, sizeof name);
      // An empty name after trimming keeps the dialog open and puts the focus back in the input,
      // so no nameless profile is added.
      if (!name[0]) {
        if (edit) set_focused_child(edit);
        return 1;
      }
      if (info) {
        if (mode == CREATE) {
          info->add_profile(name);
          g->reset_hotkeys();
          g->apply_profile_settings();
        } else {
          // Renaming changes the name alone, so hotkeys and settings are not reloaded as they are
          // after adding or deleting.
          info->rename_profile(name);
        }
      }
    }
    finish(true);
    return 1;
  }
  if (cancel) {
    finish(false);
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// Destroys a dialog of the same name first, so that lookups by name find the new one. The profile
// index is set after construction because it rewrites the title label.
bool open_player_name_dialog(panel_ez* opener, int title_id, int mode, int follow_up, int profile_index) {
  ui::destroy_panel("PlayerName Dialog");
  auto* d = new PlayerNameDialog(opener, title_id, mode, follow_up);
  if (d->error) {
    delete d;
    return false;
  }
  d->set_profile_index(profile_index);
  return true;
}

// ---- About Dialog -------------------------------------------------------------------------------

AboutDialog::AboutDialog(panel* opener) : dialog_panel("About Dialog") {
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 580, 522, popup_name(opener), popup_id(opener), 1)) return;
  const int fonts[4] = {26, 33, 34, 35};
  if (!create_label(this, &frame, "", 10, 10, 560, 450, 4, 0, 0, 0)) return;
  const auto& c = bevel_colours;
  frame->set_bevel(3, c[0], c[1], c[2], c[3], c[4], c[5]);
  // Lies two pixels inside the frame on every side, which leaves the bevel visible.
  if (!create_label(this, &backdrop, "", 12, 12, 556, 446, 4, 0, 0, 0)) return;
  backdrop->set_background(1, 0);
  if (!create_text(this, &heading, "", 10, 25, 560, 50, fonts, 1, 0, 1, -1, -1)) return;
  char text[4096] = {};
  copy_string(9250, text, sizeof text);
  heading->set_tagged_text(text, 0, 0);
  if (!create_text(this, &version, "", 10, 65, 560, 20, fonts, 1, 0, 0, -1, -1)) return;
  {
    char format[512] = {};
    copy_string(9254, format, sizeof format);
    VORSK_Game* g = the_vorsk_game();
    version->set_text(format_text(format, g ? g->get_slot_version_text(0) : "").c_str());
  }
  // The name is tested for null before strcmp, which must not receive a null pointer. Any opener
  // other than the Main Menu gets the second set of logos.
  const bool from_menu = opener && opener->get_name() && std::strcmp(opener->get_name(), "Main Menu") == 0;
  const char* names[2] = {from_menu ? "zplogo1.slp" : "zplogo2.slp", from_menu ? "qvlogo1.slp" : "qvlogo2.slp"};
  const int ids[2] = {from_menu ? 53200 : 53201, from_menu ? 53202 : 53203};
  const int xs[2] = {15, 438};
  for (int i = 0; i < 2; ++i) {
    logo_shapes[i] = ui::shape_load(names[i], ids[i]);
    if (!create_button(this, &logos[i], "", "", xs[i], 14, 127, 92, 0, 0, 0)) return;
    logos[i]->set_draw_type(7);
    // Without its picture the logo button still exists and gets frame -1, so a click on it is
    // still handled.
    logos[i]->set_picture(logo_shapes[i], logo_shapes[i] ? 0 : -1, 0, 0, 1, 1);
  }
  if (!create_text(this, &body, "", 20, 135, 540, 380, fonts, 0, 0, 1, -1, -1)) return;
  copy_string(9247, text, sizeof text);
  body->set_tagged_text(text, 0, 0);
  if (!create_button_by_id(this, &ok_button, 9249, -1, 205, 480, 170, 30, 0, 0, 0)) return;
  ok_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  panel* ring[] = {ok_button};
  set_tab_order(ring, 1);
  set_focused_child(ok_button);
}

AboutDialog::~AboutDialog() {
  for (pnl_txt* t : {frame, backdrop, heading, version, body}) delete t;
  delete logos[0];
  delete logos[1];
  delete ok_button;
  // The buttons were given these shapes as pictures, so the shapes are released after them.
  ui::shape_free(logo_shapes[0]);
  ui::shape_free(logo_shapes[1]);
}

intptr_t AboutDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = the_vorsk_game();
  if (code == 1 && from && (from == logos[0] || from == logos[1])) {
    // The logos' addresses are the program's own texts; they open only as web addresses.
    char address[512] = {};
    copy_string(from == logos[0] ? 1011 : 1012, address, sizeof address);
    if (platform::is_web_address(address)) {
      if (g) g->set_wait_cursor();
      if (g && g->main_window) platform::show_window(g->main_window, platform::Show::minimize);
      platform::open_web_address(address);
    }
    // The click counts as handled even if the text was no web address and nothing was opened.
    return 1;
  }
  if (code == 1 && from == ok_button) {
    // Over a running game the pause ends and the Game Screen becomes current before this dialog is
    // destroyed; set_pause() is called in single player only. Without a Game Screen the dialog is
    // just destroyed.
    if (the_panel_system.find_panel("Game Screen")) {
      if (g && g->is_single_player()) g->set_pause(0, 0);
      the_panel_system.set_current_panel("Game Screen", 0);
      set_active(0);
    }
    ui::destroy_panel("About Dialog");
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// On success the pointer is not kept: the dialog is found again by its name, both here on the next
// opening and when OK closes it.
bool open_about_dialog(panel_ez* opener) {
  ui::destroy_panel("About Dialog");
  auto* d = new AboutDialog(opener);
  if (d->error) {
    delete d;
    return false;
  }
  return true;
}
