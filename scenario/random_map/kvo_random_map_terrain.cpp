// Terrain clumps and cliff walks.
#include "scenario/random_map/kvo_random_map_terrain.h"

#include <algorithm>
#include <cmath>

#include "world/kvo_map.h"
#include "world/kvo_zone_map.h"

namespace {
// Two map passes built on the module's per-tile list nodes. The clump pass takes its entries in
// order, each on the terrain the ones before left: it lines up every tile as a candidate, starts
// clumps on acceptable ones, grows each from a frontier sorted by key, then fills narrow gaps. The
// cliff pass reduces the map to cells, closes those near barred ground, and walks from shuffled
// start cells, closing the ground round each walk it lays. A tile has one node and so stands in
// one list at a time; both passes clear the node lists before using them.
constexpr int32_t CANDIDATE = -1;   // node value of a tile in the candidate list

// Links every tile into the list in row order, then moves `draws` random tiles of the
// rectangle to its front.
void fill_candidates(KVO_RANDOM_MAP_MODULE& m, Random_Map_Tile_Node& head, int64_t draws) {
  Random_Map_Tile_Node* last = &head;
  for (int32_t r = 0; r < m.height; ++r)
    for (int32_t c = 0; c < m.width; ++c) {
      Random_Map_Tile_Node* n = m.node(c, r);
      // The links are overwritten just below, so the node has to leave its list first, or its
      // former neighbours would still point to it.
      KVO_RANDOM_MAP_MODULE::unlink(n);
      n->value = CANDIDATE;
      n->previous = last;
      last->next = n;
      last = n;
    }
  // A later draw lands ahead of an earlier one, and a tile drawn twice is only moved again. Tiles
  // not drawn follow in row order and are reached once the drawn ones run out.
  for (int64_t i = 0; i < draws; ++i) {
    const int32_t c = rm_draw(m.width - 1), r = rm_draw(m.height - 1);
    KVO_RANDOM_MAP_MODULE::move_after(head, m.node(c, r));
  }
}

// Works on the square of side 2 * radius + 1, clipped to the map. Frontier tiles are queued with a
// clump index of 0 or more as their value, so the test for CANDIDATE leaves them in their lists.
void remove_candidates(KVO_RANDOM_MAP_MODULE& m, int32_t c, int32_t r, int32_t radius) {
  for (int32_t y = std::max(0, r - radius); y <= std::min(m.height_1, r + radius); ++y)
    for (int32_t x = std::max(0, c - radius); x <= std::min(m.width_1, c + radius); ++x) {
      Random_Map_Tile_Node* n = m.node(x, y);
      if (n->value == CANDIDATE && n->previous) KVO_RANDOM_MAP_MODULE::unlink(n);
    }
}
}  // namespace

KVO_Random_Map_Terrain::KVO_Random_Map_Terrain(KVO_Map* m, KVO_RANDOM_MAP_MODULE* p, const Random_Map_Terrain_Set& s)
    : KVO_RANDOM_MAP_MODULE(m, p, false), set(s) {
  // Children run in ascending priority, so this pass comes after the cliffs at 1.75.
  priority = 2.0f;
}

// Returns 0 for a tile that may not be painted, otherwise 1 plus the tiles of the entry's terrain
// within two tiles. Three painted neighbours give 4; the count feeds the growth key in
// paint_entry. With spacing 0 the first window is skipped, and the occupancy test with it.
int32_t KVO_Random_Map_Terrain::placement_check(const Random_Map_Terrain_Info& e, int32_t c, int32_t r) {
  const int32_t elevation = tile(c, r).elevation;
  if (elevation < e.min_elevation || elevation > e.max_elevation) return 0;
  // Every candidate of every clump comes here: the rows are walked directly.
  if (e.spacing > 0) {
    const int32_t x0 = std::max(0, c - e.spacing), x1 = std::min(width_1, c + e.spacing);
    for (int32_t y = std::max(0, r - e.spacing); y <= std::min(height_1, r + e.spacing); ++y) {
      const KVO_Tile* row = tiles[y];
      for (int32_t x = x0; x <= x1; ++x) {
        const KVO_Tile& t = row[x];
        if (t.terrain != e.base_terrain && t.terrain != e.terrain) return 0;
        if (e.avoid_occupied && t.object_count > 0) return 0;
      }
    }
  }
  int32_t n = 1;
  const int32_t x0 = std::max(0, c - 2), x1 = std::min(width_1, c + 2);
  for (int32_t y = std::max(0, r - 2); y <= std::min(height_1, r + 2); ++y) {
    const KVO_Tile* row = tiles[y];
    for (int32_t x = x0; x <= x1; ++x) n += row[x].terrain == e.terrain;
  }
  return n;
}

