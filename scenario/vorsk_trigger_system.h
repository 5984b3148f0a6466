// A scenario's triggers: each a list of conditions and a list of effects. While a trigger is
// on, its conditions are tested once per second of game time; when all hold, its effects are
// carried out once (a looping trigger stays on). Objective triggers are listed in the Game
// Screen's objectives dialog.
//
// Per-game state: the game-layer world makes one for each new game and load, reads it after
// the rest of a saved game or scenario, writes it at their end and deletes it on reset.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class KVO_Game_World;
class KVO_Player;
class KVO_Static_Object;
class VORSK_Trigger_System;

// A second's counts of a player's objects by tile, for the count conditions that every
// trigger tests every second: one pass over the player's objects for each kind asked, then
// any area in constant time. Right only while the world stands still, so the system keeps
// it for one second's pass and drops it whenever an effect has acted.
class Trigger_Object_Counts {
 public:
  // As many objects as the plain scan of the player's lists would find (x0 below 0: any
  // place; `test`: covered ones only).
  // In line: every count condition of every trigger asks it every second.
  [[gnu::always_inline]] inline int32_t count(const KVO_Player& p, int32_t prototype, int32_t cls, int32_t kind, int32_t state, int32_t x0,
                int32_t y0, int32_t x1, int32_t y1, int test) {
    const Table& t = table(p, {prototype, cls, kind, state, test ? 1 : 0});
    if (x0 < 0) return t.total;
    if (t.total == 0) return 0;
    // Wide, so no coordinate a caller gives can overflow.
    const int64_t a = std::max<int64_t>(x0, t.left) - t.left, b = std::max<int64_t>(y0, t.top) - t.top;
    const int64_t c = std::min<int64_t>(x1, t.right) - t.left, d = std::min<int64_t>(y1, t.bottom) - t.top;
    if (a > c || b > d) return 0;
    const int32_t* low = t.sums.data() + size_t(b) * t.row;
    const int32_t* high = t.sums.data() + size_t(d + 1) * t.row;
    return high[c + 1] - high[a] - low[c + 1] + low[a];
  }
  void clear() { tables_.clear(); }
  // The map's size for the pass, asked of the world once rather than by every condition.
  int32_t map_width = 0, map_height = 0;

 private:
  struct Table {
    const KVO_Player* player;
    std::array<int32_t, 5> key;   // prototype, class, kind, state, test
    int32_t total = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;   // the tiles the objects stand on
    size_t row = 0;   // right - left + 2
    std::vector<int32_t> sums;   // row x (bottom - top + 2) running totals
  };
  // The table asked last is asked again most often: that test stays inline.
  const Table& table(const KVO_Player& p, const std::array<int32_t, 5>& key) {
    if (last_ < tables_.size() && is(tables_[last_], p, key)) return tables_[last_];
    return find_or_make(p, key);
  }
  // Key by key: a library compare of five numbers would be a call of its own.
  static bool is(const Table& t, const KVO_Player& p, const std::array<int32_t, 5>& key) {
    return t.player == &p && ((t.key[0] ^ key[0]) | (t.key[1] ^ key[1]) | (t.key[2] ^ key[2]) | (t.key[3] ^ key[3]) |
                              (t.key[4] ^ key[4])) == 0;
  }
  const Table& find_or_make(const KVO_Player& p, const std::array<int32_t, 5>& key);
  std::vector<Table> tables_;
  size_t last_ = 0;   // the table asked last: the conditions of a trigger tend to ask alike
};

// Field uses: 0 not used, 1 required, 2 optional.
enum : uint8_t { FIELD_UNUSED = 0, FIELD_REQUIRED = 1, FIELD_OPTIONAL = 2 };

// A condition: type 0..23 (0 none) and 16 fields, -1 not set: 0 amount, 1 resource,
// 2 object, 3 second object, 4 prototype, 5 player, 6 technology, 7 seconds, 9..12 an area
// (low x, low y, high x, high y), 13 class, 14 kind byte, 15 signal.
struct VORSK_Trigger_Condition {
  static constexpr int32_t FIELDS = 16, TYPES = 24;
  enum Result : int32_t { FALSE = 0, TRUE = 1, INVALID = 2 };
  static uint8_t use(int32_t type, int32_t field);
  // The string id of the type's name (-1 for no type).
  static int32_t name_id(int32_t type) { return type > 0 && type < TYPES ? 32200 + type : -1; }

