// The chat dialog of the Game Screen on the headless backend: its layout for few and many
// players, the recipient presets and boxes written into the chat log, sending lines (and
// what each line is sent to), the history, the taunt list and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/core/chat_log.h"
#include "app/core/program_info.h"
#include "media/kvo_draw_area.h"
#include "media/kvo_shape.h"
#include "comm/kvo_comm_handler.h"
#include "screens/chat_dialogs.h"
#include "screens/game_messages.h"
#include "screens/send_message_dialog.h"
#include "screens/tests/game_dialogs_fixture.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_edit.h"
#include "ui/pnl_lst.h"

namespace {

struct Sent {
  int from;
  std::string to, text;
  bool operator==(const Sent&) const = default;
};

class Send_Message_Test : public Game_Dialogs_Test {
 protected:
  void SetUp() override {
    Game_Dialogs_Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(the_chat_log, nullptr);
    ASSERT_NE(game->comm_handler, nullptr);
    the_chat_log->clear();
    for (int slot = 1; slot <= 9; ++slot) the_chat_log->set_recipient(slot, 0);
    SendMessageDialog::forget_enlarged();
    chat::line_sender() = [this](int from, const std::array<char, 9>& to, const std::string& text) {
      sent.push_back({from, std::string(to.data(), to.size()), text});
    };
    game->set_slot_player(1, 1);
  }
  void TearDown() override {
    chat::line_sender() = saved_sender;
    Game_Dialogs_Test::TearDown();
  }
  // Players 2 .. count in slots 2 .. count, their machines playing; player 2 an ally, the
  // others enemies of player 1.
  void add_players(int count) {
    for (int n = 2; n <= count; ++n) {
      const std::string name = "player " + std::to_string(n);
      world->players.push_back(std::make_unique<VORSK_Player>(world.get(), world->civilizations[0].get(), int16_t(n),
                                                              name.c_str(), 1, false, true));
      game->set_slot_player(n, n);
      comm().comm_state[size_t(n)] = 2;
    }
    for (auto& p : world->players) p->stances.assign(9, 1);
    KVO_Player* me = world->players[1].get();
    for (int n = 2; n <= count; ++n) me->stances[size_t(n)] = n == 2 ? 0 : 3;
  }
  // The session as the program's communications handler knows it.
  KVO_Comm_Handler& comm() { return *game->comm_handler; }
  SendMessageDialog* dialog() {
    return dynamic_cast<SendMessageDialog*>(the_panel_system.find_panel("Send Message Dialog"));
  }
  SendMessageDialog* open() {
    screen->handle_command_button(13, 0, 0);
    return dialog();
  }
  static void act(SendMessageDialog* d, panel* from, int code) {
    {
      ui::Dispatch_Guard guard;
      d->action(from, code, 0, 0);
    }
    ui::flush_deferred_destroys();
  }
  static std::string boxes(SendMessageDialog* d) {
    std::string out;
    for (int i = 0; i < d->row_count; ++i) {
      const pnl_btn* b = d->rows[size_t(i)].recipient;
      out += !b ? '-' : b->get_state() ? 'Y' : 'N';
    }
    return out;
  }
  static std::string log_flags() {
    std::string out;
    for (int slot = 1; slot <= 9; ++slot) out += the_chat_log->get_recipient(slot) ? 'Y' : 'N';
    return out;
  }

