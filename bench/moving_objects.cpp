// Movement updates of 50, 200 and 1,000 real moving objects given cross-map orders on a
// 255 x 255 map with scattered water, against a plain loop that touches every unit's
// position. Each unit plans with the passability tree, the avoidance search and the tile
// search as its orders need, in the world's own objects and obstruction index.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "testing/moving_world.h"

using testing_support::Moving_World;

namespace {

constexpr int SIDE = 255;
constexpr float DT = 0.05f;

// Scattered 3 x 3 ponds over the middle of the map; the outer bands where units start and
// end stay dry. A fixed linear congruential sequence keeps every run on the same map.
std::vector<std::string> pond_rows() {
  std::vector<std::string> rows(SIDE, std::string(SIDE, '.'));
  uint32_t seed = 12345;
  const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 1500; ++i) {
    const int x = 45 + int(next() % (SIDE - 90)), y = 2 + int(next() % (SIDE - 6));
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) rows[size_t(y + dy)][size_t(x + dx)] = '#';
  }
  return rows;
}

std::unique_ptr<Moving_World> crowd(int n) {
  auto mw = std::make_unique<Moving_World>(pond_rows(), DT);
  uint32_t seed = uint32_t(n);
  const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < n; ++i) {
    const float sy = 3.5f + float(next() % (SIDE - 7)), gy = 3.5f + float(next() % (SIDE - 7));
    const float sx = 3.5f + float(next() % 35), gx = float(SIDE - 4) - float(next() % 35) + 0.5f;
    KVO_Moving_Object* u = mw->make_unit(1 + i % 2, sx, sy);
    Moving_World::order(u, gx, gy, 0.5f);
  }
  return mw;
}

// The reference: the same number of positions, read and moved by one step each.
void touch(std::vector<KVO_Object_Vector>& positions) {
  for (KVO_Object_Vector& p : positions) p.x += DT, p.y += DT * 0.5f;
  benchmark::ClobberMemory();
}

void BM_Moving_Objects_Step(benchmark::State& state) {
  auto mw = crowd(int(state.range(0)));
  for (auto _ : state) mw->step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Touch_Positions(benchmark::State& state) {
  std::vector<KVO_Object_Vector> positions(size_t(state.range(0)));
  for (auto _ : state) touch(positions);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Moving_Objects_Step)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_Touch_Positions)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void print_summary() {
  std::printf("\nSummary: moving objects, 200 steps of %.2f s after the orders (the first step plans every path)\n",
              DT);
  for (int n : {50, 200, 1000}) {
    auto mw = crowd(n);
    const auto t0 = std::chrono::steady_clock::now();
    mw->step();
    const double first = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    const auto t1 = std::chrono::steady_clock::now();
    for (int s = 0; s < 200; ++s) mw->step();
    const double later = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count() / 200;
    std::vector<KVO_Object_Vector> positions(static_cast<size_t>(n));
    const auto t2 = std::chrono::steady_clock::now();
    for (int s = 0; s < 2000; ++s) touch(positions);
    const double plain = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t2).count() / 2000;
    std::printf("  %4d units: first step %9.1f us, later steps %8.1f us each, plain loop %6.2f us: %8.1f x\n", n, first,
                later, plain, later / plain);
  }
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
