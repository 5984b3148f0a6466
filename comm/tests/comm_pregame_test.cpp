// The version check, the multiplayer menus' lists, the pregame messages and wait step, the
// pause toggle across machines, the ready line and the statistics lines.
#include "comm_fixture.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "app/core/field_bytes.h"
#include "app/core/vorsk_game_settings.h"
#include "comm/kvo_comm_lists.h"
#include "comm/kvo_comm_version.h"
#include "comm/kvo_mp_saved_games.h"
#include "testing/temp_dir.h"

namespace {

using namespace platform;

TEST(Comm_Version, AcceptanceTable) {
  struct Case {
    Module_Version v;
    bool accepted;
  } table[] = {
      {{4, 7, 0, 177}, true},  {{5, 0, 2046, 0}, true},  {{4, 7, 0, 176}, false}, {{5, 0, 2045, 0}, false},
      {{5, 0, 2045, 999}, false}, {{4, 6, 3, 515}, false}, {{4, 6, 3, 516}, true}, {{4, 6, 4, 0}, true},
      {{4, 8, 0, 0}, true},    {{4, 5, 0, 0}, false},    {{4, 5, 9, 999}, false}, {{5, 1, 0, 0}, true},
      {{6, 0, 0, 0}, true},    {{1, 2, 3, 12}, true},    {{1, 2, 3, 13}, false},  {{3, 9, 9, 9}, false},
  };
  for (const auto& c : table) {
    EXPECT_EQ(dp_version_accepted(c.v), c.accepted) << c.v.major << '.' << c.v.minor << '.' << c.v.build << '.' << c.v.revision;
    auto module = [&](Module_Version* out) { return *out = c.v, true; };
    EXPECT_EQ(check_directplay_version(module), c.accepted);
  }
  // A missing module is refused; our own layer passes and logs what it found.
  EXPECT_FALSE(check_directplay_version([](Module_Version*) { return false; }));
  std::string log;
  EXPECT_TRUE(check_directplay_version({}, [&](const std::string& l) { log = l; }));
  EXPECT_EQ(log.rfind("DPlay Version found: 6.0.1.0. Version Required: 4.7.0.177 (DX7)", 0), 0u) << log;
}

TEST(Comm_Lists, ServiceProviders) {
  std::vector<Dp_Provider> many;
  for (std::uint32_t i = 0; i < 101; ++i) many.push_back({Dp_Guid{{i + 1, 0, 0, 0}}, "provider " + std::to_string(i)});
  KVO_Comm_Service_List list(many, [](const Dp_Guid& g) { return g.w[0] % 2 == 1; });
  EXPECT_EQ(list.get_count(), 100);  // the 101st is not added
  EXPECT_STREQ(list.get_name(99), "provider 99");
  EXPECT_EQ(list.get_name(100), nullptr);
  EXPECT_EQ(list.get_name(-1), nullptr);
  EXPECT_EQ(list.is_usable(0), 1);
  EXPECT_EQ(list.is_usable(1), 0);  // listed although it cannot be created
  EXPECT_EQ(list.is_usable(100), 0);
  EXPECT_EQ(list.get_guid(5).w[0], 6u);
  for (int outside : {-1, 100, 5000}) EXPECT_EQ(list.get_guid(outside), many[0].guid) << outside;
  // The machine's own list: TCP/IP, usable.
  KVO_Comm_Service_List own;
  ASSERT_GE(own.get_count(), 1);
  EXPECT_EQ(own.get_guid(0), DPSPGUID_TCPIP);
  EXPECT_EQ(own.is_usable(0), 1);
}

TEST(Comm_Lists, SessionsAndTheRestoreName) {
  KVO_Comm_Session_List list(nullptr);
  EXPECT_NE(list.enumerate(true, true), DP_OK);  // no service to ask
  // A game whose GUID prints the longest text (44 digits): a joiner looks its save up by the
  // whole of it.
  MP_Save_Header longest;
  longest.guid.fill(0xFF);
  ASSERT_EQ(longest.guid_text().size(), 44u);
  struct Case {
    std::string name;
    std::string shown, guid;
    int restore, number;
  } table[] = {
      {std::string("\x03\x02,{AB-12},3,Friday game"), "Friday game", "{AB-12}", 1, 3},
      {std::string("\x03\x02,") + longest.guid_text() + ",1,Evening", "Evening", longest.guid_text(), 1, 1},
      {std::string("\x03\x02,g,12,name, with comma"), "name, with comma", "g", 1, 12},
      {std::string("\x03\x02,g"), "", "g", 1, 0},  // cut short: the rest stays empty
      {"Plain game", "Plain game", "", 0, 0},
      {std::string("\x03,g,3,x"), std::string("\x03,g,3,x"), "", 0, 0},  // one marker byte only
  };
  for (const auto& c : table) {
    Dp_Session_Desc d;
    d.name = c.name;
    d.current_players = 2;
    d.max_players = 8;
    d.instance = Dp_Guid{{9, 9, 9, std::uint32_t(list.get_count())}};
    ASSERT_TRUE(list.add_session(d));
    const int i = list.get_count() - 1;
    EXPECT_EQ(list.get_session_name(i), c.shown) << i;
    EXPECT_EQ(list.is_restore_session(i), c.restore) << i;
    EXPECT_EQ(list.get_player_number(i), c.number) << i;
    EXPECT_EQ(list.get_session_guid_text(i), c.guid) << i;
    EXPECT_EQ(list.entry(i)->max_players, 8);
    EXPECT_EQ(list.get_instance_guid(i)->w[3], std::uint32_t(i));
  }
  EXPECT_EQ(list.get_session_name(list.get_count()), nullptr);
  EXPECT_EQ(list.get_instance_guid(-1), nullptr);
  while (list.get_count() < KVO_Comm_Session_List::CAPACITY) ASSERT_TRUE(list.add_session(Dp_Session_Desc{}));
  EXPECT_FALSE(list.add_session(Dp_Session_Desc{}));  // the 502nd
  EXPECT_EQ(list.get_count(), 501);
}

TEST(Comm_Lists, HostAddresses) {
  KVO_Host_Addresses a;
  a.fill(Host_Entry{{{127, 0, 0, 1}, {10, 1, 2, 3}}, {"box.local"}});
  EXPECT_STREQ(a.get_address(0), "127.0.0.1\n");
  EXPECT_STREQ(a.get_address(1), "10.1.2.3\n");
  EXPECT_STREQ(a.get_address(2), " ");
  EXPECT_STREQ(a.get_alias(0), "box.local");
  EXPECT_STREQ(a.get_alias(1), " ");
  Host_Entry many;
  for (int i = 0; i < 12; ++i) many.addresses.push_back({10, 0, 0, std::uint8_t(i)});
  a.fill(many);
  EXPECT_EQ(a.get_address_count(), 8);
  EXPECT_STREQ(a.get_alias(0), " ");
  // The machine's own name resolves here; an empty answer stays " ".
  KVO_Host_Addresses own;
  EXPECT_EQ(own.refresh_host_name(), local_host_name());
}

// ---- pregame messages between machines on the hub ------------------------------------------------

class Comm_Pregame : public Comm_Fixture {
 protected:
  std::vector<std::uint8_t> pregame(char code, std::int32_t value, std::int32_t percent) {
    std::vector<std::uint8_t> b(16, 0);
    b[0] = '5';
    b[1] = std::uint8_t(code);
    store_le32(b.data() + 8, std::uint32_t(value));
    store_le32(b.data() + 12, std::uint32_t(percent));
    return b;
  }
  // Machine i takes a '5' message from slot `from`.
  void deliver(int i, int from, const std::vector<std::uint8_t>& m) {
    h(i).pre_dispatch(m.data(), int(m.size()), h(i).dpid[std::size_t(from)], false);
  }
};

TEST_F(Comm_Pregame, FileProgressAndDone) {
  open_session(3);
  auto& host = *peers[0];
  host.notices.clear();
  deliver(0, 2, pregame('0', 0, 40));
  deliver(0, 2, pregame('0', 0, -1));
  deliver(0, 2, pregame('0', 0, -1));  // twice in a row: one notice
  deliver(0, 3, pregame('0', 0, -1));  // slot 3 never reported: it counts as a change
  EXPECT_EQ(host.count(KVO_WM_COMM_FILE_PROGRESS), 1);
  EXPECT_EQ(host.count(KVO_WM_COMM_FILE_DONE), 1);
  EXPECT_EQ(h(0).get_file_progress(2), -1);
  deliver(0, 2, pregame('0', 0, 250));  // not a percent
  EXPECT_EQ(h(0).get_file_progress(2), -1);
  // A sender outside the session is not looked at.
  const auto before = h(0).dropped_messages;
  auto m = pregame('0', 0, 10);
  h(0).pre_dispatch(m.data(), 16, 777777, false);
  EXPECT_EQ(h(0).dropped_messages, before + 1);
  EXPECT_EQ(h(0).get_file_progress(2), -1);
}

TEST_F(Comm_Pregame, HostAndClientSubCodesActOnlyWhereTheyBelong) {
  open_session(3);
  std::vector<std::tuple<int, std::string, int>> announced;
  for (int i = 0; i < 3; ++i) {
    h(i).host_record.announce_file = [&announced](int slot, const std::string& n, int kind) {
      announced.emplace_back(slot, n, kind);
    };
    h(i).host_record.offered_file = [] { return std::string("arena.scx"); };
    h(i).host_record.map_script_name = [] { return std::string("rivers"); };
  }
  struct Case {
    bool scenario;
    int map_type;
    bool announced;
  } scripts[] = {{false, 52, true}, {true, 52, false}, {false, 28, false}};
  for (const auto& c : scripts) {
    announced.clear();
    h(0).host_record.is_scenario_game = [&] { return c.scenario; };
    h(0).host_record.map_type = [&] { return c.map_type; };
    deliver(0, 2, pregame('9', 0, 0));
    ASSERT_EQ(announced.size(), c.announced ? 1u : 0u) << c.scenario << ' ' << c.map_type;
    if (c.announced) {
      EXPECT_EQ(announced[0], std::make_tuple(2, std::string("rivers.rms"), 4));
    }
  }
  announced.clear();
  deliver(0, 3, pregame('2', 0, 0));
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], std::make_tuple(3, std::string("arena.scx"), 1));
  // On a client the same requests change nothing.
  announced.clear();
  h(1).host_record.is_scenario_game = [] { return false; };
  h(1).host_record.map_type = [] { return 52; };
  deliver(1, 3, pregame('9', 0, 0));
  deliver(1, 3, pregame('2', 0, 0));
  EXPECT_TRUE(announced.empty());
  // The countdown and the start notice count only from the host.
  peers[1]->notices.clear();
  deliver(1, 3, pregame('7', 5, 0));
  deliver(1, 3, pregame('8', 0, 0));
  EXPECT_EQ(peers[1]->count(KVO_WM_COMM_COUNTDOWN), 0);
  EXPECT_EQ(peers[1]->count(COMM_HOST_EXITED), 0);
  deliver(1, 1, pregame('7', 5, 0));
  deliver(1, 1, pregame('8', 0, 0));
  ASSERT_EQ(peers[1]->count(KVO_WM_COMM_COUNTDOWN), 1);
  EXPECT_EQ(peers[1]->count(COMM_HOST_EXITED), 1);
  // The setup screen's events carry the sender's slot.
  std::vector<std::tuple<int, int, int>> events;
  h(1).host_record.setup_event = [&](int code, int slot, std::int32_t v) { events.emplace_back(code, slot, v); };
  deliver(1, 3, pregame('4', 11, 0));
  deliver(1, 1, pregame('5', 12, 0));
  deliver(1, 3, pregame('6', 13, 0));
  EXPECT_EQ(events, (std::vector<std::tuple<int, int, int>>{{6097, 3, 11}, {6096, 1, 12}, {6098, 3, 13}}));
}

