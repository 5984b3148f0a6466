// Fonts: faces mapped to TTF files, sized as a cell or an em height, glyphs rendered by
// FreeType in monochrome (no anti-aliasing), cached per character byte.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/gdi.h"

namespace platform {

namespace {

// Turns a requested face, size and style into a shared font, and renders its characters as one
// byte per pixel, 0 or 1. create_font guesses a family from the face name, opens the nearest font
// file through a cache of open faces, and derives the metrics from the file's design units. Glyphs
// are made on first use by the glyph method, which text_width and create_font itself also go
// through. Fonts of different sizes can share one open FreeType face, so the size has to be set on
// it again before a glyph is loaded. One FreeType library serves all faces and is never shut down,
// so a face may be released at any time.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Byte values 0x80-0x9F of the Western Windows code page; the rest is Latin-1.
constexpr std::uint16_t CP1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::uint32_t code_point(std::uint8_t ch) {
  // Only 0x80 to 0x9F go through the table: 0x80 is entry 0, the euro sign 0x20AC, while 0xE9 is
  // returned unchanged.
  if (ch >= 0x80 && ch < 0xA0) return CP1252_HIGH[ch - 0x80];
  return ch;
}

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes from 0x80 up give where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

enum class Family { sans, serif, mono };

// Picks a family by looking for words inside the lower-cased face name. The order decides names
// that match several lists: "Sans Mono" is mono because that list comes first, and "MS Sans Serif"
// is sans because "sans" is tested before "serif". A name that matches nothing is sans.
Family family_of(const std::string& face) {
  const std::string f = lower(face);
  static const char* const mono[] = {"courier", "mono", "console", "fixedsys", "terminal", "typewriter"};
  static const char* const serif[] = {"times", "serif", "georgia", "garamond", "roman", "book", "palatino"};
  for (const char* m : mono)
    if (f.find(m) != std::string::npos) return Family::mono;
  if (f.find("sans") != std::string::npos) return Family::sans;
  for (const char* s : serif)
    if (f.find(s) != std::string::npos) return Family::serif;
  return Family::sans;
}

// Builds the file name from family and style. The serif family names its slanted files Italic and
// the others Oblique, so bold italic serif gives DejaVuSerif-BoldItalic.ttf and italic sans gives
// DejaVuSans-Oblique.ttf.
std::string file_for(Family family, bool bold, bool italic) {
  std::string base = family == Family::mono ? "DejaVuSansMono" : family == Family::serif ? "DejaVuSerif" : "DejaVuSans";
  const char* slant = family == Family::serif ? "Italic" : "Oblique";
  if (bold && italic) return base + "-Bold" + slant + ".ttf";
  if (bold) return base + "-Bold.ttf";
  if (italic) return base + "-" + slant + ".ttf";
  return base + ".ttf";
}

}  // namespace

// Owns one FreeType face and closes it on destruction. The face stays null when the library did
// not start or the file did not open, so check it before use.
class Font_Face {
 public:
  explicit Font_Face(const std::string& path) : path(path) {
    if (library() && FT_New_Face(library(), path.c_str(), 0, &face) != 0) face = nullptr;
  }
  ~Font_Face() {
    if (face) FT_Done_Face(face);
  }
  std::string path;
  FT_Face face = nullptr;
};

namespace {

// Returns the face already open for this path, or opens it. The cache holds weak pointers, so a
// face closes with the last font that uses it and is opened afresh afterwards. A file that fails
// to open gives null and is tried again on the next request.
std::shared_ptr<Font_Face> open_face(const std::string& path) {
  static std::map<std::string, std::weak_ptr<Font_Face>> cache;
  if (auto f = cache[path].lock()) return f;
  auto f = std::make_shared<Font_Face>(path);
  if (!f->face) return nullptr;
  cache[path] = f;
  return f;
}

// Divides to the nearest integer with halves going away from zero: 7 / 2 gives 4 and -7 / 2 gives
// -4. The divisor must be positive.
std::int32_t round_div(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

}  // namespace

std::string font_folder() {
  // An empty variable counts as unset. The result ends in a slash because create_font appends the
  // file name directly.
  if (const char* env = std::getenv("SKARN_FONT_DIR"); env && *env) {
    std::string s = env;
    if (s.back() != '/') s += '/';
    return s;
  }
  return "/usr/share/fonts/truetype/dejavu/";
}

Font::~Font() = default;

const std::string& Font::file() const { return face_->path; }

std::shared_ptr<Font> create_font(const Font_Spec& spec) {
  const std::string folder = font_folder();
  const Family family = family_of(spec.face);
  const bool bold = spec.weight >= 600;
  std::shared_ptr<Font_Face> face;
  bool synth_bold = false, synth_italic = false;
  // The styled file when there is one, else the regular one with the style made up.
  const std::pair<bool, bool> tries[] = {{bold, spec.italic}, {bold, false}, {false, spec.italic}, {false, false}};
  // Drops italic first, then bold, then both. The synthetic flags record what the opened file
  // lacks: if bold italic is wanted and only the bold file exists, the slant alone is made up in
  // glyph.
  for (auto [b, i] : tries) {
    face = open_face(folder + file_for(family, b, i));
    if (face) {
      synth_bold = bold && !b;
      synth_italic = spec.italic && !i;
      break;
    }
  }
  // A serif or mono family with no usable file falls back to plain sans; null is returned only
  // when that is missing too.
  if (!face && family != Family::sans) face = open_face(folder + file_for(Family::sans, false, false));
  if (!face) return nullptr;

  FT_Face f = face->face;
  const std::int64_t upm = f->units_per_EM ? f->units_per_EM : 2048;
  // FreeType's descender is negative below the baseline, while the OS/2 value used below is a
  // positive distance, hence the sign change here.
  std::int64_t win_asc = f->ascender, win_desc = -f->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2)); os2 && os2->usWinAscent) {
    win_asc = os2->usWinAscent;
    win_desc = os2->usWinDescent;
  }
  const std::int64_t cell_units = std::max<std::int64_t>(1, win_asc + win_desc);

  auto font = std::shared_ptr<Font>(new Font());
  font->spec_ = spec;
  font->face_ = face;
  font->synth_bold_ = synth_bold;
  font->synth_italic_ = synth_italic;
  Text_Metrics& m = font->metrics_;
  // Positive is a cell height, negative an em height, and 0 stands for an em of 12 pixels. The
  // limit of 4096 either way bounds the size of the glyph bitmaps.
  std::int32_t height = spec.height == 0 ? -12 : spec.height;
  if (height > 4096 || height < -4096) height = height > 0 ? 4096 : -4096;
  if (height > 0) {
    // A cell height: the em is what makes ascent plus descent that tall.
    font->size_26_6_ = std::max<std::int64_t>(64, height * upm * 64 / cell_units);
    m.height = height;
    m.ascent = round_div(height * win_asc, cell_units);
    m.descent = height - m.ascent;
  } else {
    // Here the em is fixed and the cell follows: with the same face, -12 gives ascent 11, descent
    // 3 and height 14.
    const std::int64_t em = -static_cast<std::int64_t>(height);
    font->size_26_6_ = em * 64;
    m.ascent = round_div(em * win_asc, upm);
    m.descent = round_div(em * win_desc, upm);
    m.height = m.ascent + m.descent;
  }
  FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(font->size_26_6_), 72, 72);
  const std::int64_t em_px64 = font->size_26_6_;
  m.internal_leading = std::max<std::int32_t>(0, m.height - round_div(em_px64, 64));
  std::int64_t line = f->height;  // hhea line spacing in units
  m.external_leading = std::max<std::int32_t>(0, round_div((line - cell_units) * em_px64, upm * 64));
  m.weight = bold ? FONT_WEIGHT_BOLD : FONT_WEIGHT_NORMAL;
  m.italic = spec.italic;
  m.underlined = spec.underline;
  m.struck_out = spec.strike_out;
  m.max_char_width = std::max<std::int32_t>(1, round_div(f->max_advance_width * em_px64, upm * 64));
  {
    // This already renders and caches a glyph, so face, size and synthetic flags must be set
    // before it.
    const Font::Glyph& x = font->glyph('x');
    m.ave_char_width = std::max<std::int32_t>(1, x.advance);
  }
  m.overhang = 0;
  std::int32_t thick = std::max<std::int32_t>(1, round_div(static_cast<std::int64_t>(f->underline_thickness) * em_px64, upm * 64));
  font->underline_thickness_ = thick;
  font->underline_pos_ = std::max<std::int32_t>(1, round_div(-static_cast<std::int64_t>(f->underline_position) * em_px64, upm * 64));
  // Moves the underline up when it would leave the cell: with descent 3 and thickness 1, position
  // 3 becomes 2.
  if (font->underline_pos_ + thick > m.descent) font->underline_pos_ = std::max(0, m.descent - thick);
  font->strike_pos_ = std::max<std::int32_t>(1, m.ascent / 3);
  return font;
}

