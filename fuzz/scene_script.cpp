// The scene script reader on arbitrary text: a refused script leaves the caller's elements
// as they were; a read one has texts within the cut, widths and heights inside the 800 x
// 600 design, and its length from a WND record when it has one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "screens/scene_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const uint8_t colour[3] = {255, 255, 255};
  Scene_Script s;
  s.elements.resize(1);
  std::string error;
  const bool ok = read_scene_script(text, 400, [](int id) { return id % 2 ? std::string("t") : std::string(); },
                                    colour, s, error);
  if (!ok) {
    if (s.elements.size() != 1 || error.empty()) __builtin_trap();
    return 0;
  }
  bool window = false;
  for (const Scene_Element& e : s.elements) {
    if (e.text.size() > SCENE_TOKEN_LIMIT || e.status != Scene_Element::WAITING) __builtin_trap();
    if (int64_t(e.x) + e.width - 1 > 800 || int64_t(e.y) + e.height - 1 > 600) __builtin_trap();
    if (e.kind < 0 || e.kind > 5) __builtin_trap();
    window = window || e.kind == Scene_Element::WND;
  }
  if (window != (s.end_mode == 0)) __builtin_trap();
  return 0;
}
