// What a press of a Game Screen button does: the table of action codes, which turn into the
// local player's commands, a pending command mode that the main map view completes on the
// next map click, a page change of the command area, a dialog or a screen setting; and the
// operations that the buttons and the hotkeys share (placement, cancel, delete, speed,
// score display, research, queueing, stances, centring, the gather point, the walks to the
// next idle worker or unit, the message history).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "media/kvo_tile_sprite_list.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "screens/chat_dialogs.h"
#include "screens/command_area_data.h"
#include "screens/diplomacy_dialog.h"
#include "screens/menu_dialog.h"
#include "screens/objective_dialog.h"
#include "screens/send_message_dialog.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_obj.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_tech_help_screen.h"
#include "ui/panel_host.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

using namespace ui;

namespace {

VORSK_Game* app() { return the_vorsk_game(); }
VORSK_Player* game_player() { return dynamic_cast<VORSK_Player*>(game_services::local_player()); }

// Without an application object the game counts as running, so callers go on to their own null
// checks.
bool paused() {
  VORSK_Game* g = app();
  return g && g->is_paused(0);
}

// Touches the pause in a single player game alone; in any other game a dialog opens over running
// play.
void single_player_pause() {
  VORSK_Game* g = app();
  if (g && g->is_single_player() == 1) g->set_pause(1, 1);
}

// A dialog over the screen that failed to build is deleted and the pause it caused undone.
template <class Dialog>
void open_paused_dialog(VORSK_Screen_Game* screen) {
  // The pause comes before the constructor, so the dialog is built over a halted game.
  single_player_pause();
  if (auto* d = new Dialog(screen); d->error) {
    delete d;
    // The pause is released unless auto_paused_state is set, in which case the game stays paused
    // even though no dialog came up.
    VORSK_Game* g = app();
    if (g && g->is_single_player() == 1 && !g->auto_paused_state) g->set_pause(0, 0);
  }
}

void error_sound() {
  host::play_sound_index(3);
  ++view_game_state().error_sounds;
}

// Ids of zero or below give an empty string without a lookup. The buffer size passed on limits a
// text to 512 bytes.
std::string text_of(int id) {
  char buffer[512] = {};
  if (id > 0) host::copy_string(id, buffer, sizeof buffer);
  return buffer;
}

// The selection filter of the players (level 4, any class, the player's own objects unless
// others are admitted).
std::vector<KVO_Static_Object*> filtered(KVO_Player* p, int unit_class, int master_id, int kind, bool others) {
  // The selection arrives as a bare array and a count; the result is a vector holding its own copy
  // of the pointers, not of the objects. A null player, a failed search and a zero count all give
  // an empty vector, so callers need test nothing but empty().
  KVO_Static_Object** list = nullptr;
  int16_t n = 0;
  if (!p || !p->find_selected_objects(list, n, 4, unit_class, master_id, kind, others, 0, 0) || n <= 0) return {};
  return {list, list + n};
}

// The cast gives null when there is no world, no command object, or one of another type. Callers
// test the result before sending.
VORSK_Command* command_of(KVO_Game_World* w) { return w ? dynamic_cast<VORSK_Command*>(w->command) : nullptr; }

void centre_view(KVO_Player* p, float x, float y) {
  p->set_view_position(x, y, 1);
  p->set_view_tile(int16_t(x), int16_t(y));
}

// An object without a master gets class -1, which matches none of the four classes. military_class
// leaves out these same four, so no object answers both the worker walk and the military walk.
bool worker_test(KVO_Static_Object* o) {
  const int c = o && o->master ? o->master->unit_class : -1;
  return c == 12 || c == 14 || c == 45 || c == 58;
}

bool military_class(int c) {
  return c == 11 || c == 13 || c == 15 || c == 16 || c == 17 || (c >= 32 && c <= 40) || c == 43 || c == 44 ||
         (c >= 46 && c <= 57) || c == 59;
}

bool centre_master(int id) { return id == 68 || id == 319 || id == 323 || id == 562 || id == 584; }

// Upper bound on the container ids one walk remembers; walk_objects drops the oldest id when the
// list is full.
constexpr size_t VISITED_RING = 250;

}  // namespace

// ---- the hint line and the interface mode ---------------------------------------------------

void VORSK_Screen_Game::show_hint(const char* text, uint8_t colour) {
  // Without the notification panel nothing changes, not even message_line. Otherwise the flag is
  // cleared, because a plain hint replaces whatever message line was showing.
  if (!notifications[0]) return;
  message_line = false;
  int w = 0, h = 0;
  Font_Ref f = host::get_font(11, &w, &h);
  notifications[0]->show_message(1, text ? text : "", colour, 0, f, w, h, -1, nullptr, -1);
}

