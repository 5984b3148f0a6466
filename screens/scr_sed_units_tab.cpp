// The Scenario Editor's Units tab: the current player's masters listed by kind and class
// group in the side column, and the map view's placing, deleting, moving, turning and
// inspecting modes; an inspected object's contents can be taken out.
#include <algorithm>
#include <string>
#include <strings.h>
#include <utility>

#include "app/vorsk_game.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "media/kvo_sprite.h"
#include "screens/scr_sed.h"
#include "ui/render_area.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "view/kvo_main_view.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

// Text of the line with id -1 in the unit list; choosing that line leaves nothing held for
// placing.
constexpr int NO_MASTER_TEXT = 10101;
constexpr int TOOL_TEXT = 10390;      // + tool: place, delete, move, turn, inspect
constexpr int KIND_TEXT = 10395;      // + kind - 1
constexpr int CONTENTS_CAPTION = 10399, CONTENTS_TEXT = 10400;
constexpr int UNIT_LIST_HELP = 30564;
// The view's modes of the delete, move and turn tools.
constexpr int TOOL_MODES[3] = {14, 15, 20};
// Longest list entry in bytes, with the style prefix and any "!" counted in.
constexpr size_t ENTRY_TEXT = 99;

// The class groups 1 to 10 of the list, by the world's unit classes; group 10 holds what no
// other group does, and group 0 everything.
constexpr int16_t GROUP_CLASSES[10][2] = {{58, -1}, {55, -1}, {44, -1}, {17, -1}, {45, -1},
                                          {4, -1},  {18, -1}, {10, 11}, {12, -1}, {-1, -1}};

// Group 0 and numbers outside 1 to 10 let every master through. Groups 1 to 9 compare the unit
// class with both slots of row group - 1: group 8 reads row 7, so classes 10 and 11 fit.
bool fits_class_group(const KVO_Master_Static_Object& m, int group) {
  if (group <= 0 || group > 10) return true;
  auto in = [&](int g) { return m.unit_class == GROUP_CLASSES[g][0] || m.unit_class == GROUP_CLASSES[g][1]; };
  if (group < 10) return in(group - 1);
  // Group 10 is the complement of the nine before it, so its own row is not read. Class 6 stands
  // in none of those rows and lands here.
  for (int g = 0; g < 9; ++g)
    if (in(g)) return false;
  return true;
}

}  // namespace

// The redraw level is cleared before the early return, so a hidden or fully clipped preview does
// not keep a pending redraw.
void Sed_Unit_Preview::draw() {
  redraw_level = 0;
  if (!render_area || !clip_non_empty || !active) return;
  begin_draw(0);
  // The panel is wiped even when nothing is held, so choosing the no-master line removes the
  // previous picture.
  ui::area_fill(render_area, rect, 0);
  KVO_Player* p = editor_.world ? editor_.world->get_player(editor_.current_player) : nullptr;
  KVO_Master_Static_Object* m = p && editor_.master_to_place >= 0 ? p->get_master(editor_.master_to_place) : nullptr;
  KVO_Sprite* sprite = m ? m->get_standing_sprite() : nullptr;
  int16_t l = 0, t = 0, r = 0, b = 0;
  // The lock comes last in the test: a missing sprite or missing bounds never leaves the area
  // locked. The box can lie unevenly around the anchor, so half of l + r is taken off. With x 1,
  // width 150, l -20 and r 40, ax is 1 + 75 - 10 = 66; the box then spans 46 to 106, around the
  // panel's middle at 76.
  if (sprite && sprite->get_bounds(l, t, r, b, 0, 0) && ui::area_lock(render_area, "Sed_Unit_Preview::draw")) {
    // The frame's box centred in the panel.
    const int ax = x + width / 2 - (l + r) / 2, ay = y + height / 2 - (t + b) / 2;
    sprite->draw(0, 0, ax, ay, ax, ay, p->display_color, render_area, 0, 0);
    ui::area_unlock(render_area);
  }
  end_draw();
}

void scr_sed::show_unit_preview(bool shown) {
  if (!unit_preview) return;
  unit_preview->set_active(shown ? 1 : 0);
  unit_preview->set_redraw(1);
}

// Gives each master exactly one kind, so it appears under one kind button only. Types other than
// 70 and 80 fall through to kind 3, as does master 285 of type 70.
int scr_sed::master_kind(const KVO_Master_Static_Object& m) {
  // The world's prototypes carry no special-unit flag: kind 4 stays empty.
  if (m.type_code == 70) return m.id == 285 ? 3 : 1;
  if (m.type_code == 80) return m.unit_class == 34 || m.unit_class == 36 ? 1 : 2;
  return 3;
}