TEST_F(Comm_Pregame, TheHostsLeaveNoticeGoesOutThreeTimesAndOnlyFromTheHost) {
  open_session(3);
  const int before = peers[1]->count(COMM_HOST_EXITED);
  h(2).send_start_notice();   // not the host: nothing goes out
  h(0).send_start_notice();
  for (int r = 0; r < 200 && peers[1]->count(COMM_HOST_EXITED) - before < 3; ++r) poll();
  poll(4);
  EXPECT_EQ(peers[1]->count(COMM_HOST_EXITED) - before, 3);
}

TEST_F(Comm_Pregame, AfterTheStartOnlyLastHeardIsRefreshed) {
  open_session(2);
  h(0).session_state = 5;
  peers[0]->notices.clear();
  h(0).last_heard[2] = 0;
  advance_manual_time(1000);
  deliver(0, 2, pregame('0', 0, 30));
  EXPECT_EQ(h(0).last_heard[2], time_ms());
  EXPECT_EQ(h(0).get_file_progress(2), -1);
  EXPECT_TRUE(peers[0]->notices.empty());
}

// The host's game speed, its lock and the cheats travel in the session's options message;
// a joiner's own settings go nowhere, and one pretending to be the host is not listened to.
TEST_F(Comm_Pregame, TheHostsSpeedAndCheatsReachEveryJoinerAndOnlyTheHostSetsThem) {
  open_session(3);
  VORSK_Game_Settings settings;
  VORSK_Options_Message_Engine hosts;
  hosts.mp_game_speed = 2.0f;
  hosts.speed_locked = true;
  hosts.cheats_allowed = true;
  const std::vector<std::uint8_t> sent = pack_game_options_message(hosts, settings);
  // Byte 0 holds cheats (bit 0) and the speed lock (bit 2), byte 1's low bits the speed (3: 2.0).
  ASSERT_EQ(sent[0] & 5, 5);
  ASSERT_EQ(sent[1] & 3, 3);
  ASSERT_EQ(h(0).set_game_options_data(sent.data(), int(sent.size())), 1);
  h(0).SendSharedData(true, true);
  poll(4);
  auto received = [&](int i) {
    int length = 0;
    const std::uint8_t* d = h(i).get_game_options_data(&length);
    return d ? std::vector<std::uint8_t>(d, d + length) : std::vector<std::uint8_t>{};
  };
  for (int i : {1, 2}) {
    ASSERT_EQ(received(i), sent) << "joiner " << i;
    VORSK_Options_Message_Engine e;
    VORSK_Game_Settings s;
    ASSERT_TRUE(unpack_game_options_message(received(i), e, s));
    EXPECT_EQ(e.mp_game_speed, 2.0f);
    EXPECT_TRUE(e.speed_locked);
    EXPECT_TRUE(e.cheats_allowed);
  }
  // Joiner 1 wants normal speed without cheats: its own copy changes, nobody else's.
  VORSK_Options_Message_Engine wanted;
  const std::vector<std::uint8_t> other = pack_game_options_message(wanted, settings);
  ASSERT_NE(other, sent);
  ASSERT_EQ(h(1).set_game_options_data(other.data(), int(other.size())), 1);
  h(1).SendSharedData(true, true);
  // Nor does it help to send the host's message kind itself.
  std::vector<std::uint8_t> forged(128 + other.size(), 0);
  forged[0] = KVO_MSG_SHARED_DATA;
  store_le32(forged.data() + 4, std::uint32_t(116 + other.size()));
  const auto record = h(0).pack_shared_data();
  std::memcpy(forged.data() + 12, record.data(), record.size());
  std::memcpy(forged.data() + 128, other.data(), other.size());
  const auto dropped_host = h(0).dropped_messages, dropped_other = h(2).dropped_messages;
  ASSERT_EQ(h(1).FastTX(DPID_ALLPLAYERS, forged.data(), int(forged.size())), DP_OK);
  poll(4);
  EXPECT_EQ(received(0), sent);
  EXPECT_EQ(received(2), sent);
  EXPECT_GT(h(0).dropped_messages, dropped_host);
  EXPECT_GT(h(2).dropped_messages, dropped_other);
  // The host's next word is taken again, by the joiner that tried too.
  hosts.mp_game_speed = 1.5f;
  hosts.cheats_allowed = false;
  const std::vector<std::uint8_t> next = pack_game_options_message(hosts, settings);
  ASSERT_EQ(h(0).set_game_options_data(next.data(), int(next.size())), 1);
  h(0).SendSharedData(true, true);
  poll(4);
  for (int i : {1, 2}) {
    VORSK_Options_Message_Engine e;
    VORSK_Game_Settings s;
    ASSERT_TRUE(unpack_game_options_message(received(i), e, s)) << i;
    EXPECT_EQ(e.mp_game_speed, 1.5f) << i;
    EXPECT_FALSE(e.cheats_allowed) << i;
    EXPECT_TRUE(e.speed_locked) << i;
  }
}

