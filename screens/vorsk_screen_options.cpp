// The hotkey editor: its controls, the command list by group, key capture from the keyboard
// and the mouse, the restore buttons and the ways back.
#include "screens/vorsk_screen_options.h"

#include <string>

#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "platform/input.h"
#include "platform/window.h"
#include "screens/config_dialog.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"

namespace {

// Edits the game's hotkey table in place through two linked lists, groups on the left and the
// chosen group's actions on the right. An action line carries its group and entry packed into its
// id, which is how a selection finds its way back to the table. Starting an assignment sets
// capturing, and the next usable key, mouse button or wheel step then goes to assign_key. Any
// other action holding that key loses it, and a warning appears. The table is written when the
// player leaves, or by the destructor if he goes another way.
constexpr int REFUSED_SOUND = 3;
// The mouse's own codes when it is assigned as a key.
constexpr int MOUSE_EXTRA_2 = 0xFB, MOUSE_EXTRA_1 = 0xFC, MOUSE_MIDDLE = 0xFD, WHEEL_TOWARDS = 0xFE,
              WHEEL_AWAY = 0xFF;

void play_refused() {
  if (VORSK_Game* g = the_vorsk_game()) g->play_sound(REFUSED_SOUND, 0, 0);
}

}  // namespace

// A failed build leaves error at 1 and possibly only some of the controls; the destructor deletes
// those that were made.
VORSK_Screen_Options::VORSK_Screen_Options() : screen_panel(NAME) {
  if (!build()) error = 1;
}

VORSK_Screen_Options::VORSK_Screen_Options(int m) : screen_panel(NAME), mode(m) {
  if (!build()) error = 1;
}

VORSK_Screen_Options::~VORSK_Screen_Options() {
  // leave sets saved before it writes, so this saves only when the screen goes without passing
  // through leave.
  if (table && !saved) table->save();
  delete title;
  delete quit_box;
  delete group_caption;
  delete groups_bar;
  delete groups;
  delete action_caption;
  delete actions_bar;
  delete actions;
  delete warning;
  for (pnl_btn* b : buttons) delete b;
  delete rollover;
}

// Stops at the first control that can't be made. The table is loaded only after all of them exist,
// and the lists are filled from it last.
bool VORSK_Screen_Options::build() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return false;
  table = g->get_hotkey_table();
  blink_ms = platform::get_caret_blink_time();
  KVO_Draw_Area* area = g->main_render_area();
  if (!area || !table) return false;
  if (mode == 0) {
    if (!setup(area, "scr2p", 50084)) return false;
  } else {
    // Outside mode 0 the editor is a modal 800 by 600 panel centred in the area: in 1024 by 768
    // its corner is at 112, 84.
    const int aw = area->width, ah = area->height;
    if (!panel_ez::setup(area, nullptr, "scr2p", 50084, 0, aw / 2 - 400, ah / 2 - 300, 800, 600)) return false;
    set_z_order(1, 0);
    the_panel_system.set_modal_panel(this);
  }
  set_design_size(get_width(), get_height());
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  if (!create_label_by_id(this, &title, 9300, 45, 8, 710, 30, 1, 1, 0, 0)) return false;
  if (!create_button_by_id(this, &quit_box, 1002, -1, 779, 4, 17, 17, 0, 0, QUIT)) return false;
  if (!create_label_by_id(this, &group_caption, 9301, 95, 72, 205, 23, 0, 0, 0, 0)) return false;
  if (!create_list(this, &groups, 95, 95, 260, 265, 10)) return false;
  if (!attach_scroll_bar(this, &groups_bar, groups, 20)) return false;
  groups->set_help_string_ids(31205, -1);
  if (!create_label_by_id(this, &action_caption, 9300, 386, 72, 200, 23, 0, 0, 0, 0)) return false;
  if (!create_list(this, &actions, 386, 95, 360, 305, 10)) return false;
  if (!attach_scroll_bar(this, &actions_bar, actions, 20)) return false;
  // Sorting means a line's position says nothing about its entry in the table, so actions are
  // identified by line id.
  actions->set_sorted(1);
  actions->set_column2_offset(240);
  actions->set_column2_alignment(2);
  actions->set_help_string_ids(31206, -1);
  if (mode == 0) {
    if (!create_label_by_id(this, &warning, 19733, 150, 45, 500, 32, 0, 1, 0, 0)) return false;
  } else if (!create_label_by_id(this, &warning, 19733, 390, 45, 338, 32, 0, 1, 0, 0)) {
    return false;
  }
  warning->set_text_color(ui::make_rgb(255, 0, 0), 0);
  warning->set_active(0);
  // The four buttons first as plain buttons, then placed and labelled.
  for (int k = 0; k < 4; ++k)
    if (!create_button(this, &buttons[k + 1], "", nullptr, 10, 145 + 45 * k, 200, 40, 0, 0, k + 1)) return false;
  // Each row names its button by value, which is also the index into buttons, so the rows may
  // stand in any order.
  struct Place {
    int value, x, y, w, h, text, help;
  } const places[] = {
      {RESTORE_ALL, 95, 368, 260, 37, 19716, 31203},
      {ASSIGN, 386, 404, 360, 37, 9303, 31201},
      {RESTORE_ONE, 386, 442, 360, 37, 19715, 31200},
      {BACK, 127, mode == 0 ? 542 : 541, mode == 0 ? 191 : 193, 37, mode == 0 ? 19717 : 19718,
       mode == 0 ? 31204 : 31207},
  };
  for (const Place& p : places) {
    pnl_btn* b = buttons[p.value];
    // The position is scaled first and the panel's own origin added after: a scaled x of 95 in a
    // panel starting at 112 lands at 207.
    b->set_rect(scale_x(p.x) + get_x(), scale_y(p.y) + get_y(), scale_x(p.w), scale_y(p.h));
    b->set_text_by_id(0, p.text);
    b->set_help_string_ids(p.help, -1);
  }
  buttons[BACK]->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  const int fonts[4] = {11, 11, 11, 11};
  if (!create_text(this, &rollover, "", 392, 515, 393, 94, fonts, 0, 0, 1, -1, -1)) return false;
  rollover->set_text_style(2);
  set_rollover_text_panel(rollover);

  table->load();
  groups->clear_lines();
  for (int i = 0; i < table->get_group_count(); ++i) {
    std::string name;
    table->get_group_name(i, name);
    // The group's index becomes the line id, which action reads back when the selection changes.
    groups->append_line(name.c_str(), i);
  }
  groups->set_current_line(0);
  fill_actions(0);
  panel* ring[6] = {groups, actions, buttons[ASSIGN], buttons[RESTORE_ONE], buttons[RESTORE_ALL], buttons[BACK]};
  set_tab_order(ring, 6);
  set_focused_child(groups);
  return true;
}

