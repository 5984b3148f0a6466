// Anti-aliased text through FreeType's grey rendering, one face opened per call.
#include "platform/text_coverage.h"

#include "platform/codepage.h"
#include "platform/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// Decodes UTF-8, taking the sequence length from the lead byte without checking the form. For the
// bytes C3 A9, extra is 1, the mask 0x1F keeps 3, and 3 << 6 with 0x29 added gives 0xE9.
std::vector<std::uint32_t> code_points(const std::string& utf8) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<std::uint8_t>(utf8[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Owns both FreeType handles. The face goes first, because closing the library also frees its
// faces and would leave the pointer dangling.
struct Library {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~Library() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

bool open_face(Library& ft, const std::string& font_file, int em_pixels) {
  // On failure, the caller's Library releases whatever was opened.
  if (FT_Init_FreeType(&ft.lib) != 0 || FT_New_Face(ft.lib, (font_folder() + font_file).c_str(), 0, &ft.face) != 0)
    return false;
  // A width of 0 tells FreeType to use the height for both.
  FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(std::max(1, em_pixels)));
  return true;
}

// Width of the line and the cell's height (ascent and descent at this size).
void line_extent(Library& ft, const std::vector<std::uint32_t>& cps, long& width, long& cell) {
  // Advances are in 1/64 pixel, and adding 32 before the shift rounds to the nearest: 480, or 7.5
  // pixels, gives 8. Rounding each glyph, as the drawing does, keeps the measured width equal to
  // the drawn one.
  width = 0;
  for (std::uint32_t cp : cps)
    if (FT_Load_Char(ft.face, cp, FT_LOAD_DEFAULT) == 0) width += (ft.face->glyph->advance.x + 32) >> 6;
  // The descender is negative below the baseline, hence the sign change.
  cell = ((ft.face->size->metrics.ascender + 32) >> 6) + ((-ft.face->size->metrics.descender + 32) >> 6);
}

}  // namespace

bool measure_text_coverage(const std::string& font_file, int em_pixels, const std::string& text, int& width,
                           int& height) {
  Library ft;
  if (!open_face(ft, font_file, em_pixels)) return false;
  long w = 0, cell = 0;
  line_extent(ft, code_points(codepage_to_utf8(text)), w, cell);
  width = static_cast<int>(w), height = static_cast<int>(cell);
  return true;
}

bool draw_text_coverage(Coverage_Target target, const std::string& font_file, int em_pixels, const std::string& text,
                        const Rect& rect, bool centre) {
  Library ft;
  if (!open_face(ft, font_file, em_pixels)) return false;
  const std::vector<std::uint32_t> cps = code_points(codepage_to_utf8(text));
  long width = 0, cell = 0;
  line_extent(ft, cps, width, cell);
  const long ascent = (ft.face->size->metrics.ascender + 32) >> 6;
  long pen_x = rect.left, top = rect.top;
  if (centre) {
    // A line wider than the rectangle gets a negative offset and sticks out on both sides.
    pen_x = rect.left + (rect.width() - width) / 2;
    top = rect.top + (rect.height() - cell) / 2;
  }
  const long baseline = top + ascent;
  for (std::uint32_t cp : cps) {
    // A glyph that fails to load leaves the pen where it is, matching line_extent.
    if (FT_Load_Char(ft.face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = ft.face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned c = 0; c < bm.width; ++c) {
        // bitmap_top counts upwards from the baseline while rows run down, so it is subtracted.
        const long x = pen_x + g->bitmap_left + static_cast<long>(c), y = baseline - g->bitmap_top + static_cast<long>(r);
        if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
        std::uint8_t& d = target.pixels[y * target.stride + x];
        // Plain assignment would let the empty edge of one glyph's bitmap erase its neighbour's
        // ink.
        d = std::max(d, bm.buffer[static_cast<long>(r) * bm.pitch + c]);
      }
    pen_x += (g->advance.x + 32) >> 6;
  }
  return true;
}

}  // namespace platform
