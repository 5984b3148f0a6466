// The work actions on a real world: the gather arithmetic and the worker's trips to its drop
// site, entering and unloading with the carrying rules, the drop site's search, the
// explore, wander and order-target actions, and their records.
#include <gtest/gtest.h>

#include <cmath>

#include "fight_save.h"
#include "fight_world.h"
#include "units/actions/kvo_action_enter.h"
#include "units/actions/kvo_action_explore.h"
#include "units/actions/kvo_action_gather.h"
#include "units/actions/kvo_action_list.h"
#include "units/movement/kvo_unloading.h"

using namespace fight_test;

namespace {

enum Work_Id : int16_t { GATHERER = 26, TREE = 27, CENTRE = 28, HALL = 29 };
constexpr int16_t CARBON = 1;

// A worker that gathers Carbon from trees (class 15) and takes it to a centre (prototype 28).
struct Work_World {
  Fight_World fw;
  KVO_Task_List tasks;
  KVO_Task* gather = nullptr;
  KVO_Task* enter = nullptr;

  explicit Work_World(int32_t side = 24) : fw(side) {
    gather = tasks.create_task(1, 1);
    gather->action_type = 5;
    gather->target_class = 15;
    gather->resource_type = CARBON;
    gather->work_value_1 = 1.0f;
    gather->moving_sprite = fw.sprite(WALKING);
    gather->working_sprite = fw.sprite(ATTACKING);
    enter = tasks.create_task(1, 2);
    enter->action_type = 3;
    enter->work_range = 1.0f;
    enter->moving_sprite = fw.sprite(WALKING);
    for (auto& pp : fw.world.players) {
      KVO_Player& p = *pp;
      // Copies one prototype into another slot with a new id and class, leaving the source as it
      // was. The plain pointer is taken before the move, which empties m, and lets the caller
      // adjust the copy that the player now owns. The cast is unchecked, so the source must really
      // be a combat prototype.
      auto copy = [&](int16_t from, int16_t id, int16_t unit_class) {
        auto m = std::make_unique<KVO_Master_Combat_Object>(*static_cast<KVO_Master_Combat_Object*>(p.masters[size_t(from)].get()));
        m->id = m->base_id = id;
        m->unit_class = unit_class;
        KVO_Master_Combat_Object* raw = m.get();
        p.masters[size_t(id)] = std::move(m);
        return raw;
      };
      KVO_Master_Combat_Object* w = copy(MELEE, GATHERER, 58);
      // A work step gathers a tenth of the rate, so at a rate of 1.0 a full load of 10 takes about
      // a hundred steps.
      w->carry_capacity = 10;
      w->work_rate = 1.0f;
      w->drop_site_1 = CENTRE;
      w->task_list = &tasks;
      copy(TARGET, TREE, 15)->hit_points = 20;
      KVO_Master_Combat_Object* c = copy(TARGET, CENTRE, 9);
      c->x_radius = c->y_radius = 0.5f;
      KVO_Master_Combat_Object* h = copy(TARGET, HALL, 6);
      h->garrison_capacity = 5;
      h->x_radius = h->y_radius = 1.0f;
      h->hit_points = 100;
    }
  }
  KVO_Combat_Object* make(int32_t player, int16_t id, float x, float y) { return fw.make(player, id, x, y); }
  // The returned pointer is for looking at the action: from set_action on the worker's stack holds
  // it, and a test must not delete it. The tree may be null, as when a worker starts out already
  // loaded.
  KVO_Action_Gather* start_gather(KVO_Combat_Object* worker, KVO_Static_Object* tree) {
    auto* a = new KVO_Action_Gather(worker, gather, tree);
    worker->set_action(a);
    return a;
  }
};

}  // namespace

