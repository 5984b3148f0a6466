// The standing behaviours: the monument's countdown and warnings, the detector, upkeep of a
// worked building, and population room.
#include <gtest/gtest.h>

#include "game_action_world.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_add_population_room.h"
#include "units/actions/vorsk_action_detect_players.h"
#include "units/actions/vorsk_action_reveal_to_all.h"
#include "units/actions/vorsk_action_upkeep.h"

using namespace game_action_test;

namespace {
enum : int16_t { MONUMENT = 276, DETECTOR = 90, SCOUT = 91, MARKER = 162, FIELD = 92, WORKER = 93 };
}  // namespace

// In these rows sizes 0 and 2 share 2000, and game type 7 lifts size 4 from 3500 to 4000. Type 6
// cuts the countdown to 1 even with a bonus, yet the bonus is still marked as applied.
TEST(MonumentCountdown, StartsByMapSizeBonusAndGameType) {
  struct Case {
    int32_t size;
    float bonus;
    int32_t game;
    float countdown;
    uint8_t applied;
  } cases[] = {
      {5, 500, 0, 4500, 1}, {0, 0, 0, 2000, 0}, {2, 0, 0, 2000, 0}, {3, 0, 0, 3000, 0},
      {4, 0, 0, 3500, 0},   {4, 0, 7, 4000, 0}, {5, 500, 6, 1, 1},
  };
  for (const Case& c : cases) {
    uint8_t applied = 0;
    EXPECT_FLOAT_EQ(VORSK_Action_Reveal_To_All::starting_countdown(c.size, c.bonus, c.game, applied), c.countdown)
        << c.size << " " << c.game;
    EXPECT_EQ(applied, c.applied);
  }
}

TEST(MonumentCountdown, AGiantMapWithABonusEndsAfterTwoThousandTwoHundredFiftySeconds) {
  Game_Action_World w(32, 1.0f);
  w.game->set_map_size(5);
  w.building(MONUMENT, 3);
  // The bonus is set before the action is made, because the countdown is expected to hold it
  // before the first step.
  w.player(1).attributes[196] = 500;
  VORSK_Combat_Object* m = w.make(1, MONUMENT, 10.5f, 10.5f, false);
  auto* a = w.start(m, new VORSK_Action_Reveal_To_All(m));
  EXPECT_FLOAT_EQ(a->countdown, 4500.0f);
  w.step();   // Wait: placed, so Work
  w.step();   // Work: complete, so Work2
  ASSERT_EQ(a->state, KVO_Action::STATE_WORK2);
  EXPECT_EQ(w.game->count(GAME_EVENT_MONUMENT_SHOWN), 1);
  EXPECT_EQ(w.game->count(GAME_EVENT_MONUMENT_COUNTDOWN), 1);
  // The two steps above take nothing off. From here each second takes 2, so 4500 - 2 * 2249 leaves
  // 2, and one more step ends it.
  w.run(2249.0f);
  EXPECT_FLOAT_EQ(a->countdown, 2.0f);
  EXPECT_EQ(w.player(1).game_status, STATUS_PLAYING);
  w.step();
  EXPECT_FLOAT_EQ(a->countdown, 0.0f);
  EXPECT_EQ(w.player(1).game_status, STATUS_WON);
  EXPECT_EQ(w.world->game_end, 100);
  EXPECT_EQ(w.game->count(GAME_EVENT_COUNTDOWN_1000), 1);
  EXPECT_EQ(w.game->count(GAME_EVENT_COUNTDOWN_500), 1);
}

