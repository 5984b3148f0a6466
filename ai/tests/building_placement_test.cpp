// The computer player's building placement on real default-world games: planned hints,
// slicing by the AI clock, the inner box, and a brute-force scan of the painted grid that
// must agree with the search on land, coast and island maps.
#include <cmath>

#include "ai/tests/computer_player_fixture.h"
#include "ai/vorsk_information_ai.h"
#include "world/kvo_map.h"
#include "world/kvo_visible_map.h"

namespace {

using Info = VORSK_Information_AI;

// The AI clock of these tests: every reading is one millisecond later.
uint32_t ticks = 0;
uint32_t ticking_clock() { return ticks++; }

class Building_Placement : public Computer_Player {
 protected:
  Info& info() { return ai(2).information_ai; }
  // Runs one search to its end, calling again while it asks to; the number of calls in
  // *calls.
  std::optional<Info::Placed_Site> search(const Info::Placement_Item& item, int* calls = nullptr) {
    Info::Placement_Request q;
    int n = 0;
    std::optional<Info::Placed_Site> got;
    do {
      got = info().find_building_placement(&item, -1, -1, 0, "", 0, 0, 0, 0, q, g->world.ai_time_ms());
      ++n;
    } while (!got && q.phase == 1 && n < 100000);
    if (calls) *calls = n;
    last = q;
    return got;
  }
  // A copy of the house under another id, so the test has a prototype of each kind.
  void add_prototype_as(int16_t id, int16_t from = 70) {
    auto& masters = player(2).masters;
    if (masters.size() <= size_t(id)) masters.resize(size_t(id) + 1);
    masters[size_t(id)].reset(masters[size_t(from)]->clone());
    masters[size_t(id)]->id = id;
  }
  Info::Placement_Request last;
};

// What the search must have found, by a plain scan of the painted grid: the highest score
// among the footprints it may take; the chosen site must score exactly that.
struct Oracle_Answer {
  int32_t best = -1;
  bool chosen_valid = false;
  int32_t chosen_score = -1;
};
Oracle_Answer brute_force(Info& in, VORSK_Player& p, const Info::Placement_Request& q, int32_t cx, int32_t cy) {
  const int32_t n = int32_t(q.size), h = n / 2, k = q.kind;
  const bool odd = n % 2 == 1;
  const bool tight = k == 4 || k == 6 || k == 8 || k == 10 || k == 12 || k == 14;
  const int32_t lo = tight ? h : h + 1, hi = tight ? (odd ? h : h - 1) : (odd ? h + 1 : h);
  const KVO_Map& map = *p.world->map;
  KVO_Master_Static_Object* m = p.get_master(q.master);
  Oracle_Answer out;
  for (int32_t l = q.outer[0]; l <= q.outer[2]; ++l)
    for (int32_t v = q.outer[1]; v <= q.outer[3]; ++v) {
      if ((k == 3 || k == 4 || k == 12) && l >= q.inner[0] && l <= q.inner[2] && v >= q.inner[1] && v <= q.inner[3])
        continue;
      if (l - lo < 0 || v - lo < 0 || l + hi >= map.width || v + hi >= map.height) continue;
      int32_t s = 0;
      bool blocked = false;
      for (int32_t y = v - lo; y <= v + hi; ++y)
        for (int32_t x = l - lo; x <= l + hi; ++x) {
          blocked = blocked || in.placement_grid.get_value(x, y) == 255;
          s += in.placement_grid.get_value(x, y);
        }
      if (blocked) continue;
      if (k == 1 || k == 2 || k == 11 || k == 13) {
        const double d = std::hypot(double(l - cx), double(v - cy));
        if (d >= 11 && s - int32_t((d - 10) / 5) > n * n * 60) s -= int32_t((d - 10) / 5);
      }
      Placement_Query pq;
      pq.player = &p, pq.x = float(l) + 0.5f, pq.y = float(v) + 0.5f;
      pq.must_be_explored = 1, pq.check_elevation = 1, pq.check_objects = 1, pq.check_flat_objects = 1,
      pq.use_clearance = 1;
      const bool chosen = l == q.best_x && v == q.best_y;
      if (!chosen && s <= out.best) continue;
      const bool free = m->check_placement(pq) == PLACE_FREE;
      if (chosen) out.chosen_valid = free, out.chosen_score = s;
      if (free && s > out.best) out.best = s;
    }
  return out;
}

// A planned hint is the answer at once: the grid is not painted and the hint becomes used.
TEST_F(Building_Placement, PlannedHintReturnsItsTileUnpainted) {
  start(2, {2});
  g->steps(2);
  Info& in = info();
  in.placement_grid.fill(7);
  in.set_placement_hint(70, 30, 31, 0);
  const auto got = search({70, 2, "House", false});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->x, 30.0f) << "even sizes give the corner";
  EXPECT_EQ(got->y, 31.0f);
  EXPECT_EQ(in.placement_grid.get_max_value(), 7);
  EXPECT_EQ(in.hints[0].state, 1);
  EXPECT_EQ(in.has_used_hint_near(70, 31, 32, 1), 1);
  // Hints grow by doubling past the 200 they start with.
  for (int i = 0; i < 200; ++i) in.set_placement_hint(12, i % 200, i / 200, 2);
  EXPECT_EQ(in.hints.size(), 400u);
  EXPECT_EQ(in.change_placement_hint(12, 5, 0, 3), 6);
  EXPECT_EQ(in.hints[6].master, -1);
  EXPECT_EQ(in.change_placement_hint(12, 5, 0, 3), 400) << "a freed hint is gone";
}

