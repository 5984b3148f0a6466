// The front door end to end on the headless backend with the default data: the program's
// set-up to the Main Menu, a scripted walk through its pages with a new player name, the
// Yes-No popup and the exit; the Main Menu's picture at each screen size; the tables of
// the status summary and the player text colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/core/bitmap_file.h"
#include "app/core/chat_log.h"
#include "app/core/kvo_game_info.h"
#include "app/core/program_info.h"
#include "app/core/registry_key.h"
#include "app/vorsk_game.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_music_player.h"
#include "media/kvo_shape.h"
#include "media/kvo_sound_driver.h"
#include "media/kvo_stream_manager.h"
#include "media/vorsk_taunt_player.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/desktop_open.h"
#include "platform/display.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "screens/player_text_color.h"
#include "screens/small_dialogs.h"
#include "screens/text_format.h"
#include "screens/tpnl_btn.h"
#include "screens/vorsk_screen_main_menu.h"
#include "screens/vorsk_screen_status.h"
#include "screens/tests/front_door_fixture.h"
#include "testing/app_sandbox.h"
#include "testing/game_folder.h"
#include "testing/golden_picture.h"
#include "ui/message_dialog.h"
#include "ui/panel_system.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_scbr.h"
#include "ui/pnl_txt.h"
#include "ui/screen_panel.h"

namespace fs = std::filesystem;

namespace {

// ---- tables ---------------------------------------------------------------------------------

TEST(Player_Text_Color, TableAndOutOfRange) {
  struct Case {
    unsigned index;
    uint32_t rgb;
    uint8_t palette;
  } cases[] = {{0, 0xEBA66E, 21},  {1, 0x6464FF, 37},  {2, 0x00FF00, 241}, {3, 0x00FFFF, 243},
               {4, 0xFFFF00, 251}, {5, 0xE86CF1, 117}, {6, 0xDFDFDF, 133}, {7, 0x15B4FF, 85},
               {8, 0xFFFFFF, 255}, {unsigned(-1), 0xFFFFFF, 255}};
  for (const Case& c : cases) {
    uint32_t colour = 1, shadow = 1;
    player_text_color(c.index, &colour, &shadow);
    EXPECT_EQ(colour, c.rgb) << c.index;
    EXPECT_EQ(shadow, 0u);
    uint8_t index = 1, shadow_index = 1;
    player_text_color_index(c.index, &index, &shadow_index);
    EXPECT_EQ(index, c.palette) << c.index;
    EXPECT_EQ(shadow_index, 0);
  }
}

TEST(Status_Summary_Table, MapTypeTexts) {
  const std::map<int, int> cases = {{9, 10875},  {14, 10880}, {15, 10902}, {16, 10881}, {21, 10903},
                                    {23, 10887}, {24, 10904}, {27, 10905}, {30, 10892}, {31, 10894},
                                    {32, 10893}, {33, 10895}, {34, -1},    {35, 10897}, {37, 10901},
                                    {38, 13544}, {49, 13555}, {50, -1},    {2, -1}};
  for (const auto& [type, id] : cases) EXPECT_EQ(map_type_text_id(type), id) << type;
}

// Formats of the string table fill their values only when their conversions fit them.
TEST(Text_Format, ConversionsMustFitTheValues) {
  struct Case {
    const char* format;
    const char* kinds;
    bool fits;
  } cases[] = {{"Map Type: %s", "s", true},      {"%-12s|", "s", true},        {"100%% sure: %s", "s", true},
               {"%s and %d", "sd", true},         {"%i", "d", true},            {"%05d", "d", true},
               {"%.3s", "s", true},               {"no value", "", true},       {"no value", "s", false},
               {"%s%s", "s", false},              {"%d", "s", false},           {"%n", "s", false},
               {"%ls", "s", false},               {"%*d", "d", false},          {"%s", "sd", false},
               {"trailing %", "", false},         {"%x", "d", false},           {"%p", "s", false}};
  for (const Case& c : cases) EXPECT_EQ(format_fits(c.format, c.kinds), c.fits) << c.format;
  EXPECT_EQ(format_text("Map Type: %s", "Hills"), "Map Type: Hills");
  EXPECT_EQ(format_text("Map Type: %s %s", "Hills"), "Map Type: %s %s Hills");
  EXPECT_EQ(format_number("Population: %d", 75), "Population: 75");
  EXPECT_EQ(format_number("Population: %s", 75), "Population: %s 75");
  EXPECT_EQ(format_text_number("%s: %d", "Score", 300), "Score: 300");
  EXPECT_EQ(format_text_number("%d: %s", "Score", 300), "%d: %s Score 300");
  const std::string long_value(3000, 'x');
  EXPECT_EQ(format_text("<%s>", long_value.c_str()), "<" + long_value + ">");
}

class Summary_Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    box.fill(info);
    game = std::make_unique<VORSK_Game>(&info, 0);
  }
  // Every text is its id, formats show where the value goes.
  static std::string text(int id) {
    if (id == 9662) return "[9662:%s:%d]";
    if (id == 9712) return "[9712:%d]";
    if ((id >= 9654 && id <= 9800) && id != 9702 && id != 9703 && id != 9704) return "[" + std::to_string(id) + ":%s]";
    return std::to_string(id);
  }
  std::vector<std::string> lines() { return build_status_summary(*game, text).lines; }
  app_test::Sandbox box;
  program_info info;
  std::unique_ptr<VORSK_Game> game;
};

