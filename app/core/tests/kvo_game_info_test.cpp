// The player information file: profiles, campaign progress, stored settings, every file
// version (older ones made by the fixture writer below), damaged files, and the bytes on
// disk checked with an independent inflater.
#include "app/core/kvo_game_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/compressed_stream.h"
#include "app/core/field_bytes.h"
#include "app/core/player_files.h"
#include "testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so no byte is translated. A file that cannot be opened
// gives an empty string, so comparisons with expected text also catch a missing file.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Campaign : public KVO_Campaign_Source {
 public:
  Campaign(std::string name, int count) : name_(std::move(name)), count_(count) {}
  std::string get_name() const override { return name_; }
  int get_scenario_count() const override { return count_; }
  std::string get_scenario_name(int i) const override { return name_ + " " + std::to_string(i); }
  int open_scenario(int i) override { return 100 + i; }

 private:
  std::string name_;
  int count_;
};

// Builds the owned list that set_campaigns takes, in the order given; that order is what
// select_campaign counts in.
std::vector<std::unique_ptr<KVO_Campaign_Source>> campaigns(
    std::initializer_list<std::pair<const char*, int>> list) {
  std::vector<std::unique_ptr<KVO_Campaign_Source>> v;
  for (auto& [n, c] : list) v.push_back(std::make_unique<Campaign>(n, c));
  return v;
}

class Game_Info : public ::testing::Test {
 protected:
  // player.nfx and random/ are relative names, so each test works inside its own temporary folder.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // Goes back first, because dir_ is destroyed after this.
  void TearDown() override { fs::current_path(old_); }
  testing_support::Temp_Dir dir_;
  fs::path old_;
};

// ---- a writer of older files, written from the file's description, not from the saver ----

struct Fixture_Profile {
  // Map type, difficulty and music volume differ from a new profile's values, so a field that was
  // not read from the file would show.
  std::string name = "Old Timer";
  std::int32_t number = 4;
  std::int32_t map_type = 9;
  std::int32_t sp_difficulty = 1;
  std::int32_t music = -1200;
};

// Writes one settings record in file order. teams adds a team byte per player, which only the
// single-player record has, so the two records differ in length.
void fixture_record(Field_Writer& w, std::int32_t map_type, float v, bool teams) {
  const std::int32_t ints[7] = {2, map_type, 1, 1, 1, 7, 900};
  for (std::int32_t i : ints) w.i32(i);
  w.u8(1);  // 94..97
  w.u8(1);
  w.u8(0);
  w.u8(1);
  w.i32(2);  // resources
  w.i32(4);  // tech level
  w.u8(0);   // 108
  // Before 1.06 two other bytes stand where the game type is now. They hold 0xAA and 0xBB so that
  // a reader taking one for the game type would miss the expected 0.
  if (v < 1.06f) {
    w.u8(0xAA);
    w.u8(0xBB);
  } else {
    w.u8(3);  // game type
  }
  w.u8(150);  // population
  w.text("", 20);
  for (int i = 0; i < 9; ++i) {
    // Player 8 gets 10 here, and the teams below alternate 1, 2, so player 1 gets team 2; the
    // version test checks both.
    w.u8(static_cast<std::uint8_t>(i + 2));
    w.i32(i);
    w.u8(static_cast<std::uint8_t>(i + 1));
    w.u8(0);
    if (teams) w.u8(static_cast<std::uint8_t>(i % 2 + 1));
  }
}

