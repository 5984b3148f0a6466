// The map grid: shapes from elevations, screen positions and ground points, elevation
// setting, footprint links and the saved-game and scenario records.
#include "world/kvo_map.h"

#include <gtest/gtest.h>

#include "app/core/record_io.h"
#include "world/kvo_game_world.h"

namespace {

// Gives each test a fresh world and map. world is declared before map because map's initializer
// takes its address.
struct Map_Fixture : ::testing::Test {
  KVO_Game_World world;
  KVO_Map map{&world};
  // Fills the grid from nested rows, the outer list running over y and the inner over x. The map
  // must be at least that large, since get_tile is used without a null check.
  void elevations(std::initializer_list<std::initializer_list<int>> rows) {
    int y = 0;
    for (auto r : rows) {
      int x = 0;
      for (int e : r) map.get_tile(x++, y)->elevation = uint8_t(e);
      ++y;
    }
    // Elevation 0 with change 0 leaves the levels as they are and recomputes shapes and positions,
    // which direct writes to elevation do not.
    map.set_elevation_rect(0, 0, map.width - 1, map.height - 1, 0, 0, 0);
  }
};

TEST_F(Map_Fixture, OneTileMap) {
  map.new_map(1, 1);
  KVO_Tile* t = map.get_tile(0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->elevation, 1);
  EXPECT_EQ(t->shape_type, 0);
  EXPECT_EQ(t->screen_x, 0);
  // A flat tile is placed at ((x + y) * 32, (y - x) * 16 - elevation * 16), so (0, 0) at level 1
  // has y -16.
  EXPECT_EQ(t->screen_y, -16);
  EXPECT_EQ(map.get_tile_rows()[1], map.get_tile_rows()[0]) << "the extra row entry points to row 0";
  EXPECT_FLOAT_EQ(map.max_x_1, 2.0f);
  map.new_map(0, 5);
  EXPECT_EQ(map.width, 1) << "a size below 1 keeps the grid";
}

TEST_F(Map_Fixture, DefaultTileSizeTable) {
  struct Row {
    int shape, w, h, off;
  };
  for (const Row& r : {Row{0, 64, 32, 0}, Row{1, 64, 16, -8}, Row{2, 64, 48, 8}, Row{3, 64, 32, -8},
                       Row{15, 64, 32, 8}, Row{17, 32, 32, 0}}) {
    EXPECT_EQ(map.tile_sizes[size_t(r.shape)][0], r.w) << r.shape;
    EXPECT_EQ(map.tile_sizes[size_t(r.shape)][1], r.h) << r.shape;
    EXPECT_EQ(map.tile_sizes[size_t(r.shape)][2], r.off) << r.shape;
  }
}

// On the screen x runs up to the right and y down to the right, so for the centre tile up-left is
// (1, 0), up-right (2, 1), down-left (0, 1) and down-right (1, 2); north is (2, 0).
TEST_F(Map_Fixture, ShapesFromNeighbours) {
  // The centre tile (1, 1) at elevation 1; the table names which neighbours stand at 2 (or 0).
  struct Case {
    const char* what;
    std::initializer_list<std::initializer_list<int>> rows;
    int shape;
  };
  const Case cases[] = {
      {"up-left and up-right higher", {{1, 2, 1}, {1, 1, 2}, {1, 1, 1}}, 14},
      {"down-left and down-right higher", {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}}, 13},
      {"up-left and down-left higher", {{1, 2, 1}, {2, 1, 1}, {1, 1, 1}}, 16},
      {"up-right and down-right higher", {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}}, 15},
      {"up-left higher", {{1, 2, 1}, {1, 1, 1}, {1, 1, 1}}, 6},
      {"up-right higher", {{1, 1, 1}, {1, 1, 2}, {1, 1, 1}}, 8},
      {"down-left higher", {{1, 1, 1}, {2, 1, 1}, {1, 1, 1}}, 5},
      {"down-right higher", {{1, 1, 1}, {1, 1, 1}, {1, 2, 1}}, 7},
      {"north higher", {{1, 1, 2}, {1, 1, 1}, {1, 1, 1}}, 10},
      {"north higher, down sides lower", {{1, 1, 2}, {0, 1, 1}, {1, 0, 1}}, 2},
      {"south higher", {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}}, 9},
      {"west higher", {{2, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 11},
      {"east higher", {{1, 1, 1}, {1, 1, 1}, {1, 1, 2}}, 12},
      {"two levels up is no slope", {{1, 3, 1}, {1, 1, 1}, {1, 1, 1}}, 0},
      {"flat", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 0},
  };
  map.new_map(3, 3);
  for (const Case& c : cases) {
    elevations(c.rows);
    EXPECT_EQ(map.get_tile(1, 1)->shape_type, c.shape) << c.what;
  }
  // Shape 14 is drawn one elevation step higher than a flat tile at its elevation.
  elevations(cases[0].rows);
  KVO_Tile* t = map.get_tile(1, 1);
  // This comes to -32: 0 for the row, 16 up for level 1 and 16 more for the shape.
  EXPECT_EQ(t->screen_y, (1 - 1) * 16 - 1 * 16 - 16);
  EXPECT_EQ(map.get_tile_shape(7, 7), 0);
}

