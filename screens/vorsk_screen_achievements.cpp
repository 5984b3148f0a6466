// The Achievements Screen and the Aftermath Screen (see the header).
#include "screens/vorsk_screen_achievements.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "media/kvo_music_player.h"
#include "media/kvo_stream_manager.h"
#include "scenario/kvo_scenario.h"
#include "screens/replay_control_set.h"
#include "screens/tpnl_tml.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_status.h"
#include "ui/panel_ez.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_world.h"

using achievements::MAX_COLUMNS;
using achievements::MAX_ROWS;
using achievements::TABS;

namespace {

// Shows the players' statistics in tabs and, before it, a text screen for a scenario's result. The
// two opening functions at the end choose a mode, construct the screen and make panels current by
// name. The constructor builds the child panels once. After that, show_tab asks the world for one
// tab's figures, keeps them in shown and pushes them into the labels, and the drawing and mouse
// code read that stored copy. The ways out are chosen in action and key_down_action. The stream
// ids below are shared by the whole file, not owned by one screen object, and -1 means not open.
constexpr int CELL_X = 145, CELL_W = 94, ROW_STEP = 52;
constexpr int RESTART_X = 501;
constexpr int TAB_FACE_X[TABS] = {82, 190, 298, 406, 515, 622};
constexpr int TAB_FACE_Y[TABS] = {518, 521, 521, 521, 520, 519};
constexpr int LEAVE_HOTKEY = 44;

// The victory and defeat streams the game plays on this screen.
int victory_stream = -1, defeat_stream = -1;

// Cell colours by the row player's colour index; others white.
ui::Rgb cell_colour(int index) {
  static constexpr uint8_t C[8][3] = {{12, 45, 107}, {107, 9, 6}, {6, 52, 9}, {59, 49, 0},
                                      {11, 51, 53},  {42, 17, 48}, {4, 2, 1},  {40, 24, 7}};
  if (index < 0 || index > 7) return ui::make_rgb(255, 255, 255);
  return ui::make_rgb(C[index][0], C[index][1], C[index][2]);
}

// Counts the nodes that are possible, being researched or already had. A unit node also needs an
// enabling_research of 0 or more, so one with a negative value adds nothing whatever its state.
int32_t count_available(const VORSK_Tech_Tree& tree) {
  auto counts = [](int32_t s) { return s == TECH_POSSIBLE || s == TECH_RESEARCHING || s == TECH_HAD; };
  int32_t n = 0;
  for (const Tech_Research_Node& r : tree.researches) n += counts(r.state) ? 1 : 0;
  for (const Tech_Unit_Node& u : tree.units) n += u.enabling_research >= 0 && counts(u.state) ? 1 : 0;
  return n;
}

KVO_Player* local_player(KVO_Game_World* w) { return w ? w->get_player(w->local_player) : nullptr; }

// A missing world or player counts as not won, so the callers then take the defeat music and the
// defeat text.
bool local_player_won(KVO_Game_World* w) {
  KVO_Player* p = local_player(w);
  return p && p->game_status == STATUS_WON;
}

}  // namespace

// ---- statistics ---------------------------------------------------------------------------

achievements::Source scr_ach::world_source(VORSK_Game& game, KVO_Game_World& world) {
  achievements::Source s;
  // The count includes entry 0, which this screen's rows skip: row r belongs to player r + 1.
  s.player_count = int(world.players.size());
  KVO_Game_World* w = &world;
  // Looks the player up again on each call and gives null when the player or its victory record is
  // missing; the three callbacks below turn that into 0.
  auto score = [w](int p) -> KVO_Victory_Conditions* {
    KVO_Player* player = w->get_player(p);
    return player ? player->victory.get() : nullptr;
  };
  s.value = [score](int p, int item) { return score(p) ? score(p)->get_score_value_by_id(item) : 0; };
  s.category_points = [score](int p, int c) { return score(p) ? score(p)->get_score_by_category(c) : 0; };
  s.total = [score](int p) { return score(p) ? score(p)->score_total : 0; };
  // Gives 0 when the player is of another class, has no history or has no event of this kind, so
  // an event at time 0 can't be told from none.
  s.event_time = [w](int p, int kind) -> int64_t {
    auto* player = dynamic_cast<VORSK_Player*>(w->get_player(p));
    const VORSK_History_Event* e = player && player->history ? player->history->find_event(uint8_t(kind)) : nullptr;
    return e ? int64_t(e->world_time) : 0;
  };
  s.available_researches = [w](int p) {
    auto* player = dynamic_cast<VORSK_Player*>(w->get_player(p));
    return player ? count_available(player->tech_tree) : 0;
  };
  s.text = [&game](int id) {
    // The zeroed buffer gives an empty string if nothing is copied into it.
    char text[512] = {};
    game.copy_string(id, text, sizeof text);
    return std::string(text);
  };
  return s;
}

