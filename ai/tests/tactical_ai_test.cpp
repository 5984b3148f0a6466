// The tactical AI at work in real games on the default world: its cycle within the world's
// AI time budget and the turn it hands on, the spread of gatherers over the resources, and
// workers that gather the scripts' resources and help build a foundation.
#include "ai/tests/computer_player_fixture.h"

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

}  // namespace
