// Research: the text and data-file forms of the list, and a player's states, costs,
// progress and completion.
#include "world/vorsk_research.h"

#include <gtest/gtest.h>

#include <memory>

#include "world/tests/world_test_support.h"
#include "world/world_text_report.h"

namespace {

using world_test::Test_Player;
using world_test::write_text;

// number name script required-count civ kept time effect kind icon button location
// required x6, costs x3 (resource amount used), name id, command id, help, page, hotkey
const char* const RESEARCH_TEXT =
    "8 8\n"
    "0 Dawn_Age None 0 0 0 0 1 0 -1 0 -1  -1 -1 -1 -1 -1 -1  -1 0 0 -1 0 0 -1 0 0  7000 7100 8000 0 0\n"
    "1 Iron_Age IRON-AGE 1 0 0 100 2 0 1 1 109  0 -1 -1 -1 -1 -1  0 500 1 -1 0 0 -1 0 0  7001 7101 8001 0 0\n"
    "2 Steel_Age STEEL-AGE 1 0 0 200 3 0 2 1 109  1 -1 -1 -1 -1 -1  0 800 1 2 200 1 -1 0 0  7002 7102 8002 0 0\n"
    "3 Last_Age None 1 0 0 10 -1 0 3 0 109  2 -1 -1 -1 -1 -1  0 100 1 -1 0 0 -1 0 0  7003 7103 8003 0 0\n"
    "4 Plough PLOUGH 1 0 0 50 4 0 4 2 68  1 -1 -1 -1 -1 -1  0 100 1 1 100 1 -1 0 0  7004 7104 8004 0 0\n"
    "5 Quick_Plough None 1 0 0 0 5 0 5 3 68  4 -1 -1 -1 -1 -1  -1 0 0 -1 0 0 -1 0 0  7005 7105 8005 0 0\n"
    "6 Own_Drill None 0 2 0 30 -1 0 6 4 109  -1 -1 -1 -1 -1 -1  0 50 1 -1 0 0 -1 0 0  7006 7106 8006 0 0\n"
    "7 Spare None 2 0 0 30 -1 0 7 0 -1  4 6 -1 -1 -1 -1  0 40 1 0 60 1 -1 0 0  7007 7107 8007 0 0\n";

// Each test starts with a list freshly read from the table above and an untouched player. Tests
// set the player's attributes, civilisation or level before building a VORSK_Player_Research when
// the first update has to see them.
class Research : public ::testing::Test {
 protected:
  // A failed load is fatal here, so googletest skips the test body instead of running it on an
  // empty list. The guard on the message avoids indexing an empty error vector.
  void SetUp() override {
    path = dir.str() + "/research.txt";
    write_text(path, RESEARCH_TEXT);
    World_Text_Report report;
    ASSERT_TRUE(list.load_text(path, &report)) << (report.errors.empty() ? "" : report.errors[0]);
  }
  testing_support::Temp_Dir dir;
  std::string path;
  VORSK_Research_List list;
  Test_Player player;
};

// Reading turns underscores in a name into spaces, keeps the hyphen of a script name, and turns
// the script name None into an empty string.
TEST_F(Research, TextFieldsAndNames) {
  ASSERT_EQ(list.count(), 8);
  const auto* iron = list.get(1);
  EXPECT_EQ(iron->name, "Iron Age");
  EXPECT_EQ(iron->script_name, "IRON-AGE");
  EXPECT_EQ(list.get(0)->script_name, "");
  EXPECT_EQ(iron->location, 109);
  EXPECT_EQ(iron->research_time, 100);
  EXPECT_EQ(iron->required[0], 0);
  EXPECT_EQ(iron->cost_amount[0], 500);
  // 8002 is the third of the five numbers that close row 2, after the name id 7002 and the command
  // id 7102.
  EXPECT_EQ(list.get_help_string_id(2), 8002);
  // With eight researches the valid numbers are 0 to 7. 8 is one past the end and -1 one before
  // it; the getters answer -1 or an empty name for them.
  EXPECT_EQ(list.get_icon(8), -1);
  EXPECT_EQ(list.get_name(-1), "");
  // Row 2 holds the cost triples 0 800 1, 2 200 1 and -1 0 0. An unused slot is therefore
  // recognised by resource -1, and its amount is 0.
  auto costs = list.get_costs(2);
  EXPECT_EQ(costs[0].resource, 0);
  EXPECT_EQ(costs[1].resource, 2);
  EXPECT_EQ(costs[1].amount, 200);
  EXPECT_EQ(costs[2].resource, -1);
  EXPECT_EQ(costs[2].amount, 0);
}

// Writing the list, reading it back and writing it again must give the same bytes. This also
// covers fields that the two name checks do not look at, such as times, costs and string ids.
TEST_F(Research, DataFormRoundTripsByteForByte) {
  std::string a = dir.str() + "/a.bin", b = dir.str() + "/b.bin";
  ASSERT_TRUE(world_test::write_stream(a, [&](int h) { list.write(h); }));
  std::unique_ptr<VORSK_Research_List> back;
  ASSERT_TRUE(world_test::read_stream(a, [&](int h) { back = std::make_unique<VORSK_Research_List>(h); }));
  ASSERT_EQ(back->count(), 8);
  EXPECT_EQ(back->get_name(2), "Steel Age");
  EXPECT_EQ(back->get_script_name(3), "");
  ASSERT_TRUE(world_test::write_stream(b, [&](int h) { back->write(h); }));
  EXPECT_EQ(world_test::file_bytes(a), world_test::file_bytes(b));
}

// The definition is edited in memory, so the text reader's own check is bypassed and the stream
// constructor has to find the cycle. required_count of research 1 stays 1 although two slots are
// now filled, so the refusal depends on following slots beyond that count.
TEST_F(Research, DataFormWithAPrerequisiteCycleIsRefused) {
  // 1 needs 5, which needs 4, which needs 1: completing any of them would never end.
  list.definitions()[1].required[1] = 5;
  const std::string a = dir.str() + "/cycle.bin";
  ASSERT_TRUE(world_test::write_stream(a, [&](int h) { list.write(h); }));
  // A constructor has no result to return, so the failure is reported through the stream while the
  // object still exists. That is why the list is checked for being empty as well.
  std::unique_ptr<VORSK_Research_List> back;
  EXPECT_FALSE(world_test::read_stream(a, [&](int h) { back = std::make_unique<VORSK_Research_List>(h); }))
      << "the stream is marked damaged";
  ASSERT_TRUE(back);
  EXPECT_EQ(back->count(), 0) << "nothing of the cyclic list is kept";
}

TEST_F(Research, BadSourcesAreRefusedByLine) {
  // The message is searched for as a substring, so the path that precedes the line number need not
  // be spelled out.
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"2 2\n0 A None 0 0 0 0 -1 0 0 0 -1 -1 -1 -1 -1 -1 -1 -1 0 0 -1 0 0 -1 0 0 1 2 3 4 5\n1 B None x\n",
       ":3: research definition cannot be read"},
      {"1 1\n4 A None 0 0 0 0 -1 0 0 0 -1 -1 -1 -1 -1 -1 -1 -1 0 0 -1 0 0 -1 0 0 1 2 3 4 5\n",
       ":2: research number 4 outside 0..0"},
      // 0 needs 1, 1 needs 0: completing either would never end.
      {"2 2\n0 A None 1 0 0 0 -1 0 0 0 -1 1 -1 -1 -1 -1 -1 -1 0 0 -1 0 0 -1 0 0 1 2 3 4 5\n"
       "1 B None 1 0 0 0 -1 0 0 0 -1 0 -1 -1 -1 -1 -1 -1 0 0 -1 0 0 -1 0 0 1 2 3 4 5\n",
       "requires itself"},
      // A count with fewer definitions behind it: the slots would be researches nothing
      // describes, all completed at once (these 8 bytes once overflowed the stack).
      {"3444 0%\n", ":1: research 0 is not defined (the header declares 3444 researches and 0 definitions)"},
      {"32767 1\n0 A None 0 0 0 0 -1 0 0 0 -1 -1 -1 -1 -1 -1 -1 -1 0 0 -1 0 0 -1 0 0 1 2 3 4 5\n",
       ":1: research 1 is not defined"},
      {"\n\n2 1\n1 A None 0 0 0 0 -1 0 0 0 -1 -1 -1 -1 -1 -1 -1 -1 0 0 -1 0 0 -1 0 0 1 2 3 4 5\n",
       ":3: research 0 is not defined"},
  };
  // All cases load into the fixture's list, which already holds eight researches. A reader that
  // changed the list before it had accepted the whole text would fail the count check, and would
  // also spoil the following cases.
  for (const auto& c : cases) {
    write_text(path, c.text);
    World_Text_Report report;
    EXPECT_FALSE(list.load_text(path, &report)) << c.text;
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find(c.message), std::string::npos) << report.errors[0];
    EXPECT_EQ(list.count(), 8) << "a failed read keeps the old table";
  }
  // A file that cannot be opened gives one error as well, with the path but no line number, as
  // nothing was read.
  World_Text_Report report;
  EXPECT_FALSE(list.load_text(dir.str() + "/missing.txt", &report));
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("missing.txt: cannot be opened"), std::string::npos);
}

