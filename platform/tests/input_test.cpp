// Input: capture and the 16-bit coordinates outside the window, focus and key routing to
// child windows, key state as of the message versus now, characters and system keys,
// the wheel, clipping, the cursor counter, closing.
#include "platform/input.h"
#include "platform/scripted_input.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

// Drives the window and input layer with scripted events and checks the messages that window
// procedures receive. The fixture makes a main window with one child, and their shared procedure
// records what arrives, painting aside, before default handling. A test scripts its events, calls
// run() to drain the queue, then filters the record by message range. Focus changes show up
// without run(), because set_focus calls the procedure directly. The key table reuses the same
// windows, with one test for each row.
struct Seen {
  Window window;
  std::uint32_t message;
  Wparam wparam;
  Lparam lparam;
};

class Input_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Windows, script, clock and cursor clip are reached through free functions, so what an
    // earlier test left in them would leak into this one without these resets.
    reset_windows_for_tests();
    clear_script();
    use_manual_clock(0);
    clip_cursor(nullptr);
    // Main sits at the origin, so its coordinates equal the scripted ones. The child starts at
    // (100, 50), which makes a mix-up of the two systems visible.
    main = make({}, Rect{0, 0, 640, 480});
    child = make(main, Rect{100, 50, 200, 150});
    // Drops whatever creation recorded, so that seen[0] is the first message a test itself caused.
    seen.clear();
  }
  // The procedures hold `this`, so the windows have to go while the fixture is still alive.
  void TearDown() override { reset_windows_for_tests(); }

  // A null parent gives a framed top-level window, any other parent a child window.
  Window make(Window parent, Rect r) {
    Window_Desc d;
    d.class_name = "input";
    d.rect = r;
    d.parent = parent;
    d.style = parent ? Window_Style::child : Window_Style::framed;
    d.visible = true;
    d.proc = [this](Window w, std::uint32_t m, Wparam wp, Lparam lp) -> Lresult {
      // Recording comes before the default handling. Messages that def_window_proc sends in turn
      // therefore follow their cause in the list, as WM_CLOSE follows WM_SYSCOMMAND. Painting is
      // left out because its timing would upset exact counts.
      if (m != WM_PAINT && m != WM_ERASEBKGND) seen.push_back({w, m, wp, lp});
      return def_window_proc(w, m, wp, lp);
    };
    return create_window(d);
  }

  // Ends when the queue is empty instead of waiting for more. The characters that
  // translate_message makes from key messages are picked up by later rounds of the same loop.
  void run() {
    Message m;
    while (peek_message(m)) {
      translate_message(m);
      dispatch_message(m);
    }
  }
  // Both ends of the range are included, so passing one message twice selects just that one. The
  // order of arrival is kept, and the copies survive a later seen.clear().
  std::vector<Seen> only(std::uint32_t first, std::uint32_t last) {
    std::vector<Seen> r;
    for (const Seen& s : seen)
      if (s.message >= first && s.message <= last) r.push_back(s);
    return r;
  }

  Window main, child;
  std::vector<Seen> seen;
};

TEST_F(Input_Test, MouseGoesToTheChildUnderItInChildCoordinates) {
  // (110, 60) lies in the child and becomes (110 - 100, 60 - 50) = (10, 10). (20, 20) lies outside
  // the child and stays as it is in main.
  script_click(1, 110, 60);
  script_click(1, 20, 20);
  run();
  const auto downs = only(WM_LBUTTONDOWN, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].window, child);
  EXPECT_EQ(downs[0].lparam, make_lparam(10, 10));
  EXPECT_EQ(downs[0].wparam, MK_LBUTTON);
  EXPECT_EQ(downs[1].window, main);
  EXPECT_EQ(downs[1].lparam, make_lparam(20, 20));
}

