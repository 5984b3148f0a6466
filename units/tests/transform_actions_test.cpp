// The transformations: timed work, interruption, instant mode, deployment into range, the
// pair table's changes, and retraining with an index from outside checked.
#include <gtest/gtest.h>

#include "game_action_world.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_consume_and_change.h"
#include "units/actions/vorsk_action_deploy.h"
#include "units/actions/vorsk_action_retrain.h"
#include "units/actions/vorsk_action_transform.h"

using namespace game_action_test;

namespace {
// The consume test expects FIRST to become SECOND although neither prototype is given a link here,
// so the id values themselves matter and can't be renumbered freely. PACKED and UNPACKED are
// linked only by what Change_World sets.
enum : int16_t { PACKED = 80, UNPACKED = 81, CENTRE = 109, FIRST = 52, SECOND = 15, FODDER = 82 };

// Each test, and each retrain case, builds its own copy, so a test may remove a prototype without
// touching the others.
struct Change_World {
  Game_Action_World w;
  Change_World() {
    w.unit(PACKED, 13, [](VORSK_Master_Combat_Object& m) {
      // The timed tests straddle this value: 3.9 seconds in, the unit is still PACKED, and at 4.1
      // it has changed.
      m.work_time = 4;
      // The link to the form taken. It is only an id, so the player's table must also hold a
      // prototype under it.
      m.value_e = UNPACKED;
      m.unit_value_c = TRANSFORMING;
    });
    w.unit(UNPACKED, 13, [](VORSK_Master_Combat_Object& m) {
      // Only the target form gets a range here, so a deploy range of 6 can't have come from the
      // packed one.
      m.max_range = 6;
      m.speed = 0;
    });
    w.unit(FIRST, 0);
    w.unit(SECOND, 0);
    w.unit(FODDER, 28);
    w.building(CENTRE, 3);
  }
};
}  // namespace

TEST(TransformAction, BecomesTheLinkedPrototypeAfterTheTrainingTime) {
  Change_World cw;
  VORSK_Combat_Object* u = cw.w.make(1, PACKED, 10.5f, 10.5f);
  auto* a = cw.w.start(u, new VORSK_Action_Transform(u, 0));
  EXPECT_EQ(a->transform_state, VORSK_Action_Transform::TRANSFORMING);
  EXPECT_EQ(u->sprite, cw.w.sprite(TRANSFORMING));
  cw.w.run(3.9f);
  EXPECT_EQ(u->master->id, PACKED);
  cw.w.run(0.2f);
  EXPECT_EQ(u->master->id, UNPACKED);
  EXPECT_FALSE(u->has_actions()) << "the change cleared the stack";
}

TEST(TransformAction, InterruptedHalfwayItKeepsThePrototypeAndStands) {
  Change_World cw;
  VORSK_Combat_Object* u = cw.w.make(1, PACKED, 10.5f, 10.5f);
  cw.w.start(u, new VORSK_Action_Transform(u, 0));
  cw.w.run(2.0f);
  // Clearing the action at 2 of the 4 seconds is the interruption. The sprite must go back to
  // standing, or the unit would keep the transforming one it got at the start.
  u->set_action(nullptr);
  EXPECT_EQ(u->master->id, PACKED);
  EXPECT_EQ(u->sprite, cw.w.sprite(STANDING));
}

TEST(TransformAction, InstantModeCompletesInOneStep) {
  Change_World cw;
  kvo_object_host().instant_work = 1;
  VORSK_Combat_Object* u = cw.w.make(1, PACKED, 10.5f, 10.5f);
  cw.w.start(u, new VORSK_Action_Transform(u, 0));
  // A single step replaces the 4 seconds of work that the prototype still asks for.
  cw.w.step();
  EXPECT_EQ(u->master->id, UNPACKED);
}

TEST(TransformAction, WithoutALinkedPrototypeItEndsUnchanged) {
  Change_World cw;
  // PACKED still names id 81, but the slot is now empty. The 5 second run below outlasts the work
  // time, so an unchanged unit means a refusal and not unfinished work.
  cw.w.player(1).masters[UNPACKED].reset();
  VORSK_Combat_Object* u = cw.w.make(1, PACKED, 10.5f, 10.5f);
  cw.w.start(u, new VORSK_Action_Transform(u, 0));
  cw.w.run(5.0f);
  EXPECT_EQ(u->master->id, PACKED);
  EXPECT_FALSE(u->has_actions());
}

