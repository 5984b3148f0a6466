// Zone maps: the lake and diagonal-wall cases, the radius search, the list keyed by the
// passable pattern, relabelling, the saved record, and seeded random maps labelled the same
// way by scipy.ndimage.label in a second process.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/core/record_io.h"
#include "testing/test_world.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "world/kvo_zone_map.h"

namespace {

using testing_support::Test_World;

const std::vector<float> grass_only{1.0f, 0.0f};  // terrain 0 passable, 1 not

TEST(Zone_Map, ALakeInGrassIsTheSecondZone) {
  Test_World host(8, 6);
  host.paint({"........",
              "........",
              "...~~...",
              "..~~~~..",
              "...~~...",
              "........"});
  KVO_Zone_Map z(&host, grass_only);
  EXPECT_EQ(z.get_zone_count(), 2);
  EXPECT_EQ(z.get_zone(0, 0), 0);
  EXPECT_EQ(z.get_zone(7, 5), 0);
  EXPECT_EQ(z.get_zone(3, 2), 1);
  EXPECT_EQ(z.get_zone(2, 3), 1);
  EXPECT_EQ(z.are_adjacent(0, 1), 1);
  EXPECT_EQ(z.are_adjacent(1, 0), 1);
  EXPECT_EQ(z.are_adjacent(0, 0), 1);
  EXPECT_EQ(z.are_adjacent(1, 1), 1);
  EXPECT_EQ(z.are_adjacent(0, 2), 0);  // beyond the zone count
  EXPECT_EQ(z.get_zone_size(1), 8);
  EXPECT_EQ(z.get_zone_size(0), 40);
  EXPECT_EQ(z.get_zone_size(0), 40);  // cached
  EXPECT_EQ(z.get_via(0, 1), 255);    // touching zones need no third
}

TEST(Zone_Map, ADiagonalWallSeparatesZonesThatTouchAtCorners) {
  Test_World host(6, 6);
  host.paint({"..~...",
              ".~....",
              "~.....",
              "......",
              "......",
              "......"});
  KVO_Zone_Map z(&host, grass_only);
  // Grass above the wall, each water tile alone (its neighbours touch only at corners),
  // then the grass below.
  EXPECT_EQ(z.get_zone(0, 0), 0);
  EXPECT_EQ(z.get_zone(2, 0), 1);
  EXPECT_EQ(z.get_zone(3, 0), 2);
  EXPECT_EQ(z.get_zone(1, 1), 3);
  EXPECT_EQ(z.get_zone(0, 2), 4);
  EXPECT_EQ(z.get_zone_count(), 5);
  EXPECT_EQ(z.get_zone(1, 0), 0);
  EXPECT_EQ(z.get_zone(0, 1), 0);
  EXPECT_EQ(z.get_zone(5, 5), 2);
  EXPECT_NE(z.get_zone(0, 0), z.get_zone(1, 2));
  // Grass zones 0 and 2 touch diagonally at (0, 1)-(1, 2) and so are adjacent.
  EXPECT_EQ(z.are_adjacent(0, 2), 1);
  // The two lone water tiles (1, 1) and (0, 2) touch at a corner; (2, 0) and (0, 2) do not
  // touch, and the lowest zone touching both is the upper grass.
  EXPECT_EQ(z.are_adjacent(3, 4), 1);
  EXPECT_EQ(z.are_adjacent(1, 4), 0);
  EXPECT_EQ(z.get_via(1, 4), 0);
}

TEST(Zone_Map, TileSearchesScanColumnsThenRowsWithinTheRadius) {
  Test_World host(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) host.set_terrain(x, y, 1);
  host.set_terrain(12, 11, 0);
  host.set_terrain(12, 12, 0);
  KVO_Zone_Map z(&host, grass_only);
  const int grass = z.get_zone(12, 11);
  int32_t x = -1, y = -1;
  ASSERT_TRUE(z.find_tile_in_zone(grass, 10.0f, 10.0f, 2.5f, x, y));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 11);  // 2.24 away; (12, 12) at 2.83 would be too far
  host.set_terrain(12, 11, 1);
  z.relabel();
  EXPECT_FALSE(z.find_tile_in_zone(z.get_zone(12, 12), 10.0f, 10.0f, 2.5f, x, y));
  EXPECT_TRUE(z.find_tile_in_zone_of(12, 12, 10.0f, 10.0f, 2.9f, x, y));
  EXPECT_EQ(y, 12);
  // The nearest of two terrains reads the terrain, the first scanned winning a tie.
  host.set_terrain(8, 10, 3);
  host.set_terrain(10, 8, 4);
  ASSERT_TRUE(z.find_nearest_terrain(10, 10, x, y, 3, 4, 3));
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 10);
  EXPECT_FALSE(z.find_nearest_terrain(10, 10, x, y, 3, 4, 1));
  EXPECT_FALSE(z.find_nearest_terrain(0, 0, x, y, 7, 8, 30));
}

TEST(Zone_Map, TheListKeepsOneMapPerPassablePattern) {
  Test_World host(10, 10);
  host.set_terrain(5, 5, 1);
  KVO_Zone_Map_List list(&host);
  int32_t a = -1, b = -1, c = -1;
  const std::vector<float> v1{0.0f, 5.0f, 0.0f}, v2{0.0f, 1.0f, 0.0f}, v3{1.0f, 1.0f, 0.0f}, v4{0.0f, 1.0f};
  KVO_Zone_Map* m1 = list.get_zone_map(v1, &a);
  KVO_Zone_Map* m2 = list.get_zone_map(v2, &b);
  EXPECT_EQ(m1, m2);
  EXPECT_EQ(a, b);
  list.get_zone_map(v3, &c);
  EXPECT_EQ(c, 1);
  list.get_zone_map(v4, &c);  // a different length is a different vector
  EXPECT_EQ(c, 2);
  EXPECT_EQ(list.get_count(), 3);
  EXPECT_EQ(list.get_zone_map_by_index(-1), nullptr);
  EXPECT_EQ(list.get_zone_map_by_index(3), nullptr);
  EXPECT_EQ(m1->get_zone_count(), 2);
  // Relabelled from the current tiles in place.
  host.set_terrain(0, 0, 1);
  EXPECT_EQ(list.get_or_rebuild_zone_map(v2), 0);
  EXPECT_EQ(m1->get_zone_count(), 3);
  EXPECT_EQ(list.get_count(), 3);
}

