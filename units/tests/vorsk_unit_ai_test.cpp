// The game's unit AIs on a real world: which AI each object class gets, what each starts
// with, the reactions that set the families apart (workers fight nature and run from
// soldiers, animals run or turn on attackers, objects change sides, healers and converters
// choose for themselves, fighters step back), and their saved records.
#include <gtest/gtest.h>

#include <array>
#include <typeinfo>

#include "fight_world.h"
#include "objects/kvo_object_host.h"
#include "app/basegame.h"
#include "comm/kvo_comm_recorder.h"
#include "units/actions/kvo_action.h"
#include "units/actions/kvo_action_list.h"
#include "units/groups/kvo_formation.h"
#include "units/unit_ai/vorsk_unit_ai.h"
#include "world/kvo_visible_object_lists.h"
#include "world/kvo_world_map_host.h"
#include "world/vorsk_master_combat_object.h"

using namespace fight_test;

namespace {

// The dynamic type of a unit's AI (read before typeid, which would otherwise evaluate the call).
template <class Unit>
const std::type_info& ai_type(Unit* unit) {
  // The reference is bound without a null check, so call this only for a unit whose class has an
  // AI. Classes such as 3 or 20 get none.
  const auto& ai = *unit->get_unit_ai();
  return typeid(ai);
}

// A player that keeps what its units tell it.
struct Notice_Player : KVO_Player {
  using KVO_Player::KVO_Player;
  // This override records the notice and does not call the base class, so nothing KVO_Player
  // itself would do with a notice happens in these tests. The code is stored third, at index 2,
  // which heard_code() relies on.
  void notify(int32_t a, int32_t b, int32_t code, int32_t c, int32_t d, int32_t e) override {
    heard.push_back({a, b, code, c, d, e});
  }
  // Counts over the player's whole life, since the list is not emptied between steps. An expected
  // count in a long test therefore includes the notices sent earlier in it.
  int heard_code(int32_t code) const {
    int n = 0;
    for (const auto& h : heard) n += h[2] == code;
    return n;
  }
  std::vector<std::array<int32_t, 6>> heard;
};

// The fight world with players that listen, and units made of game prototypes of any class.
struct Mind_World : Fight_World {
  // The four players of the base world are replaced before any unit exists, so units made later
  // point at the listening players. The stances are copied first, because the assignment at the
  // end of the loop destroys the old player. The 200 attributes start at zero, which makes indexes
  // 67 and 87, used by the converter tests, valid and unset.
  Mind_World() {
    for (int16_t n = 0; n < 4; ++n) {
      auto p = std::make_unique<Notice_Player>(&world, n);
      p->attributes.assign(200, 0.0f);
      p->stances = world.players[size_t(n)]->stances;
      add_masters(*p);
      p->make_lists();
      world.players[size_t(n)] = std::move(p);
    }
  }
  // The destructor body runs before the member list of prototypes is destroyed, and the base class
  // with its world goes last. Without this line the units would outlive the prototypes that their
  // master pointers refer to.
  ~Mind_World() { world.players.clear(); }   // before the private prototypes go

  // The cast holds only for players 0 to 3, which the constructor replaced with Notice_Player
  // objects.
  Notice_Player& player(int32_t n) { return static_cast<Notice_Player&>(*world.players[size_t(n)]); }

  // A unit of the melee prototype turned into a game prototype of the class and id, with the
  // game AI of its class.
  KVO_Combat_Object* unit(int32_t player_number, int16_t unit_class, float x, float y, int16_t id = MELEE,
                          int32_t secondary = -1, uint8_t regen = 0) {
    // The unit is first built as an ordinary melee unit and then given a prototype of its own. A
    // test may therefore change hit points, flags, ranges or sight through the unit's master
    // without touching another unit.
    KVO_Combat_Object* o = make(player_number, MELEE, x, y, false);
    auto m = std::make_unique<VORSK_Master_Combat_Object>(game_prototype(*o->master));
    m->unit_class = unit_class;
    // Both ids are set alike, so the unit counts as an unchanged copy of its prototype. The stance
    // test makes them differ on purpose to get the other result.
    m->id = m->base_id = id;
    m->unit_value_i = secondary;
    m->flag_l = regen;
    o->master = m.get();
    // The unit keeps a raw pointer while this vector owns the prototype. Growing the vector moves
    // only the unique_ptr objects, so the pointers held by earlier units stay valid.
    masters.push_back(std::move(m));
    // The AI that came with the melee unit is replaced last, once class, id, secondary value and
    // flag are in place. The kind of AI and its starting stance depend on them, so a later change
    // to the prototype would not alter an AI already made.
    delete o->unit_ai;
    o->unit_ai = vorsk_make_unit_ai(o);
    return o;
  }

  // The game prototype with the values of the fight world's melee prototype.
  static VORSK_Master_Combat_Object game_prototype(const KVO_Master_Static_Object& from) {
    // The argument must really be a combat prototype, since the cast is unchecked. Fields not
    // copied below keep the defaults of the game prototype, min_range among them; the test that
    // needs a minimum range sets it itself.
    const auto& k = static_cast<const KVO_Master_Combat_Object&>(from);
    VORSK_Master_Combat_Object m;
    m.hit_points = k.hit_points;
    m.speed = k.speed;
    m.line_of_sight = k.line_of_sight;
    m.x_radius = k.x_radius;
    m.y_radius = k.y_radius;
    m.height = k.height;
    m.obstruction_kind = k.obstruction_kind;
    m.obstruction_class = k.obstruction_class;
    m.standing_sprite = k.standing_sprite;
    m.walking_sprite = k.walking_sprite;
    m.attack_sprite = k.attack_sprite;
    m.max_range = k.max_range;
    m.reload_time = k.reload_time;
    m.accuracy = k.accuracy;
    m.missile_id = k.missile_id;
    m.value_r = k.value_r;
    m.base_armour = k.base_armour;
    m.armours = k.armours;
    m.attacks = k.attacks;
    m.task_list = k.task_list;
    return m;
  }

  // Owns the private prototypes, one for each call of unit(), until the world has let go of its
  // players.
  std::vector<std::unique_ptr<VORSK_Master_Combat_Object>> masters;
};

class Game_Minds : public ::testing::Test {
 protected:
  void SetUp() override {
    // Idle periods and animal walks are drawn at random. A fixed seed gives a test the same draws
    // on each run, which keeps counts such as the number of walks within their bounds.
    skarn_srand(7);
    unit_sight_lists().clear();   // ids repeat from world to world
  }
};

// The fields are sender, receiver, code, activity, hit points and a spare zero. The hit points are
// those the unit has left: the default 30 means it lives, and passing 0 makes the handlers treat
// it as dead and answer 4.
const Unit_Notice_Record attacked_by(KVO_Static_Object* attacker, KVO_Static_Object* unit, int32_t hit_points = 30) {
  return {attacker->id, unit->id, NOTICE_ATTACKED, ACTIVITY_ATTACK, hit_points, 0};
}

}  // namespace

