// The game setup screen: its rules as tables (rows, lists, settings, the start's random
// choices, refusals, countdown, chat, the events and the values peers may send) and the
// single-player screen itself on the headless backend, reached from the Main Menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/field_bytes.h"
#include "app/core/kvo_game_info.h"
#include "comm/kvo_comm_lobby.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "app/vorsk_game_start.h"
#include "screens/mp_setup_rules.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "screens/vorsk_screen_select_scenario.h"
#include "screens/vorsk_tech_help_screen.h"
#include "testing/app_sandbox.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"

using namespace mp_setup;

namespace {

// A scripted generator: the values in turn, then the last one again.
Random sequence(std::vector<int> values) {
  // The position lives behind a shared pointer so that copies of the returned generator go on from
  // one place instead of each starting over, and so the lambda can advance it without being
  // mutable.
  auto at = std::make_shared<size_t>(0);
  // While values remain, the index is taken and then advanced; after that it stays at size - 1.
  // With {100, 17} the calls give 100, 17, 17 and so on. The list must hold at least one value,
  // because size - 1 wraps for an empty one.
  return [values, at] { return values[std::min(*at < values.size() ? (*at)++ : values.size() - 1, values.size() - 1)]; };
}

TEST(MP_Setup_Rules, RowTops) {
  // Without the flag, row 0 stands apart: the next row is 50 lower and the rest follow in steps of
  // 24, so row 7 is at 134 + 24 * 6 = 278. With the flag all rows are 24 apart and row 7 is at
  // 252.
  EXPECT_EQ(row_top(false, 0), 84);
  for (int i = 1; i < ROWS; ++i) EXPECT_EQ(row_top(false, i), 134 + 24 * (i - 1)) << i;
  for (int i = 0; i < ROWS; ++i) EXPECT_EQ(row_top(true, i), 84 + 24 * i) << i;
  // Row 3 of the even layout starts at 84 + 72 = 156, so the bar lies 21 below that top.
  EXPECT_EQ(transfer_bar_top(3), 177);
}

TEST(MP_Setup_Rules, NameListLinesByMode) {
  // Reduces each line to its text id and line id, so that a whole list, order included, compares
  // in one expectation. The literal texts are checked separately.
  auto ids = [](const std::vector<Line>& lines) {
    std::vector<std::pair<int, int>> out;
    for (const Line& l : lines) out.push_back({l.text_id, l.id});
    return out;
  };
  using V = std::vector<std::pair<int, int>>;
  // With the first argument true the script name "rush" adds no line: the list is the same three
  // fixed entries whatever scripts exist.
  EXPECT_EQ(ids(name_list_lines(true, 3, "Xena", {"rush"})), (V{{9683, 4}, {9684, 1}, {9685, 0}}));
  // Row 0 begins with the player's own name. A text id of -1 marks a line whose words come from
  // its text and not from the string table.
  EXPECT_EQ(ids(name_list_lines(false, 0, "Xena", {})), (V{{-1, 2}, {9683, 4}}));
  EXPECT_EQ(name_list_lines(false, 0, "Xena", {}).front().text, "Xena");
  // Script lines share one text id and one line id, so only the text tells "rush" from "boom".
  // They follow the fixed computer line in the order given.
  EXPECT_EQ(ids(name_list_lines(false, 2, "Xena", {"rush", "boom"})), (V{{9683, 4}, {13501, 4}, {13501, 4}}));
  EXPECT_EQ(name_list_lines(false, 2, "Xena", {"rush", "boom"})[2].text, "boom");
}

TEST(MP_Setup_Rules, GameTypesAndMaps) {
  const std::map<int, int> type_of_line = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 6}, {6, 7}};
  for (auto [line, type] : type_of_line) {
    // Both directions are checked from one table, which proves that the two functions undo each
    // other for the seven types that have a line.
    EXPECT_EQ(game_type_of_line(line), type);
    EXPECT_EQ(line_of_game_type(type), line);
  }
  EXPECT_EQ(line_of_game_type(4), 0);   // a campaign has no line
  EXPECT_EQ(line_of_game_type(99), 0);
  // Map types the lists do not hold fall back to their style's default.
  const struct {
    // The listed type depends on the game type as well: 17 stays 17 for game type 0 but reads as
    // 11 for game type 7. Types 2 and 34 read as 11 already for game type 0.
    int map_type, game_type, listed;
  } cases[] = {{9, 0, 9},   {31, 0, 31},  {28, 0, 28}, {53, 0, 53}, {2, 0, 11},  {34, 0, 11}, {17, 7, 11},
               {37, 7, 11}, {17, 0, 17},  {38, 0, 38}, {49, 0, 49}, {55, 0, 55}, {52, 0, 52}};
  for (const auto& c : cases) EXPECT_EQ(listed_map_type(c.map_type, c.game_type), c.listed) << c.map_type;
  EXPECT_EQ(map_style_of_type(44), 1);
  EXPECT_EQ(map_style_of_type(52), 2);
  EXPECT_EQ(map_style_of_type(20), 0);
  // A change of style to style 0 lists line 37 even for game type 7, never line 17.
  auto has = [](const std::vector<Line>& l, int id) {
    return std::any_of(l.begin(), l.end(), [id](const Line& x) { return x.id == id; });
  };
  EXPECT_TRUE(has(map_lines(0, 7, true), 37));
  EXPECT_FALSE(has(map_lines(0, 7, true), 17));
  // These counts use false for the last argument, the lists as they are without a change of style.
  // Adding or removing a map line means changing the count here and the help table below.
  EXPECT_EQ(map_lines(0, 0, false).size(), 29u);
  EXPECT_EQ(map_lines(1, 0, false).size(), 13u);
}

TEST(MP_Setup_Rules, ListsAndTheirIds) {
  // Some lists run downwards: difficulty goes from id 4 to 0 and score from 14000 to 4000. The
  // first line is therefore not the lowest value.
  EXPECT_EQ(difficulty_lines().front().id, 4);
  EXPECT_EQ(difficulty_lines().back().id, 0);
  EXPECT_EQ(population_lines().size(), 8u);
  EXPECT_EQ(population_lines().back().id, 200);
  EXPECT_EQ(score_lines().front().id, 14000);
  EXPECT_EQ(score_lines().back().id, 4000);
  // The line id counts all players while the text counts opponents, so the first line has id 2 for
  // one opponent and the line reading "7" stands for eight players.
  EXPECT_EQ(opponent_lines().front().id, 2);
  EXPECT_EQ(opponent_lines().back().text, "7");
  EXPECT_EQ(time_lines()[2].id, 11000);
  EXPECT_EQ(victory_lines(false, false).size(), 4u);
  // The first flag puts id 11 at the end of the list, and the second replaces the text of the
  // first line.
  EXPECT_EQ(victory_lines(true, false).back().id, 11);
  EXPECT_EQ(victory_lines(false, true).front().text_id, 4327);
  EXPECT_EQ(speed_line_of(1.0f), 0);
  EXPECT_EQ(speed_line_of(1.5f), 1);
  EXPECT_EQ(speed_line_of(1.7f), 2);
  EXPECT_EQ(speed_of_line(2), 2.0f);
}

