// The stores of the default world in a random-map game: a worker ordered at a resource takes
// the gathering prototype of its group for that resource, and carries its loads to the store
// of the resource standing by the site rather than to its far command centre.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "units/tests/default_game_test.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"

namespace {

constexpr int16_t COMMAND_CENTRE = 109;
constexpr int16_t TREE = 349, ORE_MINE = 102, NOVA_CRYSTAL = 103, BERRY_BUSH = 59;
constexpr int16_t LUMBER_YARD = 562, ORE_STORE = 584, NOVA_STORE = 323, GRANARY = 68;

class Stores_Game : public game_test::Default_Game_Test {
 protected:
  void SetUp() override { start(); }
  KVO_Static_Object* first_worker(int n) {
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->unit_class == 58 && o->state == KVO_Static_Object::STATE_ALIVE) return o;
    return nullptr;
  }
  // The middle of a 9 x 9 patch of empty grass at least 9 tiles from the point; -1s when none.
  std::pair<int32_t, int32_t> empty_grass_away_from(float px, float py) {
    KVO_Map& m = map();
    for (int32_t y = 5; y + 5 < m.height; ++y)
      for (int32_t x = 5; x + 5 < m.width; ++x)
        if (std::hypot(float(x) - px, float(y) - py) >= 9.0f && empty_grass_patch(x, y)) return {x, y};
    return {-1, -1};
  }
};

// Each resource in turn, with the same worker: it becomes its group's gatherer of that
// resource and the load reaches the player's stock while the worker stands at the store,
// not at the command centre.
TEST_F(Stores_Game, AWorkerCarriesEachResourceToItsStoreBesideTheSite) {
  KVO_Static_Object* worker = first_worker(1);
  ASSERT_NE(worker, nullptr);
  auto* am = dynamic_cast<const KVO_Master_Action_Object*>(worker->master);
  ASSERT_NE(am, nullptr);
  const int group = am->task_swap_group;
  ASSERT_TRUE(group == 1 || group == 2) << "the worker belongs to a task group";
  KVO_Static_Object* centre = nullptr;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && o->master->id == COMMAND_CENTRE) centre = o;
  ASSERT_NE(centre, nullptr);

  struct Case {
    const char* what;
    int16_t source, store, kind, gatherer_1, gatherer_2;
  } cases[] = {
      {"carbon", TREE, LUMBER_YARD, 1, 123, 218},
      {"ore", ORE_MINE, ORE_STORE, 2, 124, 220},
      {"nova", NOVA_CRYSTAL, NOVA_STORE, 3, 579, 581},
      {"food", BERRY_BUSH, GRANARY, 0, 592, 590},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [x, y] = empty_grass_away_from(centre->x, centre->y);
    ASSERT_GE(x, 0) << "room for a site and its store";
    KVO_Static_Object* source = player(0).make_object(c.source, float(x) - 2.5f, float(y) + 0.5f, 0, 0);
    auto* store = dynamic_cast<VORSK_Building_Object*>(player(1).make_object(c.store, float(x) + 2.0f, float(y) + 0.5f, 0, 0));
    ASSERT_TRUE(source && store);
    store->add_construction_progress(1e6f);
    ASSERT_EQ(store->state, KVO_Static_Object::STATE_ALIVE) << "the store stands";
    worker->set_position(float(x) - 0.5f, float(y) + 2.5f, 0);
    g->steps(2);

    const float before = player(1).attribute(c.kind);
    KVO_Static_Object* sent[] = {worker};
    ASSERT_TRUE(cmd().send_order(sent, 1, source, source->x, source->y));
    g->steps(2);
    EXPECT_EQ(worker->master->id, group == 1 ? c.gatherer_1 : c.gatherer_2) << "the group's gatherer of the resource";
    ASSERT_TRUE(until([&] { return player(1).attribute(c.kind) > before; }, 3000)) << "a load came in";
    const float at_store = std::hypot(worker->x - store->x, worker->y - store->y);
    const float at_centre = std::hypot(worker->x - centre->x, worker->y - centre->y);
    EXPECT_LT(at_store, 3.0f) << "dropped at the store";
    EXPECT_GT(at_centre, 6.0f) << "not at the command centre";
    EXPECT_FLOAT_EQ(player(1).attribute(c.kind) - before, float(worker->master->carry_capacity)) << "a whole load";
  }
}

// A game saved when a worker's one prototype did every kind of work (its file made then, by
// the program's own save) still loads: its workers stand idle, as their saved work names
// tasks of their former list, and one sent at ore then works as the ore gatherer.
TEST_F(Stores_Game, AGameSavedBeforeWorkersGatheredByResourceLoadsAndItsWorkersWorkOn) {
  std::filesystem::copy_file(SKARN_SOURCE_DIR "/units/tests/golden/older_workers.gax", dir.path() / "older.gax");
  ASSERT_TRUE(g->world.load_game("older.gax", 0)) << "the older game loads";
  std::vector<KVO_Static_Object*> workers;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && o->master->unit_class == 58 && o->state == KVO_Static_Object::STATE_ALIVE) workers.push_back(o);
  ASSERT_GE(workers.size(), 4u);
  for (KVO_Static_Object* w : workers) EXPECT_EQ(top(w), nullptr) << "worker " << w->id << " stands idle";
  KVO_Static_Object* worker = workers[0];
  KVO_Static_Object* mine = nullptr;
  for (KVO_Object_List* list : {player(0).objects.get(), player(0).sleeping_objects.get()})
    for (KVO_Static_Object* o : list->listed())
      if (o->master && o->master->id == ORE_MINE &&
          (!mine || std::hypot(o->x - worker->x, o->y - worker->y) < std::hypot(mine->x - worker->x, mine->y - worker->y)))
        mine = o;
  ASSERT_NE(mine, nullptr);
  const float before = player(1).attribute(2);
  KVO_Static_Object* sent[] = {worker};
  ASSERT_TRUE(cmd().send_order(sent, 1, mine, mine->x, mine->y));
  g->steps(2);
  EXPECT_TRUE(worker->master->id == 124 || worker->master->id == 220) << worker->master->id;
  EXPECT_TRUE(until([&] { return player(1).attribute(2) > before; }, 3000)) << "ore came in";
}

}  // namespace
