// The game's application object: construction, set-up, the game sound table, the hotkey
// table, profiles' personal settings and destruction. Screen switching lives in
// vorsk_game_screens.cpp.
#include "app/vorsk_game.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/core/chat_log.h"
#include "app/core/command_line.h"
#include "app/core/kvo_game_info.h"
#include "app/core/registry_key.h"
#include "app/core/resource_file.h"
#include "app/core/vorsk_hotkey_table.h"
#include "app/vorsk_game_start.h"
#include "media/kvo_music_player.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_wave_buffer.h"
#include "media/mouseptr.h"
#include "media/vorsk_taunt_player.h"
#include "platform/video.h"
#include "screens/help_dialog.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "world/kvo_game_world.h"

namespace {

const struct {
  const char* name;
  int id;
} GAME_SOUNDS[VORSK_Game::GAME_SOUND_COUNT] = {
    {"button1.wav", 50300},  {"button2.wav", 50301},  {"chatrcvd.wav", 50302}, {"cantdo.wav", 50303},
    {"tribute.wav", 50304},  {"resdone.wav", 50305},  {"pkilled.wav", 50306},  {"pdropped.wav", 50307},
    {"mstart.wav", 50308},   {"mdone.wav", 50309},    {"mkilled.wav", 50310},  {"artheld.wav", 50311},
    {"artlost.wav", 50312},  {"convwarn.wav", 50313}, {"convdone.wav", 50314}, {"atakwarn.wav", 50315},
    {"enemwarn.wav", 50316}, {"flare.wav", 50317},    {"needres.wav", 50318},  {"housing.wav", 50322},
    {"loosebld.wav", 50323}, {"takebld.wav", 50324},  {"archupg.wav", 50325},  {"fortupg.wav", 50326},
    {"flaresnd.wav", 50327}, {"farmdied.wav", 50328}, {"gather.wav", 50329},   {"resdone2.wav", 50330},
    {"button3.wav", 50331},  {"button4.wav", 50332},  {"button5.wav", 50333},  {"button6.wav", 50334},
    {"button7.wav", 50335},  {"button8.wav", 50336},  {"button9.wav", 50337},  {"rollover.wav", 50338},
    {"needhous.wav", 50354}, {"capsheep.wav", 50355}, {"capgaia.wav", 50356},  {"townbell.wav", 50357},
    {"townrcal.wav", 50358}, {"buy.wav", 50360},      {"sell.wav", 50361},     {"gatel.wav", 50362},
    {"gateu.wav", 50363},    {"objctive.wav", 50364}, {"puprelic.wav", 50365}, {"wolfwarn.wav", 50366},
    {"spies.wav", 50367},    {"athiesm.wav", 50368},
};

// The archives in the order they are searched.
const char* const ARCHIVES[] = {"sounds.drs", "graphics.drs", "terrain.drs", "interfac.drs", "gamedata.drs"};

// The two built-in pairs of cursor rule tables (62 entries each); their contents belong to
// the player's cursor choice, which reads them from here.
const int32_t CURSOR_RULES_NORMAL[2][62] = {};
const int32_t CURSOR_RULES_GAME[2][62] = {};

}  // namespace

VORSK_Game* the_vorsk_game() { return dynamic_cast<VORSK_Game*>(the_game); }

VORSK_Game::VORSK_Game(program_info* info, int run_setup) : basegame(info, 0) {
  set_windows_cursor(1);
  set_map_size(1);
  game_settings.map_type = 2;
  set_map_size(1);
  set_number_players(4);
  vorsk_game_notice_receivers();
  reset_game_start_states();
  if (run_setup && error_code == 0) {
    if (!setup() && error_code == 0) error_code = 1;
  }
}

void VORSK_Game::set_map_size(int size) {
  const int edge = game_settings.set_map_size(size);
  if (edge >= 0) set_map_dimensions(edge, edge, 8);
}

void VORSK_Game::set_map_type(int type) {
  game_settings.map_type = type;
  set_map_size(game_settings.map_size);
}

