// A headless session for tests that drive windows: a clean window layer on the manual clock,
// and loops that deliver what is waiting (or what a span of time brings) to the window
// procedures. Script input with platform/scripted_input.h.
#pragma once

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/scripted_input.h"
#include "platform/window.h"

namespace testing_support {

class Headless_Session {
 public:
  explicit Headless_Session(platform::Millis start = 0) {
    platform::reset_windows_for_tests();
    platform::clear_script();
    platform::clear_recorded_message_boxes();
    platform::use_manual_clock(start);
  }
  ~Headless_Session() {
    platform::clear_script();
    platform::reset_windows_for_tests();
  }
  Headless_Session(const Headless_Session&) = delete;
  Headless_Session& operator=(const Headless_Session&) = delete;

  // Translates and dispatches every waiting message; stops at WM_QUIT (then quit() is true)
  // or after limit messages (a paint handler that never validates would run forever).
  int dispatch_pending(int limit = 100000) {
    int n = 0;
    platform::Message m;
    while (n < limit && platform::peek_message(m)) {
      ++n;
      if (m.message == platform::WM_QUIT) {
        quit_ = true;
        exit_code_ = static_cast<int>(m.wparam);
        break;
      }
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    return n;
  }

  // Lets ms of clock time pass in steps, delivering what each step brings (timers, scripted
  // input); stops early at WM_QUIT.
  void run_for(platform::Millis ms, platform::Millis step = 10) {
    dispatch_pending();
    while (ms > 0 && !quit_) {
      const platform::Millis d = ms < step ? ms : step;
      platform::advance_manual_time(d);
      ms -= d;
      dispatch_pending();
    }
  }

  bool quit() const { return quit_; }
  int exit_code() const { return exit_code_; }

 private:
  bool quit_ = false;
  int exit_code_ = 0;
};

}  // namespace testing_support
