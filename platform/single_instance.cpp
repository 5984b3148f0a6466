// One running copy: an flock on a file in the user's runtime (or config) folder, held by an
// open descriptor, so the kernel releases it when the process ends in any way. The holder
// also listens on an abstract local socket (gone with the process too) and answers requests
// about its windows from processes of the same user.
#include "platform/single_instance.h"

#include "platform/window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace platform {
namespace {

// Keeps one copy of the program running per lock file and lets other processes of the same user
// reach the holder's windows. Taking the lock also opens a listening socket and registers serve as
// a pump hook, so requests are answered only while the holder pumps its messages. A requester
// derives the same socket address from the instance name, sends one tab-separated line and waits
// for OK or NO. The lock, socket, hook and open connections are file-wide state without a mutex,
// set up by acquiring and undone by releasing. A separate lock on a caller-chosen file works
// independently of all this.
struct Connection {
  int fd = -1;
  std::string buffer;
  long long opened_ms = 0;
};

int lock_fd = -1;
int listen_fd = -1;
// 0 means that no hook is registered; release_single_instance relies on that.
int hook_token = 0;
int raises_served = 0;
std::vector<Connection> connections;

// Counts everything received on a connection, including the newline.
constexpr std::size_t max_request = 1024;
// Used on both sides: the longest a requester waits for its whole reply, and the age past which
// the holder drops a connection.
constexpr int reply_wait_ms = 3000;

// The monotonic clock is used so that setting the system time cannot stretch or cut a wait. For
// example, 5 s and 250000000 ns give 5250.
long long monotonic_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The name as a file-name part: letters and digits kept, everything else '_'.
std::string safe(const std::string& name) {
  std::string s;
  // Hyphens and dots are kept too, so "my game-1.0" becomes "my_game-1.0". The unsigned type
  // matters because isalnum is undefined for negative values.
  for (unsigned char ch : name) s += (std::isalnum(ch) || ch == '-' || ch == '.') ? static_cast<char>(ch) : '_';
  // An empty name becomes "_" and ".x" becomes "_.x", so the result is never empty and never
  // starts with a dot.
  if (s.empty() || s[0] == '.') s.insert(0, "_");
  return s;
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the lock file: $XDG_RUNTIME_DIR, else the config folder's skarnhold folder.
std::string lock_folder() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && is_dir(run)) return run;
  std::string config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) config = x;
  else if (const char* home = std::getenv("HOME"); home && *home) config = std::string(home) + "/.config";
  else config = "/tmp";
  // Results are ignored because the folder usually exists already. A real failure shows up when
  // the lock file cannot be opened.
  mkdir(config.c_str(), 0700);
  const std::string dir = config + "/skarnhold";
  mkdir(dir.c_str(), 0700);
  return dir;
}

socklen_t channel_address(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // Abstract name (leading zero byte): nothing on disk, released with the socket. The lock
  // folder's hash is in it, so copies that hold different locks (other homes) never answer
  // each other's requests.
  std::uint64_t folder_hash = 1469598103934665603ull;
  // The multiplication wraps modulo 2 to the 64th, which is well defined for unsigned values, so
  // both sides compute the same hash from the same folder.
  for (const unsigned char c : lock_folder()) folder_hash = (folder_hash ^ c) * 1099511628211ull;
  char hash_text[17];
  std::snprintf(hash_text, sizeof hash_text, "%016llx", static_cast<unsigned long long>(folder_hash));
  std::string path = "skarnhold-" + std::to_string(getuid()) + "-" + hash_text + "-" + safe(name);
  // Holder and requester both build the name here, so an overlong one is cut identically on both
  // sides and still matches.
  if (path.size() > sizeof addr.sun_path - 2) path.resize(sizeof addr.sun_path - 2);
  std::memcpy(addr.sun_path + 1, path.data(), path.size());
  // The length must be exact, because every byte within it is part of an abstract name, trailing
  // zeros included. A path of 60 characters gives the offset of sun_path plus 61.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
}

// The kernel supplies the peer's user id, so the peer cannot state another one. If the query
// fails, the peer is treated as a stranger.
bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

