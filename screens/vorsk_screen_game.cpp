// The Game Screen: construction, destruction, paint and background, the game buttons and
// the set-up for a player (scheme, borders, backdrop, era text, blinks).
#include "screens/vorsk_screen_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/kvo_game_info.h"
#include "app/core/resource_file.h"
#include "app/core/text_table.h"
#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "media/kvo_sprite.h"
#include "media/kvo_stream_manager.h"
#include "media/kvo_tile_sprite_list.h"
#include "media/kvo_wave_buffer.h"
#include "media/mouseptr.h"
#include "objects/kvo_combat_object.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "scenario/vorsk_trigger_system.h"
#include "screens/debug_tool_panel.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_inv.h"
#include "screens/tpnl_obj.h"
#include "screens/tpnl_tim.h"
#include "ui/dialog_panel.h"
#include "ui/panel_system.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"
#include "units/actions/vorsk_action_research.h"
#include "units/unit_ai/unit_ai_module.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

using namespace ui;

namespace {

// The game buttons: entry, code (the alternative code when the application's flag is on),
// picture (true: "btngame2x.shp", else the current picture set) and frame, rollover and help
// ids (and their alternatives).
struct Game_Button {
  int entry, code, code_on;
  bool wide;
  int frame, rollover, help, rollover_on, help_on;
};
// Entry 21 has no row and is hidden by set_game_buttons(). The alternative columns matter where a
// row differs: entry 28 sends 166 with rollover 4128, or 169 with rollover 4129 when the advanced
// buttons are on.
constexpr Game_Button GAME_BUTTONS[] = {
    {15, 13, 13, true, 2, 4113, 4913, 4113, 4913},        {16, 14, 14, true, 6, 4114, 4914, 4114, 4914},
    {17, 15, 15, true, 0, 4115, 4915, 4115, 4915},        {18, 21, 162, false, 0, 40109, 41109, 40110, 41110},
    {19, 24, 24, false, 6, 4116, 4916, 4117, 4917},       {20, 149, 149, true, 4, 40101, 41101, 40101, 41101},
    {22, 40, 40, false, 8, 40050, 41050, 40050, 41050},   {23, 41, 41, false, 4, 40051, 41051, 40051, 41051},
    {24, 42, 42, false, 10, 40053, 41053, 40053, 41053},  {25, 161, 161, false, 12, 40108, 41108, 40108, 41108},
    {26, 50, 50, false, 2, 4140, 4940, 4140, 4940},       {27, 168, 168, true, 8, 4145, 4945, 4145, 4945},
    {28, 166, 169, false, 14, 4128, 4928, 4129, 4929},    {29, 44, 44, false, 18, 40049, 41114, 40049, 41114},
};

// One row each for the styles 1, 2 and 3; the styles 4 and 5 share the last one. style_colours()
// picks the row.
constexpr uint8_t STYLE_COLOURS[4][6] = {
    {123, 91, 73, 73, 72, 58}, {158, 155, 151, 151, 148, 144}, {73, 58, 42, 42, 30, 26}, {77, 62, 45, 45, 28, 144}};

VORSK_Game* app() { return the_vorsk_game(); }

KVO_Shape* load(const char* name, int id) { return game_services::load_shape(name, id); }

// `ok` is cleared on failure and left alone on success, so one flag can pass through a chain of
// calls. A picture without frames is freed and counts as missing.
KVO_Shape* load_required(const char* name, int id, bool& ok) {
  KVO_Shape* s = load(name, id);
  if (!s || shape_frame_count(s) < 1) {
    shape_free(s);
    s = nullptr;
    ok = false;
  }
  return s;
}

// The game buttons' pointer to the screen's mini-map.
panel* find_mini_map(panel* parent) {
  // A parent of another type gives null, so a button outside the Game Screen finds no mini-map.
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(parent);
  return screen ? screen->mini_map : nullptr;
}

}  // namespace

// A failed build leaves a partly built screen with `error` set. The destructor copes with that, so
// the creator tests `error` and deletes the object.
VORSK_Screen_Game::VORSK_Screen_Game() : screen_panel("Game Screen") {
  world = game_services::world();
  last_update = last_mini_map = host::now_ms();
  tpnl_btn::mini_map_finder = find_mini_map;
  // A scenario's hiding of the command buttons ends with its game.
  if (VORSK_Game* g = app()) g->command_panel_mode = 0;
  if (!build()) error = 1;
}

// The first reason is kept, as later ones may just follow from it; stderr gets them all.
void VORSK_Screen_Game::report_failure(const char* reason) {
  if (failure_reason.empty()) failure_reason = reason;
  std::fprintf(stderr, "Game Screen: %s\n", reason);
}

// The order matters: pictures come first because the panels are given them, then the two views,
// then the messages that have the map view as their parent, and the layout once all panels exist.
// On failure it returns at once and leaves what was made to the destructor.
bool VORSK_Screen_Game::build() {
  VORSK_Game* g = app();
  // Without its screen information the screen would show with no palette or background.
  if (g && !game_services::screen_info_present(50056)) {
    report_failure("the screen information \"scr6\" ('bina' 50056) is missing");
    return false;
  }
  if (!g || !screen_panel::setup(g->main_render_area(), "scr6", 50056)) return false;
  if (!load_shapes()) return false;
  KVO_Player* player = game_services::local_player();

  map_view = new VORSK_Main_View;
  if (!map_view->setup_view(render_area, this, 0, 0, 0, 0, 0, 1, "bordline")) return false;
  map_view->set_map(world);
  map_view->set_player(player);
  mini_map = new VORSK_Diamond_Map_View;
  if (!mini_map->setup(render_area, this, 0, 0, 0, 0, 0, nullptr)) return false;
  mini_map->set_world(world);
  mini_map->set_player(player);
  mini_map->set_main_view(map_view);
  // The callback holds `this`, which is valid as long as the mini-map lives, because the screen
  // deletes the mini-map itself.
  mini_map->redraw_game_buttons = [this](int level) { redraw_game_buttons(level); };
  map_view->mini_map = mini_map;

  resources = new tpnl_inv(render_area, this, 11, player);
  if (resources->error) return false;
  // The panel gets the addresses of the icon arrays, so load_shapes() must have filled them by
  // now. The destructor deletes the panel before it frees the pictures.
  object_panel = new tpnl_obj(render_area, this, 7, 0, 0, game_face, unit_icons.data(), building_icons.data(), player);
  if (object_panel->error) return false;

  for (int i = 0; i < BUTTONS; ++i) {
    // The first GRID_BUTTONS entries are the command buttons and get the border as their face; the
    // game buttons after them start without one.
    buttons[size_t(i)] = make_button(i < GRID_BUTTONS ? border : nullptr);
    if (!buttons[size_t(i)]) return false;
  }
  set_game_buttons();
  if (!make_messages()) return false;
  debug_panel = new debug_tool_panel;
  if (!debug_panel->setup_tools(render_area, this)) return false;
  for (tpnl_btn* b : buttons) b->set_z_order(1, 0);
  replay_controls = new Replay_Control_Set;
  if (!replay_controls->setup_controls(render_area, this, program_recorder(), replay_game())) return false;
  // Both callbacks hold `this` inside the program's one recorder, which lives longer than the
  // screen; the destructor has to take them back.
  program_recorder().world.before_load = [this] { start_replay_view(); };
  program_recorder().world.after_load = [this] { end_replay_view(); };

  layout_replay_controls(0);
  handle_size(get_width(), get_height());
  // The layout does not return its result to this function, so `error` is looked at once more
  // before the rest of the set-up.
  if (error) return false;
  set_focused_child(map_view);
  // The number -1 stands for no player: the panels are then detached and the scheme is not loaded.
  set_player_interface(player ? player->player_number : -1, player ? player->player_number : -1);

  last_ambient = host::now_ms();
  game_clock->start();
  game_clock->set_mode(0, 0);
  for (tpnl_tim* t : countdowns) {
    t->start();
    t->set_mode(0, 0);
  }
  update_countdown_lines();
  if (clock_shown) game_clock->set_mode(2, 0);
  g->set_record_game(0);
  make_gather_flag();
  apply_stored_display();
  return true;
}

