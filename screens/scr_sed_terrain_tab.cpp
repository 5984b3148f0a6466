// The Scenario Editor's Terrain tab: painting terrain and elevation with a square brush,
// drawing cliffs and erasing trees or buildings, each a mode of the map view.
#include <string>
#include <utility>

#include "app/vorsk_game.h"
#include "screens/scr_sed.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"

namespace {

constexpr int MODE_TEXT = 10681;   // + mode - 1
constexpr int LIST_CAPTION = 10686, BRUSH_CAPTION = 10687, BRUSH_TEXT = 10671;   // + button - 1
constexpr int LIST_HELP = 30533, ERASE_HELP = 30537;
constexpr int ELEVATION_TEXT = 10631;
// The modes the tab has buttons for; copying and pasting (4) has none yet.
constexpr bool HAS_MODE[5] = {true, true, true, false, true};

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
constexpr int BRUSH_SIDES[5] = {1, 3, 5, 7, 9};

}  // namespace

bool scr_sed::build_terrain_tab() {
  tab_pages[1]->set_fixed_position(2, 1, 115, 20);
  for (int k = 0; k < 5; ++k) {
    if (!HAS_MODE[k]) continue;
    if (!create_radio_button(tool_panel, &terrain_mode_buttons[size_t(k)], 2, 23 + 22 * k, 25, 22, 0, k + 1) ||
        !create_label_by_id(tool_panel, &terrain_mode_labels[size_t(k)], MODE_TEXT + k, 27, 23 + 22 * k, 130, 22, 11, 0,
                            1, 0))
      return false;
  }
  if (!create_label_by_id(tool_panel, &terrain_list_caption, LIST_CAPTION, 158, 1, 200, 18, 11, 0, 1, 0) ||
      !create_list(tool_panel, &terrain_list, 158, 20, 200, 90, 11) ||
      !create_label_by_id(tool_panel, &brush_caption, BRUSH_CAPTION, 360, 1, 110, 18, 11, 0, 1, 0))
    return false;
  for (int k = 0; k < 5; ++k)
    if (!create_radio_button(tool_panel, &brush_buttons[size_t(k)], 363, 20 + 20 * k, 25, 20, 0, k + 1) ||
        !create_label_by_id(tool_panel, &brush_labels[size_t(k)], BRUSH_TEXT + k, 389, 20 + 20 * k, 130, 20, 11, 0, 1, 0))
      return false;
  for (pnl_btn* b : brush_buttons) b->set_radio_group(brush_buttons.data(), 5);
  // Only the modes with buttons make the group.
  std::array<pnl_btn*, 5> modes{};
  int n = 0;
  for (pnl_btn* b : terrain_mode_buttons)
    if (b) modes[size_t(n++)] = b;
  for (int k = 0; k < n; ++k) modes[size_t(k)]->set_radio_group(modes.data(), n);
  show_terrain_tab(false);
  return true;
}

void scr_sed::destroy_terrain_tab() {
  for (auto* group : {&terrain_mode_buttons, &brush_buttons})
    for (pnl_btn*& b : *group) delete std::exchange(b, nullptr);
  for (auto* group : {&terrain_mode_labels, &brush_labels})
    for (pnl_txt*& t : *group) delete std::exchange(t, nullptr);
  delete std::exchange(terrain_list_caption, nullptr);
  delete std::exchange(terrain_list, nullptr);
  delete std::exchange(brush_caption, nullptr);
}

void scr_sed::choose_brush(int button) {
  if (button < 1 || button > 5) {
    brush_size = 2;
    return;
  }
  brush_choice = button;
  brush_buttons[size_t(button - 1)]->select_in_group();
  brush_size = BRUSH_SIDES[button - 1];
}

void scr_sed::fill_terrain_list(int mode) {
  VORSK_Game* g = the_vorsk_game();
  terrain_list->clear_lines();
  terrain_list->set_help_string_ids(LIST_HELP, -1);
  if (mode == 1) {
    // In the order of their texts.
    terrain_list->set_sorted(1);
    for (auto [text, id] : TERRAINS) terrain_list->append_line_by_id(text, id);
    terrain_list->set_sorted(0);
  } else if (mode == 2) {
    const std::string word = g ? g->get_string(ELEVATION_TEXT) : "";
    for (int k = 1; k <= 7; ++k) terrain_list->append_line((word + " " + std::to_string(k)).c_str(), 0);
  } else if (mode == 5) {
    for (auto [text, code] : ERASE_LINES) terrain_list->append_line_by_id(text, code);
    terrain_list->set_help_string_ids(ERASE_HELP, -1);
  }
  terrain_list->set_current_line(0);
}

void scr_sed::show_terrain_mode(int mode, bool shown) {
  VORSK_Game* g = the_vorsk_game();
  fill_terrain_list(mode);
  const int a = shown ? 1 : 0;
  const bool listed = mode != 3;
  terrain_list_caption->set_active(listed ? a : 0);
  terrain_list->set_active(listed ? a : 0);
  brush_caption->set_active(listed ? a : 0);
  for (pnl_btn* b : brush_buttons) b->set_active(listed ? a : 0);
  for (pnl_txt* t : brush_labels) t->set_active(listed ? a : 0);
  if (!g) return;
  if (!shown) {
    g->set_interface_mode(0, 0);
  } else if (mode == 1) {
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
}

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
  if (shown) {
    choose_brush(brush_choice);
    set_terrain_mode(terrain_mode, true);
    tool_panel->set_focused_child(terrain_list);
  } else {
    show_terrain_mode(terrain_mode, false);
  }
}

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