TEST_F(Summary_Fixture, SinglePlayerRandomMap) {
  game->set_multiplayer(0);
  game->settings().map_size = 2;
  game->settings().map_type = 9;
  game->settings().game_type = 0;
  game->settings().victory_kind = 7;
  game->settings().victory_amount = 300;
  game->settings().starting_tech_level = 2;
  game->settings().starting_resources = 1;
  game->settings().map_visibility = 1;
  const std::vector<std::string> expected = {"[9690:10613]", "[9654:10875]", "[9660:4332]", "[9662:4329:30]",
                                             "[9700:4201]",  "[9701:9702]",  "[9705:4003]", "[9656:4003]",
                                             "[9708:4004]",  "[9712:75]"};
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(build_status_summary(*game, text).first_line, 1);
}

TEST_F(Summary_Fixture, FormatsThatDoNotFitTheirValuesAreShownAsTheyStand) {
  game->set_multiplayer(0);
  game->settings().game_type = 0;
  game->settings().victory_kind = 8;
  game->settings().victory_amount = 300;
  const std::vector<std::string> l = build_status_summary(*game, [](int id) -> std::string {
    if (id == 9654) return "Map %s %s %n";
    if (id == 9662) return "%d %s";
    if (id == 9712) return "Cap %s";
    return std::to_string(id);
  }).lines;
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[1].rfind("Map %s %s %n ", 0), 0u) << l[1];
  EXPECT_EQ(l[3], "%d %s 4330 300");
  EXPECT_EQ(l.back(), "Cap %s 75");
}

TEST_F(Summary_Fixture, ScenarioGameStartsAtLineThree) {
  game->settings().game_type = 3;
  game->settings().starting_tech_level = 1;
  const Status_Summary s = build_status_summary(*game, text);
  EXPECT_EQ(s.first_line, 3);
  const std::vector<std::string> expected = {"[9700:4206]", "[9701:4327]", "[9705:4003]", "[9656:4004]",
                                             "[9708:4004]", "[9712:75]"};
  EXPECT_EQ(s.lines, expected);
}

TEST_F(Summary_Fixture, MultiplayerAddsCheatsSpeedAndTeams) {
  game->set_multiplayer(1);
  game->settings().game_type = 2;
  game->settings().victory_kind = 11;
  game->settings().map_type = 34;
  std::snprintf(game->settings().map_script_name.data(), game->settings().map_script_name.size(), "%s", "hills");
  game->set_mp_game_speed(2.0f);
  game->set_speed_locked(1);
  game->set_teams_locked(1);
  game->set_cheats_enabled(1);
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[1], "[9654:hills]");
  EXPECT_EQ(l[2], "[9660:4333]");
  EXPECT_EQ(l[8], "[9659:4003]");
  EXPECT_EQ(l[10], "[9795:13103]");
  EXPECT_EQ(l[11], "[9797:4003]");
}

// ---- the program with the default data -----------------------------------------------------

TEST_F(Front_Door, SetUpEndsOnTheMainMenuWithNoPage) {
  ASSERT_TRUE(start());
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  EXPECT_EQ(menu()->get_current_page(), 255);
  EXPECT_EQ(game->game_mode, 2);
  ASSERT_NE(menu()->background, nullptr);   // group 1 at 800 wide
  EXPECT_EQ(menu()->get_popup_info_id(), 50010);
}

TEST_F(Front_Door, ScriptedWalkThroughThePagesWithANewPlayer) {
  ASSERT_TRUE(start());
  const int W = game->main_render_area()->width, H = game->main_render_area()->height;
  const int dx = W / 2 - 367 / 2, dy = H / 2 - 164 / 2;   // the PlayerName Dialog, centred
  platform::script_target(game->main_window);
  click_main(7);   // settings: no player yet, so the name is asked first
  // A question over the menu, answered No, closes again.
  int answered = 0;
  bool named = false;
  std::vector<int> pages;
  int pumps = 0;
  const int hook = platform::add_pump_hook([&] {
    // A walk that goes wrong ends instead of waiting for ever.
    if (++pumps == 2000000) game->close_window();
    if (!menu()) return;
    auto* name_dialog = dynamic_cast<PlayerNameDialog*>(the_panel_system.find_panel("PlayerName Dialog"));
    if (name_dialog && !named) {
      named = true;
      // Typed as keys into the focused edit box, with a stray blank that the dialog trims.
      platform::script_type(" Tester");
      platform::script_click(1, dx + 35 + 72, dy + 120 + 15);   // OK
      click_main(1);
      click_main(2);
      click_main(8);
      click_main(7);
    }
    if (pages.empty() || pages.back() != menu()->get_current_page()) pages.push_back(menu()->get_current_page());
    const bool lobby_seen = std::find(pages.begin(), pages.end(), 8) != pages.end();
    if (!answered && lobby_seen && menu()->get_current_page() == 7) {
      answered = 1;
      menu()->popup_yes_no_dialog("Leave?", nullptr, 400, 200);
      auto* box = static_cast<MessageDialog*>(the_panel_system.find_panel("YesNoDialog"));
      panel* no = box->buttons[1];
      platform::script_click(1, no->get_x() + 10, no->get_y() + 10);
      click_main(6);   // exit
    }
  });
  EXPECT_EQ(game->run(), 0);
  platform::remove_pump_hook(hook);
  EXPECT_LT(pumps, 2000000);
  EXPECT_EQ(the_panel_system.find_panel("YesNoDialog"), nullptr);
  const std::vector<int> expected = {255, 7, 1, 2, 8, 7, 6};
  EXPECT_EQ(pages, expected);
  ASSERT_NE(game->game_info, nullptr);
  int current = -1;
  EXPECT_EQ(game->game_info->get_profile_names(&current), std::vector<std::string>{"Tester"});
  game.reset();
  // The profile file written at the exit holds the new player.
  ASSERT_TRUE(fs::exists(folder / "player.nfx"));
  KVO_Game_Info saved("player.nfx");
  EXPECT_EQ(saved.get_profile_names(&current), std::vector<std::string>{"Tester"});
}

