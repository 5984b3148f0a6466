// The Game Screen's command area: which of the fifteen grid buttons are shown for the
// local player's selection, with which picture, action code and value, texts and key, and
// which page of buttons is current (the main page, the three build pages, the delete
// confirmation). What a press does is in vorsk_screen_game_actions.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/kvo_hotkey_table.h"
#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "objects/kvo_static_object.h"
#include "screens/command_area_data.h"
#include "screens/debug_tool_panel.h"
#include "screens/tpnl_btn.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_host.h"
#include "ui/pnl_msg.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

using namespace ui;

namespace {

VORSK_Game* app() { return the_vorsk_game(); }
// Null when there is no local player or it is not a VORSK_Player, so callers test the result
// before use.
VORSK_Player* game_player() { return dynamic_cast<VORSK_Player*>(game_services::local_player()); }

std::string text_of(int id) {
  char buffer[512] = {};
  // An id of zero or less skips the lookup and gives an empty string, because the buffer starts
  // zeroed. Callers rely on that emptiness to fall back to another text. Longer texts are limited
  // to 511 characters by the buffer.
  if (id > 0) host::copy_string(id, buffer, sizeof buffer);
  return buffer;
}

// The interface style: above 6 taken as 2.
int style_of(const KVO_Player* p) {
  // No player gives style 0, and a negative style becomes 2 as well, so the result lies between 0
  // and 6. Code that indexes a table by style must still rule out 0.
  const int s = p ? int(p->style) : 0;
  return s > 6 || s < 0 ? 2 : s;
}

bool class_in(int c, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), c) != set.end(); }

// The selected objects (the filled slots up to the selection count).
template <class F>
void for_selection(KVO_Player* p, F f) {
  if (!p) return;
  int seen = 0;
  // Empty slots are skipped without being counted, so a gap in the selection does not hide the
  // objects behind it. The walk ends after selection_count filled slots or at the end of the
  // array.
  for (size_t i = 0; i < p->selection.size() && seen < p->selection_count; ++i) {
    KVO_Static_Object* o = p->selection[i];
    if (!o) continue;
    ++seen;
    // The callback returns true to end the walk early and false to go on to the next object.
    if (f(o)) return;
  }
}

// The assignment inside the return both records the match and stops the walk at the first one.
// Objects without a master never match.
bool selection_has_kind(KVO_Player* p, int kind) {
  bool found = false;
  for_selection(p, [&](KVO_Static_Object* o) { return found = o->master && o->master->kind_byte == kind; });
  return found;
}

// A building's current activity, with a finished one (100) as none.
int activity_of(KVO_Static_Object* o) {
  int32_t work = 0;
  float progress = 0;
  o->get_action_progress(work, progress);
  return progress >= 100.0f ? 0 : work;
}

}  // namespace

// ---- starting and applying a build ------------------------------------------------------------

void VORSK_Screen_Game::clear_command_buttons() {
  // First half of a pair: all slots are marked hidden and reset, the wanted ones are then set, and
  // show_command_buttons finishes the job. The stored code, value and frame are not overwritten
  // here, which lets set_command_button recognise an unchanged command and keep its contents.
  for (int i = 0; i < GRID_BUTTONS; ++i) {
    tpnl_btn* b = buttons[size_t(i)];
    b->shown = 0;
    b->set_disabled(0);
    b->right_clicks_enabled = 0;
    b->button_kind = pnl_btn::KIND_NORMAL;
    b->look = 0;
    b->face_shape = border;
    b->set_second_text("");
    b->set_sound(1);
    b->set_state(0);
  }
}

void VORSK_Screen_Game::show_command_buttons() {
  for (int i = 0; i < GRID_BUTTONS; ++i) {
    tpnl_btn* b = buttons[size_t(i)];
    if (b->shown) {
      b->set_active(1);
      continue;
    }
    b->set_active(0);
    // A slot left hidden loses its old command, so the next command put there is set up in full.
    // The value -1 also keeps it apart from the trade labels, which use code 0 with value 0.
    b->set_state_value(0, 0, -1);
    b->set_help_string_ids(-1, -1);
  }
}

void VORSK_Screen_Game::reset_rollover() {
  // Position -1, -1 lies on no button, so the bounds tests against the rollover position fail
  // until a new one is recorded. Call this when the text under the pointer may have become stale.
  rollover_x = rollover_y = -1;
  rollover_timer_a = rollover_timer_b = 0;
  rollover_changed = 1;
  rollover.reset();
  rollover_panel = nullptr;
  rollover_value1 = rollover_value2 = 0;
}