// ---- the Achievements Screen --------------------------------------------------------------

scr_ach::scr_ach(const char*, int m) : screen_panel("Achievements Screen"), mode(m) {
  VORSK_Game* g = the_vorsk_game();
  // Remembers a pause that was on before the screen opened, so that back_to_game doesn't lift it.
  paused_before = g && g->auto_paused_state != 0;
  if (!setup(g ? g->main_render_area() : nullptr, "scr10", 50061)) {
    error = 1;
    return;
  }
  set_design_size(800, 600);
  // On false some children are still null. The null initialisers in the header let the destructor
  // delete such a half-built screen.
  if (!build()) {
    error = 1;
    return;
  }
  show_tab(1);
}

// Loads the pictures and creates the children, stopping with false at the first required one that
// fails. Positions are in the 800 by 600 design set by the constructor; the timeline's are passed
// through scale_x and scale_y here.
bool scr_ach::build() {
  VORSK_Game* g = the_vorsk_game();
  KVO_Game_World* w = g ? g->world : nullptr;
  tab_faces = ui::shape_load("sat_tabs.slp", 50765);
  button_faces = ui::shape_load("sat_btn.slp", 50768);
  team_signs = ui::shape_load("AchTeam.slp", 50769);
  if (!tab_faces || !button_faces || !team_signs) return false;
  // The marks and banners are optional: without them nothing of theirs is painted.
  marks_shape = ui::shape_load("AchDecal.slp", 50766);
  banners = ui::shape_load("PNBnr1.slp", 50762);
  click_sound = ui::host::get_sound(1);
  int h = 0;
  // mark_offsets works out text widths from this character width, so a missing or zero width is
  // replaced by 15.
  ui::host::get_font(29, &char_width, &h);
  if (char_width <= 0) char_width = 15;

  if (!create_label(this, &game_time, achievements::format_game_time(w ? w->time : 0).c_str(), 630, 16, 110, 25, 11,
                    0, 0, 0))
    return false;
  game_time->set_alignment(3, 2);
  if (!create_label_by_id(this, &title, 9936, 120, 4, 600, 35, 1, 1, 1, 0)) return false;
  if (!create_label_by_id(this, &tab_title, 9938, 120, 12, 150, 20, 4, 1, 1, 0)) return false;
  if (!create_label(this, &rollover, " ", 65, 487, 450, 55, 29, 0, 0, 1)) return false;
  timeline = create_timeline_panel(this, scale_x(30), scale_y(35), scale_x(750), scale_y(451), {13, 13, 13, 13});
  if (!timeline) return false;
  timeline->set_border(3, {bevel_colours[0], bevel_colours[1], bevel_colours[2], bevel_colours[3], bevel_colours[4],
                           bevel_colours[5]});
  timeline->set_event_icons("AchDecal.slp", 50766);
  timeline->set_background("tml_bck.slp", 50763);
  timeline->set_active(0);
  // An empty label laid over the timeline. It shows nothing itself and gives handle_mouse_move an
  // area with a help text.
  if (!create_label(this, &timeline_area, "", 33, 38, 724, 449, 29, 0, 0, 0)) return false;
  timeline_area->set_help_string_ids(42391, -1);
  if (!create_button_by_id(this, &close_box, 1002, -1, 0, 0, 0, 0, 0, 0, 0)) return false;
  close_box->set_positioning(9, 4, 4, 4, 4, 20, 20, 20, 20, nullptr, nullptr, nullptr, nullptr);
  close_box->handle_size(get_width(), get_height());
  // The box closes the game window, so it is active only in the two modes where the game is over.
  close_box->set_active(mode == 1 || mode == 2);
  // Labels, text ids and help ids run in step with the tab number. Tab 1 is at x 86 with text
  // 9871, tab 6 at 86 + 108 * 5 = 626 with text 9876.
  for (int n = 1; n <= TABS; ++n) {
    if (!create_label_by_id(this, &tabs[size_t(n - 1)], 9871 + n - 1, 86 + 108 * (n - 1), 545, 93, 40, 11, 1, 1, 0))
      return false;
    tabs[size_t(n - 1)]->set_help_string_ids(42220 + n - 1, -1);
  }
  // These facts about the game settle the continue button's text, its help and the code that
  // do_continue later switches on, so the label and the effect come from one choice.
  achievements::Situation situation;
  situation.mode = mode;
  situation.multiplayer = g && g->is_multiplayer();
  situation.campaign_scenario = g && g->is_campaign_game() && !g->is_not_scenario_game();
  situation.campaign_from_save = false;   // a campaign game is always a scenario game here
  situation.lobby_launch = g && g->comm_handler && g->comm_handler->is_lobby_launch();
  const achievements::Continue_Choice choice = achievements::continue_choice(situation);
  continue_code = choice.code;
  if (!create_button_by_id(this, &continue_button, choice.text_id, -1, 641, 496, 136, 39, 30, 0, 0)) return false;
  continue_button->set_help_string_ids(choice.help_id, -1);
  continue_button->set_draw_type(4);
  continue_button->set_state_picture(0, button_faces, 0);
  continue_button->set_state_picture(1, button_faces, 1);
  // When restarting isn't offered, restart_button stays null, and the tab order, the hover code
  // and action allow for that.
  if (achievements::offers_restart(situation)) {
    // 136 wide at 509 it would run 4 pixels into the main button at 641: it keeps a 4-pixel
    // gap instead.
    if (!create_button_by_id(this, &restart_button, 9946, -1, RESTART_X, 496, 136, 39, 30, 0, 0)) return false;
    restart_button->set_help_string_ids(42226, -1);
    restart_button->set_draw_type(4);
    restart_button->set_state_picture(0, button_faces, 0);
    restart_button->set_state_picture(1, button_faces, 1);
  }
  // Labels are made for all MAX_ROWS rows and MAX_COLUMNS columns, even without players for them,
  // so show_tab can index them without null tests and only switches them on or off.
  for (int r = 0; r < MAX_ROWS; ++r) {
    const int p = r + 1;
    KVO_Player* player = w && p < int(w->players.size()) ? w->get_player(p) : nullptr;
    if (!create_label(this, &names[size_t(r)], player ? player->name.c_str() : "", 20, 76 + ROW_STEP * r, 120, 48, 29,
                      0, 1, 1))
      return false;
    names[size_t(r)]->set_text_color(ui::make_rgb(255, 255, 255), ui::make_rgb(255, 255, 255));
    if (!create_label(this, &team_numbers[size_t(r)], "", 733, 89 + ROW_STEP * r, 30, 20, 29, 1, 1, 0)) return false;
    // The colour and status are read once, here, while show_tab refreshes teams and figures. A
    // colour of -1 marks a row without a player, which gets no banner.
    colours[size_t(r)] = player ? player->get_color_id() : -1;
    statuses[size_t(r)] = player ? player->game_status : 0;
    for (int c = 0; c < MAX_COLUMNS; ++c) {
      pnl_txt*& cell = cells[size_t(r)][size_t(c)];
      if (!create_label(this, &cell, "", CELL_X + CELL_W * c, 85 + ROW_STEP * r, CELL_W, 28, 29, 1, 1, 0))
        return false;
      cell->set_text_style(0);
      const ui::Rgb colour = player ? cell_colour(colours[size_t(r)]) : ui::make_rgb(255, 255, 255);
      cell->set_text_color(colour, colour);
    }
  }
  // Entry 0 of the players has no row, hence the minus one. An empty list gives max(0, -1) = 0
  // rows, and a long one is cut to the labels that exist.
  row_count = w ? std::min(MAX_ROWS, std::max(0, int(w->players.size()) - 1)) : 0;
  if (!create_label(this, &names_area, "", 5, 85, 125, 390, 29, 0, 0, 0)) return false;
  names_area->set_help_string_ids(42390, -1);
  if (!create_label_by_id(this, &player_header, 9937, 25, 50, 130, 55, 29, 0, 0, 0)) return false;
  if (!create_label_by_id(this, &team_header, 9945, 725, 50, 80, 25, 29, 0, 0, 0)) return false;
  // Each header shares its column's left edge with an empty help area 420 high, which reaches down
  // over the cells so that hovering over a figure explains its column. Column 2 starts at 145 + 94
  // * 2 = 333.
  for (int c = 0; c < MAX_COLUMNS; ++c) {
    if (!create_label(this, &headers[size_t(c)], "", CELL_X + CELL_W * c, 47, CELL_W, 50, 29, 1, 0, 1)) return false;
    if (!create_label(this, &help_areas[size_t(c)], "", CELL_X + CELL_W * c, 47, 95, 420, 29, 0, 0, 0)) return false;
  }
  // The second entry is null without a restart button, so the count passed leaves it out.
  panel* ring[2] = {continue_button, restart_button};
  set_tab_order(ring, restart_button ? 2 : 1);
  set_focused_child(continue_button);
  return true;
}

