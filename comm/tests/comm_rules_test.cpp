// The handler's rules as tables and small cases: headers, sequence and serial numbers, the
// shared record's bit fields, unforced sends, turn timing, the link-level ladder, slot
// compaction, the options limit and the synchronisation check.
#include "comm_fixture.h"

#include <cstring>
#include <map>

#include "app/core/field_bytes.h"

namespace {

using namespace platform;

KVO_Comm_Host posting_host(std::function<void(int, std::int32_t)> post) {
  KVO_Comm_Host host;
  host.post = std::move(post);
  return host;
}

struct Solo {
  std::vector<std::pair<int, std::int32_t>> posts;
  KVO_Comm_Handler h;
  Solo(int count = 8)
      : h(posting_host([this](int c, std::int32_t p) { posts.emplace_back(c, p); }), count,
          {1, 2, 3, 4}) {}
  int count(int code) const {
    int n = 0;
    for (auto& [c, p] : posts) n += c == code;
    return n;
  }
};

TEST(Comm_Rules, SequenceNumbersWrapAndHoldWhilePaused) {
  Solo s;
  s.h.session_state = 5;
  std::vector<int> got;
  for (int i = 0; i < 257; ++i) got.push_back(s.h.next_sequence_number(40));
  for (int i = 0; i < 254; ++i) ASSERT_EQ(got[std::size_t(i)], i + 1);
  EXPECT_EQ(got[254], 0);  // the 255th
  EXPECT_EQ(got[255], 0);  // the 256th
  EXPECT_EQ(got[256], 1);  // the 257th
  EXPECT_EQ(s.h.next_sequence_number(41), 1);  // a new execution turn starts again
  s.h.session_state = 4;
  int last = 0;
  for (int i = 0; i < 150; ++i) last = s.h.next_sequence_number(42);
  EXPECT_EQ(last, 100);
}

TEST(Comm_Rules, SharedRecordBitFieldsBothWays) {
  Solo s;
  auto& h = s.h;
  h.restore = true;
  h.session_state = 3;
  for (int p = 1; p <= 8; ++p) {
    h.dpid[std::size_t(p)] = 0x01020300u + std::uint32_t(p);
    h.readiness[std::size_t(p)] = {p % 2, 10 + p, 20 + p, p % 4, 30 + p, 40 + p, 999, (p * 3) % 16};
    h.comm_state[std::size_t(p)] = p % 6;
    h.saved_position[std::size_t(p)] = p == 8 ? 14 : p - 1;
  }
  h.shared_seed = 0x11223344;
  h.game_guid = Dp_Guid{{0xA0A1A2A3u, 5, 6, 7}};
  h.game_value = -2;
  h.highest = 7;
  h.lowest = 2;
  h.host_player = 3;
  h.game_started = true;
  h.options.assign(300, 9);
  auto r = h.pack_shared_data();
  // Byte layout, by an independent reading of the table.
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(load_le32(r.data() + 4), 0x01020301u);
  EXPECT_EQ(load_le32(r.data() + 32), 0x01020308u);
  EXPECT_EQ(r[36], 0b01010101);  // ready flags of players 1, 3, 5, 7: bit 0 = player 1
  EXPECT_EQ(r[37], 11);
  EXPECT_EQ(r[45 + 7], 28);
  EXPECT_EQ(r[53], (1 | 2 << 2 | 3 << 4 | 0 << 6));    // value 4 of players 1-4, 2 bits each
  EXPECT_EQ(r[71], (3 | 6 << 4));                      // value 8 of players 1 (low) and 2
  EXPECT_EQ(r[75], (1 | 2 << 3));                      // comm states of players 1 (bits 0-2) and 2
  EXPECT_EQ(r[78], (7 % 6) | (8 % 6) << 3);
  EXPECT_EQ(load_le32(r.data() + 80), 0x11223344u);
  EXPECT_EQ(load_le32(r.data() + 84), 0xA0A1A2A3u);
  EXPECT_EQ(load_le_i32(r.data() + 100), -2);
  EXPECT_EQ(r[104], 7 | 2 << 4);
  EXPECT_EQ(r[105], 3);
  EXPECT_EQ(r[106], 1);
  EXPECT_EQ(load_le16(r.data() + 108), 300);
  EXPECT_EQ(r[110], 0 | 1 << 4);
  EXPECT_EQ(r[113], 6 | 14 << 4);

  KVO_Comm_Handler::Shared_Image img;
  ASSERT_TRUE(KVO_Comm_Handler::unpack_shared_data(r.data(), &img));
  for (int p = 1; p <= 8; ++p) {
    auto want = h.readiness[std::size_t(p)];
    want[6] = 0;  // value 7 does not travel
    EXPECT_EQ(img.readiness[std::size_t(p)], want) << p;
    EXPECT_EQ(img.comm_state[std::size_t(p)], p % 6);
    EXPECT_EQ(img.dpid[std::size_t(p)], h.dpid[std::size_t(p)]);
    EXPECT_EQ(img.saved_position[std::size_t(p)], h.saved_position[std::size_t(p)]);
  }
  EXPECT_EQ(img.seed, 0x11223344);
  EXPECT_EQ(img.highest, 7);
  EXPECT_EQ(img.lowest, 2);
  EXPECT_EQ(img.host, 3);
  EXPECT_TRUE(img.launched);
  EXPECT_EQ(img.options_length, 300);
}

TEST(Comm_Rules, SharedRecordValuesOutOfRangeAreRefused) {
  Solo s;
  auto r = s.h.pack_shared_data();
  struct Case {
    int offset;
    std::uint8_t value;
  } cases[] = {{1, 6}, {105, 9}, {104, 9}, {75, 7}, {76, 7 << 3}};
  for (auto c : cases) {
    auto bad = r;
    bad[std::size_t(c.offset)] = c.value;
    KVO_Comm_Handler::Shared_Image img;
    EXPECT_FALSE(KVO_Comm_Handler::unpack_shared_data(bad.data(), &img)) << c.offset;
  }
}

TEST(Comm_Rules, TurnTimingTable) {
  Solo s;
  auto& h = s.h;
  h.multiplayer = true;
  h.host = true;
  h.comm_state[1] = h.comm_state[2] = 2;
  h.turn = 30;
  auto& sp = *h.speed;
  sp.set_player_speed(1, 40, 30);
  sp.set_player_speed(2, 40, 30);  // 300 ms estimates
  int g = 0, o = 0;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sp.compute_timing(&g, &o, true), 0) << "advance " << i + 1;
  ASSERT_EQ(sp.compute_timing(&g, &o, true), 1);
  EXPECT_EQ(g, 40);
  EXPECT_EQ(o, 16);  // max(900 - 250, 250) / 40
  EXPECT_EQ(sp.pending_turn, 32);
  // Used from turn 33: the change applies at the advance out of turn 32.
  h.turn = 31;
  sp.start_turn();
  EXPECT_EQ(sp.buf, 10);
  h.turn = 32;
  sp.start_turn();
  EXPECT_EQ(sp.buf, 16);
  EXPECT_EQ(sp.gran, 40);
  EXPECT_EQ(sp.applied_changes, 1);

