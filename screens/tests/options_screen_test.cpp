// The hotkey editor on the headless backend, opened from the Main Menu's settings page:
// assigning keys and the command left without one, the restore buttons, refused keys, the
// mouse's own codes, the caret while a key is awaited, and leaving with the profile's file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/kvo_game_info.h"
#include "app/core/vorsk_hotkey_table.h"
#include "media/kvo_wave_buffer.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_options.h"
#include "testing/golden_picture.h"
#include "ui/panel_host.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_lst.h"
#include "ui/render_area.h"

namespace {

// Two commands of the Game Screen's group: faster game (keypad +) and slower (keypad -).
constexpr int FIRST = 21, SECOND = 22;

class Options_Screen : public Front_Door {
 protected:
  void SetUp() override {
    Front_Door::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(start());
    platform::use_manual_clock(100000);
    ASSERT_NE(menu(), nullptr);
    // A profile, so that the hotkeys have a file of their own.
    ASSERT_NE(game->game_info, nullptr);
    if (game->game_info->get_current_profile_index() < 0) {
      ASSERT_TRUE(game->game_info->add_profile("Tess"));
    }
    game->recreate_hotkey_table();
    table = game->get_hotkey_table();
    ASSERT_NE(table, nullptr);
  }
  VORSK_Screen_Options* options() {
    return dynamic_cast<VORSK_Screen_Options*>(the_panel_system.find_panel(VORSK_Screen_Options::NAME));
  }
  VORSK_Screen_Options* open() {
    menu()->select_page(7);   // the settings page
    act(menu(), menu()->options_button, 1);
    return options();
  }
  static void act(panel* to, panel* from, int code) {
    {
      ui::Dispatch_Guard guard;
      to->action(from, code, 0, 0);
    }
    ui::flush_deferred_destroys();
  }
  static void key(VORSK_Screen_Options* s, int k, int ctrl = 0, int alt = 0, int shift = 0) {
    ui::Dispatch_Guard guard;
    s->handle_key_down(k, 0, alt, ctrl, shift);
  }
  // Selects the command of group g, entry e in the action list.
  static void choose(VORSK_Screen_Options* s, int g, int e) {
    s->groups->set_current_line(s->groups->find_line_by_id(g));
    act(s, s->groups, 2);
    const int line = s->actions->find_line_by_id(g * 65536 + e);
    ASSERT_GE(line, 0) << g << " " << e;
    s->actions->set_current_line(line);
  }
  std::string shown_key(VORSK_Screen_Options* s, int g, int e) {
    if (s->group != g) choose(s, g, e);
    const int line = s->actions->find_line_by_id(g * 65536 + e);
    const char* t = line >= 0 ? s->actions->get_line_second_text(line) : nullptr;
    return t ? t : "";
  }
  VORSK_Hotkey_Table* table = nullptr;
};

TEST_F(Options_Screen, TheSettingsPageOpensTheEditorWithTheGroupsAndTheirCommands) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr) << "the Options button opens the hotkey editor";
  EXPECT_EQ(s->mode, 0);
  EXPECT_EQ(s->groups->get_line_count(), table->get_group_count());
  EXPECT_GT(s->actions->get_line_count(), 0);
  EXPECT_EQ(s->get_focused_child(), s->groups);
  EXPECT_EQ(s->warning->get_active(), 0);
}

TEST_F(Options_Screen, AKeyTakenFromAnotherCommandLeavesThatOneWithoutAndWarnsUntilTheNextNotice) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr);
  // Give the slower-game command the key of the faster-game command.
  const KVO_Hotkey_Entry first = *table->entry(1, FIRST);
  ASSERT_NE(first.key, 0);
  choose(s, 1, SECOND);
  act(s, s->buttons[VORSK_Screen_Options::ASSIGN], 1);
  EXPECT_EQ(s->capturing, 1);
  key(s, first.key, first.ctrl, first.alt, first.shift);
  EXPECT_EQ(s->capturing, 0);
  EXPECT_EQ(table->entry(1, SECOND)->key, first.key);
  EXPECT_EQ(table->entry(1, FIRST)->key, 0);
  EXPECT_EQ(shown_key(s, 1, FIRST), "???");
  EXPECT_EQ(s->warning->get_active(), 1);
  act(s, s->groups, 2);
  EXPECT_EQ(s->warning->get_active(), 0) << "the warning lasts until the next notice";
}

