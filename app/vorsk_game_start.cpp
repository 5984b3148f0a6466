// Starting, loading and saving games: what the application object prepares around the
// world's own new game, load and save, in which order, and where a failure leaves the
// player. The setup screens reach these through the game start services installed here.
#include "app/vorsk_game_start.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "app/core/debug_log.h"
#include "app/core/kvo_game_info.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/game_start_rules.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_events.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_recorder.h"
#include "media/kvo_stream_manager.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scenario/kvo_scenario.h"
#include "screens/objective_dialog.h"
#include "screens/send_message_dialog.h"
#include "screens/text_format.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_load_game.h"
#include "ui/message_dialog.h"
#include "ui/panel.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "units/movement/kvo_path_finder.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

namespace {

// Test switch SKARN_TEST_MAP_SEED=N (N >= 0): a game alone is drawn from seed N, its random
// map and its shared generator alike, so that a test of the real program plays a known map.
int test_map_seed() {
  static const int seed = [] {
    const char* e = std::getenv("SKARN_TEST_MAP_SEED");
    char* end = nullptr;
    const long v = e && *e ? std::strtol(e, &end, 10) : -1;
    return end && *end == 0 && v >= 0 && v <= 0x7fffffff ? int(v) : -1;
  }();
  return seed;
}

// The name of the current screen, kept as text: the screen may be gone when it is wanted.
std::string current_screen_name() {
  panel* p = the_panel_system.get_current_panel();
  const char* n = p ? p->get_name() : nullptr;
  return n ? n : "";
}

// The front-end screens a running game no longer needs.
const char* const FRONT_END_SCREENS[] = {
    "One Button Tech Tree Screen", "Single Player Menu", "Combat Comparison Screen", "Game Setup Screen",
    "Select Scenario Screen", "Game Settings Screen", "Load Saved Game Screen", "Load Multiplayer Saved Game Screen",
    "MP Setup Screen", "Join Screen", "MP Startup Screen", "Main Menu", "Player Select", "Campaign Selection Screen"};

// A recorded game's name: the text 9798, the date and the time ("Recorded game -
// 01-Jan-2027 14`05`09.mgx"); the time's separators are ones a file name may hold.
std::string recorded_game_name(const std::string& title) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32] = {}, clock[32] = {};
  std::strftime(date, sizeof date, "%d-%b-%Y", &local);
  std::strftime(clock, sizeof clock, "%H`%M`%S", &local);
  return title + " - " + date + " " + clock + ".mgx";
}

}  // namespace

// ---- the slot states the setup screens start from --------------------------------------------

void reset_game_start_states() {
  // Services a test put in place keep theirs.
  if (game_start_services_installed()) return;
  // Each program run starts from the setup's first states: the player, then computers.
  Game_Start_Services& s = game_start_services();
  s.set_player_state(1, game_start::SLOT_HUMAN);
  for (int p = 2; p <= 8; ++p) s.set_player_state(p, game_start::SLOT_COMPUTER);
  s.set_player_state(9, 0);
}

// ---- the world data --------------------------------------------------------------------------

int VORSK_Game::load_world_data() {
  if (world) return 1;
  world = create_world();
  if (!world) return 0;
  if (!world->load_data_file(prog_info ? prog_info->world_data_file : "", sound_driver, this)) {
    seam::delete_world(*this);
    return 0;
  }
  return 1;
}

// ---- names -------------------------------------------------------------------------------------

void VORSK_Game::clear_used_names() { std::memset(used_names, 0, sizeof used_names); }

int VORSK_Game::pick_random_name(int civ) {
  if (civ < 0 || civ >= 19) return -1;
  char text[10] = {};
  copy_string(4380 + 20 * civ, text, sizeof text);
  const int count = std::min(std::atoi(text), 20);
  if (count <= 0) return -1;
  std::uint8_t* used = used_names[civ];
  int n = 0;
  for (int tries = 0; tries < 40; ++tries) {
    n = std::min(skarn_rand() % count, count - 1);
    if (!used[n]) break;
  }
  if (used[n])
    for (int i = 0; i < 20; ++i)
      if (!used[i]) {
        n = i;
        break;
      }
  used[n] = 1;
  return n;
}

// ---- a new game --------------------------------------------------------------------------------

