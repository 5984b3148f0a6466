// The game layer and the session: the launches by address and from a lobby with their
// completions and time-outs, the communication events by game mode, the end of a session's
// game, the pause allowance and the close handler.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/comm_events.h"
#include "app/core/chat_log.h"
#include "app/core/command_line.h"
#include "app/core/program_info.h"
#include "app/core/game_options_block.h"
#include "app/core/kvo_game_info.h"
#include "app/core/vorsk_game_settings.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_comm_lobby.h"
#include "comm/kvo_command.h"
#include "comm/kvo_lobby_link.h"
#include "comm/kvo_mp_saved_games.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "world/kvo_game_world.h"
#include "world/kvo_player.h"
#include "world/vorsk_world.h"
#include "screens/send_message_dialog.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "screens/vorsk_screen_mp_setup_restore.h"
#include "screens/vorsk_screen_status.h"
#include "screens/vote_dialog.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"
#include "ui/panel_system.h"

namespace {

constexpr int LAUNCH_NONE = 0, LAUNCH_LOBBY = 1, LAUNCH_JOIN = 2;

std::string text_of(VORSK_Game& g, int id) {
  char b[512] = {};
  g.copy_string(id, b, sizeof b);
  return b;
}

// The name a restoring machine plays under: its saved entry's, else the header's own.
std::string saved_local_name(const MP_Save_Header& header) {
  const int me = header.local_player;
  const std::string& saved = me >= 1 && me < 10 ? header.players[std::size_t(me)].name : header.local_name;
  return saved.empty() ? header.local_name : saved;
}

void popup_on_current(VORSK_Game& g, int id) {
  if (auto* ez = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel())) ez->popup_ok_dialog_by_id(id, nullptr, 450, 100, 1);
  (void)g;
}

}  // namespace

// ---- the MP Setup Screen after a launch ------------------------------------------------------

int VORSK_Game::show_mp_setup_after_launch() {
  panel* screen = the_panel_system.find_panel("MP Setup Screen");
  if (!screen) screen = ui::build_panel<VORSK_Screen_MP_Setup>();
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

int VORSK_Game::show_restore_setup(const std::string& file) {
  set_restoring_mp_save(1);
  ui::destroy_panel("MP Setup Screen");
  auto* screen = new VORSK_Screen_MP_Setup_Restore(file.c_str());
  if (screen->error) {
    delete screen;
    return 0;
  }
  the_panel_system.set_current_panel("MP Setup Screen", 0);
  ui::destroy_panel("Status Screen");
  set_arrow_cursor();
  return 1;
}

int VORSK_Game::claim_restore_session(const KVO_Comm_Session_List& sessions, int i) {
  KVO_Comm_Handler* h = comm_handler;
  KVO_MP_Saved_Games* saves = h ? h->saved_game_list() : nullptr;
  const char* guid_text = sessions.get_session_guid_text(i);
  if (!saves || !guid_text) return 0;
  saves->rebuild_list();
  std::string found;
  MP_Save_Header header;
  // The restore name carries the host's save number: the save the host restores.
  const int number = sessions.get_player_number(i);
  if (!saves->find_save_to_restore(guid_text, number, found) || !saves->read_header(header, found) || !header.valid ||
      !h->load_restore_header(found))
    return 0;
  h->set_my_player_name(saved_local_name(header));
  set_restoring_mp_save(1);
  // A save older than the session's asks the host for the session's file.
  h->set_restore_slot_claim(!(header.named && number == header.save_checksum));
  return 1;
}

int VORSK_Game::show_restore_setup_after_join() {
  KVO_Comm_Handler* h = comm_handler;
  KVO_MP_Saved_Games* saves = h ? h->saved_game_list() : nullptr;
  std::string found;
  if (!saves || !h->session_header.valid) return 0;
  saves->rebuild_list();
  if (!saves->find_by_header(h->session_header, h->session_header.local_player, found)) return 0;
  return h->load_restore_header(found) && show_restore_setup(found);
}

int VORSK_Game::open_wait_screen() {
  ui::destroy_panel("Multiplayer Wait Screen");
  panel* screen = ui::build_panel<VORSK_Screen_MP_Wait>();
  if (auto* wait = dynamic_cast<VORSK_Screen_MP_Wait*>(screen)) wait->set_message_id(1108);
  if (!screen) {
    // The wait screen is a status screen of its own name.
    auto* status = new VORSK_Screen_Status("Multiplayer Wait Screen", get_string(1108), "scr2", 50052, 1, 0);
    if (status->error) {
      delete status;
      return 0;
    }
  }
  the_panel_system.set_current_panel("Multiplayer Wait Screen", 0);
  ui::destroy_panel("Status Screen");
  last_wait_refresh = 0;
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
    // The game's name goes into every save's header too, as the Multiplayer page's host does.
    const std::string session = format_text(text_of(*this, 9237), args.name.c_str());
    h->set_session_name(session, false);
    h->set_session_name(session, true);
    if (h->host_session(comm_new_guid(), 0, false) != platform::DP_OK) {
      h->unlink_to_level(2);
      return launch_failed(2410);
    }
    set_multiplayer(1);
    h->restore = false;
    if (!show_mp_setup_after_launch()) return launch_failed(2410);
    // Whoever starts the other machines of an address launch can wait for this line.
    std::printf("hosted the session\n");
    std::fflush(stdout);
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
      if (!claim_restore_session(sessions, 0)) return launch_failed(2410);
    } else {
      set_restoring_mp_save(0);
    }
    joined = h->join_session(*sessions.get_instance_guid(0));
    if (joined != 0 && joined != 2) return launch_failed(2410);  // refused, or no player made
    if (joined == 2 && platform::manual_clock_active()) platform::sleep_ms(100);
  }
  if (joined != 0) return launch_failed(2410);
  std::printf("joined the session\n");
  std::fflush(stdout);
  h->set_session_name(sessions.get_session_name(0), false);  // the saves' game name
  set_multiplayer(1);
  launch_state = LAUNCH_JOIN;
  launch_start = platform::time_ms();
  return 1;
}

