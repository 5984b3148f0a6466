// Formations in a running world: twenty soldiers grouped and sent forty tiles travel as a
// column and end at their slots; sibling formations merge; a game saved midway goes on as
// the unsaved one did; and a formation commanded a shape becomes formed when its move ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "fight_save.h"
#include "formation_world.h"
#include "units/groups/kvo_unit_grouping.h"

using namespace formation_test;

namespace {
// Twenty soldiers in a block of five by four, half a tile apart.
std::vector<KVO_Static_Object*> twenty(Formation_World& fw, float x, float y) {
  std::vector<KVO_Static_Object*> out;
  // The remainder picks the column and the quotient the row, so unit 7 stands at x + 1.0, y + 0.5
  // and the block spans 2 tiles by 1.5.
  for (int i = 0; i < 20; ++i) out.push_back(fw.soldier(1, x + float(i % 5) * 0.5f, y + float(i / 5) * 0.5f));
  return out;
}
// As the move executor does: the selection grouped, a formation made of each group, moved.
std::vector<KVO_Formation*> group_and_move(Formation_World& fw, const std::vector<KVO_Static_Object*>& units, float x,
                                           float y) {
  std::vector<int32_t> ids;
  for (KVO_Static_Object* o : units) ids.push_back(o->id);
  // The grouping is one shared object whose groups stay in it until they are read, so its
  // group_count and sizes are those of the latest group_units call.
  KVO_Unit_Grouping& g = unit_grouping();
  g.group_units(&fw.world, ids.data(), int32_t(ids.size()), nullptr, x, y, 1);
  std::vector<KVO_Formation*> made;
  for (int32_t n = 0; n < g.group_count; ++n) {
    KVO_Formation* f = fw.world.new_formation(1);
    f->player = 1;
    for (int32_t k = 0; k < g.get_group_size(n); ++k) f->add_member(g.get_group_units(n)[k], -1);
    f->update_from_members(0);
    f->center_on_nearest_member();
    g.add_formation(f->id);
    made.push_back(f);
  }
  // Moves start in a second loop because the merge list must hold the id of every sibling. With
  // three groups and a single loop, the first formation would be handed a list with itself alone.
  for (KVO_Formation* f : made) {
    f->set_merge_list(g.formations.data(), g.formation_count);
    EXPECT_EQ(f->move_to(nullptr, x, y, 0, 0, 1), 1);
  }
  return made;
}
}  // namespace

TEST(Formation_Scenario, TwentySoldiersTravelAsAColumnAndEndAtTheirSlots) {
  skarn_srand(11);
  // The sight lists are reached through a free function and outlive a world, so they are emptied
  // before a new one is built; otherwise entries from an earlier test could change this run.
  unit_sight_lists().clear();
  Formation_World fw(64);
  const std::vector<KVO_Static_Object*> units = twenty(fw, 8.5f, 30.5f);
  const std::vector<KVO_Formation*> made = group_and_move(fw, units, 48.5f, 31.5f);
  ASSERT_EQ(made.size(), 1u) << "one group of twenty";
  KVO_Formation* f = made[0];
  ASSERT_EQ(f->member_count, 20);
  // The id is kept because the world deletes the formation during the loop. Each step looks it up
  // again, and f must not be read after the first step.
  const int32_t fid = f->id;
  std::map<int32_t, KVO_Vector3> slot_of;   // each unit's last slot
  std::map<int32_t, int> shapes;            // layout types seen while travelling
  int steps = 0, gone_at = -1;
  // The loop runs 150 steps past the formation's end, 15 seconds at 0.1 a step, to let the units
  // reach their places. If it is gone at step 400, step 549 is the last one run; 1200 is the limit
  // in any case.
  for (; steps < 1200 && (gone_at < 0 || steps < gone_at + 150); ++steps) {
    fw.step();
    KVO_Formation* now = fw.world.get_formation(fid);
    if (!now) {
      if (gone_at < 0) gone_at = steps;
      continue;
    }
    if (now->layout) {
      // Layouts of a standing formation are left out, so the counts compare steps spent
      // travelling.
      if (now->is_moving()) ++shapes[now->layout->type];
      // Each step overwrites the entry, which leaves a unit's last slot in the map once the
      // formation is gone. A slot whose member is -1 is empty.
      for (const KVO_Formation_Slot& s : now->layout->slots)
        if (s.member != -1) slot_of[s.member] = s.map_position;
    }
    for (KVO_Static_Object* o : units) {
      EXPECT_LE(o->get_forward_speed(), 1.2f * o->get_max_speed() + 1e-4f) << "step " << steps;
    }
  }
  ASSERT_GE(gone_at, 0) << "the formation's move never ended";
  std::printf("formation ended after %d steps; shapes on the way:", gone_at);
  for (auto [type, n] : shapes) std::printf(" %d x%d", type, n);
  std::printf("\n");
  // Indexing the map adds a zero for a shape that was not seen, so a run without any LINE step
  // still compares correctly.
  EXPECT_GT(shapes[KVO_Formation::COLUMN], shapes[KVO_Formation::LINE]) << "a path longer than the column distance";
  for (KVO_Static_Object* o : units) {
    ASSERT_TRUE(slot_of.count(o->id)) << o->id;
    const KVO_Vector3 s = slot_of[o->id];
    EXPECT_LE(std::hypot(o->x - s.x, o->y - s.y), 1.0f) << "unit " << o->id << " at " << o->x << "," << o->y;
    // The units start between x 8.5 and 10.5. Without this check, a formation that ended at once
    // would pass the slot test with its units hardly moved.
    EXPECT_GT(o->x, 40.0f) << "unit " << o->id << " travelled";
  }
}