int VORSK_Game::start_game(int direct) {
  if (stream_manager) stream_manager->close_all();
  set_wait_cursor();
  const std::string previous = current_screen_name();
  the_panel_system.set_current_panel("Blank Screen", 0);
  ui::destroy_panel("Status Screen");
  show_status_text("", 0, 0, is_multiplayer(), direct ? 0 : 1);
  auto fail = [&] {
    set_arrow_cursor();
    if (previous.empty() || !the_panel_system.set_current_panel(previous.c_str(), 0))
      the_panel_system.set_current_panel("Blank Screen", 0);
    ui::destroy_panel("Status Screen");
    return 0;
  };
  if (!world) {
    show_status_screen(1101, 0, 0, is_multiplayer(), 0);
    if (!load_world_data()) return fail();
  }
  show_status_screen(1105, 0, 0, is_multiplayer(), 0);
  if (!setup_new_game()) return fail();
  saved_game_name[0] = 0;
  restart_name[0] = 0;
  if (direct) return start_play() ? 1 : fail();
  // The start video's end starts play.
  const KVO_Scenario* info = world ? world->scenario_info : nullptr;
  const std::string video = info ? info->get_media_name(KVO_Scenario::START_VIDEO) : std::string();
  if (play_video(*this, VIDEO_START, video.c_str())) return 1;
  return game_mode == 4 ? 1 : fail();
}