  chat::Line_Sender saved_sender = chat::line_sender();
  std::vector<Sent> sent;
};

TEST_F(Send_Message_Test, TheChatButtonOpensThePausedDialogLaidOutForTheSlotsInPlay) {
  struct Case {
    int players;
    int height;
    int first_row_y;
    int history_top, history_bottom;
  } const cases[] = {
      {2, 548, 120, 185, 341},   // the small dialog
      {4, 548, 120, 245, 341},
      {5, 629, 100, 255, 425},   // the tall dialog, its rows higher up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    add_players(c.players);
    ASSERT_EQ(game->is_paused(1), 0);
    SendMessageDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(game->is_paused(1), 1);
    EXPECT_EQ(the_panel_system.get_modal_panel(), d);
    EXPECT_EQ(d->get_height(), c.height);
    EXPECT_EQ(d->row_count, c.players);
    EXPECT_EQ(d->rows[0].name->get_y() - d->get_y(), c.first_row_y);
    EXPECT_EQ(d->rows[1].name->get_y() - d->rows[0].name->get_y(), 30);
    EXPECT_EQ(d->history->get_y() - d->get_y(), c.history_top);
    EXPECT_EQ(d->history->get_y() + d->history->get_height() - d->get_y(), c.history_bottom);
    EXPECT_EQ(d->presets[SendMessageDialog::CHOSEN]->get_state(), 1);
    EXPECT_EQ(d->get_focused_child(), d->input);
    // No box for the local player's own row.
    EXPECT_EQ(boxes(d), "-" + std::string(size_t(c.players - 1), 'N'));
    // Escape in the input leaves without sending and resumes.
    d->input->set_text("unsent");
    act(d, d->input, 1);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(game->is_paused(1), 0);
    EXPECT_TRUE(sent.empty());
    world->players.resize(2);
  }
}

TEST_F(Send_Message_Test, RowsNameTheSessionsPlayersAndOfferBoxesOnlyForMachinesPresent) {
  add_players(4);
  comm().name[2] = "far away";
  comm().comm_state[3] = 4;   // taking part, its session name not shown
  comm().comm_state[4] = 3;   // gone
  world->players[4]->game_status = 2;
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  const char* const names[] = {"player 1", "far away", "player 3", "player 4"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(d->rows[size_t(i)].name->get_line_text(0), names[i]) << i;
  EXPECT_EQ(boxes(d), "-NN-");
  EXPECT_NE(d->rows[1].mute, nullptr);
  EXPECT_EQ(d->rows[3].mute, nullptr);
}

TEST_F(Send_Message_Test, PresetsAndBoxesAreWrittenIntoTheChatLogAtOnce) {
  add_players(4);   // 2 an ally, 3 and 4 enemies
  the_chat_log->set_recipient(3, 1);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(boxes(d), "-NYN") << "the boxes start from the chat log";
  struct Step {
    int preset;
    const char* shown;
    const char* log;
  } const steps[] = {
      {SendMessageDialog::ALLIES, "-YNN", "NYNNNNNNN"},
      {SendMessageDialog::ENEMIES, "-NYY", "NNYYNNNNN"},
      {SendMessageDialog::EVERYONE, "-YYY", "NYYYNNNNN"},
  };
  for (const Step& s : steps) {
    act(d, d->presets[size_t(s.preset)], 1);
    EXPECT_EQ(boxes(d), s.shown) << s.preset;
    EXPECT_EQ(log_flags(), s.log) << s.preset;
  }
  // A box of its own choice selects the free choice; a mute box blocks that player's taunts.
  d->presets[SendMessageDialog::EVERYONE]->select_in_group();
  d->rows[2].recipient->set_state(0);
  act(d, d->rows[2].recipient, 1);
  EXPECT_EQ(d->presets[SendMessageDialog::CHOSEN]->get_state(), 1);
  EXPECT_EQ(log_flags(), "NYNYNNNNN");
  d->rows[3].mute->set_state(1);
  act(d, d->rows[3].mute, 1);
  EXPECT_EQ(the_chat_log->get_taunt_block(4), 1);
  EXPECT_EQ(the_chat_log->get_taunt_block(3), 0);
  // The choices outlive the dialog.
  act(d, d->close_button, 1);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(log_flags(), "NYNYNNNNN");
}

TEST_F(Send_Message_Test, EnterSendsWhileTheDialogStaysOpenAndAPrefixChoosesThatLinesRecipients) {
  add_players(3);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  act(d, d->presets[SendMessageDialog::ENEMIES], 1);   // the chat log sends to slot 3
  const int before = d->history->get_line_count();
  // An empty line is never sent and the dialog stays.
  act(d, d->input, 0);
  EXPECT_TRUE(sent.empty());
  ASSERT_EQ(dialog(), d);
  struct Case {
    const char* line;
    const char* to;
  } const cases[] = {
      {"plain words", "NNYNNNNNN"},
      {";to my ally", "YYNNNNNNN"},   // the sender counts as its own ally
      {"*to everyone", "YYYNNNNNN"},
      {"#to the others", "NNYNNNNNN"},
  };
  for (const Case& c : cases) {
    d->input->set_text(c.line);
    act(d, d->input, 0);
    ASSERT_EQ(dialog(), d) << c.line;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (Sent{1, c.to, c.line}));
    EXPECT_STREQ(d->input->get_text(), "") << c.line;
    // A prefixed line leaves the chat log's recipients as they were.
    EXPECT_EQ(log_flags(), "NNYNNNNNN") << c.line;
  }
  EXPECT_EQ(sent.size(), 4u);
  // Alone, the dialog shows each line it sent itself.
  EXPECT_EQ(d->history->get_line_count(), before + 4);
  EXPECT_STREQ(d->history->get_line_text(d->history->get_line_count() - 1), "#to the others");
  EXPECT_EQ(game->is_paused(1), 1);
}

// Each row stands on a bar in its player's shown colour, drawn behind its controls, and a
// muted taunt box shows the struck-out speaker.
TEST_F(Send_Message_Test, RowsStandOnBarsOfTheirPlayersColourAndMutedBoxesAreStruckOut) {
  add_players(3);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->colour_bars, nullptr) << "colbar.slp is in the default data";
  ASSERT_NE(d->mute_picture, nullptr) << "btn_mute.slp is in the default data";
  EXPECT_EQ(d->colour_bars->frame_count(), 16);
  EXPECT_EQ(d->mute_picture->frame_count(), 3);
  KVO_Draw_Area* area = game->main_render_area();
  auto pixel = [&](int x, int y) {
    d->set_redraw(2);
    platform::update_window(game->main_window);
    if (!area->lock("test")) return -1;
    const int v = area->rows[y][x];
    area->unlock("test");
    return v;
  };
  // Between the civilisation label and the mute box, half-way down the bar of row 1.
  const int bar_x = d->get_x() + 470, bar_y = d->get_y() + d->row_start + 30 + 3 + 12;
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    world->players[2]->set_color(c);
    const int v = pixel(bar_x, bar_y);
    EXPECT_GE(v, 32 + 16 * c) << "the bar is in the shades of player colour " << c;
    EXPECT_LT(v, 48 + 16 * c);
  }
  // The struck-out speaker's red crosses the box only while muted.
  pnl_btn* mute = d->rows[1].mute;
  ASSERT_NE(mute, nullptr);
  auto red_in_box = [&] {
    d->set_redraw(2);
    platform::update_window(game->main_window);
    int red = 0;
    if (!area->lock("test")) return -1;
    for (int y = mute->get_y(); y < mute->get_y() + mute->get_height(); ++y)
      for (int x = mute->get_x(); x < mute->get_x() + mute->get_width(); ++x) red += area->rows[y][x] == 14;
    area->unlock("test");
    return red;
  };
  EXPECT_EQ(red_in_box(), 0);
  mute->set_state(1);
  act(d, mute, 1);
  ASSERT_EQ(the_chat_log->get_taunt_block(d->rows[1].slot), 1);
  EXPECT_GT(red_in_box(), 20);
}

