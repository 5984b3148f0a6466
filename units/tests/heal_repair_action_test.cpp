// Healing and repair: several workers on one target, the reach of a repairer and its wait,
// the rates by kind of target, and targets that cannot be worked.
#include <gtest/gtest.h>

#include "game_action_world.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_heal.h"
#include "units/actions/vorsk_action_repair.h"

using namespace game_action_test;

namespace {
enum : int16_t { HEALER = 40, PATIENT = 41, WORKER = 42, HALL = 43 };

// The common ground of the healing and repair tests: the prototypes, one task for each trade, and
// 1000 of attributes 0 to 3 for players 1 to 3, so that a shortage cannot be what stops a worker.
struct Care_World {
  Game_Action_World w;
  KVO_Task* heal = nullptr;
  KVO_Task* repair = nullptr;
  Care_World() {
    w.unit(HEALER, 18);
    w.unit(PATIENT, 0);
    // The reach is not simply this 2.3: the reach test below expects a gap of 2.2 to be too far
    // and one of 2.05 to be near enough.
    w.unit(WORKER, 58, [](VORSK_Master_Combat_Object& m) { m.max_range = 2.3f; });
    w.building(HALL, 3);
    heal = w.task(HEALER, VORSK_ACTION_HEAL);
    heal->work_value_1 = 1.0f;
    repair = w.task(WORKER, VORSK_ACTION_REPAIR);
    repair->work_value_1 = 1.0f;
    for (int n = 1; n <= 3; ++n)
      for (int r = 0; r < 4; ++r) w.player(n).attributes[size_t(r)] = 1000;
  }
};
}  // namespace

TEST(HealAction, ThreeHealersHealSixTimesTheSingleRate) {
  EXPECT_FLOAT_EQ(VORSK_Action_Heal::crowd_factor(1), 1.0f);
  // The factor applies to each healer, so three together give 3 x 2, six times the rate of one.
  EXPECT_FLOAT_EQ(VORSK_Action_Heal::crowd_factor(3), 2.0f);
  EXPECT_FLOAT_EQ(VORSK_Action_Heal::heal_amount(0.1f, 1.0f, 1.0f, 3, 0.0f), 0.2f);
  // The last argument multiplies only when it is not zero: the line above passes 0 and still heals
  // 0.2.
  EXPECT_FLOAT_EQ(VORSK_Action_Heal::heal_amount(0.1f, 1.0f, 1.0f, 1, 2.0f), 0.2f) << "attribute 89 multiplies";

  Care_World cw;
  VORSK_Combat_Object* patient = cw.w.make(1, PATIENT, 12.5f, 12.5f);
  patient->hit_points = 10;
  std::vector<VORSK_Action_Heal*> healers;
  for (float y : {11.9f, 12.5f, 13.1f}) {
    VORSK_Combat_Object* h = cw.w.make(1, HEALER, 12.0f, y);
    healers.push_back(cw.w.start(h, new VORSK_Action_Heal(h, cw.heal, patient)));
  }
  // A healer counts from the start of its action, before it reaches a working state.
  EXPECT_EQ(healer_count_of(patient), 3);
  // All three are put to work before the first update, so each one heals with the others already
  // in place.
  for (auto* a : healers) a->set_state(KVO_Action::STATE_WORK2);
  for (auto* a : healers) a->update();
  // Each heals 0.1 x 2: 0.6 together, six times one healer's 0.1.
  EXPECT_NEAR(patient->hit_points, 10.6f, 1e-4f);
  // A healer that leaves is uncounted.
  healers[0]->set_target(nullptr);
  EXPECT_EQ(healer_count_of(patient), 2);
}

