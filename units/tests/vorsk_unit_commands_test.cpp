// The game unit's commands on a real world: the target commands and their common shape, the
// machines that transform or deploy instead, the computer players' range test, the charge,
// the orders a worker remembers, the unit-AI orders of the game's actions, the unit orders
// of the game's commands, the three unit-class tests and the choice of the unit AI.
#include <gtest/gtest.h>

#include <typeinfo>

#include "fight_world.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/unit_ai/vorsk_unit_ai.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_master_combat_object.h"

using namespace fight_test;

namespace {

// The dynamic type of a unit's AI (read before typeid, which would otherwise evaluate the call).
template <class Unit>
const std::type_info& ai_type(Unit* unit) {
  // The AI is dereferenced unchecked, so the unit must have one. Through a reference to a
  // polymorphic object, typeid gives the class the object really has, not the declared one.
  const auto& ai = *unit->get_unit_ai();
  return typeid(ai);
}

// An action of any type that records what it was asked to work on.
struct Stand_In_Action : KVO_Action {
  Stand_In_Action(KVO_Static_Object* owner, int16_t t, KVO_Static_Object* target) : KVO_Action(owner) {
    type = t;
    if (target) set_target(target);
  }
  // Returning 1 tells the caller that the work was accepted. The object goes into worked_on as
  // well as the target, because the constructor may set a target too: worked_on stays null until a
  // command really gives the action new work.
  int work(KVO_Static_Object* object, float, float, float) override {
    worked_on = object;
    set_target(object);
    return 1;
  }
  KVO_Static_Object* worked_on = nullptr;
};

// The actions the commands made directly: type and value.
std::vector<std::pair<int16_t, int32_t>> made;

// The actions the commands make directly stand in as plain actions of their types.
KVO_Action* make_stand_in(int16_t type, KVO_Static_Object* unit, KVO_Static_Object* target, float, float,
                          int32_t value) {
  made.push_back({type, value});
  return new Stand_In_Action(unit, type, target);
}

// The fight world with game units made of game prototypes of any class.
struct Command_World : Fight_World {
  // The maker is one hook shared by every game unit. It is saved first and put back by the
  // destructor, so a test may set it to null halfway without disturbing the next one.
  Command_World() {
    saved_maker = VORSK_Combat_Object::direct_action_maker();
    VORSK_Combat_Object::direct_action_maker() = make_stand_in;
    made.clear();
  }
  ~Command_World() {
    // C++ destroys this struct's own members before its base, so masters would go while the base's
    // world still held units pointing at them. Clearing the players in the destructor body
    // releases the units first.
    world.players.clear();   // before the prototypes go
    VORSK_Combat_Object::direct_action_maker() = saved_maker;
  }

  // Each call makes a new prototype, so a test can change one unit's range, class or task list
  // through its master without touching other units. The values come from the player's melee
  // prototype field by field, because that one is handled as the engine class and cannot simply be
  // used as the game class. The task list is shared with it until a test replaces it.
  VORSK_Master_Combat_Object* prototype(int32_t player, int16_t unit_class, int16_t id) {
    const auto& k = static_cast<const KVO_Master_Combat_Object&>(*world.players[size_t(player)]->masters[MELEE]);
    auto m = std::make_unique<VORSK_Master_Combat_Object>();
    m->unit_class = unit_class;
    m->id = m->base_id = id;
    m->hit_points = k.hit_points;
    m->speed = k.speed;
    m->line_of_sight = k.line_of_sight;
    m->x_radius = m->y_radius = k.x_radius;
    m->height = k.height;
    m->obstruction_kind = k.obstruction_kind;
    m->obstruction_class = k.obstruction_class;
    m->standing_sprite = k.standing_sprite;
    m->walking_sprite = k.walking_sprite;
    m->attack_sprite = k.attack_sprite;
    m->max_range = k.max_range;
    m->reload_time = k.reload_time;
    m->accuracy = k.accuracy;
    m->missile_id = k.missile_id;
    m->value_r = k.value_r;
    m->base_armour = k.base_armour;
    m->armours = k.armours;
    m->attacks = k.attacks;
    m->task_list = k.task_list;
    m->unit_value_i = -1;
    // The vector owns the prototypes by pointer, so growing it moves the pointers but not the
    // objects, and addresses handed out earlier stay valid.
    masters.push_back(std::move(m));
    return masters.back().get();
  }

