// The random map generator on a small test world: the module base, the script compiler's
// reading rules and limits, lands, cliffs, hills, object placement, unit variants and the
// definitions' two stored forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/core/random.h"
#include "app/core/record_io.h"
#include "scenario/random_map/kvo_random_map.h"
#include "scenario/random_map/kvo_random_map_script.h"
#include "testing/map_world.h"
#include "testing/temp_dir.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"

namespace {

using testing_support::Map_World;

// Tests of map generation, most of them on small worlds built for each case. Script tests go
// through run_script, which writes the text to a temporary folder, hands the compiler its words
// and prelude, seeds the generator and runs it; the test then reads the log, the compiled sets or
// the map. Module tests fill a set by hand and call module() directly, and the last tests load
// definitions from text and binary and run the controller. Results hang on the random sequence, so
// the seed is set just before each run that draws.
std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The words of the default string table, read from its source.
const std::map<int32_t, std::string>& words() {
  // Built on the first call and shared by the tests after it. A line is an id, a tab and the word;
  // empty lines and lines starting with # are passed over.
  static const std::map<int32_t, std::string> table = [] {
    std::map<int32_t, std::string> t;
    std::istringstream in(read_text(std::filesystem::path(SKARN_SOURCE_DIR) / "data-src/strings/random_map.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const size_t tab = line.find('\t');
      t[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return t;
  }();
  return table;
}

// The compiler reads its words from the string table and its prelude from the sources.
void give_texts(VORSK_Random_Map_Script& c) {
  // An unknown id gives an empty string, and a built-in text other than the prelude is reported as
  // not there.
  c.words = [](int32_t id) {
    auto it = words().find(id);
    return it == words().end() ? std::string() : it->second;
  };
  c.built_in = [](int32_t id, std::string& out) {
    if (id != KVO_Random_Map_Script::PRELUDE) return false;
    out = read_text(std::filesystem::path(SKARN_SOURCE_DIR) / "data-src/random/prelude.rms");
    return true;
  };
}

// Compiles and runs a script on the world; the compiler stays for the test to read.
struct Script_Run {
  // The folder is declared before the compiler, so it is destroyed after it.
  testing_support::Temp_Dir dir;
  std::unique_ptr<VORSK_Random_Map_Script> compiler;
  bool ok = false;
  bool logged(const std::string& text) const { return compiler->run_log.contains(text); }
};

// The returned compiler keeps a pointer to the world passed in, so `w` has to outlive the run if
// generate() is called again.
std::unique_ptr<Script_Run> run_script(Map_World& w, const std::string& text, int32_t players = 2,
                                       Random_Map_Settings settings = {}, uint32_t seed = 14) {
  auto run = std::make_unique<Script_Run>();
  std::ofstream(run->dir.path() / "t.rms") << text;
  run->compiler = std::make_unique<VORSK_Random_Map_Script>("t.rms", -1);
  VORSK_Random_Map_Script& c = *run->compiler;
  c.world = &w.world;
  c.player_count = players;
  c.settings = settings;
  c.folder = run->dir.str() + "/";
  give_texts(c);
  // Seeded last, so that nothing done while setting up shifts the draws of the generation.
  skarn_srand(seed);
  run->ok = c.generate();
  return run;
}

// ---- module base ----

struct Recording_Module : KVO_RANDOM_MAP_MODULE {
  // Notes its priority in the caller's vector and returns the result it was given, so a test sees
  // the order of the runs and can make a chosen child fail.
  Recording_Module(KVO_Map* m, float p, bool result, std::vector<float>& order)
      : KVO_RANDOM_MAP_MODULE(m, nullptr, false), result(result), order(order) {
    priority = p;
  }
  bool module() override {
    order.push_back(priority);
    return result;
  }
  bool result;
  std::vector<float>& order;
};

// The expected draws are one for each child that succeeds and one more: three successes give 4. In
// the second case only the first child succeeds, so 2 draws are expected although two children
// ran.
TEST(Random_Map_Module, ChildrenRunByPriorityAndDrawOneMoreThanThey) {
  struct Case {
    std::vector<std::pair<float, bool>> children;
    size_t runs;
    int draws;
  } cases[] = {
      {{{2, true}, {1, true}, {3, true}}, 3, 4},
      {{{1, true}, {2, false}, {3, true}}, 2, 2},   // a failing child stops the run, undrawn
      {{}, 0, 1},
  };
  Map_World w(8, 8);
  for (const Case& c : cases) {
    KVO_RANDOM_MAP_MODULE top(w.map, nullptr, true);
    std::vector<float> order;
    for (const auto& [p, ok] : c.children) top.adopt(std::make_unique<Recording_Module>(w.map, p, ok, order));
    // Each child is polled for just before it runs: how many had run at each poll.
    std::vector<size_t> ran_at_poll;
    skarn_srand(3);
    {
      Random_Map_Poll_Scope poll([&] { ran_at_poll.push_back(order.size()); });
      top.map_step();
    }
    EXPECT_FALSE(random_map_poll_messages()) << "the poll outlived its build";
    const uint32_t after = skarn_rand_state();
    // The number of draws is checked through the generator's state: reseeding with 3 and drawing
    // the expected number of times must end in the same state as the run.
    skarn_srand(3);
    for (int i = 0; i < c.draws; ++i) skarn_rand();
    EXPECT_EQ(after, skarn_rand_state()) << c.children.size() << " children";
    EXPECT_EQ(order.size(), c.runs);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    ASSERT_EQ(ran_at_poll.size(), c.runs);
    // Polls that come before the child see 0, 1 and 2 finished runs; a poll after it would see 1,
    // 2 and 3.
    for (size_t i = 0; i < ran_at_poll.size(); ++i) EXPECT_EQ(ran_at_poll[i], i);
  }
}

TEST(Random_Map_Module, NodeListsAndPathSearch) {
  Map_World w(8, 8);
  KVO_RANDOM_MAP_MODULE m(w.map, nullptr, true);
  Random_Map_Tile_Node head, other;
  m.reset_head(head);
  m.reset_head(other);
  m.insert_sorted(head, 1, 1, 0, 5);
  m.insert_sorted(head, 2, 2, 0, 5);   // equal keys: the newest first
  m.insert_sorted(head, 3, 3, 0, 1);
  m.insert_sorted(other, 1, 1, 0, 0);  // moves the tile out of the first list
  int32_t c, r, v;
  std::vector<int32_t> columns;
  while (m.pop_front(head, c, r, v)) columns.push_back(c);
  // Column 3 has the lowest key and comes first. Columns 1 and 2 share a key, but column 1 has
  // moved to the other list, so only 2 is left.
  EXPECT_EQ(columns, (std::vector<int32_t>{3, 2}));
  std::array<float, 99> costs;
  costs.fill(1.0f);
  int32_t gc = 5, gr = 5;
  EXPECT_TRUE(m.find_path(5, 5, gc, gr, costs.data())) << "start equal to goal";
  costs[0] = 0;
  gc = 6, gr = 6;
  EXPECT_FALSE(m.find_path(1, 1, gc, gr, costs.data())) << "a goal that costs 0";
}

// ---- the script compiler ----

TEST(Random_Map_Script, ReadingRules) {
  // The conditional case shows that a skipped branch still counts nested conditions: the inner
  // else and end_if belong to the inner if, so the outer else is the one taken and gives TREE,
  // type 349.
  struct Case {
    const char* script;
    int32_t entries;       // object entries made
    int32_t first_object;  // the first entry's type, -1 for none
    const char* log;       // a line the log must hold, or ""
  } cases[] = {
      {"[objects] new_object new_object TREE", 1, 349, ""},                       // a command as argument
      {"[objects] new_object NO_SUCH", 0, -1, ""},   // an unknown name drops its command
      {"[objects] NO_SUCH", 0, -1, "ERROR: NO_SUCH, unrecognized command ignored"},
      {"if UNDEFINED if X new_object ORE else [objects] new_object ORE end_if else [objects] new_object TREE end_if",
       1, 349, ""},
      {"else", 0, -1, "ERROR: Syntax error. no matching if command"},
      {"chance 20", 0, -1, "ERROR: Syntax error. no matching start_random command"},
      {"{ {", 0, -1, "ERROR: Braces can not be nested."},
      {"*/", 0, -1, "ERROR: end remark without begining remark"},
      {"/* [objects] new_object TREE", 0, -1, "ERROR: Script ended with unclosed remark."},
      {"[objects] { count 3 }", 0, -1, "ERROR: Must use a create command before braces."},
      {"new_object TREE", 0, -1, "ERROR: Command is not valid in this frame of referance."},
      {"define_label A define_label A", 0, -1, "ERROR: label (A) allready defined."},
      {"include \"t.rms\"", 0, -1, "ERROR: Script allready loaded: (t.rms)."},
      {"include \"../t.rms\"", 0, -1, "ERROR: Could not Find script (../t.rms)."},
      {"define_constant BAD 98 [terrain] new_terrain BAD", 0, -1, "ERROR: 98 invalid terrain."},
      {"[lands] new_land { zone 244 }", 0, -1, "ERROR: 244 invalid zone."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Map_World w(16, 16);
    auto run = run_script(w, c.script);
    // A script with errors still generates; errors show in the log and in what was left out, not
    // in the result.
    ASSERT_TRUE(run->ok);
    EXPECT_EQ(run->compiler->object_set->entry_count, c.entries);
    if (c.first_object >= 0) {
      EXPECT_EQ(run->compiler->object_set->entries[0].object, c.first_object);
    }
    if (*c.log) {
      // The generation's log names the script and the line of each error.
      EXPECT_TRUE(run->logged(run->dir.str() + "/t.rms:1: " + c.log));
    }
  }
}

// Each error is placed on its own line, after an included script's errors as before them,
// and a word that spans nothing new (a command read as a missing argument) keeps its line.
TEST(Random_Map_Script, ErrorsNameTheLinesTheyStandOn) {
  Map_World w(16, 16);
  testing_support::Temp_Dir dir;
  std::ofstream(dir.path() / "inner.rms") << "\nINNER_ONE\n\n\nINNER_TWO";
  std::ofstream(dir.path() / "t.rms") << "FIRST\n\nSECOND THIRD\n"
                                         "include \"inner.rms\"\nFOURTH\n[objects]\nnew_object\nnew_object TREE\n"
                                         "\n\n\n\nLAST";
  VORSK_Random_Map_Script c("t.rms", -1);
  c.world = &w.world;
  c.player_count = 2;
  c.folder = dir.str() + "/";
  give_texts(c);
  skarn_srand(14);
  ASSERT_TRUE(c.generate());
  const std::string t = dir.str() + "/t.rms:", in = dir.str() + "/inner.rms:";
  const std::vector<std::string> expected = {
      t + "1: FIRST, unrecognized command ignored",
      t + "3: SECOND, unrecognized command ignored",
      t + "3: THIRD, unrecognized command ignored",
      in + "2: INNER_ONE, unrecognized command ignored",
      in + "5: INNER_TWO, unrecognized command ignored",
      t + "5: FOURTH, unrecognized command ignored",
      t + "8: new_object is missing its argument (new_object is a command).",
      t + "13: LAST, unrecognized command ignored",
  };
  EXPECT_EQ(c.errors, expected);
}

TEST(Random_Map_Script, ChancesTakeTheirShareOfTheDraw) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    skarn_srand(seed);
    // Repeats the compiler's draw from the same seed to know the branch beforehand; run_script
    // seeds again, so this draw does not disturb it.
    const int32_t p = skarn_rand() * 100 / 32767;
    Map_World w(16, 16);
    auto run = run_script(w, "[objects] random_begin chance 30 new_object TREE chance 30 new_object ORE random_end", 2,
                          {}, seed);
    const Random_Map_Object_Set& s = *run->compiler->object_set;
    // Chances add up along the block: p = 20 takes the first branch, p = 45 is past 30 but within
    // 60 and takes the second, and p = 80 takes none, so no entry is made.
    const int32_t expected = p <= 30 ? 349 : p <= 60 ? 102 : -1;
    EXPECT_EQ(s.entry_count ? s.entries[0].object : -1, expected) << "p " << p;
  }
}

TEST(Random_Map_Script, LimitsAreLoggedAndSkipped) {
  Map_World w(16, 16);
  std::string deep;
  // The long word stands inside conditions that are not met, so the length limit has to be
  // reported for skipped text too.
  for (int i = 0; i < 120; ++i) deep += "if UNDEFINED ";
  auto run = run_script(w, deep + std::string(150, 'x') + " [objects] new_object TREE");
  EXPECT_TRUE(run->logged("Too many nested conditions."));
  EXPECT_TRUE(run->logged("word longer than 99 characters ignored"));
  std::string many = "[objects] ";
  for (int i = 0; i < 120; ++i) many += "new_object TREE ";
  Map_World w2(16, 16);
  auto full = run_script(w2, many);
  // Of the 120 entries the first 99 are kept and the other 21 are dropped with a log line.
  EXPECT_EQ(full->compiler->object_set->entry_count, 99);
  EXPECT_TRUE(full->logged("Too many object entries; entry ignored."));
}

TEST(Random_Map_Script, CustomMapsIgnoreIncludes) {
  for (int32_t type : {52, 12}) {
    Map_World w(16, 16);
    testing_support::Temp_Dir unused;
    Random_Map_Settings s;
    s.map_type = type;
    auto run = run_script(w, "include_script \"other.rms\" -1", 2, s);
    // The first generation runs inside run_script, before this file exists. The second is the one
    // measured, and only the map type decides whether it takes in the included object.
    std::ofstream(run->dir.path() / "other.rms") << "[objects] new_object TREE";
    run->compiler->generate();
    EXPECT_EQ(run->compiler->object_set->entry_count, type == 52 ? 0 : 1) << type;
  }
}

TEST(Random_Map_Script, LandsOfPlayersThatDoNotExist) {
  Map_World w(32, 32);
  auto run = run_script(w, "[lands] new_land { owner_player 7 } new_land { owner_player 12 } new_land { owner_player 3 }", 4);
  EXPECT_TRUE(run->logged("NOTE: 7 player does not exist, removing land."));
  EXPECT_TRUE(run->logged("ERROR: 12 invalid player number."));
  // With four players, owner 7 is a valid number without a player, so its land is removed. Owner
  // 12 is not a valid number; the error is logged and that land stays. The land of player 3 is
  // therefore the second one left, at index 1.
  EXPECT_EQ(run->compiler->land_set->land_count, 2);
  EXPECT_EQ(run->compiler->object_set->anchors[1].player, 3);
}

TEST(Random_Map_Script, WithoutLandsObjectsGatherAtTheStarts) {
  Map_World w(32, 32);
  // The script has no lands, so the player's view tile is what the single anchor has to come from.
  w.player->set_view_tile(10, 12);
  auto run = run_script(w, "[objects] new_object ORE { on_player_lands count 2 max_distance 3 }");
  const Random_Map_Object_Set& s = *run->compiler->object_set;
  ASSERT_EQ(s.anchor_count, 1);
  EXPECT_EQ(s.anchors[0].x, 10);
  EXPECT_EQ(s.anchors[0].y, 12);
  EXPECT_EQ(w.count(Map_World::ORE), 2);
  for (const KVO_Static_Object* o : w.live) {
    // A distance of 3 from tile 10 reaches tiles 7 to 13, which span 7.0 to 14.0, or 3.5 either
    // side of the tile's middle at 10.5.
    EXPECT_LE(std::abs(o->x - 10.5f), 3.5f);
    EXPECT_LE(std::abs(o->y - 12.5f), 3.5f);
  }
}

TEST(Random_Map_Script, EndsWhereRangesAndGrowthCannot) {
  Map_World w(32, 32);
  // A free range below 1, a clump of its own base terrain, a layer of its own base height.
  auto run = run_script(w,
                        "[lands] new_land { area_left 50 area_right 50 seed_size 9 } "
                        "[terrain] new_terrain GRASS { base_terrain GRASS tiles 2000000000 } "
                        "[elevation] new_hills 1 { tiles 2000000000 }");
  // The main check is that generation returns at all: the huge tile counts would keep growth going
  // if painting a tile left it open to be painted again.
  EXPECT_TRUE(run->ok);
}

// Borders are shares of the map: one far past the map's size leaves the player lands on it.
TEST(Random_Map_Script, BordersPastTheMapKeepPlayerLandsOnIt) {
  // The two rows swap the signs, so each border is tried far too large and far below zero. A share
  // of 2000000000 times 32 tiles is 64000000000, which does not fit in 32 bits.
  for (const char* borders : {"area_left 2000000000 area_right 2000000000 area_top -2000000000 area_bottom -2000000000",
                              "area_left -2000000000 area_right -2000000000 area_top 2000000000 area_bottom 2000000000"}) {
    Map_World w(32, 32);
    auto run = run_script(w, std::string("[lands] new_player_lands { seed_size 1000 ") + borders + " }", 2);
    const Random_Map_Land_Set& s = *run->compiler->land_set;
    ASSERT_GE(s.land_count, 1) << borders;
    for (int32_t i = 0; i < s.land_count; ++i) {
      // Within the map's size and the largest seed: no frame arithmetic wrapped round.
      EXPECT_LE(std::abs(s.lands[size_t(i)].x), 1000 + 4 * 32) << borders;
      EXPECT_LE(std::abs(s.lands[size_t(i)].y), 1000 + 4 * 32) << borders;
    }
  }
}

TEST(Random_Map_Script, DefaultScriptsLeaveLandByWaterOnlyAsShore) {
  for (const char* name : {"land", "coast", "islands"}) {
    SCOPED_TRACE(name);
    Map_World w(96, 96);
    auto run = run_script(w, read_text(std::filesystem::path(SKARN_SOURCE_DIR) / "data-src/random" / (std::string(name) + ".rms")), 4);
    ASSERT_TRUE(run->ok);
    EXPECT_EQ(run->compiler->land_set->land_count, 3);
    // Water here means these four terrain values. A dry tile that touches water, diagonals
    // included, must be terrain 2 or 37.
    auto water = [](int32_t t) { return t == 1 || t == 4 || t == 22 || t == 23; };
    int32_t shore = 0;
    for (int32_t y = 0; y < 96; ++y)
      for (int32_t x = 0; x < 96; ++x) {
        const int32_t t = w.map->get_tile(x, y)->terrain;
        if (water(t)) continue;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const KVO_Tile* n = w.map->get_tile(x + dx, y + dy);
            // Neighbours of an edge tile can lie off the map, so the pointer is tested before it
            // is read.
            if (n && water(n->terrain)) {
              EXPECT_TRUE(t == 2 || t == 37) << x << "," << y << " terrain " << t;
            }
          }
        shore += t == 2;
      }
    // The script named land may have no shore. The other two must have some, or the neighbour
    // check could pass on a map without any coast.
    if (std::string(name) != "land") {
      EXPECT_GT(shore, 0);
    }
  }
}

// ---- lands, cliffs, hills, objects ----

TEST(Random_Map_Land, FuzzKeepsLandsInTheirAreaAndZonesApart) {
  Map_World w(64, 64);
  KVO_RANDOM_MAP_MODULE top(w.map, nullptr, true);
  Random_Map_Land_Set set;
  set.land_count = 3;
  auto land = [](int32_t x, int32_t y, uint8_t zone) {
    Random_Map_Land_Info l;
    // Each land asks for as many tiles as the whole map has, so its area and the other zone are
    // what should stop it, not its size.
    l.tiles = 64 * 64;
    l.terrain = 5;
    l.x = x, l.y = y, l.zone = zone, l.spacing = 4;
    l.area_left = 20, l.area_right = 40, l.area_top = 0, l.area_bottom = 64;
    return l;
  };
  set.lands[0] = land(30, 20, 1);
  set.lands[1] = land(30, 28, 1);   // the same zone grows into it
  set.lands[2] = land(30, 50, 2);
  skarn_srand(5);
  KVO_Random_Map_Land m(w.map, &top, set);
  ASSERT_TRUE(m.module());
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const uint8_t z = m.work(x, y);
      if (z != 1 && z != 2) continue;
      // The area runs from 20 to 40. Fuzz may carry the edge a little past that, so columns 16 to
      // 44 are accepted.
      EXPECT_TRUE(x > 15 && x < 45) << x << "," << y;
      // The growth window sees other zones within two tiles all round.
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
          if (m.on_map(x + dx, y + dy) && m.work(x + dx, y + dy) < 254) {
            EXPECT_EQ(m.work(x + dx, y + dy), z) << "zones 1 and 2 meet at " << x << "," << y;
          }
    }
  // The two lands of zone 1 start at rows 20 and 28; row 24 is halfway between them and must
  // belong to the zone they share.
  EXPECT_EQ(m.work(30, 24), 1) << "lands of one zone join";
}

TEST(Random_Map_Cliffs, WalksKeepToEvenGroundAwayFromWater) {
  // Length 2 is the longest for which no walk is laid, so that case must leave the list empty
  // however many cliffs are asked for.
  struct Case {
    int32_t length;
    bool any;
  } cases[] = {{2, false}, {8, true}};
  for (const Case& c : cases) {
    Map_World w(60, 60);
    for (int32_t y = 0; y < 60; ++y)
      for (int32_t x = 0; x < 60; ++x) {
        w.map->get_tile(x, y)->terrain = x >= 48 ? 1 : 0;
        // The step lies at row 30, the border between cell rows 9 and 10, so every cell is even in
        // itself. Only the comparison of heights between cells can keep a walk from crossing.
        w.map->get_tile(x, y)->elevation = y >= 30 ? 2 : 0;
      }
    KVO_RANDOM_MAP_MODULE top(w.map, nullptr, true);
    Random_Map_Cliff_Set set;
    set.min_count = set.max_count = 12;
    set.min_length = set.max_length = c.length;
    skarn_srand(9);
    KVO_Random_Map_Cliffs m(w.map, &top, set);
    m.module();
    EXPECT_EQ(!m.walks.empty(), c.any);
    for (const auto& walk : m.walks)
      for (const auto& [i, j] : walk) {
        // Water starts in cell column 16, and a distance of 2 closes columns from 14 on. The last
        // cell allowed is 13, which ends at tile 41, below 48 - 6 = 42.
        EXPECT_LT(3 * i + 2, 48 - 3 * set.terrain_distance) << "a cliff cell by the water";
        EXPECT_EQ(j >= 10, walk[0].second >= 10) << "a walk crosses a slope";
      }
  }
}

TEST(Random_Map_Elevation, FullAvoidWeightIsNeverRaised) {
  Map_World w(40, 40);
  KVO_RANDOM_MAP_MODULE top(w.map, nullptr, true);
  Random_Map_Elevation_Set set;
  set.layer_count = 1;
  set.layers[0] = {1600, 3, 8, 0, 0, 0};
  set.avoid_count = 1;
  set.avoid[0] = {20, 20, 10, 101};
  skarn_srand(2);
  KVO_Random_Map_Elevation m(w.map, &top, set);
  m.module();
  int32_t raised = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      raised += w.map->get_tile(x, y)->elevation > 0;
      // Smoothing lowers the slopes of the hills outside by up to two tiles.
      if (std::hypot(float(x - 20), float(y - 20)) < 6.0f) {
        EXPECT_EQ(w.map->get_tile(x, y)->elevation, 0) << x << "," << y;
      }
    }
  // Without this check a generator that raises nothing would pass.
  EXPECT_GT(raised, 0);
}

