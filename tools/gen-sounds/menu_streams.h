// The two streamed pieces of the menus, synthesised from our own note lists: "open", played
// once when the program first reaches the main menu, and the calmer "town", which the menu
// plays again whenever it ends (so it fades out to silence and starts from it).
#pragma once

#include <cstdint>
#include <vector>

namespace menu_streams {

constexpr int RATE = 22050;  // the game's mixing rate, so the streams play unresampled

std::vector<std::int16_t> open_piece();
std::vector<std::int16_t> town_piece();

}  // namespace menu_streams