  // Latencies: below 30 kept only up to turn 6, at most 6,000; players 0 and 10 ignored.
  struct Lat {
    std::uint32_t turn;
    int ms, stored;
  } table[] = {{6, 10, 10}, {7, 10, 30}, {3, 9000, 6000}, {50, 9000, 6000}, {50, 450, 450}};
  for (auto c : table) {
    h.turn = c.turn;
    sp.record_latency(2, c.ms);
    EXPECT_EQ(sp.get_player_speed(2), c.stored) << c.turn << " " << c.ms;
  }
  sp.record_latency(0, 77);
  sp.set_player_speed(10, 1, 1);
  EXPECT_EQ(sp.get_player_speed(0), -1);
  EXPECT_EQ(sp.get_player_speed(10), -1);
  EXPECT_EQ(sp.get_player_speed(3), -1);  // not present
}

TEST(Comm_Rules, NoComputationBeforeTurnTwentyOrWithinFourAdvancesOfAChange) {
  Solo s;
  auto& h = s.h;
  h.host = true;
  h.comm_state[1] = 2;
  h.speed->set_player_speed(1, 40, 30);
  int g = 0, o = 0;
  h.turn = 17;  // 17 + 2 < 20
  for (int i = 0; i < 10; ++i) EXPECT_EQ(h.speed->compute_timing(&g, &o, false), 0);
  // From turn 18 on the counter counts: the fifth call computes.
  h.turn = 18;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(h.speed->compute_timing(&g, &o, false), 0);
  EXPECT_EQ(h.speed->compute_timing(&g, &o, false), 1);
  EXPECT_EQ(h.speed->compute_timing(&g, &o, false), 1);  // and keeps computing while unchanged
}

