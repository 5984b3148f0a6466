// The computer player's main decision AI and its modules in a real game on the default
// world: the coordinator and its messages, the update's schedule, the producer rotation,
// diplomacy, the tactical AI's strategic numbers, unit lists and groups, the unit orders,
// and the saved records.
#include "ai/tests/computer_player_fixture.h"
#include "world/kvo_visible_map.h"

namespace {

// ---- the main decision AI ------------------------------------------------------------------------

// Who the coordinator tells what once ten seconds have passed, by the players' kinds and
// who is neutral to all: message 6 is seen in the diplomacy values, message 7 in sn 217 and
// the amount.
TEST_F(Computer_Player, TheCoordinatorMarksComputersNeutralToAll) {
  struct Case {
    const char* what;
    int players;
    std::vector<int> computers, neutral;
    int game_type;
    int chosen;   // computers told message 7
  };
  const Case cases[] = {
      {"one computer, enemy of all", 2, {2}, {}, 0, 0},
      {"one computer, neutral to all", 2, {2}, {2}, 0, 0},
      {"two humans, two computers", 4, {3, 4}, {3, 4}, 0, 0},
      {"one human, three computers", 4, {2, 3, 4}, {2, 3, 4}, 0, 1},
      {"the same in a death match", 4, {2, 3, 4}, {2, 3, 4}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.players, c.computers, c.neutral, c.game_type);
    g->world.difficulty = 0;
    run_until(10100);
    g->steps(1);
    auto* vw = dynamic_cast<VORSK_World*>(&g->world);
    ASSERT_NE(vw->coordinating_player, 255);
    int chosen = 0;
    for (int l : c.computers) {
      VORSK_Main_Decision_AI& m = ai(l);
      EXPECT_EQ(m.coordination_done, 1);
      const bool marked = std::find(c.neutral.begin(), c.neutral.end(), l) != c.neutral.end();
      const bool is_chosen = m.coordinator_amount != 0;
      chosen += is_chosen;
      for (int other = 1; other <= c.players; ++other) {
        if (other == l) continue;
        const bool computer = std::find(c.computers.begin(), c.computers.end(), other) != c.computers.end();
        if (!marked) {
          EXPECT_EQ(m.diplomacy_ai.get_value(other, 0), 74) << "seeded as an enemy, untouched";
        } else if (computer) {
          EXPECT_EQ(m.diplomacy_ai.get_value(other, 2), 100) << l << " allies with " << other;
        } else {
          // The chosen at once, as their attack delay of 0 s has long run out.
          EXPECT_EQ(m.diplomacy_ai.get_value(other, 0), 100) << l << " makes war on " << other;
        }
      }
      if (is_chosen) {
        EXPECT_EQ(m.get_strategic_number(217), 0) << "the coordinated attack went out";
        EXPECT_GE(m.coordinator_amount, 1400) << "the hardest level's amount";
        EXPECT_LT(m.coordinator_amount, 1900);
      }
    }
    EXPECT_EQ(chosen, c.chosen);
  }
}

// A restored AI neither repeats its first update nor restarts its strategy count; a new
// one counts its first strategy update on call 20 - n.
TEST_F(Computer_Player, TheStrategyScheduleFollowsThePlayerNumber) {
  start(3, {2, 3});
  g->steps(1);
  EXPECT_EQ(ai(2).first_update_pending, 0);
  for (int n : {3, 2}) {
    // The set-up's own calls count too: step to the call before the (20 - n)th.
    while (ai(n).updates < 20 - n - 1) g->steps(1);
    ASSERT_EQ(ai(n).updates, 20 - n - 1);
    const int32_t before = ai(n).strategy_updates;
    g->steps(1);
    EXPECT_EQ(ai(n).strategy_updates, before + 1) << "player " << n << "'s call " << 20 - n;
    EXPECT_EQ(ai(n).strategy_counter, 0);
  }
  const int32_t counter = ai(2).strategy_counter;
  ASSERT_TRUE(g->world.save_game("schedule.gax", 0));
  ASSERT_TRUE(g->world.load_game("schedule.gax", 0));
  EXPECT_EQ(ai(2).first_update_pending, 0);
  EXPECT_EQ(ai(2).fresh_start, 0);
  EXPECT_EQ(ai(2).strategy_counter, counter);
  const int32_t before = ai(2).strategy_updates;
  g->steps(1);
  EXPECT_EQ(ai(2).strategy_updates, before) << "no first-update step after a load";
}

// The tactical AI times its steps on the world's AI clock: with a clock that moves 7 ms
// between two readings, the status line shows 7 ms for the last step and, after 20 steps,
// for the mean.
uint32_t fake_ms = 0;
uint32_t fake_clock() { return fake_ms += 7; }

TEST_F(Computer_Player, StepTimesComeFromTheWorldsAIClock) {
  start(2, {2});
  // No build either, whose place search reads the clock too.
  ai(2).tactical_ai.build_flag_a = 1;
  g->world.ai_clock = fake_clock;
  g->steps(1);
  EXPECT_EQ(ai(2).last_update_ms(), 7);
  EXPECT_EQ(ai(2).average_update_ms(), -1) << "no mean before 20 steps";
  g->steps(20);
  EXPECT_EQ(ai(2).average_update_ms(), 7);
  g->world.ai_token = 2;
  // Each 7 ms step spends the whole budget: 21 updates ran steps 0 to 20, and step 21 has
  // no name of its own.
  EXPECT_NE(std::string(player(2).get_status_line(1)).find("AveUAms=  7, LastUAms=  7, UA=Invalid."),
            std::string::npos)
      << player(2).get_status_line(1);
  g->world.ai_clock = nullptr;
  // The other lines read the modules: gatherer percentages and counts by resource.
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  for (auto [n, v] : std::vector<std::pair<int32_t, int32_t>>{{117, 10}, {118, 20}, {119, 30}, {120, 40}})
    t.set_strategic_number(n, v);
  EXPECT_STREQ(player(2).get_status_line(2), "Gatherer percentage: Food 10%, Carbon 40%, Nova 20%, Ore 30%");
  t.gatherers_by_resource = {1, 2, 3, 4};
  EXPECT_EQ(std::string(player(2).get_status_line(3)),
            "Gatherer count: Food 1, Carbon 2, Ore 3, Nova 4.  Total civilians " + std::to_string(t.get_civilian_count()));
}

// With the coordinated attack set and an initial attack delay of 10 s the player turns on
// the first human once 7 s have passed.
TEST_F(Computer_Player, ACoordinatedAttackDeclaresWarOnTheFirstHuman) {
  start(2, {2}, {2});
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(229, 1);
  t.set_strategic_number(104, 10);
  ai(2).receive_message(2, 7, 800, 0, 0);
  ASSERT_EQ(t.get_strategic_number(217), 1);
  run_until(6900);
  EXPECT_EQ(ai(2).diplomacy_ai.get_value(1, 0), 74) << "as seeded, before the time";
  run_until(7000);
  g->steps(1);
  EXPECT_EQ(t.get_strategic_number(217), 0);
  EXPECT_EQ(ai(2).diplomacy_ai.get_value(1, 0), 100) << "war on player 1";
  EXPECT_EQ(ai(2).coordinator_amount, 800);
}

TEST_F(Computer_Player, ProducersRotateAndUnknownActivitiesAreLogged) {
  start(2, {2});
  std::vector<KVO_Static_Object*> b;
  for (int i = 0; i < 3; ++i) b.push_back(make(2, 12, 10.5f + 6 * i, 10.5f));
  for (auto* o : b) ASSERT_NE(o, nullptr);
  VORSK_Main_Decision_AI& m = ai(2);
  // The default world's producers of kind 2 (barracks) stand in for the table's first kind.
  EXPECT_EQ(m.choose_producer(12), b[2]) << "none recorded: the last collected";
  EXPECT_EQ(m.record_producer(b[1]), 2) << "kind 2";
  EXPECT_EQ(m.choose_producer(12), b[2]);
  m.record_producer(b[2]);
  EXPECT_EQ(m.choose_producer(12), b[0]) << "wraps from the third to the first";
  EXPECT_EQ(m.choose_producer(87), nullptr) << "the player has none";
  for (auto [master, kind] : std::vector<std::pair<int, int>>{{87, 1}, {12, 2}, {82, 3}, {104, 4}, {45, 5}, {84, 6},
                                                               {49, 7}, {101, 8}, {109, 9}, {70, 0}})
    EXPECT_EQ(VORSK_Main_Decision_AI::producer_kind(master), kind) << master;

  m.set_logging(true);
  EXPECT_EQ(m.class_for_action(700), -1);
  EXPECT_EQ(m.class_for_action(609), 58);
  EXPECT_EQ(m.class_for_action(619), 18);
  m.set_logging(false);
  std::ifstream in(platform::map_path(KVO_AI_Module::HISTORY_FILE));
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Common AI History File Started"), std::string::npos);
  EXPECT_NE(text.str().find("P#2 Main Decision AI(U="), std::string::npos);
  EXPECT_NE(text.str().find("ERROR!  700 is an unrecognized action id."), std::string::npos) << text.str();
}

// ---- diplomacy, emotions, resources --------------------------------------------------------------

TEST_F(Computer_Player, DiplomacyValuesKeepToTheirRanges) {
  start(3, {2});
  KVO_Diplomacy_AI& d = ai(2).diplomacy_ai;
  d.set_free_range(3, 1);
  d.set_value(3, 0, 49);
  d.add_value(3, 0, 60);
  EXPECT_EQ(d.get_value(3, 0), 100);
  d.set_free_range(3, 0);
  d.set_value(3, 0, 20);
  d.set_value(3, 2, 74);
  EXPECT_EQ(d.get_value(3, 0), 50);
  EXPECT_EQ(d.get_value(3, 2), 48);
  d.set_free_range(3, 1);
  d.set_value(3, 0, 49), d.set_value(3, 2, 49);
  EXPECT_EQ(d.get_value(3, 1), 100);
  d.set_value(3, 0, 100), d.set_value(3, 2, 0);
  EXPECT_EQ(d.get_value(3, 1), 0);
  EXPECT_EQ(d.get_value(3, 7), -1);
  EXPECT_EQ(d.get_value(9, 0), -1) << "no such player";
  EXPECT_EQ(d.get_value(1, 0), 74) << "seeded: enemies 74 and 24";
  EXPECT_EQ(d.get_value(1, 2), 24);

  KVO_Resource_List three(3), four(4);
  EXPECT_EQ(ai(2).resource_ai.can_pay(&three), 0);
  EXPECT_EQ(ai(2).resource_ai.can_pay(&four), 1);
  four.add(1, 1000000);
  EXPECT_EQ(ai(2).resource_ai.can_pay(&four), 0);
  EXPECT_EQ(ai(2).resource_ai.can_pay(nullptr), 0);

  ai(2).emotional_ai.set_personality(5);
  EXPECT_EQ(ai(2).emotional_ai.traits, (std::array<int32_t, 6>{90, 0, 50, 30, 10, 100}));
  ai(2).emotional_ai.set_personality(6);
  EXPECT_EQ(ai(2).emotional_ai.traits[0], 90) << "unknown types change nothing";
}

// A unit of the computer player attacked by another player's unit (the notice its unit AI
// sends) raises the hostility towards that player by 10; Gaia's or its own do not count.
TEST_F(Computer_Player, AnAttackRaisesHostilityTowardsTheAttacker) {
  start(3, {2});
  g->steps(1);
  KVO_Diplomacy_AI& d = ai(2).diplomacy_ai;
  const int32_t worker = ai(2).tactical_ai.civilians.ids[0];
  KVO_Static_Object* enemy = make(3, 83, 20, 20);
  KVO_Static_Object* own = make(2, 83, 22, 22);
  ASSERT_TRUE(enemy && own);
  player(2).notify(worker, 2, 521, enemy->id, 0, 0);
  EXPECT_EQ(d.get_value(3, 0), 84);
  player(2).notify(worker, 2, 521, own->id, 0, 0);
  EXPECT_EQ(d.get_value(2, 0), 0) << "its own: untouched";
  EXPECT_EQ(d.get_value(3, 0), 84);
}

// At the easiest level an alliance asks for allied victory only towards a human: the
// command goes through the turn and sets the flag.
TEST_F(Computer_Player, AnAllianceAtTheEasiestLevelSharesVictoryOnlyWithAHuman) {
  g->game->set_difficulty(4);
  for (int towards : {3, 1}) {
    start(3, {2, 3});
    g->world.difficulty = -1;
    g->steps(1);
    ai(2).receive_message(2, 6, towards, 2, 0);
    g->steps(2);
    EXPECT_EQ(player(2).get_allied_victory(), towards == 1 ? 1 : 0) << towards;
    EXPECT_EQ(ai(2).diplomacy_ai.get_value(towards, 2), 100);
    EXPECT_EQ(ai(2).diplomacy_ai.is_free_range(towards), 0) << "off again after the alliance";
  }
}

// ---- strategic numbers ---------------------------------------------------------------------------

TEST_F(Computer_Player, StrategicNumbersScaleByDifficultyAndKeepTheirLimits) {
  struct Case {
    int difficulty, no_scaling, n, value, stored;
  };
  const Case cases[] = {
      {3, 1, 26, 20, 20}, {0, 1, 26, 20, 20}, {3, 0, 26, 20, 10}, {4, 0, 16, 1, 1},   {2, 0, 19, 10, 6},
      {0, 0, 20, 80, 50}, {0, 0, 117, 150, 100}, {0, 0, 117, -5, 0}, {0, 0, 43, 7, 1}, {4, 0, 104, 60, 1320},
      {2, 0, 104, 60, 300}, {4, 0, 223, 10, 2}, {0, 0, 230, 31, 30}, {0, 0, 204, 9, 8}, {0, 0, 242, 5, -1},
  };
  start(2, {2});
  for (const Case& c : cases) {
    g->world.difficulty = c.difficulty;
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(229, c.no_scaling);
    t.set_strategic_number(c.n, c.value);
    EXPECT_EQ(t.get_strategic_number(c.n), c.stored) << c.n << " = " << c.value << " at " << c.difficulty;
  }
  EXPECT_EQ(ai(2).tactical_ai.get_strategic_number(-1), -1);
  EXPECT_EQ(player(2).get_strategic_number(242), -1);
}

// The tactical update's choice of target: hostility first, a bonus of 500 / sn 195 for the
// last target, none when a script sets sn 195 to 0 or below (no division by it).
TEST_F(Computer_Player, TheTargetPlayerBonusNeedsAPositiveFactor) {
  struct Case {
    int32_t factor, target;
  };
  for (const Case c : {Case{25, 3}, Case{0, 1}, Case{-4, 1}}) {
    start(3, {2});
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    KVO_Diplomacy_AI& d = ai(2).diplomacy_ai;
    t.set_strategic_number(195, c.factor);
    d.set_value(1, 0, 60);
    d.set_value(3, 0, 55);
    d.last_target = 3;
    g->steps(1);
    ASSERT_EQ(t.target_players.count(), 1);
    EXPECT_EQ(t.target_players.ids[0], c.target) << "factor " << c.factor;
    EXPECT_TRUE(t.friendly_players.has(2));
  }
}

// Group sizes are scaled every sn 99 minutes, counted in 64 bits: 71,583 minutes do not wrap
// round to 12.7 s.
TEST_F(Computer_Player, GroupSizesScaleOnlyAfterTheScalingMinutes) {
  for (int32_t minutes : {0, 71583}) {
    start(2, {2});
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(229, 1);
    t.set_strategic_number(26, 10);
    t.set_strategic_number(94, 5);
    t.set_strategic_number(99, minutes);
    run_until(14000);
    if (minutes == 0) EXPECT_GT(t.get_strategic_number(26), 10) << "scaled at every update";
    else EXPECT_EQ(t.get_strategic_number(26), 10) << "not yet scaled";
  }
}

// ---- unit lists and groups -----------------------------------------------------------------------

TEST_F(Computer_Player, OwnUnitsLandInTheirListsAndLeaveThem) {
  start(3, {2, 3});
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  EXPECT_GT(t.civilians.count(), 0) << "the starting workers";
  for (int32_t id : t.civilians.ids) EXPECT_EQ(g->world.get_object(id)->master->unit_class, 58);
  KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(t.gather_point[0], home->x) << "soldiers gather at the home building";
  EXPECT_EQ(t.gather_point[2], home->y);

  // Each of the default world's units, made for a computer player of its civilisation,
  // lands in its lists and no other.
  using List = KVO_Id_Array VORSK_Tactical_AI::*;
  using T = VORSK_Tactical_AI;
  struct Case {
    int16_t prototype;
    std::vector<List> lists;
  };
  const Case cases[] = {
      {74, {&T::soldiers}},  {75, {&T::soldiers}}, {100, {&T::soldiers}},       {101, {&T::soldiers}},
      {4, {&T::soldiers}},   {83, {&T::civilians}}, {931, {&T::class45_units}}, {13, {&T::boats, &T::class17_boats}},
  };
  const List all[] = {&T::civilians, &T::soldiers,       &T::class45_units,     &T::boats,
                      &T::war_boats, &T::class12_boats,  &T::class14_boats,     &T::class17_boats,
                      &T::air_units, &T::air_class43_units, &T::air_class48_units, &T::air_class59_units};
  for (const Case& c : cases) {
    const int owner = player(2).get_master(c.prototype) ? 2 : 3;
    KVO_Static_Object* o = make(owner, c.prototype, home->x + 5, home->y + 5);
    ASSERT_NE(o, nullptr) << c.prototype;
    for (size_t i = 0; i < std::size(all); ++i)
      EXPECT_EQ((ai(owner).tactical_ai.*all[i]).has(o->id),
                std::find(c.lists.begin(), c.lists.end(), all[i]) != c.lists.end())
          << "prototype " << c.prototype << " in list " << i;
  }
  // A boat of class 12 leaves both its lists and no other.
  player(2).get_master(13)->unit_class = 12;
  KVO_Static_Object* boat = make(2, 13, home->x + 6, home->y + 6);
  ASSERT_TRUE(t.class12_boats.has(boat->id) && t.boats.has(boat->id));
  const int32_t before = t.class17_boats.count();
  t.remove_own_unit(boat->id);
  EXPECT_FALSE(t.boats.has(boat->id));
  EXPECT_FALSE(t.class12_boats.has(boat->id));
  EXPECT_EQ(t.class17_boats.count(), before);

  // A unit that dies leaves its lists and its group, which goes when left empty.
  const int32_t worker = t.civilians.ids[0];
  AI_Unit_Group* grp = t.create_group(1);
  grp->add_unit(worker, 0);
  const int32_t group_id = grp->id;
  g->world.get_object(worker)->kill();
  for (int i = 0; i < 600 && t.civilians.has(worker); ++i) g->steps(1);
  EXPECT_FALSE(t.civilians.has(worker));
  AI_Unit_Group* after = t.find_group(group_id, -1, -1, -1);
  EXPECT_TRUE(!after || !after->has_unit(worker)) << "out of its group";
}

TEST_F(Computer_Player, GroupMembersAndTargetsAreBounded) {
  AI_Unit_Group grp;
  for (int i = 0; i < 40; ++i) ASSERT_EQ(grp.add_unit(100 + i, 5), 1);
  EXPECT_EQ(grp.add_unit(999, 6), 0);
  EXPECT_EQ(grp.last_add_time, 5);
  EXPECT_EQ(grp.remove_unit(100), 1);
  EXPECT_EQ(grp.unit_ids[0], 101);
  EXPECT_EQ(grp.unit_ids[39], -1);
  EXPECT_EQ(grp.unit_count, 39);
  for (int i = 0; i < 19; ++i) ASSERT_EQ(grp.add_target(i), 1);
  EXPECT_EQ(grp.add_target(19), 0);
  EXPECT_EQ(grp.get_target(19), -1);
  EXPECT_EQ(grp.get_target(20), -1);
  AI_Unit_Group sparse;
  sparse.unit_ids[0] = -1, sparse.unit_ids[1] = 7, sparse.unit_ids[2] = 9;
  EXPECT_EQ(sparse.get_unit(0), 7);
  EXPECT_EQ(sparse.get_unit(1), 9);
  EXPECT_EQ(sparse.get_unit(2), -1);
  EXPECT_STREQ(AI_Unit_Group::group_type_name(104), "BoatTransport");
  EXPECT_STREQ(AI_Unit_Group::group_type_name(113), "Unknown");
  EXPECT_STREQ(AI_Unit_Group::group_action_name(17), "Unknown");
  EXPECT_STREQ(AI_Unit_Group::group_action_name(21), "TryToGetRelic");
}

TEST_F(Computer_Player, GroupsRetreatRegroupAndTaskTheirMembers) {
  start(2, {2});
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  std::vector<int32_t> workers = t.civilians.ids;
  ASSERT_GE(workers.size(), 3u);

  // A group dissolved by its refresh does not stop the pass: the one after it is refreshed.
  AI_Unit_Group* retreating = t.create_group(1);
  AI_Unit_Group* after = t.create_group(1);
  for (size_t i = 0; i < 3; ++i) retreating->add_unit(workers[i], 0);
  retreating->type = AI_Unit_Group::LAND_ATTACK, retreating->action = AI_Unit_Group::ATTACK;
  retreating->retreat_count = 3;
  after->add_unit(workers[0], 0);
  after->add_unit(-5, 0);
  const int32_t after_id = after->id, retreating_id = retreating->id;
  handler->sent.clear();
  t.refresh_groups();
  EXPECT_EQ(t.find_group(retreating_id, -1, -1, -1), nullptr) << "retreated and dissolved";
  AI_Unit_Group* kept = t.find_group(after_id, -1, -1, -1);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->unit_count, 1) << "the dead member went in the same pass";
  EXPECT_EQ(t.group_count, 1);
  ASSERT_EQ(sent_of(2).size(), 1u) << "the retreat order";
  EXPECT_EQ(f32_at(sent_of(2)[0], 12), t.gather_point[0]);

