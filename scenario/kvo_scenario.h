// The scenario information of a game, as the world keeps it until scenario files are built:
// the least a new game, a saved game and the step need. This is the one place that stands in
// for it; the scenario subsystem replaces it. The game's triggers are in the trigger system.
//
// Per-game state: made by each new game and load, deleted by the world's reset.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "scenario/vorsk_trigger_system.h"

class KVO_Game_World;

class KVO_Scenario {
 public:
  explicit KVO_Scenario(KVO_Game_World* w) : world(w) {}
  // From a saved game; a damaged record sets the stream's read-failed flag.
  KVO_Scenario(int handle, KVO_Game_World* w);
  virtual ~KVO_Scenario() = default;

  // The timed object script of a scenario: nothing to run in a game without one.
  virtual void update() {}
  // Saved record: instructions (int32 length, bytes), file name (the same), the victory
  // settings (mode, flag, five custom values, bonus setting 2, kind, score, time); then for
  // each of the 9 slots its player name (int32 length, bytes), active, human, civilisation
  // and AI type (int32 each); then the start, victory and defeat video names (int32 length,
  // bytes).
  virtual void write(int handle) const;

  void set_file_name(const char* name) { file_name = name ? name : ""; }
  // Victory mode 0, the flag, the five custom values none.
  void clear_victory_settings(uint8_t flag);

  static constexpr int32_t SLOTS = 9, NAME_SIZE = 255;
  // The players of slot 0..8 (slot i is the file's player i + 1): 0 outside the slots.
  int32_t get_player_active(int32_t slot) const { return valid(slot) ? player_active[size_t(slot)] : 0; }
  int32_t get_player_is_human(int32_t slot) const { return valid(slot) ? player_is_human[size_t(slot)] : 0; }
  int32_t get_player_civilization(int32_t slot) const { return valid(slot) ? civilization[size_t(slot)] : 0; }
  std::string get_player_name(int32_t slot) const { return valid(slot) ? player_names[size_t(slot)] : std::string(); }
  void set_player_active(int32_t slot, int32_t v) {
    if (valid(slot)) player_active[size_t(slot)] = v;
  }
  void set_player_is_human(int32_t slot, int32_t v) {
    if (valid(slot)) player_is_human[size_t(slot)] = v;
  }
  void set_player_civilization(int32_t slot, int32_t v) {
    if (valid(slot)) civilization[size_t(slot)] = v;
  }
  // Names are kept to 255 characters.
  void set_player_name(int32_t slot, const std::string& name) {
    if (valid(slot)) player_names[size_t(slot)] = name.substr(0, NAME_SIZE);
  }
  int32_t count_active_players() const;
  // The videos: 0 start, 1 victory, 2 defeat (empty outside them).
  enum Media : int32_t { START_VIDEO, VICTORY_VIDEO, DEFEAT_VIDEO };
  std::string get_media_name(int32_t k) const { return k >= 0 && k < 3 ? media_names[size_t(k)] : std::string(); }
  void set_media_name(int32_t k, const std::string& name) {
    if (k >= 0 && k < 3) media_names[size_t(k)] = name.substr(0, NAME_SIZE);
  }

  KVO_Game_World* world;
  std::string instructions;
  std::string file_name;
  uint8_t end_on_allies = 1;
  int32_t victory_mode = 0;
  uint8_t victory_flag = 0;
  std::array<int32_t, 5> custom_victory{{-1, -1, -1, -1, -1}};   // victory types 2 to 6
  uint8_t bonuses_disabled = 0;   // entry 2 of the bonus settings
  int32_t victory_kind = 0;       // 0..3
  int32_t score_value = 0, time_value = 0;
  // Per scenario slot 0..8, kept in memory only until scenario records carry them: the three
  // computer-player files (name, city plan, rule set), the player kind and the starting tech
  // level entry (-1 none, 1 to 4). The AI type (by the file's player number) and the
  // civilisation (-1 none) go with the slot's player in the record.
  std::array<std::array<std::string, 3>, 9> ai_files;
  std::array<int32_t, 9> ai_type{};
  std::array<uint8_t, 9> player_kind{};
  std::array<int32_t, 9> tech_level{{-1, -1, -1, -1, -1, -1, -1, -1, -1}};
  std::array<int32_t, 9> civilization{{-1, -1, -1, -1, -1, -1, -1, -1, -1}};
  std::array<std::string, 9> player_names;
  std::array<int32_t, 9> player_active{};
  std::array<int32_t, 9> player_is_human{};
  std::array<std::string, 3> media_names;
  // The scenario's messages by kind (2 the victory text, 3 the defeat text), kept in memory
  // only like the slot values above; empty for other kinds.
  std::array<std::string, 6> messages;
  std::string get_message(int kind) const {
    return kind >= 0 && kind < int(messages.size()) ? messages[size_t(kind)] : std::string();
  }

 private:
  static bool valid(int32_t slot) { return slot >= 0 && slot < SLOTS; }
};
