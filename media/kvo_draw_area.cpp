// Draw areas: surface, locking and the row table, device contexts, clip rectangle and span
// list, fills, blit copies, restoring after a loss, and palette access.
#include "media/kvo_draw_area.h"

#include <algorithm>
#include <cstring>

#include "media/kvo_draw_system.h"

using namespace platform;

namespace {
// Gives each area an 8-bit surface, its own or the shared primary, and the ways to draw on it.
// init links the area to its system and creates the surface; after that, pixels are reached
// through lock and the row table, or through a device context, but not both at once. The clip
// rectangle is held both as four bounds, which copy_to cuts against, and as a span list in
// active_spans. This flag is shared by all areas and switches clear from blits to writing locked
// memory.
bool memory_fill_on = false;
}

void KVO_Draw_Area::set_memory_fill(bool on) { memory_fill_on = on; }
bool KVO_Draw_Area::memory_fill() { return memory_fill_on; }

KVO_Draw_Area::KVO_Draw_Area(const char* name_, std::uint32_t system_memory_)
    : name(name_ ? name_ : ""), system_memory(system_memory_) {
  dib_header = Dib_Area_Header{};
  // Size, planes and depth are 0 here, not the type's defaults of 40, 1 and 8, until
  // create_surface fills them in.
  dib_header.info = Dib_Info_Header{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

KVO_Draw_Area::~KVO_Draw_Area() {
  // The context and the lock must be given back while the surface still exists, so both go before
  // release_surface.
  if (dc) release_dc("~KVO_Draw_Area");
  if (pixels) unlock("~KVO_Draw_Area");
  if (system && linked) system->unlink_area(this);
  release_surface();
}

// Ends a held lock first, since a shared primary lives on after this area lets go of it. A device
// context is not released here. Clearing rows_built_for makes the next successful lock rebuild the
// row table, whose old pointers are no longer valid.
void KVO_Draw_Area::release_surface() {
  if (pixels && surface) surface->unlock();
  pixels = nullptr;
  owned_surface.reset();
  surface = nullptr;
  surface_desc = Surface_Desc{};
  pitch = 0;
  in_video_memory = 0;
  rows_built_for = nullptr;
}

// Must run while the primary still exists, because it hands the context and lock back to it. Areas
// with a surface of their own are left alone.
void KVO_Draw_Area::forget_surface() {
  if (shares_primary) {
    if (dc && surface) surface->release_dc(dc);
    dc = nullptr;
    release_surface();
  }
}

int KVO_Draw_Area::init(KVO_Draw_System* system_, std::int32_t w, std::int32_t h, std::uint32_t extra,
                        std::uint32_t shares) {
  system = system_;
  shares_primary = shares;
  if (system) {
    window = system->window;
    // A repeated init must not link the area twice.
    if (!linked) {
      system->link_area(this);
      linked = true;
    }
  }
  create_surface(w, h, extra);
  return 1;
}

// The surface is remade when the size or the extra rows change, or when there is none; a zero side
// leaves it as it is. The span lists at the end are renewed in either case.
void KVO_Draw_Area::create_surface(std::int32_t w, std::int32_t h, std::uint32_t extra) {
  if (system && system->drawing_mode == KVO_Draw_System::DRAWING_DIRECT && system->direct_draw && w != 0 &&
      h != 0 && (w != width || h != height || (extra != 0) != (extra_rows != 0) || !surface)) {
    w = std::max(1, w);
    h = std::max(1, h);
    const std::int32_t row_count = h + (extra ? EXTRA_ROWS : 0);
    dib_header.info.size = 40;
    dib_header.info.width = w;
    dib_header.info.height = -row_count;
    dib_header.info.planes = 1;
    dib_header.info.bit_count = 8;
    extra_rows = extra ? 1 : 0;
    width = w;
    height = h;
    if (dc && surface) surface->release_dc(dc);
    dc = nullptr;
    release_surface();
    if (shares_primary) {
      // The primary belongs to the system: owned_surface stays empty, so releasing drops just the
      // pointer.
      surface = system->primary.get();
      // Never wider or taller than the surface it shares.
      if (surface) {
        width = std::min(width, surface->width());
        height = std::min(height, surface->height());
      }
    } else {
      std::uint32_t caps = SURF_OFFSCREEN_PLAIN;
      if ((system->system_memory & 1) || extra_rows || system_memory) caps |= SURF_SYSTEM_MEMORY;
      if (system->direct_draw->create_surface(caps, w, row_count, owned_surface) == DISPLAY_OK)
        surface = owned_surface.get();
    }
    if (surface) {
      surface->get_surface_desc(surface_desc);
      pitch = surface_desc.pitch;
      // The header's width is the pitch, not the visible width: at one byte per pixel, row offsets
      // worked out from the header then match the surface.
      dib_header.info.width = pitch;
      in_video_memory = (surface_desc.caps & SURF_SYSTEM_MEMORY) ? 0 : 1;
      build_row_table(surface->pixel_memory());
      // This fill covers the extra rows too; the clear below reaches just the height visible rows
      // when memory filling is on.
      surface->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, 0);
      // The colour key belongs to the surface, so a new one has to be given it again.
      if (transparent) surface->set_color_key(COLOR_KEY_SRC_BLT, transparent_index, transparent_index);
    }
    set_clip_rect(nullptr);
    clear(nullptr, 0);
  }
  own_spans = std::make_unique<KVO_Span_List>(width, height);
  for (std::int32_t y = 0; y < height; ++y) own_spans->add_span(0, width - 1, y);
  // Repointed because the former own list is gone and the whole-area list is dropped just below.
  active_spans = own_spans.get();
  spans_built_ = false;
  whole_spans_.reset();
}

void KVO_Draw_Area::build_row_table(std::uint8_t* base) {
  row_table.assign(static_cast<std::size_t>(std::max(0, height)), nullptr);
  if (base) {
    // Half of the extra rows lie above row 0, so small negative row offsets still land inside the
    // surface.
    std::uint8_t* row = base + (extra_rows ? static_cast<std::ptrdiff_t>(EXTRA_ROWS / 2) * pitch : 0);
    for (std::int32_t i = 0; i < height; ++i, row += pitch) row_table[i] = row;
  }
  rows = row_table.data();
  if (!wrap_rows.empty()) {
    wrap_rows.assign(row_table.size(), nullptr);
    // A scrolled origin survives a rebuild: the wrapped rows are worked out again from the new
    // addresses.
    for (std::int32_t i = 0; i < height; ++i) wrap_rows[i] = row_table[(origin_y + i) % height] + origin_x;
    rows = wrap_rows.data();
  }
  rows_built_for = base;
}

std::uint8_t* KVO_Draw_Area::lock(const char*, int wait) {
  // Locks are not counted: a nested call gets the same pointer, and the first unlock ends the lock
  // for all holders.
  if (pixels) return pixels;
  if (!surface || dc) return nullptr;
  Surface_Desc desc;
  if (surface->lock(desc, wait ? LOCK_WAIT : 0) != DISPLAY_OK) return nullptr;
  surface_desc = desc;
  pixels = desc.pixels;
  pitch = desc.pitch;
  dib_header.info.width = pitch;
  in_video_memory = (desc.caps & SURF_SYSTEM_MEMORY) ? 0 : 1;
  // The surface may come back at another address, so the rows are rebuilt when the base or the
  // height differs from the last build.
  if (pixels != rows_built_for || row_table.size() != static_cast<std::size_t>(height)) build_row_table(pixels);
  return pixels;
}

void KVO_Draw_Area::unlock(const char*) {
  if (pixels && surface) surface->unlock();
  pixels = nullptr;
}

Device_Context* KVO_Draw_Area::get_dc(const char*) {
  if (dc) return dc;
  // The counterpart of the check in lock: no context while the pixels are locked.
  if (pixels || !surface) return nullptr;
  Device_Context* out = nullptr;
  if (surface->get_dc(out) != DISPLAY_OK) return nullptr;
  dc = out;
  return dc;
}

void KVO_Draw_Area::release_dc(const char*) {
  if (dc && surface) surface->release_dc(dc);
  dc = nullptr;
}

void KVO_Draw_Area::set_row_origin(std::int32_t x, std::int32_t y) {
  // Negative origins are refused because the remainder used below would give a negative row index.
  if (!extra_rows || x < 0 || y < 0 || height <= 0) return;
  origin_x = x;
  origin_y = y;
  wrap_rows.assign(static_cast<std::size_t>(height), nullptr);
  if (row_table.size() == static_cast<std::size_t>(height))
    for (std::int32_t i = 0; i < height; ++i) wrap_rows[i] = row_table[(y + i) % height] + x;
  // Rows wrap round the height: with height 200 and y 190, row 15 is row 205 % 200 = 5 of the
  // table, moved x bytes to the right.
  rows = wrap_rows.data();
}

void KVO_Draw_Area::set_clip_rect(const Draw_Rect* r) {
  if (!r) {
    set_clip_bounds(0, 0, width - 1, height - 1);
    return;
  }
  auto cx = [&](std::int32_t v) { return std::clamp(v, 0, std::max(0, width - 1)); };
  auto cy = [&](std::int32_t v) { return std::clamp(v, 0, std::max(0, height - 1)); };
  // Corners are clamped, not rejected: in a 640-wide area, x 700 to 800 becomes the single column
  // 639. Swapped corners are put in order afterwards.
  std::int32_t x0 = cx(r->x0), x1 = cx(r->x1), y0 = cy(r->y0), y1 = cy(r->y1);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  set_clip_bounds(x0, y0, x1, y1);
}

void KVO_Draw_Area::set_clip_bounds(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  clip_x0 = x0;
  clip_y0 = y0;
  clip_x1 = x1;
  clip_y1 = y1;
  // Sizes below 16 are compared as 16, so an 8 by 8 area expects a list of 16 by 16.
  if (!own_spans || own_spans->rows() != std::max(16, height) || own_spans->width() != std::max(16, width)) {
    own_spans = std::make_unique<KVO_Span_List>(width, height);
    spans_built_ = false;
  }
  // Every panel's draw ends with the whole area as its clip: that list is built once, so a
  // frame of many small panels does not refill every row of the area after each of them.
  if (x0 == 0 && y0 == 0 && x1 == width - 1 && y1 == height - 1) {
    if (!whole_spans_ || whole_spans_->rows() != own_spans->rows() || whole_spans_->width() != own_spans->width()) {
      whole_spans_ = std::make_unique<KVO_Span_List>(width, height);
      whole_spans_->set_bounds(x0, y0, x1, y1);
      for (std::int32_t y = y0; y <= y1; ++y) whole_spans_->add_span(x0, x1, y);
    }
    // own_spans and spans_rect_ are left as they are, so going back to the previous panel clip
    // needs no refill.
    active_spans = whole_spans_.get();
    return;
  }
  // Panels set the same clip at the start and end of every frame: the list already holds it.
  const bool ours = active_spans == own_spans.get() || (whole_spans_ && active_spans == whole_spans_.get());
  // If active_spans points at neither of the area's two lists, the shortcut is skipped and
  // own_spans is filled again.
  if (spans_built_ && ours && spans_rect_[0] == x0 && spans_rect_[1] == y0 && spans_rect_[2] == x1 &&
      spans_rect_[3] == y1) {
    active_spans = own_spans.get();
    return;
  }
  spans_built_ = true;
  spans_rect_[0] = x0, spans_rect_[1] = y0, spans_rect_[2] = x1, spans_rect_[3] = y1;
  own_spans->reset();
  own_spans->set_bounds(x0, y0, x1, y1);
  for (std::int32_t y = y0; y <= y1; ++y) own_spans->add_span(x0, x1, y);
  active_spans = own_spans.get();
}

std::int32_t KVO_Draw_Area::clear(const Draw_Rect* r, std::uint8_t color) {
  if (memory_fill_on) {
    clear_locked(r, color);
    return 0;
  }
  if (!surface) return 0;
  Display_Result result;
  if (r) {
    // Inclusive corners become exclusive edges: 0 to 639 turns into 0 to 640.
    const Display_Rect d{r->x0, r->y0, r->x1 + 1, r->y1 + 1};
    result = surface->blt(&d, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, color);
  } else {
    result = surface->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, color);
  }
  return result == DISPLAY_OK ? 0 : KVO_Draw_System::get_blit_error_id(result);
}

