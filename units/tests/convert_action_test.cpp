// The conversion: the roll's resistance and time limits, the start checks with their events,
// and what a conversion does to both players.
#include <gtest/gtest.h>

#include "game_action_world.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_convert.h"

using namespace game_action_test;

namespace {

// Prototype ids for the units Convert_World registers. MACHINE and VILLAGER share class 0 and
// differ only by the flags value, and ANIMAL and SOLDIER differ from VILLAGER by class alone, so a
// refusal can be traced to one property.
enum : int16_t { CONVERTER = 30, VILLAGER = 31, MACHINE = 32, ANIMAL = 33, SOLDIER = 34, IMMUNE = 35 };

// A world with one conversion task that the tests may change before an action starts. With the
// converter's chance at 0, no conversion is due before 10 seconds of work, so results hang on the
// clock and not on luck. Players 1 to 3 all get the attributes, so a test can make any of them the
// converter's owner.
struct Convert_World {
  Game_Action_World w;
  KVO_Task* convert = nullptr;

  Convert_World() {
    w.unit(CONVERTER, 18, [](VORSK_Master_Combat_Object& m) {
      m.value_k = 0;           // no chance between the limits: only time decides
      m.unit_value_b = 0.0f;   // a roll every step
    });
    w.unit(VILLAGER, 0);
    w.unit(MACHINE, 0, [](VORSK_Master_Combat_Object& m) { m.flags = 2; });
    w.unit(ANIMAL, 1);
    w.unit(SOLDIER, 6);
    w.unit(IMMUNE, 0, [](VORSK_Master_Combat_Object& m) { m.flag_l = 1; });
    convert = w.task(CONVERTER, VORSK_ACTION_CONVERT);
    convert->work_value_1 = 4.0f;    // minimum seconds
    convert->work_value_2 = 10.0f;   // maximum seconds
    for (int n = 1; n <= 3; ++n) {
      w.player(n).attributes[67] = 1;   // conversions allowed
      w.player(n).attributes[5] = 3;    // working range
    }
  }
  // Places the converter at 10.5, 10.5; the tests set their targets' distances from that spot. The
  // default power of 100 is enough to start, while 99 is refused.
  VORSK_Combat_Object* converter(int player = 1, float power = 100) {
    VORSK_Combat_Object* c = w.make(player, CONVERTER, 10.5f, 10.5f);
    c->set_resource(VORSK_Action_Convert::POWER_KIND, power);
    return c;
  }
};

}  // namespace

// Resistances add up: a machine gives 3 and unit class 47 gives 8, so a machine of that class has
// 11 and a roll of 5 becomes 55. Attribute 77 is added to the sum, which can take it to 0 or
// below, and then the roll must stay unmultiplied instead of becoming 0 or negative.
TEST(ConvertRoll, ResistanceScalesTheRoll) {
  struct Case {
    bool machine;
    uint8_t kind;
    int32_t unit_class;
    float attribute_77;
    float factor;
    int32_t roll, resisted;
  } cases[] = {
      {true, 0, 0, 0, 3.0f, 40, 120},    // a machine turns 40 into 120
      {true, 0, 0, -1, 2.0f, 40, 80},    // attribute 77 of -1 takes one off
      {false, 2, 0, 0, 3.0f, 33, 99},    // kinds 2, 10 and 11 resist like machines
      {false, 11, 0, 0, 3.0f, 1, 3},
      {false, 0, 47, 0, 8.0f, 10, 80},   // unit class 47
      {true, 0, 47, 0, 11.0f, 5, 55},
      {false, 0, 0, 0, 0.0f, 40, 40},    // no resistance: the roll as it is
      {false, 0, 0, -1, -1.0f, 40, 40},  // a factor of 0 or less leaves it alone
  };
  for (const Case& c : cases) {
    const float f = VORSK_Action_Convert::resistance(c.machine, c.kind, c.unit_class, c.attribute_77);
    // The kind is a uint8_t, which a stream would print as a character, hence the cast.
    EXPECT_FLOAT_EQ(f, c.factor) << int(c.kind) << " " << c.unit_class;
    EXPECT_EQ(VORSK_Action_Convert::resisted_roll(c.roll, f), c.resisted) << c.roll;
  }
}

