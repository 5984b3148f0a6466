// The scenario records of a scenario file from a running headless game: the information
// written, read and written again byte for byte; a game from the file with its players' start
// values, stances, objectives and computer-player files; names that must not become paths; and
// the timed object script run by the world step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ai/vorsk_main_decision_ai.h"
#include "app/core/bitmap_file.h"
#include "app/core/compressed_stream.h"
#include "media/kvo_picture.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "platform/files.h"
#include "scenario/vorsk_scenario.h"
#include "testing/zlib_oracle.h"
#include "world/kvo_victory_conditions.h"
#include "world/tests/scenario_dress.h"
#include "world/tests/services_game.h"
#include "world/vorsk_player.h"

namespace {

namespace fs = std::filesystem;
using namespace scenario_dress;
using cs = compressed_stream;
using services_test::Services_Game;

std::vector<uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class Scenario_Records : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!services_test::default_data_built()) GTEST_SKIP() << "the default data is not built";
    g = std::make_unique<Services_Game>(dir);
    ASSERT_TRUE(g->game->loaded);
    ASSERT_TRUE(g->world().new_game(g->game->settings(2), 1));
    g->game->steps(3);
  }
  VORSK_Scenario& info() { return *g->world().vorsk_scenario(); }
  // A new game of the scenario the first game wrote, through the world's scenario start.
  std::unique_ptr<Services_Game> play(const std::string& name, std::vector<int> computers = {}) {
    auto r = std::make_unique<Services_Game>(dir);
    EXPECT_TRUE(r->game->loaded);
    r->game->game->game_settings.set_game_type(3);
    KVO_New_Game_Settings s = r->game->settings(2);
    for (int c : computers) s.computer[size_t(c)] = 1;
    s.scenario_name = name;
    EXPECT_TRUE(r->world().new_game(s, 1));
    return r;
  }
  testing_support::Temp_Dir dir;
  std::unique_ptr<Services_Game> g;
};

std::vector<uint8_t> record_bytes(VORSK_Scenario& s, const fs::path& file) {
  const int h = cs::open_write(file.string());
  EXPECT_GE(h, 0);
  s.write(h);
  EXPECT_EQ(cs::close(h), 0);
  return read_bytes(file);
}

TEST_F(Scenario_Records, WriteReadWriteGivesTheSameBytes) {
  ASSERT_TRUE(write_picture());
  dress(info());
  for (int32_t i = 0; i < KVO_Scenario::SLOTS; ++i) info().set_player_name(i, "slot " + std::to_string(i));
  const std::vector<uint8_t> first = record_bytes(info(), dir.path() / "a.rec");
  ASSERT_NE(info().get_bitmap(), nullptr);
  EXPECT_EQ(info().get_bitmap()->width, 5);
  fs::remove("pic.bmp");   // the stored picture is kept without its file
  const int h = cs::open_read((dir.path() / "a.rec").string());
  ASSERT_GE(h, 0);
  stream_read_failed = 0;
  VORSK_Scenario back(h, &g->world(), 1);
  cs::close(h);
  ASSERT_EQ(stream_read_failed, 0);
  EXPECT_EQ(back.get_player_name(15), "slot 15");
  EXPECT_EQ(back.get_message(5), "message 5");
  EXPECT_EQ(back.get_message_id(3), 990003);
  ASSERT_TRUE(back.get_embedded_text(KVO_Scenario::CITY_PLAN, 1));
  EXPECT_EQ(*back.get_embedded_text(KVO_Scenario::CITY_PLAN, 1), bytes_of("plan of two\n"));
  EXPECT_EQ(back.timed_script->events.size(), 3u);
  EXPECT_EQ(back.get_start_value(1, 5), 205);
  const std::vector<uint8_t> second = record_bytes(back, dir.path() / "b.rec");
  EXPECT_EQ(testing_support::zlib_inflate_raw(second.data(), second.size()),
            testing_support::zlib_inflate_raw(first.data(), first.size()))
      << "the missing files keep the embedded texts";
}

