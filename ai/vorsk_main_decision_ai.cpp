// The main decision AI's saved state: none yet beyond its marker word.
#include "ai/vorsk_main_decision_ai.h"

#include "app/core/compressed_stream.h"

VORSK_Main_Decision_AI::VORSK_Main_Decision_AI(int32_t number, const std::string& n, KVO_Player* p, int handle)
    : player_number(number), name(n), player(p) {
  join_members();
  (void)compressed_stream::read_i32(handle);
}

std::array<VORSK_AI_Member*, 9> VORSK_Main_Decision_AI::members() {
  return {&build_ai, &construction_ai, &diplomacy_ai, &emotional_ai, &information_ai,
          &resource_ai, &strategy_ai, &tactical_ai, &trade_ai};
}

void VORSK_Main_Decision_AI::join_members() {
  for (VORSK_AI_Member* m : members()) {
    m->main_ai = this;
    m->set_player(player_number, name);
  }
}

void VORSK_Main_Decision_AI::save(int handle) const { compressed_stream::write_i32(handle, 0); }