// ---- from a lobby ----------------------------------------------------------------------------

namespace {
// The world's way to the lobby: its reports go to the lobby connection of the running game.
KVO_Lobby_Link game_lobby_link;

void link_world_to_lobby() {
  game_lobby_link.protocol_version = KVO_Lobby_Link::OUR_PROTOCOL;
  game_lobby_link.forward = [](const std::uint8_t* block, std::size_t length) {
    VORSK_Game* g = the_vorsk_game();
    KVO_Comm_Handler* h = g ? g->comm_handler : nullptr;
    if (!h || !h->lobby || length > std::size_t(INT32_MAX)) return 0;
    return h->lobby->SendGameOptions(block, int(length));
  };
  lobby_link = &game_lobby_link;
}
}  // namespace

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
  link_world_to_lobby();
  launch_state = LAUNCH_LOBBY;
  launch_start = platform::time_ms();
  std::string guid, display;
  int number = 0;
  lobby_new_game = !decode_restore_session_name(h->get_lobby()->settings.session.name, &guid, &number, &display);
  h->restore = !lobby_new_game;
  set_restoring_mp_save(lobby_new_game ? 0 : 1);
  // The lobby's long name for a joiner of a restored game is its claim: the saved player it
  // takes, known before any saved game arrives from the host.
  int claimed = 0;
  if (!lobby_new_game && !h->host && KVO_Comm_Handler::parse_restore_claim(h->local_long_name, &claimed, nullptr))
    h->set_restore_player_number(claimed);
  set_multiplayer(1);
  // The setup screen is built now and shown when the launch completes; a restored game's
  // form learns its saved game from the lobby's presets then.
  if (!the_panel_system.find_panel("MP Setup Screen")) {
    if (lobby_new_game) {
      ui::build_panel<VORSK_Screen_MP_Setup>();
    } else if (auto* screen = new VORSK_Screen_MP_Setup_Restore(nullptr); screen->error) {
      delete screen;
    }
  }
  return 1;
}

void VORSK_Game::complete_lobby_launch(bool restore) {
  if (launch_state != LAUNCH_LOBBY) return;
  launch_state = LAUNCH_NONE;
  if (restore) {
    complete_lobby_restore();
    return;
  }
  set_restoring_mp_save(0);
  set_multiplayer(1);
  if (!show_mp_setup_after_launch()) show_main_error(13112);
}

void VORSK_Game::complete_lobby_restore() {
  KVO_Comm_Handler* h = comm_handler;
  // A lobby that set up a new game asks for a restore all the same: the program closes, and
  // the launch still goes as far as it can.
  if (lobby_new_game) close_window();
  QrnPresetData preset;
  if (h && h->get_lobby()) h->get_lobby()->get_preset_data(&preset);
  // The presets name the saved game; only a plain name of the multiplayer save folder.
  const std::string file = preset.game_filename();
  KVO_MP_Saved_Games* saves = h ? h->saved_game_list() : nullptr;
  MP_Save_Header header;
  if (saves) saves->rebuild_list();
  if (!saves || file.empty() || file.find_first_of("/\\:") != std::string::npos || file.find("..") != std::string::npos) {
    close_window();
    return;
  }
  if (!saves->read_header(header, file) || !header.valid || !h->load_restore_header(file)) {
    if (!wait_for_restored_save()) close_window();
    return;
  }
  const std::string name = saved_local_name(header);
  if (!name.empty()) {
    if (game_info && game_info->get_profile()) game_info->rename_profile(name);
    h->set_my_player_name(name);
  }
  h->set_restore_slot_claim(!header.named);
  h->restore = true;
  set_restoring_mp_save(1);
  set_multiplayer(1);
  auto* screen = dynamic_cast<VORSK_Screen_MP_Setup_Restore*>(the_panel_system.find_panel("MP Setup Screen"));
  if (!screen) {
    if (!show_restore_setup(file)) show_main_error(2401);
    return;
  }
  screen->update_settings_controls(0);
  screen->updateSummary();
  the_panel_system.set_current_panel("MP Setup Screen", 0);
  ui::destroy_panel("Status Screen");
  if (!screen->load_save_header(file)) show_main_error(2401);
}