int VORSK_Game::setup_new_game() {
  if (!world) return 0;
  if (the_comm_recorder) the_comm_recorder->close();
  idle_busy = 0;
  set_loaded_from_save(0);
  out_of_sync_pending = out_of_sync_shown = 0;
  out_of_sync_stop = 0;
  ai_setup_request = 0;
  leave_request = 0;
  SendMessageDialog::forget_enlarged();
  reset_game_events();
  if (world->map) {
    world->map->set_all_visible(0);
    world->map->set_fog(0);
  }
  if (is_single_player()) {
    if (is_campaign_game()) unlock_teams();
    unlock_speed();
    set_cheats_enabled(1);
  }
  std::memset(warning_counts, 0, sizeof warning_counts);
  std::memset(warning_times, 0, sizeof warning_times);
  if (campaign_kind == 2 && campaign_number == 8) {
    set_game_speed(1.5f);
    lock_speed();
  }

  KVO_New_Game_Settings s;
  const bool scenario = is_scenario_game();
  const bool campaign = is_campaign_game();
  if (campaign) s.campaign = 1;
  // The scenario's players give their names (and in a campaign their civilisations); the
  // world reads the file again for the game.
  std::unique_ptr<KVO_Scenario> info;
  if (campaign) {
    // The current scenario of the profile's current campaign.
    info.reset(load_scenario(nullptr, 1));
    if (!info) return 0;
  } else if (scenario) {
    const char* folder = prog_info ? prog_info->folder(program_info::SCENARIO_FOLDER) : "";
    const std::string name = get_scenario_name();
    const bool scx = platform::file_exists((std::string(folder) + name + ".scx").c_str());
    // The world looks in the scenario folder itself: it is given the file's own name.
    s.scenario_name = name + (scx ? ".scx" : ".scn");
    info.reset(load_scenario(s.scenario_name.c_str(), 0));
    if (!info) return 0;
  }
  s.map_width = std::int16_t(get_map_width());
  s.map_height = std::int16_t(get_map_height());
  // A custom map's script, read from the random map folder by its name.
  s.map_script = get_map_script_name();

  // Slots and the positions (colours) they take.
  for (int i = 0; i < SLOTS; ++i) set_slot_player(i, 0);
  std::array<int, 9> states{}, colours{};
  for (int slot = 1; slot <= 8; ++slot) {
    states[size_t(slot)] = slot_states[slot];
    colours[size_t(slot)] = game_settings.get_slot_color(slot - 1);
  }
  const int looked_at = scenario ? std::clamp(get_number_players(), 1, 8) : 8;
  const game_start::Slot_Table table = game_start::assign_slots(states, colours, looked_at);
  for (int slot = 1; slot <= 8; ++slot) set_slot_player(slot, table.slot_player[size_t(slot)]);

  // Every machine of a session draws the same names and civilisations.
  const bool session = is_multiplayer() && comm_handler && comm_handler->multiplayer;
  const int test_seed = session ? -1 : test_map_seed();
  skarn_srand(session ? std::uint32_t(comm_handler->get_random_seed())
                      : test_seed >= 0 ? std::uint32_t(test_seed) : platform::time_ms());
  clear_used_names();

  // The players by position: type, civilisation, colour and name.
  const int civ_count = std::max(1, civilization_count_minus_one);
  std::array<int, 9> civ_of{};   // by position; 0 none yet
  for (int p = 1; p <= 8; ++p) {
    const int slot = table.position_slot[size_t(p)];
    if (!slot) continue;
    civ_of[size_t(p)] = campaign ? info->get_player_civilization(game_settings.get_slot_player_index(slot - 1))
                                 : game_settings.get_slot_civilization(slot - 1);
  }
  int local = 0;
  for (int p = 1; p <= 8; ++p) {
    const int slot = table.position_slot[size_t(p)];
    if (!slot) continue;
    const int k = table.position_player[size_t(p)];
    const bool computer = states[size_t(slot)] == game_start::SLOT_COMPUTER;
    // In a session the local player is the one of this machine's slot.
    if (session ? slot == comm_handler->get_my_player_number() : !computer && !local) local = k;
    int civ = civ_of[size_t(p)];
    if (civ == game_start::RANDOM_CIVILIZATION || civ < 1 || civ > civ_count) {
      // Drawn among those no team-mate holds (without a team, among those nobody holds).
      const int team = get_team(slot - 1);
      std::vector<int> held;
      for (int q = 1; q <= 8; ++q) {
        const int other = table.position_slot[size_t(q)];
        if (q == p || !other) continue;
        const int c = civ_of[size_t(q)];
        if (c < 1 || c > civ_count) continue;
        if (team <= 1 || get_team(other - 1) == team) held.push_back(c);
      }
      civ = game_start::draw_civilization(held, civ_count, [] { return skarn_rand(); });
      civ_of[size_t(p)] = civ;
    }
    // A scenario's player plays the scenario slot its setup slot names.
    const int scenario_slot = game_settings.get_slot_player_index(slot - 1);
    if (info && scenario_slot >= 0 && scenario_slot < KVO_Scenario::SLOTS - 1) s.scenario_slot[size_t(k)] = scenario_slot + 1;
    std::string name;
    if (!computer && session) {
      name = comm_handler->name[size_t(slot)];
    } else if (!computer) {
      // The player plays a campaign under the profile's own name.
      if (KVO_Player_Profile* profile = get_current_profile(); profile && (!scenario || campaign)) name = profile->name;
    }
    if (name.empty() && info) name = info->get_player_name(scenario_slot);
    if (name.empty() && computer) {
      name = slot_names[slot - 1];
      const int choice = game_settings.get_slot_name_choice(slot - 1);
      if (name.empty() && choice > 0) name = get_string(4381 + 20 * civ + choice - 1);
      if (name.empty()) {
        const int n = pick_random_name(civ);
        if (n >= 0) name = get_string(4381 + 20 * civ + n);
      }
    }
    if (name.empty()) {
      KVO_Player_Profile* profile = get_current_profile();
      name = profile && !profile->name.empty() ? profile->name : std::string(get_string(10349));
    }
    if (name.size() > 64) name.resize(64);
    s.presence[size_t(k)] = 0;
    s.computer[size_t(k)] = computer ? 1 : 0;
    s.civilization[size_t(k)] = std::uint8_t(civ);
    s.color[size_t(k)] = std::int16_t(p - 1);
    s.names[size_t(k)] = name;
  }
  info.reset();
  if (table.players == 0) return 0;
  for (int k = table.players + 1; k <= 8; ++k) s.presence[size_t(k)] = -1;
  s.player_count = std::int16_t(table.players);
  s.fixed_seed = random_map_seed >= 0 ? random_map_seed : test_seed;

  for (int i = 0; i < SLOTS; ++i) clear_player_countdown(i);
  int made = world->new_game(s, std::int16_t(local ? local : 1));
  if (made && world->players.size() < 2) {
    world->reset();
    made = 0;
  }
  if (!made) return 0;

  world->update_alliances();
  const int in_play = map_settings_in_play();
  if (world->map) world->map->set_fog(std::uint8_t(in_play & 1));
  if (in_play & 2) set_map_visible(1);
  set_path_budget();
  for (int slot = 1; slot <= 8; ++slot) saved_slot_states[slot - 1] = slot_states[slot];
  return record_game_start();
}

void VORSK_Game::set_path_budget() {
  path_search_effort = game_start::path_budget(is_multiplayer() ? get_game_setting_139() : get_game_byte());
}

