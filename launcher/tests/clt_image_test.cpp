// Pixel formats and images: packing, strides of both image classes, orientation addressing,
// conversion and the cells of an image without a cell table.
#include "launcher/clt_image.h"
#include "platform/display.h"

#include <gtest/gtest.h>

namespace {

// Only for built-in ids: the lookup returns null for others, such as 0 and 9, and this
// dereferences it.
const CltPixelFormat& format(std::uint32_t id) { return *clt_BuiltInFormat(id); }

}  // namespace

TEST(CltPixelFormat, PackAndUnpackTable) {
  struct Case {
    std::uint32_t id;
    std::array<std::uint8_t, 4> bytes;  // the pixel in memory
    std::array<std::uint8_t, 4> rgba;   // unpacked
  } cases[] = {
      {PF_565, {0xFF, 0xFF, 0, 0}, {248, 252, 248, 0}},
      {PF_565, {0x1F, 0x00, 0, 0}, {248, 0, 0, 0}},
      {PF_BGRA32, {1, 2, 3, 4}, {3, 2, 1, 4}},
      {PF_RGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {PF_ARGB32, {4, 1, 2, 3}, {1, 2, 3, 4}},
      {PF_BGR24, {1, 2, 3, 0}, {3, 2, 1, 0}},
      {PF_RGB24, {1, 2, 3, 0}, {1, 2, 3, 0}},
      {PF_GREY8, {0x42, 0, 0, 0}, {0x42, 0x42, 0x42, 0}},
      {PF_INDEX8, {7, 0, 0, 0}, {7, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Unpacking 565 shifts each field up and leaves the low bits 0, so a full field gives 31 << 3
    // = 248 or 63 << 2 = 252, never 255.
    EXPECT_EQ(format(c.id).Unpack(c.bytes.data()), c.rgba) << c.id;
    // Packing what was unpacked gives the pixel back wherever no bits are lost.
    if (c.id != PF_GREY8 && c.id != PF_565) {
      // Starts as zeros because Pack writes just the bytes of the pixel, while the comparison
      // covers all four.
      std::array<std::uint8_t, 4> packed{};
      format(c.id).Pack(packed.data(), c.rgba);
      EXPECT_EQ(packed, c.bytes) << c.id;
    }
  }
  std::array<std::uint8_t, 4> out{};
  // Packing drops the low bits: 255 becomes 31 in five bits and 63 in six, which together fill all
  // 16.
  format(PF_565).Pack(out.data(), {255, 255, 255, 255});
  EXPECT_EQ(out[0] | out[1] << 8, 0xFFFF);
  format(PF_GREY8).Pack(out.data(), {0x10, 0x20, 0x40, 0});
  // The result is 0x10 + 0x20 + 0x40 and not their average, 0x25. This is why grey is left out of
  // the round trip above.
  EXPECT_EQ(out[0], 0x70);
  EXPECT_EQ(clt_BuiltInFormat(0), nullptr);
  EXPECT_EQ(clt_BuiltInFormat(9), nullptr);
  // The masks 0x1F, 0x7E0 and 0xF800 cover the 16 bits without overlapping.
  EXPECT_EQ(format(PF_565).Fields(),
            (std::array<std::uint32_t, 16>{0, 0x1F, 3, 3, 0x7E0, 0, 8, 0xF800, 0, 0, 0, 0, 8, 2, 16, 3}));
}

TEST(CltImage, StridesOfTheTwoClasses) {
  CltImage plain;
  CltDibImage section;
  ASSERT_TRUE(plain.Create(format(PF_BGR24), 3, 2, 1));
  ASSERT_TRUE(section.Create(format(PF_BGR24), 3, 2, 1));
  // Three pixels of 3 bytes take 9. The plain image rounds that up to an even 10, the section to a
  // multiple of 4, as Windows requires for the rows of a bitmap. Code that walks rows must
  // therefore use m_nStride and never width times pixel size.
  EXPECT_EQ(plain.m_nStride, 10);
  EXPECT_EQ(section.m_nStride, 12);
  EXPECT_EQ(plain.m_nSize, 20u);
  EXPECT_EQ(section.m_nSize, 24u);
  // Other code may count on a new image being all zero, as the filter tests do.
  for (std::uint32_t i = 0; i < plain.m_nSize; ++i) EXPECT_EQ(plain.m_pBits[i], 0);
}

TEST(CltImage, RefusedCreatesLeaveNoPixels) {
  CltImage plain;
  ASSERT_TRUE(plain.Create(format(PF_BGRA32), 4, 4, 1));
  // The image already holds pixels here, so a refused Create must also drop the old ones and not
  // leave them behind with a mismatched format.
  EXPECT_FALSE(plain.Create(CltPixelFormat{}, 4, 4, 1));
  EXPECT_EQ(plain.m_pBits, nullptr);
  // A width of 9000 is refused although the image would take only 144000 bytes, so the limit is on
  // the dimension and not on memory.
  EXPECT_FALSE(plain.Create(format(PF_BGRA32), 9000, 4, 1));
  // A section can store its rows from either end, which orientations 1 and 3 need, but it cannot
  // mirror its columns, so 2 and 4 are refused. The format must be one the section supports as
  // well.
  struct Case {
    std::uint32_t id;
    std::int32_t orientation;
    bool made;
  } cases[] = {{PF_BGRA32, 1, true}, {PF_BGR24, 3, true},  {PF_GREY8, 1, true}, {PF_BGRA32, 2, false},
               {PF_BGRA32, 4, false}, {PF_RGBA32, 1, false}, {PF_565, 1, false}};
  for (const Case& c : cases) {
    CltDibImage section;
    EXPECT_EQ(section.Create(format(c.id), 5, 3, c.orientation), c.made) << c.id << "/" << c.orientation;
    EXPECT_EQ(section.m_pBits != nullptr, c.made) << c.id << "/" << c.orientation;
  }
  CltDibImage grey;
  ASSERT_TRUE(grey.Create(format(PF_GREY8), 5, 3, 1));
  EXPECT_EQ(grey.m_nStride, 8);
  // The loop below indexes the table, so a wrong size has to end the test here.
  ASSERT_EQ(grey.m_ColourTable.size(), 256u);
  // Steps of 51 visit 0, 51, 102 and so on up to 255, which includes both ends of the grey ramp.
  for (std::size_t i = 0; i < 256; i += 51) {
    const auto g = static_cast<std::uint8_t>(i);
    EXPECT_EQ(grey.m_ColourTable[i], (std::array<std::uint8_t, 4>{g, g, g, 0}));
  }
}

TEST(CltImage, AddressingByOrientation) {
  // The orientation decides which corner of memory holds pixel (0, 0) and the sign of the two
  // steps. For orientation 4 in a 4 by 3 image this is the last pixel, at 2 * 16 + 3 * 4 = 44, and
  // both steps are negative.
  struct Case {
    std::int32_t orientation;
    std::int32_t first_row, first_column, pixel_step_sign, row_step_sign;
  } cases[] = {{1, 0, 0, 1, 1}, {2, 0, 3, -1, 1}, {3, 2, 0, 1, -1}, {4, 2, 3, -1, -1}, {5, -1, -1, 0, 0}};
  for (const Case& c : cases) {
    CltImage image;
    ASSERT_TRUE(image.Create(format(PF_BGRA32), 4, 3, c.orientation));
    // Create accepts the unknown orientation 5, but the image then has no first pixel and steps of
    // 0. Callers must check for null before they walk it.
    if (c.first_row < 0) {
      EXPECT_EQ(image.FirstPixel(), nullptr);
    } else {
      EXPECT_EQ(image.FirstPixel(), image.m_pBits + c.first_row * image.m_nStride + c.first_column * 4) << c.orientation;
    }
    EXPECT_EQ(image.PixelStep(), 4 * c.pixel_step_sign) << c.orientation;
    EXPECT_EQ(image.RowStep(), image.m_nStride * c.row_step_sign) << c.orientation;
    if (c.first_row >= 0) {
      // PixelAddress has to agree with stepping by hand, since code may use either way to reach a
      // pixel.
      EXPECT_EQ(image.PixelAddress(1, 1), image.FirstPixel() + image.PixelStep() + image.RowStep()) << c.orientation;
    }
  }
}

TEST(CltImage, ConvertInMemoryRowOrderAndSameIdChangesNothing) {
  CltImage image;
  ASSERT_TRUE(image.Create(format(PF_BGR24), 3, 2, 3));
  // Each byte holds its own offset plus one, so a value read later tells where it came from.
  for (std::uint32_t i = 0; i < image.m_nSize; ++i) image.m_pBits[i] = static_cast<std::uint8_t>(i + 1);
  const std::uint8_t* before = image.m_pBits;
  CltPixelFormat same = format(PF_BGR24);
  same.bits_per_pixel = 99;  // other fields differ: only the id counts
  EXPECT_TRUE(image.Convert(same));
  // The same buffer shows that nothing was reallocated, and the format check below that the
  // altered fields were not taken over.
  EXPECT_EQ(image.m_pBits, before);
  EXPECT_EQ(image.m_Format.bits_per_pixel, 24u);
  ASSERT_TRUE(image.Convert(format(PF_BGRA32)));
  // Conversion replaces format and stride, here 3 * 4 = 12, but keeps the orientation. Rows stay
  // where they are in memory, although orientation 3 counts them from the other end.
  EXPECT_EQ(image.m_nOrientation, 3);
  EXPECT_EQ(image.m_nStride, 12);
  // Memory row 1, pixel 0 was bytes 11, 12, 13 (blue, green, red) of the 10-byte rows.
  const std::uint8_t* row1 = image.m_pBits + image.m_nStride;
  EXPECT_EQ(row1[0], 11);
  EXPECT_EQ(row1[1], 12);
  EXPECT_EQ(row1[2], 13);
  // A 24-bit pixel has no alpha and unpacks with 0, so a converted picture has alpha 0 everywhere
  // until something sets it.
  EXPECT_EQ(row1[3], 0);
}

TEST(CltImage, WithoutACellTableEveryCellIsTheWholeImage) {
  CltImage image;
  ASSERT_TRUE(image.Create(format(PF_BGRA32), 7, 5, 1));
  for (int group : {0, 3, -1})
    for (int index : {0, 9}) {
      // Neither an index past the end nor a negative group is an error: both give the full
      // rectangle, whose right and bottom are the width and height.
      const CltRect r = image.GetCellRect(index, group);
      EXPECT_FALSE(r.Differs(CltRect{0, 0, 7, 5})) << index << "/" << group;
    }
}

// The skinned window is shown in true colour (the game's pictures see an 8-bit desktop, which
// the presenter converts); a desktop a test sets answers its own depth.
TEST(CltImage, ScreenDepthFromTheDesktop) {
  EXPECT_EQ(clt_GetScreenDepth(), 32);
  platform::display_simulation::set_desktop_mode({1024, 768, 8});
  EXPECT_EQ(clt_GetScreenDepth(), 8);
  // This also puts the simulated desktop back to 32 bits, so the depth of 8 does not reach tests
  // that run later.
  platform::display_simulation::set_desktop_mode({1024, 768, 32});
  EXPECT_EQ(clt_GetScreenDepth(), 32);
}