// The help of single lines by list and line id, as the setup screen's design gives them.
const std::map<std::pair<Help_List, int>, int>& line_helps() {
  // The key needs the list as well as the id because the lists reuse small numbers: id 1 is help
  // 30171 in the game types, 30191 in the victories and nothing in the maps. The table is built
  // once, on first use.
  static const std::map<std::pair<Help_List, int>, int> t = [] {
    std::map<std::pair<Help_List, int>, int> m;
    for (int id = 0; id <= 6; ++id) m[{Help_List::game_type, id}] = 30170 + id;
    for (auto [id, help] : std::vector<std::pair<int, int>>{{0, 30190}, {9, 30190}, {1, 30191}, {7, 30192},
                                                              {8, 30193}, {11, 30194}})
      m[{Help_List::victory, id}] = help;
    const std::vector<std::pair<int, int>> maps = {
        {9, 30110},  {10, 30112}, {11, 30113}, {12, 30114}, {13, 30115}, {14, 30116}, {15, 30149}, {16, 30117},
        {17, 30118}, {18, 30120}, {19, 30121}, {20, 30122}, {21, 30150}, {22, 30123}, {23, 30124}, {24, 30151},
        {25, 30128}, {26, 30131}, {27, 30152}, {28, 30133}, {29, 30130}, {30, 30125}, {31, 30132}, {32, 30129},
        {33, 30111}, {35, 30127}, {36, 30119}, {37, 30126}, {38, 30135}, {39, 30136}, {40, 30137}, {41, 30138},
        {42, 30139}, {43, 30140}, {44, 30141}, {45, 30142}, {46, 30143}, {47, 30144}, {48, 30147}, {49, 30148},
        {52, 30145}, {53, 30134}, {55, 30146}};
    for (auto [id, help] : maps) m[{Help_List::map, id}] = help;
    return m;
  }();
  return t;
}

TEST(MP_Setup_Rules, SingleLinesHaveTheirHelp) {
  // First direction: each entry of the table is what the rules return. The loop over the lists at
  // the end covers the other direction, so a line added to a list without help also fails.
  for (const auto& [key, help] : line_helps())
    EXPECT_EQ(line_help_id(key.first, key.second), help) << int(key.first) << " line " << key.second;
  // Lines the design gives no help of their own.
  const std::pair<Help_List, int> none[] = {{Help_List::game_type, 7}, {Help_List::game_type, -1},
                                            {Help_List::victory, 2},   {Help_List::victory, 10},
                                            {Help_List::map, 34},      {Help_List::map, 50},
                                            {Help_List::map, 54},      {Help_List::map, 8}};
  // 0 is the answer for no help, also for ids outside the list such as -1, so a caller can ask
  // about a line without checking its id first.
  for (const auto& [list, id] : none) EXPECT_EQ(line_help_id(list, id), 0) << int(list) << " line " << id;
  // Every line the three lists can hold has its help.
  std::vector<std::pair<Help_List, Line>> all;
  // The lists are taken in their fuller forms, with the extra victory line and the map lists of a
  // style change, so that optional lines are covered too.
  for (const Line& l : game_type_lines()) all.push_back({Help_List::game_type, l});
  for (const Line& l : victory_lines(true, false, 9)) all.push_back({Help_List::victory, l});
  for (int style : {0, 1})
    for (const Line& l : map_lines(style, 0, true)) all.push_back({Help_List::map, l});
  for (const auto& [list, l] : all) EXPECT_NE(line_help_id(list, l.id), 0) << int(list) << " line " << l.id;
}

TEST(MP_Setup_Rules, RandomMapTypes) {
  // Map type 28 by rand % 22 (index 0 first); 23 and 24 become 11 with a computer player.
  const int any[22] = {10, 11, 13, 14, 19, 9, 22, 23, 25, 20, 26, 30, 31, 29, 36, 35, 32, 12, 15, 24, 21, 27};
  // The order of this table is part of the rule: the same random number must give the same map, so
  // entries may not be sorted or regrouped.
  for (int r = 0; r < 22; ++r) {
    // Adding 22 * 7 leaves the remainder alone but pushes the number past the table. For r = 3 the
    // generator gives 157, 157 % 22 is 3 and the map is 14; using the number without the remainder
    // would read outside the 22 entries.
    EXPECT_EQ(resolve_random_map_type(28, false, sequence({r + 22 * 7})), any[r]) << r;
    // The replacement comes after the draw and does not draw again. Indices 7 and 19 hold 23 and
    // 24, so with a computer player 11 comes up for three of the 22 remainders: 1, 7 and 19.
    const int with_computer = any[r] == 23 || any[r] == 24 ? 11 : any[r];
    EXPECT_EQ(resolve_random_map_type(28, true, sequence({r})), with_computer) << r;
  }
  const int land[11] = {13, 14, 19, 9, 25, 30, 31, 29, 36, 35, 15};
  // The same check with 11 entries: r = 10 gives 21, 21 % 11 is 10 and the map is 15. None of
  // these entries is 23 or 24, so the computer player changes nothing.
  for (int r = 0; r < 11; ++r) EXPECT_EQ(resolve_random_map_type(53, true, sequence({r + 11})), land[r]);
  // Values 0 to 11 give maps 38 to 49 in order, while 12 and 13 both go back to 38, which makes 38
  // likelier than the others.
  for (int r = 0; r < 14; ++r) EXPECT_EQ(resolve_random_map_type(55, false, sequence({r})), r <= 11 ? 38 + r : 38);
  // A map type that is not a random kind passes through unchanged, whatever the generator would
  // give.
  EXPECT_EQ(resolve_random_map_type(31, true, sequence({5})), 31);
}

TEST(MP_Setup_Rules, RandomTeams) {
  // The civilization plays no part in drawing teams, so it is the same for every slot. Team 6 asks
  // for a drawn team, 1 means no team and 2 upwards are real teams.
  auto slot = [](int state, int colour, int team) { return Slot{state, colour, RANDOM_CIVILIZATION, team}; };
  // Three sides with random teams: all play without a team.
  std::vector<Slot> three = {slot(STATE_HUMAN, 1, 6), slot(STATE_COMPUTER, 2, 6), slot(STATE_COMPUTER, 3, 6)};
  // The large, uneven numbers show that the result does not hang on the draw: with three sides, no
  // random value leads to a team.
  resolve_random_teams(three, sequence({100, 2000, 30000, 17}));
  for (const Slot& s : three) EXPECT_EQ(s.team, 1);
  // Four sides: the first two leaders seen open teams 2 and 3, the others join the smaller.
  std::vector<Slot> four = {slot(STATE_HUMAN, 1, 6), slot(STATE_COMPUTER, 2, 6), slot(STATE_COMPUTER, 3, 6),
                            slot(STATE_COMPUTER, 4, 6)};
  // The generator gives 0 every time, yet the teams come out two against two, so the balance comes
  // from joining the smaller team and not from luck. Only the team sizes are compared, because
  // which leader is seen first depends on the draw.
  resolve_random_teams(four, sequence({0}));
  std::map<int, int> per_team;
  for (const Slot& s : four) ++per_team[s.team];
  EXPECT_EQ(per_team, (std::map<int, int>{{2, 2}, {3, 2}}));
  // Two humans of one colour play one side: the follower takes the leader's team.
  std::vector<Slot> shared = {slot(STATE_HUMAN, 1, 6), slot(STATE_HUMAN, 1, 6), slot(STATE_COMPUTER, 2, 6),
                              slot(STATE_COMPUTER, 3, 6), slot(STATE_COMPUTER, 4, 6)};
  // Five slots but four colours make four sides, so the rule for three sides does not apply and
  // teams are drawn.
  resolve_random_teams(shared, sequence({9000, 1, 2, 3}));
  EXPECT_EQ(shared[0].team, shared[1].team);
  // Team 1 would mean playing without a team, so at least 2 proves that every slot got a real one,
  // followers included.
  for (const Slot& s : shared) EXPECT_GE(s.team, 2);
  // A fixed team is kept and counts.
  std::vector<Slot> fixed = {slot(STATE_HUMAN, 1, 2), slot(STATE_COMPUTER, 2, 2), slot(STATE_COMPUTER, 3, 3),
                             slot(STATE_COMPUTER, 4, 6)};
  // Team 2 already has two members and team 3 has one, so the only open slot must join 3, which
  // makes two against two.
  resolve_random_teams(fixed, sequence({0}));
  EXPECT_EQ(fixed[3].team, 3);
}