// In the first row 9 of 10 carried leaves room for 1. A step of 1 doubled by the multiplier would
// gain 2, so the gain is cut to 1 and the target gives 1 / 2 = 0.5. In the last row a step of 4 is
// cut to the 2 that fit.
TEST(Gather, TheExchangeFillsToCapacityThroughTheMultiplier) {
  struct Case {
    float g, l, capacity, carried, taken, gained;
  } cases[] = {
      {1.0f, 2.0f, 10.0f, 9.0f, 0.5f, 1.0f},   // full: the target gives only what fits
      {1.0f, 1.0f, 10.0f, 3.0f, 1.0f, 1.0f},
      {1.0f, 2.0f, 10.0f, 0.0f, 1.0f, 2.0f},
      {4.0f, 1.0f, 10.0f, 8.0f, 2.0f, 2.0f},
  };
  for (const Case& c : cases) {
    const auto e = KVO_Action_Gather::exchange(c.g, c.l, c.capacity, c.carried);
    EXPECT_FLOAT_EQ(e.taken, c.taken) << c.g << " " << c.l << " " << c.carried;
    EXPECT_FLOAT_EQ(e.gained, c.gained) << c.g << " " << c.l << " " << c.carried;
    EXPECT_LE(c.carried + e.gained, c.capacity + 1e-6f);
  }
}

TEST(Gather, WorkStepsEmptyASmallTargetTopUpAndDropALoadOfAnotherKind) {
  Work_World ww;
  KVO_Combat_Object* worker = ww.make(1, GATHERER, 5.5f, 5.5f);
  KVO_Combat_Object* tree = ww.make(0, TREE, 6.2f, 5.5f);
  ww.make(1, CENTRE, 2.5f, 5.5f);
  worker->set_resource(CARBON, 2.0f);
  tree->resource_amount = 0.05f;
  auto* wm = static_cast<KVO_Master_Combat_Object*>(worker->master);
  wm->work_rate = 0.2f;   // 0.02 a step: 0.03 would be left
  KVO_Action_Gather* a = ww.start_gather(worker, tree);
  a->set_state(KVO_Action::STATE_WORK2);
  a->update();
  EXPECT_FLOAT_EQ(tree->resource_amount, 0.0f) << "emptied in one step";
  // In numbers: 2.0 carried, 0.02 from the step, 0.03 left in the tree and 0.01 more make 2.06.
  EXPECT_NEAR(worker->resource_amount, 2.06f, 1e-5f) << "the step, what was left, and 0.01 more";
  wm->work_rate = 1.0f;

  // 0.05 below capacity: topped up to exactly the capacity.
  tree->resource_amount = 50;
  // The load starts at 9.85, the step brings it to 9.95 and the last 0.05 is filled up, so it is
  // exactly 10 and the action turns to the return within the same update.
  worker->resource_amount = 9.95f - 0.1f * 1.0f;   // one step of 0.1 brings it to 9.95
  a->set_state(KVO_Action::STATE_WORK2);
  a->update();
  EXPECT_FLOAT_EQ(worker->resource_amount, 10.0f);
  EXPECT_EQ(a->state, KVO_Action::STATE_RETURN);

  // Gathering another resource type drops the load.
  ww.gather->resource_type = 2;
  // The old load is dropped on entering the work state, not during a work step: no update runs
  // between this line and the checks.
  a->set_state(KVO_Action::STATE_WORK2);
  EXPECT_EQ(worker->resource_type, 2);
  EXPECT_FLOAT_EQ(worker->resource_amount, 0.0f);
}

TEST(Gather, ArrivingFarFromTheDropSiteDelaysTheDropThreeSeconds) {
  Work_World ww;
  KVO_Combat_Object* worker = ww.make(1, GATHERER, 5.5f, 5.5f);
  // 0.2 is the worker's half-width and 0.5 the centre's, so the centres are 1.9 apart for a gap of
  // 1.2.
  KVO_Combat_Object* centre = ww.make(1, CENTRE, 5.5f + 0.2f + 1.2f + 0.5f, 5.5f);   // 1.2 between the footprints
  worker->set_resource(CARBON, 10.0f);
  KVO_Action_Gather* a = ww.start_gather(worker, nullptr);
  a->set_target2(centre);
  a->timer = 0;   // as a load from work comes
  a->set_state(KVO_Action::STATE_RETURN);
  // With the walk in sub_stack gone, update takes the worker as arrived, though still 1.2 away.
  // The timer was zeroed before, so the -3 checked below comes from this arrival.
  if (a->sub_stack) a->sub_stack->clear();   // as if the walk had just ended here
  ASSERT_NEAR(worker->distance_to_object(centre), 1.2f, 1e-4f);
  a->update();
  EXPECT_FLOAT_EQ(a->timer, -3.0f);
  EXPECT_FLOAT_EQ(ww.fw.world.players[1]->attribute(CARBON), 0.0f) << "nothing delivered yet";
}

