// skarn-tool world sheet on the compiled default world: one 8-bit picture (read back by
// Pillow) in which both player colours, grass and the sprites' shadows show, and a golden
// checksum of it, so that changes to the world's pictures are deliberate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "testing/golden_picture.h"
#include "testing/image_oracle.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string tool = SKARN_TOOL_PATH;
const std::string data_file = SKARN_GAME_DIR "/data/kelvor.dat";

TEST(World_Sheet, draws_every_sprite_in_two_player_colours_over_grass) {
  ASSERT_TRUE(fs::exists(data_file)) << "the default data is not built";
  testing_support::Temp_Dir dir;
  const std::string out = dir.str() + "/sheet.bmp";
  ASSERT_EQ(std::system((tool + " world sheet " + data_file + " " + out).c_str()), 0);
  // Pillow reads the picture back and counts its indices (the whole pixel list of a sheet
  // this size would take it seconds to hand over).
  const std::string counts = dir.str() + "/counts.txt";
  ASSERT_EQ(std::system((testing_support::python() +
                         " -c \"import sys, hashlib; from PIL import Image; im=Image.open(sys.argv[1]); "
                         "print(im.mode, im.size[0], im.size[1]); print(' '.join(map(str, im.histogram()))); "
                         "print(hashlib.sha256(open(sys.argv[1], 'rb').read()).hexdigest()[:16])\" '" +
                         out + "' > " + counts)
                            .c_str()),
            0);
  std::ifstream report(counts);
  std::string mode, digest;
  long width = 0, height = 0;
  std::vector<long> histogram(256);
  report >> mode >> width >> height;
  for (long& n : histogram) report >> n;
  report >> digest;
  ASSERT_TRUE(report) << "Pillow's report is short";
  EXPECT_EQ(mode, "P");
  EXPECT_GT(width, 1000);
  EXPECT_GT(height, 1000);
  auto sum = [&](int first, int last) {
    long n = 0;
    for (int i = first; i <= last; ++i) n += histogram[i];
    return n;
  };
  const long first = sum(32, 47), second = sum(48, 63);  // colour tables 0 and 1
  EXPECT_GT(first, 10000);
  EXPECT_GT(second, 10000);
  // Each frame is drawn once in each colour.
  EXPECT_NEAR(first, second, first / 50);
  EXPECT_GT(sum(224, 235), width * height / 4) << "paved with grass";
  EXPECT_GT(sum(160, 245) - sum(224, 235), 100000) << "the sprites' own colours";
  // The golden checksum: the first 16 hex digits of the file's SHA-256.
  const std::string text = digest + "\n";
  const fs::path golden = fs::path(SKARN_SOURCE_DIR) / "tools/tests/golden/world_sheet.txt";
  if (testing_support::updating_goldens()) {
    std::ofstream(golden) << text;
    GTEST_SKIP() << "golden checksum written";
  }
  std::ifstream g(golden);
  const std::string expected((std::istreambuf_iterator<char>(g)), {});
  EXPECT_EQ(text, expected) << "the world's sheet changed: look at it (skarn-tool world sheet), then update the golden";
}

TEST(World_Sheet, refuses_what_it_cannot_draw) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  auto run = [&](const std::string& args) {
    const int status = std::system((tool + " world sheet " + args + " >" + d + "/out.txt 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run(data_file), 2);
  // Archives but no world: a damaged data file beside the real archives.
  for (const char* a : {"interfac.drs", "graphics.drs", "terrain.drs", "shadow.col"})
    fs::copy_file(fs::path(SKARN_GAME_DIR) / "data" / a, dir.path() / a);
  std::ofstream(d + "/kelvor.dat", std::ios::binary) << "VER 5.9";
  EXPECT_EQ(run(d + "/kelvor.dat " + d + "/sheet.bmp"), 1);
  EXPECT_FALSE(fs::exists(d + "/sheet.bmp"));
  // No archives at all.
  fs::create_directory(dir.path() / "empty");
  EXPECT_EQ(run(d + "/empty/kelvor.dat " + d + "/sheet.bmp"), 1);
  std::ifstream in(d + "/out.txt");
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(said.find("cannot open"), std::string::npos) << said;
}

}  // namespace
