// The Campaign Game Screen, the Game Mission Dialog and the Scenario Difficulty Dialog.
#include "screens/vorsk_screen_campaign_map.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/kvo_game_info.h"
#include "app/vorsk_game.h"
#include "media/kvo_music_player.h"
#include "platform/text_compare.h"
#include "screens/campaign_start.h"
#include "screens/plain_screen.h"
#include "screens/small_dialogs.h"
#include "screens/tpnl_btn.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_txt.h"

namespace {

// Leads the player from the campaign map through the mission map to a started mission, with a
// question about the difficulty on the way. The chosen campaign and mission travel through
// VORSK_Game and its game_info, not through constructor arguments: a button stores its number
// there first, and the next screen or start_mission() reads it back. The difficulty dialog reports
// to its opener by calling the opener's action(). When one map replaces the other, the new one is
// built first, then made current, and only then is the old one destroyed.
VORSK_Game* game() { return the_vorsk_game(); }

// The two picture sets: kind 2 plays the "xcam" campaigns, any other kind the "cam" ones.
struct Picture_Set {
  // The prefix forms both campaign names and picture names, such as "cam3". The mission numbers
  // are bases: the campaign number (1 to 8) is added to mission_info and mission_positions, and 30
  // times that number to mission_title and mission_caption. For "cam" campaign 3 that gives info
  // 50253, positions 50347, title 166067 and captions from 166061.
  const char* prefix;
  int map_info, map_positions, text_offset, mission_info, mission_positions, mission_title, mission_caption,
      mission_lines;
};
// In both sets mission_positions equals map_positions. The base itself belongs to the map, and the
// campaigns use base + 1 to base + 8, so a campaign number of 0 would read the map's own places.
constexpr Picture_Set CAM{"cam", 50267, 50344, 0, 50250, 50344, 165977, 165971, 8};
constexpr Picture_Set XCAM{"xcam", 53015, 53020, 300, 53120, 53020, 166287, 166271, 12};

// Returns a reference to one of the two constants, never a copy, because the mission map tells the
// sets apart by address (&set == &XCAM). Without a game it falls back to CAM.
const Picture_Set& picture_set() {
  VORSK_Game* g = game();
  return g && g->get_campaign_kind() == 2 ? XCAM : CAM;
}

// The difficulty lists' lines, top to bottom: the value each stands for and its text.
constexpr int DIFFICULTY_VALUES[3] = {3, 2, 1};
constexpr int DIFFICULTY_TEXTS[3] = {11219, 11218, 11217};

// The Main Menu again, this screen gone.
void back_to_menu(const char* name) {
  // Undoes the step 3 that the mission map sets, before the menu takes over.
  if (VORSK_Game* g = game()) g->set_campaign_step(0);
  stored_games::back_to_main_menu(name);
}

}  // namespace

// ---- the campaign map ---------------------------------------------------------------------------

VORSK_Screen_Campaign_Map::VORSK_Screen_Campaign_Map() : screen_panel(NAME) {
  VORSK_Game* g = game();
  // Runs before create_campaign_buttons() reads the campaign names, so the buttons are matched
  // against the list as it stands after the scan.
  if (g) g->scan_campaign_files();
  const Picture_Set& set = picture_set();
  places = campaign_positions::read(uint32_t(set.map_positions), 8, campaign_positions::CAMPAIGN_DEFAULTS);
  // Whoever created the screen tests error right after the constructor and deletes the screen when
  // it is set. The child pointers are still null then, which the destructor accepts.
  if (!setup(g ? g->main_render_area() : nullptr, set.prefix, set.map_info)) {
    error = 1;
    return;
  }
  setup_shadow_area(0);
  // The coordinates that follow are written for an 800 by 600 picture: the title, 200 wide at x
  // 300, is centred on x 400.
  set_design_size(800, 600);
  if (!create_label_by_id(this, &title, 11242, 300, 8, 200, 37, 1, 1, 1, 0)) return;
  if (!create_label(this, &rollover_box, "", 45, 450, 710, 130, 11, 0, 0, 1)) return;
  const auto& c = bevel_colours;
  rollover_box->set_bevel(3, c[0], c[1], c[2], c[3], c[4], c[5]);
  set_rollover_text_panel(rollover_box);
  set_rollover_keep_visible(1);
  if (!create_button_by_id(this, &back_button, 11241, -1, 0, 8, 182, 36, 0, 0, 0)) return;
  back_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  if (!plain_screen::create_quit_box(*this, &quit_box)) return;
  create_campaign_buttons();
  rollover_box->set_z_order(2, 0);
  // Only the back button is in the tab ring; the campaign buttons are left out of it.
  panel* ring[] = {back_button};
  set_tab_order(ring, 1);
  set_focused_child(back_button);
}

