// The message loop, window procedure and idle under the manual clock: idle every 50 ms while
// waiting, closing goes WM_CLOSE, WM_DESTROY, WM_QUIT, and the handlers' small rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/basegame.h"
#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "platform/window.h"
#include "testing/app_sandbox.h"

namespace {

using namespace platform;

class Loop_Game : public basegame {
 public:
  Loop_Game(program_info* info, const std::string& library) : basegame(info, 0) {
    copy_field(string_library_name, library);
    if (!setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
  }
  bg_lresult wnd_proc(bg_window w, unsigned m, bg_wparam wp, bg_lparam lp) override {
    if (m == WM_CLOSE || m == WM_DESTROY) messages.push_back(m);
    return basegame::wnd_proc(w, m, wp, lp);
  }
  int handle_idle() override {
    int ran = basegame::handle_idle();
    if (ran) idle_times.push_back(time_ms());
    if (ran && (display_checks.empty() || display_checks.back() != last_display_check))
      display_checks.push_back(last_display_check);
    if (ran && on_idle) on_idle(*this);
    return ran;
  }
  int close_hook() override { return refuse_closes-- > 0 ? 0 : 1; }
  int mouse_hook(int x, int y, int, int, int, int) override {
    mouse = {x, y};
    return 1;
  }

  std::vector<unsigned> messages;
  std::vector<Millis> idle_times;
  std::vector<std::uint32_t> display_checks;  // each new time of the display check
  void (*on_idle)(Loop_Game&) = nullptr;
  int refuse_closes = 0;
  Point mouse;
};

class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    use_manual_clock(1000);
    box.fill(info);
    info.full_screen = 0;
  }
  app_test::Sandbox box;
  program_info info;
};

