// Player colour index (0 to 7) to the colours texts of that player are written in: an RGB
// pair for text drawn through the device context, palette indices for text drawn with
// palette colours. The shadow is always 0; an index outside 0 to 7 gives white.
#pragma once

#include <cstdint>

void player_text_color(unsigned colour_index, uint32_t* colour, uint32_t* shadow);
void player_text_color_index(unsigned colour_index, uint8_t* colour, uint8_t* shadow);
