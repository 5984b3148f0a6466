// The game-layer unit and holder orders on the default data's real objects: each record is
// executed by the game's command object and the test looks at the world it changed (the
// units' actions, where they stand, what holders hold, what buildings keep), not at what the
// executor said it would do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/core/random.h"
#include "comm/kvo_command.h"
#include "media/kvo_object_sprite_list.h"
#include "ui/panel_system.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_expedition.h"
#include "units/actions/vorsk_action_produce.h"
#include "units/actions/vorsk_action_trade.h"
#include "units/groups/kvo_formation.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_path.h"
#include "units/tests/game_world.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_task_list.h"

namespace {

using game_test::COMMAND_CENTRE;
using game_test::SOLDIER;
using game_test::WORKER;

// Fixture with a game world and command object of its own for each test. The command object gets
// no communications handler: run() hands a record's bytes straight to execute_command, so
// queueing, sending and the repeat filter play no part. Tests build a record by hand, run it, then
// read the objects, stepping the world where the effect needs time.
struct World_Changes : ::testing::Test {
  std::unique_ptr<game_test::Game_World> gw;
  std::unique_ptr<VORSK_Command> cmd;
  void SetUp() override {
    gw = std::make_unique<game_test::Game_World>();
    // Skipping in SetUp keeps the test body from running, but TearDown still runs, with cmd null.
    if (!gw->loaded) GTEST_SKIP() << "the default world data is not built";
    cmd = std::make_unique<VORSK_Command>(gw->world.get(), gw->game.get());
  }
  // The command object was given raw pointers to the world and the game that gw owns, so it has to
  // go first.
  void TearDown() override {
    cmd.reset();
    gw.reset();
  }
  // Takes the writer by non-const reference, so a record must be a named variable and cannot be
  // built inside the call.
  void run(Command_Record_Writer& w) { cmd->execute_command(w.bytes().data(), int32_t(w.bytes().size())); }
  // Gives null when the master id makes an object of another class, so callers assert the result
  // before using it.
  VORSK_Combat_Object* unit(int p, int16_t id, float x, float y) {
    return dynamic_cast<VORSK_Combat_Object*>(gw->make(p, id, x, y));
  }
  VORSK_Building_Object* building(int p, int16_t id, float x, float y) {
    auto* b = dynamic_cast<VORSK_Building_Object*>(gw->make(p, id, x, y));
    // Far more progress than a building needs, so it stands finished at once and can train, trade
    // or take resources without steps being run for it.
    if (b) b->add_construction_progress(1e6f);
    return b;
  }
  // Gives null both for an object that cannot act and for one that has nothing to do, so a caller
  // can test for idleness without knowing the class.
  static KVO_Action* top(KVO_Static_Object* o) {
    auto* a = dynamic_cast<KVO_Action_Object*>(o);
    return a && a->actions ? a->actions->get_current_action() : nullptr;
  }
  // -1 stands for no current action, so a check against -1 means the object is idle.
  static int32_t top_type(KVO_Static_Object* o) {
    KVO_Action* a = top(o);
    return a ? a->get_type() : -1;
  }
};

// ---- explore (104) ------------------------------------------------------------------------------

Command_Record_Writer explore_record(int player, const std::vector<int32_t>& ids, float x, float y) {
  // Layout for code 104: count at 1, player at 2, x at 4, y at 8 and ids from 12. One unit makes
  // 16 bytes; an empty list leaves just the 12-byte head, which the test for no units relies on.
  Command_Record_Writer w(12 + 4 * ids.size(), VORSK_CMD_MOVE_OBJECTS);
  w.u8(1, uint8_t(ids.size()));
  w.u8(2, uint8_t(player));
  w.f32(4, x);
  w.f32(8, y);
  w.ids(12, ids.data(), int(ids.size()));
  return w;
}

TEST_F(World_Changes, ExploringSendsTheUnitTowardTheWholeTile) {
  VORSK_Combat_Object* scout = unit(1, SOLDIER, 10.5f, 10.5f);
  ASSERT_NE(scout, nullptr);
  auto w = explore_record(1, {scout->id}, 30.7f, 22.9f);
  run(w);
  ASSERT_EQ(top_type(scout), ACTION_EXPLORE);
  EXPECT_FLOAT_EQ(top(scout)->target_x, 30.0f) << "truncated to the tile";
  EXPECT_FLOAT_EQ(top(scout)->target_y, 22.0f);
  // From (10.5, 10.5) to (30, 22) is about 22.6 tiles, so after 40 steps the scout has to be
  // within about 20.6. The margin of two tiles rules out a small shift passing for a walk.
  const float before = std::hypot(scout->x - 30.0f, scout->y - 22.0f);
  gw->steps(40);
  EXPECT_LT(std::hypot(scout->x - 30.0f, scout->y - 22.0f), before - 2.0f) << "it walks there";

  // A second order replaces the point of the explore it already does.
  KVO_Action* first = top(scout);
  auto again = explore_record(1, {scout->id}, 12.2f, 40.8f);
  run(again);
  EXPECT_EQ(top(scout), first);
  EXPECT_FLOAT_EQ(first->target_x, 12.0f);
  EXPECT_FLOAT_EQ(first->target_y, 40.0f);
}

// Both records name a valid point, and the first also names a living unit, so the missing player
// or the empty list is the one thing that can hold the order back.
TEST_F(World_Changes, ExploringForAMissingPlayerOrNoUnitsChangesNothing) {
  VORSK_Combat_Object* scout = unit(1, SOLDIER, 10.5f, 10.5f);
  ASSERT_NE(scout, nullptr);
  auto missing = explore_record(7, {scout->id}, 30, 30);
  run(missing);
  EXPECT_NE(top_type(scout), ACTION_EXPLORE);
  auto none = explore_record(1, {}, 30, 30);
  run(none);
  EXPECT_NE(top_type(scout), ACTION_EXPLORE);
}

// ---- the producer's gather point (120) -----------------------------------------------------------

Command_Record_Writer point_record(int32_t building, int32_t target, int16_t target_master, float x, float y) {
  // One building makes 20 + 4 = 24 bytes: the target's id at 4, its master at 8, the point at 12
  // and 16 and the building's id at 20. A target of -1 means no object.
  Command_Record_Writer w(24, VORSK_CMD_SET_PRODUCER_VALUE);
  w.u8(1, 1);
  w.i32(4, target);
  w.i16(8, target_master);
  w.f32(12, x);
  w.f32(16, y);
  w.ids(20, &building, 1);
  return w;
}

TEST_F(World_Changes, AGatherPointIsKeptAndAnEmptyOneClearsTheFlag) {
  VORSK_Building_Object* cc = building(1, COMMAND_CENTRE, 20, 20);
  VORSK_Combat_Object* worker = unit(1, WORKER, 5.5f, 5.5f);
  ASSERT_NE(cc, nullptr);
  ASSERT_NE(worker, nullptr);
  // The cases run on the same building one after another, so the last one, with no object and both
  // coordinates at -1, has to clear a flag that the earlier ones set. One coordinate is enough to
  // set it: (-1, 22) still gives 1.
  struct Case {
    int32_t target;
    int16_t target_master;
    float x, y;
    int32_t flag;
  };
  const Case cases[] = {
      {-1, -1, 28.5f, 12.5f, 1},            // a point
      {worker->id, WORKER, 5.5f, 5.5f, 1},  // an object
      {-1, -1, -1.0f, 22.0f, 1},            // one coordinate given still sets it
      {-1, -1, -1.0f, -1.0f, 0},            // nothing: no target
  };
  for (const Case& c : cases) {
    auto w = point_record(cc->id, c.target, c.target_master, c.x, c.y);
    run(w);
    EXPECT_EQ(cc->has_gather_point, c.flag) << c.x << "," << c.y;
    // The target and the point are stored as sent even when the flag is cleared, so the fields
    // hold -1 after the last case and not an older point.
    EXPECT_EQ(cc->gather_target_id, c.target);
    EXPECT_EQ(cc->gather_target_value, c.target_master);
    EXPECT_FLOAT_EQ(cc->gather_x, c.x);
    EXPECT_FLOAT_EQ(cc->gather_y, c.y);
  }
  // A unit that makes nothing keeps no point.
  auto on_worker = point_record(worker->id, -1, -1, 9.5f, 9.5f);
  run(on_worker);
  // The worker must not take the point as a move order either: it stays idle.
  EXPECT_EQ(top_type(worker), -1);
}

TEST_F(World_Changes, AUnitTrainedAfterTheOrderWalksToTheGatherPoint) {
  VORSK_Building_Object* cc = building(1, COMMAND_CENTRE, 20, 20);
  ASSERT_NE(cc, nullptr);
  // Production must not stall for want of means, so resources 0 to 3 and attribute 4 are filled
  // before it starts.
  for (int16_t r = 0; r < 4; ++r) gw->player(1).set_attribute(r, 1000.0f);
  gw->player(1).set_attribute(int16_t(4), 50.0f);
  // With no work time the worker comes out within the few updates below. Without this the loop
  // might run out first.
  gw->master(1, WORKER)->work_time = 0;
  auto w = point_record(cc->id, -1, -1, 30.5f, 26.5f);
  // The gather point has to be in place before the unit is made, since the new unit gets its walk
  // when it leaves the building.
  run(w);
  // The action lives on the stack and is driven by hand, outside the building's own action list
  // and without world steps. The loop ends as soon as the player's object count changes, or after
  // 50 updates.
  VORSK_Action_Produce a(cc, WORKER, -1, 0);
  a.first_in_stack(1);
  const int32_t before = gw->player(1).objects->get_count();
  for (int i = 0; i < 50 && gw->player(1).objects->get_count() == before; ++i) a.update();
  ASSERT_GT(gw->player(1).objects->get_count(), before) << "a worker was made";
  // Relies on the player's list holding its newest object last.
  KVO_Static_Object* made = gw->player(1).objects->listed().back();
  ASSERT_NE(top(made), nullptr);
  EXPECT_FLOAT_EQ(top(made)->target_x, 30.5f);
  EXPECT_FLOAT_EQ(top(made)->target_y, 26.5f);
}

// ---- holders (111, 117 kind 4) --------------------------------------------------------------------

Command_Record_Writer ungarrison_record(int32_t holder, int mode, int32_t v, float x, float y) {
  // One holder makes 24 bytes: the point at 4 and 8, the mode at 12, a 32-bit value at 16 and the
  // holder's id at 20. Mode 3 takes the value as the id of the one unit to set down.
  Command_Record_Writer w(24, VORSK_CMD_UNGARRISON);
  w.u8(1, 1);
  w.f32(4, x);
  w.f32(8, y);
  w.u8(12, uint8_t(mode));
  w.i32(16, v);
  w.ids(20, &holder, 1);
  return w;
}

// The unit that is not aboard is tried first, while the carrier still holds its rider, so the
// refusal cannot come from an empty carrier.
TEST_F(World_Changes, ATransportSetsDownOnlyAUnitItCarries) {
  VORSK_Combat_Object* carrier = unit(1, SOLDIER, 20.5f, 20.5f);
  VORSK_Combat_Object* rider = unit(1, WORKER, 20.5f, 20.5f);
  VORSK_Combat_Object* far = unit(1, WORKER, 40.5f, 40.5f);
  ASSERT_TRUE(carrier && rider && far);
  // A soldier has to be given room before it can hold anyone. The number is set on its master, not
  // on this one soldier, and must be in place before the rider enters.
  carrier->master->garrison_capacity = 4;
  rider->enter_object(carrier, 1);
  ASSERT_EQ(rider->container, carrier);

  // A unit the carrier does not hold stays where it is.
  auto other = ungarrison_record(carrier->id, 3, far->id, 0, 0);
  run(other);
  EXPECT_FLOAT_EQ(far->x, 40.5f);
  EXPECT_FLOAT_EQ(far->y, 40.5f);

  auto w = ungarrison_record(carrier->id, 3, rider->id, 0, 0);
  run(w);
  EXPECT_EQ(rider->container, nullptr) << "out of the carrier";
  EXPECT_EQ(carrier->get_contained_count(), 0);
  // The rider entered at the carrier's own position, so a distance above zero shows that it was
  // really placed anew, and the limit of 3 tiles keeps it close by.
  EXPECT_GT(std::hypot(rider->x - carrier->x, rider->y - carrier->y), 0.0f) << "beside it, not on it";
  EXPECT_LE(std::hypot(rider->x - carrier->x, rider->y - carrier->y), 3.0f);
  EXPECT_EQ(rider->state, KVO_Static_Object::STATE_ALIVE);
}

Command_Record_Writer group_record(int kind, const std::vector<int32_t>& ids, int32_t target = -1, uint8_t b = 0,
                                   int32_t value = 0) {
  // Layout for code 117: count at 1, target at 4, kind at 8, a second byte at 9, a value at 20 and
  // ids from 24. The point is left unwritten because the kinds used here, 4 and 6, do not need
  // one.
  Command_Record_Writer w(24 + 4 * ids.size(), VORSK_CMD_GROUP_ORDER);
  w.u8(1, uint8_t(ids.size()));
  w.i32(4, target);
  w.u8(8, uint8_t(kind));
  w.u8(9, b);
  w.i32(20, value);
  w.ids(24, ids.data(), int(ids.size()));
  return w;
}

TEST_F(World_Changes, CancellingAQueuedUnitTakesOneOutOfTheQueue) {
  VORSK_Building_Object* cc = building(1, COMMAND_CENTRE, 20, 20);
  ASSERT_NE(cc, nullptr);
  for (int16_t r = 0; r < 4; ++r) gw->player(1).set_attribute(r, 1000.0f);
  ASSERT_EQ(cc->add_to_queue(WORKER, 3), 1);
  const int16_t queued = cc->queue_total;
  // Read after queueing, so the cost is already paid and any rise from here on is the refund.
  const float food = gw->player(1).attribute(0);
  // For kind 4 the second byte picks the place in the queue. 1 lies inside the three queued
  // workers and takes out one of them, not the whole entry; 40 lies past the end and must change
  // nothing.
  auto w = group_record(4, {cc->id}, -1, 1);
  run(w);
  EXPECT_EQ(cc->queue_total, queued - 1);
  EXPECT_GT(gw->player(1).attribute(0), food) << "refunded";
  auto past = group_record(4, {cc->id}, -1, 40);
  run(past);
  EXPECT_EQ(cc->queue_total, queued - 1) << "no unit 40 in the queue";
}

// ---- taking resources home (117 kind 6) -----------------------------------------------------------

TEST_F(World_Changes, AWorkerTakesWhatItHoldsToTheNearestPlaceThatTakesIt) {
  // From the worker at (18.5, 18.5) the first centre, at (14, 14), is much closer than the second
  // at (40, 40). Both could take its load, so the choice can rest on distance alone.
  VORSK_Building_Object* near = building(1, COMMAND_CENTRE, 14, 14);
  VORSK_Building_Object* far = building(1, COMMAND_CENTRE, 40, 40);
  VORSK_Combat_Object* carrying = unit(1, WORKER, 18.5f, 18.5f);
  VORSK_Combat_Object* empty = unit(1, WORKER, 19.5f, 19.5f);
  ASSERT_TRUE(near && far && carrying && empty);
  carrying->set_resource(0, 8.0f);
  empty->set_resource(0, 0.0f);
  // Both workers go in one record, so the empty one is passed over without holding up the loaded
  // one.
  auto w = group_record(6, {carrying->id, empty->id});
  run(w);
  ASSERT_NE(top(carrying), nullptr);
  // The action may keep the building in either of its two target fields, so both are accepted.
  EXPECT_TRUE(top(carrying)->target == near || top(carrying)->target2 == near) << "the nearer one";
  EXPECT_EQ(top(empty), nullptr) << "nothing to take home";
  // Read before the walk home, so the rise must equal the 8 the worker was given. The loop ends
  // once its load is gone or after 300 steps.
  const float food = gw->player(1).attribute(0);
  for (int i = 0; i < 300 && carrying->resource_amount > 0; ++i) gw->step();
  EXPECT_FLOAT_EQ(carrying->resource_amount, 0.0f);
  EXPECT_NEAR(gw->player(1).attribute(0), food + 8.0f, 1e-3f) << "delivered";
}

// ---- the unit orders (110, 112, 116, 125) ---------------------------------------------------------

TEST_F(World_Changes, RetrainingStartsItsActionAndAnUnknownUnitOrderChangesNothing) {
  VORSK_Combat_Object* soldier = unit(1, SOLDIER, 20.5f, 20.5f);
  VORSK_Combat_Object* enemy = unit(2, SOLDIER, 24.5f, 20.5f);
  ASSERT_TRUE(soldier && enemy);
  // Layout for code 125: count at 1, player at 2, a value at 4 and ids from 12.
  Command_Record_Writer retrain(16, VORSK_CMD_ACTION_134);
  retrain.u8(1, 1);
  retrain.u8(2, 1);
  retrain.i32(4, 75);
  retrain.ids(12, &soldier->id, 1);
  run(retrain);
  EXPECT_EQ(top_type(soldier), VORSK_ACTION_RETRAIN);

  // Converting is for the converters' class only: a soldier keeps what it does.
  Command_Record_Writer convert(12, VORSK_CMD_UNIT_ORDER_B);
  convert.u8(1, 1);
  convert.i32(4, enemy->id);
  convert.ids(8, &soldier->id, 1);
  run(convert);
  // The retraining started by the first record doubles as the probe: had the soldier taken the
  // conversion, its current action would no longer be this one.
  EXPECT_EQ(top_type(soldier), VORSK_ACTION_RETRAIN);
}

// ---- the engine's unit-AI orders (18, 22) ----------------------------------------------------------

TEST_F(World_Changes, StancesAndPointOrdersReachTheUnitsOwnMind) {
  VORSK_Combat_Object* soldier = unit(1, SOLDIER, 20.5f, 20.5f);
  ASSERT_NE(soldier, nullptr);
  UnitAIModule* ai = soldier->get_unit_ai();
  ASSERT_NE(ai, nullptr) << "a soldier thinks for itself";
  // The stances are sent in turn to the same soldier, so each record has to replace the stance
  // left by the one before it.
  for (uint8_t stance : {uint8_t(STANCE_AGGRESSIVE), uint8_t(STANCE_STAND_GROUND), uint8_t(STANCE_DEFEND),
                         uint8_t(STANCE_NO_ATTACK)}) {
    // The ids start at offset 3, right after the code, the count and the stance, so one unit makes
    // 7 bytes and its id is not aligned.
    Command_Record_Writer w(7, KVO_CMD_STANCE);
    w.u8(1, 1);
    w.u8(2, stance);
    w.ids(3, &soldier->id, 1);
    run(w);
    EXPECT_EQ(ai->stance, stance);
  }
  Command_Record_Writer go(16, KVO_CMD_ORDER_730);
  go.u8(1, 1);
  go.f32(4, 30.5f);
  go.f32(8, 24.5f);
  go.ids(12, &soldier->id, 1);
  run(go);
  // No step is run after the record, so the order may still be waiting in the unit AI's queue;
  // current or queued both count as having arrived.
  EXPECT_TRUE(ai->get_current_order() == 730 || ai->has_queued_order(730)) << ai->get_current_order();
}

// ---- formations (3, 1, 18) -------------------------------------------------------------------------

TEST_F(World_Changes, AFormationMovesTakesItsStanceAndStopsAsOne) {
  gw->master(1, SOLDIER)->unit_class = 32;   // a class that walks in formations
  VORSK_Combat_Object* a = unit(1, SOLDIER, 10.5f, 10.5f);
  VORSK_Combat_Object* b = unit(1, SOLDIER, 11.5f, 10.5f);
  ASSERT_TRUE(a && b);
  KVO_Formation* f = gw->world->new_formation(1);
  ASSERT_NE(f, nullptr);
  f->player = 1;
  // Membership is kept on both sides, in the formation's member list and in each unit's
  // formation_id, and both have to be set here since the formation is put together by hand.
  for (VORSK_Combat_Object* o : {a, b}) {
    f->add_member(o->id, -1);
    o->formation_id = f->id;
  }
  // Has to follow the loop, because it brings the formation's own data in line with the members
  // just added.
  f->update_from_members(0);
  ASSERT_EQ(f->member_count, 2);
  const int32_t ids[2] = {a->id, b->id};
  // Two units make 20 + 8 = 28 bytes: player at 1, target at 4, count at 8, the point at 12 and
  // 16, ids from 20. Both members are named, so the order can go to the formation as a whole.
  Command_Record_Writer move(28, KVO_CMD_MOVE);
  move.u8(1, 1);  // player
  move.u8(8, 2);  // count
  move.i32(4, -1);
  move.f32(12, 30.5f);
  move.f32(16, 24.5f);
  move.ids(20, ids, 2);
  run(move);
  EXPECT_EQ(f->order, KVO_Formation::ORDER_MOVE);
  KVO_Move_Order* order = f->get_move_order();
  const KVO_Path* path = order ? order->get_last_path() : nullptr;
  ASSERT_NE(path, nullptr);
  // With fewer than two waypoints the last one would not show a way from the formation to the
  // ordered point.
  ASSERT_GE(path->get_count(), 2);
  const KVO_Waypoint end = path->get_waypoint(path->get_count() - 1);
  EXPECT_FLOAT_EQ(end.x, 30.5f) << "the formation's path ends at the point";
  EXPECT_FLOAT_EQ(end.y, 24.5f);

  Command_Record_Writer stance(11, KVO_CMD_STANCE);
  stance.u8(1, 2);
  stance.u8(2, STANCE_DEFEND);
  stance.ids(3, ids, 2);
  run(stance);
  EXPECT_EQ(f->stance, STANCE_DEFEND);

  Command_Record_Writer stop(10, KVO_CMD_STOP);
  stop.u8(1, 2);
  stop.ids(2, ids, 2);
  run(stop);
  // The stop has to end the order of the formation itself, the one seen as ORDER_MOVE above, and
  // not merely the walk of its members.
  EXPECT_EQ(f->order, KVO_Formation::NO_ORDER);
}

// ---- trade -------------------------------------------------------------------------------------------

constexpr int16_t MARKET = 84, TRADE_CART = 931;

Command_Record_Writer order_record(int player, const std::vector<int32_t>& ids, const KVO_Static_Object* target) {
  // Same layout as the move record, under the order code. The target's own position goes along
  // with its id, so id and point agree.
  Command_Record_Writer w(20 + 4 * ids.size(), KVO_CMD_ORDER_UNITS);
  w.u8(1, uint8_t(player));
  w.i32(4, target->id);
  w.u8(8, uint8_t(ids.size()));
  w.f32(12, target->x);
  w.f32(16, target->y);
  w.ids(20, ids.data(), int(ids.size()));
  return w;
}

TEST_F(World_Changes, TheMarketTrainsATradeCartThatTradesWithMarkets) {
  VORSK_Building_Object* market = building(1, MARKET, 10, 24);
  ASSERT_NE(market, nullptr);
  // The cart must be affordable; otherwise the training below would never yield one and the loop
  // would run to its limit.
  for (int16_t r = 0; r < 4; ++r) gw->player(1).set_attribute(r, 1000.0f);
  gw->player(1).set_attribute(int16_t(4), 50.0f);
  auto* cart = gw->master(1, TRADE_CART);
  ASSERT_NE(cart, nullptr) << "every civilisation has the trade cart";
  // at() throws for an index outside the table, so a civilisation whose table stops short of the
  // cart's id fails loudly here.
  for (int civ = 0; civ < 3; ++civ)
    EXPECT_NE(gw->world->civilizations[size_t(civ)]->prototypes.at(TRADE_CART), nullptr) << "civilisation " << civ;
  EXPECT_EQ(cart->maker, MARKET);
  EXPECT_EQ(cart->drop_site_1, MARKET) << "its home is its own market";
  ASSERT_NE(cart->task_list, nullptr);
  bool trades = false;
  for (const auto& t : cart->task_list->tasks) trades = trades || (t->action_type == 111 && t->target_master == MARKET);
  EXPECT_TRUE(trades) << "it has the trade task toward markets";
  std::vector<VORSK_Cost_Entry> made;
  gw->player(1).list_masters_made_by(MARKET, made);
  // Exactly one entry: a second unit made at the market in the default data would fail this test
  // and call for a new count.
  ASSERT_EQ(made.size(), 1u) << "the market offers the cart";
  EXPECT_EQ(made[0].index, TRADE_CART);

  // The bytes the train sender writes: building at 4, player at 8, master as 16 bits at 10 and
  // target at 12, with -1 for none.
  Command_Record_Writer train(16, VORSK_CMD_TRAIN);
  train.i32(4, market->id);
  train.u8(8, 1);
  train.i16(10, TRADE_CART);
  train.i32(12, -1);
  run(train);
  KVO_Static_Object* trained = nullptr;
  // Training takes its real time here, so the world is stepped and the player's objects are
  // searched after each step. The limit of 1000 keeps a market that trains nothing from hanging
  // the test.
  for (int i = 0; i < 1000 && !trained; ++i) {
    gw->step();
    for (KVO_Static_Object* o : gw->player(1).objects->listed())
      if (o->master && o->master->id == TRADE_CART) trained = o;
  }
  ASSERT_NE(trained, nullptr) << "the market made a cart";

  // Ordered onto another player's market, it trades with it.
  VORSK_Building_Object* partner = building(2, MARKET, 40, 24);
  ASSERT_NE(partner, nullptr);
  auto order = order_record(1, {trained->id}, partner);
  run(order);
  ASSERT_EQ(top_type(trained), VORSK_ACTION_TRADE);
  EXPECT_EQ(top(trained)->target, partner);
}

TEST_F(World_Changes, ACartBringsTheGainOfTheDistanceBetweenTheTwoMarkets) {
  VORSK_Building_Object* home = building(1, MARKET, 6, 24);
  VORSK_Building_Object* partner = building(2, MARKET, 40, 24);
  VORSK_Combat_Object* cart = unit(1, TRADE_CART, 9.5f, 24.5f);
  ASSERT_TRUE(home && partner && cart);
  // The default data's cart and market, as the figures below assume them.
  const auto* m = gw->master(1, TRADE_CART);
  // These asserts come before the long run so that changed default data shows up as a wrong figure
  // here and not as an unexplained wrong gain at the end.
  ASSERT_FLOAT_EQ(m->work_rate, 1.0f);
  ASSERT_FLOAT_EQ(m->speed, 1.2f);
  ASSERT_FLOAT_EQ(m->x_radius, 0.4f);
  ASSERT_FLOAT_EQ(gw->player(1).get_master(MARKET)->x_radius, 1.0f);
  auto order = order_record(1, {cart->id}, partner);
  run(order);
  ASSERT_EQ(top_type(cart), VORSK_ACTION_TRADE);
  const float gold = gw->player(1).attribute(3);
  // Attribute 101 leaves zero with the first payment, so the loop stops after one round trip,
  // before a second payment could be added to the sums.
  for (int i = 0; i < 2000 && gw->player(1).attribute(101) == 0; ++i) gw->step();
  // 34 tiles between the centres, less both markets' and the cart's footprints: 31.2 tiles;
  // on the 48-tile map at work rate 1 and speed 1.2 that pays
  // 31.2 x (31.2 / 48 + 0.3) x 2 / 1.2.
  const float gain = 31.2f * (31.2f / 48 + 0.3f) * 2 / 1.2f;
  EXPECT_NEAR(gw->player(1).attribute(101), gain, 0.01f) << "the trade income";
  EXPECT_NEAR(gw->player(1).attribute(3), gold + gain, 0.01f) << "paid in Nova";
  EXPECT_EQ(gw->player(2).attribute(101), 0.0f) << "the partner earns nothing";
  EXPECT_LE(cart->resource_amount, 0.0f) << "the goods were delivered";
  // The payment and the turn back do not fall in the same step, so one more is run before the
  // action's state is read.
  gw->step();
  EXPECT_EQ(top(cart)->state, KVO_Action::STATE_GOTO) << "and it goes back for more";
  EXPECT_EQ(top(cart)->target, partner);
}

// A loaded cart's picture while it waits is the loaded walk of the next colour, so the loaded
// pictures turn their wheels with the cart's speed: walking home they turn, standing they do
// not.
TEST_F(World_Changes, ALoadedCartTurnsItsWheelsOnlyWhileItMoves) {
  VORSK_Building_Object* home = building(1, MARKET, 6, 24);
  VORSK_Building_Object* partner = building(2, MARKET, 40, 24);
  VORSK_Combat_Object* cart = unit(1, TRADE_CART, 9.5f, 24.5f);
  ASSERT_TRUE(home && partner && cart);
  auto order = order_record(1, {cart->id}, partner);
  run(order);
  ASSERT_EQ(top_type(cart), VORSK_ACTION_TRADE);
  for (int i = 0; i < 1000 && cart->resource_amount <= 0; ++i) gw->step();
  ASSERT_GT(cart->resource_amount, 0.0f) << "it took on goods at the partner";
  const KVO_Task* task = top(cart)->task;
  ASSERT_TRUE(task && task->carrying_sprite);
  // Colours count from 1 while the loaded pictures follow each other from the task's carrying
  // sprite. With colour 1 the walk is that sprite itself and the waiting picture the one after it.
  const int32_t loaded = task->carrying_sprite->id, colour = cart->get_player_color();
  ASSERT_GE(colour, 1);
  // Gives -1 when the cart has no attached sprites. A steady -1 would put a single value in the
  // set below and fail the walking check.
  auto frame = [&] { return cart->attached_sprites ? cart->attached_sprites->get_frame(cart->sprite) : -1; };
  // Walking home: the loaded walk of its colour, whose frames go round.
  for (int i = 0; i < 5; ++i) gw->step();
  ASSERT_NE(cart->sprite, nullptr);
  EXPECT_EQ(cart->sprite->id, loaded + colour - 1);
  std::set<int32_t> walking;
  for (int i = 0; i < 10; ++i) {
    gw->step();
    walking.insert(frame());
  }
  EXPECT_GE(walking.size(), 5u) << "the wheels turn while it walks";
  // Its trade waiting with the load (the trade's own stop): the picture of the next colour,
  // standing still.
  top(cart)->stop();
  gw->step();
  ASSERT_GT(cart->resource_amount, 0.0f);
  ASSERT_NE(cart->sprite, nullptr);
  EXPECT_EQ(cart->sprite->id, loaded + colour) << "the waiting picture";
  const int32_t first = frame();
  for (int i = 0; i < 20; ++i) {
    gw->step();
    EXPECT_EQ(frame(), first) << "step " << i << ": the wheels stand";
  }
}

// ---- an object's route (124) --------------------------------------------------------------------------

Command_Record_Writer route_record(int32_t object, int32_t route) {
  // 12 bytes: the object's id at 4 and the route at 8. The code's name speaks of stopping, but
  // what the record does here is set a route.
  Command_Record_Writer w(12, VORSK_CMD_STOP_ACTION);
  w.i32(4, object);
  w.i32(8, route);
  return w;
}

// Goes through the cases in turn: a worker without the task, a cart that has to make the action,
// the same cart with the action already running, and an id that no object has.
TEST_F(World_Changes, ARouteGoesToTheObjectsExpeditionMadeFromItsTaskWhenMissing) {
  VORSK_Combat_Object* cart = unit(1, TRADE_CART, 9.5f, 24.5f);
  VORSK_Combat_Object* worker = unit(1, WORKER, 12.5f, 24.5f);
  ASSERT_TRUE(cart && worker);
  // Without an expedition task nothing is made.
  auto none = route_record(worker->id, 4);
  run(none);
  EXPECT_NE(top_type(worker), VORSK_ACTION_EXPEDITION);

  // The default cart's second task is the expedition.
  bool has = false;
  for (const auto& t : gw->master(1, TRADE_CART)->task_list->tasks) has = has || t->action_type == VORSK_ACTION_EXPEDITION;
  ASSERT_TRUE(has);
  auto first = route_record(cart->id, 13);
  run(first);
  auto* a = dynamic_cast<VORSK_Action_Expedition*>(top(cart));
  ASSERT_NE(a, nullptr) << "made from the prototype's task";
  EXPECT_EQ(a->fixed_route, 13);
  auto again = route_record(cart->id, 5);
  run(again);
  // The same pointer means the route is written into the running action. A new one would lose the
  // progress of the trip.
  EXPECT_EQ(top(cart), a) << "the one it has takes the new route";
  EXPECT_EQ(a->fixed_route, 5);
  auto missing = route_record(999999, 5);
  run(missing);   // an object that is not there: nothing, and no fault
}

// ---- the expedition ------------------------------------------------------------------------------------

// The default data's cart on the expedition, in one-second steps so that whole trips run.
struct Expedition : ::testing::Test {
  std::unique_ptr<game_test::Game_World> gw;
  std::unique_ptr<VORSK_Command> cmd;
  VORSK_Building_Object* home = nullptr;
  VORSK_Combat_Object* cart = nullptr;
  void SetUp() override {
    // The last argument makes a step one second long, so step counts in these tests can be read as
    // seconds.
    gw = std::make_unique<game_test::Game_World>(2, false, 48, 1.0f);
    if (!gw->loaded) GTEST_SKIP() << "the default world data is not built";
    cmd = std::make_unique<VORSK_Command>(gw->world.get(), gw->game.get());
    home = dynamic_cast<VORSK_Building_Object*>(gw->make(1, MARKET, 8, 24));
    ASSERT_NE(home, nullptr);
    home->add_construction_progress(1e6f);
    cart = dynamic_cast<VORSK_Combat_Object*>(gw->make(1, TRADE_CART, 11.5f, 24.5f));
    ASSERT_NE(cart, nullptr);
    // The draws for trip time, losses and routes come from this generator. Seeding it last in
    // SetUp gives each test the same sequence however many draws building the world took. The
    // checks that at least one trip is paid depend on that sequence, so a change in the number or
    // order of draws can upset them.
    skarn_srand(4242);
  }
  void TearDown() override {
    cmd.reset();
    gw.reset();
  }
  // Gives null when the cart is idle or its current action is of another kind, so tests assert it
  // once and then keep the pointer for the whole run.
  VORSK_Action_Expedition* expedition() {
    auto* a = dynamic_cast<KVO_Action_Object*>(cart);
    return a && a->actions ? dynamic_cast<VORSK_Action_Expedition*>(a->actions->get_current_action()) : nullptr;
  }
  // Steps until the test holds; false after the limit.
  bool until(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      gw->step();
    }
    return done();
  }
  float nova() { return gw->player(1).attribute(3); }
};

