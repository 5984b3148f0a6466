// The rows of the Game Screen's score lines: one per shown player with its team and the
// team's average score, in the order the lines show them (best team first).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace score_lines {

constexpr int MAX_ROWS = 9;

struct Score_Row {
  int slot = 0, player = 0, team = 0, score = 0, average = 0;
};

// What the rows are made from: the player of each slot (slots 1..slot_count), each
// player's score and allied-victory flag, and whether two players are allies both ways.
struct Score_Source {
  int slot_count = 0;
  int player_count = 0;   // the world's, Gaia included
  std::function<int(int slot)> slot_player;
  std::function<int(int player)> score;
  std::function<bool(int player)> allied_victory;
  std::function<bool(int a, int b)> allies;
};

// Team average, team, score, then player, each descending.
bool compare_score_rows(const Score_Row& a, const Score_Row& b);
std::vector<Score_Row> make_score_rows(const Score_Source& s);

}  // namespace score_lines
