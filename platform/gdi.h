// Device contexts for 8-bit surfaces: fonts drawn through FreeType from TTF files (DejaVu by
// default) without anti-aliasing in the nearest palette index of the text colour, text
// metrics and extents, lines, rectangles and fills, clip regions, palettes, system colours
// and device capabilities. Drawing is the same on every backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace platform {

// 0x00bbggrr, or 0x01000000 | index for an exact palette index.
using Color_Ref = std::uint32_t;
constexpr Color_Ref rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Color_Ref>(r) | (static_cast<Color_Ref>(g) << 8) | (static_cast<Color_Ref>(b) << 16);
}
constexpr Color_Ref palette_index(std::uint8_t index) { return 0x01000000u | index; }
constexpr std::uint8_t red_of(Color_Ref c) { return c & 0xFF; }
constexpr std::uint8_t green_of(Color_Ref c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t blue_of(Color_Ref c) { return (c >> 16) & 0xFF; }

struct Gdi_Point {
  std::int32_t x = 0, y = 0;
  bool operator==(const Gdi_Point&) const = default;
};
struct Gdi_Size {
  std::int32_t cx = 0, cy = 0;
  bool operator==(const Gdi_Size&) const = default;
};

// Background modes.
constexpr int BK_TRANSPARENT = 1;
constexpr int BK_OPAQUE = 2;

// Text alignment of text_out.
constexpr std::uint32_t TEXT_ALIGN_LEFT = 0;
constexpr std::uint32_t TEXT_ALIGN_RIGHT = 2;
constexpr std::uint32_t TEXT_ALIGN_CENTER = 6;
constexpr std::uint32_t TEXT_ALIGN_TOP = 0;
constexpr std::uint32_t TEXT_ALIGN_BOTTOM = 8;
constexpr std::uint32_t TEXT_ALIGN_BASELINE = 24;

// Formats of draw_text.
constexpr std::uint32_t DRAW_TEXT_TOP = 0x0;
constexpr std::uint32_t DRAW_TEXT_LEFT = 0x0;
constexpr std::uint32_t DRAW_TEXT_CENTER = 0x1;
constexpr std::uint32_t DRAW_TEXT_RIGHT = 0x2;
constexpr std::uint32_t DRAW_TEXT_VCENTER = 0x4;
constexpr std::uint32_t DRAW_TEXT_BOTTOM = 0x8;
constexpr std::uint32_t DRAW_TEXT_WORDBREAK = 0x10;
constexpr std::uint32_t DRAW_TEXT_SINGLELINE = 0x20;
constexpr std::uint32_t DRAW_TEXT_EXPANDTABS = 0x40;
constexpr std::uint32_t DRAW_TEXT_NOCLIP = 0x100;
constexpr std::uint32_t DRAW_TEXT_CALCRECT = 0x400;
constexpr std::uint32_t DRAW_TEXT_NOPREFIX = 0x800;

// Font weights.
constexpr int FONT_WEIGHT_NORMAL = 400;
constexpr int FONT_WEIGHT_BOLD = 700;

struct Font_Spec {
  // > 0: cell height (ascent + descent) in pixels; < 0: character (em) height; 0: default.
  std::int32_t height = 0;
  std::int32_t weight = FONT_WEIGHT_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  std::string face;  // e.g. "Arial", "Times New Roman", "Courier New", "DejaVu Sans Mono"
};

struct Text_Metrics {
  std::int32_t height = 0, ascent = 0, descent = 0;
  std::int32_t internal_leading = 0, external_leading = 0;
  std::int32_t ave_char_width = 0, max_char_width = 0;
  std::int32_t weight = 0, overhang = 0;
  bool italic = false, underlined = false, struck_out = false;
  std::uint8_t first_char = 0x20, last_char = 0xFF, default_char = 0x1F, break_char = 0x20;
};

class Font_Face;  // a loaded TTF face (private to the platform)

// A font: one face at one pixel size with its style. Shared by every context that selects it.
class Font {
 public:
  ~Font();
  const Font_Spec& spec() const { return spec_; }
  const Text_Metrics& metrics() const { return metrics_; }
  const std::string& file() const;  // the TTF file it was mapped to
  // Width of the text in pixels (sum of the glyph advances; no kerning).
  std::int32_t text_width(std::string_view text) const;

  struct Glyph {
    std::int32_t left = 0, top = 0;    // bitmap origin relative to the pen on the baseline
    std::int32_t width = 0, rows = 0;
    std::int32_t advance = 0;
    std::vector<std::uint8_t> bits;    // rows * width, 1 = ink
  };
  const Glyph& glyph(std::uint8_t ch) const;

 private:
  friend std::shared_ptr<Font> create_font(const Font_Spec& spec);
  Font() = default;
  Font_Spec spec_;
  Text_Metrics metrics_;
  std::shared_ptr<Font_Face> face_;
  std::int64_t size_26_6_ = 0;
  bool synth_bold_ = false, synth_italic_ = false;
  std::int32_t underline_pos_ = 0, underline_thickness_ = 1, strike_pos_ = 0;
  mutable std::vector<std::unique_ptr<Glyph>> glyphs_;  // by character byte
  friend class Device_Context;
};

// Maps the face and style to a TTF file; none when no font file can be opened at all.
std::shared_ptr<Font> create_font(const Font_Spec& spec);
// Where fonts are looked up (default /usr/share/fonts/truetype/dejavu/, or $SKARN_FONT_DIR).
std::string font_folder();

struct Pen {
  static constexpr int SOLID = 0, DASH = 1, DOT = 2, NONE = 5;
  int style = SOLID;
  std::int32_t width = 1;
  Color_Ref color = 0;
};
struct Brush {
  bool hollow = false;
  Color_Ref color = 0;
};

// Region kinds.
constexpr int REGION_ERROR = 0;
constexpr int REGION_NULL = 1;
constexpr int REGION_SIMPLE = 2;
constexpr int REGION_COMPLEX = 3;
// Region combinations.
constexpr int REGION_AND = 1;
constexpr int REGION_OR = 2;
constexpr int REGION_XOR = 3;
constexpr int REGION_DIFF = 4;
constexpr int REGION_COPY = 5;

// A set of pixels held as disjoint rectangles (exclusive right and bottom).
class Region {
 public:
  Region() = default;
  Region(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  explicit Region(const Display_Rect& r) : Region(r.left, r.top, r.right, r.bottom) {}

  // this := a op b; gives the kind of the result.
  int combine(const Region& a, const Region& b, int op);
  int offset(std::int32_t dx, std::int32_t dy);
  void set_rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  int kind() const;
  Display_Rect box() const;
  bool contains(std::int32_t x, std::int32_t y) const;
  bool intersects(const Display_Rect& r) const;
  bool empty() const { return rects_.empty(); }
  std::int64_t area() const;
  bool same_pixels(const Region& other) const;
  const std::vector<Display_Rect>& rects() const { return rects_; }

 private:
  std::vector<Display_Rect> rects_;
};

// A logical palette (up to 256 entries).
class Gdi_Palette {
 public:
  explicit Gdi_Palette(const std::vector<Palette_Entry>& entries) : entries_(entries) {}
  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  std::uint32_t get_entries(std::uint32_t start, std::uint32_t count, Palette_Entry* out) const;
  std::uint32_t set_entries(std::uint32_t start, std::uint32_t count, const Palette_Entry* in);
  // Smallest squared distance; the lower index on ties.
  std::uint32_t nearest_index(Color_Ref color) const;
  const std::vector<Palette_Entry>& entries() const { return entries_; }

 private:
  std::vector<Palette_Entry> entries_;
};

// The 20 fixed colours of the system palette (entries 0-9 and 246-255).
std::uint32_t get_system_palette_entries(std::uint32_t start, std::uint32_t count, Palette_Entry* out);

// System colours.
constexpr int SYS_COLOR_SCROLLBAR = 0, SYS_COLOR_BACKGROUND = 1, SYS_COLOR_ACTIVE_CAPTION = 2,
              SYS_COLOR_INACTIVE_CAPTION = 3, SYS_COLOR_MENU = 4, SYS_COLOR_WINDOW = 5,
              SYS_COLOR_WINDOW_FRAME = 6, SYS_COLOR_MENU_TEXT = 7, SYS_COLOR_WINDOW_TEXT = 8,
              SYS_COLOR_CAPTION_TEXT = 9, SYS_COLOR_ACTIVE_BORDER = 10, SYS_COLOR_INACTIVE_BORDER = 11,
              SYS_COLOR_APP_WORKSPACE = 12, SYS_COLOR_HIGHLIGHT = 13, SYS_COLOR_HIGHLIGHT_TEXT = 14,
              SYS_COLOR_BTN_FACE = 15, SYS_COLOR_BTN_SHADOW = 16, SYS_COLOR_GRAY_TEXT = 17,
              SYS_COLOR_BTN_TEXT = 18, SYS_COLOR_INACTIVE_CAPTION_TEXT = 19, SYS_COLOR_BTN_HIGHLIGHT = 20,
              SYS_COLOR_3D_DARK_SHADOW = 21, SYS_COLOR_3D_LIGHT = 22, SYS_COLOR_INFO_TEXT = 23,
              SYS_COLOR_INFO_BK = 24;
Color_Ref get_sys_color(int index);

// Device capability indices.
constexpr int CAPS_HORZ_RES = 8, CAPS_VERT_RES = 10, CAPS_BITS_PIXEL = 12, CAPS_PLANES = 14,
              CAPS_NUM_COLORS = 24, CAPS_RASTER_CAPS = 38, CAPS_LOG_PIXELS_X = 88,
              CAPS_LOG_PIXELS_Y = 90, CAPS_SIZE_PALETTE = 104, CAPS_NUM_RESERVED = 106,
              CAPS_COLOR_RES = 108;
constexpr std::int32_t RASTER_CAPS_PALETTE = 0x0100;

class Device_Context {
 public:
  // A context drawing into a surface's pixels (the surface hands these out by get_dc).
  explicit Device_Context(Display_Surface* surface);
  // A context without pixels that answers the capabilities of a device of this size.
  Device_Context(std::int32_t width, std::int32_t height);
  ~Device_Context();
  Device_Context(const Device_Context&) = delete;
  Device_Context& operator=(const Device_Context&) = delete;

  Display_Surface* surface() const { return surface_; }
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t get_device_caps(int index) const;

  std::shared_ptr<Font> select_font(std::shared_ptr<Font> font);  // gives the previous font
  const std::shared_ptr<Font>& font() const { return font_; }
  Color_Ref set_text_color(Color_Ref color);
  Color_Ref set_bk_color(Color_Ref color);
  int set_bk_mode(int mode);
  std::uint32_t set_text_align(std::uint32_t align);
  Color_Ref text_color() const { return text_color_; }

  bool get_text_metrics(Text_Metrics& out) const;
  bool get_text_extent(std::string_view text, Gdi_Size& out) const;
  bool text_out(std::int32_t x, std::int32_t y, std::string_view text);
  // Lays out text in the rectangle; gives the height of the text (0 on failure). With
  // DRAW_TEXT_CALCRECT only measures, setting the rectangle's right and bottom.
  std::int32_t draw_text(std::string_view text, Display_Rect& rect, std::uint32_t format);

  Pen set_pen(const Pen& pen);
  Brush set_brush(const Brush& brush);
  Gdi_Point move_to(std::int32_t x, std::int32_t y);
  bool line_to(std::int32_t x, std::int32_t y);  // the end point is not drawn
  bool rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  bool fill_rect(const Display_Rect& rect, const Brush& brush);
  bool frame_rect(const Display_Rect& rect, const Brush& brush);
  bool set_pixel(std::int32_t x, std::int32_t y, Color_Ref color);
  // The pixel's palette index; -1 outside the surface.
  std::int32_t get_pixel_index(std::int32_t x, std::int32_t y) const;
  // Copies indices from another context (no palette mapping).
  bool bit_blt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Device_Context& src,
               std::int32_t sx, std::int32_t sy);

  // none: no clip region. The region is copied. Gives the resulting region kind.
  int select_clip_region(const Region* region);
  int intersect_clip_rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
  int get_clip_box(Display_Rect& out) const;

  // A logical palette selected into the context decides colours (else the surface's).
  Gdi_Palette* select_palette(Gdi_Palette* palette);
  // Gives how many entries of the screen's colours changed since the last realisation (of
  // any context).
  std::uint32_t realize_palette();
  // The palette index a colour is drawn in.
  std::uint8_t color_index(Color_Ref color) const;

 private:
  void fill_span(std::int32_t y, std::int32_t x0, std::int32_t x1, std::uint8_t index);
  void plot(std::int32_t x, std::int32_t y, std::uint8_t index);
  void draw_glyphs(std::int32_t x, std::int32_t baseline, std::string_view text, std::uint8_t index);
  std::vector<Display_Rect> clip_rects() const;
  void refresh_clip();

  Display_Surface* surface_ = nullptr;
  std::int32_t width_ = 0, height_ = 0;
  std::shared_ptr<Font> font_;
  Color_Ref text_color_ = 0, bk_color_ = rgb(255, 255, 255);
  int bk_mode_ = BK_OPAQUE;
  std::uint32_t text_align_ = 0;
  Pen pen_;
  Brush brush_{false, rgb(255, 255, 255)};
  Gdi_Point position_;
  bool has_clip_ = false;
  Region clip_;
  std::vector<Display_Rect> clip_rects_;
  Gdi_Palette* palette_ = nullptr;
};

// A context answering for the whole screen (HORZRES is the desktop width).
std::unique_ptr<Device_Context> create_display_info_context();
// A context for a window: an 8-bit device of its client size, without pixels.
std::unique_ptr<Device_Context> create_window_info_context(Display_Window window);

}  // namespace platform