// The score display and the clock are kept in the player's profile from one game to the next:
// whether the scores show, their mode (0, 2 or 3) and whether the clock shows.
void VORSK_Screen_Game::apply_stored_display() {
  VORSK_Game* g = app();
  std::uint8_t on = 0, mode = 0, clock = 0;
  // Without a game, a profile or stored flags, the display stays as build() has left it.
  if (!g || !g->game_info || !g->game_info->get_screen_flags(on, mode, clock)) return;
  const int m = mode == 2 || mode == 3 ? mode : 0;   // any other byte is the scores' mode
  set_score_display(on ? 1 : 0, m);
  clock_shown = clock ? 1 : 0;
  if (game_clock) game_clock->set_mode(clock_shown ? 2 : 0, 0);
  if (map_view) map_view->set_redraw(2);
  // The radio buttons must agree with the restored mode: mode 2 selects the button with code 41,
  // mode 3 the one with 42, and mode 0 the one with 40. With the scores off the selection is left
  // alone.
  if (on)
    if (tpnl_btn* b = game_button(m == 2 ? 41 : m == 3 ? 42 : 40)) b->select_in_group();
}

// The counterpart of apply_stored_display(), called when the screen is destroyed. It writes 0 for
// a mode other than 2 or 3, the same rule the reading side follows.
void VORSK_Screen_Game::store_display() {
  VORSK_Game* g = app();
  if (g && g->game_info)
    g->game_info->set_screen_flags(score_display ? 1 : 0, uint8_t(score_mode == 2 || score_mode == 3 ? score_mode : 0),
                                   clock_shown ? 1 : 0);
}

// What the recorded-game controls may do to the game.
replay_controls::Game VORSK_Screen_Game::replay_game() {
  // The callbacks look the game up at each call, so they hold up when there is none. Those that
  // capture `this` must not be used after the screen is gone.
  replay_controls::Game r;
  r.paused = [] {
    VORSK_Game* g = the_vorsk_game();
    return g && g->is_paused(1);
  };
  r.toggle_pause = [this] { toggle_pause(); };
  r.game_mode = [] { return game_services::game_mode(); };
  r.multiplayer = [] {
    VORSK_Game* g = the_vorsk_game();
    return g && g->is_multiplayer();
  };
  r.cheats = [] {
    VORSK_Game* g = the_vorsk_game();
    return g && g->get_cheats_enabled();
  };
  r.playing_back = [] { return program_recorder().replaying > 0; };
  r.post = [](int message) {
    VORSK_Game* g = the_vorsk_game();
    if (g && g->comm_handler) g->comm_handler->post_window_message(message);
  };
  r.ask_restart = [this](int text) { popup_yes_no_dialog_by_id(text, "RestartReplayDlg", 450, 100); };
  r.map_flags = [this] {
    // Without a world or a map both flags come out false.
    const KVO_Map* m = world ? world->map.get() : nullptr;
    return replay_controls::Map_Flags{m && m->fog != 0, m && m->all_visible != 0};
  };
  r.set_map_flags = [this](const replay_controls::Map_Flags& f) {
    VORSK_Game* g = the_vorsk_game();
    if (!g) return;
    g->set_map_fog(f.fog ? 1 : 0);
    g->set_map_visible(f.all_visible ? 1 : 0);
    // A change of fog or visibility alters the whole picture, so both views are asked for the
    // redraw.
    if (map_view) map_view->set_redraw(2);
    if (mini_map) mini_map->set_redraw(2);
  };
  return r;
}

// The flag that marks a gather point: one hidden tile sprite for the screen's whole life.
void VORSK_Screen_Game::make_gather_flag() {
  // A negative sprite number or a missing sprite list leaves `gather_flag` null, and
  // show_gather_flag_of() then does nothing. The views get the same pointer through the shared
  // view state.
  View_Game_State& v = view_game_state();
  const int32_t sprite = game_services::gather_flag_sprite(world);
  if (world && world->tile_sprites && sprite >= 0)
    gather_flag = world->tile_sprites->add_sprite_by_index(sprite, 0, 0, 0, 0,
                                                           KVO_Tile_Sprite_List::LOOP | KVO_Tile_Sprite_List::HIDDEN, 0);
  v.gather_flag = gather_flag;
}

// The flag stands on the gather point of the player's own building when one is set (and it is
// not the building itself); any other selection hides it.
void VORSK_Screen_Game::show_gather_flag_of(KVO_Static_Object* selected, KVO_Player* player) {
  if (!gather_flag || !world || !world->tile_sprites) return;
  auto* b = dynamic_cast<VORSK_Building_Object*>(selected);
  const bool shown = b && player && b->owner == player && b->master && b->master->type_code == 80 &&
                     b->has_gather_point && b->gather_target_id != b->id;
  // The flag is moved before it is made visible, so it does not flash up at its previous place.
  if (shown) world->tile_sprites->set_position(gather_flag, b->gather_x, b->gather_y, b->gather_z);
  world->tile_sprites->set_sprite_visible(gather_flag, shown ? 1 : 0);
}

