// The application object: construction, set-up in its fixed order, shut-down, error texts
// and strings by number.
#include "app/basegame.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/app_time.h"
#include "app/core/command_line.h"
#include "app/core/debug_log.h"
#include "app/core/random.h"
#include "app/core/registry_key.h"
#include "app/core/string_resources.h"
#include "app/setup_seams.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/host_info.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

basegame* the_game = nullptr;
int current_detail_level = 3;
int detail_above_1 = 0;
int fill_blit = 1;
int fps_log_wanted = 0;
long resend_values[2] = {0, 0};
int low_memory = 0;
int editor_busy = 0;
char build_time_text[16] = {};

namespace {

// Beside the installation's own settings in the game folder: held by the copy of the game
// that runs from it.
std::string folder_lock_file() {
  const std::string machine = platform::registry_file_path(platform::Hive::local_machine);
  const std::size_t slash = machine.find_last_of('/');
  return (slash == std::string::npos ? std::string() : machine.substr(0, slash + 1)) + "skarnhold.lock";
}

void (*memory_status_source)(std::uint64_t*, std::uint64_t*, std::uint64_t*) = nullptr;

// The main window's procedure: everything goes to the application object.
platform::Lresult static_window_proc(platform::Window w, std::uint32_t m, platform::Wparam wp,
                                     platform::Lparam lp) {
  if (!the_game) return 0;
  return the_game->wnd_proc(w, m, wp, lp);
}

}  // namespace

void set_memory_status_source(void (*source)(std::uint64_t*, std::uint64_t*, std::uint64_t*)) {
  memory_status_source = source;
}

basegame::basegame(program_info* info, int run_setup) {
  prog_info = info;
  // Start values (the member initialisers) and the process-wide pointers.
  std::snprintf(working_folder, sizeof working_folder, "%s", platform::current_directory().c_str());
  copy_field(string_library_name, "language.dll");
  the_registry = nullptr;
  the_debug_log = nullptr;
  the_game = this;
  install_media_host();

  // Registry access, published; the installation values written.
  if (!setup_registry()) {
    error_code = SETUP_ERROR_REGISTRY;
    return;
  }
  the_registry = registry;
  std::string folder = platform::program_folder();
  registry->write_string(0, "Game Path", folder.c_str(), int(folder.size()));
  registry->write_string(0, "Version", prog_info->version, int(std::strlen(prog_info->version)));

  // The debug log, published.
  if (!setup_log()) {
    error_code = SETUP_ERROR_LOG;
    return;
  }
  the_debug_log = log;

  // The engine's own set-up (the game layer runs its own from its constructor).
  if (run_setup) {
    if (!basegame::setup() && error_code == 0) error_code = SETUP_ERROR_STRINGS;
  }
}

basegame::~basegame() { engine_shutdown(); }

int basegame::setup() { return engine_setup(); }