// Given a route (124) and sent to the map's edge, the cart first fetches trade goods from its
// market, then walks to the edge, leaves the map for the route's trip time (route 9: 243 s
// and up to 54 s more) and comes back where it left; home again it is paid the route's price
// for its goods (280 a load), or nothing when the trip lost them, and sets out once more.
TEST_F(Expedition, ACartOnAFixedRouteTripsFromTheEdgeAndBringsItsGoodsWorthHome) {
  Command_Record_Writer route = route_record(cart->id, 9);
  cmd->execute_command(route.bytes().data(), int32_t(route.bytes().size()));
  VORSK_Action_Expedition* a = expedition();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->fixed_route, 9);
  // The point near the left edge sets where the cart will leave the map. The fixed route must
  // already be set, since it is what makes an empty cart go home for goods first.
  cart->move_to(nullptr, 1.5f, 24.5f, 0);
  EXPECT_EQ(a->state, KVO_Action::STATE_RETURN) << "no goods yet: home first";
  ASSERT_TRUE(until([&] { return a->state == KVO_Action::STATE_GOTO; }, 200));
  // Never less than 1, so that the amounts and prices below stay above zero even for a master
  // without a carrying capacity.
  const float load = float(std::max<int16_t>(1, cart->master->carry_capacity));
  EXPECT_EQ(cart->resource_type, VORSK_Action_Expedition::CARGO);
  EXPECT_FLOAT_EQ(cart->resource_amount, load);
  int paid = 0;
  for (int trip = 0; trip < 6; ++trip) {
    SCOPED_TRACE(trip);
    // A null tile is how these tests see that the cart is off the map. The object itself still
    // exists and keeps its position, which is read again on its return.
    ASSERT_TRUE(until([&] { return cart->tile == nullptr; }, 200)) << "it leaves the map";
    const float left_x = a->target_x, left_y = a->target_y;
    EXPECT_LT(left_x, 2.6f) << "from the edge";
    EXPECT_NEAR(left_y, 24.5f, 1.0f);
    // Tried on the first trip only: the counts below must come out as if the stop had not been
    // given.
    if (trip == 0) a->stop();   // the trip goes on: nothing reaches a unit away
    int away = 0;
    if (trip == 1) {
      // A loaded game puts every object on the map, this cart too: it is away again at once.
      gw->step(), ++away;
      cart->set_position(20.5f, 20.5f, 0);
      ASSERT_NE(cart->tile, nullptr);
      gw->step(), ++away;
      EXPECT_EQ(cart->tile, nullptr);
    }
    while (cart->tile == nullptr && away < 400) gw->step(), ++away;
    EXPECT_GE(away, 243);
    // The longest trip is 243 + 54 = 297 seconds, and one step more is allowed for the return to
    // be noticed.
    EXPECT_LE(away, 298);
    EXPECT_FLOAT_EQ(cart->x, left_x) << "back where it left";
    EXPECT_FLOAT_EQ(cart->y, left_y);
    // Read while the cart is back on the map but not yet home, so the difference is the payment
    // for this one trip.
    const float before = nova();
    ASSERT_TRUE(until([&] { return a->state == KVO_Action::STATE_GOTO; }, 200)) << "home and out again";
    const float gain = nova() - before;
    EXPECT_TRUE(gain == 0 || gain == 280 * load) << gain;
    paid += gain > 0;
    EXPECT_FLOAT_EQ(cart->resource_amount, load) << "a new load";
  }
  EXPECT_GT(paid, 0);
}

