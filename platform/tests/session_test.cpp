// The session service on the in-process hub and the manual clock: hosting, finding and
// joining, players with raw-byte names, the send-to-all rule and order, the buffer-too-small
// answer, closing to new players, liveness, host migration to the earliest joined survivor,
// a lost session, and datagrams from outside the peer table. One test runs on real UDP.
#include "platform/session.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>
#include <string>
#include <vector>

namespace {

using namespace platform;

const Dp_Guid APP{{1, 2, 3, 4}};

// One simulated computer: its own session service and the id of the player created on it. The
// service is owned here, so clearing the vector of machines ends it.
struct Machine {
  std::unique_ptr<Session_Service> s;
  Dpid id = 0;
  bool alive = true;  // a dead machine is never pumped again, as if killed
};

// Runs several machines in one process and one thread. Nothing moves unless a test calls pump() or
// pass(). The host has to be machines[0], because join() takes the port from there, so host()
// comes before any join. host() and joiner() return references into the vector; a test that keeps
// them reserves room first, as growth would leave them dangling.
class Session_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time stands still until a test advances it, so a timeout happens only where a test asks for
    // one.
    use_manual_clock(1000);
    set_net_timeout_for_tests(3000);
  }
  void TearDown() override {
    // The clock, timeout and fault settings are not part of the fixture object, so the last two
    // are put back here once the services are gone; otherwise they would carry over into the next
    // test.
    machines.clear();
    set_net_timeout_for_tests(0);
    set_net_faults_for_tests(nullptr);
  }

  Machine& host(const std::string& name = "host", std::uint32_t max = 8,
               std::uint32_t flags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST) {
    auto& m = machines.emplace_back();
    EXPECT_EQ(dp_create(DPSPGUID_HUB, &m.s), DP_OK);
    Dp_Session_Desc d;
    d.application = APP;
    d.max_players = max;
    d.flags = flags;
    d.name = "game";
    EXPECT_EQ(m.s->open(d, DPOPEN_CREATE), DP_OK);
    // Read after open(), which fills in the id of the new session. join() copies it into its own
    // description to say which session it wants.
    instance = d.instance;
    EXPECT_EQ(m.s->create_player(&m.id, name, name + "-long"), DP_OK);
    return m;
  }
  // Also works for a Machine outside the vector, as the tests for refused joins use it, but the
  // pump() at the end does not reach such a machine. The service in m.s exists afterwards even
  // when the join was refused.
  Dp_Result join(Machine& m, const Dp_Name& name) {
    EXPECT_EQ(dp_create(DPSPGUID_HUB, &m.s), DP_OK);
    EXPECT_EQ(m.s->initialize_connection("127.0.0.1:" + std::to_string(machines[0].s->local_port())), DP_OK);
    Dp_Session_Desc d;
    d.instance = instance;
    d.application = APP;
    Dp_Result r = m.s->open(d, DPOPEN_JOIN);
    if (r == DP_OK) {
      // The long name starts with two control bytes. It is built from two pieces because "\x021"
      // would be read as one hex escape that swallows the 1.
      EXPECT_EQ(m.s->create_player(&m.id, name, Dp_Name("\x03\x02", 2) + "1Y"), DP_OK);
    }
    // Lets the other machines hear of the new player. Each of them then has a system message
    // waiting, which is why most tests drain before they count traffic.
    pump();
    return r;
  }
  Machine& joiner(const Dp_Name& name) {
    auto& m = machines.emplace_back();
    EXPECT_EQ(join(m, name), DP_OK);
    return m;
  }
  // Machines are pumped one after another, so an answer sent to a machine earlier in the vector is
  // seen only in the next round. Several rounds let such an exchange finish without moving the
  // clock.
  void pump(int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
      for (auto& m : machines)
        if (m.s && m.alive) m.s->pump();
  }
  // Every message waiting for m: (from, bytes).
  std::vector<std::pair<Dpid, std::vector<std::uint8_t>>> drain(Machine& m) {
    std::vector<std::pair<Dpid, std::vector<std::uint8_t>>> out;
    for (;;) {
      // As large as the largest message send() accepts, so the loop ends because the queue is
      // empty and not because a message did not fit.
      std::uint8_t buf[MAX_MESSAGE];
      // Goes in as the capacity and comes back as the length, so it must be set anew for each
      // message.
      std::uint32_t size = sizeof buf;
      Dpid from = 0, to = 0;
      if (m.s->receive(&from, &to, 0, buf, &size) != DP_OK) break;
      out.emplace_back(from, std::vector<std::uint8_t>(buf, buf + size));
    }
    return out;
  }
  // Reads the first four bytes as a little-endian number, the type of a system message; a shorter
  // message gives 0. It says nothing useful about a player's own bytes, so look at the sender as
  // well where both can occur.
  static std::uint32_t type_of(const std::vector<std::uint8_t>& m) {
    return m.size() >= 4 ? std::uint32_t(m[0] | m[1] << 8 | m[2] << 16 | m[3] << 24) : 0;
  }
  // Advances the clock in steps, pumping every machine.
  void pass(Millis ms) {
    // Small steps matter: a single jump of 4000 would put every machine past the 3000 ms timeout,
    // while steps of 100 let the living ones keep hearing from each other. A time that is not a
    // multiple of 100 is rounded up, so 250 passes 300 ms.
    for (Millis t = 0; t < ms; t += 100) {
      advance_manual_time(100);
      pump(1);
    }
  }

  std::vector<Machine> machines;
  Dp_Guid instance;
};

