// Application services: slots, countdowns, pause, the options block accessors and the
// command-line options of the engine.
#include <gtest/gtest.h>

#include "app/basegame.h"
#include "testing/app_sandbox.h"

namespace {

// Checks services that need no more than a constructed basegame: setup() never runs, so no world
// stands behind the calls. The fixture gives each test a fresh sandbox and a filled program
// record, and the tests further down reuse it from reopened namespaces. Slots, countdowns and
// options are written and read back through the object's own methods. The command-line test also
// changes program-wide variables, so it sets them before each row. The profile test lends the
// object a player file and takes it away again.
class Services : public ::testing::Test {
 protected:
  void SetUp() override { box.fill(info); }
  app_test::Sandbox box;
  program_info info;
};

TEST_F(Services, SlotsAndCountdowns) {
  basegame g(&info, 0);
  EXPECT_EQ(g.find_player_slot(3), -1);
  g.set_slot_player(4, 3);
  g.set_slot_player(9, 5);  // outside the table: ignored
  EXPECT_EQ(g.get_slot_player(4), 3);
  EXPECT_EQ(g.get_slot_player(9), 0);
  EXPECT_EQ(g.find_player_slot(3), 4);
  EXPECT_EQ(g.get_my_comm_player(), -1);
  int v = 99;
  EXPECT_EQ(g.get_player_countdown(3, &v), -1);
  // Keeps the smaller value: 700 after 500 leaves 500. Clearing returns the player to the unset
  // state, which reads as -1 above, so 700 is then accepted.
  g.lower_player_countdown(3, 500);
  g.lower_player_countdown(3, 700);
  EXPECT_EQ(g.get_player_countdown(3, &v), 500);
  g.clear_player_countdown(3);
  g.lower_player_countdown(3, 700);
  EXPECT_EQ(g.get_player_countdown(3, &v), 700);
  EXPECT_EQ(g.get_player_countdown(9, &v), 0);
  EXPECT_EQ(g.get_player(), nullptr);
  EXPECT_EQ(g.get_player_by_index(0), nullptr);
  int a = 1, b = 1, c = 1;
  EXPECT_FALSE(g.sum_player_counts(&a, &b, &c));
}

TEST_F(Services, PauseOutsideAGame) {
  basegame g(&info, 0);
  EXPECT_EQ(g.is_paused(0), 0);
  EXPECT_EQ(g.is_paused(1), 0);
  // Setting a game mode does not by itself make a running game, so the answer stays 0.
  g.set_game_mode(7);
  EXPECT_EQ(g.is_paused(1), 0);
}

TEST_F(Services, OptionsBlockAccessors) {
  basegame g(&info, 0);
  EXPECT_EQ(g.is_single_player(), 1);
  g.set_multiplayer(1);
  EXPECT_EQ(g.is_single_player(), 0);
  g.set_single_player(1);
  EXPECT_EQ(g.is_multiplayer(), 0);
  // The slot byte holds a flag in bit 0 and the version code above it: 1 is code 0, and 200 is
  // code 100, for which the text is "1.X".
  g.set_slot_byte(2, 1);
  EXPECT_EQ(g.get_slot_version(2), 0);
  EXPECT_STREQ(g.get_slot_version_text(2), "1.0");  // no code: the local version
  g.set_slot_byte(2, 200);
  EXPECT_STREQ(g.get_slot_version_text(2), "1.X");
  g.set_slot_byte(3, 1);
  g.set_slot_version(3, 6);
  // 6 * 2 + 1 = 13. The slot bytes start at 145 in the options block, so slot 3 is byte 148.
  EXPECT_EQ(g.options.byte(145 + 3), 13);  // bit 0 kept, the code above it
  EXPECT_EQ(g.get_slot_version(3), 6);
  EXPECT_EQ(g.get_team(9), 1);
  g.set_team(8, 4);
  EXPECT_EQ(g.get_team(8), 4);
  // Kept as a flag: 5 reads back as 1.
  g.set_speed_locked(5);
  EXPECT_EQ(g.get_speed_locked(), 1);
  g.unlock_teams();
  EXPECT_EQ(g.get_teams_locked(), 0);
  g.set_map_dimensions(120, 100, 8);
  EXPECT_EQ(g.get_map_width(), 120);
  EXPECT_EQ(g.get_map_height(), 100);
  EXPECT_EQ(g.get_game_value(), 2.0f);
  EXPECT_EQ(g.is_not_scenario_game(), 1);
}

struct Option_Effect {
  const char* command_line;
  int sound, music, midi, system_memory, no_startup, game_pointer, msync, fill, detail, fps;
  long resend1, resend2;
};

TEST_F(Services, CommandLineOptions) {
  // Words match in either case, as RESEND1 and resend2 show. An unfit value does no harm to the
  // rest: -G0 leaves the level at 3, and resend2=abc gives 0. In the last row NOSOUND is skipped
  // as an argument, but the -G2 after it still counts.
  const Option_Effect cases[] = {
      {"", 1, 1, 1, 0, 0, 1, 0, 1, 3, 0, 0, 0},
      {"nosound", 0, 0, 1, 0, 0, 1, 0, 1, 3, 0, 0, 0},  // sound off takes music along
      {"NO MUSIC", 1, 0, 1, 0, 0, 1, 0, 1, 3, 0, 0, 0},
      {"system_memory no_startup", 1, 1, 1, 1, 1, 1, 0, 1, 3, 0, 0, 0},
      {"NORMAL_MOUSE MSYNC MFILL", 1, 1, 1, 0, 0, 0, 1, 0, 3, 0, 0, 0},
      {"-G3 -G0", 1, 1, 1, 0, 0, 1, 0, 1, 3, 0, 0, 0},
      {"-g1", 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0},
      {"LOG_FPS RESEND1=12 resend2=abc", 1, 1, 1, 0, 0, 1, 0, 1, 3, 1, 12, 0},
      // Inside a launch word's argument nothing counts.
      {"HOST_IP_LAUNCH \"NOSOUND\" -G2", 1, 1, 1, 0, 0, 1, 0, 1, 2, 0, 0, 0},
  };
  for (const Option_Effect& c : cases) {
    SCOPED_TRACE(c.command_line);
    program_info rec;
    box.fill(rec, c.command_line);
    // These are program-wide and parse_command_line() changes them, so each row starts from the
    // same values; otherwise the 0 from MFILL would still stand in the next row.
    current_detail_level = 3;
    fill_blit = 1;
    fps_log_wanted = 0;
    resend_values[0] = resend_values[1] = 0;
    basegame g(&rec, 0);
    EXPECT_EQ(g.parse_command_line(), 1);
    EXPECT_EQ(rec.sound, c.sound);
    EXPECT_EQ(rec.music, c.music);
    EXPECT_EQ(rec.midi_music, c.midi);
    EXPECT_EQ(rec.system_memory, c.system_memory);
    EXPECT_EQ(rec.no_startup, c.no_startup);
    EXPECT_EQ(g.game_pointer, c.game_pointer);
    EXPECT_EQ(g.msync, c.msync);
    EXPECT_EQ(fill_blit, c.fill);
    EXPECT_EQ(current_detail_level, c.detail);
    EXPECT_EQ(rec.detail_level, 3);  // the record's level is not changed by -G
    EXPECT_EQ(fps_log_wanted, c.fps);
    EXPECT_EQ(resend_values[0], c.resend1);
    EXPECT_EQ(resend_values[1], c.resend2);
  }
  fill_blit = 1;
  fps_log_wanted = 0;
}

TEST_F(Services, RecordHoldsTheProgramsValues) {
  std::string long_line(300, 'q');
  program_info rec;
  fill_program_info(rec, long_line, 5);
  EXPECT_STREQ(rec.title, "Thalorix Vesk");
  EXPECT_STREQ(rec.window_title, "Thalorix Vesk");
  EXPECT_STREQ(rec.world_data_file, "data\\kelvor.dat");
  EXPECT_STREQ(rec.registry_key, "Software\\Quorvane\\Thalorix Vesk\\1.0");
  // The 300 characters are cut to 255, and the text still ends in a zero byte.
  EXPECT_EQ(std::strlen(rec.command_line), 255u);
  EXPECT_EQ(rec.show_command, 5);
  EXPECT_STREQ(rec.folders[0], "data\\");
  EXPECT_STREQ(rec.folders[1], "");
  EXPECT_STREQ(rec.folders[3], "savegame\\multi\\");
  EXPECT_STREQ(rec.folders[11], "data\\");
  EXPECT_STREQ(rec.folders[15], "random\\");
  EXPECT_EQ(rec.screen_width, 800);
  EXPECT_EQ(rec.scroll_speed, 84);
  EXPECT_EQ(rec.scroll_speed_in_effect, 42);
  EXPECT_EQ(rec.mouse_style, 2);
}

}  // namespace