  // One stale target regroups the group where it stands with action 2.
  kept->type = AI_Unit_Group::LAND_ATTACK, kept->action = AI_Unit_Group::GATHER;
  kept->add_target(workers[1]);   // an ally's own unit: stale
  kept->add_target(-7);
  t.refresh_groups();
  EXPECT_EQ(kept->target_count, 0);
  EXPECT_EQ(kept->action, AI_Unit_Group::ATTACK);
  EXPECT_EQ(kept->destination[0], kept->centre[0]);
  EXPECT_EQ(kept->destination[1], kept->centre[2]);

  EXPECT_EQ(kept->is_gathered(t), 1) << "its only member stands at the centre";
  kept->destination = {1000, 1000, 0, 0};
  EXPECT_EQ(kept->is_gathered(t), 0);
  kept->type = AI_Unit_Group::BOAT_TRANSPORT;
  EXPECT_EQ(kept->is_gathered(t), 1) << "transport groups are always gathered";

  // A group whose members are all gone keeps the centre it had.
  AI_Unit_Group* empty = t.create_group(1);
  empty->add_unit(-9, 0);
  empty->centre = {3, 0, 4};
  t.refresh_groups();
  EXPECT_EQ(empty->unit_count, 0);
  EXPECT_EQ(empty->centre, (std::array<float, 3>{3, 0, 4}));
  t.delete_group(empty->id);

