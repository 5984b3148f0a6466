// The engine player: new players' diplomacy, stance tests, escrow, status and resigning,
// the enable rule of 621, counts through an upgrade, synchronisation values, colours.
#include <gtest/gtest.h>

#include "world/tests/player_test_world.h"

namespace {

using player_test::World;

// Exercises a player's own state in a world built by make_players(), where players are numbered
// from 1 and number 0 is gaia. Setters such as set_diplomacy(), set_attribute() and
// set_game_status() change one value, and the tests read what follows from it: relations, escrow,
// colours, or notices that the game object counts under a code. Some results are held until
// update() runs, so the order of calls matters for the synchronisation values and the path
// requests.
TEST_F(World, NewPlayerOfThreeHasEnemyStancesAndRelations) {
  make_players(2);
  KVO_Player& p1 = player(1);
  // Indexed by player number: gaia, self, player 2. The relations below use their own numbers: 0
  // for gaia, 1 for self, 4 for an enemy and -1 where there is no player.
  EXPECT_EQ(p1.stances, (std::vector<uint8_t>{3, 0, 3}));
  EXPECT_EQ(p1.relations, (std::array<int32_t, 9>{0, 1, 4, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(p1.view_x, 20.0f);
  EXPECT_EQ(p1.view_history_count, -1) << "the move to the centre is the first large move";
  ASSERT_TRUE(p1.objects && p1.victory && p1.visible_map);
  EXPECT_EQ(p1.attributes.size(), 200u);
}

TEST_F(World, DiplomacySetsTheRelationAndGaiaStaysZero) {
  make_players(2);
  KVO_Player& p1 = player(1);
  p1.set_diplomacy(2, STANCE_NEUTRAL);
  EXPECT_EQ(p1.get_diplomacy(2), 1);
  EXPECT_EQ(p1.relations[2], 3);
  p1.set_diplomacy(0, STANCE_ALLY);
  EXPECT_EQ(p1.relations[0], 0);
}

TEST_F(World, StanceTestsOnSelfGaiaAndNumbersOutside) {
  make_players(2);
  KVO_Player& p1 = player(1);
  p1.set_diplomacy(2, STANCE_ALLY);
  // Players 0 to 2 exist, so 3 and -1 test both sides of the range; they and gaia answer false to
  // all three questions, while a player counts as its own ally.
  struct Case {
    int n;
    bool enemy, ally, neutral;
  } cases[] = {{1, false, true, false}, {0, false, false, false}, {2, false, true, false}, {3, false, false, false},
               {-1, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(p1.is_enemy(c.n), c.enemy) << c.n;
    EXPECT_EQ(p1.is_ally(c.n), c.ally) << c.n;
    EXPECT_EQ(p1.is_neutral(c.n), c.neutral) << c.n;
  }
}

TEST_F(World, EscrowFollowsAComputerPlayersResources) {
  make_players(2);
  KVO_Player& p = player(1);
  p.computer_player = 1;
  p.set_escrow_percentage(1, 25);
  p.add_attribute(1, 100);
  EXPECT_FLOAT_EQ(p.get_escrow_amount(1), 25.0f);
  p.set_attribute(1, 10);
  // The share follows the stock down: 25% of 10 = 2.5, and a stock of -5 gives 0, not -1.25.
  EXPECT_FLOAT_EQ(p.get_escrow_amount(1), 2.5f);
  p.set_attribute(1, -5);
  EXPECT_FLOAT_EQ(p.get_escrow_amount(1), 0.0f);

  KVO_Player& human = player(2);
  human.set_escrow_percentage(1, 25);
  human.add_attribute(1, 100);
  EXPECT_FLOAT_EQ(human.get_escrow_amount(1), 0.0f);

  p.set_escrow_percentage(2, 150);
  EXPECT_FLOAT_EQ(p.escrow_fraction[2], 1.0f);
  p.set_escrow_percentage(2, -5);
  EXPECT_FLOAT_EQ(p.escrow_fraction[2], 0.0f);
}

TEST_F(World, ResigningTwiceNotifiesOnceAndAResignedPlayerStaysLost) {
  make_players(2);
  KVO_Player& p = player(1);
  p.resign(7);
  p.resign(7);
  EXPECT_EQ(game->count(5), 1);
  EXPECT_EQ(game->count(6), 0) << "a resignation is not announced as a defeat";
  EXPECT_EQ(p.game_status, STATUS_LOST);
  p.set_game_status(STATUS_WON);
  EXPECT_EQ(p.game_status, STATUS_LOST);
}

TEST_F(World, LosingAnnouncesTheDefeatOnce) {
  make_players(2);
  player(2).set_game_status(STATUS_LOST);
  player(2).set_game_status(STATUS_LOST);
  EXPECT_EQ(game->count(6), 1);
}

TEST_F(World, KeyOf621IsEnabledUntilTheHomeExists) {
  make_players(1);
  KVO_Player& p = player(1);
  p.get_master(4)->enable_key = 621;
  EXPECT_TRUE(p.is_master_enabled(4)) << "no object of 109";
  make(1, 109);
  EXPECT_FALSE(p.is_master_enabled(4)) << "621's own flag is clear";
  // With an object of 109 in place, prototype 4 follows the flag of 621; before that, a clear flag
  // did not matter.
  p.get_master(621)->available = 1;
  EXPECT_TRUE(p.is_master_enabled(4));
  EXPECT_FALSE(p.is_master_enabled(999));
}

TEST_F(World, UpgradeKeepsTheCountUnderTheOldKeyAndMovesTheClass) {
  make_players(1);
  KVO_Player& p = player(1);
  make(1, 83);
  make(1, 83);
  EXPECT_EQ(p.object_counts[83], 2);
  EXPECT_EQ(p.class_counts[58], 2);
  EXPECT_EQ(p.unit_totals[0], 2) << "made by 109";
  // Kind 2 counts under the prototype's own id; the copy keeps the unit class.
  p.get_master(83)->kind_byte = 2;
  p.get_master(4)->kind_byte = 2;
  // static_cast checks nothing, so prototype 4 has to be a combat object. The maker is set before
  // the upgrade because the totals move by it, from slot 0 (109) to slot 1 (118).
  static_cast<VORSK_Master_Combat_Object*>(p.get_master(4))->maker = 118;
  p.upgrade_master(83, 4);
  EXPECT_EQ(p.object_counts[83], 2);
  EXPECT_EQ(p.object_counts[4], 0);
  EXPECT_EQ(p.class_counts[58], 2);
  EXPECT_EQ(p.unit_totals[0], 0);
  EXPECT_EQ(p.unit_totals[1], 2) << "the total follows the new maker, 118";
}

TEST_F(World, SyncValueOfAPlayerWithoutObjects) {
  make_players(2);
  KVO_Player& p = player(2);
  p.attributes[0] = 10.9f;
  int32_t v[3];
  ASSERT_TRUE(p.get_sync_values(v));
  // The player number sits above the low 24 bits and the whole part of attribute 0 is added: 2 *
  // 16,777,216 + 10 = 33,554,442, with 10.9 cut to 10.
  EXPECT_EQ(v[0], 2 * (1 << 24) + 10);
  EXPECT_EQ(v[1], 0);
  p.attributes[0] = 50;
  p.get_sync_values(v);
  EXPECT_EQ(v[0], 2 * (1 << 24) + 10) << "valid until the next update";
  p.update();
  p.get_sync_values(v);
  EXPECT_EQ(v[0], 2 * (1 << 24) + 50);
}

TEST_F(World, StanceColoursFollowTheLocalPlayer) {
  make_players(2);
  world->local_player = 1;
  game->set_stance_colors(1);
  player(2).set_color(5);
  EXPECT_EQ(player(2).get_color_id(), 5);
  EXPECT_EQ(player(2).display_color->id, 1) << "enemy of the local player";
  player(1).set_diplomacy(2, STANCE_ALLY);
  player(2).refresh_colors();
  EXPECT_EQ(player(2).display_color->id, 3);
  player(1).set_color(4);
  EXPECT_EQ(player(1).display_color->id, 0);
  player(1).set_color(0x105);
  EXPECT_EQ(player(1).get_color_id(), 5) << "the low byte names the table";
  player(1).set_color(200);
  EXPECT_EQ(player(1).get_color_id(), 0) << "a table that does not exist falls back to table 0";
}

// The option recolours every player at once, and off gives each its own colours back.
TEST_F(World, TheStanceColourOptionRecoloursEveryPlayerAtOnce) {
  make_players(3);
  world->local_player = 1;
  player(1).set_color(4);
  player(2).set_color(5);
  player(3).set_color(2);
  player(1).set_diplomacy(3, STANCE_ALLY);
  // Connects the game to the world before the switch, since no player is refreshed by hand in this
  // test; cleared again at the end.
  game->world = world.get();
  EXPECT_EQ(game->set_stance_colors(1), 0);
  EXPECT_EQ(player(1).display_color->id, 0);
  EXPECT_EQ(player(2).display_color->id, 1) << "an enemy";
  EXPECT_EQ(player(3).display_color->id, 3) << "an ally";
  // Returns the setting it replaces: 0 on the first call, 1 now.
  EXPECT_EQ(game->set_stance_colors(0), 1);
  EXPECT_EQ(player(1).display_color->id, 4);
  EXPECT_EQ(player(2).display_color->id, 5);
  EXPECT_EQ(player(3).display_color->id, 2);
  game->world = nullptr;
}

TEST_F(World, CheckVictoryWithAlliedVictory) {
  make_players(3);
  for (int a : {1, 2}) {
    player(a).set_allied_victory(1);
    // 3 - a is the other one of the pair: 2 for 1 and 1 for 2. Stances are stored per player, so
    // an alliance takes a call from both sides.
    player(a).set_diplomacy(3 - a, STANCE_ALLY);
    player(a).victory->add_attribute(0, 0, 0, 0);
    player(a).victory->evaluate();
  }
  player(3).victory->add_attribute(0, 0, 1000, 0);
  player(3).victory->evaluate();
  EXPECT_EQ(player(1).check_victory(), STATUS_WON);

  make_players(3);
  for (int a : {1, 2}) {
    player(a).set_allied_victory(1);
    player(a).set_diplomacy(3 - a, STANCE_ALLY);
    player(a).victory->add_attribute(0, 0, 0, 0);
    player(a).victory->evaluate();
  }
  player(3).set_allied_victory(1);
  player(3).set_diplomacy(2, STANCE_ALLY);
  // Player 2 is now allied with both 1 and 3, who are still enemies of each other, and the win is
  // withheld from player 1.
  player(2).set_diplomacy(3, STANCE_ALLY);
  EXPECT_EQ(player(1).check_victory(), STATUS_PLAYING) << "the ally counts another ally";
}

TEST_F(World, PathRequests) {
  make_players(1);
  KVO_Player& p = player(1);
  for (int i = 0; i < 6; ++i) p.count_path_request();
  // After six counted requests an argument of 10 is refused and 11 passes; update() resets the
  // count, so even 0 passes.
  EXPECT_FALSE(p.may_request_path(10));
  EXPECT_TRUE(p.may_request_path(11));
  p.update();
  EXPECT_TRUE(p.may_request_path(0));
}

}  // namespace
