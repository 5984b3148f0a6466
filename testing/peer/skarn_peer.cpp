// A headless peer: one machine of a lockstep game over the real session service (UDP on
// this machine), for the tests that run several processes at once.
//
//   skarn-peer --host N --port-file F --turns K --out FILE [--seed S]
//   skarn-peer --join HOST:PORT --turns K --out FILE [--seed S] [--hostile]
//
// The host waits for N players, starts the game; every peer issues a seeded script of
// commands for its own units, plays to turn K and writes its synchronisation records to
// FILE, then "stats" lines. --hostile also sends what a cheating peer would: records for
// others' units, host-only messages, truncated and oversized messages. Exit 0 when done,
// 3 when the game went out of step, 4 when it stopped moving.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/core/field_bytes.h"
#include "platform/clock.h"
#include "testing/lockstep_peer.h"

using namespace platform;

namespace {

const std::array<std::uint32_t, 4> APP{0x534B4152u, 1, 2, 3};

void hostile_acts(KVO_Comm_Handler& h, std::uint32_t n) {
  // Orders for another player's units (and one naming the host's slot 0).
  auto other = Lockstep_World::move_record(h.local_player == 1 ? 2 : 1, 0, 5, 5);
  h.transmit(KVO_MSG_COMMAND, other.data(), int(other.size()));
  auto gaia = Lockstep_World::move_record(0, 0, 5, 5);
  h.transmit(KVO_MSG_COMMAND, gaia.data(), int(gaia.size()));
  // Host-only messages: unlink, kill the host, pause, and shared data.
  std::uint8_t unlink[1]{KVO_MSG_UNLINK};
  h.FastTX(DPID_ALLPLAYERS, unlink, 1);
  std::uint8_t kill[16]{};
  store_le32(kill, 1);
  store_le32(kill + 4, h.dpid[1]);
  h.transmit(MSGTYPE_KILL_PLAYER, kill, 16);
  std::uint8_t pause[4]{1};
  h.transmit(KVO_MSG_PAUSE, pause, 4);
  std::vector<std::uint8_t> z(128, 0);
  z[0] = KVO_MSG_SHARED_DATA;
  store_le32(z.data() + 4, 116);
  z[12 + 1] = 3;
  h.FastTX(DPID_ALLPLAYERS, z.data(), int(z.size()));
  // Truncated messages: a timing report and a checksum cut short, a bare header.
  std::uint8_t cut[9]{KVO_MSG_TIMING};
  h.get_dp_interface()->send(h.local_dpid, DPID_ALLPLAYERS, 0, cut, 9);
  std::uint8_t hdr[12]{KVO_MSG_SYNC_CHECK};
  store_le32(hdr + 4, h.turn + 2);
  store_le32(hdr + 8, 1);
  h.get_dp_interface()->send(h.local_dpid, DPID_ALLPLAYERS, 0, hdr, 12);
  // The largest message the service carries, of an unknown kind, and one it refuses.
  std::vector<std::uint8_t> big(MAX_MESSAGE, 0x7E);
  h.get_dp_interface()->send(h.local_dpid, DPID_ALLPLAYERS, 0, big.data(), MAX_MESSAGE);
  big.resize(MAX_MESSAGE + 100);
  h.get_dp_interface()->send(h.local_dpid, DPID_ALLPLAYERS, 0, big.data(), std::uint32_t(big.size()));
  (void)n;
}

}  // namespace