TEST_F(Send_Message_Test, SendClosesBeforeSendingAndCloseSendsNothing) {
  add_players(2);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  d->input->set_text("never sent");
  act(d, d->close_button, 1);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(game->is_paused(1), 0);
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->send_button->hotkey, ui::VK_ESCAPE);
  d->rows[1].recipient->set_state(1);   // ticked but not yet applied
  d->input->set_text("last words");
  act(d, d->send_button, 1);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(game->is_paused(1), 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Sent{1, "NYNNNNNNN", "last words"}));
  // Send with nothing typed only closes.
  d = open();
  ASSERT_NE(d, nullptr);
  act(d, d->send_button, 1);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(sent.size(), 1u);
  // A game paused before the button stays paused; a click beside the dialog leaves it.
  game->set_pause(1, 0);
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->handle_mouse_down(1, d->get_x() - 5, d->get_y() - 5, 0, 0), 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(game->is_paused(1), 1);
}

TEST_F(Send_Message_Test, TheToggleCoversTheRowsUntilANewGame) {
  add_players(3);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  const int top = d->history->get_y(), bottom = top + d->history->get_height();
  const int row_top = d->rows[0].name->get_y();
  act(d, d->toggle, 1);
  EXPECT_EQ(d->rows[0].name->get_active(), 0);
  EXPECT_EQ(d->rows[1].recipient->get_active(), 0);
  EXPECT_EQ(d->history->get_y(), row_top);
  EXPECT_EQ(d->history->get_y() + d->history->get_height(), bottom);
  act(d, d->close_button, 1);
  // Opened again, the history still covers the rows; back again shows them.
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->enlarged, 1);
  EXPECT_EQ(d->history->get_y(), row_top);
  act(d, d->toggle, 1);
  EXPECT_EQ(d->history->get_y(), top);
  EXPECT_EQ(d->rows[1].recipient->get_active(), 1);
  act(d, d->toggle, 1);
  act(d, d->close_button, 1);
  // A new game forgets the choice.
  SendMessageDialog::forget_enlarged();
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->enlarged, 0);
  EXPECT_EQ(d->history->get_y(), top);
}

