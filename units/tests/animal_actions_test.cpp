// The animal actions: who an animal belongs to, the luck it passes on, a herder that waits for
// a guard to leave, and capture.
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/chat_log.h"
#include "game_action_world.h"
#include "objects/vorsk_notices.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_art.h"
#include "units/actions/vorsk_action_capture.h"
#include "units/actions/vorsk_action_herd.h"

using namespace game_action_test;

namespace {
enum : int16_t { GOAT = 70, SCOUT = 71, HERDER = 72, CAPTURER = 73, FOOD_SITE = 68, CENTRE = 109 };
using Near = VORSK_Action_Art::Near_Unit;

struct Animal_World {
  Game_Action_World w;
  KVO_Task* art = nullptr;
  KVO_Task* herd = nullptr;
  // The goat carries 50 of resource 0 and the herder holds 10, the two numbers the herding amounts
  // below come from. The tasks are kept as members because the tests hand them to the actions they
  // start themselves.
  explicit Animal_World(int32_t side = 32) : w(side) {
    w.unit(GOAT, 1, [](VORSK_Master_Combat_Object& m) { m.storage[0] = {0, 50.0f, 0}; });
    w.unit(SCOUT, 12);
    w.unit(HERDER, 58, [](VORSK_Master_Combat_Object& m) { m.carry_capacity = 10; });
    w.building(FOOD_SITE, 3);
    art = w.task(GOAT, VORSK_ACTION_ART);
    herd = w.task(HERDER, VORSK_ACTION_HERD);
    herd->work_value_1 = 1.0f;
    herd->work_range = 0.3f;
  }
  VORSK_Combat_Object* goat(int32_t n, float x, float y) {
    VORSK_Combat_Object* g = w.make(n, GOAT, x, y, false);
    w.start(g, new VORSK_Action_Art(g, art, -1.0f, -1.0f, -1.0f));
    return g;
  }
};
}  // namespace

TEST(ArtOwner, TheNearestOrThePriorityPlayerTakesTheAnimal) {
  struct Case {
    const char* what;
    std::vector<Near> units;
    int32_t current, owner;
  } cases[] = {
      {"nobody near", {}, 0, -1},
      {"one player", {{2, 1.5f, false}}, 0, 2},
      {"the owner beside it keeps it against nearer others", {{1, 2.0f, false}, {2, 0.5f, false}, {2, 0.6f, false}}, 1, 1},
      {"unless the others have priority", {{1, 2.0f, false}, {2, 0.5f, true}}, 1, 2},
      {"the owner with priority keeps it at once", {{2, 0.5f, true}, {1, 2.0f, true}}, 1, 1},
      {"the nearest of two", {{3, 1.0f, false}, {2, 2.0f, false}}, 0, 3},
      {"equal distance: the lower number", {{3, 1.0f, false}, {2, 1.0f, false}}, 0, 2},
      {"priority counts more than numbers", {{2, 1.0f, false}, {2, 1.0f, false}, {3, 3.0f, true}}, 0, 3},
      {"equal counts: the lower number", {{3, 1.0f, true}, {2, 3.0f, true}}, 0, 2},
  };
  // In the ties the higher number is listed first, so taking the first unit found would fail.
  for (const Case& c : cases) EXPECT_EQ(VORSK_Action_Art::decide_owner(c.units, c.current), c.owner) << c.what;
}

