// A draw area: a named 8-bit drawing surface (an offscreen surface, or the draw system's
// primary surface) with its size, pitch, row table, clip rectangle and clip region as span
// lists. Pixels are palette indices. Direct pixel work happens between lock and unlock; text
// uses a device context; copies between areas are blits. The drawing operations on locked
// pixels, the copies by memory and the files an area writes live in kvo_draw_area_draw.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/dib.h"
#include "media/kvo_span_list.h"
#include "platform/display.h"
#include "platform/gdi.h"

class KVO_Draw_System;
class KVO_Color_Table;

class KVO_Draw_Area {
 public:
  static constexpr std::int32_t EXTRA_ROWS = 10;   // 5 guard rows above, 5 below
  static constexpr int MIX_LEVELS = 20;

  KVO_Draw_Area(const char* name, std::uint32_t system_memory);
  ~KVO_Draw_Area();
  KVO_Draw_Area(const KVO_Draw_Area&) = delete;
  KVO_Draw_Area& operator=(const KVO_Draw_Area&) = delete;

  // Lifetime and binding.
  int init(KVO_Draw_System* system, std::int32_t width, std::int32_t height, std::uint32_t extra_rows,
           std::uint32_t shares_primary);
  void create_surface(std::int32_t width, std::int32_t height, std::uint32_t extra_rows);
  int restore();
  // Drops a shared primary surface that the draw system is about to replace.
  void forget_surface();

  // Pixel and device-context access.
  std::uint8_t* lock(const char* tag, int wait = 1);
  void unlock(const char* tag);
  platform::Device_Context* get_dc(const char* tag);
  void release_dc(const char* tag);
  void set_row_origin(std::int32_t x, std::int32_t y);

  // Clipping.
  void set_clip_rect(const Draw_Rect* rect);
  void set_clip_bounds(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

  // Fills and copies (no lock needed from the caller).
  std::int32_t clear(const Draw_Rect* rect, std::uint8_t color);
  void clear_locked(const Draw_Rect* rect, std::uint8_t color);
  void copy_to(KVO_Draw_Area* destination, std::int32_t x, std::int32_t y, const Draw_Rect* source,
               int transparency);
  void set_transparent_color(int on, std::uint8_t index);

  // Palette.
  void get_palette(platform::Palette_Entry* entries) const;
  void set_palette(platform::Palette_Entry* entries);

  // Copies by memory.
  void span_copy(KVO_Draw_Area* destination, std::int32_t x, std::int32_t y, const Draw_Rect& source,
                 KVO_Span_Node* const* row_spans);
  void overlay_copy(const Draw_Rect& src, const Draw_Rect& dst, std::int32_t dx, std::int32_t dy,
                    std::int32_t origin_x, std::int32_t origin_y);

  // Drawing into the locked area, clipped to the clip rectangle.
  void put_pixel(std::int32_t x, std::int32_t y, std::uint8_t color);
  void draw_hline(std::int32_t x, std::int32_t y, std::int32_t length, std::uint8_t color);
  void draw_vline(std::int32_t x, std::int32_t y, std::int32_t length, std::uint8_t color);
  void fill_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t color);
  void draw_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t color);
  void draw_line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t color);
  void draw_bevel1(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t light,
                   std::uint8_t dark);
  void draw_bevel1_left(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t first,
                        std::uint8_t second);
  void draw_bevel2(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                   std::uint8_t c2, std::uint8_t c3, std::uint8_t c4);
  void draw_bevel2b(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                    std::uint8_t c2, std::uint8_t ignored, std::uint8_t c4);
  void draw_bevel3(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                   std::uint8_t c2, std::uint8_t c3, std::uint8_t c4, std::uint8_t c5, std::uint8_t c6);
  void draw_bevel3b(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t c1,
                    std::uint8_t c2, std::uint8_t c3, std::uint8_t ignored, std::uint8_t c5, std::uint8_t c6);
  void set_color_table(KVO_Color_Table* table) { color_table = table; }
  void remap_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // Through the span renderer's current target (the caller made this area the target).
  void draw_span_line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::uint8_t color);

  // Files.
  int take_snapshot(const char* name);
  int load_mix_tables(const char* name);
  void build_mix_tables();
  void mix_copy(std::int32_t x, std::int32_t y, Draw_Rect& rect, KVO_Draw_Area* a, KVO_Draw_Area* b,
                KVO_Draw_Area* work, std::int32_t percent);

  // "MFILL": fills by memory instead of colour-fill blits, for every area.
  static void set_memory_fill(bool on);
  static bool memory_fill();

  const std::string& get_name() const { return name; }
  std::uint8_t* const* row_pointers() const { return rows; }
  platform::Display_Surface* get_surface() const { return surface; }

  // Fields (read directly by the renderer, the views and the panels).
  KVO_Draw_System* system = nullptr;
  platform::Display_Window window{};
  std::uint8_t* pixels = nullptr;
  Dib_Area_Header dib_header;  // width = pitch, height = minus the surface's row count
  std::int32_t width = 0, height = 0;
  std::int32_t pitch = 0;
  std::int32_t clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;
  platform::Device_Context* dc = nullptr;
  platform::Surface_Desc surface_desc{};
  std::string name;
  std::uint8_t* rows_built_for = nullptr;
  std::vector<std::uint8_t*> row_table;
  std::uint8_t** rows = nullptr;
  std::vector<std::uint8_t*> wrap_rows;
  KVO_Color_Table* color_table = nullptr;  // not owned
  std::unique_ptr<KVO_Span_List> own_spans;
  KVO_Span_List* active_spans = nullptr;
  std::int32_t origin_x = 0, origin_y = 0;
  std::uint32_t system_memory = 0;
  std::uint32_t in_video_memory = 0;
  std::uint32_t transparent = 0;
  std::uint32_t shares_primary = 0;
  std::uint32_t restored = 0;
  std::uint32_t extra_rows = 0;
  std::uint8_t transparent_index = 255;
  std::vector<std::uint8_t> mix_tables;  // 20 levels x 256 rows x 256 bytes; empty when not built
  std::string mix_file;

 private:
  void build_row_table(std::uint8_t* base);
  void release_surface();
  int surface_rows() const { return height + (extra_rows ? EXTRA_ROWS : 0); }
  bool fill_blit(const platform::Display_Rect* rect, std::uint8_t color);

  // The clip rectangle own_spans was last filled with.
  bool spans_built_ = false;
  std::int32_t spans_rect_[4] = {};
  // The whole area as a clip, kept apart from own_spans (which holds the last smaller clip).
  std::unique_ptr<KVO_Span_List> whole_spans_;
  platform::Display_Surface* surface = nullptr;  // owned unless shares_primary
  std::unique_ptr<platform::Display_Surface> owned_surface;
  bool linked = false;
};
