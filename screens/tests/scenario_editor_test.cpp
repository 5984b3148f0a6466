// The Scenario Editor Screen on the headless backend: its keys, layout, menu commands and
// save rules, the Open screen over a scenario folder of the test's own, and the test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/core/game_options_block.h"
#include "objects/kvo_static_object.h"
#include "scenario/kvo_scenario.h"
#include "screens/help_dialog.h"
#include "screens/scenario_menu_dialog.h"
#include "screens/scr_sed.h"
#include "screens/tests/stored_screens_fixture.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_scenario_editor_open.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_txt.h"
#include "ui/panel_host.h"
#include "ui/render_area.h"
#include "world/kvo_map.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_player.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_msg.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the editor tests: it opens the editor, feeds it keys and clicks, and runs its menu.
// Panels are destroyed late, at flush_deferred_destroys, and a command can replace the editor
// altogether, so a test must fetch the_scenario_editor() again after anything that reopens it and
// drop its old pointer.
class Scenario_Editor : public Stored_Screens {
 protected:
  void SetUp() override {
    Stored_Screens::SetUp();
    // A skip in the base's SetUp only returns from that function, so without this check the folder
    // would be touched for a test that is not going to run.
    if (IsSkipped()) return;
    // A scenario folder of the test's own, in place of the build's.
    fs::remove(folder / "scenario");
    // The remove above takes a single entry and not its contents: a link goes while the files it
    // points to stay, and a folder with files in it would make it throw. The new folder is thus
    // empty, which tests that look for leftover files rely on.
    fs::create_directories(folder / "scenario");
  }
  fs::path scenario(const std::string& name) { return folder / "scenario" / name; }
  // Returns null when the program does not start, so callers assert the result. The null name
  // opens a new scenario. The flush finishes the destroys that the change of screens put off, so
  // the pointer returned is that of the editor that remains.
  scr_sed* open_editor(int width = 800, int height = 600) {
    if (!start(width, height)) return nullptr;
    game->start_scenario_editor(nullptr, 0, 0);
    ui::flush_deferred_destroys();
    return the_scenario_editor();
  }
  // Delivers the input that the platform::script_ calls have prepared. The limit of 1000 messages
  // keeps a handler that posts a new message for each one it takes from hanging the test. Panels
  // closed by the handlers go at the flush, so a test may look for them right after.
  void pump() {
    platform::Message m;
    for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    ui::flush_deferred_destroys();
  }
  // Control goes down before the key and up after it, and only then is the input pumped, so the
  // key arrives as a Ctrl key and the next plain key does not.
  void ctrl_key(int vk) {
    platform::script_key(platform::VK_CONTROL, true);
    platform::script_key_press(vk);
    platform::script_key(platform::VK_CONTROL, false);
    pump();
  }
  // The menu's button (0 quit, 1 save, 2 save as, 3 open, 4 new, 5 test, 6 back) pressed.
  void menu_command(scr_sed* e, int button) {
    // The assertions in here leave only this helper when they fail, so the calling test runs on.
    // The menu has to be gone after the flush: a menu still open would be modal and would swallow
    // the keys the tests send next.
    act(e, e->menu_button, 1);
    auto* menu = dynamic_cast<ScenarioMenuDialog*>(the_panel_system.find_panel(ScenarioMenuDialog::NAME));
    ASSERT_NE(menu, nullptr);
    act(menu, menu->buttons[size_t(button)], 1);
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel(ScenarioMenuDialog::NAME), nullptr) << "the menu goes first";
  }
  // Reads the pointer from the world at each call, so no test holds on to a scenario that a
  // reopened editor has replaced.
  KVO_Scenario* info(scr_sed* e) { return e->world->scenario_info; }
  // A tab chosen by a click on its button.
  void click_tab(scr_sed* e, int tab) {
    // Tabs count from 1 and the button array from 0, so tab 3 is button 2. The click goes in the
    // middle of the button's width, five pixels below its top.
    const ui::Rect& r = e->tab_buttons[size_t(tab - 1)]->rect;
    platform::script_click(1, (r.left + r.right) / 2, r.top + 5);
    pump();
    ASSERT_EQ(e->current_tab, tab);
    e->handle_idle();
  }
};

// A new scenario counts as unchanged until something is edited, and it has no file name yet, which
// the save tests set for themselves.
TEST_F(Scenario_Editor, OpensOnANewScenarioWithItsViewsInGameMode7) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
  EXPECT_EQ(game->game_mode, 7);
  EXPECT_EQ(game->get_main_view(), e->map_view);
  EXPECT_EQ(game->get_diamond_map(), e->mini_map);
  EXPECT_EQ(e->current_tab, 1);
  EXPECT_TRUE(e->tab_pages[0]->get_active());
  EXPECT_EQ(e->is_modified(), 0);
  // Player 0 is Gaia and players 1 to 8 are the seats, which makes nine. Scenario slots leave Gaia
  // out and count from 0, so slot 0 below is player 1, the only one of the two checked that a
  // human plays.
  ASSERT_EQ(e->world->players.size(), 9u);
  EXPECT_TRUE(info(e)->get_file_name().empty());
  EXPECT_EQ(info(e)->get_player_is_human(0), 1);
  EXPECT_EQ(info(e)->get_player_is_human(1), 0);
}

TEST_F(Scenario_Editor, LayoutAtTwoScreenSizes) {
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    scr_sed* e = open_editor(w, h);
    ASSERT_NE(e, nullptr) << w;
    // The tabs stand in rows of five. Inside a row each is compared with its left neighbour, and
    // from the sixth on also with the one above: tab button 7 must lie right of button 6 and below
    // button 2.
    for (int t = 0; t < scr_sed::TABS; ++t) {
      const ui::Rect& r = e->tab_buttons[size_t(t)]->rect;
      // Right and bottom are the last pixels inside a rectangle, so a size is the difference plus
      // one, here and in the other checks of this file.
      EXPECT_EQ(r.bottom - r.top + 1, 22) << w << " tab " << t;
      EXPECT_GE(r.right - r.left + 1, 50);
      EXPECT_LE(r.right - r.left + 1, 109);
      if (t % 5) {
        EXPECT_GT(r.left, e->tab_buttons[size_t(t - 1)]->rect.right) << w << " tab " << t;
      }
      if (t >= 5) {
        EXPECT_GT(r.top, e->tab_buttons[size_t(t - 5)]->rect.bottom) << w << " tab " << t;
      }
    }
    const ui::Rect& view = e->map_view->rect;
    EXPECT_GT(view.top, e->menu_button->rect.bottom) << w;
    EXPECT_LT(view.bottom, e->tool_panel->rect.top) << w;
    EXPECT_EQ(e->tool_panel->rect.bottom - e->tool_panel->rect.top + 1, 150) << w;
    const ui::Rect& mini = e->mini_map->rect;
    // At 800 x 600 the mini-map's right edge is 784 and its width 250, which puts its left edge at
    // 535; the tool panel has to end before that.
    EXPECT_EQ(mini.right, w - 1 - 15) << w;
    EXPECT_EQ(mini.bottom, h - 1) << w;
    EXPECT_EQ(mini.right - mini.left + 1, 250) << w;
    EXPECT_LT(e->tool_panel->rect.right, mini.left) << w;
    EXPECT_EQ(e->menu_button->rect.right, w - 1 - 3) << w;
    // Ends the program so that open_editor can start it again at the next size. The editor goes
    // with it, and e must not be used after this line.
    game.reset();
  }
}

// Every control a tab shows lies inside the tool panel, clear of the mini-map beside it,
// and a label narrowed to fit still shows its whole text.
TEST_F(Scenario_Editor, EachTabsControlsStayInTheToolPanelBesideTheMiniMap) {
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    scr_sed* e = open_editor(w, h);
    ASSERT_NE(e, nullptr) << w;
    int fw = 0, fh = 0;
    ui::Text_Context measure(nullptr, "label widths");
    // The labels further down are measured in this font, so the width check holds only while the
    // labels are drawn with font 11 too.
    measure.select_font(ui::host::get_font(11, &fw, &fh));
    for (int tab = 1; tab <= scr_sed::TABS; ++tab) {
      click_tab(e, tab);
      if (tab == 6) {
        // The custom victory shows the most controls.
        const ui::Rect& r = e->victory_kind_buttons[4]->rect;
        platform::script_click(1, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        pump();
        // Makes sure the click reached the button. Without it a missed click would leave the
        // custom controls hidden, and the loop below would pass without having looked at them.
        ASSERT_TRUE(e->custom_radios[0]->get_active()) << w;
      }
      const ui::Rect& t = e->tool_panel->rect;
      const ui::Rect& m = e->mini_map->rect;
      int shown = 0;
      for (panel* c = e->tool_panel->first_child(); c; c = c->next_sibling()) {
        // The panel also holds the controls of the other tabs, which are inactive now and may
        // share the same places, so they do not count.
        if (!c->get_active()) continue;
        ++shown;
        const ui::Rect& r = c->rect;
        EXPECT_TRUE(r.left >= t.left && r.right <= t.right && r.top >= t.top && r.bottom <= t.bottom)
            << w << " tab " << tab << ": (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
        // The mini-map is hidden on some tabs, the Players tab among them, and a control may then
        // lie where it would be.
        if (e->mini_map->get_active()) {
          EXPECT_TRUE(r.right < m.left || r.left > m.right || r.bottom < m.top || r.top > m.bottom)
              << w << " tab " << tab << ": (" << r.left << ", " << r.top << ") under the mini-map";
        }
      }
      // Without this, a tab that showed nothing at all would pass the loop above.
      EXPECT_GE(shown, 1) << w << " tab " << tab;
      std::vector<pnl_txt*> labels;
      if (tab == 4) labels.assign(e->unit_tool_labels.begin(), e->unit_tool_labels.end());
      if (tab == 6) labels.assign(e->custom_radio_labels.begin(), e->custom_radio_labels.end());
      for (pnl_txt* l : labels) {
        ASSERT_EQ(l->get_line_count(), 1);
        EXPECT_LE(measure.width(l->get_line_text(0)), l->rect.right - l->rect.left + 1)
            << w << " tab " << tab << ": " << l->get_line_text(0);
      }
    }
    game.reset();
  }
}