// A damaged record is refused: every cut of it sets the stream's read-failed flag.
TEST_F(Scenario_Records, ACutRecordFailsTheRead) {
  dress(info());
  const std::vector<uint8_t> whole = record_bytes(info(), dir.path() / "a.rec");
  const std::vector<uint8_t> inflated = testing_support::zlib_inflate_raw(whole.data(), whole.size());
  const int n = int(inflated.size());
  ASSERT_GT(n, 100);
  for (int keep : {3, 40, n / 2, n - 1}) {
    const int w = cs::open_write((dir.path() / "cut.rec").string());
    cs::write(w, inflated.data(), uint32_t(keep));
    cs::close(w);
    const int r = cs::open_read((dir.path() / "cut.rec").string());
    VORSK_Scenario cut(r, &g->world(), 1);
    EXPECT_EQ(stream_read_failed, 1) << keep;
    cs::close(r);
  }
}

TEST_F(Scenario_Records, AGameFromTheFileTakesItsStartValuesStancesAndFiles) {
  // A technology player 1 could research: the scenario takes it away.
  auto& live = dynamic_cast<VORSK_Player&>(*g->world().players[1]);
  int32_t technology = -1;
  for (int32_t n = 0; n < 500 && technology < 0; ++n)
    if (live.research_state_of(n) != -1 && live.research_state_of(n) != 3) technology = n;
  ASSERT_GE(technology, 0);
  ASSERT_NE(g->world().players[2]->get_master(12)->available, 0);
  dress(info());
  info().add_disabled_technology(0, technology);
  ASSERT_TRUE(g->world().save_scenario("dressed.scx"));
  auto r = play("dressed.scx");
  VORSK_World& w = r->world();
  ASSERT_NE(w.vorsk_scenario(), nullptr);
  EXPECT_EQ(w.vorsk_scenario()->get_message(2), "message 2");
  // Start values 2, 3, 0, 1 and 5 give attributes 0, 2, 3, 1 and 9.
  for (int p = 1; p <= 2; ++p) {
    const KVO_Player& player = *w.players[size_t(p)];
    const int base = 100 * p;
    EXPECT_FLOAT_EQ(player.attribute(0), float(base + 2)) << p;
    EXPECT_FLOAT_EQ(player.attribute(2), float(base + 3)) << p;
    EXPECT_FLOAT_EQ(player.attribute(3), float(base + 0)) << p;
    EXPECT_FLOAT_EQ(player.attribute(1), float(base + 1)) << p;
    EXPECT_FLOAT_EQ(player.attribute(9), float(base + 5)) << p;
    EXPECT_EQ(player.get_allied_victory(), 1) << p;
  }
  // Stance 0 (ally) gives setting 4, 1 (neutral) setting 3.
  auto& p1 = dynamic_cast<VORSK_Player&>(*w.players[1]);
  auto& p2 = dynamic_cast<VORSK_Player&>(*w.players[2]);
  EXPECT_EQ(p1.diplomacy_setting[2], 4);
  EXPECT_EQ(p2.diplomacy_setting[1], 3);
  // The start settings: player 2's disabled building is unavailable to it, player 1's
  // disabled technology is out of its reach.
  ASSERT_NE(p2.get_master(12), nullptr);
  EXPECT_EQ(p2.get_master(12)->available, 0);
  EXPECT_EQ(p2.get_master(12)->availability_lock, 1);
  ASSERT_NE(p1.get_master(12), nullptr);
  EXPECT_EQ(p1.get_master(12)->availability_lock, 0);
  EXPECT_EQ(p1.research_state_of(technology), -1);
  // Victory type 2 keeps no custom objectives; the creation record of player 1 is there.
  ASSERT_NE(w.players[1]->victory, nullptr);
  const auto& objectives = w.players[1]->victory->objectives;
  const auto create = std::find_if(objectives.begin(), objectives.end(),
                                   [](const KVO_Victory_Objective& o) { return o.kind == OBJECTIVE_CREATE; });
  ASSERT_NE(create, objectives.end());
  EXPECT_EQ(create->prototype, 83);
  EXPECT_EQ(create->count, 5);
  EXPECT_EQ(create->group, 1);
  // The city plan of player 2 (slot 1) is the embedded text, in a 0600 file of the private
  // folder; nothing of it is left in the shared temporary folder.
  const std::string plan = platform::private_folder() + "temp_CityPlan1.tmp";
  ASSERT_TRUE(fs::exists(plan)) << plan;
  EXPECT_EQ(fs::status(plan).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_bytes(plan), bytes_of("plan of two\n"));
  EXPECT_TRUE(platform::is_private_file(plan));
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "temp_CityPlan1.tmp"));
  EXPECT_EQ(fs::status(platform::private_folder()).permissions(), fs::perms::owner_all);
  // The game's end takes the file with it.
  w.reset();
  EXPECT_FALSE(fs::exists(plan));
}