// The required pictures decide the result, and loading stops at the first one that is missing. The
// optional ones may end up null, and the code that draws them has to allow for that.
bool VORSK_Screen_Game::load_shapes() {
  bool ok = true;
  char name[32];
  command_icons = load_required("btncmd.shp", 50721, ok);
  // Number and file name run together: n = 2 loads "ico_bld2.shp" as 50706, "ico_unit2.shp" as
  // 50735 and "btntech2.shp" as 50691.
  for (int n = 1; n < STYLES && ok; ++n) {
    std::snprintf(name, sizeof name, "ico_bld%d.shp", n);
    building_icons[size_t(n)] = load_required(name, 50704 + n, ok);
    std::snprintf(name, sizeof name, "ico_unit%d.shp", n);
    unit_icons[size_t(n)] = load_required(name, 50733 + n, ok);
    std::snprintf(name, sizeof name, "btntech%d.shp", n);
    research_icons[size_t(n)] = load_required(name, 50689 + n, ok);
  }
  // Slot 0 has no pictures of its own and shares the pointers of slot 1. The destructor therefore
  // frees from slot 1 on; starting at 0 would free the same picture twice.
  building_icons[0] = building_icons[1];
  unit_icons[0] = unit_icons[1];
  research_icons[0] = research_icons[1];
  // The command buttons' border may be missing: the buttons then show the backdrop.
  border = load("border.slp", 50712);
  if (ok) game_face = load_required("btngame.shp", 50751, ok);
  if (ok) game_pictures_2x = load_required("btngame2x.shp", 50754, ok);
  if (ok) cursors = load_required("mcursors.shp", 51000, ok);
  misc_icons = load("ico_misc.shp", 53011);
  // An empty picture is turned into null, so users need to test for null and not for the frame
  // count.
  if (misc_icons && shape_frame_count(misc_icons) < 1) {
    shape_free(misc_icons);
    misc_icons = nullptr;
  }
  // This picture also becomes the middle entry of `picture_sets`, so it has two names and one
  // owner; the destructor frees it under this one.
  if (ok) set_1024 = load_required("icomap_c.slp", 50789, ok);
  // Our own picture sets for the two other sizes, so that no size shows empty buttons.
  picture_sets = {load("icomap_b.slp", 50787), set_1024, load("icomap_d.slp", 50788)};
  if (!ok) report_failure("a required picture is missing");
  return ok;
}

// Gives a button with no position or size yet, or null when its construction failed; the failed
// one is deleted here.
tpnl_btn* VORSK_Screen_Game::make_button(KVO_Shape* face) {
  auto* b = new tpnl_btn(render_area, this, 1, 6, 0, 0, face);
  if (b->error) {
    delete b;
    return nullptr;
  }
  b->set_text_color(0, 0xffffff, 0);
  b->yield_to_mini_map();
  return b;
}

// Writes codes, texts and help ids into the buttons that build() has made, so they must exist. It
// can run again at any time, as reload_game_button_texts() does after a change of settings.
void VORSK_Screen_Game::set_game_buttons() {
  VORSK_Game* g = app();
  // The extended help comes with the help dialog; the extended commands are the advanced
  // buttons of the settings.
  const bool help_on = false;
  const bool extended_on = g && g->advanced_buttons;
  for (const Game_Button& gb : GAME_BUTTONS) {
    tpnl_btn* b = buttons[size_t(gb.entry)];
    // Three entries choose between their two sets of values: 18 by the help flag, which is false
    // here, 28 by the advanced buttons and 19 by whether the scores show. The others use the plain
    // columns.
    const bool on = gb.entry == 18 ? help_on : gb.entry == 28 ? extended_on : gb.entry == 19 ? score_display != 0 : false;
    const int code = on ? gb.code_on : gb.code;
    b->set_state_value(0, code, 0);
    // These buttons have a second state, which must send the same code; otherwise a press in that
    // state would not be recognised.
    if (code == 40 || code == 41 || code == 42 || code == 44) b->set_state_value(1, code, 0);
    b->set_rollover_text_by_id(on ? gb.rollover_on : gb.rollover);
    b->set_help_string_ids(on ? gb.help_on : gb.help, -1);
    b->set_draw_type(7);
    // Counted among the shown buttons, so that the rollover help finds them.
    b->shown = 1;
    // The wide buttons get their picture here because it is the same for each screen size. The
    // others take theirs from the picture set of the current size.
    if (gb.wide) {
      b->set_state_picture(0, game_pictures_2x, gb.frame);
      b->set_bevel_info(3, 133, 131, 131, 128, 128, 206);
    }
  }
  buttons[21]->set_active(0);
  buttons[21]->shown = 0;
  // The three score buttons exclude one another. Each is given the whole group, itself included,
  // and two states, so that one of them can show as selected.
  pnl_btn* radios[3] = {buttons[22], buttons[23], buttons[24]};
  for (pnl_btn* r : radios) {
    r->set_state_count(2);
    r->set_radio_group(radios, 3);
  }
  buttons[22]->select_in_group();
}