void VORSK_Screen_Game::show_message_line(const char* text, uint8_t colour) {
  show_hint(text, colour);
  // Set after show_hint, which clears the flag; the other order would leave the message marked as
  // a plain hint.
  message_line = true;
}

void VORSK_Screen_Game::show_hint_id(int id, uint8_t colour) { show_hint(text_of(id).c_str(), colour); }

// Shared by the operations that turn a press down: sound first, then the reason in colour 36.
// Prompts for a map click use colour 243 instead.
void VORSK_Screen_Game::refuse(const char* text) {
  error_sound();
  show_hint(text, 36);
}

// The pending command mode. The application sets it and tells this screen; without one the
// views' own state takes it.
void VORSK_Screen_Game::set_mode(int mode, int sub_value) {
  if (VORSK_Game* g = app()) {
    g->set_interface_mode(mode, sub_value);
    return;
  }
  // The old mode is read before it is overwritten, so that the screen hears of real changes alone.
  // A new sub value under the same mode is stored without a notification.
  const int old = view_game_state().interface_mode;
  view_game_state().interface_mode = mode;
  view_game_state().interface_sub_value = sub_value;
  if (old != mode) on_interface_mode_changed(old, mode);
}

// ---- the code table -------------------------------------------------------------------------

int VORSK_Screen_Game::handle_command_button(int code, int value, int alternate) {
  // Returns 1 when the code was taken and 0 when it was refused or is unknown. A 1 does not prove
  // that a command went out: codes such as 17, 18 and 19 call operations that may refuse by
  // themselves and still return 1 here.
  VORSK_Game* g = app();
  KVO_Player* player = game_services::local_player();
  VORSK_Player* gp = game_player();
  KVO_Static_Object* shown_object = remembered_object;
  // Shared by the codes that need a map click: it shows the prompt and sets the pending mode, and
  // sends nothing itself. While paused it leaves both hint and mode as they were.
  auto hint_mode = [&](int text, int mode) {
    if (paused()) return 0;
    show_hint_id(text, 243);
    set_mode(mode, 0);
    return 1;
  };
  switch (code) {
    case 5:
      if (paused() || !player) return 0;
      return player->send_stop_command() ? 1 : 0;
    case 7: return hint_mode(3053, 105);
    // Asks show_build_page again with the argument that fits the open page: state 3 gives 10, 4
    // gives 11 and 2 gives 2, the same arguments that codes 115, 100 and 116 pass. In another page
    // state the press is refused.
    case 12:
      if (page_state == 3) show_build_page(10);
      else if (page_state == 4) show_build_page(11);
      else if (page_state == 2) show_build_page(2);
      else return 0;
      return 1;
    case 13: open_chat_dialog(); return 1;
    case 14:
      if (paused()) return 0;
      open_paused_dialog<DiplomacyDialog>(this);
      // The blinking stops as soon as the button is answered, whether or not the dialog could be
      // built.
      if (diplomacy_blink) set_diplomacy_blink(0);
      return 1;
    case 15: open_menu_dialog(); return 1;
    case 17: start_research(value); return 1;
    // The alternate press turns the count negative. queue_units sends a negative count on without
    // checking the cost.
    case 18: queue_units(value, alternate ? -1 : 1); return 1;
    case 113: queue_units(value, alternate ? -5 : 5); return 1;
    case 19: begin_building_placement(value); return 1;
    case 21:
    // One button carries both codes. A press of 21 switches help on and gives the button code 162,
    // and a press of 162 does the reverse. The button is looked up by the code just pressed, so
    // the lookup has to come before set_state_value changes that code.
    case 162: {
      help_mode = code == 21 ? 1 : 0;
      if (tpnl_btn* b = game_button(code)) {
        b->set_state_value(0, help_mode ? 162 : 21, 0);
        b->set_help_string_ids(help_mode ? 41110 : 41109, -1);
        set_command_button_text(b, 102, help_mode ? 162 : 21, 0, text_of(help_mode ? 40110 : 40109).c_str(), 0);
      }
      reset_rollover();
      return 1;
    }
    // The four stance codes are not in stance order: 33, 34, 22 and 35 stand for stances 0, 1, 2
    // and 3.
    case 22: set_selection_stance(2); return 1;
    case 33: set_selection_stance(0); return 1;
    case 34: set_selection_stance(1); return 1;
    case 35: set_selection_stance(3); return 1;
    case 23: return hint_mode(3045, 100);
    // Code 24 flips the visibility and keeps the mode; codes 40 to 42 keep the visibility and
    // choose mode 0, 2 or 3.
    case 24: set_score_display(score_display ? 0 : 1, score_mode); return 1;
    case 28: return hint_mode(3043, 102);
    case 29: return hint_mode(3044, 101);
    case 31: return hint_mode(3052, 104);
    case 36: return hint_mode(3071, 107);
    case 37: return hint_mode(3072, 106);
    case 38: return hint_mode(3073, 109);
    case 40: set_score_display(score_display, 0); return 1;
    case 41: set_score_display(score_display, 2); return 1;
    case 42: set_score_display(score_display, 3); return 1;
    case 44:
      mini_map_no_terrain = !mini_map_no_terrain;
      set_redraw(2);
      return 1;
    case 49: show_delete_confirmation(); return 1;
    case 50: {
      if (paused()) return 0;
      // Allowed once the game is over, or while the player is still in it with status 0 and has
      // not resigned. A player who is out, or who resigned, has to wait for the end of the game.
      const bool allowed = game_over || (player && player->game_status == 0 && !resigned);
      if (!allowed) return 0;
      return hint_mode(3097, 136);
    }
    case 51: begin_gather_point_mode(); return 1;
    case 77:
    case 78: send_ungarrison_selected(code, value); return 1;
    case 84: send_formation_type(4); return 1;
    case 85: send_formation_type(2); return 1;
    case 86: send_formation_type(7); return 1;
    case 87: send_formation_type(8); return 1;
    case 100: show_build_page(11); return 1;
    case 115: show_build_page(10); return 1;
    case 116: show_build_page(2); return 1;
    case 110: send_group_order_class36(); return 1;
    case 111: {
      if (paused() || !player || !player->last_selected) return 0;
      // Narrows the selection to the player's own objects of class 34; if none is selected the
      // press is refused and no order goes out.
      std::vector<KVO_Static_Object*> units = filtered(player, 34, -1, -1, false);
      VORSK_Command* cmd = command_of(world);
      if (units.empty() || !cmd) return 0;
      return cmd->send_group_order(units.data(), int16_t(units.size()), 2, 0, nullptr, -1.0f, -1.0f, -1) ? 1 : 0;
    }
    case 123: return hint_mode(3092, 113);
    case 127: case 128: case 129: case 131: case 132: case 133: send_market_command(code, 1); return 1;
    case 175: case 176: case 177: case 179: case 180: case 181: send_market_command(code, 5); return 1;
    case 137: cancel_command_mode(); return 1;
    case 149: open_tech_tree(); return 1;
    case 151: {
      VORSK_Command* cmd = command_of(world);
      if (!player || !player->last_selected || !cmd) return 0;
      // The order takes an array of objects, so the address of this local pointer serves as an
      // array of one. The rest of the selection gets no order.
      KVO_Static_Object* one = player->last_selected;
      return cmd->send_group_order(&one, 1, 4, uint8_t(value), nullptr, 0.0f, 0.0f, -1) ? 1 : 0;
    }
    case 152: {
      VORSK_Command* cmd = command_of(world);
      // The flag is hidden at once, without waiting for the command to be carried out. The mode is
      // then cleared even when no building passed the filter.
      if (gather_flag && world && world->tile_sprites) world->tile_sprites->set_sprite_visible(gather_flag, 0);
      std::vector<KVO_Static_Object*> buildings = filtered(player, -1, -1, 2, false);
      if (cmd && !buildings.empty())
        cmd->send_set_producer_value(buildings.data(), int16_t(buildings.size()), -1, -1.0f, -1.0f);
      set_mode(0, 0);
      return 1;
    }
    case 157:
    case 158: {
      if (paused() || !shown_object) return 0;
      VORSK_Command* cmd = command_of(world);
      return cmd && cmd->send_toggle_object(shown_object->id) ? 1 : 0;
    }
    case 159: {
      if (paused() || !player || !player->last_selected) return 0;
      VORSK_Command* cmd = command_of(world);
      return cmd && cmd->send_transform_object(player->last_selected) ? 1 : 0;
    }
    case 161: select_next_idle(); return 1;
    case 163:
      if (paused() || !shown_object || !gp) return 0;
      return gp->send_garrison_toggle() ? 1 : 0;
    case 164:
      if (paused() || !shown_object || !gp) return 0;
      return gp->send_reveal_enemies() ? 1 : 0;
    case 166:
    case 169:
      // The flag is stored before the two refreshes, which rebuild the commands and buttons;
      // reset_rollover follows, since the button under the pointer may have changed.
      if (g) g->advanced_buttons = code == 166 ? 1 : 0;
      apply_extended_commands();
      update_command_buttons();
      reset_rollover();
      return 1;
    case 167:
      // Deletion has to come first. With no mode pending and no build page open,
      // cancel_command_mode clears the selection, and delete_selected_object would then find
      // nothing to delete.
      delete_selected_object();
      cancel_command_mode();
      return 1;
    case 168:
      single_player_pause();
      if (warning_line && warning_line->get_active()) warning_line->set_active(0);
      if (auto* objectives = new ObjectiveDialog(this, 0); objectives->error) delete objectives;
      return 1;
    case 171:
      if (paused() || !shown_object || !gp) return 0;
      return gp->send_eject_all() ? 1 : 0;
    case 173:
    case 174: {
      // The count matters for a purchase alone. An alternate press sends the same refund for both
      // codes.
      const int n = code == 173 ? 1 : 5;
      if (alternate) {
        VORSK_Command* cmd = command_of(world);
        return cmd && player && cmd->send_refund_rebuilds(player->player_number, 1) ? 1 : 0;
      }
      buy_prepaid_rebuilds(n);
      return 1;
    }
    default: return 0;
  }
}

