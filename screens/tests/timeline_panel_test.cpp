// The timeline panel on the headless backend, over the players' histories: the bands'
// heights and parts, the columns' places, the time marks and event markers, the player
// labels, a game without samples, the interpolation of wide columns and the drawn bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/kvo_draw_area.h"
#include "ui/render_area.h"
#include "screens/tests/game_dialogs_fixture.h"
#include "screens/tpnl_tml.h"
#include "world/vorsk_player_history.h"

namespace {

// Puts three players with their own histories behind one panel. Tests fill the histories first and
// call make() after, because has_data is settled while the panel is created and a later rebuild()
// leaves it as it was.
class Timeline_Test : public Game_Dialogs_Test {
 protected:
  void SetUp() override {
    Game_Dialogs_Test::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked about here before the world is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Pushing in ascending order keeps a player's index equal to its number, which history(n) and
    // the colours below rely on. Players 0 and 1 must already be there from the base.
    for (int n = 2; n <= 3; ++n)
      world->players.push_back(std::make_unique<VORSK_Player>(world.get(), world->civilizations[0].get(), int16_t(n),
                                                              ("player " + std::to_string(n)).c_str(), 1, false, true));
    for (int n = 1; n <= 3; ++n) world->players[size_t(n)]->set_color(n - 1);
    world->tuning[0] = 750;   // seconds between samples
  }
  void TearDown() override {
    // The panel goes before the base takes down the screen it was created on. A test that never
    // called make() deletes a null pointer, which does nothing.
    delete panel;
    Game_Dialogs_Test::TearDown();
  }
  // The cast is unchecked, so each player asked for must really be a VORSK_Player.
  VORSK_Player_History& history(int n) { return *static_cast<VORSK_Player*>(world->players[size_t(n)].get())->history; }
  // count samples of (first, second) for each player.
  void fill(int n, int count, int16_t first, int16_t second) {
    // Replaces the whole history, so changes to single samples have to come after this call.
    history(n).samples.assign(size_t(count), {first, second});
  }
  tpnl_tml* make(int width, int height) {
    // The fixture owns one panel at a time; a second make() leaves pointers from the first
    // dangling.
    delete panel;
    panel = create_timeline_panel(screen, 0, 0, width, height, {-1, -1, -1, -1});
    return panel;
  }
  tpnl_tml* panel = nullptr;
};

TEST_F(Timeline_Test, BandsStackByShareAndTheLastFillsThePlot) {
  fill(1, 11, 30, 10);   // 40 of 100
  fill(2, 11, 1, 0);     // 1 of 100: under 3 pixels
  fill(3, 11, 59, 0);
  // Sample 1: player 2 holds 3 of 1000, too little to see, and still gets 2 pixels.
  history(1).samples[1] = {996, 0};
  history(2).samples[1] = {3, 0};
  history(3).samples[1] = {1, 0};
  tpnl_tml* t = make(600, 400);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->plot_width, 539);
  EXPECT_EQ(t->plot_height, 297);
  ASSERT_EQ(t->column_count, 11);
  EXPECT_EQ(t->has_data, 1);
  struct Expect {
    // y counts from the top of the plot, and first is the upper part of the band. For player 1 in
    // column 0 that is 118 x 30 / 40 = 88.5, rounded to 89, which leaves 29 for the second part.
    int column, player, y, height, first;
  } const cases[] = {
      // 297 x 0.4 = 118.8; 2.97 with the carried 0.8 makes 3; the last takes the rest.
      {0, 1, 0, 118, 89}, {0, 2, 118, 3, 3}, {0, 3, 121, 176, 176},
      {1, 1, 0, 295, 295}, {1, 2, 295, 2, 2}, {1, 3, 297, 0, 0},
  };
  for (const Expect& e : cases) {
    const tpnl_tml::Band& b = t->record(e.player, e.column).band;
    EXPECT_EQ(b.y - t->plot_top, e.y) << e.column << "/" << e.player;
    EXPECT_EQ(b.height, e.height) << e.column << "/" << e.player;
    EXPECT_EQ(b.first, e.first) << e.column << "/" << e.player;
    EXPECT_EQ(b.first + b.second, b.height) << e.column << "/" << e.player;
  }
  // 539 / 11 = 49 pixels a column, the fraction carried.
  EXPECT_EQ(t->record(1, 0).band.x, t->plot_left);
  EXPECT_EQ(t->plot_left, t->get_x() + 40);
  std::vector<int> widths;
  // 11 x 49 is exactly 539, so all ten steps are equal. The last column has no right neighbour to
  // measure against.
  for (int c = 1; c < 11; ++c) widths.push_back(t->record(1, c).band.x - t->record(1, c - 1).band.x);
  EXPECT_EQ(widths, (std::vector<int>{49, 49, 49, 49, 49, 49, 49, 49, 49, 49}));
  // The total covers both values of all the players, 30 + 10 + 1 + 59, and is the same whichever
  // player's record is read.
  EXPECT_EQ(t->record(2, 0).column_total, 100);
  EXPECT_EQ(t->record(2, 1).column_total, 1000);
}

