// A headless draw session for the display and panel tests: the headless window session, a
// clean display simulation, one window and a draw system drawing straight into it.
#pragma once

#include <memory>
#include <string>

#include "media/kvo_draw_area.h"
#include "media/kvo_draw_system.h"
#include "platform/display.h"
#include "platform/window.h"
#include "testing/scripted_input.h"

namespace testing_support {

class Headless_Draw_Session {
 public:
  // A width x height window named `name` with the procedure given (def_window_proc when
  // empty), the clock manual from `start`. ok() says whether the draw system came up.
  Headless_Draw_Session(int width, int height, const std::string& name, platform::Window_Proc proc = {},
                        bool visible = false, platform::Millis start = 0)
      : session_(start) {
    platform::display_simulation::reset();
    platform::Window_Desc desc;
    desc.class_name = name;
    desc.title = name;
    desc.rect = platform::Rect{0, 0, width, height};
    desc.visible = visible;
    desc.proc = std::move(proc);
    window = platform::create_window(desc);
    if (!window) return;
    system = std::make_unique<KVO_Draw_System>();
    system->enumerate_modes(0);
    ok_ = system->setup(0, window, nullptr, KVO_Draw_System::DRAWING_DIRECT, KVO_Draw_System::SCREEN_WINDOWED,
                        width, height, 0) == 1;
  }
  ~Headless_Draw_Session() {
    system.reset();
    platform::display_simulation::reset();
  }
  Headless_Draw_Session(const Headless_Draw_Session&) = delete;
  Headless_Draw_Session& operator=(const Headless_Draw_Session&) = delete;

  bool ok() const { return ok_; }
  Headless_Session& session() { return session_; }

 private:
  Headless_Session session_;  // first made, last gone: the window layer outlives the draw system
  bool ok_ = false;

 public:
  platform::Window window;
  std::unique_ptr<KVO_Draw_System> system;
};

}  // namespace testing_support
