// The rules of a new game's set-up that need no world: which game player each slot
// controls, the draw of a random civilisation and the path finder's budget. Kept apart so that they are tested as tables.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace game_start {

constexpr int SLOT_HUMAN = 2;
constexpr int SLOT_COMPUTER = 4;
constexpr int RANDOM_CIVILIZATION = 30;

// Slots and positions are numbered 1..8 (index 0 unused); a position is a colour.
struct Slot_Table {
  std::array<int, 9> slot_player{};      // the game player a slot controls, 0 none
  std::array<int, 9> position_player{};  // the game player of a position, 0 none
  std::array<int, 9> position_slot{};    // the first slot of a position, 0 none
  int players = 0;
};

// Humans take the position of their colour (two humans of one colour share its player);
// a computer takes the first colour no human uses whose position is free. count: the
// slots looked at (1..8).
Slot_Table assign_slots(const std::array<int, 9>& states, const std::array<int, 9>& colours, int count);

// A civilisation 1..count that none of held holds, or any one when all are held.
int draw_civilization(const std::vector<int>& held, int count, const std::function<int()>& rand);

// The path finder's work budget for the path-finding setting (1: 5000, 2: 7500, else 2500).
int path_budget(int setting);

// The name without its last extension.
std::string without_extension(const std::string& name);

}  // namespace game_start