  VORSK_Combat_Object* unit(int32_t player, int16_t unit_class, float x, float y, int16_t id = MELEE) {
    return new VORSK_Combat_Object(prototype(player, unit_class, id), world.players[size_t(player)].get(), x, y, 0,
                                   1);
  }

  std::vector<std::unique_ptr<VORSK_Master_Combat_Object>> masters;
  VORSK_Combat_Object::Direct_Action_Maker saved_maker = nullptr;
};

class Unit_Commands : public ::testing::Test {
 protected:
  // A fixed seed makes each run draw the same random numbers. The sight lists outlast a world, so
  // entries left by an earlier test would otherwise carry over.
  void SetUp() override {
    skarn_srand(11);
    unit_sight_lists().clear();
  }
};

}  // namespace

// The command answers 0 although something happened: the move is refused and action 124 is put on
// the stack in its place. The return value alone therefore does not tell whether the unit's
// actions changed.
TEST_F(Unit_Commands, AClass36UnitOrderedToMoveTransformsInstead) {
  Command_World w;
  VORSK_Combat_Object* machine = w.unit(1, 36, 8.5f, 8.5f);
  VORSK_Combat_Object* enemy = w.unit(2, 13, 9.5f, 8.5f);
  EXPECT_EQ(machine->command_move(12.5f, 8.5f, 0, 0, 1, 0), 0);
  ASSERT_EQ(machine->get_top_action_type(), 124) << "the transformation, not a move";
  EXPECT_EQ(made.size(), 1u);
  // While it transforms it refuses moves, approaches and attacks.
  EXPECT_EQ(machine->command_move(12.5f, 8.5f, 0, 0, 1, 0), 0);
  EXPECT_EQ(machine->command_approach_object(enemy->id, 1), 0);
  EXPECT_EQ(machine->command_attack(enemy->id, 1), 0);
  EXPECT_EQ(made.size(), 1u) << "nothing new was made";
  EXPECT_EQ(machine->get_top_action_type(), 124);

  // Without the transformation (none can be made) the unit still never moves.
  VORSK_Combat_Object::direct_action_maker() = nullptr;
  // A new unit is needed here: the first one still has action 124 on its stack, which would by
  // itself explain an answer of 0.
  VORSK_Combat_Object* other = w.unit(1, 36, 5.5f, 5.5f);
  EXPECT_EQ(other->command_move(12.5f, 8.5f, 0, 0, 1, 0), 0);
  EXPECT_FALSE(other->has_actions());
  // An ordinary unit moves.
  VORSK_Combat_Object* walker = w.unit(1, 13, 5.5f, 6.5f);
  EXPECT_EQ(walker->command_move(12.5f, 8.5f, 0, 0, 1, 0), 1);
  EXPECT_EQ(walker->get_top_action_type(), ACTION_MOVE);
}

// Deploying answers 0 while it puts action 125 on the stack; the engine attack answers 1. Both
// machines get the same order against a target 2 tiles away, so the owner's computer_player flag
// is what separates them.
TEST_F(Unit_Commands, AClass34MachineDeploysAgainstATargetInRangeOnlyForAComputer) {
  Command_World w;
  VORSK_Combat_Object* human = w.unit(1, 34, 8.5f, 8.5f);
  VORSK_Combat_Object* computer = w.unit(2, 34, 8.5f, 12.5f);
  w.world.players[2]->computer_player = 1;
  for (VORSK_Combat_Object* m : {human, computer}) static_cast<KVO_Master_Combat_Object*>(m->master)->max_range = 5;
  VORSK_Combat_Object* target = w.unit(3, 13, 8.5f, 10.5f);
  // Seen from the machine at 12.5, 12.5 this target is 4 tiles off on both axes, about 5.66
  // between centres, and so past the range of 5.
  VORSK_Combat_Object* far = w.unit(3, 13, 16.5f, 16.5f);
  EXPECT_EQ(computer->command_attack(target->id, 1), 0);
  EXPECT_EQ(computer->get_top_action_type(), 125) << "deploys";
  EXPECT_EQ(human->command_attack(target->id, 1), 1) << "a human player's machine: the engine attack";
  EXPECT_EQ(human->get_top_action_type(), ACTION_ATTACK);
  VORSK_Combat_Object* second = w.unit(2, 34, 12.5f, 12.5f);
  static_cast<KVO_Master_Combat_Object*>(second->master)->max_range = 5;
  EXPECT_EQ(second->command_attack(far->id, 1), 1) << "out of range: the engine attack";
  EXPECT_EQ(second->get_top_action_type(), ACTION_ATTACK);
  EXPECT_EQ(computer->command_attack(-77, 1), 0);
}

