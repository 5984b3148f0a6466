// Device-independent bitmaps: ".bmp" pictures loaded into one block (header, colour table,
// pixel rows), mapped onto the program palette, with per-row transparency spans, and copied
// into locked draw areas with clipping, 8.8 fixed-point stretching, mirroring and an optional
// transparent colour.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gdi.h"

// A rectangle with inclusive corners, as the areas and the copies take them.
struct Draw_Rect {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The 40-byte bitmap information header, field by field.
struct Dib_Info_Header {
  std::uint32_t size = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;  // > 0: rows bottom-up; < 0: top-down
  std::uint16_t planes = 1;
  std::uint16_t bit_count = 8;
  std::uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  std::uint32_t image_size = 0;
  std::int32_t x_pels_per_meter = 0, y_pels_per_meter = 0;
  std::uint32_t colors_used = 0, colors_important = 0;
};
constexpr std::uint32_t DIB_RGB = 0, DIB_RLE8 = 1, DIB_RLE4 = 2, DIB_BITFIELDS = 3;

// A colour-table entry as stored: blue, green, red, 0.
struct Dib_Color {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

// What a draw area gives the copies about its locked pixels.
struct Dib_Area_Header {
  Dib_Info_Header info;
  std::array<Dib_Color, 256> colors{};
};

struct Dib_Block {
  Dib_Info_Header header;
  std::vector<Dib_Color> colors;       // the colour table
  std::array<std::uint32_t, 3> masks{};  // with bit fields
  std::vector<std::uint8_t> image;     // pixel rows (or the RLE data), rows padded to 4 bytes
  std::int32_t color_count() const;
  std::int32_t stride() const { return ((header.bit_count * header.width + 31) / 32) * 4; }
  std::int32_t rows() const { return header.height < 0 ? -header.height : header.height; }
};

// Largest picture accepted (either side), so that sizes stay far from overflow.
constexpr std::int32_t DIB_MAX_SIDE = 16384;

// none when the file cannot be read, a header is short, or the picture is damaged.
std::unique_ptr<Dib_Block> dib_load(const char* name);
std::unique_ptr<Dib_Block> dib_load_bytes(std::span<const std::uint8_t> bytes);
void dib_free(std::unique_ptr<Dib_Block>& block);

void dib_map_to_palette(Dib_Block& block, const platform::Gdi_Palette& palette, int transparent,
                        int transparent_is_zero);

struct Dib_Row_Span {
  std::int32_t empty = 0, solid = 0, first = 0, last = 0;
};
struct Dib_Row_Spans {
  std::int32_t has_transparency = 0;
  std::vector<Dib_Row_Span> rows;  // top row first; empty without transparency
};
// Index 0 is the transparent colour here. Gives has_transparency.
std::int32_t dib_build_row_spans(const Dib_Block& block, Dib_Row_Spans& spans, const std::uint8_t* pixels);

// Clips a stretched copy to the clip rectangle (or the destination); 1 when something remains.
int dib_clip_stretch(const Dib_Info_Header& destination, const Draw_Rect* clip, std::int32_t& x, std::int32_t& y,
                     std::int32_t& w, std::int32_t& h, std::int32_t& sx, std::int32_t& sy, std::int32_t& sw,
                     std::int32_t& sh, int mirror_x, int mirror_y);
void dib_stretch_copy(const Dib_Info_Header& destination, std::uint8_t* dest_pixels, const Draw_Rect* clip_rect,
                      std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const Dib_Info_Header& source,
                      const std::uint8_t* source_pixels, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                      std::int32_t sh, int clip, int mirror_x, int mirror_y);
void dib_stretch_copy_transparent(const Dib_Info_Header& destination, std::uint8_t* dest_pixels,
                                  const Draw_Rect* clip_rect, std::int32_t x, std::int32_t y, std::int32_t w,
                                  std::int32_t h, const Dib_Info_Header& source, const std::uint8_t* source_pixels,
                                  const Dib_Row_Spans* spans, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                                  std::int32_t sh, int clip, int mirror_x, int mirror_y,
                                  std::int32_t transparent_color);