// A list of `count` researches of the given time, each with a button at a building: research
// n needs `needs(n)` (-1 for nothing) and has effect n % 1000.
VORSK_Research_List research_chain(int count, std::int16_t time, int (*needs)(int)) {
  VORSK_Research_List list;
  auto& defs = list.definitions();
  // Definitions made by resize keep their defaults, so costs, civilisation and the remaining
  // required slots are whatever a new definition has.
  defs.resize(std::size_t(count));
  for (int n = 0; n < count; ++n) {
    auto& d = defs[std::size_t(n)];
    d.research_time = time;
    // The modulo keeps effects small, so an effect number repeats after a thousand researches.
    // Tests that compare the order apply the same modulo: research 5999 has effect 999.
    d.effect = static_cast<std::int16_t>(n % 1000);
    d.location = 109;
    // A button together with a location makes a completed research count in attribute 21, which
    // the cascade test adds up.
    d.button = 1;
    // required_count is set together with the slot. A research that needs nothing keeps both
    // defaults.
    if (needs(n) >= 0) {
      d.required[0] = static_cast<std::int16_t>(needs(n));
      d.required_count = 1;
    }
  }
  return list;
}

// Researches of time 0 complete from the state update, each completion updating the states
// again: a chain of thousands runs from a work list, in the order of the nested calls.
TEST(Research_Cascade, ThousandsOfInstantResearchesCompleteInNestedOrder) {
  // The size is chosen against recursion: with one nested call chain per completion, thousands of
  // levels could exhaust the stack.
  constexpr int N = 6000;
  // Every other research needs the one before it; the rest need nothing.
  const VORSK_Research_List list = research_chain(N, 0, [](int n) { return n % 2 == 1 ? n - 1 : -1; });
  Test_Player player;
  // The computer flag and the level must be set before the states are built, because the whole
  // cascade, with its bonuses, has run by the time the constructor returns.
  player.computer = true;
  player.level = 0;
  VORSK_Player_Research r(list, player, true);
  for (int n = 0; n < N; ++n) ASSERT_EQ(r.get_state(n), RESEARCH_DONE) << n;
  // The exact size shows that no effect was applied twice, which the comparison of the first N
  // entries alone would not reveal.
  ASSERT_EQ(player.effects.size(), std::size_t(N));
  // Research 1 comes before research 2 although 2 needs nothing: completing 0 opens 1, and 1 is
  // finished before the scan moves on.
  for (int n = 0; n < N; ++n) ASSERT_EQ(player.effects[std::size_t(n)], n % 1000) << "effects in completion order";
  // The rest of a completion follows the completions its update set off: the ages' events
  // come innermost first.
  EXPECT_EQ(player.age_events, (std::vector<int>{2, 1, 0}));
  // All N researches have a location and a button, so each adds one.
  EXPECT_EQ(player.attributes[21], float(N));
  EXPECT_EQ(player.attributes[39], 1.0f) << "nothing left to research";
  EXPECT_EQ(player.attributes[91], 500.0f) << "the hardest computer player's bonus at age 0";
  // Three ages at 500 each make 1500. A bonus given twice for an age, or missed because the ages
  // finish inside each other, would change the sum.
  EXPECT_EQ(player.attributes[0], 1500.0f) << "and at ages 1 to 3";
}

