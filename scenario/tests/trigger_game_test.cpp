// Triggers in a real game of the default world: they fire at the expected seconds and act on
// the world, and a game saved and read back fires the same triggers at the same steps as the
// game that went on unsaved, at a save inside a second and at one on a whole second. Saving
// the read game gives the bytes the first one wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "scenario/kvo_scenario.h"
#include "scenario/vorsk_trigger_system.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> inflated(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::vector<uint8_t> b(std::istreambuf_iterator<char>(in), {});
  return testing_support::zlib_inflate_raw(b.data(), b.size());
}

// What a step shows of the triggers and of what they did.
struct Snapshot {
  std::vector<std::pair<int32_t, int32_t>> triggers;   // state, seconds on
  uint8_t notified;
  int32_t target_alive;
  uint32_t time, random;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(VORSK_World& w, int32_t target) {
  Snapshot s{};
  for (const VORSK_Trigger& t : w.trigger_system->triggers) s.triggers.emplace_back(t.state, t.seconds_on);
  s.notified = w.trigger_system->notified;
  KVO_Static_Object* o = w.get_object(target);
  s.target_alive = o && o->state == 2;
  s.time = w.time;
  s.random = uint32_t(w.random_value);
  return s;
}

void effect(VORSK_Trigger& t, int32_t type, std::initializer_list<std::pair<int32_t, int32_t>> fields) {
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(type);
  for (auto [f, v] : fields) EXPECT_TRUE(e.set_field(f, v)) << "effect " << type << " field " << f;
}
void condition(VORSK_Trigger& t, int32_t type, std::initializer_list<std::pair<int32_t, int32_t>> fields) {
  VORSK_Trigger_Condition& c = t.add_condition();
  c.set_type(type);
  for (auto [f, v] : fields) EXPECT_TRUE(c.set_field(f, v)) << "condition " << type << " field " << f;
}

class Trigger_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  }
  std::unique_ptr<testing_support::Default_Game> game() {
    // The game objects own the chat log: the first to go deletes it.
    if (!the_chat_log) the_chat_log = new chat_log(platform::Window{});
    auto g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    EXPECT_TRUE(g->loaded);
    return g;
  }
  // 0: after 3 s, switches 2 on. 1: looping, every 2 s switches 3 on. 2 (off, an objective):
  // 4 s after it is on, kills player 2's objects of the target's prototype. 3 (off): fires
  // as soon as it is on. 4: once the target is gone, switches 1 off.
  void add_triggers(VORSK_World& w) {
    KVO_Player* p2 = w.get_player(2);
    ASSERT_TRUE(p2 && p2->objects && p2->objects->get_count() > 0);
    KVO_Static_Object* victim = p2->objects->at(0);
    target = victim->id;
    VORSK_Trigger_System& s = *w.trigger_system;
    VORSK_Trigger& t0 = s.add_trigger();
    condition(t0, 10, {{7, 3}});
    effect(t0, 8, {{13, 2}});
    VORSK_Trigger& t1 = s.add_trigger();
    t1.looping = 1;
    condition(t1, 10, {{7, 2}});
    effect(t1, 8, {{13, 3}});
    VORSK_Trigger& t2 = s.add_trigger();
    t2.state = VORSK_Trigger::OFF;
    t2.objective = 1;
    t2.description = "Clear the field";
    condition(t2, 10, {{7, 4}});
    effect(t2, 15, {{6, victim->master->id}, {7, 2}});
    VORSK_Trigger& t3 = s.add_trigger();
    t3.state = VORSK_Trigger::OFF;
    effect(t3, 2, {{7, 1}, {9, 4}});
    VORSK_Trigger& t4 = s.add_trigger();
    condition(t4, 6, {{2, target}});
    effect(t4, 9, {{13, 1}});
  }
  std::vector<Snapshot> play(testing_support::Default_Game& g, int n) {
    std::vector<Snapshot> out;
    for (int i = 0; i < n; ++i) {
      g.steps(1);
      out.push_back(snapshot(g.world, target));
    }
    return out;
  }
  testing_support::Temp_Dir dir;
  int32_t target = -1;
};