std::string VORSK_Screen_Options::key_text(const VORSK_Hotkey_Table& t, int g, int e) {
  const KVO_Hotkey_Entry* entry = t.entry(g, e);
  if (!entry) return "???";
  int key = entry->key;
  if (entry->ctrl) key &= ~int(HOTKEY_CTRL);
  if (entry->alt) key &= ~int(HOTKEY_ALT);
  if (entry->shift) key &= ~int(HOTKEY_SHIFT);
  if (key == 0 && !entry->ctrl && !entry->alt && !entry->shift) return "???";
  VORSK_Game* game = the_vorsk_game();
  const char* name = game ? game->get_key_name(key, entry->ctrl, entry->alt, entry->shift) : nullptr;
  return name && *name ? name : "???";
}

void VORSK_Screen_Options::fill_actions(int g) {
  if (!actions || !table) return;
  // Clearing the list loses the selection, so the line number is kept and set again if the new
  // list is long enough.
  const int remembered = actions->get_current_line();
  actions->clear_lines();
  for (int e = 0; e < table->get_entry_count(g); ++e) {
    std::string name;
    if (!table->get_entry_text(g, e, name) || name.empty()) continue;
    // Group 2, entry 5 becomes 131077; selected gets them back by dividing by 65536. This holds
    // while a group has fewer than 65536 entries.
    const int id = g * 65536 + e;
    const std::string keys = key_text(*table, g, e);
    const int at = actions->find_line_by_id(id);
    if (at >= 0) actions->replace_line(at, name.c_str(), keys.c_str(), id);
    else actions->append_line2(name.c_str(), keys.c_str(), id);
  }
  if (remembered >= 0 && remembered < actions->get_line_count()) actions->set_current_line(remembered);
}

// Gives -1 for both when no line is selected; callers test the group before touching the table.
void VORSK_Screen_Options::selected(int* g, int* e) const {
  const int id = actions ? actions->get_current_line_id() : -1;
  *g = id >= 0 ? id / 65536 : -1;
  *e = id >= 0 ? id % 65536 : -1;
}

void VORSK_Screen_Options::stop_capture() {
  capturing = 0;
  set_redraw(1);
}

void VORSK_Screen_Options::refuse() {
  play_refused();
  stop_capture();
}

