// The action object, the move and attack actions and the missiles on a real world: tasks
// into actions (with a sibling prototype's), the reports to the unit AI, the move's search
// rules and notices, the attack's range rules, stances and point attacks, and the missile's
// aim and hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fight_world.h"
#include "units/actions/kvo_action_attack.h"
#include "units/actions/kvo_action_list.h"
#include "units/actions/kvo_action_missile.h"
#include "units/actions/kvo_action_move.h"

using namespace fight_test;

namespace {

// An action that answers what the test says, and is restarted as the stack says.
struct Scripted_Action : KVO_Action {
  Scripted_Action(KVO_Static_Object* o, uint8_t answer) : KVO_Action(o), answer_(answer) { type = 77; }
  uint8_t update() override { return answer_; }
  uint8_t answer_;
};

KVO_Action* top_of(KVO_Combat_Object* u) { return u->get_actions()->get_current_action(); }

// The worker's own list is empty, so only the sibling's task can serve the order. The unit stays
// the same object: its master is exchanged, and the attack runs under the task from the sibling's
// list.
TEST(Action_Object, ASharingUnitBecomesTheSiblingThatServesTheTarget) {
  Fight_World fw;
  KVO_Player& p = *fw.world.players[1];
  // Two workers of one class and sharing group: only the second attacks the target's class.
  auto own = std::make_unique<KVO_Task_List>();
  auto sibling = std::make_unique<KVO_Task_List>();
  KVO_Task* t = sibling->create_task(1, 5);
  t->action_type = 7;
  t->target_class = TARGET_CLASS;
  t->owner_relation = 2;
  for (int16_t id : {WORKER, WORKER_B}) {
    auto m = std::make_unique<KVO_Master_Combat_Object>(*static_cast<KVO_Master_Combat_Object*>(p.masters[MELEE].get()));
    m->id = m->base_id = id;
    m->unit_class = 58;
    m->task_swap_group = 1;
    m->task_list = id == WORKER ? own.get() : sibling.get();
    p.masters[size_t(id)] = std::move(m);
  }
  KVO_Combat_Object* worker = fw.make(1, WORKER, 5.5f, 5.5f);
  KVO_Combat_Object* target = fw.make(2, TARGET, 6.5f, 5.5f);
  worker->act_on_target(target, target->x, target->y, 0);
  EXPECT_EQ(worker->master, p.masters[WORKER_B].get());
  ASSERT_NE(top_of(worker), nullptr);
  EXPECT_EQ(top_of(worker)->get_type(), ACTION_ATTACK);
  EXPECT_EQ(top_of(worker)->task, t);
  EXPECT_EQ(worker->order_count, 1);
  // The prototypes hold plain pointers to these lists. Both locals were declared after fw and
  // would be destroyed before it, so the world takes them over.
  fw.task_lists.push_back(std::move(own));
  fw.task_lists.push_back(std::move(sibling));
}

TEST(Action_Object, OrderingTheSameAttackAgainKeepsItAndReportsAgain) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* target = fw.make(2, TARGET, 9.5f, 5.5f);
  unit->act_on_target(target, target->x, target->y, 0);
  KVO_Action* first = top_of(unit);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->get_type(), ACTION_ATTACK);
  EXPECT_EQ(first->state, KVO_Action::STATE_GOTO);
  // Wiped to -1 so that the 600 read below can only come from the second order.
  unit->unit_ai->set_current_order(-1, 0);
  unit->unit_ai->set_current_action(-1);
  unit->act_on_target(target, target->x, target->y, 0);
  EXPECT_EQ(top_of(unit), first) << "the attack is not made anew";
  EXPECT_EQ(unit->unit_ai->get_current_order(), 600);
  EXPECT_EQ(unit->unit_ai->get_current_action(), 600);
  EXPECT_EQ(unit->order_count, 2);
}