// Deletes the children itself. Places without a button and controls not reached by an early return
// are null, and deleting null does nothing.
VORSK_Screen_Campaign_Map::~VORSK_Screen_Campaign_Map() {
  for (tpnl_btn* b : buttons) delete b;
  for (pnl_txt* t : captions) delete t;
  for (panel* p : std::initializer_list<panel*>{title, rollover_box, back_button, quit_box}) delete p;
}

// Links the eight places of the picture with the campaign list. Names are compared without regard
// to case: if "cam3" is entry 5 of the list, campaign_index[2] becomes 5. A campaign that is not
// found keeps -1 and still gets its button, which action() then ignores.
void VORSK_Screen_Campaign_Map::create_campaign_buttons() {
  VORSK_Game* g = game();
  const Picture_Set& set = picture_set();
  const std::vector<std::string> names = g && g->game_info ? g->game_info->get_campaign_names(nullptr)
                                                           : std::vector<std::string>{};
  for (size_t n = 0; n < names.size(); ++n)
    for (int j = 1; j <= 8; ++j)
      if (platform::compare_no_case(names[n], std::string(set.prefix) + std::to_string(j)) == 0)
        campaign_index[size_t(j - 1)] = int(n);
  clear_rollovers();
  for (int i = 0; i < 8 && i < int(places.size()); ++i) {
    const campaign_positions::Place& p = places[size_t(i)];
    // A skipped place leaves a null entry, so the index in buttons still equals the campaign
    // number minus 1.
    if (!p.has_button_x) continue;
    auto* b = new tpnl_btn(render_area, this, 0, 6, 0, 0, get_background());
    if (b->error) {
      delete b;
      continue;
    }
    buttons[size_t(i)] = b;
    position_scaled(b, p.fields[0], p.fields[1], p.fields[2], p.fields[3]);
    // Each campaign has four frame numbers of its own, of which the first two are used here:
    // campaign 3 (i = 2) shows frame 9 and, pressed, frame 10.
    b->set_frame(1 + 4 * i);
    b->set_pressed_frame(2 + 4 * i);
    b->use_pressed_frame();
    b->set_state_value(0, i + 1, 0);
    // Texts lie 30 apart per campaign, and the "xcam" set starts 300 higher: its campaign 3 uses
    // 167000 + 300 + 60 = 167360.
    add_rollover(b, 167000 + set.text_offset + 30 * i, 35);
  }
  // places[i] needs no bounds check in this pass, because a button exists only where the first
  // loop found a place.
  for (int i = 0; i < 8; ++i) {
    if (!buttons[size_t(i)]) continue;
    const campaign_positions::Place& p = places[size_t(i)];
    if (!create_label_by_id(this, &captions[size_t(i)], 166000 + set.text_offset + 30 * i, p.fields[4], p.fields[5],
                            p.fields[6], p.fields[7], 11, 1, 0, 1))
      return;
    // The caption takes no mouse input, leaving the clicks to the picture button.
    captions[size_t(i)]->mouse_input = 0;
  }
}

int VORSK_Screen_Campaign_Map::handle_idle() {
  VORSK_Game* g = game();
  // The screen that opened this one may have set the wait cursor before building it. The first
  // idle call here brings the arrow back.
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  return screen_panel::handle_idle();
}

