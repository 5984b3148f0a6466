// The unit AI base: its fresh values, the queues, the task history, the stance, and the
// saved record (round trip, the spare word, damaged counts).
#include <cstring>

#include "app/core/random.h"
#include "app/core/record_io.h"
#include "objects/tests/object_world.h"
#include "units/movement/kvo_path.h"
#include "units/unit_ai/unit_ai_module.h"

using namespace object_test;

namespace {

// Gives each test one live unit of player 1 at (3.5, 4.5) and ten objects of player 2 in a row
// from x 5.5 to 14.5. The objects serve as distinct target ids, so a test can tell records apart
// by index.
class Unit_AI : public Object_World {
 protected:
  void SetUp() override {
    Object_World::SetUp();
    unit = make(1, ANIMAL, 3.5f, 4.5f);
    ASSERT_TRUE(unit);
    for (int i = 0; i < 10; ++i) targets.push_back(make(2, ANIMAL, 5.5f + float(i), 9.5f));
  }
  KVO_Static_Object* unit = nullptr;
  std::vector<KVO_Static_Object*> targets;
};

// The periods are random, so many seeds check their bounds, and one fixed seed then checks the
// exact formula. For example, a remainder of 0 to 1499 plus 2250 gives the idle range 2250 to
// 3749.
TEST_F(Unit_AI, AFreshModuleHasItsStartValuesOverManySeeds) {
  for (uint32_t seed = 1; seed < 400; seed += 7) {
    skarn_srand(seed);
    UnitAIModule ai(unit, 10);
    EXPECT_EQ(ai.stance, STANCE_NO_ATTACK);
    EXPECT_EQ(ai.get_current_order(), -1);
    EXPECT_EQ(ai.get_current_action(), -1);
    EXPECT_FLOAT_EQ(ai.order_range, 2.0f);
    EXPECT_GE(ai.idle_period, 2250u);
    EXPECT_LE(ai.idle_period, 3749u);
    EXPECT_GE(ai.retarget_period, 750u);
    EXPECT_LE(ai.retarget_period, 1249u);
    EXPECT_LE(ai.last_retarget_check, 499u);
    EXPECT_FLOAT_EQ(ai.home_x, 3.5f);
    EXPECT_FLOAT_EQ(ai.home_y, 4.5f);
    EXPECT_EQ(ai.march_countdown, 2000);
  }
  // The three draws in their order.
  skarn_srand(9);
  // Declarators in one declaration are evaluated left to right, so r1, r2 and r3 hold the first
  // three draws in that order.
  const int r1 = skarn_rand(), r2 = skarn_rand(), r3 = skarn_rand();
  // Seeding again rewinds the generator. Without it the module would take the draws after r3 and
  // the comparisons below would not hold.
  skarn_srand(9);
  UnitAIModule ai(unit, 10);
  EXPECT_EQ(ai.idle_period, uint32_t(r1 % 1500 + 2250));
  EXPECT_EQ(ai.retarget_period, uint32_t(r2 % 500 + 750));
  EXPECT_EQ(ai.last_retarget_check, uint32_t(r3 % 500));
}

TEST_F(Unit_AI, QueuesPutFirstAndDoubleWhenFull) {
  UnitAIModule ai(unit, 10);
  for (int i = 0; i < 3; ++i) ai.order(1, 700 + i, -1, -1, 0, 0, 0, 0, 0, 0, 0);
  // The same call with the second-last argument set to 1 puts the order at the front, and the
  // three earlier ones move back by one place.
  ai.order(1, 799, -1, -1, 0, 0, 0, 0, 0, 1, 0);
  ASSERT_EQ(ai.order_count, 4);
  EXPECT_EQ(ai.orders[0].order, 799);
  EXPECT_EQ(ai.orders[1].order, 700);
  EXPECT_EQ(ai.orders[3].order, 702);
  // Four orders are queued already, so the seventh of these is the eleventh and no longer fits in
  // the ten slots given to the constructor.
  for (int i = 0; i < 7; ++i) ai.order(1, 710, -1, -1, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(ai.order_count, 11);
  // The vector's size is the number of slots and order_count is how many are in use, so loops over
  // live orders must stop at order_count.
  EXPECT_EQ(ai.orders.size(), 20u) << "a full queue of 10 doubles";
  ai.remove_order(0);
  EXPECT_EQ(ai.orders[0].order, 700);
  EXPECT_EQ(ai.has_queued_order(702), 1);
  EXPECT_EQ(ai.has_queued_order(799), 0);
}

TEST_F(Unit_AI, TheHistoryKeepsTheEightNewestTasksWithTargets) {
  UnitAIModule ai(unit, 10);
  EXPECT_EQ(ai.add_task_record(710, 610, 1, 0, 1, -1, 0, 0, 0), 0) << "no target, no record";
  for (int i = 0; i < 9; ++i) {
    // Each record is stamped with the world's time, so the ninth carries 800, which the last check
    // reads from the front.
    world->time = uint32_t(100 * i);
    EXPECT_EQ(ai.add_task_record(600, 600, 1, 0, 1, targets[size_t(i)]->id, 5, 9, 0), 1);
  }
  ASSERT_EQ(ai.task_history.size(), 8u);
  EXPECT_EQ(ai.task_history.front().target_id, targets[8]->id) << "newest first";
  EXPECT_EQ(ai.task_history.back().target_id, targets[1]->id) << "the oldest went";
  EXPECT_EQ(ai.task_history.front().time, 800);
}

TEST_F(Unit_AI, StanceAndCategories) {
  UnitAIModule ai(unit, 10);
  ai.set_current_order(600, 1);
  ai.set_current_action(600);
  ai.set_target_object(targets[0]->id, 1, 2, 0);
  // Moves the unit off its start point, so that a home taken from its current position (7.5)
  // differs from the one set at construction (3.5).
  unit->x = 7.5f;
  ai.set_stance(STANCE_AGGRESSIVE);
  EXPECT_EQ(ai.get_current_order(), 600) << "only the home moves";
  EXPECT_FLOAT_EQ(ai.home_x, 7.5f);
  // Unlike the aggressive stance, this one drops the order and the target, but the dropped target
  // stays readable as previous_target_id.
  ai.set_stance(STANCE_NO_ATTACK);
  EXPECT_EQ(ai.get_current_order(), -1);
  EXPECT_EQ(ai.get_target_id(), -1);
  EXPECT_EQ(ai.previous_target_id, targets[0]->id);
  EXPECT_STREQ(ai.get_stance_name(7), "Unknown");
  EXPECT_STREQ(ai.get_stance_name(2), "StandGround");
  EXPECT_EQ(UnitAIModule::target_category(36), 0);
  EXPECT_EQ(UnitAIModule::target_category(12), 11);
  EXPECT_EQ(UnitAIModule::target_category(3), -1);
}

TEST_F(Unit_AI, ARecordWithQueuesPathAndHistoryRoundTrips) {
  UnitAIModule ai(unit, 10);
  ai.order(1, 710, -1, -1, 3, 4, 0, 1.5f, 0, 0, 5);
  ai.order(unit->id, 600, targets[2]->id, 2, 6, 9, 0, 0, 0, 0, 100);
  ai.notify(targets[1]->id, unit->id, 500, targets[1]->id, 12, 30);
  // Index 3 comes twice, so four calls leave three attackers.
  for (int i : {3, 4, 3, 5}) ai.add_attacker(targets[size_t(i)]->id);
  ai.waypoint_path = std::make_unique<KVO_Path>(-1);
  ai.waypoint_path->append_waypoint({1, 0, 2});
  ai.waypoint_path->append_waypoint({5, 0, 6});
  ai.waypoint_index = 1;
  for (int i = 0; i < 5; ++i) ai.add_task_record(600, 600, 1, 0, 2, targets[size_t(i)]->id, 3, 4, 0);
  ai.add_ignored_target(targets[6]->id, 5000);
  // A nonzero value here makes the check on the saved bytes meaningful: the 0 found there comes
  // from save and not from the field.
  ai.position_spare = 12345;
  ASSERT_EQ(ai.attackers.size(), 3u) << "no duplicates";
  KVO_Memory_Writer out;
  ai.save(out);
  int32_t spare;
  // The position's four words start at byte 92, so the fourth is at 23 * 4 + 12 = 104, just before
  // the order count at 108.
  std::memcpy(&spare, &out.bytes[23 * 4 + 12], 4);
  EXPECT_EQ(spare, 0) << "the unset fourth position word is written as 0";

  UnitAIModule back(unit, 10);
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
  ASSERT_TRUE(back.load(in));
  // A load must consume exactly what save wrote, or whatever follows in the same stream would be
  // read from the wrong place.
  EXPECT_EQ(in.position(), out.bytes.size());
  ASSERT_EQ(back.order_count, 2);
  EXPECT_EQ(back.orders[0], ai.orders[0]);
  EXPECT_EQ(back.orders[1], ai.orders[1]);
  ASSERT_EQ(back.notice_count, 1);
  EXPECT_EQ(back.notices[0], ai.notices[0]);
  EXPECT_EQ(back.attackers, ai.attackers);
  ASSERT_TRUE(back.waypoint_path);
  EXPECT_EQ(back.waypoint_path->get_count(), 2);
  EXPECT_EQ(back.waypoint_index, 1);
  EXPECT_EQ(back.task_history, ai.task_history);
  EXPECT_EQ(back.ignored_targets, ai.ignored_targets);
  KVO_Memory_Writer again;
  back.save(again);
  // Comparing bytes also covers saved fields with no check of their own, such as the random
  // periods, which the second module drew afresh before loading.
  EXPECT_EQ(again.bytes, out.bytes) << "save, load, save gives the same bytes";
}

TEST_F(Unit_AI, ALoadRefusesDamagedCountsAndReadsNoPathForFlagZero) {
  UnitAIModule ai(unit, 10);
  for (int i = 0; i < 2; ++i) ai.add_task_record(600, 600, 1, 0, 2, targets[size_t(i)]->id, 3, 4, 0);
  // An index without a path is set on purpose: the index is written whatever the path flag says,
  // and skipping it on load would shift the fields behind it.
  ai.waypoint_index = 3;
  KVO_Memory_Writer out;
  ai.save(out);
  {
    UnitAIModule back(unit, 10);
    KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
    ASSERT_TRUE(back.load(in));
    EXPECT_FALSE(back.has_waypoint_path());
    EXPECT_EQ(back.waypoint_index, 3) << "read all the same";
  }
  // Offsets of the counts: orders at 108, notices 112, attackers 116, then 19 bytes of
  // fields, the path flag at 139, the index, the task count at 147.
  const struct {
    const char* what;
    // Byte offset into the saved record. The offsets hold only while this module has no orders,
    // notices, attackers or path, since entries of those would push the later fields back.
    size_t at;
    int32_t value;
  } cases[] = {{"negative order count", 108, -1}, {"huge notice count", 112, 0x7fffffff},
               {"nine task records", 147, 9}, {"a path that is not there", 139, 1}};
  for (const auto& c : cases) {
    std::vector<uint8_t> b = out.bytes;
    // The later offsets are odd, so the value is copied bytewise instead of written through an
    // int32_t pointer.
    std::memcpy(&b[c.at], &c.value, 4);
    UnitAIModule back(unit, 10);
    KVO_Memory_Reader in(b.data(), b.size());
    // A damaged record may be refused by the return value or by the reader's own state, so a
    // caller has to check both.
    EXPECT_FALSE(back.load(in) && in.ok()) << c.what;
  }
  // A short record.
  UnitAIModule back(unit, 10);
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size() - 1);
  EXPECT_FALSE(back.load(in));
}

}  // namespace
