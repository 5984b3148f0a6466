// Clipboard text through the backend.
#include "platform/clipboard.h"

#include "platform/window_backend.h"

namespace platform {

bool get_clipboard_text(std::string& text) {
  text.clear();
  return detail::window_backend().get_clipboard(text);
}

bool set_clipboard_text(const std::string& text) { return detail::window_backend().set_clipboard(text); }

}  // namespace platform
