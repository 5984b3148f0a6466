// Scenario files written from a running headless game: the frame (checked with zlib), the
// older twin, the objects read back with their ids, forced ids that move earlier objects,
// the start positions only, the map size from the width, the embedded rule files and their
// names, and the files refused: another version, a damaged stream.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "ai/vorsk_main_decision_ai.h"
#include "objects/kvo_doppleganger_object.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "scenario/vorsk_scenario.h"
#include "testing/zlib_oracle.h"
#include "world/kvo_civilization.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/tests/scenario_dress.h"
#include "world/tests/services_game.h"
#include "world/vorsk_player.h"

namespace {

namespace fs = std::filesystem;
using services_test::Services_Game;

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
void write_bytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// What identifies an object of a scenario: owner, prototype and tile position, by id.
using Object_Key = std::tuple<int32_t, int16_t, int32_t, int32_t>;
std::map<int32_t, Object_Key> scenario_objects(VORSK_World& w) {
  std::map<int32_t, Object_Key> out;
  for (auto& p : w.players)
    if (p)
      for (auto* list : {p->objects.get(), p->sleeping_objects.get()})
        if (list)
          for (KVO_Static_Object* o : list->listed())
            if (o->master && o->master->type_code != 25)
              out[o->id] = {p->player_number, o->master->id, int32_t(o->x * 16), int32_t(o->y * 16)};
  return out;
}

std::vector<KVO_Static_Object*> all_objects(const KVO_Player& p) {
  std::vector<KVO_Static_Object*> out;
  for (auto* list : {p.objects.get(), p.sleeping_objects.get()})
    if (list) out.insert(out.end(), list->listed().begin(), list->listed().end());
  return out;
}

class Scenario_File : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!services_test::default_data_built()) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<Services_Game>(dir);
    ASSERT_TRUE(g->game->loaded);
    ASSERT_TRUE(g->world().new_game(g->game->settings(2), 1));
    g->game->steps(10);
  }
  // A second game that starts the scenario the first one wrote.
  std::unique_ptr<Services_Game> reader() {
    auto r = std::make_unique<Services_Game>(dir);
    EXPECT_TRUE(r->game->loaded);
    r->game->game->game_settings.set_game_type(3);
    return r;
  }
  KVO_New_Game_Settings scenario_settings(Services_Game& r, const std::string& name) {
    KVO_New_Game_Settings s = r.game->settings(2);
    s.scenario_name = name;
    return s;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<Services_Game> g;
};

// A name without a scenario extension keeps every letter and gains ".scx".
TEST_F(Scenario_File, ABareNameGainsScx) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"default0", "default0.scx"}, {"map.scx", "map.scx"}, {"notes.txt", "notes.txt.scx"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(g->world().save_scenario(c.name)) << c.name;
    EXPECT_TRUE(fs::exists(dir.path() / c.file)) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "defaultx"));
  EXPECT_FALSE(fs::exists(dir.path() / "notes.txx"));
}

TEST_F(Scenario_File, SavingUnderScnWritesScxWhoseStreamZlibInflates) {
  write_bytes(dir.path() / "x.scn", {1, 2, 3});
  ASSERT_TRUE(g->world().save_scenario("x.scn"));
  EXPECT_FALSE(fs::exists(dir.path() / "x.scn")) << "the older twin goes";
  EXPECT_FALSE(fs::exists(dir.path() / "x.scx.part"));
  const std::vector<uint8_t> b = read_bytes(dir.path() / "x.scx");
  ASSERT_GT(b.size(), 8u);
  EXPECT_EQ(std::memcmp(b.data(), "1.22", 4), 0);
  // The raw header: its size counts what follows it (version 2, time, description with its
  // zero, then the custom-objectives flag and the player count).
  const int32_t header = i32_at(b, 4);
  ASSERT_GE(header, 20);
  EXPECT_EQ(i32_at(b, 8), 2);
  const int32_t description = i32_at(b, 16);
  EXPECT_EQ(header, 12 + description + 8);
  if (description > 0) {
    EXPECT_EQ(b[size_t(20 + description - 1)], 0);
  }
  EXPECT_EQ(i32_at(b, 20 + size_t(description) + 4), 2) << "two players take part";
  const size_t at = 8 + size_t(header);
  const std::vector<uint8_t> s = testing_support::zlib_inflate_raw(b.data() + at, b.size() - at);
  ASSERT_GE(s.size(), 4u);
  EXPECT_EQ(i32_at(s, 0), g->world().id_cursor);
}

