// What the game's units and buildings read of their prototypes and owners, by the names the
// game rules use: the game prototype's stored values carry plain names (value e, mode k ...)
// and this is the one place that says which is which.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_player.h"
#include "world/kvo_task_list.h"
#include "world/vorsk_master_combat_object.h"

namespace values {

inline bool one_of(int32_t v, std::initializer_list<int32_t> list) {
  for (int32_t x : list)
    if (x == v) return true;
  return false;
}
inline int32_t object_class(const KVO_Static_Object* o) { return o && o->master ? o->master->unit_class : -1; }
inline int32_t prototype_id(const KVO_Static_Object* o) { return o && o->master ? o->master->id : -1; }
inline float attribute(const KVO_Player* p, int32_t n) { return p ? p->attribute(n) : 0.0f; }
inline int32_t strategic_number(KVO_Player* p, int32_t n) { return p ? p->get_strategic_number(n) : -1; }

// ---- the unit prototype ----
inline float projectile_count(const VORSK_Master_Combat_Object* m) { return m ? m->start_value : 0.0f; }
inline int32_t volley_size(const VORSK_Master_Combat_Object* m) { return m ? m->unit_value_e : 0; }
inline float spread_width(const VORSK_Master_Combat_Object* m) { return m ? m->unit_value_f : 0.0f; }
inline float spread_length(const VORSK_Master_Combat_Object* m) { return m ? m->unit_value_g : 0.0f; }
inline float spread_divisor(const VORSK_Master_Combat_Object* m) { return m ? m->unit_value_h : 0.0f; }
inline int32_t secondary_projectile_id(const VORSK_Master_Combat_Object* m) { return m ? m->unit_value_i : -1; }
inline int32_t overlay_sprite_id(const VORSK_Master_Combat_Object* m) { return m ? m->unit_value_j : -1; }
// 1 shield, 2 retaliation, 3 charge.
inline int32_t reaction_mode(const VORSK_Master_Combat_Object* m) { return m ? m->mode_k : 0; }
inline bool regenerates(const VORSK_Master_Combat_Object* m) { return m && m->flag_l != 0; }
inline KVO_Sprite* garrison_sprite(const VORSK_Master_Combat_Object* m) { return m ? m->extra_sprite : nullptr; }

// The owner's prototype of the secondary projectile, when its id is valid.
inline KVO_Master_Combat_Object* secondary_projectile(const KVO_Static_Object* o) {
  const auto* m = dynamic_cast<const VORSK_Master_Combat_Object*>(o ? o->master : nullptr);
  const int32_t id = secondary_projectile_id(m);
  if (!o->owner || id < 0 || id >= int32_t(o->owner->masters.size())) return nullptr;
  return dynamic_cast<KVO_Master_Combat_Object*>(o->owner->masters[size_t(id)].get());
}

// Whether the unit's prototype has an enter task (action type 3) for the target's class.
inline bool has_enter_task(const KVO_Static_Object* unit, const KVO_Static_Object* target) {
  const auto* am = dynamic_cast<const KVO_Master_Action_Object*>(unit ? unit->master : nullptr);
  if (!am || !am->task_list || !target) return false;
  for (const auto& t : am->task_list->tasks)
    if (t && t->action_type == 3 && t->target_class == object_class(target)) return true;
  return false;
}

// The overlay sprite of the object's prototype, from the world's sprite table.
KVO_Sprite* overlay_sprite(KVO_Static_Object* o);

// The amount of the last armour entry of the class (the base armour when there is none),
// and the highest entry of the class as the prototype recorded it.
void armour_summary(KVO_Static_Object* o, int16_t armour_class, int16_t& out_value, int16_t& out_shown);

// The objects a holder carries, copied (leaving changes the list).
inline std::vector<KVO_Static_Object*> held_units(const KVO_Static_Object* o) {
  if (!o || !o->contents) return {};
  const auto& items = o->contents->items;
  return {items.begin(), items.begin() + std::min<size_t>(items.size(), size_t(std::max(0, o->contents->count)))};
}

// ---- the building prototype ----
inline KVO_Sprite* construction_sprite(const VORSK_Master_Building_Object* m) { return m ? m->construction_sprite : nullptr; }
inline KVO_Sprite* terrain_overlay_sprite(const VORSK_Master_Building_Object* m) {
  return m ? m->second_building_sprite : nullptr;
}
inline bool connects(const VORSK_Master_Building_Object* m) { return m && m->building_value_m != 0; }
inline int32_t default_facet(const VORSK_Master_Building_Object* m) { return m ? m->standing_frame : 0; }
// The form a finished building turns into is its second linked prototype: the first is its
// other form for the players (a gate's switch form, the costs charged, its availability).
inline int32_t replacement_id(const VORSK_Master_Building_Object* m) { return m ? m->second_linked_id : -1; }
inline bool removes_after_replacement(const VORSK_Master_Building_Object* m) { return m && m->building_value_o != 0; }
inline int32_t completion_terrain(const VORSK_Master_Building_Object* m) { return m ? m->foundation_terrain : -1; }
inline int32_t completion_research(const VORSK_Master_Building_Object* m) { return m ? m->completion_research : -1; }
inline int32_t starts_finished_marker(const VORSK_Master_Building_Object* m) { return m ? m->second_linked_id : -1; }
inline int32_t gate_part_marker(const VORSK_Master_Building_Object* m) { return m ? m->head_id : -1; }
inline float heal_rate(const VORSK_Master_Building_Object* m) { return m ? m->building_value_p : 0.0f; }
inline int32_t salvage_pile_id(const VORSK_Master_Building_Object* m) { return m ? m->building_value_r : -1; }
inline KVO_Sound* completion_sound(const VORSK_Master_Building_Object* m) { return m ? m->completion_sound : nullptr; }

}  // namespace values
