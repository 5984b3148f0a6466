// Hotkey tables: entries and flags, key texts, look-ups, the game's defaults, and the
// per-profile hotkey file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/core/field_bytes.h"
#include "app/core/kvo_game_info.h"
#include "app/core/kvo_hotkey_table.h"
#include "app/core/player_files.h"
#include "app/core/vorsk_hotkey_table.h"
#include "platform/input.h"
#include "testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class Hotkeys : public ::testing::Test {
 protected:
  // The tables use bare names such as player2.hki, so the working directory is moved into the
  // temporary folder to keep those files there.
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // Leaves the folder before dir_ is destroyed, since TearDown runs ahead of the member
  // destructors.
  void TearDown() override { fs::current_path(old_); }

  KVO_Hotkey_Table::Text_Source texts() {
    // The lambda holds this and reads texts_ at call time, so a text added after a table was built
    // is still found. An unknown id gives an empty string. A table must not use the source after
    // the fixture is gone.
    return [this](int id) {
      auto it = texts_.find(id);
      return it == texts_.end() ? std::string() : it->second;
    };
  }

  testing_support::Temp_Dir dir_;
  fs::path old_;
  std::map<int, std::string> texts_;
};

TEST_F(Hotkeys, FlagsWordAndModifierMatching) {
  KVO_Hotkey_Table t("", nullptr, texts());
  // Asking for group 2 also creates groups 0 and 1, which stay empty; that is why the count is 3.
  ASSERT_TRUE(t.ensure_group(2, 4));
  EXPECT_EQ(t.get_group_count(), 3);
  EXPECT_EQ(t.get_entry_count(0), 0);
  EXPECT_EQ(t.get_entry_count(2), 4);
  EXPECT_EQ(t.get_entry_count(3), 0);
  EXPECT_FALSE(t.ensure_group(-1, 1));
  EXPECT_FALSE(t.ensure_entries(5, 1));

  // 65 is 0x41 in the low byte, and the first and third flags together add 0x50000000.
  t.set_key(2, 1, 65, true, false, true);
  // Each variable starts as the opposite of what is expected, so get_key has to write all three.
  bool c = false, a = true, s = false;
  EXPECT_EQ(t.get_key(2, 1, &c, &a, &s), 0x50000041u);
  EXPECT_TRUE(c);
  EXPECT_FALSE(a);
  EXPECT_TRUE(s);
  EXPECT_EQ(t.get_key(2, 9), 0u);
  EXPECT_EQ(t.get_key(7, 0), 0u);
  // Entries 1 and 2 now share a key and differ in one flag, so the search has to compare flags as
  // well as the key.
  t.set_key(2, 2, 65, true, false, false);
  EXPECT_EQ(t.find_key(2, 65, true, false, true), 1);
  EXPECT_EQ(t.find_key(2, 65, true, false, false), 2);  // the Shift flag differs
  EXPECT_EQ(t.find_key(2, 65, false, false, false), -1);
  EXPECT_EQ(t.find_key(9, 65, true, false, true), -1);
  EXPECT_EQ(t.get_entry_text_id(2, 3), -1);  // new entries have no text
}

TEST_F(Hotkeys, KeyTextsDecideTheKey) {
  // "72" is read as the number 72. "Q" does not start with a digit, so its character code 81 is
  // used. In "7x" the number ends at the x, which leaves 7.
  texts_ = {{1, "72"}, {2, "Q"}, {3, ""}, {4, "7x"}};
  KVO_Hotkey_Table t("", nullptr, texts());
  t.ensure_group(0, 4);
  // The last argument is the text id. Key 10 is the fallback when that text is empty.
  t.set_key(0, 0, 10, false, false, false, 1);
  t.set_key(0, 1, 10, false, false, false, 2);
  t.set_key(0, 2, 10, false, false, false, 3);
  t.set_key(0, 3, 10, false, false, false, 4);
  EXPECT_EQ(t.get_key(0, 0), 72u);
  EXPECT_EQ(t.get_key(0, 1), 81u);
  EXPECT_EQ(t.get_key(0, 2), 10u);  // an empty text keeps the given key
  EXPECT_EQ(t.get_key(0, 3), 7u);
  t.set_key(0, 9, 10, false, false, false, 1);  // out of range: nothing
}

