// Triggers in a session: two worlds started from one scenario file, each with another local
// player and the multiplayer flag set, stepped side by side. Their triggers give orders,
// make, hand over and remove objects; the worlds must stay equal every step, and every
// effect must act once in each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/chat_log.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "scenario/vorsk_trigger_system.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_world_sync.h"
#include "world/vorsk_player.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t WORKER = 83, SOLDIER = 74, TOWN_CENTRE = 109;

std::unique_ptr<testing_support::Default_Game> make_game(const std::string& dir) {
  if (!the_chat_log) the_chat_log = new chat_log(platform::Window{});
  auto g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir);
  std::snprintf(g->info.folders[program_info::SCENARIO_FOLDER], sizeof g->info.folders[0], "%s/", dir.c_str());
  return g;
}

void condition_seconds(VORSK_Trigger& t, int32_t seconds) {
  VORSK_Trigger_Condition& c = t.add_condition();
  c.set_type(10);
  EXPECT_TRUE(c.set_field(7, seconds));
}
VORSK_Trigger_Effect& effect(VORSK_Trigger& t, int32_t type, std::initializer_list<std::pair<int32_t, int32_t>> fields) {
  VORSK_Trigger_Effect& e = t.add_effect();
  e.set_type(type);
  for (auto [f, v] : fields) EXPECT_TRUE(e.set_field(f, v)) << "effect " << type << " field " << f;
  return e;
}

int32_t count_of(KVO_Player& p, int16_t prototype) {
  int32_t n = 0;
  for (KVO_Static_Object* o : p.objects->listed())
    if (o->master && o->master->id == prototype && o->state <= 2) ++n;
  return n;
}

struct Made {
  int32_t a = -1, b = -1, c = -1, d = -1;   // p1 soldiers a and b, p2 soldier c and worker d
  int32_t tx = 0, ty = 0;                   // a free tile near player 1's home
};

}  // namespace

TEST(Trigger_Session, TwoWorldsWithOtherLocalPlayersStayEqualThroughTriggerOrders) {
  if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  testing_support::Temp_Dir dir;
  Made m;
  {
    auto g = make_game(dir.str());
    ASSERT_TRUE(g->loaded);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    VORSK_World& w = g->world;
    KVO_Static_Object* h1 = w.players[1]->objects->find_nearest(TOWN_CENTRE, 0, 0, false, 0, nullptr, -1);
    KVO_Static_Object* h2 = w.players[2]->objects->find_nearest(TOWN_CENTRE, 0, 0, false, 0, nullptr, -1);
    ASSERT_TRUE(h1 && h2);
    const auto make = [&](int p, int16_t proto, KVO_Static_Object* home, float dx) {
      KVO_Static_Object* o = w.players[size_t(p)]->make_object(proto, home->x + dx, home->y + 3, 0);
      EXPECT_NE(o, nullptr);
      return o ? o->id : -1;
    };
    m.a = make(1, SOLDIER, h1, -3);
    m.b = make(1, SOLDIER, h1, 3);
    m.c = make(2, SOLDIER, h2, -3);
    m.d = make(2, WORKER, h2, 3);
    m.tx = int32_t(h1->x) + 5;
    m.ty = int32_t(h1->y) - 5;
    VORSK_Trigger_System& s = *w.trigger_system;
    VORSK_Trigger& diplomacy = s.add_trigger();
    condition_seconds(diplomacy, 1);
    effect(diplomacy, 1, {{3, 0}, {7, 1}, {8, 2}});
    VORSK_Trigger& sound = s.add_trigger();
    condition_seconds(sound, 2);
    EXPECT_TRUE(effect(sound, 4, {{7, 1}}).set_sound("horn", -1));
    VORSK_Trigger& create = s.add_trigger();
    condition_seconds(create, 2);
    EXPECT_TRUE(effect(create, 11, {{6, WORKER}, {7, 1}}).set_location(m.tx, m.ty));
    VORSK_Trigger& task = s.add_trigger();
    condition_seconds(task, 3);
    VORSK_Trigger_Effect& t12 = effect(task, 12, {{7, 1}});
    EXPECT_TRUE(t12.add_object(m.a, &w) && t12.set_location(m.tx, m.ty + 2));
    VORSK_Trigger& owner = s.add_trigger();
    condition_seconds(owner, 4);
    EXPECT_TRUE(effect(owner, 18, {{8, 2}}).add_object(m.b, &w));
    VORSK_Trigger& patrol = s.add_trigger();
    condition_seconds(patrol, 5);
    VORSK_Trigger_Effect& t19 = effect(patrol, 19, {});
    EXPECT_TRUE(t19.add_object(m.d, &w) && t19.set_location(m.tx, m.ty - 2));
    // Every 6 s player 2's soldiers go: its own at once, the one handed over after it came.
    VORSK_Trigger& sweep = s.add_trigger();
    sweep.looping = 1;
    condition_seconds(sweep, 6);
    effect(sweep, 14, {{6, SOLDIER}, {7, 2}});
    ASSERT_TRUE(w.save_scenario("session.scx"));
  }

  // Both worlds start the scenario before either steps, as two machines of a session do,
  // each as its own local player from the start: what the loading plays for the local player
  // alone (a finished building's sound) must draw alike on both.
  std::unique_ptr<testing_support::Default_Game> games[2];
  for (int i = 0; i < 2; ++i) {
    games[i] = make_game(dir.str());
    ASSERT_TRUE(games[i]->loaded);
    VORSK_Game& game = *games[i]->game;
    game.game_settings.set_game_type(3);
    game.options.set_byte(game_options_block::MULTIPLAYER, 1);
    KVO_New_Game_Settings s = games[i]->settings(2);
    s.scenario_name = "session.scx";
    ASSERT_TRUE(games[i]->world.new_game(s, int16_t(i + 1))) << "world " << i;
    ASSERT_TRUE(game.is_multiplayer());
    ASSERT_EQ(game.get_player(), games[i]->world.get_player(i + 1));
  }
  VORSK_World& w1 = games[0]->world;
  VORSK_World& w2 = games[1]->world;
  ASSERT_EQ(w1.random_value, w2.random_value) << "the same random value at the start";
  const int32_t workers_before = count_of(*w1.players[1], WORKER);
  const uint32_t start = w1.time;
  KVO_Static_Object* d0 = w1.get_object(m.d);
  ASSERT_NE(d0, nullptr);
  const float dx0 = d0->x, dy0 = d0->y;
  for (int step = 1; step <= 600; ++step) {
    games[0]->steps(1);
    games[1]->steps(1);
    const KVO_World_Sync a = world_sync_values(w1), b = world_sync_values(w2);
    ASSERT_EQ(world_sync_digest(a), world_sync_digest(b)) << "step " << step << "\n"
                                                          << world_state_dump(w1) << "\n---\n"
                                                          << world_state_dump(w2);
    ASSERT_EQ(a.time, b.time);
    ASSERT_EQ(a.counts, b.counts) << "step " << step;
    ASSERT_EQ(a.values, b.values) << "step " << step;
  }
  EXPECT_GE(w1.time - start, 60000u) << "a minute of game time at least";
  for (int i = 0; i < 2; ++i) {
    VORSK_World& w = games[i]->world;
    SCOPED_TRACE("world " + std::to_string(i));
    EXPECT_EQ(dynamic_cast<VORSK_Player&>(*w.players[1]).diplomacy_setting[2], 4);
    EXPECT_EQ(count_of(*w.players[1], WORKER), workers_before + 1) << "one worker made";
    KVO_Static_Object* a = w.get_object(m.a);
    ASSERT_NE(a, nullptr);
    EXPECT_LE(std::abs(int32_t(a->x) - m.tx) + std::abs(int32_t(a->y) - (m.ty + 2)), 3) << "went to the tile";
    for (int32_t gone : {m.b, m.c}) {
      KVO_Static_Object* o = w.get_object(gone);
      EXPECT_TRUE(!o || o->state > 2) << gone << " swept";
    }
    KVO_Static_Object* d = w.get_object(m.d);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->owner, w.players[2].get());
    EXPECT_GT(std::abs(d->x - dx0) + std::abs(d->y - dy0), 1.0f) << "the worker patrols";
    for (const VORSK_Trigger& t : w.trigger_system->triggers)
      EXPECT_EQ(t.state, t.looping ? VORSK_Trigger::ON : VORSK_Trigger::DONE);
  }
}

