// The plain filter: every operation pixel by pixel through the images' addressing.
#include "launcher/clt_image_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Combines pictures pixel by pixel: blending, glow, keyed copy, halving and flips. The blending
// operations and Lighten first clip through clt_Place, then walk the shared rectangle using
// PixelAddress, so source and destination may differ in orientation. Modes are plain numbers, 0
// for a weighted mix and 1 for a screen, and an unsupported mode or format leaves the picture
// untouched. The flips work on memory rows instead and ignore orientation. clt_CreateImageFilter
// picks the implementation for the processor.
constexpr std::uint8_t GLOW_2[3][3] = {{10, 16, 10}, {50, 255, 50}, {10, 16, 10}};
constexpr std::uint8_t GLOW_4[5][5] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {64, 128, 255, 128, 64}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
constexpr std::uint8_t GLOW_8[9][9] = {
    {2, 4, 4, 10, 20, 10, 4, 4, 2},      {4, 8, 10, 20, 30, 20, 10, 8, 4},   {4, 10, 20, 40, 50, 40, 20, 10, 4},
    {10, 20, 30, 50, 90, 50, 30, 20, 10}, {20, 30, 50, 90, 255, 90, 50, 30, 20}, {10, 20, 30, 50, 90, 50, 30, 20, 10},
    {4, 10, 20, 40, 50, 40, 20, 10, 4},   {4, 8, 10, 20, 30, 20, 10, 8, 4},   {2, 4, 4, 10, 20, 10, 4, 4, 2}};

std::uint8_t byte_of(std::uint32_t v, int k) { return static_cast<std::uint8_t>(v >> (8 * k)); }

// Mode 0 mixes s over d by a; mode 1 multiplies the inverses, so it brightens. Dividing by 256
// instead of 255 makes neither exact at the ends: with a = 0 and d = 100, mode 0 gives 25500 >> 8
// = 99 and mode 1 gives 101.
std::uint8_t blend(int mode, unsigned s, unsigned d, unsigned a) {
  if (mode == 0) return static_cast<std::uint8_t>((s * a + d * (255 - a)) >> 8);
  return static_cast<std::uint8_t>(255 - (((255 - ((s * a) >> 8)) * (255 - d)) >> 8));
}

}  // namespace

// Clips a source laid at (x, y). With x = -3, a source 10 wide and a destination 5 wide, sx is 3,
// dx is 0 and the width is min(7, 5) + 3 - 3 = 5. A source wholly outside gets a zero or negative
// size, which is why callers test empty() before looping.
CltPlacement clt_Place(const CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y) {
  CltPlacement p;
  p.sx = std::max(0, -x);
  p.sy = std::max(0, -y);
  p.dx = std::max(x, 0);
  p.dy = std::max(y, 0);
  p.width = std::min(x + source.m_nWidth, destination.m_nWidth) - x - p.sx;
  p.height = std::min(y + source.m_nHeight, destination.m_nHeight) - y - p.sy;
  if (!destination.m_pBits || !source.m_pBits) p.width = p.height = 0;
  return p;
}

// Fades from a at t = 0 to b at t = 255, except in mode 1, which screens b, scaled by t, onto a.
// An unknown mode keeps out's colour, and the top byte ends up 0 either way.
void CltImageFilter::MixColour(int mode, std::uint32_t a, std::uint32_t b, std::uint8_t t, std::uint32_t& out) {
  std::uint32_t result = out & 0x00FFFFFFu;
  if (mode >= 0 && mode <= 2) {
    result = 0;
    const double theta = t * (std::numbers::pi / 2) / 255;
    // Mode 2 follows a quarter circle, so rising and falling channels both stay brighter than in a
    // linear fade. At t = 128, k1 is 180 and k2 is 179: a channel going from 0 to 200 is at 140,
    // one going from 200 to 0 at 139, where mode 0 has 100 and 99.
    const auto k1 = static_cast<unsigned>(255 * std::sin(theta)), k2 = static_cast<unsigned>(255 * std::cos(theta));
    for (int k = 0; k < 3; ++k) {
      const unsigned ak = byte_of(a, k), bk = byte_of(b, k);
      unsigned o;
      if (mode == 0)
        o = (bk * t + ak * (255u - t)) >> 8;
      else if (mode == 1)
        o = 255 - (((255 - ((bk * t) >> 8)) * (255 - ak)) >> 8);
      else
        o = bk > ak ? (ak * (255 - k1) + bk * k1) >> 8 : (bk * (255 - k2) + ak * k2) >> 8;
      result |= (o & 0xFF) << (8 * k);
    }
  }
  out = result;
}