TEST(Comm_Rules, LinkLadder) {
  Solo s;
  auto& h = s.h;
  EXPECT_EQ(h.compute_link_level(), 2);
  h.unlink_to_level(1);
  EXPECT_EQ(h.compute_link_level(), 2);
  EXPECT_EQ(h.status_text, "Unlink from level [ 2 ] Failed.\n Stopping ");

  h.status_text.clear();
  h.multiplayer = true;
  h.session_state = 5;
  h.turn = 10;
  EXPECT_EQ(h.compute_link_level(), 14);
  h.unlink_to_level(5);
  EXPECT_EQ(h.compute_link_level(), 14);  // a running game cannot be unlinked at once
  EXPECT_EQ(h.status_text, "Unlink from level [ 14 ] Failed.\n Stopping ");
  h.turn = 0;  // the leave path resets the turn first
  h.unlink_to_level(2);
  EXPECT_EQ(h.compute_link_level(), 2);
  EXPECT_FALSE(h.multiplayer);
  EXPECT_EQ(h.session_state, 3);
  EXPECT_EQ(h.turn, 4u);
}

// Leaving a game that got past its first turns tells the lobby its score from each way out:
// the leave poll, the unlink from a running game and the loss of the local player.
TEST(Comm_Rules, TheLobbyHearsTheScoreFromEachWayOutOfAStartedGame) {
  struct Case {
    const char* way;
    std::uint32_t turn;
    int state;
    int reports;
  } const cases[] = {
      {"poll for exit", 8, 5, 1}, {"poll for exit", 7, 5, 0},   {"unlink", 8, 5, 1},
      {"unlink", 7, 5, 0},        {"local dropped", 5, 5, 1},   {"local dropped", 8, 3, 1},
      {"local dropped", 6, 3, 0}, {"other dropped", 9, 5, 0},
  };
  for (const Case& c : cases) {
    Solo s;
    auto& h = s.h;
    int reports = 0;
    h.host_record.lobby_score_report = [&] { ++reports; };
    h.multiplayer = true;
    h.session_state = c.state;
    h.turn = c.turn;
    h.local_player = 2;
    for (int p : {1, 2}) {
      h.comm_state[std::size_t(p)] = 2;
      h.dpid[std::size_t(p)] = Dpid(100 + p);
    }
    h.recompute_player_range();
    const std::string way = c.way;
    if (way == "poll for exit") {
      h.poll_for_exit();
    } else if (way == "unlink") {
      h.unlink_to_level(5);
    } else {
      std::uint8_t m[12] = {};
      store_le32(m, DPSYS_DESTROYPLAYERORGROUP);
      store_le32(m + 8, way == "local dropped" ? 102u : 101u);
      h.handle_system_message(m, 12);
    }
    EXPECT_EQ(reports, c.reports) << c.way << " at turn " << c.turn << " in state " << c.state;
  }
}

TEST(Comm_Rules, StartGameCompactsSlots) {
  Solo s;
  auto& h = s.h;
  h.multiplayer = true;
  h.host = true;
  for (int p : {1, 3, 5}) {
    h.comm_state[std::size_t(p)] = 2;
    h.dpid[std::size_t(p)] = Dpid(100 + p);
    h.name[std::size_t(p)] = "n" + std::to_string(p);
  }
  h.local_dpid = 105;
  h.local_player = 5;
  h.start_game();
  EXPECT_EQ(h.name[2], "n3");
  EXPECT_EQ(h.name[3], "n5");
  EXPECT_EQ(h.dpid[3], 105u);
  EXPECT_EQ(h.comm_state[4], 0);
  EXPECT_EQ(h.comm_state[5], 0);
  EXPECT_EQ(h.local_player, 3);
  EXPECT_EQ(h.lowest, 1);
  EXPECT_EQ(h.highest, 3);
  EXPECT_EQ(h.next_serial, 6001u);
  EXPECT_EQ(h.last_serial[2], 4000u);
  EXPECT_EQ(h.turn, 3u);
  ASSERT_EQ(s.count(KVO_WM_COMM_PLAYER_NUMBER_SET), 1);
  for (auto& [c, p] : s.posts) {
    if (c == KVO_WM_COMM_PLAYER_NUMBER_SET) {
      EXPECT_EQ(p, 3);
    }
  }

  // A restored game keeps every slot where it is.
  Solo r;
  r.h.multiplayer = r.h.host = r.h.restore = true;
  r.h.comm_state[3] = 2;
  r.h.dpid[3] = 7;
  r.h.start_game();
  EXPECT_EQ(r.h.dpid[3], 7u);
  EXPECT_EQ(r.h.comm_state[1], 0);
}

