// The tile search on 255 x 255 maps of four layouts, for short, medium and long searches,
// reachable and not, against the plain Dijkstra of the tests over the same cell graph.
// Prints time and cells expanded per search and both ratios; the worst case is an
// unreachable goal with the proportional limit off (effort -1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testing/ascii_path_map.h"
#include "units/movement/kvo_path.h"
#include "units/movement/kvo_path_finder.h"

using testing_support::Ascii_Path_Map;
using testing_support::Layout;

namespace {

// Builds a fixed set of maps and start-goal pairs once, then runs each pair through the shared
// path finder at two effort settings and through the plain Dijkstra. Benchmarks and summary both
// address the pairs through maps(), so all of them work on the same searches. The finder and the
// effort setting are global state: each run binds its own map first and restores the effort
// afterwards.
constexpr int SIDE = 255;
// Indexed by the layout number that maps() casts to Layout, so the names must keep the order of
// that enumeration.
const char* const LAYOUT_NAMES[] = {"random", "rooms", "maze", "islands"};
const char* const LENGTH_NAMES[] = {"short", "medium", "long"};
const int LENGTHS[] = {10, 60, 250};

// layout and length are indices into the tables above, not distances; the remaining numbers are
// cell coordinates.
struct Scenario {
  int layout, length;
  bool reachable;
  int32_t sx, sy, gx, gy;
};

struct Maps {
  std::vector<std::unique_ptr<Ascii_Path_Map>> maps;
  std::vector<Scenario> scenarios;
};

// A start and goal about the wanted distance apart, in one component or in two.
bool pick(const Ascii_Path_Map& m, const std::vector<int32_t>& label, const std::vector<int32_t>& sizes, int length,
          bool reachable, std::mt19937& rng, Scenario& s) {
  // The bound on tries lets a map without a suitable pair end in false; the caller then leaves
  // that scenario out.
  for (int tries = 0; tries < 200000; ++tries) {
    const int32_t sx = int32_t(rng() % SIDE), sy = int32_t(rng() % SIDE);
    // Starts in pockets of a few cells end at once and say nothing.
    if (!m.open(sx, sy) || sizes[size_t(label[size_t(sy) * SIDE + sx])] < 200) continue;
    // A direction in tenths of a degree, as radians: a draw of 900 gives half of pi, a quarter
    // turn.
    const double a = (rng() % 3600) * 3.14159265 / 1800;
    // The long case is scaled down, 250 / 1.42 being about 176, because an offset of 250 along one
    // axis would leave a 255-cell map from nearly every start. A length of 60 at angle 0 gives gx
    // = sx + 60.
    const int32_t gx = sx + int32_t(std::lround(length * std::cos(a) / (length > 200 ? 1.42 : 1)));
    const int32_t gy = sy + int32_t(std::lround(length * std::sin(a) / (length > 200 ? 1.42 : 1)));
    // The goal can fall outside the map. The label lookup below has no bounds check, so it relies
    // on open() refusing such cells.
    if (!m.open(gx, gy)) continue;
    const bool same = label[size_t(sy) * SIDE + sx] == label[size_t(gy) * SIDE + gx];
    if (same != reachable) continue;
    s.sx = sx, s.sy = sy, s.gx = gx, s.gy = gy;
    return true;
  }
  return false;
}

Maps& maps() {
  static Maps m = [] {
    Maps r;
    // One generator serves all the picks in turn, so adding or reordering a layout or length
    // changes the pairs chosen after it.
    std::mt19937 rng(7);
    for (int l = 0; l < 4; ++l) {
      const int blocked[] = {30, 15, 30, 15};
      r.maps.push_back(std::make_unique<Ascii_Path_Map>(
          testing_support::make_layout(static_cast<Layout>(l), SIDE, blocked[l], 100 + uint32_t(l))));
      std::vector<int32_t> sizes;
      const auto label = testing_support::components(*r.maps.back(), sizes);
      for (int len = 0; len < 3; ++len)
        for (bool reachable : {true, false}) {
          Scenario s{l, len, reachable, 0, 0, 0, 0};
          // At most 4 x 3 x 2 = 24 scenarios result; a combination for which pick() finds nothing
          // has no row in the output.
          if (pick(*r.maps.back(), label, sizes, LENGTHS[len], reachable, rng, s)) r.scenarios.push_back(s);
        }
    }
    return r;
  }();
  return m;
}

struct Run {
  double ns;
  int32_t cells;
};

Run run_finder(const Scenario& s, int32_t effort) {
  Ascii_Path_Map& m = *maps().maps[size_t(s.layout)];
  KVO_Path_Finder& f = path_finder();
  f.set_map(0, 0, &m);
  // The effort is a global that other runs also read, so it is saved here and put back before
  // returning.
  const int32_t saved = path_search_effort;
  path_search_effort = effort;
  KVO_Path_Unit u = testing_support::land_unit(s.sx + 0.5f, s.sy + 0.5f);
  KVO_Path path;
  double best = 1e18;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f.search(s.sx, s.sy, s.gx, s.gy, &u, 0, -1, nullptr, -1, -1, &path, 0);
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  path_search_effort = saved;
  // The count is read from the finder after the loop and belongs to the last search; the five
  // repeats ask the same question.
  return {best, f.get_expanded_count()};
}

Run run_dijkstra(const Scenario& s) {
  const Ascii_Path_Map& m = *maps().maps[size_t(s.layout)];
  double best = 1e18;
  int32_t cells = 0;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // The result is still alive when the clock is read, so freeing it is not part of the time.
    const auto r = testing_support::plain_dijkstra(m, s.sx, s.sy, s.gx, s.gy);
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    cells = r.expanded;
  }
  return {best, cells};
}