TEST_F(Map_Fixture, ElevationIsClamped) {
  map.new_map(4, 4);
  // The corners come in reverse order and are sorted, so (2, 2) is inside and (0, 0) stays at 1;
  // 12 is cut to the highest level, 8.
  map.set_elevation_rect(3, 3, 1, 1, 12, 0, 1);
  EXPECT_EQ(map.get_tile(2, 2)->elevation, 8);
  EXPECT_EQ(map.get_tile(0, 0)->elevation, 1);
  // Elevation 0 means that the change after it applies instead: 1 - 3 is held at 0, and then 0 +
  // 20 at 8.
  map.set_elevation_rect(0, 0, 0, 0, 0, -3, 1);
  EXPECT_EQ(map.get_tile(0, 0)->elevation, 0);
  map.set_elevation_rect(0, 0, 0, 0, 0, 20, 1);
  EXPECT_EQ(map.get_tile(0, 0)->elevation, 8);
  EXPECT_EQ(map.get_tile(0, 0)->drawn_visibility, 204) << "the grown rectangle is invalidated";
  map.set_elevation_rect(10, 10, 12, 12, 5, 0, 1);   // wholly outside: nothing
  EXPECT_EQ(map.get_tile(3, 3)->elevation, 8);
}

TEST_F(Map_Fixture, ScreenAndGroundPositions) {
  map.new_map(4, 4);
  int32_t sx, sy;
  map.get_screen_position(sx, sy, 1.5f, 2.0f, 0.0f, 10, 20);
  EXPECT_EQ(sx, 10 + int((1.5f + 2.0f) * 32));
  EXPECT_EQ(sy, 20 + int((2.0f + 1.0f - 1.5f) * 16) - 16);
  // On a flat tile the ground point is the tile's picture position plus the plane offsets.
  map.get_ground_screen_position(1.25f, 2.5f, sx, sy, 0);
  const KVO_Tile* t = map.get_tile(1, 2);
  // (1.25, 2.5) leaves 0.25 and 0.5 inside tile (1, 2): 24 pixels right and 1.25 * 16 = 20 down
  // from the picture's position.
  EXPECT_EQ(sx, t->screen_x + int(0.75f * 32));
  EXPECT_EQ(sy, t->screen_y + int((0.5f + 0 + 1 - 0.25f - 0) * 16));
  // Shape 8 (up-right higher) lifts the ground by fx and counts a base of 1.
  map.get_tile(2, 2)->elevation = 2;
  map.set_elevation_rect(0, 0, 3, 3, 0, 0, 0);
  ASSERT_EQ(map.get_tile(1, 2)->shape_type, 8);
  map.get_ground_screen_position(1.25f, 2.5f, sx, sy, 0);
  // The sum is now 0.5 + 1 + 1 - 0.25 - 0.25 = 2, so 32 pixels. t still points to the tile, and
  // its screen_y is read again after the shape changed.
  EXPECT_EQ(sy, t->screen_y + int((0.5f + 1 + 1 - 0.25f - 0.25f) * 16));
  // Outside the map the point is clamped.
  EXPECT_TRUE(map.get_ground_screen_position(-3.0f, 99.0f, sx, sy, 1));
  // A pixel in the middle of a flat tile picture is its centre.
  float dx, dy;
  map.get_tile_point_from_screen(32, 16, map.get_tile(0, 0), dx, dy);
  EXPECT_FLOAT_EQ(dx, 0.5f);
  EXPECT_FLOAT_EQ(dy, 0.5f);
}

