// The string table: its line format, lookups by id, the buffer rules of a fetch, a missing
// or damaged library, and the build step that joins the sources.
#include "platform/string_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Makes a fresh temporary folder the current one for each test, because the library and its
// sources are opened by bare file names.
class Strings : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // Runs before dir_ is destroyed, so the process has left the folder by the time that goes away.
  void TearDown() override { fs::current_path(old_cwd_); }
  void write(const std::string& name, const std::string& text) {
    // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of
    // the statement, so the file is complete when the test goes on to load it.
    std::ofstream(dir_.path() / name, std::ios::binary) << text;
  }
  testing_support::Temp_Dir dir_;
  fs::path old_cwd_;
};

// A .dll ending in either case is replaced by .str; any other name just gets .str added, even if
// it has another ending or a dot in a folder name. The case of the rest is kept.
TEST(StringTableFile, NameOfTheLibrary) {
  EXPECT_EQ(platform::string_table_file_for("language.dll"), "language.str");
  EXPECT_EQ(platform::string_table_file_for("LANGUAGE.DLL"), "LANGUAGE.str");
  EXPECT_EQ(platform::string_table_file_for("language_x1"), "language_x1.str");
  EXPECT_EQ(platform::string_table_file_for("data\\lang.v2\\text"), "data\\lang.v2\\text.str");
  EXPECT_EQ(platform::string_table_file_for("lang.txt"), "lang.txt.str");
}

TEST(StringTableFile, ParsesLinesAndEscapes) {
  std::vector<platform::String_Entry> e;
  std::string why;
  ASSERT_TRUE(platform::parse_string_table(
      "# comment\n\n101\tArial\r\n"
      "102\tline one\\nline two\\ttab \\\\ back \\\"q\\\" \\x41\n"
      "103\t\n"
      "104\traw\ttab\n"
      "168238\tlast",
      e, why))
      << why;
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].id, 101u);
  EXPECT_EQ(e[0].text, "Arial");
  EXPECT_EQ(e[0].line, 3);
  // The doubled backslashes above are one each in the table; the parser turns \n, \t, \\, \" and
  // \x41 into the characters they stand for.
  EXPECT_EQ(e[1].text, "line one\nline two\ttab \\ back \"q\" A");
  EXPECT_EQ(e[2].text, "");
  // Only the first TAB separates the id from the text; later ones belong to the text.
  EXPECT_EQ(e[3].text, "raw\ttab");
  // The parser accepts a last line without a line end. String_Library::load() is stricter and
  // refuses such a file as cut short.
  EXPECT_EQ(e[4].id, 168238u);
}

TEST(StringTableFile, RefusesBadLines) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"101 Arial\n", "line 1: expected a TAB"},
      {"x\tArial\n", "line 1: a line must start"},
      {"# ok\n1000000\ttoo big\n", "line 2: id above 999999"},
      {"101\tbad \\q\n", "line 1: unknown escape \\q"},
      {"101\tends with \\", "line 1: a backslash ends"},
      {"101\t\\x4\n", "line 1: \\x needs"},
      {"101\ta\n102\tb\n101\tc\n", "line 3: id 101 is already defined on line 1"},
      {" 101\tleading blank\n", "line 1: a line must start"},
  };
  for (const Case& c : cases) {
    std::vector<platform::String_Entry> e;
    std::string why;
    EXPECT_FALSE(platform::parse_string_table(c.text, e, why)) << c.text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the messages may go on after the given reason.
    EXPECT_EQ(why.rfind(c.reason, 0), 0u) << why;
  }
}

TEST(StringTableFile, EscapeRoundTrips) {
  std::string all;
  // Every byte but zero, among them the TAB, the line ends and the backslash. If escaping left a
  // line end raw, the text would break into two lines and not come back as one entry.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::vector<platform::String_Entry> e;
  std::string why;
  ASSERT_TRUE(platform::parse_string_table("7\t" + platform::escape_string_text(all) + "\n", e, why));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text, all);
}

