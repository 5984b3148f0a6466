// The technology tree: text and data-file forms, copies, states, civilisation marking and
// the layout of a small tree worked out by hand.
#include "world/vorsk_tech_tree.h"

#include <gtest/gtest.h>

#include <map>

#include "world/tests/world_test_support.h"
#include "world/vorsk_research.h"
#include "world/world_text_report.h"

namespace {

// Ages 1-3; the centre 109 holds the barracks 12; the range 87 (age 2) follows the barracks.
// Units: worker 83 at 109; soldier 74 at 12, upgraded to 75 in age 2 by research 5.
// Researches 1 -> 2 at 109, 4 at 12.
const char* const TREE_TEXT =
    "3 3 3 3\n"
    "1 2 2 2  109 12  83 74  1 4  0\n"
    "2 1 1 1  87  75  2  1  1 0\n"
    "3 0 0 0  1  2 0\n"
    "109 0 1 1 1  12  83  1  1  1 0\n"
    "12 0 0 1 1  74  4  2  1 0  109 1\n"
    "87 0 0 0 0  2  2 0  12 1\n"
    "83 0 109 -1 0  1  1 0\n"
    "74 0 12 -1 1  75  2  1 0  12 1\n"
    "75 0 12 5 0  3  2 0  74 2  5 3\n"
    "1 109 0 0 1  2  1  1 0\n"
    "2 109 0 0 0  2  2 0  1 3\n"
    "4 12 0 0 0  1  1 0\n";

// Answers the tree's questions about game data from maps that each test fills, so effects,
// civilisations and styles can be absent on purpose.
class Fake_World : public Tech_Tree_World {
 public:
  // Valid civilisations are 0 to 2, which makes 3 the first number that apply_civilization
  // refuses.
  int civs = 3;
  std::map<int, std::vector<Tech_Effect_Command>> effects;
  std::map<int, int> civ_effect;
  std::map<int, int> styles;
  VORSK_Research_List list;

  int civilization_count() override { return civs; }
  // Looks up in two steps, from civilisation to effect number to commands. It fails when either
  // step finds nothing, so a civilisation may name an effect that does not exist.
  bool civilization_tree_effect(int civ, std::vector<Tech_Effect_Command>& out) override {
    auto it = civ_effect.find(civ);
    return it != civ_effect.end() && effect_commands(it->second, out);
  }
  // An effect with an empty command list still succeeds; just an unlisted number fails, and then
  // the output is left as it was.
  bool effect_commands(int effect, std::vector<Tech_Effect_Command>& out) override {
    auto it = effects.find(effect);
    if (it == effects.end()) return false;
    out = it->second;
    return true;
  }
  const VORSK_Research_List* research_list() override { return &list; }
  // -1 means the prototype belongs to no particular style and is counted in trees of all
  // civilisations.
  int prototype_style(int id) override {
    auto it = styles.find(id);
    return it == styles.end() ? -1 : it->second;
  }
};

class Tech_Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.str() + "/vk_tree.txt";
    world_test::write_text(path, TREE_TEXT);
    World_Text_Report report;
    // Loading also lays the tree out, which is why tests can read columns and depths straight
    // after this. No world is given, so styles play no part.
    ASSERT_TRUE(tree.load_text(path, &report, nullptr)) << report.errors.at(0);
  }
  testing_support::Temp_Dir dir;
  std::string path;
  VORSK_Tech_Tree tree;
};

TEST_F(Tech_Tree, TextNodesAndLookups) {
  ASSERT_EQ(tree.ages.size(), 3u);
  ASSERT_EQ(tree.buildings.size(), 3u);
  ASSERT_EQ(tree.units.size(), 3u);
  ASSERT_EQ(tree.researches.size(), 3u);
  for (const auto& u : tree.units) EXPECT_EQ(u.state, TECH_POSSIBLE);
  EXPECT_EQ(tree.get_building_parent(*tree.find_building(12)), 109);
  EXPECT_EQ(tree.get_unit_age(*tree.find_unit(75)), 2);
  EXPECT_EQ(tree.find_unit(99), nullptr);
  EXPECT_EQ(tree.find_research(4)->building, 12);
  Tech_Link_List req;
  // Unit 75 links to its age, to unit 74 and to research 5. Unit 74 is trained at the same
  // building 12, so nothing is left to report as a requirement from elsewhere.
  EXPECT_FALSE(tree.get_unit_requirements(tree.find_unit(75), req)) << "links within its own building";
  // The range's one link besides its age is the barracks, which is its parent in the tree, and
  // this is not reported as a requirement either.
  EXPECT_TRUE(tree.get_building_requirements(tree.find_building(87), req) == false);
  // A null node, as a failed lookup returns, is accepted and leaves the list empty.
  EXPECT_FALSE(tree.get_unit_requirements(nullptr, req));
  EXPECT_EQ(req.count, 0);
}

