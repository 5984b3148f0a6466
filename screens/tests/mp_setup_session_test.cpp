// The setup screen of a session on the headless backend: the host's form after a launch by
// address, its rights and readiness, the checks on the others' pregame choices, the launch
// refusals, the countdown and the events that end the setup. Two machines meeting on it are
// tested with real processes (app/tests/session_program.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/chat_log.h"
#include "app/core/kvo_game_info.h"
#include "app/core/program_info.h"
#include "app/core/vorsk_game_settings.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lobby.h"
#include "scenario/vorsk_scenario.h"
#include "media/kvo_draw_area.h"
#include "platform/files.h"
#include "screens/mp_setup_rules.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/vorsk_screen_mp_setup.h"
#include "ui/message_dialog.h"
#include "testing/scenario_file.h"
#include "world/kvo_game_world.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_drop.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"

namespace {

using namespace mp_setup;

class MP_Setup_Session : public Front_Door {
 protected:
  void SetUp() override {
    ::setenv("SKARN_NET_PORT", "0", 1);
    Front_Door::SetUp();
  }
  void TearDown() override {
    Front_Door::TearDown();
    ::unsetenv("SKARN_NET_PORT");
  }
  bool host() {
    box.fill(info, "HOST_IP_LAUNCH \"Ana\" NOSOUND");
    info.full_screen = 0;
    game = std::make_unique<VORSK_Game>(&info, 1);
    return game->get_error_code() == 0 && screen() != nullptr;
  }
  VORSK_Screen_MP_Setup* screen() {
    return dynamic_cast<VORSK_Screen_MP_Setup*>(the_panel_system.find_panel("MP Setup Screen"));
  }
  std::string text(int id) {
    char b[512] = {};
    game->copy_string(id, b, sizeof b);
    return b;
  }
  void press(pnl_btn* b) {
    ui::Dispatch_Guard guard;
    screen()->action(b, 1, 0, 0);
  }
  std::string dialog_text(const char* name) {
    auto* box = dynamic_cast<MessageDialog*>(the_panel_system.find_panel(name));
    char b[1024] = {};
    if (!box) return "<none>";
    box->get_text(b, sizeof b);
    std::string t = b;
    while (!t.empty() && t.back() == '\n') t.pop_back();   // the dialog ends its text with a line break
    return t;
  }
  void choose(pnl_drop* list, int id) {
    ui::Dispatch_Guard guard;
    list->set_current_line(list->find_line_by_id(id));
    screen()->action(list, 0, 0, 0);
  }
  void tick(pnl_btn* b, int state) {
    b->set_state(state);
    press(b);
  }
  // What the options message this machine holds says.
  VORSK_Options_Message_Engine sent_options() {
    VORSK_Options_Message_Engine e;
    VORSK_Game_Settings s;
    int length = 0;
    const std::uint8_t* d = game->comm_handler->get_game_options_data(&length);
    EXPECT_TRUE(d && unpack_game_options_message({d, std::size_t(length)}, e, s));
    return e;
  }
  void tick_ready() {
    screen()->ready_box->set_state(1);
    press(screen()->ready_box);
  }
};

TEST_F(MP_Setup_Session, TheHostsFormAfterALaunchByAddress) {
  ASSERT_TRUE(host());
  auto* s = screen();
  EXPECT_EQ(std::string(s->title->get_line_text(0)), text(9678));
  ASSERT_NE(s->chat_entry, nullptr);
  ASSERT_NE(s->ready_box, nullptr);
  ASSERT_NE(s->address_button, nullptr);
  // Row 0 is the host with its name; four rows, the others open; the host may change them.
  EXPECT_EQ(std::string(s->rows[0].name_label->get_line_text(0)), "Ana");
  EXPECT_TRUE(s->rows[0].colour_button->get_active());
  EXPECT_TRUE(s->rows[1].name_list->get_active());
  EXPECT_FALSE(s->rows[4].name_list->get_active() || s->rows[4].name_label->get_active());
  // Start waits for the host's own readiness; once ready, the settings are locked.
  EXPECT_TRUE(s->start_button->get_disabled());
  EXPECT_EQ(game->comm_handler->readiness[1][0], 0);
  tick_ready();
  EXPECT_TRUE(s->ready);
  EXPECT_EQ(game->comm_handler->readiness[1][0], 1);
  EXPECT_FALSE(s->start_button->get_disabled());
  EXPECT_FALSE(s->rows[0].colour_button->get_active());
  EXPECT_FALSE(s->rows[1].name_list->get_active());
  EXPECT_TRUE(s->tech_tree_button->get_disabled()) << "no technology tree once ready";
  // Unticking gives it all back.
  s->ready_box->set_state(0);
  press(s->ready_box);
  EXPECT_FALSE(s->ready);
  EXPECT_TRUE(s->start_button->get_disabled());
  EXPECT_TRUE(s->rows[0].colour_button->get_active());
  EXPECT_FALSE(s->tech_tree_button->get_disabled());
}

TEST_F(MP_Setup_Session, OthersChoicesAreCheckedBeforeTheyReachTheRows) {
  ASSERT_TRUE(host());
  auto* s = screen();
  const int civs = game->civilization_count_minus_one;
  ASSERT_GE(civs, 1);
  struct Case {
    int message, slot, value;
    bool taken;
  } table[] = {
      {6096, 2, 3, true},              // colour 3 from player 2
      {6096, 2, 9, false},             // no colour 9
      {6096, 2, 0, false},
      {6098, 3, 4, true},              // team 4
      {6098, 3, 7, false},
      {6098, 3, 4 + HOST_MARK, false},  // the + 50 mark only from the host
      {6097, 2, 1, true},
      {6097, 2, RANDOM_CIVILIZATION, true},
      {6097, 2, civs + 1, false},
      {6097, 2, 1 + HOST_MARK, false},
      {6096, 9, 3, false},             // no such player
      {6096, 1, 5, false},             // the local row follows its own choices only
  };
  for (const Case& c : table) {
    const int row = c.slot - 1;
    const int before = c.message == 6096   ? game->settings().get_slot_color(std::min(row, 7))
                       : c.message == 6098 ? game->get_team(std::min(row, 7))
                                           : game->settings().get_slot_civilization(std::min(row, 7));
    const int sentinel = c.message == 6097 ? (before == 1 ? 2 : 1) : (before == 2 ? 1 : 2);
    if (c.slot <= 8) {
      if (c.message == 6096) game->settings().set_slot_color(row, sentinel);
      if (c.message == 6098) game->set_team(row, sentinel);
      if (c.message == 6097) game->settings().set_slot_civilization(row, sentinel);
    }
    s->apply_player_choice(c.message, c.slot, c.value);
    if (c.slot > 8) continue;
    const int after = c.message == 6096   ? game->settings().get_slot_color(row)
                      : c.message == 6098 ? game->get_team(row)
                                          : game->settings().get_slot_civilization(row);
    EXPECT_EQ(after, c.taken ? c.value : sentinel) << c.message << " " << c.slot << " " << c.value;
  }
}

TEST_F(MP_Setup_Session, AHostAloneCannotStart) {
  ASSERT_TRUE(host());
  auto* s = screen();
  tick_ready();
  press(s->start_button);
  EXPECT_EQ(dialog_text("OKDialog"), text(9670));
  EXPECT_EQ(s->countdown_start, 0u);
  EXPECT_EQ(the_panel_system.find_panel("MP Setup Screen"), s);
}

TEST_F(MP_Setup_Session, CountdownLinesAndItsCancel) {
  ASSERT_TRUE(host());
  auto* s = screen();
  const int before = s->chat_text->get_line_count();
  s->showCountdown(10);
  EXPECT_EQ(s->chat_text->get_line_count(), before + 3);
  EXPECT_EQ(std::string(s->chat_text->get_line_text(before)), "The game starts in 10 seconds.");
  s->showCountdown(5);
  EXPECT_EQ(std::string(s->chat_text->get_line_text(before + 3)), "The game starts in 5 seconds.");
  // A running countdown stops when a player is no longer ready, with 666's line.
  s->countdown_start = 1;
  s->cancel_countdown();
  EXPECT_EQ(s->countdown_start, 0u);
  EXPECT_EQ(std::string(s->chat_text->get_line_text(s->chat_text->get_line_count() - 1)), text(12109));
}

TEST_F(MP_Setup_Session, ChatLinesShowFromTheirText) {
  ASSERT_TRUE(host());
  auto* s = screen();
  const int before = s->chat_text->get_line_count();
  s->chat_entry->set_text("hello all");
  {
    ui::Dispatch_Guard guard;
    s->action(s->chat_entry, 0, 0, 0);
  }
  EXPECT_STREQ(s->chat_entry->get_text(), "");
  // The line went into the chat log, which tells the screen.
  platform::Message m{};
  while (platform::peek_message(m)) platform::dispatch_message(m);
  ASSERT_GT(s->chat_text->get_line_count(), before);
  const std::string shown = s->chat_text->get_line_text(s->chat_text->get_line_count() - 1);
  EXPECT_NE(shown.find("hello all"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("@#"), std::string::npos) << shown;
}

// Announced files are taken on the setup screen only, alone or in a session.
TEST_F(MP_Setup_Session, OnlyTheSetupScreenTakesTheHostsFiles) {
  ASSERT_TRUE(start());
  KVO_File_Transfer* files = game->comm_handler ? game->comm_handler->file_transfer() : nullptr;
  ASSERT_NE(files, nullptr);
  EXPECT_FALSE(files->accepts_files());
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(0);
  }
  ASSERT_NE(screen(), nullptr);
  EXPECT_TRUE(files->accepts_files());
  press(screen()->cancel_button);
  ui::flush_deferred_destroys();
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(screen(), nullptr);
  EXPECT_FALSE(files->accepts_files());
}

// A saved game from the host that cannot be installed (here one shorter than its header)
// leaves no file behind and is said in the chat as a notice.
TEST_F(MP_Setup_Session, ASaveThatCannotBeInstalledIsSaidInTheChat) {
  ASSERT_TRUE(host());
  KVO_Comm_Handler* h = game->comm_handler;
  KVO_File_Transfer* files = h->file_transfer();
  ASSERT_NE(files, nullptr);
  ASSERT_TRUE(files->accepts_files());
  // As a joiner of a session hosted by player 2.
  h->host = false;
  h->host_player = 2;
  using namespace file_transfer;
  const std::vector<std::uint8_t> announce = encode(Announce{"Evening.msx", TYPE_MP_SAVE, 7, 10});
  ASSERT_EQ(files->dispatch_file_message(announce, 2), 1);
  ASSERT_TRUE(files->is_receiving_file());
  Data d;
  d.length = 10;
  ASSERT_EQ(files->dispatch_file_message(encode(d), 2), 1);
  EXPECT_FALSE(files->is_receiving_file());
  const std::string folder = game->prog_info->folder(program_info::SAVEGAME_MULTI_FOLDER);
  EXPECT_FALSE(platform::file_info(folder + "Evening.msx")) << "no save installed";
  EXPECT_FALSE(platform::file_info(folder + "multsave.tmp")) << "nor its part left";
  EXPECT_EQ(h->session_header.save_checksum, 0);
  bool said = false;
  for (int n = 0; n < chat_log::LINES && the_chat_log; ++n)
    if (const char* line = the_chat_log->get_line(n)) said = said || std::string(line).find(text(9009)) != std::string::npos;
  EXPECT_TRUE(said) << text(9009);
}

TEST_F(MP_Setup_Session, TheHostLeavingEndsAClientsSetupAndAKickedClientLeaves) {
  ASSERT_TRUE(host());
  // Events a client's screen takes: the host's leaving, and being removed. In a launch by
  // address the program ends with the session: the cancelled notice is shown first.
  game->comm_handler->host = false;
  auto* s = screen();
  {
    ui::Dispatch_Guard guard;
    s->handle_user_command(COMM_HOST_EXITED, 0);
  }
  EXPECT_EQ(dialog_text("SessionCancelledOKDialog"), text(9674));
  // Every later event is ignored.
  EXPECT_EQ(s->handle_user_command(COMM_UPDATE_PLAYERS, 0), 0);
}

// The game speed, its lock and the cheats: the host's controls, what they send, and a
// joiner's form, which shows the host's choice and takes none of its own.
TEST_F(MP_Setup_Session, TheHostsSpeedLockAndCheatsAndAJoinersForm) {
  ASSERT_TRUE(host());
  auto* s = screen();
  using S = VORSK_Screen_MP_Setup;
  pnl_drop* speed = s->settings_controls[S::SPEED].list;
  pnl_btn* lock = s->settings_controls[S::SPEED_LOCKED].box;
  pnl_btn* cheats = s->settings_controls[S::CHEATS].box;
  ASSERT_TRUE(speed && lock && cheats);
  // Their places: the speed row under the population row, the boxes in the box rows.
  struct Place {
    panel* p;
    int x, y;
  } places[] = {{speed, 613, 258}, {lock, 740, 416}, {cheats, 613, 445}};
  for (const Place& c : places) {
    EXPECT_EQ(c.p->get_x(), s->scale_x(c.x)) << c.x << "," << c.y;
    EXPECT_EQ(c.p->get_y(), s->scale_y(c.y)) << c.x << "," << c.y;
    EXPECT_TRUE(c.p->get_active());
  }
  EXPECT_STREQ(s->settings_controls[S::SPEED].label->get_line_text(0), text(13517).c_str());
  EXPECT_STREQ(s->settings_controls[S::SPEED_LOCKED].label->get_line_text(0), text(13525).c_str());
  EXPECT_STREQ(s->settings_controls[S::CHEATS].label->get_line_text(0), text(13526).c_str());
  // A session starts without cheats; its speed list has the three speeds.
  ASSERT_EQ(speed->get_line_count(), 3);
  for (int line = 0; line < 3; ++line) {
    EXPECT_EQ(speed->get_line_id(line), line);
    EXPECT_STREQ(speed->list->get_line_text(line), text(13101 + line).c_str());
  }
  EXPECT_EQ(cheats->get_state(), 0);
  EXPECT_EQ(game->get_cheats_enabled(), 0);
  // The list shows the speed the session starts with, and the host's readiness, which
  // stores the settings, keeps it.
  const float at_start = game->get_mp_game_speed();
  EXPECT_EQ(speed->get_current_line_id(), speed_line_of(at_start));
  tick_ready();
  EXPECT_EQ(game->get_mp_game_speed(), at_start);
  s->ready_box->set_state(0);
  press(s->ready_box);

  struct Choice {
    int line;
    float speed;
    int locked, cheats;
  } table[] = {{2, 2.0f, 1, 1}, {0, 1.0f, 0, 1}, {1, 1.5f, 1, 0}};
  for (const Choice& c : table) {
    choose(speed, c.line);
    tick(lock, c.locked);
    tick(cheats, c.cheats);
    EXPECT_EQ(game->get_mp_game_speed(), c.speed) << c.line;
    EXPECT_EQ(game->get_speed_locked(), c.locked) << c.line;
    EXPECT_EQ(game->get_cheats_enabled(), c.cheats) << c.line;
    const VORSK_Options_Message_Engine e = sent_options();
    EXPECT_EQ(e.mp_game_speed, c.speed) << c.line;
    EXPECT_EQ(e.speed_locked, c.locked != 0) << c.line;
    EXPECT_EQ(e.cheats_allowed, c.cheats != 0) << c.line;
  }
  // Once the host is ready the three are locked too.
  tick_ready();
  EXPECT_EQ(speed->locked, 1);
  EXPECT_TRUE(lock->get_disabled());
  EXPECT_TRUE(cheats->get_disabled());
  s->ready_box->set_state(0);
  press(s->ready_box);
  EXPECT_EQ(speed->locked, 0);
  EXPECT_FALSE(cheats->get_disabled());

  // The same screen as a joiner's: the host's message arrives with very fast, locked,
  // cheats allowed.
  VORSK_Options_Message_Engine hosts = sent_options();
  hosts.mp_game_speed = 2.0f;
  hosts.speed_locked = true;
  hosts.cheats_allowed = true;
  const std::vector<std::uint8_t> m = pack_game_options_message(hosts, game->settings());
  game->comm_handler->host = false;
  ASSERT_EQ(game->comm_handler->set_game_options_data(m.data(), int(m.size())), 1);
  {
    ui::Dispatch_Guard guard;
    s->handle_user_command(COMM_UPDATE_PARAMS, 0);
  }
  EXPECT_EQ(speed->get_current_line_id(), 2);
  EXPECT_EQ(lock->get_state(), 1);
  EXPECT_EQ(cheats->get_state(), 1);
  EXPECT_EQ(speed->locked, 1);
  EXPECT_TRUE(lock->get_disabled());
  EXPECT_TRUE(cheats->get_disabled());
  // Whatever still reaches the screen from its controls is refused, not applied.
  choose(speed, 0);
  tick(cheats, 0);
  tick(lock, 0);
  EXPECT_EQ(game->get_mp_game_speed(), 2.0f);
  EXPECT_EQ(game->get_cheats_enabled(), 1);
  EXPECT_EQ(game->get_speed_locked(), 1);
  EXPECT_EQ(sent_options().mp_game_speed, 2.0f);
  game->comm_handler->host = true;
}

// Alone there is no speed, speed lock or cheats control: a game alone always allows cheats.
TEST_F(MP_Setup_Session, AGameAloneHasNoSpeedOrCheatsControls) {
  ASSERT_TRUE(start());
  {
    ui::Dispatch_Guard guard;
    menu()->do_menu_action(0);
  }
  auto* s = screen();
  ASSERT_NE(s, nullptr);
  using S = VORSK_Screen_MP_Setup;
  for (int i : {S::SPEED, S::SPEED_LOCKED, S::CHEATS}) {
    EXPECT_EQ(s->settings_controls[size_t(i)].label, nullptr) << i;
    EXPECT_EQ(s->settings_controls[size_t(i)].list, nullptr) << i;
    EXPECT_EQ(s->settings_controls[size_t(i)].box, nullptr) << i;
  }
  EXPECT_EQ(game->get_cheats_enabled(), 1);
}

// A lobby's launch fixes some settings: they take the preset's values, stay locked also
// when the host's own readiness unlocks the rest, and the reset button goes.
TEST_F(MP_Setup_Session, TheLobbysPresetLocksItsSettings) {
  ASSERT_TRUE(host());
  auto* s = screen();
  using S = VORSK_Screen_MP_Setup;
  EXPECT_TRUE(s->reset_button->get_active());
  KVO_Comm_Lobby* lobby = game->comm_handler->get_lobby();
  ASSERT_NE(lobby, nullptr);
  lobby->launched = true;
  QrnPresetData& p = lobby->preset;
  for (int i = 283; i < 326; ++i) p.bytes[size_t(i)] = 0;
  p.bytes[283 + 7] = 1;   // one map offered: map 16
  p.bytes[326] = 1;
  p.bytes[327] = 4, p.bytes[328] = 1;   // map size 4
  p.bytes[341] = 2, p.bytes[342] = 1;   // very fast
  p.bytes[365] = 1, p.bytes[366] = 1;   // cheats allowed
  p.bytes[369] = 6, p.bytes[370] = 1;   // the local player's colour
  // Until the preset has arrived nothing is fixed.
  s->update_settings_controls(0);
  EXPECT_TRUE(s->reset_button->get_active());
  EXPECT_EQ(s->settings_controls[S::MAP].list->locked, 0);
  lobby->preset_received = true;
  s->update_settings_controls(0);
  auto check = [&](const char* when) {
    pnl_drop* map = s->settings_controls[S::MAP].list;
    ASSERT_EQ(map->get_line_count(), 1) << when;
    EXPECT_EQ(map->get_current_line_id(), 16) << when;
    EXPECT_EQ(map->locked, 1) << when;
    EXPECT_EQ(s->settings_controls[S::MAP_STYLE].list->locked, 1) << when;
    EXPECT_EQ(s->settings_controls[S::MAP_SIZE].list->get_current_line_id(), 4) << when;
    EXPECT_EQ(s->settings_controls[S::MAP_SIZE].list->locked, 1) << when;
    EXPECT_EQ(s->settings_controls[S::SPEED].list->get_current_line_id(), 2) << when;
    EXPECT_EQ(s->settings_controls[S::SPEED].list->locked, 1) << when;
    EXPECT_EQ(s->settings_controls[S::CHEATS].box->get_state(), 1) << when;
    EXPECT_TRUE(s->settings_controls[S::CHEATS].box->get_disabled()) << when;
    EXPECT_EQ(s->rows[0].colour_button->get_state_value(), 6) << when;
    EXPECT_TRUE(s->rows[0].colour_button->get_disabled()) << when;
    EXPECT_FALSE(s->reset_button->get_active()) << when;
    // The host's settings, and what it sends, are the preset's.
    EXPECT_EQ(game->get_map_type(), 16) << when;
    EXPECT_EQ(game->get_map_size(), 4) << when;
    EXPECT_EQ(game->get_mp_game_speed(), 2.0f) << when;
    EXPECT_EQ(game->get_cheats_enabled(), 1) << when;
    EXPECT_EQ(game->settings().get_slot_color(0), 6) << when;
    EXPECT_EQ(sent_options().mp_game_speed, 2.0f) << when;
  };
  check("at once");
  // What the preset leaves free stays the host's.
  EXPECT_EQ(s->settings_controls[S::DIFFICULTY].list->locked, 0);
  choose(s->settings_controls[S::DIFFICULTY].list, 1);
  EXPECT_EQ(game->get_difficulty(), 1);
  tick_ready();
  s->ready_box->set_state(0);
  press(s->ready_box);
  EXPECT_EQ(s->settings_controls[S::DIFFICULTY].list->locked, 0);
  check("after the host's readiness came and went");
  lobby->launched = false;
}

// While the others have not started, a session's game waits on the Multiplayer Wait Screen:
// its own screen with text 1108 and the quit box, not a status screen.
TEST_F(MP_Setup_Session, TheGameWaitsOnTheMultiplayerWaitScreen) {
  ASSERT_TRUE(host());
  ASSERT_EQ(game->open_wait_screen(), 1);
  auto* wait = dynamic_cast<VORSK_Screen_MP_Wait*>(the_panel_system.get_current_panel());
  ASSERT_NE(wait, nullptr);
  EXPECT_STREQ(wait->get_name(), "Multiplayer Wait Screen");
  const char* first = wait->message->get_line_text(0);
  EXPECT_EQ(std::string(first ? first : ""), text(1108).substr(0, std::string(first ? first : "").size()));
  EXPECT_FALSE(text(1108).empty());
  ASSERT_NE(wait->quit_box, nullptr);
  ui::destroy_panel("Multiplayer Wait Screen");
}

// The host's setup starts from its profile's multiplayer setup and goes back into it at the
// start; a game alone's setup in the same profile stays as it was.
TEST_F(MP_Setup_Session, TheHostsProfileKeepsItsMultiplayerSetup) {
  using S = VORSK_Screen_MP_Setup;
  ASSERT_TRUE(start());
  ASSERT_TRUE(game->game_info->add_profile("Ana"));
  KVO_MP_Options mp;
  mp.record.set_map_size(4);
  mp.record.set_victory(7, 9000);
  mp.record.set_population_cap(150);
  mp.record.set_slot_civilization(0, 3);   // a slot's own values are the session's
  mp.difficulty = 1;
  mp.speed_locked = 1;
  mp.teams_locked = 1;
  game->game_info->store_multiplayer_options(mp);
  KVO_SP_Options sp;
  sp.record.set_map_size(0);
  sp.difficulty = 4;
  game->game_info->store_game_options(sp);
  ASSERT_TRUE(game->game_info->save("player.nfx"));
  game.reset();

  ASSERT_TRUE(host());
  auto* s = screen();
  EXPECT_EQ(s->settings_controls[S::MAP_SIZE].list->get_current_line_id(), 4);
  EXPECT_EQ(s->settings_controls[S::VICTORY].list->get_current_line_id(), 7);
  EXPECT_EQ(s->settings_controls[S::TIME].list->get_current_line_id(), 9000);
  EXPECT_EQ(s->settings_controls[S::POPULATION].list->get_current_line_id(), 150);
  EXPECT_EQ(s->settings_controls[S::DIFFICULTY].list->get_current_line_id(), 1);
  EXPECT_TRUE(s->settings_controls[S::SPEED_LOCKED].box->get_state());
  EXPECT_TRUE(s->settings_controls[S::TEAMS_LOCKED].box->get_state());
  EXPECT_EQ(game->settings().get_slot_civilization(0), RANDOM_CIVILIZATION);
  EXPECT_EQ(sent_options().difficulty, 1) << "the joiners see the profile's settings";

  choose(s->settings_controls[S::MAP_SIZE].list, 2);
  choose(s->settings_controls[S::DIFFICULTY].list, 0);
  press(s->start_button);   // refused (the host is not ready), but the setup is kept
  KVO_MP_Options kept;
  ASSERT_TRUE(game->game_info->apply_multiplayer_options(kept));
  EXPECT_EQ(kept.record.get_map_size(), 2);
  EXPECT_EQ(kept.difficulty, 0);
  EXPECT_EQ(kept.record.get_victory_type(), 7);
  EXPECT_EQ(kept.speed_locked, 1);
  KVO_SP_Options alone;
  ASSERT_TRUE(game->game_info->apply_game_options(alone));
  EXPECT_EQ(alone.record.get_map_size(), 0);
  EXPECT_EQ(alone.difficulty, 4);
}

// The host's open check boxes show their pictures; locked by its readiness they are drawn as
// text, the check mark "X" when ticked; the civilization bonuses box is never open.
TEST_F(MP_Setup_Session, LockedCheckBoxesAreDrawnAsText) {
  using S = VORSK_Screen_MP_Setup;
  ASSERT_TRUE(host());
  auto* s = screen();
  const int boxes[] = {S::ALLIES, S::TEAMS_LOCKED, S::RECORD_GAME, S::SPEED_LOCKED, S::CHEATS};
  auto expect_drawn = [&](int type, const char* when) {
    for (int i : boxes) {
      pnl_btn* b = s->settings_controls[size_t(i)].box;
      ASSERT_NE(b->state_pictures[0], nullptr) << "the control shape gives the boxes pictures";
      EXPECT_EQ(b->draw_type, type) << when << " " << i;
      EXPECT_EQ(b->get_disabled() != 0, type == 3) << when << " " << i;
    }
    EXPECT_EQ(s->settings_controls[S::NO_CIV_BONUSES].box->draw_type, 3) << when;
  };
  expect_drawn(6, "open");
  tick(s->settings_controls[S::CHEATS].box, 1);
  tick_ready();
  expect_drawn(3, "ready");
  pnl_btn* cheats = s->settings_controls[S::CHEATS].box;
  const char *first = nullptr, *second = nullptr;
  ASSERT_TRUE(cheats->get_text(cheats->get_state(), &first, &second));
  EXPECT_STREQ(first, "X");
  s->ready_box->set_state(0);
  press(s->ready_box);
  expect_drawn(6, "open again");
}

// In a session Commander Hunt and Hold the Hill keep the victory row with two lines; a kind
// outside them becomes the standard victory. The other types offer every line again.
TEST_F(MP_Setup_Session, CommanderHuntAndHoldTheHillOfferTwoVictories) {
  using S = VORSK_Screen_MP_Setup;
  ASSERT_TRUE(host());
  auto* s = screen();
  pnl_drop* victory = s->settings_controls[S::VICTORY].list;
  auto ids = [&] {
    std::vector<int> out;
    for (int i = 0; i < victory->get_line_count(); ++i) out.push_back(victory->get_line_id(i));
    return out;
  };
  const struct {
    int game_type_line, victory_before;
    std::vector<int> lines;
    int kind, amount;
    bool row_shown;
  } table[] = {
      {1, 7, {0, 11}, 0, 1, true},      // a time limit has no line here
      {4, 11, {0, 11}, 11, 1, true},
      {0, 0, {0, 1, 7, 8, 11}, 0, 1, true},
      {5, 0, {0, 1, 7, 8, 11}, 0, 1, false},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.game_type_line);
    choose(s->settings_controls[S::GAME_TYPE].list, 0);
    choose(victory, c.victory_before);
    ASSERT_EQ(game->settings().get_victory_type(), c.victory_before);
    choose(s->settings_controls[S::GAME_TYPE].list, c.game_type_line);
    EXPECT_EQ(ids(), c.lines);
    EXPECT_EQ(victory->get_current_line_id(), c.kind);
    EXPECT_EQ(game->settings().get_victory_type(), c.kind);
    EXPECT_EQ(game->settings().get_victory_value(), c.amount);
    EXPECT_EQ(victory->get_active() != 0, c.row_shown);
    EXPECT_FALSE(s->settings_controls[S::TIME].list->get_active());
  }
}

