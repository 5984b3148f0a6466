// The computer player's two long searches on the default world's 255 x 255 map with eight
// towns: a building placement (paint and scan) against a plain scan of every footprint of
// the painted grid, and an attack-target search over 1,024 candidates against testing the
// path to every candidate. Each prints the ratio, and how far a search sliced to 1 ms of the
// clock overran its budget, against the slowest single column or candidate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "ai/vorsk_main_decision_ai.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"
#include "world/vorsk_player.h"

namespace {

using Clock = std::chrono::steady_clock;
using Info = VORSK_Information_AI;
double us_since(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }
// The steady clock in milliseconds, cut to 32 bits. The world gets it as its ai_clock, so the
// budgets of the sliced searches run on real time.
uint32_t real_ms() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

// The world that all four benchmarks and the summary share. ok stays false unless every step of
// the constructor worked, so it must be tested before any other member is used. dir is declared
// ahead of game because game is built from its path and has to be destroyed before it.
struct Search_Game {
  testing_support::Temp_Dir dir;
  testing_support::Default_Game game{SKARN_GAME_DIR, dir.str()};
  VORSK_Main_Decision_AI* ai = nullptr;
  AI_Unit_Group* group = nullptr;
  bool ok = false;

  Search_Game() {
    if (!game.loaded) return;
    KVO_New_Game_Settings s = game.settings(8, 255, 5);
    for (int p = 2; p <= 8; ++p) s.computer[size_t(p)] = 1;
    if (!game.world.new_game(s, 1)) return;
    game.world.ai_clock = &real_ms;
    game.steps(1);
    auto* p2 = dynamic_cast<VORSK_Player*>(game.world.get_player(2));
    if (!p2 || !p2->ai) return;
    ai = p2->ai.get();
    KVO_Map& map = *game.world.map;
    p2->visible_map->reveal_rectangle(0, 0, map.width - 1, map.height - 1, false);
    // 1,024 soldiers of the other seven players, seen.
    int made = 0;
    // i % 6 gives the owners 3 to 8. The factors 7 and 13 spread the spots over 10.5 to 244.5 on
    // both axes: i = 1 lands at (17.5, 23.5). Only an object that was both made and accepted by
    // the AI's records counts, and the limit of 20,000 tries ends the loop when too many are
    // refused.
    for (int i = 0; made < Info::MAX_CANDIDATES && i < 20000; ++i) {
      auto* owner = game.world.get_player(3 + i % 6);
      KVO_Static_Object* o = owner->make_object(74, float(10 + (i * 7) % 235) + 0.5f, float(10 + (i * 13) % 235) + 0.5f, 0);
      if (o && ai->information_ai.add_object(o, 0)) ++made;
    }
    KVO_Static_Object* home = p2->objects->find_nearest(109, 0, 0, false, 0, nullptr, -1);
    if (!home || made < Info::MAX_CANDIDATES) return;
    group = ai->tactical_ai.create_group(1);
    group->type = AI_Unit_Group::LAND_ATTACK;
    // The group's single unit stands 4 tiles from the home and is the starting point of the path
    // tests in every_path(). If it cannot be made, unit_count is not 1 and ok stays false.
    if (KVO_Static_Object* leader = p2->make_object(74, home->x + 4, home->y, 0))
      group->add_unit(leader->id, game.world.time);
    ok = group->unit_count == 1;
  }

