// Device contexts, regions, palettes and system colours; drawing into 8-bit surfaces.
#include "platform/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/display_backend.h"

namespace platform {

namespace {

// Keeps clip areas as lists of disjoint half-open rectangles, maps colours to 8-bit palette
// indices, and draws text, lines, boxes and copied pixels into a surface. A Device_Context holds
// the drawing state and derives clip_rects_ from its clip region and its size; refresh_clip must
// run after either clip field changes. Colours go through color_index first, then the drawing ends
// in fill_span, which applies clip_rects_ and writes the bytes. The realised palette is shared by
// the whole process, not held per context.
bool intersect(Display_Rect& r, const Display_Rect& with) {
  r.left = std::max(r.left, with.left);
  r.top = std::max(r.top, with.top);
  r.right = std::min(r.right, with.right);
  r.bottom = std::min(r.bottom, with.bottom);
  return !r.empty();
}

// a minus b, appended to out as up to four disjoint pieces.
void subtract(const Display_Rect& a, const Display_Rect& b, std::vector<Display_Rect>& out) {
  Display_Rect i = a;
  // With no overlap i may be inverted and must not be used for cutting, so a is kept whole.
  if (!intersect(i, b)) {
    out.push_back(a);
    return;
  }
  // The top and bottom pieces take the full width of a, the left and right ones only the rows of
  // the overlap, so no pixel lands in two pieces. For a = (0,0,10,10) and b = (2,3,5,6) the pieces
  // are (0,0,10,3), (0,6,10,10), (0,3,2,6) and (5,3,10,6): 91 pixels, which is 100 less the 9
  // removed.
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}

// Cuts each rectangle of b out of whatever the earlier ones left over. Disjoint input stays
// disjoint, since subtract only splits or drops pieces.
std::vector<Display_Rect> minus(std::vector<Display_Rect> a, const std::vector<Display_Rect>& b) {
  for (const Display_Rect& r : b) {
    std::vector<Display_Rect> next;
    for (const Display_Rect& x : a) subtract(x, r, next);
    a.swap(next);
  }
  return a;
}

// Joins neighbours that together form a rectangle, so a rectangular set reads as one.
void coalesce(std::vector<Display_Rect>& rects) {
  bool merged = true;
  while (merged) {
    merged = false;
    // The scan restarts after each merge, because the grown rectangle may now line up with one
    // already passed. Both loops also have to stop then: the erase below invalidates the reference
    // b.
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
        Display_Rect& a = rects[i];
        const Display_Rect& b = rects[j];
        if (a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left)) {
          a.left = std::min(a.left, b.left);
          a.right = std::max(a.right, b.right);
          merged = true;
        } else if (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
          a.top = std::min(a.top, b.top);
          a.bottom = std::max(a.bottom, b.bottom);
          merged = true;
        }
        if (merged) rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
      }
  }
}

// The first ten colours belong at indices 0 to 9 of a 256-entry palette and the last ten at 246 to
// 255. Code that turns a position in this table into a palette index has to add 236 from position
// 10 on.
constexpr Palette_Entry SYSTEM_PALETTE[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {196, 216, 196, 0}, {168, 200, 236, 0},
    {252, 248, 240, 0}, {160, 160, 160, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

// Smallest squared distance in red, green and blue. Only a strictly smaller distance replaces the
// best, so the lowest index wins a tie; an empty table gives 0.
std::uint32_t nearest(const Palette_Entry* entries, std::size_t count, Color_Ref c) {
  std::uint32_t best = 0;
  std::int64_t best_d = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t dr = entries[i].red - red_of(c), dg = entries[i].green - green_of(c),
                       db = entries[i].blue - blue_of(c);
    const std::int64_t d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = static_cast<std::uint32_t>(i);
    }
  }
  return best;
}

}  // namespace

// ---- regions --------------------------------------------------------------------------

Region::Region(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  set_rect(left, top, right, bottom);
}

// Reversed edges are swapped, and a rectangle without area is not stored. An empty region is
// therefore an empty list, which is what kind() relies on.
void Region::set_rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  rects_.clear();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right > left && bottom > top) rects_.push_back({left, top, right, bottom});
}