// The stack itself removes one done action; the unit's update drops one more. With nothing further
// below, 2 actions become 0; with one further below, 3 become 1, so exactly one extra goes and not
// the whole stack.
TEST(Action_Object, ADoneTopActionTakesTheOneBelowWithIt) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 5.5f, 5.5f);
  for (int below : {0, 1}) {
    unit->get_actions()->clear();
    if (below) unit->push_action(new Scripted_Action(unit, ACTION_RUNNING));
    unit->push_action(new Scripted_Action(unit, ACTION_RUNNING));
    unit->push_action(new Scripted_Action(unit, ACTION_DONE));
    const int32_t before = unit->get_actions()->count();
    unit->update();
    EXPECT_EQ(unit->get_actions()->count(), before - 2) << below;
  }
  unit->get_actions()->clear();
  // The stack alone would leave a failed action in place; the unit's update takes it off.
  unit->push_action(new Scripted_Action(unit, ACTION_FAILED));
  unit->update();
  EXPECT_EQ(unit->get_actions()->count(), 0) << "a failed top action goes";
}

// Bit n stands for group n: 0x0005 sets bits 0 and 2, two groups. next_group_number gives the next
// higher set bit, and 0 when there is none, so with 0x0006 a walk from 0 goes 1, 2, 0 and stops.
TEST(Action_Object, GroupBits) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 5.5f, 5.5f);
  unit->set_group_bits(0x0005);
  EXPECT_EQ(unit->get_group_count(), 2);
  unit->set_group_bits(0x0006);
  EXPECT_EQ(unit->next_group_number(0), 1);
  EXPECT_EQ(unit->next_group_number(1), 2);
  EXPECT_EQ(unit->next_group_number(2), 0);
  unit->set_group_bits(0);
  EXPECT_EQ(unit->get_group_count(), 0);
}

// ---- the move action ---------------------------------------------------------------------------

TEST(Move_Action, ATargetAlreadyTouchedIsDoneAtOnceAndReportsNext) {
  // The units stand 0.3 apart, so the move is done as soon as set_action starts it. Only the next
  // update sends the notice and takes the action off, so state and report are one update apart.
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* friend_unit = fw.make(1, TARGET, 5.8f, 5.5f);
  unit->set_action(new KVO_Action_Move(unit, friend_unit, 0, nullptr));
  EXPECT_EQ(top_of(unit)->state, KVO_Action::STATE_DONE);
  EXPECT_EQ(count_of(notice_codes(unit), NOTICE_DONE), 0);
  unit->update();
  EXPECT_EQ(count_of(notice_codes(unit), NOTICE_DONE), 1);
  EXPECT_FALSE(unit->has_actions());
}

TEST(Move_Action, DriftOfHalfATileKeepsThePathAndMoreSearchesAgain) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 3.5f, 5.5f);
  KVO_Combat_Object* goal = fw.make(1, TARGET, 15.5f, 5.5f);
  unit->set_action(new KVO_Action_Move(unit, goal, 0, nullptr));
  EXPECT_EQ(top_of(unit)->state, KVO_Action::STATE_SEARCH) << "the search waits for the first step";
  fw.step();
  ASSERT_EQ(top_of(unit)->state, KVO_Action::STATE_GOTO);
  goal->x = 16.0f;   // 0.5: no new search
  fw.step();
  EXPECT_EQ(count_of(notice_codes(unit), NOTICE_TARGET_MOVED), 0);
  EXPECT_FLOAT_EQ(top_of(unit)->target_x, 15.5f);
  // Drift counts from the place last searched for, still 15.5, and not from the step before: the
  // goal moved only 0.01 since then, but 16.01 - 15.5 = 0.51 is over the limit. Exactly 0.5 is
  // not.
  goal->x = 16.01f;   // 0.51
  fw.step();
  EXPECT_EQ(count_of(notice_codes(unit), NOTICE_TARGET_MOVED), 1);
  EXPECT_EQ(top_of(unit)->state, KVO_Action::STATE_SEARCH);
  fw.step();
  EXPECT_FLOAT_EQ(top_of(unit)->target_x, 16.01f) << "searched again towards the new place";
  EXPECT_EQ(top_of(unit)->state, KVO_Action::STATE_GOTO);
}