// Panels placed over the map have the map view as their parent, the others the screen. A failure
// returns at once; what was made is already in its member and is deleted by the destructor.
bool VORSK_Screen_Game::make_messages() {
  // Makes a message line of no size, to be placed by the layout. The font's width and height are
  // read along with the font because the line needs all three.
  auto message = [this](panel* parent, int font_number) -> pnl_msg* {
    int w = 0, h = 0;
    Font_Ref f = host::get_font(font_number, &w, &h);
    auto* m = new pnl_msg(f, w, h);
    if (!m->setup(render_area, parent, 0, 0, 0, 0, 0)) {
      delete m;
      return nullptr;
    }
    return m;
  };
  if (!(map_message = message(map_view, 11))) return false;
  for (pnl_msg*& t : trigger_messages)
    if (!(t = message(map_view, 22))) return false;
  // Each of the three lines is told of the other two, so the links can be made only after the loop
  // has created them all.
  trigger_messages[0]->link(trigger_messages[1], trigger_messages[2]);
  trigger_messages[1]->link(trigger_messages[0], trigger_messages[2]);
  trigger_messages[2]->link(trigger_messages[0], trigger_messages[1]);
  // Its four fonts are those the help's tags switch between: plain, bold, italic, both.
  static constexpr int ROLLOVER_FONTS[4] = {10, 17, 18, 19};
  if (!create_text(map_view, &rollover_box, "", 0, 0, 400, 48, ROLLOVER_FONTS, 0, 0, 1, -1, -1)) return false;
  rollover_box->set_text_color(0xffffff, 0);
  rollover_box->set_background(0, 0);
  rollover_box->set_picture("rollback.slp", 50150);
  rollover_box->set_active(0);
  if (!create_label_by_id(this, &continue_label, 9006, 0, 0, 600, 60, 11, 1, 1, 0)) return false;
  continue_label->set_text_color(0xffffff, 0);
  continue_label->set_active(0);
  if (!create_label(this, &warning_line, "", 0, 0, 300, 20, 22, 1, 0, 0)) return false;
  if (!create_label_by_id(this, &status_message, 9001, 0, 0, 600, 60, 1, 1, 1, 0)) return false;
  status_message->set_text_color(0xffffff, 0);
  status_message->set_active(0);
  game_clock = new tpnl_tim(render_area, map_view);
  if (game_clock->error) return false;
  for (tpnl_tim*& t : countdowns) {
    t = new tpnl_tim(render_area, map_view);
    if (t->error) return false;
  }
  for (pnl_msg*& n : notifications)
    if (!(n = message(map_view, 11))) return false;
  for (pnl_msg*& c : chat_lines)
    if (!(c = message(map_view, 11))) return false;
  if (!create_label(map_view, &chat_area, "", 0, 0, 400, 160, 11, 0, 0, 0)) return false;
  chat_area->set_active(0);
  if (!create_label(this, &era_label, "", 0, 0, 150, 20, 11, 0, 0, 0)) return false;
  // The research action draws the era advance's bar in this panel while the screen exists.
  era_panel_host() = {era_label, [](void* s) { static_cast<VORSK_Screen_Game*>(s)->update_era_text(); }, this};
  for (pnl_msg*& s : score_lines) {
    if (!(s = message(map_view, 11))) return false;
    s->set_active(0);
  }
  if (!create_label(this, &statistics_text, "", 0, 0, 400, 20, 10, 0, 0, 0)) return false;
  // The frame statistics and the player's resources with the era label take turns: when one side
  // shows, the other is hidden.
  const bool stats = app() && app()->show_frame_stats_flag;
  statistics_text->set_active(stats);
  resources->set_active(!stats);
  era_label->set_active(!stats);
  return true;
}

// The order runs against the dependencies: pointers to the screen held elsewhere are withdrawn
// first, then popups, panels, map messages and the two views are deleted, and the pictures they
// draw with are freed last. It must also work after a build() that stopped half way.
VORSK_Screen_Game::~VORSK_Screen_Game() {
  // The flag goes with the world it was made in, when that world is still the game's.
  if (gather_flag && world && world == game_services::world() && world->tile_sprites &&
      (gather_flag->flags & KVO_Tile_Sprite_List::IN_USE))
    world->tile_sprites->remove_sprite(gather_flag);
  // Withdrawn only if it is still this screen's flag, so that one set by a newer screen is not
  // lost. The era panel and the mini-map finder are handled by the same rule.
  if (view_game_state().gather_flag == gather_flag) view_game_state().gather_flag = nullptr;
  if (era_panel_host().screen == this) era_panel_host() = {};
  store_display();
  // The sound lets go of its resources before the object itself is deleted; release_sounds() does
  // just the first half and keeps the object.
  if (won_lost_sound) {
    won_lost_sound->release();
    delete won_lost_sound;
  }
  // The ambient sound does not close itself: it goes with the screen.
  if (ambient_playing)
    if (VORSK_Game* g = the_vorsk_game(); g && g->stream_manager) g->stream_manager->close_stream(ambient_stream);
  destroy_panel("Config Dialog");
  // Open popups first (they give the focus back to the map view), then the children, the
  // map view and the mini-map last (the message lines are theirs).
  for (panel* child = first_child(); child;) {
    // The next sibling is read before the deletion, because a deleted child can no longer be asked
    // for it.
    panel* next = child->next_sibling();
    if (dynamic_cast<dialog_panel*>(child)) delete child;
    child = next;
  }
  // The recorder outlives the screen.
  program_recorder().world.before_load = nullptr;
  program_recorder().world.after_load = nullptr;
  // Members that build() did not reach are still null, and deleting a null pointer does nothing in
  // C++, so the list needs no tests.
  std::vector<panel*> owned{resources, statistics_text, object_panel, continue_label, warning_line, status_message,
                            era_label, debug_panel, replay_controls};
  for (tpnl_btn* b : buttons) owned.push_back(b);
  for (panel* p : owned) delete p;
  std::vector<panel*> on_map{map_message, rollover_box, game_clock, chat_area};
  for (auto* p : trigger_messages) on_map.push_back(p);
  for (auto* p : countdowns) on_map.push_back(p);
  for (auto* p : notifications) on_map.push_back(p);
  for (auto* p : chat_lines) on_map.push_back(p);
  for (auto* p : score_lines) on_map.push_back(p);
  // These are children of the map view and have to go before it does.
  for (panel* p : on_map) delete p;
  delete map_view;
  delete mini_map;
  shape_free(command_icons);
  for (int n = 1; n < STYLES; ++n) {
    shape_free(building_icons[size_t(n)]);
    shape_free(unit_icons[size_t(n)]);
    shape_free(research_icons[size_t(n)]);
  }
  // The middle picture set is left out on purpose: it is the same pointer as `set_1024`, which is
  // in the list.
  for (KVO_Shape* s : {border, border_b, border_c, game_face, game_pictures_2x, cursors, misc_icons, set_1024,
                       picture_sets[0], picture_sets[2], backdrop})
    shape_free(s);
  if (tpnl_btn::mini_map_finder == find_mini_map) tpnl_btn::mini_map_finder = nullptr;
}

// ---- panel operations ------------------------------------------------------------------------

void VORSK_Screen_Game::redraw_overlapping_children(panel* child, panel*, int level) {
  // Only an open modal dialog is redrawn, and only when the changed child touches it; without this
  // the child would paint over the dialog.
  panel* modal = the_panel_system.get_modal_panel();
  if (modal && child && rects_touch(child->get_clip_rect(), modal->get_clip_rect())) modal->set_redraw(level);
}

