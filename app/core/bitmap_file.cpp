// The 8-bit bitmap writer, field by field.
#include "app/core/bitmap_file.h"

#include <cstdio>

#include "app/core/field_bytes.h"

// Lays out bitmap files in memory, 8-bit with a colour table or 24-bit without, and saves the
// 8-bit kind to disk. Fields go into a Field_Writer in file order, so moving a call moves a field.
// bmp8_file appends the rows to what bmp8_header returns, and write_bmp8 stores that result; the
// 24-bit form builds its own headers.
std::vector<std::uint8_t> bmp8_header(std::int32_t width, std::int32_t height,
                                      const platform::Palette_Entries& palette) {
  const std::uint32_t image = bmp8_row_bytes(width) * static_cast<std::uint32_t>(height);
  Field_Writer w;
  w.u8('B');
  w.u8('M');
  w.u32(BMP8_PIXEL_OFFSET + image);
  w.u32(0);
  w.u32(BMP8_PIXEL_OFFSET);
  w.u32(40);
  w.u32(static_cast<std::uint32_t>(width));
  w.u32(static_cast<std::uint32_t>(height));
  w.u16(1);  // planes
  w.u16(8);  // bits per pixel
  w.u32(0);  // no compression
  w.u32(image);
  w.u32(0);
  w.u32(0);
  w.u32(256);  // colours used
  w.u32(0);
  for (const platform::Palette_Entry& e : palette) {
    w.u8(e.blue);
    w.u8(e.green);
    w.u8(e.red);
    w.u8(0);
  }
  return std::move(w.bytes());
}

std::vector<std::uint8_t> bmp8_file(std::int32_t width, std::int32_t height, const std::uint8_t* indices,
                                    std::ptrdiff_t stride, const platform::Palette_Entries& palette) {
  // A null pixel pointer is accepted when either side is 0, since no row is read then.
  if (width < 0 || height < 0 || (width > 0 && height > 0 && !indices)) return {};
  std::vector<std::uint8_t> b = bmp8_header(width, height, palette);
  const std::uint32_t row = bmp8_row_bytes(width);
  b.reserve(b.size() + static_cast<std::size_t>(row) * static_cast<std::size_t>(height));
  // A positive height in the header means bottom-up rows, so the last row goes first. The width
  // test avoids offsetting a null pointer for a picture 0 wide.
  for (std::int32_t y = height - 1; y >= 0 && width > 0; --y) {
    const std::uint8_t* src = indices + static_cast<std::ptrdiff_t>(y) * stride;
    b.insert(b.end(), src, src + width);
    // A width of 5 gives a row of 8 bytes, so 3 zeros follow its pixels.
    b.insert(b.end(), row - static_cast<std::uint32_t>(width), std::uint8_t{0});
  }
  return b;
}

int write_bmp8(const std::string& native_path, std::int32_t width, std::int32_t height,
               const std::uint8_t* indices, std::ptrdiff_t stride, const platform::Palette_Entries& palette) {
  // Stricter than bmp8_file: refusing before fopen keeps an empty picture from truncating an
  // existing file.
  if (width <= 0 || height <= 0 || !indices) return 0;
  const std::vector<std::uint8_t> b = bmp8_file(width, height, indices, stride, palette);
  std::FILE* f = std::fopen(native_path.c_str(), "wb");
  if (!f) return 0;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose stands first so that the file is closed even after a short write; it also flushes, so
  // its failure counts too.
  return (std::fclose(f) == 0 && ok) ? 1 : 0;
}

std::vector<std::uint8_t> bmp24_file(std::int32_t width, std::int32_t height, const std::uint8_t* bgr,
                                     std::ptrdiff_t stride) {
  if (width < 0 || height < 0 || (width > 0 && height > 0 && !bgr)) return {};
  // 5 pixels take 15 bytes, rounded up to 16, which leaves one byte of padding.
  const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t image = row * static_cast<std::uint32_t>(height);
  Field_Writer w;
  w.u8('B');
  w.u8('M');
  w.u32(14 + 40 + image);
  w.u32(0);
  w.u32(14 + 40);
  w.u32(40);
  w.u32(static_cast<std::uint32_t>(width));
  w.u32(static_cast<std::uint32_t>(height));
  w.u16(1);   // planes
  w.u16(24);  // bits per pixel
  w.u32(0);   // no compression
  w.u32(image);
  w.u32(0);
  w.u32(0);
  w.u32(0);
  w.u32(0);
  std::vector<std::uint8_t> b = std::move(w.bytes());
  for (std::int32_t y = height - 1; y >= 0 && width > 0; --y) {
    const std::uint8_t* src = bgr + static_cast<std::ptrdiff_t>(y) * stride;
    b.insert(b.end(), src, src + 3 * static_cast<std::size_t>(width));
    b.insert(b.end(), row - 3 * static_cast<std::uint32_t>(width), std::uint8_t{0});
  }
  return b;
}