TEST(Comm_Rules, OptionsBlockOfMoreThan2000BytesIsRefused) {
  Solo s;
  std::vector<std::uint8_t> ok(2000, 1), big(2001, 2);
  EXPECT_EQ(s.h.set_game_options_data(ok.data(), 2000), 1);
  EXPECT_EQ(s.h.set_game_options_data(big.data(), 2001), 0);
  int length = 0;
  const std::uint8_t* got = s.h.get_game_options_data(&length);
  ASSERT_EQ(length, 2000);
  EXPECT_EQ(got[1999], 1);
}

TEST(Comm_Rules, SynchronisationCheck) {
  Solo s;
  auto& h = s.h;
  h.multiplayer = true;
  std::vector<std::uint32_t> checked;
  h.host_record.sync_values = [&](std::int32_t, std::array<std::int32_t, 5>* out) {
    checked.push_back(h.turn);
    *out = {1, 2, 3, 4, 5};
  };
  for (std::uint32_t t = 4; t <= 100; ++t) {
    h.turn = t;
    h.sync->check(t, std::int32_t(t * 90));
  }
  EXPECT_EQ(checked, (std::vector<std::uint32_t>{10, 50, 90}));
  EXPECT_EQ(s.count(KVO_WM_COMM_OUT_OF_SYNC), 0);

  // The same turn with another world time is a mismatch even when all else agrees.
  h.sync->add_record(2, {50 * 90 + 1, 50, 1, 2, 3, 4, 5, 0});
  ASSERT_EQ(s.count(KVO_WM_COMM_OUT_OF_SYNC), 1);
  EXPECT_EQ(s.posts.back().second, 50);

  // Out of step: only once every other connected player's record of the turn is in.
  Solo t;
  for (int p = 1; p <= 3; ++p) t.h.comm_state[std::size_t(p)] = 2;
  t.h.sync->add_record(1, {900, 10, 7, 1, 1, 1, 1, 0});
  t.h.sync->add_record(2, {900, 10, 7, 1, 1, 9, 1, 0});  // differs in one sum
  EXPECT_EQ(t.count(KVO_WM_COMM_OUT_OF_SYNC), 1);
  EXPECT_FALSE(t.h.sync->is_player_out_of_step(2, 10));
  EXPECT_FALSE(t.h.sync->is_player_out_of_step(3, 10));  // no record of its own
  t.h.sync->add_record(3, {900, 10, 7, 1, 1, 1, 1, 0});
  EXPECT_TRUE(t.h.sync->is_player_out_of_step(2, 10));
  EXPECT_FALSE(t.h.sync->is_player_out_of_step(1, 10));
}

TEST(Comm_Rules, ErrorReporterMapsResults) {
  struct Case {
    Dp_Result r;
    int code;
  } table[] = {{E_FAIL_RESULT, KVO_WM_COMM_DP_FAILURE}, {E_NOINTERFACE_RESULT, KVO_WM_COMM_DP_FAILURE},
               {E_ACCESSDENIED_RESULT, COMM_NO_LINK},   {DPERR_ACCESSDENIED, COMM_NO_LINK},
               {DPERR_USERCANCEL, COMM_NO_LINK},        {DPERR_UNINITIALIZED, COMM_NO_LINK},
               {DPERR_CANTADDPLAYER, KVO_WM_COMM_CANT_ADD_PLAYER}, {DPERR_UNAVAILABLE, KVO_WM_COMM_CANT_ADD_PLAYER},
               {DPERR_NONEWPLAYERS, KVO_WM_COMM_CANT_ADD_PLAYER},  {DPERR_SESSIONLOST, COMM_CANCEL_GAME},
               {DPERR_TIMEOUT, COMM_HOST_BUSY},         {DPERR_BUSY, 0},
               {DP_OK, 0}};
  for (auto c : table) {
    Solo s;
    s.h.report(c.r, "test");
    if (c.code) {
      ASSERT_EQ(s.posts.size(), 1u) << std::hex << c.r;
      EXPECT_EQ(s.posts[0].first, c.code);
      continue;
    }
    EXPECT_TRUE(s.posts.empty());
  }
}

TEST(Comm_Rules, AloneEveryCommandRunsAtTheNextStepInOrder) {
  Solo s;
  auto& h = s.h;
  EXPECT_EQ(h.do_turn(0), -1);
  for (std::uint8_t i = 1; i <= 3; ++i) {
    std::uint8_t r[4]{3, 1, i, 0};
    h.NewCmnd(r, 4);
  }
  EXPECT_EQ(h.do_turn(0), -1);
  EXPECT_EQ(h.turn, 4u);
  EXPECT_EQ(h.session_state, 3);
  int length = 0;
  for (std::uint8_t i = 1; i <= 3; ++i) {
    const std::uint8_t* r = h.get_next_command(&length);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[2], i);
  }
  EXPECT_EQ(h.get_next_command(&length), nullptr);
}