  // Read by anyone, written only through the condition's setters and its reader: a check of
  // the fields then stands until one of them changes, with no copy kept to compare.
  class Fields {
   public:
    int32_t operator[](size_t i) const { return v_[i]; }
    std::array<int32_t, FIELDS>::const_iterator begin() const { return v_.begin(); }
    std::array<int32_t, FIELDS>::const_iterator end() const { return v_.end(); }
    static constexpr size_t size() { return FIELDS; }

   private:
    friend struct VORSK_Trigger_Condition;
    std::array<int32_t, FIELDS> v_{filled()};
  };

  void reset();
  void set_type(int32_t t);
  // Refused (false) for a field the type does not use.
  bool set_field(int32_t field, int32_t value);
  bool get_field(int32_t field, int32_t& value) const;
  // The type and the fields of a stored record of the version (13 fields at 1.0, then a count).
  void read(int handle, double version);
  // Unused fields are reset; false when a required field is unset or a set one names nothing
  // in the world (no world: only the fields are checked).
  bool validate(KVO_Game_World* world, KVO_Static_Object*& object, KVO_Static_Object*& second,
                KVO_Player*& player);
  // `counts`, when given, answers the count conditions for a world that has not changed
  // since it was cleared.
  int32_t evaluate(int32_t seconds_on, KVO_Game_World* world, Trigger_Object_Counts* counts = nullptr);

  int32_t type = 0;
  int32_t index = 0;
  Fields fields;

 private:
  // Where the fields were last found valid, for a condition that names no object: fields
  // seldom change and the check runs every second, so the same type on the same map stands
  // as checked until a setter or the reader writes the fields.
  struct Checked {
    const KVO_Game_World* world = nullptr;
    int32_t type = 0, width = 0, height = 0;
  } checked_;
  bool validate_on(KVO_Game_World* world, int32_t width, int32_t height, KVO_Static_Object*& object,
                   KVO_Static_Object*& second, KVO_Player*& player);
  bool validate_fields(KVO_Game_World* world, int32_t width, int32_t height, KVO_Static_Object*& object,
                       KVO_Static_Object*& second, KVO_Player*& player);
  static constexpr std::array<int32_t, FIELDS> filled() {
    std::array<int32_t, FIELDS> a{};
    for (int32_t& v : a) v = -1;
    return a;
  }
};

// An effect: type 0..36 and 23 fields, -1 not set: 0 rule-script event, 1 amount, 2 resource,
// 3 stance, 4 count of the object list, 5 object, 6 prototype, 7 source player, 8 target
// player, 9 technology, 10 message id, 11 sound id, 12 seconds shown, 13 trigger index,
// 14 and 15 a tile, 16..19 an area, 20 class, 21 kind byte, 22 instruction panel.
struct VORSK_Trigger_Effect {
  static constexpr int32_t FIELDS = 23, TYPES = 37;
  static uint8_t use(int32_t type, int32_t field);
  static int32_t name_id(int32_t type) { return type > 0 && type < TYPES ? 32240 + type : -1; }

  void reset();
  void set_type(int32_t t);
  // Refused for a field the type does not use, and always for the fields with their own
  // setters (4, 10, 11, 14 to 19).
  bool set_field(int32_t field, int32_t value);
  bool get_field(int32_t field, int32_t& value) const;
  bool set_location(int32_t x, int32_t y);
  bool set_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  bool set_message(const std::string& text, int32_t id);
  bool set_sound(const std::string& name, int32_t id);
  // Only an object the world has; field 4 counts the list.
  bool add_object(int32_t id, KVO_Game_World* world);
  void clear_objects();

  // The objects acted on (the listed ones that still exist, or the source player's matching
  // objects when none is listed) and the two players; false when the effect cannot run.
  bool validate(KVO_Game_World* world, std::vector<KVO_Static_Object*>& objects, KVO_Static_Object*& object,
                KVO_Player*& source, KVO_Player*& target);
  // An effect that fails its validation does nothing; the trigger still counts as fired.
  void execute(KVO_Game_World* world, VORSK_Trigger_System& system);
  // The stream a scenario's sound name opens: the name is outside input, so only a plain
  // file name in the scenario folder is taken (empty for any other).
  static std::string scenario_sound_path(const std::string& name, const char* extension);

  int32_t type = 0;
  int32_t index = 0;
  std::array<int32_t, FIELDS> fields{filled()};
  std::vector<int32_t> objects;
  std::string message, sound;   // empty is none

