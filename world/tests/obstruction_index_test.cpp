// The ground and air indexes: quadtree sizes and filing levels, the tile-word layout,
// object types, terrain entries, swap removal, extra entries, checksums and debug lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "testing/test_world.h"
#include "world/kvo_air_obstruction_index.h"
#include "world/kvo_obstruction_index.h"

namespace {

using testing_support::Test_World;
using testing_support::Test_Index_Object;

// Checks the ground index, and a smaller set of the air index's answers, by placing test objects
// in a made-up world and reading back buckets, entries and tile words. An object filed in the
// quadtree gets a main entry in one bucket, and its footprint may also be marked in the tile grid;
// queries and checksums then read that state. The index needs a host through setup before it takes
// objects. Tests that depend on terrain set the host's tiles first and then fill the terrain
// classes. Most tests use this fixture, whose setup is an EXPECT because a constructor cannot hold
// a gtest ASSERT.
struct Index_Fixture {
  explicit Index_Fixture(int w = 120, int h = 120) : host(w, h) { EXPECT_TRUE(index.setup(&host)); }
  // Declared before the index, so it is built first and destroyed last; the index is handed its
  // address in setup.
  Test_World host;
  KVO_Obstruction_Index index;
};

TEST(Obstruction_Index, QuadtreeSizesFollowTheLargerSide) {
  // The root is the smallest power of two strictly above the larger side, and at least 8: 120
  // gives 128, but 256 gives 512. Levels halve the side down to 8, so 128, 64, 32, 16, 8 make 5.
  // Buckets are 1 + 4 + 16 + 64 + 256 = 341. The pool is a quarter of the tiles, 120 * 120 / 4 =
  // 3600, with half of that as growth, and 16 is the floor for both.
  struct Case {
    int w, h, root, levels, buckets, pool, growth;
  } cases[] = {
      {120, 120, 128, 5, 341, 3600, 1800},
      {256, 256, 512, 7, 5461, 16384, 8192},
      {128, 40, 256, 6, 1365, 1280, 640},
      {1, 1, 8, 1, 1, 16, 16},  // one level; the border entries take the first block
  };
  for (const Case& c : cases) {
    Test_World host(c.w, c.h);
    KVO_Obstruction_Index index;
    ASSERT_TRUE(index.setup(&host)) << c.w;
    EXPECT_EQ(index.get_root_side(), c.root) << c.w;
    EXPECT_EQ(index.get_level_count(), c.levels) << c.w;
    EXPECT_EQ(index.get_bucket_total(), c.buckets) << c.w;
    EXPECT_EQ(index.entry_pool()->get_total(), c.pool) << c.w;
    EXPECT_EQ(index.entry_pool()->get_growth(), c.growth) << c.w;
  }
  // One tile past 256 on the larger side is refused, however short the other side is; 256 itself
  // passes above.
  Test_World big(257, 10);
  KVO_Obstruction_Index index;
  EXPECT_FALSE(index.setup(&big));
}

TEST(Obstruction_Index, LevelDescriptorsNumberBucketsLevelByLevel) {
  Index_Fixture f;
  // Level k has 4^k buckets, so each level starts where the sum of the earlier ones ends: 1 + 4 +
  // 16 + 64 = 85 for level 4.
  const int first[] = {0, 1, 5, 21, 85};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(f.index.get_level(k).level, k);
    EXPECT_EQ(f.index.get_level(k).side, 128 >> k);
    // The shift is the power of two of the cell side, so a tile coordinate shifted right by it
    // gives the cell's column or row: at level 4 it is 3, and tile 10 falls in column 1.
    EXPECT_EQ(f.index.get_level(k).shift, 7 - k);
    EXPECT_EQ(f.index.get_level(k).first, first[k]);
  }
  // Levels this map does not use keep -1, so they cannot be mistaken for level 0 or bucket 0.
  for (int k = 5; k < KVO_Obstruction_Index::max_levels; ++k) {
    EXPECT_EQ(f.index.get_level(k).level, -1);
    EXPECT_EQ(f.index.get_level(k).first, -1);
  }
}

