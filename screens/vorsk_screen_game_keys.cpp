// The Game Screen's keys: typed codes, the interface hotkeys of group 1, the delete key,
// control groups with their double press, Esc and F1, the frame statistics on Alt+F5, F10
// and Pause, the window's close request with its prompt, the mouse wheel (a scroll entry
// bound to it, else pseudo keys 255 and 254) and the extra buttons as keys 253 to 251.
#include <string>

#include "app/core/kvo_hotkey_table.h"
#include "app/core/vorsk_hotkey_table.h"
#include "app/map_print.h"
#include "screens/print_status_dialog.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/input.h"
#include "platform/window.h"
#include "screens/menu_dialog.h"
#include "screens/tpnl_inv.h"
#include "screens/tpnl_tim.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

using namespace ui;

namespace {

VORSK_Game* app() { return the_vorsk_game(); }

// Answers false when there is no application object, so a caller that goes on to use the object
// tests for it on its own.
bool paused() {
  VORSK_Game* g = app();
  return g && g->is_paused(0);
}

// Masters of the select-next kinds (-1: none).
constexpr int KIND_MASTERS[18] = {109, 79, 45, 84, 49, 101, 104, -1, 82, 103, 68, 209, 87, 584, 562, 323, 317, 319};

}  // namespace

// Steps through the local player's objects of one master. The search begins right after the last
// selected object when that one is already of the kind, otherwise at the head of the list, and
// wraps round by the modulo. With matches at indexes 2, 5 and 9 and the last selection at 5, start
// is 6 and index 9 is taken; the next call starts at 10 and comes round to 2.
void VORSK_Screen_Game::select_next_of_kind(int kind) {
  KVO_Player* p = game_services::local_player();
  // The range test on kind has to stand before the table read, as kind is the index. Kind 7 holds
  // -1 and so does nothing.
  if (paused() || !p || kind < 0 || kind > 17 || KIND_MASTERS[kind] < 0 || !p->objects) return;
  const int master = KIND_MASTERS[kind];
  auto list = p->objects->listed();
  KVO_Static_Object* last = p->last_selected;
  size_t start = 0;
  if (last && last->master && last->master->id == master)
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == last) start = i + 1;
  for (size_t step = 0; step < list.size(); ++step) {
    KVO_Static_Object* o = list[(start + step) % list.size()];
    // The last selected object is passed over too. When it is the only one of its kind the loop
    // runs out, and selection and view stay as they are.
    if (!o || !o->master || o->master->id != master || o == last) continue;
    p->clear_selection();
    p->select_object_and_group(o, 0);
    p->set_view_position(o->x, o->y, 1);
    p->set_view_tile(int16_t(o->x), int16_t(o->y));
    update_selected_object();
    return;
  }
}

