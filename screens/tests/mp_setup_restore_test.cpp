// Restoring a multiplayer saved game on the headless backend: from the Main Menu's
// multiplayer page through the Load Multiplayer Saved Game Screen to the restore form of the
// setup screen, hosted on loopback; the rows and settings shown are the save's and cannot be
// changed, and the start is refused while the saved humans are not here. Two machines
// restoring and playing on are tested with real processes (app/tests/session_program.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/core/kvo_game_info.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_comm_lobby.h"
#include "comm/kvo_mp_saved_games.h"
#include "screens/mp_setup_rules.h"
#include "screens/tests/stored_screens_fixture.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/vorsk_screen_mp_setup_restore.h"
#include "testing/temp_dir.h"
#include "ui/panel_host.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_pic.h"
#include "ui/pnl_txt.h"

namespace fs = std::filesystem;

namespace {

using namespace mp_setup;

constexpr ui::Rgb GREEN = 0x00FF00, RED = 0x0000FF, YELLOW = 0x00FFFF;

// Ana saved as player 1 beside Bo and the computer Cyd.
MP_Save_Header evening() {
  MP_Save_Header h;
  h.clear();
  h.valid = h.named = 1;
  h.guid = {7, 1, 0, 0, 2, 0, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11};
  h.file_name = "Evening.msx";
  h.game_name = "Evening";
  h.local_name = "Ana";
  h.local_player = 1;
  h.local_game_player = 1;
  h.save_checksum = 3;
  struct Entry {
    const char* name;
    int kind, colour, civilization, team;
  } entries[3] = {{"Ana", 1, 3, 2, 2}, {"Bo", 1, 5, 1, 3}, {"Cyd", 3, 7, 2, 1}};
  for (int i = 0; i < 3; ++i) {
    MP_Save_Player& p = h.players[size_t(i + 1)];
    p.used = 1;
    p.kind = entries[i].kind;
    p.slot = i + 1;
    p.game_player = i + 1;
    p.name = entries[i].name;
    p.color = entries[i].colour;
    p.civilization = entries[i].civilization;
    p.team = entries[i].team;
  }
  h.settings[2] = 1;    // a random map
  h.settings[3] = 2;    // its size
  h.settings[4] = 9;    // its type
  h.settings[8] = 1;    // resources
  h.settings[18] = 1;   // teams locked
  return h;
}

class MP_Setup_Restore : public Stored_Screens {
 protected:
  void SetUp() override {
    ::setenv("SKARN_NET_PORT", "0", 1);
    Stored_Screens::SetUp();
    if (IsSkipped()) return;
    fs::create_directories(folder / "mpsave");
  }
  void TearDown() override {
    Stored_Screens::TearDown();
    ::unsetenv("SKARN_NET_PORT");
  }
  bool start_with(const MP_Save_Header& h) {
    if (!testing_support::write_file_bytes(folder / "mpsave" / h.file_name, h.bytes())) return false;
    if (!start() || !game->game_info->add_profile("Ana")) return false;
    std::strcpy(game->prog_info->folders[program_info::SAVEGAME_MULTI_FOLDER], "mpsave\\");
    game->comm_handler->attach_saved_games("mpsave\\");
    return true;
  }
  VORSK_Screen_MP_Setup_Restore* restore_screen() {
    return dynamic_cast<VORSK_Screen_MP_Setup_Restore*>(the_panel_system.find_panel("MP Setup Screen"));
  }
  // The Main Menu's multiplayer page, its Restore button, then OK on the saved game.
  // The page is chosen anew: the menu may have opened on it before the save folder was set
  // (a player profile exists, so no name is asked first).
  void show_multiplayer_page() {
    ui::Dispatch_Guard guard;
    menu()->select_page(1);
    menu()->select_page(2);
  }
  void restore_from_menu() {
    show_multiplayer_page();
    ASSERT_TRUE(menu()->sub_buttons[3]->get_active()) << "a saved game offers Restore";
    {
      ui::Dispatch_Guard guard;
      menu()->do_menu_action(10);
    }
    auto* load = dynamic_cast<VORSK_Screen_Load_MP_Saved_Game*>(the_panel_system.get_current_panel());
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load->list->get_line_count(), 1);
    act(load, load->ok_button, 1);
    ui::flush_deferred_destroys();
  }
  static ui::Rgb colour_of(pnl_txt* label) { return label->text_colour; }
  static std::string text_of(pnl_txt* label) {
    const char* t = label->get_line_text(0);
    return t ? t : "";
  }
};