int VORSK_Game::setup() {
  if (error_code) return 0;
  // The screens take the game palette and the game pointer's cursor shapes on focus.
  ez_hooks().application_palette = [this] { return game_palette; };
  ez_hooks().load_cursors = [this](const char* n, int id) {
    return mouse_pointer && mouse_pointer->LoadCursors(n, id, 0) != 0;
  };
  // Help mode's click shows the text of what was clicked in the Help Dialog.
  ez_hooks().popup_help = [](panel* owner, const char* text, int page, int x, int y) {
    open_help_dialog(owner, text, page, x, y);
  };
  // An address launch takes its arguments from the machine's "Ip Launch" value.
  if ((has_command_line_option("HOST_IP_LAUNCH") || has_command_line_option("CLIENT_IP_LAUNCH")) && registry) {
    if (const char* extra = registry->read_string(0, "Ip Launch")) {
      std::string line = std::string(prog_info->command_line) + " " + extra;
      std::snprintf(prog_info->command_line, sizeof prog_info->command_line, "%s", line.c_str());
    }
  }
  // The archives; a missing one only means its resources are not found.
  const char* data_folder = prog_info->folder(program_info::DATA_FOLDER);
  // Should set-up then fail, the first archive that could not be opened is named.
  for (size_t i = 0; i < std::size(ARCHIVES); ++i) {
    const bool opened = open_resource_file(ARCHIVES[i], "qmvh", data_folder ? data_folder : "", i == 0);
    if (setup_problem.empty() && (!opened || resource_entries_outside(ARCHIVES[i]) > 0)) {
      const std::string path = std::string(data_folder ? data_folder : "") + ARCHIVES[i];
      setup_problem = path + (platform::file_exists(path) ? " is damaged" : " is missing");
    }
  }
  // The engine's set-up.
  if (!engine_setup()) return 0;
  // Warnings cleared; the codec check and the player's interface choices read.
  std::memset(warning_counts, 0, sizeof warning_counts);
  std::memset(warning_times, 0, sizeof warning_times);
  // Videos play only when our decoder can open the codecs they are made with.
  video_codec_present = platform::video_decoder_available() ? 1 : 0;
  if (registry) {
    advanced_buttons = registry->read_int(1, "Advanced Buttons") == 1;
    one_click_garrisoning = registry->read_int(1, "One Click Garrisoning") == 1;
  }
  windows_key_names = get_string(99)[0] == '0';
  low_memory_warning = low_memory != 0;
  // "loaddb" compiles the world data and ends quietly. Looked for in either exact case,
  // but never inside a launch word's arguments (a player named "loaddb").
  const std::string line = command_line::search_text(prog_info->command_line, true);
  if (line.find("loaddb") != std::string::npos || line.find("LOADDB") != std::string::npos) {
    // A failed compile ends quietly too, but with a failing exit status, so that a build
    // or a modder's script stops on it.
    if (!convert_text_data()) quiet_exit_status = 1;
    error_code = SETUP_QUIET_EXIT;
    return 0;
  }
  // Every start needs the world's definitions: a world data file that is missing or cannot
  // be read whole is named now, as a missing archive is, not when a game is started. The
  // world itself is still made when a game first needs it.
  std::unique_ptr<KVO_Game_World> probe(create_world());
  const bool world_data_ok = probe && probe->load_data_file(prog_info->world_data_file, nullptr, this);
  probe.reset();
  if (!world_data_ok) {
    const std::string path = prog_info->world_data_file;
    setup_problem = path + (platform::file_exists(path) ? " is damaged" : " is missing");
    error_code = SETUP_ERROR_WORLD_DATA;
    return 0;
  }
  // The start path.
  int result;
  if (has_command_line_option("HOST_IP_LAUNCH")) result = launch_by_address(1);
  else if (has_command_line_option("CLIENT_IP_LAUNCH")) result = launch_by_address(0);
  else if (has_command_line_option("LOBBY")) result = launch_from_lobby();
  else result = go_to_menu(1);
  if (!result) return 0;
  // The screens laid out for the window; the hotkey table built anew.
  set_screen_layout();
  recreate_hotkey_table();
  return 1;
}

void VORSK_Game::set_screen_layout() {
  const auto& rules = prog_info && prog_info->mouse_style == 1 ? CURSOR_RULES_NORMAL : CURSOR_RULES_GAME;
  cursor_rules[0] = rules[0];
  cursor_rules[1] = rules[1];
  cursor_rule_counts[0] = cursor_rule_counts[1] = 62;
}

void VORSK_Game::recreate_hotkey_table() {
  hotkey_table.reset();
  hotkey_table = std::make_unique<VORSK_Hotkey_Table>(std::string(), game_info, [this](int id) {
    char buf[512] = {};
    copy_string(id, buf, sizeof buf);
    return std::string(buf);
  });
}

