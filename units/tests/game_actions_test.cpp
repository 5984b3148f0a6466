// The game actions on the default data: the family's tables and shared rules, building with
// shared work, bonuses and the hand-over of carried goods, training with its payments,
// variants, difficulty and gather point, research with its era bar, the mended failures, and
// the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/vorsk_main_decision_ai.h"
#include "app/core/game_options_block.h"
#include "game_world.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "ui/pnl_txt.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/vorsk_action_build.h"
#include "units/actions/vorsk_action_list.h"
#include "units/actions/vorsk_action_produce.h"
#include "units/actions/vorsk_action_research.h"
#include "world/kvo_task_list.h"

using namespace game_test;

namespace {

constexpr int16_t FOOD = 0;
constexpr int16_t ATTR_POPULATION_IN_TRAINING = 81;
constexpr int16_t IRON_AGE = 1;

// Every test gets a fresh world from SetUp. The objects the helpers return are raw pointers into
// that world and are dead after gw is reset. When the data fails to load, the fatal assertion in
// SetUp keeps the test body from running.
struct Game_Actions : ::testing::Test {
  void SetUp() override {
    gw = std::make_unique<Game_World>();
    ASSERT_TRUE(gw->loaded) << "the default data is not built";
  }
  void TearDown() override { gw.reset(); }

  // Gives null when the made object is not a building, so callers that depend on it assert first.
  // With finished set to false the building stays a site under construction.
  VORSK_Building_Object* building(int n, int16_t id, float x, float y, bool finished = true) {
    auto* b = dynamic_cast<VORSK_Building_Object*>(gw->make(n, id, x, y));
    // One huge portion of work completes the building in a single call, without builders or world
    // steps.
    if (b && finished) b->add_construction_progress(1e6f);
    return b;
  }
  VORSK_Combat_Object* unit(int n, int16_t id, float x, float y) {
    return dynamic_cast<VORSK_Combat_Object*>(gw->make(n, id, x, y));
  }
  // Returns the first task of that action type in the object's prototype, or null when the
  // prototype has no task list or no such task. The task stays owned by the prototype's list, so
  // it must not be deleted.
  KVO_Task* task_of(KVO_Static_Object* o, int16_t action_type) {
    auto* am = dynamic_cast<KVO_Master_Action_Object*>(o->master);
    if (!am || !am->task_list) return nullptr;
    for (auto& t : am->task_list->tasks)
      if (t->action_type == action_type) return t.get();
    return nullptr;
  }
  // A saved action read back through the game stack and saved again.
  std::vector<uint8_t> saved(KVO_Action& a) {
    KVO_Memory_Writer out;
    a.save(out);
    // The zero word closes the record as the end of an action list, which lets a single saved
    // action be read back by VORSK_Action_List::load. The list writes the same ending itself, so
    // both byte vectors can be compared whole.
    out.i16(0);
    return out.bytes;
  }
  std::vector<uint8_t> reloaded(KVO_Static_Object* owner, const std::vector<uint8_t>& bytes) {
    KVO_Memory_Writer out;
    {
      // The inner block decides when the copy dies: the list is destroyed at its closing brace,
      // while the world state is still idle. In a running world the destructor of a copied
      // research would refund its costs and disturb the original, which the test still holds.
      VORSK_Action_List list(owner);
      KVO_Memory_Reader in(bytes.data(), bytes.size());
      // An EXPECT and not an ASSERT, because the fatal macros need a function that returns void.
      EXPECT_TRUE(list.load(in));
      list.resolve_pointers();
      list.save(out);
      // The copy goes as a world being torn down takes its actions: it undoes nothing.
      gw->world->world_state = KVO_Game_World::STATE_IDLE;
    }
    // Back to running only after the copy is gone, so the test's own actions undo their work
    // normally when they are stopped later.
    gw->world->world_state = KVO_Game_World::STATE_RUNNING;
    return out.bytes;
  }
  float food(int n) { return gw->player(n).attribute(FOOD); }

