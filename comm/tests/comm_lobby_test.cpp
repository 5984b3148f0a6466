// The lobby connection: the checks on lobby messages, the launch criteria, and a host and a
// client that a stand-in lobby prepares over real local sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/core/field_bytes.h"
#include "comm/kvo_comm_handler.h"
#include "comm/kvo_comm_lobby.h"
#include "platform/clock.h"
#include "testing/test_lobby.h"

namespace {

using namespace platform;

// The two tags differ in every word, so an answer carrying one can never pass for an answer to the
// other.
const Dp_Guid PRESET_TAG{{0x11111111u, 2, 3, 4}}, REPORT_TAG{{0x22222222u, 5, 6, 7}};

// Builds a lobby answer by hand: the tag's four words at offset 24, the result at 40, the data
// size at 44 and the data from 48, all little endian. With size 380 the message is 428 bytes long.
// The first 24 bytes stay zero.
std::vector<std::uint8_t> preset_answer(const Dp_Guid& tag, std::int32_t result, std::uint32_t size,
                                        std::uint8_t game_type = 0) {
  std::vector<std::uint8_t> m(48 + size, 0);
  for (int i = 0; i < 4; ++i) store_le32(m.data() + 24 + 4 * i, tag.w[std::size_t(i)]);
  store_le32(m.data() + 40, std::uint32_t(result));
  store_le32(m.data() + 44, size);
  // The filler differs from the default settings, so a test can tell from one byte whether the
  // data was taken over.
  for (std::uint32_t i = 0; i < size; ++i) m[48 + i] = 0x40;
  // The game type is byte 21 of the data; the size check keeps the write inside a shorter answer.
  if (size > 21) m[48 + 21] = game_type;
  return m;
}

TEST(Comm_Lobby, PresetDefaults) {
  QrnPresetData d;
  EXPECT_EQ(d.bytes[0], 1);
  EXPECT_EQ(d.bytes[19], 1);
  EXPECT_EQ(d.bytes[20], 0);
  EXPECT_EQ(d.bytes[283], 1);
  EXPECT_EQ(d.bytes[325], 1);
  EXPECT_EQ(d.bytes[326], 0);
  // The map size is byte 327 of the record, which the later tests use to tell defaults from
  // received data.
  EXPECT_EQ(d.map_size(), 2);
  EXPECT_EQ(d.difficulty(), 2);
  EXPECT_EQ(d.population(), 100);
  EXPECT_EQ(d.bytes[341], 1);
  EXPECT_EQ(d.bytes[367], 19);
  const std::uint8_t tail[9] = {0, 1, 0, 1, 0, 1, 0, 3, 0};  // 368 to 376
  EXPECT_EQ(std::memcmp(d.bytes.data() + 368, tail, 9), 0);
  EXPECT_EQ(d.game_filename(), "");
  EXPECT_FALSE(d.restores());
}

TEST(Comm_Lobby, AnswersAreCheckedForTagSizeAndResult) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> message;
    std::uint32_t flags;
    bool retrieved, received, non_standard;
  } table[] = {
      {"another tag", preset_answer(REPORT_TAG, 0, 380), 0, false, false, false},
      {"a failed answer", preset_answer(PRESET_TAG, -5, 380), 0, true, false, false},
      {"379 bytes", preset_answer(PRESET_TAG, 0, 379), 0, true, false, true},
      {"381 bytes", preset_answer(PRESET_TAG, 0, 381), 0, true, false, true},
      {"a size beyond the message", [] {
         // The size field still says 380, but after the cut only 252 bytes follow the 48 byte
         // header, so the claim has to be checked against the real length.
         auto m = preset_answer(PRESET_TAG, 0, 380);
         m.resize(300);
         return m;
       }(), 0, true, false, true},
      {"a short message", std::vector<std::uint8_t>(30, 0), 0, false, false, false},
      {"a system notice", preset_answer(PRESET_TAG, 0, 380), DPLMSG_SYSTEM, false, false, false},
      {"a proper answer", preset_answer(PRESET_TAG, 0, 380), 0, true, true, false},
  };
  for (const auto& c : table) {
    KVO_Comm_Lobby lobby(nullptr, PRESET_TAG, REPORT_TAG);
    // Cleared first, so that a true value afterwards can only come from handling the message.
    lobby.non_standard_launch = false;  // as a standard launch left it
    lobby.handle_lobby_message(c.flags, c.message.data(), c.message.size());
    EXPECT_EQ(lobby.presets_retrieved, c.retrieved) << c.what;
    // A matching tag alone marks the presets as retrieved, even when the answer failed or has the
    // wrong size; the data counts as received only with a good result and exactly 380 bytes.
    QrnPresetData got;
    EXPECT_EQ(lobby.get_preset_data(&got), c.received ? 1 : 0) << c.what;
    EXPECT_EQ(got.bytes[327], c.received ? 0x40 : 2) << c.what << ": the defaults stay unless it was proper";
    EXPECT_EQ(lobby.non_standard_launch, c.non_standard) << c.what;
    EXPECT_FALSE(lobby.launch_done) << c.what << ": the player id is not set yet";
  }
}