bool VORSK_Game::wait_for_restored_save() {
  KVO_Comm_Handler* h = comm_handler;
  int number = 0;
  bool wants = false;
  if (!h || h->host || !KVO_Comm_Handler::parse_restore_claim(h->local_long_name, &number, &wants) || !wants)
    return false;
  h->session_header.clear();
  h->set_restore_player_number(number);
  h->set_restore_slot_claim(true);
  h->restore = true;
  set_restoring_mp_save(1);
  set_multiplayer(1);
  auto* screen = dynamic_cast<VORSK_Screen_MP_Setup_Restore*>(the_panel_system.find_panel("MP Setup Screen"));
  if (!screen) {
    screen = new VORSK_Screen_MP_Setup_Restore(nullptr);
    if (screen->error) {
      delete screen;
      return false;
    }
  }
  // The form takes the saved game when it has arrived (its transfer's end).
  screen->update_settings_controls(0);
  screen->updateSummary();
  the_panel_system.set_current_panel("MP Setup Screen", 0);
  ui::destroy_panel("Status Screen");
  return true;
}

void VORSK_Game::launch_idle_step() {
  const platform::Millis now = platform::time_ms();
  // The setup screen keeps its session going from its own idle; before it is shown (a join
  // waiting for its player number, a lobby launch) the game's idle does.
  if (comm_handler && comm_handler->multiplayer && comm_handler->session_open && game_mode <= 2 &&
      !the_panel_system.find_panel("MP Setup Screen"))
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
      // A host that turned the join away said why.
      launch_failed(code == COMM_PLAYER_KICKED && comm_handler && comm_handler->join_refusal
                        ? VORSK_Screen_Main_Menu::host_refusal_text(comm_handler->join_refusal)
                        : 2410);
      break;
    case KVO_WM_COMM_PLAYER_NUMBER_SET:
      launch_state = LAUNCH_NONE;
      if (comm_handler && comm_handler->restore) {
        if (!show_restore_setup_after_join()) launch_failed(2410);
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
  a.pause_notice = [this](int player, bool paused) {
    if (!the_chat_log || !comm_handler || !comm_handler->valid(player)) return;
    const std::string line =
        format_text(text_of(*this, paused ? 3061 : 3062), comm_handler->name[std::size_t(player)].c_str());
    the_chat_log->add_message(nullptr, line.c_str(), -1, 1, false);
  };
  a.request_ai_setup = [this] { ai_setup_request = 1; };
  a.show_pause = [this](bool paused) {
    auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
    if (!screen) return;
    if (paused) screen->show_pause_message();
    else screen->hide_pause_message();
  };
  a.pass_chat_line = [](int line) {
    if (auto* d = dynamic_cast<SendMessageDialog*>(the_panel_system.find_panel("Send Message Dialog")))
      d->add_chat_line(line);
  };
  a.show_chat_line = [this](int line) {
    if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen)) screen->show_chat_lines(line);
  };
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

// ---- test switch ------------------------------------------------------------------------------

