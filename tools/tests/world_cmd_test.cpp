// skarn-tool world: the default world compiled from its sources and listed again, and the
// failures a modder meets (a missing source, a missing list, a file that is no world).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Temp_Dir;

// Both output streams of the tool go to out.txt in the test's folder, which the shell truncates on
// each call, so output holds the text of the latest run alone. The arguments reach the shell as
// written, which is why callers pass paths through q.
int run(const Temp_Dir& dir, const std::string& args, std::string* output) {
  std::string out = (dir.path() / "out.txt").string();
  int status = std::system((std::string(SKARN_TOOL_PATH) + " " + args + " >" + out + " 2>&1").c_str());
  std::ifstream in(out);
  *output = std::string(std::istreambuf_iterator<char>(in), {});
  // A status that is no normal exit becomes -1, a value that matches none of the codes 0, 1 and 2
  // the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(Skarn_Tool_World, CompilesTheDefaultWorldAndListsIt) {
  Temp_Dir dir;
  fs::path src = dir.path() / "src";
  // Without the recursive option this copies the files directly inside the folder and leaves its
  // subfolders out.
  fs::copy(fs::path(SKARN_SOURCE_DIR) / "data-src" / "world", src);
  fs::path out = dir.path() / "kelvor.dat";
  std::string text;
  // The list is named from another folder: its sources are found beside it.
  ASSERT_EQ(run(dir, "world compile " + q(src / "vk_wrld.txt") + " " + q(out), &text), 0) << text;
  ASSERT_EQ(run(dir, "world dump " + q(out), &text), 0) << text;
  // Each part is looked for on its own, so neither the order nor the text between parts matters.
  // The counts follow data-src/world and must change with it.
  for (const char* part : {"terrain restrictions: 4 over 55 terrains", "colour tables: 8", "sounds: 28",
                           "sprites: 97 slots, 97 present", "map: tile 96 x 48, elevation step 24",
                           "effects: 9", "task lists: 932 slots, 20 lists", "civilisations: 3",
                           "1: Northmen, kind 1", "researches: 6", "tuning values: 25 3 6 300 600 3 6",
                           "technology tree: 4 age(s)"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(Skarn_Tool_World, FailuresKeepTheOldFileAndSaySo) {
  Temp_Dir dir;
  fs::path src = dir.path() / "src";
  fs::copy(fs::path(SKARN_SOURCE_DIR) / "data-src" / "world", src);
  // The list still names this source, so the compile gets past the list and fails on the missing
  // file.
  fs::remove(src / "vk_tree.txt");
  fs::path out = dir.path() / "kelvor.dat";
  // The temporary stream closes at the end of the statement, so the three bytes are on disk before
  // the tool runs.
  std::ofstream(out) << "old";
  std::string text;
  EXPECT_EQ(run(dir, "world compile " + q(src / "vk_wrld.txt") + " " + q(out), &text), 1);
  EXPECT_NE(text.find("vk_tree.txt: cannot be opened"), std::string::npos) << text;
  std::ifstream in(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  EXPECT_EQ(run(dir, "world compile " + q(dir.path() / "none.txt") + " " + q(out), &text), 1);
  EXPECT_NE(text.find("none.txt: cannot be opened"), std::string::npos) << text;
  // After two failed compiles the file still holds "old", which serves here as the file that is no
  // world.
  EXPECT_EQ(run(dir, "world dump " + q(out), &text), 1);
  EXPECT_NE(text.find("is not a whole world data file"), std::string::npos) << text;
  // A missing argument gives 2, while work that was tried and failed gives 1.
  EXPECT_EQ(run(dir, "world dump", &text), 2);
}

}  // namespace