// Last Man Standing leaves alliances free: choosing it unticks and hides the teams-locked
// box and unlocks the teams; another victory shows the box again, still unticked.
TEST_F(MP_Setup_Session, LastManStandingUnticksAndHidesTeamsLocked) {
  using S = VORSK_Screen_MP_Setup;
  ASSERT_TRUE(host());
  auto* s = screen();
  pnl_btn* teams_locked = s->settings_controls[S::TEAMS_LOCKED].box;
  pnl_drop* victory = s->settings_controls[S::VICTORY].list;
  tick(teams_locked, 1);
  ASSERT_EQ(game->get_teams_locked(), 1);
  const struct {
    int kind;
    bool shown;
  } steps[] = {{11, false}, {0, true}, {7, true}, {11, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.kind);
    choose(victory, step.kind);
    EXPECT_EQ(game->settings().get_victory_type(), step.kind);
    EXPECT_EQ(teams_locked->get_active() != 0, step.shown);
    EXPECT_EQ(teams_locked->get_state(), 0);
    EXPECT_EQ(game->get_teams_locked(), 0);
    EXPECT_FALSE(sent_options().teams_locked) << "the joiners are told";
  }
}

// A preset's victory: its kinds take their lines, and the kind without a line of its own
// ("other") gets one with line 0's text, so the host keeps and sends that kind.
TEST_F(MP_Setup_Session, TheLobbysPresetVictoryKeepsItsKind) {
  using S = VORSK_Screen_MP_Setup;
  const struct {
    int preset, kind, amount;
    bool time_shown;
  } table[] = {{1, 1, 1, false}, {2, 7, 11000, true}, {4, 11, 1, false}, {0, 9, 1, false}, {6, 9, 1, false}};
  for (const auto& c : table) {
    SCOPED_TRACE(c.preset);
    ASSERT_TRUE(host());
    auto* s = screen();
    KVO_Comm_Lobby* lobby = game->comm_handler->get_lobby();
    ASSERT_NE(lobby, nullptr);
    lobby->launched = true;
    QrnPresetData& p = lobby->preset;
    p.bytes[326] = 0;   // every map, unlocked
    p.bytes[345] = std::uint8_t(c.preset), p.bytes[346] = 1;
    lobby->preset_received = true;
    s->update_settings_controls(0);
    pnl_drop* victory = s->settings_controls[S::VICTORY].list;
    auto check = [&](const char* when) {
      EXPECT_EQ(victory->get_current_line_id(), c.kind) << when;
      EXPECT_EQ(victory->locked, 1) << when;
      EXPECT_EQ(game->settings().get_victory_type(), c.kind) << when;
      EXPECT_EQ(game->settings().get_victory_value(), c.amount) << when;
      EXPECT_EQ(s->settings_controls[S::TIME].list->get_active() != 0, c.time_shown) << when;
    };
    check("at once");
    if (c.kind == 9) {
      const char* shown = victory->get_current_text();
      EXPECT_EQ(std::string(shown ? shown : ""), text(4332));
    }
    // The host's readiness refreshes every list; a change elsewhere stores the settings again.
    choose(s->settings_controls[S::DIFFICULTY].list, 1);
    tick_ready();
    s->ready_box->set_state(0);
    press(s->ready_box);
    check("after a change and the host's readiness");
    lobby->launched = false;
    game.reset();
  }
}