TEST_F(Timeline_Test, TimeMarksAndEventsBecomeMarkers) {
  fill(1, 11, 10, 0);
  fill(2, 11, 10, 0);
  fill(3, 11, 10, 0);
  auto event = [](uint8_t kind, int sample, float last) {
    VORSK_History_Event e;
    e.kind = kind, e.sample_index = sample, e.third = last;
    return e;
  };
  // A battle counts only once it is decided (last value 1.0).
  history(2).events = {event(11, 3, 0.5f), event(11, 4, 1.0f), event(0, 5, 0)};
  tpnl_tml* t = make(600, 400);
  ASSERT_NE(t, nullptr);
  std::vector<int> time_marks, kinds;
  for (const tpnl_tml::Marker& m : t->markers) {
    // Kind and sample are packed into one number: the battle at sample 4 becomes 11 x 100 + 4 =
    // 1104. The undecided one would have shown up as 1103.
    if (m.event.kind == tpnl_tml::TIME_MARK) time_marks.push_back(m.sample);
    else kinds.push_back(m.event.kind * 100 + m.sample);
    EXPECT_FALSE(m.placed) << "no icon shape, no icons";
  }
  EXPECT_EQ(time_marks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(kinds, (std::vector<int>{1104, 5}));
  const tpnl_tml::Marker& last = t->markers.back();
  ASSERT_EQ(last.event.kind, tpnl_tml::TIME_MARK);
  EXPECT_EQ(last.time_text, "2:05");   // sample 10: 7,500 seconds
  // Three players with 10 each.
  EXPECT_EQ(last.number_text, "30");
  EXPECT_EQ(t->markers.front().time_text, "0:00");
  // Markers carry the band they mark: the event of player 2 sits on its band.
  for (const tpnl_tml::Marker& m : t->markers)
    if (m.event.kind == 0) {
      EXPECT_EQ(m.player, 2);
      // Eleven samples fit without dropping any, so column 5 is also sample 5.
      EXPECT_EQ(m.y, t->record(2, 5).band.y);
      EXPECT_EQ(m.height, t->record(2, 5).band.height);
    }
}

TEST_F(Timeline_Test, ManySamplesDropSomeButNeverOneWithAnEvent) {
  for (int n = 1; n <= 3; ++n) fill(n, 1000, 5, 5);
  VORSK_History_Event e;
  // The event sits on an early sample that thinning could otherwise take; the search below proves
  // it was kept.
  e.kind = 4, e.sample_index = 2;
  history(3).events = {e};
  tpnl_tml* t = make(600, 400);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->column_count, 539);
  // 1000 samples less the 539 columns that fit at one pixel each.
  EXPECT_EQ(t->samples_to_drop, 461);
  std::vector<int> samples;
  // Once samples are dropped, a column's index no longer tells its sample, so the record is asked
  // for it.
  for (int c = 0; c < t->column_count; ++c) samples.push_back(t->record(1, c).sample);
  EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
  EXPECT_NE(std::find(samples.begin(), samples.end(), 2), samples.end());
  // One pixel a column.
  EXPECT_EQ(t->record(1, 538).band.x - t->record(1, 0).band.x, 538);
}

