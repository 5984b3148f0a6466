// The game event table as data: what each event shows and plays in a small game of three
// players, with the once-only flags and the activity indicators.
#include <gtest/gtest.h>

#include <string>

#include "app/vorsk_game_events.h"

namespace {

using game_events::Context;
using game_events::Effect;
using game_events::State;

// Texts are their own ids; names are "P<n>"; players 1 and 2 are allies, 3 an enemy.
Context three_players() {
  Context c;
  c.current = 1;
  c.game_screen = true;
  c.session_player = 1;
  c.text = [](int id) { return id == 3012 || id == 3013 || id == 3014 ? std::to_string(id) + " %s" : std::to_string(id); };
  c.player_name = [](int p) { return "P" + std::to_string(p); };
  c.session_name = [](int s) { return "S" + std::to_string(s); };
  c.slot_player = [](int slot) { return slot; };
  c.lost = [](int) { return false; };
  c.allied = [](int a, int b) { return (a == 1 && b == 2) || (a == 2 && b == 1); };
  return c;
}

}  // namespace

TEST(Game_Events, TableOfSingleEvents) {
  struct Case {
    const char* what;
    int event, player, kind, value, amount;
    bool game_screen;
    int sound;
    std::string message;
    int player_message;
  };
  const Case cases[] = {
      {"a dropped player", 4, 0, 0, 2, 0, true, 7, "3012 P2", -1},
      {"the current player's own drop says nothing", 4, 0, 0, 1, 0, true, -1, "", -1},
      {"no Game Screen, nothing shown", 4, 0, 0, 2, 0, false, -1, "", -1},
      {"a defeat with a session name", 5, 3, 0, 3, 0, true, 6, "3013 S3", -1},
      {"a defeat of another kind with the player's name", 5, 3, 1, 0, 0, true, 6, "3012 P3", -1},
      {"the current player's own defeat outside a replay", 5, 1, 0, 0, 0, true, -1, "", -1},
      {"event 150 with -1", 150, -1, 0, 0, 0, false, 3, "3121", -1},
      {"event 150 with a number", 150, 7, 0, 0, 0, false, -1, "3120 7", -1},
      {"a screenshot too soon", 151, 0, 0, 0, 0, false, 3, "3122", -1},
      {"a player message", 1, 1, 0, 0, 0, true, -1, "", 3007},
      {"133 with value 2", 133, 1, 0, 2, 0, true, -1, "", 3083},
      {"133 otherwise", 133, 1, 0, 1, 0, true, -1, "", 3089},
      {"159", 159, 1, 0, 0, 0, true, -1, "", 3063},
      {"an enemy's army", 130, 3, 40, 0, 0, true, 11, "3105 P3 4", -1},
      {"an ally's army says nothing", 130, 2, 40, 0, 0, true, -1, "", -1},
      {"a bell of another player", 148, 2, 0, 0, 0, true, 49, "3118 P2", -1},
      {"an event nobody knows", 999, 1, 1, 1, 1, true, -1, "", -1},
  };
  for (const Case& k : cases) {
    Context c = three_players();
    c.game_screen = k.game_screen;
    // Formats for the cases that fill values.
    auto base = c.text;
    c.text = [base](int id) {
      if (id == 3120) return std::string("3120 %d");
      if (id == 3105) return std::string("3105 %s %d");
      if (id == 3118) return std::string("3118 %s");
      return base(id);
    };
    State s;
    const Effect e = game_events::decide(k.event, k.player, k.kind, k.value, k.amount, c, s, 0);
    EXPECT_EQ(e.sound, k.sound) << k.what;
    EXPECT_EQ(e.message, k.message) << k.what;
    EXPECT_EQ(e.player_message, k.player_message) << k.what;
  }
}

TEST(Game_Events, OnceOnlyFlags) {
  const Context c = three_players();
  State s;
  // Event 4 for one slot twice: one message.
  EXPECT_FALSE(game_events::decide(4, 0, 0, 2, 0, c, s, 0).message.empty());
  EXPECT_TRUE(game_events::decide(4, 0, 0, 2, 0, c, s, 0).message.empty());
  // The player is flagged too: its defeat is not told again.
  EXPECT_TRUE(game_events::decide(5, 2, 1, 0, 0, c, s, 0).message.empty());
  EXPECT_FALSE(game_events::decide(5, 3, 1, 0, 0, c, s, 0).message.empty());
  // A new game clears the flags.
  s.reset();
  EXPECT_FALSE(game_events::decide(4, 0, 0, 2, 0, c, s, 0).message.empty());
}

TEST(Game_Events, IndicatorsCountReports) {
  const Context c = three_players();
  State s;
  // Two reports of one kind light the indicator once; two ends put it out.
  const Effect first = game_events::decide(124, 1, 0, 0, 0, c, s, 10);
  EXPECT_EQ(first.indicator_lit, 2);
  EXPECT_EQ(first.sound, 18);
  EXPECT_EQ(first.status, "3077");
  const Effect second = game_events::decide(124, 1, 0, 0, 0, c, s, 20);
  EXPECT_EQ(second.indicator_lit, -1);
  EXPECT_EQ(second.sound, -1);
  EXPECT_EQ(game_events::decide(125, 1, 0, 0, 0, c, s, 30).indicator_out, -1);
  EXPECT_EQ(s.indicator_count[2], 1);
  EXPECT_EQ(game_events::decide(125, 1, 0, 0, 0, c, s, 40).indicator_out, 2);
  EXPECT_EQ(s.indicator_time[2], 40u);
  // A further end of an indicator that is out changes nothing.
  EXPECT_EQ(game_events::decide(125, 1, 0, 0, 0, c, s, 50).indicator_out, -1);
  EXPECT_EQ(s.indicator_count[2], 0);
  // Kinds 4 and 32 sound 36; other players' reports and other kinds do nothing.
  EXPECT_EQ(game_events::decide(124, 1, 32, 0, 0, c, s, 0).sound, 36);
  EXPECT_EQ(game_events::decide(124, 2, 4, 0, 0, c, s, 0).indicator_lit, -1);
  EXPECT_EQ(game_events::decide(124, 1, 7, 0, 0, c, s, 0).indicator_lit, -1);
  for (int kind : {4, 32, 0, 1, 2, 3}) EXPECT_GE(game_events::indicator_of(kind), 0) << kind;
}