TEST(Gather, AWorkerMakesTenTripsAndThePlayerGetsTheGatheredCarbon) {
  Work_World ww;
  skarn_srand(3);
  KVO_Combat_Object* worker = ww.make(1, GATHERER, 8.5f, 8.5f);
  KVO_Combat_Object* tree = ww.make(0, TREE, 11.5f, 8.5f);
  ww.make(1, CENTRE, 5.5f, 8.5f);
  tree->resource_amount = 1000;
  ww.start_gather(worker, tree);
  KVO_Player& p = *ww.fw.world.players[1];
  std::vector<double> straight;
  Saved_Fight saved;
  constexpr int SAVE_AT = 500;
  int steps = 0;
  for (; steps < 6000 && p.attribute(CARBON) < 100.0f; ++steps) {
    // The save is taken before step 500 runs, while straight[i] holds the sum after step i. The
    // replay therefore begins with i = 500, and its first step must match straight[500].
    if (steps == SAVE_AT) saved = save_fight(ww.fw);
    ww.fw.step();
    straight.push_back(ww.fw.checksum() + p.attribute(CARBON) + worker->resource_amount);
  }
  EXPECT_FLOAT_EQ(p.attribute(CARBON), 100.0f) << "ten loads of 10";
  // What has left the tree is either delivered or still on the worker. The amounts are sums of
  // many small float steps and round differently, hence the margin.
  EXPECT_NEAR(tree->resource_amount, 1000.0f - 100.0f - worker->resource_amount, 0.05f) << "float steps";
  ASSERT_GT(steps, SAVE_AT);

  // The same trips from the midway save.
  Work_World again;
  load_fight(again.fw, saved);
  KVO_Player& q = *again.fw.world.players[1];
  // The worker is looked up by its id, because the pointer from the first run belongs to the other
  // world.
  KVO_Static_Object* w2 = again.fw.world.get_object(worker->id);
  ASSERT_NE(w2, nullptr);
  for (int i = SAVE_AT; i < steps; ++i) {
    again.fw.step();
    ASSERT_DOUBLE_EQ(again.fw.checksum() + q.attribute(CARBON) + w2->resource_amount, straight[size_t(i)])
        << "step " << i;
  }
}

// ---- carrying ------------------------------------------------------------------------------------