// Without a profile, the pages that need one ask for a name first and open once it is given;
// the others open at once.
TEST_F(Front_Door, PagesThatNeedAProfileAskForANameFirst) {
  const struct {
    int button;
    bool asks;
    int page;
  } cases[] = {{1, true, 1}, {2, true, 2}, {5, true, -1}, {7, true, 7}, {8, false, 8}, {3, false, 3}, {4, false, 255}};
  for (const auto& c : cases) {
    fs::remove(folder / "player.nfx");
    ASSERT_TRUE(start());
    ASSERT_EQ(game->game_info->get_profile_count(), 0);
    {
      ui::Dispatch_Guard guard;
      menu()->select_page(c.button);
      auto* d = dynamic_cast<PlayerNameDialog*>(the_panel_system.find_panel("PlayerName Dialog"));
      EXPECT_EQ(d != nullptr, c.asks) << c.button;
      if (d) {
        EXPECT_EQ(menu()->get_current_page(), 255) << c.button;
        EXPECT_EQ(d->mode, PlayerNameDialog::CREATE);
        EXPECT_EQ(d->follow_up, c.button);
        d->edit->set_text("Tester");
        d->action(d->ok_button, 1, 0, 0);
        EXPECT_EQ(game->game_info->get_profile_count(), 1);
      }
      if (c.page < 0) {
        // The tutorial has started its scenario game in the menu's place.
        EXPECT_EQ(menu(), nullptr) << c.button;
        EXPECT_TRUE(game->is_scenario_game()) << c.button;
        EXPECT_STREQ(game->get_scenario_name(), "First Steps") << c.button;
      } else {
        EXPECT_EQ(menu()->get_current_page(), c.page) << c.button;
        // The page already shown, chosen again, stays as it is.
        menu()->select_page(c.page);
        EXPECT_EQ(menu()->get_current_page(), c.page) << c.button;
      }
    }
    game.reset();
  }
}

TEST_F(Front_Door, CancelledNameLeavesNoPage) {
  ASSERT_TRUE(start());
  menu()->select_page(1);
  auto* d = dynamic_cast<PlayerNameDialog*>(the_panel_system.find_panel("PlayerName Dialog"));
  ASSERT_NE(d, nullptr);
  {
    ui::Dispatch_Guard guard;
    d->action(d->cancel_button, 1, 0, 0);
  }
  EXPECT_EQ(the_panel_system.find_panel("PlayerName Dialog"), nullptr);
  EXPECT_EQ(menu()->get_current_page(), 255);
}

TEST_F(Front_Door, BlankNameKeepsTheDialogOpen) {
  ASSERT_TRUE(start());
  menu()->select_page(7);
  auto* d = dynamic_cast<PlayerNameDialog*>(the_panel_system.find_panel("PlayerName Dialog"));
  ASSERT_NE(d, nullptr);
  d->edit->set_text("   ");
  {
    ui::Dispatch_Guard guard;
    d->action(d->ok_button, 1, 0, 0);
  }
  EXPECT_NE(the_panel_system.find_panel("PlayerName Dialog"), nullptr);
}