  std::unique_ptr<Game_World> gw;
};

// ---- the family -----------------------------------------------------------------------------------

TEST(Game_Action_Family, DropSitesByCarriedKind) {
  const struct {
    int32_t kind;
    int16_t site;
  } rows[] = {{0, 68}, {1, 562}, {2, 584}, {3, 323}, {4, -1}, {-1, -1}};
  for (const auto& r : rows) {
    EXPECT_EQ(drop_site_for_kind(r.kind), r.site) << r.kind;
    // This holds for the kinds 4 and -1 too, which have no drop site of their own.
    EXPECT_TRUE(takes_carried_kind(109, r.kind)) << "the command centre takes every kind";
    if (r.site >= 0) {
      EXPECT_TRUE(takes_carried_kind(r.site, r.kind));
      // The next kind, wrapped round at four, must be refused: 562 takes kind 1 and not 2, and 323
      // takes kind 3 and not 0.
      EXPECT_FALSE(takes_carried_kind(r.site, (r.kind + 1) % 4));
    }
  }
}

TEST(Game_Action_Family, SharedWorkHasDiminishingReturns) {
  // Together n builders add ((n - 1) x 0.33 + 1) times one builder's work.
  const struct {
    uint8_t n;
    float together;
  } rows[] = {{0, 0}, {1, 1.0f}, {2, 1.33f}, {3, 1.66f}, {4, 1.99f}};
  for (const auto& r : rows) {
    if (r.n > 0) {
      // The function gives the share of one builder, so it is multiplied by the count again. For
      // three builders the share is 1.66 / 3, about 0.553, and together they reach 1.66.
      EXPECT_NEAR(VORSK_Action_Build::shared_work_factor(r.n) * r.n, r.together, 1e-5f) << int(r.n);
    }
  }
  // A count of zero must give a plain 1 and not a division by zero. The loop above skips that row,
  // so it is checked here.
  EXPECT_FLOAT_EQ(VORSK_Action_Build::shared_work_factor(0), 1.0f);
}

TEST(Game_Action_Family, BuildBonusIsCappedOnlyForTheMonument) {
  // For 276 the bonus stops at 1.2, so 1.5 becomes 1.2 while 1.1 passes unchanged. For 70 the 1.5
  // is kept.
  EXPECT_FLOAT_EQ(VORSK_Action_Build::bonus_factor(276, 1.5f), 1.2f);
  EXPECT_FLOAT_EQ(VORSK_Action_Build::bonus_factor(276, 1.1f), 1.1f);
  EXPECT_FLOAT_EQ(VORSK_Action_Build::bonus_factor(70, 1.5f), 1.5f);
  EXPECT_FLOAT_EQ(VORSK_Action_Build::bonus_factor(70, 0.0f), 1.0f) << "no bonus leaves the work as it is";
}

TEST_F(Game_Actions, BuilderOfColourThreeShowsTheGraphicThreeFurtherOn) {
  // The world gave player 1 colour 1 when it was made. The colour is changed before the worker
  // exists and before the build state picks a graphic.
  gw->player(1).set_color(3);
  VORSK_Combat_Object* w = unit(1, WORKER, 19.6f, 20.0f);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->get_player_color(), 3);
  KVO_Task* build = task_of(w, VORSK_ACTION_BUILD);
  ASSERT_NE(build, nullptr);
  ASSERT_NE(build->working_sprite, nullptr);
  // The expected graphic is found by arithmetic on ids: the working sprite of the build task plus
  // the player's colour number, here 3, looked up in the world's sprite table.
  KVO_Sprite* expected = table_entry(gw->world->sprites, int32_t(build->working_sprite->id) + 3);
  ASSERT_NE(expected, nullptr) << "the default data has the colour variants of the build graphic";
  VORSK_Building_Object* site = building(1, HOUSE, 20, 22.5f, false);
  VORSK_Action_Build a(w, build, site);
  // The building state is entered directly. The action sits on the test's stack and not in the
  // worker's list, so no walking or world step is needed to see the sprite change.
  a.set_state(KVO_Action::STATE_WORK2);
  EXPECT_EQ(w->sprite, expected);
  EXPECT_TRUE(uses_colour_variants(w, true));
  EXPECT_FALSE(uses_colour_variants(unit(1, SOLDIER, 12.5f, 10.5f), true));
}

TEST_F(Game_Actions, BackgroundListDropsFinishedAndFailedActions) {
  VORSK_Building_Object* cc = building(1, COMMAND_CENTRE, 20, 20);
  ASSERT_NE(cc, nullptr);
  VORSK_Action_List list(cc);
  list.push_without_start(new VORSK_Action_Research(cc, -1, 0));   // never started: runs
  auto* done = new VORSK_Action_Research(cc, IRON_AGE, 0);
  // The state is set by hand, so this research counts as finished without having been started or
  // paid for.
  done->state = KVO_Action::STATE_DONE;
  list.push_without_start(done);
  EXPECT_EQ(update_all_and_prune(list), 1);
  EXPECT_EQ(list.count(), 1);
}

// ---- build --------------------------------------------------------------------------------------

struct Build_Site : Game_Actions {
  // A house site of construction time 30 with workers next to it, each already building.
  VORSK_Building_Object* site = nullptr;
  // These point to units owned by the current world. A test that replaces the world must clear the
  // list before it calls place again.
  std::vector<VORSK_Combat_Object*> workers;
  // Count may be 0 to 4, since there are four offsets. With 0 only the site is made and the test
  // adds its own workers.
  void place(int count, float x = 20, float y = 20) {
    auto* hm = gw->master<VORSK_Master_Building_Object>(1, HOUSE);
    ASSERT_NE(hm, nullptr);
    // The prototype is changed before the site is made, so the site starts with these values. Each
    // world loads the data file anew, so the change does not reach the next one.
    hm->work_time = 30;
    hm->hit_points = 300;
    site = building(1, HOUSE, x, y, false);
    ASSERT_NE(site, nullptr);
    // The workers start 1.6 from the centre, one on each side, which is outside the footprint but
    // close enough to begin soon.
    const float offsets[][2] = {{-1.6f, 0}, {1.6f, 0}, {0, -1.6f}, {0, 1.6f}};
    for (int i = 0; i < count; ++i) {
      VORSK_Combat_Object* w = unit(1, WORKER, x + offsets[i][0], y + offsets[i][1]);
      ASSERT_NE(w, nullptr);
      auto* a = new VORSK_Action_Build(w, task_of(w, VORSK_ACTION_BUILD), site);
      w->get_actions()->push_action(a);
      workers.push_back(w);
    }
  }
  // Steps until every worker is in its building step.
  void until_building() {
    // At 0.1 seconds a step this allows 40 seconds of game time. The check comes before the step,
    // so the function returns without stepping when all of them already build.
    for (int i = 0; i < 400; ++i) {
      bool all = true;
      for (auto* w : workers) {
        KVO_Action* a = w->get_actions()->get_current_action();
        all = all && a && a->get_type() == VORSK_ACTION_BUILD && a->state == KVO_Action::STATE_WORK2;
      }
      if (all) return;
      gw->step();
    }
    FAIL() << "the workers never started building";
  }
  float progress_per_step() {
    const float before = site->build_progress;
    gw->step();
    return site->build_progress - before;
  }
};