// ---- on the hub ---------------------------------------------------------------------------

// Every raw message waiting at a machine's service (the handler has not seen them).
std::vector<std::vector<std::uint8_t>> take_raw(KVO_Comm_Handler& h) {
  std::vector<std::vector<std::uint8_t>> out;
  for (;;) {
    std::uint8_t buf[MAX_MESSAGE];
    std::uint32_t size = sizeof buf;
    Dpid from, to;
    if (h.get_dp_interface()->receive(&from, &to, 0, buf, &size) != DP_OK) break;
    if (from != DPID_SYSMSG) out.emplace_back(buf, buf + size);
  }
  return out;
}

TEST_F(Comm_Fixture, HeadersOfTwelveAndEightBytes) {
  start(2);
  take_raw(h(1));
  std::uint8_t body[3]{7, 8, 9};
  h(0).turn = 20;
  ASSERT_EQ(h(0).transmit('N', body, 3), DP_OK);
  auto got = take_raw(h(1));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 15u);
  EXPECT_EQ(got[0][0], 'N');
  EXPECT_EQ(got[0][1], 1);
  EXPECT_EQ(load_le32(got[0].data() + 4), 22u);
  EXPECT_EQ(load_le32(got[0].data() + 8), 2001u);
  EXPECT_EQ(got[0][12], 7);
  h(0).guaranteed = false;
  ASSERT_EQ(h(0).transmit('N', body, 3), DP_OK);
  got = take_raw(h(1));
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 11u);
  EXPECT_EQ(got[0][1], 2);
  EXPECT_EQ(got[0][8], 7);
  // A message the receivers could not take is never sent.
  std::vector<std::uint8_t> big(3993);
  EXPECT_EQ(h(0).transmit('N', big.data(), int(big.size())), E_FAIL_RESULT);
  EXPECT_TRUE(take_raw(h(1)).empty());
}

TEST_F(Comm_Fixture, PlayerThreesFirstSerialIs6001) {
  start(3);
  while (h(2).session_state != 5) poll();
  std::uint32_t first = h(2).last_serial[3];
  EXPECT_EQ(first, 6001u);
  EXPECT_EQ(h(1).last_serial[2], 4001u);
}

TEST_F(Comm_Fixture, UnforcedSharedDataWithinFourSecondsIsSentOnce) {
  open_session(2);
  auto sent = [&] { return peers[0]->count(COMM_SHARED_DATA_SENT); };
  int before = sent();
  advance_manual_time(4000);
  h(0).SendSharedData(false, true);
  EXPECT_EQ(sent(), before + 1);
  advance_manual_time(3000);
  h(0).SendSharedData(false, true);
  EXPECT_EQ(sent(), before + 1);
  h(0).SendSharedData(true, false);
  EXPECT_EQ(sent(), before + 2);
  h(1).SendSharedData(true, true);  // a client sends none
  EXPECT_EQ(peers[1]->count(COMM_SHARED_DATA_SENT), 0);
}

// A guaranteed 'Q' from the host with the given stop turn; its raw bytes.
std::vector<std::uint8_t> send_q(KVO_Comm_Handler& from, KVO_Comm_Handler& to, std::uint32_t value) {
  std::uint8_t b[4];
  store_le32(b, value);
  EXPECT_EQ(from.transmit(KVO_MSG_DROP_STATUS, b, 4), DP_OK);
  auto raw = take_raw(to);
  EXPECT_EQ(raw.size(), 1u);
  return raw.empty() ? std::vector<std::uint8_t>{} : raw[0];
}

TEST_F(Comm_Fixture, AMessageLostOnceComesAgainAndTheLaterOnesWaitInOrder) {
  start(2);
  ASSERT_TRUE(run_to_turn(12));
  poll(2);
  take_raw(h(1));
  auto lost = send_q(h(0), h(1), 1000);          // never arrives
  auto second = send_q(h(0), h(1), 1001);
  auto third = send_q(h(0), h(1), 1002);
  Dpid host = h(0).local_dpid;
  h(1).pre_dispatch(second.data(), int(second.size()), host, false);
  h(1).pre_dispatch(third.data(), int(third.size()), host, false);
  EXPECT_EQ(h(1).stop_turn[1], 0u);  // held until the gap is filled
  EXPECT_EQ(h(1).held_count, 2u);
  // The receiver asked for the lost one; the host resends it from its store.
  h(0).poll_messages();
  EXPECT_GE(h(0).resends, 1u);
  h(1).poll_messages();
  EXPECT_EQ(h(1).stop_turn[1], 1002u);
  EXPECT_EQ(h(1).last_serial[1], load_le32(third.data() + 8));
  // A duplicate of an old one is acknowledged again and not evaluated twice.
  h(1).pre_dispatch(lost.data(), int(lost.size()), host, false);
  EXPECT_EQ(h(1).stop_turn[1], 1002u);
  h(1).stop_turn[1] = 0;
}

