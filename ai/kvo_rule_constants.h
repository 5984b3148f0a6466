// The words the program gives the rule scripts before any script is read: the operators,
// comparison words, player wildcards, game settings, resources, map types, strategic-number
// names and the names of the world's data (civilisations, prototypes, researches, object
// lines), all shared by every player; and per computer player its "my-" constants, its
// civilisation's preprocessor symbol and the game's preprocessor symbols.
//
// Registration order is fixed: a name registered twice keeps its first value, and the ids of
// facts and actions that follow depend on it.
#pragma once

#include <array>
#include <cstdint>

class KVO_Game_World;
class KVO_Rule_Reader;
class VORSK_World;

// The 144 strategic-number names with their numbers, in registration order.
struct KVO_Strategic_Number_Name {
  const char* name;
  int16_t number;
};
extern const std::array<KVO_Strategic_Number_Name, 144> STRATEGIC_NUMBER_NAMES;

// The operators and global constants into the reader's global table, then the facts.
void register_ai_script_facts(KVO_Game_World* world, KVO_Rule_Reader* reader);
// Only the operators and constants (the engine's tests add facts of their own).
void register_ai_script_words(KVO_Game_World* world, KVO_Rule_Reader* reader);

// Copies the game's settings into the world's rule-script state; unless copy_only, defines
// the "my-" constants and the civilisation symbol in the rule set of every player p with
// rule_sets[p] >= 0, and the game's global preprocessor symbols.
void define_ai_script_symbols(VORSK_World& world, bool copy_only, const std::array<int32_t, 9>& rule_sets);
