// The Scenario Editor Screen: building it on a new or a stored scenario, its layout, tab
// switching, the keys, the top of its action handling and the menu's commands.
#include "screens/scr_sed.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/core/program_info.h"
#include "platform/input.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "objects/kvo_object_host.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_scenario.h"
#include "screens/vorsk_screen_game.h"
#include "screens/scenario_menu_dialog.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_scenario_editor_open.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

namespace {

VORSK_Game* game() { return the_vorsk_game(); }

// Texts of the editor (data-src/strings/editor.txt): the tab buttons and their help, the tab
// pages' titles, the menu and help buttons.
constexpr int TAB_TEXT = 10000;        // + tab - 1: the button
constexpr int TAB_TITLE = 10010;       // + tab - 1: the page's title
constexpr int TAB_HELP = 30550;        // + tab - 1: the button's help line
constexpr int MENU_TEXT = 10020, MENU_HELP = 30560, HELP_TEXT = 10021, HELP_HELP = 30561;
constexpr int MAP_HELP = 30562, MINI_MAP_HELP = 30563;

// The Ctrl letters that select tabs 1 to 10.
constexpr char TAB_KEYS[scr_sed::TABS] = {'M', 'T', 'P', 'U', 'D', 'V', 'O', 'W', 'C', 'R'};

// The size of a new scenario's map and its terrain; the Map tab makes others.
constexpr int NEW_MAP_SIDE = 120;
constexpr int PLAYERS = 8;

// The tool panel, parent of the tabs' typing fields. A field holds the keyboard while it is
// being typed into, and its keys come here: the editor's Ctrl keys go on to the editor, so
// they work without a click on the map first. The field keeps its own editing keys (select
// all, copy, cut, paste, undo), even where the editor gives the same letter a tab or a dump.
class Tool_Panel : public pnl_txt {
 public:
  explicit Tool_Panel(scr_sed& editor) : editor_(editor) {}
  intptr_t handle_message(ui::Window_Ref window, unsigned message, uintptr_t wparam, intptr_t lparam) override {
    if (message == ui::WM_KEYDOWN && ui::host::key_is_down(ui::VK_CONTROL) && !ui::host::key_is_down(ui::VK_MENU)) {
      // Only the editor's own keys: the tab letters but C and V, the grid and the trigger dumps
      // but Z; every other Ctrl key (the caret's word moves too) is the field's.
      const int key = int(wparam);
      const bool tab_key =
          key != 'C' && key != 'V' && std::find(std::begin(TAB_KEYS), std::end(TAB_KEYS), key) != std::end(TAB_KEYS);
      if (!tab_key && key != 'B' && key != 'Y' && key != platform::VK_F10 && key != platform::VK_F11) return 0;
      panel* field = focused_child;
      editor_.key_down_action(key, lparam, 0, 1, ui::host::key_is_down(ui::VK_SHIFT) ? 1 : 0);
      // A field its tab took away gives the keys back to the map view.
      if (field && !field->get_active()) editor_.return_keys_to_map();
      return 1;
    }
    return pnl_txt::handle_message(window, message, wparam, lparam);
  }

 private:
  scr_sed& editor_;
};

}  // namespace

scr_sed* the_scenario_editor() { return dynamic_cast<scr_sed*>(the_panel_system.find_panel(scr_sed::NAME)); }

scr_sed::scr_sed(const char* file, int, int) : screen_panel(NAME) {
  if (!build(file)) error = 1;
}