TEST(Comm_Lobby, LaunchCriteria) {
  // Type 0 launches a new game, while 7 and 8 launch with the restore argument true.
  for (std::uint8_t type : {0, 7, 8}) {
    KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
    KVO_Comm_Lobby* lobby = h.get_lobby();
    lobby->preset_tag = PRESET_TAG;
    int launches = 0;
    bool restore = false;
    lobby->lobby_launch = [&](bool r) { ++launches, restore = r; };
    // A client waits for both its number and the presets, in either order.
    auto answer = preset_answer(PRESET_TAG, 0, 380, type);
    lobby->handle_lobby_message(0, answer.data(), answer.size());
    EXPECT_EQ(launches, 0);
    lobby->satisfyLobbyLaunchCriteria(KVO_Comm_Lobby::PLAYER_ID_SET);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(restore, type != 0) << int(type);
    // Meeting a criterion again after the launch must not call the callback a second time.
    lobby->satisfyLobbyLaunchCriteria(KVO_Comm_Lobby::PRESETS_RETRIEVED);
    EXPECT_EQ(launches, 1) << "once";
  }
  // A host starts as soon as the presets are answered: its player id counts as set.
  KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  h.host = true;
  int launches = 0;
  h.get_lobby()->lobby_launch = [&](bool) { ++launches; };
  h.get_lobby()->satisfyLobbyLaunchCriteria(KVO_Comm_Lobby::PRESETS_RETRIEVED);
  EXPECT_EQ(launches, 1);
  // Without a lobby launch nothing is sent.
  EXPECT_EQ(h.get_lobby()->SendGameOptions(reinterpret_cast<const std::uint8_t*>("x"), 1), 0);
  EXPECT_EQ(h.get_lobby()->request_presets(), 0);
}

