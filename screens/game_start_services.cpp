// The game start services: the application object starts, loads and saves (see the header).
#include "screens/game_start_services.h"

#include <cstddef>

#include "app/vorsk_game.h"

namespace {
Game_Start_Services default_services;
Game_Start_Services* installed = nullptr;
}  // namespace

int Game_Start_Services::start_game(VORSK_Game& g) {
  for (int s = 1; s <= 8; ++s) g.slot_states[s] = player_state(s);
  // A mission of the campaign map goes through the video step, where its scene plays.
  return g.start_game(g.get_campaign_kind() != 0 ? 0 : 1) ? STARTED : FAILED;
}
int Game_Start_Services::load_saved_game(VORSK_Game& g, const char* file, int mode) {
  return g.load_saved_game(file, mode) ? STARTED : FAILED;
}
int Game_Start_Services::save_game(VORSK_Game& g, const char* file) { return g.save_game(file, 0) ? STARTED : FAILED; }

int Game_Start_Services::player_state(int player) const {
  return player >= 1 && player <= 9 ? states_[std::size_t(player)] : 0;
}

void Game_Start_Services::set_player_state(int player, int state) {
  if (player >= 1 && player <= 9) states_[std::size_t(player)] = state;
}

Game_Start_Services& game_start_services() { return installed ? *installed : default_services; }
void install_game_start_services(Game_Start_Services* s) { installed = s; }
bool game_start_services_installed() { return installed != nullptr; }
