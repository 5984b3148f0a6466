// The slot states the setup screens start a program run from (vorsk_game_start.cpp).
#pragma once

// The game start's slot states back at their first values (the player, then computers),
// unless a test put services of its own in place.
void reset_game_start_states();
