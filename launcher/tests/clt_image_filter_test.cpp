// The image filter's operations, each on both implementations, and the two implementations
// agreeing on bytes 0 to 2 of every pixel.
#include "launcher/clt_image_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>

namespace {

// The cast gives both branches of the conditional the same pointer type.
std::unique_ptr<CltImageFilter> make(bool fast) {
  return fast ? std::unique_ptr<CltImageFilter>(std::make_unique<CltImageFilterFast>()) : std::make_unique<CltImageFilter>();
}

// The id must be a built-in one, since the format pointer is dereferenced unchecked. New pixels
// are all zero, and the tests below rely on that for their untouched areas. EXPECT is used because
// ASSERT cannot return from a function that yields a value.
CltImage image(std::uint32_t id, int w, int h, std::int32_t orientation = 1) {
  CltImage i;
  EXPECT_TRUE(i.Create(*clt_BuiltInFormat(id), w, h, orientation));
  return i;
}

// Only as many bytes as the pixel has are copied, so a grey image takes the first and ignores the
// rest.
void set(CltImage& i, int x, int y, std::array<std::uint8_t, 4> bytes) {
  std::memcpy(i.PixelAddress(x, y), bytes.data(), i.m_Format.bytes_per_pixel);
}
std::uint8_t at(const CltImage& i, int x, int y, int k = 0) { return i.PixelAddress(x, y)[k]; }

class Both : public testing::TestWithParam<bool> {
 protected:
  // Each test runs once per parameter value with a new filter of that kind.
  std::unique_ptr<CltImageFilter> filter = make(GetParam());
};

}  // namespace

TEST_P(Both, PlacingClipsToTheDestination) {
  CltImage d = image(PF_BGRA32, 8, 2), s = image(PF_BGRA32, 8, 2);
  for (int x = 0; x < 8; ++x) set(s, x, 0, {static_cast<std::uint8_t>(x), 0, 0, 255});
  // A negative offset cuts the source, not the destination: column 5 lands at 0 with 5 * 255 >> 8
  // = 4.
  filter->BlendImage(0, d, s, -5, 0);
  // Source columns 5, 6 and 7 land at 0, 1 and 2; 255 over 0 arrives as x * 255 >> 8.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(at(d, x, 0), ((x + 5) * 255) >> 8) << x;
  for (int x = 3; x < 8; ++x) EXPECT_EQ(at(d, x, 0), 0) << x;
  CltImage untouched = image(PF_BGRA32, 8, 2);
  // Offsets of exactly plus and minus the width are the first ones with no overlap; the third call
  // lies below the two rows. The loop then checks every byte, so a write just past an edge shows
  // as well.
  filter->BlendImage(0, untouched, s, 8, 0);
  filter->BlendImage(0, untouched, s, -8, 0);
  filter->BlendImageConstant(0, untouched, s, 0, 5, 255);
  for (std::uint32_t i = 0; i < untouched.m_nSize; ++i) EXPECT_EQ(untouched.m_pBits[i], 0);
}

TEST_P(Both, BlendArithmetic) {
  CltImage d = image(PF_BGRA32, 5, 1), s = image(PF_BGRA32, 5, 1);
  for (int x = 0; x < 5; ++x) set(d, x, 0, {255, 173, 0, 9}), set(s, x, 0, {255, 255, 255, 0});
  set(s, 1, 0, {255, 173, 0, 255});
  filter->BlendImage(0, d, s, 0, 0);
  EXPECT_EQ(at(d, 0, 0), 255);  // alpha 0 leaves it
  // Weights add up to 255 but the sum is shifted by 8, so even an opaque blend loses one: 255 *
  // 255 = 65025, and 65025 >> 8 = 254. In the same way 173 becomes 172.
  EXPECT_EQ(at(d, 1, 0, 0), 254);
  EXPECT_EQ(at(d, 1, 0, 1), 172);
  EXPECT_EQ(at(d, 1, 0, 2), 0);
  CltImage c = image(PF_BGRA32, 5, 1);
  for (int x = 0; x < 5; ++x) set(c, x, 0, {255, 255, 255, 255});
  // Unlike a pixel with alpha 0, which is skipped, a constant opacity of 0 still runs the
  // arithmetic and darkens the destination by one.
  filter->BlendImageConstant(0, c, s, 0, 0, 0);
  EXPECT_EQ(at(c, 0, 0), 254);  // opacity 0 still blends: 255 x 255 >> 8
  // A mask in a colour: 0 leaves, 255 gives the colour as 255-weighted.
  CltImage m = image(PF_GREY8, 5, 1), e = image(PF_BGRA32, 5, 1);
  set(m, 2, 0, {255, 0, 0, 0});
  // The lowest byte of the colour goes to byte 0 of the pixel: 0xAD is 173 and arrives as 172,
  // 0xA4 as 163 and 0x53 as 82.
  filter->BlendColour(0, e, m, 0, 0, 0x0053A4ADu);
  EXPECT_EQ(at(e, 2, 0, 0), (0xAD * 255) >> 8);
  EXPECT_EQ(at(e, 2, 0, 1), (0xA4 * 255) >> 8);
  EXPECT_EQ(at(e, 2, 0, 2), (0x53 * 255) >> 8);
  EXPECT_EQ(at(e, 1, 0, 0), 0);
  // Byte 3 of a changed pixel: the plain filter leaves it, the fast one blends it too.
  EXPECT_EQ(at(d, 1, 0, 3), GetParam() ? ((255 * 255 + 9 * 0) >> 8) : 9);
}

