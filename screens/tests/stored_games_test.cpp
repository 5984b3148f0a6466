// The Load Saved Game and Save Game screens: their file rules as tables, and the screens on
// the headless backend over a saved-game folder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/scripted_input.h"
#include "platform/window.h"
#include "app/game_start_rules.h"
#include "world/kvo_game_world.h"
#include "world/kvo_map.h"
#include "app/vorsk_game_start.h"
#include "screens/tests/stored_screens_fixture.h"
#include "screens/vorsk_screen_load_game.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "testing/default_game.h"
#include "testing/temp_dir.h"
#include "testing/zlib_oracle.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"

namespace fs = std::filesystem;

namespace {

TEST(Stored_Games, PlainNamesAndLengths) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {{"My Game", true}, {"a.b", true},      {"", false},          {"..", false},
               {"..\\x", false},  {"a/b", false},     {"c:game", false},    {"tab\tname", false},
               {"back\\slash", false}, {"x..y", false}, {"\x7f", false}};
  for (const auto& c : cases) EXPECT_EQ(stored_games::is_plain_name(c.name), c.plain) << c.name;
  EXPECT_EQ(stored_games::max_name_length(0), 80);
  EXPECT_EQ(stored_games::max_name_length(166), 80);
  EXPECT_EQ(stored_games::max_name_length(200), 46);
  EXPECT_EQ(stored_games::max_name_length(400), 0);
}

class Stored_Games_Screen : public Stored_Screens {
 protected:
  void SetUp() override {
    Stored_Screens::SetUp();
    if (IsSkipped()) return;
    // A saved-game folder of the test's own, in place of the build's.
    fs::remove(folder / "savegame");
    fs::create_directories(folder / "savegame");
  }
  void TearDown() override {
    install_game_start_services(nullptr);
    Stored_Screens::TearDown();
  }
  // A saved game as the game writes it: a short game alone on a small random map.
  void touch(const std::string& name) { write(name, saved_game_bytes()); }
  static const std::vector<uint8_t>& saved_game_bytes() {
    static const std::vector<uint8_t> bytes = [] {
      testing_support::Temp_Dir dir;
      testing_support::Default_Game g(SKARN_GAME_DIR, dir.str());
      if (!g.loaded || !g.world.new_game(g.settings(2), 1)) return std::vector<uint8_t>{};
      g.steps(5);
      if (!g.world.save_game("made.gax", 0)) return std::vector<uint8_t>{};
      return testing_support::read_file_bytes(dir.path() / "made.gax");
    }();
    return bytes;
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder / "savegame" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  bool exists(const std::string& name) { return fs::exists(folder / "savegame" / name); }
  template <class Screen>
  Screen* find(const char* name) {
    return dynamic_cast<Screen*>(the_panel_system.find_panel(name));
  }
  struct Recording : Game_Start_Services {
    int load_saved_game(VORSK_Game&, const char* file, int mode) override {
      loaded = file;
      load_mode = mode;
      return 0;
    }
    int save_game(VORSK_Game&, const char* file) override {
      saved = file;
      return STARTED;
    }
    std::string loaded, saved;
    int load_mode = -1;
  } recording;
};

TEST_F(Stored_Games_Screen, EmptyFolderDisablesOkAndDeleteAndCancelGoesBack) {
  ASSERT_TRUE(start());
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(6);
  }
  auto* load = find<VORSK_Screen_Load_Game>("Load Saved Game Screen");
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), load);
  // The menu showed the wait cursor while it built the screen; the screen's idle takes input again.
  EXPECT_FALSE(the_panel_system.is_input_enabled());
  load->handle_idle();
  EXPECT_TRUE(the_panel_system.is_input_enabled());
  EXPECT_TRUE(load->ok_button->get_disabled());
  EXPECT_TRUE(load->delete_button->get_disabled());
  EXPECT_FALSE(load->cancel_button->get_disabled());
  act(load, load->cancel_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Load Saved Game Screen"), nullptr);
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
}