TEST_F(Send_Message_Test, TheHistoryShowsTheChatLogOldestFirstWithoutMarkup) {
  add_players(2);
  // The ring wrapped: all 51 of its lines, the oldest after the newest's slot.
  for (int i = 0; i < 60; ++i) {
    const std::string line = (i == 59 ? "<RED>line " : "line ") + std::to_string(i);
    the_chat_log->add_message(nullptr, line.c_str(), -1, 2, true);
  }
  ASSERT_EQ(the_chat_log->has_wrapped(), 1);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->history->get_line_count(), 51);
  EXPECT_STREQ(d->history->get_line_text(0), "line 9");
  EXPECT_STREQ(d->history->get_line_text(49), "line 58");
  EXPECT_STREQ(d->history->get_line_text(50), "line 59");
  act(d, d->close_button, 1);
  // Not wrapped: slot 0 (empty, so no line) through the newest.
  the_chat_log->clear();
  the_chat_log->add_message(nullptr, "@#2hello", -1, 2, true);
  the_chat_log->add_message(nullptr, "<GREEN>there", -1, 2, true);
  d = open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->history->get_line_count(), 2);
  EXPECT_STREQ(d->history->get_line_text(0), "hello");
  EXPECT_STREQ(d->history->get_line_text(1), "there");
}

// Other players' lines of any bytes reach the history as text: their markup only stripped,
// never a format, and no shown line longer than a chat line's bound.
TEST_F(Send_Message_Test, FuzzedChatMarkupIsShownAsTextWithinItsBound) {
  add_players(2);
  game->set_single_player(0);
  game->set_multiplayer(1);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  // No digits: a conversion that was carried out would show as digits or foreign text.
  const std::string alphabet = "<>@#%%sndxREDWHITGBLU aq";
  const char* prefixes[] = {"", "<RED>", "<WHITE>", "@#", "%s", "<"};
  std::mt19937 random(20270102);
  for (int i = 0; i < 300; ++i) {
    std::string line = prefixes[random() % 6];
    const size_t length = random() % 3001;
    while (line.size() < length) line += alphabet[random() % alphabet.size()];
    if (!line.empty() && line[0] == '#') line[0] = 'x';   // "#" would address the line to the opponents
    the_chat_log->add_message("Bo", line.c_str(), 2, 0, false);
    const int before = d->history->get_line_count();
    d->add_chat_line(the_chat_log->get_position());
    for (int k = std::max(0, before - 1); k < d->history->get_line_count(); ++k) {
      const std::string text = d->history->get_line_text(k) ? d->history->get_line_text(k) : "";
      EXPECT_LE(text.size(), game_messages::LINE_LIMIT) << i;
      EXPECT_EQ(text.find_first_not_of(alphabet + "Bo:"), std::string::npos) << i << ": " << text;
    }
    if (HasFailure()) break;
  }
}

TEST_F(Send_Message_Test, NewChatLinesReachTheOpenDialogInASessionOnly) {
  add_players(2);
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  the_chat_log->add_message(nullptr, "alone", -1, 2, true);
  const int start = d->history->get_line_count();
  d->add_chat_line(the_chat_log->get_position());
  EXPECT_EQ(d->history->get_line_count(), start) << "a game alone shows its own lines itself";
  game->set_single_player(0);
  game->set_multiplayer(1);
  for (int i = 0; d->history->get_line_count() < SendMessageDialog::HISTORY_LIMIT; ++i) {
    the_chat_log->add_message(nullptr, ("fill " + std::to_string(i)).c_str(), -1, 2, true);
    d->add_chat_line(the_chat_log->get_position());
  }
  const std::string second = d->history->get_line_text(1);
  the_chat_log->add_message(nullptr, "<BLUE>newest", -1, 2, true);
  d->add_chat_line(the_chat_log->get_position());
  EXPECT_EQ(d->history->get_line_count(), SendMessageDialog::HISTORY_LIMIT);
  EXPECT_EQ(d->history->get_line_text(0), second) << "the oldest shown line went";
  EXPECT_STREQ(d->history->get_line_text(SendMessageDialog::HISTORY_LIMIT - 1), "newest");
  // In a session Enter sends without writing the line itself: it comes back as chat.
  const int count = d->history->get_line_count();
  d->input->set_text("over the wire");
  act(d, d->input, 0);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(d->history->get_line_count(), count);
  game->set_multiplayer(0);
  game->set_single_player(1);
}

