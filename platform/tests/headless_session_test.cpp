// The shared headless session: scripted input over time reaches a window procedure, and a
// close ends in WM_QUIT.
#include "testing/scripted_input.h"

#include "platform/input.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(Headless_Session, ScriptedClickAndCloseOverTime) {
  testing_support::Headless_Session session(100);
  int ticks = 0, downs = 0;
  Window_Desc d;
  d.rect = Rect{0, 0, 320, 200};
  d.visible = true;
  d.proc = [&](Window w, std::uint32_t m, Wparam wp, Lparam lp) -> Lresult {
    if (m == WM_TIMER) ++ticks;
    if (m == WM_LBUTTONDOWN) ++downs;
    if (m == WM_DESTROY) post_quit_message(5);
    return def_window_proc(w, m, wp, lp);
  };
  Window w = create_window(d);
  set_timer(w, 1, 50);
  script_wait(120);
  script_click(1, 10, 10);
  script_wait(100);
  script_close();
  session.run_for(1000);
  EXPECT_TRUE(session.quit());
  EXPECT_EQ(session.exit_code(), 5);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ticks, 4);  // at 150, 200, 250 and 300 ms; the click comes at 220, the close at 320
  EXPECT_EQ(time_ms(), 320u);
}

}  // namespace
