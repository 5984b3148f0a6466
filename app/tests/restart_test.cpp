// What the player changed survives a restart: the application object saves the player
// information at shut-down and the next start reads it back, with the profile's settings
// and its hotkey file; a damaged file is reported and set aside, other files untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/basegame.h"
#include "app/core/kvo_game_info.h"
#include "app/core/vorsk_hotkey_table.h"
#include "platform/input.h"
#include "testing/app_sandbox.h"

namespace fs = std::filesystem;

namespace {

class Restart : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(box_.dir.path());  // the game folder of this test
  }
  void TearDown() override { fs::current_path(old_); }

  // One run of the engine object with its whole set-up and shut-down.
  struct Run {
    explicit Run(app_test::Sandbox& box) {
      box.fill(info);
      game = std::make_unique<Game>(&info, box.library());
    }
    struct Game : basegame {
      Game(program_info* info, const std::string& library) : basegame(info, 0) {
        copy_field(string_library_name, library);
        setup();
      }
    };
    program_info info;
    std::unique_ptr<Game> game;
  };

  static KVO_Hotkey_Table::Text_Source no_texts() {
    return [](int) { return std::string(); };
  }

  app_test::Sandbox box_;
  fs::path old_;
};

TEST_F(Restart, ProfilesSettingsAndHotkeysComeBack) {
  KVO_Personal_Settings mine;
  mine.scroll_speed = 120;
  mine.screen_width = 800;
  mine.screen_height = 600;
  mine.taunts_on = 0;
  {
    Run first(box_);
    ASSERT_EQ(first.game->get_error_code(), 0);
    KVO_Game_Info* info = first.game->game_info;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->get_profile_count(), 0);
    ASSERT_TRUE(info->add_profile("Ana"));
    ASSERT_TRUE(info->add_profile("Bo"));
    info->store_settings(mine);
    info->store_difficulty(1);
    // The hotkey file takes the current profile's number.
    VORSK_Hotkey_Table saved("", info, no_texts());
    saved.set_key(2, 0, 'J', true, false, true);
    ASSERT_TRUE(saved.save());
  }
  ASSERT_TRUE(fs::exists("player.nfx"));

  Run second(box_);
  ASSERT_EQ(second.game->get_error_code(), 0);
  KVO_Game_Info* info = second.game->game_info;
  ASSERT_NE(info, nullptr);
  int current = -1;
  EXPECT_EQ(info->get_profile_names(&current), (std::vector<std::string>{"Ana", "Bo"}));
  EXPECT_EQ(current, 1);
  KVO_Personal_Settings back;
  ASSERT_TRUE(info->apply_settings(back));
  EXPECT_EQ(back, mine);
  int difficulty = -1;
  ASSERT_TRUE(info->restore_difficulty(difficulty));
  EXPECT_EQ(difficulty, 1);
  VORSK_Hotkey_Table keys("", info, no_texts());
  bool ctrl = false, alt = true, shift = false;
  EXPECT_EQ(keys.get_key(2, 0, &ctrl, &alt, &shift) & 0xFFu, std::uint32_t('J'));
  EXPECT_TRUE(ctrl);
  EXPECT_FALSE(alt);
  EXPECT_TRUE(shift);
  EXPECT_EQ(keys.get_key(2, 1), std::uint32_t(platform::VK_RIGHT));  // the rest stay default
}

TEST_F(Restart, DamagedPlayerFileIsSetAsideAndOtherFilesStay) {
  {
    std::ofstream bad("player.nfx", std::ios::binary);
    bad << "this is not a player information file";
  }
  { std::ofstream("player1.hki", std::ios::binary) << "keys"; }
  { std::ofstream("notes.txt", std::ios::binary) << "mine"; }
  {
    Run run(box_);
    ASSERT_EQ(run.game->get_error_code(), 0);
    ASSERT_NE(run.game->game_info, nullptr);
    EXPECT_FALSE(run.game->game_info->problem().empty());
    EXPECT_EQ(run.game->game_info->get_profile_count(), 0);
  }
  // The shut-down save wrote a fresh file and kept the damaged one beside it.
  std::ifstream kept("player.nfx.damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
            "this is not a player information file");
  EXPECT_TRUE(fs::exists("player.nfx"));
  std::ifstream hki("player1.hki", std::ios::binary), notes("notes.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(hki), {}), "keys");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "mine");
  Run again(box_);
  ASSERT_NE(again.game->game_info, nullptr);
  EXPECT_TRUE(again.game->game_info->problem().empty());
}

}  // namespace