TEST_F(MP_Setup_Restore, TheHostsRestoreFormShowsTheSavedGameLocked) {
  const MP_Save_Header saved = evening();
  ASSERT_TRUE(start_with(saved));
  restore_from_menu();
  auto* s = restore_screen();
  ASSERT_NE(s, nullptr) << "the restore form took over";
  EXPECT_EQ(the_panel_system.get_current_panel(), s);
  EXPECT_EQ(menu(), nullptr);
  EXPECT_EQ(the_panel_system.find_panel("Load Multiplayer Saved Game Screen"), nullptr);

  // The session is hosted in the restore form: the save's GUID text, checksum and name.
  KVO_Comm_Handler* h = game->comm_handler;
  EXPECT_TRUE(h->host);
  EXPECT_TRUE(h->get_restore_game());
  std::string guid_text, display;
  int number = 0;
  ASSERT_TRUE(decode_restore_session_name(h->session_name, &guid_text, &number, &display));
  EXPECT_EQ(guid_text, saved.guid_text());
  EXPECT_EQ(number, 3);
  EXPECT_EQ(display, "Evening");
  EXPECT_EQ(h->get_my_player_number(), 1);
  EXPECT_EQ(h->name[1], "Ana");

  // The rows: every value a label; Ana here but not ready, Bo awaited, Cyd the computer.
  const struct {
    const char* name;
    ui::Rgb colour;
    bool hourglass;
    const char* team;
    int civilization;
    bool labels;
  } rows[3] = {{"Ana", RED, false, "1", 2, true}, {"Bo", YELLOW, true, "2", 1, false}, {"Cyd", GREEN, false, "-", 2, true}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& r = s->rows[size_t(i)];
    EXPECT_EQ(text_of(r.name_label), rows[i].name);
    EXPECT_EQ(colour_of(r.name_label), rows[i].colour);
    EXPECT_EQ(s->hourglasses[size_t(i)]->get_active() != 0, rows[i].hourglass);
    EXPECT_FALSE(r.civ_list->get_active() || r.colour_button->get_active() || r.team_button->get_active())
        << "nothing of a restored row is chosen";
    EXPECT_EQ(r.name_list->get_active() != 0, i != 0) << "the host opens and closes only the others' slots";
    EXPECT_EQ(r.civ_label->get_active() != 0, rows[i].labels);
    if (!rows[i].labels) continue;
    EXPECT_EQ(text_of(r.team_label), rows[i].team);
    EXPECT_EQ(text_of(r.civ_label), text(10230 + rows[i].civilization));
    EXPECT_EQ(text_of(r.colour_label), std::to_string(saved.players[size_t(i + 1)].color));
  }
  EXPECT_FALSE(s->rows[3].name_label->get_active()) << "the save had three players";
  EXPECT_EQ(h->get_player_state(3), STATE_COMPUTER);
  EXPECT_EQ(h->get_player_state(4), STATE_CLOSED);
  EXPECT_EQ(h->get_player_state(2), STATE_OPEN) << "Bo's slot waits for his claim";

  // The settings are the save's, and locked.
  EXPECT_EQ(s->settings_controls[VORSK_Screen_MP_Setup::MAP_SIZE].list->get_current_line_id(), 2);
  EXPECT_EQ(game->settings().get_map_size(), 2);
  EXPECT_EQ(game->get_teams_locked(), 1);
  EXPECT_TRUE(s->settings_controls[VORSK_Screen_MP_Setup::TEAMS_LOCKED].box->get_state());
  EXPECT_TRUE(s->settings_controls[VORSK_Screen_MP_Setup::TEAMS_LOCKED].box->get_disabled());
  EXPECT_EQ(s->settings_controls[VORSK_Screen_MP_Setup::TEAMS_LOCKED].box->draw_type, 3) << "drawn as text";
  EXPECT_TRUE(s->reset_button->get_disabled());

  // Ready, Ana's name turns green; with Bo not back the start is refused.
  s->ready_box->set_state(1);
  act(s, s->ready_box, 1);
  EXPECT_EQ(colour_of(s->rows[0].name_label), GREEN);
  EXPECT_TRUE(s->settings_controls[VORSK_Screen_MP_Setup::TEAMS_LOCKED].box->get_disabled()) << "still locked";
  act(s, s->start_button, 1);
  EXPECT_EQ(ok_text(), text(9670));
  EXPECT_EQ(s->countdown_start, 0u);
  EXPECT_EQ(the_panel_system.find_panel("MP Setup Screen"), s);
}

