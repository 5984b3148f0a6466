// The Scenario Editor Screen on the headless backend: its keys, layout, menu commands and
// save rules, the Open screen over a scenario folder of the test's own, and the test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "app/core/game_options_block.h"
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
#include "world/kvo_map.h"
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

class Scenario_Editor : public Stored_Screens {
 protected:
  void SetUp() override {
    Stored_Screens::SetUp();
    if (IsSkipped()) return;
    // A scenario folder of the test's own, in place of the build's.
    fs::remove(folder / "scenario");
    fs::create_directories(folder / "scenario");
  }
  fs::path scenario(const std::string& name) { return folder / "scenario" / name; }
  scr_sed* open_editor(int width = 800, int height = 600) {
    if (!start(width, height)) return nullptr;
    game->start_scenario_editor(nullptr, 0, 0);
    ui::flush_deferred_destroys();
    return the_scenario_editor();
  }
  void pump() {
    platform::Message m;
    for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    ui::flush_deferred_destroys();
  }
  void ctrl_key(int vk) {
    platform::script_key(platform::VK_CONTROL, true);
    platform::script_key_press(vk);
    platform::script_key(platform::VK_CONTROL, false);
    pump();
  }
  // The menu's button (0 quit, 1 save, 2 save as, 3 open, 4 new, 5 test, 6 back) pressed.
  void menu_command(scr_sed* e, int button) {
    act(e, e->menu_button, 1);
    auto* menu = dynamic_cast<ScenarioMenuDialog*>(the_panel_system.find_panel(ScenarioMenuDialog::NAME));
    ASSERT_NE(menu, nullptr);
    act(menu, menu->buttons[size_t(button)], 1);
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel(ScenarioMenuDialog::NAME), nullptr) << "the menu goes first";
  }
  KVO_Scenario* info(scr_sed* e) { return e->world->scenario_info; }
};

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
  ASSERT_EQ(e->world->players.size(), 9u);
  EXPECT_TRUE(info(e)->get_file_name().empty());
  EXPECT_EQ(info(e)->get_player_is_human(0), 1);
  EXPECT_EQ(info(e)->get_player_is_human(1), 0);
}

TEST_F(Scenario_Editor, LayoutAtTwoScreenSizes) {
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    scr_sed* e = open_editor(w, h);
    ASSERT_NE(e, nullptr) << w;
    for (int t = 0; t < scr_sed::TABS; ++t) {
      const ui::Rect& r = e->tab_buttons[size_t(t)]->rect;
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
    EXPECT_EQ(mini.right, w - 1 - 15) << w;
    EXPECT_EQ(mini.bottom, h - 1) << w;
    EXPECT_EQ(mini.right - mini.left + 1, 250) << w;
    EXPECT_LT(e->tool_panel->rect.right, mini.left) << w;
    EXPECT_EQ(e->menu_button->rect.right, w - 1 - 3) << w;
    game.reset();
  }
}

TEST_F(Scenario_Editor, CtrlKeysSelectTabsAndStepTheGrid) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  const char letters[] = "MTPUDVOWCR";
  for (int t = 0; t < scr_sed::TABS; ++t) {
    ctrl_key(letters[t]);
    EXPECT_EQ(e->current_tab, t + 1) << letters[t];
    EXPECT_TRUE(e->tab_pages[size_t(t)]->get_active()) << letters[t];
    for (int o = 0; o < scr_sed::TABS; ++o) {
      if (o != t) {
        EXPECT_FALSE(e->tab_pages[size_t(o)]->get_active()) << letters[t] << " shows " << o;
      }
    }
  }
  // The grid: 0, 1, 0 for a player, 0 to 8 with the developer byte.
  for (int want : {1, 0, 1, 0}) {
    ctrl_key('B');
    EXPECT_EQ(e->grid_spacing, want);
  }
  game->options.set_byte(game_options_block::CHEAT_OVERRIDE, 1);
  for (int want : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
    ctrl_key('B');
    EXPECT_EQ(e->grid_spacing, want);
  }
  e->handle_idle();
  EXPECT_EQ(view_game_state().grid_spacing, 0);
  // Ctrl+A answers that it took the key, and toggles the overlay.
  EXPECT_EQ(e->key_down_action('A', 0, 0, 1, 0), 1);
  EXPECT_EQ(game->object_overlay_mode, 3);
  EXPECT_EQ(e->key_down_action('A', 0, 0, 1, 0), 1);
  EXPECT_EQ(game->object_overlay_mode, 0);
  // With Alt held, nothing.
  EXPECT_EQ(e->key_down_action('M', 0, 1, 1, 0), 0);
  EXPECT_EQ(e->current_tab, scr_sed::TABS);
}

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