bool scr_sed::load_world(const char* file) {
  VORSK_Game* g = game();
  if (!g) return false;
  if (!g->world && !g->load_world_data()) return false;
  world = g->world;
  KVO_New_Game_Settings s;
  s.player_count = PLAYERS;
  for (int k = 1; k <= PLAYERS; ++k) {
    s.presence[size_t(k)] = 0;
    s.computer[size_t(k)] = k == 1 ? 0 : 1;
    s.civilization[size_t(k)] = 1;
    s.color[size_t(k)] = int16_t(k - 1);
    s.names[size_t(k)] = std::string(g->get_string(10030)) + " " + std::to_string(k);
  }
  s.map_width = s.map_height = NEW_MAP_SIDE;
  if (file && *file) s.scenario_name = file;
  if (!world->prepare_new_map(s, 1) || world->players.size() < 2) {
    world->reset();
    return false;
  }
  KVO_Scenario* info = world->scenario_info;
  if (!info) return false;
  if (file && *file) {
    info->set_file_name(file);
  } else {
    info->set_file_name(nullptr);
    // The new scenario's slots are the world's players, as the writer stores them.
    for (int slot = 0; slot < PLAYERS; ++slot) {
      KVO_Player* p = slot + 1 < int(world->players.size()) ? world->players[size_t(slot + 1)].get() : nullptr;
      info->set_player_active(slot, p ? 1 : 0);
      info->set_player_is_human(slot, p && !p->is_computer_player() ? 1 : 0);
    }
    // Its start values are the resources the new map gave the players: saving applies the
    // slots' values to the players, which would otherwise leave every player with nothing.
    if (auto* vs = dynamic_cast<VORSK_Scenario*>(info))
      for (int slot = 0; slot < PLAYERS && slot + 1 < int(world->players.size()); ++slot)
        if (KVO_Player* p = world->players[size_t(slot + 1)].get()) {
          vs->set_start_value(slot, 2, int32_t(p->attribute(0)));
          vs->set_start_value(slot, 1, int32_t(p->attribute(1)));
          vs->set_start_value(slot, 3, int32_t(p->attribute(2)));
          vs->set_start_value(slot, 0, int32_t(p->attribute(3)));
          vs->set_start_value(slot, 5, int32_t(p->attribute(9)));
        }
  }
  return true;
}

bool scr_sed::build(const char* file) {
  VORSK_Game* g = game();
  if (!g || !screen_panel::setup(g->main_render_area(), "scr_sed", 50090)) return false;
  set_design_size(get_width(), get_height());
  saved_difficulty = int16_t(g->get_difficulty());
  if (!load_world(file)) return false;
  g->set_game_mode(7);
  if (world->map) {
    world->map->set_all_visible(1);
    world->map->set_fog(0);
  }

  map_view = new VORSK_Main_View;
  if (!map_view->setup_view(render_area, this, 0, 0, 0, 0, 0, 1, "bordline")) return false;
  map_view->set_map(world);
  mini_map = new VORSK_Diamond_Map_View;
  if (!mini_map->setup(render_area, this, 0, 0, 0, 0, 0, nullptr)) return false;
  mini_map->set_world(world);
  // The editor's mini-map has one size on every screen, and its own diamond.
  mini_map->load_mask("sedmap.bmp", 50412, 0);
  mini_map->set_main_view(map_view);
  map_view->mini_map = mini_map;
  map_view->set_help_string_ids(MAP_HELP, -1);
  mini_map->set_help_string_ids(MINI_MAP_HELP, -1);

  int fw = 0, fh = 0;
  ui::Font_Ref font = ui::host::get_font(11, &fw, &fh);
  {
    ui::Font_Ref fonts[4] = {font, font, font, font};
    auto* tools = new Tool_Panel(*this);
    tool_panel = tools;
    if (tools->error || !tools->setup(render_area, this, 0, 0, 10, 10, fonts, fw, fh, nullptr, 0, 0, 0, 0, 0, ""))
      return false;
    tools->set_text_color(text_panel_colour, text_panel_shadow_colour);
  }
  tool_panel->set_bevel_type(3, 0);
  for (int t = 0; t < TABS; ++t) {
    if (!create_button_by_id(this, &tab_buttons[size_t(t)], TAB_TEXT + t, -1, 0, 0, 50, 22, 11, 0, 0)) return false;
    tab_buttons[size_t(t)]->set_help_string_ids(TAB_HELP + t, -1);
    if (!create_label_by_id(tool_panel, &tab_pages[size_t(t)], TAB_TITLE + t, 8, 4, 400, 24, 1, 0, 0, 0)) return false;
    tab_pages[size_t(t)]->set_active(0);
  }
  // The later tabs fill the tool panel: their pages keep no title over the controls.
  for (int t = 2; t < 9; ++t) tab_pages[size_t(t)]->set_fixed_position(0, 0, 1, 1);
  if (!build_map_tab() || !build_terrain_tab() || !build_scenario_tabs() || !build_units_tab() || !build_players_tab() ||
      !build_trigger_tab())
    return false;
  for (pnl_btn* b : tab_buttons) b->set_radio_group(tab_buttons.data(), TABS);
  if (!create_button_by_id(this, &menu_button, MENU_TEXT, -1, 0, 0, 58, 40, 11, 0, 0)) return false;
  menu_button->set_help_string_ids(MENU_HELP, -1);
  if (!create_button_by_id(this, &help_button, HELP_TEXT, -1, 0, 0, 20, 20, 11, 0, 0)) return false;
  help_button->set_help_string_ids(HELP_HELP, -1);
  help_line = new pnl_msg(font, fw, fh);
  if (!help_line->setup(render_area, this, 0, 0, 0, 0, 0)) return false;
  help_line->set_text_layout(0, 0, 1);
  help_line->set_active(0);

  // The tabs' typing fields take the keys when clicked, as the Triggers tab's do; without a
  // place in the tab order a click would leave them with the map view.
  for (panel* f : std::initializer_list<panel*>{seed_field, name_field, name_id_field, count_field, value_field,
                                                message_field, message_id_field, terrain_list})
    f->set_tab_neighbours(nullptr, nullptr);
  for (pnl_edit* f : resource_fields) f->set_tab_neighbours(nullptr, nullptr);
  int active = 0;
  for (int slot = 0; slot < PLAYERS; ++slot) active += world->scenario_info->get_player_active(slot) ? 1 : 0;
  player_count_list->set_current_line(active > 0 ? active - 1 : 0);
  refresh_player_lists();
  tabs_built = true;
  set_current_player(1);
  last_map_redraw = last_mini_map_redraw = ui::host::now_ms();
  show_object_overlay();
  layout_controls();
  set_tab(1);
  set_focused_child(map_view);
  modified = 0;
  return !error;
}