TEST_F(Input_Test, OutsideTheWindowOnlyTheCaptureSeesTheMouse) {
  script_mouse_move(-1, -2);
  run();
  EXPECT_TRUE(only(WM_MOUSEFIRST, WM_MOUSELAST).empty());
  // set_capture returns the previous holder, which is none the first time.
  EXPECT_EQ(set_capture(main), Window{});
  EXPECT_EQ(get_capture(), main);
  script_mouse_move(-1, -2);
  // A release without a scripted press still reaches the capturing window.
  script_button(1, false);
  run();
  auto moves = only(WM_MOUSEFIRST, WM_MOUSELAST);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].message, static_cast<std::uint32_t>(WM_MOUSEMOVE));
  // The position travels as two 16-bit words: -1 arrives as 65535.
  EXPECT_EQ(low_word(static_cast<std::uintptr_t>(moves[0].lparam)), 65535);
  EXPECT_EQ(high_word(static_cast<std::uintptr_t>(moves[0].lparam)), 65534);
  EXPECT_EQ(moves[1].message, static_cast<std::uint32_t>(WM_LBUTTONUP));
  release_capture();
  EXPECT_EQ(get_capture(), Window{});
  seen.clear();
  script_mouse_move(-5, -5);
  run();
  EXPECT_TRUE(only(WM_MOUSEFIRST, WM_MOUSELAST).empty());
}

TEST_F(Input_Test, MovesInARowArriveAsTheLastOne) {
  // All five moves are scripted before the queue is read, so they merge into one message at x = 10
  // + 4 = 14.
  for (int i = 0; i < 5; ++i) script_mouse_move(10 + i, 10);
  run();
  auto moves = only(WM_MOUSEMOVE, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].lparam, make_lparam(14, 10));
  EXPECT_EQ(get_cursor_pos(), (Point{14, 10}));
}

TEST_F(Input_Test, FocusMessagesAndKeysFollowTheFocus) {
  EXPECT_EQ(set_focus(main), Window{});
  EXPECT_EQ(set_focus(child), main);
  // The two set_focus calls have filled the list without run(). The loser hears of the change
  // before the winner. The size check guards the indexing below.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].message, static_cast<std::uint32_t>(WM_SETFOCUS));
  EXPECT_EQ(seen[1].window, main);
  EXPECT_EQ(seen[1].message, static_cast<std::uint32_t>(WM_KILLFOCUS));
  EXPECT_EQ(seen[2].window, child);
  EXPECT_EQ(seen[2].message, static_cast<std::uint32_t>(WM_SETFOCUS));
  seen.clear();
  script_key_press(VK_SPACE, " ");
  run();
  auto keys = only(WM_KEYDOWN, WM_SYSCHAR);
  // One press of Space gives WM_KEYDOWN, WM_CHAR and WM_KEYUP, all inside this range.
  ASSERT_EQ(keys.size(), 3u);
  for (const Seen& k : keys) EXPECT_EQ(k.window, child);
  // Destroying the focused window leaves no focus at all; it does not fall back to the parent.
  destroy_window(child);
  EXPECT_EQ(get_focus(), Window{});
}

TEST_F(Input_Test, KeyStateFollowsTheMessagesAsyncStateTheInput) {
  script_key(VK_SHIFT, true);
  Message m;
  // Peeking without removal brings the input in but leaves the message queued. That is the only
  // moment when the two key states differ: the async one is already down, the other still up.
  ASSERT_TRUE(peek_message(m, {}, 0, 0, Peek::no_remove));
  // The top bit of the 16-bit state means "down", hence the tests for a negative value. A plain
  // VK_SHIFT also counts as the left key.
  EXPECT_LT(get_async_key_state(VK_SHIFT), 0);
  EXPECT_LT(get_async_key_state(VK_LSHIFT), 0);
  EXPECT_GE(get_key_state(VK_SHIFT), 0);  // not taken yet
  ASSERT_TRUE(peek_message(m));
  EXPECT_LT(get_key_state(VK_SHIFT), 0);
  script_key(VK_SHIFT, false);
  run();
  EXPECT_GE(get_key_state(VK_SHIFT), 0);
  // Caps Lock's toggle bit flips on each press.
  script_key_press(VK_CAPITAL);
  run();
  EXPECT_EQ(get_key_state(VK_CAPITAL) & 1, 1);
  script_key_press(VK_CAPITAL);
  run();
  EXPECT_EQ(get_key_state(VK_CAPITAL) & 1, 0);
}

