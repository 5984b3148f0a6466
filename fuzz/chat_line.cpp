// Chat and trigger lines from other players and scenarios: the colour tag is read only at
// the start, the rest is kept as it was and never longer than the line limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "screens/game_messages.h"

namespace {
int slot_colour(int slot) { return slot % 9 - 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const char* text = line.c_str();   // the line up to its first NUL, as the chat log holds it
  for (int trigger = 0; trigger < 2; ++trigger) {
    const game_messages::Tagged_Line t =
        trigger ? game_messages::parse_trigger_tag(text) : game_messages::parse_color_tag(text, slot_colour);
    if (t.text.size() > game_messages::LINE_LIMIT) __builtin_trap();
    // What is left is the line from the end of a leading tag (0, 3, 5 to 8 characters) on.
    const std::size_t length = std::strlen(text);
    bool found = false;
    for (std::size_t k : {0, 3, 5, 6, 7, 8}) {
      if (k > length) continue;
      const std::size_t rest = std::min(length - k, game_messages::LINE_LIMIT);
      found = found || (t.text.size() == rest && std::memcmp(text + k, t.text.data(), rest) == 0);
    }
    if (!found) __builtin_trap();
  }
  return 0;
}
