// The rows of the score lines (see the header).
#include "screens/score_lines.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace score_lines {

// Works out what the score lines show: the sorted rows with their team averages, the text and font
// of a line, and the marks for slow connections. make_score_rows gathers the rows through the
// source's functions and sorts them with compare_score_rows, highest average first, so that
// members of a team with one average stay together. The other functions keep no state, and
// slowest_peer takes rows in the order they are shown.
bool compare_score_rows(const Score_Row& a, const Score_Row& b) {
  if (a.average != b.average) return a.average > b.average;
  if (a.team != b.team) return a.team > b.team;
  if (a.score != b.score) return a.score > b.score;
  return a.player > b.player;
}

std::vector<Score_Row> make_score_rows(const Score_Source& s) {
  std::array<Score_Row, MAX_ROWS> rows{};
  int next_team = 1;
  // Rows are indexed by slot - 1, so that an ally's row can be given its team beforehand.
  const int slots = std::min(s.slot_count, MAX_ROWS);
  std::array<bool, MAX_ROWS> used{};
  for (int slot = 1; slot <= slots; ++slot) {
    // Without a slot_player function every slot is skipped here, so the unguarded call further
    // down is never reached.
    const int p = s.slot_player ? s.slot_player(slot) : 0;
    if (p <= 0 || p >= s.player_count) continue;
    Score_Row& r = rows[size_t(slot - 1)];
    // A team already set came from an ally in an earlier slot. With players 1, 2 and 3 in slots 1
    // to 3 and 1 allied with 3, the teams are 1, 2, 1.
    if (r.team == 0) r.team = next_team++;
    r.slot = slot, r.player = p, r.score = s.score(p);
    int total = r.score, members = 1;
    if (s.allied_victory(p)) {
      // Counts allies among all players, including those without a slot. With scores 100 and 300
      // both allies get the average 200.
      for (int j = 1; j < s.player_count; ++j)
        if (j != p && s.allies(p, j) && s.allied_victory(j)) total += s.score(j), ++members;
      for (int k = 1; k <= slots; ++k) {
        const int q = k == slot ? 0 : s.slot_player(k);
        if (q > 0 && q < s.player_count && s.allies(p, q) && s.allied_victory(q) && rows[size_t(k - 1)].team == 0)
          rows[size_t(k - 1)].team = r.team;
      }
    }
    r.average = total / members;
    // A row may hold a team before its slot is visited, so the team alone does not show that it is
    // filled.
    used[size_t(slot - 1)] = true;
  }
  std::vector<Score_Row> out;
  for (int i = 0; i < MAX_ROWS; ++i)
    if (used[size_t(i)]) out.push_back(rows[size_t(i)]);
  std::stable_sort(out.begin(), out.end(), compare_score_rows);
  return out;
}

std::string line_text(const Line_Facts& f, std::string a, std::string b) {
  constexpr size_t PREFIX = 30;
  // Only the two prefixes are cut; a long name is cut by the buffer size given to snprintf.
  if (a.size() > PREFIX) a.resize(PREFIX);
  if (b.size() > PREFIX) b.resize(PREFIX);
  char out[400];
  const char* name = f.name.c_str();
  if (f.detail && f.attribute_7 > 0.0f) {
    if (f.victory_kind != 0 || f.mark == 0)
      std::snprintf(out, sizeof out, "%s %s: %d/%d", b.c_str(), name, f.score, f.average);
    else
      std::snprintf(out, sizeof out, "%s%s %s: %d/%d", a.c_str(), b.c_str(), name, f.score, f.average);
  } else if (f.victory_kind == 0 && f.mark != 0) {
    std::snprintf(out, sizeof out, "%s %s: %d/%d", a.c_str(), name, f.score, f.average);
  } else {
    std::snprintf(out, sizeof out, "%s: %d/%d", name, f.score, f.average);
  }
  return out;
}

bool small_font(bool lost, bool multiplayer, int comm_state, bool dropped) {
  if (lost) return true;
  if (!multiplayer) return false;
  // In multiplayer, states 2 and 4 alone keep the normal font, and then only if the player has not
  // dropped.
  if (comm_state != 2 && comm_state != 4) return true;
  return dropped;
}

int latency_frame(int latency_ms) {
  // The limits themselves belong to the lower step: 500 gives -1 and 1100 gives SLOW_FRAME.
  if (latency_ms > 1100) return VERY_SLOW_FRAME;
  if (latency_ms > 500) return SLOW_FRAME;
  return -1;
}

int slowest_peer(const std::vector<Score_Row>& rows, const std::function<int(int slot)>& comm_state,
                 const std::function<int(int slot)>& turn_time_ms) {
  // Starting at 11 means only a speed of 10 or less counts, so a turn time of 90 ms is passed over
  // and 91 ms is not.
  int slowest = -1, slowest_speed = 11;
  for (size_t i = 0; i < rows.size() && i < 8; ++i) {
    if (comm_state(rows[i].slot) != 2) continue;
    const int t = turn_time_ms(rows[i].slot);
    // Turns per second, held between 1 and 100: 250 ms gives 4. The test for under 10 also keeps 0
    // out of the division.
    const int speed = t >= 1000 ? 1 : t < 10 ? 100 : 1000 / t;
    // On a tie the earlier row stays. The result is an index into rows, not a slot.
    if (speed < slowest_speed) slowest = int(i), slowest_speed = speed;
  }
  return slowest;
}

}  // namespace score_lines