TEST(DeployAction, APointAlreadyInRangeTransformsAtOnceAndKeepsTheAction) {
  Change_World cw;
  VORSK_Combat_Object* u = cw.w.make(1, PACKED, 10.5f, 10.5f);
  // The point is 3 tiles east, inside the range of 6, so no walk is needed and the first step
  // already reaches the work state.
  auto* a = cw.w.start(u, new VORSK_Action_Deploy(u, nullptr, 13.5f, 10.5f, 0));
  EXPECT_FLOAT_EQ(a->attack_range, 6.0f) << "the range of the form it takes";
  cw.w.step();
  EXPECT_EQ(a->state, KVO_Action::STATE_WORK);
  cw.w.run(4.1f);
  EXPECT_EQ(u->master->id, UNPACKED);
}

TEST(PairChange, ConsumingTurnsTheUnitIntoItsPartner) {
  Change_World cw;
  VORSK_Combat_Object* u = cw.w.make(1, FIRST, 10.5f, 10.5f);
  VORSK_Combat_Object* food = cw.w.make(0, FODDER, 12.5f, 10.5f, false);
  KVO_Task* t = cw.w.task(FIRST, VORSK_ACTION_CONSUME_AND_CHANGE);
  auto* a = cw.w.start(u, new VORSK_Action_Consume_And_Change(u, t, food));
  EXPECT_EQ(a->state, KVO_Action::STATE_GOTO);
  // The loop ends at the first step that shows a new prototype; 100 steps only bound a change that
  // never comes.
  for (int i = 0; i < 100 && u->master->id == FIRST; ++i) cw.w.step();
  EXPECT_EQ(u->master->id, SECOND);
  // A state beyond alive shows that the food was used up, and the count of exactly 1 that it was
  // reported once.
  EXPECT_GT(food->state, KVO_Static_Object::STATE_ALIVE);
  EXPECT_EQ(cw.w.game->count(GAME_EVENT_CONSUMED), 1);
}

TEST(RetrainAction, AnIndexFromOutsideIsCheckedBeforeAnythingChanges) {
  // The bad indices are one below the table, the first past its end, one far outside, and 7, an id
  // for which Change_World sets up no prototype.
  struct Case {
    int32_t index;
    bool valid;
  } cases[] = {{-1, false}, {int32_t(Game_Action_World::PROTOTYPES), false}, {1000000, false}, {7, false},
               {SECOND, true}};
  for (const Case& c : cases) {
    Change_World cw;
    cw.w.make(1, CENTRE, 15.5f, 10.5f);
    VORSK_Combat_Object* u = cw.w.make(1, FIRST, 10.5f, 10.5f);
    auto* a = new VORSK_Action_Retrain(u, c.index);
    cw.w.start(u, a);
    if (!c.valid) {
      // The failure is set as soon as the action starts. It is read before the step, because that
      // step takes the action off the stack.
      EXPECT_EQ(a->state, KVO_Action::STATE_FAILED) << c.index;
      cw.w.step();
      EXPECT_FALSE(u->has_actions()) << c.index;
      EXPECT_EQ(u->master->id, FIRST) << c.index;
      continue;
    }
    EXPECT_EQ(a->state, KVO_Action::STATE_GOTO);
    for (int i = 0; i < 200 && u->master->id == FIRST; ++i) cw.w.step();
    EXPECT_EQ(u->master->id, SECOND);
    EXPECT_NE(u->container, nullptr) << "inside the command centre";
  }
}

TEST(RetrainAction, TheCommandsMakeItWithTheirValueAndABadIndexChangesNothing) {
  Change_World cw;
  cw.w.make(1, CENTRE, 15.5f, 10.5f);
  VORSK_Combat_Object* u = cw.w.make(1, FIRST, 10.5f, 10.5f);
  // The value becomes the index of a Retrain action, which fails at once but is still the current
  // action, so the cast can find it.
  u->start_type_134(1000000);
  auto* a = dynamic_cast<VORSK_Action_Retrain*>(u->get_actions()->get_current_action());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->state, KVO_Action::STATE_FAILED);
  for (int i = 0; i < 50; ++i) cw.w.step();
  EXPECT_EQ(u->master->id, FIRST);
  EXPECT_EQ(u->container, nullptr);
  // The same unit then takes a good index, so a refused order leaves nothing behind that blocks
  // the next.
  u->start_type_134(SECOND);
  for (int i = 0; i < 200 && u->master->id == FIRST; ++i) cw.w.step();
  EXPECT_EQ(u->master->id, SECOND);
}
