// The victory countdowns that run before the engine's game-over check: the time limit, the
// holding of every lumicore and the holding of the ruins. Each warns at 1000 and 500
// countdown units (every update takes twice its step in seconds) and, when it runs out,
// declares the winner and records why the game ended.
#include <array>
#include <vector>

#include "app/vorsk_game.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace {
// Each update first runs the time limit, then sorts the players into teams afresh and steps each
// team's lumicore and ruin countdowns. A team's countdown is written to all its members but read
// from its first, the lowest-numbered one. In both holding countdowns -1 means none is running, a
// value of 1 or more is still counting, and a drop below 1 ends the game. The warning flags and
// the remaining ruin time belong to the world and are shared by all teams.
constexpr uint8_t REASON_LUMICORES = 101, REASON_RUINS = 102, REASON_TIME_LIMIT = 103;
constexpr int16_t LUMICORES_HELD = 7, RUINS_HELD = 14, RUIN_TEAM = 54, LUMICORE_TEAM = 55, LUMICORE_BONUS = 196;
constexpr size_t MAX_TEAM = 9;

// Both stances must be allied; a one-sided alliance joins nobody.
bool mutual_allies(const KVO_Player& a, const KVO_Player& b) {
  return a.get_diplomacy(b.player_number) == STANCE_ALLY && b.get_diplomacy(a.player_number) == STANCE_ALLY;
}

// A player without victory conditions scores 0 but still counts as a member when a team's score is
// averaged.
int32_t score_of(const KVO_Player& p) { return p.victory ? p.victory->score_total : 0; }

void notify(VORSK_World& w, int event, int player, int value) {
  if (w.game_object) w.game_object->notify(event, player, value, 0, 0);
}
}  // namespace