  kept->gather_task_count = 9;
  EXPECT_EQ(kept->task_group(t, ai(2), AI_Unit_Group::STOP, 0), 0);
  EXPECT_EQ(kept->gather_task_count, 0);
  kept->gather_task_count = 255;
  EXPECT_EQ(kept->task_group(t, ai(2), AI_Unit_Group::GATHER, 1), 1);
  EXPECT_EQ(kept->gather_task_count, 255);

  // A random move lands at rand() % 40 + x - 20 of the move's starting point.
  kept->random_move_point = {30, 0, 32};
  skarn_srand(77);
  const int32_t x = skarn_rand() % 40 + 30 - 20, y = skarn_rand() % 40 + 32 - 20;
  skarn_srand(77);
  handler->sent.clear();
  EXPECT_EQ(kept->task_group(t, ai(2), AI_Unit_Group::RANDOM_MOVE, 0), 1);
  ASSERT_EQ(sent_of(2).size(), 1u);
  EXPECT_EQ(f32_at(sent_of(2)[0], 12), float(x));
  EXPECT_EQ(f32_at(sent_of(2)[0], 16), float(y));
  EXPECT_EQ(i32_at(sent_of(2)[0], 4), -1) << "no target";
}

// ---- unit orders ---------------------------------------------------------------------------------

