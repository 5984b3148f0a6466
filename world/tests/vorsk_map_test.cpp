// The game's map: water off slopes and its shore, cliffs on 3 x 3 cells, deleting objects
// by type code, map types and the seed of random map generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>

#include "app/core/random.h"
#include "app/core/program_info.h"
#include "app/core/resource_file.h"
#include "app/core/string_resources.h"
#include "app/vorsk_game.h"
#include "media/kvo_sprite.h"
#include "scenario/random_map/kvo_random_map.h"
#include "testing/map_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

using testing_support::Map_World;

namespace {

// ---- water and shore ------------------------------------------------------------------------

TEST(Water, PaintedNextToAHillLeavesTheSlopeDry) {
  Map_World w(24, 24);
  VORSK_Map& m = *w.map;
  m.paint_elevation_line(12, 12, 12, 12, 1, 3);
  m.paint_terrain_line(4, 12, 20, 12, 9, 1);
  int32_t water = 0, beside_slope = 0;
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const bool wet = VORSK_Map::is_water(m.get_tile(x, y)->terrain);
      water += wet;
      if (!m.neighbours_flat(x, y)) {
        ++beside_slope;
        EXPECT_FALSE(wet) << "water beside the slope at " << x << "," << y;
      }
    }
  EXPECT_GT(water, 40);
  EXPECT_GT(beside_slope, 10);
  // Raising ground under water dries it.
  m.paint_elevation_line(6, 12, 6, 12, 1, 2);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x)
      if (VORSK_Map::is_water(m.get_tile(x, y)->terrain)) {
        EXPECT_TRUE(m.neighbours_flat(x, y)) << x << "," << y;
      }
}

TEST(Water, ShorePass) {
  // The middle tile (2, 2) of a 5 x 5 map, water at (1, 2) or not, and one more neighbour
  // east of it (scanned after the middle, so the rule reads it as it was).
  struct Case {
    uint8_t middle;
    bool water;
    uint8_t east;
    uint8_t becomes;
  } cases[] = {
      {2, false, 0, 6},    // a shore with no water near becomes the pass's terrain
      {2, true, 0, 2},     // a shore by the water stays
      {2, true, 33, 37},   // by water and rock: the wet rocky shore
      {35, true, 0, 37},
      {47, true, 0, 37},
      {47, false, 0, 47},
      {0, true, 0, 2},     // other ground by the water becomes shore
      {5, false, 0, 5},
      {4, true, 0, 4},     // water stays water
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.middle) << (c.water ? " by water" : "") << ", east " << int(c.east));
    Map_World w(5, 5);
    w.map->get_tile(2, 2)->terrain = c.middle;
    w.map->get_tile(3, 2)->terrain = c.east;
    if (c.water) w.map->get_tile(1, 2)->terrain = 1;
    w.map->shore_pass(0, 0, 4, 4, 6);
    EXPECT_EQ(w.map->get_tile(2, 2)->terrain, c.becomes);
  }
}

TEST(Water, LakeGetsAShoreAndFillsItsNotches) {
  Map_World w(20, 20);
  VORSK_Map& m = *w.map;
  m.paint_terrain_line(5, 10, 14, 10, 3, 1);
  m.paint_terrain_line(5, 12, 14, 12, 1, 1);   // one dry row between: a notch the smoothing fills
  for (int32_t x = 6; x <= 13; ++x) EXPECT_TRUE(VORSK_Map::is_water(m.get_tile(x, 11)->terrain)) << x;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      const int32_t t = m.get_tile(x, y)->terrain;
      bool near = false;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (KVO_Tile* n = m.get_tile(x + dx, y + dy)) near |= VORSK_Map::is_water(n->terrain);
      if (!VORSK_Map::is_water(t)) {
        EXPECT_EQ(t, near ? 2 : 0) << x << "," << y;
      }
    }
}

// ---- objects by type code ----------------------------------------------------------------------

TEST(Map_Objects, DeleteObjectsOfTypeInARectangle) {
  Map_World w(10, 10);
  w.make(w.player, Map_World::HOUSE, 1.5f, 1.5f);
  w.make(w.player, Map_World::HOUSE, 6.5f, 6.5f);
  w.make(w.gaia, Map_World::ROCK, 1.5f, 2.5f);
  w.map->delete_objects_of_type_in_rect(-5, -5, 4, 4, 80);
  EXPECT_EQ(w.count(Map_World::HOUSE, 1, 1), 0);
  EXPECT_EQ(w.count(Map_World::HOUSE, 6, 6), 1) << "outside the rectangle";
  EXPECT_EQ(w.count(Map_World::ROCK), 1) << "of another type code";
  EXPECT_EQ(w.map->get_tile(1, 1)->object_count, 0);
}

// ---- cliffs -------------------------------------------------------------------------------------

