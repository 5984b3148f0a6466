// The tactical AI between its turns, in games of the default world: a raid on a computer
// player's town through the world step brings its soldiers out and sends its workers away;
// the attack notices its units send answer once, and only where they should; a blocked
// building's soldiers step aside at most once in 3 s.
#include <functional>

#include "ai/tests/computer_player_fixture.h"

namespace {

constexpr int16_t SOLDIER = 74, ARCHER = 4, BARRACKS = 12;
constexpr int32_t ORDER_ATTACK = 600, ORDER_FLEE = 707, ORDER_MOVE = 710;

class Tactical_Notices : public Computer_Player {
 protected:
  KVO_Static_Object* town() { return ai(2).find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1); }
  int32_t attacks_on(int32_t target) {
    int32_t n = 0;
    for (const Unit_AI_Order& o : unit_ai_orders()) n += o.order == ORDER_ATTACK && o.target == target;
    return n;
  }
  // The player's notice of one of its units hit, as the unit's AI gives it.
  void hit(KVO_Static_Object* victim, KVO_Static_Object* attacker) {
    player(2).notify(victim->id, 2, 513, attacker->id, 0, 0);
  }
};

// Player 1's soldier, sent by a command record against a worker beside player 2's command
// centre: player 2's archers or soldiers in the town go for it, the workers round the victim
// run for the command centre or away, and the attack is remembered against player 1.
TEST_F(Tactical_Notices, ARaidOnTheTownBringsTheSoldiersAndSendsTheWorkersAway) {
  for (const int16_t guard_kind : {ARCHER, SOLDIER}) {
    SCOPED_TRACE(guard_kind == ARCHER ? "archers" : "soldiers");
    start(2, {2});
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    KVO_Static_Object* home = town();
    ASSERT_TRUE(home);
    ASSERT_FALSE(t.civilians.ids.empty());
    KVO_Static_Object* victim = g->world.get_object(t.civilians.ids[0]);
    ASSERT_TRUE(victim);
    // Guards in the town, too far from the victim to count as its defenders.
    std::vector<int32_t> guards;
    for (int i = 0; i < 3; ++i) {
      const float side = victim->y > home->y ? -1.0f : 1.0f;
      KVO_Static_Object* s = make(2, guard_kind, home->x + float(i), home->y + side * 17);
      ASSERT_TRUE(s);
      guards.push_back(s->id);
    }
    KVO_Static_Object* raider = make(1, SOLDIER, victim->x + 2, victim->y);
    ASSERT_TRUE(raider);
    const int32_t raider_id = raider->id;
    g->world.command->send_order_units(1, &raider_id, 1, victim->id, victim->x, victim->y, 0);
    bool answered = false, ran = false, went = false;
    for (int i = 0; i < 600 && !(answered && ran && went); ++i) {
      g->steps(1);
      for (const Unit_AI_Order& o : unit_ai_orders()) {
        if (o.order == ORDER_ATTACK && o.target == raider_id && std::count(guards.begin(), guards.end(), o.unit))
          answered = true;
        if ((o.order == ORDER_MOVE || o.order == ORDER_FLEE) && o.priority == 100 && t.civilians.has(o.unit))
          ran = true;
      }
      // The order is taken up: a guard's own AI holds the raider as its target.
      for (const int32_t id : guards)
        if (KVO_Static_Object* s = g->world.get_object(id); s && s->get_unit_ai())
          went = went || s->get_unit_ai()->get_target_id() == raider_id;
      handler->sent.clear();
    }
    EXPECT_TRUE(answered) << "no guard of the town was sent";
    EXPECT_TRUE(went) << "no guard of the town went for the raider";
    EXPECT_TRUE(ran) << "no worker ran";
    EXPECT_EQ(t.town_under_attack, 1);
    EXPECT_GT(t.hits_by_player[1], 0);
    bool remembered = false;
    for (const auto& a : ai(2).information_ai.attacks) remembered = remembered || (a.used >= 0 && a.attacker == 1);
    EXPECT_TRUE(remembered) << "the attack memory has it";
  }
}