TEST_F(Scenario_Editor, SaveClearsTheMarkExceptUnderTheTestCopysBareName) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  const struct {
    const char* name;
    const char* file;
    int modified_after;
  } cases[] = {{"default0", "default0.scx", 1}, {"default0.scx", "default0.scx", 0}, {"mine.scx", "mine.scx", 0}};
  for (const auto& c : cases) {
    fs::remove(scenario(c.file));
    info(e)->set_file_name(c.name);
    e->modified = 1;
    menu_command(e, 1);
    EXPECT_TRUE(fs::exists(scenario(c.file))) << c.name;
    EXPECT_EQ(e->is_modified(), c.modified_after) << c.name;
    EXPECT_EQ(the_panel_system.get_current_panel(), e) << c.name;
    EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr) << c.name;
  }
  // The game's reader takes the file whole.
  std::unique_ptr<KVO_Scenario> read(game->load_scenario("mine.scx", 0));
  ASSERT_NE(read, nullptr);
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
  EXPECT_EQ(e->is_modified(), 1);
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
    ctrl_key('M');
  }
}

TEST_F(Scenario_Editor, QuittingWithChangesAsksAndCancelKeepsThem) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  const int opened_with = game->get_difficulty();
  game->set_difficulty(opened_with == 1 ? 2 : 1);
  e->modified = 1;
  menu_command(e, 0);
  ASSERT_NE(the_panel_system.find_panel("QuitSaveDialog"), nullptr);
  EXPECT_EQ(game->get_difficulty(), opened_with);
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
  EXPECT_TRUE(fs::is_empty(folder / "scenario"));
}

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
  const int scx_line = open->list->get_line_id(0) == VORSK_Screen_Scenario_Editor_Open::SCX ? 0 : 1;
  open->list->set_current_line(scx_line);
  act(open, open->delete_button, 1);
  answer(open, "Cancel Dialog", 1);   // No keeps it
  ui::flush_deferred_destroys();
  EXPECT_TRUE(fs::exists(scenario("both.scx")));
  EXPECT_EQ(open->list->get_line_count(), 2);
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
  e = the_scenario_editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(info(e)->get_file_name(), "both.scn");
  EXPECT_EQ(the_panel_system.find_panel(VORSK_Screen_Scenario_Editor_Open::NAME), nullptr);

  // A file gone since the list was made: 9423, and the screen stays.
  ASSERT_TRUE(open_scenario_editor_open_screen());
  open = dynamic_cast<VORSK_Screen_Scenario_Editor_Open*>(the_panel_system.get_current_panel());
  fs::remove(scenario("both.scn"));
  act(open, open->open_button, 1);
  EXPECT_EQ(ok_text(), text(9423));
  EXPECT_EQ(the_panel_system.find_panel(VORSK_Screen_Scenario_Editor_Open::NAME), open);
  ui::destroy_panel("OKDialog");
  // Without an editor, Cancel is the Main Menu.
  ui::destroy_panel(scr_sed::NAME);
  ui::flush_deferred_destroys();
  act(open, open->cancel_button, 1);
  ui::flush_deferred_destroys();
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
}

TEST_F(Scenario_Editor, TheTestRunPlaysTheCopyAndItsEndReturnsToTheEditor) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  if (!platform::manual_clock_active()) platform::use_manual_clock(100000);
  e->modified = 1;
  menu_command(e, 5);
  ui::flush_deferred_destroys();
  EXPECT_TRUE(fs::exists(scenario("default0.scx")));
  EXPECT_EQ(the_scenario_editor(), nullptr);
  ASSERT_NE(the_panel_system.find_panel("Game Screen"), nullptr);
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
  EXPECT_EQ(game->editor_return_name[0], 0);
}

}  // namespace

namespace {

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
    const HelpDialog::Place p = HelpDialog::place_for(c.x, c.y, c.ox, c.oy, c.ow, c.oh, c.height);
    EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y;
  }
}

