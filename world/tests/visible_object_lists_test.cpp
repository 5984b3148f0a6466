// Visible-object lists (entries joining and leaving per player, the query's radius, size
// allowance and result lists) and the location lists' nearest search and saved record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/record_io.h"
#include "testing/test_world.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"

namespace {

using testing_support::Test_Index_Object;
using testing_support::Test_World;

constexpr uint32_t bits(std::initializer_list<int> players) {
  uint32_t m = 0;
  for (int p : players) m |= 1u << p;
  return m;
}

TEST(Visible_Object_Lists, ObjectsFollowTheirVisibilityBits) {
  KVO_Visible_Object_Lists lists(9, 64);
  EXPECT_EQ(visible_object_lists, &lists);
  KVO_Visible_Entry_Slots a, b;
  // The two masks are the players who saw the object before and those who see it now; the
  // difference between them decides which lists change. Object 100 joins player 3's list first, so
  // object 50 lands at index 1.
  lists.update_visibility(100, 2, 10, 11, 1, 7, 0, bits({3}), b);
  lists.update_visibility(50, 4, 20, 21, 2, 7, 0, bits({1, 3}), a);
  ASSERT_EQ(lists.get_entries(3, 7).size(), 2u);
  EXPECT_EQ(a.index[3], 1);
  lists.update_visibility(50, 4, 20, 21, 2, 7, bits({1, 3}), bits({3, 5}), a);
  EXPECT_TRUE(lists.get_entries(1, 7).empty());
  EXPECT_EQ(a.index[1], -1);
  ASSERT_EQ(lists.get_entries(5, 7).size(), 1u);
  const KVO_Visible_Entry& e = lists.get_entries(5, 7)[0];
  EXPECT_EQ(e.id, 50);
  EXPECT_EQ(e.owner, 4);
  EXPECT_EQ(e.size, 2);
  EXPECT_EQ(e.x, 20);
  EXPECT_EQ(e.y, 21);
  // Player 3's entry stays where it was.
  EXPECT_EQ(a.index[3], 1);
  EXPECT_EQ(lists.get_entries(3, 7)[1].id, 50);
  // Classes beyond the highest are not listed.
  KVO_Visible_Entry_Slots c;
  lists.update_visibility(7, 1, 0, 0, 1, 65, 0, bits({1}), c);
  EXPECT_EQ(c.index[1], -1);
}

TEST(Visible_Object_Lists, RemovalMovesTheLastEntryAndRePointsItsObject) {
  KVO_Visible_Object_Lists lists(9, 64);
  // The lists remember where each object's slots live, since a later removal of another object
  // rewrites them. The vector is sized up front because growing it would move the slots away.
  std::vector<KVO_Visible_Entry_Slots> slots(40);
  for (int i = 0; i < 40; ++i) lists.update_visibility(i, 1, i, 0, 1, 3, 0, bits({2}), slots[i]);
  EXPECT_EQ(lists.get_capacity(2, 3), 64);  // 32 doubled
  // Object 39, the last entry, fills the hole at index 0 and its slot changes from 39 to 0. With a
  // stale slot its own removal in the loop below would go to the wrong place.
  lists.update_visibility(0, 1, 0, 0, 1, 3, bits({2}), 0, slots[0]);
  EXPECT_EQ(slots[0].index[2], -1);
  EXPECT_EQ(lists.get_entries(2, 3)[0].id, 39);
  EXPECT_EQ(slots[39].index[2], 0);
  for (int i = 1; i < 40; ++i) lists.update_visibility(i, 1, i, 0, 1, 3, bits({2}), 0, slots[i]);
  EXPECT_TRUE(lists.get_entries(2, 3).empty());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(slots[i].index[2], -1);
}

TEST(Visible_Object_Lists, TheRecordKeepsOrderTilesAndSlotsAndRefusesDamage) {
  std::vector<KVO_Visible_Entry_Slots> slots(40), loaded(40);
  KVO_Memory_Writer out;
  std::vector<KVO_Visible_Entry> want;
  {
    KVO_Visible_Object_Lists lists(3, 64);
    for (int i = 0; i < 40; ++i) lists.update_visibility(i, 1, i, 2 * i, 1, 3, 0, bits({2}), slots[i]);
    lists.update_visibility(5, 1, 5, 10, 1, 3, bits({2}), 0, slots[5]);   // 39 takes its place
    lists.update_visibility(7, 2, 1, 1, 0, 9, 0, bits({0, 1}), slots[7]);
    lists.write(out);
    want.assign(lists.get_entries(2, 3).begin(), lists.get_entries(2, 3).end());
  }
  auto slot_of = [&](int32_t id) { return id >= 0 && id < 40 ? &loaded[size_t(id)] : nullptr; };
  KVO_Visible_Object_Lists back(3, 64);
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
  ASSERT_TRUE(back.read(in, slot_of));
  EXPECT_EQ(in.position(), out.bytes.size());
  const auto got = back.get_entries(2, 3);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(std::tuple(got[i].id, got[i].x, got[i].y), std::tuple(want[i].id, want[i].x, want[i].y)) << i;
  EXPECT_EQ(back.get_capacity(2, 3), 64);
  EXPECT_EQ(loaded[39].index[2], 5);
  EXPECT_EQ(loaded[7].index[0], 0);
  EXPECT_EQ(loaded[7].index[1], 0);
  // The read slots work as the saved ones did: a unit leaving sight moves the last in.
  back.update_visibility(39, 1, 39, 78, 1, 3, bits({2}), 0, loaded[39]);
  EXPECT_EQ(back.get_entries(2, 3)[5].id, want.back().id);
  // Damage: other counts, an unknown object, an object listed twice, a record cut short.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"other player count", out.bytes},
                             {"unknown object", out.bytes},
                             {"listed twice", out.bytes},
                             {"cut short", std::vector<uint8_t>(out.bytes.begin(), out.bytes.end() - 3)}};
  cases[0].bytes[0] = 4;
  // Finds the byte offset of an entry by walking the undamaged record: 8 bytes of header, then for
  // each player the classes 0 to 64, each a 4-byte list header with its count in bytes 2 and 3,
  // low byte first, and 8 bytes per entry. Players 0 and 1 take 65 x 4 + 8 = 268 bytes each, so
  // player 2 starts at 544, its class 3 at 556 and entry 0 at 560.
  auto entry_at = [&](int32_t player, int32_t unit_class, int32_t index) {
    size_t at = 8;
    for (int32_t p = 0; p < 3; ++p)
      for (int32_t c = 0; c < 65; ++c) {
        const int32_t count = out.bytes[at + 2] | out.bytes[at + 3] << 8;
        if (p == player && c == unit_class) return at + 4 + size_t(index) * 8;
        at += 4 + size_t(count) * 8;
      }
    return at;
  };
  cases[1].bytes[entry_at(2, 3, 0)] = 99;
  cases[2].bytes[entry_at(2, 3, 1)] = cases[2].bytes[entry_at(2, 3, 0)];
  for (const Case& c : cases) {
    std::vector<KVO_Visible_Entry_Slots> fresh(40);
    KVO_Visible_Object_Lists lists(3, 64);
    KVO_Memory_Reader r(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(lists.read(r, [&](int32_t id) { return id >= 0 && id < 40 ? &fresh[size_t(id)] : nullptr; }))
        << c.what;
    // A refused read must leave neither entries nor slots behind. This matters most for the cut
    // record: it lacks its last 3 bytes, far behind the entries of player 2's class 3, so those
    // are intact and come well before the fault.
    EXPECT_TRUE(lists.get_entries(2, 3).empty()) << c.what;
    for (const KVO_Visible_Entry_Slots& f : fresh) EXPECT_EQ(f.index[2], -1) << c.what;
  }
}

TEST(Visible_Object_Lists, QueriesCutTheRadiusAndAllowForSize) {
  KVO_Visible_Object_Lists lists(9, 64);
  std::vector<KVO_Visible_Entry_Slots> slots(8);
  struct Obj {
    int id, x, y, size;
  } objs[] = {
      {1, 30, 20, 1},  // distance 10
      {2, 45, 20, 1},  // 25: beyond 15 even less its size
      {3, 37, 20, 4},  // 17 less 4: found at 13
      {4, 36, 20, 1},  // 16 less 1: 15
      {5, 20, 20, 9},  // its own tile: 0
      {6, 22, 21, 30}, // distance 2, size irrelevant within the radius
  };
  int k = 0;
  for (const Obj& o : objs) lists.update_visibility(o.id, 1, o.x, o.y, o.size, 10, 0, bits({1}), slots[k++]);
  const int32_t classes[] = {10};
  const std::vector<int8_t> owner_lists{0, 2};
  // A radius of 40 is cut to 15; otherwise object 2 at distance 25 would be a sixth result.
  EXPECT_EQ(lists.find_visible(20, 20, 40, 1, classes, 1, owner_lists), 5);
  auto r = lists.get_result(2);
  ASSERT_EQ(r.size(), 5u);
  std::vector<std::pair<int, int>> got;
  // In a result the size field carries the distance. Within the radius it is the plain distance,
  // so object 1 gives 10; beyond it the size is taken off first, so object 3 gives 17 - 4 = 13.
  // The order is that of the list, not of distance.
  for (const auto& e : r) got.push_back({e.id, e.size});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 10}, {3, 13}, {4, 15}, {5, 0}, {6, 2}}));
  EXPECT_EQ(lists.find_visible(20, 20, 15, 1, classes, 1, owner_lists), 5);
  EXPECT_EQ(lists.find_visible(20, 20, 9, 1, classes, 1, owner_lists), 3);  // 10 less size 1 is 9
  EXPECT_EQ(lists.find_visible(20, 20, 15, 2, classes, 1, owner_lists), 0);
  EXPECT_EQ(lists.find_visible(20, 20, 15, 9, classes, 1, owner_lists), 0);
  EXPECT_EQ(lists.find_visible(20, 20, 15, 1, classes, 0, owner_lists), 0);
  // An owner the table does not name goes nowhere.
  EXPECT_EQ(lists.find_visible(20, 20, 15, 1, classes, 1, std::vector<int8_t>{0}), 0);
}