TEST_F(Comm_Pregame, TheWaitStepBroadcastsProgressAndDropsTheSilent) {
  // The service's own liveness would notice the silent machines first: out of the way.
  set_net_timeout_for_tests(100000000);
  open_session(3);
  // Every machine tells the others its progress every 2 s, so the pregame keeps everyone heard.
  poll(200);  // 10 s
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(h(i).is_player_present(2) && h(i).is_player_present(3)) << i;
  // Client 3 goes silent: the host kicks it after 120 s, not before.
  dead.push_back(peers[2].get());
  const Millis silent_from = time_ms();
  bool transferring = true;
  h(0).host_record.transferring = [&] { return transferring; };
  while (time_diff(time_ms(), silent_from) < 125000) poll(20);
  EXPECT_TRUE(h(0).is_player_present(3));  // during a file transfer the limit is 420 s
  transferring = false;
  poll(2);
  EXPECT_FALSE(h(0).is_player_present(3));
  EXPECT_TRUE(h(0).is_player_present(2));
  // A joiner whose host falls silent counts itself dropped.
  dead.push_back(peers[0].get());
  peers[1]->notices.clear();
  const Millis host_silent = time_ms();
  while (time_diff(time_ms(), host_silent) < 119000) poll(20);
  EXPECT_EQ(peers[1]->count(COMM_PLAYER_DROPPED), 0);
  while (time_diff(time_ms(), host_silent) < 122000) poll(20);
  EXPECT_EQ(peers[1]->count(COMM_PLAYER_DROPPED), 1);
}