struct Key_Case {
  const char* name;
  std::vector<int> held;  // keys held around the press
  int vk;
  // Text that comes with the press. Rows that leave it empty and still expect a character, such as
  // Enter, show that it is derived from the key.
  std::string chars;
  std::uint32_t down_message;
  std::string want_chars;  // what WM_CHAR / WM_SYSCHAR brings
};

// Inherits the fixture, so each row starts with fresh windows and an empty record.
class Key_Test : public Input_Test, public ::testing::WithParamInterface<Key_Case> {};

TEST_P(Key_Test, MessagesAndCharacters) {
  const Key_Case& c = GetParam();
  for (int k : c.held) script_key(k, true);
  script_key(c.vk, true, c.chars);
  script_key(c.vk, false);
  for (int k : c.held) script_key(k, false);
  run();
  std::uint32_t down = 0;
  std::string chars;
  for (const Seen& s : seen) {
    // Comparing the key code keeps out the held keys, whose own down messages are recorded too. If
    // none matches, `down` stays 0 and the check fails.
    if ((s.message == WM_KEYDOWN || s.message == WM_SYSKEYDOWN) && s.wparam == static_cast<Wparam>(c.vk))
      down = s.message;
    if (s.message == WM_CHAR || s.message == WM_SYSCHAR) chars += static_cast<char>(s.wparam);
  }
  EXPECT_EQ(down, c.down_message) << c.name;
  EXPECT_EQ(chars, c.want_chars) << c.name;
}