// The speed list shows the saved game's speed, whatever the session's was, and the game
// takes that line's speed; a value that is no speed shows the first line.
TEST_F(MP_Setup_Restore, TheFormShowsTheSavedSpeedLocked) {
  const struct {
    float saved;
    int line;
    float game_speed;
  } table[] = {
      {1.0f, 0, 1.0f}, {1.5f, 1, 1.5f}, {2.0f, 2, 2.0f}, {1.7f, 2, 2.0f},
      {1.2f, 0, 1.0f}, {0.0f, 0, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0, 1.0f},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.saved);
    MP_Save_Header saved = evening();
    std::memcpy(&saved.settings[16], &c.saved, sizeof c.saved);
    saved.settings[17] = 1;   // speed locked
    saved.settings[13] = 1;   // cheats
    ASSERT_TRUE(start_with(saved));
    game->set_mp_game_speed(c.line == 2 ? 1.0f : 2.0f);   // the session's speed is another
    restore_from_menu();
    auto* s = restore_screen();
    ASSERT_NE(s, nullptr);
    pnl_drop* speed = s->settings_controls[VORSK_Screen_MP_Setup::SPEED].list;
    ASSERT_NE(speed, nullptr) << "a session has the speed list";
    EXPECT_EQ(speed->get_current_line_id(), c.line);
    EXPECT_TRUE(speed->locked);
    EXPECT_EQ(game->get_mp_game_speed(), c.game_speed);
    EXPECT_EQ(game->get_speed_locked(), 1);
    EXPECT_TRUE(s->settings_controls[VORSK_Screen_MP_Setup::SPEED_LOCKED].box->get_state());
    EXPECT_TRUE(s->settings_controls[VORSK_Screen_MP_Setup::CHEATS].box->get_state());
    // Being ready refreshes the controls: the speed stays the saved one.
    s->ready_box->set_state(1);
    act(s, s->ready_box, 1);
    EXPECT_EQ(speed->get_current_line_id(), c.line);
    EXPECT_EQ(game->get_mp_game_speed(), c.game_speed);
    game.reset();
  }
}

// Built outside a session the form has no speed or version labels: it still takes the save's
// settings, and with no session players to seat no row is shown.
TEST_F(MP_Setup_Restore, TheFormBuiltOutsideASessionShowsTheSave) {
  ASSERT_TRUE(start_with(evening()));
  game->set_multiplayer(0);
  auto* form = new VORSK_Screen_MP_Setup_Restore("Evening.msx");
  ASSERT_FALSE(form->error);
  EXPECT_TRUE(form->header_loaded);
  EXPECT_EQ(form->rows[0].version_label, nullptr);
  EXPECT_EQ(form->settings_controls[VORSK_Screen_MP_Setup::MAP_SIZE].list->get_current_line_id(), 2);
  EXPECT_TRUE(form->settings_controls[VORSK_Screen_MP_Setup::MAP_SIZE].list->locked);
  EXPECT_EQ(game->get_teams_locked(), 1);
  {
    ui::Dispatch_Guard guard;
    form->handle_idle();
    form->fillPlayers();
  }
  for (int i = 0; i < ROWS; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(form->rows[size_t(i)].name_label->get_active());
    EXPECT_FALSE(form->hourglasses[size_t(i)]->get_active());
  }
}

