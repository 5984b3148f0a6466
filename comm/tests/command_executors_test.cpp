// The executors on the players' small game world, the records sent through the real senders
// and taken by the command step: the spread rule, formations, patrol, resign, tribute with a
// fee, diplomacy, lines of buildings, ungarrison modes, production; hostile records from a
// slot that may not issue them; a seeded script's checksums run to run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>

#include "comm/kvo_mp_saved_games.h"
#include "comm/tests/command_test_world.h"
#include "app/core/program_info.h"
#include "objects/vorsk_notices.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "units/groups/kvo_formation.h"
#include "world/kvo_master_animated_object.h"

namespace {

using command_test::Game;

// A line prototype whose placement fails where one of its buildings already stands.
class Line_Master : public player_test::Test_Building_Master {
 public:
  using Test_Building_Master::Test_Building_Master;
  // Takes the plain building master by const reference, so line_master() can turn the player's
  // existing master 50 into this type with its settings kept. Here tests and made start empty,
  // whereas clone() goes through the implicit copy constructor and carries both along.
  explicit Line_Master(const Test_Building_Master& m) : Test_Building_Master(m) {}
  // The query is counted before the answer is chosen, so a refused tile is counted as well.
  // Coordinates are cut to whole tiles, both for the count and for the comparison with the
  // buildings made.
  int32_t check_placement(const Placement_Query& q) override {
    ++tests[{int(q.x), int(q.y)}];
    // Only buildings made through this master block a tile; units or other buildings standing
    // there are not looked at.
    for (const KVO_Static_Object* o : made)
      if (int(o->x) == int(q.x) && int(o->y) == int(q.y)) return PLACE_BLOCKED;
    return PLACE_FREE;
  }
  // Notes the new building so that later placement queries on its tile are blocked. A null result
  // is not stored, because check_placement() dereferences the entries without a check.
  KVO_Static_Object* make_object(KVO_Player* p, float x, float y, float z) override {
    KVO_Static_Object* o = Test_Building_Master::make_object(p, x, y, z);
    if (o) made.push_back(o);
    return o;
  }
  KVO_Master_Static_Object* clone() const override { return new Line_Master(*this); }
  // Number of placement queries per whole tile. Reading a tile that was never queried through
  // operator[] adds it with 0.
  std::map<std::pair<int, int>, int> tests;
  std::vector<KVO_Static_Object*> made;
};

// Fixture of these tests. A test sends through cmd(), lets step() take the waiting records, then
// reads what the executors asked for with ops(), along with the changed world and player state.
struct Executors : Game {
  void SetUp() override {
    Game::SetUp();
    make_players(2);
    // Both players' master 83, the one unit() makes units from, gets speed 1. The cast relies on
    // that master being an animated object.
    for (int p = 1; p <= 2; ++p) static_cast<KVO_Master_Animated_Object*>(player(p).get_master(83))->speed = 1.0f;
  }
  KVO_Static_Object* unit(int p, float x, float y) { return make(p, 83, x, y); }
  // Picks the requests with this name, in the order they were made. The pointers lead into
  // cmd().requests, so they must be read before another step changes that list; tests that step
  // twice call ops() again.
  std::vector<const Command_Request*> ops(const std::string& op) {
    std::vector<const Command_Request*> out;
    for (const Command_Request& r : cmd().requests)
      if (r.op == op) out.push_back(&r);
    return out;
  }
  // Swaps player 1's master 50 for a Line_Master. The copy is taken before reset() lets go of the
  // old master, and the player's table owns the new one, so the returned pointer is only borrowed.
  // Call it before sending the line, or its placements are not recorded.
  Line_Master* line_master() {
    auto* m = new Line_Master(static_cast<player_test::Test_Building_Master&>(*player(1).get_master(50)));
    player(1).masters[50].reset(m);
    return m;
  }
  // Two units in one formation of their own.
  KVO_Formation* formation_of(const std::vector<KVO_Static_Object*>& members) {
    // The formation is made for player 1 whoever owns the members, so pass only that player's
    // units.
    KVO_Formation* f = world->new_formation(1);
    f->player = 1;
    for (KVO_Static_Object* o : members) {
      // Both directions of the link are set: the formation lists the unit's id, and the unit names
      // the formation. Executors and tests read the unit's side through formation_id.
      f->add_member(o->id, -1);
      o->formation_id = f->id;
    }
    return f;
  }
};

// ---- the engine's executors, the cases as one table ------------------------------------------------

struct Spread_Case {
  // Starting places of the units, the ordered point, and the place each unit should be sent to,
  // with at and want in the same order.
  std::vector<std::pair<float, float>> at;
  float x, y;
  std::vector<std::pair<float, float>> want;
};

TEST_F(Executors, SingleUnitsKeepTheirOffsetsOnlyWithinEightTiles) {
  // In the second case the units' mean place is (11.33, 11), so the first unit has the offset
  // (-1.33, -1) and goes to (18.67, 19) for the point (20, 20). In the third case the same offset
  // would give x = -0.33; x then falls back to the ordered 1, while y keeps its offset and becomes
  // 19.
  const Spread_Case cases[] = {
      {{{20, 10}, {5, 10}, {12, 10}}, 30, 30, {{30, 30}, {30, 30}, {30, 30}}},            // spread 15: the point
      {{{10, 10}, {11, 12}, {13, 11}}, 20, 20, {{18.666666f, 19}, {19.666666f, 21}, {21.666666f, 20}}},
      {{{10, 10}, {11, 12}, {13, 11}}, 1, 20, {{1, 19}, {0.666666f, 21}, {2.666666f, 20}}},  // below 0: x = 1
  };
  for (const Spread_Case& c : cases) {
    std::vector<KVO_Static_Object*> us;
    for (auto [x, y] : c.at) us.push_back(unit(1, x, y));
    ASSERT_TRUE(cmd().send_order(us.data(), int16_t(us.size()), nullptr, c.x, c.y));
    step();
    const auto acts = ops("object.act_on_target");
    ASSERT_EQ(acts.size(), us.size());
    // Requests come in the order of the selection, so index i pairs a unit with its expected
    // place.
    for (size_t i = 0; i < us.size(); ++i) {
      EXPECT_EQ(acts[i]->object, us[i]->id);
      EXPECT_NEAR(acts[i]->x, c.want[i].first, 1e-4) << i;
      EXPECT_NEAR(acts[i]->y, c.want[i].second, 1e-4) << i;
    }
    platform::advance_manual_time(1000);
  }
}

TEST_F(Executors, AStopForExactlyOneFormationStopsOnlyTheFormation) {
  std::vector<KVO_Static_Object*> us = {unit(1, 5, 5), unit(1, 6, 5)};
  // The selection must match the formation's members exactly for the first stop to be given to the
  // formation as a whole.
  KVO_Formation* f = formation_of(us);
  ASSERT_TRUE(cmd().send_stop(us.data(), 2));
  step();
  ASSERT_EQ(ops("formation.stop").size(), 1u);
  EXPECT_EQ(ops("formation.stop")[0]->object, f->id);
  EXPECT_TRUE(ops("object.stop_actions").empty());
  // One more unit: no longer exactly the formation; each unit stops and leaves it.
  us.push_back(unit(1, 7, 5));
  ASSERT_TRUE(cmd().send_stop(us.data(), 3));
  step();
  EXPECT_EQ(ops("object.stop_actions").size(), 3u);
  // A formation_id of -1 means the unit is in no formation.
  EXPECT_EQ(us[0]->formation_id, -1);
}

TEST_F(Executors, APatrolKeepsOnlyPointsAtLeastOneTileApart) {
  KVO_Static_Object* u = unit(1, 0.5f, 0.5f);
  // The second point lies about 0.54 tiles from the first (0.5 across, 0.2 down) and is dropped.
  // The third is about 14 tiles away and stays.
  const float xs[3] = {10, 10.5f, 20}, ys[3] = {10, 10.2f, 20};
  ASSERT_TRUE(cmd().send_patrol(&u, 1, 3, xs, ys));
  step();
  const auto p = ops("object.patrol");
  ASSERT_EQ(p.size(), 1u);
  // Here a is the number of points kept, and x is that of the last one.
  EXPECT_EQ(p[0]->a, 2) << "(10, 10) and (20, 20)";
  EXPECT_EQ(p[0]->x, 20.0f);
}

TEST_F(Executors, TwoSlotsOfOnePlayerResignTogether) {
  // Slots 1 and 2 both play player 1, so player 1 has resigned only when both slots have.
  handler->slot_players[1] = 1;
  handler->slot_players[2] = 1;
  cmd().send_resign(1, 1, 0);
  step();
  EXPECT_EQ(game->count(9), 1) << "one of two slots: a notice only";
  EXPECT_EQ(player(1).resigned, 0);
  // The second resignation is written by hand: byte 1 still names player 1, byte 2 names slot 2,
  // and the record is queued as coming from slot 2.
  Command_Record_Writer w(4, KVO_CMD_RESIGN);
  w.u8(1, 1);
  w.u8(2, 2);
  queue(w.bytes(), 2);
  step();
  EXPECT_EQ(player(1).resigned, 1);
}

TEST_F(Executors, StancesAndUnitAiOrdersGoToTheirUnits) {
  std::vector<KVO_Static_Object*> us = {unit(1, 5, 5), unit(1, 6, 5)};
  KVO_Static_Object* target = unit(2, 9, 9);
  // Unit-AI orders name each unit; a place record of a master the player lacks makes nothing.
  cmd().queue_unit_ai_order(1, 1, us[0]->id, 701, target->id, 2, 9, 9, 0, 2, 1, 0, 100);
  cmd().queue_unit_ai_order(1, 1, us[1]->id, 701, target->id, 2, 9, 9, 0, 2, 1, 0, 100);
  // Unit-AI orders are gathered first and sent on by this flush, so it has to come before the step
  // that should run them.
  cmd().flush_unit_ai_orders();
  // The object table can hold null entries, so its size is no count of objects; only the filled
  // entries are counted.
  auto count = [&] { return std::count_if(world->objects.begin(), world->objects.end(), [](auto* o) { return o; }); };
  const auto before = count();
  // Two place records but one new object: player 1 has no master 998, while 83 exists.
  cmd().send_place_object(998, 1, 3, 3, 0);
  cmd().send_place_object(83, 1, 3, 3, 0);
  step();
  EXPECT_EQ(ops("unit_ai.order").size(), 2u);
  EXPECT_EQ(count(), before + 1) << "a master the player lacks makes nothing";
}

// What the executors ask of the local player's Game Screen: its selected object is shown
// again once after a step in which any record asked, and not at all after a step in which
// none did (others' units and records, units not selected).
TEST_F(Executors, TheSelectedObjectIsShownAgainOncePerStepThatAsked) {
  KVO_Static_Object* mine = unit(1, 5, 5);
  KVO_Static_Object* other = unit(1, 7, 5);
  KVO_Static_Object* house = make(1, 109, 20, 20);
  KVO_Static_Object* second = make(1, 109, 30, 20);
  // One unit and one building are selected, and each has an unselected twin, so the table can set
  // a record on the selected object against the same record on another.
  player(1).select_object(mine, 0);
  player(1).select_object(house, 0);
  const struct {
    const char* what;
    std::function<void()> send;
    // Notices expected from one step. The last row expects 1 for four asking records, since the
    // step gathers them into one notice.
    int refreshes;
  } cases[] = {
      {"the stance of a selected unit", [&] { cmd().send_stance(&mine, 1, 1); }, 1},
      {"the stance of a unit not selected", [&] { cmd().send_stance(&other, 1, 1); }, 0},
      {"the local player's values", [&] { cmd().send_player_values(1, 1, 2, 3, 4, 5, 6); }, 1},
      {"another player's values", [&] { cmd().send_player_values(2, 1, 2, 3, 4, 5, 6); }, 0},
      {"the selected building's flag", [&] { cmd().send_toggle_object(house->id); }, 1},
      {"another building's flag", [&] { cmd().send_toggle_object(second->id); }, 0},
      {"the selected building's garrison", [&] { cmd().send_garrison_all(house, 0); }, 1},
      {"four records that ask, in one step",
       [&] {
         cmd().send_stance(&mine, 1, 2);
         cmd().send_toggle_object(house->id);
         cmd().send_player_values(1, 1, 2, 3, 4, 5, 6);
         cmd().send_garrison_all(house, 0);
       },
       1},
  };
  for (const auto& c : cases) {
    // The notice count runs on across cases, so each case compares against the value before it.
    const int32_t before = vorsk_notices().count(VORSK_Notice::REFRESH_SELECTION);
    c.send();
    // Sending alone must not ask for a refresh; that happens when the executor runs in the step.
    EXPECT_FALSE(cmd().selected_object_refresh_pending()) << c.what << ": nothing before the step";
    step();
    EXPECT_EQ(vorsk_notices().count(VORSK_Notice::REFRESH_SELECTION) - before, c.refreshes) << c.what;
    // The step has used up the request, so it cannot carry over into the next case.
    EXPECT_FALSE(cmd().selected_object_refresh_pending()) << c.what;
    platform::advance_manual_time(600);
  }
}

// ---- the game layer's executors ---------------------------------------------------------------------

TEST_F(Executors, TributeWithAFeeTakesNoMoreThanTheGiverHolds) {
  // With the fee on top, a tribute of 100 at 0.25 costs 125, more than the 110 held. The giver
  // therefore pays all 110, and the receiver gets the rest after the fee: 110 * 0.75 = 82.5.
  player(1).attributes[0] = 110;
  player(2).attributes[0] = 0;
  ASSERT_TRUE(cmd().send_tribute(1, 2, 0, 100, 0.25f));
  step();
  EXPECT_FLOAT_EQ(player(2).attributes[0], 82.5f);
  EXPECT_FLOAT_EQ(player(1).attributes[0], 0.0f);
  // Attribute 175 counts what left the giver, fee included; the two checked below count what
  // arrived.
  EXPECT_FLOAT_EQ(player(1).attributes[175], 110.0f);
  EXPECT_FLOAT_EQ(player(1).attributes[103], 82.5f) << "101 + receiver";
  EXPECT_FLOAT_EQ(player(2).attributes[156], 82.5f) << "155 + giver";
  // A negative amount moves nothing; the notice carries 0.
  player(1).attributes[0] = 50;
  // The sender lets the negative amount through, so it is the executor that has to turn it into
  // nothing. Otherwise the giver would gain stock.
  ASSERT_TRUE(cmd().send_tribute(1, 2, 0, -10, 0.25f));
  step();
  EXPECT_FLOAT_EQ(player(1).attributes[0], 50.0f);
  // An assertion that ends the test, because back() on an empty list is undefined.
  ASSERT_FALSE(game->events.empty());
  EXPECT_EQ(game->events.back().event, 7);
  EXPECT_EQ(game->events.back().c, 0);
}

TEST_F(Executors, DiplomacyStanceTwoChangesNothing) {
  const auto setting = player(1).diplomacy_setting;
  ASSERT_TRUE(cmd().send_diplomacy(1, 2, 2));
  step();
  EXPECT_EQ(player(1).diplomacy_setting, setting);
  EXPECT_TRUE(ops("world.update_teams").empty());
  // A stance beyond any whole number (a damaged or hostile record) is no stance either.
  Command_Record_Writer w(16, VORSK_CMD_PLAYER_SETTING);
  // Player 1 at offset 2, the other player at 4, the stance as a float at 8. In C++, converting a
  // float this far outside the integer range is undefined, so the executor has to test the range
  // before it converts.
  w.i16(2, 1), w.i16(4, 2), w.f32(8, -4e34f);
  queue(w.bytes());
  step();
  EXPECT_EQ(player(1).diplomacy_setting, setting);
  ASSERT_TRUE(cmd().send_diplomacy(1, 2, 0));
  step();
  // The sent stance 0 is stored as 4 under the other player's number, and the teams are updated
  // once for it.
  EXPECT_EQ(player(1).diplomacy_setting[2], 4);
  EXPECT_EQ(ops("world.update_teams").size(), 1u);
}

TEST_F(Executors, ALineBuildsItsCornerOnceAndSharesItsBuildings) {
  Line_Master* m = line_master();
  // Stock for the line at 20 a building; the seven buildings leave 860.
  player(1).attributes[2] = 1000;
  std::vector<KVO_Static_Object*> builders;
  for (int i = 0; i < 5; ++i) builders.push_back(unit(1, 2, float(2 + i)));
  // The line runs in two legs: five tiles from (10, 10) to (14, 10), then three from (14, 10) to
  // (14, 12). The corner (14, 10) belongs to both, so eight placements are tested and seven
  // buildings made.
  ASSERT_TRUE(cmd().send_build_line(builders.data(), 1, 50, 10, 10, 14, 12));
  step();
  EXPECT_EQ(m->made.size(), 7u);
  // The second test of the corner finds the building of the first leg and is answered with
  // PLACE_BLOCKED, which keeps it from being built and paid for twice.
  EXPECT_EQ((m->tests[{14, 10}]), 2) << "tested twice";
  EXPECT_EQ(std::count_if(m->made.begin(), m->made.end(), [](auto* o) { return int(o->x) == 14 && int(o->y) == 10; }), 1);
  EXPECT_FLOAT_EQ(player(1).attributes[2], 1000 - 7 * 20);

  // Five builders for three buildings: 0, 1, 2, 0, 1. Two builders for six: first and last.
  ASSERT_TRUE(cmd().send_build_line(builders.data(), 5, 50, 20, 20, 22, 20));
  step();
  std::vector<int> index;
  // Here a is the index, within the line, of the building a builder is sent to. Builder i takes i
  // modulo 3 when there are three buildings, so the fourth starts again at 0.
  for (const Command_Request* r : ops("object.act_on_target")) index.push_back(r->a);
  EXPECT_EQ(index, (std::vector<int>{0, 1, 2, 0, 1}));
  // Six buildings from x = 20 to 25. With fewer builders than buildings they are spread from end
  // to end, not placed side by side on 0 and 1.
  ASSERT_TRUE(cmd().send_build_line(builders.data(), 2, 50, 20, 25, 25, 25));
  step();
  index.clear();
  for (const Command_Request* r : ops("object.act_on_target")) index.push_back(r->a);
  EXPECT_EQ(index, (std::vector<int>{0, 5}));
}

TEST_F(Executors, UngarrisonModeFiveKeepsTheNamedUnit) {
  KVO_Static_Object* house = make(1, 109, 20, 20);
  std::vector<KVO_Static_Object*> inside = {unit(1, 20, 21), unit(1, 20, 22), unit(1, 20, 23)};
  for (KVO_Static_Object* u : inside) ASSERT_TRUE(u->enter_object(house, 1));
  // The value's sense depends on the mode: for 5 it is the unit that stays inside, for 3 the one
  // that comes out, and 0 empties the house. A mode without a meaning, such as 7, lets nobody out.
  const struct {
    uint8_t mode;
    int32_t value;
    size_t out;
  } cases[] = {{5, inside[1]->id, 2}, {0, -1, 3}, {3, inside[2]->id, 1}, {2, 4, 0}, {1, 1, 3}, {7, 0, 0}};
  for (const auto& c : cases) {
    // Units put outside by the case before go back in.
    for (KVO_Static_Object* u : inside) {
      // The cases share one house and three units, and the expected numbers hold only with all
      // three inside. After mode 5, for example, two stand outside while the next case expects
      // three to leave.
      if (u->container != house) {
        ASSERT_TRUE(u->enter_object(house, 1));
      }
    }
    ASSERT_TRUE(cmd().send_ungarrison(&house, 1, -1, -1, c.mode, c.value));
    step();
    const auto out = ops("building.place_object_outside");
    EXPECT_EQ(out.size(), c.out) << "mode " << int(c.mode);
    if (c.mode == 5) {
      // The count of two alone would also fit if the wrong unit had stayed, so the kept unit is
      // looked for by id.
      for (const Command_Request* r : out) EXPECT_NE(r->target, inside[1]->id);
    }
  }
}

TEST_F(Executors, ATrainForADeadBuildingOnlyReleasesTheReservation) {
  KVO_Static_Object* house = make(1, 109, 20, 20);
  auto& m83 = static_cast<VORSK_Master_Combat_Object&>(*player(1).get_master(83));
  // One unit costs 50 of resource 0, the amount that should appear in reserved[0].
  player_test::cost(m83, 0, 0, 50);
  // The house has master 109, so the unit's maker must be 109 for the house to train it.
  m83.maker = 109;
  player(1).attributes[0] = 500;
  ASSERT_TRUE(cmd().send_train(1, house->id, 83, -1));
  // The cost is reserved at the moment of sending, before any step, so stock cannot be promised
  // twice while the record waits.
  EXPECT_FLOAT_EQ(player(1).reserved[0], 50.0f) << "reserved after the submit";
  // The building dies between sending and running. The executor must still release the 50, or it
  // would stay reserved for a unit that is never made.
  house->state = KVO_Static_Object::STATE_DYING;
  step();
  EXPECT_FLOAT_EQ(player(1).reserved[0], 0.0f);
  EXPECT_TRUE(ops("building.add_to_production_queue").empty());
  // The same order with the building alive reaches the queue, which shows that its state alone
  // made the difference.
  house->state = KVO_Static_Object::STATE_ALIVE;
  ASSERT_TRUE(cmd().send_train(1, house->id, 83, -1));
  step();
  EXPECT_EQ(ops("building.add_to_production_queue").size(), 1u);
}

TEST_F(Executors, SetttingsTradeAndObjectValues) {
  KVO_Static_Object* u = unit(1, 5, 5);
  ASSERT_TRUE(cmd().send_set_object_value(&u, 1, 3));
  ASSERT_TRUE(cmd().send_player_flag(1, 0));
  ASSERT_TRUE(cmd().send_game_speed(2.0f));
  ASSERT_TRUE(cmd().send_player_value(1, 42));
  step();
  EXPECT_EQ(u->resource_type, 3);
  EXPECT_EQ(player(1).player_flag, 0);
  EXPECT_FLOAT_EQ(world->game_speed, 2.0f);
  EXPECT_EQ(player(1).player_values[0], 42);
  // Code 113 and the codes without an effect change nothing: nobody may send them.
  const int refused = cmd().refused;
  // Seven records of four bytes, one for each code. Not one is executed, so step() returns 0 and
  // the refusal count rises by seven.
  for (uint8_t code : {8, 9, 13, 14, 15, 113, 200}) queue({code, 1, 2, 3});
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(cmd().refused - refused, 7);
  EXPECT_TRUE(cmd().requests.empty());
}

TEST_F(Executors, ThePlayersOwnSendersReachTheExecutors) {
  std::vector<KVO_Static_Object*> us = {unit(1, 5, 5), unit(1, 6, 5)};
  KVO_Static_Object* house = make(1, 109, 20, 20);
  house->add_construction_progress(1);   // a finished house
  // send_move_command() takes no unit list and works on the player's selection, so the units must
  // be selected first.
  for (KVO_Static_Object* u : us) player(1).select_object(u, 0);
  ASSERT_TRUE(player(1).send_move_command(nullptr, 20, 21));
  player(1).attributes[1] = 80;
  // No fee here: 50 of resource 1 leaves the stock of 80 at 30 and arrives whole.
  ASSERT_TRUE(player(1).send_tribute_command(2, 1, 50));
  auto& m83 = static_cast<VORSK_Master_Combat_Object&>(*player(1).get_master(83));
  m83.maker = 109;
  ASSERT_TRUE(player(1).send_train(house, 83, 2));
  step();
  EXPECT_EQ(ops("object.move_to").size(), 2u);
  EXPECT_FLOAT_EQ(player(2).attributes[1], 50.0f);
  EXPECT_FLOAT_EQ(player(1).attributes[1], 30.0f);
  // The count 2 given to send_train() arrives as two requests to the production queue.
  EXPECT_EQ(ops("building.add_to_production_queue").size(), 2u);
}

// Each remaining code once: the record as the table lays it out, and what its executor does.
TEST_F(Executors, EveryOtherCodeReachesItsExecutor) {
  player(1).get_master(109)->unit_class = 51;   // the house stands in for a transformable object
  KVO_Static_Object* u = unit(1, 5, 5);
  KVO_Static_Object* v = unit(1, 6, 5);
  KVO_Static_Object* house = make(1, 109, 20, 20);
  house->add_construction_progress(1);   // a finished house
  const int32_t ui = u->id, hi = house->id;
  KVO_Player& gaia = *world->players[0];
  // Gives player 0 a master 285 by copying its master 70. The id is then set to the slot number so
  // that the two agree.
  gaia.masters[285].reset(gaia.get_master(70)->clone());
  gaia.masters[285]->id = 285;
  // Writes the two unit ids next to each other, four bytes each. The record must reach at + 8: the
  // 44-byte group order has them at 36.
  auto ids = [&](Command_Record_Writer& w, size_t at) { w.i32(at, ui), w.i32(at + 4, v->id); };
  struct Row {
    const char* what;
    // A function, not ready bytes, because some rows first change the world, such as making the
    // formation their record names. It runs only when the row's turn comes.
    std::function<std::vector<uint8_t>()> record;
    // Looked at after the step. Rows that just return true check only that the record is executed.
    std::function<bool()> done;
  };
  // The order of rows matters: row 25 leaves both units in a formation, which row 110 needs to see
  // no task given, and row 112 then deletes it so that both get task 104. Some values change on
  // the way: 180 degrees become 3.14159 radians, x = 9.7 becomes 9, an x of -1 becomes the unit's
  // own, and a queue change of -2 becomes a removal of 2.
  const Row rows[] = {
      {"17 group AI order", [&] { Command_Record_Writer w(44, KVO_CMD_GROUP_AI_ORDER); w.u8(1, 1), w.u8(2, 1), w.u8(3, 2), w.i16(4, 730), w.f32(16, -1.0f), ids(w, 36); return w.bytes(); },
       [&] { return ops("unit_ai.order").size() == 2 && ops("unit_ai.order")[0]->x == u->x; }},
      {"22 order 730", [&] { Command_Record_Writer w(16, KVO_CMD_ORDER_730); w.u8(1, 1), w.i32(12, ui); return w.bytes(); }, [&] { return true; }},
      {"24 delete formation", [&] { KVO_Formation* f = formation_of({u, v}); Command_Record_Writer w(8, KVO_CMD_DELETE_FORMATION); w.u8(1, 1), w.i32(4, f->id); return w.bytes(); },
       [&] { return world->get_formation(u->formation_id) == nullptr; }},
      {"25 wheel", [&] { KVO_Formation* f = formation_of({u, v}); Command_Record_Writer w(12, KVO_CMD_WHEEL); w.u8(1, 1), w.i32(4, f->id), w.i32(8, 180); return w.bytes(); },
       [&] { return ops("formation.wheel").size() == 1 && std::fabs(ops("formation.wheel")[0]->x - 3.14159f) < 1e-4f; }},
      {"12 unit waypoints", [&] { Command_Record_Writer w(24, KVO_CMD_UNIT_WAYPOINTS); w.u8(1, 1), w.i32(4, ui), w.u8(8, 1), w.u8(9, 7); return w.bytes(); }, [&] { return true; }},
      {"32 marker", [&] { Command_Record_Writer w(2, KVO_CMD_RECORDING_MARKER); w.u8(1, 1); return w.bytes(); }, [&] { return cmd().marker_pending == 1; }},
      {"104 explore", [&] { Command_Record_Writer w(20, VORSK_CMD_MOVE_OBJECTS); w.u8(1, 2), w.u8(2, 1), w.f32(4, 9.7f), w.f32(8, 3.2f), ids(w, 12); return w.bytes(); },
       [&] { return ops("object.command_explore").size() == 2 && ops("object.command_explore")[0]->x == 9.0f; }},
      {"116 task 135", [&] { Command_Record_Writer w(20, VORSK_CMD_UNIT_ORDER_C); w.u8(1, 2), w.i32(4, hi), w.u8(8, 2), ids(w, 12); return w.bytes(); },
       [&] { return ops("object.command_task").size() == 2; }},
      {"118 offer", [&] { std::vector<uint8_t> r = {VORSK_CMD_PLAYER_OFFER, 1, 2, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0, 'h', 'i', 0}; return r; },
       [&] { return player(1).offers[2].text == "hi"; }},
      {"124 route, for a unit without an expedition task", [&] { Command_Record_Writer w(12, VORSK_CMD_STOP_ACTION); w.i32(4, ui), w.i32(8, 5); return w.bytes(); },
       [&] { return u->get_action_type() != 131; }},
      {"125 action 134", [&] { Command_Record_Writer w(20, VORSK_CMD_ACTION_134); w.u8(1, 2), w.u8(2, 1), w.i32(4, 3), ids(w, 12); return w.bytes(); },
       [&] { return ops("object.start_action_134").size() == 2; }},
      {"107 area attack (no class)", [&] { Command_Record_Writer w(16, VORSK_CMD_SET_OBJECT_POINT); w.u8(1, 1), w.i32(12, ui); return w.bytes(); },
       [&] { return ops("object.command_attack_position").empty(); }},
      {"110 task 106, all in a formation", [&] { Command_Record_Writer w(16, VORSK_CMD_UNIT_ORDER_A); w.u8(1, 2), w.i32(4, hi), ids(w, 8); return w.bytes(); },
       [&] { return ops("object.command_task").empty(); }},
      {"112 task 104, out of formations", [&] { world->delete_formation(u->formation_id); Command_Record_Writer w(16, VORSK_CMD_UNIT_ORDER_B); w.u8(1, 2), w.i32(4, hi), ids(w, 8); return w.bytes(); },
       [&] { return ops("object.command_task").size() == 2 && ops("object.command_task")[0]->a == 104; }},
      {"117 kind 3", [&] { Command_Record_Writer w(32, VORSK_CMD_GROUP_ORDER); w.u8(1, 2), w.i32(4, -1), w.u8(8, 3), ids(w, 24); return w.bytes(); },
       [&] { return ops("object.action_123").size() == 2; }},
      {"117 kind 6, no resource", [&] { Command_Record_Writer w(32, VORSK_CMD_GROUP_ORDER); w.u8(1, 2), w.i32(4, -1), w.u8(8, 6), ids(w, 24); return w.bytes(); },
       [&] { return ops("object.return_resources").empty(); }},
      {"119 change queue", [&] { Command_Record_Writer w(12, VORSK_CMD_CHANGE_QUEUE); w.i32(4, hi), w.i16(8, 83), w.i16(10, -2); return w.bytes(); },
       [&] { return ops("building.remove_from_production_queue").size() == 1 && ops("building.remove_from_production_queue")[0]->b == 2; }},
      {"120 producer keeps no target", [&] { Command_Record_Writer w(24, VORSK_CMD_SET_PRODUCER_VALUE); w.u8(1, 1), w.i32(4, -1), w.i16(8, -1), w.f32(12, -1.0f), w.f32(16, -1.0f), w.i32(20, hi); return w.bytes(); },
       [&] { return ops("producer.set_target").size() == 1 && ops("producer.set_target")[0]->b == 0; }},
      {"121 player marker", [&] { player(1).marker_a.object_id = v->id; Command_Record_Writer w(8, VORSK_CMD_MOVE_PLAYER_MARKER); w.i32(4, ui); return w.bytes(); },
       [&] { return player(1).marker_a.x == u->x && v->x == u->x; }},
      {"126 transform", [&] { Command_Record_Writer w(8, VORSK_CMD_TRANSFORM_OBJECT); w.i32(4, hi); return w.bytes(); },
       [&] { return ops("object.change_master_unconverted").size() == 1; }},
      {"114 toggle", [&] { Command_Record_Writer w(8, VORSK_CMD_TOGGLE_OBJECT); w.i32(4, hi); return w.bytes(); },
       [&] { return house->garrison_flag == 1; }},
  };
  for (const Row& r : rows) {
    queue(r.record());
    // Exactly one record must have been executed; a refused one would give 0.
    EXPECT_EQ(step(), 1) << r.what;
    EXPECT_TRUE(r.done()) << r.what;
  }
}

// ---- records a slot may not issue ---------------------------------------------------------------------

TEST_F(Executors, HostileRecordsChangeNothingAndTheirHonestFormsWork) {
  KVO_Static_Object* mine = unit(1, 5, 5);
  KVO_Static_Object* theirs = unit(2, 8, 8);
  handler->slot_players[1] = 1;
  handler->slot_players[2] = 2;
  handler->multiplayer = true;   // a session, before its turns: commands in storage order
  handler->host_player = 2;      // slot 1 is not the host
  player(2).computer_player = 1;
  // Both stocks start at 0, so the 100 checked further down can come from a single record only.
  player(1).attributes[0] = 0;
  player(2).attributes[0] = 0;
  game->set_cheats_enabled(0);

  const int refused = cmd().refused;
  // One record: how it is sent, the slot it is sent from, and whether the step should run it.
  struct Row {
    std::function<bool()> send;
    int slot;
    bool runs;
  };
  const Row rows[] = {
      {[&] { return cmd().send_move(&theirs, 1, nullptr, 20, 20); }, 1, false},   // another player's units
      {[&] { return cmd().send_stop(&theirs, 1); }, 1, false},
      {[&] { return cmd().send_delete(theirs); }, 1, false},                       // owner 2 from slot 1
      {[&] { return cmd().send_add_resource(2, 0, 100); }, 1, false},              // resources for a computer player
      {[&] { return cmd().send_resign(2, 2, 0); }, 1, false},                      // another slot's resignation
      {[&] { return cmd().send_move(&mine, 1, nullptr, 20, 20); }, 1, true},
      {[&] { return cmd().send_add_resource(2, 0, 100); }, 2, true},               // the host for the computer
  };
  for (const Row& r : rows) {
    // The sending slot is taken from here, so it must be set before the send.
    handler->local_player = r.slot;
    platform::advance_manual_time(1000);
    // The senders accept even the hostile rows. The refusal comes in the step, where the record is
    // checked against its slot.
    ASSERT_TRUE(r.send());
    const int before = cmd().refused;
    step();
    // A row that should run must leave the refusal count as it was; the others must raise it.
    EXPECT_EQ(cmd().refused == before, r.runs) << int(&r - rows);
  }
  EXPECT_EQ(cmd().refused - refused, 5);
  // The same check before a received record is queued: the host may order a computer
  // player's units, another slot may not; a damaged record never passes.
  ASSERT_TRUE(cmd().send_stop(&theirs, 1));
  const std::vector<uint8_t> stop = last();
  // The same bytes are asked about three times for slot 1: as the host, as another slot, and as
  // the host with the last byte cut off.
  EXPECT_TRUE(cmd().record_allowed(stop.data(), int(stop.size()), 1, true));
  EXPECT_FALSE(cmd().record_allowed(stop.data(), int(stop.size()), 1, false));
  EXPECT_FALSE(cmd().record_allowed(stop.data(), int(stop.size()) - 1, 1, true));
  // Takes the stop that was sent to obtain those bytes, so it is not still waiting in the checks
  // below.
  step();
  EXPECT_FLOAT_EQ(player(2).attributes[0], 100.0f) << "only the host's record";
  EXPECT_EQ(theirs->state, KVO_Static_Object::STATE_ALIVE);

  // A delete whose owner field is forged to the sender's number leaves the object alone.
  handler->local_player = 1;
  // Slot 1 names player 1 as the owner at offset 8, but the object belongs to player 2. The owner
  // has to come from the object itself, not from the record.
  Command_Record_Writer w(12, VORSK_CMD_DELETE);
  w.i32(4, theirs->id);
  w.i32(8, 1);
  queue(w.bytes(), 1);
  step();
  EXPECT_EQ(theirs->state, KVO_Static_Object::STATE_ALIVE);

  // An ally that has lost the game: its allies may clear up its objects.
  player(1).set_diplomacy(2, STANCE_ALLY);
  ASSERT_TRUE(player(1).is_ally(2));
  // Being an ally is not enough by itself: the owner must also have lost. Slot 1, set above, sends
  // this delete.
  player(2).game_status = STATUS_LOST;
  ASSERT_TRUE(cmd().send_delete(theirs));
  const int before = cmd().refused;
  step();
  EXPECT_EQ(cmd().refused, before);
  EXPECT_NE(theirs->state, KVO_Static_Object::STATE_ALIVE);
}

TEST_F(Executors, SaveNamesAreUsedOnlyAsPlainBaseNames) {
  // Parent folders, both kinds of separator, a drive prefix and a control character: none of these
  // names may reach a path.
  for (const char* bad : {"../up", "a/b", "a\\b", "C:x", "..", "", "x\x01y"}) {
    // Cleared for each name, so a path left by an earlier save cannot be taken for this one's
    // result.
    cmd().last_save_path.clear();
    // The sender does not judge the name, so the executor is the place where it is turned down.
    ASSERT_TRUE(cmd().send_save_game(0, bad, 1));
    step();
    EXPECT_TRUE(cmd().last_save_path.empty()) << bad;
  }
  // The multiplayer folder of this test's own.
  const std::string folder = (box.dir.path() / "multi").string() + "/";
  ASSERT_TRUE(platform::create_directory(folder));
  // The folder text keeps its trailing slash because file names are appended to it directly. The
  // copy is bounded by the array's size and always ends in a zero.
  std::snprintf(info.folders[program_info::SAVEGAME_MULTI_FOLDER], program_info::PATH_SIZE, "%s", folder.c_str());
  handler->attach_saved_games(folder);
  ASSERT_TRUE(cmd().send_save_game(0, "Good game", 4));
  step();
  // The executor adds the extension to the name sent.
  EXPECT_EQ(cmd().last_save_path, "Good game.msx");
  EXPECT_EQ(handler->save_number, 4);
  // A multiplayer save of the multiplayer folder: the machine's header, then the world.
  MP_Save_Header header;
  ASSERT_EQ(handler->saved_game_list()->read_header(header, "Good game.msx"), 1);
  EXPECT_EQ(header.valid, 1);
  EXPECT_EQ(header.named, 1);
  // The header carries the number 4 given with the save request.
  EXPECT_EQ(header.save_checksum, 4);
  EXPECT_EQ(header.file_name, "Good game.msx");
  const auto file = platform::file_info(folder + "Good game.msx");
  ASSERT_TRUE(file.has_value());
  EXPECT_GT(file->size, uint64_t(MP_Save_Header::SIZE)) << "the world follows the header";
  // Once the save is done, no ".part" file may be left beside it.
  EXPECT_FALSE(platform::file_exists(folder + "Good game.msx.part"));
}

TEST_F(Executors, DamagedRecordsAreNeverExecuted) {
  KVO_Static_Object* u = unit(1, 5, 5);
  std::vector<std::vector<uint8_t>> bad;
  {
    // The length is right for 41 ids (20 + 4 * 41 = 184 bytes), so the count is what makes this
    // record bad, not a mismatch of count and length.
    Command_Record_Writer w(20 + 4 * 41, KVO_CMD_MOVE);   // 41 units
    w.u8(1, 1), w.u8(8, 41);
    bad.push_back(w.bytes());
  }
  {
    Command_Record_Writer w(6, KVO_CMD_STOP);   // count 1 in a record of the wrong length
    w.u8(1, 1), w.i32(2, u->id);
    bad.push_back(w.bytes());
    // Six bytes would fit one unit id at offset 2; the extra byte makes seven.
    bad.back().push_back(0);
  }
  {
    Command_Record_Writer w(2, KVO_CMD_STOP);   // the marker is only for codes 0, 3 and 16
    w.u8(1, 255);
    bad.push_back(w.bytes());
  }
  {
    // The unit ids begin at 84, after four bytes and ten points of two floats each (4 + 10 * 8).
    // An eleventh point would run into the ids.
    Command_Record_Writer w(84 + 4, KVO_CMD_PATROL);   // eleven patrol points
    w.u8(1, 1), w.u8(2, 11), w.i32(84, u->id);
    bad.push_back(w.bytes());
  }
  {
    Command_Record_Writer w(24, KVO_CMD_UNIT_WAYPOINTS);   // six waypoints
    // The same 24-byte record with a count of 1 is executed in the table test above, so only the
    // count of six makes it bad.
    w.u8(1, 1), w.i32(4, u->id), w.u8(8, 6);
    bad.push_back(w.bytes());
  }
  bad.push_back({VORSK_CMD_PLAYER_OFFER, 1, 2, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 'n', 'o'});   // text without its end
  bad.push_back({VORSK_CMD_TRIBUTE, 1, 2, 0});
  for (const auto& r : bad) {
    // Each record is tried twice: directly by the validity check, then through the queue, where it
    // must be refused and not executed.
    EXPECT_FALSE(command_record_valid(r)) << int(r[0]);
    queue(r);
  }
  const int before = cmd().refused;
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(cmd().refused - before, int(bad.size()));
}

// ---- determinism -----------------------------------------------------------------------------------------

// A world checksum: every object's place and state, the players' stocks, the orders asked.
uint64_t checksum(KVO_Game_World& w, const VORSK_Command& c) {
  // Each value is xored in and then multiplied, so the sum depends on the order of values as well
  // as on the values. Floats enter by their bits, which lets even the smallest rounding difference
  // show.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const KVO_Static_Object* o : w.objects)
    if (o) mix(uint64_t(o->id) ^ uint64_t(std::bit_cast<uint32_t>(o->x)) << 8 ^ uint64_t(std::bit_cast<uint32_t>(o->y)) << 24 ^
               uint64_t(o->state) << 56 ^ uint64_t(uint32_t(o->formation_id)) ^ uint64_t(o->resource_type & 0xff));
  for (const auto& p : w.players)
    if (p) {
      // Only the first four attributes are mixed in, but the whole of the reserved stock.
      for (int r = 0; r < 4; ++r) mix(std::bit_cast<uint32_t>(p->attributes[size_t(r)]));
      for (float r : p->reserved) mix(std::bit_cast<uint32_t>(r));
    }
  // The requests are included so that two runs that reach the same world through different orders
  // still get different sums.
  for (const Command_Request& r : c.requests) {
    for (char ch : r.op) mix(uint8_t(ch));
    // The object id fills the upper half and the target the lower. The casts to 32 bits keep a
    // target of -1 from spreading its sign over the object's half.
    mix(uint64_t(uint32_t(r.object)) << 32 | uint32_t(r.target));
    mix(std::bit_cast<uint32_t>(r.x));
  }
  return h;
}

// Plays 2000 sends drawn from the seed, with a step after every tenth, and returns the 200
// checksums taken after those steps. It expects a freshly set up world, since anything left from
// another run would enter the sums.
std::vector<uint64_t> run_script(Executors& t, uint32_t seed) {
  for (int p = 1; p <= 2; ++p) t.player(p).attributes.assign(t.player(p).attributes.size(), 500.0f);
  std::vector<KVO_Static_Object*> us;
  // Owners alternate, beginning with player 1, so us[0] is player 1's and us[1] player 2's. The
  // empty selection below relies on this.
  for (int i = 0; i < 12; ++i) us.push_back(t.unit(1 + i % 2, float(3 + i), float(4 + (i * 7) % 20)));
  KVO_Static_Object* house = t.make(1, 109, 30, 30);
  uint32_t s = seed;
  // The shift binds before the mask, so each draw is 15 bits of the state, from 0 to 32767.
  // Unsigned overflow wraps by definition. An added, removed or moved call changes every later
  // choice.
  auto next = [&] { return (s = s * 1103515245u + 12345u) >> 16 & 0x7fff; };
  std::vector<uint64_t> sums;
  VORSK_Command& c = t.cmd();
  t.handler->multiplayer = true;   // two machines' slots, slot 1 the host
  t.handler->host_player = 1;
  for (int i = 0; i < 2000; ++i) {
    const int p = 1 + int(next() % 2);
    // One handler plays both machines: the local slot changes with the drawn player, and slot p
    // stands for player p.
    t.handler->local_player = p;
    t.handler->slot_players[size_t(p)] = p;
    std::vector<KVO_Static_Object*> sel;
    for (KVO_Static_Object* u : us)
      if (u->owner->player_number == p && next() % 2) sel.push_back(u);
    // The senders below read sel[0], so the selection must not be empty.
    if (sel.empty()) sel.push_back(us[size_t(p - 1)]);
    const int16_t n = int16_t(sel.size());
    const float x = float(next() % 40), y = float(next() % 40);
    switch (next() % 12) {
      case 0: c.send_move(sel.data(), n, nullptr, x, y); break;
      case 1: c.send_order(sel.data(), n, us[next() % us.size()], x, y); break;
      case 2: c.send_stop(sel.data(), n); break;
      case 3: c.send_stance(sel.data(), n, int32_t(next() % 4)); break;
      case 4: c.send_tribute(p, 3 - p, int32_t(next() % 4), float(next() % 50), 0.25f); break;
      case 5: c.send_set_object_value(sel.data(), n, int32_t(next() % 4)); break;
      // The house is player 1's, yet either slot can draw this case, so the script also holds
      // orders for another player's building.
      case 6: c.send_train(1, house->id, 83, -1); break;
      case 7: c.send_waypoint(sel.data(), n, uint8_t(x), uint8_t(y)); break;
      case 8: c.send_formation(sel.data(), n, p, int32_t(next() % 4)); break;
      case 9: c.send_sell(p, int32_t(next() % 3), 1, house->id); break;
      case 10: c.queue_unit_ai_order(p, p, sel[0]->id, 701, us[0]->id, 1, x, y, 0, 1, 1, 0, 100); break;
      // Draws run from 0 to 11, so this is case 11 alone.
      default: c.send_ungarrison(&house, 1, x, y, uint8_t(next() % 7), sel[0]->id); break;
    }
    // True for i = 9, 19 and so on to 1999, which gives 200 sums. The flush comes before the step
    // so that gathered unit-AI orders run in it.
    if (i % 10 == 9) {
      c.flush_unit_ai_orders();
      t.step();
      sums.push_back(checksum(*t.world, c));
    }
    // The clock moves by a drawn 0 to 699, not by real time, so the speed of the machine cannot
    // change the outcome.
    platform::advance_manual_time(next() % 700);
  }
  return sums;
}

TEST_F(Executors, ASeededScriptGivesEqualChecksumsRunToRun) {
  const std::vector<uint64_t> a = run_script(*this, 7);
  // Rebuilds the world by hand so the second run starts from the same state as the first. Each
  // TearDown is paired with a SetUp, because the framework tears down once more at the end.
  TearDown();
  SetUp();
  const std::vector<uint64_t> b = run_script(*this, 7);
  ASSERT_EQ(a.size(), 200u);
  // Compared one by one so that a failure names the first step at which the runs part.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "step " << i;
  TearDown();
  SetUp();
  // Guards the comparison above: a checksum that ignored the play would be equal from run to run,
  // but would also be equal here.
  EXPECT_NE(run_script(*this, 8), a) << "another seed plays another game";
}

}  // namespace
