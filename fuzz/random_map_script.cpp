// Any script run on a 32 x 32 test world ends, with its sets within their bounds. The map is
// small because every input runs every pass over every tile; each pass meets the same code on
// a small map as on a large one. (A 16 x 16 map runs 1.8 times the inputs a second but
// reaches less: some lands and placements need the room.)
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/core/random.h"
#include "fuzz/fuzz_repeat_check.h"
#include "scenario/random_map/kvo_random_map_script.h"
#include "testing/map_world.h"

namespace {
std::string source(const char* path) {
  std::ifstream in(std::filesystem::path(SKARN_SOURCE_DIR) / path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::map<int32_t, std::string>& words() {
  static const std::map<int32_t, std::string> table = [] {
    std::map<int32_t, std::string> t;
    std::istringstream in(source("data-src/strings/random_map.txt"));
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#' && line.find('\t') != std::string::npos)
        t[std::stoi(line.substr(0, line.find('\t')))] = line.substr(line.find('\t') + 1);
    return t;
  }();
  return table;
}
}  // namespace

namespace {
// One generation; described by the map and the number of objects placed.
std::string generate(const uint8_t* data, size_t size, bool describe) {
  static const std::string prelude = source("data-src/random/prelude.rms");
  const std::string script(reinterpret_cast<const char*>(data), size);
  testing_support::Map_World w(32, 32);
  VORSK_Random_Map_Script compiler("fuzz", 1);
  compiler.world = &w.world;
  compiler.player_count = 5;
  compiler.words = [](int32_t id) {
    auto it = words().find(id);
    return it == words().end() ? std::string() : it->second;
  };
  compiler.built_in = [&](int32_t id, std::string& out) {
    if (id == 1) out = script;
    else if (id == KVO_Random_Map_Script::PRELUDE) out = prelude;
    else return false;
    return true;
  };
  skarn_srand(14);
  if (!compiler.generate()) __builtin_trap();
  if (compiler.object_set->entry_count > 99 || compiler.land_set->land_count > 99) __builtin_trap();
  return describe ? testing_support::map_dump(*w.map) + std::to_string(w.live.size()) : std::string();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_run_checked(data, size, generate);
}
