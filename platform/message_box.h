// Modal message boxes. The sdl backend shows one; the null backend prints it to stderr,
// records it for tests and answers with the default button (or a queued answer).
#pragma once

#include "platform/window.h"

#include <string>
#include <vector>

namespace platform {

constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2,
                   MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONERROR = 0x10, MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// Texts are in the program's 8-bit code page. Returns the button chosen (IDOK ...), 0 on
// failure.
int message_box(Window owner, const std::string& text, const std::string& caption, unsigned flags);

// What the null backend recorded.
struct Recorded_Message_Box {
  std::string text, caption;
  unsigned flags = 0;
  int answer = 0;
};
const std::vector<Recorded_Message_Box>& recorded_message_boxes();
void clear_recorded_message_boxes();
// The next null-backend box answers with this button instead of its default.
void queue_message_box_answer(int button);

}  // namespace platform