// Puts one command into a grid slot and returns the slot, or -1 when it lies outside the grid.
// Anything a caller wants different, such as shift values, button kind, sound or second state
// picture, must be set after this call, since the call resets or fills in part of it.
int VORSK_Screen_Game::set_command_button(KVO_Shape* shape, int slot, int frame, int code, int value, int help_id,
                                          int help_page, int hotkey_id, const uint8_t* table, const char* name,
                                          const char* text, int disabled) {
  if (slot < 0 || slot >= GRID_BUTTONS) return -1;
  tpnl_btn* b = buttons[size_t(slot)];
  // These settings are applied before the test for an unchanged command, because
  // clear_command_buttons has just reset several of them and the early return would otherwise
  // leave the button hidden or enabled by mistake.
  b->set_shift_values(0, 0);
  b->shown = 1;
  if (disabled != b->greyed) b->greyed = disabled;
  if (disabled != b->get_disabled()) b->set_disabled(disabled);
  b->button_kind = pnl_btn::KIND_NORMAL;
  // The same command again keeps its picture, texts and help.
  if (b->state_values[0] == code && b->state_values2[0] == value && b->state_frames[0] == frame) return slot;
  // Codes 25 to 27 and 127 to 130 get style 1, codes 131 to 134 get style 3 and the rest get 0. On
  // the trade page this separates the two rows: 127 gives 1 and 131 gives 3.
  b->set_style((code >= 25 && code <= 27) || (code >= 127 && code <= 130) ? 1 : code >= 131 && code <= 134 ? 3 : 0);
  b->cancel_press();
  // A full text wins over the plain name; when both are empty the text function looks up the
  // command's own name by code and value.
  set_command_button_text(b, 102, code, value, text && *text ? text : name, hotkey_id);
  b->set_state_picture(0, shape, frame);
  b->set_state_value(0, code, value);
  // The second state gets the same code and value, so a two-state button carries the same command
  // whichever picture it shows.
  b->set_state_value(1, code, value);
  b->translation_table = table;
  b->set_help_string_ids(help_id, help_page);
  b->show_frame(36);
  b->set_active(1);
  const int bx = b->x, by = b->y;
  // The right and bottom edges are exclusive. If the remembered pointer position is on this
  // button, its rollover belongs to the previous command and is dropped.
  if (rollover_x >= bx && rollover_x < bx + b->width && rollover_y >= by && rollover_y < by + b->height)
    reset_rollover();
  return slot;
}

void VORSK_Screen_Game::set_command_button_text(tpnl_btn* b, int, int code, int value, const char* given,
                                               int hotkey_id) {
  std::string text = given && *given ? std::string(given) : command_data::command_name(code, value);
  uint32_t entry = 0;
  VORSK_Game* g = app();
  if (VORSK_Hotkey_Table* keys = g ? g->get_hotkey_table() : nullptr) {
    // Codes 18 and 113 share the production keys and code 19 uses the build keys, both looked up
    // by hotkey_id. Other codes have one key per command, and hotkey_id is ignored for them.
    if (code == 18 || code == 113) entry = keys->get_production_key(hotkey_id);
    else if (code == 19) entry = keys->get_build_key(hotkey_id);
    else entry = keys->get_command_key(code);
  }
  // One table entry packs the key code in its low byte and the modifiers in separate flag bits.
  // Without a hotkey table the entry stays 0, meaning no key and no modifiers.
  const bool alt = entry & HOTKEY_ALT, shift = entry & HOTKEY_SHIFT, ctrl = entry & HOTKEY_CTRL;
  const int key = int(entry & 0xFF);
  const std::string name = command_data::key_name(key, alt, shift, ctrl);
  if (!name.empty()) {
    std::string format = text_of(19731);
    char key_text[128] = {};
    // The loaded text serves as a printf format only if its sole percent sign starts "%s";
    // otherwise snprintf could read arguments that were not passed. A text such as "%s %d" is
    // refused, and key F then appears as "(F)".
    if (format.find("%s") != std::string::npos && format.find('%') == format.find("%s") &&
        format.find('%', format.find("%s") + 2) == std::string::npos)
      std::snprintf(key_text, sizeof key_text, format.c_str(), name.c_str());
    else
      std::snprintf(key_text, sizeof key_text, "(%s)", name.c_str());
    text += " ";
    text += key_text;
  }
  b->set_rollover_text(text.c_str());
  b->set_hotkey(key, shift, ctrl, alt);
}

// Gives an empty string when the id has no text, which offer_entry uses as the sign to build the
// text from the entry's name instead.
std::string VORSK_Screen_Game::format_cost_text(const VORSK_Cost_Entry* e, int, int string_id) {
  return name_with_costs(e, text_of(string_id).substr(0, 511));
}

// Appends up to three costs in brackets. With type 0 at 100 and type 2 at 50 in the first two
// places, "X" becomes "X (" + text 4301 + ": 100  " + text 4303 + ": 50)". With no usable cost the
// name comes back bare, and an empty name stays empty.
std::string VORSK_Screen_Game::name_with_costs(const VORSK_Cost_Entry* e, std::string name) {
  if (name.empty()) return {};
  std::string parts[3];
  bool any = false;
  if (e)
    for (int i = 0; i < 3; ++i) {
      const int type = e->types[size_t(i)];
      // A type outside 0 to 3 marks an unused cost place and has no resource name to print.
      if (type < 0 || type > 3) continue;
      char part[128] = {};
      std::snprintf(part, sizeof part, i == 0 ? "%s: %d" : "  %s: %d", text_of(4301 + type).c_str(),
                    int(e->amounts[size_t(i)]));
      parts[i] = part;
      any = true;
    }
  if (!any) return name;
  return name + " (" + parts[0] + parts[1] + parts[2] + ")";
}

// ---- one production entry ---------------------------------------------------------------------

namespace {

// Decides where offer_entry looks an entry up and which icon set it uses: research comes from the
// world's research table, buildings and units from the player's masters.
enum class Offer { building, unit, research };

// How an offered entry behaves when pressed. The entry's index is the value sent with the code; an
// alternate_code of 0 means no shift action.
struct Offer_Args {
  int code;
  int alternate_code = 0;   // with the entry's id as the alternate value
  int disabled = 0;
  bool alternate_value_is_id = true;
};

}  // namespace

