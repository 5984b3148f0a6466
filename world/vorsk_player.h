// The game-layer player: the engine player plus this game's rules. Its research state,
// technology tree copy, history and computer-player AI; the per-second step with its
// under-attack alerts and defeat check; start placement; costs, the market, tribute and
// pre-paid rebuilds (vorsk_player_economy.cpp); the computer player's set-up and status lines
// (vorsk_player_ai.cpp); the cursor choice (vorsk_player_cursor.cpp); the game's senders,
// garrisons, gates and offers (vorsk_player_orders.cpp). Its saved addition follows the
// engine record (vorsk_player_records.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/kvo_effects.h"
#include "world/kvo_player.h"
#include "world/vorsk_research.h"
#include "world/vorsk_tech_tree.h"

class VORSK_World;
class VORSK_Player_History;
class VORSK_Master_Combat_Object;
class VORSK_Game;

// An under-attack alert: flags bit 1 a civilian, 2 a military object, 8 a commander was
// involved, 4 still to be announced.
struct VORSK_Alert {
  int32_t object_id = -1;
  int32_t counter = 0;
  int32_t attacker = 0;
  float x = 0, y = 0;
  uint8_t flags = 0;
};

// The last offer exchanged with a player; state 1 sent, 2 received and unanswered.
struct VORSK_Offer {
  static constexpr size_t TEXT_SIZE = 100;   // at most 99 characters and the terminator
  uint8_t sequence = 0;
  uint8_t sender = 0;
  uint32_t real_time = 0;   // not saved
  uint32_t world_time = 0;
  uint8_t reply = 0;
  std::array<uint8_t, 6> pairs{};   // (old, new) for the diplomacy setting and offer settings 2, 3
  uint8_t value = 0;
  int32_t second_value = 0;
  std::string text;
  uint8_t state = 0;
};

// An entry of the Game Screen's build and research lists.
struct VORSK_Cost_Entry {
  std::string name;
  int16_t index = -1;
  int16_t icon = -1;
  std::array<int16_t, 3> types{{-1, -1, -1}};
  std::array<float, 3> amounts{};
  int32_t help_string_id = 0, help_page_id = 0;
};

class VORSK_Player : public KVO_Player, public Research_Player, public Tech_Tree_Player, public VORSK_Research_Changes {
 public:
  // A new player; with make_lists the object lists, victory conditions and visible map.
  VORSK_Player(VORSK_World* w, KVO_Civilization* civ, int16_t number, const char* name, uint8_t civ_id, bool computer,
               bool make_lists, const char* city_plan = "", const char* rule_set = "", const char* third = "");
  // From a saved game, after the type byte.
  VORSK_Player(int handle, VORSK_World* w, int16_t number);
  ~VORSK_Player() override;

