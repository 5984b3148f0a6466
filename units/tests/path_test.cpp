// Waypoint paths and move orders: growth, patrol stepping, distances, shared references
// and the saved records.
#include <gtest/gtest.h>

#include <cfloat>

#include "app/core/record_io.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"
#include "world/kvo_game_world.h"

// Room grows from none to 8 with the first waypoint and to 16 with the ninth. An empty path
// answers a read of waypoint 0 with zeros instead of failing.
TEST(Path, GrowthAndEditing) {
  KVO_Path p;
  EXPECT_EQ(p.flags, 6u);
  EXPECT_EQ(p.get_waypoint(0).x, 0);
  ASSERT_EQ(p.append_waypoint({1, 0, 1}), 1);
  EXPECT_EQ(p.get_capacity(), 8);
  for (int i = 2; i <= 8; ++i) p.append_waypoint({float(i), 0, 1});
  EXPECT_EQ(p.get_capacity(), 8);
  p.append_waypoint({9, 0, 1});
  EXPECT_EQ(p.get_capacity(), 16);
  // Inserting in front moves the others up by one, so ten waypoints now lie at 0 to 9 and index 10
  // is refused. Once the first is removed again they run from x = 1 to x = 9, a length of 8.
  ASSERT_EQ(p.insert_first_waypoint({0, 0, 1}), 1);
  EXPECT_EQ(p.get_waypoint(0).x, 0);
  EXPECT_EQ(p.get_waypoint(9).x, 9);
  EXPECT_EQ(p.remove_waypoint(10), 0);
  EXPECT_EQ(p.remove_waypoint(0), 1);
  EXPECT_EQ(p.get_waypoint(0).x, 1);
  p.compute_length();
  EXPECT_FLOAT_EQ(p.length, 8);
  // Reserving reports 1 only if the room really grows: 16 is there already and 0 is less, while 20
  // grows it and leaves the nine waypoints in place.
  EXPECT_EQ(p.reserve(16), 0);
  EXPECT_EQ(p.reserve(0), 0);
  EXPECT_EQ(p.reserve(20), 1);
  EXPECT_EQ(p.get_count(), 9);
}

TEST(Path, PatrolStepping) {
  KVO_Path p;
  for (int i = 0; i < 4; ++i) p.append_waypoint({float(i), 0, 0});
  EXPECT_EQ(p.next_index(1, 1), -1) << "no patrol";
  p.flags = KVO_Path::PATROL | KVO_Path::BACK_AND_FORTH | KVO_Path::GOING_FORWARDS;
  // Index 3 is the last of four, so the step turns back to 2. With commit 0 this is a mere look
  // ahead; with 1 the direction flag changes too, and the next calls go on downwards until index 0
  // turns them round.
  EXPECT_EQ(p.next_index(3, 0), 2);
  EXPECT_TRUE(p.flags & KVO_Path::GOING_FORWARDS) << "commit 0 keeps the direction";
  EXPECT_EQ(p.next_index(3, 1), 2);
  EXPECT_FALSE(p.flags & KVO_Path::GOING_FORWARDS);
  EXPECT_EQ(p.next_index(2, 1), 1);
  EXPECT_EQ(p.next_index(0, 1), 1);
  EXPECT_TRUE(p.flags & KVO_Path::GOING_FORWARDS);
  // Without BACK_AND_FORTH the patrol is a ring: after the last waypoint comes the first.
  p.flags = KVO_Path::PATROL;
  EXPECT_EQ(p.next_index(3, 1), 0);
  EXPECT_EQ(p.next_index(1, 0), 2);
}

TEST(Path, DistanceToTheLinesAndAtBothEnds) {
  KVO_Path p;
  p.append_waypoint({0, 0, 0});
  EXPECT_EQ(p.distance_to({5, 0, 5}), FLT_MAX) << "one waypoint";
  p.compute_length();
  EXPECT_EQ(p.length, 0);
  p.append_waypoint({4, 0, 0});
  // The second number of a waypoint is its z and the third its y, so this point lies 3 beside a
  // line that runs along x.
  EXPECT_FLOAT_EQ(p.distance_to({2, 0, 3}), 3);
  // Beyond either end the distance is to the line through the pair, not to its ends.
  EXPECT_FLOAT_EQ(p.distance_to({-6, 0, 1}), 1);
  EXPECT_FLOAT_EQ(p.distance_to({10, 0, 2}), 2);
  // A pair at one place has no line: the distance is to that point.
  KVO_Path q;
  q.append_waypoint({1, 0, 1});
  q.append_waypoint({1, 0, 1});
  EXPECT_FLOAT_EQ(q.distance_to({4, 0, 5}), 5);
}

