// Who the local player's chat goes to at the start of a session's game: its team mates and
// the players that share its game player, or everyone when it has none. Four machines'
// handlers meet in this process on the session hub; the world reads this machine's.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "app/core/chat_log.h"
#include "comm/tests/comm_fixture.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"

namespace {

class Chat_Groups : public Comm_Fixture {
 protected:
  void SetUp() override {
    Comm_Fixture::SetUp();
    if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
    before = the_chat_log;
    the_chat_log = new chat_log(platform::Window{});
    game = std::make_unique<testing_support::Default_Game>(SKARN_GAME_DIR, dir.str());
    ASSERT_TRUE(game->loaded);
    own_handler = game->game->comm_handler;
  }
  void TearDown() override {
    if (game) game->game->comm_handler = own_handler;
    game.reset();
    if (the_chat_log != before) delete the_chat_log;
    the_chat_log = before;
    Comm_Fixture::TearDown();
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<testing_support::Default_Game> game;
  chat_log* before = nullptr;
  KVO_Comm_Handler* own_handler = nullptr;
};

TEST_F(Chat_Groups, TeamMatesAndSharedPlayersOrEveryone) {
  open_session(4);
  VORSK_Game& g = *game->game;
  g.comm_handler = &h(1);   // this machine is communication player 2
  ASSERT_TRUE(h(1).multiplayer);
  ASSERT_EQ(h(1).get_my_player_number(), 2);
  for (int k = 1; k <= 4; ++k) ASSERT_EQ(h(1).get_player_state(k), 2) << k;
  struct Case {
    const char* what;
    std::array<int, 4> teams;        // team bytes of slots 0..3 (communication players 1..4)
    std::array<int, 4> controls;     // the game player each communication player controls
    std::array<int, 4> recipients;   // expected flags of communication players 1..4
  };
  const Case cases[] = {
      {"no teams: everyone", {1, 1, 1, 1}, {1, 2, 3, 4}, {1, 1, 1, 1}},
      {"a team mate: the team only", {3, 2, 2, 3}, {1, 2, 3, 4}, {0, 1, 1, 0}},
      {"a team of one: everyone", {3, 2, 3, 3}, {1, 2, 3, 4}, {1, 1, 1, 1}},
      {"sharing a game player: those two", {3, 2, 3, 3}, {1, 2, 2, 4}, {0, 1, 1, 0}},
      // Without a team every other player without one counts as of the same team byte.
      {"sharing a game player, no teams: everyone", {1, 1, 1, 1}, {1, 2, 2, 4}, {1, 1, 1, 1}},
      {"a team mate and a sharer", {2, 3, 1, 3}, {1, 2, 2, 4}, {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 1; k <= 4; ++k) {
      g.set_team(k - 1, c.teams[size_t(k - 1)]);
      g.set_slot_player(k, c.controls[size_t(k - 1)]);
      the_chat_log->set_recipient(k, 1 - c.recipients[size_t(k - 1)]);   // the opposite first
    }
    game->world.set_chat_groups();
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(the_chat_log->get_recipient(k), c.recipients[size_t(k - 1)]) << "player " << k;
  }
}

}  // namespace
