// Saved games on arbitrary bytes: the default world loads the input as a saved game (the
// stream uncompressed, so the fuzzer reaches every field), and what it read must survive a
// few steps and save again. A refused file leaves the world reset and empty.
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
  Fuzz_World() : temp(platform::create_temp_file({}, "fuzz-saved", ".gax")) {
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
  // Kept for the whole run (the program's movement searches are bound to it until exit).
  static Fuzz_World& f = *new Fuzz_World;
  if (!f.loaded || !f.temp.file) return 0;
  std::FILE* out = std::fopen(f.temp.native_path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  compression_enabled = 0;
  const int ok = f.world.load_game(f.temp.native_path.c_str(), 0);
  std::remove(f.temp.native_path.c_str());
  if (!ok) {
    if (!f.world.players.empty()) std::abort();   // a refused file leaves no players behind
    compression_enabled = 1;
    return 0;
  }
  world_forced_step = 1;
  for (int i = 0; i < 3; ++i) {
    platform::advance_manual_time(100);
    f.world.update();
  }
  world_forced_step = 0;
  const std::string saved = f.temp.native_path + ".out";
  f.world.save_game(saved.c_str(), 0);
  std::remove(saved.c_str());
  compression_enabled = 1;
  return 0;
}
