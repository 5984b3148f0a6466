// Datagrams as anyone on the network may send them to a hosting session service: any bytes
// are taken or dropped, and nothing from outside the peer table becomes a message.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  static bool clock = (use_manual_clock(1000), true);
  (void)clock;
  std::unique_ptr<Session_Service> host;
  dp_create(DPSPGUID_HUB, &host);
  Dp_Session_Desc d;
  d.application = Dp_Guid{{1, 2, 3, 4}};
  d.max_players = 8;
  d.flags = DPSESSION_KEEPALIVE | DPSESSION_MIGRATEHOST;
  host->open(d, DPOPEN_CREATE);
  Dpid id = 0;
  host->create_player(&id, "h", "h");
  // The first byte picks the source port; the rest is the datagram, its session id patched
  // in half of the cases so that the reader gets past the first check.
  if (size < 1) return 0;
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  if ((data[0] & 1) && bytes.size() >= 12) {
    for (int i = 0; i < 4; ++i) bytes[std::size_t(8 + i)] = std::uint8_t(d.instance.w[0] >> (8 * i));
  }
  dp_inject_datagram(*host, std::uint16_t(40000 + data[0]), bytes.data(), bytes.size());
  std::uint32_t count = 0;
  host->get_message_count(id, &count);
  // Nobody joined, so nothing but the service's own notices can be waiting.
  std::uint8_t buf[MAX_MESSAGE];
  std::uint32_t n = sizeof buf;
  Dpid from = 1, to = 0;
  while (host->receive(&from, &to, 0, buf, &n) == DP_OK) {
    if (from != DPID_SYSMSG) __builtin_trap();
    n = sizeof buf;
  }
  if (host->players().size() != 1) __builtin_trap();
  return 0;
}
