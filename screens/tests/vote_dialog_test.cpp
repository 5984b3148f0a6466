// The Vote System Dialog on the headless backend, over a communications handler whose
// session tables the test sets, on the manual clock: rows, silence, the decisions, the
// stand-in host's order and the speed colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/chat_log.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_speed.h"
#include "media/kvo_draw_area.h"
#include "media/span_renderer.h"
#include "platform/clock.h"
#include "screens/vorsk_screen_mp_saved_games.h"
#include "screens/tests/front_door_fixture.h"
#include "screens/vote_dialog.h"
#include "ui/panel_ez.h"
#include "ui/pnl_btn.h"
#include "ui/pnl_txt.h"
#include "ui/render_area.h"

namespace {

class Vote_Dialog : public Front_Door {
 protected:
  void TearDown() override {
    ui::destroy_panel("Vote System Dialog");
    install_mp_screen_services(nullptr);
    Front_Door::TearDown();
  }
  // A session of the given states for players 1..8 (0 none, 2 a present human, 4 a computer).
  KVO_Comm_Handler* session(const std::array<int, 9>& states, int me, int host) {
    KVO_Comm_Handler* h = game->comm_handler;
    h->multiplayer = true;
    h->local_player = me;
    h->host_player = host;
    h->host = me == host;
    platform::use_manual_clock(100000);
    for (int p = 1; p <= 8; ++p) {
      h->comm_state[size_t(p)] = states[size_t(p)];
      h->name[size_t(p)] = "Player " + std::to_string(p);
      h->last_heard[size_t(p)] = platform::time_ms();
      game->set_slot_player(p, states[size_t(p)] ? p : 0);
    }
    return h;
  }
  VoteDialog* open(int mode, const char* name = nullptr) {
    auto* d = new VoteDialog(menu(), mode, name, 7);
    EXPECT_FALSE(d->error);
    return d;
  }
  std::string label(pnl_txt* t) {
    const char* s = t ? t->get_line_text(0) : nullptr;
    return s ? s : "";
  }
  std::string text(int id) {
    char t[512] = {};
    game->copy_string(id, t, sizeof t);
    return t;
  }
  void act(panel* d, panel* from, int code) {
    ui::Dispatch_Guard guard;
    d->action(from, code, 0, 0);
  }
  void hear(KVO_Comm_Handler* h, const std::vector<int>& players) {
    for (int p : players) h->last_heard[size_t(p)] = platform::time_ms();
  }
};

TEST_F(Vote_Dialog, RowsBelongToPresentHumansAndSilenceShowsNotResponding) {
  ASSERT_TRUE(start());
  // Player 3 is a computer: the rows are 1, 2 and 4, each with its own name and status.
  KVO_Comm_Handler* h = session({0, 2, 2, 4, 2, 0, 0, 0, 0}, 1, 1);
  VoteDialog* d = open(1);
  ASSERT_EQ(d->rows.size(), 3u);
  const int players[3] = {1, 2, 4};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(d->rows[k].player, players[k]);
    EXPECT_EQ(label(d->rows[k].name), "Player " + std::to_string(players[k]));
    EXPECT_EQ(d->rows[k].name->get_y() - d->get_y(), d->scale_y(65 + 30 * int(k)));
    EXPECT_EQ(label(d->rows[k].status), text(9151));
  }
  EXPECT_EQ(d->human_count, 3);
  ASSERT_NE(d->exit_button, nullptr);   // stall mode

  platform::advance_manual_time(21000);
  hear(h, {1, 2});   // player 4 has been silent for 21 s
  d->update();
  EXPECT_EQ(d->status[4], VoteDialog::NOT_RESPONDING);
  EXPECT_EQ(label(d->row_of(4)->status), text(9150));
  // Speeds are refreshed before the silences are looked at: "--" comes with the next refresh.
  platform::advance_manual_time(200);
  hear(h, {1, 2});
  d->update();
  EXPECT_EQ(label(d->row_of(4)->speed), "--");
  EXPECT_EQ(d->row_of(4)->speed->text_colour, ui::make_rgb(255, 0, 0));
  EXPECT_EQ(d->status[2], VoteDialog::WAIT);
  EXPECT_FALSE(d->getGameCanContinue());   // a silent player holds the stall vote

  d->UpdateStatus(4, VoteDialog::GO_ON);   // a vote that came before the silence was noticed
  d->status[4] = VoteDialog::NOT_RESPONDING;
  d->previous_status[4] = VoteDialog::GO_ON;
  hear(h, {4});
  d->update();
  EXPECT_EQ(d->status[4], VoteDialog::GO_ON);
  EXPECT_EQ(label(d->row_of(4)->status), text(13105));

