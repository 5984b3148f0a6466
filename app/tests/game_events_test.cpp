// The game event table as data: what each event shows and plays in a small game of three
// players, with the once-only flags and the activity indicators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/vorsk_game_events.h"

namespace {

using game_events::Context;
using game_events::Effect;
using game_events::State;

// Texts are their own ids; names are "P<n>"; players 1 and 2 are allies, 3 an enemy.
Context three_players() {
  // These are the defaults for a game on the Game Screen seen by player 1. Tests with a table take
  // a new copy for each row and override only what the row varies, so one row's settings cannot
  // reach the next.
  Context c;
  c.current = 1;
  c.game_screen = true;
  c.session_player = 1;
  // Only these three ids carry a "%s". Every other text is the bare number, so an expected "3121"
  // also proves that nothing was appended to it.
  c.text = [](int id) { return id == 3012 || id == 3013 || id == 3014 ? std::to_string(id) + " %s" : std::to_string(id); };
  c.player_name = [](int p) { return "P" + std::to_string(p); };
  // The prefix differs from that of player_name so that an expected text tells which lookup was
  // used: "3013 S3" came from the session, "3012 P3" from the player.
  c.session_name = [](int s) { return "S" + std::to_string(s); };
  // Slot and player numbers are equal here. The once-only test relies on this when it drops slot 2
  // and then reports the defeat of player 2.
  c.slot_player = [](int slot) { return slot; };
  c.lost = [](int) { return false; };
  // The relation holds in both directions. A player is not its own ally here, so the rows for
  // player 1's own events do not pass as an ally's.
  c.allied = [](int a, int b) { return (a == 1 && b == 2) || (a == 2 && b == 1); };
  return c;
}

}  // namespace

TEST(Game_Events, TableOfSingleEvents) {
  // For sound and player_message -1 means none, and an empty message means no text is shown. A row
  // that expects silence therefore checks all three.
  struct Case {
    const char* what;
    int event, player, kind, value, amount;
    bool game_screen;
    int sound;
    std::string message;
    int player_message;
  };
  // What an argument means depends on the event. Event 4 takes the slot from value, so value 2
  // gives "3012 P2". Event 150 takes its number from player, so player 7 gives "3120 7". Event 5
  // with kind 0 names the session in value (S3), while with kind 1 it names the player (P3).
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
    // The wrapper holds its own copy of the earlier function and passes other ids on to it, so
    // 3012 and 3013 keep their "%s" from three_players.
    c.text = [base](int id) {
      if (id == 3120) return std::string("3120 %d");
      if (id == 3105) return std::string("3105 %s %d");
      if (id == 3118) return std::string("3118 %s");
      return base(id);
    };
    // A new State for each row is needed: several rows report a defeat of player 3, and a flag
    // left by the first would silence the next.
    State s;
    // The last argument is the time of the event. It is 0 here because no row looks at times; the
    // indicator test passes real ones.
    const Effect e = game_events::decide(k.event, k.player, k.kind, k.value, k.amount, c, s, 0);
    EXPECT_EQ(e.sound, k.sound) << k.what;
    EXPECT_EQ(e.message, k.message) << k.what;
    EXPECT_EQ(e.player_message, k.player_message) << k.what;
  }
}

// The calls share one State and their order matters: each expectation depends on the flags that
// the calls before it left behind.
TEST(Game_Events, OnceOnlyFlags) {
  const Context c = three_players();
  State s;
  // Event 4 for one slot twice: one message.
  EXPECT_FALSE(game_events::decide(4, 0, 0, 2, 0, c, s, 0).message.empty());
  EXPECT_TRUE(game_events::decide(4, 0, 0, 2, 0, c, s, 0).message.empty());
  // The player is flagged too: its defeat is not told again.
  EXPECT_TRUE(game_events::decide(5, 2, 1, 0, 0, c, s, 0).message.empty());
  // Player 3 was not dropped, so its defeat is still told. This shows that the flags are kept for
  // each player and not for the event as a whole.
  EXPECT_FALSE(game_events::decide(5, 3, 1, 0, 0, c, s, 0).message.empty());
  // A new game clears the flags.
  s.reset();
  // This is the same call that gave an empty text before the reset, so only the cleared flags can
  // explain the message.
  EXPECT_FALSE(game_events::decide(4, 0, 0, 2, 0, c, s, 0).message.empty());
}