// Before it is ready the host may close an awaited human's slot and open it again; the saved
// computer's row names only it. Once the host is ready every row shows its label.
TEST_F(MP_Setup_Restore, TheHostClosesAndOpensAnAwaitedPlayersSlot) {
  ASSERT_TRUE(start_with(evening()));
  restore_from_menu();
  auto* s = restore_screen();
  ASSERT_NE(s, nullptr);
  KVO_Comm_Handler* h = game->comm_handler;
  auto lines = [](pnl_drop* list) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < list->get_line_count(); ++i) {
      const char* t = list->list->get_line_text(i);
      out.emplace_back(t ? t : "", list->get_line_id(i));
    }
    return out;
  };
  auto& bo = s->rows[1];
  auto& cyd = s->rows[2];
  EXPECT_FALSE(s->rows[0].name_list->get_active()) << "the host's own row is a label";
  ASSERT_TRUE(bo.name_list->get_active());
  EXPECT_FALSE(bo.name_label->get_active());
  EXPECT_EQ(lines(bo.name_list), (std::vector<std::pair<std::string, int>>{{text(9684), STATE_CLOSED}, {"Bo", STATE_OPEN}}));
  EXPECT_EQ(bo.name_list->get_current_line_id(), STATE_OPEN);
  ASSERT_TRUE(cyd.name_list->get_active());
  EXPECT_EQ(lines(cyd.name_list), (std::vector<std::pair<std::string, int>>{{"Cyd", STATE_COMPUTER}}));

  const struct {
    int choice, state;
  } steps[] = {{STATE_CLOSED, STATE_CLOSED}, {STATE_OPEN, STATE_OPEN}, {STATE_CLOSED, STATE_CLOSED}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.choice);
    {
      ui::Dispatch_Guard guard;
      bo.name_list->set_current_line(bo.name_list->find_line_by_id(step.choice));
      s->action(bo.name_list, 0, 0, 0);
    }
    EXPECT_EQ(h->get_player_state(2), step.state);
    EXPECT_EQ(bo.name_list->get_current_line_id(), step.state) << "the list shows the slot";
    EXPECT_TRUE(s->hourglasses[1]->get_active()) << "Bo is still the awaited saved player";
  }
  EXPECT_EQ(the_panel_system.find_panel("Kick Dialog"), nullptr) << "nobody to kick";

  s->ready_box->set_state(1);
  act(s, s->ready_box, 1);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(s->rows[size_t(i)].name_list->get_active());
    EXPECT_TRUE(s->rows[size_t(i)].name_label->get_active());
  }
  EXPECT_EQ(text_of(bo.name_label), "Bo");
}

// A joiner with two saves of the game claims its slot with the one the host restores (the
// save number the session name carries), not with whichever the list meets first, so it asks
// for no file it already has; with only an older save it asks for the host's.
TEST_F(MP_Setup_Restore, AJoinerClaimsWithTheSaveTheHostRestores) {
  MP_Save_Header later = evening();
  later.file_name = "Later.msx";
  later.save_checksum = 4;
  const struct {
    int number;
    const char* found;
    const char* claim;
  } table[] = {{3, "Evening.msx", "1N"}, {4, "Later.msx", "1N"}, {5, "Later.msx", "1Y"}};
  for (const auto& c : table) {
    SCOPED_TRACE(c.number);
    ASSERT_TRUE(start_with(evening()));
    ASSERT_TRUE(testing_support::write_file_bytes(folder / "mpsave" / later.file_name, later.bytes()));
    // The later save is the newer file; the player it names is the one the number would be.
    fs::last_write_time(folder / "mpsave" / "Evening.msx", fs::file_time_type::clock::now() - std::chrono::hours(2));
    KVO_Comm_Session_List sessions(nullptr);
    platform::Dp_Session_Desc d;
    d.name = std::string("\x03\x02,") + later.guid_text() + "," + std::to_string(c.number) + ",Evening";
    ASSERT_TRUE(sessions.add_session(d));
    KVO_Comm_Handler* h = game->comm_handler;
    ASSERT_EQ(game->claim_restore_session(sessions, 0), 1);
    EXPECT_EQ(h->session_header.file_name, c.found);
    EXPECT_EQ(h->local_long_name, c.claim);
    game.reset();
  }
}

