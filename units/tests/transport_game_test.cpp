// A boat carrying units, as the player orders it on a random-map game of the default world:
// the orders go through command records that the world's command step executes, and the
// world's own update moves the boat and the units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_master_static_object.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t SOLDIER = 74, BOAT = 13;
constexpr int32_t GRASS = 0, WATER = 1, SHORE = 2;

struct Landing {
  int32_t shore_x, shore_y;  // the shore tile between the two
  int32_t land_x, land_y;    // inland, on grass
  int32_t water_x, water_y;  // out on the water
};

class Transport_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    g->steps(5);
  }
  KVO_Command& cmd() { return *g->world.command; }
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
  KVO_Static_Object* newest(int n, int16_t proto) {
    KVO_Static_Object* found = nullptr;
    for (KVO_Static_Object* o : g->world.get_player(n)->objects->listed())
      if (o->master && o->master->id == proto && (!found || o->id > found->id)) found = o;
    return found;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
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