// The result is built in a separate list, so this region may also be a or b, as in k.combine(k,
// ...). An unknown op returns before rects_ is touched.
int Region::combine(const Region& a, const Region& b, int op) {
  std::vector<Display_Rect> out;
  switch (op) {
    case REGION_AND:
      // Both lists are disjoint, so the pairwise overlaps are disjoint too.
      for (const Display_Rect& x : a.rects_)
        for (Display_Rect y : b.rects_)
          if (intersect(y, x)) out.push_back(y);
      break;
    case REGION_OR:
      out = a.rects_;
      // Only the part of b outside a is added. Appending b as it stands would make rectangles
      // overlap, and area() would count the shared pixels twice.
      for (const Display_Rect& r : minus(b.rects_, a.rects_)) out.push_back(r);
      break;
    case REGION_XOR:
      out = minus(a.rects_, b.rects_);
      for (const Display_Rect& r : minus(b.rects_, a.rects_)) out.push_back(r);
      break;
    case REGION_DIFF:
      out = minus(a.rects_, b.rects_);
      break;
    case REGION_COPY:
      out = a.rects_;
      break;
    default:
      return REGION_ERROR;
  }
  coalesce(out);
  rects_ = std::move(out);
  return kind();
}

int Region::offset(std::int32_t dx, std::int32_t dy) {
  for (Display_Rect& r : rects_) r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  return kind();
}

// Judges by the number of stored rectangles, which is why combine joins neighbours first: two
// halves of a rectangle would otherwise read as complex.
int Region::kind() const {
  return rects_.empty() ? REGION_NULL : rects_.size() == 1 ? REGION_SIMPLE : REGION_COMPLEX;
}