void VORSK_World::run_countdowns() {
  const int32_t n = int32_t(players.size());
  auto vp = [&](int32_t i) { return dynamic_cast<VORSK_Player*>(get_player(i)); };
  const float step = 2.0f * step_seconds;
  // The time limit.
  if (victory_kind == 2 && time_limit_on) {
    // This tests the time before the step is taken off, so a warning comes one update after the
    // crossing. new_game sets the flags of thresholds the limit already starts below, which keeps
    // those silent.
    if (time_left < 1000 && !time_limit_warnings[1]) {
      notify(*this, 143, -1, 1000);
      time_limit_warnings[1] = 1;
    }
    if (time_left < 500 && !time_limit_warnings[0]) {
      notify(*this, 144, -1, 500);
      time_limit_warnings[0] = 1;
    }
    // Once the time is below 1 this block is skipped, so the winner is picked on a single update.
    if (time_left >= 1.0f) {
      time_left -= step;
      if (time_left < 1.0f) {
        int32_t best = -1, best_average = 0;
        for (int32_t i = 1; i < n; ++i) {
          KVO_Player* p = get_player(i);
          if (!p) continue;
          int32_t sum = score_of(*p), members = 1;
          // The average covers this player and those mutually allied with it, not allies of
          // allies. Scores of 900 and 500 give 1400 / 2 = 700, so a bigger team gains nothing by
          // size alone.
          if (p->allied_victory)
            for (int32_t j = 1; j < n; ++j) {
              KVO_Player* q = get_player(j);
              if (j != i && q && q->allied_victory && mutual_allies(*p, *q)) sum += score_of(*q), ++members;
            }
          const int32_t average = sum / members;
          // The strict comparison leaves a tie with the lowest player number; best < 0 admits the
          // first player even with a score of 0.
          if (best < 0 || average > best_average) best = i, best_average = average;
        }
        if (KVO_Player* winner = best >= 0 ? get_player(best) : nullptr) {
          winner->declare_winner();
          game_over_reason = REASON_TIME_LIMIT;
        }
      }
    }
  }
  if (lumicore_count <= 0 && ruin_count <= 0) return;
  // Teams: each player not yet in one opens the next; mutual allies with allied victory join.
  std::vector<std::vector<VORSK_Player*>> teams_now;
  std::array<bool, 9> placed{};
  // Members are matched against the player who opens the team, not each other: if 1 is allied with
  // both 2 and 3, all three form one team even when 2 and 3 are not allies.
  for (int32_t i = 1; i < n && i < 9; ++i) {
    VORSK_Player* p = vp(i);
    if (!p || placed[size_t(i)]) continue;
    placed[size_t(i)] = true;
    std::vector<VORSK_Player*> team{p};
    if (p->allied_victory)
      for (int32_t j = 1; j < n && j < 9 && team.size() < MAX_TEAM; ++j) {
        VORSK_Player* q = vp(j);
        if (!q || placed[size_t(j)] || !q->allied_victory || !mutual_allies(*p, *q)) continue;
        placed[size_t(j)] = true;
        team.push_back(q);
      }
    teams_now.push_back(team);
  }
  // Player 1's attribute supplies the bonus for every team.
  const float bonus = n > 1 && get_player(1) ? get_player(1)->attribute(LUMICORE_BONUS) : 0.0f;
  for (const auto& team : teams_now) {
    VORSK_Player* first = team.front();
    auto set_all = [&](int16_t attribute, float v) {
      for (VORSK_Player* m : team) m->set_attribute(attribute, v);
    };
    if (lumicore_count > 0) {
      int32_t held = 0;
      // Lumicores count only for members still playing.
      for (VORSK_Player* m : team)
        if (m->game_status == STATUS_PLAYING) held += int32_t(m->attribute(LUMICORES_HELD));
      const bool holding = held == lumicore_count;
      auto give = [&](float v) {
        for (VORSK_Player* m : team) m->lumicore_countdown = v;
      };
      if (holding && first->lumicore_countdown == -1.0f) {
        set_all(LUMICORE_TEAM, 1.0f);
        if (victory_kind == 0) {
          // Flag 0 records that the bonus was added, 1 and 2 that the 500 and 1000 warnings were
          // sent, and 3 that a countdown is running.
          lumicore_flags[0] = lumicore_flags[1] = lumicore_flags[2] = 0;
          lumicore_flags[3] = 1;
          const auto* g = dynamic_cast<const VORSK_Game*>(game_object);
          const int size = g ? g->get_map_size() : 0;
          // Without a game the size is 0 and the base 2000. Size 3 with a bonus of 500 starts at
          // 3500.
          float base = size <= 2 ? 2000.0f : size == 3 ? 3000.0f : size == 4 ? 3500.0f : 4000.0f;
          if (bonus > 0) {
            base += bonus;
            lumicore_flags[0] = 1;
          }
          give(base);
          notify(*this, 114, first->player_number, int(base));
        }
      } else if (holding && first->lumicore_countdown >= 1.0f && victory_kind == 0) {
        lumicore_flags[3] = 1;
        float left = first->lumicore_countdown - step;
        give(left);
        if (left < 1000 && !lumicore_flags[2]) {
          notify(*this, 141, first->player_number, 1000);
          lumicore_flags[2] = 1;
        }
        if (left < 500 && !lumicore_flags[1]) {
          notify(*this, 142, first->player_number, 500);
          lumicore_flags[1] = 1;
        }
        if (left < 1.0f) {
          first->declare_winner();
          game_over_reason = REASON_LUMICORES;
        }
        // A bonus that appears during the countdown is added once, and warnings it lifts the time
        // above are armed again: 400 + 300 = 700 rearms the 500 warning but not the 1000 one.
        if (bonus > 0 && !lumicore_flags[0]) {
          left += bonus;
          if (left > 500) lumicore_flags[1] = 0;
          if (left > 1000) lumicore_flags[2] = 0;
          lumicore_flags[0] = 1;
          give(left);
        }
      } else if (!holding && first->lumicore_countdown != -1.0f) {
        set_all(LUMICORE_TEAM, 0.0f);
        if (victory_kind == 0) {
          // Back at -1, a team that regains every lumicore starts from the full base again.
          give(-1.0f);
          lumicore_flags[3] = 0;
          notify(*this, 115, first->player_number, 0);
        }
      }
    }
    if (ruin_count > 0) {
      int32_t held = 0;
      for (VORSK_Player* m : team) held += int32_t(m->attribute(RUINS_HELD));
      const bool holding = held == ruin_count;
      auto give = [&](float v) {
        for (VORSK_Player* m : team) m->monument_countdown = v;
      };
      if (holding && first->monument_countdown == -1.0f) {
        ruin_warnings[0] = ruin_warnings[1] = 0;
        // The ruin time carries over from the last hold but is raised to at least 1000. A start at
        // exactly 1000 marks that warning as sent, since the start notice already gives the
        // figure.
        if (ruin_time_left < 1000) ruin_time_left = 1000;
        if (ruin_time_left <= 1000) ruin_warnings[1] = 1;
        if (ruin_time_left <= 500) ruin_warnings[0] = 1;
        set_all(RUIN_TEAM, 1.0f);
        give(ruin_time_left);
        notify(*this, 116, first->player_number, int(ruin_time_left));
      } else if (holding && first->monument_countdown >= 1.0f) {
        // Keeping the remainder in the world lets it outlast the hold: if a team loses the ruins
        // at 3200, the next holder starts at 3200.
        ruin_time_left = first->monument_countdown - step;
        give(ruin_time_left);
        if (ruin_time_left < 1000 && !ruin_warnings[1]) {
          notify(*this, 146, first->player_number, 1000);
          ruin_warnings[1] = 1;
        }
        if (ruin_time_left < 500 && !ruin_warnings[0]) {
          notify(*this, 147, first->player_number, 500);
          ruin_warnings[0] = 1;
        }
        if (ruin_time_left < 1.0f) {
          first->declare_winner();
          game_over_reason = REASON_RUINS;
        }
      } else if (!holding && first->monument_countdown != -1.0f) {
        set_all(RUIN_TEAM, 0.0f);
        give(-1.0f);
        notify(*this, 117, first->player_number, 0);
      }
    }
  }
}
