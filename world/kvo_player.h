// The engine player: one per player number of a game (0 is Gaia), owned by the world. It
// holds the player's diplomacy, game status, attributes (0..3 the resources Food, Carbon,
// Ore, Nova) and escrow, its own copy of every prototype, its objects in three lists with
// per-prototype and per-class counts, its view and selection, its visible map and its
// victory conditions, and it hands the player's orders to the world's command object.
//
// Per-game state: a player lives from the world's player creation to the world's reset.
// Its records in saved games and scenarios are written in kvo_player_records.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KVO_Game_World;
class KVO_Civilization;
class KVO_Master_Static_Object;
class KVO_Static_Object;
class KVO_Object_List;
class KVO_Doppleganger_Visibility_List;
class KVO_Unit_Visibility_List;
class KVO_Victory_Conditions;
class KVO_Visible_Map;
class KVO_Tile_List;
class KVO_Object_Location_Lists;
class KVO_Color_Table;
class KVO_Command;
struct KVO_Command_Order;
class VORSK_Main_Decision_AI;

// Player types, stances, relation values and game states.
enum : uint8_t { PLAYER_ENGINE = 0, PLAYER_HUMAN = 1, PLAYER_GAIA = 2, PLAYER_COMPUTER = 3 };
enum : uint8_t { STANCE_ALLY = 0, STANCE_NEUTRAL = 1, STANCE_ENEMY = 3 };
enum : int32_t { RELATION_GAIA = 0, RELATION_SELF = 1, RELATION_ALLY = 2, RELATION_NEUTRAL = 3, RELATION_ENEMY = 4 };
enum : uint8_t { STATUS_PLAYING = 0, STATUS_WON = 1, STATUS_LOST = 2 };

// The mask of selection group n (0..9), 0 for any other number.
inline uint16_t group_number_to_mask(int32_t n) { return n >= 0 && n <= 9 ? uint16_t(1u << n) : 0; }

class KVO_Player {
 public:
  static constexpr int32_t MAX_SELECTED = 40;
  static constexpr int32_t PROTOTYPE_COUNTS = 1500;
  static constexpr int32_t CLASS_COUNTS = 100;
  static constexpr int32_t VIEW_HISTORY = 10;

  // A bare player with the defaults only (no civilisation, lists or maps): tests and the
  // definitions' own use.
  KVO_Player(KVO_Game_World* w, int16_t number);
  // A new game's player; with full_setup the object lists, victory conditions and visible map
  // are made and the civilisation's technology-tree effect applied.
  KVO_Player(KVO_Game_World* w, KVO_Civilization* civ, int16_t number, const char* name, uint8_t civ_id,
             bool full_setup);
  // From a saved game, after the type byte: the record's first half. read_masters follows.
  KVO_Player(int handle, KVO_Game_World* w, int16_t number);
  virtual ~KVO_Player();
  KVO_Player(const KVO_Player&) = delete;
  KVO_Player& operator=(const KVO_Player&) = delete;

