// Starting, saving and loading a game alone: the slot and civilisation rules as tables, and
// the program on the headless backend with the default data from the Main Menu's state
// through a running Game Screen, a saved game and its load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "comm/kvo_comm_recorder.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "screens/game_start_seam.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "platform/scripted_input.h"
#include "ui/panel_ez.h"
#include "platform/clock.h"
#include "ui/panel_ez.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"

namespace fs = std::filesystem;
using game_start::SLOT_COMPUTER;
using game_start::SLOT_HUMAN;

// ---- the slot table ------------------------------------------------------------------------

TEST(Game_Start_Rules, SlotTable) {
  struct Case {
    const char* what;
    std::array<int, 9> states, colours;
    int count;
    std::array<int, 9> slot_player, position_player;
    int players;
  };
  const Case cases[] = {
      {"two humans of one colour control one player",
       {0, 2, 2, 4}, {0, 3, 3, 1}, 3, {0, 1, 1, 2}, {0, 2, 0, 1}, 2},
      {"a computer never takes a human's colour",
       {0, 2, 4, 4}, {0, 1, 1, 1}, 3, {0, 1, 2, 3}, {0, 1, 2, 3}, 3},
      {"computers take the first free colours around a human's",
       {0, 4, 2, 4}, {0, 5, 2, 5}, 3, {0, 1, 2, 3}, {0, 1, 2, 3}, 3},
      {"open and closed slots take no position",
       {0, 2, 0, 1, 4}, {0, 4, 1, 2, 3}, 4, {0, 1, 0, 0, 2}, {0, 2, 0, 0, 1}, 2},
      {"a human without a colour is left out",
       {0, 2, 2}, {0, 0, 6}, 2, {0, 0, 1}, {0, 0, 0, 0, 0, 0, 1}, 1},
      {"slots past the count are not looked at",
       {0, 2, 4, 4}, {0, 1, 2, 3}, 2, {0, 1, 2, 0}, {0, 1, 2}, 2},
  };
  for (const Case& c : cases) {
    const game_start::Slot_Table t = game_start::assign_slots(c.states, c.colours, c.count);
    EXPECT_EQ(t.slot_player, c.slot_player) << c.what;
    EXPECT_EQ(t.position_player, c.position_player) << c.what;
    EXPECT_EQ(t.players, c.players) << c.what;
  }
  // Eight computers and no human: each gets its own colour, in order.
  std::array<int, 9> states{}, colours{};
  for (int s = 1; s <= 8; ++s) states[size_t(s)] = SLOT_COMPUTER;
  const auto t = game_start::assign_slots(states, colours, 8);
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(t.slot_player[size_t(s)], s);
}

TEST(Game_Start_Rules, CivilisationDrawEndsWhenEveryCivilisationIsHeld) {
  int next = 0;
  auto counting = [&] { return next++; };
  // Drawn one after another for team-mates: each new one differs, until all are held.
  std::vector<int> held;
  for (int i = 0; i < 5; ++i) {
    const int c = game_start::draw_civilization(held, 5, counting);
    ASSERT_GE(c, 1);
    ASSERT_LE(c, 5);
    EXPECT_EQ(std::count(held.begin(), held.end(), c), 0) << i;
    held.push_back(c);
  }
  // All five held: a duplicate, and the draw ends.
  const int duplicate = game_start::draw_civilization(held, 5, [] { return 32767; });
  EXPECT_GE(duplicate, 1);
  EXPECT_LE(duplicate, 5);
  // One left: that one, whatever the generator says.
  for (int r : {0, 1, 7, 32767}) EXPECT_EQ(game_start::draw_civilization({1, 2, 4, 5}, 5, [r] { return r; }), 3);
}

TEST(Game_Start_Rules, PathBudgetAndNames) {
  EXPECT_EQ(game_start::path_budget(0), 2500);
  EXPECT_EQ(game_start::path_budget(1), 5000);
  EXPECT_EQ(game_start::path_budget(2), 7500);
  EXPECT_EQ(game_start::path_budget(9), 2500);
  EXPECT_EQ(game_start::without_extension("alpha.gax"), "alpha");
  EXPECT_EQ(game_start::without_extension("a.b.gam"), "a.b");
  EXPECT_EQ(game_start::without_extension("plain"), "plain");
}

// ---- the program ------------------------------------------------------------------------------

