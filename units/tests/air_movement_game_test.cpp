// Flying units on a random-map game of the default world, moved by command records that the
// world's command step executes: they meet only what flies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"

namespace {

constexpr int16_t SOLDIER = 74, HOUSE = 70;

class Air_Movement_Game : public game_test::Default_Game_Test {
 protected:
  // A flying copy of the soldier for every player, under a new prototype id.
  int16_t add_flyer() {
    int16_t id = 0;
    for (auto& p : g->world.players) {
      if (!p) continue;
      auto& table = p->masters;
      id = int16_t(table.size());
      table.emplace_back(table[size_t(SOLDIER)]->clone());
      KVO_Master_Static_Object* m = table.back().get();
      m->id = id;
      m->movement_layer = 1;
      m->obstruction_kind = 5;   // a circle
      m->obstruction_class = 2;  // the class the air index files
    }
    return id;
  }
  KVO_Static_Object* place(int16_t proto, float x, float y) {
    if (!cmd().send_place_object(proto, 1, x, y, 0)) return nullptr;
    g->steps(2);
    KVO_Static_Object* o = newest(1, proto);
    if (o && o->master->type_code == 80) o->add_construction_progress(10000);
    return o;
  }
};

// A flyer ordered five tiles on, past something standing midway on its line: over a house it
// flies straight (the ground's polygons and queries are not its own), round another flyer
// hovering there it turns aside (the air index's are).
TEST_F(Air_Movement_Game, AFlyerPassesOverBuildingsAndGoesRoundOtherFlyers) {
  struct Case {
    const char* what;
    bool building;
  };
  const Case cases[] = {{"a house midway", true}, {"a hovering flyer midway", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    const int16_t flyer_id = add_flyer();
    const KVO_Map& m = *g->world.map;
    const float x0 = std::clamp(float(m.width) / 2 - 2.5f, 2.5f, float(m.width) - 8.0f) + 0.0f;
    const float y0 = std::clamp(float(m.height) / 2, 3.5f, float(m.height) - 4.0f) + 0.5f;
    const float gx = x0 + 5.0f;
    KVO_Static_Object* obstacle = place(c.building ? HOUSE : flyer_id, x0 + 2.5f, y0);
    KVO_Static_Object* flyer = place(flyer_id, x0, y0);
    ASSERT_TRUE(obstacle && flyer);
    ASSERT_EQ(flyer->master->movement_layer, 1);
    KVO_Static_Object* sel[] = {flyer};
    ASSERT_TRUE(cmd().send_move(sel, 1, nullptr, gx, y0));
    float deviation = 0;
    bool arrived = false;
    for (int i = 0; i < 400 && !arrived; ++i) {
      g->steps(1);
      deviation = std::max(deviation, std::fabs(flyer->y - y0));
      arrived = std::hypot(flyer->x - gx, flyer->y - y0) < 0.5f;
    }
    EXPECT_TRUE(arrived) << "at " << flyer->x << ", " << flyer->y;
    if (c.building)
      EXPECT_LT(deviation, 0.25f) << "straight over the house";
    else
      EXPECT_GT(deviation, 0.3f) << "aside round the other flyer";
  }
}

}  // namespace
