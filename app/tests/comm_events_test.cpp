// The game layer's answers to the session's notices by game mode, the pause allowance and
// the bounded wait for acknowledgements when a session's game ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/comm_events.h"
#include "comm/kvo_comm_handler.h"

namespace {

// Every action writes its name to the log.
struct Recorder {
  // Actions append in the order they are called, so comparing the log checks their sequence as
  // well as their choice.
  std::vector<std::string> log;
  std::uint32_t clock = 1000;
  bool screen = true;
  // The closures keep a pointer to this Recorder and read clock and screen when called. The
  // Recorder must outlive them, and a test may change either field after the actions are made.
  Comm_Event_Actions actions(bool multiplayer = true) {
    Comm_Event_Actions a;
    a.multiplayer = multiplayer;
    // The inner lambda copies the text, since s is gone once note has returned.
    auto note = [this](std::string s) { return [this, s] { log.push_back(s); }; };
    auto note_int = [this](std::string s) { return [this, s](int v) { log.push_back(s + " " + std::to_string(v)); }; };
    a.leave_game = note("leave");
    a.destroy_wait_screens = note("destroy");
    a.popup = note_int("popup");
    a.rebuild_comm = note("rebuild");
    a.show_pause = [this](bool p) { log.push_back(p ? "paused" : "running"); };
    a.pause_notice = [this](int v, bool paused) {
      log.push_back(std::string(paused ? "paused by " : "resumed by ") + std::to_string(v));
    };
    a.request_ai_setup = note("ai");
    a.game_screen_exists = [this] { return screen; };
    a.local_player_lost = note("lost");
    a.unresponsive_notice = note_int("unresponsive");
    a.forget_menu_page = note("forget page");
    a.reload_recorded_game = note("reload");
    a.pass_chat_line = note_int("pass");
    a.play_chat_sound = note("sound");
    a.show_chat_line = note_int("show");
    a.launch_event = [this](int c, int v) { log.push_back("launch " + std::to_string(c) + " " + std::to_string(v)); };
    a.now = [this] { return clock; };
    return a;
  }
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

TEST(Comm_Events, ByGameMode) {
  // The first four fields are passed to handle_comm_event in this order; screen says whether a
  // game screen exists, and expected is the joined log, empty when the event is ignored. The same
  // code can act differently by mode: a pause does nothing in mode 3 but is shown in mode 4, and a
  // dropped player counts in mode 4 only with a game screen.
  struct Case {
    int mode, launch, code, value;
    bool screen;
    const char* expected;
  } table[] = {
      {3, 0, COMM_HOST_EXITED, 0, true, "leave, destroy, popup 9673"},
      {3, 0, COMM_PLAYER_KICKED, 0, true, "leave, destroy, popup 9673"},
      {3, 0, 6080, 2, true, "leave, destroy, popup 9673"},  // a bad version
      {3, 0, KVO_WM_COMM_DP_FAILURE, 0, true, "rebuild, leave, destroy, popup 9673"},
      {3, 0, 6081, 2, true, "rebuild, leave, destroy, popup 9673"},  // a service error
      {3, 0, KVO_WM_COMM_GAME_SAVED, 0, true, "leave, destroy, popup 9718"},
      {3, 0, KVO_WM_COMM_PAUSED, 2, true, ""},
      {4, 0, KVO_WM_COMM_PAUSED, 2, true, "paused, paused by 2"},
      {5, 0, KVO_WM_COMM_RESUMED, 3, true, "running, resumed by 3"},
      {4, 0, KVO_WM_COMM_HOST_MIGRATED, 0, true, "ai"},
      {4, 0, COMM_PLAYER_DROPPED, 0, true, "lost, popup 9673"},
      {4, 0, COMM_PLAYER_DROPPED, 0, false, ""},
      {6, 0, 6087, 4, true, "unresponsive 4"},
      {6, 0, 6087, 4, false, ""},
      {4, 0, KVO_WM_COMM_GAME_SAVED, 0, true, "forget page, leave, destroy, popup 9718"},
      {4, 0, 6092, 0, true, "reload"},
      {4, 0, 6101, 7, true, "pass 7, sound, show 7"},  // a chat line plays the chat sound
      {4, 0, 6102, 8, true, "pass 8, show 8"},         // a notice does not
      {4, 0, 6101, 7, false, "pass 7"},
      {2, 0, KVO_WM_COMM_PAUSED, 2, true, ""},  // the menus ignore every event
      {7, 0, COMM_PLAYER_DROPPED, 0, true, ""},
      {2, 2, KVO_WM_COMM_PLAYER_NUMBER_SET, 2, true, "launch 6082 2"},  // a join by address finishes
  };
  // A fresh Recorder and state for each row keep one event from influencing the next. The handler
  // returns 1 even for events it ignores, so only the log tells the rows apart.
  for (const auto& c : table) {
    Recorder r;
    r.screen = c.screen;
    Comm_Event_State s;
    EXPECT_EQ(handle_comm_event(s, r.actions(), c.mode, c.launch, c.code, c.value), 1);
    EXPECT_EQ(joined(r.log), c.expected) << "mode " << c.mode << " event " << c.code;
  }
  // Alone, pausing shows no notice.
  Recorder r;
  // With multiplayer false the pause itself is still shown, but the "paused by 1" entry is absent.
  Comm_Event_State s;
  handle_comm_event(s, r.actions(false), 4, 0, KVO_WM_COMM_PAUSED, 1);
  EXPECT_EQ(joined(r.log), "paused");
}

// The first report comes at clock 1000 for turn 120, the second at 4000 for turn 160. Time and
// turn stay at 1000 and 120, so repeated reports cannot push back anything measured from the first
// one. Neither report marks the notice as shown.
TEST(Comm_Events, ASecondOutOfSyncReportKeepsTheFirstOnesTime) {
  Recorder r;
  Comm_Event_State s;
  handle_comm_event(s, r.actions(), 4, 0, KVO_WM_COMM_OUT_OF_SYNC, 120);
  r.clock += 3000;
  handle_comm_event(s, r.actions(), 4, 0, KVO_WM_COMM_OUT_OF_SYNC, 160);
  EXPECT_TRUE(s.out_of_sync_pending);
  EXPECT_FALSE(s.out_of_sync_shown);
  EXPECT_EQ(s.out_of_sync_time, 1000u);
  EXPECT_EQ(s.out_of_sync_turn, 120u);
}

// The allowance is announced before it is lowered. Starting at 1, the first pause announces 1 and
// leaves 0, and the next announces 0 and leaves -1. From there each request announces -1, is
// refused and changes nothing. Resuming and playing alone announce nothing, which is why five
// counted-mode calls give four entries.
TEST(Comm_Events, PauseAllowance) {
  std::vector<int> announced;
  auto announce = [&](int v) { announced.push_back(v); };
  int allowance = 1;
  EXPECT_TRUE(count_pause_request(&allowance, true, false, announce));   // 1 left
  EXPECT_TRUE(count_pause_request(&allowance, true, true, announce));    // resuming is free
  EXPECT_TRUE(count_pause_request(&allowance, true, false, announce));   // an allowance of 0 grants one more
  EXPECT_FALSE(count_pause_request(&allowance, true, false, announce));  // then refused
  EXPECT_FALSE(count_pause_request(&allowance, true, false, announce));
  EXPECT_EQ(announced, (std::vector<int>{1, 0, -1, -1}));
  EXPECT_EQ(allowance, -1);
  EXPECT_TRUE(count_pause_request(&allowance, false, false, announce));  // alone: not counted
  EXPECT_EQ(announced.size(), 4u);
}

// Time is simulated: the last callback moves now forward instead of sleeping, so fifteen seconds
// pass at once. A drain_session that stopped calling it would never see its time limit arrive.
TEST(Comm_Events, TheEndOfASessionWaitsAtMostFifteenSeconds) {
  struct Case {
    int acknowledged_after_ms;  // -1: never
    // The upper bounds leave room for the last wait to overrun: 10 ms past the limit, or 500 ms
    // past an acknowledgement at 2000. With nothing outstanding at the start, the wait must be
    // exactly 0.
    std::uint32_t waited_at_most, waited_at_least;
  } table[] = {{-1, 15010, 15000}, {2000, 2500, 2000}, {0, 0, 0}};
  for (const auto& c : table) {
    std::uint32_t now = 50000, steps = 0;
    const std::uint32_t start = now;
    // Reports 3 outstanding acknowledgements until the case's time has passed, then 0. A case of
    // -1 stays at 3, so only the time limit can end it.
    auto left = [&] { return c.acknowledged_after_ms >= 0 && now - start >= std::uint32_t(c.acknowledged_after_ms) ? 0 : 3; };
    const std::uint32_t waited = drain_session([&] { ++steps; }, left, [] { return true; }, [&] { return now; },
                                               [&](std::uint32_t ms) { now += ms; });
    EXPECT_LE(waited, c.waited_at_most) << c.acknowledged_after_ms;
    EXPECT_GE(waited, c.waited_at_least) << c.acknowledged_after_ms;
    // When there is something to wait for, the leave step has to run at least once; the case with
    // no wait makes no demand on it.
    if (c.acknowledged_after_ms != 0) {
      EXPECT_GT(steps, 0u);
    }
  }
  // Without a world the leave step does not run, but the wait still ends.
  std::uint32_t now = 0, steps = 0;
  // One acknowledgement stays outstanding and the third callback answers false, so steps must
  // remain 0 while the clock still runs to the limit.
  drain_session([&] { ++steps; }, [] { return 1; }, [] { return false; }, [&] { return now; },
                [&](std::uint32_t ms) { now += ms; });
  EXPECT_EQ(steps, 0u);
  EXPECT_GE(now, 15000u);
}

}  // namespace