TEST(MP_Setup_Rules, SidesAndScriptNames) {
  auto slot = [](int state, int colour) { return Slot{state, colour, 1, 1}; };
  // The result is the text id of the refusal, or 0 when the start may go on. The same convention
  // holds for the script names and the restored teams below.
  EXPECT_EQ(check_sides({slot(STATE_HUMAN, 3), slot(STATE_HUMAN, 3)}), 9670);   // one colour alone
  EXPECT_EQ(check_sides({slot(STATE_HUMAN, 3), slot(STATE_HUMAN, 4)}), 0);
  EXPECT_EQ(check_sides({slot(STATE_HUMAN, 3), slot(STATE_COMPUTER, 3)}), 9670);   // one human
  // Each computer is a side of its own even under a colour already in use, and an open slot is
  // none: the human and the two computers make 3. Only humans of one colour share a side.
  EXPECT_EQ(count_sides({slot(STATE_HUMAN, 3), slot(STATE_COMPUTER, 3), slot(STATE_COMPUTER, 3),
                         slot(STATE_OPEN, 5)}),
            3);
  // 30 characters is the longest name accepted and an empty name is no error. The long name stands
  // second below, so the check has to look past the first entry.
  EXPECT_EQ(check_script_names({std::string(30, 'a'), ""}), 0);
  EXPECT_EQ(check_script_names({"", std::string(31, 'a')}), 13500);
}

TEST(MP_Setup_Rules, RestoredTeams) {
  // The saved humans who are absent, then those present: refused only when the absent ones
  // are not of one team while the present ones are.
  const struct {
    // Team 1 is no team, so even a single player with it counts as differing. That is why {1}
    // against {2} is refused, while {2, 3} against {1} passes: there the present side is not of
    // one team either.
    std::vector<int> absent, present;
    int refusal;
  } cases[] = {
      {{2, 3}, {4, 4}, 9789},   // absent teams differ
      {{1}, {2}, 9789},         // no team counts as differing
      {{2, 2}, {2, 2}, 0},
      {{2, 3}, {2, 3}, 0},      // both differ
      {{2, 3}, {1}, 0},
      {{}, {2}, 0},             // nobody absent
      {{3}, {}, 0},
      {{}, {}, 0},
  };
  // The sizes in the message help to find the failing case, since the table has no names for its
  // rows.
  for (const auto& c : cases)
    EXPECT_EQ(check_restore_teams(c.absent, c.present), c.refusal) << c.absent.size() << " " << c.present.size();
}

TEST(MP_Setup_Rules, CountdownLinesAndChat) {
  auto ids = [](int v) {
    std::vector<int> out;
    for (const Countdown_Line& l : countdown_lines(v)) out.push_back(l.text_id);
    return out;
  };
  // One value can bring several lines at once, so the result is a list: 10 gives three. The value
  // 1 has a text of its own, and 666 and 667 are signals with their own texts, not seconds left.
  EXPECT_EQ(ids(10), (std::vector<int>{12106, 12110, 12111}));
  EXPECT_EQ(ids(5), (std::vector<int>{12106}));
  EXPECT_TRUE(countdown_lines(5)[0].formatted);
  EXPECT_EQ(ids(1), (std::vector<int>{12107}));
  EXPECT_EQ(ids(666), (std::vector<int>{12109}));
  EXPECT_EQ(ids(667), (std::vector<int>{13114}));

  // Rows 0, 2 and 4 are all in team 1 but row 4 is absent. It must not appear in any recipient
  // set, which tells a check of the teams alone from one that also asks who is present.
  const std::array<int, ROWS> teams = {1, 2, 1, 3, 1, 0, 0, 0};
  const std::array<bool, ROWS> present = {true, true, true, true, false, false, false, false};
  // Bit n stands for row n. Rows 0 and 2 give 0b0101, so the sender is among the recipients of a
  // line to the own team.
  EXPECT_EQ(chat_target(";attack", 0, teams, present).recipients, 0b0101u);   // same team only
  EXPECT_FALSE(chat_target(";attack", 0, teams, present).to_all);
  // The complement among those present: rows 1 and 3 are in teams 2 and 3, which gives 0b1010, and
  // the sender is not included.
  EXPECT_EQ(chat_target("#hello", 0, teams, present).recipients, 0b1010u);
  EXPECT_EQ(chat_target("*all", 0, teams, present).recipients, 0b1111u);
  // A line without one of the prefix characters goes to everyone and is reported through to_all.
  // The empty line takes the same way, so its first character must not be relied on.
  EXPECT_TRUE(chat_target("plain", 0, teams, present).to_all);
  EXPECT_TRUE(chat_target("", 0, teams, present).to_all);

  // The mark "@#" goes together with the one character after it, so "@#1hello" loses three
  // characters. "@#" alone and "@#x" leave nothing, which means the cut must not run past the end
  // of a short line.
  EXPECT_EQ(shown_chat_line("@#1hello"), "hello");
  EXPECT_EQ(shown_chat_line("@#"), "");
  EXPECT_EQ(shown_chat_line("@#x"), "");
  EXPECT_EQ(shown_chat_line("plain"), "plain");
}

TEST(MP_Setup_Rules, EventTableAndPeerValues) {
  // Several codes may share one reaction, as 6068 and 6076 do. Codes without an entry, here 6057
  // and 0, must give none, so that an unknown event changes nothing.
  const std::map<unsigned, Reaction> table = {
      {6056, Reaction::file_progress},  {6058, Reaction::file_done},     {6061, Reaction::update_players},
      {6063, Reaction::update_params},  {6064, Reaction::launch},        {6066, Reaction::cancel_and_leave_cancelled},
      {6067, Reaction::leave_cancelled}, {6068, Reaction::cancel_and_leave_kicked},
      {6076, Reaction::cancel_and_leave_kicked}, {6072, Reaction::cancel_screen}, {6077, Reaction::cancel_and_refill},
      {6080, Reaction::bad_version},    {6081, Reaction::service_error}, {6083, Reaction::host_busy},
      {6085, Reaction::shared_data_sent}, {6088, Reaction::file_exists}, {6090, Reaction::file_failed},
      {6099, Reaction::countdown},      {6100, Reaction::player_rejected}, {6101, Reaction::chat},
      {6057, Reaction::none},           {0, Reaction::none}};
  for (auto [code, reaction] : table) EXPECT_EQ(reaction_of(code), reaction) << code;

  const struct {
    // The same value may be allowed or not depending on who sends it: for 6097 the value 51 passes
    // from the host and is refused from another player. For 6095 the value is refused even from
    // the host.
    int message, value;
    bool from_host, valid;
  } values[] = {{6097, 1, false, true},   {6097, 2, false, true},  {6097, 3, false, false}, {6097, 30, false, true},
                {6097, 0, false, false},  {6097, 51, false, false}, {6097, 51, true, true},  {6097, 80, true, true},
                {6096, 8, false, true},   {6096, 9, false, false}, {6096, 0, false, false}, {6098, 6, false, true},
                {6098, 7, false, false},  {6098, 56, true, true},  {6098, 56, false, false}, {6095, 1, true, false}};
  for (const auto& v : values)
    EXPECT_EQ(pregame_value_valid(v.message, v.value, 3, v.from_host), v.valid) << v.message << " " << v.value;
  // The host may send 1 to 10 and the two signals 666 and 667. The neighbours 0, 11, 665 and 668
  // are tried as well, so a check widened to a range would fail.
  EXPECT_TRUE(countdown_value_valid(10, true));
  EXPECT_TRUE(countdown_value_valid(666, true));
  EXPECT_FALSE(countdown_value_valid(11, true));
  EXPECT_FALSE(countdown_value_valid(0, true));
  EXPECT_FALSE(countdown_value_valid(5, false));
  EXPECT_TRUE(countdown_value_valid(667, true));
  EXPECT_TRUE(countdown_value_valid(1, true));
  // -1 is tried too, since a check of the upper limit alone would let it through.
  for (int v : {668, 665, -1}) EXPECT_FALSE(countdown_value_valid(v, true)) << v;
  for (int v : {666, 667}) EXPECT_FALSE(countdown_value_valid(v, false)) << "only the host stops a start: " << v;
}

