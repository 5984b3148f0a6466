// The Game Screen's layout: every child placed from the table "screen_coords.txt" ('bina'
// 50006) for the screen's width, the command grid, the chat lines and the positioning rules.
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/core/text_table.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_recorder.h"
#include "media/kvo_tile_sprite_list.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_inv.h"
#include "screens/tpnl_obj.h"
#include "screens/tpnl_tim.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_system.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"

namespace {

constexpr int LAYOUT_TABLE_ID = 50006;
// The highest row the layout reads is 41, and rows count from 0.
constexpr int TABLE_ROWS = 42;

// A missing cell gives 0, and so does a cell whose text does not start with a number, as atoi
// returns 0 for it.
int cell(const text_table& t, int row, int column) {
  const char* c = t.cell(row, column);
  return c ? std::atoi(c) : 0;
}

// A table with fewer rows or cells than the layout reads is as good as none: every child
// would land at (0, 0) with no size.
bool table_complete(const text_table& t) {
  // The row count is tested first because the loops below ask for the cells of rows up to 41.
  if (t.row_count() < TABLE_ROWS) return false;
  // These rows hold four numbers for each of three screen widths, in cells 1 to 4, 5 to 8 and 9 to
  // 12. Cell 12 is the last one read, hence 13 cells counted from 0.
  for (int row = 3; row <= 26; ++row)
    if (t.cell_count(row) < 13) return false;
  // These rows serve all widths and are read in cells 1 to 4.
  for (int row = 30; row <= 32; ++row)
    if (t.cell_count(row) < 5) return false;
  // Positioning rows are read in cells 1 to 8. A rule that uses a further cell needs this limit
  // raised with it.
  for (int row = 36; row <= 41; ++row)
    if (t.cell_count(row) < 9) return false;
  return true;
}

// The eight numbers of a positioning row as the panel's string form wants them (tokens 1-8).
std::array<char*, 9> rule_tokens(const text_table& t, int row) {
  // Token 0 stays null because the numbers start at index 1. The others are the pointers the table
  // itself returns, not copies, so the tokens must not be used after the table is gone.
  std::array<char*, 9> tokens{};
  for (int i = 1; i <= 8; ++i) tokens[size_t(i)] = const_cast<char*>(t.cell(row, i));
  return tokens;
}

}  // namespace

void VORSK_Screen_Game::layout_replay_controls(int show) {
  if (replay_controls) replay_controls->place(show != 0, get_width());
}

bool VORSK_Screen_Game::is_replay_restart_shown() const {
  return replay_controls && replay_controls->restart_shown();
}

void VORSK_Screen_Game::start_replay_view() {
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel("One Button Tech Tree Screen");
  std::vector<replay_controls::Clock_Panel> clocks = clock_panels();
  int mode = game_services::game_mode();
  // Mode and clock states are read into local variables, handed to start, and then applied from
  // the same variables, so whatever start leaves in them takes effect. end_replay_view works the
  // same way.
  replay_view.start(clocks, mode);
  if (VORSK_Game* g = the_vorsk_game()) g->set_game_mode(mode);
  // The world's sprites go with the load: the gather flag is made again afterwards.
  if (gather_flag && world && world->tile_sprites) world->tile_sprites->remove_sprite(gather_flag);
  // Two places point to the flag's sprite, the screen and the view's game state. Both are cleared,
  // or one would go on pointing at a removed sprite.
  gather_flag = nullptr;
  view_game_state().gather_flag = nullptr;
  set_clock_panels(clocks);
  set_player_interface(-1, -1);
  // Both views let go of the world here and get it back in end_replay_view.
  if (map_view) map_view->set_map(nullptr);
  if (mini_map) mini_map->set_world(nullptr);
}

