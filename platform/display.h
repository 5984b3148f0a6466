// The 8-bit display: a display object with its modes and cooperative level, palettised
// surfaces kept in memory, blits with a source colour key and clipping, colour fills, a
// palette and a clipper attached to the primary surface, and presentation of the primary
// surface through its palette to the window. The null backend keeps the last presented
// frame for tests; the sdl backend shows it through a streaming texture.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

class Device_Context;  // platform/gdi.h

// The window a display presents into.
using Display_Window = Window;

// Results of display calls: 0 is success; failures carry the codes the callers map to
// messages. A display code c is 0x88760000 + c.
using Display_Result = std::int32_t;
constexpr Display_Result display_code(std::int32_t c) {
  return static_cast<Display_Result>(0x88760000u + static_cast<std::uint32_t>(c));
}
constexpr Display_Result DISPLAY_OK = 0;
constexpr Display_Result DISPLAY_ERR_GENERIC = static_cast<Display_Result>(0x80004005u);
constexpr Display_Result DISPLAY_ERR_INVALID_PARAMS = static_cast<Display_Result>(0x80070057u);
constexpr Display_Result DISPLAY_ERR_UNSUPPORTED = static_cast<Display_Result>(0x80004001u);
constexpr Display_Result DISPLAY_ERR_OUT_OF_MEMORY = static_cast<Display_Result>(0x8007000Eu);
constexpr Display_Result DISPLAY_ERR_INVALID_RECT = display_code(150);
constexpr Display_Result DISPLAY_ERR_NO_CLIP_LIST = display_code(205);
constexpr Display_Result DISPLAY_ERR_NOT_LOCKED = display_code(584);
constexpr Display_Result DISPLAY_ERR_SURFACE_BUSY = display_code(430);
constexpr Display_Result DISPLAY_ERR_SURFACE_LOST = display_code(450);
constexpr Display_Result DISPLAY_ERR_WRONG_MODE = display_code(587);
constexpr Display_Result DISPLAY_ERR_NO_DC = display_code(583);
constexpr Display_Result DISPLAY_ERR_DC_ALREADY_OUT = display_code(620);
constexpr Display_Result DISPLAY_ERR_NO_PALETTE = display_code(35);

// Rectangle with exclusive right and bottom edges.
struct Display_Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const Display_Rect&) const = default;
};

struct Display_Mode {
  std::int32_t width = 0, height = 0, bits_per_pixel = 0;
  bool operator==(const Display_Mode&) const = default;
};

// One palette entry as the display and the device contexts hold it (4 bytes).
struct Palette_Entry {
  std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
  bool operator==(const Palette_Entry&) const = default;
};
using Palette_Entries = std::array<Palette_Entry, 256>;

// Cooperative levels.
constexpr std::uint32_t COOP_NORMAL = 0x08;
constexpr std::uint32_t COOP_EXCLUSIVE = 0x10;
constexpr std::uint32_t COOP_FULLSCREEN = 0x01;
constexpr std::uint32_t COOP_ALLOW_REBOOT = 0x02;

// Surface capabilities.
constexpr std::uint32_t SURF_PRIMARY = 0x0200;
constexpr std::uint32_t SURF_OFFSCREEN_PLAIN = 0x0040;
constexpr std::uint32_t SURF_SYSTEM_MEMORY = 0x0800;
constexpr std::uint32_t SURF_VIDEO_MEMORY = 0x4000;

// Blit flags.
constexpr std::uint32_t BLT_WAIT = 0x01000000;
constexpr std::uint32_t BLT_KEY_SRC = 0x00008000;
constexpr std::uint32_t BLT_COLOR_FILL = 0x00000400;
// Fast-blit flags.
constexpr std::uint32_t BLTFAST_NO_COLOR_KEY = 0;
constexpr std::uint32_t BLTFAST_SRC_COLOR_KEY = 1;
constexpr std::uint32_t BLTFAST_WAIT = 0x10;
// Lock flags.
constexpr std::uint32_t LOCK_WAIT = 1;
// Colour-key kinds.
constexpr std::uint32_t COLOR_KEY_SRC_BLT = 8;

