// The program's texts are 8-bit Windows-1252; the desktop (clipboard, typed text, window
// titles) speaks UTF-8. What the code page cannot hold, and broken UTF-8, become '?'.
#pragma once

#include <string>

namespace platform {

std::string utf8_to_codepage(const std::string& utf8);
std::string codepage_to_utf8(const std::string& text);

}  // namespace platform