// Writes a whole uncompressed file as version v would have it. Every field sits behind the version
// that brought it in, and the order of the writes is the format.
std::vector<std::uint8_t> fixture_file(const char* text, float v, const Fixture_Profile& p) {
  Field_Writer w;
  w.text(text, 4);
  std::string t = text;
  // The five older texts are the version by themselves. From "1.06" on the text stays the same and
  // the float after it tells the versions apart.
  if (t != "1.01" && t != "1.02" && t != "1.03" && t != "1.04" && t != "1.05") w.f32(v);
  w.i32(p.number);  // next profile number
  w.i32(0);         // current profile
  w.i32(1);         // one profile
  w.text(p.name, 255);
  w.i32(p.number);
  w.i32(0);  // current campaign
  // The record has three scenarios with the status bytes 1, 2 and 0: completed, available and not
  // yet available.
  w.i32(1);  // one progress record
  w.text("Campaign One", 255);
  w.i32(1);  // current scenario
  w.i32(3);  // scenario count
  w.i32(1);  // furthest
  w.i32(1);
  w.i32(0);
  w.u8(1);
  w.u8(2);
  w.u8(0);
  // v and these limits are the same float literals, so a file of exactly that version takes the
  // branch.
  if (v >= 1.02f) {
    fixture_record(w, p.map_type, v, true);
    w.i32(4);  // players
    w.i32(p.sp_difficulty);
  }
  if (v >= 1.04f) w.u8(1);
  if (v >= 1.05f) w.i32(6);
  // The multiplayer record comes second and has no team bytes.
  if (v >= 1.02f) fixture_record(w, p.map_type, v, false);
  if (v >= 1.03f) w.i32(2);
  if (v >= 1.04f) {
    w.u8(1);
    w.u8(1);
  }
  // The campaign difficulty came last, in 1.1, but is placed ahead of the 1.07 settings. File
  // order does not follow version order.
  if (v >= 1.1f) w.i32(4);
  if (v >= 1.07f) {
    w.i32(p.music);
    w.i32(-300);
    w.u8(50);
    w.u8(1);
    w.u16(800);
    w.u16(600);
    w.u8(0);
    w.u8(1);
    w.u8(1);
    w.u8(1);
  }
  if (v >= 1.08f) {
    w.u8(1);
    w.u8(0);
    w.u8(1);
  }
  if (v >= 1.09f) w.u8(1);
  return w.bytes();
}

// ---- profiles --------------------------------------------------------------------------

TEST_F(Game_Info, ProfileOperations) {
  KVO_Game_Info info("");
  EXPECT_EQ(info.get_profile(), nullptr);
  EXPECT_EQ(info.get_profile_number(), -1);
  EXPECT_FALSE(info.rename_profile("x"));
  info.add_profile("A");
  info.add_profile("B");
  info.add_profile("C");
  EXPECT_EQ(info.get_current_profile_index(), 2);
  EXPECT_EQ(info.get_profile_number(), 3);
  // The current index was 2 and only two profiles remain, so it moves back to 1.
  info.delete_profile(2);  // the current one, which was the last
  EXPECT_EQ(info.get_current_profile_index(), 1);
  info.add_profile("D");
  EXPECT_EQ(info.get_profile_number(), 4);  // numbers are never reused
  EXPECT_TRUE(info.select_profile(0));
  // The list is A, B, D with A current; this removes B and leaves A and D.
  info.delete_profile(1);
  EXPECT_EQ(info.get_current_profile_index(), 0);  // not the last: left as it is
  info.delete_profile(7);                          // out of range: nothing
  EXPECT_EQ(info.get_profile_count(), 2);
  // A failed selection does not keep the old profile: afterwards none is current.
  EXPECT_FALSE(info.select_profile(2));
  EXPECT_EQ(info.get_current_profile_index(), -1);
  EXPECT_TRUE(info.select_profile(1));
  EXPECT_TRUE(info.rename_profile(std::string(300, 'n')));
  EXPECT_EQ(info.get_profile()->name.size(), 255u);
  int current = -5;
  auto names = info.get_profile_names(&current);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "A");
  EXPECT_EQ(current, 1);
  // The first call removes A and moves D to index 0; the second removes D.
  info.delete_profile(0);
  info.delete_profile(0);
  EXPECT_EQ(info.get_current_profile_index(), -1);  // the only profile went
}