scr_sed::~scr_sed() {
  for (const char* n : {MAP_FAILED_DIALOG, "QuitSaveDialog", "OpenSaveDialog", "NewSaveDialog", "Save Game Screen", ScenarioMenuDialog::NAME})
    ui::destroy_panel(n);
  destroy_map_tab();
  destroy_terrain_tab();
  destroy_trigger_tab();
  destroy_players_tab();
  destroy_units_tab();
  destroy_scenario_tabs();
  for (pnl_txt*& p : tab_pages) delete std::exchange(p, nullptr);
  for (pnl_btn*& b : tab_buttons) delete std::exchange(b, nullptr);
  delete std::exchange(menu_button, nullptr);
  delete std::exchange(help_button, nullptr);
  delete std::exchange(help_line, nullptr);
  delete std::exchange(tool_panel, nullptr);
  delete std::exchange(mini_map, nullptr);
  delete std::exchange(map_view, nullptr);
  // The game's views frame only the selection again.
  kvo_object_host().frame_style = 2;
  // The world is emptied unless it went on to what follows: a new editor on another
  // scenario, or the test game (a screen going in a dispatch is deleted after both began).
  scr_sed* other = the_scenario_editor();
  VORSK_Game* g = game();
  const bool playing = g && g->game_mode >= 3 && g->game_mode <= 6;
  if (world && (!other || other == this) && !playing) world->reset();
}

VORSK_Scenario* scr_sed::scenario() const {
  return world ? dynamic_cast<VORSK_Scenario*>(world->scenario_info) : nullptr;
}

std::string scr_sed::text_of(int id) {
  VORSK_Game* g = game();
  const char* t = g ? g->get_string(id) : nullptr;
  return t ? t : "";
}

const char* scr_sed::style_prefix(int style) {
  static constexpr const char* PREFIX[7] = {"", "(E) ", "(G) ", "(R) ", "(N) ", "(F) ", "(W) "};
  return style >= 0 && style <= 6 ? PREFIX[style] : "";
}

void scr_sed::set_current_player(int n) {
  current_player = int16_t(n);
  VORSK_Game* g = game();
  if (!g || !world) return;
  g->set_player(n);
  KVO_Player* p = world->get_player(n);
  if (map_view) map_view->set_player(p);
  if (mini_map) mini_map->set_player(p);
}

// ---- tabs and layout ---------------------------------------------------------------------------