TEST_F(Hotkeys, GroupNamesAndEntryTexts) {
  texts_ = {{500, "Units"}, {600, std::string(300, 'd')}};
  KVO_Hotkey_Table t("", nullptr, texts());
  // The first call fixes two names. The later call with 5 is ignored, so index 2 is refused below.
  t.set_group_count_names(2);
  t.set_group_count_names(5);  // only once
  EXPECT_TRUE(t.set_group_name(1, 500));
  EXPECT_FALSE(t.set_group_name(2, 500));
  std::string out = "x";
  EXPECT_TRUE(t.get_group_name(1, out));
  EXPECT_EQ(out, "Units");
  // Id -1 is accepted and means no name. As out still holds "Units" here, the empty string
  // expected next shows that a failed look-up clears it.
  EXPECT_TRUE(t.set_group_name(0, -1));
  EXPECT_FALSE(t.get_group_name(0, out));
  EXPECT_EQ(out, "");
  t.ensure_group(0, 1);
  t.set_entry_text(0, 0, 600);
  EXPECT_TRUE(t.get_entry_text(0, 0, out));
  EXPECT_EQ(out.size(), 255u);  // a 256-character buffer
  t.set_entry_text(0, 0, -1);
  EXPECT_FALSE(t.get_entry_text(0, 0, out));
}

TEST_F(Hotkeys, NoProfileNoFile) {
  // The information object exists but has no profile, so there is no number to build a file name
  // from. The second table has no information object at all.
  KVO_Game_Info info("");
  KVO_Hotkey_Table t("", &info, texts());
  EXPECT_FALSE(t.load());
  EXPECT_FALSE(t.save());
  KVO_Hotkey_Table none("", nullptr, texts());
  EXPECT_FALSE(none.save());
}

TEST_F(Hotkeys, FileRoundTripCarriesTextIds) {
  KVO_Game_Info info("");
  info.add_profile("Ana");
  // A newly added profile becomes the current one, so the base name is "player" followed by 2.
  info.add_profile("Bo");  // number 2
  KVO_Hotkey_Table t("", &info, texts());
  EXPECT_EQ(t.base_name(), "player2");
  t.ensure_group(0, 2);
  t.ensure_group(1, 3);
  t.set_key(0, 0, 'A', true, true, false);
  t.set_entry_text(0, 0, 19000);
  t.set_key(1, 2, platform::VK_F4, false, false, true);
  ASSERT_TRUE(t.save());
  EXPECT_TRUE(fs::exists("player2.hki"));

  // No load call is needed: the constructor reads the profile's file, and the groups and entries
  // come from its counts.
  KVO_Hotkey_Table back("", &info, texts());
  EXPECT_EQ(back.get_group_count(), 2);
  EXPECT_EQ(back.get_key(0, 0), 'A' | HOTKEY_CTRL | HOTKEY_ALT);
  EXPECT_EQ(back.get_entry_text_id(0, 0), 19000);
  EXPECT_EQ(back.get_entry_text_id(0, 1), -1);  // -1 reads back as -1
  EXPECT_EQ(back.get_key(1, 2), static_cast<std::uint32_t>(platform::VK_F4) | HOTKEY_SHIFT);
  // Compares whole files, which also covers the entries not checked one by one.
  EXPECT_EQ(back.to_file_bytes(), t.to_file_bytes());
}

TEST_F(Hotkeys, FileBytesLayout) {
  KVO_Hotkey_Table t("", nullptr, texts());
  t.ensure_group(0, 1);
  t.set_key(0, 0, 0x41, true, false, true);
  t.set_entry_text(0, 0, 0x01020304);
  // An entry takes 12 bytes: the key without flags, the text id low byte first (4, 3, 2, 1), then
  // one byte per flag (1, 0, 1) and a fourth byte of 0.
  std::vector<std::uint8_t> want = {0x00, 0x00, 0x80, 0x3F,  // 1.0f
                                    1, 0, 0, 0,              // one group
                                    1, 0, 0, 0,              // one entry
                                    0x41, 0, 0, 0, 4, 3, 2, 1, 1, 0, 1, 0};
  EXPECT_EQ(t.to_file_bytes(), want);
}

TEST_F(Hotkeys, LargerFilesGrowAndSmallerOnesOverrideWhatTheyHold) {
  KVO_Hotkey_Table t("", nullptr, texts());
  t.ensure_group(0, 3);
  t.set_key(0, 0, 'X', false, false, false);
  t.set_key(0, 2, 'Z', false, false, false);
  Field_Writer w;
  w.f32(7.5f);  // the version is ignored
  w.i32(2);
  w.i32(1);  // group 0: one entry
  w.i32('Q');
  w.i32(5);
  // One 32-bit zero covers the three flag bytes and the byte after them.
  w.u32(0);
  w.i32(4);  // group 1: four entries
  for (int i = 0; i < 4; ++i) {
    w.i32('0' + i);
    w.i32(-1);
    w.u32(0);
  }
  ASSERT_TRUE(t.apply_file_bytes(w.bytes()));
  EXPECT_EQ(t.get_key(0, 0), 'Q');
  EXPECT_EQ(t.get_key(0, 2), 'Z');  // not in the file: kept
  // The file brings one entry for this group, but the table is not shrunk to match.
  EXPECT_EQ(t.get_entry_count(0), 3);
  EXPECT_EQ(t.get_entry_count(1), 4);
  EXPECT_EQ(t.get_key(1, 3), '3');
}

