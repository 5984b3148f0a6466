// The headless window backend: no screen, no outside events; input comes from the script.
#include "platform/window_backend.h"

#include <cstdio>

namespace platform::detail {
namespace {

// Lets programs run without a screen: windows can be created, but no events arrive and waiting
// returns at once. The clipboard is a string in memory, with a flag that tells an empty text that
// was set from none at all. Message boxes go to stderr and are answered with the default button's
// index.
class Null_Window_Backend final : public Window_Backend {
 public:
  bool create(Window, const Window_Desc&) override { return true; }
  void destroy(Window) override {}
  void pump(std::vector<Raw_Event>&) override {}
  bool wait(Millis) override { return false; }
  bool warp_cursor(Window, int, int) override { return false; }
  bool get_clipboard(std::string& text) override {
    text = clipboard_;
    return has_clipboard_;
  }
  bool set_clipboard(const std::string& text) override {
    clipboard_ = text;
    has_clipboard_ = true;
    return true;
  }
  int message_box(Window, const std::string& text, const std::string& caption, unsigned, const std::vector<int>&,
                  int default_index) override {
    std::fprintf(stderr, "[message box] %s: %s\n", caption.c_str(), text.c_str());
    return default_index;
  }

 private:
  std::string clipboard_;
  bool has_clipboard_ = false;
};

}  // namespace

Window_Backend* make_null_window_backend() { return new Null_Window_Backend(); }

}  // namespace platform::detail
