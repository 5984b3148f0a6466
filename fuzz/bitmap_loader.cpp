// The bitmap loader on any bytes, and what follows a successful load: mapping onto a
// palette (plain and transparent), row spans and the copies into an area-like destination.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto block = dib_load_bytes({data, size});
  if (!block) return 0;
  if (block->header.width <= 0 || block->rows() <= 0) __builtin_trap();
  std::vector<platform::Palette_Entry> entries(256);
  for (int i = 0; i < 256; ++i)
    entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i), 0};
  platform::Gdi_Palette palette(entries);
  dib_map_to_palette(*block, palette, size & 1, size & 2);
  if (block->colors.size() != 256) __builtin_trap();
  if (block->header.bit_count != 8 || block->header.compression != DIB_RGB) return 0;
  Dib_Row_Spans spans;
  dib_build_row_spans(*block, spans, block->image.data());
  Dib_Info_Header dest;
  dest.width = 64;
  dest.height = -48;
  std::vector<std::uint8_t> pixels(64 * 48);
  const std::int32_t w = block->header.width, h = block->rows();
  const Draw_Rect clip{3, 2, 60, 40};
  dib_stretch_copy(dest, pixels.data(), &clip, -5, -3, 70, 50, block->header, block->image.data(), 0, 0, w, h, 1,
                   size & 4, size & 8);
  dib_stretch_copy_transparent(dest, pixels.data(), nullptr, 10, 10, w / 2 + 1, h * 2, block->header,
                               block->image.data(), &spans, 0, 0, w, h, 1, size & 16, 0, 0);
  return 0;
}
