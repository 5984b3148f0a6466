// The eight player text colours.
#include "screens/player_text_color.h"

namespace {

// Looks up a player's text colour in one table, as a packed RGB value or as a palette index,
// skipping null outputs.
struct Entry {
  uint8_t r, g, b, index;
};
constexpr Entry COLOURS[8] = {{110, 166, 235, 21}, {255, 100, 100, 37}, {0, 255, 0, 241},  {255, 255, 0, 243},
                              {0, 255, 255, 251},  {241, 108, 232, 117}, {223, 223, 223, 133}, {255, 180, 21, 85}};

}  // namespace

void player_text_color(unsigned i, uint32_t* colour, uint32_t* shadow) {
  const Entry e = i < 8 ? COLOURS[i] : Entry{255, 255, 255, 255};
  // Red goes in the lowest byte: player 0's 110, 166, 235 becomes 0xEBA66E.
  if (colour) *colour = uint32_t(e.r) | (uint32_t(e.g) << 8) | (uint32_t(e.b) << 16);
  if (shadow) *shadow = 0;
}

void player_text_color_index(unsigned i, uint8_t* colour, uint8_t* shadow) {
  if (colour) *colour = i < 8 ? COLOURS[i].index : 255;
  if (shadow) *shadow = 0;
}