scr_ach::~scr_ach() {
  // Every way out stops the music first; a screen destroyed after the menus took over (its
  // destruction may wait for the end of a dispatch) leaves their music playing.
  if (music_started) stop_music();
  ui::destroy_panel("YesNoDialog");
  for (pnl_txt* t : {game_time, title, tab_title, rollover, timeline_area, names_area, player_header, team_header})
    delete t;
  delete close_box;
  delete continue_button;
  delete restart_button;
  for (auto* t : tabs) delete t;
  for (auto* t : names) delete t;
  for (auto* t : team_numbers) delete t;
  for (auto* t : headers) delete t;
  for (auto* t : help_areas) delete t;
  for (auto& row : cells)
    for (auto* t : row) delete t;
  delete timeline;
  // The pictures go after the buttons, which were given button_faces as their state pictures.
  for (KVO_Shape* s : {marks_shape, banners, tab_faces, button_faces, team_signs}) ui::shape_free(s);
}

// Switches the tab in three steps: fetch the figures, fill the row labels, then activate just the
// panels this tab uses. Numbers outside 1 to TABS are ignored, as is a call made before the title
// exists.
void scr_ach::show_tab(int n) {
  VORSK_Game* g = the_vorsk_game();
  KVO_Game_World* w = g ? g->world : nullptr;
  if (n < 1 || n > TABS || !title) return;
  // Nothing here restores the arrow; handle_idle does it once the work is over.
  if (g) g->set_wait_cursor();
  tab = n;
  shown = w && g ? achievements::make_tab(n, world_source(*g, *w)) : achievements::Tab{};
  // Set again after the fetch so that the empty Tab used without a world has its column count too.
  shown.columns = achievements::column_count(n);
  auto* vw = dynamic_cast<VORSK_World*>(w);
  for (int r = 0; r < MAX_ROWS; ++r) {
    const bool exists = r < row_count;
    const int p = r + 1;
    // Team 1 stands for no team and is the fallback for rows without a player. The number shown is
    // one lower than the stored value: a stored 3 is shown as "2", and 1 leaves the label empty.
    teams[size_t(r)] = exists && vw ? vw->get_team(p) : 1;
    team_best[size_t(r)] = exists && vw && vw->leads_team(p);
    char team[16] = "";
    if (teams[size_t(r)] > 1) std::snprintf(team, sizeof team, "%d", teams[size_t(r)] - 1);
    team_numbers[size_t(r)]->set_text(team);
    for (int c = 0; c < MAX_COLUMNS; ++c) cells[size_t(r)][size_t(c)]->set_text(shown.cells[size_t(r)][size_t(c)].c_str());
  }
  const bool on_timeline = n == 6;
  timeline_area->set_active(on_timeline);
  // The timeline is rebuilt each time its tab is chosen, and before it becomes active, so it first
  // appears with current contents.
  if (on_timeline) timeline->rebuild();
  timeline->set_active(on_timeline);
  tab_title->set_active(!on_timeline);
  names_area->set_active(!on_timeline);
  player_header->set_active(!on_timeline);
  team_header->set_active(!on_timeline);
  if (!on_timeline) tab_title->set_text_by_id(shown.title_id);
  for (int r = 0; r < MAX_ROWS; ++r) {
    const bool row = !on_timeline && r < row_count;
    names[size_t(r)]->set_active(row);
    team_numbers[size_t(r)]->set_active(row);
    for (int c = 0; c < MAX_COLUMNS; ++c) cells[size_t(r)][size_t(c)]->set_active(row && c < shown.columns);
  }
  // The header and help ids of a tab are consecutive, so column c takes the first id plus c.
  // Columns past the tab's count are switched off and keep their old texts unseen.
  for (int c = 0; c < MAX_COLUMNS; ++c) {
    const bool on = !on_timeline && c < shown.columns;
    headers[size_t(c)]->set_active(on);
    help_areas[size_t(c)]->set_active(on);
    if (on) {
      headers[size_t(c)]->set_text_by_id(shown.first_header_id + c);
      help_areas[size_t(c)]->set_help_string_ids(shown.first_help_id + c, -1);
    }
  }
  set_redraw(2);
}

