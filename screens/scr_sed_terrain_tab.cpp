// The Scenario Editor's Terrain tab: painting terrain and elevation with a square brush,
// drawing cliffs and erasing trees or buildings, each a mode of the map view.
#include <algorithm>
#include <string>
#include <utility>

#include "app/vorsk_game.h"
#include "scenario/kvo_scenario.h"
#include "screens/scr_sed.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// The ids run in step with the numbers on the controls: mode 3 takes text 10681 + 3 - 1 = 10683,
// and brush button 5 takes 10671 + 5 - 1 = 10675. A change in the order of modes or brushes needs
// the same change in the texts.
constexpr int MODE_TEXT = 10681;   // + mode - 1
constexpr int LIST_CAPTION = 10686, BRUSH_CAPTION = 10687, BRUSH_TEXT = 10671;   // + button - 1
constexpr int LIST_HELP = 30533, ERASE_HELP = 30537;
constexpr int ELEVATION_TEXT = 10631;
// A false entry leaves its mode out. build_terrain_tab then makes no button or label for it, and
// set_terrain_mode refuses it, so code that walks the mode buttons has to test each pointer.
constexpr bool HAS_MODE[5] = {true, true, true, true, true};
// Copy and paste: the button in copy and paste mode, the instructions, the clipboard
// buttons, the owner box and its list.
constexpr int COPY_TEXT = 10690, PASTE_TEXT = 10691, CLIPBOARD_TEXT = 10692;   // + button
constexpr int PASTE_HELP_TEXT = 10696, COPY_HELP_TEXT = 10697, OWNER_BOX_TEXT = 10698, OWNER_CAPTION = 10699;
constexpr int PLAYER_TEXT = 10341;   // + player - 1

// The terrains of the list, text and id; those the world draws no picture for are drawn as
// the terrain its table names in their place.
constexpr std::pair<int, int> TERRAINS[] = {
    {10621, 0},  {10622, 6},  {10623, 10}, {10624, 1},  {10645, 24}, {10625, 13}, {10626, 20}, {10628, 19},
    {10627, 4},  {10629, 22}, {10644, 23}, {10640, 12}, {10641, 9},  {10642, 11}, {10643, 3},  {10646, 25},
    {10648, 14}, {10649, 18}, {10664, 17}, {10665, 21}, {10666, 32}, {10667, 34}, {10668, 33}, {10651, 26},
    {10669, 35}, {10677, 38}, {10678, 39}, {10790, 41}, {10791, 42}, {10792, 43}, {10793, 44}, {10794, 45},
    {10795, 46}, {10796, 47}, {10797, 15}, {10798, 16}, {10799, 49}, {10800, 50}};
// Erasing: trees (type code 70 objects of Gaia's) and buildings (80).
constexpr std::pair<int, int> ERASE_LINES[] = {{10705, 70}, {10706, 80}};
// Indexed by button - 1, so button 3 gives a side of 5. An odd side gives the square a middle
// tile.
constexpr int BRUSH_SIDES[5] = {1, 3, 5, 7, 9};

}  // namespace

