// Trade: income by distance with its floor and its zero divisors, a round between partner
// and home, the load dropped with the action, and the expedition's entry steps and its move.
#include <gtest/gtest.h>

#include "game_action_world.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_expedition.h"
#include "units/actions/vorsk_action_trade.h"

using namespace game_action_test;

namespace {
enum : int16_t { TRADER = 60, MARKET = 61, CARAVAN = 931 };

// Both trader prototypes get the same numbers on purpose: a work rate and speed of 1 drop out of
// the income, and the round test repeats the 0.25 radius as a literal in its gap calls, so a
// change here must be made there too.
struct Trade_World {
  Game_Action_World w;
  KVO_Task* trade = nullptr;
  explicit Trade_World(int32_t side = 40) : w(side) {
    auto trader = [](VORSK_Master_Combat_Object& m) {
      m.drop_site_1 = MARKET;
      m.work_rate = 1.0f;
      m.speed = 1.0f;
      m.x_radius = m.y_radius = 0.25f;
    };
    w.unit(TRADER, 19, trader);
    w.unit(CARAVAN, 19, trader);
    w.building(MARKET, 3);
    // Only the plain trader's task is kept; a test that needs the caravan's has to fetch it from
    // the prototype's task list.
    trade = w.task(TRADER, VORSK_ACTION_TRADE);
    trade->carrying_sprite = w.sprite(CARRYING);
    KVO_Task* caravan = w.task(CARAVAN, VORSK_ACTION_TRADE);
    caravan->carrying_sprite = w.sprite(CARRYING);
  }
};
}  // namespace

