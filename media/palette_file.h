// Palettes as text: two tokens skipped, the colour count, then red, green and blue per
// colour; read from a file or from a 'bina' resource of the archives.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gdi.h"

// none when the source cannot be read or holds fewer colours than it announces. With 256
// colours entry 0 becomes black and 255 white, or, with static_colors, 0-9 and 246-255 get
// the system's fixed colours (merged with the system palette when the display is windowed).
std::unique_ptr<platform::Gdi_Palette> read_palette_file(const char* name, std::int32_t resource_id,
                                                         int static_colors);
std::unique_ptr<platform::Gdi_Palette> parse_palette_text(std::string_view text, int static_colors);
void merge_system_palette(platform::Gdi_Palette& palette);

// Whether the display runs in a window (the draw system says so at set-up).
void set_palette_display_windowed(bool windowed);