TEST_F(Timeline_Test, PlayerLabelsSitBesideTheirFirstBand) {
  fill(1, 4, 50, 0);
  fill(2, 4, 50, 0);
  fill(3, 4, 0, 0);   // no band: its labels stay hidden
  tpnl_tml* t = make(600, 400);
  ASSERT_NE(t, nullptr);
  for (int p = 1; p <= 2; ++p) {
    // Labels are stored in pairs, civilization first and name second: player 1 has 0 and 1, player
    // 3 has 4 and 5.
    pnl_txt* name = t->player_labels[size_t(2 * (p - 1) + 1)];
    pnl_txt* civ = t->player_labels[size_t(2 * (p - 1))];
    const tpnl_tml::Band& b = t->record(p, 0).band;
    EXPECT_EQ(name->get_active(), 1) << p;
    EXPECT_STREQ(name->get_line_text(0), ("player " + std::to_string(p)).c_str());
    EXPECT_EQ(name->get_x() - t->get_x(), 6);
    // The two 16-pixel rows are centred on the band as one 32-pixel block. A band 148 high puts
    // the name 58 pixels below its top.
    EXPECT_EQ(name->get_y() - t->get_y(), b.y - t->get_y() + (b.height - 32) / 2) << p;
    EXPECT_EQ(civ->get_y() - name->get_y(), 16);
    EXPECT_EQ(civ->get_active(), 1);
  }
  EXPECT_EQ(t->player_labels[5]->get_active(), 0);
}

TEST_F(Timeline_Test, AGameWithoutSamplesHasOneEmptyColumn) {
  tpnl_tml* t = make(600, 400);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->has_data, 0);
  // The single column keeps record(n, 0) valid even with nothing to show.
  EXPECT_EQ(t->column_count, 1);
  EXPECT_EQ(t->record(1, 0).band.height, 0);
  t->draw();   // background, border, axis and legend only
  fill(1, 3, 1, 1);
  t->rebuild();
  EXPECT_EQ(t->has_data, 0) << "it is never set again";
}

TEST_F(Timeline_Test, WideColumnsAreInterpolated) {
  struct Case {
    // The height j steps of d along the way from h0 to h1. An h0 of zero or less gives 0 whatever
    // h1 is, and j equal to d gives h1 itself. Halfway from 10 to 50 is 30, but pairs that do not
    // rise land one above the straight line: 10 to 0 gives 6 and 1 to 1 gives 2.
    int h0, h1, d, j;
    float expected;
  } const cases[] = {
      {0, 50, 10, 3, 0},   {-3, 50, 10, 3, 0}, {10, 50, 1, 0, 10}, {10, 50, 10, 10, 50},
      {10, 50, 10, 5, 30}, {1, 1, 4, 2, 2},    {10, 0, 4, 2, 6},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(tpnl_tml::interpolate(c.h0, c.h1, c.d, c.j), c.expected) << c.h0 << " " << c.h1 << " " << c.j;
}

TEST_F(Timeline_Test, TheBandsAreDrawnInThePlayersShades) {
  // Equal totals of 100 give each player a third of the plot: player 1 shows both shades, player 2
  // only the second and player 3 only the first.
  fill(1, 3, 50, 50);
  fill(2, 3, 0, 100);
  fill(3, 3, 100, 0);
  tpnl_tml* t = make(600, 400);
  ASSERT_NE(t, nullptr);
  t->draw();
  KVO_Draw_Area* area = t->get_render_area();
  ASSERT_NE(area, nullptr);
  uint8_t* pixels = area->lock("test");
  ASSERT_NE(pixels, nullptr);
  // Rows are pitch bytes apart, which need not be the visible width. The pointer is used only
  // between lock and unlock.
  auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(area->pitch) + size_t(x)]; };
  const tpnl_tml::Band& one = t->record(1, 0).band;
  const tpnl_tml::Band& two = t->record(2, 0).band;
  const int x = t->plot_left + 1;
  EXPECT_EQ(at(x, one.y + 2), t->get_player_color(1, 0));
  EXPECT_EQ(at(x, one.y + one.height - 2), t->get_player_color(1, 1));
  EXPECT_EQ(at(x, two.y + two.height / 2), t->get_player_color(2, 1));
  EXPECT_EQ(at(x, t->plot_top + t->plot_height - 1), t->get_player_color(3, 0));
  // Were the two shades equal, the checks above could not tell the upper part from the lower.
  EXPECT_NE(t->get_player_color(1, 0), t->get_player_color(1, 1));
  area->unlock("test");
}

