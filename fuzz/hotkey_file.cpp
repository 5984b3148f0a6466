// The hotkey file reader on arbitrary (already inflated) bytes: it accepts a whole file or
// changes nothing, and the game's look-ups stay safe on whatever it accepted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/core/vorsk_hotkey_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VORSK_Hotkey_Table t("", nullptr, {});
  std::vector<std::uint8_t> before = t.to_file_bytes();
  if (!t.apply_file_bytes({data, size})) {
    if (t.to_file_bytes() != before) __builtin_trap();
    return 0;
  }
  for (int id = 16000; id < 16900; id += 7) t.get_production_key(id);
  int group = 1;
  t.find_key(group, 'A', false, false, false);
  t.get_command_key(13);
  return 0;
}