TEST_F(Trigger_Game, TriggersFireOnTheirSecondsAndActOnTheWorld) {
  auto g = game();
  ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
  ASSERT_NE(g->world.trigger_system, nullptr);
  add_triggers(g->world);
  const uint32_t start = g->world.time;
  const std::vector<Snapshot> run = play(*g, 120);
  // Seconds are handed over once more than one has gathered: at 1.1 s, 2.1 s and so on.
  auto first_step = [&](auto&& pred) {
    for (size_t i = 0; i < run.size(); ++i)
      if (pred(run[i])) return int64_t(run[i].time - start);
    return int64_t(-1);
  };
  EXPECT_EQ(first_step([](const Snapshot& s) { return s.triggers[0].first == VORSK_Trigger::DONE; }), 3100);
  EXPECT_EQ(first_step([](const Snapshot& s) { return s.triggers[2].first == VORSK_Trigger::ON; }), 3100);
  EXPECT_EQ(first_step([](const Snapshot& s) { return s.triggers[3].first == VORSK_Trigger::DONE; }), 2100);
  // Switched on at 3.1 s by an earlier trigger, it is handed that same second: on for 4 s at
  // 6.1 s, when the target's kind dies.
  EXPECT_EQ(first_step([](const Snapshot& s) { return s.target_alive == 0; }), 6100);
  EXPECT_EQ(first_step([](const Snapshot& s) { return s.triggers[2].first == VORSK_Trigger::DONE; }), 6100);
  EXPECT_EQ(first_step([](const Snapshot& s) { return s.notified == 1; }), 3100) << "the objective went on";
  KVO_Player* p1 = g->world.get_player(1);
  auto* v1 = dynamic_cast<VORSK_Player*>(p1);
  ASSERT_NE(v1, nullptr);
  EXPECT_EQ(v1->research_state_of(4), 3) << "trigger 3 completed research 4";
  // Trigger 4 stops the loop once the target is removed from the world; until then trigger 1
  // switched trigger 3 on every 2 s.
  EXPECT_EQ(run.back().triggers[1].first, VORSK_Trigger::OFF);
}

TEST_F(Trigger_Game, ASavedGameFiresTheSameTriggersAtTheSameSteps) {
  for (int save_at : {13, 20, 31}) {
    SCOPED_TRACE("saved after " + std::to_string(save_at) + " steps");
    auto g = game();
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    add_triggers(g->world);
    g->steps(save_at);
    ASSERT_TRUE(g->world.save_game("a.gax", 0));
    // A second save in a row draws the next value of the generator the first one seeded.
    ASSERT_TRUE(g->world.save_game("b.gax", 0));
    auto r = game();
    platform::set_manual_time(g->world.last_real_time);
    ASSERT_TRUE(r->world.load_game("a.gax", 0));
    ASSERT_NE(r->world.trigger_system, nullptr);
    EXPECT_EQ(r->world.trigger_system->get_trigger_count(), 5);
    ASSERT_TRUE(r->world.save_game("c.gax", 0));
    EXPECT_EQ(inflated(dir.path() / "c.gax"), inflated(dir.path() / "b.gax"));
    const std::vector<Snapshot> unsaved = play(*g, 90);
    const std::vector<Snapshot> loaded = play(*r, 90);
    ASSERT_EQ(loaded.size(), unsaved.size());
    for (size_t i = 0; i < unsaved.size(); ++i) ASSERT_EQ(loaded[i], unsaved[i]) << "step " << i;
  }
}

