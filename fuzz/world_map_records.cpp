// The map's records read from arbitrary bytes: the 49,640-byte world data block, the saved
// game record and the scenario record, and the terrain, border and terrain-object texts. The
// first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <filesystem>

#include "app/core/record_io.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool quiet = [] {
    terrain_shape_loader() = [](const std::string&, int32_t, KVO_Shape*& s) {
      s = nullptr;
      return true;
    };
    return true;
  }();
  (void)quiet;
  const uint8_t mode = data[0] % 6;
  const uint8_t* body = data + 1;
  const size_t n = size - 1;
  KVO_Game_World world;
  Sound_Table sounds;
  KVO_Memory_Reader in(body, n);
  if (mode == 0) {
    KVO_Map map(in, sounds, &world, 0);
    if (map.ok()) {
      KVO_Memory_Writer out;
      map.write_data(out, sounds);
    }
    return 0;
  }
  KVO_Map map(&world);
  if (mode == 1) {
    if (map.read_state(in)) map.set_elevation_rect(0, 0, map.width, map.height, 0, 1, 1);
    return 0;
  }
  if (mode == 2) {
    if (map.read_scenario_tiles(in)) {
      KVO_Memory_Writer out;
      map.write_state(out);
    }
    return 0;
  }
  // The text readers read files: write the bytes to a private one.
  static const std::string file =
      (std::filesystem::temp_directory_path() / "skarn-fuzz-world-map-text.txt").string();
  const char* path = file.c_str();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(body), std::streamsize(n));
  if (mode == 3) map.read_terrain_text(path, sounds);
  if (mode == 4) map.read_border_text(path, sounds);
  if (mode == 5) {
    map.terrains[0].loaded = map.terrains[1].loaded = 1;
    map.read_terrain_objects_text(path);
  }
  std::remove(path);
  return 0;
}