// Creates every control of the tab once, for all five modes at the same time; the modes share the
// space from x = 158 on, and show_terrain_mode decides which set is seen. Returns false at the
// first control that cannot be made, leaving those already made in the members for
// destroy_terrain_tab to delete.
bool scr_sed::build_terrain_tab() {
  tab_pages[1]->set_fixed_position(2, 1, 115, 20);
  for (int k = 0; k < 5; ++k) {
    if (!HAS_MODE[k]) continue;
    // The last argument is the mode number, from 1, while the arrays count from 0.
    // terrain_tab_action makes the same step back with k + 1.
    if (!create_radio_button(tool_panel, &terrain_mode_buttons[size_t(k)], 2, 23 + 22 * k, 25, 22, 0, k + 1) ||
        !create_label_by_id(tool_panel, &terrain_mode_labels[size_t(k)], MODE_TEXT + k, 27, 23 + 22 * k, 130, 22, 11, 0,
                            1, 0))
      return false;
  }
  if (!create_label_by_id(tool_panel, &terrain_list_caption, LIST_CAPTION, 158, 1, 200, 18, 11, 0, 1, 0) ||
      // 47 lines in a list four lines high: a bar reaches the others, within the list's 200
      // pixels so that it leaves the brush buttons beside it clear.
      !create_list(tool_panel, &terrain_list, 158, 20, 180, 90, 11) ||
      !attach_scroll_bar(tool_panel, &terrain_scroll, terrain_list, 20) ||
      !create_label_by_id(tool_panel, &brush_caption, BRUSH_CAPTION, 360, 1, 110, 18, 11, 0, 1, 0))
    return false;
  for (int k = 0; k < 5; ++k)
    if (!create_radio_button(tool_panel, &brush_buttons[size_t(k)], 363, 20 + 20 * k, 25, 20, 0, k + 1) ||
        !create_label_by_id(tool_panel, &brush_labels[size_t(k)], BRUSH_TEXT + k, 389, 20 + 20 * k, 130, 20, 11, 0, 1, 0))
      return false;
  for (pnl_btn* b : brush_buttons) b->set_radio_group(brush_buttons.data(), 5);
  if (!create_label_by_id(tool_panel, &clipboard_text, COPY_HELP_TEXT, 158, 1, 400, 18, 11, 0, 0, 0) ||
      !create_button_by_id(tool_panel, &copy_paste_button, COPY_TEXT, -1, 158, 20, 400, 20, 11, 0, 0) ||
      !create_check_box(tool_panel, &paste_owner_box, 158, 80, 20, 20, 0, 0) ||
      !create_label_by_id(tool_panel, &paste_owner_label, OWNER_BOX_TEXT, 180, 80, 378, 20, 11, 0, 1, 0) ||
      !create_label_by_id(tool_panel, &paste_owner_caption, OWNER_CAPTION, 370, 108, 200, 18, 11, 0, 1, 0) ||
      !create_drop_down(tool_panel, &paste_owner_list, 370, 126, 150, 20, 170, 11))
    return false;
  // Two by two: the remainder picks the column and the quotient the row, so button 3 lands at x =
  // 158 + 200 = 358 and y = 40 + 20 = 60. Buttons 0 and 1 rotate and 2 and 3 flip, as
  // terrain_tab_action reads them.
  for (int k = 0; k < 4; ++k)
    if (!create_button_by_id(tool_panel, &clipboard_buttons[size_t(k)], CLIPBOARD_TEXT + k, -1, 158 + 200 * (k % 2),
                             40 + 20 * (k / 2), 200, 20, 11, 0, 0))
      return false;
  // Only the modes with buttons make the group.
  std::array<pnl_btn*, 5> modes{};
  int n = 0;
  for (pnl_btn* b : terrain_mode_buttons)
    if (b) modes[size_t(n++)] = b;
  for (int k = 0; k < n; ++k) modes[size_t(k)]->set_radio_group(modes.data(), n);
  // Hiding comes last because it touches the lists, labels and buttons made above; the tab stays
  // unseen until it is chosen.
  show_terrain_tab(false);
  return true;
}

// Each pointer is set to null as its control is deleted, so a second call finds nothing left to
// delete. The scroll bar goes before the list it is attached to.
void scr_sed::destroy_terrain_tab() {
  for (auto* group : {&terrain_mode_buttons, &brush_buttons})
    for (pnl_btn*& b : *group) delete std::exchange(b, nullptr);
  for (auto* group : {&terrain_mode_labels, &brush_labels})
    for (pnl_txt*& t : *group) delete std::exchange(t, nullptr);
  delete std::exchange(terrain_list_caption, nullptr);
  delete std::exchange(terrain_scroll, nullptr);
  delete std::exchange(terrain_list, nullptr);
  delete std::exchange(brush_caption, nullptr);
  for (pnl_btn*& b : clipboard_buttons) delete std::exchange(b, nullptr);
  for (pnl_btn** b : {&copy_paste_button, &paste_owner_box}) delete std::exchange(*b, nullptr);
  for (pnl_txt** t : {&clipboard_text, &paste_owner_label, &paste_owner_caption}) delete std::exchange(*t, nullptr);
  delete std::exchange(paste_owner_list, nullptr);
}