TEST(Obstruction_Index, ObjectsFileInTheSmallestCellHoldingTheirBox) {
  // A bucket number is the level's first bucket plus row * cells per side + column. At level 4
  // there are 16 cells per side, and tile 10 is in row 1 and column 1, hence 85 + 16 + 1 = 102.
  struct Case {
    float x, rx;
    int level, bucket;
  } cases[] = {
      {10.5f, 0.5f, 4, 85 + 1 * 16 + 1},  // tiles 8..15
      {8.0f, 0.5f, 3, 21},                // 7.5..8.5 straddles 8: the 16-tile cell 0..15
      {16.0f, 0.5f, 2, 5},                // 15.5..16.5 straddles 16: the 32-tile cell 0..31
      {64.0f, 0.5f, 0, 0},                // straddles the middle: the root
      {11.0f, 1.0f, 4, 85 + 16 + 1},      // 10..12 ends before 12: the box is 10..11
  };
  for (const Case& c : cases) {
    Index_Fixture f;
    Test_Index_Object o(7, c.x, 10.5f, c.rx, 0.5f, 3);
    ASSERT_TRUE(f.index.place_object(&o));
    ASSERT_NE(o.main_entry, nullptr);
    EXPECT_EQ(o.main_entry->bucket, c.bucket) << c.x;
    // The small subtraction makes the far edge exclusive: 11 + 1 = 12 becomes 11.999999 and
    // truncates to tile 11. Without it a box ending exactly on a cell boundary would count the
    // next cell and land on a coarser level.
    EXPECT_EQ(f.index.level_of(static_cast<int>(c.x - c.rx), 10, static_cast<int>(c.x + c.rx - 0.000001), 10),
              c.level)
        << c.x;
    EXPECT_EQ(o.main_entry->id, 7);
    EXPECT_EQ(o.main_entry->kind, 2);
  }
}

TEST(Obstruction_Index, BoxesOffTheMapAreFiledByTheirPartOnIt) {
  Index_Fixture f;
  // Its box is -3..1 on both axes, which leaves only tile 0 on the map.
  Test_Index_Object low(1, -1.0f, -1.0f, 2.0f, 2.0f, 2, 4);
  // Wholly right of the map in x, so its column is held at 119; in y it covers 117.5..121.5, cut
  // to rows 117..119. Both rows fall in cell row 14 (117 >> 3 and 119 >> 3), so it still fits the
  // finest level.
  Test_Index_Object high(2, 200.0f, 119.5f, 2.0f, 2.0f, 3);
  // These values are far outside the int range, where a float to int conversion is undefined in
  // C++, so they have to be limited before they become tiles.
  Test_Index_Object wild(3, 1e30f, -1e30f, 1.0f, 1.0f, 2, 4);
  ASSERT_TRUE(f.index.place_object(&low));
  ASSERT_TRUE(f.index.place_object(&high));
  ASSERT_TRUE(f.index.place_object(&wild));
  EXPECT_EQ(low.main_entry->bucket, f.index.bucket_of(4, 0, 0));
  EXPECT_EQ(high.main_entry->bucket, f.index.bucket_of(4, 119, 117));
  // Only the footprint's tiles on the map are marked.
  EXPECT_NE(f.index.get_tile_word(0, 0) & tile_word::covered, 0u);
  // The box ends at 1, and the far edge is exclusive, so tile 1 stays free.
  EXPECT_EQ(f.index.get_tile_word(1, 1) & tile_word::covered, 0u);
  // Tile bounds past the map are cut to it and the call still succeeds.
  EXPECT_TRUE(f.index.mark_tiles(110, 110, 500, 500, 1, 1, nullptr));
  EXPECT_NE(f.index.get_tile_word(119, 119) & tile_word::covered, 0u);
  EXPECT_TRUE(f.index.remove_object(&low));
  EXPECT_TRUE(f.index.remove_object(&high));
  EXPECT_TRUE(f.index.remove_object(&wild));
}

