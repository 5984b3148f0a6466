// Scenario files on arbitrary bytes: the default world starts a two-player scenario game
// from the input (the stream uncompressed, so the fuzzer reaches every field behind the raw
// version and header). A refused file leaves no players behind; what was read must survive
// a few steps and be written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/compressed_stream.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "world/kvo_game_world.h"
#include "world/vorsk_world.h"

namespace {
struct Fuzz_World {
  Fuzz_World() : temp(platform::create_temp_file({}, "fuzz-scenario", ".scx")) {
    if (temp.file) std::fclose(temp.file);
    loaded = world.load_data_file(SKARN_GAME_DIR "/data/kelvor.dat", nullptr, nullptr) != 0;
    platform::use_manual_clock(0);
  }
  platform::Temp_File temp;
  VORSK_World world;
  bool loaded = false;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fuzz_World& f = *new Fuzz_World;
  if (!f.loaded || !f.temp.file) return 0;
  std::FILE* out = std::fopen(f.temp.native_path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  compression_enabled = 0;
  KVO_New_Game_Settings s;
  s.player_count = 2;
  s.map_width = s.map_height = 32;
  s.fixed_seed = 3;
  for (int i = 1; i <= 2; ++i) s.civilization[size_t(i)] = uint8_t(i);
  // Without a game object the scenario folder is empty: the name is the whole path.
  s.scenario_name = f.temp.native_path;
  const int ok = f.world.new_game(s, 1);
  std::remove(f.temp.native_path.c_str());
  if (ok) {
    world_forced_step = 1;
    for (int i = 0; i < 3; ++i) {
      platform::advance_manual_time(100);
      f.world.update();
    }
    world_forced_step = 0;
    const std::string saved = f.temp.native_path + ".out.scx";
    f.world.save_scenario(saved.c_str());
    std::remove(saved.c_str());
  } else if (f.world.scenario_damaged && !f.world.players.empty()) {
    std::abort();   // a damaged file leaves no players behind
  }
  compression_enabled = 1;
  return 0;
}