TEST_F(Tech_Tree, LayoutWorkedByHand) {
  // Four chains need four columns: researches 1 and 2, research 4, unit 83, and units 74 and 75.
  // Researches take their columns before units do.
  EXPECT_EQ(tree.column_counter, 4);
  struct Expect {
    int id, column, depth, kind;
  };
  // Research 2 follows 1 at the same building and so shares its column. Its depth is 1 again, not
  // 2, because depth is counted within an age and 2 belongs to the next one.
  const Expect researches[] = {{1, 1, 1, 4}, {2, 1, 1, 4}, {4, 2, 1, 4}};
  for (const auto& e : researches) {
    auto* r = tree.find_research(e.id);
    EXPECT_EQ(r->column, e.column) << e.id;
    EXPECT_EQ(r->depth, e.depth) << e.id;
    EXPECT_EQ(r->display_kind, e.kind) << e.id;
  }
  // Units 74 and 75 share a column in the same way. 75 is the one unit here that comes with a
  // research, and the one whose display kind differs.
  const Expect units[] = {{83, 3, 1, 2}, {74, 4, 1, 2}, {75, 4, 1, 3}};
  for (const auto& e : units) {
    auto* u = tree.find_unit(e.id);
    EXPECT_EQ(u->column, e.column) << e.id;
    EXPECT_EQ(u->depth, e.depth) << e.id;
    EXPECT_EQ(u->display_kind, e.kind) << e.id;
  }
  auto* centre = tree.find_building(109);
  EXPECT_EQ(centre->depth, 1);
  EXPECT_EQ(centre->display_kind, 5);
  // Counts and widths are indexed by age less one, so index 0 is age 1.
  EXPECT_EQ(centre->age_counts[0], 2);
  EXPECT_EQ(centre->age_widths[0], 2);
  EXPECT_EQ(tree.find_building(12)->depth, 2) << "child of the centre in the same age";
  auto* range = tree.find_building(87);
  EXPECT_EQ(range->depth, 1) << "its parent is of another age: a chain start in its own";
  EXPECT_EQ(range->display_kind, 6);
  for (const auto& a : tree.ages) EXPECT_EQ(a.laid_out, 1);
}

TEST(Tech_Tree_Layout, SuccessorWithColumnKeepsIt) {
  VORSK_Tech_Tree t;
  Tech_Age_Node age;
  age.id = 1;
  // Research 7 is listed before 6, though it follows 6. It is placed first and takes column 1;
  // when 6 then takes column 2, it must not pull its successor over to its own column.
  age.researches = {7, 6};
  t.ages.push_back(age);
  Tech_Research_Node a, b;
  a.id = 6, a.building = 109, a.successors = {7};
  b.id = 7, b.building = 109;
  // The nodes are built by hand, so both directions are filled in: the successor on 6 and the link
  // back to it on 7.
  a.links.add(1, TECH_LINK_AGE);
  b.links.add(1, TECH_LINK_AGE);
  b.links.add(6, TECH_LINK_RESEARCH);
  t.researches = {a, b};
  t.lay_out(nullptr);
  EXPECT_EQ(t.find_research(7)->column, 1);
  EXPECT_EQ(t.find_research(6)->column, 2);
  EXPECT_EQ(t.find_research(6)->depth, 1);
  // Both researches are of age 1, so the successor lies one step deeper even though it stands in
  // another column.
  EXPECT_EQ(t.find_research(7)->depth, 2);
}

