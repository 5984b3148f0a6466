// Text tables: rows, cells, quoting and the resource lookup.
#include "app/core/text_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/core/resource_file.h"
#include "testing/temp_dir.h"

namespace {

// Flattens a table into nested vectors so that a case can be compared in one step. A cell outside
// its row is null, and a std::string must not be built from null, so both loops stay within
// row_count and cell_count.
std::vector<std::vector<std::string>> parse(const std::string& text) {
  text_table t("t", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < t.row_count(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < t.cell_count(r); ++c) rows.back().push_back(t.cell(r, c));
  }
  return rows;
}

using Rows = std::vector<std::vector<std::string>>;

// A row counts only once its CR is met, and the byte after that CR is skipped whatever it is. In
// "a\rb\r" the b is skipped, so the second CR closes an empty row. Tabs split cells before quotes
// are looked at: a cell that starts with a quote loses its first and last characters, which leaves
// nothing of a quote followed by a, while b followed by a quote stays whole.
TEST(Text_Table, RowsCellsAndQuoting) {
  struct Case {
    const char* name;
    std::string text;
    Rows rows;
  } cases[] = {
      {"two rows", "a\tb\r\nc\r\n", {{"a", "b"}, {"c"}}},
      {"text after the last row", "a\r\nleft over", {{"a"}}},
      {"no CR at all", "a\tb\n", {}},
      {"empty", "", {}},
      {"empty row", "\r\n", {{""}}},
      {"empty cells", "\t\t\r\n", {{"", "", ""}}},
      {"quoted with doubled quote", "\"x\"\"y\"\r\n", {{"x\"y"}}},
      {"quoted plain", "\"hello world\"\tz\r\n", {{"hello world", "z"}}},
      {"quote run of three", "a\"\"\"b\r\n", {{"a\"b"}}},
      {"single quote inside", "a\"b\r\n", {{"a\"b"}}},
      {"tab inside quotes ends the cell", "\"a\tb\"\r\n", {{"", "b\""}}},
      {"lone quote cell", "\"\r\n", {{""}}},
      {"quoted empty", "\"\"\r\n", {{""}}},
      {"numbers", "640\t480\t0\r\n800\t600\t1\r\n", {{"640", "480", "0"}, {"800", "600", "1"}}},
      {"CR without LF", "a\rb\r", {{"a"}, {""}}},
      {"final CR at the very end", "a\tb\r", {{"a", "b"}}},
      {"a CR taken as the LF", "a\r\rb\tc", {{"a"}}},
      {"two CRs at the end", "x\r\r", {{"x"}}},
      {"CR LF then CR", "x\r\n\ry\r\n", {{"x"}, {""}, {""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.rows) << c.name;
}

// Bad rows and columns, negative ones included, give null or a count of 0, so a caller may probe
// for a cell but must test the result.
TEST(Text_Table, NameAndOutOfRangeCells) {
  std::string text = "a\tb\r\n";
  text_table t("screen_coords.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_STREQ(t.name(), "screen_coord") << "twelve characters at most";
  EXPECT_EQ(t.cell(0, 2), nullptr);
  EXPECT_EQ(t.cell(1, 0), nullptr);
  EXPECT_EQ(t.cell(-1, 0), nullptr);
  EXPECT_EQ(t.cell_count(5), 0);
}

TEST(Text_Table, LoadsFromTheArchives) {
  testing_support::Temp_Dir dir;
  // A one-entry archive holding 'bina' 50006.
  std::string body = "w\th\r\n640\t480\r\n";
  // 84 bytes of header, one 12-byte type record at 84 and one 12-byte entry at 96 make 108, which
  // is where the body starts.
  std::vector<uint8_t> a(84 + 12 + 12, 0);
  // Writes the lowest byte first, whatever the byte order of the machine.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) a[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(76, 1);
  put(80, 108);
  put(84, resource_type_bina);
  put(88, 96);
  put(92, 1);
  put(96, 50006);
  put(100, 108);
  put(104, static_cast<uint32_t>(body.size()));
  a.insert(a.end(), body.begin(), body.end());
  std::ofstream(dir.path() / "t.drs", std::ios::binary).write(reinterpret_cast<char*>(a.data()), a.size());
  for (bool on_demand : {false, true}) {
    ASSERT_TRUE(open_resource_file("t.drs", "qmvh", dir.str() + "/", on_demand));
    std::unique_ptr<text_table> t(load_text_table("screen_coords.txt", 50006));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->row_count(), 2);
    EXPECT_STREQ(t->cell(1, 1), "480");
    EXPECT_EQ(load_text_table("x", 50007), nullptr);
    // Closing here lets the second pass open the same archive afresh in the other mode.
    close_all_resource_files();
  }
}

}  // namespace