// Finds where a mark goes beside a cell's text, estimating the text's width as its length times
// char_width. The cell's own position is already on the screen, so only the column width is scaled
// here.
void scr_ach::mark_offsets(int r, int c, int* mx, int* my) const {
  const pnl_txt* cell = cells[size_t(r)][size_t(std::min(c, MAX_COLUMNS - 1))];
  const int cx = cell->x, cy = cell->y;
  const int column_w = scale_x(CELL_W);
  // Mark 6 has no cell of its own and goes by the text in cell 5. For "3/4" and a width of 15, l /
  // 2 is 1 and the mark lands at cx + 15 + 47 + 16 = cx + 78; a text shorter than two characters
  // gives cx + 16.
  if (c == 6) {   // item 32 on tab 3: beside the "a/b" text of column 6
    const int l = int(shown.cells[size_t(r)][5].size());
    *mx = l / 2 > 0 ? cx + (l / 2) * char_width + 47 + 16 : cx + 16;
  } else {
    // Takes the text as centred with one character to spare on each side and steps 16 further
    // left. With a column of 94, a width of 15 and two characters, that is (94 - 60) / 2 - 16 = 1
    // pixel right of the cell's edge.
    const int l = int(shown.cells[size_t(r)][size_t(c)].size());
    *mx = cx + (column_w - (l + 2) * char_width) / 2 - 16;
  }
  *my = cy + 5;
}

