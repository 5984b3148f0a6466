// The tactical AI at work in real games on the default world: its cycle within the world's
// AI time budget and the turn it hands on, the spread of gatherers over the resources, and
// workers that gather the scripts' resources and help build a foundation.
#include <map>

#include "ai/tests/computer_player_fixture.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"

namespace {

constexpr int16_t HOUSE = 70;

class Tactical_AI : public Computer_Player {};

KVO_Static_Object* town_of(VORSK_Main_Decision_AI& ai) {
  return ai.find_object(-1, 109, -1, -1, -1, -1, -1, -1, -1);
}

// Budget 0 runs no step and keeps the turn; a budget the still clock never spends runs the
// whole cycle in one update, hands the turn on once and starts again at step 0.
TEST_F(Tactical_AI, TheCycleRunsWithinTheBudgetAndHandsTheTurnOn) {
  start(3, {2, 3});
  g->steps(1);
  const int32_t holder = g->world.ai_token;
  ASSERT_TRUE(holder == 2 || holder == 3);
  const int32_t other = holder == 2 ? 3 : 2;
  const int32_t base = g->world.ai_allowance_base;
  g->world.ai_allowance_base = 0;
  const int32_t step_before = ai(holder).tactical_ai.current_step;
  g->steps(3);
  EXPECT_EQ(g->world.ai_token, holder) << "no budget, no hand-over";
  EXPECT_EQ(ai(holder).tactical_ai.current_step, step_before) << "no budget, no step";
  g->world.ai_allowance_base = base;
  // The manual clock stands still: no step ever spends the budget.
  g->steps(1);
  EXPECT_EQ(g->world.ai_token, other);
  EXPECT_EQ(ai(holder).tactical_ai.current_step, 0);
  g->steps(1);
  EXPECT_EQ(g->world.ai_token, holder) << "the turn goes round the two computer players";
}

// On the work clock a budget of a few milliseconds slices the cycle over several world
// steps, at the same places in two games of the same seed; the budget is whole again at
// every world step whatever the one before spent.
TEST_F(Tactical_AI, TheWorkClockSlicesTheCycleAlikeOnEveryRun) {
  auto steps_seen = [&] {
    start(2, {2});
    // Enough workers that handing each its task takes longer than one world step's budget.
    for (int i = 0; i < 40; ++i) make(2, 83, 10.0f + float(i % 8), 10.0f + float(i / 8));
    g->world.ai_work_clock = true;
    std::vector<int32_t> seen;
    for (int i = 0; i < 120; ++i) {
      g->steps(1);
      seen.push_back(ai(2).tactical_ai.current_step);
      EXPECT_LE(g->world.ai_allowance, g->world.ai_allowance_base);
    }
    g->world.ai_work_clock = false;
    return seen;
  };
  const std::vector<int32_t> first = steps_seen();
  const std::vector<int32_t> second = steps_seen();
  EXPECT_EQ(first, second);
  int32_t cycles = 0, sliced = 0;
  for (size_t i = 1; i < first.size(); ++i) {
    cycles += first[i] < first[i - 1] || (first[i] == 0 && first[i - 1] == 0);
    sliced += first[i] != 0;
  }
  EXPECT_GT(cycles, 1) << "whole cycles end";
  EXPECT_GT(sliced, 1) << "and a cycle stops between steps when its budget is spent";
}

// The wanted gatherers by resource from the scripts' percentages: all at 0 want nobody;
// 40/30/20/10 of 7 give 3, 2, 1, 1; 50 % of 7 gives 3, the single-precision hundredth
// putting the half below it.
TEST_F(Tactical_AI, GathererTargetsFollowThePercentages) {
  start(2, {2});
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  struct Case {
    const char* what;
    std::array<int32_t, 4> percent;   // food, carbon, metal, nova
    int32_t records, desired;
    std::array<int32_t, 4> wanted;
  };
  const Case cases[] = {
      {"all at 0", {0, 0, 0, 0}, 7, 12, {0, 0, 0, 0}},
      {"40/30/20/10", {40, 30, 20, 10}, 7, 7, {3, 2, 1, 1}},
      {"half of 7", {50, 0, 0, 0}, 7, 3, {3, 0, 0, 0}},
      {"the rest of the desired spread too", {50, 50, 0, 0}, 4, 8, {4, 4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [n, v] : {std::pair{117, c.percent[0]}, {120, c.percent[1]}, {119, c.percent[2]}, {118, c.percent[3]}})
      t.set_strategic_number(n, v);
    for (int32_t n = 156; n <= 159; ++n) t.set_strategic_number(n, 0);
    while (t.gatherer_count > 0) t.remove_gatherer(t.gatherer_records[0][0]);
    // Records of the player's own civilians, each with a kind.
    for (int32_t i = 0; i < c.records; ++i) {
      KVO_Static_Object* o = make(2, 83, 20.0f + float(i), 20.0f);
      ASSERT_TRUE(o);
      auto* r = t.add_gatherer(o->id);
      ASSERT_TRUE(r);
      (*r)[1] = 0;
    }
    t.desired_gatherer_count = c.desired;
    t.compute_gatherer_targets();
    EXPECT_EQ(t.desired_gatherers_by_resource, c.wanted);
  }
  // Records stay packed: removing the first of three moves the other two down.
  while (t.gatherer_count > 0) t.remove_gatherer(t.gatherer_records[0][0]);
  for (int32_t id : {11, 12, 13}) t.add_gatherer(id);
  EXPECT_EQ(t.remove_gatherer(11), 1);
  EXPECT_EQ(t.gatherer_count, 2);
  EXPECT_EQ(t.gatherer_records[0][0], 12);
  EXPECT_EQ(t.gatherer_records[1][0], 13);
  EXPECT_EQ(t.gatherer_records[2][0], -1);
  EXPECT_EQ(t.add_gatherer(-1), nullptr);
}

// In a game of the default world the computer player's workers gather what its scripts
// ask for, ore and nova too when the percentages call for them (the extras the scripts
// leave alone), and the amounts come home to the player.
TEST_F(Tactical_AI, WorkersGatherEveryResourceTheScriptsAskFor) {
  start(2, {2});
  g->world.ai_work_clock = true;
  g->steps(1);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(158, 30);
  t.set_strategic_number(159, 30);
  // Ore and nova cost the player nothing yet: their stock only rises by what comes home.
  KVO_Player& p = player(2);
  const float ore = p.attribute(2), nova = p.attribute(3);
  for (int i = 0; i < 6000 && (p.attribute(2) <= ore || p.attribute(3) <= nova); ++i) g->steps(1);
  EXPECT_GT(p.attribute(2), ore) << "ore came home";
  EXPECT_GT(p.attribute(3), nova) << "nova came home";
  int32_t kinds = 0;
  for (int r = 0; r < 4; ++r) kinds += t.get_gatherer_count(r) > 0;
  EXPECT_GE(kinds, 3) << "gatherers on several resources at once";
  g->world.ai_work_clock = false;
}

// Gatherers at work move when the shares change: once carbon is wanted by nobody and ore by
// all, every carbon gatherer goes to ore after it has brought home its quota. Deliveries at
// a drop site counted toward no quota, so a gatherer that never went idle kept its first
// resource for the whole game and the towns ran out of food and ore.
TEST_F(Tactical_AI, GatherersAtWorkMoveToTheResourceTheSharesAskFor) {
  start(2, {2});
  g->world.ai_work_clock = true;
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  for (int i = 0; i < 3000 && t.get_gatherer_count(1) < 2; ++i) g->steps(1);
  ASSERT_GE(t.get_gatherer_count(1), 2) << "workers at work on carbon";
  // All ore from now on, whatever the scripts ask (they set the percentages on their passes).
  for (int i = 0; i < 6000 && t.get_gatherer_count(1) > 0; ++i) {
    for (int32_t n : {117, 118, 120}) t.set_strategic_number(n, 0);
    t.set_strategic_number(119, 100);
    g->steps(1);
  }
  EXPECT_EQ(t.get_gatherer_count(1), 0) << "carbon gatherers moved on";
  EXPECT_GE(t.get_gatherer_count(2), 2) << "to ore";
  g->world.ai_work_clock = false;
}

// A foundation of the computer player's with nobody on it draws the nearest free worker,
// who builds it to the end.
TEST_F(Tactical_AI, AWorkerHelpsBuildAFoundationThatExists) {
  start(2, {2});
  g->steps(1);
  KVO_Static_Object* home = town_of(ai(2));
  ASSERT_TRUE(home);
  KVO_Static_Object* site = player(2).make_object(HOUSE, home->x + 6, home->y + 6, 0);
  ASSERT_TRUE(site);
  ASSERT_EQ(site->state, KVO_Static_Object::STATE_BUILDING);
  // Help comes once the initial exploration is done or 90 s have passed.
  int32_t helper = -1;
  for (int i = 0; i < 1500 && helper == -1; ++i) {
    g->steps(1);
    for (int32_t id : ai(2).tactical_ai.civilians.ids)
      if (KVO_Static_Object* o = g->world.get_object(id); o && o->get_unit_ai() &&
                                                         o->get_unit_ai()->get_current_action() == 602 &&
                                                         o->get_unit_ai()->get_target_id() == site->id)
        helper = id;
  }
  ASSERT_NE(helper, -1) << "nobody came to build";
  for (int i = 0; i < 3000 && site->state == KVO_Static_Object::STATE_BUILDING; ++i) g->steps(1);
  EXPECT_EQ(site->state, KVO_Static_Object::STATE_ALIVE) << "the house was finished";
}

// A computer player's worker whose job ends is free for the next one: a worker that the
// gatherer step takes for busy (its unit AI still gathering, hunting or walking) has the
// order or the action that makes it so. An idle worker that started a task of its own kept
// its last activity, looked busy to the gatherer step and was never sent anywhere again,
// so the towns ran short of food once their first bushes were eaten.
TEST_F(Tactical_AI, AWorkerWhoseJobEndsIsFreeForTheNext) {
  start(2, {1, 2});
  g->world.ai_work_clock = true;
  struct Seen {
    int32_t since = -1, longest = 0;
  };
  std::map<int32_t, Seen> idle;   // worker id -> steps taken for busy with nothing to do
  int32_t jobs_ended = 0;
  std::map<int32_t, int32_t> last_order;
  for (int step = 0; step < 6000; ++step) {
    g->steps(1);
    for (int n : {1, 2})
      for (int32_t id : ai(n).tactical_ai.civilians.ids) {
        KVO_Static_Object* o = g->world.get_object(id);
        UnitAIModule* u = o ? o->get_unit_ai() : nullptr;
        if (!u || o->state != KVO_Static_Object::STATE_ALIVE) continue;
        const int32_t a = u->get_current_action(), order = u->get_current_order();
        if (order == -1 && last_order.count(id) && last_order[id] != -1) ++jobs_ended;
        last_order[id] = order;
        const bool looks_busy = a == 609 || a == 613 || a == 610;
        const bool is_busy = order != -1 || o->has_action_of_type(5) || o->has_action_of_type(110) ||
                             o->has_action_of_type(1) || o->resource_amount > 0;
        Seen& s = idle[id];
        if (looks_busy && !is_busy) {
          if (s.since == -1) s.since = step;
          s.longest = std::max(s.longest, step - s.since + 1);
        } else {
          s.since = -1;
        }
      }
  }
  g->world.ai_work_clock = false;
  EXPECT_GT(jobs_ended, 10) << "workers finished jobs";
  for (const auto& [id, s] : idle) EXPECT_LT(s.longest, 100) << "worker " << id << " idle but taken for busy";
}

}  // namespace

namespace {

constexpr int16_t SOLDIER = 74;

class Tactical_Groups : public Computer_Player {
 protected:
  int32_t groups_of(int32_t type) {
    int32_t n = 0;
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    for (const AI_Unit_Group* g = t.group_list.next; g != &t.group_list; g = g->next) n += g->type == type;
    return n;
  }
};

// How many explore and attack groups an army makes, by the scripts' sizes: 25 soldiers in
// explore groups of 5 (at most 1) leave 20 for attack groups of 6, ceil(20 / 6) = 4; an army
// that exactly fills its explore groups makes no attack group; a minimum of 0 makes none.
TEST_F(Tactical_Groups, TheArmyMakesExploreAndAttackGroupsBySize) {
  start(2, {2});
  g->steps(1);
  KVO_Static_Object* home = town_of(ai(2));
  ASSERT_TRUE(home);
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(make(2, SOLDIER, home->x + 5 + float(i % 5), home->y + 5 + float(i / 5)));
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  ASSERT_EQ(t.soldiers.count(), 25);
  struct Case {
    const char* what;
    int32_t sn43, sn42, sn16, sn36;
    int32_t explore, attack;
  };
  const Case cases[] = {
      {"25 soldiers", 5, 1, 6, 10, 1, 4},
      // A script's explore size is a switch: any size above 0 is 1.
      {"explore groups take them all", 5, 25, 6, 10, 25, 0},
      {"attack groups capped", 5, 1, 6, 2, 1, 2},
      {"a minimum of 0 makes no group", 0, 1, 0, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.delete_groups_of_type(-1);
    t.set_strategic_number(229, 1);   // the sizes as given, unscaled by difficulty
    t.set_strategic_number(43, c.sn43), t.set_strategic_number(42, c.sn42);
    t.set_strategic_number(16, c.sn16), t.set_strategic_number(36, c.sn36);
    t.set_strategic_number(98, -1);
    t.setup_land_groups();
    EXPECT_EQ(groups_of(AI_Unit_Group::LAND_EXPLORE), c.explore);
    EXPECT_EQ(groups_of(AI_Unit_Group::LAND_ATTACK), c.attack);
  }
  // A surplus attack group marked not to be refilled stops the deletion.
  t.delete_groups_of_type(-1);
  t.set_strategic_number(43, 5), t.set_strategic_number(42, 1), t.set_strategic_number(16, 6);
  t.set_strategic_number(36, 10);
  t.setup_land_groups();
  for (AI_Unit_Group* gr = t.group_list.next; gr != &t.group_list; gr = gr->next) {
    gr->add_unit(t.soldiers.ids[0], g->world.time);
    if (gr->type == AI_Unit_Group::LAND_ATTACK) gr->flags |= AI_Unit_Group::RETREATED;
  }
  t.set_strategic_number(36, 1);
  t.setup_land_groups();
  EXPECT_EQ(groups_of(AI_Unit_Group::LAND_ATTACK), 4) << "the first attack group's flag keeps them all";
}

// In a game, a computer player's soldiers form an attack group once attacks are allowed:
// it fills, gathers, is launched and its members go for the enemy's town.
TEST_F(Tactical_Groups, SoldiersFormAnAttackGroupThatGoesForTheEnemy) {
  start(2, {2});
  g->world.ai_work_clock = true;
  g->steps(1);
  KVO_Static_Object* home = town_of(ai(2));
  ASSERT_TRUE(home);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(make(2, SOLDIER, home->x + 4 + float(i % 3), home->y + 4 + float(i / 3)));
  // The enemy's town in sight, as explorers would have found it.
  player(2).visible_map->reveal_rectangle(0, 0, g->world.map->width - 1, g->world.map->height - 1, false);
  // What a script sets: no explore group, one attack group of 4, attacks allowed at once.
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  t.set_strategic_number(229, 1);
  t.set_strategic_number(42, 0), t.set_strategic_number(43, 1);
  t.set_strategic_number(16, 4), t.set_strategic_number(26, 4), t.set_strategic_number(36, 1);
  t.set_strategic_number(98, -1);
  t.set_strategic_number(104, 0);
  const AI_Unit_Group* attack = nullptr;
  int32_t attackers = 0;
  for (int i = 0; i < 3000 && attackers == 0; ++i) {
    g->steps(1);
    attack = t.find_group(-1, AI_Unit_Group::LAND_ATTACK, AI_Unit_Group::ATTACK, -1);
    if (!attack || attack->target_id == -1) continue;
    KVO_Static_Object* target = g->world.get_object(attack->target_id);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->owner, g->world.get_player(1)) << "the enemy's";
    for (int32_t m = 0; m < attack->unit_count; ++m)
      if (KVO_Static_Object* o = g->world.get_object(attack->unit_ids[size_t(m)]))
        attackers += o->get_unit_ai() && o->get_unit_ai()->get_current_action() == 600;
  }
  for (const AI_Unit_Group* gr = t.group_list.next; gr != &t.group_list; gr = gr->next)
  ASSERT_TRUE(attack) << "no attack group was launched";
  EXPECT_EQ(attack->unit_count, 4);
  EXPECT_GT(attackers, 0) << "its members attack";
  g->world.ai_work_clock = false;
}

}  // namespace

namespace {

constexpr int16_t ARCHER = 4, FLYER = 1490, CARRIER = 1491;

// Air groups of prototypes the test adds (the default world flies nothing): a short air
// attack group whose members stand apart is tasked to gather; one complete and gathered is
// launched with its members stopped; a complete air carrier group sets out without a stop.
// A game of computer player 2 with prototypes of its own added, its numbers unscaled.
class Tactical_Prototypes : public Tactical_Groups {
 protected:
  virtual void add_prototypes() = 0;
  KVO_Static_Object* begin() {
    start(2, {2});
    g->steps(1);
    add_prototypes();
    ai(2).tactical_ai.set_strategic_number(229, 1);
    return town_of(ai(2));
  }
};

class Tactical_Air : public Tactical_Prototypes {
 protected:
  void add_prototypes() override { add_prototype(FLYER, ARCHER, 48), add_prototype(CARRIER, ARCHER, 59); }
  int32_t stops_of(int32_t unit) {
    g->world.command->flush_unit_ai_orders();
    int32_t n = 0;
    for (const auto& r : sent_of(10)) {
      const int32_t order = int16_t(r[8] | r[9] << 8), count = r[1];
      if (order != 706) continue;
      if (count <= 1) n += i32_at(r, 4) == unit;
      for (int32_t k = 0; count >= 2 && k < count; ++k) n += i32_at(r, 40 + 4 * size_t(k)) == unit;
    }
    return n;
  }
};

TEST_F(Tactical_Air, AirGroupsGatherBeforeTheyAreLaunched) {
  KVO_Static_Object* home = begin();
  ASSERT_TRUE(home);
  VORSK_Tactical_AI& t = ai(2).tactical_ai;
  // No explore group; one air attack group of 3; carriers need no escort.
  t.set_strategic_number(42, 0), t.set_strategic_number(17, 3), t.set_strategic_number(27, 3);
  t.set_strategic_number(40, 1), t.set_strategic_number(98, -1), t.set_strategic_number(66, 0);
  std::vector<KVO_Static_Object*> flyers;
  for (float dx : {4.0f, -16.0f}) flyers.push_back(make(2, FLYER, home->x + dx, home->y + 4));
  ASSERT_TRUE(flyers[0] && flyers[1]);
  g->steps(2);
  ASSERT_EQ(t.air_class48_units.count(), 2);
  AI_Unit_Group* attack = t.find_group(-1, AI_Unit_Group::AIR_ATTACK, -1, -1);
  ASSERT_TRUE(attack);
  EXPECT_EQ(attack->unit_count, 2);
  EXPECT_EQ(attack->launch_size, 3);
  EXPECT_GT(attack->gather_task_count, 0) << "short and apart: tasked to gather";
  EXPECT_EQ(attack->action, AI_Unit_Group::IDLE);

  // Complete and gathered: launched, its members stopped for their new task, against the
  // enemy's town in sight with attacks allowed.
  player(2).visible_map->reveal_rectangle(0, 0, g->world.map->width - 1, g->world.map->height - 1, false);
  t.set_strategic_number(104, 0);
  KVO_Static_Object* third = make(2, FLYER, flyers[0]->x, flyers[0]->y + 1);
  ASSERT_TRUE(third);
  for (KVO_Static_Object* f : flyers) f->set_position(third->x, third->y + 2, f->z);
  handler->sent.clear();
  const int32_t attack_id = attack->id;
  for (int i = 0; i < 20 && t.find_group(attack_id, -1, -1, -1)->action != AI_Unit_Group::ATTACK; ++i) g->steps(1);
  const AI_Unit_Group* launched = t.find_group(attack_id, -1, -1, -1);
  EXPECT_EQ(launched->action, AI_Unit_Group::ATTACK);
  KVO_Static_Object* target = g->world.get_object(launched->target_id);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->owner, g->world.get_player(1));
  EXPECT_GT(stops_of(third->id), 0);

