// The Scenario Editor's Players tab: each player's name, civilisation, colour, starting
// resources, computer-player script and era, and the number of players.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/vorsk_game.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_scenario.h"
#include "screens/scr_sed.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_civilization.h"
#include "world/kvo_game_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"

namespace {

// Edits one player at a time, with the fields on the page standing for current_player.
// select_player is the hub: it can store the fields into the scenario record and the world's
// player, switch to another player, and load that player's values. Storing has to come before
// switching, because the slot is worked out from current_player. Era, civilisation and colour
// changes also reach the world's player at once, through players_tab_action. Changing the number
// of players refills the player lists of other tabs as well.
constexpr int GAIA_TEXT = 10102, PLAYER_TEXT = 10341;   // + player - 1
constexpr int COUNT_CAPTION = 10350, ERA_CAPTION = 10351, NAME_CAPTION = 10352, NAME_ID_CAPTION = 10353;
constexpr int HUMAN_CAPTION = 10354, CIV_CAPTION = 10355, SCRIPT_CAPTION = 10356, COLOUR_CAPTION = 10357;
constexpr int RESOURCE_CAPTION = 10358;   // + field
constexpr int COUNT_TEXT = 10363;         // + players - 1
constexpr int ERA_TEXT = 10371;           // + code - 2
constexpr int HUMAN_TEXT = 10376;         // + flag
constexpr int SCRIPT_RANDOM = 10378, SCRIPT_NONE = 10379;
constexpr int COLOUR_TEXT = 10380;        // + colour
constexpr int CIVILIZATION_TEXT = 10500;  // + civilisation
constexpr int CLASS_GROUP_TEXT = 20550;   // + group

constexpr int PLAYERS = 8;
// The places of the five resource fields: (x, y of the caption); the field lies 20 below.
constexpr std::pair<int, int> RESOURCE_AT[scr_sed::RESOURCES] = {{200, 2}, {200, 46}, {275, 2}, {275, 46}, {350, 2}};
// Field k's start value (-1 none) and player attribute.
constexpr std::pair<int, int> RESOURCE_VALUES[scr_sed::RESOURCES] = {{2, 0}, {1, 1}, {3, 2}, {0, 3}, {-1, 32}};
// Era codes 2 to 6 and the research that reaches each.
constexpr int ERA_RESEARCH[5] = {59, 60, 61, 63, 39};
// Negative ids, so they can't clash with the script files, which are numbered from 0.
constexpr int RULES_RANDOM = -2, RULES_NONE = -3;

}  // namespace

