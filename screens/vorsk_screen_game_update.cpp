// The Game Screen's game update (world updates on their interval, the end of the game, the
// throttled redraws) and its idle work (blinks).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/map_print.h"
#include "screens/print_status_dialog.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_comm_speed.h"
#include "media/kvo_sound.h"
#include "media/kvo_stream_manager.h"
#include "media/kvo_wave_buffer.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/window.h"
#include "screens/tpnl_btn.h"
#include "screens/tpnl_obj.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_system.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"

namespace {

constexpr uint32_t GAME_OVER_WAIT_MS = 5000;
constexpr int RESULT_GAME_OVER = 1, RESULT_REPLAY_ENDED = 4;
// Asks the communications handler to start the recorded game again.
constexpr int KVO_WM_RESTART_REPLAY = 6092;

VORSK_Game* app() { return the_vorsk_game(); }

bool focus_lets_map_redraw(VORSK_Screen_Game* s) {
  panel* f = s->get_focused_child();
  if (f == s->map_view) return true;
  const char* n = f ? f->get_name() : nullptr;
  return n && (std::strcmp(n, "Send Quick Message Dialog") == 0 || std::strcmp(n, "Help Dialog") == 0);
}

// The masters whose idle objects make the idle-worker button blink: workers, traders, the
// fishing and the trade ships.
bool blinks_when_idle(const KVO_Static_Object* o) {
  const int c = o->master ? o->master->unit_class : -1;
  return c == 12 || c == 14 || c == 45 || c == 58;
}

}  // namespace

void VORSK_Screen_Game::handle_game_update() {
  VORSK_Game* g = app();
  if (!g) return;
  game_services::sync_view_state();
  uint32_t now = ui::host::now_ms();
  if (now - last_update < update_interval) return;
  const int previous_mode = g->game_mode;
  uint32_t step_sum = 0;
  // Alone, the turn driver lets the world run on the real clock whatever its pause says: the
  // pause is kept here, so the world and its clock stand still behind it (a session's
  // driver holds the steps itself).
  const bool held_alone = !g->is_multiplayer() && g->is_paused(1);
  if (previous_mode != MODE_STOPPED && !held_alone) {
    int updates = 1;
    if (g->is_multiplayer()) {
      // A second update only while this machine keeps a middling frame time (as it reports
      // it to the others) and updates are cheap against drawing.
      const KVO_Comm_Handler* h = g->comm_handler;
      const int me = h ? h->get_my_player_number() : 0;
      const int frame_time = h && h->speed && me >= 1 && me <= 9 ? h->speed->frame[size_t(me)] : 0;
      const bool middling = frame_time >= 67 && frame_time <= 125;
      const uint32_t count = g->get_previous_update_count();
      uint32_t average = count ? g->get_timing_period_total(1) / count : 1;
      if (average == 0) average = 1;
      const uint32_t paint = g->get_timing_last(2) + g->get_timing_last(3);
      if (middling && paint != 0 && float(average) / float(paint) <= 2.0f) updates = 2;
      g->set_timing_last(2, 0);
      g->set_timing_last(3, 0);
    }
    for (int u = 0; u < updates; ++u) {
      const uint32_t start = ui::host::now_ms();
      int result = 0;
      uint32_t step = 0;
      if (game_over) {
        result = replay_ended ? RESULT_REPLAY_ENDED : RESULT_GAME_OVER;
        if (g->stream_manager) g->stream_manager->close_all();
      } else {
        const bool was_replaying = the_comm_recorder && the_comm_recorder->replaying > 0;
        result = game_services::world_update(world, &step);
        // A recording played to its end starts again while the player asked for a loop.
        const bool playback_ended = replay_ended || result == RESULT_REPLAY_ENDED ||
                                    (result == RESULT_GAME_OVER && was_replaying);
        if (playback_ended && the_comm_recorder && the_comm_recorder->loop && g->comm_handler)
          g->comm_handler->post_window_message(KVO_WM_RESTART_REPLAY);
        if (replay_ended) result = RESULT_REPLAY_ENDED;
        if (result == RESULT_GAME_OVER || result == RESULT_REPLAY_ENDED) {
          game_over = 1;
          if (result == RESULT_REPLAY_ENDED) replay_ended = 1;
          map_view->end_drag();
          map_view->clear_marked_area();
          g->set_interface_mode(0, 0);
          KVO_Player* player = game_services::local_player();
          if (player && !g->is_paused(0)) {
            player->clear_selection();
            map_view->set_redraw(1);
          }
          if (g->is_multiplayer())
            if (auto* w = dynamic_cast<VORSK_World*>(g->world)) w->send_lobby_score_info();
        }
      }
      last_update = ui::host::now_ms();
      if (step > 0) {
        g->add_timing(1, last_update - start);
        g->count_update();
      }
      KVO_Player* player = game_services::local_player();
      KVO_Static_Object* selected = game_services::primary_selection(player);
      if (selected != remembered_object || game_services::selection_count(player) != remembered_count) update_selected_object();
      last_result = result;
      const bool lost = player && player->game_status == STATUS_LOST && !replay_controls->get_active();
      if (result == RESULT_GAME_OVER || result == RESULT_REPLAY_ENDED || lost || resigned) {
        // Leaving the game deletes this screen.
        if (handle_game_over(result, previous_mode)) return;
      }
      step_sum += step;
    }
  }

  if (the_panel_system.get_current_panel() != this) return;
  now = ui::host::now_ms();
  if (step_sum > 0) {
    KVO_Player* player = game_services::local_player();
    if (tpnl_btn* idle_button = game_button(161)) {
      bool any_idle = false;
      if (player && player->objects)
        for (KVO_Static_Object* o : player->objects->listed())
          if (o && o->is_idle() && blinks_when_idle(o)) {
            any_idle = true;
            break;
          }
      if (!any_idle) {
        idle_button->set_state_picture(0, current_set, 12);
        idle_blink_on = 0;
      } else if (now - last_idle_blink >= idle_blink_interval) {
        idle_blink_on = !idle_blink_on;
        idle_button->set_state_picture(0, current_set, idle_blink_on ? 16 : 12);
        last_idle_blink = now;
      }
    }
    if (player && int(player->attribute(6)) != last_era) update_era_text();
    if (now - last_score >= score_interval && score_display) {
      last_score = now;
      refresh_score_lines();
    }
  }
  if (!focus_lets_map_redraw(this)) return;
  if (step_sum > 0 || now - last_map >= map_interval) {
    map_view->set_redraw(1);
    last_map = now;
  }
  if ((step_sum > 0 || g->is_paused(1)) && now - last_mini_map >= mini_map_interval) {
    mini_map->set_redraw(1);
    last_mini_map = now;
  }
  if (map_view->get_redraw_level()) g->update_window();
}

