// The unit's own mind, the base of every unit AI: the current order and activity with the
// previous ones, the current and previous target, the queues of orders and notices, the
// history of the last tasks, the attackers, the idle, retarget, march and report timers,
// the stance and home point, the waypoint route and the ignored targets, and its saved
// record. Target selection, the reactions and the order operations come with later classes;
// here they answer "nothing to do".
//
// Saved record (after the owner's): see save() in unit_ai_module.cpp; every field is
// little-endian, floats IEEE 32-bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class KVO_Static_Object;
class KVO_Player;
class KVO_Path;
class KVO_Byte_Reader;
class KVO_Byte_Writer;

// Orders (700s, 600 attack) and activities (600s).
enum : int32_t {
  ORDER_ATTACK = 600, ORDER_GUARD = 701, ORDER_EXPLORE = 705, ORDER_GATHER = 709, ORDER_MOVE = 710,
  ORDER_WAYPOINTS = 711, ACTIVITY_ATTACK = 600, ACTIVITY_EXPLORE = 605, ACTIVITY_GATHER = 609,
  ACTIVITY_MOVE = 610, ACTIVITY_UNLOAD = 614, ACTIVITY_ENTER = 617
};
// The rank of an order the player gave; the unit's own choices rank below it.
constexpr int32_t PLAYER_ORDER_PRIORITY = 100;
// Notice codes.
enum : int32_t {
  NOTICE_ATTACKED = 500, NOTICE_FAILED = 505, NOTICE_DONE = 506, NOTICE_TARGET_LOST = 507,
  NOTICE_TARGET_MOVED = 508, NOTICE_OUT_OF_RANGE = 509, NOTICE_TOO_CLOSE = 510, NOTICE_ATTACK_MADE = 512,
  NOTICE_ATTACKED_FROM_RANGE = 527, NOTICE_DAMAGE_REPORT = 530, NOTICE_TARGETED = 600, NOTICE_RELEASED = 699
};
enum : uint8_t { STANCE_AGGRESSIVE = 0, STANCE_DEFEND = 1, STANCE_STAND_GROUND = 2, STANCE_NO_ATTACK = 3 };

struct Unit_Order_Record {
  int32_t issuer = -1, order = -1, priority = -1, target_id = -1, target_player = -1;
  float x = 0, y = 0, z = 0, range = 0;
  bool operator==(const Unit_Order_Record&) const = default;
};
struct Unit_Notice_Record {
  int32_t sender = -1, recipient = -1, code = 0, activity = -1, value1 = 0, value2 = 0;
  bool operator==(const Unit_Notice_Record&) const = default;
};
struct Unit_Task_Record {
  int32_t order = -1, activity = -1;
  int32_t time = 0;                    // world time, ms
  float unit_x = 0, unit_z = 0, unit_y = 0;
  int32_t target_id = -1, target_category = -1;
  float target_x = 0, target_y = 0, target_z = 0;
  bool operator==(const Unit_Task_Record&) const = default;
};
struct Unit_Ignored_Target {
  int32_t id = -1;
  int32_t until = 0;   // world time, ms
  bool operator==(const Unit_Ignored_Target&) const = default;
};

// The sight lists: what the last scan saw, by the owner's relation to the scanning unit's
// player (0 Gaia, 1 own, 2 allied, 3 neutral, 4 enemy). One set for every unit, valid until
// the next scan; `filled` holds for the rest of the scanning unit's update, and `filled_by`
// says whose scan it was, so a reader outside that update scans for its own unit.
struct Unit_Sight_Entry {
  int32_t id = -1;
  int32_t distance = 0;   // whole tiles
  int32_t player = 0;
};
struct Unit_Sight_Lists {
  static constexpr int32_t LIST_COUNT = 5, ROOM = 256;
  std::array<std::array<Unit_Sight_Entry, ROOM>, LIST_COUNT> lists{};
  std::array<int32_t, LIST_COUNT> counts{};
  bool filled = false;
  int32_t filled_by = -1;   // the unit id whose scan filled them
  void clear() {
    counts.fill(0);
    filled = false;
    filled_by = -1;
  }
};
Unit_Sight_Lists& unit_sight_lists();

// A candidate of the last target selection, as it was rated.
struct Unit_Target_Candidate {
  int32_t id = 0;
  uint8_t mobile = 0;
  float kill_rating = 0, distance = 0;
  int32_t category = -1;
  float kill_score = 0, distance_score = 0, threat_score = 0, current_bonus = 0, score = 0;
};
// The candidates of the last selection in the order they were added, and the index of the
// k-th of them in the selection's order.
std::span<const Unit_Target_Candidate> unit_target_candidates();
int32_t unit_target_candidate_order(int32_t k);

class UnitAIModule {
 public:
  static constexpr int32_t HISTORY_SIZE = 8;
  static constexpr uint32_t IDLE_REDRAW = 10000;   // an idle period marked to be drawn anew
  // A saved queue or list longer than this is damaged (no unit is given that many).
  static constexpr int32_t MAX_LOADED_ENTRIES = 65536;

