// The lobby connection over a local stream socket, with same-user peers only.
#include "platform/lobby_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Carries connection settings and messages between a lobby and the game as length-prefixed frames
// over a local socket. The lobby side listens and accepts while the game side connects, and both
// check the peer's user before wrapping the socket in a channel. A channel's pump collects bytes
// and cuts them into whole frames, which next then hands out in order of arrival. Settings are
// packed by encode_connection and unpacked by decode_connection, and the caller moves them as the
// data of a frame.
constexpr std::uint32_t MAGIC = 0x624C6B53;  // "SkLb"

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  // Lowest byte first whatever the machine's own order: the magic goes out as 53 6B 4C 62, which
  // reads "SkLb".
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void put_text(std::vector<std::uint8_t>& b, const std::string& s) {
  // A text is cut to 255 bytes, the most the reader accepts. The length takes two bytes with the
  // high one zero, so "abc" becomes 03 00 61 62 63.
  const std::size_t n = std::min<std::size_t>(s.size(), 255);
  b.push_back(std::uint8_t(n));
  b.push_back(0);
  b.insert(b.end(), s.begin(), s.begin() + std::ptrdiff_t(n));
}
void put_guid(std::vector<std::uint8_t>& b, const Dp_Guid& g) {
  for (auto w : g.w) put32(b, w);
}
std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reads fields in sequence without passing the end of the data. A read that does not fit sets bad
// and yields zero or an empty text; bad is never reset, so the caller can read every field and
// check once at the end.
struct Reader {
  const std::uint8_t* p;
  std::size_t size, at = 0;
  bool bad = false;
  std::uint32_t u32() {
    if (at + 4 > size) return bad = true, 0;
    at += 4;
    return get32(p + at - 4);
  }
  Dp_Guid guid() {
    Dp_Guid g;
    for (auto& w : g.w) w = u32();
    return g;
  }
  std::string text() {
    if (at + 2 > size) return bad = true, std::string();
    const std::size_t n = std::size_t(p[at]) | std::size_t(p[at + 1]) << 8;
    at += 2;
    if (n > 255 || at + n > size) return bad = true, std::string();
    at += n;
    return std::string(reinterpret_cast<const char*>(p + at - n), n);
  }
};

// The other end's user must be ours.
bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The kernel supplies these credentials, so the peer cannot choose them. A failed query counts
  // as another user.
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

}  // namespace

// The fields have no tags, so their order here must match decode_connection exactly.
std::vector<std::uint8_t> encode_connection(const Dp_Connection& c) {
  std::vector<std::uint8_t> b;
  put32(b, c.flags);
  put_guid(b, c.service_provider);
  put_guid(b, c.session.application);
  put_guid(b, c.session.instance);
  put32(b, c.session.flags);
  put32(b, c.session.max_players);
  for (auto u : c.session.user) put32(b, u);
  put_text(b, c.session.name);
  put_text(b, c.address);
  put_text(b, c.player_short);
  put_text(b, c.player_long);
  return b;
}

bool decode_connection(const std::uint8_t* data, std::size_t size, Dp_Connection* out) {
  Reader r{data, size};
  // Filled in locally, so out is left untouched when the record is refused.
  Dp_Connection c;
  c.flags = r.u32();
  c.service_provider = r.guid();
  c.session.application = r.guid();
  c.session.instance = r.guid();
  c.session.flags = r.u32();
  c.session.max_players = r.u32();
  for (auto& u : c.session.user) u = r.u32();
  c.session.name = r.text();
  c.address = r.text();
  c.player_short = r.text();
  c.player_long = r.text();
  // Bytes left over after the last field are refused as well as missing ones.
  if (r.bad || r.at != size) return false;
  *out = std::move(c);
  return true;
}

// ---- a channel -------------------------------------------------------------------------------

Lobby_Channel::~Lobby_Channel() { close_fd(); }

// May be called repeatedly: the descriptor becomes -1, which open, send and pump take as closed.
void Lobby_Channel::close_fd() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Sends one frame, with a 16-byte header and at most 8192 - 16 = 8176 bytes of data. A frame that
// is too large is refused with the connection left open, whereas a failed write closes it.
bool Lobby_Channel::send(std::uint32_t kind, std::uint32_t flags, const std::uint8_t* data, std::size_t size) {
  if (fd_ < 0 || size + 16 > LOBBY_MAX_FRAME) return false;
  std::vector<std::uint8_t> b;
  put32(b, MAGIC);
  put32(b, kind);
  put32(b, flags);
  put32(b, std::uint32_t(size));
  if (size) b.insert(b.end(), data, data + size);
  std::size_t sent = 0;
  while (sent < b.size()) {
    // The call may take only part of the frame, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed peer into an error instead of a signal that would end the process.
    ssize_t n = ::send(fd_, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      // Gives a full socket one second to drain. Giving up closes the connection, because the peer
      // could not find the next header after half a frame.
      if (::poll(&p, 1, 1000) <= 0) return close_fd(), false;
      continue;
    }
    if (n <= 0) return close_fd(), false;
    sent += std::size_t(n);
  }
  return true;
}