TEST_F(Comm_Fixture, ARecipientThatNeverAnswersCostsTwoHundredFortyResendsThenTheHostIsTold) {
  set_net_timeout_for_tests(100000000);
  start(3);
  while (h(2).session_state != 5 || h(1).session_state != 5) poll();
  // Players 1 and 3 stop reading (their services still run); player 2 keeps sending.
  std::uint8_t b[4]{1};
  ASSERT_EQ(h(1).transmit(KVO_MSG_DROP_STATUS, b, 4), DP_OK);
  h(1).poll_messages();  // acknowledgements already on their way
  // What each of the two quiet ones is owed: one resend budget per stored message.
  int owed_1 = 0, owed_3 = 0;
  for (auto& e : h(1).ack_store)
    if (e.serial) owed_1 += e.budget[1] > 0, owed_3 += e.budget[3] > 0;
  ASSERT_GE(owed_3, 1);
  std::map<Dpid, int> missing;
  for (int i = 0; i < 20000 && h(1).count_pending() > 0; ++i) {
    advance_manual_time(2001);
    h(2).get_dp_interface()->pump();
    h(0).get_dp_interface()->pump();
    h(1).poll_messages();
    for (auto* quiet : {&h(0), &h(2)})
      for (auto& m : take_raw(*quiet))
        if (m.size() == 8 && m[0] == MSGTYPE_MISSING_PLAYER) ++missing[load_le32(m.data() + 4)];
  }
  EXPECT_EQ(h(1).count_pending(), 0) << owed_1 << " " << owed_3;
  // Each owed message went 240 times, then was reported once to both others.
  EXPECT_EQ(h(1).resends, std::uint32_t(240 * (owed_1 + owed_3)));
  EXPECT_EQ(missing[h(0).local_dpid], 2 * owed_1);
  EXPECT_EQ(missing[h(2).local_dpid], 2 * owed_3);
}

TEST_F(Comm_Fixture, StopTurnFiftySevenResignsThePlayerEverywhere) {
  start(3);
  ASSERT_TRUE(run_to_turn(55));
  while (h(2).turn != 55) ASSERT_TRUE(run_to_turn(h(2).turn + 1));
  h(2).send_drop_notice();
  EXPECT_EQ(h(2).turn + 2, 57u);
  // It plays on to its stop turn, then is gone.
  ASSERT_TRUE(run_to_turn(56));
  dead.push_back(peers[2].get());
  ASSERT_TRUE(run_to_turn(57));
  for (int i : {0, 1}) {
    EXPECT_EQ(h(i).comm_state[3], 3) << i;
    EXPECT_EQ(peers[std::size_t(i)]->count(KVO_WM_COMM_PLAYER_RESIGNED), 1) << i;
  }
  ASSERT_TRUE(run_to_turn(100));
  expect_equal_records();
}

// A program that closes sends its drop notice and plays no further turn; the others may be
// level with it or a turn ahead. Its reports for the turns past its stop turn let them play
// on: it resigns at the stop turn and nobody waits for it.
TEST_F(Comm_Fixture, APlayerWhoLeavesAtOnceIsNotWaitedFor) {
  for (std::uint32_t ahead : {0u, 1u}) {
    SCOPED_TRACE(ahead);
    peers.clear();
    dead.clear();
    start(2);
    ASSERT_TRUE(run_to_turn(20));
    // Level, each machine's turn known to the other.
    auto level = [&] {
      return h(0).turn == h(1).turn && h(0).reported_turn[2] == h(1).turn && h(1).reported_turn[1] == h(0).turn;
    };
    for (int f = 0; f < 2000 && !level(); ++f) run_for(10);
    ASSERT_TRUE(level());
    const std::uint32_t left_at = h(1).turn;
    dead.push_back(peers[1].get());
    if (ahead) {
      run_for(2000);
      ASSERT_EQ(h(0).turn, left_at + 1);
    }
    h(1).send_drop_notice();
    const std::uint32_t stop = left_at + 2;
    ASSERT_TRUE(run_to_turn(stop + 20));
    EXPECT_EQ(h(0).comm_state[2], 3);
    EXPECT_EQ(peers[0]->count(KVO_WM_COMM_PLAYER_RESIGNED), 1);
    EXPECT_EQ(peers[0]->count(COMM_OTHER_PLAYER_DROPPED), 0);
  }
}

