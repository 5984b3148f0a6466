// The Achievements and Aftermath Screens: the statistic tabs' texts and marks, the continue
// button by how the screen was opened, and the screens reached from a game's end and from
// the in-game menu of a real game on the default world.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "media/kvo_draw_area.h"
#include "platform/clock.h"
#include "scenario/kvo_scenario.h"
#include "screens/achievement_stats.h"
#include "app/vorsk_game_start.h"
#include "screens/menu_dialog.h"
#include "screens/tpnl_tml.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_achievements.h"
#include "screens/vorsk_screen_game.h"
#include "ui/panel_ez.h"
#include "ui/panel_system.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_player.h"
#include "world/kvo_victory_conditions.h"
#include "world/vorsk_ai_switch.h"
#include "world/vorsk_player.h"
#include "world/vorsk_player_history.h"
#include "world/vorsk_world.h"

namespace {

using achievements::Continue_Choice;
using achievements::Situation;

// Fractions of a second are dropped, so 59999 ms is still 00:59. format_time shows hours only from
// 3600000 ms on and without a leading zero, while format_game_time always has the two-digit hour:
// 3723000 ms is 3600000 + 120000 + 3000, hence 01:02:03.
TEST(Achievement_Stats, TimeTexts) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "00:00"},           {59999, "00:59"},         {60000, "01:00"},       {3599999, "59:59"},
      {3600000, "1:00:00"},   {35999000, "9:59:59"},    {36000000, "10:00:00"}, {360000000, "100:00:00"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(achievements::format_time(ms), text) << ms;
  EXPECT_EQ(achievements::format_game_time(3723000), "01:02:03");
  EXPECT_EQ(achievements::format_game_time(999), "00:00:00");
}

// Mode alone does not decide the outcome: the rows with mode 2 give codes 3, 4 and 5 depending on
// the flags. Restart is withheld in every row with mode 0 and in every row where the multiplayer
// flag is set.
TEST(Achievement_Stats, ContinueButtonByHowTheScreenWasOpened) {
  struct Case {
    Situation s;
    int text, help, code;
    bool restart;
  };
  const Case cases[] = {
      {{0, false, false, false, false}, 9881, 42227, 1, false},
      {{0, true, false, false, true}, 9881, 42227, 1, false},
      {{1, false, true, false, false}, 9881, 42227, 2, true},
      {{2, false, true, false, false}, 9883, 42228, 5, true},
      {{1, false, false, true, false}, 9883, 42228, 5, true},
      {{2, false, false, true, false}, 9883, 42228, 5, true},
      {{2, false, false, false, false}, 9882, 42229, 4, true},
      {{1, false, false, false, false}, 9881, 42227, 2, true},
      {{1, true, false, false, true}, 9881, 42227, 2, false},
      {{2, true, false, false, true}, 9884, 42230, 3, false},
      {{2, true, false, false, false}, 9882, 42229, 4, false},
  };
  for (const Case& c : cases) {
    const Continue_Choice got = achievements::continue_choice(c.s);
    SCOPED_TRACE(testing::Message() << "mode " << c.s.mode << " multiplayer " << c.s.multiplayer);
    EXPECT_EQ(got.text_id, c.text);
    EXPECT_EQ(got.help_id, c.help);
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(achievements::offers_restart(c.s), c.restart);
  }
}

// Three players whose numbers the test gives item by item.
struct Fake_World {
  std::map<std::pair<int, int>, int32_t> values, categories, events;
  std::map<int, int32_t> totals, researches;
  // The functions capture this, so the Fake_World has to outlive the source made from it. An item
  // the test did not set reads as 0, which is how "none" and "never reached" are expressed below.
  // The count of 4 includes player 0, so rows 0 to 2 of a tab belong to players 1 to 3.
  achievements::Source source() {
    achievements::Source s;
    s.player_count = 4;
    auto get = [](const auto& m, auto key) { auto it = m.find(key); return it == m.end() ? 0 : it->second; };
    s.value = [this, get](int p, int i) { return get(values, std::pair{p, i}); };
    s.category_points = [this, get](int p, int c) { return get(categories, std::pair{p, c}); };
    s.total = [this, get](int p) { return get(totals, p); };
    s.event_time = [this, get](int p, int k) -> int64_t { return get(events, std::pair{p, k}); };
    s.available_researches = [this, get](int p) { return get(researches, p); };
    // The id is put into the text so that a test can tell which string was asked for without
    // loading any language file.
    s.text = [](int id) { return "text" + std::to_string(id); };
    return s;
  }
};

