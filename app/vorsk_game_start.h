// The game start services of the application object: what the setup, load and save
// screens call to start, load and save a game (vorsk_game_start.cpp).
#pragma once

// Installs the application's services (the setup's slot states back at their first
// values) unless other services are installed already; remove puts the screens' default back when they are still the ones in use.
void install_vorsk_game_start();
void remove_vorsk_game_start();
