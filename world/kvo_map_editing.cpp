// Map editing of the engine: terrain painting with the terrain objects that belong to each
// terrain, elevation stamping and smoothing, terrain smoothing, lines of any of these, the
// clipboard, and the engine's seed rule of random map generation.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "app/basegame.h"
#include "app/core/debug_log.h"
#include "app/core/random.h"
#include "objects/kvo_static_object.h"
#include "app/core/program_info.h"
#include "scenario/random_map/kvo_random_map.h"
#include "scenario/random_map/kvo_random_map_script.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_tile_lists.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_world_map_host.h"

namespace {
// The eight neighbours clockwise from north: N, NE, E, SE, S, SW, W, NW.
constexpr int32_t RING_DX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Both tables share the index k: even k are the sides, odd k the corners, and k + 4 is the
// opposite neighbour. The tests in valley_or_saddle depend on this order.
constexpr int32_t RING_DY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr float TWO_PI = 2 * std::numbers::pi_v<float>;
constexpr float HALF_PI = std::numbers::pi_v<float> / 2;
// A guard against a smoothing that never settles; real maps settle in a few dozen rounds.
constexpr int32_t MAX_ROUNDS = 4096;

// The test of KVO_Map::is_valley_or_saddle for a predicate known here: the smoothing passes
// ask it of every tile of their rectangles, round after round, so it asks `higher` only of
// the neighbours the answer needs and skips the edge tests inside the map.
template <class Higher>
bool valley_or_saddle(int32_t width, int32_t height, int32_t x, int32_t y, int pass, const Higher& higher) {
  const bool inside = x > 0 && y > 0 && x < width - 1 && y < height - 1;
  auto ask = [&](int k) {
    const int32_t nx = x + RING_DX[k], ny = y + RING_DY[k];
    return (inside || (nx >= 0 && ny >= 0 && nx < width && ny < height)) && higher(nx, ny);
  };
  // Pass 0 finds a tile squeezed between two opposite sides: north and south both higher, or east
  // and west. A neighbour off the map counts as not higher, so a tile on the west edge can't match
  // by its east side alone.
  if (pass == 0) return (ask(0) && ask(4)) || (ask(2) && ask(6));
  bool h[8];
  for (int k = 0; k < 8; ++k) h[k] = ask(k);
  auto at = [&](int k) { return h[(k + 8) % 8]; };
  // From a higher corner, look for a second higher neighbour that is cut off from it by a lower
  // one. With k = 1 (NE): SE higher but E not; S higher but SE not; the same two mirrored towards
  // NW and W; or the opposite corner SW higher while S and W are both not. A single unbroken run
  // of higher neighbours is a plain slope and gives false.
  for (int k = 1; k < 8; k += 2) {   // the corners NE, SE, SW, NW
    if (!h[k]) continue;
    if ((at(k + 2) && !at(k + 1)) || (at(k + 3) && !at(k + 2)) || (at(k - 2) && !at(k - 1)) ||
        (at(k - 3) && !at(k - 2)) || (at(k + 4) && !at(k + 3) && !at(k + 5)))
      return true;
  }
  return false;
}
}  // namespace

// ---- rectangles and lines --------------------------------------------------------------------

void KVO_Map::grow_rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, int32_t by) const {
  x0 = std::max(x0 - by, 0);
  y0 = std::max(y0 - by, 0);
  x1 = std::min(x1 + by, width - 1);
  y1 = std::min(y1 + by, height - 1);
}

// Calls op on the start tile, then after each of n equal steps, n being the line's length cut to a
// whole number. A step may stay within one tile, so op has to bear repeats: from (0,0) to (3,4)
// there are 5 steps of (0.6, 0.8), and the first lands on (0,0) again. When both ends are the same
// tile, n is 0, nothing is divided by it and op runs once.
void KVO_Map::along_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         const std::function<void(int32_t, int32_t)>& op) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width - 1);
  y1 = std::min(y1, height - 1);
  op(x0, y0);
  const float dx = float(x1 - x0), dy = float(y1 - y0);
  const int32_t n = int32_t(std::sqrt(dx * dx + dy * dy));
  float px = float(x0), py = float(y0);
  int32_t tx = x0, ty = y0;
  for (int32_t i = 0; i < n; ++i) {
    px += dx / float(n);
    py += dy / float(n);
    tx = int32_t(px);
    ty = int32_t(py);
    op(tx, ty);
  }
  // The added-up float steps are truncated, so rounding can leave the last one a tile short of the
  // end. This call makes sure the end tile is covered.
  if (tx != x1 || ty != y1) op(x1, y1);
}

