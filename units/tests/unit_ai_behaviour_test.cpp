// The unit AI on a real world: who may be attacked, the search radius, the rating and
// ordering of candidates, the reactions to attacks and deaths, stances, orders and flight,
// and the random sequence around the sight scans.
#include <gtest/gtest.h>

#include <cmath>

#include "fight_world.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_move.h"

using namespace fight_test;

namespace {

// A unit that sees the fight world's units (class 6).
KVO_Combat_Object* fighter(Fight_World& fw, int32_t player, int16_t id, float x, float y, uint8_t stance = 0) {
  KVO_Combat_Object* o = fw.make(player, id, x, y);
  UnitAIModule* ai = o->get_unit_ai();
  // Class 11 is listed because some tests give it to an enemy and still expect the scan to find
  // that enemy.
  ai->scan_classes = {TARGET_CLASS, 11, 35, 9};
  ai->stance = stance;
  return o;
}

// Private prototypes made by give_class; they live until the test ends.
std::vector<std::unique_ptr<KVO_Master_Combat_Object>> masters;

// A private prototype, so that one object's class can change alone.
void give_class(Fight_World& fw, KVO_Static_Object* o, int16_t unit_class) {
  // The copy is taken from the object's present prototype, which must be a combat one. Repeated
  // calls therefore copy the previous private copy, and earlier edits such as a changed reload
  // time carry over.
  auto m = std::make_unique<KVO_Master_Combat_Object>(*static_cast<KVO_Master_Combat_Object*>(o->master));
  m->unit_class = unit_class;
  o->master = m.get();
  // Moving the pointer into the vector leaves the prototype at the same address, so the raw
  // pointer in the object stays valid even when the vector grows.
  masters.push_back(std::move(m));
  (void)fw;
}

class Unit_Mind : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes each test draw the same random numbers whichever tests ran before it.
    skarn_srand(7);
    unit_sight_lists().clear();   // ids repeat from world to world
  }
};

}  // namespace

// Each case reads as unit class, target class and expected answer. Classes 9 and 6 mirror each
// other: 9 may attack 48 but not 2, while 6 may attack 2 but not 48.
TEST_F(Unit_Mind, CanTargetFollowsTheAttackGroups) {
  struct Case {
    int16_t unit_class, target_class;
    int expected;
  } cases[] = {
      {9, 48, 1}, {9, 2, 0}, {6, 2, 1}, {6, 48, 0}, {48, 59, 1}, {57, 43, 1}, {3, 6, 0}, {6, 21, 0}, {48, 28, 0},
  };
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* other = fighter(fw, 2, MELEE, 8.5f, 8.5f);
  for (const Case& c : cases) {
    // The same two objects serve all the cases; only their private prototypes are swapped, so
    // position and owner can't affect the answer.
    give_class(fw, unit, c.unit_class);
    give_class(fw, other, c.target_class);
    EXPECT_EQ(unit->get_unit_ai()->can_target(other), c.expected) << c.unit_class << " on " << c.target_class;
  }
}

TEST_F(Unit_Mind, SearchRadiusByDifficultyAndPlayerKind) {
  Fight_World fw;
  KVO_Combat_Object* human = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* computer = fighter(fw, 2, MELEE, 8.5f, 8.5f);
  // Only player 2 is marked as a computer, so the human column should stay at 12 whatever the
  // difficulty.
  fw.world.players[2]->computer_player = 1;
  // With a full radius of 12, the computer's unit gets a quarter at difficulty 4 (3.0), three
  // eighths at 3 (4.5) and all of it at 2.
  struct Case {
    int32_t difficulty;
    float human, computer;
  } cases[] = {{4, 12.0f, 3.0f}, {3, 12.0f, 4.5f}, {2, 12.0f, 12.0f}};
  for (const Case& c : cases) {
    fw.world.difficulty = c.difficulty;
    EXPECT_FLOAT_EQ(human->get_unit_ai()->search_radius_for_targets(), c.human) << c.difficulty;
    EXPECT_FLOAT_EQ(computer->get_unit_ai()->search_radius_for_targets(), c.computer) << c.difficulty;
  }
  // A quarter of 1 would be 0.25, so this sight reaches the lower limit of one tile.
  computer->master->line_of_sight = 1;
  fw.world.difficulty = 4;
  EXPECT_FLOAT_EQ(computer->get_unit_ai()->search_radius_for_targets(), 1.0f) << "at least one tile";
}