// A route past the twenty (25) is no route at all: the cart takes its goods out, is back at
// once and brings nothing, and its goods are gone.
TEST_F(Expedition, ARoutePastTheTwentyLosesTheGoods) {
  // The record itself is taken, unlike a route that is refused outright; the effect shows only
  // when the cart leaves the map.
  Command_Record_Writer route = route_record(cart->id, 25);
  cmd->execute_command(route.bytes().data(), int32_t(route.bytes().size()));
  VORSK_Action_Expedition* a = expedition();
  ASSERT_NE(a, nullptr);
  cart->move_to(nullptr, 1.5f, 24.5f, 0);
  ASSERT_TRUE(until([&] { return a->state == KVO_Action::STATE_GOTO; }, 200)) << "loaded at home";
  ASSERT_GT(cart->resource_amount, 0.0f);
  ASSERT_TRUE(until([&] { return cart->tile == nullptr; }, 200)) << "it leaves the map";
  int away = 0;
  while (cart->tile == nullptr && away < 50) gw->step(), ++away;
  EXPECT_LE(away, 2) << "back at once";
  // The load changes its type on a trip: CARGO is what the cart takes from its market, GOODS what
  // it brings back. Here the type changes although the amount is zero.
  EXPECT_EQ(cart->resource_type, VORSK_Action_Expedition::GOODS);
  EXPECT_EQ(cart->resource_amount, 0.0f) << "the goods are lost";
  const float before = nova();
  ASSERT_TRUE(until([&] { return a->state == KVO_Action::STATE_GOTO; }, 200)) << "home and out again";
  EXPECT_EQ(nova(), before);
}

