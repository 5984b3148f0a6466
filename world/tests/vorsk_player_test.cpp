// The game-layer player and Gaia: alerts, attribute hooks, the defeat check, making objects,
// start placement; costs, market, tribute and rebuilds; orders, garrisons, diplomacy, offers
// and reveal-enemies; status lines, history and the cursor choice.
#include <gtest/gtest.h>

#include "ai/vorsk_main_decision_ai.h"
#include "world/tests/player_test_world.h"

namespace {

using player_test::cost;
using player_test::World;

// An object with a unit AI that remembers the work it was sent to.
struct Unit : KVO_Static_Object {
  // Makes the object count as one that can be given work. do_task only notes the target, so a unit
  // that was sent stays where it stands, and sent_to is null until an order arrives.
  bool has_unit_ai() const override { return true; }
  void do_task(KVO_Static_Object* target, float, float, int) override { sent_to = target; }
  KVO_Static_Object* sent_to = nullptr;
};

// Two players besides Gaia, who sits at index 0 of the world's players, in a running world.
// Calling make_players again inside a test starts over with new players.
struct Game_Player : World {
  void SetUp() override {
    World::SetUp();
    make_players(2);
    world->world_state = KVO_Game_World::STATE_RUNNING;
  }
  // Builds a unit by hand and registers it last, once prototype, owner, position and id are set.
  // The prototype is the owner's own, so changing player(1).get_master(id) later also changes
  // units already made for that player.
  Unit* unit(int owner, int16_t id, float x, float y) {
    auto* o = new Unit();
    o->master = player(owner).get_master(id);
    o->owner = &player(owner);
    o->x = x, o->y = y;
    o->hit_points = 1;  // alive: the real step takes a unit without hit points through dying
    o->id = world->next_object_id();
    o->type_code = o->master->type_code;
    player(owner).add_object(o, 0, 0);
    return o;
  }
  // Runs n steps of one second for player 1 alone; player 2 is not updated.
  void seconds(int n) {
    world->step_seconds = 1.0f;
    for (int i = 0; i < n; ++i) player(1).update();
  }
};

// ---- the per-second step, alerts and hooks --------------------------------------------------

TEST_F(Game_Player, AnAlertNearAnotherIsNotRepeatedUntilFifteenQuietSeconds) {
  world->local_player = 1;
  auto* house = unit(1, 109, 10, 10);
  auto* soldier = unit(2, 6, 12, 10);
  player(1).notify(house->id, 0, 513, soldier->id, 0, 0);
  ASSERT_EQ(player(1).alerts.size(), 1u);
  // The flags are bits: 2 marks this kind of alert and 4 that it is still to be announced. The
  // next step clears the 4, which leaves 2.
  EXPECT_EQ(player(1).alerts[0].flags, 2 + 4);
  seconds(1);
  EXPECT_EQ(player(1).alerts[0].flags, 2) << "announced";
  // (15, 15) is about 7.1 tiles from the first alert at (10, 10), so no second one is made. The
  // old alert changes to 1 + 4: civilian, and due to be announced again.
  auto* worker = unit(1, 83, 15, 15);
  player(1).notify(worker->id, 0, 513, soldier->id, 0, 0);
  ASSERT_EQ(player(1).alerts.size(), 1u) << "within 10 tiles";
  EXPECT_EQ(player(1).alerts[0].flags, 5) << "a civilian attack turns it into a civilian alert";
  // One second past the fifteen, so the alert is gone and the same attack below may raise a new
  // one.
  seconds(16);
  EXPECT_TRUE(player(1).alerts.empty());
  player(1).notify(house->id, 0, 513, soldier->id, 0, 0);
  EXPECT_EQ(player(1).alerts.size(), 1u);
}

TEST_F(Game_Player, FoodCrossingAHundredRaisesEventOnce) {
  // 99 + 2 = 101 crosses the hundred and raises event 128. Going on to 150 starts above it and
  // raises nothing. The third argument 1 marks income as gathered: attribute 166 holds just that
  // 5, not the earlier 2 and 49.
  player(1).attributes[0] = 99;
  player(1).add_attribute(0, 2);
  EXPECT_EQ(game->count(128), 1);
  player(1).add_attribute(0, 49);
  EXPECT_EQ(game->count(128), 1);
  player(1).add_attribute(0, 5, 1);
  EXPECT_EQ(player(1).attributes[166], 5.0f) << "gathered";
}

TEST_F(Game_Player, AttributeOneNinetySixOnceOnly) {
  // Setting 196 for one player writes it to the others as well. The second call changes nothing
  // and raises no second event 148.
  player(1).set_attribute(int16_t(196), 3.0f);
  EXPECT_EQ(player(1).attributes[196], 3.0f);
  EXPECT_EQ(player(2).attributes[196], 3.0f);
  player(1).set_attribute(int16_t(196), 7.0f);
  EXPECT_EQ(player(1).attributes[196], 3.0f);
  EXPECT_EQ(game->count(148), 1);
}

TEST_F(Game_Player, DefeatCheck) {
  make(1, 70);
  seconds(1);
  EXPECT_EQ(player(1).game_status, STATUS_LOST) << "a listed prototype keeps nobody alive";

  // New players, since player 1 has already lost. The game type set here stays for the next block
  // too, where prototype 434 is what keeps the player in.
  make_players(2);
  make(1, 109);
  game->set_game_type(1);
  seconds(1);
  EXPECT_EQ(player(1).game_status, STATUS_LOST) << "no commander";

  make_players(2);
  make(1, 109);
  make(1, 434);
  seconds(1);
  EXPECT_EQ(player(1).game_status, STATUS_PLAYING);

  // One update with a step of 5 moves Gaia's timer by the whole step.
  world->step_seconds = 5;
  world->players[0]->update();
  EXPECT_EQ(world->players[0]->game_status, STATUS_PLAYING) << "Gaia never loses";
  EXPECT_FLOAT_EQ(static_cast<VORSK_Gaia&>(*world->players[0]).timer, 5.0f);
}

TEST_F(Game_Player, ScenarioObjectsOfSomePrototypesAreRefused) {
  // Prototypes 665 and 664 differ only in the id here, so the null comes from the prototype and
  // not from the place or the state. The state passed in, 7 below, ends up on the object as given.
  EXPECT_NE(player(1).make_object_at(5, 5, 0, 665, 2, 0), nullptr);
  EXPECT_EQ(player(1).make_object_at(5, 5, 0, 664, 2, 0), nullptr);
  auto* dead = player(1).make_object_at(5, 5, 0, 83, 7, 0);
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(dead->state, 7);
}

TEST_F(Game_Player, StartPlacementGivesUpOnAUnitWithNoRoom) {
  player(1).objects->count = 0;   // the fixture owns its units
  // Placement result 6 for both prototypes leaves no spot acceptable. The search has to end
  // without them, and the home 109 must still be placed.
  for (int16_t id : {83, 293}) static_cast<player_test::Test_Unit_Master*>(player(1).get_master(id))->placement = 6;
  player(1).place_start_objects();
  EXPECT_EQ(player(1).object_counts[109], 1);
  EXPECT_EQ(player(1).object_counts[83] + player(1).object_counts[293], 0);
  // The view goes to the first listed object, here the home, with the position cut to a whole
  // tile.
  EXPECT_EQ(player(1).view_tile_x, int16_t(player(1).objects->listed()[0]->x));

  static_cast<player_test::Test_Unit_Master*>(player(2).get_master(83))->placement = 0;
  static_cast<player_test::Test_Unit_Master*>(player(2).get_master(293))->placement = 0;
  player(2).place_start_objects();
  // The sum is checked and not each count, because the three may be any mix of the two prototypes.
  EXPECT_EQ(player(2).object_counts[83] + player(2).object_counts[293], 3);
}

// ---- costs, market, tribute, rebuilds -------------------------------------------------------

TEST_F(Game_Player, CostsAndTheBreakdown) {
  auto& unit_master = static_cast<VORSK_Master_Combat_Object&>(*player(1).get_master(6));
  // The arguments are slot, resource and amount. 60 of resource 0 against 50 held fails, and
  // blocking names that resource.
  cost(unit_master, 0, 0, 60);
  cost(unit_master, 1, 3, 0);
  player(1).attributes[0] = 50;
  player(1).attributes[3] = 100;
  int32_t blocking;
  EXPECT_FALSE(player(1).can_afford(6, &blocking, 1, false, false, false));
  EXPECT_EQ(blocking, 0);
  // A building judged on its cheaper cost prototype.
  auto& house = static_cast<VORSK_Master_Building_Object&>(*player(1).get_master(109));
  cost(house, 0, 0, 60);
  // can_afford looks at the linked prototype 4, which costs 10 and fits in the 50 held. The
  // breakdown and the payment use the building's own 60, so the 10 missing appear as resource 3,
  // and paying leaves 50 - 60 = -10.
  house.linked_id = 4;
  cost(static_cast<VORSK_Master_Combat_Object&>(*player(1).get_master(4)), 0, 0, 10);
  EXPECT_TRUE(player(1).can_afford(109, &blocking, 1, false, false, false));
  std::array<int16_t, 3> types, amounts;
  player(1).get_cost_breakdown(109, nullptr, types, amounts, 1);
  EXPECT_EQ(types, (std::array<int16_t, 3>{0, 3, -1}));
  EXPECT_EQ(amounts, (std::array<int16_t, 3>{50, 10, 0})) << "the shortfall shown as Nova";
  EXPECT_TRUE(player(1).pay_cost(109, 1, false));
  EXPECT_EQ(player(1).attributes[0], -10.0f) << "pays its own costs";

  // A cost in resource 4 is judged by room. With attributes 11 and 32 both at 10 there is none
  // left, and blocking gives 32 and not 4. Type -1 empties the second slot.
  cost(unit_master, 0, 4, 1);
  cost(unit_master, 1, -1, 0);
  player(1).attributes[11] = 10;
  player(1).attributes[32] = 10;
  EXPECT_FALSE(player(1).can_afford(6, &blocking, 1, false, false, false));
  EXPECT_EQ(blocking, 32);
}

TEST_F(Game_Player, MarketSellsWhatIsHeldAndBuysAtTheLeast) {
  player(1).attributes[2] = 250;
  player(1).attributes[78] = 0;
  // Three batches are asked for and two are sold, and the call still reports success.
  EXPECT_TRUE(player(1).sell_resource(2, 3));
  EXPECT_EQ(player(1).attributes[2], 50.0f) << "two batches";
  EXPECT_EQ(player(1).attributes[3], 130.0f + 128.0f);
  EXPECT_FALSE(player(1).can_sell(2, false, false)) << "100 held at least, not the batch size";
  // Price and net are set so low that the minimum applies: 100 - 25 = 75. The price asked for
  // afterwards is the same 25 that was paid.
  world->market.price_0 = 0.1f;
  world->market.net_0 = 5;
  player(1).attributes[3] = 100;
  EXPECT_TRUE(player(1).buy_resource(0, 1));
  EXPECT_EQ(player(1).attributes[3], 75.0f) << "25 Nova at the least";
  EXPECT_EQ(player(1).get_market_price(0, 1), 25);
}

TEST_F(Game_Player, TributeIsLimitedToWhatIsHeld) {
  player(1).attributes[2] = 300;
  // 500 is asked and 300 is held, so 300 moves. The tallies take the amount moved: 53 and 103 for
  // the giver, 156 for the receiver.
  ASSERT_TRUE(player(1).give_tribute(2, 2, 500));
  EXPECT_EQ(player(2).attributes[2], 300.0f);
  EXPECT_EQ(player(1).attributes[2], 0.0f);
  EXPECT_EQ(player(1).attributes[53], 300.0f);
  EXPECT_EQ(player(1).attributes[103], 300.0f);
  EXPECT_EQ(player(2).attributes[156], 300.0f);
  EXPECT_EQ(game->count(7), 1);
  EXPECT_FALSE(player(1).give_tribute(5, 2, 1));
}

TEST_F(Game_Player, PrepaidRebuildsBuyWhatIsAffordable) {
  // Each rebuild costs 20, so 60 buys three of the five asked for. A refund of ten gives back only
  // the three held, 60 again, and leaves none to take.
  player(1).attributes[2] = 60;
  ASSERT_TRUE(player(1).buy_prepaid_rebuilds(5));
  EXPECT_EQ(player(1).prepaid_rebuilds, 3);
  EXPECT_EQ(player(1).attributes[2], 0.0f);
  EXPECT_TRUE(player(1).refund_prepaid_rebuilds(10));
  EXPECT_EQ(player(1).attributes[2], 60.0f);
  EXPECT_FALSE(player(1).take_prepaid_rebuild());
}

// ---- orders -----------------------------------------------------------------------------------

TEST_F(Game_Player, OrdersOnARebuildSiteWithoutTheMeansRaiseEvent126) {
  auto& site = static_cast<VORSK_Master_Combat_Object&>(*player(2).get_master(4));
  // Id 357 is what makes the object count as a rebuild site. The order is refused before a command
  // is made, so nothing is submitted and event 126 is the only trace.
  site.id = 357;
  auto* target = make(2, 4);
  target->master = &site;
  player(1).select_object(make(1, 83), 0);
  EXPECT_FALSE(player(1).send_order_selected(target, 1, 1));
  EXPECT_EQ(game->count(126), 1);
  EXPECT_TRUE(command->submitted.empty());
}

TEST_F(Game_Player, GarrisonAllFillsTheNearestRoomInGrowingPasses) {
  // The distances in the messages are squared: 2, 3 and 4 tiles give 4, 9 and 16. Nobody really
  // enters, as Unit only notes the order, so the room must be counted by the units sent.
  player(1).get_master(109)->garrison_capacity = 2;
  auto* house = unit(1, 109, 10, 10);
  Unit* w[3] = {unit(1, 83, 12, 10), unit(1, 83, 13, 10), unit(1, 83, 14, 10)};
  player(1).garrison_all(house->id);
  EXPECT_EQ(w[0]->sent_to, house) << "distance 4, first pass";
  EXPECT_EQ(w[1]->sent_to, house) << "distance 9, second pass";
  EXPECT_EQ(w[2]->sent_to, nullptr) << "no room left";
  EXPECT_EQ(house->garrison_flag, 1);
}

TEST_F(Game_Player, DiplomacySettingsAndOffers) {
  player(1).set_diplomacy_setting(2, 5);
  EXPECT_EQ(player(1).get_diplomacy(2), STANCE_ALLY);
  player(1).set_diplomacy_setting(2, 0);
  EXPECT_EQ(player(1).get_diplomacy(2), STANCE_ALLY) << "0 leaves the stance";
  // An offer has to carry the sequence number expected next, 0 at first; with 4 it is refused and
  // the state stays 0. Accepting one moves the number on to 1 and fills in the other player's
  // side, offers[1] of player 2.
  EXPECT_EQ(player(1).receive_offer(2, 4, 0, 3, 0, 0, 0, 0, "hello"), 0) << "wrong sequence";
  EXPECT_EQ(player(1).offers[2].state, 0);
  EXPECT_EQ(player(1).receive_offer(2, 0, 0, 3, 0, 0, 0, 0, "hello"), 1);
  EXPECT_EQ(player(1).offers[2].sequence, 1);
  EXPECT_EQ(player(2).offers[1].state, 2);
  EXPECT_EQ(player(2).offers[1].text, "hello");
  EXPECT_EQ(player(2).offers[1].pairs[0], 0);
  EXPECT_EQ(player(2).offers[1].pairs[1], 3);
}

TEST_F(Game_Player, RevealEnemiesNeedsTheFullPrice) {
  game->set_game_type(1);
  ASSERT_TRUE(player(1).send_reveal_enemies());
  // The command object reserves the price once the order is sent (the comm tests see it).
  EXPECT_EQ(command->submitted.back().sub_code, VORSK_SET_REVEAL_ENEMIES);
  // The price is 400. One short, nothing is taken and no event is raised; with exactly 400 the
  // stock goes to zero.
  player(1).attributes[3] = 399;
  player(1).reveal_enemies();
  EXPECT_EQ(player(1).attributes[3], 399.0f);
  EXPECT_EQ(game->count(145), 0);
  player(1).attributes[3] = 400;
  make(2, 434, 30, 30);
  player(1).reveal_enemies();
  EXPECT_EQ(player(1).attributes[3], 0.0f);
  EXPECT_EQ(game->count(145), 1);
}

// ---- computer players, status lines, history --------------------------------------------------

TEST_F(Game_Player, StatusLines) {
  EXPECT_STREQ(player(1).get_status_line(4), "Invalid currentUpdateComputerPlayer...");
  world->ai_token = 2;
  EXPECT_STREQ(player(1).get_status_line(4), "ConCP=255, CurCP=2.") << "no AI: the CP line, not goals";
  // More than a getter: the line above still found no AI for player 2, and this call gives it one,
  // with its rule set.
  player(2).get_ai();
  world->ai_token = -1;
  EXPECT_STREQ(player(2).get_status_line(1), "No selected AI group, curCP=-1.");
  EXPECT_STREQ(player(2).get_status_line(9), "Invalid status line number.");
  EXPECT_EQ(player(2).player_type, PLAYER_COMPUTER);
  EXPECT_EQ(player(2).ai->rule_set, "RandomGame");
}

TEST_F(Game_Player, HistorySamplesEveryIntervalAndKeepsThreeBattles) {
  VORSK_Player_History& h = *player(1).history;
  player(1).attributes[37] = 37.9f;
  player(1).attributes[40] = 40.2f;
  // A sample falls on every 25th tick, so 24 give none and the next gives the first. The values
  // are cut to whole numbers, and a negative one is stored as 0.
  for (int i = 0; i < 24; ++i) h.tick();
  EXPECT_EQ(h.get_sample_count(), 0);
  h.tick();
  ASSERT_EQ(h.get_sample_count(), 1);
  EXPECT_EQ(h.samples[0].first, 37);
  EXPECT_EQ(h.samples[0].second, 40);
  player(1).attributes[37] = -5;
  player(1).attributes[40] = 2;
  for (int i = 0; i < 25; ++i) h.tick();
  EXPECT_EQ(h.samples[1].first, 0);

  // Event values are whole numbers, so the floats travel as their bits and are turned back for
  // each comparison.
  auto battle = [&](float strength) { h.add_event(11, history_float_bits(1), history_float_bits(strength), 0); };
  battle(0.5f);
  battle(0.6f);
  battle(0.7f);
  battle(0.4f);
  int32_t battles = 0;
  for (const auto& e : h.events) battles += e.kind == 11;
  EXPECT_EQ(battles, 3) << "a fourth weaker battle is dropped";
  EXPECT_EQ(history_bits_float(h.events[0].second), 0.7f);
  // Newest first, the battles are 0.7, 0.6, 0.5. 0.65 beats the 0.6, which goes, and the list
  // becomes 0.65, 0.7, 0.5.
  battle(0.65f);
  EXPECT_EQ(history_bits_float(h.events[0].second), 0.65f) << "stronger than the weaker of the recent two";
  EXPECT_EQ(history_bits_float(h.events.back().second), 0.5f) << "the oldest stays";
  int32_t position, count;
  EXPECT_TRUE(h.find_events_at(2, position, count));
  EXPECT_EQ(count, 3);
}

TEST_F(Game_Player, HeavyLossesBetweenSamplesMakeABattle) {
  KVO_Player& p = player(1);
  VORSK_Player_History& h = *player(1).history;
  p.attributes[164] = 50;
  p.attributes[165] = 50;
  auto sample = [&] {
    for (int i = 0; i < 25; ++i) h.tick();
  };
  // Losses are measured from one sample to the next, so this first one only sets the starting
  // point.
  sample();
  // 20 lost from a pool of 50 + 50 gives 0.2. Attribute 126 + 2 belongs to category 3, as the
  // categories count from 1.
  p.attributes[170] += 20;  // units lost: r1 = 0.2, a battle is on
  p.attributes[126 + 2] += 30;
  sample();
  EXPECT_EQ(h.in_battle, 1);
  EXPECT_EQ(h.find_event(11), nullptr);
  sample();  // quiet again: the battle is recorded
  const VORSK_History_Event* e = h.find_event(11);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(history_bits_float(e->first), 3.0f) << "category 3 dominated";
  EXPECT_FLOAT_EQ(history_bits_float(e->second), 0.2f);
  EXPECT_EQ(h.in_battle, 0);

  // With an empty pool there is nothing to measure the losses against, so even 1000 start no
  // battle.
  p.attributes[164] = p.attributes[165] = 0;
  sample();
  p.attributes[170] += 1000;
  sample();
  EXPECT_EQ(h.in_battle, 0) << "no pool of units, no battle";
}

TEST_F(Game_Player, ALostPlayersHeirTakesItsStockAndObjects) {
  player(1).heir = 2;
  player(1).attributes[0] = 70;
  // The slot is 68 plus the number of the player it was done to. Event 20 keeps who did the most,
  // 2, and how much, 12.
  player(2).attributes[68 + 1] = 12;  // player 2 did the most to player 1
  player(1).history->add_sample(0, 0, 0);
  auto* house = make(1, 109);
  player(1).set_game_status(STATUS_LOST);
  EXPECT_EQ(player(2).attributes[0], 70.0f);
  EXPECT_EQ(player(1).attributes[0], 0.0f);
  EXPECT_EQ(house->owner, &player(2));
  const VORSK_History_Event* e = player(1).history->find_event(20);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->first, 2);
  EXPECT_EQ(e->second, 12);
}