// ---- the helpers of the table ---------------------------------------------------------------

void VORSK_Screen_Game::send_ungarrison_selected(int code, int value) {
  VORSK_Player* p = game_player();
  // The last selected object must have type code 80; otherwise both codes do nothing.
  if (!p || !p->last_selected || !p->last_selected->master || p->last_selected->master->type_code != 80 || paused())
    return;
  // Code 77 also admits objects of other players and passes the button's value on. Code 78 keeps
  // to the player's own objects and sends 0 and -1 in place of 1 and the value.
  std::vector<KVO_Static_Object*> holders = filtered(p, -1, -1, -1, code == 77);
  VORSK_Command* cmd = command_of(world);
  if (!cmd || holders.empty()) return;
  if (code == 77)
    cmd->send_ungarrison(holders.data(), int16_t(holders.size()), -1.0f, -1.0f, 1, value);
  else
    cmd->send_ungarrison(holders.data(), int16_t(holders.size()), -1.0f, -1.0f, 0, -1);
}

void VORSK_Screen_Game::send_formation_type(int type) {
  if (paused()) return;
  KVO_Player* p = game_services::local_player();
  // With no object shown there is nothing to form up, so the press acts as a cancel instead.
  if (!remembered_object || !p) {
    cancel_command_mode();
    return;
  }
  p->send_formation_command(type);
  // Slots 8 to 11 work as a radio group: all are released, then the one for the new type is
  // pressed. Type 2 is slot 8, type 4 slot 9, type 7 slot 10 and type 8 slot 11. All four buttons
  // must exist, as none is tested for null.
  for (int slot = 8; slot <= 11; ++slot) buttons[size_t(slot)]->set_state(0);
  buttons[size_t(type == 4 ? 9 : type == 7 ? 10 : type == 8 ? 11 : 8)]->set_state(1);
}