// Without a route of its own the cart draws one of its half's free routes (a cart is not of
// class 17: routes 10 to 19) for each trip and marks it taken and returned. A trip pays the
// drawn route's price for the goods carried (100 a unit, 20 more for each route further on in
// its ten), or nothing when the trip lost them: the first, setting out without goods, brings
// nothing; back home the cart loads and sets out again. With every route taken it stays at
// the edge, looking for work.
TEST_F(Expedition, DrawnRoutesAreTakenOnceAndPayTheirPriceForTheGoodsCarried) {
  auto& player = gw->player(1);
  const std::set<int> free_routes = {11, 13, 14, 19};
  // Within the cart's ten just 11, 13, 14 and 19 stay open, so the four trips below have to use
  // them all up. Routes outside this ten are left as they are.
  for (int r = 10; r < 20; ++r) player.expedition_taken[size_t(r)] = !free_routes.count(r);
  // Starts the expedition from the cart's task and not by a route record, so no fixed route is set
  // and each trip has to draw one.
  ASSERT_TRUE(dynamic_cast<KVO_Action_Object*>(cart)->do_task_of_type(VORSK_ACTION_EXPEDITION));
  VORSK_Action_Expedition* a = expedition();
  ASSERT_NE(a, nullptr);
  cart->move_to(nullptr, 1.5f, 24.5f, 0);
  ASSERT_EQ(a->state, KVO_Action::STATE_GOTO);
  const float load = float(std::max<int16_t>(1, cart->master->carry_capacity));
  std::set<int> drawn;
  int paid = 0;
  for (size_t trip = 0; trip < free_routes.size(); ++trip) {
    SCOPED_TRACE(trip);
    // Taken before the cart leaves, because on its return the load has become GOODS with another
    // amount. Anything other than CARGO counts as no goods.
    const float goods = cart->resource_type == VORSK_Action_Expedition::CARGO ? cart->resource_amount : 0.0f;
    EXPECT_FLOAT_EQ(goods, trip == 0 ? 0.0f : load) << "a full load after the first trip";
    ASSERT_TRUE(until([&] { return cart->tile == nullptr; }, 200)) << "it leaves the map";
    const int route = a->picked_route;
    EXPECT_TRUE(free_routes.count(route)) << route;
    // insert() reports false for a route already in the set, so a route drawn twice fails here.
    EXPECT_TRUE(drawn.insert(route).second) << "each route once";
    EXPECT_EQ(player.expedition_taken[size_t(route)], 1);
    int away = 0;
    while (cart->tile == nullptr && away < 1000) gw->step(), ++away;
    EXPECT_EQ(player.expedition_returned[size_t(route)], 1);
    // Route 13 pays 100 + 20 * 3 = 160 for a unit of goods and route 19 pays 280, the same as the
    // fixed route 9 above, as only the last digit counts.
    const float price = float(100 + 20 * (route % 10));
    const float carried = cart->resource_amount;
    EXPECT_EQ(cart->resource_type, VORSK_Action_Expedition::GOODS);
    EXPECT_TRUE(carried == 0 || carried == price * goods) << carried << " from route " << route;
    paid += carried > 0;
    const float before = nova();
    // After the last free route there is nothing left to draw, so the fourth trip has to end in
    // the search state instead of another departure.
    const uint8_t next = trip + 1 < free_routes.size() ? KVO_Action::STATE_GOTO : KVO_Action::STATE_SEARCH;
    ASSERT_TRUE(until([&] { return a->state == next; }, 300));
    EXPECT_EQ(nova(), before + carried) << "what it brought home";
  }
  EXPECT_GT(paid, 0) << "a loaded trip came back with its goods' worth";
  EXPECT_NE(cart->tile, nullptr) << "no free route: it stays on the map";
  EXPECT_LT(cart->x, 2.6f);
}