TEST_F(Unit_Mind, KillRatingsStayFiniteWithoutReloadAndUndamageableTargetsRateHigh) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* enemy = fighter(fw, 2, MELEE, 7.5f, 5.5f);
  KVO_Combat_Object* immune = fighter(fw, 2, MELEE, 5.5f, 8.5f);
  give_class(fw, unit, 6);
  // This must follow give_class, so that only the unit's private copy loses its reload time and
  // the enemy's prototype keeps its own.
  static_cast<KVO_Master_Combat_Object*>(unit->master)->reload_time = 0;
  give_class(fw, immune, 48);   // outside the unit's attack group: no damage
  refresh_sight(fw);
  UnitAIModule* ai = unit->get_unit_ai();
  ai->find_best_target(unit->x, 0, unit->y, 0, 1, 0, nullptr, 0, 1, 0, 0);
  const auto c = unit_target_candidates();
  ASSERT_EQ(c.size(), 1u) << "the immune one cannot be targeted at all";
  const float e = unit->calculate_damage_to(enemy);
  ASSERT_GT(e, 0);
  EXPECT_FLOAT_EQ(c[0].kill_rating, enemy->hit_points / e) << "hit points / damage with a reload of 0";
  EXPECT_TRUE(std::isfinite(c[0].score));

  // A unit without attacks can damage nothing: the base unit AI acts on nothing else either.
  static_cast<KVO_Master_Combat_Object*>(unit->master)->attacks.clear();
  // With no attacks the damage is practically zero, and hit points divided by it would overflow.
  // The rating expected is the largest finite float instead, and the enemy still counts as a
  // candidate.
  ASSERT_LE(unit->calculate_damage_to(enemy), 1e-7f);
  ai->find_best_target(unit->x, 0, unit->y, 0, 1, 0, nullptr, 0, 1, 0, 0);
  ASSERT_EQ(unit_target_candidates().size(), 1u);
  EXPECT_FLOAT_EQ(unit_target_candidates()[0].kill_rating, 3.4028235e38f);
}

// The score falls in a straight line from 10 to 0 over 60 seconds: at 30000 ms half is left, 10 *
// (1 - 30 / 60) = 5, and at 61000 ms nothing.
TEST_F(Unit_Mind, TaskHistoryWeightsTheThreatScoreForSixtySeconds) {
  struct Case {
    int32_t age_ms;
    float threat;
  } cases[] = {{30000, 5.0f}, {61000, 0.0f}, {0, 10.0f}};
  for (const Case& k : cases) {
    Fight_World fw;
    // The clock starts well above the largest age, so the oldest record is stamped 100000 - 61000
    // = 39000 and no time goes negative.
    fw.world.time = 100000;
    KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
    KVO_Combat_Object* enemy = fighter(fw, 2, MELEE, 7.5f, 5.5f);
    give_class(fw, enemy, 11);   // category 9
    refresh_sight(fw);
    UnitAIModule* ai = unit->get_unit_ai();
    ASSERT_TRUE(ai->add_task_record(600, 600, 0, 0, 0, enemy->id, 0, 0, 0));
    // The record is aged by rewriting its time, which leaves the world's clock and everything else
    // as they were.
    ai->task_history[0].time = int32_t(fw.world.time) - k.age_ms;
    ai->find_best_target(unit->x, 0, unit->y, 0, 1, 0, nullptr, 0, 1, 0, 0);
    const auto c = unit_target_candidates();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FLOAT_EQ(c[0].threat_score, k.threat) << k.age_ms;
  }
}