// Event 124 reports a start and 125 an end. The count for kind 0, kept at index 2, goes 1, 2, 1, 0
// and stays at 0. The indicator is lit only on the first step up and put out only on the step down
// to 0.
TEST(Game_Events, IndicatorsCountReports) {
  const Context c = three_players();
  State s;
  // Two reports of one kind light the indicator once; two ends put it out.
  const Effect first = game_events::decide(124, 1, 0, 0, 0, c, s, 10);
  EXPECT_EQ(first.indicator_lit, 2);
  EXPECT_EQ(first.sound, 18);
  EXPECT_EQ(first.status, "3077");
  const Effect second = game_events::decide(124, 1, 0, 0, 0, c, s, 20);
  // The second report raises the count to 2 but asks for no light and no sound, since the
  // indicator is already lit.
  EXPECT_EQ(second.indicator_lit, -1);
  EXPECT_EQ(second.sound, -1);
  EXPECT_EQ(game_events::decide(125, 1, 0, 0, 0, c, s, 30).indicator_out, -1);
  // One of the two reports is still open after the first end, which is why indicator_out was -1
  // above.
  EXPECT_EQ(s.indicator_count[2], 1);
  EXPECT_EQ(game_events::decide(125, 1, 0, 0, 0, c, s, 40).indicator_out, 2);
  EXPECT_EQ(s.indicator_time[2], 40u);
  // A further end of an indicator that is out changes nothing.
  EXPECT_EQ(game_events::decide(125, 1, 0, 0, 0, c, s, 50).indicator_out, -1);
  // The count must stop at 0. If it fell below, later reports and ends would no longer balance.
  EXPECT_EQ(s.indicator_count[2], 0);
  // Kinds 4 and 32 sound 36; other players' reports and other kinds do nothing.
  EXPECT_EQ(game_events::decide(124, 1, 32, 0, 0, c, s, 0).sound, 36);
  // The current player is 1, so a report of player 2 lights nothing even though kind 4 has an
  // indicator. The next line is the reverse: the right player, but a kind without one.
  EXPECT_EQ(game_events::decide(124, 2, 4, 0, 0, c, s, 0).indicator_lit, -1);
  EXPECT_EQ(game_events::decide(124, 1, 7, 0, 0, c, s, 0).indicator_lit, -1);
  for (int kind : {4, 32, 0, 1, 2, 3}) EXPECT_GE(game_events::indicator_of(kind), 0) << kind;
}