TEST_F(Comm_Pregame, AClientsPauseGoesThroughTheHostToEveryMachine) {
  // While paused the turn driver reads nothing: the idle poll of the pointer keeps the
  // messages coming.
  auto run_for = [this](Millis ms) {
    for (Millis t = 0; t < ms; t += 10) {
      advance_manual_time(10);
      for (auto& p : peers) {
        p->frame();
        p->handler->idle_poll();
      }
    }
  };
  start(3);
  ASSERT_TRUE(run_to_turn(12));
  for (auto& p : peers) p->notices.clear();
  h(2).toggle_pause();  // a client asks ('W'); only the host pauses ('P')
  EXPECT_FALSE(h(2).is_paused());
  run_for(500);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(h(i).is_paused()) << i;
    ASSERT_EQ(peers[std::size_t(i)]->count(KVO_WM_COMM_PAUSED), 1) << i;
    for (auto& [code, value] : peers[std::size_t(i)]->notices)
      if (code == KVO_WM_COMM_PAUSED) {
        EXPECT_EQ(value, 3) << "the asking player";
      }
  }
  const std::uint32_t paused_at = h(0).turn;
  run_for(2000);
  EXPECT_EQ(h(0).turn, paused_at);
  h(1).toggle_pause();
  run_for(500);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(h(i).is_paused()) << i;
    EXPECT_EQ(peers[std::size_t(i)]->count(KVO_WM_COMM_RESUMED), 1) << i;
  }
  ASSERT_TRUE(run_to_turn(paused_at + 5));
  expect_equal_records();
}

