// The default game with a game object that records what the world tells it, and a scenario
// folder of its own: the fixture of the world's services (scenarios, rule files, market,
// cheats, the score report and the victory countdowns).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"

namespace services_test {

struct Notice {
  int event, player, value;
  bool operator==(const Notice&) const = default;
};

class Recording_Game : public VORSK_Game {
 public:
  using VORSK_Game::VORSK_Game;
  void notify(int event, int player, int kind, int, int) override { notices.push_back({event, player, kind}); }
  std::vector<Notice> notices;
};

// A default game whose game object records its notices; the current directory is the
// test's folder, so "data\load\" lies inside it.
class Services_Game {
 public:
  explicit Services_Game(const testing_support::Temp_Dir& dir) : previous_dir(platform::current_directory()) {
    game = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    auto rec = std::make_unique<Recording_Game>(&game->info, 0);
    rec->game_settings.set_map_type(14);
    rec->set_game_speed(1.0f);
    std::snprintf(game->info.folders[program_info::SCENARIO_FOLDER], sizeof game->info.folders[0], "%s/",
                  dir.str().c_str());
    game->world.set_game_object(rec.get());
    rec->world = &game->world;
    game->game->world = nullptr;
    recorder = rec.get();
    // The first game object stays: a game object that goes closes the resource archives.
    original = std::move(game->game);
    game->game = std::move(rec);
    platform::set_current_directory(dir.str());
  }
  ~Services_Game() { platform::set_current_directory(previous_dir); }
  Services_Game(const Services_Game&) = delete;
  Services_Game& operator=(const Services_Game&) = delete;

  VORSK_World& world() { return game->world; }
  std::string previous_dir;
  std::unique_ptr<testing_support::Default_Game> game;
  // Goes before the default game, whose program information it reads as it goes.
  std::unique_ptr<VORSK_Game> original;
  Recording_Game* recorder = nullptr;
};

inline bool default_data_built() { return std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat"); }

}  // namespace services_test