int basegame::engine_setup() {
  // The shared generator seeded from the clock; the log stamps milliseconds.
  skarn_srand(app_time_ms());
  if (log) log->set_ms_timestamps(1);
  // Player settings from the registry. A game is played at the screen size the player
  // chose, the size the menus show, so that the two never disagree.
  read_registry_settings();
  prog_info->game_width = prog_info->screen_width;
  prog_info->game_height = prog_info->screen_height;

  // Command line.
  if (!parse_command_line()) {
    error_code = SETUP_ERROR_COMMAND_LINE;
    return 0;
  }

  // The string library.
  if (!load_string_library(string_library_name, &setup_problem)) {
    error_code = SETUP_ERROR_STRINGS;
    return 0;
  }

  // The head of the world data file; a missing file is no error here.
  int civilizations = 0;
  if (read_world_data_head(&civilizations)) civilization_count_minus_one = civilizations - 1;

  // Memory.
  std::uint64_t total = 0, available = 0, page = 0;
  if (memory_status_source) memory_status_source(&total, &available, &page);
  else seam::memory_status(&total, &available, &page);
  if (total < 0x1c00000ull) {
    error_code = SETUP_ERROR_MEMORY;
    return 0;
  }
  if (total < 0x3e00000ull && available + page < 0x4000000ull) low_memory = 1;

  // Where the screens place their parts for the window size.
  set_screen_layout();

  // One running copy.
  if (prog_info->single_instance_check && !single_instance_check()) {
    error_code = SETUP_QUIET_EXIT;
    return 0;
  }
  // And one copy on this game folder, whoever starts it: another user's copy would write
  // over the profiles this one keeps. (A copy started from a lobby waits for the one it
  // closed.)
  if (prog_info->single_instance_check &&
      platform::acquire_folder_lock(folder_lock_file(), has_command_line_option("LOBBY") ? 5000 : 0) == 0) {
    setup_problem = "the game folder " + platform::current_directory() + " is in use";
    error_code = SETUP_ERROR_FOLDER_IN_USE;
    return 0;
  }

  // The multiplayer library check, unless "NODXCHECK".
  if (!has_command_line_option("NODXCHECK") && !seam::check_directplay_version()) {
    error_code = SETUP_ERROR_DIRECTPLAY;
    return 0;
  }

  // Screen saver and low-power mode off while the game runs.
  screen_saver_was_active = seam::screen_saver_active() ? 1 : 0;
  if (screen_saver_was_active) seam::set_screen_saver_active(false);
  low_power_was_active = seam::low_power_active() ? 1 : 0;
  if (low_power_was_active) seam::set_low_power_active(false);
  system_state_changed = 1;

  // 12 to 24: the window and everything that draws, sounds and talks.
  if (!register_window_class()) {
    error_code = SETUP_ERROR_WINDOW_CLASS;
    return 0;
  }
  if (!create_main_window()) {
    error_code = SETUP_ERROR_MAIN_WINDOW;
    return 0;
  }
  if (!setup_draw_system()) {
    if (error_code == 0) error_code = SETUP_ERROR_DRAW_SYSTEM;
    return 0;
  }
  struct Step {
    int (basegame::*run)();
    int code;
  };
  static constexpr Step STEPS[] = {
      {&basegame::load_palette, SETUP_ERROR_PALETTE},
      {&basegame::setup_shapes, SETUP_ERROR_DRAW_SYSTEM},
      {&basegame::setup_diamond_map_save_area, SETUP_ERROR_DRAW_SYSTEM},
      {&basegame::setup_mouse, SETUP_ERROR_MOUSE},
      {&basegame::setup_sound, SETUP_ERROR_SOUND},
      {&basegame::setup_chat_log, SETUP_ERROR_CHAT_LOG},
      {&basegame::setup_comm, SETUP_ERROR_COMM},
      {&basegame::setup_fonts, SETUP_ERROR_FONTS},
      {&basegame::load_sounds, SETUP_ERROR_GAME_SOUNDS},
      {&basegame::setup_blank_screen, SETUP_ERROR_BLANK_SCREEN},
  };
  for (const Step& step : STEPS) {
    if (!(this->*step.run)()) {
      error_code = step.code;
      return 0;
    }
  }

  // The first mode, the timing buckets and the layout for the window as it is.
  set_game_mode(0);
  setup_timing();
  handle_size(main_window, platform::WM_SIZE, 0, 0);

  // Show the window, the cursor, start the 50 ms timer.
  window_created = 1;
  platform::show_window(main_window, platform::Show::show);
  platform::set_focus(main_window);
  if (!cursor_visible) show_cursor();
  timer_id = int(platform::set_timer(main_window, 1, 50));

  // The player information file; its absence is no error.
  seam::create_player_info(*this);

  // The fps log.
  if (fps_log_wanted) {
    fps_log = platform::open_file("c:\\fps.txt", "w");
    if (!fps_log) fps_log_wanted = 0;
  }

  // The lobby site name.
  std::memset(lobby_site_name, 0, sizeof lobby_site_name);
  const char* site = registry ? registry->read_string(0, "Lobby Site") : nullptr;
  std::string site_text = site ? site : get_string(9542);
  std::snprintf(lobby_site_name, sizeof lobby_site_name, "%s", site_text.c_str());
  return 1;
}

