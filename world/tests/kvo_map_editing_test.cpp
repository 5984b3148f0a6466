// The engine's map editing: elevation stamping and smoothing, terrain painting with its
// terrain objects, terrain smoothing and the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "testing/map_world.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

using testing_support::Map_World;

namespace {

// Widens the stored byte to int32_t so callers can subtract levels. The tile must be on the map,
// as a null from get_tile is not checked.
int32_t elev(KVO_Map& m, int32_t x, int32_t y) { return m.get_tile(x, y)->elevation; }

// No tile may stand next to one two or more levels higher: the slopes stay drawable.
void expect_drawable(KVO_Map& m) {
  for (int32_t y = 0; y < m.height; ++y)
    for (int32_t x = 0; x < m.width; ++x)
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (KVO_Tile* n = m.get_tile(x + dx, y + dy)) {
            // get_tile gives null off the map, so edge tiles are compared with the neighbours they
            // have. A failed ASSERT here leaves expect_drawable but not the test that called it.
            ASSERT_LE(std::abs(int32_t(n->elevation) - elev(m, x, y)), 1) << x << "," << y;
            // The stored shape is compared with a fresh one from the elevations, which catches an
            // edit that changed levels without updating the shapes around them.
            ASSERT_EQ(m.get_tile(x, y)->shape_type, m.get_tile_shape(x, y)) << "shape of " << x << "," << y;
          }
}

TEST(Elevation, StampedHillFallsOneLevelPerTile) {
  struct Case {
    int32_t brush, height;
  } cases[] = {{1, 5}, {3, 5}, {1, 3}, {5, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "brush " << c.brush << ", height " << c.height);
    Map_World w(25, 25);
    KVO_Map& m = *w.map;
    // The qualified name calls KVO_Map's own version even when the map object's class overrides
    // it. Start and end are the same tile, so the line is a single stamp.
    m.KVO_Map::paint_elevation_line(12, 12, 12, 12, c.brush, c.height);
    const int32_t r = c.brush / 2;
    for (int32_t y = 0; y < 25; ++y)
      for (int32_t x = 0; x < 25; ++x) {
        // d is the distance from the brush's square, the larger of the two axes. With brush 3, r
        // is 1, so (15, 12) has d = 3 - 1 = 2 and height 5 leaves level 3; from d = 4 on the
        // ground level 1 holds.
        const int32_t d = std::max(std::max(std::abs(x - 12) - r, 0), std::max(std::abs(y - 12) - r, 0));
        ASSERT_EQ(elev(m, x, y), std::max(1, c.height - d)) << x << "," << y;
      }
    expect_drawable(m);
  }
}

TEST(Elevation, RidgeAlongALineStaysDrawable) {
  Map_World w(30, 20);
  w.map->KVO_Map::paint_elevation_line(3, 4, 25, 15, 3, 4);
  EXPECT_EQ(elev(*w.map, 3, 4), 4);
  EXPECT_EQ(elev(*w.map, 25, 15), 4);
  // Halfway along, the line is at y = 4 + 11 * 11 / 22 = 9.5; a brush 3 wide covers row 10
  // whichever way that rounds.
  EXPECT_EQ(elev(*w.map, 14, 10), 4) << "the middle of the line";
  expect_drawable(*w.map);
  // An elevation past the highest stamps and smooths as the highest.
  w.map->KVO_Map::paint_elevation_line(14, 10, 14, 10, 1, 12);
  EXPECT_EQ(elev(*w.map, 14, 10), 8);
  expect_drawable(*w.map);
}

TEST(Elevation, OneTileTrenchIsRaisedBelowTheLimitAndLevelledAtIt) {
  for (int32_t limit : {3, 1}) {
    SCOPED_TRACE(limit);
    Map_World w(9, 9);
    KVO_Map& m = *w.map;
    m.set_elevation_rect(0, 0, 8, 8, 2, 0, 1);
    m.get_tile(4, 4)->elevation = 1;
    m.smooth_elevation(4, 4, 4, 4, limit);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 9; ++x) {
        const bool around = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
        // Below the limit the trench comes up; at it, its higher neighbours come down.
        ASSERT_EQ(elev(m, x, y), limit > 1 ? 2 : (around ? 1 : 2)) << x << "," << y;
      }
    expect_drawable(m);
  }
}

TEST(Elevation, SaddleBetweenTwoCornersIsFilled) {
  // Two diagonal high corners with the edges between them low: drawable only once filled.
  Map_World w(7, 7);
  KVO_Map& m = *w.map;
  // (3, 3) lies between the two raised corners, with (4, 2) and (2, 4) low on the other diagonal.
  // Each step is one level, so the height rule alone would accept this; it is the shape that
  // cannot be drawn.
  m.get_tile(2, 2)->elevation = 2;
  m.get_tile(4, 4)->elevation = 2;
  m.smooth_elevation(3, 3, 3, 3, 2);
  EXPECT_EQ(elev(m, 3, 3), 2);
  expect_drawable(m);
}

