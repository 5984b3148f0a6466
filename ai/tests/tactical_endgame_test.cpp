// How a computer player finds the enemies left at the end of a game, in games of the default
// world: the attacks go at an enemy of whom something is known rather than at one that has
// only a hidden unit left.
#include "ai/tests/computer_player_fixture.h"
#include "ai/kvo_diplomacy_ai.h"

namespace {

constexpr int16_t BARRACKS = 12;

class Tactical_Endgame : public Computer_Player {
 protected:
  KVO_Static_Object* town(int n) { return ai(n).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1); }
};

// Three players, player 3 a computer hostile to player 2 above player 1. Player 1's barracks
// stands in sight of player 3's town; of player 2 nothing is in sight. The attacks go at
// player 1; with nothing known of either, at the most hostile as before.
TEST_F(Tactical_Endgame, TheTargetPlayerIsOneOfWhomSomethingIsKnown) {
  struct Case {
    const char* name;
    bool barracks_in_sight;
    int32_t target;
  };
  for (const Case& c : {Case{"player 1 known", true, 1}, Case{"nothing known", false, 2}}) {
    SCOPED_TRACE(c.name);
    if (g->world.command) g->world.command->set_comm_handler(nullptr);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    start(3, {3});
    g->steps(1);
    KVO_Diplomacy_AI& d = ai(3).diplomacy_ai;
    d.set_free_range(1, 1), d.set_free_range(2, 1);
    d.set_value(1, KVO_Diplomacy_AI::HOSTILITY, 60), d.set_value(2, KVO_Diplomacy_AI::HOSTILITY, 90);
    KVO_Static_Object* home = town(3);
    ASSERT_TRUE(home);
    if (c.barracks_in_sight) {
      ASSERT_TRUE(make(1, BARRACKS, home->x + 6, home->y + 1));
    }
    for (int i = 0; i < 50; ++i) g->steps(1);
    const KVO_Id_Array& targets = ai(3).tactical_ai.target_players;
    ASSERT_FALSE(targets.ids.empty());
    EXPECT_EQ(targets.ids.front(), c.target);
  }
}

}  // namespace
