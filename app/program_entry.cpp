// The program entry's steps, from the record to the exit code.
#include "app/program_entry.h"

#include <cstdio>
#include <cstring>

#include "app/basegame.h"
#include "app/core/program_info.h"
#include "app/core/random.h"
#include "app/core/string_resources.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"

int program_main(std::string_view command_line, int show_command, application_factory factory) {
  std::strcpy(build_time_text, "18:51:23");
  platform::begin_timer_resolution(1);
  skarn_srand(platform::time_ms());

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
      delete game;
      platform::message_box({}, text, caption, platform::MB_ICONERROR);
      if (std::FILE* f = platform::open_file(ERROR_FILE, "wt+")) {
        std::fprintf(f, "Error #%d\n", code);
        std::fclose(f);
      }
    }
  }

  free_string_buffer();
  platform::end_timer_resolution(1);
  return exit_code;
}
