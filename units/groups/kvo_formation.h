// A formation: up to 50 units of one player that move and fight as one body on a group
// mover, with sub-groups by kind of unit, a shape (its layout), orders, a per-update pass
// that steers every member to its slot, and its saved record. Members are held by id and
// resolved through the world each time.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "units/groups/kvo_formation_layout.h"
#include "units/groups/kvo_group_mover.h"
#include "units/groups/kvo_surround.h"

class KVO_Game_World;
class KVO_Player;
class KVO_Static_Object;

struct KVO_Member_Route {
  int32_t active = 0;
  int32_t path_id = -1;
  int32_t kind = -1;   // 0 own path past an obstruction, 1 own path to a given slot, 2 waiting
  KVO_Vector3 destination{};
  float time_left = 0;
  int32_t retries = 0;
  float distance_left = 0;
  KVO_Vector3 last_position{};
};

struct KVO_Formation_Subgroup {
  static constexpr int32_t MAX_PROTOTYPES = 50;
  int32_t kind = 0;
  std::vector<int32_t> members;
  int32_t spare = 0;
  float longest_range = 0;
  float spacing = 0;
  int32_t prototype_count = 0;
  std::array<int32_t, MAX_PROTOTYPES> prototype_ids{};
  std::array<int32_t, MAX_PROTOTYPES> prototype_members{};
};

struct KVO_Trail_Node {
  KVO_Vector3 position{}, forward{}, up{}, side{};
};

struct KVO_Formation_Event {
  static constexpr int32_t TURN = 10002;
  int32_t code = TURN;
  int32_t spare = -1;
  float angle = 0;
  std::array<float, 3> spare_values{};
  int32_t due = 0;   // world ms
};

class KVO_Formation : public KVO_Group_Mover {
 public:
  static constexpr int32_t MAX_MEMBERS = 50;
  static constexpr int32_t MAX_LEAD_ATTACKERS = 4;
  static constexpr int32_t MAX_SIGHTED = 50;
  // Bounds of a loaded record beyond which it is damaged (nothing makes more).
  static constexpr int32_t MAX_LOADED_TRAIL = 4096;
  static constexpr int32_t MAX_LOADED_LIST = 1024;
  enum Types : int32_t { HORDE = 0, COLUMN = 1, LINE = 2, BOX = 3, PHALANX = 4, PLAN = 5, USER_DEFINED = 6,
                         STAGGERED = 7, FLANK = 8, UNKNOWN = 9 };
  // Bits of the formation flag word.
  enum Flag_Bits : int { LAYOUT_DIRTY = 1, TARGET_REACHED = 3, ASSIGNMENT_PENDING = 4, RELEASED = 5, DISBANDED = 6,
                         MEMBERSHIP_CHANGED = 7, SHAPE_PENDING = 8, SLOW_DOWN = 9, CENTRED = 10 };
  enum Orders : int32_t { NO_ORDER = -1, ORDER_MOVE = 1, ORDER_PURSUE = 9, ORDER_GROUP_ACTION = 10003 };

  // The sentinel of the world's ring is made without drawing from the generator.
  explicit KVO_Formation(KVO_Game_World* world = nullptr, bool sentinel = false);
  ~KVO_Formation() override;

  // ---- the formation's side of the operation table ----
  void commit_movement() override;
  void save(KVO_Byte_Writer& w) const override;
  bool load(KVO_Byte_Reader& r) override;
  // The per-update pass; 0 asks the world to delete the formation.
  virtual int update();

  // ---- members and settings ----
  int add_member(int32_t unit_id, int32_t reference_id);
  int remove_member(int32_t unit_id);
  void remove_all_members();
  int has_member(int32_t unit_id) const;
  int is_member_in_place(int32_t unit_id) const;
  int32_t get_member_route_kind(int32_t unit_id) const;
  int set_member_route(int32_t unit_id, int32_t path_id, int32_t kind, KVO_Vector3 destination, float time_left,
                       float distance_left);
  int32_t find_nearest_member(KVO_Vector3 point, int32_t kind, int32_t prototype, const std::vector<int32_t>& exclude);
  int set_stance(int32_t s);
  void refresh_members(int32_t type);
  void vote_formation_type();
  static int32_t vote_type_of_units(KVO_Static_Object* const* objects, int32_t count);
  void set_formation_type(int32_t type);
  int set_merge_list(const int32_t* ids, int32_t count);
  int remove_from_merge_list(int32_t id);
  void regroup_special_members(int32_t reference_id);
  void set_id(int32_t v) { id = v; }
  int test_formation_flag(int bit) const { return bit >= 0 && bit < 32 && (formation_flags >> bit & 1); }
  void set_formation_flag(int bit, bool on);
  // Whether the world's other code may count it: it still has members.
  bool is_active() const { return member_count > 0; }
  // The unit's kind (0..3), or -1 when it cannot join; the reference is the command's target.
  int32_t unit_kind(KVO_Static_Object* unit, KVO_Static_Object* reference) const;
  KVO_Formation_Subgroup* subgroup_of_kind(int32_t kind);
  std::vector<int32_t> member_list() const { return {member_ids.begin(), member_ids.begin() + member_count}; }
  int32_t member_index(int32_t unit_id) const;

