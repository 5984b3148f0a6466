// The game building: construction and completion, deletion refunds, the production queue
// with its payments and block reasons, the exit spot, gates, and the saved record.
#include <cmath>

#include "app/core/record_io.h"
#include "game_objects_world.h"

using namespace game_objects_test;

namespace {

// ---- construction --------------------------------------------------------------------------

TEST_F(Game_Objects, TenSecondsOfWorkThreeTimesGiveHundredOneTwoHundredOneAndFinish) {
  // The site starts at 1 hit point, and 10 of its 30 seconds add 300 * 10 / 30 = 100 points, which
  // gives 101 and then 201. The third step would reach 301 and is capped at the prototype's 300.
  VORSK_Building_Object* b = building();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->state, KVO_Static_Object::STATE_BUILDING);
  EXPECT_FLOAT_EQ(b->hit_points, 1);
  EXPECT_EQ(b->is_foundation, 1) << "a new site waits for its first work";
  EXPECT_FALSE(b->add_construction_progress(10));
  EXPECT_EQ(b->is_foundation, 0);
  EXPECT_FLOAT_EQ(b->hit_points, 101);
  // 10 of 30 seconds are 33.3 percent, cut to a whole number.
  EXPECT_EQ(b->get_construction_percent(), 33);
  EXPECT_FALSE(b->add_construction_progress(10));
  EXPECT_FLOAT_EQ(b->hit_points, 201);
  EXPECT_TRUE(b->add_construction_progress(10));
  EXPECT_FLOAT_EQ(b->hit_points, 300);
  EXPECT_EQ(b->state, KVO_Static_Object::STATE_ALIVE);
  EXPECT_EQ(b->get_construction_percent(), 100);
  // complete() sends notice 105 only while the host has object sounds switched on, so this count
  // depends on the host's settings as well as on the building.
  EXPECT_EQ(game->count(105), 1) << "building finished";
  EXPECT_EQ(vorsk_notices().count(VORSK_Notice::PLAN_FINISHED), 1);
  // The 150 is the whole price, 100 food and 50 carbon. complete() adds the same sum to attribute
  // 98.
  EXPECT_FLOAT_EQ(player(1).attributes[165], 150) << "a finished building counts its cost";
  // The state is no longer STATE_BUILDING, so the call returns true before it touches progress or
  // hit points.
  EXPECT_TRUE(b->add_construction_progress(10)) << "nothing to build any more";
}

TEST_F(Game_Objects, NoConstructionTimeCompletesAtOnceInsteadOfDividingByZero) {
  VORSK_Building_Object* b = building(1, FREE_HALL);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->get_construction_percent(), 100);
  // With a construction time below 1 the hit points jump to the prototype's maximum, and since the
  // progress of 0 already equals the time of 0, this first call also finishes the building.
  EXPECT_TRUE(b->add_construction_progress(0.25f));
  EXPECT_EQ(b->state, KVO_Static_Object::STATE_ALIVE);
  EXPECT_FLOAT_EQ(b->hit_points, 200);
  EXPECT_TRUE(std::isfinite(b->build_progress));
  // The repair rule divides by the construction time too: it heals the rest at once.
  b->hit_points = 50;
  // Without a time to divide by, the amount becomes the full 200 and is then cut to the missing
  // 150, whatever the argument was.
  b->add_hit_points(1);
  EXPECT_FLOAT_EQ(b->hit_points, 200);
}

// The refunded share is (30 - progress) / 30 of the 100 food and 50 carbon: 1 for an untouched
// foundation, 0.5 after 15 seconds, and 0 once 30 seconds have made it a living building.
TEST_F(Game_Objects, DeletionRefundsWhatIsLeftOfTheConstruction) {
  const struct {
    const char* name;
    float work;   // seconds of work before the deletion; -1 none
    float food_back, carbon_back;
  } cases[] = {{"foundation", -1, 100, 50}, {"half built", 15, 50, 25}, {"finished", 30, 0, 0}};
  for (const auto& c : cases) {
    // Both stocks are emptied first, so what they hold after the deletion is the refund alone.
    player(1).attributes[0] = player(1).attributes[1] = 0;
    VORSK_Building_Object* b = building();
    if (c.work >= 0) b->add_construction_progress(c.work);
    b->delete_by_owner();
    EXPECT_FLOAT_EQ(player(1).attributes[0], c.food_back) << c.name;
    EXPECT_FLOAT_EQ(player(1).attributes[1], c.carbon_back) << c.name;
    EXPECT_EQ(b->hit_points, 0) << c.name;
    EXPECT_EQ(b->deleted_by_owner, 1) << c.name;
  }
  // refund_and_remove() reports the plan as lost in whatever state the building is, so the
  // finished one counts too.
  EXPECT_EQ(vorsk_notices().count(VORSK_Notice::PLAN_LOST), 3);
}

