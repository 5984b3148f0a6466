// Unit grouping and the surround placement: singles and groups of a selection, formed
// formations kept whole, speed matching, the record's limits, the ring of stand points and
// the fight estimate.
#include <gtest/gtest.h>

#include "formation_world.h"
#include "units/groups/kvo_surround.h"
#include "units/groups/kvo_unit_grouping.h"

using namespace formation_test;

namespace {
std::vector<int32_t> ids_of(const std::vector<KVO_Static_Object*>& v) {
  std::vector<int32_t> out;
  for (KVO_Static_Object* o : v) out.push_back(o->id);
  return out;
}
// Copies a group out of the grouping object, giving an empty vector when get_group_units returns
// null, so a missing group compares equal to {} in the tests.
std::vector<int32_t> group(const KVO_Unit_Grouping& g, int32_t n) {
  const int32_t* u = g.get_group_units(n);
  return u ? std::vector<int32_t>(u, u + g.get_group_size(n)) : std::vector<int32_t>{};
}
}  // namespace

TEST(Unit_Grouping, SinglesGroupsAndFormedFormations) {
  Formation_World fw(48);
  // The grouping object is reached through a reference and reused by every call below. Each call
  // replaces the earlier result, so the counts have to be checked before the next one.
  KVO_Unit_Grouping& g = unit_grouping();
  KVO_Combat_Object* lone = fw.soldier(1, 5.5f, 5.5f);
  const int32_t one[] = {lone->id};
  g.group_units(&fw.world, one, 1, nullptr, -1.0f, 0, 0);
  EXPECT_EQ(g.single_count, 1);
  EXPECT_EQ(g.get_single_unit(0), lone->id);
  EXPECT_EQ(g.group_count, 0);
  // Reading past the recorded singles gives -1 and reading a group that does not exist gives null,
  // so callers can probe an index without checking the counts first.
  EXPECT_EQ(g.get_single_unit(1), -1);
  EXPECT_EQ(g.get_group_units(0), nullptr);

  // Soldiers standing together make one group; a unit of a solo class stays alone.
  std::vector<KVO_Static_Object*> mixed;
  for (int i = 0; i < 3; ++i) mixed.push_back(fw.soldier(1, 20.5f + float(i) * 0.5f, 20.5f));
  // The class is changed on this soldier's own prototype, so the other three keep theirs and still
  // group. The expected group skips index 2 and keeps the order of the selection.
  fw.own_master(mixed[2])->unit_class = 36;
  mixed.push_back(fw.soldier(1, 21.5f, 21.0f));
  // The vector made by ids_of lives until the end of this statement, so its pointer is valid
  // during the call but must not be used after it.
  g.group_units(&fw.world, ids_of(mixed).data(), 4, nullptr, -1.0f, 0, 1);
  ASSERT_EQ(g.group_count, 1);
  EXPECT_EQ(group(g, 0), (std::vector<int32_t>{mixed[0]->id, mixed[1]->id, mixed[3]->id}));
  EXPECT_EQ(g.single_count, 1);
  EXPECT_EQ(g.get_single_unit(0), mixed[2]->id);
  // Units within reach of the order's point act alone unless asked to keep near.
  g.group_units(&fw.world, ids_of(mixed).data(), 4, nullptr, 22.5f, 20.5f, 0);
  EXPECT_EQ(g.group_count, 0);
  EXPECT_EQ(g.single_count, 4);

  // The members of a formed formation move whole, selected or not.
  std::vector<KVO_Static_Object*> members;
  for (int i = 0; i < 5; ++i) members.push_back(fw.soldier(1, 30.5f + float(i) * 3, 30.5f));
  KVO_Formation* f = fw.formation(1, members);
  f->formed = 1;
  // Two of the five members are picked, yet the expected group is all five in the formation's
  // order, although they stand three tiles apart.
  const int32_t picked[] = {members[1]->id, members[3]->id};
  g.group_units(&fw.world, picked, 2, nullptr, -1.0f, 0, 0);
  ASSERT_EQ(g.group_count, 1);
  EXPECT_EQ(group(g, 0), ids_of(members));
  EXPECT_EQ(g.single_count, 0);

  // With the owner's formation switch off, units outside formations are singles.
  fw.world.players[1]->player_values[4] = 0;
  g.group_units(&fw.world, ids_of(mixed).data(), 4, nullptr, -1.0f, 0, 1);
  EXPECT_EQ(g.group_count, 0);
  EXPECT_EQ(g.single_count, 4);
}