TEST_F(Stored_Games_Screen, LoadTakesGaxAndDeleteRemovesBothFiles) {
  for (const char* f : {"alpha.gam", "alpha.gax", "beta.gam", "film.mgx", "film.mgl"}) touch(f);
  ASSERT_TRUE(start());
  auto* load = new VORSK_Screen_Load_Game();
  ASSERT_FALSE(load->error);
  the_panel_system.set_current_panel("Load Saved Game Screen", 0);
  ASSERT_EQ(load->list->get_line_count(), 4);   // alpha twice, beta, film
  EXPECT_STREQ(load->list->get_line_text(0), "alpha");
  EXPECT_STREQ(load->list->get_line_text(1), "alpha");
  EXPECT_EQ(load->list->get_line_id(3), 1);

  // Without a game start the screen says so and keeps every file.
  struct Unavailable : Game_Start_Services {
    int load_saved_game(VORSK_Game&, const char*, int) override { return NOT_AVAILABLE; }
  } unavailable;
  install_game_start_services(&unavailable);
  act(load, load->ok_button, 1);
  EXPECT_EQ(ok_text(), text(2412));
  ui::destroy_panel("OKDialog");
  install_game_start_services(&recording);
  act(load, load->ok_button, 1);
  EXPECT_EQ(recording.loaded, "alpha.gax");
  EXPECT_EQ(recording.load_mode, 0);
  EXPECT_EQ(ok_text(), text(9473));   // the load failed
  ui::destroy_panel("OKDialog");

  // Delete asks with the name; No keeps, Yes removes both files of the name.
  act(load, load->delete_button, 1);
  auto* question = dynamic_cast<MessageDialog*>(the_panel_system.find_panel("Cancel Dialog"));
  ASSERT_NE(question, nullptr);
  char asked[512] = {};
  question->get_text(asked, sizeof asked);
  EXPECT_NE(std::string(asked).find("alpha"), std::string::npos);
  answer(load, "Cancel Dialog", 1);
  EXPECT_TRUE(exists("alpha.gam"));
  act(load, load->delete_button, 1);
  answer(load, "Cancel Dialog", 0);
  EXPECT_FALSE(exists("alpha.gam"));
  EXPECT_FALSE(exists("alpha.gax"));
  EXPECT_TRUE(exists("beta.gam"));

  // A recorded game: replayed from its ".mgx", deleted with its ".mgl".
  load->list->set_current_line(load->list->get_line_count() - 1);
  act(load, load->list, 3);
  EXPECT_EQ(recording.loaded, "film.mgx");
  EXPECT_EQ(recording.load_mode, 3);
  ui::destroy_panel("OKDialog");
  act(load, load->delete_button, 1);
  answer(load, "Cancel Dialog", 0);
  EXPECT_FALSE(exists("film.mgx"));
  EXPECT_FALSE(exists("film.mgl"));
}

// The caption speaks of the chosen line: when a saved game was saved, or that it is damaged.
// A damaged one (cut short, its start overwritten, not a saved game, empty) is greyed, cannot be
// loaded (OK is off, Enter says why and tries nothing) and can still be deleted.
TEST_F(Stored_Games_Screen, DamagedSavedGamesAreMarkedAndRefusedAndTheCaptionGivesTheDate) {
  const std::vector<uint8_t> whole = saved_game_bytes();
  ASSERT_FALSE(whole.empty()) << "the game saved";
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(whole.size() / 2));
  std::vector<uint8_t> spoilt = whole;
  for (size_t i = 0; i < 6; ++i) spoilt[i] ^= 0x5a;   // raw deflate has no check sum: the start is spoilt
  std::vector<uint8_t> other = testing_support::zlib_deflate_raw({'n', 'o', 't', ' ', 'a', ' ', 'g', 'a', 'm', 'e'});
  write("a_good.gax", whole);
  write("b_cut.gax", cut);
  write("c_spoilt.gax", spoilt);
  write("d_other.gax", other);
  write("e_empty.gax", {});
  ASSERT_TRUE(start());
  install_game_start_services(&recording);
  auto* load = new VORSK_Screen_Load_Game();
  ASSERT_FALSE(load->error);
  the_panel_system.set_current_panel("Load Saved Game Screen", 0);
  ASSERT_EQ(load->list->get_line_count(), 5);
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(load->list->get_line_text(line));
    load->list->set_current_line(line);
    load->handle_idle();
    const std::string caption = load->caption->get_line_text(0) ? load->caption->get_line_text(0) : "";
    const bool good = line == 0;
    if (good) {
      EXPECT_EQ(caption.rfind("Saved 20", 0), 0u) << caption;
    } else {
      EXPECT_EQ(caption, text(9476));
    }
    EXPECT_EQ(load->ok_button->get_disabled() != 0, !good);
    recording.loaded.clear();
    act(load, load->list, 3);   // Enter on the line
    if (good) {
      EXPECT_EQ(recording.loaded, "a_good.gax");
      EXPECT_EQ(ok_text(), text(9473));
    } else {
      EXPECT_EQ(recording.loaded, "") << "a damaged game is not even tried";
      EXPECT_EQ(ok_text(), text(9476));
    }
    ui::destroy_panel("OKDialog");
  }
  load->list->set_current_line(1);
  act(load, load->delete_button, 1);
  answer(load, "Cancel Dialog", 0);
  EXPECT_FALSE(exists("b_cut.gax"));
  EXPECT_EQ(load->list->get_line_count(), 4);
}