TEST_F(Scenario_Editor, HelpModeShowsTheClickedControlsHelpAndAClickOutsideCloses) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  act(e, e->help_button, 1);
  const ui::Rect& m = e->menu_button->rect;
  platform::script_click(1, (m.left + m.right) / 2, (m.top + m.bottom) / 2);
  pump();
  auto* help = dynamic_cast<HelpDialog*>(the_panel_system.find_panel(HelpDialog::NAME));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::string(help->label->get_line_text(0)).substr(0, 10), text(30560).substr(0, 10));
  // Asked near the right edge: the dialog lies left of the point, on the screen.
  EXPECT_LT(help->rect.right, (m.left + m.right) / 2);
  EXPECT_GE(help->rect.left, 0);
  EXPECT_EQ(the_scenario_editor()->current_tab, 1) << "the click only asked";
  platform::script_click(1, 5, 595);
  pump();
  EXPECT_EQ(the_panel_system.find_panel(HelpDialog::NAME), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
}

}  // namespace

namespace {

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
  std::vector<std::pair<int, int>> out;
  for (int32_t y = 0; y < w->map->height; ++y)
    for (int32_t x = 0; x < w->map->width; ++x) out.emplace_back(w->map->get_terrain(x, y), w->map->get_tile(x, y)->elevation);
  return out;
}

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
      for (auto [terrain, elevation] : tiles) {
        ASSERT_EQ(terrain, 4);
        ASSERT_EQ(elevation, tiles[0].second);
      }
    } else {
      EXPECT_EQ(game->get_map_type(), c.type);
    }
    EXPECT_FALSE(e->working_panel->get_active());
    EXPECT_EQ(e->is_modified(), 1);
  }
}

TEST_F(Scenario_Editor, RandomMapsOfTheEditorAllTakeTheSameSeed) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  game->random_map_seed = 77;
  std::vector<std::vector<std::pair<int, int>>> maps;
  for (auto [kind, seed] : {std::pair{2, ""}, std::pair{3, "5"}, std::pair{3, "123456"}}) {
    act(e, e->map_kind_buttons[size_t(kind - 1)], 1);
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
  for (auto [t, el] : maps[0]) terrains.insert(t);
  EXPECT_GT(terrains.size(), 1u);
}

TEST_F(Scenario_Editor, PlayersLookAtTheNewMapsCentre) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  KVO_Player* eighth = e->world->get_player(8);
  ASSERT_NE(eighth, nullptr);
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
  std::vector<std::pair<std::string, int>> lines;
  for (int k = 0; k < e->terrain_list->get_line_count(); ++k)
    lines.emplace_back(e->terrain_list->get_line_text(k), e->terrain_list->get_line_id(k));
  const std::vector<std::pair<std::string, int>> want = {
      {text(10621), 0}, {text(10627), 4}, {text(10624), 1}};
  EXPECT_EQ(lines, want);
  for (size_t k = 1; k < lines.size(); ++k) EXPECT_LT(lines[k - 1].first, lines[k].first);
  EXPECT_EQ(e->paint_terrain, 0) << "the current line's terrain";
  e->terrain_list->set_current_line(1);
  act(e, e->terrain_list, 1);
  EXPECT_EQ(e->paint_terrain, 4);
  struct Case {
    int mode, interface_mode, sub_value, lines;
    bool brushes;
  };
  for (const Case c : {Case{2, 10, 0, 7, true}, Case{3, 19, 0, 0, false}, Case{5, 124, 70, 2, true}, Case{1, 9, 0, 3, true}}) {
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
  e->terrain_list->set_current_line(1);
  act(e, e->terrain_list, 2);
  EXPECT_EQ(game->interface_sub_value, 80) << "erasing buildings";
  // Another tab ends the painting.
  ctrl_key('M');
  EXPECT_EQ(game->interface_mode, 0);
}

TEST_F(Scenario_Editor, BrushButtonsSetTheBrushsSide) {
  scr_sed* e = open_editor();
  ASSERT_NE(e, nullptr);
  ctrl_key('T');
  EXPECT_EQ(e->brush_size, 1);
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
  EXPECT_EQ(e->brush_size, 7);
}

}  // namespace