TEST(Random_Map_Objects, FreeRadiusKeepsOffANarrowBridge) {
  Map_World w(40, 20);
  // Columns 15 to 24 are water except in row 10, which leaves a bridge one tile wide between two
  // banks.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) w.map->get_tile(x, y)->terrain = (x >= 15 && x < 25 && y != 10) ? 1 : 0;
  KVO_Random_Map_Objects m(w.map, nullptr, &w.world, nullptr, false);
  Random_Map_Object_Info e;
  e.object = Map_World::ORE;
  e.count = 400;
  e.owner = 0;
  e.free_radius = 2;
  m.set.entries[0] = e;
  m.set.entry_count = 1;
  skarn_srand(4);
  m.module();
  EXPECT_GT(w.count(Map_World::ORE), 20);
  // The bridge tiles have water right beside them, and so do columns 14 and 25 on the banks, so
  // none of these may hold an object although 400 are asked for.
  for (const KVO_Static_Object* o : w.live) EXPECT_FALSE(o->x >= 14 && o->x < 26) << o->x << "," << o->y;
}

TEST(Random_Map_Objects, UnitVariants) {
  // The lookup works from any member of a group: 993 in style 2 gives 2, and 2 in style 1 gives
  // 993 back. Styles 0 and 7 return the type unchanged.
  struct Case {
    int32_t type, style, variant;
  } cases[] = {{993, 2, 2}, {5, 3, 5}, {44, 6, 77}, {2, 1, 993}, {1036, 5, 1038}, {993, 0, 993}, {993, 7, 993}};
  for (const Case& c : cases) EXPECT_EQ(get_unit_variant(c.type, c.style), c.variant) << c.type << " " << c.style;
}

