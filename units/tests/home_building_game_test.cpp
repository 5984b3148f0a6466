// A worker's build order for a command centre, through the command step of a default-world
// game: a command centre the player is not offered is refused while the player has one, and
// costs nothing then; offered, or with none left standing, it is placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {

constexpr int16_t HOME = 109;

class Home_Building_Game : public game_test::Default_Game_Test {};

TEST_F(Home_Building_Game, ACommandCentreNotOfferedIsRefusedWhileThePlayerHasOne) {
  struct Case {
    const char* what;
    uint8_t offered;
    bool lose_the_first;
    bool placed;
  };
  const Case cases[] = {
      {"offered, one standing", 1, false, true},
      {"not offered, one standing", 0, false, false},
      {"not offered, none standing", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    if (IsSkipped()) return;
    auto* me = dynamic_cast<VORSK_Player*>(&player(1));
    ASSERT_NE(me, nullptr);
    std::vector<KVO_Static_Object*> homes = of(1, HOME);
    ASSERT_EQ(homes.size(), 1u);
    std::vector<KVO_Static_Object*> workers = of(1, 83);
    for (KVO_Static_Object* o : of(1, 293)) workers.push_back(o);
    ASSERT_FALSE(workers.empty());
    KVO_Master_Static_Object* home_master = me->get_master(HOME);
    ASSERT_NE(home_master, nullptr);
    home_master->available = c.offered;
    // Enough of everything, so that only the rule can refuse.
    for (int r = 0; r < 4; ++r) me->set_attribute(r, 5000);
    const float hx = homes[0]->x, hy = homes[0]->y;
    if (c.lose_the_first) {
      homes[0]->clear_hit_points();
      for (int i = 0; i < 200 && me->object_counts[HOME] > 0; ++i) g->steps(1);
      ASSERT_EQ(me->object_counts[HOME], 0);
    }
    // The nearest free site round the first, where the player has explored.
    float sx = 0, sy = 0;
    bool free = false;
    for (int r = 4; r < 16 && !free; ++r)
      for (int dy = -r; dy <= r && !free; ++dy)
        for (int dx = -r; dx <= r && !free; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          Placement_Query q;
          q.player = me, q.x = std::trunc(hx) + float(dx) + 0.5f, q.y = std::trunc(hy) + float(dy) + 0.5f;
          q.must_be_explored = 1, q.check_elevation = 1, q.use_clearance = 1, q.check_flat_objects = 1,
          q.check_objects = 1;
          if (home_master->check_placement(q) == PLACE_FREE) free = true, sx = q.x, sy = q.y;
        }
    ASSERT_TRUE(free);
    const float carbon = me->attribute(1), ore = me->attribute(2);
    const int32_t builder[] = {workers[0]->id};
    auto* game_cmd = dynamic_cast<VORSK_Command*>(&cmd());
    ASSERT_NE(game_cmd, nullptr);
    ASSERT_TRUE(game_cmd->send_build_ids(1, builder, 1, HOME, sx, sy, 0));
    g->steps(3);
    bool at_site = false;
    for (KVO_Static_Object* o : of(1, HOME)) at_site |= std::fabs(o->x - sx) < 0.01f && std::fabs(o->y - sy) < 0.01f;
    EXPECT_EQ(at_site, c.placed);
    if (!c.placed) {
      EXPECT_FLOAT_EQ(me->attribute(1), carbon) << "nothing paid";
      EXPECT_FLOAT_EQ(me->attribute(2), ore) << "nothing paid";
    }
  }
}

}  // namespace