  UnitAIModule(KVO_Static_Object* owner, int32_t queue_capacity);
  UnitAIModule(const UnitAIModule&) = delete;
  UnitAIModule& operator=(const UnitAIModule&) = delete;

  // ---- virtual operations, in slot order ----
  virtual ~UnitAIModule();
  virtual void save(KVO_Byte_Writer& out);
  // False (and the reader marked failed) for a damaged record: a count out of bounds, a
  // path that does not read, a short record.
  virtual bool load(KVO_Byte_Reader& in);
  virtual KVO_Player* get_player();
  virtual int order(int32_t issuer, int32_t order_code, int32_t target_id, int32_t target_player, float x, float y,
                    float z, float range, int immediate, int put_first, int32_t priority);
  virtual int notify(int32_t sender, int32_t recipient, int32_t code, int32_t activity, int32_t value1,
                     int32_t value2);
  virtual int notify_player(int32_t sender, int32_t recipient, int32_t code, int32_t value1, int32_t value2,
                            int32_t value3);
  virtual int notify_player_record(const Unit_Notice_Record& r);
  virtual void scan_for_enemies(float x, float y, int report);
  virtual int is_special_class(int32_t object_class);
  virtual int accepts_order(int32_t order_code);
  virtual int activity_allows_retarget(int32_t activity);
  virtual int32_t find_best_target_in_sight(float* out_rating);
  virtual int32_t find_target_in_sight(float* out_hit_points);
  virtual int32_t find_best_attacker(float* out_distance);
  virtual int32_t find_target(int32_t object_class, int32_t relation, int32_t object_state, int32_t master_id,
                              int32_t hold_limit, float* out_distance);
  virtual int32_t find_target_nearby(int32_t kind, int32_t near_id, int32_t hold_limit, float* out_distance);
  virtual int find_open_tile(float& out_x, float& out_y, int avoid_visited);
  virtual void log(const char* format, ...);
  virtual int can_target(KVO_Static_Object* object);
  virtual int is_target_class(int32_t) { return 1; }
  virtual void end_order(int keep_if_foreign);
  virtual int attack(int32_t target, int force);
  virtual int retarget(int32_t target);
  virtual int hunt(int32_t target, int force);
  virtual int gather(int32_t target, int force);
  virtual int convert(int32_t target, int force);
  virtual int heal(int32_t target, int force);
  virtual int repair(int32_t target, int force);
  virtual int build(int32_t target, int force);
  virtual int trade(int32_t target, int force);
  virtual int explore(int32_t x, int32_t y, int force);
  virtual int enter(int32_t target, int force);
  virtual int unload(int force, float x, float y);
  virtual int unload_at(float x, float y, float z, int force);
  virtual int move_to(float x, float y, float z, float range, int force, int flag);
  virtual int move_to_object(int32_t target, float range, int force);
  virtual int approach_object(int32_t target, int force);
  virtual int move_to_open_tile(float x, float y, float z, int force);
  virtual int move_near(float x, float y, float z, int any_side, int force);
  virtual int flee(int force, int32_t attacker);
  virtual int follow(int32_t target, float range, int force);
  virtual int guard_object(int32_t object, float range, int force);
  virtual int guard_position(float x, float y, float range, int force);
  virtual int attack_with_position(int32_t target, int32_t x, int32_t y, int force);
  virtual int explore_area(int32_t x, int32_t y, int force);
  virtual int is_scan_class(int32_t object_class);
  virtual int32_t get_gather_kind(int32_t) { return -1; }
  // The kind of the class's resource: the table's, else the list kind of its prototypes.
  int32_t gather_kind_of(int32_t object_class);
  virtual int can_act_on(int32_t, int) { return 0; }
  virtual void set_stance(uint8_t s);
  virtual const char* get_stance_name(int32_t s);
  virtual int is_free_to_act(int32_t object_id);
  virtual int32_t find_nearest_armed_in_sight();
  virtual int process_order(const Unit_Order_Record& r, int32_t index);
  // The reaction to one notice: 2 handled, 3 and 13 end the pass (13 also holds back the
  // queued orders), 4 the unit is dead.
  virtual int handle_notification(const Unit_Notice_Record& n, uint32_t elapsed);
  // 5 nothing started, 6 engaged.
  virtual int idle_update(int resume, int exclude_walls);
  virtual int idle_search(int resume, int exclude_walls);
  // 9 nothing done, 10 tasked.
  virtual int update_order();
  // 7 not resumed, 8 resumed.
  virtual int resume_previous_order();

