// The default multiplayer screen services (see the header).
#include "screens/mp_screen_seam.h"

#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_mp_saved_games.h"

namespace {
Mp_Screen_Services default_services;
Mp_Screen_Services* installed = nullptr;
}  // namespace

// Seam: the restored session and the game over are built elsewhere.
int Mp_Screen_Services::host_restored_game(VORSK_Game&, const char*) { return NOT_AVAILABLE; }
int Mp_Screen_Services::send_save_command(VORSK_Game& game, const char* file, int leave) {
  // Leaving after the save asks every player first (the vote dialog).
  if (!game.comm_handler || !file) return NOT_AVAILABLE;
  return game.comm_handler->send_save_command(file, leave ? 1 : 0) ? DONE : FAILED;
}
int Mp_Screen_Services::end_game_for_local_player(VORSK_Game&) { return NOT_AVAILABLE; }

std::string Mp_Screen_Services::make_save_name(VORSK_Game& game, const char* name, bool with_extension) {
  char fallback[512] = {};
  if (!name || !*name) {
    game.copy_string(9953, fallback, sizeof fallback);
    name = fallback;
  }
  return format_save_name(name, with_extension);
}

Mp_Screen_Services& mp_screen_services() { return installed ? *installed : default_services; }
void install_mp_screen_services(Mp_Screen_Services* s) { installed = s; }
