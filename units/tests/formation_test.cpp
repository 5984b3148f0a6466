// The formation: members and kinds, moving a unit between formations, the type and stance
// votes, the end of a formation whose members died, and its saved record, bounded on load.
#include <gtest/gtest.h>

#include "comm/kvo_command.h"
#include "formation_world.h"
#include "world/vorsk_master_combat_object.h"

using namespace formation_test;

TEST(Formation, MembersKindsAndMoves) {
  Formation_World fw;
  KVO_Formation* a = fw.world.new_formation(1);
  a->player = 1;
  std::vector<KVO_Combat_Object*> units;
  // Ten to a row, so the last unit, number 50, starts a sixth row at 5.5, 10.5.
  for (int i = 0; i < 51; ++i) units.push_back(fw.soldier(1, 5.5f + float(i % 10), 5.5f + float(i / 10)));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(a->add_member(units[size_t(i)]->id, -1), 1) << i;
  EXPECT_EQ(a->add_member(units[50]->id, -1), 0) << "a 51st member";
  // Adding a present member succeeds even in a full formation and is not counted twice, which is
  // why the count below is still 50.
  EXPECT_EQ(a->add_member(units[3]->id, -1), 1) << "already a member";
  EXPECT_EQ(a->member_count, 50);
  // The size of member_ids is its storage, not the number of members: 20 grows to 40 for the 21st
  // member and to 80 for the 41st. Loops over members must go by member_count.
  EXPECT_EQ(int32_t(a->member_ids.size()), 80) << "20 reserved, then doubled";
  EXPECT_EQ(a->test_formation_flag(KVO_Formation::LAYOUT_DIRTY), 1);

  // Kinds by object class.
  struct Case {
    int16_t unit_class;
    int32_t kind;
  } cases[] = {{5, -1}, {13, 1}, {38, 1}, {15, 2}, {53, 2}, {32, 3}, {11, 3}, {41, -1}, {60, -1}, {2, 3}};
  for (const Case& c : cases) {
    KVO_Combat_Object* u = fw.soldier(1, 20.5f, 20.5f);
    // Soldiers of one player share a prototype, so the class is changed on a private copy. On the
    // shared one it would change the kind of all fifty members of a.
    fw.own_master(u)->unit_class = c.unit_class;
    EXPECT_EQ(a->unit_kind(u, nullptr), c.kind) << c.unit_class;
  }
  KVO_Formation* b = fw.world.new_formation(1);
  b->player = 1;
  KVO_Combat_Object* fiver = fw.soldier(1, 30.5f, 30.5f);
  fw.own_master(fiver)->unit_class = 5;
  // Class 5 has kind -1 in the table above, and a unit without a kind is refused.
  EXPECT_EQ(b->add_member(fiver->id, -1), 0);
  KVO_Combat_Object* archer = fw.soldier(1, 30.5f, 31.5f);
  fw.own_master(archer)->unit_class = 13;
  ASSERT_EQ(b->add_member(archer->id, -1), 1);
  ASSERT_NE(b->subgroup_of_kind(1), nullptr);
  EXPECT_EQ(b->subgroup_of_kind(1)->members, std::vector<int32_t>{archer->id});

  // A unit moved from A to B.
  a->set_formation_flag(KVO_Formation::LAYOUT_DIRTY, false);
  const int32_t moved = units[7]->id;
  // No removal from a comes first: add_member itself takes the unit out of its old formation. The
  // dirty flag of a was cleared just before, so finding it set below proves that the move set it.
  ASSERT_EQ(b->add_member(moved, -1), 1);
  EXPECT_EQ(a->has_member(moved), 0);
  EXPECT_EQ(a->test_formation_flag(KVO_Formation::LAYOUT_DIRTY), 1);
  EXPECT_EQ(units[7]->formation_id, b->id);
  EXPECT_EQ(a->member_count, 49);
  // The last member of a kind leaves an empty sub-group until the next update.
  ASSERT_EQ(b->remove_member(archer->id), 1);
  ASSERT_NE(b->subgroup_of_kind(1), nullptr);
  EXPECT_TRUE(b->subgroup_of_kind(1)->members.empty());
  EXPECT_EQ(archer->formation_id, -1);
  // A second removal finds no such member and returns 0, not an error.
  EXPECT_EQ(b->remove_member(archer->id), 0);
}