int VORSK_Game::load_sounds() {
  delete[] sounds;
  sounds = new (std::nothrow) KVO_Wave_Buffer*[GAME_SOUND_COUNT]();
  if (!sounds) return 0;
  sound_count = GAME_SOUND_COUNT;
  for (int i = 0; i < GAME_SOUND_COUNT; ++i)
    sounds[i] = new (std::nothrow) KVO_Wave_Buffer(sound_driver, GAME_SOUNDS[i].name, GAME_SOUNDS[i].id);
  for (int i = 0; i < 3; ++i)
    if (sounds[i]) sounds[i]->load(-1);
  // The interface's sound hooks were installed by the engine's table; they read ours now.
  basegame::get_sound(0);
  return 1;
}

// ---- profiles ---------------------------------------------------------------------------------

namespace {

VORSK_Taunt_Player* taunt_player() {
  return the_chat_log ? dynamic_cast<VORSK_Taunt_Player*>(the_chat_log->get_taunt_player()) : nullptr;
}

}  // namespace

void VORSK_Game::apply_profile_settings() {
  if (!game_info) return;
  KVO_Personal_Settings s;
  if (!game_info->apply_settings(s)) return;
  if (music_player) music_player->set_volume(s.music_volume, 1);
  if (sound_driver) sound_driver->set_volume(std::clamp(s.sound_volume, -10000, 0), 1);
  if (VORSK_Taunt_Player* taunts = taunt_player()) taunts->set_mute(s.taunts_on ? 0 : 1);
  if (prog_info) {
    prog_info->scroll_speed = prog_info->scroll_speed_in_effect = s.scroll_speed;
    prog_info->mouse_style = s.mouse_style;
  }
  set_detail_level(s.detail_level);
  stance_colours = s.stance_colors;
}

void VORSK_Game::store_profile_settings() {
  if (!game_info || game_info->get_current_profile_index() < 0) return;
  KVO_Personal_Settings s;
  game_info->apply_settings(s);
  s.music_volume = music_player ? music_player->volume : -5000;
  s.sound_volume = sound_driver ? sound_driver->get_volume() : 0;
  VORSK_Taunt_Player* taunts = taunt_player();
  s.taunts_on = taunts && taunts->is_muted() ? 0 : 1;
  if (prog_info) {
    s.scroll_speed = std::uint8_t(prog_info->scroll_speed);
    s.mouse_style = std::uint8_t(prog_info->mouse_style);
    if (prog_info->screen_width > 0) s.screen_width = std::uint16_t(prog_info->screen_width);
    if (prog_info->screen_height > 0) s.screen_height = std::uint16_t(prog_info->screen_height);
  }
  s.detail_level = std::uint8_t(get_detail_level());
  s.stance_colors = std::uint8_t(stance_colours);
  game_info->store_settings(s);
}

// ---- destruction --------------------------------------------------------------------------------

VORSK_Game::~VORSK_Game() {
  idle_busy = 0;
  if (registry) {
    registry->write_int(1, "Advanced Buttons", advanced_buttons ? 1 : 2);
    registry->write_int(1, "One Click Garrisoning", one_click_garrisoning ? 1 : 2);
  }
  game_mode = 0;
  destroy_dialogs(1);
  static const char* const SCREENS[] = {
      "Video Screen", "PlayerName Dialog", "Address List Dialog", "Restore Games Dialog",
      "Combat Comparison Run Screen", "Create Dialog", "Credits Screen", "Campaign Editor Screen",
      "Game Setup Screen", "Game Settings Screen", "Select Scenario Screen", "Campaign Selection Screen",
      "Campaign Game Screen", "Load Saved Game Screen", "Load Multiplayer Saved Game Screen",
      "Multiplayer Save Game Screen", "MP Startup Screen", "MP Setup Screen", "Main Error Screen",
      "Connecting Screen", "Join Screen", "Main Menu", "Player Select", "Options", "Save Game Screen",
      "End Screen", "Scenario Editor Menu", "Scenario Editor Open", "Scenario Editor Screen",
      "Single Player Menu", "Combat Comparison Screen", "Sprite Editor Screen", "New Name Dialog",
      "Name Selection Screen", "Status Screen", "Temp Screen", "Multimedia Screen", "Custom Multimedia Screen",
      "History Screen", "Game Mission Dialog"};
  ui::flush_deferred_destroys();
  for (const char* n : SCREENS) the_panel_system.destroy_panel(n);
  for (const char* a : ARCHIVES) close_resource_file(a);
  hotkey_table.reset();
  engine_shutdown();
}

// The game's own application object, its set-up run at once.
basegame* create_application_object(program_info* info) { return new VORSK_Game(info, 1); }
