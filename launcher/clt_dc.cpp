// Device contexts over the launcher's own pictures.
#include "launcher/clt_dc.h"

#include "platform/text_coverage.h"
#include "platform/true_colour_window.h"

#include <algorithm>
#include <vector>

namespace {

// The picture's pixel at device (x, y) as blue, green, red, alpha.
std::array<std::uint8_t, 4> bgra_at(const CltImage& image, std::int32_t x, std::int32_t y) {
  // The format unpacks to red, green, blue, alpha, so the first and third channels are swapped
  // here and swapped back in put_bgra. Neither checks bounds; callers clip first.
  const auto rgba = image.m_Format.Unpack(image.PixelAddress(x, y));
  return {rgba[2], rgba[1], rgba[0], rgba[3]};
}

void put_bgra(CltImage& image, std::int32_t x, std::int32_t y, const std::array<std::uint8_t, 4>& bgra) {
  image.m_Format.Pack(image.PixelAddress(x, y), {bgra[2], bgra[1], bgra[0], bgra[3]});
}

}  // namespace

void CltDC::CreateCompatible(const CltDeviceContext* context) {
  (void)context;  // every memory context is alike here
  // Drops any earlier context first, so one CltDC can be created again without leaking.
  Release();
  m_hDC = new CltDeviceContext;
  m_bOwned = true;
}

void CltDC::CreateScreenCompatible() { CreateCompatible(nullptr); }

void CltDC::SelectBitmap(CltImage* bitmap) {
  if (!m_hDC) return;
  // The earlier picture is pushed even when null, so the matching RestoreBitmap returns the
  // context to having none. The picture is not owned and must stay alive while selected.
  m_Stacks[0].Prepend(m_hDC->bitmap);
  m_hDC->bitmap = bitmap;
}

void CltDC::SelectFont(const CltFont* font) {
  // A null font pushes nothing, so it must not be paired with RestoreFont: that would pop an
  // earlier selection.
  if (!m_hDC || !font) return;
  m_Stacks[1].Prepend(m_hDC->font);
  m_hDC->font = font;
}

void CltDC::Restore(int stack) {
  CltIndexList<const void*>& s = m_Stacks[static_cast<std::size_t>(stack)];
  if (!m_hDC || s.IsEmpty()) return;
  const void* previous = s.Front();
  s.Remove(s.Head());
  // The cast only takes away the const added by the shared stack type; bitmaps were pushed as
  // non-const pointers.
  if (stack == 0) m_hDC->bitmap = static_cast<CltImage*>(const_cast<void*>(previous));
  if (stack == 1) m_hDC->font = static_cast<const CltFont*>(previous);
}

void CltDC::RestoreBitmap() { Restore(0); }
void CltDC::RestoreFont() { Restore(1); }

void CltDC::Release() {
  // Runs before the delete because Restore writes into the context. A second Release does nothing,
  // as the pointer is null by then.
  for (int stack : {0, 2, 3, 1}) Restore(stack);
  if (m_bOwned) delete m_hDC;
  m_hDC = nullptr;
  m_bOwned = false;
}

int CltDC::BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const CltDeviceContext* source,
                  std::int32_t sx, std::int32_t sy) {
  if (!m_hDC || !source || !source->bitmap || !source->bitmap->m_pBits || w <= 0 || h <= 0) return 0;
  const CltImage& from = *source->bitmap;
  // Device coordinates, cut to the source picture.
  std::int32_t fx = sx - source->origin_x, fy = sy - source->origin_y;
  std::int32_t dx = x - m_hDC->origin_x, dy = y - m_hDC->origin_y;
  // Cutting on the left must also move the destination, and fx is cleared last because both
  // adjustments need it. With fx = -3 and w = 10, the copy becomes 7 wide, starts 3 pixels further
  // right and reads from column 0.
  if (fx < 0) w += fx, dx -= fx, fx = 0;
  if (fy < 0) h += fy, dy -= fy, fy = 0;
  w = std::min(w, from.m_nWidth - fx);
  h = std::min(h, from.m_nHeight - fy);
  // Nothing left to copy counts as success, unlike a missing source or an empty requested size,
  // which return 0.
  if (w <= 0 || h <= 0) return 1;
  if (m_hDC->window) {
    // A window's context: the rows go to the screen top-down, as the window shows them.
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::int32_t r = 0; r < h; ++r)
      for (std::int32_t c = 0; c < w; ++c) {
        const auto p = bgra_at(from, fx + c, fy + r);
        std::copy(p.begin(), p.end(), rows.begin() + (static_cast<std::ptrdiff_t>(r) * w + c) * 4);
      }
    return platform::copy_true_colour(m_hDC->window, rows.data(), w, h, w * 4, {dx, dy}) ? 1 : 0;
  }
  CltImage* to = m_hDC->bitmap;
  if (!to || !to->m_pBits) return 0;
  for (std::int32_t r = 0; r < h; ++r) {
    if (dy + r < 0 || dy + r >= to->m_nHeight) continue;
    // The destination is clipped pixel by pixel, so a rectangle partly outside the picture still
    // copies the part inside.
    for (std::int32_t c = 0; c < w; ++c)
      if (dx + c >= 0 && dx + c < to->m_nWidth) put_bgra(*to, dx + c, dy + r, bgra_at(from, fx + c, fy + r));
  }
  return 1;
}