// Keeps two values: brush_choice, the button last chosen, and brush_size, the side in use. Pasting
// overwrites brush_size with the clipboard's size, and calling this with brush_choice brings the
// chosen side back. A number outside 1 to 5 sets a side of 2 and leaves the choice alone.
void scr_sed::choose_brush(int button) {
  if (button < 1 || button > 5) {
    brush_size = 2;
    return;
  }
  brush_choice = button;
  brush_buttons[size_t(button - 1)]->select_in_group();
  brush_size = BRUSH_SIDES[button - 1];
}

// Gives the shared list the lines of one mode. The line ids differ in meaning: a terrain id in
// mode 1, a type code in mode 5, and 0 throughout in mode 2, where the line's position is the
// value. Mode 4 leaves this list empty and fills the owner list instead.
void scr_sed::fill_terrain_list(int mode) {
  VORSK_Game* g = the_vorsk_game();
  terrain_list->clear_lines();
  terrain_list->set_help_string_ids(LIST_HELP, -1);
  if (mode == 1) {
    // In the order of their texts.
    terrain_list->set_sorted(1);
    for (auto [text, id] : TERRAINS) terrain_list->append_line_by_id(text, id);
    // Sorting is switched off again so that the elevations and the erase lines, added by later
    // calls, stay in the order they are appended.
    terrain_list->set_sorted(0);
  } else if (mode == 2) {
    const std::string word = g ? g->get_string(ELEVATION_TEXT) : "";
    for (int k = 1; k <= 7; ++k) terrain_list->append_line((word + " " + std::to_string(k)).c_str(), 0);
  } else if (mode == 5) {
    for (auto [text, code] : ERASE_LINES) terrain_list->append_line_by_id(text, code);
    terrain_list->set_help_string_ids(ERASE_HELP, -1);
  } else if (mode == 4) {
    KVO_Scenario* info = world ? world->scenario_info : nullptr;
    paste_owner_list->clear_lines();
    // Only active players get a line; the line's id is the player number, slot + 1. Without a
    // scenario the loop does not run and the list stays empty.
    for (int slot = 0; info && slot < 8; ++slot)
      if (info->get_player_active(slot)) paste_owner_list->append_line_by_id(PLAYER_TEXT + slot, slot + 1);
    paste_owner_list->set_current_line(0);
  }
  terrain_list->set_current_line(0);
}

// The first half of mode 4: the clipboard buttons and the owner box are greyed out, the owner list
// is hidden, and interface mode 17 lets the user mark an area. terrain_tab_action reads that mode
// to tell what the copy and paste button means.
void scr_sed::switch_to_copying() {
  for (pnl_btn* b : clipboard_buttons) b->set_disabled(1);
  paste_owner_box->set_disabled(1);
  paste_owner_box->set_state(0);
  paste_owner_caption->set_active(0);
  paste_owner_list->set_active(0);
  copy_paste_button->set_text(0, the_vorsk_game() ? the_vorsk_game()->get_string(COPY_TEXT) : "");
  clipboard_text->set_text(the_vorsk_game() ? the_vorsk_game()->get_string(COPY_HELP_TEXT) : "");
  // The brush's square under the cursor is no area to copy.
  map_view->clear_marked_area();
  if (VORSK_Game* g = the_vorsk_game()) g->set_interface_mode(17, 0);
  tool_panel->set_redraw(1);
}

// The second half of mode 4. The brush takes the clipboard's longer side, so a copy of 12 by 8
// tiles gives a size of 12; show_terrain_mode restores the user's brush when the mode is left.
void scr_sed::switch_to_pasting() {
  for (pnl_btn* b : clipboard_buttons) b->set_disabled(0);
  paste_owner_box->set_disabled(0);
  int32_t w = 0, h = 0;
  if (world && world->map) world->map->get_clipboard_size(w, h);
  brush_size = std::max(w, h);
  copy_paste_button->set_text(0, the_vorsk_game() ? the_vorsk_game()->get_string(PASTE_TEXT) : "");
  clipboard_text->set_text(the_vorsk_game() ? the_vorsk_game()->get_string(PASTE_HELP_TEXT) : "");
  if (VORSK_Game* g = the_vorsk_game()) g->set_interface_mode(22, 0);
  tool_panel->set_redraw(1);
}

