// The Credits Screen on the headless backend, opened by the Main Menu's Ctrl+C on the manual
// clock: its pace by the processor speed, the rising text and its end, the backdrop cycle
// with and without fades, the fade's curve, the ways out, and a golden picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/core/registry_key.h"
#include "media/kvo_shape.h"
#include "media/kvo_stream_manager.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_credits.h"
#include "testing/golden_picture.h"
#include "ui/panel_host.h"

namespace {

// Runs the program to its Main Menu, opens the credits from there and moves them on by hand. Once
// the menu is up, time passes only where a test advances the manual clock: run_for steps it and
// gives the screen, then its text, an idle pass, and the tests read the offsets, frames and states
// this leaves. A replacement credits file has to be written after open_menu and before
// open_credits. Closing happens inside a Dispatch_Guard and the panel goes at the flush after it,
// so a kept pointer is stale once credits() returns null. The palette fade is tested alone, on the
// same clock.
class Credits_Screen : public Front_Door {
 protected:
  // The program at the Main Menu on the manual clock, the registry's processor speed set
  // (-1 leaves it out).
  bool open_menu(int processor_speed = -1) {
    if (!start()) return false;
    platform::use_manual_clock(100000);
    if (game->registry) {
      // The -1 is written out rather than skipped, so that a speed stored by an earlier pass
      // cannot be the one read.
      if (processor_speed >= 0) game->registry->write_int(0, "Processor Speed", processor_speed);
      else game->registry->write_int(0, "Processor Speed", -1);
    }
    return menu() != nullptr;
  }
  // Null when no such panel is registered, which is how the tests and run_for learn that the
  // screen has closed.
  scr_cred* credits() { return dynamic_cast<scr_cred*>(the_panel_system.find_panel(scr_cred::NAME)); }
  scr_cred* open_credits() {
    {
      ui::Dispatch_Guard guard;
      menu()->key_down_action('C', 0, 0, 1, 0);
    }
    // The flush must come after the guard's scope ends; only then is the old Main Menu gone, as
    // the pace test expects.
    ui::flush_deferred_destroys();
    return credits();
  }
  // Idle passes over `ms` milliseconds of the manual clock, drawing as the program does.
  void run_for(int ms, int tick = 10) {
    // Time moves in whole ticks, so `ms` is rounded up: 27 with a tick of 10 makes three passes,
    // 30 ms. The loop stops early once the screen has closed.
    for (int t = 0; t < ms && credits(); t += tick) {
      platform::advance_manual_time(platform::Millis(tick));
      {
        ui::Dispatch_Guard guard;
        if (scr_cred* c = credits()) {
          c->handle_idle();
          // The screen's own idle pass may close it, so it is looked up again before its text is
          // used.
          if (credits() && c->text) {
            c->text->handle_idle();
            c->text->draw();
          }
        }
      }
      ui::flush_deferred_destroys();
    }
  }
  // Replaces the game folder's credits text (the data folder links the build's files).
  void write_credits(const std::string& text) {
    // The old name is removed first because opening a link for writing would change the build's
    // own file behind it. An empty text leaves no file at all.
    std::filesystem::remove(folder / "data" / "list.crx");
    if (!text.empty()) std::ofstream(folder / "data" / "list.crx", std::ios::binary) << text;
  }
};

TEST_F(Credits_Screen, ThePaceFollowsTheProcessorSpeed) {
  // 310 and 210 are the lowest speeds of their bands, hence the pairs 310/309 and 210/209. Step
  // and interval grow together, so the text rises equally fast in all three: 2/47 = 4/94 = 6/141.
  const struct {
    int speed, step, interval;
  } cases[] = {{-1, 2, 47}, {310, 2, 47}, {400, 2, 47}, {309, 4, 94}, {250, 4, 94}, {210, 4, 94},
               {209, 6, 141}, {200, 6, 141}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    ASSERT_TRUE(open_menu(c.speed));
    scr_cred* s = open_credits();
    ASSERT_NE(s, nullptr) << "Ctrl+C opens the credits";
    EXPECT_EQ(menu(), nullptr) << "the Main Menu is gone";
    ASSERT_NE(s->text, nullptr);
    EXPECT_EQ(s->text->step, c.step);
    EXPECT_EQ(s->text->interval, c.interval);
    // One step after the interval, not before.
    run_for(10);
    // For an interval of 47 the passes end at 10, 40 and 60 ms: 40 is still short of the step, 60
    // is past it but well before a second one at 94.
    const int at_start = s->text->offset;
    run_for(c.interval - 20);
    EXPECT_EQ(s->text->offset, at_start);
    run_for(20);
    EXPECT_EQ(s->text->offset, at_start + c.step);
    game.reset();
  }
}

TEST_F(Credits_Screen, TheTextEndsTwelveSecondsAfterItsLastWrappedRowCameIntoView) {
  ASSERT_TRUE(open_menu());
  write_credits("First\n\nA last line long enough to be wrapped across the width of the credits window twice over, "
                "so that its last row is not its first one at all.\n");
  scr_cred* s = open_credits();
  ASSERT_NE(s, nullptr);
  ASSERT_GE(s->text->get_line_count(), 4) << "the last line wraps";
  EXPECT_STREQ(s->text->get_line_text(1), "") << "an empty line is an empty row";
  int seen_at = -1, t = 0;
  // The bound of two minutes ends the test if the screen never closes by itself.
  while (credits() && t < 120000) {
    run_for(10);
    t += 10;
    if (seen_at < 0 && credits() && credits()->text->last_line_seen) seen_at = t;
  }
  EXPECT_EQ(credits(), nullptr) << "the screen closed at the end of the text";
  ASSERT_GE(seen_at, 0);
  EXPECT_NEAR(t - seen_at, 12000, 100);
  EXPECT_NE(menu(), nullptr) << "a new Main Menu follows";
}

// A credits file of any size opens: read up to 1 MiB, never more rows than a text panel holds.
TEST_F(Credits_Screen, AHugeCreditsFileIsReadUpToItsBound) {
  ASSERT_TRUE(open_menu());
  // 1,500,000 line ends exceed both limits, the 1,048,576 bytes read and the 30,000 rows.
  write_credits(std::string(1500000, '\n'));
  scr_cred* s = open_credits();
  ASSERT_NE(s, nullptr);
  EXPECT_GE(s->text->get_line_count(), 29999);
  EXPECT_LE(s->text->get_line_count(), 30000);
}

TEST_F(Credits_Screen, TheBackdropChangesEveryTenSecondsAndTheFifteenthChangeShowsTheFirst) {
  ASSERT_TRUE(open_menu());
  write_credits("");
  scr_cred* s = open_credits();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->get_background(), nullptr);
  EXPECT_EQ(s->get_background()->frame_count(), 15);
  ASSERT_FALSE(s->uses_fades()) << "a headless window draws directly";
  EXPECT_EQ(s->backdrop_frame, 0);
  run_for(9900);
  EXPECT_EQ(s->backdrop_frame, 0);
  run_for(200);
  EXPECT_EQ(s->backdrop_frame, 1);
  // Fourteen more changes after the first. The frames run from 0 to 14, so the fifteenth change
  // wraps to 0; the extra 10 ms each time carries the clock past the change.
  for (int change = 2; change <= 15; ++change) run_for(10010);
  ASSERT_EQ(credits(), s) << "without a text the screen runs until a key";
  EXPECT_EQ(s->backdrop_frame, 0);
  // The music plays all along.
  ASSERT_NE(game->stream_manager, nullptr);
  EXPECT_GE(s->music_stream, 0);
  EXPECT_TRUE(game->stream_manager->is_playing(s->music_stream));
  {
    ui::Dispatch_Guard guard;
    EXPECT_EQ(s->key_down_action(ui::VK_ESCAPE, 0, 0, 0, 0), 1);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(credits(), nullptr);
  EXPECT_NE(menu(), nullptr);
}

TEST_F(Credits_Screen, WithFadesTheBackdropFadesOutToBlackAndBackIn) {
  ASSERT_TRUE(open_menu());
  scr_cred* s = open_credits();
  ASSERT_NE(s, nullptr);
  // The mode is switched on the open screen, before its first idle pass, so the first backdrop
  // change already takes the fading path.
  game->draw_system->drawing_mode = KVO_Draw_System::DRAWING_GDI;
  ASSERT_TRUE(s->uses_fades());
  run_for(10010);
  EXPECT_EQ(s->backdrop_state, scr_cred::FADING_OUT);
  // Each wait of 600 ms outlasts one fade but not two. The frame changes between them, while the
  // picture is dark.
  run_for(600);
  EXPECT_EQ(s->backdrop_frame, 1);
  EXPECT_EQ(s->backdrop_state, scr_cred::FADING_IN);
  run_for(600);
  EXPECT_EQ(s->backdrop_state, scr_cred::SHOWING);
  EXPECT_EQ(palette_fade_level(), 0) << "the palette is back";
}

TEST(Palette_Fade, LevelsFollowTheSquareOfTheTimeAndEndAtTheirEnds) {
  platform::use_manual_clock(5000);
  platform::Palette_Entries p{};
  // Mode 1 rises with the square of the elapsed share: 400 of 500 ms is 0.8, squared 0.64, level
  // 64. Mode 2 squares the share that remains, so halfway down it gives 25, not 75. Past the end
  // the level stays at 100.
  const struct {
    int mode, after_ms, level;
    bool ended;
  } cases[] = {{1, 0, 0, false},   {1, 250, 25, false}, {1, 400, 64, false}, {1, 500, 100, true},
               {1, 900, 100, true}, {2, 0, 100, false}, {2, 250, 25, false}, {2, 500, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.after_ms);
    // The clock is not set back between cases; each fade counts from its own start, so this call
    // must come before the advance.
    palette_fade_start(nullptr, c.mode, 0, 0.5f, p.data(), 255, -1);
    platform::advance_manual_time(platform::Millis(c.after_ms));
    EXPECT_EQ(palette_fade_step(), c.ended);
    EXPECT_EQ(palette_fade_level(), c.level);
  }
  palette_fade_start(nullptr, 1, 0, 0.0f, p.data(), 255, -1);
  EXPECT_TRUE(palette_fade_step()) << "no length ends at once";
  EXPECT_EQ(palette_fade_level(), 100);
}

TEST_F(Credits_Screen, EnterEscapeAndAPressCloseToTheMainMenu) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(open_menu());
    scr_cred* s = open_credits();
    ASSERT_NE(s, nullptr);
    {
      ui::Dispatch_Guard guard;
      // The guard keeps the screen alive until its handler has returned, though the handler closes
      // it.
      const int handled = way == 0   ? s->key_down_action(ui::VK_RETURN, 0, 0, 0, 0)
                          : way == 1 ? s->key_down_action(ui::VK_ESCAPE, 0, 0, 0, 0)
                                     : s->handle_mouse_down(1, 400, 300, 0, 0);
      EXPECT_EQ(handled, 1);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(credits(), nullptr);
    EXPECT_NE(menu(), nullptr);
    // Each way out begins with a newly started program, so nothing is left over from the one
    // before.
    game.reset();
  }
}