TEST(Visible_Object_Lists, AFullResultListDropsWhileOthersStillFill) {
  KVO_Visible_Object_Lists lists(9, 64);
  std::vector<KVO_Visible_Entry_Slots> slots(300);
  for (int i = 0; i < 300; ++i)
    lists.update_visibility(i, i < 270 ? 3 : 4, 10 + i % 5, 10 + i % 7, 1, 1, 0, bits({6}), slots[i]);
  const int32_t classes[] = {1, 2};
  const std::vector<int8_t> owner_lists{4, 4, 4, 1, 3};
  // List 1 takes the first 256 of owner 3's 270 objects; the other 14 are dropped and not counted.
  // Owner 4's objects were added last and come after the overflow, so the search must go on past a
  // full list to reach them.
  EXPECT_EQ(lists.find_visible(12, 12, 5, 6, classes, 2, owner_lists), 256 + 30);
  EXPECT_EQ(lists.get_result(1).size(), 256u);
  EXPECT_EQ(lists.get_result(1)[255].id, 255);
  EXPECT_EQ(lists.get_result(3).size(), 30u);
  EXPECT_TRUE(lists.get_result(0).empty());
}

TEST(Visible_Object_Lists, TheDistanceTableMeasuresAsSightCircles) {
  struct Case {
    int dx, dy, d;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {3, 0, 3}, {2, 2, 3}, {4, 3, 5}, {20, 0, 20}, {13, 15, 20}, {21, 0, 21},
               {31, 31, 44}, {25, 10, 27}};
  for (const Case& c : cases) EXPECT_EQ(KVO_Visible_Object_Lists::distance(c.dx, c.dy), c.d) << c.dx << ' ' << c.dy;
  // Within radius 20 a distance of r means the odd sight table of r covers the offset and
  // that of r - 1 does not.
  for (int dy = 0; dy < 32; ++dy)
    for (int dx = 0; dx < 32; ++dx) {
      const int d = KVO_Visible_Object_Lists::distance(dx, dy);
      // Beyond 20 the sight tables are clamped, so covers() could not tell; there the distance is
      // the straight line rounded to nearest, as (31, 31) gives 43.84 and so 44.
      if (d > 20) {
        EXPECT_EQ(d, static_cast<int>(std::sqrt(double(dx * dx + dy * dy)) + 0.5));
        continue;
      }
      auto covers = [&](int r) {
        for (const KVO_Sight_Row& row : KVO_Visible_Map::get_sight_table(r, false))
          if (row.dy == dy && dx <= row.last) return true;
        return false;
      };
      EXPECT_TRUE(covers(d)) << dx << ' ' << dy;
      // Distance 0 is skipped: radius -1 is clamped to 0, whose table covers the tile itself, and
      // the check would fail.
      if (d > 0) {
        EXPECT_FALSE(covers(d - 1)) << dx << ' ' << dy;
      }
    }
}