namespace {

int test_env_number(const char* name, int absent) {
  const char* e = std::getenv(name);
  return e && *e ? std::atoi(e) : absent;
}

// SKARN_TEST_VOTE_TURN=k: this machine asks at turn k for the game to be saved and left;
// SKARN_TEST_VOTE=b: a second after a Vote System Dialog appears, this machine presses its
// vote button b (0 wait, 1 go on or refuse, 2 save and leave). Every machine reports the
// vote as its screen shows it.
struct Test_Vote {
  int vote_turn = test_env_number("SKARN_TEST_VOTE_TURN", 0);
  int answer = test_env_number("SKARN_TEST_VOTE", -1);
  bool asked = false;
  int phase = 0;  // 0 none yet, 1 shown, 2 answered, 3 ended, 4 left the game
  std::uint32_t shown_at = 0;
  bool active() const { return vote_turn > 0 || answer >= 0; }
};

Test_Vote& test_vote() {
  static Test_Vote v;
  return v;
}

void test_vote_step(KVO_Game_World* world, KVO_Comm_Handler& h) {
  Test_Vote& v = test_vote();
  const int vote_turn = v.vote_turn, answer = v.answer;
  bool& asked = v.asked;
  int& phase = v.phase;
  std::uint32_t& shown_at = v.shown_at;
  if (!v.active()) return;
  VoteDialog* d = find_vote_dialog();
  const std::uint32_t now = platform::time_ms();
  if (phase == 0 && d) {
    phase = 1;
    shown_at = now;
    std::printf("vote shown at turn %u mode %d\n", unsigned(h.turn), d->mode);
  } else if (phase == 1 && d && answer >= 0 && answer < 3 && platform::time_diff(now, shown_at) > 1000) {
    phase = 2;
    std::printf("vote answered at turn %u\n", unsigned(h.turn));
    d->action(d->vote_buttons[std::size_t(answer)], 1, 0, 0);
  } else if ((phase == 1 || phase == 2) && !d) {
    phase = 3;
    std::printf("vote ended at turn %u\n", unsigned(h.turn));
  }
  std::fflush(stdout);
  if (vote_turn > 0 && !asked && h.turn >= std::uint32_t(vote_turn) && world && world->command) {
    asked = true;
    world->command->send_save_game(1, "", h.save_counter + 1);
  }
}

}  // namespace

// For automated runs only: SKARN_TEST_CLICKS="Screen@x,y;Dialog=text;..." plays a player's
// input in order: "@x,y" clicks the left button at (x, y) of the window, "=text" types the
// text and presses Enter (";;" in it types a ';'), "#k" presses the key of virtual-key code k (decimal) and
// "#m+k" presses it with the key m held (17 Ctrl: "#17+67" is Ctrl+C), "~t" does
// nothing but wait until the session has reached turn t, "^" waits until a control's pop-up
// (a drop-down's open list) is open over the screen. Each step waits until its screen
// (or dialog) is the one on top and the steps before it were taken; each is reported, and
// so is each screen or dialog that comes on top (also with SKARN_TEST_CLICKS set empty: a
// test that plays by real input waits for the screens so).
namespace {
struct Test_Step {
  std::string screen, text;
  int x = -1, y = -1, key = -1, held = -1, turn = -1;
  bool popup = false;
};
std::size_t test_next_step = 0;
const std::vector<Test_Step>& test_steps() {
  using Step = Test_Step;
  static const std::vector<Step> steps = [] {
    std::vector<Step> out;
    const char* e = std::getenv("SKARN_TEST_CLICKS");
    std::string all = e ? e : "";
    for (std::size_t at = 0; at < all.size();) {
      // ";;" is a ';' of the step itself (a chat line to one's allies).
      std::string part;
      std::size_t end = at;
      for (; end < all.size(); ++end) {
        if (all[end] != ';') {
          part += all[end];
        } else if (end + 1 < all.size() && all[end + 1] == ';') {
          part += ';';
          ++end;
        } else {
          break;
        }
      }
      at = end + 1;
      Step st;
      const std::size_t click = part.rfind('@'), typed = part.find('='), key = part.rfind('#'),
                        turn = part.rfind('~');
      if (!part.empty() && part.back() == '^') {
        st.screen = part.substr(0, part.size() - 1);
        st.popup = true;
      } else if (turn != std::string::npos && std::sscanf(part.c_str() + turn + 1, "%d", &st.turn) == 1) {
        st.screen = part.substr(0, turn);
      } else if (typed != std::string::npos) {
        st.screen = part.substr(0, typed);
        st.text = part.substr(typed + 1);
      } else if (key != std::string::npos && std::sscanf(part.c_str() + key + 1, "%d", &st.key) == 1) {
        st.screen = part.substr(0, key);
        if (int k = 0; std::sscanf(part.c_str() + key + 1, "%*d+%d", &k) == 1) st.held = st.key, st.key = k;
      } else if (click != std::string::npos && std::sscanf(part.c_str() + click + 1, "%d,%d", &st.x, &st.y) == 2) {
        st.screen = part.substr(0, click);
      } else {
        continue;
      }
      out.push_back(st);
    }
    return out;
  }();
  return steps;
}
}  // namespace

bool VORSK_Game::test_setup_clicks_pending() {
  const std::vector<Test_Step>& steps = test_steps();
  const auto on_setup = [&](std::size_t i) {
    return i < steps.size() && (steps[i].screen == "MP Setup Screen" || steps[i].screen == "Select Scenario Screen");
  };
  return on_setup(test_next_step) || (test_next_step > 0 && on_setup(test_next_step - 1) && platform::scripted_events_pending());
}

