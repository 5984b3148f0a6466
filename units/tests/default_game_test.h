// A two-player random-map game of the default world, started and stepped past its first
// moments, for the tests that give orders as the players give them: through command records
// that the world's command step executes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "objects/kvo_action_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "units/actions/kvo_action.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace game_test {

class Default_Game_Test : public ::testing::Test {
 protected:
  // computer: player 2 is a computer player, whose units the host may order; civilization:
  // player 1's.
  void start(bool computer = false, uint8_t civilization = 1) {
    if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    // A test may start several games: the last one goes first, taking its chat log with it.
    g.reset();
    the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    KVO_New_Game_Settings s = g->settings(2);
    if (computer) s.computer[2] = 1;
    s.civilization[1] = civilization;
    ASSERT_TRUE(g->world.new_game(s, 1));
    g->steps(5);
  }
  KVO_Command& cmd() { return *g->world.command; }
  KVO_Player& player(int n) { return *g->world.get_player(n); }
  KVO_Static_Object* object(int32_t id) { return g->world.get_object(id); }
  // The player's last-made object of a prototype.
  KVO_Static_Object* newest(int n, int16_t proto) {
    KVO_Static_Object* found = nullptr;
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->id == proto && (!found || o->id > found->id)) found = o;
    return found;
  }

  // The player's objects of a prototype that are not dying or gone.
  std::vector<KVO_Static_Object*> of(int n, int16_t proto) {
    std::vector<KVO_Static_Object*> v;
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->id == proto && o->state <= KVO_Static_Object::STATE_ALIVE) v.push_back(o);
    return v;
  }

  // Whether the 9 x 9 patch round the tile is plain grass with nothing on it.
  bool empty_grass_patch(int32_t x, int32_t y) {
    KVO_Map& m = *g->world.map;
    for (int32_t ty = y - 4; ty <= y + 4; ++ty)
      for (int32_t tx = x - 4; tx <= x + 4; ++tx) {
        const KVO_Tile* t = m.get_tile(tx, ty);
        if (!t || t->terrain != 0 || t->object_count != 0) return false;
      }
    return true;
  }

  // The unit's current action, null when it has none.
  static KVO_Action* top(KVO_Static_Object* o) {
    auto* a = dynamic_cast<KVO_Action_Object*>(o);
    return a && a->get_actions() ? a->get_actions()->get_current_action() : nullptr;
  }
  static int32_t top_type(KVO_Static_Object* o) {
    KVO_Action* a = top(o);
    return a ? a->get_type() : -1;
  }
  // Steps the game until the test holds; false when it still does not after the limit.
  bool until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      g->steps(1);
    }
    return done();
  }

  KVO_Map& map() { return *g->world.map; }
  // The centre of 11 x 11 tiles of bare grass (terrain 0) with nothing on them, away from the
  // map's edge: room for a test to paint its own ground.
  std::optional<std::pair<int32_t, int32_t>> find_meadow() {
    for (int32_t y = 8; y + 8 < map().height; ++y)
      for (int32_t x = 8; x + 8 < map().width; ++x) {
        bool all = true;
        for (int32_t dy = -5; all && dy <= 5; ++dy)
          for (int32_t dx = -5; all && dx <= 5; ++dx) {
            KVO_Tile* t = map().get_tile(x + dx, y + dy);
            all = map().get_terrain(x + dx, y + dy) == 0 && t && t->object_count == 0;
          }
        if (all) return std::pair{x, y};
      }
    return std::nullopt;
  }
  void paint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t terrain) {
    KVO_Terrain_Rect_Request r;
    r.world = &g->world;
    r.x0 = int16_t(x0), r.y0 = int16_t(y0), r.x1 = int16_t(x1), r.y1 = int16_t(y1);
    r.terrain = terrain, r.set_flag = 1;
    map().set_terrain_rect(r);
  }

  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

}  // namespace game_test