TEST_F(Session_Test, FoundJoinedAndNamesKeepRawBytes) {
  host();
  // Reserving after host() is harmless here, as the reference it returned was not kept; finder is
  // taken afterwards.
  machines.reserve(8);
  auto& finder = machines.emplace_back();
  ASSERT_EQ(dp_create(DPSPGUID_HUB, &finder.s), DP_OK);
  // Another application's sessions are not listed.
  std::vector<Dp_Session_Desc> other;
  finder.s->enum_sessions(Dp_Guid{{9, 9, 9, 9}}, 500, &other);
  EXPECT_TRUE(other.empty());
  std::vector<Dp_Session_Desc> found;
  ASSERT_EQ(finder.s->enum_sessions(APP, 500, &found), DP_OK);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].instance, instance);
  EXPECT_EQ(found[0].name, "game");

  // Joined where enumeration found it, with a name holding control bytes and a zero.
  Dp_Session_Desc d = found[0];
  ASSERT_EQ(finder.s->open(d, DPOPEN_JOIN), DP_OK);
  // Six bytes: 3, 2, '2', 'Y', 0, 'z'. The length has to be given, or the name would end at the
  // zero byte; the literal is split so that the '2' is not taken into the hex escape.
  Dp_Name raw("\x03\x02" "2Y\x00z", 6);
  ASSERT_EQ(finder.s->create_player(&finder.id, "me", raw), DP_OK);
  pump();
  auto msgs = drain(machines[0]);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].first, DPID_SYSMSG);
  EXPECT_EQ(type_of(msgs[0].second), DPSYS_CREATEPLAYERORGROUP);
  Dp_Name s, l;
  ASSERT_EQ(machines[0].s->get_player_name(finder.id, &s, &l), DP_OK);
  EXPECT_EQ(s, "me");
  EXPECT_EQ(l, raw);
  EXPECT_EQ(finder.s->host_id(), machines[0].id);
  // The order is part of the check: the host first, then the machine that joined.
  EXPECT_EQ(machines[0].s->players(), (std::vector<Dpid>{machines[0].id, finder.id}));
}

