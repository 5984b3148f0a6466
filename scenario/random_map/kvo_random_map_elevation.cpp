// Hill layers.
#include "scenario/random_map/kvo_random_map_elevation.h"

#include <algorithm>
#include <cmath>

#include "world/kvo_map.h"

// Raises hills on terrain that must already be laid. The module flattens the map, fills the work
// grid from the avoid points, then has each layer seed clumps at shuffled tiles and grow them tile
// by tile, smoothing the whole map before the next layer. Layer order matters, since a layer
// builds only on tiles the earlier ones left at its base elevation. Work values carry over between
// layers: 0 is open, 101 is closed, and values between are a percentage chance of refusal.
KVO_Random_Map_Elevation::KVO_Random_Map_Elevation(KVO_Map* m, KVO_RANDOM_MAP_MODULE* p,
                                                   const Random_Map_Elevation_Set& s)
    : KVO_RANDOM_MAP_MODULE(m, p, false), set(s) {
  priority = 1.5f;
}

bool KVO_Random_Map_Elevation::square_test(const Random_Map_Elevation_Info& l, int32_t c, int32_t r) {
  if (l.terrain < 0) return false;
  // The window is clipped at the map edge; inland, spacing 2 checks 5 by 5 tiles. Ground above the
  // base also passes, so a clump can grow beside tiles it has already raised.
  for (int32_t y = std::max(0, r - l.spacing); y <= std::min(height_1, r + l.spacing); ++y)
    for (int32_t x = std::max(0, c - l.spacing); x <= std::min(width_1, c + l.spacing); ++x)
      if (tile(x, y).terrain != l.terrain || tile(x, y).elevation < l.base_elevation) return false;
  return true;
}

void KVO_Random_Map_Elevation::grow_layer(const Random_Map_Elevation_Info& l) {
  const int32_t k = std::clamp(l.clumps, 0, 999);
  const int64_t N = l.tiles;
  const int32_t h = std::clamp(l.height, 0, KVO_Map::MAX_ELEVATION), b = l.base_elevation;
  // A layer of its own base height would grow for ever over the tiles it raises.
  if (k < 1 || N < 1 || h == b) return;
  Random_Map_Tile_Node candidates;
  reset_head(candidates);
  Random_Map_Tile_Node* last = &candidates;
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) {
      if (tile(c, r).terrain != l.terrain || tile(c, r).elevation != b || work(c, r) != 0) continue;
      Random_Map_Tile_Node* n = node(c, r);
      // -1 marks a waiting candidate; a tile in a hill's frontier carries that hill's index
      // instead.
      n->value = -1;
      n->next = nullptr;
      n->previous = last;
      last->next = n;
      last = n;
    }
  shuffle(candidates);
  // Spaces the seeds by clump size: 1000 tiles in 4 clumps give 250 each, root 15.8, so R is 15 /
  // 2 = 7 and candidates within 7 tiles of a seed are struck off.
  int32_t R = int32_t(std::sqrt(double(N / k))) / 2;
  if (R < 2) R = 2;
  std::vector<Random_Map_Tile_Node> hills;
  // Nodes link back to their list head, so the heads must not move as hills are added.
  hills.reserve(size_t(k));
  int64_t raised = 0;
  int32_t c, r, v;
  static constexpr int32_t SC[4] = {-1, 0, 1, 0}, SR[4] = {0, -1, 0, 1};
  while (int32_t(hills.size()) < k && pop_front(candidates, c, r, v)) {
    if (work(c, r) != 0 || !square_test(l, c, r)) continue;
    for (int32_t y = std::max(0, r - R); y <= std::min(height_1, r + R); ++y)
      for (int32_t x = std::max(0, c - R); x <= std::min(width_1, c + R); ++x) {
        Random_Map_Tile_Node* n = node(x, y);
        if (n->value == -1 && n->previous) unlink(n);
      }
    tile(c, r).elevation = uint8_t(h);
    hills.emplace_back();
    reset_head(hills.back());
    for (int q = 0; q < 4; ++q)
      if (on_map(c + SC[q], r + SR[q])) insert_sorted(hills.back(), c + SC[q], r + SR[q], int32_t(hills.size() - 1), 0);
    ++raised;
  }
  while (pop_front(candidates, c, r, v)) {}
  static constexpr int32_t GC[4] = {-1, 1, 0, 0}, GR[4] = {0, 0, -1, 1};
  for (bool popped = true; popped;) {
    popped = false;
    // One pop per hill per round keeps the clumps growing together; N is the total for all of
    // them, seeds included.
    for (size_t i = 0; i < hills.size(); ++i) {
      if (raised >= N || !pop_front(hills[i], c, r, v)) continue;
      popped = true;
      const int32_t a = work(c, r);
      if (a > 0 && (a >= 101 || rm_percent() < a)) {
        work(c, r) = 101;
        continue;
      }
      if (!square_test(l, c, r) || tile(c, r).elevation != b) continue;
      int32_t g = 0;
      for (int32_t y = std::max(0, r - 2); y <= std::min(height_1, r + 2); ++y)
        for (int32_t x = std::max(0, c - 2); x <= std::min(width_1, c + 2); ++x) g += tile(x, y).elevation == h;
      if (g <= 0) continue;
      // Raised tiles nearby lower the key: 1 in the window gives 235, 10 give 100, before the
      // random part.
      const int32_t K = 250 - 15 * g;
      tile(c, r).elevation = uint8_t(h);
      for (int q = 0; q < 4; ++q) {
        const int32_t nc = c + GC[q], nr = r + GR[q];
        if (on_map(nc, nr) && tile(nc, nr).elevation == b) insert_sorted(hills[i], nc, nr, int32_t(i), float(K + rm_percent()));
      }
      ++raised;
    }
  }
  for (auto& head : hills) {
    while (pop_front(head, c, r, v)) {}
    detach(head);
  }
}

bool KVO_Random_Map_Elevation::module() {
  clear_node_lists();
  const int32_t count = std::clamp(set.layer_count, 0, RANDOM_MAP_SET_SIZE);
  if (count > 0)
    for (int32_t r = 0; r < height; ++r)
      for (int32_t c = 0; c < width; ++c) tile(c, r).elevation = 0;
  build_avoid_grid(set.avoid.data(), std::clamp(set.avoid_count, 0, RANDOM_MAP_SET_SIZE));
  // The slope shapes follow the new heights: each smoothing of the whole map shapes it again.
  for (int32_t i = 0; i < count; ++i) {
    grow_layer(set.layers[size_t(i)]);
    map->smooth_elevation(0, 0, width_1, height_1, 8);
  }
  return true;
}
