// Visibility: the sight tables (and numpy regenerating them from their formulas in a second
// process), reveal and hide counts, saturation, clipping, shared vision, the global switch,
// footprint links, the tile lists and the saved records.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/record_io.h"
#include "testing/test_world.h"
#include "testing/python_oracle.h"
#include "testing/temp_dir.h"
#include "world/kvo_visible_map.h"

namespace {

using testing_support::Test_World;

// Stops at the end marker and keeps the last column of the rows from dy 0 on, so entry i of the
// result belongs to row i below the centre.
std::vector<int> half_widths(int radius, bool even) {
  std::vector<int> v;
  for (const KVO_Sight_Row& r : KVO_Visible_Map::get_sight_table(radius, even)) {
    if (r.dy == sight_table_end) break;
    if (r.dy >= 0) v.push_back(r.last);
  }
  return v;
}

TEST(Sight_Tables, KnownRowsAndTheEvenRadiusTwoException) {
  EXPECT_EQ(half_widths(4, false), std::vector<int>({4, 4, 3, 3, 1}));
  EXPECT_EQ(half_widths(20, false),
            std::vector<int>({20, 20, 20, 20, 20, 19, 19, 19, 18, 18, 17, 17, 16, 15, 14, 13, 12, 11, 9, 7, 4}));
  // An even circle is centred on the corner between tiles, so its columns run from -r to r - 1:
  // radius 5 ends at column 4 and gives the same list as odd radius 4.
  EXPECT_EQ(half_widths(5, true), std::vector<int>({4, 4, 3, 3, 1}));
  EXPECT_EQ(half_widths(1, false), std::vector<int>({1, 1}));
  for (const KVO_Sight_Row& r : KVO_Visible_Map::get_sight_table(2, true))
    if (r.dy != sight_table_end) {
      EXPECT_EQ(std::make_pair(r.first, r.last), std::make_pair(-2, 1)) << r.dy;
    }
  auto zero = KVO_Visible_Map::get_sight_table(0, true);
  ASSERT_EQ(zero.size(), 2u);
  EXPECT_EQ(zero[0].dy, 0);
  EXPECT_EQ(zero[0].first, 0);
  EXPECT_EQ(zero[0].last, 0);
  // Comparing data pointers shows that radii outside 0 to 20 are clamped onto the same stored
  // table, not given an equal copy.
  EXPECT_EQ(KVO_Visible_Map::get_sight_table(25, false).data(), KVO_Visible_Map::get_sight_table(20, false).data());
  EXPECT_EQ(KVO_Visible_Map::get_sight_table(-3, false).data(), KVO_Visible_Map::get_sight_table(0, false).data());
}

TEST(Sight_Tables, EveryTableMatchesNumpy) {
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/tables.txt";
  std::ofstream out(path);
  for (int even = 0; even < 2; ++even)
    for (int r = 0; r <= max_sight_radius; ++r) {
      out << (even ? 'E' : 'O') << ' ' << r;
      for (const KVO_Sight_Row& row : KVO_Visible_Map::get_sight_table(r, even))
        out << ' ' << row.dy << ' ' << row.first << ' ' << row.last;
      out << '\n';
    }
  // The stream must be closed before the second process starts, or rows still in its buffer would
  // be missing from the file.
  out.close();
  std::string text;
  EXPECT_EQ(testing_support::run_python_oracle("world/tests/oracles/sight_tables_numpy.py", path, dir.str(), text), 0)
      << text;
  // Two parities times the 21 radii 0 to 20 make 42. Checking the count as well as the exit code
  // catches a run that compared fewer tables.
  EXPECT_NE(text.find("agree 42"), std::string::npos) << text;
}

// One world, one unified map and a visible map for each of players 0 to 3, where the index into
// maps is the player. The maps are given pointers to host and unified, so those are declared
// first: they are built before the maps and destroyed after them.
struct Vis_Fixture {
  explicit Vis_Fixture(int w = 30, int h = 20) : host(w, h), unified(w, h) {
    for (int p = 0; p < 4; ++p) maps.push_back(std::make_unique<KVO_Visible_Map>(&host, &unified, p));
  }
  Test_World host;
  KVO_Unified_Visibility_Map unified;
  std::vector<std::unique_ptr<KVO_Visible_Map>> maps;
};

// Size of an unclipped odd circle, the number a reveal on fresh ground should return. Both ends of
// a row are inclusive, hence the + 1. Radius 3 has rows of 7, 7, 5 and 3 tiles from the centre
// down, so 7 + 2 x (7 + 5 + 3) = 37.
int tiles_of(int radius) {
  int n = 0;
  for (const KVO_Sight_Row& r : KVO_Visible_Map::get_sight_table(radius, false))
    if (r.dy != sight_table_end) n += r.last - r.first + 1;
  return n;
}

TEST(Visible_Map, RevealTwiceHideOnceStaysSeenHideAgainLeavesExplored) {
  Vis_Fixture f;
  KVO_Visible_Map& m = *f.maps[2];
  EXPECT_EQ(m.reveal_circle(10, 10, 3, false, true), tiles_of(3));
  // The return value counts newly explored tiles, so a second source on the same ground yields 0
  // while the tile's own count goes up to 2.
  EXPECT_EQ(m.reveal_circle(10, 10, 3, false, true), 0);
  EXPECT_EQ(m.get_byte(10, 10), 2);
  EXPECT_EQ(m.get_byte(13, 10), 2);
  EXPECT_EQ(m.get_byte(13, 13), 255);
  // A unified word holds the seen flag of player p in bit p and the explored flag in bit 16 + p;
  // for player 2 these are bits 2 and 18.
  EXPECT_EQ(f.unified.get_word(10, 10), (1u << 2) | (1u << 18));
  EXPECT_EQ(f.host.get_fog(10, 10), 15);
  m.hide_circle(10, 10, 3, false, true);
  EXPECT_EQ(m.get_byte(10, 10), 1);
  EXPECT_EQ(m.get_visibility(10, 10), 15);
  m.hide_circle(10, 10, 3, false, true);
  // The last source leaving brings the byte to 0, explored but unseen, and not back to 255,
  // unexplored. The seen bit goes, the explored bit stays, and visibility drops from 15 to 128.
  EXPECT_EQ(m.get_byte(10, 10), 0);
  EXPECT_EQ(f.unified.get_word(10, 10), 1u << 18);
  EXPECT_EQ(m.get_visibility(10, 10), 128);
  EXPECT_EQ(f.host.get_fog(10, 10), 128);
  EXPECT_EQ(m.get_explored_count(), tiles_of(3));
  EXPECT_EQ(f.host.explored[2].get_count(), tiles_of(3));
  EXPECT_EQ(f.maps[1]->get_visibility(10, 10), 0);
  // A hide with no reveal before it leaves unexplored tiles alone.
  m.hide_circle(25, 15, 2, false, false);
  EXPECT_EQ(m.get_byte(25, 15), 255);
}

TEST(Visible_Map, CountsSaturateAt249Sources) {
  Vis_Fixture f;
  KVO_Visible_Map& m = *f.maps[1];
  for (int i = 0; i < 250; ++i) m.reveal_circle(5, 5, 1, false, false);
  // 255 marks an unexplored tile, so the count of sources has to stop short of it. The 250th
  // reveal is lost, and 249 hides are then enough to bring the tile to 0.
  EXPECT_EQ(m.get_byte(5, 5), 249);
  for (int i = 0; i < 248; ++i) m.hide_circle(5, 5, 1, false, false);
  EXPECT_EQ(m.get_byte(5, 5), 1);
  m.hide_circle(5, 5, 1, false, false);
  EXPECT_EQ(m.get_byte(5, 5), 0);
  EXPECT_EQ(f.unified.get_word(5, 5) & 0xFFFF, 0u);
}

TEST(Visible_Map, CirclesAndRectanglesAreClippedToTheMap) {
  Vis_Fixture f;
  // Radius 3 at the corner: rows 0..3 of half-widths 3, 3, 2, 1, right half only.
  EXPECT_EQ(f.maps[0]->reveal_circle(0, 0, 3, false, false), 4 + 4 + 3 + 2);
  EXPECT_EQ(f.maps[0]->get_explored_count(), 13);
  EXPECT_EQ(f.maps[1]->reveal_circle(29, 19, 25, false, false), f.maps[2]->reveal_circle(29, 19, 20, false, false));
  EXPECT_EQ(f.maps[3]->reveal_rectangle(-5, -5, 40, 1, false), 60);
  // Wholly to the right of the 30 columns, so nothing is left; clamping both ends to the edge
  // instead would wrongly reveal column 29.
  EXPECT_EQ(f.maps[3]->reveal_rectangle(31, 0, 40, 5, false), 0);
  EXPECT_EQ(f.maps[3]->explore_rectangle(2, 5, 0, 3, false), 9);  // corners in either order
  EXPECT_EQ(f.maps[3]->get_byte(1, 4), 0);
  f.maps[3]->hide_rectangle(0, 0, 29, 0, false);
  EXPECT_EQ(f.maps[3]->get_byte(3, 0), 0);
  EXPECT_EQ(f.maps[3]->get_byte(3, 1), 1);
  // Even sight around the point between four tiles.
  Vis_Fixture g;
  EXPECT_EQ(g.maps[0]->reveal_circle(10, 10, 2, true, false), 16);
  EXPECT_EQ(g.maps[0]->get_byte(8, 8), 1);
  EXPECT_EQ(g.maps[0]->get_byte(11, 11), 1);
  EXPECT_EQ(g.maps[0]->get_byte(12, 10), 255);
}

TEST(Visible_Map, SharedVisionSeesAnAllysTiles) {
  Vis_Fixture f;
  f.host.world.local_player = 1;
  f.host.shared[1] = 1u << 2;  // player 1 shares player 2's vision
  EXPECT_EQ(f.maps[2]->reveal_circle(15, 10, 2, false, false), tiles_of(2));
  EXPECT_EQ(f.maps[1]->get_visibility(15, 10), 15);
  EXPECT_EQ(f.maps[3]->get_visibility(15, 10), 0);
  // The local player's changed-tiles list hears of the ally's new tiles.
  EXPECT_EQ(f.host.changed[1].get_count(), tiles_of(2));
  f.maps[2]->hide_circle(15, 10, 2, false, false);
  // What the ally has explored is shared too: with no source left, player 1 gets 128 and not 0.
  EXPECT_EQ(f.maps[1]->get_visibility(15, 10), 128);
}

TEST(Visible_Map, TheGlobalSwitchStopsEveryChange) {
  Vis_Fixture f;
  // The switch is static, not tied to one map, and would outlive this fixture; the test ends with
  // it off so that later tests are not affected.
  KVO_Unified_Visibility_Map::set_suspended(true);
  EXPECT_EQ(f.maps[0]->reveal_circle(5, 5, 4, false, true), 0);
  EXPECT_EQ(f.maps[0]->reveal_rectangle(0, 0, 3, 3, true), 0);
  EXPECT_EQ(f.maps[0]->explore_rectangle(0, 0, 3, 3, true), 0);
  f.maps[0]->explore_all();
  EXPECT_EQ(f.maps[0]->get_explored_count(), 0);
  EXPECT_EQ(f.unified.get_word(5, 5), 0u);
  KVO_Unified_Visibility_Map::set_suspended(false);
  EXPECT_EQ(f.maps[0]->reveal_circle(5, 5, 4, false, true), tiles_of(4));
  // A new unified map turns the switch off.
  KVO_Unified_Visibility_Map::set_suspended(true);
  KVO_Unified_Visibility_Map other(4, 4);
  EXPECT_FALSE(KVO_Unified_Visibility_Map::is_suspended());
}

TEST(Visible_Map, SeeingOneTileOfAFootprintExploresAllOfIt) {
  Vis_Fixture f;
  // Links columns 18 to 23 and rows 8 to 12 as one footprint. The circle below covers 16 to 18 by
  // 9 to 11 and does not touch (20, 10); it meets the footprint in three tiles of column 18, which
  // are the 3 taken off the expected count.
  f.host.map().set_tile_links(20, 10, 18, 8, 23, 12);
  const int fresh = f.maps[0]->reveal_circle(17, 10, 1, false, true);
  // The circle's own nine tiles plus the rest of the 6 x 5 footprint.
  EXPECT_EQ(fresh, 9 + 30 - 3);
  // The linked tiles outside the circle are explored but not counted as seen: byte 0 and fog 128,
  // while a footprint tile inside the circle has count 1.
  EXPECT_EQ(f.maps[0]->get_byte(23, 12), 0);
  EXPECT_EQ(f.maps[0]->get_byte(18, 10), 1);
  EXPECT_EQ(f.host.get_fog(23, 12), 128);
  EXPECT_EQ(f.maps[0]->get_explored_count(), fresh);
  // Rectangles do not follow links, and circles tell the computer players.
  EXPECT_GT(f.host.notices, 0);
  const int notices = f.host.notices;
  f.host.map().set_tile_links(5, 15, 3, 14, 7, 17);
  EXPECT_EQ(f.maps[1]->reveal_rectangle(4, 15, 4, 15, false), 1);
  EXPECT_EQ(f.maps[1]->get_byte(5, 15), 255);
  EXPECT_EQ(f.host.notices, notices);
}

TEST(Visible_Map, SetAllAndExploreAll) {
  Vis_Fixture f(10, 10);
  f.maps[1]->set_all(1);
  EXPECT_EQ(f.unified.get_word(4, 4), (1u << 1) | (1u << 17));
  EXPECT_EQ(f.maps[1]->get_explored_fraction(), 1.0f);
  f.maps[1]->set_all(0);
  EXPECT_EQ(f.unified.get_word(4, 4), 1u << 17);
  f.maps[1]->set_all(255);
  EXPECT_EQ(f.unified.get_word(4, 4), 0u);
  EXPECT_EQ(f.maps[1]->get_explored_count(), 0);
  f.maps[2]->reveal_circle(0, 0, 1, false, false);
  f.maps[2]->explore_all();
  EXPECT_EQ(f.maps[2]->get_explored_count(), 100);
  EXPECT_EQ(f.maps[2]->get_byte(9, 9), 0);
  // explore_all leaves counts that are already there, so the seen corner keeps its source. The
  // host's list reaches 100 because the reveal listed 4 tiles and explore_all added just the other
  // 96.
  EXPECT_EQ(f.maps[2]->get_byte(0, 0), 1);
  EXPECT_EQ(f.host.explored[2].get_count(), 100);
}

TEST(Tile_List, GrowsByDoublingAndShrinksOnlyWhenAsked) {
  KVO_Tile_List list;
  EXPECT_EQ(list.get_capacity(), 512);
  for (int i = 0; i < 513; ++i) list.add(i, -i);
  EXPECT_EQ(list.get_capacity(), 1024);
  EXPECT_EQ(list[0].x, 0);
  EXPECT_EQ(list[511].y, -511);
  EXPECT_EQ(list[512].x, 512);
  EXPECT_EQ(list.take_added_count(), 513);
  EXPECT_EQ(list.take_added_count(), 0);
  list.clear();
  EXPECT_EQ(list.get_count(), 0);
  EXPECT_EQ(list.get_capacity(), 1024);
  list.add(1, 1);
  list.set_shrink_on_clear();
  list.clear();
  EXPECT_EQ(list.get_capacity(), 512);
  const KVO_Tile_List::Tile* items = nullptr;
  int32_t n = -1;
  list.get_items(items, n);
  EXPECT_EQ(n, 0);
  EXPECT_NE(items, nullptr);
}

TEST(Visible_Map, SavedRecordsReadBackAndDamageIsRefused) {
  Vis_Fixture f(7, 5);
  f.maps[3]->reveal_circle(2, 2, 2, false, false);
  // Leaves three kinds of bytes to save: 0 in the middle, 1 in the ring around it and 255 outside.
  f.maps[3]->hide_circle(2, 2, 1, false, false);
  KVO_Memory_Writer out;
  f.maps[3]->write(out);
  f.unified.write(out);
  const std::vector<uint8_t>& bytes = out.bytes;
  // Visible map: width, height, explored count, 2 more bytes and 7 x 5 = 35 tile bytes. Unified
  // map: width, height and 35 words of 4 bytes. Together 49 + 148 = 197.
  ASSERT_EQ(bytes.size(), (4 + 4 + 4 + 2 + 35) + (4 + 4 + 35 * 4u));
  EXPECT_EQ(bytes[12], 3);  // the player, after width, height and the explored count

  KVO_Unified_Visibility_Map unified(7, 5);
  KVO_Memory_Reader in(bytes.data(), bytes.size());
  auto back = KVO_Visible_Map::read(in, &f.host, &unified);
  ASSERT_TRUE(unified.read(in));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(in.position(), bytes.size());
  EXPECT_EQ(back->get_player(), 3);
  EXPECT_EQ(back->get_explored_count(), f.maps[3]->get_explored_count());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(back->get_byte(x, y), f.maps[3]->get_byte(x, y));
      EXPECT_EQ(unified.get_word(x, y), f.unified.get_word(x, y));
    }
  EXPECT_EQ(visibility_rows[4], &unified.word(0, 4));

  // A visible map of another size than the unified map, and a cut record, are refused.
  KVO_Unified_Visibility_Map small(3, 3);
  KVO_Memory_Reader other(bytes.data(), bytes.size());
  EXPECT_EQ(KVO_Visible_Map::read(other, &f.host, &small), nullptr);
  EXPECT_FALSE(other.ok());
  // The missing byte belongs to the unified record, so the visible map ahead of it still reads and
  // the failure shows up in unified.read.
  KVO_Memory_Reader cut(bytes.data(), bytes.size() - 1);
  EXPECT_NE(KVO_Visible_Map::read(cut, &f.host, &unified), nullptr);
  EXPECT_FALSE(unified.read(cut));
  EXPECT_EQ(unified.get_word(2, 2), f.unified.get_word(2, 2));  // unchanged by the refused record
}

}  // namespace
