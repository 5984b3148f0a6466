// The chat log: the ring of 51 lines, prefixes and sender markers, taunts, and the
// messages posted to the owner window.
#include "app/core/chat_log.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Stands in for the taunt player: it plays nothing, notes what the log offers it and answers with
// the number the text starts with, so "12" gives 12 and a text without leading digits gives 0.
struct Fake_Taunts : chat_log_taunts {
  struct Call {
    std::string text;
    bool local;
  };
  // Not owned. It points at the fixture's calls_, which outlives the log made inside a test, so
  // the calls can still be read there.
  std::vector<Call>* calls;
  explicit Fake_Taunts(std::vector<Call>* c) : calls(c) {}
  int handle_taunt_text(const char* text, bool local) override {
    calls->push_back({text, local});
    return std::atoi(text);
  }
};

class Chat : public ::testing::Test {
 protected:
  // The queue is emptied once the window exists, so that messages from its creation are not
  // counted as the log's.
  void SetUp() override {
    platform::Window_Desc d;
    d.class_name = "chat test";
    window_ = platform::create_window(d);
    ASSERT_TRUE(platform::is_window(window_));
    drain();
  }
  void TearDown() override {
    drain();
    platform::destroy_window(window_);
  }
  // Takes every waiting message for the test window, oldest first, and leaves the queue empty. A
  // second call therefore gives only what was posted since the first.
  std::vector<platform::Message> drain() {
    std::vector<platform::Message> out;
    platform::Message m;
    while (platform::peek_message(m, window_)) out.push_back(m);
    return out;
  }
  // Builds a log in a fixed little world: the local player is 1, slot 3 is a computer, and three
  // string ids have a text. The tests pick their sender numbers to suit these.
  std::unique_ptr<chat_log> make(bool with_taunts = true) {
    chat_log_services s;
    s.get_string = [](int id) {
      static const std::map<int, std::string> texts = {
          {12108, "<Team> "}, {12122, "<Host> "}, {12123, "<All> "}};
      auto it = texts.find(id);
      // An id outside the table gives an empty text.
      return it == texts.end() ? std::string() : it->second;
    };
    s.local_player_number = [] { return 1; };
    s.slot_is_computer = [](int slot) { return slot == 3; };
    return std::make_unique<chat_log>(window_, s,
                                      with_taunts ? std::make_unique<Fake_Taunts>(&calls_) : nullptr);
  }

  platform::Window window_;
  std::vector<Fake_Taunts::Call> calls_;
};