// A lobby's joiner without the saved game, whose lobby claim asks for the file: the restore
// form waits empty, and its ready box stays unticked, until the host's copy is installed; then
// it shows the saved game with this player in its saved slot.
TEST_F(MP_Setup_Restore, ALobbyJoinerWithoutTheSaveWaitsForTheHostsCopy) {
  ASSERT_TRUE(start_with(evening()));
  fs::remove(folder / "mpsave" / "Evening.msx");
  KVO_Comm_Handler* h = game->comm_handler;
  h->local_long_name = "2Y";
  h->set_my_player_name("Lobby name");
  KVO_Comm_Lobby* lobby = h->get_lobby();
  lobby->preset.bytes[21] = 8;
  std::memset(lobby->preset.bytes.data() + 23, 0, 260);
  std::memcpy(lobby->preset.bytes.data() + 23, "Evening.msx", 11);
  lobby->preset_received = true;
  h->set_service_guid(platform::DPSPGUID_TCPIP);
  ASSERT_EQ(h->open_connection(false, nullptr), platform::DP_OK);
  h->multiplayer = true;
  h->host = false;
  h->local_player = 2;
  h->saved_position[1] = 1;
  game->launch_state = 1;
  game->lobby_new_game = false;
  game->set_multiplayer(1);
  auto* form = new VORSK_Screen_MP_Setup_Restore(nullptr);
  ASSERT_FALSE(form->error);
  game->show_status_screen(1215, 0, 0, 0, 0);
  game->complete_lobby_launch(true);
  EXPECT_EQ(the_panel_system.get_current_panel(), form);
  EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr);
  EXPECT_FALSE(form->header_loaded);
  EXPECT_TRUE(h->restore);
  EXPECT_TRUE(h->get_restore_slot_flag());
  EXPECT_EQ(h->restore_player_number, 2);
  EXPECT_EQ(h->local_long_name, "2Y");
  form->ready_box->set_state(1);
  act(form, form->ready_box, 1);
  EXPECT_EQ(ok_text(), text(9717));
  EXPECT_EQ(form->ready_box->get_state(), 0) << "not ready while the save is awaited";
  ui::destroy_panel("OKDialog");
  ui::flush_deferred_destroys();

  // The host's save arrives and is installed as this machine's.
  MP_Save_Header hosts = evening();
  ASSERT_TRUE(testing_support::write_file_bytes(folder / "mpsave" / "Evening.msx", hosts.bytes()));
  h->received_save_installed("mpsave\\Evening.msx", 3, hosts);
  EXPECT_FALSE(h->get_restore_slot_flag());
  form->handle_user_command(KVO_WM_COMM_FILE_DONE, 2);
  ASSERT_TRUE(form->header_loaded);
  EXPECT_EQ(form->header.local_player, 2);
  EXPECT_EQ(h->local_short_name, "Bo") << "the saved slot's name";
  EXPECT_EQ(text_of(form->rows[1].name_label), "Bo");
  form->ready_box->set_state(1);
  act(form, form->ready_box, 1);
  EXPECT_EQ(form->ready_box->get_state(), 1);
  EXPECT_TRUE(form->ready);

  // A joiner whose claim asks for nothing, or a host, without the save restores nothing.
  for (const char* claim : {"2N", "Lobby player"}) {
    SCOPED_TRACE(claim);
    game.reset();
    ASSERT_TRUE(start_with(evening()));
    fs::remove(folder / "mpsave" / "Evening.msx");
    KVO_Comm_Handler* c = game->comm_handler;
    c->local_long_name = claim;
    c->get_lobby()->preset.bytes[21] = 8;
    std::memcpy(c->get_lobby()->preset.bytes.data() + 23, "Evening.msx", 11);
    c->get_lobby()->preset_received = true;
    c->host = false;
    game->launch_state = 1;
    game->lobby_new_game = false;
    auto* f = new VORSK_Screen_MP_Setup_Restore(nullptr);
    ASSERT_FALSE(f->error);
    game->complete_lobby_launch(true);
    EXPECT_FALSE(c->restore);
    EXPECT_FALSE(c->get_restore_slot_flag());
    EXPECT_NE(the_panel_system.get_current_panel(), f);
  }
}