TEST(MonumentCountdown, WarningsOnceEachAndReArmedByABonus) {
  Game_Action_World w(32, 1.0f);
  w.building(MONUMENT, 3);
  VORSK_Combat_Object* m = w.make(1, MONUMENT, 10.5f, 10.5f, false);
  auto* a = w.start(m, new VORSK_Action_Reveal_To_All(m));
  // Jumps straight to the counting state, past the placing and building steps. Four seconds then
  // take 1004 to 996, just under the first warning, and 260 more take it to 476, under the second.
  a->set_state(KVO_Action::STATE_WORK2);
  a->countdown = 1004;
  w.run(4.0f);
  EXPECT_EQ(w.game->count(GAME_EVENT_COUNTDOWN_1000), 1);
  w.run(260.0f);
  EXPECT_EQ(w.game->count(GAME_EVENT_COUNTDOWN_1000), 1) << "once";
  EXPECT_EQ(w.game->count(GAME_EVENT_COUNTDOWN_500), 1);
  // A bonus lifts it above both again: they are raised again on the way down.
  w.player(1).attributes[196] = 1000;
  // The bonus is picked up in mid-count: 476 + 1000 - 2 = 1474, above both warnings. The 500
  // seconds that follow bring it down to 474, past both again.
  w.step();
  EXPECT_GT(a->countdown, 1000.0f);
  w.run(500.0f);
  EXPECT_EQ(w.game->count(GAME_EVENT_COUNTDOWN_1000), 2);
  EXPECT_EQ(w.game->count(GAME_EVENT_COUNTDOWN_500), 2);
  // The bonus is taken once.
  const float before = a->countdown;
  // The attribute still holds 1000, so a bonus added on every step would show here as a rise
  // instead of a fall of 2.
  w.step();
  EXPECT_FLOAT_EQ(a->countdown, before - 2.0f);
}

TEST(MonumentCountdown, DestroyedInDefendTheMonumentTheOthersWin) {
  Game_Action_World w(32, 1.0f);
  w.game->set_game_type(VORSK_Action_Reveal_To_All::GAME_DEFEND_MONUMENT);
  w.building(MONUMENT, 3);
  VORSK_Combat_Object* m = w.make(1, MONUMENT, 10.5f, 10.5f, false);
  w.start(m, new VORSK_Action_Reveal_To_All(m));
  w.step();
  w.step();
  // Two steps have brought the monument to its counting state. Taking its action away stands for
  // its destruction, and that alone must raise the event and settle the game.
  m->set_action(nullptr);
  EXPECT_EQ(w.game->count(GAME_EVENT_MONUMENT_GONE), 1);
  EXPECT_EQ(w.player(2).game_status, STATUS_WON);
  EXPECT_EQ(w.player(1).game_status, STATUS_LOST);
  EXPECT_EQ(w.player(3).game_status, STATUS_LOST) << "the owner's ally loses with it";
}

// The scouts belong to player 2 and the detector to player 1. The marker is made among the objects
// of the player who was detected, and told is indexed by that player's number.
TEST(DetectPlayers, ThreeUnitsOfOnePlayerMakeOneObject) {
  Game_Action_World w;
  w.building(DETECTOR, 3);
  w.unit(SCOUT, 12);
  w.unit(MARKER, 0);
  VORSK_Combat_Object* d = w.make(1, DETECTOR, 10.5f, 10.5f, false);
  for (float y : {9.5f, 10.5f, 11.5f}) w.make(2, SCOUT, 12.2f, y, false);
  auto* a = w.start(d, new VORSK_Action_Detect_Players(d, nullptr));
  auto markers = [&](int n) {
    int c = 0;
    for (KVO_Static_Object* o : w.player(n).objects->listed()) c += o->master && o->master->id == MARKER;
    return c;
  };
  w.step();
  EXPECT_EQ(markers(2), 1);
  EXPECT_EQ(a->told[2], 1);
  EXPECT_EQ(a->state, KVO_Action::STATE_DELAY);
  // The scouts stay where they are, so the detector goes on finding them. The count staying at 1
  // shows that told holds back a second marker.
  w.run(7.0f);
  EXPECT_EQ(markers(2), 1) << "told once";
  EXPECT_EQ(markers(3), 0);
}

