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
#include "fuzz/fuzz_default_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fuzz_Default_World& f = *new Fuzz_Default_World("fuzz-scenario", ".scx");
  if (!f.write_input(data, size)) return 0;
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
    f.run_steps(3);
    const std::string saved = f.temp.native_path + ".out.scx";
    f.world.save_scenario(saved.c_str());
    std::remove(saved.c_str());
  } else if (f.world.scenario_damaged && !f.world.players.empty()) {
    std::abort();   // a damaged file leaves no players behind
  }
  compression_enabled = 1;
  return 0;
}
