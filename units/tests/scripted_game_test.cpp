// A scripted headless game on the default world: a worker raises a house from its foundation
// and the population room rises; the command centre trains workers who leave at their exit
// spot for the gather point; the first age research completes there and its effect applies;
// a barracks trains a soldier. Saved midway and loaded into a fresh world, the game goes on
// to the same per-step sums.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "game_world.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "testing/temp_dir.h"
#include "units/actions/vorsk_action.h"
#include "units/actions/kvo_action_list.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_research.h"

using namespace game_test;

namespace {

constexpr int16_t IRON_AGE = 1, ARCHER = 4;
constexpr int16_t ATTR_POPULATION_ROOM = 4, ATTR_ERA = 6;
constexpr float GATHER_X = 27.5f, GATHER_Y = 14.5f;

struct Sums {
  double objects = 0, positions = 0, attributes = 0, research = 0;
  uint32_t generator = 0;
};
// Which part of the state differs, or nothing.
std::string difference(const Sums& a, const Sums& b) {
  std::string d;
  if (a.objects != b.objects) d += " objects";
  if (a.positions != b.positions) d += " positions";
  if (a.attributes != b.attributes) d += " players' attributes";
  if (a.research != b.research) d += " research";
  if (a.generator != b.generator) d += " the generator";
  return d;
}

// Where the game stands at a step, for the test's checks.
struct Milestones {
  int house_done = -1, research_done = -1, soldier_made = -1, workers_out = -1;
  float room_before = 0, room_after = 0;
};

class Scripted_Game {
 public:
  Scripted_Game() : gw(1) {}

  bool set_up() {
    if (!gw.loaded) return false;
    VORSK_Player& p = gw.player(1);
    for (int16_t r = 0; r < 4; ++r) p.set_attribute(r, 2000.0f);
    centre = finished(COMMAND_CENTRE, 20, 20);
    barracks = finished(BARRACKS, 32, 30);
    house = dynamic_cast<VORSK_Building_Object*>(gw.make(1, HOUSE, 12, 27));
    builder = dynamic_cast<VORSK_Combat_Object*>(gw.make(1, WORKER, 15.5f, 23.5f));
    if (!centre || !barracks || !house || !builder) return false;
    room_before = p.attribute(ATTR_POPULATION_ROOM);
    // The build order as its command's executor gives it: through the worker's task.
    if (!builder->command_build(house->id, 1) || !builder->get_actions()->has_action_of_type(VORSK_ACTION_BUILD))
      return false;
    centre->has_gather_point = 1;
    centre->gather_x = GATHER_X;
    centre->gather_y = GATHER_Y;
    centre->gather_target_id = -1;
    if (!centre->add_to_queue(WORKER, 2)) return false;
    return barracks->add_to_queue(SOLDIER, 1) == 1;
  }

  VORSK_Building_Object* finished(int16_t id, float x, float y) {
    auto* b = dynamic_cast<VORSK_Building_Object*>(gw.make(1, id, x, y));
    if (b) b->add_construction_progress(1e6f);
    return b;
  }

  // One step of the game as the world's update runs it: one number drawn before the
  // objects, given back afterwards; the scripted orders at their steps.
  void step(int n) {
    const int r = skarn_rand();
    gw.step();
    skarn_srand(uint32_t(r));
    VORSK_Player& p = gw.player(1);
    if (house && house->state == KVO_Static_Object::STATE_ALIVE && marks.house_done < 0) marks.house_done = n;
    // The research waits until the centre's queue is done.
    if (!research_ordered && centre->queue_total == 0 && centre->production_stack &&
        !centre->production_stack->has_actions()) {
      research_ordered = centre->start_research(IRON_AGE, &p);
    }
    if (marks.research_done < 0 && p.research_state->get_state(IRON_AGE) == RESEARCH_DONE) marks.research_done = n;
    if (marks.soldier_made < 0 && count_of(SOLDIER) > 0) marks.soldier_made = n;
  }

  int count_of(int16_t id) {
    int n = 0;
    for (KVO_Static_Object* o : gw.player(1).objects->listed())
      if (o && o->master && o->master->id == id && o->state <= KVO_Static_Object::STATE_ALIVE) ++n;
    return n;
  }

  // The state in a few sums: the objects (ids, states, hit points, loads), their positions,
  // the players' attributes, research progress and the generator.
  Sums sum() {
    Sums s;
    for (auto& p : gw.world->players) {
      for (KVO_Static_Object* o : p->objects->listed()) {
        s.objects += double(o->id) * 3 + o->state * 5 + double(o->hit_points) * 7 + double(o->resource_amount) * 11 +
                     (o->master ? o->master->id : 0) * 13;
        s.positions += double(o->x) * 3 + double(o->y) * 7;
      }
      for (size_t a = 0; a < p->attributes.size(); ++a) s.attributes += double(p->attributes[a]) * double(a + 1);
    }
    if (auto* vp = dynamic_cast<VORSK_Player*>(gw.world->players[1].get()))
      for (int16_t r = 0; r < vp->research_state->count(); ++r)
        s.research += double(vp->research_state->entry(r).progress) + vp->research_state->entry(r).state * 1000.0;
    s.generator = skarn_rand_state();
    return s;
  }

  // The saved game: every player's record through the compressed stream, the clock, the
  // generator and the id cursors.
  bool save(const std::string& path) {
    const int h = compressed_stream::open_write(path);
    if (h < 0) return false;
    for (auto& p : gw.world->players) {
      p->write(h);
      p->write_masters(h);
      p->write_victory_conditions(h);
    }
    compressed_stream::close(h);
    random = skarn_rand_state();
    return true;
  }