TEST(Containment, RoomByCapacityAndNoSpotUnloadsNothing) {
  Work_World ww;
  KVO_Combat_Object* hall = ww.make(1, HALL, 10.0f, 10.0f);
  std::vector<KVO_Combat_Object*> inside;
  for (int i = 0; i < 4; ++i) {
    inside.push_back(ww.make(1, MELEE, 5.5f + i, 5.5f));
    ASSERT_TRUE(inside.back()->enter_object(hall, 0));
  }
  KVO_Combat_Object* single = ww.make(1, MELEE, 3.5f, 3.5f);
  KVO_Combat_Object* carrier = ww.make(1, HALL, 15.0f, 15.0f);
  KVO_Combat_Object* rider = ww.make(1, MELEE, 18.5f, 18.5f);
  ASSERT_TRUE(rider->enter_object(carrier, 0));
  EXPECT_TRUE(hall->has_room_for(single)) << "one of 5 with 4 inside";
  EXPECT_FALSE(hall->has_room_for(carrier)) << "a carrier brings its own load";
  // One container at a time.
  ASSERT_TRUE(rider->enter_object(hall, 1));
  // Entering the hall also takes the rider out of the carrier, so one call changes both counts and
  // the rider is not counted twice.
  EXPECT_EQ(carrier->get_contained_count(), 0);
  EXPECT_EQ(hall->get_contained_count(), 5);

  // Placement refused everywhere: everything stays inside.
  auto* m = static_cast<KVO_Master_Combat_Object*>(ww.fw.world.players[1]->masters[MELEE].get());
  // The five units inside share this prototype, so one change makes them all too big: a half-width
  // of 50 fits nowhere on a map 24 tiles wide. The old radius must be back before the second
  // unloading.
  const float radius = m->x_radius;
  m->x_radius = m->y_radius = 50.0f;   // fits nowhere on the map
  EXPECT_EQ(unload_contents(hall, -1), 0);
  EXPECT_EQ(hall->get_contained_count(), 5);
  m->x_radius = m->y_radius = radius;

  // Room round the hall: all five come out beside it, each its own spot.
  EXPECT_EQ(unload_contents(hall, -1), 5);
  EXPECT_EQ(hall->get_contained_count(), 0);
  for (KVO_Combat_Object* o : inside) {
    EXPECT_EQ(o->container, nullptr);
    EXPECT_LT(std::fabs(o->x - 10.0f), 4.5f);
    // The unit AI's home becomes the spot where the unit came out, not the one where it stood
    // before entering.
    EXPECT_EQ(o->get_unit_ai()->home_x, o->x);
  }
}

TEST(Containment, ADropSiteTakesAReachableFreeFieldBeforeAHeldPileNearer) {
  std::unique_ptr<KVO_Master_Combat_Object> field_master, pile_master;   // outlive the world
  Work_World ww;
  KVO_Combat_Object* site = ww.make(1, CENTRE, 10.5f, 10.5f);
  site->master->id = 68;   // a private prototype would do as well: the search reads the id only
  KVO_Combat_Object* worker = ww.make(1, GATHERER, 9.5f, 9.5f);
  KVO_Combat_Object* field = ww.make(0, TREE, 16.5f, 10.5f);   // 5 from the site's footprint
  KVO_Combat_Object* pile = ww.make(0, HALL, 10.5f, 14.5f);    // 3 from it
  // Field and pile get prototypes of their own, because a new class set on the player's prototype
  // would apply to every unit made from it. The copies are declared before the world so that they
  // are destroyed after the units pointing at them.
  field_master = std::make_unique<KVO_Master_Combat_Object>(*static_cast<KVO_Master_Combat_Object*>(field->master));
  field_master->unit_class = 7;
  field->master = field_master.get();
  pile_master = std::make_unique<KVO_Master_Combat_Object>(*static_cast<KVO_Master_Combat_Object*>(pile->master));
  pile_master->unit_class = 25;
  pile_master->x_radius = pile_master->y_radius = 0.2f;
  pile->master = pile_master.get();
  pile->hold_count = 2;
  // Both candidates lie within the radius of 8. The pile is nearer, 3 against 5, but its hold
  // count of 2 puts it behind the free field; once the count is 0 the distance decides.
  EXPECT_EQ(find_nearest_of_classes(site, worker, 8), field);
  pile->hold_count = 0;
  EXPECT_EQ(find_nearest_of_classes(site, worker, 8), pile) << "unheld, the nearer one wins";
  // The site's prototype id selects what is searched for, so an id the search does not know finds
  // nothing even with both candidates in reach.
  site->master->id = 12345;
  EXPECT_EQ(find_nearest_of_classes(site, worker, 8), nullptr);
  site->master->id = CENTRE;
}