// The base class draws first, then the tab pictures, banners, team signs and marks go on top.
void scr_ach::draw() {
  screen_panel::draw();
  if (!render_area) return;
  // A child that redraws its own rectangle has the screen draw that rectangle under it: the
  // pictures stay inside it, so they never cover the children around it.
  ui::area_set_clip(render_area, clip_rect);
  // The clip is set before the lock, so it has to be reset on this early way out as well as at the
  // end.
  if (!ui::area_lock(render_area, "scr_ach::draw")) {
    ui::area_reset_clip(render_area);
    return;
  }
  // The pictures come in pairs, selected first: tab 3 uses picture 4 when it is open and 5 when it
  // isn't.
  for (int n = 1; n <= TABS; ++n)
    ui::shape_draw(render_area, tab_faces, 2 * (n - 1) + (n == tab ? 0 : 1), x + scale_x(TAB_FACE_X[n - 1]),
                   y + scale_y(TAB_FACE_Y[n - 1]));
  // On tab 6 the timeline takes the place of the rows, so their banners, signs and marks are left
  // out.
  if (tab != 6) {
    for (int r = 0; r < row_count; ++r) {
      if (banners && colours[size_t(r)] >= 0) ui::shape_draw(render_area, banners, colours[size_t(r)], x, y + scale_y(74 + ROW_STEP * r));
      // Stored teams 2 to 5 use signs 0 to 3; no team, or a value beyond that, uses sign 4.
      const int t = teams[size_t(r)];
      ui::shape_draw(render_area, team_signs, t >= 2 && t <= 5 ? t - 2 : 4, x + scale_x(730),
                     y + scale_y(82 + ROW_STEP * r));
    }
    // With a single row there is nobody to compare with, so no marks are drawn.
    if (marks_shape && row_count > 1) {
      for (int r = 0; r < row_count; ++r) {
        const int top = names[size_t(r)]->y;
        // In mode 0 the game is still going on, so no row is marked as won.
        const bool won = mode != 0 && statuses[size_t(r)] == STATUS_WON;
        if (won) ui::shape_draw(render_area, marks_shape, 5, x + 8, top);
        // The two marks share a place: for a winner who also leads the team, this one moves 17
        // pixels down.
        if (team_best[size_t(r)]) ui::shape_draw(render_area, marks_shape, 4, x + 8, won ? top + 17 : top);
        for (int c = 0; c < achievements::MARK_COLUMNS; ++c) {
          if (!shown.marks[size_t(r)][size_t(c)]) continue;
          int mx = 0, my = 0;
          mark_offsets(r, c, &mx, &my);
          ui::shape_draw(render_area, marks_shape, 6, mx, my);
        }
      }
    }
  }
  ui::area_unlock(render_area);
  ui::area_reset_clip(render_area);
}