bool VORSK_Screen_Game::handle_game_over(int result, int previous_mode) {
  VORSK_Game* g = app();
  if (previous_mode != MODE_GAME_OVER) {
    KVO_Player* player = game_services::local_player();
    g->set_interface_mode(0, 0);
    if (player && !g->is_paused(0)) player->clear_selection();
    map_view->set_redraw(1);
    map_message->clear_message();
    for (pnl_msg* m : trigger_messages) m->clear_message();
    for (pnl_msg* m : notifications)
      if (m != notifications[0] || !message_line) m->clear_message();
    g->set_game_mode(MODE_GAME_OVER);
    release_mouse();
    the_panel_system.set_current_panel("Game Screen", 0);
    set_focused_child(map_view);
    g->destroy_dialogs(0);
    const bool cannot_go_on = g->is_multiplayer() && !multiplayer_continue;
    const bool won = player && player->game_status == STATUS_WON;
    // A replay that stopped short of its recording's end says so.
    const bool early = g->world && g->world->replay_ended_early;
    const int text = result == RESULT_REPLAY_ENDED ? (early ? 9019 : 9016) : cannot_go_on ? 9017 : won ? 9004 : 9005;
    char buffer[256] = {};
    ui::host::copy_string(text, buffer, sizeof buffer);
    status_message->set_text(buffer);
    status_message->set_active(1);
    map_view->set_redraw(1);
    if (std::getenv("SKARN_TEST_END_TURN") || std::getenv("SKARN_TEST_CLICKS")) {
      // Test switch output: the end text and the message line beside it.
      const char* line = message_line && notifications[0] ? notifications[0]->get_text() : "";
      std::printf("game over \"%s\" with message \"%s\"\n", buffer, line ? line : "");
      std::fflush(stdout);
    }
    if (result != RESULT_REPLAY_ENDED && g->prog_info && g->prog_info->sound && g->sound_driver) {
      if (won_lost_sound) {
        won_lost_sound->release();
        delete won_lost_sound;
      }
      const bool lost_sound = cannot_go_on || !won;
      won_lost_sound = new KVO_Wave_Buffer(g->sound_driver, lost_sound ? "lost.wav" : "won.wav", lost_sound ? 50321 : 50320);
      won_lost_sound->load(-1);
      won_lost_sound->play(1);
    }
    game_over_time = ui::host::now_ms();
    game_over_waiting = 1;
    return false;
  }
  if (game_over_waiting && ui::host::now_ms() - game_over_time > GAME_OVER_WAIT_MS) {
    game_over_waiting = 0;
    return leave_or_watch();
  }
  return false;
}