// The clash is looked for before the new key is stored, or the search could find the entry being
// changed.
void VORSK_Screen_Options::assign_key(int key, bool ctrl, bool alt, bool shift) {
  int g = -1, e = -1;
  selected(&g, &e);
  if (g < 0 || !table) return stop_capture();
  // Goes in as the group to search for and is compared afterwards, as the clash may turn out to be
  // in another group.
  int found_group = g;
  // Mind the order: find_key takes alt before ctrl, set_key takes ctrl before alt.
  const int found = table->find_key(found_group, key, alt, ctrl, shift);
  // Giving an action the key it already has is no clash.
  if (found >= 0 && !(found_group == g && found == e)) {
    table->set_key(found_group, found, 0, false, false, false);
    warning->set_active(1);
    play_refused();
  }
  table->set_key(g, e, key, ctrl, alt, shift);
  fill_actions(group);
  stop_capture();
}

void VORSK_Screen_Options::leave() {
  VORSK_Game* g = the_vorsk_game();
  if (g) g->set_wait_cursor();
  // A save that cannot be written keeps the old file, and the player is told where he goes.
  saved = true;
  // A table without a base name is not written, and that doesn't count as a failure.
  const bool save_failed = table && !table->base_name().empty() && !table->save();
  if (mode == 1) {
    // The game screen is looked up before this screen is destroyed. After destroy_panel only
    // locals are used, since the members may be gone.
    panel* game_screen = the_panel_system.find_panel("Game Screen");
    the_panel_system.set_current_panel("Game Screen", 0);
    ui::destroy_panel(NAME);
    if (game_screen) {
      auto* config = new ConfigDialog(game_screen);
      if (config->error) ui::destroy_panel("Config Dialog");
      else if (save_failed) config->popup_ok_dialog_by_id(19735, nullptr, 450, 100, 1);
    }
  } else {
    the_panel_system.set_current_panel("Main Menu", 0);
    ui::destroy_panel(NAME);
    if (auto* menu = dynamic_cast<panel_ez*>(the_panel_system.find_panel("Main Menu")); menu && save_failed)
      menu->popup_ok_dialog_by_id(19735, nullptr, 450, 100, 1);
  }
}

intptr_t VORSK_Screen_Options::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  // A clash warning stays until the next action of any kind.
  if (warning) warning->set_active(0);
  if (from == actions && code == 3) {
    capturing = 1;
    set_redraw(1);
    return panel_ez::action(from, code, v1, v2);
  }
  if (from == groups && code == 2) {
    group = groups->get_current_line_id();
    fill_actions(group);
    return panel_ez::action(from, code, v1, v2);
  }
  // The answer to the restore-all question comes back here, recognised by the name given to the
  // dialog when it was opened. Code 0 restores the defaults; the dialog is destroyed whatever the
  // answer.
  if (from && from->get_name() && std::string(from->get_name()) == "YesNoDialog") {
    if (code == 0 && table) {
      table->set_defaults();
      fill_actions(group);
      set_redraw(2);
    }
    ui::destroy_panel("YesNoDialog");
    return 1;
  }
  auto* b = dynamic_cast<pnl_btn*>(from);
  if (b && code == 1) {
    if (b == quit_box) {
      VORSK_Game* g = the_vorsk_game();
      // Posted, so the window handles the close after this handler has returned.
      if (g && g->main_window) platform::post_message(g->main_window, platform::WM_CLOSE, 0, 0);
      return 1;
    }
    int g = -1, e = -1;
    if (b == buttons[RESTORE_ONE]) {
      selected(&g, &e);
      if (g < 0 || !table) return 1;
      // Copies, not pointers: the entry is overwritten with its default, read, and then put back.
      // The search for a clash thus runs while the entry still holds its old key.
      const KVO_Hotkey_Entry now = *table->entry(g, e);
      table->set_default_key(g, e);
      const KVO_Hotkey_Entry wanted = *table->entry(g, e);
      table->set_key(g, e, now.key, now.ctrl, now.alt, now.shift);
      int found_group = g;
      const int found = table->find_key(found_group, wanted.key, wanted.alt, wanted.ctrl, wanted.shift);
      // A default of 0 means no key, and clearing some other unassigned action for it would raise
      // a false warning.
      if (found >= 0 && !(found_group == g && found == e) && wanted.key != 0) {
        table->set_key(found_group, found, 0, false, false, false);
        warning->set_active(1);
      }
      table->set_key(g, e, wanted.key, wanted.ctrl, wanted.alt, wanted.shift);
      const int line = actions->get_current_line();
      fill_actions(group);
      actions->set_current_line(line);
      set_redraw(1);
      return 1;
    }
    if (b == buttons[BACK]) {
      leave();
      return 1;
    }
    if (b == buttons[ASSIGN]) {
      capturing = 1;
      set_redraw(1);
      return 1;
    }
    // Only asks; the table changes when the dialog's answer arrives.
    if (b == buttons[RESTORE_ALL]) {
      set_redraw(2);
      popup_yes_no_dialog_by_id(19734, "YesNoDialog", 450, 100);
      return 1;
    }
  }
  return panel_ez::action(from, code, v1, v2);
}