void VORSK_Screen_Game::send_group_order_class36() {
  KVO_Player* p = game_services::local_player();
  if (paused() || !p || !p->last_selected) return;
  std::vector<KVO_Static_Object*> units = filtered(p, 36, -1, -1, false);
  // If no object of class 36 is selected, objects of master 109 take the order instead, whatever
  // their class.
  if (units.empty()) units = filtered(p, -1, 109, -1, false);
  VORSK_Command* cmd = command_of(world);
  if (cmd && !units.empty()) cmd->send_group_order(units.data(), int16_t(units.size()), 1, 0, nullptr, 0.0f, 0.0f, -1);
}

void VORSK_Screen_Game::send_market_command(int code, int lots) {
  VORSK_Player* p = game_player();
  if (paused() || !p) return;
  const int base = code >= 175 ? code - 48 : code;   // 175-181 are 127-133 with five lots
  const bool sell = base <= 129;
  // Turns the code into an index into RESOURCE. Code 180 becomes base 132, a purchase with k = 1,
  // which is resource 0. Code 130 would give k = -1 and is dropped by the range test below.
  const int k = sell ? base - 127 : base - 131;
  static constexpr int RESOURCE[] = {1, 0, 2};
  if (k < 0 || k > 2) return;
  if (sell) p->send_sell_command(RESOURCE[k], lots);
  else p->send_buy_command(RESOURCE[k], lots);
}

void VORSK_Screen_Game::buy_prepaid_rebuilds(int n) {
  VORSK_Player* p = game_player();
  // Works only while the shown object has master 68.
  if (paused() || !p || !remembered_object || !remembered_object->master || remembered_object->master->id != 68) return;
  const int held = p->get_prepaid_rebuilds();
  if (held >= 40) {
    refuse(text_of(3039).c_str());
    return;
  }
  // Cuts the request to the room left under the limit of 40: with 38 held, a request for 5 becomes
  // 2.
  n = std::min(n, 40 - held);
  if (n > 0) {
    int32_t blocking = -1;
    if (!p->can_afford(50, &blocking, float(n), false, true, true)) {
      int32_t reason = blocking;
      const int asked = n;
      while (n > 1 && !p->can_afford(50, &blocking, float(n), false, true, true)) {
        reason = blocking;
        --n;
      }
      refuse(command_data::cost_refusal(reason).c_str());
      if (n == asked) return;
    }
  }
  if (VORSK_Command* cmd = command_of(world)) cmd->send_buy_rebuilds(p->player_number, n);
}

