// The launches into multiplayer from the command line, on the headless backend with the
// default data: hosting by address reaches the setup screen, joining finds a host on
// loopback and reaches it when the host gives the player its number, bad arguments and the
// time-outs end as the launch rules say; the Main Menu's multiplayer page and its lists.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "app/core/kvo_game_info.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "front_door_fixture.h"
#include "platform/clock.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_status.h"
#include "ui/panel_host.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"

namespace {

class MP_Launch : public Front_Door {
 protected:
  void SetUp() override {
    ::setenv("SKARN_NET_PORT", "0", 1);
    Front_Door::SetUp();
  }
  void TearDown() override {
    Front_Door::TearDown();
    ::unsetenv("SKARN_NET_PORT");
  }
  bool launch(const std::string& command_line) {
    box.fill(info, command_line.c_str());
    info.full_screen = 0;
    game = std::make_unique<VORSK_Game>(&info, 1);
    return game->get_error_code() == 0;
  }
  std::string current() {
    panel* p = the_panel_system.get_current_panel();
    return p && p->get_name() ? p->get_name() : "";
  }
  std::string error_text() {
    auto* e = dynamic_cast<VORSK_Screen_Main_Error*>(the_panel_system.find_panel("Main Error Screen"));
    return e ? e->message->get_line_text(0) : "<none>";
  }
  std::string text(int id) {
    char b[512] = {};
    game->copy_string(id, b, sizeof b);
    return b;
  }
};

// What a refused join says, by the handler's join result: each failure its own text, and an
// unknown one the general text.
TEST(MP_Join, RefusalsHaveTheirTexts) {
  const struct {
    int result, text;
  } cases[] = {{1, 12114}, {2, 12115}, {3, 12116}, {4, 12117}, {5, 12118}, {6, 12117}, {-1, 12117}, {99, 12117}};
  for (const auto& c : cases) EXPECT_EQ(VORSK_Screen_Main_Menu::join_refusal_text(c.result), c.text) << c.result;
}

// Every message of hosting, joining and restoring is one of the game's texts: an empty
// dialog would tell the player nothing.
TEST_F(MP_Launch, EveryMessageOfJoiningAndRestoringHasItsText) {
  ASSERT_TRUE(start());
  for (int id : {1219, 1220, 1221, 9240, 9645, 9789, 12113, 12114, 12115, 12116, 12117, 12118, 12119, 12127})
    EXPECT_FALSE(text(id).empty()) << id;
}

TEST_F(MP_Launch, HostingByAddressReachesTheSetupScreen) {
  ASSERT_TRUE(launch("HOST_IP_LAUNCH \"Ana Lee\" NOSOUND"));
  EXPECT_EQ(current(), "MP Setup Screen");
  EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr);
  KVO_Comm_Handler* h = game->comm_handler;
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->host && h->session_open);
  EXPECT_EQ(h->local_short_name, "Ana");  // the name ends at the blank
  EXPECT_EQ(h->name[1], "Ana");
  EXPECT_EQ(game->is_multiplayer(), 1);
  EXPECT_NE(h->session_name.find("Ana"), std::string::npos) << h->session_name;
}

TEST_F(MP_Launch, BadArgumentsShowTheLaunchError) {
  for (const char* line : {"HOST_IP_LAUNCH", "HOST_IP_LAUNCH \"\"", "CLIENT_IP_LAUNCH \"Bo\"",
                           "CLIENT_IP_LAUNCH \"Bo\" ADDR= \"\"", "LOBBY"}) {
    ::unsetenv("SKARN_LOBBY_SOCKET");
    ASSERT_TRUE(launch(line)) << line;
    EXPECT_EQ(current(), "Main Error Screen") << line;
    EXPECT_EQ(error_text(), text(2410)) << line;
    game.reset();
  }
}