TEST(Formation_Scenario, SiblingsWithinThreeTilesMerge) {
  skarn_srand(3);
  unit_sight_lists().clear();
  Formation_World fw(48);
  fw.world.players[1]->player_values[0] = 1;   // a grouping radius of one tile
  std::vector<KVO_Static_Object*> units;
  // The first two trios span x 10.5 to 11.5 and 13.0 to 14.0. The gap of 1.5 tiles is over the
  // grouping radius of one, so they start as two formations, yet it is near enough to merge; the
  // third trio is over 16 tiles further on.
  for (int i = 0; i < 3; ++i) units.push_back(fw.soldier(1, 10.5f + float(i) * 0.5f, 20.5f));
  for (int i = 0; i < 3; ++i) units.push_back(fw.soldier(1, 13.0f + float(i) * 0.5f, 20.5f));
  for (int i = 0; i < 3; ++i) units.push_back(fw.soldier(1, 30.5f + float(i) * 0.5f, 20.5f));
  const std::vector<KVO_Formation*> made = group_and_move(fw, units, 20.5f, 30.5f);
  ASSERT_EQ(made.size(), 3u) << "three groups beyond the grouping radius";
  // Ids are copied before the step, since the merge deletes one of these formations and its
  // pointer in made then dangles.
  const int32_t near_a = made[0]->id, near_b = made[1]->id, far = made[2]->id;
  fw.step();
  // The emptied sibling is gone with the same step.
  KVO_Formation* a = fw.world.get_formation(near_a);
  KVO_Formation* b = fw.world.get_formation(near_b);
  // Comparing the two null tests with != is an exclusive or: exactly one of the pair is left, and
  // the test does not depend on which.
  ASSERT_TRUE((a == nullptr) != (b == nullptr)) << "the near pair merged into one";
  EXPECT_EQ((a ? a : b)->member_count, 6);
  ASSERT_NE(fw.world.get_formation(far), nullptr);
  EXPECT_EQ(fw.world.get_formation(far)->member_count, 3) << "the far one did not";
  for (KVO_Static_Object* o : units) {
    KVO_Formation* f = fw.world.get_formation(o->formation_id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->has_member(o->id), 1) << "every unit names the formation that lists it";
  }
}

