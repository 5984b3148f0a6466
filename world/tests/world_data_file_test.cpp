// The world data file: the default world compiled from its text sources, read by zlib and by
// an independent Python reader, loaded and written again; the tag, the restriction and
// civilisation edge cases, the game layer's reset of its members, and compiles that fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/compressed_stream.h"
#include "platform/files.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "world/kvo_civilization.h"
#include "world/kvo_effects.h"
#include "scenario/random_map/kvo_random_map.h"
#include "world/kvo_map.h"
#include "world/tests/world_test_support.h"
#include "world/vorsk_world.h"
#include "world/world_text_report.h"

namespace {

namespace fs = std::filesystem;
using world_test::file_bytes;

std::vector<std::uint8_t> inflate_raw(const std::vector<std::uint8_t>& in) {
  return testing_support::zlib_inflate_raw(in.data(), in.size());
}
using testing_support::zlib_deflate_raw;

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& b) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                  std::streamsize(b.size()));
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the default world's sources in a folder of the test's own, which is the current
// folder while a compile runs (the list names its files relative to it).
class World_File : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& e : fs::directory_iterator(fs::path(SKARN_SOURCE_DIR) / "data-src" / "world"))
      fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::overwrite_existing);
    previous = platform::current_directory();
    ASSERT_TRUE(platform::set_current_directory(dir.str()));
    target = dir.str() + "/kelvor.dat";
  }
  void TearDown() override { platform::set_current_directory(previous); }

  int compile(World_Text_Report& report) {
    VORSK_World w;
    w.text_report = &report;
    return w.convert_text_data(target.c_str(), "vk_wrld.txt");
  }
  void compile_ok() {
    World_Text_Report report;
    ASSERT_TRUE(compile(report)) << (report.errors.empty() ? "no message" : report.errors[0]);
    ASSERT_TRUE(report.ok());
  }
  void edit(const std::string& file, const std::string& from, const std::string& to) {
    std::string t = read_text(file);
    auto at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
    world_test::write_text(dir.str() + "/" + file, t);
  }

  testing_support::Temp_Dir dir;
  std::string previous, target;
};

TEST_F(World_File, DefaultWorldReadsIndependently) {
  compile_ok();
  auto data = inflate_raw(file_bytes(target));
  ASSERT_GE(data.size(), 8u);
  EXPECT_EQ(std::string(data.begin(), data.begin() + 8), std::string("VER 5.9\0", 8));
  // The independent reader walks the fourteen fields to the stream's end.
  std::string out = dir.str() + "/reader.txt";
  std::string cmd = "python3 " + std::string(SKARN_SOURCE_DIR) + "/world/tests/world_data_reader.py " + target +
                    " > " + out + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_text(out);
  std::string line = read_text(out);
  for (const char* part : {"civilisations 3 ", "restrictions 4/55 ", "colours 8 ", "tile [96, 48, 24, 48, 24] ",
                           "civ_table 3/3 ", "researches 6 ", "tuning [25, 3, 6, 300, 600, 3, 6] ", "tree [4, 8, 7, 4] ",
                           "random_maps 3 "})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
}