// A stored line is built in the order marker, prefix, name, text. "#up" from Ana in slot 2 loses
// its '#', gains "<Host> " and becomes "@#2<Host> Ana: up". Sender -1 gives no marker, a null name
// gives no colon, and no_prefix leaves the first character in the text.
TEST_F(Chat, FormatsLines) {
  auto log = make(false);
  struct Case {
    const char* name;
    const char* text;
    int sender, kind;
    bool no_prefix;
    const char* stored;
  } cases[] = {
      {"Ana", ";hello", -1, 0, false, "<Team> Ana: hello"},
      {"Ana", ";hello", -1, 0, true, "Ana: ;hello"},
      {"Ana", "#up", 2, 0, false, "@#2<Host> Ana: up"},
      {"Bo", "*all", 7, 1, false, "@#7<All> Bo: all"},
      {nullptr, "plain notice", -1, 1, false, "plain notice"},
      {nullptr, ";team notice", -1, 1, false, "<Team> team notice"},
      {nullptr, "from a slot", 4, 1, false, "@#4from a slot"},
      {nullptr, "silent", -1, 2, false, "silent"},
      {"Ana", "x", -1, 0, false, "Ana: x"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(log->add_message(c.name, c.text, c.sender, c.kind, c.no_prefix), 1);
    // The position is the slot written last, so each case reads back its own line.
    EXPECT_STREQ(log->get_line(log->get_position()), c.stored);
  }
}

TEST_F(Chat, PostsNewLineMessagesExceptSilentOnes) {
  auto log = make(false);
  log->add_message("Ana", "hi", 1, 0, false);
  log->add_message(nullptr, "notice", -1, 1, false);
  log->add_message(nullptr, "quiet", -1, 2, false);
  log->add_message("Ana", "quiet too", 1, 2, false);
  auto msgs = drain();
  // Four lines were added but only two posted: kind 2 is silent with or without a sender.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].message, platform::WM_USER);
  EXPECT_EQ(msgs[0].wparam, CHAT_RECEIVED);
  // The message carries the slot of the new line, 1 here and 2 for the notice, so the window can
  // fetch the text with get_line.
  EXPECT_EQ(msgs[0].lparam, 1);
  EXPECT_EQ(msgs[1].wparam, KVO_WM_CHAT_NOTICE);
  EXPECT_EQ(msgs[1].lparam, 2);
  EXPECT_STREQ(log->get_line(3), "quiet");  // silent lines can still be read
  EXPECT_STREQ(log->get_line(4), "@#1Ana: quiet too");
}

TEST_F(Chat, RingOfFiftyOneLines) {
  auto log = make(false);
  EXPECT_EQ(log->get_max_lines(), 50);
  // A slot that has not been written gives null, not an empty text.
  EXPECT_EQ(log->get_line(0), nullptr);
  for (int i = 1; i <= 50; ++i) log->add_message(nullptr, std::to_string(i).c_str(), -1, 2, false);
  EXPECT_EQ(log->has_wrapped(), 0);
  EXPECT_STREQ(log->get_line(1), "1");  // the first line goes to slot 1
  log->add_message(nullptr, "51st", -1, 2, false);
  EXPECT_EQ(log->get_position(), 0);
  EXPECT_EQ(log->has_wrapped(), 1);
  EXPECT_STREQ(log->get_line(0), "51st");
  log->add_message(nullptr, "52nd", -1, 2, false);
  EXPECT_STREQ(log->get_line(1), "52nd");
  EXPECT_EQ(log->get_line(51), nullptr);
  EXPECT_EQ(log->get_line(-1), nullptr);
  // Clearing also puts the position back to 0, so the next line goes to slot 1 as in a new log.
  log->clear();
  EXPECT_EQ(log->get_position(), 0);
  EXPECT_EQ(log->has_wrapped(), 0);
  EXPECT_EQ(log->get_line(1), nullptr);
  log->add_message(nullptr, "after clear", -1, 2, false);
  EXPECT_STREQ(log->get_line(1), "after clear");
}

TEST_F(Chat, LongTextsAreCut) {
  auto log = make(false);
  std::string text(3000, 'w');
  log->add_message("Ana", text.c_str(), -1, 2, false);
  // The limit of 2047 characters applies to the text alone. The name and colon come on top, 2052
  // characters here.
  EXPECT_EQ(std::string(log->get_line(1)), "Ana: " + std::string(2047, 'w'));
}

TEST_F(Chat, TauntsAndComputerPlayers) {
  auto log = make(true);
  // A computer player's taunt number alone: the taunt plays, the line stays empty, and
  // nothing is posted.
  EXPECT_EQ(log->add_message(nullptr, "12", 3, 0, false), 0);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].text, "12");
  // Slot 3 is not the local player 1, so the taunt is offered as another player's.
  EXPECT_FALSE(calls_[0].local);
  EXPECT_STREQ(log->get_line(1), "");
  EXPECT_TRUE(drain().empty());
  // With words after the number the digits go and the words stay.
  EXPECT_EQ(log->add_message("Comp", "5 hurry", 3, 0, false), 1);
  // Only the digit is removed; the blank behind it stays, hence two blanks after the colon.
  EXPECT_STREQ(log->get_line(2), "@#3Comp:  hurry");
  // A person's line keeps its number; the local player is told as such.
  EXPECT_EQ(log->add_message("Me", "30 wololo", 1, 0, false), 1);
  EXPECT_STREQ(log->get_line(3), "@#1Me: 30 wololo");
  EXPECT_TRUE(calls_.back().local);
  // Blocked senders and silent lines are not offered.
  log->set_taunt_block(4, 1);
  log->add_message("X", "7", 4, 0, false);
  log->add_message(nullptr, "8", -1, 2, false);
  // The three calls are "12", "5 hurry" and "30 wololo". Neither the blocked sender's "7" nor the
  // silent "8" was added.
  EXPECT_EQ(calls_.size(), 3u);
  // The prefix character is not part of what the taunt player sees.
  log->add_message("Y", ";9 team", 5, 0, false);
  EXPECT_EQ(calls_.back().text, "9 team");
  EXPECT_EQ(log->attach_taunt_sounds(nullptr), 1);
}

// Recipient flags exist for players 1 to 9. Setting one outside that range changes nothing, and
// reading one there gives 0.
TEST_F(Chat, RecipientAndBlockFlags) {
  auto log = make(false);
  log->set_recipient(0, 1);   // ignored
  log->set_recipient(10, 1);  // ignored
  log->set_recipient(9, 1);
  log->set_taunt_block(1, 5);
  EXPECT_EQ(log->get_recipient(0), 0);
  EXPECT_EQ(log->get_recipient(9), 1);
  EXPECT_EQ(log->get_recipient(10), 0);
  EXPECT_EQ(log->get_recipient(-1), 0);
  // The value comes back as it was set, not reduced to 0 or 1.
  EXPECT_EQ(log->get_taunt_block(1), 5);
  EXPECT_EQ(log->get_taunt_player(), nullptr);
  EXPECT_EQ(log->attach_taunt_sounds(nullptr), 1);
  // A sender outside the flag table is not blocked, and reads nothing outside it.
  EXPECT_EQ(log->add_message("Z", "hi", 40, 0, false), 1);
  EXPECT_STREQ(log->get_line(1), "@#40Z: hi");
}

}  // namespace