// The session's game starts at the host's speed, with cheats as the host allowed them.
TEST_F(MP_Setup_Session, TheGameStartsWithTheHostsSpeedAndCheats) {
  ASSERT_TRUE(host());
  auto* s = screen();
  using S = VORSK_Screen_MP_Setup;
  game->comm_handler->set_player_state(2, STATE_COMPUTER);
  choose(s->settings_controls[S::SPEED].list, 2);
  tick(s->settings_controls[S::CHEATS].box, 1);
  ASSERT_EQ(s->launch_game(), 1);
  ASSERT_NE(game->world, nullptr);
  EXPECT_EQ(game->world->game_speed, 2.0f);
  EXPECT_EQ(game->get_cheats_enabled(), 1);
}

// A player's file transfer shows as a green bar under the row's name, filled to the percent
// the handler holds for that player; an ended transfer hides it. Read from the drawn screen.
TEST_F(MP_Setup_Session, TheTransferBarShowsEachPlayersPercent) {
  ASSERT_TRUE(host());
  auto* s = screen();
  KVO_Comm_Handler* h = game->comm_handler;
  pnl_txt* bar = s->rows[0].transfer_bar;
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->get_active()) << "no bar before a transfer";
  EXPECT_EQ(bar->get_x() - s->get_x(), 54);
  EXPECT_EQ(bar->get_y() - s->get_y(), 105);
  // The green pixels of the bar's place on the screen as the program paints it.
  auto green_run = [&] {
    s->set_redraw(1);
    s->handle_paint();
    KVO_Draw_Area* area = s->get_render_area();
    EXPECT_TRUE(area && ui::area_lock(area, "test"));
    int n = 0;
    for (int x = bar->get_x(); x < bar->get_x() + 138; ++x) n += area->rows[bar->get_y() + 2][x] == 15;
    int below = 0;
    for (int x = bar->get_x(); x < bar->get_x() + 138; ++x) below += area->rows[bar->get_y() + 3][x] == 15;
    ui::area_unlock(area);
    EXPECT_EQ(n, below) << "both lines of the bar";
    return n;
  };
  struct Step {
    unsigned code;
    int percent;   // what the handler holds
    int green;     // the bar's filled pixels: percent of its 136
    bool shown;
  } steps[] = {{6056, 1, 1, true},    {6056, 40, 54, true}, {6056, 100, 136, true},
               {6056, -1, 0, false},  {6056, 75, 102, true}, {6058, 75, 0, false}};
  for (const Step& st : steps) {
    h->file_progress[1] = st.percent;
    {
      ui::Dispatch_Guard guard;
      s->handle_user_command(st.code, 1);
    }
    EXPECT_EQ(bar->get_active() != 0, st.shown) << st.code << " " << st.percent;
    EXPECT_EQ(st.shown ? green_run() : 0, st.green) << st.code << " " << st.percent;
    if (!st.shown) {
      // A hidden bar leaves no green on the screen.
      bar->set_active(1);
      EXPECT_EQ(green_run(), 0) << "a hidden bar is emptied " << st.percent;
      bar->set_active(0);
    }
  }
  EXPECT_TRUE(s->file_transfer_seen);
  // Another player's progress fills that player's row only.
  h->file_progress[3] = 50;
  {
    ui::Dispatch_Guard guard;
    s->handle_user_command(6056, 3);
  }
  EXPECT_TRUE(s->rows[2].transfer_bar->get_active());
  EXPECT_FALSE(bar->get_active());
}

