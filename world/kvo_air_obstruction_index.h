// The flying units' obstruction index: the ground index's quadtree, pool and queries over
// flying units only, without a tile grid.
#pragma once

#include "world/kvo_obstruction_index.h"

// Holds only air-eligible objects (movement layer 1, obstruction class 2, a type other than 0, 1, 2, 10).
class KVO_Air_Obstruction_Index : public KVO_Obstruction_Index {
 public:
  ~KVO_Air_Obstruction_Index() override;
  bool setup(KVO_Map_Host* host) override;
  bool shutdown() override;
  bool fill_terrain_classes() override { return true; }
  void remove_terrain_entries() override { terrain_entries = nullptr; }
  void add_terrain_entry(int32_t, int32_t) override {}
  bool add_terrain_entries(float, float, float, float, int32_t) override { return true; }
  uint32_t get_terrain_mask(std::span<const float>) const override { return 0; }
  bool mark_tiles(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, KVO_Static_Object*) override { return true; }
  bool clear_tiles(int32_t, int32_t, int32_t, int32_t, KVO_Static_Object*) override { return true; }
  bool place_object(KVO_Static_Object* object) override;
  bool remove_object(KVO_Static_Object* object) override;
  void set_object_flags(KVO_Static_Object* object, uint8_t nibble) override;
  bool begin_extra_edit(KVO_Static_Object* object, Extra_Edit** slot) override;
  bool remove_extra_entries(KVO_Static_Object* object) override;
  void set_change_callback(Change_Callback, void*) override {}
  // No tile words to sum.
  uint32_t get_tile_checksum() const override { return 0; }
  bool bucket_obstructs(int32_t bucket, int32_t flags, const int32_t* listed, int32_t listed_count,
                        uint8_t box_only) override;

  static bool is_air_eligible(const KVO_Index_Footprint& f);
};