// Returns 1 for an event dealt with here and hands the rest to panel_ez. A campaign button reacts
// to codes 1 and 7 alike, the other controls to code 1 only.
intptr_t VORSK_Screen_Campaign_Map::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = game();
  if (!g || !from) return panel_ez::action(from, code, v1, v2);
  if (from == back_button && code == 1) {
    back_to_menu(NAME);
    return 1;
  }
  if (from == quit_box && code == 1) {
    g->set_campaign_step(0);
    g->close_window();
    return 1;
  }
  for (int i = 0; i < 8; ++i) {
    if (from != buttons[size_t(i)] || (code != 1 && code != 7)) continue;
    // A campaign whose file is not installed has no missions to show: its button does nothing.
    if (campaign_index[size_t(i)] < 0 || !g->game_info || !g->game_info->select_campaign(campaign_index[size_t(i)]))
      return 1;
    // The campaign number counts from 1 and follows the button, while select_campaign() took the
    // position in the list. Both must be set before the mission map is built, since its
    // constructor reads the number and the selected campaign's scenarios.
    g->game_info->set_last_campaign_number(i + 1);
    g->set_campaign_number(i + 1);
    g->set_wait_cursor();
    auto* missions = new VORSK_Screen_Campaign_Missions(2);
    // On failure this map stays the current screen, so the arrow cursor is restored at once.
    if (missions->error) {
      delete missions;
      g->set_arrow_cursor();
      return 1;
    }
    the_panel_system.set_current_panel(VORSK_Screen_Campaign_Missions::NAME, 0);
    // Comes last, after the new screen is current; no member is touched after it.
    ui::destroy_panel(NAME);
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// ---- the mission map ---------------------------------------------------------------------------

VORSK_Screen_Campaign_Missions::VORSK_Screen_Campaign_Missions(int) : screen_panel(NAME) {
  VORSK_Game* g = game();
  const Picture_Set& set = picture_set();
  const int c = g ? g->get_campaign_number() : 1;
  // The eighth "xcam" campaign is a special case: it has its own title, an extra text and no
  // difficulty list, and its difficulty is fixed at 3.
  const bool last_of_x = &set == &XCAM && c == 8;
  places = campaign_positions::read(uint32_t(set.mission_positions + c), set.mission_lines,
                                    campaign_positions::MISSION_DEFAULTS);
  const std::string info = std::string(set.prefix) + std::to_string(c);
  if (!setup(g ? g->main_render_area() : nullptr, info.c_str(), set.mission_info + c)) {
    error = 1;
    return;
  }
  setup_shadow_area(0);
  set_design_size(800, 600);
  if (!create_label_by_id(this, &title, last_of_x ? 166518 : set.mission_title + 30 * c, 25, 8, 750, 37, 1, 1, 1, 0))
    return;
  if (last_of_x && !create_label_by_id(this, &last_text, 167239, 80, 560, 400, 40, 11, 0, 0, 1)) return;
  if (!create_button_by_id(this, &back_button, 11251, -1, 0, 8, 182, 36, 0, 0, 0)) return;
  back_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  if (last_of_x) {
    if (g) g->set_difficulty(3);
  } else {
    int d = 3;
    // restore_difficulty() fills d when it succeeds; otherwise the game's present difficulty is
    // used. Without game_info d stays 3.
    if (g && g->game_info && !g->game_info->restore_difficulty(d)) d = g->get_difficulty();
    if (!create_label_by_id(this, &difficulty_caption, 11215, 605, 450, 190, 20, 0, 0, 1, 0)) return;
    if (!create_drop_down(this, &difficulty, 608, 475, 130, 24, 100, 11)) return;
    difficulty->clear_lines();
    for (int i = 0; i < 3; ++i) difficulty->append_line_by_id(DIFFICULTY_TEXTS[i], DIFFICULTY_VALUES[i]);
    d = campaign_start::difficulty_in_range(d);
    difficulty->set_selection_by_id(d);
    // Stores the value after it was brought into range, so the stored difficulty and the selected
    // line agree.
    if (g && g->game_info) g->game_info->store_difficulty(d);
  }
  if (!plain_screen::create_quit_box(*this, &quit_box)) return;
  create_mission_buttons();
  std::vector<panel*> ring;
  if (difficulty) ring.push_back(difficulty);
  ring.push_back(back_button);
  set_tab_order(ring.data(), int(ring.size()));
  set_focused_child(back_button);
  if (g) g->set_campaign_step(3);
}

VORSK_Screen_Campaign_Missions::~VORSK_Screen_Campaign_Missions() {
  // The dialog holds a pointer to this screen as its opener, so it has to go before the screen
  // does.
  ui::destroy_panel(VORSK_Scenario_Difficulty_Dialog::NAME);
  for (tpnl_btn* b : buttons) delete b;
  for (pnl_txt* t : captions) delete t;
  for (panel* p : std::initializer_list<panel*>{title, last_text, difficulty_caption, difficulty, back_button, quit_box})
    delete p;
}

// Makes a button for each scenario name the campaign reports, at most one per place: 5 names and 8
// places give 5 buttons. The eighth "xcam" campaign goes by get_scenario_count() instead.
void VORSK_Screen_Campaign_Missions::create_mission_buttons() {
  VORSK_Game* g = game();
  KVO_Game_Info* info = g ? g->game_info : nullptr;
  if (!info) return;
  const Picture_Set& set = picture_set();
  const int c = g->get_campaign_number();
  int n = int(info->get_scenario_names(nullptr).size());
  if (&set == &XCAM && c == 8) n = info->get_scenario_count();
  n = std::min(n, int(places.size()));
  for (int i = 0; i < n; ++i) {
    const campaign_positions::Place& p = places[size_t(i)];
    auto* b = new tpnl_btn(render_area, this, 0, 6, 0, 0, get_background());
    // Stops rather than skips: buttons has no gaps, so entry i must remain mission i + 1 for
    // action() and the captions.
    if (b->error) {
      delete b;
      break;
    }
    buttons.push_back(b);
    position_scaled(b, p.fields[0], p.fields[1], p.fields[2], p.fields[3]);
    b->set_state_value(0, 101 + i, 0);
    // A completed mission shows its second picture.
    b->set_frame(info->is_scenario_completed(i) ? 2 + 4 * i : 1 + 4 * i);
    // The pressed picture is the same as the completed one: mission 3 (i = 2) shows frame 9 while
    // open, and frame 10 when pressed or completed.
    b->set_pressed_frame(2 + 4 * i);
    b->use_pressed_frame();
    b->set_z_order(1, 0);
    add_rollover(b, -1, 35);
  }
  set_text_style(0);
  // Runs over the buttons really made. Caption numbers rise by 1 per mission and 30 per campaign:
  // "cam" campaign 2, mission 2 uses 165971 + 60 + 1 = 166032.
  for (size_t i = 0; i < buttons.size(); ++i) {
    const campaign_positions::Place& p = places[i];
    pnl_txt* t = nullptr;
    if (!create_label_by_id(this, &t, set.mission_caption + 30 * c + int(i), p.fields[4], p.fields[5], p.fields[6],
                            p.fields[7], 11, 1, 0, 1))
      return;
    t->set_background(2, 0);
    t->mouse_input = 0;
    t->set_z_order(1, 0);
    captions.push_back(t);
  }
}

// An id outside 1 to 3 also counts as 3, so callers always get a value from 1 to 3.
int VORSK_Screen_Campaign_Missions::chosen_difficulty() {
  if (!difficulty) return 3;
  const int id = difficulty->get_current_line_id();
  return id >= 1 && id <= 3 ? id : 3;
}

int VORSK_Screen_Campaign_Missions::handle_idle() {
  VORSK_Game* g = game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  return screen_panel::handle_idle();
}

// Expects the scenario number to be set already; action() does that before either way that leads
// here. The number counts from 1 and the position from 0, so mission 1 is position 0. Position,
// difficulty and step are all set before start_from() is called.
void VORSK_Screen_Campaign_Missions::start_mission() {
  VORSK_Game* g = game();
  if (!g || !g->game_info) return;
  if (g->music_player) g->music_player->stop();
  g->game_info->set_scenario_position(g->get_scenario_number() - 1, true);
  campaign_start::apply_settings(*g, chosen_difficulty());
  g->set_campaign_step(3);
  campaign_start::start_from(*this, NAME, 2405);
}

intptr_t VORSK_Screen_Campaign_Missions::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = game();
  if (!g || !from) return panel_ez::action(from, code, v1, v2);
  // The dialog is known by its name, as no pointer to it is kept. Once it is destroyed, from must
  // not be used again; the answer is in code and v1.
  if (const char* n = from->get_name(); n && std::strcmp(n, VORSK_Scenario_Difficulty_Dialog::NAME) == 0) {
    ui::destroy_panel(n);
    if (code == 1) {
      if (g->game_info) g->game_info->set_difficulty_chosen(1);
      // Must precede start_mission(), which takes the difficulty from this list and not from v1.
      if (difficulty) difficulty->set_selection_by_id(int(v1));
      start_mission();
    }
    return 1;
  }
  if (from == back_button && code == 1) {
    g->set_wait_cursor();
    auto* map = new VORSK_Screen_Campaign_Map();
    // Unlike the campaign map, a failure here does not stay on the screen but goes to the main
    // menu.
    if (map->error) {
      delete map;
      back_to_menu(NAME);
      return 1;
    }
    the_panel_system.set_current_panel(VORSK_Screen_Campaign_Map::NAME, 0);
    ui::destroy_panel(NAME);
    return 1;
  }
  if (from == quit_box && code == 1) {
    g->set_campaign_step(0);
    g->close_window();
    return 1;
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (from != buttons[i] || (code != 1 && code != 7)) continue;
    g->set_scenario_number(int(i) + 1);
    // The difficulty is asked once a profile: at its first mission.
    const bool asked = g->game_info && g->game_info->get_difficulty_chosen();
    // The mission starts at once when there is no list, when the list is inactive, or when the
    // question was answered before. Otherwise the dialog opens, and its answer comes back through
    // action() above.
    if (!difficulty || !difficulty->get_active() || asked) {
      start_mission();
    } else {
      auto* d = new VORSK_Scenario_Difficulty_Dialog(this, chosen_difficulty());
      // If the question cannot be shown, the mission starts with the difficulty selected in the
      // list.
      if (d->error) {
        delete d;
        start_mission();
      }
    }
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}

// ---- the difficulty question ---------------------------------------------------------------------

VORSK_Scenario_Difficulty_Dialog::VORSK_Scenario_Difficulty_Dialog(panel* from, int d)
    : dialog_panel(NAME), opener(from) {
  if (!setup(from ? from->get_render_area() : nullptr, from, 502, 409, popup_name(from), popup_id(from), 1)) return;
  set_text_colors(ui::make_rgb(255, 255, 255), 0);
  set_text_style(0);
  if (!create_label_by_id(this, &title, 20669, 20, 15, 460, 40, 1, 1, 1, 0)) return;
  // Rows are 70 apart. A text starts 12 above its 30 high radio button and is 54 high, so both
  // share a middle line: 82 + 15 = 70 + 27 = 97 in the first row.
  const int ys[3] = {82, 152, 222};
  for (int i = 0; i < 3; ++i) {
    if (!create_radio_button(this, &radios[size_t(i)], 30, ys[i], 30, 30, 0, 0)) return;
    if (!create_label_by_id(this, &texts[size_t(i)], 20670 + i, 70, ys[i] - 12, 410, 54, 11, 0, 1, 1)) return;
  }
  pnl_btn* group[3] = {radios[0], radios[1], radios[2]};
  // Every button is given the whole group, so all three must exist by now.
  for (pnl_btn* b : group) b->set_radio_group(group, 3);
  // Turns a difficulty into a row: 3 is row 0, 2 is row 1, 1 is row 2. Any other value selects row
  // 0.
  radios[size_t(d == 1 ? 2 : d == 2 ? 1 : 0)]->set_state(1);
  if (!create_label_by_id(this, &note, 20673, 30, 280, 450, 54, 11, 0, 0, 1)) return;
  if (!create_button_by_id(this, &ok_button, 4001, -1, 98, 370, 144, 30, 0, 0, 0)) return;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 263, 370, 144, 30, 0, 0, 0)) return;
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  panel* ring[] = {ok_button, cancel_button};
  set_tab_order(ring, 2);
  set_focused_child(ok_button);
  set_own_bevel(0);
}

// The opener is not deleted; the dialog only points to it.
VORSK_Scenario_Difficulty_Dialog::~VORSK_Scenario_Difficulty_Dialog() {
  for (pnl_btn* b : radios) delete b;
  for (pnl_txt* t : texts) delete t;
  for (panel* p : std::initializer_list<panel*>{title, note, ok_button, cancel_button}) delete p;
}

intptr_t VORSK_Scenario_Difficulty_Dialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from && from == ok_button && code == 1) {
    // The reverse of the constructor's mapping. Row 0 is not tested: 3 is the result whenever
    // neither of the other two is set.
    const int chosen = radios[2]->get_state() ? 1 : radios[1]->get_state() ? 2 : 3;
    // The mission map destroys this dialog inside the call, so no member may be used after it.
    if (opener) opener->action(this, 1, chosen, 0);
    return 1;
  }
  if (from && from == cancel_button && code == 1) {
    // Code 2 carries no difficulty: the mission map closes the dialog and starts nothing.
    if (opener) opener->action(this, 2, 0, 0);
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}
