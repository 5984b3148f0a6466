// The path finders' host record over the real world, and its binding to the world's map.
#include "units/movement/kvo_world_path_host.h"

#include <algorithm>

#include "objects/kvo_static_object.h"
#include "units/movement/kvo_avoidance_polygon_set.h"
#include "units/movement/kvo_passability_tree.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_world_map_host.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"
#include "world/kvo_air_obstruction_index.h"

namespace {
// Answers the path finders' questions from the world's tiles, objects and players, and keeps one
// binding of the search machinery to the current world. world_movement builds that binding, reuses
// it while the world, map and structures are the same, and points the program's finder at its
// host. Both the ground and the air host read the same world and differ in the layer they view.
// The binding holds plain pointers to the world and its map, so world_movement_release has to run
// before that world goes away.
KVO_Tile* tile_at(KVO_Game_World* w, int32_t x, int32_t y) {
  if (!w || !w->map || x < 0 || y < 0 || x >= w->map->width || y >= w->map->height) return nullptr;
  return w->map->get_tile(x, y);
}
bool player_slot(int32_t player) { return player >= 0 && player < 9; }
}  // namespace

// The map is read here without a test, so the world must already have one; world_movement checks
// this before it makes a host.
KVO_World_Path_Host::KVO_World_Path_Host(KVO_Game_World* w)
    : KVO_Index_Path_Host(w->map->structure_host.get(), w->map->ground_index.get(), w->map->air_index.get()),
      world(w) {}

bool KVO_World_Path_Host::tile_has_standing_object(int32_t x, int32_t y, uint8_t layer, const int32_t* ignore,
                                                   int32_t ignore_count) const {
  KVO_Tile* t = tile_at(world, x, y);
  if (!t || !t->objects) return false;
  for (int32_t i = 0; i < t->object_count; ++i) {
    const KVO_Static_Object* o = t->objects[i];
    // Objects with no height never count, and the layer must match exactly, so a flyer does not
    // fill a tile for a ground search.
    if (!o || !o->master || o->master->height <= 0 || o->master->movement_layer != layer) continue;
    if (ignore && std::find(ignore, ignore + ignore_count, o->id) != ignore + ignore_count) continue;
    return true;
  }
  return false;
}

int32_t KVO_World_Path_Host::tile_object_count(int32_t x, int32_t y) const {
  KVO_Tile* t = tile_at(world, x, y);
  return t ? t->object_count : 0;
}

int32_t KVO_World_Path_Host::find_object_on_tile(int32_t player, int32_t unit_class, int32_t x, int32_t y) const {
  int32_t count = 0;
  return world->find_object_on_tile(player, unit_class, x, y, count, 1);
}

bool KVO_World_Path_Host::is_ally(int32_t player, int32_t other) const {
  // A player is its own ally even without a player record. For two different players only the
  // first one's view is asked, and a missing record means no.
  if (player == other) return true;
  KVO_Player* p = world->get_player(player);
  return p && p->is_ally(other);
}

bool KVO_World_Path_Host::gate_lets_through(int32_t x, int32_t y, int32_t player) const {
  KVO_Map_Host* links = world->map ? world->map->structure_host.get() : nullptr;
  int32_t rx = 0, ry = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // A tile of a larger structure leads to its anchor tile (rx, ry), and only the objects standing
  // there are asked. A tile without a link is no gate. The area's corners are filled by the call
  // but not used here.
  if (!links || !links->tile_link_area(x, y, rx, ry, x0, y0, x1, y1)) return false;
  KVO_Tile* t = tile_at(world, rx, ry);
  if (!t || !t->objects) return false;
  for (int32_t i = 0; i < t->object_count; ++i) {
    KVO_Static_Object* o = t->objects[i];
    if (o && o->is_passable_for(player)) return true;
  }
  return false;
}

bool KVO_World_Path_Host::get_target(int32_t id, KVO_Path_Target& out) const {
  // -1 means no target. On every failure out is left as it was, so a caller must look at the
  // result before reading it.
  if (id == -1) return false;
  const KVO_Static_Object* o = world->get_object(id);
  if (!o || !o->master) return false;
  out = {id, o->x, o->y, o->master->x_radius, o->master->y_radius};
  return true;
}

int32_t KVO_World_Path_Host::world_time() const { return int32_t(world->time); }

