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

// The scan re-done plainly on the painted grid, in its order, with the replacement rule (for
// kinds without hint or wall rules and no hints placed): a higher sum always replaces, so bs
// ends as the best sum of any footprint the prototype's placement test takes.
void tie_scan(Info& in, VORSK_Player& p, const Info::Placement_Request& q, int32_t& bx, int32_t& by, int32_t& bs) {
  const int32_t n = int32_t(q.size), h = n / 2, k = q.kind;
  const bool odd = n % 2 == 1;
  const bool tight = k == 4 || k == 6 || k == 8 || k == 10 || k == 12 || k == 14;
  const int32_t lo = tight ? h : h + 1, hi = tight ? (odd ? h : h - 1) : (odd ? h + 1 : h);
  const KVO_Map& map = *p.world->map;
  KVO_Master_Static_Object* m = p.get_master(q.master);
  auto d2 = [&](int32_t x, int32_t y) {
    return int64_t(x - q.centre_x) * (x - q.centre_x) + int64_t(y - q.centre_y) * (y - q.centre_y);
  };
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
        const double d = std::hypot(double(l - q.centre_x), double(v - q.centre_y));
        if (d >= 11 && s - int32_t((d - 10) / 5) > n * n * 60) s -= int32_t((d - 10) / 5);
      }
      bool take = bx < 0 || s > bs;
      if (!take && s == bs) {
        const int64_t d = d2(l, v) - d2(bx, by);
        take = d <= -2 || (d > -2 && d < 2 && skarn_rand() % 2 == 1);
      }
      if (!take) continue;
      // Tested where the building would stand: an even footprint on the tile's corner.
      Placement_Query pq;
      pq.player = &p, pq.x = odd ? float(l) + 0.5f : float(l), pq.y = odd ? float(v) + 0.5f : float(v);
      pq.must_be_explored = 1, pq.check_elevation = 1, pq.check_objects = 1, pq.check_flat_objects = 1,
      pq.use_clearance = 1;
      if (m->check_placement(pq) == PLACE_FREE) bx = l, by = v, bs = s;
    }
}