 private:
  bool validate_on(KVO_Game_World* world, int32_t width, int32_t height, KVO_Static_Object*& object,
                   KVO_Static_Object*& second, KVO_Player*& player);
  bool validate_fields(KVO_Game_World* world, int32_t width, int32_t height, KVO_Static_Object*& object,
                       KVO_Static_Object*& second, KVO_Player*& player);
  static constexpr std::array<int32_t, FIELDS> filled() {
    std::array<int32_t, FIELDS> a{};
    for (int32_t& v : a) v = -1;
    return a;
  }
};

// A trigger: its state (0 off, 1 on, 2 done, 3 invalid), whether it loops, whether it is
// listed as an objective and where, its text (the string of the id when that is not empty,
// else its own description), its name, and its conditions and effects with their display
// orders.
struct VORSK_Trigger {
  enum State : int32_t { OFF = 0, ON = 1, DONE = 2, INVALID = 3 };

  int32_t state = ON;
  uint8_t looping = 0;
  uint8_t objective = 0;
  int32_t objective_order = 0;
  int32_t description_id = -1;
  std::string description;   // empty is none
  std::string name;
  std::deque<VORSK_Trigger_Condition> conditions;
  std::vector<int32_t> condition_order;
  std::deque<VORSK_Trigger_Effect> effects;
  std::vector<int32_t> effect_order;
  int32_t seconds_on = 0;
  VORSK_Trigger_System* system = nullptr;

  VORSK_Trigger_Condition& add_condition();
  VORSK_Trigger_Effect& add_effect();
  VORSK_Trigger_Condition* get_condition(int32_t i);
  VORSK_Trigger_Effect* get_effect(int32_t i);
  bool remove_condition(int32_t i);
  bool remove_effect(int32_t i);
  bool move_condition_order(int32_t from, int32_t to);
  bool move_effect_order(int32_t from, int32_t to);
  // A state change of an objective tells the player once, until the objectives are read.
  void set_state(int32_t s);
  bool is_valid(KVO_Game_World* world);
  void update(int32_t seconds);
};

class VORSK_Trigger_System {
 public:
  // The version of the trigger records this program writes.
  static constexpr double VERSION = 1.6;

  explicit VORSK_Trigger_System(KVO_Game_World* world = nullptr);
  // From a saved game or a scenario; a damaged record sets the stream's read-failed flag.
  VORSK_Trigger_System(int handle, KVO_Game_World* world);
  VORSK_Trigger_System(const VORSK_Trigger_System&) = delete;
  VORSK_Trigger_System& operator=(const VORSK_Trigger_System&) = delete;
  void write(int handle) const;

  // One call per world step, with the step's game time in seconds: the triggers run once
  // more than a second has gathered, with the whole seconds. Time is kept in whole
  // milliseconds, as the world counts it, so no rounding drifts between two machines.
  void update(float step_seconds);
  // One pass over the triggers on, with the whole seconds gone by.
  void run_second(int32_t seconds);
  // The time gathered is not stored: a game read back at world time t (ms, counted from the
  // system's start in steps of at most a second) has gathered t mod 1000, or a whole second
  // at a non-zero multiple of 1000, which the last step did not exceed.
  void resume_at(uint32_t world_ms);
  float seconds_pending() const { return float(pending_ms_) * 0.001f; }

  VORSK_Trigger& add_trigger();
  VORSK_Trigger* get_trigger(int32_t i);
  int32_t get_trigger_count() const { return int32_t(triggers.size()); }
  // Effects that name a trigger by index (types 8 and 9) follow the removal.
  void remove_trigger(int32_t i);
  bool move_trigger_order(int32_t from, int32_t to);
  void set_state(VORSK_Trigger& t, int32_t state) { t.set_state(state); }
  // Tells the player of a changed objective unless already told.
  void notice_objective(const VORSK_Trigger& t);

  // The objectives by ascending objective order (ties in trigger order; a negative order is
  // never listed), only those on or done. `text_of` gives a string by id.
  void begin_objectives();
  bool next_objective(std::string& text, bool& done, const std::function<std::string(int32_t)>& text_of);

  KVO_Game_World* world;
  std::deque<VORSK_Trigger> triggers;   // a trigger stays where it is while others are added
  std::vector<int32_t> trigger_order;
  uint8_t notified = 0;   // objectives changed since the player last read them
  Trigger_Object_Counts counts;
  bool in_pass = false;   // `counts` may be used
  // Empties `counts` for a world as it stands now.
  void start_counts();

 private:
  uint32_t pending_ms_ = 0;
  int32_t objective_order_ = 0;
  size_t objective_position_ = 0;
  int32_t objective_next_ = 999999;
};