TEST_F(MP_Launch, JoiningByAddressWaitsForThePlayerNumber) {
  // Two machines' sockets answer in real time; the headless clock would let the client's
  // search run out before the host has heard it.
  platform::use_real_clock();
  // The host: a handler of this process on loopback, answered from a thread while the
  // client's set-up looks for its session.
  KVO_Comm_Handler host(8);  // the program's own sessions
  host.set_service_guid(platform::DPSPGUID_TCPIP);
  host.set_my_player_name("Host");
  host.set_session_name("Loopback game");
  ASSERT_EQ(host.open_connection(true, nullptr), platform::DP_OK);
  ASSERT_EQ(host.host_session(platform::Dp_Guid{{5, 6, 7, 8}}, 0, false), platform::DP_OK);
  const int port = host.get_dp_interface()->local_port();
  std::atomic<bool> stop{false};
  std::thread serve([&] {
    while (!stop) {
      host.pump_pregame();
      host.poll_messages();
      platform::sleep_ms(5);
    }
  });
  const bool ok = launch("CLIENT_IP_LAUNCH \"Bo\" ADDR= \"127.0.0.1:" + std::to_string(port) + "\"");
  KVO_Comm_Handler* me = game ? game->comm_handler : nullptr;
  // The client keeps the session going from its idle until its number comes.
  const platform::Millis start = platform::time_ms();
  while (ok && me && me->local_player != 2 && platform::time_diff(platform::time_ms(), start) < 10000) {
    game->handle_idle();
    platform::sleep_ms(5);
  }
  stop = true;
  serve.join();
  ASSERT_TRUE(ok);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(game->launch_state, 2);
  EXPECT_EQ(current(), "Status Screen");
  EXPECT_EQ(me->local_player, 2);
  // The joined session's name is the game's name in its saves' header.
  EXPECT_EQ(me->session_header.game_name, "Loopback game");
  EXPECT_EQ(me->session_name, "Loopback game [Bo]");
  game->handle_comm_message(KVO_WM_COMM_PLAYER_NUMBER_SET, 2);
  EXPECT_EQ(game->launch_state, 0);
  EXPECT_EQ(current(), "MP Setup Screen");
}

TEST_F(MP_Launch, AJoinThatFindsNoHostSearchesSixtySecondsThenFails) {
  // A port nobody listens on: a session hosted here and closed again.
  int port = 0;
  {
    KVO_Comm_Handler gone(8);
    gone.set_service_guid(platform::DPSPGUID_TCPIP);
    ASSERT_EQ(gone.open_connection(true, nullptr), platform::DP_OK);
    ASSERT_EQ(gone.host_session(platform::Dp_Guid{{1, 2, 3, 4}}, 0, false), platform::DP_OK);
    port = gone.get_dp_interface()->local_port();
  }
  ASSERT_GT(port, 0);
  platform::use_manual_clock(100000);
  ASSERT_TRUE(launch("CLIENT_IP_LAUNCH \"Bo\" ADDR= \"127.0.0.1:" + std::to_string(port) + "\""));
  const platform::Millis spent = platform::time_diff(platform::time_ms(), 100000);
  EXPECT_GE(spent, 60000) << "the search gives up only after 60 s";
  EXPECT_LT(spent, 62000) << "and not long after";
  EXPECT_EQ(current(), "Main Error Screen");
  EXPECT_EQ(error_text(), text(2410));
}

TEST_F(MP_Launch, TimeOuts) {
  struct Case {
    int state;
    bool restore, new_game;
    const char* expected;
  } table[] = {
      {2, false, true, "MP Setup Screen"},    // a join that heard nothing goes on to the setup screen
      {2, true, true, "Main Error Screen"},   // unless it restores a saved game
      {1, false, true, "MP Setup Screen"},    // a lobby launch of a new game
      {1, false, false, "Main Error Screen"},
  };
  for (const auto& c : table) {
    ASSERT_TRUE(start());
    game->launch_state = c.state;
    game->lobby_new_game = c.new_game;
    game->comm_handler->restore = c.restore;
    game->show_status_screen(1215, 0, 0, 0, 0);
    game->launch_start = platform::time_ms() - 29000;
    game->launch_idle_step();
    EXPECT_EQ(current(), "Status Screen") << "not yet at 29 s";
    EXPECT_EQ(game->launch_state, c.state);
    game->launch_start = platform::time_ms() - 30500;
    game->launch_idle_step();
    EXPECT_EQ(game->launch_state, 0);
    EXPECT_EQ(current(), c.expected) << c.state << c.restore << c.new_game;
    if (std::string(c.expected) == "Main Error Screen") {
      EXPECT_EQ(error_text(), text(13112));
    }
    game.reset();
  }
}