TEST_F(Computer_Player, OrdersTakeTheirPriorityFromTheDistance) {
  start(2, {2});
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(34, 50);
  EXPECT_EQ(t.distance_priority(50), 1);
  EXPECT_EQ(t.distance_priority(5), 10);
  EXPECT_EQ(t.distance_priority(0.1f), 99);
  EXPECT_EQ(t.distance_priority(0), 99) << "at the point itself";
  const int32_t worker = t.civilians.ids[0];
  VORSK_Tactical_AI::Attack_Order a;
  a.unit = worker, a.x = 20, a.y = 21, a.target = -1;
  ASSERT_EQ(t.order_attack(a), 1);
  EXPECT_TRUE(t.tasked_this_update.has(worker));
  // Sent as the world sends the orders of a player's update, after it: a unit-AI order 710
  // to the point, with the priority of its distance.
  handler->sent.clear();
  g->world.command->flush_unit_ai_orders();
  const auto orders = sent_of(10);
  ASSERT_EQ(orders.size(), 1u);
  const std::vector<uint8_t>& r = orders[0];
  EXPECT_EQ(i32_at(r, 4), worker);
  EXPECT_EQ(int16_t(r[8] | r[9] << 8), 710) << "no target: a move, not an attack";
  EXPECT_EQ(f32_at(r, 20), 20.0f);
  EXPECT_EQ(f32_at(r, 24), 21.0f);
  KVO_Static_Object* w = g->world.get_object(worker);
  const float d = std::sqrt((w->x - 20) * (w->x - 20) + (w->y - 21) * (w->y - 21));
  EXPECT_EQ(r[10], uint8_t(t.distance_priority(d)));
  a.unit = -1;
  EXPECT_EQ(t.order_attack(a), 0);
  EXPECT_TRUE(t.is_unit_idle(worker)) << "the order is not carried out before the turn";
  // Walking (its action in state 4, Goto) a unit is never idle.
  KVO_Static_Object* walker = g->world.get_object(worker);
  g->world.command->send_order_units(2, &worker, 1, -1, walker->x + 12, walker->y + 12, 0);
  for (int i = 0; i < 30 && walker->get_action_state() != 4; ++i) g->steps(1);
  ASSERT_EQ(walker->get_action_state(), 4);
  EXPECT_FALSE(t.is_unit_idle(worker));
  EXPECT_EQ(t.detask_unit(-1), 0) << "logged, nothing sent";
}

// ---- saved records -------------------------------------------------------------------------------

// The AI's record written, read and written again gives the same bytes, built items of the
// build list included; damage in its counts refuses it.
TEST_F(Computer_Player, TheRecordRoundTripsAndRefusesDamage) {
  start(2, {2});
  g->steps(5);
  VORSK_Main_Decision_AI& m = ai(2);
  AI_Unit_Group* grp = m.tactical_ai.create_group(1);
  grp->add_unit(m.tactical_ai.civilians.ids[0], 40);
  grp->add_target(77);
  grp->path.append_waypoint({3, 0, 4});
  m.last_producer[3] = 55;
  KVO_Memory_Writer first;
  m.save(first);
  KVO_Memory_Reader r(first.bytes.data(), first.bytes.size());
  VORSK_Main_Decision_AI copy(2, "Player 2", m.player, r);
  EXPECT_TRUE(copy.loaded_whole);
  EXPECT_EQ(r.position(), first.bytes.size());
  KVO_Memory_Writer second;
  copy.save(second);
  // The build list keeps what was placed already, and everything else is the same.
  KVO_Memory_Writer list_before, list_after;
  m.build_ai.save(list_before);
  copy.build_ai.save(list_after);
  const size_t own_list = 4 + 4 * m.own_objects.ids.size();
  ASSERT_EQ(first.bytes.size() - list_before.bytes.size(), second.bytes.size() - list_after.bytes.size());
  EXPECT_TRUE(std::equal(first.bytes.begin(), first.bytes.begin() + std::ptrdiff_t(own_list), second.bytes.begin()));
  EXPECT_TRUE(std::equal(first.bytes.begin() + std::ptrdiff_t(own_list + list_before.bytes.size()), first.bytes.end(),
                         second.bytes.begin() + std::ptrdiff_t(own_list + list_after.bytes.size())));
  EXPECT_EQ(copy.build_ai.items.size(), m.build_ai.items.size());
  EXPECT_EQ(list_before.bytes, list_after.bytes);
  EXPECT_EQ(first.bytes, second.bytes);
  KVO_Memory_Reader r2(second.bytes.data(), second.bytes.size());
  VORSK_Main_Decision_AI again(2, "Player 2", m.player, r2);
  KVO_Memory_Writer third;
  again.save(third);
  EXPECT_EQ(second.bytes, third.bytes);
  EXPECT_EQ(copy.tactical_ai.group_total(), 1);

  // The strategic-number count sits after the lists; any other count than 242 is damage.
  KVO_Memory_Writer information, build, strategy;
  m.information_ai.save(information);
  m.build_ai.save(build);
  m.construction_ai.save(build);
  m.strategy_ai.save(strategy);
  const size_t own = 4 + 4 * m.own_objects.ids.size(),
               modules = build.bytes.size() + 10 * 9 + 24 + information.bytes.size() + 4 + strategy.bytes.size();
  size_t at = own + modules;
  auto skip_list = [&](const std::vector<uint8_t>& b) { at += 4 + 4 * size_t(i32_at(b, at)); };
  skip_list(first.bytes), skip_list(first.bytes);
  at += 8 + 2400;
  for (int i = 0; i < 14; ++i) skip_list(first.bytes);
  ASSERT_EQ(i32_at(first.bytes, at), 242);
  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
  };
  const Damage damages[] = {{"241 strategic numbers", at, 241},
                            {"a negative list count", own + modules, -1},
                            {"a huge list count", 0, 1 << 30}};
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = first.bytes;
    for (int k = 0; k < 4; ++k) bad[d.at + size_t(k)] = uint8_t(uint32_t(d.value) >> (8 * k));
    KVO_Memory_Reader rb(bad.data(), bad.size());
    VORSK_Main_Decision_AI broken(2, "Player 2", m.player, rb);
    EXPECT_FALSE(broken.loaded_whole) << d.what;
  }
  // A group with 41 members or a twentieth target was not written by a group.
  for (int32_t bad_field : {41, 20}) {
    AI_Unit_Group sample;
    KVO_Memory_Writer w;
    sample.save(w);
    std::vector<uint8_t> b = w.bytes;
    const size_t field = bad_field == 41 ? 8 + 160 : 8 + 160 + 20 + 32 + 24 + 1;
    for (int k = 0; k < 4; ++k) b[field + size_t(k)] = uint8_t(uint32_t(bad_field == 41 ? 41 : 20) >> (8 * k));
    KVO_Memory_Reader rg(b.data(), b.size());
    AI_Unit_Group back;
    EXPECT_FALSE(back.load(rg)) << bad_field;
  }
}

