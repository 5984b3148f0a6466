// The palette readers on any text: the game's palette text and the palette source of the
// tools. What they accept is a whole palette; the files made from a source read back equal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "media/palette_file.h"
#include "media/palette_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int static_colors : {0, 1}) {
    auto p = parse_palette_text(text, static_colors);
    if (p && (p->size() < 1 || p->size() > 256)) __builtin_trap();
  }
  platform::Palette_Entries entries{};
  std::string error;
  if (parse_palette_source(text, entries, error)) {
    auto p = parse_palette_text(palette_file_text(entries), 0);
    if (!p || p->size() != 256) __builtin_trap();
    for (int i = 1; i < 255; ++i)
      if (!(p->entries()[i] == entries[i])) __builtin_trap();
    shadow_table_text(entries);
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}
