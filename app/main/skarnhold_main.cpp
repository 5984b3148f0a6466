// The game program: its command line is the words after the program name, joined by blanks.
#include <cstdlib>
#include <string>

#include "app/basegame.h"
#include "app/core/program_info.h"
#include "app/program_entry.h"
#include "app/vorsk_game.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"

namespace {

// For automated runs only: SKARN_CLOSE_AFTER_MS=n closes the main window n milliseconds
// after the program starts, as a player closing it would.
void arm_close_timer() {
  const char* env = std::getenv("SKARN_CLOSE_AFTER_MS");
  if (!env || !*env) return;
  static platform::Millis delay = platform::Millis(std::strtoul(env, nullptr, 10));
  static platform::Millis start = platform::time_ms();
  static bool sent = false;
  platform::add_pump_hook([] {
    if (sent || !the_game || !the_game->main_window || !the_game->window_created) return;
    if (platform::time_since(start) < delay) return;
    sent = true;
    platform::post_message(the_game->main_window, platform::WM_CLOSE, 0, 0);
  });
}

// For automated runs only: SKARN_TEST_INSTANCE=tag gives this copy a single-instance name
// (and window title) of its own, so that test runs beside each other do not meet.
basegame* make_game(program_info* info) {
  const char* tag = std::getenv("SKARN_TEST_INSTANCE");
  if (tag && *tag) {
    copy_field(info->title, std::string(info->title) + " " + tag);
    copy_field(info->window_title, info->title);
  }
  return create_application_object(info);
}

// The game reads and writes its folder through the current directory. Started from a folder
// that holds no game data, it uses the folder the program is installed in, so that no
// settings or profiles land in the folder the player happened to be in.
void enter_game_folder() {
  if (platform::file_exists("language.str") || platform::is_directory("data")) return;
  const std::string own = platform::program_folder();
  if (!own.empty()) platform::set_current_directory(own);
}

}  // namespace

int main(int argc, char** argv) {
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  enter_game_folder();
  arm_close_timer();
  // Headless, no sound card pulls from the mixer: it plays with the clock instead, so that
  // whatever waits for a sound to end (a start alone waits for its theme) goes on.
  platform::null_audio_follow_clock(true);
  return program_main(command_line, 1, make_game);
}