class Game_Alone : public Front_Door {
 protected:
  void SetUp() override {
    Front_Door::SetUp();
    if (IsSkipped()) return;
    fs::remove(folder / "savegame");
    fs::create_directories(folder / "savegame");
  }
  void TearDown() override {
    install_game_start_services(nullptr);
    Front_Door::TearDown();
    if (!was_manual) platform::use_real_clock();
  }
  // A three-player random-map game on a small land map: the player and two computers.
  void choose_players(int civ_player = 1) {
    // Time moves only as the test moves it.
    if (!platform::manual_clock_active()) platform::use_manual_clock(100000);
    game->set_single_player(1);
    game->set_multiplayer(0);
    game->set_game_type(0);
    game->set_map_type(14);
    game->set_map_dimensions(64, 64, 8);
    game->set_number_players(3);
    game->random_map_seed = 11;
    Game_Start_Services& s = game_start_services();
    s.set_player_state(1, SLOT_HUMAN);
    s.set_player_state(2, SLOT_COMPUTER);
    s.set_player_state(3, SLOT_COMPUTER);
    for (int p = 4; p <= 8; ++p) s.set_player_state(p, 0);
    for (int i = 0; i < 3; ++i) game->settings().set_slot_color(i, i + 1);
    game->settings().set_slot_civilization(0, civ_player);
    game->settings().set_slot_civilization(1, 2);
    game->settings().set_slot_civilization(2, 1);
  }
  bool was_manual = platform::manual_clock_active();
  VORSK_Screen_Game* game_screen() {
    return dynamic_cast<VORSK_Screen_Game*>(the_panel_system.find_panel("Game Screen"));
  }
  std::string file_bytes(const std::string& name) {
    std::ifstream in(folder / "savegame" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What a saved game must bring back: the clock, the generator, every player's sync values,
  // the ground index and every object's id, prototype and place.
  std::vector<std::string> world_state() {
    std::vector<std::string> out;
    KVO_Game_World* w = game->world;
    out.push_back("time " + std::to_string(w->time) + " random " + std::to_string(w->random_value));
    for (size_t i = 0; i < w->players.size(); ++i) {
      KVO_Player* p = w->players[i].get();
      if (!p) continue;
      int32_t s[3] = {};
      p->get_sync_values(s);
      out.push_back("player " + std::to_string(i) + " sync " + std::to_string(s[0]) + " " + std::to_string(s[1]) +
                    " computer " + std::to_string(p->is_computer_player()));
      if (p->objects)
        for (KVO_Static_Object* o : p->objects->listed())
          out.push_back("  object " + std::to_string(o->id) + " " + std::to_string(o->master ? o->master->id : -1) +
                        " " + std::to_string(o->x) + " " + std::to_string(o->y));
    }
    if (const KVO_Obstruction_Index* index = w->map ? w->map->ground_index.get() : nullptr)
      out.push_back("index " + std::to_string(index->get_tile_checksum()) + " " +
                    std::to_string(index->get_entry_checksum()));
    return out;
  }
};

TEST_F(Game_Alone, StartsFromTheSetupAndTheGameScreenRunsTheWorld) {
  ASSERT_TRUE(start());
  choose_players();
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  ui::flush_deferred_destroys();
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), screen);
  EXPECT_EQ(game->game_mode, 4);
  EXPECT_EQ(the_panel_system.find_panel("Main Menu"), nullptr);
  KVO_Game_World* w = game->world;
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->players.size(), 4u);   // Gaia and three players
  EXPECT_EQ(w->local_player, 1);
  EXPECT_FALSE(w->players[1]->is_computer_player());
  EXPECT_TRUE(w->players[2]->is_computer_player());
  EXPECT_TRUE(w->players[3]->is_computer_player());
  EXPECT_EQ(game->get_slot_player(1), 1);
  EXPECT_EQ(game->get_slot_player(3), 3);
  // The computers are named from their civilisation's list, never the same name twice.
  EXPECT_NE(w->players[2]->name, std::string());
  EXPECT_NE(w->players[2]->name, w->players[3]->name);
  // The world runs under the Game Screen's update.
  const uint32_t before = w->time;
  for (int i = 0; i < 20; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  EXPECT_GT(w->time, before);
}

TEST_F(Game_Alone, RandomCivilisationsOfTeamMatesDiffer) {
  ASSERT_TRUE(start());
  choose_players(game_start::RANDOM_CIVILIZATION);
  const int civs = game->civilization_count_minus_one;
  ASSERT_GE(civs, 2);
  // Every slot random and all on one team: the draw ends, and while civilisations are
  // left no two team-mates share one.
  for (int i = 0; i < 3; ++i) {
    game->settings().set_slot_civilization(i, game_start::RANDOM_CIVILIZATION);
    game->set_team(i, 2);
  }
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  std::set<int> drawn;
  for (int k = 1; k <= 3; ++k) {
    const int c = game->world->players[size_t(k)]->civilization;
    EXPECT_GE(c, 1);
    EXPECT_LE(c, civs);
    drawn.insert(c);
  }
  EXPECT_EQ(int(drawn.size()), std::min(3, civs));
}