// Draws what lies behind the panels: the backdrop picture, or plain areas when it could not be
// loaded. Each branch unlocks the area only if its lock succeeded.
void VORSK_Screen_Game::draw() {
  if (!render_area) return;
  begin_draw(redraw_level == 2 ? 1 : 0);
  const int w = get_width(), h = get_height();
  if (backdrop) {
    if (area_lock(render_area, "scr_game::draw3")) {
      shape_draw(render_area, backdrop, 0, 0, 0);
      area_unlock(render_area);
    }
  } else if (area_lock(render_area, "scr_game::draw4")) {
    // The map view paints its own area, so just the strips above and below it are filled. The
    // frames around the object panel and the button grid reach 3 pixels beyond them.
    const Rect& m = map_view->get_clip_rect();
    area_fill(render_area, {0, 0, w - 1, m.top - 1}, 137);
    area_fill(render_area, {0, m.bottom + 1, w - 1, h - 1}, 137);
    const Rect& o = object_panel->get_clip_rect();
    area_fill(render_area, {o.left - 3, o.top - 3, o.right + 2, o.bottom + 2}, 132);
    const Rect& first = buttons[0]->get_clip_rect();
    const Rect& last = buttons[GRID_BUTTONS - 1]->get_clip_rect();
    area_fill(render_area, {first.left - 3, first.top - 3, last.left + 42, last.top + 42}, 132);
    area_fill(render_area, {7, 8, 76, 20}, 0);
    // Four boxes, 79 pixels apart: the first runs from x = 85 to 154, the last from 322 to 391.
    for (int i = 0; i < 4; ++i) area_fill(render_area, {85 + 79 * i, 8, 154 + 79 * i, 20}, 0);
    area_unlock(render_area);
  }
  end_draw();
}

int VORSK_Screen_Game::handle_paint() {
  if (!render_area || !active || !host::application_active()) return 0;
  panel* focused = get_focused_child();
  // The whole screen is painted on a full redraw, or while the map view or one of the two named
  // dialogs has the focus. With another child in focus just that child is painted, so the game
  // picture behind it stands still.
  const bool complete = redraw_level == 2 || focused == map_view ||
                        (focused && focused->get_name() &&
                         (std::string(focused->get_name()) == "Send Quick Message Dialog" ||
                          std::string(focused->get_name()) == "Help Dialog"));
  if (complete) return screen_panel::handle_paint();
  return focused ? focused->handle_paint() : 0;
}

// The senders are tried from the most particular to the general: object panel, replay controls,
// buttons, popups, then the base class. The first that recognises the call ends it.
intptr_t VORSK_Screen_Game::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  if (from == object_panel && code == 1) {
    update_selected_object();
    return 1;
  }
  // The object panel's item buttons hand their codes over with the alternate flag.
  if (from == object_panel && code == 2) return handle_command_button(int(v1), int(v2), 1);
  if (replay_controls && replay_controls->handle(from, code)) return 1;
  // A left press (1) or right press (4) of a command or game button.
  if ((code == 1 || code == 4) && std::find(buttons.begin(), buttons.end(), from) != buttons.end())
    return handle_command_button(int(v1), int(v2), code == 4 ? 1 : 0);
  if (answer_popup(from, code)) return 1;
  return screen_panel::action(from, code, v1, v2);
}

// The base class runs first because it sets `focus`, which is read here. The system's cursor is
// off while the screen has the focus and on again when it loses it.
void VORSK_Screen_Game::set_focus(int flag) {
  screen_panel::set_focus(flag);
  if (VORSK_Game* g = app()) g->set_windows_cursor(focus ? 0 : 1);
}

void VORSK_Screen_Game::release_sounds() {
  if (won_lost_sound) won_lost_sound->release();
  panel::release_sounds();
}

int VORSK_Screen_Game::reload_sounds() { return panel::reload_sounds(); }

// ---- buttons, texts and the set-up for a player ------------------------------------------------

tpnl_btn* VORSK_Screen_Game::game_button(int code) const {
  // Searches the game buttons by the code of their first state, passing over the command grid and
  // the hidden entry 21. A button carries one code at a time: while entry 28 sends 169, a search
  // for 166 gives null, so callers must test the result.
  for (int i = GRID_BUTTONS; i < BUTTONS; ++i)
    if (buttons[size_t(i)] && i != 21 && buttons[size_t(i)]->state_values[0] == code) return buttons[size_t(i)];
  return nullptr;
}

void VORSK_Screen_Game::reload_game_button_texts() { set_game_buttons(); }

void VORSK_Screen_Game::redraw_game_buttons(int level) {
  // The list names both codes of a button that can change, such as 166 and 169; the one not in use
  // is not found and is skipped.
  for (int code : {24, 40, 41, 42, 161, 50, 21, 162, 166, 169, 44})
    if (tpnl_btn* b = game_button(code)) b->set_redraw(level);
}

// A style outside 1 to 5 is treated as 1. Style 3 gives row 2, and both 4 and 5 give row 3, the
// last.
const uint8_t* VORSK_Screen_Game::style_colours(int style) {
  const int d = style <= 0 || style > 5 ? 1 : style;
  return STYLE_COLOURS[d >= 4 ? 3 : d - 1];
}

// Width and height must both reach a step: 1600 by 900 fails the first two tests and gets the 1024
// by 768 picture. In the 1280 set two numbers are skipped after 51154, so culture 14 gives 51154
// and culture 15 gives 51157.
int VORSK_Screen_Game::backdrop_id(int w, int h, int culture, int style) {
  if (w >= 1600 && h >= 1200) return 51150 + style;
  if (w >= 1280 && h >= 1024) {
    const int id = 51140 + culture;
    return id > 51154 ? id + 2 : id;
  }
  if (w >= 1024 && h >= 768) return 51120 + culture;
  return 51100 + culture;
}

