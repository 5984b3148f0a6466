// The strategic numbers a new computer player starts from: what its rule script finds
// before it sets any of its own.
#include "ai/vorsk_main_decision_ai.h"
#include "ai/vorsk_strategy_ai.h"

namespace {
// Numbers 0 to 241 in order, 16 to a line.
constexpr std::array<int32_t, VORSK_Tactical_AI::STRATEGIC_NUMBERS> DEFAULTS{{
    34, 0, 66, 2, 2, -1, 100, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    4, 4, 4, 50, 25, 2, 12, 10, 75, 1, 10, 10, 4, 85, -1, -1,
    100, -1, 50, 0, 0, 0, 0, 0, 0, 4, 0, 1, 1, 0, -1, -1,
    -1, -1, 0, 0, 0, 0, 0, 0, 7, 3, 0, 1, 5, 0, 1, 2,
    -1, -1, 0, 0, 0, 0, 0, -1, 2, 12, 20, 3, 15, 50, 0, 0,
    0, 0, 0, 0, -1, -1, 25, 100, -1, -25, 0, -1, 5, 1, 0, -1,
    -1, -1, 1, 10, 3, 1, 15, 0, 0, 0, -1, -1, -1, 0, 0, 0,
    300, -1, 25, 10, 10, 0, 0, 0, 0, -1, 100, 0, 0, 0, 0, 0,
    -1, 0, 0, 3, 0, 0, 0, 1, 15, -1, 0, 0, 0, 0, 0, 1,
    0, 10, 50, 10, 20, 40, -1, -1, -1, -1, -1, 10, 0, 0, 0, 0,
    50, 30, 2, 3, 3, 3, 3, 2, 50, 10, 200, 250, 150, 200, -1, -1,
    -1, -1, 10, 30, -1, -1, -1, -1, 20, 50, 0, 0, 1, 50, 3000, 2000,
    1500, 3000, 1, 25, 1, 120, 50, 25, 50, 0, 25, 0, 5, -1, -1, -1,
    -1, -1, -1, -1, 0, 0, 0, 1, 50, 0, 100, 100, 0, 3, 10, 75,
    0, 1, 0, 75, 75, 0, 20, 0, 0, -1, -1, -1, -1, -1, -1, -1,
    1, 0,
}};
}  // namespace

int32_t VORSK_Strategy_AI::default_strategic_number(int32_t n) {
  return n >= 0 && n < VORSK_Tactical_AI::STRATEGIC_NUMBERS ? DEFAULTS[size_t(n)] : -1;
}

void VORSK_Main_Decision_AI::set_default_strategic_numbers() {
  // The switch that turns off the difficulty scaling goes first, as it governs the rest.
  tactical_ai.set_strategic_number(229, DEFAULTS[229]);
  for (int32_t n = 0; n < VORSK_Tactical_AI::STRATEGIC_NUMBERS; ++n)
    if (n != 229) tactical_ai.set_strategic_number(n, DEFAULTS[size_t(n)]);
}