void scr_sed::show_tab(int tab, bool shown) {
  if (tab < 1 || tab > TABS) return;
  pnl_txt* page = tab_pages[size_t(tab - 1)];
  page->set_active(shown ? 1 : 0);
  if (tab == 1) show_map_tab(shown);
  if (tab == 2) show_terrain_tab(shown);
  if (tab == 3) show_players_tab(shown);
  if (tab == 4) show_units_tab(shown);
  if (tab >= 5 && tab <= 9) show_scenario_tab(tab, shown);
  if (tab == 10) show_trigger_tab(shown);
  if (!shown) page->uncover();
}

// Hiding a tab stores its fields, showing it again loads them.
void scr_sed::commit_current() { set_tab(11); }

void scr_sed::set_tab(int n) {
  if (n < 1 || n > TABS + 1) return;
  switching_done = 0;
  const int target = n == TABS + 1 ? current_tab : n;
  show_tab(current_tab, false);
  show_tab(target, true);
  if (n <= TABS) {
    current_tab = n;
    tab_buttons[size_t(n - 1)]->select_in_group();
    handle_size(get_width(), get_height());
    set_redraw(1);
    // The view may have moved for a side column: it draws whole again.
    map_view->set_redraw(2);
  }
  switching_done = 1;
}

int scr_sed::handle_size(int width, int height) {
  panel::handle_size(width, height);
  layout_controls();
  panel::handle_size(width, height);
  return 0;
}

void scr_sed::layout_controls() {
  if (!map_view || !mini_map || !tool_panel || !help_line || !menu_button || !help_button) return;
  for (int t = 0; t < TABS; ++t) {
    panel* left = t % 5 == 0 ? nullptr : tab_buttons[size_t(t - 1)];
    panel* top = t < 5 ? nullptr : tab_buttons[size_t(t - 5)];
    tab_buttons[size_t(t)]->set_positioning(7, 2, 2, 2, 2, 50, 109, 22, 22, left, top, nullptr, nullptr);
  }
  menu_button->set_positioning(9, 2, 5, 3, 3, 58, 58, 20, 40, tab_buttons[4], nullptr, nullptr, nullptr);
  mini_map->set_positioning(10, 2, 10, 15, 0, 250, 250, 140, 140, nullptr, nullptr, nullptr, nullptr);
  tool_panel->set_positioning(8, 2, 2, 2, 2, 0, 0, 150, 150, nullptr, nullptr, mini_map, nullptr);
  // Over the map view's bottom edge, on the tool panel: shown, it hides none of the tab's controls.
  help_line->set_positioning(8, 4, 4, 4, 4, 0, 0, 50, 50, nullptr, nullptr, mini_map, tool_panel);
  help_button->set_positioning(10, 5, 5, 5, 5, 20, 20, 20, 20, nullptr, nullptr, nullptr, nullptr);
  // The tool panel's width beside the mini-map (the tabs that show the mini-map hold the
  // controls that reach farthest right).
  const int mini_left = get_width() - 15 - 250;
  fit_tool_panel_controls(mini_left - 2 - 2);
  // The Units tab's kind buttons: a block of two rows above the tool panel, 4 and 3 below.
  if (unit_kind_buttons[0]) {
    pnl_btn* const* k = unit_kind_buttons.data();
    k[2]->set_positioning(8, 1, 1, 1, 1, 113, 113, 23, 23, nullptr, nullptr, nullptr, tool_panel);
    k[3]->set_positioning(8, 1, 1, 1, 1, 114, 114, 23, 23, k[2], nullptr, nullptr, tool_panel);
    k[0]->set_positioning(8, 1, 1, 1, 1, 113, 113, 23, 23, nullptr, nullptr, nullptr, k[2]);
    k[1]->set_positioning(8, 1, 1, 1, 1, 114, 114, 23, 23, k[0], nullptr, nullptr, k[2]);
    // Its master list: the side column left of the view, between the menu button and the block.
    unit_list->set_positioning(7, 0, 6, 0, 1, 230, 230, 0, 0, nullptr, menu_button, nullptr, k[0]);
    unit_scroll->set_positioning(7, 0, 6, 0, 1, 20, 20, 0, 0, unit_list, menu_button, nullptr, k[0]);
  }
  // The Units and Triggers tabs have a side column left of the view; the others none.
  layout_trigger_column();
  panel* side = current_tab == 10 ? trigger_side_column() : static_cast<panel*>(unit_scroll);
  map_view->set_positioning(7, 1, 6, 0, 3, 0, 0, 0, 0, side, menu_button, nullptr, tool_panel);
}