// Records the tile in the host's list number 1, but not while the world is being set up or has no
// player 1. The generators below hold the world in the setting-up state, so their painting adds
// nothing to the list.
void KVO_Map::mark_changed_tile(int32_t x, int32_t y) {
  if (!world || world->world_state == KVO_Game_World::STATE_SETTING_UP || !world->get_player(1)) return;
  if (KVO_Tile_List* list = structure_host ? structure_host->changed_tiles(1) : nullptr) list->add(x, y);
}

// Follows the replacement for one step only: the replacement's own replacement is not looked at.
// An index outside the table becomes 0, so the result can be used to index terrains as long as t
// or its replacement passed the range tests here.
int32_t KVO_Map::terrain_through_replacement(int32_t t) const {
  if (t < 0 || t >= KVO_Terrain_Entry::TABLE_SIZE) return 0;
  const KVO_Terrain_Entry& e = terrains[size_t(t)];
  if ((!e.loaded || !e.shape) && e.replacement >= 0 && e.replacement < KVO_Terrain_Entry::TABLE_SIZE)
    return e.replacement;
  return t;
}

// ---- one tile ----------------------------------------------------------------------------------

void KVO_Map::update_blend_flag(int32_t x, int32_t y) {
  KVO_Tile* tile = get_tile(x, y);
  if (!tile) return;
  release_tile_picture(tile);
  // Priorities are compared after replacement, so two different terrain numbers that resolve to
  // the same entry don't blend with each other.
  const int32_t own = terrain_through_replacement(tile->terrain);
  const int32_t priority = terrains[size_t(own)].blend_priority;
  // Every tile of a painted rectangle comes here; inside the map its neighbours need no tests.
  const bool inside = x > 0 && y > 0 && x < width - 1 && y < height - 1;
  for (int32_t ny = y - 1; ny <= y + 1; ++ny)
    for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
      KVO_Tile* n = inside ? &rows.data()[ny][nx] : get_tile(nx, ny);
      if (!n) continue;
      release_tile_picture(n);
      // Mostly the neighbour has the same terrain, and so the same replacement.
      if (n->terrain == tile->terrain) continue;
      const int32_t other = terrain_through_replacement(n->terrain);
      if (other == own) continue;
      const int32_t p = terrains[size_t(other)].blend_priority;
      // Bit 0 of flags marks the tile that has a neighbour of higher blend priority. A tile of
      // priority 5 beside one of 8 gets the bit itself; beside one of 3, the neighbour gets it.
      // The bit is cleared just for the tile asked about, which is why refresh_terrain_rect makes
      // this call for each tile of its area.
      if (p > priority) {
        tile->flags |= 1;
        return;
      }
      if (p < priority) n->flags |= 1;
    }
  tile->flags = uint8_t(tile->flags & ~1);
}

// The new terrain is written first and the old number handed on, because clear_unfit_objects needs
// it to recognise the objects the former terrain brought. New objects are placed for player 0
// after the clearing. Without a world or a player 0, just the terrain, the picture and the blend
// flag change. Note that the object methods take y before x.
void KVO_Map::set_tile_terrain(KVO_Game_World* w, int32_t x, int32_t y, int32_t terrain, int32_t low, int32_t high) {
  KVO_Tile* tile = get_tile(x, y);
  if (!tile) return;
  if (tile->terrain != terrain) {
    const int32_t old = tile->terrain;
    tile->terrain = uint8_t(terrain);
    release_tile_picture(tile);
    if (w && w->get_player(0)) {
      invalidate_rect(x, y, x, y, 0);
      mark_changed_tile(x, y);
      clear_unfit_objects(w, y, x, old, 1, low, high);
      place_terrain_objects(w->get_player(0), w, y, x);
    }
  }
  update_blend_flag(x, y);
}

namespace {
bool among_terrain_objects(const KVO_Terrain_Entry& t, int32_t id) {
  const int32_t n = std::clamp<int32_t>(t.object_count, 0, KVO_Terrain_Entry::MAX_OBJECTS);
  for (int32_t i = 0; i < n; ++i)
    if (t.object_ids[size_t(i)] == id) return true;
  return false;
}

// Removes the object at `place` of the tile: deleted at once (the last object moves into its
// place, so the caller looks at the same place again) or killed. True when it was deleted.
bool remove_object(KVO_Map& map, KVO_Tile* tile, int32_t place, int delete_flag) {
  if (delete_flag) {
    map.delete_tile_object(tile, place);
    return true;
  }
  tile->objects[place]->kill();
  return false;
}
}  // namespace

