// The game prototype values of the conversion and transformation actions.
#include "units/actions/vorsk_master_values.h"

#include <cmath>

#include "objects/vorsk_combat_values.h"
#include "world/vorsk_master_combat_object.h"

namespace {
// Reads prototype fields under the names the game rules use, casting to the class that holds the
// field and giving a neutral answer where the cast fails.
const VORSK_Master_Combat_Object* unit_master(const KVO_Master_Static_Object* m) {
  return dynamic_cast<const VORSK_Master_Combat_Object*>(m);
}
}  // namespace

bool master_regenerates(const KVO_Master_Static_Object* m) { return values::regenerates(unit_master(m)); }

int32_t master_conversion_chance(const KVO_Master_Static_Object* m) {
  // The low 16 bits count, with their sign: 65541 reads as 5.
  return unit_master(m) ? int32_t(int16_t(m->value_k)) : 0;
}

float master_conversion_interval(const KVO_Master_Static_Object* m) {
  const auto* u = unit_master(m);
  return u ? u->unit_value_b : 0;
}

float master_training_time(const KVO_Master_Static_Object* m) {
  const auto* u = unit_master(m);
  return u ? float(u->work_time) : 0;
}

KVO_Sprite* master_transform_graphic(const KVO_Master_Static_Object* m, const Sprite_Table& sprites) {
  const auto* u = unit_master(m);
  // The id is kept as a float; infinity and NaN have no integer value, so they become 0, which
  // means no graphic.
  const int32_t id = u && std::isfinite(u->unit_value_c) ? int32_t(u->unit_value_c) : 0;
  return id > 0 ? table_entry(sprites, id) : nullptr;
}

int16_t master_linked_prototype(const KVO_Master_Static_Object* m) {
  // A building answers with its own field, whatever it holds, and does not reach the unit rule.
  if (const auto* b = dynamic_cast<const VORSK_Master_Building_Object*>(m)) return b->linked_id;
  if (unit_master(m) && m->value_e > 0) return m->value_e;
  return -1;
}

float master_max_range(const KVO_Master_Static_Object* m) {
  const auto* c = dynamic_cast<const KVO_Master_Combat_Object*>(m);
  return c ? c->max_range : 0;
}