// The places these controls have on a wide screen run past the tool panel's right edge at
// 800 pixels and under the mini-map, where they can be neither seen whole nor clicked: the
// labels narrow to the room left, the diplomacy columns move left as one block.
void scr_sed::fit_tool_panel_controls(int tool_width) {
  const int right = tool_width - 2;   // the last column a control may use, from the panel's corner
  auto label_width = [&](int x, int width) { return std::max(1, std::min(width, right - x + 1)); };
  for (int k = 0; k < 5; ++k)
    if (unit_tool_labels[size_t(k)]) unit_tool_labels[size_t(k)]->set_fixed_position(425, 4 + 25 * k, label_width(425, 150), 22);
  for (int k = 0; k < 2; ++k)
    if (custom_radio_labels[size_t(k)])
      custom_radio_labels[size_t(k)]->set_fixed_position(450, 18 + 20 * k, label_width(450, 120), 18);
  // Eight columns 31 apart, the last 30 wide; never left of the row captions (177).
  const int first = std::max(180, std::min(300, right + 1 - (31 * 7 + 30)));
  for (int k = 0; k < 8; ++k) {
    const int x = first + 31 * k;
    if (diplomacy_column_captions[size_t(k)]) diplomacy_column_captions[size_t(k)]->set_fixed_position(x, 28, 30, 22);
    if (allied_boxes[size_t(k)]) allied_boxes[size_t(k)]->set_fixed_position(x, 112, 26, 18);
    for (int st = 0; st < 3; ++st)
      if (stance_buttons[size_t(k)][size_t(st)]) stance_buttons[size_t(k)][size_t(st)]->set_fixed_position(x, 52 + 20 * st, 26, 18);
  }
}

void scr_sed::draw() {
  panel_ez::draw();
  const ui::Rect& whole = get_clip_rect();
  // The background just painted over the view's part of it (the help line's every change
  // redraws the screen): the view, which otherwise draws only what changed, draws it again.
  if (map_view && map_view->get_active()) {
    const ui::Rect& v = map_view->get_clip_rect();
    const ui::Rect over{std::max(v.left, whole.left), std::max(v.top, whole.top), std::min(v.right, whole.right),
                        std::min(v.bottom, whole.bottom)};
    if (over.left <= over.right && over.top <= over.bottom) map_view->area_uncovered(over);
  }
  if (!bevel_look || !map_view || !render_area) return;
  // Only a whole redraw frames the strips; a part of the screen keeps what it has.
  if (whole.left != rect.left || whole.top != rect.top || whole.right != rect.right || whole.bottom != rect.bottom)
    return;
  // The screen's background went over the view too (a control hidden uncovers the screen).
  map_view->set_redraw(2);
  const ui::Rect& view = map_view->rect;
  const uint8_t* c = get_bevel_colors();
  begin_draw(0);
  if (ui::area_lock(render_area, "scr_sed::draw")) {
    if (view.top - 1 > rect.top)
      ui::area_draw_bevel3(render_area, {rect.left, rect.top, rect.right, view.top - 1}, c[0], c[1], c[2], c[3], c[4],
                           c[5]);
    if (view.bottom + 1 < rect.bottom)
      ui::area_draw_bevel3(render_area, {rect.left, view.bottom + 1, rect.right, rect.bottom}, c[0], c[1], c[2], c[3],
                           c[4], c[5]);
    ui::area_unlock(render_area);
  }
  end_draw();
}

// ---- idle and rollover help --------------------------------------------------------------------