// Objects whose master id lies within low..high are kept. Of the others, a negative old_terrain
// removes all; otherwise an object goes if it is in the old terrain's list, or if its master no
// longer accepts its present spot. With low and high both 0, as the painting methods pass, only id
// 0 is protected.
void KVO_Map::clear_unfit_objects(KVO_Game_World*, int32_t y, int32_t x, int32_t old_terrain, int delete_flag,
                                  int32_t low, int32_t high) {
  KVO_Tile* tile = get_tile(x, y);
  if (!tile) return;
  for (int32_t i = 0; i < tile->object_count;) {
    KVO_Static_Object* o = tile->objects[i];
    const int32_t id = o && o->master ? o->master->id : -1;
    bool goes = false;
    if (o && (id < low || id > high)) {
      if (old_terrain < 0) {
        goes = true;
      } else if (old_terrain < KVO_Terrain_Entry::TABLE_SIZE &&
                 among_terrain_objects(terrains[size_t(old_terrain)], id)) {
        goes = true;
      } else if (o->master && o->owner) {
        Placement_Query q;
        q.player = o->owner;
        q.x = o->x;
        q.y = o->y;
        q.check_elevation = 1;
        q.unused = 1;
        q.use_clearance = 1;
        goes = o->master->check_placement(q) != PLACE_FREE;
      }
    }
    // After a deletion i stays put, since another object may now hold this place; a killed object
    // returns false and the loop moves on.
    if (goes && remove_object(*this, tile, i, delete_flag)) continue;
    ++i;
  }
}

namespace {
// The terrain objects of the tile's terrain for the player. Mode 0 draws a random point of
// the tile, mode 1 the tile centre; other modes take the centre here and the random point
// when objects are replaced (random_other_modes).
void place_objects(KVO_Map& map, KVO_Player* player, int32_t y, int32_t x, bool random_other_modes) {
  KVO_Tile* tile = map.get_tile(x, y);
  if (!tile || !player) return;
  int32_t t = tile->terrain;
  // A terrain that is neither loaded nor replaced takes the object list of terrain 0. One that has
  // a replacement still uses its own list, not the replacement's.
  if (t >= KVO_Terrain_Entry::TABLE_SIZE ||
      (!map.terrains[size_t(t)].loaded && map.terrains[size_t(t)].replacement < 0))
    t = 0;
  const KVO_Terrain_Entry& terrain = map.terrains[size_t(t)];
  const int32_t n = std::clamp<int32_t>(terrain.object_count, 0, KVO_Terrain_Entry::MAX_OBJECTS);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t id = terrain.object_ids[size_t(i)];
    KVO_Master_Static_Object* master = id == -1 ? nullptr : player->get_master(id);
    if (!master) continue;
    const uint8_t mode = terrain.object_modes[size_t(i)];
    const bool random_point = mode == 0 || (mode != 1 && random_other_modes);
    // Density counts in thousandths of an object per tile. A density of 2500 gives two certain
    // tries (d = 2500, then 1500) and a third at d = 500 that goes ahead about half the time. A
    // try still places nothing when the spot isn't free.
    for (int32_t d = terrain.object_densities[size_t(i)]; d > 0; d -= 1000) {
      float px = float(x) + 0.5f, py = float(y) + 0.5f;
      if (random_point) {
        // The two draws are separate statements so that their order is fixed. They come before the
        // chance test below, so a try that is then skipped has used them up too; reordering or
        // dropping a draw changes what a given seed produces from there on.
        const int r1 = skarn_rand();
        const int r2 = skarn_rand();
        px = float(x) + float(r1) / float(skarn_rand_max);
        py = float(y) + float(r2) / float(skarn_rand_max);
      }
      if (d < 1000 && skarn_rand() * 1000 / skarn_rand_max >= d) continue;
      Placement_Query q;
      q.player = player;
      q.x = px;
      q.y = py;
      q.check_elevation = 1;
      q.use_clearance = 1;
      q.check_objects = 1;
      if (master->check_placement(q) == PLACE_FREE) master->make_object(player, px, py, 0);
    }
  }
}
}  // namespace

void KVO_Map::place_terrain_objects(KVO_Player* player, KVO_Game_World*, int32_t y, int32_t x) {
  place_objects(*this, player, y, x, false);
}

