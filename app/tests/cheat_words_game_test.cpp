// A resource word typed in a real game: the chat line goes through the game object's check to
// the world's command and, at the next steps, the player holds 1000 more of the resource the
// word names by the game's own resource name, and no more of the others.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/chat_log.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "world/kvo_player.h"

namespace {

constexpr int FIRST_RESOURCE_NAME = 4301;   // food, carbon, ore, nova: resources 0 to 3

TEST(Cheat_Words_Game, EachResourceWordGivesTheResourceItNames) {
  if (!std::filesystem::exists(SKARN_GAME_DIR "/data/kelvor.dat")) GTEST_SKIP() << "the default data is not built";
  if (!the_chat_log) the_chat_log = new chat_log(platform::Window{});
  testing_support::Temp_Dir dir;
  testing_support::Default_Game g(SKARN_GAME_DIR, dir.str());
  ASSERT_TRUE(g.loaded);
  ASSERT_TRUE(g.world.new_game(g.settings(2), 1));
  g.game->set_cheats_enabled(1);
  KVO_Player& me = *g.world.get_player(1);
  for (int16_t r = 0; r < 4; ++r) {
    std::string word = g.game->get_string(FIRST_RESOURCE_NAME + r);
    ASSERT_FALSE(word.empty()) << r;
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    word += " for me";
    SCOPED_TRACE(word);
    std::array<float, 4> before{};
    for (int16_t k = 0; k < 4; ++k) before[size_t(k)] = me.attribute(k);
    ASSERT_EQ(g.game->check_cheat(1, word.c_str()), 1);
    g.steps(10);
    // Nobody is gathering: only the cheat moves the stock.
    for (int16_t k = 0; k < 4; ++k)
      EXPECT_FLOAT_EQ(me.attribute(k) - before[size_t(k)], k == r ? 1000.0f : 0.0f) << "resource " << k;
  }
}

}  // namespace