// Undoes start_replay_view: the views get the world back first, then the interface is set for the
// local player, or for -1 without one. After the clocks the gather flag is made again, because the
// start dropped it.
void VORSK_Screen_Game::end_replay_view() {
  if (map_view) map_view->set_map(world);
  if (mini_map) mini_map->set_world(world);
  KVO_Player* player = game_services::local_player();
  set_player_interface(player ? player->player_number : -1, player ? player->player_number : -1);
  std::vector<replay_controls::Clock_Panel> clocks = clock_panels();
  int mode = game_services::game_mode();
  replay_view.end(clocks, mode);
  set_clock_panels(clocks);
  if (program_recorder().replaying > 0) layout_replay_controls(1);
  make_gather_flag();
  if (VORSK_Game* g = the_vorsk_game()) g->set_game_mode(mode);
}

// Entry 0 is the game clock, the entries after it are the countdowns in their order. A missing
// panel still adds an entry, with mode 0 and player -1, so that the later ones keep their places
// for set_clock_panels.
std::vector<replay_controls::Clock_Panel> VORSK_Screen_Game::clock_panels() const {
  std::vector<replay_controls::Clock_Panel> clocks;
  clocks.push_back({game_clock ? game_clock->get_mode() : 0, game_clock ? game_clock->get_player_number() : -1});
  for (const tpnl_tim* t : countdowns) clocks.push_back({t ? t->get_mode() : 0, t ? t->get_player_number() : -1});
  return clocks;
}

void VORSK_Screen_Game::set_clock_panels(const std::vector<replay_controls::Clock_Panel>& clocks) {
  for (size_t i = 0; i < clocks.size(); ++i) {
    // Entry 3 belongs to countdowns[2]. The list may hold at most one entry more than there are
    // countdowns, as clock_panels makes it.
    tpnl_tim* t = i == 0 ? game_clock : countdowns[i - 1];
    if (t) t->set_mode(clocks[i].mode, clocks[i].player);
  }
}

void VORSK_Screen_Game::view_replayed_player(int player_number) {
  VORSK_Game* g = the_vorsk_game();
  // Looking through another player's eyes needs cheats switched on or a replay running.
  if (!g || !(g->get_cheats_enabled() || program_recorder().replaying > 0)) return;
  // The selection belongs to the player being left, so it is cleared before set_player changes who
  // is local.
  if (KVO_Player* p = game_services::local_player()) p->clear_selection();
  if (map_view) map_view->set_redraw(2);
  if (g->interface_mode == 6 && g->interface_sub_value == 1) g->set_interface_mode(0, 0);
  g->set_player(player_number);
}

void VORSK_Screen_Game::place_grid(int gx, int gy, int w, int h, int step) {
  for (int i = 0; i < GRID_BUTTONS; ++i) {
    tpnl_btn* b = buttons[size_t(i)];
    // Four buttons to a row: with gx 10, gy 600 and step 42, button 6 is in column 2 of row 1 and
    // goes to (94, 642).
    b->set_fixed_position(gx + (i % 4) * step, gy + (i / 4) * step, w, h);
    b->face_shape = border;
    b->set_down(b->rest_down);
  }
}