TEST_F(Options_Screen, RestoringADefaultTakesItBackAndNoToRestoreAllChangesNothing) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr);
  const KVO_Hotkey_Entry original = *table->entry(1, FIRST);
  // The first command's key moves to the second; restoring the first takes it back and leaves
  // the second without.
  choose(s, 1, SECOND);
  s->assign_key(original.key & 0xFF, original.ctrl, original.alt, original.shift);
  ASSERT_EQ(table->entry(1, FIRST)->key, 0);
  choose(s, 1, FIRST);
  act(s, s->buttons[VORSK_Screen_Options::RESTORE_ONE], 1);
  EXPECT_EQ(*table->entry(1, FIRST), original);
  EXPECT_EQ(table->entry(1, SECOND)->key, 0);
  EXPECT_EQ(s->warning->get_active(), 1);
  // Restore all, answered No: nothing changes; Yes: every default again.
  act(s, s->buttons[VORSK_Screen_Options::RESTORE_ALL], 1);
  panel* question = the_panel_system.find_panel("YesNoDialog");
  ASSERT_NE(question, nullptr);
  act(s, question, 1);
  EXPECT_EQ(table->entry(1, SECOND)->key, 0);
  act(s, s->buttons[VORSK_Screen_Options::RESTORE_ALL], 1);
  act(s, the_panel_system.find_panel("YesNoDialog"), 0);
  EXPECT_NE(table->entry(1, SECOND)->key, 0);
  EXPECT_EQ(shown_key(s, 1, SECOND), VORSK_Screen_Options::key_text(*table, 1, SECOND));
}

TEST_F(Options_Screen, DigitsF10AndUnnamedKeysAreRefusedAndKeepTheOldKey) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr);
  choose(s, 1, SECOND);
  const KVO_Hotkey_Entry before = *table->entry(1, SECOND);
  for (int k : {int('0'), int('7'), platform::VK_F10, 0xE8}) {
    SCOPED_TRACE(k);
    act(s, s->buttons[VORSK_Screen_Options::ASSIGN], 1);
    key(s, k);
    EXPECT_EQ(s->capturing, 0);
    EXPECT_EQ(*table->entry(1, SECOND), before);
    if (KVO_Wave_Buffer* refused = game->get_sound(3)) {
      EXPECT_TRUE(refused->is_playing());
    }
  }
  // Escape cancels; Shift alone waits on.
  act(s, s->buttons[VORSK_Screen_Options::ASSIGN], 1);
  key(s, platform::VK_SHIFT, 0, 0, 1);
  EXPECT_EQ(s->capturing, 1);
  key(s, platform::VK_ESCAPE);
  EXPECT_EQ(s->capturing, 0);
  EXPECT_EQ(*table->entry(1, SECOND), before);
}

TEST_F(Options_Screen, TheMouseGivesItsOwnCodesWithCtrlAndShiftButNeverAlt) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr);
  choose(s, 1, SECOND);
  const struct {
    int button;   // 0: the wheel
    int wheel;
    int ctrl, shift;
    int code;
  } cases[] = {{3, 0, 0, 0, 0xFD}, {4, 0, 1, 0, 0xFC}, {5, 0, 0, 1, 0xFB}, {0, -120, 0, 0, 0xFE}, {0, 120, 1, 1, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    act(s, s->buttons[VORSK_Screen_Options::ASSIGN], 1);
    platform::script_key(platform::VK_MENU, true);   // Alt held: not taken from the mouse
    {
      ui::Dispatch_Guard guard;
      if (c.button) {
        s->handle_mouse_down(c.button, 400, 300, c.ctrl, c.shift);
      } else {
        platform::Wparam w = platform::Wparam(uint16_t(int16_t(c.wheel))) << 16;
        if (c.ctrl) w |= platform::MK_CONTROL;
        if (c.shift) w |= platform::MK_SHIFT;
        s->mouse_wheel_action(platform::WM_MOUSEWHEEL, w, 0);
      }
    }
    platform::script_key(platform::VK_MENU, false);
    const KVO_Hotkey_Entry* e = table->entry(1, SECOND);
    EXPECT_EQ(e->key, c.code);
    EXPECT_EQ(e->ctrl, c.ctrl);
    EXPECT_EQ(e->shift, c.shift);
    EXPECT_EQ(e->alt, 0);
    EXPECT_EQ(s->capturing, 0);
  }
  // The left button only ends the capture.
  act(s, s->buttons[VORSK_Screen_Options::ASSIGN], 1);
  const KVO_Hotkey_Entry before = *table->entry(1, SECOND);
  {
    ui::Dispatch_Guard guard;
    s->handle_mouse_down(1, 5, 5, 0, 0);
  }
  EXPECT_EQ(s->capturing, 0);
  EXPECT_EQ(*table->entry(1, SECOND), before);
}

