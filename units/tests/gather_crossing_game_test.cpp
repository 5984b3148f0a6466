// A computer player's worker sent to a bush on an island, in a default-world game through
// command records: with a boat of its own the worker waits for a transport where it stands
// instead of walking off; without a boat it does not wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "units/actions/kvo_action_gather.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_zone_map.h"

namespace {

constexpr int16_t BUSH = 59, BOAT = 13;
constexpr int32_t WATER = 1, GRASS = 0;

class Gather_Crossing_Game : public game_test::Default_Game_Test {};

TEST_F(Gather_Crossing_Game, AComputerPlayersWorkerWaitsForItsBoatToReachABushOnAnIsland) {
  struct Case {
    const char* what;
    bool has_boat;
  };
  const Case cases[] = {{"with a boat", true}, {"without a boat", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(true);
    if (IsSkipped()) return;
    const auto meadow = find_meadow();
    ASSERT_TRUE(meadow) << "the map has an open meadow";
    const auto [lx, ly] = *meadow;
    // A pond with an island of one tile in its middle; the land zones labelled afresh.
    paint(lx - 4, ly - 4, lx + 4, ly + 4, WATER);
    paint(lx, ly, lx, ly, GRASS);
    ASSERT_EQ(map().get_terrain(lx, ly), GRASS);
    ASSERT_EQ(map().get_terrain(lx - 1, ly), WATER);
    ASSERT_EQ(map().get_terrain(lx + 4, ly + 4), WATER);
    // A worker of its own by the pond, away from the town where its player's AI finds builders.
    KVO_Static_Object* worker = player(2).make_object(83, float(lx - 5) + 0.5f, float(ly) + 0.5f, 0, 1);
    ASSERT_NE(worker, nullptr);
    const std::vector<float>& row = g->world.restriction_factors[size_t(worker->master->terrain_restriction)];
    ASSERT_GE(map().zone_maps->get_or_rebuild_zone_map(std::span<const float>(row.data(), row.size())), 0);

    KVO_Static_Object* bush = player(0).make_object(BUSH, float(lx) + 0.5f, float(ly) + 0.5f, 0, 1);
    ASSERT_NE(bush, nullptr);
    ASSERT_NE(worker->get_zone(bush->x, bush->y), worker->get_current_zone()) << "the bush stands on an island";
    if (c.has_boat) {
      KVO_Static_Object* boat = player(2).make_object(BOAT, float(lx - 2) + 0.5f, float(ly) + 0.5f, 0, 1);
      ASSERT_NE(boat, nullptr);
    }
    g->steps(2);
    const float wx = worker->x, wy = worker->y;
    KVO_Static_Object* sel[] = {worker};
    ASSERT_TRUE(cmd().send_order(sel, 1, bush, bush->x, bush->y));
    // The computer player's own AI may give the worker other work soon after: the first
    // steps tell.
    bool waited = false;
    float moved_while_waiting = 0;
    for (int i = 0; i < 40 && !waited; ++i) {
      g->steps(1);
      waited = worker->has_action_of_type(ACTION_GATHER) &&
               worker->get_action_state() == KVO_Action_Gather::STATE_WAIT_TRANSPORT;
    }
    EXPECT_EQ(waited, c.has_boat);
    if (!c.has_boat) continue;
    for (int i = 0; i < 3 && worker->get_action_state() == KVO_Action_Gather::STATE_WAIT_TRANSPORT; ++i) {
      g->steps(1);
      moved_while_waiting = std::max(moved_while_waiting, std::hypot(worker->x - wx, worker->y - wy));
    }
    EXPECT_LT(moved_while_waiting, 0.5f) << "it waits where it stood";
  }
}

}  // namespace
