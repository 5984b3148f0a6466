// Starting, saving and loading a game alone: the slot and civilisation rules as tables, and
// the program on the headless backend with the default data from the Main Menu's state
// through a running Game Screen, a saved game and its load.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ai/vorsk_main_decision_ai.h"
#include "app/core/bitmap_file.h"
#include "app/core/chat_log.h"
#include "app/core/vorsk_hotkey_table.h"
#include "app/game_start_rules.h"
#include "app/vorsk_game.h"
#include "app/vorsk_game_video.h"
#include "comm/kvo_comm_recorder.h"
#include "comm/kvo_command.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "media/kvo_wave_buffer.h"
#include "media/mouseptr.h"
#include "objects/kvo_object_list.h"
#include "objects/kvo_static_object.h"
#include "objects/vorsk_building_object.h"
#include "objects/vorsk_notices.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/video.h"
#include "platform/scripted_input.h"
#include "platform/window.h"
#include "scenario/kvo_campaign.h"
#include "scenario/kvo_scenario.h"
#include "world/kvo_visible_map.h"
#include "screens/command_area_data.h"
#include "app/vorsk_game_start.h"
#include "screens/menu_dialog.h"
#include "screens/replay_control_set.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/tpnl_inv.h"
#include "screens/tpnl_obj.h"
#include "screens/vorsk_screen_achievements.h"
#include "screens/vorsk_screen_game.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "testing/golden_picture.h"
#include "testing/temp_dir.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_msg.h"
#include "ui/pnl_txt.h"
#include "units/movement/kvo_path_finder.h"
#include "view/view.h"
#include "view/vorsk_diamond_map_view.h"
#include "view/vorsk_main_view.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "world/kvo_master_animated_object.h"
#include "world/kvo_master_static_object.h"
#include "world/kvo_obstruction_index.h"
#include "world/kvo_player.h"
#include "world/vorsk_player.h"
#include "world/vorsk_world.h"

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
  // The game alone of three players started from the setup, its old screens gone.
  bool start_alone() {
    if (!start()) return false;
    choose_players();
    if (game_start_services().start_game(*game) != Game_Start_Services::STARTED) return false;
    ui::flush_deferred_destroys();
    return true;
  }
  // The game's recording (the one ".mgx" of the saved-game folder) loaded to play back, as
  // the Load Saved Game Screen loads it; true when it plays.
  bool replay_the_recording() {
    std::string name;
    for (const auto& e : fs::directory_iterator(folder / "savegame"))
      if (e.path().extension() == ".mgx") name = e.path().filename().string();
    if (name.empty() || game_start_services().load_saved_game(*game, name.c_str(), 3) != Game_Start_Services::STARTED)
      return false;
    ui::flush_deferred_destroys();
    return true;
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
  ASSERT_TRUE(start_alone());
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

// A machine that becomes the host without the rule engine makes it, gives every computer
// player without an AI one, and writes out the rule files for them again.
TEST_F(Game_Alone, ANewHostTakesOverTheComputerPlayers) {
  ASSERT_TRUE(start_alone());
  auto* w = dynamic_cast<VORSK_World*>(game->world);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->rule_system, nullptr);
  auto* computer = dynamic_cast<VORSK_Player*>(w->players[3].get());
  ASSERT_TRUE(computer && computer->ai);
  // As on a machine that did not run the computer players.
  w->delete_rule_system();
  computer->ai.reset();
  const fs::path rules = VORSK_World::rule_folder();
  fs::remove_all(rules);
  game->ai_setup_request = 1;
  platform::advance_manual_time(100);
  game->handle_idle();
  EXPECT_EQ(game->ai_setup_request, 0);
  EXPECT_NE(w->rule_system, nullptr);
  EXPECT_NE(computer->ai, nullptr);
  EXPECT_NE(dynamic_cast<VORSK_Player*>(w->players[2].get())->ai, nullptr);
  size_t written = 0;
  for (const auto& e : fs::directory_iterator(rules)) written += e.path().extension() == ".per";
  EXPECT_EQ(written, 54u);
}

// A scenario game takes its players from the scenario: one per active slot, the first human
// slot played by the player, each with the slot's civilisation, name and objects; and the
// start video it names (this test's folder has no videos, so its end leads straight into play).
TEST_F(Game_Alone, AScenarioGameTakesItsPlayersNamesAndVideosFromTheScenario) {
  ASSERT_TRUE(start_alone());
  auto* w = dynamic_cast<VORSK_World*>(game->world);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->players.size(), 4u);
  // The scenario is written from this game, with its first player a computer and its second
  // the human, so the human is not in the first slot.
  w->players[1]->computer_player = 1;
  w->players[2]->computer_player = 0;
  const std::string names[] = {"", "Ostrava", "Tilde", "Brann"};
  std::array<std::vector<int32_t>, 4> ids;
  std::array<int16_t, 4> civs{};
  for (int k = 1; k <= 3; ++k) {
    w->players[size_t(k)]->name = names[k];
    civs[size_t(k)] = w->players[size_t(k)]->civilization;
    for (KVO_Static_Object* o : w->players[size_t(k)]->objects->listed()) ids[size_t(k)].push_back(o->id);
    std::sort(ids[size_t(k)].begin(), ids[size_t(k)].end());
  }
  ASSERT_NE(w->scenario_info, nullptr);
  w->scenario_info->set_media_name(KVO_Scenario::START_VIDEO, "opening");
  w->scenario_info->set_media_name(KVO_Scenario::VICTORY_VIDEO, "triumph");
  // Each slot's stores are its player's when written, and come back to whoever plays it.
  for (int k = 1; k <= 3; ++k) w->players[size_t(k)]->set_attribute(2, float(1000 + k));
  w->scenario_info->set_message(2, "The duel is won.");
  // The scenario folder is this test's own, not the build's.
  fs::remove(folder / "scenario");
  fs::create_directories(folder / "scenario");
  ASSERT_TRUE(w->save_scenario("duel.scx"));
  // Back to the menus, as a player who starts a scenario is.
  game->leave_game();
  ui::flush_deferred_destroys();
  ASSERT_EQ(game_screen(), nullptr);

  // Whatever the setup held before, the scenario decides.
  game->set_number_players(7);
  for (int i = 0; i < 8; ++i) game->settings().set_slot_civilization(i, 1);
  ASSERT_EQ(game->start_scenario("duel", 0), 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(game->game_mode, 4) << "the start video could not play: play started";
  EXPECT_NE(game_screen(), nullptr);
  w = dynamic_cast<VORSK_World*>(game->world);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(game->is_scenario_game());
  EXPECT_EQ(game->get_number_players(), 3);
  ASSERT_EQ(w->players.size(), 4u) << "Gaia and the three active slots";
  // The human of slot 2 plays as world player 1, the computers follow in slot order.
  const int from[] = {0, 2, 1, 3};
  for (int k = 1; k <= 3; ++k) {
    KVO_Player* p = w->players[size_t(k)].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, names[from[k]]) << "player " << k;
    EXPECT_EQ(p->civilization, civs[size_t(from[k])]) << "player " << k;
    EXPECT_EQ(p->is_computer_player(), k != 1) << "player " << k;
    std::vector<int32_t> got;
    for (KVO_Static_Object* o : p->objects->listed()) got.push_back(o->id);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, ids[size_t(from[k])]) << "player " << k << " has the objects of slot " << from[k] - 1;
    EXPECT_FLOAT_EQ(p->attribute(2), float(1000 + from[k])) << "player " << k << " has the stores of its slot";
  }
  EXPECT_EQ(w->scenario_info->get_message(2), "The duel is won.") << "the victory text for the Aftermath Screen";
  EXPECT_EQ(w->local_player, 1);
  EXPECT_EQ(game->slot_states[1], SLOT_HUMAN);
  EXPECT_EQ(game->slot_states[2], SLOT_COMPUTER);
  EXPECT_EQ(game->slot_states[4], 0);
  ASSERT_NE(w->scenario_info, nullptr);
  EXPECT_EQ(w->scenario_info->get_media_name(KVO_Scenario::START_VIDEO), "opening");
  EXPECT_EQ(w->scenario_info->get_media_name(KVO_Scenario::VICTORY_VIDEO), "triumph");

  // A scenario that is missing, outside the scenario folder or no scenario starts nothing.
  EXPECT_EQ(game->start_scenario("missing", 1), 0);
  EXPECT_EQ(game->start_scenario("../duel", 1), 0) << "only the scenario folder's files";
  std::ofstream(folder / "scenario" / "empty.scx", std::ios::binary).close();
  EXPECT_EQ(game->start_scenario("empty", 1), 0);
}

// ---- videos ------------------------------------------------------------------------------------

// Scenario games alone with the game's own videos in the folder's video folder.
class Game_Video : public Game_Alone {
 protected:
  void SetUp() override {
    Game_Alone::SetUp();
    if (IsSkipped()) return;
    const fs::path built = fs::path(SKARN_GAME_DIR) / "avi";
    if (!fs::exists(built / "opening.avi")) GTEST_SKIP() << "the videos are built with the game";
    fs::create_directories(folder / "avi");
    for (const char* name : {"opening.avi", "victory.avi"}) fs::create_symlink(built / name, folder / "avi" / name);
    // A video cut short, as a broken download leaves it.
    std::ifstream in(built / "opening.avi", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(folder / "avi" / "cut.avi", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 200));
  }
  // A scenario of the game alone whose start video is `video`, started from the menus.
  bool start_scenario_with(const char* video) {
    const bool again = game != nullptr;
    if (again) {
      choose_players();
      if (game_start_services().start_game(*game) != Game_Start_Services::STARTED) return false;
      ui::flush_deferred_destroys();
    } else if (!start_alone()) {
      return false;
    }
    if (!game->world || !game->world->scenario_info) return false;
    game->world->scenario_info->set_media_name(KVO_Scenario::START_VIDEO, video);
    fs::remove_all(folder / "scenario");
    fs::create_directories(folder / "scenario");
    if (!game->world->save_scenario("movie.scx")) return false;
    game->leave_game();
    ui::flush_deferred_destroys();
    const int started = game->start_scenario("movie", 0);
    ui::flush_deferred_destroys();
    return started == 1;
  }
  std::uint64_t screen_digest() {
    const platform::Display_Surface* s = game->draw_system->back_buffer->get_surface();
    std::uint64_t h = 1469598103934665603ull;
    for (std::int32_t i = 0; i < s->pitch() * s->height(); ++i) h = (h ^ s->pixel_memory()[i]) * 1099511628211ull;
    return h;
  }
  // Idle passes for `ms` of the clock, 50 ms apart, while the video mode lasts.
  void play_for(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms && game->game_mode == 1; t += 50) {
      platform::advance_manual_time(50);
      game->handle_idle();
    }
  }
};

// The start video plays full-size in the video mode, its frames reaching the screen at its
// own pace; the watch sees it playing, then stopped at its end, and play starts.
TEST_F(Game_Video, AStartVideoPlaysAndThenPlayStarts) {
  ASSERT_TRUE(start_scenario_with("opening"));
  ASSERT_EQ(game->game_mode, 1) << "the video mode";
  ASSERT_TRUE(game->video_window);
  EXPECT_TRUE(game->is_video_playing());
  EXPECT_STREQ(game->video_window->mode_text(), "playing");
  EXPECT_EQ(game->video_scale, 2) << "doubled where it fits";
  EXPECT_EQ(game_screen(), nullptr) << "no play before the video's end";
  // The video's own palette is on the display.
  EXPECT_EQ(game->draw_system->palette[200], game->video_window->palette()[200]);
  const std::uint64_t first = screen_digest();
  play_for(1000);
  EXPECT_GE(game->video_window->frame_number(), 11);
  EXPECT_NE(screen_digest(), first) << "later frames reach the screen";
  // The video lasts six seconds: its end, seen by the watch within a second, starts play.
  play_for(4000);
  EXPECT_EQ(game->game_mode, 1) << "still playing after five seconds";
  play_for(3000);
  ui::flush_deferred_destroys();
  EXPECT_EQ(game->game_mode, 4);
  EXPECT_FALSE(game->video_window);
  EXPECT_NE(game_screen(), nullptr);
  EXPECT_EQ(game->in_video_mode, 0);
  EXPECT_NE(game->draw_system->palette[200], platform::Palette_Entry{}) << "the game's palette is back";
}

