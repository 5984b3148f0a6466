// Every screen and dialog the game opens, each built by the screen or the application step
// that opens it in the game, on the headless backend with the build's default data: it is
// registered under its name and set up without its error flag.
#include <functional>
#include <string>

#include "app/core/kvo_game_info.h"
#include "app/vorsk_game.h"
#include "screens/address_list_dialog.h"
#include "screens/chat_dialogs.h"
#include "screens/config_dialog.h"
#include "screens/diplomacy_dialog.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/help_dialog.h"
#include "screens/menu_dialog.h"
#include "screens/objective_dialog.h"
#include "screens/scenario_menu_dialog.h"
#include "screens/scr_sed.h"
#include "screens/send_message_dialog.h"
#include "screens/small_dialogs.h"
#include "screens/vorsk_screen_achievements.h"
#include "screens/vorsk_screen_campaign_map.h"
#include "screens/vorsk_screen_multimedia.h"
#include "screens/vorsk_screen_options.h"
#include "screens/vorsk_tech_help_screen.h"
#include "screens/vote_dialog.h"
#include "ui/panel_ez.h"
#include "world/kvo_game_world.h"

namespace {

// One row of the tables below: the name a panel must be registered under, and the step that opens
// it. A test runs the step and then looks the name up, so a step returns nothing and a row needs
// both parts to agree.
struct Panel_Case {
  const char* name;
  // The second argument is the panel the step starts from: the Main Menu in the first test, the
  // Game Screen in the second. The static_casts to Menu rely on that.
  std::function<void(VORSK_Game& game, panel_ez& over)> build;
};

// Whether the panel of that name exists, whole.
::testing::AssertionResult built(const char* name) {
  // Finds the panel by name alone, so it does not matter which step made it. A missing panel and a
  // set error flag give different messages, the latter with the flag's value.
  panel* p = the_panel_system.find_panel(name);
  if (!p) return ::testing::AssertionFailure() << "no panel \"" << name << "\"";
  if (p->error) return ::testing::AssertionFailure() << "\"" << name << "\" has its error flag " << p->error;
  return ::testing::AssertionSuccess();
}

// Null both when no panel has the name and when the one found is not a panel_ez, so callers check
// the result before using it.
panel_ez* named(const char* name) { return dynamic_cast<panel_ez*>(the_panel_system.find_panel(name)); }

}  // namespace

// The front end's screens and dialogs, each from a new start at the Main Menu with a profile.
TEST_F(Front_Door, EveryFrontEndPanelIsBuiltByItsOpener) {
  using Menu = VORSK_Screen_Main_Menu;
  // Makes a build step for one menu value, captured by copy because the step runs later, in the
  // loop. For example, menu_action(5) calls do_menu_action(5), after which "Campaign Selection
  // Screen" must exist.
  auto menu_action = [](int value) { return [value](VORSK_Game&, panel_ez& m) { static_cast<Menu&>(m).do_menu_action(value); }; };
  const Panel_Case cases[] = {
      {"Blank Screen", [](VORSK_Game&, panel_ez&) {}},
      {"Main Menu", [](VORSK_Game& g, panel_ez&) { g.go_to_menu(1); }},
      {"Main Error Screen", [](VORSK_Game& g, panel_ez&) { g.show_main_error(2001); }},
      {"Status Screen", [](VORSK_Game& g, panel_ez&) { g.show_status_screen(1101, 0, 0, 0, 0); }},
      {"MP Setup Screen", menu_action(0)},
      {"Select Scenario Screen", menu_action(3)},
      {"Campaign Selection Screen", menu_action(5)},
      {"Load Saved Game Screen", menu_action(6)},
      {"Load Multiplayer Saved Game Screen", menu_action(10)},
      {"Scenario Editor Screen", menu_action(11)},
      {"Scenario Editor Open", menu_action(12)},
      {"Campaign Editor Screen", menu_action(13)},
      {"Campaign Game Screen", menu_action(19)},
      {"Game Mission Dialog", [](VORSK_Game& g, panel_ez&) { g.go_to_menu(4); }},
      {"Scenario Difficulty Dialog",
       [](VORSK_Game& g, panel_ez&) {
         // The mission dialog has to be up first: it is looked up by name and handed to the
         // difficulty dialog.
         g.go_to_menu(4);
         new VORSK_Scenario_Difficulty_Dialog(the_panel_system.find_panel("Game Mission Dialog"), 3);
       }},
      {"Options",
       [](VORSK_Game&, panel_ez& m) {
         // The settings page is selected first, then the menu gets the action with its own options
         // button as the sender.
         static_cast<Menu&>(m).select_page(7);
         m.action(static_cast<Menu&>(m).options_button, 1, 0, 0);
       }},
      {"Credits Screen", [](VORSK_Game&, panel_ez& m) { m.key_down_action('C', 0, 0, 1, 0); }},
      {"Multimedia Screen", [](VORSK_Game&, panel_ez&) { new scr_multim(1, 1, 1); }},
      {"About Dialog", [](VORSK_Game&, panel_ez& m) { static_cast<Menu&>(m).select_page(0); }},
      {"PlayerName Dialog", [](VORSK_Game&, panel_ez& m) { open_player_name_dialog(&m, 9231, 1, -1, -1); }},
      {"Address List Dialog", [](VORSK_Game&, panel_ez& m) { new AddressListDialog(&m); }},
      {"Help Dialog", [](VORSK_Game&, panel_ez& m) { open_help_dialog(&m, "Help", 0, 100, 100); }},
      {"Multiplayer Wait Screen", [](VORSK_Game& g, panel_ez&) { g.open_wait_screen(); }},
      {"OKDialog", [](VORSK_Game&, panel_ez& m) { m.popup_ok_dialog_by_id(2405, nullptr, 450, 100, 1); }},
      {"YesNoDialog", [](VORSK_Game&, panel_ez& m) { m.popup_yes_no_dialog_by_id(3101, nullptr, 450, 100); }},
      {"Scenario Menu Dialog",
       [](VORSK_Game& g, panel_ez&) {
         // The editor comes first, since the dialog is given the scr_sed found under its name.
         g.start_scenario_editor(nullptr, 0, 0);
         new ScenarioMenuDialog(dynamic_cast<scr_sed*>(the_panel_system.find_panel(scr_sed::NAME)));
       }},
  };
  for (const Panel_Case& c : cases) {
    // A failed start ends the whole test, while a panel that fails its check below is only
    // recorded and the next case still runs.
    ASSERT_TRUE(start()) << c.name;
    game->game_info->add_profile("Tester");
    panel_ez* m = named("Main Menu");
    ASSERT_NE(m, nullptr);
    {
      ui::Dispatch_Guard guard;
      // The step may replace the menu, so m is not used after this call.
      c.build(*game, *m);
      EXPECT_TRUE(built(c.name)) << c.name;
    }
    // Comes after the guard's scope has closed, and before the next case calls start() again.
    game.reset();
  }
}