int scr_sed::handle_idle() {
  VORSK_Game* g = game();
  if (g && g->game_mode == 7) {
    if (g->wait_cursor_state) g->set_arrow_cursor();
    game_services::sync_view_state();
    View_Game_State& v = view_game_state();
    v.brush_size = brush_size;
    v.edit_value_1 = paint_terrain;
    v.edit_value_2 = paint_elevation;
    v.grid_spacing = grid_spacing;
    KVO_Player* p = world ? world->get_player(current_player) : nullptr;
    KVO_Static_Object* last = p ? p->last_selected : nullptr;
    if (last != watched_object) {
      watched_object = last;
      if (current_tab == 4 && contents_list && contents_list->get_active()) fill_contents_list();
    }
    const uint32_t now = ui::host::now_ms();
    if (now - last_map_redraw >= map_redraw_interval && !the_panel_system.get_modal_panel()) {
      if (map_view) map_view->set_redraw(1);
      last_map_redraw = now;
      if (now - last_mini_map_redraw >= mini_map_redraw_interval) {
        if (mini_map) mini_map->set_redraw(1);
        last_mini_map_redraw = now;
      }
    }
  }
  return panel::handle_idle();
}

int scr_sed::handle_mouse_move(int x, int y, int control, int shift) {
  if (!help_line) return panel_ez::handle_mouse_move(x, y, control, shift);
  help_line->clear_message();
  // Every child under the pointer shows its help in turn: the last, drawn on top, stays.
  auto search = [&](panel* parent) {
    bool found = false;
    for (panel* child = parent->first_child(); child; child = child->next_sibling()) {
      if (!child->get_active() || child == help_line || child->get_help_string_id() == -1) continue;
      const ui::Rect& r = child->rect;
      if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
      VORSK_Game* g = game();
      const char* text = g ? g->get_string(child->get_help_string_id()) : "";
      help_line->show_message(0, text, 255, 0, help_line->font, help_line->font_width, help_line->font_height, 0,
                              nullptr, -1);
      help_line->set_active(1);
      found = true;
    }
    return found;
  };
  if (!search(this)) search(tool_panel);
  help_line->set_redraw(2);
  return panel_ez::handle_mouse_move(x, y, control, shift);
}

// ---- focus and keys ----------------------------------------------------------------------------

int scr_sed::handle_mouse_down(int button, int x, int y, int control, int shift) {
  const int r = panel_ez::handle_mouse_down(button, x, y, control, shift);
  // A click on a field of the tool panel (or on the terrain list, which is longer than it
  // shows) gives it the keys; the next click elsewhere gives
  // them back to the map view, so the editor's keys work again. A side column's list keeps
  // the focus its own click gave it, as before fields took the keys.
  if (button == 1 && map_view && tool_panel && !the_panel_system.get_modal_panel()) {
    panel* f = tool_panel->focused_child;
    const bool on_field = f && (f->get_kind() == ui::PANEL_EDIT || f == terrain_list) && f->is_inside(x, y);
    if (on_field)
      set_focused_child(tool_panel);
    else if (focused_child == tool_panel)
      set_focused_child(map_view);
  }
  return r;
}


void scr_sed::return_keys_to_map() {
  if (map_view && focused_child == tool_panel) set_focused_child(map_view);
}

void scr_sed::show_object_overlay() {
  // The overlay frames every object with its footprint, so that the editor shows what stands
  // where among trees and buildings; without it only the selection is framed.
  const VORSK_Game* g = game();
  const int mode = g ? g->object_overlay_mode : 0;
  kvo_object_host().frame_style = mode == 2 || mode == 3 ? 3 : 2;
}

void scr_sed::select_player_key(int n) {
  // The tabs with their own player lists take the digit with their list (their contents
  // follow); the others only change the player being edited.
  if (n == 0 && current_tab != 4) return;
  if (current_tab == 4) set_units_player(n);
  else set_current_player(n);
}

int scr_sed::key_down_action(int key, intptr_t, int alt, int control, int) {
  VORSK_Game* g = game();
  if (the_panel_system.get_modal_panel() || alt || !g) return 0;
  if (control) {
    for (int t = 0; t < TABS; ++t)
      if (key == TAB_KEYS[t]) {
        tab_buttons[size_t(t)]->set_state(1);
        set_tab(t + 1);
        return 0;
      }
    if (key == 'A') {
      g->object_overlay_mode = g->object_overlay_mode == 3 ? 0 : 3;
      show_object_overlay();
      if (map_view) map_view->set_redraw(2);
      return 1;
    }
    if (key == 'B') {
      const int last = g->get_cheat_override() ? 8 : 1;
      grid_spacing = grid_spacing >= last ? 0 : grid_spacing + 1;
      view_game_state().grid_spacing = grid_spacing;
      if (map_view) map_view->set_redraw(2);
      return 0;
    }
    // The trigger dumps: only for the developer.
    if (g->get_cheat_override() == 1) {
      if (key == 'Y' || key == platform::VK_F10) write_trigger_info_dump();
      if (key == 'Z' || key == platform::VK_F11) write_trigger_text_dump();
    }
    return 0;
  }
  if (key == ui::VK_ESCAPE) {
    if (KVO_Player* p = world ? world->get_player(current_player) : nullptr) p->clear_selection();
    if (map_view) map_view->set_redraw(2);
    return 0;
  }
  if (key >= '0' && key <= '8') select_player_key(key - '0');
  return 0;
}

