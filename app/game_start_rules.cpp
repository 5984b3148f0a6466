// The rules of a new game's set-up that need no world (see the header).
#include "app/game_start_rules.h"

#include <algorithm>

namespace game_start {

// Turns slot states and colours into player numbers, and settles a few small choices of a new game
// from arguments alone, with no state kept between calls. Slot assignment first gathers the human
// colours, so that a computer in an earlier slot can't take the colour of a later human.
Slot_Table assign_slots(const std::array<int, 9>& states, const std::array<int, 9>& colours, int count) {
  Slot_Table t;
  count = std::clamp(count, 0, 8);
  std::array<bool, 9> human_colour{};
  for (int s = 1; s <= count; ++s)
    if (states[size_t(s)] == SLOT_HUMAN && colours[size_t(s)] >= 1 && colours[size_t(s)] <= 8)
      human_colour[size_t(colours[size_t(s)])] = true;
  for (int s = 1; s <= count; ++s) {
    int position = 0;
    if (states[size_t(s)] == SLOT_HUMAN) {
      const int c = colours[size_t(s)];
      if (c < 1 || c > 8) continue;
      position = c;
    } else if (states[size_t(s)] == SLOT_COMPUTER) {
      for (int c = 1; c <= 8 && !position; ++c)
        if (!human_colour[size_t(c)] && !t.position_player[size_t(c)]) position = c;
      if (!position) continue;   // every colour is a human's or taken
    } else {
      continue;
    }
    if (!t.position_player[size_t(position)]) {
      // Players are numbered in slot order. Humans in slots 1 and 3 with colour 5 both get player
      // 1, and position_slot stays 1.
      t.position_player[size_t(position)] = ++t.players;
      t.position_slot[size_t(position)] = s;
    }
    t.slot_player[size_t(s)] = t.position_player[size_t(position)];
  }
  return t;
}

int draw_civilization(const std::vector<int>& held, int count, const std::function<int()>& rand) {
  if (count < 1) return 1;
  std::vector<int> free;
  for (int c = 1; c <= count; ++c)
    if (std::find(held.begin(), held.end(), c) == held.end()) free.push_back(c);
  // When every civilisation is held, a duplicate is better than no game.
  if (free.empty()) return 1 + rand() % count;
  // rand must not give negative values. With count 5, held {1, 3} and a draw of 7, free is {2, 4,
  // 5} and index 1 gives 4.
  return free[size_t(rand()) % free.size()];
}

int path_budget(int setting) { return setting == 1 ? 5000 : setting == 2 ? 7500 : 2500; }

std::string without_extension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t sep = name.find_last_of("\\/");
  // A dot before the last separator belongs to a folder name.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return name;
  return name.substr(0, dot);
}

}  // namespace game_start