// Null stands for no world and no such player as well as for no master, so callers need a single
// test.
KVO_Master_Static_Object* scr_sed::master_of(int p, int id) const {
  KVO_Player* player = world ? world->get_player(p) : nullptr;
  return player ? player->get_master(id) : nullptr;
}

// The lists and buttons parented to the screen belong to the side column; the rest sit in the tool
// panel. On failure the controls made so far stay in their fields, where destroy_units_tab finds
// them.
bool scr_sed::build_units_tab() {
  panel* tp = tool_panel;
  if (!create_list(this, &unit_list, 0, 0, 230, 100, 11) ||
      !create_scroll_bar(this, &unit_scroll, unit_list, 230, 0, 20, 100, 0) ||
      !create_drop_down(tp, &units_player_list, 2, 2, 150, 22, 200, 11) ||
      !create_drop_down(tp, &class_group_list, 2, 25, 150, 22, 200, 11) ||
      !create_label_by_id(tp, &contents_caption, CONTENTS_CAPTION, 160, 2, 230, 22, 11, 0, 1, 0) ||
      !create_list(tp, &contents_list, 160, 22, 230, 90, 11) ||
      !create_button(tp, &contents_button, "-", nullptr, 160, 117, 20, 20, 11, 0, 0) ||
      !create_label_by_id(tp, &contents_text, CONTENTS_TEXT, 180, 117, 210, 22, 11, 0, 1, 0))
    return false;
  unit_list->set_help_string_ids(UNIT_LIST_HELP, -1);
  for (int k = 0; k < 5; ++k)
    if (!create_radio_button(tp, &unit_tool_buttons[size_t(k)], 400, 4 + 25 * k, 25, 25, 0, k + 1) ||
        !create_label_by_id(tp, &unit_tool_labels[size_t(k)], TOOL_TEXT + k, 425, 4 + 25 * k, 150, 22, 11, 0, 1, 0))
      return false;
  // Grouping waits until all five buttons exist, because the group is handed over as the whole
  // array.
  for (pnl_btn* b : unit_tool_buttons) b->set_radio_group(unit_tool_buttons.data(), 5);
  for (int k = 0; k < 4; ++k)
    if (!create_button_by_id(this, &unit_kind_buttons[size_t(k)], KIND_TEXT + k, -1, 0, 0, k % 2 ? 114 : 113, 23, 11, 0,
                             0))
      return false;
  unit_preview = new Sed_Unit_Preview(*this);
  if (!unit_preview->setup(render_area, tp, 1, 48, 150, 102, 0)) return false;
  unit_preview->set_positioning(8, 1, 1, 1, 0, 150, 150, 102, 102, nullptr, nullptr, nullptr, nullptr);
  // Hiding also resets the held master, the interface mode and the focus, and it uses the controls
  // without null tests. It must therefore follow the creation of all of them.
  show_units_tab(false);
  return true;
}

// Each pointer is nulled as its control is deleted, so this can run after a partial build or a
// second time. Deleting null does nothing.
void scr_sed::destroy_units_tab() {
  for (auto* group : {&unit_tool_buttons})
    for (pnl_btn*& b : *group) delete std::exchange(b, nullptr);
  for (pnl_btn*& b : unit_kind_buttons) delete std::exchange(b, nullptr);
  for (pnl_txt*& t : unit_tool_labels) delete std::exchange(t, nullptr);
  // The scroll bar was made with the unit list as its target, so it goes before the list.
  delete std::exchange(unit_scroll, nullptr);
  for (pnl_lst** l : {&unit_list, &contents_list}) delete std::exchange(*l, nullptr);
  for (pnl_drop** d : {&units_player_list, &class_group_list}) delete std::exchange(*d, nullptr);
  for (pnl_txt** t : {&contents_caption, &contents_text}) delete std::exchange(*t, nullptr);
  delete std::exchange(contents_button, nullptr);
  master_entries.clear();
  delete std::exchange(unit_preview, nullptr);
}

// Collects the masters of one kind that also pass the player's style and the chosen class group.
// The result is unsorted and has no line for "no master"; fill_unit_list adds both.
std::vector<scr_sed::Master_Entry> scr_sed::make_master_entries(int p, int kind) {
  std::vector<Master_Entry> out;
  KVO_Player* player = world ? world->get_player(p) : nullptr;
  VORSK_Game* g = the_vorsk_game();
  if (!player) return out;
  // Player 0 is matched against style 0, whatever its own style field holds.
  const int style = p == 0 ? 0 : player->style;
  const int group = class_group_list->get_current_line_id();
  for (const auto& owned : player->masters) {
    const KVO_Master_Static_Object* m = owned.get();
    if (!m || master_kind(*m) != kind || !m->fits_style(style) || !fits_class_group(*m, group)) continue;
    const char* prefix = style_prefix(m->get_style());
    const char* name = m->name_string_id > 0 && g ? g->get_string(m->name_string_id) : nullptr;
    // A master without a usable text shows its internal name behind "!". That sign sorts ahead of
    // letters and digits, so these entries gather near the top of the list.
    std::string t = name && *name ? std::string(prefix) + name : "!" + std::string(prefix) + m->name;
    if (t.size() > ENTRY_TEXT) t.resize(ENTRY_TEXT);
    out.push_back({std::move(t), m->id});
  }
  return out;
}

