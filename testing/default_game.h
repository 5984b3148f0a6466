// The default world as a game finds it (the built game folder's data, strings and random
// map scripts) with a game object of its own and no window: for tests of new games, saved
// games and whole headless games.
#pragma once

#include <memory>
#include <string>

#include "app/core/program_info.h"
#include "app/core/resource_file.h"
#include "app/core/string_resources.h"
#include "app/vorsk_game.h"
#include "platform/clock.h"
#include "world/vorsk_world.h"

namespace testing_support {

class Default_Game {
 public:
  // game_dir: the built game folder; save_dir: where saved games go (the saved-game folder).
  Default_Game(const std::string& game_dir, const std::string& save_dir) {
    for (const char* archive : {"interfac.drs", "gamedata.drs"})
      open_resource_file(archive, "qmvh", game_dir + "/data/", false);
    load_string_library((game_dir + "/language").c_str());
    set_game_folders(info, game_dir, save_dir);
    game = std::make_unique<VORSK_Game>(&info, 0);
    loaded = load_default_world(*game, world, game_dir);
    if (!platform::manual_clock_active()) platform::use_manual_clock(0);
  }
  ~Default_Game() {
    world.reset();
    game->world = nullptr;
    world.set_game_object(nullptr);
  }
  Default_Game(const Default_Game&) = delete;
  Default_Game& operator=(const Default_Game&) = delete;

  // Settings of an n-player random-map game on a size x size map: civilisations 1, 2, 1, ...
  KVO_New_Game_Settings settings(int n, int size = 64, int seed = 7) { return game_settings(*game, n, size, seed); }

  // The folders a game reads random maps from and saves to.
  static void set_game_folders(program_info& info, const std::string& game_dir, const std::string& save_dir) {
    std::snprintf(info.folders[program_info::RANDOM_FOLDER], sizeof info.folders[0], "%s/random/", game_dir.c_str());
    std::snprintf(info.folders[program_info::SAVEGAME_FOLDER], sizeof info.folders[0], "%s/", save_dir.c_str());
    std::snprintf(info.folders[program_info::SAVEGAME_MULTI_FOLDER], sizeof info.folders[0], "%s/", save_dir.c_str());
  }
  // The built world data read into the world, which the game then plays on (a game with a
  // window too: the Game Screen's tests open it over a real game).
  static bool load_default_world(VORSK_Game& game, VORSK_World& world, const std::string& game_dir) {
    game.game_settings.set_map_type(14);
    game.set_game_speed(1.0f);
    const bool ok = world.load_data_file((game_dir + "/data/kelvor.dat").c_str(), nullptr, &game) != 0;
    world.set_game_object(&game);
    game.world = &world;
    return ok;
  }
  static KVO_New_Game_Settings game_settings(VORSK_Game& game, int n, int size, int seed) {
    KVO_New_Game_Settings s;
    s.player_count = int16_t(n);
    s.map_width = s.map_height = int16_t(size);
    s.fixed_seed = seed;
    game.set_number_players(n);
    for (int i = 1; i <= n; ++i) {
      s.names[size_t(i)] = "Player " + std::to_string(i);
      s.civilization[size_t(i)] = uint8_t(1 + (i - 1) % 2);
      game.set_slot_player(i, i);
    }
    game.random_map_seed = seed;
    return s;
  }
  // Forced 100 ms steps.
  void steps(int n) {
    world_forced_step = 1;
    for (int i = 0; i < n; ++i) {
      platform::advance_manual_time(100);
      world.update();
    }
    world_forced_step = 0;
  }

  program_info info;
  std::unique_ptr<VORSK_Game> game;
  VORSK_World world;
  bool loaded = false;
};

}  // namespace testing_support