// ---- the production queue ------------------------------------------------------------------

TEST_F(Game_Objects, TenAndTenMakeOneEntryOfFifteenAndAThirdRequestIsRefused) {
  // A queue holds at most 15 units in total. The second request for 10 is cut to the 5 that still
  // fit and succeeds, and since it asks for the same kind as the last entry it raises that entry's
  // count instead of adding a new one.
  VORSK_Building_Object* b = finished_building();
  const float before = food();
  EXPECT_EQ(b->add_to_queue(SOLDIER, 10), 1);
  EXPECT_EQ(b->add_to_queue(SOLDIER, 10), 1);
  EXPECT_EQ(b->queue_entry_count, 1);
  EXPECT_EQ(b->queue_entries[0].count, 15);
  EXPECT_EQ(b->queue_total, 15);
  EXPECT_FLOAT_EQ(food(), before - 15 * 50) << "paid when queued";
  EXPECT_FLOAT_EQ(player(1).attributes[80], 15) << "population of the queued units";
  EXPECT_EQ(b->add_to_queue(SOLDIER, 1), 0);
  // The refusal of a full queue is announced with event 132, which carries the prototype that was
  // asked for, and nothing is charged.
  ASSERT_EQ(game->count(132), 1);
  EXPECT_EQ(game->events.back().a, SOLDIER);
  EXPECT_FLOAT_EQ(food(), before - 15 * 50);
}

TEST_F(Game_Objects, QueuedKindsKeepTheirOrderAndARemovalTakesFromTheLastEntry) {
  VORSK_Building_Object* b = finished_building();
  // Soldiers asked for after an archer get an entry of their own, so the entries are 2, 1, 2 and
  // the positions read soldier, soldier, archer, soldier, soldier.
  b->add_to_queue(SOLDIER, 2);
  b->add_to_queue(ARCHER, 1);
  b->add_to_queue(SOLDIER, 2);
  ASSERT_EQ(b->queue_entry_count, 3);
  EXPECT_EQ(b->get_queued_unit(0), SOLDIER);
  EXPECT_EQ(b->get_queued_unit(2), ARCHER);
  EXPECT_EQ(b->get_queued_unit(4), SOLDIER);
  EXPECT_EQ(b->get_queued_unit(5), -1);
  const float before = food();
  // The search for the kind runs from the end: the third entry drops from 2 to 1 while the first,
  // which is nearer to production, keeps its 2.
  EXPECT_EQ(b->remove_from_queue(SOLDIER, 1), 1);
  EXPECT_EQ(b->queue_entries[0].count, 2);
  EXPECT_EQ(b->queue_entries[2].count, 1);
  EXPECT_FLOAT_EQ(food(), before + 50);
  // Asking for 5 archers when one is queued removes that one and still counts as success. The
  // emptied entry disappears, and the two soldier entries on either side of it stay separate, 2
  // and 1.
  EXPECT_EQ(b->remove_from_queue(ARCHER, 5), 1);
  EXPECT_EQ(b->queue_entry_count, 2);
  EXPECT_EQ(b->queue_total, 3);
  EXPECT_FLOAT_EQ(player(1).attributes[80], 3);
}