TEST(Move_Action, ATargetDyingOnTheWayIsLostOnceAndTheWalkGoesOn) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 3.5f, 5.5f);
  KVO_Combat_Object* goal = fw.make(2, TARGET, 15.5f, 5.5f);
  auto* move = new KVO_Action_Move(unit, goal, 0, nullptr);
  unit->set_action(move);
  fw.step();
  goal->state = KVO_Static_Object::STATE_DEAD;
  // Called on the action itself so that its answer can be read. The loss is answered and noticed
  // once; the dead target is let go, and the next update answers Running again.
  EXPECT_EQ(move->update(), ACTION_TARGET_LOST);
  EXPECT_EQ(count_of(notice_codes(unit), NOTICE_TARGET_LOST), 1);
  EXPECT_EQ(move->update(), ACTION_RUNNING) << "once";
  EXPECT_EQ(count_of(notice_codes(unit), NOTICE_TARGET_LOST), 1);
  EXPECT_EQ(move->target, nullptr);
}

TEST(Move_Action, AUnitThatCannotMoveFailsAtOnce) {
  Fight_World fw;
  KVO_Combat_Object* post = fw.make(1, TARGET, 5.5f, 5.5f);
  // The failure is known when the action starts, but as with a finished move the notice and the
  // removal wait for the next update.
  post->set_action(new KVO_Action_Move(post, 9.5f, 5.5f, 0, 0, nullptr));
  EXPECT_EQ(top_of(post)->state, KVO_Action::STATE_FAILED);
  post->update();
  EXPECT_EQ(count_of(notice_codes(post), NOTICE_FAILED), 1);
  EXPECT_FALSE(post->has_actions());
}

// ---- the attack action --------------------------------------------------------------------------

TEST(Attack_Action, AMeleeAttackerReachesHalfATileFurther) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 5.5f, 5.5f);
  unit->unit_ai->stance = STANCE_NO_ATTACK;   // without an order it chases nothing
  for (const auto& [gap, found] : {std::pair{0.45f, 1}, std::pair{0.55f, 2}}) {
    // Of the distance between the centres 0.4 is not counted as gap. A gap of 0.45 is within the
    // half tile and gives 1, one of 0.55 is beyond it and gives 2.
    KVO_Combat_Object* t = fw.make(2, TARGET, 5.5f + 0.4f + gap, 5.5f);
    KVO_Action_Attack attack(unit, t, nullptr, nullptr, nullptr, 0, 0, -1, 0);
    int out = -1;
    attack.range_check(out);
    EXPECT_EQ(out, found) << gap;
    // The target stays in the world, so it is moved off before the next round places another.
    t->x = 20.5f;
  }
}

TEST(Attack_Action, ADefendingUnitGivesUpATargetFarFromHome) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, ARCHER, 5.5f, 5.5f);
  unit->unit_ai->set_stance(STANCE_DEFEND);
  for (const auto& [x, fails] : {std::pair{15.6f, true}, std::pair{14.0f, false}}) {
    // The targets stand 10.1 and 8.5 tiles from the unit, and only the first is too far for the
    // Defend stance. No step runs, so the verdict has to fall while set_action starts the attack.
    KVO_Combat_Object* t = fw.make(2, TARGET, x, 5.5f);
    unit->set_action(new KVO_Action_Attack(unit, t, nullptr, nullptr, nullptr, 0, 0, ARROW, 2));
    KVO_Action* a = top_of(unit);
    EXPECT_EQ(a->state == KVO_Action::STATE_FAILED, fails) << x;
    EXPECT_EQ(a->sub_stack->has_actions() != 0, !fails) << "no chase when it fails";
    t->x = 1.5f;
  }
}

TEST(Attack_Action, AnAlliedTargetEndsAtOnce) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* ally = fw.make(3, TARGET, 6.0f, 5.5f);
  unit->set_action(new KVO_Action_Attack(unit, ally, nullptr, nullptr, nullptr, 0, 0, -1, 0));
  // An ally ends the attack as Done, yet the notice is the one for a lost target.
  EXPECT_EQ(top_of(unit)->update(), ACTION_DONE);
  EXPECT_EQ(count_of(notice_codes(unit), NOTICE_TARGET_LOST), 1);
}