// Visibility 1 and 2 show the whole map explored, 2 and 3 switch the fog off.
int VORSK_Game::map_settings_in_play() {
  const int visibility = game_settings.get_reveal_map();
  const int visible = visibility == 1 || visibility == 2 ? 1 : 0;
  const int fog = get_fog_of_war() && visibility != 2 && visibility != 3 ? 1 : 0;
  return visible << 1 | fog;
}

int VORSK_Game::record_game_start() {
  if (!get_record_game() || !world) return 1;
  // Saved as a recorded game, the start is loaded back by the world and recording goes on
  // from it, so a replay starts from the very state the game does.
  const std::string name = recorded_game_name(get_string(9798));
  if (!world->save_game(name.c_str(), 1, 0)) {
    platform::remove_file(world->saved_game_path(name.c_str(), 1, 0));
    return 0;
  }
  if (auto* ok = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"))) {
    pending_message[0] = 0;
    ok->get_text(pending_message, sizeof pending_message);
    if (const std::size_t n = std::strlen(pending_message); n && pending_message[n - 1] == '\n') pending_message[n - 1] = 0;
    ui::destroy_panel("OKDialog");
  }
  return 1;
}

int VORSK_Game::start_play() {
  set_wait_cursor();
  set_interface_mode(0, 0);
  std::memset(warning_counts, 0, sizeof warning_counts);
  std::memset(warning_times, 0, sizeof warning_times);
  const std::string previous = current_screen_name();
  // In a session the others may not have started yet: the wait screen stands until the
  // connection reaches its game level, and the idle then opens the Game Screen.
  const bool wait = is_multiplayer() && comm_handler && comm_handler->multiplayer && comm_handler->pump_pregame() == 0;
  if (wait ? !open_wait_screen() : !open_game_screen()) {
    if (world) world->reset();
    set_arrow_cursor();
    if (!previous.empty()) the_panel_system.set_current_panel(previous.c_str(), 0);
    return 0;
  }
  for (const char* n : FRONT_END_SCREENS) ui::destroy_panel(n);
  if (wait) {
    set_game_mode(3);
    campaign_step = 4;
    show_pending_message();
    set_arrow_cursor();
    return 1;
  }
  // Entering the screen: the players' colours, the in-game window size, the music.
  set_game_window_size();
  ui::destroy_panel("Status Screen");
  // The screens the game was started from are gone; nothing leads back to them.
  if (game_screen) game_screen->previous_panel = nullptr;
  set_game_mode(4);
  open_start_objectives(game_screen);
  campaign_step = 4;
  show_pending_message();
  set_arrow_cursor();
  return 1;
}

void VORSK_Game::show_pending_message() {
  if (!pending_message[0]) return;
  if (auto* screen = dynamic_cast<panel_ez*>(game_screen)) screen->popup_ok_dialog(pending_message, "OKDialog", 450, 180, 1);
  pending_message[0] = 0;
}

int VORSK_Game::start_scenario(const char* name, int direct) {
  set_wait_cursor();
  set_fog_of_war(1);
  set_loaded_from_save(0);
  set_scenario_name(name ? name : "");
  game_settings.set_victory(0, 0);
  game_settings.set_reveal_map(0);
  set_cheats_enabled(1);
  game_settings.set_starting_resources(0);
  game_settings.set_starting_tech_level(0);
  game_settings.set_game_type(3);
  game_settings.set_population_cap(75);
  // A test run from the editor keeps the editor's difficulty.
  if (!editor_return_name[0]) {
    KVO_Player_Profile* profile = get_current_profile();
    set_difficulty(profile ? profile->sp.difficulty : 3);
  }
  if (the_comm_recorder) the_comm_recorder->close();
  // The scenario's players: each active slot in order, the first human's in front, so the
  // player plays the first setup slot and the computers the others.
  const std::string stem = name ? name : "";
  std::unique_ptr<KVO_Scenario> info(load_scenario((stem + ".scx").c_str(), 0));
  if (!info) info.reset(load_scenario((stem + ".scn").c_str(), 0));
  auto fail = [&] {
    set_arrow_cursor();
    return 0;
  };
  if (!info) return fail();
  std::vector<int> order;
  for (int j = 0; j < KVO_Scenario::SLOTS && int(order.size()) < 8; ++j)
    if (info->get_player_active(j)) order.push_back(j);
  if (order.empty()) return fail();
  for (size_t i = 0; i < order.size(); ++i)
    if (info->get_player_is_human(order[i])) {
      std::swap(order[0], order[i]);
      break;
    }
  for (int k = 0; k < 8; ++k) {
    const int j = k < int(order.size()) ? order[size_t(k)] : k;
    game_settings.set_slot_player_index(k, j);
    game_settings.set_slot_civilization(k, info->get_player_civilization(j));
    game_settings.set_slot_color(k, j + 1);
    game_settings.set_slot_name_choice(k, 0);
    set_team(k, 1);
    slot_names[k][0] = 0;
  }
  set_number_players(int(order.size()));
  for (int s = 1; s <= 8; ++s)
    slot_states[s] = s > int(order.size()) ? 0 : s == 1 ? game_start::SLOT_HUMAN : game_start::SLOT_COMPUTER;
  return start_game(direct);
}