// Loads the pictures and colours that go with the player's style and the screen's size. It returns
// early when style and width are those of the last load, so calling it often costs little. The
// player must not be null.
void VORSK_Screen_Game::reload_scheme(KVO_Player* player) {
  const int style = player->style;
  const int w = get_width(), h = get_height();
  if (style == style_loaded && w == width_loaded) return;
  style_loaded = style;
  width_loaded = w;
  set_bevel_colors(style_colours(style));
  // The command buttons' border: kept when it cannot be loaded again.
  if (KVO_Shape* b = load("border.slp", 50712)) {
    shape_free(border);
    border = b;
  }
  shape_free(border_b);
  border_b = load("btnbrdb2.shp", 50719);
  shape_free(border_c);
  border_c = load("btnbrdc2.shp", 50749);
  // `style` chooses among all cultures, while `d` is held to 1 to 5 for the largest size, which
  // has one picture per style. At 1600 by 1200, style 7 loads "game_d1.slp" as 51151.
  const int d = style <= 0 || style > 5 ? 1 : style;
  const int id = backdrop_id(w, h, style, d);
  char name[32];
  // The limits must stay the same as those in backdrop_id(), or file name and number would mean
  // different pictures. At 1024 by 768, style 3 gives "game_b3.slp" and 51123.
  const char letter = w >= 1600 && h >= 1200 ? 'd' : w >= 1280 && h >= 1024 ? 'c' : w >= 1024 && h >= 768 ? 'b' : 'a';
  std::snprintf(name, sizeof name, "game_%c%d.slp", letter, letter == 'd' ? d : style);
  shape_free(backdrop);
  backdrop = load(name, id);
  // The command buttons hold the border's pointer themselves. The old border may have been freed
  // above, so they must get the new one before they are drawn again.
  for (int i = 0; i < GRID_BUTTONS; ++i) buttons[size_t(i)]->face_shape = border;
  resources->set_text_colors(0xffffff, 0);
  era_label->set_text_color(0xffffff, 0);
  for (int code : {13, 14, 15, 149, 168})
    if (tpnl_btn* b = game_button(code)) b->set_text_color(0, 0xffffff, 0);
}

// Of the number, only -1 has a meaning; with any other the panels get the local player. Without a
// player they are still told, so that they let go of the previous one, and the rest is skipped.
void VORSK_Screen_Game::set_player_interface(int number, int) {
  page_state = 0;
  KVO_Player* player = number == -1 ? nullptr : game_services::local_player();
  map_view->set_player(player);
  mini_map->set_player(player);
  resources->set_player(player);
  object_panel->set_player(player);
  if (!player) return;
  update_selected_object();
  update_era_text();
  // Player number 0 gets no scheme of its own; the one loaded before stays. The scheme comes ahead
  // of the command buttons so that these are set up with the new border.
  if (player->player_number != 0) reload_scheme(player);
  update_command_buttons();
  set_redraw(2);
}

void VORSK_Screen_Game::update_era_text() {
  KVO_Player* player = game_services::local_player();
  if (!player) return;
  last_era = int(player->attribute(6));
  // The eras 0 to 3 have the strings 4201 to 4204, so era 2 shows 4203. Another value leaves the
  // old text standing.
  if (last_era >= 0 && last_era <= 3) {
    char text[128] = {};
    host::copy_string(4201 + last_era, text, sizeof text);
    era_label->set_text(text);
  }
  era_label->set_background(0, 0);
  era_label->set_redraw(1);
}

void VORSK_Screen_Game::update_selected_object() {
  KVO_Player* player = game_services::local_player();
  KVO_Static_Object* selected = game_services::primary_selection(player);
  // No selection does not count as the same one, so with nothing selected the full reset below
  // runs.
  const bool same = selected == remembered_object && selected;
  remembered_object = selected;
  remembered_count = game_services::selection_count(player);
  object_panel->set_object(remembered_object);
  // The same object keeps its page; another one starts on the main page with no mode left
  // over from the previous one.
  if (same) {
    refresh_command_buttons();
  } else {
    VORSK_Game* g = app();
    const int mode = g ? g->interface_mode : 0;
    if (mode == 21) map_view->clear_marked_area();
    // The modes listed here outlast a change of selection; any other goes back to 0. Mode 21 also
    // has a marked area on the map, which is cleared before its mode is reset.
    if (g && mode != 0 && !((mode >= 1 && mode <= 3) || (mode >= 8 && mode <= 10) || mode == 14 || mode == 18 || mode == 20))
      set_mode(0, 0);
    show_gather_flag_of(selected, player);
    update_command_buttons();
  }
  reset_rollover();
}

void VORSK_Screen_Game::update_blink() {
  // While the objectives changed unread, the objectives button and the warning line blink.
  auto* w = app() ? dynamic_cast<VORSK_World*>(app()->world) : nullptr;
  tpnl_btn* b = game_button(168);
  // When nothing is unread, the button gets its normal frame back once, guarded by
  // `objectives_on`, and the warning line is hidden. A blink stopped half way would otherwise
  // leave the button lit.
  if (!w || !w->trigger_system || !w->trigger_system->notified) {
    if (objectives_on && b) b->set_state_picture(0, game_pictures_2x, 8);
    objectives_on = 0;
    if (warning_line && warning_line->get_active()) warning_line->set_active(0);
    return;
  }
  const uint32_t now = ui::host::now_ms();
  // A time of 0 means that no blink has happened yet, so the first change comes at once and the
  // later ones wait for the interval.
  if (last_objectives != 0 && now - last_objectives < objectives_interval) return;
  last_objectives = now;
  objectives_on = !objectives_on;
  if (b) b->set_state_picture(0, game_pictures_2x, objectives_on ? 10 : 8);
  if (!warning_line) return;
  warning_line->set_text_by_id(3117);
  warning_line->set_text_color(objectives_on ? 0xffffff : 0x6464ff, 0);
  warning_line->set_active(1);
}

// The flag is brought to 0 or 1 before it is compared, so repeated calls with the same meaning do
// not restart the counter. Switching off puts the button with code 14 back to frame 0.
void VORSK_Screen_Game::set_diplomacy_blink(int flag) {
  const uint8_t f = flag ? 1 : 0;
  if (f == diplomacy_blink) return;
  diplomacy_blink = f;
  diplomacy_counter = 0;
  if (!f)
    if (tpnl_btn* b = game_button(14)) b->show_frame(0);
}

void VORSK_Screen_Game::set_status_text(const char* text) {
  if (!statistics_text || !text) return;
  const char* shown = statistics_text->get_line_count() > 0 ? statistics_text->get_line_text(0) : "";
  // The text is set only when it differs, which spares a redraw when the same statistics are
  // reported again.
  if (!shown || std::string(shown) != text) statistics_text->set_text(text);
}

void VORSK_Screen_Game::show_instruction(int kind, const char* text, uint8_t colour, int, int font_number) {
  int w = 0, h = 0;
  Font_Ref f = host::get_font(font_number, &w, &h);
  notifications[0]->show_message(kind, text, colour, 0, f, w, h, -1, nullptr, -1);
}