// The first part turns speed matching on and brackets its limit: two soldiers side by side group
// when their speeds differ by 0.19 but not by 0.21. The second part fills the group record beyond
// its capacity.
TEST(Unit_Grouping, SpeedMatchingAndLimits) {
  Formation_World fw(64);
  KVO_Unit_Grouping& g = unit_grouping();
  fw.world.players[1]->player_value_7 = 1;
  for (auto [gap, shared] : {std::pair<float, bool>{0.21f, false}, {0.19f, true}}) {
    KVO_Combat_Object* a = fw.soldier(1, 40.5f, 40.5f);
    KVO_Combat_Object* b = fw.soldier(1, 41.0f, 40.5f);
    fw.own_master(b)->speed = a->get_max_speed() + gap;
    const int32_t ids[] = {a->id, b->id};
    g.group_units(&fw.world, ids, 2, nullptr, -1.0f, 0, 1);
    EXPECT_EQ(g.group_count == 1, shared) << gap;
  }
  // 41 pairs far apart: the 41st group is not recorded.
  std::vector<int32_t> ids;
  // Seven pairs go in a row, 8 tiles apart, with 9 tiles between rows, while partners stand half a
  // tile apart. Each pair is therefore a group of its own, and the last one starts at (43.5,
  // 48.5).
  for (int i = 0; i < 41; ++i) {
    const float x = 3.5f + float(i % 7) * 8, y = 3.5f + float(i / 7) * 9;
    ids.push_back(fw.soldier(1, x, y)->id);
    ids.push_back(fw.soldier(1, x + 0.5f, y)->id);
  }
  fw.world.players[1]->player_value_7 = 0;
  g.group_units(&fw.world, ids.data(), int32_t(ids.size()), nullptr, -1.0f, 0, 1);
  EXPECT_EQ(g.group_count, 40);
  // Index 40 would be the 41st group. Its size reads as 0 instead of running past the record.
  EXPECT_EQ(g.get_group_size(40), 0);
  // The computer players' split: up to 40 candidates, groups of one too.
  const int32_t left = g.group_units_for_ai(&fw.world, ids.data(), int32_t(ids.size()), int32_t(ids.size()), 1.0f, 0,
                                            nullptr);
  // Nothing is left of the 40 candidates taken. The other 42 of the 82 ids passed in are not
  // counted here.
  EXPECT_EQ(left, 0);
  EXPECT_EQ(g.group_count, 20) << "the first 40 units are 20 pairs";
  EXPECT_EQ(g.single_count, 0);
}