// Returns the cached glyph for a byte, rendering it on first use. A glyph that fails to load or
// render is cached as well, so the failure is not repeated on each draw.
const Font::Glyph& Font::glyph(std::uint8_t ch) const {
  if (glyphs_.empty()) glyphs_.resize(256);
  if (glyphs_[ch]) return *glyphs_[ch];
  auto g = std::make_unique<Glyph>();
  FT_Face f = face_->face;
  // The face may have been left at another font's size, so it is set each time. At 72 dpi a point
  // is a pixel, which makes the 26.6 size a pixel size.
  FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(size_26_6_), 72, 72);
  FT_UInt index = FT_Get_Char_Index(f, code_point(ch));
  if (index == 0 && ch >= 0x20) index = FT_Get_Char_Index(f, '?');
  if (ch < 0x20) index = 0;  // control characters draw nothing but still advance like GDI's default
  if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
    if (synth_italic_) FT_GlyphSlot_Oblique(f->glyph);
    if (synth_bold_) FT_GlyphSlot_Embolden(f->glyph);
    if (ch >= 0x20 && FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bm = f->glyph->bitmap;
      g->left = f->glyph->bitmap_left;
      g->top = f->glyph->bitmap_top;
      g->width = static_cast<std::int32_t>(bm.width);
      g->rows = static_cast<std::int32_t>(bm.rows);
      g->bits.assign(static_cast<std::size_t>(g->width) * g->rows, 0);
      for (std::int32_t r = 0; r < g->rows; ++r) {
        // FreeType packs eight pixels to a byte, leftmost in the highest bit, with rows pitch
        // bytes apart. Column 10 is therefore bit 5 of byte 1.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        for (std::int32_t c = 0; c < g->width; ++c)
          g->bits[static_cast<std::size_t>(r) * g->width + c] = (src[c >> 3] >> (7 - (c & 7))) & 1;
      }
    }
    // Rounds from 1/64 pixel to whole pixels: 480 is 7.5 and becomes 8. It is read after
    // emboldening, which can widen the advance.
    g->advance = static_cast<std::int32_t>((f->glyph->advance.x + 32) >> 6);
  }
  glyphs_[ch] = std::move(g);
  return *glyphs_[ch];
}

// Adds up the whole-pixel advances with no kerning.
std::int32_t Font::text_width(std::string_view text) const {
  std::int32_t w = 0;
  for (char c : text) w += glyph(static_cast<std::uint8_t>(c)).advance;
  return w;
}

}  // namespace platform
