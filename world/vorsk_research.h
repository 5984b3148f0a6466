// Research: the world's table of research definitions (from the world data file or its
// text source) and each game-layer player's research state with its costs, progress and
// completion. Researches 0 to 3 are the ages.
//
// Data-file form of the list (little-endian, compressed stream): marker byte 11; count
// (16-bit); per definition the 6 required ids (16-bit); three times {cost resource 16-bit,
// cost amount 16-bit, cost used 8-bit}; required count, civilization, kept without bonuses,
// location, name string id, command string id, research time, effect, research kind, icon
// (16-bit each); button (8-bit); help string id, help page id, hotkey id (32-bit each); the
// name and the script name each as a 16-bit length (text length + 1, 0 for none) and the
// bytes; marker byte 11 again.
//
// Saved form of a player's state: marker 11; count (16-bit); per entry progress (float),
// state, three cost changes, time change (16-bit each); marker 11.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct World_Text_Report;

// Research states.
enum : std::int16_t {
  RESEARCH_DISABLED = -1,
  RESEARCH_NOT_AVAILABLE = 0,
  RESEARCH_AVAILABLE = 1,
  RESEARCH_IN_PROGRESS = 2,
  RESEARCH_DONE = 3,
};

// What research needs of its game-layer player: attributes, stocks held back, the game's
// settings and the effects table. The game-layer player implements it; tests give a small one.
class Research_Player {
 public:
  virtual ~Research_Player() = default;
  virtual float get_attribute(int n) = 0;
  virtual void set_attribute(int n, float value) = 0;
  virtual int civilization() = 0;
  // Amounts of resource 0..3 held back for orders and for tributes in escrow.
  virtual float get_reserved_amount(int resource) = 0;
  virtual float get_escrow_amount(int resource) = 0;
  // Sum of attribute 37 over the players still playing that are not mutual allies.
  virtual int get_rival_total() = 0;
  // False when the game was set up without civilisation bonuses.
  virtual bool civilization_bonuses() = 0;
  virtual int game_type() = 0;
  virtual bool is_computer_player() = 0;
  virtual int difficulty() = 0;
  // The player's history notes reaching age 0, 1 or 2.
  virtual void record_age_event(int age) = 0;
  // The world's technology effect applied to this player.
  virtual void apply_effect(int effect) = 0;
};

struct VORSK_Research_Def {
  std::string name;
  std::string script_name;  // empty for none
  std::array<std::int16_t, 6> required{-1, -1, -1, -1, -1, -1};
  std::int16_t required_count = 0;
  std::int16_t civilization = 0;
  std::int16_t kept_without_bonuses = 0;
  std::array<std::int16_t, 3> cost_resource{-1, -1, -1};
  std::array<std::int16_t, 3> cost_amount{0, 0, 0};
  std::array<std::uint8_t, 3> cost_used{0, 0, 0};
  std::int16_t research_time = 0;
  std::int16_t effect = -1;
  std::int16_t research_kind = 0;
  std::int16_t icon = -1;
  std::uint8_t button = 0;
  std::int16_t location = -1;
  std::int16_t name_string_id = 0;
  std::int16_t command_string_id = 0;
  std::int32_t help_string_id = 0;
  std::int32_t help_page_id = 0;
  std::int32_t hotkey_id = 0;
};

// A cost as the game reads it: resource -1 for none.
struct Research_Cost {
  std::int16_t resource = -1;
  std::int16_t amount = 0;
};
using Research_Costs = std::array<Research_Cost, 3>;

class VORSK_Research_List {
 public:
  VORSK_Research_List() = default;
  // From the data-file stream. The stream's read-failure flag tells a damaged record; a
  // prerequisite cycle empties the table and sets it too.
  explicit VORSK_Research_List(int stream);

  // The text source; false (with the reasons in the report) when it cannot be opened, a
  // definition cannot be read or the prerequisites form a cycle. Nothing is kept then.
  bool load_text(std::string_view file_name, World_Text_Report* report);
  void write(int stream) const;

  std::int16_t count() const { return static_cast<std::int16_t>(defs_.size()); }
  bool valid(int n) const { return n >= 0 && n < count(); }
  const VORSK_Research_Def* get(int n) const { return valid(n) ? &defs_[n] : nullptr; }