TEST(Path, IgnoreIdsAndCopy) {
  KVO_Path p;
  const int32_t ids[] = {4, 9};
  EXPECT_EQ(p.set_ignore_ids(nullptr, 2), 0);
  EXPECT_EQ(p.set_ignore_ids(ids, 0), 0);
  EXPECT_EQ(p.set_ignore_ids(ids, 2), 1);
  EXPECT_EQ(p.is_ignored(9), 1);
  EXPECT_EQ(p.is_ignored(5), 0);
  p.append_waypoint({0, 0, 0});
  // The length of p is never computed here, so the copy has to work it out: 3 across and 4 down
  // give 5.
  p.append_waypoint({3, 0, 4});
  p.created = 77;
  p.flags = 1;
  KVO_Path q;
  p.copy_into(q);
  EXPECT_EQ(q.get_count(), 2);
  EXPECT_FLOAT_EQ(q.length, 5) << "computed when the source has none";
  EXPECT_EQ(q.created, 77);
  EXPECT_EQ(q.flags, 1u);
  EXPECT_EQ(q.is_ignored(4), 1);
}

TEST(Path, RecordRoundTripAndDamage) {
  KVO_Path p(12);
  p.append_waypoint({1.5f, 2, 3.5f});
  p.length = 9;
  p.created = 500;
  p.ref_count = 2;
  KVO_Memory_Writer w;
  p.save(w);
  // Id, count, one waypoint of 12 bytes and five more fields of 4 bytes make 40. The waypoint
  // count is therefore at offset 4 and the count of ignored ids at 36, the two places damaged
  // below.
  EXPECT_EQ(w.bytes.size(), 4u + 4 + 12 + 4 * 5) << "no ignored ids: nothing after their count";
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  KVO_Path q;
  ASSERT_TRUE(q.load(r));
  EXPECT_EQ(q.id, 12);
  EXPECT_EQ(q.get_count(), 1);
  EXPECT_FLOAT_EQ(q.get_waypoint(0).z, 2);
  EXPECT_EQ(q.ref_count, 2);
  // Saving the loaded path and comparing the bytes also covers the fields that have no check of
  // their own.
  KVO_Memory_Writer again;
  q.save(again);
  EXPECT_EQ(again.bytes, w.bytes);
  // A count beyond any map, a short record, a negative ignore count: the load fails.
  for (size_t at : {size_t(4), size_t(36)}) {
    std::vector<uint8_t> bad = w.bytes;
    // Sets the highest byte of the little-endian count, so a count of 1 becomes 0x7F000001. The
    // load must fail on it and leave the reader marked as failed.
    bad[at + 3] = 0x7F;
    KVO_Memory_Reader rb(bad.data(), bad.size());
    KVO_Path x;
    EXPECT_FALSE(x.load(rb)) << at;
    EXPECT_FALSE(rb.ok());
  }
  KVO_Memory_Reader shortr(w.bytes.data(), w.bytes.size() - 2);
  KVO_Path y;
  EXPECT_FALSE(y.load(shortr));
}

