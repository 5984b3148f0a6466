// The indexes, zone maps, visibility and location lists on the world's own map and objects,
// through the host record the world fills.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testing/test_world.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"
#include "world/kvo_world_map_host.h"
#include "world/kvo_zone_map.h"

namespace {

using testing_support::Test_Index_Object;
using testing_support::Test_World;

// A pond of water (terrain 1) at columns 3..5 of rows 2..4.
struct World_Fixture : Test_World {
  World_Fixture() : Test_World(24, 16) {
    for (int y = 2; y <= 4; ++y)
      for (int x = 3; x <= 5; ++x) set_terrain(x, y, 1);
  }
};

TEST(World_Map_Host, TheIndexReadsTheMapsTerrainAndSetsItsLinks) {
  World_Fixture f;
  KVO_Obstruction_Index index;
  ASSERT_TRUE(index.setup(&f));
  EXPECT_EQ(index.get_width(), 24);
  index.fill_terrain_classes();
  EXPECT_EQ(index.get_tile_word(4, 3), 1u);
  EXPECT_EQ(index.get_tile_word(6, 3), 4u);

  Test_Index_Object hall(3, 12.0f, 8.0f, 1.5f, 1.5f, 10, 2, 1);
  ASSERT_TRUE(index.place_object(&hall));
  int32_t rx = -1, ry = -1, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(f.tile_link_area(10, 6, rx, ry, x0, y0, x1, y1));
  EXPECT_EQ(std::vector<int>({rx, ry, x0, y0, x1, y1}), std::vector<int>({12, 8, 10, 6, 13, 9}));
  EXPECT_EQ(index.get_tile_word(11, 7), 4u | 2u << 8 | 0x4000u | 1u << 16);

  // Seeing one tile of the hall explores all of it, and the map's fog bytes follow.
  KVO_Unified_Visibility_Map unified(24, 16);
  KVO_Visible_Map seen(&f, &unified, 1);
  const int fresh = seen.reveal_circle(9, 8, 1, false, true);
  EXPECT_EQ(fresh, 9 + 16 - 3);
  EXPECT_EQ(seen.get_byte(13, 6), 0);
  EXPECT_EQ(f.map().get_tile(13, 6)->drawn_visibility, 128);
  EXPECT_EQ(f.map().get_tile(9, 8)->drawn_visibility, 15);

  EXPECT_TRUE(index.remove_object(&hall));
  EXPECT_FALSE(f.tile_link_area(10, 6, rx, ry, x0, y0, x1, y1));
  EXPECT_EQ(index.get_tile_word(11, 7), 4u);
}

TEST(World_Map_Host, ZonesAndLocationsReadTheWorld) {
  World_Fixture f;
  KVO_Zone_Map_List zones(&f);
  KVO_Zone_Map* z = zones.get_zone_map(std::vector<float>{1.0f, 0.0f});
  EXPECT_EQ(z->get_zone_count(), 2);
  EXPECT_EQ(z->get_zone(4, 3), 1);
  EXPECT_EQ(z->get_zone_size(1), 9);

  Test_Index_Object deer(7, 15.5f, 4.25f, 0.3f, 0.3f, 5, 2, 0);
  deer.prototype->visible_list_flag = 1;
  deer.prototype->visible_list_kind = 2;
  f.add_object(&deer);
  KVO_Object_Location_Lists lists(&f, 1, 5);
  KVO_Tile_List tiles;
  tiles.add(15, 4);
  lists.add_from_tiles(tiles);
  ASSERT_EQ(lists.get_entries(2).size(), 1u);
  EXPECT_EQ(lists.get_entries(2)[0].x, 15);
  lists.add(7, 0);
  lists.add(8, 0);  // no such object in the world
  EXPECT_EQ(lists.get_entries(0).size(), 1u);
  f.remove_object(&deer);
}

}  // namespace