// The count conditions of one second are answered from a count of each player's objects by
// tile: for any area (outside the map, upside down, one tile, all of it) and any kind asked,
// it says what the lists' own search says.
TEST_F(Trigger_Game, AreaCountsAgreeWithTheListsOwnSearch) {
  auto g = game();
  ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
  g->steps(40);
  VORSK_World& w = g->world;
  const int32_t width = w.map_width(), height = w.map_height();
  std::mt19937 rng(11);
  const auto coordinate = [&](int32_t size) { return int32_t(rng() % uint32_t(size + 1)) - 1; };
  int areas = 0, found = 0;
  for (int p = 1; p <= 2; ++p) {
    const KVO_Player& player = *w.get_player(p);
    ASSERT_GT(player.objects->get_count(), 2);
    const KVO_Master_Static_Object& first = *player.objects->at(0)->master;
    // prototype, class, kind byte, state, covered only
    const std::vector<std::array<int32_t, 5>> kinds = {{-1, -1, -1, 2, 0},
                                                       {first.id, -1, -1, 2, 0},
                                                       {-1, first.unit_class, -1, -1, 0},
                                                       {-1, -1, first.selection_level, 2, 0},
                                                       {-1, -1, -1, 0, 0},
                                                       {-1, -1, -1, 2, 1}};
    Trigger_Object_Counts counts;
    for (const auto& k : kinds)
      for (int i = 0; i < 400; ++i) {
        int32_t x0 = coordinate(width), y0 = coordinate(height), x1 = coordinate(width), y1 = coordinate(height);
        if (i == 0) x0 = 0, y0 = 0, x1 = width - 1, y1 = height - 1;
        if (i == 1) x1 = x0, y1 = y0;
        int32_t expected = 0;
        for (const KVO_Object_List* list : {player.objects.get(), player.sleeping_objects.get()})
          if (list) expected += list->find_objects(k[0], k[1], k[3], x0, y0, x1, y1, k[2], nullptr, k[4]);
        ASSERT_EQ(counts.count(player, k[0], k[1], k[2], k[3], x0, y0, x1, y1, k[4]), expected)
            << "player " << p << " kind " << k[0] << "," << k[1] << "," << k[2] << "," << k[3] << "," << k[4]
            << " area " << x0 << "," << y0 << " to " << x1 << "," << y1;
        ++areas;
        found += expected > 0;
      }
  }
  EXPECT_GT(found, areas / 20) << "most areas held nothing: the test shows little";
}

// A trigger that makes an object changes what a later trigger of the same second counts.
TEST_F(Trigger_Game, ACountSeesWhatAnEarlierTriggerOfItsSecondMade) {
  auto g = game();
  ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
  VORSK_World& w = g->world;
  KVO_Player& p1 = *w.get_player(1);
  KVO_Static_Object* home = p1.objects->find_nearest(109, 0, 0, false, 0, nullptr, -1);
  ASSERT_NE(home, nullptr);
  const int32_t tx = int32_t(home->x) + 6, ty = int32_t(home->y) + 6;
  int32_t there = 0;
  for (const KVO_Object_List* list : {p1.objects.get(), p1.sleeping_objects.get()})
    if (list) there += list->find_objects(-1, -1, 2, tx - 1, ty - 1, tx + 1, ty + 1, -1, nullptr, 0);
  ASSERT_EQ(there, 0);
  const auto area = [&](VORSK_Trigger& t, int32_t amount, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    condition(t, 5, {{0, amount}, {5, 1}, {9, x0}, {10, y0}, {11, x1}, {12, y1}});
  };
  VORSK_Trigger_System& s = *w.trigger_system;
  // Counts player 1's objects first, and never holds.
  VORSK_Trigger& counting = s.add_trigger();
  area(counting, 100000, 0, 0, w.map_width() - 1, w.map_height() - 1);
  effect(counting, 8, {{13, 0}});
  VORSK_Trigger& make = s.add_trigger();
  VORSK_Trigger_Effect& made = make.add_effect();
  made.set_type(11);
  ASSERT_TRUE(made.set_field(6, 83) && made.set_field(7, 1) && made.set_location(tx, ty));
  VORSK_Trigger& seen = s.add_trigger();
  area(seen, 1, tx - 1, ty - 1, tx + 1, ty + 1);
  effect(seen, 2, {{7, 1}, {9, 4}});
  for (int i = 0; i < 40 && make.state != VORSK_Trigger::DONE; ++i) g->steps(1);
  ASSERT_EQ(make.state, VORSK_Trigger::DONE);
  EXPECT_EQ(seen.state, VORSK_Trigger::DONE) << "the made object was not counted in its second";
  EXPECT_EQ(counting.state, VORSK_Trigger::ON);
}