// A null or empty text becomes a single space, so the label is never given an empty string.
void scr_ach::set_rollover(const char* text) {
  if (rollover) rollover->set_text(text && *text ? text : " ");
}

// The tabs are plain labels, so clicks on them are found here by position. The base class gets the
// click in either case. The sound may be null, as it is between release_sounds and reload_sounds.
int scr_ach::handle_mouse_down(int button, int mx, int my, int control, int shift) {
  if (button == 1)
    for (int n = 1; n <= TABS; ++n)
      if (tabs[size_t(n - 1)] && tabs[size_t(n - 1)]->is_inside(mx, my)) {
        show_tab(n);
        if (click_sound) ui::host::play_sound(click_sound);
        break;
      }
  return screen_panel::handle_mouse_down(button, mx, my, control, shift);
}

// Looks for a help text under the mouse in a fixed order: tabs, then columns, then the remaining
// areas and buttons. Leaving a tab clears its text, but moving from another area to an empty spot
// keeps the last one.
int scr_ach::handle_mouse_move(int mx, int my, int control, int shift) {
  char text[1024] = {};
  int over_tab = 0;
  for (int n = 1; n <= TABS; ++n)
    if (tabs[size_t(n - 1)] && tabs[size_t(n - 1)]->is_inside(mx, my)) over_tab = n;
  const ui::Rgb white = ui::make_rgb(255, 255, 255);
  if (over_tab) {
    // The colours and the text change only on entering another tab, not on each move inside the
    // same one.
    if (over_tab != hovered_tab) {
      for (pnl_txt* t : tabs) t->set_text_color(white, white);
      tabs[size_t(over_tab - 1)]->set_text_color(ui::make_rgb(252, 237, 148), ui::make_rgb(252, 237, 148));
      copy_string(42220 + over_tab - 1, text, sizeof text);
      set_rollover(text);
      hovered_tab = over_tab;
    }
    return screen_panel::handle_mouse_move(mx, my, control, shift);
  }
  if (hovered_tab) {
    for (pnl_txt* t : tabs) t->set_text_color(white, white);
    set_rollover(" ");
    hovered_tab = 0;
  }
  const int columns = achievements::column_count(tab);
  int help = -1;
  // On the timeline the help areas are inactive, so this loop finds nothing and the search goes on
  // to timeline_area below.
  for (int c = 0; c < columns && c < MAX_COLUMNS; ++c)
    if (help_areas[size_t(c)]->get_active() && help_areas[size_t(c)]->is_inside(mx, my)) {
      // This column holds two figures as "a/b", so its help joins the two strings at offsets 5 and
      // 6. That needs two ids, which is why it returns here instead of going through help.
      if (tab == 3 && c == 5) {
        char first[512] = {}, second[512] = {};
        copy_string(shown.first_help_id + 5, first, sizeof first);
        copy_string(shown.first_help_id + 6, second, sizeof second);
        std::snprintf(text, sizeof text, "%s / %s", first, second);
        set_rollover(text);
        return screen_panel::handle_mouse_move(mx, my, control, shift);
      }
      help = shown.first_help_id + c;
      break;
    }
  if (help < 0) {
    for (panel* p : {static_cast<panel*>(names_area), static_cast<panel*>(timeline_area),
                     static_cast<panel*>(continue_button), static_cast<panel*>(restart_button)})
      if (p && p->get_active() && p->is_inside(mx, my)) {
        help = p->get_help_string_id();
        break;
      }
  }
  if (help >= 0) {
    copy_string(help, text, sizeof text);
    set_rollover(text);
  }
  return screen_panel::handle_mouse_move(mx, my, control, shift);
}

void scr_ach::leave_for_menus() {
  stop_music();
  VORSK_Game* g = the_vorsk_game();
  if (g) g->leave_game();
}

// The pause is lifted only when asked, in a single-player game, and if the game wasn't already
// paused when the screen opened. The window gets its game size while the blank screen is current,
// before the game screen shows.
void scr_ach::back_to_game(bool resume) {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return;
  if (resume && g->is_single_player() == 1 && !paused_before) g->set_pause(0, 0);
  the_panel_system.set_current_panel("Blank Screen", 0);
  g->set_game_window_size();
  the_panel_system.set_current_panel("Game Screen", 0);
}