// The count follows the class group chosen at the moment, since it builds the same entries as the
// list and drops them.
int scr_sed::count_masters(int p, int kind) { return int(make_master_entries(p, kind).size()); }

// Keeps master_entries and the list lines in step: line k must show entry k, because choose_master
// uses the line number as an index. Without a player or masters both stay empty, even of the
// no-master line.
void scr_sed::fill_unit_list() {
  unit_list->clear_lines();
  master_entries.clear();
  KVO_Player* player = world ? world->get_player(current_player) : nullptr;
  if (!player || player->masters.empty()) return;
  VORSK_Game* g = the_vorsk_game();
  master_entries.push_back({g ? g->get_string(NO_MASTER_TEXT) : "", -1});
  for (Master_Entry& e : make_master_entries(current_player, unit_kind)) master_entries.push_back(std::move(e));
  // The no-master line is sorted along with the others, so its place depends on its text. Equal
  // names keep the order of the player's masters.
  std::stable_sort(master_entries.begin(), master_entries.end(), [](const Master_Entry& a, const Master_Entry& b) {
    return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
  });
  int current = 0;
  for (size_t k = 0; k < master_entries.size(); ++k) {
    unit_list->append_line(master_entries[k].text.c_str(), master_entries[k].master);
    if (master_entries[k].master == master_to_place) current = int(k);
  }
  unit_list->set_current_line(current);
}

// Any line outside the entries, such as the -1 passed when the tab closes, means holding nothing.
// The choice is copied to the view's state, which must agree with the editor's own fields.
void scr_sed::choose_master(int line) {
  View_Game_State& v = view_game_state();
  if (line < 0 || size_t(line) >= master_entries.size() || master_entries[size_t(line)].master < 0) {
    master_to_place = -1;
    variant_to_place = 0;
  } else {
    master_to_place = master_entries[size_t(line)].master;
    KVO_Master_Static_Object* m = master_of(current_player, master_to_place);
    variant_to_place = m && has_placement_variants(*m) ? next_placement_variant(*m) : 0;
  }
  v.held_master = master_to_place;
  v.held_variant = variant_to_place;
  // A negative line drops the held master but leaves the list's current line where it was.
  if (line >= 0 && line < unit_list->get_line_count()) unit_list->set_current_line(line);
  if (unit_preview) unit_preview->set_redraw(1);
}

// Masters of type 80 and class 6 are placed in mode 21, everything else in mode 8, including when
// nothing is held. Mode 8 passes the current sub value back in, while mode 21 passes 0.
void scr_sed::update_place_mode() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return;
  KVO_Master_Static_Object* m = master_of(current_player, master_to_place);
  view_game_state().held_master = master_to_place;
  view_game_state().held_variant = variant_to_place;
  if (m && m->type_code == 80 && m->unit_class == 6) g->set_interface_mode(21, 0);
  else g->set_interface_mode(8, g->interface_sub_value);
}

void scr_sed::set_units_player(int p) {
  KVO_Player* old = world ? world->get_player(current_player) : nullptr;
  KVO_Player* next = world ? world->get_player(p) : nullptr;
  // The new player takes over the old one's view position and tile, so the map stays put when the
  // player changes. This has to happen while current_player still names the old one.
  if (old && next && old != next) {
    next->set_view_position(old->view_x, old->view_y, 1);
    next->set_view_tile(old->view_tile_x, old->view_tile_y);
  }
  set_current_player(p);
  units_player_list->set_current_line(p);
  unit_list->clear_lines();
  master_entries.clear();
  // Filling reads current_player, so it comes after the switch. With no such player the list stays
  // cleared.
  if (next) fill_unit_list();
  if (unit_preview) unit_preview->set_redraw(1);
}

// Each line carries the object's id, which the take-out button later uses to find the object. With
// no watched object the list ends up empty.
void scr_sed::fill_contents_list() {
  contents_list->clear_lines();
  VORSK_Game* g = the_vorsk_game();
  if (watched_object)
    for (KVO_Static_Object* o : watched_object->contained) {
      if (!o || !o->master) continue;
      const char* name = o->master->name_string_id > 0 && g ? g->get_string(o->master->name_string_id) : nullptr;
      std::string t = name && *name ? name : o->master->name;
      if (t.size() > 128) t.resize(128);
      contents_list->append_line(t.c_str(), o->id);
    }
  contents_list->set_redraw(1);
}