TEST(Research_Cascade, LongPrerequisiteChainCompletesDeepestFirst) {
  // n needs n + 1: completing 0 with its prerequisites completes the whole chain.
  constexpr int N = 6000;
  // A time of 10 keeps the researches from completing by themselves, so the call below does all
  // the work. The last one, 5999, needs nothing and ends the descent.
  const VORSK_Research_List list = research_chain(N, 10, [](int n) { return n + 1 < N ? n + 1 : -1; });
  Test_Player player;
  VORSK_Player_Research r(list, player, false);
  r.complete_with_prerequisites(0);
  for (int n = 0; n < N; ++n) ASSERT_EQ(r.get_state(n), RESEARCH_DONE) << n;
  ASSERT_EQ(player.effects.size(), std::size_t(N));
  // Effects are applied from the far end of the chain: 5999 % 1000 = 999 comes first and research
  // 0, the one asked for, last.
  EXPECT_EQ(player.effects.front(), (N - 1) % 1000);
  EXPECT_EQ(player.effects.back(), 0);
}

TEST_F(Research, FirstUpdateOpensAndCompletes) {
  VORSK_Player_Research r(list, player, true);
  // 0 has no requirement and time 0: done at once, which makes 1 available.
  EXPECT_EQ(r.get_state(0), RESEARCH_DONE);
  EXPECT_EQ(r.get_state(1), RESEARCH_AVAILABLE);
  EXPECT_EQ(r.get_state(2), RESEARCH_NOT_AVAILABLE);
  // 6 belongs to civilisation 2; the player is of civilisation 1.
  EXPECT_EQ(r.get_state(6), RESEARCH_DISABLED);
  // Both ends of the range answer -1: 0xffff converted to a signed 16-bit value is -1 too.
  EXPECT_EQ(r.get_state(-1), -1);
  EXPECT_EQ(r.get_state(8), static_cast<std::int16_t>(0xffff));
  // The single entry is research 0's effect, which is 1 in the table. Opening research 1 applies
  // nothing.
  EXPECT_EQ(player.effects, std::vector<int>{1});
  EXPECT_TRUE(player.age_events.empty()) << "research 0 records no age event";
}