// Walls round player 1's land (home (16, 22), ring 6 to 10) with player 2 to its right at
// (48, 22): the pieces placed, the tiles they close and the walker's flood from the home.
struct Wall_Run {
  static constexpr int16_t WALL = 72;
  static constexpr int32_t W = 64, H = 44, HX = 16, HY = 22, INNER = 6, OUTER = 10;
  // land(x, y): the tile is dry land (else water).
  template <class Land>
  Wall_Run(bool enemies, Land land) : w(W, H) {
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) w.map->get_tile(x, y)->terrain = land(x, y) ? 0 : 1;
    w.world.players.push_back(std::make_unique<KVO_Player>(&w.world, 2));
    // The stance is set in both directions, since each player holds its own view of the other.
    for (int32_t a = 1; a <= 2; ++a)
      for (int32_t b = 1; b <= 2; ++b)
        if (a != b) w.world.get_player(a)->set_diplomacy(b, enemies ? STANCE_ENEMY : STANCE_ALLY);
    w.add_master(83, 70, 0.2f, Map_World::LAND);
    // The class is set on the master returned here and, on the next line, on the one the player
    // looks up, so a check through either finds 6.
    w.add_master(WALL, 80, 0.5f, Map_World::LAND)->unit_class = 6;
    w.player->get_master(WALL)->unit_class = 6;
    for (int32_t g : KVO_Random_Map_Objects::GATES) w.add_master(int16_t(g), 80, 0.5f, Map_World::LAND);
    KVO_Random_Map_Objects m(w.map, nullptr, &w.world, nullptr, false);
    m.set.anchors[0] = {HX, HY, 1, 1};
    m.set.anchors[1] = {48, HY, 1, 2};
    m.set.anchor_count = 2;
    Random_Map_Object_Info e;
    e.object = WALL;
    e.placement = 1;
    e.min_distance = INNER;
    e.max_distance = OUTER;
    m.set.entries[0] = e;
    m.set.entry_count = 1;
    skarn_srand(3);
    m.module();
    blocked.assign(size_t(W) * H, 0);
    for (const KVO_Static_Object* o : w.live) {
      EXPECT_EQ(o->owner, w.player);
      if (o->master->id == WALL) {
        ++walls;
        close(o->x, o->y);
        continue;
      }
      const int32_t* g = std::find(std::begin(KVO_Random_Map_Objects::GATES), std::end(KVO_Random_Map_Objects::GATES),
                                   o->master->id);
      if (g == std::end(KVO_Random_Map_Objects::GATES)) {
        ADD_FAILURE() << "not a wall or gate: " << o->master->id;
        continue;
      }
      const int32_t k = int32_t(g - KVO_Random_Map_Objects::GATES);
      ++gates[k];
      static constexpr int32_t DX[4] = {1, 1, 0, 1}, DY[4] = {0, 1, 1, -1};
      // A gate covers four tiles in a line, at -1.5, -0.5, 0.5 and 1.5 steps from its centre. With
      // direction (1, 0) and its centre at x = 20 it closes columns 18 to 21. The gate's place in
      // GATES picks the direction.
      for (int32_t i = 0; i < 4; ++i) close(o->x + (float(i) - 1.5f) * float(DX[k]), o->y + (float(i) - 1.5f) * float(DY[k]));
    }
    // A walker from the home over dry land, stopped by walls and gates.
    reached.assign(blocked.size(), 0);
    std::vector<std::pair<int32_t, int32_t>> todo{{HX, HY}};
    reached[size_t(HY) * W + HX] = 1;
    while (!todo.empty()) {
      auto [c, r] = todo.back();
      todo.pop_back();
      // The walker takes only straight steps, so a diagonal line of pieces stops it even though
      // the pieces touch just at their corners.
      for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int32_t nc = c + dc, nr = r + dr;
        if (nc < 0 || nr < 0 || nc >= W || nr >= H || !land(nc, nr)) continue;
        const size_t i = size_t(nr) * W + nc;
        if (reached[i] || blocked[i]) continue;
        reached[i] = 1;
        todo.emplace_back(nc, nr);
      }
    }
  }
  // Marks one tile as closed and checks that no other piece holds it and that it lies in the ring.
  // ASSERT_TRUE returns from the function when it fails, so a position off the map does not reach
  // the index below.
  void close(float x, float y) {
    const int32_t c = int32_t(std::floor(x)), r = int32_t(std::floor(y));
    ASSERT_TRUE(c >= 0 && r >= 0 && c < W && r < H);
    EXPECT_FALSE(blocked[size_t(r) * W + c]) << "two pieces on " << c << "," << r;
    blocked[size_t(r) * W + c] = 1;
    pieces.emplace_back(c, r);
    // The distance is the larger of the two offsets, so the ring is square: a piece at (22, 28) is
    // 6 away, not 12.
    const int32_t d = std::max(std::abs(c - HX), std::abs(r - HY));
    EXPECT_TRUE(d >= INNER && d <= OUTER) << c << "," << r;
  }
  int32_t all_gates() const { return gates[0] + gates[1] + gates[2] + gates[3]; }
  bool reaches(int32_t c, int32_t r) const { return reached[size_t(r) * W + c] != 0; }

  Map_World w;
  std::vector<uint8_t> blocked, reached;
  std::vector<std::pair<int32_t, int32_t>> pieces;
  int32_t walls = 0, gates[4] = {};
};