// With half-widths of 0.2 the close target leaves a gap of 0.6, below the minimum of 3, and the
// other one 4.1, between 3 and the maximum of 6. For the close one do_task makes no action and
// sends the unit AI a notice instead.
TEST_F(Unit_Commands, AComputerPlayersTargetNearerThanTheMinimumRangeSends510) {
  Command_World w;
  w.world.players[1]->computer_player = 1;
  VORSK_Combat_Object* archer = w.unit(1, 13, 8.5f, 8.5f);
  auto* m = static_cast<KVO_Master_Combat_Object*>(archer->master);
  m->max_range = 6;
  m->min_range = 3;
  VORSK_Combat_Object* close = w.unit(2, 13, 9.5f, 8.5f);
  VORSK_Combat_Object* fine = w.unit(2, 13, 13.0f, 8.5f);
  archer->do_task(close, close->x, close->y, close->z, 0, 0, -1);
  EXPECT_FALSE(archer->has_actions()) << "no task";
  UnitAIModule* ai = archer->get_unit_ai();
  ASSERT_NE(ai, nullptr);
  ASSERT_EQ(count_of(notice_codes(archer), NOTICE_TOO_CLOSE), 1);
  EXPECT_EQ(ai->notices[0].activity, close->id) << "the target id goes with it";
  archer->do_task(fine, fine->x, fine->y, fine->z, 0, 0, -1);
  EXPECT_TRUE(archer->has_actions()) << "in range: the ordinary task";
  // A human player's archer is not held back.
  w.world.players[1]->computer_player = 0;
  // Without clearing, the task made for the target in range would still be on the stack and the
  // last check would pass on its own.
  archer->get_actions()->clear();
  archer->do_task(close, close->x, close->y, close->z, 0, 0, -1);
  EXPECT_TRUE(archer->has_actions());
}

TEST_F(Unit_Commands, AChargerChargesFromTwoTilesOfGapAndTasksCloser) {
  Command_World w;
  VORSK_Combat_Object* rider = w.unit(1, 13, 8.5f, 8.5f);
  static_cast<VORSK_Master_Combat_Object*>(rider->master)->mode_k = 3;
  // Half-widths 0.2 each: gaps of 1.5 and 2.5 tiles.
  VORSK_Combat_Object* near = w.unit(2, 13, 8.5f + 1.9f, 8.5f);
  // The gap is the distance between centres less both half-widths: 2.9 - 0.4 = 2.5 reaches two
  // tiles and charges, 1.9 - 0.4 = 1.5 does not.
  VORSK_Combat_Object* far = w.unit(2, 13, 8.5f, 8.5f + 2.9f);
  rider->do_task(near, near->x, near->y, near->z, 0, 0, -1);
  EXPECT_NE(rider->get_top_action_type(), 133) << "the ordinary task";
  EXPECT_TRUE(rider->has_actions());
  rider->do_task(far, far->x, far->y, far->z, 0, 0, -1);
  EXPECT_EQ(rider->get_top_action_type(), 133) << "the charge";
  EXPECT_EQ(rider->get_actions()->get_current_action()->get_target(), far);
  // At 6 tiles the gap is 5.6, far enough for a charge, so the alliance is what prevents it. The
  // stack is cleared before the order, or the charge at the enemy would still be on top.
  VORSK_Combat_Object* friend_ = w.unit(3, 13, 14.5f, 8.5f);
  rider->get_actions()->clear();
  rider->do_task(friend_, friend_->x, friend_->y, friend_->z, 0, 0, -1);
  EXPECT_NE(rider->get_top_action_type(), 133) << "allies are never charged";
}