// Unlike clear_unfit_objects, this touches only the placer's own objects and never asks whether
// the rest still fit. It then places the terrain's objects even if the terrain hasn't changed.
// Modes other than 0 and 1 draw a random point here, while place_terrain_objects uses the tile
// centre for them.
void KVO_Map::replace_terrain_objects(KVO_Player* placer, KVO_Game_World*, int32_t y, int32_t x,
                                      int32_t old_terrain, int delete_flag, int32_t low, int32_t high) {
  KVO_Tile* tile = get_tile(x, y);
  if (!tile || !placer) return;
  for (int32_t i = 0; i < tile->object_count;) {
    KVO_Static_Object* o = tile->objects[i];
    const int32_t id = o && o->master ? o->master->id : -1;
    const bool goes = o && o->owner == placer && (id < low || id > high) &&
                      (old_terrain < 0 || (old_terrain < KVO_Terrain_Entry::TABLE_SIZE &&
                                           among_terrain_objects(terrains[size_t(old_terrain)], id)));
    if (goes && remove_object(*this, tile, i, delete_flag)) continue;
    ++i;
  }
  place_objects(*this, placer, y, x, true);
}

// ---- rectangles, squares and lines of terrain ----------------------------------------------

void KVO_Map::set_terrain_rect(const KVO_Terrain_Rect_Request& r) {
  // A terrain that isn't loaded is accepted only if its direct replacement is. The replacement's
  // range is tested before it is used as an index. A refusal leaves the map untouched, without
  // even a refresh.
  if (r.terrain >= terrain_count || r.terrain >= KVO_Terrain_Entry::TABLE_SIZE) return;
  const KVO_Terrain_Entry& e = terrains[r.terrain];
  if (!e.loaded && (e.replacement < 0 || e.replacement >= KVO_Terrain_Entry::TABLE_SIZE ||
                    !terrains[size_t(e.replacement)].loaded))
    return;
  int32_t x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
  if (!clamp_rect(x0, y0, x1, y1)) return;
  if (r.set_flag || r.placer)
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        KVO_Tile& t = rows[size_t(y)][x];
        // Kept before the tile is overwritten, so that the old terrain's objects can still be
        // found. With set_flag off and a placer given, the terrain stays and its objects are laid
        // out afresh.
        const int32_t previous = t.terrain;
        if (r.set_flag && t.terrain != r.terrain) t.terrain = r.terrain;
        if (r.placer) replace_terrain_objects(r.placer, r.world, y, x, previous, r.delete_flag);
      }
  refresh_terrain_rect(x0, y0, x1, y1);
}

void KVO_Map::refresh_terrain_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  // The tiles just outside the rectangle border on changed ones, so their blend flags and pictures
  // have to be renewed as well.
  grow_rect(x0, y0, x1, y1, 1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      release_tile_picture(&rows[size_t(y)][x]);
      update_blend_flag(x, y);
    }
  invalidate_rect(x0, y0, x1, y1, 0);
}

// Order matters: the grid must exist before it is filled, and the visible maps are built again
// once the filling is done. A null player gives bare terrain without objects, which is how both
// generators call this. A size below 1 leaves the present map as it is.
void KVO_Map::new_map_filled(KVO_Player* player, KVO_Game_World* w, int32_t terrain, int32_t mw, int32_t mh) {
  if (mw < 1 || mh < 1) return;
  new_map(mw, mh);
  if (w) w->clear_clock();
  // The terrain's objects placed below look round them: the players' visible maps must
  // already cover the new grid.
  if (w && player) w->recreate_visible_maps();
  KVO_Terrain_Rect_Request r;
  r.placer = player;
  r.world = w;
  // The request holds 16-bit coordinates, so the far corner is capped at 32767 instead of wrapping
  // to a negative number.
  r.x1 = int16_t(std::min(mw - 1, int32_t(INT16_MAX)));
  r.y1 = int16_t(std::min(mh - 1, int32_t(INT16_MAX)));
  r.terrain = uint8_t(terrain);
  r.set_flag = 1;
  set_terrain_rect(r);
  if (w) w->recreate_visible_maps();
}

void KVO_Map::paint_terrain_square(int32_t x, int32_t y, int32_t radius, int32_t terrain) {
  int32_t x0 = x - radius, y0 = y - radius, x1 = x + radius, y1 = y + radius;
  if (!clamp_rect(x0, y0, x1, y1)) return;
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) set_tile_terrain(world, tx, ty, terrain, 0, 0);
}

