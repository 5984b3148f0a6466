// Terrain decals laid by units walking in a game: a modder's terrain-restriction table names
// the sprites a unit leaves where it steps off a terrain, where it steps onto one and as it
// walks on one; the world's tile sprite list holds them, so the view draws them with the
// tiles. The order goes through a command record and the world's update moves the unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "comm/kvo_command.h"
#include "media/kvo_tile_sprite_list.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"

namespace {

constexpr int16_t WORKER_A = 83, WORKER_B = 293;
// Sprites of the world's table that no tile shows otherwise (unit pictures).
constexpr int32_t ENTER_STRIP = 5, LEAVE_STRIP = 6, ENTER_OTHER = 7, LEAVE_OTHER = 8, WALK_OTHER = 3;

class Terrain_Decals_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(); }

  // The world's own restriction table written back as its text source, with the decal
  // columns of one restriction filled: the strip terrain has its entering and leaving
  // sprites, every other terrain its own and a walking sprite at one decal per tile.
  std::string modded_restrictions(int32_t restriction, int32_t strip_terrain) {
    KVO_Game_World& w = g->world;
    std::string text = std::to_string(w.restriction_count) + " " + std::to_string(w.terrain_count) + "\n";
    for (int32_t r = 0; r < w.restriction_count; ++r) {
      const auto& factors = w.restriction_factors[size_t(r)];
      const int32_t n = factors.empty() ? 0 : w.terrain_count;
      text += std::to_string(r) + " " + std::to_string(n) + "\n";
      for (int32_t t = 0; t < n; ++t) {
        // Columns: terrain, factor, entering, leaving, walking sprite, walking-decal scale.
        int32_t enter = 0, leave = 0, walk = 0;
        float scale = 0;
        if (r == restriction) {
          enter = t == strip_terrain ? ENTER_STRIP : ENTER_OTHER;
          leave = t == strip_terrain ? LEAVE_STRIP : LEAVE_OTHER;
          if (t != strip_terrain) walk = WALK_OTHER, scale = 1.0f;
        }
        text += "  " + std::to_string(t) + " " + std::to_string(factors[size_t(t)]) + " " + std::to_string(enter) +
                " " + std::to_string(leave) + " " + std::to_string(walk) + " " + std::to_string(scale) + "\n";
      }
    }
    return text;
  }
};