int basegame::single_instance_check() {
  const char* name = prog_info->title;
  int got = platform::acquire_single_instance(name);
  if (got != 0) {
    // Ours, or no lock can be made on this machine at all: run.
    holds_instance_lock = got == 1;
    return 1;
  }
  std::string class_name = prog_info->title;
  std::string title = prog_info->window_title;
  if (platform::find_running_instance(name, class_name, title)) {
    if (has_command_line_option("LOBBY")) {
      // Started from a lobby: this copy replaces the running one.
      platform::close_running_instance(name, class_name, title);
      holds_instance_lock = platform::acquire_single_instance_waiting(name, 5000) == 1;
      return 1;
    }
    // The running copy comes to the front, which tells the player where his game is.
    platform::raise_running_instance(name, class_name, title);
    std::fprintf(stderr, "Another copy of the game is already running; it was brought to the front.\n");
    return 0;
  }
  // A copy whose window cannot be found (still starting, or without a display) is named in
  // a box, or the player would see nothing happen at all.
  const char* text = "Another copy of the game is already running.";
  std::fprintf(stderr, "%s\n", text);
  platform::message_box({}, text, prog_info->window_title, platform::MB_ICONERROR);
  return 0;
}

void basegame::restore_system_state() {
  if (!system_state_changed) return;
  system_state_changed = 0;
  if (screen_saver_was_active) seam::set_screen_saver_active(true);
  if (low_power_was_active) seam::set_low_power_active(true);
}

void basegame::engine_shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  // Settings back to the registry; the fps log closed.
  write_registry_settings();
  if (fps_log) {
    std::fclose(fps_log);
    fps_log = nullptr;
  }
  // Player information file saved; the world deleted.
  seam::save_and_delete_player_info(*this);
  game_mode = 0;
  seam::delete_world(*this);
  // What lives with the window.
  seam::delete_diamond_map_save_area(*this);
  seam::delete_mouse_pointer(*this);
  seam::delete_comm(*this);
  seam::delete_chat_log(*this);
  seam::delete_fonts(*this);
  basegame::close_sound();
  // Screens, draw system (which puts the display mode back), machine state.
  seam::destroy_panel(*this, "Blank Screen");
  seam::delete_draw_system(*this);
  restore_system_state();
  seam::release_game_palette(*this);
  // Registry and the single-instance lock.
  if (registry) {
    registry->close();
    delete registry;
    registry = nullptr;
  }
  the_registry = nullptr;
  platform::release_folder_lock();
  if (holds_instance_lock) {
    platform::release_single_instance();
    holds_instance_lock = 0;
  }
  // The window.
  if (the_game == this) the_game = nullptr;
  if (main_window) {
    platform::Window w = main_window;
    main_window = {};
    window_created = 0;
    platform::destroy_window(w);
  }
  // The program's help window, when one is open.
  char help[256];
  basegame::copy_string(1003, help, sizeof help);
  if (help[0]) {
    platform::Window h = platform::find_window("MS_WINHELP", help);
    if (h) platform::send_message(h, platform::WM_CLOSE, 0, 0);
  }
  // String library, debug log, interface shapes.
  free_string_library();
  if (the_debug_log == log) the_debug_log = nullptr;
  delete log;
  log = nullptr;
  seam::delete_shapes(*this);
}

int basegame::get_error_code() { return error_code; }

int basegame::setup_registry() {
  registry = new registry_key(prog_info->registry_key);
  return 1;
}

int basegame::setup_log() {
  log = new debug_log();
  // The command line may name the log folder and suffix.
  std::string folder = command_line::option_value(prog_info->command_line, "LOGDIR:");
  std::string name = command_line::option_value(prog_info->command_line, "LOGNAME:");
  if (!folder.empty()) copy_field(debug_log_folder, folder);
  if (!name.empty()) copy_field(debug_log_suffix, name);
  log->set_active(log_option);  // 0: the program's own log never opens a file
  return 1;
}

int basegame::register_window_class() {
  // Windows here need no class registration: the class name travels with each window.
  return 1;
}