TEST_F(Build_Site, ThreeBuildersAddOneSixtySixFourOneNinetyNine) {
  place(1);
  until_building();
  // The work of one builder in one step is the unit for the ratios below, so the test does not
  // depend on the prototype's actual work rate.
  const float single = progress_per_step();
  ASSERT_GT(single, 0);
  // The old world must be gone before the new one is made. Game_World saves the global object host
  // when it is constructed and puts it back when it is destroyed. With a plain assignment the new
  // world would install its host first, and the old destructor would then overwrite it.
  gw.reset();
  gw = std::make_unique<Game_World>();
  workers.clear();
  place(3);
  until_building();
  EXPECT_EQ(worker_count_of(site), 3);
  // Two extra builders add 0.33 each, which makes 1 + 2 x 0.33 = 1.66. With four it is 1 + 3 x
  // 0.33 = 1.99.
  EXPECT_NEAR(progress_per_step() / single, 1.66f, 1e-3f);
  gw.reset();
  gw = std::make_unique<Game_World>();
  workers.clear();
  place(4);
  until_building();
  EXPECT_EQ(worker_count_of(site), 4);
  EXPECT_NEAR(progress_per_step() / single, 1.99f, 1e-3f);
}

TEST_F(Build_Site, WorkerCountedOnceAndUncountedWhenItStops) {
  place(1);
  until_building();
  EXPECT_EQ(worker_count_of(site), 1);
  auto* a = dynamic_cast<VORSK_Action_Build*>(workers[0]->get_actions()->get_current_action());
  ASSERT_NE(a, nullptr);
  a->set_state(KVO_Action::STATE_WORK2);   // re-entering counts no second time
  EXPECT_EQ(worker_count_of(site), 1);
  workers[0]->get_actions()->stop();
  EXPECT_EQ(worker_count_of(site), 0);
}

TEST_F(Build_Site, WorkerOnAPartIsCountedOnTheMainBuilding) {
  place(1);
  VORSK_Building_Object* main = building(1, HOUSE, 30, 30, false);
  ASSERT_NE(main, nullptr);
  // Linked before the world steps, so the worker finds the main building when it comes to count
  // itself. Stopping must take the count off the same building again.
  site->parent_building = main;
  until_building();
  EXPECT_EQ(worker_count_of(main), 1);
  EXPECT_EQ(worker_count_of(site), 0);
  workers[0]->get_actions()->stop();
  EXPECT_EQ(worker_count_of(main), 0);
  // The link was made by hand, so it is taken back by hand before the fixture deletes both
  // buildings.
  site->parent_building = nullptr;
}

TEST_F(Build_Site, SiteThatVanishesWhileTheWorkerWalksIsDropped) {
  place(0);
  // About 11.3 from the site, so after one step the worker is still walking and the site can
  // vanish on its way.
  VORSK_Combat_Object* w = unit(1, WORKER, 12, 12);
  auto* a = new VORSK_Action_Build(w, task_of(w, VORSK_ACTION_BUILD), site);
  w->get_actions()->push_action(a);
  gw->step();
  ASSERT_EQ(a->state, KVO_Action::STATE_GOTO);
  site->remove_from_world();
  gw->step();
  // The action has to forget both the pointer and the id. A remaining id could be resolved to an
  // object again, and a remaining pointer would lead to a removed building.
  EXPECT_EQ(a->target, nullptr);
  EXPECT_EQ(a->target_id, -1);
  EXPECT_EQ(a->state, KVO_Action::STATE_SEARCH);
}