TEST_F(Scenario_File, AScenarioOfARunningGameStartsWithTheSameObjects) {
  const auto before = scenario_objects(g->world());
  ASSERT_GT(before.size(), 4u);
  ASSERT_TRUE(g->world().save_scenario("round.scx"));
  auto r = reader();
  ASSERT_TRUE(r->world().new_game(scenario_settings(*r, "round.scx"), 1));
  EXPECT_EQ(scenario_objects(r->world()), before);
  EXPECT_EQ(r->world().world_state, KVO_Game_World::STATE_RUNNING);
  EXPECT_EQ(r->world().map->width, g->world().map->width);
  // The players' records came back: resources of the first record.
  for (int i = 1; i <= 2; ++i)
    EXPECT_FLOAT_EQ(r->world().players[size_t(i)]->attribute(0), g->world().players[size_t(i)]->attribute(0));
  // It plays on.
  r->game->steps(5);
  EXPECT_EQ(r->world().world_state, KVO_Game_World::STATE_RUNNING);
}

TEST_F(Scenario_File, GhostsAreLeftOut) {
  // Player 1 keeps two ghosts of player 2's objects beside its own.
  KVO_Player* p1 = g->world().players[1].get();
  KVO_Master_Static_Object* ghost = p1->get_master(243);
  ASSERT_NE(ghost, nullptr);
  ASSERT_EQ(ghost->type_code, 25);
  const auto theirs = all_objects(*g->world().players[2]);
  ASSERT_GE(theirs.size(), 2u);
  for (int i = 0; i < 2; ++i) new KVO_Doppleganger_Object(ghost, p1, theirs[size_t(i)]->x, theirs[size_t(i)]->y, 0, 1, theirs[size_t(i)]);
  auto count_all = [](const KVO_Player& p) {
    size_t n = 0;
    for (auto* list : {p.objects.get(), p.sleeping_objects.get(), p.doppleganger_objects.get()})
      if (list) n += list->listed().size();
    return n;
  };
  const size_t own = all_objects(*p1).size();
  ASSERT_EQ(count_all(*p1), own + 2) << "the ghosts are the player's";
  const auto expected = scenario_objects(g->world());
  ASSERT_TRUE(g->world().save_scenario("ghosts.scx"));
  auto r = reader();
  ASSERT_TRUE(r->world().new_game(scenario_settings(*r, "ghosts.scx"), 1));
  EXPECT_EQ(count_all(*r->world().players[1]), own) << "no ghost was written";
  EXPECT_EQ(scenario_objects(r->world()), expected);
}

TEST_F(Scenario_File, BuildingsMarkedNotSavedAreLeftOut) {
  KVO_Player* p = g->world().players[1].get();
  int32_t marked = -1;
  for (KVO_Static_Object* o : p->objects->listed())
    if (auto* b = dynamic_cast<VORSK_Building_Object*>(o)) {
      b->not_saved = 1;
      marked = o->id;
      break;
    }
  ASSERT_NE(marked, -1) << "the start has a building";
  auto expected = scenario_objects(g->world());
  expected.erase(marked);
  ASSERT_TRUE(g->world().save_scenario("marked.scx"));
  auto r = reader();
  ASSERT_TRUE(r->world().new_game(scenario_settings(*r, "marked.scx"), 1));
  EXPECT_EQ(scenario_objects(r->world()), expected);
}