TEST(Obstruction_Index, TileWordsCarryClassOwnerAndTheGateBit) {
  Index_Fixture f;
  f.host.set_terrain(5, 5, 1);
  f.host.set_terrain(6, 5, 37);
  // Turns the host's terrain types into class bits in the low part of each word: here type 1 gives
  // 1, type 37 gives 2 and the untouched default gives 4.
  f.index.fill_terrain_classes();
  EXPECT_EQ(f.index.get_tile_word(5, 5), 1u);
  EXPECT_EQ(f.index.get_tile_word(6, 5), 2u);
  EXPECT_EQ(f.index.get_tile_word(7, 5), 4u);

  // A type 1 object lives in the tile grid only.
  Test_Index_Object wall(3, 6.0f, 6.0f, 1.0f, 1.0f, 1, 3, 2);
  EXPECT_TRUE(f.index.place_object(&wall));
  EXPECT_EQ(wall.main_entry, nullptr);
  // The object's class sits at bit 8, 0x4000 says covered, and the owner starts at bit 16. For
  // class 3 and owner 2 over terrain class 1 that is 0x24301.
  EXPECT_EQ(f.index.get_tile_word(5, 5), 1u | 3u << 8 | 0x4000u | 2u << 16);
  EXPECT_EQ(f.index.get_tile_word(6, 5), 2u | 3u << 8 | 0x4000u | 2u << 16);
  EXPECT_EQ(f.index.get_tile_word(7, 5), 4u);  // the footprint ends before x + rx
  EXPECT_EQ(f.index.get_tile_word(5, 7), 4u);
  EXPECT_TRUE(f.index.remove_object(&wall));
  // Removal clears the class, owner and covered bits but must leave the terrain class, which is
  // not written again here.
  EXPECT_EQ(f.index.get_tile_word(5, 5), 1u);
  EXPECT_EQ(f.index.get_tile_word(6, 5), 2u);

  Test_Index_Object gate(4, 20.5f, 20.5f, 0.5f, 0.5f, 2, 5, 7);
  EXPECT_TRUE(f.index.place_object(&gate));
  // Same layout with 0x8000 added for class 5; the rows are indexed by y first, then x.
  EXPECT_EQ(f.index.tile_rows()[20][20], 4u | 5u << 8 | 0x4000u | 0x8000u | 7u << 16);
  EXPECT_EQ(gate.main_entry->kind, 3);

  // No type or no class: nothing happens.
  Test_Index_Object none(5, 30.5f, 30.5f, 0.5f, 0.5f, 0, 1), classless(6, 30.5f, 30.5f, 0.5f, 0.5f, 2, 0);
  EXPECT_FALSE(f.index.place_object(&none));
  EXPECT_FALSE(f.index.place_object(&classless));
  // The refused objects must leave no trace in the tile grid either.
  EXPECT_EQ(f.index.get_tile_word(30, 30), 4u);
  EXPECT_FALSE(f.index.remove_object(&none));
}

TEST(Obstruction_Index, LinkedBuildingsSetTheirLinksOnlyOnTheFirstFiling) {
  Index_Fixture f;
  // Gives the linked object's reference tile followed by its tile bounds, or an empty vector where
  // the tile has no link.
  auto link_area = [&](int x, int y) {
    int32_t rx = -1, ry = -1, x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    if (!f.host.tile_link_area(x, y, rx, ry, x0, y0, x1, y1)) return std::vector<int>();
    return std::vector<int>({rx, ry, x0, y0, x1, y1});
  };
  Test_Index_Object b(9, 12.0f, 12.0f, 1.5f, 1.5f, 10, 2, 1);
  EXPECT_TRUE(f.index.place_object(&b));
  // Centre 12 with radius 1.5 spans 10.5..13.5, which is tiles 10..13 inclusive.
  EXPECT_EQ(link_area(10, 13), std::vector<int>({12, 12, 10, 10, 13, 13}));
  EXPECT_EQ(b.main_entry->shape_type, 2);
  // Moved, it keeps the links of its first filing.
  b.x = 14.0f;
  // Placing an object that is already filed refiles it, so no removal is needed first.
  EXPECT_TRUE(f.index.place_object(&b));
  EXPECT_EQ(link_area(10, 13), std::vector<int>({12, 12, 10, 10, 13, 13}));
  // Tile 15 lies in the moved box 12.5..15.5 but was outside the first one, so a link here would
  // mean that refiling had written links again.
  EXPECT_TRUE(link_area(15, 13).empty());
  // Removal clears the links of its place every time; the entry goes once.
  b.x = 12.0f;
  // Links are cleared at the object's current position, which is why x goes back to 12 first; from
  // 14 the links at tile 10 would not be reached.
  EXPECT_TRUE(f.index.remove_object(&b));
  EXPECT_TRUE(link_area(10, 13).empty());
  EXPECT_FALSE(f.index.remove_object(&b));
  EXPECT_EQ(b.main_entry, nullptr);
}

TEST(Obstruction_Index, CirclesKeepTheirRadiusAndABoxOfBothRadii) {
  Index_Fixture f;
  Test_Index_Object c(11, 40.0f, 40.0f, 1.5f, 0.5f, 5);
  ASSERT_TRUE(f.index.place_object(&c));
  const auto& g = c.main_entry->geometry;
  // The layout is centre, radius, squared radius, then the box. The radius comes from rx alone
  // (1.5 * 1.5 = 2.25), while the box uses both radii, so y runs only 39.5..40.5. Exact float
  // comparison works because these values are exact in binary.
  EXPECT_EQ(std::vector<float>(g.begin(), g.end()),
            std::vector<float>({40.0f, 40.0f, 1.5f, 2.25f, 38.5f, 39.5f, 41.5f, 40.5f}));
  // Selectors are indexes into the geometry array that pick out the box: a circle's box starts at
  // element 4, a rectangle's at 0.
  EXPECT_EQ(c.main_entry->selectors[0], 4);
  // A type with no geometry is filed but answers false.
  Test_Index_Object odd(12, 50.5f, 50.5f, 0.5f, 0.5f, 7);
  // False here does not mean unfiled: the entry exists and sits in a bucket, so it still has to be
  // removed like others.
  EXPECT_FALSE(f.index.place_object(&odd));
  ASSERT_NE(odd.main_entry, nullptr);
  EXPECT_GE(odd.main_entry->bucket, 0);
}