TEST(Attack_Action, APointAttackEndsInWaitAfterTwoApproaches) {
  Fight_World fw;
  KVO_Combat_Object* unit = fw.make(1, ARCHER, 5.5f, 5.5f);
  unit->unit_ai->set_stance(STANCE_AGGRESSIVE);
  // The point lies in range: entering Goto at the start uses the first approach.
  unit->command_attack_position(9.5f, 5.5f, 0, 0);
  auto* attack = static_cast<KVO_Action_Attack*>(top_of(unit));
  ASSERT_EQ(attack->state, KVO_Action::STATE_GOTO);
  EXPECT_EQ(attack->position_tries, 1);
  bool second = false, waited = false;
  std::vector<int32_t> arrows;
  for (int i = 0; i < 600 && unit->has_actions(); ++i) {
    fw.step();
    for (KVO_Static_Object* o : fw.world.players[1]->objects->listed())
      if (o->type_code == 60 && std::find(arrows.begin(), arrows.end(), o->id) == arrows.end()) arrows.push_back(o->id);
    // Two arrows show that the unit is shooting from its first place. Moved to 1.5 it is 8 tiles
    // from the point instead of 4 and has to walk again.
    if (!second && arrows.size() >= 2 && attack->state == KVO_Action::STATE_WORK) {
      // Put out of range: the second approach.
      unit->set_position(1.5f, 5.5f, 0);
      second = true;
    }
    // The stack deletes the attack when it ends, so its state is read here only after the unit is
    // seen to have it on top.
    if (unit->has_actions() && top_of(unit) == attack && attack->state == KVO_Action::STATE_WAIT) waited = true;
  }
  EXPECT_TRUE(second);
  EXPECT_TRUE(waited);
  EXPECT_FALSE(unit->has_actions()) << "Wait ends once the graphic has played";
}

// ---- missiles ------------------------------------------------------------------------------------

struct Shot {
  Fight_World fw;
  KVO_Combat_Object* archer;
  KVO_Combat_Object* target;
  KVO_Missile_Object* missile = nullptr;
  KVO_Action_Missile* action = nullptr;
  explicit Shot(int16_t accuracy, float target_x = 12.5f) {
    fw.world.players[1]->masters[ARCHER].get()->unit_class = TARGET_CLASS;
    static_cast<KVO_Master_Combat_Object*>(fw.world.players[1]->masters[ARCHER].get())->accuracy = accuracy;
    archer = fw.make(1, ARCHER, 5.5f, 5.5f);
    target = fw.make(2, TARGET, target_x, 5.5f);
  }
  void fire() {
    archer->fire_missile_at_object(target, archer);
    // The missile is found by its class among player 1's objects; the last one listed wins, so a
    // Shot is meant to fire once. The ASSERT checks need fire() to return void.
    for (KVO_Static_Object* o : fw.world.players[1]->objects->listed())
      if (auto* m = dynamic_cast<KVO_Missile_Object*>(o)) missile = m;
    ASSERT_NE(missile, nullptr);
    action = static_cast<KVO_Action_Missile*>(missile->get_actions()->get_current_action());
    ASSERT_NE(action, nullptr);
  }
};

TEST(Missile, AccuracyHundredNeverMissesAndZeroStillHitsBelow328) {
  for (uint32_t seed = 1; seed < 60; ++seed) {
    skarn_srand(seed);
    Shot s(100);
    s.fire();
    EXPECT_EQ(s.action->hit_mode, 0) << seed;
    EXPECT_FLOAT_EQ(s.action->target_x, 12.5f);
  }
  // Seeds whose first draw is below 328 and at 328 or above.
  uint32_t low = 0, high = 0;
  // Searching for seeds keeps the test free of the generator's sequence. 0 means not found yet,
  // which works because seeds start at 1; a later seed overwrites an earlier one of its kind until
  // both kinds are there.
  for (uint32_t seed = 1; (!low || !high) && seed < 100000; ++seed) {
    skarn_srand(seed);
    (skarn_rand() < 328 ? low : high) = seed;
  }
  ASSERT_TRUE(low && high);
  for (const auto& [seed, hits] : {std::pair{low, true}, std::pair{high, false}}) {
    Shot s(0);
    // Seeded after the world is built, so that no draw during setup can take the place of the one
    // that decides the hit.
    skarn_srand(seed);
    s.fire();
    EXPECT_EQ(s.action->hit_mode == 0, hits) << seed;
  }
}