// Saved players who resigned (kind 2) or left as computers (kind 4) keep their slots without
// a machine (state 3): nobody can take them, and the start leaves them so; an awaited human
// keeps an open slot, a saved computer plays on.
TEST_F(MP_Setup_Restore, PlayersWhoResignedOrLeftKeepTheirSlotsWithoutAMachine) {
  MP_Save_Header saved = evening();
  const struct {
    const char* name;
    int kind;
  } more[] = {{"Dag", 2}, {"Eli", 4}};
  for (int i = 0; i < 2; ++i) {
    MP_Save_Player& p = saved.players[size_t(4 + i)];
    p = saved.players[3];
    p.name = more[i].name;
    p.kind = more[i].kind;
    p.slot = p.game_player = 4 + i;
    p.color = 1 + i;
  }
  ASSERT_TRUE(start_with(saved));
  restore_from_menu();
  auto* s = restore_screen();
  ASSERT_NE(s, nullptr);
  KVO_Comm_Handler* h = game->comm_handler;
  ui::Font_Ref small = ui::host::get_font(8, nullptr, nullptr), normal = ui::host::get_font(11, nullptr, nullptr);
  ASSERT_NE(small, normal);
  const struct {
    const char* name;
    int state;          // after loading the save
    int started;        // after the start
    bool labels;        // civilization, colour and team shown as a computer's
    bool small_font;
  } rows[] = {{"Bo", STATE_OPEN, 3, false, false},
              {"Cyd", STATE_COMPUTER, STATE_COMPUTER, true, false},
              {"Dag", 3, 3, false, true},
              {"Eli", 3, 3, true, true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    const auto& r = s->rows[size_t(i + 1)];
    EXPECT_EQ(h->get_player_state(i + 2), rows[i].state);
    EXPECT_EQ(text_of(r.name_label), rows[i].name);
    EXPECT_EQ(r.civ_label->get_active() != 0, rows[i].labels);
    EXPECT_EQ(r.colour_label->get_active() != 0, rows[i].labels);
    EXPECT_EQ(r.name_label->fonts[0], rows[i].small_font ? small : normal);
    if (rows[i].small_font) {
      EXPECT_EQ(colour_of(r.name_label), GREEN);
      EXPECT_FALSE(s->hourglasses[size_t(i + 1)]->get_active());
      EXPECT_FALSE(r.name_list->get_active()) << "the host cannot open a gone player's slot";
      EXPECT_EQ(h->restore_claim_slot(std::to_string(i + 2) + "N", nullptr), 0) << "nobody claims it";
    }
  }
  EXPECT_EQ(h->get_player_state(6), STATE_CLOSED);
  EXPECT_NE(h->restore_claim_slot("2N", nullptr), 0) << "Bo may still come back";

  // The start seats nobody new: the save here is only a header, so it cannot be played on.
  {
    ui::Dispatch_Guard guard;
    EXPECT_EQ(s->launch_game(), 0);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h->get_player_state(i + 2), rows[i].started) << rows[i].name;
  EXPECT_EQ(ok_text(), text(2401));
}

TEST_F(MP_Setup_Restore, TeamsOfTheAbsentHumansMustAgree) {
  // Bo (absent) has no team while Ana (present) has one: the start is refused with 9789.
  MP_Save_Header saved = evening();
  saved.players[2].team = 1;
  ASSERT_TRUE(start_with(saved));
  restore_from_menu();
  auto* s = restore_screen();
  ASSERT_NE(s, nullptr);
  s->ready_box->set_state(1);
  act(s, s->ready_box, 1);
  act(s, s->start_button, 1);
  EXPECT_EQ(ok_text(), text(9789));
}

TEST_F(MP_Setup_Restore, AMenuWithoutSavedGamesOffersNoRestore) {
  MP_Save_Header unsaved = evening();
  unsaved.named = 0;
  ASSERT_TRUE(start_with(unsaved));
  show_multiplayer_page();
  EXPECT_FALSE(menu()->sub_buttons[3]->get_active());
  EXPECT_EQ(menu()->sub_buttons[2]->get_width(), menu()->sub_buttons[1]->get_width()) << "host takes its place";
}

// A lobby launch of a restored game: the lobby's presets name the saved game, and the form
// built at the launch takes it when the launch completes. Names that are not a readable save
// of the multiplayer folder restore nothing.
TEST_F(MP_Setup_Restore, ALobbyLaunchRestoresTheSaveThePresetsName) {
  MP_Save_Header temporary = evening();
  temporary.named = 0;
  temporary.file_name = "tempsave0.msx";
  ASSERT_TRUE(testing_support::write_file_bytes(folder / "mpsave" / temporary.file_name, temporary.bytes()));
  const struct {
    const char* file;
    bool restores;
    const char* claim;
  } table[] = {
      {"Evening.msx", true, "1N"},
      {"tempsave0.msx", true, "1Y"},  // not the named save: the host's file is wanted
      {"Missing.msx", false, ""},
      {"..\\mpsave\\Evening.msx", false, ""},
      {"", false, ""},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(start_with(evening()));
    KVO_Comm_Handler* h = game->comm_handler;
    h->local_long_name.clear();
    h->set_my_player_name("Lobby name");
    KVO_Comm_Lobby* lobby = h->get_lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->preset.bytes[21] = 7;
    std::memset(lobby->preset.bytes.data() + 23, 0, 260);
    std::memcpy(lobby->preset.bytes.data() + 23, c.file, std::strlen(c.file));
    lobby->preset_received = true;
    // As the launch leaves it: connected, the form built but not shown, behind the Status
    // Screen.
    h->set_service_guid(platform::DPSPGUID_TCPIP);
    ASSERT_EQ(h->open_connection(false, nullptr), platform::DP_OK);
    ASSERT_EQ(h->host_session(platform::Dp_Guid{{5, 6, 7, 8}}, 0, false), platform::DP_OK);
    game->launch_state = 1;
    game->lobby_new_game = false;
    game->set_multiplayer(1);
    auto* form = new VORSK_Screen_MP_Setup_Restore(nullptr);
    ASSERT_FALSE(form->error);
    game->show_status_screen(1215, 0, 0, 0, 0);
    game->complete_lobby_launch(true);
    EXPECT_EQ(game->launch_state, 0);
    EXPECT_EQ(h->restore, c.restores);
    EXPECT_EQ(h->local_long_name, c.claim);
    if (c.restores) {
      EXPECT_EQ(the_panel_system.get_current_panel(), form);
      EXPECT_EQ(the_panel_system.find_panel("Status Screen"), nullptr);
      EXPECT_TRUE(form->header_loaded);
      EXPECT_EQ(h->local_short_name, "Ana");
      EXPECT_EQ(text_of(form->rows[1].name_label), "Bo");
      EXPECT_TRUE(form->hourglasses[1]->get_active()) << "Bo is awaited";
      EXPECT_EQ(h->session_header.save_checksum, 3);
    } else {
      EXPECT_FALSE(form->header_loaded);
      EXPECT_EQ(h->local_short_name, "Lobby name");
      EXPECT_EQ(the_panel_system.find_panel("Main Error Screen"), nullptr) << "the program closes instead";
    }
    game.reset();
  }
}

}  // namespace