int VORSK_Screen_Game::handle_size(int w, int h) {
  panel::handle_size(w, h);
  // A size that arrives before the children are made stops here. From here on map_view stands for
  // the whole set: many children are used through their pointers directly, so they have to exist
  // whenever it does.
  if (!map_view) return 0;

  // Placed while active, so that the positioning of one can lean on another.
  std::array<int, TRIGGER_LINES> trigger_active{};
  std::array<int, SCORE_LINES> score_active{};
  for (size_t i = 0; i < trigger_messages.size(); ++i) trigger_active[i] = trigger_messages[i]->get_active();
  for (size_t i = 0; i < score_lines.size(); ++i) score_active[i] = score_lines[i]->get_active();
  map_message->set_active(1);
  for (auto* p : trigger_messages) p->set_active(1);
  for (auto* p : notifications) p->set_active(1);
  rollover_box->set_active(1);
  for (auto* p : score_lines) p->set_active(1);
  // Trigger and score lines return to the state saved above; the map message, the notifications
  // and the rollover box end up inactive whatever they were. Each return after the activation has
  // to call this, or empty lines would stay active.
  auto put_back = [&] {
    map_message->set_active(0);
    for (auto* p : notifications) p->set_active(0);
    rollover_box->set_active(0);
    for (size_t i = 0; i < trigger_messages.size(); ++i) trigger_messages[i]->set_active(trigger_active[i]);
    for (size_t i = 0; i < score_lines.size(); ++i) score_lines[i]->set_active(score_active[i]);
  };

  std::unique_ptr<text_table> table(game_services::load_table("screen_coords", LAYOUT_TABLE_ID));
  if (!table || !table_complete(*table)) {
    report_failure(table ? "the layout table screen_coords.txt ('bina' 50006) is incomplete"
                         : "the layout table screen_coords.txt ('bina' 50006) is missing");
    error = 1;
    put_back();
    return 0;
  }
  const text_table& t = *table;
  const int width = get_width();
  // Width 1024 reads cells 5 to 8 with a grid step of 42, width 1280 cells 9 to 12 with 51, and
  // any other width cells 1 to 4 with 41.
  const int column = width == 1024 ? 5 : width == 1280 ? 9 : 1;
  const int step = width == 1024 ? 42 : width == 1280 ? 51 : 41;
  current_set = picture_sets[width == 1024 ? 1 : width == 1280 ? 2 : 0];
  auto place = [&](panel* p, int row) {
    if (p) p->set_fixed_position(cell(t, row, column), cell(t, row, column + 1), cell(t, row, column + 2),
                                 cell(t, row, column + 3));
  };

  const bool tools = debug_panel->get_active();
  if (tools) place(debug_panel, 3);
  // The map has two places in the table: row 4 beside the active debug panel, row 5 when it has
  // the room to itself.
  place(map_view, tools ? 4 : 5);
  place(resources, 6);
  place(mini_map, 7);
  // The mini-map's diamond for this size: a missing mask leaves the backdrop showing.
  if (width == 1024) mini_map->load_mask("map1024.bmp", 50408, 0);
  else if (width == 1280) mini_map->load_mask("map1280.bmp", 50409, 0);
  else mini_map->load_mask("map800.bmp", 50411, 0);
  place(era_label, 8);
  place(warning_line, 9);
  place(statistics_text, 10);
  place(object_panel, 11);
  place_grid(cell(t, 12, column), cell(t, 12, column + 1), cell(t, 12, column + 2), cell(t, 12, column + 3), step);

  // The game buttons' pictures from the set of this size.
  struct Picture_Place {
    int code, alternative, frame;
    bool both_states;
  };
  static constexpr Picture_Place PICTURES[] = {{21, 162, 0, false}, {50, 50, 2, false},   {41, 41, 4, true},
                                               {24, 24, 6, false},  {40, 40, 8, true},    {42, 42, 10, true},
                                               {161, 161, 12, false}, {166, 169, 14, false}, {44, 44, 18, false}};
  for (const Picture_Place& pp : PICTURES) {
    // Some places are shared by two buttons of which one may be missing, so the alternative code
    // is tried next. Where there is none the code is simply repeated. Buttons marked both_states
    // get the same frame for state 1 as for state 0.
    tpnl_btn* b = game_button(pp.code);
    if (!b) b = game_button(pp.alternative);
    if (!b) continue;
    b->set_state_picture(0, current_set, pp.frame);
    if (pp.both_states) b->set_state_picture(1, current_set, pp.frame);
  }
  static constexpr int BUTTON_ROWS[][3] = {{13, 168, 168}, {14, 149, 149}, {15, 13, 13},  {16, 14, 14},
                                           {17, 15, 15},   {18, 50, 50},   {19, 161, 161}, {20, 24, 24},
                                           {21, 21, 162},  {22, 166, 169}, {23, 40, 40},   {24, 41, 41},
                                           {25, 42, 42},   {26, 44, 44}};
  // Each entry is a table row, a code and its alternative: row 21 places button 21, or button 162
  // when there is no 21. With neither, place skips the null pointer.
  for (const auto& r : BUTTON_ROWS) {
    tpnl_btn* b = game_button(r[1]);
    if (!b) b = game_button(r[2]);
    place(b, r[0]);
  }

  auto rule = [&](panel* p, int mode, int row, panel* bottom) {
    auto tokens = rule_tokens(t, row);
    p->set_positioning_from_strings(mode, tokens.data(), nullptr, nullptr, nullptr, bottom);
  };
  rule(status_message, 2, 36, nullptr);
  rule(game_clock, 7, 37, nullptr);
  // All countdowns share row 38, each 20 further down: the third gets 40 added to the row's second
  // number. The trigger lines below do the same with steps of 60.
  for (int i = 0; i < COUNTDOWN_LINES; ++i)
    countdowns[size_t(i)]->set_positioning(9, cell(t, 38, 1), cell(t, 38, 2) + 20 * i, cell(t, 38, 3),
                                           cell(t, 38, 4), cell(t, 38, 5), cell(t, 38, 6), cell(t, 38, 7),
                                           cell(t, 38, 8), nullptr, nullptr, nullptr, nullptr);
  rule(map_message, 8, 39, nullptr);
  for (int i = 0; i < TRIGGER_LINES; ++i)
    trigger_messages[size_t(i)]->set_fixed_position(cell(t, 30, 1), cell(t, 30, 2) + 60 * i, cell(t, 30, 3),
                                                    cell(t, 30, 4));
  rule(rollover_box, 8, 40, nullptr);
  // The continue line stands at the top of the map, under the resource bar, never over it.
  const int side = (map_view->get_width() - 500) / 2;
  continue_label->set_positioning(7, side, map_view->get_y() + 8, side, 8, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                                  nullptr);
  // Each notification line sits on the panel before it, so the lines stack upwards from the
  // map message.
  for (int i = 0; i < NOTIFICATION_LINES; ++i)
    rule(notifications[size_t(i)], 8, 41, i == 0 ? static_cast<panel*>(map_message) : notifications[size_t(i - 1)]);

  const int chat_offset = game_services::scenario_game() && game_services::single_player() ? 214 : 0;
  const int line_step = cell(t, 31, 2);
  for (int i = 0; i < CHAT_LINES; ++i)
    chat_lines[size_t(i)]->set_fixed_position(cell(t, 31, 1), (i + 1) * line_step + chat_offset, cell(t, 31, 3),
                                              cell(t, 31, 4));
  chat_area->set_fixed_position(cell(t, 32, 1), cell(t, 32, 2) + chat_offset, cell(t, 32, 3), cell(t, 32, 4));
  const int area_step = cell(t, 32, 2);
  // This needs the heights of the map and the rollover box, so both are positioned above. A step
  // of 0 or less gives no lines instead of a division by zero.
  const int lines = area_step > 0
                        ? (map_view->get_height() - area_step - chat_offset - rollover_box->get_height()) / area_step
                        : 0;
  // Room for nine lines or more counts as room for all of them. A negative result becomes 0, and
  // with that the chat functions return before touching a line.
  chat_line_count = lines >= 9 ? CHAT_LINES : lines < 0 ? 0 : lines;

  // Runs from the last line to the first because each line but the last leans on the one after it,
  // which is then already positioned.
  for (int j = SCORE_LINES - 1; j >= 0; --j)
    score_lines[size_t(j)]->set_positioning(10, 4, 0, 4, j == SCORE_LINES - 1 ? 4 : 0, 251, 251, 20, 20, nullptr,
                                            nullptr, nullptr, j == SCORE_LINES - 1 ? nullptr : score_lines[size_t(j + 1)]);
  put_back();

  if (KVO_Player* player = game_services::local_player()) {
    set_player_interface(player->player_number, player->player_number);
  } else {
    map_view->set_player(nullptr);
    mini_map->set_player(nullptr);
    // Without a local player the remembered object is dropped as well, so the delete key finds
    // nothing to act on.
    remembered_object = nullptr;
  }
  layout_replay_controls(program_recorder().replaying > 0 ? 1 : 0);
  return 0;
}