std::array<int32_t, 4> sides_of(VORSK_Map& m, int32_t cx, int32_t cy) {
  std::array<int32_t, 4> s;
  EXPECT_NE(m.find_cliff_object(cx, cy, s), nullptr) << "a piece in cell " << cx << "," << cy;
  return s;
}

TEST(Cliffs, DraggedStrokeJoinsTheMiddleCellTowardMinusXAndPlusY) {
  Map_World w(15, 15);
  VORSK_Map& m = *w.map;
  EXPECT_TRUE(m.place_cliff(7, 7, 1, 0));     // cell (2, 2): the stroke starts
  EXPECT_FALSE(m.place_cliff(8, 6, 1, 0)) << "the same cell";
  EXPECT_TRUE(m.place_cliff(10, 7, 1, 0));    // cell (3, 2)
  EXPECT_TRUE(m.place_cliff(10, 10, 1, 0));   // cell (3, 3)
  const auto first = sides_of(m, 2, 2), middle = sides_of(m, 3, 2), last = sides_of(m, 3, 3);
  EXPECT_NE(first[0], 0);
  EXPECT_EQ(first[1] | first[2] | first[3], 0);
  EXPECT_EQ(middle[0], 0);
  EXPECT_NE(middle[1], 0) << "toward +y";
  EXPECT_NE(middle[2], 0) << "toward -x";
  EXPECT_EQ(middle[3], 0);
  EXPECT_EQ(middle[2], first[0]) << "joined sides share their value";
  EXPECT_EQ(last[3], middle[1]);
  EXPECT_EQ(w.count(VORSK_Map::FIRST_CLIFF) + w.count(265) + w.count(266) + w.count(267) + w.count(268) +
                w.count(269) + w.count(270) + w.count(271) + w.count(272) + w.count(273),
            3)
      << "one piece per cell";
  for (const KVO_Static_Object* o : w.live) EXPECT_EQ(o->owner, w.gaia);
  // A diagonal move keeps the row: from (3, 3) to the tile of cell (4, 4) goes to (4, 3).
  EXPECT_TRUE(m.place_cliff(13, 13, 1, 0));
  sides_of(m, 4, 3);
  std::array<int32_t, 4> s;
  EXPECT_EQ(m.find_cliff_object(4, 4, s), nullptr);
  // Removing the middle cell cuts its neighbours' sides toward it.
  m.remove_cliff(3, 2);
  EXPECT_EQ(m.find_cliff_object(3, 2, s), nullptr);
  EXPECT_EQ(m.find_cliff_object(2, 2, s), nullptr) << "a piece with no side left is not drawable";
  EXPECT_EQ(sides_of(m, 3, 3)[0], sides_of(m, 4, 3)[2]) << "the rest of the stroke stays joined";
  EXPECT_EQ(sides_of(m, 3, 3)[3], 0);
  // A line that starts in another cell starts a new stroke: nothing joins across the gap.
  const size_t pieces = w.live.size();
  m.place_cliff_line(1, 1, 1, 1, 1, 0);
  EXPECT_EQ(m.last_cell_x, 0);
  EXPECT_EQ(m.last_cell_y, 0);
  EXPECT_EQ(w.live.size(), pieces);
  m.place_cliff_line(1, 1, 4, 1, 1, 0);
  EXPECT_EQ(sides_of(m, 0, 0)[0], sides_of(m, 1, 0)[2]);
}

TEST(Cliffs, RequestsOffTheGridDoNothing) {
  Map_World w(10, 10);
  EXPECT_FALSE(w.map->place_cliff(9, 1, 1, 0)) << "cell (3, 0) reaches past the edge";
  EXPECT_FALSE(w.map->place_cliff(-1, 1, 1, 0));
  EXPECT_TRUE(w.live.empty());
}

TEST(Cliffs, SecondPieceWhenTwiceTheDrawReachesTheTop) {
  Map_World w(12, 12);
  bool saw_first = false, saw_second = false;
  for (uint32_t seed = 1; seed <= 24 * 7919; seed += 7919) {
    skarn_srand(seed);
    const int r = skarn_rand();
    skarn_srand(seed);
    KVO_Static_Object* o = w.map->place_cliff_piece(1, 1, {1, 0, 1, 0});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->reserved, 2 * r >= 32767 ? 5 : 4) << "draw " << r;
    (2 * r >= 32767 ? saw_second : saw_first) = true;
    EXPECT_FLOAT_EQ(o->x, 4.5f);
    EXPECT_FLOAT_EQ(o->y, 4.5f);
    std::array<int32_t, 4> s;
    EXPECT_EQ(w.map->find_cliff_object(1, 1, s), o);
    EXPECT_EQ(s, (std::array<int32_t, 4>{1, 0, 1, 0})) << "either piece reads back its sides";
    w.map->remove_cliff(1, 1);
  }
  EXPECT_TRUE(saw_first && saw_second);
  EXPECT_EQ(w.map->place_cliff_piece(1, 1, {1, 1, 1, 1}), nullptr) << "no rule, no piece";
}

