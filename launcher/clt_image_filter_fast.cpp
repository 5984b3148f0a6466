// The fast filter: the compositions four pixels at a time and the reduction eight at a time
// with SSE2, where pixels lie left to right in memory; the other orientations one by one.
// Byte 3 of a changed pixel is computed like the other three, and the threshold reduction
// gives 255 for any non-zero source pixel.
#include "launcher/clt_image_filter.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// Blends pictures, a constant opacity or a coloured mask onto a destination, and halves grey
// images. Each composition refuses unknown modes, asks clt_Place for the overlap and hands a
// non-empty one to compose, which walks it row by row. There blend4 takes groups of four pixels
// when the memory layout allows, and blend1 takes the rest through the scalar formula. The scalar
// and the lane formulas must stay equal bit for bit, or the last columns of a row would differ
// from their neighbours. Downsample stands apart but has the same split into a wide loop and a
// single-pixel loop.
std::uint8_t blend(int mode, unsigned s, unsigned d, unsigned a) {
  // The shift divides by 256, not 255, so weight 0 is not neutral: d = 200 gives 200 * 255 >> 8 =
  // 199. Full weight turns s = 255 into 254.
  if (mode == 0) return static_cast<std::uint8_t>((s * a + d * (255 - a)) >> 8);
  // Mode 1 multiplies the inverted values, so the result only brightens: s = 0 over d = 100 gives
  // 255 - (255 * 155 >> 8) = 101.
  return static_cast<std::uint8_t>(255 - (((255 - ((s * a) >> 8)) * (255 - d)) >> 8));
}

// Eight 16-bit lanes of two pixels: the blend of s over d with the weights a.
__m128i blend_lanes(int mode, __m128i s, __m128i d, __m128i a) {
  // Every product and the weighted sum stay at or below 255 * 255 = 65025, so the low 16 bits hold
  // the full value. The shifts must be logical, since values above 32767 would count as negative
  // in an arithmetic one.
  const __m128i full = _mm_set1_epi16(255);
  if (mode == 0)
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))), 8);
  const __m128i sa = _mm_srli_epi16(_mm_mullo_epi16(s, a), 8);
  return _mm_sub_epi16(full, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, sa), _mm_sub_epi16(full, d)), 8));
}

// Four destination pixels blended with four source pixels (or one colour) under four weights;
// pixels of weight 0 are left alone unless `every` is set.
void blend4(int mode, std::uint8_t* d, __m128i source, const std::uint8_t weights[4], bool every) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  // Each weight fills four lanes, one for each byte of its pixel; a serves pixels 0 and 1, b
  // pixels 2 and 3.
  const __m128i a = _mm_setr_epi16(weights[0], weights[0], weights[0], weights[0], weights[1], weights[1], weights[1],
                                   weights[1]);
  const __m128i b = _mm_setr_epi16(weights[2], weights[2], weights[2], weights[2], weights[3], weights[3], weights[3],
                                   weights[3]);
  const __m128i lo = blend_lanes(mode, _mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(dst, zero), a);
  const __m128i hi = blend_lanes(mode, _mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(dst, zero), b);
  // The lanes are already within 0 to 255, so the saturating pack only narrows them.
  __m128i out = _mm_packus_epi16(lo, hi);
  if (!every) {
    const __m128i w = _mm_setr_epi32(weights[0], weights[1], weights[2], weights[3]);
    // A lane of weight 0 becomes all ones and takes the old destination pixel; without this mask
    // the blend would still shift it, as from 200 to 199.
    const __m128i keep = _mm_cmpeq_epi32(w, zero);
    out = _mm_or_si128(_mm_and_si128(keep, dst), _mm_andnot_si128(keep, out));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
}

// One pixel as the fast filter changes it: all four bytes.
void blend1(int mode, std::uint8_t* d, const std::uint8_t* s, unsigned a) {
  for (int k = 0; k < 4; ++k) d[k] = blend(mode, s[k], d[k], a);
}

// Where a pixel's weight comes from: byte 3 of the source pixel, one opacity for all, or the
// mask's own byte.
enum class Weight { source_alpha, constant, mask };