// ---- terrain painting and its objects ---------------------------------------------------------

TEST(Terrain_Painting, WaterDeletesTheOldTerrainsTreeAndAHouseThatCannotStand) {
  Map_World w(12, 12);
  KVO_Map& m = *w.map;
  // Setting the field directly places no forest trees, so the one made next is the only tree on
  // the map.
  m.get_tile(3, 3)->terrain = 5;
  w.make(w.gaia, Map_World::TREE, 3.5f, 3.5f);
  w.make(w.player, Map_World::HOUSE, 7.5f, 7.5f);
  w.make(w.player, Map_World::ROCK, 9.5f, 9.5f);
  ASSERT_EQ(w.live.size(), 3u);
  m.KVO_Map::paint_terrain_square(3, 3, 0, 1);
  EXPECT_EQ(w.count(Map_World::TREE), 0) << "the forest's tree goes with the forest";
  EXPECT_EQ(m.get_tile(3, 3)->object_count, 0);
  EXPECT_EQ(m.get_tile(3, 3)->terrain, 1);
  m.KVO_Map::paint_terrain_square(7, 7, 0, 1);
  EXPECT_EQ(w.count(Map_World::HOUSE), 0) << "a house cannot stand in water";
  m.KVO_Map::paint_terrain_square(9, 9, 0, 1);
  EXPECT_EQ(w.count(Map_World::ROCK), 1) << "a rock stands anywhere";
  // Painting marks player 1's changed tiles, unless the world is generating.
  const KVO_Tile_List& changed = *w.player->changed_tiles;
  ASSERT_EQ(changed.get_count(), 3);
  EXPECT_EQ(changed[2].x, 9);
  EXPECT_EQ(changed[2].y, 9);
  w.world.world_state = KVO_Game_World::STATE_SETTING_UP;
  m.KVO_Map::paint_terrain_square(0, 0, 0, 1);
  EXPECT_EQ(changed.get_count(), 3);
}

TEST(Terrain_Painting, DensitiesPlaceWholeObjectsAndAFraction) {
  // A density counts thousandths of an object per tile: 2500 places 2 for certain and a third with
  // chance 0.5; 300 places one on about three tiles in ten.
  struct Case {
    int16_t density;
    uint8_t mode;
    int32_t sure;
    double fraction;   // of tiles with one more
  } cases[] = {{2500, 0, 2, 0.5}, {1000, 1, 1, 0.0}, {300, 0, 0, 0.3}, {0, 0, 0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    Map_World w(40, 40);
    KVO_Map& m = *w.map;
    KVO_Terrain_Entry& t = m.terrains[6];
    t.object_count = 1;
    t.object_ids[0] = Map_World::TREE;
    t.object_densities[0] = c.density;
    t.object_modes[0] = c.mode;
    skarn_srand(7);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) m.set_tile_terrain(&w.world, x, y, 6, 0, 0);
    int32_t more = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const int32_t n = w.count(Map_World::TREE, x, y);
        ASSERT_TRUE(n == c.sure || n == c.sure + 1) << n << " at " << x << "," << y;
        more += n - c.sure;
      }
    // Over 1600 tiles a chance of 0.5 has a standard deviation of 0.0125, so the tolerance is four
    // of them; the fixed seed makes the result repeat.
    EXPECT_NEAR(double(more) / 1600.0, c.fraction, 0.05);
    for (const KVO_Static_Object* o : w.live) {
      EXPECT_EQ(o->owner, w.gaia);
      if (c.mode == 1) {
        EXPECT_EQ(o->x - std::floor(o->x), 0.5f) << "mode 1 takes the tile centre";
      }
    }
  }
}