TEST_F(Unit_Mind, OrderPutsBuildingsFirstForAClass35UnitAndKeepsAddingOrderOnTies) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 10.5f, 10.5f);
  give_class(fw, unit, 35);
  std::vector<KVO_Combat_Object*> buildings, units;
  // These stand for buildings only through their speed of 0. All five enemies get class 6 below,
  // so it is mobility and not class that separates the two groups.
  for (int i = 0; i < 3; ++i) buildings.push_back(fighter(fw, 2, TARGET, 12.5f, 8.5f + 2 * i));   // speed 0
  // The two stand at y 9.5 and 11.5, each 2 tiles west and 1 tile off the unit's row, so their
  // distances are equal and their scores tie.
  for (int i = 0; i < 2; ++i) units.push_back(fighter(fw, 2, MELEE, 8.5f, 9.5f + 2 * i));
  for (auto* b : buildings) give_class(fw, b, 6);
  for (auto* u : units) give_class(fw, u, 6);
  refresh_sight(fw);
  unit->get_unit_ai()->find_best_target(unit->x, 0, unit->y, 0, 1, 0, nullptr, 0, 1, 0, 0);
  const auto c = unit_target_candidates();
  ASSERT_EQ(c.size(), 5u);
  // The order function turns a rank into an index into the candidate list. Ranks 0 to 2 must be
  // the immobile ones, and 3 and 4 the mobile ones.
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(c[size_t(unit_target_candidate_order(k))].mobile) << k;
  for (int k = 3; k < 5; ++k) EXPECT_TRUE(c[size_t(unit_target_candidate_order(k))].mobile) << k;
  // The two mobile ones stand at the same distance with the same rating: adding order holds.
  const auto& a = c[size_t(unit_target_candidate_order(3))];
  const auto& b = c[size_t(unit_target_candidate_order(4))];
  ASSERT_FLOAT_EQ(a.score, b.score);
  // The indices follow the order in which candidates were added, so a smaller index at rank 3
  // means that the tie did not swap them.
  EXPECT_LT(unit_target_candidate_order(3), unit_target_candidate_order(4));
}

// A scan must leave the shared sequence as if it had drawn one number and reseeded with it,
// whether it fills the lists or reuses them. One draw more or less would shift every later random
// result.
TEST_F(Unit_Mind, TheSharedSequenceAfterScansIsTheReseedingRules) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  fighter(fw, 2, MELEE, 7.5f, 5.5f);
  refresh_sight(fw);
  UnitAIModule* ai = unit->get_unit_ai();
  skarn_srand(1234);
  // Emptied so that the first scan has to fill the lists and the second finds them ready.
  unit_sight_lists().clear();
  ai->scan_for_enemies(unit->x, unit->y, 1);
  ai->scan_for_enemies(unit->x, unit->y, 1);   // the lists are reused, the rule holds again
  const int32_t after = skarn_rand();
  // The rule is replayed by hand from the same seed, one draw and one reseed for each of the two
  // scans. The next draw must then equal the one taken after the real scans.
  skarn_srand(1234);
  int32_t r = skarn_rand();
  skarn_srand(uint32_t(r));
  r = skarn_rand();
  skarn_srand(uint32_t(r));
  EXPECT_EQ(after, skarn_rand());
  EXPECT_EQ(unit_sight_lists().filled_by, unit->id) << "the lists say whose scan filled them";
  EXPECT_EQ(unit_sight_lists().counts[4], 1);
}

// ---- reactions -----------------------------------------------------------------------------------

TEST_F(Unit_Mind, AnAggressiveIdleUnitEngagesAnEnemyInSightWithinOneIdlePeriod) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* enemy = fighter(fw, 2, TARGET, 9.5f, 5.5f);
  // The enemy is kept passive, so the fight can only come from the unit's own idle scan and not
  // from an answer to an attack.
  enemy->get_unit_ai()->stance = STANCE_NO_ATTACK;
  UnitAIModule* ai = unit->get_unit_ai();
  const uint32_t period = ai->idle_period;
  bool engaged = false;
  // The loop allows one idle period plus 200 ms of slack and stops at the first step in which the
  // unit attacks this very enemy.
  for (uint32_t t = 0; t <= period + 200 && !engaged; t += 100) {
    refresh_sight(fw);
    fw.step();
    ai->update(100);   // the world hands each player's units their turn; here every step
    engaged = ai->current_activity == ACTIVITY_ATTACK && ai->target_id == enemy->id;
  }
  EXPECT_TRUE(engaged);
  EXPECT_EQ(ai->engaged_from_idle, 1);
}

