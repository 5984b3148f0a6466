// Multiplayer saved games: the header's layout field by field (read with a plain offset
// table, not with the code under test), the list and its temporary names, the look-ups by
// game, refused versions and the restore mapping.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "comm/kvo_mp_saved_games.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Builds the value from single bytes, lowest first, so the result doesn't depend on the machine's
// byte order. The widening to unsigned comes before the shift, because a top byte of 0x80 or more
// would otherwise be shifted into the sign bit of an int. There is no bounds check: i + 4 must not
// pass the end of b.
int32_t at32(const Bytes& b, size_t i) {
  return int32_t(uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 3]) << 24);
}
// Stops at the first NUL and knows nothing of the field's width, so use it only where a NUL is
// sure to come before the buffer ends.
std::string text_at(const Bytes& b, size_t i) { return std::string(reinterpret_cast<const char*>(b.data() + i)); }

// Headers made with the same id carry equal GUIDs and so count as saves of one game; local is the
// slot of the player whose machine wrote the save.
MP_Save_Header game(uint8_t id, int32_t local) {
  MP_Save_Header h;
  h.guid.fill(0);
  h.guid[0] = id;
  h.local_player = local;
  h.valid = 1;
  return h;
}

class MP_Saves : public ::testing::Test {
 protected:
  void SetUp() override { folder = dir.string() + "/"; }
  // A save: the header and a few bytes of world, with its write time set.
  void save(const std::string& name, MP_Save_Header h, int age_seconds) {
    Bytes b = h.bytes();
    b.resize(b.size() + 10, 7);
    // The stream is a temporary, closed at the end of this statement. A stream still open here
    // could flush later and overwrite the write time set on the next line.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
  }
  testing_support::Temp_Dir temp;
  // Refers into temp, so temp has to stay declared before it.
  const fs::path& dir = temp.path();
  std::string folder;
};

TEST(MP_Save_Header, FieldsSitAtTheirOffsets) {
  MP_Save_Header h;
  for (int i = 0; i < 16; ++i) h.guid[size_t(i)] = uint8_t(i + 1);
  h.valid = 1, h.named = 1;
  h.file_name = "mine.mgs";
  h.game_name = "Evening game";
  h.local_name = std::string(300, 'n');   // longer than its field
  h.save_checksum = 41, h.local_player = 3, h.local_game_player = 2, h.random_seed = -9;
  h.chat_recipients[9] = 1;
  // A player's record takes 160 bytes, so slot 2 starts at 1476 + 320; its name lies 16 bytes in,
  // at 1476 + 336, and the three numbers after the name start 148 bytes in.
  h.players[2] = {1, 3, 2, 5, "Computer", 4, 6, 2};
  h.scenario_game = 1;
  h.scenario_name = "Fords";
  // Each setting gets its own value, so a shifted or swapped one shows: the 19 run from 100 at
  // 3580 to 118 at 3652, which ends the header at 3656.
  for (size_t i = 0; i < h.settings.size(); ++i) h.settings[i] = int32_t(100 + i);
  const Bytes b = h.bytes();
  ASSERT_EQ(b.size(), 3656u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[15], 16);
  struct Field {
    size_t at;
    int32_t value;
  } fields[] = {{16, 17},   {20, 1},    {24, 1},    {1420, 41},  {1424, 3},   {1428, 2},   {1432, -9},
                {1436 + 36, 1}, {1476 + 320, 1}, {1476 + 324, 3}, {1476 + 328, 2}, {1476 + 332, 5},
                {1476 + 468, 4}, {1476 + 472, 6}, {1476 + 476, 2}, {3076, 1}, {3580, 100}, {3652, 118}};
  for (const Field& f : fields) EXPECT_EQ(at32(b, f.at), f.value) << f.at;
  EXPECT_EQ(text_at(b, 28), "mine.mgs");
  EXPECT_EQ(text_at(b, 288), "Evening game");
  EXPECT_EQ(text_at(b, 1288).size(), 131u) << "a text keeps inside its field";
  EXPECT_EQ(text_at(b, 1476 + 336), "Computer");
  EXPECT_EQ(text_at(b, 3080), "Fords");

  MP_Save_Header back;
  ASSERT_TRUE(back.parse(b));
  EXPECT_EQ(back.bytes(), b);
  // One byte less than a whole header is refused.
  EXPECT_FALSE(back.parse(std::span(b).first(3655)));

  // A field without its NUL reads up to the field's end, never into the next one.
  Bytes full = b;
  // Overwrites the whole file name field, its NUL included, right up to the game name at 288; 288
  // - 28 gives the 260 characters expected.
  std::fill(full.begin() + 28, full.begin() + 288, 'x');
  ASSERT_TRUE(back.parse(full));
  EXPECT_EQ(back.file_name.size(), 260u);

  back.clear();
  const Bytes cleared = back.bytes();
  EXPECT_EQ(at32(cleared, 16), 17);
  EXPECT_EQ(at32(cleared, 0), 0);
  EXPECT_EQ(at32(cleared, 20), 0);
  EXPECT_EQ(at32(cleared, 1476 + 320), 0);
  EXPECT_EQ(at32(cleared, 1424), 3) << "the rest stays";
}

