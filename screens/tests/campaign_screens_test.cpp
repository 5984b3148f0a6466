// The Main Menu's editors page, the Campaign Editor Screen and the Campaign Selection
// Screen, worked as their clicks work them, over campaign and scenario folders of the test's
// own; a game start is recorded instead of played.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/field_bytes.h"
#include "app/core/kvo_game_info.h"
#include "app/core/resource_file.h"
#include "scenario/kvo_campaign.h"
#include "scenario/vorsk_scenario.h"
#include "screens/tests/stored_screens_fixture.h"
#include "screens/campaign_positions.h"
#include "screens/vorsk_screen_campaign_editor.h"
#include "screens/vorsk_screen_campaign_map.h"
#include "screens/vorsk_screen_campaign_selection.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "screens/vorsk_screen_select_scenario.h"
#include "testing/scenario_file.h"
#include "testing/temp_dir.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(pnl_txt* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->get_line_count(); ++i) out.push_back(list->get_line_text(i) ? list->get_line_text(i) : "");
  return out;
}

class Campaign_Screens : public Stored_Screens {
 protected:
  void SetUp() override {
    Stored_Screens::SetUp();
    if (IsSkipped()) return;
    for (const char* f : {"campaign", "scenario"}) {
      fs::remove(folder / f);
      fs::create_directories(folder / f);
    }
  }
  void TearDown() override {
    install_game_start_services(nullptr);
    Stored_Screens::TearDown();
  }
  void put(const char* sub, const std::string& name, const std::string& bytes) {
    std::ofstream(folder / sub / name, std::ios::binary) << bytes;
  }
  // A scenario file the game reads: players (scenario slot, human) active, nothing else.
  void put_scenario(const std::string& name, std::initializer_list<std::pair<int, bool>> players) {
    VORSK_Scenario s(nullptr);
    for (auto [slot, human] : players) {
      s.set_player_active(slot, 1);
      s.set_player_is_human(slot, human ? 1 : 0);
    }
    ASSERT_TRUE(testing_support::write_scenario_info((folder / "scenario" / name).string(), s));
  }
  std::string campaigns() { return game->prog_info->folder(program_info::CAMPAIGN_FOLDER); }
  std::string scenarios() { return game->prog_info->folder(program_info::SCENARIO_FOLDER); }
  bool has_profile() {
    if (!game->game_info->add_profile("Wren")) return false;
    return game->game_info->select_profile(game->game_info->get_profile_count() - 1);
  }
  VORSK_Screen_Campaign_Editor* open_editor() {
    {
      ui::Dispatch_Guard guard;
      menu()->select_page(3);
      act(menu(), menu()->sub_buttons[2], 1);
    }
    ui::flush_deferred_destroys();
    return dynamic_cast<VORSK_Screen_Campaign_Editor*>(the_panel_system.find_panel("Campaign Editor Screen"));
  }
  void choose(VORSK_Screen_Campaign_Editor* e, const std::string& name) {
    const int line = e->campaigns->find_line_by_text(name.c_str());
    ASSERT_GE(line, 0) << name;
    e->campaigns->set_current_line(line);
    act(e, e->campaigns, 0);
  }
  void pick(pnl_lst* list, const std::string& line) {
    const int at = list->find_line_by_text(line.c_str());
    ASSERT_GE(at, 0) << line;
    list->set_current_line(at);
  }
  void add(VORSK_Screen_Campaign_Editor* e, const std::string& line) {
    pick(e->list_a, line);
    act(e, e->add_button, 1);
  }
  std::string dialog_text() {
    for (const char* name : {"OKDialog"})
      if (the_panel_system.find_panel(name)) return ok_text();
    return "";
  }
};

// The editors page offers the three editors; the campaign editor opens over nothing else.
TEST_F(Campaign_Screens, TheEditorsPageOffersTheEditorsAndOpensTheCampaignEditor) {
  ASSERT_TRUE(start());
  {
    ui::Dispatch_Guard guard;
    menu()->select_page(3);
  }
  EXPECT_EQ(menu()->get_current_page(), 3);
  const int values[] = {11, 12, 13};
  const int texts[] = {9548, 9549, 9550};
  for (int i = 0; i < 3; ++i) {
    pnl_btn* b = menu()->sub_buttons[size_t(i)];
    EXPECT_TRUE(b->get_active()) << i;
    EXPECT_EQ(b->get_state_value(), values[i]);
    const char *first = nullptr, *second = nullptr;
    ASSERT_TRUE(b->get_text(0, &first, &second));
    EXPECT_STREQ(first, text(texts[i]).c_str());
  }
  EXPECT_FALSE(menu()->sub_buttons[3]->get_active());
  auto* e = open_editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), e);
  EXPECT_EQ(menu(), nullptr);
  // Cancel leaves at once, for a new Main Menu on the editors page.
  act(e, e->cancel_button, 1);
  ui::flush_deferred_destroys();
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  EXPECT_EQ(the_panel_system.find_panel("Campaign Editor Screen"), nullptr);
  EXPECT_EQ(menu()->get_current_page(), 3);
}

