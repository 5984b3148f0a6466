// A boat carrying units, as the player orders it on a random-map game of the default world:
// the orders go through command records that the world's command step executes, and the
// world's own update moves the boat and the units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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
  void unloads_both(const std::function<bool(KVO_Static_Object* boat, float x, float y)>& order);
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

// Two soldiers go aboard a boat at the shore; an unload order for the boat then sets both
// down on land beside it and leaves the boat empty. `order` sends the unload order.
void Transport_Game::unloads_both(const std::function<bool(KVO_Static_Object* boat, float x, float y)>& order) {
  const std::optional<Landing> at = find_landing(4, 4);
  ASSERT_TRUE(at) << "the map has a shore with grass behind it and water before it";
  const float land_x = float(at->land_x) + 0.5f, land_y = float(at->land_y) + 0.5f;
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, land_x, land_y, 0));
  ASSERT_TRUE(cmd().send_place_object(SOLDIER, 1, land_x, land_y, 0));
  ASSERT_TRUE(cmd().send_place_object(BOAT, 1, float(at->water_x) + 0.5f, float(at->water_y) + 0.5f, 0));
  g->steps(2);
  KVO_Static_Object* boat = newest(1, BOAT);
  ASSERT_NE(boat, nullptr);
  std::vector<KVO_Static_Object*> soldiers;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && o->master->id == SOLDIER && std::hypot(o->x - land_x, o->y - land_y) < 3) soldiers.push_back(o);
  ASSERT_EQ(soldiers.size(), 2u);
  ASSERT_TRUE(cmd().send_order(soldiers.data(), 2, boat, boat->x, boat->y));
  for (int i = 0; i < 900 && boat->get_contained_count() < 2; ++i) g->steps(1);
  ASSERT_EQ(boat->get_contained_count(), 2) << "both soldiers went aboard";

  ASSERT_TRUE(order(boat, land_x, land_y));
  for (int i = 0; i < 300 && boat->get_contained_count() > 0; ++i) g->steps(1);
  EXPECT_EQ(boat->get_contained_count(), 0) << "the boat set its units down";
  for (KVO_Static_Object* s : soldiers) {
    EXPECT_EQ(s->container, nullptr);
    EXPECT_NE(s->tile, nullptr) << "back on the map";
    const int32_t under = terrain(int32_t(s->x), int32_t(s->y));
    EXPECT_TRUE(under >= 0 && under != WATER) << "a soldier stands on land, terrain " << under;
    EXPECT_LT(std::hypot(s->x - boat->x, s->y - boat->y), 4.0f) << "beside the boat";
  }
}

// The Unload button's record: the boat, no point, every unit.
TEST_F(Transport_Game, TheUnloadButtonSetsTheBoatsUnitsDownOnTheLandBesideIt) {
  unloads_both([this](KVO_Static_Object* boat, float, float) {
    KVO_Static_Object* holders[] = {boat};
    auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
    return game_cmd && game_cmd->send_ungarrison(holders, 1, -1.0f, -1.0f, 0, -1);
  });
}

// The unit-AI order to unload at a point (714), as the computer players send it, to a point
// inland of the boat: the boat goes as near as it can and sets the units down on that land.
TEST_F(Transport_Game, AnOrderToUnloadInlandSetsTheBoatsUnitsDownOnTheLandBesideIt) {
  unloads_both([this](KVO_Static_Object* boat, float x, float y) {
    const bool sent = player(1).send_unit_ai_orders(1, boat->id, 714, -1, -1, x, y, boat->z, 0, 0, 0, 100);
    // Sent as the world sends the orders of a player's update, after it.
    g->world.command->flush_unit_ai_orders();
    return sent;
  });
}

}  // namespace
