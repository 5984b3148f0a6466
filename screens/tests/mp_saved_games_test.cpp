// The multiplayer saved-game screens: the details lines as a table over headers made here,
// and the Load Multiplayer Saved Game, Multiplayer Save Game and Multiplayer Wait screens on
// the headless backend over a multiplayer save folder of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "comm/kvo_comm_handler.h"
#include "comm/kvo_command_records.h"
#include "comm/kvo_mp_saved_games.h"
#include "screens/tests/stored_screens_fixture.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "ui/message_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"
#include "ui/pnl_txt.h"

namespace fs = std::filesystem;

namespace {

// Texts that show which id and value made each line: formats keep their value in brackets.
std::string marked(int id) {
  // A format id hands back its number around the placeholder, so id 9802 filled with "Evening"
  // reads "9802(Evening)"; any id not listed here comes back in angle brackets. Joined texts such
  // as "<9805><9807>" therefore show both which ids were used and in what order.
  switch (id) {
    case 9802: case 9803: case 9804: case 9811: case 12120: return std::to_string(id) + "(%s)";
    default: return "<" + std::to_string(id) + ">";
  }
}

// The base header for the details and screen tests. It is both valid and named, which a save needs
// before its details are shown; tests change single fields from here. The local player is number
// 1, the same as entry 0, so Astrid appears as the saving player but not among the other names.
MP_Save_Header three_player_save() {
  MP_Save_Header h;
  h.clear();
  h.valid = h.named = 1;
  h.game_name = "Evening";
  h.name_time = "01-Jan-2027";
  h.local_name = "Astrid";
  h.local_game_player = 1;
  const char* names[3] = {"Astrid", "Bjorn", "Kari"};
  for (int i = 0; i < 3; ++i) {
    MP_Save_Player& p = h.players[size_t(i)];
    p.used = 1;
    p.kind = 2;
    // Player numbers start at 1 while entries start at 0: entry 0 holds player 1, entry 2 holds
    // player 3.
    p.game_player = i + 1;
    p.name = names[i];
  }
  h.settings[2] = 1;   // a random map
  h.settings[3] = 2;   // size
  h.settings[4] = 9;   // map type
  return h;
}

TEST(Mp_Save_Details, LinesByKindOfGame) {
  // The rows also fix which setting wins. Death match leaves settings[2] at 1, yet its kind text
  // replaces the random map's while the map line stays; a scenario overrides both lines. With no
  // kind set, the kind line is the bare label and the map line shows only the size. The scenario
  // name holds "%n" to prove that a name is copied as it is and never used as a format.
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(MP_Save_Header&);
    const char* kind_line;
    const char* map_line;
  } cases[] = {
      {"random map", [](MP_Save_Header&) {}, "<9805><9807>", "<9810><10875>, <10613>"},
      {"death match", [](MP_Save_Header& h) { h.settings[0] = 1; }, "<9805><9806>", "<9810><10875>, <10613>"},
      {"terminate", [](MP_Save_Header& h) { h.settings[1] = 1, h.settings[2] = 0; }, "<9805><9808>", "9811(<10613>)"},
      {"scenario", [](MP_Save_Header& h) { h.scenario_game = 1, h.scenario_name = "Fjord %n"; }, "<9805><9809>",
       "12120(Fjord %n)"},
      {"unknown map type", [](MP_Save_Header& h) { h.settings[4] = 50; }, "<9805><9807>", "<9810>???, <10613>"},
      {"map type 34", [](MP_Save_Header& h) { h.settings[4] = 34; }, "<9805><9807>", "<9810><10896>, <10613>"},
      {"size outside", [](MP_Save_Header& h) { h.settings[3] = 9; }, "<9805><9807>", "<9810><10875>, "},
      {"no kind", [](MP_Save_Header& h) { h.settings[2] = 0; }, "<9805>", "9811(<10613>)"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh header, so one row's change cannot leak into the next.
    MP_Save_Header h = three_player_save();
    c.change(h);
    const auto lines = mp_save_details(h, true, marked);
    ASSERT_EQ(lines.size(), 7u) << c.what;   // no entry 5..8: no second names line
    EXPECT_EQ(lines[0], "9802(Evening)") << c.what;
    EXPECT_EQ(lines[1], "9803(01-Jan-2027)") << c.what;
    EXPECT_EQ(lines[2], "9804(Astrid)") << c.what;
    EXPECT_EQ(lines[3], c.kind_line) << c.what;
    EXPECT_EQ(lines[4], c.map_line) << c.what;
    EXPECT_EQ(lines[5], "") << c.what;
    EXPECT_EQ(lines[6], "<9812>Bjorn, Kari") << c.what;   // not the saving machine's player
  }
}

TEST(Mp_Save_Details, SecondNamesLineAndUnlistedHeaders) {
  MP_Save_Header h = three_player_save();
  // Entry 6 falls in the second group of names, which gets a line with its own label; the first
  // group's line is still there, so seven lines become eight.
  h.players[6].used = 1;
  h.players[6].game_player = 7;
  h.players[6].name = "Sigrun";
  h.players[9].used = 1;   // entry 9 is never shown
  h.players[9].name = "Nobody";
  auto lines = mp_save_details(h, true, marked);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7], "<9812>Sigrun");
  const struct {
    const char* what;
    bool readable;
    // Each row breaks exactly one of the three conditions. Both header flags are assigned on every
    // pass, so the row before leaves nothing behind, and the players still in the header must not
    // show.
    int valid, named;
  } refused[] = {{"unreadable", false, 1, 1}, {"not valid", true, 0, 1}, {"not saved", true, 1, 0}};
  for (const auto& r : refused) {
    h.valid = r.valid;
    h.named = r.named;
    lines = mp_save_details(h, r.readable, marked);
    ASSERT_EQ(lines.size(), 1u) << r.what;
    EXPECT_EQ(lines[0], "<9813>") << r.what;
  }
}