TEST_F(Scenario_File, AStoredIdAlreadyTakenMovesTheEarlierObject) {
  // A file in which a unit of player 1 carries the id of one of Gaia's objects: Gaia's are
  // read first, so the unit finds its id taken.
  KVO_Static_Object* gaia_object = all_objects(*g->world().players[0]).front();
  KVO_Static_Object* unit = g->world().players[1]->objects->listed().back();
  const int32_t taken = gaia_object->id, own = unit->id;
  const int16_t gaia_prototype = gaia_object->master->id, unit_prototype = unit->master->id;
  unit->id = taken;   // only while the file is written
  const bool saved = g->world().save_scenario("ids.scx");
  unit->id = own;
  ASSERT_TRUE(saved);
  auto r = reader();
  ASSERT_TRUE(r->world().new_game(scenario_settings(*r, "ids.scx"), 1));
  KVO_Static_Object* now = r->world().get_object(taken);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->owner->player_number, 1) << "the object read later keeps its stored id";
  EXPECT_EQ(now->master->id, unit_prototype);
  EXPECT_EQ(r->world().get_object(own), nullptr) << "no object under the unit's real id";
  // The earlier object lives on under a new id from the cursor; Gaia's others keep theirs.
  std::set<int32_t> written;
  for (KVO_Static_Object* o : all_objects(*g->world().players[0])) written.insert(o->id);
  std::vector<KVO_Static_Object*> renumbered;
  for (KVO_Static_Object* o : all_objects(*r->world().players[0])) {
    EXPECT_NE(o->id, taken);
    EXPECT_EQ(r->world().get_object(o->id), o);
    if (!written.count(o->id)) renumbered.push_back(o);
  }
  ASSERT_EQ(renumbered.size(), 1u);
  EXPECT_EQ(renumbered[0]->master->id, gaia_prototype);
  EXPECT_GE(renumbered[0]->id, g->world().id_cursor);
}

TEST_F(Scenario_File, WithTheFlagOnlyStartPositionsAreRead) {
  ASSERT_TRUE(g->world().save_scenario("starts.scx"));
  std::vector<std::pair<int32_t, int32_t>> firsts;
  for (int i = 1; i <= 2; ++i) {
    KVO_Static_Object* o = g->world().players[size_t(i)]->objects->listed().front();
    firsts.push_back({int32_t(o->x), int32_t(o->y)});
  }
  auto r = reader();
  KVO_New_Game_Settings s = r->game->settings(2);
  r->world().prepare_new_map(s, 5);
  const size_t objects_before = r->world().players[1]->objects ? r->world().players[1]->objects->listed().size() : 0;
  ASSERT_TRUE(r->world().load_scenario((dir.path() / "starts.scx").c_str(), s, 1));
  std::vector<std::pair<int32_t, int32_t>> got;
  for (int i = 1; i <= 2; ++i) {
    KVO_Player* p = r->world().players[size_t(i)].get();
    EXPECT_EQ(p->objects ? p->objects->listed().size() : 0, objects_before) << "no objects for the players";
    got.push_back({p->start_x, p->start_y});
  }
  // The slots were dealt out at random: each player took one of the two starts.
  std::sort(firsts.begin(), firsts.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, firsts);
}

TEST_F(Scenario_File, AnotherVersionIsRefusedAndTheWorldStays) {
  ASSERT_TRUE(g->world().save_scenario("old.scx"));
  std::vector<uint8_t> b = read_bytes(dir.path() / "old.scx");
  std::memcpy(b.data(), "1.21", 4);
  write_bytes(dir.path() / "old.scx", b);
  const auto objects = scenario_objects(g->world());
  EXPECT_EQ(g->world().load_scenario("old.scx", g->game->settings(2)), 0);
  EXPECT_EQ(scenario_objects(g->world()), objects);
}

TEST_F(Scenario_File, ADamagedScenarioIsRefusedWholeAndNothingStays) {
  ASSERT_TRUE(g->world().save_scenario("cut.scx"));
  const std::vector<uint8_t> whole = read_bytes(dir.path() / "cut.scx");
  for (size_t keep : {size_t(6), size_t(40), whole.size() / 2, whole.size() - 3}) {
    write_bytes(dir.path() / "cut.scx", std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(keep)));
    auto r = reader();
    EXPECT_EQ(r->world().new_game(scenario_settings(*r, "cut.scx"), 1), 0) << keep;
    EXPECT_TRUE(scenario_objects(r->world()).empty()) << keep;
  }
}