// Covers the three cases of marking in one tab: a tie at the top marks both players, a column
// where all have 0 marks nobody, and a single leader is marked alone. Item 0 appears in column 0
// and item 1 in column 2, while column 1 is left at zero on purpose.
TEST(Achievement_Stats, BestValuesAreMarkedTiesAllZeroNever) {
  Fake_World w;
  // Kills: players 1 and 3 tie at the top, player 2 has none.
  w.values[{1, 0}] = 7;
  w.values[{3, 0}] = 7;
  // Units lost: nobody lost any, so nobody is marked.
  // Razings: player 2 alone.
  w.values[{2, 1}] = 3;
  // Player 1 has a figure above zero but below player 2's 3, so the missing mark in row 0 shows
  // that being non-zero is not enough.
  w.values[{1, 1}] = 1;
  const achievements::Tab t = achievements::make_tab(2, w.source());
  EXPECT_EQ(t.columns, 6);
  EXPECT_EQ(t.title_id, 9939);
  EXPECT_EQ(t.first_header_id, 9896);
  EXPECT_EQ(t.cells[0][0], "7");
  EXPECT_EQ(t.cells[1][0], "0");
  EXPECT_TRUE(t.marks[0][0]);
  EXPECT_FALSE(t.marks[1][0]);
  EXPECT_TRUE(t.marks[2][0]);
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(t.marks[size_t(r)][1]) << r;
  EXPECT_FALSE(t.marks[0][2]);
  EXPECT_TRUE(t.marks[1][2]);
  EXPECT_TRUE(t.cells[3][0].empty()) << "no fourth player";
}

// The totals run against the first category: player 3 leads there with 30, but player 1 has the
// highest total, 499 against 498 and 497. A mark that followed the wrong column would therefore
// land in the wrong row. Category 5 is shown in column 3.
TEST(Achievement_Stats, ScoreTabMarksOnlyTheTotal) {
  Fake_World w;
  for (int p = 1; p <= 3; ++p) {
    w.categories[{p, 0}] = 10 * p;
    w.categories[{p, 5}] = 100;
    w.totals[p] = 500 - p;
  }
  const achievements::Tab t = achievements::make_tab(1, w.source());
  EXPECT_EQ(t.columns, 5);
  EXPECT_EQ(t.cells[2][0], "30");
  EXPECT_EQ(t.cells[1][3], "100");
  EXPECT_EQ(t.cells[0][4], "499");
  // Covers both a clear leader in column 0 and a three-way tie in column 3; neither earns a mark
  // on this tab.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(t.marks[size_t(r)][size_t(c)]);
  EXPECT_TRUE(t.marks[0][4]);
  EXPECT_FALSE(t.marks[1][4]);
}

// For times the smaller figure wins: 125000 ms is 02:05 and 61000 ms is 01:01, so player 2 is
// marked. Player 3's time of 0 means never, so it shows a blank and must not win as the smallest
// number.
TEST(Achievement_Stats, TimesMarkTheEarliestAndPercentagesHandleNoResearch) {
  Fake_World w;
  w.events[{1, 0}] = 125000;
  w.events[{2, 0}] = 61000;
  // Player 3 never reached it.
  w.values[{1, 7}] = 40;
  w.values[{1, 17}] = 6;
  w.values[{2, 17}] = 6;
  w.researches[1] = 24;   // player 2 has no research available
  const achievements::Tab t = achievements::make_tab(4, w.source());
  EXPECT_EQ(t.cells[0][0], "02:05");
  EXPECT_EQ(t.cells[1][0], "01:01");
  EXPECT_EQ(t.cells[2][0], " ");
  EXPECT_FALSE(t.marks[0][0]);
  EXPECT_TRUE(t.marks[1][0]);
  EXPECT_FALSE(t.marks[2][0]);
  EXPECT_EQ(t.cells[0][3], "40%");
  // 6 of 24 available researches make 25%. Player 2 has the same 6 but none available, and the
  // result has to be 0% instead of a division by zero.
  EXPECT_EQ(t.cells[0][5], "25%");
  EXPECT_EQ(t.cells[1][5], "0%");
  EXPECT_TRUE(t.marks[0][4] && t.marks[1][4]);
  EXPECT_FALSE(t.marks[0][5]) << "the percentage column has no marks";
}