TEST(HealAction, TargetsTooWeakOrForeignAreDropped) {
  Care_World cw;
  VORSK_Combat_Object* h = cw.w.make(1, HEALER, 12.0f, 12.5f);
  VORSK_Combat_Object* weak = cw.w.make(1, PATIENT, 12.5f, 12.5f);
  weak->hit_points = 0.4f;
  auto* a = cw.w.start(h, new VORSK_Action_Heal(h, cw.heal, weak));
  // Setting the state by hand skips the walk, so the next update is the one that judges the
  // target.
  a->set_state(KVO_Action::STATE_WORK2);
  a->update();
  EXPECT_EQ(a->target, nullptr);
  EXPECT_EQ(a->state, KVO_Action::STATE_SEARCH);
  // The target is dropped before anything is healed: its 0.4 points stay as they were, though it
  // is still above zero.
  EXPECT_FLOAT_EQ(weak->hit_points, 0.4f);
  EXPECT_EQ(healer_count_of(weak), 0);

  // An enemy's unit ends the healing with notice 507.
  VORSK_Combat_Object* enemy = cw.w.make(2, PATIENT, 12.5f, 13.5f);
  enemy->hit_points = 10;
  // The search has left the action without a target, so the enemy is handed to it directly, and
  // the update below has to find out whose unit it is.
  a->work(enemy, enemy->x, enemy->y, 0);
  h->get_unit_ai()->set_current_action(ACTIVITY_HEAL);   // the unit AI takes a loss of what it does
  EXPECT_EQ(a->update(), ACTION_TARGET_LOST);
  EXPECT_EQ(count_of_notice(h, 507), 1);
}

TEST(RepairAction, WorksWithinReachAndWaitsBeyondIt) {
  Care_World cw;
  cw.w.unit(44, 13, [](VORSK_Master_Combat_Object& m) { m.x_radius = m.y_radius = 1.0f; });
  VORSK_Combat_Object* cart = cw.w.make(1, 44, 15.5f, 12.5f);
  cart->hit_points = 10;
  // 2.2 tiles between the footprints (1.0 and 0.2 half-widths): beyond reach by 0.2.
  VORSK_Combat_Object* worker = cw.w.make(1, WORKER, 15.5f - 1.2f - 2.2f, 12.5f);
  auto* a = cw.w.start(worker, new VORSK_Action_Repair(worker, cw.repair, cart));
  ASSERT_EQ(a->state, KVO_Action::STATE_GOTO);
  // The loop ends as soon as the worker gives up walking, within five steps at most.
  for (int i = 0; i < 5 && a->state == KVO_Action::STATE_GOTO; ++i) cw.w.step();
  EXPECT_EQ(a->state, KVO_Action::STATE_DELAY);
  // Two and a half seconds take in at least two of the checks made every second.
  cw.w.run(2.5f);
  EXPECT_EQ(a->state, KVO_Action::STATE_DELAY) << "rechecked every second, still too far";
  EXPECT_FLOAT_EQ(cart->hit_points, 10.0f);
  // At 2.05 it is near enough: on the next check it works.
  worker->set_position(15.5f - 1.2f - 2.05f, 12.5f, 0);
  cw.w.run(1.0f);
  // Either working state will do, since the check may fall anywhere within that second.
  EXPECT_TRUE(a->state == KVO_Action::STATE_WORK || a->state == KVO_Action::STATE_WORK2);
  cw.w.run(1.0f);
  EXPECT_EQ(a->state, KVO_Action::STATE_WORK2);
  EXPECT_GT(cart->hit_points, 10.0f);
  // The worker has been through its working states by now and must still count as one.
  EXPECT_EQ(worker_count_of(cart), 1) << "counted once";
  a->set_state(KVO_Action::STATE_WAIT);
  EXPECT_EQ(worker_count_of(cart), 0) << "uncounted on leaving the work";
}

TEST(RepairAction, UnitsAtAQuarterOfTheRate) {
  // repair_amount knows nothing of the quarter: it gives the full 0.1 for one worker. The update
  // below applies the quarter for a unit.
  EXPECT_FLOAT_EQ(VORSK_Action_Repair::repair_amount(0.1f, 1.0f, 1.0f, 1), 0.1f);
  EXPECT_FLOAT_EQ(VORSK_Action_Repair::repair_amount(0.1f, 1.0f, 1.0f, 3), 0.2f);
  Care_World cw;
  cw.w.unit(44, 13);   // a machine kind of unit
  VORSK_Combat_Object* cart = cw.w.make(1, 44, 12.5f, 15.5f);
  cart->hit_points = 10;
  VORSK_Combat_Object* w2 = cw.w.make(1, WORKER, 12.5f, 14.9f);
  auto* a2 = cw.w.start(w2, new VORSK_Action_Repair(w2, cw.repair, cart));
  a2->set_state(KVO_Action::STATE_WORK2);
  a2->update();
  // A quarter of 0.1 is 0.025, on top of the 10 points it had.
  EXPECT_NEAR(cart->hit_points, 10.025f, 1e-4f);
}
