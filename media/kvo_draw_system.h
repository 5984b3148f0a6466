// The draw system: owns the display, its mode and cooperative level, the 8-bit palette with
// its clipper, the primary surface and the back buffer, and the list of every draw area.
// Everything shown is drawn into the back buffer and presented by one blit; no page flips.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/gdi.h"

class KVO_Draw_Area;

// Tables derived from the palette by every set_palette_entries; the map view's terrain
// renderer reads them so that it never converts colours itself.
extern std::uint32_t palette_rgb15[256];          // ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
extern std::uint32_t palette_rgb_split[256][2];   // (r << 16 | g, b)
extern std::uint8_t palette_remap_tables[9][256];
extern const std::uint8_t* palette_remap_sources[9];  // nine 32,768-entry tables of the map view
extern bool palette_remap_enabled;

class KVO_Draw_System {
 public:
  static constexpr std::uint8_t DRAWING_GDI = 1, DRAWING_DIRECT = 2;
  static constexpr std::uint8_t SCREEN_WINDOWED = 1, SCREEN_FULL = 2;
  static constexpr int MODE_TABLE_SIZE = 25;

  KVO_Draw_System();
  ~KVO_Draw_System();
  KVO_Draw_System(const KVO_Draw_System&) = delete;
  KVO_Draw_System& operator=(const KVO_Draw_System&) = delete;

  int enumerate_modes(int full_screen);
  int is_mode_supported(std::int32_t width, std::int32_t height, std::int32_t bits) const;
  int setup(std::uintptr_t instance, platform::Display_Window window, platform::Gdi_Palette* gdi_palette,
            std::uint8_t drawing_mode, std::uint8_t screen_mode, std::int32_t width, std::int32_t height,
            std::uint32_t system_memory);
  void shutdown();
  int create_surfaces();
  void resize_surfaces();
  int change_display_mode(std::int32_t width, std::int32_t height, std::int32_t bits);
  void clear_primary();
  int restore_surfaces();
  void clear_restored_flags();
  // Inclusive corners; none presents the whole back buffer.
  void present(const platform::Display_Rect* rect_inclusive = nullptr);
  void handle_palette_changed(platform::Display_Window window);
  int handle_query_new_palette();
  void set_palette(platform::Gdi_Palette* gdi_palette);
  int set_palette_entries(std::int32_t start, std::int32_t count, const platform::Palette_Entry* entries);
  void reapply_palette();
  std::uint8_t find_nearest_color(std::int32_t red, std::int32_t green, std::int32_t blue) const;
  static std::int32_t get_blit_error_id(platform::Display_Result result);

  // The mode-table slot of a mode the callback accepts; -1 for any other mode.
  static int mode_slot(std::int32_t width, std::int32_t height, std::int32_t bits);
  void mode_callback(const platform::Display_Mode& mode);

  // Area list (areas link and unlink themselves).
  void link_area(KVO_Draw_Area* area);
  void unlink_area(KVO_Draw_Area* area);
  const std::vector<KVO_Draw_Area*>& areas() const { return areas_; }

  // Fields.
  std::uintptr_t instance = 0;
  platform::Display_Window window{};
  platform::Gdi_Palette* gdi_palette = nullptr;  // not owned
  KVO_Draw_Area* back_buffer = nullptr;          // owned
  KVO_Draw_Area* primary_area = nullptr;         // owned
  std::unique_ptr<platform::Display> direct_draw;
  std::unique_ptr<platform::Display_Surface> primary;
  std::unique_ptr<platform::Display_Clipper> clipper;
  std::unique_ptr<platform::Display_Palette> dd_palette;
  std::uint32_t system_memory = 0;
  std::int32_t width = 0, height = 0;
  std::int32_t bits_per_pixel = 8;
  std::int32_t error = 0;  // 0 none, 1 a display call failed, 2 the desktop is not at 8 bits
  std::uint8_t drawing_mode = 0;
  std::uint8_t screen_mode = 0;
  std::uint32_t display_mode_set = 0;
  std::uint32_t bank_switched = 0;
  std::uint32_t hw_source_key = 0;
  std::uint32_t restored = 0;
  std::uint32_t changing_mode = 0;
  std::array<std::uint32_t, MODE_TABLE_SIZE> mode_table{};
  platform::Palette_Entries palette{};

 private:
  void client_size(std::int32_t& w, std::int32_t& h) const;
  std::vector<KVO_Draw_Area*> areas_;  // in order of binding
};
