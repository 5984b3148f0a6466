// A whole world step of the default world with 8 players x 200 units (100 workers sent to
// gather, 100 soldiers sent at the nearest enemy) on a 255 x 255 random map, against a plain
// loop touching every object's position; and saving and loading that game against writing
// and reading its state's bytes uncompressed. The goal of a step is under 5 ms on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/big_game.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace {

using Clock = std::chrono::steady_clock;
double us_since(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

void touch(std::vector<KVO_Static_Object*>& all) {
  for (KVO_Static_Object* o : all) o->x += 0.0f, o->y += 0.0f;
  benchmark::ClobberMemory();
}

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
  const double p95 = sorted[sorted.size() * 95 / 100];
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
  const std::vector<uint8_t> packed = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  const std::vector<uint8_t> state = testing_support::zlib_inflate_raw(packed.data(), packed.size());
  testing_support::Default_Game reader(SKARN_GAME_DIR, g.dir.str());
  t1 = Clock::now();
  const bool loaded = reader.world.load_game("bench.gax", 0);
  const double load_us = us_since(t1);
  const std::filesystem::path raw = g.dir.path() / "bench.raw";
  t1 = Clock::now();
  {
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
