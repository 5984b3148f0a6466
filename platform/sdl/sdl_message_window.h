// A message box drawn in a window of our own, for desktops where SDL's own box cannot be
// shown (no dialog helper, no X fonts): the text word-wrapped in DejaVu, a row of buttons.
#pragma once

#include <string>
#include <vector>

namespace platform::detail {

// Shows the box and waits for an answer: a click on a button, Enter (the default button),
// Escape or the window's close request (the last button). The index of the button chosen;
// -1 when the window could not be made. Texts are in the program's code page.
int show_message_window(const std::string& text, const std::string& caption, const std::vector<std::string>& buttons,
                        int default_index);

}  // namespace platform::detail