// Offers the key to one reader after another: debug panel, typed codes, hotkey table, group
// digits, then Esc, F1 or Alt+F5. The first that takes it returns 1, so a bound hotkey wins over
// the fixed meaning of a digit or of Esc. A result of 0 means nobody here wanted the key. The
// wheel calls this directly with its pseudo keys.
int VORSK_Screen_Game::key_down_action(int key, intptr_t lparam, int alt, int ctrl, int shift) {
  // Behind a modal panel no key may act on the game, so this test comes before everything else.
  if (the_panel_system.get_modal_panel()) return 0;
  VORSK_Game* g = app();
  KVO_Player* p = game_services::local_player();
  const int mode = game_services::game_mode();
  if (debug_panel && debug_panel->get_active() && debug_panel->key_down_action(key, lparam, alt, ctrl, shift))
    return 1;
  // Typed codes: Ctrl, Alt and Shift held together.
  if (ctrl && alt && shift) {
    if (mode == MODE_GAME_OVER) return 1;
    int c = key;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    // A key that cannot be part of a code is still used up, so nothing pressed with all three
    // modifiers reaches the hotkeys or the control groups below.
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 1;
    // The buffer slides: when it is full the oldest character makes room for the new one. The
    // whole buffer is checked after each key, and a hit empties it so that the next key starts a
    // fresh code.
    if (typed_codes.size() >= TYPED_CODE_LIMIT) typed_codes.erase(0, 1);
    typed_codes.push_back(char(c));
    if (g && p && g->check_cheat(p->player_number, typed_codes.c_str())) typed_codes.clear();
    return 1;
  }
  VORSK_Hotkey_Table* keys = g ? g->get_hotkey_table() : nullptr;
  if (keys) {
    // The qualified name calls the base table's own find_key, whatever the derived table declares
    // or overrides under that name.
    const int entry = keys->KVO_Hotkey_Table::find_key(1, key, ctrl != 0, alt != 0, shift != 0);
    // An entry that run_hotkey does not know leaves the key to the tests below.
    if (entry >= 0 && run_hotkey(entry)) return 1;
    // Entry 12 of group 0 counts only while an object is remembered. After a game over the key is
    // still used up, but nothing is deleted.
    if (remembered_object && keys->KVO_Hotkey_Table::find_key(0, key, ctrl != 0, alt != 0, shift != 0) == 12) {
      if (mode != MODE_GAME_OVER) delete_selected_object();
      return 1;
    }
  }
  int digit = -1;
  if (key >= '0' && key <= '9') digit = key - '0';
  else if (key >= platform::VK_NUMPAD0 && key <= platform::VK_NUMPAD9) digit = key - platform::VK_NUMPAD0;
  if (digit >= 0 && p) {
    // Digit 0 selects group 10, the other digits the group of their own number.
    const int group = digit == 0 ? 10 : digit;
    if (paused()) return 1;
    if (ctrl) {
      // Ctrl+0 assigns no group: it takes the selected objects out of theirs. The owner test
      // leaves objects of other players in the selection untouched.
      if (digit == 0) {
        for (KVO_Static_Object* o : p->selection)
          if (o && o->owner == p) o->group_word = 0;
      } else {
        p->assign_selection_group(digit);
      }
      if (map_view) map_view->set_redraw(1);
      update_command_buttons();
      return 1;
    }
    // With Shift the present selection is not cleared before the group is selected.
    if (shift) {
      p->select_group(group);
    } else {
      p->clear_selection();
      p->select_group(group);
    }
    update_selected_object();
    if (map_view) map_view->set_redraw(1);
    const uint32_t now = host::now_ms();
    // Alt centres on the first press, a plain digit on the second within 500 ms. Presses at 1000
    // and 1400 ms are 400 apart and centre the view; at 1000 and 1500 they do not.
    if (alt || (!shift && digit == last_group_digit && now - last_group_time < 500)) center_on_selection();
    // Ctrl has returned above, so only plain presses are remembered. A press with Alt or Shift
    // neither starts nor renews a double press.
    if (!alt && !shift) last_group_digit = digit, last_group_time = now;
    return 1;
  }
  if (!alt) {
    if (key == platform::VK_ESCAPE) {
      show_hint("", 243);
      cancel_command_mode();
      return 1;
    }
    if (key == platform::VK_F1) {
      // With help mode already on, F1 is used up without switching it again.
      if (!help_mode) handle_command_button(21, 0, 0);
      return 1;
    }
    return 0;
  }
  if (key == platform::VK_F5 && g) {
    // Off, then average values, then maximum values, then off again.
    if (!g->show_frame_stats_flag) {
      g->show_frame_stats_flag = 1;
      g->frame_stats_maximum = 0;
    } else if (!g->frame_stats_maximum) {
      g->frame_stats_maximum = 1;
    } else {
      g->show_frame_stats_flag = 0;
      g->frame_stats_maximum = 0;
    }
    const bool on = g->show_frame_stats_flag != 0;
    if (statistics_text) statistics_text->set_active(on);
    // The resource bar and the statistics text take turns: one is active exactly when the other is
    // not.
    if (resources) resources->set_active(!on);
    return 1;
  }
  return 0;
}

