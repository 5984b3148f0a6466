// The launcher's setup-file reader on any text: every value within its limit, none empty.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "launcher/clt_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* section : {"Registry", "Files", "STARTUP", ""})
    for (const char* key : {"Company", "Launcher", "installdx", ""}) {
      const auto value = clt_ProfileValue(text, section, key);
      if (value && (value->empty() || value->size() > CLT_PROFILE_VALUE_LIMIT)) __builtin_trap();
      clt_ProfileNumber(text, section, key, 123456);
    }
  return 0;
}