// ---- player settings: computer-player options and the game value (103) ---------------------------------

Command_Record_Writer setting_record(uint8_t sub, int16_t player, int16_t second, int32_t fourth) {
  // Layout for code 103: the sub-command at 1, two 16-bit fields at 2 and 4 and the fourth field
  // at 12. The third field, at 8, is left unwritten, as the settings tested here do not need it.
  Command_Record_Writer w(16, VORSK_CMD_PLAYER_SETTING);
  w.u8(1, sub);
  w.i16(2, player);
  w.i16(4, second);
  w.i32(12, fourth);
  return w;
}

TEST_F(World_Changes, AiOptionsSetTheirFieldAndOthersNothing) {
  VORSK_Player& p = gw->player(2);
  // The cases build on each other: each expected row repeats what the earlier cases set. The first
  // row also fixes the starting values, 100 for options 2 to 4 and 1 for option 5. Options 6 and 0
  // lie outside the range and must leave the row as it was.
  struct Case {
    int16_t option;
    int32_t value;
    int expected[5];   // options 1 to 5 afterwards
  } const cases[] = {
      {1, 40, {40, 100, 100, 100, 1}},
      {2, 0x1234, {40, 0x34, 100, 100, 1}},   // the low byte
      {3, 75, {40, 0x34, 75, 100, 1}},
      {4, 60, {40, 0x34, 75, 60, 1}},
      {5, 0, {40, 0x34, 75, 60, 0}},
      {6, 9, {40, 0x34, 75, 60, 0}},
      {0, 9, {40, 0x34, 75, 60, 0}},
  };
  for (const Case& c : cases) {
    auto w = setting_record(VORSK_SET_AI_OPTION, 2, c.option, c.value);
    run(w);
    // Options 3 and 4 are stored as the first two entries of ai_percentages, so the option number
    // and the index differ by three.
    const int now[5] = {p.ai_option_1, p.ai_option_2, p.ai_percentages[0], p.ai_percentages[1], p.ai_flag};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(now[i], c.expected[i]) << "option " << c.option << ", field " << i + 1;
  }
  EXPECT_EQ(gw->player(1).ai_option_1, 100) << "another player's options stay";
}