TEST_F(World_File, MapRecordIsFixedAndLoadSaveKeepsBytes) {
  compile_ok();
  // The terrain shapes are art of the game folder; here every one loads (as none), so that
  // no entry loses its loaded flag and the bytes can be compared.
  Terrain_Shape_Loader saved = terrain_shape_loader();
  terrain_shape_loader() = [](const std::string&, int32_t, KVO_Shape*& shape) {
    shape = nullptr;
    return true;
  };
  VORSK_World w;
  bool loaded = w.load_data_file(target.c_str(), nullptr, nullptr);
  terrain_shape_loader() = saved;
  ASSERT_TRUE(loaded);
  ASSERT_EQ(w.civilizations.size(), 3u);
  ASSERT_TRUE(w.civilizations[1] && w.civilizations[1]->kind == 1);
  ASSERT_TRUE(w.research && w.research->count() == 6);
  EXPECT_EQ(w.map->tile_width, 96);
  EXPECT_EQ(w.map->tile_height, 48);
  EXPECT_EQ(w.map->elevation_step, 24);
  std::string again = dir.str() + "/again.dat";
  ASSERT_EQ(w.save_data_file_named(again.c_str()), 1);
  auto a = inflate_raw(file_bytes(target)), b = inflate_raw(file_bytes(again));
  ASSERT_EQ(a.size(), b.size());
  size_t first = 0;
  while (first < a.size() && a[first] == b[first]) ++first;
  EXPECT_EQ(first, a.size()) << "the first difference is at byte " << first;
  // The map record: 49,640 bytes between the sprites and the random map controller, whose
  // record is its count, its table word (written as 0) and the definitions' bytes.
  std::vector<std::uint8_t> map_bytes;
  {
    KVO_Memory_Writer m;
    w.map->write_data(m, w.sounds);
    w.map->write_random_map_controller(m);
    map_bytes = m.bytes;
  }
  ASSERT_NE(w.map->random_map, nullptr);
  KVO_Memory_Writer controller;
  w.map->random_map->write(controller);
  ASSERT_EQ(map_bytes.size(), 49640u + controller.bytes.size());
  EXPECT_EQ(w.map->random_map->definitions.size(), 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(map_bytes.begin() + 49640, map_bytes.begin() + 49648),
            (std::vector<std::uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(World_File, TagRefusedInAnyOfItsFirstSevenCharacters) {
  compile_ok();
  auto data = inflate_raw(file_bytes(target));
  for (int i = 0; i < 7; ++i) {
    auto bad = data;
    bad[size_t(i)] ^= 0x20;
    std::string path = dir.str() + "/bad" + std::to_string(i) + ".dat";
    write_bytes(path, zlib_deflate_raw(bad));
    VORSK_World w;
    EXPECT_FALSE(w.load_data_file(path.c_str(), nullptr, nullptr)) << i;
    EXPECT_TRUE(w.civilizations.empty()) << "nothing read after the tag";
  }
  write_bytes(dir.str() + "/good.dat", zlib_deflate_raw(data));
  VORSK_World w;
  EXPECT_TRUE(w.load_data_file((dir.str() + "/good.dat").c_str(), nullptr, nullptr)) << "zlib's own stream reads";
  EXPECT_FALSE(w.load_data_file((dir.str() + "/none.dat").c_str(), nullptr, nullptr));
}

// A compile reads only text: a failed read of a saved record earlier in the program (the
// stream's failure flag left set) does not fail it, and a map that cannot be made says so.
TEST_F(World_File, ACompileDoesNotDependOnAnEarlierFailedRead) {
  stream_read_failed = 1;
  compile_ok();
  stream_read_failed = 1;
  VORSK_World w;
  EXPECT_TRUE(w.load_data_file(target.c_str(), nullptr, nullptr)) << "a load starts its own read";
  for (const char* source : {"vk_bord.txt", "vk_terr.txt"}) {
    SCOPED_TRACE(source);
    const std::string kept = read_text(dir.str() + "/" + source);
    fs::remove(dir.path() / source);
    World_Text_Report report;
    EXPECT_FALSE(compile(report));
    EXPECT_FALSE(report.errors.empty()) << "a failed compile names what failed";
    world_test::write_text(dir.str() + "/" + source, kept);
  }
}

TEST_F(World_File, NoRestrictionsAndAMissingCivilisationRoundTrip) {
  compile_ok();
  VORSK_World w;
  ASSERT_TRUE(w.load_data_file(target.c_str(), nullptr, nullptr));
  w.restriction_count = 0;
  w.civilizations[1].reset();  // stored as the single byte 255
  std::string a = dir.str() + "/a.dat", b = dir.str() + "/b.dat";
  ASSERT_EQ(w.save_data_file_named(a.c_str()), 1);
  auto bytes = inflate_raw(file_bytes(a));
  // Tag 8, civilisation count 2, four values 16, then the restrictions' two shorts alone and
  // at once the colour table count.
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(bytes[26] | bytes[27] << 8, 0);
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 55);
  EXPECT_EQ(bytes[30] | bytes[31] << 8, 8) << "the colour table count follows the two shorts";
  VORSK_World r;
  ASSERT_TRUE(r.load_data_file(a.c_str(), nullptr, nullptr));
  ASSERT_EQ(r.civilizations.size(), 3u);
  EXPECT_FALSE(r.civilizations[1]);
  EXPECT_TRUE(r.civilizations[2]);
  ASSERT_EQ(r.save_data_file_named(b.c_str()), 1);
  EXPECT_EQ(inflate_raw(file_bytes(b)), bytes);
}

TEST_F(World_File, LongGroupsAreCutWhenRead) {
  compile_ok();
  VORSK_World w;
  ASSERT_TRUE(w.load_data_file(target.c_str(), nullptr, nullptr));
  KVO_Master_Group g;
  g.number = 4;
  g.name = std::string(120, 'n');
  g.members.assign(101, 83);
  w.master_groups = {g, KVO_Master_Group{5, "small", {109, 12}}};
  std::string a = dir.str() + "/groups.dat";
  ASSERT_EQ(w.save_data_file_named(a.c_str()), 1);
  VORSK_World r;
  ASSERT_TRUE(r.load_data_file(a.c_str(), nullptr, nullptr)) << "the reader goes on after a long group";
  ASSERT_EQ(r.master_groups.size(), 2u);
  EXPECT_EQ(r.master_groups[0].name, std::string(99, 'n'));
  EXPECT_EQ(r.master_groups[0].members.size(), 100u);
  EXPECT_EQ(r.master_groups[1].name, "small");
  EXPECT_EQ(r.master_groups[1].members, (std::vector<std::int16_t>{109, 12}));
  ASSERT_EQ(r.civilizations.size(), 3u) << "what follows the groups is read in place";
}

TEST_F(World_File, ReadingResetsTheGameMembers) {
  compile_ok();
  VORSK_World w;
  w.market.price_0 = 3;
  w.market.price_1 = 4;
  w.market.price_2 = 5;
  w.market.net_1 = 9;
  w.ruin_time_left = 12;
  w.victory_kind = 2;
  ASSERT_TRUE(w.load_data_file(target.c_str(), nullptr, nullptr));
  EXPECT_FLOAT_EQ(w.market.price_0, 1.0f);
  EXPECT_FLOAT_EQ(w.market.price_1, 1.0f);
  EXPECT_FLOAT_EQ(w.market.price_2, 1.3f);
  EXPECT_EQ(w.market.net_1, 0);
  EXPECT_FLOAT_EQ(w.ruin_time_left, 5500.0f);
  EXPECT_EQ(w.victory_kind, 0);
  EXPECT_EQ(w.tuning, VORSK_World::DEFAULT_TUNING);
  ASSERT_TRUE(w.tech_tree);
  // A civilisation's copy of the tree: the other's unique unit is not available.
  auto tree = w.make_player_tech_tree(1);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->find_unit(101)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(tree->find_unit(100)->state, TECH_POSSIBLE);
  EXPECT_FALSE(w.make_player_tech_tree(0));
  EXPECT_FALSE(w.make_player_tech_tree(3));
}

TEST_F(World_File, FailedCompilesReportAndKeepTheOldFile) {
  struct Case {
    std::string file, from, to, message;
  };
  const Case cases[] = {
      {"vk_wrld.txt", "vk_effs.txt", "vk_gone.txt", "vk_gone.txt: cannot be read"},
      {"vk_wrld.txt", "vk_task.txt", "vk_none.txt", "vk_none.txt: cannot be opened"},
      {"vk_snd.txt", "28 28", "29 28", "vk_snd.txt: sound slot 28 is not defined"},
      {"vk_colr.txt", "8 8", "9 8", "vk_colr.txt: colour table 8 is not defined"},
      {"vk_tres.txt", "4 55", "4 3", "terrain 3 beyond the terrain count 3"},
      // Rows that name only terrain 0, over 5 terrains: the map's terrain 5 is left out.
      {"vk_tres.txt", "4 55", "1 5\n0 1\n 0 1.0 0 0 0 0\n", "terrain count 5 leaves out terrain 5"},
      {"vk_rsch.txt", "1 Iron_Age IRON-AGE 1", "1 Iron_Age IRON-AGE x", "vk_rsch.txt:3: research definition"},
      // A record of many lines is named at the line and field that could not be read.
      {"vk_mstr.txt", "  0.95\n", "  x.95\n",
       "vk_mstr.txt:10: prototype 4 of type 70 cannot be read: field 1 ('x.95') is not a number"},
      {"vk_civs.txt", "18  0 200  1 200", "18  0 200  1 many",
       "vk_civs.txt:4: civilisation 0 cannot be read: field 5 ('many') is not a number"},
      {"vk_civs.txt", "Gaia Gaia 0", "Gaia Gaia_of_the_long_name 0",
       "vk_civs.txt:3: civilisation 0 cannot be read: field 2 ('Gaia_of_the_long_name') is longer than 19 characters"},
      {"vk_rsch.txt", "1 Iron_Age IRON-AGE 1 0 0 100", "1 Iron_Age IRON-AGE 1 0 0\n100x",
       "vk_rsch.txt:4: research definition cannot be read: field 1 ('100x') is not a whole number"},
      // A header of 32,767 researches over six definitions.
      {"vk_rsch.txt", "6 6", "32767 6", "vk_rsch.txt:1: research 6 is not defined"},
      {"vk_grps.txt", "0 0", "1 1\n0 " + std::string(100, 'g'), "group name longer than 99"},
  };
  for (const auto& c : cases) {
    SetUp();
    world_test::write_text(target, "old");
    edit(c.file, c.from, c.to);
    World_Text_Report report;
    EXPECT_FALSE(compile(report)) << c.file;
    bool found = false;
    for (const auto& e : report.errors) found = found || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.message << " not in " << (report.errors.empty() ? "(none)" : report.errors[0]);
    EXPECT_EQ(read_text(target), "old") << c.file;
    TearDown();
  }
}

TEST_F(World_File, FailedWriteKeepsThePreviousFile) {
  compile_ok();
  auto before = file_bytes(target);
  // The temporary name beside the target cannot be made: nothing replaces the old file.
  fs::create_directory(target + ".new");
  World_Text_Report report;
  EXPECT_FALSE(compile(report));
  ASSERT_FALSE(report.errors.empty());
  EXPECT_NE(report.errors[0].find("cannot be written; the previous file is kept"), std::string::npos);
  EXPECT_EQ(file_bytes(target), before);
}

}  // namespace