// The brush is a width halved to a radius, and each square is 2 * radius + 1 tiles wide: brush 1
// paints single tiles, brush 3 gives 3 by 3, and brush 4 gives 5 by 5.
void KVO_Map::paint_terrain_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush, int32_t terrain) {
  along_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) { paint_terrain_square(x, y, brush / 2, terrain); });
}

void KVO_Map::place_cliff_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int32_t flag) {
  along_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) { place_cliff(x, y, size, flag); });
}

// ---- elevation ------------------------------------------------------------------------------

void KVO_Map::set_elevation_square(int32_t x, int32_t y, int32_t radius, int32_t elevation) {
  int32_t x0 = x - radius, y0 = y - radius, x1 = x + radius, y1 = y + radius;
  if (!clamp_rect(x0, y0, x1, y1)) return;
  // Only the raw elevation is written, which can leave cliffs at the square's rim; the caller
  // smooths afterwards, as paint_elevation_line does.
  const uint8_t e = uint8_t(std::clamp(elevation, 0, MAX_ELEVATION));
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) rows[size_t(ty)][tx].elevation = e;
}

void KVO_Map::paint_elevation_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t brush,
                                   int32_t elevation) {
  const int32_t r = brush / 2;
  along_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) { set_elevation_square(x, y, r, elevation); });
  // One smoothing after all the stamps, over the bounds of the whole line widened by the brush
  // radius. The painted elevation is the limit, so smoothing holds tiles at that height and brings
  // the surroundings towards it.
  smooth_elevation(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
                   elevation);
}

bool KVO_Map::is_valley_or_saddle(int32_t x, int32_t y, int pass,
                                  const std::function<bool(int32_t, int32_t)>& higher) {
  return valley_or_saddle(width, height, x, y, pass, higher);
}

// Each round fills valleys until none is left, then settles saddles, then eases steps of two or
// more between neighbours by one level towards the limit. It ends when the last two change
// nothing. One tile at 4 on flat ground at 0, with limit 4 and room around it, ends ringed by 3, 2
// and 1.
void KVO_Map::smooth_elevation(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t limit) {
  if (!clamp_rect(x0, y0, x1, y1)) return;
  // A limit past the highest elevation would raise tiles beyond it.
  limit = std::clamp(limit, 0, MAX_ELEVATION);
  auto elev = [&](int32_t x, int32_t y) { return int32_t(rows[size_t(y)][x].elevation); };
  // A valley or saddle tile: raised below the limit, else its higher neighbours come down to it.
  // The passes below look at the eight neighbours of every tile, round after round; inside
  // the map they need no edge tests.
  KVO_Tile* const* grid = rows.data();
  auto neighbour = [&](int32_t x, int32_t y, bool inside, int k) {
    return inside ? &grid[y + RING_DY[k]][x + RING_DX[k]] : get_tile(x + RING_DX[k], y + RING_DY[k]);
  };
  auto inside_map = [&](int32_t x, int32_t y) { return x > 0 && y > 0 && x < width - 1 && y < height - 1; };
  auto settle = [&](int32_t x, int32_t y) {
    KVO_Tile& t = rows[size_t(y)][x];
    // With limit 2, a tile at 1 between two higher ones becomes 2; a tile at 3 between two at 5
    // stays and pulls both down to 3. The second case writes to neighbours, which may lie outside
    // the rectangle being scanned.
    if (t.elevation < limit) {
      ++t.elevation;
      return;
    }
    const bool inside = inside_map(x, y);
    for (int k = 0; k < 8; ++k)
      if (KVO_Tile* n = neighbour(x, y, inside, k); n && n->elevation > t.elevation)
        n->elevation = t.elevation;
  };
  int32_t sx0 = x0, sy0 = y0, sx1 = x1, sy1 = y1;
  for (int32_t round = 0; round < MAX_ROUNDS; ++round) {
    // The area widens each round because the slopes spread outwards: a fixed rectangle would leave
    // a steep step at its border.
    grow_rect(x0, y0, x1, y1, 2);
    // Valleys, until none is left.
    int32_t vx0 = x0, vy0 = y0, vx1 = x1, vy1 = y1;
    for (int32_t valley_round = 0; valley_round < MAX_ROUNDS; ++valley_round) {
      bool changed = false;
      for (int32_t y = vy0; y <= vy1; ++y)
        for (int32_t x = vx0; x <= vx1; ++x) {
          const int32_t g = elev(x, y);
          if (valley_or_saddle(width, height, x, y, 0, [&](int32_t nx, int32_t ny) { return elev(nx, ny) > g; })) {
            settle(x, y);
            changed = true;
          }
        }
      if (!changed) break;
      // Settling a tile can create a new valley beside it, so the next scan reaches one tile
      // further.
      grow_rect(vx0, vy0, vx1, vy1, 1);
    }
    // Separate from the flag of the valley loop: valleys have their own end test, so they don't by
    // themselves call for another round.
    bool changed = false;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        const int32_t g = elev(x, y);
        if (valley_or_saddle(width, height, x, y, 1, [&](int32_t nx, int32_t ny) { return elev(nx, ny) > g; })) {
          settle(x, y);
          changed = true;
        }
      }
    sx0 = x0, sy0 = y0, sx1 = x1, sy1 = y1;
    grow_rect(sx0, sy0, sx1, sy1, 1);
    for (int32_t y = sy0; y <= sy1; ++y)
      for (int32_t x = sx0; x <= sx1; ++x) {
        KVO_Tile& t = grid[y][x];
        // A tile already at the limit never moves in this sweep. Lower tiles can only rise and
        // higher ones only sink, so no tile steps past the limit.
        if (t.elevation == limit) continue;
        const bool raise = t.elevation < limit;
        const bool inside = inside_map(x, y);
        for (int k = 0; k < 8; ++k) {
          const KVO_Tile* n = neighbour(x, y, inside, k);
          if (!n) continue;
          if (raise ? n->elevation >= t.elevation + 2 : n->elevation + 2 <= t.elevation) {
            // One level per round, then on to the next tile. With limit 4, a tile at 0 beside a 4
            // goes to 1, 2 and 3 in successive rounds and stops there, as 4 is no longer two above
            // it.
            t.elevation = uint8_t(raise ? t.elevation + 1 : t.elevation - 1);
            changed = true;
            break;
          }
        }
      }
    if (!changed) break;
  }
  // The last swept rectangle is kept outside the loop for this call.
  set_elevation_rect(sx0, sy0, sx1, sy1, 0, 0, 0);
}