TEST_F(Game_Objects, RequestsThatCannotBeMetArePaidForByNobody) {
  VORSK_Building_Object* b = finished_building();
  const float before = food();
  const struct {
    int16_t id, count;
    const char* why;
  } cases[] = {{SOLDIER, 0, "no units"},
               {SOLDIER, -4, "a negative count"},
               {650, 1, "a prototype the owner lacks"},
               {83, 1, "a unit of another building"},
               {-1, 1, "no prototype"}};
  for (const auto& c : cases) {
    EXPECT_EQ(b->add_to_queue(c.id, c.count), 0) << c.why;
    EXPECT_FLOAT_EQ(food(), before) << c.why;
    EXPECT_EQ(b->queue_total, 0) << c.why;
    EXPECT_EQ(b->queue_entry_count, 0) << c.why;
  }
  // A negative removal must not turn into a purchase or a refund.
  EXPECT_EQ(b->remove_from_queue(SOLDIER, -1), 0);
  EXPECT_FLOAT_EQ(food(), before);
}

TEST_F(Game_Objects, TheQueueGrowsBeforeItPaysSoAFailedGrowthCostsNothing) {
  VORSK_Building_Object* b = finished_building();
  // An entry array that cannot grow any further (its count field is 16 bits).
  b->queue_entries.assign(32765, {ARCHER, 0});
  // Entry count and capacity are both at the end, and the last entry is of another kind, so the
  // soldiers need a new entry and therefore a growth. queue_total is still 0, which rules out the
  // limit of 15 as the cause of the refusal.
  b->queue_capacity = b->queue_entry_count = 32765;
  const float before = food();
  EXPECT_EQ(b->add_to_queue(SOLDIER, 2), 0);
  EXPECT_FLOAT_EQ(food(), before);
  EXPECT_FLOAT_EQ(player(1).attributes[80], 0);
  EXPECT_EQ(b->queue_capacity, 32765);
}

TEST_F(Game_Objects, AQueueTakesAsManyUnitsAsTheOwnerCanPay) {
  VORSK_Building_Object* b = finished_building();
  // At 50 food a soldier, 170 pays for three and leaves 20. The request for five still returns 1,
  // because a part of it was met; with 10 food not even one can be paid and the result is 0.
  player(1).attributes[0] = 170;
  EXPECT_EQ(b->add_to_queue(SOLDIER, 5), 1);
  EXPECT_EQ(b->queue_total, 3);
  EXPECT_FLOAT_EQ(food(), 20);
  player(1).attributes[0] = 10;
  EXPECT_EQ(b->add_to_queue(SOLDIER, 5), 0);
  EXPECT_EQ(b->queue_total, 3);
}

TEST_F(Game_Objects, RemovingTheUnitInProductionAbandonsItWithRefund) {
  VORSK_Building_Object* b = finished_building();
  b->add_to_queue(SOLDIER, 2);
  // The first update() takes the head of the queue into production. The unit stays in queue_total
  // until it is finished.
  b->update();
  Test_Produce* first = production(b);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->prototype_id, SOLDIER);
  int16_t id = 0, progress = 0;
  EXPECT_EQ(b->get_current_production(id, progress), 1);
  EXPECT_EQ(id, SOLDIER);
  // The stock is read after production has begun, so the 50 that come back show that a started
  // unit is refunded in full.
  const float before = food();
  EXPECT_EQ(b->remove_queued_unit(0), 1);
  EXPECT_FALSE(b->production_stack->has_actions()) << "its progress is gone";
  EXPECT_FLOAT_EQ(food(), before + 50);
  EXPECT_EQ(b->queue_total, 1);
  b->update();
  ASSERT_NE(production(b), nullptr) << "the next unit starts anew";
  // Setting the flag by hand lets the next update() see a completed production without running its
  // time down.
  production(b)->finished = true;
  b->update();
  EXPECT_EQ(b->queue_total, 0) << "a finished unit leaves the queue";
  EXPECT_FLOAT_EQ(player(1).attributes[80], 0);
  EXPECT_FALSE(b->remove_queued_unit(0));
}