// The civilisation list is filled from the world, so the world must be loaded first; without one
// the list stays empty.
bool scr_sed::build_players_tab() {
  panel* tp = tool_panel;
  if (!create_drop_down(tp, &player_list, 4, 2, 150, 20, 200, 11) ||
      !create_label_by_id(tp, &player_count_caption, COUNT_CAPTION, 4, 30, 150, 20, 11, 0, 1, 0) ||
      !create_drop_down(tp, &player_count_list, 4, 52, 150, 22, 200, 11) ||
      !create_label_by_id(tp, &era_caption, ERA_CAPTION, 4, 78, 170, 22, 11, 0, 1, 0) ||
      !create_drop_down(tp, &era_list, 4, 100, 170, 22, 120, 11) ||
      !create_label_by_id(tp, &name_caption, NAME_CAPTION, 460, 2, 100, 20, 11, 0, 1, 0) ||
      !create_edit(tp, &name_field, "", 255, 0, 460, 22, 125, 20, 11, 0, 0, 0) ||
      !create_label_by_id(tp, &name_id_caption, NAME_ID_CAPTION, 460, 48, 150, 20, 11, 0, 1, 0) ||
      !create_edit(tp, &name_id_field, "", 10, 2, 460, 68, 125, 20, 11, 0, 0, 0) ||
      !create_label_by_id(tp, &human_caption, HUMAN_CAPTION, 640, 2, 150, 20, 11, 0, 1, 0) ||
      !create_drop_down(tp, &human_list, 640, 22, 150, 20, 60, 11) ||
      !create_label_by_id(tp, &civ_caption, CIV_CAPTION, 640, 46, 150, 20, 11, 0, 1, 0) ||
      !create_drop_down(tp, &civ_list, 640, 66, 150, 20, 100, 11) ||
      !create_label_by_id(tp, &script_caption, SCRIPT_CAPTION, 460, 92, 200, 18, 11, 0, 1, 0) ||
      !create_drop_down(tp, &script_list, 460, 110, 330, 22, 150, 11) ||
      !create_label_by_id(tp, &colour_caption, COLOUR_CAPTION, 200, 92, 150, 20, 11, 0, 1, 0) ||
      !create_drop_down(tp, &colour_list, 200, 110, 150, 20, 170, 11))
    return false;
  for (int k = 0; k < RESOURCES; ++k) {
    auto [x, y] = RESOURCE_AT[k];
    if (!create_label_by_id(tp, &resource_captions[size_t(k)], RESOURCE_CAPTION + k, x, y, 70, 20, 11, 0, 1, 0) ||
        !create_edit(tp, &resource_fields[size_t(k)], "", 10, 2, x, y + 20, 70, 20, 11, 0, 0, 0))
      return false;
  }
  // Clearing matters because several lists use the line number itself as the value, and a leftover
  // line would shift them all by one.
  for (pnl_drop* d : {player_list, player_count_list, era_list, human_list, civ_list, script_list, colour_list})
    d->clear_lines();
  // Line n - 1 stands for n players; refresh_player_lists counts on this when it adds 1 to the
  // line.
  for (int n = 1; n <= PLAYERS; ++n) player_count_list->append_line_by_id(COUNT_TEXT + n - 1, n);
  for (int code = 2; code <= 6; ++code) era_list->append_line_by_id(ERA_TEXT + code - 2, code);
  for (int flag = 0; flag <= 1; ++flag) human_list->append_line_by_id(HUMAN_TEXT + flag, flag);
  // The world's civilisations but Gaia's.
  for (size_t c = 1; world && c < world->civilizations.size(); ++c)
    if (world->civilizations[c]) civ_list->append_line_by_id(CIVILIZATION_TEXT + int(c), int(c));
  script_list->append_line_by_id(SCRIPT_RANDOM, RULES_RANDOM);
  script_list->append_line_by_id(SCRIPT_NONE, RULES_NONE);
  int n = 0;
  for (const std::string& s : find_ai_scripts(the_vorsk_game())) script_list->append_line(s.c_str(), n++);
  for (int c = 0; c < PLAYERS; ++c) colour_list->append_line_by_id(COLOUR_TEXT + c, c);
  // Only the controls are hidden. Going through show_players_tab(false) would also store the still
  // empty fields into the current player.
  show_player_controls(false);
  return true;
}

void scr_sed::destroy_players_tab() {
  for (pnl_drop** d : {&player_list, &player_count_list, &era_list, &human_list, &civ_list, &script_list, &colour_list})
    delete std::exchange(*d, nullptr);
  for (pnl_txt** t : {&player_count_caption, &era_caption, &name_caption, &name_id_caption, &human_caption,
                      &civ_caption, &script_caption, &colour_caption})
    delete std::exchange(*t, nullptr);
  for (pnl_edit** e : {&name_field, &name_id_field}) delete std::exchange(*e, nullptr);
  for (pnl_txt*& t : resource_captions) delete std::exchange(t, nullptr);
  for (pnl_edit*& e : resource_fields) delete std::exchange(e, nullptr);
}