// A builder read from a saved game knows its site only as its target. A world taken down
// deletes its objects one by one, the site maybe first: the builder, deleted after it, leaves
// the deleted site alone (the sanitizer build sees any read of it).
TEST_F(Build_Site, ALoadedBuilderWhoseSiteIsDeletedFirstLeavesItAlone) {
  place(1);
  until_building();
  auto* a = dynamic_cast<VORSK_Action_Build*>(workers[0]->get_actions()->get_current_action());
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(worker_count_of(site), 1);
  const std::vector<uint8_t> bytes = saved(*a);
  // A second list for the same worker holds the loaded copy, next to the original action in the
  // worker's own list. Only after resolve_pointers does the copy have its target as a pointer.
  auto list = std::make_unique<VORSK_Action_List>(workers[0]);
  KVO_Memory_Reader in(bytes.data(), bytes.size());
  ASSERT_TRUE(list->load(in));
  list->resolve_pointers();
  auto* loaded = dynamic_cast<VORSK_Action_Build*>(list->get_current_action());
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->target, site);
  // The original is stopped while the site still exists and the world still runs, so it can take
  // its worker count off the building. After that only the loaded copy refers to the site.
  workers[0]->get_actions()->stop();
  gw->world->world_state = KVO_Game_World::STATE_IDLE;
  delete site;
  site = nullptr;
  // The copy is destroyed with a target that points to freed memory. The idle world state is what
  // tells it to leave the target untouched.
  list.reset();
  gw->world->world_state = KVO_Game_World::STATE_RUNNING;
}

TEST_F(Build_Site, UnitsOnTheFootprintMakeTheInsideWorkerStepOffAndTheOtherWait) {
  place(0);
  // The site must still be a bare foundation for units on it to hold up the work.
  ASSERT_EQ(site->is_foundation, 1);
  ASSERT_NE(unit(1, SOLDIER, 20.2f, 20.2f), nullptr);   // standing in the way
  // This worker stands 0.4 from the centre, on the footprint, and the next one 1.6 away, outside
  // it. The soldier blocks the site for both, and their own position decides which waiting state
  // they get.
  VORSK_Combat_Object* inside = unit(1, WORKER, 19.6f, 20.0f);
  VORSK_Combat_Object* outside = unit(1, WORKER, 18.4f, 20.0f);
  VORSK_Action_Build in_a(inside, task_of(inside, VORSK_ACTION_BUILD), site);
  VORSK_Action_Build out_a(outside, task_of(outside, VORSK_ACTION_BUILD), site);
  in_a.set_state(KVO_Action::STATE_WORK2);
  out_a.set_state(KVO_Action::STATE_WORK2);
  EXPECT_EQ(in_a.state, VORSK_STATE_STEP_OFF);
  EXPECT_TRUE(in_a.sub_stack->has_action_of_type(ACTION_MOVE)) << "a way off the site";
  EXPECT_EQ(out_a.state, VORSK_STATE_WAIT_CLEAR);
  // The wait is one second, so ten updates of 0.1 seconds use it up. The soldier has not moved, so
  // the new check ends in the same state.
  EXPECT_FLOAT_EQ(out_a.timer, 1.0f);
  EXPECT_EQ(worker_count_of(site), 0) << "nobody builds yet";
  // A second later the site is checked again.
  for (int i = 0; i < 10; ++i) out_a.update();
  EXPECT_EQ(out_a.state, VORSK_STATE_WAIT_CLEAR) << "still blocked: waiting again";
}

TEST_F(Build_Site, FinishedGranaryTakesTheCarriedFood) {
  auto* gm = gw->master<VORSK_Master_Building_Object>(1, GRANARY);
  ASSERT_NE(gm, nullptr);
  gm->work_time = 2;
  site = building(1, GRANARY, 20, 20, false);
  ASSERT_NE(site, nullptr);
  VORSK_Combat_Object* w = unit(1, WORKER, 18.4f, 20);
  ASSERT_NE(w, nullptr);
  w->set_resource(16, 12.6f);
  const float before = food(1);
  w->get_actions()->push_action(new VORSK_Action_Build(w, task_of(w, VORSK_ACTION_BUILD), site));
  workers.push_back(w);
  // The loop ends as soon as the site leaves its building state. The limit of 600 steps, 60
  // seconds for a work time of 2, keeps a stuck worker from hanging the test.
  for (int i = 0; i < 600 && site->state == KVO_Static_Object::STATE_BUILDING; ++i) gw->step();
  ASSERT_EQ(site->state, KVO_Static_Object::STATE_ALIVE);
  // One more step lets the builder notice that the granary is finished and hand over its load.
  gw->step();
  EXPECT_NEAR(food(1) - before, 12.6f, 1e-4f);
  EXPECT_LE(w->resource_amount, 0.0f);
}

TEST_F(Build_Site, InstantBuildAddsAThousandSeconds) {
  place(1);
  until_building();
  kvo_object_host().instant_work = 1;
  site->master->hit_points = 300;
  auto* hm = gw->master<VORSK_Master_Building_Object>(1, HOUSE);
  // The work time must be above 1000. With the 30 that place sets, the instant step would finish
  // the house and the added progress could not be measured.
  hm->work_time = 2000;
  const float before = site->build_progress;
  gw->step();
  kvo_object_host().instant_work = 0;
  EXPECT_NEAR(site->build_progress - before, 1000.0f, 1e-2f);
}

TEST_F(Build_Site, SiteOfAnotherPlayerIsIgnored) {
  place(0);
  VORSK_Combat_Object* w = unit(2, WORKER, 18, 20);
  VORSK_Action_Build a(w, task_of(w, VORSK_ACTION_BUILD), site);
  // The constructor already refuses the foreign site, so the action starts without a target and
  // goes straight to searching.
  EXPECT_EQ(a.target, nullptr);
  a.first_in_stack(1);
  EXPECT_EQ(a.state, KVO_Action::STATE_SEARCH);
}

