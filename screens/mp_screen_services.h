// Where the multiplayer screens meet communications work: hosting a restored game from the
// Main Menu, the save command every machine carries out, and the default save name. The
// defaults: the Main Menu beneath hosts (without one, "not available"), the save command
// goes to the game's handler, the vote's exit ends the game for the local player, and the
// name is made from the date and time as the handler makes it.
#pragma once

#include <string>

class VORSK_Game;

class Mp_Screen_Services {
 public:
  enum Result { DONE = 1, FAILED = 0, NOT_AVAILABLE = -1 };
  virtual ~Mp_Screen_Services() = default;
  // The Main Menu hosts a session that continues the multiplayer saved game `file`.
  virtual int host_restored_game(VORSK_Game& game, const char* file);
  // Every machine saves the game as `file` (a plain name with ".msx"); `leave` leaves it after.
  virtual int send_save_command(VORSK_Game& game, const char* file, int leave);
  // "name -  dd-Mon-yyyy HH`mm`ss" with the name (or text 9953), and ".msx" when asked.
  virtual std::string make_save_name(VORSK_Game& game, const char* name, bool with_extension);
  // The local player leaves a game that the vote keeps waiting (the vote's exit button).
  virtual int end_game_for_local_player(VORSK_Game& game);
};

// The services in use (a default one until another is installed); install(nullptr) puts
// the default back. The installed object stays the caller's.
Mp_Screen_Services& mp_screen_services();
void install_mp_screen_services(Mp_Screen_Services* services);