TEST(ConvertRoll, NothingBeforeTheMinimumAndCertainFromTheMaximum) {
  // Both limits are inclusive: 4.0 already gives the plain chance of 25, and 10.0 already gives
  // 1000. The values just under each limit pin down the comparisons.
  EXPECT_EQ(VORSK_Action_Convert::chance_at(3.999f, 4.0f, 10.0f, 25), -1000);
  EXPECT_EQ(VORSK_Action_Convert::chance_at(4.0f, 4.0f, 10.0f, 25), 25);
  EXPECT_EQ(VORSK_Action_Convert::chance_at(9.999f, 4.0f, 10.0f, 25), 25);
  EXPECT_EQ(VORSK_Action_Convert::chance_at(10.0f, 4.0f, 10.0f, 25), 1000);

  // On a unit: just below the minimum a thousand rolls convert nothing; at the maximum the
  // first does, even against a machine's resistance.
  Convert_World cw;
  VORSK_Combat_Object* c = cw.converter();
  // The target stands 0.7 tiles away, well inside the working range of 3.
  VORSK_Combat_Object* target = cw.w.make(2, MACHINE, 11.2f, 10.5f);
  auto* a = cw.w.start(c, new VORSK_Action_Convert(c, cw.convert, target));
  ASSERT_EQ(a->state, KVO_Action::STATE_GOTO);
  skarn_srand(7);
  for (int i = 0; i < 1000; ++i) {
    // Every pass puts the state and the clock back, as an update moves the clock on by one step.
    // Starting at 4 - dt - 0.001, the check sees about 3.999 seconds, still under the minimum. The
    // clock is set after the state so that the state change cannot overwrite it.
    a->set_state(KVO_Action::STATE_WORK2);
    a->elapsed = 4.0f - cw.w.dt() - 0.001f;
    a->update();
    ASSERT_EQ(target->owner, &cw.w.player(2)) << "roll " << i;
  }
  EXPECT_EQ(cw.w.game->count(GAME_EVENT_CONVERTED), 0);
  a->set_state(KVO_Action::STATE_WORK2);
  a->elapsed = 10.0f - cw.w.dt();
  a->update();
  EXPECT_EQ(target->owner, &cw.w.player(1));
  ASSERT_EQ(cw.w.game->count(GAME_EVENT_CONVERTED), 1);
  // The event goes to the converting player and carries the former owner's number, the unit's id
  // and the chance that applied, here the 1000 of the maximum.
  const Event& e = cw.w.game->events.back();
  EXPECT_EQ(e.player, 1);
  EXPECT_EQ(e.a, 2);
  EXPECT_EQ(e.b, target->id);
  EXPECT_EQ(e.c, 1000);
  EXPECT_FLOAT_EQ(c->resource_amount, 0.0f) << "the power is spent";
  EXPECT_FLOAT_EQ(cw.w.player(1).attribute(41), 1.0f);
  EXPECT_FLOAT_EQ(cw.w.player(2).attribute(154), 1.0f);
  // The next step finds the target allied and ends the action.
  EXPECT_EQ(a->update(), ACTION_TARGET_LOST);
}

