// Orders given to a unit's own AI through the unit-AI order command, as the computer players
// and the holders' unload buttons send them, on a random-map game of the default world: the
// command step executes them and the world's update runs the units.
#include <gtest/gtest.h>

#include <cmath>

#include "units/tests/default_game_test.h"
#include "objects/kvo_action_object.h"
#include "world/kvo_map.h"

namespace {

constexpr int16_t WORKER_A = 83, WORKER_B = 293;
constexpr int32_t ORDER_MOVE = 710;

class Unit_AI_Orders_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(true); }
};

// A computer player's move order for its worker reaches the worker's AI, which walks it there.
// The worker is one its player has not yet put to work: a builder would go on building.
TEST_F(Unit_AI_Orders_Game, AComputerPlayersMoveOrderWalksItsWorkerThere) {
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : player(2).objects->listed())
    if (o->master && (o->master->id == WORKER_A || o->master->id == WORKER_B) &&
        static_cast<KVO_Action_Object*>(o)->get_top_action_type() == -1)
      worker = o;
  ASSERT_NE(worker, nullptr);
  const float w = float(g->world.map->width);
  const float tx = worker->x < w / 2 ? worker->x + 8.0f : worker->x - 8.0f, ty = worker->y;
  const float start = std::hypot(worker->x - tx, worker->y - ty);
  ASSERT_TRUE(player(2).send_unit_ai_orders(2, worker->id, ORDER_MOVE, -1, -1, tx, ty, 0, 1.0f, 1, 0, 100));
  // Sent as the world sends the orders of a player's update, after it.
  g->world.command->flush_unit_ai_orders();
  float nearest = start;
  for (int i = 0; i < 150 && nearest > 1.5f; ++i) {
    g->steps(1);
    nearest = std::min(nearest, std::hypot(worker->x - tx, worker->y - ty));
  }
  EXPECT_LE(nearest, 1.5f) << "the worker walked to the point its player named (from " << start << " tiles)";
}

}  // namespace