void VORSK_Game::test_click_step() {
  const std::vector<Test_Step>& steps = test_steps();
  std::size_t& next = test_next_step;
  static const bool watched = std::getenv("SKARN_TEST_CLICKS") != nullptr;
  if (!watched) return;
  panel* top = the_panel_system.get_modal_panel();
  // A control's own pop-up (a drop-down's open list) has no name: it belongs to the screen.
  const bool popup = top && !top->get_name();
  if (!top || popup) top = the_panel_system.get_current_panel();
  const char* name = top ? top->get_name() : nullptr;
  // Each screen or dialog that comes on top is reported, so a test can wait for it.
  static std::string shown;
  if (name && shown != name) {
    shown = name;
    std::printf("on %s\n", name);
    // A message box's text too: a test tells one refusal from another by it.
    if (auto* message = dynamic_cast<MessageDialog*>(top)) {
      char text[512] = {};
      message->get_text(text, sizeof text);
      // (its laid-out lines joined again, one blank between them)
      std::string line;
      for (const char* at = text; *at;) {
        const char* end = std::strchr(at, '\n');
        std::string part(at, end ? std::size_t(end - at) : std::strlen(at));
        while (!part.empty() && part.back() == ' ') part.pop_back();
        if (!part.empty()) line += (line.empty() ? "" : " ") + part;
        at = end ? end + 1 : at + std::strlen(at);
      }
      std::printf("message \"%s\"\n", line.c_str());
    }
    std::fflush(stdout);
  }
  if (next >= steps.size() || platform::scripted_events_pending()) return;
  const Test_Step& st = steps[next];
  if (!name || st.screen != name) return;
  if (st.popup) {
    if (!popup) return;
    std::printf("pop-up open on %s\n", name);
  } else if (st.turn >= 0) {
    if (!comm_handler || comm_handler->turn < std::uint32_t(st.turn)) return;
    std::printf("reached turn %u on %s\n", unsigned(comm_handler->turn), name);
  } else if (st.key >= 0) {
    if (st.held >= 0) platform::script_key(st.held, true);
    platform::script_key_press(st.key);
    if (st.held >= 0) {
      platform::script_key(st.held, false);
      std::printf("pressed key %d with %d on %s\n", st.key, st.held, name);
    } else {
      std::printf("pressed key %d on %s\n", st.key, name);
    }
  } else if (st.x >= 0) {
    platform::script_click(1, st.x, st.y);
    std::printf("clicked %s at %d %d\n", name, st.x, st.y);
  } else {
    platform::script_type(st.text);
    platform::script_key_press(platform::VK_RETURN);
    std::printf("typed into %s\n", name);
  }
  std::fflush(stdout);
  ++next;
}

// A vote that saved the game leaves it: once the game is left and its notice shows, the
// program says so and closes its window as a player would.
void VORSK_Game::test_left_game_step() {
  Test_Vote& v = test_vote();
  if (!v.active() || v.phase != 3 || (game_mode >= 4 && game_mode <= 6) || game_screen) return;
  auto* ok = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"));
  if (!ok) return;
  v.phase = 4;
  char notice[512] = {};
  ok->get_text(notice, sizeof notice);
  std::printf("left the game with the notice \"%s\"\n", notice);
  std::fflush(stdout);
  if (main_window) platform::post_message(main_window, platform::WM_CLOSE, 0, 0);
}

// Whether every other machine still in the game has played turn `t` and gone on from it.
// A machine reports a turn only after this one's idle has seen it (the report goes out at
// the turn driver's next pass), so a peer heard past turn k has already ended its game.
static bool others_went_past(const KVO_Comm_Handler& h, std::uint32_t t) {
  for (int p = 1; p <= h.player_count; ++p)
    if (p != h.local_player && h.is_player_present(p) && h.reported_turn[std::size_t(p)] <= t) return false;
  return true;
}

