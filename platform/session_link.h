// What the session service sends its datagrams through: a UDP socket, or an endpoint of the
// in-process hub. Both are non-blocking; the service pumps them from its calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Net_Addr {
  std::uint32_t ip = 0;  // host order; the hub uses 0x7F000001 for every endpoint
  std::uint16_t port = 0;
  bool operator==(const Net_Addr&) const = default;
};

class Net_Link {
 public:
  virtual ~Net_Link() = default;
  virtual bool send_to(const Net_Addr& to, const std::uint8_t* data, std::size_t size) = 0;
  // One waiting datagram into *data (false when none).
  virtual bool receive_from(Net_Addr* from, std::vector<std::uint8_t>* data) = 0;
  // A datagram to every reachable listener of the port (LAN broadcast, or every hub endpoint).
  virtual void broadcast(std::uint16_t port, const std::uint8_t* data, std::size_t size) = 0;
  virtual std::uint16_t port() const = 0;
  // Turns a host name or dotted address into an address; false when it cannot.
  virtual bool resolve(const std::string& host, std::uint32_t* ip) = 0;
  // Pumps every endpoint of the hub once (hub only): lets a caller that waits for an answer
  // from another service of the same process get it without time passing.
  virtual void pump_peers() {}
};

// A UDP socket bound to the given port (0: any free port); null when it cannot be had.
std::unique_ptr<Net_Link> open_udp_link(std::uint16_t port);
// An endpoint of the in-process hub with the given number (0: the next free one); null when
// the number is taken. `owner` is pumped by pump_peers of the other endpoints.
class Net_Session_Pump {
 public:
  virtual ~Net_Session_Pump() = default;
  virtual void pump() = 0;
};
std::unique_ptr<Net_Link> open_hub_link(std::uint16_t port, Net_Session_Pump* owner);

}  // namespace platform
