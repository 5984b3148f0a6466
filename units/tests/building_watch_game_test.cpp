// The default world's buildings fire nothing: in a random-map game each of them, put up by a
// worker's build order, stands beside an enemy worker without ever taking it on. A building
// that struck anyway would do no harm but would tell the worker's player it was attacked, and
// a computer player answers that with its army: two neighbours' drop sites at a shared wood
// would start a war between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "units/tests/default_game_test.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {

constexpr int16_t WORKER = 83, WORKER_F = 293, HOME = 109;

class Building_Watch_Game : public game_test::Default_Game_Test {};

TEST_F(Building_Watch_Game, NoBuildingTakesOnTheEnemyWorkerBesideIt) {
  for (int16_t prototype : {12, 68, 70, 84, 323, 562, 584}) {
    SCOPED_TRACE(prototype);
    start();
    if (IsSkipped()) return;
    auto* me = dynamic_cast<VORSK_Player*>(&player(1));
    ASSERT_NE(me, nullptr);
    player(1).set_diplomacy(2, STANCE_ENEMY);
    player(2).set_diplomacy(1, STANCE_ENEMY);
    std::vector<KVO_Static_Object*> homes = of(1, HOME), workers = of(1, WORKER);
    for (KVO_Static_Object* o : of(1, WORKER_F)) workers.push_back(o);
    ASSERT_EQ(homes.size(), 1u);
    ASSERT_FALSE(workers.empty());
    KVO_Static_Object* building = nullptr;
    KVO_Master_Static_Object* m = me->get_master(prototype);
    ASSERT_NE(m, nullptr);
    m->available = 1;
    for (int r = 0; r < 4; ++r) me->set_attribute(r, 5000);
    float sx = 0, sy = 0;
    bool free = false;
    for (int r = 5; r < 16 && !free; ++r)
      for (int dy = -r; dy <= r && !free; ++dy)
        for (int dx = -r; dx <= r && !free; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          Placement_Query q;
          q.player = me, q.x = std::trunc(homes[0]->x) + float(dx) + 0.5f,
          q.y = std::trunc(homes[0]->y) + float(dy) + 0.5f;
          q.must_be_explored = 1, q.check_elevation = 1, q.use_clearance = 1, q.check_flat_objects = 1,
          q.check_objects = 1;
          if (m->check_placement(q) == PLACE_FREE) free = true, sx = q.x, sy = q.y;
        }
    ASSERT_TRUE(free);
    const int32_t builder[] = {workers[0]->id};
    auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
    ASSERT_NE(game_cmd, nullptr);
    ASSERT_TRUE(game_cmd->send_build_ids(1, builder, 1, prototype, sx, sy, 0));
    ASSERT_TRUE(until(
        [&] {
          building = newest(1, prototype);
          return building && building->state == KVO_Static_Object::STATE_ALIVE;
        },
        3000));
    // An enemy worker right against the building's side, standing still.
    const float edge = building->master->x_radius;
    KVO_Static_Object* enemy = player(2).make_object(WORKER, building->x + edge + 0.2f, building->y, 0);
    ASSERT_NE(enemy, nullptr);
    bool struck = false;
    for (int i = 0; i < 300 && !struck; ++i) {
      g->steps(1);
      UnitAIModule* ai = building->get_unit_ai();
      struck = top_type(building) == ACTION_ATTACK || (ai && ai->get_current_action() == ACTIVITY_ATTACK);
    }
    EXPECT_FALSE(struck);
  }
}

}  // namespace