TEST_F(Unit_Mind, AUnitWhoseTargetDiesWalksToWhereItStood) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* enemy = fighter(fw, 2, TARGET, 9.5f, 7.5f);
  refresh_sight(fw);
  UnitAIModule* ai = unit->get_unit_ai();
  ASSERT_TRUE(ai->attack(enemy->id, 1));
  enemy->set_state(3);   // dying
  unit_sight_lists().clear();
  // Fresh, empty sight lists leave no other enemy to turn to, so walking to the dead target's
  // place is what remains.
  fw.world.map->visible_objects = std::make_unique<KVO_Visible_Object_Lists>(4, 64);   // it sees nothing else
  ai->update(100);
  EXPECT_EQ(ai->current_activity, ACTIVITY_MOVE);
  EXPECT_FLOAT_EQ(ai->target_x, 9.5f);
  EXPECT_FLOAT_EQ(ai->target_y, 7.5f);
  // The walk is the unit's own decision: the activity and the action are a move, but no order is
  // recorded.
  EXPECT_EQ(ai->current_order, -1);
  EXPECT_EQ(unit->get_action_type(), ACTION_MOVE);
}

TEST_F(Unit_Mind, AMovingHumanUnitKeepsWalkingWhenHitAComputerUnitAnswers) {
  // Both passes are identical but for the kind of player, so that flag alone decides between
  // walking on and striking back.
  for (int computer : {0, 1}) {
    Fight_World fw;
    fw.world.players[1]->computer_player = computer;
    KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
    KVO_Combat_Object* attacker = fighter(fw, 2, MELEE, 6.5f, 5.5f);
    // The attacker is given the unit as its target, so the notice below agrees with what the
    // attacker is doing.
    attacker->get_unit_ai()->target_id = unit->id;
    refresh_sight(fw);
    UnitAIModule* ai = unit->get_unit_ai();
    ASSERT_TRUE(ai->order(1, ORDER_MOVE, -1, -1, 15.5f, 15.5f, 0, 0, 1, 0, 100));
    ASSERT_EQ(ai->current_order, ORDER_MOVE);
    ai->notify(attacker->id, unit->id, NOTICE_ATTACKED, attacker->id, 40, 0);
    // The notice is only stored when it arrives; the reaction comes with the update, so checks
    // placed before this call would still see the old state.
    ai->update(100);
    if (computer) {
      EXPECT_EQ(ai->current_activity, ACTIVITY_ATTACK) << "counter-attacks";
      EXPECT_EQ(ai->target_id, attacker->id);
    } else {
      EXPECT_EQ(ai->current_order, ORDER_MOVE) << "keeps walking";
      EXPECT_EQ(ai->current_activity, ACTIVITY_MOVE);
    }
  }
}

TEST_F(Unit_Mind, AnIdleUnitHitByAnEnemyItCannotReachFlees) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  // The attacker stands 5 tiles west of the unit, so fleeing must give a target with an x above
  // 5.5.
  KVO_Combat_Object* archer = fighter(fw, 2, ARCHER, 0.5f, 5.5f);   // on the water border
  give_class(fw, archer, 48);   // outside the melee unit's attack group: no candidate
  refresh_sight(fw);
  UnitAIModule* ai = unit->get_unit_ai();
  ai->notify(archer->id, unit->id, NOTICE_ATTACKED, archer->id, 40, 0);
  ai->update(100);
  EXPECT_EQ(ai->current_activity, ACTIVITY_MOVE);
  EXPECT_GT(ai->target_x, unit->x) << "away from the attacker";
}