// The computer players' split: it stops once no more than count - wanted candidates are
// left, and with the filter on only the units the filter takes are candidates.
TEST(Unit_Grouping, ComputerPlayersSplitStopsAtWhatIsWantedAndFilters) {
  Formation_World fw(64);
  KVO_Unit_Grouping& g = unit_grouping();
  // Three pairs far apart; the first pair's second unit is slow.
  std::vector<KVO_Static_Object*> units;
  for (int i = 0; i < 3; ++i) {
    units.push_back(fw.soldier(1, 5.5f + float(i) * 20, 5.5f));
    units.push_back(fw.soldier(1, 6.0f + float(i) * 20, 5.5f));
  }
  // The speed lies below the filter's 0.81, so only the filtered case drops this unit. The
  // unfiltered cases still expect it beside its partner.
  fw.own_master(units[1])->speed = 0.5f;
  struct Fast : KVO_Grouping_Filter {
    bool is_groupable_unit(KVO_Static_Object* u) override { return u->get_max_speed() >= 0.81f; }
  } fast;
  const std::vector<int32_t> ids = ids_of(units);
  // One call of the split and its result. With six units and two wanted, four may be left over, so
  // the split stops after the first pair: left 4, groups 1.
  struct Case {
    const char* name;
    int32_t wanted;
    int filter_on;
    KVO_Grouping_Filter* filter;
    // The filtered case expects three groups from five candidates: two pairs and the slow unit's
    // partner alone. A full pair comes first, so group 0 is not the one holding ids[0].
    int32_t left, groups;
    std::vector<int32_t> first;
  };
  const std::vector<Case> cases = {
      {"all wanted", 6, 0, nullptr, 0, 3, {ids[0], ids[1]}},
      {"two wanted: one group", 2, 0, nullptr, 4, 1, {ids[0], ids[1]}},
      {"the filter drops the slow unit", 6, 1, &fast, 0, 3, {ids[2], ids[3]}},
      {"no filter takes nobody", 6, 1, nullptr, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(g.group_units_for_ai(&fw.world, ids.data(), int32_t(ids.size()), c.wanted, 2.0f, c.filter_on, c.filter),
              c.left);
    EXPECT_EQ(g.group_count, c.groups);
    // A unit without a partner is recorded as a group of one, so the split reports no singles.
    EXPECT_EQ(g.single_count, 0);
    EXPECT_EQ(g.player, 1);
    EXPECT_EQ(group(g, 0), c.first);
  }
}

// Points stand half a spacing outside the box from 0 to 2, so each side runs from -0.5 to 2.5 with
// four points. Four sides less the four shared corners make twelve, starting at the lowest corner
// and running along x first.
TEST(Surround, RingOfTwelveAndTheFightEstimate) {
  surround::build_placement_ring({0, 0, 0}, {2, 0, 2}, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
  const surround::Ring& ring = surround::placement_ring();
  const std::vector<std::pair<float, float>> want = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {1.5f, -0.5f}, {2.5f, -0.5f},
                                                     {2.5f, 0.5f},   {2.5f, 1.5f},  {2.5f, 2.5f},  {1.5f, 2.5f},
                                                     {0.5f, 2.5f},   {-0.5f, 2.5f}, {-0.5f, 1.5f}, {-0.5f, 0.5f}};
  ASSERT_EQ(ring.count, 12);
  for (int32_t i = 0; i < ring.count; ++i) {
    EXPECT_FLOAT_EQ(ring.points[i].x, want[size_t(i)].first) << i;
    EXPECT_FLOAT_EQ(ring.points[i].y, want[size_t(i)].second) << i;
  }
  // A ring never holds more than 512 points.
  surround::build_placement_ring({0, 0, 0}, {400, 0, 400}, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(surround::placement_ring().count, surround::MAX_RING);

  Formation_World fw(32);
  KVO_Static_Object* a[] = {fw.soldier(1, 5.5f, 5.5f), fw.soldier(1, 6.5f, 5.5f)};
  KVO_Static_Object* b[] = {fw.soldier(2, 8.5f, 5.5f)};
  float ta = 0, tb = 0;
  surround::estimate_fight(a, 2, b, 1, ta, tb);
  EXPECT_LT(ta, surround::FAR);
  EXPECT_LT(tb, surround::FAR);
  EXPECT_GT(tb, ta) << "two against one win sooner";
  // Each soldier has its own prototype here, so both must lose their attacks before the side is
  // without damage.
  fw.own_master(a[0])->attacks.clear();
  fw.own_master(a[1])->attacks.clear();
  surround::estimate_fight(a, 2, b, 1, ta, tb);
  EXPECT_EQ(ta, 3.4028235e38f) << "a side without damage or converters";
  // An empty side gives its opponent the largest float as its time, not zero, so a caller must not
  // read it as an instant win.
  surround::estimate_fight(a, 0, b, 1, ta, tb);
  EXPECT_EQ(tb, 3.4028235e38f);
}

// Thirty members are more than the ring round this small target can hold. Each must still get
// exactly one record, either on the ring or, with a zero offset, on the target itself.
TEST(Surround, MembersRoundATargetAndExtrasOnIt) {
  Formation_World fw(32);
  std::vector<KVO_Static_Object*> members;
  for (int i = 0; i < 30; ++i) members.push_back(fw.soldier(1, 5.5f + float(i % 6) * 0.5f, 5.5f + float(i / 6) * 0.5f));
  KVO_Formation* f = fw.formation(1, members);
  KVO_Combat_Object* target = fw.soldier(2, 15.5f, 15.5f, TARGET);
  std::vector<KVO_Surround_Record> records;
  const std::vector<int32_t> ids = f->member_list();
  surround::surround_object(f, ids.data(), int32_t(ids.size()), target, records, nullptr, 0);
  ASSERT_EQ(records.size(), ids.size());
  int32_t on_target = 0;
  std::vector<int32_t> seen;
  for (const KVO_Surround_Record& r : records) {
    EXPECT_NE(r.member, -1);
    seen.push_back(r.member);
    // Offsets are relative to the target. The ring is square, so the larger of the two distances
    // is the same 0.4 for each of its points, corners included.
    if (r.offset.x == 0 && r.offset.y == 0) ++on_target;
    else EXPECT_NEAR(std::max(std::fabs(r.offset.x), std::fabs(r.offset.y)), 0.2f + 0.2f, 1e-4f);
  }
  // std::unique only finds equal neighbours, so the ids have to be sorted first for a repeated
  // member to show.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "one point per member";
  // surround_object leaves its ring in placement_ring, so the count must be read before another
  // ring is built.
  EXPECT_EQ(on_target, 30 - surround::placement_ring().count) << "the extra members stand on the target";
}