// ---- saved games -------------------------------------------------------------------------------

int VORSK_Game::load_saved_game(const char* file, int kind) {
  idle_busy = 0;
  out_of_sync_pending = out_of_sync_shown = out_of_sync_stop = 0;
  ai_setup_request = leave_request = 0;
  reset_game_events();
  auto fail = [&] {
    set_arrow_cursor();
    ui::destroy_panel("Status Screen");
    if (the_panel_system.find_panel("Load Saved Game Screen")) {
      the_panel_system.set_current_panel("Load Saved Game Screen", 0);
    } else if (!go_to_menu(1)) {
      close_window();
    }
    return 0;
  };
  if (game_mode >= 4 && game_mode <= 6) {
    end_comm_session();
    if (world) world->reset();
    destroy_dialogs(1);
  }
  set_wait_cursor();
  the_panel_system.set_current_panel("Blank Screen", 0);
  ui::destroy_panel("Status Screen");
  show_status_screen(1101, 0, 0, 0, 0);
  // The name is a file of the saved-game folder; it may lead nowhere else.
  if (!file || !stored_games::is_plain_name(file)) return fail();
  if (!load_world_data()) return fail();
  show_status_screen(1106, 0, 0, 0, 0);
  set_loaded_from_save(1);
  for (int i = 0; i < SLOTS; ++i) clear_player_countdown(i);
  // A recording still open is closed whole first: it may be the very file loaded.
  if (the_comm_recorder) the_comm_recorder->close();
  if (kind == 0) {
    set_single_player(1);
    set_multiplayer(0);
  }
  // Kind 3 replays a recording of the saved-game folder, 4 one of the multiplayer folder.
  if (!world->load_game(file, kind == 0 ? 6 : kind == 4 ? 8 : 3)) {
    world->reset();
    return fail();
  }
  // Which slots are computer players follows from the loaded players.
  for (int slot = 1; slot <= 8; ++slot) {
    const int k = get_slot_player(slot);
    KVO_Player* p = k > 0 ? world->get_player(k) : nullptr;
    slot_states[slot] = !p ? 0 : p->is_computer_player() ? game_start::SLOT_COMPUTER : game_start::SLOT_HUMAN;
  }
  set_cheats_enabled(1);
  set_path_budget();
  std::memset(warning_counts, 0, sizeof warning_counts);
  std::memset(warning_times, 0, sizeof warning_times);
  const std::string stem = game_start::without_extension(file);
  std::snprintf(saved_game_name, sizeof saved_game_name, "%s", stem.c_str());
  std::snprintf(restart_name, sizeof restart_name, "%s", stem.c_str());
  if (kind == 0 && !record_game_start()) return fail();
  destroy_dialogs(0);
  if (!start_play()) return fail();
  return 1;
}

