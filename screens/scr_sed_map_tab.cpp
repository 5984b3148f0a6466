// The Scenario Editor's Map tab: a blank map of one terrain, or a random map of a map type,
// with its size and, for the third kind, a typed seed.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/vorsk_game.h"
#include "app/core/random.h"
#include "scenario/kvo_scenario.h"
#include "screens/scr_sed.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_txt.h"
#include "objects/kvo_object_list.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_map.h"

namespace {

// Texts of the tab (data-src/strings/editor.txt); the size names are the game setup's.
constexpr int KIND_TEXT = 10601;   // + kind - 1
constexpr int SIZE_CAPTION = 10604, TERRAIN_CAPTION = 10605, TYPE_CAPTION = 10606, SEED_CAPTION = 10607;
constexpr int LAST_SEED_CAPTION = 10608, GENERATE_TEXT = 10609, WORKING_TEXT = 10610, FAILED_TEXT = 10619;
constexpr int SIZE_TEXT = 10611;   // + size setting

// The terrains a blank map can be covered with: text and terrain id.
constexpr std::pair<int, int> BLANK_TERRAINS[] = {{10621, 0}, {10623, 10}, {10624, 1}, {10627, 4}};

// Map types whose layouts need room: their size line makes the next larger map.
constexpr int LARGER_TYPES[] = {10, 17, 20, 21, 23, 24, 26, 27};
// Size index to side in tiles; the game's size setting is the index, at most 5.
constexpr int SIDES[] = {120, 144, 168, 200, 220, 240, 255};

// Bounds both the scan of scenario slots 0 to 7 and the loop that resets the views of world
// players 0 to 7, where 0 is Gaia.
constexpr int PLAYERS = 8;

}  // namespace

// Stops with false at the first control that can't be made. On success every control exists but is
// hidden, which show_map_tab relies on, since it uses the pointers without testing them.
bool scr_sed::build_map_tab() {
  // The page's title is the tab's caption.
  tab_pages[0]->set_fixed_position(4, 4, 120, 22);
  // Button k stands for kind k + 1, so the three rows lie at y 22, 44 and 66.
  for (int k = 0; k < 3; ++k) {
    if (!create_radio_button(tool_panel, &map_kind_buttons[size_t(k)], 4, 22 + 22 * k, 22, 22, 0, k + 1)) return false;
    if (!create_label_by_id(tool_panel, &map_kind_labels[size_t(k)], KIND_TEXT + k, 26, 22 + 22 * k, 150, 22, 11, 0, 1,
                            0))
      return false;
  }
  // Each button is handed the whole array, so this waits until all three have been made.
  for (pnl_btn* b : map_kind_buttons) b->set_radio_group(map_kind_buttons.data(), 3);
  // Several controls share a place: the terrain and type lists at (180, 66), the seed field and
  // last seed text at (26, 112). Only one kind's set may therefore be active at a time. The
  // working notice belongs to the screen itself, not to the tool panel.
  if (!create_label_by_id(tool_panel, &map_size_caption, SIZE_CAPTION, 180, 4, 250, 22, 11, 0, 1, 0) ||
      !create_drop_down(tool_panel, &map_size_list, 180, 22, 250, 22, 120, 11) ||
      !create_label_by_id(tool_panel, &map_terrain_caption, TERRAIN_CAPTION, 180, 48, 250, 22, 11, 0, 1, 0) ||
      !create_drop_down(tool_panel, &map_terrain_list, 180, 66, 250, 22, 80, 11) ||
      !create_label_by_id(tool_panel, &map_type_caption, TYPE_CAPTION, 180, 48, 250, 22, 11, 0, 1, 0) ||
      !create_drop_down(tool_panel, &map_type_list, 180, 66, 250, 22, 120, 11) ||
      !create_label_by_id(tool_panel, &seed_caption, SEED_CAPTION, 26, 90, 150, 22, 11, 0, 1, 0) ||
      !create_edit(tool_panel, &seed_field, "", 10, 2, 26, 112, 60, 22, 11, 0, 0, 0) ||
      !create_label_by_id(tool_panel, &last_seed_caption, LAST_SEED_CAPTION, 26, 90, 150, 22, 11, 0, 1, 0) ||
      !create_label(tool_panel, &last_seed_text, "", 26, 112, 60, 22, 11, 0, 1, 0) ||
      !create_button_by_id(tool_panel, &generate_button, GENERATE_TEXT, -1, 190, 96, 220, 38, 11, 0, 0) ||
      !create_label_by_id(this, &working_panel, WORKING_TEXT, 250, 250, 300, 60, 11, 1, 1, 0))
    return false;
  working_panel->set_bevel_type(3, 0);
  working_panel->set_active(0);
  VORSK_Game* g = the_vorsk_game();
  // The lists are made with one blank line.
  for (pnl_drop* d : {map_size_list, map_terrain_list, map_type_list}) d->clear_lines();
  // Line number and id are both the size index. Six sizes are offered although SIDES holds seven;
  // the last is reached only when generate_map moves a large type up one.
  for (int s = 0; s < 6; ++s) map_size_list->append_line_by_id(SIZE_TEXT + s, s);
  map_size_list->set_current_line(0);
  for (auto [text, terrain] : BLANK_TERRAINS) map_terrain_list->append_line_by_id(text, terrain);
  map_terrain_list->set_current_line(0);
  // A type's line names the script it runs.
  for (int32_t type : vorsk_built_in_map_types()) {
    // The last four characters, the file extension, are cut from the name. The remaining line text
    // is more than a label: generate_map passes it to the random map generator.
    std::string name = vorsk_map_script_for_type(type, "").file;
    if (name.size() > 4) name.resize(name.size() - 4);
    map_type_list->append_line(name.c_str(), type);
  }
  // Starts on the game's own map type, or on the first line when there is no game or the type is
  // not listed.
  const int at = g ? map_type_list->find_line_by_id(g->get_map_type()) : -1;
  map_type_list->set_current_line(at >= 0 ? at : 0);
  show_map_tab(false);
  return true;
}