TEST_F(Map_Fixture, TerrainLookup) {
  map.new_map(3, 1);
  map.terrains[4].loaded = 1;
  map.terrains[5].replacement = 4;
  struct Case {
    uint8_t terrain;
    int32_t expected;
  };
  // Terrain 5 is not loaded but has a replacement, so it is reported as 5, not as 4. Terrain 6 has
  // neither and falls back to 0, as do 55 and 60.
  for (const Case& c : {Case{4, 4}, Case{5, 5}, Case{6, 0}, Case{60, 0}, Case{55, 0}}) {
    map.get_tile(1, 0)->terrain = c.terrain;
    EXPECT_EQ(map.get_terrain(1, 0), c.expected) << int(c.terrain);
  }
  EXPECT_EQ(map.get_terrain(-1, 0), 0);
}

TEST_F(Map_Fixture, FootprintLinks) {
  map.new_map(30, 10);
  // A footprint 20 tiles wide with its anchor in the left column.
  map.set_tile_links(2, 3, 2, 3, 21, 4);
  // The bits 0x60 mark the role: 0x40 for the anchor, 0x20 for a tile that links towards it.
  EXPECT_EQ(map.get_tile(2, 3)->flags & 0x60, 0x40);
  EXPECT_EQ(map.get_tile(21, 4)->flags & 0x60, 0x20);
  int32_t ax, ay;
  // A tile stores one step towards the anchor. The 19 columns take three steps, 21 to 14 to 7 to
  // 2, and the one row is covered on the way.
  EXPECT_EQ(map.follow_tile_links(21, 4, ax, ay), 3);
  EXPECT_EQ(ax, 2);
  EXPECT_EQ(ay, 3);
  // Its stride: 7, 7 and 5 tiles.
  int32_t x = 21, steps[3];
  for (int32_t& s : steps) {
    // The low four bits hold a signed step, so 8 to 15 stand for -8 to -1; that bounds a step to
    // -8 .. 7.
    const int32_t dx = map.get_tile(x, 3)->link_data & 15;
    s = dx >= 8 ? dx - 16 : dx;
    x -= s;
  }
  EXPECT_EQ(steps[0], 7);
  EXPECT_EQ(steps[1], 7);
  EXPECT_EQ(steps[2], 5);
  int32_t x0, y0, x1, y1;
  ASSERT_TRUE(map.get_link_rect(15, 4, x0, y0, x1, y1));
  EXPECT_EQ(x0, 2);
  EXPECT_EQ(y0, 3);
  EXPECT_EQ(x1, 21);
  EXPECT_EQ(y1, 4);
  EXPECT_EQ(map.register_link_shape(2, 3, 2, 3, 21, 4), 1) << "the same shape keeps its number";
  EXPECT_EQ(map.register_link_shape(2, 3, 2, 3, 2, 3), 0) << "a single tile has no shape";
  // Negative strides reach 8 tiles.
  map.set_tile_links(25, 8, 5, 8, 25, 8);
  const int32_t dx = map.get_tile(5, 8)->link_data & 15;
  EXPECT_EQ(dx >= 8 ? dx - 16 : dx, -8);
  // The anchor is now at the right end, 20 columns away: steps of -8, -8 and -4 again make three.
  EXPECT_EQ(map.follow_tile_links(5, 8, ax, ay), 3);
  EXPECT_EQ(ax, 25);
  map.clear_tile_links(2, 3, 21, 4);
  EXPECT_FALSE(map.get_link_rect(15, 4, x0, y0, x1, y1));
  EXPECT_EQ(map.follow_tile_links(40, 4, ax, ay), -1);
}