TEST_F(Scenario_Editor, CtrlKeysSelectTabsAndStepTheGrid) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  // One letter for each tab in tab order, so letters[t] selects tab t + 1: U at index 3 is tab 4.
  const char letters[] = "MTPUDVOWCR";
  for (int t = 0; t < scr_sed::TABS; ++t) {
    ctrl_key(letters[t]);
    EXPECT_EQ(e->current_tab, t + 1) << letters[t];
    EXPECT_TRUE(e->tab_pages[size_t(t)]->get_active()) << letters[t];
    // The pages exclude one another: choosing one has to hide the page of the tab before it, and
    // all the others are checked too.
    for (int o = 0; o < scr_sed::TABS; ++o) {
      if (o != t) {
        EXPECT_FALSE(e->tab_pages[size_t(o)]->get_active()) << letters[t] << " shows " << o;
      }
    }
  }
  // The grid: 0, 1, 0 for a player, 0 to 8 with the developer byte.
  for (int want : {1, 0, 1, 0}) {
    // Without the developer byte the spacing wraps after 1, so two presses bring it back to 0. The
    // loop ends at 0, which is where the next one needs it to start.
    ctrl_key('B');
    EXPECT_EQ(e->grid_spacing, want);
  }
  // The same key now counts up to 8 before it wraps. The editor looks at the option when the key
  // comes, so setting it on an open editor is enough.
  game->options.set_byte(game_options_block::CHEAT_OVERRIDE, 1);
  for (int want : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
    ctrl_key('B');
    EXPECT_EQ(e->grid_spacing, want);
  }
  e->handle_idle();
  EXPECT_EQ(view_game_state().grid_spacing, 0);
  // Ctrl+A answers that it took the key, and toggles the overlay.
  EXPECT_EQ(e->key_down_action('A', 0, 0, 1, 0), 1);
  // The overlay has two values under this key, 3 for on and 0 for off, so a second press restores
  // the first state.
  EXPECT_EQ(game->object_overlay_mode, 3);
  EXPECT_EQ(e->key_down_action('A', 0, 0, 1, 0), 1);
  EXPECT_EQ(game->object_overlay_mode, 0);
  // With Alt held, nothing.
  EXPECT_EQ(e->key_down_action('M', 0, 1, 1, 0), 0);
  // The loop over the letters left the last tab open, and Ctrl+M would have gone to the first, so
  // an unchanged tab shows that the key with Alt did nothing.
  EXPECT_EQ(e->current_tab, scr_sed::TABS);
}

// A digit chooses the current player, and the game's own player follows it. A 0 means Gaia and
// counts only on the Units tab: on the Map tab it leaves player 3 in place, while after Ctrl+U it
// changes the player to 0.
TEST_F(Scenario_Editor, KeysWaitWhileAPanelIsModalAndZeroIsGaiaOnlyInTheUnitsTab) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  platform::script_key_press('3');
  pump();
  EXPECT_EQ(e->current_player, 3);
  EXPECT_EQ(game->get_player(), e->world->get_player(3));
  platform::script_key_press('0');
  pump();
  EXPECT_EQ(e->current_player, 3) << "0 outside the Units tab";
  ctrl_key('U');
  platform::script_key_press('0');
  pump();
  EXPECT_EQ(e->current_player, 0);
  act(e, e->menu_button, 1);
  ASSERT_NE(the_panel_system.find_panel(ScenarioMenuDialog::NAME), nullptr);
  // The editor's handler is called directly, because a scripted key would go to the menu, which is
  // on top. The answer 0 means the key was not taken, in contrast to the 1 that Ctrl+A gets
  // without a menu.
  EXPECT_EQ(e->key_down_action('M', 0, 0, 1, 0), 0);
  EXPECT_EQ(e->key_down_action('A', 0, 0, 1, 0), 0);
  EXPECT_EQ(e->current_tab, 4) << "no tab change under the menu";
  EXPECT_EQ(game->object_overlay_mode, 0);
  // Escape is the menu's Back.
  platform::script_key_press(platform::VK_ESCAPE);
  pump();
  EXPECT_EQ(the_panel_system.find_panel(ScenarioMenuDialog::NAME), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
}

// The extension makes the difference: a save under default0 writes default0.scx but leaves the
// scenario marked as changed, and the same name with its extension clears the mark. The mark
// therefore survives the copy that the test run saves under the bare name, as far as the user's
// own file is concerned.
TEST_F(Scenario_Editor, SaveClearsTheMarkExceptUnderTheTestCopysBareName) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  const struct {
    const char* name;
    const char* file;
    int modified_after;
  } cases[] = {{"default0", "default0.scx", 1}, {"default0.scx", "default0.scx", 0}, {"mine.scx", "mine.scx", 0}};
  for (const auto& c : cases) {
    // The first two rows write the same file, so it is removed before each save; otherwise the
    // second would find the first one's file.
    fs::remove(scenario(c.file));
    info(e)->set_file_name(c.name);
    e->modified = 1;
    menu_command(e, 1);
    EXPECT_TRUE(fs::exists(scenario(c.file))) << c.name;
    EXPECT_EQ(e->is_modified(), c.modified_after) << c.name;
    EXPECT_EQ(the_panel_system.get_current_panel(), e) << c.name;
    // The status panel shown for the work must be gone again, or it would remain on top of the
    // editor.
    EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr) << c.name;
  }
  // The game's reader takes the file whole.
  std::unique_ptr<KVO_Scenario> read(game->load_scenario("mine.scx", 0));
  ASSERT_NE(read, nullptr);
  // The test never set these values: they are the new scenario's own for slot 0, so they show that
  // the file carries the slots and not just a header.
  EXPECT_EQ(read->get_player_active(0), 1);
  EXPECT_EQ(read->get_player_is_human(0), 1);
}

TEST_F(Scenario_Editor, AFailedWriteSays2403AndKeepsTheMark) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  info(e)->set_file_name("stuck.scx");
  // A folder where the file's temporary copy would go makes the write fail, even for root.
  fs::create_directories(scenario("stuck.scx.part"));
  e->modified = 1;
  menu_command(e, 1);
  EXPECT_EQ(ok_text(), text(2403));
  // The mark stays because nothing reached the disk; a cleared mark would let the user quit
  // without being asked and lose the changes.
  EXPECT_EQ(e->is_modified(), 1);
  // The target name must not appear either: a write that fails leaves no half-made scenario for
  // the Open screen to list.
  EXPECT_FALSE(fs::exists(scenario("stuck.scx")));
}

TEST_F(Scenario_Editor, SavingNeedsAnActiveAndAHumanSlot) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  info(e)->set_file_name("checked.scx");
  const struct {
    bool any_active, any_human;
    int text;
  } cases[] = {{false, false, 10050}, {true, false, 10051}};
  // The first row has neither an active nor a human slot and still gets 10050, so the check for an
  // active slot comes first. 10051 appears only once some slot is active. All eight slots are set
  // alike, because a single good one would let the save through.
  for (const auto& c : cases) {
    for (int s = 0; s < 8; ++s) {
      info(e)->set_player_active(s, c.any_active ? 1 : 0);
      info(e)->set_player_is_human(s, c.any_human ? 1 : 0);
    }
    menu_command(e, 1);
    EXPECT_EQ(ok_text(), text(c.text));
    EXPECT_FALSE(fs::exists(scenario("checked.scx")));
    // Its answer leads to the Players tab.
    answer(e, "OKDialog", 0);
    ui::flush_deferred_destroys();
    EXPECT_EQ(e->current_tab, 3);
    // Goes back to the Map tab, so that the next row has to bring the Players tab up again by
    // itself.
    ctrl_key('M');
  }
}

TEST_F(Scenario_Editor, QuittingWithChangesAsksAndCancelKeepsThem) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  const int opened_with = game->get_difficulty();
  // Picks a difficulty that differs from the one at opening, whatever that was: 1 becomes 2 and
  // anything else becomes 1.
  game->set_difficulty(opened_with == 1 ? 2 : 1);
  e->modified = 1;
  menu_command(e, 0);
  ASSERT_NE(the_panel_system.find_panel("QuitSaveDialog"), nullptr);
  // The difficulty is put back as soon as the quit is asked for, before the question is answered,
  // so it is already restored while the dialog is still open.
  EXPECT_EQ(game->get_difficulty(), opened_with);
  // Answer 2 is Cancel, which keeps the editor and its mark. Answer 1 below is No, which leaves
  // without writing.
  answer(e, "QuitSaveDialog", 2);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("QuitSaveDialog"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
  EXPECT_EQ(e->is_modified(), 1);
  // No: to the menus without a file.
  menu_command(e, 0);
  answer(e, "QuitSaveDialog", 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_scenario_editor(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  // The folder started empty, so this shows that neither the cancelled quit nor the one answered
  // with No wrote a file.
  EXPECT_TRUE(fs::is_empty(folder / "scenario"));
}

// The name is typed without an extension and the save adds .scx, both to the file and to the
// scenario's own name, so that a later plain Save goes to the same file. As the stored name then
// has its extension, the mark is cleared.
TEST_F(Scenario_Editor, SaveAsWritesTheTypedNameAndReturnsToTheEditor) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  e->modified = 1;
  menu_command(e, 2);
  auto* save = dynamic_cast<VORSK_Screen_Save_Game*>(the_panel_system.find_panel("Save Game Screen"));
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), save);
  save->name_box->set_text("typed");
  act(save, save->ok_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_TRUE(fs::exists(scenario("typed.scx")));
  EXPECT_EQ(e->is_modified(), 0);
  EXPECT_EQ(info(e)->get_file_name(), "typed.scx");
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
  EXPECT_EQ(the_panel_system.find_panel("Save Game Screen"), nullptr);
}