// Takes the request line without its newline. Every refusal gives the same NO, so the requester
// cannot tell a malformed line from a missing window.
std::string answer(const std::string& line) {
  Instance_Request r;
  if (!parse_instance_request(line, r)) return "NO\n";
  const std::string& verb = r.verb;
  // Both names must be given: an empty one would match any window.
  if (r.class_name.empty() || r.title.empty()) return "NO\n";
  const Window w = find_window(r.class_name, r.title);
  if (!w) return "NO\n";
  if (verb == "FIND") return "OK\n";
  if (verb == "RAISE") {
    // A minimised window is restored first, so that there is something to bring to the front.
    if (is_iconic(w)) show_window(w, Show::show_normal);
    set_foreground_window(w);
    ++raises_served;
    return "OK\n";
  }
  // The message is only posted, so OK means that it was queued, not that the window has closed.
  if (verb == "CLOSE") return post_message(w, WM_CLOSE, 0, 0) ? "OK\n" : "NO\n";
  return "NO\n";
}

// Runs from the message pump and must not stall it: the listener and the accepted sockets are
// non-blocking. It takes in all waiting connections first, then gives each one a turn; an
// incomplete request stays in its buffer for the next call.
void serve() {
  if (listen_fd < 0) return;
  for (;;) {
    const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    if (!same_user(fd)) {
      close(fd);
      continue;
    }
    connections.push_back(Connection{fd, {}, monotonic_ms()});
  }
  const long long now = monotonic_ms();
  for (std::size_t i = 0; i < connections.size();) {
    Connection& c = connections[i];
    bool done = false;
    char buf[256];
    for (;;) {
      const ssize_t n = read(c.fd, buf, sizeof buf);
      if (n > 0) {
        c.buffer.append(buf, static_cast<std::size_t>(n));
        // Exactly 1024 bytes still pass; one more ends the connection without a reply.
        if (c.buffer.size() > max_request) {
          done = true;
          break;
        }
        continue;
      }
      // EAGAIN just means nothing more for now, and the connection is kept. End of input marks it
      // done, but a complete line already in the buffer is still answered below.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) done = true;
      break;
    }
    const std::size_t nl = c.buffer.find('\n');
    if (nl != std::string::npos && c.buffer.size() <= max_request) {
      // Only the first line counts; bytes after its newline are dropped with the connection.
      const std::string reply = answer(c.buffer.substr(0, nl));
      (void)!send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      done = true;
    }
    // The age limit keeps a peer that connects and never finishes its line from occupying a
    // descriptor for good.
    if (done || now - c.opened_ms > reply_wait_ms) {
      close(c.fd);
      connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      // The index advances only when nothing was erased, since erasing moves the next connection
      // into this slot.
      ++i;
    }
  }
}

// A failure here leaves the lock held: the copy still counts as the running one but answers no
// requests.
void start_listening(const std::string& name) {
  listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd < 0) return;
  sockaddr_un addr{};
  const socklen_t len = channel_address(name, addr);
  if (bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listen_fd, 8) != 0) {
    close(listen_fd);
    listen_fd = -1;
    return;
  }
  hook_token = add_pump_hook(serve, true);
}

bool request(const std::string& name, const char* verb, const std::string& class_name, const std::string& title) {
  // Tabs separate the fields and a newline ends the line, so a name containing either would change
  // the request's meaning. The explicit length 3 is needed to get the zero byte into the search
  // set.
  for (const std::string* s : {&class_name, &title})
    if (s->find_first_of(std::string("\t\n\0", 3)) != std::string::npos) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  const socklen_t len = channel_address(name, addr);
  bool ok = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
    const std::string line = std::string(verb) + "\t" + class_name + "\t" + title + "\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      std::string reply;
      const long long start = monotonic_ms();
      while (reply.find('\n') == std::string::npos) {
        // The remaining time is worked out anew on each pass, so a reply arriving in pieces cannot
        // extend the total: after 1200 ms, poll gets at most 1800.
        const long long left = reply_wait_ms - (monotonic_ms() - start);
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[16];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
      }
      // A reply that is cut short, timed out or followed by extra bytes counts as a refusal.
      ok = reply == "OK\n";
    }
  }
  close(fd);
  return ok;
}

}  // namespace