TEST_F(Research, CostFactors) {
  struct Case {
    int research;
    float attr85;
    int rivals;
    float attr197;
    int amount;
  };
  // Attribute 85 multiplies the cost: 100 x 1.5 = 150 for research 4 and 40 x 2 = 80 for research
  // 7. A value of zero or below counts as no factor, so the cost stays 100 instead of becoming
  // free or negative.
  const Case cases[] = {
      {4, 1.5f, 0, 0, 150}, {4, 0, 0, 0, 100},  {4, -1, 0, 0, 100},
      {1, 1.5f, 0, 0, 500},  // ages are never scaled
      {7, 2.0f, 0, 0, 80},
  };
  for (const auto& c : cases) {
    player.attributes[85] = c.attr85;
    player.rivals = c.rivals;
    player.attributes[197] = c.attr197;
    VORSK_Player_Research r(list, player, false);
    EXPECT_EQ(r.get_cost(c.research)[0].amount, c.amount) << c.research << " " << c.attr85;
  }
}

TEST(Research_Rivals, CountClampedAndHalved) {
  // Research 62 with one cost of 100 Food.
  VORSK_Research_List list;
  // The number 62 itself selects the rival rule, so the table must reach that index; the
  // researches before it are left at their defaults.
  list.definitions().resize(63);
  auto& d = list.definitions()[62];
  d.cost_resource = {0, -1, -1};
  d.cost_amount = {100, 0, 0};
  d.cost_used = {1, 0, 0};
  struct Case {
    int rivals;
    float attr85;
    float attr197;
    int amount;
  };
  // The cost is multiplied by the number of rivals, held between 1 and 150, then by attribute 85,
  // and halved when attribute 197 is 1. For example 100 x 3 x 1.5 = 450, halved to 225, and 400
  // rivals give 100 x 150 = 15000.
  const Case cases[] = {
      {0, 0, 0, 100},      // no qualifying rival counts as one
      {3, 0, 0, 300},      {3, 1.5f, 0, 450}, {3, 1.5f, 1, 225},
      {400, 0, 0, 15000},  // at most 150
  };
  for (const auto& c : cases) {
    Test_Player p;
    p.rivals = c.rivals;
    p.attributes[85] = c.attr85;
    p.attributes[197] = c.attr197;
    VORSK_Player_Research r(list, p, false);
    EXPECT_EQ(r.get_cost(62)[0].amount, c.amount) << c.rivals;
  }
}