// A search sliced to 0, 1 or 5 ms of the AI clock takes more calls and finds the same site
// as one given all the time it wants.
TEST_F(Building_Placement, SlicedSearchesFindWhatAWholeOneFinds) {
  start(2, {2});
  g->steps(2);
  g->world.ai_clock = &ticking_clock;
  const Info::Placement_Item house{70, 2, "House", false};
  g->world.ai_allowance_base = 1 << 30;
  const uint32_t seed = 99;
  skarn_srand(seed);
  int whole_calls = 0;
  const auto whole = search(house, &whole_calls);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole_calls, 1);
  for (int budget : {0, 1, 5}) {
    g->world.ai_allowance_base = budget;
    skarn_srand(seed);
    int calls = 0;
    const auto sliced = search(house, &calls);
    ASSERT_TRUE(sliced) << budget;
    EXPECT_EQ(sliced->x, whole->x) << budget;
    EXPECT_EQ(sliced->y, whole->y) << budget;
    EXPECT_GT(calls, 10) << budget;
  }
  g->world.ai_clock = nullptr;
}

// Every kind the default world has, and test prototypes of the kinds it lacks (3 and 12
// keep out of the inner box, 9 may stand there), on 50 seeded maps of the three shapes:
// the search's site scores what a plain scan of the painted grid finds best, its footprint
// holds no blocked cell and the prototype's own placement test takes it.
TEST_F(Building_Placement, SearchAgreesWithABruteForceScan) {
  struct Kind_Case {
    int16_t master;
    float size;
  };
  const Kind_Case kinds[] = {{70, 2}, {12, 3}, {109, 4}, {68, 3}, {562, 3}, {84, 3}, {79, 2}, {598, 2}};
  const int map_types[] = {14, 11, 10};
  int searched = 0, found = 0, inner_taken = 0;
  for (int seed = 1; seed <= 50; ++seed) {
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    g->game->game_settings.set_map_type(map_types[seed % 3]);
    KVO_New_Game_Settings s = g->settings(2, 64, seed);
    s.computer[2] = 1;
    ASSERT_TRUE(g->world.new_game(s, 1));
    // Sites must be explored; the far ring of kinds 3 and 12 is not at the start.
    player(2).visible_map->explore_all();
    g->steps(1);
    add_prototype_as(79);
    add_prototype_as(598);
    const Kind_Case& c = kinds[size_t(seed) % std::size(kinds)];
    const auto got = search({c.master, c.size, "x", false});
    ++searched;
    const Info::Placement_Request q = last;
    const KVO_Static_Object* town = nullptr;
    for (int32_t id : info().own_buildings.ids)
      if (KVO_Static_Object* o = g->world.get_object(id); o && o->master->id == 109) town = o;
    ASSERT_TRUE(town);
    const Oracle_Answer want = brute_force(info(), player(2), q, int32_t(town->x), int32_t(town->y));
    if (!got) {
      EXPECT_EQ(want.best, -1) << "seed " << seed << " master " << c.master;
      continue;
    }
    ++found;
    EXPECT_TRUE(want.chosen_valid) << "seed " << seed << " master " << c.master;
    EXPECT_EQ(want.chosen_score, want.best) << "seed " << seed << " master " << c.master;
    EXPECT_EQ(q.best_score, want.best) << "seed " << seed << " master " << c.master;
    const bool inside = q.best_x >= q.inner[0] && q.best_x <= q.inner[2] && q.best_y >= q.inner[1] && q.best_y <= q.inner[3];
    if (c.master == 79 || c.master == 598) {
      EXPECT_FALSE(inside) << "seed " << seed;
    }
  }
  // Searched without an item, round a point away from the town: a town centre may take the
  // inner box, a kind-3 building never; each success leaves a planned hint.
  for (int16_t master : {int16_t(109), int16_t(79)}) {
    Info::Placement_Request q;
    std::optional<Info::Placed_Site> got;
    const KVO_Map& map = *g->world.map;
    for (int i = 0; i < 1000 && !got && (i == 0 || q.phase == 1); ++i)
      got = info().find_building_placement(nullptr, -1, master, master == 109 ? 4 : 2, "x", 8, 9, map.width / 2,
                                           map.height / 2, q, g->world.ai_time_ms());
    ASSERT_TRUE(got) << master;
    EXPECT_TRUE(got->hint_only);
    const bool inside = q.best_x >= q.inner[0] && q.best_x <= q.inner[2] && q.best_y >= q.inner[1] && q.best_y <= q.inner[3];
    if (master == 109) inner_taken += inside;
    else EXPECT_FALSE(inside);
    bool hinted = false;
    for (const Info::Hint& h : info().hints) hinted = hinted || (h.master == master && h.state == 0 && h.x == q.best_x);
    EXPECT_TRUE(hinted) << master;
  }
  EXPECT_EQ(searched, 50);
  EXPECT_GE(found, 45) << "a start area has room for most buildings";
  EXPECT_GT(inner_taken, 0) << "a second town centre may stand close in";
}

}  // namespace
