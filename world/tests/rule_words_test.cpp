// The words a new game gives its computer players' rule scripts on the default world: the
// shared constants (a golden list of the whole table), the game's preprocessor symbols by
// its settings, and each computer player's own constants and civilisation symbol.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ai/kvo_rule_constants.h"
#include "ai/kvo_rule_reader.h"
#include "ai/kvo_rule_script_state.h"
#include "app/vorsk_game.h"
#include "testing/golden_picture.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/tests/services_game.h"
#include "world/vorsk_world.h"

namespace {

using services_test::Services_Game;
using Table = KVO_Symbol_Table;

class Rule_Words : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!services_test::default_data_built()) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<Services_Game>(dir);
    ASSERT_TRUE(g->game->loaded);
  }
  VORSK_World& world() { return g->world(); }
  VORSK_Game_Settings& settings() { return g->recorder->game_settings; }
  // A new game with computer players 2 and 3 (civilisations c2 and c3) and a human 1.
  void start(int c2 = 1, int c3 = 2) {
    KVO_New_Game_Settings s = g->game->settings(3);
    s.computer[2] = s.computer[3] = 1;
    s.civilization[2] = c2;
    s.civilization[3] = c3;
    ASSERT_TRUE(world().new_game(s, 1));
    ASSERT_NE(world().rule_system, nullptr);
  }
  const KVO_Rule_Reader& reader() { return *world().rule_system; }
  bool symbol(const char* name) { return reader().global_symbols().find(name, Table::SYMBOL) != nullptr; }
  int32_t constant(const char* name) {
    const auto* s = reader().global_symbols().find(name, Table::CONSTANT);
    return s ? s->id : -9999;
  }
  const Table& own(int player) {
    const Table* t = reader().set_symbols(world().player_rule_sets[size_t(player)]);
    EXPECT_NE(t, nullptr) << "player " << player << " has a rule set";
    return *t;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<Services_Game> g;
};

constexpr const char* MAP_SYMBOLS[] = {
    "DESERT-MAP", "WATER-MASS-MAP", "SEA-MAP", "FOREST-MAP", "SHORELINE-MAP", "LAND-MASS-MAP", "SPACE-MASS-MAP",
    "NOVA-LAKE-MAP", "FORTRESS-MAP", "NOVA-ASSAULT-MAP", "PRECIPICE-MAP", "LAND-SATELLITES-MAP",
    "SPACE-SATELLITES-MAP", "LARGE-SEA-MAP", "PLANETS-AND-MOONS-MAP", "SEARCH-AND-DESTROY-MAP", "RIVERS-MAP",
    "TEAM-LAND-SATELLITES-MAP", "TEAM-SPACE-SATELLITES-MAP", "TUNDRA-MAP", "FLATS-MAP", "SAVANNAH-MAP", "SWAMP-MAP",
    "ARENA-MAP", "MOTHERLODE-MAP", "ICE-LAKE-MAP", "RAIDERS-MAP", "OMBREL-WORLD-TARROWEN-MAP",
    "OMBREL-WORLD-QUENMIRE-MAP", "CUSTOM-MAP", "SCENARIO-MAP"};

// Each game defines exactly one map-type symbol, the scenario one for types without a name.
TEST_F(Rule_Words, OneMapTypeSymbolByTheGamesMapType) {
  const std::pair<int, const char*> cases[] = {{28, "SCENARIO-MAP"}, {34, "SCENARIO-MAP"}, {8, "SCENARIO-MAP"},
                                               {53, "SCENARIO-MAP"}, {14, "LAND-MASS-MAP"}, {11, "SEA-MAP"},
                                               {10, "WATER-MASS-MAP"}, {31, "SAVANNAH-MAP"}, {52, "CUSTOM-MAP"},
                                               {49, "OMBREL-WORLD-QUENMIRE-MAP"}};
  for (const auto& [type, expected] : cases) {
    settings().set_map_type(type);
    start();
    ASSERT_EQ(world().rule_context->game_settings[KVO_Rule_Script_State::MAP_TYPE], type);
    for (const char* s : MAP_SYMBOLS) EXPECT_EQ(symbol(s), std::string(s) == expected) << "type " << type << ": " << s;
    world().reset();
  }
}

// Starting resources, era, difficulty, population and the game type choose their symbols;
// values without one define none.
TEST_F(Rule_Words, TheGamesSettingsChooseTheirSymbols) {
  struct Case {
    int resources, era, difficulty, population, game_type;
    std::vector<const char*> defined, undefined;
    int32_t stored_resources;
  } cases[] = {
      {0, 0, 3, 60, 0, {"LOW-RESOURCES-START", "TECH-LEVEL-1-START", "DIFFICULTY-EASY"},
       {"MEDIUM-RESOURCES-START", "POPULATION-CAP-50", "POPULATION-CAP-75", "DEATH-MATCH"}, 1},
      {3, 4, 0, 75, 2, {"HIGH-RESOURCES-START", "TECH-LEVEL-3-START", "DIFFICULTY-HARDEST", "POPULATION-CAP-75",
                        "DEATH-MATCH"},
       {"LOW-RESOURCES-START", "TECH-LEVEL-1-START", "TERMINATE-THE-COMMANDER"}, 3},
      {2, 6, 4, 200, 1, {"MEDIUM-RESOURCES-START", "POST-TECH-LEVEL-4-START", "DIFFICULTY-EASIEST",
                         "POPULATION-CAP-200", "TERMINATE-THE-COMMANDER"},
       {"DEATH-MATCH", "POPULATION-CAP-25"}, 2},
      {1, 3, 2, 25, 6, {"LOW-RESOURCES-START", "TECH-LEVEL-2-START", "POPULATION-CAP-25", "MONUMENT-RACE"},
       {"EMPEROR"}, 1},
  };
  for (const Case& c : cases) {
    settings().set_starting_resources(c.resources);
    settings().set_starting_tech_level(c.era);
    settings().set_population_cap(c.population);
    settings().set_game_type(c.game_type);
    g->recorder->set_difficulty(c.difficulty);
    start();
    EXPECT_EQ(world().rule_context->game_settings[KVO_Rule_Script_State::STARTING_RESOURCES], c.stored_resources);
    for (const char* s : c.defined) EXPECT_TRUE(symbol(s)) << s;
    for (const char* s : c.undefined) EXPECT_FALSE(symbol(s)) << s;
    world().reset();
  }
}

