// The rule scripts' facts and actions: their registration in a fixed order, each gated by the
// game's AI feature version (saved rules name them by index, so the order is a file format),
// and what each reads of the player whose rules run or does through its commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KVO_Game_World;
class KVO_Rule_Reader;
class KVO_Rule_Script_State;

// One fact or action as registered: its script word, kind (facts only), parameter count and
// the lowest feature version that has it (0: always).
struct KVO_Rule_Word_Entry {
  const char* name;
  int32_t kind;
  int32_t parameter_count;
  float gate;
};
const std::vector<KVO_Rule_Word_Entry>& ai_script_fact_table();
const std::vector<KVO_Rule_Word_Entry>& ai_script_action_table();

// The facts into the reader, those of the state's feature version (0.29 without a state);
// the last step of register_ai_script_facts. Without a state the world's is taken when it
// belongs to this reader.
void register_ai_script_fact_words(KVO_Game_World* world, KVO_Rule_Reader* reader, KVO_Rule_Script_State* state);
void register_ai_script_fact_words(KVO_Game_World* world, KVO_Rule_Reader* reader);
// The actions likewise; called right after the facts.
void register_ai_script_actions(KVO_Game_World* world, KVO_Rule_Reader* reader);
void register_ai_script_actions(KVO_Game_World* world, KVO_Rule_Reader* reader, KVO_Rule_Script_State* state);
// Before a player's rules run: the one-build-per-pass flag is cleared.
void set_action_context(KVO_Rule_Script_State& state);