TEST_F(Unit_Commands, TheCommonShapeKeepsOrRetargetsTheRunningAction) {
  Command_World w;
  VORSK_Combat_Object* hunter = w.unit(1, 58, 8.5f, 8.5f);
  VORSK_Combat_Object* deer = w.unit(0, 4, 10.5f, 8.5f);
  VORSK_Combat_Object* boar = w.unit(0, 4, 10.5f, 10.5f);
  // The hunt is put on the stack by hand, because the fight world has no task to make one from.
  // The pointer may be used until the stack is cleared further down.
  auto* hunt = new Stand_In_Action(hunter, 110, deer);
  hunter->set_action(hunt);
  EXPECT_EQ(hunter->command_hunt(deer->id, 0), 1) << "the same target without force";
  EXPECT_EQ(hunt->worked_on, nullptr) << "nothing changes";
  EXPECT_EQ(hunter->command_hunt(deer->id, 1), 1);
  EXPECT_EQ(hunt->worked_on, deer) << "with force the running action is worked anew";
  EXPECT_EQ(hunter->command_hunt(boar->id, 0), 1);
  EXPECT_EQ(hunt->worked_on, boar) << "a new target switches the running action";
  EXPECT_EQ(hunter->get_actions()->get_current_action(), hunt);
  EXPECT_EQ(hunter->command_hunt(-5, 1), 0) << "no object";
  // Held prey is never hunted.
  deer->container = hunter;
  // Force is 1 here, so being held outranks it. The container is set back to null afterwards so
  // that the refusals below come from the missing tasks.
  EXPECT_EQ(hunter->command_hunt(deer->id, 1), 0);
  deer->container = nullptr;
  // Without a task for the target (or an action the factory can make) nothing happens.
  hunter->get_actions()->clear();
  for (auto command : {&VORSK_Combat_Object::command_convert, &VORSK_Combat_Object::command_build,
                       &VORSK_Combat_Object::command_trade, &VORSK_Combat_Object::command_hunt,
                       &VORSK_Combat_Object::command_herd})
    EXPECT_EQ((hunter->*command)(deer->id, 1), 0);
  EXPECT_EQ(hunter->command_heal(deer, 1), 0);
  EXPECT_EQ(hunter->command_heal(nullptr, 1), 0);
  EXPECT_FALSE(hunter->has_actions()) << "the stack is left as it was";
}

// The change of form does not depend on the repair going ahead: command_repair answers 0 in both
// rounds, yet with prototype 222 present the worker's master has changed. Each round builds its
// own world, so the form given in one cannot show up in the other.
TEST_F(Unit_Commands, ARepairerTakesItsRepairFormOnlyWhenItsPlayerHasIt) {
  for (bool has_form : {false, true}) {
    Command_World w;
    if (has_form) {
      KVO_Player& p = *w.world.players[1];
      // Index 222 needs 223 slots. The prototype is copied because the player's list owns its
      // entries, while the one returned by prototype() stays owned by Command_World.
      p.masters.resize(223);
      auto m = std::make_unique<VORSK_Master_Combat_Object>(*w.prototype(1, 58, 222));
      p.masters[222] = std::move(m);
    }
    VORSK_Combat_Object* worker = w.unit(1, 58, 8.5f, 8.5f);
    worker->master->value_c = 2;
    VORSK_Combat_Object* wall = w.unit(1, 8, 10.5f, 8.5f);
    EXPECT_EQ(worker->command_repair(wall->id, 1), 0) << "no repair task in the fight world";
    EXPECT_EQ(worker->master->id, has_form ? 222 : MELEE) << has_form;
    EXPECT_EQ(worker->order_repair(worker->id), 0) << "never on itself";
  }
}

TEST_F(Unit_Commands, TheGameActionsOwnOrdersReachTheUnitAI) {
  struct Case {
    // In these rows the activity is the order less 100, as in 731 and 631. Types 132, 135 and 136
    // share one order.
    int32_t action_type, order, activity;
  } cases[] = {{132, 731, 631}, {135, 731, 631}, {136, 731, 631}, {149, 732, 632}, {1, 710, 610}, {110, 713, 613}};
  Command_World w;
  VORSK_Combat_Object* unit = w.unit(1, 58, 8.5f, 8.5f);
  VORSK_Combat_Object* sheep = w.unit(1, 1, 9.5f, 8.5f);
  UnitAIModule* ai = unit->get_unit_ai();
  for (const Case& c : cases) {
    unit->notify_unit_ai(c.action_type, sheep, 0, 0, 0);
    EXPECT_EQ(ai->current_order, c.order) << c.action_type;
    EXPECT_EQ(ai->current_activity, c.activity) << c.action_type;
    EXPECT_EQ(ai->target_id, sheep->id) << c.action_type;
  }
  unit->notify_unit_ai(149, nullptr, 3.5f, 4.5f, 0);
  EXPECT_EQ(ai->target_id, -1);
  EXPECT_FLOAT_EQ(ai->target_x, 3.5f);
  EXPECT_EQ(ai->previous_target_id, -1) << "set twice: the previous target is none too";
}