// Uses the lists of the Units, Options, Diplomacy and Victory-side tabs without testing them, so
// those tabs must already be built.
void scr_sed::refresh_player_lists() {
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  if (!info) return;
  const int count = player_count_list->get_current_line() + 1;
  for (int slot = 0; slot < PLAYERS; ++slot) info->set_player_active(slot, slot < count ? 1 : 0);
  for (pnl_drop* d : {player_list, units_player_list}) {
    d->clear_lines();
    d->append_line_by_id(GAIA_TEXT, 0);
    for (int p = 1; p <= count; ++p) d->append_line_by_id(PLAYER_TEXT + p - 1, p);
  }
  // Gaia is left out here, so player p is on line p - 1; with Gaia current, the first player's
  // line is chosen below.
  for (pnl_drop* d : {options_player_list, diplomacy_player_list}) {
    d->clear_lines();
    for (int p = 1; p <= count; ++p) d->append_line_by_id(PLAYER_TEXT + p - 1, p);
  }
  contents_list->clear_lines();
  // When the count drops from 6 to 4 while player 6 is current, player 4 takes over. This precedes
  // the line settings below, which would otherwise ask for a line that is gone. Nothing is stored
  // or loaded.
  if (current_player > count) select_player(count, false, false);
  player_list->set_current_line(current_player);
  units_player_list->set_current_line(current_player);
  options_player_list->set_current_line(current_player > 0 ? current_player - 1 : 0);
  diplomacy_player_list->set_current_line(current_player > 0 ? current_player - 1 : 0);
  if (VORSK_Game* g = the_vorsk_game()) {
    const int at = difficulty_list->find_line_by_id(g->get_difficulty());
    if (at >= 0) difficulty_list->set_current_line(at);
  }
  class_group_list->clear_lines();
  for (int k = 0; k <= 10; ++k) class_group_list->append_line_by_id(CLASS_GROUP_TEXT + k, k);
  class_group_list->set_current_line(0);
}

// Does nothing without a game or a scenario record. With commit, the fields must hold the current
// player's values, since all of them are written, changed or not.
void scr_sed::select_player(int p, bool commit, bool load) {
  VORSK_Game* g = the_vorsk_game();
  VORSK_Scenario* info = scenario();
  if (!g || !info) return;
  if (KVO_Player* now = world->get_player(current_player)) now->clear_selection();
  if (commit) {
    // The slot of the player being left; it has to be taken before set_current_player changes
    // current_player.
    const int slot = current_slot();
    KVO_Player* player = world->get_player(current_player);
    for (int k = 0; k < RESOURCES; ++k) {
      const int v = std::atoi(resource_fields[size_t(k)]->get_text());
      // Field 0 goes to start value 2 and attribute 0. Field 4 has no start value, so it lives
      // only in the player's attribute 32 and is read back from there. Empty text counts as 0.
      auto [start, attribute] = RESOURCE_VALUES[k];
      if (start >= 0) info->set_start_value(slot, start, v);
      if (player) player->set_attribute(int16_t(attribute), float(v));
    }
    info->set_player_name(slot, name_field->get_text());
    const std::string id = name_id_field->get_text();
    // An empty field is stored as -1, which the load below takes as no text id.
    info->set_player_name_id(slot, id.empty() ? -1 : std::atoi(id.c_str()));
    // The file takes the slots' names from the world's players.
    if (player && current_player > 0) player->name = info->get_player_name(slot);
    info->set_player_is_human(slot, human_list->get_current_line());
    info->set_player_civilization(slot, civ_list->get_current_line_id());
    info->set_starting_era(slot, era_list->get_current_line());
    // The choice is saved as a number: 1 random, 2 none, 0 a named script file. The load below
    // turns these back into list lines.
    const int script = script_list->get_current_line_id();
    if (script == RULES_RANDOM) {
      info->set_rules_choice(slot, 1);
      info->set_rules_name(slot, "RandomGame", 0);
    } else if (script == RULES_NONE) {
      info->set_rules_choice(slot, 2);
      info->set_rules_name(slot, "", 0);
    } else {
      info->set_rules_choice(slot, 0);
      info->set_rules_name(slot, script_list->get_current_text(), 0);
    }
    // The colour is kept by the world's player and not written to the record here, so loading it
    // also needs a player.
    if (player) player->set_color(colour_list->get_current_line_id());
  }
  set_current_player(p);
  // Must precede show_player_controls, which looks at this list's line to decide whether Gaia's
  // page is shown.
  player_list->set_current_line(p);
  if (!load) return;
  show_player_controls(true);
  // Worked out again, as current_slot() now refers to player p.
  const int slot = current_slot();
  KVO_Player* player = world->get_player(p);
  for (int k = 0; k < RESOURCES; ++k) {
    auto [start, attribute] = RESOURCE_VALUES[k];
    const int v = start >= 0 ? info->get_start_value(slot, start) : player ? int(player->attribute(attribute)) : 0;
    resource_fields[size_t(k)]->set_text(std::to_string(v).c_str());
  }
  const int id = info->get_player_name_id(slot);
  // A text found by id wins over the stored name; with no id, or an empty text, the stored name is
  // shown.
  const std::string id_text = id >= 0 ? text_of(id) : std::string();
  name_field->set_text(id_text.empty() ? info->get_player_name(slot).c_str() : id_text.c_str());
  name_id_field->set_text(id >= 0 ? std::to_string(id).c_str() : "");
  human_list->set_current_line(info->get_player_is_human(slot) ? 1 : 0);
  // Gaia's civilisation is not in the list; a civilisation that isn't found shows the first line.
  const int civ = civ_list->find_line_by_id(info->get_player_civilization(slot));
  civ_list->set_current_line(civ >= 0 ? civ : 0);
  const int era = info->get_starting_era(slot);
  era_list->set_current_line(era >= 0 && era < era_list->get_line_count() ? era : 0);
  if (player) {
    const int colour = colour_list->find_line_by_id(player->get_color_id());
    colour_list->set_current_line(colour >= 0 ? colour : 0);
  }
  const int choice = info->get_rules_choice(slot);
  int line = 0;
  if (choice == 2) {
    line = 1;
  } else if (choice != 1) {
    const std::string& name = info->get_rules_file(slot, 0);
    const int at = name.empty() ? -1 : script_list->find_line_by_text(name.c_str());
    line = at >= 2 ? at : 0;
  }
  script_list->set_current_line(line);
}

