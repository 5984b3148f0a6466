// Tile object lists in their size classes, and the tile picture cache.
#include "world/kvo_tile_lists.h"

#include <gtest/gtest.h>

#include "media/kvo_shape.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"

namespace {

// Class 0 holds two objects, so the third add moves the tile to a class-1 list and gives the first
// list back to its pool. Comparing list pointers shows which list the tile holds.
TEST(Tile_Lists, SizeClassesFollowTheCount) {
  KVO_Game_World world;
  KVO_Map map(&world);
  map.new_map(16, 16);
  KVO_Tile* t = map.get_tile(3, 3);
  std::vector<std::unique_ptr<KVO_Static_Object>> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(std::make_unique<KVO_Static_Object>());
  map.add_tile_object(t, objects[0].get());
  map.add_tile_object(t, objects[1].get());
  KVO_Static_Object** class0 = t->objects;
  EXPECT_EQ(map.tile_lists->pool(0).lists_made(), 1);
  map.add_tile_object(t, objects[2].get());
  EXPECT_NE(t->objects, class0) << "three objects take a class-1 list";
  EXPECT_EQ(map.tile_lists->pool(1).lists_made(), 1);
  // Removing the first of three puts the third in its place and goes back to class 0.
  map.remove_tile_object(t, objects[0].get());
  EXPECT_EQ(t->object_count, 2);
  // The list was 0, 1, 2; the last entry fills the gap and leaves 2, 1. The order of a tile's
  // objects, and any index into them, does not survive a removal.
  EXPECT_EQ(t->objects[0], objects[2].get());
  EXPECT_EQ(t->objects[1], objects[1].get());
  EXPECT_EQ(t->objects, class0) << "the returned class-0 list is reused first";
  map.remove_tile_object(t, objects[0].get());   // not on the tile: nothing
  EXPECT_EQ(t->object_count, 2);
  map.remove_tile_object(t, objects[1].get());
  map.remove_tile_object(t, objects[2].get());
  EXPECT_EQ(t->object_count, 0);
  EXPECT_EQ(t->objects, nullptr);
}

TEST(Tile_Lists, AtMost250AndBlocksGrow) {
  KVO_Game_World world;
  KVO_Map map(&world);
  map.new_map(8, 8);   // 64 tiles: class-0 blocks of 8 lists
  KVO_Static_Object o;
  // The same object goes in each time, since adding does not look for duplicates. The 251st add is
  // dropped and the count stays at 250.
  for (int i = 0; i < 251; ++i) map.add_tile_object(map.get_tile(0, 0), &o);
  EXPECT_EQ(map.get_tile(0, 0)->object_count, 250);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (x || y) map.add_tile_object(map.get_tile(x, y), &o);
  EXPECT_EQ(map.tile_lists->pool(0).blocks_made(), 8);
  // One of the other 63 tiles takes the list that tile (0, 0) left behind, so the pool makes 1 +
  // 62 lists. The block count alone would not show this: 63 and 64 lists both need 8 blocks of 8.
  EXPECT_EQ(map.tile_lists->pool(0).lists_made(), 63) << "the list tile (0, 0) outgrew was reused";
  EXPECT_EQ(KVO_Tile_List_Pools::size_class(12), 2);
  EXPECT_EQ(KVO_Tile_List_Pools::size_class(13), 3);
}

// Each run of the destructor adds 1 with the tile's guard set and 100 without it, so a total of 1
// can only mean a single, guarded delete. The probe keeps bare pointers: the counter and the tile
// must outlive it.
struct Deleted_Probe : KVO_Static_Object {
  explicit Deleted_Probe(int* count, KVO_Tile* t) : count_(count), tile_(t) {}
  ~Deleted_Probe() override { *count_ += tile_->deleting_guard ? 1 : 100; }
  int* count_;
  KVO_Tile* tile_;
};

TEST(Tile_Lists, DeleteAndFind) {
  KVO_Game_World world;
  KVO_Map map(&world);
  map.new_map(4, 4);
  KVO_Tile* t = map.get_tile(1, 1);
  int deleted = 0;
  // Made with new because delete_tile_object destroys the object it takes off. The trees below are
  // locals and must not go through that call.
  map.add_tile_object(t, new Deleted_Probe(&deleted, t));
  KVO_Master_Static_Object tree, rock;
  tree.id = 12;
  tree.unit_class = 15;
  rock.id = 13;
  KVO_Static_Object near_tree, far_tree, dying_tree;
  near_tree.master = far_tree.master = dying_tree.master = &tree;
  near_tree.x = 1.2f;
  far_tree.x = 1.9f;
  dying_tree.x = 1.1f;
  dying_tree.state = 3;
  map.add_tile_object(t, &far_tree);
  map.add_tile_object(t, &dying_tree);
  map.add_tile_object(t, &near_tree);
  map.delete_tile_object(t, 0);
  EXPECT_EQ(deleted, 1) << "deleted once, with the tile's guard set";
  EXPECT_EQ(t->deleting_guard, 0);
  // No tree sets a y, so x decides: from 1.0, dying_tree is 0.1 away, near_tree 0.2 and far_tree
  // 0.9. The range 1 to 2 shuts out dying_tree, whose state is 3; the 0, 0 of the next call lets
  // it in.
  EXPECT_EQ(map.find_nearest_tile_object(t, 12, 1.0f, 0.0f, 1, 2, nullptr), &near_tree);
  EXPECT_EQ(map.find_nearest_tile_object(t, 12, 1.0f, 0.0f, 0, 0, nullptr), &dying_tree);
  // Without a point to measure from, the tree returned depends on the list's order, so the check
  // only asks that there is one.
  EXPECT_NE(map.find_nearest_tile_object(t, 12, -1.0f, -1.0f, 0, 0, nullptr), nullptr) << "first match";
  EXPECT_EQ(map.find_nearest_tile_object(t, 13, 1.0f, 1.0f, 0, 0, nullptr), nullptr);
  EXPECT_EQ(map.find_tile_object_by_class(t, 15), t->objects[0]);
  EXPECT_EQ(map.find_tile_object_by_class(t, 16), nullptr);
}

// A picture source with a screen window; its pictures are empty shapes, counted, never drawn.
struct Fake_Source : KVO_Tile_Picture_Source {
  int made = 0;
  KVO_Shape* make_picture(int32_t) override {
    ++made;
    static const uint8_t nothing[1] = {0};
    return new KVO_Shape(nothing, 0);
  }
  int32_t scroll_x() override { return 0; }
  int32_t scroll_y() override { return 0; }
  int32_t view_width() override { return 800; }
  int32_t view_height() override { return 600; }
};

TEST(Picture_Cache, CapacityByInstalledMemory) {
  struct Case {
    uint64_t megabytes;
    int64_t less;   // bytes below the whole megabytes: machines report a little under them
    int32_t capacity;
    bool low;
  };
  // Up to 34 MB is low memory with capacity 0, 35 to 40 gives 400, 41 to 64 gives 1200 and 65
  // gives 2500. For example, 65 MB less 900,000 bytes comes back to exactly 65 and gets 2500; one
  // byte less rounds down to 64 and gets 1200.
  for (const Case& c : {Case{32, 0, 0, true}, Case{34, 0, 0, true}, Case{36, 0, 400, false}, Case{40, 0, 400, false},
                        Case{41, 0, 1200, false}, Case{48, 0, 1200, false}, Case{64, 0, 1200, false},
                        Case{65, 0, 2500, false},
                        // 900,000 bytes are added before rounding down to megabytes.
                        Case{35, 800000, 400, false}, Case{35, 900001, 0, true}, Case{41, 500000, 1200, false},
                        Case{65, 900000, 2500, false}, Case{65, 900001, 1200, false}}) {
    bool low = false;
    const uint64_t total = (c.megabytes << 20) - uint64_t(c.less);
    EXPECT_EQ(KVO_Tile_Picture_Cache::capacity_for_memory(total, low), c.capacity) << c.megabytes << " - " << c.less;
    EXPECT_EQ(low, c.low) << c.megabytes << " - " << c.less;
  }
}

TEST(Picture_Cache, LowMemoryModeSharesSeventeenPictures) {
  Fake_Source source;
  {
    KVO_Tile_Picture_Cache cache(&source, uint64_t(32) << 20);
    EXPECT_TRUE(cache.low_memory());
    EXPECT_EQ(source.made, 17);
    KVO_Tile a{}, b{};
    a.shape_type = b.shape_type = 3;
    EXPECT_EQ(cache.get(&a), cache.get(&b));
    // Both tiles hold the same picture, so a release may clear only the reference of the tile it
    // is given.
    cache.release(&a);
    EXPECT_EQ(a.picture, nullptr);
    EXPECT_NE(b.picture, nullptr);
  }
}

// A full cache of 400 pictures (36 MB installed), with tiles on and off screen.
struct Full_Cache : ::testing::Test {
  // The tiles outlive the cache, which clears their picture references when it goes.
  std::vector<KVO_Tile> tiles = std::vector<KVO_Tile>(402);
  Fake_Source source;
  KVO_Tile_Picture_Cache cache{&source, uint64_t(36) << 20};
  // Tiles 0 to 399 get their pictures in that order, so tile 0 holds the oldest. Tile 400 stays
  // without one, for the tests to ask with. The function returns void because the ASSERT macros
  // need it.
  void fill(uint8_t shape, int16_t screen_x) {
    for (int i = 0; i < 400; ++i) {
      tiles[size_t(i)].shape_type = shape;
      tiles[size_t(i)].screen_x = screen_x;
      tiles[size_t(i)].screen_y = 300;   // the middle of the 800 x 600 view
      ASSERT_NE(cache.get(&tiles[size_t(i)]), nullptr);
    }
    ASSERT_EQ(cache.count(), 400);
  }
};

TEST_F(Full_Cache, OffScreenPicturesAreReusedFirst) {
  fill(3, 100);
  tiles[5].screen_x = 5000;   // scrolled out of the window
  KVO_Tile& fresh = tiles[400];
  fresh.shape_type = 3;
  // Read before the get below, which clears tile 5's reference.
  KVO_Shape* p = tiles[5].picture;
  EXPECT_EQ(cache.get(&fresh), p);
  EXPECT_EQ(tiles[5].picture, nullptr);
  EXPECT_EQ(source.made, 400);
}

TEST_F(Full_Cache, AnotherShapesFreePictureIsRebuilt) {
  fill(3, 100);
  // Tile 0 gives its picture back and takes a shape-0 one; then releases that too.
  cache.release(&tiles[0]);
  tiles[0].shape_type = 0;
  KVO_Tile& zero = tiles[0];
  ASSERT_NE(cache.get(&zero), nullptr);   // rebuilt from the free shape-3 picture
  cache.release(&zero);
  ASSERT_EQ(cache.free_count(0), 1);
  KVO_Tile& three = tiles[400];
  three.shape_type = 3;
  // Taken after the shape-0 rebuild, so the rise of 1 belongs to the last get alone.
  const int made = source.made;
  EXPECT_NE(cache.get(&three), nullptr);
  EXPECT_EQ(cache.free_count(0), 0) << "the free shape-0 picture was taken";
  EXPECT_EQ(source.made, made + 1) << "and rebuilt for shape 3";
  EXPECT_EQ(cache.in_use(3), 400);
}

TEST_F(Full_Cache, EveryPictureOfTheShapeOnScreenTakesTheOldest) {
  fill(5, 100);
  KVO_Tile& fresh = tiles[400];
  fresh.shape_type = 5;
  KVO_Shape* oldest = tiles[0].picture;
  EXPECT_EQ(cache.get(&fresh), oldest) << "no endless search";
  EXPECT_EQ(tiles[0].picture, nullptr);
  EXPECT_EQ(cache.in_use(5), 400);
}

TEST_F(Full_Cache, OnScreenPicturesOfOtherShapesNarrowTheWindow) {
  fill(2, 100);
  tiles[7].screen_x = 700;   // the first to leave the narrowing window
  KVO_Tile& fresh = tiles[400];
  fresh.shape_type = 9;
  // No picture is free, none has shape 9, and tile 7 at 700 is still inside the 800-wide view, so
  // the cache has to take a picture that is on screen. The total stays at 400: 399 of shape 2 and
  // one of shape 9.
  EXPECT_NE(cache.get(&fresh), nullptr);
  EXPECT_EQ(tiles[7].picture, nullptr);
  EXPECT_EQ(cache.in_use(9), 1);
  EXPECT_EQ(cache.in_use(2), 399);
  cache.clear();
  EXPECT_EQ(cache.count(), 0);
  EXPECT_EQ(fresh.picture, nullptr);
}

}  // namespace
