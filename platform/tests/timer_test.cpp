// Window timers on the manual clock: due times, one pending message per timer, no burst
// after a long gap, the wrap of the 32-bit clock, and get_message moving time forward.
#include "platform/clock.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

class Timer_Test : public ::testing::Test {
 protected:
  // Each test calls this itself, as the clock's start value differs between tests; w is null until
  // it has run.
  void start(Millis t0) {
    reset_windows_for_tests();
    use_manual_clock(t0);
    Window_Desc d;
    d.rect = Rect{0, 0, 100, 100};
    w = create_window(d);  // hidden: no paint in the way
    ASSERT_TRUE(w);
  }
  void TearDown() override { reset_windows_for_tests(); }

  // The timer ids waiting now, each taken.
  std::vector<std::uintptr_t> due() {
    std::vector<std::uintptr_t> ids;
    Message m;
    // Messages of other kinds are taken and dropped too, so the queue is empty afterwards. The ids
    // keep the order of delivery.
    while (peek_message(m)) {
      if (m.message == WM_TIMER) ids.push_back(m.wparam);
    }
    return ids;
  }
  Window w;
};

TEST_F(Timer_Test, FiresWhenDueOnceAndWithoutCatchingUp) {
  start(5000);
  ASSERT_EQ(set_timer(w, 1, 50), 1u);
  advance_manual_time(49);
  EXPECT_TRUE(due().empty());
  advance_manual_time(1);
  EXPECT_EQ(due(), std::vector<std::uintptr_t>{1});
  // The clock has not moved since the timer was taken at 5050, so its next period is still
  // running.
  EXPECT_TRUE(due().empty());
  advance_manual_time(1000);  // twenty periods pass: still one message
  EXPECT_EQ(due(), std::vector<std::uintptr_t>{1});
  ASSERT_TRUE(kill_timer(w, 1));
  advance_manual_time(1000);
  EXPECT_TRUE(due().empty());
  EXPECT_FALSE(kill_timer(w, 1));
}

TEST_F(Timer_Test, PeekWithoutRemovingLeavesTheTimerDue) {
  start(0);
  set_timer(w, 3, 20);
  advance_manual_time(20);
  Message m;
  ASSERT_TRUE(peek_message(m, {}, 0, 0, Peek::no_remove));
  EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_TIMER));
  // The peek above took nothing, so the same message is found again with the clock still at 20.
  EXPECT_EQ(due(), std::vector<std::uintptr_t>{3});
}

TEST_F(Timer_Test, SoonestFirstAcrossTheClockWrap) {
  // This start is 16 ms before the wrap. After 30 ms the clock reads 14 and timer 2 is due; timer
  // 1 is due at 84. A plain comparison of the raw values would misjudge both.
  start(0xFFFFFFF0u);
  set_timer(w, 1, 100);
  set_timer(w, 2, 30);
  advance_manual_time(30);  // the clock wraps past zero here
  EXPECT_LT(time_ms(), 0x100u);
  EXPECT_EQ(due(), std::vector<std::uintptr_t>{2});
  advance_manual_time(70);  // timer 2 is overdue longer, so it comes first
  EXPECT_EQ(due(), (std::vector<std::uintptr_t>{2, 1}));
}

TEST_F(Timer_Test, RestartingATimerResetsItsPeriod) {
  start(100);
  set_timer(w, 1, 50);
  advance_manual_time(40);
  // At 140 the due time moves from 150 to 190, so nothing waits at 180 and the message comes at
  // 190.
  set_timer(w, 1, 50);
  advance_manual_time(40);
  EXPECT_TRUE(due().empty());
  advance_manual_time(10);
  EXPECT_EQ(due(), std::vector<std::uintptr_t>{1});
}

TEST_F(Timer_Test, GetMessageWaitsByMovingTheManualClock) {
  start(1000);
  set_timer(w, 7, 50);
  Message m;
  // No real time passes: with nothing else waiting, the call moves the clock from 1000 to the due
  // time, then to 1100 on the second call.
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_TIMER));
  EXPECT_EQ(m.wparam, 7u);
  EXPECT_EQ(time_ms(), 1050u);
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(time_ms(), 1100u);
}

TEST_F(Timer_Test, GetMessageWithNothingToWaitForQuitsInsteadOfHanging) {
  start(0);
  Message m;
  // The window is hidden and has no timer, so no message could ever end the wait.
  EXPECT_FALSE(get_message(m));
  EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_QUIT));
  EXPECT_EQ(m.wparam, 1u);
}

TEST_F(Timer_Test, TimersDieWithTheirWindow) {
  start(0);
  set_timer(w, 1, 10);
  destroy_window(w);
  advance_manual_time(100);
  EXPECT_TRUE(due().empty());
  // A set_timer that succeeds returns the id, as in the first test; 0 reports that the window is
  // gone.
  EXPECT_EQ(set_timer(w, 1, 10), 0u);
}

TEST(Clock, DifferencesSurviveTheWrap) {
  struct Case {
    Millis later, earlier;
    std::int32_t diff;
  };
  // The third case crosses the wrap: 3 minus 0xFFFFFFFE is 5 modulo 2^32. Equal times count as
  // reached.
  const Case cases[] = {{10, 5, 5}, {5, 10, -5}, {3, 0xFFFFFFFEu, 5}, {0xFFFFFFFEu, 3, -5}, {0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(time_diff(c.later, c.earlier), c.diff);
    EXPECT_EQ(time_reached(c.later, c.earlier), c.diff >= 0);
  }
}

TEST(Clock, ManualClockDrivesTimeAndSleep) {
  use_manual_clock(42);
  EXPECT_TRUE(manual_clock_active());
  EXPECT_EQ(time_ms(), 42u);
  // On the manual clock a sleep adds its length to the time, 42 to 50, instead of blocking.
  sleep_ms(8);
  EXPECT_EQ(time_ms(), 50u);
  set_manual_time(7);
  EXPECT_EQ(time_since(2), 5u);
  begin_timer_resolution(1);
  end_timer_resolution(1);
}

}  // namespace