void BM_Search(benchmark::State& state) {
  // The first argument is the scenario's index and the second the effort. The benchmark's name
  // shows only these numbers, so the label below spells the scenario out.
  const Scenario& s = maps().scenarios[size_t(state.range(0))];
  Ascii_Path_Map& m = *maps().maps[size_t(s.layout)];
  KVO_Path_Finder& f = path_finder();
  f.set_map(0, 0, &m);
  const int32_t saved = path_search_effort;
  path_search_effort = int32_t(state.range(1));
  KVO_Path_Unit u = testing_support::land_unit(s.sx + 0.5f, s.sy + 0.5f);
  KVO_Path path;
  for (auto _ : state) benchmark::DoNotOptimize(f.search(s.sx, s.sy, s.gx, s.gy, &u, 0, -1, nullptr, -1, -1, &path, 0));
  state.counters["cells"] = f.get_expanded_count();
  path_search_effort = saved;
  state.SetLabel(std::string(LAYOUT_NAMES[s.layout]) + " " + LENGTH_NAMES[s.length] +
                 (s.reachable ? " reachable" : " unreachable"));
}

void BM_Dijkstra(benchmark::State& state) {
  const Scenario& s = maps().scenarios[size_t(state.range(0))];
  const Ascii_Path_Map& m = *maps().maps[size_t(s.layout)];
  int32_t cells = 0;
  for (auto _ : state) cells = testing_support::plain_dijkstra(m, s.sx, s.sy, s.gx, s.gy).expanded;
  state.counters["cells"] = cells;
  state.SetLabel(std::string(LAYOUT_NAMES[s.layout]) + " " + LENGTH_NAMES[s.length] +
                 (s.reachable ? " reachable" : " unreachable"));
}

void register_all() {
  // Registered at run time because the number of scenarios is known only once the maps exist. The
  // first maps() call also builds them here, outside any timed loop.
  for (size_t i = 0; i < maps().scenarios.size(); ++i) {
    benchmark::RegisterBenchmark("BM_Search/effort=-1", BM_Search)->Args({int64_t(i), -1})->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Search/effort=2500", BM_Search)->Args({int64_t(i), 2500})->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Dijkstra", BM_Dijkstra)->Args({int64_t(i)})->Unit(benchmark::kMicrosecond);
  }
}

void print_summary() {
  std::printf("\nSummary (best of runs; ratios are the plain Dijkstra's over the finder's at effort -1)\n");
  std::printf("%-8s %-6s %-11s | %10s %7s | %10s %7s | %10s %7s | %7s %7s\n", "layout", "length", "goal",
              "finder us", "cells", "eff2500us", "cells", "dijkstra", "cells", "time x", "cells x");
  double worst = 0;
  for (const Scenario& s : maps().scenarios) {
    const Run a = run_finder(s, -1), b = run_finder(s, 2500), d = run_dijkstra(s);
    // Only unreachable goals at effort -1 count towards the worst case.
    if (!s.reachable) worst = std::max(worst, a.ns);
    // Both ratios put Dijkstra on top: 20,000 cells against 500 prints 40.00. The divisor is
    // raised to at least 1 in case the finder expanded no cell.
    std::printf("%-8s %-6s %-11s | %10.1f %7d | %10.1f %7d | %10.1f %7d | %7.2f %7.2f\n", LAYOUT_NAMES[s.layout],
                LENGTH_NAMES[s.length], s.reachable ? "reachable" : "unreachable", a.ns / 1e3, a.cells, b.ns / 1e3,
                b.cells, d.ns / 1e3, d.cells, d.ns / a.ns, double(d.cells) / std::max(1, a.cells));
  }
  std::printf("worst unreachable search at effort -1: %.3f ms (first budget 2 ms)\n", worst / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
