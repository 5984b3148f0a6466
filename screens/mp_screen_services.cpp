// The default multiplayer screen services (see the header).
#include "screens/mp_screen_services.h"

#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_mp_saved_games.h"
#include "screens/vorsk_screen_main_menu.h"
#include "ui/panel_system.h"

namespace {
Mp_Screen_Services default_services;
Mp_Screen_Services* installed = nullptr;
}  // namespace

// The Main Menu beneath the load screen hosts the restored game.
int Mp_Screen_Services::host_restored_game(VORSK_Game&, const char* file) {
  auto* menu = dynamic_cast<VORSK_Screen_Main_Menu*>(the_panel_system.find_panel("Main Menu"));
  if (!menu || !file) return NOT_AVAILABLE;
  return menu->host_restored_game(file) ? DONE : FAILED;
}
int Mp_Screen_Services::send_save_command(VORSK_Game& game, const char* file, int leave) {
  // Leaving after the save asks every player first (the vote dialog).
  if (!game.comm_handler || !file) return NOT_AVAILABLE;
  return game.comm_handler->send_save_command(file, leave ? 1 : 0) ? DONE : FAILED;
}
int Mp_Screen_Services::end_game_for_local_player(VORSK_Game& game) {
  handle_game_over(game);
  return DONE;
}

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
