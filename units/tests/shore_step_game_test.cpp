// A land unit sent by a move command to the far side of a channel of deep water that cuts the
// map in two, in a default-world game: no path crosses, and the unit's way runs straight at
// the water. It stays on the ground it may walk, sliding along the shore where its way runs
// slanting at it, and never stands in the water, where no later path could lead it off.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "units/tests/default_game_test.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"

namespace {

constexpr int16_t SOLDIER = 74;
constexpr int32_t WATER = 1, GRASS = 0;

class Shore_Step_Game : public game_test::Default_Game_Test {
 protected:
  bool in_water(const KVO_Static_Object* o) {
    return map().get_terrain(int32_t(std::floor(o->x)), int32_t(std::floor(o->y))) == WATER;
  }
};

TEST_F(Shore_Step_Game, ALandUnitSentAcrossDeepWaterStaysAshore) {
  struct Case {
    const char* what;
    float from_dx, from_dy, to_dx, to_dy;   // from the meadow's centre
    bool slides;                            // runs on along the shore
  };
  // The water fills the columns 1 to 3 east of the centre, from the map's top to its bottom.
  const Case cases[] = {
      {"straight across", -2.5f, 0.5f, 4.5f, 0.5f, false},
      {"slanting across", -1.5f, -3.5f, 4.5f, 2.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    if (IsSkipped()) return;
    const auto meadow = find_meadow();
    ASSERT_TRUE(meadow) << "the map has an open meadow";
    const auto [lx, ly] = *meadow;
    paint(lx + 1, 0, lx + 3, map().height - 1, WATER);
    ASSERT_EQ(map().get_terrain(lx + 1, ly), WATER);
    ASSERT_EQ(map().get_terrain(lx, ly), GRASS);

    KVO_Static_Object* unit =
        player(1).make_object(SOLDIER, float(lx) + c.from_dx, float(ly) + c.from_dy, 0, 1);
    ASSERT_NE(unit, nullptr);
    g->steps(1);
    const float start_y = unit->y;
    KVO_Static_Object* sel[] = {unit};
    ASSERT_TRUE(cmd().send_move(sel, 1, nullptr, float(lx) + c.to_dx, float(ly) + c.to_dy));
    bool wet = false;
    for (int i = 0; i < 120 && !wet; ++i) {
      g->steps(1);
      wet = in_water(unit);
    }
    EXPECT_FALSE(wet) << "at " << unit->x << ", " << unit->y;
    EXPECT_GT(unit->x, float(lx) + 0.5f) << "it walks up to the water";
    EXPECT_LT(unit->x, float(lx + 1)) << "and stays on the near shore";
    if (c.slides) {
      EXPECT_GT(unit->y - start_y, 1.0f) << "it runs on along the shore";
    }
  }
}

}  // namespace
