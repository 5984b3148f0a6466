// The in-game Config Dialog.
#include "screens/config_dialog.h"

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_music_player.h"
#include "media/kvo_sound_driver.h"
#include "media/vorsk_taunt_player.h"
#include "screens/quick_settings.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_options.h"
#include "view/vorsk_main_view.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"

namespace {

// Shows the in-game settings and carries them into the running game. The constructor builds the
// controls from the current values and keeps the opening ones. Slider moves take effect at once
// through action, so Cancel has to put the opening values back, while radios and switches are read
// only when OK runs apply. Both OK and Cancel resume a game that the opener paused and then close,
// which destroys the dialog. These tables are indexed by radio position, so their order must match
// the order of the radios in build.
constexpr float SPEEDS[3] = {1.0f, 1.5f, 2.0f};
// The radios run against the level numbers: the first sets 3, the last 0. Level 1 has no radio of
// its own; build shows it as the last one, and OK then stores 0.
constexpr int DETAIL_LEVELS[3] = {3, 2, 0};
constexpr int WIDTHS[3] = {800, 1024, 1280};
constexpr int HEIGHTS[3] = {600, 768, 1024};

// Gives -1 when no radio is set, which apply takes as "leave this setting alone".
int checked(const std::array<pnl_btn*, 3>& radios) {
  for (int i = 0; i < 3; ++i)
    if (radios[size_t(i)] && radios[size_t(i)]->get_state()) return i;
  return -1;
}

}  // namespace

ConfigDialog::ConfigDialog(panel* opener) : dialog_panel("Config Dialog") {
  VORSK_Game* g = the_vorsk_game();
  // Read on opening, since resume needs to know whether the game was paused before the dialog came
  // up.
  was_paused = g && g->auto_paused_state != 0;
  if (!setup(opener ? opener->get_render_area() : nullptr, opener, 724, 506, "dlg_gam", 50018, 1)) return;
  if (opener) set_fixed_position(opener->get_width() / 2 - 350, opener->get_height() / 2 - 250, 724, 506);
  if (!build()) error = 1;
}

ConfigDialog::~ConfigDialog() {
  for (pnl_txt*& l : labels) delete l;
  for (auto* group : {&speed_radios, &detail_radios, &size_radios})
    for (pnl_btn* b : *group) delete b;
  for (pnl_btn* b : switches) delete b;
  delete music_slider;
  delete sound_slider;
  delete scroll_slider;
  delete options_button;
  delete ok_button;
  delete cancel_button;
}

bool ConfigDialog::label(int id, int x, int y, int w, int h, int font, bool wrap) {
  // Takes the first free entry, and fails once the array is full, which makes the whole build
  // fail. build uses 26 entries, so a further label needs room in the array as well.
  for (pnl_txt*& l : labels)
    if (!l) return create_label_by_id(this, &l, id, x, y, w, h, font, font == 1, 1, wrap ? 1 : 0) != 0;
  return false;
}