TEST_F(Scenario_Editor, OpenScreenListsEachFileAndDeletesOnlyItsOwn) {
  ASSERT_TRUE(start());
  {
    // An empty folder: nothing to open or delete, and Enter on the list does nothing.
    auto* open = new VORSK_Screen_Scenario_Editor_Open();
    // The screen is made with new and handed over to the panel system: it is destroyed by name
    // below and must not be deleted here. Its error member tells whether the construction worked.
    ASSERT_FALSE(open->error);
    EXPECT_TRUE(open->open_button->get_disabled());
    EXPECT_TRUE(open->delete_button->get_disabled());
    act(open, open->list, 3);
    EXPECT_EQ(the_scenario_editor(), nullptr);
    ui::destroy_panel(VORSK_Screen_Scenario_Editor_Open::NAME);
    ui::flush_deferred_destroys();
  }
  game->start_scenario_editor(nullptr, 0, 0);
  scr_sed* e = the_scenario_editor();
  ASSERT_NE(e, nullptr);
  info(e)->set_file_name("both.scx");
  menu_command(e, 1);
  ASSERT_TRUE(fs::exists(scenario("both.scx")));
  // Puts the same scenario in the folder in its second form. The list drops the extension, so the
  // two lines read alike and only their line ids, SCX and SCN, tell them apart.
  fs::copy_file(scenario("both.scx"), scenario("both.scn"));
  ASSERT_TRUE(open_scenario_editor_open_screen());
  auto* open = dynamic_cast<VORSK_Screen_Scenario_Editor_Open*>(the_panel_system.get_current_panel());
  ASSERT_NE(open, nullptr);
  ASSERT_EQ(open->list->get_line_count(), 2);
  EXPECT_STREQ(open->list->get_line_text(0), "both");
  EXPECT_STREQ(open->list->get_line_text(1), "both");
  // Cancel goes back to the editor that is open.
  act(open, open->cancel_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.get_current_panel(), e);

  ASSERT_TRUE(open_scenario_editor_open_screen());
  open = dynamic_cast<VORSK_Screen_Scenario_Editor_Open*>(the_panel_system.get_current_panel());
  // Finds the line by its id and assumes nothing about the order of two lines with equal text.
  const int scx_line = open->list->get_line_id(0) == VORSK_Screen_Scenario_Editor_Open::SCX ? 0 : 1;
  open->list->set_current_line(scx_line);
  act(open, open->delete_button, 1);
  answer(open, "Cancel Dialog", 1);   // No keeps it
  ui::flush_deferred_destroys();
  EXPECT_TRUE(fs::exists(scenario("both.scx")));
  EXPECT_EQ(open->list->get_line_count(), 2);
  // The refused question must leave the screen fit to ask again: the same line is still current
  // and the second answer deletes it.
  act(open, open->delete_button, 1);
  answer(open, "Cancel Dialog", 0);
  ui::flush_deferred_destroys();
  EXPECT_FALSE(fs::exists(scenario("both.scx")));
  EXPECT_TRUE(fs::exists(scenario("both.scn"))) << "the other form is another scenario";
  ASSERT_EQ(open->list->get_line_count(), 1);
  EXPECT_EQ(open->list->get_line_id(0), VORSK_Screen_Scenario_Editor_Open::SCN);

  // The remaining line opens its file in a new editor.
  act(open, open->open_button, 1);
  ui::flush_deferred_destroys();
  // Opening a file replaces the editor, so the pointer from before is stale and has to be fetched
  // again.
  e = the_scenario_editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(info(e)->get_file_name(), "both.scn");
  EXPECT_EQ(the_panel_system.find_panel(VORSK_Screen_Scenario_Editor_Open::NAME), nullptr);

  // A file gone since the list was made: 9423, and the screen stays.
  ASSERT_TRUE(open_scenario_editor_open_screen());
  open = dynamic_cast<VORSK_Screen_Scenario_Editor_Open*>(the_panel_system.get_current_panel());
  // The list was filled while the file was there, so its line now names a file that is gone, and
  // the open button is still enabled for it.
  fs::remove(scenario("both.scn"));
  act(open, open->open_button, 1);
  EXPECT_EQ(ok_text(), text(9423));
  EXPECT_EQ(the_panel_system.find_panel(VORSK_Screen_Scenario_Editor_Open::NAME), open);
  // Closes the message without answering it, so that the Open screen is on top for the next step.
  ui::destroy_panel("OKDialog");
  // Without an editor, Cancel is the Main Menu.
  ui::destroy_panel(scr_sed::NAME);
  ui::flush_deferred_destroys();
  // The editor was destroyed while this screen was open. The way back is therefore chosen when
  // Cancel is pressed and not when the screen is made.
  act(open, open->cancel_button, 1);
  ui::flush_deferred_destroys();
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
}

TEST_F(Scenario_Editor, TheTestRunPlaysTheCopyAndItsEndReturnsToTheEditor) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  // The manual clock is started only when none is running, since starting it again would set the
  // time back to 100000 under a program that already uses it.
  if (!platform::manual_clock_active()) platform::use_manual_clock(100000);
  e->modified = 1;
  menu_command(e, 5);
  ui::flush_deferred_destroys();
  EXPECT_TRUE(fs::exists(scenario("default0.scx")));
  // The test run does not keep the editor beneath the game: it is destroyed, and the saved copy is
  // what brings it back later.
  EXPECT_EQ(the_scenario_editor(), nullptr);
  ASSERT_NE(the_panel_system.find_panel("Game Screen"), nullptr);
  // The return name is kept without an extension, while the reopened editor below has default0.scx
  // as its file name. A name here is what makes the game's end lead to the editor, so it has to be
  // cleared on the way back.
  EXPECT_STREQ(game->editor_return_name, "default0");
  EXPECT_EQ(game->game_mode, 4);
  // The game's end: the editor again, on the copy.
  game->leave_game();
  ui::flush_deferred_destroys();
  e = the_scenario_editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
  EXPECT_EQ(info(e)->get_file_name(), "default0.scx");
  EXPECT_EQ(game->game_mode, 7);
  EXPECT_EQ(game->editor_return_name[0], 0);
  EXPECT_EQ(the_panel_system.find_panel("Game Screen"), nullptr);
  // A copy that is not there starts nothing, and the editor cannot open it either: the menus.
  EXPECT_EQ(game->test_scenario("missing"), 0);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_scenario_editor(), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  // The failed start clears the name too; otherwise the end of some later game would try to open
  // an editor on a missing file.
  EXPECT_EQ(game->editor_return_name[0], 0);
}

}  // namespace

namespace {

// The expected places are measured from the opener's top left corner. The dialog goes 5 pixels
// beside the point and 10 above or below it. The second row gives its width, 700 - 5 - 355 = 340,
// and the fourth follows from that: (400 - 340) / 2 = 30.
TEST(Help_Dialog, PlaceBesideThePointOnTheOpener) {
  const struct {
    int x, y, ox, oy, ow, oh, height, want_x, want_y;
  } cases[] = {
      {100, 300, 0, 0, 800, 600, 100, 105, 190},     // right of the point, above it
      {700, 300, 0, 0, 800, 600, 100, 355, 190},     // near the right edge: left of it
      {100, 50, 0, 0, 800, 600, 100, 105, 60},       // near the top: below it
      {200, 300, 0, 0, 400, 600, 100, 30, 190},      // room on neither side: centred
      {100, 300, 0, 0, 800, 600, 580, 105, 10},      // too tall above and below: centred
      {150, 300, 100, 100, 300, 600, 100, 0, 90},    // centred would start left of the opener
      {100, 300, 50, 50, 800, 600, 100, 55, 140},    // the opener's own corner
  };
  for (const auto& c : cases) {
    // In the last row the point (100, 300) is (50, 250) from the opener's corner, which gives 50 +
    // 5 = 55 and 250 - 10 - 100 = 140. In the row before it, centring gives (300 - 340) / 2 = -20,
    // which is raised to 0.
    const HelpDialog::Place p = HelpDialog::place_for(c.x, c.y, c.ox, c.oy, c.ow, c.oh, c.height);
    EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y;
  }
}

TEST_F(Scenario_Editor, HelpModeShowsTheClickedControlsHelpAndAClickOutsideCloses) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  // Pressing the help button only starts the mode; the next click is then taken as a question
  // about the control under it and does not press that control, so the menu must not open.
  act(e, e->help_button, 1);
  const ui::Rect& m = e->menu_button->rect;
  platform::script_click(1, (m.left + m.right) / 2, (m.top + m.bottom) / 2);
  pump();
  auto* help = dynamic_cast<HelpDialog*>(the_panel_system.find_panel(HelpDialog::NAME));
  ASSERT_NE(help, nullptr);
  // The label may break the text over several lines and only its first line is read, so the
  // comparison stops after ten characters.
  EXPECT_EQ(std::string(help->label->get_line_text(0)).substr(0, 10), text(30560).substr(0, 10));
  // Asked near the right edge: the dialog lies left of the point, on the screen.
  EXPECT_LT(help->rect.right, (m.left + m.right) / 2);
  EXPECT_GE(help->rect.left, 0);
  EXPECT_EQ(the_scenario_editor()->current_tab, 1) << "the click only asked";
  // The point lies near the bottom left corner of the 800 x 600 screen, away from the dialog,
  // which was opened for the menu button at the top right.
  platform::script_click(1, 5, 595);
  pump();
  EXPECT_EQ(the_panel_system.find_panel(HelpDialog::NAME), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
}

}  // namespace

namespace {

// Moving the pointer is enough here, no click is sent. Each control is tested at its centre, and
// the help line has to change from one text to the next without being cleared in between.
TEST_F(Scenario_Editor, TheHelpLineShowsTheHelpOfWhatThePointerIsOver) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  const struct {
    panel* over;
    int text;
  } cases[] = {{e->menu_button, 30560}, {e->help_button, 30561}, {e->tab_buttons[3], 30553}, {e->mini_map, 30563}};
  for (const auto& c : cases) {
    platform::script_mouse_move((c.over->rect.left + c.over->rect.right) / 2, (c.over->rect.top + c.over->rect.bottom) / 2);
    pump();
    EXPECT_EQ(std::string(e->help_line->get_text()), text(c.text)) << c.text;
    EXPECT_TRUE(e->help_line->get_active());
  }
}


// ---- the Map tab ----

// The map's terrain and elevation, a pair a tile.
std::vector<std::pair<int, int>> tiles_of(KVO_Game_World* w) {
  // The tiles are listed row by row, so tile (x, y) stands at y * width + x. Two lists can be
  // compared place by place only when their maps have the same width.
  std::vector<std::pair<int, int>> out;
  for (int32_t y = 0; y < w->map->height; ++y)
    for (int32_t x = 0; x < w->map->width; ++x) out.emplace_back(w->map->get_terrain(x, y), w->map->get_tile(x, y)->elevation);
  return out;
}

// Moves the list's current line without telling the editor, which is enough for controls that are
// read later, such as when Generate is pressed. choose_line below also sends the list's action.
void choose(pnl_drop* list, int id) {
  const int line = list->find_line_by_id(id);
  ASSERT_GE(line, 0) << id;
  list->set_current_line(line);
}

