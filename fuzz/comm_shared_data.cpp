// The host's shared session data as a client receives it before the game: any bytes are
// applied within the ranges of the block, or refused, and the record unpacks to what it packs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "comm/kvo_comm_handler.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool clock = (platform::use_manual_clock(1000), true);
  (void)clock;
  KVO_Comm_Handler h(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
  h.multiplayer = true;
  h.local_dpid = 0x01020304;
  h.receive_shared_data(data, int(size), 1);
  if (h.local_player < 0 || h.local_player > h.player_count) __builtin_trap();
  if (h.session_state != 3 && h.session_state != 5) __builtin_trap();
  for (int p = 0; p < KVO_Comm_Handler::SLOTS; ++p)
    if (h.comm_state[std::size_t(p)] > 6) __builtin_trap();
  if (h.options.size() > KVO_Comm_Handler::MAX_OPTIONS || h.host_player > h.player_count) __builtin_trap();
  if (size >= 128) {
    KVO_Comm_Handler::Shared_Image a;
    if (KVO_Comm_Handler::unpack_shared_data(data + 12, &a)) {
      // What unpacks packs back to the same fields.
      KVO_Comm_Handler g(KVO_Comm_Host{}, 8, {1, 2, 3, 4});
      g.dpid = a.dpid;
      g.readiness = a.readiness;
      g.comm_state = a.comm_state;
      g.saved_position = a.saved_position;
      g.shared_seed = a.seed;
      g.game_guid = a.guid;
      g.game_value = a.value;
      g.highest = a.highest;
      g.lowest = a.lowest;
      g.host_player = a.host;
      g.game_started = a.launched;
      g.restore = a.restore;
      g.session_state = a.session_state;
      auto r = g.pack_shared_data();
      KVO_Comm_Handler::Shared_Image b;
      if (!KVO_Comm_Handler::unpack_shared_data(r.data(), &b)) __builtin_trap();
      if (b.dpid != a.dpid || b.readiness != a.readiness || b.comm_state != a.comm_state || b.seed != a.seed)
        __builtin_trap();
    }
  }
  return 0;
}