// Ctrl with a letter gives its place in the alphabet: V is the 22nd, so 0x16. Alt makes the press
// a system key, F10 is one by itself, and Ctrl+Alt with text counts as ordinary typing.
INSTANTIATE_TEST_SUITE_P(
    Keys, Key_Test,
    ::testing::Values(Key_Case{"letter", {}, 'A', "a", WM_KEYDOWN, "a"},
                      Key_Case{"shifted letter", {VK_SHIFT}, 'A', "A", WM_KEYDOWN, "A"},
                      Key_Case{"enter", {}, VK_RETURN, "", WM_KEYDOWN, "\r"},
                      Key_Case{"backspace", {}, VK_BACK, "", WM_KEYDOWN, "\b"},
                      Key_Case{"escape", {}, VK_ESCAPE, "", WM_KEYDOWN, "\x1b"},
                      Key_Case{"control letter", {VK_CONTROL}, 'V', "", WM_KEYDOWN, "\x16"},
                      Key_Case{"alt letter", {VK_MENU}, 'X', "x", WM_SYSKEYDOWN, "x"},
                      Key_Case{"f10", {}, VK_F10, "", WM_SYSKEYDOWN, ""},
                      Key_Case{"alt gr", {VK_CONTROL, VK_MENU}, 'Q', "@", WM_KEYDOWN, "@"},
                      Key_Case{"arrow", {}, VK_LEFT, "", WM_KEYDOWN, ""}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "alt gr" becomes "alt_gr".
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(Input_Test, AltPressedAloneIsASystemKey) {
  script_key_press(VK_MENU);
  run();
  // The exact count also shows that default handling adds no further message to a lone Alt.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, static_cast<std::uint32_t>(WM_SYSKEYDOWN));
  EXPECT_EQ(seen[1].message, static_cast<std::uint32_t>(WM_SYSKEYUP));
  // Bit 29 of lparam says that Alt is down, bit 31 that the key is being released.
  EXPECT_NE(static_cast<std::uint32_t>(seen[0].lparam) & (1u << 29), 0u);
  EXPECT_NE(static_cast<std::uint32_t>(seen[1].lparam) & (1u << 31), 0u);
}

TEST_F(Input_Test, TypedTextArrivesAsCharacters) {
  script_type("Hi, 5!");
  run();
  std::string chars;
  for (const Seen& s : only(WM_CHAR, WM_CHAR)) chars += static_cast<char>(s.wparam);
  EXPECT_EQ(chars, "Hi, 5!");
}

TEST_F(Input_Test, WheelCarriesSignedDeltaInTheHighWord) {
  script_wheel(-2);
  script_wheel(1);
  run();
  auto wheels = only(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 2u);
  // A notch counts 120, so -2 gives -240, which travels as 65296 until the cast restores the sign.
  // Unlike moves, the two turns are not merged.
  EXPECT_EQ(static_cast<std::int16_t>(high_word(wheels[0].wparam)), -240);
  EXPECT_EQ(static_cast<std::int16_t>(high_word(wheels[1].wparam)), 120);
}

TEST_F(Input_Test, ClippingHoldsTheCursorInside) {
  const Rect r{10, 10, 50, 40};
  clip_cursor(&r);
  script_mouse_move(200, 5);
  run();
  // The right edge is exclusive and the top inclusive: x = 200 is held at 50 - 1 = 49, y = 5 at
  // 10.
  EXPECT_EQ(get_cursor_pos(), (Point{49, 10}));
  Rect got;
  EXPECT_TRUE(get_clip_cursor(&got));
  EXPECT_EQ(got, r);
  clip_cursor(nullptr);
  EXPECT_FALSE(get_clip_cursor(&got));
  set_cursor_pos(300, 200);
  EXPECT_EQ(get_cursor_pos(), (Point{300, 200}));
}

TEST_F(Input_Test, CursorCounterAndShapes) {
  // show_cursor returns the counter after the change. The calls balance, so it ends at 0 again.
  EXPECT_EQ(show_cursor(false), -1);
  EXPECT_EQ(show_cursor(false), -2);
  EXPECT_EQ(show_cursor(true), -1);
  EXPECT_EQ(show_cursor(true), 0);
  EXPECT_EQ(set_cursor(Cursor::wait), Cursor::arrow);
  EXPECT_EQ(set_cursor(Cursor::arrow), Cursor::wait);
  EXPECT_EQ(get_cursor(), Cursor::arrow);
  EXPECT_EQ(get_double_click_time(), 500u);
  EXPECT_GT(get_caret_blink_time(), 0u);
}

TEST_F(Input_Test, TheCloseBoxAndAltF4CloseThroughWmClose) {
  for (int way = 0; way < 2; ++way) {
    // The first way destroys main, so the second needs new windows and an empty record.
    SetUp();
    if (way == 0) {
      script_close();
    } else {
      script_key(VK_MENU, true);
      script_key(VK_F4, true);
    }
    run();
    std::vector<std::uint32_t> codes;
    for (const Seen& s : seen)
      if (s.window == main && (s.message == WM_SYSCOMMAND || s.message == WM_CLOSE || s.message == WM_DESTROY))
        codes.push_back(s.message);
    // The order shows the whole chain: the command leads to WM_CLOSE, and that to the destruction.
    // Only main counts, since other windows may report their own end.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY})) << way;
    EXPECT_FALSE(is_window(main));
  }
}

TEST_F(Input_Test, ActivationComesAsActivateAndActivateApp) {
  set_focus(child);
  seen.clear();
  script_activate(false);
  script_activate(false);  // no change, no message
  script_activate(true);
  run();
  std::vector<std::pair<std::uint32_t, Wparam>> got;
  for (const Seen& s : seen)
    if (s.message == WM_ACTIVATE || s.message == WM_ACTIVATEAPP || s.message == WM_SETFOCUS ||
        s.message == WM_KILLFOCUS)
      got.emplace_back(s.message, s.wparam);
  // The focus leaves with the activation and comes back with it.
  const std::vector<std::pair<std::uint32_t, Wparam>> want = {
      {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0}, {WM_KILLFOCUS, 0},
      {WM_ACTIVATEAPP, 1},        {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0}};
  // Going out, WM_ACTIVATE precedes WM_ACTIVATEAPP; coming back, the two are swapped.
  EXPECT_EQ(got, want);
  EXPECT_EQ(get_focus(), child);
}

TEST_F(Input_Test, MinimizeAndRestoreSendSizes) {
  script_minimize();
  run();
  EXPECT_TRUE(is_iconic(main));
  script_restore();
  run();
  EXPECT_FALSE(is_iconic(main));
  auto sizes = only(WM_SIZE, WM_SIZE);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].wparam, SIZE_MINIMIZED);
  EXPECT_EQ(sizes[1].wparam, SIZE_RESTORED);
  // The restored size is the full 640 by 480 of the window's rectangle, with nothing taken off for
  // a frame.
  EXPECT_EQ(sizes[1].lparam, make_lparam(640, 480));
}

}  // namespace