TEST(Tech_Tree_Layout, WidthsAcrossAgesAndStyles) {
  // A unit of age 1 whose successor is of age 3 widens age 2; a unit of another style is
  // counted only by a tree of its civilisation or of civilisation 0.
  VORSK_Tech_Tree t;
  for (int id = 1; id <= 3; ++id) {
    Tech_Age_Node a;
    a.id = id;
    t.ages.push_back(a);
  }
  // Age 1 lists the building and the units 74 and 90. Unit 76 is reached through the successor of
  // 74 and its own age link.
  t.ages[0].buildings = {12};
  t.ages[0].units = {74, 90};
  Tech_Building_Node b;
  b.id = 12;
  b.units = {74, 90};
  b.links.add(1, TECH_LINK_AGE);
  t.buildings.push_back(b);
  Tech_Unit_Node u, v, w;
  u.id = 74, u.building = 12, u.successors = {76};
  u.links.add(1, TECH_LINK_AGE);
  v.id = 90, v.building = 12;
  v.links.add(1, TECH_LINK_AGE);
  w.id = 76, w.building = 12;
  w.links.add(3, TECH_LINK_AGE);
  t.units = {u, v, w};
  Fake_World world;
  // Just unit 90 has a style; 74 and 76 get -1 from the world and are counted in all four cases.
  world.styles[90] = 2;
  struct Case {
    int civ;
    int count_age1;
  };
  // Unit 90 adds to age 1 for civilisation 0 and for its own, 2, giving two units. For
  // civilisation 1 and for a tree without a civilisation, -1, unit 74 stands alone.
  for (Case c : {Case{-1, 1}, Case{0, 2}, Case{1, 1}, Case{2, 2}}) {
    // Each case lays out its own copy. The original is never laid out, so no columns or counts
    // carry over from one case to the next.
    VORSK_Tech_Tree copy(t);
    copy.civilization = c.civ;
    copy.lay_out(&world);
    const auto& bn = *copy.find_building(12);
    EXPECT_EQ(bn.age_counts[0], c.count_age1) << c.civ;
    EXPECT_EQ(bn.age_widths[1], 1) << "the chain 74 -> 76 passes through age 2";
    // The building is as wide as its widest age. Age 2 needs a width of 1 for the chain passing
    // through, so age 1 decides.
    EXPECT_EQ(copy.get_building_width(bn), c.count_age1);
  }
}

TEST_F(Tech_Tree, DataFormAndCopyKeepEverything) {
  // A state and a civilisation that differ from those after loading make sure that both are really
  // carried over rather than set to a default again.
  tree.find_unit(74)->state = TECH_HAD;
  tree.civilization = 2;
  std::string a = dir.str() + "/a.bin", b = dir.str() + "/b.bin", c = dir.str() + "/c.bin";
  ASSERT_TRUE(world_test::write_stream(a, [&](int h) { tree.write(h); }));
  std::unique_ptr<VORSK_Tech_Tree> back;
  ASSERT_TRUE(world_test::read_stream(a, [&](int h) { back = std::make_unique<VORSK_Tech_Tree>(h); }));
  EXPECT_EQ(back->find_unit(74)->state, TECH_HAD);
  EXPECT_EQ(back->find_research(4)->column, 2);
  EXPECT_EQ(back->find_building(12)->depth, 2);
  ASSERT_TRUE(world_test::write_stream(b, [&](int h) { back->write(h); }));
  EXPECT_EQ(world_test::file_bytes(a), world_test::file_bytes(b));
  // The copy is compared through its written form, so a field that the copy constructor forgets
  // shows up as a differing byte if it is written.
  VORSK_Tech_Tree copy(tree);
  EXPECT_EQ(copy.civilization, 2);
  ASSERT_TRUE(world_test::write_stream(c, [&](int h) { copy.write(h); }));
  EXPECT_EQ(world_test::file_bytes(a), world_test::file_bytes(c));
}