TEST_F(Game_Objects, AHumanOwnerAtTheLimitIsToldOnceAndProductionStartsWhenThereIsRoom) {
  VORSK_Building_Object* b = finished_building();
  b->add_to_queue(SOLDIER, 1);
  player(1).attributes[11] = player(1).attributes[32];   // population at its limit
  // Event 124 marks the start of a block, so repeated steps with the same reason must not send it
  // again.
  for (int i = 0; i < 3; ++i) b->update();
  EXPECT_EQ(game->count(124), 1);
  EXPECT_EQ(b->block_reason, VORSK_Building_Object::BLOCK_POPULATION_LIMIT);
  EXPECT_EQ(b->queue_total, 1) << "a human's queue waits";
  player(1).attributes[11] = 0;
  player(1).attributes[4] = 0;   // under the limit, but no room
  // Going from one reason to another closes the first block with event 125 and opens the next with
  // 124, which is why 124 stands at two and 125 at one here.
  b->update();
  EXPECT_EQ(b->block_reason, VORSK_Building_Object::BLOCK_NO_ROOM);
  EXPECT_EQ(game->count(125), 1);
  EXPECT_EQ(game->count(124), 2);
  player(1).attributes[4] = 5;
  // With room for 5 the block ends: a second 125, the reason back at -1, and production begins in
  // the same step.
  b->update();
  EXPECT_EQ(game->count(125), 2);
  EXPECT_EQ(b->block_reason, -1);
  EXPECT_NE(production(b), nullptr);
}

TEST_F(Game_Objects, AComputerOwnerWithoutRoomLosesItsQueueWithFullRefund) {
  player(1).computer_player = 1;
  VORSK_Building_Object* b = finished_building();
  // The stock is read before anything is queued, so equality at the end means that the price of
  // all five units came back.
  const float before = food();
  b->add_to_queue(SOLDIER, 3);
  b->add_to_queue(ARCHER, 2);
  player(1).attributes[4] = 0;
  b->update();
  EXPECT_EQ(b->queue_total, 0);
  EXPECT_EQ(b->queue_entry_count, 0);
  EXPECT_FLOAT_EQ(food(), before);
  EXPECT_FLOAT_EQ(player(1).attributes[80], 0);
  // A computer player gets no message about the block; its queue is simply emptied.
  EXPECT_EQ(game->count(124), 0);
}

// ---- putting units outside -----------------------------------------------------------------

TEST_F(Game_Objects, ExitSpotsFollowTheGatherPointAndAvoidWalledCorners) {
  // With half-size 1 and a step of 0.5 for the soldier, the search starts outside the low-x/high-y
  // corner at (8.5, 11.5). Passing -1 for x and y means that the caller names no preferred place.
  VORSK_Building_Object* b = finished_building();
  KVO_Master_Static_Object* soldier = player(1).get_master(SOLDIER);
  float x = -1, y = -1;
  ASSERT_TRUE(b->find_exit_spot(soldier, x, y));
  EXPECT_FLOAT_EQ(x, 10 - 1 - 0.5f);
  EXPECT_FLOAT_EQ(y, 10 + 1 + 0.5f);

  // A gather point straight up (smaller y): the low-y side first, after its corner segment.
  b->has_gather_point = 1;
  // The point lies straight above the centre, so dx is 0 and dy is 6. The first low-y segment
  // needs a point with smaller x and fails the preference test; the second starts at 8.5 + 1 =
  // 9.5.
  b->gather_x = 10;
  b->gather_y = 4;
  x = y = -1;
  ASSERT_TRUE(b->find_exit_spot(soldier, x, y));
  EXPECT_FLOAT_EQ(x, 10 - 1 - 0.5f + 1);
  EXPECT_FLOAT_EQ(y, 10 - 1 - 0.5f);
  b->has_gather_point = 0;

  // Walls (class 6) close the low-x/high-y corner: its two segments are never used.
  make(1, 6, 8.5f, 10.5f);
  make(1, 6, 9.5f, 11.5f);
  x = y = -1;
  // The two walls stand on tiles (8, 10) and (9, 11), the ones tested for this corner. That blocks
  // the first four segments in the list, so the fifth is the first to be walked and starts at
  // (11.5, 11.5).
  ASSERT_TRUE(b->find_exit_spot(soldier, x, y));
  EXPECT_FLOAT_EQ(x, 10 + 1 + 0.5f);
  EXPECT_FLOAT_EQ(y, 10 + 1 + 0.5f);
}