  bool load(const std::string& path, const Scripted_Game& from) {
    gw.world->world_state = KVO_Game_World::STATE_SETTING_UP;
    gw.world->players.clear();
    gw.world->id_cursor = from.gw.world->id_cursor;
    gw.world->negative_id_cursor = from.gw.world->negative_id_cursor;
    const int h = compressed_stream::open_read(path);
    if (h < 0) return false;
    gw.world->players.resize(from.gw.world->players.size());
    for (size_t n = 0; n < gw.world->players.size(); ++n) {
      KVO_Player* p = gw.world->create_saved_player(h, int16_t(n));
      if (!p) return false;
      gw.world->players[n].reset(p);
      p->resolve_loaded(h);
      p->explore_all = 1;
    }
    compressed_stream::close(h);
    for (auto& p : gw.world->players) p->objects->rebuild_after_load();
    gw.world->time = from.gw.world->time;
    gw.world->step = from.gw.world->step;
    skarn_set_rand_state(from.random);
    gw.world->world_state = KVO_Game_World::STATE_RUNNING;
    centre = dynamic_cast<VORSK_Building_Object*>(gw.world->get_object(from.centre->id));
    barracks = dynamic_cast<VORSK_Building_Object*>(gw.world->get_object(from.barracks->id));
    house = dynamic_cast<VORSK_Building_Object*>(gw.world->get_object(from.house->id));
    research_ordered = from.research_ordered;
    marks = from.marks;
    room_before = from.room_before;
    return centre && barracks && house;
  }

  Game_World gw;
  VORSK_Building_Object* centre = nullptr;
  VORSK_Building_Object* barracks = nullptr;
  VORSK_Building_Object* house = nullptr;
  VORSK_Combat_Object* builder = nullptr;
  bool research_ordered = false;
  float room_before = 0;
  Milestones marks;
  uint32_t random = 0;
};

constexpr int STEPS = 1700;   // nearly three minutes of game time at 0.1 s a step
// Saved while the house, the workers and the soldier are under way, and during the research.
constexpr int SAVED_AT[] = {150, 900};

TEST(Scripted_Game_Test, BuildTrainResearchAndAReloadThatGoesOnAlike) {
  skarn_srand(2027);
  Scripted_Game game;
  ASSERT_TRUE(game.set_up()) << "the default data lacks what the game needs";
  const int workers_at_start = game.count_of(WORKER) + game.count_of(WORKER_F);
  testing_support::Temp_Dir dir;
  const std::string path = dir.str() + "/midway.gax";
  std::vector<Sums> sums;
  std::vector<std::unique_ptr<Scripted_Game>> reloaded;
  std::vector<uint32_t> generator_at;
  for (int n = 0; n < STEPS; ++n) {
    for (int at : SAVED_AT)
      if (n == at) {
        ASSERT_TRUE(game.save(path));
        reloaded.push_back(std::make_unique<Scripted_Game>());
        ASSERT_TRUE(reloaded.back()->load(path, game));
        ASSERT_EQ(difference(reloaded.back()->sum(), game.sum()), "") << "the game loaded at " << n << " differs";
        generator_at.push_back(game.random);
      }
    game.step(n);
    sums.push_back(game.sum());
  }
  EXPECT_GT(game.marks.house_done, SAVED_AT[0]) << "the first save comes while the house is being built";
  EXPECT_GT(game.marks.research_done, SAVED_AT[1]) << "the second save comes during the research";
  VORSK_Player& p = game.gw.player(1);

  // The house: built from its foundation by the worker; the population room rose.
  ASSERT_GE(game.marks.house_done, 0) << "the house was never finished";
  EXPECT_GT(p.attribute(ATTR_POPULATION_ROOM), game.room_before);
  EXPECT_EQ(game.house->is_foundation, 0);

  // Two workers trained at the centre went to the gather point.
  EXPECT_EQ(game.count_of(WORKER) + game.count_of(WORKER_F), workers_at_start + 2);
  int near_gather = 0;
  for (KVO_Static_Object* o : p.objects->listed())
    if (o->master && (o->master->id == WORKER || o->master->id == WORKER_F) && o != game.builder &&
        std::fabs(o->x - GATHER_X) < 2.5f && std::fabs(o->y - GATHER_Y) < 2.5f)
      ++near_gather;
  EXPECT_EQ(near_gather, 2);

  // The first age: researched at the centre after the training, its effect applied.
  ASSERT_GE(game.marks.research_done, 0) << "the age research never completed";
  EXPECT_EQ(p.research_state->get_state(IRON_AGE), RESEARCH_DONE);
  ASSERT_NE(p.get_master(ARCHER), nullptr);
  EXPECT_EQ(p.get_master(ARCHER)->available, 1) << "the age's effect enables the archer";
  EXPECT_FLOAT_EQ(p.attribute(ATTR_ERA), 1.0f);

  // The barracks trained its soldier.
  EXPECT_GE(game.marks.soldier_made, 0);
  EXPECT_EQ(game.count_of(SOLDIER), 1);

  // Each loaded game goes on to the same sums. The generator is the program's one: a loaded
  // game takes it up where its save left it.
  ASSERT_EQ(reloaded.size(), std::size(SAVED_AT));
  for (size_t i = 0; i < reloaded.size(); ++i) {
    skarn_set_rand_state(generator_at[i]);
    for (int n = SAVED_AT[i]; n < STEPS; ++n) {
      reloaded[i]->step(n);
      ASSERT_EQ(difference(reloaded[i]->sum(), sums[size_t(n)]), "")
          << "the game loaded at " << SAVED_AT[i] << " differs at step " << n;
    }
  }
}

}  // namespace