// Turns one list entry into a button, with the slot chosen by the entry's own data rather than its
// place in the list. Returns -1 and draws nothing when the player, the definition or a valid slot
// is missing.
static int offer_entry(VORSK_Screen_Game& s, const VORSK_Cost_Entry& e, Offer kind, const Offer_Args& a) {
  VORSK_Player* p = game_player();
  if (!p) return -1;
  auto* w = dynamic_cast<VORSK_World*>(s.world);
  int position = 0, hotkey = 0, frame = e.icon, help = -1, command_id = 0;
  std::string name;
  KVO_Shape* shape = nullptr;
  if (kind == Offer::research) {
    const VORSK_Research_Def* d = w && w->research ? w->research->get(e.index) : nullptr;
    if (!d) return -1;
    position = d->button;
    hotkey = d->hotkey_id;
    help = d->help_string_id > 0 ? d->help_string_id + 20000 : -1;
    command_id = d->help_string_id;
    name = d->name_string_id > 0 ? text_of(d->name_string_id) : d->name;
    // A string id without text leaves the name empty, so the name stored in the definition is
    // used.
    if (name.empty()) name = d->name;
    shape = s.get_research_icons();
  } else {
    const KVO_Master_Static_Object* m = p->get_master(e.index);
    if (!m) return -1;
    const command_data::Master_Buttons mb = command_data::master_buttons(m);
    position = mb.position;
    hotkey = mb.hotkey_id;
    // The master may shift its picture within the icon sheet, so the frame is the entry's icon
    // plus that offset. Research keeps the plain icon.
    frame = e.icon + mb.icon_offset;
    command_id = m->command_string_id;
    help = m->command_string_id + 20000;
    name = m->name_string_id > 0 ? text_of(m->name_string_id) : std::string();
    if (name.empty()) name = m->name;
    shape = kind == Offer::building ? s.get_building_icons() : s.get_unit_icons();
  }
  const int slot = command_data::button_slot(position);
  if (slot < 0) return -1;
  // Without a command text of its own the button's name carries the costs, so that no
  // offer is made without its price.
  std::string text = VORSK_Screen_Game::format_cost_text(&e, 0, command_id);
  if (text.empty()) text = VORSK_Screen_Game::name_with_costs(&e, name.substr(0, 511));
  s.set_command_button(shape, slot, frame, a.code, e.index, help, 0, hotkey, nullptr, name.c_str(), text.c_str(),
                       a.disabled);
  // Must follow set_command_button, which zeroes the shift values even when the command is
  // unchanged.
  if (a.alternate_code) s.buttons[size_t(slot)]->set_shift_values(a.alternate_code, e.index);
  return slot;
}

// ---- the main page ----------------------------------------------------------------------------