TEST_F(Scenario_Editor, MapKindsShowTheirControls) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  struct Case {
    int kind;
    bool terrain, type, seed, last_seed;
  };
  // The last row comes back from a kind with a seed field to the one that shows the terrain list
  // alone, so the controls of the kind before must be hidden as well as the new ones shown. Kinds
  // count from 1 and their buttons from 0.
  for (const Case c : {Case{2, false, true, false, true}, Case{3, false, true, true, false}, Case{1, true, false, false, false}}) {
    act(e, e->map_kind_buttons[size_t(c.kind - 1)], 1);
    EXPECT_EQ(e->map_kind, c.kind);
    EXPECT_TRUE(e->map_kind_buttons[size_t(c.kind - 1)]->get_state()) << c.kind;
    EXPECT_TRUE(e->map_size_list->get_active()) << c.kind;
    EXPECT_EQ(bool(e->map_terrain_list->get_active()), c.terrain) << c.kind;
    EXPECT_EQ(bool(e->map_type_list->get_active()), c.type) << c.kind;
    EXPECT_EQ(bool(e->seed_field->get_active()), c.seed) << c.kind;
    EXPECT_EQ(bool(e->last_seed_text->get_active()), c.last_seed) << c.kind;
  }
  // Another tab hides them all; coming back shows the stored kind's again.
  act(e, e->map_kind_buttons[2], 1);
  // Kind 3 is the current one when the tab is left, so its seed field is the control that has to
  // return with Ctrl+M.
  ctrl_key('T');
  for (panel* p : std::initializer_list<panel*>{e->map_size_list, e->map_type_list, e->seed_field, e->generate_button,
                                                e->map_kind_buttons[0]})
    EXPECT_FALSE(p->get_active());
  ctrl_key('M');
  EXPECT_TRUE(e->seed_field->get_active());
  EXPECT_TRUE(e->generate_button->get_active());
}

TEST_F(Scenario_Editor, GenerateMakesTheSizeOfTheLineAndTheType) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  struct Case {
    int kind, size_line, type, side, setting;
  };
  for (const Case c : {Case{1, 5, 10, 240, 5}, Case{1, 0, 10, 120, 0}, Case{2, 5, 9, 240, 5}, Case{2, 5, 10, 255, 5},
                       Case{3, 0, 17, 144, 1}, Case{3, 2, 12, 168, 2}}) {
    act(e, e->map_kind_buttons[size_t(c.kind - 1)], 1);
    e->map_size_list->set_current_line(c.size_line);
    choose(e->map_type_list, c.type);
    choose(e->map_terrain_list, 4);
    act(e, e->generate_button, 1);
    EXPECT_EQ(e->world->map->width, c.side) << c.kind << " " << c.size_line << " " << c.type;
    EXPECT_EQ(e->world->map->height, c.side);
    EXPECT_EQ(game->get_map_size(), c.setting);
    if (c.kind == 1) {
      // Covered with the terrain and flat.
      const auto tiles = tiles_of(e->world);
      // The elevation is compared with that of the first tile, so the test asks for a flat map
      // without fixing its level.
      for (auto [terrain, elevation] : tiles) {
        ASSERT_EQ(terrain, 4);
        ASSERT_EQ(elevation, tiles[0].second);
      }
    } else {
      EXPECT_EQ(game->get_map_type(), c.type);
    }
    // Generate works within the button's action, so by the time act returns the panel shown during
    // the work is hidden again.
    EXPECT_FALSE(e->working_panel->get_active());
    EXPECT_EQ(e->is_modified(), 1);
  }
}

TEST_F(Scenario_Editor, RandomMapsOfTheEditorAllTakeTheSameSeed) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  // A value that the editor itself does not use for its maps, so a seed setting left overwritten
  // would show up below.
  game->random_map_seed = 77;
  std::vector<std::vector<std::pair<int, int>>> maps;
  for (auto [kind, seed] : {std::pair{2, ""}, std::pair{3, "5"}, std::pair{3, "123456"}}) {
    act(e, e->map_kind_buttons[size_t(kind - 1)], 1);
    // The typed seeds differ and one run has kind 2, which takes no seed, yet the last seed reads
    // 14 each time and the three maps come out equal.
    e->seed_field->set_text(seed);
    e->map_size_list->set_current_line(0);
    choose(e->map_type_list, 9);
    act(e, e->generate_button, 1);
    EXPECT_EQ(std::string(e->last_seed_text->get_line_text(0)), "14") << kind << " " << seed;
    EXPECT_EQ(game->random_map_seed, 77) << "the seed setting is as before";
    maps.push_back(tiles_of(e->world));
  }
  EXPECT_EQ(maps[0], maps[1]);
  EXPECT_EQ(maps[0], maps[2]);
  // Not a blank map: the script laid something out.
  std::set<int> terrains;
  // Three blank maps would be equal too, so at least two terrains are asked for before the
  // comparison means anything.
  for (auto [t, el] : maps[0]) terrains.insert(t);
  EXPECT_GT(terrains.size(), 1u);
}

TEST_F(Scenario_Editor, PlayersLookAtTheNewMapsCentre) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  KVO_Player* eighth = e->world->get_player(8);
  ASSERT_NE(eighth, nullptr);
  // Gives player 8 a view that no new map would choose by itself, so that it can be seen below
  // whether the generator touched it.
  eighth->set_view_tile(3, 4);
  act(e, e->map_kind_buttons[0], 1);
  e->map_size_list->set_current_line(1);
  act(e, e->generate_button, 1);
  for (int p = 0; p < 8; ++p) {
    KVO_Player* player = e->world->get_player(p);
    ASSERT_NE(player, nullptr) << p;
    EXPECT_EQ(player->view_tile_x, 72) << p;
    EXPECT_EQ(player->view_tile_y, 72) << p;
    EXPECT_FLOAT_EQ(player->view_x, 72.0f) << p;
    EXPECT_FLOAT_EQ(player->view_y, 72.0f) << p;
  }
  EXPECT_EQ(eighth->view_tile_x, 3);
  EXPECT_EQ(eighth->view_tile_y, 4);
}

// ---- the Terrain tab ----

TEST_F(Scenario_Editor, TerrainModesSetTheViewsModeAndTheirLists) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('T');
  ASSERT_EQ(e->current_tab, 2);
  // Terrain first: its lines in the order of their texts, each with its terrain id.
  EXPECT_EQ(game->interface_mode, 9);
  // The list shows a few of its lines; its bar, beside it, leaves the brush buttons clear.
  ASSERT_NE(e->terrain_scroll, nullptr);
  EXPECT_TRUE(e->terrain_scroll->get_active());
  // There are more lines than fit, which is why the scroll bar has to be active.
  EXPECT_LT(e->terrain_list->get_visible_line_count(), e->terrain_list->get_line_count());
  // The bar starts in the pixel right after the list's last one, with neither a gap nor an
  // overlap.
  EXPECT_EQ(e->terrain_scroll->rect.left, e->terrain_list->rect.right + 1);
  EXPECT_LT(e->terrain_scroll->rect.right, e->brush_buttons[0]->rect.left);
  std::vector<std::pair<std::string, int>> lines;
  for (int k = 0; k < e->terrain_list->get_line_count(); ++k)
    lines.emplace_back(e->terrain_list->get_line_text(k), e->terrain_list->get_line_id(k));
  // Text and terrain id of each line, in any order; the list stands in the order of the texts.
  const std::pair<int, int> table[] = {
      {10621, 0},  {10622, 6},  {10623, 10}, {10624, 1},  {10645, 24}, {10625, 13}, {10626, 20}, {10628, 19},
      {10627, 4},  {10629, 22}, {10644, 23}, {10640, 12}, {10641, 9},  {10642, 11}, {10643, 3},  {10646, 25},
      {10648, 14}, {10649, 18}, {10664, 17}, {10665, 21}, {10666, 32}, {10667, 34}, {10668, 33}, {10651, 26},
      {10669, 35}, {10677, 38}, {10678, 39}, {10790, 41}, {10791, 42}, {10792, 43}, {10793, 44}, {10794, 45},
      {10795, 46}, {10796, 47}, {10797, 15}, {10798, 16}, {10799, 49}, {10800, 50}};
  std::vector<std::pair<std::string, int>> want;
  // The order depends on the texts, so the expected list is built from the loaded strings and
  // sorted here with the same disregard for case, and no fixed order is written down.
  for (auto [id, terrain] : table) want.emplace_back(text(id), terrain);
  std::sort(want.begin(), want.end(),
            [](const auto& a, const auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; });
  EXPECT_EQ(lines, want);
  for (const auto& [t, id] : want) EXPECT_FALSE(t.empty()) << id;
  // The terrain to paint is set as soon as the tab opens, without a click on the list, so that a
  // first stroke already has a terrain.
  EXPECT_EQ(e->paint_terrain, want[0].second) << "the current line's terrain";
  const int forest = e->terrain_list->find_line_by_id(10);
  e->terrain_list->set_current_line(forest);
  // Changing the line does not change the terrain to paint; the action sent here is what makes the
  // editor read the line's id.
  act(e, e->terrain_list, 1);
  EXPECT_EQ(e->paint_terrain, 10);
  // Each row gives the mode, what it sets in the game, the number of lines in its list and whether
  // the brushes show; 0 lines means the list is hidden. The first mode comes last, so its 38
  // lines, one for each table entry, must replace the two of mode 5.
  struct Case {
    int mode, interface_mode, sub_value, lines;
    bool brushes;
  };
  for (const Case c : {Case{2, 10, 0, 7, true}, Case{3, 19, 0, 0, false}, Case{5, 124, 70, 2, true}, Case{1, 9, 0, 38, true}}) {
    act(e, e->terrain_mode_buttons[size_t(c.mode - 1)], 1);
    EXPECT_EQ(e->terrain_mode, c.mode);
    EXPECT_EQ(game->interface_mode, c.interface_mode) << c.mode;
    EXPECT_EQ(game->interface_sub_value, c.sub_value) << c.mode;
    EXPECT_EQ(bool(e->terrain_list->get_active()), c.lines > 0) << c.mode;
    if (c.lines) {
      EXPECT_EQ(e->terrain_list->get_line_count(), c.lines) << c.mode;
    }
    EXPECT_EQ(bool(e->brush_buttons[0]->get_active()), c.brushes) << c.mode;
  }
  act(e, e->terrain_mode_buttons[1], 1);
  EXPECT_EQ(std::string(e->terrain_list->get_line_text(6)), text(10631) + " 7");
  e->terrain_list->set_current_line(4);
  act(e, e->terrain_list, 1);
  EXPECT_EQ(e->paint_elevation, 4);
  act(e, e->terrain_mode_buttons[4], 1);
  // The second line of this mode changes only the sub value, from 70 to 80, and the interface mode
  // stays. The list's action code is 2 here and 1 above, and the editor takes both.
  e->terrain_list->set_current_line(1);
  act(e, e->terrain_list, 2);
  EXPECT_EQ(game->interface_sub_value, 80) << "erasing buildings";
  // Another tab ends the painting.
  ctrl_key('M');
  // With the mode left at a painting value, a click on the map from another tab would go on
  // changing the terrain.
  EXPECT_EQ(game->interface_mode, 0);
}

