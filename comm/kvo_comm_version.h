// The start-up check that the session service is new enough for the handler: its module's
// file version against the table of accepted versions.
#pragma once

#include <functional>
#include <string>

#include "platform/host_info.h"

// Whether a module version is one the handler works with.
bool dp_version_accepted(const platform::Module_Version& v);
// The log line naming the version found and the ones required.
std::string dp_version_log_line(const platform::Module_Version& v);
// True when the service can be made and its module's version is accepted. The module
// look-up is the platform's unless a test gives another (false: no module); the log line
// goes to log when set.
bool check_directplay_version(const std::function<bool(platform::Module_Version*)>& module_version = {},
                              const std::function<void(const std::string&)>& log = {});