// Every pointer is nulled as its control is deleted, so this also works after a build that stopped
// halfway, and a second call does nothing.
void scr_sed::destroy_map_tab() {
  for (pnl_btn*& b : map_kind_buttons) delete std::exchange(b, nullptr);
  for (pnl_txt*& t : map_kind_labels) delete std::exchange(t, nullptr);
  for (pnl_txt** t : {&map_size_caption, &map_terrain_caption, &map_type_caption, &seed_caption, &last_seed_caption,
                      &last_seed_text, &working_panel})
    delete std::exchange(*t, nullptr);
  for (pnl_drop** d : {&map_size_list, &map_terrain_list, &map_type_list}) delete std::exchange(*d, nullptr);
  delete std::exchange(seed_field, nullptr);
  delete std::exchange(generate_button, nullptr);
}

// Touches the size list, common to all kinds, and the controls of the given kind only. It does not
// hide another kind's controls; the caller must do that first.
void scr_sed::show_map_kind(int kind, bool shown) {
  const int a = shown ? 1 : 0;
  map_size_caption->set_active(a);
  map_size_list->set_active(a);
  if (kind == 1) {
    map_terrain_caption->set_active(a);
    map_terrain_list->set_active(a);
  } else if (kind == 2 || kind == 3) {
    map_type_caption->set_active(a);
    map_type_list->set_active(a);
    pnl_txt* caption = kind == 2 ? last_seed_caption : seed_caption;
    panel* value = kind == 2 ? static_cast<panel*>(last_seed_text) : seed_field;
    caption->set_active(a);
    value->set_active(a);
  }
}

void scr_sed::set_map_kind(int kind, bool show) {
  if (kind < 1 || kind > 3) return;
  // The old kind is hidden before map_kind changes and before the new one is shown. Kinds 2 and 3
  // share the type list, so hiding last would take away what was just shown.
  show_map_kind(map_kind, false);
  if (show) show_map_kind(kind, true);
  map_kind = kind;
  map_kind_buttons[size_t(kind - 1)]->select_in_group();
  if (show && kind == 3) tool_panel->set_focused_child(seed_field);
  tool_panel->set_redraw(1);
}

