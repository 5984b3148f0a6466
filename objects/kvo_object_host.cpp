// The host record, and what objects do with the map's own structures when no hook replaces
// them: the obstruction indexes, the unified visibility cells and the zone maps.
#include "objects/kvo_object_host.h"

#include <span>

#include "objects/kvo_static_object.h"
#include "world/kvo_air_obstruction_index.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_zone_map.h"

namespace {
// Answers objects' questions about obstruction, sight, visibility and zones, and passes on their
// changes to the first two. Each call tries the matching hook of the shared host record first and
// hands it the raw arguments. Only when the hook is empty does the call go to the map behind the
// object's world, to the player's visible map or to the visibility rows. A missing link on that
// way ends the call quietly or gives a neutral answer: null, 15 or 0.
KVO_Obstruction_Index* index_of(KVO_Static_Object* o, int layer) {
  KVO_Game_World* w = o ? o->world() : nullptr;
  KVO_Map* map = w ? w->map.get() : nullptr;
  if (!map) return nullptr;
  return layer == 1 ? static_cast<KVO_Obstruction_Index*>(map->air_index.get()) : map->ground_index.get();
}
}  // namespace

void object_update_obstruction(KVO_Static_Object* o, int layer) {
  KVO_Object_Host& h = kvo_object_host();
  if (h.update_obstruction) {
    h.update_obstruction(o, layer, 0);
    return;
  }
  if (KVO_Obstruction_Index* index = index_of(o, layer)) {
    // Moving an entry is taking it out and filing it again at the new place.
    if (o->main_entry) index->remove_object(o);
    // A null object never gets here, as index_of answers null for it, so its entry can be read
    // without another test.
    index->place_object(o);
  }
}

void object_remove_obstruction(KVO_Static_Object* o, int layer) {
  KVO_Object_Host& h = kvo_object_host();
  if (h.remove_obstruction) {
    h.remove_obstruction(o, layer);
    return;
  }
  if (KVO_Obstruction_Index* index = index_of(o, layer)) {
    index->remove_object(o);
    index->remove_extra_entries(o);
  }
}

uint32_t* object_visibility_cell(int32_t x, int32_t y) {
  KVO_Object_Host& h = kvo_object_host();
  if (h.visibility_cell) return h.visibility_cell(x, y);
  // Null stands for a negative coordinate, a row past the table or a row without cells, so callers
  // must test the result before using it.
  if (x < 0 || y < 0 || y >= int32_t(visibility_rows.size()) || !visibility_rows[size_t(y)]) return nullptr;
  return visibility_rows[size_t(y)] + x;
}

void object_sight_circle(KVO_Player* p, bool reveal, int32_t x, int32_t y, int32_t radius, int32_t variant,
                         bool local, int32_t id) {
  KVO_Object_Host& h = kvo_object_host();
  // Bound by reference, so choosing the hook doesn't copy a std::function on every sight change.
  if (auto& f = reveal ? h.reveal_circle : h.hide_circle) {
    f(p, x, y, radius, variant, local, id);
    return;
  }
  if (!p || !p->visible_map) return;
  // The map only takes variant as a flag, so 2 and 1 act alike here, while a hook sees the number
  // itself.
  if (reveal) p->visible_map->reveal_circle(x, y, radius, variant != 0, local, id);
  else p->visible_map->hide_circle(x, y, radius, variant != 0, local, id);
}

void object_sight_rect(KVO_Player* p, bool reveal, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool local,
                       int32_t id) {
  KVO_Object_Host& h = kvo_object_host();
  if (auto& f = reveal ? h.reveal_rect : h.hide_rect) {
    f(p, x0, y0, x1, y1, local, id);
    return;
  }
  if (!p || !p->visible_map) return;
  // The id reaches only a hook; the map's rectangle calls take none.
  if (reveal) p->visible_map->reveal_rectangle(x0, y0, x1, y1, local);
  else p->visible_map->hide_rectangle(x0, y0, x1, y1, local);
}

int32_t object_visibility(KVO_Player* p, int32_t x, int32_t y) {
  KVO_Object_Host& h = kvo_object_host();
  if (h.get_visibility) return h.get_visibility(p, x, y);
  return p && p->visible_map ? p->visible_map->get_visibility(x, y) : 15;
}

int32_t object_zone(KVO_Static_Object* o, int32_t x, int32_t y) {
  KVO_Object_Host& h = kvo_object_host();
  // Tested ahead of the hook, since the hook's arguments already read the master.
  if (!o->master) return 0;
  if (h.get_zone) return h.get_zone(o->master->terrain_restriction, o->zone_map_index, x, y);
  KVO_Game_World* w = o->world();
  KVO_Map* map = w ? w->map.get() : nullptr;
  if (!map || !map->zone_maps || x >= map->width || y >= map->height) return 0;
  // A negative index means no zone map is remembered for this object, so the passability row below
  // has to find one.
  KVO_Zone_Map* zones = o->zone_map_index >= 0 ? map->zone_maps->get_zone_map_by_index(o->zone_map_index) : nullptr;
  if (!zones) {
    const int16_t r = o->master->terrain_restriction;
    if (r < 0 || r >= int16_t(w->restriction_factors.size()) || w->restriction_factors[size_t(r)].empty()) return 0;
    const std::vector<float>& row = w->restriction_factors[size_t(r)];
    // The object's index is passed by address so the lookup can record its result there and later
    // calls can go by index.
    zones = map->zone_maps->get_zone_map(std::span<const float>(row.data(), row.size()), &o->zone_map_index);
  }
  return zones ? zones->get_zone(x, y) : 0;
}
