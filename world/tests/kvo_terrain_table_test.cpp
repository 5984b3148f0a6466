// The terrain and border tables: text files, the fixed-size entries inside the 49,640-byte
// map record, shapes and frame choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/record_io.h"
#include "testing/temp_dir.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"

namespace {

// A terrain line: number, name, shape, resource, blend, column 6, column 7, three colours,
// sound, columns 12 and 13, two floats, replacement, pattern, columns 19-22, pair count; then
// 19 frame pairs and the other-terrain pairs.
std::string terrain_line(int number, const std::string& name, std::vector<std::pair<int, int>> frames = {},
                         std::vector<std::pair<int, int>> pairs = {}, int replacement = -1) {
  std::ostringstream s;
  // The pair count closes the 23 leading fields, although the frame pairs are printed before the
  // pairs it counts. The blend column is 10 + number, so terrain 1 writes 11.
  s << number << ' ' << name << " g" << number << " -1 " << 10 + number << " 6 7 8 9 10 -1 12 13 2.5 10.0 "
    << replacement << " 2 3 19 20 21 22 " << pairs.size();
  // Fills up to the 19 frame pairs a line needs with one variant of one frame; frames is a copy,
  // so the caller's list is not changed.
  frames.resize(19, {1, 1});
  for (auto [v, f] : frames) s << ' ' << v << ' ' << f;
  for (auto [t, v] : pairs) s << ' ' << t << ' ' << v;
  s << '\n';
  return s.str();
}

std::string border_line(int number, const std::string& name) {
  std::ostringstream s;
  s << number << ' ' << name << " b" << number << " -1 5 6 7 8 -1 10 11 2.0 8.0 14 15 16";
  // 228 pairs of 1 variant with 2 frames, so that entry k, counted from 0, starts at frame 2k.
  for (int i = 0; i < 19 * 12; ++i) s << " 1 2";
  s << '\n';
  return s.str();
}

// Feeds small text files to a map and replaces the shared shape loader, so no shape files are
// needed. saved takes the previous loader while the fixture is being constructed, before SetUp()
// overwrites it, and TearDown() puts it back for tests that run later in the same process. world
// is declared before map, whose constructor gets its address, and so also outlives it.
struct Terrain_Fixture : ::testing::Test {
  testing_support::Temp_Dir dir;
  KVO_Game_World world;
  KVO_Map map{&world};
  Sound_Table sounds;
  Terrain_Shape_Loader saved = terrain_shape_loader();
  void SetUp() override {
    // Shapes "load" except the shape of terrain 7.
    terrain_shape_loader() = [](const std::string& file, int32_t, KVO_Shape*& shape) {
      // A null shape together with a true result counts as loaded, so the tests run without
      // images. The file name is the shape name plus .shp.
      shape = nullptr;
      return file != "g7.shp";
    };
  }
  void TearDown() override { terrain_shape_loader() = saved; }
  std::string file(const char* name, const std::string& text) {
    std::string p = dir.str() + "/" + name;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before its path is handed to a reader. Binary mode keeps the line breaks as written.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
};

TEST_F(Terrain_Fixture, TerrainTextFile) {
  const std::string text = "3\n" + terrain_line(0, "Long_Grass", {{2, 3}, {1, 1}, {4, 2}}, {{5, 100}, {54, -2}}) +
                           // Out of range: its 23 fields are consumed and nothing more, so the
                           // frame pairs of no line follow it.
                           "60 Far x -1 0 0 0 0 0 0 -1 0 0 0.0 0.0 -1 0 0 0 0 0 0 0\n" +
                           terrain_line(2, "Sand", {}, {}, 0);
  ASSERT_TRUE(map.read_terrain_text(file("terrain.txt", text).c_str(), sounds)) << map.last_text_error();
  // Three lines were read, the skipped 60 among them; just terrains 0 and 2 are loaded.
  EXPECT_EQ(map.terrain_count, 3);
  const KVO_Terrain_Entry& t = map.terrains[0];
  EXPECT_EQ(t.loaded, 1);
  EXPECT_EQ(t.name, "Long Grass");
  EXPECT_EQ(t.shape_name, "g0");
  EXPECT_EQ(t.frames[0].first_frame, 0);
  // A start adds variants times frames of the entry before it: 0, then 2 * 3 = 6, 6 + 1 * 1 = 7,
  // and 7 + 4 * 2 = 15.
  EXPECT_EQ(t.frames[1].first_frame, 6);
  EXPECT_EQ(t.frames[2].first_frame, 7);
  EXPECT_EQ(t.frames[3].first_frame, 15);
  EXPECT_EQ(t.other_terrain[5], 100);
  EXPECT_EQ(t.other_terrain[54], -2);
  EXPECT_EQ(t.flat_colour, 8);
  EXPECT_EQ(t.slope_colour, 9);
  EXPECT_EQ(t.other_slope_colour, 10);
  EXPECT_EQ(t.sound_index, -1);
  EXPECT_EQ(map.terrains[2].loaded, 1);
  EXPECT_EQ(map.terrains[2].replacement, 0);
  EXPECT_EQ(map.terrains[1].loaded, 0);
}

TEST_F(Terrain_Fixture, BadTerrainTextIsReportedAndNothingApplied) {
  // Terrain 3 is the state to keep. A refused file must leave it loaded, so a file has to be read
  // through before it is applied: the cut-short case opens with a complete line for terrain 1,
  // which still must not appear.
  ASSERT_TRUE(map.read_terrain_text(file("good.txt", "1\n" + terrain_line(3, "Dirt")).c_str(), sounds));
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a name longer than its field", "1\n" + terrain_line(1, "Seventeen_letters")},
      {"a pair naming a terrain outside the table", "1\n" + terrain_line(1, "Rock", {}, {{55, 1}})},
      {"a sound outside the sound table", [] {
         // The search text hits the sound column because terrain 1 has blend 11. For terrain 2 the
         // blend would be 12, and the first match would be the resource column.
         std::string l = terrain_line(1, "Rock");
         l.replace(l.find(" -1 12 "), 7, " 40 12 ");
         return "1\n" + l;
       }()},
      {"a line cut short", "2\n" + terrain_line(1, "Rock") + "4 Mud m -1 1 2\n"},
      {"a word where a number belongs", "1\n1 Rock r x 0 0 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(map.read_terrain_text(file("bad.txt", c.text).c_str(), sounds)) << c.what;
    EXPECT_NE(map.last_text_error().find("bad.txt:"), std::string::npos) << c.what << ": " << map.last_text_error();
    EXPECT_EQ(map.terrains[3].loaded, 1) << c.what;
    EXPECT_EQ(map.terrains[1].loaded, 0) << c.what;
    EXPECT_EQ(map.terrain_count, 1) << c.what;
  }
  // A count larger than the lines given stops at the end of the file.
  EXPECT_TRUE(map.read_terrain_text(file("short.txt", "5\n" + terrain_line(1, "Rock")).c_str(), sounds));
  EXPECT_FALSE(map.read_terrain_text((dir.str() + "/none.txt").c_str(), sounds));
}

TEST_F(Terrain_Fixture, TerrainObjectsKeepThirty) {
  ASSERT_TRUE(map.read_terrain_text(file("t.txt", "2\n" + terrain_line(0, "A") + terrain_line(1, "B")).c_str(),
                                    sounds));
  // The first number is 0 though lines follow, and they are read all the same. Of the 31 lines for
  // terrain 0 the last, with id 130, is dropped; the lines for 2 and 70 are passed over without
  // failing the file.
  std::string text = "0\n";
  for (int i = 0; i < 31; ++i) text += "0 " + std::to_string(100 + i) + " 250 1\n";
  text += "1 7 500 0\n2 8 500 0\n70 9 500 0\n";
  ASSERT_TRUE(map.read_terrain_objects_text(file("o.txt", text).c_str())) << map.last_text_error();
  EXPECT_EQ(map.terrains[0].object_count, 30);
  EXPECT_EQ(map.terrains[0].object_ids[29], 129);
  EXPECT_EQ(map.terrains[0].object_modes[0], 1);
  EXPECT_EQ(map.terrains[1].object_count, 1);
  EXPECT_EQ(map.terrains[1].object_densities[0], 500);
  EXPECT_EQ(map.terrains[2].object_count, 0) << "terrain 2 is not loaded";
  EXPECT_FALSE(map.read_terrain_objects_text(file("o2.txt", "0\n1 7 x 0\n").c_str()));
  EXPECT_EQ(map.terrains[1].object_count, 1) << "a bad file changes nothing";
}

TEST_F(Terrain_Fixture, BorderTextFile) {
  const std::string good = "1\n" + border_line(3, "Beach_edge");
  ASSERT_TRUE(map.read_border_text(file("border.txt", good).c_str(), sounds)) << map.last_text_error();
  const KVO_Border_Entry& b = map.borders[3];
  EXPECT_EQ(b.loaded, 1);
  EXPECT_EQ(b.name, "Beach edge");
  EXPECT_EQ(b.frames[0][1].first_frame, 2);
  // Entry [18][11] is number 18 * 12 + 11 = 227, counted row by row, and the ones before it take 2
  // frames each: 454.
  EXPECT_EQ(b.frames[18][11].first_frame, 2 * 227);
  EXPECT_EQ(b.column_16, 16);
  EXPECT_FALSE(map.read_border_text(file("b2.txt", "1\n" + border_line(2, "Thirteen_long")).c_str(), sounds));
  EXPECT_EQ(map.borders[3].loaded, 1);
}

TEST_F(Terrain_Fixture, FrameChoice) {
  KVO_Terrain_Entry t;
  KVO_Shape* fake = reinterpret_cast<KVO_Shape*>(&t);   // never drawn: only its presence counts
  t.loaded = 1;
  t.shape = fake;
  // Variants, frames per variant, first frame. At (3, 1) the 2 x 2 pattern gives variant 1 * 2 + 1
  // = 3, so the frame is 10 + 3 * 3 = 19.
  t.frames[0] = {4, 3, 10};
  t.pattern_rows = 2;
  t.pattern_columns = 2;
  int32_t frame = -1;
  ASSERT_TRUE(t.choose_frame(0, 3, 1, frame));
  EXPECT_EQ(frame, 10 + ((1 % 2) * 2 + 3 % 2) * 3);
  // Variants are numbered from 0, so a count of 3 ends at 2; (1, 1) also maps to variant 3 and
  // falls back to the first.
  t.frames[0].variants = 3;
  ASSERT_TRUE(t.choose_frame(0, 1, 1, frame));
  EXPECT_EQ(frame, 10) << "a variant beyond the count gives 0";
  t.frames[1] = {0, 3, 0};
  EXPECT_FALSE(t.choose_frame(1, 0, 0, frame));
  t.shape = nullptr;
  EXPECT_FALSE(t.choose_frame(0, 0, 0, frame));
  t.shape = nullptr;
}

TEST_F(Terrain_Fixture, DataRecordRoundTrip) {
  ASSERT_TRUE(map.read_terrain_text(
      file("t.txt", "3\n" + terrain_line(0, "Grass", {{2, 3}}) + terrain_line(7, "Gone") +
                        terrain_line(54, "Last", {}, {{1, 9}})).c_str(),
      sounds));
  ASSERT_TRUE(map.read_border_text(file("b.txt", "1\n" + border_line(15, "Edge")).c_str(), sounds));
  map.tile_width = 96;
  map.tile_height = 48;
  map.tile_half_width = 48;
  map.tile_half_height = 24;
  map.elevation_step = 24;
  map.fog = 0;
  map.all_visible = 1;
  KVO_Memory_Writer first;
  map.write_data(first, sounds);
  // 55 terrains of 468 bytes, starting at 140, end at 25,880, where the borders begin. Terrain 54
  // and border 15 are used above because they are the last entries of their tables.
  ASSERT_EQ(first.bytes.size(), 49640u);
  // Fixed offsets: terrain t at 140 + 468 t, border b at 25,880 + 1,440 b.
  EXPECT_EQ(first.bytes[140], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first.bytes[140 + 2])), "Grass");
  EXPECT_EQ(first.bytes[140 + 468 * 7], 1);
  EXPECT_EQ(first.bytes[25880 + 1440 * 15], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first.bytes[25880 + 1440 * 15 + 2])), "Edge");
  EXPECT_EQ(first.bytes[48954], 96);
  EXPECT_EQ(first.bytes[48986], 0);
  KVO_Game_World other_world;
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  KVO_Map other(r, sounds, &other_world, 0);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other.width, 0) << "no grid";
  EXPECT_EQ(other.tile_width, 96);
  EXPECT_EQ(other.elevation_step, 24);
  EXPECT_EQ(other.terrain_count, 3);
  // Its shape did not load: the terrain stays in the game, and the record it writes back.
  EXPECT_EQ(other.terrains[7].loaded, 1);
  EXPECT_EQ(other.terrains[54].other_terrain[1], 9);
  KVO_Memory_Writer second;
  other.write_data(second, sounds);
  EXPECT_EQ(second.bytes, first.bytes);
  // A record cut short is refused.
  KVO_Memory_Reader cut(first.bytes.data(), 30000);
  // 30,000 bytes reach past the terrains and stop inside border 2 (28,760 to 30,200), so the
  // reading fails in the border table.
  KVO_Map broken(cut, sounds, &other_world, 0);
  EXPECT_FALSE(broken.ok());
}