TEST_F(Hotkeys, DamagedFilesChangeNothing) {
  KVO_Hotkey_Table good("", nullptr, texts());
  good.ensure_group(0, 2);
  good.set_key(0, 1, 'K', false, false, false);
  std::vector<std::uint8_t> whole = good.to_file_bytes();

  // Builds 12 bytes, a version and two counts, with no entries behind them.
  auto with_count = [](std::int32_t groups, std::int32_t entries) {
    Field_Writer w;
    w.f32(1.0f);
    w.i32(groups);
    w.i32(entries);
    return w.bytes();
  };
  // The second file ends inside the group count, which takes bytes 4 to 7. The third lacks only
  // its last byte, so it is refused after nearly all of it could be read. The last two claim far
  // more than their 12 bytes can hold.
  std::vector<std::vector<std::uint8_t>> damaged = {
      {},
      std::vector<std::uint8_t>(whole.begin(), whole.begin() + 7),
      std::vector<std::uint8_t>(whole.begin(), whole.end() - 1),
      with_count(-1, 0),
      with_count(1, -5),
      with_count(0x7FFFFFFF, 0),
      with_count(1, 0x10000000),
  };
  for (const auto& bytes : damaged) {
    // A new table with one known key each round, so that a partly applied file would show in the
    // counts or the key.
    KVO_Hotkey_Table t("", nullptr, texts());
    t.ensure_group(0, 1);
    t.set_key(0, 0, 'M', false, false, false);
    std::string why;
    EXPECT_FALSE(t.apply_file_bytes(bytes, &why)) << bytes.size();
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(t.get_group_count(), 1);
    EXPECT_EQ(t.get_entry_count(0), 1);
    EXPECT_EQ(t.get_key(0, 0), 'M');
  }
}

TEST_F(Hotkeys, DamagedFileOnDiskIsReportedAndKept) {
  KVO_Game_Info info("");
  info.add_profile("Ana");
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // table reads them.
  std::ofstream("player1.hki", std::ios::binary) << "not compressed hotkeys";
  VORSK_Hotkey_Table t("", &info, texts());
  EXPECT_FALSE(t.problem().empty());
  EXPECT_EQ(t.get_key(0, 0), 'B');  // the defaults stand
  std::ifstream in("player1.hki", std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "not compressed hotkeys");
}

TEST_F(Hotkeys, GameDefaults) {
  VORSK_Hotkey_Table t("", nullptr, texts());
  const int counts[17] = {16, 73, 16, 15, 7, 7, 5, 6, 3, 4, 4, 3, 3, 1, 12, 3, 1};
  const int names[17] = {20000, 20001, 20002, 20003, 20016, 20017, 20004, 20007, 20008,
                         20009, 20010, 20011, 20012, 20013, 20014, 20015, 20005};
  // Set after the table was built: group names are looked up when asked for, not copied at
  // construction.
  texts_[20016] = "group four";
  ASSERT_EQ(t.get_group_count(), 17);
  for (int g = 0; g < 17; ++g) EXPECT_EQ(t.get_entry_count(g), counts[g]) << g;
  std::string name;
  EXPECT_TRUE(t.get_group_name(4, name));
  EXPECT_EQ(name, "group four");
  (void)names;

  using namespace platform;
  // word is the key combined with its flags, 0 for no key; text is the text id, -1 for none. The
  // two are independent: group 1 entry 47 has a text but no key.
  struct Case {
    int group, entry;
    std::uint32_t word;
    int text;
  } cases[] = {
      {0, 0, 'B', 19214},
      {0, 3, 0, -1},
      {0, 12, VK_DELETE, 19000},
      {1, 20, VK_RETURN, 19001},
      {1, 24, 251, 19023},
      {1, 26, 253, 19024},
      {1, 29, 252, 19026},
      {1, 30, 'S' | HOTKEY_CTRL, 19027},
      {1, 44, 0, -1},
      {1, 47, 0, 19068},
      {1, 48, 'F' | HOTKEY_ALT, 19289},
      {1, 67, VK_OEM_2, 19022},
      {1, 72, 'B' | HOTKEY_CTRL, 19281},
      {2, 3, VK_DOWN, 19009},
      {2, 4, 0, -1},
      {3, 14, 'X', 19063},
      {6, 2, 'W', 19324},
      {12, 1, 0, 19050},
      {14, 0, 0, -1},
      {14, 11, 'O', 19318},
      {16, 0, 'F', 19069},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.get_key(c.group, c.entry), c.word) << c.group << "." << c.entry;
    EXPECT_EQ(t.get_entry_text_id(c.group, c.entry), c.text) << c.group << "." << c.entry;
  }
}