TEST(Missile, AMissedStraightShotFliesAsModeOneAndReloadsAsModeZero) {
  uint32_t high = 1;
  for (;; ++high) {
    skarn_srand(high);
    if (skarn_rand() >= 328) break;
  }
  Shot s(0);
  skarn_srand(high);
  s.fire();
  ASSERT_EQ(s.action->hit_mode, 1);
  KVO_Memory_Writer out;
  s.action->save(out);
  // The record begins with its two-byte type, which is read before the class is chosen; the
  // constructor starts behind it.
  KVO_Memory_Reader in(out.bytes.data() + 2, out.bytes.size() - 2);
  KVO_Action_Missile back(in, s.missile);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(back.hit_mode, 0);
  EXPECT_FLOAT_EQ(back.dir_x, s.action->dir_x);
  EXPECT_FLOAT_EQ(back.distance_left, s.action->distance_left);
}

TEST(Missile, FreeFlightAnswersTheMarkerAltitude) {
  Shot s(100);
  s.fire();
  s.missile->free_flight = 1;
  const float z = s.missile->z;
  // In free flight the call changes nothing: the 3.0 asked for is not taken, and the answer is a
  // marker instead of a height.
  EXPECT_FLOAT_EQ(s.missile->set_altitude(3.0f), -99.9f);
  EXPECT_FLOAT_EQ(s.missile->z, z);
  EXPECT_EQ(s.missile->on_ground, 0);
}

TEST(Missile, APassThroughShotHitsEveryHostileOnItsWayAtHalfDamage) {
  Shot s(100);
  auto* arrow = static_cast<KVO_Master_Missile_Object*>(s.fw.world.players[1]->masters[ARROW].get());
  arrow->missile_values[2] = 1;   // hit mode 1
  arrow->missile_values[3] = 1;   // passes through
  // Both stand on the arrow's row between 5.5 and 12.5, as does the archer's own comrade at 7.0,
  // so the arrow has to pass all three.
  KVO_Combat_Object* in_way[2] = {s.fw.make(2, TARGET, 8.5f, 5.5f), s.fw.make(2, TARGET, 10.5f, 5.5f)};
  KVO_Combat_Object* own = s.fw.make(1, TARGET, 7.0f, 5.5f);
  s.fire();
  for (int i = 0; i < 100 && s.missile->hit_points > 0; ++i) s.fw.step();
  // The archer's attack {3: 5} against armour {3: 2}: 3, half of it on the way.
  EXPECT_FLOAT_EQ(in_way[0]->hit_points, 40 - 1.5f);
  // 38.5 also shows that a unit is struck once: a second hit on the way past would leave 37.
  EXPECT_FLOAT_EQ(in_way[1]->hit_points, 40 - 1.5f);
  EXPECT_FLOAT_EQ(s.target->hit_points, 40 - 3.0f);
  EXPECT_FLOAT_EQ(own->hit_points, 40) << "its own player's units are passed by";
}

TEST(Missile, NoDistanceOrNoSpeedGivesNoDirectionNoArcAndNoNaN) {
  for (float speed : {0.0f, 5.0f}) {
    Shot s(100, 5.5f);   // the target stands where the arrow starts
    auto* arrow = static_cast<KVO_Master_Missile_Object*>(s.fw.world.players[1]->masters[ARROW].get());
    arrow->speed = speed;
    arrow->missile_value_6 = 0.5f;   // an arc
    // Launched at the height it aims at: no distance at all.
    static_cast<KVO_Master_Combat_Object*>(s.fw.world.players[1]->masters[ARCHER].get())->launch_height = 0;
    s.fw.world.players[2]->masters[TARGET]->height = 0;
    s.fire();
    // Dividing by a distance of 0 would give NaN, and so would 0 distance over 0 speed. The
    // comparison with 0 catches that too, since NaN equals nothing.
    EXPECT_EQ(s.action->distance_left, 0.0f) << speed;
    EXPECT_EQ(s.action->climb_accel, 0.0f) << speed;
    EXPECT_EQ(s.action->climb_speed, 0.0f) << speed;
    for (int i = 0; i < 50 && s.missile->hit_points > 0; ++i) {
      s.fw.step();
      EXPECT_FALSE(std::isnan(s.missile->x) || std::isnan(s.missile->y) || std::isnan(s.missile->z)) << speed;
    }
    EXPECT_EQ(s.missile->hit_points, 0) << "it came down: " << speed;
  }
}

}  // namespace