// A planned hint is the answer at once: the grid is not painted and the hint becomes used.
TEST_F(Building_Placement, PlannedHintReturnsItsTileUnpainted) {
  start(2, {2});
  g->steps(2);
  Info& in = info();
  // Hints of its own first placements aside.
  std::fill(in.hints.begin(), in.hints.end(), Info::Hint{});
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
  g->world.ai_allowance_base = 1 << 30;
  // Open flat ground away from the town: every footprint sums the same, so the nearer site
  // wins by 2 or more in squared distance and a coin decides closer ties; the rule replayed
  // with the same coins picks the same site, for several coin sequences.
  player(2).visible_map->explore_all();
  KVO_Static_Object* home = nullptr;
  for (int32_t id : info().own_buildings.ids)
    if (KVO_Static_Object* o = g->world.get_object(id); o && o->master->id == 109) home = o;
  ASSERT_TRUE(home);
  const int32_t cx = home->x < 32 ? 50 : 12, cy = home->y < 32 ? 50 : 12;
  for (uint32_t coins : {1u, 2u, 3u, 4u}) {
    skarn_srand(coins);
    const uint32_t state = skarn_rand_state();
    Info::Placement_Request q;
    const auto got = info().find_building_placement(nullptr, -1, 70, 2, "House", 0, 3, cx, cy, q, 0);
    ASSERT_TRUE(got) << coins;
    skarn_set_rand_state(state);
    int32_t bx = -1, by = -1, bs = -1;
    tie_scan(info(), player(2), q, bx, by, bs);
    EXPECT_EQ(bx, q.best_x) << coins;
    EXPECT_EQ(by, q.best_y) << coins;
    EXPECT_LE(std::abs(q.best_x - cx) + std::abs(q.best_y - cy), 3) << "near the centre";
  }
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
    // The old game goes first: its end frees the string library the new one reads.
    g.reset();
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    g->game->set_map_type(map_types[seed % 3]);
    KVO_New_Game_Settings s = g->settings(2, 64, seed);
    s.computer[2] = 1;
    ASSERT_TRUE(g->world.new_game(s, 1));
    // Sites must be explored; the far ring of kinds 3 and 12 is not at the start.
    player(2).visible_map->explore_all();
    g->steps(1);
    add_prototype_as(79);
    add_prototype_as(598);
    const Kind_Case& c = kinds[size_t(seed) % std::size(kinds)];
    const uint32_t coins = skarn_rand_state();
    const auto got = search({c.master, c.size, "x", false});
    ++searched;
    const Info::Placement_Request q = last;
    // The same scan by the stated rule, with the same coins: equal sums go to the site
    // nearer the centre by 2 or more in squared distance, else to a coin.
    skarn_set_rand_state(coins);
    int32_t bx = -1, by = -1, bs = -1;
    tie_scan(info(), player(2), q, bx, by, bs);
    EXPECT_EQ(bx, q.best_x) << "seed " << seed;
    EXPECT_EQ(by, q.best_y) << "seed " << seed;
    if (!got) {
      EXPECT_EQ(bx, -1) << "seed " << seed << " master " << c.master;
      continue;
    }
    ++found;
    EXPECT_EQ(q.best_score, bs) << "seed " << seed << " master " << c.master;
    const bool inside = q.best_x >= q.inner[0] && q.best_x <= q.inner[2] && q.best_y >= q.inner[1] && q.best_y <= q.inner[3];
    if (c.master == 79 || c.master == 598) {
      EXPECT_FALSE(inside) << "seed " << seed;
    }
  }
  // Searched without an item, round a point of open land beside the town: a town centre may
  // take the inner box, a kind-3 building never; each success leaves a planned hint.
  g.reset();
  g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
  g->game->set_map_type(14);
  KVO_New_Game_Settings land = g->settings(2, 64, 4);
  land.computer[2] = 1;
  ASSERT_TRUE(g->world.new_game(land, 1));
  player(2).visible_map->explore_all();
  g->steps(1);
  add_prototype_as(79);
  KVO_Static_Object* home = nullptr;
  for (int32_t id : info().own_buildings.ids)
    if (KVO_Static_Object* o = g->world.get_object(id); o && o->master->id == 109) home = o;
  ASSERT_TRUE(home);
  for (int16_t master : {int16_t(109), int16_t(79)}) {
    Info::Placement_Request q;
    std::optional<Info::Placed_Site> got;
    for (int i = 0; i < 1000 && !got && (i == 0 || q.phase == 1); ++i)
      got = info().find_building_placement(nullptr, -1, master, master == 109 ? 4 : 2, "x", 8, 9,
                                           std::clamp(int32_t(home->x) + (home->x < 32 ? 16 : -16), 10, 53),
                                           int32_t(home->y), q, g->world.ai_time_ms());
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

// Walls (a test prototype under the wall's id): each site becomes the last wall site and the
// one before it the previous, and the next piece stays close to the last.
TEST_F(Building_Placement, WallPiecesFollowTheLastOne) {
  start(2, {2});
  g->steps(2);
  player(2).visible_map->explore_all();
  add_prototype_as(72);
  Info& in = info();
  const auto first = search({72, 1, "Wall", false});
  ASSERT_TRUE(first);
  const auto at = in.last_wall_site;
  EXPECT_EQ(at[0], int32_t(first->x));
  EXPECT_EQ(in.previous_wall_site[0], -1);
  // The piece is built there, so the next cannot take the same tile.
  player(2).masters[72]->x_radius = player(2).masters[72]->y_radius = 0.5f;
  ASSERT_TRUE(make(2, 72, first->x, first->y));
  in.own_object_added(g->world.get_object(ai(2).own_objects.ids.back()));
  in.set_placement_hint(72, at[0], at[1], 1);
  const auto second = search({72, 1, "Wall", false});
  ASSERT_TRUE(second);
  EXPECT_EQ(in.previous_wall_site, at);
  EXPECT_LE(std::abs(in.last_wall_site[0] - at[0]), 2);
  EXPECT_LE(std::abs(in.last_wall_site[1] - at[1]), 2);
  EXPECT_NE(in.last_wall_site, at);
}

// A wall line's segments count, a segment a tactical turn, their tiles still unexplored and
// those still without a wall (a test prototype under the wall's id): once the whole map is
// explored no tile is unseen, and walls laid over a segment leave none of it missing.
TEST_F(Building_Placement, WallLinesCountWhatTheirSegmentsStillLack) {
  start(2, {2});
  add_prototype_as(72);
  player(2).masters[72]->x_radius = player(2).masters[72]->y_radius = 0.5f;
  Info& in = info();
  // A straight and a diagonal segment east of the town, as the new game's planning hands them.
  const int32_t hx = player(2).get_home_x(), hy = player(2).get_home_y();
  ASSERT_TRUE(in.take_wall_line(0, {Info::Wall_Run{false, 7, hx + 6, hy - 3, hx + 6, hy + 3},
                                    Info::Wall_Run{false, 4, hx + 7, hy + 4, hx + 10, hy + 7}}));
  ASSERT_EQ(in.wall_lines[0].segments.size(), 2u);
  in.enable_wall_line(0);
  const auto& segments = in.wall_lines[0].segments;
  // Every segment of the line is counted once in as many turns as it has segments.
  auto refresh = [&] { g->steps(int(segments.size()) + 2); };
  player(2).visible_map->explore_all();
  refresh();
  const Info::Wall_Segment first = segments[0];
  const int32_t tiles = std::max(std::abs(first.x2 - first.x1), std::abs(first.y2 - first.y1)) + 1;
  for (const Info::Wall_Segment& sg : segments) EXPECT_EQ(sg.unseen, 0) << "the map is explored";
  EXPECT_GT(first.missing, 0);
  EXPECT_LE(first.missing, tiles) << "a tile at a time from one end to the other";
  for (int32_t y = std::min(first.y1, first.y2); y <= std::max(first.y1, first.y2); ++y)
    for (int32_t x = std::min(first.x1, first.x2); x <= std::max(first.x1, first.x2); ++x)
      make(2, 72, float(x) + 0.5f, float(y) + 0.5f);
  refresh();
  EXPECT_EQ(segments[0].missing, 0) << "walled over";
  EXPECT_GT(in.wall_lines[0].words[Info::Wall_Line::PERCENT], 0);
}

// A dock on the coast map: an explored water tile beside the shore in a body of water large
// enough (sn 112); on the land map, without water, none.
TEST_F(Building_Placement, DocksGoOnWaterBesideTheShore) {
  for (int type : {11, 14}) {
    // The old game goes first: its end frees the string library the new one reads.
    g.reset();
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    g->game->set_map_type(type);
    KVO_New_Game_Settings s = g->settings(2, 64, 3);
    s.computer[2] = 1;
    ASSERT_TRUE(g->world.new_game(s, 1));
    g->steps(1);
    player(2).visible_map->explore_all();
    ai(2).tactical_ai.set_strategic_number(112, 10);
    const KVO_Map& map = *g->world.map;
    const auto dock = info().find_dock_placement({45, 3, "Dock", false}, 32, 32);
    bool water = false;
    for (int32_t y = 0; y < map.height; ++y)
      for (int32_t x = 0; x < map.width; ++x) {
        const int t = g->world.map->get_tile(x, y)->terrain;
        water = water || t == 1 || t == 22 || t == 23;
      }
    if (type == 14 && !water) {
      EXPECT_FALSE(dock);
      continue;
    }
    ASSERT_TRUE(dock) << type;
    const int32_t x = int32_t(dock->x), y = int32_t(dock->y);
    EXPECT_EQ(dock->x, float(x) + 0.5f);
    const int t = g->world.map->get_tile(x, y)->terrain;
    EXPECT_TRUE(t == 1 || t == 22 || t == 23) << t;
    bool shore = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) shore = shore || g->world.map->get_tile(x + dx, y + dy)->terrain == 2;
    EXPECT_TRUE(shore);
    EXPECT_EQ(dock->master, 45);
  }
}