// One walk of the player's object list from after the start object, cyclic, visiting each
// entry once; containers already answered are skipped until the walk wraps.
static KVO_Static_Object* walk_objects(KVO_Player* p, int start_id, std::vector<int32_t>& visited, bool containers,
                                       bool (*test)(KVO_Static_Object*), int& remembered) {
  // Looks for the next object that passes the test. The result is either that object or the
  // container it sits in, and remembered receives the object's own id, so the next walk can resume
  // from there.
  if (!p || !p->objects) return nullptr;
  std::span<KVO_Static_Object* const> list = p->objects->listed();
  const size_t n = list.size();
  if (n == 0) return nullptr;
  // Used when start_id is not in the list, for instance because the object is gone.
  size_t start = n - 1;   // the walk then begins at entry 0
  for (size_t i = 0; i < n; ++i)
    if (list[i] && list[i]->id == start_id) start = i;
  // Steps run from 1 to n, so the start object is looked at last and is found again if nothing
  // else passes. With five entries and start 3, the order is 4, 0, 1, 2, 3.
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = (start + step) % n;
    if (i == 0) visited.clear();
    KVO_Static_Object* o = list[i];
    if (!o || !test(o)) continue;
    // With containers false, an object inside a container is returned itself and the visited list
    // gets no entries.
    KVO_Static_Object* holder = containers ? o->container : nullptr;
    if (!holder) {
      remembered = o->id;
      return o;
    }
    // Several matching objects may share one container. After the first has answered, the others
    // are passed over, or repeated presses would keep selecting the same container.
    if (std::find(visited.begin(), visited.end(), holder->id) != visited.end()) continue;
    if (visited.size() >= VISITED_RING) visited.erase(visited.begin());
    visited.push_back(holder->id);
    // The object inside is remembered although its container is returned. Once the container is
    // selected, the next walk can still go on from the object's place in the list.
    remembered = o->id;
    return holder;
  }
  return nullptr;
}

// The old selection is cleared first, so the found object replaces it instead of joining it.
static void select_found(KVO_Player* p, KVO_Static_Object* o) {
  p->clear_selection();
  p->select_object_and_group(o, 0);
  centre_view(p, o->x, o->y);
}

void VORSK_Screen_Game::select_next_idle() {
  KVO_Player* p = game_services::local_player();
  if (!p) return;
  KVO_Static_Object* last = p->last_selected;
  // Continues from the selected worker if there is one, so a click on another worker moves the
  // starting point; otherwise from the last one found.
  const int start = last && worker_test(last) ? last->id : next_idle_id;
  KVO_Static_Object* found = nullptr;
  // A paused multiplayer game skips the walk and ends in the error sound. In a paused single
  // player game the walk still works.
  if (!(game_services::multiplayer() && paused()))
    found = walk_objects(p, start, visited_containers[0], true,
                         [](KVO_Static_Object* o) { return worker_test(o) && o->is_idle(); }, next_idle_id);
  if (!found) {
    // After a failed search the next one starts with no containers marked as answered.
    visited_containers[0].clear();
    error_sound();
    return;
  }
  select_found(p, found);
  update_selected_object();
}

void VORSK_Screen_Game::select_next_unit(int test) {
  KVO_Player* p = game_services::local_player();
  if (!p) return;
  KVO_Static_Object* last = p->last_selected;
  KVO_Static_Object* found = nullptr;
  // Test 0 walks the idle military objects and takes containers into account. Any other value
  // walks the centre buildings, idle or not. Each walk keeps its own remembered id and visited
  // list.
  if (test == 0) {
    // The selected object is used as the start if it is in state 2 and of a military class. It
    // need not be idle, unlike the object the walk looks for.
    const bool start_ok = last && last->state == 2 && last->master && military_class(last->master->unit_class);
    found = walk_objects(p, start_ok ? last->id : next_military_id, visited_containers[1], true,
                         [](KVO_Static_Object* o) {
                           return o->state == 2 && o->master && military_class(o->master->unit_class) && o->is_idle();
                         },
                         next_military_id);
  } else {
    const bool start_ok = last && last->master && centre_master(last->master->id);
    found = walk_objects(p, start_ok ? last->id : next_centre_id, visited_containers[2], false,
                         [](KVO_Static_Object* o) { return o->state == 2 && o->master && centre_master(o->master->id); },
                         next_centre_id);
  }
  if (!found) {
    error_sound();
    return;
  }
  select_found(p, found);
  update_selected_object();
}

