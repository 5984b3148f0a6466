// The default multiplayer screen services (see the header).
#include "screens/mp_screen_seam.h"

#include <cstdio>
#include <ctime>

#include "app/vorsk_game.h"
#include "comm/kvo_comm_handler.h"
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
int Mp_Screen_Services::end_game_for_local_player(VORSK_Game&) { return NOT_AVAILABLE; }

std::string Mp_Screen_Services::make_save_name(VORSK_Game& game, const char* name, bool with_extension) {
  char fallback[512] = {};
  if (!name || !*name) {
    game.copy_string(9953, fallback, sizeof fallback);
    name = fallback;
  }
  // Day, month name and year, and the time with '`' between its fields: nothing a path or
  // a drive could take, since the name becomes a file name.
  static const char* const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  char when[64] = {};
  if (t)
    std::snprintf(when, sizeof when, "%02d-%s-%04d %02d`%02d`%02d", t->tm_mday, MONTHS[t->tm_mon % 12],
                  t->tm_year + 1900, t->tm_hour, t->tm_min, t->tm_sec);
  char out[700] = {};
  std::snprintf(out, sizeof out, "%s - %s %s%s", name, "", when, with_extension ? ".msx" : "");
  return out;
}

Mp_Screen_Services& mp_screen_services() { return installed ? *installed : default_services; }
void install_mp_screen_services(Mp_Screen_Services* s) { installed = s; }
