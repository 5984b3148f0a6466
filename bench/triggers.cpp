// One second of triggers: 500 triggers of five area-count conditions each (the first four
// hold, the fifth does not, so every condition is tested every second) over the default world
// with 400 objects of the two players, against one step of the world-step benchmark's game
// (8 players x 200 units; the goal is under 5 % of it) and one step of the two-player world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/big_game.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "scenario/vorsk_trigger_system.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_player.h"

namespace {

using Clock = std::chrono::steady_clock;
double us_since(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

struct Trigger_Game {
  testing_support::Temp_Dir dir;
  testing_support::Default_Game game{SKARN_GAME_DIR, dir.str()};
  std::unique_ptr<VORSK_Trigger_System> triggers;
  bool ok = false;
  size_t objects = 0;

  Trigger_Game() {
    if (!game.loaded || !game.world.new_game(game.settings(2, 120, 3), 1)) return;
    VORSK_World& w = game.world;
    const int32_t size = w.map_width();
    for (int p = 1; p <= 2; ++p) {
      KVO_Player& player = *w.players[size_t(p)];
      KVO_Static_Object* home = player.objects->find_nearest(109, 0, 0, false, 0, nullptr, -1);
      if (!home) return;
      for (int i = 0; player.objects->get_count() < 200 && i < 1000; ++i) {
        const float x = std::clamp(home->x + float(i % 15 - 7), 1.0f, float(size - 2));
        const float y = std::clamp(home->y + float(i / 15 % 15 - 7), 1.0f, float(size - 2));
        player.make_object(i % 2 ? 83 : 74, x, y, 0);
      }
      objects += size_t(player.objects->get_count());
    }
    // Kept apart from the world's own triggers, so the world step measured runs none.
    triggers = std::make_unique<VORSK_Trigger_System>(&w);
    for (int k = 0; k < 500; ++k) {
      VORSK_Trigger& t = triggers->add_trigger();
      t.looping = 1;
      for (int c = 0; c < 5; ++c) {
        VORSK_Trigger_Condition& cond = t.add_condition();
        cond.set_type(5);
        const int32_t lo = (k + c) % 8;
        cond.set_field(0, c < 4 ? 1 : 100000);
        cond.set_field(5, 1 + k % 2);
        cond.set_field(9, lo);
        cond.set_field(10, lo);
        cond.set_field(11, size - 1 - lo);
        cond.set_field(12, size - 1 - lo);
      }
    }
    ok = objects >= 400;
  }
  void second_of_triggers() { triggers->run_second(1); }
};

Trigger_Game& trigger_game() {
  static Trigger_Game g;
  return g;
}

void BM_One_Second_Of_Triggers(benchmark::State& state) {
  Trigger_Game& g = trigger_game();
  if (!g.ok) {
    state.SkipWithError("the default data is not built");
    return;
  }
  for (auto _ : state) g.second_of_triggers();
}

void BM_World_Step(benchmark::State& state) {
  Trigger_Game& g = trigger_game();
  if (!g.ok) {
    state.SkipWithError("the default data is not built");
    return;
  }
  for (auto _ : state) g.game.steps(1);
}

BENCHMARK(BM_One_Second_Of_Triggers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_World_Step)->Unit(benchmark::kMicrosecond)->Iterations(200);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / double(v.size());
}

void print_summary() {
  Trigger_Game& g = trigger_game();
  if (!g.ok) return;
  Big_Game& big = big_game();
  // The three interleaved round by round, so a busy machine weighs on all alike. A second of
  // triggers costs the same every round: its median, so one slow round does not move the
  // ratio. A step's cost is its mean, as the world-step benchmark gives it: its occasional
  // long steps (searches for paths) are part of what a step costs.
  constexpr int ROUNDS = 101;
  std::vector<double> triggers_us, step_us, big_us;
  for (int i = 0; i < ROUNDS; ++i) {
    auto t = Clock::now();
    g.second_of_triggers();
    triggers_us.push_back(us_since(t));
    t = Clock::now();
    g.game.steps(1);
    step_us.push_back(us_since(t));
    if (!big.ok) continue;
    t = Clock::now();
    big.game.steps(1);
    big_us.push_back(us_since(t));
  }
  const double trig = median(triggers_us), step = mean(step_us), big_step = mean(big_us);
  size_t on = 0;
  for (const VORSK_Trigger& t : g.triggers->triggers) on += t.state == VORSK_Trigger::ON;
  std::printf("\nSummary: 500 triggers x 5 area-count conditions, %zu player objects, %zu triggers still on"
              " (%d interleaved rounds)\n",
              g.objects, on, ROUNDS);
  if (big.ok)
    std::printf("  one second of triggers %9.1f us against a step of 8 x 200 units %9.1f us: %5.2f %% (goal under 5 %%)\n",
                trig, big_step, 100.0 * trig / big_step);
  std::printf("  one second of triggers %9.1f us against a step of this two-player world %9.1f us: %5.2f %%\n", trig,
              step, 100.0 * trig / step);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
