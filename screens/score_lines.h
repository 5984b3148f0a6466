// The rows of the Game Screen's score lines: one per shown player with its team and the
// team's average score, in the order the lines show them (best team first).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

// What a score line's text shows beside the name and the numbers: the two prefixes mark a
// player in a detailed score display (with attribute 7 above 0) and a marked player when
// the game is not played for a victory condition of its own.
struct Line_Facts {
  std::string name;
  int score = 0, average = 0;
  bool detail = false;     // the world's score detail
  float attribute_7 = 0;   // the player's
  int victory_kind = 0;    // the world's
  int mark = 0;            // the player's
};
// a, b: the prefixes, each cut to 30 characters.
std::string line_text(const Line_Facts& f, std::string a, std::string b);

// The smaller font is for a player that lost and, in a multiplayer game, for a slot that is
// not playing (communication state other than 2 or 4) or was dropped.
bool small_font(bool lost, bool multiplayer, int comm_state, bool dropped);

// In a session, the pictures beside a playing slot's line: the latency picture's frame (20
// above 1100 ms, 19 above 500 ms, else none: -1) and the slowest peer's mark.
constexpr int SLOW_FRAME = 19, VERY_SLOW_FRAME = 20, SLOWEST_FRAME = 17;
int latency_frame(int latency_ms);

// The row index of the slowest peer among the first 8 rows whose slot is playing (state 2):
// the one whose turns run fewest per second (1000 / turn time; 1 from 1000 ms on, 100 below
// 10 ms), when that is below 11; -1 when none is.
int slowest_peer(const std::vector<Score_Row>& rows, const std::function<int(int slot)>& comm_state,
                 const std::function<int(int slot)>& turn_time_ms);

}  // namespace score_lines