// For Gaia, everything is switched on first and the fields that don't apply are then switched off,
// so the order of the two passes matters.
void scr_sed::show_player_controls(bool shown) {
  const int a = shown ? 1 : 0;
  for (panel* c : std::initializer_list<panel*>{player_list, player_count_caption, player_count_list, era_caption, era_list,
                                                script_caption, script_list, colour_caption, colour_list, name_id_caption,
                                                name_id_field, name_caption, name_field, human_caption, human_list,
                                                civ_caption, civ_list})
    c->set_active(a);
  for (int k = 0; k < RESOURCES; ++k) {
    resource_captions[size_t(k)]->set_active(a);
    resource_fields[size_t(k)]->set_active(a);
  }
  // Gaia has no name, script or seat of its own.
  if (shown && player_list->get_current_line() == 0)
    for (panel* c : std::initializer_list<panel*>{script_caption, script_list, name_id_caption, name_id_field,
                                                  name_caption, name_field, human_caption, human_list})
      c->set_active(0);
}

// Showing loads the current player without storing, as the fields may still hold old values.
// Hiding stores them and then refreshes the other tabs' player lists.
void scr_sed::show_players_tab(bool shown) {
  if (shown) {
    VORSK_Scenario* info = scenario();
    const int era = info ? info->get_starting_era(current_slot()) : 0;
    era_list->set_current_line(era >= 0 && era < era_list->get_line_count() ? era : 0);
    int count = 0;
    for (int slot = 0; info && slot < PLAYERS; ++slot) count += info->get_player_active(slot) ? 1 : 0;
    player_count_list->set_current_line(count > 0 ? count - 1 : 0);
    select_player(current_player, false, true);
    tool_panel->set_focused_child(nullptr);
    mini_map->set_active(0);
  } else {
    show_player_controls(false);
    // Storing comes before refresh_player_lists, which can move current_player to another player
    // when the count is lower.
    select_player(current_player, true, false);
    mini_map->set_active(1);
    refresh_player_lists();
    show_player_controls(false);
  }
}

// Gives player p the civilisation's style and its own copies of the prototypes, then moves the
// player's objects over to them. Gaia, an unknown or empty civilisation, and the one the player
// already has are ignored.
void scr_sed::set_player_civilization(int p, int civ) {
  KVO_Player* player = world ? world->get_player(p) : nullptr;
  if (!player || p == 0 || civ < 0 || size_t(civ) >= world->civilizations.size() || !world->civilizations[size_t(civ)] ||
      player->civilization == civ)
    return;
  KVO_Civilization& c = *world->civilizations[size_t(civ)];
  player->civilization = int16_t(civ);
  player->style = c.style;
  // The table only grows. Masters beyond the new civilisation's prototypes, or where it has none,
  // stay as they are.
  if (player->masters.size() < c.prototypes.size()) player->masters.resize(c.prototypes.size());
  for (size_t i = 0; i < c.prototypes.size(); ++i) {
    KVO_Master_Static_Object* from = c.prototypes[i].get();
    if (!from) continue;
    // An existing master is overwritten in place, so objects that point to it stay valid and pick
    // up the new values. Only empty places get a new clone.
    if (player->masters[i]) player->masters[i]->copy_from(*from);
    else player->masters[i].reset(from->clone());
  }
  // Loops over a copy of the object list, so replacing a master can't upset the iteration. Objects
  // whose master is not the player's own entry for that id are switched to it.
  if (player->objects)
    for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(player->objects->listed().begin(), player->objects->listed().end()))
      if (o && o->master)
        if (KVO_Master_Static_Object* m = player->get_master(o->master->id); m && m != o->master) o->replace_master(m);
  if (map_view) map_view->set_redraw(2);
}