TEST_P(Both, MixColourModes) {
  // Byte 3 starts out set, so the comparison also proves that the call clears it.
  std::uint32_t out = 0xFF000000u;
  filter->MixColour(0, 0x00102030u, 0x00FF8040u, 255, out);
  // t = 255: each byte is b's times 255 >> 8, whatever a holds; byte 3 is 0.
  EXPECT_EQ(out, (0x40u * 255 >> 8) | (0x80u * 255 >> 8) << 8 | (0xFFu * 255 >> 8) << 16) << std::hex << out;
  const std::uint32_t a = 0x00C81E64u, b = 0x00329664u;  // bytes 0x64/0x64, 0x1E->0x96 rises, 0xC8->0x32 falls
  for (int t : {0, 128, 255}) {
    filter->MixColour(2, a, b, static_cast<std::uint8_t>(t), out);
    // In mode 2, t runs over a quarter circle, 0 to 255 becoming 0 to pi/2. A byte that rises from
    // a to b weighs b by the sine; one that falls weighs a by the cosine. For t = 128 the weights
    // are 180 and 179: byte 1 is (30 * 75 + 150 * 180) >> 8 = 114, and byte 2 is (50 * 76 + 200 *
    // 179) >> 8 = 154.
    const double theta = t * (std::numbers::pi / 2) / 255;
    const auto k1 = static_cast<unsigned>(255 * std::sin(theta)), k2 = static_cast<unsigned>(255 * std::cos(theta));
    EXPECT_EQ((out >> 8) & 0xFF, (0x1Eu * (255 - k1) + 0x96u * k1) >> 8) << t;
    EXPECT_EQ((out >> 16) & 0xFF, (0x32u * (255 - k2) + 0xC8u * k2) >> 8) << t;
    EXPECT_EQ(out >> 24, 0u);
  }
  out = 0xAB123456u;
  // A mode without a formula ignores both colours and keeps bytes 0 to 2 of the output, but still
  // clears byte 3.
  filter->MixColour(7, a, b, 9, out);
  EXPECT_EQ(out, 0x00123456u);
}

TEST_P(Both, GlowKernels) {
  CltImage g = image(PF_GREY8, 7, 7);
  set(g, 3, 3, {255});
  // The kernel is not the same in both directions: a single 255 gives 51 to its left and right, 17
  // above and below, and 11 on the diagonals. Swapping x and y would fail here.
  filter->Glow(g, 2);
  EXPECT_EQ(at(g, 2, 3), 51);
  EXPECT_EQ(at(g, 4, 3), 51);
  EXPECT_EQ(at(g, 3, 2), 17);
  EXPECT_EQ(at(g, 3, 4), 17);
  EXPECT_EQ(at(g, 2, 2), 11);
  EXPECT_EQ(at(g, 4, 4), 11);
  EXPECT_EQ(at(g, 0, 0), 0);
  CltImage f = image(PF_GREY8, 9, 9);
  set(f, 4, 4, {255});
  // This kernel reaches two pixels along the row, with 129 and then 65, and leaves only 1 two rows
  // away. The third pixel gets nothing.
  filter->Glow(f, 4);
  EXPECT_EQ(at(f, 3, 4), 129);
  EXPECT_EQ(at(f, 2, 4), 65);
  EXPECT_EQ(at(f, 4, 2), 1);
  EXPECT_EQ(at(f, 2, 2), 1);
  EXPECT_EQ(at(f, 1, 4), 0);
  CltImage same = image(PF_GREY8, 5, 5);
  set(same, 2, 2, {255});
  // There is no kernel for 3, so the neighbour stays 0.
  filter->Glow(same, 3);
  EXPECT_EQ(at(same, 1, 2), 0);
}

