// Palettes and colour tables: the tint blend, tint tables, the shadow file, fades and the
// palette file reader.
#include <cstdio>
#include <fstream>

#include "draw_fixture.h"
#include "media/kvo_color_table.h"
#include "media/palette_file.h"
#include "platform/clock.h"
#include "testing/temp_dir.h"

using namespace platform;

namespace {

// Checks colour handling from the arithmetic up to files: tinting palettes, building remap tables,
// fading, parsing palette text, and storing colour and mix tables. Most tests build small inputs
// whose results can be worked out by hand, then compare chosen entries. File tests write into a
// temporary folder and read back through the code under test. The fade test relies on the
// fixture's draw system and a manual clock, and the shadow table test on the process-wide current
// folder, which it changes and sets back.
Palette_Entries solid(Palette_Entry e) {
  Palette_Entries p;
  p.fill(e);
  return p;
}

TEST(Tint, TableOfExamples) {
  // The grey case follows the same brightness rule as the last row: 128 + 256 * 127 / 512 = 191,
  // which a white tint at 100 % returns unchanged. The 3 in the first row shows that the fourth
  // field is carried over.
  struct Case {
    Palette_Entry in;
    Color_Ref tint;
    int percent;
    Palette_Entry out;
  } cases[] = {
      {{255, 0, 0, 3}, rgb(255, 255, 255), 100, {255, 255, 255, 3}},
      {{128, 128, 128, 0}, rgb(255, 255, 255), 100, {191, 191, 191, 0}},
      {{200, 100, 50, 0}, rgb(0, 0, 0), 100, {0, 0, 0, 0}},
      {{200, 100, 50, 0}, rgb(255, 255, 255), 0, {200, 100, 50, 0}},
      // h = 200 + 150 * 55 / 512 = 216; red: 200 + (0 - 200) * 50 / 100 = 100;
      // green: 100 + (255 * 216 / 255 - 100) / 2 = 158; blue: 50 + (0 - 50) / 2 = 25.
      {{200, 100, 50, 0}, rgb(0, 255, 0), 50, {100, 158, 25, 0}},
  };
  for (const Case& c : cases) {
    // All 256 entries are equal, so index 17 stands for any of them; the two -1 arguments name no
    // index to keep.
    Palette_Entries src = solid(c.in), out{};
    tint_palette(src.data(), out.data(), c.tint, c.percent, -1, -1);
    EXPECT_EQ(out[17], c.out) << int(c.in.red) << " " << c.percent;
  }
}

TEST(Tint, KeptIndicesStayAtEveryPercentage) {
  Palette_Entries src = solid({90, 60, 30, 0}), out{};
  for (int percent : {0, 13, 50, 100}) {
    tint_palette(src.data(), out.data(), rgb(255, 0, 0), percent, 4, 250);
    EXPECT_EQ(out[4], src[4]);
    EXPECT_EQ(out[250], src[250]);
  }
}

class Palette_Test : public Draw_Fixture {};

TEST_F(Palette_Test, TintTableMapsToTheNearestUntintedEntry) {
  Palette_Entries p{};
  // On a grey ramp each index equals its own level, so the nearest entry to a halved grey is an
  // exact match and the remap can be checked as plain arithmetic.
  for (int i = 0; i < 256; ++i) p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
  KVO_Color_Table half(nullptr, 50, nullptr, p.data());
  // A table built by tinting has no record behind it, so the id, type and colours hold -1 and the
  // extra bytes 255.
  EXPECT_EQ(half.get_id(), -1);
  EXPECT_EQ(half.get_type(), -1);
  EXPECT_EQ(half.colors[0], -1);
  EXPECT_EQ(half.extra_bytes[3], 255);
  ASSERT_NE(half.remap(), nullptr);
  // A grey g has brightness g + 2g(255-g)/512; a black tint at 50 % halves it.
  for (int g : {0, 10, 128, 255}) EXPECT_EQ(half.remap()[g], g - g / 2) << g;
  // An entry with no colour within the start distance maps to 0.
  Palette_Entries far{};
  far.fill({255, 255, 255, 0});
  // Entry 1 is the only black one, and at 0 % its colour does not change, so it has to find
  // itself.
  far[1] = {0, 0, 0, 0};
  KVO_Color_Table none(nullptr, 0, nullptr, far.data());
  EXPECT_EQ(none.remap()[1], 1);
  Palette_Entry red{255, 0, 0, 0};
  Palette_Entries blacks{};
  blacks[0] = {0, 0, 0, 0};
  for (int i = 1; i < 256; ++i) blacks[i] = {0, 0, 250, 0};
  KVO_Color_Table toward_red(nullptr, 100, &red, blacks.data());
  EXPECT_EQ(toward_red.remap()[5], 0) << "(245, 0, 0) lies farther than the start distance from every entry";
}

TEST(Color_Table, ShadowFileAndTextRecord) {
  testing_support::Temp_Dir dir;
  const std::string shadow = dir.str() + "/shadow.col";
  {
    // Binary mode keeps the \r\n pairs exactly as written on every platform.
    std::ofstream f(shadow, std::ios::binary);
    f << "5\r\n300\r\n12345678901234567890123456789012345 and more\r\n7\r\n";
  }
  std::uint8_t remap[256] = {};
  remap[10] = 99;
  ASSERT_TRUE(read_shadow_table(shadow.c_str(), remap));
  EXPECT_EQ(remap[0], 5);
  // Values above a byte are cut to their low eight bits: 300 - 256 = 44.
  EXPECT_EQ(remap[1], 300 & 0xFF);
  EXPECT_EQ(remap[3], 7) << "a long line does not shift the following ones";
  EXPECT_EQ(remap[10], 99) << "lines the file does not have stay as they are";
  EXPECT_FALSE(read_shadow_table((dir.str() + "/none.col").c_str(), remap));

  const std::string text = dir.str() + "/table.txt";
  {
    std::ofstream f(text);
    f << "16 3 4 5 6 7 8 2\n";
  }
  std::FILE* f = std::fopen(text.c_str(), "r");
  // The id comes from the argument, not the text. The eight numbers are seven colours followed by
  // the type, so colors[6] is 8 and the type is 2.
  KVO_Color_Table t(f, 4);
  std::fclose(f);
  EXPECT_EQ(t.get_id(), 4);
  EXPECT_EQ(t.colors[0], 16);
  EXPECT_EQ(t.colors[6], 8);
  EXPECT_EQ(t.get_type(), 2);
  EXPECT_EQ(t.remap(), nullptr);
}

TEST_F(Palette_Test, FadesEndOnTheExactEndState) {
  Palette_Entries p = ramp();
  system->set_palette_entries(0, 256, p.data());
  KVO_Draw_Area* area = system->back_buffer;
  // With a duration of 0 the end state must be there on return; index 255 stays white even in a
  // fade to black.
  fade_palette(area, 1, rgb(0, 0, 0), 0.0f, p.data(), -1, -1);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(system->palette[i], i == 255 ? (Palette_Entry{255, 255, 255, 0}) : (Palette_Entry{0, 0, 0, 0})) << i;
  // The elapsed time below is measured on the manual clock, so it must be active before the second
  // fade starts.
  ASSERT_TRUE(manual_clock_active());
  const Millis before = time_ms();
  fade_palette(area, 0, rgb(0, 0, 0), 0.13f, p.data(), -1, -1);
  // 0.13 s is 130 ms, and 0.9 of that is the 117 ms expected here.
  EXPECT_GE(time_since(before), 117u) << "the fade back ends once the curve reaches 0 (at 0.9 of the duration)";
  for (int i = 1; i < 255; ++i) EXPECT_EQ(system->palette[i], p[i]) << i;
  EXPECT_EQ(system->palette[0], (Palette_Entry{0, 0, 0, 0}));
  // The palette must also have reached the last presented frame, not just the system's own copy.
  EXPECT_EQ(system->direct_draw->last_frame().palette[100], p[100]);
}

TEST(Palette_File, TextReaderCases) {
  // The reader takes two header words, then the entry count. Each line here holds i, i / 2 and 7,
  // so entry 100 is (100, 50, 7).
  std::string full = "JASC-PAL 0100 256";
  for (int i = 0; i < 256; ++i) full += "\n" + std::to_string(i) + " " + std::to_string(i / 2) + " 7";
  auto pal = parse_palette_text(full, 0);
  ASSERT_TRUE(pal);
  EXPECT_EQ(pal->size(), 256u);
  // The text gives (0, 0, 7) and (255, 127, 7) for the two ends, yet a full palette comes back
  // with black and white there.
  EXPECT_EQ(pal->entries()[0], (Palette_Entry{0, 0, 0, 0}));
  EXPECT_EQ(pal->entries()[255], (Palette_Entry{255, 255, 255, 0}));
  EXPECT_EQ(pal->entries()[100], (Palette_Entry{100, 50, 7, 0}));

  // With 1 as the second argument the system colours replace entries near both ends, while the
  // middle still comes from the text.
  auto stat = parse_palette_text(full, 1);
  ASSERT_TRUE(stat);
  Palette_Entry sys[256];
  get_system_palette_entries(0, 256, sys);
  EXPECT_EQ(stat->entries()[3], sys[3]);
  EXPECT_EQ(stat->entries()[250], sys[250]);
  EXPECT_EQ(stat->entries()[100], (Palette_Entry{100, 50, 7, 0}));

  const std::string short_by_one = full.substr(0, full.rfind('\n'));
  EXPECT_FALSE(parse_palette_text(short_by_one, 0)) << "announces 256, holds 255";
  EXPECT_FALSE(parse_palette_text("a b", 0));
  EXPECT_FALSE(parse_palette_text("a b 0", 0));
  EXPECT_FALSE(parse_palette_text("a b 300 1 2 3", 0));
  // The header words themselves are not compared with anything, \r\n line ends are accepted, and a
  // palette shorter than 256 keeps its last entry as written.
  auto three = parse_palette_text("x y 2\r\n1 2 3\r\n4 5 6", 0);
  ASSERT_TRUE(three);
  EXPECT_EQ(three->size(), 2u);
  EXPECT_EQ(three->entries()[1], (Palette_Entry{4, 5, 6, 0}));

  testing_support::Temp_Dir dir;
  const std::string file = dir.str() + "/p.pal";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(file) << full;
  EXPECT_TRUE(read_palette_file(file.c_str(), -1, 0));
  EXPECT_FALSE(read_palette_file((dir.str() + "/none.pal").c_str(), -1, 0));
  EXPECT_FALSE(read_palette_file(nullptr, -1, 0));
  EXPECT_FALSE(read_palette_file("", -1, 0));
}

TEST(Palette_File, MergeKeepsTheSystemEntriesAtBothEnds) {
  std::vector<Palette_Entry> e(256, Palette_Entry{1, 2, 3, 0});
  Gdi_Palette p(e);
  merge_system_palette(p);
  Palette_Entry sys[256];
  get_system_palette_entries(0, 256, sys);
  EXPECT_EQ(p.entries()[0], sys[0]);
  // Indices 9 and 10, and 245 and 246, sit on either side of the two borders. Entries between them
  // keep their colour, but their fourth field goes from 0 to 1.
  EXPECT_EQ(p.entries()[9], sys[9]);
  EXPECT_EQ(p.entries()[246], sys[246]);
  EXPECT_EQ(p.entries()[10], (Palette_Entry{1, 2, 3, 1}));
  EXPECT_EQ(p.entries()[245], (Palette_Entry{1, 2, 3, 1}));
}

}  // namespace