TEST(Formation, TypeAndStanceVotes) {
  struct Case {
    std::vector<int32_t> types;   // each member's remembered type
    std::vector<uint8_t> stances;
    // The winning type is not always the most frequent one: {8, 9, 9} gives 8, and {2, 2, 5} falls
    // back to 0. In the first row both votes are tied, and the lower value wins each.
    int32_t type, stance;
  } cases[] = {
      {{4, 4, 7, 7}, {2, 3, 2, 3}, 4, 2},
      {{2, 2, 5}, {0, 1, 1}, 0, 1},
      {{7, 7, 4}, {0, 1, 0}, 7, 0},
      {{8, 9, 9}, {3, 3, 1}, 8, 3},
  };
  for (const Case& c : cases) {
    Formation_World fw(24);
    std::vector<KVO_Static_Object*> members;
    for (size_t i = 0; i < c.types.size(); ++i) {
      KVO_Combat_Object* u = fw.soldier(1, 5.5f + float(i), 5.5f);
      // The type and stance live in each unit's AI and are the votes, so they are set before the
      // units join and the formation reads them.
      u->get_unit_ai()->formation_type = uint8_t(c.types[i]);
      u->get_unit_ai()->stance = c.stances[i];
      members.push_back(u);
    }
    KVO_Formation* f = fw.formation(1, members);
    // Set by hand so that the fall-back has something to clear; from 0, the check for an unformed
    // result would prove nothing.
    f->formed = 1;
    f->vote_formation_type();
    EXPECT_EQ(f->formation_type, c.type) << c.types[0];
    EXPECT_EQ(f->formed, c.type == 0 ? 0 : 1) << "a fall-back to the automatic shape is unformed";
    // The stance of the row that falls back to type 0 is not compared, so its value in the table
    // has no effect.
    if (c.type != 0) {
      EXPECT_EQ(f->stance, c.stance) << c.types[0];
    }
    // The result is written back to the members too, so those that voted otherwise now remember
    // the formation's type.
    for (KVO_Static_Object* o : members) EXPECT_EQ(o->get_unit_ai()->formation_type, uint8_t(c.type));
  }
  // The stance majority alone: 2, 3 gives 2 and 0, 1 gives 0.
  for (auto [s1, s2, want] : {std::tuple<uint8_t, uint8_t, int32_t>{2, 3, 2}, {0, 1, 0}, {1, 3, 1}}) {
    Formation_World fw(24);
    KVO_Combat_Object* u = fw.soldier(1, 5.5f, 5.5f);
    KVO_Combat_Object* v = fw.soldier(1, 6.5f, 5.5f);
    u->get_unit_ai()->stance = s1;
    v->get_unit_ai()->stance = s2;
    KVO_Formation* f = fw.formation(1, {u, v});
    f->refresh_members(0);
    EXPECT_EQ(f->stance, want);
  }
}

TEST(Formation, DeletedTheStepAfterItsMembersDied) {
  Formation_World fw(24);
  KVO_Combat_Object* u = fw.soldier(1, 5.5f, 5.5f);
  KVO_Combat_Object* v = fw.soldier(1, 6.5f, 5.5f);
  fw.formation(1, {u, v});
  // A step with both members alive comes first, to show that the formation survives one. Its loss
  // after the next step is then due to the deaths.
  fw.step();
  ASSERT_EQ(fw.formation_count(), 1);
  u->hit_points = 0;
  v->hit_points = 0;
  fw.step();
  EXPECT_EQ(fw.formation_count(), 0);
  // The helper above walks the linked list, while this is the world's own counter; a removal has
  // to update both.
  EXPECT_EQ(fw.world.formation_count, 0);
}

namespace {
// A formation with every part of its record filled: a layout and the one before it, a
// trail, pending waypoints, events, a merge list and lead attackers.
std::vector<uint8_t> saved_formation(Formation_World& fw, KVO_Formation*& f) {
  std::vector<KVO_Static_Object*> members;
  for (int i = 0; i < 6; ++i) members.push_back(fw.soldier(1, 10.5f + float(i % 3), 10.5f + float(i / 3)));
  // The class changes before the unit joins, because add_member files it by kind. The record then
  // holds two sub-groups, kind 1 with one member and kind 3 with five.
  fw.own_master(members[0])->unit_class = 13;
  f = fw.formation(1, members);
  f->set_formation_type(KVO_Formation::BOX);
  // The second shape change moves the BOX layout to previous_layout, so both layouts are present
  // in the record.
  f->set_formation_type(KVO_Formation::PHALANX);
  f->add_waypoint(20, 20);
  f->events.push_back(KVO_Formation_Event{});
  const int32_t merge[] = {4, -1, 9};
  f->set_merge_list(merge, 3);
  f->lead_attacker_count = 2;
  // The list is longer than lead_attacker_count: two ids are in use and the -1 entries fill the
  // rest.
  f->lead_attackers = {members[1]->id, members[2]->id, -1, -1};
  f->order_serial = 12;
  for (int i = 0; i < 5; ++i) {
    f->set_position(10.5f + float(i), 10.5f, 0);
    f->commit_movement();
  }
  KVO_Memory_Writer w;
  f->save(w);
  return w.bytes;
}
// Offsets of record fields from the end of the group mover's record.
size_t mover_size(const KVO_Formation& f) {
  KVO_Memory_Writer w;
  // The qualified name calls the base class's save even if save is virtual, so its length is the
  // offset at which the formation's own fields begin.
  f.KVO_Group_Mover::save(w);
  return w.bytes.size();
}
}  // namespace