// Tests write their files first, then start the game, then create the screen, because the screen
// lists the folder's files as they are when it is built.
class Mp_Screens : public Stored_Screens {
 protected:
  void SetUp() override {
    Stored_Screens::SetUp();
    // A skip in the base set-up only returns from that function, so this one has to check for it
    // before going on.
    if (IsSkipped()) return;
    fs::create_directories(folder / "mpsave");
  }
  void TearDown() override {
    // The recording is a member of the fixture and dies with it, so the installed pointer must be
    // cleared before the next test runs. Null brings back the screens' own services.
    install_mp_screen_services(nullptr);
    Stored_Screens::TearDown();
  }
  // The folder can only be set once the game exists, and must be set before a screen is created.
  // It names the same directory that write_save fills.
  bool start_in_mp_folder() {
    if (!start()) return false;
    std::strcpy(game->prog_info->folders[program_info::SAVEGAME_MULTI_FOLDER], "mpsave\\");
    return true;
  }
  void write_save(const std::string& file, MP_Save_Header h) {
    const auto b = h.bytes();
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete when a screen reads it.
    std::ofstream(folder / "mpsave" / file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                   std::streamsize(b.size()));
  }
  bool exists(const std::string& name) { return fs::exists(folder / "mpsave" / name); }
  struct Recording : Mp_Screen_Services {
    int host_restored_game(VORSK_Game&, const char* file) override {
      hosted = file;
      return DONE;
    }
    int send_save_command(VORSK_Game&, const char* file, int leave_flag) override {
      saved = file;
      leave = leave_flag;
      return DONE;
    }
    std::string hosted, saved;
    // Neither 0 nor 1, so a call that never came can't be mistaken for one with a real leave flag.
    int leave = -1;
  } recording;
};

