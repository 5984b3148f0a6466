// Anti-aliased text into an 8-bit coverage picture, for pictures composed by the program
// itself (the game's device contexts draw monochrome text).
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <string>

namespace platform {

struct Coverage_Target {
  std::uint8_t* pixels = nullptr;  // 0 none .. 255 full, top-down rows
  int width = 0, height = 0, stride = 0;
};

// Draws the text (8-bit code page) with the font file of font_folder() at the em height in
// pixels into the target, taking the larger coverage where glyphs meet. With `centre` the
// line is centred both ways in the rectangle, else its cell's top-left corner is the
// rectangle's. Ink outside the target is cut. False when the font cannot be read.
bool draw_text_coverage(Coverage_Target target, const std::string& font_file, int em_pixels, const std::string& text,
                        const Rect& rect, bool centre);

// The line's width and its cell's height (ascent and descent) as draw_text_coverage lays it
// out; false when the font cannot be read.
bool measure_text_coverage(const std::string& font_file, int em_pixels, const std::string& text, int& width,
                           int& height);

}  // namespace platform