// Accepts exactly two tabs: "FIND", tab, "Main", tab, "Title" gives those three fields. Empty
// names pass here and are refused by answer. With an unknown verb the result is false, but request
// has already been overwritten.
bool parse_instance_request(const std::string& line, Instance_Request& request) {
  const std::size_t a = line.find('\t');
  const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
  if (b == std::string::npos || line.find('\t', b + 1) != std::string::npos) return false;
  if (line.find_first_of(std::string("\n\0", 2)) != std::string::npos) return false;
  request.verb = line.substr(0, a);
  request.class_name = line.substr(a + 1, b - a - 1);
  request.title = line.substr(b + 1);
  return request.verb == "FIND" || request.verb == "RAISE" || request.verb == "CLOSE";
}

// Answers 1 when this process holds the lock, 0 when another holder has it, and -1 on an error.
// Once the lock is held, further calls return 1 without looking at the name.
int acquire_single_instance(const std::string& name) {
  if (lock_fd >= 0) return 1;
  const std::string path = lock_folder() + "/skarnhold-" + safe(name) + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    const int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? 0 : -1;
  }
  lock_fd = fd;
  start_listening(name);
  return 1;
}

int acquire_single_instance_waiting(const std::string& name, unsigned wait_ms) {
  const long long start = monotonic_ms();
  for (;;) {
    const int r = acquire_single_instance(name);
    // Only 0, a lock held elsewhere, is worth another try. The attempt comes before the time
    // check, so a wait of 0 ms still tries once.
    if (r != 0 || monotonic_ms() - start >= wait_ms) return r;
    timespec ts{0, 20 * 1000000L};
    nanosleep(&ts, nullptr);
  }
}

void release_single_instance() {
  // The hook goes first, so serve is no longer called for the sockets closed below. The lock goes
  // last: a copy that gets it binds the same address at once, which would fail while this socket
  // is open.
  if (hook_token) remove_pump_hook(hook_token);
  hook_token = 0;
  for (Connection& c : connections) close(c.fd);
  connections.clear();
  if (listen_fd >= 0) close(listen_fd);
  listen_fd = -1;
  if (lock_fd >= 0) close(lock_fd);
  lock_fd = -1;
}

bool holds_single_instance() { return lock_fd >= 0; }

namespace {
// Kept apart from lock_fd, so either lock can be taken and released without the other.
int folder_lock_fd = -1;
}

// Results are as for the instance lock: 1 held, 0 still taken after wait_ms, -1 on an error. If a
// folder lock is already held, the answer is 1 whatever file is named.
int acquire_folder_lock(const std::string& file, unsigned wait_ms) {
  if (folder_lock_fd >= 0) return 1;
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const long long start = monotonic_ms();
  // The same descriptor is retried every 20 ms, and the first try comes before any time check.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      close(fd);
      return -1;
    }
    if (monotonic_ms() - start >= wait_ms) {
      close(fd);
      return 0;
    }
    timespec ts{0, 20 * 1000000L};
    nanosleep(&ts, nullptr);
  }
  folder_lock_fd = fd;
  return 1;
}

void release_folder_lock() {
  // Closing the descriptor drops the lock, while the file itself stays on disk. A call without a
  // lock does nothing.
  if (folder_lock_fd >= 0) close(folder_lock_fd);
  folder_lock_fd = -1;
}

// False covers both no listening copy and a copy without such a window; instance_running tells the
// two apart.
bool find_running_instance(const std::string& name, const std::string& class_name, const std::string& title) {
  return request(name, "FIND", class_name, title);
}
bool raise_running_instance(const std::string& name, const std::string& class_name, const std::string& title) {
  return request(name, "RAISE", class_name, title);
}
bool close_running_instance(const std::string& name, const std::string& class_name, const std::string& title) {
  return request(name, "CLOSE", class_name, title);
}

bool instance_running(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  const socklen_t len = channel_address(name, addr);
  // Connecting is enough, and nothing is sent. The kernel completes it from the listen queue, so
  // the holder need not be pumping; its serve later reads end of input and drops the connection.
  const bool listening = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  close(fd);
  return listening;
}

// Counts over the life of the process; releasing the instance does not reset it.
int served_raise_requests() { return raises_served; }

}  // namespace platform