TEST_F(Mp_Screens, LoadListsSavedHeadersOnlyAndDeletingTheLastEmptiesIt) {
  write_save("first.msx", three_player_save());
  MP_Save_Header unsaved = three_player_save();
  unsaved.named = 0;
  write_save("temp.msx", unsaved);
  // Five bytes are too few for a header, so this file must be left out of the list without
  // stopping the others.
  std::ofstream(folder / "mpsave" / "cut.mgs") << "short";
  ASSERT_TRUE(start_in_mp_folder());
  auto* screen = new VORSK_Screen_Load_MP_Saved_Game();
  ASSERT_FALSE(screen->error);
  the_panel_system.set_current_panel("Load Multiplayer Saved Game Screen", 0);
  ASSERT_EQ(screen->list->get_line_count(), 1);
  EXPECT_STREQ(screen->list->get_line_text(0), "first.msx");
  EXPECT_FALSE(screen->ok_button->get_disabled());
  ASSERT_EQ(screen->details->get_line_count(), 7);
  EXPECT_EQ(std::string(screen->details->get_line_text(6)), text(9812) + "Bjorn, Kari");

  // With nothing to host the game OK says so and keeps the screen and the file.
  struct Nobody_Hosts : Mp_Screen_Services {
    int host_restored_game(VORSK_Game&, const char*) override { return NOT_AVAILABLE; }
  } nobody;
  install_mp_screen_services(&nobody);
  act(screen, screen->ok_button, 1);
  install_mp_screen_services(nullptr);
  EXPECT_EQ(ok_text(), text(2401));
  answer(screen, "OKDialog", 0);
  EXPECT_EQ(the_panel_system.find_panel("Load Multiplayer Saved Game Screen"), screen);

  act(screen, screen->delete_button, 1);
  answer(screen, "Cancel Dialog", 1);   // No keeps it
  EXPECT_TRUE(exists("first.msx"));
  act(screen, screen->delete_button, 1);
  answer(screen, "Cancel Dialog", 0);
  EXPECT_FALSE(exists("first.msx"));
  // Deleting the listed save must not touch the one hidden for its unsaved header.
  EXPECT_TRUE(exists("temp.msx"));
  EXPECT_EQ(screen->list->get_line_count(), 0);
  EXPECT_EQ(screen->details->get_line_count(), 0);
  EXPECT_TRUE(screen->ok_button->get_disabled());
  EXPECT_TRUE(screen->delete_button->get_disabled());

  act(screen, screen->cancel_button, 1);
  // Closing only queues the screen for destruction; until the flush the panel system can still
  // find it. The screen pointer must not be used afterwards.
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Load Multiplayer Saved Game Screen"), nullptr);
  EXPECT_EQ(the_panel_system.get_current_panel(), menu());
}

TEST_F(Mp_Screens, LoadHandsTheChosenFileToTheHost) {
  write_save("game.msx", three_player_save());
  ASSERT_TRUE(start_in_mp_folder());
  install_mp_screen_services(&recording);
  auto* screen = new VORSK_Screen_Load_MP_Saved_Game();
  ASSERT_FALSE(screen->error);
  the_panel_system.set_current_panel("Load Multiplayer Saved Game Screen", 0);
  // A double click on the list does the same as OK, and the service gets the bare file name
  // without its folder.
  act(screen, screen->list, 3);   // a double click
  ui::flush_deferred_destroys();
  EXPECT_EQ(recording.hosted, "game.msx");
  EXPECT_EQ(the_panel_system.find_panel("Load Multiplayer Saved Game Screen"), nullptr);
}