TEST_F(Scenario_File, AFailedSaveKeepsThePreviousFile) {
  ASSERT_TRUE(g->world().save_scenario("keep.scx"));
  const std::vector<uint8_t> before = read_bytes(dir.path() / "keep.scx");
  // A folder where the temporary file would go makes the save fail.
  fs::create_directory(dir.path() / "keep.scx.part");
  EXPECT_EQ(g->world().save_scenario("keep.scx"), 0);
  EXPECT_EQ(read_bytes(dir.path() / "keep.scx"), before);
}

TEST(Scenario_Map_Size, ByTheLoadedWidth) {
  const std::pair<int, int> cases[] = {{120, 0}, {144, 1}, {168, 2}, {220, 4}, {240, 5}, {255, 5},
                                       {200, 3}, {64, 3},  {0, 3}};
  for (auto [width, size] : cases) EXPECT_EQ(VORSK_World::map_size_for_width(width), size) << width;
}

TEST_F(Scenario_File, ALoadedScenarioSetsTheMapSizeFromItsWidth) {
  ASSERT_TRUE(g->world().save_scenario("size.scx"));
  auto r = reader();
  r->game->game->game_settings.map_size = 1;
  ASSERT_TRUE(r->world().new_game(scenario_settings(*r, "size.scx"), 1));
  EXPECT_EQ(r->game->game->game_settings.map_size, 3) << "a 64-wide map is of no listed width";
}

// Gaia takes the ninth slot's civilisation when that slot has a starting level: a prototype
// it lacks is cloned from that civilisation, one it has takes that one's values in place, so
// Gaia's objects keep their record and what is Gaia's own stays; the source is left alone.
TEST_F(Scenario_File, GaiaTakesTheNinthSlotsCivilisationAndItsPrototypes) {
  VORSK_World& w = g->world();
  ASSERT_NE(w.vorsk_scenario(), nullptr);
  VORSK_Scenario& info = *w.vorsk_scenario();
  KVO_Player& gaia = *w.players[0];
  ASSERT_GE(w.civilizations.size(), 2u);
  KVO_Civilization& civ = *w.civilizations[1];
  constexpr int16_t TREE = 349, GUARD = 100;
  KVO_Static_Object* tree = nullptr;
  for (KVO_Static_Object* o : all_objects(gaia))
    if (o->master && o->master->id == TREE) tree = o;
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(civ.prototypes[TREE] && civ.prototypes[GUARD]);
  KVO_Master_Static_Object* own = gaia.masters[TREE].get();
  ASSERT_EQ(tree->master, own);
  civ.prototypes[TREE]->hit_points = int16_t(own->hit_points + 7);
  const uint8_t source_d = civ.prototypes[TREE]->value_d;
  own->available = 0;
  gaia.masters[GUARD].reset();
  // Without a starting level for the slot nothing changes.
  info.set_player_civilization(8, 1);
  info.set_starting_era(8, -1);
  EXPECT_EQ(w.setup_players_from_scenario(), 1);
  EXPECT_EQ(gaia.civilization, 0);
  EXPECT_EQ(gaia.masters[GUARD], nullptr);
  info.set_starting_era(8, 0);
  EXPECT_EQ(w.setup_players_from_scenario(), 1);
  EXPECT_EQ(gaia.civilization, 1);
  ASSERT_NE(gaia.masters[GUARD], nullptr) << "cloned";
  EXPECT_NE(gaia.masters[GUARD].get(), civ.prototypes[GUARD].get());
  EXPECT_EQ(gaia.masters[GUARD]->id, GUARD);
  EXPECT_EQ(gaia.masters[TREE].get(), own) << "the record stays where its objects point";
  EXPECT_EQ(tree->master->hit_points, civ.prototypes[TREE]->hit_points);
  EXPECT_EQ(own->id, TREE);
  EXPECT_EQ(own->available, 0) << "Gaia's own availability is kept";
  EXPECT_EQ(civ.prototypes[TREE]->value_d, source_d);
  // A civilisation the world does not have changes nothing.
  info.set_player_civilization(8, int32_t(w.civilizations.size()));
  EXPECT_EQ(w.setup_players_from_scenario(), 1);
  EXPECT_EQ(gaia.civilization, 1);
}