void KVO_Draw_Area::clear_locked(const Draw_Rect* r, std::uint8_t color) {
  Draw_Rect c = r ? *r : Draw_Rect{0, 0, width - 1, height - 1};
  if (c.x1 < 0 || c.x1 < c.x0 || c.x0 >= width || c.y1 < 0 || c.y1 < c.y0 || c.y0 >= height) return;
  c.x0 = std::max(0, c.x0);
  c.y0 = std::max(0, c.y0);
  c.x1 = std::min(width - 1, c.x1);
  if (!lock("PtrClear", 1)) return;
  // Repeats the colour in all four bytes: 0x12 gives 0x12121212.
  const std::uint32_t word = color * 0x01010101u;
  for (std::int32_t y = c.y0; y <= std::min(c.y1, height - 1); ++y) {
    std::uint8_t* p = rows[y] + c.x0;
    std::uint8_t* end = rows[y] + c.x1 + 1;
    while (p < end && (reinterpret_cast<std::uintptr_t>(p) & 3)) *p++ = color;
    // On an aligned row, x 1 to 10 is written as bytes 1 to 3 singly, 4 to 7 as one word and 8 to
    // 10 singly.
    while (end - p >= 4) {
      std::memcpy(p, &word, 4);
      p += 4;
    }
    while (p < end) *p++ = color;
  }
  // This also ends a lock the caller held before the call, so a pixel pointer fetched earlier must
  // be fetched again.
  unlock("PtrClear");
}

