// Writing shapes from indexed pictures, and reading them back into pictures: the modders'
// shape encoder and decoder (and the default-data build) use these.
//
// A picture's indices are classified by the options: the transparent index becomes skips,
// the shadow index shadow runs, the two player ranges player runs (the stored value is the
// index minus the range's first index; the second range switches to the second player
// colour), the outline indices outline runs, everything else copies and fills. A frame may
// carry a second picture showing how it looks drawn mirrored (in the frame's own column
// order): columns drawn in only one of the two become "unmirrored only" or "mirrored only"
// commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KVO_Shape;

struct Indexed_Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom
  uint8_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

struct Shape_Index_Options {
  uint8_t transparent = 0;
  int32_t shadow = -1;  // -1: none
  int32_t player1_first = -1, player1_last = -1;
  int32_t player2_first = -1, player2_last = -1;
  int32_t outline1 = -1;
  int32_t outline2 = -1;
  // Plain values as copy commands only, never fills: a gapless row is then one copy, so a
  // pixel's offset in the frame is fixed (the map view's terrain tables rely on that).
  bool copy_rows = false;
};

struct Shape_Frame_Input {
  Indexed_Picture picture;
  std::optional<Indexed_Picture> mirrored;
  int32_t hot_spot_x = 0;
  int32_t hot_spot_y = 0;
};

// Builds a whole shape image; false with a message when a frame cannot be written.
bool encode_shape(const std::vector<Shape_Frame_Input>& frames, const Shape_Index_Options& options,
                  std::vector<uint8_t>& out, std::string& error);

// The picture of one frame as drawn unmirrored, and the one drawn mirrored (in the frame's
// column order; present only when the frame has orientation-only commands).
struct Decoded_Frame {
  Indexed_Picture picture;
  std::optional<Indexed_Picture> mirrored;
  int32_t hot_spot_x = 0;
  int32_t hot_spot_y = 0;
};
bool decode_shape_frame(const KVO_Shape& shape, int32_t frame, const Shape_Index_Options& options,
                        Decoded_Frame& out, std::string& error);

// Picture files: 8-bit BMP (uncompressed, any row order), PGM "P5" (grey value = index) and
// PPM "P6" mapped exactly onto a palette. Written as 8-bit BMP (with the palette given,
// else a grey ramp) or PGM by the file's extension.
struct Palette_Colors {
  std::vector<uint8_t> rgb;  // 3 bytes per entry
};
bool read_palette_text(const std::string& path, Palette_Colors& palette, std::string& error);
bool read_indexed_picture(const std::string& path, const Palette_Colors* palette,
                          Indexed_Picture& picture, std::string& error);
bool write_indexed_picture(const std::string& path, const Indexed_Picture& picture,
                           const Palette_Colors* palette, std::string& error);
