// The path finders' reads of the obstruction indexes.
#include "units/movement/kvo_index_path_host.h"

#include <algorithm>
#include <span>

#include "objects/kvo_static_object.h"
#include "world/kvo_map_host.h"
#include "world/kvo_obstruction_index.h"

// Answers the path finders from the obstruction indexes and the map. Map size comes from the
// ground index even in the air view, while terrain masks and segment queries switch to the air
// index. A segment query sets state on the shared index and undoes it before returning, so queries
// must not overlap.
int32_t KVO_Index_Path_Host::map_width() const { return ground->get_width(); }
int32_t KVO_Index_Path_Host::map_height() const { return ground->get_height(); }

const uint32_t* KVO_Index_Path_Host::tile_words(uint8_t layer) const {
  // Callers index the result as y * width + x, so the rows must lie one after another from row 0.
  if (layer != 1 && !air_view) return ground->tile_rows()[0];
  const size_t cells = static_cast<size_t>(ground->get_width()) * static_cast<size_t>(ground->get_height());
  // A zero word counts as open under any mask. Resizing for another cell count can invalidate
  // pointers handed out earlier.
  if (open_words.size() != cells) open_words.assign(cells, 0);
  return open_words.data();
}

uint32_t KVO_Index_Path_Host::terrain_class_mask(const std::vector<float>& restriction) const {
  return (air_view ? air : ground)->get_terrain_mask(std::span<const float>(restriction.data(), restriction.size()));
}

int32_t KVO_Index_Path_Host::tile_terrain(int32_t x, int32_t y) const { return map->tile_terrain(x, y); }

int32_t KVO_Index_Path_Host::segment_obstructions(float x0, float y0, float x1, float y1, float margin,
                                                  uint32_t terrain_mask, const int32_t* ignore, int32_t ignore_count,
                                                  int32_t player, const int32_t* extra, int32_t extra_count,
                                                  KVO_Path_Hit* out, int32_t capacity) const {
  if (capacity <= 0) return 0;
  KVO_Obstruction_Index* index = air_view ? air : ground;
  index->set_margin(margin > 0 ? 1 : 0, margin);
  index->set_ignore_list(ignore_count > 0 ? 1 : 0, ignore, ignore_count);
  index->add_terrain_entries(x0, y0, x1, y1, static_cast<int32_t>(terrain_mask));
  entries.assign(static_cast<size_t>(capacity), nullptr);
  int32_t count = 0;
  // A zero-length segment is asked as a point.
  const int32_t flags = query_listed_only | (x0 == x1 && y0 == y1 ? query_point : 0);
  index->collect(x0, y0, x1, y1, flags, count, entries.data(), capacity, player, extra, extra_count);
  for (int32_t i = 0; i < count; ++i) {
    const KVO_Obstruction_Entry* e = entries[static_cast<size_t>(i)];
    // Boxes are copied out before the temporary terrain entries are removed, as an entry may be
    // one of those. No object means id -1.
    out[i] = {e && e->object ? e->object->id : -1, e ? e->box(0) : 0, e ? e->box(1) : 0, e ? e->box(2) : 0,
              e ? e->box(3) : 0};
  }
  index->remove_terrain_entries();
  index->set_ignore_list(0, nullptr, 0);
  index->set_margin(0, 0);
  return count;
}