// The actions of the group-1 hotkeys; false when the entry has none here.
bool VORSK_Screen_Game::run_hotkey(int entry) {
  KVO_Player* p = game_services::local_player();
  switch (entry) {
    case 20: open_quick_chat_dialog(); return true;
    case 21: change_game_speed(1); return true;
    case 22: change_game_speed(0); return true;
    case 23: case 24: select_next_idle(); return true;
    // The mini-map remembers where the last events and alerts were; each press goes one further back.
    case 25: case 26:
      if (mini_map) mini_map->go_to_alert();
      return true;
    case 27:
      if (p && p->last_selected) p->set_view_position(p->last_selected->x, p->last_selected->y, 1);
      return true;
    case 28: case 29: select_next_of_kind(0); return true;
    case 30: select_next_of_kind(3); return true;
    case 31: scroll_message_history(-1); return true;
    case 32: scroll_message_history(1); return true;
    case 33: set_score_display(score_display ? 0 : 1, score_mode); return true;
    // The present score_mode is handed back in, so switching the lines on or off does not choose
    // another mode.
    case 34: select_next_of_kind(1); return true;
    case 35: select_next_of_kind(12); return true;
    case 36: select_next_of_kind(5); return true;
    case 37: select_next_of_kind(4); return true;
    case 38: select_next_of_kind(2); return true;
    case 39: select_next_of_kind(6); return true;
    case 40: select_next_of_kind(9); return true;
    case 41: select_next_of_kind(10); return true;
    case 42: select_next_of_kind(11); return true;
    case 43: open_tech_tree(); return true;
    case 44: return true;
    // True without any action: the entry uses up its key.
    case 45:
      clock_shown = clock_shown ? 0 : 1;
      if (game_clock) game_clock->set_mode(clock_shown ? 2 : 0, 0);
      update_countdown_lines();
      return true;
    case 46: case 47: select_next_unit(0); return true;
    case 48: handle_command_button(50, 0, 0); return true;
    case 49: select_next_of_kind(8); return true;
    case 50: select_next_of_kind(13); return true;
    case 51: select_next_of_kind(14); return true;
    case 52: set_score_display(1, 2); return true;
    case 53: set_score_display(1, 3); return true;
    case 54: set_score_display(1, 0); return true;
    case 61: toggle_pause(); return true;
    case 62: {
      VORSK_Game* g = app();
      if (!g) return true;
      // Ctrl is read from the keyboard at this moment because run_hotkey is given only the entry,
      // not the modifiers.
      const bool session = g->is_multiplayer() && !host::key_is_down(platform::VK_CONTROL);
      // A game alone is paused before the save screen opens. If opening fails, no screen is left
      // to lift the pause, so it is lifted here, unless auto_paused_state is set.
      if (g->is_single_player() == 1) g->set_pause(1, 1);
      if (!open_save_game_screen(session, g->auto_paused_state != 0) && g->is_single_player() == 1 &&
          !g->auto_paused_state)
        g->set_pause(0, 0);
      return true;
    }
    case 63:
      if (VORSK_Game* g = app()) {
        g->set_stance_colors(g->get_stance_colors() ? 0 : 1);
        if (score_display) set_score_display(1, score_mode);
        set_redraw(2);
      }
      return true;
    case 64:
      if (p) p->restore_previous_view();
      return true;
    case 65:
      if (KVO_Comm_Handler* h = app() ? app()->comm_handler : nullptr)
        if ((h->is_recording() || h->is_replaying()) && world && world->command) world->command->send_recording_marker();
      return true;
    case 66: go_to_gather_point(); return true;
    case 67: case 68: select_next_unit(1); return true;
    case 69: select_next_of_kind(15); return true;
    case 70: select_next_of_kind(16); return true;
    case 71:
      mini_map_no_terrain = !mini_map_no_terrain;
      set_redraw(2);
      return true;
    case 72: select_next_of_kind(17); return true;
    // False lets key_down_action go on with its other readings of the key.
    default: return false;
  }
}

int VORSK_Screen_Game::handle_mouse_wheel(unsigned message, uintptr_t wparam, intptr_t lparam) {
  // The wheel's travel is the signed high word of wparam. A high word of 0xFF88 becomes -120;
  // without the int16_t step it would be 65416 and count as a turn the other way.
  const int delta = int(int16_t(uint16_t(wparam >> 16)));
  if (delta == 0) return panel::handle_mouse_wheel(message, wparam, lparam);
  const bool ctrl = wparam & 0x8, shift = wparam & 0x4;
  VORSK_Game* g = app();
  if (VORSK_Hotkey_Table* keys = g ? g->get_hotkey_table() : nullptr)
    for (int e : {2, 3, 0, 1}) {
      // The index doubles as the argument of scroll_step, and the order 2, 3, 0, 1 decides which
      // entry wins when two are bound to the same turn. Ctrl and Shift must match exactly, so a
      // plain binding does not answer to Ctrl with the wheel.
      const KVO_Hotkey_Entry* h = keys->entry(2, e);
      if (!h || h->ctrl != ctrl || h->shift != shift) continue;
      if ((h->key == 255 && delta > 0) || (h->key == 254 && delta < 0)) {
        if (map_view) map_view->scroll_step(e);
        return 1;
      }
    }
  last_pseudo_key = delta > 0 ? 255 : 254;
  // The wheel goes straight to key_down_action, while the extra buttons go through
  // handle_key_down.
  key_down_action(last_pseudo_key, 0, 0, ctrl, shift);
  return 1;
}

