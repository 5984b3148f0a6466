// The victory countdowns on the default game: the time limit's warnings and its winner by
// team average, the lumicore hold by team and map size, and the ruin hold that keeps what
// was left between holds. Each check runs the game-over check with a chosen step.
#include <gtest/gtest.h>

#include <algorithm>

#include "world/kvo_victory_conditions.h"
#include "world/tests/services_game.h"
#include "world/vorsk_player.h"

namespace {

using services_test::Notice;
using services_test::Services_Game;

class Victory_Countdowns : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!services_test::default_data_built()) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<Services_Game>(dir);
    ASSERT_TRUE(g->game->loaded);
  }
  void start(int players, int victory_type = 0, int value = 0) {
    g->game->game->game_settings.set_victory(victory_type, value);
    ASSERT_TRUE(g->world().new_game(g->game->settings(players), 1));
    g->recorder->notices.clear();
  }
  VORSK_Player& player(int i) { return *dynamic_cast<VORSK_Player*>(g->world().players[size_t(i)].get()); }
  // One game-over check after an update of the given seconds (countdowns lose twice that).
  void check(float seconds) {
    g->world().step_seconds = seconds;
    g->world().check_game_over();
  }
  std::vector<int> events() {
    std::vector<int> out;
    for (const Notice& n : g->recorder->notices)
      if (n.event >= 114 && n.event <= 147) out.push_back(n.event);
    return out;
  }
  void ally(int a, int b) {
    player(a).set_diplomacy(b, STANCE_ALLY);
    player(b).set_diplomacy(a, STANCE_ALLY);
    player(a).set_allied_victory(1);
    player(b).set_allied_victory(1);
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<Services_Game> g;
};

TEST_F(Victory_Countdowns, ATimeLimitOf800WarnsOnlyBelow500) {
  start(2, 7, 800);
  EXPECT_EQ(g->world().victory_kind, 2);
  EXPECT_FLOAT_EQ(g->world().time_left, 800);
  check(100);   // 800 -> 600
  EXPECT_TRUE(events().empty()) << "the 1000 warning counts as given";
  check(100);   // 600 -> 400
  check(100);   // the warning comes at the check after the time fell below 500
  EXPECT_EQ(events(), std::vector<int>{144});
  check(10);
  EXPECT_EQ(events(), std::vector<int>{144}) << "once";
}

TEST_F(Victory_Countdowns, TheTimeLimitGoesToTheBestTeamAverage) {
  start(3, 7, 1200);
  ally(1, 2);
  check(100);   // 1200 -> 1000
  check(100);   // 1000 -> 800: no warning yet, the time was not below 1000 before
  EXPECT_TRUE(events().empty());
  // The scores as the last check finds them (the engine's check may count them anew).
  player(1).victory->score_total = 300;
  player(2).victory->score_total = 100;
  player(3).victory->score_total = 250;
  check(1000);
  EXPECT_EQ(events(), std::vector<int>{143});
  EXPECT_LT(g->world().time_left, 1.0f);
  EXPECT_EQ(g->world().game_over_reason, 103);
  EXPECT_EQ(player(3).game_status, STATUS_WON) << "a lone 250 beats an average of 200";
  EXPECT_NE(player(1).game_status, STATUS_WON);
}

TEST_F(Victory_Countdowns, HoldingEveryLumicoreOnASize4Map) {
  start(3);
  g->game->game->game_settings.map_size = 4;
  g->world().victory_kind = 0;
  g->world().lumicore_count = 3;
  ally(1, 2);
  player(1).set_attribute(196, 0);
  player(1).set_attribute(7, 2);
  player(2).set_attribute(7, 1);
  check(0.1f);
  EXPECT_FLOAT_EQ(player(1).lumicore_countdown, 3500);
  EXPECT_FLOAT_EQ(player(2).lumicore_countdown, 3500);
  EXPECT_FLOAT_EQ(player(3).lumicore_countdown, -1);
  EXPECT_FLOAT_EQ(player(2).attribute(55), 1.0f);
  ASSERT_FALSE(g->recorder->notices.empty());
  EXPECT_EQ(g->recorder->notices.back(), (Notice{114, 1, 3500}));
  check(0.5f);
  EXPECT_FLOAT_EQ(player(2).lumicore_countdown, 3499);
  // Losing one clears the whole team.
  player(2).set_attribute(7, 0);
  check(0.1f);
  EXPECT_FLOAT_EQ(player(1).lumicore_countdown, -1);
  EXPECT_FLOAT_EQ(player(2).lumicore_countdown, -1);
  EXPECT_FLOAT_EQ(player(1).attribute(55), 0.0f);
  EXPECT_EQ(events(), (std::vector<int>{114, 115}));
}

TEST_F(Victory_Countdowns, BaseTimesByMapSizeAndTheBonus) {
  const std::pair<int, float> cases[] = {{0, 2000}, {2, 2000}, {3, 3000}, {4, 3500}, {5, 4000}};
  for (auto [size, base] : cases) {
    start(2);
    g->game->game->game_settings.map_size = size;
    g->world().victory_kind = 0;
    g->world().lumicore_count = 1;
    player(2).set_attribute(7, 1);
    check(0.1f);
    EXPECT_FLOAT_EQ(player(2).lumicore_countdown, base) << size;
  }
  start(2);
  g->world().victory_kind = 0;
  g->world().lumicore_count = 1;
  player(1).set_attribute(196, 250);
  player(2).set_attribute(7, 1);
  check(0.1f);
  EXPECT_EQ(g->world().lumicore_flags[0], 1) << "the bonus is applied once";
}

TEST_F(Victory_Countdowns, ConquestMarksTheHoldWithoutACountdown) {
  start(2, 1, 0);
  EXPECT_EQ(g->world().victory_kind, 1);
  g->world().lumicore_count = 1;
  player(1).set_attribute(7, 1);
  check(0.1f);
  EXPECT_FLOAT_EQ(player(1).attribute(55), 1.0f);
  EXPECT_FLOAT_EQ(player(1).lumicore_countdown, -1);
  EXPECT_TRUE(events().empty());
}

TEST_F(Victory_Countdowns, RuinsTakenWith700LeftStartAt1000) {
  start(2);
  g->world().ruin_count = 1;
  g->world().ruin_time_left = 700;
  player(1).set_attribute(14, 1);
  check(0.1f);
  EXPECT_FLOAT_EQ(player(1).monument_countdown, 1000);
  EXPECT_FLOAT_EQ(player(1).attribute(54), 1.0f);
  EXPECT_EQ(g->world().ruin_warnings[1], 1) << "the 1000 warning is marked";
  check(100);   // 1000 -> 800
  check(200);   // 800 -> 400
  EXPECT_EQ(events(), (std::vector<int>{116, 147}));
  // Losing them keeps the time left for the next hold.
  player(1).set_attribute(14, 0);
  check(0.1f);
  EXPECT_FLOAT_EQ(player(1).monument_countdown, -1);
  EXPECT_FLOAT_EQ(g->world().ruin_time_left, 400);
  EXPECT_EQ(events().back(), 117);
  player(2).set_attribute(14, 1);
  check(0.1f);
  EXPECT_FLOAT_EQ(player(2).monument_countdown, 1000) << "at least 1000";
  check(600);
  EXPECT_EQ(g->world().game_over_reason, 102);
  EXPECT_EQ(player(2).game_status, STATUS_WON);
}

}  // namespace