TEST_F(Unit_Commands, AWorkerSentIntoItsOwnBuildingRemembersItsOrder) {
  KVO_Task_List tasks;   // outlives the world's actions
  Command_World w;
  VORSK_Combat_Object* worker = w.unit(1, 58, 8.5f, 8.5f);
  // A task on its own buildings, so that the engine's task makes an action there instead of
  // a plain move (which forgets what was remembered).
  KVO_Task* work = tasks.create_task(1, 1);
  work->action_type = 5;
  work->target_class = 9;
  work->owner_relation = 1;
  // The prototype belongs to this worker alone, so the house and the enemy keep the fight world's
  // tasks.
  static_cast<KVO_Master_Action_Object*>(worker->master)->task_list = &tasks;
  VORSK_Combat_Object* house = w.unit(1, 9, 10.5f, 8.5f);
  VORSK_Combat_Object* enemy = w.unit(2, 13, 8.5f, 10.5f);
  worker->do_task(house, house->x, house->y, house->z, 0, 0, -1);
  EXPECT_TRUE(worker->has_actions());
  EXPECT_EQ(worker->remembered_level, 1);
  worker->do_task(enemy, enemy->x, enemy->y, enemy->z, 0, 0, -1);
  EXPECT_EQ(worker->remembered_level, 0) << "every other task forgets it";
  worker->remembered_level = 1;
  UnitAIModule* ai = worker->get_unit_ai();
  ai->order(worker->id, ORDER_MOVE, -1, -1, 3, 3, 0, 1, 0, 0, 1);
  // Without an order in the queue beforehand, a count of 0 after the move would prove nothing. One
  // is queued again before the entry for the same reason.
  ASSERT_EQ(ai->order_count, 1);
  worker->move_to(nullptr, 12.5f, 12.5f, 0);
  EXPECT_EQ(worker->remembered_level, 0);
  EXPECT_EQ(ai->order_count, 0) << "a move empties the queue";
  ai->order(worker->id, ORDER_MOVE, -1, -1, 3, 3, 0, 1, 0, 0, 1);
  worker->command_enter(house->id, 0);
  EXPECT_EQ(ai->order_count, 0) << "so does an entry";
}

TEST_F(Unit_Commands, TheUnitOrdersOfTheGameCommandsNeedTheirTasks) {
  Command_World w;
  VORSK_Combat_Object* priest = w.unit(1, 50, 8.5f, 8.5f);
  VORSK_Combat_Object* soldier = w.unit(1, 13, 9.5f, 8.5f);
  VORSK_Combat_Object* enemy = w.unit(2, 13, 10.5f, 8.5f);
  // An answer of 0 does not mean that the unit AI was left untouched: the order fails for want of
  // a task and current_order stays -1, yet target_id already holds the enemy.
  EXPECT_EQ(priest->order_convert(enemy->id), 0) << "no convert task";
  EXPECT_EQ(priest->get_unit_ai()->current_order, -1);
  EXPECT_EQ(priest->get_unit_ai()->target_id, enemy->id) << "the unit AI hears of the order";
  EXPECT_EQ(soldier->order_convert(enemy->id), 0) << "only converters";
  // Mode 1 is refused for the mode itself; mode 2 passes that test and fails on the missing task,
  // so the two zeros have different causes.
  EXPECT_EQ(soldier->order_task_135(enemy->id, 1), 0) << "only mode 2";
  EXPECT_EQ(soldier->order_task_135(enemy->id, 2), 0) << "and with the task";
  soldier->start_type_134(3);
  EXPECT_EQ(soldier->get_top_action_type(), 134);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.back().second, 3);
  VORSK_Combat_Object::direct_action_maker() = nullptr;
  VORSK_Combat_Object* other = w.unit(1, 13, 4.5f, 4.5f);
  // The move gives the stack something to lose: with a null maker, start_type_134 must not clear
  // the running action.
  other->command_move(6.5f, 4.5f, 0, 0, 1, 0);
  other->start_type_134(3);
  EXPECT_EQ(other->get_top_action_type(), ACTION_MOVE) << "a retraining that cannot be made leaves the stack";
}

