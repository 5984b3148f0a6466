// The session service's two links: UDP sockets of the machine, and the in-process hub.
#include "platform/session_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

namespace platform {
namespace {

// Carries the session service's datagrams over one of two links with the same interface. The UDP
// link wraps one non-blocking socket and converts addresses between host and network order. The
// hub link keeps a queue per endpoint in a map shared by the whole process: sending appends to the
// target's queue, and receiving takes from the front of the link's own. The two open functions at
// the end create the links, and each link gives up its socket or map entry when destroyed. The hub
// map has no lock, so its users must share one thread.
class Udp_Link : public Net_Link {
 public:
  explicit Udp_Link(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
  ~Udp_Link() override { ::close(fd_); }

  bool send_to(const Net_Addr& to, const std::uint8_t* data, std::size_t size) override {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(to.ip);
    sa.sin_port = htons(to.port);
    return ::sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == static_cast<ssize_t>(size);
  }
  bool receive_from(Net_Addr* from, std::vector<std::uint8_t>* data) override {
    // A datagram larger than the buffer is cut and then refused by the service's size check.
    std::uint8_t buffer[65536];
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = -1;
    // A peer that went away leaves port-unreachable errors in the socket; each is read past,
    // or one per read would hold back the datagrams behind it.
    for (int tries = 0; tries < 64; ++tries) {
      // recvfrom overwrites len with the size of the address it stored, so it is set again before
      // each try.
      len = sizeof sa;
      n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sa), &len);
      if (n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;
    }
    if (n < 0) return false;
    from->ip = ntohl(sa.sin_addr.s_addr);
    from->port = ntohs(sa.sin_port);
    // An empty datagram gives n == 0 and still counts as received: data is emptied and the answer
    // is true.
    data->assign(buffer, buffer + n);
    return true;
  }
  void broadcast(std::uint16_t port, const std::uint8_t* data, std::size_t size) override {
    // The kernel permits this address only because open_udp_link set SO_BROADCAST. A failed send
    // is dropped silently.
    send_to(Net_Addr{INADDR_BROADCAST, port}, data, size);
  }
  std::uint16_t port() const override { return port_; }
  bool resolve(const std::string& host, std::uint32_t* ip) override {
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) {
      *ip = ntohl(a.s_addr);
      return true;
    }
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid. The first
    // address found is used, and the lookup can block the caller.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    *ip = ntohl(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(res);
    return true;
  }

 private:
  int fd_;
  std::uint16_t port_;
};

// The hub: endpoints by number, each with its queue of (source, bytes).
struct Hub_Endpoint {
  std::deque<std::pair<std::uint16_t, std::vector<std::uint8_t>>> queue;
  Net_Session_Pump* owner = nullptr;
};
// Built on first use and shared by every hub link, so an endpoint is reachable from the moment
// open_hub_link enters it.
std::map<std::uint16_t, Hub_Endpoint>& hub() {
  static std::map<std::uint16_t, Hub_Endpoint> endpoints;
  return endpoints;
}
constexpr std::uint32_t HUB_IP = 0x7F000001u;

class Hub_Link : public Net_Link {
 public:
  explicit Hub_Link(std::uint16_t port) : port_(port) {}
  ~Hub_Link() override { hub().erase(port_); }
  bool send_to(const Net_Addr& to, const std::uint8_t* data, std::size_t size) override {
    auto it = hub().find(to.port);
    if (to.ip != HUB_IP || it == hub().end()) return true;  // like UDP: sent, nobody listens
    // The bytes are copied, so the caller may reuse its buffer at once. The sender's number
    // travels along as the source port.
    it->second.queue.emplace_back(port_, std::vector<std::uint8_t>(data, data + size));
    return true;
  }
  bool receive_from(Net_Addr* from, std::vector<std::uint8_t>* data) override {
    auto& q = hub()[port_].queue;
    if (q.empty()) return false;
    from->ip = HUB_IP;
    from->port = q.front().first;
    *data = std::move(q.front().second);
    q.pop_front();
    return true;
  }
  // The port argument is ignored: every endpoint except the sender gets its own copy, whatever its
  // number.
  void broadcast(std::uint16_t, const std::uint8_t* data, std::size_t size) override {
    for (auto& [p, e] : hub())
      if (p != port_) e.queue.emplace_back(port_, std::vector<std::uint8_t>(data, data + size));
  }
  std::uint16_t port() const override { return port_; }
  bool resolve(const std::string& host, std::uint32_t* ip) override {
    if (host != "127.0.0.1" && host != "localhost" && host != "hub") return false;
    *ip = HUB_IP;
    return true;
  }
  void pump_peers() override {
    // Twice, so that a request and its answer both travel.
    for (int round = 0; round < 2; ++round) {
      // Owners are collected before any is pumped, so no map iterator is live if a pump adds or
      // removes endpoints. The second round collects them afresh.
      std::vector<Net_Session_Pump*> owners;
      for (auto& [p, e] : hub())
        if (p != port_ && e.owner) owners.push_back(e.owner);
      for (auto* o : owners) o->pump();
    }
  }

 private:
  std::uint16_t port_;
};

}  // namespace

std::unique_ptr<Net_Link> open_udp_link(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return nullptr;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  // Asks for 1,048,576 bytes, since datagrams pile up in the kernel between the service's polls.
  int buf = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  sa.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return nullptr;
  }
  // With port 0 the kernel picks the port at bind. Reading the address back lets port() report the
  // real number.
  socklen_t len = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return std::make_unique<Udp_Link>(fd, ntohs(sa.sin_port));
}

std::unique_ptr<Net_Link> open_hub_link(std::uint16_t port, Net_Session_Pump* owner) {
  auto& h = hub();
  // Numbers are tried from 1 upwards, so with 1 and 2 taken the new endpoint becomes 3.
  if (port == 0) {
    port = 1;
    while (h.count(port)) ++port;
  } else if (h.count(port)) {
    return nullptr;
  }
  // The entry lives from here until the link's destructor erases it. The owner is kept as a plain
  // pointer and must outlive the link; null is allowed, and pump_peers then skips the endpoint.
  h[port].owner = owner;
  return std::make_unique<Hub_Link>(port);
}

}  // namespace platform
