// Host name and address look-up through the resolver; the session service's version.
#include "platform/host_info.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>

namespace platform {

// Answers questions about the local machine: its name, the IPv4 addresses of a host, a fixed
// module version and the memory figures. The functions stand alone except for the memory ones,
// which share an optional simulated status. While that is set, memory_status returns it and does
// not read the system.
std::string local_host_name() {
  // The buffer is zeroed and its last byte withheld from the call, so the name is terminated even
  // when cut short.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Adds to what out already holds without clearing it, and skips addresses already in the list.
bool lookup_host(const std::string& name, Host_Entry* out) {
  if (name.empty()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing an address once per type.
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, 4);
    bool seen = false;
    for (const auto& b : out->addresses) seen = seen || b == bytes;
    if (!seen) out->addresses.push_back(bytes);
    if (a->ai_canonname && *a->ai_canonname && a->ai_canonname != name) out->aliases.emplace_back(a->ai_canonname);
  }
  freeaddrinfo(list);
  return true;
}

bool session_module_version(Module_Version* out) {
  // Our own service: the first version of its wire protocol.
  *out = Module_Version{6, 0, 1, 0};
  return true;
}

namespace {
std::optional<Memory_Status>& simulated_memory() {
  static std::optional<Memory_Status> status;
  return status;
}
}  // namespace

Memory_Status memory_status() {
  if (simulated_memory()) return *simulated_memory();
  // The kernel's memory table, in kB.
  Memory_Status status;
  std::ifstream in("/proc/meminfo");
  std::string key, unit;
  std::uint64_t value = 0;
  while (in >> key >> value) {
    // Discards the rest of the line, such as the unit, so that the next read starts at a key. A
    // line reading "MemTotal: 2048 kB" gives 2048 * 1024 = 2097152 bytes.
    std::getline(in, unit);
    if (key == "MemTotal:") status.total = value * 1024;
    else if (key == "MemAvailable:") status.available = value * 1024;
    else if (key == "SwapFree:") status.page_available = value * 1024;
  }
  if (status.total == 0) status.total = status.available = std::uint64_t(1) << 32;
  return status;
}

namespace host_simulation {
void set_memory_status(const Memory_Status& status) { simulated_memory() = status; }
void clear_memory_status() { simulated_memory().reset(); }
}  // namespace host_simulation

}  // namespace platform
