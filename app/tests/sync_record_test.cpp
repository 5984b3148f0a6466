// The synchronisation record of a real game: two worlds of one seed make equal records; a
// world whose player kind or one unit's place differs makes a record the other machine finds
// out of step, and that machine writes the state dump of the checked step, in which the
// first differing line names the object.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/core/chat_log.h"
#include "app/core/debug_log.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_sync_check.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "view/kvo_draw_list.h"
#include "comm/kvo_command.h"
#include "testing/temp_dir.h"
#include "world/kvo_player.h"

namespace {

struct Machine {
  std::unique_ptr<testing_support::Default_Game> g;
  Machine(const std::string& dir, int me) {
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir);
    EXPECT_TRUE(g->loaded);
    EXPECT_TRUE(g->world.new_game(g->settings(2), int16_t(me)));
    // The map as a session's start leaves it: fog on, nothing revealed.
    g->game->set_fog_of_war(1);
    g->world.set_map_fog(1);
    g->world.set_map_visible(0);
    g->steps(20);
    EXPECT_EQ(g->game->setup_comm(), 1);
    KVO_Comm_Handler& h = *g->game->comm_handler;
    h.multiplayer = true;
    h.local_player = me;
    h.turn = 10;
  }
  ~Machine() {
    if (g && g->game) {
      delete g->game->comm_handler;
      g->game->comm_handler = nullptr;
    }
  }
  KVO_Comm_Sync_Check& sync() { return *g->game->comm_handler->sync; }
  // This machine's record of turn 10, fields 1 to 8.
  std::array<std::int32_t, 8> record() {
    sync().check(10, std::int32_t(g->world.time));
    const auto& r = sync().ring[std::size_t(sync().index)];
    std::array<std::int32_t, 8> f{};
    for (std::size_t i = 0; i < 8; ++i) f[i] = r[i + 1];
    return f;
  }
};

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Sync_Record : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::ifstream(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    the_chat_log = new chat_log(platform::Window{});
    std::snprintf(debug_log_folder, sizeof debug_log_folder, "%s/", dir.str().c_str());
  }
  void TearDown() override { debug_log_folder[0] = 0; }
  testing_support::Temp_Dir dir;
};

TEST_F(Sync_Record, MachinesThatDifferInAKindOrAPlaceAreOutOfStepAndDumpTheirStep) {
  using Change = void (*)(KVO_Game_World&);
  struct Case {
    const char* what;
    Change everywhere;  // what every machine's world does alike at that step (or nothing)
    Change on_b;        // what machine b, which plays player 2, alone does
    bool apart;
  };
  auto reveal = [](KVO_Game_World& w) {
    w.set_map_visible(1);
    w.set_map_fog(0);
  };
  const Case cases[] = {
      {"nothing changed", nullptr, [](KVO_Game_World&) {}, false},
      {"player 2 made a computer player", nullptr, [](KVO_Game_World& w) { w.players[2]->computer_player = 1; }, true},
      {"player 2's machine shows the whole map", nullptr, [](KVO_Game_World& w) { w.set_map_visible(1); }, true},
      {"player 2's machine draws no fog", nullptr, [](KVO_Game_World& w) { w.set_map_fog(0); }, true},
      {"player 2's machine views player 1", nullptr, [](KVO_Game_World& w) { w.local_player = 1; }, true},
      {"player 2's machine drew a unit where player 2 cannot see", nullptr,
       [](KVO_Game_World&) { ++draw_list_globals().unseen_objects; }, true},
      {"player 2's machine drew terrain as seen under fog", nullptr,
       [](KVO_Game_World&) { ++draw_list_globals().unseen_terrain; }, true},
      // Out of the game, a player's machine shows the whole map: every machine knows he is out.
      {"player 2 defeated", [](KVO_Game_World& w) { w.players[2]->set_game_status(STATUS_LOST); },
       [](KVO_Game_World& w) {
         w.set_map_visible(1);
         w.set_map_fog(0);
         ++draw_list_globals().unseen_objects;
       }, false},
      {"player 2 resigned", [](KVO_Game_World& w) { w.command->resigned_slots[2] = 1; }, reveal, false},
      {"player 2 won", [](KVO_Game_World& w) { w.players[2]->game_status = STATUS_WON; }, reveal, false},
      {"one unit a tile further", nullptr, [](KVO_Game_World& w) {
         KVO_Static_Object* o = w.players[1]->objects->listed().back();
         o->x += 1.0f;
         w.players[1]->sync_valid = 0;
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dump = dir.str() + "/outofsync-player1.txt";
    std::remove(dump.c_str());
    Machine a(dir.str(), 1), b(dir.str(), 2);
    KVO_Draw_List_Globals& drawn = draw_list_globals();
    drawn.unseen_objects = drawn.unseen_terrain = 0;
    if (c.everywhere) c.everywhere(a.g->world), c.everywhere(b.g->world);
    c.on_b(b.g->world);
    const std::uint32_t b_objects = drawn.unseen_objects, b_terrain = drawn.unseen_terrain;
    drawn.unseen_objects = drawn.unseen_terrain = 0;
    const auto mine = a.record();
    drawn.unseen_objects = b_objects, drawn.unseen_terrain = b_terrain;
    const auto theirs = b.record();
    drawn.unseen_objects = drawn.unseen_terrain = 0;
    EXPECT_EQ(mine[0], theirs[0]) << "one world time";
    a.sync().add_record(2, theirs);
    EXPECT_EQ(a.sync().result, c.apart ? 0 : 1);
    const std::string text = read_text(dump);
    if (!c.apart) {
      EXPECT_TRUE(text.empty()) << "no dump while in step";
      continue;
    }
    ASSERT_FALSE(text.empty()) << "the dump of the checked step";
    EXPECT_EQ(text.rfind("turn 10\n", 0), 0u);
    EXPECT_NE(text.find("\nobject "), std::string::npos);
    EXPECT_EQ(text.substr(8), a.sync().dump) << "the dump made with the record";
    if (std::string(c.what) == "one unit a tile further") {
      // The first line the two machines' dumps differ in, after the summary, is the unit's.
      std::istringstream la(a.sync().dump), lb(b.sync().dump);
      std::string x, y;
      std::string first;
      while (std::getline(la, x) && std::getline(lb, y))
        if (x != y && x.rfind("world ", 0) != 0 && x.rfind("player ", 0) != 0) {
          first = y;
          break;
        }
      const KVO_Static_Object* moved = b.g->world.players[1]->objects->listed().back();
      EXPECT_EQ(first.rfind("object " + std::to_string(moved->id) + " ", 0), 0u) << first;
    }
  }
}

}  // namespace