// A saved game whose computer player's AI record is damaged is refused as a whole; the same
// file undamaged loads. The record is found in the inflated game as the AI writes it.
TEST_F(Computer_Player, ASavedGameWithADamagedAIRecordIsRefused) {
  start(2, {2});
  g->steps(5);
  KVO_Memory_Writer w;
  ai(2).save(w);
  ASSERT_TRUE(g->world.save_game("ai.gax", 0));
  std::ifstream in(dir.path() / "ai.gax", std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> game = testing_support::zlib_inflate_raw(file.data(), file.size());
  const auto at = std::search(game.begin(), game.end(), w.bytes.begin(), w.bytes.end());
  ASSERT_NE(at, game.end());
  // The tactical module's strategic-number count: after the engine part, the build,
  // diplomacy, emotional, information, resource and strategy records, two lists, two words,
  // the gatherer records and 14 lists.
  KVO_Memory_Writer information, build, strategy;
  ai(2).information_ai.save(information);
  ai(2).build_ai.save(build);
  ai(2).construction_ai.save(build);
  ai(2).strategy_ai.save(strategy);
  size_t sn = size_t(at - game.begin()) + 4 + 4 * size_t(i32_at(w.bytes, 0)) + build.bytes.size() + 10 * 9 + 24 +
              information.bytes.size() + 4 + strategy.bytes.size();
  for (int list = 0; list < 16; ++list) {
    sn += 4 + 4 * size_t(i32_at(game, sn));
    if (list == 1) sn += 8 + 2400;
  }
  ASSERT_EQ(i32_at(game, sn), 242);
  auto write_game = [&](const std::vector<uint8_t>& bytes) {
    const std::vector<uint8_t> packed = testing_support::zlib_deflate_raw(bytes);
    std::ofstream(dir.path() / "x.gax", std::ios::binary)
        .write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
  };
  write_game(game);
  ASSERT_TRUE(g->world.load_game("x.gax", 0)) << "undamaged, it loads";
  EXPECT_EQ(ai(2).tactical_ai.get_strategic_number(0), 34);
  game[sn] = 243 & 0xff;
  write_game(game);
  EXPECT_FALSE(g->world.load_game("x.gax", 0)) << "243 strategic numbers";
}

// Writes a saved game with a computer player, and that player's AI record on its own, for
// the Python walker of the record.
TEST_F(Computer_Player, WriteRecordForPythonReader) {
  const char* out = std::getenv("SKARN_AI_RECORD_OUT");
  if (!out) GTEST_SKIP() << "only for the Python reader";
  start(2, {2});
  g->steps(30);
  VORSK_Main_Decision_AI& m = ai(2);
  AI_Unit_Group* grp = m.tactical_ai.create_group(1);
  grp->type = AI_Unit_Group::LAND_ATTACK;
  grp->add_unit(m.tactical_ai.civilians.ids[0], 7);
  grp->add_target(123);
  grp->path.append_waypoint({5, 0, 6});
  KVO_Memory_Writer w;
  m.save(w);
  std::ofstream(std::filesystem::path(out) / "ai_record.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
  ASSERT_TRUE(g->world.save_game("ai.gax", 0));
  std::filesystem::copy_file(dir.path() / "ai.gax", std::filesystem::path(out) / "ai.gax",
                             std::filesystem::copy_options::overwrite_existing);
}

// A computer player whose workers and command centre have fallen resigns, though a soldier
// of its stands and the fallen lie on the map: the fallen leave its civilian population and
// its counts, and the host's record of the resignation is carried out.
TEST_F(Computer_Player, WithoutWorkersAndCommandCentreItResigns) {
  start(2, {2});
  run_until(2000);
  KVO_Static_Object* soldier = nullptr;
  const auto listed = player(2).objects->listed();
  for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
    if (o && o->master && (o->master->id == 109 || o->is_worker_class())) {
      if (!soldier) soldier = player(2).make_object(74, o->x + 3, o->y + 3, 0);
      o->clear_hit_points();
    }
  ASSERT_TRUE(soldier);
  const uint32_t fallen = g->world.time;
  while (player(2).game_status == STATUS_PLAYING && g->world.time < fallen + 120000) g->steps(1);
  EXPECT_EQ(player(2).attribute(37), 0.0f);
  EXPECT_EQ(player(2).object_counts[83] + player(2).object_counts[293], 0);
  EXPECT_EQ(int(player(2).game_status), int(STATUS_LOST));
  EXPECT_EQ(int(player(2).resigned), 1);
  EXPECT_EQ(int(soldier->state), int(KVO_Static_Object::STATE_ALIVE));
}

// A town whose command centre and barracks have fallen, with nothing that trains, no soldier and not the
// price of a new command centre, cannot rise again: it resigns though its workers stand, and
// the other player of two wins. Each thing that could still carry it on keeps it in the game. Among
// five players or more a few workers and up to three soldiers, with a barracks, are such
// scraps too; a fourth soldier, or the price, keeps it in.
TEST_F(Computer_Player, ATownThatCannotRiseAgainResigns) {
  struct Case {
    const char* name;
    int players;
    float carbon_and_ore;
    int16_t standing;  // a prototype of its own that stands, or -1
    int soldiers;      // soldiers of its own that stand
    bool resigns;
  };
  for (const Case& c : {Case{"nothing left to rise with", 2, 0.0f, -1, 0, true},
                        Case{"the price of a command centre", 2, 1000.0f, -1, 0, false},
                        Case{"a soldier", 2, 0.0f, 74, 0, false}, Case{"a barracks", 2, 0.0f, 12, 0, false},
                        Case{"a market", 2, 0.0f, 84, 0, false},
                        Case{"five players, three soldiers and a barracks", 5, 0.0f, 12, 3, true},
                        Case{"five players, four soldiers", 5, 0.0f, -1, 4, false},
                        Case{"five players, scraps with the price", 5, 1000.0f, 12, 3, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(c.players, 2000, c.players > 2 ? 96 : 64));
    KVO_Static_Object* worker = nullptr;
    const auto listed = player(2).objects->listed();
    for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end())) {
      if (!o || !o->master) continue;
      if (o->is_worker_class() && !worker) worker = o;
      if (o->master->id == 109) {
        if (c.standing != -1) {
          ASSERT_TRUE(make(2, c.standing, o->x + 7, o->y + 7));
        }
        for (int k = 0; k < c.soldiers; ++k) ASSERT_TRUE(make(2, 74, o->x - 4, o->y + float(2 * k - 3)));
        o->clear_hit_points();
      }
      if (o->master->id == 12 || o->master->id == 84) o->clear_hit_points();
    }
    ASSERT_TRUE(worker);
    player(2).set_attribute(1, c.carbon_and_ore);
    player(2).set_attribute(2, c.carbon_and_ore);
    const uint32_t fallen = g->world.time;
    while (player(2).game_status == STATUS_PLAYING && g->world.time < fallen + 60000) g->steps(1);
    EXPECT_EQ(int(player(2).resigned), c.resigns ? 1 : 0);
    EXPECT_EQ(int(player(2).game_status), int(c.resigns ? STATUS_LOST : STATUS_PLAYING));
    if (c.resigns) {
      EXPECT_EQ(int(worker->state), int(KVO_Static_Object::STATE_ALIVE));
      g->steps(20);
      EXPECT_EQ(int(player(1).game_status), int(c.players == 2 ? STATUS_WON : STATUS_PLAYING));
    }
  }
}

// Late in the game a town of a worker or two and a handful of soldiers, its command centre
// standing, that faces an enemy army three times the size gives up; earlier, or with a third
// worker, a fifth soldier or a smaller army against it, it plays on.
TEST_F(Computer_Player, ALateTownOfScrapsFacingAGreatArmyResigns) {
  struct Case {
    const char* name;
    uint32_t at_ms;
    int workers, soldiers, army;
    bool resigns;
  };
  constexpr uint32_t LATE = 3000000, EARLY = 2000;
  for (const Case& c : {Case{"late, scraps against twelve", LATE, 2, 4, 12, true},
                        Case{"early", EARLY, 2, 4, 12, false}, Case{"a smaller army", LATE, 2, 4, 11, false},
                        Case{"a third worker", LATE, 3, 4, 12, false},
                        Case{"a fifth soldier", LATE, 2, 5, 12, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(2, c.at_ms));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    int kept = 0;
    const auto listed = player(2).objects->listed();
    for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
      if (o && o->master && o->master->type_code == 70 && o->state == KVO_Static_Object::STATE_ALIVE &&
          !(o->is_worker_class() && ++kept <= c.workers))
        o->clear_hit_points();
    ASSERT_GE(kept, c.workers) << "workers to keep";
    for (int i = 0; i < c.soldiers; ++i) ASSERT_TRUE(make(2, 74, home->x - 4, home->y + float(2 * i - 3)));
    // Nothing to train more with; the army stands far off.
    for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 0.0f);
    const float far_x = home->x < 32 ? 58.0f : 6.0f, far_y = home->y < 32 ? 58.0f : 6.0f;
    for (int i = 0; i < c.army; ++i) ASSERT_TRUE(make(1, 74, far_x - float(i % 4), far_y - float(i / 4)));
    const uint32_t from = g->world.time;
    while (player(2).game_status == STATUS_PLAYING && g->world.time < from + 30000) g->steps(1);
    EXPECT_EQ(int(player(2).resigned), c.resigns ? 1 : 0);
    EXPECT_EQ(int(home->state), int(KVO_Static_Object::STATE_ALIVE)) << "the command centre stands";
  }
}

TEST_F(Computer_Player, ATownThatLosesItsCommandCentreBuildsAnother) {
  // Without it the town trains no worker and researches no age; its workers may rebuild it.
  start(2, {2});
  run_until(2000);
  int32_t lost = -1;
  const auto listed = player(2).objects->listed();
  for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
    if (o && o->master && o->master->id == 109) lost = o->id, o->clear_hit_points();
  ASSERT_NE(lost, -1);
  for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 1000.0f);
  auto rebuilt = [&] {
    for (KVO_Static_Object* o : player(2).objects->listed())
      if (o && o->master && o->master->id == 109 && o->id != lost && o->state == KVO_Static_Object::STATE_ALIVE) return true;
    return false;
  };
  const uint32_t fallen = g->world.time;
  while (!rebuilt() && g->world.time < fallen + 300000) g->steps(1);
  EXPECT_TRUE(rebuilt());
  EXPECT_EQ(int(player(2).game_status), int(STATUS_PLAYING));
}

