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

// Opens a document of a folder with the desktop's opener: only a regular file that lies in
// the folder once links and ".." are resolved, handed over as one argument. The same test
// hook sees it (as the resolved native path).
bool open_folder_document(std::string_view folder, std::string_view name);

// Tests see what would be opened (null puts the real opener back).
void set_web_opener_for_tests(std::function<bool(const std::string&)> opener);

}  // namespace platform
