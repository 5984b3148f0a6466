// Movement updates of 50, 200 and 1,000 group movers given cross-map orders on a 255 x 255
// map, against a plain loop that touches every mover's position. Each mover plans with the
// passability tree, the avoidance search and the tile search as its orders need.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "testing/ascii_path_map.h"
#include "units/groups/kvo_group_mover.h"
#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_move_order.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_game_world.h"

using testing_support::Ascii_Path_Map;

namespace {

// Measures a Crowd in two ways: as registered benchmarks at three sizes, and in a summary that
// separates the first step from the 200 that follow. A Crowd builds its world, map and planners
// once and gives each mover a path and an order; after that step() is called repeatedly and
// carries all the state forward. The plain loop in touch() supplies the divisor of the printed
// ratio.
constexpr int SIDE = 255;
constexpr float DT = 0.05f;

// Declaration order matters: trees and avoidance are given the address of map, so map has to be
// built before them. Movers hold pointers to members and leaders, so a Crowd must stay where it
// was built, and movers stands last so that it is destroyed first.
struct Crowd {
  explicit Crowd(int n)
      : map(testing_support::make_layout(testing_support::Layout::random, SIDE, 15, 3)), trees(&map), avoidance(&map) {
    world.world_state = KVO_Game_World::STATE_RUNNING;
    world.step_seconds = DT;
    trees.add_tree({1, 0, 0});
    path_finder().set_map(0, 0, &map);
    std::mt19937 rng{static_cast<uint32_t>(n)};
    const auto open_point = [&](int x0, int x1) {
      for (;;) {
        // Draws y from 5 to 249 and x from x0 up to, not including, x1. Blocked cells are redrawn
        // without a limit on tries, so the strip needs at least one open cell.
        const int x = x0 + int(rng() % uint32_t(x1 - x0)), y = 5 + int(rng() % (SIDE - 10));
        if (map.open(x, y)) return KVO_Vector3{x + 0.5f, 0, y + 0.5f};
      }
    };
    // Sized once before the loop, because each mover points at its element and a later
    // reallocation would leave that pointer dangling.
    leaders.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
      leaders[size_t(i)] = testing_support::land_unit(0, 0);
      leaders[size_t(i)].id = 5000 + i;
      auto g = std::make_unique<KVO_Group_Mover>(KVO_Movement_Services{&world, &map, &trees, &avoidance});
      const KVO_Vector3 a = open_point(5, 40), b = open_point(SIDE - 40, SIDE - 5);
      g->set_position(a.x, a.y, 0);
      g->max_speed = 1.0f;
      g->set_turn_radius(0.5f, 1.0f);
      g->leader = &leaders[size_t(i)];
      KVO_Path* p = world.new_path();
      p->append_waypoint(a);
      p->append_waypoint(b);
      g->get_move_order()->follow_path_to_target(p, 0.5f, -1);
      g->get_move_order()->kind = 2;
      movers.push_back(std::move(g));
    }
  }
  void step() {
    // A step of 0.05 s adds 50 to the clock. The cast drops fractions, so a step under a
    // thousandth of a second would add nothing.
    world.time += uint32_t(DT * 1000);
    for (size_t i = 0; i < movers.size(); ++i) {
      const KVO_Vector3 p = movers[i]->get_position();
      // The leader is brought to the mover's present position before steering, which would
      // otherwise work with a leader left one step behind.
      leaders[i].x = p.x, leaders[i].y = p.y;
      movers[i]->update_steering(0);
      movers[i]->commit_movement();
    }
  }
  KVO_Game_World world;
  Ascii_Path_Map map;
  KVO_Passability_Tree_Cache trees;
  KVO_Avoidance_Polygon_Set avoidance;
  std::vector<KVO_Path_Unit> leaders;
  std::vector<std::unique_ptr<KVO_Group_Mover>> movers;
};

// The reference: the same movers' positions, read and moved by one step each.
void touch(std::vector<KVO_Vector3>& positions) {
  for (KVO_Vector3& p : positions) p.x += DT, p.y += DT * 0.5f;
  benchmark::ClobberMemory();
}

void BM_Movement_Step(benchmark::State& state) {
  // Built outside the timed loop, so the set-up is not counted, but the first timed step still is.
  Crowd crowd(int(state.range(0)));
  for (auto _ : state) crowd.step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Touch_Positions(benchmark::State& state) {
  std::vector<KVO_Vector3> positions(size_t(state.range(0)));
  for (auto _ : state) touch(positions);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Movement_Step)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Touch_Positions)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void print_summary() {
  std::printf("\nSummary: 200 steps of %.2f s after the orders are given (first step plans every path)\n", DT);
  for (int n : {50, 200, 1000}) {
    Crowd crowd(n);
    const auto t0 = std::chrono::steady_clock::now();
    crowd.step();
    const double first = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    const auto t1 = std::chrono::steady_clock::now();
    for (int s = 0; s < 200; ++s) crowd.step();
    // Averaged over the 200 steps: 100,000 us in all prints as 500 us each, and against a plain
    // loop of 0.25 us as 2000.0 x.
    const double later = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count() / 200;
    std::vector<KVO_Vector3> positions(static_cast<size_t>(n));
    const auto t2 = std::chrono::steady_clock::now();
    for (int s = 0; s < 2000; ++s) touch(positions);
    const double plain = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t2).count() / 2000;
    std::printf("  %4d movers: first step %9.1f us, later steps %8.1f us each, plain loop %6.2f us: %8.1f x\n", n,
                first, later, plain, later / plain);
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