KVO_Shape* VORSK_Screen_Game::get_building_icons() const {
  KVO_Player* p = game_services::local_player();
  // The style is held within the array. Without a player index 0 is used, which holds the pictures
  // of set 1, so a valid slot is read either way.
  return building_icons[size_t(std::clamp(p ? int(p->style) : 0, 0, STYLES - 1))];
}
KVO_Shape* VORSK_Screen_Game::get_research_icons() const {
  KVO_Player* p = game_services::local_player();
  return research_icons[size_t(std::clamp(p ? int(p->style) : 0, 0, STYLES - 1))];
}
KVO_Shape* VORSK_Screen_Game::get_unit_icons() const {
  KVO_Player* p = game_services::local_player();
  return unit_icons[size_t(std::clamp(p ? int(p->style) : 0, 0, STYLES - 1))];
}

// ---- clocks ----------------------------------------------------------------------------------

void VORSK_Screen_Game::update_countdown_lines() {
  auto* w = dynamic_cast<VORSK_World*>(world);
  if (!w) return;
  // Victory kind 2 needs a single line for the whole game. For other kinds except 0 the lines are
  // left as they are.
  if (w->victory_kind == 2) {
    countdowns[0]->set_mode(3, 0);
    return;
  }
  if (w->victory_kind != 0) return;
  size_t used = 0;
  VORSK_Game* g = app();
  // Lines are given out from the front, up to three for a player, until none is left; later
  // players then get none. Index 0 of the player list is passed over.
  for (int j = 1; j < int(w->players.size()) && used < countdowns.size(); ++j) {
    auto* p = dynamic_cast<VORSK_Player*>(w->players[size_t(j)].get());
    if (!p) continue;
    int countdown = 0;
    if (g) g->get_player_countdown(j, &countdown);
    if (countdown > 0 && used < countdowns.size()) countdowns[used++]->set_mode(4, j);
    // Allied players with the allied-victory flag share one line.
    bool shared = false;
    if (p->get_allied_victory() && j > 1)
      for (int k = 1; k < j && !shared; ++k) {
        KVO_Player* q = w->players[size_t(k)].get();
        // Both must be allied with each other and both carry the flag. If players 2 and 3 do,
        // player 3 adds no monument or lumicore line, as the turn of player 2 has already dealt
        // with the pair. The mode 4 line above is not shared.
        shared = q && q->get_allied_victory() && p->is_ally(k) && q->is_ally(j);
      }
    if (shared) continue;
    // The value -1 means that no such countdown is running.
    if (p->monument_countdown != -1.0f && used < countdowns.size()) countdowns[used++]->set_mode(5, j);
    if (p->lumicore_countdown != -1.0f && used < countdowns.size()) countdowns[used++]->set_mode(6, j);
  }
  // Lines left over are switched off, so a countdown that has ended does not stay on the screen.
  for (; used < countdowns.size(); ++used) countdowns[used]->set_mode(0, 0);
}

// ---- what the Game Screen and its panels read of the application and the world ----
namespace game_services {

std::function<KVO_Shape*(const char* name, int id)> load_shape = ui::shape_load;
std::function<text_table*(const char* name, uint32_t id)> load_table = load_text_table;
// Tests whether the resource exists and is not empty, then gives the data back at once. How it is
// given back depends on `owned`: a copy is freed, a mapped view is released with its size.
std::function<bool(uint32_t id)> screen_info_present = [](uint32_t id) {
  int owned = 0;
  int32_t size = 0;
  uint8_t* data = get_resource_data(resource_type_bina, id, owned, size);
  if (!data) return false;
  if (owned) free_resource_data(data);
  else release_mapped_resource(data, size);
  return size > 0;
};

int game_mode() { return the_vorsk_game() ? the_vorsk_game()->game_mode : 0; }
bool single_player() { return the_vorsk_game() && the_vorsk_game()->is_single_player(); }
bool multiplayer() { return the_vorsk_game() && the_vorsk_game()->is_multiplayer(); }
bool scenario_game() { return the_vorsk_game() && the_vorsk_game()->is_scenario_game(); }
// Without a game the rollover texts count as on, unlike the queries above, which then answer 0 or
// false.
int rollover_text_setting() { return the_vorsk_game() ? (the_vorsk_game()->rollover_text ? 1 : 0) : 1; }

uint32_t average_update_ms() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return 0;
  const uint32_t count = g->get_previous_update_count();
  // A count of zero is replaced by 1 to avoid dividing by zero. A total of 200 ms over 40 updates
  // gives 5.
  return g->get_timing_period_total(1) / (count ? count : 1);
}

KVO_Player* local_player() { return the_vorsk_game() ? the_vorsk_game()->get_player() : nullptr; }
KVO_Game_World* world() { return the_vorsk_game() ? the_vorsk_game()->world : nullptr; }

// The step is the difference of the world's clock before and after the update, so it is game time
// and not time measured on the computer. Without a world both step and result are 0.
int world_update(KVO_Game_World* w, uint32_t* step) {
  if (step) *step = 0;
  if (!w) return 0;
  const uint32_t before = w->world_time();
  const int result = w->update();
  if (step) *step = w->world_time() - before;
  return result;
}

// The object selected last comes first; if none is noted, the first of the list is taken. An empty
// selection gives null before the list is read.
KVO_Static_Object* primary_selection(KVO_Player* p) {
  if (!p || p->selection_count < 1) return nullptr;
  return p->last_selected ? p->last_selected : p->selection[0];
}

int selection_count(KVO_Player* p) { return p ? p->selection_count : 0; }

