// The computer player's main decision AI: the one AI object its player talks to. It holds
// the player's nine modules (each reaching the others through it), runs their updates in
// one player update, picks the game's coordinating computer player once, carries the
// AI-to-AI messages and the rotation of producer buildings, and saves all of it.
//
// Per-game state: owned by its player.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/kvo_ai_module.h"
#include "ai/kvo_diplomacy_ai.h"
#include "ai/kvo_id_array.h"
#include "ai/vorsk_build_ai.h"
#include "ai/vorsk_construction_ai.h"
#include "ai/vorsk_information_ai.h"
#include "ai/vorsk_strategy_ai.h"
#include "ai/vorsk_tactical_ai.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;
class KVO_Game_World;
class KVO_Player;
class KVO_Static_Object;
class VORSK_Main_Decision_AI;


class VORSK_Main_Decision_AI : public KVO_AI_Module {
 public:
  static constexpr int32_t PRODUCER_KINDS = 10;
  // A new AI for the player (the number is the module's spare first argument).
  VORSK_Main_Decision_AI(int32_t, int32_t player_number, const std::string& name, KVO_Player* player,
                         const std::string& city_plan, const std::string& rule_set, const std::string& third);
  // From a saved game; a damaged record marks the stream failed, so the game is refused.
  VORSK_Main_Decision_AI(int32_t player_number, const std::string& name, KVO_Player* player, int handle);
  VORSK_Main_Decision_AI(int32_t player_number, const std::string& name, KVO_Player* player, KVO_Byte_Reader& r);
  ~VORSK_Main_Decision_AI() override = default;
  void save(int handle) const;
  void save(KVO_Byte_Writer& w) const;
  bool loaded_whole = true;

  int32_t update(int32_t) override;
  // Information only, where a session's link is not up yet.
  void update_information() { ++information_updates; }
  int add_object(KVO_Static_Object* o, bool is_new = false);
  int remove_object(int32_t id);
  void forget_object(int32_t id) { remove_object(id); }
  int32_t get_strategic_number(int32_t n) const { return tactical_ai.get_strategic_number(n); }
  int32_t class_for_action(int32_t action) const;
  int is_object_of_action_class(int32_t id, int32_t action) const;
  KVO_Static_Object* get_object(int32_t id) const;
  KVO_Static_Object* find_object(int32_t id, int32_t master_id, int32_t unit_class, int32_t activity, int32_t action,
                                 int32_t target_id, int32_t target_class, int32_t state, int32_t amount) const;
  int32_t count_in_activity(int32_t activity) const;
  KVO_Static_Object* find_most_damaged(int32_t unit_class, int32_t master_id, int include_flagged) const;
  int is_ordinary_class(int32_t id) const;
  int32_t receive_message(int32_t from, int32_t type, int32_t a, int32_t b, int32_t c);
  int32_t player_message(int32_t from, int32_t type, int32_t a, int32_t b, int32_t c) {
    return receive_message(from, type, a, b, c);
  }
  int detask_unit(int32_t id) { return tactical_ai.detask_unit(id); }
  KVO_Static_Object* choose_producer(int32_t master_id);
  int32_t record_producer(KVO_Static_Object* o);
  static int32_t producer_kind(int32_t master_id);
  void choose_coordinating_player();