#include "app/core/compressed_stream.h"
#include "media/mix_table_file.h"
#include "platform/files.h"

namespace {

TEST(Color_Table, StreamRecordRoundTripAndTheShadowTable) {
  testing_support::Temp_Dir dir;
  const std::string file = dir.str() + "/tables.bin";
  int h = compressed_stream::open_write(file);
  ASSERT_GE(h, 0);
  for (std::int32_t id : {3, KVO_Color_Table::SHADOW_TABLE_ID}) {
    // A stream record is the id, seven colours and the type, in that order; id 3 gets colours 300
    // to 306.
    compressed_stream::write_i32(h, id);
    for (int i = 0; i < 7; ++i) compressed_stream::write_i32(h, id * 100 + i);
    compressed_stream::write_i32(h, -2);
  }
  ASSERT_EQ(compressed_stream::close(h), 0);

  // The shadow table reads "data\shadow.col" below the current folder.
  const std::string old = platform::current_directory();
  // The folder is shared by the whole process, so the old one is saved first and set back once
  // both tables are read.
  ASSERT_TRUE(platform::set_current_directory(dir.str()));
  platform::create_directory("data");
  std::ofstream(dir.str() + "/data/shadow.col", std::ios::binary) << "0\r\n0\r\n17\r\n";
  h = compressed_stream::open_read(file);
  ASSERT_GE(h, 0);
  // Declarators in one declaration are initialised left to right, so plain takes the first record
  // and shadow the second; swapping them would swap the records.
  KVO_Color_Table plain(h), shadow(h);
  EXPECT_EQ(stream_read_failed, 0);
  compressed_stream::close(h);
  platform::set_current_directory(old);
  EXPECT_EQ(plain.get_id(), 3);
  EXPECT_EQ(plain.colors[6], 306);
  EXPECT_EQ(plain.get_type(), -2);
  EXPECT_EQ(plain.remap(), nullptr);
  ASSERT_NE(shadow.remap(), nullptr);
  // Line three of the file fills index 2; index 3 has no line and stays 0.
  EXPECT_EQ(shadow.remap()[2], 17);
  EXPECT_EQ(shadow.remap()[3], 0);

  const std::string again = dir.str() + "/again.bin";
  h = compressed_stream::open_write(again);
  // Reading the saved record back checks that save writes the same layout the constructor reads.
  plain.save(h);
  compressed_stream::close(h);
  h = compressed_stream::open_read(again);
  KVO_Color_Table back(h);
  compressed_stream::close(h);
  EXPECT_EQ(back.get_id(), 3);
  EXPECT_EQ(back.colors, plain.colors);
  EXPECT_EQ(back.get_type(), -2);
}

TEST(Mix_Tables, FileRoundTripAndDamage) {
  testing_support::Temp_Dir dir;
  std::vector<std::uint8_t> tables(20u * 256 * 256);
  // Each row of 256 starts one higher than the row before (0, 1, 2 and so on), so a shift by one
  // row would show in the comparison.
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  const std::string file = dir.str() + "/blend.dat";
  ASSERT_TRUE(write_mix_table_file(file, tables));
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(read_mix_table_file(file, back));
  EXPECT_EQ(back, tables);
  // The file is one compressed stream: the float 1.0, then the rows.
  int h = compressed_stream::open_read(file);
  EXPECT_EQ(compressed_stream::read_f32(h), 1.0f);
  EXPECT_EQ(compressed_stream::read_u8(h), tables[0]);
  compressed_stream::close(h);
  std::ofstream(dir.str() + "/short.dat", std::ios::binary) << "not a table file";
  EXPECT_FALSE(read_mix_table_file(dir.str() + "/short.dat", back));
  // The vector still held the tables from the good read, so this shows that a failed read clears
  // it.
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(read_mix_table_file(dir.str() + "/none.dat", back));
}

}  // namespace
