// The computer players' rule engine at run time: the registered facts and actions, the
// table of action-argument strings, and one rule set per computer player with its rule
// groups. Rules are evaluated in place; the whole engine is saved with the game.
//
// A rule is a fixed 592-byte record: int32 in use (0), int32 enabled (4), int16 id (8),
// int16 next rule of its group (10, -1 at the end), uint8 condition count (12), uint8
// element count (13), 2 reserved bytes, then 24 elements of 24 bytes from 16: int32 kind
// (1 action, 2 logic operator, 3 fact, 4 list operator, 5 list count), int16 id, 2 reserved
// bytes, four int32 argument words. Conditions are stored in prefix order.
//
// Saved record: int16 string capacity and count, 4 reserved bytes, per string its int32
// length and bytes; int16 fact capacity, int16 action capacity, int16 slot count; per slot
// int32 in use, int32 slot id, int16 rule capacity, int16 rule count, 4 reserved bytes; the
// rules of every slot in use; per slot int16 group capacity, int16 group count, 4 reserved
// bytes; the group heads (int16) of every slot in use. Facts and actions are registered
// again after a restore, in the same order, so the ids in the rules keep their meaning.
//
// Per-game state: made by the world with a game that has computer players.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fact's or an action's performer: it receives exactly its parameter count of argument
// words (the element's first ones) and nothing else.
using KVO_Rule_Callback = std::function<int32_t(int32_t count, const int32_t* args)>;

struct KVO_Rule_Fact {
  // 1: evaluated with its arguments at every use; 2: once per pass without arguments;
  // 3: refreshed by refresh_facts and read from its cached value otherwise.
  int32_t kind = 1;
  int32_t evaluated = 0;
  int32_t value = 0;
  int32_t parameter_count = 0;
  KVO_Rule_Callback callback;
  int32_t evaluate(const int32_t* args);
};

struct KVO_Rule_Action {
  uint8_t parameter_count = 0;
  KVO_Rule_Callback callback;
  void perform(const int32_t* args) const;
};

struct KVO_Rule_Element {
  enum Kind : int32_t { NONE = 0, ACTION = 1, LOGIC = 2, FACT = 3, LIST = 4, COUNT = 5 };
  int32_t kind = NONE;
  int16_t id = -1;
  std::array<int32_t, 4> args{};
};

struct KVO_Rule {
  static constexpr int32_t ELEMENTS = 24;
  static constexpr size_t SIZE = 592;
  int32_t in_use = 0;
  int32_t enabled = 0;
  int16_t id = -1;
  int16_t next = -1;
  uint8_t condition_count = 0;
  uint8_t element_count = 0;
  std::array<KVO_Rule_Element, ELEMENTS> elements{};
};

struct KVO_Rule_Set {
  int32_t in_use = 0;
  int32_t slot = 0;
  int16_t capacity = 0;
  std::vector<KVO_Rule> rules;   // the rule count is its size
};

struct KVO_Rule_Group_Index {
  static constexpr int16_t STEP = 100, MAX = 2000;
  int16_t capacity = 0;
  int16_t count = 0;
  std::vector<int16_t> heads;   // capacity entries; -1 an empty group
};

class KVO_Rule_System {
 public:
  // Logic operator codes (element kind 2) and list operator codes (kind 4).
  enum Operator : int16_t { NOT, AND, XOR, OR, NOR, XNOR, NAND, AND_LIST, OR_LIST };

  KVO_Rule_System(int32_t string_capacity, int32_t fact_capacity, int32_t action_capacity, int32_t rule_sets);
  // From a saved game. A damaged record (a short stream, counts above their capacities,
  // more than 8 slots, strings over 255 bytes, groups over 2,000) clears ok.
  explicit KVO_Rule_System(int handle);
  virtual ~KVO_Rule_System() = default;
  int save(int handle) const;

  int32_t add_string(const std::string& text);
  int32_t add_fact(int32_t kind, int32_t parameter_count, KVO_Rule_Callback callback);
  int32_t add_action(int32_t parameter_count, KVO_Rule_Callback callback);
  // The first free slot with an empty set of that capacity and 100 empty groups; -1 when
  // every slot is in use.
  virtual int32_t new_rule_set(int32_t capacity);
  int32_t add_rule_set(int32_t capacity) { return new_rule_set(capacity); }
  virtual int clear_rule_set(int32_t slot);
  int32_t add_rule(int32_t slot, int32_t group, const KVO_Rule& rule);
  int32_t new_rule_group(int32_t slot);
  const std::string& get_string(int32_t index) const;
  int32_t get_current_rule_id() const;
  int disable_current_rule();
  int disable_rule_group(int32_t group);
  int enable_rule_group(int32_t group);
  void refresh_facts();
  // Runs the slot's rules once; out gets fired << 16 | rule count. 0 for a bad slot.
  int evaluate_rules(int32_t slot, int32_t* out = nullptr);

  // After a restore and the facts' and actions' registration: every stored rule is one
  // this engine can run (element kinds 1 to 5, registered ids, at most 24 elements whose
  // conditions parse within their count, group lists inside their set). 0 otherwise.
  int check_rules() const;

  int32_t string_capacity() const { return string_capacity_; }
  int32_t fact_capacity() const { return fact_capacity_; }
  int32_t action_capacity() const { return action_capacity_; }
  int32_t rule_set_count() const { return int32_t(sets_.size()); }
  int32_t fact_count() const { return int32_t(facts_.size()); }
  int32_t action_count() const { return int32_t(actions_.size()); }
  int32_t string_count() const { return int32_t(strings_.size()); }
  const KVO_Rule_Set* rule_set(int32_t slot) const;
  const KVO_Rule_Group_Index* rule_groups(int32_t slot) const;

  bool ok = true;

 protected:
  bool valid_slot(int32_t slot) const;
  // The condition at elements[i] of the rule; i then stands after it.
  bool evaluate_condition(KVO_Rule& rule, int32_t& i);
  // Walks one condition without running it; false when it does not fit within end.
  bool skip_condition(const KVO_Rule& rule, int32_t& i, int32_t end) const;

  int32_t string_capacity_, fact_capacity_, action_capacity_;
  std::vector<std::string> strings_;
  std::vector<KVO_Rule_Fact> facts_;
  std::vector<KVO_Rule_Action> actions_;
  std::vector<KVO_Rule_Set> sets_;
  std::vector<KVO_Rule_Group_Index> groups_;
  KVO_Rule* current_rule_ = nullptr;
  KVO_Rule_Set* current_set_ = nullptr;
  KVO_Rule_Group_Index* current_groups_ = nullptr;
};