// The two-program session test's scenario (app/tests/session_program.sh, case "scenario"):
// set SKARN_SESSION_SCENARIO to the file to write. Two players; at 1 s player 1 takes
// player 2 as an ally (an order every machine carries out), at 2 s each player hears a line
// of his own and player 2 gets a worker beside his home.
TEST(Trigger_Session, TheSessionProgramsScenario) {
  const char* out = std::getenv("SKARN_SESSION_SCENARIO");
  if (!out || !*out) GTEST_SKIP() << "for the program test";
  if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  testing_support::Temp_Dir dir;
  auto g = make_game(dir.str());
  ASSERT_TRUE(g->loaded);
  ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
  VORSK_World& w = g->world;
  KVO_Static_Object* h2 = w.players[2]->objects->find_nearest(TOWN_CENTRE, 0, 0, false, 0, nullptr, -1);
  ASSERT_NE(h2, nullptr);
  VORSK_Trigger_System& s = *w.trigger_system;
  VORSK_Trigger& allies = s.add_trigger();
  condition_seconds(allies, 1);
  effect(allies, 1, {{3, 0}, {7, 1}, {8, 2}});
  VORSK_Trigger& dawn = s.add_trigger();
  condition_seconds(dawn, 2);
  EXPECT_TRUE(effect(dawn, 3, {{7, 1}}).set_message("Dawn over the first camp", -1));
  EXPECT_TRUE(effect(dawn, 3, {{7, 2}}).set_message("Dawn over the second camp", -1));
  EXPECT_TRUE(effect(dawn, 11, {{6, WORKER}, {7, 2}}).set_location(int32_t(h2->x) + 4, int32_t(h2->y) + 4));
  if (!w.scenario_info) w.new_scenario_info();
  ASSERT_TRUE(w.save_scenario("session.scx"));
  fs::copy_file(dir.path() / "session.scx", out, fs::copy_options::overwrite_existing);
}