TEST(Obstruction_Index, TerrainEntriesAreAddedOnceAndRestoreEveryWord) {
  Index_Fixture f(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) f.host.set_terrain(x, y, (x * 7 + y * 3) % 5 == 0 ? 1 : 0);
  f.index.fill_terrain_classes();
  Test_Index_Object wall(1, 10.0f, 10.0f, 2.0f, 2.0f, 1, 3, 2);
  // The wall is placed before the snapshot so that restoring must also bring back covered words,
  // not just bare terrain.
  f.index.place_object(&wall);
  std::vector<uint32_t> before;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) before.push_back(f.index.get_tile_word(x, y));
  const uint32_t sum = f.index.get_tile_checksum();

  // Land units may stand on class 4 only: water tiles become entries.
  f.index.add_terrain_entries(3.5f, 20.2f, 0.0f, 5.0f, 4);
  const int n = f.index.get_terrain_entry_count();
  int water = 0;
  for (int y = 5; y <= 20; ++y)
    for (int x = 0; x <= 3; ++x) water += f.host.tile_terrain(x, y) == 1;
  // The terrain formula makes a tile water where x and y agree modulo 5. Rows 5..20 thus have one
  // water tile each within columns 0..3, except rows 9, 14 and 19, which makes 13.
  EXPECT_EQ(n, water);
  EXPECT_NE(f.index.get_tile_word(0, 5) & tile_word::terrain_entry, 0u);
  // The same tiles with the corners swapped: an unchanged count shows that a tile already flagged
  // is not entered a second time.
  f.index.add_terrain_entries(0.0f, 5.0f, 3.5f, 20.2f, 4);
  EXPECT_EQ(f.index.get_terrain_entry_count(), n);
  f.index.remove_terrain_entries();
  EXPECT_EQ(f.index.get_terrain_entry_count(), 0);
  std::vector<uint32_t> after;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) after.push_back(f.index.get_tile_word(x, y));
  EXPECT_EQ(after, before);
  EXPECT_EQ(f.index.get_tile_checksum(), sum);
  // Entries went back to the pool: the next run takes no new block.
  const int blocks = f.index.entry_pool()->get_block_count();
  // The whole map has 1600 / 5 = 320 water tiles, within the pool's 40 * 40 / 4 = 400 entries, so
  // growth is not expected if the first run gave its entries back.
  f.index.add_terrain_entries(0, 0, 39, 39, 4);
  f.index.remove_terrain_entries();
  EXPECT_EQ(f.index.entry_pool()->get_block_count(), blocks);
}

TEST(Obstruction_Index, RemovingFromTheMiddleOfABucketMovesTheLastIntoItsPlace) {
  Index_Fixture f;
  // All three boxes lie within tiles 8..15 on both axes, so they share one finest cell and its
  // list order can be checked.
  Test_Index_Object a(1, 9.5f, 9.5f, 0.4f, 0.4f, 3), b(2, 10.5f, 9.5f, 0.4f, 0.4f, 3), c(3, 11.5f, 9.5f, 0.4f, 0.4f, 3);
  for (auto* o : {&a, &b, &c}) f.index.place_object(o);
  const int bucket = a.main_entry->bucket;
  ASSERT_EQ(b.main_entry->bucket, bucket);
  ASSERT_EQ(c.main_entry->bucket, bucket);
  EXPECT_TRUE(f.index.remove_object(&b));
  // A reference to the live list, so the checks after the next removal see its new contents.
  const auto& list = f.index.get_bucket(bucket).entries;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], a.main_entry);
  EXPECT_EQ(list[1], c.main_entry);
  // Position is the entry's index in its bucket's list. The entry that is moved must have it
  // updated, or its own later removal would take out the wrong slot.
  EXPECT_EQ(c.main_entry->position, 1);
  f.index.remove_object(&a);
  EXPECT_EQ(list[0], c.main_entry);
  EXPECT_EQ(c.main_entry->position, 0);
  f.index.remove_entry(nullptr);  // does nothing
  EXPECT_FALSE(f.index.remove_object(&a));
}