TEST_F(Scenario_Editor, BrushButtonsSetTheBrushsSide) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('T');
  EXPECT_EQ(e->brush_size, 1);
  // Button n gives a side of 2n - 1 tiles, so the fifth gives 9. An odd side has a middle tile for
  // the pointer.
  for (auto [button, side] : {std::pair{5, 9}, std::pair{2, 3}, std::pair{4, 7}, std::pair{3, 5}, std::pair{1, 1}}) {
    act(e, e->brush_buttons[size_t(button - 1)], 1);
    EXPECT_EQ(e->brush_size, side) << button;
    EXPECT_TRUE(e->brush_buttons[size_t(button - 1)]->get_state()) << button;
  }
  e->choose_brush(0);
  EXPECT_EQ(e->brush_size, 2) << "no brush chosen";
  // The choice stays over another tab.
  act(e, e->brush_buttons[3], 1);
  ctrl_key('M');
  ctrl_key('T');
  // The fourth button's 7 is kept, though leaving the tab ended the painting and showed other
  // controls in between.
  EXPECT_EQ(e->brush_size, 7);
}

}  // namespace

// ---- the Players, Units, Diplomacy, Victory, Options, Messages and Cinematics tabs ----

#include "scenario/vorsk_scenario.h"
#include "objects/kvo_object_list.h"
#include "world/kvo_civilization.h"
#include "world/kvo_master_static_object.h"
#include "world/vorsk_player.h"

namespace {

// The cast yields null for a scenario of another class, and the tests use the result unchecked, so
// they rely on the editor making a VORSK_Scenario. Like info, it is read anew at each call.
VORSK_Scenario* vinfo(scr_sed* e) { return dynamic_cast<VORSK_Scenario*>(e->world->scenario_info); }

// Does what a user's choice does: it moves the line and then sends the list's action with the
// given code. Many lists store or refresh other controls only in that action, so setting the line
// alone would test nothing.
void choose_line(scr_sed* e, pnl_drop* list, int line, int code = 0) {
  list->set_current_line(line);
  ui::Dispatch_Guard guard;
  e->action(list, code, 0, 0);
}

TEST_F(Scenario_Editor, PlayersTabStoresItsFieldsInTheSlotAndThePlayer) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('P');
  ASSERT_EQ(e->current_tab, 3);
  EXPECT_FALSE(e->mini_map->get_active());
  // Field k: its start value and its player attribute (-1 none).
  const struct {
    int field, start, attribute;
    const char* typed;
  } fields[] = {{0, 2, 0, "310"}, {1, 1, 1, "420"}, {2, 3, 2, "530"}, {3, 0, 3, "640"}, {4, -1, 32, "75"}};
  // Filling a field stores nothing yet. The values reach the slot and the player when the tab is
  // hidden further down, so checks placed before that would see the old ones.
  for (const auto& f : fields) e->resource_fields[size_t(f.field)]->set_text(f.typed);
  const std::string long_name(1000, 'n');
  e->name_field->set_text(long_name.c_str());
  ctrl_key('V');   // hiding the tab stores
  // The fields belong to slot 0, which is player 1. The order differs between the two stores:
  // field 0 goes to start value 2 but to attribute 0, and field 4 has no start value and lives in
  // attribute 32 alone.
  KVO_Player* p1 = e->world->get_player(1);
  for (const auto& f : fields) {
    if (f.start >= 0) {
      EXPECT_EQ(vinfo(e)->get_start_value(0, f.start), std::atoi(f.typed)) << f.field;
    }
    EXPECT_EQ(int(p1->attribute(f.attribute)), std::atoi(f.typed)) << f.field;
  }
  EXPECT_LE(info(e)->get_player_name(0).size(), 255u) << "the slot's name is cut to its field";
  // Coming back fills the fields from what was stored, so this checks the reading side after the
  // writing side above.
  ctrl_key('P');
  for (const auto& f : fields) EXPECT_EQ(std::string(e->resource_fields[size_t(f.field)]->get_text()), f.typed) << f.field;
  // The script list: random, none, or a name.
  e->script_list->append_line("mine", 7);
  for (auto [line, choice] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
    e->script_list->set_current_line(line);
    // No tab has the number 11, so this hides the current page, which stores its fields, without
    // showing another.
    e->set_tab(11);
    EXPECT_EQ(info(e)->get_rules_choice(0), choice) << line;
  }
  EXPECT_EQ(info(e)->get_rules_file(0, 0), "mine");
  // Gaia: no name, script or seat.
  choose_line(e, e->player_list, 0);
  EXPECT_EQ(e->current_player, 0);
  for (panel* hidden : std::initializer_list<panel*>{e->name_field, e->script_list, e->human_list, e->name_id_field})
    EXPECT_FALSE(hidden->get_active());
  // Gaia does have a civilisation, so that list stays while the controls for a seat go.
  EXPECT_TRUE(e->civ_list->get_active());
  choose_line(e, e->player_list, 1);
  EXPECT_TRUE(e->name_field->get_active());
  // Three players: slots 0 to 2 active, and the other tabs' lists follow.
  choose_line(e, e->player_count_list, 2);
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(info(e)->get_player_active(slot), slot < 3 ? 1 : 0) << slot;
  EXPECT_EQ(e->units_player_list->get_line_count(), 4);
  EXPECT_EQ(e->diplomacy_player_list->get_line_count(), 3);
  EXPECT_EQ(e->class_group_list->get_line_count(), 11);
}

TEST_F(Scenario_Editor, EraChangesAdvanceOnceAndCivilisationsReplaceTheMasters) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('P');
  auto* p1 = dynamic_cast<VORSK_Player*>(e->world->get_player(1));
  ASSERT_NE(p1, nullptr);
  // Attribute 6 holds the player's era, and the slot keeps the same number as its starting era.
  EXPECT_EQ(int(p1->attribute(6)), 0);
  choose_line(e, e->era_list, 2);   // code 4
  EXPECT_EQ(int(p1->attribute(6)), 2) << "advanced with 61";
  EXPECT_EQ(vinfo(e)->get_starting_era(0), 2);
  choose_line(e, e->era_list, 2);
  // An era change is a step that alters the player, so choosing the era already reached must not
  // apply it a second time.
  EXPECT_EQ(int(p1->attribute(6)), 2) << "the current era again does nothing";
  const int other = e->civ_list->find_line_by_id(2);
  ASSERT_GE(other, 0);
  choose_line(e, e->civ_list, other);
  // The cast makes the name refer to the base class's member, whatever the derived class declares.
  // Choosing a civilisation has to reach three places: the player, the scenario's slot and the
  // player's style, which comes from the world's table.
  EXPECT_EQ(static_cast<KVO_Player*>(p1)->civilization, 2);
  EXPECT_EQ(info(e)->get_player_civilization(0), 2);
  EXPECT_EQ(p1->style, e->world->civilizations[2]->style);
}

TEST_F(Scenario_Editor, UnitsTabListsTheMastersByKindAndPlacesTheChosenOne) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  // The kind table over masters of the world.
  KVO_Player* p1 = e->world->get_player(1);
  const struct {
    int id, kind;
  } kinds[] = {{83, 1}, {4, 1}, {109, 2}, {12, 2}, {277, 3}, {54, 3}};
  for (const auto& k : kinds) {
    // Masters are asked for by player, so the kinds are tested on player 1's own copies, with two
    // masters for each of the three kinds.
    KVO_Master_Static_Object* m = p1->get_master(k.id);
    ASSERT_NE(m, nullptr) << k.id;
    EXPECT_EQ(scr_sed::master_kind(*m), k.kind) << k.id;
  }
  ctrl_key('U');
  ASSERT_EQ(e->current_tab, 4);
  EXPECT_TRUE(e->unit_list->get_active());
  EXPECT_LT(e->unit_list->rect.right, e->map_view->rect.left) << "the side column lies left of the view";
  // Sorted without regard to case, the no-master entry among them.
  std::vector<std::string> lines;
  for (int k = 0; k < e->unit_list->get_line_count(); ++k) lines.push_back(e->unit_list->get_line_text(k));
  ASSERT_GT(lines.size(), 2u);
  // The comparison allows equal neighbours, since two masters may have the same name.
  for (size_t k = 1; k < lines.size(); ++k) EXPECT_LE(strcasecmp(lines[k - 1].c_str(), lines[k].c_str()), 0) << lines[k];
  EXPECT_NE(std::find(lines.begin(), lines.end(), text(10101)), lines.end());
  // The worker, placed with a click on the view.
  const int worker = e->unit_list->find_line_by_id(83);
  ASSERT_GE(worker, 0);
  e->unit_list->set_current_line(worker);
  act(e, e->unit_list, 1);
  EXPECT_EQ(e->master_to_place, 83);
  // The preview fills the tool panel's bottom left corner below the two lists.
  ASSERT_NE(e->unit_preview, nullptr);
  EXPECT_TRUE(e->unit_preview->get_active());
  const ui::Rect& tp = e->tool_panel->rect;
  // The preview starts one pixel inside the panel's left edge and ends on its last row; the size
  // of 150 x 102 is checked on its own.
  EXPECT_EQ(e->unit_preview->rect.left, tp.left + 1);
  EXPECT_EQ(e->unit_preview->rect.bottom, tp.bottom);
  EXPECT_EQ(e->unit_preview->width, 150);
  EXPECT_EQ(e->unit_preview->height, 102);
  EXPECT_GT(e->unit_preview->rect.top, e->class_group_list->rect.bottom);
  EXPECT_EQ(game->interface_mode, 8);
  EXPECT_EQ(game->interface_sub_value, 4);
  // Another kind and back: the master to place is the current line.
  act(e, e->unit_kind_buttons[1], 1);
  // Master 83 is of the first kind, so the second kind's list cannot show it. It still has to be
  // the current line on the way back, which means the choice is remembered by master and not by
  // line number.
  EXPECT_EQ(e->unit_list->find_line_by_id(83), -1);
  act(e, e->unit_kind_buttons[0], 1);
  EXPECT_EQ(e->unit_list->get_current_line_id(), 83);
  // Counted just before the click, so the test does not depend on what player 1 owns on a new map.
  const int before = p1->objects->get_count();
  e->handle_idle();
  const ui::Rect& v = e->map_view->rect;
  platform::script_click(1, (v.left + v.right) / 2, (v.top + v.bottom) / 2);
  pump();
  EXPECT_EQ(p1->objects->get_count(), before + 1);
  // The delete tool takes it away again.
  act(e, e->unit_tool_buttons[1], 1);
  // The delete tool takes over the view's mode. The master chosen for placing is remembered, and
  // its preview comes back with the placing tool.
  EXPECT_EQ(game->interface_mode, 14);
  EXPECT_FALSE(e->unit_preview->get_active()) << "deleting shows no master to place";
  act(e, e->unit_tool_buttons[0], 1);
  EXPECT_TRUE(e->unit_preview->get_active());
  act(e, e->unit_tool_buttons[1], 1);
  ctrl_key('D');
  EXPECT_FALSE(e->unit_preview->get_active());
  EXPECT_EQ(game->interface_mode, 0);
  // Leaving the tab drops the master as well as the mode, so no click on the map of another tab
  // can place a unit.
  EXPECT_EQ(e->master_to_place, -1);
}