// One frame of the credits at 800 x 600, kept as a checksum of the screen's palette indices
// (SKARN_UPDATE_GOLDEN=1 writes it anew).
TEST_F(Credits_Screen, PictureOfTheCreditsAfterFiveSeconds) {
  ASSERT_TRUE(open_menu());
  scr_cred* s = open_credits();
  ASSERT_NE(s, nullptr);
  run_for(5000);
  // Asks for a redraw first, as run_for itself draws only the text panel and the checksum covers
  // the whole screen.
  s->set_redraw(2);
  int w = 0, h = 0;
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(screen_hash(&w, &h)));
  const std::filesystem::path golden = std::filesystem::path(SKARN_SOURCE_DIR) / "screens/tests/golden/credits.txt";
  if (testing_support::updating_goldens()) {
    std::ofstream(golden) << "800x600/5s " << hex << "\n";
    // A run that writes the checksum has compared nothing, so it is reported as skipped, not
    // passed.
    GTEST_SKIP() << "golden checksum written";
  }
  std::ifstream in(golden);
  std::string key, expected;
  in >> key >> expected;
  // The key ties the checksum to its size and moment. If the file is missing both strings stay
  // empty and the checks fail.
  EXPECT_EQ(key, "800x600/5s");
  EXPECT_EQ(expected, hex);
}

}  // namespace