TEST_F(Tech_Tree, DataFormLinkCountsBeyondTwentyAreDamage) {
  struct Case {
    std::int32_t count;
    bool ok;
  } cases[] = {{20, true}, {21, false}, {-1, false}};
  for (const Case& c : cases) {
    VORSK_Tech_Tree edited(tree);
    // Just the count is altered, not the links behind it. 20 is the capacity and must pass; one
    // more or a negative count must be refused, as code that walks the links trusts the count.
    edited.find_unit(75)->links.count = c.count;
    const std::string a = dir.str() + "/links.bin";
    ASSERT_TRUE(world_test::write_stream(a, [&](int h) { edited.write(h); }));
    std::unique_ptr<VORSK_Tech_Tree> back;
    EXPECT_EQ(world_test::read_stream(a, [&](int h) { back = std::make_unique<VORSK_Tech_Tree>(h); }), c.ok)
        << c.count;
    // Unlike the research list, a damaged tree is not emptied: the node is still there, with a
    // count brought within bounds.
    ASSERT_TRUE(back && back->find_unit(75));
    // Whatever is kept never claims more links than the node holds.
    EXPECT_LE(back->find_unit(75)->links.count, Tech_Link_List::MAX) << c.count;
    EXPECT_GE(back->find_unit(75)->links.count, 0) << c.count;
  }
}