// The class alone does not settle the choice. Within class 4 the id separates wanderers (822,
// 1249) from other animals (823), and id 1364 does the same in class 46, where the melee id gives
// the ordinary animal.
TEST_F(Game_Minds, EachObjectClassGetsItsAI) {
  struct Case {
    int16_t unit_class, id;
    int32_t secondary;
    const std::type_info* type;   // null: no AI
    size_t capacity;
  } cases[] = {
      {1, MELEE, -1, &typeid(UnitAIModule), 10},
      {4, 822, -1, &typeid(VORSK_UnitAI_Class4_Wanderer), 10},
      {4, 1249, -1, &typeid(VORSK_UnitAI_Class4_Wanderer), 10},
      {46, 1364, -1, &typeid(VORSK_UnitAI_Class4_Wanderer), 10},
      {4, 823, -1, &typeid(VORSK_UnitAI_Class4), 10},
      {46, MELEE, -1, &typeid(VORSK_UnitAI_Class4), 10},
      {5, MELEE, -1, &typeid(VORSK_UnitAI_Class5), 10},
      {6, MELEE, -1, &typeid(VORSK_UnitAI_Class6_Plain), 10},
      {18, MELEE, -1, &typeid(VORSK_UnitAI_Class6_Plain), 10},
      {7, MELEE, 0, &typeid(VORSK_UnitAI_Class6), 10},
      {8, MELEE, 12, &typeid(VORSK_UnitAI_Class6), 10},
      {9, MELEE, -1, &typeid(VORSK_UnitAI_Class6), 10},
      {10, MELEE, -1, &typeid(VORSK_UnitAI_Class6), 10},
      {11, MELEE, -1, &typeid(VORSK_UnitAI_Class11), 10},
      {16, MELEE, -1, &typeid(VORSK_UnitAI_Class11), 10},
      {32, MELEE, -1, &typeid(VORSK_UnitAI_Class11), 10},
      {37, MELEE, -1, &typeid(VORSK_UnitAI_Class11), 10},
      {40, MELEE, -1, &typeid(VORSK_UnitAI_Class11), 10},
      {12, MELEE, -1, &typeid(VORSK_UnitAI_Class12), 10},
      {45, MELEE, -1, &typeid(VORSK_UnitAI_Class12), 10},
      {14, MELEE, -1, &typeid(VORSK_UnitAI_Class14), 10},
      {17, MELEE, -1, &typeid(VORSK_UnitAI_Class17), 10},
      {59, MELEE, -1, &typeid(VORSK_UnitAI_Class17), 10},
      {21, MELEE, -1, &typeid(VORSK_UnitAI_Class21), 5},
      {28, MELEE, -1, &typeid(VORSK_UnitAI_Class21), 5},
      {50, MELEE, -1, &typeid(VORSK_UnitAI_Class50), 10},
      {51, MELEE, -1, &typeid(VORSK_UnitAI_Class50), 10},
      {54, MELEE, -1, &typeid(VORSK_UnitAI_Class54), 10},
      {58, MELEE, -1, &typeid(VORSK_UnitAI_Class58), 10},
      {0, MELEE, -1, &typeid(VORSK_UnitAI_Default), 10},
      {2, MELEE, -1, &typeid(VORSK_UnitAI_Default), 10},
      {13, MELEE, -1, &typeid(VORSK_UnitAI_Default), 10},
      {38, MELEE, -1, &typeid(VORSK_UnitAI_Default), 10},
      {47, MELEE, -1, &typeid(VORSK_UnitAI_Default), 10},
      {57, MELEE, -1, &typeid(VORSK_UnitAI_Default), 10},
  };
  Mind_World w;
  for (const Case& c : cases) {
    KVO_Combat_Object* o = w.unit(1, c.unit_class, 5.5f, 5.5f, c.id, c.secondary);
    UnitAIModule* ai = o->get_unit_ai();
    ASSERT_NE(ai, nullptr) << c.unit_class << " master " << c.id;
    // typeid compares the exact dynamic type. A dynamic_cast would also accept a derived class,
    // and so could miss a unit that was given a more special AI than the table asks for.
    EXPECT_EQ(typeid(*ai), *c.type) << c.unit_class << " master " << c.id;
    // The size of these vectors is the room in the queue, not the number of waiting entries, which
    // order_count holds for orders. That is why a fresh AI already shows 10, or 5 for classes 21
    // and 28.
    EXPECT_EQ(ai->orders.size(), c.capacity) << c.unit_class;
    EXPECT_EQ(ai->notices.size(), c.capacity) << c.unit_class;
  }
  // These classes have no AI at all, so code that walks over units has to expect a null result
  // from get_unit_ai().
  for (int16_t none : {3, 20, 22, 23, 24, 25, 26, 27, 29, 30, 31, 41, 42})
    EXPECT_EQ(w.unit(1, none, 6.5f, 6.5f)->get_unit_ai(), nullptr) << none;
  // The factory accepts a null unit and answers null.
  EXPECT_EQ(vorsk_make_unit_ai(nullptr), nullptr);
}

// The list of scan classes is checked by its length and its two ends, which catches a wrong range
// cheaply. Only class 21, whose list has many gaps, is compared element by element at the end.
TEST_F(Game_Minds, EachAIStartsWithItsScanClassesStanceAndIdlePeriod) {
  struct Case {
    const char* what;
    int16_t unit_class, id;
    bool computer;
    size_t scan_count;
    int32_t first_scan, last_scan;
    uint8_t stance;
    uint32_t base;
    bool randomized;
  } cases[] = {
      {"animal", 4, MELEE, false, 50, 4, 59, 3, 4000, true},
      {"herd animal", 46, MELEE, false, 50, 4, 59, 0, 4000, true},
      {"wanderer", 4, 822, false, 0, 0, 0, 0, 3000, false},
      {"predator", 5, MELEE, false, 48, 6, 59, 0, 6000, true},
      {"worker", 58, MELEE, false, 54, 1, 59, 0, 3000, false},
      {"healer", 54, MELEE, false, 54, 1, 59, 1, 500, false},
      {"converter", 50, MELEE, false, 50, 5, 59, 0, 500, false},
      {"trader", 12, MELEE, false, 59, 1, 59, 0, 3000, false},
      {"builder machine", 14, MELEE, false, 59, 1, 59, 0, 3000, false},
      {"transport", 17, MELEE, false, 59, 1, 59, 0, 3000, false},
      {"fighter", 13, MELEE, false, 50, 5, 59, 0, 1500, true},
      {"side changer", 21, MELEE, false, 29, 2, 58, 0, 5000, true},
      {"tower", 7, MELEE, false, 50, 5, 59, 0, 1000, true},
      {"soldier of a human", 11, MELEE, false, 50, 5, 59, 1, 1000, true},
      {"machine 34 of a human", 34, MELEE, false, 50, 5, 59, 0, 1000, true},
      {"soldier of a computer", 11, MELEE, true, 50, 5, 59, 0, 1000, true},
      {"plain wall", 6, MELEE, false, 50, 5, 59, 0, 3000, false},
  };
  Mind_World w;
  for (const Case& c : cases) {
    // The owner's flag has to be set before the unit is made, because the AI picks its stance
    // while it is built: a class 11 soldier starts with 1 for a human and 0 for a computer.
    w.world.players[1]->computer_player = c.computer ? 1 : 0;
    // Class 7 gets a secondary value of 3 and the plain wall keeps -1. The two rows differ in idle
    // period too: the tower draws one around 1000, the wall stays at 3000.
    UnitAIModule* ai = w.unit(1, c.unit_class, 5.5f, 5.5f, c.id, c.unit_class == 7 ? 3 : -1)->get_unit_ai();
    ASSERT_NE(ai, nullptr) << c.what;
    EXPECT_EQ(ai->scan_classes.size(), c.scan_count) << c.what;
    // The wanderer scans nothing, and front() or back() on an empty vector is undefined, so the
    // ends are read only when the list has entries.
    if (c.scan_count) {
      EXPECT_EQ(ai->scan_classes.front(), c.first_scan) << c.what;
      EXPECT_EQ(ai->scan_classes.back(), c.last_scan) << c.what;
      EXPECT_EQ(ai->is_scan_class(26), c.scan_count == 59 ? 1 : 0) << c.what << ": class 26 only by those of all";
    }
    EXPECT_EQ(ai->stance, c.stance) << c.what;
    EXPECT_EQ(ai->idle_base_period, c.base) << c.what;
    // A drawn period lies in [3/4, 5/4) of its base; an undrawn one still has the base
    // constructor's 3000.
    const uint32_t drawn_from = c.randomized ? c.base : 3000;
    // For the animal's base of 4000 the window runs from 3000 up to, but not including, 5000. The
    // healer has a base of 500 but draws nothing, so its period is still 3000 and is tested
    // against 2250 to 3750.
    EXPECT_GE(ai->idle_period, drawn_from * 3 / 4) << c.what;
    EXPECT_LT(ai->idle_period, drawn_from * 3 / 4 + drawn_from / 2) << c.what;
  }
  UnitAIModule* changer = w.unit(1, 21, 7.5f, 7.5f)->get_unit_ai();
  EXPECT_EQ(changer->scan_classes, (std::vector<int32_t>{2,  11, 12, 13, 14, 15, 16, 17, 32, 33, 34, 35, 36, 37, 38,
                                                         39, 40, 44, 45, 46, 47, 49, 50, 51, 52, 53, 54, 56, 58}));
}

// The rows show which rule wins. Being owned by a computer turns classes 47 and 57 aggressive, yet
// a regenerating unit of a computer still starts on defend, so regeneration outranks the owner.
TEST_F(Game_Minds, TheGeneralFightersStanceFollowsItsOwnerAndPrototype) {
  struct Case {
    const char* what;
    int16_t unit_class, id;
    bool computer, own_copy;
    uint8_t regen, stance;
  } cases[] = {
      {"class 47 as its prototype", 47, MELEE, false, true, 0, STANCE_STAND_GROUND},
      {"class 47 changed", 47, MELEE, false, false, 0, STANCE_AGGRESSIVE},
      {"class 47 of a computer", 47, MELEE, true, true, 0, STANCE_AGGRESSIVE},
      {"master 1239", 13, 1239, false, true, 0, STANCE_NO_ATTACK},
      {"class 57", 57, MELEE, false, true, 0, STANCE_NO_ATTACK},
      {"class 57 of a computer", 57, MELEE, true, true, 0, STANCE_AGGRESSIVE},
      {"regenerates", 13, MELEE, true, true, 1, STANCE_DEFEND},
      {"class 2", 2, MELEE, false, true, 0, STANCE_NO_ATTACK},
      {"anything else", 13, MELEE, false, true, 0, STANCE_AGGRESSIVE},
  };
  Mind_World w;
  for (const Case& c : cases) {
    w.world.players[1]->computer_player = c.computer ? 1 : 0;
    KVO_Combat_Object* o = w.unit(1, c.unit_class, 5.5f, 5.5f, c.id, -1, c.regen);
    // unit() has already built an AI that saw equal ids. The base id is moved off by one and the
    // AI built again, because the stance is chosen during construction and would not follow the
    // change.
    if (!c.own_copy) {
      o->master->base_id = int16_t(c.id + 1);
      delete o->unit_ai;
      o->unit_ai = vorsk_make_unit_ai(o);
    }
    EXPECT_EQ(o->get_unit_ai()->stance, c.stance) << c.what;
  }
}