TEST_F(Loop, IdleEvery50msWhileWaitingAndCloseEndsWithQuit) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  ASSERT_TRUE(game.main_window);
  const Millis start = time_ms();
  game.on_idle = [](Loop_Game& g) {
    if (time_diff(time_ms(), g.idle_times.front()) >= 450 && g.messages.empty())
      post_message(g.main_window, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(game.run(), 0);
  ASSERT_GE(game.idle_times.size(), 10u);
  for (std::size_t i = 0; i < game.idle_times.size(); ++i)
    EXPECT_EQ(game.idle_times[i] - start, 50 * (i + 1)) << "idle " << i;
  EXPECT_EQ(game.messages, (std::vector<unsigned>{WM_CLOSE, WM_DESTROY}));
  EXPECT_EQ(game.window_created, 0);
  EXPECT_FALSE(game.main_window);
}

TEST_F(Loop, DisplayIsCheckedEvery250msWhileIdleRunsEvery50) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  ASSERT_NE(game.draw_system, nullptr);
  game.on_idle = [](Loop_Game& g) {
    if (g.idle_times.size() == 24) post_message(g.main_window, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(game.run(), 0);
  // The first idle pass checks at once; then every fifth pass, 250 ms on.
  ASSERT_EQ(game.display_checks.size(), 5u);
  EXPECT_EQ(game.display_checks[0], game.idle_times[0]);
  for (std::size_t i = 1; i < game.display_checks.size(); ++i)
    EXPECT_EQ(game.display_checks[i] - game.display_checks[i - 1], 250u) << "check " << i;
}

TEST_F(Loop, CloseHookThatRefusesKeepsTheWindow) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  game.refuse_closes = 1;
  game.on_idle = [](Loop_Game& g) {
    // One close every 100 ms: the first is refused, the second goes through.
    if (g.idle_times.size() % 2 == 0) post_message(g.main_window, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(game.run(), 0);
  EXPECT_EQ(game.messages, (std::vector<unsigned>{WM_CLOSE, WM_CLOSE, WM_DESTROY}));
}

TEST_F(Loop, PollingRunsIdleWithoutWaitingAndStopsAtQuit) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  game.set_game_mode(4);
  const Millis start = time_ms();
  game.on_idle = [](Loop_Game& g) {
    if (g.idle_times.size() == 5) post_quit_message(7);
  };
  EXPECT_EQ(game.run(), 7);
  // Polling does not wait for the 50 ms timer: all five ran at once (on the manual clock
  // each idle pass counts one millisecond).
  ASSERT_EQ(game.idle_times.size(), 5u);
  EXPECT_LT(game.idle_times.back() - start, 50u);
}

// A session service that only counts how often the handler looks at it.
class Counting_Session final : public Session_Service {
 public:
  int looks = 0;
  std::vector<Millis> look_times;
  Dp_Result initialize_connection(const std::string&) override { return DP_OK; }
  Dp_Result enum_sessions(const Dp_Guid&, std::uint32_t, std::vector<Dp_Session_Desc>*) override { return DP_OK; }
  Dp_Result open(Dp_Session_Desc&, std::uint32_t) override { return DP_OK; }
  Dp_Result close() override { return DP_OK; }
  Dp_Result get_session_desc(Dp_Session_Desc*) override { return DP_OK; }
  Dp_Result enable_new_players(bool) override { return DP_OK; }
  Dp_Result get_caps(Dp_Caps*, std::uint32_t) override { return DP_OK; }
  Dp_Result get_player_caps(Dpid, Dp_Caps*, std::uint32_t) override { return DP_OK; }
  Dp_Result create_player(Dpid*, const Dp_Name&, const Dp_Name&) override { return DP_OK; }
  Dp_Result destroy_player(Dpid) override { return DP_OK; }
  Dp_Result get_player_name(Dpid, Dp_Name*, Dp_Name*) override { return DP_OK; }
  Dp_Result set_player_name(Dpid, const Dp_Name&, const Dp_Name&) override { return DP_OK; }
  Dpid host_id() const override { return 1; }
  std::vector<Dpid> players() override { return {1}; }
  Dp_Result send(Dpid, Dpid, std::uint32_t, const std::uint8_t*, std::uint32_t) override { return DP_OK; }
  Dp_Result get_message_count(Dpid, std::uint32_t* count) override {
    ++looks;
    look_times.push_back(time_ms());
    *count = 0;
    return DP_OK;
  }
  Dp_Result receive(Dpid*, Dpid*, std::uint32_t, std::uint8_t*, std::uint32_t*) override { return DPERR_NOMESSAGES; }
  Dp_Result cancel_all_messages() override { return DP_OK; }
  void pump() override {}
  std::uint16_t local_port() const override { return 0; }
  Fault_Counts fault_counts() const override { return {}; }
};

// A paused session's game waits for messages instead of polling, and its 50 ms timer still
// has the session looked at (which takes in what the peers sent and keeps the link alive),
// so a pause longer than the peers' silence limit loses nobody.
TEST_F(Loop, APausedSessionIsStillLookedAtOnTheTimer) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  game.set_game_mode(4);
  game.set_multiplayer(1);
  KVO_Comm_Handler* h = game.comm_handler;  // the one the set-up made
  ASSERT_NE(h, nullptr);
  h->multiplayer = true;
  h->session_state = 4;  // paused
  h->local_dpid = 1;
  auto service = std::make_unique<Counting_Session>();
  Counting_Session* seen = service.get();
  h->dp = std::move(service);
  const Millis start = time_ms();
  game.on_idle = [](Loop_Game& g) {
    if (time_diff(time_ms(), g.idle_times.front()) >= 10000 && g.messages.empty())
      post_message(g.main_window, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(game.run(), 0);
  ASSERT_GE(seen->looks, 200) << "10 s of pause, looked at on every 50 ms timer";
  Millis last = start;
  for (Millis t : seen->look_times) {
    EXPECT_LE(time_diff(t, last), 50) << "a gap in the pause";
    last = t;
  }
  EXPECT_EQ(game.idle_times[1] - game.idle_times[0], 50u) << "waiting on the timer, not polling";
}

TEST_F(Loop, WindowProcedureRules) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  Window w = game.main_window;
  // Positions left of the window arrive as 65535 and are reported as -1.
  send_message(w, WM_MOUSEMOVE, 0, make_lparam(65535, 10));
  EXPECT_EQ(game.mouse, (Point{-1, 10}));
  send_message(w, WM_MOUSEMOVE, 0, make_lparam(60000, 60001));
  EXPECT_EQ(game.mouse, (Point{60000, 60001 - 65536}));
  // Suspending is refused, other power events pass on.
  EXPECT_EQ(send_message(w, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), BROADCAST_QUERY_DENY);
  EXPECT_NE(send_message(w, WM_POWERBROADCAST, 7, 0), BROADCAST_QUERY_DENY);
  // The wheel reaches the default procedure; the handler answers the distance.
  EXPECT_EQ(game.handle_mouse_wheel(w, WM_MOUSEWHEEL, make_wparam(0, 120), 0), 120);
}

TEST_F(Loop, SystemMenuKeysAreSwallowedOnlyInFullScreen) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  Window w = game.main_window;
  EXPECT_EQ(game.handle_key_down(w, WM_SYSKEYDOWN, 0x12 /* VK_MENU */, 1), 1);
  info.full_screen = 1;
  for (int key : {0x12, 0x20, 0x79})  // Alt, Space, F10
    EXPECT_EQ(game.handle_key_down(w, WM_SYSKEYDOWN, key, 1), 0) << key;
  EXPECT_EQ(game.handle_key_down(w, WM_KEYDOWN, 0x20, 1), 1);
  EXPECT_EQ(send_message(w, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  EXPECT_EQ(game.last_key, 0x20);
}

TEST_F(Loop, HandlersDoNothingBeforeTheWindowExists) {
  basegame game(&info, 0);
  EXPECT_EQ(game.handle_idle(), 0);
  EXPECT_EQ(game.handle_mouse_move({}, WM_MOUSEMOVE, 0, 0), 1);
  EXPECT_EQ(game.handle_key_down({}, WM_KEYDOWN, 0x41, 0), 1);
}

}  // namespace

namespace {

TEST_F(Loop, WindowSizesFollowTheRecord) {
  Loop_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  Window w = game.main_window;
  EXPECT_EQ(get_client_rect(w).width(), 800);
  // Larger than the screen (1024 x 768 here): the window stays as it is.
  game.resize_window(screen_width() + 1, 600);
  EXPECT_EQ(get_client_rect(w).width(), 800);
  game.set_game_window_size();  // a game is played at the screen size chosen
  EXPECT_EQ(game.game_window_flag, 1);
  EXPECT_EQ(get_client_rect(w), (Rect{0, 0, 800, 600}));
  game.set_screen_size(1024, 768);  // a new choice during the game: at once, for menus and games
  EXPECT_EQ(get_client_rect(w), (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(info.game_width, 1024);
  EXPECT_EQ(info.menu_width, 1024);
  game.set_game_size(900, 700);  // while the game size is in use: at once
  EXPECT_EQ(get_client_rect(w), (Rect{0, 0, 900, 700}));
  game.set_menu_window_size();
  EXPECT_EQ(game.game_window_flag, 0);
  EXPECT_EQ(get_client_rect(w), (Rect{0, 0, 1024, 768}));
  game.set_game_size(640, 480);  // remembered for later only
  EXPECT_EQ(get_client_rect(w), (Rect{0, 0, 1024, 768}));
  EXPECT_EQ(info.game_width, 640);
}

}  // namespace

namespace {

TEST_F(Loop, FpsLogGetsOneLinePerRollWhileAGameIsShown) {
  copy_field(info.command_line, "LOGFPS");
  fps_log_wanted = 0;
  {
    Loop_Game game(&info, box.library());
    ASSERT_EQ(game.get_error_code(), 0);
    ASSERT_NE(game.fps_log, nullptr);
    game.update_timing_stats();  // no game shown: nothing written
    game.set_game_mode(4);
    game.frame_counters[1] = 4;
    game.add_timing(6, 40);
    advance_manual_time(1000);
    game.update_timing_stats();
  }
  fps_log_wanted = 0;
  std::ifstream in(box.data + "/drive_c/fps.txt");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // World time, four zeros, four object counts, 4 updates, third counter, two rates, then
  // view: 40 / 4 and its maximum.
  EXPECT_EQ(line.substr(0, 45), "0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 10, 40");
  EXPECT_TRUE(line.ends_with(", 0, -1, -1 ")) << line;
  EXPECT_FALSE(std::getline(in, line));
}

}  // namespace

namespace {

class Activation_Game : public Loop_Game {
 public:
  using Loop_Game::Loop_Game;
  void close_sound() override { ++closed; }
  int reopen_sound() override {
    ++reopened;
    return 1;
  }
  int activated_hook() override { return ++activated; }
  int deactivated_hook() override { return ++deactivated_count; }
  int closed = 0, reopened = 0, activated = 0, deactivated_count = 0;
};

TEST_F(Loop, SwitchingAwayClosesSoundAndComingBackRedrawsEverything) {
  Activation_Game game(&info, box.library());
  ASSERT_EQ(game.get_error_code(), 0);
  Window w = game.main_window;
  send_message(w, WM_ACTIVATEAPP, 0, 0);
  send_message(w, WM_ACTIVATEAPP, 0, 0);  // already away: nothing more
  EXPECT_EQ(game.closed, 1);
  EXPECT_EQ(game.deactivated, 1);
  EXPECT_EQ(game.application_active, 0);
  EXPECT_EQ(game.deactivated_count, 2);
  game.full_redraw = 0;
  send_message(w, WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(game.reopened, 1);
  EXPECT_EQ(game.deactivated, 0);
  EXPECT_EQ(game.application_active, 1);
  EXPECT_EQ(game.activated, 1);
  EXPECT_EQ(game.full_redraw, 1);
  EXPECT_EQ(game.reactivation_redraw, 1);
  // The next paint draws everything and brings the pointer back.
  update_window(w);
  EXPECT_EQ(game.reactivation_redraw, 0);
  EXPECT_EQ(game.full_redraw, 0);
  // While a video plays the sound stays as it is.
  game.set_game_mode(1);
  send_message(w, WM_ACTIVATEAPP, 0, 0);
  send_message(w, WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(game.closed, 1);
  EXPECT_EQ(game.reopened, 1);
}

}  // namespace