// Palette capabilities.
constexpr std::uint32_t PALETTE_8BIT = 4;
constexpr std::uint32_t PALETTE_ALLOW_256 = 0x100;

// Driver capabilities reported by Display::caps.
struct Display_Caps {
  bool bank_switched = false;
  bool color_key = true;       // the driver has colour keying
  bool src_blt_key = true;     // ... with source-key blits
  std::uint32_t video_memory_total = 0;
};

// What a lock or a description gives.
struct Surface_Desc {
  std::int32_t width = 0, height = 0, pitch = 0;
  std::uint32_t caps = 0;
  std::uint8_t* pixels = nullptr;  // only from lock
};

class Display;
class Display_Palette;
class Display_Clipper;

// A palettised 8-bit surface in memory; rows are `pitch` bytes apart, pitch = width
// rounded up to a multiple of 4.
class Display_Surface {
 public:
  ~Display_Surface();
  Display_Surface(const Display_Surface&) = delete;
  Display_Surface& operator=(const Display_Surface&) = delete;

  Display_Result get_surface_desc(Surface_Desc& out) const;
  Display_Result lock(Surface_Desc& out, std::uint32_t flags);
  Display_Result unlock();
  bool locked() const { return locked_; }

  // Blit from src (none for a colour fill). Null rectangles mean whole surfaces. Sizes of
  // different rectangles stretch by nearest pixel. A clipper on this surface clips the
  // destination; without one, a rectangle reaching outside either surface fails with
  // DISPLAY_ERR_INVALID_RECT.
  Display_Result blt(const Display_Rect* dst_rect, Display_Surface* src, const Display_Rect* src_rect,
                     std::uint32_t flags, std::uint8_t fill_color = 0);
  // Unstretched copy of src_rect to (x, y); no clipper is applied: the rectangle must fit.
  Display_Result blt_fast(std::int32_t x, std::int32_t y, Display_Surface* src, const Display_Rect* src_rect,
                          std::uint32_t flags);

  Display_Result set_color_key(std::uint32_t kind, std::uint8_t low, std::uint8_t high);
  Display_Result clear_color_key(std::uint32_t kind);
  bool has_color_key() const { return has_key_; }

  Display_Result set_palette(Display_Palette* palette);  // not owned; none detaches
  Display_Palette* palette() const { return palette_; }
  Display_Result set_clipper(Display_Clipper* clipper);  // not owned; none detaches
  Display_Clipper* clipper() const { return clipper_; }

  bool is_lost() const;
  Display_Result restore();

  // A device context on the surface; the surface counts as locked while it is out.
  Display_Result get_dc(Device_Context*& out);
  Display_Result release_dc(Device_Context* dc);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  std::int32_t pitch() const { return pitch_; }
  std::uint32_t caps() const { return caps_; }
  bool is_primary() const { return (caps_ & SURF_PRIMARY) != 0; }
  Display* display() const { return display_; }  // none once the display is gone
  // Pixel memory for the platform's own writers (device contexts, the presenter).
  std::uint8_t* pixel_memory() { return pixels_.data(); }
  const std::uint8_t* pixel_memory() const { return pixels_.data(); }
  // The palette device contexts use to find colours: the surface's own, else the primary's.
  const Display_Palette* effective_palette() const;

 private:
  friend class Display;
  Display_Surface(Display* display, std::int32_t width, std::int32_t height, std::uint32_t caps);
  void written();  // the primary was written: present it
  Display_Result blit_checks(Display_Surface* src) const;

  Display* display_;
  std::int32_t width_, height_, pitch_;
  std::uint32_t caps_;
  std::vector<std::uint8_t> pixels_;
  bool locked_ = false;
  bool lost_ = false;
  bool has_key_ = false;
  std::uint8_t key_low_ = 0, key_high_ = 0;
  Display_Palette* palette_ = nullptr;
  Display_Clipper* clipper_ = nullptr;
  std::unique_ptr<Device_Context> dc_;
};

class Display_Palette {
 public:
  Display_Result set_entries(std::uint32_t start, std::uint32_t count, const Palette_Entry* entries);
  Display_Result get_entries(std::uint32_t start, std::uint32_t count, Palette_Entry* out) const;
  const Palette_Entries& entries() const { return entries_; }