// The lobby's preset record: each setting byte and its lock byte, by offset.
TEST(MP_Setup_Rules, PresetLocks) {
  // The defaults lock nothing (team bonuses carry value 1 without a lock).
  EXPECT_FALSE(preset_locks(QrnPresetData()).any());
  // One row sets the value byte at an offset and names the lock it should produce. With {343, 1,
  // age, 2}, byte 343 holds 1, byte 344 is the lock and the age comes out as 2.
  struct Case {
    int offset, value;
    // A pointer to member lets one loop check many different fields. Fields that are not int, such
    // as no_team_bonuses, are checked by hand further down.
    int Preset_Locks::*field;
    // Values out of range are treated per setting: map size 9 falls back to 2 and still locks,
    // while colour 9 and team 7 give -1 and lock nothing even with the lock byte set.
    int expected;
  } table[] = {
      {327, 3, &Preset_Locks::map_size, 3},      {327, 2, &Preset_Locks::map_size, 2},
      {327, 9, &Preset_Locks::map_size, 2},      {329, 1, &Preset_Locks::difficulty, 3},
      {329, 4, &Preset_Locks::difficulty, 0},    {329, 0, &Preset_Locks::difficulty, 4},
      {331, 3, &Preset_Locks::resources, 3},     {331, 7, &Preset_Locks::resources, 0},
      {341, 0, &Preset_Locks::speed_line, 0},    {341, 2, &Preset_Locks::speed_line, 2},
      {341, 5, &Preset_Locks::speed_line, 1},    {343, 1, &Preset_Locks::age, 2},
      {343, 5, &Preset_Locks::age, 6},           {343, 6, &Preset_Locks::age, 0},
      {345, 1, &Preset_Locks::victory, 1},       {345, 2, &Preset_Locks::victory, 7},
      {345, 3, &Preset_Locks::victory, 8},       {345, 4, &Preset_Locks::victory, 11},
      {345, 0, &Preset_Locks::victory, 9},       {353, 1, &Preset_Locks::allies, 1},
      {355, 0, &Preset_Locks::teams_locked, 0},  {357, 1, &Preset_Locks::speed_locked, 1},
      {359, 1, &Preset_Locks::record_game, 1},   {361, 2, &Preset_Locks::visibility, 2},
      {361, 4, &Preset_Locks::visibility, 0},    {365, 1, &Preset_Locks::cheats, 1},
      {369, 6, &Preset_Locks::colour, 6},        {369, 9, &Preset_Locks::colour, -1},
      {371, 4, &Preset_Locks::team, 4},          {371, 7, &Preset_Locks::team, -1},
  };
  for (const Case& c : table) {
    // A fresh record for each row, so that any() at the end answers for this one lock alone.
    QrnPresetData p;
    p.bytes[size_t(c.offset)] = std::uint8_t(c.value);
    // The value byte alone must do nothing; -1 means not locked. It cannot be 0, because 0 is a
    // valid locked value for several settings.
    EXPECT_EQ(preset_locks(p).*c.field, -1) << c.offset << " without its lock byte";
    // The lock byte follows directly after the value byte of each setting in this table.
    p.bytes[size_t(c.offset + 1)] = 1;
    const Preset_Locks l = preset_locks(p);
    EXPECT_EQ(l.*c.field, c.expected) << c.offset << " = " << c.value;
    EXPECT_EQ(l.any(), c.expected >= 0) << c.offset;
  }
  // The victory amount is locked with the victory, in the list its kind shows.
  QrnPresetData p;
  // Value 2 is victory kind 7, which has its amount in the time list. Byte 346 locks the kind but
  // not yet the amount.
  p.bytes[345] = 2;
  p.bytes[346] = 1;
  // The amount takes four bytes, little-endian, at 348 to 351, so its own lock byte is at 352.
  store_le32(p.bytes.data() + 348, 9000);
  EXPECT_EQ(preset_locks(p).time, -1);
  p.bytes[352] = 1;
  EXPECT_EQ(preset_locks(p).time, 9000);
  EXPECT_EQ(preset_locks(p).score, -1);
  // Only the kind and the amount change; both lock bytes are still set. Value 3 is victory kind 8,
  // so the same four bytes are now read as a score.
  p.bytes[345] = 3;
  store_le32(p.bytes.data() + 348, 6000);
  EXPECT_EQ(preset_locks(p).score, 6000);
  // Team bonuses: only a lock with value 0 switches them off.
  QrnPresetData t;
  // The value at 373 is still its default of 1, so this lock confirms the bonuses and changes
  // nothing. Both the lock and a value of 0 are needed.
  t.bytes[374] = 1;
  EXPECT_FALSE(preset_locks(t).no_team_bonuses);
  t.bytes[373] = 0;
  EXPECT_TRUE(preset_locks(t).no_team_bonuses);
  // The seed needs no lock.
  QrnPresetData s;
  store_le32(s.bytes.data() + 376, 4242);
  // The seed is passed on without a lock byte, but it does not count in any(): a record with a
  // seed and nothing else leaves the whole setup open to change.
  EXPECT_EQ(preset_locks(s).seed, 4242);
  EXPECT_FALSE(preset_locks(s).any());
}