// The multiplayer page lists TCP/IP and the local network's line. TCP/IP is chosen first
// and waits for Join; the local network's line looks for games at once and every 5 s, and
// Join waits; choosing the service that is chosen does nothing, choosing another drops the
// connection and what it found. The choice is kept for the next visit.
TEST_F(MP_Launch, TheServiceListAndTheLocalNetworksGames) {
  platform::use_real_clock();
  ASSERT_TRUE(start());
  ASSERT_TRUE(game->game_info->add_profile("Ana"));
  auto* m = menu();
  ASSERT_NE(m, nullptr);
  auto choose = [&](int line) {
    ui::Dispatch_Guard guard;
    m->service_list->set_selection(1, line, 1);
    m->action(m->service_list, 2, line, 0);
  };
  {
    ui::Dispatch_Guard guard;
    m->select_page(2);
  }
  pnl_lst* services = m->service_list;
  ASSERT_TRUE(services->get_active());
  ASSERT_EQ(services->get_line_count(), 2);
  EXPECT_STREQ(services->get_line_text(0), "Internet TCP/IP Connection");
  EXPECT_EQ(services->get_line_id(0), 0);
  EXPECT_EQ(std::string(services->get_line_text(1)), text(9620));
  EXPECT_EQ(services->get_line_id(1), VORSK_Screen_Main_Menu::LOCAL_NETWORK_LINE);
  EXPECT_EQ(m->remembered_service, 0) << "the first service takes effect at once";
  EXPECT_FALSE(m->sub_buttons[0]->get_disabled()) << "TCP/IP joins by Join";
  EXPECT_FALSE(m->auto_refresh);

  choose(1);
  EXPECT_EQ(m->remembered_service, VORSK_Screen_Main_Menu::LOCAL_NETWORK_LINE);
  EXPECT_TRUE(m->auto_refresh);
  EXPECT_TRUE(m->sub_buttons[0]->get_disabled()) << "the local network's games come by themselves";
  ASSERT_NE(m->sessions, nullptr);
  ASSERT_EQ(m->session_list->get_line_count(), 1) << "no game here: the list says it looks";
  EXPECT_EQ(std::string(m->session_list->get_line_text(0)), text(9219));
  const std::uint32_t looked = m->last_refresh;
  const KVO_Comm_Session_List* found = m->sessions.get();
  choose(1);
  EXPECT_EQ(m->last_refresh, looked) << "the same service again does nothing";
  EXPECT_EQ(m->sessions.get(), found);
  {
    ui::Dispatch_Guard guard;
    m->do_menu_action(7);
  }
  EXPECT_EQ(the_panel_system.find_panel("Address List Dialog"), nullptr) << "Join waits while the list looks";
  const std::uint32_t recent = ui::host::now_ms() - 4500;
  m->last_refresh = recent;
  m->handle_idle();
  EXPECT_EQ(m->last_refresh, recent) << "not before 5 s";
  m->last_refresh = ui::host::now_ms() - 5001;
  m->handle_idle();
  EXPECT_GE(m->last_refresh, ui::host::now_ms() - 1000) << "the list looks again after 5 s";

  choose(0);
  EXPECT_EQ(m->remembered_service, 0);
  EXPECT_FALSE(m->auto_refresh);
  EXPECT_EQ(m->sessions, nullptr);
  EXPECT_EQ(m->session_list->get_line_count(), 0);
  EXPECT_FALSE(m->sub_buttons[0]->get_disabled());
  {
    ui::Dispatch_Guard guard;
    m->do_menu_action(7);
  }
  EXPECT_NE(the_panel_system.find_panel("Address List Dialog"), nullptr) << "TCP/IP asks for the address";
  ui::destroy_panel("Address List Dialog");

  // The next visit takes the service chosen last at once; a new list starts on it.
  choose(1);
  {
    ui::Dispatch_Guard guard;
    m->select_page(1);
    m->select_page(2);
  }
  EXPECT_EQ(m->service_list->get_current_line_id(), VORSK_Screen_Main_Menu::LOCAL_NETWORK_LINE);
  EXPECT_TRUE(m->auto_refresh);
  m->fill_service_list();
  EXPECT_EQ(m->service_list->get_current_line_id(), VORSK_Screen_Main_Menu::LOCAL_NETWORK_LINE);
  choose(0);
  m->fill_service_list();
  EXPECT_EQ(m->service_list->get_current_line_id(), 0);
}

TEST_F(MP_Launch, TheMainMenuHostsOverTcpIp) {
  ASSERT_TRUE(start());
  auto* m = menu();
  ASSERT_NE(m, nullptr);
  m->select_page(2);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->sub_buttons[size_t(i)]->get_disabled()) << i;
  m->host_new_game();
  EXPECT_EQ(current(), "MP Setup Screen");
  EXPECT_EQ(menu(), nullptr);
  ASSERT_NE(game->comm_handler, nullptr);
  EXPECT_TRUE(game->comm_handler->host);
}

}  // namespace