// One cell can hold two figures, here items 91 and 32 joined as "300/2", each with its own mark at
// index 5 and 6. Player 1 leads the first with 300 against 100, player 2 the second with 5 against
// 2, so the marks fall in different rows.
TEST(Achievement_Stats, TradeColumnAndSurvivorText) {
  Fake_World w;
  w.values[{1, 91}] = 300;
  w.values[{1, 32}] = 2;
  w.values[{2, 91}] = 100;
  w.values[{2, 32}] = 5;
  w.values[{2, 22}] = 1;
  const achievements::Tab t3 = achievements::make_tab(3, w.source());
  EXPECT_EQ(t3.cells[0][5], "300/2");
  EXPECT_TRUE(t3.marks[0][5]);
  EXPECT_FALSE(t3.marks[0][6]);
  EXPECT_TRUE(t3.marks[1][6]) << "the second figure is marked on its own";
  const achievements::Tab t5 = achievements::make_tab(5, w.source());
  // Item 22 is set to 1 for player 2 only. That turns into string 4003 in the last column, while a
  // player with 0 gets an empty cell.
  EXPECT_EQ(t5.cells[1][5], "text4003");
  EXPECT_EQ(t5.cells[0][5], "");
  // Tab 6 is the timeline and has no table, so it reports no columns. Numbers on either side of
  // the range of tabs, 0 and 7, are answered the same way.
  const achievements::Tab t6 = achievements::make_tab(6, w.source());
  EXPECT_EQ(t6.columns, 0);
  EXPECT_EQ(achievements::column_count(0), 0);
  EXPECT_EQ(achievements::column_count(7), 0);
}

// ---- the screens in a real game -------------------------------------------------------------

class Achievements_Screen : public Front_Door {
 protected:
  // The clock state is recorded only if the base fixture did not skip the test. After a skip
  // was_manual keeps its initial true, and TearDown then leaves the clock alone.
  void SetUp() override {
    Front_Door::SetUp();
    if (IsSkipped()) return;
    was_manual = platform::manual_clock_active();
  }
  void TearDown() override {
    // The base fixture is taken down first, while the clock the game ran on is still in place. The
    // real clock comes back only if it was the one in use before the test.
    Front_Door::TearDown();
    if (!was_manual) platform::use_real_clock();
  }
  // A three-player random-map game on a small land map, on the manual clock.
  bool start_game() { return start_land_game(3, 5); }
  // Looks the panel up afresh on every call, because the tests destroy and create it; null means
  // it is not open.
  scr_ach* screen() { return dynamic_cast<scr_ach*>(the_panel_system.find_panel("Achievements Screen")); }
  // Sends the button's action to its parent directly, with no mouse position involved. The guard
  // ends when this returns, so the flush_deferred_destroys calls that follow in the tests run
  // outside it.
  void click(pnl_btn* b) {
    ui::Dispatch_Guard guard;
    b->get_parent()->action(b, 1, 0, 0);
  }
  // Kills (attribute 20) and razings (43) given to the players; the world's step measures them.
  void give_figures() {
    // Players 1 and 3 tie on purpose and player 2 has the only razings, the same pattern as in the
    // fake world. The victory figures are evaluated by hand because no world step runs between
    // this and the end of the game.
    KVO_Game_World* w = game->world;
    w->get_player(1)->set_attribute(20, 7.0f);
    w->get_player(3)->set_attribute(20, 7.0f);
    w->get_player(2)->set_attribute(43, 4.0f);
    for (int p = 1; p <= 3; ++p) w->get_player(p)->victory->evaluate();
  }
  bool was_manual = true;
};