TEST(MP_Setup_Rules, PresetMaps) {
  struct Case {
    // An index maps to a style, a text and a map id. In style 1 the ids run 11 above the index, 27
    // to 38 and 38 to 49. Indices outside the list, 43 and -1, give the first entry.
    int index, style, text_id, id;
  } table[] = {{0, 0, 10875, 9},   {1, 0, 10876, 10},  {5, 0, 10880, 14},  {6, 0, 10902, 15},  {17, 0, 10889, 26},
               {18, 0, 10905, 27}, {19, 0, 10891, 29}, {26, 0, 10901, 37}, {27, 1, 13544, 38}, {38, 1, 13555, 49},
               {40, 0, 10899, 53}, {41, 0, 10890, 28}, {42, 1, 10890, 55}, {43, 0, 10875, 9},  {-1, 0, 10875, 9}};
  for (const Case& c : table) {
    // Starts at a value no style has, so an entry that failed to write the style would be noticed.
    int style = -1;
    const Line l = preset_map_entry(c.index, "arena", &style);
    EXPECT_EQ(style, c.style) << c.index;
    EXPECT_EQ(l.text_id, c.text_id) << c.index;
    EXPECT_EQ(l.id, c.id) << c.index;
  }
  int style = -1;
  // Index 39 is the script entry: it takes the name passed in as its text, while the other entries
  // come from the string table.
  const Line script = preset_map_entry(39, "arena", &style);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(script.id, 52);
  EXPECT_EQ(script.text, "arena");
  // Only the entries offered, and only with the lock at 326; one entry locks the list.
  QrnPresetData p;
  // One byte per index: 283 to 325 are the 43 entries 0 to 42. They are cleared first so that only
  // the entries set below are offered, whatever the defaults are.
  for (int i = 283; i < 326; ++i) p.bytes[size_t(i)] = 0;
  // Index 7 is map 16 of style 0 and index 30 is map 41 of style 1, so the offered maps may come
  // from both styles. They are returned in index order.
  p.bytes[283 + 7] = p.bytes[283 + 30] = 1;
  EXPECT_TRUE(preset_locks(p).maps.empty());
  p.bytes[326] = 1;
  Preset_Locks l = preset_locks(p);
  ASSERT_EQ(l.maps.size(), 2u);
  EXPECT_EQ(l.maps[0].id, 16);
  EXPECT_EQ(l.maps[1].id, 41);
  // With two maps offered the player still has a choice, so the list stays open although the
  // preset counts as locking something.
  EXPECT_FALSE(l.map_list_locked);
  EXPECT_TRUE(l.any());
  p.bytes[283 + 30] = 0;
  l = preset_locks(p);
  ASSERT_EQ(l.maps.size(), 1u);
  EXPECT_TRUE(l.map_list_locked);
  // The script entry only with a plain file name.
  p.bytes[283 + 39] = 1;
  // A script name must not lead out of its folder: parent steps, separators, a drive colon and
  // control characters are refused, and so is an empty name.
  for (const char* name : {"", "../up", "a\\b", "c:x", "x\x01y"}) {
    // The name field is bytes 23 to 282. It is cleared before each name, which also supplies the
    // end mark that the copy of strlen bytes below leaves out; otherwise the tail of a longer name
    // would remain.
    std::fill(p.bytes.begin() + 23, p.bytes.begin() + 283, std::uint8_t(0));
    std::memcpy(p.bytes.data() + 23, name, std::strlen(name));
    // A refused name drops only the script entry; the other offered map, index 7, stays.
    EXPECT_EQ(preset_locks(p).maps.size(), 1u) << name;
  }
  // Six bytes are copied, the five letters and the end mark, so nothing of the previous name can
  // follow.
  std::memcpy(p.bytes.data() + 23, "arena", 6);
  l = preset_locks(p);
  ASSERT_EQ(l.maps.size(), 2u);
  EXPECT_EQ(l.maps[1].id, 52);
  EXPECT_EQ(l.maps[1].text, "arena");
}

// ---- settings on the game object --------------------------------------------------------------

class MP_Setup_Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start information must be filled before the game is built from it.
    box.fill(info);
    game = std::make_unique<VORSK_Game>(&info, 0);
  }
  // The order of these members matters: they are destroyed from the last to the first, so the game
  // goes before the info it was given a pointer to, and the sandbox goes last.
  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<VORSK_Game> game;
};

TEST_F(MP_Setup_Settings, ResetGivesItsValues) {
  // Each setting is first moved away from its reset value. Without that the checks below could
  // pass on the values of a new game, even if the reset did nothing.
  game->settings().map_type = 9;
  game->settings().set_map_size(5);
  game->settings().population_limit = 200;
  game->set_difficulty(0);
  game->set_record_game(1);
  game->lock_teams();
  mp_setup::reset_settings(*game);
  EXPECT_EQ(game->get_map_type(), 31);
  EXPECT_EQ(game->get_map_size(), 2);
  EXPECT_EQ(game->settings().population_limit, 75);
  EXPECT_EQ(game->get_difficulty(), 3);
  EXPECT_EQ(game->get_record_game(), 0);
  EXPECT_EQ(game->get_teams_locked(), 0);
  EXPECT_EQ(game->settings().victory_kind, 0);
  EXPECT_EQ(game->settings().victory_amount, 0);
}

TEST_F(MP_Setup_Settings, ChoicesStoreTheirSettings) {
  Settings_Choice c;
  c.game_type_line = 2;   // death match
  c.resources = 3;
  c.map_id = 20;
  c.map_text = "Coastal Plain";
  c.victory = 7;
  c.time = 9000;
  // The choice and the stored setting have opposite senses: allies_together false is stored as
  // separate_allies 1.
  c.allies_together = false;
  store_choice(*game, c, false);
  EXPECT_EQ(game->get_game_type(), 2);
  // The chosen resources stay in the choice and only the stored value is 0, so going back to
  // another game type brings the 3 back, as the second store below shows.
  EXPECT_EQ(game->settings().starting_resources, 0);   // a death match stores 0
  EXPECT_EQ(game->get_map_type(), 20);
  EXPECT_EQ(game->settings().victory_kind, 7);
  EXPECT_EQ(game->settings().victory_amount, 9000);
  EXPECT_EQ(game->settings().separate_allies, 1);
  // The map's text is stored as the script name even though map 20 is not the script entry.
  EXPECT_STREQ(game->get_map_script_name(), "Coastal Plain");

  c.game_type_line = 4;
  c.victory = 1;
  store_choice(*game, c, false);
  EXPECT_EQ(game->get_game_type(), 5);
  EXPECT_EQ(game->settings().starting_resources, 3);
  EXPECT_EQ(game->settings().victory_amount, 1);

  // Game type 4 reads as line 0; a map type without a line reads as 11.
  game->set_game_type(4);
  game->settings().map_type = 2;
  const Settings_Choice read = choice_from_settings(*game);
  EXPECT_EQ(read.game_type_line, 0);
  EXPECT_EQ(read.map_id, 11);
}

// ---- the screen ---------------------------------------------------------------------------------

class MP_Setup_Screen : public Front_Door {
 protected:
  // Looks the screen up by name on every call, because it can close during a test. It returns null
  // when no such screen is open, so tests use it to ask whether the screen is there as well.
  VORSK_Screen_MP_Setup* setup() {
    return dynamic_cast<VORSK_Screen_MP_Setup*>(the_panel_system.find_panel("MP Setup Screen"));
  }
  // From the Main Menu's single-player entry, as its Random Map Game button does.
  bool open() {
    if (!start()) return false;
    // The profile must exist before the menu entry is chosen: its name is the one shown in row 0,
    // and the setup is kept with it on Cancel.
    game->game_info->add_profile("Xena");
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(0);
    return setup() != nullptr;
  }
  // Setting the line only changes the list; the action call afterwards is what tells the screen,
  // as a player's choice would. The id must be one the list holds.
  void choose(pnl_drop* list, int id) {
    ui::Dispatch_Guard guard;
    list->set_current_line(list->find_line_by_id(id));
    setup()->action(list, 0, 0, 0);
  }
  // The panel may ask for its own end while it handles the action. Tests that expect it to be gone
  // therefore call flush_deferred_destroys after the guard has ended.
  void press(pnl_btn* b) {
    ui::Dispatch_Guard guard;
    setup()->action(b, 1, 0, 0);
  }
  // A row counts as shown when its civilization list is active, since every used row has one.
  int visible_rows() {
    int n = 0;
    for (auto& r : setup()->rows) n += r.civ_list->get_active() ? 1 : 0;
    return n;
  }
  // A start alone waits while the civilisation theme plays; the headless mixer plays only
  // what a test renders, so the theme is played to its end here (at most some seconds).
  void play_theme_out() {
    // Ends when the start has gone through, when the screen has closed, or after 500 chunks. The
    // last is a limit against an endless loop: 512000 frames are about 23 seconds at 22050 frames
    // a second.
    for (int chunk = 0; chunk < 500 && setup() && setup()->start_deferred; ++chunk) {
      platform::null_audio_render(1024);
      // Sound and clock both have to move by hand, and handle_idle then lets the game notice the
      // end of the theme. 50 ms is a little more than 1024 frames last at 22050 a second.
      platform::advance_manual_time(50);
      game->handle_idle();
    }
  }
};