void VORSK_Screen_Game::go_to_gather_point() {
  KVO_Player* p = game_services::local_player();
  if (paused() || !p || !p->last_selected || !remembered_object) return;
  float x, y, z;
  int32_t target;
  if (!command_data::gather_point(remembered_object, x, y, z, target)) return;
  // A point whose coordinates both cut down to 0 counts as no gather point, so (0.9, 0.4) does not
  // move the view.
  if (int(x) == 0 && int(y) == 0) return;
  centre_view(p, float(int(x)), float(int(y)));
}

void VORSK_Screen_Game::open_tech_tree() { open_tech_tree_screen(this); }

// ---- the shared operations ------------------------------------------------------------------

void VORSK_Screen_Game::begin_building_placement(int master) {
  VORSK_Player* p = game_player();
  if (paused() || !p) return;
  int32_t blocking = -1;
  // The cost is checked before anything is stored, so a refusal leaves the held master, the mode
  // and the page as they were.
  if (!p->can_afford(int16_t(master), &blocking, 1.0f, false, true, true)) {
    refuse(command_data::cost_refusal(blocking).c_str());
    return;
  }
  KVO_Master_Static_Object* m = p->get_master(master);
  if (!m) return;
  view_game_state().held_master = int16_t(master);
  // A building with variants starts as one of them, drawn by the interface's own generator.
  view_game_state().held_variant = has_placement_variants(*m) ? next_placement_variant(*m) : int16_t(0);
  // Class 6 is placed in mode 21, the mode for which cancel_command_mode also ends a drag and
  // clears the marked area. Other buildings use mode 7.
  if (m->unit_class == 6) {
    show_hint_id(3096, 243);
    set_mode(21, 0);
  } else {
    show_hint_id(3095, 243);
    set_mode(7, 0);
  }
  // The build page counts as closed from here. After a first cancel has ended the placement, a
  // second one clears the selection instead of closing a page.
  page_state = 1;
}

void VORSK_Screen_Game::cancel_command_mode() {
  VORSK_Game* g = app();
  // Each call undoes one layer and returns: help mode, then the pending mode, then an open page,
  // then the selection. Help mode comes before the pause test, so it can be left while the game is
  // paused.
  if (help_mode) {
    leave_help_mode();
    return;
  }
  if (paused()) return;
  const int mode = g ? g->interface_mode : view_game_state().interface_mode;
  if (mode != 0) {
    // Mode 21 may have a drag and a marked area on the map; both are removed before the mode is
    // reset.
    if (mode == 21 && map_view) {
      map_view->end_drag();
      map_view->clear_marked_area();
    }
    set_mode(0, 0);
    return;
  }
  if (page_state == 2 || page_state == 3 || page_state == 4 || page_state == 5 || page_state == 17) {
    page_state = 1;
    update_command_buttons();
    return;
  }
  if (KVO_Player* p = game_services::local_player()) {
    p->clear_selection();
    p->reset_selection_marks();
    update_selected_object();
  }
  if (map_view) map_view->set_redraw(1);
}

void VORSK_Screen_Game::delete_selected_object() {
  KVO_Player* p = game_services::local_player();
  VORSK_Command* cmd = command_of(world);
  if (!p || !cmd) return;
  // One call deletes at most one object, the first in the selection that qualifies. Entries that
  // do not qualify are passed over.
  for (size_t i = 0; i < p->selection.size() && p->selection_count > 0; ++i) {
    KVO_Static_Object* o = p->selection[i];
    if (!o || !o->master || !o->owner) continue;
    KVO_Player* owner = o->owner;
    const bool mine = owner == p;
    // Objects of an ally with game status 2 may be deleted too, provided both players count each
    // other as allies. One-sided alliance is not enough.
    const bool lost_ally = owner->game_status == 2 && owner->is_ally(p->player_number) && p->is_ally(owner->player_number);
    const int c = o->master->unit_class;
    // Classes 1, 21 and 28 cannot be deleted this way, whoever owns them. Master 50 can be deleted
    // by its owner but not by an ally.
    if (!(mine || lost_ally) || c == 1 || c == 21 || c == 28) continue;
    if (o->master->id == 50 && !mine) continue;
    cmd->send_delete(o);
    return;
  }
}

