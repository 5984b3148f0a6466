// Scenario operations of the application object over the compressed stream: the raw header
// is skipped, names stay inside the scenario folder, and the world data file's head.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/basegame.h"
#include "app/core/compressed_stream.h"
#include "testing/app_sandbox.h"

namespace {

class Scenario_Game : public basegame {
 public:
  explicit Scenario_Game(program_info* info) : basegame(info, 0) {}
  KVO_Scenario* read_scenario(int stream) override {
    read_value = compressed_stream::read_u32(stream);
    return reinterpret_cast<KVO_Scenario*>(this);  // any non-null token
  }
  bool head(int* count) { return read_world_data_head(count); }
  std::uint32_t read_value = 0;
};

void write_scenario(const std::string& path, std::uint32_t header_size, std::uint32_t value) {
  int h = compressed_stream::open_write(path);
  ASSERT_GE(h, 0);
  compressed_stream::write_raw(h, "1.21", 4);
  compressed_stream::write_raw(h, &header_size, 4);
  std::vector<std::uint8_t> header(header_size, 0xab);
  if (header_size) compressed_stream::write_raw(h, header.data(), header_size);
  compressed_stream::write_u32(h, 77);  // the next object id
  compressed_stream::write_u32(h, value);
  ASSERT_EQ(compressed_stream::close(h), 0);
}

TEST(ScenarioOps, LoadSkipsTheRawHeaderAndStaysInTheFolder) {
  app_test::Sandbox box;
  program_info info;
  box.fill(info);
  std::string folder = (box.dir.path() / "scen").string() + "/";
  std::filesystem::create_directories(folder);
  copy_field(info.folders[program_info::SCENARIO_FOLDER], folder);
  write_scenario(folder + "hills.scx", 10, 4242);
  Scenario_Game g(&info);
  EXPECT_NE(g.load_scenario("hills.scx", 0), nullptr);
  EXPECT_EQ(g.read_value, 4242u);
  EXPECT_EQ(compressed_stream::current_handle(), -1);  // always closed again
  EXPECT_EQ(g.load_scenario("missing.scx", 0), nullptr);
  EXPECT_EQ(g.load_scenario(nullptr, 0), nullptr);
  EXPECT_EQ(g.load_scenario("hills.scx", 1), nullptr);  // no campaign open
  for (const char* name : {"../hills.scx", "..\\hills.scx", "c:hills.scx", "sub/hills.scx", ".."})
    EXPECT_EQ(g.load_scenario(name, 0), nullptr) << name;
  EXPECT_EQ(g.get_scenarion_checksum("../hills.scx"), 0);
  EXPECT_EQ(g.get_scenarion_checksum("missing.scx"), 0);
  // A header larger than the file fails the load, with the stream closed.
  write_scenario(folder + "short.scx", 0, 1);
  {
    int h = compressed_stream::open_write(folder + "cut.scx");
    std::uint32_t huge = 1u << 30;
    compressed_stream::write_raw(h, "1.21", 4);
    compressed_stream::write_raw(h, &huge, 4);
    compressed_stream::close(h);
  }
  EXPECT_EQ(g.load_scenario("cut.scx", 0), nullptr);
  EXPECT_EQ(compressed_stream::current_handle(), -1);
  EXPECT_NE(g.load_scenario("short.scx", 0), nullptr);
  EXPECT_EQ(g.read_value, 1u);
}

TEST(ScenarioOps, WorldDataHead) {
  app_test::Sandbox box;
  program_info info;
  box.fill(info);
  std::string file = (box.dir.path() / "kelvor.dat").string();
  copy_field(info.world_data_file, file);
  Scenario_Game g(&info);
  int count = -5;
  EXPECT_FALSE(g.head(&count));  // missing: no error, nothing read
  EXPECT_EQ(count, -5);
  int h = compressed_stream::open_write(file);
  compressed_stream::write(h, "VER 5.9", 8);
  compressed_stream::write_i16(h, 14);
  compressed_stream::close(h);
  EXPECT_TRUE(g.head(&count));
  EXPECT_EQ(count, 14);
  // The default world the build compiled: Gaia and the two peoples.
  const std::string built = std::string(SKARN_GAME_DIR) + "/data/kelvor.dat";
  copy_field(info.world_data_file, built);
  ASSERT_TRUE(g.head(&count));
  EXPECT_EQ(count, 3);
}

}  // namespace
