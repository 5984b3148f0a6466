// The air index: the ground index's quadtree over flying units, never touching tiles.
#include "objects/kvo_static_object.h"
#include "world/kvo_air_obstruction_index.h"

// Places a gate in front of the shared quadtree: each call that takes an object works out its
// footprint and tests it before an entry is made, changed or dropped. The test uses the object's
// present footprint, not the one it was filed under, so an object must still be eligible when it
// is removed. Queries come in through bucket_obstructs, one bucket at a time.
KVO_Air_Obstruction_Index::~KVO_Air_Obstruction_Index() { KVO_Air_Obstruction_Index::shutdown(); }

bool KVO_Air_Obstruction_Index::is_air_eligible(const KVO_Index_Footprint& f) {
  const uint8_t t = f.obstruction_type;
  return t != 0 && t != 1 && t != 2 && t != 10 && f.obstruction_class == 2 && f.movement_layer == 1;
}

bool KVO_Air_Obstruction_Index::setup(KVO_Map_Host* map_host) { return setup_common(map_host, false); }

bool KVO_Air_Obstruction_Index::shutdown() {
  shutdown_common();
  return true;
}

bool KVO_Air_Obstruction_Index::place_object(KVO_Static_Object* object) {
  if (!set_up || !object) return false;
  const KVO_Index_Footprint f = index_footprint(object);
  if (!is_air_eligible(f)) return false;
  return file_main_entry(object, f, f.obstruction_type);
}

bool KVO_Air_Obstruction_Index::remove_object(KVO_Static_Object* object) {
  // The first removal clears main_entry, so a second one for the same object stops here and
  // returns false.
  if (!set_up || !object || !is_air_eligible(index_footprint(object)) || !object->main_entry) return false;
  remove_entry(object->main_entry);
  object->main_entry = nullptr;
  return true;
}

void KVO_Air_Obstruction_Index::set_object_flags(KVO_Static_Object* object, uint8_t nibble) {
  if (object && is_air_eligible(index_footprint(object))) KVO_Obstruction_Index::set_object_flags(object, nibble);
}

bool KVO_Air_Obstruction_Index::begin_extra_edit(KVO_Static_Object* object, Extra_Edit** slot) {
  if (!object || !is_air_eligible(index_footprint(object))) return false;
  return KVO_Obstruction_Index::begin_extra_edit(object, slot);
}

bool KVO_Air_Obstruction_Index::remove_extra_entries(KVO_Static_Object* object) {
  if (!object || !is_air_eligible(index_footprint(object))) return false;
  return KVO_Obstruction_Index::remove_extra_entries(object);
}

bool KVO_Air_Obstruction_Index::bucket_obstructs(int32_t bucket, int32_t, const int32_t* listed,
                                                 int32_t listed_count, uint8_t box_only) {
  for (KVO_Obstruction_Entry* e : buckets[bucket].entries) {
    if (!passes_filter(e, listed, listed_count)) continue;
    // Only rectangles (3) and circles (5) have a segment test below; an entry of another shape
    // never blocks.
    if (e->shape_type != 3 && e->shape_type != 5) continue;
    // With box_only set, the first filtered entry of either shape is a hit, without testing the
    // segment against it.
    if (box_only) return true;
    if (e->shape_type == 3 ? segment_blocked_by_rect(e) : segment_blocked_by_circle(e)) return true;
  }
  return false;
}