TEST_F(Game_Info, NewProfileDefaults) {
  KVO_Game_Info info("");
  info.add_profile("A");
  const KVO_Player_Profile& p = *info.get_profile();
  EXPECT_EQ(p.current_campaign, -1);
  EXPECT_TRUE(p.progress.empty());
  // Comparing the bytes covers every stored field of the record, not only those named here.
  EXPECT_EQ(p.sp.record.to_bytes(), VORSK_Game_Settings::new_profile_defaults().to_bytes());
  EXPECT_EQ(p.sp.number_of_players, 3);
  EXPECT_EQ(p.sp.difficulty, 3);
  EXPECT_EQ(p.sp.teams[8], 1);
  EXPECT_EQ(p.sp.color_slot0, 1);
  EXPECT_EQ(p.mp.difficulty, 3);
  EXPECT_EQ(p.campaign_difficulty, 3);
  EXPECT_EQ(p.personal, KVO_Personal_Settings{});
  EXPECT_EQ(p.personal.music_volume, -5000);
  EXPECT_EQ(p.personal.scroll_speed, 84);
  EXPECT_EQ(p.personal.screen_width, 1024);
  EXPECT_EQ(p.personal.mouse_style, 2);
}

// ---- the file --------------------------------------------------------------------------

TEST_F(Game_Info, RoundTripThroughTheFile) {
  {
    KVO_Game_Info info("player.nfx");
    info.add_profile("Ana");
    // The profile added last is current, so all the stores below go to "Bo" and "Ana" keeps her
    // defaults.
    info.add_profile("Bo");
    KVO_SP_Options sp;
    sp.record.map_type = 17;
    sp.record.set_map_script_name("Coast");
    sp.record.game_type = 3;
    sp.teams[4] = 3;
    sp.teams_locked = 1;
    sp.color_slot0 = 5;
    info.store_game_options(sp);
    KVO_MP_Options mp;
    mp.record.victory_amount = -7;
    mp.speed_locked = 1;
    info.store_multiplayer_options(mp);
    info.store_difficulty(1);
    KVO_Personal_Settings ps;
    ps.music_volume = -2500;
    ps.screen_width = 1280;
    ps.stance_colors = 1;
    info.store_settings(ps);
    info.set_screen_flags(1, 2, 3);
    info.set_difficulty_chosen(1);
    info.set_campaigns(campaigns({{"First", 4}}));
    // Creates the progress record for "First", with its first scenario available.
    ASSERT_TRUE(info.select_campaign(0));
    // Makes "Ana" current again, so the saved index is 0 while the changed data belongs to profile
    // 1.
    info.select_profile(0);
    // destroyed: saves
  }
  KVO_Game_Info back("player.nfx");
  EXPECT_EQ(back.problem(), "");
  ASSERT_EQ(back.get_profile_count(), 2);
  EXPECT_EQ(back.get_current_profile_index(), 0);
  // The counter holds the last number given out, so it is 2 after two profiles.
  EXPECT_EQ(back.get_next_profile_number(), 2);
  ASSERT_TRUE(back.select_profile(1));
  const KVO_Player_Profile& p = *back.get_profile();
  EXPECT_EQ(p.name, "Bo");
  EXPECT_EQ(p.number, 2);
  EXPECT_EQ(p.sp.record.map_type, 17);
  EXPECT_STREQ(p.sp.record.get_map_script_name(), "Coast");
  EXPECT_EQ(p.sp.record.game_type, 3);
  EXPECT_EQ(p.sp.teams[4], 3);
  EXPECT_EQ(p.sp.teams_locked, 1);
  EXPECT_EQ(p.sp.color_slot0, 5);
  EXPECT_EQ(p.mp.record.victory_amount, -7);
  EXPECT_EQ(p.mp.speed_locked, 1);
  EXPECT_EQ(p.campaign_difficulty, 1);
  EXPECT_EQ(p.personal.music_volume, -2500);
  EXPECT_EQ(p.personal.screen_width, 1280);
  EXPECT_EQ(p.personal.stance_colors, 1);
  EXPECT_EQ(p.screen_flags, (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(p.difficulty_chosen, 1);
  ASSERT_EQ(p.progress.size(), 1u);
  EXPECT_EQ(p.progress[0].name, "First");
  // Only the first of four scenarios is available (2); the others are still closed (0).
  EXPECT_EQ(p.progress[0].status, (std::vector<std::uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(p.progress[0].value_a, 1);
  EXPECT_EQ(p.progress[0].campaign, -1);  // no campaign list attached yet
  EXPECT_EQ(p.last_campaign_number, -1);
}

TEST_F(Game_Info, FileOnDiskIsRawDeflateOfTheCurrentVersion) {
  {
    KVO_Game_Info info("player.nfx");
    info.add_profile("Ana");
  }
  // Inflate with an independent decoder: every byte, the version text too, is compressed.
  std::string cmd =
      "python3 -c \"import zlib,sys;d=zlib.decompress(open('player.nfx','rb').read(),-15);"
      "sys.stdout.buffer.write(d)\" > plain.bin";
  // The window value -15 tells zlib to expect raw deflate without a header. The test needs python3
  // on the search path.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string plain = slurp("plain.bin");
  ASSERT_GE(plain.size(), 20u);
  EXPECT_EQ(plain.substr(0, 4), "1.06");
  EXPECT_EQ(plain.substr(4, 4), std::string("\xCD\xCC\x8C\x3F", 4));  // 1.1f
  // The file itself must not begin with the version text, because that text is inside the
  // compressed data.
  EXPECT_NE(slurp("player.nfx").substr(0, 4), "1.06");
  KVO_Game_Info same("");
  // apply_file_bytes takes the bytes after inflating, so the text from the other decoder can go
  // straight in.
  ASSERT_TRUE(same.apply_file_bytes({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()}));
  EXPECT_EQ(same.get_profile()->name, "Ana");
}

TEST_F(Game_Info, OlderVersionsTakeDefaultsForWhatTheyLack) {
  // These stand for the settings in use. A file older than 1.07 has no personal settings, and its
  // profiles take these instead of the fixed defaults.
  KVO_Personal_Settings running;
  running.music_volume = -777;
  running.scroll_speed = 12;
  // Each case is the version at which the file gained something, so the checks below switch
  // exactly at their limits. "1.01" goes with 1.0f, which lies under the first limit.
  struct Case {
    const char* text;
    float v;
  } cases[] = {{"1.01", 1.0f}, {"1.02", 1.02f}, {"1.03", 1.03f}, {"1.04", 1.04f}, {"1.05", 1.05f},
               {"1.06", 1.06f}, {"1.06", 1.07f}, {"1.06", 1.08f}, {"1.06", 1.09f}, {"1.06", 1.1f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.v));
    Fixture_Profile fp;
    auto bytes = fixture_file(c.text, c.v, fp);
    KVO_Game_Info info("", running);
    std::string why;
    ASSERT_TRUE(info.apply_file_bytes(bytes, &why)) << why;
    ASSERT_EQ(info.get_profile_count(), 1);
    const KVO_Player_Profile& p = *info.get_profile();
    EXPECT_EQ(p.name, "Old Timer");
    EXPECT_EQ(p.number, 4);
    ASSERT_EQ(p.progress.size(), 1u);
    EXPECT_EQ(p.progress[0].status, (std::vector<std::uint8_t>{1, 2, 0}));
    if (c.v >= 1.02f) {
      EXPECT_EQ(p.sp.record.map_type, 9);
      EXPECT_EQ(p.sp.record.victory_amount, 900);
      EXPECT_EQ(p.sp.number_of_players, 4);
      EXPECT_EQ(p.sp.difficulty, 1);
      EXPECT_EQ(p.sp.teams[1], 2);
      EXPECT_EQ(p.sp.record.population_limit, 150);
      EXPECT_EQ(p.sp.record.civilization[8], 10);
      EXPECT_EQ(p.sp.record.game_type, c.v >= 1.06f ? 3 : 0);
      EXPECT_EQ(p.mp.record.starting_tech_level, 4);
    } else {
      EXPECT_EQ(p.sp.record.to_bytes(), VORSK_Game_Settings::new_profile_defaults().to_bytes());
      EXPECT_EQ(p.sp.number_of_players, 3);
      // The fixture would have given 2, so 1 shows the default was taken.
      EXPECT_EQ(p.sp.teams[1], 1);
      EXPECT_EQ(p.mp.record.to_bytes(), VORSK_Game_Settings::new_profile_defaults().to_bytes());
    }
    EXPECT_EQ(p.sp.teams_locked, c.v >= 1.04f ? 1 : 0);
    EXPECT_EQ(p.sp.color_slot0, c.v >= 1.05f ? 6 : 1);
    EXPECT_EQ(p.mp.difficulty, c.v >= 1.03f ? 2 : 3);
    EXPECT_EQ(p.mp.speed_locked, c.v >= 1.04f ? 1 : 0);
    EXPECT_EQ(p.campaign_difficulty, c.v >= 1.1f ? 4 : 3);
    if (c.v >= 1.07f) {
      EXPECT_EQ(p.personal.music_volume, -1200);
      EXPECT_EQ(p.personal.screen_height, 600);
      EXPECT_EQ(p.personal.taunts_on, 0);
    } else {
      EXPECT_EQ(p.personal, running);
    }
    EXPECT_EQ(p.screen_flags[2], c.v >= 1.08f ? 1 : 0);
    EXPECT_EQ(p.difficulty_chosen, c.v >= 1.09f ? 1 : 0);

    // Saved again, it is a current file with the same contents.
    KVO_Game_Info again("");
    // Writing always uses the current layout, so reading and writing once more must not change a
    // byte.
    ASSERT_TRUE(again.apply_file_bytes(info.to_file_bytes()));
    EXPECT_EQ(again.to_file_bytes(), info.to_file_bytes());
  }
}

TEST_F(Game_Info, MultiplayerChecksumFollowsItsMapScript) {
  // The script name "Coast" stands for random/Coast.RMS under the working directory.
  fs::create_directory("random");
  std::ofstream("random/Coast.RMS", std::ios::binary) << "abc";
  KVO_Game_Info info("");
  info.add_profile("Ana");
  KVO_MP_Options mp;
  mp.record.set_map_script_name("Coast");
  // A stale value: loading must replace 5 with the checksum worked out from the script file as it
  // is now.
  mp.record.file_checksum = 5;
  info.store_multiplayer_options(mp);
  KVO_Game_Info back("");
  ASSERT_TRUE(back.apply_file_bytes(info.to_file_bytes()));
  EXPECT_EQ(back.get_profile()->mp.record.file_checksum, 0xCA6598D0u);
}

TEST_F(Game_Info, DamagedFilesAreRefusedWhole) {
  KVO_Game_Info good("");
  good.add_profile("Ana");
  good.set_campaigns(campaigns({{"First", 3}}));
  good.select_campaign(0);
  auto whole = good.to_file_bytes();
  // A correct header of 20 bytes with a chosen profile count and no profiles behind it.
  auto header = [](std::int32_t count) {
    Field_Writer w;
    w.text("1.06", 4);
    w.f32(1.1f);
    w.i32(1);
    w.i32(0);
    w.i32(count);
    return w.bytes();
  };
  // A version below the oldest one known, followed by nothing else.
  Field_Writer old_version;
  old_version.text("0.90", 4);
  old_version.f32(0.9f);
  // The bits of a NaN. Comparisons with it are false, so a plain "less than the oldest" test would
  // let it through.
  Field_Writer nan_version;
  nan_version.text("abcd", 4);
  nan_version.u32(0x7FC00000);
  std::vector<std::vector<std::uint8_t>> damaged = {
      {},
      std::vector<std::uint8_t>(whole.begin(), whole.begin() + 10),
      std::vector<std::uint8_t>(whole.begin(), whole.end() - 1),
      header(-1),
      header(1000000),
      old_version.bytes(),
      nan_version.bytes(),
  };
  // A progress count far beyond the file.
  auto bad_progress = whole;
  // The 20-byte header, a 255-byte name, the profile number and the current campaign put the
  // progress count at offset 283. Setting its two low bytes makes it 65535.
  bad_progress[20 + 255 + 8] = 0xFF;
  bad_progress[20 + 255 + 9] = 0xFF;
  damaged.push_back(bad_progress);
  for (const auto& bytes : damaged) {
    KVO_Game_Info info("");
    // The file has to be read completely before it replaces anything, so this profile must survive
    // every failure.
    info.add_profile("Keep");
    std::string why;
    EXPECT_FALSE(info.apply_file_bytes(bytes, &why)) << bytes.size();
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(info.get_profile_count(), 1);
    EXPECT_EQ(info.get_profile()->name, "Keep");
  }
}

TEST_F(Game_Info, OutOfRangeIndexesInAFileMeanNone) {
  KVO_Game_Info info("");
  info.add_profile("Ana");
  auto bytes = info.to_file_bytes();
  // The text, the version float and the number counter take 4 bytes each, so the index starts at
  // 12. 9 is out of range with one profile.
  bytes[12] = 9;  // current profile index
  KVO_Game_Info back("");
  ASSERT_TRUE(back.apply_file_bytes(bytes));
  EXPECT_EQ(back.get_current_profile_index(), -1);
}

TEST_F(Game_Info, DamagedFileOnDiskIsReportedAndKept) {
  std::ofstream("player.nfx", std::ios::binary) << "this is not a player file";
  {
    KVO_Game_Info info("player.nfx");
    EXPECT_NE(info.problem(), "");
    EXPECT_EQ(info.get_profile_count(), 0);
    // Gives the closing save something to write to the same name, which is when the damaged file
    // could be lost.
    info.add_profile("Fresh");
  }  // the shut-down save must not destroy the damaged file
  EXPECT_EQ(slurp("player.nfx.damaged"), "this is not a player file");
  KVO_Game_Info back("player.nfx");
  EXPECT_EQ(back.problem(), "");
  ASSERT_EQ(back.get_profile_count(), 1);
  EXPECT_EQ(back.get_profile()->name, "Fresh");

  // A second damaged file does not replace the first kept one.
  std::ofstream("player.nfx", std::ios::binary) << "again";
  { KVO_Game_Info info("player.nfx"); }
  EXPECT_EQ(slurp("player.nfx.damaged"), "this is not a player file");
  EXPECT_EQ(slurp("player.nfx.damaged1"), "again");
}

TEST_F(Game_Info, TruncatedCompressedFileIsDamaged) {
  {
    KVO_Game_Info info("player.nfx");
    info.add_profile("Ana");
  }
  std::string whole = slurp("player.nfx");
  // Half of the compressed data still begins correctly, so the fault shows only when the stream
  // ends without its final block.
  std::ofstream("player.nfx", std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
  KVO_Game_Info info("player.nfx");
  EXPECT_NE(info.problem(), "");
  EXPECT_EQ(info.get_profile_count(), 0);
}

TEST_F(Game_Info, SavesLeaveNoTemporaryFilesAndWorkBesideAnOpenStream) {
  std::ofstream("other.bin", std::ios::binary) << "x";
  // Kept open during the save: the saver must not disturb the current handle of this shared stream
  // layer.
  int h = compressed_stream::open_read("other.bin");
  ASSERT_GE(h, 0);
  {
    KVO_Game_Info info("player.nfx");
    info.add_profile("Ana");
    EXPECT_TRUE(info.save());
  }
  EXPECT_EQ(compressed_stream::current_handle(), h);  // the open stream was left alone
  compressed_stream::close(h);
  KVO_Game_Info back("player.nfx");
  EXPECT_EQ(back.get_profile_count(), 1);
  back.save();
  std::vector<std::string> names;
  // Lists everything in the folder, so a forgotten temporary file would appear. It is sorted
  // because the order of a directory listing is not fixed.
  for (auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"other.bin", "player.nfx"}));
}

TEST_F(Game_Info, MissingFileIsEmptyWithoutAProblem) {
  KVO_Game_Info info("none.nfx");
  EXPECT_EQ(info.problem(), "");
  EXPECT_EQ(info.get_profile_count(), 0);
  EXPECT_EQ(info.get_current_profile_index(), -1);
  // A folder that does not exist makes the save return false; it is not created.
  EXPECT_FALSE(info.save("no/such/folder/player.nfx"));
}

TEST_F(Game_Info, FailedSaveKeepsTheLastGoodFile) {
  {
    KVO_Game_Info info("player.nfx");
    info.add_profile("Ana");
  }
  std::string before = slurp("player.nfx");
  // A folder of that name cannot be replaced by a file, so the save fails at its target while
  // player.nfx stays as it was.
  fs::create_directory("blocked.nfx");  // a folder where the file should go
  KVO_Game_Info info("player.nfx");
  EXPECT_FALSE(info.save("blocked.nfx"));
  EXPECT_TRUE(fs::is_directory("blocked.nfx"));
  EXPECT_EQ(slurp("player.nfx"), before);
}

// ---- campaigns -------------------------------------------------------------------------

TEST_F(Game_Info, CampaignProgress) {
  KVO_Game_Info info("");
  EXPECT_FALSE(info.select_campaign(0));  // no profile
  info.add_profile("Ana");
  info.set_campaigns(campaigns({{"First", 3}, {"Empty", 0}}));
  EXPECT_FALSE(info.select_campaign(2));
  // A campaign without scenarios can be selected, but it has no current scenario.
  ASSERT_TRUE(info.select_campaign(1));
  EXPECT_EQ(info.get_scenario_index(), -1);
  EXPECT_EQ(info.get_scenario_count(), 0);
  ASSERT_TRUE(info.select_campaign(0));
  EXPECT_EQ(info.get_campaign_index(), 0);
  EXPECT_EQ(info.get_scenario_index(), 0);
  EXPECT_EQ(info.get_scenario_count(), 3);
  EXPECT_EQ(info.open_current_scenario(), 100);
  EXPECT_FALSE(info.set_scenario_position(1, false));  // not available yet
  // true skips the check for availability but not the range check, so index 3 of three scenarios
  // is still refused below.
  EXPECT_TRUE(info.set_scenario_position(2, true));
  EXPECT_EQ(info.get_scenario_index(), 2);
  EXPECT_FALSE(info.set_scenario_position(3, true));
  EXPECT_TRUE(info.set_scenario_position(0, false));

  info.complete_scenario();
  EXPECT_TRUE(info.is_scenario_completed(0));
  EXPECT_FALSE(info.is_scenario_completed(1));
  // A reference, so the checks further down see the later changes without fetching the record
  // again.
  const KVO_Campaign_Progress& r = info.get_profile()->progress[info.get_profile()->current_campaign];
  EXPECT_EQ(r.furthest, 1);
  EXPECT_EQ(r.status, (std::vector<std::uint8_t>{1, 2, 0}));
  EXPECT_EQ(info.get_scenario_index(), 0);  // it was not available when completed
  int current = -9;
  auto names = info.get_scenario_names(&current);
  // The list ends at the furthest scenario reached, so the third is not named.
  EXPECT_EQ(names, (std::vector<std::string>{"First 0", "First 1"}));
  EXPECT_EQ(current, 0);

  ASSERT_TRUE(info.set_scenario_position(1, false));
  info.complete_scenario();
  ASSERT_TRUE(info.set_scenario_position(2, false));
  info.complete_scenario();  // the last one
  EXPECT_EQ(r.furthest, 2);  // stays at count - 1
  EXPECT_EQ(r.status, (std::vector<std::uint8_t>{1, 1, 1}));
  EXPECT_FALSE(info.set_scenario_position(5, false));

  // Selecting again finds the same record, by name in any case.
  info.set_campaigns(campaigns({{"FIRST", 3}}));
  ASSERT_TRUE(info.select_campaign(0));
  // Still the records of "First" and "Empty": the other spelling did not add a third.
  EXPECT_EQ(info.get_profile()->progress.size(), 2u);
  auto cnames = info.get_campaign_names(&current);
  EXPECT_EQ(cnames, (std::vector<std::string>{"FIRST"}));
  EXPECT_EQ(current, 0);
}

TEST_F(Game_Info, CampaignsThatChangedSize) {
  KVO_Game_Info info("");
  info.add_profile("Ana");
  info.set_campaigns(campaigns({{"Grows", 3}, {"Shrinks", 5}, {"Gone", 2}}));
  // Completes the first scenario of every campaign, so a three-scenario record becomes 1, 2, 0.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(info.select_campaign(i));
    info.set_scenario_position(0, false);
    info.complete_scenario();
  }
  ASSERT_TRUE(info.select_campaign(1));
  // "Shrinks" is taken through four of its five scenarios, beyond the two it has later.
  for (int s = 1; s < 4; ++s) {
    info.set_scenario_position(s, false);
    info.complete_scenario();
  }
  KVO_Game_Info back("");
  ASSERT_TRUE(back.apply_file_bytes(info.to_file_bytes()));
  // Attaching the list is what fits the loaded records to the campaigns' present sizes, matched by
  // name.
  back.set_campaigns(campaigns({{"Grows", 5}, {"Shrinks", 2}}));
  const auto& prog = back.get_profile()->progress;
  ASSERT_EQ(prog.size(), 3u);
  EXPECT_EQ(prog[0].status, (std::vector<std::uint8_t>{1, 2, 0, 0, 0}));  // two new, unavailable
  EXPECT_EQ(prog[0].scenario_count, 5);
  // Cut to two scenarios, so the furthest index is lowered to 1 and the current one must also lie
  // within range.
  EXPECT_EQ(prog[1].status, (std::vector<std::uint8_t>{1, 1}));
  EXPECT_EQ(prog[1].furthest, 1);
  EXPECT_LE(prog[1].current_scenario, 1);
  EXPECT_EQ(prog[2].campaign, -1);  // missing: data kept, no campaign
  EXPECT_EQ(prog[2].status.size(), 2u);
}

// ---- settings --------------------------------------------------------------------------

TEST_F(Game_Info, SettingsNeedAProfile) {
  KVO_Game_Info info("");
  KVO_SP_Options sp;
  sp.number_of_players = 8;
  EXPECT_FALSE(info.apply_game_options(sp));
  // Unlike the multiplayer call below, this one leaves the caller's options as they were.
  EXPECT_EQ(sp.number_of_players, 8);
  KVO_MP_Options mp;
  mp.difficulty = 0;
  mp.record.map_type = 99;
  EXPECT_FALSE(info.apply_multiplayer_options(mp));
  EXPECT_EQ(mp.difficulty, 3);  // the settings of a new profile instead
  EXPECT_EQ(mp.record.map_type, 13);
  KVO_Personal_Settings ps;
  EXPECT_FALSE(info.apply_settings(ps));
  int d = 7;
  EXPECT_FALSE(info.restore_difficulty(d));
  EXPECT_EQ(d, 7);
  EXPECT_EQ(info.get_difficulty_chosen(), 0);
  EXPECT_EQ(info.get_last_campaign_number(), 0);

  info.add_profile("Ana");
  // sp still has the 8 players set before the profile existed, and both values have to come back.
  sp.record.map_size = 4;
  info.store_game_options(sp);
  KVO_SP_Options out;
  ASSERT_TRUE(info.apply_game_options(out));
  EXPECT_EQ(out.number_of_players, 8);
  EXPECT_EQ(out.record.map_size, 4);
  info.set_last_campaign_number(2);
  EXPECT_EQ(info.get_last_campaign_number(), 2);
}

TEST(Player_Files, ReadRefusesWhatIsNotRawDeflate) {
  testing_support::Temp_Dir dir;
  // A full path, so this test needs neither the fixture nor a change of directory.
  std::string path = (dir.path() / "x.bin").string();
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(read_player_file(path, bytes), Player_File_Read::missing);
  const std::uint8_t data[] = {1, 2, 3};
  ASSERT_TRUE(write_player_file(path, data));
  ASSERT_EQ(read_player_file(path, bytes), Player_File_Read::ok);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
  // Valid data that inflates to nothing is ok, not damaged; only the result tells it from a
  // missing file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string("\x03\x00", 2);
  ASSERT_EQ(read_player_file(path, bytes), Player_File_Read::ok);  // the empty final block
  EXPECT_TRUE(bytes.empty());
  // The low three bits are all ones: a final block of type 3, which deflate does not define.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "\xff\xff\xff";
  std::string why;
  EXPECT_EQ(read_player_file(path, bytes, &why), Player_File_Read::damaged);
  EXPECT_FALSE(why.empty());
}

}  // namespace