TEST_F(Unit_Mind, TheSameAttackerTwiceCallsForHelpOnce) {
  Fight_World fw;
  // The unit and its friend both have the no-attack stance, so an attack by the friend can only
  // come from the call for help.
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f, STANCE_NO_ATTACK);
  KVO_Combat_Object* friend_ = fighter(fw, 1, MELEE, 7.0f, 5.5f, STANCE_NO_ATTACK);
  KVO_Combat_Object* attacker = fighter(fw, 2, MELEE, 5.5f, 7.5f);
  attacker->get_unit_ai()->target_id = unit->id;
  refresh_sight(fw);
  UnitAIModule* ai = unit->get_unit_ai();
  UnitAIModule* helper = friend_->get_unit_ai();
  give_class(fw, friend_, 11);   // a soldier: class 6 stands for walls, which do not answer
  ai->order_range = 0;
  unit->get_unit_ai()->current_order = 706;   // a human unit with an order answers nothing itself
  ai->notify(attacker->id, unit->id, NOTICE_ATTACKED, attacker->id, 40, 0);
  ai->update(100);
  EXPECT_EQ(helper->current_activity, ACTIVITY_ATTACK);
  EXPECT_EQ(helper->target_id, attacker->id);
  // The helper is put back to idle by hand: target, order, activity and action all go. Otherwise
  // its first attack would still show and a second call could not be told from it.
  helper->clear_target();
  helper->end_order(0);
  helper->current_activity = -1;
  friend_->stop_actions();
  // The same attacker is reported again, now with 30 in place of 40. The changed value must not
  // make it count as new.
  ai->notify(attacker->id, unit->id, NOTICE_ATTACKED, attacker->id, 30, 0);
  ai->update(100);
  EXPECT_EQ(helper->current_activity, -1) << "the attacker was known: no second call";
}

// Stand ground gives way to no push of this size, while defend lets 0.6 tiles pass and walks back
// only from 5.5. That fits the 5 tiles around home that the flee test allows.
TEST_F(Unit_Mind, StancesBringAPushedUnitBack) {
  struct Case {
    uint8_t stance;
    float push;
    bool walks_back;
  } cases[] = {{STANCE_STAND_GROUND, 0.6f, true}, {STANCE_DEFEND, 0.6f, false}, {STANCE_DEFEND, 5.5f, true}};
  for (const Case& c : cases) {
    Fight_World fw;
    KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 8.5f, 8.5f, c.stance);
    UnitAIModule* ai = unit->get_unit_ai();
    ai->home_x = 8.5f;
    ai->home_y = 8.5f;
    // The unit is moved directly, with no order or action behind it, so only the distance from
    // home can make it walk.
    unit->set_position(8.5f + c.push, 8.5f, 0);
    ai->update(10);
    EXPECT_EQ(ai->current_activity == ACTIVITY_MOVE, c.walks_back) << int(c.stance) << " " << c.push;
  }
}

// A result of 1 does not mean that the notice was stored. The first call returns 1 and leaves the
// count at 0; the later one, sent when the move is the current activity, returns 1 and is counted.
TEST_F(Unit_Mind, NoticeFilter) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 8.5f, 8.5f);
  UnitAIModule* ai = unit->get_unit_ai();
  ai->current_activity = 602;   // building
  EXPECT_EQ(ai->notify(unit->id, unit->id, NOTICE_DONE, ACTIVITY_MOVE, 0, 0), 1);
  EXPECT_EQ(ai->notice_count, 0) << "dropped";
  // The notice speaks of activity 600 while the unit is busy with 602, so it is refused as out of
  // date.
  EXPECT_EQ(ai->notify(unit->id, unit->id, NOTICE_TARGET_LOST, 600, 0, 0), 0) << "not its activity";
  EXPECT_EQ(ai->notify(5, unit->id, NOTICE_RELEASED, 0, 0, 0), 0) << "not an attacker";
  ai->current_activity = ACTIVITY_MOVE;
  EXPECT_EQ(ai->notify(unit->id, unit->id, NOTICE_DONE, ACTIVITY_MOVE, 0, 0), 1);
  EXPECT_EQ(ai->notice_count, 1);
  // The call is the same as the one just accepted; only the state differs, so the refusal comes
  // from the unit no longer being alive.
  unit->set_state(3);
  EXPECT_EQ(ai->notify(unit->id, unit->id, NOTICE_DONE, ACTIVITY_MOVE, 0, 0), 0) << "only while alive";
}

// ---- orders --------------------------------------------------------------------------------------

