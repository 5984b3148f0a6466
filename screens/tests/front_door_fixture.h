// The program on the headless backend with the build's default data, in a game folder of
// its own: the fixture of the front-end screens' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/core/program_info.h"
#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/clock.h"
#include "platform/desktop_open.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "app/vorsk_game_start.h"
#include "screens/tpnl_btn.h"
#include "screens/vorsk_screen_main_menu.h"
#include "testing/app_sandbox.h"
#include "testing/game_folder.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "ui/screen_panel.h"

// A game folder of its own (the player file lands there), over the build's default data.
class Front_Door : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = box.dir.path() / "game";
    if (!testing_support::link_default_game(SKARN_GAME_DIR, folder,
                                            {"data", "language.str", "sound", "campaign", "savegame", "scenario"}))
      GTEST_SKIP() << "the default data is built with the game";
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    set_screen_fade_hook([](KVO_Draw_Area*, int, const void*) {});
    platform::clear_script();
    // A test that aimed its script at an earlier game's window leaves the handle behind;
    // events sent to it would reach no window of this test's game.
    platform::script_target(platform::Window{});
  }
  void TearDown() override {
    game.reset();
    set_screen_fade_hook(nullptr);
    platform::set_web_opener_for_tests(nullptr);
    if (!old_cwd.empty()) std::filesystem::current_path(old_cwd);
  }
  bool start(int width = 800, int height = 600) {
    box.fill(info);
    info.screen_width = info.menu_width = width;
    info.screen_height = info.menu_height = height;
    info.full_screen = 0;
    game = std::make_unique<VORSK_Game>(&info, 1);
    return game->get_error_code() == 0;
  }
  VORSK_Screen_Main_Menu* menu() {
    return dynamic_cast<VORSK_Screen_Main_Menu*>(the_panel_system.find_panel("Main Menu"));
  }
  // The centre of a main button, in window pixels.
  void click_main(int value) {
    panel* b = menu()->main_buttons[size_t(value)];
    platform::script_click(1, b->get_x() + b->get_width() / 2, b->get_y() + b->get_height() / 2);
  }
  // A game alone on a small random land map, the player against computer players, on the
  // manual clock; true when the Game Screen shows it.
  // A game_width above 0 plays the game in a window of that size (else 1024 x 768).
  bool start_land_game(int players, int seed, int game_width = 0, int game_height = 0) {
    if (!start()) return false;
    if (game_width > 0) game->set_game_size(game_width, game_height);
    if (!platform::manual_clock_active()) platform::use_manual_clock(100000);
    game->set_single_player(1);
    game->set_multiplayer(0);
    game->set_game_type(0);
    game->set_map_type(14);
    game->set_map_dimensions(64, 64, 8);
    game->set_number_players(players);
    game->random_map_seed = seed;
    Game_Start_Services& s = game_start_services();
    for (int p = 1; p <= 8; ++p)
      s.set_player_state(p, p == 1 ? game_start::SLOT_HUMAN : p <= players ? game_start::SLOT_COMPUTER : 0);
    for (int i = 0; i < players; ++i) game->settings().set_slot_color(i, i + 1);
    if (s.start_game(*game) != Game_Start_Services::STARTED) return false;
    ui::flush_deferred_destroys();
    return the_panel_system.find_panel("Game Screen") != nullptr;
  }
  uint64_t screen_hash(int* w, int* h) {
    platform::update_window(game->main_window);
    KVO_Draw_Area* area = game->main_render_area();
    *w = area->width;
    *h = area->height;
    uint64_t hash = 1469598103934665603ull;
    if (area->lock("test")) {
      for (int y = 0; y < area->height; ++y)
        for (int x = 0; x < area->width; ++x) hash = (hash ^ area->rows[y][x]) * 1099511628211ull;
      area->unlock("test");
    }
    return hash;
  }

  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<VORSK_Game> game;
  std::filesystem::path folder, old_cwd;
};

