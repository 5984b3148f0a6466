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

}  // namespace platform