// Forward placement: towards the chosen enemy's seen town centre, 15 tiles from it on the
// way home, within 20 tiles of that point; without a seen enemy building it fails.
TEST_F(Building_Placement, ForwardPlacementGoesTowardsTheEnemyTown) {
  start(2, {2});
  g->steps(2);
  player(2).visible_map->explore_all();
  Info& in = info();
  const Info::Placement_Item forward{70, 2, "House", true};
  EXPECT_FALSE(search(forward)) << "no enemy building seen";
  EXPECT_EQ(last.phase, 0);
  KVO_Static_Object* enemy = nullptr;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && o->master->id == 109) enemy = o;
  ASSERT_TRUE(enemy);
  ASSERT_TRUE(in.add_object(enemy, 0));
  const auto got = search(forward);
  ASSERT_TRUE(got);
  EXPECT_EQ(last.target_player, 1);
  KVO_Static_Object* home = nullptr;
  for (int32_t id : in.own_buildings.ids)
    if (KVO_Static_Object* o = g->world.get_object(id); o && o->master->id == 109) home = o;
  ASSERT_TRUE(home);
  const float dx = home->x - enemy->x, dy = home->y - enemy->y, d = std::hypot(dx, dy);
  ASSERT_GE(d * d, 900.0f) << "the enemy town is far enough";
  EXPECT_NEAR(float(last.centre_x), enemy->x + dx * 15 / d, 1.0f);
  EXPECT_NEAR(float(last.centre_y), enemy->y + dy * 15 / d, 1.0f);
  EXPECT_LE(std::abs(last.best_x - last.centre_x), 20);
  EXPECT_LE(std::abs(last.best_y - last.centre_y), 20);
}

