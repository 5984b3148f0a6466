// The draw system: set-up of the display, the standard areas, presenting, palette changes
// with their derived tables, surface restoring and display-mode changes.
#include "media/kvo_draw_system.h"
#include "media/mix_table_file.h"

#include <algorithm>

#include "media/draw_window.h"
#include "media/kvo_draw_area.h"
#include "media/span_renderer.h"

using namespace platform;

// Each palette entry packed as 5 bits each of red, green and blue, refreshed by
// set_palette_entries. Red 255, green 128, blue 8 gives 31 << 10 | 16 << 5 | 1 = 32257.
std::uint32_t palette_rgb15[256];
// The same entries at full precision: red in the upper and green in the lower 16 bits of the first
// word, blue alone in the second. The gap between red and green leaves room for arithmetic on both
// at once.
std::uint32_t palette_rgb_split[256][2];
std::uint8_t palette_remap_tables[9][256];
// Each source is indexed by a 15-bit colour from palette_rgb15, so it must hold 32768 bytes. A
// null source leaves its remap table unchanged.
const std::uint8_t* palette_remap_sources[9];
// Read while entries are being set, so switching it on does not fill the remap tables until the
// next palette update.
bool palette_remap_enabled = false;

namespace {
// The span renderer's default stipple pattern (even rows keep even pixels, odd rows odd ones).
void set_default_stipple() { span_set_stipple_masks(0x00FF00FFu, 0, 0xFF00FF00u, 0); }
}  // namespace

KVO_Draw_System::KVO_Draw_System() {
  // The renderer's default stipple pattern is set here, where the display comes to life.
  set_default_stipple();
}

KVO_Draw_System::~KVO_Draw_System() { shutdown(); }

// Linking an area twice keeps one entry, so restore_surfaces visits it once.
void KVO_Draw_System::link_area(KVO_Draw_Area* area) {
  if (std::find(areas_.begin(), areas_.end(), area) == areas_.end()) areas_.push_back(area);
}

void KVO_Draw_System::unlink_area(KVO_Draw_Area* area) {
  areas_.erase(std::remove(areas_.begin(), areas_.end(), area), areas_.end());
}

// Maps a mode to its index in mode_table: 8-bit modes use 0..6, 16-bit 7..11, 24-bit 12..16 and
// 32-bit 17..21. 800x600 at 16 bits is 7 + 1 = 8; 1280x1024 at 16 bits has no slot and gives -1.
int KVO_Draw_System::mode_slot(std::int32_t w, std::int32_t h, std::int32_t bits) {
  static constexpr std::int32_t eight[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024},
                                              {1600, 1200}, {320, 200}, {320, 240}};
  static constexpr std::int32_t deep[][2] = {{640, 480}, {800, 600}, {1024, 768}, {320, 200}, {320, 240}};
  if (bits == 8) {
    for (int i = 0; i < 7; ++i)
      if (eight[i][0] == w && eight[i][1] == h) return i;
    return -1;
  }
  const int base = bits == 16 ? 7 : bits == 24 ? 12 : bits == 32 ? 17 : -1;
  if (base < 0) return -1;
  for (int i = 0; i < 5; ++i)
    if (deep[i][0] == w && deep[i][1] == h) return base + i;
  return -1;
}

// Modes without a slot are ignored. Slots are only ever set here, so repeated enumerations add up.
void KVO_Draw_System::mode_callback(const Display_Mode& mode) {
  const int slot = mode_slot(mode.width, mode.height, mode.bits_per_pixel);
  if (slot >= 0) mode_table[slot] = 1;
}

int KVO_Draw_System::enumerate_modes(int full_screen) {
  if (full_screen) {
    // Declared outside the branch so that a display created just for this query lives until its
    // modes have been read.
    std::unique_ptr<Display> temporary;
    Display* d = direct_draw.get();
    if (!d) {
      temporary = create_display();
      d = temporary.get();
    }
    if (!d) return 0;
    for (const Display_Mode& m : d->enumerate_modes()) mode_callback(m);
    return 1;
  }
  // In a window the modes are sizes that fit the desktop, judged without asking the display for
  // its mode list. 640x480 is accepted whatever the desktop size.
  auto ic = create_display_info_context();
  if (!ic) return 0;
  // A window larger than the desktop cannot be shown whole, in either direction.
  const std::int32_t desktop_w = ic->get_device_caps(CAPS_HORZ_RES), desktop_h = ic->get_device_caps(CAPS_VERT_RES);
  const auto fits = [&](std::int32_t w, std::int32_t h) { return desktop_w >= w && desktop_h >= h; };
  mode_callback({640, 480, 8});
  if (fits(800, 600)) mode_callback({800, 600, 8});
  if (fits(1024, 768)) mode_callback({1024, 768, 8});
  if (fits(1280, 1024)) mode_callback({1280, 1024, 8});
  if (fits(1600, 1200)) mode_callback({1600, 1200, 8});
  return 1;
}

