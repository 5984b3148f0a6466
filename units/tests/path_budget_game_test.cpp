// Each player's path searches in one world update are limited: many units ordered at once
// start their walks over several updates, while another player's unit ordered at the same
// time is not kept waiting. The orders go through command records and the world's update
// moves the units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "comm/kvo_command.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_map.h"

namespace {

constexpr int16_t SOLDIER = 74, WORKER_A = 83, WORKER_B = 293;

class Path_Budget_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(true); }
  // A block of soldiers of the player four tiles on from its first worker, in rows of four.
  std::vector<KVO_Static_Object*> soldiers_beside_worker(int n, int count) {
    std::vector<KVO_Static_Object*> workers = of(n, WORKER_A);
    for (KVO_Static_Object* o : of(n, WORKER_B)) workers.push_back(o);
    EXPECT_FALSE(workers.empty());
    std::vector<KVO_Static_Object*> out;
    if (workers.empty()) return out;
    const KVO_Map& map = *g->world.map;
    const float bx = std::clamp(workers[0]->x + 4.0f, 6.0f, float(map.width) - 14.0f);
    const float by = std::clamp(workers[0]->y + 4.0f, 6.0f, float(map.height) - 14.0f);
    for (int i = 0; i < count; ++i)
      if (KVO_Static_Object* o = player(n).make_object(SOLDIER, bx + float(i % 4) + 0.5f, by + float(i / 4) + 0.5f, 0))
        out.push_back(o);
    return out;
  }
};

// Sixteen soldiers of player 1 each ordered to walk eight tiles, and one of player 2 in the
// same update: no more of player 1's soldiers set off in one update than its budget lets
// search, so they set off over several updates and all of them go; player 2's soldier sets
// off as soon as player 1's first ones do.
TEST_F(Path_Budget_Game, ManyOrdersOfOnePlayerAreSpreadOverUpdatesAndDoNotStarveAnother) {
  std::vector<KVO_Static_Object*> mine = soldiers_beside_worker(1, 16);
  std::vector<KVO_Static_Object*> theirs = soldiers_beside_worker(2, 1);
  ASSERT_EQ(mine.size(), 16u);
  ASSERT_EQ(theirs.size(), 1u);
  g->steps(2);
  const int32_t limit = player(1).path_request_limit;
  ASSERT_GT(limit, 0);
  ASSERT_LT(limit, 16) << "the budget is smaller than the orders";
  std::vector<KVO_Static_Object*> all = mine;
  all.push_back(theirs[0]);
  std::map<KVO_Static_Object*, std::pair<float, float>> start;
  for (KVO_Static_Object* u : all) {
    start[u] = {u->x, u->y};
    // One order each, so that no formation takes them together; each as its owner sends it.
    const int32_t id = u->id;
    ASSERT_TRUE(cmd().send_order_units(u->owner->player_number, &id, 1, -1, u->x + 8.0f, u->y + 8.0f, 0));
  }
  std::map<KVO_Static_Object*, int> set_off;   // the update in which each first moved
  for (int step = 0; step < 60 && set_off.size() < all.size(); ++step) {
    g->steps(1);
    for (KVO_Static_Object* u : all)
      if (!set_off.count(u) && std::hypot(u->x - start[u].first, u->y - start[u].second) > 1e-4f) set_off[u] = step;
  }
  for (KVO_Static_Object* u : all) ASSERT_TRUE(set_off.count(u)) << "soldier " << u->id << " never set off";
  std::map<int, int> per_update;
  int first_of_mine = 1 << 30, last_of_mine = -1;
  for (KVO_Static_Object* u : mine) {
    ++per_update[set_off[u]];
    first_of_mine = std::min(first_of_mine, set_off[u]);
    last_of_mine = std::max(last_of_mine, set_off[u]);
  }
  for (const auto& [step, n] : per_update) EXPECT_LE(n, limit) << "set off in update " << step;
  EXPECT_GE(last_of_mine - first_of_mine, 16 / limit) << "player 1's soldiers set off over several updates";
  EXPECT_LE(set_off[theirs[0]], first_of_mine) << "player 2's soldier waited for player 1's";
}

}  // namespace