// Names: the game's own campaigns cannot be written over, a name must be a plain file name,
// and a campaign needs a scenario. A saved one holds its scenarios whole, ".scx" before ".scn".
TEST_F(Campaign_Screens, TheCampaignEditorChecksTheNameAndSavesTheListInOrder) {
  put("scenario", "alpha.scn", "alpha's bytes");
  put("scenario", "both.scn", "the older form");
  put("scenario", "both.scx", "the newer form, longer");
  put("scenario", "gamma.scx", "gamma");
  ASSERT_TRUE(start());
  auto* e = open_editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(lines_of(e->list_a), (std::vector<std::string>{"alpha", "both", "both", "gamma"}));
  // No scenario yet: 11211 whatever the name.
  e->name_box->set_text("solo");
  act(e, e->save_button, 1);
  EXPECT_EQ(dialog_text(), text(11211));
  ui::destroy_panel("OKDialog");
  add(e, "gamma");
  add(e, "both");
  add(e, "alpha");
  EXPECT_TRUE(e->changed);
  EXPECT_EQ(lines_of(e->list_b), (std::vector<std::string>{"gamma", "both", "alpha"}));
  EXPECT_EQ(lines_of(e->list_a), (std::vector<std::string>{"both"}));
  const struct {
    const char* name;
    int text;   // 0 saved, -1 refused without a word
  } cases[] = {{"cam1", 11223}, {"XCAM2", 11223}, {"", -1},        {" lead", 11212},
               {"up/one", 11212}, {"..", 11212},  {"c:x", 11212}, {"cam12", 0}};
  for (const auto& c : cases) {
    e->name_box->set_text(c.name);
    act(e, e->save_button, 1);
    const std::string said = dialog_text();
    EXPECT_EQ(said, c.text > 0 ? text(c.text) : "") << c.name;
    ui::destroy_panel("OKDialog");
    ui::flush_deferred_destroys();
    if (c.text != 0) {
      EXPECT_TRUE(e->changed) << c.name;
    }
  }
  EXPECT_FALSE(e->changed);
  std::vector<std::string> written;
  for (const auto& f : fs::directory_iterator(folder / "campaign")) written.push_back(f.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"cam12.cpx"});
  KVO_Campaign saved(campaigns(), "cam12.cpx");
  EXPECT_EQ(saved.get_name(), "cam12");
  ASSERT_EQ(saved.entries().size(), 3u);
  const char* files[] = {"gamma.scx", "both.scx", "alpha.scn"};
  const size_t sizes[] = {5, 22, 13};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(saved.entries()[i].file_name, files[i]);
    EXPECT_EQ(saved.entries()[i].scenario_name, lines_of(e->list_b)[i]);
    EXPECT_EQ(size_t(saved.entries()[i].size), sizes[i]) << files[i];
  }
  // The player file's campaign list and the drop-down know it at once.
  EXPECT_EQ(game->game_info->get_campaign_count(), 1);
  EXPECT_EQ(lines_of(e->campaigns->list), std::vector<std::string>{"cam12"});
}

