// Fights on the default world: two players' units told to attack each other fight until one
// of them is dead, whether they start apart, side by side or on one spot.
#include <gtest/gtest.h>

#include "game_world.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/unit_ai/unit_ai_module.h"

using namespace game_test;

namespace {

struct Start {
  const char* name;
  int16_t a_id, b_id;   // the two units' prototypes
  float ax, ay, bx, by;
};

constexpr int16_t ARCHER = 4;

class DefaultWorldFight : public ::testing::TestWithParam<Start> {};

bool alive(const KVO_Static_Object* o) { return o && o->state == KVO_Static_Object::STATE_ALIVE; }

}  // namespace

TEST_P(DefaultWorldFight, TwoEnemiesToldToAttackFightUntilOneDies) {
  const Start& s = GetParam();
  skarn_srand(5);
  Game_World gw(2);
  ASSERT_TRUE(gw.loaded);
  gw.player(1).set_diplomacy(2, STANCE_ENEMY);
  gw.player(2).set_diplomacy(1, STANCE_ENEMY);
  auto* a = dynamic_cast<VORSK_Combat_Object*>(gw.make(1, s.a_id, s.ax, s.ay));
  auto* b = dynamic_cast<VORSK_Combat_Object*>(gw.make(2, s.b_id, s.bx, s.by));
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->get_unit_ai() && b->get_unit_ai());
  // As a player's order on an enemy does it.
  a->queue_act_on_target(b, b->x, b->y, 0, 0);
  b->queue_act_on_target(a, a->x, a->y, 0, 0);
  int failed = 0;
  int step = 0;
  for (; step < 3000 && alive(a) && alive(b); ++step) {
    gw.step();
    for (VORSK_Combat_Object* o : {a, b})
      if (alive(o) && o->get_actions())
        if (KVO_Action* act = o->get_actions()->get_current_action();
            act && act->type == ACTION_ATTACK && act->state == KVO_Action::STATE_FAILED)
          ++failed;
  }
  EXPECT_NE(alive(a), alive(b)) << s.name << ": one of them is dead after " << step << " steps";
  EXPECT_EQ(failed, 0) << s.name << ": no attack ended failed";
}

INSTANTIATE_TEST_SUITE_P(Starts, DefaultWorldFight,
                         ::testing::Values(Start{"apart", SOLDIER, SOLDIER, 20.5f, 20.5f, 26.5f, 20.5f},
                                           Start{"side by side", SOLDIER, SOLDIER, 20.5f, 20.5f, 20.9f, 20.5f},
                                           Start{"one spot", SOLDIER, SOLDIER, 20.5f, 20.5f, 20.5f, 20.5f},
                                           Start{"archer and soldier", ARCHER, SOLDIER, 20.5f, 20.5f, 27.5f, 22.5f},
                                           Start{"worker and soldier", WORKER, SOLDIER, 20.5f, 20.5f, 21.5f, 20.5f}));