namespace {

// A player out of the game, or who resigned, writes no more while the game goes on.
bool chat_refused(VORSK_Screen_Game& screen) {
  KVO_Player* p = game_services::local_player();
  // Once the game is over everyone may write again, and a missing player is not refused. The hint
  // is shown here, so callers just return.
  if (screen.game_over || !p || (p->game_status == 0 && !screen.resigned)) return false;
  screen.show_hint_id(3070, 243);
  return true;
}

}  // namespace

void VORSK_Screen_Game::open_chat_dialog() {
  if (chat_refused(*this)) return;
  open_paused_dialog<SendMessageDialog>(this);
}

void VORSK_Screen_Game::open_quick_chat_dialog() {
  if (chat_refused(*this)) return;
  open_paused_dialog<SendQuickMessageDialog>(this);
}

void VORSK_Screen_Game::change_game_speed(int up) {
  VORSK_Game* g = app();
  if (!g || g->get_speed_locked()) return;
  const uint32_t now = host::now_ms();
  // In multiplayer, requests less than a second apart are dropped. The unsigned subtraction stays
  // correct when the millisecond clock wraps, and speed_changed_once lets the first request
  // through whatever last_speed_change holds.
  if (game_services::multiplayer() && speed_changed_once && now - last_speed_change < 1000) return;
  last_speed_change = now;
  speed_changed_once = 1;
  if (game_services::game_mode() == MODE_GAME_OVER || !world) return;
  const float s = world->game_speed;
  // The speeds form a fixed ladder, and 0 means no further step. Going up leads from 1 to 1.5 and
  // stops at 2; going down leads from 16 through 8, 4, 2 and 1.5 to 1. The exact comparison works
  // because binary floats hold all these values exactly. The world's speed is not changed here, a
  // command asks for it.
  float next = 0;
  if (up) next = s == 1.0f ? 1.5f : s == 1.5f ? 2.0f : 0;
  else next = s == 16.0f ? 8.0f : s == 8.0f ? 4.0f : s == 4.0f ? 2.0f : s == 2.0f ? 1.5f : s == 1.5f ? 1.0f : 0;
  if (next == 0) return;
  if (VORSK_Command* cmd = command_of(world)) cmd->send_game_speed(next);
}

void VORSK_Screen_Game::set_score_display(int on, int mode) {
  // Compared before score_display is overwritten, so the button's texts change on a real switch
  // alone. Both flags are reduced to 0 or 1 first. Switching on gives texts 4117 and 4917,
  // switching off 4116 and 4916.
  if ((on ? 1 : 0) != (score_display ? 1 : 0))
    if (tpnl_btn* b = game_button(24)) {
      b->set_rollover_text_by_id(4116 + (on ? 1 : 0));
      b->set_help_string_ids(4916 + (on ? 1 : 0), -1);
      reset_rollover();
    }
  score_display = on ? 1 : 0;
  score_mode = mode;
  if (mini_map) {
    // The mini map numbers its modes differently: score mode 2 is its mode 1, 3 is its mode 2, and
    // the rest are 0.
    mini_map->set_display_mode(mode == 2 ? 1 : mode == 3 ? 2 : 0);
    mini_map->set_redraw(2);
  }
  for (pnl_msg* line : score_lines)
    if (line) line->set_active(score_display);
  refresh_score_lines();
  set_redraw(2);
}

void VORSK_Screen_Game::open_menu_dialog() {
  VORSK_Game* g = app();
  // In the stopped mode the waiting commands are carried out before the menu opens.
  if (game_services::game_mode() == MODE_STOPPED)
    if (KVO_Command* cmd = world ? world->command : nullptr) cmd->do_commands();
  single_player_pause();
  auto* dialog = new MenuDialog(this);
  if (dialog->error) {
    delete dialog;
    if (g && g->is_single_player() == 1) g->set_pause(0, 0);
  }
}

void VORSK_Screen_Game::toggle_pause() {
  VORSK_Game* g = app();
  if (!g) return;
  const uint32_t now = host::now_ms();
  const bool alone = g->is_single_player() == 1;
  // The limit of one change per second applies when the game is not single player; a lone player
  // may toggle as fast as they like.
  if (!alone && pause_toggled_once && now - last_pause_toggle < 1000) return;
  last_pause_toggle = now;
  pause_toggled_once = 1;
  if (game_services::game_mode() == MODE_GAME_OVER) return;
  View_Game_State& v = view_game_state();
  // A press during a scroll hold does not release the game: the hold flags are cleared and a
  // regular pause takes over, with its message. The next press then reaches the normal toggle.
  if (!g->is_multiplayer() && map_view && map_view->paused_by_scrolling) {
    // The hold of a scrolling view becomes an ordinary pause.
    map_view->paused_by_scrolling = 0;
    v.scroll_paused = false;
    g->set_pause(1, 0);
    show_pause_message();
    return;
  }
  g->toggle_pause();
  if (replay_controls) replay_controls->show_speed();
}

