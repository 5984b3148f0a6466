// The display and its surfaces: everything lives in memory and is the same on every backend;
// only showing the primary surface goes through the backend's presenter.
#include "platform/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/display_backend.h"
#include "platform/gdi.h"

namespace platform {

namespace {

// The default values mean that nothing is simulated, so reset() just assigns a fresh object. The
// failure counts run down as the calls they affect use them up.
struct Simulation {
  bool desktop_set = false;
  Display_Mode desktop{};
  bool foreign = false;
  Display_Mode foreign_mode{};
  Display_Result restore_failure = DISPLAY_OK;
  int restore_failures = 0;
  bool fail_create = false;
  int surface_failures = 0;
};
Simulation sim;
// Plain pointers, not owners: the constructor adds a display and the destructor takes it out.
std::vector<Display*> displays;  // live displays, oldest first

constexpr std::int32_t STANDARD_SIZES[][2] = {{320, 200}, {320, 240}, {640, 480}, {800, 600},
                                              {1024, 768}, {1280, 1024}, {1600, 1200}};

// Shrinks r in place. On false r may be left inverted, so callers must not use it then.
bool intersect(Display_Rect& r, const Display_Rect& with) {
  r.left = std::max(r.left, with.left);
  r.top = std::max(r.top, with.top);
  r.right = std::min(r.right, with.right);
  r.bottom = std::min(r.bottom, with.bottom);
  return !r.empty();
}

// Right and bottom are exclusive, so they may equal w and h. An empty rectangle passes, an
// inverted one does not.
bool inside(const Display_Rect& r, std::int32_t w, std::int32_t h) {
  return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left <= r.right && r.top <= r.bottom;
}

}  // namespace

// ---- surfaces -------------------------------------------------------------------------

Display_Surface::Display_Surface(Display* display, std::int32_t width, std::int32_t height, std::uint32_t caps)
    : display_(display), width_(width), height_(height), pitch_((width + 3) & ~3), caps_(caps) {
  // Padding is part of the buffer: a width of 10 gives a pitch of 12, so a 10 x 5 surface holds 60
  // bytes.
  pixels_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_), 0);
}

Display_Surface::~Display_Surface() {
  // The display lists its surfaces without owning them, so a dying surface must take itself out.
  // display_ is null when the display went first.
  if (display_) {
    auto& list = display_->surfaces_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (display_->primary_ == this) display_->primary_ = nullptr;
  }
}

Display_Result Display_Surface::get_surface_desc(Surface_Desc& out) const {
  out = Surface_Desc{width_, height_, pitch_, caps_, nullptr};
  return DISPLAY_OK;
}

Display_Result Display_Surface::lock(Surface_Desc& out, std::uint32_t) {
  if (!display_) return DISPLAY_ERR_GENERIC;
  if (lost_) return DISPLAY_ERR_SURFACE_LOST;
  // Lock and device context exclude each other, and blit_checks() refuses blits from or to the
  // surface while either is out.
  if (locked_ || dc_) return DISPLAY_ERR_SURFACE_BUSY;
  locked_ = true;
  out = Surface_Desc{width_, height_, pitch_, caps_, pixels_.data()};
  return DISPLAY_OK;
}

Display_Result Display_Surface::unlock() {
  // Loss is not tested here: a surface lost while locked can still be unlocked, and written() then
  // shows nothing.
  if (!locked_) return DISPLAY_ERR_NOT_LOCKED;
  locked_ = false;
  written();
  return DISPLAY_OK;
}

Display_Result Display_Surface::blit_checks(Display_Surface* src) const {
  if (!display_) return DISPLAY_ERR_GENERIC;
  if (lost_ || (src && src->lost_)) return DISPLAY_ERR_SURFACE_LOST;
  if (locked_ || dc_ || (src && (src->locked_ || src->dc_))) return DISPLAY_ERR_SURFACE_BUSY;
  return DISPLAY_OK;
}