  // One placement of a house, sliced to the budget; the longest single call in *longest.
  std::optional<Info::Placed_Site> place(int32_t budget_ms, double* longest = nullptr, int* calls = nullptr) {
    game.world.ai_allowance_base = budget_ms;
    Info::Placement_Request q;
    std::optional<Info::Placed_Site> got;
    int n = 0;
    // q carries the unfinished search from one call to the next, so it must outlive the loop. No
    // site while the phase is still 1 means the budget ran out and the search goes on; any other
    // phase without a site means there is none.
    do {
      const auto t = Clock::now();
      got = ai->information_ai.find_building_placement(&HOUSE, -1, -1, 0, "", 0, 0, 0, 0, q, game.world.ai_time_ms());
      // The maximum is taken against the value already there, so the caller must start it at 0.
      if (longest) *longest = std::max(*longest, us_since(t));
      ++n;
    } while (!got && q.phase == 1);
    if (calls) *calls = n;
    // Kept for plain_scan(), which reads the outer box from it, and for the summary, which reads
    // the box and the best score.
    last = q;
    return got;
  }
  // The reference: every footprint of the painted outer box summed and tested.
  int32_t plain_scan() const {
    // Needs an earlier place(): both the box in last and the values in placement_grid come from
    // that search. The result is the highest footprint sum, or -1 when no footprint is free.
    const Info& in = ai->information_ai;
    const KVO_Map& map = *game.world.map;
    KVO_Master_Static_Object* m = ai->player->get_master(70);
    int32_t best = -1;
    for (int32_t l = last.outer[0]; l <= last.outer[2]; ++l)
      for (int32_t v = last.outer[1]; v <= last.outer[3]; ++v) {
        // A footprint is 2 x 2 cells with (l, v) as its high corner: l = 10, v = 20 covers x 9 to
        // 10 and y 19 to 20. One that leaves the map is skipped before the grid is read.
        if (l - 1 < 0 || v - 1 < 0 || l >= map.width || v >= map.height) continue;
        int32_t s = 0;
        bool blocked = false;
        for (int32_t y = v - 1; y <= v; ++y)
          for (int32_t x = l - 1; x <= l; ++x) {
            // A single cell of 255 rules out the whole footprint, whatever the other three hold.
            blocked = blocked || in.placement_grid.get_value(x, y) == 255;
            s += in.placement_grid.get_value(x, y);
          }
        if (blocked) continue;
        Placement_Query pq;
        pq.player = ai->player, pq.x = float(l) + 0.5f, pq.y = float(v) + 0.5f;
        pq.must_be_explored = 1, pq.check_elevation = 1, pq.check_objects = 1, pq.check_flat_objects = 1,
        pq.use_clearance = 1;
        // The placement test runs on every footprint that is not blocked, even one whose sum
        // cannot beat the best so far. That is the cost the real search is measured against.
        if (m->check_placement(pq) == PLACE_FREE) best = std::max(best, s);
      }
    return best;
  }
  const Info::Seen_Record* target(int32_t budget_ms, double* longest = nullptr) {
    game.world.ai_allowance_base = budget_ms;
    Info::Attack_Search search;
    int32_t found = 0;
    const Info::Seen_Record* r = nullptr;
    // As in place(), search holds the progress between calls. A null result with search.active
    // still set means out of time; null with it cleared means no target was found.
    do {
      const auto t = Clock::now();
      r = ai->information_ai.find_attack_target(-1, *group, game.world.ai_time_ms(), found, 0, 0, search);
      if (longest) *longest = std::max(*longest, us_since(t));
    } while (!r && search.active);
    candidates = search.candidates.size();
    return r;
  }
  // The reference: the path to every candidate tested.
  size_t every_path() {
    KVO_Static_Object* leader = game.world.get_object(group->get_unit(0));
    size_t reachable = 0;
    for (const Info::Seen_Record& s : ai->information_ai.seen) {
      // Skips empty records and the owners 0 to 2, which leaves the players 3 to 8 whose soldiers
      // the constructor made.
      if (s.id == -1 || s.owner < 3) continue;
      KVO_Static_Object* o = game.world.get_object(s.id);
      // The vector takes the object's z before its y. A record whose object no longer exists is
      // passed over.
      if (o && leader->canPath(KVO_Object_Vector{o->x, o->z, o->y}, leader->get_max_range(), o->id, nullptr, -1, -1, 1))
        ++reachable;
    }
    return reachable;
  }

