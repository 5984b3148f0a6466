// What a computer player knows: the objects it has seen and their last known state, its own
// objects and buildings, the exploration state of each tile, per-player counts of what the
// others have, the attack memory with its 4 x 4 sectors, and the learning file that carries
// some of it from one play of a scenario to the next. It answers; it never gives orders.
//
// Per-game state: one per computer player, inside its main decision AI.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ai/kvo_id_array.h"
#include "ai/kvo_influence_map.h"
#include "ai/vorsk_tactical_ai.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Game_World;
class KVO_Static_Object;

class VORSK_Information_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t GOALS = 75, SEEN_START = 500, HINTS_START = 200, ATTACKS = 25, SECTORS = 16;
  static constexpr int32_t OWN_MASTERS = 1500, KINDS = 120, PLAYERS = 8, HISTORY = 11, GRID = 255;
  // Counts a saved game or learning file may hold: beyond them the bytes are damage.
  static constexpr int32_t MAX_LOADED_RECORDS = 1 << 20;
  static constexpr int32_t SITES_START = 100, MAX_CANDIDATES = 1024;
  static constexpr size_t MAX_DANGER_POINTS = 1000;
  // Runs round one start: more segments than cells on a ring of the largest map is damage.
  static constexpr int32_t MAX_WALL_SEGMENTS = 4 * GRID;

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
  // One straight run of a wall line between passable cells (x1 <= x2).
  struct Wall_Segment {
    int32_t open = 0, wall_master = -1, gates = 0, length = 0, unseen = 0, missing = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  struct Wall_Line {
    enum : size_t { ENABLED, SEGMENTS, GATES, PERCENT, LENGTH, UNSEEN, MISSING, CURSOR, RESERVED };
    std::array<int32_t, 9> words{};
    int32_t gateable = 0;   // segments longer than 3 that are not open; not saved
    std::vector<Wall_Segment> segments;
  };

  // Where one of this player's objects was hit, and by what (-1 and range 5 without an attacker).
  struct Danger_Point {
    int32_t object = -1;
    float x = 0, y = 0, z = 0;
    int32_t attacker = -1, attacker_owner = -1;
    float range = 5;
    float ax = 0, ay = 0, az = 0;
    int32_t time = 0;
  };
  // One target an attack group may take, and the state of one sliced target search.
  struct Candidate {
    int32_t record = -1;   // index into the seen-object table
    bool same_zone = false, attackable = true, building68 = false;
    float distance = 0, kill_time = 0, killed_time = 0, bonus = 0, score = 0;
    bool taken = false;   // an undefended building another of the player's groups is at already
  };
  struct Attack_Search {
    bool active = false;
    std::vector<Candidate> candidates;
    std::vector<size_t> order;
    size_t next = 0;
  };

  // ---- exploration, sites, threats and targets ----
  int is_tile_open(int32_t x, int32_t y);
  void mark_tile_explored(int32_t x, int32_t y);
  void mark_for_reexplore(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void mark_zone_for_reexplore(int32_t object_id);
  // 1 and a tile to walk to; 0 (the explorer's zone then marked to look at again) when none.
  int find_explore_target(int32_t explorer_id, int32_t x, int32_t y, int32_t& tx, int32_t& ty);
  int find_nearest_unseen_target(int32_t object_id, float& x, float& y);
  void add_resource_site(KVO_Static_Object* o);
  void refresh_drop_distances(int32_t kind);
  void recompute_nearest_site(int32_t kind);
  float nearest_drop_site(KVO_Static_Object* o, bool include_town, int32_t& id);
  // The site id (and its tile and drop site), or -1.
  int32_t find_resource_site(int32_t kind, int32_t gatherer_id, int32_t& x, int32_t& y, int32_t& drop_id,
                             const int32_t* excluded, int32_t excluded_count);
  int mark_resource_site(int32_t kind, int32_t id, int32_t value);
  void note_attack_near_sites(int32_t victim_id, int32_t attacker_id);
  void refresh_resource_found();
  void rebuild_town_lists();
  int32_t choose_town_target(int32_t defender_id);
  // The relic for a unit to fetch: of those seen, alive, in view, lying free in its zone and
  // fetched by none of the player's groups, the nearest counting the enemies round it; or none.
  const Seen_Record* find_relic(int32_t object_id);
  int is_under_town_threat(int32_t id);
  static int32_t town_target_priority(int32_t master);
  void add_danger_point(int32_t object_id, int32_t attacker_id);
  int find_staging_position(float x, float y, float& out_x, float& out_y, int32_t record_id, int32_t radius,
                            int32_t mover_id, int32_t attacker_id);
  // None with search.active still set: out of time, call again with the same search.
  const Seen_Record* find_attack_target(int32_t target_player, const AI_Unit_Group& group, uint32_t start,
                                        int32_t& found, int zone_test, int boat_mode, Attack_Search& search);
  KVO_Static_Object* town_centre() const;

  // ---- wall lines ----
  struct Wall_Run {
    bool open = false;
    int32_t length = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  };
  // With a new game: both lines of every computer player that can build walls.
  static void plan_wall_lines(KVO_Game_World& world);
  // Takes the runs as line `index` when one of them is a marked run of 4 cells or more.
  bool take_wall_line(int32_t index, const std::vector<Wall_Run>& runs);
  void enable_wall_line(int32_t index);
  int32_t get_gate_count(int32_t index) const;
  int32_t get_wall_completed_percent(int32_t index) const;
  int32_t get_wall_invisible_percent(int32_t index) const;
  int32_t get_wall_cost_to_complete(int32_t index) const;
  Wall_Segment* find_wall_segment_to_build(int32_t index);
  // The gate master and its place, or -1; with take the gate is counted on the segment.
  int32_t find_gate_position(int32_t index, int32_t& segment, float& x, float& y, bool take);
  // One refresh step; `count` gives a segment's unseen tiles and tiles without a wall.
  void update_wall_lines(const std::function<void(const Wall_Segment&, int32_t&, int32_t&)>& count);

  // ---- building placement ----
  // The build-list item's part a placement search reads.
  struct Placement_Item {
    int32_t master = -1;
    float size = 0;
    std::string name;
    bool forward = false;
  };
  // One search, owned by the caller and handed in again until a site (or a failure) comes
  // back: phase 1 = call again, 0 = start anew (after a result or a failure).
  struct Placement_Request {
    int32_t master = -1;
    float size = 0;
    std::string name;
    int32_t phase = 0;
    int32_t anchor = -1;
    int32_t best_x = -1, best_y = -1, best_score = -1;
    int32_t scan_column = 0;
    int32_t target_player = -1;
    int32_t zone = -1;
    int32_t centre_x = 0, centre_y = 0;
    std::array<int32_t, 4> outer{}, inner{};   // x1, y1, x2, y2, clamped to the map
    int32_t grid_step = 0;                     // 0-5 the painting step to run next, 8 painted
    int32_t step_cursor = 0, step_kind = 0;    // where step 1 (kind, site) or 2 (column) resumes
    int32_t kind = 5;
    bool forward = false, from_item = false;
  };
  // A chosen site: the building's centre (a tile centre for odd sizes, a corner for even).
  struct Placed_Site {
    float x = 0, y = 0, size = 0;
    int32_t master = -1;
    std::string name;
    bool hint_only = false;   // searched without an item: a planned hint was recorded instead
  };
  // 1-16 by master id: the rules of the painting and the scan.
  static int32_t get_placement_kind(int32_t master);
  // None with request.phase 1: out of time, call again; none with phase 0: no site. The
  // start time is of the world's AI clock (ai_time_ms); the budget is the world's per-search
  // time.
  std::optional<Placed_Site> find_building_placement(const Placement_Item* item, int32_t anchor, int32_t master,
                                                     float size, const std::string& name, int32_t inner_radius,
                                                     int32_t outer_radius, int32_t centre_x, int32_t centre_y,
                                                     Placement_Request& request, uint32_t start_time);
  // A water tile by a shore for a dock; `planned` answers whether the construction AI already
  // plans a building on a tile.
  std::optional<Placed_Site> find_dock_placement(const Placement_Item& item, int32_t x, int32_t y,
                                                 const std::function<bool(int32_t, int32_t)>& planned = {});
  void set_placement_hint(int32_t master, int32_t x, int32_t y, uint8_t state);
  int32_t change_placement_hint(int32_t master, int32_t x, int32_t y, uint8_t state);
  int has_used_hint_near(int32_t master, int32_t x, int32_t y, int32_t range) const;
  int clamp_to_map(int32_t& x, int32_t& y);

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
  int add_object_by_id(int32_t id);
  static bool is_building(const KVO_Static_Object* o);
  static bool is_flag_1_master(const KVO_Static_Object* o);
  static bool is_class_58(const KVO_Static_Object* o);
  // The own building that trains a master, or researches a research, or -1.
  int32_t get_trainer_id(int32_t master);
  int32_t get_researcher_id(int32_t research);
  // Lines of equivalent types, named by negative ids -n (n >= 2).
  int32_t get_type_line(int32_t master) const;
  int32_t first_of_line(int32_t id) const;
  int32_t next_in_line(int32_t master) const;
  int32_t first_enabled_in_line(int32_t id) const;
  int32_t last_enabled_in_line(int32_t id) const;
  int32_t set_flag_a(int32_t index, int32_t value);
  int32_t set_flag_b(int32_t index, int32_t value);
  void scan_whole_map();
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
  bool town_scan_pending = false;   // not saved: a read record draws its scan time at the next update
  // The grids a search paints: per module, so a search sliced over several calls never
  // reads another player's painting, and worlds in one process stay apart. Not saved.
  KVO_Influence_Map placement_grid{GRID, GRID, 0};
  std::array<KVO_Influence_Map, 2> count_grids{{{50, 50, 0}, {50, 50, 0}}};
  KVO_Id_Array farms_taken;   // the tactical AI's fields handed out this update; not saved
  KVO_Id_Array town_buildings, town_civilians, town_others;   // not saved: rebuilt every 15 s
  std::vector<Danger_Point> danger_points;

 private:
  int32_t visibility(int32_t x, int32_t y) const;
  void refresh_drops_for(int32_t master, bool added);
  const std::vector<int16_t>* line_members(int32_t id) const;
  static void sum_wall_line(Wall_Line& l);
  void set_drop(Site_Record& s, KVO_Static_Object* o);
  void note_resource_found(KVO_Static_Object* o);
  int32_t workers_on(int32_t site) const;
  void check_food_sites();
  void offer_to_town_lists(KVO_Static_Object* o);
  bool is_commander_game() const;
  void score_candidates(std::vector<Candidate>& list);
  void rank_candidates(Attack_Search& search);
  bool paint_placement(Placement_Request& q, uint32_t start_time, uint32_t budget);
  void paint_sites(Placement_Request& q, uint32_t start_time, uint32_t budget, bool& out_of_time);
  void paint_terrain(Placement_Request& q, uint32_t start_time, uint32_t budget, bool& out_of_time);
  void paint_own_buildings(int32_t kind);
  void paint_seen_buildings(bool forward);
  void paint_wall_lines();
  int32_t wall_kind_score(int32_t sum, int32_t x, int32_t y, int32_t centre_x, int32_t centre_y) const;
  void place_wall_kind(int32_t x, int32_t y);
  bool load_fields(KVO_Byte_Reader& r);
  void count_seen_object(int32_t id);
  void add_sector_explored(int32_t x, int32_t y);
  int32_t sector_of(int32_t x, int32_t y);
};