// Showing goes through set_map_kind with the stored kind, so the choice survives a change of tab.
// Hiding covers all three kinds, whichever was active.
void scr_sed::show_map_tab(bool shown) {
  const int a = shown ? 1 : 0;
  for (pnl_btn* b : map_kind_buttons) b->set_active(a);
  for (pnl_txt* t : map_kind_labels) t->set_active(a);
  generate_button->set_active(a);
  if (shown) {
    set_map_kind(map_kind, true);
  } else {
    for (int k = 1; k <= 3; ++k) show_map_kind(k, false);
  }
}

// Replaces the world's map and deletes the players' objects on the old one. The size, terrain,
// type and seed are read from the controls only here, so changing them has no effect until the
// button is pressed.
bool scr_sed::generate_map() {
  VORSK_Game* g = the_vorsk_game();
  if (!g || !world || !world->map) return false;
  working_panel->set_active(1);
  set_redraw(2);

  int index = map_size_list->get_current_line();
  const int type = map_type_list->get_current_line_id();
  if (map_kind != 1)
    for (int t : LARGER_TYPES)
      if (t == type) ++index;
  index = std::clamp(index, 0, 6);
  const int side = SIDES[index];
  g->set_map_size(std::min(index, 5));

  // The old map's objects go first, while their tiles are still there to leave.
  watched_object = nullptr;
  for (auto& player : world->players) {
    if (!player) continue;
    // The selection and last_selected are dropped first, or they would go on pointing at deleted
    // objects.
    player->clear_selection();
    player->last_selected = nullptr;
    for (auto* list : {player->objects.get(), player->sleeping_objects.get(), player->doppleganger_objects.get()})
      if (list) list->delete_all();
  }

  bool ok = true;
  if (map_kind == 1) {
    world->map->new_map_filled(world->get_player(0), world, map_terrain_list->get_current_line_id(), side, side);
  } else {
    // The game's own seed is put aside and restored after generation, so the editor's choice does
    // not leak into later maps. Kind 3 uses the typed number, with empty text counting as 0; kind
    // 2 uses -1.
    const int saved_seed = g->random_map_seed;
    g->random_map_seed = map_kind == 3 ? std::atoi(seed_field->get_text()) : -1;
    g->set_map_type(type);
    int players = 0;
    KVO_Scenario* info = world->scenario_info;
    for (int slot = 0; info && slot < PLAYERS; ++slot) players += info->get_player_active(slot) ? 1 : 0;
    VORSK_Map::editor_generation = true;
    // The count passed is the active slots, at least 1, plus one: three active slots give 4, none
    // gives 2. The static editor_generation flag is up for this call alone.
    ok = world->map->generate_random_map(side, side, map_type_list->get_current_text(), 0, std::max(players, 1) + 1) != 0;
    VORSK_Map::editor_generation = false;
    g->random_map_seed = saved_seed;
    last_seed_text->set_text(std::to_string(g->last_random_map_seed).c_str());
    skarn_rand();
  }

  for (int p = 0; p < PLAYERS; ++p) {
    KVO_Player* player = world->get_player(p);
    if (!player) continue;
    // Integer division picks the middle tile: side 120 gives 60, side 255 gives 127.
    player->set_view_tile(int16_t(side / 2), int16_t(side / 2));
    player->set_view_position(float(side / 2), float(side / 2), 1);
    if (player->explored_tiles) player->explored_tiles->clear();
    if (player->visible_map) player->visible_map->set_all(1);
  }
  // Both views are given the world again now that its map has changed, and the current player is
  // set anew.
  map_view->set_map(world);
  mini_map->set_world(world);
  set_current_player(current_player);
  working_panel->set_active(0);
  set_redraw(2);
  // Set even when generation failed, because the old objects are already gone.
  modified = 1;
  if (!ok) popup_ok_dialog_by_id(FAILED_TEXT, MAP_FAILED_DIALOG, 450, 100, 1);
  return ok;
}

// One of this tab's buttons is claimed with true whatever the code, though only code 1 acts on it.
bool scr_sed::map_tab_action(panel* from, int code) {
  for (int k = 0; k < 3; ++k)
    if (from == map_kind_buttons[size_t(k)]) {
      if (code == 1) set_map_kind(k + 1, true);
      return true;
    }
  if (from == generate_button) {
    if (code == 1) generate_map();
    return true;
  }
  return false;
}
