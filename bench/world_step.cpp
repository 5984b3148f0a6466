// A whole world step of the default world with 8 players x 200 units (100 workers sent to
// gather, 100 soldiers sent at the nearest enemy) on a 255 x 255 random map, against a plain
// loop touching every object's position; and saving and loading that game against writing
// and reading its state's bytes uncompressed. The goal of a step is under 5 ms on one core.
// Then 8 computer players on a 200 x 200 map on the machine's clock: per step the tactical
// turn's time against the AI's budget of the step (the goal: over it by at most one step's
// time), all the AI's work and its share of the step, mean and p95; and 1,000 rules of a
// player's rule set evaluated against calling their facts in a plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "ai/kvo_rule_reader.h"
#include "ai/vorsk_main_decision_ai.h"
#include "bench/big_game.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/vorsk_ai_switch.h"
#include "world/vorsk_player.h"

namespace {

using Clock = std::chrono::steady_clock;
// The duration is held as a double in microseconds, so fractions survive: 1,500 ns gives 1.5. The
// clock is steady, so a change of the system time cannot make a span negative.
double us_since(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// Adding zero leaves the positions equal but still asks for a load and a store per coordinate.
// ClobberMemory makes the compiler treat those stores as seen, so the loop is not optimised away.
void touch(std::vector<KVO_Static_Object*>& all) {
  for (KVO_Static_Object* o : all) o->x += 0.0f, o->y += 0.0f;
  benchmark::ClobberMemory();
}

// The pointers are borrowed from the players' lists, and empty player slots are passed over.
// Gather them again after stepping the world, since a step may change which objects exist.
std::vector<KVO_Static_Object*> all_objects(VORSK_World& w) {
  std::vector<KVO_Static_Object*> out;
  for (auto& p : w.players)
    if (p && p->objects) out.insert(out.end(), p->objects->listed().begin(), p->objects->listed().end());
  return out;
}

void BM_World_Step(benchmark::State& state) {
  Big_Game& g = big_game();
  if (!g.ok) {
    state.SkipWithError("the default data is not built");
    return;
  }
  for (auto _ : state) g.game.steps(1);
}

void BM_Touch_Every_Object(benchmark::State& state) {
  Big_Game& g = big_game();
  std::vector<KVO_Static_Object*> all = all_objects(g.game.world);
  for (auto _ : state) touch(all);
}

// The iteration count is fixed because each iteration moves the game on by a step: left to the
// library, the number of steps, and so the state of the world measured, would vary with the
// machine's speed.
BENCHMARK(BM_World_Step)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_Touch_Every_Object)->Unit(benchmark::kMicrosecond);

void print_summary() {
  Big_Game& g = big_game();
  if (!g.ok) return;
  VORSK_World& w = g.game.world;
  std::vector<double> steps;
  for (int i = 0; i < 300; ++i) {
    const auto t = Clock::now();
    g.game.steps(1);
    steps.push_back(us_since(t));
  }
  double mean = 0;
  for (double s : steps) mean += s;
  mean /= double(steps.size());
  std::vector<double> sorted = steps;
  std::sort(sorted.begin(), sorted.end());
  // With 300 steps the index is 300 * 95 / 100 = 285, so 14 samples lie above the one taken. The
  // division rounds down, which keeps the index inside the vector.
  const double p95 = sorted[sorted.size() * 95 / 100];
  // Listed after the 300 steps, so the pointers match the world as it stands now.
  std::vector<KVO_Static_Object*> all = all_objects(w);
  const auto t0 = Clock::now();
  for (int i = 0; i < 2000; ++i) touch(all);
  const double plain = us_since(t0) / 2000;
  std::printf("\nSummary: world step, 8 players, %zu objects (1,600 units) on 255 x 255, 300 steps of 100 ms\n",
              g.objects);
  std::printf("  step mean %9.1f us, p95 %9.1f us (goal under 5,000 us); plain loop %7.2f us: %8.1f x\n", mean, p95,
              plain, mean / plain);
  // Saving and loading against the state's bytes written and read uncompressed.
  const std::filesystem::path file = g.dir.path() / "bench.gax";
  auto t1 = Clock::now();
  const bool saved = w.save_game("bench.gax", 0);
  const double save_us = us_since(t1);
  // Reading the file back and inflating it happen after save_us is taken, so neither counts
  // towards the save.
  const std::vector<uint8_t> packed = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  const std::vector<uint8_t> state = testing_support::zlib_inflate_raw(packed.data(), packed.size());
  // Loading goes into a second game over the same folder, built before the clock is restarted so
  // that its own set-up stays out of load_us.
  testing_support::Default_Game reader(SKARN_GAME_DIR, g.dir.str());
  t1 = Clock::now();
  const bool loaded = reader.world.load_game("bench.gax", 0);
  const double load_us = us_since(t1);
  const std::filesystem::path raw = g.dir.path() / "bench.raw";
  t1 = Clock::now();
  {
    // The inner block closes the stream before write_us is read. Without it, bytes still in the
    // stream's buffer would be left out of the time.
    std::ofstream out(raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(state.data()), std::streamsize(state.size()));
  }
  const double write_us = us_since(t1);
  t1 = Clock::now();
  std::vector<uint8_t> back;
  {
    std::ifstream in(raw, std::ios::binary);
    back.assign(std::istreambuf_iterator<char>(in), {});
  }
  const double read_us = us_since(t1);
  std::printf("Summary: saved game of that world: %s and %s\n", saved ? "saved" : "NOT SAVED",
              loaded ? "loaded" : "NOT LOADED");
  std::printf("  file %zu bytes, state %zu bytes uncompressed (%.1f %%)\n", packed.size(), state.size(),
              100.0 * double(packed.size()) / double(state.size()));
  std::printf("  save %9.1f us against writing the bytes %7.1f us: %6.1f x\n", save_us, write_us, save_us / write_us);
  std::printf("  load %9.1f us against reading the bytes %7.1f us: %6.1f x\n", load_us, read_us, load_us / read_us);
}

// Milliseconds cut to 32 bits wrap after about 49.7 days. The starting point is arbitrary, so two
// readings mean something only by their difference, which unsigned subtraction keeps right across
// one wrap.
uint32_t real_ms() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

struct Spread {
  double mean = 0, p95 = 0, most = 0;
};
// Takes its samples by value because it sorts them, leaving the caller's in step order. No samples
// give zeros; 1,200 give the p95 at index 1,140.
Spread spread(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  for (double x : v) s.mean += x;
  s.mean /= double(v.size());
  std::sort(v.begin(), v.end());
  s.p95 = v[v.size() * 95 / 100];
  s.most = v.back();
  return s;
}

// Eight computer players' game, its first 600 steps (a minute of game time) played before
// the 1,200 measured: their towns have begun by then.
void print_ai_summary() {
  testing_support::Temp_Dir dir;
  testing_support::Default_Game g(SKARN_GAME_DIR, dir.str());
  if (!g.loaded) return;
  vorsk_set_computer_ai_allowed(true);
  KVO_New_Game_Settings s = g.settings(8, 200, 4);
  for (int p = 1; p <= 8; ++p) s.computer[size_t(p)] = 1;
  if (!g.world.new_game(s, 1)) return;
  VORSK_World& w = g.world;
  // Set before the first step, so the 600 warm-up steps run on the same clock as the measured
  // ones.
  w.ai_clock = &real_ms;
  // Borrowed pointers: the players own their AIs, and these stay good only as long as each player
  // keeps the same one.
  std::vector<VORSK_Main_Decision_AI*> ais;
  for (int p = 1; p <= 8; ++p)
    if (auto* vp = dynamic_cast<VORSK_Player*>(w.get_player(p)); vp && vp->ai) ais.push_back(vp->ai.get());
  // With fewer than eight AIs the figures would describe another load than the heading says, so
  // none are printed.
  if (ais.size() != 8) {
    std::printf("\nSummary: the eight computer players' game did not start (%zu AIs)\n", ais.size());
    return;
  }
  g.steps(600);
  std::vector<double> step_us, ai_us, tactical_us, share, over_us;
  // The allowance is in milliseconds and grows with game speed: a base of 10 at speed 1.5 would
  // give 15,000 us. It is worked out once, so the speed must stay the same through the loop.
  const double budget_us = 1000.0 * double(w.ai_allowance_base) * double(w.game_speed);
  for (int i = 0; i < 1200; ++i) {
    // The AIs' counters are running totals in nanoseconds, so a step's work is the difference of
    // two sums: 4,200,000 before and 4,950,000 after is 750 us. Both sums are taken outside the
    // timed span.
    const auto sums = [&ais] {
      std::pair<uint64_t, uint64_t> s{0, 0};
      for (auto* a : ais) s.first += a->work_ns, s.second += a->tactical_ns;
      return s;
    };
    const auto before = sums();
    const auto t = Clock::now();
    g.steps(1);
    const double step = us_since(t);
    const auto after = sums();
    const double ai = double(after.first - before.first) / 1000.0, turn = double(after.second - before.second) / 1000.0;
    step_us.push_back(step);
    ai_us.push_back(ai);
    tactical_us.push_back(turn);
    share.push_back(step > 0 ? ai / step : 0);
    // Cut off at zero so that turns under the budget do not cancel overruns: against 15,000 us, a
    // turn of 15,400 counts 400 and one of 9,000 counts 0.
    over_us.push_back(std::max(0.0, turn - budget_us));
  }
  const Spread st = spread(step_us), ai = spread(ai_us), tac = spread(tactical_us), sh = spread(share),
               over = spread(over_us);
  std::printf("\nSummary: 8 computer players on 200 x 200, wall clock, 1,200 steps of 100 ms after 600\n");
  std::printf("  world step   mean %9.1f us, p95 %9.1f us\n", st.mean, st.p95);
  // The first share is total AI time over total step time, so long steps weigh more: 100 of 1,000
  // us and 900 of 3,000 us give 25 %, not the 20 % average of the two shares. The p95 is taken
  // over the single steps' shares.
  std::printf("  all AI work  mean %9.1f us, p95 %9.1f us: %5.1f %% of the step (p95 of the shares %5.1f %%)\n",
              ai.mean, ai.p95, 100.0 * ai.mean / st.mean, 100.0 * sh.p95);
  std::printf("  tactical     mean %9.1f us, p95 %9.1f us, most %9.1f us against the budget %7.1f us: %5.2f x\n",
              tac.mean, tac.p95, tac.most, budget_us, tac.p95 / budget_us);
  std::printf("  over the budget: mean %7.1f us, p95 %7.1f us, most %7.1f us (goal: at most one step, %7.1f us)\n",
              over.mean, over.p95, over.most, st.mean);
}

// 1,000 rules whose conditions compare two numbers, each pass evaluating all of them (none
// fires), against calling the same fact's function 1,000 times.
void print_rules_summary() {
  KVO_Rule_Reader reader(2500, 120, 100, 8);
  // Both loops add to this sum, which gives the fact an effect the compiler must keep. At one call
  // per rule a pass adds 499,500, so 2,000 passes of each loop reach 1,998,000,000, close below
  // the int32_t limit: raise PASSES only with a wider type.
  int32_t sink = 0;
  reader.define_fact("value", 1, 2, [&sink](int32_t, const int32_t* a) { return (sink += a[0]) , a[0] > a[1] ? 1 : 0; });
  reader.define_action("do-nothing", 0, [](int32_t, const int32_t*) { return 0; });
  reader.refresh_facts();
  std::string script;
  // Rule i asks whether i is greater than 5000. The largest i is 999, so each condition is tested
  // and fails, and the action's cost stays out of the measurement.
  for (int i = 0; i < 1000; ++i)
    script += "(defrule (value " + std::to_string(i) + " 5000) => (do-nothing))\n";
  // Hands over the script whatever name is asked for. It is captured by reference, so the string
  // must outlive any reading.
  reader.text_source = [&script](const std::string&, std::string& text) {
    text = script;
    return true;
  };
  const int32_t slot = reader.new_rule_set(1000);
  KVO_Rule_Reader::Error_Record error;
  const int read = reader.read_rules(1, slot, "thousand",
                                     [](char* b, size_t n, const char* name) {
                                       std::snprintf(b, n, "%s", name);
                                       return b;
                                     },
                                     error);
  const KVO_Rule_Set* set = reader.rule_set(slot);
  if (!read || !set) {
    std::printf("\nSummary: the 1,000 rules were not read (error %d)\n", int(error.code));
    return;
  }
  constexpr int PASSES = 2000;
  auto t = Clock::now();
  for (int i = 0; i < PASSES; ++i) reader.evaluate_rules(slot);
  const double rules_us = us_since(t) / PASSES;
  // The same body as the defined fact, called through std::function so that the plain loop also
  // pays for an indirect call.
  std::function<int32_t(int32_t, const int32_t*)> fact = [&sink](int32_t, const int32_t* a) {
    return (sink += a[0]), a[0] > a[1] ? 1 : 0;
  };
  t = Clock::now();
  int32_t fired = 0;
  for (int i = 0; i < PASSES; ++i)
    for (int32_t r = 0; r < 1000; ++r) {
      const int32_t args[2] = {r, 5000};
      fired += fact(1, args);
    }
  // Marking both results as used, before the clock is read, keeps the compiler from dropping the
  // loop; fired itself stays 0.
  benchmark::DoNotOptimize(fired);
  benchmark::DoNotOptimize(sink);
  const double plain_us = us_since(t) / PASSES;
  std::printf("\nSummary: one player's rule set of %d rules evaluated\n", int(set->rules.size()));
  std::printf("  a pass %8.2f us against calling the facts in a loop %8.2f us: %6.1f x\n", rules_us, plain_us,
              rules_us / plain_us);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv, so a mistyped one is reported here, before
  // the long runs begin.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  print_ai_summary();
  print_rules_summary();
  return 0;
}