TEST_F(Unit_Mind, AnImmediatePutFirstMoveQueuesTheInterruptedAttackBehindIt) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* enemy = fighter(fw, 2, TARGET, 9.5f, 5.5f);
  UnitAIModule* ai = unit->get_unit_ai();
  // The last argument is the priority, and the one before it puts the order first in the queue: 0
  // for this attack, 1 for the move that follows.
  ASSERT_TRUE(ai->order(1, ORDER_ATTACK, enemy->id, 2, 0, 0, 0, 0, 1, 0, 50));
  ASSERT_EQ(ai->current_order, ORDER_ATTACK);
  ASSERT_TRUE(ai->order(1, ORDER_MOVE, -1, -1, 12.5f, 12.5f, 0, 0, 1, 1, 60));
  // The move went first and started at once (leaving the queue); the attack waits behind it.
  EXPECT_EQ(ai->current_order, ORDER_MOVE);
  EXPECT_EQ(ai->current_activity, ACTIVITY_MOVE);
  ASSERT_EQ(ai->order_count, 1);
  EXPECT_EQ(ai->orders[0].order, ORDER_ATTACK);
  // The attack goes back into the queue in the unit's own name. It keeps its target and its
  // priority of 50 and does not take over the move's 60.
  EXPECT_EQ(ai->orders[0].issuer, unit->id);
  EXPECT_EQ(ai->orders[0].target_id, enemy->id);
  EXPECT_EQ(ai->orders[0].priority, 50);
}

TEST_F(Unit_Mind, FleeIsRefusedOnStandGroundUnlessGaiasAndDefendStaysNearHome) {
  Fight_World fw;
  KVO_Combat_Object* soldier = fighter(fw, 1, MELEE, 8.5f, 8.5f, STANCE_STAND_GROUND);
  // Player 0 is Gaia. The stance and the attacker are the same as for the soldier, so only the
  // owner explains why this unit may flee.
  KVO_Combat_Object* wild = fighter(fw, 0, MELEE, 12.5f, 12.5f, STANCE_STAND_GROUND);
  KVO_Combat_Object* attacker = fighter(fw, 2, MELEE, 9.5f, 8.5f);
  EXPECT_EQ(soldier->get_unit_ai()->flee(1, attacker->id), 0);
  EXPECT_EQ(wild->get_unit_ai()->flee(1, attacker->id), 1);

  KVO_Combat_Object* guard = fighter(fw, 1, MELEE, 16.5f, 8.5f, STANCE_DEFEND);
  static_cast<KVO_Master_Combat_Object*>(guard->master)->speed = 1.0f;
  UnitAIModule* ai = guard->get_unit_ai();
  ai->home_x = 12.5f;
  ai->home_y = 8.5f;   // 4 tiles behind it
  KVO_Combat_Object* east = fighter(fw, 2, MELEE, 15.5f, 8.5f);   // drives it further east
  // The attacker list is filled by hand because the call below names no attacker (-1). East stands
  // 1 tile west of the guard and so pushes it away from home.
  ai->attackers = {east->id};
  ASSERT_EQ(ai->flee(1, -1), 1);
  const float dx = ai->target_x - 12.5f, dy = ai->target_y - 8.5f;
  // Home is at x 12.5, so the limit of 5 tiles gives 17.5. The rest allows for a nudge of up to 4
  // tiles on each axis, about 5.66 on the diagonal.
  EXPECT_LE(std::sqrt(dx * dx + dy * dy), 5.0f + 4.0f * std::sqrt(2.0f)) << "home + 5, then nudged to an open tile";
  EXPECT_NEAR(ai->target_x, 17.5f, 3.0f);
}