TEST(Terrain_Painting, RectangleRequests) {
  Map_World w(10, 10);
  KVO_Map& m = *w.map;
  KVO_Terrain_Rect_Request r;
  r.world = &w.world;
  r.x0 = 8;
  // The rows are given in reverse, 8 to 6, and are put in order; columns 8 to 12 are cut at 9.
  // That leaves 2 by 3 painted tiles.
  r.y0 = 8;
  r.x1 = 12;   // beyond the edge: clipped
  r.y1 = 6;
  r.terrain = 5;
  r.set_flag = 1;
  r.placer = w.gaia;
  skarn_srand(3);
  m.set_terrain_rect(r);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x)
      ASSERT_EQ(m.get_tile(x, y)->terrain, (x >= 8 && y >= 6 && y <= 8) ? 5 : 0) << x << "," << y;
  EXPECT_GT(w.count(Map_World::TREE), 0) << "the placer gets the forest's trees";
  // This tile is one step outside the painted corner (8, 6), so the rectangle is grown by at least
  // one tile before it is marked for redrawing.
  EXPECT_EQ(m.get_tile(7, 5)->drawn_visibility, 204) << "the grown rectangle is invalidated";
  // Painting the forest with grass through the placer kills its trees where they stand.
  r.terrain = 0;
  m.set_terrain_rect(r);
  // The killed trees stay in live in state 7, whereas painting water without a placer removes its
  // tree at once.
  for (const KVO_Static_Object* o : w.live) EXPECT_EQ(o->state, 7);
  // Out-of-table terrains and unloaded ones without a loaded replacement change nothing.
  const auto before = testing_support::map_dump(m);
  r.terrain = 60;
  m.set_terrain_rect(r);
  m.terrains[9].loaded = 0;
  m.terrains[9].replacement = -1;
  r.terrain = 9;
  m.set_terrain_rect(r);
  // Terrain 6 is inside the table but not below the lowered terrain_count, which is a separate
  // reason to refuse it.
  m.terrain_count = 5;
  r.terrain = 6;
  m.set_terrain_rect(r);
  EXPECT_EQ(testing_support::map_dump(m), before);
  // An unloaded terrain with a loaded replacement is accepted under its own number.
  m.terrain_count = KVO_Terrain_Entry::TABLE_SIZE;
  // With terrain_count restored, 9 is in range again, and replacement 0 makes it acceptable. The
  // tile keeps 9, not 0.
  m.terrains[9].replacement = 0;
  r.terrain = 9;
  m.set_terrain_rect(r);
  EXPECT_EQ(m.get_tile(9, 7)->terrain, 9);
}

TEST(Terrain_Painting, NewMapFilledPlacesTheTerrainsObjects) {
  Map_World w(4, 4);
  w.world.id_cursor = 55;
  // Density 1000 is exactly one tree per tile, so 8 by 6 tiles give 48 without depending on
  // chance.
  w.map->terrains[5].object_densities[0] = 1000;
  w.map->new_map_filled(w.gaia, &w.world, 5, 8, 6);
  EXPECT_EQ(w.map->width, 8);
  EXPECT_EQ(w.count(Map_World::TREE), 48);
  EXPECT_EQ(w.world.id_cursor, 0) << "the world's counters start again";
}

TEST(Terrain_Painting, LinesReachBothEnds) {
  Map_World w(20, 20);
  // Each end is clamped by itself, which bends the line: cutting it at the right edge would end
  // near (19, 6.7), but the clamped end is (19, 9).
  w.map->KVO_Map::paint_terrain_line(-3, 2, 30, 9, 1, 7);
  EXPECT_EQ(w.map->get_tile(0, 2)->terrain, 7) << "the start clamped to the map";
  EXPECT_EQ(w.map->get_tile(19, 9)->terrain, 7) << "the end clamped to the map";
  for (int32_t x = 0; x < 20; ++x) {
    int32_t n = 0;
    // A column without the terrain would be a gap; x is the longer axis, so a connected line
    // touches each column.
    for (int32_t y = 0; y < 20; ++y) n += w.map->get_tile(x, y)->terrain == 7;
    EXPECT_GE(n, 1) << "column " << x;
  }
}

TEST(Terrain_Painting, SmoothingFillsGapsAndCorners) {
  Map_World w(9, 9);
  KVO_Map& m = *w.map;
  m.get_tile(2, 4)->terrain = 3;
  m.get_tile(4, 4)->terrain = 3;   // a one-tile gap at (3, 4)
  m.get_tile(5, 1)->terrain = 3;
  m.get_tile(7, 3)->terrain = 3;   // opposite corners of (6, 2)
  EXPECT_TRUE(m.smooth_terrain(0, 0, 8, 8, 3));
  EXPECT_EQ(m.get_tile(3, 4)->terrain, 3);
  EXPECT_EQ(m.get_tile(6, 2)->terrain, 3);
  EXPECT_EQ(m.get_tile(0, 0)->terrain, 0);
  EXPECT_FALSE(m.smooth_terrain(0, 0, 8, 8, 3)) << "nothing is left to fill";
}

// ---- the clipboard ------------------------------------------------------------------------------

