// Messages as other players send them to a running game: any bytes from the host, another
// player or a stranger are checked for length, kind and sender before use, and nothing they
// carry puts the handler's state out of its ranges.
#include <cstddef>
#include <cstdint>

#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool clock = (platform::use_manual_clock(1000), true);
  (void)clock;
  if (size < 2) return 0;
  KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  h.multiplayer = true;
  h.session_state = data[0] & 1 ? 5 : 3;
  h.host = (data[0] & 2) != 0;
  h.turn = 20;
  h.local_player = 1;
  h.local_dpid = 10;
  h.host_player = 1;
  for (int p = 1; p <= 3; ++p) {
    h.comm_state[std::size_t(p)] = 2;
    h.dpid[std::size_t(p)] = platform::Dpid(10 * p);
  }
  h.recompute_player_range();
  h.next_serial = 2001;
  // Several messages in one input: a length byte, a sender byte, the bytes.
  std::size_t at = 1;
  while (at + 2 <= size) {
    std::size_t n = data[at] * 16u + (data[at] & 15u);
    platform::Dpid from = platform::Dpid(data[at + 1] % 5) * 10;
    at += 2;
    n = std::min(n, size - at);
    h.pre_dispatch(data + at, int(n), from, false);
    at += n;
  }
  h.deliver_held_messages();
  if (h.session_state < 1 || h.session_state > 5) __builtin_trap();
  if (h.local_player < 0 || h.local_player > h.player_count) __builtin_trap();
  for (int p = 0; p < KVO_Comm_Handler::SLOTS; ++p)
    if (h.comm_state[std::size_t(p)] < 0 || h.comm_state[std::size_t(p)] > 6) __builtin_trap();
  if (h.options.size() > KVO_Comm_Handler::MAX_OPTIONS) __builtin_trap();
  int length = 0;
  while (const std::uint8_t* r = h.get_next_command(&length))
    // The handler queues any record that fits a message; the command step judges its codes.
    if (length < 1 || length > 4000 || r[length] != 0) __builtin_trap();
  return 0;
}