// Rewrites the owner of objects already in the clipboard, so pastes made afterwards carry it. It
// acts only while pasting (interface mode 22) with the owner box ticked, and for players from 1
// up, which leaves Gaia out.
void scr_sed::set_paste_player(int p) {
  VORSK_Game* g = the_vorsk_game();
  KVO_Map_Clipboard* clip = world && world->map ? world->map->get_clipboard() : nullptr;
  KVO_Player* owner = world ? world->get_player(p) : nullptr;
  if (!g || !clip || !owner || g->interface_mode != 22 || !paste_owner_box->get_state() || p < 1 ||
      p >= int(world->players.size()))
    return;
  for (KVO_Clipboard_Object& o : clip->objects) {
    // The low 16 bits of the prototype id are the number looked up among the new owner's masters.
    // An object that player has no master for, or whose type code is neither 70 nor 80, keeps its
    // present owner.
    const KVO_Master_Static_Object* m = owner->get_master(o.prototype_id & 0xFFFF);
    if (m && (m->type_code == 80 || m->type_code == 70)) o.owner = p;
  }
}

// Shows or hides the controls of one mode and sets the game's interface mode to match. Hiding puts
// the interface mode back to 0, so a switch has to hide the old mode before it shows the new one.
void scr_sed::show_terrain_mode(int mode, bool shown) {
  VORSK_Game* g = the_vorsk_game();
  fill_terrain_list(mode);
  const int a = shown ? 1 : 0;
  // Modes 3 and 4 use neither the list nor the brush buttons; mode 4 puts its clipboard controls
  // in the same place.
  const bool listed = mode != 3 && mode != 4;
  terrain_list_caption->set_active(listed ? a : 0);
  terrain_list->set_active(listed ? a : 0);
  terrain_scroll->set_active(listed ? a : 0);
  brush_caption->set_active(listed ? a : 0);
  for (pnl_btn* b : brush_buttons) b->set_active(listed ? a : 0);
  for (pnl_txt* t : brush_labels) t->set_active(listed ? a : 0);
  if (!g) return;
  if (!shown) {
    g->set_interface_mode(0, 0);
  } else if (mode == 1) {
    // The first line is current after the refill, so the value to paint is taken from it at once;
    // otherwise painting would go on with the value chosen before the list was refilled.
    paint_terrain = terrain_list->get_current_line_id();
    g->set_interface_mode(9, 0);
  } else if (mode == 2) {
    paint_elevation = terrain_list->get_current_line();
    g->set_interface_mode(10, 0);
  } else if (mode == 3) {
    g->set_interface_mode(19, 0);
  } else if (mode == 5) {
    g->set_interface_mode(124, terrain_list->get_current_line_id());
  }
  if (mode != 4) return;
  for (panel* c : std::initializer_list<panel*>{clipboard_text, copy_paste_button, paste_owner_box, paste_owner_label})
    c->set_active(a);
  for (pnl_btn* b : clipboard_buttons) b->set_active(a);
  paste_owner_caption->set_active(0);
  paste_owner_list->set_active(0);
  paste_owner_box->set_state(0);
  int32_t w = 0, h = 0;
  if (!shown) {
    // Pasting may have left the clipboard's size in brush_size, so the chosen brush is set again
    // before another mode paints with it.
    choose_brush(brush_choice);
    // A clipboard filled earlier opens the mode ready to paste. An empty one, or one with a side
    // of 0, opens it copying.
    g->set_interface_mode(0, 0);
  } else if (world && world->map && world->map->get_clipboard_size(w, h) && w > 0 && h > 0) {
    switch_to_pasting();
  } else {
    switch_to_copying();
  }
}

// Switches modes in a fixed order: the old mode is hidden while terrain_mode still names it, then
// the new one is shown and remembered. With show false the mode is remembered and its button
// selected, but its controls stay hidden.
void scr_sed::set_terrain_mode(int mode, bool show) {
  if (mode < 1 || mode > 5 || !HAS_MODE[mode - 1]) return;
  show_terrain_mode(terrain_mode, false);
  if (show) show_terrain_mode(mode, true);
  terrain_mode = mode;
  terrain_mode_buttons[size_t(mode - 1)]->select_in_group();
  tool_panel->set_redraw(1);
}

