// Handlers in one process playing turns on the hub: equal synchronisation records with and
// without faults, world time per turn equal from the first step, commands executed in the
// same turn and order everywhere, a client and the host lost.
#include <cstdio>

#include "comm_fixture.h"

namespace {

TEST_F(Comm_Fixture, TwoToFourMachinesPlayTwoHundredTurnsInStep) {
  for (int n : {2, 3, 4}) {
    SCOPED_TRACE(n);
    peers.clear();
    start(n);
    EXPECT_EQ(h(0).turn, 3u);  // the host starts one below the clients
    EXPECT_EQ(h(1).turn, 4u);
    ASSERT_TRUE(run_to_turn(200));
    expect_equal_records();
    ASSERT_GE(peers[0]->lines.size(), 5u);  // turns 10, 50, 90, 130, 170
    EXPECT_EQ(peers[0]->lines[0].turn, 10u);
    EXPECT_EQ(peers[0]->lines[1].turn, 50u);
    EXPECT_EQ(peers[0]->lines[2].turn, 90u);
    for (auto& p : peers) {
      EXPECT_GT(p->issued, 50);
      EXPECT_EQ(p->handler->late_commands, 0u);
      EXPECT_EQ(p->world.commands, peers[0]->world.commands);
    }
  }
}

TEST_F(Comm_Fixture, FaultsCostResendsButNotStep) {
  platform::Net_Fault_Settings f;
  ASSERT_TRUE(platform::parse_net_faults("drop=0.05,dup=0.01,reorder=0.02,delay=20-80,seed=11", &f));
  platform::set_net_faults_for_tests(&f);
  start(4);
  ASSERT_TRUE(run_to_turn(200));
  expect_equal_records();
  std::uint32_t resends = 0, held = 0;
  for (auto& p : peers) {
    resends += p->handler->resends;
    held += p->handler->held_count;
    EXPECT_EQ(p->handler->late_commands, 0u);
  }
  EXPECT_GT(resends, 0u);
  EXPECT_GT(held, 0u);
}

TEST_F(Comm_Fixture, LosingAClientLeavesTheOthersPlaying) {
  start(3);
  ASSERT_TRUE(run_to_turn(30));
  dead.push_back(peers[2].get());
  ASSERT_TRUE(run_to_turn(120));
  expect_equal_records();
  EXPECT_EQ(peers[0]->count(COMM_OTHER_PLAYER_DROPPED), 1);
  EXPECT_EQ(peers[1]->count(COMM_OTHER_PLAYER_DROPPED), 1);
  EXPECT_EQ(h(0).comm_state[3], 0);
  EXPECT_EQ(h(1).comm_state[3], 0);
}

TEST_F(Comm_Fixture, LosingTheHostMakesExactlyOneSurvivorHost) {
  start(4);
  ASSERT_TRUE(run_to_turn(30));
  dead.push_back(peers[0].get());
  ASSERT_TRUE(run_to_turn(130));
  expect_equal_records();
  int migrated = 0;
  for (int i = 1; i < 4; ++i) migrated += peers[std::size_t(i)]->count(KVO_WM_COMM_HOST_MIGRATED);
  EXPECT_EQ(migrated, 1);
  EXPECT_EQ(peers[1]->count(KVO_WM_COMM_HOST_MIGRATED), 1);
  EXPECT_TRUE(h(1).host);
  EXPECT_FALSE(h(2).host);
  EXPECT_EQ(h(2).get_dp_interface()->host_id(), h(1).local_dpid);
  // The new host takes no one new.
  Lockstep_Peer late(8, 9);
  late.handler->set_service_guid(platform::DPSPGUID_HUB);
  std::string address = "127.0.0.1:" + std::to_string(h(1).get_dp_interface()->local_port());
  ASSERT_EQ(late.handler->open_connection(false, &address), 0);
  EXPECT_EQ(late.handler->join_session(h(1).instance_guid), 3);
}

// The network as a machine sees it, losing every message of one kind that arrives once
// `losing` is set.
class Losing_Service final : public platform::Session_Service {
 public:
  Losing_Service(std::unique_ptr<platform::Session_Service> inner, std::uint8_t kind)
      : inner_(std::move(inner)), kind_(kind) {}
  bool losing = false;
  int lost = 0;