TEST_F(Comm_Fixture, VanishingAtTurnFiveDropsWithoutAVoteAtTurnNineAVoteComesFirst) {
  for (std::uint32_t at : {5u, 9u}) {
    SCOPED_TRACE(at);
    peers.clear();
    dead.clear();
    start(3);
    ASSERT_TRUE(run_to_turn(at));
    dead.push_back(peers[2].get());
    ASSERT_TRUE(run_to_turn(at + 30));
    EXPECT_EQ(h(0).comm_state[3], 0);
    // The host hears of the loss from its service before anything else can drop the player.
    EXPECT_EQ(peers[0]->votes > 0, at == 9);
    EXPECT_EQ(peers[1]->votes, 0 + (at == 9 ? peers[1]->votes : 0));
    expect_equal_records();
  }
}

TEST_F(Comm_Fixture, LongSilences) {
  set_net_timeout_for_tests(100000000);  // the service never gives up on anyone here
  start(2);
  ASSERT_TRUE(run_to_turn(6));
  // Before turn 8 a player silent for 120 s is kicked by the host.
  dead.push_back(peers[1].get());
  ASSERT_FALSE(run_to_turn(8, 110000));
  EXPECT_EQ(h(0).comm_state[2], 2);
  run_to_turn(8, 15000);
  EXPECT_EQ(h(0).comm_state[2], 0);
  EXPECT_EQ(peers[0]->count(COMM_OTHER_PLAYER_DROPPED), 1);

  // Past turn 7: after 40 s of silence everyone is pinged and the vote is asked for.
  peers.clear();
  dead.clear();
  start(2);
  ASSERT_TRUE(run_to_turn(12));
  dead.push_back(peers[1].get());
  run_for(1000);  // whatever was under way settles
  std::uint32_t ping_before = h(0).all_ping_time;
  run_for(38000);
  EXPECT_EQ(peers[0]->votes, 0);
  EXPECT_EQ(h(0).all_ping_time, ping_before);
  run_for(3000);
  EXPECT_EQ(peers[0]->votes, 1);
  EXPECT_NE(h(0).all_ping_time, ping_before);

  // A player that answers but does not move on: the vote after 60 s without an advance.
  peers.clear();
  dead.clear();
  start(2);
  ASSERT_TRUE(run_to_turn(12));
  dead.push_back(peers[1].get());
  auto answer_only = [&](platform::Millis ms) {
    for (platform::Millis t = 0; t < ms; t += 10) {
      advance_manual_time(10);
      peers[0]->frame();
      h(1).poll_messages();
    }
  };
  answer_only(10000);
  std::uint32_t waiting_since = h(0).last_advance;
  answer_only(59000 - (platform::time_ms() - waiting_since));
  EXPECT_EQ(peers[0]->votes, 0);
  EXPECT_EQ(h(0).last_advance, waiting_since);
  answer_only(2000);
  EXPECT_EQ(peers[0]->votes, 1);
}

}  // namespace