TEST(ArtAction, AnAnimalChangesHandsWithTheVisibleGaiaAnimalsAroundIt) {
  Animal_World aw;
  VORSK_Combat_Object* first = aw.goat(0, 10.5f, 10.5f);
  VORSK_Combat_Object* near = aw.goat(0, 12.5f, 10.5f);
  VORSK_Combat_Object* far = aw.goat(0, 16.5f, 10.5f);
  VORSK_Combat_Object* hidden = aw.goat(0, 10.5f, 12.5f);
  // Gets tile numbers: the goat at 10.5, 12.5 stands on tile 10, 12. It is 2 tiles from the first
  // one, as close as the near goat, so only sight keeps it out.
  aw.w.hidden = [](int32_t x, int32_t y) { return x == 10 && y == 12; };
  // Two players at equal distance on either side: the lower number wins.
  aw.w.make(3, SCOUT, 10.5f, 8.5f, false);
  // Made after player 3's at the same spot, so neither distance nor order of creation but the
  // lower number gives player 2 the animal.
  aw.w.make(2, SCOUT, 10.5f, 8.5f, false);
  aw.w.step();
  EXPECT_EQ(first->owner, &aw.w.player(2));
  EXPECT_EQ(near->owner, &aw.w.player(2)) << "within 3 tiles and seen";
  EXPECT_EQ(far->owner, &aw.w.player(0));
  EXPECT_EQ(hidden->owner, &aw.w.player(0)) << "not seen by the new owner";
}

TEST(HerdAction, AGuardedAnimalIsClaimedOnlyOnceTheGuardLeaves) {
  Animal_World aw;
  aw.w.make(1, FOOD_SITE, 4.5f, 10.5f);
  VORSK_Combat_Object* goat = aw.w.make(2, GOAT, 12.5f, 10.5f, false);
  goat->set_resource(0, 50.0f);
  VORSK_Combat_Object* guard = aw.w.make(2, SCOUT, 14.5f, 10.5f, false);
  VORSK_Combat_Object* herder = aw.w.make(1, HERDER, 11.9f, 10.5f);
  auto* a = aw.w.start(herder, new VORSK_Action_Herd(herder, aw.herd, goat));
  // Put straight into Claim: the herder stands 0.6 from the goat and no walk is needed. The action
  // is updated without stepping the world, so nothing but the guard's move can change the outcome.
  a->set_state(VORSK_Action_Herd::STATE_CLAIM);
  for (int i = 0; i < 5; ++i) a->update();
  EXPECT_EQ(goat->owner, &aw.w.player(2));
  EXPECT_EQ(a->state, VORSK_Action_Herd::STATE_CLAIM);
  guard->set_position(28.5f, 28.5f, 0);
  a->update();
  EXPECT_EQ(goat->owner, &aw.w.player(1));
  a->update();
  EXPECT_EQ(a->state, KVO_Action::STATE_WORK2);
}

TEST(HerdAction, TakesFoodThroughTheGainAndBringsItHome) {
  EXPECT_FLOAT_EQ(VORSK_Action_Herd::exchange(1.0f, 2.0f, 10.0f, 0.0f).gained, 2.0f);
  // Room limits the gain: a load of 10 at gain 2 holds 20, 19 are there, so 1 is gained and 1 / 2
  // = 0.5 is taken from the animal.
  const auto full = VORSK_Action_Herd::exchange(1.0f, 2.0f, 10.0f, 19.0f);
  EXPECT_FLOAT_EQ(full.gained, 1.0f);
  EXPECT_FLOAT_EQ(full.taken, 0.5f);
  Animal_World aw;
  aw.w.make(1, FOOD_SITE, 6.5f, 10.5f);
  VORSK_Combat_Object* goat = aw.w.make(1, GOAT, 12.5f, 10.5f, false);
  goat->set_resource(0, 50.0f);
  VORSK_Combat_Object* herder = aw.w.make(1, HERDER, 11.5f, 10.5f);
  aw.w.start(herder, new VORSK_Action_Herd(herder, aw.herd, goat));
  for (int i = 0; i < 600 && aw.w.player(1).attribute(0) == 0; ++i) aw.w.step();
  // It turns home within half a unit of full (9.6) and delivers the load rounded.
  EXPECT_FLOAT_EQ(aw.w.player(1).attribute(0), 10.0f);
  // The loop ended with the first delivery, so one load is missing: 50 - 9.6 = 40.4. Rounding up
  // to 10 happens for the player, not for the animal.
  EXPECT_NEAR(goat->resource_amount, 40.4f, 1e-3f);
}