Display_Result Display_Surface::blt(const Display_Rect* dst_rect, Display_Surface* src, const Display_Rect* src_rect,
                                    std::uint32_t flags, std::uint8_t fill_color) {
  const bool fill = (flags & BLT_COLOR_FILL) != 0;
  if (!fill && !src) return DISPLAY_ERR_INVALID_PARAMS;
  // A fill does not read src, so src is left out of the checks and may be null, lost or locked. A
  // nonzero result is a failure and is passed on.
  if (Display_Result r = blit_checks(fill ? nullptr : src)) return r;

  Display_Rect d = dst_rect ? *dst_rect : Display_Rect{0, 0, width_, height_};
  Display_Rect s{};
  if (!fill) s = src_rect ? *src_rect : Display_Rect{0, 0, src->width_, src->height_};
  // Only an inverted destination is an error; an empty one succeeds further down without drawing.
  if (d.right < d.left || d.bottom < d.top) return DISPLAY_ERR_INVALID_RECT;
  // The source must fit even with a clipper, because clipping limits only the destination and the
  // loops below read s without further checks.
  if (!fill && !inside(s, src->width_, src->height_)) return DISPLAY_ERR_INVALID_RECT;

  // The clipper works in screen coordinates: move the destination into this surface's.
  std::vector<Display_Rect> clips;
  if (clipper_) {
    // With the client area at (100, 50) on the screen, a destination running from x 110 to 150
    // becomes 10 to 50. Other surfaces and clip lists use surface coordinates already.
    if (clipper_->window() && is_primary()) {
      std::int32_t ox = 0, oy = 0;
      display_backend::window_client_origin(clipper_->window(), ox, oy);
      d.left -= ox, d.right -= ox, d.top -= oy, d.bottom -= oy;
    }
    // With a clipper the destination may reach outside the surface: clip_rects() returns
    // rectangles cut to the surface, and these bound the writes.
    clips = clipper_->clip_rects(*this);
  } else {
    if (!inside(d, width_, height_)) return DISPLAY_ERR_INVALID_RECT;
    // Without a clipper the whole surface serves as the single clip rectangle, so one loop handles
    // both cases.
    clips.push_back(Display_Rect{0, 0, width_, height_});
  }
  // Also keeps the divisions by dw and dh below from dividing by zero.
  if (d.empty() || (!fill && s.empty())) return DISPLAY_OK;

  // Source pixels are read from a copy when source and destination are one surface.
  std::vector<std::uint8_t> copy;
  const std::uint8_t* sp = nullptr;
  std::int32_t spitch = 0;
  if (!fill) {
    sp = src->pixels_.data();
    spitch = src->pitch_;
    if (src == this) {
      // The whole buffer is copied, padding included, so the source pitch still applies and rows
      // already written are not read back as source.
      copy = pixels_;
      sp = copy.data();
    }
  }
  // The key flag has no effect when the source has no key set.
  const bool keyed = !fill && (flags & BLT_KEY_SRC) && src->has_key_;
  const std::uint8_t klo = keyed ? src->key_low_ : 0, khi = keyed ? src->key_high_ : 0;
  const std::int64_t dw = d.width(), dh = d.height();

  // c is a copy, as intersect() narrows it to the part of the destination inside this clip
  // rectangle.
  for (Display_Rect c : clips) {
    if (!intersect(c, d)) continue;
    for (std::int32_t y = c.top; y < c.bottom; ++y) {
      std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * pitch_;
      if (fill) {
        std::memset(row + c.left, fill_color, static_cast<std::size_t>(c.right - c.left));
        continue;
      }
      // Measured from the top of the full destination, not of the clipped part, so clipping does
      // not shift the picture. Stretching 100 rows to 200, row 51 reads source row 51 * 100 / 200
      // = 25. The 64-bit product avoids overflow.
      const std::int32_t sy = s.top + static_cast<std::int32_t>((y - d.top) * static_cast<std::int64_t>(s.height()) / dh);
      const std::uint8_t* srow = sp + static_cast<std::size_t>(sy) * spitch;
      // With equal widths and no key a row can be copied in one piece; a change of height is
      // already covered by sy.
      if (s.width() == dw && !keyed) {
        std::memmove(row + c.left, srow + s.left + (c.left - d.left), static_cast<std::size_t>(c.right - c.left));
        continue;
      }
      for (std::int32_t x = c.left; x < c.right; ++x) {
        const std::int32_t sx = s.left + static_cast<std::int32_t>((x - d.left) * static_cast<std::int64_t>(s.width()) / dw);
        const std::uint8_t v = srow[sx];
        // Both ends of the key range count as transparent, and the destination keeps its pixel
        // there.
        if (keyed && v >= klo && v <= khi) continue;
        row[x] = v;
      }
    }
  }
  // Called once after the last clip rectangle, so one blit presents at most one frame.
  written();
  return DISPLAY_OK;
}

