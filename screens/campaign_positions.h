// The button places of the campaign map and the mission maps: a text resource ('bina') of
// the archives, a line a button ("\n" between lines, blanks between fields), the first field
// a name that is not read, then button x, y, w, h and caption x, y, w, h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace campaign_positions {

struct Place {
  std::array<int, 8> fields{};   // button x, y, w, h, caption x, y, w, h
  bool has_button_x = false;     // the line gives the button's x
};

// A field the line does not give (or that is not a number) takes its default. At most
// max_lines lines are read; every later one is left out.
std::vector<Place> parse(std::string_view text, int max_lines, const std::array<int, 8>& defaults);
// The table of text resource id through a temporary file; no places when there is none.
std::vector<Place> read(uint32_t id, int max_lines, const std::array<int, 8>& defaults);

constexpr std::array<int, 8> CAMPAIGN_DEFAULTS{0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, 8> MISSION_DEFAULTS{-1, -1, 100, 100, 0, 0, 50, 50};

}  // namespace campaign_positions