bool VORSK_Screen_Game::leave_or_watch() {
  VORSK_Game* g = app();
  if (!multiplayer_continue || (!g->is_multiplayer() && !replay_ended)) {
    map_view->end_drag();
    map_view->clear_marked_area();
    g->set_interface_mode(0, 0);
    if (KVO_Player* player = game_services::local_player(); player && !g->is_paused(0)) player->clear_selection();
    map_view->set_redraw(1);
    ::handle_game_over(*g);
    return true;
  }
  if (!g->is_paused(0)) status_message->set_active(0);
  if (last_result == RESULT_GAME_OVER || last_result == RESULT_REPLAY_ENDED) {
    g->set_map_visible(1);
    g->set_map_fog(0);
    map_view->set_redraw(2);
    mini_map->set_redraw(2);
  }
  char buffer[256] = {};
  ui::host::copy_string(9006, buffer, sizeof buffer);
  continue_label->set_text(buffer);
  continue_label->set_active(1);
  replay_ended = 0;
  return false;
}

int VORSK_Screen_Game::handle_idle() {
  VORSK_Game* g = app();
  if (!g || g->game_mode == 0) return 0;
  game_services::sync_view_state();
  // The scroll speed chosen on the Settings page or in the Game Settings is the length of
  // the map's scroll unit: the smaller, the faster the view moves.
  if (map_view && g->prog_info)
    map_view->scroll_settings.time_unit = std::clamp(int(g->prog_info->scroll_speed_in_effect), 10, 200);
  if (diplomacy_blink) {
    const uint32_t now = ui::host::now_ms();
    if (now - last_diplomacy >= diplomacy_interval) {
      last_diplomacy = now;
      diplomacy_on = !diplomacy_on;
      if (tpnl_btn* b = game_button(14)) b->show_frame(diplomacy_on ? 36 : 0);
    }
  }
  if (g->game_mode == 4 || g->game_mode == 6) update_ambient_sound();
  update_blink();
  update_player_flash();
  // A full-map print goes on one step per pass while the screen and the window show; a game
  // alone pauses for it unless it was paused already.
  Map_Print& print = the_map_print();
  if (print.step != Map_Print::IDLE && render_area && active && g->application_active &&
      !platform::is_iconic(g->main_window)) {
    if (print.step == Map_Print::STARTING) {
      // Asked of the game as it stands: the state recorded at the last pause request may
      // be stale (a cancelled print's unpause records "was paused").
      if (g->is_single_player() && !g->is_paused(1)) {
        g->set_pause(1, 0);
        print.paused_game = 1;
      }
      if (!g->print_status) g->print_status = new FullMapPrintStatusDialog(this);
    }
    g->run_map_print();
  }
  if (g->game_mode == MODE_PLAYING || g->game_mode == MODE_STOPPED) update_rollover_help();
  return panel::handle_idle();
}

namespace {

// The interface's own draws: the world's generator stays the simulation's alone.
int interface_percent() {
  static uint32_t state = 0;
  if (!state) state = ui::host::now_ms() | 1u;
  state ^= state << 13, state ^= state >> 17, state ^= state << 5;
  return int(state % 101u);
}

}  // namespace

int VORSK_Screen_Game::ambient_terrain(const KVO_Map& map) {
  int best = -1, most = 0;
  for (size_t t = 0; t < map.terrains.size(); ++t) {
    const KVO_Terrain_Entry& e = map.terrains[t];
    if (e.sound && e.drawn_count > most) best = int(t), most = e.drawn_count;
  }
  return best;
}

const KVO_Sound_Variant* VORSK_Screen_Game::ambient_variant(const KVO_Sound& sound, int percent) {
  for (const KVO_Sound_Variant& v : sound.variants) {
    percent -= v.probability;
    if (percent <= 0) return &v;
  }
  return nullptr;
}

void VORSK_Screen_Game::update_ambient_sound() {
  VORSK_Game* g = app();
  if (!g || !g->prog_info || !g->prog_info->sound || !g->sound_driver || !g->stream_manager) return;
  KVO_Stream_Manager* streams = g->stream_manager;
  const uint32_t now = ui::host::now_ms();
  if (ambient_playing) {
    if (now - last_ambient_check < 1000) return;
    last_ambient_check = now;
    if (now - ambient_start >= 6000) {
      streams->stop(ambient_stream);
      streams->close_stream(ambient_stream);
      ambient_playing = 0;
      ambient_stream = -1;
    }
    return;
  }
  if (now - last_ambient < ambient_interval) return;
  last_ambient = now;
  KVO_Game_World* w = g->world;
  const int terrain = w && w->map ? ambient_terrain(*w->map) : -1;
  if (terrain < 0) return;
  const KVO_Sound_Variant* v = ambient_variant(*w->map->terrains[size_t(terrain)].sound, interface_percent());
  if (!v || !v->file_name[0]) return;
  char name[64];
  std::snprintf(name, sizeof name, "terrain\\%s", v->file_name);
  const int id = streams->open_stream(name, 6, 0, 6);
  if (id < 0) return;
  streams->play(id);
  ambient_stream = id;
  ambient_playing = 1;
  ambient_start = last_ambient_check = now;
}