TEST_P(Both, DownsampleKeyedCopyAndFlips) {
  CltImage s = image(PF_GREY8, 5, 5), d = image(PF_GREY8, 10, 10);
  // The largest value is 40 * 4 + 4 = 164, so no source byte wraps.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) set(s, x, y, {static_cast<std::uint8_t>(40 * x + y)});
  // Half of 5 rounds down to 2, so a 2 by 2 corner is written, the last source row and column are
  // left out, and the rest of the larger destination stays 0.
  filter->Downsample(d, s, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Each result is the truncated average of a 2 by 2 block: at (1, 0) it is (80 + 120 + 81 +
      // 121) >> 2 = 100.
      const int expected = (x < 2 && y < 2) ? (40 * (2 * x) + 2 * y + 40 * (2 * x + 1) + 2 * y + 40 * (2 * x) + 2 * y + 1 +
                                              40 * (2 * x + 1) + 2 * y + 1) >> 2
                                            : 0;
      EXPECT_EQ(at(d, x, y), expected) << x << "," << y;
    }
  CltImage k = image(PF_BGRA32, 3, 2), src = image(PF_BGRA32, 3, 2);
  for (int x = 0; x < 3; ++x) set(src, x, 0, {1, 2, 3, 4}), set(src, x, 1, {1, 2, 3, 4});
  // The key is compared with the pixel as a little-endian number, so bytes 1, 2, 3, 4 match
  // 0x04030201. Every source pixel matches, and nothing is copied.
  filter->KeyedCopy(k, 0, 0, src, 0, 0, 3, 2, 0x04030201u);
  for (std::uint32_t i = 0; i < k.m_nSize; ++i) EXPECT_EQ(k.m_pBits[i], 0);
  CltImage rows = image(PF_GREY8, 1, 3);
  set(rows, 0, 0, {1});
  set(rows, 0, 1, {2});
  set(rows, 0, 2, {3});
  // With an odd number of rows the middle one keeps its place.
  filter->FlipRows(rows);
  EXPECT_EQ(at(rows, 0, 0), 3);
  EXPECT_EQ(at(rows, 0, 1), 2);
  EXPECT_EQ(at(rows, 0, 2), 1);
}

TEST(CltImageFilter, TheVariantsAgreeOnBytesZeroToTwo) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(7);
  const auto noise = [&](CltImage& i) {
    // At least a quarter of the bytes are forced to 0, so that skipped pixels are common and not a
    // rare chance.
    for (std::uint32_t n = 0; n < i.m_nSize; ++n) i.m_pBits[n] = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
  };
  for (std::int32_t orientation : {1, 2, 3, 4}) {
    CltImage back_plain = image(PF_BGRA32, 37, 23, orientation), back_fast = image(PF_BGRA32, 37, 23, orientation);
    noise(back_plain);
    // Both backgrounds must start from the same bytes, since each blend builds on the result of
    // the one before.
    std::memcpy(back_fast.m_pBits, back_plain.m_pBits, back_plain.m_nSize);
    CltImage picture = image(PF_BGRA32, 19, 11, orientation), mask = image(PF_GREY8, 21, 9, orientation);
    noise(picture);
    noise(mask);
    CltImageFilter plain;
    CltImageFilterFast fast;
    for (CltImageFilter* f : {&plain, static_cast<CltImageFilter*>(&fast)}) {
      CltImage& back = f == &plain ? back_plain : back_fast;
      for (int mode : {0, 1}) {
        // The three placements cross all the edges of the 37 by 23 background: the left one at x =
        // -3, the right and the top at 20 + 19 = 39 and y = -2, and the bottom at 15 + 9 = 24.
        f->BlendImage(mode, back, picture, -3, 4);
        f->BlendImageConstant(mode, back, picture, 20, -2, 77);
        f->BlendColour(mode, back, mask, 5, 15, 0x00C0FFEEu);
      }
    }
    // Compared byte by byte and not as memory, because byte 3 may differ between the variants.
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(at(back_plain, x, y, k), at(back_fast, x, y, k)) << orientation << ":" << x << "," << y;
    CltImage big = image(PF_GREY8, 41, 9, orientation), small_plain = image(PF_GREY8, 20, 4, orientation),
             small_fast = image(PF_GREY8, 20, 4, orientation);
    noise(big);
    plain.Downsample(small_plain, big, 0);
    fast.Downsample(small_fast, big, 0);
    // Grey pixels have no byte 3, so whole buffers can be compared; any padding starts as zero in
    // both.
    EXPECT_EQ(std::memcmp(small_plain.m_pBits, small_fast.m_pBits, small_plain.m_nSize), 0) << orientation;
    // The threshold: the fast one counts any non-zero pixel, the plain one an average above 0.
    CltImage faint = image(PF_GREY8, 2, 2), one_plain = image(PF_GREY8, 1, 1), one_fast = image(PF_GREY8, 1, 1);
    set(faint, 0, 0, {3});
    // One 3 among four pixels averages 3 >> 2 = 0, which is not above the threshold, yet it is a
    // non-zero pixel.
    plain.Downsample(one_plain, faint, 1);
    fast.Downsample(one_fast, faint, 1);
    EXPECT_EQ(at(one_plain, 0, 0), 0);
    EXPECT_EQ(at(one_fast, 0, 0), 255);
  }
  EXPECT_TRUE(clt_CreateImageFilter());
}

INSTANTIATE_TEST_SUITE_P(CltImageFilter, Both, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Fast" : "Plain"; });