 private:
  friend class Display;
  explicit Display_Palette(Display* display) : display_(display) {}
  Display* display_;
  Palette_Entries entries_{};
};

// Clips blits to the primary surface to a window's client area (or to a list of rectangles).
class Display_Clipper {
 public:
  Display_Result set_window(Display_Window window);
  Display_Window window() const { return window_; }
  Display_Result set_clip_list(const std::vector<Display_Rect>& rects);
  // The rectangles blits are clipped to, in the destination surface's coordinates.
  std::vector<Display_Rect> clip_rects(const Display_Surface& target) const;

 private:
  friend class Display;
  explicit Display_Clipper(Display* display) : display_(display) {}
  Display* display_;
  Display_Window window_{};
  bool has_list_ = false;
  std::vector<Display_Rect> list_;
};

// The last frame shown: indices and palette (what the player would see).
struct Presented_Frame {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> indices;  // width * height, rows downward, no padding
  Palette_Entries palette{};
  std::uint32_t count = 0;            // frames presented so far by this display
};

class Display {
 public:
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Modes the display offers (8, 16 and 32 bits).
  std::vector<Display_Mode> enumerate_modes() const;
  Display_Result set_cooperative_level(Display_Window window, std::uint32_t flags);
  Display_Result get_display_mode(Display_Mode& out) const;
  Display_Result set_display_mode(std::int32_t width, std::int32_t height, std::int32_t bits);
  Display_Result restore_display_mode();
  Display_Caps caps() const;

  Display_Result create_surface(std::uint32_t caps, std::int32_t width, std::int32_t height,
                                std::unique_ptr<Display_Surface>& out);
  // The primary surface's size is the full-screen mode, or the window's client size.
  Display_Result create_primary_surface(std::unique_ptr<Display_Surface>& out);
  Display_Result create_palette(std::uint32_t caps, const Palette_Entry* entries256,
                                std::unique_ptr<Display_Palette>& out);
  Display_Result create_clipper(std::unique_ptr<Display_Clipper>& out);

  Display_Window window() const { return window_; }
  bool exclusive() const { return (coop_ & COOP_EXCLUSIVE) != 0; }

  // The last presented frame (both backends keep it; tests read it).
  const Presented_Frame& last_frame() const { return frame_; }

  // Present the primary surface through its palette (done after every write to it).
  void present_primary();
  // Every surface of this display becomes lost (tests).
  void simulate_loss();

 private:
  friend class Display_Surface;
  friend class Display_Palette;
  friend std::unique_ptr<Display> create_display();
  Display();
  void palette_changed(const Display_Palette* palette);

  struct Backend_State;
  std::unique_ptr<Backend_State> backend_;
  Display_Window window_{};
  std::uint32_t coop_ = 0;
  Display_Mode mode_{};
  bool mode_set_ = false;
  Display_Surface* primary_ = nullptr;
  std::vector<Display_Surface*> surfaces_;
  Presented_Frame frame_;
  std::uint32_t loss_epoch_seen_ = 0;
};

// The display object; none when the display cannot be opened.
std::unique_ptr<Display> create_display();

// The desktop (the screen outside the program): its mode.
Display_Mode desktop_mode();

// The most recently created display that still exists (for tests and screenshots).
Display* current_display();

// Simulation for tests (meant for the null backend; harmless on the other).
namespace display_simulation {
// What the desktop reports (default: 8 bits, 1024x768 on the null backend).
void set_desktop_mode(const Display_Mode& mode);
// Whether a test set the desktop's mode.
bool desktop_mode_set();
// Every surface of every display becomes lost, as when another program takes the screen.
void lose_surfaces();
// While set, the display answers this mode instead of its own, and restoring fails with
// DISPLAY_ERR_WRONG_MODE (another program holds the screen in another mode).
void set_foreign_mode(const Display_Mode* mode);
// The next `count` restore calls fail with `result`.
void fail_next_restores(Display_Result result, int count);
// The next create_display fails.
void fail_next_create();
// The next `count` surface creations fail with DISPLAY_ERR_OUT_OF_MEMORY.
void fail_next_surfaces(int count);
// Back to defaults.
void reset();
}  // namespace display_simulation

}  // namespace platform
