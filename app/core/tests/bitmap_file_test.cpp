// The 8-bit bitmap writer read back by an independent reader, and its header for writers
// that stream the rows.
#include "app/core/bitmap_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/field_bytes.h"
#include "testing/image_oracle.h"
#include "testing/temp_dir.h"

namespace {

// Gives each channel its own sequence: red climbs, green falls and blue steps by 7 modulo 256, so
// a writer or reader that mixes up channels is caught. Entry 2 has red 2, green 253 and blue 14.
platform::Palette_Entries test_palette() {
  platform::Palette_Entries pal;
  for (int i = 0; i < 256; ++i)
    pal[i] = platform::Palette_Entry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                     static_cast<std::uint8_t>((i * 7) & 255), 0};
  return pal;
}

// Widths on and off a multiple of 4, read from rows with a stride wider than the picture.
TEST(Bitmap_File, PillowReadsThePixelsAndTheColourTable) {
  const platform::Palette_Entries pal = test_palette();
  for (const int w : {64, 13, 1}) {
    const int h = 5, stride = w + 7;
    // The 7 spare bytes of each row stay 0xEE. A writer that stepped by the width instead of the
    // stride would take them for pixels from the second row on.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) rows[y * stride + x] = static_cast<std::uint8_t>((y * 16 + x * 3) & 255);
    testing_support::Temp_Dir dir;
    const std::string path = dir.str() + "/picture.bmp";
    ASSERT_EQ(write_bmp8(path, w, h, rows.data(), stride, pal), 1) << w;
    testing_support::Read_Picture pic;
    std::string error;
    ASSERT_TRUE(testing_support::read_picture(path, pic, &error)) << error;
    EXPECT_EQ(pic.mode, "P");
    ASSERT_EQ(pic.width, w);
    ASSERT_EQ(pic.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(pic.pixels[y * w + x], rows[y * stride + x]) << w << ": " << x << "," << y;
    // Three bytes for each of the 256 entries: the reader hands the table back as red, green, blue
    // without the fourth byte.
    ASSERT_EQ(pic.palette.size(), 768u);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(pic.palette[3 * i], pal[i].red) << i;
      ASSERT_EQ(pic.palette[3 * i + 1], pal[i].green) << i;
      ASSERT_EQ(pic.palette[3 * i + 2], pal[i].blue) << i;
    }
  }
}

TEST(Bitmap_File, HeaderGivesTheSizesOfTheWholeFile) {
  const std::vector<std::uint8_t> head = bmp8_header(13, 3, test_palette());
  ASSERT_EQ(head.size(), BMP8_PIXEL_OFFSET);
  EXPECT_EQ(head[0], 'B');
  EXPECT_EQ(head[1], 'M');
  // A row of 13 pixels takes 16 bytes, so 3 rows add 48 bytes to the pixel offset.
  EXPECT_EQ(load_le32(&head[2]), BMP8_PIXEL_OFFSET + 16 * 3) << "rows padded to 16 bytes";
  EXPECT_EQ(load_le32(&head[10]), BMP8_PIXEL_OFFSET);
  EXPECT_EQ(load_le32(&head[18]), 13u);
  EXPECT_EQ(load_le32(&head[22]), 3u);
  EXPECT_EQ(load_le16(&head[28]), 8);
  EXPECT_EQ(load_le32(&head[34]), 16u * 3);
  // Stored blue, green, red, 0.
  EXPECT_EQ(head[54 + 4 * 2], test_palette()[2].blue);
  // The colour table starts at byte 54 with 4 bytes an entry, so entry 2 begins at byte 62: blue
  // 14 there, red 2 at byte 64.
  EXPECT_EQ(head[54 + 4 * 2 + 2], test_palette()[2].red);
  EXPECT_EQ(head[54 + 4 * 2 + 3], 0);
}

TEST(Bitmap_File, EmptyOrUnwritablePicturesFail) {
  const std::uint8_t px[4] = {};
  testing_support::Temp_Dir dir;
  EXPECT_EQ(write_bmp8(dir.str() + "/empty.bmp", 0, 4, px, 4, test_palette()), 0);
  EXPECT_EQ(write_bmp8(dir.str() + "/none.bmp", 4, 1, nullptr, 4, test_palette()), 0);
  EXPECT_EQ(write_bmp8(dir.str() + "/missing/x.bmp", 4, 1, px, 4, test_palette()), 0);
  // Width 0 is refused by write_bmp8 above but accepted here. With no pixels to copy, null rows do
  // no harm, while a negative width gives no bytes at all.
  EXPECT_EQ(bmp8_file(0, 7, nullptr, 0, test_palette()).size(), BMP8_PIXEL_OFFSET) << "headers alone";
  EXPECT_TRUE(bmp8_file(-1, 7, px, 4, test_palette()).empty());
}

}  // namespace