// Income is d x (d / width + 0.3) x 2 x rate / speed, with d the straight-line length of (dx, dy)
// and at least 0.1. Ten tiles on a width of 100 give 10 x 0.4 x 2 = 8, and (6, 8) has the same
// length. Speed divides, so a speed of 0 has to give 0 and not infinity.
TEST(TradeIncome, ByDistanceWithAFloorAndNothingForAZeroDivisor) {
  struct Case {
    const char* what;
    float dx, dy;
    int32_t width;
    float rate, speed, income;
  } cases[] = {
      {"10 tiles on a 100-tile map", 10, 0, 100, 1, 1, 8.0f},
      {"the same along both axes", 6, 8, 100, 1, 1, 8.0f},
      {"nearer than 0.1 pays as at 0.1", 0.05f, 0, 100, 1, 1, 0.1f * (0.001f + 0.3f) * 2},
      {"touching pays as at 0.1", 0, 0, 100, 1, 1, 0.1f * (0.001f + 0.3f) * 2},
      {"twice the work rate", 10, 0, 100, 2, 1, 16.0f},
      {"twice the speed", 10, 0, 100, 1, 2, 4.0f},
      {"a speed of 0 pays nothing", 10, 0, 100, 1, 0, 0.0f},
      {"a work rate of 0 pays nothing", 10, 0, 100, 0, 1, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VORSK_Action_Trade::income(c.dx, c.dy, c.width, c.rate, c.speed), c.income, 1e-5f) << c.what;
  // The gap leaves out both footprints, twice each half-size.
  EXPECT_FLOAT_EQ(VORSK_Action_Trade::gap(20.0f, 8.5f, 1.0f, 0.25f), 9.0f);
  // The centres are 0.5 apart and the footprints take 2 x 1 + 2 x 0.25 = 2.5, so the gap stops at
  // 0 where it would be -2. The line above has 11.5 - 2.5 = 9.
  EXPECT_FLOAT_EQ(VORSK_Action_Trade::gap(9.0f, 8.5f, 1.0f, 0.25f), 0.0f);
}

TEST(TradeAction, ARoundPaysTheIncomeOfItsDistance) {
  Trade_World tw;
  VORSK_Combat_Object* home = tw.w.make(1, MARKET, 5.5f, 10.5f);
  VORSK_Combat_Object* partner = tw.w.make(2, MARKET, 20.5f, 10.5f);
  VORSK_Combat_Object* trader = tw.w.make(1, TRADER, 8.5f, 10.5f);
  auto* a = tw.w.start(trader, new VORSK_Action_Trade(trader, tw.trade, partner));
  EXPECT_EQ(a->target, partner);
  ASSERT_EQ(a->state, KVO_Action::STATE_GOTO);
  // Stops at the first pay, which relies on the stock starting at 0; the cap of 800 steps turns a
  // trade that never pays into failed checks instead of an endless loop.
  for (int i = 0; i < 800 && tw.w.player(1).attribute(3) == 0; ++i) tw.w.step();
  // Reckoned from the place the action recorded for its partner. With that at the market's centre,
  // dx is 15 - 2.5 = 12.5 and dy 0, so the pay is 12.5 x (12.5 / 40 + 0.3) x 2 = 15.3125.
  const float dx = VORSK_Action_Trade::gap(a->partner_x, home->x, 1.0f, 0.25f);
  const float dy = VORSK_Action_Trade::gap(a->partner_y, home->y, 1.0f, 0.25f);
  const float expected = VORSK_Action_Trade::income(dx, dy, 40, 1, 1);
  EXPECT_GT(expected, 1.0f);
  EXPECT_NEAR(tw.w.player(1).attribute(3), expected, 1e-4f);
  EXPECT_NEAR(tw.w.player(1).attribute(101), expected, 1e-4f);
  EXPECT_NEAR(a->last_income, expected, 1e-4f);
  tw.w.step();
  EXPECT_EQ(a->state, KVO_Action::STATE_GOTO) << "back to the partner";
}

TEST(TradeAction, DestroyingTheActionDropsTheLoad) {
  Trade_World tw;
  VORSK_Combat_Object* partner = tw.w.make(2, MARKET, 20.5f, 10.5f);
  VORSK_Combat_Object* trader = tw.w.make(1, TRADER, 8.5f, 10.5f);
  tw.w.start(trader, new VORSK_Action_Trade(trader, tw.trade, partner));
  // The load is put on by hand, so the test needs no walk to the partner before the action is
  // removed.
  trader->set_resource(3, 1.0f);
  trader->set_action(nullptr);
  EXPECT_FLOAT_EQ(trader->resource_amount, 0.0f);
  EXPECT_EQ(trader->resource_type, -1);
}

TEST(TradeAction, APartnerThatTurnsOwnEndsTheTrade) {
  Trade_World tw;
  VORSK_Combat_Object* partner = tw.w.make(2, MARKET, 20.5f, 10.5f);
  VORSK_Combat_Object* trader = tw.w.make(1, TRADER, 8.5f, 10.5f);
  auto* a = tw.w.start(trader, new VORSK_Action_Trade(trader, tw.trade, partner));
  partner->owner = &tw.w.player(1);
  trader->get_unit_ai()->set_current_action(ACTIVITY_TRADE);   // the unit AI takes a loss of what it does
  // Called directly and not through a world step, because the result code is what is checked.
  EXPECT_EQ(a->update(), ACTION_TARGET_LOST);
  EXPECT_EQ(count_of_notice(trader, 507), 1);
  // Only the pointer was changed, not the players' own records of the market, so it is put back
  // before the world is torn down.
  partner->owner = &tw.w.player(2);
}

TEST(ExpeditionAction, EntryStepsAndAPlainMove) {
  Trade_World tw;
  tw.w.unit(62, 19, [](VORSK_Master_Combat_Object& m) { m.drop_site_1 = MARKET; });
  KVO_Task* t = tw.w.task(62, VORSK_ACTION_EXPEDITION);
  VORSK_Combat_Object* unit = tw.w.make(1, 62, 10.5f, 10.5f);
  // The target lies on the edge band, yet the unit waits, since this test makes no market to serve
  // as its home.
  auto* a = tw.w.start(unit, new VORSK_Action_Expedition(unit, t, 1.0f, 10.5f, 0));
  EXPECT_EQ(unit->resource_type, VORSK_Action_Expedition::CARGO) << "given an empty load of trade goods";
  EXPECT_EQ(a->state, KVO_Action::STATE_WAIT) << "no home yet";
  // A point on the edge band is walked to; one inland is a plain move.
  a->move_to(nullptr, 1.0f, 10.5f, 0);
  EXPECT_EQ(a->state, KVO_Action::STATE_GOTO);
  a->move_to(nullptr, 20.5f, 20.5f, 0);
  EXPECT_EQ(a->state, KVO_Action::STATE_MOVE);
  // An inland point is walked to, and there the unit waits.
  for (int i = 0; i < 400 && a->state == KVO_Action::STATE_MOVE; ++i) tw.w.step();
  EXPECT_EQ(a->state, KVO_Action::STATE_WAIT);
  EXPECT_NEAR(unit->x, 20.5f, 1.0f);
  EXPECT_NEAR(unit->y, 20.5f, 1.0f);
  // Unloading credits goods brought back.
  unit->set_resource(VORSK_Action_Expedition::GOODS, 250.0f);
  // Entering the state is enough to pay: no step runs between this call and the check, and the
  // unit is left with an empty load ready for the next trip.
  a->set_state(VORSK_Action_Expedition::STATE_UNLOAD);
  EXPECT_FLOAT_EQ(tw.w.player(1).attribute(3), 250.0f);
  EXPECT_EQ(unit->resource_type, VORSK_Action_Expedition::CARGO);
}

TEST(TradeAction, TheColouredTraderCarriesInItsColour) {
  Trade_World tw;
  VORSK_Combat_Object* partner = tw.w.make(2, MARKET, 20.5f, 10.5f);
  VORSK_Combat_Object* caravan = tw.w.make(1, CARAVAN, 8.5f, 10.5f);
  caravan->colour = 3;
  // Index 0 holds because the caravan's prototype is given a single task.
  KVO_Task* t = static_cast<KVO_Master_Action_Object*>(caravan->master)->task_list->tasks[0].get();
  auto* a = tw.w.start(caravan, new VORSK_Action_Trade(caravan, t, partner));
  caravan->set_resource(3, 1.0f);
  a->set_state(KVO_Action::STATE_WORK);
  EXPECT_EQ(caravan->sprite, tw.w.sprite(CARRYING + 3 - 1)) << "moving: the colour index less one";
  a->set_state(KVO_Action::STATE_SEARCH);
  EXPECT_EQ(caravan->sprite, tw.w.sprite(CARRYING + 3)) << "waiting: the colour index";
  caravan->set_resource(-1, 0);
  // The state is already this one; it is set again because the sprite is chosen when a state is
  // set, so a repeated state must still pick the graphic anew.
  a->set_state(KVO_Action::STATE_SEARCH);
  EXPECT_EQ(caravan->sprite, tw.w.sprite(STANDING)) << "empty-handed: the standing graphic";
}