  // A dropped player is gone, whatever it voted.
  {
    ui::Dispatch_Guard guard;
    d->handle_user_command(COMM_OTHER_PLAYER_DROPPED, 2);
  }
  EXPECT_EQ(d->status[2], VoteDialog::GONE);
  EXPECT_EQ(label(d->row_of(2)->status), text(13107));
  // Values outside the table are not votes.
  d->UpdateStatus(1, 9);
  EXPECT_EQ(d->status[1], VoteDialog::WAIT);
}

TEST_F(Vote_Dialog, DecisionsOfBothModes) {
  ASSERT_TRUE(start());
  session({0, 2, 2, 2, 0, 0, 0, 0, 0}, 1, 1);
  VoteDialog* d = open(1);
  // Everyone here waits: the stall vote goes on waiting (5 to 8 have no vote).
  EXPECT_FALSE(d->getGameCanContinue());
  std::string name;
  int value = 0;
  EXPECT_FALSE(d->getGameCanSaveAndExit(&name, &value));
  d->UpdateStatus(2, VoteDialog::GO_ON);
  EXPECT_FALSE(d->getGameCanContinue());   // 1 and 3 still wait
  d->UpdateStatus(1, VoteDialog::GO_ON);
  d->UpdateStatus(3, VoteDialog::GO_ON);
  EXPECT_TRUE(d->getGameCanContinue());
  ui::destroy_panel("Vote System Dialog");

  // Eight present humans who all wait: nobody is missing, so the game goes on.
  session({0, 2, 2, 2, 2, 2, 2, 2, 2}, 1, 1);
  d = open(1);
  EXPECT_TRUE(d->getGameCanContinue());
  ui::destroy_panel("Vote System Dialog");
  session({0, 2, 2, 2, 0, 0, 0, 0, 0}, 1, 1);
  d = open(1);
  for (int p : {1, 2, 3}) d->UpdateStatus(p, VoteDialog::SAVE_AND_LEAVE);
  EXPECT_FALSE(d->getGameCanContinue());
  ASSERT_TRUE(d->getGameCanSaveAndExit(&name, &value));
  EXPECT_EQ(name.rfind(text(9954) + " -  ", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".msx");
  EXPECT_EQ(value, 7);
  ui::destroy_panel("Vote System Dialog");

  // Save mode: one refusal lets the game go on; the save keeps the requested name.
  d = open(0, "asked.msx");
  EXPECT_EQ(d->exit_button, nullptr);
  for (int p : {1, 3}) d->UpdateStatus(p, VoteDialog::SAVE_AND_LEAVE);
  EXPECT_FALSE(d->getGameCanContinue());   // 2 has not voted
  d->UpdateStatus(2, VoteDialog::GO_ON);
  EXPECT_TRUE(d->getGameCanContinue());
  EXPECT_FALSE(d->getGameCanSaveAndExit(&name, &value));
  d->UpdateStatus(2, VoteDialog::SAVE_AND_LEAVE);
  ASSERT_TRUE(d->getGameCanSaveAndExit(&name, &value));
  EXPECT_EQ(name, "asked.msx");
  ui::destroy_panel("Vote System Dialog");

  // A requested name that leads out of the save folder, or is no multiplayer save, is not
  // used: the save gets the default name.
  for (const char* asked : {"..\\..\\evil.msx", "c:evil.msx", "sub/evil.msx", "plain.gam", ".msx"}) {
    d = open(0, asked);
    for (int p : {1, 2, 3}) d->UpdateStatus(p, VoteDialog::SAVE_AND_LEAVE);
    ASSERT_TRUE(d->getGameCanSaveAndExit(&name, &value)) << asked;
    EXPECT_EQ(name.rfind(text(9954) + " -  ", 0), 0u) << asked << " gave " << name;
    ui::destroy_panel("Vote System Dialog");
  }
  d = open(0, "asked.msx");

  // The local vote buttons vote for the local player.
  act(d, d->vote_buttons[1], 1);
  EXPECT_EQ(d->status[1], VoteDialog::GO_ON);
  EXPECT_TRUE(d->vote_buttons[1]->get_state());
}

TEST_F(Vote_Dialog, HostOrHostCandidateInTheOrderAfterTheHost) {
  ASSERT_TRUE(start());
  struct Case {
    int host, me;
    std::vector<int> heard_late;   // heard after the 61 s have passed
    bool young, expected;
  } cases[] = {
      {2, 3, {}, true, false},      // a responsive (young) host: only the host says yes
      {2, 2, {}, true, true},       // the host itself
      {2, 3, {3, 4}, false, true},  // host silent: 3 is the first responsive after it
      {2, 4, {3, 4}, false, false},
      {2, 4, {4}, false, true},     // 3 silent too: 4
      {7, 1, {1, 2}, false, true},  // 7 and 8 silent: wraps to 1
      {7, 2, {1, 2}, false, false},
      {2, 3, {}, false, false},     // nobody responsive: no candidate
  };
  for (const Case& c : cases) {
    KVO_Comm_Handler* h = session({0, 2, 2, 2, 2, 0, 0, 2, 2}, c.me, c.host);
    VoteDialog* d = open(1);
    if (!c.young) {
      platform::advance_manual_time(61000);
      hear(h, c.heard_late);
    }
    EXPECT_EQ(d->IAmHostOrHostCanidate(), c.expected) << "host " << c.host << " me " << c.me;
    if (!c.young) {
      EXPECT_TRUE(d->getDropRecommended(c.host));   // silent for 61 s in a dialog as old
      for (int p : c.heard_late) EXPECT_FALSE(d->getDropRecommended(p)) << p;
    }
    ui::destroy_panel("Vote System Dialog");
  }
}

TEST_F(Vote_Dialog, SpeedColoursAndTheLocalRow) {
  ASSERT_TRUE(start());
  KVO_Comm_Handler* h = session({0, 2, 2, 2, 2, 0, 0, 0, 0}, 1, 1);
  VoteDialog* d = open(1);
  const struct {
    int player, speed;
    ui::Rgb colour;
  } cases[] = {{2, 500, ui::make_rgb(0, 255, 0)}, {3, 1100, ui::make_rgb(255, 255, 0)}, {4, 1101, ui::make_rgb(255, 0, 0)}};
  h->speed->latency[1] = 300;
  for (const auto& c : cases) h->speed->latency[size_t(c.player)] = c.speed;
  d->update();
  for (const auto& c : cases) {
    EXPECT_EQ(label(d->row_of(c.player)->speed), std::to_string(c.speed)) << c.player;
    EXPECT_EQ(d->row_of(c.player)->speed->text_colour, c.colour) << c.player;
  }
  EXPECT_EQ(label(d->row_of(1)->speed), "");   // the local player's own speed is not shown
  EXPECT_FALSE(d->row_of(1)->speed->get_active());
  // The next refresh waits 200 ms.
  h->speed->latency[2] = 900;
  platform::advance_manual_time(100);
  hear(h, {1, 2, 3, 4});
  d->update();
  EXPECT_EQ(label(d->row_of(2)->speed), "500");
  platform::advance_manual_time(100);
  d->update();
  EXPECT_EQ(label(d->row_of(2)->speed), "900");
}

// The chat history shows what was said before the dialog opened, oldest first and without
// the markup of marked lines, also after the chat log's ring wrapped.
TEST_F(Vote_Dialog, ChatHistoryStartsWithTheChatLogsLines) {
  ASSERT_TRUE(start());
  ASSERT_NE(the_chat_log, nullptr);
  session({0, 2, 2, 0, 0, 0, 0, 0, 0}, 1, 1);
  for (int total : {3, chat_log::LINES + 4}) {
    the_chat_log->clear();
    for (int i = 0; i < total; ++i) the_chat_log->add_message(nullptr, ("line " + std::to_string(i)).c_str(), -1, 1, true);
    VoteDialog* d = open(1);
    std::vector<std::string> shown;
    for (int i = 0; i < d->chat_text->get_line_count(); ++i) shown.push_back(d->chat_text->get_line_text(i));
    ASSERT_FALSE(shown.empty()) << total;
    const int kept = std::min(total, chat_log::LINES);  // a wrapped ring keeps its newest lines
    ASSERT_EQ(int(shown.size()), kept) << total << ": no empty line before them";
    for (int i = 0; i < kept; ++i) EXPECT_NE(shown[size_t(i)].find("line " + std::to_string(total - kept + i)), std::string::npos) << total << ": " << shown[size_t(i)];
    ui::destroy_panel("Vote System Dialog");
  }
}

// An arriving line marked "@#" and a digit shows from its fourth character; one too short
// to have a fourth shows nothing, and nothing is read past its end.
TEST_F(Vote_Dialog, MarkedChatLinesShowTheirTextOrNothing) {
  ASSERT_TRUE(start());
  session({0, 2, 2, 0, 0, 0, 0, 0, 0}, 1, 1);
  game->set_multiplayer(1);
  VoteDialog* d = open(1);
  const struct {
    const char *line, *shown;
  } cases[] = {{"@#3hello", "hello"}, {"@#", ""}, {"@#x", ""}, {"@#4", ""}, {"plain", "plain"}, {"@x#y", "@x#y"}};
  for (const auto& c : cases) {
    const int before = d->chat_text->get_line_count();
    d->add_chat_line(c.line);
    ASSERT_EQ(d->chat_text->get_line_count(), before + 1) << c.line;
    const char* t = d->chat_text->get_line_text(before);
    EXPECT_EQ(std::string(t ? t : ""), c.shown) << c.line;
  }
}

// The exit button of a stalled game: the local player's vote counts as "go on without me",
// the dialog closes and the game ends for this player alone.
TEST_F(Vote_Dialog, TheExitButtonEndsTheGameForTheLocalPlayer) {
  ASSERT_TRUE(start());
  struct Counting : Mp_Screen_Services {
    int ended = 0;
    int end_game_for_local_player(VORSK_Game&) override { return ++ended, DONE; }
  } services;
  install_mp_screen_services(&services);
  KVO_Comm_Handler* h = session({0, 2, 2, 0, 0, 0, 0, 0, 0}, 2, 1);
  h->vote_status.fill(5);
  attach_vote_dialog(*h);
  VoteDialog* d = open(1);
  ASSERT_NE(d->exit_button, nullptr);
  act(d, d->exit_button, 1);
  ui::flush_deferred_destroys();
  EXPECT_EQ(services.ended, 1);
  EXPECT_EQ(find_vote_dialog(), nullptr);
  EXPECT_FALSE(h->vote_dialog_open());
  EXPECT_EQ(h->get_player_vote(2), 2);
  EXPECT_EQ(h->get_player_vote(1), 5) << "only the local player's vote";
}

TEST_F(Vote_Dialog, StallClosesWhenEveryoneIsBackAndCaughtUp) {
  ASSERT_TRUE(start());
  KVO_Comm_Handler* h = session({0, 2, 2, 2, 0, 0, 0, 0, 0}, 1, 1);
  h->turn = 20;
  for (int p : {1, 2}) h->reported_turn[size_t(p)] = 20;
  h->reported_turn[3] = 18;
  open(1);
  auto* d = dynamic_cast<VoteDialog*>(the_panel_system.find_panel("Vote System Dialog"));
  ASSERT_NE(d, nullptr);
  // Not every other player is a present human (5 to 8 are empty), so the vote can end.
  d->update();
  EXPECT_NE(the_panel_system.find_panel("Vote System Dialog"), nullptr);   // 3 lags
  h->reported_turn[3] = 20;
  {
    ui::Dispatch_Guard guard;
    d->update();
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(the_panel_system.find_panel("Vote System Dialog"), nullptr);
}

}  // namespace

namespace {

// The dialog as the handler reaches it through its host record: a vote message from another
// machine shows in it, the turn driver's question lets the game go on after one refusal, and
// the dialog's end starts a new round in which that vote no longer counts.
TEST_F(Vote_Dialog, TheHandlerFeedsTheDialogAndEndsTheVote) {
  ASSERT_TRUE(start());
  KVO_Comm_Handler* h = session({0, 2, 2, 2, 0, 0, 0, 0, 0}, 1, 1);
  h->turn = 20;
  attach_vote_dialog(*h);
  VoteDialog* d = open(0, "asked.msx");
  ASSERT_TRUE(h->vote_dialog_open());
  for (int p : {1, 3}) d->UpdateStatus(p, VoteDialog::SAVE_AND_LEAVE);
  auto vote_message = [&](int sender, std::int32_t round, std::int32_t value) {
    std::uint8_t body[16] = {'8'};
    for (int i = 0; i < 4; ++i) {
      body[4 + i] = std::uint8_t(std::uint32_t(round) >> (8 * i));
      body[8 + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
    }
    h->EvaluatePlayerMessage(16 + 12, sender, 0, KVO_MSG_VOTE, 0, body, 16);
  };
  vote_message(2, h->vote_count, 9);  // no vote
  EXPECT_EQ(d->status[2], VoteDialog::WAIT);
  EXPECT_FALSE(h->vote_lets_turn_go_on());   // 2 has not answered: the turn waits
  vote_message(2, h->vote_count, VoteDialog::GO_ON);
  EXPECT_EQ(d->status[2], VoteDialog::GO_ON);
  EXPECT_EQ(label(d->row_of(2)->status), text(13105));
  const std::int32_t round = h->vote_count;
  {
    ui::Dispatch_Guard guard;
    EXPECT_TRUE(h->vote_lets_turn_go_on());
  }
  ui::flush_deferred_destroys();
  EXPECT_EQ(find_vote_dialog(), nullptr);
  EXPECT_FALSE(h->vote_dialog_open());
  EXPECT_EQ(h->vote_count, round + 1);
  // A vote that names a round below the new count is not kept for the next dialog.
  vote_message(3, round, VoteDialog::SAVE_AND_LEAVE);
  EXPECT_EQ(h->vote_value[3], 1);
  vote_message(3, round + 1, VoteDialog::SAVE_AND_LEAVE);
  EXPECT_EQ(h->vote_value[3], VoteDialog::SAVE_AND_LEAVE);
}

// Each row lies on a frame in its player's colour: every pixel of the frame's place is a
// shade of that colour's range (or a gold stud), shaded, with its dark outline at the corner.
TEST_F(Vote_Dialog, EachRowIsFramedInItsPlayersColour) {
  ASSERT_TRUE(start());
  session({0, 2, 2, 4, 2, 0, 0, 0, 0}, 1, 1);
  const int colours[9] = {0, 3, 5, 2, 8, 0, 0, 0, 0};
  for (int p = 1; p <= 8; ++p) game->settings().set_slot_color(p - 1, colours[p]);
  VoteDialog* d = open(1);
  ASSERT_NE(d->row_frame, nullptr) << "dlg_plbn.shp is in the default data";
  ASSERT_EQ(d->rows.size(), 3u);
  span_set_player_color(0x50);
  d->draw();
  EXPECT_EQ(span_get_player_color1(), 0x50);   // the colour of whoever draws next is left alone
  span_set_player_color(0);
  KVO_Draw_Area* area = d->get_render_area();
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(ui::area_lock(area, "test"));
  constexpr int GOLD = 10, W = 186, H = 26;
  for (std::size_t k = 0; k < d->rows.size(); ++k) {
    const int base = 16 + 16 * colours[d->rows[k].player];
    EXPECT_EQ(d->row_colour_base(d->rows[k]), base);
    const int left = d->get_x() + 50, top = d->get_y() + 67 + 30 * int(k);
    std::vector<int> shades(16, 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int v = area->rows[top + y][left + x];
        if (v == GOLD) continue;
        ASSERT_TRUE(v >= base && v < base + 16) << "row " << k << " at " << x << "," << y << ": " << v;
        ++shades[size_t(v - base)];
      }
    EXPECT_EQ(area->rows[top][left], base) << "the outline is the range's darkest";
    EXPECT_GT(int(area->rows[top + 1][left + 1]), int(area->rows[top + H - 2][left + W - 2])) << "lit from the top left";
    EXPECT_GE(std::count_if(shades.begin(), shades.end(), [](int n) { return n > 0; }), 5) << "shaded, not one flat colour";
  }
  ui::area_unlock(area);
}

// Every text of the dialog fits its control in the control's own font: none is cut.
TEST_F(Vote_Dialog, EveryTextFitsItsControl) {
  ASSERT_TRUE(start());
  session({0, 2, 2, 0, 0, 0, 0, 0, 0}, 1, 1);
  for (int mode : {0, 1}) {
    VoteDialog* d = open(mode);
    ui::Text_Context tc(nullptr, "test");
    auto fits = [&](ui::Font_Ref font, const char* text, int width, const char* what) {
      ASSERT_NE(font, nullptr) << what;
      tc.select_font(font);
      EXPECT_LE(tc.width(text ? text : ""), width) << what << ": \"" << (text ? text : "") << "\"";
    };
    for (pnl_btn* b : d->vote_buttons) {
      const char* first = nullptr;
      const char* second = nullptr;
      ASSERT_TRUE(b->get_text(0, &first, &second));
      fits(b->font, first, b->get_width(), "a vote button");
    }
    if (d->exit_button) {
      const char* first = nullptr;
      const char* second = nullptr;
      ASSERT_TRUE(d->exit_button->get_text(0, &first, &second));
      fits(d->exit_button->font, first, d->exit_button->get_width(), "the exit button");
    }
    for (pnl_txt* t : {d->vote_heading, d->chat_heading, d->headings[0], d->headings[1], d->headings[2]})
      fits(t->fonts[0], t->get_line_text(0), t->get_width(), "a heading");
    ui::destroy_panel("Vote System Dialog");
    ui::flush_deferred_destroys();
  }
}

}  // namespace