TEST_F(Achievements_Screen, AGameThatEndsShowsTheWorldsFiguresAndLeadsToTheMainMenu) {
  ASSERT_TRUE(start_game());
  give_figures();
  KVO_Game_World* w = game->world;
  // Setting the status and calling handle_game_over replaces playing to a real victory. The flush
  // afterwards carries out the panel destructions that were put off, before the panels are looked
  // at.
  w->get_player(1)->game_status = STATUS_WON;
  handle_game_over(*game);
  ui::flush_deferred_destroys();
  scr_ach* s = screen();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), s);
  // Mode 2 with code 4 and a restart on offer is the plain single-player row of the table in
  // ContinueButtonByHowTheScreenWasOpened.
  EXPECT_EQ(s->mode, 2);
  EXPECT_EQ(s->continue_code, 4);
  ASSERT_NE(s->restart_button, nullptr);
  EXPECT_FALSE(s->restart_button->get_disabled());
  EXPECT_TRUE(s->close_box->get_active());
  EXPECT_EQ(s->row_count, 3);
  // The computer players think, the AI switch being on.
  auto* computer = dynamic_cast<VORSK_Player*>(w->get_player(2));
  ASSERT_NE(computer, nullptr);
  EXPECT_NE(computer->ai, nullptr);
  // Tab 1: each player's total as the world keeps it.
  for (int r = 0; r < 3; ++r) {
    // A long name wraps onto a second line of its label.
    std::string name;
    for (int i = 0; i < s->names[size_t(r)]->get_line_count(); ++i) name += s->names[size_t(r)]->get_line_text(i);
    EXPECT_EQ(name, w->get_player(r + 1)->name);
    EXPECT_EQ(std::string(s->cells[size_t(r)][4]->get_line_text(0)),
              std::to_string(w->get_player(r + 1)->victory->score_total));
    EXPECT_TRUE(s->cells[size_t(r)][4]->get_active());
    // The first tab uses five columns, so the label at index 5 exists but must be inactive, like
    // the name of the fourth row, which has no player.
    EXPECT_FALSE(s->cells[size_t(r)][5]->get_active());
  }
  EXPECT_FALSE(s->names[3]->get_active());
  // Tab 2: the figures given, the tie marked twice.
  s->show_tab(2);
  EXPECT_STREQ(s->cells[0][0]->get_line_text(0), "7");
  EXPECT_STREQ(s->cells[1][0]->get_line_text(0), "0");
  EXPECT_STREQ(s->cells[2][0]->get_line_text(0), "7");
  EXPECT_STREQ(s->cells[1][2]->get_line_text(0), "4");
  EXPECT_TRUE(s->shown.marks[0][0] && s->shown.marks[2][0]);
  EXPECT_FALSE(s->shown.marks[1][0]);
  // The timeline tab hides the rows. Its players' figures part after the start.
  for (int p = 1; p <= 3; ++p) {
    auto* vp = dynamic_cast<VORSK_Player*>(w->get_player(p));
    ASSERT_TRUE(vp && vp->history);
    // The samples run 20 to 32 for player 1, 40 to 52 for player 2 and 60 to 72 for player 3. The
    // ranges do not overlap, so no player's line lies on another's and each colour can be found
    // when the pixels are counted.
    for (int i = 0; i < 5; ++i) vp->history->add_sample(0, float(20 * p + 3 * i), 0);
  }
  s->show_tab(6);
  EXPECT_FALSE(s->names[0]->get_active());
  EXPECT_FALSE(s->cells[0][0]->get_active());
  EXPECT_TRUE(s->timeline_area->get_active());
  ASSERT_NE(s->timeline, nullptr);
  EXPECT_TRUE(s->timeline->get_active());
  EXPECT_EQ(s->timeline->players, 4) << "Gaia and the three players";
  EXPECT_GT(s->timeline->column_count, 0);
  // Painted as the window is: the screen, then its children.
  s->set_redraw(2);
  // Painting is called directly, as no window message arrives in the test. The pixels counted
  // below are read from the render area that this fills.
  s->handle_paint();
  // The timeline panel plots every player's history in the player's colour.
  KVO_Draw_Area* area = game->main_render_area();
  for (int r = 0; r < 3; ++r) {
    const uint8_t colour = s->timeline->get_player_color(r + 1, 0);
    int plotted = 0;
    // The rows may be read only between lock and unlock, and the area is released before the
    // expectation is checked.
    ASSERT_TRUE(area->lock("test"));
    for (int y = 0; y < area->height; ++y)
      for (int x = 0; x < area->width; ++x) plotted += area->rows[y][x] == colour;
    area->unlock("test");
    EXPECT_GT(plotted, 0) << "player " << r + 1;
  }
  // A tab clicked by the mouse.
  pnl_txt* tab3 = s->tabs[2];
  // A point five pixels inside the label's top left corner goes through the screen's normal mouse
  // handling. Index 2 is the third tab because tabs are numbered from 1.
  s->handle_mouse_down(1, tab3->get_x() + 5, tab3->get_y() + 5, 0, 0);
  EXPECT_EQ(s->tab, 3);
  EXPECT_FALSE(s->timeline->get_active()) << "the timeline shows on its own tab only";
  // Continue: the menus, the world emptied.
  click(s->continue_button);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Achievements Screen"), nullptr);
  EXPECT_EQ(the_panel_system.find_panel("Game Screen"), nullptr);
  EXPECT_NE(the_panel_system.find_panel("Main Menu"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), the_panel_system.find_panel("Main Menu"));
}