bool ConfigDialog::build() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return false;
  program_info* pi = g->prog_info;
  if (!label(9431, 153, 33, 395, 36, 1)) return false;
  // Game speed.
  if (!label(9439, 70, 80, 110, 30)) return false;
  speed_at_open = g->get_game_speed();
  for (int i = 0; i < 3; ++i) {
    if (!create_radio_button(this, &speed_radios[size_t(i)], 70, 115 + 35 * i, 30, 30, 0, i)) return false;
    if (!label(9432 + i, 105, 115 + 35 * i, 110, 30)) return false;
  }
  // Joined only after the loop, because the group is handed the whole array and all three pointers
  // must be set by then.
  for (pnl_btn* b : speed_radios) b->set_radio_group(speed_radios.data(), 3);
  // An exact comparison works because 1.0, 1.5 and 2.0 have exact float values. Any other speed
  // selects no radio, and apply then leaves the speed as it is.
  for (int i = 2; i >= 0; --i)
    if (speed_at_open == SPEEDS[i]) {
      speed_radios[size_t(i)]->select_in_group();
      break;
    }
  if (g->game_mode == 5 || g->get_speed_locked())
    for (pnl_btn* b : speed_radios) b->set_disabled(1);
  // The three sliders: music and sound volume, scroll speed.
  struct Slider {
    pnl_scbr_vertical** out;
    int title, top, bottom, x;
  } sliders[3] = {{&music_slider, 9435, 9436, 9437, 215},
                  {&sound_slider, 9438, 9436, 9437, 315},
                  {&scroll_slider, 9456, 9457, 9458, 415}};
  // The headings stand 100 apart; at their full 110 a two-word heading fits one line and
  // runs into the next, so each wraps within its slider's column instead.
  for (const Slider& s : sliders) {
    if (!label(s.title, s.x, 75, 80, 40, 11, true)) return false;
    if (!label(s.top, s.x + 25, 115, 110, 20) || !label(s.bottom, s.x + 25, 195, 110, 20)) return false;
    if (!create_vertical_scroll_bar(this, s.out, s.x + 5, 115, 20, 100, 100, 10, 20)) return false;
  }
  // The volumes are negative hundredths of a slider step: -2500 stands at position 25, and a
  // higher position is quieter. Without a player or driver the slider stands at 99.
  music_at_open = music_position = g->music_player ? g->music_player->volume / -100 : 99;
  sound_at_open = sound_position = g->sound_driver ? g->sound_driver->get_volume() / -100 : 99;
  scroll_at_open = pi ? pi->scroll_speed : 10;
  music_slider->set_position(music_position);
  sound_slider->set_position(sound_position);
  // Scroll speeds start at 10 and the slider at 0, so speed 40 stands at position 30; action adds
  // the 10 back.
  scroll_slider->set_position(scroll_at_open - 10);
  // Detail.
  if (!label(9533, 515, 75, 110, 40, 11, true)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!create_radio_button(this, &detail_radios[size_t(i)], 520, 115 + 35 * i, 30, 30, 0, i)) return false;
    if (!label(9530 + i, 555, 115 + 35 * i, 100, 30)) return false;
  }
  for (pnl_btn* b : detail_radios) b->set_radio_group(detail_radios.data(), 3);
  const int detail = g->get_detail_level();
  detail_radios[size_t(detail <= 1 ? 2 : detail == 2 ? 1 : 0)]->select_in_group();
  // Screen size.
  if (!label(9440, 70, 220, 200, 30)) return false;
  const int size_texts[3] = {9448, 9449, 9454};
  for (int i = 0; i < 3; ++i) {
    if (!create_radio_button(this, &size_radios[size_t(i)], 70, 255 + 35 * i, 30, 30, 0, i)) return false;
    if (!label(size_texts[i], 105, 255 + 35 * i, 100, 30)) return false;
    // A size the display cannot show stays visible but cannot be chosen; without a draw system all
    // three are disabled.
    if (!g->draw_system || !g->draw_system->is_mode_supported(WIDTHS[i], 0, 8)) size_radios[size_t(i)]->set_disabled(1);
  }
  for (pnl_btn* b : size_radios) b->set_radio_group(size_radios.data(), 3);
  const int width = pi ? pi->screen_width : 800;
  // A width outside the table selects nothing, and OK then keeps the current size.
  for (int i = 0; i < 3; ++i)
    if (width == WIDTHS[i]) size_radios[size_t(i)]->select_in_group();
  // The four switches.
  const int switch_texts[4] = {9526, 9527, 9528, 9534};
  for (int i = 0; i < 4; ++i) {
    if (!create_check_box(this, &switches[size_t(i)], 220, 228 + 35 * i, 28, 28, 0, i)) return false;
    if (!label(switch_texts[i], 250, 225 + 35 * i, 158, 38, 11, true)) return false;
  }
  VORSK_Taunt_Player* taunts = taunt_player();
  // The switch says that taunts are heard, the opposite of the player's mute flag; apply turns it
  // round again.
  switches[0]->set_state(taunts && !taunts->is_muted());
  switches[1]->set_state(g->one_click_garrisoning != 0);
  switches[2]->set_state(pi && pi->mouse_style == 2);
  switches[3]->set_state(g->get_stance_colors() != 0);
  // The buttons.
  if (!create_button_by_id(this, &options_button, 19714, -1, 460, 288, 160, 30, 0, 0, 0)) return false;
  if (!create_button_by_id(this, &ok_button, 4001, -1, 170, 390, 170, 30, 0, 0, 0)) return false;
  if (!create_button_by_id(this, &cancel_button, 4002, -1, 360, 390, 170, 30, 0, 0, 0)) return false;
  // Escape acts as the Cancel button, so it also restores the slider values.
  cancel_button->set_hotkey(ui::VK_ESCAPE, 0, 0, 0);
  panel* ring[3] = {ok_button, cancel_button, options_button};
  set_tab_order(ring, 3);
  set_focused_child(ok_button);
  set_bevel_look(0);
  return true;
}

// Kept apart from close because the way to the hotkey editor closes the dialog without letting the
// game run on.
void ConfigDialog::resume() {
  VORSK_Game* g = the_vorsk_game();
  if (g && g->is_single_player() && !was_paused) g->set_pause(0, 0);
}

void ConfigDialog::close() {
  // The Game Screen is made current first; destroy_panel then ends this dialog, so callers must
  // not use members after close.
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel("Config Dialog");
}