// ---- produce ------------------------------------------------------------------------------------

struct Training : Game_Actions {
  VORSK_Building_Object* cc = nullptr;
  void SetUp() override {
    Game_Actions::SetUp();
    cc = building(1, COMMAND_CENTRE, 20, 20);
    ASSERT_NE(cc, nullptr);
    // The notices are kept by the unit AI. Without one, notices() would return an empty list and
    // the tests could not see a failure being reported.
    if (!cc->get_unit_ai()) cc->unit_ai = new UnitAIModule(cc, 10);
    // Attribute 4 is the population room. The storage entry set below takes one from it for each
    // worker, so 50 is enough for the units that these tests keep alive together.
    gw->player(1).set_attribute(int16_t(4), 50.0f);
    for (int16_t r = 0; r < 4; ++r) gw->player(1).set_attribute(r, 1000.0f);
    // A worker takes one place of population room.
    gw->master(1, WORKER)->storage = {{{4, -1.0f, 2}}};
  }
  // Runs a training to its end and gives the object it made (none when none was made).
  KVO_Static_Object* train(VORSK_Action_Produce& a, int max_steps = 2000) {
    a.first_in_stack(1);
    const int32_t before = gw->player(1).objects->get_count();
    for (int i = 0; i < max_steps && a.state != KVO_Action::STATE_DONE; ++i) {
      gw->world->time += 100;
      a.update();
    }
    if (gw->player(1).objects->get_count() == before) return nullptr;
    return gw->player(1).objects->listed().back();
  }
  std::vector<int32_t> notices() { return fight_notices(cc); }
  static std::vector<int32_t> fight_notices(KVO_Static_Object* o) {
    std::vector<int32_t> out;
    if (UnitAIModule* ai = o->get_unit_ai())
      for (int32_t i = 0; i < ai->notice_count; ++i) out.push_back(ai->notices[size_t(i)].code);
    return out;
  }
};

TEST_F(Training, PaysReservesTrainsAndPlaces) {
  const float food_before = food(1);
  // The third argument is the request tag handed on to a computer player's AI. The last one says
  // who pays: with 1 the action pays when it starts, with 0 the costs were already paid by the
  // queue.
  VORSK_Action_Produce a(cc, WORKER, 7, 1);
  a.first_in_stack(1);
  EXPECT_EQ(a.state, KVO_Action::STATE_WORK);
  EXPECT_LT(food(1), food_before) << "a producer that is not prepaid pays on start";
  // Starting reserves population for the unit in training. The reservation must be back at zero
  // once the unit exists, or the player would lose room with every training.
  EXPECT_GT(gw->player(1).attribute(ATTR_POPULATION_IN_TRAINING), 0);
  int steps = 0;
  while (a.state != KVO_Action::STATE_DONE && steps < 5000) {
    a.update();
    ++steps;
  }
  EXPECT_EQ(a.state, KVO_Action::STATE_DONE);
  EXPECT_FLOAT_EQ(gw->player(1).attribute(ATTR_POPULATION_IN_TRAINING), 0);
  EXPECT_EQ(gw->game->count(GAME_EVENT_TRAINED), 1);
}

TEST_F(Training, CancelRefundsOnlyWhatTheActionPaid) {
  const float before = food(1);
  {
    VORSK_Action_Produce paid(cc, WORKER, -1, 1);
    paid.first_in_stack(1);
    paid.stop();
    EXPECT_FLOAT_EQ(food(1), before) << "one set of costs back";
  }
  {
    VORSK_Action_Produce prepaid(cc, WORKER, -1, 0);
    prepaid.first_in_stack(1);
    prepaid.stop();
    EXPECT_FLOAT_EQ(food(1), before) << "the queue refunds what it paid itself";
  }
  // Both cancellations are reported, whoever paid, and both give back the reserved population.
  EXPECT_EQ(gw->game->count(GAME_EVENT_TRAINING_CANCELLED), 2);
  EXPECT_FLOAT_EQ(gw->player(1).attribute(ATTR_POPULATION_IN_TRAINING), 0);
}

TEST_F(Training, PrototypeTheBuildingDoesNotTrainEndsWithRefund) {
  const float before = food(1);
  VORSK_Action_Produce a(cc, SOLDIER, -1, 1);   // soldiers come from the barracks
  a.first_in_stack(1);
  EXPECT_EQ(a.state, KVO_Action::STATE_DONE);
  EXPECT_FLOAT_EQ(food(1), before);
  EXPECT_FLOAT_EQ(gw->player(1).attribute(ATTR_POPULATION_IN_TRAINING), 0);
  const auto n = notices();
  EXPECT_EQ(std::count(n.begin(), n.end(), NOTICE_FAILED), 1);
}