// Loading: a campaign whose every scenario is here fills list B (and leaves list A without
// them); one with a scenario missing loads nothing. Moving stops at the ends.
TEST_F(Campaign_Screens, TheCampaignEditorLoadsWholeCampaignsOnlyAndMovesWithinTheList) {
  for (const char* f : {"one.scn", "two.scx", "three.scn"}) put("scenario", f, std::string("bytes of ") + f);
  for (const char* f : {"cam1.cpx", "xcam3.cpx", "cam12.cpx", "own.cpn"}) put("campaign", f, "");
  ASSERT_TRUE(start());
  KVO_Campaign whole(campaigns(), "saga.cpx", "Saga", {"three.scn", "one.scn"}, {"three", "one"}, scenarios());
  KVO_Campaign gap(campaigns(), "gap.cpx", "Gap", {"one.scn", "gone.scn"}, {"one", "gone"}, scenarios());
  auto* e = open_editor();
  ASSERT_NE(e, nullptr);
  // The game's own campaigns are not offered; a players' "cam12" is.
  EXPECT_EQ(lines_of(e->campaigns->list), (std::vector<std::string>{"cam12", "gap", "own", "saga"}));
  choose(e, "saga");
  EXPECT_EQ(std::string(e->name_box->get_text()), "saga");
  EXPECT_EQ(lines_of(e->list_b), (std::vector<std::string>{"three", "one"}));
  EXPECT_EQ(lines_of(e->list_a), std::vector<std::string>{"two"});
  EXPECT_FALSE(e->changed);
  // At the top, up does nothing; at the bottom, down does nothing.
  pick(e->list_b, "three");
  act(e, e->up_button, 1);
  pick(e->list_b, "one");
  act(e, e->down_button, 1);
  EXPECT_EQ(lines_of(e->list_b), (std::vector<std::string>{"three", "one"}));
  EXPECT_FALSE(e->changed);
  act(e, e->up_button, 1);
  EXPECT_EQ(lines_of(e->list_b), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(e->list_b->get_current_line(), 0) << "the moved line stays selected";
  EXPECT_TRUE(e->changed);
  // A double click moves a line back.
  act(e, e->list_b, 3);
  EXPECT_EQ(lines_of(e->list_b), std::vector<std::string>{"three"});
  EXPECT_EQ(lines_of(e->list_a), (std::vector<std::string>{"one", "two"}));
  // Not saved, and the name is refused: the question is not asked and nothing changes.
  e->name_box->set_text("cam2");
  choose(e, "gap");
  EXPECT_EQ(dialog_text(), text(11223));
  ui::destroy_panel("OKDialog");
  EXPECT_EQ(lines_of(e->list_b), std::vector<std::string>{"three"});
  e->changed = false;
  choose(e, "gap");
  EXPECT_TRUE(lines_of(e->list_b).empty());
  EXPECT_EQ(lines_of(e->list_a), (std::vector<std::string>{"one", "three", "two"}));
}

// The Load Dialog and the Cancel Dialog: Yes saves first, No goes on, Cancel stays.
TEST_F(Campaign_Screens, TheLoadAndCancelQuestionsGoThreeWays) {
  for (const char* f : {"one.scn", "two.scn"}) put("scenario", f, f);
  ASSERT_TRUE(start());
  KVO_Campaign saga(campaigns(), "saga.cpx", "Saga", {"two.scn"}, {"two"}, scenarios());
  auto* e = open_editor();
  ASSERT_NE(e, nullptr);
  e->name_box->set_text("mine");
  add(e, "one");
  const struct {
    int answer;
    std::vector<std::string> list_b;
    bool mine_saved;
  } loads[] = {{2, {"one"}, false}, {1, {"two"}, false}, {0, {"two"}, true}};
  for (const auto& c : loads) {
    if (c.answer == 0) {
      act(e, e->list_b, 3);   // back to A, and
      e->name_box->set_text("mine");
      add(e, "one");          // a change again
    }
    choose(e, "saga");
    ASSERT_NE(the_panel_system.find_panel("Load Dialog"), nullptr) << c.answer;
    answer(e, "Load Dialog", c.answer);
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel("Load Dialog"), nullptr);
    EXPECT_EQ(lines_of(e->list_b), c.list_b) << c.answer;
    EXPECT_EQ(fs::exists(folder / "campaign" / "mine.cpx"), c.mine_saved) << c.answer;
    if (c.answer == 2) {
      EXPECT_EQ(std::string(e->name_box->get_text()), "mine");
    }
  }
  EXPECT_EQ(KVO_Campaign(campaigns(), "mine.cpx").get_scenario_names(), std::vector<std::string>{"one"});
  // Leaving with changes asks; Cancel stays, No leaves unsaved.
  add(e, "one");
  act(e, e->close_button, 1);
  answer(e, "Cancel Dialog", 2);
  ui::flush_deferred_destroys();
  ASSERT_EQ(the_panel_system.find_panel("Campaign Editor Screen"), e);
  act(e, e->close_button, 1);
  answer(e, "Cancel Dialog", 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Campaign Editor Screen"), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(KVO_Campaign(campaigns(), "saga.cpx").get_scenario_names(), std::vector<std::string>{"two"});
  // Yes saves and leaves.
  e = open_editor();
  ASSERT_NE(e, nullptr);
  e->name_box->set_text("third");
  add(e, "two");
  act(e, e->close_button, 1);
  answer(e, "Cancel Dialog", 0);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Campaign Editor Screen"), nullptr);
  EXPECT_EQ(KVO_Campaign(campaigns(), "third.cpx").get_scenario_names(), std::vector<std::string>{"two"});
  // Without changes the prompt leaves at once.
  e = open_editor();
  ASSERT_NE(e, nullptr);
  act(e, e->close_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Campaign Editor Screen"), nullptr);
}

class Campaign_Selection : public Campaign_Screens {
 protected:
  struct Recording : Game_Start_Services {
    int start_game(VORSK_Game& g) override {
      ++starts;
      game_type = g.get_game_type();
      victory = g.settings().get_victory_type();
      cheats = g.get_cheats_enabled();
      population = g.settings().get_population_cap();
      difficulty = g.get_difficulty();
      players = g.get_number_players();
      for (int k = 0; k < 8; ++k) {
        index[size_t(k)] = g.settings().get_slot_player_index(k);
        colour[size_t(k)] = g.settings().get_slot_color(k);
      }
      return result;
    }
    int result = STARTED, starts = 0;
    int game_type = -1, victory = -1, cheats = -1, population = -1, difficulty = -1, players = -1;
    std::array<int, 8> index{}, colour{};
  } recording;

  VORSK_Screen_Campaign_Selection* open_selection() {
    {
      ui::Dispatch_Guard guard;
      menu()->select_page(1);
      act(menu(), menu()->sub_buttons[2], 1);   // the players' own campaigns
    }
    ui::flush_deferred_destroys();
    return dynamic_cast<VORSK_Screen_Campaign_Selection*>(the_panel_system.find_panel("Campaign Selection Screen"));
  }
  // A campaign "Saga" of two scenarios (the first of two players, its human the second; the
  // second of three, its human the third) and the game's own campaign "cam1".
  void make_campaigns() {
    put_scenario("dawn.scx", {{0, false}, {1, true}});
    put_scenario("dusk.scx", {{0, false}, {1, false}, {2, true}});
    KVO_Campaign saga(campaigns(), "saga.cpx", "Saga", {"dawn.scx", "dusk.scx"}, {"Dawn", "Dusk"}, scenarios());
    KVO_Campaign own(campaigns(), "cam1.cpx", "cam1", {"dawn.scx"}, {"Dawn"}, scenarios());
    game->scan_campaign_files();
  }
  int saga_index() {
    const std::vector<std::string> names = game->game_info->get_campaign_names(nullptr);
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == "Saga") return int(i);
    return -1;
  }
};

// Value 5 of the single-player page: only the players' campaigns, the last scenario reached
// chosen, the difficulty brought into 1 to 3; OK starts it with the campaign's settings.
TEST_F(Campaign_Selection, ListsThePlayersCampaignsAndStartsTheChosenScenario) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(has_profile());
  make_campaigns();
  ASSERT_GE(saga_index(), 0);
  ASSERT_TRUE(game->game_info->select_campaign(saga_index()));
  ASSERT_TRUE(game->game_info->set_scenario_position(0, true));
  game->game_info->complete_scenario();
  install_game_start_services(&recording);
  const struct {
    int stored, shown;
  } difficulties[] = {{0, 1}, {4, 3}, {2, 2}};
  for (const auto& d : difficulties) {
    game->game_info->store_difficulty(d.stored);
    auto* s = open_selection();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->chosen_difficulty(), d.shown) << d.stored;
    EXPECT_EQ(lines_of(s->difficulty->list), (std::vector<std::string>{text(11219), text(11218), text(11217)}));
    EXPECT_EQ(lines_of(s->campaign_list), std::vector<std::string>{"Saga"});
    EXPECT_EQ(lines_of(s->scenario_list), (std::vector<std::string>{"Dawn", "Dusk"}));
    EXPECT_EQ(s->scenario_list->get_current_line(), 1) << "the last scenario is offered";
    if (d.stored == 2) {
      act(s, s->ok_button, 1);
      break;
    }
    act(s, s->cancel_button, 1);
    ui::flush_deferred_destroys();
    ASSERT_NE(menu(), nullptr);
  }
  ui::flush_deferred_destroys();
  ASSERT_EQ(recording.starts, 1);
  EXPECT_EQ(the_panel_system.find_panel("Campaign Selection Screen"), nullptr);
  EXPECT_EQ(recording.game_type, 4);
  EXPECT_EQ(recording.victory, 0);
  EXPECT_EQ(recording.cheats, 1);
  EXPECT_EQ(recording.population, 75);
  EXPECT_EQ(recording.difficulty, 2);
  // The second scenario: its human (scenario slot 2) plays slot 0, the others follow.
  EXPECT_EQ(recording.players, 3);
  EXPECT_EQ((std::array<int, 3>{recording.index[0], recording.index[1], recording.index[2]}),
            (std::array<int, 3>{2, 1, 0}));
  EXPECT_EQ((std::array<int, 3>{recording.colour[0], recording.colour[1], recording.colour[2]}),
            (std::array<int, 3>{3, 2, 1}));
  const int states[] = {0, 2, 4, 4, 0, 0, 0, 0, 0, 0};
  for (int p = 1; p <= 9; ++p) EXPECT_EQ(recording.player_state(p), states[p]) << p;
}