void VORSK_Screen_Game::update_command_buttons() {
  KVO_Player* player = game_services::local_player();
  // Clearing comes first so that the early exits below show nothing left over from the previous
  // selection.
  clear_command_buttons();
  KVO_Static_Object* shown_object = remembered_object;
  if (!player || !shown_object || commands_hidden()) {
    // Page 0 means no commands at all. It stays in force for refresh_command_buttons until
    // update_command_buttons is run again by another route, such as rebuild_command_panel.
    page_state = 0;
    show_command_buttons();
    return;
  }
  VORSK_Game* g = app();
  extended_commands = g && g->advanced_buttons ? 1 : 0;
  if (g && g->comm_handler && g->comm_handler->is_replaying()) return;
  page_state = 1;
  if (game_services::game_mode() == MODE_GAME_OVER) {
    show_command_buttons();
    return;
  }
  KVO_Shape* icons = command_icons;
  // While another interface mode is active the page shrinks to the single code 137 button in slot
  // 14.
  if (g && g->interface_mode != 0) {
    set_command_button(icons, 14, 0, 137, 0, 4911, 0, 0, nullptr, nullptr, nullptr, 0);
    show_command_buttons();
    return;
  }
  const KVO_Master_Static_Object* dm = shown_object->master;
  const int k = player->get_common_selection_kind();
  // For an object of another owner there is at most one command: code 77, given when one of the
  // local player's objects is inside a holder of kind 2, 10 or 11. Its value is the local player's
  // number.
  if (shown_object->owner != player) {
    if ((k == 2 || k == 10 || k == 11) && command_data::holds_units(dm)) {
      bool mine = false;
      for (KVO_Static_Object* held : shown_object->contained) mine = mine || (held && held->owner == player);
      if (mine)
        set_command_button(icons, 12, 2, 77, player->player_number, 41014, 0, 0, nullptr, nullptr, nullptr, 0);
    }
    show_command_buttons();
    return;
  }
  // Kinds 2, 10 and 11 have a page of their own, so everything below deals with other selections.
  if (k == 2 || k == 10 || k == 11) {
    show_building_commands();
    return;
  }
  int next_free = 0;
  const int dm_class = dm ? dm->unit_class : -1;
  if (k == 4 && dm_class == 50 && player->attribute(67) > 0.0f)
    set_command_button(icons, 13, 14, 29, 0, 4925, 0, 0, nullptr, nullptr, nullptr, 0);
  if (k == 6 && dm_class == 54) {
    set_command_button(icons, 0, 15, 28, 0, 4924, 0, 0, nullptr, nullptr, nullptr, 0);
    next_free = 1;
  }
  if (k == 8 && dm_class == 51) {
    set_command_button(icons, 0, 16, 159, 0, 41106, 0, 0, nullptr, nullptr, nullptr, 0);
    next_free = 1;
  }
  // Stop while some selected unit or building is busy.
  for_selection(player, [&](KVO_Static_Object* o) {
    const int type = o->master ? o->master->type_code : 0;
    if (type >= 40 && type <= 80 && !o->is_idle()) {
      set_command_button(icons, 3, 3, 5, 0, 4905, 0, 0, nullptr, nullptr, nullptr, 0);
      return true;
    }
    return false;
  });
  if (extended_commands && k != 1) {
    set_command_button(icons, 14, 59, 49, 0, 4941, 0, 0, nullptr, nullptr, nullptr, 0);
    // set_command_button has just assigned the key for code 49; it is taken off again so that this
    // button does not answer to a key.
    buttons[14]->set_hotkey(0, 0, 0, 0);
  }
  bool class_44_group = false;
  for_selection(player, [&](KVO_Static_Object* o) {
    const int c = o->master ? o->master->unit_class : -1;
    // Classes 44, 46 to 56 and 58 count, while 45 and 57 do not. One such object anywhere in the
    // selection is enough.
    return class_44_group = c == 44 || (c >= 46 && c <= 56) || c == 58;
  });
  if (class_44_group) set_command_button(icons, 12, 1, 123, 0, 41068, 0, 0, nullptr, nullptr, nullptr, 0);

  const bool builders = selection_has_kind(player, 3);
  const bool kind9 = selection_has_kind(player, 9);
  bool unload = false;
  // While the main object is in a formation, the build, production and unload buttons are all
  // withheld.
  if (!shown_object->is_in_formation()) {
    if (builders) {
      set_command_button(icons, 0, 30, 116, 0, 41061, 0, 0, nullptr, nullptr, nullptr, 0);
      set_command_button(icons, 1, 31, 115, 0, 41062, 0, 0, nullptr, nullptr, nullptr, 0);
      set_command_button(icons, 2, 29, 100, 0, 41063, 0, 0, nullptr, nullptr, nullptr, 0);
      set_command_button(icons, 7, 28, 31, 0, 4927, 0, 0, nullptr, nullptr, nullptr, 0);
    } else if (kind9) {
      // Kind 9 is reached when no kind 3 object is selected, so a mixed selection gets the kind 3
      // buttons. What is offered here is the list made by master 13, with code 19 for a normal and
      // a shifted press.
      if (VORSK_Player* gp = game_player()) {
        gp->list_masters_made_by(13, builder_list);
        for (const VORSK_Cost_Entry& e : builder_list) offer_entry(*this, e, Offer::unit, {19, 19});
      }
      set_command_button(icons, 7, 28, 31, 0, 4927, 0, 0, nullptr, nullptr, nullptr, 0);
    }
    if (!builders)
      for_selection(player, [&](KVO_Static_Object* o) {
        // Bit 0 of the master's flags is required as well as something inside. The result is kept
        // in unload, which later suppresses the attack commands.
        if (o->master && (o->master->flags & 1) && o->get_contained_count() > 0) {
          set_command_button(icons, 13, 17, 7, 0, 4907, 0, 0, nullptr, nullptr, nullptr, 0);
          return unload = true;
        }
        return false;
      });
  }
  auto formations = [&] {
    bool all_flagged = true, any = false;
    for_selection(player, [&](KVO_Static_Object* o) {
      any = true;
      all_flagged = all_flagged && o->master && (o->master->flags & 2);
      return false;
    });
    // Formations need the extended buttons, at least two selected objects, and bit 1 of the
    // master's flags on each of them; one object without it removes all four buttons.
    if (!extended_commands || player->selection_count <= 1 || (any && !all_flagged)) return;
    struct F {
      int code, slot, up, down;
    } const set[] = {{85, 8, 40, 65}, {84, 9, 43, 66}, {86, 10, 63, 68}, {87, 11, 62, 67}};
    const int helps[] = {41021, 41020, 41022, 41023};
    int i = 0;
    for (const F& f : set) {
      set_command_button(icons, f.slot, f.up, f.code, 0, helps[i++], 0, 0, nullptr, nullptr, nullptr, 0);
      tpnl_btn* b = buttons[size_t(f.slot)];
      // The button is made two-state after set_command_button, which would put the kind back to
      // normal.
      b->button_kind = pnl_btn::KIND_MULTI;
      b->set_state_count(2);
      b->set_state_picture(1, icons, f.down);
      b->set_state_value(1, f.code, 0);
      b->set_state(0);
    }
    const int type = command_data::formation_type(shown_object);
    // The current formation's button shows its second picture. Type 7, for example, lights slot
    // 10, changing picture 63 to 68; a type other than 4, 7 or 8 lights slot 8.
    buttons[size_t(type == 4 ? 9 : type == 7 ? 10 : type == 8 ? 11 : 8)]->set_state(1);
  };
  // Without a kind 4 object in the selection the page ends here, with formations added for class
  // 54 alone.
  if (!selection_has_kind(player, 4)) {
    if (dm_class == 54) formations();
    show_command_buttons();
    return;
  }
  // ---- military ----
  bool any36 = false, any34 = false, pair = true, pair_seen = false;
  for_selection(player, [&](KVO_Static_Object* o) {
    const int c = o->master ? o->master->unit_class : -1;
    any36 = any36 || c == 36;
    any34 = any34 || c == 34;
    pair_seen = pair_seen || c == 36 || c == 34;
    pair = pair && (c == 36 || c == 34);
    return false;
  });
  // pair starts true, so pair_seen is needed to tell a selection made up of classes 34 and 36 from
  // one where nothing was examined.
  pair = pair && pair_seen;
  const bool commander = dm && dm->id == 434;
  const bool ranged_class = class_in(dm_class, {11, 32, 36, 43, 49});
  if (extended_commands && !commander) {
    // The stance shared by the selection (invalid when they differ).
    bool valid = shown_object->has_unit_ai(), first = true, remembered_pair = false;
    int common = -1;
    if (valid)
      for_selection(player, [&](KVO_Static_Object* o) {
        // Objects without unit AI or of another kind have no say in the shared stance.
        if (!o->has_unit_ai() || !o->master || o->master->kind_byte != 4) return false;
        const int s = command_data::stance(o);
        const int c = o->master->unit_class;
        const bool p = c == 36 || c == 34;
        if (first) {
          common = s, remembered_pair = p, first = false;
          return false;
        }
        if (s == common) return false;
        // For classes 34 and 36, stances 0 to 2 count as equal, and 3 stands apart. A class 36 in
        // stance 0 followed by a class 11 in stance 2 gives 2; a class 34 in stance 1 after that
        // changes nothing, but a class 11 in stance 3 makes the result invalid.
        if (remembered_pair && s != 3 && common != 3) {
          common = s, remembered_pair = false;
          return false;
        }
        if (p && s != 3 && common != 3) return false;
        valid = false;
        return true;
      });
    struct S {
      int slot, code, up, down, help;
    };
    // The order matters: stance n sits in slot 4 + n, which the lighting code below uses directly.
    // The two-button set instead shows stances 0 to 2 in slot 4 and stance 3 in slot 5.
    const S four[] = {{4, 33, 9, 53, 4933}, {5, 34, 10, 52, 4934}, {6, 22, 11, 51, 4922}, {7, 35, 50, 54, 4935}};
    const S two[] = {{4, 33, 9, 53, 4933}, {5, 35, 50, 54, 4935}};
    auto place = [&](const S& s) {
      set_command_button(icons, s.slot, s.up, s.code, 0, s.help, 0, 0, nullptr, nullptr, nullptr, 0);
      tpnl_btn* b = buttons[size_t(s.slot)];
      b->button_kind = pnl_btn::KIND_MULTI;
      b->set_state_count(2);
      b->set_state_picture(1, icons, s.down);
      b->set_state_value(1, s.code, 0);
      b->look = tpnl_btn::STANDARD_LOOK;
      b->set_draw_type(8);
      b->face_shape = nullptr;
      b->set_state(0);
    };
    if (pair) {
      for (const S& s : two) place(s);
      // common is still -1 when no object supplied a stance, so the lower bound keeps all buttons
      // unlit in that case.
      if (valid && common >= 0 && common <= 2) buttons[4]->set_state(1);
      if (valid && common == 3) buttons[5]->set_state(1);
    } else {
      for (const S& s : four) place(s);
      if (valid && common >= 0 && common <= 3) buttons[size_t(4 + common)]->set_state(1);
    }
  }
  // Kind 3 objects already use slots 0 to 2, which these commands would overwrite. Kind 9
  // production and unloading keep them away too.
  if (!builders && !kind9 && !unload) {
    if (any36 || any34) {
      if (any36) {
        set_command_button(icons, 2, 60, 23, 0, 4923, 0, 0, nullptr, nullptr, nullptr, 0);
        set_command_button(icons, 1, 12, 110, 0, 41055, 0, 0, nullptr, nullptr, nullptr, 0);
      }
      if (any34) set_command_button(icons, 0, 13, 111, 0, 41056, 0, 0, nullptr, nullptr, nullptr, 0);
    } else if (ranged_class) {
      set_command_button(icons, next_free, 60, 23, 0, 4923, 0, 0, nullptr, nullptr, nullptr, 0);
    } else if (extended_commands && !commander) {
      set_command_button(icons, 0, 6, 38, 0, 4938, 0, 0, nullptr, nullptr, nullptr, 0);
      // Codes 36 and 37 are left out while the main object is in a formation; code 38 in slot 0
      // stays.
      if (!shown_object->is_in_formation()) {
        set_command_button(icons, 1, 7, 36, 0, 4936, 0, 0, nullptr, nullptr, nullptr, 0);
        set_command_button(icons, 2, 8, 37, 0, 4937, 0, 0, nullptr, nullptr, nullptr, 0);
      }
    } else {
      // Leaving here also skips the formation buttons, which matters for master 434, since the
      // extended buttons may be on for it.
      show_command_buttons();
      return;
    }
  }
  formations();
  show_command_buttons();
}