int CltDC::DrawText(const CltString& text, CltRect& rect, unsigned flags) {
  if (!m_hDC || !m_hDC->font) return 0;
  const CltFont& font = *m_hDC->font;
  int width = 0, height = 0;
  if (!platform::measure_text_coverage(font.file, font.em_pixels, text.c_str(), width, height)) return 0;
  // Answered before the picture is looked at, so measuring works with a font alone; nothing is
  // drawn.
  if (flags & CLT_DT_CALCRECT) {
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    return height;
  }
  CltImage* to = m_hDC->bitmap;
  if (!to || !to->m_pBits) return 0;
  // The text's coverage over the rectangle, then mixed into the picture in the text colour
  // (and over the background colour when opaque).
  const std::int32_t rw = rect.Width(), rh = rect.Height();
  if (rw <= 0 || rh <= 0) return height;
  // Sized to the rectangle, so text cannot spill past it even where the picture is larger.
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(rw) * static_cast<std::size_t>(rh), 0);
  const platform::Coverage_Target target{coverage.data(), rw, rh, rw};
  if (flags & CLT_DT_VCENTER) {
    platform::draw_text_coverage(target, font.file, font.em_pixels, text.c_str(), {0, 0, rw, rh}, true);
  } else {
    // Text wider than the rectangle gets a negative start and loses both ends equally: 140 pixels
    // in 100 start at -20. With VCENTER this offset is not used.
    const int left = (flags & CLT_DT_CENTER) ? (rw - width) / 2 : 0;
    platform::draw_text_coverage(target, font.file, font.em_pixels, text.c_str(), {left, 0, rw, rh}, false);
  }
  // Colours hold red in the low byte, while pixels here run blue, green, red: 0x00AFB05A becomes
  // AF, B0, 5A.
  const auto channels = [](std::uint32_t colour) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                       static_cast<std::uint8_t>(colour), 0};
  };
  const auto fg = channels(m_hDC->text_colour), bg = channels(m_hDC->background_colour);
  const bool opaque = m_hDC->background_mode == CLT_OPAQUE;
  for (std::int32_t r = 0; r < rh; ++r) {
    // The rectangle is in the caller's coordinates; taking off the origin gives the picture's own
    // row, and columns are treated the same way below.
    const std::int32_t y = rect.top + r - m_hDC->origin_y;
    if (y < 0 || y >= to->m_nHeight) continue;
    for (std::int32_t c = 0; c < rw; ++c) {
      const std::int32_t x = rect.left + c - m_hDC->origin_x;
      if (x < 0 || x >= to->m_nWidth) continue;
      const unsigned a = coverage[static_cast<std::size_t>(r) * static_cast<std::size_t>(rw) + static_cast<std::size_t>(c)];
      // Uncovered pixels are left alone in transparent mode, but in opaque mode they must still be
      // filled with the background.
      if (!a && !opaque) continue;
      auto under = opaque ? bg : bgra_at(*to, x, y);
      // Weighted by coverage, with 127 added so the division rounds to nearest: 200 over 100 at
      // coverage 128 is 38427 / 255, giving 150. White on black gives back the coverage itself,
      // which is what the text button's mask relies on.
      for (int k = 0; k < 3; ++k)
        under[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(
            (fg[static_cast<std::size_t>(k)] * a + under[static_cast<std::size_t>(k)] * (255 - a) + 127) / 255);
      // Transparent text keeps the alpha already in the picture; opaque text makes the whole
      // rectangle solid.
      under[3] = opaque ? 255 : under[3];
      put_bgra(*to, x, y, under);
    }
  }
  return height;
}
