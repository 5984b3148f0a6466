// Abstract AF_UNIX datagram sockets: the address is a zero byte followed by the name.
#include "platform/local_datagram.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

// The address length counts the leading zero and the name, never a terminator.
bool make_address(std::string_view name, sockaddr_un& addr, socklen_t& length) {
  // A name needs one byte more than its size for the leading zero: where sun_path holds 108 bytes,
  // a 107-byte name fits and a 108-byte name is refused.
  if (name.empty() || name.size() + 1 > sizeof(addr.sun_path)) return false;
  std::memset(&addr, 0, sizeof(addr));
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  // In an abstract address each counted byte belongs to the name, so passing sizeof(addr) would
  // name a different socket. With sun_path at offset 2, the name "abc" gives 2 + 1 + 3 = 6.
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

}  // namespace

std::string user_socket_name(std::string_view base) {
  return std::string(base) + "-" + std::to_string(::getuid());
}

bool send_local_datagram(std::string_view name, std::string_view bytes, int wait_ms) {
  sockaddr_un addr;
  socklen_t length = 0;
  if (!make_address(name, addr, length)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The limit is split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us. A zero
  // limit would mean waiting forever, so a wait of 0 uses MSG_DONTWAIT below instead.
  if (wait_ms > 0) {
    // A listener that reads slowly is waited for, one that hangs only this long.
    timeval limit{wait_ms / 1000, (wait_ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  }
  const int flags = MSG_NOSIGNAL | (wait_ms > 0 ? 0 : MSG_DONTWAIT);
  const ssize_t sent =
      ::sendto(fd, bytes.data(), bytes.size(), flags, reinterpret_cast<const sockaddr*>(&addr), length);
  ::close(fd);
  return sent == static_cast<ssize_t>(bytes.size());
}

Local_Datagram_Listener::~Local_Datagram_Listener() { close(); }

bool Local_Datagram_Listener::open(std::string_view name) {
  // Gives up the socket held so far, so the same object can be opened again, even under the same
  // name.
  close();
  sockaddr_un addr;
  socklen_t length = 0;
  if (!make_address(name, addr, length)) return false;
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
    close();
    return false;
  }
  return true;
}

void Local_Datagram_Listener::close() {
  if (fd_ >= 0) ::close(fd_);
  // The -1 makes a second close, such as the destructor's, do nothing.
  fd_ = -1;
}

std::optional<std::string> Local_Datagram_Listener::receive(int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return std::nullopt;
  std::string text(65536, '\0');
  const ssize_t got = ::recv(fd_, text.data(), text.size(), 0);
  // Only a negative count is a failure; an empty datagram gives 0 and comes back as an empty
  // string.
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

}  // namespace platform