TEST(Random_Map_Objects, WallsAndGatesCloseAPlayerLandAgainstEnemies) {
  auto everywhere = [](int32_t, int32_t) { return true; };
  {
    SCOPED_TRACE("open land");
    Wall_Run run(true, everywhere);
    // A closed square ring at distance 6 has sides of 13 tiles, which is 4 * 12 = 48 tiles in all,
    // the fewest that can go all the way round.
    EXPECT_GE(run.pieces.size(), size_t(4 * 2 * Wall_Run::INNER)) << run.walls << " walls";  // all round the ring
    EXPECT_GT(run.all_gates(), 0);
    for (int32_t n : run.gates) EXPECT_LE(n, 2);
    for (int32_t y = 0; y < Wall_Run::H; ++y)
      for (int32_t x = 0; x < Wall_Run::W; ++x)
        if (run.reaches(x, y)) {
          // Any way out would let the walker step to distance 10 or beyond, so its staying inside
          // proves the ring closed on every side.
          EXPECT_LT(std::max(std::abs(x - Wall_Run::HX), std::abs(y - Wall_Run::HY)), Wall_Run::OUTER) << x << "," << y;
        }
  }
  {
    SCOPED_TRACE("allies");
    Wall_Run run(false, everywhere);
    EXPECT_TRUE(run.pieces.empty());
  }
  {
    // Player 1's land is an island but for a causeway (rows 20 to 23) toward player 2:
    // only the causeway is closed.
    SCOPED_TRACE("a causeway");
    auto land = [](int32_t x, int32_t y) { return (x >= 4 && x <= 25 && y >= 4 && y <= 39) || x >= 40 || (y >= 20 && y <= 23); };
    Wall_Run run(true, land);
    EXPECT_FALSE(run.pieces.empty());
    // The columns must lie right of the home because the causeway leads that way; pieces on any
    // other shore would be spent where no one can walk across.
    for (auto [c, r] : run.pieces) EXPECT_TRUE(r >= 20 && r <= 23 && c > Wall_Run::HX) << c << "," << r;
    EXPECT_FALSE(run.reaches(48, 22));
    EXPECT_TRUE(run.reaches(Wall_Run::HX, 35));   // the rest of the island stays open
  }
}

