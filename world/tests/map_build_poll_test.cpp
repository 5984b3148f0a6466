// A session game's map build keeps the connection alive: two machines on the session
// service over 127.0.0.1, one builds a large random map while the other keeps talking and
// the clock runs well past the service's silence limit. A game alone polls no one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/random.h"
#include "comm/kvo_command.h"
#include "platform/clock.h"
#include "platform/session.h"
#include "scenario/random_map/kvo_random_map_module.h"
#include "testing/default_game.h"
#include "testing/lockstep_peer.h"
#include "testing/temp_dir.h"

namespace {

constexpr std::uint32_t SILENCE_LIMIT_MS = 3000;
constexpr platform::Millis BUILD_STEP_MS = 2000;  // how long each step of the build "takes"

class Map_Build_Poll : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    platform::use_manual_clock(5000);
    platform::set_net_timeout_for_tests(SILENCE_LIMIT_MS);
    g = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.path().string());
    ASSERT_TRUE(g->loaded);
    original_handler = g->world.command->comm_handler();

    // The building machine hears the other's chat. The first line taken while the generator
    // runs shows that the world's own poll took it; from then on each of the generator's
    // polls first lets the build's time pass and the other machine answer and speak again.
    KVO_Comm_Host host;
    host.chat_line = [this](int, const std::string& text) {
      heard.push_back(text);
      auto& poll = random_map_poll_messages();
      if (!poll) return;
      ++heard_in_build;
      if (instrumented) return;
      instrumented = true;
      poll = [this, world_poll = poll] {
        ++build_polls;
        platform::advance_manual_time(BUILD_STEP_MS);
        other().poll_messages();
        other().send_chat_to_all("line " + std::to_string(++sent));
        world_poll();
      };
    };
    peers.push_back(std::make_unique<Lockstep_Peer>(8, 100, host));
    peers.push_back(std::make_unique<Lockstep_Peer>(8, 101));
    for (auto& p : peers) {
      p->handler->set_service_guid(platform::DPSPGUID_HUB);
      p->handler->set_my_player_name("p");
    }
    ASSERT_EQ(builder().open_connection(false, nullptr), 0);
    ASSERT_EQ(builder().host_session(platform::Dp_Guid{{7, 7, 7, 7}}, 1, false), 0);
    std::string address = "127.0.0.1:" + std::to_string(builder().get_dp_interface()->local_port());
    ASSERT_EQ(other().open_connection(false, &address), 0);
    ASSERT_EQ(other().join_session(builder().instance_guid), 0);
    for (int r = 0; r < 400 && other().local_player != 2; ++r) poll_both();
    ASSERT_EQ(other().local_player, 2);
    builder().start_game();
    poll_both();
    ASSERT_TRUE(builder().is_player_present(2));
    ASSERT_TRUE(other().is_player_present(1));
  }
  void TearDown() override {
    if (g) {
      g->world.command->set_comm_handler(original_handler);
      g->game->set_multiplayer(0);
    }
    g.reset();
    peers.clear();
    platform::set_net_timeout_for_tests(0);
  }

  KVO_Comm_Handler& builder() { return *peers[0]->handler; }
  KVO_Comm_Handler& other() { return *peers[1]->handler; }
  void poll_both() {
    platform::advance_manual_time(50);
    for (auto& p : peers)
      if (p->handler->pump_pregame()) p->handler->poll_messages();
  }
  // A new 4-player game on a large map with the builder's handler as the world's.
  bool build(bool session) {
    g->game->set_multiplayer(session ? 1 : 0);
    g->world.command->set_comm_handler(&builder());
    KVO_New_Game_Settings s = g->settings(4, 200, 3);
    heard.clear();
    other().send_chat_to_all("line " + std::to_string(++sent));
    return g->world.new_game(s, 1) != 0;
  }

  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> g;
  KVO_Comm_Handler* original_handler = nullptr;
  std::vector<std::unique_ptr<Lockstep_Peer>> peers;
  std::vector<std::string> heard;
  int heard_in_build = 0, build_polls = 0, sent = 0;
  bool instrumented = false;
};

TEST_F(Map_Build_Poll, SessionBuildAnswersThePeersBetweenSteps) {
  ASSERT_TRUE(build(true));
  EXPECT_FALSE(random_map_poll_messages()) << "the poll ends with the build";
  // The build stood still for longer than the silence limit, yet it kept the connection.
  ASSERT_TRUE(instrumented) << "no line was taken during the build";
  ASSERT_GE(build_polls, 3);
  EXPECT_GT(platform::Millis(build_polls) * BUILD_STEP_MS, 2 * SILENCE_LIMIT_MS);
  // The line sent before the build and one per poll, every one taken by the build's polls.
  EXPECT_EQ(int(heard.size()), 1 + build_polls);
  EXPECT_EQ(heard_in_build, int(heard.size()));
  EXPECT_EQ(peers[0]->count(COMM_OTHER_PLAYER_DROPPED), 0);
  EXPECT_EQ(peers[1]->count(COMM_OTHER_PLAYER_DROPPED), 0);
  EXPECT_EQ(peers[1]->count(KVO_WM_COMM_HOST_MIGRATED), 0);
  EXPECT_EQ(g->world.world_state, KVO_Game_World::STATE_RUNNING);
}

TEST_F(Map_Build_Poll, GameAloneBuildPollsNoOne) {
  ASSERT_TRUE(build(false));
  EXPECT_FALSE(random_map_poll_messages());
  EXPECT_EQ(heard_in_build, 0);
  EXPECT_TRUE(heard.empty()) << "the line waits for the game's own next poll";
  builder().poll_messages();
  EXPECT_EQ(heard.size(), 1u);
}

// The other side of the check: a machine that polls no one for three of the build's steps
// is dropped by the one still listening.
TEST_F(Map_Build_Poll, SilenceAsLongAsTheBuildLosesTheConnection) {
  for (int step = 0; step < 3; ++step) {
    platform::advance_manual_time(BUILD_STEP_MS);
    other().poll_messages();
  }
  EXPECT_EQ(peers[1]->count(COMM_OTHER_PLAYER_DROPPED), 1);
  EXPECT_EQ(other().get_dp_interface()->host_id(), other().local_dpid) << "the silent host was replaced";
}

}  // namespace
