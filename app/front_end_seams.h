// The one place where the game layer meets the front-end screens and subsystems it reaches by
// name: screens built by their registration names, the launch paths, and what a game that is
// left hands back to the world and the session.
#pragma once

class panel;
class VORSK_Game;

namespace front_seam {

// A front-end screen or dialog by its registration name, built and set up, or null when it
// cannot be built (the caller then falls back to the Main Menu).
panel* build_screen(VORSK_Game& game, const char* name);

// The launch paths by address or from a lobby (the communications handler). 1 when set-up
// goes on into the message loop.
int start_address_launch(VORSK_Game& game, int host);
int start_lobby_launch(VORSK_Game& game);

// The world and the session when a game is left (world reset, session end).
void end_session(VORSK_Game& game);
void reset_world(VORSK_Game& game);

}  // namespace front_seam