// A scenario that cannot be read says 2405, a game that does not start 2401; the screen
// stays for another choice.
TEST_F(Campaign_Selection, FailuresAreToldAndTheScreenStays) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(has_profile());
  make_campaigns();
  install_game_start_services(&recording);
  recording.result = Game_Start_Services::FAILED;
  auto* s = open_selection();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(lines_of(s->scenario_list), std::vector<std::string>{"Dawn"});
  act(s, s->ok_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(recording.starts, 1);
  EXPECT_EQ(recording.players, 2);
  EXPECT_EQ(recording.index[0], 1);
  EXPECT_EQ(ok_text(), text(2401));
  EXPECT_EQ(the_panel_system.get_current_panel(), s);
  ui::destroy_panel("OKDialog");
  // The campaign's first scenario damaged: its offset far past the file's end.
  fs::path file = folder / "campaign" / "saga.cpx";
  std::vector<uint8_t> bytes = testing_support::read_file_bytes(file);
  ASSERT_GT(bytes.size(), 272u);
  bytes[270] = bytes[271] = 0x7f;
  ASSERT_TRUE(testing_support::write_file_bytes(file, bytes));
  game->scan_campaign_files();
  act(s, s->cancel_button, 1);
  ui::flush_deferred_destroys();
  s = open_selection();
  ASSERT_NE(s, nullptr);
  act(s, s->ok_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(recording.starts, 1) << "nothing more was started";
  EXPECT_EQ(ok_text(), text(2405));
  EXPECT_EQ(the_panel_system.find_panel("Campaign Selection Screen"), s);
}

// The application's way back to the players' campaigns: kind 2 at campaign step 0.
TEST_F(Campaign_Selection, GoingToTheCampaignMenusAtStepZeroOpensIt) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(has_profile());
  make_campaigns();
  game->set_campaign_step(0);
  ASSERT_EQ(game->go_to_menu(2), 1);
  EXPECT_EQ(the_panel_system.get_current_panel(), the_panel_system.find_panel("Campaign Selection Screen"));
}

