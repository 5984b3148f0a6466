// skarn-tool campaign: a campaign built from two scenario files has the layout read here
// byte by byte, lists its scenarios, and gives each one back whole; damaged files and
// missing scenarios fail without writing anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file_bytes;
using testing_support::write_file_bytes;

const std::string tool = SKARN_TOOL_PATH;

// The arguments pass through a shell, so callers put single quotes around paths and names with
// spaces. Both output streams land in out.txt inside dir, which each call overwrites, and out is
// replaced, not appended to. A tool that does not exit normally gives -1, which matches no
// expected code.
int run(const std::string& arguments, const std::string& dir, std::string& out) {
  const int status = std::system((tool + " campaign " + arguments + " >" + dir + "/out.txt 2>&1").c_str());
  std::ifstream in(dir + "/out.txt");
  out.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Does no bounds check, so b must hold at least at + 4 bytes. Each byte is widened before its
// shift, because a byte of 0x80 or more shifted by 24 as a plain int would reach the sign bit.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(Campaign_Tool, BuildsListsAndExtractsScenariosWhole) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  fs::create_directories(dir.path() / "s");
  const std::vector<uint8_t> dawn(1000, 'a'), dusk(2000, 'b');
  ASSERT_TRUE(write_file_bytes(dir.path() / "s" / "dawn.scx", dawn));
  ASSERT_TRUE(write_file_bytes(dir.path() / "s" / "dusk.scn", dusk));
  std::string out;
  ASSERT_EQ(run("build '" + d + "/saga.cpx' 'The Saga' '" + d + "/s/dawn.scx' '" + d + "/s/dusk.scn'", d, out), 0) << out;
  const std::vector<uint8_t> b = read_file_bytes(dir.path() / "saga.cpx");
  // A 264-byte header, two entries of 520 bytes and the 1000 + 2000 bytes of the scenarios make
  // 4304. This is an ASSERT because the fixed offsets read below would run past a shorter file.
  ASSERT_EQ(b.size(), 264u + 2 * 520 + 3000);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "1.00");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 4)), "The Saga");
  EXPECT_EQ(le32(b, 260), 2u);
  EXPECT_EQ(le32(b, 264), 1000u);
  // The first scenario's data starts right after the entries: 264 + 2 * 520 = 1304.
  EXPECT_EQ(le32(b, 268), 1304u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 272)), "dawn");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 264 + 263)), "dawn.scx");
  // The second entry starts at 264 + 520 = 784, and its data follows the first scenario's at 1304
  // + 1000 = 2304.
  EXPECT_EQ(le32(b, 784), 2000u);
  EXPECT_EQ(le32(b, 788), 2304u);

  ASSERT_EQ(run("list '" + d + "/saga.cpx'", d, out), 0) << out;
  EXPECT_EQ(out,
            "name: \"The Saga\"\nscenarios: 2\n"
            "scenario 0: \"dawn\" file \"dawn.scx\" size 1000 offset 1304\n"
            "scenario 1: \"dusk\" file \"dusk.scn\" size 2000 offset 2304\n");
  ASSERT_EQ(run("extract '" + d + "/saga.cpx' 1 '" + d + "/back.scn'", d, out), 0) << out;
  EXPECT_EQ(read_file_bytes(dir.path() / "back.scn"), dusk);

  // Refusals: each gives 1 (2 for bad usage) and writes nothing.
  const struct {
    std::string arguments;
    int code;
  } refused[] = {
      {"build '" + d + "/no.cpx' Name '" + d + "/s/gone.scx'", 1},
      {"build '" + d + "/no.cpx' Name '" + d + "/s/dawn.scx' '" + d + "/dusk.scn'", 1},
      {"extract '" + d + "/saga.cpx' 2 '" + d + "/no.scn'", 1},
      {"extract '" + d + "/saga.cpx' x '" + d + "/no.scn'", 2},
      {"list '" + d + "/none.cpx'", 1},
      {"rename a b", 2},
  };
  // The second build names one good source before a missing one, and index 2 is one past the last
  // scenario.
  for (const auto& r : refused) {
    EXPECT_EQ(run(r.arguments, d, out), r.code) << r.arguments << "\n" << out;
    EXPECT_FALSE(fs::exists(dir.path() / "no.cpx"));
    EXPECT_FALSE(fs::exists(dir.path() / "no.scn"));
  }
  // A count larger than the file: damaged, listed as far as it reads, and 1.
  std::vector<uint8_t> bad = b;
  // The count's low byte goes from 2 to 127, and 264 + 127 * 520 = 66304 bytes of entries cannot
  // fit in 4304.
  bad[260] = 0x7f;
  ASSERT_TRUE(write_file_bytes(dir.path() / "bad.cpx", bad));
  EXPECT_EQ(run("list '" + d + "/bad.cpx'", d, out), 1);
  EXPECT_NE(out.find("damaged"), std::string::npos) << out;
}

}  // namespace