TEST_F(Game_Objects, ASurroundedBuildingStillPutsItsUnitOnTheLeastCrowdedTileInside) {
  VORSK_Building_Object* b = finished_building();
  // A rule that returns 1 refuses every placement, so the outer segments and the first ring fail
  // and the ring inside the footprint decides by the number of objects on its tiles. A later tile
  // wins only with a smaller number, so among equals the first one, (9.5, 10.5), is kept.
  unit_master(1, SOLDIER).rule = [](float, float) { return 1; };
  float x = -1, y = -1;
  ASSERT_TRUE(b->find_exit_spot(player(1).get_master(SOLDIER), x, y));
  EXPECT_FLOAT_EQ(x, 9.5f);
  EXPECT_FLOAT_EQ(y, 10.5f);
}

TEST_F(Game_Objects, AUnitPutOutsideLeavesTheBuildingAtItsExitSpot) {
  VORSK_Building_Object* b = finished_building();
  VORSK_Combat_Object* u = unit(1, SOLDIER, 10, 12);
  ASSERT_TRUE(u->enter_object(b, 1));
  ASSERT_EQ(u->container, b);
  EXPECT_EQ(b->place_object_outside(u), 1);
  EXPECT_EQ(u->container, nullptr);
  EXPECT_FLOAT_EQ(u->x, 8.5f);
  EXPECT_FLOAT_EQ(u->y, 11.5f);
  // Off the map nothing is free and no tile of the inner ring exists: the unit stays in.
  unit_master(1, SOLDIER).rule = [](float, float) { return 1; };
  ASSERT_TRUE(u->enter_object(b, 1));
  // Outside the map no tile can be counted, the best count stays at 255 and the search fails.
  // place_object_outside() returns before it takes the unit out of its container.
  b->set_position_fields(-50, -50, 0);
  EXPECT_EQ(b->place_object_outside(u), 0);
  EXPECT_EQ(u->container, b);
  b->set_position_fields(10, 10, 0);
}

TEST_F(Game_Objects, TheBuildActionWaitsForUnitsStandingInTheFootprint) {
  VORSK_Building_Object* b = building();
  // The worker at (10.5, 10.5) stands inside the footprint, which reaches from 9 to 11 on both
  // axes. The argument names a unit to leave out, so that a builder does not block its own site.
  VORSK_Combat_Object* worker = unit(1, SOLDIER, 10.5f, 10.5f);
  EXPECT_TRUE(b->has_units_in_footprint(nullptr));
  EXPECT_FALSE(b->has_units_in_footprint(worker)) << "the asking worker itself";
  worker->set_position(13.5f, 13.5f, 0);
  EXPECT_FALSE(b->has_units_in_footprint(nullptr));
}

// ---- the saved record ----------------------------------------------------------------------

std::vector<uint8_t> record_of(KVO_Static_Object* o) {
  KVO_Memory_Writer out;
  o->save(out);
  return out.bytes;
}

TEST_F(Game_Objects, ABuildingWithItsQueueSavesLoadsAndSavesTheSameBytes) {
  VORSK_Building_Object* b = building();
  b->add_construction_progress(12.5f);
  // The 20 seconds are cut to the 17.5 still missing, so the building is finished and can take the
  // queue that follows.
  b->add_construction_progress(20);
  b->add_to_queue(SOLDIER, 3);
  b->add_to_queue(ARCHER, 2);
  // The fields from here on get values unlike their defaults, so that one left out of the record
  // or read in the wrong order shows up in the comparison.
  b->has_gather_point = 1;
  b->gather_x = 14.25f;
  b->gather_y = 3.5f;
  b->gather_target_value = 7;
  b->plan_id = 42;
  b->placement_variant = 6;
  b->gate_lock = 1;
  b->pending_terrain = 29;
  b->block_reason = VORSK_Building_Object::BLOCK_POPULATION_LIMIT;
  b->production_waiting = 1;
  b->remember_order(1);
  b->salvage[3] = 11;
  const uint8_t b_changes = b->queue_changes;
  ASSERT_GT(b_changes, 0);
  const std::vector<uint8_t> first = record_of(b);
  ASSERT_EQ(first[0], VORSK_Building_Object::TYPE_CODE);
  b->production_stack->clear();
  const int32_t id = b->id;
  delete b;

  // The first byte is the type code, which the loader gets as a separate argument; the reader
  // starts behind it.
  KVO_Memory_Reader in(first.data() + 1, first.size() - 1);
  auto* again = dynamic_cast<VORSK_Building_Object*>(vorsk_load_object(first[0], in, world.get()));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(in.position(), first.size() - 1) << "every byte read";
  EXPECT_EQ(again->id, id);
  EXPECT_EQ(again->queue_total, 5);
  EXPECT_EQ(again->get_queued_unit(4), ARCHER);
  EXPECT_FLOAT_EQ(again->gather_x, 14.25f);
  EXPECT_EQ(again->plan_id, 42);
  EXPECT_EQ(again->placement_variant, 6);
  EXPECT_EQ(again->block_reason, VORSK_Building_Object::BLOCK_POPULATION_LIMIT);
  EXPECT_EQ(again->production_waiting, 1);
  EXPECT_EQ(again->queue_changes, b_changes);
  // Saving the loaded building again also covers the fields that have no check of their own above.
  EXPECT_EQ(record_of(again), first);
}