TEST(MP_Save_Header, GuidTextRunsTheNumbersTogether) {
  MP_Save_Header h;
  // The first four bytes are one little-endian number, 0x80000001 or 2147483649 (unsigned, as the
  // top bit is set), the next two pairs are 258 and 3, and the last eight bytes stand singly. With
  // no padding or separators the text can be compared but not split back into its numbers.
  const uint8_t g[16] = {0x01, 0x00, 0x00, 0x80, 0x02, 0x01, 0x03, 0x00, 0, 1, 2, 3, 4, 5, 6, 255};
  std::copy(std::begin(g), std::end(g), h.guid.begin());
  EXPECT_EQ(h.guid_text(), "214748364925830123456255");
}

TEST_F(MP_Saves, ThirtyTemporarySavesReuseTheOldest) {
  KVO_MP_Saved_Games list(folder);
  EXPECT_EQ(list.make_temp_name(), "tempsave0.msx");
  // All thirty names are now taken, and number 17 is by far the oldest, at 5000 seconds against
  // 100 to 129 for the others.
  for (int n = 0; n < 30; ++n) save("tempsave" + std::to_string(n) + ".msx", game(1, 1), n == 17 ? 5000 : 100 + n);
  EXPECT_EQ(list.make_temp_name(), "tempsave17.msx");
  fs::remove(dir / "tempsave4.msx");
  // A free number is preferred to overwriting a save, however old.
  EXPECT_EQ(list.make_temp_name(), "tempsave4.msx");
}

TEST_F(MP_Saves, ReadingAndFindingHeaders) {
  {
    // Built while the folder is still empty; the save written next doesn't enter this list by
    // itself.
    KVO_MP_Saved_Games empty(folder);
    save("a.mgs", game(1, 1), 10);
    MP_Save_Header h;
    EXPECT_EQ(empty.read_header(h, (dir / "a.mgs").string()), 0) << "an empty list reads nothing";
  }
  save("b.mgs", game(1, 2), 20);
  save("c.msx", game(1, 3), 5);
  save("other.mgs", game(2, 2), 1);
  MP_Save_Header old = game(1, 2);
  old.version = 16;
  save("old.msx", old, 30);
  KVO_MP_Saved_Games list(folder);
  // The version 16 file is listed and counted too; it is refused only when its header is read.
  ASSERT_EQ(list.count(), 5);
  EXPECT_EQ(list.get_file_name(0), "old.msx") << "oldest first";
  EXPECT_EQ(list.get_file_name(4), "other.mgs");
  EXPECT_EQ(list.get_file_name(5), "");
  MP_Save_Header h;
  EXPECT_EQ(list.read_header(h, "old.msx"), 0) << "version 16 is refused";
  EXPECT_EQ(list.read_header(h, "c.msx"), 1);
  EXPECT_EQ(h.local_player, 3);
  // Same game: the own player's file wins, else the last match in list order.
  struct Case {
    int32_t player;
    // Player 7 has no save of this game, so the last match, c.msx, is found; other.mgs is newer
    // but belongs to game 2.
    std::string found;
  } cases[] = {{2, "b.mgs"}, {1, "a.mgs"}, {3, "c.msx"}, {7, "c.msx"}};
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(list.find_by_header(game(1, 0), c.player, name), 1);
    EXPECT_EQ(name, c.found) << c.player;
    // Cleared so that the second look-up can't pass on the name left by the first.
    name.clear();
    EXPECT_EQ(list.find_by_guid_text(game(1, 0).guid_text(), c.player, name), 1);
    EXPECT_EQ(name, c.found) << c.player;
  }
  std::string name;
  EXPECT_EQ(list.find_by_header(game(9, 0), 1, name), 0);
}

