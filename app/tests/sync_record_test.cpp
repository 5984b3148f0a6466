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
#include "testing/temp_dir.h"
#include "world/kvo_player.h"

namespace {

struct Machine {
  std::unique_ptr<testing_support::Default_Game> g;
  Machine(const std::string& dir, int me) {
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir);
    EXPECT_TRUE(g->loaded);
    EXPECT_TRUE(g->world.new_game(g->settings(2), 1));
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
  struct Case {
    const char* what;
    void (*change)(KVO_Game_World&);
    bool apart;
  };
  const Case cases[] = {
      {"nothing changed", [](KVO_Game_World&) {}, false},
      {"player 2 made a computer player", [](KVO_Game_World& w) { w.players[2]->computer_player = 1; }, true},
      {"one unit a tile further", [](KVO_Game_World& w) {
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
    c.change(b.g->world);
    const auto mine = a.record();
    const auto theirs = b.record();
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
