// The application object's cursor operations: showing, hiding and changing the cursor go to
// the system cursor or to the game pointer by the Windows-cursor flag; the wait cursor closes
// the panels' input gate and takes the mouse capture, the arrow gives both back.
#include <gtest/gtest.h>

#include <string>

#include "app/basegame.h"
#include "media/mouseptr.h"
#include "platform/input.h"
#include "platform/window.h"
#include "testing/app_sandbox.h"
#include "ui/panel_system.h"

namespace {

using platform::Cursor;

class Cursor_Game : public basegame {
 public:
  Cursor_Game(program_info* info, const std::string& library) : basegame(info, 0) {
    copy_field(string_library_name, library);
    if (!setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
  }
};

class Cursor_Test : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    box.fill(info);
    info.full_screen = GetParam();  // full screen: the game pointer; windowed: the system cursor
    game = std::make_unique<Cursor_Game>(&info, box.library());
    ASSERT_EQ(game->get_error_code(), 0);
    ASSERT_NE(game->mouse_pointer, nullptr);
  }
  void TearDown() override { game.reset(); }
  bool pointer_shown() const { return game->mouse_pointer->shown != 0; }

  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<Cursor_Game> game;
};

TEST_P(Cursor_Test, ShowHideAndChangeGoWhereTheFlagsSay) {
  basegame& g = *game;
  const bool pointer = GetParam() != 0;
  ASSERT_EQ(g.game_pointer, pointer ? 1 : 0);
  // Set-up ends with the cursor shown: the game pointer (no system cursor shape), or else
  // the system arrow.
  ASSERT_EQ(g.cursor_visible, 1);
  EXPECT_EQ(g.windows_cursor_in_use, pointer ? 0 : 1);
  EXPECT_EQ(pointer_shown(), pointer);
  EXPECT_EQ(platform::get_cursor(), pointer ? Cursor::none : Cursor::arrow);

  g.hide_cursor();
  EXPECT_EQ(g.cursor_visible, 0);
  EXPECT_FALSE(pointer_shown());
  EXPECT_EQ(platform::get_cursor(), Cursor::none);
  // A cursor set while hidden is kept for later and does not show.
  g.set_cursor(Cursor::help);
  EXPECT_EQ(g.current_cursor, Cursor::help);
  EXPECT_EQ(platform::get_cursor(), Cursor::none);
  g.show_cursor();
  EXPECT_EQ(g.cursor_visible, 1);
  EXPECT_EQ(pointer_shown(), pointer);
  EXPECT_EQ(platform::get_cursor(), pointer ? Cursor::none : Cursor::help);
  g.set_cursor(Cursor::arrow);

  // The Windows cursor on: the game pointer hides and the system cursor shows.
  g.set_windows_cursor(1);
  EXPECT_EQ(g.windows_cursor_in_use, 1);
  EXPECT_FALSE(pointer_shown());
  EXPECT_EQ(platform::get_cursor(), Cursor::arrow);
  // And off again: only a game pointer can take over; without one the flag stays 1.
  g.set_windows_cursor(0);
  EXPECT_EQ(g.windows_cursor_in_use, pointer ? 0 : 1);
  EXPECT_EQ(pointer_shown(), pointer);
  EXPECT_EQ(platform::get_cursor(), pointer ? Cursor::none : Cursor::arrow);
}

TEST_P(Cursor_Test, WaitCursorClosesTheInputGateAndTakesTheCapture) {
  basegame& g = *game;
  const bool pointer = GetParam() != 0;
  g.capture_window = g.main_window;
  g.set_wait_cursor();
  EXPECT_EQ(g.current_cursor, Cursor::wait);
  EXPECT_EQ(platform::get_cursor(), pointer ? Cursor::none : Cursor::wait);
  EXPECT_EQ(g.input_enabled, 0);
  EXPECT_EQ(the_panel_system.is_input_enabled(), 0);
  EXPECT_EQ(platform::get_capture(), g.main_window);

  g.set_arrow_cursor();
  EXPECT_EQ(g.current_cursor, Cursor::arrow);
  EXPECT_EQ(platform::get_cursor(), pointer ? Cursor::none : Cursor::arrow);
  EXPECT_EQ(g.input_enabled, 1);
  EXPECT_EQ(the_panel_system.is_input_enabled(), 1);
  EXPECT_EQ(platform::get_capture(), platform::Window{});

  // Hidden, the wait cursor changes no shape but still closes the gate.
  g.hide_cursor();
  g.set_wait_cursor();
  EXPECT_EQ(g.current_cursor, Cursor::arrow);
  EXPECT_EQ(the_panel_system.is_input_enabled(), 0);
  g.set_arrow_cursor();
  EXPECT_EQ(the_panel_system.is_input_enabled(), 1);
  g.capture_window = {};
}

INSTANTIATE_TEST_SUITE_P(Modes, Cursor_Test, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param ? "game_pointer" : "system_cursor"; });

}  // namespace
