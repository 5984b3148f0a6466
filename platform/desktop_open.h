// Opening a web address with the desktop's own opener (the browser the user chose). Only
// plain http and https addresses are opened: anything else (a file, a program, another
// scheme) is refused, and the address is handed over as one argument, never through a
// shell, so it cannot change what runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// True for "http://" or "https://" (any letter case) followed by a host, with no blanks,
// control characters or quotes anywhere.
bool is_web_address(std::string_view address);

// Starts the desktop's opener on the address and returns at once; false when the address
// is refused or the opener cannot be started. The null backend opens nothing and reports
// success for an address it would open.
bool open_web_address(std::string_view address);

// Tests see what would be opened (null puts the real opener back).
void set_web_opener_for_tests(std::function<bool(const std::string&)> opener);

}  // namespace platform