class Select_Scenario : public Campaign_Selection {
 protected:
  // The game's own scenario names, added to the built text table of this game folder.
  void name_scenarios(const std::string& lines) {
    const fs::path table = folder / "language.str";
    const fs::path built = fs::read_symlink(table);
    fs::remove(table);
    // The game's own names of these ids give way: an id defined twice would spoil the table.
    std::set<std::string> ids;
    std::istringstream given(lines);
    for (std::string l; std::getline(given, l);) ids.insert(l.substr(0, l.find('\t')));
    std::ifstream in(built);
    std::ofstream out(table);
    for (std::string l; std::getline(in, l);)
      if (!ids.count(l.substr(0, l.find('\t')))) out << l << "\n";
    out << lines;
  }
  VORSK_Screen_Select_Scenario* select() {
    return dynamic_cast<VORSK_Screen_Select_Scenario*>(the_panel_system.find_panel("Select Scenario Screen"));
  }
  VORSK_Screen_MP_Setup* setup() {
    return dynamic_cast<VORSK_Screen_MP_Setup*>(the_panel_system.find_panel("MP Setup Screen"));
  }
};

// Only installed scenarios are listed, a scenario in both forms twice; the set and the list's
// height depend on playing alone; the settings' scenario is chosen again, else the first.
TEST_F(Select_Scenario, ListsTheInstalledScenariosOfItsSet) {
  name_scenarios("2520\tdawn\n2521\tboth\n2522\tgone\n2524\tDusk\n2530\tmeet\n");
  for (const char* f : {"dawn.scx", "both.scn", "both.scx", "dusk.scn", "meet.scn"}) put("scenario", f, f);
  ASSERT_TRUE(start());
  const struct {
    bool alone;
    const char* chosen;
    std::vector<std::string> lines;
    int height, selected;
  } cases[] = {{true, "", {"dawn", "both", "both", "Dusk"}, 290, 0},
               {true, "dusk", {"dawn", "both", "both", "Dusk"}, 290, 3},
               {false, "", {"meet"}, 348, 0}};
  for (const auto& c : cases) {
    game->set_multiplayer(c.alone ? 0 : 1);
    game->set_scenario_name(c.chosen);
    auto* screen = new VORSK_Screen_Select_Scenario();
    ASSERT_FALSE(screen->error);
    EXPECT_EQ(lines_of(screen->list), c.lines) << c.chosen;
    EXPECT_EQ(screen->list->get_height(), screen->scale_y(c.height));
    EXPECT_EQ(screen->list->get_current_line(), c.selected) << c.chosen;
    EXPECT_FALSE(screen->ok_button->get_disabled());
    delete screen;
  }
  // Nothing installed: only Cancel.
  for (const auto& f : fs::directory_iterator(folder / "scenario")) fs::remove(f.path());
  game->set_multiplayer(0);
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(3);
  }
  ui::flush_deferred_destroys();
  ASSERT_NE(select(), nullptr);
  EXPECT_EQ(select()->list->get_line_count(), 0);
  EXPECT_TRUE(select()->ok_button->get_disabled());
  EXPECT_EQ(select()->get_focused_child(), select()->cancel_button);
  act(select(), select()->cancel_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(select(), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
}

// From the Main Menu, a scenario the world cannot play (no map) is refused with 2405 and the
// screen stays.
TEST_F(Select_Scenario, AScenarioThatCannotStartIsToldAndTheScreenStays) {
  name_scenarios("2520\tbare\n");
  ASSERT_TRUE(start());
  ASSERT_TRUE(has_profile());
  put_scenario("bare.scx", {{0, true}});
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(3);
  }
  ui::flush_deferred_destroys();
  ASSERT_NE(select(), nullptr);
  act(select(), select()->ok_button, 1);
  ui::flush_deferred_destroys();
  ASSERT_NE(select(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), select());
  EXPECT_EQ(ok_text(), text(2405));
  EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr);
  EXPECT_STREQ(game->get_scenario_name(), "bare");
}