// A worker walks six tiles east across a two-column strip of another terrain: stepping on
// it lays the strip's entering sprite on the strip and the ground's leaving sprite behind
// it, stepping off lays the ground's entering sprite and the strip's leaving sprite on the
// strip, and on the ground it leaves a walking decal for each tile it crosses, none on the
// strip, whose terrain names no walking sprite.
TEST_F(Terrain_Decals_Game, AWalkingUnitLaysTheDecalsOfTheTerrainsItCrosses) {
  KVO_Game_World& w = g->world;
  KVO_Map& map = *w.map;
  std::vector<KVO_Static_Object*> workers = of(1, WORKER_A);
  for (KVO_Static_Object* o : of(1, WORKER_B)) workers.push_back(o);
  ASSERT_FALSE(workers.empty());
  KVO_Static_Object* walker = workers[0];
  for (int32_t s : {ENTER_STRIP, LEAVE_STRIP, ENTER_OTHER, LEAVE_OTHER, WALK_OTHER})
    ASSERT_NE(w.sprite(int16_t(s)), nullptr) << "sprite " << s;
  const int32_t row = int32_t(walker->y);
  const int32_t start_col = int32_t(walker->x);
  const int32_t step_x = start_col + 8 < map.width ? 1 : -1;
  const int32_t strip0 = start_col + 2 * step_x, strip1 = start_col + 3 * step_x;
  const int32_t restriction = walker->master->terrain_restriction;
  const uint8_t ground = map.get_tile(start_col, row)->terrain;
  // Another terrain the worker may walk on.
  int32_t strip_terrain = -1;
  const std::vector<float> factors = w.restriction_factors[size_t(restriction)];
  for (int32_t t = 0; t < int32_t(factors.size()) && strip_terrain < 0; ++t)
    if (t != ground && factors[size_t(t)] > 0.5f) strip_terrain = t;
  ASSERT_GE(strip_terrain, 0);

  const std::string file = dir.str() + "/decals_tres.txt";
  std::ofstream(file) << modded_restrictions(restriction, strip_terrain);
  ASSERT_EQ(w.load_terrain_restrictions_text(file.c_str()), 1);

  // One ground round the way and a strip across it, tall enough that any way round the
  // worker takes still crosses it; tiles it may not walk on stay as they are.
  for (int32_t y = std::max(0, row - 8); y <= std::min(map.height - 1, row + 8); ++y)
    for (int32_t x = std::max(0, start_col - 9); x <= std::min(map.width - 1, start_col + 9); ++x) {
      KVO_Tile* t = map.get_tile(x, y);
      if (t->terrain < factors.size() && factors[t->terrain] > 0.5f)
        t->terrain = uint8_t(x == strip0 || x == strip1 ? strip_terrain : ground);
    }
  const auto on_strip = [&](float x) { return int32_t(x) == strip0 || int32_t(x) == strip1; };

  const float tx = float(start_col + 6 * step_x) + 0.5f, ty = walker->y;
  KVO_Static_Object* sel[] = {walker};
  ASSERT_TRUE(cmd().send_order(sel, 1, nullptr, tx, ty));
  // Every decal seen during the walk, by sprite and place.
  std::set<std::tuple<int32_t, float, float>> seen;
  const auto collect = [&] {
    for (int32_t y = std::max(0, row - 10); y <= std::min(map.height - 1, row + 10); ++y)
      for (int32_t x = std::max(0, start_col - 10); x <= std::min(map.width - 1, start_col + 10); ++x)
        for (KVO_Tile_Sprite* s = map.get_tile(x, y)->sprite_chain; s; s = s->tile_next)
          for (int32_t n : {ENTER_STRIP, LEAVE_STRIP, ENTER_OTHER, LEAVE_OTHER, WALK_OTHER})
            if (s->sprite == w.sprite(int16_t(n))) seen.insert({n, s->x, s->y});
  };
  int32_t crossings = 0;
  int32_t last_x = int32_t(walker->x), last_y = int32_t(walker->y);
  bool was_on_strip = on_strip(walker->x);
  int32_t strip_changes = 0;
  for (int i = 0; i < 400 && std::hypot(walker->x - tx, walker->y - ty) > 0.5f; ++i) {
    g->steps(1);
    collect();
    if ((int32_t(walker->x) != last_x || int32_t(walker->y) != last_y) && !on_strip(walker->x) && !was_on_strip)
      ++crossings;
    if (on_strip(walker->x) != was_on_strip) ++strip_changes;
    last_x = int32_t(walker->x), last_y = int32_t(walker->y);
    was_on_strip = on_strip(walker->x);
  }
  ASSERT_LT(std::hypot(walker->x - tx, walker->y - ty), 1.0f) << "the worker arrived";
  ASSERT_GE(strip_changes, 2) << "it crossed the strip";

  std::map<int32_t, int32_t> count;
  for (const auto& [n, x, y] : seen) {
    ++count[n];
    switch (n) {
      case ENTER_STRIP: case LEAVE_STRIP:
        EXPECT_TRUE(on_strip(x)) << "sprite " << n << " at " << x << ", " << y;
        break;
      default:
        EXPECT_FALSE(on_strip(x)) << "sprite " << n << " at " << x << ", " << y;
    }
  }
  EXPECT_GE(count[ENTER_STRIP], 1) << "stepping on the strip";
  EXPECT_GE(count[LEAVE_OTHER], 1) << "stepping off the ground";
  EXPECT_GE(count[ENTER_OTHER], 1) << "stepping back on the ground";
  EXPECT_GE(count[LEAVE_STRIP], 1) << "stepping off the strip";
  EXPECT_EQ(count[ENTER_STRIP], count[LEAVE_OTHER]) << "each step onto the strip lays both";
  EXPECT_EQ(count[ENTER_OTHER], count[LEAVE_STRIP]) << "each step off it lays both";
  EXPECT_EQ(count[WALK_OTHER], crossings) << "one walking decal per tile crossed on the ground";
  EXPECT_GE(crossings, 3);
}

}  // namespace
