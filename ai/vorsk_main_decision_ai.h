// The computer player's main decision AI as the players reach it, until the AI modules are
// built: one object that takes every call, keeps the few values the players read back (the
// log, the objects it was told of, the rule set and city plan it was given) and decides
// nothing. It holds the nine modules of its player, each reaching the others through it;
// they have their ids, names and player and do no work yet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/kvo_ai_module.h"

class KVO_Player;
class KVO_Static_Object;
class VORSK_Main_Decision_AI;

// A module of one main decision AI.
class VORSK_AI_Member : public KVO_AI_Module {
 public:
  using KVO_AI_Module::KVO_AI_Module;
  VORSK_Main_Decision_AI* main_ai = nullptr;
};

#define SKARN_AI_MEMBER(CLASS, ID, NAME)                                       \
  class CLASS : public VORSK_AI_Member {                                       \
   public:                                                                     \
    explicit CLASS(int32_t player) : VORSK_AI_Member(ID, NAME, player) {}      \
  }
SKARN_AI_MEMBER(VORSK_Build_AI, 1001, "Build AI");
SKARN_AI_MEMBER(VORSK_Construction_AI, 1002, "ConAI");
SKARN_AI_MEMBER(KVO_Diplomacy_AI, 1003, "Diplomacy AI");
SKARN_AI_MEMBER(KVO_Emotional_AI, 1004, "Emotional AI");
SKARN_AI_MEMBER(VORSK_Information_AI, 1005, "InfAI");
SKARN_AI_MEMBER(VORSK_Resource_AI, 1007, "Resource AI");
SKARN_AI_MEMBER(VORSK_Strategy_AI, 1008, "Strategy AI");
SKARN_AI_MEMBER(VORSK_Tactical_AI, 1009, "TacAI");
SKARN_AI_MEMBER(KVO_Trade_AI, 1010, "Trade AI");
#undef SKARN_AI_MEMBER

class VORSK_Main_Decision_AI {
 public:
  VORSK_Main_Decision_AI(int32_t, int32_t player_number, const std::string& name, KVO_Player* player,
                         const std::string& city_plan, const std::string& rule_set, const std::string& third)
      : player_number(player_number), name(name), player(player), city_plan(city_plan), rule_set(rule_set),
        third_file(third) {
    join_members();
  }
  // From a saved game: the AI's record is an int32 0 until the AI saves a state of its own.
  VORSK_Main_Decision_AI(int32_t player_number, const std::string& name, KVO_Player* player, int handle);
  virtual ~VORSK_Main_Decision_AI() = default;
  void save(int handle) const;

  void update(int32_t) { ++updates; }
  void update_information() { ++information_updates; }
  void add_object(KVO_Static_Object* o, bool is_new) { known.push_back(o), (void)is_new; }
  void forget_object(int32_t id) { forgotten.push_back(id); }
  int32_t player_message(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
  void apply_difficulty() {}
  void add_tribute(int32_t, int32_t, int32_t) {}
  void log_history(const std::string& line) { log.push_back(line); }
  // What the player's units and buildings tell the AI, each kept as it came (the modules
  // that act on them are not built). Senders: objects/vorsk_notices.cpp (plan entries) and
  // units/actions/vorsk_action.cpp (events, gathered goods, trained units, research).
  enum Told_Kind : int32_t { PLAN_FINISHED, PLAN_LOST, EVENT, GATHERED, TRAINED, RESEARCH_DONE };
  struct Told {
    Told_Kind kind;
    std::array<int32_t, 5> values;   // by kind, in the order of the sender's arguments
    float x = 0, y = 0;
  };
  void tell(const Told& t) { told.push_back(t); }

  // The modules' calls the set-up makes.
  void load_city_plan(const std::string& plan, int32_t, int32_t) { city_plan = plan; }
  void set_grid_size(int32_t w, int32_t h) {
    if (grid_w == 0) grid_w = w, grid_h = h;
  }
  void mark_tile_explored(int32_t x, int32_t y) { explored.push_back({x, y}); }
  void record_object(KVO_Static_Object* o) { recorded.push_back(o); }
  void take_rule_set(const std::string&, const std::string& path, const std::string& rules) {
    rule_path = path;
    rule_set = rules;
  }
  void set_diplomacy_value(int32_t player, int32_t index, int32_t value) { diplomacy.push_back({player, index, value}); }
  void set_neutral_flag(int32_t, int32_t) {}
  void set_personality(int32_t v) { personality = v; }
  void read_learning_file(const std::string& file) { learning_file = file; }
  void strategy_update() { ++strategy_updates; }
  // Debug display values: update times and the tactical module's step name.
  int32_t average_update_ms() const { return 0; }
  int32_t last_update_ms() const { return 0; }
  const char* update_step_name() const { return ""; }

  // The modules, in their order; each knows this AI and its player.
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

  int32_t player_number;
  std::string name;
  KVO_Player* player;
  std::string city_plan, rule_set, third_file, rule_path, learning_file;
  int32_t personality = 0;
  int32_t grid_w = 0, grid_h = 0;
  int32_t updates = 0, information_updates = 0, strategy_updates = 0;
  std::vector<KVO_Static_Object*> known, recorded;
  std::vector<int32_t> forgotten;
  struct Tile {
    int32_t x, y;
  };
  std::vector<Tile> explored;
  struct Value {
    int32_t player, index, value;
  };
  std::vector<Value> diplomacy;
  std::vector<Told> told;
  std::vector<std::string> log;

 private:
  void join_members();
};