// An animal that comes over to the local player blips on the mini-map and says so in the chat
// log, once: the neighbours it passes its luck to come quietly. Nothing shows for another
// player's gain.
TEST(ArtAction, AnAnimalComingOverToTheLocalPlayerIsSignalledAndAnnounced) {
  for (const int16_t local : {2, 1}) {
    SCOPED_TRACE(testing::Message() << "local player " << local);
    Animal_World aw;
    chat_log log(platform::Window{});
    the_chat_log = &log;
    aw.w.game->message_switch = 1;
    aw.w.world->local_player = local;
    VORSK_Combat_Object* first = aw.goat(0, 10.5f, 10.5f);
    VORSK_Combat_Object* near = aw.goat(0, 12.5f, 10.5f);
    aw.w.make(2, SCOUT, 10.5f, 8.5f, false);
    // The notices are shared by the whole program, so those of earlier tests and of the setup are
    // dropped and only the step below is counted.
    vorsk_notices().clear();
    aw.w.step();
    // Cleared before the first ASSERT, which may leave the test: the global would then point to a
    // log that is gone.
    the_chat_log = nullptr;
    ASSERT_EQ(first->owner, &aw.w.player(2));
    ASSERT_EQ(near->owner, &aw.w.player(2));
    int lines = 0;
    for (int n = 0; n <= 50; ++n) lines += log.get_line(n) != nullptr;
    if (local == 2) {
      ASSERT_EQ(vorsk_notices().count(VORSK_Notice::SIGNAL_OBJECT), 1);
      EXPECT_EQ(vorsk_notices().last(VORSK_Notice::SIGNAL_OBJECT)->a, first->id);
      EXPECT_EQ(lines, 1);
    } else {
      EXPECT_EQ(vorsk_notices().count(VORSK_Notice::SIGNAL_OBJECT), 0);
      EXPECT_EQ(lines, 0);
    }
  }
}

// A capturer that has lifted its captive finishes the pick-up before it walks home: the
// attack graphic plays out (four frames of 0.1 seconds) first.
TEST(CaptureAction, TheCapturerFinishesItsPickUpBeforeItWalksHome) {
  Animal_World aw;
  aw.w.unit(CAPTURER, 12, [](VORSK_Master_Combat_Object& m) { m.garrison_capacity = 1; });
  KVO_Task* capture = aw.w.task(CAPTURER, VORSK_ACTION_CAPTURE);
  aw.w.building(CENTRE, 3);
  aw.w.make(1, CENTRE, 4.5f, 10.5f);
  VORSK_Combat_Object* goat = aw.w.make(0, GOAT, 12.5f, 10.5f, false);
  VORSK_Combat_Object* unit = aw.w.make(1, CAPTURER, 11.9f, 10.5f);
  auto* action = aw.w.start(unit, new VORSK_Action_Capture(unit, capture, goat));
  int step = 0;
  for (; step < 200 && goat->container != unit; ++step) aw.w.step();
  ASSERT_EQ(goat->container, unit) << "the captive was lifted";
  ASSERT_EQ(action->state, KVO_Action::STATE_WORK2);
  ASSERT_EQ(unit->sprite, aw.w.sprite(ATTACKING));
  int waited = 0;
  // Four frames should take about four steps, hence the bounds 3 and 5. The limit of 20 ends the
  // loop if the pick-up never does, and the state check then fails.
  for (; waited < 20 && unit->get_action_state() == KVO_Action::STATE_WORK2; ++waited) aw.w.step();
  EXPECT_EQ(unit->get_action_state(), KVO_Action::STATE_RETURN);
  EXPECT_GE(waited, 3) << "the pick-up played on";
  EXPECT_LE(waited, 5) << "and no longer than one round of its graphic";
}