TEST(Zone_Map, MoreThan255RegionsWrapToZoneZero) {
  Test_World host(40, 40);
  // A checkerboard of single water tiles on every other tile of every other row.
  for (int y = 0; y < 40; y += 2)
    for (int x = 0; x < 40; x += 2) host.set_terrain(x, y, 1);
  KVO_Zone_Map z(&host, grass_only);
  // 400 water tiles and one grass region: 401 regions, the last 146 after the wrap.
  EXPECT_EQ(z.get_zone_count(), 401 - 255);
  EXPECT_EQ(z.get_zone(0, 0), 0);
  EXPECT_EQ(z.get_zone(1, 0), 1);
}

TEST(Zone_Map, TheSavedRecordReadsBackAndDamageIsRefused) {
  Test_World host(12, 9);
  host.paint({"....~~~.....", "....~.~.....", "....~~~..~~."});
  KVO_Zone_Map_List list(&host);
  list.get_zone_map(grass_only);
  list.get_zone_map(std::vector<float>{0.0f, 1.0f, 1.0f});
  list.get_zone_map_by_index(0)->get_zone_size(1);
  KVO_Memory_Writer out;
  list.write(out);
  const std::vector<uint8_t>& bytes = out.bytes;
  // Two maps of 255 reserved bytes, 1,020 count bytes, the grid, n and its values, the count.
  ASSERT_EQ(bytes.size(), 4u + 2 * (255 + 1020 + 108 + 4 + 4) + 4 * 2 + 4 * 3);
  EXPECT_EQ(bytes[4], 255);
  EXPECT_EQ(bytes[4 + 255 + 4], 8);  // the cached size of zone 1, the ring

  KVO_Memory_Reader in(bytes.data(), bytes.size());
  auto back = KVO_Zone_Map_List::read(in, &host);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(in.position(), bytes.size());
  ASSERT_EQ(back->get_count(), 2);
  KVO_Zone_Map* z = back->get_zone_map_by_index(0);
  EXPECT_EQ(z->get_zone_count(), list.get_zone_map_by_index(0)->get_zone_count());
  EXPECT_EQ(z->get_zone(5, 1), 2);
  EXPECT_EQ(z->are_adjacent(0, 1), 1);  // the matrices are rebuilt
  EXPECT_EQ(back->get_zone_map_by_index(1)->get_passability().size(), 3u);

  // Cut short: nothing is half-read, and the reader is marked damaged.
  KVO_Memory_Reader cut(bytes.data(), bytes.size() - 3);
  EXPECT_EQ(KVO_Zone_Map_List::read(cut, &host), nullptr);
  EXPECT_FALSE(cut.ok());
  // A count beyond reason is refused before anything is read.
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F};
  KVO_Memory_Reader damaged(huge, sizeof huge);
  EXPECT_EQ(KVO_Zone_Map_List::read(damaged, &host), nullptr);
  EXPECT_FALSE(damaged.ok());
}

// Seeded random maps of several sizes and densities; scipy labels the passable and the
// impassable tiles with 4-connectivity and numbers the union in raster order of first tiles.
TEST(Zone_Map, RandomMapsAgreeWithScipyLabel) {
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/zones.txt";
  std::ofstream out(path);
  uint32_t seed = 77;
  auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  int maps = 0;
  for (int m = 0; maps < 60 && m < 400; ++m) {
    const int w = 5 + rnd() % 60, h = 5 + rnd() % 60;
    const int density = 10 + rnd() % 80;
    Test_World host(w, h);
    // Blobs: each tile copies a neighbour's terrain or draws a new one.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t r = rnd() % 100;
        int t = static_cast<int>(rnd() % 4);
        if (r < 40 && x > 0) t = host.tile_terrain(x - 1, y);
        else if (r < 80 && y > 0) t = host.tile_terrain(x, y - 1);
        else t = static_cast<int>(rnd() % 100) < density ? 0 : 1 + static_cast<int>(rnd() % 3);
        host.set_terrain(x, y, t);
      }
    const std::vector<float> v{1.0f, 0.0f, 2.0f, -1.0f};  // terrains 0 and 2 passable
    KVO_Zone_Map z(&host, v);
    // Wrapped numbering is ours alone.
    bool wrapped = false;
    int regions = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) regions = std::max(regions, int(z.get_zone(x, y)) + 1);
    wrapped = z.get_zone_count() != regions || regions >= 255;
    if (wrapped) continue;
    ++maps;
    out << w << ' ' << h << '\n';
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out << (v[host.tile_terrain(x, y)] > 0 ? '1' : '0');
      out << '\n';
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out << int(z.get_zone(x, y)) << (x + 1 < w ? ' ' : '\n');
  }
  out.close();
  EXPECT_EQ(maps, 60);
  std::string text;
  const int rc = testing_support::run_python_oracle("world/tests/oracles/zones_scipy.py", path, dir.str(), text);
  EXPECT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("agree 60"), std::string::npos) << text;
}

}  // namespace