// Except at width 320, which has two valid heights, the height passed in is replaced by the
// standard one for that width: a query for 640x400 is answered as 640x480.
int KVO_Draw_System::is_mode_supported(std::int32_t w, std::int32_t h, std::int32_t bits) const {
  if (w == 320) {
    if (h != 200 && h != 240) return 0;
  } else {
    switch (w) {
      case 640: h = 480; break;
      case 800: h = 600; break;
      case 1024: h = 768; break;
      case 1280: h = 1024; break;
      case 1600: h = 1200; break;
      default: return 0;
    }
    if ((w == 1280 || w == 1600) && bits != 8) return 0;
  }
  const int slot = mode_slot(w, h, bits);
  return slot >= 0 && mode_table[slot] ? 1 : 0;
}

void KVO_Draw_System::client_size(std::int32_t& w, std::int32_t& h) const {
  // A minimised window can report an empty client area, in which case the stored size is used, so
  // surfaces are not created with a zero size.
  if (screen_mode == SCREEN_WINDOWED && draw_window_client_size(window, w, h) && w > 0 && h > 0) return;
  w = width;
  h = height;
}

// Brings the display up in a fixed order: display object, cooperative level and mode, palette,
// clipper, then the surfaces that use them. It returns 1 on success. On failure error is 1, or 2
// when the desktop is not 8-bit, and whatever was already created stays until shutdown.
int KVO_Draw_System::setup(std::uintptr_t instance_, Display_Window window_, Gdi_Palette* gdi_palette_,
                           std::uint8_t drawing_mode_, std::uint8_t screen_mode_, std::int32_t width_,
                           std::int32_t height_, std::uint32_t system_memory_) {
  instance = instance_;
  window = window_;
  gdi_palette = gdi_palette_;
  drawing_mode = drawing_mode_;
  screen_mode = screen_mode_;
  width = width_;
  height = height_;
  system_memory = system_memory_;
  // GDI drawing needs none of the objects below; this 0 comes without an error code.
  if (drawing_mode == DRAWING_GDI) return 0;

  direct_draw = create_display();
  if (!direct_draw) {
    error = 1;
    return 0;
  }
  enumerate_modes(1);
  if (screen_mode == SCREEN_WINDOWED) {
    Display_Mode mode;
    if (direct_draw->set_cooperative_level(window, COOP_NORMAL) != DISPLAY_OK ||
        direct_draw->get_display_mode(mode) != DISPLAY_OK) {
      error = 1;
      return 0;
    }
    // A windowed program shares the desktop's mode and does not change it here, so any depth other
    // than 8 bits ends the set-up.
    if (mode.bits_per_pixel != 8) {
      error = 2;
      return 0;
    }
  } else {
    bits_per_pixel = 8;
    if (direct_draw->set_cooperative_level(window, COOP_EXCLUSIVE | COOP_FULLSCREEN | COOP_ALLOW_REBOOT) !=
            DISPLAY_OK ||
        direct_draw->set_display_mode(width, height, 8) != DISPLAY_OK) {
      error = 1;
      return 0;
    }
    // Tells shutdown that there is a display mode to put back.
    display_mode_set = 1;
  }

  // The display starts black until the application sets its palette.
  Palette_Entries initial{};
  if (gdi_palette) gdi_palette->get_entries(0, 256, initial.data());
  if (direct_draw->create_palette(PALETTE_8BIT | PALETTE_ALLOW_256, initial.data(), dd_palette) != DISPLAY_OK) {
    error = 1;
    return 0;
  }
  // The entries read from the GDI palette serve only to create the palette object; both the stored
  // copy and the object are then set to black.
  palette.fill(Palette_Entry{});
  dd_palette->set_entries(0, 256, palette.data());
  // The order of these tests matters: create_surfaces attaches the clipper to the primary surface,
  // so the clipper must exist and know its window first.
  if (direct_draw->create_clipper(clipper) != DISPLAY_OK || clipper->set_window(window) != DISPLAY_OK ||
      !create_surfaces()) {
    error = 1;
    return 0;
  }
  const Display_Caps caps = direct_draw->caps();
  bank_switched = caps.bank_switched ? 1 : 0;
  hw_source_key = caps.color_key && caps.src_blt_key ? 1 : 0;
  if (screen_mode == SCREEN_FULL) clear_primary();
  return 1;
}