TEST_F(Game_Objects, TheHeldCountsAreReadAndThenStartFromNothing) {
  VORSK_Building_Object* b = finished_building();
  // The counts are set by hand without any unit inside. Their bytes must still be consumed, or the
  // fields behind them would be read from the wrong place.
  b->held_class28_count = 5;
  b->spare_count = 7;
  std::vector<uint8_t> bytes = record_of(b);
  delete b;
  KVO_Memory_Reader in(bytes.data() + 1, bytes.size() - 1);
  auto* again = dynamic_cast<VORSK_Building_Object*>(vorsk_load_object(bytes[0], in, world.get()));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(again->held_class28_count, 0);
  EXPECT_EQ(again->spare_count, 0);
}

TEST_F(Game_Objects, DamagedBuildingRecordsFailTheLoad) {
  VORSK_Building_Object* b = finished_building();
  b->add_to_queue(SOLDIER, 2);
  b->production_stack->clear();
  const std::vector<uint8_t> good = record_of(b);
  delete b;
  // The queue's fields sit after the two stacks; find them by their values from the end:
  // ..., capacity, 10 entries, entry count, total, enabled, production stack (2), then the
  // 24 + 4 + 4 + 4 + 1 + 1 + 1 bytes of the gates, terrain and dormancy, and the 1 + 1 + 2
  // of the queue's counter, waiting flag and block reason.
  const size_t tail = 24 + 12 + 3 + 4;
  const size_t reason = good.size() - 2, waiting = reason - 1;
  // With a tail of 43 bytes the enabled flag lies 46 bytes before the end, the two-byte total 48
  // and the two-byte entry count 50. The assertions below catch a changed layout before the damage
  // is put in the wrong place.
  const size_t enabled = good.size() - tail - 2 - 1;
  const size_t total = enabled - 2, count = total - 2;
  ASSERT_EQ(good[count], 1);
  ASSERT_EQ(good[total], 2);
  const struct {
    const char* name;
    size_t at;
    uint8_t value;
    size_t cut;
  } cases[] = {{"an entry count beyond the capacity", count, 40, 0},
               {"a total above fifteen", total, 16, 0},
               {"a total that is not the sum", total, 3, 0},
               {"a waiting flag that is not 0 or 1", waiting, 2, 0},
               {"an unknown block reason", reason, 5, 0},
               {"a short record", 0, 0, 9}};
  for (const auto& c : cases) {
    // Damage goes into a fresh copy, so that one case cannot make the next one fail.
    std::vector<uint8_t> bad = good;
    if (c.cut) bad.resize(bad.size() - c.cut);
    else bad[c.at] = c.value;
    KVO_Memory_Reader in(bad.data() + 1, bad.size() - 1);
    std::unique_ptr<KVO_Static_Object> o(vorsk_load_object(bad[0], in, world.get()));
    // The reader's state is what reports a bad record. Whether an object comes back is left open,
    // and the unique_ptr disposes of it if one does.
    EXPECT_FALSE(in.ok()) << c.name;
  }
}

}  // namespace
