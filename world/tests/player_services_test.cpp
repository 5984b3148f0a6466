// The application reads the real players: the player seams, the fps counts, the alliance
// masks of the tile tests, the chat log's computer slots and the help tags.
#include <gtest/gtest.h>

#include "app/core/tile_masks.h"
#include "app/setup_seams.h"
#include "ui/help_tag_source.h"
#include "ui/object_list_dialog.h"
#include "world/vorsk_world.h"
#include "world/tests/player_test_world.h"

namespace {

using player_test::cost;
using player_test::World;

// The world fixture with Gaia and two players, plus the link from the game to the world that
// World::SetUp leaves out. The seams take only the game, so they need that link to find the
// players.
struct Services : World {
  void SetUp() override {
    World::SetUp();
    make_players(2);
    game->world = world.get();
  }
  // The help tag provider and the prototype source are reached through free functions and outlive
  // the fixture, so they are cleared before the world they read is destroyed.
  void TearDown() override {
    game->world = nullptr;
    ui::set_help_tag_provider(nullptr);
    object_list_sources().current_player_prototypes = nullptr;
    World::TearDown();
  }
};

TEST_F(Services, PlayerSeamsReadTheWorld) {
  // Gaia counts too: make_players(2) fills indexes 0 to 2, hence 3.
  EXPECT_EQ(seam::world_player_count(*game), 3);
  EXPECT_EQ(seam::world_player(*game, 2), world->players[2].get());
  seam::world_set_current_player(*game, 2);
  EXPECT_EQ(seam::world_current_player_index(*game), 2);
  EXPECT_EQ(game->get_player(), world->players[2].get());
  make(0, 70);
  make(1, 83);
  make(2, 83);
  unsigned long counts[4];
  seam::world_object_counts(*game, counts);
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(counts[2], 2u);
  int a, b, c;
  ASSERT_TRUE(game->sum_player_counts(&a, &b, &c));
  EXPECT_EQ(a, 3);
}

TEST_F(Services, AllianceMasksAndLeavingPlayers) {
  player(1).set_diplomacy(2, STANCE_ALLY);
  player(2).set_diplomacy(1, STANCE_ALLY);
  EXPECT_TRUE(seam::world_is_ally(*game, 2, 1));
  game->set_number_players(2);
  // Player n has bit n - 1, so player 1 gives 0b01 and player 2 gives 0b10. Player 2 is in its own
  // mask.
  EXPECT_EQ(player_ally_mask(2), 0b11) << "players 1 and 2 count 2 as an ally";
  // A value unlike the 0b11 worked out above shows that the seam returns the stored field.
  player(2).ally_mask = 0b10;
  EXPECT_EQ(seam::world_alliance_mask(*game, 2), 0b10);
  // Slot and player numbers differ here, so losing slot 3 must resign player 2.
  game->set_slot_player(3, 2);
  seam::world_player_left(*game, 3, 1);
  EXPECT_EQ(player(2).game_status, STATUS_LOST);
  EXPECT_EQ(player(2).resigned, 1);
}

TEST_F(Services, HelpTagsOfTheCurrentPlayer) {
  install_player_services(*game);
  world->local_player = 1;
  auto& unit = static_cast<VORSK_Master_Combat_Object&>(*player(1).get_master(83));
  cost(unit, 0, 0, 50);
  cost(unit, 1, 3, 20);
  unit.displayed_attack = 4;
  ui::help_tag_values v;
  ui::get_help_tag_values(83, 0, v);
  EXPECT_TRUE(v.prototype);
  // The values are indexed by cost type, not by cost slot: slot 1 holds type 3, so its 20 appears
  // at costs[3].
  EXPECT_EQ(v.costs[0], 50);
  EXPECT_EQ(v.costs[3], 20);
  EXPECT_EQ(v.hit_points, 25);
  EXPECT_EQ(v.attack, 4);
  // The same v is reused, so an id past the 700 prototypes must reset the flag left true by unit
  // 83.
  ui::get_help_tag_values(999, 0, v);
  EXPECT_FALSE(v.prototype);
  std::vector<object_list_entry> entries;
  ASSERT_TRUE(object_list_sources().current_player_prototypes(entries));
  // Empty prototype slots get an entry as well, which keeps the index equal to the id; 84 is
  // present but not listed.
  ASSERT_EQ(entries.size(), 700u);
  EXPECT_TRUE(entries[83].listed);
  EXPECT_EQ(entries[83].own_name, "unit 83");
  EXPECT_FALSE(entries[84].listed);
}

}  // namespace