TEST_F(MP_Setup_Screen, OpensFromTheMainMenuWithThePlayerAndTheOpponents) {
  ASSERT_TRUE(open());
  EXPECT_EQ(the_panel_system.get_current_panel(), setup());
  // The setup screen replaces the menu and does not lie over it, unlike the scenario choice
  // further down.
  EXPECT_EQ(menu(), nullptr);
  auto* s = setup();
  EXPECT_STREQ(s->rows[0].name_label->get_line_text(0), "Xena");
  EXPECT_EQ(visible_rows(), game->get_number_players());
  // Every row sits at its place: row 0 at 84, the computers 50 lower.
  EXPECT_EQ(s->rows[0].civ_list->get_y(), s->scale_y(84));
  EXPECT_EQ(s->rows[1].civ_list->get_y(), s->scale_y(134));
  // Civilizations: the world's two and the random line.
  EXPECT_EQ(s->rows[1].civ_list->get_line_count(), 3);
  EXPECT_EQ(s->rows[1].civ_list->get_line_id(2), RANDOM_CIVILIZATION);
}

TEST_F(MP_Setup_Screen, OpponentsAndGameTypeChangeTheRows) {
  ASSERT_TRUE(open());
  auto* s = setup();
  // The id is the number of all players, so 8 fills every row.
  choose(s->settings_controls[VORSK_Screen_MP_Setup::OPPONENTS].list, 8);
  EXPECT_EQ(game->get_number_players(), 8);
  EXPECT_EQ(visible_rows(), 8);
  choose(s->settings_controls[VORSK_Screen_MP_Setup::OPPONENTS].list, 2);
  EXPECT_EQ(visible_rows(), 2);
  // Going down from 8 to 2 must hide every control of the unused rows, not only the civilization
  // lists that visible_rows counts.
  EXPECT_FALSE(s->rows[5].team_button->get_active());
  // The game type without teams hides every team button.
  choose(s->settings_controls[VORSK_Screen_MP_Setup::GAME_TYPE].list, 5);
  EXPECT_EQ(game->get_game_type(), 6);
  EXPECT_EQ(s->teams_allowed, 0);
  EXPECT_FALSE(s->rows[0].team_button->get_active());
  choose(s->settings_controls[VORSK_Screen_MP_Setup::GAME_TYPE].list, 0);
  EXPECT_TRUE(s->rows[0].team_button->get_active());
  // The scenario line opens the scenario choice over the screen; its Cancel puts the line back.
  choose(s->settings_controls[VORSK_Screen_MP_Setup::GAME_TYPE].list, 3);
  panel* select = the_panel_system.find_panel("Select Scenario Screen");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), select);
  {
    ui::Dispatch_Guard guard;
    select->action(static_cast<VORSK_Screen_Select_Scenario*>(select)->cancel_button, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Select Scenario Screen"), nullptr);
  EXPECT_EQ(s->settings_controls[VORSK_Screen_MP_Setup::GAME_TYPE].list->get_current_line_id(), 0);
  EXPECT_EQ(the_panel_system.get_current_panel(), s);
}

TEST_F(MP_Setup_Screen, VictoryShowsItsAmountAndResetRestores) {
  ASSERT_TRUE(open());
  auto* s = setup();
  auto& c = s->settings_controls;
  choose(c[VORSK_Screen_MP_Setup::VICTORY].list, 7);
  EXPECT_TRUE(c[VORSK_Screen_MP_Setup::TIME].list->get_active());
  EXPECT_FALSE(c[VORSK_Screen_MP_Setup::SCORE].list->get_active());
  EXPECT_EQ(game->settings().victory_kind, 7);
  // Choosing a kind of victory also stores the amount its list currently shows: 11000, the third
  // line of the time list. Kind 8 below takes its amount from the score list in the same way.
  EXPECT_EQ(game->settings().victory_amount, 11000);
  choose(c[VORSK_Screen_MP_Setup::VICTORY].list, 8);
  EXPECT_TRUE(c[VORSK_Screen_MP_Setup::SCORE].list->get_active());
  EXPECT_EQ(game->settings().victory_amount, 8000);
  choose(c[VORSK_Screen_MP_Setup::POPULATION].list, 200);
  EXPECT_EQ(game->settings().population_limit, 200);
  press(s->reset_button);
  EXPECT_EQ(game->settings().population_limit, 75);
  EXPECT_EQ(game->get_map_type(), 31);
  EXPECT_EQ(c[VORSK_Screen_MP_Setup::MAP].list->get_current_line_id(), 31);
  EXPECT_EQ(c[VORSK_Screen_MP_Setup::POPULATION].list->get_current_line_id(), 75);
  // Reset goes back to a victory without an amount, so the list belonging to it must disappear
  // with it.
  EXPECT_FALSE(c[VORSK_Screen_MP_Setup::TIME].list->get_active());
}

TEST_F(MP_Setup_Screen, StartWithoutAGameStartSaysSoAndKeepsTheChoices) {
  // A game start that cannot start any game.
  struct Unavailable : Game_Start_Services {
    int start_game(VORSK_Game&) override { return NOT_AVAILABLE; }
  } unavailable;
  install_game_start_services(&unavailable);
  // A failed ASSERT leaves the test at once. This object takes the installed pointer back in that
  // case too, and being declared after the service it is destroyed before it.
  struct Restore {
    ~Restore() { install_game_start_services(nullptr); }
  } restore;
  ASSERT_TRUE(open());
  auto* s = setup();
  choose(s->settings_controls[VORSK_Screen_MP_Setup::MAP].list, 28);
  ASSERT_EQ(game->get_map_type(), 28);
  s->rows[1].team_button->set_state(5);
  press(s->rows[1].team_button);   // "?": a team drawn at the start
  EXPECT_EQ(game->get_team(1), RANDOM_TEAM);
  press(s->start_button);
  // The answer comes only after the theme, because a game alone puts the start off until then.
  play_theme_out();
  auto* box = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"));
  ASSERT_NE(box, nullptr);
  char expected[512] = {};
  game->copy_string(2411, expected, sizeof expected);
  EXPECT_NE(std::string(expected), "");
  EXPECT_EQ(the_panel_system.find_panel("MP Setup Screen"), s);
  // The start draws a real map, civilization and team before it calls the service. After a refusal
  // the settings must hold the choices again, otherwise a second Start would repeat the first
  // draw.
  EXPECT_EQ(game->get_map_type(), 28);   // the random map kind is still to be drawn
  EXPECT_EQ(game->settings().get_slot_civilization(1), RANDOM_CIVILIZATION);
  EXPECT_EQ(game->get_team(1), RANDOM_TEAM);
}

TEST_F(MP_Setup_Screen, InstalledGameStartReceivesTheResolvedSettings) {
  struct Recording_Start : Game_Start_Services {
    // The values are copied inside the call, since that is the moment at which a real game would
    // read them.
    int start_game(VORSK_Game& g) override {
      map_type = g.get_map_type();
      civ = g.settings().get_slot_civilization(1);
      opened = player_state(8);
      return STARTED;
    }
    // -1 is not a value the settings can give, so a start that never arrives shows up in the
    // checks below.
    int map_type = -1, civ = -1, opened = -1;
  } recording;
  install_game_start_services(&recording);
  ASSERT_TRUE(open());
  auto* s = setup();
  choose(s->settings_controls[VORSK_Screen_MP_Setup::MAP].list, 53);
  press(s->start_button);
  play_theme_out();
  install_game_start_services(nullptr);
  // The generator is the real one here, so the test accepts every map that type 53 can draw; these
  // are the entries of the land table in RandomMapTypes.
  const std::vector<int> land = {13, 14, 19, 9, 25, 30, 31, 29, 36, 35, 15};
  EXPECT_NE(std::find(land.begin(), land.end(), recording.map_type), land.end()) << recording.map_type;
  // Random must have become one of the world's two civilizations by the time the game starts.
  EXPECT_TRUE(recording.civ == 1 || recording.civ == 2) << recording.civ;
  EXPECT_EQ(recording.opened, STATE_OPEN);   // players beyond the game are opened
}

// A game alone starts when the player's civilisation theme has ended, while sound is heard:
// Start opens the theme of the chosen civilisation (or the drawn one's), waits with the button
// disabled while the theme plays, and starts by itself at its end. Silenced, it starts at once.
TEST_F(MP_Setup_Screen, AStartAloneWaitsForTheCivilisationTheme) {
  struct Counting_Start : Game_Start_Services {
    int start_game(VORSK_Game&) override {
      ++starts;
      // Nothing closes the setup screen after this answer, so the cases can all run on the same
      // screen.
      return STARTED;
    }
    int starts = 0;
  } counting;
  install_game_start_services(&counting);
  struct Restore {
    ~Restore() { install_game_start_services(nullptr); }
  } restore;
  const struct {
    // Volume 0 is heard and -10000 is silence. The silent case names no theme, because none may be
    // playing then.
    int civ;
    const char* theme;
    int volume;
    bool waits;
  } cases[] = {{1, "civ1.mp3", 0, true}, {2, "civ2.mp3", 0, true}, {RANDOM_CIVILIZATION, "random.mp3", 0, true},
               {1, nullptr, -10000, false}};
  ASSERT_TRUE(open());
  auto* s = setup();
  ASSERT_TRUE(game->sound_driver && game->stream_manager);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.civ);
    SCOPED_TRACE(c.volume);
    ASSERT_EQ(setup(), s);
    counting.starts = 0;
    // Start disables its button while it waits, so the button is enabled again for the next case.
    s->start_button->set_disabled(0);
    game->sound_driver->set_volume(c.volume, 1);
    choose(s->rows[0].civ_list, c.civ);
    ASSERT_EQ(game->settings().get_slot_civilization(0), c.civ);
    press(s->start_button);
    // In silence there is nothing to wait for: the start has already happened when press returns.
    if (!c.waits) {
      EXPECT_EQ(counting.starts, 1);
      EXPECT_FALSE(s->theme_stream >= 0 && game->stream_manager->is_playing(s->theme_stream));
      continue;
    }
    EXPECT_EQ(counting.starts, 0) << "the theme plays first";
    EXPECT_TRUE(s->start_deferred);
    EXPECT_TRUE(s->start_button->get_disabled());
    KVO_Stream* theme = game->stream_manager->find(s->theme_stream);
    ASSERT_NE(theme, nullptr);
    // Only the end of the name is of interest, as the stream's name may carry a folder in front.
    EXPECT_NE(std::string(theme->name).find(c.theme), std::string::npos) << theme->name;
    // The theme is heard as it plays, and the start waits for its end.
    long rendered = 0;
    int peak = 0;
    for (int chunk = 0; chunk < 500 && counting.starts == 0; ++chunk) {
      // The loudest sample proves that real sound was mixed. A theme opened but silent would
      // satisfy the waiting and fail on the peak.
      for (std::int16_t v : platform::null_audio_render(1024)) peak = std::max(peak, std::abs(int(v)));
      rendered += 1024;
      platform::advance_manual_time(50);
      game->handle_idle();
    }
    EXPECT_EQ(counting.starts, 1);
    EXPECT_GT(peak, 1000);
    // About three seconds of sound at the mixer's rate (22050 or 44100 frames a second).
    EXPECT_GT(rendered, 2 * 22050) << "started before the theme ended";
    EXPECT_LT(rendered, 6 * 44100);
    EXPECT_FALSE(s->start_deferred);
  }
}