// For automated runs only: SKARN_TEST_END_TURN=k ends a session's game at turn k. The
// program prints what each machine must agree on (its settings and its synchronisation
// records), plays on until every other machine has ended at turn k as well, and closes its
// window as a player would. A machine that left first would make a slower one take over
// as host before its own turn k.
void VORSK_Game::test_end_turn_step() {
  static const int end_turn = [] {
    const char* e = std::getenv("SKARN_TEST_END_TURN");
    return e && *e ? std::atoi(e) : 0;
  }();
  // SKARN_TEST_PAUSE_TURN=k: this machine asks for a pause at turn k and, a second (or
  // SKARN_TEST_PAUSE_MS) after the pause came, for the game to go on. Every machine reports
  // what its Game Screen shows.
  static const int pause_turn = [] {
    const char* e = std::getenv("SKARN_TEST_PAUSE_TURN");
    return e && *e ? std::atoi(e) : 0;
  }();
  static const int pause_ms = test_env_number("SKARN_TEST_PAUSE_MS", 1000);
  KVO_Comm_Handler* h = comm_handler;
  if (end_turn <= 0 || !h || !h->multiplayer) return;
  if (!test_end_reported) test_vote_step(world, *h);
  if (test_end_reported) {
    static bool closing = false;
    if (!closing && others_went_past(*h, std::uint32_t(end_turn))) {
      closing = true;
      if (main_window) platform::post_message(main_window, platform::WM_CLOSE, 0, 0);
    }
    // The Game Screen asks whether to close the program: the answer is Yes.
    static bool answered = false;
    if (!answered && the_panel_system.find_panel("CloseProgramDialog")) {
      answered = true;
      ui::destroy_panel("CloseProgramDialog");
      if (main_window) platform::send_message(main_window, platform::WM_CLOSE, 0, 0);
    }
    return;
  }
  const bool paused = h->is_paused();
  const std::uint32_t now = platform::time_ms();
  auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
  const bool shown = screen && screen->status_message && screen->status_message->get_active();
  // What the player sees, in order: the pause, its notice on the screen, the game going on.
  static int phase = 0;
  const char* said = nullptr;
  if (phase == 0 && paused) said = "paused";
  else if (phase == 1 && paused && shown) said = "pause shown";
  else if (phase == 2 && !paused) said = "resumed";
  else if (phase == 3 && !shown) said = "pause hidden";
  if (said) {
    ++phase;
    if (phase == 1) test_pause_change = now;
    std::printf("%s at turn %u\n", said, unsigned(h->turn));
    std::fflush(stdout);
  }
  if (pause_turn > 0 && !test_pause_asked && h->turn >= std::uint32_t(pause_turn)) {
    test_pause_asked = true;
    toggle_pause();
  } else if (test_pause_asked && phase >= 2 && paused && !test_resume_asked &&
             platform::time_diff(now, test_pause_change) > pause_ms) {
    test_resume_asked = true;
    toggle_pause();
  }
  test_save_step();
  // SKARN_TEST_REPORT_TURN=k: this machine says when it reaches turn k (a test may then stop
  // it the hard way).
  static const int report_turn = [] {
    const char* e = std::getenv("SKARN_TEST_REPORT_TURN");
    return e && *e ? std::atoi(e) : 0;
  }();
  static bool turn_reported = false;
  if (report_turn > 0 && !turn_reported && h->turn >= std::uint32_t(report_turn)) {
    turn_reported = true;
    std::printf("reached turn %u\n", unsigned(h->turn));
    std::fflush(stdout);
  }
  // Each player's food as the game starts, before anyone can have given or spent any.
  static bool start_reported = false;
  if (!start_reported && world && world->players.size() > 1) {
    start_reported = true;
    for (std::size_t p = 1; p < world->players.size(); ++p)
      if (const KVO_Player* pl = world->players[p].get(); pl && !pl->attributes.empty())
        std::printf("start stock %zu food %d\n", p, int(pl->attributes[0]));
    std::fflush(stdout);
  }
  if (h->turn < std::uint32_t(end_turn)) return;
  test_end_reported = true;
  // The settings as the options message carries them from the host.
  const auto bytes = pack_game_options_message(options_message_engine_fields(options), game_settings);
  std::uint32_t digest = 2166136261u;  // FNV-1a
  for (std::uint8_t b : bytes) digest = (digest ^ b) * 16777619u;
  // The players' kinds, in the world's order: h a human, c a computer.
  std::string kinds;
  for (std::size_t i = 1; world && i < world->players.size(); ++i)
    kinds += world->players[i] && world->players[i]->is_computer_player() ? 'c' : 'h';
  std::printf("game screen %d player %d of %d host %d settings %08x map %d kinds %s\n",
              the_panel_system.find_panel("Game Screen") ? 1 : 0, h->get_my_player_number(),
              int(world ? world->players.size() - 1 : 0), h->host ? 1 : 0, unsigned(digest), get_map_type(),
              kinds.c_str());
  std::vector<KVO_Comm_Sync_Check::Record> mine;
  for (const auto& r : h->sync->ring)
    if (r[0] == h->get_my_player_number() && r[2] > 0) mine.push_back(r);
  std::sort(mine.begin(), mine.end(), [](const auto& a, const auto& b) { return a[2] < b[2]; });
  for (const auto& r : mine)
    std::printf("sync turn %d time %d values %d %d %d %d %d\n", r[2], r[1], r[3], r[4], r[5], r[6], r[7]);
  std::printf("in step %d\n", h->sync->result);
  // Each player's stance towards every other, as this machine holds it.
  for (std::size_t p = 1; world && p < world->players.size(); ++p)
    for (std::size_t q = 1; q < world->players.size(); ++q)
      if (p != q && world->players[p])
        std::printf("stance %zu to %zu is %d\n", p, q, int(world->players[p]->get_diplomacy(int(q))));
  // Each player's food, tributes given, paid with their fees and received, and fee factor.
  for (std::size_t p = 1; world && p < world->players.size(); ++p)
    if (const KVO_Player* pl = world->players[p].get(); pl && pl->attributes.size() > 175)
      std::printf("stock %zu food %d given %d paid %d received %d fee %g\n", p, int(pl->attributes[0]),
                  int(pl->attributes[53]), int(pl->attributes[175]), int(pl->attributes[171]),
                  double(pl->attributes[46]));
  // What the chat log holds at the end: the players' lines and the session's notices.
  for (int i = 0; the_chat_log && i < chat_log::LINES; ++i)
    if (const char* line = the_chat_log->get_line(i); line && *line) std::printf("chat log %s\n", line);
  std::fflush(stdout);
}

