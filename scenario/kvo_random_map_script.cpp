// The fixed layout that stands in for compiled random map scripts.
#include "scenario/kvo_random_map_script.h"

#include <algorithm>
#include <cmath>

#include "app/core/random.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

KVO_Random_Map_Script::KVO_Random_Map_Script(const char* s, int32_t r) : script(s ? s : ""), resource(r) {}

namespace {
// -n..n from the shared generator.
int32_t jitter(int32_t n) { return n > 0 ? skarn_rand() % (2 * n + 1) - n : 0; }

void paint_disc(KVO_Map& map, int32_t cx, int32_t cy, int32_t r, int32_t terrain) {
  for (int32_t dy = -r; dy <= r; ++dy) {
    const int32_t hw = int32_t(std::sqrt(float(r * r - dy * dy)));
    map.paint_terrain_line(cx - hw, cy + dy, cx + hw, cy + dy, 1, terrain);
  }
}

bool free_grass(KVO_Map& map, int32_t x, int32_t y) {
  const KVO_Tile* t = map.get_tile(x, y);
  return t && t->terrain == KVO_Random_Map_Script::GRASS && t->object_count == 0;
}

// A cluster of up to three objects on the free grass tile nearest (x, y), within half a cell.
constexpr int32_t CELL_SEARCH = KVO_Random_Map_Script::CELL / 2;
void place_cluster(KVO_Map& map, KVO_Player* gaia, int32_t id, int32_t x, int32_t y) {
  KVO_Master_Static_Object* master = gaia->get_master(id);
  if (!master) return;
  for (int32_t r = 0; r <= CELL_SEARCH; ++r)
    for (int32_t dy = -r; dy <= r; ++dy)
      for (int32_t dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r || !free_grass(map, x + dx, y + dy)) continue;
        static constexpr int32_t SPOTS[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (const auto& s : SPOTS) {
          const int32_t tx = x + dx + s[0], ty = y + dy + s[1];
          if (!free_grass(map, tx, ty)) continue;
          Placement_Query q;
          q.player = gaia;
          q.x = float(tx) + 0.5f;
          q.y = float(ty) + 0.5f;
          q.check_objects = 1;
          if (master->check_placement(q) == PLACE_FREE) gaia->make_object(int16_t(id), q.x, q.y, 0);
        }
        return;
      }
}
}  // namespace

int KVO_Random_Map_Script::generate(KVO_Map& map, KVO_Game_World* world) {
  const int32_t W = map.width, H = map.height;
  if (W < 1 || H < 1) return 0;
  if (W < 16 || H < 16) return 1;   // too small for a layout: grass only
  // A lake near the middle: shallows, deep water inside, and the shore the painting gives it.
  const int32_t r = std::max(3, std::min(W, H) / 8);
  const int32_t lx = W / 2 + jitter(W / 10), ly = H / 2 + jitter(H / 10);
  paint_disc(map, lx, ly, r, SHALLOWS);
  paint_disc(map, lx, ly, r - 2, WATER);
  // Two low hills away from the lake.
  const int32_t hx[2] = {W / 4 + jitter(W / 16), 3 * W / 4 + jitter(W / 16)};
  const int32_t hy[2] = {3 * H / 4 + jitter(H / 16), H / 4 + jitter(H / 16)};
  for (int i = 0; i < 2; ++i) map.paint_elevation_line(hx[i], hy[i], hx[i] + W / 16, hy[i], 3, 3);
  // Two forest belts; the forest floor brings its trees.
  const int32_t by[2] = {H / 4 + jitter(H / 16), 3 * H / 4 + jitter(H / 16)};
  map.paint_terrain_line(W / 8, by[0], 3 * W / 8, by[0], 3, FOREST);
  map.paint_terrain_line(5 * W / 8, by[1], 7 * W / 8, by[1], 3, FOREST);
  // Clusters of each resource on a regular grid, one of each kind per cell.
  KVO_Player* gaia = world ? world->get_player(0) : nullptr;
  if (!gaia) return 1;
  static constexpr int32_t KINDS[4] = {TREE, ORE, NOVA, FOOD};
  for (int32_t y0 = 0; y0 < H; y0 += CELL)
    for (int32_t x0 = 0; x0 < W; x0 += CELL)
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = std::min(x0 + ((k & 1) ? 2 * CELL / 3 : CELL / 3), W - 2);
        const int32_t y = std::min(y0 + ((k & 2) ? 2 * CELL / 3 : CELL / 3), H - 2);
        place_cluster(map, gaia, KINDS[k], x, y);
      }
  return 1;
}