int VORSK_Screen_Options::handle_key_down(int key, intptr_t lparam, int alt, int control, int shift) {
  if (!capturing) {
    // Enter starts a capture unless the Back button has the focus, where it keeps its usual
    // effect.
    if (key == ui::VK_RETURN && (!actions || get_focused_child() != buttons[BACK])) {
      capturing = 1;
      set_redraw(1);
      return 1;
    }
    return screen_panel::handle_key_down(key, lparam, alt, control, shift);
  }
  // Escape gives up the capture, so it can't itself be assigned.
  if (key == ui::VK_ESCAPE) {
    refuse();
    return 1;
  }
  // A modifier pressed alone doesn't end the capture, so that Ctrl can be held until the key that
  // goes with it arrives.
  if (key == ui::VK_SHIFT || key == ui::VK_CONTROL || key == ui::VK_MENU)
    return screen_panel::handle_key_down(key, lparam, alt, control, shift);
  VORSK_Game* g = the_vorsk_game();
  const char* name = g ? g->get_key_name(key, 0, 0, 0) : nullptr;
  // Keys without a name, the digits 0 to 9 and F10 are refused, with or without modifiers.
  if (!name || !*name || (key >= '0' && key <= '9') || key == platform::VK_F10) {
    refuse();
    return 1;
  }
  assign_key(key, control != 0, alt != 0, shift != 0);
  return 1;
}

int VORSK_Screen_Options::handle_mouse_down(int button, int x, int y, int control, int shift) {
  if (capturing) {
    // The middle and extra buttons are keys of their own; Alt is never read from the mouse.
    const int code = button == 3 ? MOUSE_MIDDLE : button == 4 ? MOUSE_EXTRA_1 : button == 5 ? MOUSE_EXTRA_2 : 0;
    // Buttons other than 3, 4 and 5 have no code and end the capture. The press then goes on to
    // the controls as usual.
    if (code) assign_key(code, control != 0, false, shift != 0);
    else stop_capture();
  }
  return screen_panel::handle_mouse_down(button, x, y, control, shift);
}

int VORSK_Screen_Options::mouse_wheel_action(unsigned message, uintptr_t wparam, intptr_t lparam) {
  if (capturing) {
    // The wheel step is the signed high word: 0xFF88 is -120, a turn towards the player. Without
    // the 16-bit cast it would read as 65416.
    const int delta = int16_t(uint16_t(wparam >> 16));
    const bool ctrl = (wparam & platform::MK_CONTROL) != 0, shift = (wparam & platform::MK_SHIFT) != 0;
    assign_key(delta < 0 ? WHEEL_TOWARDS : WHEEL_AWAY, ctrl, false, shift);
    return 1;
  }
  return screen_panel::mouse_wheel_action(message, wparam, lparam);
}

int VORSK_Screen_Options::handle_idle() {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  const uint32_t now = ui::host::now_ms();
  if (capturing) {
    // The difference is unsigned, so blinking carries on when the counter wraps.
    if (now - caret_time >= blink_ms) {
      caret_on = !caret_on;
      caret_time = now;
      set_redraw(1);
    }
  } else if (caret_on) {
    // The caret may still be on the screen when a capture ends; one more redraw removes it.
    caret_on = 0;
    set_redraw(1);
  }
  return screen_panel::handle_idle();
}

void VORSK_Screen_Options::draw() {
  screen_panel::draw();
  if (!capturing || !caret_on || !actions || !render_area) return;
  const int line = actions->get_current_line();
  // Leaves out a line scrolled off above and also -1, when no line is selected.
  if (line < actions->get_top_line()) return;
  // Declared outside the inner block so that the text context is closed before the area is locked
  // for drawing.
  ui::Rect r{};
  {
    ui::Text_Context dc(render_area, "VORSK_Screen_Options::draw");
    if (!dc.ok()) return;
    dc.select_font(actions->fonts[0]);
    actions->get_line_rect(dc, line - actions->get_top_line(), line, &r, nullptr, true);
  }
  if (ui::area_lock(render_area, "VORSK_Screen_Options::draw")) {
    // The caret is two pixel rows placed around the right end of the text: with right at 600 it
    // runs from 594 to 607.
    ui::area_draw_hline(render_area, r.right - 6, r.right - 6 + 13, r.bottom, 255);
    ui::area_draw_hline(render_area, r.right - 6, r.right - 6 + 13, r.bottom - 1, 255);
    ui::area_unlock(render_area);
  }
}