class Taunt_List_Test : public Send_Message_Test {
 protected:
  void SetUp() override {
    Send_Message_Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    taunts = box.dir.path() / "taunts";
    std::filesystem::create_directories(taunts);
    for (const char* name : {"001 yes.mp3", "003 food.mp3", "042 gg.mp3", "012 attack.mp3", "07.mp3", "033 x.wav",
                             "031 hurry.mp3"})
      std::ofstream(taunts / name) << "x";
    std::filesystem::create_directories(taunts / "005 folder.mp3");
    const std::string folder = taunts.string() + "/";
    std::snprintf(game->prog_info->folders[program_info::TAUNT_FOLDER], program_info::PATH_SIZE, "%s", folder.c_str());
    add_players(2);
  }
  static std::vector<std::string> shown(pnl_lst* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->get_line_count(); ++i) out.push_back(l->get_line_text(i));
    return out;
  }
  std::filesystem::path taunts;
};

TEST_F(Taunt_List_Test, TheListOffersTheTauntFilesByNumberAndTheChatTauntsApart) {
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  const std::string yes = "  1) " + text(7110), food = "  3) " + text(7112), attack = " 12) " + text(7121),
                    hurry = " 31) " + text(7140), gg = " 42) " + text(7151);
  EXPECT_EQ(shown(d->taunts), (std::vector<std::string>{yes, food, attack, hurry, gg}));
  EXPECT_EQ(d->taunts->get_line_id(2), 12);
  d->taunt_kinds[1]->select_in_group();
  act(d, d->taunt_kinds[1], 1);
  EXPECT_EQ(shown(d->taunts), (std::vector<std::string>{food, hurry, gg}));
  // Choosing a line types it; Enter on the list sends it at once.
  d->taunts->set_current_line(0);
  act(d, d->taunts, 2);
  EXPECT_EQ(std::string(d->input->get_text()), food);
  EXPECT_TRUE(sent.empty());
  d->taunts->set_current_line(2);
  act(d, d->taunts, 3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, gg);
  EXPECT_STREQ(d->input->get_text(), "");
  act(d, d->close_button, 1);
  // A campaign never offers the chat taunts.
  game->settings().game_type = 4;
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->taunt_kinds[1]->get_disabled(), 1);
  EXPECT_EQ(shown(d->taunts), (std::vector<std::string>{yes, attack}));
  game->settings().game_type = 0;
}

// The default data's taunts, listed by number with their texts; a campaign leaves out the
// chat taunts.
TEST_F(Send_Message_Test, TheDefaultTauntFolderListsItsTauntsByNumber) {
  add_players(2);
  const std::string folder = std::string(SKARN_GAME_DIR) + "/taunt/";
  std::snprintf(game->prog_info->folders[program_info::TAUNT_FOLDER], program_info::PATH_SIZE, "%s", folder.c_str());
  SendMessageDialog* d = open();
  ASSERT_NE(d, nullptr);
  std::vector<std::string> shown;
  for (int i = 0; i < d->taunts->get_line_count(); ++i) shown.push_back(d->taunts->get_line_text(i));
  EXPECT_EQ(shown, (std::vector<std::string>{"  1) " + text(7110), "  2) " + text(7111), "  3) " + text(7112),
                                             "  4) " + text(7113), " 31) " + text(7140)}));
  act(d, d->close_button, 1);
  game->settings().game_type = 4;
  d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->taunt_kinds[1]->get_disabled(), 1);
  EXPECT_EQ(d->taunts->get_line_count(), 2) << "no chat taunt (3, 4, 31) in a campaign";
  game->settings().game_type = 0;
}

}  // namespace