TEST_F(Session_Test, SendToAllExcludesTheSenderAndKeepsOrder) {
  // Must come before the first reference is taken: h and a are still used after later machines are
  // added.
  machines.reserve(8);
  auto& h = host();
  auto& a = joiner("a");
  auto& b = joiner("b");
  // Removes the notices about joining players, so the counts below are of sent messages alone.
  drain(h), drain(a), drain(b);
  for (std::uint8_t i = 1; i <= 5; ++i) ASSERT_EQ(a.s->send(a.id, DPID_ALLPLAYERS, 0, &i, 1), DP_OK);
  std::uint8_t only = 9;
  ASSERT_EQ(a.s->send(a.id, b.id, 0, &only, 1), DP_OK);
  pump();
  auto at_h = drain(h), at_b = drain(b), at_a = drain(a);
  ASSERT_EQ(at_h.size(), 5u);
  // Five messages to all and the one sent to b alone. That one was sent last and must also be last
  // in the queue, at index 5.
  ASSERT_EQ(at_b.size(), 6u);
  EXPECT_TRUE(at_a.empty());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(at_h[std::size_t(i)].first, a.id);
    EXPECT_EQ(at_h[std::size_t(i)].second, std::vector<std::uint8_t>{std::uint8_t(i + 1)});
  }
  EXPECT_EQ(at_b[5].second, std::vector<std::uint8_t>{9});
  // Sends to oneself, to nobody, and above the limit are refused.
  std::vector<std::uint8_t> big(MAX_MESSAGE + 1);
  EXPECT_EQ(a.s->send(a.id, a.id, 0, &only, 1), DPERR_INVALIDPLAYER);
  EXPECT_EQ(a.s->send(a.id, 424242, 0, &only, 1), DPERR_INVALIDPLAYER);
  EXPECT_EQ(a.s->send(a.id, DPID_ALLPLAYERS, 0, big.data(), std::uint32_t(big.size())), DPERR_INVALIDPARAMS);
  // The limit itself is allowed: MAX_MESSAGE bytes pass, and one byte more was refused just above.
  EXPECT_EQ(a.s->send(a.id, DPID_ALLPLAYERS, 0, big.data(), MAX_MESSAGE), DP_OK);
}

TEST_F(Session_Test, BufferTooSmallKeepsTheMessage) {
  machines.reserve(8);
  auto& h = host();
  auto& a = joiner("a");
  drain(h);
  std::vector<std::uint8_t> msg(300, 7);
  a.s->send(a.id, DPID_ALLPLAYERS, 0, msg.data(), 300);
  pump();
  std::uint32_t count = 0;
  ASSERT_EQ(h.s->get_message_count(h.id, &count), DP_OK);
  EXPECT_EQ(count, 1u);
  std::uint8_t buf[400];
  // Claims room for 100 bytes although buf holds 400, to force the refusal of the 300-byte
  // message.
  std::uint32_t size = 100;
  Dpid from, to;
  EXPECT_EQ(h.s->receive(&from, &to, 0, buf, &size), DPERR_BUFFERTOOSMALL);
  // The refused call reports the size needed. The message stays queued, so the same call with
  // enough room gets it; only that successful call removes it.
  EXPECT_EQ(size, 300u);
  size = sizeof buf;
  ASSERT_EQ(h.s->receive(&from, &to, 0, buf, &size), DP_OK);
  EXPECT_EQ(size, 300u);
  EXPECT_EQ(h.s->receive(&from, &to, 0, buf, &size), DPERR_NOMESSAGES);
}

TEST_F(Session_Test, ClosedAndFullSessionsTakeNoNewPlayers) {
  machines.reserve(8);
  // Two places, taken by the host's own player and by a, so the third machine finds the session
  // full.
  auto& h = host("h", 2);
  joiner("a");
  Machine third;
  EXPECT_EQ(join(third, "b"), DPERR_NONEWPLAYERS);  // full

  // After this the next host() is machines[0] again and overwrites the instance, so join() aims at
  // the new session.
  machines.clear();
  auto& h2 = host("h", 8);
  ASSERT_EQ(h2.s->enable_new_players(false), DP_OK);
  Machine late;
  EXPECT_EQ(join(late, "late"), DPERR_NONEWPLAYERS);
  std::vector<Dp_Session_Desc> found;
  // The service is usable here because join() creates it before it is refused. A session closed to
  // new players is also left out of the listing.
  late.s->enum_sessions(APP, 500, &found);
  EXPECT_TRUE(found.empty());
  (void)h;
}