TEST_F(Front_Door, AboutDialogShowsBothLogosAndClosesBackToTheMenu) {
  ASSERT_TRUE(start());
  menu()->select_page(0);
  auto* about = dynamic_cast<AboutDialog*>(the_panel_system.find_panel("About Dialog"));
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(menu()->get_current_page(), 255);
  for (KVO_Shape* logo : about->logo_shapes) {
    ASSERT_NE(logo, nullptr);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(logo->get_frame_size(0, w, h));
    EXPECT_EQ(w, 127);
    EXPECT_EQ(h, 92);
  }
  // The game's own forms of the logos are in the archives too.
  for (int id : {53201, 53203}) {
    KVO_Shape in_game("", id);
    EXPECT_TRUE(in_game.is_loaded()) << id;
  }
  {
    ui::Dispatch_Guard guard;
    about->action(about->ok_button, 1, 0, 0);
  }
  EXPECT_EQ(the_panel_system.find_panel("About Dialog"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
}

// The single-player page offers user-made campaigns only when "campaign\\" holds one that
// is not built in, and saved games only when the saved-game folder holds one.
TEST_F(Front_Door, SinglePlayerPageGreysWhatIsNotThere) {
  struct Case {
    std::vector<std::string> campaigns, saves;
    bool user_campaigns, saved_games;
  } cases[] = {
      {{}, {}, false, false},
      {{"cam1.cpn", "CAM2.CPN", "xcam1.cpx", "notes.txt"}, {"game.sav", "old.txt"}, false, false},
      {{"cam10.cpn"}, {"a.gam"}, true, true},
      {{"mine.cpx"}, {"b.GAX"}, true, true},
      {{"xcam12.cpx"}, {"c.mgx"}, true, true},
  };
  for (const Case& c : cases) {
    for (const char* sub : {"campaign", "savegame"}) {
      fs::remove_all(folder / sub);
      fs::create_directories(folder / sub);
    }
    for (const std::string& n : c.campaigns) std::ofstream(folder / "campaign" / n) << "x";
    for (const std::string& n : c.saves) std::ofstream(folder / "savegame" / n) << "x";
    ASSERT_TRUE(start());
    ASSERT_TRUE(game->game_info->add_profile("Tester"));
    menu()->select_page(1);
    ASSERT_EQ(menu()->get_current_page(), 1);
    const std::string where = c.campaigns.empty() ? "none" : c.campaigns[0];
    EXPECT_EQ(menu()->sub_buttons[2]->get_disabled() == 0, c.user_campaigns) << where;
    EXPECT_EQ(menu()->sub_buttons[3]->get_disabled() == 0, c.saved_games) << where;
    EXPECT_EQ(menu()->sub_buttons[0]->get_disabled(), 0);
    EXPECT_EQ(menu()->sub_buttons[1]->get_disabled(), 0);
    game.reset();
  }
}

// Each player profile keeps its own volumes and taunt choice: the settings page stores them,
// choosing the profile again brings them back.
TEST_F(Front_Door, ProfilesKeepTheirOwnVolumesAndTaunts) {
  ASSERT_TRUE(start());
  ASSERT_NE(game->sound_driver, nullptr);
  auto* taunts = dynamic_cast<VORSK_Taunt_Player*>(the_chat_log ? the_chat_log->get_taunt_player() : nullptr);
  ASSERT_NE(taunts, nullptr);
  KVO_Game_Info* info = game->game_info;
  ASSERT_TRUE(info->add_profile("Anna"));
  game->apply_profile_settings();
  menu()->select_page(7);
  ASSERT_EQ(menu()->get_current_page(), 7);
  ui::Dispatch_Guard guard;
  menu()->bars[1]->set_position(30);
  menu()->action(menu()->bars[1], 5, 0, 0);
  menu()->checks[0]->set_state(0);
  menu()->action(menu()->checks[0], 1, 0, 0);
  EXPECT_EQ(game->sound_driver->get_volume(), -3000);
  EXPECT_EQ(taunts->is_muted(), 1);
  ASSERT_NE(info->get_profile(), nullptr);
  EXPECT_EQ(info->get_profile()->personal.sound_volume, -3000);
  EXPECT_EQ(info->get_profile()->personal.taunts_on, 0);
  // A new profile starts with the defaults: full sound, taunts on.
  ASSERT_TRUE(info->add_profile("Bert"));
  game->apply_profile_settings();
  EXPECT_EQ(game->sound_driver->get_volume(), 0);
  EXPECT_EQ(taunts->is_muted(), 0);
  // Anna's own come back when she is chosen in the list.
  menu()->fill_profile_list();
  menu()->profile_list->set_selection(1, menu()->profile_list->find_line_by_id(0), 1);
  menu()->action(menu()->profile_list, 2, 0, 0);
  EXPECT_EQ(info->get_current_profile_index(), 0);
  EXPECT_EQ(game->sound_driver->get_volume(), -3000);
  EXPECT_EQ(taunts->is_muted(), 1);
  EXPECT_EQ(menu()->bars[1]->get_position(), 30);
}

// A Main Menu built again (after a game, say) opens the page that was shown last; the
// About button and pages that need nothing to be remembered leave it as it was.
TEST_F(Front_Door, ANewMainMenuOpensThePageShownLast) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(game->game_info->add_profile("Tester"));
  const struct {
    int page, reopened;
  } cases[] = {{7, 7}, {1, 1}, {8, 8}, {2, 2}, {0, 255}};
  for (const auto& c : cases) {
    {
      ui::Dispatch_Guard guard;
      menu()->select_page(c.page);
      ui::destroy_panel("About Dialog");
    }
    ASSERT_EQ(game->go_to_menu(1), 1);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->get_current_page(), c.reopened) << c.page;
    EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  }
}

