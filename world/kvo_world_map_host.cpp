// The world's side of the map host record.
#include "world/kvo_world_map_host.h"

#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"

namespace {
// tile_link_area tests a tile's flags against this mask; either of the two bits is enough for the
// tile to count as linked.
constexpr uint8_t link_bits = 0x60;
}

// Null when no map was given and the world is null or holds none. The map methods below test for
// that and then answer zero, null or false, or do nothing.
KVO_Map* KVO_World_Map_Host::map() const { return own_map ? own_map : world ? world->map.get() : nullptr; }

int32_t KVO_World_Map_Host::map_width() const { return map() ? map()->width : 0; }
int32_t KVO_World_Map_Host::map_height() const { return map() ? map()->height : 0; }

int32_t KVO_World_Map_Host::tile_terrain(int32_t x, int32_t y) const {
  const KVO_Tile* t = map() ? map()->get_tile(x, y) : nullptr;
  // A 0 can mean terrain 0 or no tile at (x, y); a caller that must tell them apart has to check
  // the bounds itself.
  return t ? t->terrain : 0;
}

void KVO_World_Map_Host::set_tile_links(int32_t ax, int32_t ay, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (map()) map()->set_tile_links(ax, ay, x0, y0, x1, y1);
}

void KVO_World_Map_Host::clear_tile_links(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (map()) map()->clear_tile_links(x0, y0, x1, y1);
}

void KVO_World_Map_Host::ground_screen_position(float x, float y, int32_t& sx, int32_t& sy) const {
  // Cleared before the test, so that without a map the caller gets (0, 0) and not whatever its
  // variables held.
  sx = sy = 0;
  if (map()) map()->get_ground_screen_position(x, y, sx, sy, 0);
}

uint8_t* KVO_World_Map_Host::tile_fog(int32_t x, int32_t y) {
  KVO_Tile* t = map() ? map()->get_tile(x, y) : nullptr;
  // This is the address of the tile's own field, so a write through it changes the map.
  return t ? &t->drawn_visibility : nullptr;
}

bool KVO_World_Map_Host::tile_link_area(int32_t x, int32_t y, int32_t& root_x, int32_t& root_y, int32_t& x0,
                                        int32_t& y0, int32_t& x1, int32_t& y1) const {
  KVO_Map* m = map();
  const KVO_Tile* t = m ? m->get_tile(x, y) : nullptr;
  if (!t || !(t->flags & link_bits)) return false;
  // The order matters: the rectangle is asked for only after following the links gave 0 or more.
  return m->follow_tile_links(x, y, root_x, root_y) >= 0 && m->get_link_rect(x, y, x0, y0, x1, y1);
}

int32_t KVO_World_Map_Host::local_player() const { return world ? world->local_player : -1; }

bool KVO_World_Map_Host::object_tile(int32_t id, int32_t& x, int32_t& y) const {
  const KVO_Static_Object* o = world ? world->get_object(id) : nullptr;
  if (!o) return false;
  // The cast drops the fraction: an object at (12.7, 3.2) is on tile (12, 3).
  x = static_cast<int32_t>(o->x), y = static_cast<int32_t>(o->y);
  return true;
}

void KVO_World_Map_Host::listed_objects_on_tile(int32_t x, int32_t y,
                                                const std::function<void(int32_t, int32_t)>& visit) const {
  KVO_Tile* t = map() ? map()->get_tile(x, y) : nullptr;
  if (!t || !t->objects) return;
  for (int32_t i = 0; i < t->object_count; ++i) {
    const KVO_Static_Object* o = t->objects[i];
    // The visitor runs while the tile's own array is being walked, so it must not add objects to
    // this tile or remove them.
    if (o && o->master && o->master->visible_list_flag) visit(o->id, o->master->visible_list_kind);
  }
}

bool KVO_World_Map_Host::shares_vision(int32_t viewer, int32_t player) const {
  const KVO_Player* v = world ? world->get_player(viewer) : nullptr;
  // Sharing is one-way: this reads the viewer's own table, and the other player's may differ. The
  // range test keeps the index within the nine entries the loops here use.
  return v && player >= 0 && player < 9 && v->shared_vision[size_t(player)] != 0;
}

uint32_t KVO_World_Map_Host::vision_players(int32_t player) const {
  const KVO_Player* p = world ? world->get_player(player) : nullptr;
  if (!p) return KVO_Map_Host::vision_players(player);
  // The player's own bit is set whatever the table says. Player 2 sharing with 5 gives 4 | 32 =
  // 36.
  uint32_t bits = 1u << player;
  for (int32_t n = 0; n < 9; ++n)
    if (p->shared_vision[size_t(n)]) bits |= 1u << n;
  return bits;
}

KVO_Tile_List* KVO_World_Map_Host::explored_tiles(int32_t player) {
  KVO_Player* p = world ? world->get_player(player) : nullptr;
  return p ? p->explored_tiles.get() : nullptr;
}

KVO_Tile_List* KVO_World_Map_Host::changed_tiles(int32_t player) {
  KVO_Player* p = world ? world->get_player(player) : nullptr;
  return p ? p->changed_tiles.get() : nullptr;
}

void KVO_World_Map_Host::notify_tile_seen(int32_t player, int32_t x, int32_t y) {
  KVO_Player* p = world ? world->get_player(player) : nullptr;
  // The notice goes to computer players alone; for a human or absent player the call does nothing.
  if (p && p->is_computer_player()) p->notify_tile_seen(x, y);
}
