#include "testing/game_folder.h"

namespace fs = std::filesystem;

namespace testing_support {

bool link_default_game(const fs::path& built, const fs::path& folder, std::initializer_list<const char*> entries) {
  if (!fs::exists(built / "data" / "interfac.drs")) return false;
  fs::create_directories(folder);
  for (const char* entry : entries)
    if (fs::exists(built / entry)) fs::create_symlink(built / entry, folder / entry);
  return true;
}

}  // namespace testing_support
