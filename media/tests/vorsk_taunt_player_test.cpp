// The taunt player: numbers at the start of chat lines pick "NN*.mp3" files of the taunt
// folder; the mute switches count only when typed locally.
#include "media/vorsk_taunt_player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "testing/temp_dir.h"

namespace {

// Plays taunts from a temporary folder of generated mp3 files and reads the result from the stream
// manager's list. A chat line goes to the taunt player, which finds a file by its number and
// starts a stream, whose name shows which file was picked. The player holds plain pointers to the
// driver and the manager, so these are built first and, by member order, destroyed after it. The
// tests are skipped where the sox or lame tools are missing.
struct Taunt_Fixture : ::testing::Test {
  void SetUp() override {
    if (std::system("command -v sox >/dev/null && command -v lame >/dev/null") != 0) GTEST_SKIP() << "sox or lame missing";
    const std::string d = dir.str();
    // One short tone is encoded once and copied under the other names, as only the names matter.
    // "05 note.wav" has a matching number but the wrong type, and it sorts before "05 well
    // met.mp3", so a search that ignored the extension could pick it.
    const std::string cmd = "cd '" + d + "' && sox -n -r 22050 -c 1 -b 16 t.wav synth 0.3 sine 500 >/dev/null 2>&1 && "
                            "lame --quiet -b 32 --resample 22.05 t.wav '05 well met.mp3' && cp '05 well met.mp3' '06 no.mp3' && "
                            "cp '05 well met.mp3' '999 last.mp3' && cp '05 well met.mp3' '05 note.wav'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    driver = std::make_unique<KVO_Sound_Driver>(platform::Window{}, "sound\\", 22050);
    manager = std::make_unique<KVO_Stream_Manager>(nullptr, platform::Window{});
    manager->set_direct_sound(driver->get_direct_sound());
    taunts = std::make_unique<VORSK_Taunt_Player>(driver.get());
    // The folder is joined directly to the file name, so it has to end with a slash.
    std::snprintf(taunts->taunt_folder, sizeof taunts->taunt_folder, "%s/", d.c_str());
    taunts->stream_manager = manager.get();
  }
  // The newest stream is at the back. An empty list gives an empty name, as back() may not be
  // called on it.
  std::string last_stream() { return manager->streams.empty() ? "" : manager->streams.back()->name; }
  testing_support::Temp_Dir dir;
  std::unique_ptr<KVO_Sound_Driver> driver;
  std::unique_ptr<KVO_Stream_Manager> manager;
  std::unique_ptr<VORSK_Taunt_Player> taunts;
};

TEST_F(Taunt_Fixture, NumberPicksTheFirstMatchingFile) {
  // A single digit finds the file with the padded number, "05". A leading "!" is accepted as well,
  // and three digits are matched as they stand.
  EXPECT_EQ(taunts->handle_taunt_text("5 hello", 0), 5);
  EXPECT_EQ(last_stream(), dir.str() + "/05 well met.mp3");
  EXPECT_TRUE(manager->is_playing(manager->streams.back()->id));
  EXPECT_EQ(manager->streams.back()->flags, 1u);
  EXPECT_EQ(taunts->handle_taunt_text("!5 hello", 0), 5);
  EXPECT_EQ(manager->streams.size(), 2u);  // two taunts play together
  EXPECT_EQ(taunts->handle_taunt_text("999", 0), 999);
  EXPECT_EQ(last_stream(), dir.str() + "/999 last.mp3");
}

// Numbers outside 1 to 999 and lines without a number start no stream. For 7, which is in range
// but has no file, the number itself may come back, so a result above 0 does not prove that
// something plays.
TEST_F(Taunt_Fixture, OutOfRangeNumbersPlayNothing) {
  for (const char* line : {"1000 x", "0 x", "hello", "!", "", "7 nothing matches"}) {
    const int n = taunts->handle_taunt_text(line, 1);
    EXPECT_TRUE(n == 0 || n == 7) << line;
  }
  EXPECT_TRUE(manager->streams.empty());
}

// The second argument tells whether the line was typed on this machine. Another player's "!mute"
// changes nothing, while a local one silences chat numbers and direct play_taunt calls until
// "!nomute". The single stream at the end is the "6" sent after that.
TEST_F(Taunt_Fixture, MuteSwitchesCountOnlyWhenTypedLocally) {
  EXPECT_EQ(taunts->handle_taunt_text("!mute", false), 0);
  EXPECT_FALSE(taunts->is_muted());
  EXPECT_EQ(taunts->handle_taunt_text("!mute", 1), 0);
  EXPECT_TRUE(taunts->is_muted());
  EXPECT_EQ(taunts->handle_taunt_text("5", 0), 0);
  EXPECT_EQ(taunts->play_taunt(5), 0);
  EXPECT_EQ(taunts->handle_taunt_text("!nomute", 1), 0);
  EXPECT_FALSE(taunts->is_muted());
  EXPECT_EQ(taunts->handle_taunt_text("6", 0), 6);
  EXPECT_EQ(manager->streams.size(), 1u);
}

}  // namespace

// The default data's taunts, two-digit numbers and a name, are what chat lines find.
TEST(Default_Taunts, AChatLineNumberPlaysTheDefaultTauntFile) {
  const std::string folder = std::string(SKARN_GAME_DIR) + "/taunt/";
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "the default data is built with the game";
  KVO_Sound_Driver driver(platform::Window{}, "sound\\", 22050);
  KVO_Stream_Manager manager(nullptr, platform::Window{});
  manager.set_direct_sound(driver.get_direct_sound());
  VORSK_Taunt_Player taunts(&driver);
  // The folder string already ends with a slash, so it is copied unchanged.
  std::snprintf(taunts.taunt_folder, sizeof taunts.taunt_folder, "%s", folder.c_str());
  taunts.stream_manager = &manager;
  const struct {
    const char* line;
    const char* file;
  } cases[] = {{"1", "01 Yes.mp3"}, {"3 now", "03 Food please.mp3"}, {"31", "31 Well played.mp3"}};
  for (const auto& c : cases) {
    EXPECT_GT(taunts.handle_taunt_text(c.line, 0), 0) << c.line;
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(manager.streams.empty()) << c.line;
    EXPECT_EQ(manager.streams.back()->name, folder + c.file);
    EXPECT_TRUE(manager.is_playing(manager.streams.back()->id)) << c.file << " decodes";
  }
}