  // ---- virtual operations, in slot order ----
  virtual void adopt_diplomacy_of(int32_t p);                                 // 1
  virtual void set_game_status(uint8_t status);                               // 2
  virtual void resign(int32_t argument);                                      // 3
  virtual VORSK_Main_Decision_AI* get_ai() { return nullptr; }                // 5
  virtual const char* get_status_line(int32_t) { return nullptr; }            // 6
  virtual bool is_computer_player() const { return computer_player != 0; }    // 7
  virtual bool is_enemy(int32_t n) const;                                     // 8
  virtual bool is_ally(int32_t n) const;                                      // 9
  virtual bool is_neutral(int32_t n) const;                                   // 10
  virtual bool is_neutral_to_all() const;                                     // 11
  virtual void request_diplomacy(int32_t, int32_t) {}                         // 12
  virtual void setup_computer_player_ai(const char*, const char*, const char*, int32_t, int32_t) {}  // 13
  virtual bool send_unit_ai_orders(int32_t player, int32_t object_id, int32_t order, int32_t target_id,
                                   int32_t target_owner, float x, float y, float value, float range, int32_t a,
                                   int32_t b, int32_t priority);              // 14
  virtual void notify_object_ai(int32_t first, int32_t object_id, const float values[10]);  // 15
  virtual int32_t get_strategic_number(int32_t) { return -1; }                // 17
  virtual bool send_order_object(KVO_Static_Object* object, KVO_Static_Object* target, float x, float y);  // 18
  virtual bool send_waypoints_command(int32_t object_id, const uint8_t* points, int32_t count);           // 19
  virtual void add_waypoints(int32_t object_id, const uint8_t* points, int32_t count);                   // 20
  virtual int32_t notify_ai(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }                    // 21
  virtual void notify_tile_seen(int32_t, int32_t) {}                          // 22
  virtual int32_t get_total_cost(int16_t) { return -1; }                      // 23
  virtual int32_t tactical_query(int32_t, int32_t, int32_t) { return 0; }     // 24
  virtual KVO_Static_Object* make_object_at(float x, float y, float z, int16_t id, uint8_t state, float angle);  // 25
  virtual void write_old(int) {}                                              // 26
  virtual void read_old(int handle, const int32_t* map, float version);       // 27
  virtual void write_scenario_record(int handle) const;                       // 28
  virtual void read(int handle, const int32_t* map, float version);           // 29
  virtual bool read_masters(int handle);                                      // 30
  virtual void set_attribute(int16_t n, float value);                         // 31
  virtual void add_attribute(int16_t n, float delta, int gathered = 0);       // 32
  virtual void update();                                                      // 33
  virtual void update_dopplegangers();                                        // 34
  virtual void write(int handle) const;                                       // 35
  virtual void write_masters(int handle) const;                               // 36
  virtual void write_victory_conditions(int handle) const;                    // 37
  virtual void place_start_objects() {}                                       // 38
  virtual void set_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code);       // 39
  virtual void add_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code);       // 40
  virtual void multiply_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code);  // 41
  virtual void upgrade_master(int16_t old_id, int16_t new_id);                // 42
  virtual void modify_resource(int16_t attribute, float amount, int add);     // 43
  virtual void multiply_resource(int16_t attribute, float factor);            // 44
  virtual KVO_Static_Object* make_object(int16_t id, float x, float y, float z, int flag = 0);  // 45
  virtual bool find_selected_objects(KVO_Static_Object**& list, int16_t& count, int32_t min_level, int32_t unit_class,
                                     int32_t prototype_id, int32_t kind, bool other_owners, int32_t mode,
                                     uint32_t flag_mask);             // 46
  virtual void update_selection_flags() {}                                    // 47
  virtual int32_t choose_cursor(int found, int32_t object_id, int32_t tile_result, int32_t tile_x, int32_t tile_y,
                                int32_t& cursor, int32_t& help) {     // 48
    (void)found, (void)object_id, (void)tile_result, (void)tile_x, (void)tile_y;
    cursor = 0, help = 0;
    return 0;
  }
  virtual bool send_move_command(KVO_Static_Object* target, float x, float y);         // 49
  virtual bool send_order_units_command(KVO_Static_Object* target, float x, float y);  // 50
  virtual bool send_order_selected(KVO_Static_Object* target, float x, float y);       // 51
  virtual bool send_order_command(KVO_Static_Object* object, KVO_Static_Object* target, float x, float y);  // 52
  virtual bool send_stop_command();                                                    // 53
  virtual bool send_place_object_command(int16_t id, float x, float y, float z);       // 54
  virtual bool send_add_resource_command(int16_t resource, float amount);              // 55
  virtual bool send_tribute_command(int32_t receiver, int16_t resource, float amount); // 56
  virtual bool send_resign_command(int32_t a, int32_t b);                              // 58
  virtual bool send_waypoint_command(float x, float y);                                // 59
  virtual bool send_stance_command(int32_t stance);                                    // 60
  virtual bool send_order_701_command(KVO_Static_Object* target);                      // 61
  virtual bool send_order_712_command(KVO_Static_Object* target);                      // 62
  virtual bool send_patrol_command(int32_t count, const float* xs, const float* ys);   // 63
  virtual bool send_order_730_command(int32_t target_id, int32_t value);               // 64
  virtual bool send_formation_command(int32_t type);                                   // 65
  virtual bool send_wheel_command(int32_t formation_id, float angle);                  // 67
  virtual bool send_about_face_command(int32_t formation_id);                          // 68
  virtual bool send_formation_type_command(int32_t formation_id, int32_t type);        // 69
  virtual bool send_player_values_command(int32_t a, int32_t b, int32_t c, int32_t d, float e, uint8_t f);  // 70
  virtual bool send_player_value_command(int32_t value);                               // 71
  virtual int32_t add_object(KVO_Static_Object* object, int sleeping, int doppleganger);                // 72
  virtual void remove_object(KVO_Static_Object* object, int sleeping, int doppleganger, int32_t position);  // 73
  virtual void log_ai(const char*) {}                                                  // 74
  virtual void notify(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}        // 75
  virtual int32_t report_attack(int32_t, int32_t) { return 0; }                       // 76
  virtual int32_t tactical_check(int32_t) { return 0; }                               // 77
  virtual void load_victory_conditions(int handle, const int32_t* map, bool with_version);  // 79
  virtual void new_victory_conditions();                                               // 80
  virtual void open_gates_for(int32_t) {}                                              // 81
  virtual void close_gates_for(int32_t) {}                                             // 82
  virtual bool close_gate(int32_t) { return false; }                                   // 85
  virtual bool open_gate(int32_t) { return false; }                                    // 86
  // What technology effects change in the research state; none in the engine player.
  virtual class VORSK_Research_Changes* research_changes() { return nullptr; }
  // Whether the player has explored tile (x, y): its visible map, or the all-explored switch.
  virtual bool is_tile_explored(int32_t x, int32_t y);

  // ---- diplomacy and status ----
  uint8_t get_diplomacy(int32_t n) const;
  void set_diplomacy(int32_t n, uint8_t stance);
  void set_allied_victory(uint8_t flag) { allied_victory = flag; }
  uint8_t get_allied_victory() const { return allied_victory; }
  uint8_t declare_won();
  uint8_t declare_lost();
  void declare_winner();
  bool is_allied_victory_team(int32_t& expected) const;
  uint8_t check_victory();
  int32_t player_count() const;

  // ---- attributes and escrow ----
  bool get_attribute(int16_t n, float& out) const;
  float attribute(int32_t n) const { return n >= 0 && n < int32_t(attributes.size()) ? attributes[size_t(n)] : 0.0f; }
  float get_reserved_amount(int32_t r) const { return r >= 0 && r < 4 ? reserved[size_t(r)] : 0.0f; }
  float get_escrow_amount(int32_t r) const { return r >= 0 && r < 4 ? escrow[size_t(r)] : 0.0f; }
  void set_escrow_percentage(int32_t r, int32_t percent);
  void release_escrow(int32_t r) {
    if (r >= 0 && r < 4) escrow[size_t(r)] = 0;
  }

  // ---- prototypes and counts ----
  KVO_Master_Static_Object* get_master(int32_t id) const;
  bool is_master_enabled(int32_t id) const;
  void set_master_enabled(int16_t id, uint8_t flag);
  void add_object_count(int32_t id, int32_t n);
  void add_built_object_count(int32_t id, int32_t n);
  void add_count(int32_t id, int32_t n, bool built);
  int32_t counting_key(int32_t id) const;
  void kill_all_objects();

  // ---- what the application object reads ----
  // Adds the sizes of the three object lists (main, sleeping, ghosts) to the outputs.
  void get_counts(int& a, int& b, int& c) const;
  // The communications layer reports that the player of that slot left the game, dropped (1)
  // or resigned (0): the player is out and resigns.
  void player_left(int slot, int dropped);

  // ---- per step ----
  bool may_request_path(int32_t refused) const;
  void count_path_request() { ++path_requests; }
  bool get_sync_values(int32_t out[3]);

  // ---- colour ----
  void set_color(int32_t index);
  void refresh_colors();
  int32_t get_color_id() const;

  // ---- stored forms ----
  void resolve_loaded(int handle);
  void recreate_visible_map();
  void reveal_map();

  // ---- selection (kvo_player_selection.cpp) ----
  int select_object(KVO_Static_Object* object, int play_sound);
  int select_object_and_group(KVO_Static_Object* object, int play_sound);
  void clear_selection();
  void unselect_object(KVO_Static_Object* object);
  void unselect_slot(int16_t slot);
  void reset_selection_storage();
  void reset_selection_marks();
  int assign_selection_group(int32_t n);
  int select_group(int32_t n);
  void clear_selected_group_bits();
  bool selection_has_flagged_prototype() const;
  bool find_selected_of_kind(uint8_t kind, int32_t& slot) const;
  bool find_selected(const KVO_Static_Object* object, int32_t& slot) const;
  uint8_t get_common_selection_kind() const;
  uint8_t get_min_selection_level() const;

  // ---- view ----
  void set_view_tile(int16_t x, int16_t y) {
    view_tile_x = x;
    view_tile_y = y;
  }
  void set_view_position(float x, float y, int force = 0);
  bool restore_previous_view();
  void set_view_scroll_target(float x, float y);
  void update_view_scroll();

  // ---- the command object ----
  KVO_Command* command() const;
  // Hands an order on; false without a command object.
  bool submit(KVO_Command_Order& order) const;
  // The selected objects of a unit sender with the default filters but the given level,
  // kind and mode, as ids.
  bool selected_ids(std::vector<int32_t>& ids, KVO_Static_Object*& first, int32_t min_level = -1,
                    int32_t kind = -1, int32_t mode = 0, int32_t unit_class = -1, uint32_t flag_mask = 0);

  // ---- members, in the order of the design ----
  int32_t computer_player = 0;
  int32_t path_request_limit = 6;
  int32_t path_wait_limit = 10;
  int32_t path_requests = 0;
  std::array<int32_t, 3> sync_values{};
  uint8_t sync_valid = 0;
  // The player values set by the player-values commands; the seventh (a byte) asks
  // formations to match speeds before they merge.
  std::array<int32_t, 5> player_values{{2, 2, 10, 3, 1}};
  float player_value_6 = 7.0f;
  int32_t player_value_7 = 0;
  std::array<float, 4> reserved{};
  std::array<float, 4> escrow{};
  std::array<float, 4> escrow_fraction{};
  // The player's copies of its civilisation's prototypes, indexed by prototype id.
  std::vector<std::unique_ptr<KVO_Master_Static_Object>> masters;
  // The ghost watch list outlives the object lists, whose objects leave it as they go.
  std::unique_ptr<KVO_Doppleganger_Visibility_List> ghost_watch_list;
  // The player's resting objects whose visibility the world step still follows (made on
  // first use); it too outlives the object lists.
  std::unique_ptr<KVO_Unit_Visibility_List> unit_visibility_list;
  std::unique_ptr<KVO_Object_List> objects, sleeping_objects, doppleganger_objects;
  std::unique_ptr<KVO_Victory_Conditions> victory;
  std::unique_ptr<KVO_Visible_Map> visible_map;
  KVO_Game_World* world;
  // Bit j - 1: player j counts this player as an ally; the world recomputes it every step.
  uint8_t ally_mask = 0;
  std::string name;
  bool has_name = false;
  int16_t player_number;
  uint8_t player_type = PLAYER_HUMAN;
  uint8_t style = 0;
  uint8_t game_status = STATUS_PLAYING;
  uint8_t resigned = 0;
  // Set by read_masters when the saved record lacked prototypes the world's civilisation has
  // (a game saved before the world gained them); they are taken from the civilisation.
  bool masters_filled_on_load = false;
  // Attributes: 0..3 are Food, Carbon, Ore and Nova.
  std::vector<float> attributes;
  std::unique_ptr<KVO_Tile_List> explored_tiles, changed_tiles;
  // Stance toward each player number: 0 ally, 1 neutral, 3 enemy.
  std::vector<uint8_t> stances;
  std::array<int32_t, 9> relations;
  std::array<int32_t, 9> shared_vision{};
  uint32_t explored_mask = 0, visible_mask = 0, third_mask = 0;
  std::array<int32_t, 9> third_values{};
  int32_t allied_vision = 0;
  uint8_t allied_victory = 0;
  int16_t civilization = 0;
  KVO_Color_Table* display_color = nullptr;
  KVO_Color_Table* own_color = nullptr;
  int32_t tech_tree_effect = -1, team_bonus_effect = -1;
  std::unique_ptr<KVO_Object_Location_Lists> location_lists;
  // The start position a scenario's first object gives when only positions are read; not
  // saved (-1 none).
  int32_t start_x = -1, start_y = -1;
  float view_x = 0, view_y = 0;
  int16_t view_offset[2] = {0, 0};  // moved by the map view's offset drag
  int16_t view_tile_x = 0, view_tile_y = 0;
  std::array<std::array<float, 2>, VIEW_HISTORY> view_history{};
  int32_t view_history_count = -2;
  // Smooth scroll: delta x, delta y, target x, target y, start x, start y, distance, progress.
  std::array<float, 8> scroll{};
  std::array<int16_t, 7> selection_marks;
  KVO_Static_Object* last_selected = nullptr;
  std::array<KVO_Static_Object*, MAX_SELECTED> selection{};
  uint32_t selection_mask = 0;
  int32_t selection_count = 0;
  std::array<int16_t, PROTOTYPE_COUNTS> object_counts{};
  std::array<int16_t, CLASS_COUNTS> class_counts{};
  std::array<int16_t, PROTOTYPE_COUNTS> built_counts{};
  std::array<int16_t, CLASS_COUNTS> built_class_counts{};
  // Units made by another prototype, by prototype 118; completed ones likewise (118 or 212).
  std::array<int16_t, 4> unit_totals{};
  std::array<int32_t, 2> ai_percentages{{100, 100}};
  uint8_t ai_flag = 1;
  uint8_t explore_all = 0;
  // A computer player's own difficulty level (0 hardest to 4 easiest) when the game was set
  // up with one per player; -1: the game's. Its main decision AI's record carries it.
  int8_t own_difficulty = -1;
  int32_t difficulty_or(int32_t game_level) const { return own_difficulty >= 0 ? own_difficulty : game_level; }
  // The selection of a saved game, as ids, until every player is loaded.
  std::vector<int32_t> stored_selection;
  int32_t stored_last_selected = -1;
  // The active (2048, grow 512), resting and ghost (512, 512) lists.
  void make_lists();

 protected:
  // Reads the first half of the saved record (after the type byte).
  void read_first_half(int handle);
  // The defaults every constructor sets.
  void set_defaults();
  // The game layer's players keep object location lists (their saved records carry them).
  virtual bool has_location_lists() const { return false; }
  virtual KVO_Master_Static_Object* read_master(class KVO_Byte_Reader& in, uint8_t type_code,
                                                const std::vector<std::unique_ptr<KVO_Master_Static_Object>>& civ);
  // Whether a scenario record's diplomacy gives way to the team setting of the player's slot.
  bool keeps_team_diplomacy() const;
  bool read_scenario_stances(int handle, const int32_t* map, bool apply, bool relations_block);
  // Whether a recorded game is being played back: the recorder's replaying value is above 0.
  static bool is_replaying(const KVO_Game_World* world);
  std::unique_ptr<KVO_Visible_Map> new_visible_map();
  // What the visibility structures read of the world: the map's host record, none without
  // a map.
  class KVO_Map_Host* map_host() const;
  void set_relation(int32_t n);
  int32_t master_op(int op, int16_t id, int16_t unit_class, float value, uint8_t code);
  // Selection list shared by every player, overwritten by the next find_selected_objects.
  static std::array<KVO_Static_Object*, MAX_SELECTED> found_objects;
};

// Stance to relation value: ally 2, neutral 3, anything else enemy 4.
inline int32_t relation_of_stance(uint8_t stance) {
  return stance == STANCE_ALLY ? RELATION_ALLY : stance == STANCE_NEUTRAL ? RELATION_NEUTRAL : RELATION_ENEMY;
}
