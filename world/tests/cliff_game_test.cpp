// Cliffs drawn on a game's map, as map generation draws them: each new piece clears what lies
// where it stands, as the ground under any new object is cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_map.h"

namespace {

// Lets two soldiers fall on one strip of bare grass, draws a short cliff line over the first and
// checks which remains are still on the map. The fixture starts the game; open_cells picks the
// strip, remains_at makes each corpse by stepping the game, and on_map looks objects up by id.
// Cliff cells are three tiles wide, so cell c covers tiles 3c to 3c + 2.
constexpr int16_t SOLDIER = 74, SOLDIER_CORPSE = 279;

class Cliff_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, so no game is made and the test body does not run.
    if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    g->steps(5);
  }
  // Relies on the game's map being a VORSK_Map, so call it only after new_game.
  VORSK_Map& map() { return *dynamic_cast<VORSK_Map*>(g->world.map.get()); }
  bool bare_grass(int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = y0; y < y0 + h; ++y)
      for (int32_t x = x0; x < x0 + w; ++x) {
        KVO_Tile* t = map().get_tile(x, y);
        if (!t || t->terrain != 0 || t->object_count != 0) return false;
      }
    return true;
  }
  // Two neighbouring cells of bare grass with room beside them.
  std::optional<std::pair<int32_t, int32_t>> open_cells() {
    // The strip is four cells long and one high: cell (1, 1) means tiles 3..14 by 3..5. Starting
    // at 1 leaves three tiles free at the low edges, and the limits leave at least two beyond the
    // strip at the high ones.
    for (int32_t cy = 1; 3 * cy + 3 < map().height - 1; ++cy)
      for (int32_t cx = 1; 3 * cx + 12 < map().width - 1; ++cx)
        if (bare_grass(3 * cx, 3 * cy, 12, 3)) return std::make_pair(cx, cy);
    return std::nullopt;
  }
  // A soldier placed at the point and fallen there: its remains.
  KVO_Static_Object* remains_at(float x, float y) {
    // The soldier comes from a command, so the game has to step before he can be found in player
    // 1's list.
    EXPECT_TRUE(g->world.command->send_place_object(SOLDIER, 1, x, y, 0));
    g->steps(2);
    KVO_Static_Object* soldier = nullptr;
    for (KVO_Static_Object* o : g->world.get_player(1)->objects->listed())
      if (o->master && o->master->id == SOLDIER && std::hypot(o->x - x, o->y - y) < 0.5f) soldier = o;
    if (!soldier) return nullptr;
    soldier->clear_hit_points();
    // Steps one at a time and stops at the first sight of the corpse, before it has time to decay
    // further. The lists of all players are searched, so the corpse need not belong to player 1.
    for (int i = 0; i < 100; ++i) {
      g->steps(1);
      for (auto& p : g->world.players)
        if (p && p->objects)
          for (KVO_Static_Object* o : p->objects->listed())
            if (o->master && o->master->id == SOLDIER_CORPSE && std::hypot(o->x - x, o->y - y) < 0.5f) return o;
    }
    return nullptr;
  }
  // Takes an id, not a pointer, because the object may have been deleted since; one that is still
  // found counts only with a tile and a state not past decaying.
  bool on_map(int32_t id) {
    KVO_Static_Object* o = g->world.get_object(id);
    return o && o->tile && o->state <= KVO_Static_Object::STATE_DECAYING;
  }

  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

TEST_F(Cliff_Game, ANewPieceClearsTheRemainsWhereItStandsAndLeavesThoseBeyond) {
  const auto cell = open_cells();
  ASSERT_TRUE(cell) << "the map has open grass";
  const auto [cx, cy] = *cell;
  // With cx = 1 the two corpses lie at x = 4.5, the middle of the first cell, and x = 13.5, in the
  // fourth.
  KVO_Static_Object* under = remains_at(float(3 * cx) + 1.5f, float(3 * cy) + 1.5f);
  KVO_Static_Object* beyond = remains_at(float(3 * cx) + 10.5f, float(3 * cy) + 1.5f);
  ASSERT_NE(under, nullptr);
  ASSERT_NE(beyond, nullptr);
  // Copied before the cliff is drawn, since the object may be gone afterwards.
  const int32_t under_id = under->id, beyond_id = beyond->id;
  const float ux = under->x, uy = under->y, ur = under->master->x_radius;
  ASSERT_TRUE(on_map(under_id));
  // Runs from the middle tile of the first cell to the middle tile of the next, so it ends two
  // cells short of the far corpse.
  map().place_cliff_line(3 * cx + 1, 3 * cy + 1, 3 * cx + 4, 3 * cy + 1, 0, 0);
  std::array<int32_t, 4> sides;
  KVO_Static_Object* piece = map().find_cliff_object(cx, cy, sides);
  ASSERT_NE(piece, nullptr) << "a piece stands in the first cell";
  // These two show that the piece really overlaps the remains; without an overlap the clearing
  // checked below would prove nothing.
  ASSERT_LT(std::fabs(piece->x - ux), piece->master->x_radius + ur);
  ASSERT_LT(std::fabs(piece->y - uy), piece->master->y_radius + ur);
  g->steps(1);
  EXPECT_FALSE(on_map(under_id)) << "the remains under the piece are cleared";
  EXPECT_TRUE(on_map(beyond_id)) << "those three cells on stay";
}

}  // namespace
