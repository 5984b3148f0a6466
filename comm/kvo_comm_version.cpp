// The session service's version check.
#include "comm/kvo_comm_version.h"

#include <cstdio>
#include <memory>

#include "platform/session.h"

// Decides whether the session service can be used, from a trial creation and its module's file
// version. check_directplay_version makes the service, reads the version, logs it through
// dp_version_log_line and returns the verdict of dp_version_accepted.
bool dp_version_accepted(const platform::Module_Version& v) {
  if (v.major > 5) return true;
  if (v.major == 5) return v.minor > 0 || v.build >= 2046;
  if (v.major == 4) {
    if (v.minor > 7) return true;
    if (v.minor == 7) return v.build > 0 || v.revision >= 177;
    if (v.minor == 6) return v.build > 3 || (v.build == 3 && v.revision >= 516);
    return false;
  }
  return v.major == 1 && v.minor == 2 && v.build == 3 && v.revision == 12;
}

std::string dp_version_log_line(const platform::Module_Version& v) {
  char line[256];
  std::snprintf(line, sizeof line,
                "DPlay Version found: %d.%d.%d.%d. Version Required: 4.7.0.177 (DX7) or 5.0.2046.1 (Win2k) or "
                "4.6.3.516 (DX6.1a)\r\n",
                v.major, v.minor, v.build, v.revision);
  return line;
}

bool check_directplay_version(const std::function<bool(platform::Module_Version*)>& module_version,
                              const std::function<void(const std::string&)>& log) {
  // The service must be creatable at all (the provider every machine has).
  std::unique_ptr<platform::Session_Service> service;
  if (platform::dp_create(platform::DPSPGUID_TCPIP, &service) != platform::DP_OK || !service) return false;
  // Only the creation was being tested, so the service is released before the version is read.
  service.reset();
  platform::Module_Version v;
  const bool found = module_version ? module_version(&v) : platform::session_module_version(&v);
  if (!found) return false;
  // Logged before the verdict, so a refused version is named too.
  if (log) log(dp_version_log_line(v));
  return dp_version_accepted(v);
}
