// What the multiplayer screens show of the local machine (its host name and IPv4
// addresses), and the version our session service reports for its module.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The machine's host name; empty when it cannot be read.
std::string local_host_name();

struct Host_Entry {
  std::vector<std::array<std::uint8_t, 4>> addresses;  // IPv4, network byte order
  std::vector<std::string> aliases;
};
// The IPv4 addresses the name resolves to, and its canonical name as an alias; false (and
// nothing added) when the name does not resolve.
bool lookup_host(const std::string& name, Host_Entry* out);

// The file version of the session service's module (major.minor.build.revision); false when
// the module is not there. Ours always is.
struct Module_Version {
  int major = 0, minor = 0, build = 0, revision = 0;
};
bool session_module_version(Module_Version* out);

// The machine's memory in bytes: the physical total, what is available of it, and the free
// paging (swap) space. A machine that cannot tell counts as having 4 GiB, all available.
struct Memory_Status {
  std::uint64_t total = 0, available = 0, page_available = 0;
};
Memory_Status memory_status();

namespace host_simulation {
// memory_status answers these figures until cleared (tests of the memory checks).
void set_memory_status(const Memory_Status& status);
void clear_memory_status();
}  // namespace host_simulation

}  // namespace platform
