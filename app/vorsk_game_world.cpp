// The application object's world: making the game's world and "loaddb", which compiles the
// text world data into the world data file and reports every problem it met.
#include <cstdio>
#include <new>

#include "app/core/program_info.h"
#include "app/setup_seams.h"
#include "app/vorsk_game.h"
#include "ui/panel_system.h"
#include "world/vorsk_world.h"
#include "world/world_text_report.h"

KVO_Game_World* VORSK_Game::create_world() {
  install_player_services(*this);
  return new (std::nothrow) VORSK_World();
}

int VORSK_Game::convert_text_data() {
  set_wait_cursor();
  const bool status_shown = show_status_screen(1101, 0, 0, 0, 0) != 0;
  seam::delete_world(*this);
  World_Text_Report report;
  int result = 0;
  if (KVO_Game_World* w = create_world()) {
    w->text_report = &report;
    result = w->convert_text_data(prog_info->world_data_file, prog_info->text_world_list);
    delete w;
  } else {
    report.error(prog_info->text_world_list, 0, "no memory for a world to compile it");
  }
  if (status_shown) the_panel_system.restore_previous_panel(1);
  set_arrow_cursor();
  if (!result && report.ok()) report.error(prog_info->world_data_file, 0, "was not written");
  for (const auto& e : report.errors) std::fprintf(stderr, "loaddb: %s\n", e.c_str());
  world_compile_errors = std::move(report.errors);
  return result;
}
