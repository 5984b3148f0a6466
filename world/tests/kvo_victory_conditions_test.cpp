// Victory conditions (groups, objective kinds, score records and the saved form) and the
// world's alliance update and game-over check.
#include <gtest/gtest.h>

#include <limits>

#include "scenario/vorsk_scenario.h"
#include "world/kvo_victory_conditions.h"
#include "world/tests/player_test_world.h"

namespace {

using player_test::World;

struct Victory : World {
  void SetUp() override {
    World::SetUp();
    make_players(3);
    world->world_state = KVO_Game_World::STATE_RUNNING;
  }
  KVO_Victory_Conditions& vc(int n) { return *player(n).victory; }
};

// The first argument of each add is the group, and one met group wins whatever the others came to.
// A new objective goes to the front of the list, so front() is the one just added.
TEST_F(Victory, AGroupWithMetAndVoidObjectivesWins) {
  auto* target = make(2, 83);
  vc(1).add_destroy(1, target);               // group 1: fails below
  vc(1).objectives.front().state = OBJECTIVE_FAILED;
  vc(1).add_attribute(2, 0, 0, 0);            // group 2: met
  vc(1).add_bring_to_area(2, target, 0, 0, 1, 1);
  vc(1).objectives.front().object = nullptr;  // its object is gone: void
  EXPECT_EQ(vc(1).evaluate(), OBJECTIVE_MET);
}

// A void objective is neither met nor failed, so a group with nothing else stays open. Player 2's
// target still stands, yet the failed state set by hand survives evaluate, and its only group
// decides the result.
TEST_F(Victory, AllVoidNeverFailsAndEveryGroupFailedFails) {
  vc(1).add_bring_to_area(1, make(1, 83), 0, 0, 1, 1);
  vc(1).objectives.front().object = nullptr;
  EXPECT_EQ(vc(1).evaluate(), OBJECTIVE_OPEN);
  vc(2).add_destroy(1, make(3, 83));
  vc(2).objectives.front().state = OBJECTIVE_FAILED;
  EXPECT_EQ(vc(2).evaluate(), OBJECTIVE_FAILED);
}

TEST_F(Victory, ExploreIsKeptBetweenOneAndAHundred) {
  // A percentage out of range is pulled in, not refused: 0 becomes 1 and 150 becomes 100. An
  // unknown attribute number makes the add return false instead.
  vc(1).add_explore(0, 0, 0);
  EXPECT_EQ(vc(1).objectives.front().amount, 1);
  vc(1).add_explore(0, 150, 0);
  EXPECT_EQ(vc(1).objectives.front().amount, 100);
  EXPECT_FALSE(vc(1).add_attribute(0, 500, 1, 0)) << "no such attribute";
}

TEST_F(Victory, ACapturedObjectLostToAnEnemyReopens) {
  auto* prize = make(2, 83);
  vc(1).add_capture(0, prize, 0);
  EXPECT_EQ(vc(1).evaluate(), OBJECTIVE_OPEN);
  prize->owner = &player(1);
  EXPECT_EQ(vc(1).evaluate(), OBJECTIVE_MET);
  // Met is not final for a capture: once player 3 holds the prize, the objective is open again.
  // State 7, set below, is what fails it.
  prize->owner = &player(3);
  vc(1).evaluate();
  EXPECT_EQ(vc(1).objectives.front().state, OBJECTIVE_OPEN);
  prize->state = 7;
  vc(1).evaluate();
  EXPECT_EQ(vc(1).objectives.front().state, OBJECTIVE_FAILED);
}

TEST_F(Victory, CreateDefeatAndDestroyAll) {
  vc(1).add_create(0, 83, 2, 0);
  make(1, 83);
  EXPECT_EQ(vc(1).evaluate(), OBJECTIVE_OPEN);
  make(1, 83);
  EXPECT_EQ(vc(1).evaluate(), OBJECTIVE_MET);
  vc(2).add_defeat_player(0, &player(3));
  EXPECT_EQ(vc(2).evaluate(), OBJECTIVE_OPEN);
  player(3).set_game_status(STATUS_LOST);
  EXPECT_EQ(vc(2).evaluate(), OBJECTIVE_MET);
  // Player 1 has no 293 yet, so this is met at once, and making one later opens it again. An
  // object in state 7 still counts here, while the same state failed the capture in the test
  // above.
  vc(3).add_destroy_all(0, 293, &player(1));
  EXPECT_EQ(vc(3).evaluate(), OBJECTIVE_MET);
  make(1, 293)->state = 7;
  EXPECT_EQ(vc(3).evaluate(), OBJECTIVE_OPEN) << "held in whatever state";
}

// A damaged file's numbers: points beyond the int32 range saturate instead of wrapping, and a
// value no int32 holds counts as 0.
TEST_F(Victory, ScoresSaturateInsteadOfWrapping) {
  player(1).attributes[0] = 2.0e9f;
  player(1).attributes[1] = 0;
  player(1).attributes[2] = 1.0e10f;
  // The arguments are category, id, two attributes, divisor and multiplier. Id 2 comes to
  // 2,000,000,000 x 1000 and stops at 2,147,483,647; id 3 is the same sum, so the total has to
  // saturate too. Id 4 starts from 1.0e10, which counts as 0, and gives (0 - 0) x 1000 = 0.
  vc(1).add_score_difference(2, 2, 0, 1, 1, 1000);
  vc(1).add_score_difference(2, 3, 0, 1, 1, 1000);
  vc(1).add_score_difference(2, 4, 2, 1, 1, 1000);
  vc(1).evaluate();
  EXPECT_EQ(vc(1).get_score_by_id(2), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(vc(1).get_score_by_id(4), 0);
  EXPECT_EQ(vc(1).score_total, std::numeric_limits<int32_t>::max());
}

TEST_F(Victory, ScoresAndTheirSavedFormComeBackReversed) {
  player(1).attributes[0] = 250;
  player(1).attributes[1] = 40;
  vc(1).add_score_attribute(1, 1, 0, 100, 10);
  vc(1).add_score_difference(2, 2, 0, 1, 10, 1);
  vc(1).add_create(0, 83, 1, 0);
  vc(1).add_attribute(1, 0, 5, 0);
  vc(1).evaluate();
  // The division keeps its fraction: 2.5 x 10 is 25, where whole-number division would give 20.
  EXPECT_EQ(vc(1).get_score_by_id(1), 25) << "250 / 100 x 10";
  EXPECT_EQ(vc(1).get_score_by_id(2), 21) << "(250 - 40) / 10 x 1";
  EXPECT_EQ(vc(1).score_total, 46);
  // Category -1 takes in all records, 25 + 21. The value by id, checked below, is the bare
  // attribute before dividing and multiplying.
  EXPECT_EQ(vc(1).get_score_by_category(-1), 46);
  EXPECT_EQ(vc(1).get_score_by_category(2), 21);
  EXPECT_EQ(vc(1).get_score_value_by_id(1), 250);
  written("victory", [&](int h) { vc(1).write(h); });
  std::unique_ptr<KVO_Victory_Conditions> back;
  ASSERT_TRUE(read_back("victory", [&](int h) { back = std::make_unique<KVO_Victory_Conditions>(&player(1), h, nullptr, true); }));
  ASSERT_EQ(back->objectives.size(), 2u);
  // The attribute objective was added last and so led the list before the save, as record 2 led
  // record 1. A load that put each entry it reads at the front would turn both lists round.
  EXPECT_EQ(back->objectives[0].kind, OBJECTIVE_ATTRIBUTE) << "objectives keep their order";
  ASSERT_EQ(back->score_records.size(), 2u);
  EXPECT_EQ(back->score_records[0].id, 2) << "records keep their order through a save and a load";
  EXPECT_EQ(back->score_records[1].id, 1);
  EXPECT_EQ(back->score_total, 46);
}

TEST_F(Victory, ObjectiveTexts) {
  vc(1).add_create(0, 83, 4, 0);
  vc(1).add_explore(0, 30, 0);
  EXPECT_EQ(vc(1).get_objective_text(vc(1).objectives[0]), "explore 30 percent of the map");
  EXPECT_EQ(vc(1).get_objective_text(vc(1).objectives[1]), "Create 4 unit 83");
}

// ---- alliances and game over ----------------------------------------------------------------

void ally(KVO_Player& a, KVO_Player& b) {
  a.set_diplomacy(b.player_number, STANCE_ALLY);
  b.set_diplomacy(a.player_number, STANCE_ALLY);
}

// Only player 2 has an objective. The other two are still playing and have no alliance with the
// winner, so its win is what makes them lose.
TEST_F(Victory, OneWinnerMakesEveryOtherPlayerLose) {
  vc(2).add_attribute(0, 0, 0, 0);
  vc(2).evaluate();
  EXPECT_EQ(world->check_game_over(), 1);
  EXPECT_EQ(player(2).game_status, STATUS_WON);
  EXPECT_EQ(player(1).game_status, STATUS_LOST);
  EXPECT_EQ(player(3).game_status, STATUS_LOST);
}

TEST_F(Victory, TwoAlliesLeftWithAlliedVictoryWin) {
  ally(player(1), player(2));
  player(1).set_allied_victory(1);
  player(2).set_allied_victory(1);
  player(3).set_game_status(STATUS_LOST);
  EXPECT_EQ(world->check_game_over(), 1);
  EXPECT_EQ(player(1).game_status, STATUS_WON);
  EXPECT_EQ(player(2).game_status, STATUS_WON);
  EXPECT_EQ(world->game_over_reason, 1);
}

// The scenario's end-on-allies flag decides whether two allies left alone end the game.
TEST_F(Victory, TheScenariosEndOnAlliesFlagDecidesWhetherAlliesAloneEndIt) {
  const struct {
    uint8_t end_on_allies;
    int over;
  } cases[] = {{1, 1}, {0, 0}};
  for (const auto& c : cases) {
    dynamic_cast<VORSK_Scenario&>(*world->new_scenario_info()).set_allied_victory(c.end_on_allies);
    // Both cases run on one world, and the first leaves players 1 and 2 as winners. The world
    // state and the statuses are set again so that the second does not start from a finished game.
    world->world_state = 0;
    ally(player(1), player(2));
    for (int n : {1, 2}) player(n).set_allied_victory(1), player(n).set_game_status(STATUS_PLAYING);
    player(3).set_game_status(STATUS_LOST);
    EXPECT_EQ(world->check_game_over(), c.over) << int(c.end_on_allies);
    EXPECT_EQ(player(1).game_status, c.over ? STATUS_WON : STATUS_PLAYING) << int(c.end_on_allies);
  }
}

TEST_F(Victory, AnAllyWithoutAlliedVictoryKeepsTheGameGoing) {
  ally(player(1), player(2));
  // Player 2 is an ally too but has not set allied victory; one of the two is not enough to end
  // the game.
  player(1).set_allied_victory(1);
  player(3).set_game_status(STATUS_LOST);
  EXPECT_EQ(world->check_game_over(), 0);
  EXPECT_EQ(player(1).game_status, STATUS_PLAYING);
}

TEST_F(Victory, AllLostTogetherEndsTheGameWithAllLost) {
  for (int n : {1, 2, 3}) player(n).set_game_status(STATUS_LOST);
  EXPECT_EQ(world->check_game_over(), 1);
  for (int n : {1, 2, 3}) EXPECT_EQ(player(n).game_status, STATUS_LOST);
}

TEST_F(Victory, AlliedVisionAndSeeingEverything) {
  ally(player(1), player(2));
  player(1).allied_vision = 1;
  player(3).attributes[183] = 1;
  world->update_alliances();
  EXPECT_EQ(player(1).shared_vision[2], 1);
  // Bit n stands for player n, so player 1 sees by its own bit and player 2's. The alliance is
  // mutual but the sharing is not: player 2 keeps only its own bit.
  EXPECT_EQ(player(1).visible_mask, (1u << 1) | (1u << 2));
  EXPECT_EQ(player(2).shared_vision[1], 0) << "only the one with allied vision set";
  EXPECT_EQ(player(2).visible_mask, 1u << 2);
  EXPECT_EQ(player(3).visible_mask, (1u << 1) | (1u << 2) | (1u << 3));
  // Explored bits sit 16 above the visible ones, so players 1 to 3 are bits 17 to 19. Attribute
  // 183 fills both masks without setting shared_vision.
  EXPECT_EQ(player(3).explored_mask, (1u << 17) | (1u << 18) | (1u << 19));
  EXPECT_EQ(player(3).shared_vision[1], 0);
}

TEST_F(Victory, SightThroughAThirdPlayer) {
  // 2 shares the sight of its allies 1 and 3; 1 shares nobody's, so 3's sight reaches 1
  // only through 2.
  ally(player(1), player(2));
  ally(player(2), player(3));
  player(2).allied_vision = 1;
  world->update_alliances();
  EXPECT_EQ(player(1).shared_vision[3], 0);
  // 2 itself counts too: its own sight reaches 1 the same way.
  EXPECT_EQ(player(1).third_mask, (1u << 2) | (1u << 3));
  // The index is the player whose sight arrives, and the value has the bit of the player that
  // passes it on: 3's sight comes through 2.
  EXPECT_EQ(player(1).third_values[3], 1 << 2);
}

}  // namespace
