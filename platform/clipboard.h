// Clipboard text in the program's 8-bit code page (Windows-1252).
#pragma once

#include <string>

namespace platform {

// False when the clipboard holds no text; text is then empty.
bool get_clipboard_text(std::string& text);
bool set_clipboard_text(const std::string& text);

}  // namespace platform
