// The host's automatic save: every five minutes past turn 7, only on the host, only with the
// command-line word and while its player is still playing, every machine saves at one turn
// under one name that the host makes; the player labels of the waiting lists; the host's
// session name; the debug ping.
#include "comm_fixture.h"

#include <algorithm>
#include <span>

#include "app/core/field_bytes.h"
#include "comm/kvo_command_records.h"

namespace {

struct Saw {
  std::vector<std::uint32_t> turns;
  std::vector<std::string> names;
  std::vector<int> saving_shown;  // whose name the status message showed
};

class Comm_Fixture_Debug : public Comm_Fixture {};

class Comm_Autosave : public Comm_Fixture {
 protected:
  void begin(bool host_word, bool client_word, bool host_playing) {
    start(2);
    for (int i = 0; i < 2; ++i) {
      KVO_Comm_Handler& c = h(i);
      const bool word = i == 0 ? host_word : client_word;
      c.host_record.has_option = [word](const std::string& w) { return word && w == "AUTOMPSAVE"; };
      c.host_record.local_player_playing = [i, host_playing] { return i != 0 || host_playing; };
      c.host_record.text = [](int id) { return id == 9953 ? std::string("Team game") : std::string(); };
      Saw& s = saw[std::size_t(i)];
      c.host_record.show_saving = [&s](int player) { s.saving_shown.push_back(player); };
      c.record_check = [](const std::uint8_t* r, int length, int sender, bool from_host) {
        if (length == KVO_CMD_SAVE_LENGTH && r[0] == KVO_CMD_SAVE_GAME) return r[2] == sender;
        return Lockstep_World::record_check(r, length, sender, from_host);
      };
      peers[std::size_t(i)]->other_command = [this, i, &s](const std::uint8_t* r, int length, int) {
        if (length != KVO_CMD_SAVE_LENGTH || r[0] != KVO_CMD_SAVE_GAME) return false;
        const Command_Record_Reader rr(std::span<const std::uint8_t>(r, std::size_t(length)));
        EXPECT_EQ(rr.u8(1), 0) << "an automatic save asks nobody";
        s.turns.push_back(h(i).turn);
        s.names.push_back(rr.text(3, KVO_CMD_SAVE_NAME));
        return true;
      };
    }
  }
  std::array<Saw, 2> saw;
};

TEST_F(Comm_Autosave, OnlyTheHostWithTheWordAndAPlayingPlayerSavesEveryFiveMinutes) {
  struct Case {
    const char* name;
    bool host_word, client_word, host_playing;
    std::size_t saves;
  } const cases[] = {
      {"the host with the word", true, false, true, 1},
      {"no word anywhere", false, false, true, 0},
      {"the word on a client only", false, true, true, 0},
      {"the host's player no longer plays", true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    saw = {};
    begin(c.host_word, c.client_word, c.host_playing);
    // Turn 8 sets the timer; nothing is saved within the next five minutes.
    ASSERT_TRUE(run_to_turn(9));
    run_for(290000);
    EXPECT_TRUE(saw[0].names.empty() && saw[1].names.empty());
    run_for(20000);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(saw[std::size_t(i)].names.size(), c.saves) << "machine " << i;
    if (c.saves == 0) continue;
    // One turn and one name on both machines, the host's default name with date, time and
    // the extension; both status lines show the host's player.
    EXPECT_EQ(saw[0].turns, saw[1].turns);
    EXPECT_EQ(saw[0].names, saw[1].names);
    const std::string& n = saw[0].names[0];
    EXPECT_EQ(n.rfind("Team game -  ", 0), 0u) << n;
    EXPECT_EQ(n.substr(n.size() - 4), ".msx") << n;
    EXPECT_EQ(n.find_first_of("/\\:"), std::string::npos) << n;
    EXPECT_EQ(saw[0].saving_shown, std::vector<int>{1});
    EXPECT_EQ(saw[1].saving_shown, std::vector<int>{1});
    // Five minutes on, the next one.
    run_for(300000);
    EXPECT_EQ(saw[0].names.size(), 2u);
    EXPECT_EQ(saw[1].names.size(), 2u);
    expect_equal_records();
  }
}

// A debug ping is answered with the sender's clock, and both ends log a line.
TEST_F(Comm_Fixture_Debug, ADebugPingIsAnsweredAndBothEndsLogIt) {
  start(2);
  std::array<std::vector<std::string>, 2> logged;
  for (int i = 0; i < 2; ++i) h(i).host_record.log_line = [&logged, i](const std::string& l) {
    logged[std::size_t(i)].push_back(l);
  };
  std::uint8_t ping[8] = {KVO_MSG_DEBUG_PING};
  store_le32(ping + 4, std::uint32_t(platform::time_ms()));
  ASSERT_EQ(h(0).FastTX(h(0).dpid[2], ping, 8), platform::DP_OK);
  poll(4);
  auto has = [](const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_TRUE(has(logged[1], "DEBUG: ping from player 1"));
  EXPECT_TRUE(has(logged[0], "DEBUG: player 2 answered in "));
}

TEST(Comm_Labels, APlayerLabelNamesTheNumberTheNameAndTheState) {
  KVO_Comm_Host host;
  host.text = [](int id) { return "t" + std::to_string(id); };
  KVO_Comm_Handler h(host, 8, {1, 2, 3, 4});
  h.multiplayer = true;
  h.turn = 30;
  struct Case {
    int player, state;
    std::uint32_t reported;
    const char* label;
  } const cases[] = {
      {1, 2, 30, "[1] p1 - t1200"},   // present and up to date
      {2, 5, 29, "[2] p2 - t1204"},   // present and behind
      {3, 2, 3, "[3] p3 - t1203"},    // present, not yet past the start
      {4, 4, 30, "[4] p4 - t1201"},   // a computer player
      {5, 0, 30, "[5] p5 - t1202"},   // an empty slot
      {6, 3, 30, "[6] p6 - t1202"},   // a state the list does not name
  };
  for (const Case& c : cases) {
    h.comm_state[std::size_t(c.player)] = c.state;
    h.reported_turn[std::size_t(c.player)] = c.reported;
    h.name[std::size_t(c.player)] = "p" + std::to_string(c.player);
    EXPECT_EQ(h.get_player_label(c.player), c.label);
  }
  EXPECT_EQ(h.get_player_label(0), "[0]  - t1202");
  EXPECT_EQ(h.get_player_label(12), "[12]  - t1202");
}

TEST(Comm_Session_Name, AHostsNameGoesIntoTheSaveHeaderWithTheTimeAsGivenItIsTheSessionsOwn) {
  KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  h.set_my_player_name("Ana");
  h.set_session_name("Ana's game", false);
  EXPECT_EQ(h.session_name, "Ana's game [Ana]");
  EXPECT_EQ(h.session_header.game_name, "Ana's game");
  // The local time as asctime writes it: "Www Mmm dd hh:mm:ss yyyy", no newline.
  const std::string& t = h.session_header.name_time;
  ASSERT_EQ(t.size(), 24u) << t;
  EXPECT_EQ(t[3], ' ');
  EXPECT_EQ(t[13], ':');
  EXPECT_EQ(t[16], ':');
  h.set_session_name("Ana's game", true);
  EXPECT_EQ(h.session_name, "Ana's game");
  EXPECT_EQ(h.session_header.game_name, "Ana's game");
  // A joiner takes the name it found as it is and keeps no game name of its own.
  KVO_Comm_Handler joiner(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  joiner.set_session_name("Ana's game");
  EXPECT_EQ(joiner.session_name, "Ana's game");
  EXPECT_TRUE(joiner.session_header.game_name.empty());
}

}  // namespace