void KVO_Random_Map_Terrain::paint_entry(const Random_Map_Terrain_Info& e) {
  const int32_t k = std::clamp(e.clumps, 0, RANDOM_MAP_MAX_CLUMPS);
  const int64_t N = e.tiles;
  // A clump of its own base terrain would never stop growing over the tiles it paints.
  if (k < 1 || N < 1 || e.terrain == e.base_terrain) return;
  auto avoid = [&](int32_t c, int32_t r) { return int32_t(avoid_grid[size_t(r) * size_t(width) + size_t(c)]); };
  // Player zones for avoid mode 2: the zone of each avoid point, in a map where only the
  // base fill is closed.
  std::vector<int32_t> zones;
  std::vector<bool> covered;
  KVO_Zone_Map* zone_map = nullptr;
  if (e.avoid_mode == 2 && map->zone_maps) {
    std::vector<float> passable(55, 1.0f);
    passable[0] = 0;
    zone_map = map->zone_maps->get_zone_map_by_index(map->zone_maps->get_or_rebuild_zone_map(passable));
    for (int32_t i = 0; i < set.avoid_count; ++i) {
      const Random_Map_Avoid_Point& p = set.avoid[size_t(i)];
      if (zone_map && on_map(p.column, p.row)) zones.push_back(zone_map->get_zone(p.column, p.row));
    }
    covered.assign(zones.size(), false);
  }
  auto zone_at = [&](int32_t c, int32_t r) { return zone_map ? int32_t(zone_map->get_zone(c, r)) : -1; };
  Random_Map_Tile_Node candidates;
  reset_head(candidates);
  fill_candidates(*this, candidates, int64_t(width) * height / 8);
  // Clearance round a seed, about twice the side of a square holding one clump's share. 1000 tiles
  // in 10 clumps give sqrt(100) = 10 and R = 20; shares below 4 tiles fall back to 2.
  const int32_t R = std::max(2, 2 * int32_t(std::sqrt(double(N / k))));
  std::vector<Random_Map_Tile_Node> clumps;
  // The first seeding loop stops at k clumps and the second adds at most one for each uncovered
  // zone entry, so this capacity is enough for both.
  clumps.reserve(size_t(k) + zones.size());
  int64_t painted = 0;
  static constexpr int32_t SC[4] = {-1, 0, 1, 0}, SR[4] = {0, -1, 0, 1};   // left, above, right, below
  // Starts a clump: clears other candidates from its surroundings, paints the tile and queues its
  // direct neighbours with key 0. Their terrain is not looked at here; the growth loop tests it
  // when they are popped.
  auto seed = [&](int32_t c, int32_t r) {
    remove_candidates(*this, c, r, R);
    tile(c, r).terrain = uint8_t(e.terrain);
    ++painted;
    clumps.emplace_back();
    Random_Map_Tile_Node& head = clumps.back();
    reset_head(head);
    // The frontier heads move with the vector; reserve() above keeps them in place.
    for (int q = 0; q < 4; ++q)
      if (on_map(c + SC[q], r + SR[q])) insert_sorted(head, c + SC[q], r + SR[q], int32_t(clumps.size() - 1), 0);
  };
  auto acceptable = [&](int32_t c, int32_t r, int32_t limit) {
    return tile(c, r).terrain == e.base_terrain && placement_check(e, c, r) != 0 && (e.avoid_mode == 0 || avoid(c, r) < limit);
  };
  int32_t c, r, v;
  // With an avoid mode set, the limit of 1 admits only tiles of avoid value 0. A seed ticks off
  // one matching zone entry, so two avoid points in one zone need two clumps here.
  while (int32_t(clumps.size()) < k && pop_front(candidates, c, r, v)) {
    if (!acceptable(c, r, 1)) continue;
    seed(c, r);
    const int32_t z = zone_at(c, r);
    for (size_t i = 0; i < zones.size(); ++i)
      if (!covered[i] && zones[i] == z) {
        covered[i] = true;
        break;
      }
  }
  // Zones still without a clump get one even past k, and the limit rises to 30 so that tiles
  // nearer the avoid points qualify. One seed now covers every entry of its zone. Without a zone
  // map `covered` is empty and the loop ends at once.
  if (e.avoid_mode == 2)
    while (std::find(covered.begin(), covered.end(), false) != covered.end() && pop_front(candidates, c, r, v)) {
      if (!acceptable(c, r, 30)) continue;
      const int32_t z = zone_at(c, r);
      for (size_t i = 0; i < zones.size(); ++i)
        if (!covered[i] && zones[i] == z) {
          seed(c, r);
          for (size_t j = i; j < zones.size(); ++j) covered[j] = covered[j] || zones[j] == z;
          break;
        }
    }
  // The candidates left go back to being plain nodes.
  while (pop_front(candidates, c, r, v)) {}
  static constexpr int32_t GC[4] = {-1, 1, 0, 0}, GR[4] = {0, 0, -1, 1};   // left, right, above, below
  // Each round gives every clump one pop, so clumps grow side by side instead of one using up the
  // tile count. A rejected tile still costs the turn. It ends when a round pops nothing: N is
  // reached or all frontiers are empty.
  for (bool popped = true; popped;) {
    popped = false;
    for (size_t i = 0; i < clumps.size(); ++i) {
      if (painted >= N || !pop_front(clumps[i], c, r, v)) continue;
      popped = true;
      if (e.avoid_mode && avoid(c, r) > 0 && rm_percent() < avoid(c, r)) continue;
      if (tile(c, r).terrain != e.base_terrain) continue;
      const int32_t n = placement_check(e, c, r);
      if (n <= 0) continue;
      // Lower keys are popped first, so tiles with many painted neighbours go early and clumps
      // stay compact. With clumping 20, n = 2 gives 210 and n = 5 gives 150; the random part added
      // below roughens the edge.
      const int32_t K = 250 - e.clumping * n + (e.avoid_mode ? avoid(c, r) : 0);
      tile(c, r).terrain = uint8_t(e.terrain);
      for (int q = 0; q < 4; ++q) {
        const int32_t nc = c + GC[q], nr = r + GR[q];
        if (on_map(nc, nr) && tile(nc, nr).terrain == e.base_terrain)
          insert_sorted(clumps[i], nc, nr, int32_t(i), float(K + rm_percent()));
      }
      ++painted;
    }
  }
  for (auto& head : clumps) {
    while (pop_front(head, c, r, v)) {
      auto same = [&](int32_t x, int32_t y) { return on_map(x, y) && tile(x, y).terrain == e.terrain; };
      // Frontiers still hold tiles only when growth stopped at N. A tile between two painted ones,
      // left and right or above and below, is filled in, on top of the N tiles counted.
      if ((same(c - 1, r) && same(c + 1, r)) || (same(c, r - 1) && same(c, r + 1))) tile(c, r).terrain = uint8_t(e.terrain);
    }
    detach(head);
  }
}