// SKARN_TEST_SAVE_TURN=k: this machine asks at turn k for the game to be saved as "Session"
// on every machine, as the Multiplayer Save Game Screen does.
void VORSK_Game::test_save_step() {
  static const int save_turn = [] {
    const char* e = std::getenv("SKARN_TEST_SAVE_TURN");
    return e && *e ? std::atoi(e) : 0;
  }();
  static bool asked = false;
  if (save_turn <= 0 || asked || !comm_handler || comm_handler->turn < std::uint32_t(save_turn)) return;
  asked = true;
  std::printf("save asked %d at turn %u\n", mp_screen_services().send_save_command(*this, "Session.msx", 0),
              unsigned(comm_handler->turn));
  std::fflush(stdout);
}

// ---- the options message ----------------------------------------------------------------------

void VORSK_Game::send_game_options() {
  if (!comm_handler) return;
  options.set_byte(game_options_block::SCENARIO_GAME, std::uint8_t(is_scenario_game() ? 1 : 0));
  const std::vector<std::uint8_t> m = pack_game_options_message(options_message_engine_fields(options), game_settings);
  comm_handler->set_game_options_data(m.data(), int(m.size()));
  // The host's shared data carries the message to the others.
  if (comm_handler->host) comm_handler->shared_changed = true;
}

void VORSK_Game::receive_game_options() {
  if (!comm_handler) return;
  int length = 0;
  const std::uint8_t* data = comm_handler->get_game_options_data(&length);
  if (!data || length < OPTIONS_MESSAGE_HEADER) return;
  VORSK_Options_Message_Engine engine = options_message_engine_fields(options);
  VORSK_Game_Settings received = game_settings;
  if (!unpack_game_options_message(std::span<const std::uint8_t>(data, std::size_t(length)), engine, received)) return;
  store_options_message_engine_fields(engine, options);
  const int size = received.map_size;
  game_settings = received;
  // The engine's map dimensions follow the received size and type.
  set_map_type(received.map_type);
  set_map_size(size);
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
    // The lobby hears how the game went (once per game), then the others take this
    // player's stop turn; then one leave step.
    if (h->is_lobby_launch())
      if (auto* w = dynamic_cast<VORSK_World*>(world)) w->send_lobby_score_info();
    h->send_drop_notice();
    h->poll_for_exit();
    set_wait_cursor();
    show_status_screen(1216, 0, 0, 0, 0);
    drain_session([h] { h->poll_for_exit(); }, [h] { return h->count_pending(); }, [this] { return world != nullptr; },
                  [] { return platform::time_ms(); }, [](std::uint32_t ms) { platform::sleep_ms(ms); });
  }
  h->reset_after_game();
  // Unlinking refuses to take down a running or paused game; with the turn counter back at 0
  // the ladder goes all the way, so the next session starts with its slots open.
  h->turn = 0;
  h->unlink_to_level(5);
}

int VORSK_Game::toggle_pause() {
  const bool mp = is_multiplayer() && comm_handler && comm_handler->multiplayer;
  const bool paused = comm_handler && comm_handler->is_paused();
  if (!count_pause_request(&pause_allowance, mp, paused, [this](int v) { notify(150, v, 0, 0, 0); })) return 0;
  return basegame::toggle_pause();
}

int VORSK_Game::close_hook() {
  if (comm_handler) {
    end_comm_session();
    set_game_mode(0);
  }
  return 1;
}

// ---- multiplayer saves -----------------------------------------------------------------------