TEST(Obstruction_Index, MovingAnObjectRefilesItAndFlagsMarkItMoving) {
  Index_Fixture f;
  Test_Index_Object u(5, 10.5f, 10.5f, 0.3f, 0.3f, 5, 2);
  f.index.place_object(&u);
  const int first = u.main_entry->bucket;
  u.x = 100.5f;
  f.index.place_object(&u);
  EXPECT_NE(u.main_entry->bucket, first);
  // Refiling has to empty the old bucket, or queries there would still find the unit at its former
  // place.
  EXPECT_TRUE(f.index.get_bucket(first).entries.empty());
  f.index.set_object_flags(&u, 0x10);
  // The passed flags are combined with bit 0x01, which survives both this call and the one with 0,
  // while 0x10 is replaced.
  EXPECT_EQ(u.main_entry->flags, 0x11);
  f.index.set_object_flags(&u, 0);
  EXPECT_EQ(u.main_entry->flags, 0x01);
}

TEST(Obstruction_Index, ChangeCallbackSeesEveryTileChange) {
  Index_Fixture f;
  struct Seen {
    int calls = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  } seen;
  // The callback gets its state through the void pointer, so the lambda captures nothing and
  // converts to a plain function pointer.
  f.index.set_change_callback(
      [](void* d, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        auto* s = static_cast<Seen*>(d);
        ++s->calls, s->x0 = x0, s->y0 = y0, s->x1 = x1, s->y1 = y1;
      },
      &seen);
  Test_Index_Object b(1, 20.0f, 30.0f, 2.0f, 1.0f, 2, 1);
  f.index.place_object(&b);
  // One call for the whole box, not one for each of its 4 * 2 tiles.
  EXPECT_EQ(seen.calls, 1);
  // The reported bounds are inclusive tiles: x from 18 to 22 exclusive gives 18..21, and y from 29
  // to 31 exclusive gives 29..30.
  EXPECT_EQ(std::vector<int>({seen.x0, seen.y0, seen.x1, seen.y1}), std::vector<int>({18, 29, 21, 30}));
  f.index.remove_object(&b);
  EXPECT_EQ(seen.calls, 2);
  // Also keeps the index from holding a pointer to seen, which is destroyed before f because it
  // was declared after it.
  f.index.set_change_callback(nullptr, nullptr);
  f.index.place_object(&b);
  EXPECT_EQ(seen.calls, 2);
}

TEST(Obstruction_Index, TerrainMaskReadsOnlyTheFactorsTheRestrictionHolds) {
  Index_Fixture f;
  // Exactly three factors: nothing beyond them is read.
  const std::vector<float> three{0.0f, 1.0f, 0.5f};
  // Each factor is indexed by terrain type, and any above zero adds that type's class bit. Type 0
  // has factor 0, so its class 4 is missing; 0.5 counts as much as 1.
  EXPECT_EQ(f.index.get_terrain_mask(three), 1u | 2u);
  std::vector<float> forty(40, 0.0f);
  forty[35] = 1.0f;  // past the 32 the mask reads
  EXPECT_EQ(f.index.get_terrain_mask(forty), 0u);
  forty[0] = 1.0f;
  forty[15] = 1.0f;
  // Type 0 adds class 4 and type 15 adds class 1; the factor at 35 still adds nothing.
  EXPECT_EQ(f.index.get_terrain_mask(forty), 4u | 1u);
  EXPECT_EQ(f.index.get_terrain_mask({}), 0u);
}

