// Ten formations of 50 members crossing a 255 x 255 map: the time of the world's formation
// step (every formation's update and commit, which steer every member) against a plain loop
// that touches every member's position through the world.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/core/random.h"
#include "objects/kvo_moving_object.h"
#include "testing/moving_world.h"
#include "units/groups/kvo_formation.h"
#include "units/unit_ai/unit_ai_module.h"
#include "world/kvo_game_world.h"

namespace {

constexpr int SIDE = 255;
constexpr float DT = 0.05f;
constexpr int FORMATIONS = 10, MEMBERS = 50;

// A closed ring of '#' around 253 x 253 open cells, so nothing stands in the way inside the
// border.
std::vector<std::string> open_rows() {
  std::vector<std::string> rows(SIDE, std::string(SIDE, '.'));
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x)
      if (x == 0 || y == 0 || x == SIDE - 1 || y == SIDE - 1) rows[size_t(y)][size_t(x)] = '#';
  return rows;
}

// Each user builds its own March from the same seed and layout, so one measurement doesn't start
// from where another left its units.
struct March {
  March() : mw(open_rows(), DT) {
    skarn_srand(1);
    mw.walkers[1]->unit_class = 32;   // soldiers, who join formations
    for (int f = 0; f < FORMATIONS; ++f) {
      // Formations start 23 apart, from 12.5 to 219.5. Each is a block of ten columns and five
      // rows at half-unit spacing, so the last one reaches down to 221.5, still inside the border.
      const float y0 = 12.5f + float(f) * 23;
      KVO_Formation* form = mw.world.new_formation(1);
      form->player = 1;
      for (int i = 0; i < MEMBERS; ++i) {
        KVO_Moving_Object* u = mw.make_unit(1, 10.5f + float(i % 10) * 0.5f, y0 + float(i / 10) * 0.5f);
        u->unit_ai = new UnitAIModule(u, 10);
        form->add_member(u->id, -1);
      }
      // These come after the member loop so that they work on all 50 members, and before the order
      // to march.
      form->update_from_members(0);
      form->center_on_nearest_member();
      form->move_to(nullptr, 240.5f, y0 + 1, 0, 0, 1);
      // Ids are kept instead of pointers; every later use looks the formation up again and skips
      // one that is gone.
      formations.push_back(form->id);
    }
  }
  // The formations' part of a world step, then the members' own updates.
  void formation_step() {
    // The clock and the step count are advanced by hand because only this part of a world step
    // runs here; DT gives 50 ms.
    mw.world.time += uint32_t(DT * 1000);
    ++mw.world.step;
    mw.world.update_formations(1);
  }
  // Carries out the movement that formation_step steered. Callers run it after each formation step
  // and outside the timed part.
  void member_step() {
    for (KVO_Moving_Object* u : mw.units) u->update();
  }
  // The reference: every member's position read through the world, as the formation does.
  double touch() {
    // The sum gives the reads a result, and DoNotOptimize keeps the compiler from dropping the
    // loop.
    double s = 0;
    for (int32_t id : formations)
      if (KVO_Formation* f = mw.world.get_formation(id))
        for (int32_t i = 0; i < f->member_count; ++i)
          if (KVO_Static_Object* o = mw.world.get_object(f->member_ids[size_t(i)])) s += double(o->x) + double(o->y);
    benchmark::DoNotOptimize(s);
    return s;
  }
  testing_support::Moving_World mw;
  std::vector<int32_t> formations;
};

void BM_Formation_Step(benchmark::State& state) {
  March m;
  for (auto _ : state) {
    m.formation_step();
    state.PauseTiming();
    m.member_step();
    state.ResumeTiming();
  }
  // One iteration counts as 10 x 50 = 500 items, even if some members have left their formation by
  // then.
  state.SetItemsProcessed(state.iterations() * FORMATIONS * MEMBERS);
}

// No step runs here, so the positions read are those of the starting layout.
void BM_Touch_Members(benchmark::State& state) {
  March m;
  for (auto _ : state) m.touch();
  state.SetItemsProcessed(state.iterations() * FORMATIONS * MEMBERS);
}

BENCHMARK(BM_Formation_Step)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Touch_Members)->Unit(benchmark::kMicrosecond);

void print_summary() {
  March m;
  double formation_us = 0;
  int steps = 0;
  // 400 steps of 0.05 s are 20 s of marching. The clock is read around formation_step alone, so
  // the members' own updates stay out of the sum.
  for (; steps < 400; ++steps) {
    const auto t0 = std::chrono::steady_clock::now();
    m.formation_step();
    formation_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    m.member_step();
  }
  // Counted after the march. touch below walks the same remaining members, so its time belongs to
  // this count, not necessarily to 500.
  int32_t members = 0;
  for (int32_t id : m.formations)
    if (KVO_Formation* f = m.mw.world.get_formation(id)) members += f->member_count;
  const auto t1 = std::chrono::steady_clock::now();
  // One pass is short, so the time is averaged over 4000.
  for (int s = 0; s < 4000; ++s) m.touch();
  const double plain = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t1).count() / 4000;
  const double per_step = formation_us / steps;
  std::printf("\nSummary: %d formations of %d on %dx%d, %d steps of %.2f s (%d members still in formation)\n",
              FORMATIONS, MEMBERS, SIDE, SIDE, steps, DT, members);
  std::printf("  formation step %9.1f us, plain loop over the members %7.2f us: %8.1f x\n", per_step, plain,
              per_step / plain);
}

}  // namespace

// The summary doesn't depend on which benchmarks were selected, but an unrecognised argument ends
// the program before anything is measured.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
