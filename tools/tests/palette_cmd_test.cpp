// skarn-tool palette: the default palette source builds a palette the game reads whole,
// with the layout the game relies on, and a shadow table of 256 CR LF lines; bad sources
// are refused with the line at fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "media/palette_file.h"
#include "media/palette_source.h"
#include "testing/temp_dir.h"

namespace {

// Runs the palette commands through the shell and judges them by exit code, printed text and the
// files they leave in a temporary directory. The built palette and the shadow table are read back
// and held against rules on entry numbers and brightness, not against a stored copy, so most
// source colours can change while those rules hold. Within a test a later run replaces the
// captured output of the one before.
const std::string tool = SKARN_TOOL_PATH;

// Both output streams go to one file, so a test can search error text too. An end other than a
// normal exit becomes -1, which matches none of the codes expected below.
int run(const testing_support::Temp_Dir& dir, const std::string& args, std::string* output = nullptr) {
  const std::string out = dir.str() + "/out.txt";
  const int status = std::system((tool + " " + args + " >" + out + " 2>&1").c_str());
  if (output) {
    std::ifstream in(out);
    *output = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string source = SKARN_SOURCE_DIR "/data-src/palette/palette.txt";

TEST(Palette_Tool, DefaultPaletteHasTheLayoutTheGameNeeds) {
  testing_support::Temp_Dir dir;
  ASSERT_EQ(run(dir, "palette build " + source + " " + dir.str() + "/p.pal"), 0);
  auto pal = parse_palette_text(slurp(dir.str() + "/p.pal"), 0);
  ASSERT_TRUE(pal);
  ASSERT_EQ(pal->size(), 256u);
  const auto& e = pal->entries();
  EXPECT_EQ(e[0], (platform::Palette_Entry{0, 0, 0, 0}));
  EXPECT_EQ(e[255], (platform::Palette_Entry{255, 255, 255, 0}));
  // Player ranges: each base (16, 32, ... 144) starts a ramp that gets lighter.
  for (int base = 16; base <= 144; base += 16) {
    auto lum = [&](int i) { return e[i].red + e[i].green + e[i].blue; };
    // Strict at every step, so two equal neighbours fail. The last range, base 144, reaches entry
    // 159.
    for (int k = 1; k < 16; ++k) EXPECT_GT(lum(base + k), lum(base + k - 1)) << base << "+" << k;
  }
  // The greys are grey.
  for (int i = 160; i <= 191; ++i) {
    // The water entries lie inside the grey span and are checked on their own further down.
    if (i >= 177 && i <= 185) continue;
    EXPECT_EQ(e[i].red, e[i].green) << i;
    EXPECT_EQ(e[i].green, e[i].blue) << i;
  }
  auto lum = [&](int i) { return e[i].red + e[i].green + e[i].blue; };
  // Water: blue over red, deep to light; nova: warm, dark to glowing. No other entry
  // outside the player ranges is a water blue.
  for (int i = 177; i <= 185; ++i) {
    EXPECT_GT(e[i].blue, e[i].red + 40) << i;
    if (i > 177) {
      EXPECT_GT(lum(i), lum(i - 1)) << i;
    }
  }
  for (int i = 240; i <= 245; ++i) {
    EXPECT_GT(e[i].red, e[i].blue) << i;
    if (i > 240) {
      EXPECT_GT(lum(i), lum(i - 1)) << i;
    }
  }
  for (int i = 160; i < 256; ++i) {
    if ((i >= 177 && i <= 185) || (i >= 246 && i <= 254)) continue;
    // Both margins must be passed to count as water: red 100, green 140, blue 145 is 45 over red
    // but only 5 over green, so it is accepted.
    EXPECT_FALSE(e[i].blue > e[i].red + 40 && e[i].blue > e[i].green + 10) << i << " is a water blue";
  }
  std::string out;
  EXPECT_EQ(run(dir, "palette check " + dir.str() + "/p.pal", &out), 0);
  EXPECT_NE(out.find("256 colours"), std::string::npos);
}

TEST(Palette_Tool, ShadowTableDarkensIntoSearchableEntries) {
  testing_support::Temp_Dir dir;
  ASSERT_EQ(run(dir, "palette shadow " + source + " " + dir.str() + "/shadow.col"), 0);
  const std::string text = slurp(dir.str() + "/shadow.col");
  platform::Palette_Entries entries{};
  std::string error;
  ASSERT_TRUE(parse_palette_source(slurp(source), entries, error)) << error;
  std::istringstream in(text);
  std::string line;
  int i = 0;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    // getline removes only the LF, so the CR must still end the line; stoi then stops at it.
    ASSERT_EQ(line.back(), '\r') << "CR LF line ends";
    const int v = std::stoi(line);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 255);
    EXPECT_FALSE((v >= 1 && v <= 9) || (v >= 246 && v <= 254)) << i;
    auto lum = [&](int k) { return entries[k].red + entries[k].green + entries[k].blue; };
    // Equal is allowed, since black, with a sum of 0, has nothing darker to map to.
    EXPECT_LE(lum(v), lum(i)) << "a shadow is never lighter: " << i;
    ++i;
  }
  EXPECT_EQ(i, 256);
}

TEST(Palette_Tool, BadSourcesAreRefusedWithTheLine) {
  testing_support::Temp_Dir dir;
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {{"color 0 0 0 0\n", "entry 1 is not given"},
               {"ramp 0 255 0 0 0 255 255 255\ncolor 3 1 2 3\n", "line 2: entry 3 is given twice"},
               {"ramp 0 255 0 0 0 255 255 256\n", "line 1: expected: ramp"},
               {"colour 0 0 0 0\n", "unknown word 'colour'"}};
  // The second source fills all 256 entries with its ramp, so any further colour is a duplicate;
  // the third gives a channel of 256, one above the top value.
  for (const Case& c : cases) {
    std::ofstream(dir.str() + "/bad.txt") << c.text;
    std::string out;
    EXPECT_EQ(run(dir, "palette build " + dir.str() + "/bad.txt " + dir.str() + "/bad.pal", &out), 1) << c.text;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_FALSE(std::ifstream(dir.str() + "/bad.pal").good()) << "nothing is written";
  }
  std::string out;
  // Wrong usage exits with 2, apart from the 1 of a bad source.
  EXPECT_EQ(run(dir, "palette", &out), 2);
  EXPECT_EQ(run(dir, "palette build only-one", &out), 2);
}

}  // namespace