void CltImageFilter::BlendImage(int mode, CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y) {
  if (mode != 0 && mode != 1) return;
  const CltPlacement p = clt_Place(destination, source, x, y);
  if (p.empty()) return;
  for (std::int32_t j = 0; j < p.height; ++j) {
    const std::uint8_t* s = source.PixelAddress(p.sx, p.sy + j);
    std::uint8_t* d = destination.PixelAddress(p.dx, p.dy + j);
    for (std::int32_t i = 0; i < p.width; ++i, s += source.PixelStep(), d += destination.PixelStep()) {
      // Alpha is read from the fourth byte, so the source needs 4-byte pixels with alpha last,
      // such as PF_BGRA32. The destination's own fourth byte is left alone.
      const unsigned a = s[3];
      // More than a shortcut: blend with a = 0 would still shift the destination by one.
      if (a == 0) continue;
      for (int k = 0; k < 3; ++k) d[k] = blend(mode, s[k], d[k], a);
    }
  }
}

// One opacity serves the whole picture and the source's alpha is not read, so 3-byte sources work
// too.
void CltImageFilter::BlendImageConstant(int mode, CltImage& destination, const CltImage& source, std::int32_t x,
                                        std::int32_t y, std::uint8_t opacity) {
  if (mode != 0 && mode != 1) return;
  const CltPlacement p = clt_Place(destination, source, x, y);
  if (p.empty()) return;
  for (std::int32_t j = 0; j < p.height; ++j) {
    const std::uint8_t* s = source.PixelAddress(p.sx, p.sy + j);
    std::uint8_t* d = destination.PixelAddress(p.dx, p.dy + j);
    for (std::int32_t i = 0; i < p.width; ++i, s += source.PixelStep(), d += destination.PixelStep())
      for (int k = 0; k < 3; ++k) d[k] = blend(mode, s[k], d[k], opacity);
  }
}

// The grey mask gives the coverage of a single colour, as for text. The colour's lowest byte goes
// to the destination's first byte, so its layout has to match the destination format: 0x00RRGGBB
// for blue-first pixels.
void CltImageFilter::BlendColour(int mode, CltImage& destination, const CltImage& mask, std::int32_t x, std::int32_t y,
                                 std::uint32_t colour) {
  if ((mode != 0 && mode != 1) || mask.m_Format.id != PF_GREY8) return;
  const CltPlacement p = clt_Place(destination, mask, x, y);
  if (p.empty()) return;
  for (std::int32_t j = 0; j < p.height; ++j) {
    const std::uint8_t* m = mask.PixelAddress(p.sx, p.sy + j);
    std::uint8_t* d = destination.PixelAddress(p.dx, p.dy + j);
    for (std::int32_t i = 0; i < p.width; ++i, m += mask.PixelStep(), d += destination.PixelStep()) {
      const unsigned a = *m;
      if (a == 0) continue;
      for (int k = 0; k < 3; ++k) d[k] = blend(mode, byte_of(colour, k), d[k], a);
    }
  }
}

void CltImageFilter::Glow(CltImage& image, int size) {
  if (image.m_Format.id != PF_GREY8 || !image.m_pBits) return;
  const std::uint8_t* kernel;
  int r;
  if (size == 2) kernel = &GLOW_2[0][0], r = 1;
  else if (size == 4) kernel = &GLOW_4[0][0], r = 2;
  else if (size == 8) kernel = &GLOW_8[0][0], r = 4;
  else return;
  // The kernel is a square of side n centred on the lit pixel: size 8 has r = 4 and n = 9.
  const int n = 2 * r + 1;
  for (std::int32_t y = 0; y < image.m_nHeight; ++y)
    for (std::int32_t x = 0; x < image.m_nWidth; ++x) {
      // Only full-white pixels spread light. The picture is changed while it is scanned, and a
      // pixel raised to 255 ahead of the scan spreads as well, so the scan order is part of the
      // result.
      if (*image.PixelAddress(x, y) != 255) continue;
      for (int v = 0; v < n; ++v)
        for (int u = 0; u < n; ++u) {
          const std::int32_t px = x - r + u, py = y - r + v;
          if (px < 0 || py < 0 || px >= image.m_nWidth || py >= image.m_nHeight) continue;
          // Screens the kernel value onto the pixel: 50 over black gives 255 - ((205 * 255) >> 8)
          // = 51. A kernel value of 0 still lifts a pixel below 255 by one, so skipping zeros
          // would change the picture.
          std::uint8_t* p = image.PixelAddress(px, py);
          *p = static_cast<std::uint8_t>(255 - (((255u - kernel[v * n + u]) * (255u - *p)) >> 8));
        }
    }
}

void CltImageFilter::Lighten(CltImage& destination, const CltImage& source, std::int32_t x, std::int32_t y) {
  const auto takes = [](const CltImage& i) { return i.m_Format.channel_count == 1 || i.m_Format.channel_count == 3; };
  if (!takes(destination) || !takes(source)) return;
  const CltPlacement p = clt_Place(destination, source, x, y);
  if (p.empty()) return;
  // Offset of the last byte of a pixel, the one byte compared and replaced. For PF_GREY8 it is 0,
  // the whole pixel.
  const std::uint32_t db = destination.m_Format.bytes_per_pixel - 1, sb = source.m_Format.bytes_per_pixel - 1;
  for (std::int32_t j = 0; j < p.height; ++j)
    for (std::int32_t i = 0; i < p.width; ++i) {
      std::uint8_t* d = destination.PixelAddress(p.dx + i, p.dy + j);
      const std::uint8_t* s = source.PixelAddress(p.sx + i, p.sy + j);
      d[db] = std::max(d[db], s[sb]);
    }
}

