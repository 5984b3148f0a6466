// The game layer and the session: the launches by address and from a lobby with their
// completions and time-outs, the communication events by game mode, the end of a session's
// game, the pause allowance and the close handler.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/comm_events.h"
#include "app/core/chat_log.h"
#include "app/core/command_line.h"
#include "app/core/program_info.h"
#include "app/front_end_seams.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_comm_lobby.h"
#include "platform/clock.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"

namespace {

constexpr int LAUNCH_NONE = 0, LAUNCH_LOBBY = 1, LAUNCH_JOIN = 2;

std::string text_of(VORSK_Game& g, int id) {
  char b[512] = {};
  g.copy_string(id, b, sizeof b);
  return b;
}

void popup_on_current(VORSK_Game& g, int id) {
  if (auto* ez = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel())) ez->popup_ok_dialog_by_id(id, nullptr, 450, 100, 1);
  (void)g;
}

}  // namespace

// ---- the MP Setup Screen after a launch ------------------------------------------------------

int VORSK_Game::show_mp_setup_after_launch() {
  panel* screen = the_panel_system.find_panel("MP Setup Screen");
  if (!screen) screen = front_seam::build_screen(*this, "MP Setup Screen");
  if (!screen) return 0;
  the_panel_system.set_current_panel("MP Setup Screen", 0);
  ui::destroy_panel("Status Screen");
  if (low_memory_warning) {
    low_memory_warning = false;
    if (auto* ez = dynamic_cast<panel_ez*>(screen)) ez->popup_ok_dialog_by_id(2015, nullptr, 400, 190, 0);
  }
  set_arrow_cursor();
  return 1;
}

int VORSK_Game::launch_failed(int text_id) {
  show_main_error(text_id);
  ui::destroy_panel("Status Screen");
  return 1;
}

// ---- by address ------------------------------------------------------------------------------

int VORSK_Game::launch_by_address(int hosting) {
  KVO_Comm_Handler* h = comm_handler;
  set_wait_cursor();
  show_status_screen(1215, 0, 0, 0, 0);
  const auto args =
      command_line::find_launch_arguments(prog_info->command_line, hosting ? "HOST_IP_LAUNCH" : "CLIENT_IP_LAUNCH");
  // A launch word without a name (or, to join, without an address) is a bad launch.
  if (!h || !args.found || args.name.empty() || (!hosting && args.address.empty())) return launch_failed(2410);
  h->set_service_guid(platform::DPSPGUID_TCPIP);
  h->set_my_player_name(args.name);
  if (hosting) {
    h->set_session_name(format_text(text_of(*this, 9237), args.name.c_str()));
    if (h->host_session(comm_new_guid(), 0, false) != platform::DP_OK) {
      h->unlink_to_level(2);
      return launch_failed(2410);
    }
    set_multiplayer(1);
    h->restore = false;
    if (!show_mp_setup_after_launch()) return launch_failed(2410);
    return 1;
  }
  set_multiplayer(1);
  h->open_connection(false, &args.address);
  KVO_Comm_Session_List sessions(h);
  const platform::Millis start = platform::time_ms();
  int joined = -1;
  while (joined != 0 && platform::time_diff(platform::time_ms(), start) < 60000) {
    if (sessions.enumerate(true, true) != platform::DP_OK || sessions.get_count() < 1) {
      if (platform::manual_clock_active()) platform::sleep_ms(500);
      continue;
    }
    if (sessions.is_restore_session(0)) {
      // The multiplayer saved games are not read here yet: a restore session cannot be claimed.
      return launch_failed(2410);
    }
    set_restoring_mp_save(0);
    joined = h->join_session(*sessions.get_instance_guid(0));
    if (joined != 0 && joined != 2) return launch_failed(2410);  // refused, or no player made
    if (joined == 2 && platform::manual_clock_active()) platform::sleep_ms(100);
  }
  if (joined != 0) return launch_failed(2410);
  h->set_session_name(sessions.get_session_name(0));
  set_multiplayer(1);
  launch_state = LAUNCH_JOIN;
  launch_start = platform::time_ms();
  return 1;
}

