// What the setup, load and save screens ask of the application object to start, load and
// save a game, and the slot states a program run starts from (vorsk_game_start.cpp).
#pragma once

#include <array>

class VORSK_Game;

// The game start's slot states back at their first values (the player, then computers),
// unless a test put services of its own in place.
void reset_game_start_states();

// What the setup, load and save screens ask of the application object: starting a game from
// the settings, loading and saving one, and the communications players of a single-player
// setup. Tests put services of their own in place to see what the screens ask; such services
// may answer "not available", and the screens then say so to the player and keep every
// choice and every file.
class Game_Start_Services {
 public:
  enum Start_Result { STARTED = 1, FAILED = 0, NOT_AVAILABLE = -1 };
  virtual ~Game_Start_Services() = default;
  // Starts the game the settings describe (the world, the players, the Game Screen).
  virtual int start_game(VORSK_Game& game);
  // Loads a saved game ("name.gax" or "name.gam", mode 0) or replays a recorded game
  // ("name.mgx", mode 3) from the saved-game folder.
  virtual int load_saved_game(VORSK_Game& game, const char* file, int mode);
  // Saves the running game as file (a plain name with its extension) in the saved-game folder.
  virtual int save_game(VORSK_Game& game, const char* file);
  // The communications state of player 1..9 (0 open, 1 closed, 2 human, 4 computer).
  virtual int player_state(int player) const;
  virtual void set_player_state(int player, int state);

 private:
  std::array<int, 10> states_{0, 2, 4, 4, 4, 4, 4, 4, 4, 0};
};

// The services in use (the application object's unless others are installed);
// install(nullptr) puts those back. The installed object stays the caller's.
Game_Start_Services& game_start_services();
void install_game_start_services(Game_Start_Services* services);
// Whether services other than the default are installed.
bool game_start_services_installed();
