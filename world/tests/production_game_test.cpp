// Production on the default world, through the real command senders and executors: a train
// command queues and pays in the building, a research command starts the research, both
// clear the building's waiting flag; a game saved mid-production goes on as the one that
// never stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/core/chat_log.h"
#include "comm/kvo_command.h"
#include "objects/kvo_object_list.h"
#include "objects/vorsk_building_object.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "world/vorsk_player.h"
#include "world/vorsk_research.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Production_Game : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    the_chat_log = new chat_log(platform::Window{});
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(g->loaded);
    ASSERT_TRUE(g->world.new_game(g->settings(2), 1));
    g->steps(10);
  }
  VORSK_Command& cmd() { return *dynamic_cast<VORSK_Command*>(g->world.command); }
  VORSK_Player& player(int n) { return *dynamic_cast<VORSK_Player*>(g->world.get_player(n)); }
  VORSK_Building_Object* home(int n) {
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->id == 109) return dynamic_cast<VORSK_Building_Object*>(o);
    return nullptr;
  }
  int count_of(int n, int16_t proto) {
    int c = 0;
    for (KVO_Static_Object* o : player(n).objects->listed())
      if (o->master && o->master->id == proto && o->state == KVO_Static_Object::STATE_ALIVE) ++c;
    return c;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
};

TEST_F(Production_Game, TrainAndResearchCommandsStartTheirWorkInTheBuilding) {
  VORSK_Building_Object* cc = home(1);
  ASSERT_NE(cc, nullptr);
  const float food = player(1).attribute(0);
  const int workers = count_of(1, 83) + count_of(1, 293);
  ASSERT_TRUE(cmd().send_train(1, cc->id, 83, -1));
  EXPECT_EQ(cc->command_pending, 1) << "the sender marks the building";
  g->steps(1);
  EXPECT_EQ(cc->command_pending, 0) << "the executor clears the mark";
  EXPECT_EQ(cc->queue_total, 1);
  EXPECT_FLOAT_EQ(player(1).attribute(0), food - 50) << "the queue pays the worker";
  g->steps(300);
  EXPECT_EQ(count_of(1, 83) + count_of(1, 293), workers + 1) << "the worker comes out";
  EXPECT_EQ(cc->queue_total, 0);

  ASSERT_EQ(player(1).research_state_of(4), RESEARCH_AVAILABLE);
  ASSERT_TRUE(cmd().send_research(1, cc->id, 4, -1));
  g->steps(1);
  EXPECT_EQ(player(1).research_state_of(4), RESEARCH_IN_PROGRESS);
  EXPECT_EQ(cc->command_pending, 0);
  g->steps(320);
  EXPECT_EQ(player(1).research_state_of(4), RESEARCH_DONE);
  // A unit the building does not make is refused and costs nothing.
  const float carbon = player(1).attribute(1);
  ASSERT_TRUE(cmd().send_train(1, cc->id, 74, -1));
  g->steps(1);
  EXPECT_EQ(cc->queue_total, 0);
  EXPECT_FLOAT_EQ(player(1).attribute(1), carbon);
}

TEST_F(Production_Game, AGameSavedMidProductionGoesOnAlike) {
  VORSK_Building_Object* cc = home(1);
  ASSERT_NE(cc, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(cmd().send_train(1, cc->id, 83, -1));
  g->steps(100);
  ASSERT_EQ(cc->queue_total, 3) << "the first unit is still being made";
  ASSERT_TRUE(g->world.save_game("mid.gax", 0));
  testing_support::Default_Game other(SKARN_GAME_DIR, dir.str());
  ASSERT_TRUE(other.loaded);
  // The reader's clock stands where the writer's stood: the last real time is the clock.
  platform::set_manual_time(g->world.last_real_time);
  ASSERT_TRUE(other.world.load_game("mid.gax", 0));
  for (int n = 0; n < 900; n += 100) {
    g->steps(100);
    other.steps(100);
    ASSERT_EQ(g->world.random_value, other.world.random_value) << "after " << n + 100 << " steps";
  }
  EXPECT_EQ(count_of(1, 83) + count_of(1, 293), 6) << "all three came out";
  // The two games share this process's clock and generator: their last real times differ
  // by a step, and the generator value each save draws (at byte 53 of the stream) by the
  // other's save. Everything else is the same.
  other.world.last_real_time = g->world.last_real_time;
  ASSERT_TRUE(g->world.save_game("a.gax", 0));
  ASSERT_TRUE(other.world.save_game("b.gax", 0));
  const auto a = read_bytes(dir.path() / "a.gax"), b = read_bytes(dir.path() / "b.gax");
  auto ia = testing_support::zlib_inflate_raw(a.data(), a.size()), ib = testing_support::zlib_inflate_raw(b.data(), b.size());
  ASSERT_EQ(ia.size(), ib.size());
  ASSERT_GT(ia.size(), 57u);
  std::fill(ia.begin() + 53, ia.begin() + 57, 0);
  std::fill(ib.begin() + 53, ib.begin() + 57, 0);
  size_t at = 0;
  while (at < ia.size() && ia[at] == ib[at]) ++at;
  EXPECT_EQ(at, ia.size()) << "the saves differ first at byte " << at << " of the stream";
}

}  // namespace
