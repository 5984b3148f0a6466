#include "testing/game_folder.h"

namespace fs = std::filesystem;

namespace testing_support {

bool link_default_game(const fs::path& built, const fs::path& folder, std::initializer_list<const char*> entries) {
  if (!fs::exists(built / "data" / "interfac.drs")) return false;
  fs::create_directories(folder);
  for (const char* entry : entries) {
    if (!fs::exists(built / entry)) continue;
    if (fs::path(entry) == "data") {
      // The game writes the computer players' rule files into "data\load\": each folder
      // keeps its own, so tests running side by side never write or delete each other's.
      fs::create_directories(folder / "data" / "load");
      for (const auto& e : fs::directory_iterator(built / "data"))
        if (e.path().filename() != "load") fs::create_symlink(e.path(), folder / "data" / e.path().filename());
      continue;
    }
    fs::create_symlink(built / entry, folder / entry);
  }
  return true;
}

}  // namespace testing_support