// A human player's worker at work: nature is fought back, a soldier is run from.
TEST_F(Game_Minds, AHumanWorkerFightsGaiaBackAndFleesFromAnotherPlayer) {
  // Both runs use an attacker of class 13 on the same tile and change only its owner, so the
  // different reaction can come only from whether Gaia or player 2 owns it.
  for (bool gaia : {true, false}) {
    Mind_World w;
    KVO_Combat_Object* worker = w.unit(1, 58, 8.5f, 8.5f);
    KVO_Combat_Object* tree = w.unit(0, 7, 9.5f, 8.5f);
    KVO_Combat_Object* attacker = w.unit(gaia ? 0 : 2, 13, 7.5f, 8.5f);
    // Called after the units are in place so that the sight lists include them. Searches for
    // neighbours work from what a unit sees.
    refresh_sight(w);
    UnitAIModule* ai = worker->get_unit_ai();
    ai->set_current_order(ORDER_GATHER, 1);
    ai->current_priority = 5;
    ai->set_current_action(ACTIVITY_GATHER);
    // The whole job is set up by hand: order, priority 5, activity and target. The checks below
    // then show that the interrupted order is queued with its own target and priority rather than
    // with those of the attacker.
    ai->set_target(tree->id, 7, tree->x, tree->y, tree->z);

    // Across these tests the answer 3 goes with a unit that turned to something else, 2 with a
    // notice that was dealt with while the pass goes on, and 4 with a dead unit.
    EXPECT_EQ(ai->handle_notification(attacked_by(attacker, worker), 0), 3);
    ASSERT_EQ(ai->order_count, 1) << (gaia ? "Gaia" : "player 2");
    EXPECT_EQ(ai->orders[0].order, ORDER_GATHER) << "the gather order waits in the queue";
    EXPECT_EQ(ai->orders[0].target_id, tree->id);
    EXPECT_EQ(ai->orders[0].priority, 5);
    EXPECT_EQ(ai->attackers, std::vector<int32_t>{attacker->id});
    if (gaia) {
      EXPECT_EQ(ai->current_order, ORDER_ATTACK);
      // The reaction runs at 100, far above the gather order's 5, which keeps its own priority
      // while it waits.
      EXPECT_EQ(ai->current_priority, 100);
      EXPECT_EQ(ai->current_activity, ACTIVITY_ATTACK);
      EXPECT_EQ(ai->target_id, attacker->id);
      EXPECT_EQ(ai->retarget_allowed, 1);
      EXPECT_EQ(worker->get_top_action_type(), ACTION_ATTACK);
    } else {
      // An order of -1 means the unit has none. The flight is only an activity, unlike the
      // counterattack against Gaia, which becomes an order of its own.
      EXPECT_EQ(ai->current_order, -1) << "the order was ended";
      EXPECT_EQ(ai->current_activity, ACTIVITY_MOVE) << "it runs";
      EXPECT_EQ(worker->get_top_action_type(), ACTION_MOVE);
      // The attacker stands at x 7.5 and the worker at 8.5, so running away means a target x
      // greater than 8.5.
      EXPECT_GT(worker->get_actions()->get_current_action()->target_x, worker->x) << "away from the attacker";
    }
  }
}

// The same attack that sends a gathering worker running leaves these orders alone: nothing is
// queued and the current order stays. The owner matters as well, since a computer's worker keeps
// even a gather order.
TEST_F(Game_Minds, AWorkerKeepsWhatItWasToldToDo) {
  Mind_World w;
  KVO_Combat_Object* worker = w.unit(1, 58, 8.5f, 8.5f);
  KVO_Combat_Object* soldier = w.unit(2, 13, 7.5f, 8.5f);
  refresh_sight(w);
  UnitAIModule* ai = worker->get_unit_ai();
  for (int32_t order : {int32_t(ORDER_ATTACK), int32_t(718)}) {
    ai->set_current_order(order, 1);
    EXPECT_EQ(ai->handle_notification(attacked_by(soldier, worker), 0), 2) << order;
    EXPECT_EQ(ai->current_order, order) << order;
    EXPECT_EQ(ai->order_count, 0) << order;
  }
  // With 0 hit points left the handler answers 4, and the owner hears code 521 instead of an
  // ordinary attack report.
  EXPECT_EQ(ai->handle_notification(attacked_by(soldier, worker, 0), 0), 4) << "dead";
  EXPECT_EQ(w.player(1).heard_code(521), 1);

  // The flag is changed after the AI was built, and the reaction changes with it, so the handler
  // reads the owner's kind when the notice arrives.
  w.world.players[1]->computer_player = 1;
  ai->set_current_order(ORDER_GATHER, 1);
  EXPECT_EQ(ai->handle_notification(attacked_by(soldier, worker), 0), 2);
  EXPECT_EQ(ai->current_order, ORDER_GATHER) << "a computer player's worker only tells its player";
  // The count spans the whole test, so the four attack notices together produced exactly one
  // report of code 513.
  EXPECT_EQ(w.player(1).heard_code(513), 1);
}

TEST_F(Game_Minds, AWorkerGoesOnToTheNextSourceOfItsKind) {
  Mind_World w;
  KVO_Combat_Object* worker = w.unit(1, 58, 8.5f, 8.5f);
  KVO_Combat_Object* near = w.unit(0, 13, 10.5f, 8.5f);
  // Three candidates stand at 2, 6 and 1 tiles. The nearest has class 11, so only a search that
  // filters by class before comparing distances returns the unit at 2 tiles.
  w.unit(0, 13, 14.5f, 8.5f);
  w.unit(0, 11, 9.5f, 8.5f);   // nearer, of another class
  refresh_sight(w);
  UnitAIModule* ai = worker->get_unit_ai();
  ai->set_current_order(ORDER_GATHER, 1);
  ai->set_current_action(ACTIVITY_GATHER);
  // The target id is -1 while the class is 13: the source itself is gone and only its class is
  // left to search by.
  ai->set_target(-1, 13, 0, 0, 0);
  // The engine unit cannot gather: the job ends and the player hears of it.
  EXPECT_EQ(ai->handle_notification({worker->id, worker->id, 514, ACTIVITY_GATHER, 0, 0}, 0), 2);
  EXPECT_EQ(ai->current_order, -1);
  EXPECT_EQ(w.player(1).heard_code(514), 1);
  EXPECT_EQ(ai->find_target(13, -1, -1, -1, -1, nullptr), near->id) << "what it would have taken";

  // With no class at all the job ends at once.
  ai->set_current_order(ORDER_GATHER, 1);
  ai->set_current_action(ACTIVITY_GATHER);
  // Both remembered classes are cleared, which leaves the worker nothing to search by, so it
  // cannot move on to another source.
  ai->target_class = ai->previous_target_class = -1;
  EXPECT_EQ(ai->handle_notification({worker->id, worker->id, NOTICE_TARGET_LOST, ACTIVITY_GATHER, 0, 0}, 0), 2);
  EXPECT_EQ(w.player(1).heard_code(NOTICE_TARGET_LOST), 1) << "forwarded once";
}

// An attack order from a worker splits by target. An animal makes it a gathering job, which this
// engine unit cannot do, so the call answers 0 and no activity starts. A soldier makes it a real
// attack.
TEST_F(Game_Minds, WorkersHuntAnimalsWhenToldToAttackThem) {
  Mind_World w;
  KVO_Combat_Object* worker = w.unit(1, 58, 8.5f, 8.5f);
  KVO_Combat_Object* deer = w.unit(0, 4, 9.5f, 8.5f);
  KVO_Combat_Object* soldier = w.unit(2, 13, 7.5f, 8.5f);
  refresh_sight(w);
  // The cast relies on class 58 receiving this AI type, which the first test checks. It is needed
  // because class_operation takes different arguments in different AI classes.
  VORSK_UnitAI_Class58* ai = static_cast<VORSK_UnitAI_Class58*>(worker->get_unit_ai());
  EXPECT_EQ(ai->attack(deer->id, 1), 0) << "a hunt, which the engine unit cannot make";
  EXPECT_EQ(ai->current_activity, -1);
  EXPECT_EQ(ai->attack(soldier->id, 1), 1);
  EXPECT_EQ(ai->current_activity, ACTIVITY_ATTACK);
  // The result is the kind of source to search for, not a yes or no: class 27 gives 1 and class 31
  // gives 0. The later test of the next source passes these numbers to find_target_nearby().
  EXPECT_EQ(ai->get_gather_kind(27), 1);
  EXPECT_EQ(ai->get_gather_kind(31), 0);
  EXPECT_EQ(ai->class_operation(deer->id, 1), 0) << "no herding without the game unit";
  EXPECT_EQ(ai->is_target_class(13), 0);
  EXPECT_EQ(ai->can_target(w.unit(2, 21, 5.5f, 5.5f)), 0);
}