TEST(Clipboard, RotateAndFlipMoveTilesAndObjects) {
  Map_World w(10, 10);
  KVO_Map& m = *w.map;
  EXPECT_FALSE(m.rotate_clipboard(0));
  EXPECT_FALSE(m.flip_clipboard(0));
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) {
      // Distinct values, 10 to 15 row by row, let each later check tell which tile moved where.
      // The elevation gives the row, 1 or 2.
      m.get_tile(4 + x, 5 + y)->terrain = uint8_t(10 + 3 * y + x);
      m.get_tile(4 + x, 5 + y)->elevation = uint8_t(y + 1);
    }
  w.make(w.gaia, Map_World::ROCK, 4.25f, 5.75f);
  ASSERT_TRUE(m.copy_to_clipboard(6, 6, 4, 5));
  int32_t cw = 0, ch = 0;
  ASSERT_TRUE(m.get_clipboard_size(cw, ch));
  EXPECT_EQ(cw, 3);
  EXPECT_EQ(ch, 2);
  // c is a reference kept through the turns and flips below, so these have to change the clipboard
  // in place.
  const KVO_Map_Clipboard& c = *m.get_clipboard();
  ASSERT_EQ(c.objects.size(), 1u);
  EXPECT_FLOAT_EQ(c.objects[0].x, 0.25f);
  EXPECT_FLOAT_EQ(c.objects[0].y, 0.75f);
  EXPECT_EQ(c.objects[0].prototype_id, Map_World::ROCK);

  ASSERT_TRUE(m.rotate_clipboard(0));
  ASSERT_TRUE(m.get_clipboard_size(cw, ch));
  EXPECT_EQ(cw, 2);
  EXPECT_EQ(ch, 3);
  // Tile (x, y) went to (H - 1 - y, x): the former (0, 0) is at (1, 0).
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x)
      EXPECT_EQ(c.terrain[size_t(x * 2 + (1 - y))], 10 + 3 * y + x) << x << "," << y;
  // Tiles move to H - 1 - y but points to H - y, as a point is measured from the edge: 2 - 0.75 =
  // 1.25.
  EXPECT_FLOAT_EQ(c.objects[0].x, 2 - 0.75f);
  EXPECT_FLOAT_EQ(c.objects[0].y, 0.25f);
  // Turning back the other way restores the copy.
  ASSERT_TRUE(m.rotate_clipboard(1));
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(c.terrain[size_t(i)], 10 + i);
  EXPECT_FLOAT_EQ(c.objects[0].x, 0.25f);
  EXPECT_FLOAT_EQ(c.objects[0].y, 0.75f);

  ASSERT_TRUE(m.flip_clipboard(0));   // top to bottom
  EXPECT_EQ(c.terrain[0], 13);
  EXPECT_EQ(c.elevation[0], 2);
  EXPECT_FLOAT_EQ(c.objects[0].y, 2 - 0.75f);
  ASSERT_TRUE(m.flip_clipboard(1));   // left to right
  // The top-to-bottom flip left the first row as 13, 14, 15, so mirroring brings 15 to the front.
  EXPECT_EQ(c.terrain[0], 15);
  EXPECT_FLOAT_EQ(c.objects[0].x, 3 - 0.25f);
  EXPECT_FALSE(m.copy_to_clipboard(20, 20, 30, 30));
  EXPECT_FALSE(m.get_clipboard_size(cw, ch)) << "a copy wholly outside leaves no clipboard";
}

TEST(Clipboard, PastingPartlyBeyondTheEdge) {
  Map_World w(10, 10);
  KVO_Map& m = *w.map;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) m.get_tile(x, y)->terrain = uint8_t(20 + 4 * y + x);
  w.make(w.gaia, Map_World::ROCK, 0.5f, 0.5f);
  w.make(w.player, Map_World::ROCK, 3.5f, 3.5f);
  ASSERT_TRUE(m.copy_to_clipboard(0, 0, 3, 3));
  w.make(w.gaia, Map_World::TREE, 8.5f, 8.5f);   // under the paste: it goes
  w.make(w.gaia, Map_World::TREE, 6.5f, 6.5f);   // beside it: it stays
  int32_t x0 = 100, y0 = 100, x1 = -100, y1 = -100;
  m.paste_clipboard(9, 9, x0, y0, x1, y1);
  // The 4 by 4 copy is placed around (9, 9), from 9 - 4 / 2 = 7 to 10. The reported bounds are not
  // clipped, although the map's last tile is 9.
  EXPECT_EQ(x0, 7);
  EXPECT_EQ(y0, 7);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y1, 10);
  for (int32_t y = 7; y < 10; ++y)
    for (int32_t x = 7; x < 10; ++x) EXPECT_EQ(m.get_tile(x, y)->terrain, 20 + 4 * (y - 7) + (x - 7));
  EXPECT_EQ(w.count(Map_World::TREE, 8, 8), 0);
  EXPECT_EQ(w.count(Map_World::TREE, 6, 6), 1);
  EXPECT_EQ(w.count(Map_World::ROCK, 7, 7), 1) << "the object inside is made again";
  // Two rocks are the copied ones themselves and one is new; the other would land at 10.5, beyond
  // the width of 10.
  EXPECT_EQ(w.count(Map_World::ROCK), 3) << "the one beyond the edge is dropped";
}

}  // namespace
