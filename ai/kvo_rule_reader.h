// The computer players' rule engine as the world reaches it, until the rule language is
// built: a null object with the capacities it was made with, its rule sets, and a record of
// every rule file it was asked to read. It parses nothing; it opens only the file it is
// given, through the caller's file-open callback, so the caller sees which files a player's
// rules would take.
//
// Saved record, as a rule engine's: int16 string capacity and count, 4 reserved bytes, the
// strings (int32 length and bytes each), int16 fact and action capacities, int16 slot count
// S; per slot int32 in use, int32 slot id, int16 rule capacity, int16 rule count and 4
// reserved bytes; per slot in use its rules (592 bytes each); per slot int16 group capacity,
// int16 group count and 4 reserved bytes; per slot in use its group heads (int16 each). The
// null engine holds no strings, rules or groups: only its capacities and slots come back.
//
// Per-game state: made by the world for a game with computer players, deleted by its reset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KVO_Rule_Reader {
 public:
  static constexpr size_t ERROR_RECORD_SIZE = 396;
  using Error_Record = std::array<uint8_t, ERROR_RECORD_SIZE>;
  // Builds the path of a named rule file into the buffer and gives the buffer back.
  using Open_Callback = std::function<char*(char* buffer, size_t size, const char* name)>;

  static constexpr size_t RULE_SIZE = 592;
  static constexpr int32_t GROUP_HEADS = 100, MAX_GROUPS = 2000;

  KVO_Rule_Reader(int32_t rules, int32_t facts, int32_t actions, int32_t players)
      : rules(rules), facts(facts), actions(actions), players(players) {}
  // From a saved game; a damaged record clears ok.
  explicit KVO_Rule_Reader(int handle);
  virtual ~KVO_Rule_Reader() = default;
  void save(int handle) const;

  // A new rule set in the first free one of the players' slots, or -1 when all are taken.
  int32_t add_rule_set(int32_t capacity);
  // Empties the set, which keeps its slot and capacity; 0 for a slot not in use.
  int clear_rule_set(int32_t set);
  // 1 when the player's file was taken; 0 with the error record filled when the file cannot
  // be found at the path the callback gives.
  int read_rule_file(int32_t player, int32_t set, const char* file, const Open_Callback& open, Error_Record& error);

  struct Read {
    int32_t player, set;
    std::string file, path;
    int result;
  };
  int32_t rules, facts, actions, players;
  std::vector<int32_t> rule_sets;   // capacity per slot in use, by slot
  std::vector<Read> reads;
  bool ok = true;
};