// Escape, Space, Enter and either mouse button each end a playing video at once; an end
// video leads to the Achievements Screen.
TEST_F(Game_Video, KeysAndClicksSkipAVideo) {
  ASSERT_TRUE(start_alone());
  struct Case {
    unsigned message;
    unsigned wparam;
  } const cases[] = {{platform::WM_KEYDOWN, platform::VK_ESCAPE}, {platform::WM_KEYDOWN, platform::VK_SPACE},
                     {platform::WM_KEYDOWN, platform::VK_RETURN}, {platform::WM_LBUTTONDOWN, 0},
                     {platform::WM_RBUTTONDOWN, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(play_video(*game, VIDEO_END, "victory"), 1) << c.message;
    ASSERT_EQ(game->game_mode, 1);
    // Other keys do not end it.
    game->wnd_proc(game->main_window, platform::WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(game->video_window) << c.message;
    game->wnd_proc(game->main_window, c.message, c.wparam, 0);
    EXPECT_FALSE(game->video_window) << c.message << " " << c.wparam;
    EXPECT_EQ(game->game_mode, 2) << c.message;
    const panel* current = the_panel_system.get_current_panel();
    EXPECT_STREQ(current ? current->get_name() : "", "Achievements Screen") << c.message;
  }
}

// In a session no video plays; alone the same call plays it.
TEST_F(Game_Video, NoVideoPlaysInASession) {
  ASSERT_TRUE(start());
  game->set_multiplayer(1);
  EXPECT_EQ(play_video(*game, VIDEO_END, "victory"), 0);
  EXPECT_FALSE(game->video_window);
  game->set_multiplayer(0);
  EXPECT_EQ(play_video(*game, VIDEO_END, "victory"), 1);
  EXPECT_TRUE(game->video_window);
  end_video(*game, 1);
}

// A start video that is missing, cut short, or named with a path out of the video folder
// goes straight into play; the cut one is told in one line of the log.
TEST_F(Game_Video, AMissingOrCutVideoGoesStraightIntoPlay) {
  for (const char* video : {"nowhere", "cut", "..\\avi\\opening", "../avi/opening"}) {
    testing::internal::CaptureStderr();
    const bool started = start_scenario_with(video);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << video;
    if (std::string(video) == "cut") {
      EXPECT_NE(log.find("video: avi\\cut.avi: "), std::string::npos) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    } else {
      EXPECT_EQ(log.find("video:"), std::string::npos) << log;
    }
    EXPECT_EQ(game->game_mode, 4) << video;
    EXPECT_FALSE(game->video_window) << video;
    EXPECT_NE(game_screen(), nullptr) << video;
    game->leave_game();
    ui::flush_deferred_destroys();
  }
}

// Deactivation pauses the video (its frame and its end wait), activation resumes it.
TEST_F(Game_Video, DeactivationPausesAndActivationResumes) {
  ASSERT_TRUE(start_scenario_with("opening"));
  ASSERT_TRUE(game->video_window);
  play_for(500);
  game->wnd_proc(game->main_window, platform::WM_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(game->video_paused, 1);
  EXPECT_STREQ(game->video_window->mode_text(), "paused");
  const std::int64_t frame = game->video_window->frame_number();
  play_for(10000);
  ASSERT_TRUE(game->video_window) << "a paused video does not end";
  EXPECT_EQ(game->video_window->frame_number(), frame);
  game->wnd_proc(game->main_window, platform::WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(game->video_paused, 0);
  EXPECT_STREQ(game->video_window->mode_text(), "playing");
  play_for(500);
  EXPECT_GT(game->video_window->frame_number(), frame);
}

// A computer player of a scenario learns from one play to the next: its learning file is
// named after the scenario played, written in "learn" when the game ends while its script
// asks for it (sn 105 at 1), and read when the scenario starts again.
TEST_F(Game_Alone, AComputerPlayerOfAScenarioKeepsItsLearningFile) {
  ASSERT_TRUE(start_alone());
  auto* w = dynamic_cast<VORSK_World*>(game->world);
  ASSERT_NE(w, nullptr);
  fs::remove_all(folder / "scenario");
  fs::create_directories(folder / "scenario");
  fs::remove_all(folder / "learn");
  ASSERT_TRUE(w->save_scenario("raid.scx"));
  game->leave_game();
  ui::flush_deferred_destroys();
  auto computer = [&]() -> VORSK_Main_Decision_AI* {
    auto* world = dynamic_cast<VORSK_World*>(game->world);
    for (size_t k = 1; world && k < world->players.size(); ++k)
      if (auto* p = dynamic_cast<VORSK_Player*>(world->players[k].get()); p && p->is_computer_player() && p->ai)
        return p->ai.get();
    return nullptr;
  };
  ASSERT_EQ(game->start_scenario("raid", 0), 1);
  ui::flush_deferred_destroys();
  VORSK_Main_Decision_AI* ai = computer();
  ASSERT_NE(ai, nullptr);
  VORSK_Information_AI& info = ai->information_ai;
  const std::string name = info.learning_file;
  ASSERT_EQ(name.rfind("learn\\raid", 0), 0u) << name;
  for (int i = 0; i < 3; ++i) info.record_attack_at(0, uint8_t(5 + 20 * i), 9, 1, uint8_t(info.player_number), 0, 0, 100 * i, -1);
  ai->tactical_ai.set_strategic_number(105, 1);
  game->leave_game();
  ui::flush_deferred_destroys();
  const fs::path file = folder / "learn" / name.substr(6);
  ASSERT_TRUE(fs::exists(file)) << file;

  ASSERT_EQ(game->start_scenario("raid", 0), 1);
  ui::flush_deferred_destroys();
  ai = computer();
  ASSERT_NE(ai, nullptr);
  int32_t suffered = 0, used = 0;
  for (const auto& s : ai->information_ai.sectors) suffered += s.suffered;
  for (const auto& a : ai->information_ai.attacks) used += a.used != -1;
  EXPECT_EQ(suffered, 3) << "the three attacks learned";
  EXPECT_EQ(used, 3);
  // Learning off: the next end writes nothing over it.
  const auto before = fs::last_write_time(file);
  ai->information_ai.record_attack_at(0, 1, 1, 1, uint8_t(ai->information_ai.player_number), 0, 0, 999, -1);
  ai->tactical_ai.set_strategic_number(105, 2);
  game->leave_game();
  ui::flush_deferred_destroys();
  EXPECT_EQ(fs::last_write_time(file), before);
}

// The Game Screen over a running default-world game, as drawn at each screen size, kept as
// checksums of its palette indices (SKARN_UPDATE_GOLDEN=1 writes them anew). With
// SKARN_GAME_SCREEN_PICTURES=folder each picture is written there too, for the program test
// that compares them with what a real display shows.
TEST_F(Game_Alone, TheGameScreenPictureAtEachScreenSize) {
  const fs::path golden = fs::path(SKARN_SOURCE_DIR) / "app/tests/golden/game_screen.txt";
  std::map<std::string, std::string> expected;
  {
    std::ifstream in(golden);
    std::string size, hash;
    while (in >> size >> hash) expected[size] = hash;
  }
  std::ostringstream now;
  platform::display_simulation::set_desktop_mode({1280, 1024, 8});
  const int sizes[3][2] = {{800, 600}, {1024, 768}, {1280, 1024}};
  for (const auto& s : sizes) {
    fs::remove_all(box.config);
    fs::create_directories(box.config);
    platform::use_manual_clock(100000);
    ASSERT_TRUE(start_land_game(2, 5, s[0], s[1])) << s[0];
    // Two seconds of play with the pointer resting mid-map (at the window's edge it would
    // scroll): the world steps and every panel follows it.
    platform::set_cursor_pos(s[0] / 2, s[1] / 3);
    for (int i = 0; i < 20; ++i) {
      platform::advance_manual_time(100);
      game->handle_idle();
    }
    // The whole screen as its paint draws it.
    VORSK_Screen_Game* screen = game_screen();
    ASSERT_NE(screen, nullptr);
    screen->set_redraw(2);
    screen->handle_paint();
    int w = 0, h = 0;
    const uint64_t hash = screen_hash(&w, &h);
    EXPECT_EQ(w, s[0]);
    EXPECT_EQ(h, s[1]);
    const std::string key = std::to_string(w) + "x" + std::to_string(h);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    now << key << " " << hex << "\n";
    if (const char* pictures = std::getenv("SKARN_GAME_SCREEN_PICTURES")) {
      KVO_Draw_Area* area = game->main_render_area();
      ASSERT_TRUE(area->lock("test"));
      EXPECT_EQ(write_bmp8(std::string(pictures) + "/game_screen_" + key + ".bmp", area->width, area->height,
                           area->rows[0], area->pitch, game->draw_system->palette),
                1);
      area->unlock("test");
    }
    if (!testing_support::updating_goldens() && expected[key] != hex) {
      // Only checksums are kept: the new picture is left for a person to look at.
      const std::string shot = testing_support::test_output_folder() + "/game_screen_" + key + ".bmp";
      KVO_Draw_Area* area = game->main_render_area();
      if (area->lock("test")) {
        write_bmp8(shot, area->width, area->height, area->rows[0], area->pitch, game->draw_system->palette);
        area->unlock("test");
      }
      ADD_FAILURE() << key << ": checksum " << hex << ", golden " << expected[key] << "; the picture is " << shot;
    }
    install_game_start_services(nullptr);
    game.reset();
    ui::flush_deferred_destroys();
  }
  platform::display_simulation::set_desktop_mode({1024, 768, 8});
  if (testing_support::updating_goldens()) {
    std::ofstream(golden) << now.str();
    GTEST_SKIP() << "golden checksums written, nothing compared";
  }
  EXPECT_EQ(expected.size(), 3u) << "a golden checksum for each of the three sizes";
}

// A text shown over the map and taken away again leaves the map as a full redraw draws it:
// the map's own frame only draws what changed in it, so what was under the text must count
// as changed once the text goes, and the pixels a scroll carries off with a text that stays
// must not stay. Each case shows a text, plays on, takes it away (or scrolls under it), and
// compares the next ordinary frame with the whole screen drawn anew.
TEST_F(Game_Alone, TextsOverTheMapLeaveNothingBehindWhenTheyGo) {
  struct Case {
    const char* name;
    std::function<void(VORSK_Screen_Game&)> show, hide;
    bool status_line_after = false;   // the status line shows at the end
  };
  const std::vector<Case> cases = {
      {"nothing shown", [](VORSK_Screen_Game&) {}, [](VORSK_Screen_Game&) {}},
      // The pause key, and the screen told of the pause and the resume as the communications
      // handler tells it in the program.
      {"the pause",
       [](VORSK_Screen_Game& s) {
         s.toggle_pause();
         s.show_pause_message();
       },
       [](VORSK_Screen_Game& s) {
         s.toggle_pause();
         s.hide_pause_message();
       }},
      {"waiting for a player", [](VORSK_Screen_Game& s) { s.show_status_message(1, nullptr, 0); },
       [](VORSK_Screen_Game& s) { s.show_status_message(0, nullptr, 0); }},
      {"the status line's text changed",
       [](VORSK_Screen_Game& s) { s.show_status_message(1, nullptr, 1); },
       [](VORSK_Screen_Game& s) { s.show_pause_message(); }, true},
      // The map scrolls under the line that stays: the screen's move carries the line's
      // pixels along, and they must not stay where it carried them.
      {"the map scrolled", [](VORSK_Screen_Game&) { platform::set_cursor_pos(0, 200); },
       [](VORSK_Screen_Game&) { platform::set_cursor_pos(400, 200); }},
      {"the map scrolled under the status line",
       [](VORSK_Screen_Game& s) {
         s.show_status_message(1, nullptr, 0);
         platform::set_cursor_pos(0, 200);
       },
       [](VORSK_Screen_Game&) { platform::set_cursor_pos(400, 200); }, true},
      {"a chat line", [](VORSK_Screen_Game& s) {
         s.add_message("a line of chat across the map", 0);
         s.show_chat_lines(the_chat_log->get_position());
       },
       // Its time runs out in the next pass.
       [](VORSK_Screen_Game&) { platform::advance_manual_time(12000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::use_manual_clock(100000);
    ASSERT_TRUE(start_land_game(2, 5, 800, 600));
    platform::set_cursor_pos(400, 200);
    VORSK_Screen_Game* screen = game_screen();
    ASSERT_NE(screen, nullptr);
    auto play = [&](int steps) {
      for (int i = 0; i < steps; ++i) {
        platform::advance_manual_time(100);
        game->handle_idle();
        screen->handle_paint();
      }
    };
    play(10);
    const std::pair<int32_t, int32_t> origin{screen->map_view->scroll_x(), screen->map_view->scroll_y()};
    c.show(*screen);
    play(3);
    if (std::strstr(c.name, "scrolled")) {
      EXPECT_NE(std::make_pair(screen->map_view->scroll_x(), screen->map_view->scroll_y()), origin) << "no scroll";
    }
    if (std::strcmp(c.name, "the pause") == 0) {
      EXPECT_TRUE(game->is_paused(1));
      EXPECT_TRUE(screen->status_message->get_active());
    }
    c.hide(*screen);
    play(2);
    EXPECT_EQ(screen->status_message->get_active() != 0, c.status_line_after);
    EXPECT_FALSE(game->is_paused(1));
    for (pnl_msg* m : screen->chat_lines) EXPECT_FALSE(m && m->get_shown());
    int w = 0, h = 0;
    const uint64_t frame = screen_hash(&w, &h);
    screen->set_redraw(2);
    screen->handle_paint();
    EXPECT_EQ(screen_hash(&w, &h), frame) << "the last frame differs from the whole screen drawn again";
    install_game_start_services(nullptr);
    game.reset();
    ui::flush_deferred_destroys();
  }
}

// A campaign game plays the profile's current scenario of its campaign file: the scenario's
// players with their civilisations (whatever the setup held), computers under the
// scenario's names and the player under the profile's; winning it completes the scenario in
// the profile and moves the profile on to the next one.
TEST_F(Game_Alone, ACampaignGamePlaysTheProfilesScenarioAndWinningMovesItOn) {
  ASSERT_TRUE(start_alone());
  auto* w = dynamic_cast<VORSK_World*>(game->world);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->players.size(), 4u);
  w->players[1]->computer_player = 1;
  w->players[2]->computer_player = 0;
  const std::string names[] = {"", "Ostrava", "Tilde", "Brann"};
  std::array<int16_t, 4> civs{};
  std::array<size_t, 4> objects{};
  for (int k = 1; k <= 3; ++k) {
    w->players[size_t(k)]->name = names[k];
    civs[size_t(k)] = w->players[size_t(k)]->civilization;
    objects[size_t(k)] = w->players[size_t(k)]->objects->listed().size();
  }
  fs::remove(folder / "scenario");
  fs::create_directories(folder / "scenario");
  ASSERT_TRUE(w->save_scenario("duel.scx"));
  game->leave_game();
  ui::flush_deferred_destroys();

  // A campaign of two scenarios, both this one, in the game's own campaign folder.
  fs::remove(folder / "campaign");
  fs::create_directories(folder / "campaign");
  const std::string campaigns = game->prog_info->folder(program_info::CAMPAIGN_FOLDER);
  const std::string scenarios = game->prog_info->folder(program_info::SCENARIO_FOLDER);
  KVO_Campaign made(campaigns, "saga.cpx", "Saga", {"duel.scx", "duel.scx"}, {"First blood", "Second"}, scenarios);
  ASSERT_EQ(made.get_scenario_count(), 2);
  ASSERT_NE(game->game_info, nullptr);
  ASSERT_TRUE(game->game_info->add_profile("Wren"));
  const int profile = game->game_info->get_profile_count() - 1;
  ASSERT_TRUE(game->game_info->select_profile(profile));
  game->scan_campaign_files();
  ASSERT_EQ(game->game_info->get_campaign_count(), 1);
  ASSERT_TRUE(game->game_info->select_campaign(0));
  ASSERT_TRUE(game->game_info->set_scenario_position(0, true));

  // The settings a campaign's mission start makes: the scenario's active players in slots,
  // the first human's in front; the setup's civilisations are not the scenario's.
  game->set_game_type(4);
  const int order[] = {1, 0, 2};   // the human of scenario slot 1 plays setup slot 0
  for (int k = 0; k < 8; ++k) {
    game->settings().set_slot_player_index(k, k < 3 ? order[k] : k);
    game->settings().set_slot_color(k, (k < 3 ? order[k] : k) + 1);
    game->settings().set_slot_civilization(k, 30);
    game->set_team(k, 1);
  }
  game->set_number_players(3);
  for (int slot = 1; slot <= 8; ++slot)
    game->slot_states[slot] = slot > 3 ? 0 : slot == 1 ? SLOT_HUMAN : SLOT_COMPUTER;
  ASSERT_EQ(game->start_game(1), 1);
  ui::flush_deferred_destroys();
  EXPECT_NE(game_screen(), nullptr);
  w = dynamic_cast<VORSK_World*>(game->world);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(game->is_campaign_game());
  ASSERT_EQ(w->players.size(), 4u);
  // Positions go by colour: the human (colour 2) plays position 2 as game player 1.
  const char* const want_name[] = {"", "Wren", "Ostrava", "Brann"};
  const int from[] = {0, 2, 1, 3};
  for (int k = 1; k <= 3; ++k) {
    KVO_Player* p = w->players[size_t(k)].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, want_name[k]) << "player " << k;
    EXPECT_EQ(p->civilization, civs[size_t(from[k])]) << "player " << k << ": the scenario's civilisation";
    EXPECT_EQ(p->objects->listed().size(), objects[size_t(from[k])]) << "player " << k;
  }
  EXPECT_EQ(w->campaign_position, (std::array<int32_t, 3>{0, profile, 0}));
  EXPECT_FALSE(game->game_info->is_scenario_completed(0));
  EXPECT_FALSE(game->game_info->set_scenario_position(1, false)) << "the second is not open yet";

  // The player wins: the profile's progress moves on, and is in the player file.
  for (int k = 2; k <= 3; ++k) w->players[size_t(k)]->declare_lost();
  EXPECT_EQ(w->check_game_over(), KVO_Game_World::STATE_GAME_OVER);
  // The next scenario is open to choose; the current one stays until the player chooses.
  EXPECT_TRUE(game->game_info->is_scenario_completed(0));
  EXPECT_EQ(game->game_info->get_scenario_names(nullptr).size(), 2u);
  {
    KVO_Game_Info again(game->game_info->file_name());
    ASSERT_TRUE(again.select_profile(profile));
    again.set_campaigns(scan_campaign_folder(campaigns));
    ASSERT_TRUE(again.select_campaign(0));
    EXPECT_TRUE(again.is_scenario_completed(0));
    EXPECT_TRUE(again.set_scenario_position(1, false)) << "the second is open";
  }
  game->leave_game();
  ui::flush_deferred_destroys();

  // A campaign whose scenario cannot be read starts nothing and leaves a usable screen.
  const fs::path file = folder / "campaign" / "saga.cpx";
  std::vector<uint8_t> bytes = testing_support::read_file_bytes(file);
  ASSERT_GT(bytes.size(), 272u);
  bytes[270] = bytes[271] = 0x7f;   // the first scenario's offset, far past the file's end
  ASSERT_TRUE(testing_support::write_file_bytes(file, bytes));
  game->scan_campaign_files();
  ASSERT_TRUE(game->game_info->select_campaign(0));
  ASSERT_TRUE(game->game_info->set_scenario_position(0, true));
  const panel* before = the_panel_system.get_current_panel();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(game->start_game(1), 0);
  EXPECT_EQ(the_panel_system.get_current_panel(), before) << "the screen the start came from";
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

// The path finder's budget follows the path-finding setting at every start and load: this
// machine's own setting alone (kept in a saved game), the shared options block in a session.
TEST_F(Game_Alone, ThePathBudgetFollowsThePathFindingSetting) {
  ASSERT_TRUE(start());
  struct Case {
    const char* what;
    bool multiplayer;
    int shared, own, budget;
  } const cases[] = {
      {"alone, the setting's start value", false, 0, 2, 7500},
      {"alone, setting 1", false, 2, 1, 5000},
      {"alone, setting 0; the shared byte is not looked at", false, 2, 0, 2500},
      {"alone, an unknown setting", false, 1, 7, 2500},
      {"in a session, the shared byte 1", true, 1, 2, 5000},
      {"in a session, the shared byte 0", true, 0, 2, 2500},
  };
  for (const Case& c : cases) {
    game->set_multiplayer(c.multiplayer ? 1 : 0);
    game->options.set_byte(game_options_block::SETTING_139, std::uint8_t(c.shared));
    game->game_byte = std::uint8_t(c.own);
    path_search_effort = -1;
    game->set_path_budget();
    EXPECT_EQ(path_search_effort, c.budget) << c.what;
  }
  // A start takes it from the setting, and a load from the setting the game was saved with.
  choose_players();
  game->game_byte = 1;
  path_search_effort = -1;
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  EXPECT_EQ(path_search_effort, 5000);
  ASSERT_EQ(game_start_services().save_game(*game, "budget.gax"), Game_Start_Services::STARTED);
  game->game_byte = 0;
  path_search_effort = -1;
  ASSERT_EQ(game_start_services().load_saved_game(*game, "budget.gax", 0), Game_Start_Services::STARTED);
  EXPECT_EQ(game->game_byte, 1);
  EXPECT_EQ(path_search_effort, 5000);
  game->game_byte = 2;
  path_search_effort = 2500;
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

// A message standing when a recorded game begins goes with the screen it stood on; the
// Game Screen shows it again once it is up, in its own message box.
TEST_F(Game_Alone, AMessageStandingAtARecordedStartIsShownOnTheGameScreen) {
  ASSERT_TRUE(start());
  choose_players();
  game->set_record_game(1);
  auto* on = dynamic_cast<panel_ez*>(the_panel_system.get_current_panel());
  ASSERT_NE(on, nullptr);
  const std::string said = "The map script you had differs from the host's.";
  ASSERT_TRUE(on->popup_ok_dialog(said.c_str(), nullptr, 450, 100, 1));
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  ui::flush_deferred_destroys();
  ASSERT_NE(game_screen(), nullptr);
  auto* box = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("OKDialog"));
  ASSERT_NE(box, nullptr) << "the message is gone";
  EXPECT_EQ(box->get_parent(), game_screen());
  char text[512] = {};
  box->get_text(text, sizeof text);
  EXPECT_EQ(std::string(text), said + "\n");
  EXPECT_EQ(game->pending_message[0], 0) << "shown once";
  ui::destroy_panel("OKDialog");
  the_comm_recorder->close();
}

// A replay carries out the recorded commands and nothing else: the computer players decide
// nothing while it plays back, and an order sent meanwhile is never carried out.
TEST_F(Game_Alone, AReplayExecutesOnlyTheRecordedCommands) {
  ASSERT_TRUE(start());
  choose_players();
  game->set_record_game(1);
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  ASSERT_NE(the_comm_recorder, nullptr);
  auto unit_of_player_1 = [&]() -> KVO_Static_Object* {
    for (KVO_Static_Object* o : game->world->players[1]->objects->listed())
      if (KVO_Command::is_movable(o)) return o;
    return nullptr;
  };
  auto ai_updates = [&] {
    int32_t n = 0;
    for (int p = 2; p <= 3; ++p)
      if (auto* pl = dynamic_cast<VORSK_Player*>(game->world->players[size_t(p)].get()); pl && pl->ai)
        n += pl->ai->updates;
    return n;
  };
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      platform::advance_manual_time(100);
      game->handle_idle();
    }
  };
  KVO_Static_Object* unit = unit_of_player_1();
  ASSERT_NE(unit, nullptr);
  const int32_t executed_before = game->world->command->executed;
  const int32_t ai_before = ai_updates();
  step(3);
  ASSERT_TRUE(game->world->command->send_move(&unit, 1, nullptr, unit->x + 3.0f, unit->y + 1.0f));
  step(27);
  const int32_t recorded = game->world->command->executed - executed_before;
  ASSERT_GE(recorded, 1) << "the move was carried out while recording";
  ASSERT_GT(ai_updates(), ai_before) << "computer players decide while the game is played";
  const uint32_t end_time = game->world->time;
  const std::vector<std::string> played = world_state();

  ASSERT_TRUE(replay_the_recording());
  ASSERT_GT(the_comm_recorder->replaying, 0);
  const int32_t replay_before = game->world->command->executed;
  const int32_t replay_ai = ai_updates();
  step(2);
  KVO_Static_Object* replayed = unit_of_player_1();
  ASSERT_NE(replayed, nullptr);
  game->world->command->send_move(&replayed, 1, nullptr, replayed->x - 4.0f, replayed->y - 2.0f);
  for (int i = 0; i < 3000 && game->world->time < end_time; ++i) step(1);
  ASSERT_EQ(game->world->time, end_time);
  EXPECT_EQ(game->world->command->executed - replay_before, recorded);
  EXPECT_EQ(ai_updates(), replay_ai) << "no computer player decided during the replay";
  EXPECT_EQ(world_state(), played);
  the_comm_recorder->close();
}

// With stance colours on, an alliance the player makes recolours the other player at once,
// as a fresh look at the stances would, and the Game Screen is drawn anew.
TEST_F(Game_Alone, AnAllianceRecoloursTheOtherPlayerAtOnce) {
  ASSERT_TRUE(start_alone());
  game->set_stance_colors(1);
  auto* me = dynamic_cast<VORSK_Player*>(game->world->players[1].get());
  KVO_Player* other = game->world->players[2].get();
  ASSERT_TRUE(me && other);
  ASSERT_NE(me->get_diplomacy(2), STANCE_ALLY);
  const KVO_Color_Table* before = other->display_color;
  me->request_diplomacy(2, 0);
  for (int i = 0; i < 50 && me->get_diplomacy(2) != STANCE_ALLY; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  ASSERT_EQ(me->get_diplomacy(2), STANCE_ALLY);
  const KVO_Color_Table* after = other->display_color;
  EXPECT_NE(after, before);
  game->set_stance_colors(1);
  EXPECT_EQ(other->display_color, after) << "the colour a fresh look at the stances gives";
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
    // The start waits for the civilisation theme, which the headless mixer plays as rendered.
    if (clicked) platform::null_audio_render(256);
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

// The menu's quit question on the Game Screen: No goes back to the game; Yes ends the game
// on the Achievements Screen, whose main button leads to the Main Menu with the world emptied.
TEST_F(Game_Alone, QuitQuestionLeavesForTheMainMenu) {
  ASSERT_TRUE(start_alone());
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
  auto* achievements = dynamic_cast<scr_ach*>(the_panel_system.find_panel("Achievements Screen"));
  ASSERT_NE(achievements, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), achievements);
  EXPECT_EQ(achievements->mode, 2);
  EXPECT_EQ(achievements->continue_code, 4);   // "Main Menu"
  EXPECT_EQ(game->game_mode, 0);
  EXPECT_EQ(the_panel_system.find_panel("Main Menu"), nullptr);
  // The players' figures are still there to be shown.
  EXPECT_EQ(game->world->players.size(), 4u);
  {
    ui::Dispatch_Guard guard;
    achievements->action(achievements->continue_button, 1, 0, 0);
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Achievements Screen"), nullptr);
  EXPECT_EQ(game_screen(), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
  EXPECT_EQ(game->game_mode, 2);
  EXPECT_EQ(game->world->players.size(), 0u);
}

// Game events on a running game reach the screen's parts: a chat notice for a building
// made (with the notices option), the activity indicator on the resource panel, a blip on
// the mini-map.
TEST_F(Game_Alone, GameEventsReachTheChatLogTheIndicatorsAndTheMiniMap) {
  ASSERT_TRUE(start_alone());
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_TRUE(screen && screen->resources && the_chat_log);
  KVO_Static_Object* centre = nullptr;
  for (KVO_Static_Object* o : game->world->players[1]->objects->listed())
    if (o->master && o->master->type_code == 80 && o->master->unit_class != 6) centre = o;
  ASSERT_NE(centre, nullptr);
  auto logged = [](const std::string& text) {
    for (int i = 0; i < chat_log::LINES; ++i)
      if (const char* line = the_chat_log->get_line(i); line && std::string(line).find(text) != std::string::npos)
        return true;
    return false;
  };
  const char* shown = centre->master->name_string_id > 0 ? game->get_string(centre->master->name_string_id) : "";
  const std::string name = shown && *shown ? shown : centre->master->name;
  ASSERT_FALSE(name.empty());
  game->message_switch = 0;
  game->notify(105, 1, centre->master->id, centre->id, 0);
  EXPECT_FALSE(logged(name));
  game->message_switch = 1;
  game->notify(105, 1, centre->master->id, centre->id, 0);
  EXPECT_TRUE(logged(name));
  game->message_switch = 0;

  game->notify(124, 1, 0, 0, 0);
  EXPECT_EQ(screen->resources->indicators[2], 1);
  game->notify(125, 1, 0, 0, 0);
  EXPECT_EQ(screen->resources->indicators[2], 0);

  vorsk_notices().clear();
  game->notify(160, 2, 1, centre->id, 0);
  const VORSK_Notice* blip = vorsk_notices().last(VORSK_Notice::SIGNAL_OBJECT);
  ASSERT_NE(blip, nullptr);
  EXPECT_EQ(blip->a, centre->id);
}

// What events ask of the Game Screen: the event object, a panel refresh, an ally's colour
// flashed in the status line (and back to the status colour afterwards), and the indicators
// counted again from the buildings of the player the screen now shows.
TEST_F(Game_Alone, GameEventsReachTheScreensPanelsAndTheViewedPlayersIndicators) {
  ASSERT_TRUE(start_alone());
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_TRUE(screen && screen->resources && screen->notifications[0]);
  KVO_Game_World* w = game->world;
  auto building_of = [&](int player) -> VORSK_Building_Object* {
    for (KVO_Static_Object* o : w->players[size_t(player)]->objects->listed())
      if (auto* b = dynamic_cast<VORSK_Building_Object*>(o); b && o->master && o->master->unit_class != 6) return b;
    return nullptr;
  };
  VORSK_Building_Object* centre = building_of(1);
  VORSK_Building_Object* theirs = building_of(2);
  ASSERT_TRUE(centre && theirs);

  EXPECT_EQ(screen->get_event_object(), nullptr);
  game->notify(105, 1, centre->master->id, centre->id, 0);
  EXPECT_EQ(screen->get_event_object(), centre);

  screen->resources->set_redraw(0);
  game->notify(128, 1, 0, 0, 0);
  EXPECT_GT(screen->resources->get_redraw_level(), 0);

  // An ally's wonder: the status line blinks the ally's colour for three seconds.
  w->players[1]->set_diplomacy(2, STANCE_ALLY);
  const uint8_t ally_colour = uint8_t(w->players[2]->own_color->colors[4]);
  ASSERT_NE(ally_colour, 255);
  game->notify(109, 2, 300, theirs->id, 0);
  pnl_msg* line = screen->notifications[0];
  const std::string text = line->get_text();
  EXPECT_NE(text.find(w->players[2]->name), std::string::npos) << text;
  EXPECT_EQ(line->colour, ally_colour);
  const std::pair<uint32_t, uint8_t> blinks[] = {{600, 255}, {500, ally_colour}, {2000, 255}};
  for (auto [step, colour] : blinks) {
    platform::advance_manual_time(step);
    screen->update_player_flash();
    EXPECT_EQ(line->colour, colour) << step;
    EXPECT_EQ(line->get_text(), text);
  }
  // An enemy's wonder does not flash.
  w->players[1]->set_diplomacy(2, STANCE_ENEMY);
  game->notify(109, 2, 300, theirs->id, 0);
  EXPECT_EQ(line->colour, 255);

  // The indicators: one lit by a report, then recounted from each viewed player's buildings.
  game->notify(124, 1, 0, 0, 0);
  ASSERT_EQ(screen->resources->indicators[2], 1);
  const int16_t kept = theirs->block_reason;
  theirs->block_reason = 32;
  game->set_player(2);
  EXPECT_EQ(screen->resources->indicators[2], 0);
  EXPECT_EQ(screen->resources->indicators[1], 1);
  game->set_player(1);
  EXPECT_EQ(screen->resources->indicators[1], 0);
  theirs->block_reason = kept;
}

// While a team holds every lumicore, each player marks its holders that hold any with object
// 201; the marks go when the hold is broken. Our default data has neither prototype: the test
// gives every player its own.
TEST_F(Game_Alone, LumicoreHoldersAreMarkedWhileEveryLumicoreIsHeld) {
  ASSERT_TRUE(start_alone());
  KVO_Game_World* w = game->world;
  int16_t house = -1, plain = -1;
  for (auto& m : w->players[1]->masters) {
    if (m && m->type_code == 80 && m->standing_sprite && house < 0) house = m->id;
    if (m && m->type_code <= 20 && m->standing_sprite && plain < 0) plain = m->id;
  }
  ASSERT_TRUE(house >= 0 && plain >= 0);
  for (size_t i = 0; i < w->players.size(); ++i) {
    auto& table = w->players[i]->masters;
    if (table.size() <= 201) table.resize(202);
    table[104].reset(table[size_t(house)]->clone());
    table[104]->id = 104;
    table[201].reset(table[size_t(plain)]->clone());
    table[201]->id = 201;
  }
  auto* holding = dynamic_cast<VORSK_Building_Object*>(w->players[1]->make_object(104, 20.5f, 20.5f, 0));
  auto* empty = dynamic_cast<VORSK_Building_Object*>(w->players[2]->make_object(104, 40.5f, 40.5f, 0));
  ASSERT_TRUE(holding && empty);
  holding->held_class28_count = 2;
  auto marks = [&](int player) {
    std::vector<KVO_Static_Object*> out;
    KVO_Player* p = w->players[size_t(player)].get();
    for (KVO_Object_List* list : {p->objects.get(), p->sleeping_objects.get()})
      for (KVO_Static_Object* o : list->listed())
        if (o->master && o->master->id == 201 && o->state < KVO_Static_Object::STATE_DEAD) out.push_back(o);
    return out;
  };
  game->notify(114, 1, 2000, 0, 0);
  const auto made = marks(1);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FLOAT_EQ(made[0]->x, holding->x);
  EXPECT_FLOAT_EQ(made[0]->y, holding->y);
  EXPECT_TRUE(marks(2).empty()) << "a holder that holds none";
  game->notify(115, 1, 0, 0, 0);
  EXPECT_TRUE(marks(1).empty());
}

// The interface mode has one path: whoever sets it (a button through the screen, the debug
// tools or a cheat through the application, a view that carried its mode out), the Game
// Screen hears of each change once, and of no non-change.
TEST_F(Game_Alone, TheGameScreenHearsOfEachInterfaceModeChangeOnce) {
  ASSERT_TRUE(start_alone());
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_NE(screen, nullptr);
  game->set_interface_mode(0, 0);
  const int before = screen->mode_changes_heard;
  screen->set_mode(7, 12);
  EXPECT_EQ(screen->mode_changes_heard, before + 1);
  EXPECT_EQ(game->interface_mode, 7);
  EXPECT_EQ(view_game_state().interface_mode, 7);
  EXPECT_EQ(view_game_state().interface_sub_value, 12);
  screen->set_mode(7, 13);
  EXPECT_EQ(screen->mode_changes_heard, before + 1) << "the same mode";
  game->set_interface_mode(21, 0);
  EXPECT_EQ(screen->mode_changes_heard, before + 2);
  // A view ends its mode itself; the next pass brings that to the application and the screen.
  game_services::sync_view_state();
  view_game_state().interface_mode = 0;
  view_game_state().interface_sub_value = 0;
  game_services::sync_view_state();
  EXPECT_EQ(game->interface_mode, 0);
  EXPECT_EQ(screen->mode_changes_heard, before + 3);
}

// The game layer's frame statistics: the per-frame averages of the timing buckets, or their
// maxima, with the time since the last line and the rate; the view's average time; both lines
// in the Game Screen's statistics text.
TEST_F(Game_Alone, FrameStatisticsGiveAveragesOrMaximaOnTheGameScreen) {
  ASSERT_TRUE(start_alone());
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_TRUE(screen && screen->statistics_text);
  game->reset_timing();
  for (int i = 0; i < basegame::TIMING_BUCKETS; ++i) {
    game->timing[i].previous_total = uint32_t(i + 1) * 40;
    game->timing[i].previous_maximum = uint32_t(i) + 100;
  }
  game->frame_counters[0] = 4;   // frames painted in the period
  game->frame_counters[6] = 30;  // frames per second
  game->frame_stats_maximum = 0;
  game->format_frame_stats();
  platform::advance_manual_time(1000);
  game->format_frame_stats();
  EXPECT_STREQ(game->status_text, "t1000,fps:30,avg,r(v70,m80,o100),s40,u20,c150,lg120,sp110,ss160,sm170,m140,o50,p90");
  EXPECT_STREQ(game->frame_stats_text, "avg view time=70, count=4");
  game->frame_stats_maximum = 1;
  game->frame_counters[0] = 0;   // no frame: counted as one
  platform::advance_manual_time(500);
  game->format_frame_stats();
  EXPECT_STREQ(game->status_text, "t500,f30,max,r(v106,m107,o109),s103,u101,c114,lg111,sp110,ss115,sm116,m113,o104,p108");
  EXPECT_STREQ(game->frame_stats_text, "avg view time=280, count=1");
  game->show_frame_stats();
  const char* shown = screen->statistics_text->get_line_text(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(shown), std::string(game->status_text) + "  " + game->frame_stats_text);
}

// While a video plays, Enter, Space and Escape end it and are handled; another key is not.
TEST_F(Game_Alone, KeysThatEndAVideo) {
  ASSERT_TRUE(start());
  ASSERT_EQ(game->world, nullptr);
  struct Case {
    unsigned key;
    bool ends;
  } const cases[] = {{platform::VK_RETURN, true}, {platform::VK_SPACE, true}, {platform::VK_ESCAPE, true},
                     {'A', false}, {platform::VK_F1, false}};
  for (const Case& c : cases) {
    game->set_game_mode(1);
    game->video_kind = VIDEO_END;
    EXPECT_EQ(game->key_hook(int(c.key), 1, 0, 0, 0), c.ends ? 0 : 1) << c.key;
    EXPECT_EQ(game->video_kind, c.ends ? VIDEO_NONE : VIDEO_END) << c.key;
    EXPECT_EQ(game->game_mode, c.ends ? 2 : 1) << c.key;
  }
  // Outside a video the keys are the engine's.
  game->set_game_mode(2);
  game->video_kind = VIDEO_END;
  EXPECT_EQ(game->key_hook(platform::VK_RETURN, 1, 0, 0, 0), 1);
  EXPECT_EQ(game->video_kind, VIDEO_END);
  game->video_kind = VIDEO_NONE;
}

// The game layer's window procedure: the focus brings back the cursor the program is in
// (the wait cursor keeps input held back), and a click while a video plays ends it and goes
// no further.
TEST_F(Game_Alone, WindowProcedureKeepsTheCursorAndAClickEndsAVideo) {
  ASSERT_TRUE(start());
  game->set_wait_cursor();
  game->wnd_proc(game->main_window, platform::WM_SETFOCUS, 0, 0);
  EXPECT_EQ(game->input_enabled, 0);
  game->set_arrow_cursor();
  game->wnd_proc(game->main_window, platform::WM_SETFOCUS, 0, 0);
  EXPECT_EQ(game->input_enabled, 1);
  // An end video with no world (none before a game): its end leaves the video mode.
  ASSERT_EQ(game->world, nullptr);
  for (unsigned button : {platform::WM_LBUTTONDOWN, platform::WM_RBUTTONDOWN}) {
    game->set_game_mode(1);
    game->video_kind = VIDEO_END;
    EXPECT_EQ(game->wnd_proc(game->main_window, button, 0, 0), 0) << button;
    EXPECT_EQ(game->video_kind, VIDEO_NONE) << button;
    EXPECT_EQ(game->game_mode, 2) << button;
  }
  // Outside a video a click is the engine's.
  game->video_kind = VIDEO_END;
  game->wnd_proc(game->main_window, platform::WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(game->video_kind, VIDEO_END);
  game->video_kind = VIDEO_NONE;
}

// A change of the current player (the replay's player list, a cheat) reaches the Game
// Screen: its panels show the new player's; a number outside the world changes nothing.
TEST_F(Game_Alone, ThePlayerChangeReachesTheGameScreen) {
  ASSERT_TRUE(start_alone());
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_TRUE(screen && screen->resources);
  EXPECT_EQ(screen->resources->player, game->world->players[1].get());
  game->set_player(2);
  EXPECT_EQ(game->world->local_player, 2);
  EXPECT_EQ(screen->resources->player, game->world->players[2].get());
  game->set_player(9);
  EXPECT_EQ(game->world->local_player, 2);
  EXPECT_EQ(screen->resources->player, game->world->players[2].get());
  game->set_player(1);
  EXPECT_EQ(screen->resources->player, game->world->players[1].get());
}

// A new window size reaches the Game Screen also while the Save Game Screen is over it.
TEST_F(Game_Alone, TheGameScreenFollowsTheWindowSizeUnderAnotherScreen) {
  ASSERT_TRUE(start_alone());
  VORSK_Screen_Game* screen = game_screen();
  ASSERT_NE(screen, nullptr);
  const int w = game->prog_info->screen_width, h = game->prog_info->screen_height;
  auto* save = new VORSK_Screen_Save_Game(0, nullptr, 0);
  ASSERT_FALSE(save->error);
  the_panel_system.set_current_panel("Save Game Screen", 0);
  const int nw = w == 1024 ? 800 : 1024, nh = w == 1024 ? 600 : 768;
  game->resize_window(nw, nh);
  ASSERT_EQ(game->prog_info->screen_width, nw) << "the window took no new size";
  EXPECT_EQ(screen->get_width(), nw);
  EXPECT_EQ(screen->get_height(), nh);
  game->resize_window(w, h);
  EXPECT_EQ(screen->get_width(), w);
}

// ---- the Game Screen by mouse -------------------------------------------------------------------

// Clicks made through the platform's scripted input while the program runs, as a player's
// would come: each step is taken once the one before has shown its result.
class Game_By_Mouse : public Game_Alone {
 protected:
  VORSK_Screen_Game* screen = nullptr;
  KVO_Player* me = nullptr;

  bool start_game(bool record = false) {
    if (!start()) return false;
    choose_players();
    game->set_record_game(record ? 1 : 0);
    if (game_start_services().start_game(*game) != Game_Start_Services::STARTED) return false;
    ui::flush_deferred_destroys();
    screen = game_screen();
    me = game->world ? game->world->players[1].get() : nullptr;
    platform::script_target(game->main_window);
    // The headless pointer starts outside the window grown to the game's size, where the view
    // would scroll away from what the test looked at; the edge scroll has its own tests.
    if (screen) screen->map_view->scroll_settings.edge_enabled = 0;
    return screen && me;
  }
  // Runs the program; `step` is asked on every pump once the scripted input is used up, and
  // returns false when the run is over. Time moves 20 ms a pump.
  void run(const std::function<bool()>& step) {
    int pumps = 0;
    bool over = false;
    // Once the run is over the step is not asked again: the Game Screen asks before it
    // closes (and holds a game alone meanwhile), so the window is closed a second time.
    const int hook = platform::add_pump_hook([&] {
      platform::advance_manual_time(20);
      if (++pumps == 20000 || over) game->close_window();
      else if (game->input_enabled && !platform::scripted_events_pending() && !step()) over = true, game->close_window();
    });
    game->run();
    platform::remove_pump_hook(hook);
  }
  static void click_centre(int button, panel* p) {
    platform::script_click(button, p->get_x() + p->get_width() / 2, p->get_y() + p->get_height() / 2);
  }
  // A window point of the map view where a click picks the object, found from the last
  // drawn frame: of the points that pick it, the one nearest their middle, so that the next
  // frame of its animation still covers it. False when none shows.
  bool point_on(KVO_Static_Object* o, int& x, int& y, int level = 2) {
    VORSK_Main_View* v = screen->map_view;
    std::vector<std::pair<int, int>> hits;
    for (int py = v->get_y() + 2; py < v->get_y() + v->get_height() - 2; py += 2)
      for (int px = v->get_x() + 2; px < v->get_x() + v->get_width() - 2; px += 2) {
        View_Pick_Result r;
        if (v->pick(41, level, px, py, r, nullptr, 0) == MAIN_PICK_OBJECT && r.object == o) hits.push_back({px, py});
      }
    if (hits.empty()) return false;
    long sx = 0, sy = 0;
    for (auto [px, py] : hits) sx += px, sy += py;
    const long mx = sx / long(hits.size()), my = sy / long(hits.size());
    auto distance = [&](const std::pair<int, int>& h) { return std::abs(h.first - mx) + std::abs(h.second - my); };
    const auto best = *std::min_element(hits.begin(), hits.end(),
                                        [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    x = best.first, y = best.second;
    return true;
  }
  // The first object of the player of a kind (70 units, 80 buildings that train) that a
  // click on the view picks, with the point.
  // A point of the view well inside it where no object is drawn (and, when asked, where the
  // selection would find nothing to act on with the action type).
  bool bare_ground(int& x, int& y, int action_type = -2) {
    VORSK_Main_View* v = screen->map_view;
    for (int py = v->get_y() + 20; py < v->get_y() + v->get_height() - 20; py += 4)
      for (int px = v->get_x() + 20; px < v->get_x() + v->get_width() - 20; px += 4) {
        View_Pick_Result r;
        if (v->pick(41, 0, px, py, r, nullptr, 1) != MAIN_PICK_OBJECT &&
            (action_type == -2 || !v->find_command_target(px, py, nullptr, action_type, 0, nullptr, 0, 0))) {
          x = px, y = py;
          return true;
        }
      }
    return false;
  }
  // Tiles the command centre's own sight covers (its radius less one) that the player does
  // not see: none while the centre stands.
  int blind_round_centre() {
    for (KVO_Static_Object* o : me->objects->listed()) {
      if (!o->master || o->master->id != 109) continue;
      const int32_t r = int32_t(o->master->line_of_sight) - 1;
      int blind = 0;
      for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
          const int32_t x = int32_t(o->x) + dx, y = int32_t(o->y) + dy;
          if (dx * dx + dy * dy <= r * r && x >= 0 && y >= 0 && x < me->visible_map->get_width() &&
              y < me->visible_map->get_height() && me->visible_map->get_visibility(x, y) != 15)
            ++blind;
        }
      return blind;
    }
    return -1;
  }
  // The first of the player's workers drawn on the view, and a point on it.
  KVO_Static_Object* visible_worker(int& x, int& y) {
    for (KVO_Static_Object* o : me->objects->listed())
      if (o->master && o->master->unit_class == 58 && point_on(o, x, y)) return o;
    return nullptr;
  }
  // The first window point of the map view (row by row) where the selection's order would
  // act on `o`; false when it shows nowhere.
  bool command_point(KVO_Static_Object* o, int& x, int& y) {
    VORSK_Main_View* v = screen->map_view;
    for (int py = v->get_y() + 2; py < v->get_y() + v->get_height() - 2; py += 2)
      for (int px = v->get_x() + 2; px < v->get_x() + v->get_width() - 2; px += 2)
        if (v->find_command_target(px, py, nullptr, -1, 0, nullptr, 0, 0) == o) {
          x = px, y = py;
          return true;
        }
    return false;
  }
  KVO_Static_Object* visible_own(int type_code, int& x, int& y) {
    for (KVO_Static_Object* o : me->objects->listed())
      if (o->master && o->master->type_code == type_code && point_on(o, x, y)) return o;
    return nullptr;
  }
  // The pixel that picks an object, looked for only round its tile (the whole view is slow
  // to search in the sanitizer build). Nature's objects have selection level 0: a right click
  // takes them as targets, a left click does not select them.
  bool point_near(KVO_Static_Object* o, int& px, int& py, int level = 2) {
    VORSK_Main_View* v = screen->map_view;
    int sx = 0, sy = 0;
    if (!v->tile_to_screen(int(o->x), int(o->y), sx, sy, 0)) return false;
    sx += v->half_width;
    for (int dy = 0; dy <= 100; dy += 2)
      for (int sign : {1, -1})
        for (int dx = 0; dx <= 48; dx += 2)
          for (int xs : {1, -1}) {
            const int qx = sx + xs * dx, qy = sy + sign * dy;
            View_Pick_Result r;
            if (qx > v->get_x() + 1 && qx < v->get_x() + v->get_width() - 2 && qy > v->get_y() + 1 &&
                qy < v->get_y() + v->get_height() - 2 && v->pick(41, level, qx, qy, r, nullptr, 0) == MAIN_PICK_OBJECT &&
                r.object == o) {
              px = qx, py = qy;
              return true;
            }
          }
    return false;
  }
  // What a right click at a view point would set these units on, as the view chooses it
  // for them (their own building under the pointer may take a click that a plain pick gives
  // a tree); the selection is left empty.
  KVO_Static_Object* right_click_targets(const std::vector<KVO_Static_Object*>& units, int x, int y) {
    me->clear_selection();
    for (KVO_Static_Object* u : units) me->select_object(u, 0);
    int attack = 0;
    KVO_Static_Object* t = screen->map_view->find_command_target(x, y, &attack, -1, 0, nullptr, 0, 0);
    me->clear_selection();
    return t;
  }
  // Of nature's objects that `unit` can work whose tile lies on or near the view (a tree
  // stands up from its tile), the nearest that a click picks, with its point (looking for the
  // pixels that pick an object is slow); only of one object class unless `only_class` is -1.
  // With `margin`, the point is the middle of the pixels that pick it (at its rim a neighbour
  // in a clump may be taken) and lies that far inside the view (at the window's edge a
  // pointer scrolls the view); with `orderers`, a right click there must set those units on
  // it (the view weighs every object under the pointer for them, not only the topmost).
  KVO_Static_Object* nearest_resource(KVO_Static_Object* unit, int& x, int& y, int only_class = -1, int margin = 0,
                                      const std::vector<KVO_Static_Object*>* orderers = nullptr) {
    const VORSK_Main_View* v = screen->map_view;
    std::vector<std::pair<float, KVO_Static_Object*>> near;
    // Trees, bushes and mines rest; animals move.
    KVO_Player* nature = game->world->players[0].get();
    std::vector<KVO_Static_Object*> objects;
    for (KVO_Object_List* list : {nature->objects.get(), nature->sleeping_objects.get()})
      if (list) objects.insert(objects.end(), list->listed().begin(), list->listed().end());
    for (KVO_Static_Object* o : objects) {
      float value = 0;
      int sx = 0, sy = 0;
      if (!o->master || o->state != KVO_Static_Object::STATE_ALIVE ||
          (only_class >= 0 && o->master->unit_class != only_class) ||
          !v->tile_to_screen(int(o->x), int(o->y), sx, sy, 0) || sx + v->half_width < v->get_x() - 48 ||
          sx + v->half_width > v->get_x() + v->get_width() + 48 || sy < v->get_y() - 100 ||
          sy > v->get_y() + v->get_height() + 100 ||
          unit->find_task_for_target(o, o->x, o->y, o->z, value) < 0)
        continue;
      near.emplace_back(std::abs(o->x - unit->x) + std::abs(o->y - unit->y), o);
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With a margin (the program test's clicks, which must not rest at the view's edge) any
    // of them may serve: the ten nearest may all stand by the edge.
    for (size_t i = 0; i < near.size() && (margin || i < 10); ++i)
      if (point_near(near[i].second, x, y, 0)) {
        if (!margin) return near[i].second;
        if (point_on(near[i].second, x, y, 0) && x >= v->get_x() + margin && x < v->get_x() + v->get_width() - margin &&
            y >= v->get_y() + margin && y < v->get_y() + v->get_height() - margin &&
            (!orderers || right_click_targets(*orderers, x, y) == near[i].second))
          return near[i].second;
      }
    return nullptr;
  }
  // The window's box round every unit of the player that shows on the view, kept inside
  // the view; false when fewer than two show.
  bool box_round_units(std::vector<KVO_Static_Object*>& units, int& x0, int& y0, int& x1, int& y1) {
    x0 = y0 = 1 << 20, x1 = y1 = -1;
    units.clear();
    int x = 0, y = 0;
    const VORSK_Main_View* v = screen->map_view;
    // The view reaches the window's sides, where a pointer in the outer pixels scrolls it
    // (under the drag of a real mouse): the box keeps clear of them, and a unit that shows
    // only there is left out.
    const int left = v->get_x() + 4, right = v->get_x() + v->get_width() - 5;
    for (KVO_Static_Object* o : me->objects->listed())
      if (o->master && o->master->type_code == 70 && point_near(o, x, y) && x >= left + 6 && x <= right - 6) {
        units.push_back(o);
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    if (units.size() < 2) return false;
    x0 = std::max(x0 - 14, left), y0 = std::max(y0 - 14, v->get_y() + 1);
    x1 = std::min(x1 + 14, right), y1 = std::min(y1 + 14, v->get_y() + v->get_height() - 2);
    return true;
  }
  // The active command button of a code (and value, unless -1).
  tpnl_btn* command_button(int code, int value = -1) const {
    for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i) {
      tpnl_btn* b = screen->buttons[size_t(i)];
      if (b->get_active() && b->state_values[0] == code && (value < 0 || b->state_values2[0] == value)) return b;
    }
    return nullptr;
  }
  // The player's command centre, clicked where a click on the view picks it; null when it
  // does not show.
  KVO_Static_Object* click_command_centre() {
    KVO_Static_Object* centre = nullptr;
    int x = 0, y = 0;
    for (KVO_Static_Object* o : me->objects->listed())
      if (o->master && o->master->id == 109 && point_on(o, x, y)) centre = o;
    if (centre) platform::script_click(1, x, y);
    return centre;
  }
  // An enemy's object that the player's units can attack, the same in every summary while
  // it lives (the lowest id; a building, which stands still, before a unit): where it stands
  // on the mini-map ("click minimap-enemy x y", shown or not), and where a click on the view
  // picks it when it shows there ("click enemy id x y"). Also whether the whole map is
  // revealed ("revealed 0|1").
  void print_enemy_points() {
    std::printf("revealed %d\n", int(game->world->get_map_visible()));
    KVO_Static_Object* worker = nullptr;
    for (KVO_Static_Object* o : me->objects->listed())
      if (o->master && o->master->type_code == 70 && o->state == KVO_Static_Object::STATE_ALIVE) {
        worker = o;
        break;
      }
    if (!worker || !screen->mini_map) return;
    KVO_Static_Object* enemy = nullptr;
    for (int kind : {80, 70}) {
      for (size_t i = 1; i < game->world->players.size(); ++i) {
        KVO_Player* p = game->world->players[i].get();
        if (!p || p == me || !p->objects || !me->is_enemy(int32_t(i))) continue;
        for (KVO_Static_Object* o : p->objects->listed()) {
          float value = 0;
          if (o->master && o->master->type_code == kind && o->state == KVO_Static_Object::STATE_ALIVE &&
              (!enemy || o->id < enemy->id) && worker->find_task_for_target(o, o->x, o->y, o->z, value) >= 0)
            enemy = o;
        }
      }
      if (enemy) break;
    }
    if (!enemy) return;
    int x = 0, y = 0;
    if (screen->mini_map->tile_point(int(enemy->x), int(enemy->y), x, y))
      std::printf("click minimap-enemy %d %d\n", x, y);
    const VORSK_Main_View* v = screen->map_view;
    if (point_on(enemy, x, y) && x >= v->get_x() + 24 && x < v->get_x() + v->get_width() - 24 &&
        y >= v->get_y() + 24 && y < v->get_y() + v->get_height() - 24)
      std::printf("click enemy %d %d %d\n", int(enemy->id), x, y);
  }
  void print_click_points() {
    print_enemy_points();
    int x = 0, y = 0;
    KVO_Static_Object* unit = visible_own(70, x, y);
    if (!unit) return;
    std::printf("click unit %d %d %d\n", int(unit->id), x, y);
    std::printf("click ground %d %d\n", ground_beside(x, y), y);
    const int ux = x, uy = y;
    KVO_Static_Object* centre = visible_own(80, x, y);
    if (!centre) return;
    std::printf("click centre %d %d %d\n", int(centre->id), x, y);
    me->clear_selection();
    me->select_object(centre, 0);
    screen->update_selected_object();
    for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i) {
      tpnl_btn* b = screen->buttons[size_t(i)];
      if (b->get_active() && b->state_values[0] == 18) {
        std::printf("click train %d %d\n", b->get_x() + b->get_width() / 2, b->get_y() + b->get_height() / 2);
        break;
      }
    }
    print_house_points({{ux, uy}, {ground_beside(ux, uy), uy}, {x, y}}, unit);
    print_later_points(centre, {x, y});
  }
  // Where a player sends workers to each of the four resources: the idle workers that show
  // on the view ("click worker id x y"; a walking one is a poor target for a click), and for
  // resource r the nearest of nature's objects that give it where a right click with a worker
  // selected sets it on it ("click gather r id x y"); where none shows, the mini-map's point
  // of the one nearest the command centre, explored ones first, which a click brings into view
  // ("click minimap-gather r x y explored|unexplored").
  void print_gather_points() {
    const VORSK_Main_View* v = screen->map_view;
    std::vector<KVO_Static_Object*> idle;
    KVO_Static_Object *any = nullptr, *centre = nullptr;
    int x = 0, y = 0;
    for (KVO_Static_Object* o : me->objects->listed()) {
      if (!o->master || o->state != KVO_Static_Object::STATE_ALIVE) continue;
      if (o->master->id == 109 && !centre) centre = o;
      if (o->master->unit_class != 58) continue;
      if (!any) any = o;
      if (o->get_action_target_id() == -1 && point_on(o, x, y) && x >= v->get_x() + 10 &&
          x < v->get_x() + v->get_width() - 10 && y >= v->get_y() + 10 && y < v->get_y() + v->get_height() - 10) {
        idle.push_back(o);
        std::printf("click worker %d %d %d\n", int(o->id), x, y);
      }
    }
    KVO_Static_Object* w = idle.empty() ? any : idle.front();
    if (!w) return;
    const std::vector<KVO_Static_Object*> orderer{w};
    // The followed objects where such a right click sets the worker on them ("click watched
    // id x y"), for more workers on the same resource.
    if (const char* watch = std::getenv("SKARN_SUMMARY_WATCH")) {
      std::istringstream ids(watch);
      for (int32_t id = 0; ids >> id;)
        if (KVO_Static_Object* o = game->world->get_object(id);
            o && o->state == KVO_Static_Object::STATE_ALIVE && point_on(o, x, y, 0) && x >= v->get_x() + 10 &&
            x < v->get_x() + v->get_width() - 10 && y >= v->get_y() + 10 && y < v->get_y() + v->get_height() - 10 &&
            right_click_targets(orderer, x, y) == o)
          std::printf("click watched %d %d %d\n", int(id), x, y);
    }
    // Bushes give food, trees carbon, mines ore and crystals nova.
    const int classes[4] = {27, 31, 30, 29};
    KVO_Player* nature = game->world->players[0].get();
    auto explored = [&](const KVO_Static_Object* o) { return me->is_tile_explored(int32_t(o->x), int32_t(o->y)); };
    auto distance = [&](const KVO_Static_Object* o) { return std::abs(o->x - centre->x) + std::abs(o->y - centre->y); };
    for (int r = 0; r < 4; ++r) {
      if (KVO_Static_Object* o = nearest_resource(w, x, y, classes[r], 10, &orderer)) {
        std::printf("click gather %d %d %d %d\n", r, int(o->id), x, y);
        continue;
      }
      if (!centre || !screen->mini_map) continue;
      KVO_Static_Object* nearest = nullptr;
      for (KVO_Object_List* list : {nature->objects.get(), nature->sleeping_objects.get()})
        for (KVO_Static_Object* o : list ? list->listed() : std::span<KVO_Static_Object* const>{})
          if (o->master && o->master->unit_class == classes[r] && o->state == KVO_Static_Object::STATE_ALIVE &&
              (!nearest || std::pair(!explored(o), distance(o)) < std::pair(!explored(nearest), distance(nearest))))
            nearest = o;
      if (nearest && screen->mini_map->tile_point(int(nearest->x), int(nearest->y), x, y))
        std::printf("click minimap-gather %d %d %d %s\n", r, x, y, explored(nearest) ? "explored" : "unexplored");
    }
  }
  // The points of the later steps: a research the centre can begin now ("click research id
  // x y"; none while a unit is queued or when the player cannot pay), a box round the units
  // on the view ("click box x0 y0 x1 y1", then "boxed id" for each) and a resource of
  // nature's for them ("click resource id x y"), a market's builder, page, button and free
  // ground ("click mbuilder id x y", "mpage", "mbutton", "msite") while the player can pay
  // for one, a finished market and its button that sells ore ("click market id x y", "click
  // sell x y").
  void print_later_points(KVO_Static_Object* centre, std::pair<int, int> centre_at) {
    auto* player = dynamic_cast<VORSK_Player*>(me);
    if (!player) return;
    auto middle = [](tpnl_btn* b) { return std::pair{b->get_x() + b->get_width() / 2, b->get_y() + b->get_height() / 2}; };
    auto select = [&](KVO_Static_Object* o) {
      me->clear_selection();
      if (o) me->select_object(o, 0);
      screen->update_selected_object();
    };
    select(centre);
    for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS; ++i) {
      tpnl_btn* b = screen->buttons[size_t(i)];
      int32_t blocking = -1;
      const int r = b->state_values2[0];
      if (b->get_active() && !b->get_disabled() && b->state_values[0] == 17 &&
          player->research_state_of(r) == RESEARCH_AVAILABLE && player->can_afford_research(r, &blocking, true, true)) {
        std::printf("click research %d %d %d\n", r, middle(b).first, middle(b).second);
        break;
      }
    }
    select(nullptr);
    std::vector<KVO_Static_Object*> units;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, x = 0, y = 0;
    if (box_round_units(units, x0, y0, x1, y1)) {
      std::printf("click box %d %d %d %d\n", x0, y0, x1, y1);
      for (KVO_Static_Object* u : units) std::printf("boxed %d\n", int(u->id));
      // A tree first: its carbon pays for the market.
      KVO_Static_Object* r = nearest_resource(units[0], x, y, 31, 10, &units);
      if (!r) r = nearest_resource(units[0], x, y, -1, 10, &units);
      if (r) std::printf("click resource %d %d %d\n", int(r->id), x, y);
    }
    int32_t blocking = -1;
    if (player->can_afford(84, &blocking, 1.0f, false, true, true)) {
      // A unit still walking to its last order is a poor target for a click: asked last.
      KVO_Static_Object* walking = nullptr;
      for (KVO_Static_Object* o : me->objects->listed())
        if (!walking && o->master && o->master->type_code == 70 && o->get_action_target_id() != -1) walking = o;
      const House_Points h = find_house_points({centre_at}, walking, 115, 84, 120);
      if (h.found == 4) {
        std::printf("click mbuilder %d %d %d\n", int(h.builder->id), h.at.first, h.at.second);
        std::printf("click mpage %d %d\n", h.page.first, h.page.second);
        std::printf("click mbutton %d %d\n", h.house.first, h.house.second);
        std::printf("click msite %d %d\n", h.site.first, h.site.second);
      }
    }
    for (KVO_Static_Object* o : me->objects->listed()) {
      if (!o->master || o->master->id != 84 || o->state != KVO_Static_Object::STATE_ALIVE || !point_near(o, x, y)) continue;
      std::printf("click market %d %d %d\n", int(o->id), x, y);
      select(o);
      if (tpnl_btn* sell = command_button(129); sell && !sell->get_disabled())
        std::printf("click sell %d %d\n", middle(sell).first, middle(sell).second);
      select(nullptr);
    }
  }
  // Where a player clicks to place a house: a builder, its build page button, the house on
  // that page and free ground for the house away from the points given.
  struct House_Points {
    KVO_Static_Object* builder = nullptr;
    std::pair<int, int> at, page, house, site;
    int found = 0;   // how many of the four were found, in that order
  };
  // `busy`: a unit given another order, taken only when no other builder is in view. Another
  // building (`master`) is found the same way on the page that `page_code` opens; its ground
  // lies `top` pixels or more below the view's top (a tall building there would be hidden)
  // and `side` pixels or more inside its other edges.
  House_Points find_house_points(const std::vector<std::pair<int, int>>& used, KVO_Static_Object* busy = nullptr,
                                 int page_code = 116, int master = 70, int top = 40, int side = 40) {
    House_Points h;
    int x = 0, y = 0;
    auto middle = [](tpnl_btn* b) { return std::pair{b->get_x() + b->get_width() / 2, b->get_y() + b->get_height() / 2}; };
    // A builder is a unit whose command area offers the build page.
    tpnl_btn* page = nullptr;
    std::vector<KVO_Static_Object*> units;
    for (KVO_Static_Object* o : me->objects->listed())
      if (o != busy) units.push_back(o);
    if (busy) units.push_back(busy);
    for (KVO_Static_Object* o : units) {
      if (!o->master || o->master->type_code != 70) continue;
      me->clear_selection();
      me->select_object(o, 0);
      screen->update_selected_object();
      if ((page = command_button(page_code)) && point_on(o, x, y)) {
        h.builder = o;
        break;
      }
      page = nullptr;
    }
    if (!h.builder) return h;
    h.at = {x, y}, h.found = 1;
    if (!page) return h;
    h.page = middle(page), h.found = 2;
    screen->handle_command_button(page_code, 0, 0);
    tpnl_btn* house = command_button(19, master);
    if (house) h.house = middle(house), h.found = 3;
    screen->handle_command_button(137, 0, 0);
    me->clear_selection();
    screen->update_selected_object();
    // The same test the view makes when the click places the house.
    KVO_Master_Static_Object* m = me->get_master(int16_t(master));
    VORSK_Main_View* v = screen->map_view;
    if (!house || !m || !game->world->map) return h;
    for (int py = v->get_y() + top; py < v->get_y() + v->get_height() - side; py += 8)
      for (int px = v->get_x() + side; px < v->get_x() + v->get_width() - side; px += 8) {
        bool near = false;
        for (auto [ux, uy] : used) near = near || std::abs(px - ux) + std::abs(py - uy) < 160;
        View_Pick_Result r;
        if (near || v->pick(40, 0, px, py, r, nullptr, 0) != MAIN_PICK_GROUND) continue;   // the ground under the pointer
        m->fit_to_map(r.x, r.y, *game->world->map, 0);
        Placement_Query q;
        q.player = me, q.x = r.x, q.y = r.y, q.must_be_explored = 1, q.check_elevation = 1, q.check_objects = 1,
        q.check_flat_objects = 1, q.use_clearance = 1;
        if (m->check_placement(q) == PLACE_FREE) {
          h.site = {px, py}, h.found = 4;
          return h;
        }
      }
    return h;
  }
  // "click builder id x y", "click build x y", "click house x y", "click site x y".
  void print_house_points(const std::vector<std::pair<int, int>>& used, KVO_Static_Object* busy) {
    const House_Points h = find_house_points(used, busy);
    if (h.found >= 1) std::printf("click builder %d %d %d\n", int(h.builder->id), h.at.first, h.at.second);
    if (h.found >= 2) std::printf("click build %d %d\n", h.page.first, h.page.second);
    if (h.found >= 3) std::printf("click house %d %d\n", h.house.first, h.house.second);
    if (h.found >= 4) std::printf("click site %d %d\n", h.site.first, h.site.second);
  }
  // One pump of the clicks that hold the house once the builder was clicked: at step 1 the
  // build page once the builder is selected, at step 2 the house button once the page is
  // open; then step 3. False with `failed` said when what is waited for does not come.
  bool hold_house_step(const House_Points& h, int& step, int& waited, std::string& failed) {
    auto fail = [&](const char* why) {
      failed = why;
      return false;
    };
    if (step == 1) {
      if (!selected(h.builder)) return ++waited < 200 || fail("a left click on the builder did not select it");
      if (++waited < 5) return true;
      platform::script_click(1, h.page.first, h.page.second);
    } else {
      if (screen->page_state != 3 && screen->page_state != 2) return ++waited < 200 || fail("the build page did not open");
      if (++waited < 5) return true;
      platform::script_click(1, h.house.first, h.house.second);
    }
    ++step, waited = 0;
    return true;
  }
  int houses() const {
    int n = 0;
    for (KVO_Static_Object* o : me->objects->listed()) n += o->master && o->master->id == 70;
    return n;
  }
  int play_by_mouse(bool train, std::string& failed);
  // The x of a ground point three tiles' width or more beside a point, towards the view's
  // middle, where the view picks ground a tile round it too: a building's roof or banner
  // there would take a right click as an order to go in.
  int ground_beside(int x, int y) const {
    VORSK_Main_View* v = screen->map_view;
    const int dir = x < v->get_x() + v->get_width() / 2 ? 1 : -1;
    for (int d = 96; d <= 320; d += 16) {
      const int gx = x + dir * d;
      if (gx < v->get_x() + 40 || gx >= v->get_x() + v->get_width() - 40) break;
      bool clear = true;
      for (auto [ox, oy] : {std::pair{0, 0}, {-32, 0}, {32, 0}, {0, -32}, {0, 32}}) {
        View_Pick_Result r;
        clear = clear && v->pick(40, 0, gx + ox, y + oy, r, nullptr, 0) == MAIN_PICK_GROUND;
      }
      if (clear) return gx;
    }
    return x + dir * 96;
  }
  bool selected(KVO_Static_Object* o) const {
    return me->selection_count == 1 && me->selection[0] == o;
  }
};

// The menu button is the rightmost of the top bar, where the player looks for it.
TEST_F(Game_By_Mouse, TheMenuButtonAtTheTopRightOpensTheMenuDialog) {
  ASSERT_TRUE(start_game());
  tpnl_btn* rightmost = nullptr;
  for (int code : {168, 149, 13, 14, 15}) {
    tpnl_btn* b = screen->game_button(code);
    ASSERT_NE(b, nullptr) << code;
    EXPECT_LT(b->get_y(), screen->map_view->get_y()) << code;
    if (!rightmost || b->get_x() > rightmost->get_x()) rightmost = b;
  }
  EXPECT_EQ(rightmost, screen->game_button(15));
  bool clicked = false, opened = false;
  int waited = 0;
  run([&] {
    if (!clicked) {
      clicked = true;
      click_centre(1, rightmost);
      return true;
    }
    opened = the_panel_system.find_panel("Menu Dialog") != nullptr;
    return !opened && ++waited < 200;
  });
  EXPECT_TRUE(opened);
}

// The menu of the running game by its button: what it showed, and a press of one of them.
class Game_Menu_By_Mouse : public Game_By_Mouse {
 protected:
  // Opens the menu, keeps the values of the buttons it shows and presses the one of `value`;
  // the run ends once `done` holds. Empty, or what failed.
  std::string press_in_menu(int value, std::vector<int>& shown, const std::function<bool()>& done) {
    int step = 0, waited = 0;
    std::string failed;
    run([&] {
      if (step == 0) {
        click_centre(1, screen->game_button(15));
        return ++step, true;
      }
      auto* menu_dialog = dynamic_cast<MenuDialog*>(the_panel_system.find_panel("Menu Dialog"));
      if (step == 1) {
        if (!menu_dialog) return ++waited < 200 || (failed = "no menu", false);
        shown.clear();
        pnl_btn* pressed = nullptr;
        for (pnl_btn* b : menu_dialog->buttons)
          if (b) {
            shown.push_back(b->get_state_value());
            if (b->get_state_value() == value) pressed = b;
          }
        if (!pressed) return failed = "no button " + std::to_string(value), false;
        click_centre(1, pressed);
        return ++step, waited = 0, true;
      }
      return !done() && (++waited < 500 || (failed = "nothing came of button " + std::to_string(value), false));
    });
    return failed;
  }
};

// The menu of a recorded game offers the marker, which marks the recording where the game
// stands and lets the game run on; its replay finds the mark.
TEST_F(Game_Menu_By_Mouse, TheMarkerButtonMarksTheRecording) {
  ASSERT_TRUE(start_game(true));
  ASSERT_NE(the_comm_recorder, nullptr);
  ASSERT_GT(the_comm_recorder->recording, 0);
  std::vector<int> shown;
  uint32_t marked_at = 0;
  EXPECT_EQ(press_in_menu(14, shown, [&] {
              if (the_panel_system.find_panel("Menu Dialog")) return false;
              if (!marked_at) marked_at = game->world->time;
              return game->world->time > marked_at + 1000;
            }),
            "");
  EXPECT_EQ(shown, (std::vector<int>{4, 1, 3, 11, 14, 5, 10, 6}));
  ASSERT_TRUE(replay_the_recording());
  ASSERT_GT(the_comm_recorder->replaying, 0);
  EXPECT_EQ(the_comm_recorder->snapshots().size(), 1u);
  the_comm_recorder->close();
}

// Restart in the menu of a replay asks whether to start the recording again.
TEST_F(Game_Menu_By_Mouse, RestartInAReplayAsksToStartTheRecordingAgain) {
  ASSERT_TRUE(start_game(true));
  ASSERT_NE(the_comm_recorder, nullptr);
  for (int i = 0; i < 10; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  ASSERT_TRUE(replay_the_recording());
  screen = game_screen();
  ASSERT_NE(screen, nullptr);
  ASSERT_GT(the_comm_recorder->replaying, 0);
  std::vector<int> shown;
  EXPECT_EQ(press_in_menu(11, shown, [&] { return the_panel_system.find_panel("RestartReplayDlg") != nullptr; }), "");
  EXPECT_EQ(shown, (std::vector<int>{4, 1, 3, 11, 5, 10, 6}));
  EXPECT_EQ(the_panel_system.find_panel("RestartDialog"), nullptr);
  the_comm_recorder->close();
}

// A left click on a unit selects it, a right click on the ground sends it there; a click on
// the command centre selects it and shows its train button; with `train`, a click on that
// button queues a unit. The step reached is returned, with what failed.
int Game_By_Mouse::play_by_mouse(bool train, std::string& failed) {
  if (!start_game()) {
    failed = "no game";
    return -1;
  }
  KVO_Static_Object* unit = nullptr;
  KVO_Static_Object* centre = nullptr;
  float from_x = 0, from_y = 0;
  int step = 0, waited = 0, x = 0, y = 0;
  tpnl_btn* button = nullptr;
  auto fail = [&](const char* why) {
    failed = why;
    return false;
  };
  run([&] {
    switch (step) {
      case 0:   // a frame drawn with the unit in view
        if (++waited < 10) return true;
        unit = visible_own(70, x, y);
        if (!unit) return fail("no unit of the player is on the view");
        from_x = unit->x, from_y = unit->y;
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 1:
        if (!selected(unit)) return ++waited < 200 || fail("a left click on the unit did not select it");
        platform::script_click(2, ground_beside(x, y), y);
        ++step, waited = 0;
        return true;
      case 2:
        if (std::abs(unit->x - from_x) + std::abs(unit->y - from_y) < 0.5f) {
          if (++waited < 1000) return true;
          return fail("the right click did not move the unit");
        }
        centre = visible_own(80, x, y);
        if (!centre) return fail("the command centre is not on the view");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 3:
        if (!selected(centre)) return ++waited < 200 || fail("a left click on the command centre did not select it");
        for (int i = 0; i < VORSK_Screen_Game::GRID_BUTTONS && !button; ++i) {
          tpnl_btn* b = screen->buttons[size_t(i)];
          if (b->get_active() && b->state_values[0] == 18) button = b;
        }
        // The command area follows the selection on the screen's next update.
        if (!button) return ++waited < 200 || fail("the command centre shows no train button");
        ++step, waited = 0;
        if (!train) return false;
        click_centre(1, button);
        return true;
      default:
        // The run ended at the train button without training, or once the unit was queued
        // (the pumps go on while the window closes).
        if (!train || step > 4) return false;
        if (command_data::production_queue_count(centre) > 0) {
          ++step;
          return false;
        }
        if (++waited < 1500) return true;
        return fail("the train button queued nothing");
    }
  });
  return step;
}

TEST_F(Game_By_Mouse, MapClicksSelectAndMoveAndTheCommandCentreOffersTraining) {
  std::string failed;
  EXPECT_EQ(play_by_mouse(false, failed), 4);
  EXPECT_EQ(failed, "");
}

// The click on the train button sends the change of the queue; the command step queues the
// unit in the command centre and takes its cost.
TEST_F(Game_By_Mouse, ATrainButtonClickQueuesAUnit) {
  std::string failed;
  EXPECT_EQ(play_by_mouse(true, failed), 5);
  EXPECT_EQ(failed, "");
}

// A builder's build page offers the house; the house button and a left click on free
// ground place one, and the command centre beside it sees on.
TEST_F(Game_By_Mouse, AHouseIsPlacedFromTheBuildersPage) {
  ASSERT_TRUE(start_game());
  House_Points h;
  int step = 0, waited = 0, before = 0, blind_before = -1, blind_after = -1;
  std::string failed;
  auto fail = [&](const char* why) {
    failed = why;
    return false;
  };
  run([&] {
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        h = find_house_points({});
        if (h.found < 4) {
          failed = "only " + std::to_string(h.found) + " of builder, build page, house button and free ground";
          return false;
        }
        before = houses();
        blind_before = blind_round_centre();
        platform::script_click(1, h.at.first, h.at.second);
        ++step, waited = 0;
        return true;
      case 1:
      case 2:
        return hold_house_step(h, step, waited, failed);
      case 3:
        if (game->interface_mode != 7) return ++waited < 200 || fail("the house button did not hold a house");
        platform::script_click(1, h.site.first, h.site.second);
        ++step, waited = 0;
        return true;
      default:
        if (houses() > before) {
          blind_after = blind_round_centre();
          return false;
        }
        return ++waited < 1500 || fail("the click on free ground placed no house");
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(houses(), before + 1);
  // The site beside the command centre takes none of the centre's sight.
  EXPECT_EQ(blind_before, 0);
  EXPECT_EQ(blind_after, 0) << "tiles round the command centre it no longer sees";
}

// The house held from the builder's page follows the pointer as a ghost whose footprint is
// outlined round it on open ground: a line of the outline colour over a black one a pixel down
// and right, as wide and high as the house's ground on the map, in the colour of may stand
// (133) on free ground and of may not (36) once a bush stands there.
TEST_F(Game_By_Mouse, TheGhostOutlinesItsFootprintInTheColourOfItsTest) {
  ASSERT_TRUE(start_game());
  House_Points h;
  KVO_Master_Static_Object* house = me->get_master(70);
  ASSERT_NE(house, nullptr);
  const KVO_Map& map = *game->world->map;
  const int wide = int((2 * house->x_radius + 2 * house->y_radius) * float(map.tile_half_width));
  const int high = int((2 * house->x_radius + 2 * house->y_radius) * float(map.tile_half_height));
  // The box round the pixels of the colour with black one down and right, near the pointer.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
  };
  auto outline_box = [&](uint8_t colour) {
    const platform::Display_Surface* s = game->draw_system->back_buffer->get_surface();
    const uint8_t* px = s->pixel_memory();
    Box b;
    for (int y = std::max(0, h.site.second - high / 2 - 32); y < std::min(s->height() - 1, h.site.second + high / 2 + 32); ++y)
      for (int x = std::max(0, h.site.first - wide / 2 - 48); x < std::min(s->pitch() - 1, h.site.first + wide / 2 + 48); ++x)
        if (px[y * s->pitch() + x] == colour && px[(y + 1) * s->pitch() + x + 1] == 0) {
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
          ++b.count;
        }
    return b;
  };
  Box free_box, refused_box, elsewhere;
  int step = 0, waited = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  auto outlined = [&](const Box& b) {
    return b.count > 0 && std::abs(b.right - b.left + 1 - wide) <= 3 && std::abs(b.bottom - b.top + 1 - high) <= 3;
  };
  run([&] {
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        // The whole outline inside the view.
        h = find_house_points({}, nullptr, 116, 70, high / 2 + 40, wide / 2 + 40);
        if (h.found < 4) return fail("only " + std::to_string(h.found) + " of builder, build page, house button and free ground");
        platform::script_click(1, h.at.first, h.at.second);
        ++step, waited = 0;
        return true;
      case 1:
      case 2:
        return hold_house_step(h, step, waited, failed);
      case 3:
        if (game->interface_mode != 7) return ++waited < 200 || fail("the house button did not hold a house");
        // Nothing of the kind round the site while the pointer is off the map.
        if (++waited < 10) return true;
        elsewhere = outline_box(133);
        platform::script_mouse_move(h.site.first, h.site.second);
        ++step, waited = 0;
        return true;
      case 4:
        free_box = outline_box(133);
        if (!outlined(free_box)) return ++waited < 300 || fail("no footprint outline of 133 round the ghost on free ground");
        // A bush where the house would stand: the same ground, now refused.
        if (View_Pick_Result r; screen->map_view->pick(40, 0, h.site.first, h.site.second, r, nullptr, 0) == MAIN_PICK_GROUND)
          game->world->players[0]->make_object(59, r.x, r.y, 0);
        ++step, waited = 0;
        return true;
      default:
        refused_box = outline_box(36);
        if (!outlined(refused_box) || outline_box(133).count)
          return ++waited < 300 || fail("no footprint outline of 36 alone round the ghost over the bush");
        return false;
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(elsewhere.count, 0);
  EXPECT_NEAR(free_box.right - free_box.left + 1, wide, 3);
  EXPECT_NEAR(free_box.bottom - free_box.top + 1, high, 3);
  EXPECT_NEAR(refused_box.left, free_box.left, 1) << "the same ground";
  EXPECT_NEAR(refused_box.top, free_box.top, 1);
}

// In help mode (the help button by the mini-map) the pointer resting on a command button
// shows its help in the box over the map with the help's tags filled in for what the button
// offers: the research's name in bold and its cost (Sharper Axes: 100 food, 50 carbon), the
// trained unit's cost from its prototype.
TEST_F(Game_By_Mouse, TheHelpBoxFillsInTheCostOfTheResearchOrUnitUnderThePointer) {
  ASSERT_TRUE(start_game());
  auto* player = dynamic_cast<VORSK_Player*>(me);
  ASSERT_NE(player, nullptr);
  KVO_Static_Object* centre = nullptr;
  tpnl_btn* train = nullptr;
  int step = 0, waited = 0;
  std::string failed, research_box, train_box;
  bool bold_name = false;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  // The box's lines as one text (a wrapped line keeps the space it ended at).
  auto box = [&] {
    std::string all;
    pnl_txt* b = screen->rollover_box;
    if (!b->get_active()) return all;
    for (int i = 0; i < b->get_line_count(); ++i) all += b->get_line_text(i);
    return all;
  };
  auto rest_on = [&](tpnl_btn* b) { platform::script_mouse_move(b->get_x() + b->get_width() / 2, b->get_y() + b->get_height() / 2); };
  run([&] {
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        if (!(centre = click_command_centre())) return fail("the command centre is not on the view");
        ++step, waited = 0;
        return true;
      case 1:
        if (!selected(centre) || !command_button(17, 4) || !command_button(18))
          return ++waited < 200 || fail("the command centre offers no Sharper Axes and no training");
        train = command_button(18);
        if (!screen->game_button(21)) return fail("no help button");
        click_centre(1, screen->game_button(21));
        ++step, waited = 0;
        return true;
      case 2:
        if (!screen->help_mode) return ++waited < 200 || fail("the help button did not turn help on");
        rest_on(command_button(17, 4));
        ++step, waited = 0;
        return true;
      case 3: {
        research_box = box();
        if (research_box.find("Sharper Axes") == std::string::npos)
          return ++waited < 300 || fail("the research's help did not show in the box: \"" + research_box + "\"");
        const text_tag_list* tags = nullptr;
        const char* first = nullptr;
        if (screen->rollover_box->get_line_info(0, &first, &tags, nullptr, nullptr, false) && tags)
          for (const text_tag& t : *tags) bold_name = bold_name || t.font == 1;
        rest_on(train);
        ++step, waited = 0;
        return true;
      }
      default:
        train_box = box();
        if (train_box.empty() || train_box == research_box)
          return ++waited < 300 || fail("the train button's help did not show in the box");
        return false;
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_NE(research_box.find("Sharper Axes (Cost: 100 Food, 50 Carbon)"), std::string::npos) << research_box;
  EXPECT_EQ(research_box.find('<'), std::string::npos) << "no tag is left as it was written";
  EXPECT_TRUE(bold_name);
  ASSERT_NE(train, nullptr);
  std::array<int16_t, 3> types{{-1, -1, -1}}, amounts{};
  player->get_cost_breakdown(int16_t(train->state_values2[0]), nullptr, types, amounts, 1.0f);
  ASSERT_GE(types[0], 0);
  const std::string resource[] = {"Food", "Carbon", "Ore", "Nova"};
  EXPECT_NE(train_box.find("(Cost: " + std::to_string(amounts[0]) + " " + resource[types[0]]), std::string::npos)
      << train_box;
  EXPECT_EQ(train_box.find('<'), std::string::npos) << train_box;
}

// A house with variants (a modder's, drawn with the four pictures of the nova crystal)
// starts each placement as one of them at random: over a dozen starts from its button, more
// than one variant and every one in range.
TEST_F(Game_By_Mouse, EachPlacementStartsAsARandomVariant) {
  ASSERT_TRUE(start_game());
  KVO_Master_Static_Object* house = me->get_master(70);
  KVO_Master_Static_Object* crystal = me->get_master(103);
  ASSERT_TRUE(house && crystal);
  house->standing_sprite = crystal->standing_sprite;
  house->flags = uint8_t(house->flags | 4);
  const int32_t count = placement_variant_count(*house);
  ASSERT_GT(count, 1);
  House_Points h;
  std::set<int> variants;
  int step = 0, waited = 0, starts = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  run([&] {
    if (starts == 12) return false;
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        h = find_house_points({});
        if (h.found < 3) return fail("only " + std::to_string(h.found) + " of builder, build page and house button");
        platform::script_click(1, h.at.first, h.at.second);
        ++step, waited = 0;
        return true;
      case 1:   // selected (and each placement let go): the build page
        if (!selected(h.builder) || game->interface_mode != 0)
          return ++waited < 200 || fail("the builder is not selected with no mode held");
        platform::script_click(1, h.page.first, h.page.second);
        ++step, waited = 0;
        return true;
      case 2:   // the page open: the house button
        if (screen->page_state != 3) return ++waited < 200 || fail("the build page is not open");
        platform::script_click(1, h.house.first, h.house.second);
        ++step, waited = 0;
        return true;
      default: {
        if (game->interface_mode != 7) return ++waited < 200 || fail("the house button did not hold a house");
        const int v = view_game_state().held_variant;
        if (v < 0 || v >= count) return fail("variant " + std::to_string(v) + " of " + std::to_string(count));
        variants.insert(v);
        if (++starts == 12) return false;
        platform::script_key_press(platform::VK_ESCAPE);
        step = 1, waited = 0;
        return true;
      }
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(starts, 12);
  EXPECT_GT(variants.size(), 1u);
}

// With the loop button pressed, a recorded game played to its end starts again from its
// beginning.
TEST_F(Game_By_Mouse, AReplayWithLoopOnStartsAgainAtItsEnd) {
  ASSERT_TRUE(start());
  choose_players();
  game->set_record_game(1);
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  for (int i = 0; i < 20; ++i) {
    platform::advance_manual_time(100);
    game->handle_idle();
  }
  const uint32_t end_time = game->world->time;
  ASSERT_TRUE(replay_the_recording());
  screen = game_screen();
  ASSERT_TRUE(screen && screen->replay_controls);
  platform::script_target(game->main_window);
  int step = 0, waited = 0;
  uint32_t latest = 0;
  std::string failed;
  run([&] {
    if (step == 3) return false;
    if (step == 0) {
      tpnl_btn* loop = screen->replay_controls->button(replay_controls::LOOP);
      if (!loop || !loop->get_active()) return ++waited < 200 || (failed = "no loop button", false);
      click_centre(1, loop);
      step = 1, waited = 0;
      return true;
    }
    if (step == 1) {   // on, then played to the end
      if (!the_comm_recorder || !the_comm_recorder->loop) return ++waited < 200 || (failed = "the loop button did nothing", false);
      if (game->world) latest = std::max(latest, game->world->time);
      if (latest < end_time) return ++waited < 20000 || (failed = "the replay never reached its end", false);
      step = 2, waited = 0;
      return true;
    }
    // Started again: playing back, from near its beginning.
    if (!the_comm_recorder || the_comm_recorder->replaying <= 0 || !game->world || game->world->time >= end_time / 2)
      return ++waited < 5000 || (failed = "the replay did not start again", false);
    step = 3;
    return false;
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(step, 3);
  if (the_comm_recorder) the_comm_recorder->close();
}

// A box dragged round the player's units selects them all; a right click on a resource of
// nature's sets them to work on it, and one on an enemy that comes near sets them on it.
TEST_F(Game_By_Mouse, ABoxSelectsTheUnitsAndRightClicksSetThemOnAResourceAndAnEnemy) {
  ASSERT_TRUE(start_game());
  std::vector<KVO_Static_Object*> units;
  KVO_Static_Object* resource = nullptr;
  KVO_Static_Object* enemy = nullptr;
  int step = 0, waited = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  // Every selected unit took the order (one unit's own mind could not explain all of them).
  auto all_on = [&](KVO_Static_Object* target) {
    for (KVO_Static_Object* u : units)
      if (u->get_action_target() != target) return false;
    return true;
  };
  run([&] {
    int x = 0, y = 0;
    switch (step) {
      case 0: {   // a frame drawn, then the box round every unit on the view
        if (++waited < 10) return true;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!box_round_units(units, x0, y0, x1, y1)) return fail("fewer than two units of the player on the view");
        platform::script_mouse_move(x0, y0);
        platform::script_button(1, true);
        platform::script_mouse_move((x0 + x1) / 2, (y0 + y1) / 2);
        platform::script_mouse_move(x1, y1);
        platform::script_button(1, false);
        ++step, waited = 0;
        return true;
      }
      case 1: {   // all of them selected, then a right click on a resource they can work
        size_t chosen = 0;
        for (KVO_Static_Object* u : units)
          for (int i = 0; i < me->selection_count; ++i) chosen += me->selection[size_t(i)] == u;
        if (chosen != units.size()) return ++waited < 200 || fail("the box selected " + std::to_string(chosen) + " of " + std::to_string(units.size()) + " units");
        resource = nearest_resource(units[0], x, y);
        if (!resource) return fail("no resource of nature's on the view");
        platform::script_click(2, x, y);
        ++step, waited = 0;
        return true;
      }
      case 2: {   // at work on it, then an enemy beside them
        if (!all_on(resource)) return ++waited < 1000 || fail("the right click on the resource set nobody on it");
        KVO_Player* other = game->world->players[2].get();
        for (float d : {1.5f, -1.5f, 2.5f, -2.5f})
          if (!enemy) enemy = other->make_object(83, units[0]->x + d, units[0]->y + d, 0);
        if (!enemy) return fail("no enemy could be put beside the units");
        ++step, waited = 0;
        return true;
      }
      case 3:     // drawn, then a right click on it
        if (++waited < 10) return true;
        if (!point_near(enemy, x, y)) return ++waited < 200 || fail("the enemy does not show on the view");
        platform::script_click(2, x, y);
        ++step, waited = 0;
        return true;
      default:
        if (!all_on(enemy)) return ++waited < 1000 || fail("the right click on the enemy set nobody on it");
        return false;
    }
  });
  EXPECT_EQ(step, 4);
  EXPECT_EQ(failed, "");
}

// The command centre's research buttons by mouse. Sharper Axes (100 food, 50 carbon, 30 s)
// begins at the click, takes its cost and finishes; the Iron Age (500 food, more than the
// 200 a player starts with) is refused and costs nothing; while a unit is queued the centre
// offers no research at all (training and research share the building).
struct Research_Case {
  const char* name;
  int research;
  bool train_first;    // a unit queued before the research is looked for
  bool begins;
  float food, carbon;  // taken from the stock when it begins
};
class Research_By_Mouse : public Game_By_Mouse, public ::testing::WithParamInterface<Research_Case> {};
INSTANTIATE_TEST_SUITE_P(Centre, Research_By_Mouse,
                         ::testing::Values(Research_Case{"SharperAxes", 4, false, true, 100, 50},
                                           Research_Case{"IronAgeTooDear", 1, false, false, 0, 0},
                                           Research_Case{"WithAUnitQueued", 4, true, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Research_By_Mouse, AResearchButtonBeginsAResearchThePlayerCanPayFor) {
  const Research_Case& c = GetParam();
  {
    ASSERT_TRUE(start_game());
    auto* player = dynamic_cast<VORSK_Player*>(me);
    ASSERT_NE(player, nullptr);
    KVO_Static_Object* centre = nullptr;
    tpnl_btn* research = nullptr;
    float food = 0, carbon = 0;
    int step = 0, waited = 0;
    std::string failed;
    auto fail = [&](const std::string& why) {
      failed = why;
      return false;
    };
    run([&] {
      switch (step) {
        case 0:
          if (++waited < 10) return true;
          if (!(centre = click_command_centre())) return fail("the command centre is not on the view");
          ++step, waited = 0;
          return true;
        case 1:
          if (!selected(centre) || !command_button(18))
            return ++waited < 200 || fail("a click on the command centre showed no train button");
          if (c.train_first) {
            click_centre(1, command_button(18));
            ++step, waited = 0;
            return true;
          }
          step = 3, waited = 0;
          return true;
        case 2:
          if (command_data::production_queue_count(centre) == 0) return ++waited < 500 || fail("nothing was queued");
          ++step, waited = 0;
          return true;
        case 3:
          // The command area follows the queue on the screen's next updates.
          if (++waited < 20) return true;
          research = command_button(17, c.research);
          if (c.train_first) {
            if (command_button(17)) return fail("a research is offered while a unit is queued");
            return false;
          }
          if (!research) return fail("the command centre offers no button for research " + std::to_string(c.research));
          food = player->attribute(0), carbon = player->attribute(1);
          click_centre(1, research);
          ++step, waited = 0;
          return true;
        case 4:
          if (player->research_state_of(c.research) != RESEARCH_IN_PROGRESS) {
            if (++waited < 300) return true;
            return c.begins && fail("the research did not begin");
          }
          if (!c.begins) return fail("a research the player cannot pay for began");
          ++step, waited = 0;
          return true;
        default:
          if (player->research_state_of(c.research) != RESEARCH_DONE)
            return ++waited < 3000 || fail("the research did not finish");
          return false;
      }
    });
    EXPECT_EQ(failed, "");
    if (c.train_first) return;
    EXPECT_EQ(player->research_state_of(c.research), c.begins ? RESEARCH_DONE : RESEARCH_AVAILABLE);
    // The units were given no work: the stock changed by the cost alone.
    EXPECT_FLOAT_EQ(player->attribute(0), food - c.food);
    EXPECT_FLOAT_EQ(player->attribute(1), carbon - c.carbon);
  }
}

// A market that stands finished beside the command centre (put there as a scenario puts
// one) is selected by a left click on it, and its button that sells ore sells 100 ore: at the
// starting price of 1.3 nova a unit less the commission of 30 %, for 91 nova.
// The pointer over the map shows what the selection would do to what lies under it: with a
// worker selected, the gather cursor over a berry bush and the attack cursor over an enemy,
// each with its help line over the map.
TEST_F(Game_By_Mouse, ThePointerShowsTheGatherAndAttackCursorsWithTheirHelp) {
  ASSERT_TRUE(start_game());
  ASSERT_NE(mouse_pointer, nullptr);
  KVO_Static_Object* worker = nullptr;
  KVO_Static_Object* bush = nullptr;
  KVO_Static_Object* enemy = nullptr;
  int step = 0, waited = 0, x = 0, y = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  auto help_line = [&] { return screen->map_message->get_shown() ? std::string(screen->map_message->get_text()) : ""; };
  struct Expected {
    KVO_Static_Object** over;
    int cursor;
    const char* help;
  };
  const Expected expected[] = {{&bush, 3, "Right-click: gather food from this bush."},
                               {&enemy, 4, "Right-click: attack this unit."}};
  size_t next = 0;
  run([&] {
    if (next == std::size(expected)) return false;
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        if (!(worker = visible_worker(x, y))) return fail("no worker of the player on the view");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 1:
        if (!selected(worker)) return ++waited < 200 || fail("a click on the worker did not select it");
        bush = game->world->players[0]->make_object(59, worker->x - 2.5f, worker->y + 2.5f, 0);
        for (float d : {1.5f, -1.5f, 2.5f})
          if (!enemy) enemy = game->world->players[2]->make_object(83, worker->x + d, worker->y + d, 0);
        if (!bush || !enemy) return fail("no bush or enemy could be put beside the worker");
        ++step, waited = 0;
        return true;
      case 2: {   // drawn, then the pointer over the next thing, where the selection would act on it
        if (++waited < 10) return true;
        if (!command_point(*expected[next].over, x, y))
          return ++waited < 200 || fail("thing " + std::to_string(next) + " does not show on the view");
        platform::script_mouse_move(x, y);
        ++step, waited = 0;
        return true;
      }
      default:
        if (mouse_pointer->game_frame != expected[next].cursor || help_line() != expected[next].help)
          return ++waited < 400 || fail("over thing " + std::to_string(next) + " the pointer shows frame " +
                                        std::to_string(mouse_pointer->game_frame) + " and the help \"" + help_line() +
                                        "\"");
        if (++next == std::size(expected)) return false;
        step = 2, waited = 0;
        return true;
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(next, std::size(expected));
}

// A worker sent onto a tree and then onto a berry bush by right clicks shows what it carries
// in the object panel: a value row whose icon is drawn (the row's square differs from the
// same square while the hands were empty) and is another picture for wood than for food.
TEST_F(Game_By_Mouse, TheObjectPanelShowsTheCarriedWoodAndFoodIcons) {
  ASSERT_TRUE(start_game());
  KVO_Static_Object* worker = nullptr;
  KVO_Static_Object* target = nullptr;
  int step = 0, waited = 0, x = 0, y = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  tpnl_obj* panel = screen->object_panel;
  ASSERT_NE(panel, nullptr);
  // The back buffer's palette indices in the square of value row `row`.
  auto row_square = [&](int row) {
    const platform::Display_Surface* s = game->draw_system->back_buffer->get_surface();
    const tpnl_obj::Layout L = tpnl_obj::layout(panel->layout_row);
    const int x0 = panel->get_x() + L.rows_x, y0 = panel->get_y() + L.rows_y + 18 * row;
    std::vector<std::uint8_t> square;
    for (int py = y0; py < y0 + 18; ++py)
      for (int px = x0; px < x0 + 18; ++px)
        if (px >= 0 && py >= 0 && px < s->pitch() && py < s->height()) square.push_back(s->pixel_memory()[py * s->pitch() + px]);
    return square;
  };
  // The row of the carried load: its help is one of the carried-resource helps.
  auto carried_row = [&] {
    for (int r = 0; r < panel->row_count && r < int(panel->row_help.size()); ++r)
      if (panel->row_help[size_t(r)] >= 42032 && panel->row_help[size_t(r)] <= 42039) return r;
    return -1;
  };
  std::array<std::vector<std::uint8_t>, 4> empty_handed;
  struct Load {
    const char* name;
    int type;
    std::vector<std::uint8_t> icon;
  };
  std::array<Load, 2> loads{{{"wood", 1, {}}, {"food", 0, {}}}};
  size_t next = 0;
  run([&] {
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        if (!(worker = visible_worker(x, y))) return fail("no worker of the player on the view");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 1:   // selected and shown empty-handed
        if (!selected(worker) || panel->displayed != worker) return ++waited < 200 || fail("the worker was not selected");
        if (++waited < 40) return true;
        for (int r = 0; r < tpnl_obj::value_row_room(panel->layout_row); ++r) empty_handed[size_t(r)] = row_square(r);
        ++step, waited = 0;
        return true;
      case 2:   // onto the next resource
        if (++waited < 10) return true;
        // A tree of the map; a bush put beside the worker, drawn before it is clicked.
        if (!target) {
          target = loads[next].type == 1 ? nearest_resource(worker, x, y, 31)
                                         : game->world->players[0]->make_object(59, worker->x - 1.5f, worker->y - 1.5f, 0);
          if (!target) return fail(std::string("no resource for ") + loads[next].name);
          return true;
        }
        if (!command_point(target, x, y))
          return ++waited < 200 || fail(std::string(loads[next].name) + ": its resource does not show");
        platform::script_click(2, x, y);
        ++step, waited = 0;
        return true;
      default: {   // carrying it, and the panel polled since
        if (worker->resource_type != loads[next].type || worker->resource_amount < 2 || carried_row() < 0)
          return ++waited < 3000 || fail(std::string("no carried row for ") + loads[next].name + " (held type " +
                                         std::to_string(worker->resource_type) + ", amount " +
                                         std::to_string(worker->resource_amount) + ")");
        if (++waited < 40) return true;
        const int r = carried_row();
        loads[next].icon = row_square(r);
        if (loads[next].icon == empty_handed[size_t(r)]) return fail(std::string("the ") + loads[next].name + " row draws no icon");
        if (++next == loads.size()) return false;
        step = 2, waited = 0, target = nullptr;
        return true;
      }
    }
  });
  EXPECT_EQ(failed, "");
  ASSERT_EQ(next, loads.size());
  EXPECT_NE(loads[0].icon, loads[1].icon) << "wood and food show the same icon";
}

// Refusals are heard and read: a worker's command mode clicked on bare ground plays the error
// sound, and an archer ordered onto an enemy nearer than it can shoot (a modder's archer with
// a minimum range) plays it too and shows why on the hint line; the order still goes.
TEST_F(Game_By_Mouse, ARefusedClickSoundsAndAShotTooNearIsExplained) {
  ASSERT_TRUE(start_game());
  KVO_Static_Object* worker = nullptr;
  KVO_Static_Object* archer = nullptr;
  KVO_Static_Object* enemy = nullptr;
  int step = 0, waited = 0, x = 0, y = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  auto error_playing = [&] {
    KVO_Wave_Buffer* s = game->get_sound(3);
    return s && s->is_playing();
  };
  // The null mixer plays on until stopped: each check starts from a stopped sound.
  auto stop_error_sound = [&] {
    if (KVO_Wave_Buffer* s = game->get_sound(3)) s->stop();
  };
  auto hint = [&] { return std::string(screen->notifications[0]->get_text()); };
  const std::string too_near = game->get_string(3067);
  run([&] {
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        if (!(worker = visible_worker(x, y))) return fail("no worker of the player on the view");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 1: {   // the worker's group-order button
        tpnl_btn* b = command_button(123);
        if (!selected(worker) || !b) return ++waited < 200 || fail("the worker was not selected with its buttons");
        click_centre(1, b);
        ++step, waited = 0;
        return true;
      }
      case 2: {   // then bare ground, where the order finds nothing to act on
        if (game->interface_mode != 113) return ++waited < 200 || fail("the button set no mode");
        stop_error_sound();
        const bool found = bare_ground(x, y, 3);
        if (!found) return fail("no bare ground on the view");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      }
      case 3:
        if (!error_playing()) return ++waited < 200 || fail("the refused click played no error sound");
        archer = me->make_object(4, worker->x + 1.5f, worker->y + 1.5f, 0);
        if (!archer) return fail("no archer could be put beside the worker");
        if (auto* m = dynamic_cast<KVO_Master_Combat_Object*>(archer->master)) m->min_range = 3.0f;
        ++step, waited = 0;
        return true;
      case 4:
        if (++waited < 10) return true;
        if (!point_near(archer, x, y)) return ++waited < 200 || fail("the archer does not show on the view");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 5:
        if (!selected(archer)) return ++waited < 200 || fail("a click on the archer did not select it");
        for (float d : {1.0f, -1.0f})
          if (!enemy) enemy = game->world->players[2]->make_object(83, archer->x + d, archer->y, 0);
        if (!enemy) return fail("no enemy could be put beside the archer");
        ++step, waited = 0;
        return true;
      case 6:
        if (++waited < 10) return true;
        if (!point_near(enemy, x, y)) return ++waited < 200 || fail("the enemy does not show on the view");
        stop_error_sound();
        platform::script_click(2, x, y);
        ++step, waited = 0;
        return true;
      default:
        if (hint() != too_near || !error_playing())
          return ++waited < 400 || fail("the order onto the enemy too near showed \"" + hint() + "\"" +
                                        (error_playing() ? "" : " and played no error sound"));
        if (archer->get_action_target() != enemy) return ++waited < 400 || fail("the archer did not take the order");
        return false;
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(step, 7);
}

// A player whose profile says mouse style 1 plays with one button: a left click on the
// ground sends the selected worker there, and a right click only lets the selection go.
TEST_F(Game_By_Mouse, MouseStyleOneFromTheProfileOrdersWithTheLeftButton) {
  ASSERT_TRUE(start());
  ASSERT_NE(game->game_info, nullptr);
  ASSERT_TRUE(game->game_info->add_profile("Ona"));
  ASSERT_TRUE(game->game_info->select_profile(game->game_info->get_profile_count() - 1));
  game->game_info->get_profile()->personal.mouse_style = 1;
  game->apply_profile_settings();
  choose_players();
  ASSERT_EQ(game_start_services().start_game(*game), Game_Start_Services::STARTED);
  ui::flush_deferred_destroys();
  screen = game_screen();
  me = game->world->players[1].get();
  platform::script_target(game->main_window);
  screen->map_view->scroll_settings.edge_enabled = 0;
  KVO_Static_Object* worker = nullptr;
  int step = 0, waited = 0, x = 0, y = 0;
  float start_x = 0, start_y = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  run([&] {
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        if (!(worker = visible_worker(x, y))) return fail("no worker of the player on the view");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 1: {   // selected, then a left click on bare ground
        if (!selected(worker)) return ++waited < 200 || fail("a click on the worker did not select it");
        if (!bare_ground(x, y)) return fail("no bare ground on the view");
        start_x = worker->x, start_y = worker->y;
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      }
      case 2:   // it goes, and stays selected; then a right click
        if (std::abs(worker->x - start_x) + std::abs(worker->y - start_y) < 0.5f)
          return ++waited < 1000 || fail("the left click on the ground did not send the worker");
        if (!selected(worker)) return fail("the left click on the ground let the worker go");
        platform::script_click(2, x, y);
        ++step, waited = 0;
        return true;
      default:
        if (me->selection_count != 0) return ++waited < 200 || fail("the right click kept the selection");
        return false;
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(step, 3);
}

// The keys of hotkeys 25 and 26 take the view to the remembered events of the mini-map, the
// latest first and then each one before it.
TEST_F(Game_By_Mouse, TheAlertKeysGoBackThroughTheRememberedEvents) {
  ASSERT_TRUE(start_game());
  VORSK_Hotkey_Table* keys = game->get_hotkey_table();
  ASSERT_NE(keys, nullptr);
  KVO_Static_Object* centre = nullptr;
  for (KVO_Static_Object* o : me->objects->listed())
    if (o->master && o->master->type_code == 80) centre = o;
  ASSERT_NE(centre, nullptr);
  // Two events away from the start view, the second the latest.
  KVO_Static_Object* places[2] = {};
  for (int i = 0; i < 2; ++i) {
    const float d = 12.0f + 10.0f * float(i);
    for (float s : {1.0f, -1.0f})
      if (!places[i]) places[i] = me->make_object(83, centre->x + s * d, centre->y - s * d, 0);
    ASSERT_NE(places[i], nullptr);
  }
  struct Press {
    int hotkey;
    KVO_Static_Object* expected;
  };
  const Press presses[] = {{25, places[1]}, {26, places[0]}};
  size_t next = 0;
  int step = 0, waited = 0;
  std::string failed;
  run([&] {
    if (next == std::size(presses)) return false;
    if (step == 0) {
      if (++waited < 10) return true;
      for (KVO_Static_Object* o : places) game->notify(160, 2, 1, o->id, 0);
      step = 1;
      return true;
    }
    if (step == 1) {
      bool ctrl = false, alt = false, shift = false;
      const uint32_t key = keys->get_key(1, presses[next].hotkey, &ctrl, &alt, &shift);
      if (!key) {
        failed = "hotkey " + std::to_string(presses[next].hotkey) + " has no key";
        return false;
      }
      if (ctrl) platform::script_key(platform::VK_CONTROL, true);
      if (alt) platform::script_key(platform::VK_MENU, true);
      if (shift) platform::script_key(platform::VK_SHIFT, true);
      platform::script_key_press(int(key & 0xffff));
      if (shift) platform::script_key(platform::VK_SHIFT, false);
      if (alt) platform::script_key(platform::VK_MENU, false);
      if (ctrl) platform::script_key(platform::VK_CONTROL, false);
      step = 2, waited = 0;
      return true;
    }
    const KVO_Static_Object* o = presses[next].expected;
    if (std::abs(me->view_x - o->x) > 1.0f || std::abs(me->view_y - o->y) > 1.0f) {
      if (++waited < 300) return true;
      failed = "after hotkey " + std::to_string(presses[next].hotkey) + " the view is at " + std::to_string(me->view_x) +
               ", " + std::to_string(me->view_y) + ", not at " + std::to_string(o->x) + ", " + std::to_string(o->y);
      return false;
    }
    ++next, step = 1;
    return true;
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(next, std::size(presses));
}

TEST_F(Game_By_Mouse, AClickSelectsTheMarketAndItsSellButtonTradesOre) {
  ASSERT_TRUE(start_game());
  auto* player = dynamic_cast<VORSK_Player*>(me);
  ASSERT_NE(player, nullptr);
  KVO_Static_Object* centre = nullptr;
  for (KVO_Static_Object* o : me->objects->listed())
    if (o->master && o->master->id == 109) centre = o;
  ASSERT_NE(centre, nullptr);
  KVO_Master_Static_Object* m = me->get_master(84);
  ASSERT_NE(m, nullptr);
  KVO_Static_Object* market = nullptr;
  for (auto [dx, dy] : {std::pair{0.0f, 5.0f}, {5.0f, 0.0f}, {0.0f, -5.0f}, {-5.0f, 0.0f}, {4.0f, 4.0f}}) {
    Placement_Query q;
    q.player = me, q.x = centre->x + dx, q.y = centre->y + dy, q.check_objects = 1, q.check_flat_objects = 1;
    if (m->check_placement(q) != PLACE_FREE) continue;
    market = me->make_object(84, q.x, q.y, 0, 0);
    break;
  }
  ASSERT_NE(market, nullptr);
  market->set_state(KVO_Static_Object::STATE_ALIVE);
  int step = 0, waited = 0, x = 0, y = 0;
  float ore = 0, nova = 0;
  std::string failed;
  auto fail = [&](const std::string& why) {
    failed = why;
    return false;
  };
  run([&] {
    switch (step) {
      case 0:
        if (++waited < 10) return true;
        if (!point_on(market, x, y)) return fail("no click on the view picks the market");
        platform::script_click(1, x, y);
        ++step, waited = 0;
        return true;
      case 1: {
        tpnl_btn* sell = command_button(129);
        if (!selected(market) || !sell) return ++waited < 200 || fail("a left click on the market did not select it");
        if (sell->get_disabled()) return fail("the market's sell button for ore is disabled");
        ore = player->attribute(2), nova = player->attribute(3);
        click_centre(1, sell);
        ++step, waited = 0;
        return true;
      }
      default:
        if (player->attribute(2) == ore) return ++waited < 500 || fail("the sell button sold nothing");
        return false;
    }
  });
  EXPECT_EQ(failed, "");
  EXPECT_FLOAT_EQ(player->attribute(2), ore - 100);
  EXPECT_FLOAT_EQ(player->attribute(3), nova + 91);
}

// Saved through the Menu Dialog as a player does (the menu button, Save, a name, Enter): the
// game that the menu paused runs again once the save is back on the Game Screen.
TEST_F(Game_By_Mouse, ASaveThroughTheMenuDialogGoesBackToARunningGame) {
  ASSERT_TRUE(start_game());
  int step = 0, waited = 0;
  uint32_t time_back = 0;
  std::string failed;
  auto fail = [&](const char* why) {
    failed = why;
    return false;
  };
  run([&] {
    switch (step) {
      case 0:
        click_centre(1, screen->game_button(15));
        ++step;
        return true;
      case 1: {
        auto* menu_dialog = dynamic_cast<MenuDialog*>(the_panel_system.find_panel("Menu Dialog"));
        if (!menu_dialog) return ++waited < 200 || fail("the menu button opened no Menu Dialog");
        if (!game->is_paused(1)) return fail("the Menu Dialog did not pause the game");
        pnl_btn* save = nullptr;
        for (pnl_btn* b : menu_dialog->buttons)
          if (b && b->get_state_value() == 1) save = b;
        if (!save) return fail("the Menu Dialog shows no Save button");
        click_centre(1, save);
        ++step, waited = 0;
        return true;
      }
      case 2:
        if (the_panel_system.get_current_panel() != the_panel_system.find_panel("Save Game Screen"))
          return ++waited < 200 || fail("Save opened no Save Game Screen");
        for (int i = 0; i < 20; ++i) platform::script_key_press(platform::VK_BACK);
        platform::script_type("menusave");
        platform::script_key_press(platform::VK_RETURN, "\r");
        ++step, waited = 0;
        return true;
      case 3:
        if (!fs::exists(folder / "savegame" / "menusave.gax") ||
            the_panel_system.get_current_panel() != screen)
          return ++waited < 500 || fail("the save did not go back to the Game Screen");
        ++step, waited = 0;
        time_back = game->world->time;
        return true;
      default:
        // A while back on the Game Screen: the game is not paused and its time goes on.
        if (++waited < 100) return true;
        if (game->is_paused(1)) return fail("the game stayed paused after the save");
        if (game->world->time <= time_back) return fail("the game's time stood still after the save");
        return false;
    }
  });
  EXPECT_EQ(step, 4);
  EXPECT_EQ(failed, "");
  EXPECT_EQ(the_panel_system.find_panel("Send Quick Message Dialog"), nullptr);
}

// The program test's reader of the games it saves: set SKARN_SAVED_GAME_SUMMARY to a saved
// game; the game is loaded here at 800 x 600 and one line is printed for each object of
// player 1 ("object id prototype x y queued target state"), the player's stock of the four
// resources ("stock food carbon ore nova"), each research's state ("research id state") and
// the game's speed, then where on the window the player would click: a unit and the ground
// beside it, the command centre and, with it selected, its train button, the house's points
// and those of the later steps ("click what x y"), and an enemy's object to attack.
TEST_F(Game_By_Mouse, SummaryOfASavedGame) {
  const char* path = std::getenv("SKARN_SAVED_GAME_SUMMARY");
  if (!path || !*path) GTEST_SKIP() << "for the program test";
  ASSERT_TRUE(start());
  if (!platform::manual_clock_active()) platform::use_manual_clock(100000);
  // The program test's window: 800 x 600.
  game->set_game_size(800, 600);
  const fs::path file(path);
  fs::copy_file(file, folder / "savegame" / file.filename(), fs::copy_options::overwrite_existing);
  ASSERT_EQ(game_start_services().load_saved_game(*game, file.filename().string().c_str(), 0),
            Game_Start_Services::STARTED);
  ui::flush_deferred_destroys();
  screen = game_screen();
  ASSERT_NE(screen, nullptr);
  screen->map_view->scroll_settings.edge_enabled = 0;
  me = game->world->players[1].get();
  const auto listed = me->objects->listed();
  std::vector<KVO_Static_Object*> objects(listed.begin(), listed.end());
  std::sort(objects.begin(), objects.end(), [](auto* a, auto* b) { return a->id < b->id; });
  for (KVO_Static_Object* o : objects)
    std::printf("object %d %d %.2f %.2f %d %d %d %d %.2f\n", int(o->id), o->master ? int(o->master->id) : -1,
                double(o->x), double(o->y), command_data::production_queue_count(o), int(o->get_action_target_id()),
                int(o->state), int(o->resource_type), double(o->resource_amount));
  if (auto* player = dynamic_cast<VORSK_Player*>(me)) {
    std::printf("stock %.0f %.0f %.0f %.0f\n", double(player->attribute(0)), double(player->attribute(1)),
                double(player->attribute(2)), double(player->attribute(3)));
    // What the player's gatherers brought in over the game, so that a price can be told
    // from a load delivered between two looks.
    std::printf("gathered %.0f %.0f %.0f %.0f\n", double(player->attribute(166)), double(player->attribute(167)),
                double(player->attribute(168)), double(player->attribute(169)));
    for (int r = 0; r < 6; ++r) std::printf("research %d %d\n", r, int(player->research_state_of(r)));
  }
  std::printf("speed %.2f\n", double(game->world->game_speed));
  std::printf("time %u\n", unsigned(game->world->time));
  // What the player's objects act on: "target id prototype state amount" (what is left of a
  // resource), each once.
  std::set<int32_t> targets;
  for (KVO_Static_Object* o : objects)
    if (const KVO_Static_Object* t = o->get_action_target_id() < 0 ? nullptr : game->world->get_object(o->get_action_target_id());
        t && t->master && targets.insert(t->id).second)
      std::printf("target %d %d %d %.2f\n", int(t->id), int(t->master->id), int(t->state), double(t->resource_amount));
  // The objects the program test follows (SKARN_SUMMARY_WATCH, ids apart by spaces): what is
  // left of each, or that it is gone from the world.
  if (const char* watch = std::getenv("SKARN_SUMMARY_WATCH")) {
    std::istringstream ids(watch);
    for (int32_t id = 0; ids >> id;) {
      const KVO_Static_Object* o = game->world->get_object(id);
      if (!o || !o->master) std::printf("watch %d gone\n", int(id));
      else
        std::printf("watch %d %d %d %.2f\n", int(id), int(o->master->id), int(o->state), double(o->resource_amount));
    }
  }
  // A few frames drawn (with the time nearly standing still), so that the view shows what
  // was saved; the points are read while the game runs.
  int frames = 0;
  platform::script_target(game->main_window);
  run([&] {
    if (++frames < 10) return true;
    if (frames == 10) print_click_points(), print_gather_points();
    return false;
  });
  std::fflush(stdout);
}