// ---- from a lobby ----------------------------------------------------------------------------

int VORSK_Game::launch_from_lobby() {
  KVO_Comm_Handler* h = comm_handler;
  show_status_screen(1215, 0, 0, 0, 0);
  if (h) {
    h->lobby_preset_tag = platform::Dp_Guid{};
    for (int i = 0; i < 4; ++i) {
      std::uint32_t a = 0, b = 0;
      std::memcpy(&a, prog_info->second_guid + 4 * i, 4);
      std::memcpy(&b, prog_info->third_guid + 4 * i, 4);
      h->lobby_preset_tag.w[std::size_t(i)] = a;
      h->lobby_report_tag.w[std::size_t(i)] = b;
    }
    KVO_Comm_Lobby* lobby = h->get_lobby();
    lobby->lobby_launch = [this](bool restore) { complete_lobby_launch(restore); };
    lobby->text = [this](int id) { return text_of(*this, id); };
  }
  if (!h || h->connect_lobby_session() != 1) {
    show_main_error(2410);
    ui::destroy_panel("Status Screen");
    return 1;
  }
  launch_state = LAUNCH_LOBBY;
  launch_start = platform::time_ms();
  std::string guid, display;
  int number = 0;
  lobby_new_game = !decode_restore_session_name(h->get_lobby()->settings.session.name, &guid, &number, &display);
  h->restore = !lobby_new_game;
  set_restoring_mp_save(lobby_new_game ? 0 : 1);
  set_multiplayer(1);
  // The setup screen is built now and shown when the launch completes.
  if (lobby_new_game && !the_panel_system.find_panel("MP Setup Screen")) front_seam::build_screen(*this, "MP Setup Screen");
  return 1;
}

void VORSK_Game::complete_lobby_launch(bool restore) {
  if (launch_state != LAUNCH_LOBBY) return;
  launch_state = LAUNCH_NONE;
  if (restore) {
    // Restoring a multiplayer saved game from a lobby needs the saved-game headers.
    show_main_error(13112);
    ui::destroy_panel("Status Screen");
    return;
  }
  set_restoring_mp_save(0);
  set_multiplayer(1);
  if (!show_mp_setup_after_launch()) show_main_error(13112);
}

void VORSK_Game::launch_idle_step() {
  const platform::Millis now = platform::time_ms();
  // Until the setup screen's multiplayer form keeps the session going itself, the idle runs
  // its wait step while a session is set up before the game (the menus and setup screens).
  if (comm_handler && comm_handler->multiplayer && comm_handler->session_open && game_mode <= 2)
    comm_handler->pump_pregame();
  if (launch_state == LAUNCH_JOIN && platform::time_diff(now, launch_start) > 30000) {
    launch_state = LAUNCH_NONE;
    if (comm_handler && comm_handler->restore) {
      show_main_error(13112);
      return;
    }
    set_restoring_mp_save(0);
    if (!show_mp_setup_after_launch()) show_main_error(13112);
  } else if (launch_state == LAUNCH_LOBBY) {
    if (platform::time_diff(now, launch_start) <= 30000) {
      if (comm_handler && comm_handler->lobby) comm_handler->lobby->receive_lobby_messages();
      return;
    }
    launch_state = LAUNCH_NONE;
    if (!lobby_new_game || !show_mp_setup_after_launch()) show_main_error(13112);
  }
}