TEST(Formation, RecordRoundTrip) {
  Formation_World fw(32);
  KVO_Formation* f = nullptr;
  const std::vector<uint8_t> bytes = saved_formation(fw, f);
  KVO_Formation g(&fw.world, true);
  KVO_Memory_Reader r(bytes.data(), bytes.size());
  ASSERT_TRUE(g.load(r));
  EXPECT_EQ(r.position(), bytes.size());
  KVO_Memory_Writer again;
  g.save(again);
  EXPECT_EQ(again.bytes, bytes) << "save, load, save gives the same bytes";
  EXPECT_EQ(g.lead_attacker_count, 2);
  EXPECT_EQ(g.lead_attackers[1], f->lead_attackers[1]);
  ASSERT_NE(g.layout, nullptr);
  EXPECT_EQ(g.layout->type, KVO_Formation::PHALANX);
  ASSERT_NE(g.previous_layout, nullptr);
  EXPECT_EQ(g.previous_layout->type, KVO_Formation::BOX);
  EXPECT_EQ(g.member_list(), f->member_list());
  // The loaded serial is 12, so the counter must be at least 13. It is static and other tests may
  // have raised it further, hence not an equality.
  EXPECT_GE(KVO_Command::command_serial, 13) << "the order serial counter passes the loaded serial";
}

TEST(Formation, DamagedRecordsFailTheLoad) {
  Formation_World fw(32);
  KVO_Formation* f = nullptr;
  const std::vector<uint8_t> bytes = saved_formation(fw, f);
  const size_t members_at = mover_size(*f) + 12;   // after id, player and stance
  auto put = [](std::vector<uint8_t>& b, size_t at, int32_t v) {
    // Writes low byte first, so 51 becomes 33 00 00 00 in hex and -1 becomes four FF bytes. The
    // cast to unsigned keeps the shift free of the sign.
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(uint32_t(v) >> (8 * k));
  };
  // The first sub-group's prototype count: found by walking the record as the saver wrote it.
  KVO_Memory_Writer head;
  f->KVO_Group_Mover::save(head);
  // The 16 bytes are id, player, stance and the member count, and 56 bytes follow for each member,
  // 336 for the six here. A change to the saved member record must be repeated in this sum.
  size_t at = head.bytes.size() + 16 + size_t(f->member_count) * 56;
  // The previous layout is saved before the current one, each with four bytes ahead of it. Their
  // length varies, so it is measured by saving them again.
  for (const KVO_Formation_Layout* l : {f->previous_layout.get(), f->layout.get()}) {
    KVO_Memory_Writer lw;
    l->save(lw);
    at += 4 + lw.bytes.size();
  }
  at += 12 + 12 + 32 + 4 + f->trail.size() * 48 + 8;
  const size_t groups_at = at;
  const size_t first_group_prototypes = groups_at + 4 + 8 + f->subgroups[0].members.size() * 4 + 12;
  // Guards the arithmetic above: if the record's layout changes, the test is meant to stop here
  // and not damage some unrelated field. It compares the low byte alone.
  ASSERT_EQ(bytes[first_group_prototypes], uint8_t(f->subgroups[0].prototype_count));
  // The order serial, before the settle timer, the three merges, the extent and two attackers.
  const size_t serial_at = bytes.size() - 40;
  ASSERT_EQ(bytes[serial_at], 12);
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"51 members", members_at, 51},
      {"a negative member count", members_at, -1},
      {"five sub-groups", groups_at, 5},
      {"51 prototypes in a sub-group", first_group_prototypes, 51},
      {"a trail of a million nodes", groups_at - 8 - f->trail.size() * 48 - 4, 1000000},
      {"a sub-group of kind 4", groups_at + 4, 4},
      {"the largest order serial, which no command can follow", serial_at, 2147483647},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy with one field changed, so a refused load can be put down
    // to that field.
    std::vector<uint8_t> bad = bytes;
    put(bad, c.at, c.value);
    KVO_Formation g(&fw.world, true);
    KVO_Memory_Reader r(bad.data(), bad.size());
    EXPECT_FALSE(g.load(r)) << c.what;
  }
  // The cuts lose the last byte, half of the record and all but ten bytes, so the reader runs out
  // at its end, in its middle and near its start.
  for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(10)}) {
    KVO_Formation g(&fw.world, true);
    KVO_Memory_Reader r(bytes.data(), cut);
    EXPECT_FALSE(g.load(r)) << "cut at " << cut;
  }
}