TEST_F(Unit_Mind, KeepDistanceBacksOffTheMissingLengthAndQueuesTheAttack) {
  Fight_World fw;
  KVO_Combat_Object* archer = fighter(fw, 1, ARCHER, 10.5f, 10.5f);
  // The centres are 2.4 tiles apart and the footprints take up 0.4 of that, which leaves the 2.0
  // checked below.
  KVO_Combat_Object* enemy = fighter(fw, 2, MELEE, 12.9f, 10.5f);   // 2.0 between the footprints
  UnitAIModule* ai = archer->get_unit_ai();
  ASSERT_NEAR(archer->distance_to_object(enemy), 2.0f, 1e-4f);
  ASSERT_TRUE(ai->attack(enemy->id, 1));
  // Asked to keep 5 tiles with 2 between them, the archer lacks 3. It moves that far straight away
  // from the enemy, from x 10.5 to 7.5, and its row stays the same.
  ASSERT_EQ(ai->keep_distance(enemy->id, 5.0f, 0), 1);
  EXPECT_EQ(ai->current_activity, ACTIVITY_MOVE);
  EXPECT_NEAR(ai->target_x, 10.5f - 3.0f, 1e-4f);
  EXPECT_NEAR(ai->target_y, 10.5f, 1e-4f);
  // The attack under way is not lost: it waits in front of the queue until the archer has backed
  // off.
  ASSERT_GE(ai->order_count, 1);
  EXPECT_EQ(ai->orders[0].order, ORDER_ATTACK);
  EXPECT_EQ(ai->orders[0].target_id, enemy->id);
}

// The value -1 stands for no category and must load, while -2 just below it and 12 above the range
// must be refused. The waypoint index is 0 in every case, so the category alone decides.
TEST_F(Unit_Mind, RecordsWithATaskCategoryOutOfBoundsFailTheLoad) {
  Fight_World fw;
  KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* enemy = fighter(fw, 2, MELEE, 7.5f, 5.5f);
  UnitAIModule* ai = unit->get_unit_ai();
  ASSERT_TRUE(ai->add_task_record(600, 600, 0, 0, 0, enemy->id, 0, 0, 0));
  struct Case {
    const char* what;
    int32_t category, waypoint_index;
    bool loads;
  } cases[] = {{"sound", 9, 0, true}, {"no category", -1, 0, true}, {"category 12", 12, 0, false},
               {"category -2", -2, 0, false}};
  for (const Case& c : cases) {
    // The category is written straight into a valid record, since the aim is to save data that the
    // load has to judge.
    ai->task_history[0].target_category = c.category;
    ai->waypoint_index = c.waypoint_index;
    KVO_Memory_Writer out;
    ai->save(out);
    UnitAIModule loaded(unit, 10);
    KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
    EXPECT_EQ(loaded.load(in), c.loads) << c.what;
    if (c.loads) {
      KVO_Memory_Writer again;
      loaded.save(again);
      // Comparing the bytes of a second save covers every saved field at once, so a field that is
      // written but not read back properly shows up here.
      EXPECT_EQ(again.bytes, out.bytes) << c.what;
    }
  }
}

TEST_F(Unit_Mind, TheCurrentTargetIsKeptOnlyWhileFewerThanFiveCandidatesMove) {
  // The current target moves too and counts with the others: 3 + 1 = 4 keeps it, 4 + 1 = 5 reaches
  // the limit and gives the choice to the rating.
  for (int others : {3, 4}) {
    Fight_World fw;
    KVO_Combat_Object* unit = fighter(fw, 1, MELEE, 10.5f, 10.5f);
    // It stands 6 tiles away while the others are within about 3.2, so with an equal prototype it
    // would not win on its rating. Being chosen can only mean that it was kept.
    KVO_Combat_Object* current = fighter(fw, 2, MELEE, 16.5f, 10.5f);   // far: the lowest score
    for (int i = 0; i < others; ++i) fighter(fw, 2, MELEE, 8.5f, 8.5f + 1.5f * float(i));
    refresh_sight(fw);
    UnitAIModule* ai = unit->get_unit_ai();
    ai->set_target(current->id, TARGET_CLASS, current->x, current->y, current->z);
    const int32_t t = ai->find_best_target(unit->x, 0, unit->y, 0, 0, 0, nullptr, 0, 1, 0, 0);
    ASSERT_EQ(unit_target_candidates().size(), size_t(others + 1));
    if (others + 1 < 5) EXPECT_EQ(t, current->id) << "fewer than 5 moving: kept";
    else EXPECT_NE(t, current->id) << "exactly 5 moving: the order decides";
  }
}
