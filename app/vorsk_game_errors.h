// The game layer's error and message texts by category and code, the interface group of a
// unit class, and the multiplayer screenshot throttle, as plain rules that are tested as
// tables (vorsk_game_errors.cpp).
#pragma once

#include <cstdint>

namespace game_errors {

// The string of a game-layer category (1, 100..105) and code: its id, and whether the text
// is a format for the extra value. -1 when the engine answers (other categories, unlisted
// codes of category 1); 0 for an unlisted code of 100..105 (an empty text).
struct Text_Ref {
  int id = -1;
  bool formats_extra = false;
};
Text_Ref text_of(int category, int code, int extra, int civilization_count);

// The interface group of a unit class (0 for classes without one).
int class_group(int unit_class);

// In a session, at most one screenshot per 5 s: true when one may be taken now.
constexpr std::uint32_t SCREENSHOT_GAP_MS = 5000;
bool screenshot_allowed(bool multiplayer, std::uint32_t now, std::uint32_t last, bool taken_before);

}  // namespace game_errors