// What an event does besides its message: chat notices (only with the option for the objects
// made), the selection shown again, a blip on the mini-map, and who among the players is told.
TEST(Game_Events, NoticesSignalsAndWhoIsTold) {
  // Here notify_owner and signal are object ids, such as 42, with -1 for none. The owner to be
  // told is thus given through the object and not as a player number.
  struct Case {
    const char* what;
    int event, player, kind, value;
    bool chat_notices;
    int players;   // the world's, Gaia counted; 0: no Game Screen
    int sound;
    std::string status, notice;
    bool refresh, notify_all;
    int notify_owner, signal;
    // Rows may leave this out. The default 0 matches none of players 1 to 3, so all of them count
    // as still playing.
    int lost = 0;   // a player who lost
  };
  // Objects: 40 of master 357, 41 of master 278, 42 a "Barracks", 43 of class 6.
  const Case cases[] = {
      {"a research done", 100, 1, 7, 42, false, 4, 27, "", "168229 Masonry", true, false, -1, -1},
      {"an age reached", 100, 1, 2, 42, false, 4, 5, "", "168229 Masonry", true, false, -1, -1},
      {"a research of the player after losing", 100, 1, 7, 42, false, 4, 27, "", "", true, false, -1, -1, 1},
      {"a unit trained", 102, 1, 0, 42, true, 4, -1, "", "168231 Barracks", true, false, -1, -1},
      {"a unit trained without the option", 102, 1, 0, 42, false, 4, -1, "", "", true, false, -1, -1},
      {"another player's unit trained", 102, 2, 0, 42, true, 4, -1, "", "", false, false, -1, -1},
      {"an object of class 6 made", 105, 1, 0, 43, true, 4, -1, "", "", false, false, -1, -1},
      {"master 357 made", 105, 1, 0, 40, true, 4, -1, "", "168234", true, false, -1, -1},
      {"master 278 made", 105, 1, 0, 41, true, 4, 25, "", "168235", true, false, -1, -1},
      {"a building made", 105, 1, 0, 42, true, 4, -1, "", "168230 Barracks", true, false, -1, -1},
      {"a building made that is gone", 105, 1, 0, 99, true, 4, -1, "", "", false, false, -1, -1},
      {"no room to train", 104, 1, 5, 42, false, 4, 3, "3010", "", false, false, 42, -1},
      {"a site blocked", 136, 1, 5, 42, false, 4, 3, "3094", "", false, false, 42, -1},
      {"a site blocked of another player: its owner is told all the same", 136, 2, 5, 42, false, 4, -1, "", "", false, false, 42, -1},
      {"an order that cannot be carried out", 126, 1, 0, 42, false, 4, 3, "3002", "", false, false, -1, -1},
      {"a relic taken", 127, 1, 42, 0, false, 4, 25, "", "168100", false, false, -1, 42},
      {"an object consumed", 140, 1, 42, 0, false, 4, 46, "", "168236", false, false, -1, 42},
      {"a wonder shown", 108, 2, 300, 42, false, 4, 8, "", "", false, true, -1, -1},
      {"a wonder shown in a world of one player", 108, 2, 300, 42, false, 1, 8, "", "", false, false, -1, -1},
      {"a wonder's countdown", 109, 3, 300, 42, false, 4, 9, "3021 P3 30", "", false, true, -1, 42},
      {"a wonder's countdown of a player who lost", 109, 3, 300, 42, false, 4, 9, "3021 P3 30", "", false, true, -1, -1, 3},
      {"a unit made after losing", 105, 1, 0, 42, true, 4, -1, "", "", false, false, -1, -1, 1},
      {"a wonder gone", 110, 2, 0, 42, false, 4, 10, "3024 P2", "", false, true, -1, 42},
      {"a wonder gone, no Game Screen: the players are told", 110, 2, 0, 42, false, 0, -1, "", "", false, true, -1, -1},
      {"no room to train, no Game Screen: the owner is told", 104, 1, 5, 42, false, 0, -1, "", "", false, false, 42, -1},
      {"a conversion started", 161, 2, 1, 42, false, 4, 13, "", "", false, false, -1, 42},
      {"a selected object's change", 138, 2, 0, 0, false, 4, 45, "", "", true, false, -1, -1},
  };
  for (const Case& k : cases) {
    Context c = three_players();
    // A row with 0 players means only that the Game Screen is missing. The world still gets 4,
    // because notify_all is expected there and a world of one player would not give it.
    c.players = k.players ? k.players : 4;
    c.game_screen = k.players != 0;
    c.chat_notices = k.chat_notices;
    auto base = c.text;
    // Ids not listed here, such as 168234 or 3010, fall through to the bare number, so those
    // notices are expected without a name.
    c.text = [base](int id) {
      switch (id) {
        case 168229: return std::string("168229 %s");
        case 168230: return std::string("168230 %s");
        case 168231: return std::string("168231 %s");
        case 3021: return std::string("3021 %s %d");
        case 3024: return std::string("3024 %s");
        default: return base(id);
      }
    };
    c.lost = [lost = k.lost](int p) { return p == lost; };
    c.object = [](int id) {
      game_events::Object_Info o;
      // Any other id returns an Object_Info with its defaults. Object 99 takes this path and
      // stands for a building that is already gone, which must give no notice.
      if (id < 40 || id > 43) return o;
      o.exists = true;
      // Masters 357 and 278 have notices of their own (168234 and 168235). Master 12 stands for an
      // ordinary object, which is announced by name.
      o.master = id == 40 ? 357 : id == 41 ? 278 : 12;
      o.object_class = id == 43 ? 6 : 80;
      o.name = "Barracks";
      return o;
    };
    // Research events carry the research in kind and the object in value. If the two were mixed
    // up, id 42 would be looked up here and the notice would end in "?" instead of "Masonry".
    c.research_name = [](int research) { return research == 7 || research == 2 ? "Masonry" : "?"; };
    State s;
    const Effect e = game_events::decide(k.event, k.player, k.kind, k.value, 0, c, s, 0);
    EXPECT_EQ(e.sound, k.sound) << k.what;
    EXPECT_EQ(e.status, k.status) << k.what;
    EXPECT_EQ(e.chat_notice, k.notice) << k.what;
    EXPECT_EQ(e.refresh_selection, k.refresh) << k.what;
    EXPECT_EQ(e.notify_all, k.notify_all) << k.what;
    EXPECT_EQ(e.notify_owner, k.notify_owner) << k.what;
    EXPECT_EQ(e.signal_object, k.signal) << k.what;
  }
}