// Starting from Gaia, the object goes over when units of just one player are near. The answers are
// 10 for a change of owner and 9 for none; a second player in sight blocks the change.
TEST_F(Game_Minds, AnObjectOfClass21ChangesToTheOnlyPlayerNearIt) {
  for (int players : {1, 2}) {
    Mind_World w;
    KVO_Combat_Object* relic = w.unit(0, 21, 8.5f, 8.5f);
    KVO_Combat_Object* first = w.unit(1, 11, 9.5f, 8.5f);
    if (players == 2) w.unit(2, 11, 7.5f, 8.5f);
    refresh_sight(w);
    UnitAIModule* ai = relic->get_unit_ai();
    if (players == 1) {
      EXPECT_EQ(ai->update_order(), 10);
      EXPECT_EQ(relic->owner, first->owner);
    } else {
      EXPECT_EQ(ai->update_order(), 9);
      EXPECT_EQ(relic->owner, w.world.players[0].get()) << "two players in sight: it stays";
    }
  }
}

// Every notice here is answered with 2, so the return value cannot tell ignored from handled. The
// difference shows only in what the player heard and in the attacker list.
TEST_F(Game_Minds, AnObjectOfClass21IgnoresAttacksAndEndsItsOtherNotices) {
  Mind_World w;
  KVO_Combat_Object* relic = w.unit(1, 21, 8.5f, 8.5f);
  KVO_Combat_Object* soldier = w.unit(2, 11, 9.5f, 8.5f);
  UnitAIModule* ai = relic->get_unit_ai();
  // These codes include the ordinary attack, so neither the owner is told nor an attacker noted.
  // Only the later NOTICE_TARGETED puts the soldier on the list.
  for (int32_t code : {500, 510, 514, 527, 604, 632}) {
    EXPECT_EQ(ai->handle_notification({soldier->id, relic->id, code, -1, 10, 0}, 0), 2) << code;
  }
  EXPECT_TRUE(w.player(1).heard.empty()) << "ignored notices are not passed on";
  EXPECT_EQ(ai->handle_notification({soldier->id, relic->id, NOTICE_TARGETED, -1, 0, 0}, 0), 2);
  EXPECT_EQ(ai->attackers, std::vector<int32_t>{soldier->id});
  EXPECT_EQ(ai->handle_notification({soldier->id, relic->id, 520, -1, 0, 0}, 0), 2);
  // Code 520 does reach the owner, unlike the codes in the loop. A plain wall treats the same code
  // the other way and drops it.
  EXPECT_EQ(w.player(1).heard_code(520), 1);
}

// Both animals are of class 4; the ids 823 and 822 give them different AIs. The same notice from
// the same hunter then makes one run and the other attack.
TEST_F(Game_Minds, AnimalsRunFromAttackersAndWanderersTurnOnThem) {
  Mind_World w;
  KVO_Combat_Object* deer = w.unit(0, 4, 8.5f, 8.5f, 823);
  KVO_Combat_Object* wolf = w.unit(0, 4, 12.5f, 12.5f, 822);
  KVO_Combat_Object* hunter = w.unit(1, 58, 7.5f, 8.5f);
  refresh_sight(w);
  UnitAIModule* d = deer->get_unit_ai();
  // An attack from range is answered with 2 and starts no action, although the melee notice just
  // after it makes the deer run.
  EXPECT_EQ(d->handle_notification({hunter->id, deer->id, NOTICE_ATTACKED_FROM_RANGE, -1, 10, 0}, 0), 2);
  EXPECT_FALSE(deer->has_actions()) << "527 is ignored";
  EXPECT_EQ(d->handle_notification(attacked_by(hunter, deer), 0), 3);
  EXPECT_EQ(d->attackers, std::vector<int32_t>{hunter->id});
  EXPECT_EQ(deer->get_top_action_type(), ACTION_MOVE) << "it runs";
  EXPECT_EQ(d->handle_notification(attacked_by(hunter, deer, 0), 0), 4);
  EXPECT_TRUE(w.player(0).heard.empty()) << "an animal tells nobody it died";

  UnitAIModule* wo = wolf->get_unit_ai();
  EXPECT_EQ(wo->handle_notification(attacked_by(hunter, wolf), 0), 3);
  EXPECT_EQ(wo->current_activity, ACTIVITY_ATTACK);
  EXPECT_EQ(wo->target_id, hunter->id);
}

// Alone, an animal that the first player has not come near waits; in a session it wanders,
// and so it does in the replay of a session's recording, or the replay would leave the game.
TEST_F(Game_Minds, AnUnseenAnimalWaitsOnlyInAGameAlone) {
  // The waiting depends on three things together: the animal is unseen, the game is played alone,
  // and no recording of a session is being replayed. Visibility is fixed at 0 here so that the
  // table varies only the last of them.
  program_info info{};
  basegame g(&info, 0);
  g.set_single_player(1);
  // The game and the recorder are globals that outlive this test, while the objects they are
  // pointed at are locals. They are put back by hand at the end, so keep to EXPECT checks here: a
  // failed ASSERT returns early and skips the restoring.
  basegame* const was_game = the_game;
  KVO_Comm_Recorder* const was_recorder = the_comm_recorder;
  the_game = &g;
  KVO_Comm_Recorder replay;
  // Nothing of the map has been seen.
  auto& host = kvo_object_host();
  // The host function is shared by the whole program, so the old one is kept and restored with the
  // other globals.
  const auto was_visibility = host.get_visibility;
  Mind_World w;
  host.get_visibility = [](KVO_Player*, int32_t, int32_t) { return 0; };
  KVO_Combat_Object* deer = w.unit(0, 4, 8.5f, 8.5f, 823);
  auto* d = static_cast<VORSK_UnitAI_Class4*>(deer->get_unit_ai());
  struct Case {
    const char* what;
    bool replaying;
    int32_t multiplayer;
    bool wanders;
  } cases[] = {{"a game alone", false, 0, false},
               {"the replay of a game alone", true, 0, false},
               {"the replay of a session's game", true, 1, true}};
  for (const Case& c : cases) {
    replay.replaying = c.replaying ? 1 : 0;
    replay.multiplayer = c.multiplayer;
    the_comm_recorder = &replay;
    int walks = 0;
    for (int i = 0; i < 70; ++i) {
      // The action from the last turn is removed so that each of the 70 turns starts with an idle
      // animal and can start a walk of its own.
      deer->get_actions()->clear();
      // The answer 6 means the idle unit began something. At one chance in seven, 70 turns give
      // about ten walks, and a wandering animal that never walked would be a matter of about 2 in
      // 100,000.
      walks += d->idle_update(1, 1) == 6;
    }
    EXPECT_EQ(walks > 0, c.wanders) << c.what << ": " << walks;
  }
  replay.replaying = 0;
  host.get_visibility = was_visibility;
  the_comm_recorder = was_recorder;
  the_game = was_game;
}