TEST(Comm_Pause, AloneTheToggleActsAtOnce) {
  std::vector<int> posts;
  KVO_Comm_Host host;
  host.post = [&](int c, std::int32_t) { posts.push_back(c); };
  KVO_Comm_Handler h(host, 8, {1, 2, 3, 4});
  h.session_state = 5;
  h.toggle_pause();
  EXPECT_TRUE(h.is_paused());
  h.toggle_pause();
  EXPECT_FALSE(h.is_paused());
  EXPECT_EQ(posts, (std::vector<int>{KVO_WM_COMM_PAUSED, KVO_WM_COMM_RESUMED}));
}

TEST(Comm_Vote, TheDialogOpensOnceAndTheLocalPlayerTellsTheOthers) {
  KVO_Comm_Host host;
  bool exists = false, refuse = false;
  int created = 0;
  std::vector<std::pair<int, int>> updates;
  host.vote_dialog_exists = [&] { return exists; };
  host.create_vote_dialog = [&](const std::string& name, int number) {
    EXPECT_EQ(name, "battle");
    EXPECT_EQ(number, 4);
    ++created;
    return exists = !refuse;
  };
  host.update_vote_dialog = [&](int player, int status) { return updates.emplace_back(player, status), 1; };
  host.text = [](int id) { return "text " + std::to_string(id); };
  KVO_Comm_Handler h(host, 8, {1, 2, 3, 4});
  h.vote_value[4] = 2;  // a vote that came before the dialog
  h.open_vote_dialog("battle", 4, 3);  // another player's save-and-exit: the dialog opens
  EXPECT_EQ(created, 1);
  EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{3, 3}, {4, 2}}));
  updates.clear();
  h.open_vote_dialog("battle", 4, 2);  // open already: only the status
  EXPECT_EQ(created, 1);
  EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{2, 3}}));
  // Refused (resigned, game over, no Game Screen): nothing shown.
  exists = false;
  refuse = true;
  updates.clear();
  h.open_vote_dialog("battle", 4, 3);
  EXPECT_TRUE(updates.empty());
  // The vote status changes only while it is "no vote".
  h.set_player_vote(2, 4);
  h.set_player_vote(2, 7);
  EXPECT_EQ(h.get_player_vote(2), 4);
  EXPECT_EQ(h.get_player_vote(3), 5);
}

