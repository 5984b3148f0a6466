// The main decision AI's saved state: none yet beyond its marker word.
#include "ai/vorsk_main_decision_ai.h"

#include "app/core/compressed_stream.h"

VORSK_Main_Decision_AI::VORSK_Main_Decision_AI(int32_t number, const std::string& n, KVO_Player* p, int handle)
    : player_number(number), name(n), player(p) {
  (void)compressed_stream::read_i32(handle);
}

void VORSK_Main_Decision_AI::save(int handle) const { compressed_stream::write_i32(handle, 0); }