TEST_F(Training, PrototypeThePlayerLacksEndsDoneWithNotice505) {
  VORSK_Action_Produce a(cc, 999, -1, 0);
  a.first_in_stack(1);
  EXPECT_EQ(a.state, KVO_Action::STATE_DONE);
  // Updating an action that has already ended stays harmless: it reports done again and adds no
  // second notice.
  EXPECT_EQ(a.update(), ACTION_DONE);
  auto after = notices();
  EXPECT_EQ(std::count(after.begin(), after.end(), NOTICE_FAILED), 1);
}

TEST_F(Training, BuildingNotAliveEndsWithRefundOfWhatTheQueuePaid) {
  VORSK_Building_Object* site = building(1, COMMAND_CENTRE, 30, 30, false);
  ASSERT_NE(site, nullptr);
  ASSERT_EQ(site->state, KVO_Static_Object::STATE_BUILDING);
  const float before = food(1);
  // The payment is made by hand here. A prepaid training that cannot start must return this money
  // itself, unlike a prepaid one that is stopped, where the queue does the refund.
  ASSERT_TRUE(gw->player(1).pay_cost(WORKER, 1.0f, true)) << "as the queue pays";
  ASSERT_LT(food(1), before);
  VORSK_Action_Produce a(site, WORKER, -1, 0);
  a.first_in_stack(1);
  EXPECT_EQ(a.state, KVO_Action::STATE_DONE);
  EXPECT_FLOAT_EQ(food(1), before);
  EXPECT_FLOAT_EQ(gw->player(1).attribute(ATTR_POPULATION_IN_TRAINING), 0);
  // The player's count of workers must also be back at zero, not just the money and the
  // population.
  EXPECT_EQ(gw->player(1).object_counts[WORKER], 0);
}

TEST_F(Training, GatherPointOnTheBuildingItselfGarrisonsUntilTenAreHeld) {
  gw->master(1, WORKER)->work_time = 0;
  // With a capacity of 0 in the prototype the building still takes ten trained units, so the limit
  // tested here does not come from this field.
  cc->master->garrison_capacity = 0;
  cc->has_gather_point = 1;
  cc->gather_x = cc->x;
  cc->gather_y = cc->y;
  // The gathering point names the building itself, by position and by id, which asks new units to
  // go inside.
  cc->gather_target_id = cc->id;
  for (int i = 0; i < 11; ++i) {
    VORSK_Action_Produce a(cc, WORKER, -1, 0);
    a.first_in_stack(1);
    ASSERT_EQ(a.update(), ACTION_DONE) << i;
    KVO_Static_Object* made = gw->player(1).objects->listed().back();
    if (i < 10) {
      EXPECT_EQ(made->container, cc) << "unit " << i << " goes in";
    } else {
      EXPECT_EQ(made->container, nullptr) << "the eleventh is sent out to the gathering position";
    }
  }
  EXPECT_EQ(cc->get_contained_count(), 10);
}

TEST_F(Training, TrainingTimeZeroCompletesAtOnce) {
  gw->master(1, WORKER)->work_time = 0;
  VORSK_Action_Produce a(cc, WORKER, -1, 1);
  a.first_in_stack(1);
  int16_t id = 0, percent = 0;
  // Asked before the first update. A training time of zero has to read as 100 percent and not
  // divide by zero.
  a.get_progress(id, percent);
  EXPECT_EQ(percent, 100);
  EXPECT_EQ(a.update(), ACTION_DONE);
  EXPECT_EQ(gw->game->count(GAME_EVENT_TRAINED), 1);
}

TEST_F(Training, Prototype83GivesTheVariantAboutHalfTheTime) {
  gw->master(1, WORKER)->work_time = 0;
  // A fixed seed makes the sequence of variants the same on every run.
  skarn_srand(12345);
  int variants = 0, made = 0;
  for (int i = 0; i < 200; ++i) {
    VORSK_Action_Produce a(cc, WORKER, -1, 0);
    a.first_in_stack(1);
    // Taken after the start, when the unit in training is already counted under 83. If a plain
    // worker comes out the count stays, and if the variant comes out it drops by one.
    const int16_t before = gw->player(1).object_counts[WORKER];
    a.update();
    ASSERT_EQ(a.state, KVO_Action::STATE_DONE);
    KVO_Static_Object* o = gw->player(1).objects->listed().back();
    ++made;
    if (o->master->id == WORKER_F) ++variants;
    EXPECT_EQ(gw->player(1).object_counts[WORKER], before - (o->master->id == WORKER ? 0 : 1))
        << "the count of 83 is the one lowered";
    o->remove_from_world();
  }
  EXPECT_EQ(made, 200);
  // Around 100 variants are expected from 200 units. The standard deviation is about 7, so limits
  // of 30 either way leave more than four deviations.
  EXPECT_GT(variants, 70);
  EXPECT_LT(variants, 130);
}