TEST(Obstruction_Index, ExtraEntriesAreEditedInSlotsAndRefiledOnCommit) {
  Index_Fixture f;
  Test_Index_Object o(21, 50.5f, 50.5f, 0.5f, 0.5f, 3);
  KVO_Obstruction_Index::Extra_Edit* slot = nullptr;
  // An edit hands out a slot holding the object's extra entries. The caller changes them there,
  // and they reach the buckets and the object's list only on commit.
  ASSERT_TRUE(f.index.begin_extra_edit(&o, &slot));
  for (int i = 0; i < 3; ++i) {
    // Entries must come from this index's own pool, since the index gives them back there when
    // they are removed.
    KVO_Obstruction_Entry* e = f.index.entry_pool()->allocate();
    e->flags = entry_active;
    e->object = &o;
    e->shape_type = i == 2 ? 5 : 3;
    e->selectors = i == 2 ? std::array<uint8_t, 4>{4, 5, 6, 7} : std::array<uint8_t, 4>{0, 1, 2, 3};
    const float x = 20.0f + 10 * i;
    // A rectangle stores its two corners. For the circle, element 2 is the radius, and the squared
    // radius and box are left for the commit to work out.
    e->geometry = {x, 20.0f, i == 2 ? 2.0f : x + 1, 21.0f, 0, 0, 0, 0};
    if (i == 2) e->geometry[0] = x, e->geometry[1] = 20.0f;
    slot->entries.push_back(e);
  }
  f.index.mark_extra_changed(slot, 0, 3);
  // Drops the middle rectangle before it was ever filed; the circle moves up to slot index 1.
  f.index.remove_extra_range(slot, 1, 1);
  ASSERT_EQ(slot->entries.size(), 2u);
  // Commit links the remaining entries to the object in slot order, gives them its id, files the
  // changed ones and clears their refile mark.
  EXPECT_TRUE(f.index.commit_extra_edit(slot));
  ASSERT_NE(o.extra_entries, nullptr);
  KVO_Obstruction_Entry* rect = o.extra_entries;
  KVO_Obstruction_Entry* circle = rect->next;
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->next, nullptr);
  EXPECT_EQ(rect->id, 21);
  EXPECT_EQ(rect->refile, 0);
  EXPECT_GE(rect->bucket, 0);
  // From centre (40, 20) and radius 2: squared radius 4, left edge 40 - 2 = 38, bottom edge 20 + 2
  // = 22.
  EXPECT_EQ(circle->geometry[3], 4.0f);
  EXPECT_EQ(circle->geometry[4], 38.0f);
  EXPECT_EQ(circle->geometry[7], 22.0f);
  // A collect over the circle's box finds it.
  KVO_Obstruction_Entry* out[4];
  int32_t n = 0;
  f.index.collect(39.0f, 21.0f, 39.0f, 21.0f, query_point, n, out, 4, no_passing_player, nullptr, 0);
  // The object itself was never placed, so its main box cannot add to the count.
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0], circle);

  // Sixteen edits at once at most.
  std::vector<std::unique_ptr<Test_Index_Object>> others;
  std::vector<KVO_Obstruction_Index::Extra_Edit*> slots;
  for (int i = 0; i < 16; ++i) {
    // Held by unique_ptr so that each object's address stays the same while the vector grows.
    others.push_back(std::make_unique<Test_Index_Object>(100 + i, 5.5f, 5.5f, 0.5f, 0.5f, 3));
    KVO_Obstruction_Index::Extra_Edit* s = nullptr;
    EXPECT_TRUE(f.index.begin_extra_edit(others.back().get(), &s));
    slots.push_back(s);
  }
  KVO_Obstruction_Index::Extra_Edit* none = nullptr;
  // The sixteen opens above succeed only because the earlier commit released its slot; this one is
  // the seventeenth.
  EXPECT_FALSE(f.index.begin_extra_edit(&o, &none));
  EXPECT_FALSE(f.index.begin_extra_edit(nullptr, &none));
  // Committing with no entries is allowed and frees the slot.
  for (auto* s : slots) f.index.commit_extra_edit(s);
  EXPECT_TRUE(f.index.remove_extra_entries(&o));
  EXPECT_EQ(o.extra_entries, nullptr);
  n = 0;
  f.index.collect(39.0f, 21.0f, 39.0f, 21.0f, query_point, n, out, 4, no_passing_player, nullptr, 0);
  EXPECT_EQ(n, 0);
}

TEST(Obstruction_Index, RemovingAFiledExtraEntryTakesItOutOfItsBucket) {
  Index_Fixture f;
  Test_Index_Object o(21, 50.5f, 50.5f, 0.5f, 0.5f, 3);
  KVO_Obstruction_Index::Extra_Edit* slot = nullptr;
  ASSERT_TRUE(f.index.begin_extra_edit(&o, &slot));
  for (float x : {20.0f, 30.0f}) {
    KVO_Obstruction_Entry* e = f.index.entry_pool()->allocate();
    e->flags = entry_active;
    e->object = &o;
    e->shape_type = 3;
    e->selectors = {0, 1, 2, 3};
    e->geometry = {x, 20.0f, x + 1, 21.0f, 0, 0, 0, 0};
    slot->entries.push_back(e);
  }
  f.index.mark_extra_changed(slot, 0, 2);
  ASSERT_TRUE(f.index.commit_extra_edit(slot));
  // Counts what a point query finds at x; y = 20.5 runs through the middle of both rectangles.
  auto found_at = [&](float x) {
    KVO_Obstruction_Entry* out[4];
    int32_t n = 0;
    f.index.collect(x, 20.5f, x, 20.5f, query_point, n, out, 4, no_passing_player, nullptr, 0);
    return n;
  };
  // Proves that both entries really are in buckets, so that the later 0 comes from the removal.
  ASSERT_EQ(found_at(20.5f), 1);
  ASSERT_EQ(found_at(30.5f), 1);
  // A later edit drops the first, already filed: no query may meet it in the free list.
  ASSERT_TRUE(f.index.begin_extra_edit(&o, &slot));
  // A new edit starts from the entries already committed, not from an empty slot.
  ASSERT_EQ(slot->entries.size(), 2u);
  f.index.remove_extra_range(slot, 0, 1);
  ASSERT_TRUE(f.index.commit_extra_edit(slot));
  EXPECT_EQ(found_at(20.5f), 0);
  EXPECT_EQ(found_at(30.5f), 1);
  ASSERT_NE(o.extra_entries, nullptr);
  // The object's own list must lose the entry as well as the bucket.
  EXPECT_EQ(o.extra_entries->next, nullptr);
  EXPECT_TRUE(f.index.remove_extra_entries(&o));
  EXPECT_EQ(found_at(30.5f), 0);
}