TEST_F(Research, LastAgeOnlyByDirectCompletion) {
  VORSK_Player_Research r(list, player, true);
  // The state is written directly because research 3 needs 2, which is not done. The ample
  // resource on the next line rules out a shortage as the cause of the refusals.
  r.entry(3).state = RESEARCH_IN_PROGRESS;
  player.attributes[0] = 10000;
  EXPECT_FALSE(r.add_progress(3, 1000));
  EXPECT_EQ(r.entry(3).progress, 0);
  r.entry(3).state = RESEARCH_AVAILABLE;
  // The value 7 is a marker: finding -1 afterwards shows that can_afford wrote to it, and that the
  // refusal names no missing resource.
  int blocking = 7;
  EXPECT_FALSE(r.can_afford(3, &blocking, false, false));
  EXPECT_EQ(blocking, -1);
  EXPECT_TRUE(r.complete(3));
  EXPECT_EQ(r.get_state(3), RESEARCH_DONE);
  // Completing researches 1, 2 and 3 records the age events 0, 1 and 2, one less than the research
  // number.
  EXPECT_EQ(player.age_events, std::vector<int>{2});
  EXPECT_FALSE(r.complete(3)) << "a done research is left alone";
}

TEST_F(Research, AffordingStartingAndPaying) {
  VORSK_Player_Research r(list, player, true);
  player.attributes[0] = 600;
  player.reserved[0] = 200;
  int blocking = -1;
  // Research 1 costs 500 and the player holds 600, so it is affordable until the third argument
  // makes the reserve count: 600 - 200 = 400. The blocking resource is then 0.
  EXPECT_TRUE(r.can_afford(1, &blocking, false, false));
  EXPECT_FALSE(r.can_afford(1, &blocking, true, false));
  EXPECT_EQ(blocking, 0);
  // The last argument is the building where the research is started, and it must match the
  // definition's location, 109. Passing -1, as other tests do, leaves the place unchecked.
  EXPECT_FALSE(r.start(1, true, &blocking, 68)) << "researched elsewhere";
  EXPECT_TRUE(r.start(1, true, &blocking, 109));
  EXPECT_EQ(r.get_state(1), RESEARCH_IN_PROGRESS);
  EXPECT_FLOAT_EQ(player.attributes[0], 100);
  EXPECT_FALSE(r.start(1, true, &blocking, -1)) << "already being researched";
}

TEST(Research_Pay, ShortfallOfSecondCostFromNova) {
  VORSK_Research_List list;
  list.definitions().resize(5);
  auto& d = list.definitions()[4];
  // Both costs name resource 0, 200 in total against 150 held. The first takes 100, the second
  // takes the remaining 50 and draws the other 50 from attribute 3, which falls from 80 to 30.
  d.cost_resource = {0, 0, -1};
  d.cost_amount = {100, 100, 0};
  d.cost_used = {1, 1, 0};
  d.research_time = 10;
  Test_Player p;
  p.attributes[0] = 150;
  p.attributes[3] = 80;
  VORSK_Player_Research r(list, p, true);
  ASSERT_EQ(r.get_state(4), RESEARCH_AVAILABLE);
  EXPECT_TRUE(r.start(4, true, nullptr, -1));
  EXPECT_FLOAT_EQ(p.attributes[0], 0);
  EXPECT_FLOAT_EQ(p.attributes[3], 30);
}