TEST_F(Computer_Player, ATownOutOfOreBuysItAtTheMarket) {
  // Soldiers and archers both want ore: with none left the barracks trains nothing. A town
  // short of the nova to buy it sells the carbon it lives on, a little of it already.
  struct Case {
    const char* name;
    int32_t age;
    float nova;
    bool buys;
    float carbon = 200.0f;
  };
  for (const Case& c : {Case{"Iron Age, nova to spare", 1, 1000.0f, true}, Case{"first age", 0, 1000.0f, false},
                        Case{"little nova", 1, 120.0f, false},
                        Case{"little nova, carbon to sell", 1, 120.0f, true, 400.0f},
                        Case{"first age, little nova, carbon to sell", 0, 120.0f, false, 400.0f}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(2, 2000));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    ASSERT_TRUE(make(2, 84, home->x + 7, home->y + 7)) << "a market";
    player(2).set_attribute(6, float(c.age));
    player(2).set_attribute(0, 1000.0f), player(2).set_attribute(1, c.carbon);
    player(2).set_attribute(2, 0.0f), player(2).set_attribute(3, c.nova);
    bool bought = false;
    for (int i = 0; i < 600 && !bought; ++i) {
      const float ore = player(2).attribute(2), nova = player(2).attribute(3);
      g->steps(1);
      bought = player(2).attribute(2) >= ore + 100.0f && player(2).attribute(3) < nova;
    }
    EXPECT_EQ(bought, c.buys);
  }
}

