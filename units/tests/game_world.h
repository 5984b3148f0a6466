// A game-layer world on the default data for the game action tests and the scripted game:
// the compiled world data file with its prototypes, tasks and research, an open map, Gaia
// and the players made as a new game makes them, a game object that records the events it is
// told, and a step that runs the players' objects as the world's update does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/random.h"
#include "app/vorsk_game.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/app_sandbox.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_obstruction_index.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace game_test {

struct Event {
  int event, player, a, b, c;
};

class Test_Game : public VORSK_Game {
 public:
  explicit Test_Game(program_info* info) : VORSK_Game(info, 0) {}
  void notify(int event, int player, int a, int b, int c) override { events.push_back({event, player, a, b, c}); }
  int count(int event) const {
    int n = 0;
    for (const Event& e : events) n += e.event == event;
    return n;
  }
  std::vector<Event> events;
};

// Prototype ids of the default data that the tests use.
enum Default_Id : int16_t {
  BARRACKS = 12, GRANARY = 68, HOUSE = 70, SOLDIER = 74, WORKER = 83, COMMAND_CENTRE = 109, WORKER_F = 293
};

class Game_World {
 public:
  explicit Game_World(int players = 2, bool computer = false, int32_t side = 48, float dt = 0.1f) {
    host_saved = kvo_object_host();
    kvo_object_host() = KVO_Object_Host{};
    kvo_object_host().get_visibility = [](KVO_Player*, int32_t, int32_t) { return 15; };
    box.fill(info);
    game = std::make_unique<Test_Game>(&info);
    world = std::make_unique<VORSK_World>();
    const std::string data = std::string(SKARN_GAME_DIR) + "/data/kelvor.dat";
    loaded = world->load_data_file(data.c_str(), nullptr, nullptr) == 1 && world->map &&
             world->civilizations.size() > 1;
    if (!loaded) return;
    world->game_object = game.get();
    game->world = world.get();
    world->world_state = KVO_Game_World::STATE_RUNNING;
    world->step_seconds = dt;
    world->map->new_map(side, side);
    world->map->ground_index->fill_terrain_classes();
    world->players.resize(size_t(players + 1));
    world->players[0] = std::make_unique<VORSK_Gaia>(world.get(), world->civilizations[0].get(), 0, "GAIA", 0);
    for (int i = 1; i <= players; ++i)
      world->players[size_t(i)] = std::make_unique<VORSK_Player>(
          world.get(), world->civilizations[1].get(), int16_t(i), ("player " + std::to_string(i)).c_str(), 1, computer,
          true);
    for (int i = 1; i <= players; ++i) world->players[size_t(i)]->set_color(i);
    // Sight is not what these games are about: every player knows the whole map.
    for (auto& p : world->players) p->explore_all = 1;
    world->local_player = 1;
  }
  ~Game_World() {
    if (game) game->world = nullptr;
    if (world) {
      world->world_state = KVO_Game_World::STATE_IDLE;
      world->players.clear();
    }
    world.reset();
    game.reset();
    kvo_object_host() = host_saved;
  }

  VORSK_Player& player(int n) { return *static_cast<VORSK_Player*>(world->players[size_t(n)].get()); }
  template <class M = VORSK_Master_Combat_Object>
  M* master(int n, int16_t id) {
    return dynamic_cast<M*>(player(n).get_master(id));
  }
  KVO_Static_Object* make(int n, int16_t id, float x, float y) { return player(n).make_object(id, x, y, 0); }

  // One world step: the clock, then every player's active objects.
  void step() {
    world->time += uint32_t(std::lround(world->step_seconds * 1000));
    ++world->step;
    for (auto& p : world->players) p->objects->update();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }

  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<Test_Game> game;
  std::unique_ptr<VORSK_World> world;
  KVO_Object_Host host_saved;
  bool loaded = false;
};

}  // namespace game_test