// The settings page's Rename and Delete go through the PlayerName Dialog: renaming starts
// from the current name, deleting removes the chosen profile, cancelling changes nothing.
TEST_F(Front_Door, RenameAndDeleteThroughThePlayerNameDialog) {
  ASSERT_TRUE(start());
  KVO_Game_Info* info = game->game_info;
  ASSERT_TRUE(info->add_profile("Anna"));
  ASSERT_TRUE(info->add_profile("Bert"));
  ui::Dispatch_Guard guard;
  menu()->select_page(7);
  ASSERT_EQ(menu()->get_current_page(), 7);
  auto dialog = [] { return dynamic_cast<PlayerNameDialog*>(the_panel_system.find_panel("PlayerName Dialog")); };

  menu()->action(menu()->rename_button, 1, 0, 0);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->mode, PlayerNameDialog::RENAME);
  EXPECT_STREQ(dialog()->edit->get_text(), "Bert");
  dialog()->edit->set_text("  Berta ");
  dialog()->action(dialog()->ok_button, 1, 0, 0);
  EXPECT_EQ(dialog(), nullptr);
  int current = -1;
  EXPECT_EQ(info->get_profile_names(&current), (std::vector<std::string>{"Anna", "Berta"}));
  EXPECT_EQ(current, 1);
  EXPECT_STREQ(menu()->profile_label->get_line_text(0), "Berta");

  // Delete, cancelled: nothing goes.
  menu()->action(menu()->delete_button, 1, 0, 0);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->mode, PlayerNameDialog::REMOVE);
  EXPECT_EQ(dialog()->edit, nullptr);
  dialog()->action(dialog()->cancel_button, 1, 0, 0);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(info->get_profile_count(), 2);

  // Delete, confirmed: the selected profile goes and the list shows what is left.
  menu()->action(menu()->delete_button, 1, 0, 0);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->profile_index, 1);
  dialog()->action(dialog()->ok_button, 1, 0, 0);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(info->get_profile_names(&current), std::vector<std::string>{"Anna"});
  EXPECT_EQ(menu()->profile_list->get_line_count(), 1);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());

  // The last one deleted: Rename and Delete are no longer offered.
  menu()->action(menu()->delete_button, 1, 0, 0);
  ASSERT_NE(dialog(), nullptr);
  dialog()->action(dialog()->ok_button, 1, 0, 0);
  EXPECT_EQ(info->get_profile_count(), 0);
  EXPECT_NE(menu()->rename_button->get_disabled(), 0);
  EXPECT_NE(menu()->delete_button->get_disabled(), 0);
}

// One Status Screen at a time: a new text reuses it, and the summary labels are made once
// and only shown or hidden afterwards.
TEST_F(Front_Door, StatusScreenKeepsItsSummaryLabels) {
  ASSERT_TRUE(start());
  ASSERT_EQ(game->show_status_text("Starting", 0, 0, 0, 1), 1);
  auto* status = dynamic_cast<VORSK_Screen_Status*>(the_panel_system.find_panel("Status Screen"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), status);
  EXPECT_EQ(status->summary_lines[0], nullptr);
  EXPECT_EQ(status->message->get_width(), 560 * status->get_width() / 640);
  status->set_text("Hosting", 1);
  const auto labels = status->summary_lines;
  for (pnl_txt* t : labels) ASSERT_NE(t, nullptr);
  EXPECT_EQ(status->message->get_width(), 460 * status->get_width() / 640);
  EXPECT_NE(labels[1]->get_active(), 0);
  status->set_text("Waiting", 0);
  for (pnl_txt* t : status->summary_lines) EXPECT_EQ(t->get_active(), 0);
  ASSERT_EQ(game->show_status_text("Joining", 0, 0, 1, 0), 1);
  EXPECT_EQ(the_panel_system.find_panel("Status Screen"), status);
  EXPECT_EQ(status->summary_lines, labels);
  EXPECT_STREQ(status->message->get_line_text(0), "Joining");
  ui::destroy_panel("Status Screen");
}

// A launch that cannot go on ends on the Main Error Screen; its OK (or its quit box) ends
// the program cleanly.
TEST_F(Front_Door, FailedLaunchesEndOnTheMainErrorScreen) {
  const struct {
    const char* command_line;
    int text;
    bool quit_box;
  } cases[] = {{"LOBBY", 2410, false}, {"CLIENT_IP_LAUNCH", 2410, true}, {"HOST_IP_LAUNCH", 2410, false}};
  for (const auto& c : cases) {
    box.fill(info, c.command_line);
    info.full_screen = 0;
    game = std::make_unique<VORSK_Game>(&info, 1);
    ASSERT_EQ(game->get_error_code(), 0) << c.command_line;
    auto* error_screen = dynamic_cast<VORSK_Screen_Main_Error*>(the_panel_system.find_panel("Main Error Screen"));
    ASSERT_NE(error_screen, nullptr) << c.command_line;
    EXPECT_EQ(the_panel_system.get_current_panel(), error_screen);
    EXPECT_EQ(menu(), nullptr);
    char expected[512] = {};
    game->copy_string(c.text, expected, sizeof expected);
    EXPECT_STREQ(error_screen->message->get_line_text(0), expected) << c.command_line;
    EXPECT_EQ(error_screen->get_focused_child(), error_screen->ok_button);
    {
      ui::Dispatch_Guard guard;
      error_screen->action(c.quit_box ? error_screen->quit_box : error_screen->ok_button, 1, 0, 0);
    }
    EXPECT_EQ(game->run(), 0) << c.command_line;
    game.reset();
  }
}