void scr_sed::show_terrain_tab(bool shown) {
  const int a = shown ? 1 : 0;
  for (pnl_btn* b : terrain_mode_buttons)
    if (b) b->set_active(a);
  for (pnl_txt* t : terrain_mode_labels)
    if (t) t->set_active(a);
  for (panel* c : std::initializer_list<panel*>{paste_owner_box, paste_owner_label, paste_owner_caption, paste_owner_list})
    c->set_active(0);
  paste_owner_box->set_state(0);
  // Reopening the tab goes through set_terrain_mode with the remembered mode, which refills the
  // list and sets the interface mode afresh.
  if (shown) {
    choose_brush(brush_choice);
    set_terrain_mode(terrain_mode, true);
    tool_panel->set_focused_child(terrain_list);
  } else {
    show_terrain_mode(terrain_mode, false);
    // The brush's outline goes with the tab: the other tabs mark no tiles.
    if (map_view) {
      map_view->clear_marked_area();
      map_view->set_redraw(2);
    }
    // show_terrain_mode hides these only when the mode being left is 4, so they are hidden here
    // for the other modes too, above all on the call that ends build_terrain_tab.
    for (panel* c : std::initializer_list<panel*>{clipboard_text, copy_paste_button})
      c->set_active(0);
    for (pnl_btn* b : clipboard_buttons) b->set_active(0);
  }
}

// Returns true when the control belongs to this tab, even if the code is one it does nothing with,
// and false to let the caller look further.
bool scr_sed::terrain_tab_action(panel* from, int code) {
  VORSK_Game* g = the_vorsk_game();
  for (int k = 0; k < 5; ++k) {
    if (terrain_mode_buttons[size_t(k)] && from == terrain_mode_buttons[size_t(k)]) {
      if (code == 1) set_terrain_mode(k + 1, true);
      return true;
    }
    if (from == brush_buttons[size_t(k)]) {
      if (code == 1) choose_brush(k + 1);
      return true;
    }
  }
  if (from == copy_paste_button) {
    if (code != 1 || !g) return true;
    int c0 = -1, r0 = -1, c1 = -1, r1 = -1;
    int32_t w = 0, h = 0;
    if (g->interface_mode == 17) {
      // Nothing marked leaves the tab copying.
      if (map_view->get_marked_area(c0, r0, c1, r1, 1) && c0 >= 0 && r0 >= 0 && c1 >= 0 && r1 >= 0 &&
          world->map->copy_to_clipboard(c0, r0, c1, r1) && world->map->get_clipboard_size(w, h) && w > 0 && h > 0) {
        map_view->clear_marked_area();
        switch_to_pasting();
      }
    } else {
      switch_to_copying();
    }
    return true;
  }
  for (int k = 0; k < 4; ++k)
    if (from == clipboard_buttons[size_t(k)]) {
      if (code == 1 && world && world->map) {
        if (k < 2) world->map->rotate_clipboard(k);
        else world->map->flip_clipboard(k == 2 ? 1 : 0);
        int32_t w = 0, h = 0;
        // A rotation may swap the sides, so the size is read again from the clipboard instead of
        // being kept from the copy.
        if (world->map->get_clipboard_size(w, h)) brush_size = std::max(w, h);
      }
      return true;
    }
  if (from == paste_owner_box) {
    if (code == 1) {
      if (paste_owner_box->get_state()) {
        paste_owner_caption->set_active(1);
        paste_owner_list->set_active(1);
        set_paste_player(paste_owner_list->get_current_line() + 1);
      } else {
        switch_to_copying();
      }
    }
    return true;
  }
  if (from == paste_owner_list) {
    if (code == 0) set_paste_player(paste_owner_list->get_current_line() + 1);
    return true;
  }
  if (from == terrain_list) {
    if (code == 1 || code == 2) {
      const int line = terrain_list->get_current_line();
      if (terrain_mode == 1) paint_terrain = terrain_list->get_line_id(line);
      else if (terrain_mode == 2) paint_elevation = line;
      else if (terrain_mode == 5 && g) g->set_interface_mode(124, terrain_list->get_line_id(line));
    }
    return true;
  }
  return false;
}