TEST_F(MP_Setup_Screen, LongScriptNameIsRefused) {
  ASSERT_TRUE(open());
  auto* s = setup();
  char prefix[64] = {};
  // A script line in the name list is this prefix and the name. The 31 letters after it are one
  // more than allowed, so the prefix itself must not count against the limit.
  game->copy_string(SCRIPT_PREFIX_ID, prefix, sizeof prefix);
  pnl_drop* names = s->rows[1].name_list;
  names->append_line((std::string(prefix) + std::string(31, 'x')).c_str(), STATE_COMPUTER);
  {
    ui::Dispatch_Guard guard;
    // The new line is the last one, so it is chosen by position; its id is shared with the other
    // computer lines and would not find it.
    names->set_current_line(names->get_line_count() - 1);
  }
  // 0 means that the start is refused. The dialog below shows that the player is told as well.
  EXPECT_EQ(s->check_launch(1), 0);
  auto* box = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"));
  ASSERT_NE(box, nullptr);
}

TEST_F(MP_Setup_Screen, CancelGoesBackToTheMainMenuAndKeepsTheSetup) {
  ASSERT_TRUE(open());
  auto* s = setup();
  choose(s->settings_controls[VORSK_Screen_MP_Setup::OPPONENTS].list, 5);
  choose(s->settings_controls[VORSK_Screen_MP_Setup::POPULATION].list, 150);
  press(s->cancel_button);
  ui::flush_deferred_destroys();
  EXPECT_EQ(setup(), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  KVO_SP_Options kept;
  // Cancel stores the setup with the player's options, and it is read back here without the
  // screen.
  ASSERT_TRUE(game->game_info->apply_game_options(kept));
  EXPECT_EQ(kept.number_of_players, 5);
  EXPECT_EQ(kept.record.population_limit, 150);
  // The next visit starts from the stored setup.
  {
    // The menu entry builds a new screen, so the values found below can only come from the stored
    // setup.
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(0);
  }
  ASSERT_NE(setup(), nullptr);
  EXPECT_EQ(visible_rows(), 5);
  EXPECT_EQ(setup()->settings_controls[VORSK_Screen_MP_Setup::POPULATION].list->get_current_line_id(), 150);
}

// The lists show settings they have no line for as their first line (game type) or as map
// 11, and the settings become what the lists show.
TEST_F(MP_Setup_Screen, SettingsWithoutALineBecomeTheLineShown) {
  ASSERT_TRUE(open());
  auto* s = setup();
  const struct {
    int game_type, map_type;
    int line, game_type_after, map_after;
  } cases[] = {{4, 34, 0, 0, 11}, {6, 2, 5, 6, 11}, {1, 20, 1, 1, 20}, {99, 56, 0, 0, 11}, {7, 38, 6, 7, 38}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.game_type);
    game->set_game_type(c.game_type);
    game->set_map_type(c.map_type);
    {
      ui::Dispatch_Guard guard;
      // Filling the lists also writes back. Without that the player would see one setting and
      // start the game with another.
      s->fill_settings_controls();
    }
    EXPECT_EQ(s->settings_controls[VORSK_Screen_MP_Setup::GAME_TYPE].list->get_current_line_id(), c.line);
    EXPECT_EQ(game->get_game_type(), c.game_type_after);
    EXPECT_EQ(s->settings_controls[VORSK_Screen_MP_Setup::MAP].list->get_current_line_id(), c.map_after);
    EXPECT_EQ(game->get_map_type(), c.map_after);
  }
}