void VORSK_Screen_Game::start_research(int research) {
  VORSK_Player* p = game_player();
  if (paused() || !p) return;
  // Research 3 is turned down with a hint alone, without the error sound and before any cost
  // check.
  if (research == 3) {
    show_hint_id(2501, 36);
    return;
  }
  int32_t blocking = -1;
  if (!p->can_afford_research(research, &blocking, true, true)) {
    refuse(command_data::cost_refusal(blocking).c_str());
    return;
  }
  KVO_Static_Object* o = remembered_object;
  VORSK_Command* cmd = command_of(world);
  // The command needs a shown object of type code 80 to research at; without one the press ends
  // silently, although the cost was accepted.
  if (o && o->master && o->master->type_code == 80 && cmd) cmd->send_research_at(o, int16_t(research));
}

void VORSK_Screen_Game::queue_units(int master, int count) {
  VORSK_Player* p = game_player();
  KVO_Static_Object* o = remembered_object;
  if (paused() || !p || !o || !o->master || o->master->type_code != 80) return;
  const int queued = command_data::production_queue_count(o);
  if (queued > 14) {
    refuse(text_of(3088).c_str());
    return;
  }
  if (count > 0) {
    // The queue holds at most 15: with 12 queued, a request for 5 is cut to 3.
    count = std::min(count, 15 - queued);
    int32_t blocking = -1, reason = -1;
    if (!p->can_afford(int16_t(master), &blocking, float(count), false, true, true)) {
      reason = blocking;
      // Looks for the largest count the player can pay for, and keeps the reason why the next
      // larger one failed. If 5 were asked and 3 fit, 4 fails and sets the reason, then 3 passes
      // and ends the loop.
      while (count > 1) {
        --count;
        if (p->can_afford(int16_t(master), &blocking, float(count), false, true, true)) break;
        reason = blocking;
      }
      // Needed because the loop also ends at a count of 1 that failed. The refusal is shown in
      // both cases, but a reduced count that fits is still queued.
      const bool fits = p->can_afford(int16_t(master), nullptr, float(count), false, true, true);
      // Population refusals have their own sound.
      if (reason == 4 || reason == 32) {
        host::play_sound_index(36);
        show_hint(command_data::cost_refusal(reason).c_str(), 36);
      } else {
        refuse(command_data::cost_refusal(reason).c_str());
      }
      if (!fits) return;
    }
  }
  view_game_state().held_master = int16_t(master);
  view_game_state().held_variant = 0;
  if (VORSK_Command* cmd = command_of(world)) cmd->send_change_queue(o, int16_t(master), int16_t(count));
}

void VORSK_Screen_Game::set_selection_stance(int stance) {
  KVO_Player* p = game_services::local_player();
  if (paused() || !p) return;
  p->send_stance_command(stance);
  // Slots 4 to 7 show the stance, so stance 2 presses slot 6. A stance outside 0 to 3 leaves all
  // four released.
  for (int slot = 4; slot <= 7; ++slot) buttons[size_t(slot)]->set_state(0);
  if (stance >= 0 && stance <= 3) buttons[size_t(4 + stance)]->set_state(1);
}

void VORSK_Screen_Game::center_on_selection() {
  KVO_Player* p = game_services::local_player();
  if (paused() || !p) return;
  // Starts as an inverted box, so the first object sets all four edges.
  float x0 = 9999999.0f, y0 = 9999999.0f, x1 = -999999.0f, y1 = -999999.0f;
  bool any = false;
  if (p->selection_count > 0)
    for (KVO_Static_Object* o : p->selection) {
      if (!o) continue;
      // An object inside a container is measured at the container's position.
      const KVO_Static_Object* at = o->container ? o->container : o;
      x0 = std::min(x0, at->x), x1 = std::max(x1, at->x);
      y0 = std::min(y0, at->y), y1 = std::max(y1, at->y);
      any = true;
    }
  // The target is the middle of the box, not the average of the objects: x positions 10, 12 and 30
  // give 20. With no usable entry in the selection, the last selected object is used instead.
  if (any) centre_view(p, (x0 + x1) / 2, (y0 + y1) / 2);
  else if (p->last_selected) centre_view(p, p->last_selected->x, p->last_selected->y);
}

void VORSK_Screen_Game::begin_gather_point_mode() {
  KVO_Player* p = game_services::local_player();
  // Needs a shown object, since the gather point belongs to it; code 152 is the counterpart that
  // removes the point and leaves the mode.
  if (paused() || !p || !remembered_object) return;
  show_hint_id(3084, 243);
  set_mode(111, 0);
}
