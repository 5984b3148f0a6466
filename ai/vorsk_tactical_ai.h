// The tactical module of a computer player: the player's own units sorted into lists by
// kind, its AI unit groups, the gatherer records and the 242 strategic numbers that steer
// the player, with the unit orders and the small group operations the other modules use.
// The player holding the world's tactical turn runs its cycle of 24 steps within the
// world's AI time budget, building from its build list on the way, and hands the turn on
// when the cycle ends.
//
// Per-game state: lives inside its player's main decision AI.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "ai/ai_unit_group.h"
#include "ai/kvo_ai_module.h"
#include "ai/kvo_id_array.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Game_World;
class KVO_Player;
class KVO_Static_Object;
class VORSK_Main_Decision_AI;
struct KVO_Build_List_Item;
struct KVO_Object_Vector;

// A module of one main decision AI, reaching its siblings through it.
class VORSK_AI_Member : public KVO_AI_Module {
 public:
  using KVO_AI_Module::KVO_AI_Module;
  VORSK_Main_Decision_AI* main_ai = nullptr;
};

class VORSK_Tactical_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t STRATEGIC_NUMBERS = 242, GATHERER_RECORDS = 100, GATHERER_WORDS = 6;
  // More groups than this in a saved game is damage: no player has units for more.
  static constexpr int32_t MAX_LOADED_GROUPS = 4096;

  explicit VORSK_Tactical_AI(int32_t player);
  ~VORSK_Tactical_AI() override;
  VORSK_Tactical_AI(const VORSK_Tactical_AI&) = delete;
  VORSK_Tactical_AI& operator=(const VORSK_Tactical_AI&) = delete;

  int32_t update(int32_t) override;
  void save(KVO_Byte_Writer& w) const;
  // The saved form into a new module's fields; false, with the reader failed, on damage.
  bool load(KVO_Byte_Reader& r);

  void refresh_groups();
  void prune_attacked_units(uint32_t t);
  void add_own_unit(KVO_Static_Object* o);
  // keep_group: the unit only moves between its player's lists and comes straight back.
  void remove_own_unit(int32_t id, bool keep_group = false);
  int detask_unit(int32_t id);
  void grant_strategic_resources(KVO_Player* player);
  int32_t get_strategic_number(int32_t n) const;
  void set_strategic_number(int32_t n, int32_t value);

  // ---- unit orders and small operations ----
  int order_stop(int32_t unit, int32_t priority);
  int order_move(int32_t unit, float x, float y, float range, int32_t priority);
  int order_move_near(int32_t unit, int32_t target, float x, float y, float z, float range, int32_t priority);
  struct Attack_Order {
    int32_t unit = -1;
    float x = 0, y = 0;
    int32_t target = -1, target_player = -1;
    const float* waypoints = nullptr;   // x, y pairs
    int32_t waypoint_count = 0;
    int32_t unused = -1;
    int32_t keep_action = 0;
    int32_t priority = 100;
  };
  int order_attack(const Attack_Order& a);
  int order_fish(int32_t unit, int32_t target, float x, float y);
  int order_explore(int32_t unit);
  // An explorer sent to the nearest unexplored point round the command centre; with
  // make_explorer it joins the explorers.
  int order_explore(int32_t unit, int make_explorer);
  int keep_exploring(int32_t unit, int make_explorer);
  int find_explore_point(int32_t unit, float& x, float& y);
  int order_build(int32_t builder, int32_t site);
  int order_repair(int32_t unit, int32_t target);
  int32_t distance_priority(float distance) const;
  bool is_unit_idle(int32_t unit);
  int initial_exploration_done();
  void note_attack_trigger(int32_t kind);
  void mark_tasked(int32_t unit) { tasked_this_update.add(unit); }

  // ---- attack at once (vorsk_tactical_ai_attack_now.cpp) ----
  // A share of the ungrouped soldiers, war boats and air units (sn 227, 228, 223) formed into
  // attack groups by where they stand.
  void form_attack_groups_now();
  enum Ungrouped { UNGROUPED_SOLDIERS, UNGROUPED_BOATS, UNGROUPED_AIR };
  std::vector<int32_t> ungrouped_of(const KVO_Id_Array& list, Ungrouped kind) const;

  // ---- notices between turns (vorsk_tactical_ai_notices.cpp) ----
  // A game event or attack notice passed on by the player: the sender is a player number
  // for the events, the attacked unit for 513 (value1 then the attacker).
  void handle_notification(int32_t sender, int32_t recipient, int32_t code, int32_t value1, int32_t value2,
                           int32_t value3);
  void respond_to_attack(int32_t victim, int32_t attacker);
  void scatter_units(KVO_Static_Object* o, const KVO_Id_Array& list, float radius, float push);
  int32_t collect_soldier_responders(int32_t threshold, int32_t mode, int clear, int lenient);
  int32_t collect_air_responders(int32_t threshold, int32_t mode, int clear, int lenient);
  int32_t collect_anti_boat_responders(int32_t threshold, int32_t mode, int lenient);
  AI_Unit_Group* find_group_near(int32_t type, int32_t distance, float x, float y);
  void defend_civilian(int32_t victim, int32_t attacker);
  void shelter_civilians(int32_t victim, int32_t attacker);
  void share_attack_with_allies(int32_t attacker_player, int32_t x, int32_t y);
  // An ally's call for help (messages 2 and 3): 0 while this player may not attack yet.
  int on_ally_attacked(int32_t from, int32_t attacker_player, int32_t x, int32_t y);
  void send_explorer(int32_t unit, int32_t x, int32_t y);
  void on_unload_failed(int32_t object);

  // ---- the town (vorsk_tactical_ai_town.cpp) ----
  // By the master id of an enemy object in the town: how urgently it is attacked (-1 never).
  static int32_t town_target_priority(int32_t master);
  KVO_Static_Object* town_centre() const;
  void repel_enemy_builders();
  // 1 when every phase is done, 0 when the budget ran out (the next call goes on from there).
  int defend_town(uint32_t start, uint32_t budget);
  bool defend_town_unit(int32_t unit);
  void gather_defense_units();
  void choose_trade_resources();
  void release_garrisons();

  // ---- builders (vorsk_tactical_ai_builds.cpp) ----
  // A new building from the build list, unless a placement search is under way.
  void start_new_build(uint32_t step_start);
  // The placement search under way carried on; false while it still is.
  bool continue_placement(uint32_t step_start);
  void refresh_wall_lines();
  // Living workers at a build; with class6_sites, how many of them build a wall.
  int32_t count_builders(int32_t* class6_sites) const;
  int32_t find_builder_near(float x, float y);
  // The item (none: the build list's next) placed and built by the builder (-1: the nearest
  // free worker); 1 when the build command went out.
  int start_build(int32_t builder, KVO_Build_List_Item* item, uint32_t start_time);

  AI_Unit_Group* create_group(int numbered);
  int delete_group(int32_t id);
  int delete_groups_of_type(int32_t type);
  AI_Unit_Group* find_group(int32_t id, int32_t type, int32_t action, int32_t target) const;
  AI_Unit_Group* get_unit_group(int32_t unit) const;
  int is_unit_grouped(int32_t unit) const { return get_unit_group(unit) ? 1 : 0; }
  void remove_unit_from_groups(int32_t unit);
  bool is_monk_group_target(int32_t object) const;
  int32_t group_total() const;   // groups in the ring, numbered or not

  // The status report's counts.
  int32_t get_civilian_count() const { return civilians.count(); }
  int32_t get_explorer_count() const { return explorers.count(); }
  int32_t get_desired_explorer_count() const { return explorers.third; }
  int32_t get_gatherer_total() const { return gatherer_count; }
  int32_t get_desired_gatherer_count() const { return desired_gatherer_count; }
  int32_t get_soldier_count() const { return soldiers.count(); }
  int32_t get_air_unit_count() const { return air_units.count(); }
  int32_t get_air_soldier_count() const { return air_class48_units.count() + air_class43_units.count(); }
  int32_t get_war_boat_count() const { return war_boats.count(); }
  int32_t get_gatherer_count(int32_t resource) const {
    return resource >= 0 && resource < 4 ? gatherers_by_resource[size_t(resource)] : 0;
  }
  const char* update_step_name() const;
  static const char* step_name(int32_t step);

  // ---- the update cycle ----
  int run_update_cycle();
  // Runs one step; false when the step stays (it runs again before the cycle moves on).
  bool run_step(int32_t step, uint32_t start, uint32_t budget);

  // ---- civilians and gatherers ----
  using Gatherer_Record = std::array<int32_t, GATHERER_WORDS>;
  enum Gatherer_Word { G_UNIT, G_KIND, G_QUOTA, G_GATHERED, G_TARGET, G_CHECK_TIME };
  void distribute_civilians();
  int32_t task_civilians(uint32_t start, uint32_t budget);
  void upkeep_civilians();
  int move_out_of_footprint(int32_t unit, float x0, float y0, float x1, float y1);
  Gatherer_Record* add_gatherer(int32_t unit);
  Gatherer_Record* find_gatherer(int32_t unit);
  int remove_gatherer(int32_t unit);
  void add_gathered_amount(int32_t unit, int32_t kind, int32_t amount);
  void compute_gatherer_targets();
  int retask_gatherer(int32_t unit, uint32_t start);
  // exclusions: none or 4 flags by resource kind, 1 = do not try that kind.
  int send_gatherer(int32_t unit, int32_t kind, int widen, int32_t* exclusions);
  int gatherer_usable_near(int32_t record, KVO_Static_Object* o);
  int32_t count_gatherers_near(KVO_Static_Object* o);
  void send_gatherers_to(int32_t count, int32_t target);
  int32_t find_free_civilian(int mode);
  int32_t find_civilian_near(int mode, float x, float y, int tie);
  int unit_has_activity(int32_t unit, int32_t activity);
  void forget_civilian(int32_t unit);
  void help_build();
  void repair_buildings();

  // ---- land groups ----
  // ceil(units / minimum) capped at limit; 0 for a minimum of 0 or less.
  static int32_t groups_for(int32_t units, int32_t minimum, int32_t limit);
  int32_t collect_ungrouped_soldiers();
  void setup_land_groups();
  void fill_land_groups();
  void task_active_groups(uint32_t start, uint32_t budget);
  void advance_group_actions(uint32_t start, uint32_t budget);

  // ---- boats (vorsk_tactical_ai_boats.cpp) ----
  std::vector<int32_t> ungrouped_war_boats() const;
  void setup_boat_groups();
  void fill_boat_groups();
  void task_boat_groups();
  void reset_boat_group(AI_Unit_Group& g);
  void take_target(AI_Unit_Group& g, KVO_Static_Object* target);
  // The nearest market seen of a player this one is not at war with, or -1.
  int32_t find_trade_partner(int32_t unit);

  // ---- transports (vorsk_tactical_ai_boats.cpp) ----
  int order_enter(int32_t unit, int32_t target);
  int order_transport_to(int32_t unit, float x, float y);
  // A transport group no other group has called, or none.
  AI_Unit_Group* find_free_transport_group() const;
  // Water an air transport flies a unit over, and water a boat carries it across. Terrain 1
  // is the default world's open water, which the other water terrains stand beside.
  static constexpr std::array<int32_t, 5> AIR_CROSSED_TERRAINS{22, 23, 16, 15, 1};
  static constexpr std::array<int32_t, 5> BOAT_CROSSED_TERRAINS{22, 23, 1, -1, -1};
  // Whether a unit that cannot walk to within range of the point could be carried there by
  // the player's air transports (class 59) or, failing that, its boats (class 17).
  bool reachable_by_transport(KVO_Static_Object* unit, const KVO_Object_Vector& to, float range) const;
  void drop_transport_plan(AI_Unit_Group& g);
  // Members doing nothing, or activity a or b, sent aboard the partner's transport; 1 when
  // any was.
  int wait_for_transport(AI_Unit_Group& g, int32_t a, int32_t b);
  int board_transport(AI_Unit_Group& g);
  void ride_transport(AI_Unit_Group& g);

  // ---- expeditions (vorsk_tactical_ai_expeditions.cpp) ----
  // One step of the transport sequence for a group in it (a, b: activities boarding may cut).
  void advance_transport_sequence(AI_Unit_Group& g, int32_t a, int32_t b);
  void form_gathering_expeditions();
  void form_building_expeditions();
  void manage_forward_builders();
  // An explore group's next step once it started exploring; idle: its members all stood
  // longer than the idle limit.
  void explore_or_sweep(AI_Unit_Group& g, bool idle);
  // A group of the type and action (-1 any): the last matching with distance -1, else the one
  // nearest the point within it; a transport only while no group has called it, and with a
  // zone only a group whose work lies in that zone.
  AI_Unit_Group* find_group_near_for(int32_t type, int32_t action, int32_t distance, float x, float y,
                                     int32_t zone) const;

  // ---- groups round special units ----
  // A group round an idle class-50 unit that goes for a relic, filled with idle soldiers.
  void form_support_groups();
  // A group of its own for an idle class-51 unit, sent to fetch a relic.
  void form_relic_carrier_groups();
  // (vorsk_tactical_ai_relics.cpp) The player's relic building nearest the point that is not
  // badly damaged, or -1.
  int32_t nearest_relic_building(float x, float y) const;
  void plan_relic(AI_Unit_Group& g);
  void advance_get_relic(AI_Unit_Group& g);
  void advance_return_relic(AI_Unit_Group& g);

  // ---- air groups ----
  int32_t collect_ungrouped_air_units();
  void setup_air_groups();
  void fill_air_groups();
  void task_air_groups(uint32_t start, uint32_t budget);
  void advance_air_groups(uint32_t start, uint32_t budget);
  int group_gathered(AI_Unit_Group& g);
  void launch_group(AI_Unit_Group& g);
  // An unfinished search leaves the group's id in resume_id[resume_slot].
  void plan_attack(AI_Unit_Group& g, uint32_t start, size_t resume_slot);
  // Whether one enemy alone is still in the game.
  bool last_enemy_standing() const;
  // Whether a land army with nothing of any enemy known sweeps the map for hidden units.
  bool army_sweeps_for_hidden_enemies() const;
  void advance_attack(AI_Unit_Group& g);
  void reset_destination(AI_Unit_Group& g);
  void lose_target(AI_Unit_Group& g);

  KVO_Player* player() const;
  KVO_Game_World* world() const;
  uint32_t world_time() const;

  // ---- fields, in the order of the design ----
  KVO_Id_Array civilians, explorers, soldiers, unfilled_list, air_units, spare_list, air_class48_units,
      air_class43_units, air_class59_units, boats, war_boats, class14_boats, class12_boats, class17_boats,
      spare_list2, class45_units;
  std::array<int32_t, STRATEGIC_NUMBERS> strategic_numbers;
  std::array<std::array<int32_t, GATHERER_WORDS>, GATHERER_RECORDS> gatherer_records;
  int32_t gatherer_count = 0, desired_gatherer_count = 0;
  AI_Unit_Group group_list;   // the ring's sentinel
  int32_t next_group_id = 0, group_count = 0;
  std::array<int32_t, 7> spare_words{};   // the fifth is the time of the last group-size scaling
  KVO_Id_Array target_players, friendly_players, responder_candidates, tasked_this_update;
  std::array<int32_t, 4> resource_order{{0, 1, 2, 3}};
  std::array<int32_t, 4> gatherers_by_resource{}, desired_gatherers_by_resource{};
  int32_t attacks_enabled = 0;
  // Nothing to attack is known of any enemy (drawn again each update from what was seen, so
  // not saved): the explore groups then sweep the map for the enemies' last units.
  bool enemy_unseen = false;
  int32_t current_step = 0;
  std::array<int32_t, 4> spare_by_resource{}, spare_by_resource2{};
  int32_t build_flag_a = 0, build_flag_b = 0;
  std::array<int32_t, 5> resume_id{{-1, -1, -1, -1, -1}};
  std::array<int32_t, 2> build_words{};
  int32_t last_build_time = 0;
  std::array<int32_t, 3> build_words2{};
  int32_t last_attack_share_time = 0;
  int32_t no_explorers = 0;
  int32_t build_word3 = 0;
  std::array<int32_t, 11> spare_block{};
  std::array<int32_t, 9> hits_by_player{};
  int32_t last_step_ms = -1, average_step_ms = -1, timing_sample_count = 0, timing_sum_ms = 0;
  KVO_Id_Array attacked_units, attacked_this_update;
  int32_t town_under_attack = 0;
  std::array<float, 3> gather_point{};   // x, z, y
  int32_t step13_started = 0;
  std::array<float, 2> step13_values{};
  int32_t idle_gather_word = 0;
  int32_t last_prune_time = 0;
  int32_t last_unload_failed_time = 0;
  int32_t last_scatter_time = 0;
  // The units sent aboard and what they were sent into (not saved: boarding is ordered anew).
  std::vector<std::pair<int32_t, int32_t>> unit_target_pairs;
  uint32_t notice_start_ms = 0;   // the AI clock when the notice being handled came in
  // An attack-target search sliced over world steps (not saved: it starts again).
  std::shared_ptr<void> attack_search_state;

 private:
  void unlink(AI_Unit_Group* g);
  KVO_Static_Object* first_own_of(int32_t master_id) const;
  void choose_target_players();
  int32_t choose_civilian();
  int32_t land_explorer_count() const;
  bool out_of_time(uint32_t start, uint32_t budget) const;
  bool load_group_ring(KVO_Byte_Reader& r, int32_t count);
  void form_expeditions(bool building);
  void setup_groups(bool air);
  void fill_groups(bool air);
  void advance_groups(uint32_t start, uint32_t budget, bool air);
  int32_t collect_responders(const KVO_Id_Array& list, int32_t threshold, int32_t mode, int lenient,
                             const std::initializer_list<int32_t>* classes);
  static constexpr int32_t LAST_SCALING_TIME = 4;
};