  // False for an invalid n; else the research's effect, when it has one, applied.
  bool apply_effect(int n, Research_Player& player) const;

  std::string get_name(int n) const;
  std::string get_script_name(int n) const;
  int get_name_string_id(int n) const;
  int get_command_string_id(int n) const;
  int get_button(int n) const;
  int get_help_string_id(int n) const;
  int get_help_page_id(int n) const;
  int get_hotkey_id(int n) const;
  int get_icon(int n) const;
  // Base costs: an unused cost reads (-1, 0); a used one below 1 reads resource -1.
  Research_Costs get_costs(int n) const;

  // A research that requires itself through its prerequisites, or -1.
  int find_cycle() const;

  std::vector<VORSK_Research_Def>& definitions() { return defs_; }

 private:
  std::vector<VORSK_Research_Def> defs_;
};

struct VORSK_Research_Entry {
  float progress = 0;
  std::int16_t state = RESEARCH_NOT_AVAILABLE;
  std::array<std::int16_t, 3> cost_change{0, 0, 0};
  std::int16_t time_change = 0;
};

class VORSK_Player_Research {
 public:
  VORSK_Player_Research(const VORSK_Research_List& list, Research_Player& player, bool update);
  // From the saved-game stream.
  VORSK_Player_Research(int stream, const VORSK_Research_List& list, Research_Player& player);
  void write(int stream) const;

  std::int16_t get_state(int n) const;
  Research_Costs get_cost(int n);
  bool can_afford(int n, int* blocking, bool less_reserved, bool less_escrow);
  bool start(int n, bool pay, int* blocking, int location);
  bool add_progress(int n, float amount);
  bool cancel(int n, bool refund);
  bool complete(int n);
  void complete_with_prerequisites(int n);
  bool complete_with_dependents(int n);
  void disable(int n);
  void enable(int n);
  bool make_unavailable(int n);
  bool clear_state(int n);
  void reset_all();
  void set_cost_change(int n, int resource, int amount, bool add);
  void set_time_change(int n, int time, bool add);
  void update_states();
  int get_progress_percent(int n) const;

  std::string get_name(int n) const { return list_->get_name(n); }
  std::string get_script_name(int n) const { return list_->get_script_name(n); }
  int get_name_string_id(int n) const { return list_->get_name_string_id(n); }
  int get_command_string_id(int n) const { return list_->get_command_string_id(n); }
  int get_button(int n) const { return list_->get_button(n); }
  int get_help_string_id(int n) const { return list_->get_help_string_id(n); }
  int get_help_page_id(int n) const { return list_->get_help_page_id(n); }
  int get_hotkey_id(int n) const { return list_->get_hotkey_id(n); }
  int get_icon(int n) const { return list_->get_icon(n); }

  std::int16_t count() const { return static_cast<std::int16_t>(entries_.size()); }
  const VORSK_Research_Entry& entry(int n) const { return entries_[n]; }
  VORSK_Research_Entry& entry(int n) { return entries_[n]; }

 private:
  bool valid(int n) const { return n >= 0 && n < count() && list_->valid(n); }
  // Research cost factor: 0 for the ages, attribute 85, and for research 62 its rival
  // count rule when with_rivals is set.
  float cost_factor(int n, bool with_rivals);

  // A cascade of completions runs from a work list in the order nested calls would take
  // (complete -> update_states -> complete ...), so a long chain of researches that
  // complete at once cannot exhaust the stack.
  struct Cascade_Step {
    enum Kind : std::uint8_t { SCAN, FINISH } kind;
    int n;              // SCAN: the next research to look at; FINISH: the research completed
    bool left = false;  // SCAN: something is still left to research
    bool resume = false;  // SCAN: research n was just completed from this scan
  };
  bool completable(int n) const;
  // Steps 1 and 2 of a completion; queues the scan and the rest of the completion.
  void begin_complete(int n, std::vector<Cascade_Step>& work);
  void finish_complete(int n);
  // One scan of update_states, up to the next research it completes or to its end.
  void run_scan(std::vector<Cascade_Step>& work);
  void run_cascade(std::vector<Cascade_Step>& work);

  std::vector<VORSK_Research_Entry> entries_;
  const VORSK_Research_List* list_;
  Research_Player* player_;
};