// A unit ordered through the area of a count condition: the condition holds in exactly the
// seconds the lists' own search finds an object there, as the unit comes in and goes out.
TEST_F(Trigger_Game, AnAreaCountFollowsAUnitInAndOut) {
  auto g = game();
  ASSERT_TRUE(g->world.new_game(g->settings(2, 120, 3), 1));
  VORSK_World& w = g->world;
  KVO_Player& p1 = *w.get_player(1);
  KVO_Static_Object* home = p1.objects->find_nearest(109, 0, 0, false, 0, nullptr, -1);
  ASSERT_NE(home, nullptr);
  // Walks from one side of the home to the other, through a band the home's own things miss.
  const int32_t step_x = home->x < float(w.map_width()) / 2 ? 1 : -1;
  const int32_t hx = int32_t(home->x), hy = int32_t(home->y);
  KVO_Static_Object* walker = p1.make_object(74, float(hx + 6 * step_x), float(hy + 9), 0);
  ASSERT_NE(walker, nullptr);
  const int32_t x0 = std::min(hx + 9 * step_x, hx + 11 * step_x), x1 = x0 + 2;
  const int32_t y0 = std::max(hy - 2, 0), y1 = std::min(hy + 20, w.map_height() - 1);
  const auto there = [&] {
    int32_t n = 0;
    for (const KVO_Object_List* list : {p1.objects.get(), p1.sleeping_objects.get()})
      if (list) n += list->find_objects(-1, -1, 2, x0, y0, x1, y1, -1, nullptr, 0);
    return n;
  };
  VORSK_Trigger_System& s = *w.trigger_system;
  VORSK_Trigger& inside = s.add_trigger();
  inside.looping = 1;
  condition(inside, 5, {{0, 1}, {5, 1}, {9, x0}, {10, y0}, {11, x1}, {12, y1}});
  // Never holds: its seconds show each pass.
  VORSK_Trigger& clock = s.add_trigger();
  clock.looping = 1;
  condition(clock, 10, {{7, 1000000}});
  ASSERT_TRUE(w.command->send_order_units(1, &walker->id, 1, -1, float(hx + 14 * step_x), float(hy + 9), 0));
  int passes = 0, held = 0, changes = 0;
  bool was = false;
  for (int i = 0; i < 1200 && !(changes >= 2 && passes > 20); ++i) {
    const int32_t before = clock.seconds_on;
    g->steps(1);
    if (clock.seconds_on == before) continue;
    ++passes;
    const bool is = there() > 0;
    ASSERT_EQ(inside.seconds_on == 0, is) << "pass " << passes << ": the walker at " << walker->x << "," << walker->y
                                          << ", area " << x0 << "," << y0 << " to " << x1 << "," << y1;
    held += is;
    changes += passes > 1 && is != was;
    was = is;
  }
  EXPECT_GE(changes, 2) << "the walker never came in and went out (" << held << " of " << passes << " passes held)";
}

// A trigger without conditions that makes player 1 win fires in the first second: the game
// is over then. Its saved game (the program test's way to a game that ends at once) is
// written where SKARN_TRIGGER_WIN_SAVE says, naming SKARN_TRIGGER_WIN_VIDEO as its victory
// video when that is set.
TEST_F(Trigger_Game, AWinTriggerEndsTheGameInItsFirstSecond) {
  auto g = game();
  ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
  VORSK_Trigger& win = g->world.trigger_system->add_trigger();
  effect(win, 13, {{7, 1}});
  const char* out = std::getenv("SKARN_TRIGGER_WIN_SAVE");
  const char* video = std::getenv("SKARN_TRIGGER_WIN_VIDEO");
  if (video && *video) {
    ASSERT_NE(g->world.scenario_info, nullptr);
    g->world.scenario_info->set_media_name(KVO_Scenario::VICTORY_VIDEO, video);
  }
  if (out && *out) {
    ASSERT_TRUE(g->world.save_game("win.gax", 0));
    fs::copy_file(dir.path() / "win.gax", out, fs::copy_options::overwrite_existing);
  }
  g->steps(10);
  EXPECT_FALSE(g->world.is_game_over()) << "1.0 s is not more than a second";
  g->steps(1);
  EXPECT_EQ(win.state, VORSK_Trigger::DONE);
  EXPECT_EQ(g->world.get_player(1)->game_status, 1);
  g->steps(20);
  EXPECT_TRUE(g->world.is_game_over());
}

}  // namespace
