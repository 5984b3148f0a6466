// A small game-layer world for the player tests: a 40 x 40 map, civilisation 0 and 1 with
// a handful of prototypes, Gaia and two players, a command object that records orders, and
// a game object that records the events it is told. Objects are the real game objects.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/core/compressed_stream.h"
#include "app/vorsk_game.h"
#include "comm/kvo_command.h"
#include "media/kvo_color_table.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/app_sandbox.h"
#include "testing/temp_dir.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_victory_conditions.h"
#include "world/kvo_visible_map.h"
#include "world/kvo_visible_object_lists.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_gaia.h"
#include "world/vorsk_master_combat_object.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

namespace player_test {

// The arguments of one notify call, kept in the order the calls came.
struct Event {
  int event, player, a, b, c;
};

class Test_Game : public VORSK_Game {
 public:
  explicit Test_Game(program_info* info) : VORSK_Game(info, 0) {}
  // The base class is not called, so an event is only recorded here and sets off none of the
  // game's own handling.
  void notify(int event, int player, int a, int b, int c) override { events.push_back({event, player, a, b, c}); }
  int count(int event) const {
    int n = 0;
    for (const Event& e : events) n += e.event == event;
    return n;
  }
  std::vector<Event> events;
};

// A unit prototype whose placement answer the test sets.
class Test_Unit_Master : public VORSK_Master_Combat_Object {
 public:
  Test_Unit_Master() = default;
  Test_Unit_Master(const Test_Unit_Master&) = default;
  int32_t check_placement(const Placement_Query&) override { return placement; }
  // The copy must be of the test type: a clone made by the base class would lose the placement
  // answer and this check_placement. The caller owns the new object.
  KVO_Master_Static_Object* clone() const override { return new Test_Unit_Master(*this); }
  int32_t placement = 0;
};
class Test_Building_Master : public VORSK_Master_Building_Object {
 public:
  Test_Building_Master() = default;
  Test_Building_Master(const Test_Building_Master&) = default;
  int32_t check_placement(const Placement_Query&) override { return placement; }
  KVO_Master_Static_Object* clone() const override { return new Test_Building_Master(*this); }
  int32_t placement = 0;
};

// Fills cost slot i, replacing what was there; i is not checked against the size of costs. For
// example cost(unit, 1, 3, 20) makes slot 1 ask 20 of type 3, with the pay flag at 1.
inline void cost(VORSK_Master_Combat_Object& m, size_t i, int16_t type, int16_t amount, uint8_t pay = 1) {
  m.costs[i] = {type, amount, pay, 0};
}

// The game's command object with its senders seen from the players' side: the orders the
// players hand it are kept, not sent.
class Recording_Command : public VORSK_Command {
 public:
  using VORSK_Command::VORSK_Command;
  // Answers true as if the order had been accepted, so the calling player code carries on while
  // the test inspects submitted.
  bool submit_order(const KVO_Command_Order& o) override {
    submitted.push_back(o);
    return true;
  }
  // The tribute becomes an order record, with the giver as its player and the values in the order
  // receiver, resource, amount, fee. The whole numbers are stored as floats.
  bool send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount, float fee) override {
    KVO_Command_Order o;
    o.code = VORSK_CMD_TRIBUTE;
    o.player = giver;
    o.values = {float(receiver), float(resource), amount, fee};
    submitted.push_back(o);
    return true;
  }
  // Records through the version with a fee, passing 0, then changes the code of the entry just
  // added. The code therefore tells a test which of the two senders was called.
  bool send_tribute(int32_t giver, int32_t receiver, int32_t resource, float amount) override {
    send_tribute(giver, receiver, resource, amount, 0.0f);
    submitted.back().code = KVO_CMD_TRIBUTE;
    return true;
  }
  std::vector<KVO_Command_Order> submitted;
};

// The fixture owns the game, the world and the command object, while the world holds plain
// pointers to the other two. Players are not made by SetUp: a test calls make_players before it
// uses player or make.
struct World : ::testing::Test {
  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<Test_Game> game;
  std::unique_ptr<VORSK_World> world;
  std::unique_ptr<Recording_Command> command;

  // The order follows the dependencies: the game needs the filled info, the command object needs
  // both world and game, and the map needs the world.
  void SetUp() override {
    box.fill(info);
    game = std::make_unique<Test_Game>(&info);
    world = std::make_unique<VORSK_World>();
    world->game_object = game.get();
    command = std::make_unique<Recording_Command>(world.get(), game.get());
    world->command = command.get();
    world->map = std::make_unique<KVO_Map>(world.get());
    world->map->new_map(40, 40);
    // Eight colour tables, alike except for their index, are read from a temporary file. The
    // rewind matters, since reading would otherwise start at the end of the text just written.
    for (int i = 0; i < 8; ++i) {
      FILE* text = std::tmpfile();
      std::fputs("1 2 3 4 5 6 7 0\n", text);
      std::rewind(text);
      world->color_tables.push_back(std::make_unique<KVO_Color_Table>(text, i));
      std::fclose(text);
    }
    world->civilizations.push_back(make_civilization());
    world->civilizations.push_back(make_civilization());
  }
  // Restores the default object factory in case a test replaced it. The command pointer is cleared
  // first because the fixture owns that object, then the world goes while the game and command
  // still exist.
  void TearDown() override {
    kvo_object_factory() = kvo_make_object;
    world->command = nullptr;
    world.reset();
  }