// The events that finish a join by address.
void VORSK_Game::join_launch_event(int code, int) {
  switch (code) {
    case COMM_CANCEL_GAME: case COMM_HOST_EXITED: case COMM_PLAYER_KICKED: case COMM_PLAYER_DROPPED:
      launch_state = LAUNCH_NONE;
      launch_failed(2410);
      break;
    case KVO_WM_COMM_PLAYER_NUMBER_SET:
      launch_state = LAUNCH_NONE;
      if (comm_handler && comm_handler->restore) {
        launch_failed(2410);  // no saved game of this session can be read yet
        break;
      }
      set_restoring_mp_save(0);
      if (!show_mp_setup_after_launch()) launch_failed(2410);
      break;
    default:
      break;
  }
}

// ---- events ----------------------------------------------------------------------------------

int VORSK_Game::handle_comm_message(int code, int value) {
  // A join from the Main Menu waits behind the Status Screen, which takes the messages.
  if (auto* menu = dynamic_cast<VORSK_Screen_Main_Menu*>(the_panel_system.find_panel("Main Menu"));
      menu && menu->join_pending && the_panel_system.get_current_panel() != menu) {
    menu->handle_user_command(std::uintptr_t(code), value);
    return 1;
  }
  Comm_Event_Actions a;
  a.multiplayer = is_multiplayer() != 0;
  a.now = [] { return platform::time_ms(); };
  a.leave_game = [this] { leave_game(); };
  a.destroy_wait_screens = [] {
    ui::destroy_panel("Multiplayer Wait Screen");
    ui::destroy_panel("Status Screen");
  };
  a.popup = [this](int id) { popup_on_current(*this, id); };
  a.rebuild_comm = [this] {
    reset_comm();
    set_multiplayer(0);
  };
  a.pause_notice = [this](int player) {
    if (!the_chat_log || !comm_handler || !comm_handler->valid(player)) return;
    const std::string line = format_text(text_of(*this, 3060), comm_handler->name[std::size_t(player)].c_str());
    the_chat_log->add_message(nullptr, line.c_str(), -1, 1, false);
  };
  a.request_ai_setup = [this] { comm_ai_setup_request = 1; };
  a.game_screen_exists = [] { return the_panel_system.find_panel("Game Screen") != nullptr; };
  a.forget_menu_page = [this] { last_menu_page = 255; };
  // The restart of a replay loads the recorded game again from its start.
  a.reload_recorded_game = [this] {
    const std::string file = std::string(restart_name) + ".mgx";
    load_saved_game(file.c_str(), 3);
  };
  a.play_chat_sound = [this] { play_sound(2, 0, 0); };
  a.launch_event = [this](int c, int v) { join_launch_event(c, v); };
  return handle_comm_event(comm_events, a, game_mode, launch_state, code, value);
}

// ---- the end of a session's game, pausing, closing -------------------------------------------

void VORSK_Game::end_comm_session() {
  KVO_Comm_Handler* h = comm_handler;
  if (!h) return;
  if (!h->multiplayer) {
    h->reset_after_game();
    return;
  }
  if (game_mode >= 4 && game_mode <= 7) {
    // The others take this player's stop turn; then one leave step.
    h->send_drop_notice();
    h->poll_for_exit();
    set_wait_cursor();
    show_status_screen(1216, 0, 0, 0, 0);
    drain_session([h] { h->poll_for_exit(); }, [h] { return h->count_pending(); }, [this] { return world != nullptr; },
                  [] { return platform::time_ms(); }, [](std::uint32_t ms) { platform::sleep_ms(ms); });
  }
  h->reset_after_game();
  h->unlink_to_level(5);
}

int VORSK_Game::toggle_pause() {
  const bool mp = is_multiplayer() && comm_handler && comm_handler->multiplayer;
  const bool paused = comm_handler && comm_handler->is_paused();
  const int me = comm_handler ? comm_handler->get_my_player_number() : 1;
  if (!count_pause_request(&pause_allowance, mp, paused, [this, me](int v) { notify(150, me, 0, v, 0); })) return 0;
  return basegame::toggle_pause();
}

int VORSK_Game::close_hook() {
  if (comm_handler) {
    end_comm_session();
    set_game_mode(0);
  }
  return 1;
}