// The embedded rule files: a plain name is written to the rule folder, any other is dropped.
TEST_F(Scenario_File, EmbeddedRuleFilesLandOnlyInTheRuleFolderUnderPlainNames) {
  const fs::path ai = dir.path() / "ai";
  fs::create_directories(ai);
  std::snprintf(g->game->info.folders[program_info::AI_FOLDER], sizeof g->game->info.folders[0], "%s/",
                ai.string().c_str());
  struct Case {
    std::string name;
    bool written;
  } cases[] = {{"good_name-1", true}, {"../evil", false},    {"sub/evil", false}, {"sub\\evil", false},
               {"c:evil", false},     {"C:\\evil", false},   {"ev il", false},    {std::string(65, 'a'), false},
               {std::string(64, 'b'), true}};
  std::set<fs::path> sources;   // the files the scenarios are written from
  for (const Case& c : cases) {
    const fs::path source = ai / (c.name + ".per");
    std::error_code ec;
    fs::create_directories(source.parent_path(), ec);
    std::ofstream(source, std::ios::binary) << "rules of " << c.name;
    if (fs::exists(source)) sources.insert(fs::weakly_canonical(source));
    g->world().scenario_info->set_file_kind_name(KVO_Scenario::RULES, 0, c.name);
    g->world().scenario_info->set_rules_choice(0, 0);
    ASSERT_TRUE(g->world().save_scenario("rules.scx")) << c.name;
    fs::remove_all(dir.path() / "data");
    const fs::path rules = VORSK_World::rule_folder(), own = rules.parent_path().parent_path();
    fs::remove_all(rules, ec);
    auto r = reader();
    r->game->game->game_settings.set_game_type(0);
    ASSERT_TRUE(r->world().new_game(r->game->settings(2), 1));
    ASSERT_TRUE(r->world().load_scenario("rules.scx", r->game->settings(2))) << c.name;
    // Nothing lands beside the scenario or elsewhere in the process's own folder, whatever the
    // name; a plain one lands in the rule folder.
    std::vector<std::string> found;
    for (const fs::path& root : {dir.path(), own})
      for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".per" && !sources.count(fs::weakly_canonical(e.path())))
          found.push_back(fs::relative(e.path(), root).string());
    if (c.written) {
      ASSERT_EQ(found, std::vector<std::string>{"load/" + c.name + ".per"}) << c.name;
      std::ifstream in(rules / (c.name + ".per"));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "rules of " + c.name);
    } else {
      EXPECT_TRUE(found.empty()) << c.name << ": " << (found.empty() ? "" : found[0]);
    }
  }
}

}  // namespace

namespace {
// For scenario_file_reader.py: a scenario of the running game and what it must hold (the id
// cursor, the map size, then per player its object ids in file order).
TEST_F(Scenario_File, WriteFilesForPythonReader) {
  const char* out = std::getenv("SKARN_SCENARIOS_OUT");
  if (!out) GTEST_SKIP() << "run by scenario_file_reader.py";
  ASSERT_TRUE(scenario_dress::write_picture());
  scenario_dress::dress(*g->world().vorsk_scenario());
  ASSERT_TRUE(g->world().save_scenario("python.scx"));
  fs::copy_file(dir.path() / "python.scx", fs::path(out) / "python.scx", fs::copy_options::overwrite_existing);
  std::ofstream expected(fs::path(out) / "python.txt");
  expected << g->world().id_cursor << " " << g->world().map->width << " " << g->world().map->height << "\n";
  for (auto& p : g->world().players) {
    for (KVO_Static_Object* o : all_objects(*p))
      if (o->master->type_code != 25) expected << o->id << " ";
    expected << "\n";
  }
}
}  // namespace