// Creates only what is missing, which lets setup, resize_surfaces and change_display_mode all use
// it. After the primary alone was dropped, it makes a new one and keeps both areas.
int KVO_Draw_System::create_surfaces() {
  if (!direct_draw) return 0;
  if (!primary) {
    if (direct_draw->create_primary_surface(primary) != DISPLAY_OK) return 0;
    if (screen_mode == SCREEN_FULL) primary->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, 0);
    // A palette belongs only to 8-bit surfaces, so deeper modes skip this step.
    if (bits_per_pixel == 8 && primary->set_palette(dd_palette.get()) != DISPLAY_OK) return 0;
    if (primary->set_clipper(clipper.get()) != DISPLAY_OK) return 0;
    // An area that outlived the old primary is bound to the new one at its old size; callers that
    // change the size call create_surface again afterwards.
    if (primary_area) {
      primary_area->forget_surface();
      primary_area->create_surface(primary_area->width, primary_area->height, 0);
    }
  }
  if (!primary_area) {
    primary_area = new KVO_Draw_Area("Primary Surface", 0);
    std::int32_t w = width, h = height;
    client_size(w, h);
    // The last argument makes this area share the primary surface, while the back buffer passes 0
    // and gets its own.
    if (!primary_area->init(this, w, h, 0, 1)) return 0;
  }
  if (!back_buffer) {
    back_buffer = new KVO_Draw_Area("Back Buffer", 0);
    std::int32_t w = width, h = height;
    client_size(w, h);
    if (!back_buffer->init(this, w, h, 0, 0)) return 0;
  }
  return 1;
}

void KVO_Draw_System::resize_surfaces() {
  if (!back_buffer) return;
  if (screen_mode == SCREEN_WINDOWED) {
    std::int32_t w = 0, h = 0;
    // An empty client area, as when minimised, leaves the previous size in force.
    if (draw_window_client_size(window, w, h) && w > 0 && h > 0) {
      width = w;
      height = h;
    }
  }
  // The primary surface here covers the client area only, so a new size needs a new one.
  if (primary && (primary->width() != width || primary->height() != height)) {
    // The area has to let go of the shared surface before reset destroys it, or it would keep a
    // dangling pointer.
    if (primary_area) primary_area->forget_surface();
    primary.reset();
    create_surfaces();
  }
  if (primary_area) primary_area->create_surface(width, height, 0);
  back_buffer->create_surface(width, height, 0);
}

// Works only for full-screen direct drawing. The size is stored before the mode switch and put
// back if the switch fails, so code reached during the call, such as a window-message handler,
// already sees the new size and the changing_mode flag.
int KVO_Draw_System::change_display_mode(std::int32_t w, std::int32_t h, std::int32_t bits) {
  if (drawing_mode != DRAWING_DIRECT || screen_mode != SCREEN_FULL || !direct_draw) return 0;
  changing_mode = 1;
  clear_primary();
  const std::int32_t old_w = width, old_h = height;
  width = w;
  height = h;
  const Display_Result r = direct_draw->set_display_mode(w, h, bits);
  changing_mode = 0;
  if (r != DISPLAY_OK) {
    width = old_w;
    height = old_h;
    return 0;
  }
  bits_per_pixel = bits;
  display_mode_set = 1;
  // The primary area is re-bound to the new primary surface by create_surfaces.
  if (primary_area) primary_area->forget_surface();
  // The old primary belongs to the old mode. Resetting it makes create_surfaces build a new one,
  // after which both areas are resized.
  primary.reset();
  create_surfaces();
  if (primary_area) primary_area->create_surface(w, h, 0);
  if (back_buffer) back_buffer->create_surface(w, h, 0);
  draw_window_set_rect(window, 0, 0, w, h);
  return 1;
}

