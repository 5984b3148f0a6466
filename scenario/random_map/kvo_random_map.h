// The random map controller: built-in random map definitions, one per map type, with their
// lands, terrains, objects and hills; read from four text files or from the world data file
// (and written back into it). Set up for a map type and a number of players it fills the
// module sets from the definition, runs the modules and cleans up. The game's class varies
// the sets per map type at random and lays shallows between the lands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenario/random_map/kvo_random_map_elevation.h"
#include "scenario/random_map/kvo_random_map_objects.h"
#include "scenario/random_map/kvo_random_map_terrain.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Game_World;

struct Random_Map_Land_Entry {        // 44 bytes
  int32_t anchor_zone = 0;
  uint8_t terrain = 0;
  int32_t spacing = 0, base_size = 0;
  uint8_t zone = 0;
  uint8_t placement = 0;   // 0 random, 1 fixed, 2 spread
  int32_t fixed_x = 0, fixed_y = 0;
  uint8_t share = 0;       // per cent of the land tiles
  uint8_t players = 0;     // 0 one land; 1 one per player, one zone; 2 one per player, own zones
  int32_t avoid_radius = -1, avoid_weight = 0, clumping = 8;
};

struct Random_Map_Terrain_Entry {     // 24 bytes
  int32_t share = 0, terrain = 0, clumps = 0, spacing = 0, base_terrain = 0, clumping = 20;
};

struct Random_Map_Object_Entry {      // 44 bytes
  int32_t object = 0, terrain = -1;
  uint8_t grouping = 0, scaling = 0;
  int32_t per_group = 1, group_variance = 0, count = 1, group_area = 3, owner = -1, placement = -1;
  int32_t min_distance = -1, max_distance = -1;
};

struct Random_Map_Elevation_Entry {   // 24 bytes, carried only
  std::array<int32_t, 6> values{};
};

// One map type's definition; 72 bytes in the world data file, its entry tables after.
struct Random_Map_Definition {
  static constexpr int32_t RECORD_SIZE = 72;
  static constexpr int32_t ENTRY_LIMIT = 99;
  int32_t map_id = 0;
  int32_t area_left = 0, area_top = 0, right_margin = 0, bottom_margin = 0;
  int32_t fuzz = 0, border = 0, base_terrain = 0, land_percent = 0, carried = 0;
  std::vector<Random_Map_Land_Entry> lands;
  std::vector<Random_Map_Terrain_Entry> terrains;
  std::vector<Random_Map_Object_Entry> objects;
  std::vector<Random_Map_Elevation_Entry> elevations;
  bool operator==(const Random_Map_Definition& o) const;
};

class KVO_Random_Map : public KVO_RANDOM_MAP_MODULE {
 public:
  static constexpr int32_t DEFINITION_LIMIT = 100;
  KVO_Random_Map();
  // The four text files (the map names them in the order list, land, terrain, object).
  KVO_Random_Map(const char* land_file, const char* terrain_file, const char* object_file, const char* list_file);
  // The world data file's record; ok() is false when it is damaged.
  explicit KVO_Random_Map(KVO_Byte_Reader& in);
  ~KVO_Random_Map() override;

  bool module() override { return run(); }
  bool run();
  virtual void setup_lands(bool allies_together);
  virtual void setup_terrains();
  virtual void setup_objects();
  virtual void setup_elevation();
  virtual bool setup(KVO_Map* map, KVO_Game_World* world, int32_t map_type, int32_t player_count, bool allies_together);
  virtual bool clean_up();

  void write(KVO_Byte_Writer& out) const;
  // The four text files again; false when one cannot be written.
  bool write_text(const char* list_file, const char* land_file, const char* terrain_file, const char* object_file) const;
  bool ok() const { return ok_; }
  // The definition a map type uses, or none.
  const Random_Map_Definition* definition() const;

  KVO_Game_World* world = nullptr;
  int32_t map_type = -1;
  int32_t player_count = 0;
  Random_Map_Land_Set land_set;
  Random_Map_Terrain_Set terrain_set;
  Random_Map_Object_Set object_set;
  Random_Map_Elevation_Set elevation_set;
  std::vector<Random_Map_Definition> definitions;
  // Land starts by land index (the regrouping moves them), and whether each land belongs to a
  // per-player entry.
  std::vector<int32_t> land_player;

 protected:
  bool ok_ = true;
  // Extra modules a set-up adds to the run (the game's shallows).
  std::unique_ptr<Random_Map_Connection_Set> shallows;
  void regroup_allies();
};

class VORSK_Random_Map : public KVO_Random_Map {
 public:
  using KVO_Random_Map::KVO_Random_Map;
  void setup_lands(bool allies_together) override;
  void setup_terrains() override;
  void setup_objects() override;
  void setup_elevation() override;
  // Allies go together unless the game separates them, whatever the caller asks.
  bool setup(KVO_Map* map, KVO_Game_World* world, int32_t map_type, int32_t player_count, bool allies_together) override;
  bool clean_up() override;
  // The game's settings the set-ups read.
  int32_t starting_tech_level = 0;
  int32_t separate_allies = 1;
};