// ---- map types and generation ---------------------------------------------------------------------

TEST(Map_Types, ScriptAndResourceOfEachType) {
  struct Case {
    int32_t type;
    const char* file;
    int32_t resource;
  } cases[] = {{9, "Desert.rms", 54201},     {15, "SpaceMass.rms", 54214}, {27, "TeamSpaceSatellites.rms", 54228},
               {28, "Mine.rms", -1},         {34, "Mine.rms", -1},         {35, "Motherlode.rms", 54225},
               {49, "Quenmire.rms", 55012},  {8, "Mine.rms", -1},          {50, "Mine.rms", -1}};
  for (const Case& c : cases) {
    const VORSK_Map_Script s = vorsk_map_script_for_type(c.type, "Mine");
    EXPECT_EQ(s.file, c.file) << c.type;
    EXPECT_EQ(s.resource, c.resource) << c.type;
  }
}

class Generation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default data's words, prelude and scripts, as a game finds them.
    load_string_library(SKARN_GAME_DIR "/language");
    open_resource_file("gamedata.drs", "qmvh", SKARN_GAME_DIR "/data/", false);
    std::snprintf(info.folders[program_info::RANDOM_FOLDER], sizeof info.folders[0], "%s", SKARN_GAME_DIR "/random/");
    game = std::make_unique<VORSK_Game>(&info, 0);
    w.world.game_object = game.get();
  }
  void TearDown() override { w.world.game_object = nullptr; }
  std::string generate(int32_t seed, int32_t size = 64) {
    game->random_map_seed = seed;
    EXPECT_EQ(w.map->generate_random_map(size, size, "land", 0, 0), 1);
    return testing_support::map_dump(*w.map);
  }
  program_info info;
  std::unique_ptr<VORSK_Game> game;
  Map_World w{8, 8};
};

TEST_F(Generation, EveryMapTakesTheSeedOfTheGame) {
  const std::string a = generate(77);
  EXPECT_EQ(game->last_random_map_seed, 77);
  EXPECT_EQ(w.world.world_state, KVO_Game_World::STATE_IDLE) << "the world's state comes back";
  EXPECT_EQ(generate(77), a) << "one seed, one map";
  EXPECT_NE(generate(78), a) << "another seed, another map";
  // The engine's own generation takes the same seed and leaves the world's state too.
  w.world.world_state = KVO_Game_World::STATE_RUNNING;
  game->random_map_seed = 91;
  EXPECT_EQ(w.map->KVO_Map::generate_random_map(30, -1, "land", 0, 0), 1);
  EXPECT_EQ(game->last_random_map_seed, 91);
  EXPECT_EQ(w.map->height, 64) << "a negative size keeps the current one";
  EXPECT_EQ(w.world.world_state, KVO_Game_World::STATE_RUNNING);
  // Without a setting the seed is the next draw of the shared sequence.
  skarn_srand(5);
  const int expected = skarn_rand();
  skarn_srand(5);
  generate(-1);
  EXPECT_EQ(game->last_random_map_seed, expected);
}

TEST_F(Generation, MapTypesChooseTheScript) {
  struct Case {
    int32_t type;
    const char* file;
    int32_t resource;
  } cases[] = {{28, "land.rms", -1}, {34, "land.rms", -1}, {12, "Forest.rms", 54204}};
  for (const Case& c : cases) {
    game->settings().map_type = c.type;
    generate(1, 20);
    EXPECT_EQ(w.map->last_script.file, c.file) << c.type;
    EXPECT_EQ(w.map->last_script.resource, c.resource) << c.type;
    EXPECT_STREQ(game->get_map_script_name(), "land");
  }
}

}  // namespace

namespace {

// The world's definitions drive slot 12: a map of the type's definition for the players, and
// a refusal without players or for a type past the definitions.
TEST(Definition_Maps, TypesOfTheDefinitionsAndRefusals) {
  testing_support::Map_World w(8, 8);
  w.map->random_map = std::make_unique<KVO_Random_Map>();
  Random_Map_Definition d;
  d.land_percent = 50;
  d.base_terrain = 1;
  Random_Map_Land_Entry land;
  land.share = 100;
  land.players = 1;
  land.placement = 2;
  land.base_size = 2;
  d.lands = {land};
  w.map->random_map->definitions = {d};
  EXPECT_EQ(w.map->generate_map(&w.world, 48, 48, 1, 1), 0) << "a type past the definitions";
  EXPECT_EQ(w.map->generate_map(&w.world, 48, 48, 0, 0), 0) << "no players";
  EXPECT_EQ(w.map->generate_map(&w.world, 48, 48, 0, 1), 1);
  int32_t land_tiles = 0;
  for (const KVO_Tile& t : w.map->tiles) land_tiles += t.terrain != 1;
  EXPECT_GT(land_tiles, 100);
  EXPECT_EQ(w.map->width, 48);
}

}  // namespace