void CltImageFilter::KeyedCopy(CltImage& destination, std::int32_t dx, std::int32_t dy, const CltImage& source,
                               std::int32_t sx, std::int32_t sy, std::int32_t w, std::int32_t h, std::uint32_t key) {
  if (!destination.m_pBits || !source.m_pBits) return;
  // ox and oy count the columns and rows cut off at the left and top, and apply to source and
  // destination alike. With sx = -2, dx = -5, w = 20 and a source 20 wide, ox is 2 and w 18; then
  // t = -3 makes ox 5 and w 15, so source column 3 lands on destination column 0.
  std::int32_t ox = std::max(0, -sx), oy = std::max(0, -sy);
  w = std::min(w - ox, source.m_nWidth - std::max(sx, 0));
  h = std::min(h - oy, source.m_nHeight - std::max(sy, 0));
  std::int32_t t = dx + ox;
  if (t < 0) ox -= t, w = std::min(w + t, destination.m_nWidth);
  else w = std::min(w, destination.m_nWidth - t);
  t = dy + oy;
  if (t < 0) oy -= t, h = std::min(h + t, destination.m_nHeight);
  else h = std::min(h, destination.m_nHeight - t);
  if (w <= 0 || h <= 0) return;
  for (std::int32_t j = 0; j < h; ++j)
    for (std::int32_t i = 0; i < w; ++i) {
      std::uint32_t pixel;
      // Both pictures need 4-byte pixels. All four bytes are compared with key, so alpha has to
      // match too.
      std::memcpy(&pixel, source.PixelAddress(sx + ox + i, sy + oy + j), 4);
      if (pixel != key) std::memcpy(destination.PixelAddress(dx + ox + i, dy + oy + j), &pixel, 4);
    }
}

void CltImageFilter::Downsample(CltImage& destination, const CltImage& source, int mode) {
  if (destination.m_Format.id != PF_GREY8 || source.m_Format.id != PF_GREY8 || (mode != 0 && mode != 1)) return;
  if (!destination.m_pBits || !source.m_pBits) return;
  // An odd last column or row is left out: a source 5 wide fills 2 columns.
  const std::int32_t w = std::min(source.m_nWidth >> 1, destination.m_nWidth);
  const std::int32_t h = std::min(source.m_nHeight >> 1, destination.m_nHeight);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      // Mode 0 stores the mean of the 2 x 2 block. Mode 1 stores 255 once the mean reaches 1: a
      // sum of 3 gives 0, a sum of 4 gives 255.
      const unsigned s = *source.PixelAddress(2 * x, 2 * y) + *source.PixelAddress(2 * x + 1, 2 * y) +
                         *source.PixelAddress(2 * x, 2 * y + 1) + *source.PixelAddress(2 * x + 1, 2 * y + 1);
      *destination.PixelAddress(x, y) = static_cast<std::uint8_t>(mode == 0 ? s >> 2 : ((s >> 2) != 0 ? 255 : 0));
    }
}

void CltImageFilter::FlipRows(CltImage& image) {
  if (!image.m_pBits || image.m_nStride <= 0) return;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.m_nStride));
  // Half the height, rounded down, swaps each pair once and leaves an odd middle row in place.
  // Whole strides are exchanged, padding included.
  for (std::int32_t r = 0; r < image.m_nHeight / 2; ++r) {
    std::uint8_t* a = image.m_pBits + std::ptrdiff_t(r) * image.m_nStride;
    std::uint8_t* b = image.m_pBits + std::ptrdiff_t(image.m_nHeight - 1 - r) * image.m_nStride;
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
}

void CltImageFilter::FlipColumns(CltImage& image) {
  if (!image.m_pBits) return;
  const std::size_t bpp = image.m_Format.bytes_per_pixel;
  for (std::int32_t r = 0; r < image.m_nHeight; ++r) {
    std::uint8_t* row = image.m_pBits + std::ptrdiff_t(r) * image.m_nStride;
    // Mirrors within the width, not the stride, so padding stays at the row's end. Whole pixels
    // are swapped to keep their byte order: with 5 pixels of 3 bytes, bytes 0-2 trade places with
    // 12-14.
    for (std::int32_t c = 0; c < image.m_nWidth / 2; ++c)
      std::swap_ranges(row + bpp * std::size_t(c), row + bpp * std::size_t(c + 1),
                       row + bpp * std::size_t(image.m_nWidth - 1 - c));
  }
}

std::unique_ptr<CltImageFilter> clt_CreateImageFilter() {
#if defined(__x86_64__) || defined(__i386__)
  // Asked at run time, so one 32-bit build also runs on processors without SSE2, which get the
  // plain filter.
  if (__builtin_cpu_supports("sse2")) return std::make_unique<CltImageFilterFast>();
#endif
  return std::make_unique<CltImageFilter>();
}
