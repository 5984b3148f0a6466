// The computer players' rule files on the default game: the 54 built-in files written to
// the process's own rule folder, read by the computer players' rule engine and deleted by the new game; the
// checksum taken only in a multiplayer game with computer players; names a scenario may give.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <cstring>
#include <fstream>

#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "ai/vorsk_main_decision_ai.h"
#include "world/vorsk_player.h"
#include "world/kvo_player.h"
#include "comm/kvo_comm_handler.h"
#include "platform/files.h"
#include "world/tests/services_game.h"

namespace {

namespace fs = std::filesystem;
using services_test::Services_Game;

std::vector<std::string> rule_folder_files() {
  std::vector<std::string> out;
  const fs::path folder = VORSK_World::rule_folder();
  if (!fs::exists(folder)) return out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Rule_Files : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!services_test::default_data_built()) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<Services_Game>(dir);
    ASSERT_TRUE(g->game->loaded);
    // The folder is the process's own: a test before this one in the process may have left files.
    std::error_code ec;
    fs::remove_all(VORSK_World::rule_folder(), ec);
  }
  void set_multiplayer(bool on) { g->game->game->options.set_byte(game_options_block::MULTIPLAYER, on ? 1 : 0); }
  void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path folder = VORSK_World::rule_folder();
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<Services_Game> g;
};

TEST_F(Rule_Files, TheBuiltInFilesAreWrittenUnderTheirNames) {
  EXPECT_EQ(g->world().extract_rule_files(), VORSK_World::RULE_FILE_COUNT);
  const std::vector<std::string> files = rule_folder_files();
  ASSERT_EQ(files.size(), 54u);
  for (int32_t i = 0; i < VORSK_World::RULE_FILE_COUNT; ++i)
    EXPECT_TRUE(std::binary_search(files.begin(), files.end(), std::string(VORSK_World::rule_file_name(i)) + ".per"))
        << VORSK_World::rule_file_name(i);
  // Not in the game folder's "data\load\", where another program on the same folder would
  // take them away at its game's start.
  EXPECT_FALSE(fs::exists(dir.path() / "data/load"));
  EXPECT_EQ(VORSK_World::rule_folder().rfind(platform::private_folder(), 0), 0u);
  EXPECT_STREQ(VORSK_World::rule_file_name(0), "age-advancement");
  EXPECT_STREQ(VORSK_World::rule_file_name(36), "randomgame");
  EXPECT_STREQ(VORSK_World::rule_file_name(53), "resign");
  EXPECT_EQ(VORSK_World::rule_file_name(54), nullptr);
}

TEST_F(Rule_Files, ASinglePlayerGameWithComputersReadsAndDeletesThemWithoutChecksum) {
  KVO_New_Game_Settings s = g->game->settings(2);
  s.computer[2] = 1;
  ASSERT_TRUE(g->world().new_game(s, 1));
  ASSERT_NE(g->world().rule_system, nullptr) << "the first computer player made the rule engine";
  // The player's script was found in the rule folder and read through every file it loads,
  // into the rule set its strategy module holds, without error.
  const auto& record = g->world().rule_read_errors[2];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data())), "");
  EXPECT_EQ(int32_t(record[392] | record[393] << 8), KVO_Rule_Reader::NO_ERROR);
  EXPECT_EQ(g->world().player_rule_sets[2], 0);
  auto* computer = dynamic_cast<VORSK_Player*>(g->world().get_player(2));
  ASSERT_TRUE(computer && computer->ai);
  EXPECT_EQ(computer->ai->strategy_ai.rule_set, 0);
  EXPECT_EQ(computer->ai->strategy_ai.error_pending, 0);
  ASSERT_NE(g->world().rule_system->rule_set(0), nullptr);
  EXPECT_GT(g->world().rule_system->rule_set(0)->rules.size(), 0u) << "the default scripts' rules were read";
  EXPECT_TRUE(rule_folder_files().empty()) << "every file is deleted again";
  EXPECT_EQ(g->world().rule_file_checksum, 0);
}