#include "app/core/kvo_game_info.h"

namespace {

TEST_F(Services, ProfileOperationsGoToThePlayerFile) {
  basegame g(&info, 0);
  EXPECT_EQ(g.get_current_profile_index(), -1);  // no player file
  EXPECT_EQ(g.get_current_profile(), nullptr);
  EXPECT_EQ(g.select_profile(0), 0);
  EXPECT_EQ(g.open_campaign_file(), -1);
  int c = 0, p = 0, s = 0;
  g.get_campaign_position(&c, &p, &s);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(p, -1);
  EXPECT_EQ(s, -1);

  g.game_info = new KVO_Game_Info((box.dir.path() / "player.nfx").string());
  g.game_info->add_profile("Ana");
  g.game_info->add_profile("Bo");
  // A new profile becomes the current one, so after Ana and Bo the index is 1.
  EXPECT_EQ(g.get_current_profile_index(), 1);
  // Renaming another profile keeps the current one.
  EXPECT_EQ(g.rename_profile(0, "Cleo"), 1);
  EXPECT_EQ(g.get_current_profile_index(), 1);
  EXPECT_EQ(g.select_profile(0), 1);
  ASSERT_NE(g.get_current_profile(), nullptr);
  int current = -1;
  EXPECT_EQ(g.game_info->get_profile_names(&current), (std::vector<std::string>{"Cleo", "Bo"}));
  EXPECT_EQ(g.select_profile(5), 0);
  EXPECT_FALSE(g.select_campaign_scenario(0, 0, 0));  // no campaign list yet
  EXPECT_EQ(g.open_campaign_file(), -1);
  // The test made this object, and the pointer must be null before g is destroyed, or the
  // shut-down save would meet freed memory.
  delete g.game_info;
  g.game_info = nullptr;
}

}  // namespace