int basegame::create_main_window() {
  const int sw = platform::screen_width(), sh = platform::screen_height();
  platform::Window_Desc desc;
  desc.class_name = prog_info->title;
  desc.title = prog_info->window_title;
  desc.rect = {0, 0, prog_info->screen_width, prog_info->screen_height};
  desc.double_clicks = true;
  desc.proc = static_window_proc;
  // Full screen, or a screen of exactly the game's size: a popup over the whole screen
  // (the platform scales the game's logical size to it).
  bool popup = prog_info->full_screen ||
               (sw == prog_info->screen_width && sh == prog_info->screen_height);
  desc.style = popup ? platform::Window_Style::popup : platform::Window_Style::framed;
  main_window = platform::create_window(desc);
  if (!main_window) return 0;
  platform::Rect client = platform::get_client_rect(main_window);
  if (client.width() != prog_info->screen_width || client.height() != prog_info->screen_height)
    platform::set_window_rect(main_window, {0, 0, prog_info->screen_width, prog_info->screen_height});
  if (prog_info->full_screen) {
    platform::show_window(main_window, platform::Show::show);
    platform::update_window(main_window);
    platform::set_focus(main_window);
  }
  seam::detach_input_method(*this);
  return 1;
}

void basegame::set_screen_layout() {}

// ---- Error texts and strings ----------------------------------------------------------------

char* basegame::get_error_text(int category, int code, int, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  buffer[0] = 0;
  if (category == 2) {
    copy_string(code, buffer, size);
  } else if (category == 1 && code >= 1 && code <= 23) {
    // Text ids of the set-up error codes (0: no text of its own).
    static constexpr int TEXT_IDS[24] = {0,    2002, 2002, 0,    2002, 2002, 2002, 2003,
                                         2003, 2005, 2004, 2003, 2004, 2003, 2002, 2002,
                                         2005, 2003, 0,    2011, 2013, 0,    0,    2017};
    if (TEXT_IDS[code]) copy_string(TEXT_IDS[code], buffer, size);
    else buffer[size - 1] = 0;
  } else if (category == 1 && code == SETUP_ERROR_WORLD_DATA) {
    copy_string(2002, buffer, size);
  } else {
    buffer[size - 1] = 0;
  }
  return buffer;
}

char* basegame::get_error_message(int category, int code, char* buffer, int size) {
  return get_error_text(category, code, 0, buffer, size);
}

char* basegame::copy_string(int id, char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  if (load_string_resource(string_library_handle, id, buffer, size) == 0) buffer[0] = 0;
  buffer[size - 1] = 0;
  return buffer;
}

char* basegame::get_string(int id) {
  static char shared[512];
  return copy_string(id, shared, sizeof shared);
}

// ---- Small engine bodies --------------------------------------------------------------------

void basegame::set_game_mode(int mode) { game_mode = mode; }
void basegame::set_interface_mode(int mode, int sub_value) {
  interface_mode = mode;
  interface_sub_value = sub_value;
}
KVO_Main_View* basegame::get_main_view() { return nullptr; }
KVO_Diamond_Map_View* basegame::get_diamond_map() { return nullptr; }
void basegame::notify(int, int, int, int, int) {}
void basegame::show_player_message(int, int) {}
char* basegame::get_status_text() {
  static char text[1];
  text[0] = 0;
  return text;
}
int basegame::check_cheat(int, const char*) { return 0; }
int basegame::is_object_drawn(int) { return 0; }
bool basegame::is_video_playing() { return false; }
int basegame::is_map_unrevealed() { return 0; }
int basegame::filter_message(const platform::Message&) { return 1; }
int basegame::unused_hook() { return 1; }
int basegame::mouse_hook(int, int, int, int, int, int) { return 1; }
int basegame::key_hook(int, int, int, int, int) { return 1; }
int basegame::handle_comm_message(int, int) { return 1; }
int basegame::command_hook(bg_wparam, bg_lparam) { return 1; }
int basegame::mci_hook() { return 1; }
int basegame::activated_hook() { return 1; }
int basegame::deactivated_hook() { return 1; }
int basegame::init_menu_hook() { return 1; }
int basegame::exit_menu_loop_hook() { return 1; }
int basegame::size_hook() { return 1; }
int basegame::close_hook() { return 1; }
void basegame::idle_hook_1() {}
void basegame::idle_hook_2() {}

namespace seam {
// The same figures the launcher's memory check reads.
void memory_status(std::uint64_t* total, std::uint64_t* available, std::uint64_t* page_available) {
  const platform::Memory_Status status = platform::memory_status();
  *total = status.total;
  *available = status.available;
  *page_available = status.page_available;
}
}  // namespace seam