// A game's identity (what its multiplayer saves are told apart by) is drawn for each handler
// and again whenever the session is reset, so that two games never share one.
TEST(Comm_Lobby, EveryGameHasAnIdentityOfItsOwn) {
  KVO_Comm_Handler a(KVO_Comm_Host{}, 8, {1, 2, 3, 4}), b(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  EXPECT_FALSE(a.game_guid.is_zero());
  EXPECT_FALSE(b.game_guid.is_zero());
  EXPECT_NE(a.game_guid, b.game_guid);
  // A copy, since full_reset replaces the member that it is compared with below.
  const Dp_Guid first = a.game_guid;
  a.full_reset();
  EXPECT_FALSE(a.game_guid.is_zero());
  EXPECT_NE(a.game_guid, first);
}

TEST(Comm_Lobby, ConnectionRecordsBothWaysAndCutRecordsRefused) {
  Dp_Connection c;
  c.flags = DPLCONNECTION_JOINSESSION;
  c.service_provider = DPSPGUID_TCPIP;
  c.session.application = Dp_Guid{{1, 2, 3, 4}};
  // The explicit length takes in the literal's closing zero after its 8 characters, so the round
  // trip also shows that control bytes and a zero inside a name survive.
  c.session.name = std::string("\x03\x02,g,1,x", 9);
  c.session.user = {1, 0, 0, 9};
  c.address = "127.0.0.1:47800";
  c.player_short = "Ana";
  c.player_long = "Ana Lee";
  auto bytes = encode_connection(c);
  Dp_Connection back;
  ASSERT_TRUE(decode_connection(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.session.name, c.session.name);
  EXPECT_EQ(back.address, c.address);
  EXPECT_EQ(back.player_long, "Ana Lee");
  EXPECT_EQ(back.session.user[3], 9u);
  // Every proper prefix, from 0 bytes to one short of the whole, must be refused.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(decode_connection(bytes.data(), cut, &back)) << cut;
  // One surplus byte is refused as well: the record must fill its buffer exactly.
  bytes.push_back(0);
  EXPECT_FALSE(decode_connection(bytes.data(), bytes.size(), &back));
}

TEST(Comm_Lobby, NotLobbiedWithoutTheSocket) {
  ::unsetenv("SKARN_LOBBY_SOCKET");
  KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  EXPECT_EQ(h.connect_lobby_session(), 0);
  EXPECT_FALSE(h.is_lobby_launch());
  Dp_Result r = 0;
  EXPECT_EQ(connect_lobby("/nonexistent/skarn/lobby", &r), nullptr);
  EXPECT_EQ(r, DPERR_NOTLOBBIED);
}

// A host and a client that the lobby prepared, on loopback: the settings arrive, both
// connect, the presets arrive, both launch, and the score report reaches the lobby.
TEST(Comm_Lobby, TheLobbyPreparesAHostAndAClient) {
  // Real sockets and threads need time that passes by itself, which the manual clock does not
  // give.
  use_real_clock();
  ::setenv("SKARN_NET_PORT", "0", 1);
  Lobby_Listener listener;
  ASSERT_TRUE(listener.ok());
  const std::array<std::uint32_t, 4> app{0x534B4152u, 9, 9, 9};
  KVO_Comm_Handler host(KVO_Comm_Host{}, 8, app), client(KVO_Comm_Host{}, 8, app);
  int launches[2] = {0, 0};
  KVO_Comm_Handler* handlers[2] = {&host, &client};
  Test_Lobby_Game games[2];
  for (int i = 0; i < 2; ++i) {
    handlers[i]->lobby_preset_tag = PRESET_TAG;
    handlers[i]->lobby_report_tag = REPORT_TAG;
    KVO_Comm_Lobby* l = handlers[i]->get_lobby();
    l->lobby_launch = [&launches, i](bool) { ++launches[i]; };
    // Shorter than the 15 seconds that the loop below allows, so a failed connection reports back
    // before the loop gives up.
    l->connect_timeout_ms = 10000;
    Dp_Result r = 0;
    // One thread connects and then accepts, so connect_lobby has to return before the listener has
    // taken the connection.
    l->attach(connect_lobby(listener.path(), &r));
    ASSERT_EQ(r, DP_OK);
    games[i].channel = listener.accept(2000);
    ASSERT_TRUE(games[i].channel);
    games[i].settings.session.application = Dp_Guid{app};
    games[i].settings.session.user[0] = 1;
    games[i].settings.player_short = i == 0 ? "Ana" : "Bo";
    games[i].preset.assign(380, 0);
    // Differs from the default of 2, so a map size of 4 at the end proves that the presets came
    // through.
    games[i].preset[327] = 4;
  }
  games[0].settings.flags = DPLCONNECTION_CREATESESSION;
  games[0].settings.session.name = "Lobby game";
  std::atomic<bool> stop{false}, reported{false};
  // Plays the lobby for both games in turn while the handlers wait for their answers on other
  // threads.
  std::thread lobby([&] {
    while (!stop) {
      for (auto& g : games) g.serve(5);
      if (!games[1].reports.empty()) reported = true;
    }
  });
  ASSERT_EQ(host.connect_lobby_session(), 1);
  EXPECT_TRUE(host.is_lobby_launch());
  EXPECT_TRUE(host.host);
  EXPECT_EQ(host.name[1], "Ana");
  games[1].settings.flags = DPLCONNECTION_JOINSESSION;
  // The host's port is known only once its session is open, so the client's address is filled in
  // after the host has connected.
  games[1].settings.address = "127.0.0.1:" + std::to_string(host.get_dp_interface()->local_port());
  // The value -2 means that the client's connection attempt has not returned yet.
  std::atomic<int> joined{-2};
  // The attempt blocks until the host responds, so it gets its own thread while this one keeps
  // pumping the host.
  std::thread join([&] { joined = client.connect_lobby_session(); });
  const Millis start = time_ms();
  // The order of the conditions matters: while joined is -2, the short circuit keeps this thread
  // from reading the client's state, which the join thread is still using.
  while (time_diff(time_ms(), start) < 15000 && (joined == -2 || client.local_player != 2 || !launches[1])) {
    host.pump_pregame();
    host.poll_messages();
    host.get_lobby()->receive_lobby_messages();
    // From here on the join thread is done with the client, and this thread takes over its upkeep.
    if (joined != -2) {
      client.pump_pregame();
      client.poll_messages();
      client.get_lobby()->receive_lobby_messages();
    }
    sleep_ms(5);
  }
  join.join();
  EXPECT_EQ(joined, 1);
  EXPECT_EQ(client.local_player, 2);
  // The lobby made the session; the game still has an identity of its own, the host's.
  EXPECT_FALSE(host.game_guid.is_zero());
  EXPECT_EQ(client.game_guid, host.game_guid);
  EXPECT_EQ(launches[0], 1);
  EXPECT_EQ(launches[1], 1);
  QrnPresetData got;
  EXPECT_EQ(client.get_lobby()->get_preset_data(&got), 1);
  EXPECT_EQ(got.map_size(), 4);
  EXPECT_FALSE(client.get_lobby()->non_standard_launch);
  const std::uint8_t report[5] = {'s', 'c', 'o', 'r', 'e'};
  EXPECT_EQ(client.get_lobby()->SendGameOptions(report, 5), 1);
  const Millis sent = time_ms();
  while (time_diff(time_ms(), sent) < 3000 && !reported) sleep_ms(5);
  // The lobby thread must have ended before its collected reports are read here.
  stop = true;
  lobby.join();
  ASSERT_EQ(games[1].reports.size(), 1u);
  const auto& m = games[1].reports[0];
  ASSERT_EQ(m.size(), 53u);  // data length + 48
  EXPECT_EQ(load_le32(m.data()), 5u);
  EXPECT_EQ(load_le32(m.data() + 24), REPORT_TAG.w[0]);
  // The total length, 48 + 5 = 53, stands at offset 40 and the data starts at 44, which leaves 4
  // bytes after the 5 of the report.
  EXPECT_EQ(load_le32(m.data() + 40), 53u);
  EXPECT_EQ(std::memcmp(m.data() + 44, report, 5), 0);
  EXPECT_TRUE(games[0].settings_written && games[1].settings_written);
  ::unsetenv("SKARN_NET_PORT");
}

}  // namespace