TEST(ConvertStart, RefusalsRaiseTheirEvents) {
  struct Case {
    const char* what;
    int16_t target;
    int player_attribute;   // set to 0 for the converter's player, -1 none
    float power;
    bool computer;
    int event, value;
    uint8_t state;
  } cases[] = {
      {"99 power", VILLAGER, -1, 99, false, 152, 0, KVO_Action::STATE_FAILED},
      {"no conversions", VILLAGER, 67, 100, false, 153, 0, KVO_Action::STATE_FAILED},
      {"an animal", ANIMAL, -1, 100, false, 157, 0, KVO_Action::STATE_FAILED},
      {"a soldier class", SOLDIER, -1, 100, false, 156, 0, KVO_Action::STATE_FAILED},
      {"a regenerating unit", IMMUNE, -1, 100, false, 158, 2, KVO_Action::STATE_FAILED},
      {"a computer player walks on", ANIMAL, -1, 100, true, 157, 0, KVO_Action::STATE_MOVE},
  };
  // A new world for each case keeps the event list to that case's own refusal, so exactly one
  // event can be demanded. The target stands 4 tiles off, beyond the range of 3.
  for (const Case& c : cases) {
    Convert_World cw;
    if (c.player_attribute >= 0) cw.w.player(1).attributes[size_t(c.player_attribute)] = 0;
    cw.w.player(1).computer_player = c.computer ? 1 : 0;
    VORSK_Combat_Object* conv = cw.converter(1, c.power);
    VORSK_Combat_Object* target = cw.w.make(2, c.target, 14.5f, 10.5f);
    auto* a = new VORSK_Action_Convert(conv, cw.convert, target);
    cw.w.start(conv, a);
    // A computer player's refused converter raises the same event as a human's but ends up in
    // STATE_MOVE rather than STATE_FAILED.
    EXPECT_EQ(a->state, c.state) << c.what;
    ASSERT_EQ(cw.w.game->events.size(), 1u) << c.what;
    EXPECT_EQ(cw.w.game->events[0].event, c.event) << c.what;
    EXPECT_EQ(cw.w.game->events[0].a, c.value) << c.what;
  }
  // With every check passed the converter walks to its target, and no event is raised.
  Convert_World cw;
  VORSK_Combat_Object* conv = cw.converter();
  auto* a = cw.w.start(conv, new VORSK_Action_Convert(conv, cw.convert, cw.w.make(2, VILLAGER, 14.5f, 10.5f)));
  EXPECT_EQ(a->state, KVO_Action::STATE_GOTO);
  EXPECT_FLOAT_EQ(a->range, 3.0f);
  EXPECT_TRUE(cw.w.game->events.empty());
}

// With attribute 192 set on the target's owner, a successful conversion kills the unit. The
// villager's storage holds 2 of attribute 98, so the owner's 3 drops to 1 and the converter's
// player gets 2 in attribute 170.
TEST(ConvertAction, AttributeOneNinetyTwoKillsTheTargetAndStillCounts) {
  Convert_World cw;
  cw.w.player(2).attributes[192] = 1;
  cw.w.player(2).attributes[98] = 3;
  cw.w.each_master(VILLAGER, [](VORSK_Master_Combat_Object& m) { m.storage[0] = {4, 2.0f, 1}; });
  VORSK_Combat_Object* c = cw.converter();
  VORSK_Combat_Object* target = cw.w.make(2, VILLAGER, 11.2f, 10.5f);
  auto* a = cw.w.start(c, new VORSK_Action_Convert(c, cw.convert, target));
  a->set_state(KVO_Action::STATE_WORK2);
  // Twice the maximum of 10 seconds, so the first update is certain to succeed.
  a->elapsed = 20.0f;
  a->update();
  EXPECT_EQ(target->owner, &cw.w.player(2)) << "killed, not handed over";
  EXPECT_FLOAT_EQ(target->hit_points, 0.0f);
  EXPECT_FLOAT_EQ(cw.w.player(1).attribute(41), 1.0f);
  EXPECT_FLOAT_EQ(cw.w.player(1).attribute(170), 2.0f) << "the population it held";
  EXPECT_FLOAT_EQ(cw.w.player(2).attribute(98), 1.0f);
}

// The whole course without setting state or clock by hand: the target is 7 tiles away, so the
// converter must first walk about 4 to come within range. The shortened limits let the work finish
// within the 12 seconds run, and the counts of 1 show that neither event repeats.
TEST(ConvertAction, WalksUpAndConvertsInTime) {
  Convert_World cw;
  cw.convert->work_value_1 = 0.5f;
  cw.convert->work_value_2 = 1.0f;
  VORSK_Combat_Object* c = cw.converter();
  VORSK_Combat_Object* target = cw.w.make(2, VILLAGER, 17.5f, 10.5f);
  cw.w.start(c, new VORSK_Action_Convert(c, cw.convert, target));
  cw.w.run(12.0f);
  EXPECT_EQ(target->owner, &cw.w.player(1));
  EXPECT_EQ(cw.w.game->count(GAME_EVENT_CONVERSION_STARTED), 1);
  EXPECT_EQ(cw.w.game->count(GAME_EVENT_CONVERTED), 1);
}