TEST_F(Map_Fixture, LinkShapeSamples) {
  map.new_map(20, 20);
  const int32_t n = map.register_link_shape(2, 2, 0, 0, 4, 4);
  // Shape numbers start at 1 and sit in link_shapes at number - 1, leaving 0 for no shape.
  ASSERT_EQ(n, 1);
  const KVO_Link_Shape& s = map.link_shapes[0];
  // One byte per side: the anchor (2, 2) is 2 tiles from each edge of 0 .. 4.
  EXPECT_EQ(s.packed, 0x02020202u);
  EXPECT_EQ(s.sample_capacity, 1 + 2 * (3 + 3) - 4);
  EXPECT_LE(int32_t(s.samples.size()), s.sample_capacity);
  for (auto [dx, dy] : s.samples) {
    EXPECT_FALSE(dx == 0 && dy == 0);
    EXPECT_TRUE(dx == -2 || dx == 2 || dy == -2 || dy == 2) << "samples lie on the edge";
  }
}

TEST_F(Map_Fixture, ScenarioRecord) {
  map.new_map(144, 144);
  map.get_tile(3, 2)->terrain = 7;
  // Written without recomputing shapes, so the shape checked later in the copy has to come from
  // the reader.
  map.get_tile(3, 2)->elevation = 2;
  KVO_Memory_Writer w;
  map.write_scenario_tiles(w);
  // Two four-byte sizes, then three bytes for each of 144 * 144 = 20736 tiles, row by row; terrain
  // comes first and elevation second. Tile (3, 2) starts at 8 + 3 * 291 = 881.
  EXPECT_EQ(w.bytes.size(), 8u + 3u * 20736u);
  EXPECT_EQ(w.bytes[8 + 3 * (2 * 144 + 3)], 7);
  EXPECT_EQ(w.bytes[8 + 3 * (2 * 144 + 3) + 1], 2);
  KVO_Game_World other_world;
  KVO_Map other(&other_world);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  ASSERT_TRUE(other.read_scenario_tiles(r));
  EXPECT_EQ(other.width, 144);
  EXPECT_EQ(other.get_tile(3, 2)->terrain, 7);
  EXPECT_EQ(other.get_tile(3, 2)->elevation, 2);
  EXPECT_EQ(other.get_tile(3, 3)->shape_type, 6) << "shapes are recomputed";
  // A damaged record: sizes out of bounds or cut short.
  for (size_t cut : {size_t(4), size_t(100)}) {
    // Four bytes end inside the sizes, a hundred inside the tiles; both must fail before the map
    // takes any size.
    KVO_Memory_Reader short_r(w.bytes.data(), cut);
    KVO_Map m(&other_world);
    EXPECT_FALSE(m.read_scenario_tiles(short_r));
    EXPECT_FALSE(short_r.ok());
    EXPECT_EQ(m.width, 0) << "nothing half-applied";
  }
  KVO_Memory_Writer bad;
  bad.i32(-5);
  bad.i32(100000);
  KVO_Memory_Reader bad_r(bad.bytes.data(), bad.bytes.size());
  EXPECT_FALSE(other.read_scenario_tiles(bad_r));
  EXPECT_FALSE(bad_r.ok());
}

