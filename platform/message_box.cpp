// Message boxes: the buttons a style asks for, shown by the backend.
#include "platform/message_box.h"

#include "platform/window_backend.h"

#include <cstdio>
#include <deque>

namespace platform {
namespace {

// Shows message boxes through the window backend, or answers them from a queue that tests fill,
// and records each box with its answer. The queue comes first: while it holds answers, the backend
// is not asked. Both lists are created on first use and are emptied together by
// clear_recorded_message_boxes.
std::vector<Recorded_Message_Box>& recorded() {
  static std::vector<Recorded_Message_Box> r;
  return r;
}
std::deque<int>& queued_answers() {
  static std::deque<int> q;
  return q;
}

// The low four bits choose the set: flags 0x124 give 0x4, so Yes and No.
std::vector<int> buttons_of(unsigned flags) {
  switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

}  // namespace

int message_box(Window owner, const std::string& text, const std::string& caption, unsigned flags) {
  const std::vector<int> buttons = buttons_of(flags);
  int def = static_cast<int>((flags >> 8) & 0xF);
  // Flags 0x124 give index 1, the No button; the same bits on a box with only OK fall back to 0.
  if (def >= static_cast<int>(buttons.size())) def = 0;
  int answer = 0;
  if (!queued_answers().empty()) {
    answer = queued_answers().front();
    queued_answers().pop_front();
    // Printed as the null backend prints its boxes, so a test of a program sees it too.
    std::fprintf(stderr, "[message box] %s: %s\n", caption.c_str(), text.c_str());
  } else {
    const int index = detail::window_backend().message_box(owner, text, caption, flags, buttons, def);
    // The backend answers with an index, not a button code: for Yes and No, 1 becomes IDNO, while
    // -1 becomes 0.
    answer = index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[index] : 0;
  }
  recorded().push_back(Recorded_Message_Box{text, caption, flags, answer});
  return answer;
}

const std::vector<Recorded_Message_Box>& recorded_message_boxes() { return recorded(); }
void clear_recorded_message_boxes() {
  recorded().clear();
  queued_answers().clear();
}
void queue_message_box_answer(int button) { queued_answers().push_back(button); }

}  // namespace platform
