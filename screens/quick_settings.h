// What the Main Menu's settings page and the Config Dialog share: switching music on or off
// by the music slider's position, and the chat log's taunt player.
#pragma once

class VORSK_Game;
class VORSK_Taunt_Player;

// Position 99 (the slider's end) switches music off; below it music comes on again, with
// the registry's "Music Volume" written for the new position.
void music_on_off_at(VORSK_Game* game, int position);
// The taunt player of the chat log (null without one).
VORSK_Taunt_Player* taunt_player();