TEST_F(Mp_Screens, SaveChecksTheNameAsksBeforeOverwritingAndDeletesBothFiles) {
  write_save("old.msx", three_player_save());
  write_save("old.mgs", three_player_save());
  MP_Save_Header unsaved = three_player_save();
  unsaved.named = 0;
  write_save("tempsave0.msx", unsaved);
  ASSERT_TRUE(start_in_mp_folder());
  install_mp_screen_services(&recording);
  // A null name asks for the default one; the 1 is the leave flag, which must arrive unchanged at
  // the save service.
  auto* screen = new VORSK_Screen_MP_Save_Game(nullptr, 1);
  ASSERT_FALSE(screen->error);
  the_panel_system.set_current_panel("Multiplayer Save Game Screen", 0);
  // The proposed name is the handler's default: the fallback text, the date and the time.
  const std::string proposed = screen->name_box->get_text();
  // Searching backwards from position 0 can only match at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(proposed.rfind(text(9953) + " -  ", 0), 0u) << proposed;
  // The proposed name has to pass the screen's own check, which refuses path separators.
  EXPECT_EQ(proposed.find_first_of("/\\:"), std::string::npos) << proposed;
  // Both files of "old" list once each (the list is sorted); the unsaved header not at all.
  ASSERT_EQ(screen->list->get_line_count(), 2);
  EXPECT_STREQ(screen->list->get_line_text(0), "old");
  EXPECT_STREQ(screen->list->get_line_text(1), "old");

  const struct {
    const char* typed;
    int refusal;
  } refused[] = {{"   ", 9414}, {"..\\elsewhere", 9419}, {"a/b", 9419}};
  for (const auto& r : refused) {
    screen->name_box->set_text(r.typed);
    act(screen, screen->ok_button, 1);
    EXPECT_EQ(ok_text(), text(r.refusal)) << r.typed;
    answer(screen, "OKDialog", 0);
  }
  EXPECT_TRUE(recording.saved.empty());

  // The blanks around the name are trimmed before the file is looked up: "  old " becomes "old",
  // finds old.msx and so brings up the question.
  screen->name_box->set_text("  old ");
  act(screen, screen->ok_button, 1);
  ASSERT_NE(the_panel_system.find_panel("YesNoDialog"), nullptr);
  answer(screen, "YesNoDialog", 1);   // No
  EXPECT_TRUE(recording.saved.empty());
  // Enter takes the same path as OK, so the question comes again; the earlier No was not
  // remembered.
  act(screen, screen->name_box, 0);   // Enter in the entry
  answer(screen, "YesNoDialog", 0);
  EXPECT_EQ(recording.saved, "old.msx");
  EXPECT_EQ(recording.leave, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Multiplayer Save Game Screen"), nullptr);

  // The new screen has the same panel name, so the first had to be flushed away before this one is
  // created.
  screen = new VORSK_Screen_MP_Save_Game("proposed", 0);
  ASSERT_FALSE(screen->error);
  EXPECT_STREQ(screen->name_box->get_text(), "proposed");
  screen->list->set_current_line(0);
  // Delete works on the selected line, not on the entry, which still reads "proposed"; one
  // deletion removes the .msx and the .mgs.
  act(screen, screen->delete_button, 1);
  answer(screen, "Cancel Dialog", 0);
  EXPECT_FALSE(exists("old.msx"));
  EXPECT_FALSE(exists("old.mgs"));
  EXPECT_TRUE(exists("tempsave0.msx"));
  // The line of the other extension stays and its name goes into the entry.
  ASSERT_EQ(screen->list->get_line_count(), 1);
  EXPECT_STREQ(screen->name_box->get_text(), "old");
  act(screen, screen->cancel_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Multiplayer Save Game Screen"), nullptr);
}

// No recording is installed here, so the save runs through the screens' own service down to the
// handler's command queue.
TEST_F(Mp_Screens, SaveSendsTheSaveCommandOrSaysItCannot) {
  ASSERT_TRUE(start_in_mp_folder());
  KVO_Comm_Handler* handler = game->comm_handler;
  ASSERT_NE(handler, nullptr);
  // Without a handler nothing can be sent: the screen says so and stays.
  game->comm_handler = nullptr;
  auto* screen = new VORSK_Screen_MP_Save_Game("mine", 0);
  ASSERT_FALSE(screen->error);
  EXPECT_TRUE(screen->delete_button->get_disabled());
  act(screen, screen->ok_button, 1);
  // The handler goes back as soon as the press is over, since the second press needs it to queue
  // the command.
  game->comm_handler = handler;
  EXPECT_EQ(ok_text(), text(2402));
  EXPECT_EQ(the_panel_system.find_panel("Multiplayer Save Game Screen"), screen);
  answer(screen, "OKDialog", 0);
  // With it the save command goes out under the typed name, numbered, and the screen goes.
  const int before = handler->save_number;
  act(screen, screen->ok_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Multiplayer Save Game Screen"), nullptr);
  int length = 0;
  const std::uint8_t* r = handler->get_next_command(&length);
  ASSERT_NE(r, nullptr);
  // The fixed offsets below rely on this length, so a wrong one ends the test before they are
  // read.
  ASSERT_EQ(length, KVO_CMD_SAVE_LENGTH);
  const Command_Record_Reader record(std::span<const std::uint8_t>(r, std::size_t(length)));
  EXPECT_EQ(record.code(), KVO_CMD_SAVE_GAME);
  EXPECT_EQ(record.u8(1), 0) << "no vote";
  EXPECT_EQ(record.text(3, KVO_CMD_SAVE_NAME), "mine.msx");
  // The number takes the four bytes from 264 to 267 and is the raised count, the same value the
  // handler keeps.
  EXPECT_EQ(record.i32(264), before + 1);
  EXPECT_EQ(handler->save_number, before + 1);
}

TEST_F(Mp_Screens, WaitScreenShowsItsMessage) {
  ASSERT_TRUE(start());
  auto* wait = new VORSK_Screen_MP_Wait();
  ASSERT_FALSE(wait->error);
  ASSERT_NE(wait->quit_box, nullptr);
  wait->set_message_id(9015);
  // The stored text may wrap, so only the presence of a line is checked.
  EXPECT_GE(wait->message->get_line_count(), 1);
  wait->set_message("Waiting for Bjorn");
  EXPECT_STREQ(wait->message->get_line_text(0), "Waiting for Bjorn");
  ui::destroy_panel("Multiplayer Wait Screen");
}

}  // namespace
