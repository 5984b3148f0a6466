// Screen information scan of arbitrary bytes; every name stays within its limit.
#include <cstdint>

#include "ui/sin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  screen_info info;
  const int n = parse_screen_info(reinterpret_cast<const char*>(data), size, info);
  if (n < 0 || n > 65) __builtin_trap();
  for (const auto& g : info.backgrounds)
    if (g.name.size() > 259 || g.second_name.size() > 259) __builtin_trap();
  if (info.popup_name.size() > 259 || info.palette_name.size() > 259) __builtin_trap();
  return 0;
}