  // Civilisation prototypes: 109 the home (building), 83 and 293 workers (class 58), 70 a
  // listed kind, 6 a soldier (class 6), 434 a commander, 50 a rebuildable wall, 621, 4 a
  // unit of class 4 with kind byte 4.
  std::unique_ptr<KVO_Civilization> make_civilization() {
    auto civ = std::make_unique<VORSK_Civilization>();
    civ->attributes.assign(200, 0.0f);
    civ->attributes[32] = 50;
    civ->attributes[4] = 10;
    civ->attributes[84] = 3;
    // The index is the prototype id, so ids must stay below 700; slots not filled below remain
    // null.
    civ->prototypes.resize(700);
    // Makes a unit prototype with common defaults and stores it under its id. The returned pointer
    // stays valid because the civilisation owns the prototype, and lets the calls below adjust
    // single fields.
    auto unit = [&](int16_t id, int16_t unit_class) {
      auto m = std::make_unique<Test_Unit_Master>();
      m->id = id, m->base_id = id, m->enable_key = id, m->unit_class = unit_class;
      m->hit_points = 25, m->selection_level = 4, m->kind_byte = 4, m->available = 1;
      m->x_radius = m->y_radius = 0.5f;
      m->name = "unit " + std::to_string(id);
      Test_Unit_Master* raw = m.get();
      civ->prototypes[size_t(id)] = std::move(m);
      return raw;
    };
    // As for units, but with 500 hit points instead of 25, room for 10 in the garrison, and a
    // radius of 1.5, which makes it 3 wide where a unit is 1.
    auto building = [&](int16_t id, int16_t unit_class) {
      auto m = std::make_unique<Test_Building_Master>();
      m->id = id, m->base_id = id, m->enable_key = id, m->unit_class = unit_class;
      m->hit_points = 500, m->selection_level = 4, m->kind_byte = 4, m->available = 1, m->garrison_capacity = 10;
      m->x_radius = m->y_radius = 1.5f;
      m->name = "building " + std::to_string(id);
      Test_Building_Master* raw = m.get();
      civ->prototypes[size_t(id)] = std::move(m);
      return raw;
    };
    building(109, 3);
    unit(83, 58)->maker = 109;
    unit(293, 58)->maker = 109;
    unit(70, 0);
    unit(6, 6)->maker = 12;
    unit(434, 5);
    unit(4, 4);
    unit(665, 4);
    unit(664, 4);
    // Slot 0 asks 20 of type 2, and the pay flag takes its default of 1.
    cost(*building(50, 27), 0, 2, 20);
    // Undoes the available flag the helper sets, giving tests a prototype that exists but is not
    // available.
    unit(621, 0)->available = 0;
    return civ;
  }

  // Gaia and players 1..n, made as a new game makes them.
  void make_players(int n, bool computer = false) {
    // Clearing first destroys players from an earlier call, so a second call starts afresh. The
    // size is n + 1 because index 0 is Gaia's.
    world->players.clear();
    world->players.resize(size_t(n + 1));
    world->players[0] = std::make_unique<VORSK_Gaia>(world.get(), world->civilizations[0].get(), 0, "GAIA", 0);
    for (int i = 1; i <= n; ++i)
      world->players[size_t(i)] = std::make_unique<VORSK_Player>(world.get(), world->civilizations[1].get(), int16_t(i),
                                                                 ("player " + std::to_string(i)).c_str(), 1, computer,
                                                                 true);
  }
  // The cast and index are unchecked, so n must be within what make_players created.
  VORSK_Player& player(int n) { return *static_cast<VORSK_Player*>(world->players[size_t(n)].get()); }

  KVO_Static_Object* make(int n, int16_t id, float x = 10, float y = 10) {
    // The qualified name calls KVO_Player's version directly, bypassing any override in a derived
    // class.
    return player(n).KVO_Player::make_object(id, x, y, 0);
  }

  testing_support::Temp_Dir dir;
  std::string path(const std::string& name) const { return dir.str() + "/" + name; }

  // Writes through the compressed stream and gives the file's bytes.
  template <class F>
  std::vector<uint8_t> written(const std::string& name, F f) {
    const int h = compressed_stream::open_write(path(name));
    EXPECT_GE(h, 0);
    f(h);
    // Closed before the file is opened again, so that everything written is in it when the bytes
    // are read.
    compressed_stream::close(h);
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path(name).c_str(), "rb")) {
      // An int, so that the byte 0xFF stays distinct from EOF.
      int c;
      while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
      std::fclose(file);
    }
    return bytes;
  }
  // Hands f an open read handle and tells whether its reads succeeded. If the file cannot be
  // opened, f is not run and the answer is false.
  template <class F>
  bool read_back(const std::string& name, F f) {
    const int h = compressed_stream::open_read(path(name));
    if (h < 0) return false;
    f(h);
    // The failure flag is shared rather than tied to this handle, so it is copied before the
    // close.
    const bool ok = !stream_read_failed;
    compressed_stream::close(h);
    return ok;
  }
};

}  // namespace player_test