TEST_F(Game_Alone, SaveAndLoadBringBackTheSameWorld) {
  ASSERT_TRUE(start());
  choose_players();
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  for (int i = 0; i < 15; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  ASSERT_EQ(game_start_services().save_game(*game, "first.gax"), Game_Start_Services::STARTED);
  EXPECT_EQ(the_panel_system.get_current_panel(), game_screen());
  EXPECT_STREQ(game->get_saved_game_name(), "first");
  const std::vector<std::string> saved = world_state();
  // The game goes on and changes before it is loaded again.
  for (int i = 0; i < 15; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  ASSERT_NE(world_state(), saved);
  ASSERT_EQ(game_start_services().load_saved_game(*game, "first.gax", 0), Game_Start_Services::STARTED);
  ui::flush_deferred_destroys();
  ASSERT_NE(game_screen(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), game_screen());
  EXPECT_EQ(game->game_mode, 4);
  EXPECT_EQ(world_state(), saved);
  EXPECT_EQ(game->get_loaded_from_save(), 1);
  // The computers are computers again (their slots say so to the world).
  EXPECT_EQ(game->slot_states[2], SLOT_COMPUTER);
  EXPECT_EQ(game->slot_states[1], SLOT_HUMAN);
}

// The record option of the setup: the game start writes a recorded game (".mgx" in the
// saved-game folder) and records on from it; the recording, closed and replayed from the
// Load Saved Game Screen's path, brings back the same world at the same world time.
TEST_F(Game_Alone, ARecordedGameReplaysToTheSameWorld) {
  ASSERT_TRUE(start());
  choose_players();
  game->set_record_game(1);
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  ASSERT_NE(the_comm_recorder, nullptr);
  EXPECT_GT(the_comm_recorder->recording, 0);
  std::vector<fs::path> recordings;
  for (const auto& e : fs::directory_iterator(folder / "savegame"))
    if (e.path().extension() == ".mgx") recordings.push_back(e.path());
  ASSERT_EQ(recordings.size(), 1u);
  const std::string name = recordings[0].filename().string();
  EXPECT_EQ(name.rfind("Recorded game - ", 0), 0u) << name;
  for (int i = 0; i < 30; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  const uint32_t end_time = game->world->time;
  ASSERT_GT(end_time, 0u);
  const std::vector<std::string> recorded = world_state();
  ASSERT_EQ(game_start_services().load_saved_game(*game, name.c_str(), 3), Game_Start_Services::STARTED);
  ui::flush_deferred_destroys();
  EXPECT_GT(the_comm_recorder->replaying, 0);
  ASSERT_NE(game_screen(), nullptr);
  EXPECT_TRUE(game_screen()->is_replay_restart_shown()) << "the controls show while it plays back";
  for (int i = 0; i < 3000 && game->world->time < end_time; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  ASSERT_EQ(game->world->time, end_time);
  EXPECT_EQ(world_state(), recorded);
  the_comm_recorder->close();
}

TEST_F(Game_Alone, FailuresLeaveAUsableScreenAndKeepFiles) {
  ASSERT_TRUE(start());
  panel* menu_screen = menu();
  ASSERT_NE(menu_screen, nullptr);
  // No player at all: the start fails and the screen before comes back.
  choose_players();
  for (int p = 1; p <= 8; ++p) game_start_services().set_player_state(p, 0);
  EXPECT_EQ(game_start_services().start_game(*game), Game_Start_Services::FAILED);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr);
  EXPECT_EQ(game_screen(), nullptr);

  // A damaged saved game: back to the menu (no load screen is up), the file kept.
  std::ofstream(folder / "savegame" / "broken.gax") << "not a saved game";
  EXPECT_EQ(game_start_services().load_saved_game(*game, "broken.gax", 0), Game_Start_Services::FAILED);
  ui::flush_deferred_destroys();
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  EXPECT_TRUE(fs::exists(folder / "savegame" / "broken.gax"));
  // With the load screen up, a failed load goes back to it.
  auto* load = new VORSK_Screen_Load_Game();
  ASSERT_FALSE(load->error);
  the_panel_system.set_current_panel("Load Saved Game Screen", 0);
  EXPECT_EQ(game_start_services().load_saved_game(*game, "broken.gax", 0), Game_Start_Services::FAILED);
  EXPECT_EQ(the_panel_system.get_current_panel(), load);

  // Names that lead out of the saved-game folder are refused before anything is read.
  for (const char* name : {"../escape.gax", "sub/dir.gax", "c:x.gax", ""})
    EXPECT_EQ(game_start_services().load_saved_game(*game, name, 0), Game_Start_Services::FAILED) << name;

  // A game to save: a save that cannot be written keeps the file before it.
  choose_players();
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  ASSERT_EQ(game_start_services().save_game(*game, "keep.gax"), Game_Start_Services::STARTED);
  const std::string first = file_bytes("keep.gax");
  ASSERT_FALSE(first.empty());
  for (int i = 0; i < 5; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  // The folder holds a folder where the new file's temporary twin would go.
  fs::create_directories(folder / "savegame" / "keep.gax.part" / "x");
  EXPECT_EQ(game_start_services().save_game(*game, "keep.gax"), Game_Start_Services::FAILED);
  EXPECT_EQ(file_bytes("keep.gax"), first);
  for (const char* name : {"../out.gax", "a\\b.gax"})
    EXPECT_EQ(game_start_services().save_game(*game, name), Game_Start_Services::FAILED) << name;
  EXPECT_FALSE(fs::exists(folder / "out.gax"));
}

TEST_F(Game_Alone, NestedIdleRunsNoSecondGameUpdate) {
  ASSERT_TRUE(start());
  choose_players();
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  platform::advance_manual_time(100);
  game->handle_idle();
  const uint32_t t = game->world->time;
  // As from a dialog's own loop inside the game update.
  game->idle_busy = 1;
  platform::advance_manual_time(100);
  EXPECT_EQ(game->handle_idle(), 0);
  EXPECT_EQ(game->world->time, t);
  game->idle_busy = 0;
  platform::advance_manual_time(100);
  EXPECT_NE(game->handle_idle(), 0);
  EXPECT_GT(game->world->time, t);
}

// Start pressed with a real click on the setup screen: the Game Screen that comes up takes
// the mouse (nothing of the setup screen holds the capture or the focus).
TEST_F(Game_Alone, ClickedStartLeavesTheMouseToTheGameScreen) {
  ASSERT_TRUE(start());
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(0);
  }
  auto* setup = dynamic_cast<VORSK_Screen_MP_Setup*>(the_panel_system.find_panel("MP Setup Screen"));
  ASSERT_NE(setup, nullptr);
  choose_players();
  platform::script_target(game->main_window);
  panel* b = setup->start_button;
  const int x = b->get_x() + b->get_width() / 2, y = b->get_y() + b->get_height() / 2;
  int pumps = 0;
  bool clicked = false, seen = false;
  panel* capture = nullptr;
  panel* focus = nullptr;
  panel* modal = nullptr;
  int mode = 0;
  const int hook = platform::add_pump_hook([&] {
    if (++pumps == 200000) game->close_window();
    if (!clicked && game->input_enabled) {
      clicked = true;
      platform::script_click(1, x, y);
    } else if (clicked && !seen && game_screen() && the_panel_system.get_current_panel() == game_screen()) {
      seen = true;
      ui::flush_deferred_destroys();
      capture = the_panel_system.get_mouse_capture_panel();
      focus = the_panel_system.get_focus_panel();
      modal = the_panel_system.get_modal_panel();
      mode = game->game_mode;
      game->close_window();
    }
  });
  game->run();
  platform::remove_pump_hook(hook);
  ASSERT_TRUE(seen);
  EXPECT_EQ(capture, nullptr);
  EXPECT_EQ(focus, nullptr);
  EXPECT_EQ(modal, nullptr);
  // Read while the game runs: closing the window leaves the game.
  EXPECT_EQ(mode, 4);
}

// The menu's quit question on the Game Screen: No goes back to the game, Yes to the Main
// Menu with the world emptied.
TEST_F(Game_Alone, QuitQuestionLeavesForTheMainMenu) {
  ASSERT_TRUE(start());
  choose_players();
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  ui::flush_deferred_destroys();
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_NE(screen, nullptr);
  for (int answer : {1, 0}) {
    ASSERT_TRUE(screen->popup_yes_no_dialog_by_id(3101, "QuitGameDialog", 450, 100));
    panel* question = the_panel_system.find_panel("QuitGameDialog");
    ASSERT_NE(question, nullptr);
    {
      ui::Dispatch_Guard guard;
      screen->action(question, answer, 0, 0);
    }
    ui::flush_deferred_destroys();
    EXPECT_EQ(the_panel_system.find_panel("QuitGameDialog"), nullptr) << answer;
    if (answer == 1) {
      EXPECT_EQ(game->game_mode, 4);
      EXPECT_EQ(game_screen(), screen);
    }
  }
  EXPECT_EQ(game_screen(), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  EXPECT_EQ(game->game_mode, 2);
  EXPECT_EQ(game->world->players.size(), 0u);
}
