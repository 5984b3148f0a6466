// What a player saw of an enemy building stays on its map as a ghost once it loses sight of
// the place, until it sees the place again: in a default-world game a worker of player 2
// looks at player 1's command centre and dies there.
#include <gtest/gtest.h>

#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_player.h"

namespace {

constexpr int16_t WORKER = 83, HOME = 109;

class Building_Ghost_Game : public game_test::Default_Game_Test {
 protected:
  // Player 2's ghosts of the object, living ones only.
  int ghosts_of(const KVO_Static_Object* source) {
    int n = 0;
    for (KVO_Static_Object* o : player(2).doppleganger_objects->listed())
      if (auto* d = dynamic_cast<KVO_Doppleganger_Object*>(o);
          d && d->source_id == source->id && d->state == KVO_Static_Object::STATE_ALIVE)
        ++n;
    return n;
  }
};

TEST_F(Building_Ghost_Game, AnEnemyBuildingOutOfSightStaysAsAGhostUntilSeenAgain) {
  start();
  if (IsSkipped()) return;
  const std::vector<KVO_Static_Object*> homes = of(1, HOME);
  ASSERT_EQ(homes.size(), 1u);
  KVO_Static_Object* home = homes[0];
  ASSERT_EQ(ghosts_of(home), 0);
  KVO_Static_Object* scout = player(2).make_object(WORKER, home->x + home->master->x_radius + 1.5f, home->y, 0);
  ASSERT_NE(scout, nullptr);
  g->steps(5);
  scout->kill();
  ASSERT_TRUE(until([&] { return ghosts_of(home) == 1; }, 20)) << "no ghost when sight was lost";
  g->steps(200);
  EXPECT_EQ(ghosts_of(home), 1) << "the ghost went while the place stayed out of sight";
  // Seen again, the ghost goes: the building itself shows.
  ASSERT_NE(player(2).make_object(WORKER, home->x + home->master->x_radius + 1.5f, home->y, 0), nullptr);
  EXPECT_TRUE(until([&] { return ghosts_of(home) == 0; }, 20));
}

}  // namespace