// Places the same mixed objects into a fresh index and gives both checksums.
std::pair<uint32_t, uint32_t> checksums_of_a_run(std::vector<std::unique_ptr<Test_Index_Object>>& objects,
                                                 KVO_Obstruction_Index& index) {
  for (auto& o : objects) index.place_object(o.get());
  return {index.get_tile_checksum(), index.get_entry_checksum()};
}

std::vector<std::unique_ptr<Test_Index_Object>> mixed_objects() {
  std::vector<std::unique_ptr<Test_Index_Object>> v;
  uint32_t s = 12345;
  // A linear congruential generator with a fixed seed, so two calls give equal sets. The lowest
  // bits of such a generator repeat after short cycles, so the shift drops them before the small
  // remainders are taken.
  auto next = [&] { return (s = s * 1103515245u + 12345u) >> 8; };
  const uint8_t types[] = {1, 2, 3, 5, 10};
  for (int i = 0; i < 300; ++i) {
    // Radii run from 0.25 to 2.0 and centres from 2.0 to 117.99, so each box stays within 0..120.
    const float r = 0.25f + (next() % 8) * 0.25f;
    // C++ leaves the order of these argument calls open, so the set may differ between compilers.
    // The tests therefore compare runs with each other and hold no fixed sums.
    v.push_back(std::make_unique<Test_Index_Object>(i, 2.0f + next() % 11600 / 100.0f, 2.0f + next() % 11600 / 100.0f,
                                                    r, r, types[next() % 5], 1 + next() % 6, next() % 9));
  }
  return v;
}

TEST(Obstruction_Index, ChecksumsRepeatAcrossRunsAndAfterRemovingAndReAdding) {
  auto objects = mixed_objects();
  Test_World host(120, 120);
  KVO_Obstruction_Index first;
  first.setup(&host);
  first.fill_terrain_classes();
  const auto a = checksums_of_a_run(objects, first);
  EXPECT_NE(a.second, 0u);
  for (auto& o : objects) first.remove_object(o.get());
  // The sum returns to zero once the entries are gone, border entries included in neither state.
  EXPECT_EQ(first.get_entry_checksum(), 0u);
  const auto again = checksums_of_a_run(objects, first);
  // The second run reuses entries from the pool, so an equal sum shows that it does not depend on
  // which entries are handed out.
  EXPECT_EQ(again, a);

  // A second index needs its own objects, because main_entry points into one index and the first
  // still holds these.
  auto copies = mixed_objects();
  KVO_Obstruction_Index second;
  second.setup(&host);
  second.fill_terrain_classes();
  EXPECT_EQ(checksums_of_a_run(copies, second), a);
  // One object moved is seen by both sums' owners.
  auto moved = std::find_if(copies.begin(), copies.end(), [](auto& o) { return o->main_entry != nullptr; });
  ASSERT_NE(moved, copies.end());
  (*moved)->x += 1.0f;
  second.place_object(moved->get());
  // The search above skips type 1 objects: they have no main entry, so moving one would leave this
  // sum unchanged.
  EXPECT_NE(second.get_entry_checksum(), a.second);
  KVO_Obstruction_Index empty;
  // An index that was never set up must answer as well.
  EXPECT_EQ(empty.get_entry_checksum(), 0u);
}

TEST(Obstruction_Index, DebugListsKeep1023LinesAndDropThe1024th) {
  Index_Fixture f;
  for (int i = 0; i < 1023; ++i) f.index.add_debug_screen_line(i, 0, i, 1, 7, 3);
  EXPECT_EQ(f.index.get_debug_list(3).lines.size(), 1023u);
  f.index.add_debug_screen_line(5000, 0, 0, 0, 9, 3);
  EXPECT_EQ(f.index.get_debug_list(3).lines.size(), 1023u);
  // Each line carries its number as x0, so 1022 at the end shows that the line with 5000 was
  // dropped rather than put over the last one.
  EXPECT_EQ(f.index.get_debug_list(3).lines.back().x0, 1022);
  f.index.add_debug_line(1.0f, 2.0f, 3.0f, 4.0f, 5, 2);  // through the map's screen position
  ASSERT_EQ(f.index.get_debug_list(2).lines.size(), 1u);
  int32_t sx = 0, sy = 0;
  f.host.map().get_ground_screen_position(3.0f, 4.0f, sx, sy, 0);
  EXPECT_EQ(f.index.get_debug_list(2).lines[0].x1, sx);
  EXPECT_EQ(f.index.get_debug_list(2).lines[0].y1, sy);
  EXPECT_EQ(f.index.get_debug_list(2).colours[0], 5);
  f.index.add_debug_screen_line(0, 0, 0, 0, 0, 8);  // no such list
  f.index.clear_debug_lines(3);
  EXPECT_TRUE(f.index.get_debug_list(3).lines.empty());
}