// Outside the town, the notices that bring no answer at all, and those that bring one.
TEST_F(Tactical_Notices, AnAttackOutsideTheTownIsAnsweredOnceAndOnlyWhereItShould) {
  // Player 1 neutral, so that nobody fights of its own accord while the notices are given.
  start(2, {2}, {1});
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  KVO_Static_Object* home = town();
  ASSERT_TRUE(home);
  // Far from the town (sn 74 20) on the 64-tile map, with three soldiers near.
  const float x = home->x > 32 ? home->x - 34 : home->x + 34, y = home->y;
  KVO_Static_Object* victim = make(2, ARCHER, x, y);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(make(2, ARCHER, x + 3, y + float(i)));
  KVO_Static_Object* attacker = make(1, SOLDIER, x - 1.5f, y);
  ASSERT_TRUE(victim && attacker);
  int16_t missile_master = -1;
  for (const auto& m : player(1).masters)
    if (m && m->type_code == 60 && missile_master < 0) missile_master = m->id;
  ASSERT_GE(missile_master, 0);
  KVO_Static_Object* missile = make(1, missile_master, x - 1, y);
  ASSERT_TRUE(missile);
  t.set_strategic_number(229, 1);   // the numbers as given, unscaled by difficulty
  t.set_strategic_number(74, 20);
  // No groups, and a step for the soldiers to see the attacker.
  t.set_strategic_number(42, 0), t.set_strategic_number(36, 0);
  g->steps(2);
  t.delete_groups_of_type(-1);
  struct Case {
    const char* what;
    std::function<void()> set_up;
    bool answered;
  };
  AI_Unit_Group* group = nullptr;
  auto group_victim = [&](int32_t type, int32_t action) {
    group = t.create_group(1);
    group->type = type, group->action = action;
    group->add_unit(victim->id, g->world.time);
  };
  auto ungroup = [&] {
    if (group) t.delete_group(group->id);
    group = nullptr;
  };
  const Case cases[] = {
      {"a missile is no attacker", [&] { hit(victim, missile); }, false},
      {"a soldier is", [&] { hit(victim, attacker); }, true},
      {"a second hit in the same update", [&] { hit(victim, attacker), hit(victim, attacker); }, true},
      {"an attacking group that ignores attacks",
       [&] {
         t.set_strategic_number(231, 1);
         group_victim(AI_Unit_Group::LAND_ATTACK, AI_Unit_Group::ATTACK);
         hit(victim, attacker);
       },
       false},
      {"an explore group", [&] { group_victim(AI_Unit_Group::LAND_EXPLORE, AI_Unit_Group::EXPLORE), hit(victim, attacker); },
       false},
      {"sn 19 at 0", [&] { t.set_strategic_number(19, 0), hit(victim, attacker); }, false},
      {"the town is under attack", [&] { t.town_under_attack = 1, hit(victim, attacker); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.set_strategic_number(231, 0), t.set_strategic_number(19, 50), t.town_under_attack = 0;
    t.attacked_this_update.clear(), t.tasked_this_update.clear();
    handler->sent.clear();
    const int32_t hits = t.hits_by_player[1];
    c.set_up();
    const int32_t n = attacks_on(attacker->id);
    if (c.answered) {
      // Half the four free soldiers (sn 19 50).
      EXPECT_EQ(n, 2);
    } else {
      EXPECT_EQ(n, 0);
    }
    if (std::string(c.what) == "the town is under attack") {
      EXPECT_EQ(t.hits_by_player[1], hits + 1) << "the attacker is still counted against";
    }
    ungroup();
  }
}

// A lone worker far from the town, hit by a soldier or shot at by an archer, runs for the
// command centre or away; a worker beside it runs too, and the attacker is no worker's match.
TEST_F(Tactical_Notices, AWorkerAttackedAwayFromHelpRuns) {
  struct Case {
    const char* what;
    int16_t attacker;
  };
  const Case cases[] = {{"in melee", SOLDIER}, {"from range", ARCHER}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(2, {2}, {1});
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(74, 20);
    KVO_Static_Object* home = town();
    ASSERT_TRUE(home);
    const float x = home->x > 32 ? home->x - 34 : home->x + 34, y = home->y;
    KVO_Static_Object* victim = make(2, 83, x, y);
    KVO_Static_Object* beside = make(2, 83, x, y + 2);
    KVO_Static_Object* attacker = make(1, c.attacker, x - 2, y);
    ASSERT_TRUE(victim && beside && attacker);
    g->steps(2);
    t.attacked_this_update.clear(), t.tasked_this_update.clear();
    handler->sent.clear();
    hit(victim, attacker);
    std::vector<int32_t> ran;
    for (const Unit_AI_Order& o : unit_ai_orders())
      if ((o.order == ORDER_MOVE || o.order == ORDER_FLEE) && o.priority == 100) ran.push_back(o.unit);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), victim->id), 1) << "the victim";
    EXPECT_EQ(std::count(ran.begin(), ran.end(), beside->id), 1) << "the worker beside it";
  }
}

