// What each machine does for its own screen stays out of the simulation: two worlds of one
// seed and one command stream, one with its units selected, its view elsewhere and another
// view size, step to equal synchronisation values for 3,000 steps. Nor does what a program
// played before: its next game saves what a program playing its first does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/core/chat_log.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command.h"
#include "comm/kvo_command_queue.h"
#include "comm/kvo_command_records.h"
#include "objects/kvo_object_host.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "units/movement/kvo_move_order.h"
#include "world/kvo_player.h"
#include "world/kvo_world_sync.h"

namespace {

struct Machine {
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
  std::unique_ptr<KVO_Comm_Handler> handler;
  int32_t view_height = 0;
  explicit Machine(int32_t view) : view_height(view) {
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    EXPECT_TRUE(g->loaded);
    EXPECT_TRUE(g->world.new_game(g->settings(2, 64, 11), 1));
    handler = std::make_unique<KVO_Comm_Handler>(8, nullptr);
    g->world.command->set_comm_handler(handler.get());
  }
  ~Machine() {
    if (g && g->world.command) g->world.command->set_comm_handler(nullptr);
  }
  void queue(const std::vector<uint8_t>& r) {
    handler->queue->add(6, r.data(), int32_t(r.size()), 1, handler->queue->next_sequence(6), 1);
  }
  void step() {
    kvo_object_host().view_height = view_height;
    g->steps(1);
  }
};

// Player 1's first units, ordered to a point of the map.
void order_move(Machine& m, float x, float y) {
  std::vector<int32_t> ids;
  for (KVO_Static_Object* o : m.g->world.get_player(1)->objects->listed())
    if (ids.size() < 4) ids.push_back(o->id);
  Command_Record_Writer w(20 + 4 * ids.size(), KVO_CMD_MOVE);
  w.u8(1, 1), w.i32(4, -1), w.u8(8, uint8_t(ids.size()));
  w.f32(12, x), w.f32(16, y);
  w.ids(20, ids.data(), int(ids.size()));
  m.queue(w.bytes());
}

// A game of 40 steps with two orders, saved as a session's peers save it while the units
// walk: the saved file's bytes.
std::vector<char> play_and_save(Machine& m) {
  platform::use_manual_clock(0);
  for (int n = 1; n <= 40; ++n) {
    if (n == 1) order_move(m, 50, 50);
    if (n == 20) order_move(m, 8, 52);
    m.step();
  }
  EXPECT_TRUE(m.g->world.save_game("walking.msx", 2, 0));
  std::ifstream in(m.dir.str() + "/walking.msx", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Local_Work, AProgramsEarlierGameChangesNothingItsNextGameSaves) {
  if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  the_chat_log = new chat_log(platform::Window{});
  // A plays a game whose units walk, then a new one; B, made after, plays that one only.
  auto a = std::make_unique<Machine>(600);
  const std::vector<char> first = play_and_save(*a);
  ASSERT_GT(KVO_Move_Order::id_counter, 0) << "the first game's units walked";
  ASSERT_TRUE(a->g->world.new_game(a->g->settings(2, 64, 11), 1));
  const std::vector<char> second = play_and_save(*a);
  a.reset();
  Machine b(600);
  const std::vector<char> only = play_and_save(b);
  ASSERT_FALSE(only.empty());
  // (compared whole: the files are compressed, a printed difference would say nothing)
  EXPECT_TRUE(first == only) << "one game, however it came";
  EXPECT_TRUE(second == only) << "the game after another saves as a program's first";
}

TEST(Local_Work, AMachinesScreenSelectionAndViewChangeNothingSimulated) {
  if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  the_chat_log = new chat_log(platform::Window{});
  const int32_t saved_height = kvo_object_host().view_height;
  auto a = std::make_unique<Machine>(600);
  // A's player has all its objects selected and looks at one corner; B's nothing, the other.
  KVO_Player* pa = a->g->world.get_player(1);
  ASSERT_TRUE(pa && pa->objects);
  for (KVO_Static_Object* o : pa->objects->listed()) pa->select_object(o, 0);
  ASSERT_FALSE(pa->selection.empty());
  pa->set_view_position(4, 4, 1);
  // Each machine plays its 3,000 steps in turn, as a process of its own would.
  auto play = [](Machine& m, KVO_Player* orders_from) {
    platform::use_manual_clock(0);
    std::vector<KVO_World_Sync> values;
    uint32_t seed = 3;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff; };
    for (int n = 1; n <= 3000; ++n) {
      if (n % 50 == 1) {
        // The order of both machines: player 1's first units to a point of the map.
        std::vector<int32_t> ids;
        for (KVO_Static_Object* o : orders_from->objects->listed())
          if (ids.size() < 4) ids.push_back(o->id);
        Command_Record_Writer w(20 + 4 * ids.size(), KVO_CMD_MOVE);
        w.u8(1, 1), w.i32(4, -1), w.u8(8, uint8_t(ids.size()));
        w.f32(12, float(4 + next() % 56)), w.f32(16, float(4 + next() % 56));
        w.ids(20, ids.data(), int(ids.size()));
        m.queue(w.bytes());
      }
      m.step();
      values.push_back(world_sync_values(m.g->world));
    }
    return values;
  };
  // Each world is made when its machine starts: the movement searches keep to the latest.
  const std::vector<KVO_World_Sync> va = play(*a, pa);
  const int executed = a->g->world.command->executed;
  a.reset();
  Machine b(1400);
  b.g->world.get_player(1)->set_view_position(60, 60, 1);
  const std::vector<KVO_World_Sync> vb = play(b, b.g->world.get_player(1));
  for (size_t i = 0; i < va.size(); ++i) {
    const KVO_World_Sync &x = va[i], &y = vb[i];
    ASSERT_EQ(x.time, y.time) << "step " << i + 1;
    ASSERT_EQ(x.random, y.random) << "step " << i + 1;
    ASSERT_EQ(x.counts, y.counts) << "step " << i + 1;
    ASSERT_EQ(x.values, y.values) << "step " << i + 1;
    ASSERT_EQ(x.objects, y.objects) << "step " << i + 1;
  }
  EXPECT_GE(executed, 50) << "the orders were carried out";
  std::vector<int32_t> digests;
  for (const KVO_World_Sync& v : va) digests.push_back(v.objects);
  std::sort(digests.begin(), digests.end());
  EXPECT_GT(std::unique(digests.begin(), digests.end()) - digests.begin(), 100) << "the units moved";
  kvo_object_host().view_height = saved_height;
}

}  // namespace
