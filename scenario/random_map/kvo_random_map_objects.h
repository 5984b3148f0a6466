// Object placement: single objects and tight or loose groups, anywhere on the map, around
// chosen lands or away from the player lands, on reachable tiles with free room around
// them; and the style variants of the object types.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scenario/random_map/kvo_random_map_land.h"
#include "units/movement/kvo_passability_tree.h"

class KVO_Game_World;
class KVO_Player;
class KVO_Zone_Map;
class KVO_Master_Static_Object;

struct Random_Map_Land_Anchor {
  int32_t x = 0, y = 0;
  int32_t zone = 0;     // 1 a player land, 0 another, N + 10 an object zone of the script
  int32_t player = 0;   // 0 none
};

struct Random_Map_Object_Info {
  int32_t object = 0;
  int32_t terrain = -1;
  uint8_t grouping = 0;   // 0 single, 1 tight groups, 2 loose groups
  uint8_t scaling = 0;    // 0 none, 1 by map area, 2 by number of players
  int32_t per_group = 1;
  int32_t group_variance = 0;
  int32_t count = 1;
  int32_t group_area = 3;
  int32_t owner = -1;
  int32_t placement = -1;   // -1 anywhere, -2 away from the player lands, else an anchor zone
  int32_t min_distance = -1;
  int32_t max_distance = -1;
  int32_t avoid_radius = 0;
  int32_t spacing = 0;
  int32_t free_radius = 0;
  int32_t use_variant = 0;
};

struct Random_Map_Object_Set {
  std::array<Random_Map_Object_Info, RANDOM_MAP_SET_SIZE> entries{};
  int32_t entry_count = 0;
  std::array<Random_Map_Land_Anchor, RANDOM_MAP_SET_SIZE> anchors{};
  int32_t anchor_count = 0;
};

// The type of the style's variant of an object type (styles 1 to 6); any other type or
// style gives the type back.
int32_t get_unit_variant(int32_t object_type, int32_t style);

class KVO_Random_Map_Objects : public KVO_RANDOM_MAP_MODULE {
 public:
  // Gate types by a wall run's direction: along x, down-right, along y, up-right.
  static constexpr int32_t GATES[4] = {667, 659, 64, 88};
  ~KVO_Random_Map_Objects() override;
  KVO_Random_Map_Objects(KVO_Map* map, KVO_RANDOM_MAP_MODULE* parent, KVO_Game_World* world,
                         const Random_Map_Object_Set* set, bool place_terrain_objects);
  bool module() override;
  // An entry of `count` single objects around (x, y) with its own anchor; false when the
  // set is full.
  bool add_object_entry(int32_t object, int32_t count, int32_t x, int32_t y, int32_t min_distance,
                        int32_t max_distance, int32_t owner, int32_t avoid_radius);

  Random_Map_Object_Set set;
  KVO_Game_World* world = nullptr;
  bool place_terrain_objects = false;
  // Objects made by the last run, per entry (tests and the tool read them).
  std::vector<int32_t> made;

 private:
  struct Entry_Run;
  void place_entry(int32_t index);
  void place_around(Entry_Run& run, const Random_Map_Land_Anchor* anchor);
  bool free_radius_ok(const KVO_Zone_Map* zones, int32_t radius, int32_t c, int32_t r) const;
  int32_t make_group(Entry_Run& run, KVO_Player* owner, KVO_Master_Static_Object* master, int32_t x, int32_t y);
  bool placeable(KVO_Player* owner, KVO_Master_Static_Object* master, float x, float y) const;
  bool overlaps_start_building(const KVO_Player* owner, const KVO_Master_Static_Object* master, float x, float y) const;
  void nearest_free_spot(KVO_Player* owner, KVO_Master_Static_Object* master, const KVO_Zone_Map* zones, uint8_t zone,
                         int32_t c, int32_t r, float& x, float& y) const;
  void position_of(const KVO_Master_Static_Object* master, int32_t c, int32_t r, float& x, float& y) const;
  void make_placed(KVO_Player* owner, int32_t id, float x, float y);
  void finish_start_buildings();
  void place_walls(Entry_Run& run, const Random_Map_Land_Anchor& anchor, KVO_Player* owner, int32_t wall);
  bool collect_start_areas(int32_t inner, int32_t outer);
  // The start areas of every player, collected for the first wall entry; gates made per
  // player and run direction.
  struct Wall_Host;
  std::unique_ptr<Wall_Host> wall_host;
  std::unique_ptr<KVO_Passability_Tree> wall_tree;
  bool start_areas_made = false;
  std::vector<std::vector<KVO_Passability_Tree::Start_Run>> start_areas;
  std::array<std::array<int32_t, 4>, 9> gates_made{};
  // Start buildings placed by this run, finished after the last entry.
  std::vector<int32_t> to_finish;
};