// ---- actions -----------------------------------------------------------------------------------

intptr_t scr_sed::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (!from) return 0;
  VORSK_Game* g = game();
  if (from != map_view) reselect_trigger_objects();
  if (from == map_view) {
    // The copy mode's marked rectangle waits for the copy button: the mode stays.
    if (code == 17 && current_tab == 2 && terrain_mode == 4) return 1;
    // In the Triggers tab a pick sets the trigger's fields first.
    if (current_tab == 10) trigger_map_pick(code, v1, v2);
    if (code == 0 || code == 16 || code == 17 || code == 25 || code == 26) {
      if (g) g->set_interface_mode(0, 0);
      return 1;
    }
  }
  for (int t = 0; t < TABS; ++t)
    if (from == tab_buttons[size_t(t)]) {
      if (code == 1) set_tab(t + 1);
      return 1;
    }
  if (from == menu_button) {
    if (code == 1) {
      auto* menu = new ScenarioMenuDialog(this);
      if (menu->error) ui::destroy_panel(ScenarioMenuDialog::NAME);
    }
    return 1;
  }
  if (from == help_button) {
    if (code == 1) enter_help_mode();
    return 1;
  }
  const char* n = from->get_name();
  if (n && std::strcmp(n, MAP_FAILED_DIALOG) == 0) {
    if (code == 0) ui::destroy_panel(MAP_FAILED_DIALOG);
    return 1;
  }
  if (n && std::strcmp(n, "OKDialog") == 0) {
    if (code == 0) {
      ui::destroy_panel("OKDialog");
      set_tab(3);
    }
    return 1;
  }
  if (n && (std::strcmp(n, "QuitSaveDialog") == 0 || std::strcmp(n, "OpenSaveDialog") == 0 ||
            std::strcmp(n, "NewSaveDialog") == 0)) {
    const std::string which = n;
    the_panel_system.set_current_panel(NAME, 0);
    ui::destroy_panel(which.c_str());
    if (which == "QuitSaveDialog") {
      if (code == 0) save(0, TO_MENUS);
      else if (code == 1) to_menus();
    } else if (which == "OpenSaveDialog") {
      if (code == 0) save(0, TO_OPEN);
      else if (code == 1) open_scenario_editor_open_screen();
    } else {
      if (code == 0) save(0, TO_NEW);
      else if (code == 1 && g) g->start_scenario_editor(nullptr, 0, 0);
    }
    return 1;
  }
  // The tabs' own controls: an edit through them marks the scenario changed.
  if (current_tab >= 1 && current_tab <= 8 && switching_done && from->parent == tool_panel) modified = 1;
  if (current_tab == 1 && map_tab_action(from, code)) return 1;
  if (current_tab == 2 && terrain_tab_action(from, code)) return 1;
  if (current_tab == 3 && players_tab_action(from, code)) return 1;
  if (current_tab == 4 && units_tab_action(from, code)) return 1;
  if (current_tab >= 5 && current_tab <= 9 && scenario_tab_action(from, code)) return 1;
  if (current_tab == 10 && trigger_tab_action(from, code)) return 1;
  return panel_ez::action(from, code, v1, v2);
}

// ---- the menu's commands -----------------------------------------------------------------------

void scr_sed::to_menus() {
  VORSK_Game* g = game();
  if (!g) return;
  if (g->go_to_menu(1)) ui::destroy_panel(NAME);
  else g->close_window();
}

void scr_sed::menu_new() {
  if (modified) popup_yes_no_cancel_dialog_by_id(9287, "NewSaveDialog", 450, 100);
  else if (VORSK_Game* g = game()) g->start_scenario_editor(nullptr, 0, 0);
}