TEST_F(Session_Test, SilentPeerIsDestroyedAndTheEarliestSurvivorBecomesHost) {
  machines.reserve(8);
  host();
  joiner("a");
  joiner("b");
  joiner("c");
  for (auto& m : machines) drain(m);
  // Ids are copied now, since the old host's id is needed to show that its player is gone from the
  // survivors.
  Dpid old_host = machines[0].id, a = machines[1].id;
  // The host dies: nothing of it runs any more.
  machines[0].alive = false;
  // Longer than the 3000 ms timeout set in SetUp(), so the silent host is given up, while the
  // survivors are pumped at every step.
  pass(4000);
  int hosts = 0;
  for (std::size_t i = 1; i < machines.size(); ++i) {
    auto msgs = drain(machines[i]);
    ASSERT_GE(msgs.size(), 1u);
    EXPECT_EQ(type_of(msgs[0].second), DPSYS_DESTROYPLAYERORGROUP);
    for (auto& m : msgs) hosts += type_of(m.second) == DPSYS_HOST;
    // The order is fixed: first the old host's player is destroyed, then the new host is told of
    // its role. Only machines[1], the first to join after the host, gets DPSYS_HOST; the others
    // just see host_id() change.
    bool got_host = msgs.size() > 1 && type_of(msgs[1].second) == DPSYS_HOST;
    EXPECT_EQ(got_host, i == 1) << "machine " << i;
    EXPECT_EQ(machines[i].s->host_id(), a);
    Dp_Name s, l;
    EXPECT_EQ(machines[i].s->get_player_name(old_host, &s, &l), DPERR_INVALIDPLAYER);
  }
  EXPECT_EQ(hosts, 1);
  // Traffic goes on between the survivors.
  std::uint8_t x = 5;
  ASSERT_EQ(machines[3].s->send(machines[3].id, DPID_ALLPLAYERS, 0, &x, 1), DP_OK);
  pump();
  EXPECT_EQ(drain(machines[1]).size(), 1u);
  EXPECT_EQ(drain(machines[2]).size(), 1u);
}

TEST_F(Session_Test, LosingTheHostOfASessionWithoutMigrationLosesTheSession) {
  machines.reserve(8);
  // Without DPSESSION_MIGRATEHOST nobody takes over, so the loss of the host ends the session.
  host("h", 8, DPSESSION_KEEPALIVE);
  joiner("a");
  drain(machines[1]);
  machines[0].alive = false;
  pass(4000);
  auto msgs = drain(machines[1]);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(type_of(msgs[0].second), DPSYS_DESTROYPLAYERORGROUP);
  EXPECT_EQ(type_of(msgs[1].second), DPSYS_SESSIONLOST);
  // An id of 0 means that there is no host any more.
  EXPECT_EQ(machines[1].s->host_id(), 0u);
}

TEST_F(Session_Test, APlayerThatLeavesIsGoneAtOnceForTheOthers) {
  machines.reserve(8);
  host();
  joiner("a");
  joiner("b");
  for (auto& m : machines) drain(m);
  Dpid a = machines[1].id;
  machines[1].s->destroy_player(a);
  // The clock is not advanced, so the player's removal comes from its own goodbye and cannot come
  // from the timeout.
  pump();
  for (int i : {0, 2}) {
    auto msgs = drain(machines[std::size_t(i)]);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(type_of(msgs[0].second), DPSYS_DESTROYPLAYERORGROUP);
    Dp_Name s, l;
    EXPECT_EQ(machines[std::size_t(i)].s->get_player_name(a, &s, &l), DPERR_INVALIDPLAYER);
  }
}