// The smallest rectangle around all pieces; a default rectangle when the region is empty.
Display_Rect Region::box() const {
  if (rects_.empty()) return {};
  Display_Rect b = rects_[0];
  for (const Display_Rect& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// Right and bottom edges are outside: a region from 0 to 10 contains 9 but not 10.
bool Region::contains(std::int32_t x, std::int32_t y) const {
  for (const Display_Rect& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool Region::intersects(const Display_Rect& q) const {
  // Works on a copy of each rectangle, because intersect shrinks its first argument in place.
  for (Display_Rect r : rects_)
    if (intersect(r, q)) return true;
  return false;
}

std::int64_t Region::area() const {
  std::int64_t a = 0;
  // Widened before multiplying, so a large rectangle does not overflow 32 bits. The plain sum is
  // right only while the rectangles are disjoint.
  for (const Display_Rect& r : rects_) a += static_cast<std::int64_t>(r.width()) * r.height();
  return a;
}

// One shape can be cut into rectangles in several ways, an L for instance, so comparing the lists
// would not do. Two regions are equal when their exclusive-or leaves nothing.
bool Region::same_pixels(const Region& other) const {
  Region x;
  x.combine(*this, other, REGION_XOR);
  return x.empty();
}

// ---- palettes and colours -------------------------------------------------------------

std::uint32_t Gdi_Palette::get_entries(std::uint32_t start, std::uint32_t count, Palette_Entry* out) const {
  // Checking start first keeps size() - start from wrapping below zero. The count is then cut to
  // what remains, and the number of entries really copied is returned.
  if (start >= entries_.size() || !out) return 0;
  count = std::min<std::uint32_t>(count, size() - start);
  std::copy(entries_.begin() + start, entries_.begin() + start + count, out);
  return count;
}

std::uint32_t Gdi_Palette::set_entries(std::uint32_t start, std::uint32_t count, const Palette_Entry* in) {
  if (start >= entries_.size() || !in) return 0;
  count = std::min<std::uint32_t>(count, size() - start);
  std::copy(in, in + count, entries_.begin() + start);
  return count;
}

std::uint32_t Gdi_Palette::nearest_index(Color_Ref color) const {
  // With this bit set the low byte is already an index, not a colour, and is held to the last
  // entry: 0x01000005 gives 5, or 3 in a palette of four entries.
  if (color & 0x01000000u) return std::min<std::uint32_t>(color & 0xFF, size() ? size() - 1 : 0);
  return nearest(entries_.data(), entries_.size(), color);
}

std::uint32_t get_system_palette_entries(std::uint32_t start, std::uint32_t count, Palette_Entry* out) {
  if (!out || start >= 256) return 0;
  count = std::min<std::uint32_t>(count, 256 - start);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t e = start + i;
    // Entries 10 to 245 have no system colour and come out as default entries. Index 246 reads
    // table position 10 and index 255 position 19.
    out[i] = e < 10 ? SYSTEM_PALETTE[e] : e >= 246 ? SYSTEM_PALETTE[e - 236] : Palette_Entry{};
  }
  return count;
}

// An index without a case gives 0, so a caller cannot tell an unknown index by a special error
// value.
Color_Ref get_sys_color(int index) {
  switch (index) {
    case SYS_COLOR_SCROLLBAR: return rgb(200, 200, 200);
    case SYS_COLOR_BACKGROUND: return rgb(0, 64, 96);
    case SYS_COLOR_ACTIVE_CAPTION: return rgb(0, 0, 128);
    case SYS_COLOR_INACTIVE_CAPTION: return rgb(128, 128, 128);
    case SYS_COLOR_MENU: return rgb(192, 192, 192);
    case SYS_COLOR_WINDOW: return rgb(255, 255, 255);
    case SYS_COLOR_WINDOW_FRAME: return rgb(0, 0, 0);
    case SYS_COLOR_MENU_TEXT: return rgb(0, 0, 0);
    case SYS_COLOR_WINDOW_TEXT: return rgb(0, 0, 0);
    case SYS_COLOR_CAPTION_TEXT: return rgb(255, 255, 255);
    case SYS_COLOR_ACTIVE_BORDER: return rgb(192, 192, 192);
    case SYS_COLOR_INACTIVE_BORDER: return rgb(192, 192, 192);
    case SYS_COLOR_APP_WORKSPACE: return rgb(128, 128, 128);
    case SYS_COLOR_HIGHLIGHT: return rgb(0, 0, 128);
    case SYS_COLOR_HIGHLIGHT_TEXT: return rgb(255, 255, 255);
    case SYS_COLOR_BTN_FACE: return rgb(192, 192, 192);
    case SYS_COLOR_BTN_SHADOW: return rgb(128, 128, 128);
    case SYS_COLOR_GRAY_TEXT: return rgb(128, 128, 128);
    case SYS_COLOR_BTN_TEXT: return rgb(0, 0, 0);
    case SYS_COLOR_INACTIVE_CAPTION_TEXT: return rgb(192, 192, 192);
    case SYS_COLOR_BTN_HIGHLIGHT: return rgb(255, 255, 255);
    case SYS_COLOR_3D_DARK_SHADOW: return rgb(0, 0, 0);
    case SYS_COLOR_3D_LIGHT: return rgb(224, 224, 224);
    case SYS_COLOR_INFO_TEXT: return rgb(0, 0, 0);
    case SYS_COLOR_INFO_BK: return rgb(255, 255, 224);
    default: return 0;
  }
}

// ---- device contexts ------------------------------------------------------------------

Device_Context::Device_Context(Display_Surface* surface)
    : surface_(surface), width_(surface ? surface->width() : 0), height_(surface ? surface->height() : 0) {
  // Needed even before any clip is selected: fill_span draws only inside clip_rects_, so an
  // unfilled list would suppress all drawing. A null surface gives a 0 by 0 context with an empty
  // list.
  refresh_clip();
}

// Takes a size but no surface, for contexts that are asked about resolution, clip or text
// measures.
Device_Context::Device_Context(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
  refresh_clip();
}

Device_Context::~Device_Context() = default;

std::unique_ptr<Device_Context> create_display_info_context() {
  const Display_Mode d = desktop_mode();
  return std::make_unique<Device_Context>(d.width, d.height);
}

std::unique_ptr<Device_Context> create_window_info_context(Display_Window window) {
  std::int32_t w = 0, h = 0;
  // When the window's size cannot be had, the desktop size stands in, and both values are
  // overwritten whatever the call left in them.
  if (!display_backend::window_client_size(window, w, h)) {
    const Display_Mode d = desktop_mode();
    w = d.width;
    h = d.height;
  }
  return std::make_unique<Device_Context>(w, h);
}

// Only the resolution depends on the context; the rest are constants describing an 8-bit palette
// display whose 20 reserved colours match SYSTEM_PALETTE. An unknown index gives 0.
std::int32_t Device_Context::get_device_caps(int index) const {
  switch (index) {
    case CAPS_HORZ_RES: return width_;
    case CAPS_VERT_RES: return height_;
    case CAPS_BITS_PIXEL: return 8;
    case CAPS_PLANES: return 1;
    case CAPS_NUM_COLORS: return 20;
    case CAPS_RASTER_CAPS: return RASTER_CAPS_PALETTE | 0x0001 | 0x0008;
    case CAPS_LOG_PIXELS_X:
    case CAPS_LOG_PIXELS_Y: return 96;
    case CAPS_SIZE_PALETTE: return 256;
    case CAPS_NUM_RESERVED: return 20;
    case CAPS_COLOR_RES: return 18;
    default: return 0;
  }
}

// Hands the previous font back, so a caller can put it back afterwards. With a null font selected,
// measuring and drawing text fail.
std::shared_ptr<Font> Device_Context::select_font(std::shared_ptr<Font> font) {
  std::swap(font, font_);
  return font;
}

Color_Ref Device_Context::set_text_color(Color_Ref color) { return std::exchange(text_color_, color); }
Color_Ref Device_Context::set_bk_color(Color_Ref color) { return std::exchange(bk_color_, color); }
int Device_Context::set_bk_mode(int mode) {
  // An unknown mode leaves the current one in place; 0 reports the refusal.
  if (mode != BK_OPAQUE && mode != BK_TRANSPARENT) return 0;
  return std::exchange(bk_mode_, mode);
}
std::uint32_t Device_Context::set_text_align(std::uint32_t align) { return std::exchange(text_align_, align); }
Pen Device_Context::set_pen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush Device_Context::set_brush(const Brush& brush) { return std::exchange(brush_, brush); }

// Looks for an index in a fixed order: one carried by the colour itself, the selected palette, the
// surface's effective palette, then the system colours. A carried index is taken before any
// palette is consulted, so it is not limited to the palette's size here.
std::uint8_t Device_Context::color_index(Color_Ref color) const {
  if (color & 0x01000000u) return static_cast<std::uint8_t>(color & 0xFF);
  if (palette_) return static_cast<std::uint8_t>(palette_->nearest_index(color));
  if (surface_) {
    if (const Display_Palette* p = surface_->effective_palette())
      return static_cast<std::uint8_t>(nearest(p->entries().data(), 256, color));
  }
  Palette_Entry sys[256];
  get_system_palette_entries(0, 256, sys);
  // Searches only the 20 real system colours and converts the table position: 7 stays 7, while 19
  // (white) becomes 255.
  const std::uint32_t i = nearest(SYSTEM_PALETTE, 20, color);
  return static_cast<std::uint8_t>(i < 10 ? i : i + 236);
}

// Rebuilds clip_rects_ as the clip cut to the surface area. Every rectangle in the list lies
// inside the surface, and fill_span depends on this to stay within the columns of a row.
void Device_Context::refresh_clip() {
  clip_rects_.clear();
  const Display_Rect whole{0, 0, width_, height_};
  if (!has_clip_) {
    if (!whole.empty()) clip_rects_.push_back(whole);
    return;
  }
  for (Display_Rect r : clip_.rects())
    if (intersect(r, whole)) clip_rects_.push_back(r);
}

std::vector<Display_Rect> Device_Context::clip_rects() const { return clip_rects_; }

// Null removes the clip, whereas an empty region is a clip that lets nothing through. The region
// is copied, so the caller's object may change or go away afterwards. The kind returned is that of
// the part inside the surface, not of the region passed in.
int Device_Context::select_clip_region(const Region* region) {
  has_clip_ = region != nullptr;
  clip_ = region ? *region : Region();
  refresh_clip();
  if (!has_clip_) return REGION_SIMPLE;
  Region k;
  for (const Display_Rect& r : clip_rects_) k.combine(k, Region(r), REGION_OR);
  return k.kind();
}

int Device_Context::intersect_clip_rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  // Without a clip the whole surface is the starting area, so the first call narrows from there;
  // later calls can only narrow further.
  Region base = has_clip_ ? clip_ : Region(0, 0, width_, height_);
  Region r;
  r.combine(base, Region(left, top, right, bottom), REGION_AND);
  return select_clip_region(&r);
}

// Reports the visible part of the clip, already cut to the surface, and its bounding box, which is
// a default rectangle when nothing is visible.
int Device_Context::get_clip_box(Display_Rect& out) const {
  Region k;
  for (const Display_Rect& r : clip_rects_) k.combine(k, Region(r), REGION_OR);
  out = k.box();
  return k.kind();
}

// Keeps a plain pointer without taking ownership: the palette must live for as long as it is
// selected.
Gdi_Palette* Device_Context::select_palette(Gdi_Palette* palette) { return std::exchange(palette_, palette); }

namespace {
// The colours the screen shows for the realised palette; one for the whole display.
Palette_Entries realized_colors{};
// Tells a first realisation from later ones: before it, realized_colors holds only initial values,
// and comparing with those would miss changes.
bool realized_any = false;
}  // namespace

// Returns how many of the 256 display colours changed. The first call with a palette counts all
// 256, and repeating it with the same palette gives 0. Positions beyond the palette's size are set
// to default entries.
std::uint32_t Device_Context::realize_palette() {
  if (!palette_) return 0;
  std::uint32_t changed = 0;
  for (std::uint32_t i = 0; i < 256; ++i) {
    Palette_Entry e{};
    if (i < palette_->size()) e = palette_->entries()[i];
    if (!realized_any || !(realized_colors[i] == e)) ++changed;
    realized_colors[i] = e;
  }
  realized_any = true;
  return changed;
}

// Fills x0 up to but not including x1 in row y. The x range may reach outside the surface, since
// the clip cuts it, but y must be a valid row because the row address is formed before the clip is
// tested. The callers here limit y for that reason.
void Device_Context::fill_span(std::int32_t y, std::int32_t x0, std::int32_t x1, std::uint8_t index) {
  if (!surface_ || x1 <= x0) return;
  std::uint8_t* row = surface_->pixel_memory() + static_cast<std::size_t>(y) * surface_->pitch();
  for (const Display_Rect& c : clip_rects_) {
    if (y < c.top || y >= c.bottom) continue;
    const std::int32_t a = std::max(x0, c.left), b = std::min(x1, c.right);
    if (a < b) std::fill(row + a, row + b, index);
  }
}

void Device_Context::plot(std::int32_t x, std::int32_t y, std::uint8_t index) { fill_span(y, x, x + 1, index); }

bool Device_Context::get_text_metrics(Text_Metrics& out) const {
  if (!font_) return false;
  out = font_->metrics();
  return true;
}

bool Device_Context::get_text_extent(std::string_view text, Gdi_Size& out) const {
  if (!font_) return false;
  out = Gdi_Size{font_->text_width(text), font_->metrics().height};
  return true;
}

void Device_Context::draw_glyphs(std::int32_t x, std::int32_t baseline, std::string_view text, std::uint8_t index) {
  if (clip_rects_.empty()) return;
  // The clip's bounds: a line drawn into a narrow strip scans only the glyphs that reach it.
  Display_Rect box = clip_rects_.front();
  for (const Display_Rect& c : clip_rects_) {
    box.left = std::min(box.left, c.left), box.top = std::min(box.top, c.top);
    box.right = std::max(box.right, c.right), box.bottom = std::max(box.bottom, c.bottom);
  }
  for (char c : text) {
    // The cast keeps character codes above 127 from becoming negative where char is signed.
    const Font::Glyph& g = font_->glyph(static_cast<std::uint8_t>(c));
    const std::int32_t gx = x + g.left;
    // The advance is added before the test so that skipping a glyph still moves on to the next
    // position. For a glyph that is drawn it is taken off again below and added once more after
    // its rows.
    x += g.advance;
    if (gx >= box.right || gx + g.width <= box.left) continue;
    x -= g.advance;
    for (std::int32_t r = 0; r < g.rows; ++r) {
      const std::int32_t y = baseline - g.top + r;
      if (y < 0 || y >= height_ || y < box.top || y >= box.bottom) continue;
      // The bitmap holds one byte per pixel, g.width bytes to a row, and any non-zero byte counts
      // as ink.
      const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(r) * g.width;
      std::int32_t c0 = 0;
      while (c0 < g.width) {  // draw runs of ink as spans
        while (c0 < g.width && !bits[c0]) ++c0;
        std::int32_t c1 = c0;
        while (c1 < g.width && bits[c1]) ++c1;
        // A row 0 1 1 0 1 gives the spans 1 to 3 and 4 to 5, end excluded, each needing a single
        // pass over the clip list.
        if (c1 > c0) fill_span(y, x + g.left + c0, x + g.left + c1, index);
        c0 = c1;
      }
    }
    x += g.advance;
  }
}

bool Device_Context::text_out(std::int32_t x, std::int32_t y, std::string_view text) {
  if (!font_ || !surface_) return false;
  const Text_Metrics& m = font_->metrics();
  const std::int32_t w = font_->text_width(text);
  // Separates the horizontal from the vertical alignment so that each is compared alone. Values
  // not matched below mean left and top.
  const std::uint32_t h = text_align_ & 6, v = text_align_ & 24;
  const std::int32_t left = h == TEXT_ALIGN_CENTER ? x - w / 2 : h == TEXT_ALIGN_RIGHT ? x - w : x;
  // With ascent 12, descent 4 and y = 100 the baseline is 112 for top, 96 for bottom and 100 for
  // baseline alignment. Everything after this is placed from the baseline.
  const std::int32_t baseline = v == TEXT_ALIGN_BASELINE ? y : v == TEXT_ALIGN_BOTTOM ? y - m.descent : y + m.ascent;
  const std::int32_t top = baseline - m.ascent;
  // The background goes first, over the full text width and font height, since it would cover the
  // glyphs if painted later.
  if (bk_mode_ == BK_OPAQUE) {
    const std::uint8_t bk = color_index(bk_color_);
    for (std::int32_t yy = std::max(0, top); yy < std::min(height_, top + m.height); ++yy) fill_span(yy, left, left + w, bk);
  }
  const std::uint8_t ink = color_index(text_color_);
  draw_glyphs(left, baseline, text, ink);
  // Paints a full-width bar in the text colour. The underline is measured down from the baseline
  // and the strike-out up from it; both use the underline's thickness.
  auto band = [&](std::int32_t y0, std::int32_t thick) {
    for (std::int32_t yy = std::max(0, y0); yy < std::min(height_, y0 + thick); ++yy) fill_span(yy, left, left + w, ink);
  };
  if (m.underlined) band(baseline + font_->underline_pos_, font_->underline_thickness_);
  if (m.struck_out) band(baseline - font_->strike_pos_, font_->underline_thickness_);
  return true;
}

// Cleans the text, splits it into lines, then either measures or draws them. Returns the height of
// all lines, or 0 without a font. Measuring changes only the right and bottom of rect and draws
// nothing.
std::int32_t Device_Context::draw_text(std::string_view text, Display_Rect& rect, std::uint32_t format) {
  if (!font_) return 0;
  const Text_Metrics& m = font_->metrics();
  // Prefix characters: "&x" shows x, "&&" shows "&".
  std::string s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An ampersand at the very end has nothing to prefix and is kept.
    if (!(format & DRAW_TEXT_NOPREFIX) && c == '&' && i + 1 < text.size()) c = text[++i];
    if (c == '\t' && (format & DRAW_TEXT_EXPANDTABS)) {
      // A tab is a fixed eight spaces, whatever column it falls in.
      s.append(8, ' ');
      continue;
    }
    s.push_back(c);
  }
  std::vector<std::string> lines;
  const bool single = (format & DRAW_TEXT_SINGLELINE) != 0;
  const std::int32_t max_w = rect.width();
  auto width_of = [&](const std::string& t) { return font_->text_width(t); };
  std::size_t start = 0;
  // The test includes s.size() so that empty text still gives one empty line, and "a\n" gives two
  // lines.
  while (start <= s.size()) {
    std::size_t end = single ? std::string::npos : s.find('\n', start);
    std::string para = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    // In single-line mode the text is not split, so remaining line ends are turned into spaces.
    if (single)
      for (char& c : para)
        if (c == '\n' || c == '\r') c = ' ';
    if ((format & DRAW_TEXT_WORDBREAK) && !single) {
      std::string line;
      std::size_t p = 0;
      while (p < para.size()) {
        std::size_t q = para.find(' ', p);
        if (q == std::string::npos) q = para.size();
        std::string word = para.substr(p, q - p);
        std::string trial = line.empty() ? word : line + " " + word;
        // A word goes to a new line only when the current one already has text, so a word wider
        // than the rectangle stands alone and is never split. In a fixed-width font with room for
        // 8 characters, "the old red fort" becomes "the old" and "red fort".
        if (!line.empty() && width_of(trial) > max_w) {
          lines.push_back(line);
          line = word;
        } else {
          line = trial;
        }
        p = q + 1;
      }
      // Also runs for an empty paragraph, which keeps blank lines in the height.
      lines.push_back(line);
    } else {
      lines.push_back(para);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::int32_t total = static_cast<std::int32_t>(lines.size()) * m.height;
  if (format & DRAW_TEXT_CALCRECT) {
    std::int32_t w = 0;
    for (const std::string& l : lines) w = std::max(w, width_of(l));
    rect.right = rect.left + w;
    rect.bottom = rect.top + total;
    return total;
  }
  std::int32_t y = rect.top;
  // Vertical placement applies to single lines only, and bottom wins when both flags are set. For
  // a rectangle from 10 to 40 and a font height of 16, centring gives y = 17 and bottom gives 24.
  if (single && (format & DRAW_TEXT_VCENTER)) y = rect.top + (rect.height() - m.height) / 2;
  if (single && (format & DRAW_TEXT_BOTTOM)) y = rect.bottom - m.height;
  const bool saved_has = has_clip_;
  const Region saved = clip_;
  // Narrows the existing clip instead of replacing it, so drawing stays inside what the caller had
  // set.
  if (!(format & DRAW_TEXT_NOCLIP)) intersect_clip_rect(rect.left, rect.top, rect.right, rect.bottom);
  // The positions below are left and top edges, so the caller's alignment must not shift them a
  // second time inside text_out.
  const std::uint32_t saved_align = std::exchange(text_align_, 0);
  for (const std::string& l : lines) {
    const std::int32_t w = width_of(l);
    std::int32_t x = rect.left;
    // A line wider than the rectangle starts left of it: 120 wide in 100 starts 10 to the left,
    // and the clip trims both ends.
    if (format & DRAW_TEXT_CENTER) x = rect.left + (max_w - w) / 2;
    else if (format & DRAW_TEXT_RIGHT) x = rect.right - w;
    text_out(x, y, l);
    y += m.height;
  }
  text_align_ = saved_align;
  // The flag is restored separately from the region, because no clip and an empty clip mean
  // different things. The list has to be rebuilt afterwards.
  has_clip_ = saved_has;
  clip_ = saved;
  refresh_clip();
  return total;
}

Gdi_Point Device_Context::move_to(std::int32_t x, std::int32_t y) { return std::exchange(position_, Gdi_Point{x, y}); }

bool Device_Context::line_to(std::int32_t x1, std::int32_t y1) {
  // The position moves even when nothing is drawn, so a chain of lines continues correctly with an
  // empty pen.
  const Gdi_Point from = std::exchange(position_, Gdi_Point{x1, y1});
  if (pen_.style == Pen::NONE || !surface_) return true;
  const std::uint8_t ink = color_index(pen_.color);
  std::int32_t x = from.x, y = from.y;
  const std::int32_t dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  const std::int32_t sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  std::int32_t err = dx + dy, step = 0;
  // The pen is a square: width 3 covers x-1 to x+1, and width 4 covers x-1 to x+2. Widths below 1
  // count as 1.
  const std::int32_t half = (std::max(1, pen_.width) - 1) / 2, size = std::max(1, pen_.width);
  // Stops before the end point is drawn, so joined lines do not paint the joint as an end. From
  // (0,0) to (3,1) the error starts at 2 and the points drawn are (0,0), (1,0) and (2,1).
  while (x != x1 || y != y1) {
    bool on = true;
    // Dashes are 18 steps on and 6 off, dots 3 on and 3 off. Counting starts anew with each line.
    if (pen_.style == Pen::DASH) on = step % 24 < 18;
    if (pen_.style == Pen::DOT) on = step % 6 < 3;
    if (on) {
      for (std::int32_t yy = y - half; yy < y - half + size; ++yy)
        if (yy >= 0 && yy < height_) fill_span(yy, x - half, x - half + size, ink);
    }
    ++step;
    const std::int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return true;
}

bool Device_Context::fill_rect(const Display_Rect& rect, const Brush& brush) {
  if (!surface_) return false;
  if (brush.hollow) return true;
  const std::uint8_t ink = color_index(brush.color);
  // Rows are limited here because fill_span needs a valid y; columns are left to the clip.
  for (std::int32_t y = std::max(0, rect.top); y < std::min(height_, rect.bottom); ++y) fill_span(y, rect.left, rect.right, ink);
  return true;
}

bool Device_Context::frame_rect(const Display_Rect& r, const Brush& brush) {
  if (!surface_) return false;
  // The test for an empty rectangle matters: the one-pixel edges below are built from single sides
  // and could have area even where r has none.
  if (brush.hollow || r.empty()) return true;
  fill_rect({r.left, r.top, r.right, r.top + 1}, brush);
  fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
  fill_rect({r.left, r.top, r.left + 1, r.bottom}, brush);
  fill_rect({r.right - 1, r.top, r.right, r.bottom}, brush);
  return true;
}

bool Device_Context::rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (!surface_) return false;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (pen_.style == Pen::NONE) {
    // Without a pen the filled area is one pixel smaller on the right and bottom.
    fill_rect({left, top, right - 1, bottom - 1}, brush_);
    return true;
  }
  const std::int32_t t = std::max(1, pen_.width);
  // The interior starts inside the pen's width, and the border grows inwards from the given edges.
  fill_rect({left + t, top + t, right - t, bottom - t}, brush_);
  const Brush edge{false, pen_.color};
  // A pen thicker than the box is harmless: at width 3 on a box 4 wide the third frame has no
  // width left, and frame_rect skips it.
  for (std::int32_t i = 0; i < t; ++i) frame_rect({left + i, top + i, right - i, bottom - i}, edge);
  return true;
}

bool Device_Context::set_pixel(std::int32_t x, std::int32_t y, Color_Ref color) {
  // False means outside the surface. A pixel hidden by the clip still gives true although nothing
  // is written.
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  plot(x, y, color_index(color));
  return true;
}

// Reads the raw index without regard to the clip; -1 stands for no surface or a position outside
// it, as every value from 0 to 255 is a valid index.
std::int32_t Device_Context::get_pixel_index(std::int32_t x, std::int32_t y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return surface_->pixel_memory()[static_cast<std::size_t>(y) * surface_->pitch() + x];
}

bool Device_Context::bit_blt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Device_Context& src,
                             std::int32_t sx, std::int32_t sy) {
  if (!surface_ || !src.surface_) return false;
  // The source is read completely before anything is written, so overlapping areas of one surface
  // copy correctly. Indices are copied as they are, without matching colours between palettes. A
  // negative size gives an empty buffer and no work.
  std::vector<std::uint8_t> copy(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h), 0);
  // Marks the pixels that came from inside the source. Index 0 is a real colour and cannot serve
  // as the mark; unmarked pixels leave the target as it was.
  std::vector<bool> have(copy.size(), false);
  for (std::int32_t r = 0; r < h; ++r)
    for (std::int32_t c = 0; c < w; ++c) {
      const std::int32_t v = src.get_pixel_index(sx + c, sy + r);
      if (v >= 0) {
        copy[static_cast<std::size_t>(r) * w + c] = static_cast<std::uint8_t>(v);
        have[static_cast<std::size_t>(r) * w + c] = true;
      }
    }
  for (std::int32_t r = 0; r < h; ++r) {
    // Rows outside the target are dropped here because plot passes y on unchecked; columns outside
    // it fall to the clip.
    if (y + r < 0 || y + r >= height_) continue;
    for (std::int32_t c = 0; c < w; ++c)
      if (have[static_cast<std::size_t>(r) * w + c]) plot(x + c, y + r, copy[static_cast<std::size_t>(r) * w + c]);
  }
  return true;
}

}  // namespace platform