void KVO_World_Path_Host::tile_objects(int32_t x, int32_t y, int32_t player,
                                       std::vector<KVO_Path_Tile_Object>& out) const {
  // Cleared before the tile is looked up, so a tile off the map gives an empty list and not the
  // objects of the tile asked before.
  out.clear();
  KVO_Tile* t = tile_at(world, x, y);
  if (!t || !t->objects) return;
  for (int32_t i = 0; i < t->object_count; ++i) {
    KVO_Static_Object* o = t->objects[i];
    // Each index holds its own layer: flyers meet only flyers, walkers never meet flyers.
    if (!o || !o->master || o->master->height <= 0 || (o->master->movement_layer == 1) != air_view) continue;
    out.push_back({o->id, o->x, o->y, o->master->x_radius, o->master->y_radius, o->master->height,
                   o->is_passable_for(player) != 0, o->has_velocity() != 0});
  }
}

// The budget is the player's: its searches in this world update against its limits. The
// counts start afresh with each update (a loaded game keeps none, so it must start alike).
KVO_Player* KVO_World_Path_Host::budget_player(int32_t player) {
  // The reset waits for this host's first budget question after the step changes. It then clears
  // every player's count, not just the asked one's, because the later questions of the same step
  // skip this block.
  if (counted_step != world->step) {
    counted_step = world->step;
    for (auto& p : world->players)
      if (p) p->path_requests = 0;
  }
  return player_slot(player) ? world->get_player(player) : nullptr;
}

bool KVO_World_Path_Host::may_search_path(int32_t player, int32_t waited) {
  KVO_Player* p = budget_player(player);
  // A number outside 0 to 8, or a slot without a player, has no budget and may always search.
  return !p || p->may_request_path(waited);
}

void KVO_World_Path_Host::count_path_search(int32_t player) {
  // Going through budget_player matters here too: if this is the first call of a new step, the old
  // counts are cleared before this search is added.
  if (KVO_Player* p = budget_player(player)) p->count_path_request();
}

namespace {
KVO_World_Movement& bound_movement() {
  static KVO_World_Movement bound;
  return bound;
}
}  // namespace

void world_movement_release(KVO_Game_World* world) {
  KVO_World_Movement& bound = bound_movement();
  if (bound.world != world) return;
  // The finder must let go of the host before the next line destroys it. If another host has taken
  // the finder meanwhile, it is left alone.
  if (path_finder().get_host() == bound.host.get()) path_finder().set_map(0, 0, nullptr);
  bound = KVO_World_Movement{};
}

KVO_World_Movement* world_movement(KVO_Game_World* world) {
  KVO_World_Movement& bound = bound_movement();
  if (!world || !world->map || !world->map->ground_index || !world->map->ground_index->is_set_up()) return nullptr;
  // The map's address alone is not enough: structures_made also has to match, since the host was
  // built from pointers to the map's structures and indexes.
  if (bound.world == world && bound.bound_map == world->map.get() &&
      bound.bound_structures == world->map->structures_made && bound.host) {
    // Another map's search (a tool, a test) may have taken the program's finder meanwhile.
    if (path_finder().get_host() != bound.host.get())
      path_finder().set_map(world->map->width, world->map->height, bound.host.get());
    return &bound;
  }
  bound.world = world;
  bound.bound_map = world->map.get();
  bound.bound_structures = world->map->structures_made;
  bound.host = std::make_unique<KVO_World_Path_Host>(world);
  bound.avoidance = std::make_unique<KVO_Avoidance_Polygon_Set>(bound.host.get());
  bound.air_host = std::make_unique<KVO_World_Path_Host>(world);
  // Switched to the air layer before the avoidance set is built on it, so that set meets only
  // flyers.
  bound.air_host->view_air_layer();
  bound.air_avoidance = std::make_unique<KVO_Avoidance_Polygon_Set>(bound.air_host.get());
  // Trees of the old map would answer for tiles that changed: the cache starts again.
  world->passability_cache = std::make_unique<KVO_Passability_Tree_Cache>(bound.host.get());
  bound.trees = world->passability_cache.get();
  // The old cache was destroyed when the new one took its place, so the callback must be set again
  // after that, with the new cache as its argument. The world owns the cache; the binding only
  // points to it.
  world->map->ground_index->set_change_callback(KVO_Passability_Tree_Cache::map_changed, bound.trees);
  path_finder().set_map(world->map->width, world->map->height, bound.host.get());
  return &bound;
}
