// The details lines of a multiplayer save on arbitrary bytes: the input is the header, and
// its first bytes double as the string table's texts, so hostile formats meet hostile
// header texts. Every line is bounded by its fields and formats; nothing may crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "comm/kvo_mp_saved_games.h"
#include "screens/vorsk_screen_mp_saved_games.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MP_Save_Header h;
  const bool readable = h.parse(std::span<const uint8_t>(data, size));
  const std::string texts(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  auto text = [&](int id) {
    if (id % 3 != 0) return std::string("%s ") + std::to_string(id);
    return texts.substr(std::min(size_t(id) % 7, texts.size()));
  };
  const auto lines = mp_save_details(h, readable, text);
  if (lines.empty() || lines.size() > 8) std::abort();
  for (const std::string& l : lines)
    if (l.size() > 8192) std::abort();
  return 0;
}