// Paints tiles that lie in a gap of the given terrain: first those between two opposite sides,
// then the broken corner patterns. Tiles painted earlier count at once for later tests, and new
// gaps may open next to them, hence the wider area each round. It never takes the terrain away, so
// the area can only fill up. Returns whether it painted at all.
bool KVO_Map::smooth_terrain(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t terrain) {
  if (!clamp_rect(x0, y0, x1, y1)) return false;
  auto is_t = [&](int32_t x, int32_t y) { return rows[size_t(y)][x].terrain == terrain; };
  bool any = false;
  for (int32_t round = 0; round < MAX_ROUNDS; ++round) {
    grow_rect(x0, y0, x1, y1, 1);
    bool painted = false;
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
          if (!is_t(x, y) && valley_or_saddle(width, height, x, y, pass, is_t)) {
            set_tile_terrain(world, x, y, terrain, 0, 0);
            painted = true;
          }
    if (!painted) break;
    any = true;
  }
  return any;
}

// ---- the clipboard --------------------------------------------------------------------------

bool KVO_Map::copy_to_clipboard(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The old contents go first, so a copy that fails leaves the clipboard empty and not with stale
  // data.
  clipboard.reset();
  if (!clamp_rect(x0, y0, x1, y1)) return false;
  auto c = std::make_unique<KVO_Map_Clipboard>();
  c->width = x1 - x0 + 1;
  c->height = y1 - y0 + 1;
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) {
      const KVO_Tile& t = rows[size_t(y)][x];
      for (int32_t i = 0; i < t.object_count; ++i) {
        KVO_Static_Object* o = t.objects[i];
        if (!o || !o->master) continue;
        KVO_Clipboard_Object r;
        r.prototype_id = o->master->id;
        r.owner = o->owner ? o->owner->player_number : 0;
        r.angle = o->master->type_code < 31 ? 0.0f : o->get_angle();
        // Positions are stored relative to the copied corner: an object at 12.5 in a copy starting
        // at 10 gets 2.5. An object without an owner is stored under player 0.
        r.x = o->x - float(x0);
        r.y = o->y - float(y0);
        c->objects.push_back(r);
      }
    }
  // Terrain and elevation are stored row by row, so tile (x, y) is at y * width + x. Rotating,
  // flipping and pasting all index them this way.
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      c->terrain.push_back(rows[size_t(y)][x].terrain);
      c->elevation.push_back(rows[size_t(y)][x].elevation);
    }
  clipboard = std::move(c);
  return true;
}