#include "app/core/tile_masks.h"

namespace {

// Player P owns bit P - 1, so 0x04 belongs to player 3. With no allies that bit also counts as a
// non-ally's. Players 0 and 9 lie outside the range and get false even with all bits set.
struct Mask_Case {
  tile_masks tile;
  int player;
  bool non_ally, ally, b_own, b_allies, c_ally;
};

TEST_F(Services, TileMaskTests) {
  basegame g(&info, 0);
  // Without a world nobody is an ally: player P's ally mask is empty, its own bit counts
  // only in mask B.
  const Mask_Case cases[] = {
      {{0, 0, 0}, 3, false, false, false, false, false},
      {{0x04, 0x04, 0x04}, 3, true, false, true, true, false},
      {{0x01, 0xff, 0x02}, 3, true, false, false, false, false},
      {{0xff, 0xff, 0xff}, 0, false, false, false, false, false},  // player 0: always false
      {{0xff, 0xff, 0xff}, 9, false, false, false, false, false},
  };
  for (const Mask_Case& c : cases) {
    EXPECT_EQ(tile_mask_has_non_ally(c.tile, c.player), c.non_ally);
    EXPECT_EQ(tile_mask_has_ally(c.tile, c.player), c.ally);
    // The last argument adds the allies' bits to the player's own; with no allies both calls give
    // the same answer.
    EXPECT_EQ(tile_mask_b_has_player_or_ally(c.tile, c.player, false), c.b_own);
    EXPECT_EQ(tile_mask_b_has_player_or_ally(c.tile, c.player, true), c.b_allies);
    EXPECT_EQ(tile_mask_c_has_ally(c.tile, c.player), c.c_ally);
  }
}

}  // namespace