Display_Result Display_Surface::blt_fast(std::int32_t x, std::int32_t y, Display_Surface* src,
                                         const Display_Rect* src_rect, std::uint32_t flags) {
  if (!src) return DISPLAY_ERR_INVALID_PARAMS;
  if (Display_Result r = blit_checks(src)) return r;
  Display_Rect s = src_rect ? *src_rect : Display_Rect{0, 0, src->width_, src->height_};
  if (!inside(s, src->width_, src->height_)) return DISPLAY_ERR_INVALID_RECT;
  Display_Rect d{x, y, x + s.width(), y + s.height()};
  // The checks come before the first write, so a refused copy leaves the destination as it was.
  if (!inside(d, width_, height_)) return DISPLAY_ERR_INVALID_RECT;
  if (clipper_) return DISPLAY_ERR_UNSUPPORTED;  // fast blits do not clip
  const bool keyed = (flags & BLTFAST_SRC_COLOR_KEY) && src->has_key_;
  std::vector<std::uint8_t> copy;
  const std::uint8_t* sp = src->pixels_.data();
  // Rows are copied downward, so within one surface an overlapping move could overwrite rows still
  // to be read; the copy prevents that.
  if (src == this) {
    copy = pixels_;
    sp = copy.data();
  }
  for (std::int32_t r = 0; r < s.height(); ++r) {
    const std::uint8_t* srow = sp + static_cast<std::size_t>(s.top + r) * src->pitch_ + s.left;
    std::uint8_t* drow = pixels_.data() + static_cast<std::size_t>(d.top + r) * pitch_ + d.left;
    if (!keyed) {
      std::memmove(drow, srow, static_cast<std::size_t>(s.width()));
      continue;
    }
    for (std::int32_t i = 0; i < s.width(); ++i)
      if (srow[i] < src->key_low_ || srow[i] > src->key_high_) drow[i] = srow[i];
  }
  written();
  return DISPLAY_OK;
}

Display_Result Display_Surface::set_color_key(std::uint32_t kind, std::uint8_t low, std::uint8_t high) {
  // A refused call leaves the former key in place. low equal to high keys a single index.
  if (kind != COLOR_KEY_SRC_BLT || low > high) return DISPLAY_ERR_INVALID_PARAMS;
  has_key_ = true;
  key_low_ = low;
  key_high_ = high;
  return DISPLAY_OK;
}

Display_Result Display_Surface::clear_color_key(std::uint32_t kind) {
  if (kind != COLOR_KEY_SRC_BLT) return DISPLAY_ERR_INVALID_PARAMS;
  // The bounds stay stored but are not used while has_key_ is false.
  has_key_ = false;
  return DISPLAY_OK;
}

Display_Result Display_Surface::set_palette(Display_Palette* palette) {
  // Only the pointer is kept, so the palette must outlive its use here or be detached first.
  // Pixels stay as they are; on the primary the frame is shown again because its colours may
  // differ.
  palette_ = palette;
  if (is_primary()) written();
  return DISPLAY_OK;
}

Display_Result Display_Surface::set_clipper(Display_Clipper* clipper) {
  // Kept as a plain pointer: the clipper must stay alive while attached. It takes effect at the
  // next blit.
  clipper_ = clipper;
  return DISPLAY_OK;
}

// A surface whose display is gone counts as lost for good, since restore() fails without a
// display.
bool Display_Surface::is_lost() const { return lost_ || !display_; }

Display_Result Display_Surface::restore() {
  if (!display_) return DISPLAY_ERR_GENERIC;
  if (!lost_) return DISPLAY_OK;
  // Tested before the failure count, so a foreign mode does not use up a simulated failure.
  if (sim.foreign) return DISPLAY_ERR_WRONG_MODE;
  if (sim.restore_failures > 0) {
    --sim.restore_failures;
    return sim.restore_failure;
  }
  // Must be cleared before written(), which skips a lost surface.
  lost_ = false;
  // The contents do not survive a loss; callers must redraw.
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0x5A});
  written();
  return DISPLAY_OK;
}

Display_Result Display_Surface::get_dc(Device_Context*& out) {
  // Cleared first, so a failed call does not leave the caller with an old pointer.
  out = nullptr;
  if (!display_) return DISPLAY_ERR_GENERIC;
  if (lost_) return DISPLAY_ERR_SURFACE_LOST;
  if (dc_) return DISPLAY_ERR_DC_ALREADY_OUT;
  if (locked_) return DISPLAY_ERR_SURFACE_BUSY;
  // The surface owns the context; the caller gets a plain pointer that is valid until
  // release_dc().
  dc_ = std::make_unique<Device_Context>(this);
  out = dc_.get();
  return DISPLAY_OK;
}