// ---- buildings --------------------------------------------------------------------------------

void VORSK_Screen_Game::show_building_commands() {
  KVO_Static_Object* o = remembered_object;
  VORSK_Player* p = game_player();
  // This page is for the player's own objects of type 80; anything else empties the command area
  // and sets page 0.
  if (!p || !o || o->owner != p || !o->master || o->master->type_code != 80) {
    page_state = 0;
    show_command_buttons();
    return;
  }
  clear_command_buttons();
  const int style = style_of(p);
  const int id = o->master->id;
  const bool finished = o->state == 2;
  KVO_Shape* icons = command_icons;
  auto* w = dynamic_cast<VORSK_World*>(world);
  // Prepaid rebuilds of master 50, bought at the drop site.
  if (id == 68 && finished) {
    // This button is built by hand rather than through offer_entry because it needs a fixed slot,
    // text 4146 and its own codes, 173 for a normal press and 174 with shift.
    if (KVO_Master_Static_Object* wall = p->get_master(50); wall && wall->available) {
      VORSK_Cost_Entry e;
      e.index = 50;
      e.icon = wall->icon;
      std::array<int16_t, 3> amounts{};
      p->get_cost_breakdown(50, nullptr, e.types, amounts, 1.0f);
      for (size_t i = 0; i < 3; ++i) e.amounts[i] = amounts[i];
      const std::string text = format_cost_text(&e, 0, 4146);
      set_command_button(get_building_icons(), 4, wall->icon, 173, 50, 4946, 0, 0, nullptr, nullptr, text.c_str(), 0);
      buttons[4]->set_shift_values(174, 0);
    }
  }
  // Emptied before the busy test, because a busy building skips the fill below and the gather
  // point test would otherwise see the previous building's list.
  training_list.clear();
  const int activity = activity_of(o);
  const bool busy = activity == 102 || activity == 103 || activity == 123 || activity == 124 || activity == 125;
  if (!busy && finished) {
    // Shows the style's unit greyed while its research is still in state 0. The tables run in
    // parallel from style 1, so style 3 pairs research 36 with master 376. The range test keeps
    // style 0 from indexing before the first element.
    if (id == 87 && style >= 1 && style <= 6) {
      static constexpr int RESEARCH[] = {5, 34, 36, 35, 88, 37};
      static constexpr int MASTER[] = {359, 361, 376, 370, 289, 378};
      if (p->research_state_of(RESEARCH[style - 1]) == 0)
        if (KVO_Master_Static_Object* m = p->get_master(MASTER[style - 1])) {
          std::vector<VORSK_Cost_Entry> one;
          VORSK_Cost_Entry e;
          e.index = int16_t(MASTER[style - 1]);
          e.icon = m->icon;
          std::array<int16_t, 3> amounts{};
          p->get_cost_breakdown(e.index, nullptr, e.types, amounts, 1.0f);
          for (size_t i = 0; i < 3; ++i) e.amounts[i] = amounts[i];
          research_list.assign(1, e);
          offer_entry(*this, e, Offer::unit, {18, 0, 1});
        }
    }
    p->list_masters_made_by(int16_t(id), training_list);
    for (const VORSK_Cost_Entry& e : training_list) {
      const KVO_Master_Static_Object* m = p->get_master(e.index);
      // Entries placed at position 20 or above are not offered on this page; researches follow the
      // same limit.
      if (command_data::master_buttons(m).position >= 20) continue;
      offer_entry(*this, e, Offer::unit, {18, 113});
    }
    // Researches appear only while the building's production queue is empty.
    if (command_data::production_queue_count(o) == 0) {
      p->list_researches_at(int16_t(id), research_list);
      for (const VORSK_Cost_Entry& e : research_list) {
        const VORSK_Research_Def* d = w && w->research ? w->research->get(e.index) : nullptr;
        if (d && d->button < 20) offer_entry(*this, e, Offer::research, {17});
      }
      // Attribute 6 holds the step reached, and research ids 1 to 3 are the steps. At 1, research
      // 2 is shown greyed while its state is 0; at 3 there is no further step.
      if (id == 109 && int(p->attribute(6)) < 3) {
        const int next = int(p->attribute(6)) + 1;
        if (p->research_state_of(next) == 0) {
          VORSK_Cost_Entry e;
          e.index = int16_t(next);
          const VORSK_Research_Def* d = w && w->research ? w->research->get(next) : nullptr;
          if (d) {
            e.icon = d->icon;
            offer_entry(*this, e, Offer::research, {17, 0, 1});
          }
        }
      }
    }
  }
  if (finished) {
    if (training_list.empty() && !busy) p->list_masters_made_by(int16_t(id), training_list);
    // While the building is busy training_list is empty, so this button then depends on the
    // master's gather point byte and its ability to hold units.
    if (!training_list.empty() || (command_data::has_gather_point_byte(o->master) && command_data::holds_units(o->master)))
      set_command_button(icons, 13, 45, 51, 0, 4944, 0, 0, nullptr, nullptr, nullptr, 0);
    bool holds = false, class58 = false;
    // Looks through the whole selection, not just the main object. Contents of class 58 count only
    // inside masters 109 and 82.
    for_selection(p, [&](KVO_Static_Object* s) {
      holds = holds || s->get_contained_count() > 0;
      if (s->master && (s->master->id == 109 || s->master->id == 82))
        for (KVO_Static_Object* h : s->contained) class58 = class58 || (h && h->master && h->master->unit_class == 58);
      return false;
    });
    if (holds) set_command_button(icons, 12, 2, 78, 0, 41014, 0, 0, nullptr, nullptr, nullptr, 0);
    if (class58) set_command_button(icons, 11, 64, 171, 0, 41015, 0, 0, nullptr, nullptr, nullptr, 0);
    if (id == 84) {
      for (int slot : {4, 8}) {
        // Slots 4 and 8 are row labels, not commands: no picture, code 0 and disabled, with two
        // lines of text set afterwards.
        set_command_button(nullptr, slot, -1, 0, 0, -1, 0, 0, nullptr, nullptr, nullptr, 1);
        tpnl_btn* b = buttons[size_t(slot)];
        b->face_shape = nullptr;
        b->set_text2_by_id(0, slot == 4 ? 20650 : 20652, slot == 4 ? 20651 : 20653);
      }
      struct T {
        // Slots 5 to 7 sell and 9 to 11 buy. Each alternate code is the normal code plus 48, as in
        // 127 and 175, and update_market_button computes the same numbers, so the two must change
        // together.
        int slot, code, frame, help, alternate, sound;
      } const trades[] = {{5, 127, 18, 41072, 175, 42}, {6, 128, 19, 41073, 176, 42}, {7, 129, 21, 41074, 177, 42},
                          {9, 131, 18, 41076, 179, 41}, {10, 132, 19, 41077, 180, 41}, {11, 133, 21, 41078, 181, 41}};
      for (const T& t : trades) {
        set_command_button(icons, t.slot, t.frame, t.code, 0, t.help, 0, 0, nullptr, nullptr, nullptr, 0);
        buttons[size_t(t.slot)]->set_shift_values(t.alternate, 0);
        buttons[size_t(t.slot)]->set_sound(t.sound);
      }
      for (int r : {1, 0, 2}) update_market_button(r);
    }
    if (o->master->unit_class == 8 && o->owner == p) {
      const bool set = command_data::two_state_flag(o);
      // Picture, code and help switch together with the flag, so the button offers 158 when it is
      // set and 157 when it is not.
      set_command_button(icons, 0, set ? 48 : 47, set ? 158 : 157, 0, set ? 41105 : 41104, 0, 0, nullptr, nullptr,
                         nullptr, 0);
    }
    if (id == 109)
      set_command_button(icons, 14, command_data::call_in_byte(o) ? 61 : 49, 163, 0, 41111, 0, 0, nullptr, nullptr,
                         nullptr, 0);
    if (id == 82 && app() && app()->game_settings.game_type == 1) {
      const bool cheaper = p->attribute(197) > 0.0f;
      const float nova = p->attribute(3);
      set_command_button(icons, 14, 58, 164, 0, cheaper ? 41114 : 41112, 0, 0, nullptr, nullptr, nullptr,
                         nova < (cheaper ? 200.0f : 400.0f) ? 1 : 0);
    }
  }
  show_command_buttons();
}