void KVO_Draw_System::clear_primary() {
  if (screen_mode == SCREEN_FULL && primary) primary->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, 0);
}

// Returns 0 when nothing had to be done for the primary, 1 when the display is in another mode and
// restoring must wait, 2 when the primary was restored and its picture needs redrawing, and 3 on
// failure.
int KVO_Draw_System::restore_surfaces() {
  if (drawing_mode != DRAWING_DIRECT) return 0;
  if (!primary || !back_buffer || !back_buffer->get_surface()) return 3;
  int result = 0;
  if (primary->is_lost()) {
    Display_Mode mode;
    // In a window the desktop's size is not ours to compare; only its depth is.
    if (direct_draw->get_display_mode(mode) == DISPLAY_OK &&
        (mode.bits_per_pixel != 8 || (screen_mode == SCREEN_FULL && (mode.width != width || mode.height != height))))
      return 1;
    if (primary->restore() != DISPLAY_OK) return 3;
    restored = 1;
    // Restoring gives back the surface memory but not its contents, so it is cleared.
    primary->blt(nullptr, nullptr, nullptr, BLT_COLOR_FILL | BLT_WAIT, 0);
    result = 2;
  }
  // The loop runs over a copy, so an area that links or unlinks itself during restore cannot
  // invalidate the iteration.
  const std::vector<KVO_Draw_Area*> list = areas_;
  for (KVO_Draw_Area* area : list) {
    if (area == primary_area) continue;
    if (area->restore() == 3) return 3;
  }
  return result;
}

void KVO_Draw_System::clear_restored_flags() {
  restored = 0;
  for (KVO_Draw_Area* area : areas_) area->restored = 0;
}

// Copies the back buffer to the primary. Back-buffer coordinates start at 0, but in a window the
// primary is addressed in screen coordinates, so the client origin is added to the destination
// only.
void KVO_Draw_System::present(const Display_Rect* r) {
  if (!primary || !back_buffer || !back_buffer->get_surface()) return;
  std::int32_t ox = 0, oy = 0, fw = width, fh = height;
  if (screen_mode == SCREEN_WINDOWED) {
    draw_window_client_origin(window, ox, oy);
    std::int32_t w = 0, h = 0;
    if (draw_window_client_size(window, w, h) && w > 0 && h > 0) {
      fw = w;
      fh = h;
    }
  }
  if (!r) {
    // Without a rectangle the whole back buffer goes to the whole client area, and the blit
    // stretches it if the two sizes differ.
    const Display_Rect dst{ox, oy, ox + fw, oy + fh};
    const Display_Rect src{0, 0, back_buffer->width, back_buffer->height};
    primary->blt(&dst, back_buffer->get_surface(), &src, BLT_WAIT);
    return;
  }
  // The rectangle has inclusive corners; it is cut to the screen.
  const std::int32_t x0 = std::max(0, r->left), y0 = std::max(0, r->top);
  const std::int32_t x1 = std::min(width - 1, r->right), y1 = std::min(height - 1, r->bottom);
  if (x1 < x0 || y1 < y0) return;
  // Blit rectangles exclude their right and bottom edges, hence the + 1. An inclusive 10..19 on
  // both axes with the client origin at (100, 50) becomes source 10..20 and destination (110, 60)
  // to (120, 70).
  const Display_Rect src{x0, y0, x1 + 1, y1 + 1};
  const Display_Rect dst{x0 + ox, y0 + oy, x1 + 1 + ox, y1 + 1 + oy};
  primary->blt(&dst, back_buffer->get_surface(), &src, BLT_WAIT);
}

void KVO_Draw_System::handle_palette_changed(Display_Window w) {
  // Realizing a palette makes the system send this message to windows, including the one that
  // caused it. Answering our own change would start the cycle again.
  if (w == window) return;
  handle_query_new_palette();
}

int KVO_Draw_System::handle_query_new_palette() {
  if (screen_mode == SCREEN_WINDOWED && gdi_palette) {
    auto dc = create_window_info_context(window);
    dc->select_palette(gdi_palette);
    // A positive count means that system palette entries changed, so the window is repainted with
    // the new mapping.
    if (dc->realize_palette() > 0) {
      draw_window_invalidate(window);
      return 1;
    }
    return 0;
  }
  set_palette_entries(0, 256, palette.data());
  return 0;
}