TEST_F(Map_Fixture, SavedRecordRoundTrip) {
  map.new_map(6, 5);
  map.all_visible = 1;
  map.fog = 0;
  map.get_tile(2, 2)->elevation = 3;
  map.get_tile(2, 2)->terrain = 9;
  map.set_elevation_rect(2, 2, 2, 2, 0, 0, 0);
  map.set_tile_links(1, 1, 1, 1, 3, 2);
  KVO_Memory_Writer w;
  map.write_state(w);
  KVO_Game_World other_world;
  KVO_Map other(&other_world);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  ASSERT_TRUE(other.read_state(r));
  // The reader has to stop exactly at the end, or whatever follows the map in a saved game would
  // be read from the wrong place.
  EXPECT_EQ(r.position(), w.bytes.size());
  EXPECT_EQ(other.all_visible, 1);
  EXPECT_EQ(other.fog, 0);
  EXPECT_EQ(other.get_tile(2, 2)->terrain, 9);
  EXPECT_EQ(other.get_tile(2, 2)->elevation, 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(other.get_tile(x, y)->shape_type, map.get_tile(x, y)->shape_type);
  ASSERT_EQ(other.link_shapes.size(), 1u);
  EXPECT_EQ(other.link_shapes[0].packed, map.link_shapes[0].packed);
  EXPECT_EQ(other.link_shapes[0].samples, map.link_shapes[0].samples);
  EXPECT_EQ(other.get_tile(3, 2)->flags & 0x60, 0) << "links are rebuilt as objects are placed";
  KVO_Memory_Writer again;
  other.write_state(again);
  EXPECT_EQ(again.bytes, w.bytes);
  // A damaged shape count fails the read.
  std::vector<uint8_t> bad = w.bytes;
  // 6 by 5 makes 30 tiles of two bytes, so the count is at 8 + 4 + 2 + 60 = 74.
  const size_t count_at = 8 + 4 + 2 + 2 * 30;  // after the sizes, an empty zone map list, the flags and tiles
  // With the low byte first, this is the highest byte: a count of 1 becomes 0x7F000001, which the
  // read has to refuse.
  bad[count_at + 3] = 0x7F;
  KVO_Memory_Reader bad_r(bad.data(), bad.size());
  KVO_Map m(&other_world);
  EXPECT_FALSE(m.read_state(bad_r));
  EXPECT_EQ(m.width, 0);
}

// Both records shape and place the tiles they read as the editing path does tile by tile,
// at the edges, on grids too narrow for an inner tile, and on level and uneven ground.
TEST_F(Map_Fixture, ReadRecordsShapeAndPlaceAsEditing) {
  struct Case {
    int32_t w, h;
    uint32_t levels, raised_one_in;   // elevations 0 .. levels - 1 on one tile in raised_one_in
  } cases[] = {{1, 1, 3, 1}, {2, 3, 3, 1}, {3, 3, 2, 2}, {7, 5, 4, 1}, {40, 33, 2, 9}, {33, 40, 3, 3}, {64, 2, 2, 4}};
  uint32_t seed = 12345;
  // A generator of its own with a fixed seed gives the same grids in each run. The upper bits are
  // used because the low bits of such a sequence repeat quickly.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    map.new_map(c.w, c.h);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        KVO_Tile* t = map.get_tile(x, y);
        // One tile in raised_one_in on average gets a level from 1 to levels, the others 1.
        t->elevation = uint8_t(next() % c.raised_one_in == 0 ? 1 + next() % c.levels : 1);
        t->terrain = uint8_t(next() % 5);
      }
    // No smoothing is applied, so neighbours may differ by two levels or more, and both readers
    // must agree with the editing path on those as well.
    map.set_elevation_rect(0, 0, c.w - 1, c.h - 1, 0, 0, 0);
    KVO_Memory_Writer saved, scenario;
    map.write_state(saved);
    map.write_scenario_tiles(scenario);
    KVO_Game_World other_world;
    KVO_Map loaded(&other_world), from_scenario(&other_world);
    KVO_Memory_Reader r(saved.bytes.data(), saved.bytes.size()), s(scenario.bytes.data(), scenario.bytes.size());
    ASSERT_TRUE(loaded.read_state(r));
    ASSERT_TRUE(from_scenario.read_scenario_tiles(s));
    for (KVO_Map* m : {&loaded, &from_scenario})
      for (int32_t y = 0; y < c.h; ++y)
        for (int32_t x = 0; x < c.w; ++x) {
          const KVO_Tile& want = *map.get_tile(x, y);
          const KVO_Tile& got = *m->get_tile(x, y);
          ASSERT_EQ(got.elevation, want.elevation) << x << "," << y;
          ASSERT_EQ(got.shape_type, want.shape_type) << x << "," << y;
          ASSERT_EQ(got.screen_x, want.screen_x) << x << "," << y;
          ASSERT_EQ(got.screen_y, want.screen_y) << x << "," << y;
        }
  }
}

}  // namespace