TEST_F(Scenario_Editor, DiplomacyClicksAreStoredAtOnceForEachPlayer) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('D');
  // Player 1's own column shows only its box; its stance toward player 3 becomes enemy.
  EXPECT_FALSE(e->stance_buttons[0][0]->get_active());
  EXPECT_TRUE(e->allied_boxes[0]->get_active());
  EXPECT_FALSE(e->allied_boxes[1]->get_active());
  // select_in_group only moves the mark among the buttons; the action that follows is what makes
  // the editor store the stance.
  e->stance_buttons[2][2]->select_in_group();
  act(e, e->stance_buttons[2][2], 1);
  // The first index is the slot that holds the stance and the second the one it is held toward.
  // The three buttons do not store their own numbers: the first stores 0, the second 1 and the
  // third 3.
  EXPECT_EQ(vinfo(e)->get_diplomacy(0, 2), 3);
  e->allied_boxes[0]->set_state(1);
  act(e, e->allied_boxes[0], 1);
  // Player 2: neutral toward player 1; then back to player 1.
  choose_line(e, e->diplomacy_player_list, 1);
  EXPECT_EQ(e->current_player, 2);
  EXPECT_TRUE(e->stance_buttons[0][0]->get_active());
  e->stance_buttons[0][1]->select_in_group();
  act(e, e->stance_buttons[0][1], 1);
  // Switches away and back before anything is read, so the values below come from the stored
  // stances of both players, and the buttons have to be set again from them.
  choose_line(e, e->diplomacy_player_list, 0);
  EXPECT_EQ(vinfo(e)->get_diplomacy(0, 2), 3);
  EXPECT_EQ(vinfo(e)->get_diplomacy(1, 0), 1);
  // The box is kept twice, in slot 0 of the scenario and in player 1 itself, and both have to
  // follow it.
  EXPECT_EQ(vinfo(e)->get_player_allied_victory(0), 1);
  EXPECT_EQ(e->world->get_player(1)->get_allied_victory(), 1);
  EXPECT_TRUE(e->stance_buttons[2][2]->get_state());
  EXPECT_EQ(e->allied_boxes[0]->get_state(), 1);
}

TEST_F(Scenario_Editor, VictoryKindsAndTheCountsBounds) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  // Without stored values the lines of 900 and 9000.
  vinfo(e)->set_victory_value_a(0);
  // The tab reads the stored values when it is shown, so both are cleared before it opens; 0 then
  // stands for not set and gives the default lines.
  vinfo(e)->set_victory_value_b(0);
  ctrl_key('V');
  EXPECT_EQ(e->score_list->get_current_line_id(), 900);
  EXPECT_EQ(e->time_list->get_current_line_id(), 9000);
  for (int kind = 1; kind <= 4; ++kind) {
    // Both the stored value and the box are cleared in each round, so each of the four kinds has
    // to turn them on by itself.
    vinfo(e)->set_allied_victory(0);
    e->custom_boxes[0]->set_state(0);
    act(e, e->victory_kind_buttons[size_t(kind - 1)], 1);
    EXPECT_EQ(vinfo(e)->get_allied_victory(), 1) << kind;
    EXPECT_EQ(e->custom_boxes[0]->get_state(), 1) << kind;
    EXPECT_EQ(bool(e->score_list->get_active()), kind == 3) << kind;
    EXPECT_EQ(bool(e->time_list->get_active()), kind == 4) << kind;
  }
  act(e, e->victory_kind_buttons[4], 1);
  EXPECT_TRUE(e->count_field->get_active());
  // A checked count is held between 1 and 100: a typed 0 becomes 1 and 250 becomes 100. Unchecked,
  // it is stored as 0 whatever the field says, so 0 is free to mean that there is no such
  // condition.
  const struct {
    int checked;
    const char* typed;
    int stored;
  } counts[] = {{1, "0", 1}, {1, "250", 100}, {1, "40", 40}, {0, "40", 0}};
  for (const auto& c : counts) {
    e->custom_boxes[1]->set_state(c.checked);
    e->count_field->set_text(c.typed);
    e->set_tab(11);
    EXPECT_EQ(vinfo(e)->get_victory_value(4), c.stored) << c.typed << " " << c.checked;
    // The kinds count from 1 on the buttons and from 0 in the scenario, so the custom kind, number
    // 5, is stored as 4.
    EXPECT_EQ(vinfo(e)->get_victory_type(), 4);
  }
}

TEST_F(Scenario_Editor, OptionsDisableEachItemOnceAndForgetTheKindOnAPlayerChange) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('O');
  EXPECT_EQ(e->available_list->get_line_count(), 0) << "no kind chosen yet";
  act(e, e->option_kind_buttons[0], 1);
  ASSERT_GT(e->available_list->get_line_count(), 0);
  // Taken before the moves, to be compared further down with what the scenario stores.
  const int id = e->available_list->get_line_id(0);
  e->available_list->set_current_line(0);
  act(e, e->option_move_buttons[0], 1);
  // The item stays in the available list and stays current when it is disabled, so the second
  // press sends the same one again, and the disabled list must not take it twice.
  act(e, e->option_move_buttons[0], 1);
  EXPECT_EQ(e->disabled_list->get_line_count(), 1);
  // Changing the player stores what the lists held for player 1 and empties both, as the new
  // player has no kind chosen yet.
  choose_line(e, e->options_player_list, 1, 2);
  EXPECT_EQ(e->current_player, 2);
  EXPECT_EQ(e->disabled_list->get_line_count(), 0);
  EXPECT_EQ(e->available_list->get_line_count(), 0);
  EXPECT_EQ(vinfo(e)->get_disabled_unit(0, 0), id);
  // The unused places of the stored list hold -1, so this shows that the second press added
  // nothing.
  EXPECT_EQ(vinfo(e)->get_disabled_unit(0, 1), -1);
  // The bonus is extra value 2.
  e->bonus_box->set_state(1);
  act(e, e->bonus_box, 1);
  EXPECT_EQ(vinfo(e)->get_extra_value(2), 1);
}

TEST_F(Scenario_Editor, MessagesKeepTheTypedTextUnderAnIdWithoutTextAndBitmapsAreListed) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('W');
  e->message_field->set_text("Hold the ford.");
  e->message_id_field->set_text("987654");
  // Choosing another kind stores the kind that was open, number 0, before its fields are filled
  // with those of kind 2. No string has this id, so the typed words are kept and the id is stored
  // beside them.
  act(e, e->message_kind_buttons[2], 1);
  EXPECT_EQ(info(e)->get_message(0), "Hold the ford.");
  EXPECT_EQ(info(e)->get_message_id(0), 987654);
  EXPECT_EQ(e->message_kind, 2);
  // An id with a text replaces the typed one.
  e->message_field->set_text("typed");
  e->message_id_field->set_text("10102");
  ctrl_key('C');
  // This time the id has a string, and leaving the tab stores that string and not the word typed
  // before it.
  EXPECT_EQ(info(e)->get_message(2), text(10102));
  // A bitmap the folder lacks is added to its list.
  ctrl_key('W');
  // The name is set while the Messages tab is open, because the Cinematics tab fills its lists
  // when it is shown.
  info(e)->set_bitmap_name("faraway");
  ctrl_key('C');
  EXPECT_EQ(std::string(e->media_lists[3]->get_current_text()), "faraway");
  e->media_lists[0]->set_current_line(0);
  ctrl_key('M');
  // Leaving the tab reads the name back from the list, so a name the list could not show would be
  // lost here. That is why it was added.
  EXPECT_EQ(info(e)->get_bitmap_name(), "faraway");
  EXPECT_EQ(info(e)->get_media_name(0), "");
}

}  // namespace

namespace {

TEST_F(Scenario_Editor, TerrainsWithoutPicturesArePaintedAsThemselvesAndDrawnAsTheirReplacement) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('T');
  // The fifth brush covers 9 x 9 tiles, so each stroke is wide enough for the count below.
  act(e, e->brush_buttons[4], 1);
  // Palm forest (13) has no picture of its own: forest (10) stands in for it; grass keeps its own.
  const struct {
    // The map has to keep the chosen terrain; the replacement applies only when it is drawn.
    // Painting 13 must store 13 in the tiles, although the picture is that of 10. Terrains with a
    // picture of their own, such as 10 and 0, map to themselves.
    int terrain, drawn;
  } cases[] = {{13, 10}, {22, 1}, {49, 2}, {50, 4}, {10, 10}, {0, 0}};
  const ui::Rect& v = e->map_view->rect;
  const int x = (v.left + v.right) / 2, y = (v.top + v.bottom) / 2;
  for (const auto& c : cases) {
    const int line = e->terrain_list->find_line_by_id(c.terrain);
    ASSERT_GE(line, 0) << c.terrain;
    e->terrain_list->set_current_line(line);
    act(e, e->terrain_list, 1);
    e->handle_idle();
    // A short drag: the button goes down at the view's middle, the pointer moves twice by (8, 4),
    // and the button goes up. All of it is prepared first and then delivered in one pump.
    platform::script_mouse_move(x, y);
    platform::script_button(1, true);
    platform::script_mouse_move(x + 8, y + 4);
    platform::script_mouse_move(x + 16, y + 8);
    platform::script_button(1, false);
    pump();
    std::map<int, int> painted;
    for (int32_t ty = 0; ty < e->world->map->height; ++ty)
      for (int32_t tx = 0; tx < e->world->map->width; ++tx) ++painted[e->world->map->get_terrain(tx, ty)];
    // Counted over the whole map, because the test does not work out which tiles lie under the
    // pointer.
    EXPECT_GE(painted[c.terrain], 9) << c.terrain << ": the brush's square at least";
    EXPECT_EQ(e->world->map->terrain_through_replacement(c.terrain), c.drawn) << c.terrain;
  }
}

}  // namespace

