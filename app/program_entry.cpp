// The program entry's steps, from the record to the exit code.
#include "app/program_entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/basegame.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/core/string_resources.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/window.h"

namespace {

// The set-up error texts in English, for when the string table could not give them.
constexpr const char* FALLBACK_CAPTION = "Thalorix Vesk";
const char* fallback_error_text(int code) {
  switch (code) {
    case 7: case 8: case 11: case 13: case 17: return "The game could not set up its display, its pictures or its fonts.";
    case 9: case 16: return "The game could not set up its network and chat services.";
    case 10: case 12: return "The game could not set up its sound. Start it with NOSOUND to play without sound.";
    case 19: return "The display must show at least 256 colours (8 bits per pixel).";
    case 20: return "The multiplayer services are missing or too old.";
    case 23: return "This computer has too little memory for the game: at least 28 MB are needed.";
    case SETUP_ERROR_FOLDER_IN_USE: return "The game is already running from this folder, perhaps for another user.";
    default: return "The game could not start. Check that it is installed completely, then try again.";
  }
}

}  // namespace

int program_main(std::string_view command_line, int show_command, application_factory factory) {
  std::strcpy(build_time_text, "18:51:23");
  platform::begin_timer_resolution(1);
  skarn_srand(platform::time_ms());
  platform::catch_end_requests();

  // The record outlives the application object, which keeps its address.
  static program_info info;
  info = program_info{};
  fill_program_info(info, command_line, show_command);

  int exit_code = 0;
  basegame* game = factory ? factory(&info) : nullptr;
  if (game) {
    int code = game->get_error_code();
    if (code == 0) {
      exit_code = game->run();
      game->get_error_code();
      // The shut-down writes its settings value by value: to the files they go in one go.
      platform::Registry_Batch batch;
      delete game;
    } else if (code == SETUP_QUIET_EXIT) {
      // Quiet, but still through the shut-down: what set-up changed on the machine (screen
      // saver, power settings, display mode) is put back.
      exit_code = game->quiet_exit_status;
      delete game;
    } else {
      char caption[256];
      char text[256];
      game->copy_string(2001, caption, sizeof caption);
      game->get_error_text(1, code, 0, text, sizeof text);
      const std::string problem = game->setup_problem;
      delete game;
      // The string table may be what failed: its texts then come from here.
      std::string message = text[0] ? text : fallback_error_text(code);
      if (!problem.empty()) message += "\n\n" + problem + ".";
      platform::message_box({}, message, caption[0] ? caption : FALLBACK_CAPTION, platform::MB_ICONERROR);
      if (std::FILE* f = platform::open_file(ERROR_FILE, "wt+")) {
        std::fprintf(f, "Error #%d\n", code);
        if (!problem.empty()) std::fprintf(f, "%s\n", problem.c_str());
        std::fclose(f);
      }
      // A start that failed says so to whoever started it.
      exit_code = code;
    }
  }

  free_string_buffer();
  platform::end_timer_resolution(1);
  return exit_code;
}
