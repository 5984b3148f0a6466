// A 255 x 255 random map for 8 players from each of the default scripts, against the
// reference of painting every tile once and labelling one zone map of the result. Prints
// the mean and 95th percentile of each and the ratio of the means (goal: under 1 s a map on
// one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "app/core/random.h"
#include "scenario/random_map/kvo_random_map_script.h"
#include "testing/map_world.h"
#include "world/kvo_zone_map.h"

namespace {
// Generates a map from a script, or paints and labels one directly, always in a new world and from
// a given seed. Both functions return the milliseconds of their inner work alone, leaving out file
// reading and world set-up. The summary feeds the same 20 seeds to the reference and to each
// script, with the reference first because the ratios divide by its mean.
constexpr int32_t SIZE = 255;
const char* const SCRIPTS[] = {"land", "coast", "islands"};

// A file that cannot be opened yields an empty string and no error.
std::string source(const std::string& path) {
  std::ifstream in(std::filesystem::path(SKARN_SOURCE_DIR) / path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string word(int32_t id) {
  static const std::map<int32_t, std::string> table = [] {
    std::map<int32_t, std::string> t;
    std::istringstream in(source("data-src/strings/random_map.txt"));
    std::string line;
    // Each entry is a number, a tab and the text. Blank lines and lines starting with # are
    // skipped, a later entry replaces an earlier one with the same number, and a line that does
    // not start with a number makes stoi throw.
    while (std::getline(in, line))
      if (!line.empty() && line[0] != '#') t[std::stoi(line.substr(0, line.find('\t')))] = line.substr(line.find('\t') + 1);
    return t;
  }();
  auto it = table.find(id);
  return it == table.end() ? std::string() : it->second;
}

double generate(int32_t script, uint32_t seed) {
  testing_support::Map_World w(SIZE, SIZE);
  const std::string text = source(std::string("data-src/random/") + SCRIPTS[script] + ".rms");
  const std::string prelude = source("data-src/random/prelude.rms");
  VORSK_Random_Map_Script c("bench", 1);
  c.world = &w.world;
  c.player_count = 9;
  c.words = word;
  // Captures by reference, so text and prelude must outlive the generate() call. Only id 1 and
  // PRELUDE are reported as found.
  c.built_in = [&](int32_t id, std::string& out) {
    out = id == 1 ? text : prelude;
    return id == 1 || id == KVO_Random_Map_Script::PRELUDE;
  };
  // Seeded just before the clock starts, so that the same seed leads to the same sequence of
  // random numbers.
  skarn_srand(seed);
  const auto t0 = std::chrono::steady_clock::now();
  c.generate();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double reference(uint32_t seed) {
  testing_support::Map_World w(SIZE, SIZE);
  skarn_srand(seed);
  const auto t0 = std::chrono::steady_clock::now();
  for (int32_t y = 0; y < SIZE; ++y)
    for (int32_t x = 0; x < SIZE; ++x) w.map->get_tile(x, y)->terrain = uint8_t(skarn_rand() % 3 ? 0 : 1);
  std::vector<float> passable(55, 1.0f);
  passable[1] = 0;
  w.map->zone_maps->get_or_rebuild_zone_map(passable);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Script(benchmark::State& state) {
  uint32_t seed = 1;
  // The library times the whole call, including the files and the world, so its figures are larger
  // than the value generate() returns.
  for (auto _ : state) benchmark::DoNotOptimize(generate(int32_t(state.range(0)), seed++));
}
void BM_Reference(benchmark::State& state) {
  uint32_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(reference(seed++));
}
BENCHMARK(BM_Script)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond);

struct Stats {
  double mean = 0, p95 = 0;
};
template <typename F>
Stats measure(F f) {
  std::vector<double> ms;
  for (uint32_t seed = 1; seed <= 20; ++seed) ms.push_back(f(seed));
  std::sort(ms.begin(), ms.end());
  Stats s;
  for (double v : ms) s.mean += v / double(ms.size());
  // Needs the sorted order. With 20 values the index is 19 * 0.95 = 18.05, cut to 18, which is the
  // second slowest.
  s.p95 = ms[size_t(double(ms.size() - 1) * 0.95)];
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Stats ref = measure(reference);
  std::printf("\nSummary over 20 seeds, %d x %d, 8 players (ratio: script mean over the reference's)\n", SIZE, SIZE);
  std::printf("%-10s %10s %10s %8s\n", "script", "mean ms", "p95 ms", "ratio");
  std::printf("%-10s %10.2f %10.2f %8.2f\n", "reference", ref.mean, ref.p95, 1.0);
  for (int32_t i = 0; i < 3; ++i) {
    const Stats s = measure([&](uint32_t seed) { return generate(i, seed); });
    std::printf("%-10s %10.2f %10.2f %8.2f\n", SCRIPTS[i], s.mean, s.p95, s.mean / ref.mean);
  }
  return 0;
}