TEST(Object_Location_Lists, NearestByOctileDistanceFirstListedOnTies) {
  Test_World host(50, 50);
  Test_Index_Object a(7, 13.5f, 10.5f, 0.5f, 0.5f, 5), b(8, 12.2f, 12.9f, 0.5f, 0.5f, 5), c(9, 30.5f, 30.5f, 0.5f, 0.5f, 5);
  for (auto* o : {&a, &b, &c}) host.add_object(o);
  KVO_Object_Location_Lists lists(&host, 1, 5);
  lists.add(7, 2);
  lists.add(8, 2);
  lists.add(9, 2);
  lists.add(99, 2);  // no such object
  lists.add(7, 5);   // no such category
  ASSERT_EQ(lists.get_entries(2).size(), 3u);
  // Octile distance is the longer offset minus the shorter plus trunc(1.4 x shorter + 0.61).
  // Object 7 on tile (13, 10) gives 3 - 0 + 0 = 3 and object 8 on tile (12, 12) gives 0 + 3 = 3,
  // so the tie goes to 7, which was added first.
  KVO_Location_Entry* best = lists.find_nearest(10, 10, 0, 2, nullptr, 0);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->id, 7);
  EXPECT_EQ(best->distance, 3);
  const int32_t not7[] = {7};
  best = lists.find_nearest(10, 10, 0, 2, not7, 1);
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(best->id, 8);
  EXPECT_EQ(best->distance, 3);  // 2 - 2 + trunc(1.4 x 2 + 0.61)
  const int32_t all[] = {7, 8, 9};
  EXPECT_EQ(lists.find_nearest(10, 10, 0, 2, all, 3), nullptr);
  EXPECT_EQ(lists.find_nearest(10, 10, 0, 1, nullptr, 0), nullptr);
  EXPECT_EQ(lists.find_nearest(10, 10, 0, -1, nullptr, 0), nullptr);
  EXPECT_EQ(lists.remove(7, 2), 0);
  // The last entry fills the gap, so object 9 now stands before object 8 and would win a tie
  // between them.
  EXPECT_EQ(lists.get_entries(2)[0].id, 9);
  EXPECT_EQ(lists.remove(7, 2), -1);
  // A result of 0 does not prove that something was removed: it also comes back for the empty
  // category 1. -1 means that the id is not in a filled list or that the category does not exist.
  EXPECT_EQ(lists.remove(7, 1), 0);
  EXPECT_EQ(lists.remove(7, 9), -1);
  KVO_Object_Location_Lists none(&host, 1, 0);
  EXPECT_EQ(none.get_category_count(), 0);
  none.add(7, 0);
  EXPECT_EQ(none.remove(7, 0), -1);
}

