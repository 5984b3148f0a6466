// The world's unified visibility map and the host record of the visible maps.
#include "world/kvo_world_visibility.h"

#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

// The world is held by reference and needs no test, but its map may be absent; the size is then 0
// by 0.
int32_t KVO_World_Map_Host::map_width() const { return world.map ? world.map->width : 0; }
int32_t KVO_World_Map_Host::map_height() const { return world.map ? world.map->height : 0; }
int32_t KVO_World_Map_Host::tile_terrain(int32_t x, int32_t y) const {
  const KVO_Tile* t = world.map ? world.map->get_tile(x, y) : nullptr;
  return t ? t->terrain : 0;
}
int32_t KVO_World_Map_Host::local_player() const { return world.local_player; }
bool KVO_World_Map_Host::shares_vision(int32_t viewer, int32_t player) const {
  const KVO_Player* v = world.get_player(viewer);
  return v && player >= 0 && player < 9 && v->shared_vision[size_t(player)] != 0;
}
uint32_t KVO_World_Map_Host::vision_players(int32_t player) const {
  const KVO_Player* p = world.get_player(player);
  // For a number without a player the base class answers, which also keeps the shift below to
  // numbers the world knows.
  if (!p) return KVO_Map_Host::vision_players(player);
  uint32_t bits = 1u << player;
  for (int32_t n = 0; n < 9; ++n)
    if (p->shared_vision[size_t(n)]) bits |= 1u << n;
  return bits;
}
KVO_Tile_List* KVO_World_Map_Host::explored_tiles(int32_t player) {
  KVO_Player* p = world.get_player(player);
  return p ? p->explored_tiles.get() : nullptr;
}
KVO_Tile_List* KVO_World_Map_Host::changed_tiles(int32_t player) {
  KVO_Player* p = world.get_player(player);
  return p ? p->changed_tiles.get() : nullptr;
}
void KVO_World_Map_Host::notify_tile_seen(int32_t player, int32_t x, int32_t y) {
  KVO_Player* p = world.get_player(player);
  if (p && p->is_computer_player()) p->notify_tile_seen(x, y);
}

// The world must have a map here, since its size is read without a test; world_visibility checks
// that first. The host keeps a reference to the world, so this record must not outlive it.
KVO_World_Visibility::KVO_World_Visibility(KVO_Game_World& w)
    : host(w), unified(std::make_unique<KVO_Unified_Visibility_Map>(w.map->width, w.map->height)) {}

KVO_World_Visibility* world_visibility(KVO_Game_World& w) {
  if (!w.map) return nullptr;
  // Made once and then handed out again. The unified map keeps the size the map had at that
  // moment, so after a change of map the old record has to be dropped before this is called. The
  // world owns it; callers get a plain pointer.
  if (!w.visibility) w.visibility = std::make_unique<KVO_World_Visibility>(w);
  return w.visibility.get();
}