  // ---- engine slots the game layer replaces ----
  void set_game_status(uint8_t status) override;
  VORSK_Main_Decision_AI* get_ai() override;
  // The AI as a game loaded from its record would have it: written and read back.
  void reload_ai_record();
  const char* get_status_line(int32_t n) override;
  void request_diplomacy(int32_t other, int32_t value) override;
  void setup_computer_player_ai(const char* name, const char* city_plan, const char* rule_set, int32_t personality,
                                int32_t value) override;
  int32_t get_strategic_number(int32_t n) override;
  int32_t notify_ai(int32_t, int32_t, int32_t, int32_t, int32_t) override;
  void notify_tile_seen(int32_t x, int32_t y) override;
  int32_t get_total_cost(int16_t id) override;
  KVO_Static_Object* make_object_at(float x, float y, float z, int16_t id, uint8_t state, float angle) override;
  void write_old(int handle) override;
  void read_old(int handle, const int32_t* map, float version) override;
  void read(int handle, const int32_t* map, float version) override;
  bool read_masters(int handle) override;
  KVO_Master_Static_Object* read_master(KVO_Byte_Reader& in, uint8_t type_code,
                                        const std::vector<std::unique_ptr<KVO_Master_Static_Object>>& civ) override;
  void set_attribute(int16_t n, float value) override;
  void add_attribute(int16_t n, float delta, int gathered = 0) override;
  void update() override;
  void write(int handle) const override;
  void place_start_objects() override;
  void set_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code) override;
  void add_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code) override;
  void multiply_master_attribute(int16_t id, int16_t unit_class, float value, uint8_t code) override;
  void upgrade_master(int16_t old_id, int16_t new_id) override;
  void modify_resource(int16_t attribute, float amount, int add) override;
  void multiply_resource(int16_t attribute, float factor) override;
  KVO_Static_Object* make_object(int16_t id, float x, float y, float z, int flag = 0) override;
  void update_selection_flags() override;
  int32_t choose_cursor(int found, int32_t object_id, int32_t tile_result, int32_t tile_x, int32_t tile_y,
                        int32_t& cursor, int32_t& help) override;
  bool send_order_selected(KVO_Static_Object* target, float x, float y) override;
  int32_t add_object(KVO_Static_Object* object, int sleeping, int doppleganger) override;
  void remove_object(KVO_Static_Object* object, int sleeping, int doppleganger, int32_t position) override;
  void log_ai(const char* line) override;
  void notify(int32_t a, int32_t b, int32_t kind, int32_t c, int32_t d, int32_t e) override;
  int32_t report_attack(int32_t attacked, int32_t attacker) override;
  void load_victory_conditions(int handle, const int32_t* map, bool with_version) override;
  void new_victory_conditions() override;
  void open_gates_for(int32_t n) override;
  void close_gates_for(int32_t n) override;
  bool close_gate(int32_t id) override;
  bool open_gate(int32_t id) override;
  VORSK_Research_Changes* research_changes() override { return this; }
  bool has_location_lists() const override { return true; }

  // ---- new operations, in slot order ----
  virtual bool send_tribute(int32_t receiver, int16_t resource, float amount, float fee);   // 87
  virtual bool send_add_resource(int16_t resource, int32_t amount);                         // 88
  virtual void set_shared_value(int32_t value);                                             // 89
  virtual bool send_build_one(KVO_Static_Object* builder, int16_t id, float x, float y);    // 90
  virtual bool send_build_line_one(KVO_Static_Object* builder, int16_t id, float x1, float y1, float x2, float y2);  // 91
  virtual int32_t place_building(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }        // 92
  virtual int32_t check_building_place(int32_t, int32_t) { return 0; }                      // 93
  virtual bool send_train(KVO_Static_Object* building, int16_t id, int32_t count);          // 94
  virtual void unused_95(int32_t, int32_t, int32_t, int32_t) {}                             // 95
  virtual void tactical_release_object(int32_t id);                                         // 96
  virtual bool send_research(KVO_Static_Object* building, int16_t research, int32_t value); // 97
  virtual void unused_98(int32_t, int32_t, int32_t, int32_t) {}                             // 98
  virtual void tactical_release_object_99(int32_t id) { tactical_release_object(id); }      // 99
  virtual bool send_reveal_enemies();                                                       // 100
  virtual bool send_order_one(KVO_Static_Object* unit, KVO_Static_Object* target, float x, float y);  // 101
  virtual bool send_order_one_flagged(KVO_Static_Object* unit, KVO_Static_Object* target, float x, float y,
                                      int32_t flag);                                        // 102
  virtual void pass_notice_to_ai(int32_t a, int32_t b, int32_t code, int32_t d, int32_t e, int32_t f);  // 103
  virtual int32_t get_reserved_value(int32_t) { return -1; }                                // 104

  // ---- what research and the tree read of the player ----
  using KVO_Player::get_attribute;
  using KVO_Player::is_computer_player;
  float get_attribute(int n) override { return attribute(n); }
  void set_attribute(int n, float value) override { set_attribute(int16_t(n), value); }
  int civilization() override { return KVO_Player::civilization; }
  float get_reserved_amount(int r) override { return KVO_Player::get_reserved_amount(r); }
  float get_escrow_amount(int r) override { return KVO_Player::get_escrow_amount(r); }
  int get_rival_total() override;
  bool civilization_bonuses() override;
  int game_type() override;
  bool is_computer_player() override { return computer_player != 0; }
  int difficulty() override;
  void record_age_event(int age) override;
  void apply_effect(int effect) override;
  bool civilization_has_prototype(int id) override;
  bool prototype_available(int id) override;
  const VORSK_Player_Research* research() override { return research_state.get(); }
  // Research commands of effects.
  void disable(int32_t research) override;
  void set_cost_change(int16_t research, int16_t resource, int32_t amount, int add) override;
  void set_time_change(int16_t research, int32_t time, int add) override;
  int16_t research_state_of(int32_t n) const;

  // ---- costs, market, tribute, rebuilds ----
  bool can_afford(int16_t id, int32_t* blocking, float multiplier, bool skip_population, bool less_reserved,
                  bool less_escrow);
  bool pay_cost(int16_t id, float multiplier, bool skip_population);
  void add_master_cost(int16_t id, int32_t n);
  bool can_afford_research(int32_t research, int32_t* blocking, bool less_reserved, bool less_escrow);
  bool has_spare_currency(bool less_reserved, bool less_escrow) const;
  void get_cost_breakdown(int16_t id, std::string* name, std::array<int16_t, 3>& types,
                          std::array<int16_t, 3>& amounts, float multiplier);
  bool is_prototype_offered(int16_t id) const;
  void list_masters_made_by(int16_t maker, std::vector<VORSK_Cost_Entry>& out);
  void list_researches_at(int16_t building, std::vector<VORSK_Cost_Entry>& out);
  KVO_Static_Object* find_object_of_prototype(int16_t a, KVO_Static_Object* after, int16_t b) const;
  void add_to_cost_totals(int32_t index, bool research, std::array<int16_t, 4>& totals);
  void reserve_cost(int32_t index, bool research);
  void release_reserved_cost(int32_t index, bool research);
  void add_reserved_amount(int32_t r, float amount);
  void remove_reserved_amount(int32_t r, float amount);
  bool sell_resource(int32_t r, int32_t batches);
  bool buy_resource(int32_t r, int32_t batches);
  bool can_sell(int32_t r, bool less_reserved, bool less_escrow) const;
  bool can_buy(int32_t r, int32_t& batch, bool less_reserved, bool less_escrow) const;
  int32_t get_market_price(int32_t r, int32_t mode) const;
  bool give_tribute(int32_t receiver, int32_t resource, float amount);
  float get_population_cost(int16_t id) const;
  int32_t get_home_x() const;
  int32_t get_home_y() const;
  int32_t get_trade_value(const KVO_Static_Object* o) const;
  int32_t get_prepaid_rebuilds() const { return prepaid_rebuilds; }
  bool buy_prepaid_rebuilds(int32_t n);
  bool refund_prepaid_rebuilds(int32_t n);
  bool take_prepaid_rebuild();
  int32_t choose_expedition_destination(const KVO_Static_Object* o);
  void mark_expedition_returned(int32_t d);
  int32_t get_expedition_duration(int32_t d) const;
  void set_expedition_reward(int32_t d, KVO_Static_Object* o) const;
  void set_research_enabled(int32_t research, bool flag);
  void set_starting_age(int32_t code);
  // The editor's era change: the researches that reach the era (59, 60, 61, 63 or 39) done,
  // as a scenario's starting era does it.
  void advance_to_era(int32_t code) { set_starting_age(code); }
  // Every research back to its first state, as the player began.
  void reset_research() {
    make_research_state();
    research_state->update_states();
  }

  // ---- orders, garrisons, gates, offers ----
  bool send_build(int16_t id, float x, float y, int32_t value);
  // A build command's outcome for the computer player's AI (the placement test's answer, 0
  // when it could not pay); nothing for a human player.
  void report_build_result(int32_t builder, int32_t result, int16_t master, float x, float y);
  bool send_build_line(int16_t id, float x1, float y1, float x2, float y2);
  bool send_research_at_selected(int16_t research);
  bool send_delete_command(KVO_Static_Object* o);
  bool send_object_value(int16_t value);
  bool send_object_value_one(KVO_Static_Object* o, int16_t value);
  bool send_object_point(float x, float y);
  bool send_return_resources();
  bool send_repair_order(KVO_Static_Object* target);
  bool send_special_order(KVO_Static_Object* target);
  bool send_group_order_on(KVO_Static_Object* target);
  bool send_ungarrison(int32_t mode, int32_t value);
  bool send_sell_command(int32_t r, int32_t batches);
  bool send_buy_command(int32_t r, int32_t batches);
  bool send_eject_all();
  bool send_garrison_toggle();
  void set_diplomacy_setting(int32_t n, uint8_t value);
  int receive_offer(int32_t p, uint8_t sequence, uint8_t reply, uint8_t a, uint8_t b, uint8_t c, uint8_t value,
                    int32_t second, const char* text);
  void garrison_all(int32_t object_id);
  void ungarrison_all(int32_t object_id);
  void eject_all(KVO_Static_Object* building);
  void reveal_enemies();
  // The object's expedition (action type 131; started from its prototype's task of that
  // type when it has none) takes the value as its route; false when the object has none.
  bool set_object_action_value(int32_t value, KVO_Static_Object* object);

  // ---- the per-second step and the scenario data ----
  void process_alerts();
  bool check_defeat();
  void record_start_sample();

  // ---- members, in the order of the design ----
  std::unique_ptr<VORSK_Player_Research> research_state;
  // Set when the scenario takes the town centre (prototype 109) from the player's units.
  uint8_t town_centre_disabled = 0;
  int32_t start_value = 0;
  // Reserved block A: int, int, int, byte, int, int, int, byte, int, int (kept and saved only).
  std::array<int32_t, 10> reserved_a{};
  std::vector<VORSK_Alert> alerts;   // list order, the front first
  int32_t reserved_b = 0;
  float second_accumulator = 0;
  std::unique_ptr<VORSK_Main_Decision_AI> ai;
  std::array<std::string, 7> status_lines;
  float monument_countdown = -1.0f, lumicore_countdown = -1.0f;
  std::unique_ptr<VORSK_Player_History> history;
  int32_t reserved_c = 0;
  std::array<int32_t, 8> reserved_d{};
  std::array<int32_t, 9> reserved_e{};
  VORSK_Tech_Tree tech_tree;
  uint8_t ai_option_1 = 100, ai_option_2 = 100;
  std::array<uint8_t, 9> diplomacy_setting{};
  std::array<uint8_t, 9> offer_setting_2{};
  std::array<uint8_t, 9> offer_setting_3{};
  std::array<VORSK_Offer, 9> offers{};
  int16_t heir = 0;
  std::array<uint8_t, 20> expedition_returned{};
  std::array<uint8_t, 20> expedition_taken{};
  struct Marker {
    int32_t object_id = 0;
    float x = 0, y = 0, z = 0;
  };
  Marker marker_a, marker_b;
  uint8_t player_flag = 1;
  std::vector<KVO_Static_Object*> gates;
  int32_t restricted_building = 0;
  int32_t gate_openings = 0;
  // Block F: int, int, five ints, the market batch size, a float, int, int.
  std::array<int32_t, 7> block_f_ints{{1, 1, 100, 100, 100, 100, 100}};
  int32_t market_batch = 100;
  float block_f_float = 0.1f;
  std::array<int32_t, 2> block_f_tail{{501, 500}};
  int32_t prepaid_rebuilds = 0;

  // The value the Game Screen reads through slot 89.
  static int32_t shared_value;

 protected:
  VORSK_World* vorsk_world() const;
  VORSK_Game* game() const;
  void game_notify(int event, int32_t a = 0, int32_t b = 0, int32_t c = 0) const;
  void make_research_state();
  // Garrison and remove the attack bonus around an effect command.
  template <class F>
  void with_garrison_bonus_off(F f);
  // Gates: a building whose prototype names a switch prototype.
  static bool is_gate(const KVO_Static_Object* o);
  void switch_gate(KVO_Static_Object* gate);
  void read_addition(int handle);
  void write_addition(int handle) const;
};

// Whether tests and the game run the computer players' AI on this machine.
bool vorsk_hosts_game(const KVO_Game_World* w);
