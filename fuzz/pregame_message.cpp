// Pregame messages as other machines send them to a setup screen: any bytes, from the host,
// another player or a stranger, in the pregame or after the start.
#include <cstddef>
#include <cstdint>

#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

// Cuts the input into pregame messages and hands them in order to one handler with three players
// set up, trapping when a callback or a progress value leaves its range. The first byte sets the
// scene: bit 0 picks the session state, bit 1 the host role. Each message is a length byte, a
// sender byte and its payload.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool clock = (platform::use_manual_clock(1000), true);
  (void)clock;
  if (size < 2) return 0;
  KVO_Comm_Host host;
  int announced = 0;
  host.announce_file = [&](int slot, const std::string&, int) {
    if (slot < 1 || slot > 8) __builtin_trap();
    ++announced;
  };
  host.offered_file = [] { return std::string("a.scx"); };
  host.map_type = [] { return 52; };
  host.map_script_name = [] { return std::string("s"); };
  host.setup_event = [](int code, int slot, std::int32_t) {
    if (code < 6096 || code > 6098 || slot < 1 || slot > 8) __builtin_trap();
  };
  KVO_Comm_Handler h(host, 8, {1, 2, 3, 4});
  h.multiplayer = true;
  h.session_state = data[0] & 1 ? 5 : 3;
  h.host = (data[0] & 2) != 0;
  h.local_player = 1;
  h.local_dpid = 10;
  for (int p = 1; p <= 3; ++p) {
    h.comm_state[std::size_t(p)] = 2;
    h.dpid[std::size_t(p)] = platform::Dpid(10 * p);
  }
  h.recompute_player_range();
  std::size_t at = 1;
  while (at + 2 <= size) {
    std::size_t n = data[at] % 24u;
    // Gives 0 to 40 in tens; 0 and 40 match no dpid set above.
    platform::Dpid from = platform::Dpid(data[at + 1] % 5) * 10;
    at += 2;
    // Length byte 30 asks for 6 bytes; with 2 left, 2 go.
    n = std::min(n, size - at);
    h.pre_dispatch(data + at, int(n), from, false);
    at += n;
  }
  for (int p = 0; p < KVO_Comm_Handler::SLOTS; ++p) {
    const int f = h.get_file_progress(p);
    if (f < -1 || f > 100) __builtin_trap();
  }
  if (!h.host && announced) __builtin_trap();
  return 0;
}