TEST(Comm_Vote, CaughtUpCountsOnlyPresentPlayersAndANewRoundForgetsTheVotes) {
  KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  h.turn = 20;
  struct Case {
    std::array<int, 4> states, reported;  // players 1..4
    bool caught_up;
  } const cases[] = {
      {{2, 2, 0, 0}, {20, 20, 0, 0}, true},
      {{2, 2, 0, 0}, {20, 19, 0, 0}, false},
      {{2, 5, 2, 0}, {21, 20, 20, 0}, true},    // ahead counts as there
      {{2, 5, 0, 0}, {20, 3, 0, 0}, false},     // paused or not, a present player lags
      {{2, 3, 4, 0}, {20, 3, 3, 0}, true},      // gone (3) and computer (4) players wait for nobody
      {{0, 0, 0, 0}, {0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    for (int p = 1; p <= 4; ++p) {
      h.comm_state[std::size_t(p)] = c.states[std::size_t(p - 1)];
      h.reported_turn[std::size_t(p)] = std::uint32_t(c.reported[std::size_t(p - 1)]);
    }
    EXPECT_EQ(h.all_players_caught_up(), c.caught_up) << c.states[1] << " " << c.reported[1];
  }
  h.vote_value[2] = 3;
  h.vote_value[5] = 0;
  const std::int32_t round = h.vote_count;
  h.reset_vote_statuses();
  EXPECT_EQ(h.vote_count, round + 1);
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(h.vote_value[std::size_t(p)], 1) << p;
}

// A vote dialog standing in for the game's, as the handler sees it: it is open or not, it is
// told votes, and it decides as its answers say.
struct Fake_Vote_Dialog {
  bool open = false;
  int opened = 0, closed = 0, refreshed = 0;
  std::vector<std::pair<int, int>> told;
  bool can_continue = false, can_save = false;
  std::string save_name;
  int save_value = 0;
  struct Save {
    std::string name;
    std::int32_t checksum;
    std::uint32_t turn;
  };
  std::vector<Save> saves;
  int save_result = 1;
  std::filesystem::path folder;  // where a saved world goes (none: nowhere)
  void attach(KVO_Comm_Handler& h) {
    KVO_Comm_Host& r = h.host_record;
    r.vote_dialog_exists = [this] { return open; };
    r.open_vote = [this] {
      open = true;
      ++opened;
    };
    r.update_vote_dialog = [this](int p, int s) { return told.emplace_back(p, s), 1; };
    r.refresh_vote_dialog = [this] { ++refreshed; };
    r.vote_can_continue = [this] { return can_continue; };
    r.vote_can_save_and_exit = [this](std::string* name, int* value) {
      if (can_save) *name = save_name, *value = save_value;
      return can_save;
    };
    // Closing the dialog starts a new round, as the game's does.
    r.close_vote_dialog = [this, &h] {
      open = false;
      ++closed;
      h.reset_vote_statuses();
    };
    // A saved world is written as the game's world save writes it: a cleared header, then
    // the world.
    r.save_world = [this, &h](const std::string& name) {
      saves.push_back({name, h.save_number, h.turn});
      if (save_result != 1) return false;
      if (!folder.empty()) {
        std::vector<std::uint8_t> bytes = KVO_MP_Saved_Games::clear_header();
        bytes.insert(bytes.end(), {'w', 'o', 'r', 'l', 'd'});
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      }
      return true;
    };
  }
};

class Comm_Vote_Session : public Comm_Fixture {
 protected:
  void SetUp() override {
    Comm_Fixture::SetUp();
    start(3);
    for (int i = 0; i < 3; ++i) dialogs[std::size_t(i)].attach(h(i));
    ASSERT_TRUE(run_to_turn(12));
  }
  // Machine i votes in its dialog (1: a stalled game, 0: a save request).
  void vote(int i, int value, int mode) {
    std::uint8_t record[16] = {};
    record[8] = std::uint8_t(value);
    record[12] = std::uint8_t(mode);
    h(i).send_vote(record);
  }
  // A vote record as it goes out, with the round it names.
  void send_raw_vote(int i, std::int32_t round, std::int32_t value, int mode) {
    std::uint8_t record[16] = {'8'};
    store_le32(record + 4, std::uint32_t(round));
    store_le32(record + 8, std::uint32_t(value));
    record[12] = std::uint8_t(mode);
    h(i).transmit(KVO_MSG_VOTE, record, 16);
  }
  void run_idle(Millis ms) {
    for (Millis t = 0; t < ms; t += 10) {
      advance_manual_time(10);
      for (auto& p : peers) {
        p->frame();
        p->handler->idle_poll();
      }
    }
  }
  std::array<Fake_Vote_Dialog, 3> dialogs;
};

TEST_F(Comm_Vote_Session, AStallVoteOpensOnEveryMachineHoldsTheTurnAndEndsTogether) {
  h(2).ask_for_vote();  // machine 3 found the game stalled
  ASSERT_TRUE(dialogs[2].open);
  vote(2, 2, 1);
  run_idle(300);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(dialogs[std::size_t(i)].open) << i;
    EXPECT_EQ(dialogs[std::size_t(i)].opened, 1) << i;
    EXPECT_GT(dialogs[std::size_t(i)].refreshed, 0) << "the turn driver refreshes it, " << i;
  }
  EXPECT_EQ(dialogs[0].told, (std::vector<std::pair<int, int>>{{3, 2}}));
  EXPECT_EQ(dialogs[1].told, (std::vector<std::pair<int, int>>{{3, 2}}));
  // While the dialogs are undecided no machine advances.
  const std::uint32_t held = h(0).turn;
  run_idle(2000);
  for (int i = 0; i < 3; ++i) EXPECT_LE(h(i).turn, held + 1) << i;
  vote(0, 2, 1);
  vote(1, 2, 1);
  run_idle(300);
  EXPECT_EQ(dialogs[2].told, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  for (auto& d : dialogs) d.can_continue = true;
  ASSERT_TRUE(run_to_turn(held + 4));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(dialogs[std::size_t(i)].open) << i;
    EXPECT_EQ(dialogs[std::size_t(i)].closed, 1) << i;
    EXPECT_EQ(h(i).vote_count, 1) << i;
    EXPECT_TRUE(h(i).is_player_present(1) && h(i).is_player_present(2) && h(i).is_player_present(3)) << i;
  }
  expect_equal_records();
  // Each machine counts only its own dialogs: one that counted more still hears the others.
  h(0).vote_count = 5;
  for (auto& d : dialogs) d.can_continue = false;
  h(2).ask_for_vote();
  vote(2, 0, 1);
  run_idle(300);
  EXPECT_TRUE(dialogs[0].open);
  EXPECT_EQ(dialogs[0].told.back(), (std::pair<int, int>{3, 0}));
}

TEST_F(Comm_Vote_Session, VotesOfAnOlderRoundOrOutsideTheTableCountForNothing) {
  for (int i = 0; i < 3; ++i) h(i).vote_count = 2;
  send_raw_vote(2, 1, 2, 1);  // an older round asking for the dialog
  send_raw_vote(2, 2, 7, 1);  // no vote
  send_raw_vote(2, 2, -1, 0);
  run_idle(300);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(dialogs[std::size_t(i)].open) << i;
    EXPECT_EQ(h(i).vote_value[3], 1) << i;
  }
  // A save-mode vote before any dialog is kept for it; one of this round asking opens it.
  send_raw_vote(2, 2, 3, 0);
  run_idle(300);
  EXPECT_EQ(h(0).vote_value[3], 3);
  EXPECT_FALSE(dialogs[0].open);
  send_raw_vote(2, 3, 2, 1);
  run_idle(300);
  EXPECT_TRUE(dialogs[0].open);
  EXPECT_EQ(dialogs[0].told, (std::vector<std::pair<int, int>>{{3, 2}}));
}