  // ---- not virtual ----
  // One step (elapsed ms since this unit's last turn); 1 while the unit can act.
  int update(uint32_t elapsed);
  // 1 unless the unit's formation keeps it in its slot (the stance leash of a formed one).
  int formation_lets_engage(int32_t target);
  // An attacked unit's formation, when the world knows it, turns its idle members on the
  // attacker.
  void formation_reacts(int32_t attacker);
  int32_t find_best_target(float x, float z, float y, float max_distance, int no_preference, int check_path,
                           const int32_t* extra_ids, int32_t extra_count, int include_structures,
                           int keep_if_first, int exclude_walls);
  float search_radius_for_targets();
  int keep_distance(int32_t target, float distance, int force);
  int follow_waypoint_path();
  void alert_nearby_units(int32_t attacker);
  void report_sightings();
  void collect_visible_ids(int32_t player, int32_t* out_ids, int32_t& count, int32_t maximum);
  int32_t get_current_order() const { return current_order; }
  int32_t get_current_priority() const { return current_priority; }
  int32_t get_current_action() const { return current_activity; }
  int32_t get_target_id() const { return target_id; }
  int32_t get_target_class() const { return target_class; }
  int32_t get_previous_target_class() const { return previous_target_class; }
  void set_current_order(int32_t order_code, int remember);
  void set_current_action(int32_t activity);
  void set_target(int32_t id, int32_t object_class, float x, float y, float z);
  void set_target_object(int32_t id, float x, float y, float z);
  void clear_target();
  void randomize_idle_period();
  void randomize_retarget_period(uint32_t base);
  void finish_notices(int32_t value);
  void flush_notices() { finish_notices(0); }
  int sees_enemy_unengaged() const { return enemy_in_sight == 1 && attackers.empty() && current_activity == -1; }
  int add_task_record(int32_t order_code, int32_t activity, float x, float z, float y, int32_t target,
                      float tx, float ty, float tz);
  void add_visited_point(float x, float y);
  void add_ignored_target(int32_t id, int32_t until);
  int has_queued_order(int32_t order_code) const;
  int32_t find_own_queued_target() const;
  int has_waypoint_path() const { return waypoint_path != nullptr; }
  void clear_waypoint_path();
  int waypoint_path_is_back_and_forth() const;
  KVO_Static_Object* get_object(int32_t id) const;
  int32_t tile_visibility(int32_t x, int32_t y) const;
  // The queues as their operations keep them.
  int queue_order(const Unit_Order_Record& r, bool first);
  void remove_order(int32_t index);
  int queue_notice(const Unit_Notice_Record& r);
  int add_attacker(int32_t id);
  // The order an activity belongs to (activity + 100), in 64 bits: a loaded code may be any.
  static int64_t order_of(int32_t activity) { return int64_t(activity) + 100; }
  // A whole tile of a coordinate that came from a record: not a number reads 0, and the
  // value is kept within a million tiles.
  static int32_t tile_of(float v) { return v == v ? int32_t(std::clamp(v, -1e6f, 1e6f)) : 0; }
  // The category of an object class for the task history; -1 for a class without one.
  static int32_t target_category(int32_t object_class);

  // ---- fields, in the order of the design ----
  KVO_Static_Object* owner = nullptr;
  int32_t reserved_id = -1;
  int32_t unit_class = -1;
  std::vector<Unit_Order_Record> orders;       // size() is the capacity; order_count in use
  int32_t order_count = 0;
  std::vector<Unit_Notice_Record> notices;
  int32_t notice_count = 0;
  int32_t current_order = -1;
  int32_t current_priority = -1;
  int32_t current_activity = -1;
  int32_t target_id = -1;
  int32_t target_class = -1;
  float target_x = -1, target_y = -1, target_z = -1;
  float order_range = 2.0f;
  int32_t guarded_id = -1;
  int32_t previous_order = -1;
  int32_t previous_activity = -1;
  int32_t previous_target_id = -1;
  int32_t previous_target_class = -1;
  std::vector<Unit_Task_Record> task_history;  // newest first, at most 8
  uint32_t last_retarget_check = 0;
  std::vector<int32_t> attackers;              // a growable id block: capacity below
  int32_t attacker_capacity = 10;
  float visited_x[8]{}, visited_y[8]{};
  int32_t visited_next = 0;
  int32_t last_flush_value = 0;
  uint32_t idle_clock = 0;
  uint32_t idle_period = 0;
  uint32_t idle_base_period = 3000;
  int32_t march_countdown = 2000;
  uint32_t report_clock = 1000;
  uint32_t report_period = 1000;
  float position_x = -1, position_y = -1, position_z = -1;
  int32_t position_spare = 0;                  // saved as 0: nothing sets it
  float sight_radius = 1.0f;
  std::vector<int32_t> scan_classes;
  uint8_t retarget_allowed = 0;
  uint8_t stance = STANCE_NO_ATTACK;
  float home_x = 0, home_y = 0;
  float sighting_clock = 0;
  uint8_t enemy_in_sight = 0;
  int32_t sighting_value = -1;
  std::unique_ptr<KVO_Path> waypoint_path;
  int32_t waypoint_index = 0;
  uint32_t retarget_period = 0;
  int32_t best_target_cache = -1;
  uint8_t formation_type = 0;
  uint8_t engaged_from_idle = 0;
  std::vector<Unit_Ignored_Target> ignored_targets;

 protected:
  void leave_route();
  // Order 711's route is kept while the unit leaves it to fight.
  void keep_present_path();
};
