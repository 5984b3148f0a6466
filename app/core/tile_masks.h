// Per-player visibility tests on a map tile's three mask bytes (bit n - 1 for player n).
#pragma once

#include <cstdint>

// The three mask bytes at the end of a tile record, in the tile's order.
struct tile_masks {
  std::uint8_t b = 0;
  std::uint8_t c = 0;
  std::uint8_t a = 0;
};

// The player's alliance mask byte, or, when that is 0, the mask built from every player of
// the game asked whether it is an ally of the player. 0 outside players 1 to 8.
std::uint8_t player_ally_mask(int player);

// Each test is false for player 0 (or above 8) and when its mask is 0.
bool tile_mask_has_non_ally(const tile_masks& tile, int player);
bool tile_mask_has_ally(const tile_masks& tile, int player);
bool tile_mask_b_has_player_or_ally(const tile_masks& tile, int player, bool allies_too);
bool tile_mask_c_has_ally(const tile_masks& tile, int player);
