// A boat carrying units, as the player orders it on a random-map game of the default world:
// the orders go through command records that the world's command step executes, and the
// world's own update moves the boat and the units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "objects/kvo_action_object.h"
#include "objects/kvo_static_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_map.h"

namespace {

constexpr int16_t SOLDIER = 74, BOAT = 13;
constexpr int32_t GRASS = 0, WATER = 1, SHORE = 2;

struct Landing {
  int32_t shore_x, shore_y;  // the shore tile between the two
  int32_t land_x, land_y;    // inland, on grass
  int32_t water_x, water_y;  // out on the water
};

class Transport_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(); }
  KVO_Map& map() { return *g->world.map; }
  int32_t terrain(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= map().width || y >= map().height) return -1;
    return map().get_terrain(x, y);
  }
  bool bare(int32_t x, int32_t y) {
    KVO_Tile* t = map().get_tile(x, y);
    return t && t->object_count == 0;
  }
  // A straight run across the shore: grass for `inland` tiles, one shore tile, then water
  // for `out` tiles.
  std::optional<Landing> find_landing(int32_t inland, int32_t out) {
    static constexpr int32_t DX[4] = {1, -1, 0, 0}, DY[4] = {0, 0, 1, -1};
    for (int32_t y = 0; y < map().height; ++y)
      for (int32_t x = 0; x < map().width; ++x) {
        if (terrain(x, y) != SHORE) continue;
        for (int d = 0; d < 4; ++d) {
          bool ok = true;
          for (int32_t k = 1; ok && k <= inland; ++k)
            ok = terrain(x - DX[d] * k, y - DY[d] * k) == GRASS && bare(x - DX[d] * k, y - DY[d] * k);
          for (int32_t k = 1; ok && k <= out; ++k) ok = terrain(x + DX[d] * k, y + DY[d] * k) == WATER;
          if (ok)
            return Landing{x, y, x - DX[d] * inland, y - DY[d] * inland, x + DX[d] * out, y + DY[d] * out};
        }
      }
    return std::nullopt;
  }
};

// A soldier standing inland, ordered onto a boat out on the water, meets it at the shore
// between them: the boat comes in, the soldier walks to the shore and goes aboard.
TEST_F(Transport_Game, ABoatPicksUpAUnitWaitingInlandAtTheShoreBetweenThem) {
  const std::optional<Landing> at = find_landing(4, 4);
  ASSERT_TRUE(at) << "the map has a shore with grass behind it and water before it";
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, float(at->land_x) + 0.5f, float(at->land_y) + 0.5f, 0));
  ASSERT_TRUE(cmd().send_place_object(BOAT, 1, float(at->water_x) + 0.5f, float(at->water_y) + 0.5f, 0));
  g->steps(2);
  KVO_Static_Object* soldier = newest(1, SOLDIER);
  KVO_Static_Object* boat = newest(1, BOAT);
  ASSERT_NE(soldier, nullptr);
  ASSERT_NE(boat, nullptr);
  ASSERT_EQ(boat->master->garrison_capacity > 0, true) << "the boat carries units";
  const float sx = float(at->shore_x) + 0.5f, sy = float(at->shore_y) + 0.5f;
  const float boat_from_shore = std::hypot(boat->x - sx, boat->y - sy);

  KVO_Static_Object* sel[] = {soldier};
  ASSERT_TRUE(cmd().send_order(sel, 1, boat, boat->x, boat->y));
  g->steps(1);
  // The two meet at the shore tile on the line between them, and the boat is sent there.
  auto* unit = dynamic_cast<KVO_Action_Object*>(soldier);
  KVO_Action* enter = unit && unit->get_actions() ? unit->get_actions()->get_current_action() : nullptr;
  ASSERT_NE(enter, nullptr);
  ASSERT_EQ(enter->get_type(), ACTION_ENTER);
  EXPECT_EQ(enter->get_target_x(), sx);
  EXPECT_EQ(enter->get_target_y(), sy);
  EXPECT_EQ(boat->get_action_target_x(), sx);
  EXPECT_EQ(boat->get_action_target_y(), sy);
  float nearest_boat = boat_from_shore, nearest_soldier = 1e9f;
  for (int i = 0; i < 600 && soldier->container != boat; ++i) {
    g->steps(1);
    nearest_boat = std::min(nearest_boat, std::hypot(boat->x - sx, boat->y - sy));
    if (!soldier->container) nearest_soldier = std::min(nearest_soldier, std::hypot(soldier->x - sx, soldier->y - sy));
  }
  ASSERT_EQ(soldier->container, boat) << "the soldier went aboard";
  EXPECT_LT(nearest_boat, boat_from_shore - 1.5f) << "the boat came in to the shore";
  EXPECT_LT(nearest_soldier, 1.5f) << "the soldier walked down to the shore tile between them";
  EXPECT_EQ(boat->get_contained_count(), 1);
}

}  // namespace
