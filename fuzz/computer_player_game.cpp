// Saved games of computer players on arbitrary bytes (the corpus: a game of two computer
// players, its stream uncompressed): the default world loads the input, its bytes as the
// stream's in stored blocks. Damage in a computer player's record or in the rule engine's
// refuses the whole game, leaving no player behind; a game that loads has every computer
// player's record read whole, plays a few steps with its rules and saves again, its players
// going on from what they saved.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ai/vorsk_main_decision_ai.h"
#include "app/core/compressed_stream.h"
#include "fuzz/fuzz_default_world.h"
#include "fuzz/fuzz_repeat_check.h"
#include "world/vorsk_player.h"

namespace {
// Described by the game saved after the steps.
std::string load_and_play(const uint8_t* data, size_t size, bool describe) {
  static Fuzz_Default_World& f = *new Fuzz_Default_World("fuzz-computer", ".gax");
  if (!f.write_input_stored(data, size)) return {};
  const int ok = f.world.load_game(f.temp.native_path.c_str(), 0);
  std::remove(f.temp.native_path.c_str());
  compression_enabled = 0;
  if (!ok) {
    if (!f.world.players.empty()) std::abort();
    compression_enabled = 1;
    f.empty_map();
    return "refused";
  }
  for (auto& p : f.world.players)
    if (auto* vp = dynamic_cast<VORSK_Player*>(p.get()); vp && vp->ai && !vp->ai->loaded_whole) std::abort();
  f.run_steps(3);
  const std::string saved = f.temp.native_path + ".out";
  f.world.save_game(saved.c_str(), 0);
  f.run_steps(1);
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
