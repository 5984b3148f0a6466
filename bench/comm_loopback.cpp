// The communications handler on loopback UDP: a ping through two handlers against a raw UDP
// round trip in the same run (goal: at most 2x), and a command's latency from its sender to
// its execution on four peers against the turn length (goal: always turn + 2, and at most
// 1.1 x two turns plus one step). Prints the turn timing the peers settle on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/session.h"
#include "platform/session_link.h"
#include "testing/lockstep_peer.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Both ends are polled from this one thread without sleeping, so the figure holds the socket calls
// and the loopback delivery, but no wake-up of a second thread.
double raw_round_trip_us(int rounds) {
  auto a = open_udp_link(0), b = open_udp_link(0);
  Net_Addr to_b{0x7F000001u, b->port()}, to_a{0x7F000001u, a->port()};
  std::uint8_t msg[8]{'1'};
  std::vector<std::uint8_t> got;
  Net_Addr from;
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    a->send_to(to_b, msg, 8);
    while (!b->receive_from(&from, &got)) {
    }
    // The echo sends back what arrived, so both directions carry the same number of bytes.
    b->send_to(to_a, got.data(), got.size());
    while (!a->receive_from(&from, &got)) {
    }
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

// Host and client on real UDP, in the pregame.
struct Pair {
  Lockstep_Peer host{8, 1}, client{8, 2};
  // Runs the whole join in one thread, so each wait loop must also drive the host. When it
  // returns, the client is player 2, the number that handler_ping_us pings.
  Pair() {
    use_real_clock();
    host.handler->set_service_guid(DPSPGUID_TCPIP);
    host.handler->get_random_seed();
    std::string any = "127.0.0.1:1";  // binds a free port
    host.handler->open_connection(false, &any);
    host.handler->host_session(Dp_Guid{{1, 2, 3, 4}}, 0, false);
    // The host's port is known only after open_connection, so the client's address can't be built
    // earlier.
    std::string address = "127.0.0.1:" + std::to_string(host.handler->get_dp_interface()->local_port());
    client.handler->open_connection(false, &address);
    std::vector<Dp_Session_Desc> found;
    // The host is polled before each enumeration so that it can answer a query; an answer missed
    // in one pass can be picked up in a later one.
    while (found.empty()) {
      host.handler->poll_messages();
      client.handler->get_dp_interface()->enum_sessions(Dp_Guid{{0x534B4152u, 1, 2, 3}}, 50, &found);
    }
    while (client.handler->join_session(found[0].instance) == 2) host.handler->get_dp_interface()->pump();
    // An end to the 2s from join_session is not yet a finished join: both sides are pumped until
    // the client knows its own number.
    while (client.handler->local_player != 2) {
      host.handler->pump_pregame();
      client.handler->pump_pregame();
    }
  }
};

double handler_ping_us(Pair& p, int rounds) {
  auto& h = *p.host.handler;
  auto& c = *p.client.handler;
  auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    // The count is noted before the ping goes out, so the reply can't slip in ahead of the value
    // it is compared with.
    std::uint32_t before = h.messages_received;
    h.ping_player(2);
    while (h.messages_received == before) {
      // The client goes first so that it can take the ping and answer before the host looks in the
      // same pass.
      c.poll_messages();
      h.poll_messages();
    }
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

void BM_PingThroughHandlerAgainstRawUdp(benchmark::State& state) {
  Pair p;
  double raw = 0, ours = 0;
  for (auto _ : state) {
    // The two measurements run back to back in each iteration, so a busy machine weighs on both.
    // The variables are overwritten each time: the counters and the printed line show the last
    // iteration, e.g. 10 us raw and 18 us through the handler give 1.80.
    raw = raw_round_trip_us(200);
    ours = handler_ping_us(p, 200);
  }
  state.counters["raw_us"] = raw;
  state.counters["handler_us"] = ours;
  state.counters["ratio"] = ours / raw;
  std::printf("ping: raw UDP %.1f us, through the handler %.1f us, ratio %.2f (goal at most 2)\n", raw, ours,
              ours / raw);
}
BENCHMARK(BM_PingThroughHandlerAgainstRawUdp)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CommandLatencyOnFourPeers(benchmark::State& state) {
  use_real_clock();
  std::vector<std::unique_ptr<Lockstep_Peer>> peers;
  for (int i = 0; i < 4; ++i) {
    peers.push_back(std::make_unique<Lockstep_Peer>(8, std::uint32_t(10 + i)));
    peers.back()->handler->set_service_guid(DPSPGUID_TCPIP);
    peers.back()->scripted = false;
  }
  auto& h = *peers[0]->handler;
  std::string any = "127.0.0.1:1";
  h.open_connection(false, &any);
  h.host_session(Dp_Guid{{1, 2, 3, 4}}, 0, false);
  std::string address = "127.0.0.1:" + std::to_string(h.get_dp_interface()->local_port());
  // Clients join one after another. The first to join, peers[1], is the sender below, and its move
  // record names player 2.
  for (int i = 1; i < 4; ++i) {
    auto& c = *peers[std::size_t(i)]->handler;
    c.open_connection(false, &address);
    std::vector<Dp_Session_Desc> found;
    while (found.empty()) {
      h.poll_messages();
      c.get_dp_interface()->enum_sessions(Dp_Guid{{0x534B4152u, 1, 2, 3}}, 50, &found);
    }
    while (c.join_session(found[0].instance) == 2) h.get_dp_interface()->pump();
    // A fixed fifty rounds, not a wait for a condition as in Pair; all four peers are pumped, also
    // those that have not joined yet.
    for (int k = 0; k < 50; ++k)
      for (auto& p : peers) p->handler->pump_pregame();
  }
  h.start_game();
  auto frame_all = [&] {
    for (auto& p : peers) p->frame();
  };
  // Let the timing settle: the host's first computation comes at turn 18.
  while (h.turn < 60) frame_all();
  double worst_ratio = 0;
  bool always_two = true;
  int samples = 0;
  for (auto _ : state) {
    // A command of player 2, timed from its send to its execution on every peer.
    auto& sender = *peers[1]->handler;
    // Read before the send, since frames move the turn on: a command sent in turn 60 is expected
    // to run in turn 62.
    std::uint32_t sent_turn = sender.turn;
    auto record = Lockstep_World::move_record(2, 1, 77, 77);
    // Execution is seen as growth of a peer's command count, so the counts must be taken before
    // the send.
    std::vector<std::uint32_t> before;
    for (auto& p : peers) before.push_back(p->world.commands);
    // Read afresh for each sample, so the limit follows the timing in force when the command is
    // sent.
    int turn_ms = sender.speed->buf * sender.speed->gran, step = sender.speed->gran;
    auto start = Clock::now();
    sender.NewCmnd(record.data(), int(record.size()));
    std::vector<bool> done(4, false);
    std::vector<std::uint32_t> exec_turn(4, 0);
    int left = 4;
    // Ends when the slowest peer has executed the command, so the latency is that of the last
    // peer, not an average.
    while (left) {
      for (std::size_t i = 0; i < 4; ++i) {
        peers[i]->frame();
        // The done flag keeps a peer from lowering left twice if its count grows again while
        // others are still waiting.
        if (!done[i] && peers[i]->world.commands > before[i]) {
          done[i] = true;
          exec_turn[i] = peers[i]->handler->turn;
          --left;
        }
      }
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // One peer off by a turn in one sample turns this to false for the rest of the run.
    for (auto t : exec_turn) always_two = always_two && t == sent_turn + 2;
    // With Buf 4 and Gran 50 a turn is 200 ms and the limit 2 x 200 + 50 = 450 ms; a latency of
    // 432 ms then gives 0.96.
    worst_ratio = std::max(worst_ratio, ms / (2.0 * turn_ms + step));
    ++samples;
    // Past this turn before the next sample.
    while (sender.turn <= sent_turn + 2) frame_all();
  }
  state.counters["worst_ratio"] = worst_ratio;
  // The timing printed is the host's after the last sample, while each ratio used the sender's at
  // its own start.
  std::printf("command latency: %d samples, executed at turn + 2 everywhere: %s, worst latency / (2 turns + a step) "
              "%.2f (goal at most 1.1); settled on Buf %d x Gran %d ms = turn %d ms\n",
              samples, always_two ? "yes" : "no", worst_ratio, h.speed->buf, h.speed->gran,
              h.speed->buf * h.speed->gran);
}
BENCHMARK(BM_CommandLatencyOnFourPeers)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