// A joiner of a restored game looks its save up by the game and the host's save number: the
// very save the host restores wins, whatever its age; else the newest save of the game.
TEST_F(MP_Saves, TheSaveToRestoreIsTheOneWithTheHostsSaveNumber) {
  auto saved = [](uint8_t id, int32_t number, int32_t named) {
    MP_Save_Header h = game(id, 2);
    h.save_checksum = number;
    h.named = named;
    return h;
  };
  save("first.msx", saved(1, 1, 1), 300);
  save("second.msx", saved(1, 2, 1), 200);
  save("tempsave0.msx", saved(1, 3, 0), 150);  // a temporary save numbers nothing
  save("third.msx", saved(1, 3, 1), 100);
  // The newest file of all, and it carries number 2 as well; only its GUID keeps it from being
  // found.
  save("other.msx", saved(2, 2, 1), 10);
  KVO_MP_Saved_Games list(folder);
  const std::string text = game(1, 0).guid_text();
  struct Case {
    int32_t number;
    // No save has number 4 or 0, so both fall back to the newest save of the game.
    const char* found;
  } cases[] = {{1, "first.msx"}, {2, "second.msx"}, {3, "third.msx"}, {4, "third.msx"}, {0, "third.msx"}};
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(list.find_save_to_restore(text, c.number, name), 1) << c.number;
    EXPECT_EQ(name, c.found) << c.number;
  }
  std::string name;
  EXPECT_EQ(list.find_save_to_restore(game(9, 0).guid_text(), 1, name), 0) << "no save of that game";
  EXPECT_EQ(name, "");
}

TEST_F(MP_Saves, WriteHeaderNamesItsFileAndNamedSavesClearTheTemporaryOnes) {
  save("x.mgs", game(5, 1), 100);
  KVO_MP_Saved_Games list(folder);
  MP_Save_Header h = game(1, 1);
  ASSERT_EQ(list.write_header(h), 1);
  // The chosen name is written back into the caller's header, which is how the next write finds
  // the same file instead of taking tempsave1.msx.
  EXPECT_EQ(h.file_name, "tempsave0.msx");
  // Unnamed again: the same file.
  ASSERT_EQ(list.write_header(h), 1);
  EXPECT_EQ(h.file_name, "tempsave0.msx");
  EXPECT_EQ(list.count(), 2);
  h.named = 1;
  h.file_name = "kept.mgs";
  ASSERT_EQ(list.write_header(h), 1);
  // Goes by the game in h: tempsave0.msx was written with the same GUID, while kept.mgs is of that
  // game too but named, so it stays.
  list.delete_temp_saves(h);
  EXPECT_FALSE(fs::exists(dir / "tempsave0.msx"));
  EXPECT_TRUE(fs::exists(dir / "kept.mgs"));
  EXPECT_TRUE(fs::exists(dir / "x.mgs")) << "another game's save stays";
  // A header's file name is a plain name inside the folder, never a path.
  h.file_name = "../escape.mgs";
  // named is still 1 here, so the header's own file name is used and refused, not replaced by a
  // temporary one.
  EXPECT_EQ(list.write_header(h), 0);
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.mgs"));
  EXPECT_FALSE(list.delete_file("../x.mgs"));
  // Succeeds only because the refused call before it didn't cut the path down to x.mgs and delete
  // that.
  EXPECT_TRUE(list.delete_file("x.mgs"));
  EXPECT_FALSE(fs::exists(dir / "x.mgs"));
}

TEST(MP_Restore, SlotOneAndTheHostsSavedPositionSwap) {
  MP_Save_Header h;
  // Only slot 3 is marked used, which the last row relies on: with the host's position 2 a swap
  // would turn 2 into 1, but 2 stays 2. With position 3, slots 1 and 3 trade places and 2 and 4
  // stay.
  h.players[3].used = 1;
  struct Case {
    int32_t s;
    int n, mapped;
  } cases[] = {{3, 1, 3}, {3, 3, 1}, {3, 2, 2}, {3, 4, 4}, {1, 1, 1}, {1, 3, 3}, {2, 2, 2}};
  for (const Case& c : cases) EXPECT_EQ(map_restore_player(h, c.s, c.n), c.mapped) << c.s << " " << c.n;
}

}  // namespace