void KVO_Draw_System::set_palette(Gdi_Palette* p) {
  gdi_palette = p;
  Palette_Entries entries{};
  if (p) p->get_entries(0, 256, entries.data());
  // Index 0 is forced to black and index 255 to white whatever the GDI palette holds. With a null
  // palette the entries between them are black as well.
  entries[0] = Palette_Entry{0, 0, 0, 0};
  entries[255] = Palette_Entry{255, 255, 255, 0};
  set_palette_entries(0, 256, entries.data());
}

// Central point for palette changes: it updates the stored palette, the derived tables for the
// changed range, and then the display's palette. The stored copy and the tables keep the new
// values even if the display refuses them and 0 is returned.
int KVO_Draw_System::set_palette_entries(std::int32_t start, std::int32_t count, const Palette_Entry* entries) {
  // Comparing count with 256 - start avoids adding two unchecked numbers, which could overflow. A
  // null pointer is accepted only with a count of 0.
  if (start < 0 || count < 0 || start > 256 || count > 256 - start || (count && !entries)) return 0;
  std::copy(entries, entries + count, palette.begin() + start);
  for (std::int32_t i = start; i < start + count; ++i) {
    const Palette_Entry& e = palette[i];
    palette_rgb_split[i][0] = (std::uint32_t{e.red} << 16) | e.green;
    palette_rgb_split[i][1] = e.blue;
    palette_rgb15[i] = (std::uint32_t{e.red} >> 3 << 10) | (std::uint32_t{e.green} >> 3 << 5) | (e.blue >> 3);
    if (palette_remap_enabled)
      for (int j = 0; j < 9; ++j)
        if (palette_remap_sources[j]) palette_remap_tables[j][i] = palette_remap_sources[j][palette_rgb15[i]];
  }
  if (drawing_mode != DRAWING_GDI && dd_palette)
    return dd_palette->set_entries(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(count), entries) ==
                   DISPLAY_OK
               ? 1
               : 0;
  return 1;
}

// Sends the stored palette to the display again without touching the derived tables, which still
// match it.
void KVO_Draw_System::reapply_palette() {
  if (screen_mode == SCREEN_FULL && primary && dd_palette) dd_palette->set_entries(0, 256, palette.data());
}

std::uint8_t KVO_Draw_System::find_nearest_color(std::int32_t red, std::int32_t green, std::int32_t blue) const {
  return nearest_palette_entry(palette, red, green, blue);
}

// Translates a blit result to a numeric id; success is 0 and a result not in the table gives 2299.
std::int32_t KVO_Draw_System::get_blit_error_id(Display_Result result) {
  struct Entry {
    Display_Result result;
    std::int32_t id;
  };
  static const Entry table[] = {
      {DISPLAY_OK, 0},          {DISPLAY_ERR_GENERIC, 2200}, {display_code(130), 2201},
      {DISPLAY_ERR_INVALID_PARAMS, 2202}, {display_code(340), 2203}, {display_code(110), 2204},
      {display_code(150), 2205}, {display_code(180), 2206}, {display_code(575), 2207},
      {display_code(205), 2208}, {display_code(576), 2209}, {display_code(450), 2210},
      {DISPLAY_ERR_UNSUPPORTED, 2211}, {display_code(250), 2212}, {display_code(280), 2213},
      {display_code(290), 2214}, {display_code(310), 2215}, {display_code(430), 2216}};
  for (const Entry& e : table)
    if (e.result == result) return e.id;
  return 2299;
}

// Takes things down in reverse order of dependence: areas before the primary surface, and the
// palette and clipper before the display object that made them. Pointers and the mode flag are
// cleared on the way, so the destructor can run it again after an explicit call.
void KVO_Draw_System::shutdown() {
  if (screen_mode == SCREEN_FULL && primary) clear_primary();
  delete back_buffer;
  back_buffer = nullptr;
  if (primary) {
    delete primary_area;
    primary_area = nullptr;
    primary.reset();
  }
  if (direct_draw) {
    dd_palette.reset();
    clipper.reset();
    // The mode must be put back while the display object still exists.
    if (display_mode_set) {
      direct_draw->restore_display_mode();
      display_mode_set = 0;
    }
    direct_draw.reset();
  }
}