bool KVO_Map::get_clipboard_size(int32_t& w, int32_t& h) const {
  if (!clipboard) return false;
  w = clipboard->width;
  h = clipboard->height;
  return true;
}

bool KVO_Map::rotate_clipboard(int32_t direction) {
  if (!clipboard) return false;
  KVO_Map_Clipboard& c = *clipboard;
  const int32_t W = c.width, H = c.height;
  std::vector<uint8_t> terrain(c.terrain.size()), elevation(c.elevation.size());
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // Direction 0 turns clockwise, any other value counterclockwise. In a block 3 wide and 2
      // high, tile (0,0) goes to (1,0) when turned clockwise. The new rows are H long, hence ny *
      // H, and the changed row length is why fresh arrays are filled.
      const int32_t nx = direction == 0 ? H - 1 - y : y;
      const int32_t ny = direction == 0 ? x : W - 1 - x;
      terrain[size_t(ny * H + nx)] = c.terrain[size_t(y * W + x)];
      elevation[size_t(ny * H + nx)] = c.elevation[size_t(y * W + x)];
    }
  for (KVO_Clipboard_Object& o : c.objects) {
    const float ox = o.x, oy = o.y;
    if (direction == 0) {
      // Objects are points, not tile indices, so there is no - 1 here: in that same block an
      // object at (0.5, 0.5) goes to (1.5, 0.5), still the centre of its tile.
      o.x = float(H) - oy;
      o.y = ox;
      o.angle += HALF_PI;
      if (o.angle > TWO_PI) o.angle -= TWO_PI;
    } else {
      o.x = oy;
      o.y = float(W) - ox;
      o.angle -= HALF_PI;
      if (o.angle < 0) o.angle += TWO_PI;
    }
  }
  c.terrain = std::move(terrain);
  c.elevation = std::move(elevation);
  c.width = H;
  c.height = W;
  return true;
}

bool KVO_Map::flip_clipboard(int32_t axis) {
  if (!clipboard) return false;
  KVO_Map_Clipboard& c = *clipboard;
  const int32_t W = c.width, H = c.height;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // Axis 0 swaps top and bottom, any other value left and right. The middle row or column of
      // an odd size maps onto itself and is skipped by the test below.
      const int32_t mx = axis == 0 ? x : W - 1 - x, my = axis == 0 ? H - 1 - y : y;
      if (my * W + mx <= y * W + x) continue;   // each pair once
      std::swap(c.terrain[size_t(y * W + x)], c.terrain[size_t(my * W + mx)]);
      std::swap(c.elevation[size_t(y * W + x)], c.elevation[size_t(my * W + mx)]);
    }
  for (KVO_Clipboard_Object& o : c.objects) {
    if (axis == 0) {
      o.y = float(H) - o.y;
      o.angle = -o.angle;
    } else {
      o.x = float(W) - o.x;
      // Mirroring left and right turns angle 0 into pi. An angle of 1.5 pi gives -0.5 pi, which
      // the line below brings back to 1.5 pi.
      o.angle = std::numbers::pi_v<float> - o.angle;
    }
    if (o.angle < 0) o.angle += TWO_PI;
  }
  return true;
}

// Centres the clipboard on (x, y): 3 wide at x = 10 covers 9 to 11, 4 wide covers 8 to 11. The
// four bounds are widened, never reset, so a caller can gather several pastes; they aren't cut to
// the map. Elevation is written raw and smoothing is left to the caller.
void KVO_Map::paste_clipboard(int32_t x, int32_t y, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  if (!clipboard) return;
  const KVO_Map_Clipboard& c = *clipboard;
  const int32_t left = x - c.width / 2, top = y - c.height / 2;
  x0 = std::min(x0, left);
  y0 = std::min(y0, top);
  x1 = std::max(x1, left + c.width - 1);
  y1 = std::max(y1, top + c.height - 1);
  for (int32_t cy = 0; cy < c.height; ++cy)
    for (int32_t cx = 0; cx < c.width; ++cx)
      if (KVO_Tile* t = get_tile(left + cx, top + cy)) {
        t->terrain = c.terrain[size_t(cy * c.width + cx)];
        t->elevation = c.elevation[size_t(cy * c.width + cx)];
      }
  // The whole area is emptied before the first new object is made, so that no pasted object is
  // deleted again by this paste. The inner loop relies on each deletion lowering object_count.
  for (int32_t cy = 0; cy < c.height; ++cy)
    for (int32_t cx = 0; cx < c.width; ++cx)
      if (KVO_Tile* t = get_tile(left + cx, top + cy))
        while (t->object_count > 0) delete_tile_object(t, t->object_count - 1);
  if (!world) return;
  for (const KVO_Clipboard_Object& o : c.objects) {
    const float px = float(left) + o.x, py = float(top) + o.y;
    if (px < 0 || py < 0 || px >= float(width) || py >= float(height)) continue;
    // Made as the editor places objects (state 2), facing as copied.
    if (KVO_Player* p = world->get_player(o.owner)) p->make_object_at(px, py, 0, int16_t(o.prototype_id & 0xFFFF), 2, o.angle);
  }
}