  // ---- orders ----
  int move_to(KVO_Static_Object* target, float x, float y, float range, int patrol, int clear);
  int add_waypoint(float x, float y);
  int stop_order();
  int order_against_target(KVO_Static_Object* object, float x, float y);
  int pursue(KVO_Static_Object* object, float x, float y);
  int order_with_action(int32_t task, KVO_Static_Object* object, float x, float y, float range);
  int disband_to_target(int32_t order_code, KVO_Static_Object* object, float x, float y, float range);
  int about_face();
  int wheel(float angle);
  void process_events();
  int check_order_progress(bool& rebuild);
  int may_member_engage(int32_t member_id, int32_t attacker_id);
  int may_formation_engage(int mode);
  int is_on_patrol_path();
  void engage_attacker(int32_t attacker_id, bool passive);
  void sort_by_distance(std::vector<int32_t>& ids);
  // Whether the formation neither moves nor has an active path nor an order (or is released
  // or patrolling): the state in which it idles and rebuilds.
  bool is_idle_state();

  // ---- update and steering ----
  void update_from_members(int check_stragglers);
  void center_on_nearest_member();
  void align_to_members();
  void recenter_ahead(float distance);
  void recenter_on_front(float distance);
  void handle_heading_change(KVO_Vector3 previous_forward);
  int reform_check(int32_t count_before);
  void steer_members();
  void steer_member(int32_t member_id, int32_t index, KVO_Formation_Slot& slot);
  void set_member_speed(KVO_Static_Object* member, int result, float d);
  void route_member_to_slot(KVO_Static_Object* member, KVO_Vector3 slot_position, int32_t index, float d);
  void update_member_routes();

  // ---- the trail ----
  void record_trail_node();
  bool find_trail_point(float depth, KVO_Vector3& out) const;
  void clear_trail();

  KVO_Static_Object* get_object(int32_t id) const;
  KVO_Player* get_player() const;
  KVO_Game_World* get_world() const { return world; }
  void clear_target();
  void reset_member_timers();
  void stop_members();
  // Binds the group mover to the world's searches and picks the leader; false without one.
  bool bind_leader();
  float step_time() const;
  int32_t now() const;

  // ---- fields, in the order of the design ----
  KVO_Formation* next = this;
  KVO_Formation* prev = this;
  int32_t id = -1;
  int32_t player = -1;
  int32_t stance = -1;
  int32_t member_count = 0;
  std::vector<int32_t> member_ids;        // size() is the member capacity
  std::vector<KVO_Member_Route> routes;
  int32_t order_serial = -1;
  std::vector<int32_t> merge_list;
  std::unique_ptr<KVO_Formation_Layout> previous_layout;
  std::unique_ptr<KVO_Formation_Layout> layout;
  int32_t formed = 0;
  int32_t formation_type = 0;
  int32_t formation_flags = 256;
  KVO_Vector3 centre{};
  float height = 0;
  float largest_radius = 0, smallest_radius = 0, spacing = 0;
  float shortest_range = 0, shortest_positive_range = 0, longest_range = 0, second_positive_range = 0;
  float extent = 0;
  std::deque<KVO_Trail_Node> trail;   // oldest first
  float trail_length = 0, trail_max_length = 0;
  std::vector<KVO_Formation_Subgroup> subgroups;   // the ring, in order
  std::vector<KVO_Vector3> pending_waypoints;
  int32_t order = NO_ORDER;
  std::vector<KVO_Surround_Record> attack_assignment;
  int32_t target_id = -1;
  int32_t target_kind = -1;   // 1 object, 2 formation, -1 a position
  KVO_Vector3 target_position{};
  float target_range = 0;
  float target_radius = 0;
  int32_t has_ranged_members = 0;
  int32_t idle_timer = 0;
  std::vector<KVO_Formation_Event> events;
  float settle_timer = 0;
  std::vector<float> member_timers;
  int32_t lead_attacker_count = 0;
  std::array<int32_t, MAX_LEAD_ATTACKERS> lead_attackers{{-1, -1, -1, -1}};
  std::array<int32_t, MAX_SIGHTED> sighted{};
  int32_t sighted_count = 0;
  // Set when the owner's command gave an explicit shape (3..9): the next move that ends in
  // that shape makes the formation formed. Kept (and saved) in the group mover's first
  // spare vector, which is the formation's to use.
  bool formed_on_arrival() const { return extra_a.x != 0; }
  void set_formed_on_arrival(bool on) { extra_a.x = on ? 1.0f : 0.0f; }
  // The owner's command names a shape: as set_formation_type, and the formation becomes
  // formed once a move ends in that shape.
  void command_formation_type(int32_t type);
  // What the world's merge step marks while it hands members over (not saved).
  uint8_t merge_state = 0;

 private:
  void grow_members();
  void rebuild_prototypes(KVO_Formation_Subgroup& g);
  void refresh_subgroup(KVO_Formation_Subgroup& g);
  void choose_lead_attackers(KVO_Static_Object* target);
  // Members sent to attack on their own: optionally out of the formation, then at the
  // target; a lead attacker keeps its target as long as the way there takes.
  void order_members_attack(const std::vector<int32_t>& ids, KVO_Static_Object* target, bool remove);
  // The members of the attack assignment walk to their places round the target and attack.
  void order_members_attack_assigned();
  void time_lead_attack(KVO_Static_Object* member, float travel);

  KVO_Game_World* world = nullptr;
  KVO_Path_Unit leader_unit;
};

// What the formation code asks of a unit in several places.
namespace formation_rules {
// The unit's object class, -1 without a prototype.
int32_t unit_class(const KVO_Static_Object* o);
// Classes 1, 2, 14 and 58, which never walk in a shape.
bool is_civil(const KVO_Static_Object* o);
// No action in progress: action states none, done, wait, search, failed, invalidated.
bool no_action_in_progress(KVO_Static_Object* o);
// The radius a member takes in a shape (1.75 times for classes 11 and 16).
float member_radius(const KVO_Static_Object* o);
}  // namespace formation_rules

// The shared list of the members of the formation being updated (obstruction queries let
// members through one another).
std::vector<int32_t>& formation_member_scratch();