// The dialogs and screens over a running game alone, one after another over one game.
TEST_F(Front_Door, EveryInGamePanelIsBuiltByItsOpener) {
  ASSERT_TRUE(start_land_game(2, 5));
  const Panel_Case cases[] = {
      {"Game Screen", [](VORSK_Game&, panel_ez&) {}},
      {"Menu Dialog", [](VORSK_Game&, panel_ez& s) { new MenuDialog(&s); }},
      {"Config Dialog", [](VORSK_Game&, panel_ez& s) { new ConfigDialog(&s); }},
      {"Options", [](VORSK_Game&, panel_ez& s) {
         // In a running game the editor is reached through the Config Dialog, which stays behind
         // as a second panel and is removed by the cleanup in the loop.
         new ConfigDialog(&s);
         panel_ez* config = named("Config Dialog");
         config->action(static_cast<ConfigDialog*>(config)->options_button, 1, 0, 0);
       }},
      {"Diplomacy Dialog", [](VORSK_Game&, panel_ez& s) { new DiplomacyDialog(&s); }},
      {"Send Message Dialog", [](VORSK_Game&, panel_ez& s) { new SendMessageDialog(&s); }},
      {"Send Quick Message Dialog", [](VORSK_Game&, panel_ez& s) { new SendQuickMessageDialog(&s); }},
      {"Objective Dialog", [](VORSK_Game&, panel_ez& s) { new ObjectiveDialog(&s, 0); }},
      {"One Button Tech Tree Screen", [](VORSK_Game&, panel_ez& s) { open_tech_tree_screen(&s); }},
      {"Save Game Screen", [](VORSK_Game&, panel_ez&) { open_save_game_screen(false, false); }},
      {"Achievements Screen", [](VORSK_Game& g, panel_ez&) { show_menu_achievements(g); }},
      {"Aftermath Screen", [](VORSK_Game&, panel_ez&) { new VORSK_Screen_Aftermath("The settlement stands."); }},
  };
  for (const Panel_Case& c : cases) {
    // Looked up afresh for each case, as the screen must have survived the previous case's
    // cleanup.
    panel_ez* screen = named("Game Screen");
    ASSERT_NE(screen, nullptr) << c.name;
    {
      ui::Dispatch_Guard guard;
      c.build(*game, *screen);
      EXPECT_TRUE(built(c.name)) << c.name;
      // Removes the case's own panel, but keeps the Game Screen because every later case opens
      // over it. The std::string makes this a comparison of text, not of pointers.
      if (std::string(c.name) != "Game Screen") ui::destroy_panel(c.name);
      // Clears dialogs opened on the way to another: after the "Options" case, the line above
      // removes "Options" and this one "Config Dialog".
      for (const char* left : {"Config Dialog", "Menu Dialog"}) ui::destroy_panel(left);
    }
    // Makes the Game Screen current again, so that the next case does not start from a panel just
    // destroyed.
    the_panel_system.set_current_panel("Game Screen", 0);
  }
}