void KVO_Draw_Area::copy_to(KVO_Draw_Area* dest, std::int32_t x, std::int32_t y, const Draw_Rect* source,
                            int transparency) {
  if (!dest || !surface || !dest->surface) return;
  Display_Rect s = source ? Display_Rect{source->x0, source->y0, source->x1 + 1, source->y1 + 1}
                          : Display_Rect{0, 0, width, height};
  // Both rectangles start the same size, and each cut below takes the same amount from both, so
  // the blit does not stretch.
  Display_Rect d{x, y, x + s.width(), y + s.height()};
  // Cut the source to this area, moving the destination with it.
  if (s.left < 0) d.left -= s.left, s.left = 0;
  // With a source top of -3 and y 10, the copy starts at source row 0 and destination row 13.
  if (s.top < 0) d.top -= s.top, s.top = 0;
  if (s.right > width) d.right -= s.right - width, s.right = width;
  if (s.bottom > height) d.bottom -= s.bottom - height, s.bottom = height;
  // Cut the destination to its clip rectangle, moving the source with it.
  if (d.left < dest->clip_x0) s.left += dest->clip_x0 - d.left, d.left = dest->clip_x0;
  if (d.top < dest->clip_y0) s.top += dest->clip_y0 - d.top, d.top = dest->clip_y0;
  if (d.right > dest->clip_x1 + 1) s.right -= d.right - (dest->clip_x1 + 1), d.right = dest->clip_x1 + 1;
  if (d.bottom > dest->clip_y1 + 1) s.bottom -= d.bottom - (dest->clip_y1 + 1), d.bottom = dest->clip_y1 + 1;
  if (d.empty() || s.empty()) return;
  std::uint32_t flags = BLT_WAIT;
  // The key is this area's, not the destination's; without a transparent colour here the request
  // is ignored.
  if (transparency && transparent) flags |= BLT_KEY_SRC;
  dest->surface->blt(&d, surface, &s, flags);
}