TEST_F(Strings, HitsAndMisses) {
  // The ids are not in order, which a loaded table may be. One text is much longer than the buffer
  // below and one is empty.
  write("language.str", "101\tArial\n9999\t" + std::string(3000, 'y') + "\n500\t\n");
  platform::String_Library lib;
  ASSERT_TRUE(lib.load("LANGUAGE.DLL"));  // name matched case-insensitively too
  EXPECT_TRUE(lib.is_loaded());
  EXPECT_EQ(lib.problem(), "");
  ASSERT_NE(lib.find(101), nullptr);
  EXPECT_EQ(*lib.find(101), "Arial");
  EXPECT_EQ(lib.find(102), nullptr);

  char buf[256];
  // Filled with a non-zero byte so that the closing zero can only come from load_string().
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(lib.load_string(101, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "Arial");
  EXPECT_EQ(lib.load_string(102, buf, sizeof buf), 0);  // a missing id: empty
  EXPECT_STREQ(buf, "");
  // An empty text and a missing id both give 0, so the result alone does not tell them apart;
  // find() returns null for a missing id.
  EXPECT_EQ(lib.load_string(500, buf, sizeof buf), 0);  // an empty text
  // The result is the number of characters copied, without the closing zero: 256 bytes hold 255 of
  // the 3000.
  EXPECT_EQ(lib.load_string(9999, buf, sizeof buf), 255);
  EXPECT_EQ(std::strlen(buf), 255u);
  char one[1] = {'z'};
  EXPECT_EQ(lib.load_string(101, one, 1), 0);  // room for the zero only
  EXPECT_EQ(one[0], '\0');
  // With no buffer or no room at all there is nowhere to put even the zero, and the result is 0.
  EXPECT_EQ(lib.load_string(101, nullptr, 10), 0);
  EXPECT_EQ(lib.load_string(101, buf, 0), 0);
  char three[3];
  // Three bytes take two characters and the zero, so "Arial" is cut to "Ar".
  EXPECT_EQ(lib.load_string(101, three, 3), 2);
  EXPECT_STREQ(three, "Ar");

  lib.free();
  EXPECT_FALSE(lib.is_loaded());
  EXPECT_EQ(lib.find(101), nullptr);
}

TEST_F(Strings, MissingLibraryFailsAndGivesNoTexts) {
  platform::String_Library lib;
  EXPECT_FALSE(lib.load("language.dll"));
  EXPECT_FALSE(lib.is_loaded());
  EXPECT_EQ(lib.problem(), "language.str is missing");
  char buf[8] = "x";
  // A failed load still leaves an object that can be asked: the buffer is emptied, so the caller
  // never sees its old contents.
  EXPECT_EQ(lib.load_string(101, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
}

// A table with an unreadable line, or one cut short inside its last line, is refused,
// naming the file and the first bad line; none of its texts are taken.
TEST_F(Strings, DamagedLibraryIsReportedAndNotHalfLoaded) {
  const struct {
    const char* contents;
    const char* problem;
  } cases[] = {{"101\tArial\n102 broken\n", "language.str is damaged, line 2: expected a TAB after the id"},
               {"# texts\n101\tArial\n102\tTim", "language.str is damaged, line 3: the file ends inside this line (cut short?)"},
               {"101\tArial\n1", "language.str is damaged, line 2: the file ends inside this line (cut short?)"}};
  for (const auto& c : cases) {
    write("language.str", c.contents);
    platform::String_Library lib;
    EXPECT_FALSE(lib.load("language.dll")) << c.contents;
    EXPECT_EQ(lib.problem(), c.problem);
    // In each case id 101 is on a good line before the bad one, so finding it would mean that part
    // of the table was kept.
    EXPECT_EQ(lib.find(101), nullptr);
  }
}

TEST_F(Strings, CompilesSourcesSortedAndRefusesRepeatedIds) {
  write("app.txt", "# set-up texts\n2001\tCannot start\n101\tArial\n");
  write("sound.txt", "300\tSound\\n\n");
  write("dup.txt", "\n\n300\tAgain\n");
  std::string table, why;
  ASSERT_TRUE(platform::compile_string_sources({"app.txt", "sound.txt"}, table, why)) << why;
  std::vector<platform::String_Entry> e;
  // The joined table is read back by the same parser, so it has to be written in that format: the
  // line end in "Sound\n" must be escaped again to survive. The ids come out sorted across both
  // sources, although app.txt lists 2001 before 101.
  ASSERT_TRUE(platform::parse_string_table(table, e, why));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].id, 101u);
  EXPECT_EQ(e[1].id, 300u);
  EXPECT_EQ(e[1].text, "Sound\n");
  EXPECT_EQ(e[2].id, 2001u);

  EXPECT_FALSE(platform::compile_string_sources({"app.txt", "sound.txt", "dup.txt"}, table, why));
  EXPECT_EQ(why, "dup.txt:3: id 300 is already defined at sound.txt:1");
  write("bad.txt", "1\tok\n2\tbad \\z\n");
  EXPECT_FALSE(platform::compile_string_sources({"bad.txt"}, table, why));
  EXPECT_EQ(why, "bad.txt:2: unknown escape \\z");
  EXPECT_FALSE(platform::compile_string_sources({"none.txt"}, table, why));
  EXPECT_EQ(why, "none.txt: cannot be read");
}

}  // namespace