void VORSK_Screen_Game::update_market_button(int r) {
  KVO_Static_Object* o = remembered_object;
  VORSK_Player* p = game_player();
  if (!o || !o->master || !p) return;
  // For a kind 5 object the whole command area is rebuilt instead of a single pair of trade
  // buttons.
  if (o->master->kind_byte == 5) {
    refresh_command_buttons();
    return;
  }
  if (o->master->id != 84) return;
  // Maps the resource to its column: 1, 0 and 2 become 1, 2 and 3. Resource 0 therefore sells in
  // slot 6 with code 128 and buys in slot 10 with code 132. Other resource numbers are ignored.
  const int a = r == 1 ? 1 : r == 0 ? 2 : r == 2 ? 3 : 0;
  if (!a) return;
  auto* w = dynamic_cast<VORSK_World*>(world);
  auto fill = [&](tpnl_btn* b, int price, int trend, bool allowed, int name_code, int alternate, int second) {
    b->set_count(price, trend);
    b->set_disabled(allowed ? 0 : 1);
    b->set_rollover_text(command_data::command_name(name_code, price).c_str());
    b->set_shift_values(alternate, 0);
    char buffer[512] = {};
    const std::string format = text_of(second);
    // The same kind of format test as for key names, here for a single "%d"; a text that fails it
    // is shown as it stands, without the price.
    if (format.find("%d") != std::string::npos && format.find('%') == format.find("%d") &&
        format.find('%', format.find("%d") + 2) == std::string::npos)
      std::snprintf(buffer, sizeof buffer, format.c_str(), price);
    else
      std::snprintf(buffer, sizeof buffer, "%s", format.c_str());
    b->set_second_text(buffer);
    // The price has just changed, so a rollover open on this button is dropped and can be built
    // again with the new text.
    if (rollover_x >= b->x && rollover_x < b->x + b->width && rollover_y >= b->y && rollover_y < b->y + b->height)
      reset_rollover();
  };
  tpnl_btn* sell = buttons[size_t(4 + a)];
  tpnl_btn* buy = buttons[size_t(8 + a)];
  int batch = 0;
  // The trend is passed to the buy button alone; the sell button gets 0. Without a world the trend
  // is 0.
  const int trend = !w ? 0 : r == 0 ? w->market.net_0 : r == 1 ? w->market.net_1 : w->market.net_2;
  fill(sell, p->get_market_price(r, 2), 0, p->can_sell(r, true, true), 126 + a, 174 + a, 41071 + a);
  fill(buy, p->get_market_price(r, 1), trend, p->can_buy(r, batch, true, true), 130 + a, 178 + a, 41075 + a);
}

