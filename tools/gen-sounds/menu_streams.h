// The streamed pieces of the menus, synthesised from our own note lists: "open", played once
// when the program first reaches the main menu, the calmer "town", which the menu plays
// again whenever it ends (so it fades out to silence and starts from it), and the short
// themes the game setup plays for the player's civilisation (a game alone starts when its
// theme has ended, so each lasts about three seconds).
#pragma once

#include <cstdint>
#include <vector>

namespace menu_streams {

constexpr int RATE = 22050;  // the game's mixing rate, so the streams play unresampled

std::vector<std::int16_t> open_piece();
std::vector<std::int16_t> town_piece();

// The themes of the default world's civilisations, 1 up to CIV_THEMES, and of a civilisation
// still to be drawn at the start.
constexpr int CIV_THEMES = 2;
std::vector<std::int16_t> civ_theme(int civilization);
std::vector<std::int16_t> random_theme();
// The Credits Screen's music.
std::vector<std::int16_t> credits_piece();

}  // namespace menu_streams