// Over the setup screen: the chosen three-player scenario gives three rows, its human in the
// first, only the human's colour offered; Start plays it with the scenario's players.
TEST_F(Select_Scenario, AScenarioChosenOverTheSetupIsPlayedWithItsPlayers) {
  name_scenarios("2520\ttrio\n");
  ASSERT_TRUE(start());
  ASSERT_TRUE(has_profile());
  put_scenario("trio.scx", {{0, false}, {1, true}, {2, false}});
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(0);
  }
  ui::flush_deferred_destroys();
  auto* s = setup();
  ASSERT_NE(s, nullptr);
  pnl_drop* types = s->settings_controls[VORSK_Screen_MP_Setup::GAME_TYPE].list;
  types->set_current_line(types->find_line_by_id(3));
  act(s, types, 0);
  ASSERT_NE(select(), nullptr);
  EXPECT_EQ(lines_of(select()->list), std::vector<std::string>{"trio"});
  act(select(), select()->ok_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(select(), nullptr);
  ASSERT_EQ(the_panel_system.get_current_panel(), s);
  EXPECT_EQ(game->get_game_type(), 3);
  EXPECT_EQ(game->get_number_players(), 3);
  EXPECT_NE(game->settings().getFileChecksum(), 0u) << "the scenario's stamp is the game's checksum";
  int rows = 0;
  for (auto& r : s->rows) rows += r.civ_list->get_active() ? 1 : 0;
  EXPECT_EQ(rows, 3);
  EXPECT_TRUE(s->scenario_text->get_active());
  EXPECT_EQ(s->rows[0].colour_button->state_count, 1);
  EXPECT_EQ(s->rows[0].colour_button->get_state_value(), 2);
  install_game_start_services(&recording);
  {
    ui::Dispatch_Guard guard;
    EXPECT_EQ(s->check_launch(0), 1);
  }
  ASSERT_EQ(recording.starts, 1);
  EXPECT_EQ(recording.players, 3);
  EXPECT_EQ((std::array<int, 3>{recording.index[0], recording.index[1], recording.index[2]}),
            (std::array<int, 3>{1, 0, 2}));
  EXPECT_EQ((std::array<int, 3>{recording.colour[0], recording.colour[1], recording.colour[2]}),
            (std::array<int, 3>{2, 1, 3}));
  EXPECT_EQ(recording.game_type, 3);
  // The scenario gone: the start is refused with 9666, and nothing is started.
  fs::remove(folder / "scenario" / "trio.scx");
  {
    ui::Dispatch_Guard guard;
    EXPECT_EQ(s->check_launch(0), 0);
  }
  EXPECT_EQ(recording.starts, 1);
  EXPECT_EQ(ok_text(), text(9666));
}

