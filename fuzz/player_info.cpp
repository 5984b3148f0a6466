// The player information reader on arbitrary (already inflated) bytes: it accepts a whole
// file or refuses it, and what it accepts is saved and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/core/kvo_game_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KVO_Game_Info info("");
  if (!info.apply_file_bytes({data, size})) {
    if (info.get_profile_count() != 0) __builtin_trap();  // a refused file adds nothing
    return 0;
  }
  std::vector<std::uint8_t> saved = info.to_file_bytes();
  KVO_Game_Info again("");
  if (!again.apply_file_bytes(saved) || again.to_file_bytes() != saved) __builtin_trap();
  info.select_campaign(0);
  info.complete_scenario();
  info.get_scenario_names(nullptr);
  return 0;
}