// Restart plays the game again, from the Achievements Screen's button and from the Game
// Screen's restart question: a new game on the same random map (its last seed, though the
// game would now draw a new one), on a new Game Screen.
TEST_F(Achievements_Screen, RestartPlaysTheSameRandomMapAgain) {
  // Reads the map of whichever world the game holds at the time of the call, so the same function
  // serves before and after the restart. Without a world it returns an empty list, which is why
  // the first result is checked for content: two empty lists would compare as equal.
  const auto terrain = [&] {
    std::vector<int> t;
    KVO_Map* m = game->world ? game->world->map.get() : nullptr;
    for (int y = 0; m && y < m->height; ++y)
      for (int x = 0; x < m->width; ++x) t.push_back(m->get_tile(x, y)->terrain);
    return t;
  };
  for (const bool from_achievements : {true, false}) {
    SCOPED_TRACE(from_achievements ? "the Achievements Screen's Restart" : "the Game Screen's question");
    game.reset();
    ASSERT_TRUE(start_game());
    const std::vector<int> first = terrain();
    ASSERT_FALSE(first.empty());
    // With -1 stored here, a restart that took its seed from the game would not be given the first
    // map's. The check at the end of the pass makes sure that the restart did not leave its seed
    // behind.
    game->random_map_seed = -1;
    if (from_achievements) {
      game->world->get_player(1)->game_status = STATUS_WON;
      handle_game_over(*game);
      ui::flush_deferred_destroys();
      scr_ach* s = screen();
      ASSERT_NE(s, nullptr);
      ASSERT_NE(s->restart_button, nullptr);
      click(s->restart_button);
    } else {
      auto* g = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
      ASSERT_NE(g, nullptr);
      g->popup_yes_no_dialog("restart?", "RestartDialog", 450, 100);
      panel* question = the_panel_system.find_panel("RestartDialog");
      ASSERT_NE(question, nullptr);
      // The guard lives to the end of this branch, so the old screen and the question are really
      // destroyed only by the flush after it.
      ui::Dispatch_Guard guard;
      EXPECT_EQ(g->action(question, 0, 0, 0), 1);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel("Achievements Screen"), nullptr);
    EXPECT_EQ(the_panel_system.find_panel("RestartDialog"), nullptr);
    panel* again = the_panel_system.find_panel("Game Screen");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(the_panel_system.get_current_panel(), again);
    ASSERT_NE(game->world, nullptr);
    // In the first pass the status was STATUS_WON before the restart, so 0 can only come from a
    // newly made player.
    EXPECT_EQ(game->world->get_player(1)->game_status, 0) << "a new game";
    EXPECT_FALSE(game->world->is_game_over());
    EXPECT_EQ(terrain(), first);
    EXPECT_EQ(game->random_map_seed, -1) << "the seed is the restart's only";
  }
}

TEST_F(Achievements_Screen, TheGameScreenReachesItFiveSecondsAfterTheEnd) {
  ASSERT_TRUE(start_game());
  auto* g = dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  ASSERT_NE(g, nullptr);
  game->world->get_player(1)->game_status = STATUS_LOST;
  // At most 80 steps of 100 ms, so the screen has to appear within eight seconds of manual time,
  // which leaves room beyond the five-second wait. The loop stops as soon as it is there, and no
  // real time has to pass.
  for (int i = 0; i < 80 && !screen(); ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
    ui::flush_deferred_destroys();
  }
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(screen()->mode, 2);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen());
}

TEST_F(Achievements_Screen, AScenarioTextComesFirstOnTheAftermathScreen) {
  ASSERT_TRUE(start_game());
  game->set_game_type(3);   // a scenario game
  KVO_Game_World* w = game->world;
  ASSERT_NE(w->scenario_info, nullptr);
  // Both messages are set, 2 for a victory and 3 for a defeat, so that picking the wrong one would
  // show in the text.
  w->scenario_info->set_message(2, "The valley is yours.");
  w->scenario_info->set_message(3, "The valley is lost.");
  w->get_player(1)->game_status = STATUS_LOST;
  ASSERT_TRUE(show_end_of_game_achievements(*game));
  auto* after = dynamic_cast<VORSK_Screen_Aftermath*>(the_panel_system.find_panel("Aftermath Screen"));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), after);
  EXPECT_STREQ(after->text->get_line_text(1), "The valley is lost.");
  // The Achievements Screen already exists behind the aftermath text and has started its music.
  // Closing the text only has to bring it to the front, which the last check confirms.
  ASSERT_NE(screen(), nullptr);
  EXPECT_TRUE(screen()->music_started);
  click(after->button);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Aftermath Screen"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen());
}