TEST_F(Research, ProgressPercentCancelAndRefund) {
  player.attributes[0] = 1000;
  player.attributes[1] = 1000;
  player.attributes[85] = 2;
  VORSK_Player_Research r(list, player, true);
  // Completing directly charges nothing. The 800s below are therefore 1000 less the doubled cost
  // of research 4 alone.
  r.complete(1);
  ASSERT_TRUE(r.start(4, true, nullptr, -1));  // 100 Food and 100 Carbon, doubled
  EXPECT_FLOAT_EQ(player.attributes[0], 800);
  EXPECT_FLOAT_EQ(player.attributes[1], 800);
  EXPECT_TRUE(r.add_progress(4, 25));
  // Research 4 takes 50, so 25 is half of it.
  EXPECT_EQ(r.get_progress_percent(4), 50);
  EXPECT_TRUE(r.cancel(4, true));
  EXPECT_FLOAT_EQ(player.attributes[0], 1000);
  EXPECT_EQ(r.get_state(4), RESEARCH_AVAILABLE);
  EXPECT_EQ(r.entry(4).progress, 0);
  // The first cancel put the research back to available, so there is nothing in progress to cancel
  // and no second refund can be drawn.
  EXPECT_FALSE(r.cancel(4, true));
}

TEST_F(Research, TimeFactorAndCompletionByProgress) {
  player.attributes[0] = 1000;
  player.attributes[86] = 0.5f;
  VORSK_Player_Research r(list, player, true);
  ASSERT_TRUE(r.start(1, true, nullptr, -1));
  // The return value tells whether the research is still under way. Attribute 86 halves the time
  // from 100 to 50, so 49 leaves it running and one more completes it. False therefore also means
  // finished, not just refused.
  EXPECT_TRUE(r.add_progress(1, 49));
  EXPECT_FALSE(r.add_progress(1, 1)) << "100 x 0.5 reached";
  EXPECT_EQ(r.get_state(1), RESEARCH_DONE);
  EXPECT_EQ(r.get_progress_percent(1), 100);
  EXPECT_EQ(player.age_events, std::vector<int>{0});
  // A located research with a button counts and adds what it cost.
  EXPECT_FLOAT_EQ(player.attributes[21], 1);
  EXPECT_FLOAT_EQ(player.attributes[99], 500);
}