TEST_F(Comm_Vote_Session, SavingAndLeavingSavesUnderTheNameAndTheRequestsNumber) {
  testing_support::Temp_Dir temp;
  for (int i = 0; i < 3; ++i) {
    auto& d = dialogs[std::size_t(i)];
    d.folder = temp.path() / std::to_string(i);
    std::filesystem::create_directories(d.folder);
    h(i).attach_saved_games(d.folder.string() + "/");
    h(i).ask_for_vote();
    d.save_name = "ours.msx";
    d.can_save = true;
    d.save_value = i == 1 ? 0 : 9;  // 0: the dialog keeps no number
  }
  dialogs[1].save_result = 0;   // a save that fails still ends the game there
  h(2).host_record.save_world = nullptr;  // no world to save: the game goes on
  h(0).vote_status[2] = 3;
  const std::uint32_t decided = h(0).turn;
  ASSERT_TRUE(run_to_turn(decided + 3));
  for (int i = 0; i < 3; ++i) {
    auto& d = dialogs[std::size_t(i)];
    EXPECT_FALSE(d.open) << i;
    EXPECT_EQ(peers[std::size_t(i)]->count(KVO_WM_COMM_GAME_SAVED), i == 2 ? 0 : 1) << i;
    if (i == 2) {
      EXPECT_TRUE(d.saves.empty());
      EXPECT_TRUE(std::filesystem::is_empty(d.folder)) << "nothing saved where no world is";
      continue;
    }
    ASSERT_EQ(d.saves.size(), 1u) << i;
    EXPECT_EQ(d.saves[0].name, "ours.msx");
    const std::int32_t want = i == 1 ? std::int32_t(d.saves[0].turn) + h(i).save_counter : 9;
    EXPECT_EQ(d.saves[0].checksum, want) << "the save number as the world is saved, " << i;
  }
  EXPECT_EQ(dialogs[0].saves[0].turn, dialogs[1].saves[0].turn) << "one turn on every machine";
  // The saved world got this machine's header, named, with the request's number.
  MP_Save_Header header;
  h(0).saved_game_list()->rebuild_list();
  ASSERT_EQ(h(0).saved_game_list()->read_header(header, "ours.msx"), 1);
  EXPECT_EQ(std::make_tuple(header.valid, header.named, header.save_checksum, header.local_player, header.file_name),
            std::make_tuple(1, 1, 9, 1, std::string("ours.msx")));
  // A failed world save keeps only an unnamed header in a temporary save.
  EXPECT_FALSE(std::filesystem::exists(dialogs[1].folder / "ours.msx"));
  h(1).saved_game_list()->rebuild_list();
  ASSERT_EQ(h(1).saved_game_list()->read_header(header, "tempsave0.msx"), 1);
  EXPECT_EQ(std::make_tuple(header.valid, header.named, header.local_player), std::make_tuple(1, 0, 2));
  // Votes not cast count as saving; a cast one stays.
  EXPECT_EQ(h(0).get_player_vote(1), 4);
  EXPECT_EQ(h(0).get_player_vote(2), 3);
}