// ---- build pages and the delete confirmation ----------------------------------------------------

void VORSK_Screen_Game::show_build_page(int kind) {
  VORSK_Player* p = game_player();
  // Kinds 2, 10 and 11 are stored as pages 3, 4 and 2. refresh_command_buttons maps them back, so
  // both places must agree or a refresh would open a different page.
  page_state = kind == 2 ? 3 : kind == 10 ? 4 : 2;
  clear_command_buttons();
  if (p) {
    // The list made by master 118 covers all build pages; the kind test below picks out this
    // page's share.
    p->list_masters_made_by(118, builder_list);
    for (const VORSK_Cost_Entry& e : builder_list) {
      const KVO_Master_Static_Object* m = p->get_master(e.index);
      if (m && m->kind_byte == kind) offer_entry(*this, e, Offer::building, {19, 19});
    }
    // Master 50 is shown greyed on the kind 2 page while research 13 is in state 0, with no shift
    // action.
    if (kind == 2 && p->research_state_of(13) == 0)
      if (KVO_Master_Static_Object* wall = p->get_master(50)) {
        VORSK_Cost_Entry e;
        e.index = 50;
        e.icon = wall->icon;
        research_list.assign(1, e);
        offer_entry(*this, e, Offer::building, {19, 0, 1});
      }
  }
  // Placed after the offers, so these two buttons win slots 13 and 14 if an entry claims either of
  // them.
  set_command_button(command_icons, 13, 32, 12, 0, 4912, 0, 0, nullptr, nullptr, nullptr, 0);
  set_command_button(command_icons, 14, 0, 137, 0, 4911, 0, 0, nullptr, nullptr, nullptr, 0);
  show_command_buttons();
}