void KVO_Draw_Area::set_transparent_color(int on, std::uint8_t index) {
  if (on) {
    transparent = 1;
    transparent_index = index;
    if (surface) surface->set_color_key(COLOR_KEY_SRC_BLT, index, index);
  } else {
    // The surface keeps its old key, but copy_to no longer asks for it.
    transparent = 0;
    transparent_index = 255;
  }
}

void KVO_Draw_Area::get_palette(Palette_Entry* entries) const {
  if (!entries) return;
  if (system) std::copy(system->palette.begin(), system->palette.end(), entries);
  else std::fill(entries, entries + 256, Palette_Entry{});
}

void KVO_Draw_Area::set_palette(Palette_Entry* entries) {
  if (!entries) return;
  // Entries 0 and 255 are forced to black and white in the caller's own array, before the palette
  // goes to the system.
  entries[0] = Palette_Entry{0, 0, 0, 0};
  entries[255] = Palette_Entry{255, 255, 255, 0};
  if (system) system->set_palette_entries(0, 256, entries);
}

// Gives 0 when nothing needs doing, 1 while the display mode does not fit, 2 when the surface is
// back but blank and must be redrawn, and 3 when it could not be brought back.
int KVO_Draw_Area::restore() {
  if (!system || system->drawing_mode != KVO_Draw_System::DRAWING_DIRECT) return 0;
  if (!surface) return 3;
  if (!surface->is_lost()) return 0;
  Display_Mode mode;
  // In a window the desktop's size is not ours to compare; only its depth is.
  if (system->direct_draw && system->direct_draw->get_display_mode(mode) == DISPLAY_OK &&
      (mode.bits_per_pixel != 8 || (system->screen_mode == KVO_Draw_System::SCREEN_FULL &&
                                    (mode.width != system->width || mode.height != system->height))))
    return 1;
  const Display_Result r = surface->restore();
  if (r == DISPLAY_OK) {
    surface->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, 0);
    restored = 1;
    return 2;
  }
  if (r == DISPLAY_ERR_WRONG_MODE || r == DISPLAY_ERR_OUT_OF_MEMORY) {
    const std::int32_t w = width, h = height;
    release_surface();
    // The size has not changed, but the surface was just released, and that is what makes
    // create_surface build a new one.
    create_surface(w, h, 0);
    if (surface) {
      restored = 1;
      return 2;
    }
    create_surface(w, h, 0);
    return 3;
  }
  return 3;
}