TEST(Formation_Scenario, SavedMidwayGoesOnWithTheSameSums) {
  // Sums are appended after each step, so entry i belongs to step from + i. That is why the
  // comparison below reports 60 + i.
  auto run = [](Formation_World& fw, int from, int to, std::vector<double>& sums) {
    for (int k = from; k < to; ++k) {
      fw.step();
      sums.push_back(fw.sums());
    }
  };
  skarn_srand(5);
  unit_sight_lists().clear();
  Formation_World a(64);
  group_and_move(a, twenty(a, 8.5f, 30.5f), 48.5f, 31.5f);
  std::vector<double> first, again;
  run(a, 0, 60, first);
  // The units and the formations are saved by separate calls, both between steps 59 and 60. A step
  // taken between them would pair two different moments.
  const Saved_Fight saved = save_fight(a);
  KVO_Memory_Writer formations;
  a.world.save_formations(formations);
  const std::vector<double> upto = first;
  first.clear();
  run(a, 60, 180, first);

  unit_sight_lists().clear();
  Formation_World b(64);
  // The fight is loaded first because formation records name their members by unit id.
  load_fight(b, saved);
  KVO_Memory_Reader in(formations.bytes.data(), formations.bytes.size());
  ASSERT_TRUE(b.world.load_formations(in));
  ASSERT_EQ(b.formation_count(), 1);
  run(b, 60, 180, again);
  ASSERT_EQ(first.size(), again.size());
  // The doubles are compared exactly, without a tolerance, and ASSERT stops at the first
  // difference, so the message names the step where the two runs part.
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], again[i]) << "step " << 60 + i;
  // Save, load, save gives the same bytes.
  KVO_Memory_Writer twice;
  Formation_World c(64);
  load_fight(c, saved);
  KVO_Memory_Reader in2(formations.bytes.data(), formations.bytes.size());
  ASSERT_TRUE(c.world.load_formations(in2));
  c.world.save_formations(twice);
  EXPECT_EQ(twice.bytes, formations.bytes);
  // A damaged count fails the load.
  std::vector<uint8_t> bad = formations.bytes;
  // Low byte first, these four bytes read as 2147483647.
  bad[0] = 0xFF, bad[1] = 0xFF, bad[2] = 0xFF, bad[3] = 0x7F;
  KVO_Memory_Reader in3(bad.data(), bad.size());
  EXPECT_FALSE(c.world.load_formations(in3));
}

TEST(Formation_Scenario, CommandedShapeBecomesFormedWhenItsMoveEnds) {
  skarn_srand(9);
  unit_sight_lists().clear();
  Formation_World fw(48);
  std::vector<KVO_Static_Object*> units;
  for (int i = 0; i < 6; ++i) units.push_back(fw.soldier(1, 10.5f + float(i % 3) * 0.5f, 20.5f + float(i / 3) * 0.5f));
  KVO_Formation* f = fw.formation(1, units);
  fw.step();
  f->command_formation_type(KVO_Formation::BOX);
  EXPECT_EQ(f->formed, 0) << "formed only once a move ends in the shape";
  ASSERT_EQ(f->move_to(nullptr, 22.5f, 20.5f, 0, 0, 1), 1);
  const int32_t fid = f->id;
  // The condition reads f directly, so the body first asserts after each step that the world still
  // has the formation. The loop ends early once the order is done, and the assertion after it
  // catches a move that took all 400 steps.
  for (int k = 0; k < 400 && f->order != KVO_Formation::NO_ORDER; ++k) {
    fw.step();
    ASSERT_NE(fw.world.get_formation(fid), nullptr) << "step " << k;
  }
  ASSERT_EQ(f->order, KVO_Formation::NO_ORDER);
  EXPECT_EQ(f->formed, 1);
  EXPECT_EQ(f->formation_type, KVO_Formation::BOX);
  for (int k = 0; k < 30; ++k) fw.step();
  // Comparing with f itself shows that it is the same object and not a new one under the old id.
  ASSERT_EQ(fw.world.get_formation(fid), f) << "a formed formation outlives its order";
  EXPECT_EQ(f->member_count, 6);
  // Its members are grouped whole, it gives them its stance, keeps them on a stop, and
  // loading keeps it formed.
  const int32_t one[] = {units[4]->id};
  // One id goes in and a group of six comes out: the grouping brings in the rest of the formed
  // formation.
  unit_grouping().group_units(&fw.world, one, 1, nullptr, -1.0f, 0, 0);
  EXPECT_EQ(unit_grouping().group_count, 1);
  EXPECT_EQ(unit_grouping().get_group_size(0), 6);
  EXPECT_EQ(f->set_stance(2), 6);
  for (KVO_Static_Object* o : units) EXPECT_EQ(o->get_unit_ai()->stance, 2);
  EXPECT_EQ(f->stop_order(), 1);
  EXPECT_EQ(f->member_count, 6);
  KVO_Memory_Writer w;
  f->save(w);
  KVO_Formation g(&fw.world, true);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  ASSERT_TRUE(g.load(r));
  EXPECT_EQ(g.formed, 1);
  g.remove_all_members();
  // Leaving a formation clears a unit's formation_id, and g listed the same units as f. The ids
  // are put back by hand so that the units again name the formation that still lists them.
  for (KVO_Static_Object* o : units) o->formation_id = fid;
  // A fall-back to the automatic shape ends it.
  f->set_formation_type(KVO_Formation::LINE);
  EXPECT_EQ(f->formed, 0);
}