void VORSK_Screen_Game::show_delete_confirmation() {
  // Storing page 17 makes a later refresh redraw the confirmation instead of returning to the main
  // page.
  page_state = 17;
  clear_command_buttons();
  set_command_button(command_icons, 0, 59, 167, 0, 4930, 0, 0, nullptr, nullptr, nullptr, 0);
  set_command_button(command_icons, 14, 0, 137, 0, 4911, 0, 0, nullptr, nullptr, nullptr, 0);
  show_command_buttons();
}

bool VORSK_Screen_Game::commands_hidden() const {
  const VORSK_Game* g = app();
  // With no game object the commands count as visible.
  return g && g->command_panel_mode == 1;
}

void VORSK_Screen_Game::rebuild_command_panel() {
  // Rereads the selection and goes to the main page whatever page was open, whereas
  // refresh_command_buttons keeps the current page.
  remembered_object = game_services::primary_selection(game_services::local_player());
  reset_rollover();
  update_command_buttons();
}

void VORSK_Screen_Game::refresh_command_buttons() {
  remembered_object = game_services::primary_selection(game_services::local_player());
  VORSK_Game* g = app();
  // Hiding the commands forgets the open page, so the switch below clears the grid.
  if (commands_hidden()) page_state = 0;
  switch (page_state) {
    case 0:
      clear_command_buttons();
      show_command_buttons();
      return;
    case 2: show_build_page(11); return;
    case 3: show_build_page(2); return;
    case 4: show_build_page(10); return;
    case 17: show_delete_confirmation(); return;
    default: break;
  }
  // Reached from the main page: mode 111 has its own two buttons, which update_command_buttons
  // would replace with the code 137 button alone.
  if (g && g->interface_mode == 111) {
    clear_command_buttons();
    set_command_button(command_icons, 0, 46, 152, 0, 4949, 0, 0, nullptr, nullptr, nullptr, 0);
    set_command_button(command_icons, 14, 0, 137, 0, 4911, 0, 0, nullptr, nullptr, nullptr, 0);
    show_command_buttons();
    return;
  }
  update_command_buttons();
}

void VORSK_Screen_Game::on_interface_mode_changed(int old_mode, int new_mode) {
  ++mode_changes_heard;
  reset_rollover();
  if (new_mode == 0 && notifications[0]) notifications[0]->show_message(1, "", 243, 0, nullptr, 0, 0, -1, nullptr, -1);
  if (debug_panel) debug_panel->select_tool_button(old_mode, new_mode);
  // The mode can change before the grid buttons exist; the message and debug panel are handled by
  // then, and the rest needs the buttons.
  if (!buttons[0]) return;
  // Leaving mode 7 or 21 closes build pages 3 and 4 and returns to the main page. Page 2 is kept,
  // so the refresh below opens it again.
  if ((old_mode == 7 || old_mode == 21) && (page_state == 3 || page_state == 4)) page_state = 1;
  // These modes replace the buttons without touching page_state, so the page can be restored when
  // the mode ends.
  if (new_mode == 7 || new_mode == 21 || new_mode == 111) {
    clear_command_buttons();
    set_command_button(command_icons, 14, 0, 137, 0, 4911, 0, 0, nullptr, nullptr, nullptr, 0);
    if (new_mode == 111) set_command_button(command_icons, 0, 46, 152, 0, 4949, 0, 0, nullptr, nullptr, nullptr, 0);
    show_command_buttons();
    return;
  }
  refresh_command_buttons();
}

void VORSK_Screen_Game::apply_extended_commands() {
  VORSK_Game* g = app();
  extended_commands = g && g->advanced_buttons ? 1 : 0;
  // The toggle button is looked up by the code for the opposite setting and then given the new
  // one: with the extended buttons on, 166 becomes 169. If no such button is found, its code and
  // texts are left alone.
  if (tpnl_btn* b = game_button(extended_commands ? 166 : 169)) {
    b->set_state_value(0, extended_commands ? 169 : 166, 0);
    b->set_rollover_text_by_id(extended_commands ? 4129 : 4128);
    b->set_help_string_ids(extended_commands ? 4929 : 4928, -1);
  }
  reset_rollover();
  refresh_command_buttons();
}