// A worker attacked by one soldier away from the town, with helpers beside it and many other
// workers elsewhere: the helpers stand and fight only when, counting every worker's blows on
// the soldier and the soldier's on every worker, the soldier would fall first. A soldier
// (45 hit points, 3 damage a second on a worker) against n workers (25 each, 1 a second on
// it) falls in 45 / n seconds and needs 25 n / 3n to kill them: fight from n = 6 on.
TEST_F(Tactical_Notices, WorkersBesetByOneSoldierFightOnlyWhenTheyWouldWin) {
  struct Case {
    const char* what;
    int helpers;
    bool fight;
  };
  const Case cases[] = {{"three workers", 2, false}, {"six workers", 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(2, {2}, {1});
    g->steps(1);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    KVO_Static_Object* home = town();
    ASSERT_TRUE(home);
    const float x = home->x > 32 ? home->x - 30 : home->x + 30, y = home->y;
    KVO_Static_Object* victim = make(2, 83, x, y);
    ASSERT_TRUE(victim);
    std::vector<int32_t> helpers;
    for (int i = 0; i < c.helpers; ++i) {
      KVO_Static_Object* h = make(2, 83, x + float(i % 3) - 1, y + (i < 3 ? 1.5f : -1.5f));
      ASSERT_TRUE(h);
      helpers.push_back(h->id);
    }
    // Enough workers elsewhere that the helpers are fewer than a third of them all.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(make(2, 83, home->x + float(i % 5) - 2, home->y + float(i / 5) + 4));
    KVO_Static_Object* attacker = make(1, SOLDIER, x - 1.5f, y);
    ASSERT_TRUE(attacker);
    g->steps(3);
    ASSERT_GE(t.civilians.count(), 3 * (c.helpers + 1) + 1);
    t.attacked_this_update.clear(), t.tasked_this_update.clear();
    handler->sent.clear();
    hit(victim, attacker);
    int32_t attacking = 0, running = 0;
    for (const Unit_AI_Order& o : unit_ai_orders()) {
      const bool ours = o.unit == victim->id || std::count(helpers.begin(), helpers.end(), o.unit);
      if (!ours) continue;
      attacking += o.order == ORDER_ATTACK && o.target == attacker->id;
      running += (o.order == ORDER_MOVE || o.order == ORDER_FLEE) && o.priority == 100;
    }
    if (c.fight) {
      EXPECT_EQ(attacking, c.helpers + 1) << "every worker takes the soldier on";
      EXPECT_EQ(running, 0);
    } else {
      EXPECT_EQ(attacking, 0);
      EXPECT_EQ(running, c.helpers + 1) << "every worker runs";
    }
  }
}

// A building with no room for what it trained: the idle soldiers round it step 4 tiles away,
// once in 3 s of world time.
TEST_F(Tactical_Notices, ABlockedBuildingScattersItsSoldiersOnceInThreeSeconds) {
  start(2, {2});
  g->steps(1);
  KVO_Static_Object* home = town();
  ASSERT_TRUE(home);
  KVO_Static_Object* barracks = make(2, BARRACKS, home->x + 10, home->y + 10);
  ASSERT_TRUE(barracks);
  auto soldier_by = [&] {
    return make(2, SOLDIER, barracks->x + barracks->master->x_radius + 1, barracks->y);
  };
  auto scattered = [&](KVO_Static_Object* s) {
    int32_t n = 0;
    for (const Unit_AI_Order& o : unit_ai_orders()) n += o.unit == s->id && o.order == ORDER_MOVE && o.priority == 50;
    handler->sent.clear();
    return n;
  };
  // Nothing scatters in a game's first 3 s.
  run_until(3500);
  KVO_Static_Object* first = soldier_by();
  ASSERT_TRUE(first);
  handler->sent.clear();
  g->game->notify(104, 2, SOLDIER, barracks->id, 0);
  EXPECT_EQ(scattered(first), 1);
  g->game->notify(104, 2, SOLDIER, barracks->id, 0);
  EXPECT_EQ(scattered(first), 0) << "again within 3 s";
  run_until(g->world.time + 3000);
  KVO_Static_Object* second = soldier_by();
  ASSERT_TRUE(second);
  handler->sent.clear();
  g->game->notify(104, 2, SOLDIER, barracks->id, 0);
  EXPECT_EQ(scattered(second), 1) << "3 s later";
}

}  // namespace