// ---- cursor choice ------------------------------------------------------------------------------

TEST_F(Game_Player, CursorChoice) {
  int32_t cursor, help;
  // The mouse style is read through the game's program info, so it must be linked first. Style 2
  // gives the same help 200 higher: 3719 becomes 3919.
  game->prog_info = &info;
  info.mouse_style = 1;
  game->set_interface_mode(106, 0);
  EXPECT_EQ(player(1).choose_cursor(1, -1, 0, 0, 0, cursor, help), 1);
  EXPECT_EQ(cursor, 11);
  EXPECT_EQ(help, 3719);
  info.mouse_style = 2;
  player(1).choose_cursor(1, -1, 0, 0, 0, cursor, help);
  EXPECT_EQ(help, 3919);
  info.mouse_style = 1;
  // Mode 106 fixed the cursor with no object under it; back in mode 0 the object pointed at and
  // the selection decide.
  game->set_interface_mode(0, 0);

  // An enemy soldier with a selection that cannot attack: the plain table's enemy pair.
  auto* enemy = make(2, 6);
  player(1).select_object(make(1, 4), 0);
  player(1).get_master(4)->unit_class = 57;
  EXPECT_EQ(player(1).choose_cursor(1, enemy->id, 0, 0, 0, cursor, help), 1);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(help, 0);

  // A worker carrying Food at an own home with room: delivery before garrison.
  player(1).clear_selection();
  auto* worker = make(1, 83);
  worker->resource_type = 0;
  worker->resource_amount = 10;
  player(1).select_object(worker, 0);
  auto* home = make(1, 109);
  home->add_construction_progress(1);   // a finished home
  home->master->unit_class = 10;
  EXPECT_EQ(player(1).choose_cursor(1, home->id, 0, 0, 0, cursor, help), 1);
  EXPECT_EQ(cursor, 3);
  EXPECT_EQ(help, 3723);
}

}  // namespace