void scr_sed::show_contents_group(bool shown) {
  const int a = shown ? 1 : 0;
  for (panel* c : std::initializer_list<panel*>{contents_caption, contents_list, contents_button, contents_text})
    c->set_active(a);
}

void scr_sed::show_units_tab(bool shown) {
  const int a = shown ? 1 : 0;
  for (panel* c : std::initializer_list<panel*>{units_player_list, class_group_list, unit_list, unit_scroll}) c->set_active(a);
  for (pnl_btn* b : unit_tool_buttons) b->set_active(a);
  for (pnl_txt* t : unit_tool_labels) t->set_active(a);
  for (pnl_btn* b : unit_kind_buttons) b->set_active(a);
  show_contents_group(shown);
  show_unit_preview(shown);
  VORSK_Game* g = the_vorsk_game();
  if (!g) return;
  if (shown) {
    unit_tool_buttons[0]->select_in_group();
    // Kind, then player, then line: set_units_player fills the list by unit_kind, and
    // choose_master reads the current line that filling has set.
    unit_kind = 1;
    set_units_player(current_player);
    choose_master(unit_list->get_current_line());
    set_focused_child(unit_list);
    update_place_mode();
    g->set_interface_mode(g->interface_mode, 4);
    show_unit_preview(true);
    // The contents group was switched on with the other controls above; it belongs to the inspect
    // tool, and the tab opens with the place tool.
    show_contents_group(false);
  } else {
    // A current player outside 1 to 8, such as player 0, is replaced by player 1 on leaving the
    // tab.
    if (current_player < 1 || current_player > 8) select_player(1, false, false);
    g->set_interface_mode(0, 0);
    choose_master(-1);
    tool_panel->set_redraw(2);
    set_focused_child(tool_panel);
  }
}

// True means the control belongs to this tab, even when the code is one it ignores; false leaves
// the event to the caller.
bool scr_sed::units_tab_action(panel* from, int code) {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return false;
  KVO_Player* player = world ? world->get_player(current_player) : nullptr;
  if (from == units_player_list) {
    if (code == 0) {
      set_units_player(units_player_list->get_current_line());
      g->set_interface_mode(g->interface_mode, 4);
      show_unit_preview(true);
      update_place_mode();
    }
    return true;
  }
  if (from == class_group_list) {
    if (code == 0) {
      fill_unit_list();
      if (unit_preview) unit_preview->set_redraw(1);
    }
    return true;
  }
  if (from == unit_list) {
    if (code == 1 || code == 2) {
      choose_master(unit_list->get_current_line());
      // Choosing a master while another tool is on returns to the place tool. Modes 8 and 21 both
      // count as placing.
      if (g->interface_mode != 8 && g->interface_mode != 21) {
        unit_tool_buttons[0]->select_in_group();
        g->set_interface_mode(8, 4);
      }
      update_place_mode();
      show_contents_group(false);
      show_unit_preview(true);
    }
    return true;
  }
  for (int k = 0; k < 5; ++k) {
    if (from != unit_tool_buttons[size_t(k)]) continue;
    if (code != 1) return true;
    if (k == 0) {
      g->set_interface_mode(8, 4);
      update_place_mode();
      show_contents_group(false);
      show_unit_preview(true);
    } else if (k <= 3) {
      contents_list->clear_lines();
      show_contents_group(false);
      show_unit_preview(false);
      if (player) player->clear_selection();
      g->set_interface_mode(TOOL_MODES[k - 1], 0);
    } else {
      show_contents_group(true);
      show_unit_preview(false);
      g->set_interface_mode(6, 0);
      fill_contents_list();
    }
    map_view->set_redraw(2);
    return true;
  }
  if (from == contents_button) {
    if (code == 1 && contents_list->get_line_count() > 0 && player && player->objects) {
      // The id is looked up among the current player's objects only. If it is not found nothing is
      // taken out, and the list is just refilled.
      const int id = contents_list->get_current_line_id();
      KVO_Static_Object* o = player->objects->find_by_id(id);
      if (o && watched_object) {
        // The object leaves its container's list before it leaves the world, and the refill below
        // then shows what remains.
        watched_object->remove_contained(o);
        o->remove_from_world();
      }
      fill_contents_list();
    }
    return true;
  }
  for (int k = 0; k < 4; ++k)
    if (from == unit_kind_buttons[size_t(k)]) {
      // The block's upper row holds kinds 1 and 2, the lower row 4 and 3.
      constexpr int KINDS[4] = {1, 2, 4, 3};
      if (code == 1) {
        // The kind is set first because filling reads it. The third button, k 2, picks kind 4,
        // which master_kind never returns, so only the no-master line is listed. The held master
        // itself is not changed here.
        unit_kind = KINDS[k];
        fill_unit_list();
        map_view->set_redraw(2);
      }
      return true;
    }
  return false;
}
