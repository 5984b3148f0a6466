// Starting the current scenario of the profile's current campaign, as the campaign screens
// do: the campaign's settings, the scenario's active players in the slots (the first human
// in front, played here) and the communications states of a game alone.
#pragma once

class VORSK_Game;
class panel_ez;

namespace campaign_start {

// The game settings of a campaign scenario at that difficulty (1 to 3).
void apply_settings(VORSK_Game& game, int difficulty);
enum Result { STARTED, UNREADABLE, FAILED };
// Reads the campaign's current scenario and starts it; UNREADABLE when it cannot be read or
// has no active player (nothing is started), FAILED when the game did not start.
Result start_current_scenario(VORSK_Game& game);
// Starts it from the screen named name: gone once the game starts; else current again with
// the OK box of 2405 (unreadable) or of failed_text (the game did not start).
void start_from(panel_ez& screen, const char* name, int failed_text);
// The options block's difficulty (0 to 4) as the campaign screens offer it: 1 to 3.
int difficulty_in_range(int difficulty);

}  // namespace campaign_start
