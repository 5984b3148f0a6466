// The indexes, zone maps, visibility and location lists on the world's own map and objects,
// through the host record the world fills.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testing/test_world.h"
#include "world/kvo_air_obstruction_index.h"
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

// A tile keeps its objects in the order they came to it, and a loaded game brings them back
// in another: the objects of a newly explored tile enter the location lists by id either way.
TEST(World_Map_Host, ObjectsOfOneTileEnterTheLocationListsByIdWhateverTheirOrderOnTheTile) {
  std::vector<std::vector<int32_t>> listed;
  for (bool reversed : {false, true}) {
    World_Fixture f;
    Test_Index_Object tree(6, 15.5f, 4.5f, 0.3f, 0.3f, 5, 2, 0), stump(207, 15.5f, 4.5f, 0.3f, 0.3f, 5, 2, 0);
    for (Test_Index_Object* o : {&tree, &stump}) {
      o->prototype->visible_list_flag = 1;
      o->prototype->visible_list_kind = 2;
    }
    for (Test_Index_Object* o : reversed ? std::vector{&stump, &tree} : std::vector{&tree, &stump}) f.add_object(o);
    KVO_Object_Location_Lists lists(&f, 1, 5);
    KVO_Tile_List tiles;
    tiles.add(15, 4);
    lists.add_from_tiles(tiles);
    listed.emplace_back();
    for (const auto& e : lists.get_entries(2)) listed.back().push_back(e.id);
    f.remove_object(&stump);
    f.remove_object(&tree);
  }
  EXPECT_EQ(listed[0], (std::vector<int32_t>{6, 207}));
  EXPECT_EQ(listed[1], listed[0]);
}

}  // namespace

namespace {

TEST(World_Map_Host, EveryNewGridMakesAndPublishesTheMapsStructures) {
  KVO_Game_World world;
  auto map = std::make_unique<KVO_Map>(&world);
  map->new_map(30, 20);
  ASSERT_NE(map->ground_index, nullptr);
  EXPECT_EQ(ground_obstruction_index, map->ground_index.get());
  EXPECT_EQ(air_obstruction_index, static_cast<KVO_Obstruction_Index*>(map->air_index.get()));
  EXPECT_EQ(map->ground_index->get_width(), 30);
  EXPECT_EQ(map->air_index->get_height(), 20);
  EXPECT_EQ(map->visibility->get_width(), 30);
  EXPECT_EQ(visibility_rows[19], &map->visibility->word(0, 19));
  EXPECT_EQ(visible_object_lists, map->visible_objects.get());
  EXPECT_EQ(map->zone_maps->get_count(), 0);
  // The new grid's index may reuse the old one's memory, so its size tells it apart.
  map->new_map(10, 10);
  EXPECT_EQ(ground_obstruction_index, map->ground_index.get());
  EXPECT_EQ(map->ground_index->get_width(), 10);
  map.reset();
  EXPECT_EQ(ground_obstruction_index, nullptr);
  EXPECT_EQ(air_obstruction_index, nullptr);
  EXPECT_EQ(visible_object_lists, nullptr);
}

TEST(World_Map_Host, TheSavedMapRecordCarriesZonesAndVisibility) {
  KVO_Game_World world;
  KVO_Map map(&world);
  map.new_map(9, 7);
  for (int x = 2; x < 5; ++x) map.get_tile(x, 3)->terrain = 1;
  map.zone_maps->get_zone_map(std::vector<float>{1.0f, 0.0f});
  map.visibility->word(4, 5) = 0x00060002u;
  KVO_Memory_Writer out;
  map.write_state(out);
  // The zone map list follows the sizes: one map of 255 + 1,020 bytes, the grid, the vector
  // and the zone count; the unified map ends the record.
  EXPECT_EQ(out.bytes.size(), 8 + (4 + 255 + 1020 + 63 + 4 + 8 + 4) + 2 + 2 * 63 + 8 + (8 + 63 * 4u));

  KVO_Game_World other_world;
  KVO_Map other(&other_world);
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
  ASSERT_TRUE(other.read_state(in));
  EXPECT_EQ(in.position(), out.bytes.size());
  ASSERT_EQ(other.zone_maps->get_count(), 1);
  EXPECT_EQ(other.zone_maps->get_zone_map_by_index(0)->get_zone(3, 3), 1);
  EXPECT_EQ(other.zone_maps->get_zone_map_by_index(0)->get_zone_count(), 2);
  EXPECT_EQ(other.visibility->get_word(4, 5), 0x00060002u);
  KVO_Memory_Writer again;
  other.write_state(again);
  EXPECT_EQ(again.bytes, out.bytes);
  // A damaged zone map list fails the read before the old grid goes.
  std::vector<uint8_t> bad = out.bytes;
  bad[8 + 3] = 0x7F;
  KVO_Memory_Reader bad_in(bad.data(), bad.size());
  EXPECT_FALSE(other.read_state(bad_in));
  EXPECT_EQ(other.width, 9);
}

}  // namespace