int VORSK_Game::setup_comm() {
  const bool made = comm_handler == nullptr;
  const int r = basegame::setup_comm();
  if (!r || !made || !comm_handler) return r;
  // SKARN_TEST_FAST_TURNS=1: the turns of a session come as fast as the machines play them.
  comm_handler->unpaced_turns = test_env_number("SKARN_TEST_FAST_TURNS", 0) == 1;
  comm_handler->attach_saved_games(prog_info ? prog_info->folder(program_info::SAVEGAME_MULTI_FOLDER) : "");
  KVO_Comm_Host& host = comm_handler->host_record;
  host.fill_save_fields = [this](MP_Save_Header& h) { fill_mp_save_fields(h); };
  // A joiner without the chosen custom map script asks the host for it.
  host.is_scenario_game = [this] { return is_scenario_game() != 0; };
  host.map_type = [this] { return get_map_type(); };
  host.map_script_name = [this] { return std::string(get_map_script_name()); };
  // The save at the end of a vote and after an out-of-step end, as the save command saves.
  host.save_world = [this](const std::string& name) { return world && world->save_game(name.c_str(), 2) != 0; };
  // A machine that starts a save shows its player's name, unless a save screen is up.
  host.show_saving = [this](int player) {
    auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
    if (!screen || !comm_handler || the_panel_system.find_panel("Multiplayer Save Game Screen")) return;
    const std::string who = comm_handler->valid(player) ? comm_handler->name[std::size_t(player)] : "";
    screen->show_status_message(1, who.c_str(), 0);
    if (std::getenv("SKARN_TEST_END_TURN") && screen->status_message) {
      const char* shown = screen->status_message->get_line_text(0);
      std::printf("save notice \"%s\" at turn %u\n", shown ? shown : "", unsigned(comm_handler->turn));
      std::fflush(stdout);
    }
  };
  host.hide_saving = [this] {
    auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
    if (!screen) return;
    screen->show_status_message(0, nullptr, 0);
    if (std::getenv("SKARN_TEST_END_TURN") && comm_handler) {
      std::printf("save notice hidden at turn %u\n", unsigned(comm_handler->turn));
      std::fflush(stdout);
    }
  };
  host.local_player_playing = [this] {
    const KVO_Player* p = world ? world->get_player(world->local_player) : nullptr;
    return p && p->game_status == STATUS_PLAYING;
  };
  host.lobby_score_report = [this] {
    if (auto* w = dynamic_cast<VORSK_World*>(world)) w->send_lobby_score_info();
  };
  host.show_status_text = [this](int id) {
    auto* screen = dynamic_cast<VORSK_Screen_Game*>(game_screen);
    if (!screen || !screen->status_message) return;
    screen->status_message->set_text(get_string(id));
    screen->status_message->set_active(1);
    screen->set_redraw(1);
  };
  return r;
}

void VORSK_Game::fill_mp_save_fields(MP_Save_Header& h) {
  for (int i = 1; i < 10; ++i) {
    MP_Save_Player& p = h.players[std::size_t(i)];
    if (!p.used) continue;
    const KVO_Player* gp = world && p.game_player >= 0 && std::size_t(p.game_player) < world->players.size()
                               ? world->players[std::size_t(p.game_player)].get()
                               : nullptr;
    const bool computer = gp && gp->is_computer_player();
    const int resigned = gp && gp->resigned ? 1 : 0;
    const int state = comm_handler ? comm_handler->get_player_state(i) : 2;
    if (state == 2 || state == 4 || state == 5) p.kind = 1 + resigned + 2 * (computer ? 1 : 0);
    else p.kind = computer ? 4 : 1 + resigned;
    if (p.kind == 3 && gp) p.name = gp->name;
    p.color = game_settings.get_slot_color(i - 1);
    p.civilization = gp ? gp->civilization & 0xFF : 0;
    p.team = get_team(i - 1);
  }
  if (the_chat_log)
    for (int i = 0; i < 10; ++i) h.chat_recipients[std::size_t(i)] = the_chat_log->get_recipient(i);
  h.scenario_game = is_scenario_game() ? 1 : 0;
  h.scenario_name = h.scenario_game && get_scenario_name() ? get_scenario_name() : "";
  const float speed = get_mp_game_speed();
  std::int32_t speed_bits = 0;
  std::memcpy(&speed_bits, &speed, sizeof speed_bits);
  h.settings = {game_settings.is_death_match() ? 1 : 0, game_settings.is_terminate_the_commander() ? 1 : 0,
                is_not_scenario_game(), game_settings.get_map_size(), game_settings.get_map_type(),
                game_settings.get_victory_type(), game_settings.get_victory_value(),
                game_settings.get_starting_tech_level(), game_settings.get_starting_resources(), get_difficulty(),
                game_settings.get_separate_allies(), game_settings.get_reveal_map(), game_settings.get_no_civ_bonuses(),
                get_cheats_enabled(), int(options.byte(game_options_block::MULTIPLAYER)),
                game_settings.get_population_cap() & 0xFF, speed_bits, get_speed_locked(), get_teams_locked()};
}
