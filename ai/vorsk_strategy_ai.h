// The strategy module of a computer player: it owns the player's rule set in the game's rule
// engine, reads the player's rule script into it, shows the script's error once, and at each
// of its updates evaluates the player's rules. It follows the player's first victory
// condition and, when its kind changes, puts groups of strategic numbers back to defaults.
//
// Saved record: int32 victory type; int32 target A id, target B id, target B master id;
// two area corners of 4 float32 each; int32 condition values 1 and 2, refresh counter,
// spare word; rule set name (int32 length, bytes, at most 255 kept); group list, reset groups
// and kept groups (each int32 count, int32 values); int32 rule set slot.
//
// Per-game state: lives inside its player's main decision AI.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/kvo_rule_reader.h"
#include "ai/vorsk_tactical_ai.h"

class KVO_Byte_Reader;
class KVO_Byte_Writer;

class VORSK_Strategy_AI : public VORSK_AI_Member {
 public:
  static constexpr int32_t RULES = 1000, LONGEST_NAME = 256, LONGEST_SET_NAME = 255;
  // A saved list longer than this is damage: there are 49 groups.
  static constexpr int32_t MAX_LOADED_LIST = 64, MAX_LOADED_NAME = 4096;
  explicit VORSK_Strategy_AI(int32_t player);

  // Takes the world's rule reader and, for a new module, a rule set of 1,000 rules.
  void attach(VORSK_Main_Decision_AI* owner, bool restored);
  int set_rule_file(const std::string& rule_set_name, const std::string& path, const std::string& base_name);
  // Reads the rule file into the rule set; on failure the set is emptied and the error shown
  // at the next update. 1 on success or with nothing to read.
  int load_rules();
  // The reader's path function: "RandomGame" and all it loads come from the load folder, other
  // names from the AI folder first.
  char* find_rule_file(char* buffer, size_t size, const char* name) const;
  const std::string& get_rule_set_name() const { return rule_set_name; }
  int32_t update(int32_t) override;
  void save(KVO_Byte_Writer& w) const;
  bool load(KVO_Byte_Reader& r);

  // The victory type's refresh and the group resets.
  void refresh_victory_condition();
  void apply_victory_type(int32_t type);
  int reset_group(int32_t group, int32_t type);
  static int32_t default_strategic_number(int32_t n);
  // The text of the script error dialog for this module's error record.
  std::string script_error_text() const;
  void show_script_error();

  KVO_Rule_Reader* reader = nullptr;
  int32_t victory_type = -1;
  std::string rule_set_name, rule_file_name;
  int32_t target_a = -1, target_a_master = -1, target_b = -1, target_b_master = -1;
  std::array<float, 4> corner_1{{-1.0f, -1.0f, -1.0f, 0.0f}}, corner_2{{-1.0f, -1.0f, -1.0f, 0.0f}};
  int32_t value_1 = -1, value_2 = -1;
  int32_t refresh_counter = 0;
  std::vector<int32_t> groups, reset_groups, kept_groups;
  int32_t spare_word = 0;
  int32_t rule_set = -1;
  int32_t evaluation_result = 0;
  int32_t last_evaluation_ms = 0;
  int32_t error_pending = 0;
  KVO_Rule_Reader::Error_Record error;
  // How many times the dialog was shown (the game's screens read nothing else of it).
  int32_t errors_shown = 0;
  std::string last_error_text;
};