// Position tables: a field the line lacks (or that is no number) takes its default; lines
// past the table's length are not read.
TEST(Campaign_Positions, FieldsTakeTheirDefaultsAndTablesTheirLength) {
  using campaign_positions::MISSION_DEFAULTS;
  const std::vector<campaign_positions::Place> p = campaign_positions::parse(
      "one 10 20 30 40 1 2 3 4 99\ntwo 5\nthree\nfour x 7\r\nfive  -3\t8\n", 4, MISSION_DEFAULTS);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].fields, (std::array<int, 8>{10, 20, 30, 40, 1, 2, 3, 4}));
  EXPECT_EQ(p[1].fields, (std::array<int, 8>{5, -1, 100, 100, 0, 0, 50, 50}));
  EXPECT_EQ(p[2].fields, MISSION_DEFAULTS);
  EXPECT_FALSE(p[2].has_button_x);
  EXPECT_EQ(p[3].fields, (std::array<int, 8>{-1, 7, 100, 100, 0, 0, 50, 50}));
  EXPECT_FALSE(p[3].has_button_x);
  EXPECT_EQ(campaign_positions::parse("a 1\nb 2\nc 3", 8, MISSION_DEFAULTS).size(), 3u);
  EXPECT_TRUE(campaign_positions::parse("", 8, MISSION_DEFAULTS).empty());
}