TEST(Obstruction_Index, ShutdownTwiceDoesNoHarm) {
  Index_Fixture f;
  Test_Index_Object o(1, 5.5f, 5.5f, 0.5f, 0.5f, 3);
  f.index.place_object(&o);
  EXPECT_TRUE(f.index.shutdown());
  EXPECT_TRUE(f.index.shutdown());
  EXPECT_FALSE(f.index.is_set_up());
  // The object's pointer still refers to the index's former pool, so it is reset by hand before
  // the object is used again.
  o.main_entry = nullptr;
  EXPECT_FALSE(f.index.place_object(&o));
}

TEST(Air_Obstruction_Index, HoldsOnlyFlyingUnits) {
  Test_World host(60, 60);
  KVO_Obstruction_Index ground;
  KVO_Air_Obstruction_Index air;
  ASSERT_TRUE(ground.setup(&host));
  ASSERT_TRUE(air.setup(&host));
  // Both build the same quadtree from the host: side 60 gives a root of 64, 4 levels and 1 + 4 +
  // 16 + 64 = 85 buckets.
  EXPECT_EQ(air.get_bucket_total(), ground.get_bucket_total());
  EXPECT_EQ(air.entry_pool()->get_total(), ground.entry_pool()->get_total());

  Test_Index_Object bird(1, 20.5f, 20.5f, 0.5f, 0.5f, 5, 2, 1, 1);
  Test_Index_Object low_class(2, 30.5f, 30.5f, 0.5f, 0.5f, 5, 1, 1, 1);
  Test_Index_Object building(3, 40.5f, 40.5f, 1.0f, 1.0f, 2, 2, 1, 1);
  // The air index takes this type 5 object of class 2; the next two differ in class or in type,
  // and either is enough to be refused.
  EXPECT_TRUE(air.place_object(&bird));
  EXPECT_FALSE(air.place_object(&low_class));
  EXPECT_FALSE(air.place_object(&building));
  EXPECT_EQ(low_class.main_entry, nullptr);
  EXPECT_EQ(building.main_entry, nullptr);
  EXPECT_FALSE(air.remove_object(&building));

  EXPECT_TRUE(air.is_obstructed(15.0f, 20.5f, 25.0f, 20.5f, 0, no_passing_player, nullptr, 0));
  // The bird was placed only in the air index, so the same segment is free on the ground: the two
  // share a host but no entries.
  EXPECT_FALSE(ground.is_obstructed(15.0f, 20.5f, 25.0f, 20.5f, 0, no_passing_player, nullptr, 0));

  const std::vector<float> row(32, 1.0f);
  EXPECT_EQ(air.get_terrain_mask(row), 0u);
  // The terrain and tile calls succeed here but do nothing, so code written for the ground index
  // can call them; the zero count and checksum below show it.
  EXPECT_TRUE(air.add_terrain_entries(0, 0, 59, 59, 0));
  EXPECT_EQ(air.get_terrain_entry_count(), 0);
  EXPECT_TRUE(air.fill_terrain_classes());
  EXPECT_TRUE(air.mark_tiles(0, 0, 5, 5, 1, 1, nullptr));
  EXPECT_EQ(air.get_tile_checksum(), 0u);
  KVO_Obstruction_Index::Extra_Edit* slot = nullptr;
  // Extra entries, by contrast, are refused with false, so a caller must check before using the
  // slot.
  EXPECT_FALSE(air.begin_extra_edit(&building, &slot));
  EXPECT_FALSE(air.remove_extra_entries(&building));

  // Leaving the map meets the border in the air as well.
  KVO_Obstruction_Entry* out[4];
  int32_t n = 0;
  air.collect(50.0f, 10.0f, 61.0f, 10.0f, 0, n, out, 4, no_passing_player, nullptr, 0);
  // The segment ends at x = 61 on a map 60 wide and stays far from the bird, so the first entry
  // found is the border's.
  ASSERT_GE(n, 1);
  EXPECT_EQ(out[0]->temporary, border_marker);
  EXPECT_TRUE(air.is_obstructed(50.0f, 10.0f, 61.0f, 10.0f, 0, no_passing_player, nullptr, 0));
  EXPECT_TRUE(air.remove_object(&bird));
  EXPECT_FALSE(air.remove_object(&bird));
}

}  // namespace