namespace {

// The copy and paste mode of the Terrain tab, with its buttons.
class Scenario_Editor_Clipboard : public Scenario_Editor {
 protected:
  // Opens the editor on the Terrain tab in its fourth mode. Returns null when the editor did not
  // open, so a test asserts the result as it does with open_editor.
  scr_sed* copying() {
    scr_sed* e = open_editor();
    if (!e) return nullptr;
    ctrl_key('T');
    act(e, e->terrain_mode_buttons[3], 1);
    return e;
  }
};

TEST_F(Scenario_Editor_Clipboard, CopyNeedsAMarkedAreaThenPastesWithTheBrushOfItsLargerSide) {
  scr_sed* e = copying();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(game->interface_mode, 17);
  EXPECT_FALSE(e->terrain_list->get_active());
  // The turning and mirroring buttons work on a copied piece, so they stay disabled until there is
  // one.
  EXPECT_EQ(e->clipboard_buttons[0]->get_disabled(), 1);
  act(e, e->copy_paste_button, 1);
  EXPECT_EQ(game->interface_mode, 17) << "nothing marked: still copying";
  // A drag on the view marks an area; its report keeps the copy mode for the button.
  const ui::Rect& v = e->map_view->rect;
  const int x = (v.left + v.right) / 2, y = (v.top + v.bottom) / 2;
  e->handle_idle();
  platform::script_mouse_move(x, y);
  platform::script_button(1, true);
  // The drag goes mostly sideways, by 80 pixels across and 20 down, so the marked area covers more
  // than one tile.
  platform::script_mouse_move(x + 40, y + 10);
  platform::script_mouse_move(x + 80, y + 20);
  platform::script_button(1, false);
  pump();
  e->handle_idle();
  EXPECT_EQ(game->interface_mode, 17);
  act(e, e->copy_paste_button, 1);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(e->world->map->get_clipboard_size(w, h));
  EXPECT_GT(w * h, 1);
  EXPECT_EQ(game->interface_mode, 22);
  // The brush is a square, so it takes the larger of the two sides to cover the piece; a 3 x 2
  // piece gives a brush of 3.
  EXPECT_EQ(e->brush_size, std::max(w, h));
  EXPECT_EQ(e->clipboard_buttons[0]->get_disabled(), 0);
  EXPECT_EQ(std::string(e->clipboard_text->get_line_text(0)), text(10696));
  // The button again goes back to copying; leaving the mode brings the chosen brush back.
  act(e, e->copy_paste_button, 1);
  EXPECT_EQ(game->interface_mode, 17);
  EXPECT_EQ(std::string(e->clipboard_text->get_line_text(0)), text(10697));
  act(e, e->terrain_mode_buttons[0], 1);
  // No brush button was pressed in this test, so the side to return to is the 1 that the editor
  // starts with and not the side of the pasted piece.
  EXPECT_EQ(e->brush_size, 1);
}

TEST_F(Scenario_Editor_Clipboard, TurnedAndMirroredPiecesAndThePasteOwner) {
  scr_sed* e = copying();
  ASSERT_NE(e, nullptr);
  KVO_Map& map = *e->world->map;
  // A 3 x 2 piece at (10, 10): terrains 0 1 4 over 10 13 22, a worker of player 2 and a tree.
  const int terrains[2][3] = {{0, 1, 4}, {10, 13, 22}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) map.set_tile_terrain(e->world, 10 + c, 10 + r, terrains[r][c], 0, 0);
  KVO_Player* p2 = e->world->get_player(2);
  // The objects stand at the centres of tiles (10, 10) and (12, 11), both inside the area marked
  // below, so both are copied with the ground.
  ASSERT_NE(p2->make_object_at(10.5f, 10.5f, 0, 83, 2, 0), nullptr);
  ASSERT_NE(e->world->get_player(0)->make_object_at(12.5f, 11.5f, 0, 349, 2, 0), nullptr);
  // Both corners belong to the area: columns 10 to 12 are three tiles and rows 10 to 11 are two.
  e->map_view->set_marked_area(10, 10, 12, 11);
  act(e, e->copy_paste_button, 1);
  // The same pointer is read after each button press below, so the test expects the buttons to
  // change the clipboard in place and not to replace it.
  const KVO_Map_Clipboard* clip = map.get_clipboard();
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->width, 3);
  ASSERT_EQ(clip->height, 2);
  EXPECT_EQ(clip->terrain, (std::vector<uint8_t>{0, 1, 4, 10, 13, 22}));
  // Each button's result, from the piece as copied: turned one way, the other, mirrored.
  const struct {
    int button, width;
    std::vector<uint8_t> tiles;
  } cases[] = {{0, 2, {10, 0, 13, 1, 22, 4}}, {1, 3, {0, 1, 4, 10, 13, 22}}, {2, 3, {4, 1, 0, 22, 13, 10}},
               {3, 3, {22, 13, 10, 4, 1, 0}}, {2, 3, {10, 13, 22, 0, 1, 4}}, {3, 3, {0, 1, 4, 10, 13, 22}}};
  // Each row works on the result of the one before. Button 0 makes the left column, read upward,
  // the first row: 10 0. Button 1 turns it back. Button 2 reverses each row, giving 4 1 0 over 22
  // 13 10, and button 3 then swaps the rows. Repeating 2 and 3 restores the piece.
  for (const auto& c : cases) {
    act(e, e->clipboard_buttons[size_t(c.button)], 1);
    EXPECT_EQ(clip->width, c.width) << c.button;
    EXPECT_EQ(clip->terrain, c.tiles) << c.button;
    // A turn exchanges the sides 3 and 2 but leaves the larger one the same, so the brush does not
    // change.
    EXPECT_EQ(e->brush_size, 3);
  }
  // The owner box: the worker goes to player 3, the tree stays Gaia's.
  ASSERT_GE(clip->objects.size(), 2u);
  e->paste_owner_box->set_state(1);
  act(e, e->paste_owner_box, 1);
  EXPECT_TRUE(e->paste_owner_list->get_active());
  e->paste_owner_list->set_current_line(2);
  act(e, e->paste_owner_list, 0);
  for (const KVO_Clipboard_Object& o : clip->objects) EXPECT_EQ(o.owner, (o.prototype_id & 0xFFFF) == 83 ? 3 : 0);
  // Unchecked: back to copying, the owners as they are.
  e->paste_owner_box->set_state(0);
  act(e, e->paste_owner_box, 1);
  EXPECT_EQ(game->interface_mode, 17);
  EXPECT_FALSE(e->paste_owner_list->get_active());
}

}  // namespace

namespace {

TEST_F(Scenario_Editor, EveryTabsValuesComeBackFromTheSavedFile) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('P');
  e->name_field->set_text("Wren of the Ford");
  e->resource_fields[0]->set_text("345");
  ctrl_key('D');
  e->stance_buttons[1][0]->select_in_group();
  act(e, e->stance_buttons[1][0], 1);
  ctrl_key('V');
  act(e, e->victory_kind_buttons[3], 1);
  ctrl_key('O');
  act(e, e->option_kind_buttons[0], 1);
  ASSERT_GT(e->available_list->get_line_count(), 0);
  e->available_list->set_current_line(0);
  act(e, e->option_move_buttons[0], 1);
  const int disabled = e->available_list->get_line_id(0);
  ctrl_key('W');
  e->message_field->set_text("Cross the ford.");
  // Leaves the Messages tab, so that its text is stored before the save below.
  ctrl_key('M');
  ASSERT_TRUE(e->save_under("roundtrip.scx", scr_sed::NONE, e));
  ui::flush_deferred_destroys();
  game->start_scenario_editor("roundtrip.scx", 0, 0);
  ui::flush_deferred_destroys();
  // Opening the file made a new editor, and e must not be used from here on; the values checked
  // below can only have come from the file.
  scr_sed* again = the_scenario_editor();
  ASSERT_NE(again, nullptr);
  VORSK_Scenario* s = vinfo(again);
  EXPECT_EQ(s->get_player_name(0), "Wren of the Ford");
  // Field 0 of the Players tab is start value 2, so the 345 typed there has to be found under that
  // index.
  EXPECT_EQ(s->get_start_value(0, 2), 345);
  EXPECT_EQ(s->get_diplomacy(0, 1), 0);
  EXPECT_EQ(s->get_disabled_unit(0, 0), disabled);
  EXPECT_EQ(s->get_victory_type(), 3);
  EXPECT_EQ(s->get_message(0), "Cross the ford.");
  // The tabs show what the file holds.
  ctrl_key('P');
  EXPECT_EQ(std::string(again->name_field->get_text()), "Wren of the Ford");
  EXPECT_EQ(std::string(again->resource_fields[0]->get_text()), "345");
  ctrl_key('D');
  EXPECT_TRUE(again->stance_buttons[1][0]->get_state());
  ctrl_key('V');
  // The fourth button is stored as type 3 above and has to come back as kind 4, so the conversion
  // is checked in both directions.
  EXPECT_EQ(again->victory_kind, 4);
  ctrl_key('W');
  EXPECT_EQ(std::string(again->message_field->get_text()), "Cross the ford.");
}

}  // namespace