  // The set-up's calls (see the computer player's set-up).
  void log_history(const std::string& line) { KVO_AI_Module::log_history(int32_t(world_time()), line); }
  void apply_difficulty() {}
  void add_tribute(int32_t, int32_t, int32_t) {}
  void load_city_plan(const std::string& plan, int32_t w, int32_t h) {
    city_plan = plan;
    construction_ai.load_city_plan(plan, w, h, 0, 0, 0);
  }
  void set_grid_size(int32_t w, int32_t h) {
    if (grid_w == 0) grid_w = w, grid_h = h;
  }
  void restore_grid_size();
  // A tile the player sees or has seen (visibility 15 or 128), and an object it notices.
  void mark_tile_explored(int32_t x, int32_t y) { information_ai.mark_explored(x, y); }
  void scan_tile(int32_t x, int32_t y, int32_t visibility) { information_ai.scan_tile(x, y, visibility); }
  void record_object(KVO_Static_Object* o) { information_ai.add_object(o, 0); }
  void take_rule_set(const std::string& name, const std::string& path, const std::string& rules) {
    rule_path = path;
    rule_set = rules;
    strategy_ai.set_rule_file(name, path, rules);
  }
  void set_diplomacy_value(int32_t p, int32_t which, int32_t value) { diplomacy_ai.set_value(p, which, value); }
  void set_neutral_flag(int32_t p, int32_t flag) { diplomacy_ai.set_free_range(p, flag); }
  void set_personality(int32_t v) { emotional_ai.set_personality(v); }
  void read_learning_file(const std::string& scenario, const std::string& profile) {
    learning_file = scenario;
    information_ai.read_learning_file(scenario, profile);
  }
  // The first update of a new AI puts the default strategic numbers in place before the
  // player's rules first run.
  void strategy_update() {
    if (strategy_updates++ == 0 && fresh_start) set_default_strategic_numbers();
    strategy_ai.update(0);
  }
  void set_default_strategic_numbers();
  int32_t average_update_ms() const { return tactical_ai.average_step_ms; }
  int32_t last_update_ms() const { return tactical_ai.last_step_ms; }
  // What this AI's updates and its tactical turns took on the machine's clock, summed over
  // the game in nanoseconds: the benchmarks read them, no decision does.
  uint64_t work_ns = 0, tactical_ns = 0;
  const char* update_step_name() const { return tactical_ai.update_step_name(); }

  // What the player's units and buildings tell the AI. Senders: objects/vorsk_notices.cpp
  // (plan entries) and units/actions/vorsk_action.cpp (events, gathered goods, trained
  // units, research); each is kept as it came for the modules that act on it.
  enum Told_Kind : int32_t { PLAN_FINISHED, PLAN_LOST, EVENT, GATHERED, TRAINED, RESEARCH_DONE };
  struct Told {
    Told_Kind kind;
    std::array<int32_t, 5> values;   // by kind, in the order of the sender's arguments
    float x = 0, y = 0;
  };
  void tell(const Told& t);
  // Whether the city plan leaves a place for the item (see the build module), and what placing
  // a building and finishing one tell the other modules.
  bool plan_has_place(const KVO_Build_List_Item& item) const;
  void building_placed(KVO_Static_Object* o);
  void tell_allies_of(KVO_Static_Object* o);

  KVO_Game_World* world() const;
  uint32_t world_time() const;

  // ---- engine part ----
  KVO_Id_Array own_objects;
  // ---- the modules, in their order ----
  VORSK_Build_AI build_ai{0};
  VORSK_Construction_AI construction_ai{0};
  KVO_Diplomacy_AI diplomacy_ai{0};
  KVO_Emotional_AI emotional_ai{0};
  VORSK_Information_AI information_ai{0};
  VORSK_Resource_AI resource_ai{0};
  VORSK_Strategy_AI strategy_ai{0};
  VORSK_Tactical_AI tactical_ai{0};
  KVO_Trade_AI trade_ai{0};
  std::array<VORSK_AI_Member*, 9> members();
  // ---- game part ----
  KVO_Player* player;
  int32_t first_update_pending = 1;
  int32_t fresh_start = 1;
  int32_t strategy_counter = 0;
  int32_t spare_word = 0;
  int32_t last_tactical_update_time = 0;
  std::array<int32_t, 6> spare_words{};
  int32_t coordination_done = 0;
  int32_t coordinator_amount = 0;
  std::array<uint8_t, 36> spare_bytes{};
  std::array<int32_t, PRODUCER_KINDS> last_producer{{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

  // What the players and the rule scripts read back of the set-up.
  std::string city_plan, rule_set, third_file, rule_path, learning_file;
  int32_t grid_w = 0, grid_h = 0;
  int32_t updates = 0, information_updates = 0, strategy_updates = 0;
  std::vector<Told> told;
  // Own objects that left a list still standing: back at once when they only changed lists.
  std::vector<int32_t> relisted;

 private:
  void join_members();
  void read_record(KVO_Byte_Reader& r);
};