// The three compositions over one placement.
void compose(int mode, CltImage& destination, const CltImage& source, const CltPlacement& p, Weight weight,
             std::uint8_t opacity, std::uint32_t colour) {
  // The bytes keep the memory order of the colour, as colour4 does, so the single pixels and the
  // groups of four get the same channels.
  std::uint8_t colour_bytes[4];
  std::memcpy(colour_bytes, &colour, 4);
  const __m128i colour4 = _mm_set1_epi32(static_cast<int>(colour));
  // Only the step along a row matters here, because each row's address is fetched anew. Any other
  // step, a negative one included, sends the whole row through the single-pixel loop.
  const bool contiguous = destination.PixelStep() == 4 && (weight == Weight::mask ? source.PixelStep() == 1 : source.PixelStep() == 4);
  for (std::int32_t j = 0; j < p.height; ++j) {
    const std::uint8_t* s = source.PixelAddress(p.sx, p.sy + j);
    std::uint8_t* d = destination.PixelAddress(p.dx, p.dy + j);
    std::int32_t i = 0;
    if (contiguous) {
      // A width of 10 takes two groups, at 0 and 4, and leaves pixels 8 and 9 to the loop below;
      // no load reaches past the row.
      for (; i + 4 <= p.width; i += 4) {
        std::uint8_t w[4];
        __m128i src = colour4;
        if (weight == Weight::mask) {
          std::memcpy(w, s + i, 4);
        } else {
          src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
          for (int n = 0; n < 4; ++n) w[n] = weight == Weight::constant ? opacity : s[4 * (i + n) + 3];
        }
        // A constant opacity of 0 still runs the blend on all pixels, which the skip in the loop
        // below matches by exempting that case.
        blend4(mode, d + 4 * i, src, w, weight == Weight::constant);
      }
    }
    for (; i < p.width; ++i) {
      const std::uint8_t* sp = s + std::ptrdiff_t(i) * source.PixelStep();
      std::uint8_t* dp = d + std::ptrdiff_t(i) * destination.PixelStep();
      const unsigned a = weight == Weight::mask ? *sp : weight == Weight::constant ? opacity : sp[3];
      if (a == 0 && weight != Weight::constant) continue;
      blend1(mode, dp, weight == Weight::mask ? colour_bytes : sp, a);
    }
  }
}

}  // namespace

void CltImageFilterFast::BlendImage(int mode, CltImage& destination, const CltImage& source, std::int32_t x,
                                    std::int32_t y) {
  if (mode != 0 && mode != 1) return;
  const CltPlacement p = clt_Place(destination, source, x, y);
  if (!p.empty()) compose(mode, destination, source, p, Weight::source_alpha, 0, 0);
}

void CltImageFilterFast::BlendImageConstant(int mode, CltImage& destination, const CltImage& source, std::int32_t x,
                                            std::int32_t y, std::uint8_t opacity) {
  if (mode != 0 && mode != 1) return;
  const CltPlacement p = clt_Place(destination, source, x, y);
  if (!p.empty()) compose(mode, destination, source, p, Weight::constant, opacity, 0);
}

void CltImageFilterFast::BlendColour(int mode, CltImage& destination, const CltImage& mask, std::int32_t x,
                                     std::int32_t y, std::uint32_t colour) {
  // The mask is read as one byte per pixel, so another format is refused before compose sees it.
  if ((mode != 0 && mode != 1) || mask.m_Format.id != PF_GREY8) return;
  const CltPlacement p = clt_Place(destination, mask, x, y);
  if (!p.empty()) compose(mode, destination, mask, p, Weight::mask, 0, colour);
}

void CltImageFilterFast::Downsample(CltImage& destination, const CltImage& source, int mode) {
  if (destination.m_Format.id != PF_GREY8 || source.m_Format.id != PF_GREY8 || (mode != 0 && mode != 1)) return;
  if (!destination.m_pBits || !source.m_pBits) return;
  // An odd last row or column of the source is dropped: a width of 5 gives 2 pixels. The smaller
  // of both sizes keeps reads and writes inside the images.
  const std::int32_t w = std::min(source.m_nWidth >> 1, destination.m_nWidth);
  const std::int32_t h = std::min(source.m_nHeight >> 1, destination.m_nHeight);
  const bool contiguous = source.PixelStep() == 1 && destination.PixelStep() == 1;
  const __m128i low = _mm_set1_epi16(0xFF), zero = _mm_setzero_si128();
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* a = source.PixelAddress(0, 2 * y);
    const std::uint8_t* b = source.PixelAddress(0, 2 * y + 1);
    std::uint8_t* d = destination.PixelAddress(0, y);
    std::int32_t x = 0;
    if (contiguous) {
      // Eight results need 16 source bytes from 2 * x on; as x + 8 <= w and 2 * w is at most the
      // source width, the loads stay in the row.
      for (; x + 8 <= w; x += 8) {
        const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x));
        const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x));
        // Each 16-bit lane holds a horizontal pair: its two bytes added, then the two rows.
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(ra, low), _mm_srli_epi16(ra, 8)),
                                          _mm_add_epi16(_mm_and_si128(rb, low), _mm_srli_epi16(rb, 8)));
        // Four bytes add up to at most 1020, so a lane cannot overflow. The mean is cut, not
        // rounded: 10, 11, 12 and 14 sum to 47 and give 11.
        __m128i out = _mm_srli_epi16(sum, 2);
        // The comparison marks the lanes whose sum is zero; they become 0 and the others 255, so a
        // single source byte of 1 is enough.
        if (mode == 1) out = _mm_andnot_si128(_mm_cmpeq_epi16(sum, zero), low);
        // Only the low eight bytes are stored, so the write ends at x + 8.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(out, zero));
      }
    }
    // Takes the up to seven pixels left over, or the full row when the steps are not 1, with the
    // same sums.
    for (; x < w; ++x) {
      const unsigned s = *source.PixelAddress(2 * x, 2 * y) + *source.PixelAddress(2 * x + 1, 2 * y) +
                         *source.PixelAddress(2 * x, 2 * y + 1) + *source.PixelAddress(2 * x + 1, 2 * y + 1);
      *destination.PixelAddress(x, y) = static_cast<std::uint8_t>(mode == 0 ? s >> 2 : (s != 0 ? 255 : 0));
    }
  }
}