Display_Result Display_Surface::release_dc(Device_Context* dc) {
  // Only the context handed out by get_dc() is accepted. It is destroyed here, and what was drawn
  // through it on the primary is then presented.
  if (!dc_ || dc != dc_.get()) return DISPLAY_ERR_NO_DC;
  dc_.reset();
  written();
  return DISPLAY_OK;
}

// Null when neither the surface nor the primary has a palette, so callers must check.
const Display_Palette* Display_Surface::effective_palette() const {
  if (palette_) return palette_;
  if (display_ && display_->primary_) return display_->primary_->palette_;
  return nullptr;
}

void Display_Surface::written() {
  // Writers call this without asking what kind of surface they changed; the test here makes it do
  // nothing for off-screen and lost surfaces.
  if (display_ && is_primary() && !lost_) display_->present_primary();
}

// ---- palette and clipper --------------------------------------------------------------

Display_Result Display_Palette::set_entries(std::uint32_t start, std::uint32_t count, const Palette_Entry* entries) {
  // Compared with 256 - start rather than adding, so a huge count cannot wrap round. Start 250
  // with count 10 fails because only 6 entries are left; start 256 with count 0 passes.
  if (start > 256 || count > 256 - start || (count && !entries)) return DISPLAY_ERR_INVALID_PARAMS;
  std::copy(entries, entries + count, entries_.begin() + start);
  // Changing colours alone shows a new frame when this palette is on the primary, with no pixel
  // written.
  if (display_) display_->palette_changed(this);
  return DISPLAY_OK;
}

Display_Result Display_Palette::get_entries(std::uint32_t start, std::uint32_t count, Palette_Entry* out) const {
  if (start > 256 || count > 256 - start || (count && !out)) return DISPLAY_ERR_INVALID_PARAMS;
  std::copy(entries_.begin() + start, entries_.begin() + start + count, out);
  return DISPLAY_OK;
}

Display_Result Display_Clipper::set_window(Display_Window window) {
  window_ = window;
  // A window and a clip list replace each other: setting one drops the other.
  has_list_ = false;
  return DISPLAY_OK;
}

Display_Result Display_Clipper::set_clip_list(const std::vector<Display_Rect>& rects) {
  list_ = rects;
  has_list_ = true;
  window_ = {};
  return DISPLAY_OK;
}

std::vector<Display_Rect> Display_Clipper::clip_rects(const Display_Surface& target) const {
  const Display_Rect whole{0, 0, target.width(), target.height()};
  std::vector<Display_Rect> out;
  if (has_list_) {
    // Rectangles outside the target are dropped. An empty list gives no rectangles, so a blit
    // through it succeeds and draws nothing.
    for (Display_Rect r : list_)
      if (intersect(r, whole)) out.push_back(r);
    return out;
  }
  // A window clipper keeps blits inside the client area, which the primary surface covers.
  Display_Rect r = whole;
  if (window_) {
    std::int32_t w = 0, h = 0;
    // If the window's size cannot be had, the whole surface remains the limit.
    if (display_backend::window_client_size(window_, w, h)) r = Display_Rect{0, 0, w, h};
  }
  if (intersect(r, whole)) out.push_back(r);
  return out;
}

// ---- the display ----------------------------------------------------------------------

struct Display::Backend_State {
  // Null until set_cooperative_level() makes one; frames are recorded before that but not shown.
  std::unique_ptr<display_backend::Presenter> presenter;
};

Display::Display() : backend_(std::make_unique<Backend_State>()) { displays.push_back(this); }

Display::~Display() {
  // Callers own the surfaces and may keep them longer than the display. With the link cleared,
  // their lock, blit, restore and get_dc calls fail instead of reaching a dead display.
  for (Display_Surface* s : surfaces_) s->display_ = nullptr;
  displays.erase(std::remove(displays.begin(), displays.end(), this), displays.end());
}

std::unique_ptr<Display> create_display() {
  if (sim.fail_create) {
    // The flag works once: it is cleared as it fires, so the next attempt succeeds.
    sim.fail_create = false;
    return nullptr;
  }
  // The constructor is private and open to this friend function, but std::make_unique could not
  // reach it.
  return std::unique_ptr<Display>(new Display());
}

