// What the Game Screen's tests share: a game folder linked from the built default data, the
// program object on the headless backend at a size, a world of the test's own with the eight
// colour tables, the manual clock, and the Game Screen opened over it. Each test file gives
// the world its players and prototypes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/core/program_info.h"
#include "app/vorsk_game.h"
#include "media/kvo_color_table.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "screens/vorsk_screen_game.h"
#include "testing/app_sandbox.h"
#include "testing/game_folder.h"
#include "ui/panel_system.h"
#include "ui/screen_panel.h"
#include "view/view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"

class Game_Screen_Fixture : public ::testing::Test {
 protected:
  // desktop: the simulated display's size.
  void set_up(int desktop_width, int desktop_height) {
    folder = box.dir.path() / "game";
    if (!testing_support::link_default_game(SKARN_GAME_DIR, folder, {"data", "language.str", "sound"}))
      GTEST_SKIP() << "the default data is built with the game";
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    set_screen_fade_hook([](KVO_Draw_Area*, int, const void*) {});
    platform::display_simulation::set_desktop_mode({desktop_width, desktop_height, 8});
    was_real_clock = !platform::manual_clock_active();
    view_game_state() = View_Game_State{};
    VORSK_Screen_Game::close_prompt_up = 0;
  }
  void TearDown() override {
    close_game();
    set_screen_fade_hook(nullptr);
    platform::display_simulation::set_desktop_mode({1024, 768, 8});
    if (was_real_clock) platform::use_real_clock();
    if (!old_cwd.empty()) std::filesystem::current_path(old_cwd);
  }
  // The program at a size (windowed), on the manual clock: time moves only as the test moves it.
  bool make_game(int width, int height) {
    close_game();
    std::filesystem::remove_all(box.config);
    std::filesystem::create_directories(box.config);
    box.fill(info);
    info.screen_width = info.menu_width = info.game_width = width;
    info.screen_height = info.menu_height = info.game_height = height;
    info.full_screen = 0;
    game = std::make_unique<VORSK_Game>(&info, 1);
    if (game->get_error_code() != 0) return false;
    platform::use_manual_clock(100000);
    return true;
  }
  // A map of size x size and the eight colour tables.
  void add_map_and_colours(KVO_Game_World& w, int size) {
    w.game_object = game.get();
    w.map = std::make_unique<KVO_Map>(&w);
    w.map->new_map(size, size);
    for (int i = 0; i < 8; ++i) {
      FILE* text = std::tmpfile();
      std::fputs("1 2 3 4 5 6 7 0\n", text);
      std::rewind(text);
      w.color_tables.push_back(std::make_unique<KVO_Color_Table>(text, i));
      std::fclose(text);
    }
  }
  VORSK_Screen_Game* open_screen() {
    if (!game->open_game_screen()) return nullptr;
    return dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  }
  // The screen first, then what it shows, then the program.
  virtual void close_game() {
    if (game) {
      ui::destroy_panel("Game Screen");
      game->game_screen = nullptr;
      game->world = nullptr;
    }
    release_world();
    game.reset();
  }
  virtual void release_world() = 0;

  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<VORSK_Game> game;
  std::filesystem::path folder, old_cwd;
  bool was_real_clock = false;
};