TEST_F(Options_Screen, TheCaretBlinksOnlyWhileAKeyIsAwaited) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->blink_ms, 530u);
  choose(s, 1, FIRST);
  auto tick = [&](int ms) {
    platform::advance_manual_time(platform::Millis(ms));
    ui::Dispatch_Guard guard;
    s->handle_idle();
  };
  tick(600);
  EXPECT_EQ(s->caret_on, 0) << "no caret without a capture";
  act(s, s->buttons[VORSK_Screen_Options::ASSIGN], 1);
  tick(530);
  const int first = s->caret_on;
  tick(100);
  EXPECT_EQ(s->caret_on, first);
  tick(430);
  EXPECT_NE(s->caret_on, first);
  // Shown, its two lines lie under the key text, 6 pixels left of the column's right edge.
  if (!s->caret_on) tick(530);
  ASSERT_EQ(s->caret_on, 1);
  s->set_redraw(2);
  platform::update_window(game->main_window);
  ui::Rect r{};
  {
    ui::Text_Context dc(s->render_area, "test");
    dc.select_font(s->actions->fonts[0]);
    const int line = s->actions->get_current_line();
    s->actions->get_line_rect(dc, line - s->actions->get_top_line(), line, &r, nullptr, true);
  }
  KVO_Draw_Area* area = game->main_render_area();
  ASSERT_TRUE(area->lock("test"));
  for (int x = r.right - 6; x < r.right - 6 + 14; ++x) {
    EXPECT_EQ(area->rows[r.bottom][x], 255) << x;
    EXPECT_EQ(area->rows[r.bottom - 1][x], 255) << x;
  }
  area->unlock("test");
  key(s, platform::VK_ESCAPE);
  tick(10);
  EXPECT_EQ(s->caret_on, 0);
}

TEST_F(Options_Screen, LeavingToTheMenuWritesTheProfilesFileWhichReadsBackTheSame) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr);
  choose(s, 1, SECOND);
  s->assign_key('K', true, false, true);
  const auto bytes = table->to_file_bytes();
  act(s, s->buttons[VORSK_Screen_Options::BACK], 1);
  EXPECT_EQ(options(), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  ASSERT_TRUE(std::filesystem::exists(table->file_path())) << table->file_path();
  // The next game's table reads the file back.
  game->recreate_hotkey_table();
  EXPECT_EQ(game->get_hotkey_table()->to_file_bytes(), bytes);
  EXPECT_EQ(game->get_hotkey_table()->entry(1, SECOND)->key, 'K');
}

// The editor as it opens at 800 x 600, kept as a checksum of the screen's palette indices
// (SKARN_UPDATE_GOLDEN=1 writes it anew).
TEST_F(Options_Screen, PictureOfTheEditor) {
  VORSK_Screen_Options* s = open();
  ASSERT_NE(s, nullptr);
  s->set_redraw(2);
  int w = 0, h = 0;
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(screen_hash(&w, &h)));
  const std::filesystem::path golden = std::filesystem::path(SKARN_SOURCE_DIR) / "screens/tests/golden/options.txt";
  if (testing_support::updating_goldens()) {
    std::ofstream(golden) << w << "x" << h << " " << hex << "\n";
    GTEST_SKIP() << "golden checksum written";
  }
  std::ifstream in(golden);
  std::string key, expected;
  in >> key >> expected;
  EXPECT_EQ(key, "800x600");
  EXPECT_EQ(expected, hex);
}

}  // namespace