TEST_F(Computer_Player, ATownWhoseMinesNearbyAreSpentBuildsAStoreByFartherOnes) {
  // The only ore (or nova, or forest) it knows lies forty tiles out, beyond the limit its
  // gatherers carry from a store. Among five players, where the mines by the towns run out
  // first, a store goes up by it, beyond the town's usual camp box, and the site's drop
  // distance follows the new store; among two the town waits for its barracks and builds
  // nearer. Nova or a forest out of every store's reach gets a store however many stand by
  // the spent ones at home.
  struct Case {
    const char* name;
    int players;
    int16_t resource, store;
    int32_t kind;
    int stores_at_home;
    bool builds;
    int size = 64;
  };
  constexpr int16_t TREE = 349;
  for (const Case& c : {Case{"ore", 5, 102, 584, 2, 0, true}, Case{"nova", 5, 103, 323, 3, 0, true},
                        Case{"two players", 2, 102, 584, 2, 0, false},
                        Case{"nova, three stores at home", 2, 103, 323, 3, 3, true, 160},
                        Case{"forest cut bare, three yards at home", 2, TREE, 562, 1, 3, true, 160}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(c.players, 2000, c.size));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    player(2).set_attribute(6, 1.0f);
    for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 1000.0f);
    for (int i = 0; i < 14; ++i) ASSERT_TRUE(make(2, 83, home->x - 4 + float(i % 7), home->y - 4 - float(i / 7)));
    // Stores at home by sites that are spent: none of the kind is left on the map.
    for (int i = 0; i < c.stores_at_home; ++i) ASSERT_TRUE(make(2, c.store, home->x - 6 + 4 * float(i), home->y + 6));
    if (c.stores_at_home > 0) {
      const int16_t spent = player(0).get_master(c.resource)->unit_class;
      const auto listed = player(0).objects->listed();
      for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
        if (o && o->master && o->master->unit_class == spent) o->remove_from_world();
    }
    KVO_Static_Object* far = make(0, c.resource, home->x + 40, home->y);
    ASSERT_TRUE(far);
    player(2).notify_tile_seen(int32_t(far->x), int32_t(far->y));
    player(2).visible_map->explore_all();
    auto store_by_it = [&] {
      for (KVO_Static_Object* o : player(2).objects->listed())
        if (o && o->master && o->master->id == c.store && std::hypot(o->x - far->x, o->y - far->y) <= 10) return true;
      return false;
    };
    for (int i = 0; i < 1800 && !store_by_it(); ++i) g->steps(1);
    ASSERT_EQ(store_by_it(), c.builds);
    if (!c.builds) continue;
    g->steps(2);
    EXPECT_LE(ai(2).information_ai.nearest_site_distance[size_t(c.kind)], 8) << "the store serves the site";
  }
}