// The rule engine comes with the rule-script state of the game: it knows the world and the
// engine, starts with every timer off and unbound wildcards, and holds the game's settings
// as the rule facts compare them (starting resources 0 read as 1, a starting era 0 as 2).
TEST_F(Rule_Files, TheRuleEngineComesWithTheGamesRuleScriptState) {
  struct Case {
    int game_type, map_size, resources, era, cheats, difficulty;
    std::array<int32_t, 8> expected;
  };
  const Case cases[] = {
      {0, 2, 0, 0, 1, 3, {0, 0, 2, 14, 1, 2, 1, 3}},
      {2, 4, 2, 3, 0, 0, {1, 0, 4, 14, 2, 3, 0, 0}},
      {1, 0, 1, 1, 1, 4, {0, 1, 0, 14, 1, 1, 1, 4}},
  };
  for (const Case& c : cases) {
    VORSK_Game& game = *g->recorder;
    game.game_settings.set_game_type(c.game_type);
    game.game_settings.map_size = c.map_size;
    game.game_settings.set_starting_resources(c.resources);
    game.game_settings.set_starting_tech_level(c.era);
    game.set_cheats_enabled(c.cheats);
    game.set_difficulty(c.difficulty);
    KVO_New_Game_Settings s = g->game->settings(3);
    s.computer[2] = 1;
    s.computer[3] = 1;
    ASSERT_TRUE(g->world().new_game(s, 1));
    const KVO_Rule_Script_State* state = g->world().rule_context;
    ASSERT_NE(state, nullptr) << "game type " << c.game_type;
    EXPECT_EQ(state->world, &g->world());
    EXPECT_EQ(state->reader, g->world().rule_system);
    EXPECT_EQ(state->feature_version, 0.29f);
    EXPECT_EQ(state->save_version, 0.14f);
    EXPECT_EQ(state->game_settings, c.expected) << "game type " << c.game_type;
    for (int32_t p = 1; p <= 8; ++p)
      for (int32_t t = 1; t <= 20; ++t) ASSERT_EQ(state->timers->deadline(p, t), -1);
    EXPECT_EQ(state->shared_goals[0], -1);
    EXPECT_EQ(state->current_player, nullptr) << "no player's rules ran yet";
    g->world().reset();
    EXPECT_EQ(g->world().rule_context, nullptr) << "the state goes with the engine";
    EXPECT_EQ(g->world().rule_system, nullptr);
  }
}

// Pointing the state at a computer player reaches that player's AI and unbinds every
// wildcard that an earlier player's rules bound.
TEST_F(Rule_Files, TheRuleContextFollowsThePlayerWhoseRulesRun) {
  KVO_New_Game_Settings s = g->game->settings(3);
  s.computer[3] = 1;
  ASSERT_TRUE(g->world().new_game(s, 1));
  KVO_Rule_Script_State* state = g->world().rule_context;
  ASSERT_NE(state, nullptr);
  auto* computer = dynamic_cast<VORSK_Player*>(g->world().players[3].get());
  ASSERT_NE(computer, nullptr);
  ASSERT_NE(computer->ai, nullptr);
  state->wildcards[4] = {2, 17};
  state->set_rule_context(computer);
  EXPECT_EQ(state->current_player, computer);
  EXPECT_EQ(state->current_ai, computer->ai.get());
  EXPECT_EQ(state->current_build_ai, &computer->ai->build_ai);
  EXPECT_EQ(state->current_information_ai, &computer->ai->information_ai);
  EXPECT_EQ(state->current_tactical_ai, &computer->ai->tactical_ai);
  EXPECT_EQ(computer->ai->tactical_ai.main_ai, computer->ai.get()) << "a module reaches its siblings";
  EXPECT_EQ(computer->ai->tactical_ai.player_number, 3);
  for (const auto& w : state->wildcards) {
    EXPECT_EQ(w.player, -1);
    EXPECT_EQ(w.rule, -1);
  }
  // A player without an AI has no modules to reach.
  state->set_rule_context(g->world().players[1].get());
  EXPECT_EQ(state->current_player, g->world().players[1].get());
  EXPECT_EQ(state->current_ai, nullptr);
  EXPECT_EQ(state->current_tactical_ai, nullptr);
}

TEST_F(Rule_Files, AGameWithoutComputersExtractsNothingButDeletesStrayFiles) {
  ASSERT_TRUE(g->world().new_game(g->game->settings(2), 1));
  EXPECT_EQ(g->world().rule_system, nullptr);
  write_file("stray.per", {1, 2, 3, 4, 5, 6, 7, 8});
  write_file("other.txt", {1});
  set_multiplayer(true);
  g->world().take_rule_files();
  EXPECT_EQ(g->world().rule_file_checksum, 0) << "no computer player: no checksum";
  EXPECT_EQ(rule_folder_files(), std::vector<std::string>{"other.txt"});
}