void scr_sed::menu_open() {
  if (modified) popup_yes_no_cancel_dialog_by_id(9287, "OpenSaveDialog", 450, 100);
  else open_scenario_editor_open_screen();
}

void scr_sed::menu_quit() {
  VORSK_Game* g = game();
  if (g) g->set_difficulty(saved_difficulty);
  if (modified) popup_yes_no_cancel_dialog_by_id(9287, "QuitSaveDialog", 450, 100);
  else to_menus();
}

bool scr_sed::players_valid(int destroy_menu) {
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  bool active = false, human = false;
  for (int slot = 0; info && slot < PLAYERS; ++slot)
    if (info->get_player_active(slot)) {
      active = true;
      if (info->get_player_is_human(slot)) human = true;
    }
  if (active && human) return true;
  if (destroy_menu) ui::destroy_panel(ScenarioMenuDialog::NAME);
  popup_ok_dialog_by_id(active ? 10051 : 10050, nullptr, 450, 100, 1);
  return false;
}

void scr_sed::run_follow_up(int follow_up) {
  VORSK_Game* g = game();
  if (!g) return;
  if (follow_up == TO_MENUS) to_menus();
  else if (follow_up == TO_OPEN) open_scenario_editor_open_screen();
  else if (follow_up == TO_NEW) g->start_scenario_editor(nullptr, 0, 0);
}

void scr_sed::save(int destroy_menu, int follow_up) {
  commit_current();
  if (!players_valid(1)) return;
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  const std::string file = info ? info->get_file_name() : std::string();
  if (file.empty()) {
    save_as(follow_up);
    return;
  }
  VORSK_Game* g = game();
  if (!g) return;
  g->show_status_screen(1104, 0, 0, 0, 0);
  if (destroy_menu) ui::destroy_panel(ScenarioMenuDialog::NAME);
  const int saved = world->save_scenario(file.c_str());
  g->restore_previous_screen();
  if (!saved) {
    popup_ok_dialog_by_id(2403, nullptr, 450, 100, 1);
    return;
  }
  // The test copy's bare name leaves the changes marked: they are not in a file of the player's.
  if (file != TEST_NAME) modified = 0;
  run_follow_up(follow_up);
}

void scr_sed::save_as(int follow_up) {
  commit_current();
  if (!players_valid(0)) return;
  auto* screen = new VORSK_Screen_Save_Game(2, "", follow_up);
  if (screen->error) {
    delete screen;
    popup_ok_dialog_by_id(2403, nullptr, 450, 100, 1);
    return;
  }
  the_panel_system.set_current_panel("Save Game Screen", 0);
  ui::destroy_panel(ScenarioMenuDialog::NAME);
}

void scr_sed::save_default() {
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  if (info && info->get_file_name().empty()) info->set_file_name(TEST_FILE);
  save(0, NONE);
}

std::string scr_sed::save_for_test() {
  commit_current();
  if (!players_valid(0)) return {};
  VORSK_Game* g = game();
  if (!g || !world) return {};
  g->show_status_screen(1104, 0, 0, 0, 0);
  if (!world->save_scenario(TEST_FILE)) {
    g->restore_previous_screen();
    popup_ok_dialog_by_id(2403, nullptr, 450, 100, 1);
    return {};
  }
  return TEST_NAME;
}

bool scr_sed::save_under(const std::string& file, int follow_up, panel_ez* asking) {
  VORSK_Game* g = game();
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  if (!g || !info) return false;
  g->show_status_screen(1104, 0, 0, 0, 0);
  // The record keeps its name only once the file is there: a failed save leaves it as it was.
  const std::string before = info->get_file_name();
  info->set_file_name(file.c_str());
  if (!world->save_scenario(file.c_str())) {
    info->set_file_name(before.empty() ? nullptr : before.c_str());
    g->restore_previous_screen();
    if (asking) asking->popup_ok_dialog_by_id(2403, nullptr, 450, 100, 1);
    return false;
  }
  modified = 0;
  if (follow_up == NONE) the_panel_system.set_current_panel(NAME, 0);
  else run_follow_up(follow_up);
  ui::destroy_panel("Status Screen");
  ui::destroy_panel("Save Game Screen");
  return true;
}
