// The game layer's idle pass: the launch time-outs, then after the engine's idle, the video watch, the wait for the
// other players, the out-of-sync notice, the computer players' set-up after a host change,
// the Game Screen's game update and the request to leave a finished game.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "platform/clock.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/vorsk_screen_status.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {

constexpr std::uint32_t WAIT_REFRESH_MS = 500;
constexpr std::uint32_t OUT_OF_SYNC_DELAY_MS = 5000;

}  // namespace

std::uint32_t VORSK_Game::idle_wait_ms() {
  // Menus and setup screens: their idle work (blinks, sounds, the pointer) is paced by the
  // 50 ms window timer and by input, both of which end the rest.
  constexpr std::uint32_t SCREEN_REST_MS = 20;
  // A session is polled from the idle pass: its messages cannot wake the wait.
  constexpr std::uint32_t SESSION_REST_MS = 1;
  // Alone the world steps at most every 50 ms; scrolling and redraws come at least this often.
  constexpr std::uint32_t FRAME_REST_MS = 10;
  constexpr std::uint32_t MIN_STEP_MS = 50;
  const bool in_game = game_mode >= 4 && game_mode <= 6 && game_screen && world;
  if (in_game && !is_paused(0)) {
    if (is_multiplayer() || (the_comm_recorder && the_comm_recorder->replaying > 0)) return SESSION_REST_MS;
    // The idle pass just ran the step that was due; a world still overdue after it is stopped
    // (game over, a dialog that holds it) and only its frames go on.
    const std::uint32_t since = platform::time_ms() - world->last_real_time;
    if (since >= MIN_STEP_MS) return FRAME_REST_MS;
    return std::clamp<std::uint32_t>(MIN_STEP_MS - since, 1, FRAME_REST_MS);
  }
  if (is_multiplayer() && comm_handler) return SESSION_REST_MS;
  return SCREEN_REST_MS;
}

void VORSK_Game::report_out_of_sync(std::uint32_t turn) {
  // One notice per game: a second report before the next start says nothing new.
  if (out_of_sync_pending || out_of_sync_shown) return;
  out_of_sync_pending = 1;
  out_of_sync_time = platform::time_ms();
  out_of_sync_turn = turn;
}

int VORSK_Game::handle_idle() {
  if (test_land_game_step()) return 1;
  launch_idle_step();
  test_click_step();
  const int result = basegame::handle_idle();
  if (!result) return 0;
  if (idle_busy) return 0;
  idle_busy = 1;
  test_left_game_step();
  const std::uint32_t now = platform::time_ms();
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
  if (scene_screen) scene_idle(*this);
  if (game_mode == 1) {
    video_idle(*this);
  } else if (game_mode == 3) {
    if (!comm_handler || comm_handler->pump_pregame() != 0) {
      // The connection reached its game level: the game screen comes up.
      if (open_game_screen()) ui::destroy_panel("Multiplayer Wait Screen");
    } else if (now - last_wait_refresh >= WAIT_REFRESH_MS) {
      std::string text = get_string(1108);
      if (text.size() > 2304) text.resize(2304);
      text += "\n";
      const int me = comm_handler ? comm_handler->get_my_player_number() : -1;
      for (int p = 1; comm_handler && p <= 8; ++p)
        if (p != me && comm_handler->is_player_present(p)) text += "\n" + comm_handler->name[size_t(p)];
      panel* wait = the_panel_system.find_panel("Multiplayer Wait Screen");
      if (auto* mp_wait = dynamic_cast<VORSK_Screen_MP_Wait*>(wait)) mp_wait->set_message(text.c_str());
      else if (auto* status = dynamic_cast<VORSK_Screen_Status*>(wait)) status->set_text(text.c_str(), 1);
      last_wait_refresh = now;
    }
  } else if (game_mode >= 4 && game_mode <= 6) {
    if (out_of_sync_pending && !out_of_sync_shown && now - out_of_sync_time > OUT_OF_SYNC_DELAY_MS) {
      out_of_sync_shown = 1;
      if (screen) screen->show_hint(get_string(2411), 255);
      if (comm_handler && comm_handler->is_host_machine() && world)
        if (auto* command = dynamic_cast<VORSK_Command*>(world->command))
          command->send_out_of_sync_end(std::int32_t(out_of_sync_turn));
    }
    if (!out_of_sync_stop) {
      if (ai_setup_request) {
        ai_setup_request = 0;
        // The host gives every computer player without an AI its own: a new host takes all
        // of them over, and the host of a restored game the absent humans. The rule engine
        // comes first when there is none (sounds stopped while it is made), then every
        // player's rule files; a game whose engine already runs the saved computer players
        // reads only the new players' files, so the others play on with their rule state.
        auto* w = dynamic_cast<VORSK_World*>(world);
        if (comm_handler && comm_handler->is_host_machine() && w) {
          const bool engine_ran = w->rule_system != nullptr;
          std::vector<std::int32_t> given;
          for (int i = 1; i < int(w->players.size()); ++i)
            if (auto* p = dynamic_cast<VORSK_Player*>(w->get_player(i)); p && p->is_computer_player() && !p->ai) {
              if (given.empty()) set_wait_cursor();
              if (!w->rule_system) {
                seam::world_stop_sounds(*this);
                w->create_rule_system();
              }
              p->get_ai();
              given.push_back(i);
            }
          if (!given.empty()) {
            if (!engine_ran) w->reload_rule_files();
            else w->read_rule_files_of(given);
            set_arrow_cursor();
          }
        }
      }
      if (screen) screen->handle_game_update();
      test_end_turn_step();
      if (leave_request) {
        leave_request = 0;
        leave_game();
        ui::destroy_panel("Multiplayer Wait Screen");
        ui::destroy_panel("Status Screen");
        if (auto* current = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel()))
          current->popup_ok_dialog_by_id(2412, nullptr, 450, 100, 0);
      }
    }
  }
  idle_busy = 0;
  return result;
}
