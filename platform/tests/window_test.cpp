// The message queue: priorities, paint and timers on an empty queue, double clicks,
// synchronous update, capture and focus.
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// One call of the window procedure, whether the message was dispatched from the queue or sent
// directly.
struct Seen {
  Window window;
  std::uint32_t message;
  Wparam wparam;
  Lparam lparam;
};

class Window_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_windows_for_tests();
    clear_script();
    use_manual_clock(1000);
    Window_Desc d;
    d.class_name = "test";
    d.title = "Test Window";
    d.rect = Rect{0, 0, 800, 600};
    d.proc = [this](Window w, std::uint32_t m, Wparam wp, Lparam lp) -> Lresult {
      seen.push_back({w, m, wp, lp});
      // Without this the update rectangle would stay, and drain would be given WM_PAINT again and
      // again until its limit.
      if (m == WM_PAINT && validate_on_paint) validate_rect(w, nullptr);
      return def_window_proc(w, m, wp, lp);
    };
    d.visible = true;
    main = create_window(d);
    ASSERT_TRUE(main);
    // Settles the first paint of the visible window, then forgets the messages of its creation, so
    // each test starts with an empty queue and an empty record.
    validate_rect(main, nullptr);
    seen.clear();
  }
  void TearDown() override { reset_windows_for_tests(); }

  // Takes every waiting message without waiting, dispatching each; returns their codes.
  std::vector<std::uint32_t> drain(int limit = 100) {
    std::vector<std::uint32_t> codes;
    Message m;
    // The limit ends the loop if a message keeps coming back. WM_QUIT is recorded but not
    // dispatched, and whatever waits behind it is left for the next drain.
    while (limit-- > 0 && peek_message(m)) {
      codes.push_back(m.message);
      if (m.message == WM_QUIT) break;
      translate_message(m);
      dispatch_message(m);
    }
    return codes;
  }

  Window main;
  std::vector<Seen> seen;
  bool validate_on_paint = true;
};

TEST_F(Window_Test, PostedBeforeInputBeforeQuitBeforePaintBeforeTimer) {
  // The sources are set up in the reverse of the order expected, so delivery by age would fail the
  // test. The timer is due at 1050 and the clock stands at 1060 before the rest is added.
  set_timer(main, 1, 50);
  advance_manual_time(60);
  invalidate_rect(main, nullptr, false);
  post_quit_message(7);
  script_click(1, 10, 10);
  post_message(main, WM_USER, 6050, 3);
  const std::vector<std::uint32_t> codes = drain();
  const std::vector<std::uint32_t> want = {WM_USER, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_QUIT};
  EXPECT_EQ(codes, want);
  // With the quit taken, paint comes next, and the timer only once paint is done.
  EXPECT_EQ(drain(), (std::vector<std::uint32_t>{WM_PAINT, WM_TIMER}));
  EXPECT_TRUE(drain().empty());
}

TEST_F(Window_Test, PaintStaysUntilValidated) {
  validate_on_paint = false;
  invalidate_rect(main, nullptr, true);
  Message m;
  ASSERT_TRUE(peek_message(m));
  EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_PAINT));
  // Taking WM_PAINT does not clear the update rectangle, so a second peek gives the message again.
  ASSERT_TRUE(peek_message(m));
  EXPECT_EQ(m.message, static_cast<std::uint32_t>(WM_PAINT));
  Rect r;
  ASSERT_TRUE(get_update_rect(main, &r));
  EXPECT_EQ(r, (Rect{0, 0, 800, 600}));
  validate_rect(main, nullptr);
  EXPECT_FALSE(peek_message(m));
}

TEST_F(Window_Test, UpdateWindowPaintsInsideTheCall) {
  update_window(main);
  EXPECT_TRUE(seen.empty());  // nothing to paint
  Rect part{10, 20, 30, 40};
  invalidate_rect(main, &part, false);
  // The procedure is called directly and validates the window, so no WM_PAINT is left in the
  // queue.
  update_window(main);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, static_cast<std::uint32_t>(WM_PAINT));
  Message m;
  EXPECT_FALSE(peek_message(m));
}

// A row describes one click plus one more for each gap, so an empty gaps list is a single click.
struct Click_Case {
  const char* name;
  std::vector<int> gaps;  // ms before each further click
  int dx;                 // how far each further click moves
  bool double_clicks;
  std::vector<std::uint32_t> want;
};

class Double_Click_Test : public Window_Test, public ::testing::WithParamInterface<Click_Case> {};

TEST_P(Double_Click_Test, Order) {
  const Click_Case& c = GetParam();
  // The fixture's window accepts double clicks, so this case replaces it with one that does not
  // and points the script at the new window.
  if (!c.double_clicks) {
    Window_Desc d;
    d.class_name = "nodbl";
    d.rect = Rect{0, 0, 800, 600};
    d.double_clicks = false;
    d.visible = true;
    Window w = create_window(d);
    destroy_window(main);
    main = w;
    script_target(w);
  }
  script_click(1, 100, 100);
  int x = 100;
  for (int gap : c.gaps) {
    script_wait(static_cast<Millis>(gap));
    x += c.dx;
    script_click(1, x, 100);
  }
  std::vector<std::uint32_t> buttons;
  Message m;
  // Script events still to come count as well as waiting messages, since during a gap the queue is
  // empty although more clicks follow.
  while (scripted_events_pending() > 0 || peek_message(m, {}, 0, 0, Peek::no_remove)) {
    if (!peek_message(m)) {
      // Steps of one millisecond let each scripted event arrive at its exact time, which the cases
      // of 500 and 501 ms need.
      advance_manual_time(1);
      continue;
    }
    dispatch_message(m);
    if (m.message != WM_MOUSEMOVE && m.message != WM_PAINT) buttons.push_back(m.message);
  }
  EXPECT_EQ(buttons, c.want) << c.name;
}

// The limits are inclusive: 500 ms and 2 pixels still make a double click, 501 ms or 3 pixels do
// not. A double click uses up its pair, so the third click of a triple is a plain press again.
INSTANTIATE_TEST_SUITE_P(
    Clicks, Double_Click_Test,
    ::testing::Values(
        Click_Case{"single", {}, 0, true, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        Click_Case{"double", {200}, 0, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        Click_Case{"at the limit", {500}, 0, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        Click_Case{"too slow", {501}, 0, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        Click_Case{"moved too far", {100}, 3, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        Click_Case{"moved a little", {100}, 2, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        Click_Case{"triple",
                   {100, 100},
                   0,
                   true,
                   {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        Click_Case{"class without double clicks",
                   {100},
                   0,
                   false,
                   {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "at the limit"
      // becomes "at_the_limit". The cast matters because isalnum is undefined for negative values
      // other than EOF.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