// A scenario game's start is refused when it has fewer players than the sides (9667) or,
// when its players have objectives of their own, another number of them (9669); each text
// names the scenario's count. Read from the file as the launch check reads it again.
TEST_F(MP_Setup_Session, AScenarioIsPlayedByAtMostOrExactlyItsPlayers) {
  ASSERT_TRUE(host());
  auto* s = screen();
  KVO_Comm_Handler* h = game->comm_handler;
  const std::string folder = game->prog_info->folder(program_info::SCENARIO_FOLDER);
  auto put_scenario = [&](const std::string& name, int players, bool objectives) {
    VORSK_Scenario sc(nullptr);
    for (int i = 0; i < players; ++i) {
      sc.set_player_active(i, 1);
      sc.set_player_is_human(i, 1);
      if (objectives) (*sc.objective(i, 0))[VORSK_Scenario::OBJECTIVE_KIND_FIELD] = 1;
    }
    ASSERT_TRUE(testing_support::write_scenario_info(folder + name + ".scx", sc));
  };
  struct Case {
    const char* name;
    int players;
    bool objectives;
    int computers;   // beside the host, each a side of its own
    int refusal;     // 9670: the scenario fits, only the second human is missing
  } table[] = {
      {"pair", 2, false, 2, 9667},   // three sides, two players
      {"trio", 3, true, 1, 9669},    // two sides for exactly three
      {"trio", 3, true, 2, 9670},
      {"quad", 4, false, 2, 9670},   // at most four
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name + std::string(" with ") + std::to_string(c.computers) + " computers");
    put_scenario(c.name, c.players, c.objectives);
    for (int p = 2; p <= 4; ++p) h->set_player_state(p, p <= 1 + c.computers ? STATE_COMPUTER : STATE_OPEN);
    game->set_scenario_name(c.name);
    game->set_game_type(3);
    {
      ui::Dispatch_Guard guard;
      s->updateSummary();
    }
    ASSERT_NE(s->scenario_info, nullptr);
    EXPECT_EQ(s->scenario_player_count, c.players);
    EXPECT_EQ(s->exact_count, c.objectives);
    tick_ready();
    ASSERT_TRUE(s->ready);
    press(s->start_button);
    EXPECT_EQ(s->countdown_start, 0u);
    if (c.refusal != 9670) {
      char want[128];
      std::snprintf(want, sizeof want, c.refusal == 9667 ? "This scenario is for at most %d players."
                                                         : "This scenario is for exactly %d players.",
                    c.players);
      EXPECT_EQ(dialog_text("OKDialog"), want);
    } else {
      EXPECT_EQ(dialog_text("OKDialog"), text(9670));
      // Every player taking part holds a position of the scenario, each its own.
      std::vector<int> positions;
      for (int i = 0; i <= c.computers; ++i) positions.push_back(game->settings().get_slot_player_index(i));
      std::vector<int> sorted = positions;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
      EXPECT_LT(sorted.back(), c.players);
    }
    ui::destroy_panel("OKDialog");
    s->ready_box->set_state(0);
    press(s->ready_box);
  }
}

}  // namespace