TEST_F(Research, CompletionCascadesInOneUpdate) {
  VORSK_Player_Research r(list, player, true);
  // Research 0 was completed by the constructor, so research 1 already has its requirement. The
  // effects listed at the end follow the completion order 0, 1, 4, 5.
  r.complete(1);
  EXPECT_EQ(r.get_state(5), RESEARCH_NOT_AVAILABLE);
  // 5 needs only 4 and takes no time: completing 4 completes 5 as well.
  EXPECT_TRUE(r.complete(4));
  EXPECT_EQ(r.get_state(5), RESEARCH_DONE);
  EXPECT_EQ(player.effects, (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(Research, PrerequisitesAndDependents) {
  VORSK_Player_Research r(list, player, true);
  r.complete_with_prerequisites(2);
  EXPECT_EQ(r.get_state(1), RESEARCH_DONE);
  EXPECT_EQ(r.get_state(2), RESEARCH_DONE);
  // States belong to the object, not to the player: s begins with research 1 merely available
  // although r has completed it. Effects and attributes do go to the shared player.
  VORSK_Player_Research s(list, player, true);
  EXPECT_TRUE(s.complete_with_dependents(4));
  EXPECT_EQ(s.get_state(1), RESEARCH_AVAILABLE) << "a prerequisite of n itself is not completed";
  EXPECT_EQ(s.get_state(4), RESEARCH_DONE);
  EXPECT_EQ(s.get_state(5), RESEARCH_DONE);
  EXPECT_EQ(s.get_state(7), RESEARCH_DONE) << "7 needs 4 and the disabled 6, completed with its prerequisites";
  EXPECT_EQ(s.get_state(6), RESEARCH_DISABLED) << "a disabled prerequisite is not completed";
}

TEST_F(Research, CivilisationBonusesAndGameTypes) {
  player.civ = 2;
  player.bonuses = false;
  VORSK_Player_Research r(list, player, true);
  EXPECT_EQ(r.get_state(6), RESEARCH_DISABLED) << "own research, no bonuses, not kept";
  // The flag is changed in the definition and a new state object is built, so that its first
  // update works out research 6 with the new value.
  list.definitions()[6].kept_without_bonuses = 1;
  VORSK_Player_Research s(list, player, true);
  EXPECT_EQ(s.get_state(6), RESEARCH_AVAILABLE);
}

TEST_F(Research, HardestComputerBonusAndNothingLeft) {
  player.computer = true;
  player.level = 0;
  VORSK_Player_Research r(list, player, true);
  EXPECT_FLOAT_EQ(player.attributes[91], 500);
  EXPECT_FLOAT_EQ(player.attributes[94], 500);
  // Reaching the first age moves the bonus to attributes 0 and 3, which were not raised at age 0.
  r.complete(1);
  EXPECT_FLOAT_EQ(player.attributes[0], 500);
  EXPECT_FLOAT_EQ(player.attributes[3], 500);
  EXPECT_FLOAT_EQ(player.attributes[39], 0);
  // A research that is already done is left alone, so the loop can run over the whole table
  // without sorting out what remains.
  for (int n = 0; n < 8; ++n) r.complete(n);
  EXPECT_FLOAT_EQ(player.attributes[39], 1);
}

TEST_F(Research, DisableEnableAndChanges) {
  VORSK_Player_Research r(list, player, true);
  // -1 stands for the whole table, but a research that is done keeps its state.
  r.disable(-1);
  EXPECT_EQ(r.get_state(0), RESEARCH_DONE);
  EXPECT_EQ(r.get_state(1), RESEARCH_DISABLED);
  // Enabling does not look at requirements; the research waits as not available until
  // update_states finds that research 0 is done.
  r.enable(1);
  EXPECT_EQ(r.get_state(1), RESEARCH_NOT_AVAILABLE);
  r.update_states();
  EXPECT_EQ(r.get_state(1), RESEARCH_AVAILABLE);
  // With false the number is the wanted cost, kept as its difference from the definition: 50 - 200
  // = -150. With true it is the difference itself and replaces the old one, giving 200 + 50 = 250,
  // not 100.
  r.set_cost_change(2, 2, 50, false);
  EXPECT_EQ(r.get_cost(2)[1].amount, 50);
  r.set_cost_change(2, 2, 50, true);
  EXPECT_EQ(r.get_cost(2)[1].amount, 250);
  r.set_time_change(1, 40, false);
  // The time follows the same rule: a wanted 40 against a defined 100 is stored as -60.
  EXPECT_EQ(r.entry(1).time_change, -60);
  VORSK_Player_Research s(list, player, true);
  s.complete(1);
  EXPECT_EQ(s.get_state(4), RESEARCH_AVAILABLE);
  // Undoing a research works out the states again, so what depended on it closes too. The call on
  // 4 then fails because 4 was never done.
  EXPECT_TRUE(s.make_unavailable(1));
  EXPECT_EQ(s.get_state(1), RESEARCH_AVAILABLE) << "its prerequisite still stands";
  EXPECT_EQ(s.get_state(4), RESEARCH_NOT_AVAILABLE) << "its prerequisite was lost";
  EXPECT_FALSE(s.make_unavailable(4));
}

TEST_F(Research, SavedStateRoundTrips) {
  VORSK_Player_Research r(list, player, true);
  player.attributes[0] = 1000;
  r.start(1, true, nullptr, -1);
  // 12.5 has an exact binary form, and the saved progress must keep its fraction.
  r.add_progress(1, 12.5f);
  r.set_cost_change(4, 0, 7, true);
  std::string a = dir.str() + "/a.bin", b = dir.str() + "/b.bin";
  ASSERT_TRUE(world_test::write_stream(a, [&](int h) { r.write(h); }));
  std::unique_ptr<VORSK_Player_Research> back;
  // The list and the player are handed to the reading constructor again, as the stream holds just
  // the states and changes.
  ASSERT_TRUE(world_test::read_stream(a, [&](int h) { back = std::make_unique<VORSK_Player_Research>(h, list, player); }));
  EXPECT_EQ(back->get_state(1), RESEARCH_IN_PROGRESS);
  EXPECT_FLOAT_EQ(back->entry(1).progress, 12.5f);
  EXPECT_EQ(back->entry(4).cost_change[0], 7);
  ASSERT_TRUE(world_test::write_stream(b, [&](int h) { back->write(h); }));
  EXPECT_EQ(world_test::file_bytes(a), world_test::file_bytes(b));
}

}  // namespace