// Code 1 resumes the game, 2 returns without touching the pause, 3 closes the window, and the rest
// go to the menus.
void scr_ach::do_continue() {
  VORSK_Game* g = the_vorsk_game();
  switch (continue_code) {
    case 1: back_to_game(true); break;
    case 2: back_to_game(false); break;
    case 3:
      stop_music();
      if (g) g->close_window();
      break;
    default: leave_for_menus(); break;
  }
  // This destroys the screen the method runs in, so no member may be used after it; action just
  // returns a constant.
  ui::destroy_panel("Achievements Screen");
}

// A replay shown to its end starts again through the session's message; any other game is
// restarted by the game.
void scr_ach::restart() {
  VORSK_Game* g = the_vorsk_game();
  stop_music();
  // Active replay controls on the game screen are the sign of a replay. Without that screen, the
  // controls or a comm handler, the plain restart is used.
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  if (g && screen && screen->replay_controls && screen->replay_controls->get_active() && g->comm_handler) {
    g->set_game_mode(5);
    g->comm_handler->post_window_message(6092);
  } else if (g) {
    g->restart_game();
  }
  ui::destroy_panel("Achievements Screen");
}

// Code 1 is a press of one of the buttons. Returning 1 marks it as handled; whatever isn't matched
// goes to the base class.
intptr_t scr_ach::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = the_vorsk_game();
  if (code == 1 && from && from == continue_button) {
    do_continue();
    return 1;
  }
  if (code == 1 && from && restart_button && from == restart_button) {
    restart();
    return 1;
  }
  if (code == 1 && from && from == close_box && (mode == 1 || mode == 2)) {
    stop_music();
    if (g) g->close_window();
    return 1;
  }
  return screen_panel::action(from, code, v1, v2);
}

int scr_ach::key_down_action(int key, intptr_t lparam, int alt, int control, int shift) {
  VORSK_Game* g = the_vorsk_game();
  const VORSK_Hotkey_Table* keys = g ? g->get_hotkey_table() : nullptr;
  // The key comes from the player's hotkey table, not from a fixed key code. Once the game is over
  // it leads to the menus, whatever the continue button would do; during a game it resumes play.
  if (keys && keys->KVO_Hotkey_Table::find_key(1, key, control != 0, alt != 0, shift != 0) == LEAVE_HOTKEY) {
    if (mode == 1 || mode == 2) leave_for_menus();
    else back_to_game(true);
    ui::destroy_panel("Achievements Screen");
    return 1;
  }
  return screen_panel::key_down_action(key, lparam, alt, control, shift);
}

// Takes off the wait cursor that show_tab puts on. The music waits for the focus, so a screen
// lying behind another doesn't start it from here.
int scr_ach::handle_idle() {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  if ((mode == 1 || mode == 2) && !music_started && has_focus()) start_music();
  return screen_panel::handle_idle();
}

// The reference is dropped when the sounds are released and fetched again in reload_sounds.
void scr_ach::release_sounds() {
  click_sound = nullptr;
  screen_panel::release_sounds();
}

int scr_ach::reload_sounds() {
  click_sound = ui::host::get_sound(1);
  return screen_panel::reload_sounds();
}

void scr_ach::start_music() {
  if (music_started) return;
  // Set before the streams are tried, so a missing manager or a file that won't open isn't tried
  // again on each idle call.
  music_started = true;
  VORSK_Game* g = the_vorsk_game();
  KVO_Stream_Manager* streams = g ? g->stream_manager : nullptr;
  if (!streams) return;
  if (local_player_won(g->world)) {
    // An id that is still open is played again without opening the file a second time.
    if (victory_stream < 0) {
      const uint8_t end = g->world ? g->world->game_over_reason : 0;
      victory_stream = streams->open_stream(end == 100 || end == 101 ? "stream\\won2.mp3" : "stream\\won1.mp3", 6, 0, 0);
    }
    if (victory_stream >= 0) streams->play(victory_stream);
  } else {
    if (defeat_stream < 0) defeat_stream = streams->open_stream("stream\\lost.mp3", 6, 0, 0);
    if (defeat_stream >= 0) streams->play(defeat_stream);
  }
}

// Stops the music player as well as the streams, since the end of a game may use both. Both ids go
// back to -1 even without a stream manager, and clearing the flag lets start_music run again.
void scr_ach::stop_music() {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->music_player) g->music_player->stop();
  KVO_Stream_Manager* streams = g ? g->stream_manager : nullptr;
  for (int* id : {&victory_stream, &defeat_stream}) {
    if (*id >= 0 && streams) {
      streams->stop(*id);
      streams->close_stream(*id);
    }
    *id = -1;
  }
  music_started = false;
}