TEST_F(Session_Test, DatagramsFromOutsideThePeerTableAreDropped) {
  machines.reserve(8);
  auto& h = host();
  auto& a = joiner("a");
  drain(h);
  // A well-formed data datagram claiming to be from a, but from another port.
  std::vector<std::uint8_t> d{'S', 'k', 'D', 'p', 9, 0, 0, 0};
  Dp_Session_Desc desc;
  h.s->get_session_desc(&desc);
  // Numbers are written low byte first. The session word is at offset 8 after the eight header
  // bytes, the sender's id at 12, four zero bytes at 16 and the one-byte message 'I' at 20.
  for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(desc.instance.w[0] >> (8 * i)));
  for (int i = 0; i < 4; ++i) d.push_back(std::uint8_t(a.id >> (8 * i)));
  for (int i = 0; i < 4; ++i) d.push_back(0);
  d.push_back('I');
  dp_inject_datagram(*h.s, 60000, d.data(), d.size());
  EXPECT_TRUE(drain(h).empty());
  // The same bytes from a's own port are taken: the check is the source, not the bytes.
  dp_inject_datagram(*h.s, a.s->local_port(), d.data(), d.size());
  auto msgs = drain(h);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].first, a.id);
  // Another session id from the right source is dropped too.
  d[8] ^= 0xFF;
  // The byte changed is the lowest of the session word, and flipping all its bits is sure to give
  // a different value.
  dp_inject_datagram(*h.s, a.s->local_port(), d.data(), d.size());
  EXPECT_TRUE(drain(h).empty());
}

TEST(Session_Faults, SettingsAreParsedOrRefusedWhole) {
  Net_Fault_Settings s;
  ASSERT_TRUE(parse_net_faults("drop=0.05,dup=0.01,reorder=0.02,delay=20-80,seed=7", &s));
  EXPECT_DOUBLE_EQ(s.drop, 0.05);
  EXPECT_DOUBLE_EQ(s.duplicate, 0.01);
  EXPECT_DOUBLE_EQ(s.reorder, 0.02);
  EXPECT_EQ(s.delay_min, 20u);
  EXPECT_EQ(s.delay_max, 80u);
  EXPECT_EQ(s.seed, 7u);
  // In turn: a probability above 1, a range the wrong way round, an unknown key, a key without a
  // value, a value that is no number, and an empty value.
  for (const char* bad : {"drop=2", "delay=80-20", "loss=0.1", "drop", "delay=x", "seed="}) {
    Net_Fault_Settings t;
    // A value set beforehand shows whether a refused text has still written something.
    t.drop = 0.5;
    EXPECT_FALSE(parse_net_faults(bad, &t)) << bad;
    EXPECT_DOUBLE_EQ(t.drop, 0.5) << bad;
  }
}

TEST_F(Session_Test, FaultSimulatorDropsDuplicatesAndDelaysOnlyPlayersDatagrams) {
  Net_Fault_Settings f;
  // The fixed seed makes the run repeatable.
  ASSERT_TRUE(parse_net_faults("drop=0.2,dup=0.2,delay=20-80,seed=3", &f));
  set_net_faults_for_tests(&f);
  machines.reserve(8);
  auto& h = host();
  auto& a = joiner("a");  // the join itself is never disturbed
  drain(h);
  for (int i = 0; i < 500; ++i) {
    // The message number in two bytes, low byte first: 300 is sent as 44 and 1, and read back
    // below as 44 + 256 * 1.
    std::uint8_t b[2]{std::uint8_t(i), std::uint8_t(i >> 8)};
    a.s->send(a.id, DPID_ALLPLAYERS, 0, b, 2);
  }
  pump();
  EXPECT_TRUE(drain(h).empty());  // everything is delayed by at least 20 ms
  // Well past the longest delay of 80 ms, so all that was not dropped has arrived.
  pass(200);
  auto got = drain(h);
  auto c = a.s->fault_counts();
  // About 100 of 500 are expected at 0.2; the bound of 50 leaves plenty of room.
  EXPECT_GT(c.dropped, 50u);
  EXPECT_GT(c.duplicated, 50u);
  // Each loss takes one message away and each duplicate adds one: 100 dropped and 90 duplicated
  // would leave 490.
  EXPECT_EQ(got.size(), 500 - c.dropped + c.duplicated);
  bool out_of_order = false;
  // No reordering is configured; the varying delays alone let a later message overtake an earlier
  // one. The two copies of a duplicate have equal numbers and do not count when they are
  // neighbours.
  for (std::size_t i = 1; i < got.size(); ++i)
    if (got[i].second[0] + 256 * got[i].second[1] < got[i - 1].second[0] + 256 * got[i - 1].second[1]) out_of_order = true;
  EXPECT_TRUE(out_of_order);
}

