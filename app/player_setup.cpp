// The application object's steps for the player information file and the chat log.
#include <memory>

#include "app/basegame.h"
#include "app/core/chat_log.h"
#include "app/core/kvo_game_info.h"
#include "app/setup_seams.h"
#include "media/vorsk_taunt_player.h"
#include "world/kvo_player.h"

namespace {
constexpr const char* PLAYER_FILE = "player.nfx";
}

int basegame::setup_chat_log() {
  chat_log_services services;
  services.get_string = [this](int id) { return std::string(get_string(id)); };
  services.local_player_number = [this] { return seam::comm_my_player_number(*this); };
  services.slot_is_computer = [this](int slot) {
    KVO_Player* p = get_player_by_index(get_slot_player(slot));
    return p && p->is_computer_player();
  };
  delete the_chat_log;
  the_chat_log = new chat_log(main_window, std::move(services), std::make_unique<VORSK_Taunt_Player>(sound_driver));
  return 1;
}

namespace seam {

// The personal settings of the running program, for profiles of files older than those
// settings. The volumes stay at their no-driver values: the sound drivers open later.
static KVO_Personal_Settings running_personal_settings(basegame& g) {
  KVO_Personal_Settings s;
  if (const program_info* info = g.prog_info) {
    s.scroll_speed = static_cast<std::uint8_t>(info->scroll_speed);
    s.mouse_style = static_cast<std::uint8_t>(info->mouse_style);
    // The size the player sees now, as a profile stores it whenever a setting changes.
    if (info->screen_width > 0 && info->screen_height > 0) {
      s.screen_width = static_cast<std::uint16_t>(info->screen_width);
      s.screen_height = static_cast<std::uint16_t>(info->screen_height);
    }
  }
  s.detail_level = static_cast<std::uint8_t>(g.get_detail_level());
  return s;
}

void create_player_info(basegame& g) {
  delete g.game_info;
  g.game_info = new KVO_Game_Info(PLAYER_FILE, running_personal_settings(g));
  // The screen size the current player chose last time, when this display can show it.
  KVO_Personal_Settings s;
  if (g.game_info->apply_settings(s) && screen_size_offered(g, s.screen_width))
    g.set_screen_size(s.screen_width, s.screen_height);
}

void save_and_delete_player_info(basegame& g) {
  if (!g.game_info) return;
  g.game_info->save(PLAYER_FILE);
  delete g.game_info;
  g.game_info = nullptr;
}

void delete_chat_log(basegame&) {
  delete the_chat_log;
  the_chat_log = nullptr;
}

}  // namespace seam