int main(int argc, char** argv) {
  use_real_clock();
  int host_players = 0;
  std::string join, port_file, out = "peer-sync.txt";
  std::uint32_t turns = 200, seed = 1;
  bool hostile = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--host") host_players = std::atoi(next().c_str());
    else if (a == "--join") join = next();
    else if (a == "--port-file") port_file = next();
    else if (a == "--turns") turns = std::uint32_t(std::atoi(next().c_str()));
    else if (a == "--out") out = next();
    else if (a == "--seed") seed = std::uint32_t(std::atoi(next().c_str()));
    else if (a == "--hostile") hostile = true;
    else {
      std::fprintf(stderr, "skarn-peer: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (host_players < 2 && join.empty()) {
    std::fprintf(stderr, "usage: skarn-peer --host N --port-file F | --join HOST:PORT  [--turns K --out FILE]\n");
    return 2;
  }

  // Every notification goes to the error stream, for the tests' logs.
  KVO_Comm_Host notes;
  Lockstep_Peer* self = nullptr;
  notes.post = [&self](int code, std::int32_t p) {
    if (code == COMM_UPDATE_PLAYERS || code == COMM_UPDATE_PARAMS || code == COMM_SHARED_DATA_SENT) return;
    std::fprintf(stderr, "peer: notice %d (%d) at turn %u, %u ms\n", code, p, self ? self->handler->turn : 0,
                 unsigned(time_ms()));
  };
  Lockstep_Peer peer(8, seed, notes);
  self = &peer;
  KVO_Comm_Handler& h = *peer.handler;
  h.set_my_player_name(host_players ? "host" : "peer");
  h.set_service_guid(DPSPGUID_TCPIP);
  Millis deadline = time_ms() + 30000;
  if (host_players) {
    if (h.open_connection(false, nullptr) != DP_OK || h.host_session(Dp_Guid{{1, 2, 3, 4}}, 0, false) != DP_OK) {
      std::fprintf(stderr, "skarn-peer: cannot host\n");
      return 4;
    }
    std::ofstream(port_file) << h.get_dp_interface()->local_port() << "\n";
    for (;;) {
      h.pump_pregame();
      int present = 0;
      for (int p = 1; p <= h.player_count; ++p) present += h.is_player_present(p);
      if (present >= host_players) break;
      if (time_reached(time_ms(), deadline)) return 4;
      sleep_ms(2);
    }
    // A moment for the last joiner's shared data before the launch.
    for (Millis until = time_ms() + 200; !time_reached(time_ms(), until);) {
      h.pump_pregame();
      sleep_ms(2);
    }
    h.start_game();
  } else {
    if (h.open_connection(false, &join) != DP_OK) return 4;
    std::vector<Dp_Session_Desc> found;
    while (found.empty()) {
      h.get_dp_interface()->enum_sessions(Dp_Guid{APP}, 300, &found);
      if (time_reached(time_ms(), deadline)) return 4;
    }
    int r = 2;
    while (r == 2) r = h.join_session(found[0].instance);
    if (r != 0) return 4;
    // Whoever starts the next peer waits for this: the slots follow the order of joining.
    std::printf("joined\n");
    std::fflush(stdout);
    while (h.session_state == 3) {
      h.pump_pregame();
      if (time_reached(time_ms(), deadline)) return 4;
      sleep_ms(1);
    }
  }

  // Play to the last turn, then go on polling a little so the others can finish too.
  Millis last_move = time_ms();
  std::uint32_t last_turn = h.turn;
  std::uint32_t hostile_turn = 0;
  Millis linger_until = 0;
  bool lingering = false;
  std::string stats;
  auto stats_line = [&] {
    char line[400];
    std::snprintf(line, sizeof line,
                  "stats player %d turn %u resends %u held %u late %u out_of_sync %d migrated %d dropped %d buf %d "
                  "gran %d issued %d executed %u\n",
                  h.local_player, h.turn, h.resends, h.held_count, h.late_commands, peer.count(KVO_WM_COMM_OUT_OF_SYNC),
                  peer.count(KVO_WM_COMM_HOST_MIGRATED), peer.count(COMM_OTHER_PLAYER_DROPPED), h.speed->buf,
                  h.speed->gran, peer.issued, peer.world.commands);
    return std::string(line);
  };
  for (;;) {
    peer.frame();
    if (hostile && h.turn >= 12 && h.turn % 5 == 0 && h.turn != hostile_turn) {
      hostile_turn = h.turn;
      hostile_acts(h, h.turn);
    }
    if (h.turn != last_turn) {
      last_turn = h.turn;
      last_move = time_ms();
      // Progress for a test that acts in the middle of the game.
      if (h.turn % 10 == 0) {
        std::printf("turn %u\n", h.turn);
        std::fflush(stdout);
      }
    }
    if (!lingering && h.turn >= turns) {
      // The figures as they stand at the last turn: while the others finish, those that
      // are done leave, and that is no part of the game.
      lingering = true;
      linger_until = time_ms() + 3000;
      stats = stats_line();
    }
    if (lingering && time_reached(time_ms(), linger_until)) break;
    if (!lingering && time_diff(time_ms(), last_move) > 60000) {
      std::fprintf(stderr, "skarn-peer: no turn for 60 s at turn %u\n", h.turn);
      break;
    }
    sleep_ms(1);
  }

  if (stats.empty()) stats = stats_line();
  std::ofstream f(out);
  for (auto& l : peer.lines)
    if (l.turn <= turns) {
      f << l.turn;
      for (auto v : l.values) f << ' ' << v;
      f << ' ' << l.random << '\n';
    }
  f << stats;
  f.close();
  if (peer.count(KVO_WM_COMM_OUT_OF_SYNC)) return 3;
  return h.turn >= turns ? 0 : 4;
}