TEST(Enter, AWorkerHandsOverItsLoadAndDamagedBuildingsRefuse) {
  Work_World ww;
  KVO_Combat_Object* hall = ww.make(1, HALL, 10.0f, 10.0f);
  hall->type_code = 80;   // a building
  // With 100 hit points the two cases are 20 and 21: exactly a fifth is still refused, one point
  // more is let in.
  struct Case {
    float hit_fraction;
    bool enters;
  } cases[] = {{0.20f, false}, {0.21f, true}};
  for (const Case& c : cases) {
    KVO_Combat_Object* worker = ww.make(1, GATHERER, 8.5f, 10.0f);
    worker->set_resource(16, 7.6f);
    hall->hit_points = c.hit_fraction * float(hall->master->hit_points);
    const float before = ww.fw.world.players[1]->attribute(0);
    // The action is a local object and is not put on the worker's stack; try_entry is called
    // directly, without a walk. The load is handed over whether or not the entry succeeds, so the
    // refused worker also ends with nothing and its player with 8 more.
    KVO_Action_Enter entering(worker, ww.enter, hall);
    EXPECT_EQ(entering.try_entry(), c.enters) << c.hit_fraction;
    EXPECT_EQ(worker->container == hall, c.enters) << c.hit_fraction;
    EXPECT_FLOAT_EQ(ww.fw.world.players[1]->attribute(0) - before, 8.0f) << "7.6 of type 16 is 8 of type 0";
    EXPECT_FLOAT_EQ(worker->resource_amount, 0.0f);
  }
}

TEST(Enter, UnitsWalkInAndAreUnloadedRoundTheBuilding) {
  Work_World ww;
  KVO_Combat_Object* hall = ww.make(1, HALL, 12.0f, 12.0f);
  std::vector<KVO_Combat_Object*> units;
  for (int i = 0; i < 3; ++i) {
    units.push_back(ww.make(1, MELEE, 5.5f, 6.5f + 2 * i));
    units.back()->set_action(new KVO_Action_Enter(units.back(), ww.enter, hall));
  }
  for (int i = 0; i < 400 && hall->get_contained_count() < 3; ++i) ww.fw.step();
  ASSERT_EQ(hall->get_contained_count(), 3);
  hall->set_action(new KVO_Action_Unload(hall, ww.gather, -1.0f, -1.0f, -1.0f));
  auto* unload = static_cast<KVO_Action_Unload*>(hall->get_actions()->get_current_action());
  ASSERT_EQ(unload->work(hall, hall->x, hall->y, hall->z), 1);
  EXPECT_EQ(unload->state, KVO_Action::STATE_WORK) << "at the carrier itself: at once";
  ww.fw.step();
  EXPECT_EQ(hall->get_contained_count(), 0);
  for (KVO_Combat_Object* u : units) {
    EXPECT_EQ(u->container, nullptr);
    EXPECT_LT(u->distance_to_object(hall), 2.0f);
  }
}

// ---- explore, wander, order target ---------------------------------------------------------------

TEST(Explore, WithoutAPointItAsksItsUnitAIAndAWanderStaysOnTheMap) {
  Work_World ww;
  KVO_Combat_Object* scout = ww.make(1, MELEE, 5.5f, 5.5f);
  ActionExplore explore(scout, nullptr, -1.0f, -1.0f, -1.0f);
  explore.first_in_stack(1);
  EXPECT_EQ(explore.state, KVO_Action::STATE_SEARCH);
  UnitAIModule* ai = scout->get_unit_ai();
  ASSERT_EQ(ai->notice_count, 1);
  EXPECT_EQ(ai->notices[0].code, 514);
  EXPECT_EQ(ai->notices[0].activity, ACTIVITY_EXPLORE);
  // Here x alone is negative, so one negative coordinate is enough for the point to count as
  // missing.
  explore.work(nullptr, -1.0f, 4.0f, 0);
  EXPECT_EQ(ai->notice_count, 2) << "a negative point asks again";
  explore.work(nullptr, 9.0f, 4.0f, 0);
  EXPECT_EQ(explore.state, KVO_Action::STATE_MOVE);

  Work_World big(100);
  KVO_Combat_Object* animal = big.make(0, MELEE, 50.5f, 50.5f);
  KVO_Action_Wander wander(animal, nullptr, 0, 0, 0);
  // Each seed gives one fresh draw: entering the search state and updating once picks a point and
  // a wait. On a map of side 100 the point must keep a tile from the edges, so 1 to 99, and the
  // timer must lie between 5 and 15.
  for (uint32_t seed = 1; seed < 400; ++seed) {
    skarn_srand(seed);
    wander.set_state(KVO_Action::STATE_SEARCH);
    wander.update();
    EXPECT_GE(wander.target_x, 1.0f);
    EXPECT_LE(wander.target_x, 99.0f);
    EXPECT_GE(wander.target_y, 1.0f);
    EXPECT_LE(wander.target_y, 99.0f);
    EXPECT_GE(wander.timer, 5.0f);
    EXPECT_LE(wander.timer, 15.0f);
  }
}

