// The default game start services (see the header).
#include "screens/game_start_seam.h"

#include <cstddef>

namespace {
Game_Start_Services default_services;
Game_Start_Services* installed = nullptr;
}  // namespace

// Seam: the game start is built elsewhere; until it is installed no game starts.
int Game_Start_Services::start_game(VORSK_Game&) { return NOT_AVAILABLE; }
int Game_Start_Services::load_saved_game(VORSK_Game&, const char*, int) { return NOT_AVAILABLE; }
int Game_Start_Services::save_game(VORSK_Game&, const char*) { return NOT_AVAILABLE; }

int Game_Start_Services::player_state(int player) const {
  return player >= 1 && player <= 9 ? states_[std::size_t(player)] : 0;
}

void Game_Start_Services::set_player_state(int player, int state) {
  if (player >= 1 && player <= 9) states_[std::size_t(player)] = state;
}

Game_Start_Services& game_start_services() { return installed ? *installed : default_services; }
void install_game_start_services(Game_Start_Services* s) { installed = s; }
bool game_start_services_installed() { return installed != nullptr; }
