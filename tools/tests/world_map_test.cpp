// skarn-tool world map on the compiled default world: an 8-bit picture of the map drawn
// through the map view, read back by Pillow, and the refusals of what it cannot draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "testing/image_oracle.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string tool = SKARN_TOOL_PATH;
const std::string data_file = SKARN_GAME_DIR "/data/kelvor.dat";

int run(const std::string& args, const std::string& dir) {
  const int status = std::system((tool + " world map " + args + " >" + dir + "/out.txt 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(World_Map, draws_the_map_with_terrain_fog_and_units) {
  ASSERT_TRUE(fs::exists(data_file)) << "the default data is not built";
  testing_support::Temp_Dir dir;
  const std::string out = dir.str() + "/map.bmp";
  ASSERT_EQ(run(data_file + " " + out + " --size 640x480 --detail 2 --objects 40", dir.str()), 0);
  testing_support::Read_Picture pic;
  std::string error;
  ASSERT_TRUE(testing_support::read_picture(out, pic, &error)) << error;
  EXPECT_EQ(pic.mode, "P");
  EXPECT_EQ(pic.width, 640);
  EXPECT_EQ(pic.height, 480);
  std::set<int> colours(pic.pixels.begin(), pic.pixels.end());
  EXPECT_GT(colours.size(), 60u);
  // Grass greens, water blues and player-colour pixels of the units (16 to 31).
  int player = 0;
  for (int p : pic.pixels) player += p >= 16 && p <= 31;
  EXPECT_GT(player, 50);
}

TEST(World_Map, refuses_what_it_cannot_draw) {
  testing_support::Temp_Dir dir;
  const std::string d = dir.str();
  EXPECT_EQ(run("", d), 2);
  EXPECT_EQ(run(data_file + " " + d + "/m.bmp --detail 4", d), 2);
  EXPECT_EQ(run(data_file + " " + d + "/m.bmp --size 10x10", d), 2);
  EXPECT_FALSE(fs::exists(d + "/m.bmp"));
  // The archives and the world but no terrain tables.
  for (const char* a : {"interfac.drs", "graphics.drs", "terrain.drs", "shadow.col", "kelvor.dat"})
    fs::copy_file(fs::path(SKARN_GAME_DIR) / "data" / a, dir.path() / a);
  EXPECT_EQ(run(d + "/kelvor.dat " + d + "/m.bmp", d), 1);
  EXPECT_FALSE(fs::exists(d + "/m.bmp"));
  std::ifstream in(d + "/out.txt");
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(said.find("TILEEDGE.DAT"), std::string::npos) << said;
}

}  // namespace