// Each computer player's set holds its own number and civilisation and its civilisation's
// symbol; two players of one civilisation each have it, and none of it is shared.
TEST_F(Rule_Words, EachComputerPlayerHasItsOwnWords) {
  start(1, 1);
  // The default scripts hold no rule yet, so each read failed and cleared its set with its
  // words; they are defined again as the new game defined them before reading.
  define_ai_script_symbols(world(), false, world().player_rule_sets);
  for (int p : {2, 3}) {
    const Table& t = own(p);
    const auto* number = t.find("my-player-number", Table::CONSTANT);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->id, p);
    ASSERT_NE(t.find("my-civ", Table::CONSTANT), nullptr);
    EXPECT_EQ(t.find("my-civ", Table::CONSTANT)->id, 1);
    EXPECT_EQ(t.find("my-unique-unit-line", Table::CONSTANT)->id, 0) << "the default civilisations have none";
    EXPECT_NE(t.find("Northmen", Table::SYMBOL), nullptr) << p;
    EXPECT_EQ(t.find("Rivermen", Table::SYMBOL), nullptr) << p;
  }
  EXPECT_FALSE(symbol("Northmen")) << "a civilisation's symbol is no shared one";
  EXPECT_EQ(world().player_rule_sets[1], -1) << "the human player has no rule set";
  world().reset();
  start(1, 2);
  define_ai_script_symbols(world(), false, world().player_rule_sets);
  EXPECT_NE(own(3).find("Rivermen", Table::SYMBOL), nullptr);
  EXPECT_EQ(own(3).find("Northmen", Table::SYMBOL), nullptr);
}

// Data names: the first five researches always, later ones only with a researcher; a name
// that matches an earlier word keeps the earlier value; the fixed words and sn- names.
TEST_F(Rule_Words, SharedWordsFromTheWorldAndTheFixedTables) {
  auto& defs = world().research->definitions();
  ASSERT_GE(defs.size(), 6u);
  ASSERT_EQ(defs[0].location, -1) << "the first research has no researcher in the default world";
  defs[5].location = -1;
  KVO_Master_Static_Object* worker = world().civilizations[0]->prototypes[83].get();
  ASSERT_NE(worker, nullptr);
  worker->name = "food";
  start();
  EXPECT_EQ(constant(defs[0].name.c_str()), 0);
  EXPECT_EQ(constant(defs[4].name.c_str()), 4);
  EXPECT_EQ(constant(defs[5].name.c_str()), -9999) << defs[5].name;
  EXPECT_EQ(constant("food"), 0) << "the resource came first";
  EXPECT_EQ(constant("custom_map"), 52);
  EXPECT_EQ(constant("scenario-map"), -1);
  EXPECT_EQ(constant("sn-blot-size"), 136);
  EXPECT_EQ(constant("sn-desired-number-transport-escorts"), 66);
  EXPECT_EQ(constant("this-any-neutral"), 111);
  EXPECT_EQ(constant("every-neutral"), -205);
  EXPECT_EQ(constant("Northmen"), 1);
  EXPECT_EQ(constant("Gaia"), 0);
}

// The default world's shared table, bucket by bucket in chain order. Regenerate with
// SKARN_UPDATE_GOLDEN=1 after a deliberate change of the words or the default world.
TEST_F(Rule_Words, TheDefaultWorldsSharedTableIsItsGoldenList) {
  start();
  std::ostringstream out;
  const Table& t = reader().global_symbols();
  for (uint32_t b = 0; b < t.bucket_count(); ++b)
    for (const Table::Symbol& s : t.bucket(b)) out << b << " " << int(s.kind) << " " << s.id << " " << s.name << "\n";
  const std::string golden = SKARN_SOURCE_DIR "/world/tests/golden/rule_words.txt";
  if (testing_support::updating_goldens()) std::ofstream(golden) << out.str();
  std::ifstream in(golden);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(out.str(), expected.str());
  EXPECT_NE(out.str().find(" 2 109 Command Centre\n"), std::string::npos);
  EXPECT_NE(out.str().find(" 2 931 Trade Cart\n"), std::string::npos);
  EXPECT_NE(out.str().find(" 2 118 Worker \n"), std::string::npos) << "the first of three workers named alike";
  EXPECT_NE(out.str().find(" 2 83 Worker\n"), std::string::npos);
  EXPECT_NE(out.str().find(" 2 14 land-mass\n"), std::string::npos);
}

}  // namespace
