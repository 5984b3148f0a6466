// The one 8-bit bitmap layout the program writes (screenshots, map prints, decoded shapes):
// a 14-byte file header, a 40-byte info header, 256 colour-table entries stored blue, green,
// red, 0, then the rows bottom-up, each padded with zeros to a multiple of 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

constexpr std::uint32_t BMP8_PIXEL_OFFSET = 14 + 40 + 1024;

// Bytes of one stored row of a picture `width` pixels wide.
inline std::uint32_t bmp8_row_bytes(std::int32_t width) { return (static_cast<std::uint32_t>(width) + 3) & ~3u; }

// The headers and colour table of a width x height picture: BMP8_PIXEL_OFFSET bytes, for
// writers that stream the rows themselves.
std::vector<std::uint8_t> bmp8_header(std::int32_t width, std::int32_t height,
                                      const platform::Palette_Entries& palette);

// The whole file from rows of palette indices `stride` bytes apart, the top row first (a
// picture with no rows is its headers alone). Empty for a negative size.
std::vector<std::uint8_t> bmp8_file(std::int32_t width, std::int32_t height, const std::uint8_t* indices,
                                    std::ptrdiff_t stride, const platform::Palette_Entries& palette);

// bmp8_file written to a native path. 1 on success; 0 for an empty picture or a failed write.
int write_bmp8(const std::string& native_path, std::int32_t width, std::int32_t height,
               const std::uint8_t* indices, std::ptrdiff_t stride, const platform::Palette_Entries& palette);

// The 24-bit form: a 14-byte file header, a 40-byte info header and no colour table, then the
// rows bottom-up, blue, green, red per pixel, each padded with zeros to a multiple of 4
// bytes. `pixels` holds rows `stride` bytes apart, the top row first. Empty for a negative
// size.
std::vector<std::uint8_t> bmp24_file(std::int32_t width, std::int32_t height, const std::uint8_t* bgr,
                                     std::ptrdiff_t stride);