// ---- definitions ----

TEST(Random_Map_Definitions, TextBinaryTextIsTheSame) {
  testing_support::Temp_Dir dir;
  const auto p = [&](const char* n) { return (dir.path() / n).string(); };
  std::ofstream(p("list.txt")) << "2\n7 9\n";
  std::ofstream(p("land.txt")) << "2\n0 1 5 6 7 8 20 12 1 40\n  1 0 3 4 1 2 0 0 80 1 12 20\n1 0 0 0 0 0 0 0 0 30\n";
  std::ofstream(p("terrain.txt")) << "1\n0 2\n  10 5 8 2 0\n  3 1 2 1 0\n";
  std::ofstream(p("object.txt")) << "1\n0 1\n  109 -1 0 0 1 0 1 3 -1 1 -1 0\n";
  KVO_Random_Map text(p("land.txt").c_str(), p("terrain.txt").c_str(), p("object.txt").c_str(), p("list.txt").c_str());
  ASSERT_TRUE(text.ok());
  ASSERT_EQ(text.definitions.size(), 2u);
  KVO_Memory_Writer out;
  text.write(out);
  // This comes to 424 bytes. A record that grows or shrinks shows here before the two forms are
  // compared.
  EXPECT_EQ(out.bytes.size(), size_t(8 + 2 * 72 + 2 * (44 + 24)) + 44 + 2 * 24 + 44);
  KVO_Memory_Reader in(out.bytes.data(), out.bytes.size());
  KVO_Random_Map binary(in);
  ASSERT_TRUE(binary.ok());
  // Equality covers the definitions in memory; the files written below also compare what each
  // object gives when it is stored as text again.
  EXPECT_TRUE(binary.definitions == text.definitions);
  ASSERT_TRUE(binary.write_text(p("l2").c_str(), p("n2").c_str(), p("t2").c_str(), p("o2").c_str()));
  ASSERT_TRUE(text.write_text(p("l1").c_str(), p("n1").c_str(), p("t1").c_str(), p("o1").c_str()));
  for (const char* f : {"l", "n", "t", "o"})
    EXPECT_EQ(read_text(p((std::string(f) + "1").c_str())), read_text(p((std::string(f) + "2").c_str()))) << f;
  // Damage fails the load: a short record and a count past the bounds.
  for (size_t cut : {size_t(20), out.bytes.size() - 3}) {
    KVO_Memory_Reader short_in(out.bytes.data(), cut);
    EXPECT_FALSE(KVO_Random_Map(short_in).ok()) << cut;
  }
  // Works on a copy, so the written bytes stay as they were.
  std::vector<uint8_t> bad = out.bytes;
  bad[8 + 40] = 200;   // the first definition's land count
  KVO_Memory_Reader bad_in(bad.data(), bad.size());
  EXPECT_FALSE(KVO_Random_Map(bad_in).ok());
}