TEST_F(Training, ComputerPlayersTrainSlowerOnTheEasyLevels) {
  const struct {
    bool computer;
    uint8_t difficulty;
    float factor;
  } rows[] = {{false, 4, 1.0f}, {true, 0, 1.0f}, {true, 2, 1.0f}, {true, 3, 0.75f}, {true, 4, 0.5f}};
  for (const auto& r : rows) {
    gw->player(1).computer_player = r.computer ? 1 : 0;
    gw->game->options.set_byte(game_options_block::DIFFICULTY, r.difficulty);
    VORSK_Action_Produce a(cc, WORKER, -1, 0);
    a.first_in_stack(1);
    for (int i = 0; i < 10; ++i) a.update();
    // Ten steps of 0.1 seconds make one second of work. A computer player on level 3 gets 0.75 of
    // it and on level 4 only 0.5, while a human on level 4 keeps the full rate.
    const float expected = 10 * gw->world->step_seconds * master_work_rate(cc) * r.factor;
    EXPECT_NEAR(a.progress, expected, 1e-4f) << r.computer << " " << int(r.difficulty);
    // Stopped before the next row, so its reservation does not carry over.
    a.stop();
  }
  gw->player(1).computer_player = 0;
}

TEST_F(Training, WaitsForRoomAndReportsFullWhileWaiting) {
  // Only a building with no tile of its rings on the map finds no spot: this one is taken
  // off the map by its coordinates while it trains.
  gw->master(1, WORKER)->work_time = 0;
  const float x = cc->x, y = cc->y;
  cc->x = cc->y = -40.0f;
  VORSK_Action_Produce a(cc, WORKER, -1, 0);
  a.first_in_stack(1);
  EXPECT_EQ(a.update(), ACTION_RUNNING);
  EXPECT_EQ(a.state, KVO_Action::STATE_DELAY);
  EXPECT_EQ(gw->game->count(GAME_EVENT_NO_ROOM), 1);
  int16_t id = 0, percent = 0;
  a.get_progress(id, percent);
  EXPECT_EQ(percent, 100) << "a unit waiting for room reads as trained";
  // Retried every 5 seconds, with the event on every failed try.
  for (int i = 0; i < 45; ++i) a.update();
  EXPECT_EQ(gw->game->count(GAME_EVENT_NO_ROOM), 1);
  for (int i = 0; i < 10; ++i) a.update();
  EXPECT_EQ(gw->game->count(GAME_EVENT_NO_ROOM), 2);
  cc->x = x;
  cc->y = y;
  // Sixty updates are 6 seconds, longer than one retry interval, so a try with the building back
  // on the map is certain to fall within them.
  for (int i = 0; i < 60 && a.state != KVO_Action::STATE_DONE; ++i) a.update();
  EXPECT_EQ(a.state, KVO_Action::STATE_DONE);
  EXPECT_EQ(gw->game->count(GAME_EVENT_TRAINED), 1);
}

// ---- research -----------------------------------------------------------------------------------

struct Researching : Training {
  pnl_txt panel;
  void SetUp() override {
    Training::SetUp();
    panel.set_rect(0, 0, 200, 20);
    // The global host now points to the fixture's own panel, where the research draws its bar.
    era_panel_host() = {&panel, nullptr, nullptr};
  }
  void TearDown() override {
    // The host lets go of the panel before the world is destroyed, so nothing done during the
    // teardown can draw on it and no pointer outlives the fixture.
    era_panel_host() = {};
    Training::TearDown();
  }
};

TEST_F(Researching, EraBarIsFullOnlyOnTheCompletingStep) {
  VORSK_Action_Research a(cc, IRON_AGE, 3);
  a.first_in_stack(1);
  ASSERT_EQ(a.state, KVO_Action::STATE_WORK);
  std::vector<int> filled;
  // Stays at -1 unless the bar reaches its full length on a step that still reports running.
  int full_at = -1, step = 0;
  uint8_t r = ACTION_RUNNING;
  while (r == ACTION_RUNNING && step < 100000) {
    r = a.update();
    if (r == ACTION_RUNNING) {
      ASSERT_EQ(panel.background_mode, 4);
      EXPECT_EQ(panel.progress_length, VORSK_Action_Research::ERA_BAR_LENGTH);
      filled.push_back(panel.progress_filled);
      if (panel.progress_filled >= VORSK_Action_Research::ERA_BAR_LENGTH) full_at = step;
    }
    ++step;
  }
  EXPECT_EQ(r, ACTION_DONE);
  EXPECT_EQ(full_at, -1) << "the bar was full before the research was";
  // The bar may stand still from one step to the next but must not shrink.
  EXPECT_TRUE(std::is_sorted(filled.begin(), filled.end()));
  EXPECT_EQ(panel.background_mode, 0) << "cleared after completion";
  EXPECT_EQ(panel.progress_length, 0);
  EXPECT_EQ(gw->player(1).research_state->get_state(IRON_AGE), RESEARCH_DONE);
  EXPECT_EQ(gw->game->count(GAME_EVENT_RESEARCH_DONE), 1);
}

TEST_F(Researching, CancelAndDestructionRefund) {
  const float before = food(1);
  {
    VORSK_Action_Research a(cc, IRON_AGE, 0);
    a.first_in_stack(1);
    EXPECT_LT(food(1), before);
    a.stop();
    EXPECT_FLOAT_EQ(food(1), before);
  }
  {
    auto* a = new VORSK_Action_Research(cc, IRON_AGE, 0);
    a->first_in_stack(1);
    EXPECT_LT(food(1), before);
    // Deleted without a stop, in a running world: the destructor itself has to cancel the research
    // and return the costs.
    delete a;
    EXPECT_FLOAT_EQ(food(1), before) << "removing the research list refunds";
  }
  EXPECT_EQ(gw->game->count(GAME_EVENT_RESEARCH_CANCELLED), 2);
}