Display* current_display() { return displays.empty() ? nullptr : displays.back(); }

Display_Mode desktop_mode() {
  if (sim.desktop_set) return sim.desktop;
  return display_backend::backend_desktop_mode();
}

std::vector<Display_Mode> Display::enumerate_modes() const {
  // A full-screen mode here is the desktop showing the picture scaled: a mode larger than the
  // desktop would lose rows and columns, so only those that fit are offered (800 x 600 and
  // below always, so that the program still starts on a small desktop).
  const Display_Mode desktop = desktop_mode();
  std::vector<Display_Mode> modes;
  // On a 1024 x 768 desktop the first five sizes pass, which with three depths makes 15 modes,
  // grouped by depth.
  for (std::int32_t bits : {8, 16, 32})
    for (const auto& s : STANDARD_SIZES)
      if (s[0] <= 800 || (s[0] <= desktop.width && s[1] <= desktop.height))
        modes.push_back(Display_Mode{s[0], s[1], bits});
  return modes;
}

Display_Result Display::set_cooperative_level(Display_Window window, std::uint32_t flags) {
  const bool exclusive = (flags & COOP_EXCLUSIVE) != 0;
  // Exclusive and full-screen must be given together or not at all.
  if (exclusive != ((flags & COOP_FULLSCREEN) != 0)) return DISPLAY_ERR_INVALID_PARAMS;
  if (exclusive && !window) return DISPLAY_ERR_INVALID_PARAMS;
  // The presenter is tied to its window, so it is kept while the window stays the same and
  // replaced when another is given.
  if (!(window == window_) || !backend_->presenter) {
    window_ = window;
    backend_->presenter = display_backend::make_presenter(window);
  }
  coop_ = flags;
  // Giving up exclusive mode also gives up the mode set under it.
  if (!exclusive && mode_set_) restore_display_mode();
  return DISPLAY_OK;
}

Display_Result Display::get_display_mode(Display_Mode& out) const {
  // A simulated foreign mode hides this display's own mode, even in exclusive mode.
  if (sim.foreign) {
    out = sim.foreign_mode;
    return DISPLAY_OK;
  }
  out = (exclusive() && mode_set_) ? mode_ : desktop_mode();
  return DISPLAY_OK;
}

Display_Result Display::set_display_mode(std::int32_t width, std::int32_t height, std::int32_t bits) {
  if (!exclusive()) return display_code(225);  // not in exclusive mode
  const Display_Mode want{width, height, bits};
  const auto modes = enumerate_modes();
  // Width, height and depth must match an offered mode exactly; there is no nearest choice.
  if (std::find(modes.begin(), modes.end(), want) == modes.end()) return DISPLAY_ERR_UNSUPPORTED;
  // An existing primary surface keeps its size. Set the mode before creating the primary if it is
  // to match.
  mode_ = want;
  mode_set_ = true;
  if (backend_->presenter) backend_->presenter->set_full_screen(true, width, height);
  return DISPLAY_OK;
}

Display_Result Display::restore_display_mode() {
  // Without a mode set this succeeds and leaves the presenter alone, so it can be called
  // repeatedly.
  if (!mode_set_) return DISPLAY_OK;
  mode_set_ = false;
  if (backend_->presenter) backend_->presenter->set_full_screen(false, 0, 0);
  return DISPLAY_OK;
}

Display_Caps Display::caps() const { return Display_Caps{}; }

Display_Result Display::create_surface(std::uint32_t caps, std::int32_t width, std::int32_t height,
                                       std::unique_ptr<Display_Surface>& out) {
  out.reset();
  // The primary finds its own size, so width and height are ignored and not checked for it.
  if (caps & SURF_PRIMARY) return create_primary_surface(out);
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return DISPLAY_ERR_INVALID_PARAMS;
  if (sim.surface_failures > 0) {
    --sim.surface_failures;
    return DISPLAY_ERR_OUT_OF_MEMORY;
  }
  // Surfaces not asked for in system memory report video memory, as the driver would place them.
  if (!(caps & SURF_SYSTEM_MEMORY)) caps |= SURF_VIDEO_MEMORY;
  out.reset(new Display_Surface(this, width, height, caps | SURF_OFFSCREEN_PLAIN));
  // The list holds a plain pointer; the caller owns the surface through out, and its destructor
  // removes the entry.
  surfaces_.push_back(out.get());
  return DISPLAY_OK;
}