TEST(Session_Udp, LoopbackJoinAndDatagrams) {
  // Real sockets need real time to deliver, so the manual clock cannot be used here.
  use_real_clock();
  set_net_timeout_for_tests(3000);
  std::unique_ptr<Session_Service> h, c;
  ASSERT_EQ(dp_create(DPSPGUID_TCPIP, &h), DP_OK);
  ASSERT_EQ(dp_create(DPSPGUID_TCPIP, &c), DP_OK);
  ASSERT_EQ(h->initialize_connection("127.0.0.1:1"), DP_OK);  // binds an ephemeral port
  Dp_Session_Desc d;
  d.application = APP;
  d.max_players = 4;
  ASSERT_EQ(h->open(d, DPOPEN_CREATE), DP_OK);
  Dpid hid = 0, cid = 0;
  ASSERT_EQ(h->create_player(&hid, "h", "h"), DP_OK);
  ASSERT_EQ(c->initialize_connection("127.0.0.1:" + std::to_string(h->local_port())), DP_OK);
  Dp_Session_Desc j;
  j.instance = d.instance;
  j.application = APP;
  // Starts as "connecting" so that the loop runs at least once. Joining takes several calls, and
  // both ends share this thread, so h has to be pumped between them.
  Dp_Result r = DPERR_CONNECTING;
  for (int i = 0; i < 20 && r == DPERR_CONNECTING; ++i) {
    h->pump();
    r = c->open(j, DPOPEN_JOIN);
  }
  ASSERT_EQ(r, DP_OK);
  ASSERT_EQ(c->create_player(&cid, "c", "c"), DP_OK);
  std::uint8_t x[3]{1, 2, 3};
  bool got = false;
  // Sends again on each turn, since a datagram may be lost or late; the sleeps add up to about 2
  // seconds before giving up. Neither side is pumped, so the message has to get through by send()
  // and receive() alone.
  for (int i = 0; i < 400 && !got; ++i) {
    sleep_ms(5);
    c->send(cid, DPID_ALLPLAYERS, 0, x, 3);
    std::uint8_t buf[64];
    std::uint32_t size = sizeof buf;
    Dpid from, to;
    while (h->receive(&from, &to, 0, buf, &size) == DP_OK) {
      // System messages such as the one about c's player come out of the same queue, so the sender
      // is checked as well as the size.
      if (from == cid && size == 3) got = true;
      size = sizeof buf;
    }
  }
  EXPECT_TRUE(got);
  set_net_timeout_for_tests(0);
  use_manual_clock(0);
}

}  // namespace

namespace {

TEST(Session_Udp, FoundOnLoopbackWithoutAnAddress) {
  using namespace platform;
  use_real_clock();
  // A port range of this run's own, so that parallel runs do not find each other.
  std::string base = std::to_string(20000 + (::getpid() % 2000) * 16);
  ::setenv("SKARN_NET_PORT", base.c_str(), 1);
  std::unique_ptr<Session_Service> h, c;
  ASSERT_EQ(dp_create(DPSPGUID_TCPIP, &h), DP_OK);
  ASSERT_EQ(dp_create(DPSPGUID_TCPIP, &c), DP_OK);
  Dp_Session_Desc d;
  d.application = APP;
  d.max_players = 4;
  d.name = Dp_Name("\x03\x02saved", 7);
  ASSERT_EQ(h->open(d, DPOPEN_CREATE), DP_OK);
  EXPECT_GE(h->local_port(), std::stoi(base));
  EXPECT_LT(h->local_port(), std::stoi(base) + 16);
  Dpid hid = 0;
  ASSERT_EQ(h->create_player(&hid, "h", "h"), DP_OK);
  ASSERT_EQ(c->initialize_connection(""), DP_OK);
  std::vector<Dp_Session_Desc> found;
  // h is pumped before and after each 50 ms search because both services run on this one thread; a
  // query that arrives during one search can be answered in time for the next.
  for (int i = 0; i < 20 && found.empty(); ++i) {
    h->pump();
    c->enum_sessions(APP, 50, &found);
    h->pump();
  }
  ::unsetenv("SKARN_NET_PORT");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].instance, d.instance);
  EXPECT_EQ(found[0].name, d.name);
  use_manual_clock(0);
}

}  // namespace
