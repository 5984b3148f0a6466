// What a game building is entered in besides its owner's object lists: the owner's ghost
// visibility list (others keep a ghost of it when they lose sight of it), the owner's unit
// visibility list while it rests, the world's list of prototype-276 buildings, the map's
// tile links that tie its footprint to its tile, and the completion research it granted.
#include <algorithm>

#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_values.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_world.h"

namespace {
KVO_Unit_Visibility_List* unit_visibility_list_of(KVO_Player* p) {
  if (!p) return nullptr;
  if (!p->unit_visibility_list) p->unit_visibility_list = std::make_unique<KVO_Unit_Visibility_List>();
  return p->unit_visibility_list.get();
}
}  // namespace

void VORSK_Building_Object::enter_ghost_list() {
  if (ghost_entry || !owner || !master || id < 0) return;
  const int32_t cls = master->unit_class;
  if (cls == 34 || cls == 36 || is_foundation || (master->flags & (1u << 2))) return;
  if (parent_building && cls != 8) return;
  if (KVO_Doppleganger_Visibility_List* list = watch_list_of(owner)) {
    list->add(this, tile ? object_visibility_cell(int32_t(x), int32_t(y)) : nullptr);
    ghost_entry = true;
  }
}

void VORSK_Building_Object::leave_ghost_list() {
  if (ghost_entry && owner && owner->ghost_watch_list) owner->ghost_watch_list->remove(this);
  ghost_entry = false;
}

void VORSK_Building_Object::enter_unit_visibility_list() {
  if (KVO_Unit_Visibility_List* list = unit_visibility_list_of(owner)) list->add(this);
}

void VORSK_Building_Object::leave_unit_visibility_list() {
  if (owner && owner->unit_visibility_list) owner->unit_visibility_list->remove(this);
}

void VORSK_Building_Object::enter_world_list() {
  auto* w = dynamic_cast<VORSK_World*>(world());
  if (world_list_entry || values::prototype_id(this) != 276 || !w || !w->building_list) return;
  world_list_entry = w->building_list->add(this);
}

void VORSK_Building_Object::leave_world_list() {
  if (!world_list_entry) return;
  // A world that is going has let go of its list already.
  if (auto* w = dynamic_cast<VORSK_World*>(world()); w && w->building_list) w->building_list->remove(this, world_list_entry);
  world_list_entry = nullptr;
}

void VORSK_Building_Object::set_footprint_links(bool linked) {
  KVO_Game_World* w = world();
  if (!w || !w->map || !master || !tile || parent_building) return;
  const float W = master->x_radius, L = master->y_radius;
  const int32_t x0 = int32_t(x - W), y0 = int32_t(y - L);
  const int32_t x1 = int32_t(x + W - 0.001f), y1 = int32_t(y + L - 0.001f);
  if (linked) w->map->set_tile_links(int32_t(x), int32_t(y), x0, y0, x1, y1);
  else w->map->clear_tile_links(x0, y0, x1, y1);
}

void VORSK_Building_Object::withdraw_completion_research() {
  const int32_t r = values::completion_research(building_master());
  auto* p = dynamic_cast<VORSK_Player*>(owner);
  if (r < 0 || !p || !p->research_state || !master) return;
  // Another building of the prototype that still stands, resting or not, keeps it.
  bool other = false;
  for (KVO_Object_List* list : {p->objects.get(), p->sleeping_objects.get()})
    for (int32_t i = 0; list && i < list->count && !other; ++i) {
      const KVO_Static_Object* o = list->items[size_t(i)];
      other = o && o != this && o->master && o->master->id == master->id && o->state < STATE_DYING;
    }
  if (!other) p->research_state->make_unavailable(r);
}