TEST(Object_Location_Lists, ObjectsOnNewTilesJoinByTheirKindAndTheRecordReadsBack) {
  Test_World host(50, 50);
  Test_Index_Object a(1, 4.5f, 4.5f, 0.5f, 0.5f, 5), hidden(2, 4.5f, 4.5f, 0.5f, 0.5f, 5), c(3, 6.5f, 2.5f, 0.5f, 0.5f, 5);
  a.prototype->visible_list_flag = 1;
  a.prototype->visible_list_kind = 3;
  c.prototype->visible_list_flag = 1;
  c.prototype->visible_list_kind = 0;
  for (auto* o : {&a, &hidden, &c}) host.add_object(o);  // the second's prototype is not listed
  KVO_Tile_List tiles;
  tiles.add(4, 4);
  tiles.add(6, 2);
  tiles.add(9, 9);
  KVO_Object_Location_Lists lists(&host, 2, 5);
  lists.add_from_tiles(tiles);
  EXPECT_EQ(lists.get_entries(3).size(), 1u);
  EXPECT_EQ(lists.get_entries(0).size(), 1u);
  // add does not look for duplicates, so one object can fill the list with 40 entries and force it
  // to grow.
  for (int i = 0; i < 40; ++i) lists.add(3, 4);
  // Called for its side effect: the search writes the distance into the entry it measures, and the
  // record saves it, which the 7 checked below shows.
  lists.find_nearest(0, 0, 0, 0, nullptr, 0);

  KVO_Memory_Writer out;
  lists.write(out);
  const std::vector<uint8_t>& bytes = out.bytes;
  // A 4-byte category count, five 8-byte category headers and 1 + 1 + 40 entries of 8 bytes, 380
  // in all. The headers come together before the entries, so category 4's is at 4 + 4 x 8 = 36.
  EXPECT_EQ(bytes.size(), 4u + 5 * 8 + 42 * 8);
  EXPECT_EQ(bytes[4 + 4 * 8], 64);  // category 4's capacity after doubling
  KVO_Memory_Reader in(bytes.data(), bytes.size());
  auto back = KVO_Object_Location_Lists::read(in, &host, 2);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->get_category_count(), 5);
  ASSERT_EQ(back->get_entries(0).size(), 1u);
  EXPECT_EQ(back->get_entries(0)[0].distance, 7);  // 6 - 2 + trunc(1.4 x 2 + 0.61)
  EXPECT_EQ(back->get_entries(0)[0].x, 6);
  EXPECT_EQ(back->get_entries(4).size(), 40u);
  KVO_Memory_Reader cut(bytes.data(), bytes.size() - 2);
  EXPECT_EQ(KVO_Object_Location_Lists::read(cut, &host, 2), nullptr);
}

}  // namespace