Display_Result Display::create_primary_surface(std::unique_ptr<Display_Surface>& out) {
  // Destroys a surface still held in out before primary_ is tested, so the old primary can be
  // replaced through the same pointer.
  out.reset();
  if (primary_) return display_code(90);  // a primary surface already exists
  if (sim.surface_failures > 0) {
    --sim.surface_failures;
    return DISPLAY_ERR_OUT_OF_MEMORY;
  }
  // The full-screen mode comes first, then the window's client area, then the desktop when there
  // is no window, its size cannot be had or the area is empty.
  std::int32_t w = 0, h = 0;
  if (exclusive() && mode_set_) {
    w = mode_.width;
    h = mode_.height;
  } else if (!window_ || !display_backend::window_client_size(window_, w, h) || w <= 0 || h <= 0) {
    const Display_Mode d = desktop_mode();
    w = d.width;
    h = d.height;
  }
  out.reset(new Display_Surface(this, std::max(1, w), std::max(1, h), SURF_PRIMARY | SURF_VIDEO_MEMORY));
  surfaces_.push_back(out.get());
  primary_ = out.get();
  return DISPLAY_OK;
}

Display_Result Display::create_palette(std::uint32_t caps, const Palette_Entry* entries256,
                                       std::unique_ptr<Display_Palette>& out) {
  out.reset();
  // entries256 must point to 256 entries, as the copy below reads that many whatever other flags
  // are set.
  if (!(caps & PALETTE_8BIT) || !entries256) return DISPLAY_ERR_INVALID_PARAMS;
  out.reset(new Display_Palette(this));
  std::copy(entries256, entries256 + 256, out->entries_.begin());
  return DISPLAY_OK;
}

Display_Result Display::create_clipper(std::unique_ptr<Display_Clipper>& out) {
  out.reset(new Display_Clipper(this));
  return DISPLAY_OK;
}

void Display::palette_changed(const Display_Palette* palette) {
  // Compares identity, not colours: a palette attached only to other surfaces causes no new frame.
  if (primary_ && primary_->palette_ == palette) present_primary();
}

void Display::present_primary() {
  if (!primary_) return;
  frame_.width = primary_->width_;
  frame_.height = primary_->height_;
  // The frame has no row padding while the surface does, so rows are copied one by one: at width
  // 10 and pitch 12, row 2 moves from offset 24 to offset 20.
  frame_.indices.resize(static_cast<std::size_t>(frame_.width) * frame_.height);
  for (std::int32_t y = 0; y < frame_.height; ++y)
    std::memcpy(frame_.indices.data() + static_cast<std::size_t>(y) * frame_.width,
                primary_->pixels_.data() + static_cast<std::size_t>(y) * primary_->pitch_,
                static_cast<std::size_t>(frame_.width));
  // The entries are copied, so the frame keeps the colours it was shown with. Without a palette
  // every entry is zero, which is black.
  if (primary_->palette_)
    frame_.palette = primary_->palette_->entries_;
  else
    frame_.palette.fill(Palette_Entry{});
  // Counted even without a presenter, so the count and the stored frame stay in step.
  ++frame_.count;
  if (backend_->presenter) backend_->presenter->show(frame_);
}

void Display::simulate_loss() {
  // Only the flag is set. The pixels change on restore(), and the last presented frame stays
  // readable.
  for (Display_Surface* s : surfaces_) s->lost_ = true;
}

namespace display_simulation {
void set_desktop_mode(const Display_Mode& mode) {
  sim.desktop_set = true;
  sim.desktop = mode;
}
bool desktop_mode_set() { return sim.desktop_set; }
void lose_surfaces() {
  for (Display* d : displays) d->simulate_loss();
}
void set_foreign_mode(const Display_Mode* mode) {
  // Null ends the simulation; otherwise the mode is copied, so the caller's object need not live
  // on.
  sim.foreign = mode != nullptr;
  if (mode) sim.foreign_mode = *mode;
}
void fail_next_restores(Display_Result result, int count) {
  sim.restore_failure = result;
  sim.restore_failures = count;
}
void fail_next_create() { sim.fail_create = true; }
void fail_next_surfaces(int count) { sim.surface_failures = count; }
// Drops pending failures and simulated modes, but surfaces already lost stay lost until restored.
void reset() { sim = Simulation{}; }
}  // namespace display_simulation

}  // namespace platform