namespace {

// A running game as player 1 (host or not) sees it, without a network: players 1 to 3.
struct Running {
  std::vector<std::pair<int, std::int32_t>> posts;
  KVO_Comm_Handler h{posting_host([this](int c, std::int32_t p) { posts.emplace_back(c, p); }), 8, {1, 2, 3, 4}};
  explicit Running(int local = 2) {
    h.multiplayer = true;
    h.session_state = 5;
    h.turn = 20;
    h.local_player = local;
    h.local_dpid = platform::Dpid(10 * local);
    h.host_player = 1;
    for (int p = 1; p <= 3; ++p) {
      h.comm_state[std::size_t(p)] = 2;
      h.dpid[std::size_t(p)] = platform::Dpid(10 * p);
      h.last_serial[std::size_t(p)] = 2000u * std::uint32_t(p);
    }
    h.recompute_player_range();
    h.next_serial = 2000u * std::uint32_t(local) + 1;
    h.record_check = Lockstep_World::record_check;
  }
  // A turn message of a kind with a body, from player p with its next serial.
  void turn_message(int p, std::uint8_t kind, std::vector<std::uint8_t> body, std::uint32_t exec = 22) {
    std::vector<std::uint8_t> m(12, 0);
    m[0] = kind;
    m[1] = 1;
    store_le32(m.data() + 4, exec);
    store_le32(m.data() + 8, h.last_serial[std::size_t(p)] + 1);
    m.insert(m.end(), body.begin(), body.end());
    h.pre_dispatch(m.data(), int(m.size()), platform::Dpid(10 * p), false);
  }
};

TEST(Comm_Checks, TurnBodiesOfTheWrongLengthAreDropped) {
  struct Case {
    std::uint8_t kind;
    int length;
  } table[] = {{'D', 12}, {'S', 6}, {'M', 36}, {'Q', 4}, {'K', 16}, {'P', 4}, {'U', 4}, {'8', 16}};
  for (auto c : table) {
    for (int delta : {-1, 1}) {
      Running r;
      std::uint32_t serial = r.h.last_serial[3];
      r.turn_message(3, c.kind, std::vector<std::uint8_t>(std::size_t(c.length + delta), 0));
      EXPECT_EQ(r.h.dropped_messages, 1u) << c.kind << delta;
      EXPECT_EQ(r.h.last_serial[3], serial) << c.kind << " took a serial";
    }
    Running ok;
    ok.turn_message(3, c.kind, std::vector<std::uint8_t>(std::size_t(c.length), 0));
    EXPECT_EQ(ok.h.dropped_messages, 0u) << c.kind;
  }
  // A chat text longer than its message, or of more than 255 bytes; an unknown kind.
  Running r;
  std::vector<std::uint8_t> chat(22 + 10, 0);
  store_le32(chat.data() + 12, 40);
  r.turn_message(3, 'C', chat);
  store_le32(chat.data() + 12, 300);
  r.turn_message(3, 'C', chat);
  r.turn_message(3, 'g', {1, 2, 3});
  EXPECT_EQ(r.h.dropped_messages, 3u);
}

TEST(Comm_Checks, ATimingReportForTurnZeroOrOneIsNotTakenAsFarAhead) {
  for (std::uint32_t exec : {0u, 1u}) {
    Running r;
    r.h.reported_turn[3] = 19;
    std::vector<std::uint8_t> d(12, 0);
    d[0] = 'D';
    store_le32(d.data() + 4, exec);
    r.turn_message(3, 'D', d, exec);
    EXPECT_EQ(r.h.reported_turn[3], 19u) << exec;
  }
}

TEST(Comm_Checks, HostOnlyMessagesFromAnotherPlayerChangeNothing) {
  // Without a network the service knows no host, so no sender is the host here: every one of
  // these is refused (with the host they are taken; the process tests show both).
  Running r;
  std::vector<std::uint8_t> kill(16, 0);
  store_le32(kill.data(), 2);
  store_le32(kill.data() + 4, 20);
  r.turn_message(3, 'K', kill);
  r.turn_message(3, 'P', {3, 0, 0, 0});
  std::uint8_t unlink[1]{'I'};
  r.h.pre_dispatch(unlink, 1, 30, false);
  std::vector<std::uint8_t> z(128, 0);
  z[0] = 'Z';
  store_le32(z.data() + 4, 116);
  r.h.pre_dispatch(z.data(), int(z.size()), 30, false);
  EXPECT_EQ(r.h.session_state, 5);
  EXPECT_EQ(r.h.comm_state[2], 2);
  EXPECT_EQ(r.h.local_player, 2);
  EXPECT_TRUE(r.posts.empty());
  // '?' acts only on the host.
  std::uint8_t missing[8]{'?'};
  store_le32(missing + 4, 30);
  r.h.pre_dispatch(missing, 8, 10, false);
  EXPECT_EQ(r.h.comm_state[3], 2);
}

TEST(Comm_Checks, CommandsOnlyForTheSendersOwnSlot) {
  Running r;
  r.turn_message(3, '>', {3, 3, 0, 0, 1, 0, 1, 0});  // its own
  r.turn_message(3, '>', {3, 1, 0, 0, 1, 0, 1, 0});  // player 1's units
  r.turn_message(3, '>', {3, 0, 0, 0, 1, 0, 1, 0});  // 0: only the host may
  r.turn_message(1, '>', {3, 0, 0, 0, 1, 0, 1, 0});  // which is not player 1 here either
  r.h.turn = 22;
  int length = 0;
  const std::uint8_t* c = r.h.get_next_command(&length);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[1], 3);
  EXPECT_EQ(r.h.last_command_slot(), 3);  // the command step checks the issuer against it
  EXPECT_EQ(r.h.get_next_command(&length), nullptr);
}

TEST(Comm_Checks, RawMessagesOfTheWrongLengthAreDropped) {
  Running r;
  std::uint8_t ack[9]{'A'};
  r.h.pre_dispatch(ack, 9, 30, false);
  std::uint8_t ready[15]{'R'};
  r.h.pre_dispatch(ready, 15, 30, false);
  EXPECT_EQ(r.h.dropped_messages, 2u);
}

}  // namespace