// Writes a record for the independent Python reader (world/tests/map_record_reader.py).
TEST_F(Terrain_Fixture, WriteRecordForPythonReader) {
  const char* out = std::getenv("SKARN_MAP_RECORD_OUT");
  if (!out) GTEST_SKIP() << "run by the Python reader's test";
  const std::string terrain = file("t.txt", "2\n" + terrain_line(0, "Grass", {{2, 3}, {1, 1}, {4, 2}}, {{3, 77}}) +
                                                 terrain_line(54, "Lava"));
  const std::string border = file("b.txt", "1\n" + border_line(15, "Edge"));
  // The default world's sizes.
  KVO_Map map(border.c_str(), terrain.c_str(), 96, 48, 24, sounds, &world);
  ASSERT_TRUE(map.ok()) << map.last_text_error();
  std::string objects = "0\n";
  // 31 lines, one more than a terrain keeps, so the record is written with a full list of 30; the
  // modes alternate between 0 and 1.
  for (int i = 0; i < 31; ++i) objects += "0 " + std::to_string(200 + i) + " 40 " + std::to_string(i % 2) + "\n";
  ASSERT_TRUE(map.read_terrain_objects_text(file("o.txt", objects).c_str()));
  map.new_map(12, 9);
  KVO_Memory_Writer w;
  map.write_data(w, sounds);
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
}

}  // namespace
