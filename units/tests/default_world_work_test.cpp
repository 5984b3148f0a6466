// The default world's hunting and repair in a headless game: a worker's hunt task kills a deer,
// takes a full load of food from its remains and brings it to the command centre; its repair
// task mends a house at the full rate, paid by its player, until the player cannot pay.
#include <gtest/gtest.h>

#include "game_world.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_hunt.h"
#include "units/actions/vorsk_action_repair.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_task_list.h"

using namespace game_test;

namespace {
constexpr int16_t DEER = 65;
constexpr int16_t BERRY_BUSH = 59;
constexpr int16_t FOOD = 0;
constexpr int16_t FOOD_WORKER = 592;   // the food gatherer of the worker's group
}  // namespace

TEST(DefaultWorldHunt, AWorkerHuntsADeerAndBringsFoodHome) {
  skarn_srand(11);
  Game_World gw(1);
  ASSERT_TRUE(gw.loaded);
  VORSK_Player& p = gw.player(1);
  KVO_Static_Object* centre = gw.make(1, COMMAND_CENTRE, 20, 20);
  auto* worker = dynamic_cast<VORSK_Combat_Object*>(gw.make(1, WORKER, 24.5f, 20.5f));
  KVO_Static_Object* deer = gw.make(0, DEER, 30.5f, 20.5f);
  ASSERT_TRUE(centre && worker && deer);
  centre->add_construction_progress(1e6f);   // a finished centre takes the food
  if (!worker->get_unit_ai()) worker->unit_ai = new UnitAIModule(worker, 10);
  worker->get_unit_ai()->set_stance(STANCE_AGGRESSIVE);
  const float food_before = p.attribute(FOOD), deer_food = deer->resource_amount;
  ASSERT_GT(deer_food, 10.0f);

  // The worker's task for the deer makes the hunt, as its group's food gatherer.
  worker->do_task(deer, deer->x, deer->y, 0);
  EXPECT_EQ(worker->master->id, FOOD_WORKER);
  ASSERT_NE(dynamic_cast<VORSK_Action_Hunt*>(worker->get_actions()->get_current_action()), nullptr);

  for (int i = 0; i < 3000 && p.attribute(FOOD) <= food_before; ++i) gw.step();
  EXPECT_GT(deer->state, KVO_Static_Object::STATE_ALIVE) << "killed";
  const float load = float(worker->master->carry_capacity);
  EXPECT_FLOAT_EQ(p.attribute(FOOD) - food_before, load) << "a full load of food brought home";
  EXPECT_NEAR(deer->resource_amount, deer_food - load, 1e-3f) << "taken from its remains";
  EXPECT_FLOAT_EQ(worker->resource_amount, 0.0f);
}

// Repair on the default world: a worker's repair task mends a damaged house at its full rate,
// paid by its player, and stops with event 107 once the player cannot pay.
TEST(DefaultWorldRepair, AWorkerMendsAHouseAtItsRateAndStopsWhenUnpaid) {
  skarn_srand(12);
  Game_World gw(1);
  ASSERT_TRUE(gw.loaded);
  VORSK_Player& p = gw.player(1);
  for (int16_t r = 0; r < 4; ++r) p.set_attribute(r, 500.0f);
  auto* house = dynamic_cast<VORSK_Combat_Object*>(gw.make(1, HOUSE, 20, 20));
  auto* worker = dynamic_cast<VORSK_Combat_Object*>(gw.make(1, WORKER, 24.5f, 20.5f));
  ASSERT_TRUE(house && worker);
  house->add_construction_progress(1e6f);
  house->hit_points = 100;
  auto* am = dynamic_cast<KVO_Master_Action_Object*>(worker->master);
  KVO_Task* repair = nullptr;
  for (auto& t : am->task_list->tasks)
    if (t->action_type == VORSK_ACTION_REPAIR) repair = t.get();
  ASSERT_NE(repair, nullptr);
  KVO_Action* a = worker->get_actions()->create_action_for_task(repair, house, house->x, house->y, 0, 0);
  ASSERT_NE(dynamic_cast<VORSK_Action_Repair*>(a), nullptr);
  worker->get_actions()->push_action(a);
  for (int i = 0; i < 300 && a->state != KVO_Action::STATE_WORK2; ++i) gw.step();
  ASSERT_EQ(a->state, KVO_Action::STATE_WORK2);
  const float before = house->hit_points;
  gw.step();
  const float rate = gw.world->step_seconds * am->work_rate * repair->work_value_1;
  EXPECT_NEAR(house->hit_points - before, rate, 1e-3f) << "a building at the full rate";
  EXPECT_LT(p.attribute(1) + p.attribute(0) + p.attribute(2) + p.attribute(3), 2000.0f) << "paid for";
  // Nothing left to pay with: the repair stops and says why.
  for (int16_t r = 0; r < 4; ++r) p.set_attribute(r, 0.0f);
  gw.step();
  EXPECT_EQ(a->state, KVO_Action::STATE_WAIT);
  EXPECT_EQ(gw.game->count(GAME_EVENT_REPAIR_UNPAID), 1);
}

// Gaia's berry bushes are a resource like trees and mines: a worker told to gather one brings
// its food home and the bush stays Gaia's, so another player's worker may gather it too.
TEST(DefaultWorldGather, ABerryBushStaysGaiasWhileWorkersGatherIt) {
  skarn_srand(13);
  Game_World gw(2);
  ASSERT_TRUE(gw.loaded);
  KVO_Static_Object* centre = gw.make(1, COMMAND_CENTRE, 20, 20);
  KVO_Static_Object* centre2 = gw.make(2, COMMAND_CENTRE, 32, 20);
  auto* worker = dynamic_cast<VORSK_Combat_Object*>(gw.make(1, WORKER, 24.5f, 20.5f));
  auto* worker2 = dynamic_cast<VORSK_Combat_Object*>(gw.make(2, WORKER, 28.5f, 20.5f));
  KVO_Static_Object* bush = gw.make(0, BERRY_BUSH, 26.5f, 22.5f);
  ASSERT_TRUE(centre && centre2 && worker && worker2 && bush);
  centre->add_construction_progress(1e6f);
  centre2->add_construction_progress(1e6f);
  const float bush_food = bush->resource_amount;
  ASSERT_GT(bush_food, 10.0f);
  const float food1 = gw.player(1).attribute(FOOD), food2 = gw.player(2).attribute(FOOD);
  worker->queue_act_on_target(bush, bush->x, bush->y, 0, 0);
  worker2->queue_act_on_target(bush, bush->x, bush->y, 0, 0);
  bool taken_over = false;
  for (int i = 0; i < 3000; ++i) {
    gw.step();
    taken_over = taken_over || !bush->owner || bush->owner->player_number != 0;
    if (gw.player(1).attribute(FOOD) > food1 && gw.player(2).attribute(FOOD) > food2) break;
  }
  EXPECT_FALSE(taken_over) << "the bush never changed hands";
  EXPECT_GT(gw.player(1).attribute(FOOD), food1) << "player 1 brought food home";
  EXPECT_GT(gw.player(2).attribute(FOOD), food2) << "player 2 brought food home";
  EXPECT_LT(bush->resource_amount, bush_food);
}