// A computer player's idle unit beside its own steps away from it in a session, and in a
// game alone while its player's ungrouped-soldiers option is on or a session is replayed; a
// human player's unit stays.
TEST_F(Game_Minds, AComputersIdleUnitStepsAwayFromItsCrowdAsTheGameAsks) {
  // The rows change one condition at a time. With the option off a unit stays in a game alone but
  // steps away in a session or its replay, and the last row shows that neither the session nor the
  // option moves a human's unit.
  program_info info{};
  basegame g(&info, 0);
  basegame* const was_game = the_game;
  KVO_Comm_Recorder* const was_recorder = the_comm_recorder;
  the_game = &g;
  KVO_Comm_Recorder replay;
  the_comm_recorder = &replay;
  struct Case {
    const char* what;
    bool alone, replaying, computer;
    uint8_t option;
    bool steps;
  } cases[] = {
      {"alone, the option on", true, false, true, 1, true},
      {"alone, the option off", true, false, true, 0, false},
      {"the replay of a session, the option off", true, true, true, 0, true},
      {"a session, the option off", false, false, true, 0, true},
      {"a human's unit in a session", false, false, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.set_single_player(c.alone ? 1 : 0);
    replay.replaying = c.replaying ? 1 : 0;
    // Both fields are set together, since a replay counts as a session only when the recording was
    // made in one. The animal test covers the replay of a game alone.
    replay.multiplayer = c.replaying ? 1 : 0;
    Mind_World w;
    w.player(2).computer_player = c.computer ? 1 : 0;
    w.player(2).ai_flag = c.option;
    KVO_Combat_Object* unit = w.unit(2, 1, 8.5f, 8.5f);
    w.unit(2, 1, 9.5f, 8.5f);
    refresh_sight(w);
    UnitAIModule* ai = unit->get_unit_ai();
    // Both units are of class 1 and the search is limited to that class, so the neighbour one tile
    // away is what the search meets.
    ai->scan_classes = {1};
    ai->stance = STANCE_AGGRESSIVE;
    const int r = ai->idle_search(0, 0);
    EXPECT_EQ(r == 6, c.steps) << r;
    EXPECT_EQ(unit->has_actions(), c.steps);
  }
  replay.replaying = 0;
  the_comm_recorder = was_recorder;
  the_game = was_game;
}

// Three behaviours are checked in order: short random walks near home, the way back after
// straying, and flight as soon as a man is seen. The actions are cleared in between so that one
// does not hide the next.
TEST_F(Game_Minds, AnAnimalRunsFromWhatItSeesElseWandersNearItsBirthplace) {
  Mind_World w;
  KVO_Combat_Object* deer = w.unit(0, 4, 8.5f, 8.5f, 823);
  auto* d = static_cast<VORSK_UnitAI_Class4*>(deer->get_unit_ai());
  // The birthplace is taken from the unit's position when the AI is built, and moving the unit
  // later leaves it as it was.
  EXPECT_FLOAT_EQ(d->spawn_x, 8.5f);
  refresh_sight(w);
  // Alone: one time in seven it walks, never farther than three tiles from where it is.
  int walks = 0;
  for (int i = 0; i < 70; ++i) {
    deer->get_actions()->clear();
    const int r = d->idle_update(1, 1);
    if (r == 6) {
      ++walks;
      const KVO_Action* a = deer->get_actions()->get_current_action();
      ASSERT_NE(a, nullptr);
      EXPECT_LE(std::fabs(a->target_x - deer->x), 3.0f);
      EXPECT_LE(std::fabs(a->target_y - deer->y), 3.0f);
    } else {
      EXPECT_EQ(r, 5);
    }
  }
  // Seventy turns at one in seven average ten walks. The bounds of 3 and 24 are wide enough for
  // chance, but would catch an animal that walks on every turn or hardly ever.
  EXPECT_GT(walks, 2);
  EXPECT_LT(walks, 25);
  // Strayed: it walks back.
  deer->set_position_fields(14.5f, 8.5f, 0);
  // The deer now stands 6 tiles from its birthplace. The walk is still drawn by chance, so up to
  // 50 turns are allowed; the first action must lead to x 8.5 exactly, not merely closer.
  for (int i = 0; i < 50 && !deer->has_actions(); ++i) d->idle_update(1, 1);
  ASSERT_TRUE(deer->has_actions());
  EXPECT_FLOAT_EQ(deer->get_actions()->get_current_action()->target_x, 8.5f);
  // Seen something: it runs from it at once.
  deer->get_actions()->clear();
  // The deer goes back to its birthplace first, so a walk home cannot be taken for flight. With
  // the man at 9.5, only a target below 8.5 counts as running away.
  deer->set_position_fields(8.5f, 8.5f, 0);
  KVO_Combat_Object* man = w.unit(1, 13, 9.5f, 8.5f);
  refresh_sight(w);
  // Flight does not depend on a draw: one single turn has to answer 6.
  EXPECT_EQ(d->idle_update(1, 1), 6);
  EXPECT_LT(deer->get_actions()->get_current_action()->target_x, deer->x) << "away from " << man->id;
}

// The distances bracket a limit that grows as the difficulty number falls. On 4 the lion takes a
// worker at 1.5 tiles but not at 3; on 3 it takes one at 2.5 but not at 3.5; on 2 even one at 5 is
// taken.
TEST_F(Game_Minds, APredatorOnTheEasiestLevelIgnoresFarWorkers) {
  struct Case {
    int32_t difficulty;
    float distance;
    int expected;
  } cases[] = {{4, 3.0f, 5}, {4, 1.5f, 6}, {3, 2.5f, 6}, {3, 3.5f, 5}, {2, 5.0f, 6}};
  for (const Case& c : cases) {
    Mind_World w;
    w.world.difficulty = c.difficulty;
    KVO_Combat_Object* lion = w.unit(0, 5, 8.5f, 8.5f);
    w.unit(1, 58, 8.5f + c.distance, 8.5f);
    refresh_sight(w);
    UnitAIModule* ai = lion->get_unit_ai();
    EXPECT_EQ(ai->idle_update(1, 1), c.expected) << c.difficulty << " at " << c.distance;
    EXPECT_EQ(ai->idle_base_period, 6000u);
    EXPECT_EQ(ai->current_activity == ACTIVITY_ATTACK, c.expected == 6);
  }
}

TEST_F(Game_Minds, AComputerHealerWithNoEnemiesHealsTheMostDamagedInSight) {
  Mind_World w;
  w.world.players[1]->computer_player = 1;
  KVO_Combat_Object* healer = w.unit(1, 54, 8.5f, 8.5f);
  KVO_Combat_Object* scratched = w.unit(1, 13, 9.5f, 8.5f);
  KVO_Combat_Object* wounded = w.unit(1, 13, 10.5f, 8.5f);
  KVO_Combat_Object* whole = w.unit(1, 13, 8.5f, 9.5f);
  KVO_Combat_Object* ally = w.unit(3, 13, 8.5f, 10.5f);
  // The bit is set on each unit's private prototype. Only the four listed units become healable,
  // not the healer.
  for (KVO_Combat_Object* o : {scratched, wounded, whole, ally}) o->master->flags |= 1u << 5;   // healable
  scratched->hit_points -= 5;
  wounded->hit_points -= 20;
  ally->hit_points -= 30;
  refresh_sight(w);
  auto* ai = static_cast<VORSK_UnitAI_Class54*>(healer->get_unit_ai());
  const float far = 20;
  // The ally lacks 30 hit points and the wounded unit only 20, yet the own unit is chosen.
  // Ownership comes before damage; damage decides only among units of the same standing.
  EXPECT_EQ(ai->class_operation(1, &far), wounded->id) << "own units first; the most hit points missing";
  EXPECT_EQ(ai->class_operation(1, nullptr), -1) << "no distance: nobody";
  const float one = 1.0f;
  // The pointer carries the greatest distance. Within 1 tile the wounded unit, 2 tiles away, drops
  // out; the unhurt one is as near as the scratched one but has nothing to heal.
  EXPECT_EQ(ai->class_operation(1, &one), scratched->id);
  EXPECT_EQ(ai->idle_update(1, 1), 6);
  // Both own units are back at full hit points, so no own candidate is left and the search falls
  // through to the ally.
  wounded->hit_points = float(wounded->master->hit_points);
  scratched->hit_points = float(scratched->master->hit_points);
  EXPECT_EQ(ai->class_operation(1, &far), ally->id) << "then allies";
}

// An engine unit that takes exploration orders (the engine combat object has none yet).
struct Explorer : KVO_Combat_Object {
  using KVO_Combat_Object::KVO_Combat_Object;
  // Accepts any exploration order and remembers where it was sent. The return value 1 tells the AI
  // that the unit took the order, without which the step to the next tile could not be tested.
  int command_explore(float x, float y, int) override {
    asked_x = x;
    asked_y = y;
    return 1;
  }
  float asked_x = -1, asked_y = -1;
};

TEST_F(Game_Minds, ATraderExploringWalksOnToTheNextOpenTile) {
  Mind_World w;
  // Only the tiles beyond x = 12 are unexplored.
  kvo_object_host().get_visibility = [](KVO_Player*, int32_t x, int32_t) { return x > 12 ? 0 : 15; };
  // This unit exists to supply a class 12 prototype. The boat has to be built directly to be an
  // Explorer, so it borrows that prototype and gets its AI by hand.
  KVO_Combat_Object* model = w.unit(1, 12, 4.5f, 4.5f);
  auto* boat = new Explorer(model->master, w.world.players[1].get(), 8.5f, 8.5f, 0, 1);
  boat->unit_ai = vorsk_make_unit_ai(boat);
  refresh_sight(w);
  UnitAIModule* ai = boat->get_unit_ai();
  ai->set_current_order(ORDER_EXPLORE, 1);
  ai->set_current_action(ACTIVITY_EXPLORE);
  ai->set_target(-1, -1, -1, -1, -1);
  // The notice says that the current leg has ended. While unexplored tiles remain the AI sends the
  // unit on, notes the tile as visited and tells the player nothing; once none remain, the order
  // ends and the player hears the code.
  EXPECT_EQ(ai->handle_notification({boat->id, boat->id, 514, ACTIVITY_EXPLORE, 0, 0}, 0), 3)
      << "the pass stops: the unit walks on";
  EXPECT_EQ(ai->current_activity, ACTIVITY_EXPLORE);
  EXPECT_GT(boat->asked_x, 12.0f) << "to an unexplored tile";
  EXPECT_EQ(ai->visited_x[0], boat->asked_x);
  EXPECT_EQ(w.player(1).heard_code(514), 0);

  kvo_object_host().get_visibility = [](KVO_Player*, int32_t, int32_t) { return 15; };
  EXPECT_EQ(ai->handle_notification({boat->id, boat->id, 514, ACTIVITY_EXPLORE, 0, 0}, 0), 2);
  EXPECT_EQ(ai->current_order, -1) << "all explored: the order ends";
  EXPECT_EQ(w.player(1).heard_code(514), 1);
}

// The boat keeps a human's order under attack and runs only when it has none. Unlike the
// transport, whose owner hears of each attack, this boat reports the first one only.
TEST_F(Game_Minds, RunningUnitsKeepAHumanOrderAndLeaveOtherwise) {
  Mind_World w;
  KVO_Combat_Object* boat = w.unit(1, 12, 8.5f, 8.5f);
  KVO_Combat_Object* ship = w.unit(2, 13, 9.5f, 8.5f);
  refresh_sight(w);
  UnitAIModule* ai = boat->get_unit_ai();
  ai->set_current_order(ORDER_MOVE, 1);
  EXPECT_EQ(ai->handle_notification(attacked_by(ship, boat), 0), 2);
  EXPECT_EQ(w.player(1).heard_code(513), 1);
  EXPECT_EQ(ai->handle_notification(attacked_by(ship, boat), 0), 2);
  EXPECT_EQ(w.player(1).heard_code(513), 1) << "a human player hears of the first attack only";
  // Only the order is cleared, so everything else the earlier attacks left behind stays. The
  // change from 2 to 3 is therefore due to the missing order alone.
  ai->current_order = -1;
  EXPECT_EQ(ai->handle_notification(attacked_by(ship, boat), 0), 3);
  EXPECT_EQ(ai->current_activity, ACTIVITY_MOVE);
  EXPECT_EQ(ai->idle_update(1, 1), 5) << "a human player's boat waits";
}

// can_target() judges the object handed to it, so these checks need no refreshed sight lists.
// Stance, class and owner all take part in the answer.
TEST_F(Game_Minds, SoldiersAndMachinesChooseByTheirClass) {
  Mind_World w;
  KVO_Combat_Object* ram = w.unit(1, 35, 8.5f, 8.5f);
  KVO_Combat_Object* machine = w.unit(1, 34, 9.5f, 9.5f);
  KVO_Combat_Object* soldier = w.unit(1, 11, 10.5f, 8.5f);
  KVO_Combat_Object* house = w.unit(2, 9, 9.5f, 8.5f);
  KVO_Combat_Object* enemy = w.unit(2, 11, 8.5f, 9.5f);
  UnitAIModule* r = ram->get_unit_ai();
  EXPECT_EQ(r->can_target(house), 1);
  EXPECT_EQ(r->can_target(enemy), 0) << "rams take buildings only";
  EXPECT_EQ(machine->get_unit_ai()->can_target(house), 0) << "a human player's class 34 chooses nothing";
  EXPECT_EQ(soldier->get_unit_ai()->can_target(enemy), 1);
  EXPECT_EQ(soldier->get_unit_ai()->can_target(w.unit(2, 28, 7.5f, 7.5f)), 0);
  // The same enemy was accepted a few lines above, so the refusal below comes from the stance and
  // not from the class.
  soldier->get_unit_ai()->set_stance(STANCE_NO_ATTACK);
  EXPECT_EQ(soldier->get_unit_ai()->can_target(enemy), 0);
  // A class 34 machine silently ignores these two stances and stays aggressive, while it accepts
  // the stance of not attacking. Code that sets a stance cannot assume that it was taken.
  for (uint8_t s : {STANCE_DEFEND, STANCE_STAND_GROUND}) {
    machine->get_unit_ai()->set_stance(s);
    EXPECT_EQ(machine->get_unit_ai()->stance, STANCE_AGGRESSIVE) << int(s);
  }
  machine->get_unit_ai()->set_stance(STANCE_NO_ATTACK);
  EXPECT_EQ(machine->get_unit_ai()->stance, STANCE_NO_ATTACK);
  EXPECT_EQ(soldier->get_unit_ai()->is_target_class(58), 0);
  EXPECT_EQ(soldier->get_unit_ai()->is_target_class(45), 1);
}

// Distances are measured from the guard at (8.5, 8.5). The enemy at 0.5 tiles is taken and the one
// at 2 is not, while a Gaia beast on that same far spot is taken because it has the wider limit.
TEST_F(Game_Minds, AStandGroundFighterOnlyTakesTargetsWithinReachOfHome) {
  Mind_World w;
  KVO_Combat_Object* guard = w.unit(1, 13, 8.5f, 8.5f);
  KVO_Combat_Object* near = w.unit(2, 13, 8.5f, 9.0f);
  KVO_Combat_Object* far = w.unit(2, 13, 8.5f, 10.5f);
  KVO_Combat_Object* beast = w.unit(0, 5, 8.5f, 10.5f);
  UnitAIModule* ai = guard->get_unit_ai();
  ai->set_stance(STANCE_STAND_GROUND);
  EXPECT_EQ(ai->can_target(near), 1);
  EXPECT_EQ(ai->can_target(far), 0) << "2 tiles from home, reach 0.5";
  EXPECT_EQ(ai->can_target(beast), 1) << "Gaia's objects within 2.0";
  // Now 2.1 tiles away, just past the limit of 2.0 that it met exactly before.
  beast->set_position_fields(8.5f, 10.6f, 0);
  EXPECT_EQ(ai->can_target(beast), 0);
  ai->set_stance(STANCE_DEFEND);
  EXPECT_EQ(ai->can_target(far), 1);
  // This puts the enemy 5.5 tiles from the guard. On defend it was accepted at 2 tiles, so the
  // stance widens the limit without removing it.
  far->set_position_fields(8.5f, 14.0f, 0);
  EXPECT_EQ(ai->can_target(far), 0) << "beyond range + 5";
}

TEST_F(Game_Minds, AFighterStepsBackFromATargetTooClose) {
  Mind_World w;
  KVO_Combat_Object* archer = w.unit(1, 13, 8.5f, 8.5f);
  KVO_Combat_Object* enemy = w.unit(2, 13, 9.5f, 8.5f);
  // The prototype is the archer's own, so the enemy gets no minimum range. With 3 tiles required
  // and the enemy 1 tile away, the target is too close.
  static_cast<KVO_Master_Combat_Object*>(archer->master)->min_range = 3.0f;
  refresh_sight(w);
  UnitAIModule* ai = archer->get_unit_ai();
  ASSERT_EQ(ai->attack(enemy->id, 1), 1);
  // In this notice the field after the code holds the target's id, where an attack notice holds an
  // activity.
  EXPECT_EQ(ai->handle_notification({archer->id, archer->id, NOTICE_TOO_CLOSE, enemy->id, -1, -1}, 0), 3);
  ASSERT_GE(ai->order_count, 1);
  EXPECT_EQ(ai->orders[0].order, ORDER_ATTACK) << "the attack waits";
  EXPECT_EQ(archer->get_top_action_type(), ACTION_MOVE);
  // The enemy stands at x 9.5, so a step back must end below the archer's 8.5.
  EXPECT_LT(archer->get_actions()->get_current_action()->target_x, archer->x);
  // A human player's archer that fired does not step back: the base rule takes the notice.
  EXPECT_EQ(ai->handle_notification({archer->id, archer->id, NOTICE_ATTACK_MADE, ACTIVITY_ATTACK, -1, 0}, 0), 2);
}

// The first row is the accepted case and the others each break a condition: attribute 67 is
// missing, the target is Gaia's, or its class or id needs learning that attribute 87, 0
// throughout, does not give.
TEST_F(Game_Minds, ConvertersMayTakeOnlyWhatTheirPlayerHasLearntToTake) {
  Mind_World w;
  KVO_Combat_Object* priest = w.unit(1, 50, 8.5f, 8.5f);
  priest->resource_amount = 100;
  auto* ai = static_cast<VORSK_UnitAI_Class50*>(priest->get_unit_ai());
  struct Case {
    const char* what;
    int16_t unit_class, id;
    int32_t player;
    float attribute_67, attribute_87;
    int expected;
  } cases[] = {
      {"a camel", 47, MELEE, 2, 1, 0, 1},
      {"nothing learnt", 47, MELEE, 2, 0, 0, 0},
      {"Gaia's", 47, MELEE, 0, 1, 0, 0},
      {"a soldier without the learning", 13, MELEE, 2, 1, 0, 0},
      {"an animal", 4, MELEE, 2, 1, 0, 0},
      {"a wall", 8, MELEE, 2, 1, 0, 0},
      {"the command centre", 13, 109, 2, 1, 0, 0},
      {"a building without the learning", 9, MELEE, 2, 1, 0, 0},
  };
  for (const Case& c : cases) {
    w.world.players[1]->attributes[67] = c.attribute_67;
    w.world.players[1]->attributes[87] = c.attribute_87;
    KVO_Combat_Object* o = w.unit(c.player, c.unit_class, 10.5f, 8.5f, c.id);
    // The second argument says whether to leave the converter's power out of account. With 0 the
    // power counts, and 100 is enough; with 50 the same kind of target is refused below until 1 is
    // passed.
    EXPECT_EQ(ai->can_act_on(o->id, 0), c.expected) << c.what;
  }
  w.world.players[1]->attributes[67] = 1;
  KVO_Combat_Object* soldier = w.unit(2, 47, 10.5f, 10.5f);
  priest->resource_amount = 50;
  EXPECT_EQ(ai->can_act_on(soldier->id, 0), 0) << "not enough power";
  EXPECT_EQ(ai->can_act_on(soldier->id, 1), 1) << "unless the power does not matter";
  // Class and owner match the accepted target, and the power is left out of account, so the
  // refusal comes from the regeneration flag together with the type code set on the next line.
  KVO_Combat_Object* regenerating = w.unit(2, 47, 11.5f, 10.5f, MELEE, -1, 1);
  regenerating->type_code = 70;
  EXPECT_EQ(ai->can_act_on(regenerating->id, 1), 0);
  // An id that belongs to no object is answered with 0, so callers need not check it first.
  EXPECT_EQ(ai->can_act_on(-5, 1), 0);
}

// The plain wall handles few notices: an attack adds the attacker and tells the player, a release
// removes it again, and death answers 4. The tower half shows how a shooting building chooses
// among Gaia's objects.
TEST_F(Game_Minds, BuildingsTellThePlayersOfTheirGarrisonAndCountTheirAttackers) {
  Mind_World w;
  KVO_Combat_Object* wall = w.unit(1, 6, 8.5f, 8.5f);   // no projectile: the plain AI
  KVO_Combat_Object* tower = w.unit(1, 7, 12.5f, 8.5f, MELEE, 4);
  KVO_Combat_Object* soldier = w.unit(2, 13, 9.5f, 8.5f);
  UnitAIModule* ai = wall->get_unit_ai();
  EXPECT_EQ(ai->handle_notification(attacked_by(soldier, wall), 0), 2);
  EXPECT_EQ(w.player(1).heard_code(513), 1);
  EXPECT_EQ(ai->attackers, std::vector<int32_t>{soldier->id});
  EXPECT_EQ(ai->handle_notification({soldier->id, wall->id, NOTICE_RELEASED, -1, 0, 0}, 0), 2);
  EXPECT_TRUE(ai->attackers.empty());
  EXPECT_EQ(ai->handle_notification({soldier->id, wall->id, 520, -1, 0, 0}, 0), 2);
  EXPECT_EQ(w.player(1).heard_code(520), 0) << "everything else is ignored";
  EXPECT_EQ(ai->handle_notification(attacked_by(soldier, wall, 0), 0), 4);

  UnitAIModule* t = tower->get_unit_ai();
  // Bird and lion share class 5 and differ in id, so for animals the tower goes by the id. The
  // refused Gaia unit has the same class 13 as the accepted soldier of player 2, so there the
  // owner decides.
  KVO_Combat_Object* bird = w.unit(0, 5, 14.5f, 8.5f, 126);
  KVO_Combat_Object* lion = w.unit(0, 5, 14.5f, 9.5f);
  EXPECT_EQ(t->can_target(bird), 1) << "listed animals only";
  EXPECT_EQ(t->can_target(lion), 0);
  EXPECT_EQ(t->can_target(w.unit(0, 13, 14.5f, 10.5f)), 0) << "Gaia's other objects";
  EXPECT_EQ(t->can_target(soldier), 1);
}

TEST_F(Game_Minds, EveryAIRecordRoundTripsByteForByte) {
  struct Case {
    int16_t unit_class, id;
  } cases[] = {{1, MELEE},  {4, 823},   {4, 822},   {5, MELEE},  {6, MELEE},  {7, MELEE},  {11, MELEE},
               {12, MELEE}, {14, MELEE}, {17, MELEE}, {21, MELEE}, {50, MELEE}, {54, MELEE}, {58, MELEE},
               {13, MELEE}};
  Mind_World w;
  for (const Case& c : cases) {
    KVO_Combat_Object* o = w.unit(1, c.unit_class, 8.5f, 8.5f, c.id, c.unit_class == 7 ? 2 : -1);
    KVO_Combat_Object* other = w.unit(2, 13, 9.5f, 8.5f);
    UnitAIModule* ai = o->get_unit_ai();
    // The order, notice, attacker, target and task record give the saved lists some content. An
    // empty AI would round-trip even if the entries of those lists were written or read wrongly.
    ai->order(o->id, ORDER_MOVE, -1, -1, 3, 4, 0, 1, 0, 0, 7);
    ai->notify(other->id, o->id, NOTICE_ATTACKED, -1, 20, 0);
    ai->add_attacker(other->id);
    ai->set_target(other->id, 13, other->x, other->y, other->z);
    ai->add_task_record(600, 600, o->x, o->z, o->y, other->id, other->x, other->y, other->z);
    KVO_Memory_Writer out;
    ai->save(out);
    // The twin is made on another tile. Its AI therefore starts with a birthplace of 10.5, and
    // finding 8.5 after loading proves that the value came from the record.
    KVO_Combat_Object* twin = w.unit(1, c.unit_class, 10.5f, 10.5f, c.id, c.unit_class == 7 ? 2 : -1);
    KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
    ASSERT_TRUE(twin->get_unit_ai()->load(in)) << c.unit_class;
    // The reader must end exactly at the end, since leftover or missing bytes would shift whatever
    // is read after this record.
    EXPECT_EQ(in.position(), out.bytes.size()) << c.unit_class << ": the whole record is read";
    // A loaded animal wanders round where it was born, not round where it was loaded.
    if (auto* d = dynamic_cast<VORSK_UnitAI_Class4*>(twin->get_unit_ai())) {
      EXPECT_EQ(std::pair(d->spawn_x, d->spawn_y), std::pair(8.5f, 8.5f)) << c.id;
    }
    if (auto* d = dynamic_cast<VORSK_UnitAI_Class4_Wanderer*>(twin->get_unit_ai())) {
      EXPECT_EQ(std::pair(d->spawn_x, d->spawn_y), std::pair(8.5f, 8.5f)) << c.id;
    }
    if (c.unit_class == 4) {
      // A record cut inside the birthplace is refused.
      KVO_Memory_Reader cut(out.bytes.data(), out.bytes.size() - 4);
      EXPECT_FALSE(w.unit(1, 4, 9.5f, 9.5f, c.id)->get_unit_ai()->load(cut)) << c.id;
    }
    // Saving the twin and comparing the bytes covers fields that no check names, as long as they
    // are part of the record.
    KVO_Memory_Writer again;
    twin->get_unit_ai()->save(again);
    EXPECT_EQ(again.bytes, out.bytes) << c.unit_class;
    EXPECT_EQ(ai_type(twin), typeid(*ai));
  }
}

// A transport with an order stays with it and starts no action; without one it runs. The report to
// its owner does not depend on that, hence two reports from two attacks.
TEST_F(Game_Minds, ATransportRunsOnlyWhenNothingKeepsIt) {
  Mind_World w;
  KVO_Combat_Object* ship = w.unit(1, 17, 8.5f, 8.5f);
  KVO_Combat_Object* enemy = w.unit(2, 13, 7.5f, 8.5f);
  refresh_sight(w);
  UnitAIModule* ai = ship->get_unit_ai();
  ai->set_current_order(ORDER_MOVE, 1);
  EXPECT_EQ(ai->handle_notification(attacked_by(enemy, ship), 0), 2) << "it keeps its order";
  EXPECT_FALSE(ship->has_actions());
  ai->current_order = -1;
  EXPECT_EQ(ai->handle_notification(attacked_by(enemy, ship), 0), 3);
  EXPECT_EQ(ship->get_top_action_type(), ACTION_MOVE);
  EXPECT_EQ(w.player(1).heard_code(513), 2) << "the player hears of every attack";
  EXPECT_EQ(ai->idle_update(1, 1), 5);
}

TEST_F(Game_Minds, ABuilderWithoutANextSiteWalksBackAndAComputersTellsItself) {
  for (bool computer : {false, true}) {
    Mind_World w;
    w.world.players[1]->computer_player = computer ? 1 : 0;
    KVO_Combat_Object* builder = w.unit(1, 14, 8.5f, 8.5f);
    UnitAIModule* ai = builder->get_unit_ai();
    ai->set_current_order(702, 1);
    ai->set_current_action(602);
    // No object is named, only class 9 and a place. Nothing of class 9 exists in this world, so
    // the search for a next site finds none and the unit heads for x 16.5.
    ai->set_target(-1, 9, 16.5f, 8.5f, 0);
    refresh_sight(w);
    EXPECT_EQ(ai->handle_notification({builder->id, builder->id, 514, 602, 0, 0}, 0), 2);
    ASSERT_EQ(builder->get_top_action_type(), ACTION_MOVE) << computer;
    EXPECT_FLOAT_EQ(builder->get_actions()->get_current_action()->target_x, 16.5f);
    // The computer's builder puts the notice in its own queue, besides walking back, while a
    // human's builder only walks.
    EXPECT_EQ(fight_test::count_of(notice_codes(builder), NOTICE_DONE), computer ? 1 : 0);
  }
}

TEST_F(Game_Minds, AComputerConverterPicksTheMostValuableEnemyNearIt) {
  Mind_World w;
  w.world.players[1]->computer_player = 1;
  w.world.players[1]->attributes[67] = 1;
  KVO_Combat_Object* priest = w.unit(1, 50, 8.5f, 8.5f);
  priest->resource_amount = 100;
  KVO_Combat_Object* near = w.unit(2, 47, 9.5f, 8.5f);
  KVO_Combat_Object* strong = w.unit(2, 56, 11.5f, 8.5f);
  w.unit(2, 13, 9.5f, 9.5f);   // refused: its class needs the learning
  // Value here is hit points weighed against distance. With 200 the strong unit scores about 66.7
  // against 8 for the near one; cut to 20 below it scores about 6.7, and the near unit wins.
  near->master->hit_points = 40;
  strong->master->hit_points = 200;
  refresh_sight(w);
  auto* ai = static_cast<VORSK_UnitAI_Class50*>(priest->get_unit_ai());
  float d = -1;
  // 40 / (1 + 4) for the class-47 unit; 200 / 3 for the other.
  EXPECT_EQ(ai->class_operation(&d), strong->id);
  // For this AI the pointer is an output that receives the winner's distance, unlike the healer's,
  // where it passes a limit in.
  EXPECT_FLOAT_EQ(d, 3.0f);
  strong->master->hit_points = 20;
  EXPECT_EQ(ai->class_operation(&d), near->id);
  EXPECT_EQ(ai->idle_update(1, 1), 6) << "the engine unit cannot convert: the base rule fights";
  EXPECT_EQ(ai->current_activity, ACTIVITY_ATTACK);
  EXPECT_EQ(ai->accepts_order(600), 1);
  EXPECT_EQ(ai->is_target_class(45), 0);
}

// The player has discovered the objects: its location lists hold them under the kind.
void discover(Mind_World& w, int32_t player, std::initializer_list<std::pair<KVO_Static_Object*, int32_t>> found) {
  // The lists need the map's host at construction, so that is created first. Both are made only
  // when absent, which lets a test call this again to add finds without losing the earlier ones.
  KVO_Player& p = w.player(player);
  if (!p.location_lists) {
    if (!w.world.map->structure_host) w.world.map->structure_host = std::make_unique<KVO_World_Map_Host>(&w.world);
    p.location_lists = std::make_unique<KVO_Object_Location_Lists>(w.world.map->structure_host.get(), player, 5);
  }
  for (const auto& [o, kind] : found) p.location_lists->add(o->id, kind);
}

// The arguments after the kind are an object to measure from, the limit on holders, and an output
// for the distance; -1 or null leaves them out. A source must be listed under the kind and hold
// the right resource.
TEST_F(Game_Minds, AWorkersNextSourceHoldsTheKindItGathered) {
  Mind_World w;
  KVO_Combat_Object* worker = w.unit(1, 58, 8.5f, 8.5f);
  KVO_Combat_Object* bush = w.unit(0, 31, 11.5f, 8.5f);
  KVO_Combat_Object* tree = w.unit(0, 7, 9.5f, 8.5f);
  KVO_Combat_Object* far_bush = w.unit(0, 31, 14.5f, 8.5f);
  KVO_Combat_Object* empty_bush = w.unit(0, 31, 8.5f, 9.5f);
  bush->resource_type = far_bush->resource_type = empty_bush->resource_type = 0;
  bush->resource_amount = far_bush->resource_amount = 100;
  tree->resource_type = 1;
  tree->resource_amount = 100;
  refresh_sight(w);
  // Each listed where it was found; the tree's list is not searched for food.
  discover(w, 1, {{bush, 0}, {tree, 1}, {far_bush, 0}, {empty_bush, 0}});
  UnitAIModule* ai = worker->get_unit_ai();
  const int32_t kind = ai->get_gather_kind(31);
  ASSERT_EQ(kind, 0);
  float d = 0;
  // The empty bush is nearest, at 1 tile, but was given no amount, so the bush at 3 tiles wins.
  // The tree at 1 tile is listed under another kind.
  EXPECT_EQ(ai->find_target_nearby(kind, -1, -1, &d), bush->id) << "the nearest that holds food";
  EXPECT_FLOAT_EQ(d, 3.0f);
  EXPECT_EQ(ai->find_target_nearby(kind, far_bush->id, -1, nullptr), far_bush->id) << "nearest to the near object";
  // Kind 1 is forage (class 27), which holds food: never the tree, whose carbon is resource 1.
  EXPECT_EQ(ai->find_target_nearby(1, -1, -1, nullptr), -1);
  KVO_Combat_Object* forage = w.unit(0, 27, 9.5f, 9.5f);
  forage->resource_type = 0;
  forage->resource_amount = 100;
  refresh_sight(w);
  discover(w, 1, {{forage, 1}});
  EXPECT_EQ(ai->find_target_nearby(1, -1, -1, nullptr), forage->id);
  EXPECT_EQ(ai->find_target_nearby(kind, -1, -1, nullptr), bush->id) << "forage is not of the hunted kind";
  // Two holders reach the limit of 2 passed below, so this bush is skipped while another is free.
  // When both are at the limit, the search drops the limit instead of returning nothing.
  bush->hold_count = 2;
  EXPECT_EQ(ai->find_target_nearby(kind, -1, 2, nullptr), far_bush->id) << "the held one is passed over first";
  far_bush->hold_count = 2;
  EXPECT_EQ(ai->find_target_nearby(kind, -1, 2, nullptr), bush->id) << "all held: the nearest without the limit";
  EXPECT_EQ(ai->find_target_nearby(-1, -1, -1, nullptr), -1);
}

// An attacked unit's formation turns its idle members on the attacker, whichever game AI
// the attacked unit has.
TEST_F(Game_Minds, AnAttackedUnitsFormationTurnsOnTheAttacker) {
  // The three classes cover three AI types, the default one and those of class 11 and class 50, so
  // the call for help must not depend on one type's own handler.
  for (int16_t unit_class : {int16_t(13), int16_t(32), int16_t(50)}) {
    SCOPED_TRACE(testing::Message() << "class " << unit_class);
    Mind_World w;
    KVO_Combat_Object* hit = w.unit(1, unit_class, 8.5f, 8.5f);
    KVO_Combat_Object* mate = w.unit(1, unit_class, 8.5f, 9.5f);
    KVO_Combat_Object* enemy = w.unit(2, 13, 10.5f, 8.5f);
    refresh_sight(w);
    KVO_Formation* f = w.world.new_formation(1);
    ASSERT_NE(f, nullptr);
    f->player = 1;
    ASSERT_EQ(f->add_member(hit->id, -1), 1);
    ASSERT_EQ(f->add_member(mate->id, -1), 1);
    f->update_from_members(0);
    f->center_on_nearest_member();
    f->formed = 1;
    // The mate has to start without a target, otherwise the check after the notice could pass
    // without the formation having done anything.
    ASSERT_EQ(mate->get_action_target_id(), -1);
    hit->get_unit_ai()->handle_notification(attacked_by(enemy, hit), 0);
    EXPECT_EQ(mate->get_action_target_id(), enemy->id) << "the idle mate takes the attacker on";
  }
}

// A builder machine's search takes class 25 only when nothing else of the kind lies within 14
// tiles beyond it.
TEST_F(Game_Minds, ABuilderMachineTakesClass25OnlyAsAFallback) {
  struct Case {
    const char* what;
    float class25_at, class23_at;   // distances from the machine, 0 none
    bool takes_class25;
    float distance;
  };
  const Case cases[] = {
      {"a farther class 23 within the margin wins", 3, 10, false, 10},
      {"a class 23 beyond the margin loses", 3, 18, true, 3},
      {"class 25 alone is taken at the end", 3, 0, true, 3},
      {"class 23 alone", 0, 12, false, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mind_World w;
    KVO_Combat_Object* machine = w.unit(1, 14, 2.5f, 8.5f);
    // The farthest source stands 18 tiles away. With a shorter sight it might go unfound for that
    // reason, and the margin would not be what the row tests.
    machine->master->line_of_sight = 22;   // it sees the whole row
    // A distance of 0 creates nothing and gives null. The resource type 2 matches the kind that is
    // searched for below.
    auto source = [&](int16_t unit_class, float d) -> KVO_Combat_Object* {
      if (d <= 0) return nullptr;
      KVO_Combat_Object* o = w.unit(0, unit_class, 2.5f + d, 8.5f);
      o->resource_type = 2;
      o->resource_amount = 100;
      return o;
    };
    KVO_Combat_Object* c25 = source(25, c.class25_at);
    KVO_Combat_Object* c23 = source(23, c.class23_at);
    refresh_sight(w);
    UnitAIModule* ai = machine->get_unit_ai();
    ASSERT_NE(dynamic_cast<VORSK_UnitAI_Class14*>(ai), nullptr);
    float d = -1;
    const int32_t found = ai->find_target_nearby(2, -1, -1, &d);
    // The conditional evaluates only the chosen side, so the null pointer of a source that was not
    // created is not touched. With class 25 at 3 tiles the margin ends at 3 + 14 = 17: class 23 at
    // 10 wins, at 18 it loses.
    EXPECT_EQ(found, c.takes_class25 ? c25->id : c23->id);
    EXPECT_NEAR(d, c.distance, 1e-4);
  }
}