bool KVO_Random_Map_Terrain::module() {
  build_avoid_grid(set.avoid.data(), std::clamp(set.avoid_count, 0, RANDOM_MAP_SET_SIZE));
  // paint_entry reads the avoid values from this copy, so it has to be taken before the first
  // entry is painted.
  avoid_grid = grids->work;
  clear_node_lists();
  const int32_t count = std::clamp(set.entry_count, 0, RANDOM_MAP_SET_SIZE);
  for (int32_t i = 0; i < count; ++i) paint_entry(set.entries[size_t(i)]);
  map->smooth_terrain(0, 0, width_1, height_1, 1);
  random_map_beach_pass(*this);
  return true;
}

// ---- cliffs ----

KVO_Random_Map_Cliffs::KVO_Random_Map_Cliffs(KVO_Map* m, KVO_RANDOM_MAP_MODULE* p, const Random_Map_Cliff_Set& s)
    : KVO_RANDOM_MAP_MODULE(m, p, false), set(s) {
  priority = 1.75f;
}

bool KVO_Random_Map_Cliffs::module() {
  clear_node_lists();
  walks.clear();
  // Division drops a remainder: a width of 64 gives 21 cells, and column 63 belongs to none.
  const int32_t cw = width / 3, ch = height / 3;
  if (cw < 1 || ch < 1) return true;
  // Per cell: the elevation + 1 of an even cell, 0 otherwise; usable cells may start walks.
  std::vector<int32_t> value(size_t(cw) * size_t(ch), 0);
  std::vector<uint8_t> usable(size_t(cw) * size_t(ch), 1);
  auto at = [&](auto& grid, int32_t i, int32_t j) -> auto& { return grid[size_t(j) * size_t(cw) + size_t(i)]; };
  auto clear_around = [&](int32_t i, int32_t j, int32_t d) {
    for (int32_t y = std::max(0, j - d); y <= std::min(ch - 1, j + d); ++y)
      for (int32_t x = std::max(0, i - d); x <= std::min(cw - 1, i + d); ++x) at(usable, x, y) = 0;
  };
  for (int32_t j = 0; j < ch; ++j)
    for (int32_t i = 0; i < cw; ++i) {
      bool excluded = false, even = true;
      const int32_t e0 = tile(3 * i, 3 * j).elevation;
      for (int32_t y = 3 * j; y < 3 * j + 3; ++y)
        for (int32_t x = 3 * i; x < 3 * i + 3; ++x) {
          const int32_t t = tile(x, y).terrain;
          excluded = excluded || t == 1 || t == 4 || t == 15 || t == 16 || t == 22 || t == 23 || t == 35;
          even = even && tile(x, y).elevation == e0;
        }
      if (excluded) clear_around(i, j, set.terrain_distance);
      // The + 1 keeps level ground at elevation 0 apart from uneven ground, which is stored as 0.
      at(value, i, j) = even ? e0 + 1 : 0;
    }
  for (int32_t n = 0; n < std::clamp(set.avoid_count, 0, RANDOM_MAP_SET_SIZE); ++n) {
    const Random_Map_Cliff_Point& p = set.avoid[size_t(n)];
    clear_around(p.x / 3, p.y / 3, p.radius / 3 + 2);
  }
  Random_Map_Tile_Node candidates;
  reset_head(candidates);
  Random_Map_Tile_Node* last = &candidates;
  for (int32_t j = 0; j < ch; ++j)
    for (int32_t i = 0; i < cw; ++i) {
      if (!at(usable, i, j) || !at(value, i, j)) continue;
      auto ok = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < cw && y < ch && at(usable, x, y); };
      if (!ok(i, j - 1) && !ok(i - 1, j) && !ok(i, j + 1) && !ok(i + 1, j)) {
        at(usable, i, j) = 0;
        continue;
      }
      // Candidate cells use the node of the tile with the cell's index.
      Random_Map_Tile_Node* node_of = node(i, j);
      // The links are written directly, without unlinking, which relies on clear_node_lists()
      // having freed the nodes at the start.
      node_of->next = nullptr;
      node_of->previous = last;
      last->next = node_of;
      last = node_of;
    }
  shuffle(candidates);
  // Gives 0 for a closed or uneven cell, otherwise elevation + 1. Comparing it with the start's
  // value holds a walk to one height.
  auto live = [&](int32_t i, int32_t j) { return at(usable, i, j) ? at(value, i, j) : 0; };
  const int32_t count = set.min_count + rm_draw(set.max_count - set.min_count);
  static constexpr int32_t DI[4] = {0, 1, 0, -1}, DJ[4] = {-1, 0, 1, 0};   // up, right, down, left
  for (int32_t n = 0; n < count; ++n) {
    const int32_t L = set.min_length + rm_draw(set.max_length - set.min_length);
    if (!candidates.next || L <= 2) continue;
    int32_t i = -1, j = -1, v = 0, ignored;
    // Earlier walks close cells without taking them off this list, so each popped cell is tested
    // again.
    while (pop_front(candidates, i, j, ignored))
      if ((v = live(i, j)) != 0) break;
    if (v == 0) continue;
    std::vector<std::pair<int32_t, int32_t>> walk{{i, j}};
    at(usable, i, j) = 0;
    int32_t d = rm_draw(4);
    for (int32_t step = 0; step < L; ++step) {
      // With a turn chance of 36, draws below 18 turn one way and 18 to 35 the other. The wrap
      // then brings d back into 0 to 3: -1 becomes 3 and 4 becomes 0.
      const int32_t g = rm_percent();
      if (g < set.turn_chance / 2) d = d - 1;
      else if (g < set.turn_chance) d = d + 1;
      d = ((d % 4) + 4) % 4;
      bool moved = false;
      const int32_t tries[4] = {d, d + 1, d - 1, d - 2};
      // Tries straight on, then both sides; going back is tried only from the start cell. A
      // sidestep does not change d, so the next step tries the old heading again.
      for (int t = 0; t < (step == 0 ? 4 : 3) && !moved; ++t) {
        const int32_t dd = ((tries[t] % 4) + 4) % 4;
        const int32_t ni = i + DI[dd], nj = j + DJ[dd];
        if (ni < 0 || nj < 0 || ni >= cw || nj >= ch || live(ni, nj) != v) continue;
        i = ni;
        j = nj;
        moved = true;
      }
      if (!moved) break;
      walk.emplace_back(i, j);
      at(usable, i, j) = 0;
    }
    // Lines join the middle tiles of neighbouring cells, from the walk's end to its start; cell
    // (4, 5) has its middle at (13, 16). The surroundings are closed only now, since closing them
    // during the walk would block its own next step.
    for (size_t w = walk.size(); w-- > 0;) {
      const auto& [pi, pj] = walk[w + 1 < walk.size() ? w + 1 : w];
      map->place_cliff_line(3 * pi + 1, 3 * pj + 1, 3 * walk[w].first + 1, 3 * walk[w].second + 1, 0, 0);
      clear_around(walk[w].first, walk[w].second, set.cliff_distance);
    }
    walks.push_back(std::move(walk));
  }
  detach(candidates);
  return true;
}