TEST(UpkeepAction, ALeftBuildingRunsOutTheRestOfItsTimer) {
  Game_Action_World w;
  w.building(FIELD, 7);
  w.player(1).attributes[36] = 1.0f;
  // Worked past the timer, then left: it expires two steps later.
  VORSK_Combat_Object* f = w.make(1, FIELD, 10.5f, 10.5f, false);
  // No worker is made: hold_count is set by hand, 1 for a worked building and 0 for a left one.
  f->hold_count = 1;
  auto* a = w.start(f, new VORSK_Action_Upkeep(f, nullptr));
  // Attribute 36 sets the timer to 1, so 1.5 runs past it while the building is held. It becomes
  // worn but does not expire until it is left.
  w.run(1.5f);
  EXPECT_EQ(a->state, VORSK_Action_Upkeep::STATE_WORN);
  EXPECT_FLOAT_EQ(f->resource_amount, 1000.0f);
  f->hold_count = 0;
  w.step();
  EXPECT_EQ(a->state, VORSK_Action_Upkeep::STATE_LEFT);
  w.step();
  EXPECT_EQ(a->state, VORSK_Action_Upkeep::STATE_LEFT_MARKED);
  w.step();
  EXPECT_FLOAT_EQ(f->hit_points, 0.0f) << "expired";
  EXPECT_EQ(a->state, KVO_Action::STATE_DONE);

  // Left early, it keeps counting what was left of the timer.
  VORSK_Combat_Object* g = w.make(1, FIELD, 20.5f, 10.5f, false);
  g->hold_count = 1;
  auto* b = w.start(g, new VORSK_Action_Upkeep(g, nullptr));
  w.run(0.5f);
  g->hold_count = 0;
  w.run(0.3f);
  EXPECT_EQ(b->state, VORSK_Action_Upkeep::STATE_LEFT);
  // The time worked counts on: 0.5 + 0.3 = 0.8 is still short of the timer, and 0.3 more makes
  // 1.1, past it. A timer started anew on leaving would have reached only 0.6.
  w.run(0.3f);
  EXPECT_EQ(b->state, VORSK_Action_Upkeep::STATE_LEFT_MARKED);
  // Held again just in time, as the next step would have expired it the way it did the first
  // building.
  g->hold_count = 1;
  w.step();
  EXPECT_EQ(b->state, VORSK_Action_Upkeep::STATE_WORKED) << "worked again, the timer starts anew";
  g->hold_count = 0;
}

TEST(AddPopulationRoom, PaysWorksAndRefundsOnlyWhatWasPaid) {
  Game_Action_World w;
  w.unit(WORKER, 58);
  w.player(1).attributes[62] = 2.0f;
  w.player(1).attributes[1] = 120.0f;
  w.player(1).attributes[4] = 10.0f;
  VORSK_Combat_Object* u = w.make(1, WORKER, 10.5f, 10.5f);
  auto* a = w.start(u, new VORSK_Action_Add_Population_Room(u, -1));
  EXPECT_EQ(a->state, KVO_Action::STATE_WORK);
  // The price of 50 is taken as the action starts, before any step: 120 - 50 = 70.
  EXPECT_FLOAT_EQ(w.player(1).attribute(1), 70.0f);
  w.run(1.0f);
  EXPECT_NEAR(a->get_progress(), 50.0f, 1e-3f);
  // Attribute 62 makes the work last 2, so 1.0 was half of it and 1.1 more finishes it. The room
  // goes from 10 to 15 and the unit drops the action, so a is not read after this.
  w.run(1.1f);
  EXPECT_FLOAT_EQ(w.player(1).attribute(4), 15.0f);
  EXPECT_FALSE(u->has_actions());

  // Stopped while working: the 50 come back.
  auto* b = w.start(u, new VORSK_Action_Add_Population_Room(u, -1));
  EXPECT_FLOAT_EQ(w.player(1).attribute(1), 20.0f);
  b->stop();
  EXPECT_FLOAT_EQ(w.player(1).attribute(1), 70.0f);
  // Stopped before it could pay: nothing comes back.
  w.player(1).attributes[1] = 30.0f;
  // 30 does not cover the price of 50, so the action fails at its start with nothing taken. Both
  // the stop and the removal follow, and neither may pay back 50 that was not spent.
  auto* c = w.start(u, new VORSK_Action_Add_Population_Room(u, -1));
  EXPECT_EQ(c->state, KVO_Action::STATE_FAILED);
  c->stop();
  u->set_action(nullptr);
  EXPECT_FLOAT_EQ(w.player(1).attribute(1), 30.0f);
}