TEST_F(Rule_Files, TheChecksumXorsWholeWordsOnly) {
  ASSERT_TRUE(g->world().new_game(g->game->settings(2), 1));
  g->world().players[2]->computer_player = 1;
  set_multiplayer(true);
  // The same game with and without a 6-byte file: the difference is its first word only.
  g->world().rule_file_checksum = 0;
  g->world().take_rule_files();
  const int32_t without = g->world().rule_file_checksum;
  EXPECT_NE(without, 0) << "the built-in files were extracted and checksummed";
  write_file("six.per", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  g->world().rule_file_checksum = 0;
  g->world().take_rule_files();
  EXPECT_EQ(uint32_t(g->world().rule_file_checksum ^ without), 0x44332211u);
  EXPECT_TRUE(rule_folder_files().empty());
}

TEST(Rule_File_Names, OnlyPlainNamesOfAtMost64) {
  const std::pair<std::string, bool> cases[] = {
      {"resign", true},  {"A-b_9", true},      {std::string(64, 'x'), true}, {"", false},     {std::string(65, 'x'), false},
      {"..", false},     {"../x", false},      {"a/b", false},               {"a\\b", false}, {"c:x", false},
      {"C:\\x", false},  {"a.per", false},     {"a b", false},               {"\xc3\xa9", false}};
  for (const auto& [name, ok] : cases) EXPECT_EQ(VORSK_World::is_plain_rule_name(name), ok) << name;
}

}  // namespace

namespace {

// A chat line that begins with a number is a taunt: sent here or received from a peer, it
// sets the sender's bit in each flagged recipient's entry of the rule-script state.
TEST_F(Rule_Files, AChatLineWithANumberIsATauntTheRuleScriptsSee) {
  KVO_New_Game_Settings s = g->game->settings(3);
  s.computer[2] = s.computer[3] = 1;
  ASSERT_TRUE(g->world().new_game(s, 1));
  VORSK_Game& game = *g->recorder;
  if (!game.comm_handler) {
    ASSERT_TRUE(game.setup_comm());
  }
  KVO_Comm_Handler& comm = *game.comm_handler;
  // The slots as a game with one human and two computer players has them.
  comm.set_player_state(1, 2);
  comm.set_player_state(2, 4);
  comm.set_player_state(3, 4);
  const KVO_Rule_Script_State& state = *g->world().rule_context;
  const int slot2 = 2, slot3 = 3;
  ASSERT_EQ(game.get_slot_player(slot2), 2);
  ASSERT_EQ(game.get_slot_player(slot3), 3);
  comm.TXChat(1, "NYNNNNNNN", "7 go");
  EXPECT_EQ(state.has_taunt(1, 2, 7), 1);
  EXPECT_EQ(state.has_taunt(1, 3, 7), 0) << "player 3 was not a recipient";
  // From player 3's machine, to players 1 and 2: its record as it arrives in a session.
  comm.multiplayer = true;
  const std::string text = "31 hurry";
  std::vector<uint8_t> body(22 + text.size(), 0);
  body[0] = slot3;
  for (int p = 1; p <= 9; ++p) body[size_t(1 + p)] = p == 1 || p == slot2 ? 'Y' : 'N';
  body[12] = uint8_t(text.size());
  std::memcpy(body.data() + 17, text.data(), text.size());
  comm.EvaluatePlayerMessage(int(body.size()), slot3, 0, KVO_MSG_CHAT, 0, body.data(), int(body.size()));
  EXPECT_EQ(state.has_taunt(3, 2, 31), 1);
  EXPECT_EQ(state.has_taunt(3, 1, 31), 1);
  EXPECT_EQ(state.has_taunt(3, 3, 31), 0);
  comm.multiplayer = false;
  // No number, 0, and a number past the 256 taunts are no taunts.
  for (const char* line : {"hello 5", "0 x", "257", "-3"}) comm.TXChat(1, "YYYYYYYYY", line);
  for (int r = 1; r <= 3; ++r)
    for (int t : {5, 257, 1, 3}) EXPECT_EQ(state.has_taunt(1, r, t), 0) << r << " " << t;
}

}  // namespace