// The music bar's last position switches the music off; any other switches it on again
// and keeps the volume for the next start.
TEST_F(Front_Door, MusicBarSwitchesMusicOffAtItsEnd) {
  ASSERT_TRUE(start());
  if (!game->music_player) GTEST_SKIP() << "no music player on this machine";
  ASSERT_TRUE(game->game_info->add_profile("Tester"));
  ui::Dispatch_Guard guard;
  menu()->select_page(7);
  pnl_scbr_vertical* music = menu()->bars[0];
  music->set_position(99);
  menu()->action(music, 4, 0, 0);
  EXPECT_EQ(game->prog_info->music, 0);
  EXPECT_EQ(game->music_player, nullptr);
  EXPECT_EQ(game->registry->read_int(1, "Music Volume"), 9900);
  // Without a music player the bar stands at its end.
  menu()->select_page(1);
  menu()->select_page(7);
  EXPECT_EQ(music->get_position(), 99);
  music->set_position(40);
  menu()->action(music, 4, 0, 0);
  EXPECT_EQ(game->prog_info->music, 1);
  ASSERT_NE(game->music_player, nullptr);
  EXPECT_EQ(game->music_player->volume, -4000);
  EXPECT_EQ(game->registry->read_int(1, "Music Volume"), 4000);
  menu()->select_page(1);
  menu()->select_page(7);
  EXPECT_EQ(music->get_position(), 40);
}

// Ctrl+C, Ctrl+S and Ctrl+L are the menu's own keys; without Ctrl no key is its own.
TEST_F(Front_Door, ControlKeysOfTheMainMenu) {
  ASSERT_TRUE(start());
  const struct {
    int key, control, handled;
    bool ok_box;
    bool credits;
  } cases[] = {{'C', 1, 1, false, true}, {'S', 1, 1, true, false}, {'L', 1, 1, false, false},
               {'X', 1, 0, false, false}, {'S', 0, 0, false, false}, {'C', 0, 0, false, false}};
  for (const auto& c : cases) {
    {
      ui::Dispatch_Guard guard;
      EXPECT_EQ(menu()->key_down_action(c.key, 0, 0, c.control, 0), c.handled) << char(c.key) << c.control;
    }
    ui::flush_deferred_destroys();
    // Ctrl+C leaves for the credits, whose Escape makes a new Main Menu; Ctrl+S tells the
    // speed in a box; Ctrl+L without the cheat byte does nothing.
    panel* credits = the_panel_system.find_panel("Credits Screen");
    EXPECT_EQ(credits != nullptr, c.credits) << char(c.key) << c.control;
    if (credits) {
      {
        ui::Dispatch_Guard guard;
        credits->key_down_action(ui::VK_ESCAPE, 0, 0, 0, 0);
      }
      ui::flush_deferred_destroys();
    }
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(the_panel_system.find_panel("OKDialog") != nullptr, c.ok_box) << char(c.key) << c.control;
    ui::destroy_panel("OKDialog");
  }
}

TEST_F(Front_Door, LobbySiteOpensOnlyWebAddresses) {
  ASSERT_TRUE(start());
  std::vector<std::string> opened;
  platform::set_web_opener_for_tests([&](const std::string& a) {
    opened.push_back(a);
    return true;
  });
  struct Case {
    const char* site;
    bool opens;
  } cases[] = {{"https://lobby.example/join", true}, {"HTTP://lobby.example", true},
               {"file:///etc/passwd", false},        {"/usr/bin/xterm", false},
               {"https://x y", false},               {"javascript:alert(1)", false},
               {"https://", false},                  {"http://a;rm -rf ~", false}};
  for (const Case& c : cases) {
    opened.clear();
    std::snprintf(game->lobby_site_name, sizeof game->lobby_site_name, "%s", c.site);
    {
      ui::Dispatch_Guard guard;
      menu()->do_menu_action(16);
    }
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.site;
    EXPECT_EQ(the_panel_system.find_panel("OKDialog") != nullptr, !c.opens) << c.site;
    ui::destroy_panel("OKDialog");
  }
}

TEST_F(Front_Door, EditAScenarioOpensTheOpenScreenAndTheCampaignMenusAtStepOne) {
  ASSERT_TRUE(start());
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(12);
  }
  panel* open = the_panel_system.find_panel("Scenario Editor Open");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), open);
  // The campaign menus at step 1 are the campaign map.
  game->set_campaign_step(1);
  EXPECT_EQ(game->go_to_menu(2), 1);
  EXPECT_EQ(the_panel_system.get_current_panel(), the_panel_system.find_panel("Campaign Game Screen"));
}

