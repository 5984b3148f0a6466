// Orders given to a unit's own AI through the unit-AI order command, as the computer players
// and the holders' unload buttons send them, on a random-map game of the default world: the
// command step executes them and the world's update runs the units.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t WORKER_A = 83, WORKER_B = 293;
constexpr int32_t ORDER_MOVE = 710;

class Unit_AI_Orders_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    KVO_New_Game_Settings s = g->settings(2);
    s.computer[2] = 1;
    ASSERT_TRUE(g->world.new_game(s, 1));
    g->steps(5);
  }
  KVO_Player& player(int n) { return *g->world.get_player(n); }
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

// A computer player's move order for its worker reaches the worker's AI, which walks it there.
TEST_F(Unit_AI_Orders_Game, AComputerPlayersMoveOrderWalksItsWorkerThere) {
  KVO_Static_Object* worker = nullptr;
  for (KVO_Static_Object* o : player(2).objects->listed())
    if (o->master && (o->master->id == WORKER_A || o->master->id == WORKER_B)) worker = o;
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