// A mouse button as a key, so the hotkeys can be bound to it; the map view sees it first,
// as it sees keys.
void VORSK_Screen_Game::press_pseudo_key(int key, int ctrl, int shift) {
  last_pseudo_key = key;
  handle_key_down(key, 0, 0, ctrl, shift);
}

int VORSK_Screen_Game::handle_mouse_down(int button, int x, int y, int ctrl, int shift) {
  if (button != 3) return screen_panel::handle_mouse_down(button, x, y, ctrl, shift);
  press_pseudo_key(253, ctrl, shift);
  return 1;
}

int VORSK_Screen_Game::handle_mouse_xbutton(unsigned message, uintptr_t wparam, intptr_t) {
  if (message != platform::WM_XBUTTONDOWN) return 0;
  const unsigned state = unsigned(wparam & 0xFFFF);
  // Bit 0x20 is tested first, so with both bits set key 252 is sent. Both keys go out without
  // modifiers.
  if (state & 0x20) press_pseudo_key(252, 0, 0);
  else if (state & 0x40) press_pseudo_key(251, 0, 0);
  else return 0;
  return 1;
}

intptr_t VORSK_Screen_Game::handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam,
                                           intptr_t lparam) {
  // F10 and Pause count only while the map view has the focus within this screen; otherwise they
  // take the ordinary way to the base class.
  const bool map_focused = has_focus() && map_view && get_focused_child() == map_view;
  // Windows reports F10 as a system key, so it does not come in with the ordinary key-down
  // messages.
  if (message == platform::WM_SYSKEYDOWN && int(wparam) == platform::VK_F10 && map_focused) {
    open_menu_dialog();
    return 1;
  }
  // Acting on the release makes a held key toggle once, since only key-down messages repeat. The
  // message still goes on to the base class afterwards.
  if (message == platform::WM_KEYUP && int(wparam) == platform::VK_PAUSE && map_focused &&
      !host::key_is_down(platform::VK_MENU) && !host::key_is_down(platform::VK_CONTROL) &&
      !host::key_is_down(platform::VK_SHIFT))
    toggle_pause();
  if (message == platform::WM_CLOSE && the_map_print().step != Map_Print::IDLE) {
    // A full-map print is ended first, its file removed, before the close is asked about.
    VORSK_Game* g = app();
    // With the status dialog up its own cancel is used. Without it the pause is lifted and the
    // Game Screen made current here.
    if (auto* dialog = g ? dynamic_cast<FullMapPrintStatusDialog*>(g->print_status) : nullptr) {
      dialog->cancel();
    } else {
      if (g) g->set_pause(0, 0);
      the_panel_system.set_current_panel("Game Screen", 0);
    }
    if (g) g->continue_map_print();
  }
  if (message == platform::WM_CLOSE && !close_prompt_up) {
    // The first close request sets this flag and stops here; one that arrives while it is set
    // passes to the base class. answer_popup relies on that: after a yes it sends WM_CLOSE again
    // with the flag still set, after a no it clears the flag.
    close_prompt_up = 1;
    VORSK_Game* g = app();
    const int mode = game_services::game_mode();
    if (mode >= MODE_PLAYING && mode <= MODE_EDITOR && !(g && platform::is_iconic(g->main_window))) {
      ui::destroy_panel("RestartReplayDlg");
      // A game alone stands still while the question is up; "no" lets it go on.
      if (g && g->is_single_player() == 1) g->set_pause(1, 1);
      popup_yes_no_dialog_by_id(3101, "CloseProgramDialog", 450, 100);
    }
    return 1;
  }
  return screen_panel::handle_message(window, message, wparam, lparam);
}
