// Debug logs: inactive logs open nothing; an active log tries its name, then 01 to 24, then
// the same 25 names in the root of drive C, and gives up after that.
#include "app/core/debug_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "testing/app_sandbox.h"

namespace {

namespace fs = std::filesystem;

TEST(DebugLog, InactiveLogOpensNothing) {
  app_test::Sandbox box;
  debug_log log;
  EXPECT_STREQ(log.name(), "kellog");
  log.open(nullptr, 0);
  EXPECT_FALSE(log.is_open());
  EXPECT_FALSE(log.gave_up());
}

TEST(DebugLog, NumberedNamesInTheLogFolder) {
  app_test::Sandbox box;
  fs::path folder = box.dir.path() / "logs";
  fs::create_directories(folder);
  std::snprintf(debug_log_folder, sizeof debug_log_folder, "%s/", folder.c_str());
  std::snprintf(debug_log_suffix, sizeof debug_log_suffix, "-x");
  // The unnumbered file cannot be written (a folder stands in its way): 01 is next.
  fs::create_directories(folder / "game-x.txt");
  {
    debug_log log;
    log.set_active(1);
    log.open("game", 1);
    ASSERT_TRUE(log.is_open());
    EXPECT_EQ(fs::path(log.path()).filename(), "game-x01.txt");
    log.write("a message %d", 5);  // writes nothing
  }
  EXPECT_TRUE(fs::exists(folder / "game-x01.txt"));
  EXPECT_EQ(fs::file_size(folder / "game-x01.txt"), 0u);
  debug_log_folder[0] = debug_log_suffix[0] = 0;
}

TEST(DebugLog, GivesUpAfterFiftyNames) {
  app_test::Sandbox box;
  fs::path folder = box.dir.path() / "blocked";
  fs::create_directories(folder);
  std::snprintf(debug_log_folder, sizeof debug_log_folder, "%s/", folder.c_str());
  // Every name in the folder and on drive C is taken by a folder.
  fs::path drive_c = platform::map_path("c:\\");
  fs::create_directories(folder / "kellog.txt");
  fs::create_directories(drive_c / "kellog.txt");
  for (int k = 1; k < 25; ++k) {
    char n[32];
    std::snprintf(n, sizeof n, "kellog%.2d.txt", k);
    fs::create_directories(folder / n);
    fs::create_directories(drive_c / n);
  }
  debug_log log;
  log.set_active(1);
  log.open(nullptr, 1);
  EXPECT_FALSE(log.is_open());
  EXPECT_TRUE(log.gave_up());
  // The 25th name on drive C is free again: the next open finds it.
  fs::remove(drive_c / "kellog24.txt");
  log.open(nullptr, 1);
  EXPECT_TRUE(log.is_open());
  debug_log_folder[0] = 0;
}

}  // namespace