TEST_F(Unit_Commands, TheUnitClassTestsAndTheUnitAIFollowTheClass) {
  Command_World w;
  // Classes 1, 4 and 5 keep their resource against a killer of class 58 but not one of class 13;
  // the other rows keep it against both. Classes 12 and 14 are the ones that seek no drop site.
  struct Case {
    int16_t unit_class, id;
    bool keeps_vs_58, keeps_vs_13, seeks;
  } cases[] = {{1, MELEE, true, false, true},  {4, MELEE, true, false, true}, {5, MELEE, true, false, true},
               {13, MELEE, true, true, true},  {12, MELEE, true, true, false}, {14, MELEE, true, true, false},
               {58, MELEE, true, true, true}};
  for (const Case& c : cases) {
    VORSK_Combat_Object* o = w.unit(1, c.unit_class, 8.5f, 8.5f, c.id);
    EXPECT_EQ(o->keeps_resource_when_killed_by(58), c.keeps_vs_58) << c.unit_class;
    EXPECT_EQ(o->keeps_resource_when_killed_by(13), c.keeps_vs_13) << c.unit_class;
    EXPECT_EQ(o->seeks_drop_site(), c.seeks) << c.unit_class;
  }
  VORSK_Combat_Object* o = w.unit(1, 13, 8.5f, 8.5f);
  // 46 lies just past 45 and is refused, which rules out a plain range test such as 45 to 50.
  for (int32_t id : {45, 50, 199}) EXPECT_TRUE(o->is_listed_gather_target(id)) << id;
  EXPECT_FALSE(o->is_listed_gather_target(46));

  VORSK_Combat_Object* wolf = w.unit(0, 4, 5.5f, 5.5f, 822);
  ASSERT_NE(wolf->get_unit_ai(), nullptr);
  EXPECT_EQ(ai_type(wolf), typeid(VORSK_UnitAI_Class4_Wanderer)) << "a class-4 unit of master 822";
  VORSK_Combat_Object* deer = w.unit(0, 4, 6.5f, 5.5f, 823);
  EXPECT_EQ(ai_type(deer), typeid(VORSK_UnitAI_Class4));
  // A unit of class 22 gets no unit AI at all, so code that calls get_unit_ai must allow for null.
  EXPECT_EQ(w.unit(0, 22, 7.5f, 5.5f)->get_unit_ai(), nullptr);
  wolf->master->unit_class = 58;
  wolf->create_unit_ai();
  EXPECT_EQ(ai_type(wolf), typeid(VORSK_UnitAI_Class58)) << "made anew";
}

TEST_F(Unit_Commands, TheActionProgressNamesTheTopActionAndAnswersForTheReportingTypes) {
  Command_World w;
  VORSK_Combat_Object* unit = w.unit(1, 13, 8.5f, 8.5f);
  // The outputs start at 7 so that a value the call forgets to write would show.
  int16_t type = 7, v1 = 7, v2 = 7;
  uint8_t flag = 7;
  EXPECT_EQ(unit->get_action_progress(type, v1, v2, flag), 0);
  EXPECT_EQ(type, 0) << "an empty stack";
  EXPECT_EQ(v1, -1);
  EXPECT_EQ(v2, 0);
  // Type 110 is named in the output although the answer is 0: the answer tells whether the action
  // reports progress, not whether there is an action.
  for (int16_t t : {int16_t(110), int16_t(123), int16_t(124), int16_t(125)}) {
    unit->set_action(new Stand_In_Action(unit, t, nullptr));
    const int answer = unit->get_action_progress(type, v1, v2, flag);
    EXPECT_EQ(type, t);
    EXPECT_EQ(answer, t == 110 ? 0 : 1) << t;
    EXPECT_EQ(v1, -1) << t;
  }
}