// A computer player of a scenario game reads its slot's city plan: the plan embedded in the
// file, or, without one, the plan of that name in the AI folder.
TEST_F(Scenario_Records, AScenariosCityPlanReachesItsComputerPlayer) {
  // The AI folder (the game's folder, here the test's own).
  const fs::path folder = g->game->info.folder(program_info::AI_FOLDER);
  const struct {
    const char* name;
    const char* embedded;   // null: nothing embedded
    const char* in_folder;  // the AI folder's plan, made after the scenario is written
    size_t items;
  } cases[] = {{"town_plan", "5 5 0 2 2 1 70 House\n-4 3 0 2 2 1 12 Barracks\n", nullptr, 2},
               {"later_plan", nullptr, "// one place\n6 -2 0 2 2 1 70 House\n", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(folder / (std::string(c.name) + ".cty"));
    info().set_file_kind_name(KVO_Scenario::CITY_PLAN, 1, c.name);
    info().set_embedded_text(KVO_Scenario::CITY_PLAN, 1,
                             c.embedded ? std::optional<std::vector<uint8_t>>(bytes_of(c.embedded)) : std::nullopt);
    const std::string file = std::string(c.name) + ".scx";
    ASSERT_TRUE(g->world().save_scenario(file.c_str()));
    if (c.in_folder) std::ofstream(folder / (std::string(c.name) + ".cty")) << c.in_folder;
    auto r = play(file, {2});
    auto* p2 = dynamic_cast<VORSK_Player*>(r->world().players[2].get());
    ASSERT_NE(p2, nullptr);
    ASSERT_TRUE(p2->ai) << "player 2 is a computer player";
    const VORSK_Construction_AI& plan = p2->ai->construction_ai;
    EXPECT_EQ(plan.plan.size(), c.items);
    EXPECT_TRUE(plan.log.empty()) << (plan.log.empty() ? "" : plan.log.front());
    for (const auto& item : plan.plan) EXPECT_TRUE(item.master == 70 || item.master == 12) << item.master;
  }
}

// Stored names become paths only when they are plain file names.
TEST_F(Scenario_Records, OnlyPlainNamesResolveToAFile) {
  const std::string folder = g->game->info.folder(program_info::AI_FOLDER);
  const struct {
    std::string name;
    std::string path;
  } cases[] = {{"good", folder + "good.per"},
               {"../x", ""},
               {"C:x", ""},
               {"a/b", ""},
               {"a\\b", ""},
               {"tab\there", ""},
               {std::string(223, 'n'), folder + std::string(223, 'n') + ".per"},
               {"RandomGame", folder + "RandomGame.per"}};
  for (const auto& c : cases) {
    info().set_file_kind_name(KVO_Scenario::RULES, 3, c.name);
    EXPECT_EQ(info().get_rules_file(3, 1), c.path) << c.name;
  }
  // The two default names give the bare name.
  char none[64] = {}, build_default[64] = {};
  g->game->game->copy_string(4014, none, sizeof none);
  g->game->game->copy_string(4015, build_default, sizeof build_default);
  ASSERT_NE(std::string(none), std::string(build_default));
  for (const char* d : {none, build_default}) {
    info().set_file_kind_name(KVO_Scenario::CITY_PLAN, 3, d);
    EXPECT_EQ(info().get_city_plan_file(3, 1), d);
    info().set_file_kind_name(KVO_Scenario::BUILD_LIST, 3, d);
    EXPECT_EQ(info().get_build_list_file(3, 1), d);
  }
  // A bad name embeds nothing when the scenario is written.
  fs::create_directories(dir.path() / "outside");
  std::ofstream(dir.path() / "outside" / "secret.per") << "not for sharing";
  info().set_file_kind_name(KVO_Scenario::RULES, 4, "../outside/secret");
  ASSERT_TRUE(g->world().save_scenario("bad.scx"));
  auto r = play("bad.scx");
  EXPECT_FALSE(r->world().scenario_info->get_embedded_text(KVO_Scenario::RULES, 4));
  EXPECT_EQ(r->world().scenario_info->get_embedded_length(KVO_Scenario::RULES, 4), 0);
}

TEST_F(Scenario_Records, AccessorRules) {
  VORSK_Scenario& s = info();
  for (int32_t i = 0; i < 16; ++i) s.set_player_ai_type(i, 3);
  s.set_player_ai_type(0, 0);
  s.set_player_ai_type(1, 6);
  const int32_t expected[16] = {0, 0, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(s.get_player_ai_type(i), expected[i]) << i;
  s.set_player_name(2, "kept");
  s.set_player_name_id(2, 990123);
  EXPECT_EQ(s.get_player_name(2), "kept") << "an id without a text keeps the name";
  s.set_allied_victory(0);
  s.set_victory_type(4);
  EXPECT_EQ(s.get_allied_victory(), 0);
  s.set_victory_type(2);
  EXPECT_EQ(s.get_allied_victory(), 1);
  const int32_t before = s.get_diplomacy(0, 1);
  s.set_diplomacy(0, 1, 2);
  EXPECT_EQ(s.get_diplomacy(0, 1), before) << "2 is no stance";
  EXPECT_EQ(s.get_diplomacy(16, 0), -1);
  for (int n = 0; n < 30; ++n) EXPECT_EQ(s.add_disabled_technology(0, n), 1);
  EXPECT_EQ(s.add_disabled_technology(0, 30), 0);
  EXPECT_EQ(s.get_disabled_technology(0, 30), -1);
}

// A row per objective record kind and variant, against the objectives the players get.
TEST_F(Scenario_Records, ObjectiveRecordsBecomeThePlayersObjectives) {
  VORSK_World& w = g->world();
  KVO_Static_Object* own = w.players[1]->objects->listed().front();
  KVO_Static_Object* theirs = w.players[2]->objects->listed().front();
  const int32_t own_number = own->id + 1, their_number = theirs->id + 1;
  struct Row {
    std::vector<std::pair<int, int32_t>> fields;   // field, value; field 8 is the kind
    uint8_t kind;
    int32_t attribute_or_prototype;
  };
  const Row rows[] = {
      {{{8, 1}, {0, 83}, {1, 1}}, OBJECTIVE_DESTROY_ALL, 83},
      {{{8, 1}, {0, 83}, {2, 2}, {9, 4}}, OBJECTIVE_DESTROY_COUNT, 83},
      {{{8, 1}, {2, 2}}, OBJECTIVE_DEFEAT_PLAYER, -1},
      {{{8, 1}, {11, their_number}}, OBJECTIVE_DESTROY, -1},
      {{{8, 2}, {0, 83}, {9, 3}, {4, 1}, {5, 1}, {6, 9}, {7, 9}}, OBJECTIVE_CREATE_IN_AREA, 83},
      {{{8, 2}, {0, 83}, {9, 3}}, OBJECTIVE_CREATE, 83},
      {{{8, 3}, {11, own_number}, {12, their_number}}, OBJECTIVE_BRING_TO_OBJECT, -1},
      {{{8, 3}, {11, own_number}, {4, 2}, {5, 2}, {6, 4}, {7, 4}}, OBJECTIVE_BRING_TO_AREA, -1},
      {{{8, 4}, {10, 0}, {9, 50}}, OBJECTIVE_ATTRIBUTE, 3},
      {{{8, 4}, {10, 1}, {9, 50}}, OBJECTIVE_ATTRIBUTE, 1},
      {{{8, 4}, {10, 2}, {9, 50}}, OBJECTIVE_ATTRIBUTE, 0},
      {{{8, 4}, {10, 3}, {9, 50}}, OBJECTIVE_ATTRIBUTE, 2},
      {{{8, 4}, {10, 4}, {9, 50}}, OBJECTIVE_ATTRIBUTE, 11},
      {{{8, 4}, {10, 5}, {9, 50}}, OBJECTIVE_ATTRIBUTE, 6},
      {{{8, 4}, {10, 6}, {9, 50}}, OBJECTIVE_EXPLORE, -1},
      {{{8, 5}, {11, their_number}}, OBJECTIVE_CAPTURE, -1},
      {{{8, 6}, {10, 7}, {9, 20}}, OBJECTIVE_ATTRIBUTE, 7},
      {{{8, 7}, {10, 12}}, OBJECTIVE_RESEARCH, -1},
  };
  // Player 1 holds the first twelve rows, player 2 the others.
  for (size_t n = 0; n < std::size(rows); ++n) {
    VORSK_Scenario::Objective_Record& r = *info().objective(n < 12 ? 0 : 1, int32_t(n % 12));
    for (auto [field, value] : rows[n].fields) r[size_t(field)] = value;
  }
  ASSERT_TRUE(w.save_scenario("objectives.scx"));
  auto game = play("objectives.scx");
  // The list holds the newest objective first.
  auto in_order = [&](int p) {
    const auto& list = game->world().players[size_t(p)]->victory->objectives;
    return std::vector<KVO_Victory_Objective>(list.rbegin(), list.rend());
  };
  for (int p = 1; p <= 2; ++p) {
    const auto got = in_order(p);
    const size_t first = p == 1 ? 0 : 12, last = p == 1 ? 12 : std::size(rows);
    ASSERT_EQ(got.size(), last - first) << p;
    for (size_t n = first; n < last; ++n) {
      const KVO_Victory_Objective& o = got[n - first];
      EXPECT_EQ(o.kind, rows[n].kind) << n;
      EXPECT_EQ(o.group, 1) << n;
      const int32_t value = o.kind == OBJECTIVE_ATTRIBUTE ? o.count : o.prototype;
      const int32_t wanted = rows[n].attribute_or_prototype;
      EXPECT_TRUE(wanted < 0 || value == wanted) << n << ": " << value;
    }
  }
  const auto p1 = in_order(1);
  EXPECT_EQ(p1[1].player, game->world().players[2].get());
  EXPECT_EQ(p1[3].second_object, game->world().get_object(theirs->id));
  EXPECT_FLOAT_EQ(p1[4].x1, 9.0f);
}

// Victory type 4: the five values in groups 8 to 12, or all in group 8.
TEST_F(Scenario_Records, TheCustomVictoryValuesBecomeObjectives) {
  const struct {
    int32_t all;
    int32_t explore;
    std::vector<std::pair<uint8_t, int32_t>> groups_amounts;
  } cases[] = {
      {0, 250, {{8, 100}, {9, 11}, {10, 12}, {11, 13}, {12, 15}}},
      {1, 40, {{8, 40}, {8, 11}, {8, 12}, {8, 13}, {8, 15}}},
      {0, 0, {{9, 11}, {10, 12}, {11, 13}, {12, 15}}},
  };
  for (const auto& c : cases) {
    info().set_victory_type(4);
    info().set_all_objectives(c.all);
    info().set_victory_value(4, c.explore);
    for (int k : {1, 2, 3, 5}) info().set_victory_value(k, 10 + k);
    ASSERT_TRUE(g->world().save_scenario("custom.scx"));
    auto game = play("custom.scx");
    const auto& list = game->world().players[1]->victory->objectives;
    const std::vector<KVO_Victory_Objective> got(list.rbegin(), list.rend());
    ASSERT_EQ(got.size(), c.groups_amounts.size()) << c.explore;
    for (size_t n = 0; n < got.size(); ++n) {
      EXPECT_EQ(got[n].group, c.groups_amounts[n].first) << c.explore << " " << n;
      EXPECT_EQ(got[n].amount, c.groups_amounts[n].second) << c.explore << " " << n;
    }
  }
}

// The timed script runs from the world step: a make event at time 0, a move of what it made,
// a removal, and an event whose time is the last run.
TEST_F(Scenario_Records, TheWorldStepRunsTheTimedScript) {
  VORSK_World& w = g->world();
  KVO_Timed_Script& script = *info().timed_script;
  script.events.clear();
  script.last_run = -1.0f;
  const float now = float(w.time) * 0.001f;
  auto event = [](float time, uint8_t kind, int16_t key) {
    KVO_Timed_Event e;
    e.time = time, e.kind = kind, e.prototype = 83, e.player = 1, e.x = 20, e.y = 21, e.subject_key = key;
    return e;
  };
  script.events.push_back(event(0.0f, KVO_Timed_Event::MAKE, 7));
  KVO_Timed_Event target = event(0.0f, KVO_Timed_Event::TARGET, 9);
  target.target_key = 7;
  script.events.push_back(target);
  script.events.push_back(event(now + 0.5f, KVO_Timed_Event::REMOVE, 7));
  script.events.push_back(event(now + 0.5f, KVO_Timed_Event::MOVE, 7));
  script.events.push_back(event(now + 0.5f, KVO_Timed_Event::MAKE, 8));
  script.events.push_back(event(now + 0.6f, KVO_Timed_Event::MAKE, 8));
  // A player the world does not have makes nothing.
  KVO_Timed_Event stranger = event(0.0f, KVO_Timed_Event::MAKE, 11);
  stranger.player = 12;
  script.events.push_back(stranger);
  const size_t before = w.players[1]->objects->listed().size();
  g->game->steps(1);
  ASSERT_EQ(w.players[1]->objects->listed().size(), before + 1) << "time 0 runs at the first run";
  const int32_t made = script.events[0].subject;
  ASSERT_GE(made, 0);
  EXPECT_EQ(script.events[1].target, made) << "the make event gives the events that target its key";
  // An event due exactly at the last run never runs.
  script.events[4].time = script.last_run;
  g->game->steps(10);
  EXPECT_EQ(script.events[3].subject, -1) << "the removed subject is dropped before the move";
  KVO_Static_Object* o = w.get_object(made);
  EXPECT_TRUE(!o || o->state >= 3);
  int makes = 0;
  for (const KVO_Timed_Event& e : script.events) makes += e.kind == KVO_Timed_Event::MAKE && e.subject >= 0;
  EXPECT_EQ(makes, 2) << "the first make and the one after the last run";
  EXPECT_EQ(script.events.back().subject, -1);
}

}  // namespace

namespace {
// The seeds of the scenario records' fuzz target (fuzz/corpus/scenario_records/): the raw
// header and the information, uncompressed, of a new and of a dressed scenario.
TEST_F(Scenario_Records, WriteFuzzSeeds) {
  const char* out = std::getenv("SKARN_FUZZ_SEEDS_OUT");
  if (!out) GTEST_SKIP() << "run by hand to renew fuzz/corpus/scenario_records/";
  ASSERT_TRUE(write_picture());
  auto write_seed = [&](VORSK_Scenario& s, const char* name) {
    compression_enabled = 0;
    const int h = cs::open_write((fs::path(out) / name).string());
    VORSK_Scenario_Header(&s).write(h);
    s.write(h);
    cs::close(h);
    compression_enabled = 1;
  };
  VORSK_Scenario plain(&g->world());
  write_seed(plain, "new_scenario");
  dress(info());
  write_seed(info(), "dressed_scenario");
}
}  // namespace