TEST(Explore, AnOrderTargetActionGivesAGuardOrderOnlyWhenFresh) {
  Work_World ww;
  KVO_Combat_Object* unit = ww.make(1, MELEE, 5.5f, 5.5f);
  KVO_Combat_Object* friend_ = ww.make(1, MELEE, 7.5f, 5.5f);
  for (int fresh : {0, 1}) {
    KVO_Action_Order_Target a(unit, friend_);
    // The queue is emptied each round so that the count afterwards comes from this action alone
    // and can be compared with fresh itself, 0 or 1.
    unit->get_unit_ai()->order_count = 0;
    a.first_in_stack(fresh);
    EXPECT_EQ(a.state, KVO_Action::STATE_DONE);
    ASSERT_EQ(unit->get_unit_ai()->order_count, fresh);
    if (fresh) {
      const Unit_Order_Record& r = unit->get_unit_ai()->orders[0];
      EXPECT_EQ(r.order, ORDER_GUARD);
      EXPECT_EQ(r.target_id, friend_->id);
      EXPECT_FLOAT_EQ(r.range, 2.0f);
      EXPECT_EQ(r.priority, 100);
    }
  }
}

TEST(Work_Records, EachNewActionRoundTripsByteForByte) {
  Work_World ww;
  KVO_Combat_Object* worker = ww.make(1, GATHERER, 5.5f, 5.5f);
  KVO_Combat_Object* tree = ww.make(0, TREE, 8.5f, 5.5f);
  KVO_Action_List list(worker);
  auto* g = new KVO_Action_Gather(worker, ww.gather, tree);
  g->move_interval = 1.25f;
  g->spot_x = 7;
  list.append_action(g);
  list.append_action(new KVO_Action_Generate_Resource(worker, ww.gather));
  list.append_action(new KVO_Action_Enter(worker, ww.gather, tree));
  list.append_action(new KVO_Action_Unload(worker, ww.gather, 3.0f, 4.0f, 0));
  list.append_action(new ActionExplore(worker, ww.gather, 9.0f, 9.0f, 0));
  list.append_action(new KVO_Action_Wander(worker, ww.gather, 1.0f, 2.0f, 0));
  list.append_action(new KVO_Action_Order_Target(worker, tree));
  KVO_Memory_Writer out;
  list.save(out);
  KVO_Action_List loaded(worker);
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
  ASSERT_TRUE(loaded.load(in));
  loaded.resolve_pointers();
  KVO_Memory_Writer again;
  loaded.save(again);
  // Comparing the bytes covers every field that save writes without naming them, including the
  // interval and spot set on the gather action above.
  EXPECT_EQ(again.bytes, out.bytes);
  EXPECT_EQ(loaded.count(), 7);
  // A cut record fails the load.
  for (size_t cut : {size_t(10), out.bytes.size() / 2, out.bytes.size() - 3}) {
    // Each cut gets a new list, so what a failed load left behind cannot influence the next. The
    // cuts fall near the start, in the middle and three bytes before the end.
    KVO_Action_List short_list(worker);
    KVO_Memory_Reader short_in(out.bytes.data(), cut);
    EXPECT_FALSE(short_list.load(short_in)) << cut;
  }
}
