// The campaign screens' position tables on arbitrary text: never more places than the
// table's length, and every field a given number or its default.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screens/campaign_positions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int lines : {8, 12}) {
    const auto places = campaign_positions::parse(text, lines, campaign_positions::MISSION_DEFAULTS);
    if (int(places.size()) > lines) __builtin_trap();
    for (const auto& p : places)
      for (int v : p.fields)
        if (v < -100000 || v > 100000) __builtin_trap();
  }
  return 0;
}