  platform::Dp_Result initialize_connection(const std::string& a) override { return inner_->initialize_connection(a); }
  platform::Dp_Result enum_sessions(const platform::Dp_Guid& g, std::uint32_t t,
                                    std::vector<platform::Dp_Session_Desc>* out) override {
    return inner_->enum_sessions(g, t, out);
  }
  platform::Dp_Result open(platform::Dp_Session_Desc& d, std::uint32_t how) override { return inner_->open(d, how); }
  platform::Dp_Result close() override { return inner_->close(); }
  platform::Dp_Result get_session_desc(platform::Dp_Session_Desc* out) override { return inner_->get_session_desc(out); }
  platform::Dp_Result enable_new_players(bool e) override { return inner_->enable_new_players(e); }
  platform::Dp_Result get_caps(platform::Dp_Caps* out, std::uint32_t f) override { return inner_->get_caps(out, f); }
  platform::Dp_Result get_player_caps(platform::Dpid id, platform::Dp_Caps* out, std::uint32_t f) override {
    return inner_->get_player_caps(id, out, f);
  }
  platform::Dp_Result create_player(platform::Dpid* id, const platform::Dp_Name& s, const platform::Dp_Name& l) override {
    return inner_->create_player(id, s, l);
  }
  platform::Dp_Result destroy_player(platform::Dpid id) override { return inner_->destroy_player(id); }
  platform::Dp_Result get_player_name(platform::Dpid id, platform::Dp_Name* s, platform::Dp_Name* l) override {
    return inner_->get_player_name(id, s, l);
  }
  platform::Dp_Result set_player_name(platform::Dpid id, const platform::Dp_Name& s, const platform::Dp_Name& l) override {
    return inner_->set_player_name(id, s, l);
  }
  platform::Dpid host_id() const override { return inner_->host_id(); }
  std::vector<platform::Dpid> players() override { return inner_->players(); }
  platform::Dp_Result send(platform::Dpid from, platform::Dpid to, std::uint32_t f, const std::uint8_t* d,
                           std::uint32_t n) override {
    return inner_->send(from, to, f, d, n);
  }
  platform::Dp_Result get_message_count(platform::Dpid local, std::uint32_t* count) override {
    return inner_->get_message_count(local, count);
  }
  platform::Dp_Result receive(platform::Dpid* from, platform::Dpid* to, std::uint32_t f, std::uint8_t* buffer,
                              std::uint32_t* size) override {
    for (;;) {
      const std::uint32_t room = *size;
      platform::Dp_Result r = inner_->receive(from, to, f, buffer, size);
      if (r != platform::DP_OK || !losing || *from == platform::DPID_SYSMSG || *size == 0 || buffer[0] != kind_)
        return r;
      ++lost;
      *size = room;
    }
  }
  platform::Dp_Result cancel_all_messages() override { return inner_->cancel_all_messages(); }
  void pump() override { inner_->pump(); }
  std::uint16_t local_port() const override { return inner_->local_port(); }
  Fault_Counts fault_counts() const override { return inner_->fault_counts(); }