void sync_view_state() {
  VORSK_Game* g = the_vorsk_game();
  View_Game_State& v = view_game_state();
  if (!g) return;
  // The views reset a mode they carried out; the application then follows them. A mode the
  // application set since the last pass (a command button, a key) goes to the views.
  static int last_mode = 0, last_sub_value = 0;
  // If both sides changed the mode since the last pass, the application's wins, because it is
  // tested first.
  if (g->interface_mode != last_mode || g->interface_sub_value != last_sub_value) {
    v.interface_mode = g->interface_mode, v.interface_sub_value = g->interface_sub_value;
  } else if (v.interface_mode != last_mode || v.interface_sub_value != last_sub_value) {
    // Through the application, so that the Game Screen hears of it.
    g->set_interface_mode(v.interface_mode, v.interface_sub_value);
  }
  // Read back from the application and not from the views, so that the next pass compares with the
  // mode that is really in force.
  last_mode = g->interface_mode, last_sub_value = g->interface_sub_value;
  v.game_mode = g->game_mode;
  v.paused = g->is_paused(0) != 0;
  v.single_player = g->is_single_player() != 0;
  v.in_front = g->application_active != 0;
  v.hotkeys = g->get_hotkey_table();
  v.graphics_detail = current_detail_level;
  v.move_marker_sprite = g->world ? g->world->move_marker_sprite : -1;
  v.waypoint_marker_sprite = g->world ? g->world->waypoint_marker_sprite : -1;
  // The player's mouse style (the profile's "Mouse Style"); anything but 1 is style 2.
  v.mouse_style = g->prog_info && g->prog_info->mouse_style == 1 ? 1 : 2;
  v.no_scroll_pause = g->has_command_line_option("NOSCROLLPAUSE");
  // The average time of the last period's game updates per painted frame.
  const std::uint32_t frames = std::max<std::uint32_t>(g->frame_counters[3], 1);
  v.average_frame_ms = int32_t(g->get_timing_period_total(1) / frames);
  // The Game Screen draws its cursor over the map while it is on show with no dialog over it.
  panel* current = the_panel_system.get_current_panel();
  panel* modal = the_panel_system.get_modal_panel();
  const bool shown = current && current->get_name() && std::strcmp(current->get_name(), "Game Screen") == 0;
  // A modal panel that is the current screen itself does not count as a dialog over it.
  v.game_cursor = shown && (!modal || modal == current);
  if (mouse_pointer) mouse_pointer->set_game_cursor(v.game_cursor ? 1 : 0);
}

int32_t gather_flag_sprite(KVO_Game_World* w) { return w ? w->gather_flag_sprite : -1; }

// A building's production as its own operations report it: its current action first, else
// what the queue has under way.
std::function<Production(KVO_Static_Object*)> production_of = [](KVO_Static_Object* o) {
  Production p;
  auto* b = dynamic_cast<VORSK_Building_Object*>(o);
  if (!b) {
    // A unit reports only the two actions whose progress it shows.
    if (auto* u = dynamic_cast<VORSK_Combat_Object*>(o)) {
      int16_t type = 0, id = -1, percent = 0;
      uint8_t flag = 0;
      u->get_action_progress(type, id, percent, flag);
      // The action types are compared as character codes. For any other type the result keeps its
      // default values, which callers read as nothing to show.
      if (type == '|' || type == '}') p.kind = type, p.id = id, p.percent = percent;
    }
    return p;
  }
  // The construction progress is filled in for a building in state 0, whatever it reports as its
  // action.
  if (b->state == 0) p.construction_percent = b->get_construction_percent();
  int16_t type = 0, id = -1, percent = 0;
  uint8_t flag = 0;
  b->get_action_progress(type, id, percent, flag);
  // The current action is tried first, and the queue is asked only when that action is none of
  // these five. Production from the queue is then reported as kind 'f'.
  if (type == 'f' || type == 'g' || type == '{' || type == '|' || type == '}') {
    p.kind = type, p.id = id, p.percent = percent;
  } else if (b->get_current_production(id, percent)) {
    p.kind = 'f', p.id = id, p.percent = percent;
  }
  if (p.kind == 'f') {
    for (int32_t n = 0; n < b->queue_total; ++n) {
      const int16_t m = b->get_queued_unit(n);
      // A negative entry ends the list even when `queue_total` promises more.
      if (m < 0) break;
      p.queue.push_back(m);
    }
    // The unit in training is shown even when the queue has already let it go.
    if (p.queue.empty() && p.id >= 0) p.queue.push_back(int16_t(p.id));
    p.waiting_reason = b->block_reason;
  }
  return p;
};

// The game's units and buildings report their values with their upgrades; the engine's
// combat objects give their prototype's. A prototype that shows no value of its own takes
// the current one as its base.
std::function<bool(KVO_Static_Object*, Combat_Values&)> combat_values = [](KVO_Static_Object* o, Combat_Values& v) {
  auto* c = dynamic_cast<KVO_Combat_Object*>(o);
  KVO_Master_Combat_Object* m = c ? c->combat_master() : nullptr;
  // An object that is not a combat object, or has no prototype, returns false and leaves `v`
  // untouched, so the caller must test the result before using the values.
  if (!m) return false;
  int16_t value = 0, shown = 0;
  c->get_attack_summary(value, shown);
  // With a current value of 6 and a shown value of 4 the base is 4, and the difference of 2 comes
  // from upgrades. With a shown value of 0 the base is 6, and no difference appears. Armour,
  // pierce and range follow the same rule.
  v.attack = value, v.base_attack = shown > 0 ? shown : value;
  c->get_armor_summary(value, shown);
  v.armour = value, v.base_armour = shown > 0 ? shown : value;
  // Set to zero first, because the prototype's armour list used below may have no entry of kind 3.
  v.pierce = v.base_pierce = 0;
  if (auto* g = dynamic_cast<VORSK_Combat_Object*>(o)) {
    g->get_second_armour_values(value, shown);
    v.pierce = value, v.base_pierce = shown > 0 ? shown : value;
  } else {
    for (const auto& [kind, amount] : m->armours)
      if (kind == 3) v.pierce = v.base_pierce = amount;
  }
  float range = 0, shown_range = 0;
  c->get_range_values(range, shown_range);
  v.range = range, v.base_range = shown_range > 0 ? shown_range : range;
  v.extra_shots = 0;
  if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) v.extra_shots = b->get_extra_projectile_count();
  return true;
};

std::function<bool(KVO_Static_Object*, int, int)> status_test = [](KVO_Static_Object* o, int test, int argument) {
  if (!o) return false;
  // `argument` matters to test 2 alone, where it is the lock state to compare with. An unknown
  // test number gives false.
  switch (test) {
    case 1: return o->is_formation_member();
    case 2: return o->get_gate_lock() == argument;
    case 3: return o->get_unit_ai() && o->get_unit_ai()->stance == STANCE_NO_ATTACK;
    case 4: return o->resource_amount <= 0;
    default: return false;
  }
};

int trade_value(KVO_Player* p, KVO_Static_Object* market) {
  auto* vp = dynamic_cast<VORSK_Player*>(p);
  // Without a market, or for a player of another type, the value is 100.
  return vp && market ? vp->get_trade_value(market) : 100;
}

}  // namespace game_services
