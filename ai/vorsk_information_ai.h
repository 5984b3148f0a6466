// What a computer player knows: the objects it has seen and their last known state, its own
// objects and buildings, the exploration state of each tile, per-player counts of what the
// others have, the attack memory with its 4 x 4 sectors, and the learning file that carries
// some of it from one play of a scenario to the next. It answers; it never gives orders.
//
// Per-game state: one per computer player, inside its main decision AI.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/kvo_id_array.h"
#include "ai/kvo_influence_map.h"
#include "ai/vorsk_tactical_ai.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Static_Object;

class VORSK_Information_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t GOALS = 75, SEEN_START = 500, HINTS_START = 200, ATTACKS = 25, SECTORS = 16;
  static constexpr int32_t OWN_MASTERS = 1500, KINDS = 120, PLAYERS = 8, HISTORY = 11, GRID = 255;
  // Counts a saved game or learning file may hold: beyond them the bytes are damage.
  static constexpr int32_t MAX_LOADED_RECORDS = 1 << 20;

  struct Seen_Record {
    int32_t id = -1;
    int16_t master = -1, unit_class = -1;
    uint8_t x = 0, y = 0, z = 0, owner = 0;
    int16_t hit_points = 0;
    int32_t extra_value = 0;
    uint8_t extra_flag = 0;
    float attack = 0, reload = 0, range = 0;
    int32_t time_seen = -1;
    int32_t holds_units = 0;
  };
  // 24 bytes both in memory and in learning files.
  struct Attack_Record {
    int32_t used = -1;
    uint8_t kind = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, attacker = 255, victim = 255;
    int16_t value = 0;
    uint8_t flag = 0;
    int32_t time = 0, extra = -1;
  };
  struct Site_Record {
    int32_t id = -1;
    uint8_t x = 0, y = 0, gatherers = 0;
    int32_t drop_distance_x2 = 255;
    uint8_t retries = 0, exhausted = 0, drop_distance = 255, kind = 255;
    int32_t drop_site = -1, last_attack = -1;
  };
  struct Hint {
    int32_t master = -1;
    uint8_t state = 0, x = 0, y = 0;
  };
  struct Sector {
    int32_t explored = 0, suffered = 0, made = 0;
  };
  struct Wall_Line {
    std::array<int32_t, 9> words{};   // enabled, segments, gates, percentage, length, unseen, missing, cursor, reserved
  };

  explicit VORSK_Information_AI(int32_t player);
  ~VORSK_Information_AI() override;

  int32_t update(int32_t) override;
  int update_map_size();
  int32_t get_map_width();
  int32_t get_map_height();

  // Tracking.
  int add_object(KVO_Static_Object* o, int from_ally);
  void own_object_added(KVO_Static_Object* o);
  void own_object_removed(int32_t id);
  Seen_Record* find_seen_record(int32_t id);
  Seen_Record* store_seen_record(int32_t id, int16_t master, int16_t unit_class, uint8_t x, uint8_t y, uint8_t z,
                                 uint8_t owner, int16_t hp, int32_t extra_value, uint8_t extra_flag, float attack,
                                 float reload, float range, KVO_Static_Object* o);
  static int32_t get_kind_index(int32_t master, int32_t unit_class);
  // A tile newly explored (visibility 15 in view, 128 explored under fog): its sector, its
  // grid cell, and what stands on it.
  void scan_tile(int32_t x, int32_t y, int32_t visibility);
  // Only the tile's sector and grid cell (the take-over scan picks the objects itself).
  void mark_explored(int32_t x, int32_t y);
  void recount(uint32_t since);

  // Queries for the rule scripts.
  int32_t get_goal(int32_t i) const { return i >= 0 && i < GOALS ? goals[size_t(i)] : -1; }
  void set_goal(int32_t i, int32_t v) {
    if (i >= 0 && i < GOALS) goals[size_t(i)] = v;
  }
  int32_t get_kind_count(int32_t player, int32_t master) const;
  int32_t get_building_count(int32_t p) const { return p >= 1 && p <= 8 ? building_counts[size_t(p - 1)] : -1; }
  int32_t get_all_building_count(int32_t p) const { return p >= 1 && p <= 8 ? all_building_counts[size_t(p - 1)] : -1; }
  int32_t get_other_count(int32_t p) const { return p >= 1 && p <= 8 ? other_counts[size_t(p - 1)] : -1; }
  void add_to_preset_list(int32_t list, int32_t value) {
    if (list >= 0 && list < 4) preset_lists[size_t(list)].push_back(value);
  }

  // Attack memory and learning.
  int32_t record_attack(uint8_t kind, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t attacker, uint8_t victim,
                        int16_t value, uint8_t flag, int32_t time, int32_t extra);
  int32_t record_attack_at(uint8_t kind, uint8_t x, uint8_t y, uint8_t attacker, uint8_t victim, int16_t value,
                           uint8_t flag, int32_t time, int32_t extra) {
    return record_attack(kind, x, y, x, y, attacker, victim, value, flag, time, extra);
  }
  void set_learning(int32_t v) { learning_on = v; }
  // The learning file's name: "learn\" + the scenario's base name + the profile name + "."
  // + the player number, both names kept to a safe character set.
  static std::string learning_path(const std::string& scenario, const std::string& profile, int32_t player);
  // The path with its part after "learn\" made safe, or empty when it does not start so.
  static std::string learning_path_of_stem(const std::string& path);
  // Reads the file aside and applies it whole; a missing or damaged file teaches nothing.
  bool read_learning_file(const std::string& scenario, const std::string& profile);
  bool apply_learning(const std::vector<uint8_t>& plain);
  std::vector<uint8_t> learning_bytes() const;
  // Writes the learning file when learning is 1 (the module's end); false when not written.
  bool write_learning_file() const;

  void save(KVO_Byte_Writer& w) const;
  // False (and the reader failed) for damaged counts; the module is then not to be used.
  bool load(KVO_Byte_Reader& r);

  // ---- in the saved order's groups ----
  int32_t doctrine = -1;
  std::array<int32_t, GOALS> goals;
  int32_t random_number = -1;
  int32_t nursery_headroom = 0;
  std::array<std::array<int32_t, 4>, PLAYERS> tribute_totals{}, tribute_memory{};
  int32_t map_w = -1, map_h = -1, reserved = 0;
  std::vector<Seen_Record> seen;
  KVO_Id_Array tracked, tracked_units, specials, defend_targets;
  KVO_Influence_Map exploration{GRID, GRID, 255};
  KVO_Id_Array own_ids, own_buildings;
  std::vector<int32_t> own_counts;
  int32_t own_building_count = 0;
  std::array<int32_t, 2> last_wall_site{{-1, -1}}, previous_wall_site{{-1, -1}};
  std::vector<Hint> hints;
  int32_t wall_cursor = 0;
  std::array<Wall_Line, 2> wall_lines{};
  std::vector<Attack_Record> attacks;
  int32_t learning_on = 0;
  std::string learning_file;
  std::array<Sector, SECTORS> sectors{};
  std::array<std::vector<int32_t>, 4> preset_lists;
  std::array<std::vector<Site_Record>, 4> sites;
  std::array<int32_t, 4> sites_used{};
  std::array<int32_t, 16> reserved_words{};
  std::array<int32_t, 4> nearest_site_distance{{-1, -1, -1, -1}}, nearest_site_id{{-1, -1, -1, -1}};
  int32_t forest_tiles_seen = 0;
  std::array<int32_t, HISTORY> history{};
  std::array<uint8_t, 9> flags_a{}, flags_b{};
  int32_t food_sites_exhausted = 0;
  std::array<int32_t, 4> resource_found{};   // food, nova, metal, carbon
  int32_t powered_value = 0, unpowered_count = 0;
  int32_t last_recount_time = 0;
  std::vector<std::array<int32_t, KINDS>> kind_counts;
  std::array<int32_t, PLAYERS> building_counts{}, all_building_counts{}, other_counts{};
  int32_t last_map_reset_time = 0, last_site_refresh_time = 0, next_town_scan_time = 0;

 private:
  bool load_fields(KVO_Byte_Reader& r);
  void count_seen_object(int32_t id);
  void add_sector_explored(int32_t x, int32_t y);
  int32_t sector_of(int32_t x, int32_t y);
};