// A staging point for an attack on the enemy's town, on the coast map: a seen shore tile
// within the radius with no water in its 5 x 5 surroundings (the coast's shore is one tile
// wide, so the test lays a patch of shore on the land too); the two count grids are cleared
// and centred on the target each time, whatever a search before left in them.
TEST_F(Building_Placement, StagingPointsStandOnDryShore) {
  g.reset();
  g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
  g->game->set_map_type(11);
  KVO_New_Game_Settings s = g->settings(2, 64, 6);
  s.computer[2] = 1;
  ASSERT_TRUE(g->world.new_game(s, 1));
  g->steps(1);
  player(2).visible_map->explore_all();
  Info& in = info();
  KVO_Static_Object* enemy = nullptr;
  for (KVO_Static_Object* o : player(1).objects->listed())
    if (o->master && o->master->id == 109) enemy = o;
  ASSERT_TRUE(enemy && in.add_object(enemy, 0));
  KVO_Static_Object* mover = g->world.get_object(ai(2).tactical_ai.civilians.ids.at(0));
  KVO_Map& map = *g->world.map;
  const int32_t px = std::clamp(int32_t(enemy->x) + (enemy->x < 32 ? 9 : -9), 3, 60), py = int32_t(enemy->y);
  for (int32_t ty = py - 1; ty <= py + 1; ++ty)
    for (int32_t tx = px - 1; tx <= px + 1; ++tx) map.get_tile(tx, ty)->terrain = 2;
  for (auto& grid : in.count_grids) grid.fill(200);
  float x = -1, y = -1;
  const int found = in.find_staging_position(mover->x, mover->y, x, y, enemy->id, 30, mover->id, -1);
  for (auto& grid : in.count_grids) {
    EXPECT_EQ(grid.origin_x, int32_t(enemy->x) - 25);
    EXPECT_LE(grid.get_max_value(), 5) << "cleared before the search";
  }
  int dry_shore = 0;
  auto dry = [&](int32_t tx, int32_t ty) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const KVO_Tile* t = map.get_tile(tx + dx, ty + dy);
        if (t && (t->terrain == 1 || t->terrain == 22 || t->terrain == 23)) return false;
      }
    return true;
  };
  for (int32_t ty = 0; ty < map.height; ++ty)
    for (int32_t tx = 0; tx < map.width; ++tx)
      dry_shore += map.get_tile(tx, ty)->terrain == 2 && std::abs(tx - int32_t(enemy->x)) <= 30 &&
                   std::abs(ty - int32_t(enemy->y)) <= 30 && dry(tx, ty);
  ASSERT_GT(dry_shore, 0) << "the patch";
  ASSERT_EQ(found, 1);
  EXPECT_EQ(map.get_tile(int32_t(x), int32_t(y))->terrain, 2);
  EXPECT_TRUE(dry(int32_t(x), int32_t(y)));
}

}  // namespace