// A scenario file's victory text: written with the scenario, read back by the real start of a
// scenario game, and shown first on the Aftermath Screen of a won game.
TEST_F(Achievements_Screen, AScenarioFilesVictoryTextReachesTheAftermathScreen) {
  ASSERT_TRUE(start_game());
  game->world->scenario_info->set_message(2, "The valley is yours.");
  game->world->scenario_info->set_message(3, "The valley is lost.");
  ASSERT_TRUE(game->world->save_scenario("valley.scx"));
  // Leaving the game discards the world in which the messages were set, so the text found at the
  // end can only have come through the saved file. The file is saved with its extension but
  // started by its bare name.
  game->leave_game();
  ui::flush_deferred_destroys();
  ASSERT_EQ(game->start_scenario("valley", 1), 1);
  ui::flush_deferred_destroys();
  ASSERT_TRUE(game->is_scenario_game());
  game->world->get_player(1)->game_status = STATUS_WON;
  ASSERT_TRUE(show_end_of_game_achievements(*game));
  auto* after = dynamic_cast<VORSK_Screen_Aftermath*>(the_panel_system.find_panel("Aftermath Screen"));
  ASSERT_NE(after, nullptr);
  EXPECT_STREQ(after->text->get_line_text(1), "The valley is yours.");
}

// The Menu Dialog offers the screen in a session's game; what its button runs is this.
TEST_F(Achievements_Screen, FromTheMenuDuringAGameItLeadsBackToTheGame) {
  ASSERT_TRUE(start_game());
  panel* game_screen = the_panel_system.find_panel("Game Screen");
  // The dialog is found by name through the panel system and is not deleted here; the check after
  // the flush expects opening the achievements to have removed it.
  new MenuDialog(game_screen);
  ASSERT_NE(the_panel_system.find_panel("Menu Dialog"), nullptr);
  {
    ui::Dispatch_Guard guard;
    ASSERT_TRUE(show_menu_achievements(*game));
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Menu Dialog"), nullptr);
  scr_ach* s = screen();
  ASSERT_NE(s, nullptr);
  // Mode 0 stands for a game still running: code 1, no restart button at all rather than a
  // disabled one, and no active close box.
  EXPECT_EQ(s->mode, 0);
  EXPECT_EQ(s->continue_code, 1);
  EXPECT_EQ(s->restart_button, nullptr);
  EXPECT_FALSE(s->close_box->get_active());
  click(s->continue_button);
  ui::flush_deferred_destroys();
  EXPECT_EQ(screen(), nullptr);
  // Compares with the pointer taken at the start, so it has to be the same Game Screen and not a
  // new one, with the world still loaded.
  EXPECT_EQ(the_panel_system.get_current_panel(), game_screen);
  EXPECT_NE(game->world, nullptr);
}

}  // namespace

namespace {

// The program-wide switch that the scenario editor turns off: computer players are made,
// but none gets a mind of its own, and no rule engine is made.
TEST_F(Achievements_Screen, ComputerPlayersWithoutTheAISwitchStayWithoutAI) {
  vorsk_set_computer_ai_allowed(false);
  const bool started = start_game();
  // The switch is shared by the whole program, so it is turned back on before the first assertion.
  // If the start failed and the test returned earlier, later tests would run with computer players
  // that have no AI.
  vorsk_set_computer_ai_allowed(true);
  ASSERT_TRUE(started);
  auto* w = dynamic_cast<VORSK_World*>(game->world);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->rule_system, nullptr);
  // Player 1 is the human, so only 2 and 3 are checked. They must still count as computer players;
  // the test of a finished game above covers the opposite case, where player 2 does have an AI.
  for (int p : {2, 3}) {
    auto* player = dynamic_cast<VORSK_Player*>(w->get_player(p));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->is_computer_player());
    EXPECT_EQ(player->ai, nullptr);
  }
}

}  // namespace