// The Main Menu as drawn at each screen size, kept as checksums of its palette indices.
TEST_F(Front_Door, MainMenuPictureAtEachScreenSize) {
  const fs::path golden = fs::path(SKARN_SOURCE_DIR) / "screens/tests/golden/main_menu.txt";
  std::map<std::string, std::string> expected;
  {
    std::ifstream in(golden);
    std::string size, hash;
    while (in >> size >> hash) expected[size] = hash;
  }
  std::ostringstream now;
  // A desktop large enough for every size the menu offers (the headless one is 1024 wide).
  platform::display_simulation::set_desktop_mode({1280, 1024, 8});
  const int sizes[3][2] = {{800, 600}, {1024, 768}, {1280, 1024}};
  for (const auto& s : sizes) {
    // Each start with fresh settings: the last run's screen size is not carried over.
    fs::remove_all(box.config);
    fs::create_directories(box.config);
    // Every size is offered on this desktop: each must start and be compared.
    ASSERT_TRUE(start(s[0], s[1])) << s[0] << ": error " << game->get_error_code();
    int w = 0, h = 0;
    const uint64_t hash = screen_hash(&w, &h);
    EXPECT_EQ(w, s[0]);
    EXPECT_EQ(h, s[1]);
    const std::string key = std::to_string(w) + "x" + std::to_string(h);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    now << key << " " << hex << "\n";
    if (!testing_support::updating_goldens() && expected[key] != hex) {
      // Only checksums are kept: the new picture is left for a person to look at.
      const std::string shot = testing_support::test_output_folder() + "/main_menu_" + key + ".bmp";
      KVO_Draw_Area* area = game->main_render_area();
      if (area->lock("test")) {
        write_bmp8(shot, area->width, area->height, area->rows[0], area->pitch, game->draw_system->palette);
        area->unlock("test");
      }
      ADD_FAILURE() << key << ": checksum " << hex << ", golden " << expected[key] << "; the picture is " << shot;
    }
    game.reset();
  }
  platform::display_simulation::set_desktop_mode({1024, 768, 8});
  if (testing_support::updating_goldens()) {
    std::ofstream(golden) << now.str();
    GTEST_SKIP() << "golden checksums written, nothing compared";
  }
  EXPECT_EQ(expected.size(), 3u) << "a golden checksum for each of the three sizes";
}

// A size chosen on the settings page: the window takes it at once, a Main Menu laid out for
// it replaces the old one on the same page with the settings shown as they are, and the
// next start comes up at that size.
TEST_F(Front_Door, ChosenScreenSizeRedrawsTheMenuAndSurvivesARestart) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(game->game_info->add_profile("Tester"));
  {
    ui::Dispatch_Guard guard;
    menu()->select_page(7);
    menu()->bars[2]->set_position(33);
    menu()->action(menu()->bars[2], 4, 0, 0);
  }
  ASSERT_EQ(menu()->get_current_page(), 7);
  int before[3];
  for (int i = 0; i < 3; ++i) before[i] = menu()->bars[size_t(i)]->get_position();
  {
    ui::Dispatch_Guard guard;
    menu()->size_radios[1]->select_in_group();
    menu()->action(menu()->size_radios[1], 1, 0, 0);
  }
  KVO_Draw_Area* area = game->main_render_area();
  EXPECT_EQ(area->width, 1024);
  EXPECT_EQ(area->height, 768);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  EXPECT_EQ(menu()->built_width, 1024);
  EXPECT_EQ(menu()->get_current_page(), 7);
  EXPECT_EQ(menu()->size_radios[1]->get_state(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(menu()->bars[size_t(i)]->get_position(), before[i]) << i;
  // The settings page of the new menu is the one a menu built at 1024 x 768 shows.
  int w = 0, h = 0;
  const uint64_t chosen = screen_hash(&w, &h);
  // Every control shown starts inside the window and ends above its bottom (some labels'
  // boxes reach past the right edge, their texts do not).
  for (panel_node* n = menu()->first_child_node; n; n = n->next) {
    panel* c = n->item;
    if (!c->get_active()) continue;
    EXPECT_LT(c->get_x(), 1024);
    EXPECT_LE(c->get_y() + c->get_height(), 768);
  }
  game.reset();

  // The next start: the record says 800 x 600, the player's profile 1024 x 768.
  ASSERT_TRUE(start());
  EXPECT_EQ(info.screen_width, 1024);
  EXPECT_EQ(info.screen_height, 768);
  EXPECT_EQ(game->main_render_area()->width, 1024);
  {
    ui::Dispatch_Guard guard;
    menu()->select_page(7);
  }
  EXPECT_EQ(menu()->size_radios[1]->get_state(), 1);
  EXPECT_EQ(menu()->bars[2]->get_position(), 33);
  EXPECT_EQ(screen_hash(&w, &h), chosen);
}

}  // namespace

namespace {

std::string label_text(const pnl_txt* t) {
  std::string all;
  for (const auto& l : t->lines) all += l->text;
  return all;
}

// The Delete question names the player it would remove; OK with an empty name leaves the
// dialog open, its prompt saying what a name needs.
TEST_F(Front_Door, PlayerNameDialogNamesThePlayerAndTheRule) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(game->game_info->add_profile("Ana"));
  ASSERT_TRUE(game->game_info->add_profile("Bob"));
  {
    ui::Dispatch_Guard guard;
    menu()->select_page(7);
    menu()->action(menu()->delete_button, 1, 0, 0);
  }
  auto* d = dynamic_cast<PlayerNameDialog*>(the_panel_system.find_panel("PlayerName Dialog"));
  ASSERT_NE(d, nullptr);
  const KVO_Player_Profile* current = game->game_info->get_profile();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(label_text(d->title), "Remove the player " + current->name + "?");
  {
    ui::Dispatch_Guard guard;
    d->action(d->cancel_button, 1, 0, 0);
    menu()->action(menu()->new_button, 1, 0, 0);
  }
  d = dynamic_cast<PlayerNameDialog*>(the_panel_system.find_panel("PlayerName Dialog"));
  ASSERT_NE(d, nullptr);
  EXPECT_NE(label_text(d->title).find("one letter at least"), std::string::npos) << label_text(d->title);
  d->edit->set_text("   ");
  {
    ui::Dispatch_Guard guard;
    d->action(d->ok_button, 1, 0, 0);
  }
  EXPECT_EQ(the_panel_system.find_panel("PlayerName Dialog"), d);
  EXPECT_EQ(game->game_info->get_profile_count(), 2);
}

}  // namespace

