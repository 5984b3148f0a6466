// A small world for the object tests: a 16 x 16 map, Gaia and three players with the same
// prototypes, a few sprites, and a host whose visibility is a grid of cells the test sets,
// recording every reveal and hide.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/random.h"
#include "media/kvo_sprite.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"

namespace object_test {

// The values index a player's masters, which add_masters sizes to 250; a new id must stay below
// that and needs a prototype there.
enum Master_Id : int16_t {
  TREE = 1,        // no hit points: awake
  HOUSE = 2,       // hit points 100, sight 4, footprint 1 x 1
  ANIMAL = 3,      // type 20, hit points 30, no dying sprite
  CORPSE = 4,      // the house's dead object
  DEER = 5,        // type 20 with a dying sprite
  RECYCLED = 6,    // recycles its objects
  WALL = 7,        // ghost mode 1
  GHOST = 243
};

// For a circle, a, b and c are x, y and radius and d is 0; for a rectangle, a to d are x0, y0, x1,
// y1. The hooks' remaining arguments are not recorded.
struct Sight_Call {
  bool reveal;
  bool circle;
  int32_t player, a, b, c, d;
};

class Object_World : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is global to the process, so the old one is kept here and put back in TearDown.
    host_saved = kvo_object_host();
    world = std::make_unique<KVO_Game_World>();
    world->map = std::make_unique<KVO_Map>(world.get());
    world->map->new_map(16, 16);
    world->map->setup_tile_lists();
    world->world_state = KVO_Game_World::STATE_RUNNING;
    world->step_seconds = 1.0f;
    for (int16_t i = 0; i < 4; ++i) {
      auto s = std::make_unique<KVO_Sprite>(i);
      s->facet_count = 8;
      s->name = "sprite" + std::to_string(i);
      world->sprites.push_back(std::move(s));
    }
    // Each player gets prototypes of its own, so a test that changes one through master() affects
    // that player only.
    for (int16_t n = 0; n < 4; ++n) {
      auto p = std::make_unique<KVO_Player>(world.get(), n);
      p->attributes.assign(200, 0.0f);
      add_masters(*p);
      world->players.push_back(std::move(p));
    }
    // One word per tile, row by row; zero means that no player has seen or explored it.
    cells.assign(16 * 16, 0);
    KVO_Object_Host& h = kvo_object_host();
    // Starts from an empty host, so that hooks left by anything else do not stay beside the ones
    // set below.
    h = KVO_Object_Host{};
    // The hooks capture this fixture, so they must not stay installed after it is gone.
    h.reveal_circle = [this](KVO_Player* p, int32_t x, int32_t y, int32_t r, int32_t, bool, int32_t) {
      sight.push_back({true, true, p->player_number, x, y, r, 0});
    };
    h.hide_circle = [this](KVO_Player* p, int32_t x, int32_t y, int32_t r, int32_t, bool, int32_t) {
      sight.push_back({false, true, p->player_number, x, y, r, 0});
    };
    h.reveal_rect = [this](KVO_Player* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool, int32_t) {
      sight.push_back({true, false, p->player_number, x0, y0, x1, y1});
    };
    h.hide_rect = [this](KVO_Player* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool, int32_t) {
      sight.push_back({false, false, p->player_number, x0, y0, x1, y1});
    };
    // Gives out a pointer into cells, so what is written through it shows in get_visibility. Cells
    // must not be resized while such a pointer is in use. Off the map it returns null.
    h.visibility_cell = [this](int32_t x, int32_t y) -> uint32_t* {
      return (x >= 0 && y >= 0 && x < 16 && y < 16) ? &cells[size_t(y * 16 + x)] : nullptr;
    };
    h.get_visibility = [this](KVO_Player* p, int32_t x, int32_t y) -> int32_t {
      const uint32_t c = cells[size_t(y * 16 + x)];
      const int32_t n = p->player_number;
      // Bit n means player n sees the tile now, bit 16 + n that the player has explored it. For
      // player 3, 0x80008 gives 15, 0x80000 gives 128 and 0 gives 0; sight wins over explored.
      return (c >> n) & 1 ? 15 : (c >> (16 + n)) & 1 ? 128 : 0;
    };
  }
  void TearDown() override {
    // The world goes first, so that objects being destroyed still find this fixture's hooks in the
    // host.
    world.reset();
    kvo_object_host() = host_saved;
  }

  // Static and free of fixture state, so a test can give a second world the same prototypes, as
  // loading saved records requires.
  static void add_masters(KVO_Player& p) {
    // Slots not filled below stay null; the records test uses one of them, 240, as a missing
    // prototype.
    p.masters.resize(250);
    auto put = [&](std::unique_ptr<KVO_Master_Static_Object> m, int16_t id) {
      m->id = m->base_id = id;
      p.masters[size_t(id)] = std::move(m);
    };
    auto tree = std::make_unique<KVO_Master_Static_Object>();
    tree->unit_class = 15;
    put(std::move(tree), TREE);
    auto house = std::make_unique<KVO_Master_Static_Object>();
    house->hit_points = 100;
    house->line_of_sight = 4;
    // A radius of 0.5 each way: a house made at (5.5, 5.5) spans 5 to 6 on both axes, exactly one
    // tile.
    house->x_radius = house->y_radius = 0.5f;
    house->height = 1;
    // Only the id is stored, so the corpse's prototype can be added later in this function.
    house->dead_id = CORPSE;
    put(std::move(house), HOUSE);
    auto animal = std::make_unique<KVO_Master_Animated_Object>();
    animal->hit_points = 30;
    animal->line_of_sight = 2;
    put(std::move(animal), ANIMAL);
    auto corpse = std::make_unique<KVO_Master_Static_Object>();
    corpse->hit_points = 0;
    put(std::move(corpse), CORPSE);
    auto deer = std::make_unique<KVO_Master_Animated_Object>();
    deer->hit_points = 20;
    put(std::move(deer), DEER);
    auto recycled = std::make_unique<KVO_Master_Static_Object>();
    recycled->hit_points = 10;
    recycled->recycle_flag = 1;
    put(std::move(recycled), RECYCLED);
    auto wall = std::make_unique<KVO_Master_Static_Object>();
    wall->hit_points = 50;
    wall->ghost_mode = 1;
    put(std::move(wall), WALL);
    auto ghost = std::make_unique<KVO_Master_Doppleganger_Object>();
    ghost->recycle_flag = 1;
    ghost->hit_points = 1;
    put(std::move(ghost), GHOST);
  }

  KVO_Player& player(int n) { return *world->players[size_t(n)]; }
  // The id must be one that add_masters filled, since an empty slot would be dereferenced here.
  KVO_Master_Static_Object& master(int n, int16_t id) { return *player(n).masters[size_t(id)]; }
  KVO_Static_Object* make(int n, int16_t id, float x, float y) {
    return master(n, id).make_object(&player(n), x, y, 0);
  }
  // Player p sees (or only explored) tile (x, y).
  void set_cell(int32_t x, int32_t y, uint32_t value) { cells[size_t(y * 16 + x)] = value; }
  // Sets both bits, as a tile in sight is also explored: sees(1) is 0x20002 and explored(1) is
  // 0x20000.
  static uint32_t sees(int n) { return (1u << n) | (1u << (16 + n)); }
  static uint32_t explored(int n) { return 1u << (16 + n); }

  std::unique_ptr<KVO_Game_World> world;
  std::vector<uint32_t> cells;
  std::vector<Sight_Call> sight;
  KVO_Object_Host host_saved;
};

}  // namespace object_test