// ---- the Aftermath Screen -----------------------------------------------------------------

VORSK_Screen_Aftermath::VORSK_Screen_Aftermath(const char* message) : screen_panel("Aftermath Screen") {
  VORSK_Game* g = the_vorsk_game();
  if (!setup(g ? g->main_render_area() : nullptr, "scr2", 50052)) {
    error = 1;
    return;
  }
  set_design_size(800, 600);
  set_text_colors(ui::make_rgb(255, 255, 255), ui::make_rgb(0, 0, 0));
  set_text_style(0);
  setup_shadow_area(0);
  if (!create_label_by_id(this, &title, 20661, 3, 12, 794, 40, 1, 1, 1, 0)) return;
  const int fonts[4] = {11, 11, 11, 11};
  if (!create_text(this, &text, "", 87, 87, 626, 426, fonts, 0, 0, 1, -1, -1)) return;
  // A null message is shown as an empty text.
  text->word_wrap_append(message ? message : "", nullptr, 0);
  if (!attach_scroll_bar(this, &scroll_bar, text, 20)) return;
  if (!create_button_by_id(this, &button, 20662, -1, 305, 550, 190, 37, 0, 0, 0)) return;
  panel* ring[] = {button};
  set_tab_order(ring, 1);
  set_focused_child(button);
}

VORSK_Screen_Aftermath::~VORSK_Screen_Aftermath() {
  delete title;
  // The scroll bar goes before the text panel it is attached to.
  delete scroll_bar;
  delete text;
  delete button;
}

// The game's end leaves the wait cursor on, which holds every input back: the screen takes
// it off once it shows, as the menus do.
int VORSK_Screen_Aftermath::handle_idle() {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->wait_cursor_state) g->set_arrow_cursor();
  return screen_panel::handle_idle();
}

intptr_t VORSK_Screen_Aftermath::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (code == 1 && from && from == button) {
    // The next screen is found by name, so it must already exist; show_end_of_game_achievements
    // constructs it first. It becomes current before this one is destroyed.
    the_panel_system.set_current_panel("Achievements Screen", 0);
    ui::destroy_panel("Aftermath Screen");
    return 1;
  }
  return screen_panel::action(from, code, v1, v2);
}

// ---- opening ------------------------------------------------------------------------------

bool show_end_of_game_achievements(VORSK_Game& g) {
  the_panel_system.set_current_panel("Blank Screen", 0);
  g.set_menu_window_size();
  g.destroy_dialogs(0);
  auto* screen = new scr_ach("", 2);
  if (screen->error) {
    // The caller's game is already over and the blank screen is up, so a failure goes on to the
    // menus.
    delete screen;
    g.leave_game();
    return false;
  }
  // This one result picks both the message, number 2 for a win and 3 otherwise, and the music file
  // below.
  const bool won = local_player_won(g.world);
  const KVO_Scenario* scenario = g.world ? g.world->scenario_info : nullptr;
  const std::string message =
      (g.is_scenario_game() || g.is_campaign_game()) && scenario ? scenario->get_message(won ? 2 : 3) : std::string();
  if (!message.empty()) {
    auto* aftermath = new VORSK_Screen_Aftermath(message.c_str());
    if (!aftermath->error) {
      the_panel_system.set_current_panel("Aftermath Screen", 0);
      // The Achievements Screen has no focus while it lies behind the text, so its idle handler
      // wouldn't start the music. The flag set here also keeps it from starting again later.
      screen->start_music();
      return true;
    }
    // Without a usable text screen the code goes on as if the scenario had no message.
    delete aftermath;
  }
  the_panel_system.set_current_panel("Achievements Screen", 0);
  if (g.music_player) g.music_player->play_file(won ? "won.mid" : "lost.mid", 0, 0);
  return true;
}

bool show_menu_achievements(VORSK_Game& g) {
  const int mode = g.world && g.world->is_game_over() ? 1 : 0;
  // The screen is built before anything else changes, so a failure returns with the current panel,
  // the window size and the menu dialog untouched.
  auto* screen = new scr_ach("", mode);
  if (screen->error) {
    delete screen;
    return false;
  }
  the_panel_system.set_current_panel("Blank Screen", 0);
  g.set_menu_window_size();
  the_panel_system.set_current_panel("Achievements Screen", 0);
  // The dialog is removed only after the new screen has become current.
  ui::destroy_panel("Menu Dialog");
  return true;
}