class Campaign_Map : public Campaign_Selection {
 protected:
  void TearDown() override {
    close_resource_file("tables.drs");
    Campaign_Selection::TearDown();
  }
  // An archive of the test's own position tables ('bina' resources), opened after the game's.
  void open_tables(const std::vector<std::pair<uint32_t, std::string>>& tables) {
    const uint32_t directory = 84 + 12 + 12 * uint32_t(tables.size());
    std::vector<uint8_t> a(directory, 0);
    std::memcpy(a.data(), "test tables\x1A", 12);
    store_le32(&a[76], 1);
    store_le32(&a[80], directory);
    store_le32(&a[84], resource_type_bina);
    store_le32(&a[88], 96);
    store_le32(&a[92], uint32_t(tables.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
      store_le32(&a[96 + 12 * i], tables[i].first);
      store_le32(&a[100 + 12 * i], uint32_t(a.size()));
      store_le32(&a[104 + 12 * i], uint32_t(tables[i].second.size()));
      a.insert(a.end(), tables[i].second.begin(), tables[i].second.end());
    }
    ASSERT_TRUE(testing_support::write_file_bytes(box.dir.path() / "tables.drs", a));
    // The test's tables stand before the game's own campaign's, which the archives also hold.
    for (int before = resource_file_count() + 1; resource_file_count() < before;) {
      before = resource_file_count();
      close_resource_file("interfac.drs");
    }
    ASSERT_TRUE(open_resource_file("tables.drs", "qmvh", box.dir.str() + "/", false));
    ASSERT_TRUE(open_resource_file("interfac.drs", "qmvh", (folder / "data").string() + "/", true));
  }
  template <class Screen>
  Screen* find(const char* name) {
    return dynamic_cast<Screen*>(the_panel_system.find_panel(name));
  }
};

// The Main Menu's campaign button: a button a campaign of the table, the game's own campaign
// file behind the first; its missions reached so far, a completed one in its second picture;
// the difficulty is asked at the first mission only, and Cancel starts nothing.
TEST_F(Campaign_Map, TheCampaignMapLeadsToTheMissionsAndTheFirstMissionAsksTheDifficulty) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(has_profile());
  put_scenario("dawn.scx", {{0, false}, {1, true}});
  put_scenario("dusk.scx", {{0, true}, {1, false}});
  { KVO_Campaign own(campaigns(), "xcam1.cpx", "xcam1", {"dawn.scx", "dusk.scx", "dawn.scx"}, {"A", "B", "C"}, scenarios()); }
  open_tables({{53020, "first 100 100 200 80 100 190 200 30\nsecond 400 100 200 80\n"},
               {53021, "m1 50 60 100 100\nm2 200 60\nm3 350 60\n"}});
  game->scan_campaign_files();
  ASSERT_TRUE(game->game_info->select_campaign(0));
  ASSERT_TRUE(game->game_info->set_scenario_position(0, true));
  game->game_info->complete_scenario();
  game->game_info->store_difficulty(0);
  install_game_start_services(&recording);
  {
    ui::Dispatch_Guard guard;
    menu()->select_page(1);
    act(menu(), menu()->sub_buttons[0], 1);   // value 19: the campaigns
  }
  ui::flush_deferred_destroys();
  auto* map = find<VORSK_Screen_Campaign_Map>("Campaign Game Screen");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(game->get_campaign_kind(), 2);
  ASSERT_NE(map->buttons[0], nullptr);
  ASSERT_NE(map->buttons[1], nullptr);
  EXPECT_EQ(map->buttons[2], nullptr);
  EXPECT_EQ(map->buttons[1]->get_normal_frame(), 5);
  // The second campaign is not installed: its button does nothing.
  act(map, map->buttons[1], 1);
  EXPECT_EQ(find<VORSK_Screen_Campaign_Map>("Campaign Game Screen"), map);
  act(map, map->buttons[0], 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(find<VORSK_Screen_Campaign_Map>("Campaign Game Screen"), nullptr);
  auto* m = find<VORSK_Screen_Campaign_Missions>("Game Mission Dialog");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(game->get_campaign_step(), 3);
  ASSERT_EQ(m->buttons.size(), 2u) << "the missions up to the furthest reached";
  EXPECT_EQ(m->buttons[0]->get_normal_frame(), 2) << "completed";
  EXPECT_EQ(m->buttons[1]->get_normal_frame(), 5);
  EXPECT_EQ(m->buttons[1]->get_x(), m->scale_x(200));
  EXPECT_EQ(m->buttons[1]->get_width(), m->scale_x(100)) << "a missing width is 100";
  EXPECT_EQ(m->chosen_difficulty(), 1) << "difficulty 0 shows as 1";
  ASSERT_EQ(game->game_info->get_difficulty_chosen(), 0);
  // The first mission asks; Cancel starts nothing.
  act(m, m->buttons[1], 1);
  auto* ask = find<VORSK_Scenario_Difficulty_Dialog>("Scenario Difficulty Dialog");
  ASSERT_NE(ask, nullptr);
  act(ask, ask->cancel_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(find<VORSK_Scenario_Difficulty_Dialog>("Scenario Difficulty Dialog"), nullptr);
  EXPECT_EQ(recording.starts, 0);
  // Again, the middle difficulty: the mission starts with it.
  act(m, m->buttons[1], 1);
  ask = find<VORSK_Scenario_Difficulty_Dialog>("Scenario Difficulty Dialog");
  ASSERT_NE(ask, nullptr);
  {
    ui::Dispatch_Guard guard;
    ask->radios[1]->set_state(1);
    ask->radios[0]->set_state(0);
    ask->radios[2]->set_state(0);
  }
  act(ask, ask->ok_button, 1);
  ui::flush_deferred_destroys();
  ASSERT_EQ(recording.starts, 1);
  EXPECT_EQ(recording.difficulty, 2);
  EXPECT_EQ(recording.game_type, 4);
  EXPECT_EQ(recording.population, 75);
  EXPECT_EQ(recording.players, 2);
  EXPECT_EQ(recording.index[0], 0) << "the second scenario's human is its first player";
  EXPECT_EQ(game->game_info->get_difficulty_chosen(), 1);
  EXPECT_EQ(find<VORSK_Screen_Campaign_Missions>("Game Mission Dialog"), nullptr);
  // Back from the game: the mission map again, and no more question.
  game->set_campaign_step(3);
  ASSERT_EQ(game->go_to_menu(2), 1);
  m = find<VORSK_Screen_Campaign_Missions>("Game Mission Dialog");
  ASSERT_NE(m, nullptr);
  act(m, m->buttons[0], 1);
  EXPECT_EQ(find<VORSK_Scenario_Difficulty_Dialog>("Scenario Difficulty Dialog"), nullptr);
  EXPECT_EQ(recording.starts, 2);
}

}  // namespace