// What an event asks of the Game Screen and of the world beyond its texts: the event object,
// the flash of an ally's colour, a whole redraw, the panels refreshed, and the marks on the
// lumicore holders (world changes, so they come with or without a Game Screen).
TEST(Game_Events, EventObjectsFlashesRefreshesAndMarks) {
  // The expected event_object is an object id but flash is a player number, so an ally's wonder
  // expects 2 there and not 42.
  struct Case {
    const char* what;
    int event, player, kind, value;
    bool game_screen, alternative_texts;
    int event_object, flash;
    bool redraw;
    std::vector<int> panels;
    bool mark, unmark;
  };
  // For event 128 the kind selects the panels: 0 gives {0}, 2 gives {2}, and 3 gives all three.
  // For event 8 the kind is the receiving player, so kind 1 redraws the screen of player 1 and
  // kind 3 does not.
  const Case cases[] = {
      {"a research done", 100, 1, 7, 42, true, false, 42, -1, false, {}, false, false},
      {"a research of another player", 100, 2, 2, 42, true, false, -1, -1, false, {}, false, false},
      {"a unit trained", 102, 1, 0, 42, true, false, 42, -1, false, {}, false, false},
      {"a unit trained, no Game Screen", 102, 1, 0, 42, false, false, -1, -1, false, {}, false, false},
      {"no room to train", 104, 1, 5, 42, true, false, 42, -1, false, {}, false, false},
      {"a wonder shown", 108, 2, 300, 42, true, false, 42, -1, false, {}, false, false},
      {"an ally's wonder stands", 109, 2, 300, 42, true, false, -1, 2, false, {}, false, false},
      {"an enemy's wonder stands", 109, 3, 300, 42, true, false, -1, -1, false, {}, false, false},
      {"the own wonder stands", 109, 1, 300, 42, true, false, -1, -1, false, {}, false, false},
      {"an ally's wonder with the other texts", 109, 2, 300, 42, true, true, -1, -1, false, {}, false, false},
      {"the last ruin lost", 117, 2, 0, 0, true, false, -1, -1, true, {}, false, false},
      {"the last ruin lost with the other texts", 117, 2, 0, 0, true, true, -1, -1, false, {}, false, false},
      {"a tribute received", 8, 2, 1, 0, true, false, -1, -1, true, {}, false, false},
      {"a tribute another player received", 8, 2, 3, 0, true, false, -1, -1, false, {}, false, false},
      {"food crossed 100", 128, 1, 0, 0, true, false, -1, -1, false, {0}, false, false},
      {"stone crossed 100", 128, 1, 2, 0, true, false, -1, -1, false, {2}, false, false},
      {"nova changed", 128, 1, 3, 0, true, false, -1, -1, false, {1, 0, 2}, false, false},
      {"a market price changed", 128, -1, 1, 0, true, false, -1, -1, false, {1}, false, false},
      {"nova changed, no Game Screen", 128, 1, 3, 0, false, false, -1, -1, false, {}, false, false},
      {"every lumicore held", 114, 2, 2000, 0, true, false, -1, -1, false, {}, true, false},
      {"every lumicore held, no Game Screen", 114, 2, 2000, 0, false, false, -1, -1, false, {}, true, false},
      {"every lumicore held with the other texts", 114, 2, 2000, 0, true, true, -1, -1, false, {}, false, false},
      {"the hold broken", 115, 2, 0, 0, false, false, -1, -1, false, {}, false, true},
      {"the hold broken with the other texts", 115, 2, 0, 0, true, true, -1, -1, false, {}, false, false},
  };
  for (const Case& k : cases) {
    Context c = three_players();
    c.players = 4;
    c.game_screen = k.game_screen;
    c.alternative_texts = k.alternative_texts;
    c.object = [](int id) {
      game_events::Object_Info o;
      // Only object 42 exists. Rows that pass value 0 therefore check events that must work
      // without an object.
      o.exists = id == 42;
      o.object_class = 80;
      o.master = 12;
      o.name = "Barracks";
      return o;
    };
    State s;
    const Effect e = game_events::decide(k.event, k.player, k.kind, k.value, 0, c, s, 0);
    EXPECT_EQ(e.event_object, k.event_object) << k.what;
    EXPECT_EQ(e.flash_player, k.flash) << k.what;
    EXPECT_EQ(e.refresh_screen, k.redraw) << k.what;
    // Vectors compare element by element, so the order counts too: a change of nova must give 1,
    // 0, 2 in just that order.
    EXPECT_EQ(e.refresh_panels, k.panels) << k.what;
    EXPECT_EQ(e.mark_holders, k.mark) << k.what;
    EXPECT_EQ(e.unmark_holders, k.unmark) << k.what;
  }
}

TEST(Game_Events, IndicatorsAreCountedFromBlockReasons) {
  // Kinds 4, 32, 0, 1, 2, 3 are categories 0 to 5; a building that waits for nothing (-1)
  // or for another reason counts nowhere.
  const auto counts = game_events::count_indicators({0, 0, 32, -1, 3, 7, 4, 0});
  // Traced from the list above: 4 occurs once (index 0), 32 once (1), 0 three times (2), 1 and 2
  // never (3 and 4), and 3 once (5). The -1 and the 7 add nothing, and index 6 has no kind that
  // fills it.
  const std::array<int, game_events::INDICATORS> expected = {1, 1, 3, 0, 0, 1, 0};
  EXPECT_EQ(counts, expected);
  // With no buildings every count is 0. The parentheses round the array type are needed, because
  // the macro would otherwise split its arguments at the comma between the template parameters.
  EXPECT_EQ(game_events::count_indicators({}), (std::array<int, game_events::INDICATORS>{}));
}