// The technology tree button shows frame 16 of the front end's picture buttons; it opens the
// tree of the player's civilization (the first for Random) and the tree leads back here.
TEST_F(MP_Setup_Screen, TheTechnologyTreeButtonShowsThePlayersCivilization) {
  ASSERT_TRUE(open());
  auto* s = setup();
  pnl_btn* b = s->tech_tree_button;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->get_x(), s->scale_x(275));
  EXPECT_EQ(b->get_y(), s->scale_y(498));
  ASSERT_NE(s->button_shape, nullptr) << "btnmain is in the default data";
  EXPECT_EQ(b->draw_type, 7);
  // The first state shows frame 16 and the pressed state the one after it, so both frames must
  // exist in the shape file.
  EXPECT_EQ(b->state_frames[0], 16);
  int l = 0, t = 0, r = 0, bottom = 0;
  EXPECT_TRUE(ui::shape_frame_bounds(s->button_shape, 17, &l, &t, &r, &bottom)) << "its pressed frame too";
  const struct {
    // Random comes after civilization 2 on purpose: it must show 1, and a tree that merely kept
    // the last civilization would show 2.
    int civ_line_id, shown;
  } cases[] = {{2, 2}, {RANDOM_CIVILIZATION, 1}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.civ_line_id);
    pnl_drop* civ = s->rows[0].civ_list;
    // The line is set without the action that choose sends, so pressing the button has to read the
    // player's civilization from the list as it stands.
    civ->set_current_line(civ->find_line_by_id(c.civ_line_id));
    press(b);
    auto* tree = dynamic_cast<VorskTechHelpScreen*>(the_panel_system.get_current_panel());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->civilization, c.shown);
    {
      ui::Dispatch_Guard guard;
      tree->leave(true);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.get_current_panel(), s);
    EXPECT_EQ(the_panel_system.find_panel(VorskTechHelpScreen::NAME), nullptr);
  }
}

// Over an open list, the rollover text is the help of the line under the pointer; every help
// a list can show is one of our texts.
TEST_F(MP_Setup_Screen, OpenListsShowTheHelpOfTheLineUnderThePointer) {
  ASSERT_TRUE(open());
  auto* s = setup();
  // The label breaks the text into lines and the spaces at the breaks may be lost, so both sides
  // are compared without spaces.
  auto squeeze = [](std::string t) {
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
  };
  // Joins the label's lines again; a line without text adds nothing.
  auto shown = [&] {
    std::string all;
    for (int i = 0; i < s->rollover_label->get_line_count(); ++i)
      if (const char* t = s->rollover_label->get_line_text(i)) all += t;
    return squeeze(all);
  };
  const struct {
    int setting;
    Help_List list;
  } lists[] = {{VORSK_Screen_MP_Setup::GAME_TYPE, Help_List::game_type},
               {VORSK_Screen_MP_Setup::VICTORY, Help_List::victory},
               {VORSK_Screen_MP_Setup::MAP, Help_List::map}};
  for (const auto& l : lists) {
    SCOPED_TRACE(l.setting);
    pnl_drop* drop = s->settings_controls[size_t(l.setting)].list;
    {
      ui::Dispatch_Guard guard;
      // This is what a press on the list's arrow sends. Mode 2 is the open list, and setting mode
      // 1 at the end of the loop closes it before the next one opens.
      drop->action(drop->arrow, 2, 0, 0);
    }
    ASSERT_EQ(drop->get_mode(), 2);
    pnl_lst* lines = drop->list;
    std::set<int> seen;
    // A list shorter than its box could report a last visible line beyond its end, so the line
    // count limits it.
    const int last = std::min(lines->get_last_visible_line(), lines->get_line_count() - 1);
    // Going through every pixel avoids any assumption about the height of a line; the set of lines
    // seen shows afterwards whether all were met.
    for (int y = lines->get_y(); y < lines->get_y() + lines->get_height(); ++y) {
      const int line = lines->line_at_y(y);
      if (line < lines->get_top_line() || line > last) continue;
      drop->handle_mouse_move(lines->get_x() + 20, y, 0, 0);
      if (lines->get_pointer_line() != line) continue;   // the line's margin
      // A line missing from the table makes at() throw, so the test fails instead of comparing
      // with an empty text.
      const int help = line_helps().at({l.list, lines->get_line_id(line)});
      char expected[512] = {};
      game->copy_string(help, expected, sizeof expected);
      // An empty text would equal an empty label and pass unnoticed, so the help must have some
      // length before it is compared.
      ASSERT_GT(std::strlen(expected), 10u) << "help " << help << " is one of our texts";
      EXPECT_EQ(shown(), squeeze(expected)) << "line " << line;
      seen.insert(line);
    }
    EXPECT_EQ(int(seen.size()), last - lines->get_top_line() + 1) << "the sweep met every shown line";
    EXPECT_GE(seen.size(), 4u);
    drop->set_mode(1);
  }
}

TEST_F(MP_Setup_Screen, EscapeAndClicksThroughTheWindow) {
  ASSERT_TRUE(open());
  platform::script_target(game->main_window);
  panel* cancel = setup()->cancel_button;
  // The middle of the button is worked out now because this screen will be gone by the time of the
  // click. The second visit puts its button in the same place.
  const int x = cancel->get_x() + cancel->get_width() / 2, y = cancel->get_y() + cancel->get_height() / 2;
  int pumps = 0;
  // The hook runs again and again, so each step has a flag that lets it happen once: Escape, back
  // into the setup, click on Cancel, and Exit.
  bool escaped = false, back = false, clicked = false, again = false;
  const int hook = platform::add_pump_hook([&] {
    // If a step never happens, closing the window after two million pumps ends the run, and the
    // checks on back and again then report it.
    if (++pumps == 2000000) game->close_window();
    // Keys wait until the screen takes input: the wait of the way in has ended.
    if (!escaped && setup() && game->input_enabled) {
      escaped = true;
      platform::script_key_press(platform::VK_ESCAPE);
    }
    if (!back && menu() && !setup()) {
      back = true;
      ui::Dispatch_Guard guard;
      menu()->do_menu_action(0);
    } else if (back && !clicked && setup() && game->input_enabled) {
      clicked = true;
      // This click goes through the window to the Cancel button, while the first visit was left
      // with Escape, so both ways out are tried.
      platform::script_click(1, x, y);
    } else if (clicked && !again && menu() && !setup() && game->input_enabled) {
      // The Main Menu takes input again after the wait of the way back: its Exit ends the run.
      again = true;
      click_main(6);
    }
  });
  EXPECT_EQ(game->run(), 0);
  // The hook holds references to the local variables above and must be removed before they go out
  // of scope.
  platform::remove_pump_hook(hook);
  EXPECT_TRUE(back);
  EXPECT_TRUE(again);
}

}  // namespace
