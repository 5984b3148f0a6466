// The launches into multiplayer from the command line, on the headless backend with the
// default data: hosting by address reaches the setup screen, joining finds a host on
// loopback and reaches it when the host gives the player its number, bad arguments and the
// time-outs end as the launch rules say.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "comm/kvo_comm_handler.h"
#include "front_door_fixture.h"
#include "platform/clock.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_status.h"
#include "ui/pnl_btn.h"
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
  for (int id : {1219, 1220, 1221, 9240, 9645, 9789, 12113, 12114, 12115, 12116, 12117, 12118, 12119})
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
  EXPECT_EQ(me->session_name, "Loopback game");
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