namespace {

TEST_F(Scenario_Editor, TheNumberOfPlayersAndWhoPlaysThemAreSavedAndPlayed) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  if (!platform::manual_clock_active()) platform::use_manual_clock(100000);
  ctrl_key('P');
  choose_line(e, e->player_count_list, 2);   // three players
  // The first played by the computer, the second by the player (a new map's are the other way).
  choose_line(e, e->player_list, 1);
  choose_line(e, e->human_list, 0);
  // Choosing another player stores the seat of the one before. The extra choice of player 1 below
  // therefore puts player 2's seat into the scenario.
  choose_line(e, e->player_list, 2);
  choose_line(e, e->human_list, 1);
  choose_line(e, e->player_list, 1);
  ctrl_key('M');
  ASSERT_TRUE(e->save_under("seats.scx", scr_sed::NONE, e));
  ui::flush_deferred_destroys();
  game->start_scenario_editor("seats.scx", 0, 0);
  ui::flush_deferred_destroys();
  e = the_scenario_editor();
  ASSERT_NE(e, nullptr);
  const int human[] = {0, 1, 0};
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(info(e)->get_player_active(slot), slot < 3 ? 1 : 0) << slot;
    // Who plays a slot matters only for the three active ones, so the other five are left
    // unchecked.
    if (slot < 3) {
      EXPECT_EQ(info(e)->get_player_is_human(slot), human[slot]) << slot;
    }
  }
  ctrl_key('P');
  EXPECT_EQ(e->player_count_list->get_current_line(), 2);
  // The test game has those three players; the one the player plays is the second slot's.
  menu_command(e, 5);
  ui::flush_deferred_destroys();
  ASSERT_NE(the_panel_system.find_panel("Game Screen"), nullptr);
  // Three players and Gaia; the inactive slots get no player in the game.
  ASSERT_EQ(game->world->players.size(), 4u);
  for (int p = 1; p <= 3; ++p) {
    const bool computer = game->world->get_player(p)->is_computer_player();
    // The players of the game may stand in another order than the slots, so each is asked which
    // slot it came from. Slot 1, the second, is the one a human plays.
    EXPECT_EQ(computer, game->world->scenario_slot(p) != 1) << p;
  }
  game->leave_game();
  ui::flush_deferred_destroys();
}

TEST_F(Scenario_Editor, ANewScenariosSlotsStartWithTheResourcesItsPlayersHave) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('P');
  // Fields 1 to 4: start values 2, 1, 3 and 0, the resources 200, 200, 100 and 100 (player
  // attributes 0 to 3) that a new map gives every player.
  const char* shown[] = {"200", "200", "100", "100"};
  // Only the first four fields have a start value; the fifth is left out.
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(std::string(e->resource_fields[k]->get_text()), shown[k]) << k;
  ctrl_key('M');
  // Saving applies the slots' values to the players: they keep what they had.
  menu_command(e, 2);
  auto* save = dynamic_cast<VORSK_Screen_Save_Game*>(the_panel_system.find_panel("Save Game Screen"));
  ASSERT_NE(save, nullptr);
  save->name_box->set_text("fresh");
  act(save, save->ok_button, 1);
  ui::flush_deferred_destroys();
  ASSERT_TRUE(fs::exists(scenario("fresh.scx")));
  // All eight players are checked although only player 1's fields were shown: a slot without start
  // values would take the resources away from its player at this save.
  for (int p = 1; p <= 8; ++p) {
    KVO_Player* player = e->world->get_player(p);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(int(player->attribute(0)), 200) << p;
    EXPECT_EQ(int(player->attribute(3)), 100) << p;
  }
  game->start_scenario_editor("fresh.scx", 0, 0);
  ui::flush_deferred_destroys();
  scr_sed* again = the_scenario_editor();
  ASSERT_NE(again, nullptr);
  // The same amounts under the indexes of the start values: 2 and 1 hold 200, 3 and 0 hold 100.
  // They are read from the reopened file for each slot.
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(vinfo(again)->get_start_value(slot, 2), 200) << slot;
    EXPECT_EQ(vinfo(again)->get_start_value(slot, 1), 200) << slot;
    EXPECT_EQ(vinfo(again)->get_start_value(slot, 3), 100) << slot;
    EXPECT_EQ(vinfo(again)->get_start_value(slot, 0), 100) << slot;
  }
}

}  // namespace

namespace {

TEST_F(Scenario_Editor, AClickOnATabsFieldGivesItTheTypedKeys) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  // Each tab's field, clicked and typed into, keeps the text, which the scenario takes.
  const struct {
    int tab;
    // A pointer to the member and not to the field itself, so the field is taken from the editor
    // only when its tab is open.
    pnl_edit* scr_sed::*field;
    const char* typed;
  } fields[] = {{8, &scr_sed::message_field, "Cross the ford."}, {3, &scr_sed::name_field, "Wren"}};
  auto click = [&](const ui::Rect& r) {
    platform::script_click(1, (r.left + r.right) / 2, r.top + 5);
    pump();
  };
  for (const auto& f : fields) {
    // The tab's button, clicked: a typing field loses the keys to the map view.
    click(e->tab_buttons[size_t(f.tab - 1)]->rect);
    ASSERT_EQ(e->current_tab, f.tab);
    // The idle runs between the two clicks, as it would in the program, before the field is
    // clicked.
    e->handle_idle();
    pnl_edit* field = e->*f.field;
    click(field->rect);
    platform::script_type(f.typed);
    pump();
    EXPECT_EQ(std::string(field->get_text()), f.typed);
  }
  // Clicks the ninth tab to leave the Players tab and store its name. The message was stored
  // earlier, when the Players tab was clicked.
  click(e->tab_buttons[8]->rect);
  EXPECT_EQ(info(e)->get_message(0), "Cross the ford.");
  EXPECT_EQ(info(e)->get_player_name(0), "Wren");
}

// A typing field that holds the keys passes the editor's Ctrl keys on: a tab key switches
// and the map view takes the keys back, other keys leave them with the field. The field's
// own editing keys stay with it.
TEST_F(Scenario_Editor, AFocusedFieldPassesTheEditorsCtrlKeysAndKeepsItsOwn) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  auto click = [&](const ui::Rect& r) {
    platform::script_click(1, (r.left + r.right) / 2, r.top + 5);
    pump();
  };
  // The program paints between a click and the next key: the field's box is then shown.
  auto click_field = [&](pnl_edit* f) {
    click(f->rect);
    e->handle_paint();
  };
  click_tab(e, 8);
  click_field(e->message_field);
  platform::script_type("Ford");
  pump();
  // The focus is a chain: the editor points to the tool panel and the tool panel to the field. The
  // keys reach the field only when both links are set, and the second one is checked further down
  // for the name field.
  ASSERT_EQ(e->focused_child, static_cast<panel*>(e->tool_panel));
  ctrl_key('T');
  EXPECT_EQ(e->current_tab, 2) << "Ctrl+T from the message field";
  EXPECT_EQ(e->focused_child, static_cast<panel*>(e->map_view)) << "the hidden field gave the keys back";
  // Ctrl+T changes the tab while the field still has the keys, so the text has to be stored before
  // the field is hidden.
  EXPECT_EQ(info(e)->get_message(0), "Ford") << "leaving the tab kept what was typed";

  click_tab(e, 3);
  click_field(e->name_field);
  ASSERT_EQ(e->tool_panel->focused_child, static_cast<panel*>(e->name_field));
  ctrl_key('B');
  EXPECT_EQ(e->grid_spacing, 1) << "Ctrl+B from the name field";
  const int overlay = game->object_overlay_mode;
  // C and V are also the letters of two tabs and A is the overlay's key, so the field has to win
  // here. If the editor took V, the tab would change to 6.
  for (int key : {'A', 'C', 'V', 'X', 'Z'}) {
    ctrl_key(key);
    EXPECT_EQ(e->current_tab, 3) << char(key);
  }
  EXPECT_EQ(game->object_overlay_mode, overlay) << "Ctrl+A selects the field's text";
  platform::script_type("Wren");
  pump();
  // The text holds just what was typed last, so the field had the keys all through the Ctrl keys
  // above.
  EXPECT_EQ(std::string(e->name_field->get_text()), "Wren") << "the field kept the keys";
}

// The help line shows above the tool panel: the tab's controls stay in sight and in reach.
TEST_F(Scenario_Editor, TheHelpLineLeavesTheToolPanelFree) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  const struct {
    int tab;
    // A function and not a panel, because the table is built before the editor is asked for a
    // control. The lambdas capture nothing, which lets them convert to plain function pointers.
    panel* (*over)(scr_sed*);
  } cases[] = {{2, [](scr_sed* s) -> panel* { return s->terrain_list; }},
               {8, [](scr_sed* s) -> panel* { return s->message_field; }},
               {3, [](scr_sed* s) -> panel* { return s->menu_button; }}};
  for (const auto& c : cases) {
    click_tab(e, c.tab);
    const panel* over = c.over(e);
    platform::script_mouse_move((over->rect.left + over->rect.right) / 2, (over->rect.top + over->rect.bottom) / 2);
    pump();
    ASSERT_TRUE(e->help_line->get_active()) << c.tab;
    // An active but empty line would pass the checks of its place without showing that there is
    // room for a text.
    ASSERT_NE(e->help_line->get_text()[0], '\0') << c.tab;
    const ui::Rect& h = e->help_line->rect;
    EXPECT_LT(h.bottom, e->tool_panel->rect.top) << c.tab;
    EXPECT_GT(h.top, e->menu_button->rect.bottom) << c.tab;
    const ui::Rect& m = e->mini_map->rect;
    // The line may pass above the mini-map or end left of it; either is enough to keep the two
    // apart.
    EXPECT_TRUE(h.right < m.left || h.bottom < m.top) << c.tab << ": the mini-map stays in sight";
    EXPECT_EQ(h.bottom - h.top + 1, 50) << c.tab;
  }
}

// A building placed from the Units tab stands finished, as a scenario's stored buildings
// start.
TEST_F(Scenario_Editor, BuildingsPlacedFromTheUnitsTabStandFinished) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  KVO_Player* p1 = e->world->get_player(1);
  ctrl_key('U');
  ASSERT_EQ(e->current_tab, 4);
  act(e, e->unit_kind_buttons[1], 1);
  const int line = e->unit_list->find_line_by_id(109);
  ASSERT_GE(line, 0);
  e->unit_list->set_current_line(line);
  act(e, e->unit_list, 1);
  ASSERT_EQ(e->master_to_place, 109);
  e->handle_idle();
  // Notes what player 1 owns before the click, so that the new object can be told from those
  // already there whatever the order of the list.
  std::set<KVO_Static_Object*> before(p1->objects->listed().begin(), p1->objects->listed().end());
  const ui::Rect& v = e->map_view->rect;
  platform::script_click(1, (v.left + v.right) / 2, (v.top + v.bottom) / 2);
  pump();
  KVO_Static_Object* made = nullptr;
  for (KVO_Static_Object* o : p1->objects->listed())
    if (o && !before.count(o)) made = o;
  ASSERT_NE(made, nullptr);
  // Makes sure the object found is the building itself and not something else made by the same
  // click.
  ASSERT_EQ(made->master->id, 109);
  EXPECT_EQ(made->state, KVO_Static_Object::STATE_ALIVE);
  // A building still under construction could differ in its state or in its hit points, so both
  // are checked, the points against the full number of its master.
  EXPECT_FLOAT_EQ(made->hit_points, float(made->master->hit_points));
}

}  // namespace