TEST_F(Tech_Tree, NodeStates) {
  // The first argument selects the kind of node, 3 for a unit and 4 for a research, since ids are
  // separate for each kind. States 0 and 6 are refused and the node keeps what it had.
  EXPECT_FALSE(tree.set_node_state(3, 74, 0));
  EXPECT_FALSE(tree.set_node_state(3, 74, 6));
  EXPECT_EQ(tree.find_unit(74)->state, TECH_POSSIBLE);
  EXPECT_FALSE(tree.set_node_state(3, 99, 5));
  EXPECT_TRUE(tree.set_node_state(4, 4, TECH_RESEARCHING));
  // A research in progress still counts; one marked not available drops out of the count, as the
  // next step shows.
  EXPECT_EQ(tree.count_technologies(), 4) << "three researches and the unit 75 with its research";
  EXPECT_TRUE(tree.set_node_state(4, 2, TECH_NOT_AVAILABLE));
  EXPECT_EQ(tree.count_technologies(), 3);
  // The second argument names a state to leave alone, so research 2 keeps it while the other nodes
  // change. This call takes the 6 that set_node_state refuses.
  tree.set_all_states(6, TECH_NOT_AVAILABLE);
  EXPECT_EQ(tree.find_research(2)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(tree.find_unit(83)->state, 6);
}

// Says that the civilisation has all prototypes, so what the player has depends on the available
// list and the research states alone.
class Tree_Player : public Tech_Tree_Player {
 public:
  int civ = 1;
  std::vector<int> available;
  const VORSK_Player_Research* state = nullptr;
  int civilization() override { return civ; }
  bool civilization_has_prototype(int) override { return true; }
  bool prototype_available(int id) override {
    return std::find(available.begin(), available.end(), id) != available.end();
  }
  const VORSK_Player_Research* research() override { return state; }
};

TEST_F(Tech_Tree, RefreshFromPlayer) {
  VORSK_Research_List list;
  list.definitions().resize(6);
  list.definitions()[5].research_time = 10;
  world_test::Test_Player rp;
  VORSK_Player_Research research(list, rp, false);
  research.entry(5).state = RESEARCH_IN_PROGRESS;
  research.entry(1).state = RESEARCH_DONE;
  Tree_Player player;
  // The centre 109 and unit 75 are left out on purpose: the first must count as had all the same,
  // and the second gets its state from research 5, which is in progress.
  player.available = {83, 12, 74};
  player.state = &research;
  // A refresh must not turn what the civilisation lacks back into something possible.
  tree.find_building(87)->state = TECH_NOT_AVAILABLE;
  tree.refresh_from_player(player);
  EXPECT_EQ(tree.find_building(109)->state, TECH_HAD) << "the centre is always had";
  EXPECT_EQ(tree.find_building(12)->state, TECH_HAD);
  EXPECT_EQ(tree.find_building(87)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(tree.find_unit(83)->state, TECH_HAD);
  EXPECT_EQ(tree.find_unit(74)->state, TECH_HAD);
  EXPECT_EQ(tree.find_unit(75)->state, TECH_RESEARCHING);
  EXPECT_EQ(tree.find_research(1)->state, TECH_HAD);
  EXPECT_EQ(tree.find_research(4)->state, TECH_POSSIBLE);
  // A unit whose building is not available is not available either.
  tree.find_building(12)->state = TECH_NOT_AVAILABLE;
  // The first refresh marked the unit as had, so its state is put back by hand. The player still
  // lists 74 as available, yet the missing building takes precedence.
  tree.find_unit(74)->state = TECH_POSSIBLE;
  player.available = {83, 74};
  tree.refresh_from_player(player);
  EXPECT_EQ(tree.find_unit(74)->state, TECH_NOT_AVAILABLE);
}

TEST_F(Tech_Tree, CivilisationMarksWhatItLacks) {
  Fake_World world;
  world.list.definitions().resize(10);
  // Research 9 has no node in the tree, so losing it can be seen just through its effect, which
  // brings unit 83.
  world.list.definitions()[9].effect = 3;
  // Research 8 belongs to civilisation 2 and its effect turns 74 into 75. Whether 75 stays open
  // therefore depends on whose tree is being marked.
  world.list.definitions()[8].civilization = 2;
  world.list.definitions()[8].effect = 4;
  world.civ_effect[1] = 1;
  // The first command takes building 12 from civilisation 1; the two 102 commands take away
  // researches 4 and 9, named in the last value. The rest of what is checked follows from links,
  // buildings and effects.
  world.effects[1] = {{2, 12, 0, 0, 0}, {102, 0, 0, 0, 4.0f}, {102, 0, 0, 0, 9.0f}};
  world.effects[3] = {{2, 83, 1, 0, 0}};
  world.effects[4] = {{3, 74, 75, 0, 0}};
  // Marking changes the tree, so each civilisation works on its own copy of the unmarked one.
  VORSK_Tech_Tree t(tree);
  ASSERT_TRUE(t.apply_civilization(1, world));
  EXPECT_EQ(t.find_building(12)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(t.find_building(87)->state, TECH_NOT_AVAILABLE) << "links to the barracks";
  EXPECT_EQ(t.find_unit(74)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(t.find_unit(75)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(t.find_research(4)->state, TECH_NOT_AVAILABLE);
  EXPECT_EQ(t.find_unit(83)->state, TECH_NOT_AVAILABLE) << "brought by research 9, which has no node";
  EXPECT_EQ(t.find_research(1)->state, TECH_POSSIBLE);
  EXPECT_FALSE(t.apply_civilization(3, world)) << "no such civilisation";
  EXPECT_FALSE(t.apply_civilization(2, world)) << "its effect does not exist";
  // Civilisation 2 may have research 8, so the unit it brings stays.
  world.civ_effect[2] = 5;
  // The effect now exists but has no commands: civilisation 2 lacks nothing by its own effect,
  // where before the missing entry made the call fail.
  world.effects[5] = {};
  VORSK_Tech_Tree u(tree);
  ASSERT_TRUE(u.apply_civilization(2, world));
  EXPECT_EQ(u.find_unit(75)->state, TECH_POSSIBLE);
}

TEST_F(Tech_Tree, BadTextIsReportedAndKeepsWhatWasRead) {
  struct Case {
    const char* text;
    const char* message;
    size_t ages;
  };
  // The last number is how many ages remain. In the second case age 1 is complete and kept, while
  // age 2 fails on link kind 7 and is dropped.
  const Case cases[] = {
      {"6 0 0 0\n", ":1: technology tree: age count 6 outside 0..5", 0},
      {"2 0 0 0\n1 0 0 0 0\n2 0 0 0 1 5 7\n", ":3: technology tree: link kind outside 0..3", 1},
      {"1 0 0 0\n1 0 0 0 21\n", ":2: technology tree: link count 21 outside 0..20", 0},
      {"2 0 0 0\n1 0 0 0 0\n", "technology tree: expected an age id", 1},
  };
  for (const auto& c : cases) {
    world_test::write_text(path, c.text);
    World_Text_Report report;
    EXPECT_FALSE(tree.load_text(path, &report, nullptr)) << c.text;
    ASSERT_EQ(report.errors.size(), 1u) << c.text;
    EXPECT_NE(report.errors[0].find(c.message), std::string::npos) << report.errors[0];
    // The three ages of the fixture's tree are gone as well: loading clears the tree first,
    // whereas the research list keeps its old table on failure.
    EXPECT_EQ(tree.ages.size(), c.ages);
  }
  World_Text_Report report;
  // The age kept from the last case must be gone too, so the tree is cleared even when the file
  // cannot be opened.
  EXPECT_FALSE(tree.load_text(dir.str() + "/none.txt", &report, nullptr));
  EXPECT_TRUE(tree.ages.empty());
}

}  // namespace