// The save when the game went out of step: a dated name of its own text, the save number
// raised by the local agreement count, this machine's header; a failed world save keeps
// the header in a temporary save and says so in the chat.
TEST(Comm_Desync_Save, SavesUnderItsOwnNameWithTheAgreementInItsNumber) {
  testing_support::Temp_Dir temp;
  for (bool world_saved : {true, false}) {
    std::vector<std::string> chat, saved;
    KVO_Comm_Host host;
    host.text = [](int id) { return id == 9955 ? std::string("Out of step") : "text " + std::to_string(id); };
    host.chat_line = [&](int, const std::string& line) { chat.push_back(line); };
    const std::filesystem::path folder = temp.path() / (world_saved ? "saved" : "failed");
    std::filesystem::create_directories(folder);
    host.save_world = [&](const std::string& name) {
      saved.push_back(name);
      if (!world_saved) return false;
      const std::vector<std::uint8_t> bytes = KVO_MP_Saved_Games::clear_header();
      std::ofstream(folder / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      return true;
    };
    KVO_Comm_Handler h(host, 8, {1, 2, 3, 4});
    h.attach_saved_games(folder.string() + "/");
    h.multiplayer = true;
    h.local_player = 1;
    h.turn = 40;
    h.save_number = 5;
    h.session_header.name_time = "Mon Jan  1 00:00:00 2001";  // when the session was named
    // This machine's record of turn 40 agrees with two of the three others.
    const std::array<std::int32_t, 8> mine{100, 40, 7, 8, 9, 10, 0, 3}, other{100, 40, 7, 8, 9, 11, 0, 3};
    h.sync->add_record(1, mine);
    h.sync->add_record(2, mine);
    h.sync->add_record(3, mine);
    h.sync->add_record(4, other);
    EXPECT_EQ(h.save_after_desync(), world_saved ? 1 : 0);
    EXPECT_EQ(h.save_number, 7) << "5 and two agreeing machines";
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].rfind("Out of step -  ", 0), 0u) << saved[0];
    EXPECT_EQ(saved[0].substr(saved[0].size() - 4), ".msx");
    MP_Save_Header header;
    h.saved_game_list()->rebuild_list();
    ASSERT_EQ(h.saved_game_list()->read_header(header, world_saved ? saved[0] : "tempsave0.msx"), 1) << world_saved;
    EXPECT_EQ(header.named, world_saved ? 1 : 0);
    EXPECT_EQ(header.save_checksum, world_saved ? 7 : 0);
    // The header's time is the save's, in asctime's form.
    std::tm when{};
    ASSERT_NE(strptime(header.name_time.c_str(), "%a %b %e %H:%M:%S %Y", &when), nullptr) << header.name_time;
    when.tm_isdst = -1;
    EXPECT_LT(std::abs(std::difftime(std::time(nullptr), std::mktime(&when))), 120.0) << header.name_time;
    EXPECT_EQ(chat, world_saved ? std::vector<std::string>{} : std::vector<std::string>{"text 9009"});
  }
}

TEST(Comm_Statistics, ReadyLineAndLastComm) {
  KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  h.multiplayer = true;
  h.turn = 30;
  h.local_player = 1;
  h.host = true;
  const int states[7] = {0, 2, 2, 4, 5, 6, 0};
  for (int p = 1; p <= 6; ++p) {
    h.comm_state[std::size_t(p)] = states[p];
    h.reported_turn[std::size_t(p)] = p == 2 ? 30 : 29;
  }
  h.comm_state[1] = 2;
  h.comm_state[6] = 3;
  h.lowest = 1;
  h.highest = 6;
  // Slot 1 is behind in state 2, slot 2 is up to date, then 'C', 'X', 'V', and '?' for state 3.
  EXPECT_EQ(h.format_ready_line(), "Ready= WACXV?");
  h.comm_state[5] = 0;
  EXPECT_EQ(h.format_ready_line(), "Ready= WACX-?");
  EXPECT_EQ(h.LastComm(1).rfind("P1 T#    30 [Host] Ready= WACX-?, TX: 0.0, RX: 0.0", 0), 0u) << h.LastComm(1);
  EXPECT_EQ(h.LastComm(6).rfind("LastComm: P1=0    ", 0), 0u) << h.LastComm(6);
  EXPECT_EQ(h.LastComm(7), " ");
  EXPECT_EQ(h.LastComm(0), " ");
  KVO_Comm_Handler alone(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  EXPECT_EQ(alone.LastComm(1), "SinglePlayer> T#4 ");
  EXPECT_EQ(alone.LastComm(2).rfind("P1 - Commands/sec avg> ", 0), 0u);
  EXPECT_EQ(alone.LastComm(6).rfind("Highest commands per sec> ", 0), 0u);
}

}  // namespace