  // An air carrier's group: complete at once, and it sets out without being stopped.
  handler->sent.clear();
  KVO_Static_Object* carrier = make(2, CARRIER, home->x - 4, home->y - 4);
  ASSERT_TRUE(carrier);
  g->steps(2);
  const AI_Unit_Group* carriers = t.get_unit_group(carrier->id);
  ASSERT_TRUE(carriers);
  EXPECT_EQ(carriers->type, AI_Unit_Group::AIR_TRANSPORT);
  EXPECT_EQ(carriers->launch_size, 1);
  EXPECT_EQ(carriers->action, AI_Unit_Group::IDLE);
  EXPECT_EQ(stops_of(carrier->id), 0);
}

}  // namespace

namespace {

constexpr int16_t SUPPORTED = 1492, RELIC = 1493, FETCHER = 1494;

// Groups round special units, of prototypes the test adds: an idle class-50 unit with a relic
// in view forms a group going for it with idle soldiers round it, at least one of them even
// with sn 21 at 0; without a relic no group forms; an idle class-51 unit is sent to fetch one.
class Tactical_Support : public Tactical_Prototypes {
 protected:
  void add_prototypes() override {
    add_prototype(SUPPORTED, ARCHER, 50), add_prototype(RELIC, ARCHER, 28), add_prototype(FETCHER, ARCHER, 51);
  }
};

TEST_F(Tactical_Support, ASupportGroupFormsRoundAClass50UnitWithARelicInView) {
  struct Case {
    const char* what;
    bool relic;
    int32_t sn21, members;
  };
  const Case cases[] = {
      {"sn 21 at 0 still takes one soldier", true, 0, 2},
      {"sn 21 at 5 takes both", true, 5, 3},
      {"no relic, no group", false, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KVO_Static_Object* home = begin();
    ASSERT_TRUE(home);
    VORSK_Tactical_AI& t = ai(2).tactical_ai;
    t.set_strategic_number(42, 0), t.set_strategic_number(36, 0);   // no other groups to take the soldiers
    t.set_strategic_number(21, c.sn21);
    KVO_Static_Object* lead = make(2, SUPPORTED, home->x + 5, home->y + 5);
    ASSERT_TRUE(lead);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(make(2, ARCHER, home->x + 6, home->y + 6 + float(i)));
    KVO_Static_Object* relic = c.relic ? make(0, RELIC, home->x + 8, home->y + 3) : nullptr;
    if (c.relic) {
      ASSERT_TRUE(relic);
      player(2).notify_tile_seen(int32_t(relic->x), int32_t(relic->y));
    }
    const AI_Unit_Group* group = nullptr;
    for (int i = 0; i < 10 && !group; ++i) {
      g->steps(1);
      group = t.get_unit_group(lead->id);
    }
    if (c.members == 0) {
      EXPECT_EQ(group, nullptr);
      // A class-51 unit gets a group of its own that sets out to fetch one.
      KVO_Static_Object* fetcher = make(2, FETCHER, home->x - 5, home->y - 5);
      ASSERT_TRUE(fetcher);
      for (int i = 0; i < 10 && !t.get_unit_group(fetcher->id); ++i) g->steps(1);
      const AI_Unit_Group* own = t.get_unit_group(fetcher->id);
      ASSERT_TRUE(own);
      EXPECT_EQ(own->type, AI_Unit_Group::MONK);
      EXPECT_EQ(own->unit_count, 1);
      EXPECT_EQ(own->tasked, 1);
      continue;
    }
    ASSERT_TRUE(group);
    EXPECT_EQ(group->type, AI_Unit_Group::MONK);
    EXPECT_EQ(group->target_id, relic->id);
    EXPECT_EQ(group->unit_count, c.members);
    EXPECT_EQ(group->get_unit(0), lead->id);
  }
}

}  // namespace