TEST(Move_Order, SharedReferences) {
  KVO_Game_World world;
  world.world_state = KVO_Game_World::STATE_RUNNING;
  KVO_Path* p = world.new_path();
  ASSERT_TRUE(p);
  // The id is kept apart because the path is gone after the last release, and p may not be read
  // then.
  const int32_t id = p->id;
  {
    KVO_Move_Order a(&world), b(&world);
    a.follow_path_to_target(p, 1.5f, 7);
    b.follow_path(p);
    EXPECT_EQ(p->ref_count, 2);
    EXPECT_EQ(a.state, KVO_Move_Order::NEEDS_PATH);
    EXPECT_EQ(a.waypoint_index, 1);
    EXPECT_EQ(b.state, KVO_Move_Order::FOLLOWING);
    // Each order holds one reference. Clearing the first leaves the path in the world for the
    // second, and clearing that one removes it.
    a.clear();
    EXPECT_EQ(world.get_path(id), p);
    b.clear();
    EXPECT_EQ(world.get_path(id), nullptr);
    b.clear();  // released already: nothing touched
  }
  // While the world is not running references stay.
  KVO_Path* q = world.new_path();
  // The order goes out of scope while the world is idle, and its destructor then leaves the count
  // and the path as they are.
  world.world_state = KVO_Game_World::STATE_IDLE;
  {
    KVO_Move_Order c(&world);
    c.follow_path(q);
  }
  EXPECT_EQ(q->ref_count, 1);
  EXPECT_EQ(world.get_path(q->id), q);
}

TEST(Move_Order, ChainFlagsRetriesAndRecord) {
  // Fixes the ids: root takes 100, middle 101 and head 102.
  KVO_Move_Order::id_counter = 100;
  auto* root = new KVO_Move_Order();
  auto* middle = new KVO_Move_Order();
  KVO_Move_Order head;
  EXPECT_EQ(head.id, 102);
  KVO_Path own(5), last(6);
  head.follow_path(&own);
  EXPECT_EQ(head.get_last_path_id(), -1) << "no parent: the own path does not count";
  EXPECT_EQ(head.get_last_path(), &own);
  EXPECT_EQ(head.get_last_sub_order(), nullptr);
  // Links head to middle and middle to root. Questions about the last path or order are answered
  // from the far end of this chain, so head now reports path 6 of root instead of its own path 5.
  middle->set_chain(root, 2);
  head.set_chain(middle, 1);
  root->follow_path(&last);
  EXPECT_EQ(head.get_last_path_id(), 6);
  EXPECT_EQ(head.get_last_sub_order(), root);
  // With 0 as second argument the flag passes over the order itself and is set on its parents.
  // Flag 40 has no bit in the flags and changes nothing.
  head.set_flag(2, 0);
  EXPECT_FALSE(head.test_flag(KVO_Move_Order::TARGET_TOUCHED));
  EXPECT_TRUE(middle->test_flag(KVO_Move_Order::TARGET_TOUCHED));
  EXPECT_TRUE(root->test_flag(KVO_Move_Order::TARGET_TOUCHED));
  head.set_flag(40, 1);
  EXPECT_EQ(head.flags, 0u);
  // Returns the number of retries before the call; 1 uses one up, 0 just reads it.
  EXPECT_EQ(head.take_retry(1), 10);
  EXPECT_EQ(head.retries, 9);
  EXPECT_EQ(head.take_retry(0), 9);
  last.append_waypoint({0, 0, 0});
  last.append_waypoint({1, 0, 0});
  EXPECT_EQ(head.has_more_waypoints(), 0) << "the root is at its last waypoint";
  root->waypoint_index = 0;
  EXPECT_EQ(head.has_more_waypoints(), 1);

  head.range = 2.5f;
  head.delay = 0.25f;
  KVO_Memory_Writer w;
  head.save(w);
  ASSERT_EQ(w.bytes.size(), 44u);
  KVO_Memory_Reader r(w.bytes.data(), w.bytes.size());
  KVO_Move_Order loaded;
  EXPECT_EQ(KVO_Move_Order::id_counter, 104) << "the loaded order took an id first";
  ASSERT_TRUE(loaded.load(r));
  EXPECT_EQ(loaded.id, 102);
  // The record keeps the path's id, not the path, so the pointer is still null after loading.
  EXPECT_EQ(loaded.path_id, 5);
  EXPECT_EQ(loaded.path, nullptr);
  EXPECT_FLOAT_EQ(loaded.range, 2.5f);
  EXPECT_EQ(loaded.retries, 9);
  std::vector<uint8_t> bad = w.bytes;
  bad[4] = 9;  // chain mode
  KVO_Memory_Reader rb(bad.data(), bad.size());
  KVO_Move_Order broken;
  EXPECT_FALSE(broken.load(rb));
  head.finish();
  EXPECT_EQ(head.state, KVO_Move_Order::STOPPED);
  EXPECT_EQ(head.parent, nullptr);
}