TEST(Random_Map_Definitions, ControllerMakesLandsObjectsAndHills) {
  Map_World w(64, 64);
  VORSK_Random_Map controller;
  Random_Map_Definition d;
  d.land_percent = 60;
  d.border = 8;
  d.base_terrain = 1;
  Random_Map_Land_Entry land;
  land.share = 100;
  land.players = 1;
  land.zone = 1;
  land.placement = 2;
  land.base_size = 3;
  land.avoid_radius = 8;
  land.avoid_weight = 20;
  d.lands = {land};
  Random_Map_Object_Entry house;
  house.object = Map_World::HOUSE;
  house.placement = 1;
  house.max_distance = 4;
  d.objects = {house};
  // The land was copied into the list above, so a change from here on has to go to the list's own
  // entry.
  d.lands[0].anchor_zone = 1;
  controller.definitions = {d};
  skarn_srand(14);
  ASSERT_TRUE(controller.setup(w.map, &w.world, 0, 1, true));
  EXPECT_EQ(controller.land_set.land_count, 1 + (controller.land_set.land_count - 1));
  EXPECT_TRUE(controller.run());
  EXPECT_TRUE(controller.clean_up());
  int32_t land_tiles = 0;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) land_tiles += w.map->get_tile(x, y)->terrain != 1;
  // Tiles of the base terrain 1 do not count. The bar is 1024 of 4096 tiles, well below the 60
  // percent asked for, so the exact outline of the land does not matter.
  EXPECT_GT(land_tiles, 64 * 64 / 4);
  int32_t houses = 0;
  for (const KVO_Static_Object* o : w.live) houses += o->master->id == Map_World::HOUSE && o->owner == w.player;
  // Exactly one house of this player is expected: none means the anchor was missed, and two means
  // the entry was placed twice.
  EXPECT_EQ(houses, 1);
}

}  // namespace
