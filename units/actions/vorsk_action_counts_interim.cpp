// Interim worker counts until the family's own land (remove on merging them).
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_combat_object.h"
#include "units/actions/vorsk_action.h"

// Reads and changes the worker and healer counts kept on combat objects; other objects read as 0
// and ignore changes, and a building with a parent building is swapped for that parent.
KVO_Static_Object* counted_object_of(KVO_Static_Object* t) {
  auto* b = dynamic_cast<VORSK_Building_Object*>(t);
  if (b && b->parent_building) return b->parent_building;
  return t;
}
// The sum is clamped before it is narrowed to a byte: a count of 1 changed by -3 gives 0, not 254.
void change_worker_count(KVO_Static_Object* o, int d) {
  if (auto* u = dynamic_cast<VORSK_Combat_Object*>(o)) u->worker_count = uint8_t(std::max(0, int(u->worker_count) + d));
}
void change_healer_count(KVO_Static_Object* o, int d) {
  if (auto* u = dynamic_cast<VORSK_Combat_Object*>(o)) u->healer_count = uint8_t(std::max(0, int(u->healer_count) + d));
}
uint8_t worker_count_of(const KVO_Static_Object* o) {
  auto* u = dynamic_cast<const VORSK_Combat_Object*>(o);
  return u ? u->worker_count : 0;
}
uint8_t healer_count_of(const KVO_Static_Object* o) {
  auto* u = dynamic_cast<const VORSK_Combat_Object*>(o);
  return u ? u->healer_count : 0;
}