// The default texts give the axis its three texts, drawn where the chart leaves room for
// them, and every legend icon but the last its two rows.
TEST_F(Timeline_Test, TheAxisAndLegendShowTheGamesTexts) {
  fill(1, 3, 10, 0);
  fill(2, 3, 10, 0);
  fill(3, 3, 10, 0);
  struct Line {
    int x, y;
    std::string text;
  };
  std::vector<Line> drawn;
  ui::Text_Metrics_Override o;
  // Fixed sizes of 6 pixels a character and 12 a line keep the layout independent of real fonts.
  o.width = [](ui::Font_Ref, std::string_view t) { return int(t.size()) * 6; };
  o.height = [](ui::Font_Ref) { return 12; };
  o.text_out = [&drawn](ui::Font_Ref, int x, int y, std::string_view t, ui::Rgb) {
    drawn.push_back({x, y, std::string(t)});
  };
  ui::set_text_metrics_override(&o);
  tpnl_tml* t = make(600, 400);
  if (t) t->draw();
  // The override points at locals of this test, so it is removed before the ASSERT below can
  // return early. That is why the draw above is guarded by a plain if.
  ui::set_text_metrics_override(nullptr);
  ASSERT_NE(t, nullptr);
  const int L = t->get_x(), T = t->get_y(), H = t->axis_height;
  auto text_at = [&](int x, int y) {
    for (const Line& l : drawn)
      if (l.x == x && l.y == y) return l.text;
    // An empty string means nothing was drawn at exactly that point, so a shifted text fails the
    // comparison.
    return std::string();
  };
  EXPECT_EQ(text_at(L + 8, T + H + 29), "Total");   // beside the column totals
  EXPECT_EQ(text_at(L + 8, T + H + 44), "Time");    // beside the game times
  EXPECT_EQ(text_at(L + 10, T + 6), "Standing of the players");

  const struct {
    const char *top, *bottom;
  } legend[] = {{"First Era", "reached"}, {"Second Era", "reached"}, {"Third Era", "reached"},
                {"Great Work", "built"},  {"Great Work", "lost"},     {"Battle", "fought"},
                {" ", " "},               {" ", " "},                 {" ", " "},
                {" ", " "}};
  // Ties the table to the panel's pair count, so a new pair cannot go untested. Pair k has its top
  // row at 2k and its bottom row at 2k + 1.
  static_assert(std::size(legend) == tpnl_tml::LEGEND_PAIRS);
  for (int k = 0; k < tpnl_tml::LEGEND_PAIRS; ++k) {
    ASSERT_NE(t->legend[size_t(2 * k)], nullptr);
    EXPECT_STREQ(t->legend[size_t(2 * k)]->get_line_text(0), legend[k].top) << "pair " << k;
    EXPECT_STREQ(t->legend[size_t(2 * k + 1)]->get_line_text(0), legend[k].bottom) << "pair " << k;
  }
}

}  // namespace
