// The Full Map Print Status Dialog over a game alone: the Game Screen's idle opens it when a
// print starts and runs the print, whose status lines it shows; Cancel and Escape give the
// game back running and stop the print.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "app/map_print.h"
#include "screens/print_status_dialog.h"
#include "screens/tests/front_door_fixture.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"

namespace {

std::string line_text(pnl_txt* t) { return t && !t->lines.empty() && t->lines[0] ? t->lines[0]->text : ""; }

class Print_Status : public Front_Door {
 protected:
  void TearDown() override {
    the_map_print().step = Map_Print::IDLE;
    the_map_print().cancel_requested = 0;
    Front_Door::TearDown();
  }
  FullMapPrintStatusDialog* dialog() {
    return dynamic_cast<FullMapPrintStatusDialog*>(the_panel_system.find_panel(FullMapPrintStatusDialog::NAME));
  }
  void idle() {
    game->handle_idle();
    ui::flush_deferred_destroys();
  }
};

TEST_F(Print_Status, TheIdleOpensTheDialogRunsThePrintAndWritesThePicture) {
  ASSERT_TRUE(start_land_game(2, 5));
  ASSERT_EQ(game->is_paused(1), 0);
  the_map_print().step = Map_Print::STARTING;
  idle();
  FullMapPrintStatusDialog* d = dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(game->print_status, static_cast<Map_Print_Status*>(d));
  EXPECT_EQ(game->is_paused(1), 1) << "a game alone stands still while it is printed";
  EXPECT_EQ(d->get_width(), 367);
  EXPECT_EQ(d->get_height(), 164);
  ASSERT_NE(d->cancel_button, nullptr);
  EXPECT_EQ(d->cancel_button->hotkey, ui::VK_ESCAPE);
  EXPECT_EQ(line_text(d->title), game->get_string(20610));
  EXPECT_EQ(line_text(d->lines[0]), game->get_string(Map_Print::TEXT_STARTING));

  std::set<std::string> first, second;
  for (int i = 0; i < 2000 && the_map_print().step != Map_Print::IDLE; ++i) {
    ASSERT_NE(the_map_print().step, Map_Print::FAILED) << line_text(d->lines[0]);
    ASSERT_EQ(dialog(), d);
    first.insert(line_text(d->lines[0]));
    second.insert(line_text(d->lines[1]));
    idle();
  }
  ASSERT_EQ(the_map_print().step, Map_Print::IDLE);
  EXPECT_TRUE(first.count("Screenshots\\MAP000.BMP")) << "the file's name is shown";
  EXPECT_TRUE(second.count("100%"));
  EXPECT_GT(second.size(), 3u) << "the progress moves on";
  EXPECT_EQ(dialog(), nullptr) << "a finished print closes its dialog";
  EXPECT_EQ(game->print_status, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), the_panel_system.find_panel("Game Screen"));

  // The header, read by another program: an 8-bit bottom-up picture of the size the print
  // gives a 64 x 64 map, whose pixels start after the palette and fill the file, and some
  // of which the map drew.
  const std::filesystem::path file = folder / "Screenshots" / "MAP000.BMP";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string cmd =
      "python3 -c \"import struct,sys,os; b=open(sys.argv[1],'rb').read(54); "
      "print(b[:2].decode(), *struct.unpack('<IxxxxI', b[2:14]), *struct.unpack('<IiiHH', b[14:30]), "
      "os.path.getsize(sys.argv[1]), any(open(sys.argv[1],'rb').read()[1078:]))\" '" + file.string() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char out[256] = {};
  const bool got = std::fgets(out, sizeof out, p) != nullptr;
  pclose(p);
  ASSERT_TRUE(got);
  const std::int32_t w = the_map_print().width, h = the_map_print().height;
  EXPECT_GT(w, 131);
  EXPECT_EQ(w % 4, 0);
  const std::string expected = "BM " + std::to_string(std::int64_t(w) * h + 1078) + " 1078 40 " + std::to_string(w) +
                               " " + std::to_string(h) + " 1 8 " + std::to_string(std::int64_t(w) * h + 1078) + " True\n";
  EXPECT_EQ(std::string(out), expected);
}

// A print that runs to its end gives back the game it paused, and leaves a player's own
// pause from before as it was.
TEST_F(Print_Status, AFinishedPrintResumesOnlyTheGameItPaused) {
  ASSERT_TRUE(start_land_game(2, 5));
  for (const bool user_paused : {false, true}) {
    SCOPED_TRACE(user_paused ? "paused by the player" : "running");
    if (user_paused) game->set_pause(1, 0);
    ASSERT_EQ(game->is_paused(1), user_paused ? 1 : 0);
    the_map_print().step = Map_Print::STARTING;
    idle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(game->is_paused(1), 1);
    for (int i = 0; i < 2000 && the_map_print().step != Map_Print::IDLE; ++i) {
      ASSERT_NE(the_map_print().step, Map_Print::FAILED);
      idle();
    }
    ASSERT_EQ(the_map_print().step, Map_Print::IDLE);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(game->is_paused(1), user_paused ? 1 : 0);
    if (user_paused) game->set_pause(0, 0);
  }
}

// Cancel and Escape alike: the game runs again even when the player had paused it, the
// print stops at its next step and takes its partial file with it.
TEST_F(Print_Status, CancellingUnpausesAndStopsThePrint) {
  ASSERT_TRUE(start_land_game(2, 5));
  struct Case {
    const char* how;
    bool user_paused;
  };
  for (const Case c : {Case{"button", false}, Case{"button", true}, Case{"escape", false}, Case{"escape", true}}) {
    SCOPED_TRACE(std::string(c.how) + (c.user_paused ? " paused" : ""));
    if (c.user_paused) game->set_pause(1, 0);
    the_map_print().step = Map_Print::STARTING;
    for (int i = 0; i < 4; ++i) idle();  // into the clearing: the file is there
    FullMapPrintStatusDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(the_map_print().step, Map_Print::CLEAR);
    const std::filesystem::path file = folder / "Screenshots" / "MAP000.BMP";
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(game->is_paused(1), 1);
    {
      ui::Dispatch_Guard guard;
      if (std::string(c.how) == "button") {
        d->action(d->cancel_button, 1, 0, 0);
      } else {
        d->handle_key_down(ui::VK_ESCAPE, 0, 0, 0, 0);
        d->handle_message(game->main_window, ui::WM_KEYUP, ui::VK_ESCAPE, 0);
      }
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(game->print_status, nullptr);
    EXPECT_EQ(the_map_print().cancel_requested, 1);
    EXPECT_EQ(game->is_paused(1), 0);
    EXPECT_EQ(the_panel_system.get_current_panel(), the_panel_system.find_panel("Game Screen"));
    idle();
    EXPECT_EQ(the_map_print().step, Map_Print::IDLE);
    EXPECT_EQ(the_map_print().cancel_requested, 0);
    EXPECT_FALSE(std::filesystem::exists(file)) << "a cancelled print leaves no picture";
  }
}

}  // namespace