// The details line of a saved game tells where and how far it was played: the map (its type
// when the file holds it before the players, as with computer players; its size always) and
// the game time, besides when it was saved. Two games played and saved by the program, and a
// copy of one cut short, each row chosen by a click on it.
TEST_F(Stored_Games_Screen, TheDetailsLineGivesEachSavedGamesMapAndGameTime) {
  ASSERT_TRUE(start_land_game(2, 5));   // map type 14, 64 x 64, a computer player
  const struct {
    const char* file;
    int players, map_type, size, steps;
  } games[] = {{"a_first.gax", 2, 14, 64, 34}, {"b_second.gax", 1, 9, 72, 125}};
  std::vector<uint32_t> times;
  for (const auto& c : games) {
    SCOPED_TRACE(c.file);
    if (&c != &games[0]) {
      // The next game, set up as the single player page sets it up.
      game->set_map_type(c.map_type);
      game->set_map_dimensions(c.size, c.size, 8);
      game->set_number_players(c.players);
      Game_Start_Services& services = game_start_services();
      for (int p = 1; p <= 8; ++p)
        services.set_player_state(p, p == 1 ? game_start::SLOT_HUMAN
                                             : p <= c.players ? game_start::SLOT_COMPUTER : 0);
      ASSERT_EQ(services.start_game(*game), Game_Start_Services::STARTED);
      ui::flush_deferred_destroys();
    }
    ASSERT_NE(the_panel_system.find_panel("Game Screen"), nullptr);
    ASSERT_EQ(game->world->map->width, c.size);
    world_forced_step = 1;
    for (int i = 0; i < c.steps; ++i) {
      platform::advance_manual_time(100);
      game->world->update();
    }
    world_forced_step = 0;
    times.push_back(game->world->time);
    ASSERT_TRUE(game->save_game(c.file, 0));
    ui::flush_deferred_destroys();
    game->leave_game();
    ui::flush_deferred_destroys();
  }
  ASSERT_GT(times[1], times[0] + 6000);
  const std::vector<uint8_t> whole = testing_support::read_file_bytes(folder / "savegame" / "b_second.gax");
  write("c_cut.gax", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() * 2 / 3)));

  ASSERT_NE(menu(), nullptr);
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(6);
  }
  auto* load = find<VORSK_Screen_Load_Game>("Load Saved Game Screen");
  ASSERT_NE(load, nullptr);
  load->handle_idle();
  ASSERT_EQ(load->list->get_line_count(), 3);
  // Independent of the game's formats: the file's time as the player's clock shows it, and
  // the game clock as hours, minutes and seconds.
  auto saved_at = [&](const char* file) {
    const auto written = fs::last_write_time(folder / "savegame" / file);
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
    std::tm local{};
    localtime_r(&t, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return std::string(when);
  };
  auto clock = [](uint32_t ms) {
    char t[16];
    std::snprintf(t, sizeof t, "%02u:%02u:%02u", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
    return std::string(t);
  };
  std::string expected[][2] = {
      {"Saved " + saved_at("a_first.gax"), "Map: " + text(10880) + " (64 x 64), Game time: " + clock(times[0])},
      {"Saved " + saved_at("b_second.gax"), "Map: 72 x 72, Game time: " + clock(times[1])},
      {text(9476), ""}};
  platform::script_target(game->main_window);
  // The cut copy is made whole again while the screen is up: the list reads it anew.
  for (int line : {2, 0, 1, -2}) {
    SCOPED_TRACE(line);
    if (line == -2) {
      write("c_cut.gax", whole);
      line = 2;
      expected[2][0] = "Saved " + saved_at("c_cut.gax");
      expected[2][1] = expected[1][1];
    }
    int row_y = -1;
    for (int y = load->list->get_y(); y < load->list->get_y() + load->list->get_height() && row_y < 0; ++y)
      if (load->list->line_at_y(y) == line) row_y = y + 4;
    ASSERT_GE(row_y, 0);
    platform::script_click(1, load->list->get_x() + 60, row_y);
    platform::Message m;
    for (int n = 0; n < 1000 && platform::peek_message(m); ++n) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    load->handle_idle();
    ASSERT_EQ(load->list->get_current_line(), line) << "the click chose the row";
    for (int row = 0; row < 2; ++row) {
      const char* caption = load->caption->get_line_text(row);
      EXPECT_EQ(std::string(caption ? caption : ""), expected[line][row]) << row;
    }
    EXPECT_EQ(load->ok_button->get_disabled() != 0, expected[line][0] == text(9476)) << "a cut file cannot be loaded";
  }
}

TEST_F(Stored_Games_Screen, SaveChecksTheNameAndAsksBeforeOverwriting) {
  touch("kept.gax");
  ASSERT_TRUE(start());
  install_game_start_services(&recording);
  auto* save = new VORSK_Screen_Save_Game(0, "  ", 0);
  ASSERT_FALSE(save->error);
  the_panel_system.set_current_panel("Save Game Screen", 0);
  act(save, save->ok_button, 1);
  EXPECT_EQ(ok_text(), text(9414));   // blanks only
  act(save, the_panel_system.find_panel("OKDialog"), 0);
  EXPECT_EQ(the_panel_system.find_panel("OKDialog"), nullptr);

  save->name_box->set_text("..\\escape");
  act(save, save->ok_button, 1);
  EXPECT_EQ(ok_text(), text(9419));
  EXPECT_EQ(recording.saved, "");
  ui::destroy_panel("OKDialog");

  save->name_box->set_text(" kept ");
  act(save, save->ok_button, 1);
  ASSERT_NE(the_panel_system.find_panel("YesNoDialog"), nullptr);
  answer(save, "YesNoDialog", 1);   // No: nothing saved, the file stays
  EXPECT_EQ(recording.saved, "");
  EXPECT_TRUE(exists("kept.gax"));
  act(save, save->ok_button, 1);
  answer(save, "YesNoDialog", 0);
  EXPECT_EQ(recording.saved, "kept.gax");

  save->name_box->set_text("fresh");
  act(save, save->name_box, 0);   // Enter in the box
  EXPECT_EQ(recording.saved, "fresh.gax");
  EXPECT_EQ(save->name_box->get_text(), std::string("fresh"));
}

// A typed name stops at 80 characters, or at 246 less the working folder's length when
// that is shorter (the longest path the game can open), on both save screens.
TEST_F(Stored_Games_Screen, ATypedNameStopsAtTheLengthAPathAllows) {
  ASSERT_TRUE(start());
  const int folder_length = int(fs::current_path().string().size());
  const int limit = std::min(80, 246 - folder_length);
  ASSERT_GT(limit, 0) << "the test's folder leaves room for a name";
  auto* save = new VORSK_Screen_Save_Game(0, "", 0);
  ASSERT_FALSE(save->error);
  auto* mp_save = new VORSK_Screen_MP_Save_Game("", 0);
  ASSERT_FALSE(mp_save->error);
  for (auto [name, box] : {std::pair<const char*, pnl_edit*>{"Save Game Screen", save->name_box},
                           std::pair<const char*, pnl_edit*>{"Multiplayer Save Game Screen", mp_save->name_box}}) {
    SCOPED_TRACE(name);
    the_panel_system.set_current_panel(name, 0);
    box->set_text("");
    the_panel_system.get_current_panel()->set_focused_child(box);
    platform::update_window(game->main_window);
    ASSERT_FALSE(box->is_hidden()) << "the box takes the keys";
    platform::script_type(std::string(size_t(limit) + 20, 'n'));
    platform::Message m;
    for (int n = 0; n < 100000 && platform::peek_message(m); ++n) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    EXPECT_EQ(std::string(box->get_text()).size(), size_t(limit)) << box->get_text();
  }
}

}  // namespace