void ConfigDialog::apply() {
  VORSK_Game* g = the_vorsk_game();
  if (!g) return;
  program_info* pi = g->prog_info;
  resume();
  if (VORSK_Taunt_Player* taunts = taunt_player()) taunts->set_mute(switches[0]->get_state() ? 0 : 1);
  g->one_click_garrisoning = switches[1]->get_state() ? 1 : 0;
  if (pi) pi->mouse_style = switches[2]->get_state() ? 2 : 1;
  g->set_screen_layout();
  g->set_stance_colors(switches[3]->get_state() ? 1 : 0);
  if (g->game_mode != 5) {
    const int s = checked(speed_radios);
    const float speed = s >= 0 ? SPEEDS[s] : 0.0f;
    // Every machine of a session changes speed when the command executes; a game alone
    // takes it at once as well.
    if (speed != 0.0f && speed != speed_at_open) {
      // The command is sent only when the speed really changed, so pressing OK with the same speed
      // costs the session nothing.
      if (auto* cmd = g->world ? dynamic_cast<VORSK_Command*>(g->world->command) : nullptr) cmd->send_game_speed(speed);
      if (g->is_single_player()) g->set_game_speed(speed);
    }
  }
  const int d = checked(detail_radios);
  // Set before the picture cache is cleared, so pictures made afterwards use the new level.
  if (d >= 0) g->set_detail_level(DETAIL_LEVELS[d]);
  // Terrain pictures cached at the old detail are made again as the map is drawn.
  if (g->world && g->world->map) g->world->map->clear_tile_picture_cache();
  if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen")))
    if (screen->map_view) screen->map_view->set_redraw(2);
  if (music_position != music_at_open) {
    // Only music switched on here starts its tracks; a volume change keeps the track playing.
    const bool was_on = pi && pi->music;
    music_on_off_at(g, music_position);
    if (!was_on && pi && pi->music && g->music_player) g->music_player->play_tracks(1, 0, 1, 0, 0);
    if (g->sound_driver) g->sound_driver->set_volume(-100 * sound_position, 1);
  }
  // Read before close, which destroys the radios. After it only locals and the tables are used.
  const int w = checked(size_radios);
  close();
  // A new screen size applies at once, to this game and to the menus alike; the Game Screen
  // lays itself out again for it.
  if (w >= 0 && pi && WIDTHS[w] != pi->screen_width) g->set_screen_size(WIDTHS[w], HEIGHTS[w]);
  // Comes last, so that the profile is stored with the new screen size included.
  g->store_profile_settings();
}

intptr_t ConfigDialog::action(panel* from, int code, intptr_t v1, intptr_t v2) {
  VORSK_Game* g = the_vorsk_game();
  if (!g || !from) return panel_ez::action(from, code, v1, v2);
  // Code 4 reports a moved slider. The volume is set while the slider moves, so the player hears
  // the choice before pressing OK.
  if (from == music_slider && code == 4) {
    music_position = music_slider->get_position();
    if (g->music_player) g->music_player->set_volume(-100 * music_position, 1);
    if (g->sound_driver) g->sound_driver->set_volume(-100 * sound_position, 1);
    return 1;
  }
  if (from == sound_slider && code == 4) {
    sound_position = sound_slider->get_position();
    if (g->sound_driver) g->sound_driver->set_volume(-100 * sound_position, 1);
    return 1;
  }
  if (from == scroll_slider && code == 4) {
    // Both fields are written, so the stored speed and the one in effect stay equal; Cancel writes
    // both back as well.
    if (g->prog_info) g->prog_info->scroll_speed = g->prog_info->scroll_speed_in_effect = scroll_slider->get_position() + 10;
    return 1;
  }
  // From here on only button presses, code 1, are handled; everything else goes to the base class.
  if (code != 1) return panel_ez::action(from, code, v1, v2);
  if (from == cancel_button) {
    // Only the slider values need undoing, as the radios and switches have not yet touched the
    // game. An opening position of 25 is written back as -2500.
    if (g->music_player) g->music_player->set_volume(-100 * music_at_open, 1);
    if (g->sound_driver) g->sound_driver->set_volume(-100 * sound_at_open, 1);
    if (g->prog_info) g->prog_info->scroll_speed = g->prog_info->scroll_speed_in_effect = scroll_at_open;
    resume();
    close();
    return 1;
  }
  if (from == options_button) {
    // The hotkey editor takes the dialog's place, modal over the game; without it the dialog
    // stays.
    if (panel* options = ui::build_panel<VORSK_Screen_Options>(1)) {
      // The editor was built before this point, so a failed build leaves the dialog open. After
      // close only the local options pointer is used.
      close();
      the_panel_system.set_current_panel(VORSK_Screen_Options::NAME, 0);
      the_panel_system.set_modal_panel(options);
    }
    return 1;
  }
  if (from == ok_button) {
    apply();
    return 1;
  }
  return panel_ez::action(from, code, v1, v2);
}
