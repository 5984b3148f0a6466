// The game layer's "loaddb" word on the program's command line: found in either exact
// case, ended quietly, and never inside a launch word's arguments (a player's name).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/vorsk_game.h"
#include "testing/app_sandbox.h"
#include "testing/game_folder.h"

namespace fs = std::filesystem;

namespace {

class Launch_Words : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = box.dir.path() / "game";
    if (!testing_support::link_default_game(SKARN_GAME_DIR, folder, {"data", "language.str", "sound"}))
      GTEST_SKIP() << "the default data is built with the game";
    old_cwd = fs::current_path();
    fs::current_path(folder);
  }
  void TearDown() override {
    if (!old_cwd.empty()) fs::current_path(old_cwd);
  }
  app_test::Sandbox box;
  fs::path folder, old_cwd;
};

TEST_F(Launch_Words, LoaddbEndsQuietlyUnlessItIsALaunchArgument) {
  struct Case {
    const char* command_line;
    bool quiet;
  } cases[] = {
      {"loaddb", true},
      {"NOSOUND xLOADDBx", true},
      {"LoadDB", false},                                    // a mixed case is not the word
      {"HOST_IP_LAUNCH \"loaddb\"", false},                 // a player named loaddb
      {"CLIENT_IP_LAUNCH \"p\" ADDR= \"LOADDB\"", false},  // an address
      {"HOST_IP_LAUNCH \"p\" loaddb", true},                // after the arguments it counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    program_info info;
    box.fill(info, c.command_line);
    info.full_screen = 0;
    auto game = std::make_unique<VORSK_Game>(&info, 1);
    EXPECT_EQ(game->get_error_code() == SETUP_QUIET_EXIT, c.quiet) << game->get_error_code();
  }
}

}  // namespace