namespace {

// The menu's streamed pieces follow the Music slider: the town piece that the idle starts
// takes the music level, the slider moves it, and at its last position the mixer's output
// is silent.
TEST_F(Front_Door, MenuMusicFollowsTheMusicSlider) {
  ASSERT_TRUE(start());
  if (!game->stream_manager || !game->music_player) GTEST_SKIP() << "no sound on this machine";
  ASSERT_TRUE(game->game_info->add_profile("Tester"));
  {
    ui::Dispatch_Guard guard;
    menu()->select_page(7);
  }
  KVO_Stream_Manager* streams = game->stream_manager;
  const int open = game->menu_music_streams[0], town = game->menu_music_streams[1];
  ASSERT_GE(town, 0);
  if (open >= 0) streams->stop(open);
  menu()->handle_idle();
  ASSERT_TRUE(streams->is_playing(town));
  auto buffer_volume = [&] {
    KVO_Stream* s = streams->find(town);
    int v = 1;
    if (s && s->buffer) s->buffer->get_volume(&v);
    return v;
  };
  auto loudest = [] {
    int peak = 0;
    for (std::int16_t v : platform::null_audio_render(4096)) peak = std::max(peak, std::abs(int(v)));
    return peak;
  };
  EXPECT_EQ(buffer_volume(), game->music_player->volume / 10);
  EXPECT_GT(loudest(), 0) << "the town piece is heard";
  const struct {
    int position, stream_volume;
  } cases[] = {{30, -300}, {70, -700}, {0, 0}, {99, -10000}};
  for (const auto& c : cases) {
    {
      ui::Dispatch_Guard guard;
      menu()->bars[0]->set_position(c.position);
      menu()->action(menu()->bars[0], 4, 0, 0);
    }
    if (!streams->is_playing(town)) menu()->handle_idle();
    EXPECT_EQ(buffer_volume(), c.stream_volume) << c.position;
  }
  EXPECT_EQ(loudest(), 0) << "the slider at its end silences the menu music";
}

}  // namespace

namespace {

// Over the default data at 800 x 600: each caption lies wholly on its own button's plate,
// overlaps no other control, and the picture behind it is one plain colour (only the
// caption's own text and shadow show there).
TEST_F(Front_Door, CaptionsSitOnTheirButtonsClearOfThePictures) {
  ASSERT_TRUE(start());
  int w = 0, h = 0;
  screen_hash(&w, &h);
  ASSERT_EQ(w, 800);
  KVO_Draw_Area* area = game->main_render_area();
  struct Rect {
    int x0, y0, x1, y1;  // exclusive right and bottom
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  };
  auto rect_of = [](const panel* p) { return Rect{p->get_x(), p->get_y(), p->get_x() + p->get_width(), p->get_y() + p->get_height()}; };
  const VORSK_Screen_Main_Menu* m = menu();
  for (int i = 0; i < VORSK_Screen_Main_Menu::MAIN_BUTTONS; ++i) {
    const auto& row = VORSK_Screen_Main_Menu::MAIN_TABLE[i];
    if (row.caption < 0) continue;
    const panel* caption = m->captions[size_t(i)];
    const panel* button = m->main_buttons[size_t(i)];
    const Rect box = rect_of(caption);
    const Rect plate = rect_of(button);
    EXPECT_TRUE(box.x0 >= plate.x0 + 3 && box.y0 >= plate.y0 + 3 && box.x1 <= plate.x1 - 3 && box.y1 <= plate.y1 - 3)
        << "caption " << row.value << " off its plate";
    EXPECT_GE(box.x1 - box.x0, 32) << "caption " << row.value << " has no room for a word";
    for (int j = 0; j < VORSK_Screen_Main_Menu::MAIN_BUTTONS; ++j) {
      if (j == i) continue;
      EXPECT_FALSE(box.overlaps(rect_of(m->main_buttons[size_t(j)]))) << row.value << " over button " << j;
      if (m->captions[size_t(j)]->get_active()) {
        EXPECT_FALSE(box.overlaps(rect_of(m->captions[size_t(j)]))) << row.value << " over caption " << j;
      }
    }
    EXPECT_FALSE(box.overlaps(rect_of(m->quit_box))) << row.value;
    // Inside the button's bevel, under the caption: the band and the text's two colours.
    const Rect b = rect_of(button);
    const Rect under{std::max(box.x0, b.x0 + 3), std::max(box.y0, b.y0 + 3), std::min(box.x1, b.x1 - 3), std::min(box.y1, b.y1 - 3)};
    if (under.x0 >= under.x1 || under.y0 >= under.y1) continue;
    std::set<int> colours;
    ASSERT_TRUE(area->lock("test"));
    for (int y = under.y0; y < under.y1; ++y)
      for (int x = under.x0; x < under.x1; ++x) colours.insert(area->rows[y][x]);
    area->unlock("test");
    EXPECT_LE(colours.size(), 3u) << "caption " << row.value << " over a picture of " << colours.size() << " colours";
  }
}

}  // namespace