void scr_sed::set_player_era(int p, int code) {
  auto* player = dynamic_cast<VORSK_Player*>(world ? world->get_player(p) : nullptr);
  if (!player) return;
  // Attribute 6 counts eras from 0 where the codes start at 2, so code 4 matches a value of 2 and
  // nothing needs doing.
  if (int(player->attribute(6)) == code - 2) return;
  // Back to the civilisation's masters and no research, then on to the era.
  KVO_Player& base = *player;
  const int civ = base.civilization;
  // set_player_civilization returns early for the civilisation a player already has; -1 gets past
  // that test, so the masters are copied afresh.
  base.civilization = -1;
  set_player_civilization(p, civ);
  player->reset_research();
  // Code 4 picks entry 2, research 61. The range test keeps the index inside the five entries.
  if (code >= 2 && code <= 6) player->advance_to_era(ERA_RESEARCH[code - 2]);
  if (map_view) map_view->set_redraw(2);
}

// Returns true when the sender belongs to this tab. Code 0 drives the changes that take effect at
// once; the name, human, script and colour controls are claimed here without a branch of their
// own, and their values are stored by the next select_player that commits.
bool scr_sed::players_tab_action(panel* from, int code) {
  bool mine = true;
  KVO_Scenario* info = world ? world->scenario_info : nullptr;
  if (from == name_id_field || std::find(resource_fields.begin(), resource_fields.end(), from) != resource_fields.end()) {
    if (code == 0) tool_panel->set_focused_child(nullptr);
  } else if (from == era_list) {
    if (code == 0) {
      // The world's player takes the era code, while the record takes the line number.
      set_player_era(player_list->get_current_line_id(), era_list->get_current_line_id());
      if (auto* v = dynamic_cast<VORSK_Scenario*>(info)) v->set_starting_era(current_slot(), era_list->get_current_line());
    }
  } else if (from == player_list) {
    // current_player is still the old one here, so the fields are stored for that player before
    // the picked one is loaded.
    if (code == 0) select_player(player_list->get_current_line(), true, true);
  } else if (from == player_count_list) {
    if (code == 0) {
      // The order matters: store the fields, apply the new count, which may move current_player
      // down to the last remaining player, then load whoever is current now.
      select_player(current_player, true, false);
      refresh_player_lists();
      select_player(current_player, false, true);
    }
  } else if (from == civ_list) {
    if (code == 0) {
      set_player_civilization(player_list->get_current_line_id(), civ_list->get_current_line_id());
      if (info) info->set_player_civilization(current_slot(), civ_list->get_current_line_id());
    }
  } else if (from != name_field && from != human_list && from != script_list && from != colour_list) {
    mine = false;
  }
  // This runs for any sender, not just this tab's controls, as long as the name id field is not
  // empty. The typed name is cut to 1024 characters, and the name the record then returns is shown
  // if it has one.
  if ((code == 3 || code == 4) && info && *name_id_field->get_text()) {
    const int slot = current_slot();
    info->set_player_name(slot, std::string(name_field->get_text()).substr(0, 1024));
    info->set_player_name_id(slot, std::atoi(name_id_field->get_text()));
    if (!info->get_player_name(slot).empty()) name_field->set_text(info->get_player_name(slot).c_str());
  }
  // current_player is read after the branches above. After a switch, the colour list already shows
  // the new player's colour, so that player gets their own colour and not the previous one's.
  if (mine)
    if (KVO_Player* p = world ? world->get_player(current_player) : nullptr) p->set_color(colour_list->get_current_line_id());
  return mine;
}