TEST_F(Hotkeys, GameKeyTextsOverrideDefaults) {
  // Must be filled before the table is built, because its constructor sets the default keys. A
  // letter and a number are both tried; entry 0.1 has no text here and keeps 'V'.
  texts_ = {{4151, "K"}, {16313, "90"}};
  VORSK_Hotkey_Table t("", nullptr, texts());
  EXPECT_EQ(t.get_key(0, 0), 'K');
  EXPECT_EQ(t.get_key(3, 0), 90u);
  EXPECT_EQ(t.get_key(0, 1), 'V');
}

TEST_F(Hotkeys, CommandLookUps) {
  VORSK_Hotkey_Table t("", nullptr, texts());
  using namespace platform;
  // kind picks the look-up function in the loop below. A word of 0 means that the value has no
  // key.
  struct Case {
    int kind;  // 0 build, 1 production, 2 command
    int value;
    std::uint32_t word;
  } cases[] = {
      {0, 16301, 'W'}, {0, 16378, 'D'}, {0, 16351, 'F'}, {0, 16300, 0},
      {1, 16001, 'A'}, {1, 16040, 'D'}, {1, 16042, 'D'}, {1, 16043, 'D'}, {1, 16036, 0},
      {1, 16620, 0},   {1, 16632, 0},   {1, 16852, 0},   {1, 16853, 'A'}, {1, 16892, 'F'},
      {2, 13, 'T' | HOTKEY_ALT},  {2, 172, 'L'},   {2, 78, 'L'},    {2, 10, 0},      {2, 173, 'F'},
      {2, 30, 0},      {2, 24, VK_F4},
  };
  for (const Case& c : cases) {
    std::uint32_t got = c.kind == 0   ? t.get_build_key(c.value)
                        : c.kind == 1 ? t.get_production_key(c.value)
                                      : t.get_command_key(c.value);
    EXPECT_EQ(got, c.word) << c.kind << " " << c.value;
  }
}

TEST_F(Hotkeys, FindKeySearchOrder) {
  VORSK_Hotkey_Table t("", nullptr, texts());
  // 'Q' now sits in both groups 1 and 3. Starting from group 1 the answer is still group 3, so
  // group 3 is searched ahead of group 1 even when group 1 is asked for.
  t.set_key(1, 0, 'Q', false, false, false);  // also group 3 entry 0
  // group goes in as the place to start and comes back as the group where the key was found.
  int group = 1;
  EXPECT_EQ(t.find_key(group, 'Q', false, false, false), 0);
  EXPECT_EQ(group, 3);
  group = 5;
  EXPECT_EQ(t.find_key(group, 'Q', false, false, false), 5);  // its own group first
  EXPECT_EQ(group, 5);
  // Group 6 has no 'H', so the search goes on to the shared groups and finds group 1 entry 28.
  group = 6;
  EXPECT_EQ(t.find_key(group, 'H', false, false, false), 28);
  EXPECT_EQ(group, 1);
  group = 6;
  EXPECT_EQ(t.find_key(group, platform::VK_LEFT, false, false, false), 0);
  EXPECT_EQ(group, 2);
  group = 0;
  // By default this entry is 'S' with HOTKEY_CTRL, and here it answers to the second flag. With
  // the first flag set instead, the search below finds nothing.
  EXPECT_EQ(t.find_key(group, 'S' | 0x100, false, true, false), 30);  // low 8 bits only
  EXPECT_EQ(group, 1);
  group = 0;
  EXPECT_EQ(t.find_key(group, 'S', true, false, false), -1);
}

TEST_F(Hotkeys, SavedFileWinsOverDefaultsAndRestoreDefaults) {
  KVO_Game_Info info("");
  info.add_profile("Ana");
  {
    VORSK_Hotkey_Table t("", &info, texts());
    // Two kinds of entry are changed: 0.0 has a default key to go back to, 14.0 has none.
    t.set_key(0, 0, 'Z', false, false, false);
    t.set_key(14, 0, 'P', false, false, false);
    ASSERT_TRUE(t.save());
  }
  // Defaults are set first and the saved file is laid over them, so 'Z' replaces the default 'B'.
  VORSK_Hotkey_Table t("", &info, texts());
  EXPECT_EQ(t.get_key(0, 0), 'Z');
  EXPECT_EQ(t.get_key(14, 0), 'P');
  EXPECT_EQ(t.get_key(0, 1), 'V');
  t.set_default_key(0, 0);
  EXPECT_EQ(t.get_key(0, 0), 'B');
  t.set_default_key(14, 0);  // no default: unchanged
  EXPECT_EQ(t.get_key(14, 0), 'P');
  // set_defaults is tried on an entry that was changed after loading.
  t.set_key(3, 3, 'Y', false, false, false);
  t.set_defaults();
  EXPECT_EQ(t.get_key(3, 3), 'Z');
}

}  // namespace