TEST_F(World_Changes, TheGameValueIsSetOnlyWhileCheatsAreAllowed) {
  // For this sub-command the player field carries the value itself, as 16 bits, so -7 has to come
  // out as -7 and not as 65529. The same record is run twice, and nothing but the cheat setting
  // changes in between.
  auto w = setting_record(VORSK_SET_GAME_VALUE, -7, 0, 0);
  gw->game->set_cheats_enabled(0);
  run(w);
  EXPECT_EQ(gw->game->game_value_setting, 0);
  gw->game->set_cheats_enabled(1);
  run(w);
  EXPECT_EQ(gw->game->game_value_setting, -7) << "sign-extended";
}

TEST_F(World_Changes, AnOutOfSyncEndLosesTheGameForTheLocalPlayerOnly) {
  gw->world->local_player = 1;
  // The record's player field is 0; who loses is settled by the world's local player, set to 1
  // above. Player 2 must go on playing.
  auto w = setting_record(VORSK_SET_OUT_OF_SYNC_END, 0, 0, 120);
  run(w);
  EXPECT_EQ(gw->player(1).game_status, STATUS_LOST);
  EXPECT_EQ(gw->player(2).game_status, STATUS_PLAYING);
  EXPECT_EQ(gw->game->out_of_sync_stop, 1) << "the game's own work stops";
  EXPECT_EQ(the_panel_system.find_panel("Temp Screen"), nullptr) << "the passing screen is gone again";
}

