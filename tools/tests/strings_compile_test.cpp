// The build's string table in the game folder is one the game can load.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/string_library.h"

TEST(GameStrings, TheBuildWritesALoadableStringTable) {
  namespace fs = std::filesystem;
  fs::path old = fs::current_path();
  fs::current_path(SKARN_GAME_DIR);
  platform::String_Library lib;
  EXPECT_TRUE(lib.load("language.dll")) << lib.problem();
  fs::current_path(old);
}