int VORSK_Game::start_saved_game(const char* file) {
  KVO_Comm_Handler* h = comm_handler;
  if (!h || !file || !stored_games::is_plain_name(file)) return 0;
  if (stream_manager) stream_manager->close_all();
  idle_busy = 0;
  out_of_sync_pending = out_of_sync_shown = out_of_sync_stop = 0;
  ai_setup_request = leave_request = 0;
  reset_game_events();
  set_wait_cursor();
  const std::string previous = current_screen_name();
  auto fail = [&] {
    if (world) world->reset();
    set_arrow_cursor();
    if (previous.empty() || !the_panel_system.set_current_panel(previous.c_str(), 0))
      the_panel_system.set_current_panel("Blank Screen", 0);
    ui::destroy_panel("Status Screen");
    return 0;
  };
  show_status_screen(1101, 0, 0, 1, 0);
  if (!load_world_data()) return fail();
  show_status_screen(1106, 0, 0, 1, 0);
  for (int i = 0; i < SLOTS; ++i) clear_player_countdown(i);
  if (the_comm_recorder) the_comm_recorder->close();
  if (!world->load_game(file, 5)) return fail();
  // Session player b plays the world player of his saved slot.
  const MP_Save_Header& header = h->session_header;
  for (int i = 0; i < SLOTS; ++i) set_slot_player(i, 0);
  for (int b = 1; b <= 8; ++b) {
    const int c = h->map_restore_player(b);
    if (c >= 10 || !header.players[std::size_t(c)].used) continue;
    const int k = header.players[std::size_t(c)].game_player;
    if (k > 0 && std::size_t(k) < world->players.size()) set_slot_player(b, k);
  }
  const int mine = get_slot_player(h->get_my_player_number());
  if (mine <= 0) return fail();
  world->local_player = std::int16_t(mine);
  for (int slot = 1; slot <= 8; ++slot) {
    const int k = get_slot_player(slot);
    KVO_Player* p = k > 0 ? world->get_player(k) : nullptr;
    slot_states[slot] = !p ? 0 : p->is_computer_player() ? game_start::SLOT_COMPUTER : game_start::SLOT_HUMAN;
  }
  // A saved human who did not come back is played by the computer from here on, on every
  // machine alike (the save says who he was, the session who came); the host's idle then
  // gives him his AI.
  for (int slot = 1; slot <= 8; ++slot) {
    const int c = h->map_restore_player(slot);
    if (c >= 10 || !header.players[std::size_t(c)].used || header.players[std::size_t(c)].kind != 1 ||
        h->is_player_present(slot))
      continue;
    KVO_Player* p = world->get_player(get_slot_player(slot));
    if (!p || p->is_computer_player() || p->game_status != STATUS_PLAYING) continue;
    p->computer_player = 1;
    p->player_type = PLAYER_COMPUTER;
    h->set_player_state(slot, game_start::SLOT_COMPUTER);
    slot_states[slot] = game_start::SLOT_COMPUTER;
    ai_setup_request = 1;
  }
  set_loaded_from_save(1);
  set_path_budget();
  std::memset(warning_counts, 0, sizeof warning_counts);
  std::memset(warning_times, 0, sizeof warning_times);
  const std::string stem = game_start::without_extension(file);
  std::snprintf(saved_game_name, sizeof saved_game_name, "%s", stem.c_str());
  restart_name[0] = 0;
  destroy_dialogs(0);
  if (!start_play()) return fail();
  return 1;
}

int VORSK_Game::save_game(const char* file, int flag) {
  if (game_mode < 4 || game_mode > 7 || !world) return 0;
  // The name becomes a file of the saved-game folder: nothing else may be written.
  if (!file || !stored_games::is_plain_name(file)) return 0;
  set_wait_cursor();
  show_status_screen(1107, 0, 0, 0, 0);
  const int saved = world->save_game(file, 0, flag);
  set_arrow_cursor();
  if (!saved) {
    the_panel_system.restore_previous_panel(1);
    return 0;
  }
  std::string stem = game_start::without_extension(file);
  if (stem.size() > 259) stem.resize(259);
  std::snprintf(saved_game_name, sizeof saved_game_name, "%s", stem.c_str());
  if (is_single_player()) set_pause(0, 0);
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel("Save Game Screen");
  ui::destroy_panel("Status Screen");
  // The player sees that the game was kept, and under which name.
  if (auto* screen = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen")))
    screen->show_hint(format_text(get_string(9420), saved_game_name).c_str(), 243);
  return 1;
}

int VORSK_Game::save_scenario(const char* file) {
  if (game_mode < 4 || game_mode > 7 || !world) return 0;
  if (!file || !stored_games::is_plain_name(file)) return 0;
  show_status_screen(1104, 0, 0, 0, 0);
  const int saved = world->save_scenario(file);
  if (!saved) {
    the_panel_system.restore_previous_panel(1);
    return 0;
  }
  std::snprintf(saved_game_name, sizeof saved_game_name, "%s", game_start::without_extension(file).c_str());
  if (is_single_player()) set_pause(0, 0);
  the_panel_system.set_current_panel("Game Screen", 0);
  ui::destroy_panel("Save Game Screen");
  ui::destroy_panel("Status Screen");
  return 1;
}

// ---- the start services the screens call (see the header) ----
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
