// Saved games on arbitrary bytes: the default world loads the input as a saved game (the
// stream's bytes as they stand, in stored blocks, so the fuzzer reaches every field), and
// what it read must survive a few steps and save again. A refused file leaves the world
// reset and empty. The seeds: a game written by an earlier version, and one written today
// (the earlier one is refused).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/core/compressed_stream.h"
#include "fuzz/fuzz_default_world.h"
#include "fuzz/fuzz_repeat_check.h"

namespace {
// Described by the game saved after the steps.
std::string load_and_play(const uint8_t* data, size_t size, bool describe) {
  // Kept for the whole run (the program's movement searches are bound to it until exit).
  static Fuzz_Default_World& f = *new Fuzz_Default_World("fuzz-saved", ".gax");
  if (!f.write_input_stored(data, size)) return {};
  const int ok = f.world.load_game(f.temp.native_path.c_str(), 0);
  std::remove(f.temp.native_path.c_str());
  compression_enabled = 0;
  if (!ok) {
    if (!f.world.players.empty()) std::abort();   // a refused file leaves no players behind
    compression_enabled = 1;
    f.empty_map();
    return "refused";
  }
  f.run_steps(3);
  const std::string saved = f.temp.native_path + ".out";
  f.world.save_game(saved.c_str(), 0);
  const std::string described = describe ? fuzz_file_text(saved) : std::string();
  std::remove(saved.c_str());
  compression_enabled = 1;
  f.empty_world();
  return described;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_run_checked(data, size, load_and_play);
}
