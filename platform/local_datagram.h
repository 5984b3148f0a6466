// Datagrams between programs of this user on this machine, over abstract local sockets: no
// file is made, and a name nobody listens on simply drops what is sent to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The name with this user's number appended, so two users' programs never meet.
std::string user_socket_name(std::string_view base);

// Sends one datagram; false when nobody listens on the name (the text is then dropped), the
// name is empty, or the listener's queue stayed full for wait_ms (0: no waiting at all).
bool send_local_datagram(std::string_view name, std::string_view bytes, int wait_ms = 0);

// Receives the datagrams sent to one name while it is open.
class Local_Datagram_Listener {
 public:
  Local_Datagram_Listener() = default;
  ~Local_Datagram_Listener();
  Local_Datagram_Listener(const Local_Datagram_Listener&) = delete;
  Local_Datagram_Listener& operator=(const Local_Datagram_Listener&) = delete;

  // False when the name is empty or another listener holds it.
  bool open(std::string_view name);
  void close();
  bool is_open() const { return fd_ >= 0; }
  // The next datagram, waiting up to timeout_ms (-1: without limit); nullopt on time-out.
  std::optional<std::string> receive(int timeout_ms);

 private:
  int fd_ = -1;
};

}  // namespace platform