void KVO_Map::paste_clipboard_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The bounds start inverted, so the first paste sets them. Without a clipboard they stay
  // inverted and the test below skips the smoothing.
  int32_t rx0 = INT_MAX, ry0 = INT_MAX, rx1 = INT_MIN, ry1 = INT_MIN;
  along_line(x0, y0, x1, y1, [&](int32_t x, int32_t y) { paste_clipboard(x, y, rx0, ry0, rx1, ry1); });
  if (rx0 <= rx1) smooth_elevation(rx0, ry0, rx1, ry1, 4);
}

// ---- generation -----------------------------------------------------------------------------

int32_t KVO_Map::take_map_seed() {
  basegame* game = world ? world->game_object : nullptr;
  // A stored seed of -1 means that one is drawn. The seed used is kept in the game and logged, so
  // that the same map can be made again.
  const int32_t seed = (game && game->random_map_seed != -1) ? game->random_map_seed : skarn_rand();
  if (game) {
    game->last_random_map_seed = seed;
    if (game->log) game->log->write("Random Map Seed = %d", seed);
  }
  skarn_srand(uint32_t(seed));
  return seed;
}

// The world state is set before anything else and put back at the end. A negative width or height
// keeps the current one, and a player count of 0 or less leaves the script's own. Without a world
// the map is still filled with terrain 0, but the result is 0.
int KVO_Map::generate_random_map(int32_t w, int32_t h, const char* script, int32_t, int32_t player_count) {
  const uint8_t saved_state = world ? world->world_state : 0;
  if (world) world->world_state = KVO_Game_World::STATE_SETTING_UP;
  const int32_t seed = take_map_seed();
  if (w < 0) w = width;
  if (h < 0) h = height;
  new_map_filled(nullptr, world, 0, w, h);
  // Seeding again makes the script start from the seed's first number, whatever was drawn while
  // the map was being filled.
  skarn_srand(uint32_t(seed));
  KVO_Random_Map_Script compiler(script ? script : "", -1);
  compiler.world = world;
  if (player_count > 0) compiler.player_count = player_count;
  if (world && world->game_object && world->game_object->prog_info)
    compiler.folder = world->game_object->prog_info->folder(program_info::RANDOM_FOLDER);
  const int ok = world ? compiler.generate() : 0;
  // The value is dropped, but the call moves the random sequence on by one, so removing it would
  // shift later draws.
  skarn_rand();
  if (world) world->world_state = saved_state;
  return ok;
}

int KVO_Map::generate_map(KVO_Game_World* w, int32_t mw, int32_t mh, int32_t map_type, int32_t player_count) {
  // Refused before the state, the seed or the map is touched. A bad map type or player count is
  // found only in run_random_map_controller, when the map has already been refilled.
  if (!random_map || !w) return 0;
  const uint8_t saved_state = w->world_state;
  w->world_state = KVO_Game_World::STATE_SETTING_UP;
  const int32_t seed = take_map_seed();
  if (mw < 0) mw = width;
  if (mh < 0) mh = height;
  new_map_filled(nullptr, w, 0, mw, mh);
  skarn_srand(uint32_t(seed));
  const int ok = run_random_map_controller(w, map_type, player_count);
  if (w) w->world_state = saved_state;
  return ok;
}

int KVO_Map::run_random_map_controller(KVO_Game_World* w, int32_t map_type, int32_t player_count) {
  // No players, or a type without a definition, is refused: nothing would be laid out.
  if (player_count < 1 || map_type < 0 || map_type >= int32_t(random_map->definitions.size())) return 0;
  random_map->setup(this, w, map_type, player_count, true);
  const bool ok = random_map->run();
  // Runs whether or not the layout succeeded; the result is held in ok until then.
  random_map->clean_up();
  return ok ? 1 : 0;
}