TEST_F(Computer_Player, ATownWithNothingInReachOfItsStoresCarriesFarther) {
  // Its stores stand at home by mines that are spent, as many as its rules build, and the only
  // ore or nova it knows lies 44 tiles out, beyond the 36 its gatherers carry: they carry
  // farther rather than stand idle, but not 75 tiles.
  struct Case {
    const char* name;
    int16_t resource, store;
    float out;
    bool sent;
  };
  for (const Case& c : {Case{"ore", 102, 584, 44, true}, Case{"nova", 103, 323, 44, true},
                        Case{"ore seventy-five tiles out", 102, 584, -75, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(2, 2000, 160));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    player(2).set_attribute(6, 1.0f);
    for (int r = 0; r < 4; ++r) player(2).set_attribute(int16_t(r), 1000.0f);
    for (int i = 0; i < 14; ++i) ASSERT_TRUE(make(2, 83, home->x - 4 + float(i % 7), home->y - 4 - float(i / 7)));
    // The stores stand on the side away from the site.
    const float behind = home->x - std::copysign(8.0f, c.out);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(make(2, c.store, behind, home->y - 10 + 4 * float(i)));
    const int16_t spent = player(0).get_master(c.resource)->unit_class;
    const auto listed = player(0).objects->listed();
    for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
      if (o && o->master && o->master->unit_class == spent) o->remove_from_world();
    KVO_Static_Object* far = make(0, c.resource, home->x + c.out, home->y);
    ASSERT_TRUE(far);
    ASSERT_FLOAT_EQ(std::fabs(far->x - home->x), std::fabs(c.out)) << "on the map";
    player(2).notify_tile_seen(int32_t(far->x), int32_t(far->y));
    player(2).visible_map->explore_all();
    auto sent = [&] {
      for (KVO_Static_Object* o : player(2).objects->listed())
        if (UnitAIModule* u = o ? o->get_unit_ai() : nullptr; u && u->get_target_id() == far->id) return true;
      return false;
    };
    for (int i = 0; i < 1800 && !sent(); ++i) g->steps(1);
    EXPECT_EQ(sent(), c.sent);
  }
}

TEST_F(Computer_Player, ATownWhoseFoodIsSpentGathersNovaAndOre) {
  // With no bush or herd left in reach the food gatherers find nothing: food then comes from
  // the market for nova, and archers want ore. A bush in reach again brings them back.
  struct Case {
    const char* name;
    int32_t age;
    bool eaten, turns;
  };
  for (const Case& c : {Case{"Iron Age, food spent", 1, true, true}, Case{"first age, food spent", 0, true, false},
                        Case{"Iron Age, food left", 1, false, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(2, 2000));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    player(2).set_attribute(6, float(c.age));
    // The test map holds no food of its own.
    auto bush_in_reach = [&] {
      KVO_Static_Object* bush = make(0, 59, home->x + 6, home->y);
      ASSERT_TRUE(bush);
      player(2).notify_tile_seen(int32_t(bush->x), int32_t(bush->y));
    };
    if (!c.eaten) {
      ASSERT_NO_FATAL_FAILURE(bush_in_reach());
    }
    const VORSK_Tactical_AI& t = ai(2).tactical_ai;
    auto on_nova = [&] { return t.get_strategic_number(118) >= 30 && t.get_strategic_number(117) <= 10; };
    for (int i = 0; i < 900 && !on_nova(); ++i) g->steps(1);
    EXPECT_EQ(on_nova(), c.turns);
    if (!c.turns) continue;
    ASSERT_NO_FATAL_FAILURE(bush_in_reach());
    for (int i = 0; i < 900 && on_nova(); ++i) g->steps(1);
    EXPECT_FALSE(on_nova()) << "food in reach again";
    EXPECT_GE(t.get_strategic_number(117), 45);
  }
}

}  // namespace

TEST_F(Computer_Player, ARaidedTownSendsItsFewSoldiersOut) {
  // Two soldiers are short of an attack group (and of a rush's three): from the eighth minute
  // they go out at once when the town is raided, among five players or two, though they wait
  // in a group that is not full; before it they stay. Among five a lone soldier goes too, from
  // the fifteenth minute, or sooner once the raid has left the town three workers.
  struct Case {
    const char* name;
    int players;
    uint32_t ms;
    int soldiers;
    bool attacks;
    int workers = 0;  // the workers the town keeps; 0 keeps all it has
  };
  for (const Case& c : {Case{"five players", 5, 480000, 2, true}, Case{"two players, early", 2, 400000, 2, false},
                        Case{"two players, from the eighth minute", 2, 480000, 2, true},
                        Case{"two players, from the first attack time", 2, 700000, 2, true},
                        Case{"five players, one soldier, early", 5, 480000, 1, false},
                        Case{"five players, one soldier, from the fifteenth minute", 5, 890000, 1, true},
                        Case{"five players, one soldier, early, three workers left", 5, 480000, 1, true, 3},
                        Case{"two players, one soldier, three workers left", 2, 700000, 1, false, 3},
                        Case{"two players, one soldier", 2, 700000, 1, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart_alone(c.players, c.ms, 80));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    player(2).set_attribute(6, 1.0f);
    // The town's own soldiers fall, so that it holds the two alone.
    clear_soldiers_of_player_2();
    for (int i = 0; i < c.soldiers; ++i) ASSERT_TRUE(player(2).make_object(74, home->x + 3 + float(i), home->y + 3, 0));
    // A lone soldier's town has nothing to train a second one with.
    if (c.soldiers == 1)
      for (int r = 0; r < 4; ++r) player(2).set_attribute(r, 0.0f);
    if (c.workers > 0) {
      int kept = 0;
      const auto listed = player(2).objects->listed();
      for (KVO_Static_Object* o : std::vector<KVO_Static_Object*>(listed.begin(), listed.end()))
        if (o && o->is_worker_class() && o->state == KVO_Static_Object::STATE_ALIVE && ++kept > c.workers)
          o->clear_hit_points();
      ASSERT_GE(kept, c.workers) << "the town had the workers to keep";
    }
    // The two wait a while as the town has them, in a group once there is one to join.
    g->steps(100);
    ASSERT_NO_FATAL_FAILURE(raid_a_worker_of_player_2());
    EXPECT_EQ(attack_group_sets_out(false), c.attacks);
    // A lone soldier may stand in a group that set out before; the town's one sending of its
    // few, which the raid sets off, is what must happen.
    if (c.soldiers == 1) {
      g->steps(300);
      EXPECT_EQ(ai(2).information_ai.get_goal(3) == 1, c.attacks);
    }
  }
}

TEST_F(Computer_Player, ATownShortOfAGroupSendsItsFewSoldiersOnceTheLateGameBegins) {
  // Two soldiers in a town left alone wait for a whole attack group; once the late game has
  // begun they go out, so that the town does not end the game without ever attacking.
  struct Case {
    const char* name;
    bool late;
  };
  for (const Case& c : {Case{"before the late game", false}, Case{"in the late game", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart_alone(2, 480000));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    player(2).set_attribute(6, 1.0f);
    clear_soldiers_of_player_2();
    // The late game's goal, as its timer sets it twenty minutes after the ninth worker.
    if (c.late) ai(2).information_ai.set_goal(0, 1);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(player(2).make_object(74, home->x + 3 + float(i), home->y + 3, 0));
    // With no enemy in sight yet, the group goes out looking for one.
    EXPECT_EQ(attack_group_sets_out(true), c.late);
  }
}

TEST_F(Computer_Player, ARaidedFirstAgeTownOfACrowdedGameKeepsTheIronAgesFood) {
  // Raided, with its workers made and 400 food, a town of two players spends the food on
  // soldiers and workers; among five it keeps it for the Iron Age but for two soldiers, and
  // with carbon to spare puts its carbon gatherers on food.
  struct Case {
    const char* name;
    int players;
    bool keeps;
  };
  for (const Case& c : {Case{"five players", 5, true}, Case{"two players", 2, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(c.players, 2000));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    ASSERT_TRUE(make(2, 70, home->x - 7, home->y + 6)) << "a house";
    ASSERT_TRUE(make(2, 12, home->x + 7, home->y + 7)) << "a barracks";
    // Workers enough that the raid leaves the five a saving town keeps.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(player(2).make_object(83, home->x - 3, home->y - 3 + float(i), 0));
    ASSERT_NO_FATAL_FAILURE(raid_a_worker_of_player_2());
    player(2).set_attribute(0, 400.0f), player(2).set_attribute(1, 1000.0f), player(2).set_attribute(2, 1000.0f);
    float least = 400.0f;
    // Saving with carbon to spare, the town's carbon gatherers' share goes to food.
    bool carbon_to_food = false;
    for (int i = 0; i < 600; ++i) {
      g->steps(1);
      least = std::min(least, player(2).attribute(0));
      carbon_to_food = carbon_to_food || (ai(2).tactical_ai.get_strategic_number(120) <= 5 &&
                                          ai(2).tactical_ai.get_strategic_number(117) >= 85);
    }
    EXPECT_EQ(least >= 250.0f, c.keeps) << "least food " << least;
    EXPECT_EQ(carbon_to_food, c.keeps);
    if (!c.keeps) continue;
    // Its Iron Age comes while it still saves, carbon to spare: the age's own shares hold
    // (with food in reach, which the test map has none of).
    ASSERT_EQ(ai(2).information_ai.get_goal(1), 1) << "still saving";
    KVO_Static_Object* bush = make(0, 59, home->x + 6, home->y);
    ASSERT_TRUE(bush);
    player(2).notify_tile_seen(int32_t(bush->x), int32_t(bush->y));
    player(2).set_attribute(6, 1.0f);
    g->steps(100);
    EXPECT_LT(ai(2).tactical_ai.get_strategic_number(117), 85) << "food share in the Iron Age";
    EXPECT_EQ(ai(2).tactical_ai.get_strategic_number(120), 25) << "carbon share in the Iron Age";
  }
}

TEST_F(Computer_Player, ACrowdedTownNearlyAtTheIronAgesFoodSpendsNoneOfIt) {
  // Raided, a saving town of five players with 400 food still pays for two soldiers; within a
  // soldier's cost of the research it spends nothing, so the research is not put off again.
  // A town of two players does not save at all.
  struct Case {
    const char* name;
    int players;
    float food;
    bool keeps;
  };
  for (const Case& c : {Case{"five players, 460 food", 5, 460.0f, true}, Case{"five players, 400 food", 5, 400.0f, false},
                        Case{"two players, 460 food", 2, 460.0f, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart(c.players, 2000));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    ASSERT_TRUE(make(2, 70, home->x - 7, home->y + 6)) << "a house";
    ASSERT_TRUE(make(2, 12, home->x + 7, home->y + 7)) << "a barracks";
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(player(2).make_object(83, home->x - 3, home->y - 3 + float(i), 0));
    ASSERT_NO_FATAL_FAILURE(raid_a_worker_of_player_2());
    player(2).set_attribute(0, c.food), player(2).set_attribute(1, 1000.0f), player(2).set_attribute(2, 1000.0f);
    float least = c.food;
    for (int i = 0; i < 600; ++i) {
      g->steps(1);
      least = std::min(least, player(2).attribute(0));
    }
    EXPECT_EQ(least >= c.food, c.keeps) << "least food " << least;
  }
}

TEST_F(Computer_Player, ARichTownOfThreeOrMoreTrainsPastItsLateArmyLateInTheGame) {
  // Late in the game a town holding its late army (28 at the default level) stops training;
  // among three players or more one with food and ore to spare trains on, and one short of
  // ore keeps what it has for a command centre. Among two nothing changes.
  struct Case {
    const char* name;
    int players;
    float ore;
    bool trains;
  };
  for (const Case& c : {Case{"three players, rich", 3, 1000.0f, true}, Case{"three players, little ore", 3, 100.0f, false},
                        Case{"two players, rich", 2, 1000.0f, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(restart_alone(c.players, 2000, 80));
    KVO_Static_Object* home = ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
    ASSERT_TRUE(home);
    player(2).set_attribute(6, 1.0f);
    ASSERT_TRUE(make(2, 12, home->x + 8, home->y + 8)) << "a barracks";
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(make(2, 70, home->x - 12 + 3 * float(i % 5), home->y - 12 - 3 * float(i / 5)));
    clear_soldiers_of_player_2();
    ai(2).information_ai.set_goal(0, 1);  // the late game's goal
    for (int i = 0; i < 28; ++i)
      ASSERT_TRUE(player(2).make_object(74, home->x + 4 + float(i % 7), home->y - 4 + float(i / 7), 0));
    auto soldiers = [&] {
      int n = 0;
      for (KVO_Static_Object* o : player(2).objects->listed())
        if (o && o->master && o->master->type_code == 70 && !o->is_worker_class() &&
            o->state == KVO_Static_Object::STATE_ALIVE)
          ++n;
      return n;
    };
    ASSERT_EQ(soldiers(), 28);
    bool trained = false;
    for (int i = 0; i < 1500 && !trained; ++i) {
      player(2).set_attribute(0, 1000.0f), player(2).set_attribute(2, c.ore);
      g->steps(1);
      trained = soldiers() > 28;
    }
    EXPECT_EQ(trained, c.trains) << "soldiers " << soldiers();
  }
}