TEST_F(Researching, NegativeIdEndsDoneWithNotice505) {
  VORSK_Action_Research a(cc, -1, 0);
  a.first_in_stack(1);
  EXPECT_EQ(a.state, KVO_Action::STATE_DONE);
  EXPECT_EQ(a.update(), ACTION_DONE);
  auto n = notices();
  EXPECT_EQ(std::count(n.begin(), n.end(), NOTICE_FAILED), 1);
  EXPECT_EQ(gw->game->count(GAME_EVENT_RESEARCH_CANCELLED), 0) << "nothing was started";
}

TEST_F(Researching, ComputerPlayersResearchAtHalfSpeedOnTheEasiestLevelButInstantIgnoresIt) {
  gw->player(1).computer_player = 1;
  gw->game->options.set_byte(game_options_block::DIFFICULTY, 4);
  VORSK_Action_Research a(cc, IRON_AGE, 0);
  a.first_in_stack(1);
  a.update();
  // One step on level 4 gives half the usual work. The instant switch set next finishes the
  // research in a single update despite that factor.
  EXPECT_NEAR(gw->player(1).research_state->entry(IRON_AGE).progress,
              gw->world->step_seconds * master_work_rate(cc) * 0.5f, 1e-5f);
  kvo_object_host().instant_work = 1;
  EXPECT_EQ(a.update(), ACTION_DONE) << "an instant step finishes it";
  kvo_object_host().instant_work = 0;
  gw->player(1).computer_player = 0;
}

// ---- records ------------------------------------------------------------------------------------

// A computer player's AI hears of the unit it trained and the research it finished; a human
// player is not made a computer player by it.
TEST_F(Researching, TheComputerPlayersAIHearsOfTrainingAndResearch) {
  VORSK_Player& p = gw->player(1);
  // The human case has to come first, because get_ai() below creates the AI and turns the player
  // into a computer player. Until then training must leave p.ai null.
  VORSK_Action_Produce human(cc, WORKER, 7, 1);
  ASSERT_NE(train(human), nullptr);
  EXPECT_EQ(p.ai, nullptr);
  EXPECT_FALSE(p.is_computer_player());

  VORSK_Main_Decision_AI* ai = p.get_ai();
  ASSERT_TRUE(ai && p.is_computer_player());
  VORSK_Action_Produce produce(cc, WORKER, 8, 1);
  KVO_Static_Object* made = train(produce);
  ASSERT_NE(made, nullptr);
  VORSK_Action_Research research(cc, IRON_AGE, 3);
  research.first_in_stack(1);
  for (int i = 0; i < 100000 && research.update() == ACTION_RUNNING; ++i) {
  }
  ASSERT_EQ(p.research_state->get_state(IRON_AGE), RESEARCH_DONE);
  using Told = VORSK_Main_Decision_AI;
  // Exactly two records, the training and then the research. A third would mean that the human
  // player's earlier training had been passed on.
  ASSERT_EQ(ai->told.size(), 2u);
  EXPECT_EQ(ai->told[0].kind, Told::TRAINED);
  EXPECT_EQ(ai->told[0].values[0], WORKER);
  EXPECT_EQ(ai->told[0].values[1], cc->id);
  EXPECT_EQ(ai->told[0].values[2], 8) << "the request tag";
  EXPECT_EQ(ai->told[0].values[3], made->id);
  EXPECT_EQ(ai->told[1].kind, Told::RESEARCH_DONE);
  EXPECT_EQ(ai->told[1].values[0], IRON_AGE);
  EXPECT_EQ(ai->told[1].values[1], cc->id);
  EXPECT_EQ(ai->told[1].values[2], 3);
  p.computer_player = 0;
}

TEST_F(Training, RecordsRoundTripByteIdentically) {
  VORSK_Action_Produce p(cc, WORKER, 42, 0);
  p.first_in_stack(1);
  // Two updates give the record some progress, so the round trip covers more than the starting
  // values.
  p.update();
  p.update();
  auto bytes = saved(p);
  EXPECT_EQ(reloaded(cc, bytes), bytes);

  VORSK_Action_Research r(cc, IRON_AGE, 9);
  r.first_in_stack(1);
  r.update();
  bytes = saved(r);
  EXPECT_EQ(reloaded(cc, bytes), bytes);
  r.stop();
  p.stop();

  VORSK_Building_Object* site = building(1, HOUSE, 30, 30, false);
  VORSK_Combat_Object* w = unit(1, WORKER, 28, 30);
  auto* b = new VORSK_Action_Build(w, task_of(w, VORSK_ACTION_BUILD), site);
  w->get_actions()->push_action(b);
  // Three seconds of world steps let the builder get under way, so the record also holds what it
  // has built up by then.
  for (int i = 0; i < 30; ++i) gw->step();
  bytes = saved(*b);
  EXPECT_EQ(reloaded(w, bytes), bytes);
}

}  // namespace