 private:
  std::unique_ptr<platform::Session_Service> inner_;
  std::uint8_t kind_;
};

// The host plays a computer player; it is lost (killed, or gone after its notice to leave
// once everything it sent has arrived, as the game leaves; that also under simulated loss),
// and the machine that takes over plays it on. The new host's shared data, which names it,
// is lost on the way to the third machine: that machine still takes the new host's orders
// for the computer player, as the others do. A host that said it leaves is no reason for a
// vote anywhere.
TEST_F(Comm_Fixture, ComputerPlayerPlaysOnAtTheNewHostWhenItsSharedDataIsLost) {
  struct Case {
    bool orderly;
    const char* faults;
  };
  for (const Case& c : {Case{false, ""}, Case{true, ""}, Case{true, "drop=0.05,dup=0.01,reorder=0.02,delay=20-80,seed=3"}}) {
    SCOPED_TRACE(std::string(c.orderly ? "leaves" : "killed") + " " + c.faults);
    const bool orderly = c.orderly;
    peers.clear();
    dead.clear();
    platform::Net_Fault_Settings f;
    ASSERT_TRUE(!*c.faults || platform::parse_net_faults(c.faults, &f));
    platform::set_net_faults_for_tests(*c.faults ? &f : nullptr);
    start(3);
    for (auto& p : peers) p->computer_player = true;
    auto* third = new Losing_Service(std::move(h(2).dp), KVO_MSG_SHARED_DATA);
    h(2).dp.reset(third);
    ASSERT_TRUE(run_to_turn(30));
    EXPECT_GT(peers[0]->computer_issued, 5);
    const std::uint32_t before = peers[1]->world.computer_moves;
    EXPECT_GT(before, 0u);
    third->losing = true;
    if (orderly) {
      h(0).send_drop_notice();
      for (int i = 0; i < 1000 && (i < 20 || h(0).count_pending() > 0); ++i) run_for(10);
      ASSERT_EQ(h(0).count_pending(), 0);
      h(0).get_dp_interface()->close();
    }
    dead.push_back(peers[0].get());
    ASSERT_TRUE(run_to_turn(140));
    ASSERT_TRUE(h(1).host);
    EXPECT_GT(third->lost, 0) << "the new host's shared data never came";
    EXPECT_GT(peers[1]->computer_issued, 20);
    EXPECT_EQ(h(2).get_host_player_number(), 2);
    EXPECT_EQ(h(1).get_host_player_number(), 2);
    // Every order of the new host for the computer player was carried out on both machines.
    EXPECT_GT(peers[1]->world.computer_moves, before + 20);
    EXPECT_EQ(peers[2]->world.computer_moves, peers[1]->world.computer_moves);
    expect_equal_records();
    if (orderly) {
      EXPECT_EQ(peers[1]->votes, 0);
      EXPECT_EQ(peers[2]->votes, 0);
    }
  }
}

TEST_F(Comm_Fixture, WorldTimePerTurnAgreesFromTheFirstStep) {
  start(2);
  ASSERT_TRUE(run_to_turn(12));
  // The first step of each machine comes with its advance into turn 5.
  for (auto& p : peers) {
    EXPECT_EQ(p->world.steps, peers[0]->world.steps);
    EXPECT_EQ(p->world.world_time, peers[0]->world.world_time);
  }
  ASSERT_EQ(peers[0]->lines.size(), 1u);
  EXPECT_EQ(peers[0]->lines[0], peers[1]->lines[0]);
}

TEST_F(Comm_Fixture, ALateJoinerIsToldToUnlinkAndGetsNothingElse) {
  start(2);
  ASSERT_TRUE(run_to_turn(8));
  // Open the host to joiners again, as a session that was never closed would be.
  h(0).get_dp_interface()->enable_new_players(true);
  auto& late = join_one_more(8, 77);
  EXPECT_EQ(peers[2]->count(COMM_PLAYER_KICKED), 1);
  EXPECT_EQ(late.join_refusal, KVO_Comm_Handler::REFUSED_BEGUN) << "the host says why";
  EXPECT_EQ(late.session_state, 3);
  EXPECT_EQ(late.local_player, 0);
  EXPECT_EQ(late.compute_link_level(), 5);
  EXPECT_EQ(h(0).comm_state[3], 0);
}

// A joiner for whom the host has no open slot (the rest closed) is turned away with that
// reason; a reason from any machine but the host, or once seated, changes nothing.
TEST_F(Comm_Fixture, AJoinerTurnedAwayHearsWhyFromTheHostAlone) {
  open_session(2, 3);
  h(0).comm_state[3] = 1;  // closed by the host
  auto& third = join_one_more(3, 78);
  EXPECT_EQ(peers[2]->count(COMM_PLAYER_KICKED), 1);
  EXPECT_EQ(third.join_refusal, KVO_Comm_Handler::REFUSED_FULL);
  EXPECT_EQ(third.local_player, 0);
  // A refusal from a machine that is not the host, or to a seated client, does not take.
  const std::uint8_t refusal[2]{KVO_MSG_REFUSAL, KVO_Comm_Handler::REFUSED_BEGUN};
  third.pre_dispatch(refusal, 2, h(1).local_dpid, false);
  EXPECT_EQ(third.join_refusal, KVO_Comm_Handler::REFUSED_FULL);
  h(1).pre_dispatch(refusal, 2, h(0).get_dp_interface()->host_id(), false);
  EXPECT_EQ(h(1).join_refusal, KVO_Comm_Handler::REFUSED_NO_REASON);
  // A new join forgets the last refusal.
  third.join_refusal = KVO_Comm_Handler::REFUSED_FULL;
  third.join_session(h(0).instance_guid);
  EXPECT_EQ(third.join_refusal, KVO_Comm_Handler::REFUSED_NO_REASON);
}

// The turn driver writes its statistics every 5 s into the game's log: six lines, the first
// with the bytes per second this machine really sent and received in the window, as the
// handler's own traffic counters give them.
TEST_F(Comm_Fixture, TurnDriverLogsItsStatisticsEveryFiveSeconds) {
  start(2);
  std::vector<std::pair<platform::Millis, std::string>> logged;
  h(0).host_record.log_line = [&logged](const std::string& l) { logged.emplace_back(platform::time_ms(), l); };
  ASSERT_TRUE(run_to_turn(20));
  const std::uint32_t sent = h(0).bytes_sent + h(0).fast_bytes, received = h(0).bytes_received;
  const platform::Millis from = platform::time_ms();
  run_for(12000);
  std::vector<std::pair<platform::Millis, std::string>> firsts;
  for (std::size_t i = 0; i < logged.size(); ++i)
    if (logged[i].second.rfind("P1 T#", 0) == 0) {
      ASSERT_GE(i, 5u);
      EXPECT_EQ(logged[i - 5].second.rfind("LastComm: P1=0 ", 0), 0u) << logged[i - 5].second;
      EXPECT_EQ(logged[i - 4].second.rfind("Speed Adjusts=", 0), 0u) << logged[i - 4].second;
      firsts.push_back(logged[i]);
    }
  ASSERT_GE(firsts.size(), 3u);
  for (std::size_t k = 1; k < firsts.size(); ++k) EXPECT_EQ(firsts[k].first - firsts[k - 1].first, 5000u);
  // The last full window lies inside the 12 s run: its rates are the traffic of 5 s.
  const auto& last = firsts.back().second;
  double tx = -1, rx = -1;
  ASSERT_EQ(std::sscanf(last.c_str() + last.find("TX: "), "TX: %lf, RX: %lf", &tx, &rx), 2) << last;
  const double whole_tx = double(h(0).bytes_sent + h(0).fast_bytes - sent) * 1000.0 / double(platform::time_ms() - from);
  const double whole_rx = double(h(0).bytes_received - received) * 1000.0 / double(platform::time_ms() - from);
  EXPECT_GT(tx, 0.5 * whole_tx) << last;
  EXPECT_LT(tx, 2.0 * whole_tx) << last;
  EXPECT_GT(rx, 0.5 * whole_rx) << last;
  EXPECT_LT(rx, 2.0 * whole_rx) << last;
}

}  // namespace