// ---- formations one command touches are siblings ------------------------------------------------------

TEST_F(World_Changes, FormationsMovedByOneCommandAreSiblings) {
  gw->master(1, SOLDIER)->unit_class = 32;   // a class that walks in formations
  std::vector<VORSK_Combat_Object*> soldiers;
  for (float x : {10.5f, 11.5f, 13.5f, 14.5f}) soldiers.push_back(unit(1, SOLDIER, x, 10.5f));
  std::vector<KVO_Formation*> fs;
  for (int k = 0; k < 2; ++k) {
    KVO_Formation* f = gw->world->new_formation(1);
    ASSERT_NE(f, nullptr);
    f->player = 1;
    // Soldiers 0 and 1 go to the first formation, 2 and 3 to the second, linked from both sides as
    // in the formation test above.
    for (VORSK_Combat_Object* o : {soldiers[size_t(2 * k)], soldiers[size_t(2 * k + 1)]}) {
      f->add_member(o->id, -1);
      o->formation_id = f->id;
    }
    f->update_from_members(0);
    fs.push_back(f);
  }
  std::vector<int32_t> ids;
  for (auto* o : soldiers) ids.push_back(o->id);
  // One record names all four soldiers, 20 + 16 = 36 bytes. Two records with two soldiers each
  // would move the same units, but the formations would not have been touched by one command.
  Command_Record_Writer move(20 + 4 * ids.size(), KVO_CMD_MOVE);
  move.u8(1, 1);
  move.u8(8, uint8_t(ids.size()));
  move.i32(4, -1);
  move.f32(12, 30.5f);
  move.f32(16, 24.5f);
  move.ids(20, ids.data(), int(ids.size()));
  run(move);
  // Each list holds its own formation's id as well as the other's, and the vectors are compared in
  // order, so the ids must follow the order of the units in the record.
  const std::vector<int32_t> both = {fs[0]->id, fs[1]->id};
  EXPECT_EQ(fs[0]->merge_list, both);
  EXPECT_EQ(fs[1]->merge_list, both);
}

}  // namespace