  static inline const Info::Placement_Item HOUSE{70, 2, "House", false};
  Info::Placement_Request last;
  size_t candidates = 0;
};

// Built on the first call and then reused. The benchmarks call it ahead of their timing loops, so
// making the world is not part of any measurement.
Search_Game& search_game() {
  static Search_Game g;
  return g;
}

void BM_Placement(benchmark::State& state) {
  Search_Game& g = search_game();
  if (!g.ok) return state.SkipWithError("the default data is not built");
  // A budget of 1 << 30 ms is about 12 days, so in practice the clock never cuts the search and
  // its whole time is measured.
  for (auto _ : state) benchmark::DoNotOptimize(g.place(1 << 30));
}
void BM_Placement_Plain_Scan(benchmark::State& state) {
  Search_Game& g = search_game();
  if (!g.ok) return state.SkipWithError("the default data is not built");
  // Untimed; it paints the grid and sets the box that plain_scan() reads.
  g.place(1 << 30);
  for (auto _ : state) benchmark::DoNotOptimize(g.plain_scan());
}
void BM_Attack_Target(benchmark::State& state) {
  Search_Game& g = search_game();
  if (!g.ok) return state.SkipWithError("the default data is not built");
  for (auto _ : state) benchmark::DoNotOptimize(g.target(1 << 30));
}
void BM_Attack_Target_Every_Path(benchmark::State& state) {
  Search_Game& g = search_game();
  if (!g.ok) return state.SkipWithError("the default data is not built");
  for (auto _ : state) benchmark::DoNotOptimize(g.every_path());
}
BENCHMARK(BM_Placement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Placement_Plain_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Attack_Target)->Unit(benchmark::kMillisecond);
// The count is fixed at three because one pass already tests a path to every candidate; the other
// benchmarks leave the count to the library.
BENCHMARK(BM_Attack_Target_Every_Path)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints mean times over five rounds, except for the path test, which runs once. The two placement
// scores stand side by side so that a search that is faster but finds a worse site shows up.
void print_summary() {
  Search_Game& g = search_game();
  if (!g.ok) return;
  constexpr int ROUNDS = 5;
  double place_us = 0, scan_us = 0, target_us = 0, paths_us = 0;
  int32_t score = -1, plain = -1;
  for (int i = 0; i < ROUNDS; ++i) {
    auto t = Clock::now();
    g.place(1 << 30);
    place_us += us_since(t);
    // Taken from the same placement whose box and grid the plain scan reads next, so both scores
    // are for one painted area.
    score = g.last.best_score;
    t = Clock::now();
    plain = g.plain_scan();
    scan_us += us_since(t);
    t = Clock::now();
    g.target(1 << 30);
    target_us += us_since(t);
  }
  auto t = Clock::now();
  const size_t reachable = g.every_path();
  paths_us = us_since(t);
  // Sliced to 1 ms: the longest call against the budget plus the slowest column or
  // candidate (a whole search's time over its column count or candidates is a floor).
  double longest_place = 0, longest_target = 0;
  int calls = 0;
  g.place(1, &longest_place, &calls);
  // Both ends of the box belong to it, hence the + 1: columns 100 to 139 are 40. The mean time of
  // a whole placement divided by this estimates one column.
  const double columns = double(g.last.outer[2] - g.last.outer[0] + 1);
  g.target(1, &longest_target);
  std::printf("\nSummary: 255 x 255 map, eight towns, %zu attack candidates (%zu reachable)\n", g.candidates, reachable);
  std::printf("  placement %9.1f us (score %d) against a plain scan of the painted box %9.1f us (score %d): %5.2f\n",
              place_us / ROUNDS, score, scan_us / ROUNDS, plain, (place_us / ROUNDS) / (scan_us / ROUNDS));
  std::printf("  attack target %9.1f us against the path to every candidate %9.1f us: %5.3f\n", target_us / ROUNDS,
              paths_us, (target_us / ROUNDS) / paths_us);
  std::printf("  sliced to 1 ms: placement in %d calls, longest %7.1f us (budget 1000 us + a column ~%6.1f us)\n",
              calls, longest_place, (place_us / ROUNDS) / columns);
  // At least 1 in the divisor, so that a search without candidates does not divide by zero.
  std::printf("  sliced to 1 ms: attack target longest call %7.1f us (budget 1000 us + a candidate ~%6.1f us)\n",
              longest_target, paths_us / double(std::max<size_t>(1, g.candidates)));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Runs whatever benchmarks were selected; if none of them built the world, the summary does so
  // itself.
  print_summary();
  benchmark::Shutdown();
  return 0;
}
