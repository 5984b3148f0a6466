// The environment expansion on any text, with a few keys set: never past its limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/clt_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool filled = [] {
    g_Env().Set("LauncherDir", "C:\\Games\\Launcher");
    g_Env().Set("Holder", "$[LauncherDir]$");
    g_Env().Set("Long", std::string(1000, 'v').c_str());
    return true;
  }();
  (void)filled;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CltString expanded = clt_ExpandEnvString(text.c_str());
  if (expanded.GetLength() > 1023) __builtin_trap();
  return 0;
}