bool Lobby_Channel::pump(int wait_ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) > 0) {
    std::uint8_t buf[4096];
    for (;;) {
      // Reads until the socket is empty; MSG_DONTWAIT keeps the last round from blocking after
      // poll has used its wait.
      ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        in_.insert(in_.end(), buf, buf + n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // Leaves the loop without returning, so that frames received before the close are still cut
      // out below.
      close_fd();  // closed by the other end, or failed
      break;
    }
  }
  // Whole frames out of the bytes; a bad header ends the connection.
  std::size_t at = 0;
  while (in_.size() - at >= 16) {
    const std::uint8_t* h = in_.data() + at;
    const std::uint32_t length = get32(h + 12);
    if (get32(h) != MAGIC || length + 16 > LOBBY_MAX_FRAME) {
      close_fd();
      in_.clear();
      return false;
    }
    // An incomplete frame stays in the buffer for a later pump: with length 20 it needs 36 bytes,
    // so 30 are not enough.
    if (in_.size() - at < 16 + length) break;
    frames_.push_back(Lobby_Frame{get32(h + 4), get32(h + 8), std::vector<std::uint8_t>(h + 16, h + 16 + length)});
    at += 16 + length;
  }
  in_.erase(in_.begin(), in_.begin() + std::ptrdiff_t(at));
  // Still true after a close while frames wait to be taken, so a caller that loops on pump does
  // not lose the last ones.
  return fd_ >= 0 || !frames_.empty();
}

bool Lobby_Channel::next(Lobby_Frame* out) {
  if (frames_.empty()) return false;
  *out = std::move(frames_.front());
  frames_.pop_front();
  return true;
}

// ---- the game's side -------------------------------------------------------------------------

std::unique_ptr<Lobby_Channel> connect_lobby(const std::string& path, Dp_Result* result) {
  *result = DPERR_NOTLOBBIED;
  sockaddr_un addr{};
  // The path must leave room for its terminating zero, which the zeroed address structure
  // provides.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return nullptr;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  // The lobby's user is checked before anything is sent or read.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !same_user(fd)) {
    ::close(fd);
    return nullptr;
  }
  *result = DP_OK;
  return std::make_unique<Lobby_Channel>(fd);
}

std::unique_ptr<Lobby_Channel> connect_lobby_from_environment(Dp_Result* result) {
  const char* path = std::getenv("SKARN_LOBBY_SOCKET");
  *result = DPERR_NOTLOBBIED;
  return path ? connect_lobby(path, result) : nullptr;
}

// ---- the lobby's side ------------------------------------------------------------------------

Lobby_Listener::Lobby_Listener() {
  // Each early return leaves fd_ at -1, which ok reports as false. The folder and path are stored
  // as soon as they are known, so the destructor can clean up after a partial start.
  const char* base = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/skarn-lobby-XXXXXX";
  std::vector<char> name(folder.begin(), folder.end());
  name.push_back(0);
  if (!mkdtemp(name.data())) return;  // made with mode 0700
  folder_ = name.data();
  path_ = folder_ + "/lobby";
  sockaddr_un addr{};
  if (path_.size() >= sizeof addr.sun_path) return;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path_.c_str(), path_.size());
  // Non-blocking, so that accept does not hang if a peer found by poll has gone before it is
  // taken.
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 8) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Lobby_Listener::~Lobby_Listener() {
  if (fd_ >= 0) ::close(fd_);
  // The socket file must go first, since rmdir removes only an empty folder.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

std::unique_ptr<Lobby_Channel> Lobby_Listener::accept(int wait_ms) {
  if (fd_ < 0) return nullptr;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0) return nullptr;
  const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (c < 0) return nullptr;
  // A refused peer gives null just like a timeout; only the refused count tells them apart.
  if (!same_user(c)) {
    ++refused_;
    ::close(c);
    return nullptr;
  }
  return std::make_unique<Lobby_Channel>(c);
}

}  // namespace platform
