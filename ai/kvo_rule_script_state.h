// The rule-script state of a game: what the computer players' rule facts and actions read
// beyond their script arguments. The player whose rules run and its main decision AI, the
// any-player wildcard bindings, the rule timers, the shared goals, signals, events and taunts
// through which scripts, triggers, chat and players talk, the game settings the facts
// compare, and the two versions that decide which facts and actions exist and how the state
// is saved.
//
// Saved record (after the rule engine's): save version (float, always 0.14), feature version
// (float), the 8 game settings (int32), the rule timers (8 players x 20 int32 deadlines,
// player 1 first), 256 shared goals, 256 signals, 256 events (int32 each), then the taunts
// (8 x 256 bytes, recipient 1 first). Older saves lack the later parts (see the loader).
//
// Per-game state: made with the rule engine, deleted with it by the world's reset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class KVO_Game_World;
class KVO_Player;
class KVO_Rule_Reader;
class VORSK_Build_AI;
class VORSK_Information_AI;
class VORSK_Main_Decision_AI;
class VORSK_Tactical_AI;
class basegame;

// Per player 1..8, timers 1..20: deadlines in world milliseconds, -1 off.
class KVO_Rule_Timers {
 public:
  static constexpr int32_t PLAYERS = 8, TIMERS = 20, OFF = -1;
  explicit KVO_Rule_Timers(KVO_Game_World* world);

  void disable_timer(int32_t player, int32_t timer);
  void enable_timer(int32_t player, int32_t timer, int32_t seconds);
  // 1 from the deadline on until the timer is disabled; 0 for a timer or player out of range.
  int is_timer_triggered(int32_t player, int32_t timer) const;
  int32_t deadline(int32_t player, int32_t timer) const;

  KVO_Game_World* world;
  std::array<std::array<int32_t, TIMERS>, PLAYERS> deadlines;
};

class KVO_Rule_Script_State {
 public:
  static constexpr float FEATURE_VERSION = 0.29f, SAVE_VERSION = 0.14f;
  static constexpr int32_t WILDCARDS = 11, TABLE = 256, PLAYERS = 8, GAME_SETTINGS = 8;
  // The game settings the facts compare, in their saved order.
  enum Game_Setting : int32_t {
    DEATH_MATCH, REGICIDE, MAP_SIZE, MAP_TYPE, STARTING_RESOURCES, STARTING_ERA, CHEATS, DIFFICULTY
  };
  struct Wildcard_Binding {
    int32_t player = -1, rule = -1;
  };

  KVO_Rule_Script_State(KVO_Game_World* world, KVO_Rule_Reader* reader);

  // The player whose rules are evaluated next, with its main decision AI (whose build,
  // information and tactical modules the facts reach); every wildcard binding is unbound.
  void set_rule_context(KVO_Player* player);
  int32_t get_signal(int32_t n) const;
  void set_event(int32_t n);
  // Taunt 1..256 from sender to recipient (players 1..8): the sender's bit in the entry.
  void record_taunt(int32_t sender, int32_t recipient, int32_t taunt);
  int has_taunt(int32_t sender, int32_t recipient, int32_t taunt) const;
  // The game's settings as the facts see them (a starting era of 0 counts as 2, starting
  // resources of 0 as 1).
  void copy_game_settings(const basegame& game);

  float feature_version = FEATURE_VERSION;
  float save_version = SAVE_VERSION;
  KVO_Game_World* world;
  KVO_Rule_Reader* reader;
  KVO_Player* current_player = nullptr;
  VORSK_Main_Decision_AI* current_ai = nullptr;
  VORSK_Build_AI* current_build_ai = nullptr;
  VORSK_Information_AI* current_information_ai = nullptr;
  VORSK_Tactical_AI* current_tactical_ai = nullptr;
  std::array<Wildcard_Binding, WILDCARDS> wildcards{};
  std::unique_ptr<KVO_Rule_Timers> timers;
  std::array<int32_t, TABLE> shared_goals;   // goals 1..256
  std::array<int32_t, TABLE> signals{};
  std::array<int32_t, TABLE> events{};
  std::array<std::array<uint8_t, TABLE>, PLAYERS> taunts{};   // [recipient - 1][taunt - 1]
  std::array<int32_t, GAME_SETTINGS> game_settings{};
  // At most one build action runs in a player's pass; cleared before each pass, never saved.
  int32_t build_done_this_pass = 0;
};

// The state of a new game: both versions at their start, every timer off, the shared goals
// -1, signals, events and taunts 0.
KVO_Rule_Script_State* create_ai_rule_system(KVO_Game_World* world, KVO_Rule_Reader* reader);
// Frees the state and its timers; none is allowed.
void delete_ai_rule_system(KVO_Rule_Script_State* state);
// 1 once written.
int save_ai_rule_system(const KVO_Rule_Script_State& state, int handle);
// The state read back from a saved game, or none when the record is damaged (a version that
// is not a number between 0 and 1, or a stream that ran short).
KVO_Rule_Script_State* load_ai_rule_system(int handle, KVO_Game_World* world, KVO_Rule_Reader* reader);
